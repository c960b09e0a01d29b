#include "nodes/core/SkinInterpolation.h"

#include "nodes/core/FrameVertex.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Single-precision constants of the packing: the encoders and shaders agree on these exact values.
constexpr float c_fPackedUp = 50.5098991f;          // EncodePackedDirection(0, 0, 1)
constexpr float c_fPackedZeroVector = 0.0001f;      // a packed vector of length 0
constexpr int c_aiVfxVectorWords[4] = {0, 3, 6, 9}; // visual effects layout
constexpr int c_aiVfxDirectionWords[4] = {1, 4, 7, 10};
constexpr int c_aiVfxPlainWords[4] = {2, 5, 8, 11};

// The fractional part as modf gives it on the float widened to double.
double Frac(double f)
{
    double dIntegral = 0.0;
    return std::modf(f, &dIntegral);
}

bool IsLegacyType(int nWindType)
{
    return static_cast<unsigned>(nWindType) <= 5u;
}

// Split value: an integer count (handled in thousandths) plus a fraction in [0, 1).
float InterpolateSplitValue(float a, float b, float t)
{
    const float fIntA = std::trunc(a);
    const float fIntB = std::trunc(b);
    const float fInt = std::trunc((fIntA / 1000.0f + (fIntB / 1000.0f - fIntA / 1000.0f) * t) * 1000.0f);
    const float fFracA = a - fIntA;
    const float fFracB = b - fIntB;
    return fInt + (fFracA + (fFracB - fFracA) * t);
}

float InterpolatePackedDirection(float a, float b, float t)
{
    OxaVec3 vec = Lerp(DecodePackedDirection(a), DecodePackedDirection(b), t);
    vec.Normalize();
    return EncodePackedDirection(vec);
}

template <typename T> T WeightedSum(const OxaVec3& vecWeights, const T& a, const T& b, const T& c)
{
    return a * vecWeights.x + b * vecWeights.y + c * vecWeights.z;
}

// Four 8-bit channels interpolated in [0, 1] and rounded back.
uint32_t InterpolateColor(uint32_t uiA, uint32_t uiB, float t)
{
    uint32_t uiResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float fA = static_cast<float>((uiA >> nShift) & 0xFFu) / 255.0f;
        const float fB = static_cast<float>((uiB >> nShift) & 0xFFu) / 255.0f;
        const float fChannel = (fA + (fB - fA) * t) * 255.0f + 0.5f;
        uiResult |= (static_cast<uint32_t>(static_cast<int64_t>(fChannel)) & 0xFFu) << nShift;
    }
    return uiResult;
}

} // namespace

namespace
{
// x, y and z divided by their length unless the squared length is 0 (a NaN length divides too).
void NormalizeXYZ(float& x, float& y, float& z)
{
    const float fLengthSquared = x * x + y * y + z * z;
    if (fLengthSquared != 0.0f)
    {
        const float fLength = std::sqrt(fLengthSquared);
        x /= fLength;
        y /= fLength;
        z /= fLength;
    }
}

} // namespace

void NormalizeSkinVertexFrame(SSkinVertex& sVertex)
{
    NormalizeXYZ(sVertex.in_vNormal.x, sVertex.in_vNormal.y, sVertex.in_vNormal.z);
    NormalizeXYZ(sVertex.in_vBinormal.x, sVertex.in_vBinormal.y, sVertex.in_vBinormal.z);
    NormalizeXYZ(sVertex.in_vTangent.x, sVertex.in_vTangent.y, sVertex.in_vTangent.z);
}

void GetDefaultWindDataForType(int nActiveWindType, float* pWind)
{
    std::fill(pWind, pWind + 12, 0.0f);
    if (nActiveWindType == 6)
    {
        pWind[8] = c_fPackedUp;
        pWind[9] = c_fPackedUp;
    }
    else if (nActiveWindType == 7)
    {
        for (int nGroup = 0; nGroup < 4; ++nGroup)
        {
            pWind[3 * nGroup] = c_fPackedZeroVector;
            pWind[3 * nGroup + 1] = c_fPackedUp;
        }
    }
}

void GetDefaultWindData(float* pWind)
{
    // Vertices are plain records that may be made before the application installs its services (static
    // tables, tools): without them there is no tree window, which is wind type 9.
    GetDefaultWindDataForType(g_pSysApp ? g_pSysApp->GetActiveWindType() : 9, pWind);
}

