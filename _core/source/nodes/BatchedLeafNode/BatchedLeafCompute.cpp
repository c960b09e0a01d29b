// The batch computation of the batched-leaf node: leaf kinds from the "Leaves:Type" rows, a fixed number of
// batches, the placements of every parent instance generated into them in parallel with their season phase,
// marks and leaf kind, then the skins.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshSelector.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nMessageNoSeasonMaterial = 85;
constexpr int32_t c_nMessageBatchedLod = 86;

// A parent instance that carries leaves: placed, shown and neither culled nor deleted.
bool CarriesBatchedLeaves(CNode& node)
{
    return node.TestState(CNode::c_uiStateValidPosition) &&
           !node.TestState(CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted) &&
           !node.IsHiddenOrConcealed();
}

// Two points of value 1 with level tangents give a factor of 1 at every phase, so the product in
// FinishPlacement is left to the other weights. The reset drops points the curve may already hold.
void MakeFlatSeasonCurve(OxaBezierSpline& curve)
{
    curve.Reset();
    curve.Reserve(2);
    curve.AddControlPoint(OxaVec2(0.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 0.0f), 0.0f);
}

// Gives null both for a missing property and for one that is not a curve, so callers need a single
// test. The static_cast is valid only behind the IsSplineProperty check.
CSplineProperty* AsCurve(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}
} // namespace

// The order of the steps is fixed: the kinds decide how many slots each batch gets, the placements
// are counted into those slots, the limit corrects the counts, and only then are the skins built.
void CBatchedLeafNode::ComputeBatch()
{
    CTreeModel* pModel = GetBatchTreeModel();
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageWithdrawal, this);
    if (pModel != nullptr && pModel->m_bLodEnabled && pModel->m_nLodCount > 1)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageBatchedLod, this);
    // Set before the early returns, so that a computation that ends without leaves also marks the
    // buffers as stale.
    m_bBuffersStale = true;
    if (pModel == nullptr)
    {
        m_vecBatches.clear();
        SetBoundingBox(OxaBox()); // no leaves: nothing of the model's box is theirs
        return;
    }

    std::vector<CGenerator*> vecParents;
    pModel->GetParentGenerators(m_pGenerator, vecParents);
    // The leaves need exactly one parent generator. With none or several the pointer stays null
    // and the node ends up empty, as it does when the parent holds no instance.
    CGenerator* pParent = vecParents.size() == 1 ? vecParents.front() : nullptr;
    if (pParent == nullptr ||
        std::none_of(pParent->m_vecNodes.begin(), pParent->m_vecNodes.end(), [](CNode* p) { return p != nullptr; }))
    {
        m_vecBatches.clear();
        SetBoundingBox(OxaBox());
        return;
    }

    // Without a curve in the record the level is requested for 1. The resolution is clamped
    // because the profile is read over 0 to 1.
    float r = 1.0f;
    if (CSplineProperty* pLod = AsCurve(m_pGenerator->GetPropertyByIndex(eRecordMeshLod)))
        r = pLod->GetProfileValue(std::clamp(pModel->m_fResolution, 0.0f, 1.0f));
    BuildLeafKinds(*pModel, RequestedMeshLevel(r));
    ResetBatches(BatchCount(omp_get_max_threads()));
    // While an interactive edit computes a reduced tree, one leaf in ten is enough to show the change.
    PlaceLeaves(*pParent, pModel->m_bDegradedNow ? 10 : 1);
    EnforceLeafLimit();
    BuildSkins();
}

