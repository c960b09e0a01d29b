// The branch's bones for the bone hierarchy (one per run of spine segments, with a volume weight for
// physics), the bone at a position along the branch and the bend angles along the spine.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "oxacommon/OxaBezierSpline.h"

#include <algorithm>
#include <cmath>

namespace
{
// The most bones one branch asks for (the range of "Physics:Bones").
constexpr double c_dMaxBones = 100000.0;

float SpineBendAngle(const OxaVec3& u, const OxaVec3& v)
{
    const float r = u.Length() * v.Length();
    if (r == 0.0f)
        return 0.0f;
    const float c = Dot(u, v) / r;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}

// The last bone starting at or before the position; null before the first.
const SBone* FindBoneAt(const std::vector<SBone>& vecBones, float fPosition)
{
    const SBone* pFound = nullptr;
    for (const SBone& sBone : vecBones)
    {
        if (sBone.m_fStartParameter > fPosition)
            break;
        pFound = &sBone;
    }
    return pFound;
}

// The model's record of a bone the node keeps a copy of; the passed-in bone when there is none.
SBone* FindModelBone(CTreeModel* pModel, const SBone* pCopy, SBone* pFallback)
{
    if (pModel == nullptr || pCopy == nullptr)
        return pFallback;
    for (const std::unique_ptr<SBone>& pBone : pModel->m_vecBones)
        if (pBone != nullptr && pBone->m_nID == pCopy->m_nID)
            return pBone.get();
    return pFallback;
}
} // namespace

int CBranchNode::ComputeBoneCount() const
{
    const int nBones = GetEffectiveInt(eBranchRecordPhysicsBones);
    if (GetEffectiveChoice(eBranchRecordPhysicsBoneStyle) == 0)
        return std::max(nBones, 0);
    // Proportional: the bones per unit of the node's size, in double so that a tiny size cannot overflow.
    const double dSize = GetEffectiveSizeScalar();
    const double dRatio = dSize != 0.0 ? static_cast<double>(m_fSpineLength) / dSize : 0.0;
    const double dCount = std::max(0.0, dRatio * static_cast<double>(nBones) + 0.5);
    if (!std::isfinite(dCount))
        return 0;
    return static_cast<int>(std::min(dCount, c_dMaxBones));
}

void CBranchNode::PrepareBones()
{
    m_vecPreparedBones.clear();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (!IsShownWithAncestors(false))
    {
        m_ePreparedBones = EPreparedBones::ePassedIn;
        return;
    }
    if (GetEffectiveBool(eBranchRecordDecoratorEnabled))
    {
        m_ePreparedBones = EPreparedBones::eDecorator;
        return;
    }

    const int nCount = ComputeBoneCount();
    const bool bEmpty = (m_sSkin.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;
    const bool bAttached = IsSubDSkin() && m_pSubDAttachment != nullptr && m_pSubDAttachment->HasFailed();
    if (nCount < 1 || bEmpty || bAttached || pModel == nullptr)
    {
        m_ePreparedBones = EPreparedBones::ePassedInCleared;
        return;
    }

    const float L = GetEffectiveFloat(eBranchRecordPhysicsRadiusScalar);
    const float S = GetEffectiveFloat(eBranchRecordPhysicsLengthScalar);
    const float D = GetEffectiveFloat(eBranchRecordPhysicsDensity);
    std::vector<float> vecSamples;
    {
        const OxaBezierSpline* pCurve = GetGeneratorCurve(eBranchRecordPhysicsBones);
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eBranchRecordPhysicsBones].nEditIndex);
        const OxaBezierSpline* pEditCurve = pEdit != nullptr ? pEdit->pProfile : nullptr;
        OxaBezierSpline sFlat;
        sFlat.SetPreset(1);
        if (pCurve == nullptr)
        {
            pCurve = pEditCurve != nullptr ? pEditCurve : &sFlat;
            pEditCurve = nullptr;
        }
        pCurve->ComputeDistribution(static_cast<unsigned>(nCount), vecSamples, pEditCurve);
    }
    for (float& fSample : vecSamples)
        fSample *= S;

    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.size() <= 1)
    {
        m_ePreparedBones = EPreparedBones::eNoSpine;
        return;
    }
    size_t e = 0;
    for (const float a : vecSamples)
    {
        size_t f = e;
        for (size_t k = e; k < vecSpine.size() && vecSpine[k].m_fT <= a; ++k)
            f = k;
        if (f == e)
            continue;
        float fWeight = 0.0f;
        for (size_t k = e; k < f; ++k)
        {
            const float t = vecSpine[k].m_fT;
            const float rbar = 0.5f * (vecSpine[k].m_fRadius + vecSpine[k + 1].m_fRadius);
            const float r = rbar * EvaluatePropertyCurve(eBranchRecordPhysicsRadiusScalar, t) * L;
            fWeight += EvaluatePropertyCurve(eBranchRecordPhysicsDensity, t) * D * 3.1415927f * r * r *
                       (vecSpine[k + 1].m_vecPosition - vecSpine[k].m_vecPosition).Length();
        }
        float fRadius = std::max(vecSpine[e].m_fRadius, vecSpine[f].m_fRadius);
        if (fRadius == 0.0f)
            fRadius = 0.05f * m_sSkin.m_fLength;
        fRadius *= EvaluatePropertyCurve(eBranchRecordPhysicsRadiusScalar, vecSpine[e].m_fT) * L;

        SBone& sBone = m_vecPreparedBones.emplace_back();
        sBone.m_vecStart = vecSpine[e].m_vecPosition;
        sBone.m_vecEnd = vecSpine[f].m_vecPosition;
        sBone.m_fRadius = fRadius;
        sBone.m_fWeight = fWeight <= 0.0001f || !std::isfinite(fWeight) ? 0.0001f : fWeight;
        sBone.m_fStartParameter = vecSpine[e].m_fT;
        e = f;
    }
    m_ePreparedBones = EPreparedBones::eOwn;
}