float EncodePackedDirection(const OxaVec3& vec)
{
    // x is not scaled by 0.99 (y and z are), so x = 1 packs as 100: stored files depend on it.
    const float fX = std::floor((vec.x + 1.0f) * 0.5f * 100.0f);
    const float fY = std::floor((vec.y * 0.99f + 1.0f) * 0.5f * 100.0f) / 100.0f;
    const float fZ = std::floor((vec.z * 0.99f + 1.0f) * 0.5f * 100.0f) / 10000.0f;
    return fX + fY + fZ;
}

OxaVec3 DecodePackedDirection(float fPacked)
{
    const double dPacked = fPacked;
    OxaVec3 vec(static_cast<float>(2.0 * (Frac(dPacked * 0.01) - 0.5)), static_cast<float>(2.0 * (Frac(dPacked) - 0.5)),
                static_cast<float>(2.0 * (Frac(dPacked * 100.0) - 0.5)));
    vec.Normalize();
    return vec;
}

float EncodePackedWindVector(const OxaVec3& vec)
{
    const float fLength = vec.Length();
    float fAzimuth = (std::atan2(vec.y, vec.x) + c_fPi) / c_fTwoPi;
    float fElevation = (std::atan2(vec.z, std::sqrt(vec.x * vec.x + vec.y * vec.y)) + c_fPi) / c_fTwoPi;
    fAzimuth = std::max(fAzimuth, 0.01f);
    fElevation = std::max(fElevation, 0.01f);
    const float fAzimuthPart = fAzimuth > 0.99f ? 0.99f : fAzimuth;
    const float fElevationPart = fElevation > 0.99f ? 0.0099f : fElevation * 100.0f / 10000.0f;
    return std::floor(10.0f * fLength) + std::floor(100.0f * fAzimuthPart) / 100.0f + fElevationPart;
}

OxaVec3 DecodePackedWindVector(float fPacked)
{
    const float fFraction = fPacked - std::floor(fPacked);
    const float fAzimuth = fFraction * c_fTwoPi - c_fPi;
    const float fElevation = static_cast<float>(Frac(static_cast<double>(fFraction * 100.0f))) * c_fTwoPi - c_fPi;
    OxaVec3 vec(std::cos(fAzimuth) * std::cos(fElevation), std::sin(fAzimuth) * std::cos(fElevation),
                std::sin(fElevation));
    vec.Normalize();
    return vec * (std::trunc(fPacked) / 10.0f);
}

float InterpolatePackedWindVector(float a, float b, float t)
{
    if (a == b)
        return a;
    return EncodePackedWindVector(Lerp(DecodePackedWindVector(a), DecodePackedWindVector(b), t));
}

float InterpolatePackedWindVectorBarycentric(const OxaVec3& vecWeights, float a, float b, float c)
{
    if (a == b && a == c)
        return a;
    return EncodePackedWindVector(
        WeightedSum(vecWeights, DecodePackedWindVector(a), DecodePackedWindVector(b), DecodePackedWindVector(c)));
}

float InterpolatePackedDirectionBarycentric(const OxaVec3& vecWeights, float a, float b, float c)
{
    if (a == b && a == c)
        return a;
    OxaVec3 vec = WeightedSum(vecWeights, DecodePackedDirection(a), DecodePackedDirection(b), DecodePackedDirection(c));
    vec.Normalize();
    return EncodePackedDirection(vec);
}

