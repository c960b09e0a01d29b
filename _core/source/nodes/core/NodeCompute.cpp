// The node computation chain: a node's placement and geometry phases driven by its dirty bits, the
// creation, reuse and pruning of its children from the child placements of the generators linked below its
// own, and the propagation of hierarchy validity.
#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/DeferredChildValues.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeParallelLoops.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"

#include <memory>
#include <omp.h>

// The working record of one CreateChildren call for one link below the node's generator.
struct SGenerationRecord
{
        CGenerator* m_pGenerator = nullptr;
        ChildPlacementQueue m_queue;
        bool m_bExpanded = false;
        // The new children the placements need beyond those the node has, made beforehand (their
        // construction draw still to take), in the order they are needed; those not taken (the application
        // stopped, or found the children otherwise) go with the record.
        std::vector<std::unique_ptr<CNode>> m_vecMade;
        size_t m_nMadeTaken = 0;
};

// A child in place whose own values are still to be set: its generator, its placement and its index there.
struct SPlacedChild
{
        CNode* m_pChild = nullptr;
        CGenerator* m_pGenerator = nullptr;
        const SChildPlacement* m_pPlacement = nullptr;
        size_t m_nIndex = 0;
        bool m_bNew = false;
};

namespace
{
// From this many parents on, CreateChildrenOfNodes makes the child placements in a parallel loop.
constexpr int c_nParallelChildPlacementParents = 8;

// The children of the generator's run in the node's child list (they stand next to each other).
size_t CountChildRun(const CNode& node, const CGenerator* pGenerator)
{
    const size_t nCount = node.GetChildObjectCount();
    size_t i = 0;
    while (i < nCount && !(node.GetChildNode(i) != nullptr && node.GetChildNode(i)->GetGenerator() == pGenerator))
        ++i;
    size_t nRun = 0;
    for (; i < nCount; ++i, ++nRun)
    {
        const CNode* pChild = node.GetChildNode(i);
        if (pChild == nullptr || pChild->GetGenerator() != pGenerator)
            break;
    }
    return nRun;
}

// Deletes a child with its subtree. The child keeps its parent link while it goes, so its destructor still
// sees what it hangs on; its entry leaves the list first.
void DeleteChild(CNode& parent, CNode* pChild)
{
    parent.DropChildEntry(pChild);
    CNode::DeleteNodeTree(pChild, true, true);
}

// The node children of a node, in list order (other display objects are not the chain's business).
std::vector<CNode*> NodeChildren(const CNode& node)
{
    std::vector<CNode*> vecChildren;
    const size_t nCount = node.GetChildObjectCount();
    vecChildren.reserve(nCount);
    for (size_t i = 0; i < nCount; ++i)
        if (CNode* pChild = node.GetChildNode(i))
            vecChildren.push_back(pChild);
    return vecChildren;
}

bool IsTargetOfAnyLink(const CGenerator* pGenerator, const std::vector<CLink*>& vecLinks)
{
    for (const CLink* pLink : vecLinks)
        if (pLink->GetTarget() == pGenerator)
            return true;
    return false;
}

// End placements with the same group key compete across links: of two live ones the one with the smaller
// priority is culled, and on equal priority the one of the earlier link.
void CullCompetingEndPlacements(std::vector<SGenerationRecord>& vecRecords)
{
    if (vecRecords.size() < 2)
        return;
    const auto isLiveEnd = [](const SChildPlacement& s) {
        return s.HasFlag(SChildPlacement::c_ucEndPlacement) && !s.HasFlag(SChildPlacement::c_ucCulled);
    };
    for (size_t j = 0; j < vecRecords.size(); ++j)
        for (SChildPlacement& sPlacement : vecRecords[j].m_queue)
        {
            if (!isLiveEnd(sPlacement))
                continue;
            for (size_t l = 0; l < vecRecords.size() && !sPlacement.HasFlag(SChildPlacement::c_ucCulled); ++l)
            {
                if (l == j)
                    continue;
                for (SChildPlacement& sOther : vecRecords[l].m_queue)
                {
                    if (sPlacement.HasFlag(SChildPlacement::c_ucCulled))
                        break;
                    if (!isLiveEnd(sOther) || sOther.m_nGroup != sPlacement.m_nGroup)
                        continue;
                    if (sPlacement.m_fPriority > sOther.m_fPriority)
                        sOther.m_ucFlags |= SChildPlacement::c_ucCulled;
                    else
                        sPlacement.m_ucFlags |= SChildPlacement::c_ucCulled;
                }
            }
        }
}
} // namespace

