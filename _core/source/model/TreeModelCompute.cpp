// The model's node computation: the compute entry, the pass scheduler and the time-sliced walk over the
// generator graph.
#include "forces/ForceObject.h"
#include "generators/GenerationAlgorithm.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/CollisionThread.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/DeferredChildValues.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
// A computation whose generators need more than this switches to time slices.
constexpr double c_dComputeSingleSliceMs = 300.0;

} // namespace

// The model's own root node decides if it has a generator. Otherwise the first generator in list
// order that no link points at stands in. Null comes back when the list is empty or holds only
// link targets.
CGenerator* CTreeModel::FindRootGenerator() const
{
    const CTreeModel& model = *this;
    if (model.m_pRootNode != nullptr && model.m_pRootNode->GetGenerator() != nullptr)
        return model.m_pRootNode->GetGenerator();
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        if (!model.IsLinkTarget(pGenerator))
            return pGenerator;
    }
    return nullptr;
}

// Falls back on the root generator's first live node, since entries of m_vecNodes may be null. The
// result is null while there is no root generator or it has no node yet, so callers test it.
CNode* CTreeModel::FindRootNode() const
{
    if (m_pRootNode != nullptr)
        return m_pRootNode;
    CGenerator* pRoot = FindRootGenerator();
    if (pRoot == nullptr)
        return nullptr;
    for (CNode* pNode : pRoot->m_vecNodes)
        if (pNode != nullptr)
            return pNode;
    return nullptr;
}

namespace
{
// Whether a Geometry force built from generators takes this generator's geometry.
bool ComputeForceTakesGenerator(const CForceObject& force, CGenerator* pGenerator)
{
    return force.m_nType == CForceObject::eForceGeometry && force.m_nSource == CForceObject::eMeshSourceGenerators &&
           force.m_setSourceGenerators.count(pGenerator) != 0;
}
} // namespace

// The bar is ten characters wide, with one dot for each tenth that fProgress has strictly passed.
// 0.25 passes 0.0, 0.1 and 0.2, which gives three dots and seven spaces; 0 gives only spaces and 1
// only dots.
std::string CTreeModel::FormatComputeProgress(const std::string& strName, float fProgress)
{
    std::string strText = "Computing " + strName + " [";
    for (int k = 0; k < 10; ++k)
        strText += fProgress > static_cast<float>(k) / 10.0f ? '.' : ' ';
    return strText + "]";
}

void CTreeModel::InvalidateGeneratorForRecompute(CGenerator& generator)
{
    // This test must run before the flag below is set: it asks for the full refill only when the
    // generator turns from valid to stale, and only in a non-zero edit mode.
    if (!generator.m_bNeedsCompute && g_pSysApp->GetEditMode() != 0)
        generator.m_bFullRefill = true;
    generator.m_bNeedsCompute = true;
    generator.ClearMessages();
    generator.m_bGeometryChanged = true;
    for (CNode* pNode : generator.m_vecVisibleNodes)
        if (pNode != nullptr)
            pNode->InvalidateGeometry();
}

