// The spine node's bones for the model's bone hierarchy: each part of the spine (main spine and fork sides) cut
// into bones at the boundaries of the "Physics:Bones" curve, with masses from the volume and density of the
// branch and frond geometry they cover, and the bone each child hangs under.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// The most bones one node asks for (the range of "Physics:Bones").
constexpr double c_dMaxSpineBones = 100000.0;

// The last bone of the list starting at or before t; null before the first (or for an empty list).
template <class TBone> TBone* LastSpineBoneStartingBy(const std::vector<TBone>& vecBones, float t)
{
    TBone* pFound = nullptr;
    for (const auto& sBone : vecBones)
    {
        if (sBone.m_fStartParameter > t)
            break;
        pFound = const_cast<TBone*>(&sBone);
    }
    return pFound;
}

bool SpineSkinHasVertices(const std::unique_ptr<CSkin>& pSkin)
{
    return pSkin != nullptr && pSkin->m_uiNumVertices > 0;
}
} // namespace

bool CSpineNode::HasLeafStyleFronds() const
{
    return GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesFrond) &&
           GetNodeEffectiveBool(*this, eSpineRecordGeometryTypesLeafStyleFronds);
}

int CSpineNode::ComputeBoneCount() const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[eSpineRecordPhysicsBones];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    if (GetNodeEffectiveOption(*this, eSpineRecordPhysicsBoneStyle) != 1)
        return std::max(GetNodeEffectiveInt(*this, eSpineRecordPhysicsBones), 0);
    // "Relative": bones per 25 units of the unscaled length, in double so that a tiny scale cannot overflow.
    const double dBones = static_cast<double>(sSlot.nValue) + (pEdit != nullptr ? pEdit->fOffset : 0.0f);
    const double dScale = GetEffectiveSizeScalar();
    const double dLength = dScale != 0.0 ? static_cast<double>(m_fTotalLength) / dScale : 0.0;
    const double dCurve = EvaluateSpineProfile(eSpineRecordLevelOfDetailBones, 0.0f);
    const double dCount = std::max(0.0, dLength * dBones * 0.04 * dCurve + 0.5);
    if (!std::isfinite(dCount))
        return 0;
    return static_cast<int>(std::min(dCount, c_dMaxSpineBones));
}

const SBone& CSpineNode::FindModelBone(const SBone& sCopy) const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    // The model numbers its records by creation: record i holds ID i while the pass that made them stands.
    if (pModel != nullptr && sCopy.m_nID > 0 && static_cast<size_t>(sCopy.m_nID) < pModel->m_vecBones.size())
        if (const SBone* pBone = pModel->m_vecBones[static_cast<size_t>(sCopy.m_nID)].get();
            pBone != nullptr && pBone->m_nID == sCopy.m_nID)
            return *pBone;
    return sCopy;
}

void CSpineNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const size_t nChildren = GetChildObjectCount();
    const auto clearBones = [this] {
        for (SSpineLod& sLod : m_vecLods)
            for (std::unique_ptr<SSpinePart>& pPart : sLod.m_apParts)
                if (pPart != nullptr)
                    pPart->m_vecBones.clear();
    };
    const auto visitAll = [&](SBone* pBone) {
        for (size_t i = 0; i < nChildren; ++i)
            if (CNode* pChild = GetChildNode(i))
                pChild->BuildBones(pBone, bFlag, fValue);
    };

    // Every node's bones come from this pass: bones a pass left behind would carry IDs the model hands out again.
    clearBones();
    if (m_vecLods.empty() || !IsShownWithAncestors(false) || pModel == nullptr)
    {
        visitAll(pParentBone);
        return;
    }
    SSpineLod& sLod = m_vecLods.front();
    const bool bUseFronds = GetNodeEffectiveBool(*this, eSpineRecordPhysicsUseFrondGeometry);
    const bool bBranchAllowed = (sLod.m_uiGeometryFlags & c_uGeometryNoBranch) == 0;
    const bool bFrondAllowed = (sLod.m_uiGeometryFlags & c_uGeometryNoFronds) == 0 && bUseFronds;
    const auto branchFlag = [&](const SSpinePart& sPart) { return bBranchAllowed && SpineSkinHasVertices(sPart.m_pBranchSkin); };
    const auto frondFlag = [&](const SSpinePart& sPart) {
        return bFrondAllowed && (SpineSkinHasVertices(sPart.m_pFrondSkin) || SpineSkinHasVertices(sPart.m_pFrondMeshSkin));
    };

    const int nCount = ComputeBoneCount();
    const SSpinePart* pMain = sLod.m_apParts[0].get();
    if (nCount == 0 || pMain == nullptr || (!branchFlag(*pMain) && !frondFlag(*pMain)))
    {
        visitAll(pParentBone);
        return;
    }

    // The boundaries along the spine, shared by all parts.
    std::vector<float> vecBounds;
    {
        const OxaBezierSpline* pGeneratorCurve = nullptr;
        if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eSpineRecordPhysicsBones);
            pProperty != nullptr && pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            pCurve->AllocateProfileSpline();
            pGeneratorCurve = pCurve->FindProfileSpline();
        }
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordPhysicsBones].nEditIndex);
        const OxaBezierSpline* pCurve = pEdit != nullptr && pEdit->pProfile != nullptr ? pEdit->pProfile : pGeneratorCurve;
        const OxaBezierSpline* pSecond = pCurve == pGeneratorCurve ? nullptr : pGeneratorCurve;
        if (pCurve != nullptr)
            pCurve->ComputeDistribution(static_cast<unsigned>(nCount), vecBounds, pSecond);
        else
            for (int n = 0; n <= nCount; ++n)
                vecBounds.push_back(static_cast<float>(n) / static_cast<float>(nCount));
    }
    const float fLengthScalar = GetNodeEffectiveFloat(*this, eSpineRecordPhysicsLengthScalar);
    for (float& fBound : vecBounds)
        fBound *= fLengthScalar;

    // Bone points are measured from the sink: the same shift the spine queries make.
    const OxaVec3 vecOrigin = pMain->m_vecPoints.size() > 1 ? pMain->m_vecPoints[1].m_vecAxisC * GetScaledSink()
                                                            : OxaVec3(0.0f, 0.0f, 0.0f);
    const float fDensity = GetNodeEffectiveFloat(*this, eSpineRecordPhysicsDensity);
    const float fRadiusScalar = GetNodeEffectiveFloat(*this, eSpineRecordPhysicsRadiusScalar);
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;

    // The model's records of each part's bones (the parts keep copies) and the bone a part's first bone hangs
    // under.
    std::vector<SBone*> avecModelBones[3];
    SBone* apIncoming[3] = {pParentBone, pParentBone, pParentBone};
    const int nParts = bForked ? 3 : 1;
    for (int k = 0; k < nParts; ++k)
    {
        if (k > 0 && !avecModelBones[0].empty())
            apIncoming[k] = avecModelBones[0].back();
        SSpinePart* pPart = sLod.m_apParts[k].get();
        if (pPart == nullptr)
            continue;
        const std::vector<SFrameVertex>& vecPoints = pPart->m_vecPoints;
        const bool bBranch = branchFlag(*pPart);
        const bool bFrond = frondFlag(*pPart);
        if (vecPoints.size() < 2 || (!bBranch && !bFrond))
            continue;
        const float fBranchDensity = bBranch ? fDensity : 0.0f;
        const float fFrondDensity = bFrond ? fDensity : 0.0f;
        pPart->m_vecBones.reserve(vecBounds.size());
        SBone* pCurrent = apIncoming[k];
        size_t s = 0;
        for (float& fBound : vecBounds)
        {
            size_t m = s;
            for (size_t j = s; j < vecPoints.size() && vecPoints[j].m_fT <= fBound; ++j)
                m = j;
            if (m == s)
                continue;
            // The main part used this boundary: the fork sides must not cut there again.
            if (k == 0)
                fBound = 0.0f;
            size_t e = m;
            while (e + 1 < vecPoints.size() && (vecPoints[e].m_uFlags & 1u) != 0)
                ++e;

            float fMass = 0.0f;
            for (size_t j = s; j < e; ++j)
            {
                const SFrameVertex& p = vecPoints[j];
                const SFrameVertex& q = vecPoints[j + 1];
                const float c = EvaluateSpineProfile(eSpineRecordPhysicsDensity, p.m_fT);
                const float w = EvaluateSpineProfile(eSpineRecordPhysicsRadiusScalar, p.m_fT);
                const float r = 0.5f * (p.m_fRadius + q.m_fRadius) * w * fRadiusScalar;
                fMass += fBranchDensity * c * 3.1415927f * r * r * (q.m_vecPosition - p.m_vecPosition).Length() +
                         c * fFrondDensity * sLod.m_fFrondHalfWidth * pPart->m_fFrondLength * (q.m_fT - p.m_fT);
            }
            float fRadius = 0.0f;
            if (bBranch)
                fRadius = std::max(vecPoints[e].m_fRadius, vecPoints[s].m_fRadius);
            if (bFrond)
                fRadius = std::max(fRadius, sLod.m_fFrondHalfWidth);
            if (fRadius == 0.0f)
                fRadius = pPart->m_fLength * 0.05f;
            fRadius *= EvaluateSpineProfile(eSpineRecordPhysicsRadiusScalar, vecPoints[s].m_fT) * fRadiusScalar;

            SBone* pBone = pModel->AddBone(pCurrent);
            pBone->m_vecStart = vecPoints[s].m_vecPosition - vecOrigin;
            pBone->m_vecEnd = vecPoints[e].m_vecPosition - vecOrigin;
            pBone->m_fRadius = fRadius;
            pBone->m_fWeight = fMass > 0.0001f && std::isfinite(fMass) ? fMass : 0.0001f;
            pBone->m_bBreakable = false;
            pBone->m_fStartParameter = vecPoints[s].m_fT;
            SBone sCopy = *pBone;
            sCopy.m_vecChildren.clear();
            pPart->m_vecBones.push_back(sCopy);
            avecModelBones[k].push_back(pBone);
            pCurrent = pBone;
            s = e;
            if (s + 1 >= vecPoints.size())
                break;
        }
    }

    // Each child hangs under the bone of its part that covers its attachment; before the part's first bone (or
    // on a part without bones) under the bone the part started from.
    for (size_t i = 0; i < nChildren; ++i)
    {
        CNode* pChild = GetChildNode(i);
        if (pChild == nullptr)
            continue;
        const float a = pChild->GetAbsoluteStartPercent() + pChild->GetPlacementOffset(ePlacementEditPosition);
        int k = 0;
        if (bForked && a > m_fBifurcationSpot)
            k = (pChild->m_uiSeedId & 1u) != 0 ? 2 : 1;
        SBone* pBone = apIncoming[k];
        const std::vector<SBone>* pCopies = sLod.m_apParts[k] != nullptr ? &sLod.m_apParts[k]->m_vecBones : nullptr;
        if (pCopies != nullptr && pCopies->size() == avecModelBones[k].size())
            for (size_t j = 0; j < pCopies->size() && (*pCopies)[j].m_fStartParameter <= a; ++j)
                pBone = avecModelBones[k][j];
        pChild->BuildBones(pBone, bFlag, fValue);
    }
}