bool CNode::Compute(int nPass)
{
    const bool bSubD = IsSubDCageSource() || IsSubDSkin();
    if ((nPass == -1 && !bSubD) || (nPass >= 0 && bSubD))
        return false;

    const bool bPlacedBySubDStep = TestState(c_uiStatePlacedBySubDStep);
    SetState(c_uiStatePlacedBySubDStep, false);
    CGenerator* pGenerator = m_pGenerator;
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pGenerator == nullptr || !pGenerator->m_bComputeHidden)
    {
        const bool bGeneratorHidden = pGenerator != nullptr && pGenerator->IsHiddenOrConcealed() &&
                                      !pGenerator->m_bHasDescendants && !pGenerator->BelongsToAnyCollection();
        if (IsHiddenOrConcealed() || TestState(c_uiStateCulledByGeneration) || bGeneratorHidden)
        {
            if (TestState(c_uiStateCulledByGeneration))
                SetState(c_uiStatePlacementDirty | c_uiStateGeometryDirty | c_uiStateChildrenDirty, false);
            return false;
        }
    }

    if (TestState(c_uiStatePlacementDirty | c_uiStateGeometryDirty) && pGenerator != nullptr)
    {
        pGenerator->m_bMessagesChanged = true;
        if (!bPlacedBySubDStep)
            ReportMessage(&pGenerator->m_sMessageCollector, c_nMessageWithdrawal,
                          static_cast<CGrovanithBaseObject*>(this));
    }

    const bool bForce = pModel != nullptr && pModel->m_bForceRecompute;
    const bool bPlacement = TestState(c_uiStatePlacementDirty) || (bForce && !IsSubDSkin());
    const bool bGeometry = bPlacement || TestState(c_uiStateGeometryDirty) || bForce;
    bool bResult = false;
    if (bPlacement)
    {
        const bool bGeometryWasDirty = TestState(c_uiStateGeometryDirty);
        m_nPlacementMarker = 0;
        ComputePlacement();
        SetState(c_uiStatePlacementDirty, false);
        if (!bGeometryWasDirty)
            MarkDependentsDirty();
        SetState(c_uiStateHasSkin, false);
        SetState(c_uiStateGeometryDirty | c_uiStateChildrenDirty, true);
    }
    if (bGeometry)
    {
        ComputeGeometry();
        SetState(c_uiStateGeometryDirty, false);
        m_cRayCast.End();
        if (pGenerator != nullptr)
            pGenerator->m_bGeometryChanged = true;
        SetState(c_uiStateInVertexBuffer, false);
        bResult = true;
    }

    if (TestState(c_uiStateChildrenDirty))
        PruneUnlinkedChildren();
    SetState(c_uiStateComputed, true);
    return bResult;
}

void CNode::PruneUnlinkedChildren()
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    bool bQueued = false;
#pragma omp critical(CNodeCompute)
    {
        m_setExpandedGenerators.clear();
        if (pModel != nullptr && GetChildObjectCount() > 0)
        {
            std::vector<CLink*> vecLinks;
            pModel->GetLinksFromGenerator(m_pGenerator, vecLinks);
            for (CNode* pChild : NodeChildren(*this))
                if (!IsTargetOfAnyLink(pChild->GetGenerator(), vecLinks))
                    bQueued |= pModel->QueuePrunedNode(pChild);
        }
    }
    // Deleting nodes tells the application (property bar, views, handles): never from an OpenMP worker.
    // Inside a parallel loop the children wait for the loop's caller.
    if (bQueued && !omp_in_parallel())
        pModel->DeletePrunedNodes();
}

