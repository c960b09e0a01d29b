#include "generators/GenAlgPhyllotaxy.h"

#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"

#include <algorithm>

namespace
{
using E = CSplineProperty::EOption;

// Every Phyllotaxy curve: variance, parent-level shift, flat parent and profile curves; bProfile adds the
// profile to the curve kind.
SCurveDefaults PhyllotaxyCurve(bool bProfile, bool bWhole, float fValue, float fMin, float fMax)
{
    return {.m_uiSet = E::eOptionHasVariance | E::eOptionParentLevelShift | E::eOptionHasParentCurves |
                       (bProfile ? E::eOptionHasProfile : 0u) | (bWhole ? E::eOptionWholeNumber : 0u),
            .m_uiClear = E::eOptionClampInput | E::eOptionClampProfile | E::eOptionProfileIsDistribution |
                         (bProfile ? 0u : E::eOptionHasProfile) | (bWhole ? 0u : E::eOptionWholeNumber),
            .m_fValue = fValue,
            .m_fVariance = 0.0f,
            .m_fMin = fMin,
            .m_fMax = fMax,
            .m_fParentFlat = 1.0f,
            .m_fProfileFlat = 1.0f};
}
} // namespace

void CGenAlgPhyllotaxy::BindProperties()
{
    m_pStyle = AddInteger("Generation:Phyllotaxy:Arrangement:Style");
    m_pChildrenPerNode = AddCurve("Generation:Phyllotaxy:Arrangement:Children per node");
    m_pAlignStyle = AddInteger("Generation:Phyllotaxy:Arrangement:Align style");
    m_pAlign = AddBoolean("Generation:Phyllotaxy:Arrangement:Align");
    m_pInternodeLength = AddCurve("Generation:Phyllotaxy:Nodes:Internode length");
    m_pSpread = AddCurve("Generation:Phyllotaxy:Nodes:Spread");
    m_pSpiral = AddCurve("Generation:Phyllotaxy:Nodes:Spiral");
    m_pLimit = AddCurve("Generation:Phyllotaxy:Nodes:Limit");
}

void CGenAlgPhyllotaxy::ConfigureProperties()
{
    if (m_pStyle != nullptr)
        m_pStyle->SetComboLists({"Opposite (distichous)", "Opposite (decussate)", "Opposite",
                                 "Alternating (distichous)", "Alternating", "Whorled"},
                                {});
    SetIntegerDefault(m_pStyle, 0);
    ApplyCurveDefaults(m_pChildrenPerNode, PhyllotaxyCurve(true, true, 3.0f, 0.0f, FLT_MAX));
    ConfigureAlignStyle(m_pAlignStyle, 1);
    SetBooleanDefault(m_pAlign, true);
    ApplyCurveDefaults(m_pInternodeLength, PhyllotaxyCurve(true, false, 2.0f, 0.0f, FLT_MAX));
    ApplyCurveDefaults(m_pSpread, PhyllotaxyCurve(true, false, 0.0f, 0.0f, 1.0f));
    ApplyCurveDefaults(m_pSpiral, PhyllotaxyCurve(true, false, 0.0f, -FLT_MAX, FLT_MAX));
    ApplyCurveDefaults(m_pLimit, PhyllotaxyCurve(false, true, 1000.0f, -FLT_MAX, FLT_MAX));
}

void CGenAlgPhyllotaxy::UpdateState()
{
    ClearStateFlags();
    m_bRegeneration = true;
    if (m_pStyle != nullptr && m_pStyle->IsChanged() && m_pChildrenPerNode != nullptr)
        m_pChildrenPerNode->SetEnabled(m_pStyle->GetClampedInt() == 5);
}