// Makes one kind for each combination of row, material of the expanded group and mesh: a row with
// 2 materials of 3 meshes each gives 6 kinds. The index of a kind in this list is also its slot
// index in every batch and the value stored in m_nLeafKind, so the list must not change until the
// next computation.
void CBatchedLeafNode::BuildLeafKinds(CTreeModel& model, int nLevel)
{
    // Cleared before the rows are looked up: without rows there are no kinds, and FinishPlacement
    // then culls every leaf.
    m_vecLeafKinds.clear();
    auto* pRows = dynamic_cast<OxaMultiProperty*>(m_pGenerator->GetPropertyByIndex(eRecordLeavesType));
    if (pRows == nullptr)
        return;
    CAssets& assets = model.GetAssets();
    std::vector<SWeightedMaterial> vecEntries;
    std::vector<int> vecMeshIds;
    for (int nRow = 0; nRow < pRows->GetEntryCount(); ++nRow)
    {
        OxaProperty* pMaterial = pRows->GetChildProperty(nRow, 0);
        OxaProperty* pMesh = pRows->GetChildProperty(nRow, 1);
        if (pMaterial == nullptr)
            continue;
        const int nSelector = pMesh != nullptr ? pMesh->GetClampedInt() : -10;
        vecEntries.clear();
        assets.ExpandMaterialGroup(pMaterial->GetClampedInt(), vecEntries);
        CSplineProperty* pWeight = AsCurve(pRows->GetChildProperty(nRow, 2));
        for (const SWeightedMaterial& sEntry : vecEntries)
        {
            vecMeshIds.clear();
            assets.GetCutoutMeshIds(sEntry.ID, nSelector, vecMeshIds);
            for (int nMeshId : vecMeshIds)
            {
                // A cut-out not yet saved (or undone back to empty) counts as none: the card shows meanwhile.
                if (IsEmbeddedWithoutGeometry(assets, nMeshId))
                    nMeshId = -3;
                // The reference holds only until the next emplace_back, which may move the list,
                // so the kind is filled completely within this pass.
                SLeafKind& sKind = m_vecLeafKinds.emplace_back();
                sKind.m_nMaterialId = sEntry.ID;
                sKind.m_nMeshId = nMeshId;
                sKind.m_pWeightProperty = pWeight;
                sKind.m_fWeight = sEntry.Weight;
                // A material without a usable curve, that is with fewer than two points, keeps the
                // same weight through the whole season.
                if (sEntry.SeasonCurve != nullptr && sEntry.SeasonCurve->GetControlPoints().size() >= 2)
                    sKind.m_cSeasonCurve = *sEntry.SeasonCurve;
                else
                    MakeFlatSeasonCurve(sKind.m_cSeasonCurve);
                // The sample table is built here, so that the workers only read it.
                sKind.m_cSeasonCurve.Evaluate(nullptr, 0.5f);
                // The id -3 stands for the card, whose mesh comes from the model itself and not
                // from the assets.
                const SMeshInfo* pInfo = nMeshId == -3 ? &model.m_aSimpleLeafMeshes[0] : assets.GetMeshInfo(nMeshId);
                sKind.m_nLeafVertexCount = pInfo != nullptr ? LeafVertexCount(*pInfo, nLevel, sKind.m_nMeshLevel) : 1;
                if (const CAssets::SMaterial* pRecord = assets.FindMaterial(sEntry.ID))
                {
                    sKind.m_nBackMaterialId = pRecord->BackMaterialID;
                    sKind.m_fBackSpacing = pRecord->BackSpacing;
                }
                else
                {
                    sKind.m_nBackMaterialId = -1;
                    sKind.m_fBackSpacing = 0.0f;
                }
            }
        }
    }
}

// Batches and slots are kept and reused between computations; only their number and content are
// brought in line with the kinds.
void CBatchedLeafNode::ResetBatches(int nBatches)
{
    m_vecBatches.resize(static_cast<size_t>(nBatches));
    const size_t nKinds = m_vecLeafKinds.size();
    for (SLeafBatch& batch : m_vecBatches)
    {
        batch.m_queuePlacements.clear();
        if (batch.m_vecSlots.size() > nKinds)
            batch.m_vecSlots.resize(nKinds);
        // Slots are added one by one because a resize would append null pointers, which the loop
        // below would dereference.
        while (batch.m_vecSlots.size() < nKinds)
            batch.m_vecSlots.push_back(std::make_unique<SLeafBatchSlot>());
        for (const std::unique_ptr<SLeafBatchSlot>& pSlot : batch.m_vecSlots)
            pSlot->Reset();
    }
}

// Spreads the parent instances over the batches in parallel. Each parent appends its placements to
// the queue of one batch, and FinishPlacement then completes just those new entries.
void CBatchedLeafNode::PlaceLeaves(CGenerator& parent, int nThinning)
{
    // Every property the workers read is brought up to date here: no change pass may run on a worker.
    if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eRecordLeavesType))
        pProperty->PrepareForRead();
    for (const SLeafKind& sKind : m_vecLeafKinds)
        if (sKind.m_pWeightProperty != nullptr)
            sKind.m_pWeightProperty->PrepareForRead();
    for (const SForceRecord& sRecord : m_pGenerator->m_vecForceRecords)
        if (sRecord.m_pStrength != nullptr)
            sRecord.m_pStrength->PrepareForRead();

    // Thread t owns the B batches from t x B on, so that a batch is only ever written by one thread.
    const int nThreads = std::max(1, omp_get_max_threads());
    // With 16 batches and 8 threads B is 2, and thread 3 owns batches 6 and 7. The product of
    // threads and B must not exceed the number of batches, or the index below leaves the list.
    const int B = std::max(1, static_cast<int>(m_vecBatches.size()) / nThreads);
    std::vector<int> vecCounters(static_cast<size_t>(nThreads), 0);
    // Bytes and not vector<bool>, whose packed bits would make threads write to the same memory.
    std::vector<uint8_t> vecReported(static_cast<size_t>(nThreads), 0);
    const std::vector<CNode*>& vecNodes = parent.m_vecNodes;
    const int n = static_cast<int>(vecNodes.size());

