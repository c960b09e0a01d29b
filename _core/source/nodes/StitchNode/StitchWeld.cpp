#include "nodes/StitchNode/StitchWeld.h"

#include "nodes/core/PointGrid.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t c_uiWeldNoGroup = 0xFFFFFFFFu;

bool IsWeldableVertex(const SSkinVertex& v)
{
    return std::isfinite(v.in_vPosition.x) && std::isfinite(v.in_vPosition.y) && std::isfinite(v.in_vPosition.z) &&
           std::isfinite(v.in_vTexCoords.x) && std::isfinite(v.in_vTexCoords.y);
}

bool IsWeldMatch(const SSkinVertex& a, const SSkinVertex& b, float fPositionTolerance, float fUvTolerance)
{
    return std::fabs(a.in_vTexCoords.x - b.in_vTexCoords.x) <= fUvTolerance &&
           std::fabs(a.in_vTexCoords.y - b.in_vTexCoords.y) <= fUvTolerance &&
           std::fabs(a.in_vPosition.x - b.in_vPosition.x) <= fPositionTolerance &&
           std::fabs(a.in_vPosition.y - b.in_vPosition.y) <= fPositionTolerance &&
           std::fabs(a.in_vPosition.z - b.in_vPosition.z) <= fPositionTolerance;
}
} // namespace

void WeldSkinVertices(std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                      std::vector<uint32_t>* pCutIndices, float fPositionTolerance, float fUvTolerance)
{
    if (!(fPositionTolerance > 0.0f) || std::isnan(fUvTolerance))
        return;
    for (const SSkinVertex& v : vecVertices)
        if (!IsWeldableVertex(v))
            return;

    // Group of every vertex; the representatives are filed in the grid under their group.
    const size_t nVertices = vecVertices.size();
    std::vector<uint32_t> vecGroup(nVertices, c_uiWeldNoGroup);
    std::vector<uint32_t> vecRepresentatives;
    CPointGrid grid(fPositionTolerance, nVertices);
    for (size_t i = 0; i < nVertices; ++i)
    {
        const SSkinVertex& v = vecVertices[i];
        uint32_t uiGroup = c_uiWeldNoGroup;
        grid.ForEachNear(v.in_vPosition.GetXYZ(), [&](int32_t nGroup) {
            const auto g = static_cast<uint32_t>(nGroup);
            if (g < uiGroup && IsWeldMatch(vecVertices[vecRepresentatives[g]], v, fPositionTolerance, fUvTolerance))
                uiGroup = g;
        });
        if (uiGroup == c_uiWeldNoGroup)
        {
            uiGroup = static_cast<uint32_t>(vecRepresentatives.size());
            vecRepresentatives.push_back(static_cast<uint32_t>(i));
            grid.Insert(v.in_vPosition.GetXYZ(), static_cast<int32_t>(uiGroup));
        }
        vecGroup[i] = uiGroup;
    }

    const auto groupOf = [&](uint32_t uiIndex) { return uiIndex < nVertices ? vecGroup[uiIndex] : c_uiWeldNoGroup; };
    size_t k = 0;
    for (; k + 3 <= vecIndices.size(); k += 3)
    {
        const uint32_t a = groupOf(vecIndices[k]), b = groupOf(vecIndices[k + 1]), c = groupOf(vecIndices[k + 2]);
        const bool bComplete = a != c_uiWeldNoGroup && b != c_uiWeldNoGroup && c != c_uiWeldNoGroup;
        vecIndices[k] = bComplete ? a : 0;
        vecIndices[k + 1] = bComplete ? b : 0;
        vecIndices[k + 2] = bComplete ? c : 0;
    }
    for (; k < vecIndices.size(); ++k) // a trailing partial triangle, entry by entry
        vecIndices[k] = groupOf(vecIndices[k]) != c_uiWeldNoGroup ? groupOf(vecIndices[k]) : 0;

    if (pCutIndices != nullptr)
    {
        const std::vector<uint32_t> vecOld = *pCutIndices;
        pCutIndices->clear();
        for (uint32_t uiOld : vecOld)
        {
            const uint32_t g = groupOf(uiOld);
            if (g != c_uiWeldNoGroup && (pCutIndices->empty() || pCutIndices->back() != g))
                pCutIndices->push_back(g);
        }
    }

    std::vector<SSkinVertex> vecWelded;
    vecWelded.reserve(vecRepresentatives.size());
    for (uint32_t uiRepresentative : vecRepresentatives)
        vecWelded.push_back(vecVertices[uiRepresentative]);
    vecVertices.swap(vecWelded);
}

float FindSmallestVertexDistance(const std::vector<SSkinVertex>& vecVertices, float fAbove)
{
    // Equal positions are never more than fAbove apart and stand for each other towards every other vertex,
    // so one of each does; a pile of them then costs nothing.
    std::vector<OxaVec3> vecPoints;
    vecPoints.reserve(vecVertices.size());
    for (const SSkinVertex& v : vecVertices)
        if (CPointGrid::IsFinitePoint(v.in_vPosition.GetXYZ()))
            vecPoints.push_back(v.in_vPosition.GetXYZ());
    const auto less = [](const OxaVec3& a, const OxaVec3& b) {
        return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
    };
    std::sort(vecPoints.begin(), vecPoints.end(), less);
    vecPoints.erase(std::unique(vecPoints.begin(), vecPoints.end(),
                                [](const OxaVec3& a, const OxaVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }),
                    vecPoints.end());
    const size_t n = vecPoints.size();
    if (n < 2)
        return FLT_MAX;
    OxaVec3 vecMin = vecPoints.front(), vecMax = vecPoints.front();
    for (const OxaVec3& p : vecPoints)
    {
        vecMin = OxaVec3(std::min(vecMin.x, p.x), std::min(vecMin.y, p.y), std::min(vecMin.z, p.z));
        vecMax = OxaVec3(std::max(vecMax.x, p.x), std::max(vecMax.y, p.y), std::max(vecMax.z, p.z));
    }
    const float fExtent = std::max({vecMax.x - vecMin.x, vecMax.y - vecMin.y, vecMax.z - vecMin.z});

    // A grid of tolerance h hands every pair at most h apart to the search, so a smallest distance found at
    // or below h is the smallest of all pairs; otherwise h doubles, and once it spans the whole set every
    // pair has been seen. Each pass stays linear while h is no larger than twice the answer.
    float h = std::max(fExtent / static_cast<float>(n), fAbove);
    for (;;)
    {
        CPointGrid grid(h, n);
        float fBest = FLT_MAX;
        for (size_t i = 0; i < n; ++i)
        {
            const OxaVec3& p = vecPoints[i];
            grid.ForEachNear(p, [&](int32_t j) {
                const float d = (p - vecPoints[static_cast<size_t>(j)]).Length();
                if (d > fAbove && d < fBest)
                    fBest = d;
            });
            grid.Insert(p, static_cast<int32_t>(i));
        }
        if (fBest <= h || !(h < fExtent))
            return fBest;
        h *= 2.0f;
    }
}