void CTreeModel::ReportChangedObjects()
{
    // A drag whose changes waited has ended: the generators hear about them now.
    if (!m_setDeferredChanges.empty() && !g_pSysApp->MouseAction(0))
        m_setChangedObjects.merge(m_setDeferredChanges);
    if (m_setChangedObjects.empty())
        return;
    // The set is taken out of the member first, so a change queued while the generators are being
    // told lands in the member for the next call and does not disturb this loop.
    const std::set<OxaPropertyContainer*> setObjects = std::move(m_setChangedObjects);
    m_setChangedObjects.clear();
    for (OxaPropertyContainer* pObject : setObjects)
        for (CGenerator* pGenerator : m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->ForceChanged(pObject);
}

// Runs one update of the model: the preparation, ComputeModel, then the steps that depend on its
// outcome. The return value is ComputeModel's, replaced by ComputeGrowth's when the growth pass
// runs.
bool CTreeModel::Compute()
{
    m_bComputeRunning = true;
    // Before the first compute, and after a change beyond appearance, the LOD build renders its lookup again.
    if (!m_bComputedOnce)
        m_bLodComputedOnce = false;
    m_cAssets.LoadRoughnessFromTexture();

    CNode* pRoot = FindRootNode();
    if (pRoot != nullptr && (m_bShadePruning || m_eCollisionQuality != 0))
    {
        bool bFound = false;
        pRoot->FindCollisionNodeInDirtySubtree(false, bFound);
        if (bFound)
            pRoot->InvalidateCollisionNodes();
    }

    bool bInterrupted = false;
    bool bResult = ComputeModel(bInterrupted);
    const bool bChanged = m_bAnyChange;

    if (m_bWindScalesNeeded)
        ComputeWindLevelScales();
    // ComputeModel can change two of these flags: RefreshForces disables growth for models with
    // Geometry forces built from generators, and FinishCompute can request a collision pass. The
    // test therefore has to stay behind it.
    if (m_sTimelineData.m_bGrowth && !m_bGrowthDisabled && !m_bCollisionPending)
        bResult = ComputeGrowth();
    m_bComputedOnce = true;
    if (m_pEditNode != nullptr)
    {
        m_cEditRayCast.End();
        m_cEditRayCast.Start(m_pEditNode->GetLodGeometry(0, 0), 0);
    }
    g_pSysApp->RefreshMessageBar();
    if (bChanged)
    {
        g_pSysApp->RequestIdle(1.0f);
        g_pSysApp->InvalidateGeneration(false, false);
    }
    // In the sliced style the flag is left alone here: it stays set between slices, and
    // FinishNodeComputation clears it once the last generator is done.
    if (m_eComputeStyle == 0)
        m_bComputeRunning = false;
    return bResult;
}

// Moves the generators that are due from the pending set to m_vecReadyGenerators, raising the pass
// until at least one is due. With pass 0 current and generators of passes 2 and 5 waiting, the
// first round takes none, the counter goes to max(1, 2) = 2, and the second round takes the first
// generator and leaves the other.
void CTreeModel::ScheduleNextPass()
{
    // ComputeNodes also calls this while a batch is half done. Unless the scheduler is armed the
    // ready list must stay as it is, since the clear below would drop generators that still have
    // to compute.
    if (!m_bSchedulerArmed)
        return;
    m_vecReadyGenerators.clear();
    if (m_setPendingGenerators.empty())
    {
        m_bSchedulerArmed = false;
        return;
    }
    for (;;)
    {
        const int32_t nCurrent = m_nCurrentPass;
        int32_t nLowestWaiting = INT_MAX;
        for (auto it = m_setPendingGenerators.begin(); it != m_setPendingGenerators.end();)
        {
            CGenerator* pGenerator = *it;
            const int32_t nPass = pGenerator->m_nPass;
            bool bTake = false;
            // At pass -1 only generators of pass 0 are due, and they record -1 as their computed
            // pass whatever m_bKeepComputedPass says.
            if (nCurrent == -1 && nPass == 0)
            {
                pGenerator->m_nComputedPass = -1;
                bTake = true;
            }
            else if (nPass <= nCurrent)
            {
                if (!pGenerator->m_bKeepComputedPass)
                    pGenerator->m_nComputedPass = nCurrent;
                bTake = true;
            }
            if (bTake)
            {
                m_vecReadyGenerators.push_back(pGenerator);
                it = m_setPendingGenerators.erase(it);
            }
            else
            {
                // If no generator was taken, all pending ones came through here, so the minimum is
                // a real pass and not INT_MAX when the counter jumps to it.
                nLowestWaiting = std::min(nLowestWaiting, nPass);
                ++it;
            }
        }
        if (!m_vecReadyGenerators.empty())
        {
            m_nGeneratorsTaken += static_cast<int32_t>(m_vecReadyGenerators.size());
            m_bSchedulerArmed = false;
            return;
        }
        // No generator is due: the counter moves on to the lowest waiting pass, as counting up one by one would.
        m_nCurrentPass = std::max(nCurrent + 1, nLowestWaiting);
    }
}

// Two clocks are in use. Style 0 measures the whole computation from m_dComputeReferenceMs; the
// sliced style counts only the time since m_dStepStartMs, and m_bUnlimitedSlice lifts that limit.
bool CTreeModel::IsComputeStepOverBudget() const
{
    const double dNow = CGenerator::GetWallClockMs();
    if (m_eComputeStyle == 0)
        return dNow - m_dComputeReferenceMs > c_dComputeSingleSliceMs;
    if (m_bUnlimitedSlice)
        return false;
    // A running mouse action cuts the slice to 30 ms even when a long slice is set, so control
    // returns sooner during a drag.
    double dLimit = 300.0;
    if (g_pSysApp->MouseAction(0) || g_pSysApp->MouseAction(1))
        dLimit = 30.0;
    else if (m_bLongSlice)
        dLimit = 1000.0;
    return dNow - m_dStepStartMs > dLimit;
}

// Delivers newly computed generators to the Geometry forces that take them. m_bForceRegistered
// lets a generator through once per computation; those not computed yet are looked at again on the
// next call.
void CTreeModel::RegisterForceGeometry()
{
    const size_t nCount = std::min(m_vecComputeOrder.size(), static_cast<size_t>(std::max(0, m_nGeneratorCount)));
    for (size_t i = 0; i < nCount; ++i)
    {
        CGenerator* pGenerator = m_vecComputeOrder[i];
        if (!pGenerator->m_bComputed || pGenerator->m_bForceRegistered)
            continue;
        pGenerator->m_bForceRegistered = true;
        if (!pGenerator->m_bUsedByForce)
            continue;
        // The insert stands last in the condition: it runs only for a force that takes this
        // generator, and its result keeps a repeated delivery from queueing the force again.
        for (CForceObject* pForce : m_vecForces)
            if (pForce != nullptr && ComputeForceTakesGenerator(*pForce, pGenerator) &&
                pForce->m_setDeliveredGenerators.insert(pGenerator).second)
            {
                pForce->m_bRebuildScene = true;
                // With three source generators the first two deliveries leave this false and the
                // third makes it true.
                pForce->m_bAllSourcesPresent =
                    pForce->m_setDeliveredGenerators.size() >= pForce->m_setSourceGenerators.size();
                QueueObjectChange(pForce);
            }
    }
}

// Adds the Geometry forces that take this generator's geometry and also act on it through an
// enabled record. The list gathers over the generators of a computation, hence the duplicate test;
// ComputeModel empties it.
void CTreeModel::CollectActingForces(CGenerator* pGenerator)
{
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr || !ComputeForceTakesGenerator(*pForce, pGenerator))
            continue;
        const bool bEnabled = std::any_of(pGenerator->m_vecForceRecords.begin(), pGenerator->m_vecForceRecords.end(),
                                          [pForce](const SForceRecord& s) { return s.m_bEnabled && s.m_pForce == pForce; });
        if (bEnabled && std::find(m_vecActingForces.begin(), m_vecActingForces.end(), pForce) == m_vecActingForces.end())
            m_vecActingForces.push_back(pForce);
    }
}

