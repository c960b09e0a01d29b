#pragma once
// The two skins that show a flat round area: an outline of line pairs and a filled disc, both on one ring of
// points whose last point lies on its first. The outline also holds the centre, joined to the first ring point
// by one line, so the area's turn shows; the disc is a fan from the last ring point, whose first triangle is
// therefore degenerate.
#include "nodes/core/Skin.h"

#include <cstdint>

// Builds both skins on uiRingPoints ring points (at least 2): ring point k at fnPoint(k), the outline's extra
// vertex at vecCentre. fnFill(vertex, position) writes each vertex. The outline gets uiRingPoints + 1 vertices
// and 2 (uiRingPoints - 1) + 2 line indices, the disc uiRingPoints vertices and 3 (uiRingPoints - 2) indices.
template <class TPoint, class TFill>
void BuildRingSkins(CSkin& outline, CSkin& disc, uint32_t uiRingPoints, TPoint fnPoint, const OxaVec3& vecCentre,
                    TFill fnFill)
{
    outline.SetVertexCount(uiRingPoints + 1);
    outline.SetTriangleIndexCount(2 * (uiRingPoints - 1) + 2);
    disc.SetVertexCount(uiRingPoints);
    disc.SetTriangleIndexCount(3 * (uiRingPoints - 2));
    for (uint32_t k = 0; k < uiRingPoints; ++k)
    {
        const OxaVec3 vecPoint = fnPoint(k);
        fnFill(outline.m_pVertices[k], vecPoint);
        fnFill(disc.m_pVertices[k], vecPoint);
    }
    fnFill(outline.m_pVertices[uiRingPoints], vecCentre);
    uint32_t* pLines = outline.m_pIndices;
    for (uint32_t k = 0; k + 1 < uiRingPoints; ++k)
    {
        *pLines++ = k;
        *pLines++ = k + 1;
    }
    *pLines++ = uiRingPoints;
    *pLines = 0;
    uint32_t* pTriangles = disc.m_pIndices;
    for (uint32_t k = 0; k + 2 < uiRingPoints; ++k)
    {
        *pTriangles++ = uiRingPoints - 1;
        *pTriangles++ = k;
        *pTriangles++ = k + 1;
    }
}
