#include "nodes/SpineNode/SpineFrondGuides.h"

#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"

#include "oxacommon/OxaMathConstants.h"

#include <algorithm>
#include <cmath>

OxaVec3 FrondTurn(const OxaVec3& v, const OxaVec3& k, float fDegrees)
{
    const float a = fDegrees * c_fDegToRad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
}

float LerpPackedDirections(float a, float b, float f)
{
    // DecodePackedDirection normalises and leaves a zero vector as it is; so does Normalized.
    return EncodePackedDirection(Lerp(DecodePackedDirection(a), DecodePackedDirection(b), f).Normalized());
}

bool InterpolateGuideVertex(const CSkin& strip, const SFrameVertex& sPoint, float f, float fTotal, const float* pArcs,
                            int nWindType, bool bLeafStyle, SFrondGuideSample& sSample)
{
    const int64_t nFirst = sPoint.m_anNodeWords[0];
    // The builder gives every section at least two guides; pArcs holds one entry per guide.
    const int n = sPoint.m_anNodeWords[1];
    if (nFirst < 0 || n < 2 || nFirst + n > static_cast<int64_t>(strip.m_uiNumVertices))
        return false;
    const float x = f * fTotal;
    int i = n - 2;
    for (int s = 0; s <= n - 2; ++s)
        if (x < pArcs[s + 1])
        {
            i = s;
            break;
        }
    const float fSegment = pArcs[i + 1] - pArcs[i];
    const float c = fSegment != 0.0f ? (x - pArcs[i]) / fSegment : 0.0f;
    const SSkinVertex& v0 = strip.m_pVertices[nFirst + i];
    const SSkinVertex& v1 = strip.m_pVertices[nFirst + i + 1];
    sSample.m_vecPosition = Lerp(v0.in_vPosition.GetXYZ(), v1.in_vPosition.GetXYZ(), c);
    sSample.m_vecNormal = Lerp(v0.in_vNormal.GetXYZ(), v1.in_vNormal.GetXYZ(), c);
    sSample.m_vecBinormal = Lerp(v0.in_vBinormal.GetXYZ(), v1.in_vBinormal.GetXYZ(), c);
    sSample.m_vecTangent = Lerp(v0.in_vTangent, v1.in_vTangent, c);
    float afWind0[12];
    float afWind1[12];
    v0.GetWindData(afWind0);
    v1.GetWindData(afWind1);
    InterpolateVertexWindData(afWind0, afWind1, nWindType, c, sSample.m_afWind);
    const float afExtras0[3] = {v0.in_vTexCoords.z, v0.in_vTexCoords.w, v0.in_vAnchor.w};
    const float afExtras1[3] = {v1.in_vTexCoords.z, v1.in_vTexCoords.w, v1.in_vAnchor.w};
    if (bLeafStyle)
    {
        sSample.m_afExtras[0] = Lerp(afExtras0[0], afExtras1[0], c);
        sSample.m_afExtras[1] = afExtras0[1];
        sSample.m_afExtras[2] = LerpPackedDirections(afExtras0[2], afExtras1[2], c);
    }
    else
    {
        sSample.m_afExtras[0] = LerpPackedDirections(afExtras0[0], afExtras1[0], c);
        sSample.m_afExtras[1] = Lerp(afExtras0[1], afExtras1[1], c);
        sSample.m_afExtras[2] = Lerp(afExtras0[2], afExtras1[2], c);
    }
    sSample.m_nBoneId = strip.m_pVertexData[nFirst + i].nBoneId;
    sSample.m_vecSegment = v1.in_vPosition.GetXYZ() - v0.in_vPosition.GetXYZ();
    return true;
}