void CNode::MarkDependentsDirty()
{
    if (!IsWelded())
        return;
    SetState(c_uiStateGeometryDirty | c_uiStateDependentDirty, true);
    for (CNode* pChild : NodeChildren(*this))
        pChild->MarkDependentsDirty();
}

// The placements of one node's CreateChildren: prepared first (on any thread, for many parents at once), then
// applied on the calling thread in the parents' order.
struct SNodeChildPreparation
{
        enum EOutcome
        {
            eNothing, // the children are not dirty, or the node is culled
            eNoModel,
            eNoLinks, // no generator is linked below: every child goes
            ePlaced
        };
        EOutcome m_eOutcome = eNothing;
        std::vector<SGenerationRecord> m_vecRecords; // per link below the node's generator
        bool m_bAllExpanded = true;
        // When the children of many parents are placed together: the children put in place, whose own values
        // are set after, on all threads, and those of them whose placement changed.
        std::vector<SPlacedChild> m_vecPlaced;
        std::vector<CNode*> m_vecChanged;
};

void CNode::CreateChildren(int nCurrentPass)
{
    SNodeChildPreparation sPrepared;
    PrepareChildren(nCurrentPass, sPrepared);
    ApplyPreparedChildren(nCurrentPass, sPrepared);
}

void CNode::CreateChildrenOfNodes(const std::vector<CNode*>& vecParents, int nCurrentPass)
{
    const int nParents = static_cast<int>(vecParents.size());
    if (nParents < c_nParallelChildPlacementParents)
    {
        for (CNode* pParent : vecParents)
            pParent->CreateChildren(nCurrentPass);
        return;
    }
    // The placements depend only on each parent and its generators, not on the children the parents before it
    // made, so they are made on all threads. The first parent that places anything does it on this thread: its
    // reads of the generators' properties run any pending change pass, as the one-by-one order did (a read on a
    // worker never runs one). Nothing is made, deleted or listed before the placements are applied in order.
    std::vector<SNodeChildPreparation> vecPrepared(static_cast<size_t>(nParents));
    int nFirstParallel = 0;
    while (nFirstParallel < nParents)
    {
        CNode* pParent = vecParents[static_cast<size_t>(nFirstParallel)];
        SNodeChildPreparation& sPrepared = vecPrepared[static_cast<size_t>(nFirstParallel)];
        ++nFirstParallel;
        if (pParent->PrepareChildren(nCurrentPass, sPrepared))
            break;
    }
#pragma omp parallel for schedule(dynamic, 4)
    for (int i = nFirstParallel; i < nParents; ++i)
        vecParents[static_cast<size_t>(i)]->PrepareChildren(nCurrentPass, vecPrepared[static_cast<size_t>(i)]);
    // What orders the tree is done here, parent by parent: children made, listed under their parent and their
    // generator, taking their construction draws, or deleted. The children's own values come after, each
    // parent's on one thread, and the changed children are handed on in the parents' order. Without a deferred
    // scope the values are computed as each child is placed, in order.
    CDeferredChildValues* pDeferred = CDeferredChildValues::Current();
    for (int i = 0; i < nParents; ++i)
        vecParents[static_cast<size_t>(i)]->ApplyPreparedChildren(nCurrentPass, vecPrepared[static_cast<size_t>(i)],
                                                                  pDeferred != nullptr);
    if (pDeferred == nullptr)
        return;
#pragma omp parallel for schedule(dynamic, 4)
    for (int i = 0; i < nParents; ++i)
    {
        SNodeChildPreparation& sPrepared = vecPrepared[static_cast<size_t>(i)];
        for (const SPlacedChild& sPlaced : sPrepared.m_vecPlaced)
            vecParents[static_cast<size_t>(i)]->PlaceChild(sPlaced, &sPrepared.m_vecChanged);
    }
    for (const SNodeChildPreparation& sPrepared : vecPrepared)
        for (CNode* pChild : sPrepared.m_vecChanged)
            pDeferred->Add(pChild);
}

