// The branch tube of a spine node's part: how many vertices each sample point's ring gets, its radius, the
// roll or fork scale, the flares of the main part, the weld's widening of the first ring, and the ring
// vertices around the points; the fork centre after the main part of a bifurcated node.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
int64_t EditOffset(const CSpineNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit ? pEdit->nOffset : 0;
}

float EditFloatOffset(const CSpineNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit ? pEdit->fOffset : 0.0f;
}

int64_t RingInt(const CSpineNode& node, int nRecord)
{
    return static_cast<int64_t>(node.m_pPropertyValues[nRecord].nValue) + EditOffset(node, nRecord);
}

// The generator's curve property of a record, or null.
CSplineProperty* GeneratorCurve(const CSpineNode& node, int nRecord)
{
    if (!node.m_pGenerator)
        return nullptr;
    OxaProperty* pProperty = node.m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord));
    return pProperty && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// Degrees between two directions (0 when a length is 0 or at a cosine of 1 or more, 180 at -1 or less).
float RingAngle(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (!(fLengths > 0.0f))
        return 0.0f;
    const float fCos = Dot(a, b) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 180.0f / c_fPi;
}
} // namespace

void CSpineNode::DrawBranchFlares(std::vector<SAngularFeature>& vecFlares) const
{
    vecFlares.clear();
    int64_t N = RingInt(*this, eSpineRecordBranchFlaresNumber);
    if (N <= 0)
        return;
    if (N > c_nMaxFlares)
    {
        g_pSysApp->Print("<warning>%s: %lld flares are more than %d; %d are drawn.\n", GetName().c_str(),
                         static_cast<long long>(N), c_nMaxFlares, c_nMaxFlares);
        N = c_nMaxFlares;
    }
    unsigned uiCursor =
        SeedCursor(m_pPropertyValues[eSpineRecordBranchFlaresSeed].nValue, EditOffset(*this, eSpineRecordBranchFlaresSeed));
    const float r0 = RandomTable[uiCursor + 1];
    const float fTwoPi = 2.0f * c_fPi;
    const float fN = static_cast<float>(N);

    // The gaps, sorted: the flares' random positions around the ring.
    std::vector<float> vecGaps(static_cast<size_t>(N));
    for (float& g : vecGaps)
        g = 0.1f + 0.9f * RandomTableDraw(uiCursor);
    std::sort(vecGaps.begin(), vecGaps.end());

    const CSplineProperty* pWidth = GeneratorCurve(*this, eSpineRecordBranchFlaresWidth);
    const CSplineProperty* pHeight = GeneratorCurve(*this, eSpineRecordBranchFlaresHeight);
    const CSplineProperty* pLength = GeneratorCurve(*this, eSpineRecordBranchFlaresLength);
    const float W = pWidth ? pWidth->m_fValue : 0.0f;
    const float VW = pWidth ? pWidth->m_fVariance : 0.0f;
    const float H = pHeight ? pHeight->m_fValue : 0.0f;
    const float VH = pHeight ? pHeight->m_fVariance : 0.0f;
    const float L = pLength ? pLength->m_fValue : 0.0f;
    const float VL = pLength ? pLength->m_fVariance : 0.0f;
    const float s = GetEffectiveSizeScalar();
    const float b = GetNodeEffectiveFloat(*this, eSpineRecordBranchFlaresBalance);
    const float fNodeHeight =
        m_pPropertyValues[eSpineRecordBranchFlaresHeight].fValue + EditFloatOffset(*this, eSpineRecordBranchFlaresHeight);
    const float fNodeLength =
        m_pPropertyValues[eSpineRecordBranchFlaresLength].fValue + EditFloatOffset(*this, eSpineRecordBranchFlaresLength);
    const float fWidthEdit = EditFloatOffset(*this, eSpineRecordBranchFlaresWidth);
    vecFlares.resize(static_cast<size_t>(N));
    for (int64_t i = 0; i < N; ++i)
    {
        SAngularFeature& sFlare = vecFlares[static_cast<size_t>(i)];
        sFlare.m_fHalfWidth = (W + fWidthEdit + (2.0f * RandomTableDraw(uiCursor) - 1.0f) * VW) * fTwoPi / fN;
        sFlare.m_fStrength =
            std::max(0.0f, fNodeHeight * s + H * s + (2.0f * RandomTableDraw(uiCursor) - 1.0f) * VH * s);
        sFlare.m_fLength = fNodeLength + L + (2.0f * RandomTableDraw(uiCursor) - 1.0f) * VL;
        const float g = vecGaps[static_cast<size_t>(i)];
        float fAngle = (g + b * (static_cast<float>(i) / fN - g)) * fTwoPi + fTwoPi * r0;
        if (fAngle > fTwoPi)
            fAngle -= fTwoPi;
        sFlare.m_fAngle = fAngle;
    }
}