int CSpineNode::GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const
{
    if (!m_vecLods.empty())
    {
        const SSpineLod& sLod = m_vecLods.front();
        int k = 0;
        if ((m_uiSpineFlags & c_uSpineBifurcated) != 0 && fPosition > m_fBifurcationSpot)
            k = (uiChildSeedId & 1u) != 0 ? 2 : 1;
        if (const SSpinePart* pPart = sLod.m_apParts[k].get(); pPart != nullptr)
            if (const SBone* pBone = LastSpineBoneStartingBy(pPart->m_vecBones, fPosition); pBone != nullptr &&
                                                                                       pBone->m_nID != 0)
                return pBone->m_nID;
    }
    return CNode::GetBoneAt(uiChildSeedId, fPosition, fEditOffset);
}

void CSpineNode::GetBones(int nLod, std::vector<SBone>& vecBones)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size() || IsHiddenOrConcealed() ||
        TestState(c_uiStateCulled))
        return;
    const SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
    for (int k = 0; k < GetPartCount(); ++k)
        if (const SSpinePart* pPart = sLod.m_apParts[k].get())
            for (const SBone& sBone : pPart->m_vecBones)
                vecBones.push_back(FindModelBone(sBone));
}

int CSpineNode::GetBoneCount(int nLod)
{
    if (nLod < 0 || static_cast<size_t>(nLod) >= m_vecLods.size() ||
        TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) || IsHiddenOrConcealed() ||
        (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed()))
        return 0;
    size_t nBones = 0;
    const SSpineLod& sLod = m_vecLods[static_cast<size_t>(nLod)];
    for (int k = 0; k < GetPartCount(); ++k)
        if (const SSpinePart* pPart = sLod.m_apParts[k].get())
            nBones += pPart->m_vecBones.size();
    return static_cast<int>(nBones);
}
