#include "generators/GenAlgInterval.h"

#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <algorithm>

namespace
{
using E = CSplineProperty::EOption;

// Every Interval curve: variance, parent-level shift, a flat parent curve and a flat profile curve at
// fProfile; bProfile adds the profile to the curve kind.
SCurveDefaults IntervalCurve(bool bProfile, uint32_t uiWhole, float fValue, float fMin, float fMax, float fProfile)
{
    return {.m_uiSet = E::eOptionHasVariance | E::eOptionParentLevelShift | E::eOptionHasParentCurves |
                       (bProfile ? E::eOptionHasProfile : 0u) | uiWhole,
            .m_uiClear = E::eOptionClampInput | E::eOptionClampProfile | E::eOptionProfileIsDistribution |
                         (bProfile ? 0u : E::eOptionHasProfile),
            .m_fValue = fValue,
            .m_fVariance = 0.0f,
            .m_fMin = fMin,
            .m_fMax = fMax,
            .m_fParentFlat = 1.0f,
            .m_fProfileFlat = fProfile};
}
} // namespace

void CGenAlgInterval::BindProperties()
{
    m_pFrequency = AddCurve("Generation:Interval:Frequency");
    m_pCount = AddCurve("Generation:Interval:Count");
    m_pSweep = AddCurve("Generation:Interval:Sweep");
    m_pSpread = AddCurve("Generation:Interval:Spread");
    m_pSpiral = AddCurve("Generation:Interval:Spiral");
    m_pLimit = AddCurve("Generation:Interval:Limit");
    m_pAlignStyle = AddInteger("Generation:Interval:Align style");
    m_pAlign = AddBoolean("Generation:Interval:Align");
    m_pBalance = AddBoolean("Generation:Interval:Balance");
}

