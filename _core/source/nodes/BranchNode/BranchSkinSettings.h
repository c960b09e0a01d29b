#pragma once
// The displacement and flare settings of a branch, read once per skin build so that the per-vertex code of
// the ring builder, the displacement and the feature-vertex rebuild never touch the property block.
// Callers clear a record before filling it: fields a fill leaves unset keep the caller's values.
#include <cstdint>

struct SDisplacementSettings
{
        float m_fAmount = 0.0f;         // "Displacement:Amount" (scaled on extensions)
        float m_fLengthAmount = 0.0f;   // "Displacement:Length amount" (scaled on extensions)
        float m_fFineAmount = 0.0f;     // "Displacement:Fine:Amount"
        float m_fFineScale = 0.0f;      // "Displacement:Fine:Scale"
        float m_fUScale = 0.0f;         // "Displacement:U scale"
        float m_fVScale = 0.0f;         // "Displacement:V scale"
        float m_fLengthToRadius = 0.0f; // spine length / start radius; 0 without a positive radius
        int32_t m_nMapping = 0;         // "Displacement:Mapping": 0 "Use UVs", 1 "Fit to geometry"
        int32_t m_nSource = 0;          // "Displacement:Source"
        bool m_bAnimate = false;        // "Growth:Mapping:Animate displacement" while the branch grows
        int32_t m_nSeed = 0;            // "Displacement:Seed", set with the noise offsets
        float m_afNoiseOffset[2] = {};  // noise domain offsets, each in [-1000, 1000)
        float m_fExtent = 0.0f;         // start radius x 3
        int32_t m_nFlag = 0;            // the caller's flag, stored unchanged
        int32_t m_nLengthSeed = 0;      // "Displacement:Seed" + 444
};

struct SFlareSettings
{
        float m_fRadius = 0.0f;     // "Displacement:Flares:Radius"; 0 turns flares off
        float m_fAngle = 0.0f;      // "Displacement:Flares:Angle"
        float m_fNoiseScale = 0.0f; // "Displacement:Flares:Noise scale"
        float m_fHeight = 0.0f;     // "Displacement:Flares:Height"
        float m_fPinch = 0.0f;      // "Displacement:Flares:Pinch"
        int32_t m_nSeed = 0;        // "Displacement:Flares:Seed"
};
