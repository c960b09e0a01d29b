#include "generators/GenAlgProportionalSteps.h"

#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace
{
using E = CSplineProperty::EOption;

std::string StepsModeName(const char* szPrefix, const char* szName)
{
    return std::string(szPrefix) + szName;
}

// A steps-mode curve with parent and profile curves and a variance.
SCurveDefaults StepsModeCurve(uint32_t uiOn, uint32_t uiOff, float fValue, float fProfile, bool bCount)
{
    SCurveDefaults s{.m_uiSet = E::eOptionHasParentCurves | E::eOptionHasProfile | E::eOptionHasVariance | uiOn,
                     .m_uiClear = E::eOptionClampInput | uiOff,
                     .m_fValue = fValue,
                     .m_fVariance = 0.0f,
                     .m_fParentFlat = 1.0f,
                     .m_fProfileFlat = fProfile};
    if (bCount)
    {
        s.m_fMin = 0.0f;
        s.m_fMax = FLT_MAX;
    }
    return s;
}

float StepsModeProfile(const CSplineProperty* pCurve, float x)
{
    return pCurve != nullptr ? pCurve->EvaluateProfile(x) : 0.0f;
}

// A factor's profile at x; a curve without a profile leaves the factor whole. Jumble has no profile curve,
// and reading a missing one as 0 would switch the jumble of the steps modes off for good.
float StepsModeFactorProfile(const CSplineProperty* pCurve, float x)
{
    return pCurve != nullptr && pCurve->FindProfileSpline() == nullptr ? 1.0f : StepsModeProfile(pCurve, x);
}
} // namespace

void CGenAlgStepsMode::BindProperties()
{
    m_pSteps = AddCurve(StepsModeName(m_szPrefix, "Steps").c_str());
    m_pPerStepNumber = AddCurve(StepsModeName(m_szPrefix, "Per Step:Number").c_str());
    m_pPerStepScatter = AddCurve(StepsModeName(m_szPrefix, m_szScatter).c_str());
    m_pPerStepRoll = AddCurve(StepsModeName(m_szPrefix, "Per Step:Roll").c_str());
    m_pJumble = AddCurve(StepsModeName(m_szPrefix, "Jumble").c_str());
    m_pSweep = AddCurve(StepsModeName(m_szPrefix, "Sweep").c_str());
    m_pRoll = AddCurve(StepsModeName(m_szPrefix, "Roll").c_str());
    m_pAlignStyle = AddInteger(StepsModeName(m_szPrefix, "Align style").c_str());
    m_pAlign = AddBoolean(StepsModeName(m_szPrefix, "Align").c_str());
}

void CGenAlgStepsMode::ConfigureProperties()
{
    constexpr uint32_t c_uiWhole = E::eOptionWholeNumber;
    constexpr uint32_t c_uiClampProfile = E::eOptionClampProfile;
    constexpr uint32_t c_uiDistribution = E::eOptionProfileIsDistribution;
    ApplyCurveDefaults(m_pSteps, StepsModeCurve(c_uiWhole | c_uiClampProfile | c_uiDistribution, 0, 1.0f, 1.0f, true));
    ApplyCurveDefaults(m_pPerStepNumber,
                       StepsModeCurve(c_uiWhole | c_uiClampProfile, c_uiDistribution, 1.0f, 1.0f, true));
    ApplyCurveDefaults(m_pPerStepScatter,
                       StepsModeCurve(c_uiClampProfile, c_uiWhole | c_uiDistribution, 0.0f, 1.0f, true));
    ApplyCurveDefaults(m_pPerStepRoll,
                       StepsModeCurve(c_uiClampProfile, c_uiWhole | c_uiDistribution, 0.0f, 1.0f, false));
    constexpr uint32_t c_uiPlain = c_uiWhole | c_uiClampProfile | c_uiDistribution;
    ApplyCurveDefaults(m_pRoll, StepsModeCurve(0, c_uiPlain, 0.0f, 0.0f, false));
    ApplyCurveDefaults(m_pSweep, StepsModeCurve(0, c_uiPlain, 1.0f, 1.0f, false));
    ApplyCurveDefaults(m_pJumble, {.m_uiSet = E::eOptionHasParentCurves,
                                   .m_uiClear = E::eOptionHasProfile | E::eOptionHasVariance | E::eOptionClampInput |
                                                c_uiPlain,
                                   .m_fValue = 0.0f,
                                   .m_fVariance = 0.0f,
                                   .m_fParentFlat = 1.0f});
    ConfigureAlignStyle(m_pAlignStyle, 0);
    SetBooleanDefault(m_pAlign, true);
}

void CGenAlgStepsMode::UpdateState()
{
    ClearStateFlags();
    m_bRegeneration = IsAnyOwnPropertyChanged();
}

