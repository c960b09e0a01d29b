// What the model's wind set-up, its growth animation and its lightmap tools ask of a branch: the wind data and
// wind hierarchy level along it, which of the per-algorithm wind rows apply, the legacy wind rows carried into
// the per-algorithm ones, the growth wizard's default curves, the grown point at a length fraction and the
// resets of the lightmap weight. The wind and growth queries run on the compute workers (children ask their
// parent); the generator-row operations and the lightmap reset run on the GUI thread.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int c_nBranchWindValues = 12;
constexpr int c_nBranchWindStyleAnatomical = 1;

int BranchActiveWindType()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
}

// The Apply row of a wind type's own group; none for the types without one here (Lumberyard, none).
const char* BranchWindApplyName(int nWindType)
{
    if (nWindType <= 5)
        return "Wind:Legacy UE4/Zelmo:Apply";
    if (nWindType == 6)
        return "Wind:Games:Apply";
    if (nWindType == 7)
        return "Wind:VFX:Apply";
    return nullptr;
}

void CopyBranchWindData(const SFrameVertex& sPoint, float* pWindData)
{
    std::copy(sPoint.m_aWindData, sPoint.m_aWindData + c_nBranchWindValues, pWindData);
}

// Rewrites one of the growth rows: value and variance (null: kept; each written only when it differs) and the
// profile (null: kept).
void SetBranchGrowthRow(const std::vector<OxaProperty*>& vecProperties, const char* szName, const float* pValue,
                        const float* pVariance, const std::initializer_list<SPresetCurvePoint>* pProfile)
{
    CSplineProperty* pCurve = FindPresetCurve(vecProperties, szName);
    if (pCurve == nullptr)
        return;
    WritePresetValues(pCurve, pValue, pVariance);
    if (pProfile != nullptr)
        SetPresetCurve(PresetProfile(*pCurve), *pProfile);
}
} // namespace

// Wind.

void CBranchNode::GetWindData(float* pWindData, int /*nAnchorIndex*/, int /*nChildIndex*/, int& nLevels, bool bFlag,
                              float fPosition) const
{
    GetDefaultWindData(pWindData);
    nLevels = m_nWindLevel;
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    const int nWindType = GetModelWindType();
    // The games and visual-effects winds interpolate all twelve values; the others only the two weight and
    // direction pairs of the legacy layout.
    const bool bWholeRecord = nWindType == 6 || nWindType == 7;
    if (vecSpine.empty())
    {
        if (!bWholeRecord)
            std::fill(pWindData, pWindData + c_nBranchWindValues, 0.0f);
        return;
    }
    // An extension (the tip flag) continues from the tip.
    if (bFlag)
    {
        CopyBranchWindData(vecSpine.back(), pWindData);
        return;
    }
    SSpineSegment sSegment;
    if (!FindSpineSegment(vecSpine, fPosition, sSegment))
    {
        // Past the tip; a position that is not a number keeps the default.
        if (fPosition >= 1.0f)
            CopyBranchWindData(vecSpine.back(), pWindData);
        else if (fPosition <= 0.0f)
            CopyBranchWindData(vecSpine.front(), pWindData);
        return;
    }
    const SFrameVertex& a = vecSpine[sSegment.m_nFirst];
    const SFrameVertex& b = vecSpine[sSegment.m_nSecond];
    const float f = sSegment.m_fFraction;
    if (bWholeRecord)
    {
        if (sSegment.m_nFirst == sSegment.m_nSecond)
            CopyBranchWindData(a, pWindData);
        else
            InterpolateVertexWindData(a.m_aWindData, b.m_aWindData, nWindType, f, pWindData);
        return;
    }
    for (int nPair = 0; nPair < 4; nPair += 2)
    {
        InterpolatePackedLegacyWeight(a.m_aWindData[nPair], b.m_aWindData[nPair], f, pWindData[nPair]);
        pWindData[nPair + 1] = Lerp(a.m_aWindData[nPair + 1], b.m_aWindData[nPair + 1], f);
    }
}

int CBranchNode::GetWindLevel() const
{
    return m_nWindLevel;
}

int CBranchNode::GetWindHierarchyLevel() const
{
    return m_nWindLevel > 0 && (m_uBranchFlags & c_uBranchWindLevelAssigned) != 0 ? m_nWindLevel : 0;
}

