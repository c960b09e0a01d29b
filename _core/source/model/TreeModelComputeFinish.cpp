// The end of a recomputation of the model, the growth pass over the computed node tree and the bone hierarchy.
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/Bone.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/Fan.h"

#include <GL/glew.h>
#include <omp.h>

void CTreeModel::IncludeUncomputedBounds()
{
    OxaBox box = GetBoundingBox();
    constexpr uint32_t c_uiGone = CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator == nullptr || pGenerator->IsHiddenOrConcealed())
            continue;
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsBatched())
        {
            if (pGenerator->m_pBatchedTemplate != nullptr && pGenerator->m_pBatchedTemplate->GetBoundingBox().IsValid())
                box.ExpandToInclude(pGenerator->m_pBatchedTemplate->GetBoundingBox());
            continue;
        }
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr && !pNode->TestState(c_uiGone) && !pNode->IsHiddenOrConcealed() &&
                pNode->GetBoundingBox().IsValid())
                box.ExpandToInclude(pNode->GetBoundingBox());
    }
    SetBoundingBox(box);
}

void CTreeModel::FinishCompute(bool bCollisionWanted)
{
    // The node computation grew the model's bounding box as it went; the rest of the tree joins it before the
    // bones read its height.
    IncludeUncomputedBounds();
    BuildBoneHierarchy();
    const int nGenerators = static_cast<int>(m_vecGenerators.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nGenerators; ++i)
        if (CGenerator* pGenerator = m_vecGenerators[static_cast<size_t>(i)])
        {
            // Nodes computed, edited or grown in this computation: the buffers are stale and every skin is
            // added again, not only those the buffer build would find changed.
            if (pGenerator->m_bBatchedRecompute)
            {
                pGenerator->m_bFullRefill = true;
                pGenerator->m_bGeometryChanged = true;
            }
            pGenerator->m_bBatchedRecompute = false;
        }
    if (!m_bSynchronousCompute)
        g_pSysApp->EndProgress();
    g_pSysApp->SetMultithreading(true);
    m_fComputeTimeMs = static_cast<float>(CGenerator::GetWallClockMs() - m_dComputeReferenceMs);
    m_bRecomputePending = false;
    m_bRebuild = false; // what the computation itself marked dirty is computed
    m_bComputeFinished = true;
    m_bLodDirty = true;
    if (m_pFan != nullptr)
        FillWindParameters(*m_pFan, m_sWindConfig);
    if (m_bWindScalesNeeded)
    {
        ComputeWindLevelScales();
        m_bWindScalesNeeded = true;
    }
    g_pSysApp->RequestRedrawAll();
    if (m_bDegradedLastTime && !m_bDegradedNow)
        m_bDegradedLastTime = false;
    for (const auto& [pNode, nAfter] : m_mapControlPointInserts)
        if (pNode != nullptr)
            pNode->SetSelected(true);
    m_mapControlPointInserts.clear();
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nGenerators; ++i)
        if (CGenerator* pGenerator = m_vecGenerators[static_cast<size_t>(i)])
            MergeMessages(&pGenerator->m_sMessageCollector);
    // The mesh converters' dot handles join the view here, on the GUI thread, never from the workers that
    // captured the regions; only the shown model's (a model computed for a file or an export gets none).
    if (g_pSysApp->GetActiveTreeModel(true) == this)
        for (CGenerator* pGenerator : m_vecGenerators)
            if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
                pGenerator->m_pTemplateNode->IsConversionToolsType())
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr)
                        static_cast<CConversionToolsNode*>(pNode)->CreateMissingHelpers();
    if (!g_pSysApp->IsDocumentWriteFlagSet() && g_pSysApp->GetHighlightSelectedGeneratorsNodes())
        m_bGeometryReady = false;
    m_bHasFirstCompute = true;
    if (bCollisionWanted && (m_bShadePruning || m_eCollisionQuality != 0))
        m_bCollisionPending = true;
    g_pSysApp->SetMultithreading(true);
    if (!g_pSysApp->IsTextEntryFocused())
        m_bAnimating = true;
    ++m_nFinishCount;
}