bool CNode::PrepareChildren(int nCurrentPass, SNodeChildPreparation& sPrepared)
{
    if (!TestState(c_uiStateChildrenDirty) || TestState(c_uiStateCulledByGeneration))
        return false;
    CGenerator* pGenerator = m_pGenerator;
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
    {
        sPrepared.m_eOutcome = SNodeChildPreparation::eNoModel;
        return false;
    }
    // Children pruned by an earlier parallel computation go first (on the calling thread; the application
    // deletes them again before it looks at the children).
    if (omp_get_level() == 0)
        pModel->DeletePrunedNodes();

    std::vector<CLink*> vecLinks;
    pModel->GetLinksFromGenerator(pGenerator, vecLinks);
    if (vecLinks.empty())
    {
        sPrepared.m_eOutcome = SNodeChildPreparation::eNoLinks;
        return false;
    }

    sPrepared.m_eOutcome = SNodeChildPreparation::ePlaced;
    std::vector<SGenerationRecord>& vecRecords = sPrepared.m_vecRecords;
    vecRecords.resize(vecLinks.size());
    const float fScale = GetEffectiveSizeScalar();
    const float fInverseScale = fScale != 0.0f ? 1.0f / fScale : 0.0f;
    SetState(c_uiStateHiddenByGrowth, false);
    const int nVersion = GetSeedingVersion();
    const uint32_t uiSeedBase = nVersion >= 8 ? m_uiChildSeedBase : m_uiSeedId;
    bool bPlaced = false;

    for (size_t i = 0; i < vecLinks.size(); ++i)
    {
        CGenerator* pTarget = vecLinks[i]->GetTarget();
        vecRecords[i].m_pGenerator = pTarget;
        if (pTarget == nullptr || m_setExpandedGenerators.count(pTarget) != 0)
            continue;
        if (!(nCurrentPass == -1 && pTarget->m_nPass == 0) && pTarget->m_nPass > nCurrentPass)
        {
            sPrepared.m_bAllExpanded = false;
            continue;
        }
        vecRecords[i].m_bExpanded = true;
        const uint32_t uiSeed = uiSeedBase + (nVersion >= 9 ? static_cast<uint32_t>(i) : 0u);
        pTarget->GenerateNodeInstances(uiSeed, vecRecords[i].m_queue, this, false, GetLength() * fInverseScale);
        bPlaced = true;
    }

    CullCompetingEndPlacements(vecRecords);

    // The whole tree's budget is charged before any node is made: a refused parent keeps its children as they
    // were, and the computation makes no more.
    if (!TestState(c_uiStateHiddenByGrowth))
    {
        uint64_t nChildren = 0;
        const SGenerationRecord* pLargest = nullptr;
        for (const SGenerationRecord& sRecord : vecRecords)
            if (sRecord.m_bExpanded)
            {
                nChildren += sRecord.m_queue.size();
                if (pLargest == nullptr || sRecord.m_queue.size() > pLargest->m_queue.size())
                    pLargest = &sRecord;
            }
        if (pLargest != nullptr && !pModel->m_cComputeBudget.ChargeNodes(nChildren, pLargest->m_pGenerator->GetName()))
        {
            sPrepared.m_eOutcome = SNodeChildPreparation::eNothing;
            sPrepared.m_vecRecords.clear();
            return false;
        }
    }

    // The nodes to make are made here as well (allocating and clearing them costs more than placing them),
    // each taking its construction draw when it is put in place.
    if (!TestState(c_uiStateHiddenByGrowth))
    {
        CNode::CDeferredConstructionDraws deferDraws;
        for (SGenerationRecord& sRecord : vecRecords)
        {
            CNode* pTemplate = sRecord.m_bExpanded ? sRecord.m_pGenerator->m_pTemplateNode : nullptr;
            if (pTemplate == nullptr)
                continue;
            const size_t nRun = CountChildRun(*this, sRecord.m_pGenerator);
            for (size_t k = nRun; k < sRecord.m_queue.size(); ++k)
                sRecord.m_vecMade.emplace_back(pTemplate->CreateNew());
        }
    }
    return bPlaced;
}