#pragma omp parallel for schedule(static)
    // The static schedule hands out the same parents to the same threads as long as the thread
    // count is unchanged, so the leaves keep their batches and their order from one computation to
    // the next.
    for (int i = 0; i < n; ++i)
    {
        CNode* pParent = vecNodes[static_cast<size_t>(i)];
        if (pParent == nullptr || !CarriesBatchedLeaves(*pParent))
            continue;
        const int t = std::min(omp_get_thread_num(), nThreads - 1);
        const int nCount = ++vecCounters[static_cast<size_t>(t)];
        // Round robin inside the thread's own batches: with B = 2, the first parent of thread 3
        // goes to 1 % 2 + 6 = 7, the second to 6, the third to 7 again.
        SLeafBatch& batch = m_vecBatches[static_cast<size_t>(nCount % B + t * B)];
        const uint32_t uiLineage = NodeLineageId(pParent);
        const float fScale = pParent->GetEffectiveSizeScalar();
        // The length is taken without the size scaling, so a length of 6 at scale 2 counts as 3. A
        // scale of 0 gives 0 instead of a division by zero.
        const float fDensity = fScale != 0.0f ? pParent->GetLength() / fScale : 0.0f;
        ChildPlacementQueue& queue = batch.m_queuePlacements;
        // The queue already holds the leaves of earlier parents of this batch; only the entries
        // from here on belong to this one.
        const size_t nStart = queue.size();
        m_pGenerator->GenerateNodeInstances(uiLineage, queue, pParent, true, fDensity);
        if (queue.size() == nStart)
            continue;
        // Depends on the parent alone, so it is worked out once for all its leaves, and only if it
        // has some.
        const float fLight = SeasonLightOnParent(pParent);
        bool bReported = vecReported[static_cast<size_t>(t)] != 0;
        for (size_t k = nStart; k < queue.size(); ++k)
        {
            SChildPlacement& sPlacement = queue[k];
            sPlacement.m_uiLineage = uiLineage;
            FinishPlacement(sPlacement, batch, k, nThinning, pParent, fLight, bReported);
        }
        vecReported[static_cast<size_t>(t)] = bReported ? 1 : 0;
    }
}

