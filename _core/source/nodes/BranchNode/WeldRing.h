#pragma once
// The records of a branch's weld into its parent's surface: the attachment hint that placement and the
// parent's frame query leave for the weld ring, and the weld ring itself. Both are owned by the branch node.
#include "nodes/core/Skin.h"

#include <cstdint>
#include <vector>

// Where on the parent the weld ring should start looking: written by placement on the parent and by the
// parent's frame query while the weld ring is in use.
struct SWeldPoint
{
        uint32_t m_uiValue = 0;
        int32_t m_nParentRing = 0;    // ring of the parent's LOD 0 ring list
        float m_fRingDistance = 0.0f; // distance along that ring
};

// The weld ring of a branch: the rings of vertices on the parent's skin around the branch's base, into
// which the branch skin is blended. Built by the weld-ring computation.
struct SWeldRing
{
        std::vector<SSkinVertex> m_vecRingA;           // the ring on the parent's skin that the branch's skin starts with
        std::vector<SSkinVertexData> m_vecRingAExtras; // one per ring A vertex: the parent ring's first and last U
        std::vector<SSkinVertex> m_vecRingB;           // a narrower ring on the parent's surface
        std::vector<SSkinVertex> m_vecRingC;           // the narrowest ring: the blend skin's far texture edge
        OxaVec3 m_vecCentre;                           // the weld centre on the parent's surface
        OxaVec3 m_vecUnweldedStart;                    // the branch start before the weld moved it
        int32_t m_nTransitionRings = 0;                // spine rings the skin takes to blend from ring A into the branch
        float m_fAngleFactor = 0.0f;                   // pull scale of the transition, from the start angle
        bool m_bFlarePinchOne = false;                 // the weld sits on a parent's surface: flares pinch fully
        bool m_bBlendReady = false;                    // the rings carry the parent's texture data
        OxaVec3 m_vecFailedRayOrigin;                  // the last failed central or ring cast, kept for display
        OxaVec3 m_vecFailedRayDirection;
};

// The parent's U wraps at its seam: ring A's U is unwrapped into one run (the parent ring's U period from
// ring A's extras) and ring C's U brought into its range. Nothing without one extra per ring A vertex.
void UnwrapWeldRingTexCoords(SWeldRing& sWeld);
