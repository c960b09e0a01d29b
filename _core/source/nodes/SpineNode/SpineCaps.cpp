// The end caps of a spine node's branch: which parts get one (a plain node its main part, a bifurcated node its
// two forks), whether a cap is big enough for the generator's level-of-detail yardstick, and the settings the
// strip-mesh builder later makes the cap skin from. The spare ring laid after the last ring stays as the cap
// ring only when the cap is joined by a border.
#include "nodes/SpineNode/SpineNode.h"

#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
int64_t CapEditOffset(const CSpineNode& node, int nRecord)
{
    const SNodeEdit* pEdit = FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex);
    return pEdit ? pEdit->nOffset : 0;
}

// Gives the spare ring back: the skin ends with the part's last ring.
void ReturnSpareRing(SSpinePart& sPart)
{
    if (!sPart.m_pBranchSkin || sPart.m_vecPoints.empty())
        return;
    const SFrameVertex& sLast = sPart.m_vecPoints.back();
    CSkin& skin = *sPart.m_pBranchSkin;
    if (sLast.m_nFirstVertex < 0)
        return;
    const int64_t nEnd = static_cast<int64_t>(sLast.m_nFirstVertex) + sLast.m_nVertexCount;
    // Only a skin that still holds the spare ring shrinks; a second call leaves it alone.
    if (static_cast<int64_t>(skin.m_uiNumVertices) > nEnd)
        skin.m_uiNumVertices = static_cast<uint32_t>(
            std::max<int64_t>(0, static_cast<int64_t>(skin.m_uiNumVertices) - sLast.m_nVertexCount));
}
} // namespace

