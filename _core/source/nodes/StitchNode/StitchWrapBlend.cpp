// The Wrap blend: the patch above the blend-start plane fades out with height, shaped round the stitch by the
// height curve and broken up by noise, and is pulled onto the child branch when sealing is on.
#include "nodes/StitchNode/StitchWrapBlend.h"

#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr int c_nWrapNoiseAmountRecord = 3;
constexpr int c_nWrapNoiseScaleRecord = 4;
constexpr int c_nWrapNoiseContrastRecord = 5;
constexpr int c_nWrapFadeRecord = 6;
constexpr int c_nWrapOpacityEnableRecord = 9;
constexpr int c_nWrapSealRecord = 10;
constexpr int c_nWrapNoiseSeedRecord = 12;
constexpr int c_nWrapMinimumGapRecord = 13;
constexpr float c_fWrapGateShare = 0.01f;   // of m_fMinRadius: vertices this close above the plane stay put
constexpr float c_fWrapCentreLift = 0.1f;   // of r: the centre the angle is measured from
constexpr float c_fWrapNearHitShare = 0.5f; // of r: the farthest near hit that pulls a vertex

OxaVec3 WrapUnitOrZero(const OxaVec3& v)
{
    const float f = v.Length();
    return f > 0.0f ? v * (1.0f / f) : v;
}

// profile(P, x): the record's curve (with the node edit's) at x clamped to [0, 1].
float WrapProfile(const CStitchNode& node, int nRecord, float x)
{
    return EvaluateRecordCurve(FindRecordProfile(node.m_pGenerator, nRecord),
                               FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex),
                               std::clamp(x, 0.0f, 1.0f), 1.0f);
}
} // namespace

float ComputeWrapTurnFraction(const OxaVec3& w, const OxaVec3& X, const OxaVec3& Z, float& fTheta)
{
    fTheta = AngleBetweenDegrees(w, X);
    return Dot(Cross(X, w), Z) > 0.0f ? fTheta / 360.0f : 1.0f - fTheta / 360.0f;
}

float ComputeWrapNoiseFraction(float v)
{
    return std::clamp((0.9f * v + 0.6f) / 1.2f, 0.0f, 1.0f);
}

float ComputeWrapBlendWeight(float o, float f)
{
    o = std::clamp(o, 0.0f, 1.0f);
    return o + (f * o - o) * (1.0f - o);
}

FastNoiseLite MakeWrapBlendNoise(int nSeed, float fScale)
{
    // Everything else is the noise record's default (no fractal sum, no domain warp).
    FastNoiseLite sNoise;
    sNoise.m_nSeed = nSeed;
    sNoise.m_fFrequency = 1.75f * fScale;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    return sNoise;
}

