// The wind data of a branch's rings. Each wind type packs its twelve floats differently: the visual-effects
// and Lumberyard winds keep four level blocks of anchor, direction and weight; the games wind keeps two levels
// of weight, direction and weight accumulation; the legacy wind two levels of weight and direction. A branch
// starts from the wind data its wind node hands it at its attachment and writes the block of its own level.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/core/SkinInterpolation.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nRingWindMessageLevelSkip = 24;
constexpr int c_nRingWindMatchParent = 1;
constexpr int c_nRingWindGamesAnatomical = 1;
constexpr float c_fRingWindRadians = 0.017453292f;
constexpr int c_nRingWindValues = 12;

// The nearest node, starting at pNode and going up through the parents, that carries wind levels.
CNode* FindRingWindNode(CNode* pNode)
{
    for (; pNode != nullptr; pNode = pNode->GetParentNode())
        if (pNode->HasSpineGeometry())
            return pNode;
    return nullptr;
}

// The wind data the node starts from: the wind node's at the node's attachment, with the wind node's level;
// without a wind node the default of the wind type at level 0.
int GetRingWindBase(const CBranchNode& node, const CNode* pWindNode, int nWindType, float* pBase)
{
    GetDefaultWindDataForType(nWindType, pBase);
    int nLevel = 0;
    if (pWindNode != nullptr)
        pWindNode->GetWindData(pBase, node.m_nAnchorIndex, static_cast<int>(node.m_uiSeedId), nLevel,
                               node.IsExtension(), node.GetClampedStartPercent());
    return nLevel;
}

void SetRingWindData(std::vector<SFrameVertex>& vecRings, const float* pWind)
{
    for (SFrameVertex& sRing : vecRings)
        std::copy(pWind, pWind + c_nRingWindValues, sRing.m_aWindData);
}

// The branch's direction for its level block: from the first to the last level-0 ring, unit length (zero when
// the rings coincide).
OxaVec3 GetRingWindDirection(const CBranchNode& node)
{
    const std::vector<SFrameVertex>& vecRings = node.m_sSkin.m_vecRings;
    if (vecRings.empty())
        return OxaVec3(0.0f, 0.0f, 0.0f);
    OxaVec3 vecDirection = vecRings.back().m_vecPosition - vecRings.front().m_vecPosition;
    vecDirection.Normalize();
    return vecDirection;
}

// The level offset of a wind type on the level after the parent's: a trunk starts at 1 + offset; deeper down
// an offset skips a level in between, which is reported.
int ApplyRingWindLevelOffset(int nParentLevel, int nOffset, bool& bSkipped)
{
    bSkipped = false;
    if (nOffset == 0)
        return nParentLevel + 1;
    if (nParentLevel == 0)
        return 1 + nOffset;
    bSkipped = true;
    return nParentLevel + 1 + nOffset;
}

// Writes the anchor of level L into the block of that level; a zero weight of the level above becomes a trace,
// so that the level above still counts as present.
void WriteRingWindAnchor(float* pBase, int nLevel, float fAnchor)
{
    pBase[3 * (nLevel - 1)] = fAnchor;
    if (nLevel >= 2 && pBase[3 * (nLevel - 2) + 2] == 0.0f)
        pBase[3 * (nLevel - 2) + 2] = 0.0001f;
}