// Computes the generators batch by batch, parents before children, until none is left or the time
// slice ends. An outer round is one step; the inner loop works through the ready batches. The
// position of the walk lives in members (ready and pending generators, batch index, current pass),
// so returning between slices loses nothing.
void CTreeModel::ComputeNodes(bool& bChanged)
{
    const CComputeBudget::CActiveScope budgetScope(m_cComputeBudget);
    for (;;)
    {
        // One step.
        ScheduleNextPass();
        m_dStepStartMs = CGenerator::GetWallClockMs();
        bool bComplete = false;
        bool bOverBudget = false;
        for (;;)
        {
            bool bLeftEarly = false;
            bool bBatchComplete = false;
            if (!m_vecReadyGenerators.empty())
            {
                if (m_nBatchIndex == 0)
                    m_nBatchSize = static_cast<int32_t>(m_vecReadyGenerators.size());
                for (int32_t i = m_nBatchIndex; i < m_nBatchSize; ++i)
                {
                    CGenerator* pGenerator = m_vecReadyGenerators[static_cast<size_t>(i)];
                    // Children are created only on the first visit. A generator resumed in a later
                    // step must not pass here again, or the creation would be repeated.
                    if (!pGenerator->m_bStarted && pGenerator->m_nNextNodeIndex == 0)
                    {
                        for (CLink* pLink : m_vecLinks)
                            if (pLink->GetTarget() == pGenerator)
                            {
                                if (CGenerator* pSource = pLink->GetSource())
                                {
                                    // The children's placements are made on all threads, the children in
                                    // order on this one; their per-node property values (independent of each
                                    // other, and most of the cost) after, on all.
                                    CDeferredChildValues deferred;
                                    // Pruned nodes go before the parents are listed: one may be a parent.
                                    DeletePrunedNodes();
                                    std::vector<CNode*> vecParents;
                                    vecParents.reserve(pSource->m_vecNodes.size());
                                    for (CNode* pParent : pSource->m_vecNodes)
                                        if (pParent != nullptr)
                                            vecParents.push_back(pParent);
                                    CNode::CreateChildrenOfNodes(vecParents, m_nCurrentPass);
                                    deferred.ComputeAll();
                                }
                                break;
                            }
                        CollectActingForces(pGenerator);
                    }
                    // The clock starts over after the children are made, so creating them is not
                    // charged to the step's budget.
                    m_dStepStartMs = CGenerator::GetWallClockMs();
                    m_cComputeBudget.SetComputingGenerator(pGenerator->GetName());
                    const bool bFinished =
                        pGenerator->ComputeNodesQuantized(bChanged, m_dComputeReferenceMs, m_eComputeStyle == 1);
                    m_strProgress = FormatComputeProgress(pGenerator->GetName(), pGenerator->m_fProgress);
                    m_bAnyChange = m_bAnyChange || bChanged;
                    if (bFinished)
                    {
                        ++m_nBatchIndex;
                        if (!pGenerator->m_bKeepComputedPass)
                            pGenerator->m_nComputedPass = m_nCurrentPass;
                        bBatchComplete = m_nBatchIndex >= m_nBatchSize;
                    }
                    if (bChanged)
                    {
                        if (m_eComputeStyle == 0)
                        {
                            // A computation in style 0 runs in one go until it passes 300 ms; from
                            // then on it is sliced, and this batch is left to be resumed.
                            if (CGenerator::GetWallClockMs() - m_dComputeReferenceMs > c_dComputeSingleSliceMs)
                            {
                                m_eComputeStyle = 1;
                                bLeftEarly = true;
                            }
                        }
                        else if (IsComputeStepOverBudget())
                            bLeftEarly = true;
                    }
                    // An unfinished generator resumes in a later step before the rest of its batch.
                    if (bLeftEarly || !bFinished)
                    {
                        bLeftEarly = true;
                        break;
                    }
                }
            }
            if (bBatchComplete)
            {
                // The finished batch is copied because its children go into the same ready list
                // below.
                m_vecPreviousBatch = m_vecReadyGenerators;
                m_vecReadyGenerators.clear();
                for (CGenerator* pDone : m_vecPreviousBatch)
                {
                    // A skipped generator is hidden together with all its descendants, so the walk
                    // goes no deeper here unless a force takes its geometry.
                    if (pDone->m_bSkipped && !pDone->m_bUsedByForce)
                        continue;
                    for (CLink* pLink : m_vecLinks)
                    {
                        CGenerator* pChild = pLink->GetSource() == pDone ? pLink->GetTarget() : nullptr;
                        if (pChild == nullptr)
                            continue;
                        // With pass 0 current, a child of pass 0 joins the next batch at once,
                        // while a child of pass 2 waits in the pending set.
                        if (pChild->m_nPass <= m_nCurrentPass)
                        {
                            if (!pChild->m_bKeepComputedPass)
                                pChild->m_nComputedPass = m_nCurrentPass;
                            m_vecReadyGenerators.push_back(pChild);
                        }
                        else
                            m_setPendingGenerators.insert(pChild);
                    }
                }
                m_nBatchIndex = 0;
                m_nBatchSize = 0;
                if (m_vecReadyGenerators.empty())
                {
                    // The walk is complete only when nothing is ready and nothing is pending.
                    // Otherwise the scheduler is armed to fetch the generators of a later pass.
                    if (m_setPendingGenerators.empty())
                        bComplete = true;
                    else
                    {
                        ++m_nCurrentPass;
                        m_bSchedulerArmed = true;
                    }
                }
            }
            RegisterForceGeometry();
            ReportChangedObjects();
            if (!bChanged)
                ScheduleNextPass();
            else if (IsComputeStepOverBudget())
            {
                bOverBudget = true;
                break;
            }
            if (bComplete || bLeftEarly || m_vecReadyGenerators.empty())
                break;
        }
        if (bComplete)
        {
            FinishNodeComputation(bChanged);
            return;
        }
        // Style 0 does not hand back control before the end; only the switch to style 1 above lets
        // a computation reach the slice checks below.
        if (m_eComputeStyle == 0)
            continue;
        if (!bOverBudget && !IsComputeStepOverBudget())
            continue;
        // The slice is over: the views show what is computed so far, the next update goes on.
        if (CNode* pRoot = FindRootNode())
            pRoot->PropagateHierachyValid(true, false);
        m_bBuffersDirty = true;
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->InvalidateGeneration(false, false);
        return;
    }
}