void CSpineNode::BuildBranchCap(int k)
{
    if (m_vecLods.empty() || k < 0 || k > 2 || !m_vecLods.front().m_apParts[k])
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart& sPart = *sLod.m_apParts[k];
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
    const auto dropCap = [&sPart](bool bReturnRing) {
        sPart.m_pCap.reset();
        if (bReturnRing)
            ReturnSpareRing(sPart);
    };

    // 1. Which parts get a cap.
    const bool bCapOn = GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesCap);
    if (!bCapOn || sPart.m_vecPoints.empty() || (k > 0 && !bForked))
    {
        dropCap(false);
        return;
    }
    if (k == 0 && bForked)
    {
        dropCap(true);
        return;
    }
    const SFrameVertex& sEnd = sPart.m_vecPoints.back();

    // 2. The tip radius from the last ring's nearest vertex.
    float d = std::numeric_limits<float>::max();
    const CSkin* pSkin = sPart.m_pBranchSkin.get();
    if (pSkin != nullptr && sEnd.m_nFirstVertex >= 0 &&
        static_cast<int64_t>(sEnd.m_nFirstVertex) + sEnd.m_nVertexCount <= static_cast<int64_t>(pSkin->m_uiNumVertices))
        for (int j = 0; j < sEnd.m_nVertexCount; ++j)
            d = std::min(
                d, (pSkin->m_pVertices[sEnd.m_nFirstVertex + j].in_vPosition.GetXYZ() - sEnd.m_vecPosition).Length());
    if (d == std::numeric_limits<float>::max())
        d = 0.0f;
    const float fRho =
        m_fStartRadius != 0.0f ? d / m_fStartRadius * GetNodeEffectiveFloat(*this, eSpineRecordBranchRadius) : d * d;

    // 3. The size test against the generator's yardstick; without one the cap stays.
    const SLodBasis* pBasis = m_pGenerator != nullptr ? GetLodBasis(m_pGenerator) : nullptr;
    if (pBasis != nullptr)
    {
        const float T = GetNodeEffectiveFloat(*this, eSpineRecordLevelOfDetailCapThreshold);
        const float cT = std::max(0.0f, EvaluateSpineProfile(eSpineRecordLevelOfDetailCapThreshold, 0.0f));
        if (fRho * cT <= pBasis->m_fMaxRadius * (1.0f - T))
        {
            dropCap(true);
            return;
        }
    }

    // 4. The record and its fields.
    if (!sPart.m_pCap)
        sPart.m_pCap = std::make_unique<SSpineCap>();
    SSpineCap& sCap = *sPart.m_pCap;
    const float fScale = GetEffectiveSizeScalar();
    sCap.m_pNode = this;
    sCap.m_pEnd = &sEnd;
    sCap.m_fVLength = sPart.m_fLength;
    if (k > 0 && sLod.m_apParts[0])
        sCap.m_fVLength += sLod.m_apParts[0]->m_fLength;
    sCap.m_fTotalLength = m_fTotalLength;
    const size_t nPoints = sPart.m_vecPoints.size();
    sCap.m_fLastSegmentLength =
        nPoints > 1 ? (sEnd.m_vecPosition - sPart.m_vecPoints[nPoints - 2].m_vecPosition).Length() : 0.0f;
    sCap.m_fScale = GetNodeEffectiveFloat(*this, eSpineRecordBranchCapScale);
    sCap.m_fUvScale = sCap.m_fScale;
    sCap.m_fBorder = GetNodeEffectiveFloat(*this, eSpineRecordBranchCapBorder);
    sCap.m_fBend = sCap.m_fBorder;
    sCap.m_fOffset = fScale * GetNodeEffectiveFloat(*this, eSpineRecordBranchCapOffset);
    sCap.m_fNodeScale = fScale;
    sCap.m_fAmountScale = fScale;
    sCap.m_nAmountProperty = eSpineRecordDisplacementCapAmount;
    sCap.m_nStyle = 57;
    sCap.m_fVScale2 = 0.075f;

    // 5. Ring count, in 64 bits: the count and its multipliers come from files.
    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordSegmentsStyle);
    const double dCount = static_cast<double>(m_pPropertyValues[eSpineRecordSegmentsCap].nValue) +
                          static_cast<double>(CapEditOffset(*this, eSpineRecordSegmentsCap));
    double c = dCount;
    if (nStyle == 0 || nStyle == 2)
    {
        const double dRatio = fScale != 0.0f ? static_cast<double>(m_fStartRadius) / fScale : 0.0;
        c = std::trunc(dRatio * dCount * 0.5);
    }
    c = GetNodeEffectiveFloat(*this, eSpineRecordSegmentsMultiplier) *
        std::trunc(EvaluateSpineProfile(eSpineRecordLevelOfDetailCapRings, 0.0f) * c);
    double dRings = std::trunc(c * EvaluateSpineProfile(eSpineRecordLevelOfDetailSegmentMultiplier, 0.0f));
    if (!std::isfinite(dRings))
        dRings = 1.0;
    if (dRings > c_nMaxCapRings)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning> node '%s': %.0f cap rings are more than %d; %d are built.\n", GetName().c_str(),
                             dRings, c_nMaxCapRings, c_nMaxCapRings);
        dRings = c_nMaxCapRings;
    }
    sCap.m_nRings = static_cast<int32_t>(std::max(1.0, dRings)) + 1;

    // 6. Shape and displacement; the right fork varies by its own draws.
    const float S = GetNodeEffectiveFloat(*this, eSpineRecordBranchCapSlope);
    const float fCapAngle = GetNodeEffectiveFloat(*this, eSpineRecordBranchCapAngle);
    float fUOffset = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementCapUOffset);
    float fVOffset = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementCapVOffset);
    float fDisplacementAngle = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementCapAngle);
    const float fTile = GetNodeEffectiveFloat(*this, eSpineRecordDisplacementCapUVTile);
    const float fTwoPi = 2.0f * c_fPi;
    if (k == 2)
    {
        const float V = GetNodeEffectiveFloat(*this, eSpineRecordBifurcationBreakCapVariance);
        unsigned uiCursor = SeedCursor(m_pPropertyValues[eSpineRecordBifurcationSeed].nValue,
                                       CapEditOffset(*this, eSpineRecordBifurcationSeed));
        const float r1 = RandomTableDraw(uiCursor);
        const float r2 = RandomTableDraw(uiCursor);
        const float r3 = RandomTableDraw(uiCursor);
        const float r4 = RandomTableDraw(uiCursor);
        const float r5 = RandomTableDraw(uiCursor);
        sCap.m_fAngle = ((2.0f * r1 - 1.0f) * V + fCapAngle) * fTwoPi;
        sCap.m_fSlope = S + 2.0f * S * (r2 - 1.0f) * V;
        fUOffset += (2.0f * r3 - 1.0f) * V;
        fVOffset += (2.0f * r4 - 1.0f) * V;
        fDisplacementAngle += (2.0f * r5 - 1.0f) * V;
    }
    else
    {
        sCap.m_fAngle = fCapAngle * fTwoPi;
        sCap.m_fSlope = S;
    }
    SetCapDisplacementTransform(sCap, fUOffset, fVOffset, fTile, fDisplacementAngle);

    // 7. The texture settings: how the branch's V stretches where the cap moves its last ring.
    STexCoordSettings sBase;
    GetTexCoordSettings(sBase);
    sCap.m_bVRelative = sBase.m_bVAbsolute;
    sCap.m_fVScale = sBase.m_fVScaleSigned;

    // Values that are not finite numbers would carry NaN into every cap vertex: they count as 0.
    for (float* pValue : {&sCap.m_fAngle, &sCap.m_fSlope, &sCap.m_fBorder, &sCap.m_fOffset, &sCap.m_fVScale})
        if (!std::isfinite(*pValue))
        {
            WarnNonFiniteGeometry();
            *pValue = 0.0f;
        }
    sCap.m_fBend = sCap.m_fBorder;
    for (const float f : sCap.m_matDisplacement.m)
        if (!std::isfinite(f))
        {
            WarnNonFiniteGeometry();
            SetCapDisplacementTransform(sCap, 0.0f, 0.0f, 1.0f, 0.0f);
            break;
        }

    // 8. The spare ring stays only as the ring a border joins.
    if (sCap.m_fBorder == 0.0f)
        ReturnSpareRing(sPart);
}