void CNode::ApplyPreparedChildren(int nCurrentPass, SNodeChildPreparation& sPrepared, bool bLeavePlacing)
{
    switch (sPrepared.m_eOutcome)
    {
    case SNodeChildPreparation::eNothing:
        return;
    case SNodeChildPreparation::eNoModel:
        g_pSysApp->Print("<error>Failed to find generation information.  Compute halted.\n");
        return;
    default:
        break;
    }
    // Children pruned by an earlier parallel computation go first, so that no run below holds them.
    m_pGenerator->GetTreeModel()->DeletePrunedNodes();
    if (sPrepared.m_eOutcome == SNodeChildPreparation::eNoLinks)
    {
        for (CNode* pChild : NodeChildren(*this))
            DeleteChild(*this, pChild);
        return;
    }

    // The generators' pass bookkeeping, in link order as the placements were made.
    for (SGenerationRecord& sRecord : sPrepared.m_vecRecords)
    {
        CGenerator* pTarget = sRecord.m_pGenerator;
        if (!sRecord.m_bExpanded)
            continue;
        if (nCurrentPass == -1 && pTarget->m_nPass == 0)
            pTarget->m_nComputedPass = -1;
        else if (!pTarget->m_bKeepComputedPass)
            pTarget->m_nComputedPass = nCurrentPass;
    }

    if (!TestState(c_uiStateHiddenByGrowth))
        for (SGenerationRecord& sRecord : sPrepared.m_vecRecords)
        {
            if (!sRecord.m_bExpanded)
                continue;
            if (!ApplyChildPlacements(sRecord.m_pGenerator, sRecord.m_queue, &sRecord,
                                      bLeavePlacing ? &sPrepared.m_vecPlaced : nullptr))
                return; // a generator without a template: the children made so far stay, nothing else changes
            m_setExpandedGenerators.insert(sRecord.m_pGenerator);
        }

    if (sPrepared.m_bAllExpanded)
        SetState(c_uiStateChildrenDirty, false);
}