// The level blocks of the visual-effects and Lumberyard winds: every ring gets the base, its own level's
// direction and weight, and the weights of the levels above scaled toward this branch's share of the chain.
void WriteRingWindLevelBlocks(CBranchNode& node, std::vector<SFrameVertex>& vecRings, const float* pBase, int nLevel,
                              const CNode* pWindNode, int nWeightRecord, float fScale, float fPackedDirection)
{
    const float fValue = node.GetEffectiveFloat(nWeightRecord);
    const float b = node.m_fDistanceFromParentBase;
    const float fShare = node.m_fSpineLength + b > 0.0f ? b / (node.m_fSpineLength + b) : 1.0f;
    const float fSkinLength = node.m_sSkin.m_fLength;
    // Lengths of this node (l0) and of the wind node (l1), its parent (l2) and the node above that (l3).
    const float l0 = node.GetLength();
    const CNode* pAbove = pWindNode != nullptr ? pWindNode->GetParentNode() : nullptr;
    const CNode* pTop = pAbove != nullptr ? pAbove->GetParentNode() : nullptr;
    const float l1 = pWindNode != nullptr ? pWindNode->GetLength() : 0.0f;
    const float l2 = pAbove != nullptr ? pAbove->GetLength() : 0.0f;
    const float l3 = pTop != nullptr ? pTop->GetLength() : 0.0f;
    for (SFrameVertex& sRing : vecRings)
    {
        float* w = sRing.m_aWindData;
        std::copy(pBase, pBase + c_nRingWindValues, w);
        if (nLevel < 1 || nLevel > 4)
            continue;
        const float fWeight = fValue * node.EvaluatePropertyCurve(nWeightRecord, sRing.m_fT) * 0.5f;
        const float f = sRing.m_fT * fScale * fShare;
        // A weight scaled by a ratio of lengths; a ratio without a length to divide by leaves it.
        const auto scale = [f](float& fWeightK, float fNumerator, float fDenominator) {
            if (fDenominator != 0.0f)
                fWeightK = fWeightK + f * (fWeightK * (fNumerator / fDenominator) - fWeightK);
        };
        switch (nLevel)
        {
        case 1:
            break;
        case 2:
            if (pWindNode != nullptr)
                scale(w[2], l0 + l1, l1);
            break;
        case 3:
            if (pAbove != nullptr)
            {
                scale(w[2], l2 + l0 + l1, l2 + l1);
                scale(w[5], l0 + l1, l1);
            }
            break;
        default:
            if (pTop != nullptr)
            {
                scale(w[2], l3 + l2 + l0 + l1, l3 + l2 + l1);
                scale(w[5], l2 + l0 + l1, l2 + l1);
                scale(w[8], l0 + l1, l1);
            }
            break;
        }
        w[3 * (nLevel - 1) + 1] = fPackedDirection;
        w[3 * (nLevel - 1) + 2] = fWeight * fSkinLength;
    }
}
} // namespace

int CBranchNode::GetModelWindType() const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    return pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone;
}

