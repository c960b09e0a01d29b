#pragma once
// What the bark displacement of a branch skin reads besides its settings: the two noise sources (the radial
// and fine relief, and the relief along the spine) and the sample of the ring a vertex belongs to.
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/OxaVector.h"

// Value-cubic FBm at frequency 1.304 with 2 octaves (bounding 2/3) and an output gain of 1.4; seed 1337
// until the displacement settings give their seeds.
struct SDisplacementNoise
{
        SDisplacementNoise();
        SCohesionNoise m_sNoiseA; // radial relief and the fine layer ("Displacement:Seed")
        SCohesionNoise m_sNoiseB; // relief along the spine ("Displacement:Seed" + 444)
};

// One ring as the displacement of its vertices sees it.
struct SRingSample
{
        OxaVec3 m_vecCentre;           // the ring's position
        float m_fT = 0.0f;             // parameter along the spine
        float m_fDistance = 0.0f;      // arc length from the first ring
        float m_fU = 0.0f;             // the vertex's fraction around the ring
        float m_fWeight = 1.0f;        // the ring's displacement weight
        bool m_bRamp = false;          // within the weld transition
        float m_fRamp = 1.0f;          // i / Q there
        OxaVec3 m_vecForward;          // the spine direction (the ring's third axis)
        // What stays the same around a ring, worked out once by the ring pass: the amount, length amount and
        // fine amount curves at m_fT, and per vertex of the ring the cosine and sine of its angle (two floats
        // per vertex, indexed by m_nColumn). A sample without them has its vertex work them out.
        bool m_bRingCurves = false;
        float m_afRingCurves[3] = {};
        const float* m_pCosSin = nullptr;
        int32_t m_nColumn = 0;
};
