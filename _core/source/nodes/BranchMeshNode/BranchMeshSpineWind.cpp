// The wind of a branch mesh taken from the spines grown below it ("Wind:Compute weights from spines"): invisible
// "Spine only" branches lend each mesh vertex the wind record of the nearest spine point, or of the branch the
// artist assigned to the vertex by hand, scaled by the assignment's weight.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/VertexEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// "Skin:Type" item 3: a branch that grows only its spine.
constexpr int c_nSkinTypeSpineOnly = 3;
// Kinds of an assignment record.
constexpr int c_nRigExcluded = 1;
constexpr int c_nRigAssigned = 2;

// Wind types 0 to 5 keep an integer part in thousands and a fraction in one value: the weight scales the thousands
// and keeps the fraction. A value that is not finite or whose thousands leave the int range is kept as it is.
float ScalePackedWind(float x, float w)
{
    if (!std::isfinite(x))
        return x;
    const float f = x - std::trunc(x);
    const float i = x - f;
    const float fScaled = (i / 1000.0f) * w * 1000.0f;
    if (!std::isfinite(fScaled) || fScaled >= 2147483648.0f || fScaled < -2147483648.0f)
        return x;
    return f + static_cast<float>(static_cast<int>(fScaled));
}

// Scales the part of a wind record that a branch of wind level c (1..4) contributes, by the wind type.
void ScaleWindByWeight(float* pWind, int nWindType, int c, float w)
{
    if (nWindType == 6)
    {
        if (c == 1)
        {
            pWind[3] *= w;
            pWind[10] *= w;
        }
        else if (c == 2)
        {
            pWind[7] *= w;
            pWind[11] *= w;
        }
    }
    else if (nWindType == 7)
    {
        if (c >= 1 && c <= 4)
            pWind[3 * c - 1] *= w;
    }
    else if (nWindType >= 0 && nWindType <= 5)
    {
        if (c == 1)
            pWind[0] = ScalePackedWind(pWind[0], w);
        else if (c == 2)
            pWind[2] = ScalePackedWind(pWind[2], w);
    }
}
} // namespace

void CBranchMeshNode::CollectWindSpineBranches(CNode* pNode, std::vector<CBranchNode*>& vecBranches)
{
    if (pNode == nullptr)
        return;
    if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        pBranch != nullptr && GetNodeEffectiveOption(*pBranch, eBranchRecordSkinType) == c_nSkinTypeSpineOnly)
        vecBranches.push_back(pBranch);
    const size_t nChildren = pNode->GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        CollectWindSpineBranches(pNode->GetChildNode(i), vecBranches);
}

void CBranchMeshNode::ComputeWindFromSpines(int nLevel)
{
    // 1.
    const int nMode = GetNodeEffectiveOption(*this, eBranchMeshRecordWindComputeWeightsFromSpines);
    if (nMode == 0 || m_pGenerator == nullptr)
        return;
    SMeshNodeRecord* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 2.
    m_pGenerator->m_bWindFromSpines = true;
    // 3. The candidates grow under the highest branch mesh node of the chain the node stands in.
    CNode* pRoot = this;
    for (CNode* p = GetParentNode(); p != nullptr && p->IsBranchMeshType(); p = p->GetParentNode())
        pRoot = p;
    std::vector<CBranchNode*> vecCandidates;
    const size_t nChildren = pRoot->GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
        CollectWindSpineBranches(pRoot->GetChildNode(i), vecCandidates);
    if (vecCandidates.empty())
        return;
    // 4. The editor only keeps assignments the artist made; without one every vertex is a best guess.
    CVertexEditor* pEditor = GetVertexEditor(0, nLevel, false);
    const auto isCandidate = [&vecCandidates](const CNode* p) {
        return std::find(vecCandidates.begin(), vecCandidates.end(), p) != vecCandidates.end();
    };
    if (pEditor != nullptr)
    {
        // A branch that was removed or regrown since leaves the map: its entry would name a stale node.
        for (auto it = pEditor->m_mapRigBranches.begin(); it != pEditor->m_mapRigBranches.end();)
            it = isCandidate(it->second) ? std::next(it) : pEditor->m_mapRigBranches.erase(it);
    }
    if (pEditor != nullptr)
        for (const SVertexRigRecord& r : pEditor->m_vecRigRecords)
        {
            if (static_cast<int>(r.fAction) != c_nRigAssigned || pEditor->m_mapRigBranches.count(r.guidNode) != 0)
                continue;
            for (CBranchNode* pCandidate : vecCandidates)
            {
                CGenerator* pGenerator = pCandidate->m_pGenerator;
                if (pGenerator == nullptr || !(pGenerator->GetGuid() == r.guidGenerator))
                    continue;
                for (CNode* pInstance : pGenerator->m_vecNodes)
                    if (auto* pBranch = dynamic_cast<CBranchNode*>(pInstance);
                        pBranch != nullptr && pBranch->GetGuid() == r.guidNode)
                    {
                        pEditor->m_mapRigBranches[r.guidNode] = pBranch;
                        break;
                    }
                break;
            }
        }
    // 5.
    const CTreeModel* pModel = m_pGenerator->GetTreeModel();
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
    CSkin& skin = pRecord->m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        const SVertexRigRecord* pRig =
            pEditor != nullptr && v < pEditor->m_vecRigRecords.size() ? &pEditor->m_vecRigRecords[v] : nullptr;
        const int nKind = pRig != nullptr ? static_cast<int>(pRig->fAction) : 0;
        if (nKind == c_nRigExcluded)
            continue;
        const OxaVec3 vecPosition = skin.m_pVertices[v].in_vPosition.GetXYZ();
        SFrameVertex sGuess;
        bool bGuess = false;
        if (nMode == 1)
        {
            float fBest = std::numeric_limits<float>::max();
            for (CBranchNode* pCandidate : vecCandidates)
            {
                SFrameVertex sSample;
                float fDistance = 0.0f;
                if (pCandidate->FindClosestFrameVertex(nLevel, vecPosition, sSample, fDistance) &&
                    (!bGuess || fDistance < fBest))
                {
                    sGuess = sSample;
                    fBest = fDistance;
                    bGuess = true;
                }
            }
        }
        const float* pWind = bGuess ? sGuess.m_aWindData : nullptr;
        int nWindLevel = 0;
        SFrameVertex sAssigned;
        if (nKind == c_nRigAssigned && pEditor != nullptr)
        {
            const auto it = pEditor->m_mapRigBranches.find(pRig->guidNode);
            float fDistance = 0.0f;
            auto* pBranch = it != pEditor->m_mapRigBranches.end() ? dynamic_cast<CBranchNode*>(it->second) : nullptr;
            if (pBranch != nullptr && pBranch->FindClosestFrameVertex(nLevel, vecPosition, sAssigned, fDistance))
            {
                pWind = sAssigned.m_aWindData;
                nWindLevel = pBranch->GetWindLevel();
            }
        }
        if (pWind == nullptr)
            continue;
        float afWind[12];
        std::copy(pWind, pWind + 12, afWind);
        if (pRig != nullptr && pRig->fStrength < 1.0f && nWindLevel != 0)
            ScaleWindByWeight(afWind, nWindType, nWindLevel, pRig->fStrength);
        skin.m_pVertices[v].SetWindData(afWind);
    }
}