bool CTreeModel::ComputeGrowth()
{
    CNode* pRoot = FindRootNode();
    std::vector<CNode*> vecLevel;
    std::vector<CNode*> vecNext;
    vecLevel.reserve(10000);
    vecNext.reserve(10000);
    if (pRoot != nullptr)
        vecLevel.push_back(pRoot);
    bool bCancelled = false;
    while (!vecLevel.empty())
    {
        const int nNodes = static_cast<int>(vecLevel.size());
#pragma omp parallel for schedule(static) shared(bCancelled)
        for (int i = 0; i < nNodes; ++i)
        {
            if (omp_get_thread_num() == 0 && !m_bSynchronousCompute && !g_pSysApp->StepProgress(0, "Computing..."))
            {
#pragma omp atomic write
                bCancelled = true;
            }
            bool bStop = false;
#pragma omp atomic read
            bStop = bCancelled;
            if (bStop)
                continue;
            CNode* pNode = vecLevel[static_cast<size_t>(i)];
            pNode->ComputeGrowth();
            // The grown geometry is buffered again.
            pNode->SetState(CNode::c_uiStateInVertexBuffer, false);
        }
        if (bCancelled)
            return false;
        for (CNode* pNode : vecLevel)
        {
            if (CGenerator* pGenerator = pNode->GetGenerator())
                pGenerator->m_bBatchedRecompute = true;
            if (pNode->IsHiddenOrConcealed())
                continue;
            for (size_t k = 0; k < pNode->GetChildObjectCount(); ++k)
                if (CNode* pChild = pNode->GetChildNode(k))
                    vecNext.push_back(pChild);
        }
        vecLevel.swap(vecNext);
        vecNext.clear();
    }

    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsBatched() &&
            !pGenerator->IsHiddenOrConcealed() && pGenerator->m_pBatchedTemplate != nullptr)
        {
            pGenerator->m_bGeometryChanged = true;
            pGenerator->m_pBatchedTemplate->ComputeGrowth();
        }
    if (pRoot != nullptr)
        pRoot->PropagateHierachyValid(true, false);
    if (IsGlContextCurrent())
    {
        ResetAllVertexBuffers();
        m_bNeedsRedraw = true;
    }
    return true;
}

void CTreeModel::ResetAllVertexBuffers()
{
    glUseProgram(0);
    for (CForceObject* pForce : m_vecForces)
        if (pForce != nullptr)
            pForce->m_bRebuildMeshLods = true;
    m_bBuffersDirty = true;
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->ResetVertexBuffers(m_nLodCount);
    m_bSelectionBuffersDirty = true;
}

SBone* CTreeModel::AddBone(SBone* pParentBone)
{
    m_vecBones.push_back(std::make_unique<SBone>());
    SBone* pBone = m_vecBones.back().get();
    pBone->m_nID = g_nNextBoneId++;
    if (pParentBone != nullptr)
    {
        pBone->m_nParentID = pParentBone->m_nID;
        pParentBone->m_vecChildren.push_back(pBone);
    }
    return pBone;
}

namespace
{
// From this many branch nodes on, the bone hierarchy prepares them on all threads first.
constexpr size_t c_nParallelBoneBranches = 16;

// The tree's branch nodes with what BuildBones can work out from each alone prepared in parallel; none when the
// tree is small or the caller is a worker already (BuildBones then prepares each node as it comes to it).
std::vector<CBranchNode*> PrepareBranchBones(CNode& root)
{
    std::vector<CBranchNode*> vecBranches;
    if (omp_in_parallel())
        return vecBranches;
    std::vector<CNode*> vecStack{&root};
    while (!vecStack.empty())
    {
        CNode* pNode = vecStack.back();
        vecStack.pop_back();
        if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode))
            vecBranches.push_back(pBranch);
        for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
            if (CNode* pChild = pNode->GetChildNode(i))
                vecStack.push_back(pChild);
    }
    if (vecBranches.size() < c_nParallelBoneBranches)
    {
        vecBranches.clear();
        return vecBranches;
    }
    const int nBranches = static_cast<int>(vecBranches.size());
#pragma omp parallel for schedule(dynamic, 8)
    for (int i = 0; i < nBranches; ++i)
        vecBranches[static_cast<size_t>(i)]->PrepareBones();
    return vecBranches;
}
} // namespace

void CTreeModel::BuildBoneHierarchy()
{
    // A degraded recomputation left parts of the tree out: the bones of the last full one stand.
    if (m_bDegradedNow)
        return;
    // The root record's children were among the records dropped: it starts afresh as well.
    m_vecBones.resize(1);
    m_vecBones[0] = std::make_unique<SBone>();
    SBone* pRootBone = m_vecBones[0].get();
    pRootBone->m_nID = 0;
    g_nNextBoneId = 1;
    if (CNode* pRoot = FindRootNode())
    {
        // The ids and the records' links are handed out by the walk, in its order; the rest is prepared first.
        const std::vector<CBranchNode*> vecPrepared = PrepareBranchBones(*pRoot);
        pRoot->BuildBones(pRootBone, false, GetBoundingBox().m_vecMax.z);
        // Nodes the walk did not reach (below a disabled generator or a branch without a spine) keep nothing.
        for (CBranchNode* pBranch : vecPrepared)
            pBranch->ForgetPreparedBones();
    }
    AccumulateBoneWeights(pRootBone);
    CountBoneDescendants(pRootBone);
    AssignBoneDepths(pRootBone, 0);
}
