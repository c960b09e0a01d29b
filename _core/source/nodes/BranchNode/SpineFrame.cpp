#include "nodes/BranchNode/SpineFrame.h"

#include <algorithm>
#include <cmath>

void OrthonormalizeAxes(OxaVec3& vecFirst, OxaVec3& vecSecond, OxaVec3& vecThird)
{
    // Normalize leaves a zero vector as it is.
    vecFirst.Normalize();
    vecSecond = vecSecond - vecFirst * Dot(vecSecond, vecFirst);
    vecSecond.Normalize();
    vecThird = vecThird - vecFirst * Dot(vecThird, vecFirst) - vecSecond * Dot(vecThird, vecSecond);
    vecThird.Normalize();
}

OxaMatrix3 SpinePointFrame(const SFrameVertex& sPoint)
{
    return OxaMatrix3::FromColumns(sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC);
}

namespace
{
// The first point whose key is not below x - 1e-7, by binary search (the keys ascend along the spine), and
// the fraction of x between it and the point before.
template <class TKey>
bool FindSpineSegmentBy(const std::vector<SFrameVertex>& vecSpine, float x, SSpineSegment& sSegment, TKey key)
{
    constexpr float c_fTolerance = 0.0000001f;
    if (vecSpine.empty() || std::isnan(x))
        return false;
    const float e = x - c_fTolerance;
    const auto it =
        std::partition_point(vecSpine.begin(), vecSpine.end(), [e, &key](const SFrameVertex& p) { return key(p) < e; });
    if (it == vecSpine.end())
        return false;
    const size_t k = static_cast<size_t>(it - vecSpine.begin());
    if (k == 0)
    {
        sSegment = SSpineSegment();
        return true;
    }
    const float fLower = key(vecSpine[k - 1]);
    const float fSpan = key(vecSpine[k]) - fLower;
    sSegment.m_nFirst = k - 1;
    sSegment.m_nSecond = k;
    sSegment.m_fFraction = fSpan != 0.0f ? (x - fLower) / fSpan : 1.0f;
    return true;
}
} // namespace

bool FindSpineSegment(const std::vector<SFrameVertex>& vecSpine, float t, SSpineSegment& sSegment)
{
    return FindSpineSegmentBy(vecSpine, t, sSegment, [](const SFrameVertex& p) { return p.m_fT; });
}

bool FindSpineSegmentByLength(const std::vector<SFrameVertex>& vecSpine, float fLength, float x,
                              SSpineSegment& sSegment)
{
    if (!(fLength > 0.0f) || !std::isfinite(fLength))
        return false;
    return FindSpineSegmentBy(vecSpine, x, sSegment,
                              [fLength](const SFrameVertex& p) { return p.m_fDistance / fLength; });
}

OxaMatrix3 BlendSpineFrame(const SFrameVertex& a, const SFrameVertex& b, float f, float fRoll)
{
    OxaVec3 vecFirst = Lerp(a.m_vecAxisA, b.m_vecAxisA, f);
    OxaVec3 vecSecond = Lerp(a.m_vecAxisB, b.m_vecAxisB, f);
    OxaVec3 vecThird = Lerp(a.m_vecAxisC, b.m_vecAxisC, f);
    OrthonormalizeAxes(vecFirst, vecSecond, vecThird);
    return RollSpineFrame(OxaMatrix3::FromColumns(vecFirst, vecSecond, vecThird), fRoll);
}

void BlendSpineSegment(const std::vector<SFrameVertex>& vecSpine, const SSpineSegment& sSegment, OxaVec3& vecPos,
                       OxaMatrix3& matFrame)
{
    const SFrameVertex& a = vecSpine[sSegment.m_nFirst];
    const SFrameVertex& b = vecSpine[sSegment.m_nSecond];
    vecPos = Lerp(a.m_vecPosition, b.m_vecPosition, sSegment.m_fFraction);
    matFrame = BlendSpineFrame(a, b, sSegment.m_fFraction, 0.0f);
}

OxaMatrix3 RollSpineFrame(const OxaMatrix3& matFrame, float fRoll)
{
    if (fRoll == 0.0f)
        return matFrame;
    const OxaVec3 vecFirst = matFrame.GetColumn(0);
    const OxaVec3 vecSecond = matFrame.GetColumn(1);
    const float fAngle = fRoll * 360.0f * 0.017453292f;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return OxaMatrix3::FromColumns(vecFirst * c + vecSecond * s, vecFirst * -s + vecSecond * c, matFrame.GetColumn(2));
}

float AssignSpineDistances(std::vector<SFrameVertex>& vecSpine)
{
    float fDistance = 0.0f;
    for (size_t i = 0; i < vecSpine.size(); ++i)
    {
        if (i > 0)
            fDistance += (vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition).Length();
        vecSpine[i].m_fDistance = fDistance;
    }
    for (SFrameVertex& sPoint : vecSpine)
        sPoint.m_fT = fDistance > 0.0f ? sPoint.m_fDistance / fDistance : 0.0f;
    return fDistance;
}

void RotateFrameAboutAxis(OxaMatrix3& matFrame, const OxaVec3& vecAxis, float fDegrees)
{
    OxaMatrix3 matTurn;
    matTurn.RotateAboutAxis(vecAxis, fDegrees);
    matFrame = MultiplyMatrix3x3(matTurn, matFrame);
}

void TurnFrameToward(OxaMatrix3& matFrame, const OxaVec3& vecDirection)
{
    const OxaVec3 vecAxisC = matFrame.GetColumn(2);
    const float fLengths = vecAxisC.Length() * vecDirection.Length();
    if (fLengths <= 0.0f)
        return;
    const float fCos = Dot(vecAxisC, vecDirection) / fLengths;
    if (fCos <= -1.0f)
    {
        // Opposite directions: any perpendicular axis serves; the frame's first axis is one.
        RotateFrameAboutAxis(matFrame, matFrame.GetColumn(0).Normalized(), 180.0f);
        return;
    }
    const float fDegrees = std::acos(std::min(fCos, 1.0f)) * 57.29577951308232f;
    if (fDegrees <= 0.0001f)
        return;
    OxaVec3 vecAxis = Cross(vecAxisC, vecDirection);
    if (vecAxis.Length() <= 0.0f)
        return;
    vecAxis.Normalize();
    RotateFrameAboutAxis(matFrame, vecAxis, fDegrees);
}

void SetSpinePointFrame(SFrameVertex& sPoint, const OxaMatrix3& matFrame)
{
    sPoint.m_vecAxisA = matFrame.GetColumn(0);
    sPoint.m_vecAxisB = matFrame.GetColumn(1);
    sPoint.m_vecAxisC = matFrame.GetColumn(2);
}
