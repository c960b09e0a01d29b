// What a computed spine answers about places on it: frames at a parameter (with the placement masks), radii,
// the fork spans, the bends, the nearest parameter to a point, the picked position and the generator length.
// Every query reads the first level-of-detail record only, so the workers may ask while children compute.
#include "nodes/SpineNode/SpineNode.h"

#include "assets/Assets.h"
#include "assets/ImageValueGrid.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float c_fChildRadiusScale = 0.85f;

// The point of the segment a-b nearest to p: its squared distance and the fraction along the segment.
float NearestOnSegment(const OxaVec3& a, const OxaVec3& b, const OxaVec3& p, float& fFraction)
{
    const OxaVec3 d = b - a;
    const float fLength2 = Dot(d, d);
    fFraction = fLength2 > 0.0f ? std::clamp(Dot(p - a, d) / fLength2, 0.0f, 1.0f) : 0.0f;
    const OxaVec3 q = a + d * fFraction;
    return Dot(p - q, p - q);
}

// The nearest point of a part's segments: its squared distance (FLT_MAX without a segment) and parameter
// (-1 without a segment).
float NearestOnPart(const SSpinePart* pPart, const OxaVec3& p, float& fParam)
{
    fParam = -1.0f;
    float fBest = FLT_MAX;
    if (pPart == nullptr || pPart->m_vecPoints.size() < 2)
        return fBest;
    const std::vector<SFrameVertex>& v = pPart->m_vecPoints;
    for (size_t i = 1; i < v.size(); ++i)
    {
        float f = 0.0f;
        const float d2 = NearestOnSegment(v[i - 1].m_vecPosition, v[i].m_vecPosition, p, f);
        if (d2 < fBest)
        {
            fBest = d2;
            fParam = v[i - 1].m_fT + (v[i].m_fT - v[i - 1].m_fT) * f;
        }
    }
    return fBest;
}

// The "Type" 0 mask: elevation range and slope, blurred by the fuzziness.
bool AcceptByElevationAndSlope(const CAssets::SMask& mask, const OxaBox& box, const OxaVec3& vecPos,
                               const OxaMatrix3& matFrame, float fRandom)
{
    const float h = mask.Fuzziness * (2.0f * fRandom - 1.0f);
    float z = vecPos.z;
    float fLow = 0.0f;
    float fHigh = 0.0f;
    if (mask.UseRelative)
    {
        fLow = std::min(mask.MinElevation, mask.MaxElevation);
        fHigh = std::max(mask.MinElevation, mask.MaxElevation);
        const float fHeight = box.IsValid() ? box.m_vecMax.z - box.m_vecMin.z : 0.0f;
        const float fBase = box.IsValid() ? box.m_vecMin.z : 0.0f;
        fLow = fLow * fHeight + fBase;
        fHigh = fHigh * fHeight + fBase;
        if (box.IsValid())
            z += fHeight * h;
    }
    else
    {
        fLow = std::min(mask.AbsMinElevation, mask.AbsMaxElevation);
        fHigh = std::max(mask.AbsMinElevation, mask.AbsMaxElevation);
        z += (fHigh - fLow) * h;
    }
    if (!(z >= fLow && z <= fHigh))
        return false;
    OxaVec3 vecZ = matFrame.GetColumn(2);
    vecZ.Normalize();
    const float c = std::fabs(vecZ.z);
    return std::max(mask.MinSlope - std::fabs(h), 0.0f) <= c && c <= std::min(mask.MaxSlope + std::fabs(h), 1.0f);
}
// A "Type" 1 (texture-coordinate rectangle) or 2 (image) mask at the surface point under the position.
bool AcceptBySurfaceCoordinates(const CSpineNode& node, const CAssets::SMask& mask, const OxaVec3& vecPos,
                                const OxaMatrix3& matFrame, float fRandom)
{
    // The texture coordinates under the point: a ray from far out along the frame's Y row back onto this
    // surface. No hit, no acceptance.
    OxaVec3 vecY = matFrame.GetColumn(1);
    vecY.Normalize();
    SSkinVertex sHit;
    SSkinVertexData sData;
    int nPart = 0;
    if (!node.IntersectRayNear(vecPos + vecY * (10.0f * node.m_fLength), -vecY, sHit, sData, nullptr, FLT_MAX, nPart))
        return false;
    const float u = sHit.in_vTexCoords.x;
    const float v = sHit.in_vTexCoords.y;
    if (mask.Type == 1)
    {
        const float n = fRandom * mask.Fuzziness;
        return !(u < mask.MinU - n || v < mask.MinV - n || u > mask.MaxU + n || v > mask.MaxV + n);
    }
    // An image without pixels accepts nothing and is not read.
    if (mask.ImageWidth <= 0 || mask.ImageHeight <= 0)
        return false;
    const float* pImage = mask.ImageData.Get();
    const float fSample =
        pImage != nullptr ? SampleImageValueGrid(pImage, mask.ImageWidth, mask.ImageHeight, u, v) : 0.0f;
    return !(fSample < 0.5f + mask.Fuzziness * (2.0f * fRandom - 1.0f));
}

} // namespace