void InterpolateVertexWindData(const float* pA, const float* pB, int nWindType, float t, float* pResult)
{
    GetDefaultWindData(pResult);
    if (IsLegacyType(nWindType))
    {
        for (int nWord = 4; nWord < 12; ++nWord)
            pResult[nWord] = pA[nWord];
        for (int nWord : {0, 2})
            pResult[nWord] = InterpolateSplitValue(pA[nWord], pB[nWord], t);
        for (int nWord : {1, 3})
            pResult[nWord] = pA[nWord] == pB[nWord] ? pA[nWord] : InterpolatePackedDirection(pA[nWord], pB[nWord], t);
    }
    else if (nWindType == 6)
    {
        for (int nWord : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11})
            pResult[nWord] = Lerp(pA[nWord], pB[nWord], t);
        for (int nWord : {8, 9})
            pResult[nWord] = InterpolatePackedDirection(pA[nWord], pB[nWord], t);
    }
    else if (nWindType == 7)
    {
        for (int nGroup = 0; nGroup < 4; ++nGroup)
        {
            const int nVector = c_aiVfxVectorWords[nGroup];
            const int nDirection = c_aiVfxDirectionWords[nGroup];
            const int nPlain = c_aiVfxPlainWords[nGroup];
            pResult[nVector] = InterpolatePackedWindVector(pA[nVector], pB[nVector], t);
            pResult[nPlain] = Lerp(pA[nPlain], pB[nPlain], t);
            // Differing directions keep the preset rather than being blended.
            if (pA[nDirection] == pB[nDirection])
                pResult[nDirection] = pA[nDirection];
        }
    }
}

void InterpolateVertexWindDataBarycentric(const SSkinVertex& a, const SSkinVertex& b, const SSkinVertex& c,
                                          const OxaVec3& vecWeights, int nWindType, float* pResult)
{
    GetDefaultWindData(pResult);
    float afA[12];
    float afB[12];
    float afC[12];
    a.GetWindData(afA);
    b.GetWindData(afB);
    c.GetWindData(afC);
    if (IsLegacyType(nWindType))
    {
        std::copy(afA, afA + 12, pResult);
    }
    else if (nWindType == 6)
    {
        for (int nWord = 0; nWord < 8; ++nWord)
            pResult[nWord] = WeightedSum(vecWeights, afA[nWord], afB[nWord], afC[nWord]);
        for (int nWord : {8, 9})
            pResult[nWord] = EncodePackedDirection(WeightedSum(vecWeights, DecodePackedDirection(afA[nWord]),
                                                               DecodePackedDirection(afB[nWord]),
                                                               DecodePackedDirection(afC[nWord])));
    }
    else if (nWindType == 7)
    {
        for (int nGroup = 0; nGroup < 4; ++nGroup)
        {
            const int nVector = c_aiVfxVectorWords[nGroup];
            const int nDirection = c_aiVfxDirectionWords[nGroup];
            const int nPlain = c_aiVfxPlainWords[nGroup];
            pResult[nVector] =
                InterpolatePackedWindVectorBarycentric(vecWeights, afA[nVector], afB[nVector], afC[nVector]);
            pResult[nDirection] =
                InterpolatePackedDirectionBarycentric(vecWeights, afA[nDirection], afB[nDirection], afC[nDirection]);
            pResult[nPlain] = WeightedSum(vecWeights, afA[nPlain], afB[nPlain], afC[nPlain]);
        }
    }
}

void InterpolateSkinVertex(const SSkinVertex& a, const SSkinVertex& b, int nWindType, float t, SSkinVertex& sResult)
{
    SSkinVertex s = a; // the result may alias an input
    s.in_vPosition = Lerp(a.in_vPosition, b.in_vPosition, t);
    s.in_vNormal = Lerp(a.in_vNormal, b.in_vNormal, t);
    s.in_vBinormal = Lerp(a.in_vBinormal, b.in_vBinormal, t);
    s.in_vTangent = Lerp(a.in_vTangent, b.in_vTangent, t);
    s.in_vTexCoords = Lerp(a.in_vTexCoords, b.in_vTexCoords, t);
    s.in_vLodData = Lerp(a.in_vLodData, b.in_vLodData, t);
    s.in_vAnchor = Lerp(a.in_vAnchor, b.in_vAnchor, t);

    float afA[12];
    float afB[12];
    float afResult[12];
    a.GetWindData(afA);
    b.GetWindData(afB);
    InterpolateVertexWindData(afA, afB, nWindType, t, afResult);
    s.SetWindData(afResult);

    s.in_vPickIndex = a.in_vPickIndex;
    s.in_vColor = InterpolateColor(a.in_vColor, b.in_vColor, t);

    NormalizeSkinVertexFrame(s);
    sResult = s;
}

SFrameVertex::SFrameVertex()
{
    GetDefaultWindData(m_aWindData);
}

void InitFrameVertex(SFrameVertex& sFrame)
{
    const uint8_t uiKeptFlags = sFrame.m_uFlags & 0xFCu;
    sFrame = SFrameVertex();
    sFrame.m_uFlags = uiKeptFlags;
}

