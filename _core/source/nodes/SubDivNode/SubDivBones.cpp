// The SubDiv node's physics bones: a chain along its resampled frames, cut by the Physics settings, each weighed by
// the volume it spans; its children hang from the bone they grow from; and the bone at a parameter along it.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fSubDivBonePi = 3.1415927f;
constexpr float c_fSubDivBoneMinWeight = 0.0001f;
} // namespace

int CSubDivNode::ComputeBoneCount() const
{
    // The value and its edit come from a file: clamped to the record's range before anything is sized by it. The
    // Absolute style makes "Physics:Bones" a whole count, the Relative style a real rate: the slot holds it so.
    const SPropertyRecord& sRecord = GetPropertyRecords()[eSubDivRecordPhysicsBones];
    const bool bRelative = GetNodeEffectiveOption(*this, eSubDivRecordPhysicsBoneStyle) == 1;
    const double dValue = bRelative ? static_cast<double>(GetNodeEffectiveFloat(*this, eSubDivRecordPhysicsBones))
                                    : static_cast<double>(IntWithEdit(eSubDivRecordPhysicsBones));
    const double dBones = std::clamp(dValue, static_cast<double>(sRecord.m_fMin), static_cast<double>(sRecord.m_fMax));
    if (!bRelative)
        return static_cast<int>(std::max(dBones, 0.0));
    // Relative: one bone per 25 units of unscaled length at "Physics:Bones" 1.
    const double dScale = GetEffectiveSizeScalar();
    const double dRatio = dScale != 0.0 ? static_cast<double>(m_fLength) / dScale : 0.0;
    const double dCount = std::max(0.5 + 0.04 * dBones * dRatio, 0.0);
    if (!std::isfinite(dCount))
        return 0;
    return static_cast<int>(std::min(dCount, std::max(static_cast<double>(sRecord.m_fMax), 0.0)));
}

void CSubDivNode::BuildBones(SBone* pParentBone, bool bFlag, float fValue)
{
    if (m_pGenerator != nullptr && m_pGenerator->m_bDisabled)
        return;
    m_vecBones.clear();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const size_t nChildren = GetChildObjectCount();
    std::vector<SBone*> vecModelBones;
    const auto recurse = [&]() {
        for (size_t i = 0; i < nChildren; ++i)
        {
            CNode* pChild = GetChildNode(i);
            if (pChild == nullptr)
                continue;
            // The last bone starting at or before the child; the bone given to this node before the first.
            const float p = pChild->GetClampedStartPercent();
            SBone* pBone = pParentBone;
            for (size_t k = 0; k < m_vecBones.size() && m_vecBones[k].m_fStartParameter <= p; ++k)
                pBone = vecModelBones[k];
            pChild->BuildBones(pBone, bFlag, fValue);
        }
    };
    if (!IsShownWithAncestors(false))
    {
        recurse();
        return;
    }
    const int nCount = ComputeBoneCount();
    if (nCount <= 0 || m_vecCagePolygons.empty() || m_vecFrames.size() < 2 || pModel == nullptr)
    {
        recurse();
        return;
    }

    // The same shift as the frame query's sunk start.
    const OxaVec3 o = m_vecFrames[1].m_vecAxisC * GetScaledSink();
    std::vector<float> vecBounds;
    {
        const OxaBezierSpline* pCurve = FindRecordProfile(m_pGenerator, eSubDivRecordPhysicsBones);
        const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSubDivRecordPhysicsBones].nEditIndex);
        const OxaBezierSpline* pEditCurve = pEdit != nullptr ? pEdit->pProfile : nullptr;
        OxaBezierSpline sFlat;
        sFlat.SetPreset(1);
        if (pCurve == nullptr)
        {
            pCurve = pEditCurve != nullptr ? pEditCurve : &sFlat;
            pEditCurve = nullptr;
        }
        pCurve->ComputeDistribution(static_cast<unsigned>(nCount), vecBounds, pEditCurve);
    }
    const float fLengthScalar = GetNodeEffectiveFloat(*this, eSubDivRecordPhysicsLengthScalar);
    const float fDensity = GetNodeEffectiveFloat(*this, eSubDivRecordPhysicsDensity);
    const float fRadiusScalar = GetNodeEffectiveFloat(*this, eSubDivRecordPhysicsRadiusScalar);
    for (float& fBound : vecBounds)
        fBound *= fLengthScalar;

    const size_t nLast = m_vecFrames.size() - 1;
    size_t s = 0;
    SBone* pPrevious = pParentBone;
    for (const float fBound : vecBounds)
    {
        size_t k = s;
        while (k <= nLast && !(m_vecFrames[k].m_fT >= fBound))
            ++k;
        if (k > nLast)
        {
            k = nLast;
            if (s == nLast)
                continue;
        }
        if (k == s)
            continue;
        float fWeight = 0.0f;
        for (size_t m = s; m < k; ++m)
        {
            const float t = m_vecFrames[m].m_fT;
            const float h = 0.5f * (m_vecFrames[m].m_fRadius + m_vecFrames[m + 1].m_fRadius) *
                            ProfileValue(eSubDivRecordPhysicsRadiusScalar, t) * fRadiusScalar;
            fWeight += ProfileValue(eSubDivRecordPhysicsDensity, t) * fDensity * c_fSubDivBonePi * h * h *
                       (m_vecFrames[m + 1].m_vecPosition - m_vecFrames[m].m_vecPosition).Length();
        }
        float fRadius = std::max(m_vecFrames[s].m_fRadius, m_vecFrames[k].m_fRadius);
        if (fRadius == 0.0f)
            fRadius = 0.05f * m_fCageLength;
        fRadius *= ProfileValue(eSubDivRecordPhysicsRadiusScalar, m_vecFrames[s].m_fT) * fRadiusScalar;

        SBone* pBone = pModel->AddBone(pPrevious);
        pBone->m_vecStart = m_vecFrames[s].m_vecPosition - o;
        pBone->m_vecEnd = m_vecFrames[k].m_vecPosition - o;
        pBone->m_fRadius = fRadius;
        pBone->m_fWeight = fWeight >= c_fSubDivBoneMinWeight && std::isfinite(fWeight) ? fWeight : c_fSubDivBoneMinWeight;
        pBone->m_bBreakable = false;
        pBone->m_fStartParameter = m_vecFrames[s].m_fT;
        SBone sCopy = *pBone;
        sCopy.m_vecChildren.clear();
        m_vecBones.push_back(sCopy);
        vecModelBones.push_back(pBone);
        pPrevious = pBone;
        s = k;
    }
    recurse();
}

int CSubDivNode::GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const
{
    if (fPosition > 0.0f && !m_vecBones.empty() && fPosition >= m_vecBones.front().m_fStartParameter)
    {
        const SBone* pFound = &m_vecBones.front();
        for (const SBone& sBone : m_vecBones)
            if (sBone.m_fStartParameter <= fPosition)
                pFound = &sBone;
        if (pFound->m_nID != 0)
            return pFound->m_nID;
    }
    // The parent's bone where this node grows from it.
    return CNode::GetBoneAt(uiChildSeedId, fPosition, fEditOffset);
}
