#pragma once
// SCagePolygon: one quad of a subdivision control mesh as a contributing node keeps it (subdivision branches,
// branches with a subdivision skin and their caps). The cage joins the polygons of all its contributors into
// one control mesh and gives every refined face back to the polygon's owner and skin group.
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CNode;

// One corner: 23 floats in this order. The last seven are the values carried through refinement to every
// refined corner and written into the skins (u, v, four wind weights, the spine parameter).
struct SCageCorner
{
        OxaVec3 m_vecPosition;
        float m_afReserved[6] = {};  // read neither by the build nor by the break-up
        OxaVec3 m_vecDisplacement;   // added after relaxing (mean over the corners of a welded vertex)
        OxaVec3 m_vecSmoothOffset;   // added before relaxing (mean over the corners where it is not zero)
        float m_fRelaxWeight = 0.0f; // the smallest over the corners of a welded vertex
        float m_fU = 0.0f;
        float m_fV = 0.0f;
        float m_afWindWeights[4] = {};
        float m_fSpineParameter = 0.0f;

        // The seven carried values, u first.
        const float* GetCarriedValues() const { return &m_fU; }
};
static_assert(sizeof(SCageCorner) == 23 * sizeof(float), "a corner is 23 floats");

struct SCagePolygon
{
        CNode* m_pNode = nullptr; // owner; borrowed
        int32_t m_nGroup = 0;     // skin group: 0 the branch skin, 1 the cap skin
        uint8_t m_bFree = 0;      // takes part in the surface; cleared while a child branch claims the face
        uint8_t m_bAttachable = 0; // a child branch may claim this polygon (ring polygons only)
        // 4 for a quad; 3 for the triangle that closes a disc bounded by an odd number of edges (corner 3 unused).
        uint8_t m_nCornerCount = 4;
        SCageCorner m_aCorners[4];
};
