// The blend bands of the mesh converter's tile: short spines captured beyond the region's ends (or from the
// custom point both ways) whose bark fills the top and bottom bands of the tile, so that its ends continue into
// each other when it repeats.
#include "forces/TopoHelper.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fRadiansPerDegree = 0.017453292f;

// Where the custom point's blend runs: its handle's rotation applied to +Z (Rodrigues, about the normalised
// axis); +Z without a handle or without a turn.
OxaVec3 CustomBlendDirection(CTopoHelper* pHelper)
{
    const OxaVec3 z(0.0f, 0.0f, 1.0f);
    if (pHelper == nullptr)
        return z;
    const OxaVec4 vecRotation = pHelper->GetRotation();
    if (vecRotation.w == 0.0f || !std::isfinite(vecRotation.w))
        return z;
    const OxaVec3 k = vecRotation.GetXYZ().Normalized();
    const float a = vecRotation.w * c_fRadiansPerDegree;
    return z * std::cos(a) + Cross(k, z) * std::sin(a) + k * (Dot(k, z) * (1.0f - std::cos(a)));
}
} // namespace

void CConversionToolsNode::CaptureBlendSources(CNode& meshNode)
{
    // Without a view the blend bands keep what they hold.
    if (g_pSysApp->IsStateFlagSet())
        return;
    const float fStep = m_vRegionSpine.size() >= 2
                            ? (m_vRegionSpine[1].m_vecPosition - m_vRegionSpine[0].m_vecPosition).Length()
                            : 1.0f;
    for (STilingBlend* pBlend : {&m_sTopBlend, &m_sBottomBlend})
    {
        pBlend->m_bCaptured = false;
        pBlend->m_bFailed = false;
        pBlend->m_vecSpine.clear();
    }
    if (m_vRegionSpine.empty())
        return;
    const float fVScale = GetEffectiveFloat(eConversionRecordRegionVScale);
    const int nMaxSteps = GetEffectiveInt(eConversionRecordRegionCurveCaptureMaxIterations);
    const SRegionSpinePoint& sFirst = m_vRegionSpine.front();
    const SRegionSpinePoint& sLast = m_vRegionSpine.back();
    const float r0 = sFirst.m_fRadius;
    const float fTotal = sLast.m_fArcLength;

    struct SBand
    {
            STilingBlend* m_pBlend;
            bool m_bTop;
            OxaVec3 m_vecStart;
            OxaVec3 m_vecAxis;
            OxaVec3 m_vecReferenceX;
    };
    std::vector<SBand> vecBands;
    const int nSource = m_eBlendSource;
    if (nSource == eBlendFromBelow)
        vecBands.push_back(
            {&m_sTopBlend, true, m_vecRegionStart, sFirst.m_vecDirection * -1.0f, sFirst.m_matFrame.GetColumn(0)});
    else if (nSource == eBlendFromAbove)
        vecBands.push_back(
            {&m_sBottomBlend, false, sLast.m_vecPosition, sLast.m_vecDirection, sLast.m_matFrame.GetColumn(0)});
    else if (nSource == eBlendCustomPoint)
    {
        const OxaVec3 D = CustomBlendDirection(m_pCustomPointHelper);
        vecBands.push_back({&m_sTopBlend, true, m_vecCustomPointWorld, D * -1.0f, sFirst.m_matFrame.GetColumn(0)});
        vecBands.push_back({&m_sBottomBlend, false, m_vecCustomPointWorld, D, sFirst.m_matFrame.GetColumn(0)});
    }
    for (const SBand& sBand : vecBands)
    {
        STilingBlend& sBlend = *sBand.m_pBlend;
        const int nRange =
            sBand.m_bTop ? eConversionRecordRegionTilingTopBlendRange : eConversionRecordRegionTilingBottomBlendRange;
        const float fLength = r0 * GetEffectiveFloat(nRange);
        float fRadius = 0.0f;
        sBlend.m_bFailed =
            CaptureSpineOfLength(meshNode, sBand.m_vecStart, sBand.m_vecAxis, sBand.m_vecReferenceX, nMaxSteps,
                                 sBlend.m_vecSpine, fLength, fStep, fVScale, fRadius, this, nRange);
        if (sBlend.m_bFailed)
            ReportRegionMessage(sBand.m_bTop ? 9 : 10);
        sBlend.m_bCaptured = true;
        sBlend.m_bFlipV = sBand.m_bTop;
        sBlend.m_bMirrorU = sBand.m_bTop;
        if (nSource == eBlendCustomPoint)
            sBlend.m_bOwnHeightRange = true;
        const int nShift =
            sBand.m_bTop ? eConversionRecordRegionTilingTopShift : eConversionRecordRegionTilingBottomShift;
        const int nStretch =
            sBand.m_bTop ? eConversionRecordRegionTilingTopStretch : eConversionRecordRegionTilingBottomStretch;
        const int nRepeat =
            sBand.m_bTop ? eConversionRecordRegionTilingTopRepeat : eConversionRecordRegionTilingBottomRepeat;
        sBlend.m_fShift = GetEffectiveFloat(nShift);
        sBlend.m_fStretch = std::clamp(GetEffectiveFloat(nStretch), 0.0f, 1.0f);
        sBlend.m_fRepeat = static_cast<float>(GetEffectiveInt(nRepeat));
        // A region without length gives the band no share of the tile.
        sBlend.m_fVExtent = fTotal > 0.0f ? fLength / fTotal : 0.0f;
    }
}
