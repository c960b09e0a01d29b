#pragma once
// The radius terms every branch skin vertex gets besides its ring's radius: the flares at the base and the
// shape noise around the ring. The ring builder and the feature-vertex rebuild read them alike.
#include "nodes/BranchNode/BranchSkinSettings.h"
#include "oxacommon/CohesionNoise.h"

class CBranchNode;

struct SRingShapeTerms
{
        SFlareSettings m_sFlares;
        FastNoiseLite m_sFlareNoise;
        float m_fShapeAmount = 0.0f;
        float m_fShapeTwist = 0.0f;
        float m_fShapeScale = 0.0f;
        FastNoiseLite m_sShapeNoise;
        // Both noises made by Prepare (they differ from the generators' cohesion noise only by their seeds).
        bool m_bShapeNoises = false;

        // Reads the settings and builds the curve tables the terms read, before threads share them.
        void Prepare(const CBranchNode& node);
        // The radius r of a vertex at the angle fraction u and parameter t of a ring of radius fRingRadius,
        // with the flare and shape terms added.
        float Apply(const CBranchNode& node, float r, float fRingRadius, float u, float t) const;
        // A noise at the point (cos a, sin a) x scale; read back from the thread's memo when the noise is one
        // of Prepare's.
        float RingNoise(const FastNoiseLite& sNoise, float fAngle, float fScale) const;
};
