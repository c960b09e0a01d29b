// The legacy stitch style's seam loop (a stored "Settings:Style" of 4, which the style list no longer offers) and
// the turn of the spine frames towards the first seam vertex that the Bake placement ends with.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"

#include "nodes/core/FrameRotation.h"
#include "nodes/core/SkinInterpolation.h"

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace
{
constexpr float c_fLegacyWeld = 0.01f;

float PlaneHeight(const OxaVec4& plane, const OxaVec3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

OxaVec3 NormalizedOrAsIs(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength != 0.0f ? v * (1.0f / fLength) : v;
}

// The edges of the region's boundary: an unordered pair of welded indices, kept in the corner order in which it
// was first seen and ordered by (smaller, larger).
using CEdgeSet = std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>;

std::pair<uint32_t, uint32_t> EdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}
} // namespace

void CStitchNode::BuildLegacyStyleGeometry(SStitchLodGeometry& sRecord, const CSkin* pBackupSkin, const CSkin& lodSkin,
                                           const OxaVec4& plane)
{
    if (!m_bStitchValid)
        return;
    const OxaVec3 n(plane.x, plane.y, plane.z);
    const float r = GetFloat(StitchProperty::eClearance) * m_fMaxRadius;
    const float r2 = r * r;

    // 1. The parent's triangles above the blend plane around the stitch that reach below the clip plane.
    std::vector<uint32_t> vecTaken;
    vecTaken.reserve(1000);
    std::map<uint32_t, uint32_t> mapNewIndex;
    std::vector<uint32_t> vecSource; // source index of each new index
    const uint32_t uiVertices = lodSkin.m_uiNumVertices;
    for (uint32_t t = 0; t + 2 < lodSkin.m_uiNumIndices; t += 3)
    {
        const uint32_t auiCorner[3] = {lodSkin.m_pIndices[t], lodSkin.m_pIndices[t + 1], lodSkin.m_pIndices[t + 2]};
        if ((auiCorner[0] | auiCorner[1] | auiCorner[2]) == 0)
            continue; // a triangle another stitch took
        if (auiCorner[0] >= uiVertices || auiCorner[1] >= uiVertices || auiCorner[2] >= uiVertices)
            continue;
        bool bAbove = false;
        bool bNear = true;
        bool bBelowClip = false;
        for (uint32_t uiCorner : auiCorner)
        {
            const OxaVec3 v = lodSkin.m_pVertices[uiCorner].in_vPosition.GetXYZ();
            const float h = Dot(n, v) + plane.w;
            bAbove = bAbove || h > 0.0f;
            const OxaVec3 vecOnPlane = v - n * h;
            const OxaVec3 d = vecOnPlane - m_vStitchPoint;
            bNear = bNear && Dot(d, d) <= r2;
            bBelowClip = bBelowClip || PlaneHeight(m_planeClip, v) <= 0.0f;
        }
        if (!bAbove || !bNear || !bBelowClip)
            continue;
        for (uint32_t uiCorner : auiCorner)
        {
            const auto [it, bNew] = mapNewIndex.emplace(uiCorner, static_cast<uint32_t>(vecSource.size()));
            if (bNew)
                vecSource.push_back(uiCorner);
            vecTaken.push_back(it->second);
        }
    }
    if (vecTaken.empty())
        return;

    // 2. The region's vertices, copied from the backup where there is one, with weight 1 and neutral wind.
    float afWind[12];
    GetDefaultWindDataForType(StealWindType(*this), afWind);
    std::vector<SSkinVertex> vecVertices(vecSource.size());
    for (size_t i = 0; i < vecSource.size(); ++i)
    {
        const uint32_t s = vecSource[i];
        const bool bBackup = pBackupSkin != nullptr && s < pBackupSkin->m_uiNumVertices;
        vecVertices[i] = bBackup ? pBackupSkin->m_pVertices[s] : lodSkin.m_pVertices[s];
        vecVertices[i].in_vLodData.w = 1.0f;
        vecVertices[i].in_vPosition.w = 1.0f;
        vecVertices[i].SetWindData(afWind);
    }

    // 3. Weld: a vertex within 0.01 on every axis of a kept one (the first in keep order) becomes that one.
    std::vector<uint32_t> vecKept;
    std::vector<uint32_t> vecWeld(vecVertices.size());
    for (size_t i = 0; i < vecVertices.size(); ++i)
    {
        const OxaVec3 p = vecVertices[i].in_vPosition.GetXYZ();
        uint32_t uiTo = static_cast<uint32_t>(vecKept.size());
        for (size_t k = 0; k < vecKept.size(); ++k)
        {
            const OxaVec3 q = vecVertices[vecKept[k]].in_vPosition.GetXYZ();
            if (std::fabs(p.x - q.x) < c_fLegacyWeld && std::fabs(p.y - q.y) < c_fLegacyWeld &&
                std::fabs(p.z - q.z) < c_fLegacyWeld)
            {
                uiTo = static_cast<uint32_t>(k);
                break;
            }
        }
        if (uiTo == vecKept.size())
            vecKept.push_back(static_cast<uint32_t>(i));
        vecWeld[i] = uiTo;
    }
    const auto welded = [&](uint32_t k) { return vecVertices[vecKept[k]].in_vPosition.GetXYZ(); };

    // 4. The boundary above the plane: inner edges appear twice and cancel. An edge whose ends welded into one
    // vertex has no length and is no part of any boundary.
    CEdgeSet setEdges;
    for (size_t t = 0; t + 2 < vecTaken.size(); t += 3)
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = vecWeld[vecTaken[t + static_cast<size_t>(e)]];
            const uint32_t b = vecWeld[vecTaken[t + static_cast<size_t>((e + 1) % 3)]];
            if (a == b || !(Dot(n, welded(a)) + plane.w > 0.0f) || !(Dot(n, welded(b)) + plane.w > 0.0f))
                continue;
            const auto [it, bNew] = setEdges.emplace(EdgeKey(a, b), std::make_pair(a, b));
            if (!bNew)
                setEdges.erase(it);
        }
    if (setEdges.size() < 3)
        return;

    // 5. The walk from the first edge's first vertex, always on the first remaining edge that goes on.
    std::vector<SSkinVertex>& vecSeam = sRecord.m_vecSeamVertices;
    std::vector<uint32_t> vecLoop;
    size_t nWalked = 0;
    auto itEdge = setEdges.begin();
    const uint32_t S = itEdge->second.first;
    uint32_t uiAt = S;
    for (;;)
    {
        const std::pair<uint32_t, uint32_t> sEnds = itEdge->second;
        const uint32_t N = sEnds.first == uiAt ? sEnds.second : sEnds.first;
        vecLoop.push_back(uiAt);
        vecLoop.push_back(N);
        if (N == S)
            break;
        // A closed boundary has no more edges than vertices: a longer walk is a runaway.
        if (++nWalked >= vecKept.size())
        {
            vecSeam.clear();
            return;
        }
        setEdges.erase(itEdge);
        itEdge = setEdges.end();
        for (auto it = setEdges.begin(); it != setEdges.end(); ++it)
            if (it->second.first == N || it->second.second == N)
            {
                itEdge = it;
                break;
            }
        if (itEdge == setEdges.end())
        {
            vecSeam.clear(); // an open boundary
            return;
        }
        uiAt = N;
    }

    // 6. The closed loop without its repeats and its closing vertex.
    vecSeam.clear();
    std::vector<uint32_t> vecClosed;
    for (uint32_t k : vecLoop)
        if (vecClosed.empty() || vecClosed.back() != k)
            vecClosed.push_back(k);
    if (vecClosed.size() <= 3)
        return;
    for (size_t i = 0; i + 1 < vecClosed.size(); ++i)
        vecSeam.push_back(vecVertices[vecKept[vecClosed[i]]]);
    OrderSeamLoop(sRecord);
}