void CGenAlgInterval::ConfigureProperties()
{
    // Sweep keeps the whole-number option it was created with (off); Frequency and Spread are fractional.
    ApplyCurveDefaults(m_pCount, IntervalCurve(true, E::eOptionWholeNumber, 3.0f, 0.0f, FLT_MAX, 1.0f));
    ApplyCurveDefaults(m_pSweep, IntervalCurve(true, 0, 1.0f, 0.0f, 1.0f, 1.0f));
    ConfigureAlignStyle(m_pAlignStyle, 1);
    SetBooleanDefault(m_pAlign, true);
    SetBooleanDefault(m_pBalance, false);
    SCurveDefaults sSpiral = IntervalCurve(false, 0, 0.0f, -FLT_MAX, FLT_MAX, 0.0f);
    sSpiral.m_uiClear |= E::eOptionWholeNumber;
    ApplyCurveDefaults(m_pSpiral, sSpiral);
    SCurveDefaults sFrequency = IntervalCurve(true, 0, 2.0f, 0.0f, FLT_MAX, 1.0f);
    sFrequency.m_uiClear |= E::eOptionWholeNumber;
    ApplyCurveDefaults(m_pFrequency, sFrequency);
    SCurveDefaults sSpread = IntervalCurve(true, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    sSpread.m_uiClear |= E::eOptionWholeNumber;
    ApplyCurveDefaults(m_pSpread, sSpread);
    ApplyCurveDefaults(m_pLimit, IntervalCurve(false, E::eOptionWholeNumber, 1000.0f, -FLT_MAX, FLT_MAX, 1.0f));
}

void CGenAlgInterval::UpdateState()
{
    ClearStateFlags();
    m_bRegeneration = IsAnyOwnPropertyChanged();
}

bool CGenAlgInterval::ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent, float* pfFirst,
                                        float* pfLast, float fFactor)
{
    const size_t nListStart = queue.size();
    const float w = GetGenerationWeight(fFactor);
    if (!(w > 0.0f))
        return true;
    SPlacementCursors sCursors = SeedCursors(uiSeed);
    const CGenerator& generator = *m_pGenerator;

    const float fFirst = generator.EvaluatePropertyForNode(pParent, generator.m_pFirst, &sCursors.a, 0.0f);
    const float fLast = generator.EvaluatePropertyForNode(pParent, generator.m_pLast, &sCursors.a, 0.0f);
    if (pfFirst != nullptr)
        *pfFirst = fFirst;
    if (pfLast != nullptr)
        *pfLast = fLast;

    // Frequency counts nodes per ten units of generation weight.
    float f = generator.EvaluatePropertyForNode(pParent, m_pFrequency, &sCursors.a, 0.0f);
    if (f != 0.0f)
        f = 10.0f / f;
    const float fInterval = f / w;
    if (!(fInterval > 0.0f))
        return true;
    const float fSpread = generator.EvaluatePropertyForNode(pParent, m_pSpread, &sCursors.a, 0.0f);
    if (fLast == fFirst)
        return true;

    const bool bGroupStyle = m_pAlignStyle != nullptr && m_pAlignStyle->GetClampedInt() == 1;
    const float fGroupRoll = bGroupStyle ? ComputeAlignmentRoll(m_pGenerator, pParent, 0.0f) - 0.25f : 0.0f;
    const bool bBalance = m_pBalance != nullptr && m_pBalance->GetClampedBool();
    // Limit counts nodes by its Value alone, rounded; a stored value of any size is bounded by the cap.
    const int nNodeLimit = m_pLimit != nullptr ? WholeCount(static_cast<double>(m_pLimit->m_fValue) + 0.5) : 0;
    const float fSpiral = generator.EvaluatePropertyForNode(pParent, m_pSpiral, &sCursors.a, 0.0f);
    const float fSweepParent = generator.EvaluatePropertyForNode(pParent, m_pSweep, &sCursors.e, 0.0f);

    if (fFirst <= fLast && nNodeLimit > 0)
    {
        const bool bAlign = m_pAlign != nullptr && m_pAlign->GetClampedBool();
        const float fAlignConst = bAlign ? fGroupRoll : 0.0f;
        const bool bUseConst = !bAlign || bGroupStyle;
        const float fSpiralStep = fSpiral * 0.1f;
        const float fRange = fLast - fFirst;
        const float fHalf = 0.5f * fSpread * fInterval;
        const OxaBezierSpline* pFrequencyProfile = m_pFrequency != nullptr ? m_pFrequency->FindProfileSpline() : nullptr;
        const OxaBezierSpline* pCountProfile = m_pCount != nullptr ? m_pCount->FindProfileSpline() : nullptr;
        bool bRoom = true;

        float fTurn = 0.0f;
        float S = fLast;
        for (int i = 0; i < nNodeLimit && bRoom; ++i)
        {
            if (i >= c_nMaxChildrenPerParent)
            {
                ReportCountCapped();
                break;
            }
            if (S >= 0.0f && S <= 1.0f)
            {
                const float b = bUseConst ? fAlignConst : ComputeAlignmentRoll(m_pGenerator, pParent, S) - 0.25f;
                const float fCount = generator.EvaluatePropertyForNode(pParent, m_pCount, &sCursors.a, 0.0f);
                const int n = WholeCount(static_cast<double>(WholeCount(fCount)) *
                                         static_cast<double>(CurveValueAt(pCountProfile, S)));
                if (n >= 1)
                {
                    // Balance shifts every other ring by half a slot; rings of one or two keep half a turn
                    // between their children, the shift still taken from 1 / n.
                    float fSlot = 1.0f / static_cast<float>(n);
                    const float fOffset = bBalance && i % 2 != 0 ? fSlot * 0.5f : 0.0f;
                    if (n < 3)
                        fSlot = 0.5f;
                    const float fScatter = m_pSpread != nullptr ? m_pSpread->EvaluateProfile(S) : 0.0f;
                    for (int j = 0; j < n; ++j)
                    {
                        if (!(bRoom = HasRoomForChild(queue, nListStart)))
                            break;
                        const float r = RandomTableDraw(sCursors.a);
                        const float p = std::clamp(S + fScatter * 2.0f * fHalf * (r - 0.5f), 0.0f, 1.0f);
                        // The sweep enters twice, once for the parent and once for the child.
                        const float fSweepChild =
                            generator.EvaluatePropertyForNode(pParent, m_pSweep, &sCursors.e, 0.0f);
                        const float fAngle =
                            fSweepChild * fSweepParent * (static_cast<float>(j) * fSlot + b) + fOffset + fTurn;
                        SChildPlacement sChild = MakeChildAt(pParent, sCursors, p, (p - fFirst) / fRange, fAngle);
                        if (p < fFirst)
                            sChild.m_ucFlags |= SChildPlacement::c_ucCulled;
                        queue.push_back(sChild);
                    }
                }
            }
            const float fNext = S - fInterval * CurveValueAt(pFrequencyProfile, S);
            if (fNext < fFirst)
                break;
            fTurn += fSpiralStep;
            S = fNext;
        }
    }

    AppendEditChildren(queue, nListStart, pParent, sCursors, fFirst, fLast);
    ApplyPruning(queue, nListStart, queue.size(), sCursors.a, pParent);
    return false;
}

bool CGenAlgInterval::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    return HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode);
}

void CGenAlgInterval::ScaleDensityDown()
{
    ScaleValue(m_pFrequency, 0.9f);
}

void CGenAlgInterval::ScaleDensityUp()
{
    ScaleValue(m_pFrequency, 1.1f);
}