void InterpolateFrameVertex(const SFrameVertex& a, const SFrameVertex& b, int nWindType, float t, SFrameVertex& sResult)
{
    SFrameVertex s = a; // every field is set below; copying avoids a second defaults query

    // Gram-Schmidt on the interpolated axes: the first normalised, the second and third made orthogonal to the
    // ones before them (a zero axis stays zero).
    const OxaVec3 aAxes[3] = {Lerp(a.m_vecAxisA, b.m_vecAxisA, t), Lerp(a.m_vecAxisB, b.m_vecAxisB, t),
                              Lerp(a.m_vecAxisC, b.m_vecAxisC, t)};
    OxaMatrix3 matFrame;
    for (int nAxis = 0; nAxis < 3; ++nAxis)
    {
        matFrame[3 * nAxis] = aAxes[nAxis].x;
        matFrame[3 * nAxis + 1] = aAxes[nAxis].y;
        matFrame[3 * nAxis + 2] = aAxes[nAxis].z;
    }
    matFrame.Orthonormalize();
    s.m_vecAxisA = OxaVec3(matFrame[0], matFrame[1], matFrame[2]);
    s.m_vecAxisB = OxaVec3(matFrame[3], matFrame[4], matFrame[5]);
    s.m_vecAxisC = OxaVec3(matFrame[6], matFrame[7], matFrame[8]);

    InterpolateVertexWindData(a.m_aWindData, b.m_aWindData, nWindType, t, s.m_aWindData);
    s.m_vecPosition = Lerp(a.m_vecPosition, b.m_vecPosition, t);
    for (int n = 0; n < 4; ++n)
        s.m_afLerped[n] = Lerp(a.m_afLerped[n], b.m_afLerped[n], t);
    s.m_fDistance = Lerp(a.m_fDistance, b.m_fDistance, t);
    s.m_fT = Lerp(a.m_fT, b.m_fT, t);
    s.m_fDisplacementWeight = Lerp(a.m_fDisplacementWeight, b.m_fDisplacementWeight, t);
    s.m_fRadius = Lerp(a.m_fRadius, b.m_fRadius, t);
    s.m_fRadius2 = Lerp(a.m_fRadius2, b.m_fRadius2, t);
    s.m_nFirstVertex = a.m_nFirstVertex;
    s.m_nVertexCount = a.m_nVertexCount;
    s.m_anNodeWords[0] = 0;
    s.m_anNodeWords[1] = 0;
    s.m_fVCopy = Lerp(a.m_fVCopy, b.m_fVCopy, t);
    s.m_fV = Lerp(a.m_fV, b.m_fV, t);
    s.m_fV2 = Lerp(a.m_fV2, b.m_fV2, t);
    s.m_nFirstIndex = 0;
    s.m_uColor = InterpolateColor(a.m_uColor, b.m_uColor, t);
    s.m_uFlags = sResult.m_uFlags & 0xFCu;
    sResult = s;
}

// A legacy weight packs a count of thousandths in its whole part and a rotation fraction behind the point.
// The count comes from the file as a float: one beyond the range of a 32-bit count is bad data.
static bool SplitPackedLegacyWeight(float fPacked, double& dWhole, double& dFraction)
{
    if (!std::isfinite(fPacked) || std::fabs(fPacked) >= 2147483648.0f)
        return false;
    dWhole = std::trunc(static_cast<double>(fPacked));
    dFraction = static_cast<double>(fPacked) - dWhole;
    return true;
}

// The packed weight between two points: the counts interpolated and cut to a whole count, with the lower
// point's fraction; the default stays when either count is unusable.
void InterpolatePackedLegacyWeight(float fLower, float fUpper, float f, float& fResult)
{
    double dWhole1 = 0.0;
    double dFraction1 = 0.0;
    double dWhole2 = 0.0;
    double dFraction2 = 0.0;
    if (!SplitPackedLegacyWeight(fLower, dWhole1, dFraction1) || !SplitPackedLegacyWeight(fUpper, dWhole2, dFraction2))
        return;
    // The counts are interpolated as counts: going through thousandths and back could lose one at a point.
    fResult = static_cast<float>(std::trunc(dWhole1 + (dWhole2 - dWhole1) * static_cast<double>(f)) + dFraction1);
}