bool CGenAlgPhyllotaxy::ComputePlacements(uint32_t uiSeed, ChildPlacementQueue& queue, CNode* pParent, float* pfFirst,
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

    // The internode length has no variance: every parent of the same weight gets the same spacing.
    const float L = generator.EvaluatePropertyForNode(pParent, m_pInternodeLength, nullptr, 0.0f) / w;
    if (!(L > 0.0f))
        return true;
    const float fSpread = generator.EvaluatePropertyForNode(pParent, m_pSpread, &sCursors.a, 0.0f);
    const float fSpiral = generator.EvaluatePropertyForNode(pParent, m_pSpiral, &sCursors.a, 0.0f);
    const float r0 = RandomTableDraw(sCursors.a);
    if (fLast == fFirst)
        return true;

    const bool bGroupStyle = m_pAlignStyle != nullptr && m_pAlignStyle->GetClampedInt() == 1;
    const float fGroupRoll = bGroupStyle ? ComputeAlignmentRoll(m_pGenerator, pParent, 0.0f) - 0.25f : 0.0f;
    const int nStyle = m_pStyle != nullptr ? m_pStyle->GetClampedInt() : 0;
    // Limit counts nodes by its Value alone, rounded; a stored value of any size is bounded by the cap.
    const int nNodeLimit = m_pLimit != nullptr ? WholeCount(static_cast<double>(m_pLimit->m_fValue) + 0.5) : 0;

    if (fFirst <= fLast && nNodeLimit > 0)
    {
        const bool bAlign = m_pAlign != nullptr && m_pAlign->GetClampedBool();
        const float fAlignConst = bAlign ? fGroupRoll : 0.0f;
        const bool bUseConst = !bAlign || bGroupStyle;
        const float fSpiralStep = fSpiral * 0.1f;
        const float fRange = fLast - fFirst;
        const float fHalf = 0.5f * fSpread * L;
        const OxaBezierSpline* pInternodeProfile =
            m_pInternodeLength != nullptr ? m_pInternodeLength->FindProfileSpline() : nullptr;
        const OxaBezierSpline* pSpiralProfile = m_pSpiral != nullptr ? m_pSpiral->FindProfileSpline() : nullptr;
        const OxaBezierSpline* pWhorlProfile =
            m_pChildrenPerNode != nullptr ? m_pChildrenPerNode->FindProfileSpline() : nullptr;
        // The starting side of the alternating styles; it carries over from node to node.
        int nSide = r0 >= 0.5f ? 1 : 0;
        bool bRoom = true;

        // One child of the node at S: its position drawn about the node, then appended with its size and sink.
        const auto placeChild = [&](float S, float fAngle, int32_t nKind) {
            if (!bRoom || !(bRoom = HasRoomForChild(queue, nListStart)))
                return;
            const float r = RandomTableDraw(sCursors.a);
            const float fScatter = m_pSpread != nullptr ? m_pSpread->EvaluateProfile(S) : 0.0f;
            const float p = std::clamp(S + fScatter * 2.0f * fHalf * (r - 0.5f), 0.0f, 1.0f);
            SChildPlacement sChild = MakeChildAt(pParent, sCursors, p, (p - fFirst) / fRange, fAngle);
            sChild.m_nKind = nKind;
            if (p < fFirst)
                sChild.m_ucFlags |= SChildPlacement::c_ucCulled;
            queue.push_back(sChild);
        };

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
                const float a =
                    fTurn + (bUseConst ? fAlignConst : ComputeAlignmentRoll(m_pGenerator, pParent, S) - 0.25f);
                switch (nStyle)
                {
                case 0: // opposite, every pair on the same sides
                    placeChild(S, a, 0);
                    placeChild(S, a + 0.5f, 1);
                    break;
                case 1: // opposite, every other pair crossed
                {
                    const float a1 = (i % 2 != 0) ? a + 0.25f : a;
                    placeChild(S, a1, 0);
                    placeChild(S, a1 + 0.5f, 1);
                    break;
                }
                case 2: // opposite pairs at a random turn
                {
                    const float a1 = a + RandomTableDraw(sCursors.a) - 0.5f;
                    placeChild(S, a1, 0);
                    placeChild(S, a1 + 0.5f, 1);
                    break;
                }
                case 3: // one child per node, alternating sides
                case 4: // the same at a random turn
                {
                    const float a1 = nStyle == 4 ? a + RandomTableDraw(sCursors.a) - 0.5f : a;
                    ++nSide;
                    if (nSide % 2 != 0)
                        placeChild(S, a1 + 0.5f, 1);
                    else
                        placeChild(S, a1, 0);
                    break;
                }
                default: // whorls of Children per node, spread evenly
                {
                    const float fCount = generator.EvaluatePropertyForNode(pParent, m_pChildrenPerNode, &sCursors.a, 0.0f);
                    const int n = WholeCount(static_cast<double>(WholeCount(fCount)) *
                                             static_cast<double>(CurveValueAt(pWhorlProfile, S)));
                    const float fStep = n >= 3 ? 1.0f / static_cast<float>(n) : 0.5f;
                    for (int j = 0; j < n && bRoom; ++j)
                        placeChild(S, a + static_cast<float>(j) * fStep, 2);
                    break;
                }
                }
            }
            const float fNext = S - L * CurveValueAt(pInternodeProfile, S);
            const float q = CurveValueAt(pSpiralProfile, fNext);
            if (fNext < fFirst)
                break;
            fTurn += q * fSpiralStep;
            S = fNext;
        }
    }

    AppendEditChildren(queue, nListStart, pParent, sCursors, fFirst, fLast);
    ApplyPruning(queue, nListStart, queue.size(), sCursors.a, pParent);
    return false;
}

bool CGenAlgPhyllotaxy::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    return HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode);
}

void CGenAlgPhyllotaxy::ScaleDensityDown()
{
    ScaleValue(m_pInternodeLength, 1.1f);
}

void CGenAlgPhyllotaxy::ScaleDensityUp()
{
    ScaleValue(m_pInternodeLength, 0.9f);
}
