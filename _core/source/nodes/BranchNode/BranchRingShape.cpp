// The flare and shape-noise radius terms of branch skin vertices.
#include "nodes/BranchNode/BranchRingShape.h"

#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"

#include <algorithm>
#include <cmath>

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
    node.EvaluatePropertyCurve(eFlaresPinch, 0.0f);
    node.EvaluatePropertyCurve(eFlaresHeight, 0.0f);
    node.EvaluatePropertyCurve(eDisplacementShapeAmount, 0.0f);
}

float SRingShapeTerms::Apply(const CBranchNode& node, float r, float fRingRadius, float u, float t) const
{
    using namespace BranchProperty;
    if (m_sFlares.m_fRadius != 0.0f)
    {
        const float h = std::min(1.0f, t / m_sFlares.m_fHeight);
        const float fBeta = (m_sFlares.m_fAngle + u) * c_fShapeTurn;
        const float fNoise = c_fShapeNoiseAmplitude * EvaluateNoise(m_sFlareNoise, std::cos(fBeta) * m_sFlares.m_fNoiseScale,
                                                                    std::sin(fBeta) * m_sFlares.m_fNoiseScale);
        const float p = m_sFlares.m_fPinch * node.EvaluatePropertyCurve(eFlaresPinch, h) * -0.5f;
        const float c = p + 0.5f;
        r += (1.0f - h) * r * m_sFlares.m_fRadius * node.EvaluatePropertyCurve(eFlaresHeight, h) *
             (c + (1.0f - c) * 0.5f * fNoise);
    }
    if (m_fShapeAmount != 0.0f)
    {
        const float fGamma = u * c_fShapeTurn + t * m_fShapeTwist;
        const float fNoise = c_fShapeNoiseAmplitude * EvaluateNoise(m_sShapeNoise, std::cos(fGamma) * m_fShapeScale,
                                                                    std::sin(fGamma) * m_fShapeScale) +
                             c_fShapeLift;
        r += node.EvaluatePropertyCurve(eDisplacementShapeAmount, t) * fNoise * m_fShapeAmount * fRingRadius;
    }
    return r;
}