void CSpineNode::BuildBranchRings(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    std::vector<SFrameVertex>& vecPoints = sPart.m_vecPoints;
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
    const bool bWelded = (m_uiSpineFlags & c_uSpineWelded) != 0;

    if (!sPart.m_pBranchSkin)
        sPart.m_pBranchSkin = std::make_unique<CSkin>();
    CSkin& skin = *sPart.m_pBranchSkin;
    skin.m_vecAnchor = m_vecPos;
    skin.m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);
    if (m_fStartRadius == 0.0f)
        SetState(c_uiStateHasSkin, false);

    // The base count.
    const float fScale = GetEffectiveSizeScalar();
    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordSegmentsStyle);
    const int64_t nRadial = RingInt(*this, eSpineRecordSegmentsRadial);
    int64_t c0 = 0;
    if (nStyle == 0 || nStyle == 2)
    {
        const double f = fScale != 0.0f ? std::sqrt(static_cast<double>(m_fStartRadius2) / fScale) : 0.0;
        const double dCount = 2.0 * f * static_cast<double>(nRadial);
        c0 = std::isfinite(dCount) ? static_cast<int64_t>(std::clamp(dCount, -1e12, 1e12)) : 0;
    }
    else
        c0 = nRadial + 1;
    if (c0 > c_nMaxRadialSegments)
    {
        g_pSysApp->Print("<error>[INTERNAL] radial segments exceed usable value.\n");
        c0 = c_nMaxRadialSegments;
    }

    // Flares: every part draws the same ones, only the main part's rings apply them.
    DrawBranchFlares(sPart.m_vecFlares);

    // Ring counts.
    const double dLodRadial = EvaluateSpineProfile(eSpineRecordLevelOfDetailRadialSegments, 0.0f);
    const double dLodSegments = EvaluateSpineProfile(eSpineRecordLevelOfDetailSegmentMultiplier, 0.0f);
    const double dMultiplier = GetNodeEffectiveFloat(*this, eSpineRecordSegmentsMultiplier);
    const double dInner = dLodRadial * static_cast<double>(c0);
    const double dC1 = dMultiplier * (std::isfinite(dInner) ? std::trunc(std::clamp(dInner, -1e9, 1e9)) : 0.0) *
                       dLodSegments;
    const int64_t c1 = std::isfinite(dC1) ? static_cast<int64_t>(std::clamp(dC1, -1e9, 1e9)) : 0;
    const int64_t nMax = std::min<int64_t>(std::max<int64_t>(4, c1), c_nMaxRadialSegments);
    const int64_t nOdd = std::max<int64_t>(5, nMax | 1);
    const bool bQuads = m_pGenerator && m_pGenerator->GetTreeModel() && m_pGenerator->GetTreeModel()->m_bQuadBranches;
    int64_t nTotal = 0;
    for (SFrameVertex& sPoint : vecPoints)
    {
        int64_t nCount = nOdd;
        if (!bQuads)
        {
            const double dCount =
                EvaluateSpineProfile(eSpineRecordSegmentsRadial, sPoint.m_fT) * static_cast<double>(nMax - 4) + 4.0;
            nCount = std::isfinite(dCount) ? std::max<int64_t>(4, static_cast<int64_t>(std::min(dCount, 1e9))) : 4;
        }
        if (bForked)
        {
            if (k == 0)
            {
                nCount |= 1;
                m_nForkRingVertices = static_cast<int32_t>(nCount);
            }
            else
                nCount = std::max(4, m_nForkRingVertices);
        }
        sPoint.m_nFirstVertex = static_cast<int32_t>(std::min<int64_t>(nTotal, INT32_MAX));
        sPoint.m_nVertexCount = static_cast<int32_t>(std::min<int64_t>(nCount, INT32_MAX));
        nTotal += nCount;
        if (nTotal > c_nMaxRingVertices)
            break;
    }
    if (!vecPoints.empty() && GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesCap))
        nTotal += vecPoints.back().m_nVertexCount;
    if (nTotal > c_nMaxRingVertices)
    {
        g_pSysApp->Print("<warning>%s: the branch would need more than %lld ring vertices; its rings are left out.\n",
                         GetName().c_str(), static_cast<long long>(c_nMaxRingVertices));
        for (SFrameVertex& sPoint : vecPoints)
        {
            sPoint.m_nFirstVertex = -1;
            sPoint.m_nVertexCount = 0;
        }
        skin.SetVertexCount(0);
        return;
    }
    skin.SetVertexCount(static_cast<uint32_t>(nTotal));

    // The weld's direction: the placement frame's growth axis, the parent's direction at the attachment.
    const OxaVec3 vecWeld(m_matFrame.m[6], m_matFrame.m[7], m_matFrame.m[8]);
    const bool bWeldLevelOne = m_pGenerator && m_pGenerator->GetLevel() == 1;
    const float fWeldReach = m_fStartRadius * GetNodeEffectiveFloat(*this, eSpineRecordBranchWeldingDistance);
    const float fUpper = GetNodeEffectiveFloat(*this, eSpineRecordBranchWeldingUpperSpread);
    const float fLower = GetNodeEffectiveFloat(*this, eSpineRecordBranchWeldingLowerSpread);
    const float fRoll = GetNodeEffectiveFloat(*this, eSpineRecordBranchRoll);
    float fForkScale = 1.0f;
    if (bForked && k > 0)
    {
        const float fJitter = m_afForkRadiusJitter[k - 1];
        const float fSide = GetNodeEffectiveFloat(
            *this, k == 1 ? eSpineRecordBifurcationLeftRadiusScale : eSpineRecordBifurcationRightRadiusScale);
        fForkScale =
            std::clamp((fJitter + GetNodeEffectiveFloat(*this, eSpineRecordBifurcationRadiusScale)) * fSide, 0.0f, 1.0f);
        if (!std::isfinite(fForkScale))
            fForkScale = 0.0f;
    }
    // The flare curves across the width (height) and along the flare (length).
    const CSplineProperty* pHeightCurve = GeneratorCurve(*this, eSpineRecordBranchFlaresHeight);
    const CSplineProperty* pLengthCurve = GeneratorCurve(*this, eSpineRecordBranchFlaresLength);
    const OxaBezierSpline* pHeightSpline = nullptr;
    const OxaBezierSpline* pLengthSpline = nullptr;
    if (pHeightCurve && pLengthCurve)
    {
        const_cast<CSplineProperty*>(pHeightCurve)->AllocateProfileSpline();
        const_cast<CSplineProperty*>(pLengthCurve)->AllocateProfileSpline();
        pHeightSpline = pHeightCurve->FindProfileSpline();
        pLengthSpline = pLengthCurve->FindProfileSpline();
    }
    const bool bFlares = k == 0 && !sPart.m_vecFlares.empty() && pHeightSpline && pLengthSpline;

    OxaBox box = GetBoundingBox();
    bool bNonFinite = false;
    const float fTwoPi = 2.0f * c_fPi;
    for (size_t n = 0; n < vecPoints.size(); ++n)
    {
        SFrameVertex& sPoint = vecPoints[n];
        float r = m_fStartRadius * EvaluateSpineProfile(eSpineRecordBranchRadius, sPoint.m_fT);
        if (!std::isfinite(r))
        {
            bNonFinite = true;
            r = 0.0f;
        }
        r = std::max(0.0f, r);
        if (sPoint.m_vecPosition == OxaVec3(0.0f, 0.0f, 0.0f) && r < m_fTotalLength * 0.0001f)
            r = m_fTotalLength * 0.0001f;
        sPoint.m_fRadius = sPoint.m_fRadius2 = r;
        if (!bForked && fRoll != 0.0f)
        {
            const float a = fRoll * c_fPi;
            const float c = std::cos(a);
            const float s = std::sin(a);
            const OxaVec3 x = sPoint.m_vecAxisA;
            const OxaVec3 y = sPoint.m_vecAxisB;
            sPoint.m_vecAxisA = x * c + y * s;
            sPoint.m_vecAxisB = x * -s + y * c;
        }
        else if (bForked && k > 0)
            sPoint.m_fRadius *= fForkScale;

        if (n == 0 && k == 0 && bWelded)
        {
            OxaVec3 vecUp = sPoint.m_vecAxisC;
            if (bWeldLevelOne)
                vecUp = OxaVec3(vecUp.x, vecUp.y, 0.0f).Normalized();
            OxaVec3 vecTarget = (vecWeld - vecUp * Dot(vecWeld, vecUp)).Normalized();
            const float fDegrees = RingAngle(sPoint.m_vecAxisA, vecTarget);
            const OxaVec3 vecAxis = Cross(sPoint.m_vecAxisA, vecTarget).Normalized();
            if (fDegrees != 0.0f && vecAxis.Length() > 0.0f)
            {
                OxaMatrix3 matFrame = SpinePointFrame(sPoint);
                RotateFrameAboutAxis(matFrame, vecAxis, fDegrees);
                SetSpinePointFrame(sPoint, matFrame);
            }
        }

        const int nCount = sPoint.m_nVertexCount;
        const bool bWidened = n == 0 && bWelded && fWeldReach != 0.0f;
        float fWeldWeight = 0.0f;
        float fWeldCurve = 0.0f;
        if (bWidened)
        {
            fWeldWeight = std::clamp(1.0f - sPoint.m_fDistance / fWeldReach, 0.0f, 1.0f);
            fWeldCurve = EvaluateSpineProfile(eSpineRecordBranchWeldingDistance, 1.0f - fWeldWeight);
        }
        for (int j = 0; j < nCount; ++j)
        {
            const float fTurn = static_cast<float>(j) / static_cast<float>(nCount - 1);
            // The last vertex closes the ring on the first.
            const float a = j == nCount - 1 ? 0.0f : fTurn * fTwoPi;
            const OxaVec3 vecOut = sPoint.m_vecAxisA * std::cos(a) + sPoint.m_vecAxisB * std::sin(a);
            float rho = sPoint.m_fRadius;
            if (bFlares)
            {
                float fSum = 0.0f;
                for (const SAngularFeature& sFlare : sPart.m_vecFlares)
                    fSum += EvaluateAngularFalloff(sFlare, m_pPropertyValues[eSpineRecordBranchFlaresHeight],
                                                   pHeightSpline, m_pPropertyValues[eSpineRecordBranchFlaresLength],
                                                   pLengthSpline, this, 0.0f, sPoint.m_fDistance, 0.0f, fTurn);
                rho *= 1.0f + fSum;
            }
            if (bWidened)
            {
                const float fAlpha = RingAngle(vecOut, vecWeld);
                const float fBeta = RingAngle(vecOut, -vecWeld);
                const float u = (1.0f - std::min(fAlpha, 90.0f) / 90.0f) * (1.0f - std::min(fAlpha, 90.0f) / 90.0f);
                const float v = (1.0f - std::min(fBeta, 90.0f) / 90.0f) * (1.0f - std::min(fBeta, 90.0f) / 90.0f);
                rho += u * u * rho * fUpper * fWeldWeight * fWeldCurve + v * v * rho * fLower * fWeldWeight * fWeldCurve;
            }
            if (!std::isfinite(rho))
            {
                bNonFinite = true;
                rho = 0.0f;
            }
            const size_t nVertex = static_cast<size_t>(sPoint.m_nFirstVertex) + static_cast<size_t>(j);
            SSkinVertex& sVertex = skin.m_pVertices[nVertex];
            OxaVec3 vecPosition = sPoint.m_vecPosition + vecOut * rho;
            if (j == nCount - 1)
            {
                const OxaVec4& vecFirst = skin.m_pVertices[static_cast<size_t>(sPoint.m_nFirstVertex)].in_vPosition;
                vecPosition = OxaVec3(vecFirst.x, vecFirst.y, vecFirst.z);
            }
            sVertex.in_vPosition = OxaVec4(vecPosition.x, vecPosition.y, vecPosition.z, sVertex.in_vPosition.w);
            sVertex.in_vLodData.w = 1.0f;
            sVertex.in_vTexCoords.z = 0.0f;
            sVertex.in_vTexCoords.w = 0.0f;
            sVertex.in_vBinormal.w = 0.0f;
            sVertex.in_vAnchor.w = 0.0f;
            SSkinVertexData& sData = skin.m_pVertexData[nVertex];
            sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
            std::copy(sPoint.m_afLerped, sPoint.m_afLerped + 3, sData.afNodeValues0);
            box.ExpandToInclude(vecPosition);
        }
    }
    if (bNonFinite)
        g_pSysApp->Print("<warning>%s: a branch radius is not a finite number; those rings are laid with radius 0.\n",
                         GetName().c_str());
    SetBoundingBox(box);

    if (k == 0 && bForked && !vecPoints.empty())
        sLod.m_vecForkCenter = vecPoints.back().m_vecPosition +
                               sLod.m_vecForkAxis *
                                   (sLod.m_fForkRadius * GetNodeEffectiveFloat(*this, eSpineRecordBifurcationDistance));
}
