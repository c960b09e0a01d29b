#include "generators/GenAlgFlood.h"

#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <string>

namespace
{
using E = CSplineProperty::EOption;

SCurveDefaults CountModeCurve(float fValue, bool bWhole)
{
    return {.m_uiSet = E::eOptionHasParentCurves | E::eOptionHasVariance | E::eOptionParentLevelShift |
                       (bWhole ? E::eOptionWholeNumber : 0u),
            .m_uiClear = E::eOptionHasProfile | E::eOptionClampInput | E::eOptionClampProfile |
                         (bWhole ? 0u : E::eOptionWholeNumber),
            .m_fValue = fValue,
            .m_fVariance = 0.0f,
            .m_fMin = 0.0f,
            .m_fMax = FLT_MAX,
            .m_fParentFlat = 1.0f};
}
} // namespace

void CGenAlgCountMode::BindProperties()
{
    m_pAbsolute = AddCurve((std::string(m_szPrefix) + "Absolute").c_str());
    m_pRelative = AddCurve((std::string(m_szPrefix) + "+ Relative").c_str());
}

void CGenAlgCountMode::ConfigureProperties()
{
    ApplyCurveDefaults(m_pAbsolute, CountModeCurve(1.0f, true));
    ApplyCurveDefaults(m_pRelative, CountModeCurve(0.0f, false));
}

void CGenAlgCountMode::UpdateState()
{
    ClearStateFlags();
    m_bRegeneration = IsAnyOwnPropertyChanged();
}

bool CGenAlgCountMode::ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent,
                                         float* /*pfFirst*/, float* /*pfLast*/, float fFactor)
{
    // Neither mode reads First and Last: the caller's range (0 to 1) stays.
    const size_t nListStart = queue.size();
    const float w = GetGenerationWeight(fFactor);
    if (!(w > 0.0f))
        return true;
    SPlacementCursors sCursors = SeedCursors(uiSeed);
    const CGenerator& generator = *m_pGenerator;
    const float fAbsolute = generator.EvaluatePropertyForNode(pParent, m_pAbsolute, &sCursors.a, 0.0f);
    const float fRelative = generator.EvaluatePropertyForNode(pParent, m_pRelative, &sCursors.a, 0.0f);
    // Absolute's whole-number option makes its integer part the rounded value. Flood adds it to the relative
    // product before truncating, Parent truncates each term by itself. In double, so that no stored value
    // overflows.
    const int nAbsolute = WholeCount(fAbsolute);
    const double dRelative = static_cast<double>(fRelative) * static_cast<double>(w);
    int n = m_bAtParentBase ? nAbsolute + WholeCount(dRelative) : WholeCount(dRelative + nAbsolute);
    if (n > c_nMaxChildrenPerParent)
    {
        n = c_nMaxChildrenPerParent;
        ReportCountCapped();
    }
    for (int k = 0; k < n; ++k)
    {
        if (m_bAtParentBase)
        {
            SChildPlacement sChild = MakeChildAt(pParent, sCursors, 0.0f, 0.0f, 0.0f);
            sChild.m_ucFlags |= SChildPlacement::c_ucParentGeneration;
            queue.push_back(sChild);
        }
        else
        {
            const float r1 = RandomTableDraw(sCursors.a);
            const float r2 = RandomTableDraw(sCursors.a);
            queue.push_back(MakeChildAt(pParent, sCursors, r1, r1, r2));
        }
    }
    ApplyPruning(queue, nListStart, queue.size(), sCursors.a, pParent);
    return false;
}

bool CGenAlgCountMode::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    if (HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode))
        return true;
    if (pProperty == nullptr || (!bCurrentMode && !bGenerationInactive))
        return false;
    const CGenerator& g = *m_pGenerator;
    return pProperty == g.m_pFirst || pProperty == g.m_pLast || pProperty == g.m_pClip || pProperty == g.m_pPosition ||
           pProperty == g.m_pRotation;
}