void CBranchNode::AssignRingWindData(SBranchSkinRecord& sRecord)
{
    using namespace BranchProperty;
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    const bool bLevelZero = &sRecord == &m_sSkin;
    const int nWindType = GetModelWindType();
    CNode* pParent = GetParentNode();

    // A branch that follows its parent's spine takes its parent's wind data along the matched stretch.
    if (GetEffectiveBool(eDroopEnabled) && GetEffectiveChoice(eSpineStyle) == c_nRingWindMatchParent &&
        pParent != nullptr && pParent->IsBranchType())
    {
        const std::vector<SFrameVertex>* pParentRings = nullptr;
        CSkin* pSkin = nullptr;
        CSkin* pBlendSkin = nullptr;
        bool bMainSide = true;
        bool bBroken = false;
        pParent->GetLodSkinRecords(-1, 0, pParentRings, pSkin, pBlendSkin, bMainSide, bBroken, false);
        if (pParentRings == nullptr || pParentRings->empty())
            return;
        const float fStart = std::clamp(GetEffectiveFloat(eSpineMatchParentStart), 0.0f, 1.0f);
        const float fEnd = std::clamp(GetEffectiveFloat(eSpineMatchParentEnd), 0.0f, 1.0f);
        const float fLow = std::min(fStart, fEnd);
        const float fHigh = std::max(fStart, fEnd);
        const std::vector<SFrameVertex>& vecParent = *pParentRings;
        for (SFrameVertex& sRing : vecRings)
        {
            const float t = std::max(0.0f, std::min(1.0f, sRing.m_fT * (fHigh + 0.001f - fLow) + fLow));
            const auto it = std::find_if(vecParent.begin(), vecParent.end(),
                                         [t](const SFrameVertex& sOther) { return sOther.m_fT >= t - 0.0000001f; });
            if (it == vecParent.end())
                continue;
            if (it == vecParent.begin())
            {
                std::copy(it->m_aWindData, it->m_aWindData + c_nRingWindValues, sRing.m_aWindData);
                continue;
            }
            const SFrameVertex& sBefore = *(it - 1);
            InterpolateVertexWindData(sBefore.m_aWindData, it->m_aWindData, nWindType,
                                      (t - sBefore.m_fT) / (it->m_fT - sBefore.m_fT), sRing.m_aWindData);
        }
        return;
    }

    if (vecRings.empty())
        return;
    // Both flags are decided afresh: a branch whose wind was switched off since no longer counts at a level.
    m_uBranchFlags &= static_cast<uint16_t>(~(c_uBranchWindLevelAssigned | c_uBranchFirstOfWindLevel));
    float afBase[c_nRingWindValues];
    CNode* pWindNode = nullptr;
    if (nWindType == eWindTypeLumberyard)
        pWindNode = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    else
        pWindNode = pParent != nullptr ? FindRingWindNode(pParent) : nullptr;
    const int P = GetRingWindBase(*this, pWindNode, nWindType, afBase);
    if (bLevelZero)
        m_nWindLevel = P;

    if (nWindType == eWindTypeVfx)
    {
        if (!GetEffectiveBool(eWindVfxApply) || P > 3)
        {
            SetRingWindData(vecRings, afBase);
            return;
        }
        bool bSkipped = false;
        const int L = ApplyRingWindLevelOffset(P, GetEffectiveInt(eWindVfxLevelOffset), bSkipped);
        if (bSkipped)
            ReportBranchMessage(c_nRingWindMessageLevelSkip);
        m_nWindLevel = L;
        OxaVec3 vecDirection(0.0f, 0.0f, 1.0f);
        if (L >= 1 && L <= 4)
        {
            // The node heads a level of its own: the model's level sizes count it.
            m_uBranchFlags |= c_uBranchWindLevelAssigned | c_uBranchFirstOfWindLevel;
            const OxaVec3 vecAnchor = m_sSkin.m_vecRings.empty() ? m_vecPos : m_sSkin.m_vecRings.front().m_vecPosition;
            WriteRingWindAnchor(afBase, L, EncodePackedWindVector(vecAnchor));
            vecDirection = GetRingWindDirection(*this);
        }
        const float fScale = GetEffectiveFloat(eWindVfxInheritedWeightScale) * (IsExtension() ? 2.0f : 1.0f);
        WriteRingWindLevelBlocks(*this, vecRings, afBase, L, pWindNode, eWindVfxWeight, fScale,
                                 EncodePackedDirection(vecDirection));
    }
    else if (nWindType == eWindTypeLumberyard)
    {
        if (!GetEffectiveBool(eWindLumberyardApply) || P >= 4)
        {
            SetRingWindData(vecRings, afBase);
            return;
        }
        if (bLevelZero)
        {
            m_nWindLevel = P + 1;
            m_uBranchFlags |= c_uBranchWindLevelAssigned;
        }
        // Every record carries the anchor of the node's level in its base.
        const int L = m_nWindLevel;
        OxaVec3 vecDirection(0.0f, 0.0f, 1.0f);
        if (L >= 1 && L <= 4)
        {
            WriteRingWindAnchor(afBase, L, EncodePackedWindVector(m_vecPos));
            vecDirection = GetRingWindDirection(*this);
        }
        WriteRingWindLevelBlocks(*this, vecRings, afBase, L, pWindNode, eWindLumberyardWeight,
                                 IsExtension() ? 2.0f : 1.0f, EncodePackedDirection(vecDirection));
        m_uBranchFlags |= c_uBranchFirstOfWindLevel;
    }
    else if (nWindType == eWindTypeGames)
    {
        SetRingWindData(vecRings, afBase);
        if (!GetEffectiveBool(eWindGamesApply) || P > 1)
            return;
        if (bLevelZero)
        {
            bool bSkipped = false;
            m_nWindLevel = ApplyRingWindLevelOffset(P, GetEffectiveInt(eWindGamesLevelOffset), bSkipped);
            if (bSkipped)
                ReportBranchMessage(c_nRingWindMessageLevelSkip);
            m_uBranchFlags |= c_uBranchFirstOfWindLevel;
        }
        const float fPackedDirection = EncodePackedDirection(GetRingWindDirection(*this));
        if (P == 0 && m_nWindLevel == 1)
        {
            m_uBranchFlags |= c_uBranchWindLevelAssigned | c_uBranchFirstOfWindLevel;
            afBase[8] = fPackedDirection;
            afBase[9] = EncodePackedDirection(OxaVec3(0.0f, 0.0f, 1.0f));
            afBase[10] = 0.0f;
            afBase[11] = 0.0f;
        }
        else if (m_nWindLevel == 2)
        {
            m_uBranchFlags |= c_uBranchWindLevelAssigned | c_uBranchFirstOfWindLevel;
            afBase[9] = fPackedDirection;
            afBase[11] = 0.0f;
        }
        // The weight along the branch: set by a curve, or grown with the arc length ("Anatomical").
        const bool bAnatomical = GetEffectiveChoice(eWindGamesWeightStyle) == c_nRingWindGamesAnatomical;
        const float fValue = GetEffectiveFloat(eWindGamesWeightValue);
        const float fAmount = GetEffectiveFloat(eWindGamesWeightAmount);
        const bool bAccumulates = 0.05f * fAmount > 0.0f && m_fStartRadius > 0.0f;
        float a = 0.0f;
        for (size_t j = 0; j < vecRings.size(); ++j)
        {
            SFrameVertex& sRing = vecRings[j];
            float* w = sRing.m_aWindData;
            std::copy(afBase, afBase + c_nRingWindValues, w);
            float g = 0.0f;
            if (!bAnatomical)
            {
                g = fValue * EvaluatePropertyCurve(eWindGamesWeightValue, sRing.m_fT);
                a = 0.0f;
            }
            else if (j == 0 || !bAccumulates)
                a = 0.0f;
            else
            {
                a += (sRing.m_fDistance - vecRings[j - 1].m_fDistance) * fAmount * 0.05f;
                g = EvaluatePropertyCurve(eWindGamesWeightAmount, a);
            }
            g = std::clamp(g, 0.0f, 1.0f);
            if (m_nWindLevel == 2)
            {
                w[7] = g;
                w[11] = a;
            }
            else if (m_nWindLevel == 1)
            {
                w[3] = g;
                w[10] = a;
            }
        }
        m_uBranchFlags |= c_uBranchFirstOfWindLevel;
    }
    else if (nWindType < eWindTypeGames)
    {
        // The legacy wind uses the first four values only; the others stay as laid out.
        const float afLegacy[4] = {pWindNode != nullptr ? afBase[0] : 0.0f, pWindNode != nullptr ? afBase[1] : 0.0f,
                                   pWindNode != nullptr ? afBase[2] : 0.0f, pWindNode != nullptr ? afBase[3] : 0.0f};
        if (!GetEffectiveBool(eWindLegacyApply) || P >= 2)
        {
            for (SFrameVertex& sRing : vecRings)
                std::copy(afLegacy, afLegacy + 4, sRing.m_aWindData);
            return;
        }
        m_nWindLevel = P + 1;
        m_uBranchFlags |= c_uBranchFirstOfWindLevel;
        const float fRotation = GetEffectiveFloat(eWindLegacyRotation);
        const float fTheta = 360.0f * fRotation * c_fRingWindRadians;
        OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
        for (const SFrameVertex& sRing : vecRings)
            vecSum += sRing.m_vecAxisA * std::cos(fTheta) + sRing.m_vecAxisB * std::sin(fTheta);
        vecSum.Normalize();
        const float D = EncodePackedDirection(vecSum);
        const float w0 = GetEffectiveFloat(eWindLegacyWeight);
        float afValues[4] = {w0, D, 0.0f, 0.0f};
        if (P == 1)
        {
            afValues[0] = afLegacy[0];
            afValues[1] = afLegacy[1];
            afValues[2] = w0;
            afValues[3] = D;
        }
        // The weight is packed in thousandths with the fraction of the rotation behind the point.
        const float fRotationFraction = std::fabs(fRotation) - std::trunc(std::fabs(fRotation));
        for (SFrameVertex& sRing : vecRings)
        {
            const float c = std::max(0.0f, EvaluatePropertyCurve(eWindLegacyWeight, sRing.m_fT));
            std::copy(afValues, afValues + 4, sRing.m_aWindData);
            const float fPacked = std::trunc(c * w0 * 1000.0f) + fRotationFraction;
            if (m_nWindLevel == 2)
                sRing.m_aWindData[2] = fPacked;
            else if (m_nWindLevel == 1)
                sRing.m_aWindData[0] = fPacked;
        }
    }
    // Other wind types keep the wind data of the layout.
}