const SSpinePart* CSpineNode::ChooseQueryPart(float t, uint32_t uiSide, int& nPart) const
{
    nPart = 0;
    if (m_vecLods.empty())
        return nullptr;
    const SSpineLod& sLod = m_vecLods.front();
    const SSpinePart* pMain = sLod.m_apParts[0].get();
    if ((m_uiSpineFlags & c_uSpineBifurcated) != 0)
    {
        const bool bPastMain = pMain == nullptr || pMain->m_vecPoints.empty() || t > pMain->m_vecPoints.back().m_fT;
        if (t > m_fBifurcationSpot || bPastMain)
            nPart = (uiSide & 1u) != 0 ? 2 : 1;
    }
    return sLod.m_apParts[nPart].get();
}

bool CSpineNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                               float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                               SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (m_vecLods.empty())
        return false;
    int nPart = 0;
    const SSpinePart* pPart = ChooseQueryPart(fStartPercent, uiSiblingIndex, nPart);
    if (pWeldPoint != nullptr)
        pWeldPoint->m_uiValue = static_cast<uint32_t>(nPart);
    SSpineSegment sSegment;
    if (pPart == nullptr || !FindSpineSegment(pPart->m_vecPoints, fStartPercent, sSegment))
        return false;
    const SFrameVertex& a = pPart->m_vecPoints[sSegment.m_nFirst];
    const SFrameVertex& b = pPart->m_vecPoints[sSegment.m_nSecond];
    const float f = sSegment.m_fFraction;
    if (pWeldPoint != nullptr)
    {
        const bool bAtStart = sSegment.m_nFirst == sSegment.m_nSecond;
        pWeldPoint->m_nParentRing = bAtStart ? 0 : static_cast<int32_t>(sSegment.m_nSecond);
        pWeldPoint->m_fRingDistance = bAtStart ? 0.0f : (b.m_fDistance - a.m_fDistance) * f;
    }
    vecPos = Lerp(a.m_vecPosition, b.m_vecPosition, f);
    matFrame = BlendSpineFrame(a, b, f, fAngle);
    matAttachFrame = matFrame;
    fDistance = Lerp(a.m_fDistance, b.m_fDistance, f) + m_fDistanceFromParentBase;
    fAttachRadius = Lerp(a.m_fRadius, b.m_fRadius, f) * c_fChildRadiusScale;
    if (nMode != 0 && !GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesBranch))
        fAttachRadius = -1.0f;
    const float fOffset = GetScaledSink();
    const SSpinePart* pMain = m_vecLods.front().m_apParts[0].get();
    if (fOffset != 0.0f && pMain != nullptr && pMain->m_vecPoints.size() > 1)
        vecPos -= pMain->m_vecPoints[1].m_vecAxisC * fOffset;
    return PassesSpineMasks(pGenerator, vecPos, matFrame);
}

bool CSpineNode::PassesSpineMasks(CGenerator* pGenerator, const OxaVec3& vecPos, const OxaMatrix3& matFrame) const
{
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return true;
    std::vector<int> vecMasks;
    pGenerator->GetMaskIndices(vecMasks);
    for (const int nMaskId : vecMasks)
    {
        const CAssets::SMask* pMask = pModel->GetAssets().FindMask(nMaskId);
        if (pMask == nullptr)
            continue;
        // The low 32 bits of the truncated product, unsigned: negative coordinates give no negative index.
        const double fSum = static_cast<double>(vecPos.x + vecPos.y + vecPos.z) * 2147483648.0;
        const int64_t nKey = std::isfinite(fSum) && std::fabs(fSum) < 9.2e18 ? static_cast<int64_t>(fSum) : 0;
        const uint32_t uiLow = static_cast<uint32_t>(static_cast<uint64_t>(nKey) & 0xFFFFFFFFu);
        const float fRandom = RandomTable[1u + uiLow % (RandomTableSize - 1)];
        bool bAccepted = false;
        if (pMask->Type == 0)
            bAccepted = AcceptByElevationAndSlope(*pMask, GetBoundingBox(), vecPos, matFrame, fRandom);
        else if (pMask->Type == 1 || pMask->Type == 2)
            bAccepted = AcceptBySurfaceCoordinates(*this, *pMask, vecPos, matFrame, fRandom);
        if (bAccepted == pMask->Exclusive)
            return false;
    }
    return true;
}