// Runs on a worker, so it may write only to its placement, its thread's batch and the message
// collector. The evaluations share the cursor c, and the kind is drawn from where they leave it:
// changing their order can change the look of existing trees.
void CBatchedLeafNode::FinishPlacement(SChildPlacement& sPlacement, SLeafBatch& batch, size_t k, int nThinning,
                                       CNode* pParent, float fSeasonLight, bool& bReported85)
{
    const CTreeModel* pModel = GetBatchTreeModel();
    sPlacement.m_pParentNode = pParent;
    const float x = sPlacement.m_fRangePosition;
    const float y = sPlacement.m_fAngle;
    // The start of the cursor follows from the place and the lineage, so a leaf draws the same
    // values each time: position 0.5, angle 90 and lineage 1000 give (9050 + 1000) % 9999 = 51.
    // The cast goes through int because converting a negative float straight to unsigned is
    // undefined.
    unsigned c = (static_cast<uint32_t>(static_cast<int>((sPlacement.m_fPosition + sPlacement.m_fAngle) * 100.0f)) +
                  sPlacement.m_uiLineage) %
                 9999u;
    const float s =
        EvaluateAtParentPosition(eRecordSeasonStartOffset, &c, pParent, x, y) + pParent->GetLineageOffset() + fSeasonLight;
    const float fTimeScale = EvaluateAtParentPosition(eRecordSeasonTimeScale, &c, pParent, x, y);
    const float p = std::clamp(fTimeScale * pModel->m_sTimelineData.m_fSeason + s, 0.0f, 1.0f);
    sPlacement.m_fSeasonPhase = p;
    const float D = EvaluateAtParentPosition(eRecordSeasonDropTime, &c, pParent, x, y);
    const float G = EvaluateAtParentPosition(eRecordSeasonGroundDuration, &c, pParent, x, y);
    // With a drop time of 0.6 and a ground duration of 0.2, a leaf at phase 0.7 is dropped and at
    // 0.85 gone. The phase is at most 1, so a drop time of 1 or more keeps the leaf on the tree.
    const bool bDropped = std::fabs(D) < p;
    const bool bGone = std::fabs(G) + std::fabs(D) < p;
    const bool bSeasonCulled = bGone || (bDropped && !pModel->m_sTimelineData.m_bSeasonShowDroppedLeaves);
    // Only the two season marks are renewed; a culled mark already set by the generation stays.
    sPlacement.m_ucFlags &= static_cast<uint8_t>(~(SChildPlacement::c_ucDropped | SChildPlacement::c_ucSeasonCulled));
    if (bDropped)
        sPlacement.m_ucFlags |= SChildPlacement::c_ucDropped;
    if (bSeasonCulled)
        sPlacement.m_ucFlags |= SChildPlacement::c_ucSeasonCulled | SChildPlacement::c_ucCulled;
    // k counts through the whole queue of the batch, not per parent: a thinning of 10 keeps
    // entries 0, 10, 20 and so on.
    if (nThinning != 1 && k % static_cast<size_t>(nThinning) != 0)
        sPlacement.m_ucFlags |= SChildPlacement::c_ucCulled;
    sPlacement.m_nLeafKind = -1;
    // Culled leaves keep kind -1 and are not counted in a slot.
    if (sPlacement.HasFlag(SChildPlacement::c_ucCulled))
        return;

    // The kind: the cumulative weights of the kinds at this phase, and one draw from the leaf's cursor.
    float W = 0.0f;
    int nChosen = -1;
    const size_t nKinds = m_vecLeafKinds.size();
    // Up to 64 kinds fit on the stack, which spares an allocation for every leaf.
    float afCumulative[64];
    std::vector<float> vecCumulative;
    float* pCumulative = afCumulative;
    if (nKinds > std::size(afCumulative))
    {
        vecCumulative.resize(nKinds);
        pCumulative = vecCumulative.data();
    }
    for (size_t j = 0; j < nKinds; ++j)
    {
        const SLeafKind& sKind = m_vecLeafKinds[j];
        const float v = std::max(0.0f, KindWeightValue(sKind, pParent, x));
        const float fTerm = v * sKind.m_fWeight * sKind.m_cSeasonCurve.Evaluate(nullptr, p);
        // Negative terms count as 0, so the cumulative sums never fall and the search below can
        // rely on their order.
        W += std::max(0.0f, fTerm);
        pCumulative[j] = W;
    }
    if (W > 0.0f)
    {
        // Takes the entry after the cursor and wraps to 0, which keeps the index within 0 to 9999.
        const unsigned uiIndex = c + 1 >= 10000u ? 0u : c + 1;
        const float fTarget = W * RandomTable[uiIndex];
        // The first kind whose own share reaches the target: a kind of weight 0 never takes a leaf.
        for (size_t j = 0; j < nKinds && nChosen < 0; ++j)
            if (pCumulative[j] >= fTarget && pCumulative[j] > (j > 0 ? pCumulative[j - 1] : 0.0f))
                nChosen = static_cast<int>(j);
    }
    if (nChosen < 0)
    {
        sPlacement.m_ucFlags |= SChildPlacement::c_ucCulled;
        // Once per thread and computation: the merged messages are the same, the lists stay short.
        if (!bReported85)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageNoSeasonMaterial, this);
        bReported85 = true;
        return;
    }
    sPlacement.m_nLeafKind = nChosen;
    // The count must equal the number of placements in this batch with this kind. No lock is
    // needed, since the batch belongs to this thread.
    ++batch.m_vecSlots[static_cast<size_t>(nChosen)]->m_nPlacedLeaves;
}

float CBatchedLeafNode::KindWeightValue(const SLeafKind& sKind, CNode* pParent, float x) const
{
    const CSplineProperty* pWeight = sKind.m_pWeightProperty;
    // A row without a weight curve weighs its materials alone.
    if (pWeight == nullptr)
        return 1.0f;
    if (!pWeight->HasOption(CSplineProperty::eOptionHasParentCurves))
        return pWeight->m_fValue;
    // Called from the workers, so it relies on PlaceLeaves having prepared the property for
    // reading.
    float fProduct = EvaluatePropertyParentCurves(pParent, const_cast<CSplineProperty*>(pWeight), x);
    // The clamp applies to the product of the parent curves, before the property's own value: a
    // product of 1.4 with a value of 3 gives 3, not 4.2.
    if (pWeight->HasOption(CSplineProperty::eOptionClampInput))
        fProduct = std::clamp(fProduct, 0.0f, 1.0f);
    return fProduct * pWeight->m_fValue + (pWeight->HasOption(CSplineProperty::eOptionWholeNumber) ? 0.5f : 0.0f);
}