void CStitchNode::ApplyWrapBlend(SStitchLodGeometry& sRecord)
{
    using namespace StitchProperty;
    CSkin& skin = sRecord.m_skinStolen;
    const float r = m_fMaxRadius;
    const float hr = GetFloat(eBlendHeight) * r;
    if (!(hr > 0.0f) || skin.m_uiNumVertices == 0)
        return;
    const OxaVec3 n(m_planeBlend.x, m_planeBlend.y, m_planeBlend.z);
    const float d = m_planeBlend.w;
    const OxaVec3 X = m_matStitchFrame.GetColumn(0);
    const OxaVec3 Z = m_matStitchFrame.GetColumn(2);
    const OxaVec3 C = m_vStitchPoint - n * (Dot(n, m_vStitchPoint) + d) + Z * (c_fWrapCentreLift * r);
    const float fSeal = GetFloat(c_nWrapSealRecord);
    const float fGap = c_fWrapCentreLift * r * GetFloat(c_nWrapMinimumGapRecord);
    CNode* pChild = GetChildObjectCount() > 0 ? GetChildNode(0) : nullptr;
    const bool bSealing = fSeal > 0.0f && pChild != nullptr;
    const bool bOpacity = GetBool(c_nWrapOpacityEnableRecord);
    const float fAmount = GetFloat(c_nWrapNoiseAmountRecord);
    const FastNoiseLite sNoise =
        MakeWrapBlendNoise(GetNodeEffectiveInt(*this, c_nWrapNoiseSeedRecord), GetFloat(c_nWrapNoiseScaleRecord));
    const OxaVec3 vecAxis = m_vAxisEnd - m_vAxisStart;
    const float fAxisSquared = Dot(vecAxis, vecAxis);
    float afWind[12];
    GetDefaultWindDataForType(StealWindType(*this), afWind);

    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        OxaVec3 p = v.in_vPosition.GetXYZ();
        OxaVec3 m = v.in_vNormal.GetXYZ();
        v.SetWindData(afWind);
        float fWeight = 1.0f;
        if (Dot(n, p - Z * (c_fWrapGateShare * m_fMinRadius)) + d > 0.0f)
        {
            const float t = Dot(n, p) + d;
            const OxaVec3 w = WrapUnitOrZero(p - n * t - C);
            float fTheta = 0.0f;
            const float u = ComputeWrapTurnFraction(w, X, Z, fTheta);
            const float h = WrapProfile(*this, eBlendHeight, u);
            const float I = h * hr > 0.0f ? std::clamp(t / (h * hr), 0.0f, 1.0f) : 0.0f;
            if (bOpacity)
            {
                const float j = ComputeWrapNoiseFraction(EvaluateNoise(sNoise, p.x, p.y, p.z));
                const float f = 1.0f + (WrapProfile(*this, c_nWrapNoiseContrastRecord, j) - 1.0f) * fAmount;
                fWeight = ComputeWrapBlendWeight(WrapProfile(*this, c_nWrapFadeRecord, I), f);
            }
            if (bSealing)
            {
                const float fLambda = fAxisSquared > 0.0f ? Dot(p - m_vAxisStart, vecAxis) / fAxisSquared : 0.0f;
                const OxaVec3 dir = WrapUnitOrZero(m_vAxisStart + vecAxis * fLambda - p);
                const float s = std::min(WrapProfile(*this, c_nWrapSealRecord, I), 1.0f);
                SSkinVertex sHit;
                SSkinVertexData sHitData;
                bool bSealed = false;
                if (pChild->RayCastAttach(p, dir, sHit, sHitData, m_uiSeedId, nullptr, 0.0f, FLT_MAX) &&
                    (p - sHit.in_vPosition.GetXYZ()).Length() < c_fWrapNearHitShare * r)
                {
                    const float b = std::max(s, 0.0f) * fSeal;
                    p = p + (sHit.in_vPosition.GetXYZ() - p) * b;
                    m = WrapUnitOrZero(m + (sHit.in_vNormal.GetXYZ() - m) * b);
                    bSealed = true;
                }
                else
                {
                    OxaMatrix3 matHit;
                    if (pChild->RayCastSurfacePoint(p, dir * -1.0f, sHit, matHit))
                    {
                        p = sHit.in_vPosition.GetXYZ();
                        m = WrapUnitOrZero(sHit.in_vNormal.GetXYZ()); // interpolated: unit again
                        bSealed = true;
                    }
                    else
                    {
                        fWeight = 1.0f;
                        m_vecHintSegments.push_back(p);
                        m_vecHintSegments.push_back(p - dir);
                    }
                }
                if (bSealed)
                {
                    const float g = WrapProfile(*this, c_nWrapMinimumGapRecord, I) * fGap;
                    const float e = (p - sHit.in_vPosition.GetXYZ()).Length();
                    if (g > e)
                        p = p - dir * (g - e);
                }
            }
        }
        v.in_vPosition.SetXYZ(p);
        v.in_vNormal.SetXYZ(m);
        v.in_vLodData.SetXYZ(p);
        v.in_vLodData.w = fWeight;
    }
}