float CSpineNode::GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const
{
    if (!GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesBranch))
    {
        fSecond = -1.0f;
        return -1.0f;
    }
    if (m_vecLods.empty())
        return 0.0f;
    if ((m_vecLods.front().m_uiGeometryFlags & c_uGeometryNoBranch) != 0)
    {
        fSecond = 0.0f;
        return 0.0f;
    }
    int nPart = 0;
    const SSpinePart* pPart = ChooseQueryPart(fPosition, uiSiblingIndex, nPart);
    SSpineSegment sSegment;
    if (pPart == nullptr || !FindSpineSegment(pPart->m_vecPoints, fPosition, sSegment))
        return 0.0f;
    const SFrameVertex& a = pPart->m_vecPoints[sSegment.m_nFirst];
    const SFrameVertex& b = pPart->m_vecPoints[sSegment.m_nSecond];
    fSecond = Lerp(a.m_fRadius2, b.m_fRadius2, sSegment.m_fFraction) * c_fChildRadiusScale;
    return Lerp(a.m_fRadius, b.m_fRadius, sSegment.m_fFraction) * c_fChildRadiusScale;
}

void CSpineNode::GetBifurcationInfo(int& nForks, float& fPosition) const
{
    if ((m_uiSpineFlags & c_uSpineBifurcated) != 0 &&
        GetNodeEffectiveBool(*this, eSpineRecordBifurcationAdjustFrequency))
    {
        nForks = 2;
        fPosition = m_fBifurcationSpot;
        return;
    }
    nForks = 1;
    fPosition = 1.0f;
}

bool CSpineNode::GetSurfaceFrameAt(OxaVec3& vecPos, OxaMatrix3& matFrame, uint32_t uiSide, int& nValue,
                                   float& fRadius, float t) const
{
    if (m_vecLods.empty())
        return false;
    nValue = 14;
    int nPart = 0;
    const SSpinePart* pPart = ChooseQueryPart(t, uiSide, nPart);
    SSpineSegment sSegment;
    if (pPart == nullptr || !FindSpineSegment(pPart->m_vecPoints, t, sSegment))
        return false;
    const SFrameVertex& a = pPart->m_vecPoints[sSegment.m_nFirst];
    const SFrameVertex& b = pPart->m_vecPoints[sSegment.m_nSecond];
    vecPos = Lerp(a.m_vecPosition, b.m_vecPosition, sSegment.m_fFraction);
    matFrame = BlendSpineFrame(a, b, sSegment.m_fFraction, 0.0f);
    fRadius = 0.5f * m_fStartRadius + Lerp(a.m_fRadius, b.m_fRadius, sSegment.m_fFraction);
    const float fOffset = GetScaledSink();
    const SSpinePart* pMain = m_vecLods.front().m_apParts[0].get();
    if (fOffset != 0.0f && pMain != nullptr && pMain->m_vecPoints.size() > 1)
        vecPos -= pMain->m_vecPoints[1].m_vecAxisC * fOffset;
    return true;
}

float CSpineNode::FindNearestSpineParam(const OxaVec3& vecPoint) const
{
    if (m_vecLods.empty())
        return -1.0f;
    const SSpineLod& sLod = m_vecLods.front();
    float fParam = -1.0f;
    const float fMain = NearestOnPart(sLod.m_apParts[0].get(), vecPoint, fParam);
    if (fParam < 0.0f && fMain == FLT_MAX)
        return -1.0f;
    if ((m_uiSpineFlags & c_uSpineBifurcated) != 0)
    {
        float fBest = fMain;
        for (int k = 1; k <= 2; ++k)
        {
            float fSide = -1.0f;
            const float d2 = NearestOnPart(sLod.m_apParts[k].get(), vecPoint, fSide);
            if (d2 < fBest)
            {
                fBest = d2;
                fParam = fSide;
            }
        }
    }
    return fParam;
}

bool CSpineNode::GetSecondSpineFrame(OxaVec3& vecPos, OxaMatrix3& matFrame) const
{
    const SSpinePart* pMain = m_vecLods.empty() ? nullptr : m_vecLods.front().m_apParts[0].get();
    if (pMain == nullptr || pMain->m_vecPoints.empty())
        return false;
    const SFrameVertex& p = pMain->m_vecPoints[pMain->m_vecPoints.size() > 1 ? 1 : 0];
    vecPos = p.m_vecPosition;
    matFrame = SpinePointFrame(p);
    return true;
}