// Returns the strongest single season light on the parent, not their sum, and 0 without any. The
// caller adds it to the season start, so a lit parent is further along in its season.
float CBatchedLeafNode::SeasonLightOnParent(CNode* pParent) const
{
    float fBest = 0.0f;
    bool bHaveDirection = false;
    OxaVec3 d(0.0f, 0.0f, 0.0f);
    const OxaVec3 Q = pParent->m_vecPos;
    for (const SForceRecord& sRecord : m_pGenerator->m_vecForceRecords)
    {
        CForceObject* pForce = sRecord.m_pForce;
        if (!sRecord.m_bEnabled || pForce == nullptr || !pForce->IsEnabled() ||
            pForce->GetKind() != CForceObject::eForceSeasonLight)
            continue;
        // The direction is the same for all lights, so it is worked out once, at the first active
        // one.
        if (!bHaveDirection)
        {
            // From a point half the generator's level up the parent chain towards the parent instance.
            bHaveDirection = true;
            CNode* pNode = pParent;
            float u = 0.0f;
            const int g = m_pGenerator->GetLevel();
            // A generator of level 5 climbs 2 steps, one of level 0 or 1 none; without a step the
            // point is the start of the parent itself.
            for (int nStep = 0; g > 1 && nStep < g / 2; ++nStep)
            {
                CNode* pUp = pNode->GetParentNode();
                if (pUp == nullptr)
                    break;
                // Read before moving up: it is where the lower node sits on the node that is
                // evaluated next.
                u = pNode->m_fAbsoluteStartPercent;
                pNode = pUp;
            }
            // Stays at the origin if the node has no length or gives no frame.
            OxaVec3 P(0.0f, 0.0f, 0.0f);
            OxaVec3 vecPoint;
            OxaMatrix3 matFrame, matAttach;
            float fDistance = 0.0f, fRadius = 0.0f;
            if (pNode->GetLength() > 0.0f &&
                pNode->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, std::clamp(u, 0.0f, 1.0f), 0.0f,
                                     fRadius, nullptr, pParent->m_uiSeedId, nullptr, 0))
                P = vecPoint;
            const OxaVec3 vecDelta = Q - P;
            // If both points coincide d stays zero, and every light then counts with half its
            // magnitude.
            if (vecDelta.Length() > 0.0f)
                d = vecDelta.Normalized();
        }
        const float fStrength = sRecord.m_pStrength != nullptr ? sRecord.m_pStrength->m_fValue : 0.0f;
        OxaVec3 F(0.0f, 0.0f, 0.0f);
        EvaluateForces(pForce, false, 1, Q, pParent->m_matFrame, Q, fStrength, pParent->m_matFrame, Q, Q, F, 0);
        const float fMagnitude = F.Length();
        // The facing factor runs from 1 for a force along d through 0.5 across it to 0 against it:
        // a magnitude of 0.4 across the direction counts as 0.2.
        if (fMagnitude > 0.0f)
            fBest = std::max(fBest, fMagnitude * (Dot(F / fMagnitude, d) + 1.0f) * 0.5f);
    }
    return fBest;
}

// Runs after the parallel loop, on one thread, and keeps the first leaves in batch order.
void CBatchedLeafNode::EnforceLeafLimit()
{
    uint64_t uiShown = 0;
    for (SLeafBatch& batch : m_vecBatches)
        for (SChildPlacement& sPlacement : batch.m_queuePlacements)
        {
            if (sPlacement.HasFlag(SChildPlacement::c_ucCulled))
                continue;
            // Counting goes on past the limit, so that the warning can name the full number: with
            // a limit of 100 and 130 leaves, 30 are culled and 130 is printed.
            if (++uiShown <= m_uiLeafLimit)
                continue;
            sPlacement.m_ucFlags |= SChildPlacement::c_ucCulled;
            // Takes back the count made in FinishPlacement, so the slot still matches its visible
            // leaves when the skins are built.
            if (sPlacement.m_nLeafKind >= 0)
                --batch.m_vecSlots[static_cast<size_t>(sPlacement.m_nLeafKind)]->m_nPlacedLeaves;
            sPlacement.m_nLeafKind = -1;
        }
    if (uiShown > m_uiLeafLimit && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>Batched leaves '%s': %llu leaves, only the first %u are shown.\n",
                         m_pGenerator->GetName().c_str(), static_cast<unsigned long long>(uiShown), m_uiLeafLimit);
}
