/*
 * Implements the parts of the editing state that need neither triangulation nor drawing: resetting
 * points and anchors, finding the side of a square image, and welding a triangle mesh.
 * WeldVertices sorts positions through a tolerant map, numbers them in map order and then rewrites
 * the triangles against those numbers.
 */
#include "mesh_tools/CutoutEditorState.h"

#include <cmath>
#include <map>

// The selection flags run parallel to the points and the anchor lists to each other, so they are
// reset together; -1 means that nothing is active.
void SCutoutEditorState::ResetPoints()
{
    m_vecPoints.assign(1, OxaVec3(0.5f, 0.25f, 0.0f));
    m_vecSelectedPoints.assign(1, false);
    m_nActivePoint = -1;
    m_vecAnchors.clear();
    m_vecAnchorIds.clear();
    m_vecAnchorSides.clear();
    m_vecSelectedAnchors.clear();
    m_nActiveAnchor = -1;
    m_eMode = 2;
}

size_t CutoutImageSide(size_t nCount)
{
    // The floating-point root is only a first guess, and the two loops correct rounding in either
    // direction. For 10 entries the guess 3 stands, since 9 <= 10 < 16; for 0 the result is 0.
    size_t n = static_cast<size_t>(std::sqrt(static_cast<double>(nCount)));
    while (n * n > nCount)
        --n;
    while ((n + 1) * (n + 1) <= nCount)
        ++n;
    return n;
}

namespace
{
    constexpr float c_fWeldTolerance = 1e-6f;

    // Positions within the tolerance in both u and v compare equal, so they share one key of the map.
    struct STolerantLess
    {
            bool operator()(const OxaVec3& a, const OxaVec3& b) const
            {
                if (std::fabs(a.x - b.x) > c_fWeldTolerance)
                    return a.x < b.x;
                if (std::fabs(a.y - b.y) > c_fWeldTolerance)
                    return a.y < b.y;
                return false;
            }
    };
}

void WeldVertices(std::vector<OxaVec3>& vecPoints, std::vector<int>& vecIndices)
{
    std::map<OxaVec3, int, STolerantLess> mapKeys;
    for (const OxaVec3& vPoint : vecPoints)
        mapKeys.emplace(vPoint, 0);

    std::vector<OxaVec3> vecWelded;
    vecWelded.reserve(mapKeys.size());
    // The indices can only be given once every position is in the map, because a later insertion
    // could still sort before an earlier one.
    for (auto& [vKey, nIndex] : mapKeys)
    {
        nIndex = int(vecWelded.size());
        vecWelded.push_back(vKey);
    }

    std::vector<int> vecKept;
    vecKept.reserve(vecIndices.size());
    // An incomplete triple at the end of the list is ignored.
    for (size_t i = 0; i + 2 < vecIndices.size(); i += 3)
    {
        int anCorner[3];
        bool bValid = true;
        for (int k = 0; k < 3; ++k)
        {
            const int nOld = vecIndices[i + k];
            if (nOld < 0 || size_t(nOld) >= vecPoints.size())
            {
                bValid = false;
                break;
            }
            anCorner[k] = mapKeys.find(vecPoints[size_t(nOld)])->second;
        }
        if (!bValid || anCorner[0] == anCorner[1] || anCorner[1] == anCorner[2] || anCorner[0] == anCorner[2])
            continue;
        const OxaVec3& p0 = vecWelded[size_t(anCorner[0])];
        const OxaVec3 a = p0 - vecWelded[size_t(anCorner[1])];
        const OxaVec3 b = p0 - vecWelded[size_t(anCorner[2])];
        const float fX = a.y * b.z - a.z * b.y;
        const float fY = a.z * b.x - a.x * b.z;
        const float fZ = a.x * b.y - a.y * b.x;
        // Legs of 0.001 and 0.0005 at a right angle give a cross product of 5e-7, squared 2.5e-13,
        // so that triangle is dropped. Its vertices stay in the list.
        if (fX * fX + fY * fY + fZ * fZ <= 1e-12f)
            continue;
        vecKept.insert(vecKept.end(), anCorner, anCorner + 3);
    }
    vecPoints = std::move(vecWelded);
    vecIndices = std::move(vecKept);
}