void CStitchNode::AlignSpineFrames(const SSkinVertex* pFirstSeamVertex, const SSkinVertex* pSeamEnd)
{
    if (pFirstSeamVertex == nullptr || pFirstSeamVertex == pSeamEnd || m_vecSpine.empty())
        return;
    const OxaVec3 a = NormalizedOrAsIs(pFirstSeamVertex->in_vPosition.GetXYZ() - m_vStitchPoint);
    const OxaVec3 b = NormalizedOrAsIs(m_vecSpine.back().m_vecPosition - m_vecSpine.front().m_vecPosition);
    for (SFrameVertex& sPoint : m_vecSpine)
    {
        OxaMatrix3 matFrame = OxaMatrix3::FromColumns(sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC);
        AlignFrameAroundAxis(a, sPoint.m_vecAxisA, b, matFrame);
        sPoint.m_vecAxisA = matFrame.GetColumn(0);
        sPoint.m_vecAxisB = matFrame.GetColumn(1);
        sPoint.m_vecAxisC = matFrame.GetColumn(2);
    }
    for (SRegionSpinePoint& sRing : m_vecSpineRings)
        AlignFrameAroundAxis(a, sRing.m_matFrame.GetColumn(0), sRing.m_matFrame.GetColumn(2), sRing.m_matFrame);
}