bool CNode::ApplyChildPlacements(CGenerator* pGenerator, const ChildPlacementQueue& queue, SGenerationRecord* pRecord,
                                 std::vector<SPlacedChild>* pPlaced)
{
    // The run of existing children of this generator: they stand next to each other in the list.
    std::vector<CNode*> vecRun;
    size_t nInsertAt = GetChildObjectCount();
    {
        const size_t nCount = GetChildObjectCount();
        size_t i = 0;
        while (i < nCount && !(GetChildNode(i) != nullptr && GetChildNode(i)->GetGenerator() == pGenerator))
            ++i;
        for (; i < nCount; ++i)
        {
            CNode* pChild = GetChildNode(i);
            if (pChild == nullptr || pChild->GetGenerator() != pGenerator)
                break;
            vecRun.push_back(pChild);
        }
        if (!vecRun.empty())
            nInsertAt = i;
    }

    for (size_t k = 0; k < queue.size(); ++k)
    {
        const SChildPlacement& sPlacement = queue[k];
        CNode* pChild = nullptr;
        bool bNew = false;
        if (k < vecRun.size())
            pChild = vecRun[k];
        else
        {
            CNode* pTemplate = pGenerator->m_pTemplateNode;
            if (pTemplate == nullptr)
            {
                g_pSysApp->Print("<error>Attempting to create nodes from an invalid generator %s\n",
                                 pGenerator->GetName().c_str());
                return false;
            }
            if (pRecord != nullptr && pRecord->m_nMadeTaken < pRecord->m_vecMade.size())
            {
                pChild = pRecord->m_vecMade[pRecord->m_nMadeTaken++].release();
                pChild->TakeConstructionDraw();
            }
            else
                pChild = pTemplate->CreateNew();
            bNew = true;
            InsertChild(pChild, nInsertAt++);
            pChild->SetGenerator(pGenerator);
            pGenerator->AddNode(pChild);
        }
        const SPlacedChild sPlaced{pChild, pGenerator, &sPlacement, k, bNew};
        if (pPlaced != nullptr)
            pPlaced->push_back(sPlaced);
        else
            PlaceChild(sPlaced, nullptr);
    }

    // Children of the run beyond the new count.
    for (size_t k = queue.size(); k < vecRun.size(); ++k)
    {
        if (pGenerator->m_bHandDrawn)
        {
            // A node read from a file has no per-node values yet, and no placement will give it any.
            CNode* pKept = vecRun[k];
            if (pKept->TestState(c_uiStateUnplaced))
            {
                pGenerator->ComputeNodePropertyValues(pKept, false, true);
                if (!pKept->IsHiddenOrConcealed() && !pKept->IsCulledByGeneration())
                    pKept->SetState(c_uiStateUnplaced, false);
            }
            pKept->InvalidateGeometry();
        }
        else
            DeleteChild(*this, vecRun[k]);
    }
    return true;
}

void CNode::PlaceChild(const SPlacedChild& sPlaced, std::vector<CNode*>* pChanged)
{
    CNode* pChild = sPlaced.m_pChild;
    CGenerator* pGenerator = sPlaced.m_pGenerator;
    const SChildPlacement& sPlacement = *sPlaced.m_pPlacement;
    const bool bNew = sPlaced.m_bNew;
    const bool bMarks = TestState(c_uiStateMarksDescendants | c_uiStateMarkedByAncestor);
    CDeferredChildValues* pDeferred = CDeferredChildValues::Current();
    pChild->m_uiSeedId = static_cast<uint32_t>(sPlaced.m_nIndex);
    pChild->SetState(c_uiStateParentGeneration, sPlacement.HasFlag(SChildPlacement::c_ucParentGeneration));
    pChild->SetCulledByGeneration(sPlacement.HasFlag(SChildPlacement::c_ucCulled));
    pChild->ResetReference();
    // An unordered comparison (NaN) counts as a change. A child read from a file was never placed.
    const bool bChanged = bNew || pChild->TestState(c_uiStateUnplaced) ||
                          !(sPlacement.m_fRangePosition == pChild->GetRelativeStartPercent());
    if (!pGenerator->m_bHandDrawn && pChild->m_pHandDrawn == nullptr)
    {
        pChild->SetRelativeStartPercent(sPlacement.m_fRangePosition);
        pChild->SetAbsoluteStartPercent(sPlacement.m_fPosition);
        pChild->SetAngleStartPercent(sPlacement.m_fAngle);
    }
    if (bChanged || pChild->GetLocalSizeScalar() != sPlacement.m_fSizeScalar)
    {
        pChild->SetLocalSizeScalar(sPlacement.m_fSizeScalar);
        pChild->SetInheritedSizeScalar(GetEffectiveSizeScalar());
    }
    pChild->SetSink(sPlacement.m_fSink);
    pChild->m_nPlacementKind = sPlacement.m_nKind;
    pChild->SetState(c_uiStateEndPlacement, sPlacement.HasFlag(SChildPlacement::c_ucEndPlacement));
    pChild->m_nPlacementGroup = sPlacement.m_nGroup;
    pChild->SetState(c_uiStateMarkedByAncestor, bMarks);
    pChild->m_uiChildSeedBase = sPlacement.m_uiChildSeed;
    pChild->m_nAnchorIndex = sPlacement.m_nAnchorIndex;
    const bool bExplicit = sPlacement.HasFlag(SChildPlacement::c_ucExplicitAnchor);
    if (bExplicit)
    {
        pChild->m_fAbsoluteStartPercent = sPlacement.m_fBarycentric1;
        pChild->m_fRelativeStartPercent = sPlacement.m_fBarycentric2;
        pChild->m_nAnchorIndex = sPlacement.m_nExplicitAnchorIndex;
    }
    pChild->SetState(c_uiStateExplicitAnchor, bExplicit);
    pChild->m_nPlacementListIndex =
        sPlacement.HasFlag(SChildPlacement::c_ucPlacementListIndex) ? sPlacement.m_nPlacementListIndex : -1;
    pChild->SetState(c_uiStateSiblingExtensions, sPlacement.HasFlag(SChildPlacement::c_ucSiblingExtensions));
    if (bChanged && pChanged != nullptr)
        pChanged->push_back(pChild);
    else if (bChanged && pDeferred != nullptr)
        pDeferred->Add(pChild);
    else if (bChanged)
        pGenerator->ComputeNodePropertyValues(pChild, false, true);
    // A node read from a file counts as new until its values could be computed (not while hidden or culled).
    if (!pChild->IsHiddenOrConcealed() && !pChild->IsCulledByGeneration())
        pChild->SetState(c_uiStateUnplaced, false);
    pChild->InvalidateGeometry();
}

