#include "MeshChecker.h"

#include "nodes/core/Skin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace
{
// Collects the offenders of one check: the first few in full, the rest counted.
class CMeshCheckFailures
{
    public:
        explicit CMeshCheckFailures(const char* szCheck) : m_szCheck(szCheck) {}
        std::ostream& Add()
        {
            ++m_nCount;
            if (m_nCount > c_nShown)
            {
                m_discard.str(std::string());
                return m_discard;
            }
            m_stream << "\n  ";
            return m_stream;
        }
        ::testing::AssertionResult Result() const
        {
            if (m_nCount == 0)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << m_szCheck << ": " << m_nCount << " offender(s)" << m_stream.str()
                                                 << (m_nCount > c_nShown ? "\n  ..." : "");
        }

    private:
        static constexpr size_t c_nShown = 8;
        const char* m_szCheck;
        size_t m_nCount = 0;
        std::ostringstream m_stream;
        std::ostringstream m_discard;
};

std::string MeshCheckText(const OxaVec3& v)
{
    std::ostringstream stream;
    stream << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return stream.str();
}

bool MeshCheckFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

CMeshChecker::CMeshChecker(const CSkin& skin)
{
    const OxaVec3 vecOffset =
        (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? skin.m_vecAnchor : OxaVec3(0.0f, 0.0f, 0.0f);
    m_vecPositions.reserve(skin.m_uiNumVertices);
    m_vecNormals.reserve(skin.m_uiNumVertices);
    m_vecTexCoords.reserve(skin.m_uiNumVertices);
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        const SSkinVertex& sVertex = skin.m_pVertices[v];
        m_vecPositions.push_back(sVertex.in_vPosition.GetXYZ() + vecOffset);
        m_vecNormals.push_back(sVertex.in_vNormal.GetXYZ());
        m_vecTexCoords.emplace_back(sVertex.in_vTexCoords.x, sVertex.in_vTexCoords.y);
    }
    m_vecIndices.assign(skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices);
    FindCheckedVertices();
}

CMeshChecker::CMeshChecker(std::vector<OxaVec3> vecPositions, std::vector<OxaVec3> vecNormals,
                           std::vector<OxaVec2> vecTexCoords, std::vector<uint32_t> vecIndices)
    : m_vecPositions(std::move(vecPositions)), m_vecNormals(std::move(vecNormals)),
      m_vecTexCoords(std::move(vecTexCoords)), m_vecIndices(std::move(vecIndices))
{
    FindCheckedVertices();
}

void CMeshChecker::FindCheckedVertices()
{
    std::vector<bool> vecUsed(m_vecPositions.size(), m_vecIndices.empty());
    for (const uint32_t uiIndex : m_vecIndices)
        if (uiIndex < vecUsed.size())
            vecUsed[uiIndex] = true;
    for (uint32_t v = 0; v < vecUsed.size(); ++v)
        if (vecUsed[v])
            m_vecChecked.push_back(v);
}

::testing::AssertionResult CMeshChecker::IndicesInRange() const
{
    CMeshCheckFailures failures("indices in range");
    if (m_vecIndices.size() % 3 != 0)
        failures.Add() << "index count " << m_vecIndices.size() << " is no multiple of 3";
    if (!m_vecNormals.empty() && m_vecNormals.size() != m_vecPositions.size())
        failures.Add() << m_vecNormals.size() << " normals for " << m_vecPositions.size() << " positions";
    if (!m_vecTexCoords.empty() && m_vecTexCoords.size() != m_vecPositions.size())
        failures.Add() << m_vecTexCoords.size() << " texture coordinates for " << m_vecPositions.size() << " positions";
    for (size_t i = 0; i < m_vecIndices.size(); ++i)
        if (m_vecIndices[i] >= m_vecPositions.size())
            failures.Add() << "index " << i << " is " << m_vecIndices[i] << " of " << m_vecPositions.size();
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::AllFinite() const
{
    CMeshCheckFailures failures("finite values");
    for (const uint32_t v : m_vecChecked)
    {
        if (!MeshCheckFinite(m_vecPositions[v]))
            failures.Add() << "vertex " << v << " position " << MeshCheckText(m_vecPositions[v]);
        if (v < m_vecNormals.size() && !MeshCheckFinite(m_vecNormals[v]))
            failures.Add() << "vertex " << v << " normal " << MeshCheckText(m_vecNormals[v]);
        if (v < m_vecTexCoords.size() && !(std::isfinite(m_vecTexCoords[v].x) && std::isfinite(m_vecTexCoords[v].y)))
            failures.Add() << "vertex " << v << " texture coordinates " << m_vecTexCoords[v].x << ", "
                           << m_vecTexCoords[v].y;
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::NormalsUnit(float fTolerance) const
{
    CMeshCheckFailures failures("unit normals");
    for (const uint32_t v : m_vecChecked)
        if (v < m_vecNormals.size() && !(std::fabs(m_vecNormals[v].Length() - 1.0f) <= fTolerance))
            failures.Add() << "vertex " << v << " normal " << MeshCheckText(m_vecNormals[v]) << " of length "
                           << m_vecNormals[v].Length();
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::NormalsOutward(const CentreFunction& fnCentre, float fMinDistance) const
{
    CMeshCheckFailures failures("outward normals");
    for (const uint32_t v : m_vecChecked)
    {
        OxaVec3 vecCentre;
        if (v >= m_vecNormals.size() || !fnCentre(v, vecCentre))
            continue;
        const OxaVec3 vecOut = m_vecPositions[v] - vecCentre;
        if (!(vecOut.Length() > fMinDistance))
            continue;
        if (!(Dot(vecOut, m_vecNormals[v]) > 0.0f))
            failures.Add() << "vertex " << v << " at " << MeshCheckText(m_vecPositions[v]) << " around "
                           << MeshCheckText(vecCentre) << " has normal " << MeshCheckText(m_vecNormals[v]);
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::NormalsOutward(const std::vector<SCentredRange>& vecRanges,
                                                        float fMinDistance) const
{
    std::vector<const SCentredRange*> vecOwner(m_vecPositions.size(), nullptr);
    for (const SCentredRange& sRange : vecRanges)
        for (uint32_t v = sRange.m_uiFirst; v < sRange.m_uiFirst + sRange.m_uiCount && v < vecOwner.size(); ++v)
            vecOwner[v] = &sRange;
    return NormalsOutward(
        [&vecOwner](uint32_t v, OxaVec3& vecCentre) {
            if (vecOwner[v] == nullptr)
                return false;
            vecCentre = vecOwner[v]->m_vecCentre;
            return true;
        },
        fMinDistance);
}

::testing::AssertionResult CMeshChecker::FaceNormalsAgree(float fMinCosine) const
{
    CMeshCheckFailures failures("face normals agree with vertex normals");
    if (m_vecNormals.empty())
        return failures.Result();
    for (size_t t = 0; t + 2 < m_vecIndices.size(); t += 3)
    {
        const uint32_t a = m_vecIndices[t], b = m_vecIndices[t + 1], c = m_vecIndices[t + 2];
        if (a >= m_vecPositions.size() || b >= m_vecPositions.size() || c >= m_vecPositions.size())
            continue;
        const OxaVec3 vecEdge1 = m_vecPositions[b] - m_vecPositions[a];
        const OxaVec3 vecEdge2 = m_vecPositions[c] - m_vecPositions[a];
        const OxaVec3 vecFace = Cross(vecEdge1, vecEdge2);
        // A sliver has no direction of its own worth comparing.
        if (!(vecFace.Length() > 1e-6f * vecEdge1.Length() * vecEdge2.Length()) || !(vecFace.Length() > 1e-12f))
            continue;
        const OxaVec3 vecUnit = vecFace.Normalized();
        for (const uint32_t v : {a, b, c})
        {
            const float fCosine = Dot(vecUnit, m_vecNormals[v].Normalized());
            if (!(fCosine > fMinCosine))
                failures.Add() << "triangle " << t / 3 << " (" << a << ", " << b << ", " << c << ") faces "
                               << MeshCheckText(vecUnit) << ", vertex " << v << " normal "
                               << MeshCheckText(m_vecNormals[v]) << " (cosine " << fCosine << ")";
        }
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::WindingConsistent() const
{
    CMeshCheckFailures failures("consistent winding");
    std::set<std::pair<uint32_t, uint32_t>> setEdges;
    for (size_t t = 0; t + 2 < m_vecIndices.size(); t += 3)
    {
        const uint32_t auiCorner[3] = {m_vecIndices[t], m_vecIndices[t + 1], m_vecIndices[t + 2]};
        if (auiCorner[0] == auiCorner[1] || auiCorner[1] == auiCorner[2] || auiCorner[0] == auiCorner[2])
            continue;
        for (int e = 0; e < 3; ++e)
        {
            const std::pair<uint32_t, uint32_t> edge{auiCorner[e], auiCorner[(e + 1) % 3]};
            if (!setEdges.insert(edge).second)
                failures.Add() << "triangle " << t / 3 << " runs edge " << edge.first << " -> " << edge.second
                               << " the same way as an earlier triangle";
        }
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::TexCoordsWithin(const OxaVec2& vecMin, const OxaVec2& vecMax,
                                                         float fTolerance) const
{
    CMeshCheckFailures failures("texture coordinates within range");
    for (const uint32_t v : m_vecChecked)
    {
        if (v >= m_vecTexCoords.size())
            continue;
        const OxaVec2& uv = m_vecTexCoords[v];
        if (!(uv.x >= vecMin.x - fTolerance && uv.x <= vecMax.x + fTolerance && uv.y >= vecMin.y - fTolerance &&
              uv.y <= vecMax.y + fTolerance))
            failures.Add() << "vertex " << v << " at (" << uv.x << ", " << uv.y << ") outside (" << vecMin.x << ", "
                           << vecMin.y << ") to (" << vecMax.x << ", " << vecMax.y << ")";
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::InsideBox(const OxaBox& box, float fTolerance) const
{
    CMeshCheckFailures failures("vertices inside the box");
    if (!box.IsValid())
    {
        failures.Add() << "the box is empty";
        return failures.Result();
    }
    for (const uint32_t v : m_vecChecked)
    {
        const OxaVec3& p = m_vecPositions[v];
        if (!(p.x >= box.m_vecMin.x - fTolerance && p.x <= box.m_vecMax.x + fTolerance &&
              p.y >= box.m_vecMin.y - fTolerance && p.y <= box.m_vecMax.y + fTolerance &&
              p.z >= box.m_vecMin.z - fTolerance && p.z <= box.m_vecMax.z + fTolerance))
            failures.Add() << "vertex " << v << " at " << MeshCheckText(p) << " outside " << MeshCheckText(box.m_vecMin)
                           << " to " << MeshCheckText(box.m_vecMax);
    }
    return failures.Result();
}

::testing::AssertionResult CMeshChecker::IsSound() const
{
    for (::testing::AssertionResult result :
         {IndicesInRange(), AllFinite(), NormalsUnit(), FaceNormalsAgree(), WindingConsistent()})
        if (!result)
            return result;
    return ::testing::AssertionSuccess();
}

size_t CountExportedTriangles(const CSkin& skin, uint32_t uiStart, uint32_t uiEnd)
{
    size_t nTriangles = 0;
    uiEnd = std::min(uiEnd, skin.m_uiNumIndices);
    for (uint32_t i = uiStart; i + 3 <= uiEnd; i += 3)
    {
        const OxaVec3 a = skin.m_pVertices[skin.m_pIndices[i]].in_vPosition.GetXYZ();
        const OxaVec3 b = skin.m_pVertices[skin.m_pIndices[i + 1]].in_vPosition.GetXYZ();
        const OxaVec3 c = skin.m_pVertices[skin.m_pIndices[i + 2]].in_vPosition.GetXYZ();
        nTriangles += a != b && b != c && a != c ? 1 : 0;
    }
    return nTriangles;
}

size_t CountUnpairedQuadEdges(const CSkin& skin, const CSkin* pOther)
{
    using Point = std::array<float, 3>;
    using Edge = std::pair<Point, Point>;
    const auto At = [](const CSkin& s, uint32_t i) {
        const OxaVec4& p = s.m_pVertices[i].in_vPosition;
        return Point{p.x, p.y, p.z};
    };
    std::map<Edge, int> mapUses;
    const auto Count = [&](const CSkin& s) {
        for (uint32_t q = 0; q + 3 < s.m_uiNumQuadIndices; q += 4)
            for (uint32_t k = 0; k < 4; ++k)
            {
                Point a = At(s, s.m_pQuadIndices[q + k]);
                Point b = At(s, s.m_pQuadIndices[q + (k + 1) % 4]);
                if (b < a)
                    std::swap(a, b);
                if (a != b)
                    ++mapUses[{a, b}];
            }
    };
    Count(skin);
    const std::map<Edge, int> mapOwn = mapUses;
    if (pOther != nullptr)
        Count(*pOther);
    size_t nUnpaired = 0;
    for (const auto& sEntry : mapOwn)
        nUnpaired += mapUses[sEntry.first] != 2 ? 1 : 0;
    return nUnpaired;
}
