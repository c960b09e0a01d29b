/*
 * Wraps one Delaunay pass for the cut-out mesh builder. Points enter multiplied by the scale and
 * are triangulated in that space, the culls then thin out the triangle list, and GetPositions
 * divides the scale out again. The expected order is AddVertices, DoTriangulate, Cull, and
 * Retriangulate repeats the last two after the points were changed through Points().
 */
#include "mesh_tools/CutoutTriangulation.h"

#include <cmath>

CCutoutTriangulation::CCutoutTriangulation(const OxaVec2& vecScale)
{
    // AddVertices multiplies by this scale, so it has to be in place before the first points
    // arrive.
    m_cTriangulation.m_vecScale = vecScale;
}

void CCutoutTriangulation::AddVertices(const std::vector<OxaVec3>& vecPositions)
{
    m_cTriangulation.AddVertices(vecPositions);
}

void CCutoutTriangulation::DoTriangulate()
{
    m_cTriangulation.DoTriangulate();
}

void CCutoutTriangulation::Cull(const SCutoutEditorState& state)
{
    // The mask is square; its side is the integer square root of its bit count (a count that is no square
    // leaves the remainder unread). An empty mask has side 0 and removes nothing.
    const int64_t nMaskBits = int64_t(state.m_vecMask.size());
    const int nSide = int(CutoutImageSide(state.m_vecMask.size()));
    m_cTriangulation.RemoveTrianglesByMask(state.m_vecMask, nMaskBits, nSide, nSide, true);

    // Without opaque texels to speak of (nothing rendered), the opacity image must not remove everything.
    if (!state.m_vecOpacity.empty())
        m_cTriangulation.RemoveTrianglesByMask(state.m_vecOpacity, int64_t(state.m_vecOpacity.size()),
                                               state.m_nOpacityWidth, state.m_nOpacityHeight, false);
}

void CCutoutTriangulation::Retriangulate(const SCutoutEditorState& state)
{
    // The cull works on the triangle list, so it has to follow the triangulation.
    DoTriangulate();
    Cull(state);
}

void CCutoutTriangulation::GetTriangles(std::vector<int>& vecIndices) const
{
    m_cTriangulation.GetTriangleIndices(vecIndices);
}

std::vector<OxaVec3> CCutoutTriangulation::GetPositions() const
{
    const OxaVec2& s = m_cTriangulation.m_vecScale;
    std::vector<OxaVec3> vecPositions;
    vecPositions.reserve(m_cTriangulation.m_vecVertices.size());
    for (const OxaVec2& p : m_cTriangulation.m_vecVertices)
        vecPositions.emplace_back(p.x / s.x, p.y / s.y, 0.0f);
    return vecPositions;
}

std::vector<CCutoutTriangulation::SRefineKey> CCutoutTriangulation::GetRefineKeys() const
{
    const std::vector<OxaVec2>& vecPoints = m_cTriangulation.m_vecVertices;
    // Keys are matched to triangles by position, so a skipped triangle keeps its default record
    // instead of shifting those behind it.
    std::vector<SRefineKey> vecKeys(size_t(m_cTriangulation.m_lstTriangles.size()));
    for (size_t i = 0; i < vecKeys.size(); ++i)
    {
        const SDelaunayTriangle& t = m_cTriangulation.m_lstTriangles[qsizetype(i)];
        if (t.a < 0 || t.b < 0 || t.c < 0)
            continue;
        const OxaVec2& p0 = vecPoints[size_t(t.a)];
        const OxaVec2& p1 = vecPoints[size_t(t.b)];
        const OxaVec2& p2 = vecPoints[size_t(t.c)];
        const OxaVec2 d01 = p0 - p1, d12 = p1 - p2, d20 = p2 - p0;
        SRefineKey& key = vecKeys[i];
        // Measured in triangulation space: edges 3, 4 and 5 give 9 + 16 + 25 - 1 = 49. Three
        // coincident points give -1, the same key as a skipped triangle, so m_bHasCentroid tells
        // the two apart.
        key.m_fKey = Dot(d01, d01) + Dot(d12, d12) + Dot(d20, d20) - 1.0f;
        key.m_vecCentroid = (p0 + p1 + p2) / 3.0f;
        key.m_bHasCentroid = true;
    }
    return vecKeys;
}