void CNode::PropagateHierachyValid(bool bParentValid, bool bNested)
{
    CGenerator* pGenerator = m_pGenerator;
    if (pGenerator != nullptr && pGenerator->m_bSkipped)
        return;
    bool bValid = false;
    if (!TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) && TestState(c_uiStateValidPosition) && bParentValid)
        bValid = IsShownWithAncestors(true) && !TestState(c_uiStateHiddenByGrowth);
    if (bValid != TestState(c_uiStateHierarchyValid))
    {
        SetState(c_uiStateHierarchyValid, bValid);
        if (pGenerator != nullptr)
            pGenerator->m_bGeometryChanged = true;
    }

    const std::vector<CNode*> vecChildren = NodeChildren(*this);
    if (!bNested && vecChildren.size() >= c_nParallelNodeCount)
    {
        const int nCount = static_cast<int>(vecChildren.size());
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nCount; ++i)
            vecChildren[i]->PropagateHierachyValid(bValid, true);
    }
    else
        for (CNode* pChild : vecChildren)
            pChild->PropagateHierachyValid(bValid, false);
}

namespace
{
thread_local CDeferredChildValues* t_pDeferredChildValues = nullptr;
} // namespace

CDeferredChildValues::CDeferredChildValues() : m_pPrevious(t_pDeferredChildValues)
{
    t_pDeferredChildValues = this;
}

CDeferredChildValues::~CDeferredChildValues()
{
    ComputeAll();
    t_pDeferredChildValues = m_pPrevious;
}

CDeferredChildValues* CDeferredChildValues::Current()
{
    return t_pDeferredChildValues;
}

void CDeferredChildValues::ComputeAll()
{
    const int nChildren = static_cast<int>(m_vecChildren.size());
#pragma omp parallel for schedule(dynamic, 16) if (nChildren > 32)
    for (int n = 0; n < nChildren; ++n)
    {
        CNode* pChild = m_vecChildren[static_cast<size_t>(n)];
        pChild->GetGenerator()->ComputeNodePropertyValues(pChild, false, true);
        pChild->InvalidateGeometry();
    }
    m_vecChildren.clear();
}