bool CGenAlgStepsMode::ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent, float* pfFirst,
                                         float* pfLast, float fFactor)
{
    const size_t nListStart = queue.size();
    if (!(GetGenerationWeight(fFactor) > 0.0f))
        return true;
    SPlacementCursors sCursors = SeedCursors(uiSeed);
    const CGenerator& generator = *m_pGenerator;

    const SPlacementRange sRange = EvaluatePlacementRange(pParent, sCursors, pfFirst, pfLast);
    const float fFirst = sRange.m_fFirst;
    const float fRange = sRange.m_fRange;
    const int nForks = sRange.m_nForks;
    const float fForkPosition = sRange.m_fForkPosition;

    // Steps' whole-number option adds 0.5 inside the evaluation; the length-scaled count rounds once more.
    // The child-count edit applies per step, not to the steps.
    const double dSteps = generator.EvaluatePropertyForNode(pParent, m_pSteps, &sCursors.a, 0.0f);
    int X = m_bLengthRatio ? WholeCount(dSteps * ComputeLengthRatio(pParent) + 0.5) : WholeCount(dSteps);
    if (X > c_nMaxChildrenPerParent)
    {
        X = c_nMaxChildrenPerParent;
        ReportCountCapped();
    }
    const float fScatter = generator.EvaluatePropertyForNode(pParent, m_pPerStepScatter, &sCursors.a, 0.0f);
    const double dPerNumber = generator.EvaluatePropertyForNode(pParent, m_pPerStepNumber, &sCursors.a, 0.0f);

    const bool bAlign = m_pAlign != nullptr && m_pAlign->GetClampedBool();
    const bool bGroupStyle = m_pAlignStyle != nullptr && m_pAlignStyle->GetClampedInt() == 1;
    const float fGroupRoll = bGroupStyle ? ComputeAlignmentRoll(m_pGenerator, pParent, 0.0f) : 0.0f;
    const bool bFixedRoll = !bAlign || bGroupStyle;
    const float fFixedRoll = bAlign ? fGroupRoll : 0.0f;

    // Each step sits on a bound of Steps' profile cut into X - 1 equal areas; a profile that gives fewer
    // bounds than steps places nothing.
    std::vector<float> vecBounds;
    if (X > 0)
        if (const OxaBezierSpline* pProfile = m_pSteps != nullptr ? m_pSteps->FindProfileSpline() : nullptr)
            pProfile->ComputeDistribution(static_cast<unsigned>(X - 1), vecBounds, nullptr);
    if (X > 0 && vecBounds.size() >= static_cast<size_t>(X))
    {
        const float fPerRoll = generator.EvaluatePropertyForNode(pParent, m_pPerStepRoll, &sCursors.d, 0.0f);
        const int nEdit = GetChildCountEdit(pParent);
        int nRoom = c_nMaxChildrenPerParent;
        for (int i = 0; i < X; ++i)
        {
            const float t = vecBounds[static_cast<size_t>(i)];
            int c = WholeCount(StepsModeProfile(m_pPerStepNumber, t) * dPerNumber);
            const bool bSplitStep = nForks > 1 && fRange * t + fFirst > fForkPosition;
            if (bSplitStep)
                c *= 2;
            int n = c + nEdit;
            // Every step reads its roll, jumble and sweep, also a step without children.
            const float fRollValue = generator.EvaluatePropertyForNode(pParent, m_pRoll, &sCursors.a, 0.0f);
            const float fJumbleValue = generator.EvaluatePropertyForNode(pParent, m_pJumble, &sCursors.a, 0.0f);
            const float fSweepValue = generator.EvaluatePropertyForNode(pParent, m_pSweep, &sCursors.a, 0.0f);
            const float u = X == 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(X - 1);
            const float fPerRollProfile = StepsModeProfile(m_pPerStepRoll, u);
            if (n <= 0)
                continue;
            if (n > nRoom)
            {
                n = nRoom;
                ReportCountCapped();
                if (n <= 0)
                    continue;
            }
            nRoom -= n;
            const float fAlignRoll =
                bFixedRoll ? fFixedRoll : ComputeAlignmentRoll(m_pGenerator, pParent, t * fRange + fFirst);
            const float fStepRoll =
                static_cast<float>(i) * fPerRoll * fPerRollProfile + fRollValue + StepsModeProfile(m_pRoll, u);
            const float fJumble = fJumbleValue * StepsModeFactorProfile(m_pJumble, u);
            const float fSweep = fSweepValue * StepsModeProfile(m_pSweep, u);
            const float fSlot = 1.0f / static_cast<float>(n);
            const float fScatterWidth = fScatter * fScatter * StepsModeProfile(m_pPerStepScatter, t);
            const size_t nStepStart = queue.size();
            float fAngleMin = FLT_MAX;
            float fAngleMax = -FLT_MAX;
            for (int k = 0; k < n; ++k)
            {
                const float r = RandomTableDraw(sCursors.a);
                const float fRel = t + fScatterWidth * (r - 0.5f);
                const SChildPlacement sChild =
                    MakeGroupChild(pParent, sCursors, sRange, fRel, static_cast<float>(k) * fSlot, fJumble, fSweep);
                fAngleMin = std::min(fAngleMin, sChild.m_fAngle);
                fAngleMax = std::max(fAngleMax, sChild.m_fAngle);
                queue.push_back(sChild);
            }
            // Centred, turned by the alignment and the step's roll; on a split step every even position of this
            // parent's list (counted from its first placement, whatever other parents put before it) turns back by
            // one slot so that the doubled group interleaves.
            const float fCentre = (fAngleMax + fAngleMin) * 0.5f;
            for (size_t j = nStepStart; j < queue.size(); ++j)
            {
                SChildPlacement& sChild = queue[j];
                sChild.m_fAngle = sChild.m_fAngle - fCentre + fAlignRoll + fStepRoll;
                if (bSplitStep && (j - nListStart) % 2 == 0)
                    sChild.m_fAngle -= fSlot;
            }
        }
    }
    ApplyPruning(queue, nListStart, queue.size(), sCursors.a, pParent);
    return false;
}

bool CGenAlgStepsMode::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    return HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode);
}

void CGenAlgStepsMode::ReclampInteger()
{
    SetBooleanDefault(m_pAlign, false);
}

void CGenAlgStepsMode::ScaleDensityDown()
{
    StepWholeNumber(m_pSteps, false);
}

void CGenAlgStepsMode::ScaleDensityUp()
{
    StepWholeNumber(m_pSteps, true);
}
