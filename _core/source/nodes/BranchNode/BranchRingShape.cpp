// The flare and shape-noise radius terms of branch skin vertices.
#include "nodes/BranchNode/BranchRingShape.h"

#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float c_fShapeTurn = 6.2831855f;
constexpr float c_fShapeNoiseAmplitude = 0.9f;
// The shape noise is lifted by the single-precision value one step above the one nearest to 0.39.
constexpr float c_fShapeLift = 0.39000002f;

// The generators' value-cubic noise at frequency 1.4 without a fractal sum, with its own seed.
FastNoiseLite MakeShapeNoise(int nSeed)
{
    FastNoiseLite sNoise = CreateGeneratorCohesionNoise().m_sNoise;
    sNoise.m_nSeed = nSeed;
    return sNoise;
}

uint32_t FloatBits(float f)
{
    uint32_t ui = 0;
    std::memcpy(&ui, &f, sizeof(ui));
    return ui;
}

// The shape noise round a ring: its value at the point (cos a, sin a) x scale of a noise that differs from the
// others only by its seed. The rings of a branch share their vertices' angles (and with no twist the shape
// noise's as well), so the thread keeps the last values by seed, angle and scale and reads them back: the same
// value, without the sine, cosine and noise of every vertex.
class CRingNoiseMemo
{
    public:
        float Evaluate(const FastNoiseLite& sNoise, float fAngle, float fScale)
        {
            const uint32_t uiAngle = FloatBits(fAngle);
            const uint32_t uiScale = FloatBits(fScale);
            const uint32_t uiHash =
                (static_cast<uint32_t>(sNoise.m_nSeed) * 0x9E3779B1u ^ uiAngle * 0x85EBCA77u ^ uiScale) * 0xC2B2AE3Du;
            SEntry& sEntry = m_asEntries[uiHash >> (32 - c_nBits)];
            if (!sEntry.m_bFilled || sEntry.m_nSeed != sNoise.m_nSeed || sEntry.m_uiAngle != uiAngle ||
                sEntry.m_uiScale != uiScale)
            {
                sEntry.m_fValue = EvaluateNoise(sNoise, std::cos(fAngle) * fScale, std::sin(fAngle) * fScale);
                sEntry.m_nSeed = sNoise.m_nSeed;
                sEntry.m_uiAngle = uiAngle;
                sEntry.m_uiScale = uiScale;
                sEntry.m_bFilled = true;
            }
            return sEntry.m_fValue;
        }

    private:
        struct SEntry
        {
                int m_nSeed = 0;
                uint32_t m_uiAngle = 0;
                uint32_t m_uiScale = 0;
                bool m_bFilled = false;
                float m_fValue = 0.0f;
        };
        static constexpr int c_nBits = 8;
        SEntry m_asEntries[1 << c_nBits];
};

thread_local CRingNoiseMemo t_cRingNoise;
} // namespace

void SRingShapeTerms::Prepare(const CBranchNode& node)
{
    using namespace BranchProperty;
    node.FillFlareSettings(m_sFlares);
    m_sFlareNoise = MakeShapeNoise(m_sFlares.m_nSeed);
    m_fShapeAmount = node.GetEffectiveFloat(eDisplacementShapeAmount);
    m_fShapeTwist = node.GetEffectiveFloat(eDisplacementShapeTwist);
    m_fShapeScale = node.GetEffectiveFloat(eDisplacementShapeScale);
    m_sShapeNoise = MakeShapeNoise(m_fShapeAmount != 0.0f ? node.GetEffectiveInt(eDisplacementShapeSeed) : 0);
    m_bShapeNoises = true;
    node.EvaluatePropertyCurve(eFlaresPinch, 0.0f);
    node.EvaluatePropertyCurve(eFlaresHeight, 0.0f);
    node.EvaluatePropertyCurve(eDisplacementShapeAmount, 0.0f);
}

float SRingShapeTerms::RingNoise(const FastNoiseLite& sNoise, float fAngle, float fScale) const
{
    if (m_bShapeNoises)
        return t_cRingNoise.Evaluate(sNoise, fAngle, fScale);
    return EvaluateNoise(sNoise, std::cos(fAngle) * fScale, std::sin(fAngle) * fScale);
}

float SRingShapeTerms::Apply(const CBranchNode& node, float r, float fRingRadius, float u, float t) const
{
    using namespace BranchProperty;
    if (m_sFlares.m_fRadius != 0.0f)
    {
        const float h = std::min(1.0f, t / m_sFlares.m_fHeight);
        const float fBeta = (m_sFlares.m_fAngle + u) * c_fShapeTurn;
        const float fNoise = c_fShapeNoiseAmplitude * RingNoise(m_sFlareNoise, fBeta, m_sFlares.m_fNoiseScale);
        const float p = m_sFlares.m_fPinch * node.EvaluatePropertyCurve(eFlaresPinch, h) * -0.5f;
        const float c = p + 0.5f;
        r += (1.0f - h) * r * m_sFlares.m_fRadius * node.EvaluatePropertyCurve(eFlaresHeight, h) *
             (c + (1.0f - c) * 0.5f * fNoise);
    }
    if (m_fShapeAmount != 0.0f)
    {
        const float fGamma = u * c_fShapeTurn + t * m_fShapeTwist;
        const float fNoise = c_fShapeNoiseAmplitude * RingNoise(m_sShapeNoise, fGamma, m_fShapeScale) +
                             c_fShapeLift;
        r += node.EvaluatePropertyCurve(eDisplacementShapeAmount, t) * fNoise * m_fShapeAmount * fRingRadius;
    }
    return r;
}