bool CBranchNode::AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                    float& /*fLeafScale*/)
{
    // A node that is not there hides its subtree as well.
    if (!TestState(c_uiStateValidPosition) || TestState(c_uiStateCulledByGeneration | c_uiStateDeleted))
        return false;
    if ((m_uBranchFlags & c_uBranchFirstOfWindLevel) != 0)
    {
        if (m_nWindLevel == 1)
        {
            vecPositionSum += GetPosition();
            ++nTrunkCount;
        }
        if (m_nWindLevel >= 1 && m_nWindLevel <= 4)
            pLevelScales[m_nWindLevel - 1] = std::max(pLevelScales[m_nWindLevel - 1], m_fSpineLength);
    }
    return true;
}

float CBranchNode::GetWindWeightOverride(int nLevel) const
{
    if (nLevel == m_nWindLevel && (m_uBranchFlags & c_uBranchWindLevelAssigned) != 0)
    {
        if (GetEffectiveChoice(eBranchRecordWindGamesWeightStyle) != c_nBranchWindStyleAnatomical)
            return 0.0f;
        return GetEffectiveFloat(eBranchRecordWindGamesWeightAmount) * 0.05f;
    }
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetWindWeightOverride(nLevel) : 0.0f;
}

float CBranchNode::EvaluateWindProfile(float fPosition) const
{
    return EvaluatePropertyCurve(eBranchRecordWindGamesWeightAmount, fPosition);
}

int CBranchNode::GetWindLevelCurveIndex() const
{
    return eBranchRecordWindGamesWeightAmount;
}

int CBranchNode::GetWindWeightStyleIndex() const
{
    return eBranchRecordWindGamesWeightStyle;
}

void CBranchNode::GetWindParentPoint(OxaVec3& vecLevel1, OxaVec3& vecLevel2) const
{
    if ((m_uBranchFlags & c_uBranchWindLevelAssigned) != 0)
    {
        if (m_nWindLevel == 1)
        {
            vecLevel1 = GetPosition();
            return;
        }
        if (m_nWindLevel == 2)
            vecLevel2 = GetPosition();
    }
    if (const CNode* pParent = GetParentNode())
        pParent->GetWindParentPoint(vecLevel1, vecLevel2);
}

bool CBranchNode::GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const
{
    const char* szName = BranchWindApplyName(BranchActiveWindType());
    OxaProperty* pApply = szName != nullptr ? FindPresetProperty(vecProperties, szName) : nullptr;
    return pApply != nullptr && pApply->GetClampedBool();
}

void CBranchNode::SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties)
{
    if (const char* szName = BranchWindApplyName(BranchActiveWindType()))
        SetPresetClampedInt(FindPresetProperty(vecProperties, szName), bEnabled ? 1 : 0);
}

int CBranchNode::GetWindPropertyIndex() const
{
    const int nWindType = BranchActiveWindType();
    if (nWindType >= 0 && nWindType <= 5)
        return eBranchRecordWindLegacyUE4ZelmoWeight;
    if (nWindType == 6)
        return eBranchRecordWindGamesWeightValue;
    return eBranchRecordWindVFXWeight;
}

void CBranchNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties)
{
    CopyPresetInt(vecProperties, "Wind:Apply",
                  {"Wind:VFX:Apply", "Wind:Games:Apply", "Wind:Legacy UE4/Zelmo:Apply", "Wind:Lumberyard:Apply"});
    CopyPresetCurve(
        vecProperties, "Wind:Weight",
        {"Wind:VFX:Weight", "Wind:Games:Weight:Value", "Wind:Legacy UE4/Zelmo:Weight", "Wind:Lumberyard:Weight"});
    CopyPresetCurve(vecProperties, "Wind:Inherited weight scale", {"Wind:VFX:Inherited weight scale"});
    CopyPresetInt(vecProperties, "Wind:Level offset", {"Wind:VFX:Level offset", "Wind:Games:Level offset"});
    CopyPresetInt(vecProperties, "Wind:Weight:Style", {"Wind:Games:Weight:Style"});
    CopyPresetCurve(vecProperties, "Wind:Weight:Amount", {"Wind:Games:Weight:Amount"});
    CopyPresetCurve(vecProperties, "Wind:Rotation", {"Wind:Legacy UE4/Zelmo:Rotation"});
}

// Growth.

void CBranchNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int nLevel)
{
    // A trunk grows in place; any other branch grows from its parent, the later the deeper it sits.
    const bool bTrunk = bInPlace;
    for (const char* szName : {"Growth:Speed scale", "Growth:Radius", "Growth:Smoothing", "Growth:Timing:Start %",
                               "Growth:Timing:Offset", "Growth:Noise:Wobble:Amount", "Growth:Noise:Wobble:Frequency",
                               "Growth:Noise:Speed:Amount", "Growth:Noise:Speed:Frequency"})
        if (CSplineProperty* pCurve = FindPresetCurve(vecProperties, szName))
            SetPresetSingleParentCurveFlatOne(*pCurve);

    const std::initializer_list<SPresetCurvePoint> lstRadius = {{0, 0, 0.05f, 1, 0.5f}, {1, 1, 1, 0, 0.5f}};
    const std::initializer_list<SPresetCurvePoint> lstFalling = {{0, 1, 0.25f, -1, 0.5f}, {1, 0, 1, 0, 0.5f}};
    const std::initializer_list<SPresetCurvePoint> lstStartFalloff = {{0, 1, 1, 0, 0}, {1, 0.5f, 1, 0, 0}};

    const float fSpeed = 1.0f, fSpeedVariance = 0.1f;
    SetBranchGrowthRow(vecProperties, "Growth:Speed scale", &fSpeed, &fSpeedVariance, nullptr);
    if (CSplineProperty* pSpeed = FindPresetCurve(vecProperties, "Growth:Speed scale"))
        PresetProfile(*pSpeed).SetPreset(nLevel == 1 ? 12u : 4u);
    const float fRadius = bTrunk ? 0.0f : 0.75f;
    SetBranchGrowthRow(vecProperties, "Growth:Radius", &fRadius, nullptr, &lstRadius);
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Growth:Timing:Style"), bTrunk ? 0 : 1);

    // Deeper levels start later along their parent: 0.8 of the way for level 1, down to a fifth.
    const float fStart =
        bTrunk ? 1.0f : (nLevel + 1 > 0 ? std::clamp(1.6f / static_cast<float>(nLevel + 1), 0.2f, 0.8f) : 0.8f);
    const float fStartVariance = bTrunk ? 0.0f : 0.1f;
    SetBranchGrowthRow(vecProperties, "Growth:Timing:Start %", &fStart, &fStartVariance, nullptr);
    if (CSplineProperty* pStart = FindPresetCurve(vecProperties, "Growth:Timing:Start %"); pStart != nullptr && !bTrunk)
        SetPresetCurve(pStart->m_vecParentSplines[0], lstStartFalloff);

    const float fOffset = bTrunk ? 15.0f : 10.0f;
    SetBranchGrowthRow(vecProperties, "Growth:Timing:Offset", &fOffset, &fOffset, nullptr);
    const float fWobble = bTrunk ? 0.0f : 0.1f, fWobbleVariance = 0.05f;
    SetBranchGrowthRow(vecProperties, "Growth:Noise:Wobble:Amount", &fWobble, &fWobbleVariance, &lstFalling);
    const float fWobbleFrequency = 3.0f;
    SetBranchGrowthRow(vecProperties, "Growth:Noise:Wobble:Frequency", &fWobbleFrequency, nullptr, nullptr);
    const float fNoise = 0.5f, fNoiseVariance = 0.1f;
    SetBranchGrowthRow(vecProperties, "Growth:Noise:Speed:Amount", &fNoise, &fNoiseVariance, &lstFalling);
    const float fNoiseFrequency = 15.0f;
    SetBranchGrowthRow(vecProperties, "Growth:Noise:Speed:Frequency", &fNoiseFrequency, nullptr, nullptr);
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Growth:Mapping:Animate texture"), bTrunk ? 0 : 1);
    SetPresetClampedInt(FindPresetProperty(vecProperties, "Growth:Mapping:Animate displacement"), 0);
}

bool CBranchNode::GetGrowthPoint(float x, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaVec3& vecSecond,
                                 float& fFraction) const
{
    // A broken or trimmed branch ends where its spine ends.
    const float L = m_bBroken || m_bTrimmed ? m_fSpineLength : m_fLength;
    if (!(L > 0.0f))
        return false;
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    SSpineSegment sSegment;
    if (!FindSpineSegmentByLength(vecSpine, L, x, sSegment))
        return false;
    BlendSpineSegment(vecSpine, sSegment, vecPos, matFrame);
    // The growth velocity the growth pass keeps with every point.
    const float* pA = vecSpine[sSegment.m_nFirst].m_afLerped;
    const float* pB = vecSpine[sSegment.m_nSecond].m_afLerped;
    fFraction = sSegment.m_fFraction;
    vecSecond = Lerp(OxaVec3(pA[0], pA[1], pA[2]), OxaVec3(pB[0], pB[1], pB[2]), fFraction);
    return true;
}

// Lightmap.

void CBranchNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eBranchRecordLightmapWeight});
    // The node core asks the children.
    CNode::ResetLightmapScalars();
}

void CBranchNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetLightmapWeightPreset(vecProperties);
}
