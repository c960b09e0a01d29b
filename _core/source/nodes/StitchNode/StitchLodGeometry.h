#pragma once
// SStitchLodGeometry: what a stitch node builds for one level of detail: the parent triangles it took over,
// the band and the child's remaining mesh, the cut points and the loops of the joint, and the seam loop with
// its angle table that the child branch builds its first ring from.
#include "nodes/core/Skin.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

struct SStitchLodGeometry
{
        CSkin m_skinStolen; // parent triangles taken into the stitch
        CSkin m_skinBand;   // the band mesh (Band style)
        CSkin m_skinChild;  // the child's remaining mesh after cut and weld
        std::vector<OxaVec3> m_vecParentCutPoints;
        std::vector<OxaVec3> m_vecChildCutPoints;
        std::vector<SSkinVertex> m_vecParentLoop;   // ordered parent stitch loop
        std::vector<SSkinVertex> m_vecChildLoop;    // ordered child stitch loop
        std::vector<SSkinVertex> m_vecSeamVertices; // the seam loop the child's first ring sits on
        std::vector<float> m_vecSeamAngles;         // cumulative seam angles (radians), n + 1 from 0 to 2 pi
        uint8_t m_bLodValid = 0;                    // bit 0: the last build of this level succeeded
};