void CBranchNode::ForgetPreparedBones()
{
    m_ePreparedBones = EPreparedBones::eNone;
    m_vecPreparedBones.clear();
}

void CBranchNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const size_t nChildren = GetChildObjectCount();
    const auto recurse = [&](const auto& chooseBone) {
        for (size_t i = 0; i < nChildren; ++i)
            if (CNode* pChild = GetChildNode(i))
                pChild->BuildBones(chooseBone(*pChild), bFlag, fValue);
    };
    const auto passedIn = [pParentBone](const CNode&) { return pParentBone; };
    std::vector<SBone>& vecBones = m_sSkin.m_vecBones;

    if (m_ePreparedBones == EPreparedBones::eNone)
        PrepareBones();
    const EPreparedBones ePrepared = m_ePreparedBones;
    m_ePreparedBones = EPreparedBones::eNone;
    switch (ePrepared)
    {
    case EPreparedBones::ePassedIn:
        recurse(passedIn);
        return;
    case EPreparedBones::ePassedInCleared:
        vecBones.clear();
        recurse(passedIn);
        return;
    case EPreparedBones::eNoSpine:
        vecBones.clear();
        return;
    case EPreparedBones::eDecorator: {
        // The parent's bones were built before this node is reached: they are read here, not prepared.
        CNode* pParent = GetParentNode();
        CNode* pOwner = pParent != nullptr ? pParent->GetOwningBranch() : nullptr;
        auto* pBranchParent = pOwner != nullptr && pOwner != this && pOwner->IsBranchType()
                                  ? static_cast<CBranchNode*>(pOwner)
                                  : nullptr;
        if (pBranchParent != nullptr)
            vecBones = pBranchParent->m_sSkin.m_vecBones;
        const float fParentLength = pBranchParent != nullptr ? pBranchParent->GetSkinLength() : 0.0f;
        const float fRatio = fParentLength != 0.0f ? GetSkinLength() / fParentLength : 0.0f;
        recurse([&](const CNode& child) {
            return FindModelBone(pModel, FindBoneAt(vecBones, child.GetClampedStartPercent() * fRatio), pParentBone);
        });
        return;
    }
    default:
        break;
    }

    // The bones take their ids (and the model its records) here, in walk order.
    vecBones.clear();
    std::vector<SBone*> vecModelBones;
    SBone* pCurrentParent = pParentBone;
    for (const SBone& sPrepared : m_vecPreparedBones)
    {
        SBone* pBone = pModel->AddBone(pCurrentParent);
        pBone->m_vecStart = sPrepared.m_vecStart;
        pBone->m_vecEnd = sPrepared.m_vecEnd;
        pBone->m_fRadius = sPrepared.m_fRadius;
        pBone->m_fWeight = sPrepared.m_fWeight;
        pBone->m_fStartParameter = sPrepared.m_fStartParameter;
        SBone sCopy = *pBone;
        sCopy.m_vecChildren.clear();
        vecBones.push_back(sCopy);
        vecModelBones.push_back(pBone);
        pCurrentParent = pBone;
    }
    m_vecPreparedBones.clear();
    recurse([&](const CNode& child) -> SBone* {
        const float fPosition = child.GetClampedStartPercent();
        SBone* pFound = pParentBone;
        for (size_t i = 0; i < vecBones.size() && vecBones[i].m_fStartParameter <= fPosition; ++i)
            pFound = vecModelBones[i];
        return pFound;
    });
}

int CBranchNode::GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const
{
    const float fOwnEdit = GetPlacementOffset(ePlacementEditPosition);
    if (GetEffectiveBool(eBranchRecordDecoratorEnabled))
    {
        const CNode* pParent = GetParentNode();
        if (pParent != nullptr)
        {
            const float fParentLength = pParent->GetSkinLength();
            const float fRatio = fParentLength != 0.0f ? GetSkinLength() / fParentLength : 0.0f;
            const int nBone = pParent->GetBoneAt(m_uiSeedId, fPosition * fRatio + fOwnEdit, fOwnEdit);
            if (nBone != 0)
                return nBone;
        }
    }
    else
    {
        const std::vector<SBone>& vecBones = m_sSkin.m_vecBones;
        if (fPosition > 0.0f && !vecBones.empty() && fPosition >= vecBones.front().m_fStartParameter)
        {
            const SBone* pBone = FindBoneAt(vecBones, fPosition);
            if (pBone != nullptr && pBone->m_nID != 0)
                return pBone->m_nID;
        }
    }
    return CNode::GetBoneAt(uiChildSeedId, fPosition, fEditOffset);
}

void CBranchNode::GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    const size_t n = vecSpine.size();
    if (n < 3)
        return;
    vecBends.assign(n, {0.0f, 0.0f});
    vecBends.back() = {1.0f, 0.0f};
    for (size_t i = 1; i + 1 < n; ++i)
        vecBends[i] = {vecSpine[i].m_fT,
                       SpineBendAngle(vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition,
                                      vecSpine[i + 1].m_vecPosition - vecSpine[i].m_vecPosition)};
}