bool CSpineNode::PickSpinePosition(const OxaVec3& vecPoint, float& fParam, float& fAngle, int& nPart,
                                   const OxaVec3& vecA, const OxaVec3& vecB, const OxaVec3& vecV)
{
    nPart = 0;
    if (m_vecLods.empty())
        return false;
    const SSpineLod& sLod = m_vecLods.front();
    float t = -1.0f;
    const float fMain = NearestOnPart(sLod.m_apParts[0].get(), vecPoint, t);
    if (t < 0.0f && fMain == FLT_MAX)
    {
        fParam = -1.0f;
        return false;
    }
    if ((m_uiSpineFlags & c_uSpineBifurcated) != 0)
    {
        float tLeft = -1.0f;
        float tRight = -1.0f;
        const float fLeft = NearestOnPart(sLod.m_apParts[1].get(), vecPoint, tLeft);
        const float fRight = NearestOnPart(sLod.m_apParts[2].get(), vecPoint, tRight);
        // A tie between the sides goes to the right side.
        if (fRight < fMain && fRight <= fLeft)
        {
            nPart = 2;
            t = tRight;
        }
        else if (fLeft < fMain && fLeft <= fRight)
        {
            nPart = 1;
            t = tLeft;
        }
    }
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr, nPart == 2 ? 1u : 0u,
                       nullptr, 0))
        return false;
    fParam = t;
    OxaVec3 vecNormal = Cross(vecB, vecA);
    if (vecNormal.Length() > 0.0f)
        vecNormal.Normalize();
    const float fFacing = Dot(vecNormal, vecV);
    if (!(fFacing < 0.0f))
        return false;
    const OxaVec3 vecStart = vecPoint - vecV * 100.0f;
    const float fHit = Dot(vecNormal, vecPos - vecStart) / fFacing;
    if (!(fHit >= 0.0f))
        return false;
    const OxaVec3 vecHit = vecStart + vecV * fHit;
    OxaMatrix3 matInverse = matFrame;
    matInverse.Invert();
    const OxaVec3 vecLocal = TransformByMatrix3x3(vecHit - vecPos, matInverse);
    fAngle = std::atan2(vecLocal.x, vecLocal.y) / -6.2831855f;
    return true;
}

bool CSpineNode::FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                                  const OxaVec3& /*vecUp*/, const OxaVec3& /*vecRight*/, const OxaVec3& /*vecView*/)
{
    return PickSpinePosition(vecPoint, fStart, fAngle, nValue, OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f),
                             OxaVec3(0.0f, 1.0f, 0.0f));
}

void CSpineNode::GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const
{
    if (m_vecLods.empty() || (m_uiSpineFlags & c_uSpineBifurcated) != 0)
        return;
    const SSpinePart* pMain = m_vecLods.front().m_apParts[0].get();
    if (pMain == nullptr || pMain->m_vecPoints.size() < 3)
        return;
    const std::vector<SFrameVertex>& v = pMain->m_vecPoints;
    vecBends.emplace_back(0.0f, 0.0f);
    for (size_t i = 1; i + 1 < v.size(); ++i)
    {
        const OxaVec3 d0 = v[i].m_vecPosition - v[i - 1].m_vecPosition;
        const OxaVec3 d1 = v[i + 1].m_vecPosition - v[i].m_vecPosition;
        const float fLengths = d0.Length() * d1.Length();
        float fDegrees = 0.0f;
        if (fLengths > 0.0f)
        {
            const float c = Dot(d0, d1) / fLengths;
            fDegrees = c >= 1.0f ? 0.0f : (c <= -1.0f ? 180.0f : std::acos(c) * 57.295776f);
        }
        vecBends.emplace_back(v[i].m_fT, fDegrees);
    }
    vecBends.emplace_back(1.0f, 0.0f);
}

float CSpineNode::GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const
{
    const auto property = [&](int nRecord) -> OxaProperty* {
        return static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)]
                                                                    : nullptr;
    };
    // Curve records carry their generator-wide value in the curve's Value.
    const auto value = [&](int nRecord) {
        OxaProperty* pProperty = property(nRecord);
        if (pProperty == nullptr)
            return 0.0f;
        return pProperty->IsSplineProperty() ? static_cast<const CSplineProperty*>(pProperty)->m_fValue
                                             : static_cast<float>(pProperty->GetFloat());
    };
    OxaProperty* pStyle = property(eSpineRecordSpineLengthStyle);
    if (pStyle == nullptr || pStyle->GetClampedInt() != 1)
        return value(eSpineRecordSpineLength);
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return 0.0f;
    std::vector<CGenerator*> vecParents;
    pModel->GetParentGenerators(pGenerator, vecParents);
    if (vecParents.size() != 1 || vecParents.front() == nullptr || vecParents.front() == pGenerator ||
        vecParents.front()->m_pTemplateNode == nullptr)
        return 0.0f;
    CGenerator* pParent = vecParents.front();
    const float fLength = std::max(0.0f, value(eSpineRecordSpineLengthPercent) *
                                             pParent->m_pTemplateNode->GetGenerationScale(
                                                 pParent, pParent->GetDerivedProperties()));
    OxaProperty* pLimit = property(eSpineRecordSpineLimitLength);
    if (pLimit != nullptr && pLimit->GetClampedBool())
        return std::min(std::fabs(value(eSpineRecordSpineLength)), fLength);
    return fLength;
}