// Closes the walk. The batched templates are computed before FinishCompute, because that call
// takes in their bounding boxes and clears the m_bBatchedRecompute marks this loop reads.
void CTreeModel::FinishNodeComputation(bool& bChanged)
{
    m_bWindScalesNeeded = true;
    if (CNode* pRoot = FindRootNode())
        pRoot->PropagateHierachyValid(true, false);
    m_bRecomputePending = false;
    m_bBuffersDirty = true;

    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator->m_pTemplateNode == nullptr || !pGenerator->m_pTemplateNode->IsBatched())
            continue;
        if (!pGenerator->m_bBatchedRecompute)
        {
            std::vector<CGenerator*> vecAncestors;
            GetAncestorGenerators(pGenerator, vecAncestors);
            if (std::none_of(vecAncestors.begin(), vecAncestors.end(),
                             [](const CGenerator* p) { return p->m_bBatchedRecompute; }))
                continue;
        }
        // Set before the hidden test, so a stale hidden generator counts as a change although its
        // template is not computed.
        bChanged = true;
        if (pGenerator->IsHiddenOrConcealed())
            continue;
        if (pGenerator->m_pBatchedTemplate == nullptr)
        {
            pGenerator->m_pBatchedTemplate = pGenerator->m_pTemplateNode->CreateNew();
            pGenerator->m_pBatchedTemplate->SetGenerator(pGenerator);
        }
        pGenerator->m_bGeometryChanged = true;
        const double dStart = CGenerator::GetWallClockMs();
        pGenerator->m_pBatchedTemplate->ComputeBatch();
        pGenerator->m_fElapsedComputeMs = static_cast<float>(CGenerator::GetWallClockMs() - dStart);
    }

    m_bAnyChange = m_bAnyChange || bChanged;
    FinishCompute(m_bAnyChange);
    // ComputeModel reports this flag as the interruption, so clearing it here is what marks the
    // walk as finished.
    m_bDeferredRedraw = false;
    m_dNodeEndMs = CGenerator::GetWallClockMs();
    m_bComputeRunning = false;

    double dSumMs = 0.0;
    for (const CGenerator* pGenerator : m_vecComputeOrder)
        dSumMs += pGenerator->m_fElapsedComputeMs;
    // If the generators took 250 ms together, the next computation starts in a single slice again;
    // from 300 ms on it stays sliced.
    if (m_eComputeStyle == 1 && dSumMs < c_dComputeSingleSliceMs)
        m_eComputeStyle = 0;
    m_nCurrentPass = 0;
    g_pSysApp->RequestRedrawAll();
}
