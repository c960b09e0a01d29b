#include "generators/GenAlgBifurcation.h"

#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using E = CSplineProperty::EOption;

// A Bifurcation curve: parent curves only, with a variance and the parent-level shift; with bProfile a flat
// profile curve exists without being part of the curve kind.
SCurveDefaults BifurcationCurve(float fValue, float fMax, bool bProfile)
{
    SCurveDefaults s{.m_uiSet = E::eOptionHasParentCurves | E::eOptionHasVariance | E::eOptionParentLevelShift,
                     .m_uiClear = E::eOptionHasProfile | E::eOptionClampInput | E::eOptionClampProfile |
                                  E::eOptionWholeNumber,
                     .m_fValue = fValue,
                     .m_fVariance = 0.0f,
                     .m_fMin = 0.0f,
                     .m_fMax = fMax,
                     .m_fParentFlat = 1.0f};
    if (bProfile)
    {
        s.m_uiClear |= E::eOptionProfileIsDistribution;
        s.m_fProfileFlat = 1.0f;
    }
    return s;
}
} // namespace

void CGenAlgBifurcation::BindProperties()
{
    m_pThreshold = AddCurve("Generation:Bifurcation:Threshold");
    m_pSpacing = AddCurve("Generation:Bifurcation:Spacing");
    m_pBalance = AddCurve("Generation:Bifurcation:Balance");
    m_pLocality = AddCurve("Generation:Bifurcation:Locality");
    m_pAlign = AddCurve("Generation:Bifurcation:Align");
    m_pAct = AddInteger("Generation:Bifurcation:Act");
    if (m_pAct != nullptr)
        m_pAct->SetComboLists({"Before bend edits", "After bend edits"}, {});
}

void CGenAlgBifurcation::ConfigureProperties()
{
    ApplyCurveDefaults(m_pThreshold, BifurcationCurve(0.5f, FLT_MAX, false));
    ApplyCurveDefaults(m_pSpacing, BifurcationCurve(0.1f, 1.0f, true));
    ApplyCurveDefaults(m_pBalance, BifurcationCurve(0.0f, 1.0f, true));
    ApplyCurveDefaults(m_pLocality, BifurcationCurve(0.0f, 1.0f, true));
    ApplyCurveDefaults(m_pAlign, BifurcationCurve(0.0f, 1.0f, true));
    SetIntegerDefault(m_pAct, 0);
}

void CGenAlgBifurcation::UpdateState()
{
    ClearStateFlags();
    m_bRegeneration = IsAnyOwnPropertyChanged();
}

bool CGenAlgBifurcation::ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent,
                                           float* pfFirst, float* pfLast, float fFactor)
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
    if (fFirst == fLast)
        return true;

    const float fThreshold = generator.EvaluatePropertyForNode(pParent, m_pThreshold, &sCursors.a, 0.0f);
    const float fSpacing = generator.EvaluatePropertyForNode(pParent, m_pSpacing, &sCursors.a, 0.0f);
    const float fAlign = generator.EvaluatePropertyForNode(pParent, m_pAlign, &sCursors.a, 0.0f);
    const float fBalance = generator.EvaluatePropertyForNode(pParent, m_pBalance, &sCursors.a, 0.0f);
    const float fLocality = generator.EvaluatePropertyForNode(pParent, m_pLocality, &sCursors.a, 0.0f);
    const int nAct = m_pAct != nullptr ? m_pAct->GetClampedInt() : 0;

    std::vector<std::pair<float, float>> vecPoints;
    if (pParent != nullptr)
        pParent->FindBifurcationPoints(vecPoints, nAct == 0, fThreshold, 0.25f, fSpacing * 0.5f, fLocality);

    // Drawn whether or not there are points, so that the edit's children do not depend on them.
    const float r0 = RandomTableDraw(sCursors.a);
    if (!vecPoints.empty())
    {
        // The side of the alignment alternates over the aligned children; r0 picks the first one's.
        unsigned uiCounter = static_cast<unsigned>(static_cast<int>(r0 * 1000.0f));
        const float fRange = fLast - fFirst;
        bool bPlacedBefore = false;
        float fPrevious = 0.0f;
        for (const auto& [fPosition, a] : vecPoints)
        {
            if (fPosition < fFirst || fPosition > fLast)
                continue;
            // Too close to the angle of the child placed before (the difference is not taken around the turn).
            if (bPlacedBefore && fBalance > std::abs(fPrevious - a))
                continue;
            if (!HasRoomForChild(queue, nListStart))
                break;
            fPrevious = a;
            bPlacedBefore = true;
            float fAngle = a;
            if (fAlign > 0.0f)
            {
                float fRoll = ComputeAlignmentRoll(m_pGenerator, pParent, fPosition) +
                              (uiCounter % 2u == 0u ? 0.25f : -0.25f);
                float d = fRoll - a;
                // Brought within (-0.5, 0.4] of the bend angle; an angle far outside the turn is left as it is.
                if (std::isfinite(d) && std::abs(d) < 1.0e6f)
                {
                    while (d > 0.4f)
                    {
                        fRoll -= 1.0f;
                        d = fRoll - a;
                    }
                    while (d < -0.5f)
                    {
                        fRoll += 1.0f;
                        d = fRoll - a;
                    }
                    fAngle = a + d * fAlign;
                }
                ++uiCounter;
            }
            queue.push_back(MakeChildAt(pParent, sCursors, fPosition, (fPosition - fFirst) / fRange, fAngle));
        }
    }

    AppendEditChildren(queue, nListStart, pParent, sCursors, fFirst, fLast);
    ApplyPruning(queue, nListStart, queue.size(), sCursors.a, pParent);
    return false;
}

bool CGenAlgBifurcation::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    return HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode);
}

void CGenAlgBifurcation::ReclampInteger()
{
    if (m_pAlign != nullptr && m_pAlign->GetValueWord() != 0)
        m_pAlign->SetInt(0);
}

void CGenAlgBifurcation::ShiftThreshold(float fStep)
{
    if (m_pThreshold == nullptr)
        return;
    m_pThreshold->SetValue(std::max(m_pThreshold->m_fValue + fStep, 0.0f));
    ShowInPropertyPane(m_pThreshold);
}

void CGenAlgBifurcation::ScaleDensityDown()
{
    ShiftThreshold(0.1f);
}

void CGenAlgBifurcation::ScaleDensityUp()
{
    ShiftThreshold(-0.1f);
}
