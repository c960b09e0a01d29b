// The skin building of the batched leaves: every shown placement of every batch becomes one mesh copy in the
// front skin of its kind's slot, the batches on worker threads; then the indices, winding, smoothing, back
// skins, the export's instance records and the node bounds.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/MeshLevelCheck.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Reported for a slot whose mesh row has no vertices, fails the level check or names a nearest
// vertex outside the row. The slot then stays empty while the other kinds of the batch go on.
constexpr int32_t c_nMessageEmptyMesh = 107;

// Only the counts go to zero; the arrays and their capacity are left alone, so a later building
// can fill them again. Code that walks a skin must therefore go by the counts: a non-null vertex
// pointer says nothing about whether the slot holds leaves.
void EmptyBatchedSkin(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
}

// Turns the generator's properties into plain numbers and curve pointers once, on the calling
// thread, so that the workers share one constant record instead of asking the properties. The
// curves are pointed to, not copied: they must neither change nor go away while a building uses
// the record.
SBatchedSkinSettings TakeBatchedSkinSettings(CBatchedLeafNode& node, CTreeModel& model)
{
    CGenerator& generator = *node.m_pGenerator;
    SBatchedSkinSettings s;
    s.m_pModel = &model;
    s.m_pGenerator = &generator;
    // Both helpers read the same kind of plain number. A switch is on for anything but exactly 0,
    // while an option drops the fraction, so 2.0 becomes choice 2.
    const auto flag = [&](int nRecord) { return BatchedPlainValue(generator, nRecord) != 0.0f; };
    const auto option = [&](int nRecord) { return static_cast<int>(BatchedPlainValue(generator, nRecord)); };
    s.m_bFlip = flag(2);
    s.m_bSynchronized = option(75) == 1;
    s.m_bWeld = flag(3);
    s.m_bKeepFailedWelds = flag(65);
    s.m_bUseActualSize = flag(0);
    s.m_bCross = flag(42);
    s.m_bFixWinding = flag(57);
    s.m_bLegacyAnchors = option(76) == 0;
    s.m_nAlignStyle = option(59);
    s.m_bAlignMatchParent = flag(60);
    s.m_nParentAnchor = option(53);
    s.m_nPuffAnchor = option(54);
    s.m_nUnification = option(56);
    s.m_nKillAction = option(61);
    s.m_nLightingStyle = option(77);
    s.m_fSmooth = BatchedPlainValue(generator, 87);
    s.m_bComputeColours = model.m_bComputeVertexColors;
    // Styles and curves alternate in the records: the three styles sit at 44, 46 and 48, their
    // curves at 45, 47 and 49. The curve loop further down uses the same step of 2, so both must
    // change together.
    for (int c = 0; c < 3; ++c)
        s.m_anColourStyles[c] = option(44 + 2 * c);
    s.m_bMeshColourAdd = option(55) == 1;
    s.m_nWindMode = model.m_sWindConfig.Type;
    s.m_bQuads = model.m_bQuadLeaves;
    // The wind type decides which pair of curves drives the weight and the cross value. The record
    // numbers are kept in the settings as well, and the two curve pointers are taken from them
    // below, so this choice has to come first.
    switch (s.m_nWindMode)
    {
    case 6:
        s.m_nWindWeightRecord = 69, s.m_nWindCrossRecord = 70;
        break;
    case 7:
        s.m_nWindWeightRecord = 66, s.m_nWindCrossRecord = 67;
        break;
    case 8:
        s.m_nWindWeightRecord = 73, s.m_nWindCrossRecord = 74;
        break;
    default:
        // Types 0 to 5 share one pair. Any other number, a negative one included, falls back to
        // record 24 for both, so weight and cross then follow the same curve.
        if (s.m_nWindMode >= 0 && s.m_nWindMode <= 5)
            s.m_nWindWeightRecord = 71, s.m_nWindCrossRecord = 72;
        else
            s.m_nWindWeightRecord = 24, s.m_nWindCrossRecord = 24;
    }
    s.m_bAllowForces = generator.m_pAllowForces != nullptr && generator.m_pAllowForces->GetClampedBool();
    // A force that is switched off, either in its record or on the object itself, gets no link.
    // One without a strength property is still linked, with strength 0.
    for (const SForceRecord& sRecord : generator.m_vecForceRecords)
    {
        if (!sRecord.m_bEnabled || sRecord.m_pForce == nullptr || !sRecord.m_pForce->IsEnabled())
            continue;
        SBatchedForceLink sLink;
        sLink.m_pForce = sRecord.m_pForce;
        sLink.m_fStrength = sRecord.m_pStrength != nullptr ? sRecord.m_pStrength->m_fValue : 0.0f;
        sLink.m_nKind = sRecord.m_pForce->GetKind();
        s.m_vecLinks.push_back(sLink);
        // A season light alone does not make the forces active, although its link is in the list.
        // With one season light and one force of another kind the flag becomes true through the
        // second.
        s.m_bForcesActive = s.m_bForcesActive || sLink.m_nKind != CForceObject::eForceSeasonLight;
    }
    // The generator's switch has the last word over the flag. The links stay in the list even when
    // it is off, so a reader has to look at the flag and not at the length of the list.
    s.m_bForcesActive = s.m_bForcesActive && s.m_bAllowForces;
    // Limited to 0 to 1 before it serves as the position on the mesh level and size increase
    // curves; a model resolution of 1.3 reads them at 1.
    s.m_fResolution = std::clamp(model.m_fResolution, 0.0f, 1.0f);
    s.m_fMeshLod = BatchedCurveAt(BatchedProfile(generator, CBatchedLeafNode::eRecordMeshLod), s.m_fResolution);
    const OxaBezierSpline* pIncrease = BatchedProfile(generator, 43);
    s.m_fSizeIncrease = pIncrease != nullptr ? pIncrease->Evaluate(nullptr, s.m_fResolution) : 0.0f;
    s.m_pHeightCurve = BatchedProfile(generator, 86);
    s.m_pNoiseCurve = BatchedProfile(generator, 19);
    s.m_pFoldCurve = BatchedProfile(generator, 14);
    s.m_pTwistCurve = BatchedProfile(generator, 51);
    s.m_pDroopCurve = BatchedProfile(generator, 29);
    s.m_pSeasonCurlCurve = BatchedProfile(generator, 30);
    s.m_pSeasonFoldCurve = BatchedProfile(generator, 31);
    s.m_pSeasonSizeCurve = BatchedProfile(generator, 91);
    for (int c = 0; c < 3; ++c)
        s.m_apColourCurves[c] = BatchedProfile(generator, 45 + 2 * c);
    s.m_pMeshColourCurve = BatchedProfile(generator, 50);
    s.m_pWindWeightCurve = BatchedProfile(generator, s.m_nWindWeightRecord);
    s.m_pWindCrossCurve = BatchedProfile(generator, s.m_nWindCrossRecord);
    // The sample tables are built here, so that the workers only read them.
    for (const OxaBezierSpline* pCurve :
         {s.m_pHeightCurve, s.m_pNoiseCurve, s.m_pFoldCurve, s.m_pTwistCurve, s.m_pDroopCurve, s.m_pSeasonCurlCurve,
          s.m_pSeasonFoldCurve, s.m_pSeasonSizeCurve, s.m_apColourCurves[0], s.m_apColourCurves[1],
          s.m_apColourCurves[2], s.m_pMeshColourCurve, s.m_pWindWeightCurve, s.m_pWindCrossCurve})
        BatchedCurveAt(pCurve, 0.5f);
    return s;
}

// The row of the mesh for the resolution, the mesh (the built-in card under the card fallback) and the aspect.
const SMeshInfo* ChooseBatchedRow(const SBatchedSkinSettings& s, const SLeafKind& sKind, const SMeshInfo* pMesh,
                                  int& nRow, float& fAspect)
{
    // An aspect of 1 leaves the proportions alone and holds for every mesh but the built-in card.
    // The mesh passed in must not be null; BuildSkins sorts out missing ones beforehand.
    fAspect = 1.0f;
    CTreeModel& model = *s.m_pModel;
    // A mesh marked this way gives way to the card once the level curve has fallen to 0 or below.
    // The card is then used with row 0, without asking for a level. At a level of 0.2 the mesh
    // itself is kept and its row is looked up.
    if (pMesh->DraftIsSimple && s.m_fMeshLod <= 0.0f)
    {
        pMesh = &model.m_aSimpleLeafMeshes[0];
        nRow = 0;
    }
    else
        CBatchedLeafNode::LeafVertexCount(*pMesh, CBatchedLeafNode::RequestedMeshLevel(s.m_fMeshLod), nRow);
    // Comparing the pointer catches both ways to the card: a kind that had it from the start and a
    // mesh that was just replaced by it. The card takes its proportions from the kind's material.
    if (pMesh == &model.m_aSimpleLeafMeshes[0])
        fAspect = model.GetAssets().GetMaterialAspectRatio(sKind.m_nMaterialId, -1);
    return pMesh;
}
} // namespace

// The calling thread first gathers all that is shared: settings, curves and mesh records. Then
// each batch is built by one worker, which writes to that batch's own slots and to arrays indexed
// by its thread or batch number; the node's own values are merged after the loop. The placements
// and their count per slot must exist already. With a list passed in, instance records are
// appended to it and vertices cleared earlier stay cleared. Without a model or generator nothing
// is touched.
void CBatchedLeafNode::BuildSkins(std::vector<SLeafInstance>* pInstances)
{
    CTreeModel* pModel = GetBatchTreeModel();
    if (pModel == nullptr || m_pGenerator == nullptr)
        return;
    // Every property the workers read is brought up to date here: no change pass may run on a worker.
    if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eRecordLeavesSize))
        pProperty->PrepareForRead();
    const SBatchedSkinSettings s = TakeBatchedSkinSettings(*this, *pModel);
    // The buffers draw these skins in place: until the generator rebuilds them (before the next draw) nothing
    // may draw, pick, collect or count them.
    m_bBuffersStale = true;
    m_pGenerator->m_bGeometryChanged = true;
    pModel->m_bBuffersDirty = true;
    m_fLeafSize = BatchedPlainValue(*m_pGenerator, eRecordLeavesSize);
    // Starts at 0 because the merge at the end only takes maxima; otherwise a size from an earlier
    // building could never shrink.
    m_fLargestLeafSize = 0.0f;
    CAssets& assets = pModel->GetAssets();
    // The mesh records are looked up here (the lookup may fill their caches), the workers only read them.
    std::vector<const SMeshInfo*> vecMeshes(m_vecLeafKinds.size(), nullptr);
    // The number -3 stands for the model's built-in card, which the assets are not asked for. An
    // entry that comes back null leaves the front skin of that kind empty in every batch that has
    // placements.
    for (size_t k = 0; k < m_vecLeafKinds.size(); ++k)
        vecMeshes[k] = m_vecLeafKinds[k].m_nMeshId == -3 ? &pModel->m_aSimpleLeafMeshes[0]
                                                         : assets.GetMeshInfo(m_vecLeafKinds[k].m_nMeshId);

    // The arrays below have one entry per possible thread, so the workers need no lock for their
    // bounds, sizes and frames. A batch number of -1 means that the thread has met no welded or
    // aligned leaf.
    const int nThreads = std::max(1, omp_get_max_threads());
    std::vector<OxaBox> vecBounds(static_cast<size_t>(nThreads));
    std::vector<float> vecLargest(static_cast<size_t>(nThreads), 0.0f);
    std::vector<int> vecWeldBatch(static_cast<size_t>(nThreads), -1), vecAlignBatch(static_cast<size_t>(nThreads), -1);
    std::vector<OxaMatrix3> vecWeldFrames(static_cast<size_t>(nThreads)),
        vecAlignRotations(static_cast<size_t>(nThreads));
    // One list per batch rather than per thread: joined in batch order, the records come out in
    // the same order for any number of threads. Without a list to fill it has no entries at all,
    // so it may be indexed only when pInstances is set.
    std::vector<std::vector<SLeafInstance>> vecBatchInstances(pInstances != nullptr ? m_vecBatches.size() : 0);
    const int nBatches = static_cast<int>(m_vecBatches.size());

#pragma omp parallel for schedule(static)
    // Static scheduling gives a thread one unbroken run of batches. The search for the last frame
    // after the loop depends on this, as it takes the highest thread number that wrote one; a
    // dynamic schedule would make the result vary from run to run.
    for (int b = 0; b < nBatches; ++b)
    {
        SLeafBatch& batch = m_vecBatches[static_cast<size_t>(b)];
        if (batch.m_queuePlacements.empty())
            continue;
        const size_t t = static_cast<size_t>(std::min(omp_get_thread_num(), nThreads - 1));
        std::vector<uint8_t> vecFlipped;
        CSkin snapshot;
        for (size_t k = 0; k < m_vecLeafKinds.size() && k < batch.m_vecSlots.size(); ++k)
        {
            SLeafBatchSlot& slot = *batch.m_vecSlots[k];
            const SLeafKind& sKind = m_vecLeafKinds[k];
            // 1. The slot starts afresh; its counters too, so that a second building counts the same.
            for (CSkin* pSkin : {&slot.m_cFrontSkin, &slot.m_cBackSkin})
            {
                pSkin->m_vecAnchor = OxaVec3(0.0f, 0.0f, 0.0f);
                pSkin->m_uiFlags = static_cast<uint8_t>((pSkin->m_uiFlags & ~SKIN_FLAG_RELATIVE_TO_ANCHOR) | 0x40);
            }
            slot.m_cBounds.SetEmpty();
            slot.m_nBuiltLeaves = 0;
            slot.m_nFrameFailures = 0;
            // 2. The mesh.
            const SMeshInfo* pMesh = vecMeshes[k];
            if (pMesh == nullptr)
            {
                EmptyBatchedSkin(slot.m_cFrontSkin);
                continue;
            }
            EmptyBatchedSkin(slot.m_cBackSkin);
            // 3. and 4. The row and the aspect.
            int nRow = 0;
            float fAspect = 1.0f;
            pMesh = ChooseBatchedRow(s, sKind, pMesh, nRow, fAspect);
            // 5. and 6.
            const int nLeaves = slot.m_nPlacedLeaves;
            if (nLeaves <= 0)
            {
                EmptyBatchedSkin(slot.m_cFrontSkin);
                continue;
            }
            const bool bSnapshot = pInstances != nullptr;
            // The earlier skin has to be copied before the first leaf is written over it, because
            // step 15 looks up its normals.
            if (bSnapshot)
                snapshot = slot.m_cFrontSkin;
            // 7. and 8. Room for every leaf, or an empty slot with message 107 for a row that cannot be used.
            const SMeshLod& sRow = pMesh->Lods[static_cast<size_t>(nRow)];
            const uint32_t V = static_cast<uint32_t>(sRow.Vertices.size());
            // A negative nearest vertex means that the row has none and is accepted. Otherwise it
            // must name a vertex of the row: with 4 vertices, 3 passes and 4 is refused.
            if (V == 0 || !IsMeshLevelUsable(sRow) ||
                (sRow.NearestVertex >= 0 && static_cast<uint32_t>(sRow.NearestVertex) >= V))
            {
                EmptyBatchedSkin(slot.m_cFrontSkin);
                ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageEmptyMesh, this);
                continue;
            }
            // The products are formed in 64 bits, since the skin counts and indices have only 32.
            // For example, 100,000 leaves of 50,000 vertices make 5,000,000,000, which would wrap
            // to 705,032,704 and reserve far too little room.
            const uint64_t uiVertices = static_cast<uint64_t>(nLeaves) * V;
            const uint64_t uiIndices = static_cast<uint64_t>(nLeaves) * sRow.Indices.size();
            const uint64_t uiQuads = static_cast<uint64_t>(nLeaves) * sRow.QuadIndices.size();
            if (uiVertices > UINT32_MAX || uiIndices > UINT32_MAX || uiQuads > UINT32_MAX)
            {
                EmptyBatchedSkin(slot.m_cFrontSkin);
#pragma omp critical(BatchedLeafConsole)
                // The critical section lets one worker at a time print this warning.
                g_pSysApp->Print("<warning>Batched leaves '%s': %llu vertices are too many for one batch; the batch "
                                 "is left empty.\n",
                                 m_pGenerator->GetName().c_str(), static_cast<unsigned long long>(uiVertices));
                continue;
            }
            slot.m_cFrontSkin.SetVertexCount(static_cast<uint32_t>(uiVertices));
            // If the skin did not get the room asked for, the slot is left empty, since the leaves
            // below are written straight into its array.
            if (slot.m_cFrontSkin.m_uiVertexCapacity < uiVertices)
            {
                EmptyBatchedSkin(slot.m_cFrontSkin);
                continue;
            }
            // 9. and 10. The leaves of this kind.
            vecFlipped.clear();
            // The place of the next leaf. It moves on only after a leaf is written, so skipped
            // placements leave no gap and built leaf i starts at vertex i * V. The index loops and
            // the instance records rely on that.
            uint32_t uiNext = 0;
            for (SChildPlacement& sPlacement : batch.m_queuePlacements)
            {
                // The last test guards the array if more placements turn up than were counted:
                // with 2 counted leaves of 4 vertices there is room for 8, so a third leaf, which
                // would end at 12, is passed over.
                if (sPlacement.m_nLeafKind != static_cast<int>(k) || sPlacement.HasFlag(SChildPlacement::c_ucCulled) ||
                    sPlacement.m_pParentNode == nullptr || uiNext + V > uiVertices)
                    continue;
                SBatchedLeaf leaf;
                leaf.m_pPlacement = &sPlacement;
                leaf.m_pParent = sPlacement.m_pParentNode;
                leaf.m_pKind = &sKind;
                leaf.m_pMesh = pMesh;
                leaf.m_nRow = nRow;
                leaf.m_fAspect = fAspect;
                // A leaf that fails here or in the fall step is dropped before anything is written
                // and takes no place in the skin; only the frame failures are counted. A leaf
                // removed later, marked as killed, does keep its place.
                if (!PrepareBatchedLeafFrame(*this, s, leaf))
                {
                    ++slot.m_nFrameFailures;
                    continue;
                }
                if (!FallBatchedLeaf(*this, s, leaf))
                    continue;
                SizeBatchedLeaf(*this, s, leaf, slot);
                vecLargest[t] = std::max(vecLargest[t], leaf.m_fSize);
                if (slot.m_cBounds.IsValid())
                    vecBounds[t].ExpandToInclude(slot.m_cBounds);
                OrientBatchedLeaf(*this, s, leaf, slot);
                WeldAndTestBatchedLeaf(*this, s, leaf);
                if (leaf.m_bWelded)
                {
                    // Later leaves overwrite earlier ones, so after the loop each thread holds the
                    // frame of the last welded leaf it met, together with that leaf's batch
                    // number.
                    vecWeldFrames[t] = leaf.m_matWeldFrame;
                    vecWeldBatch[t] = b;
                }
                if (leaf.m_bAligned)
                {
                    vecAlignRotations[t] = leaf.m_matAlignRotation;
                    vecAlignBatch[t] = b;
                }
                PrepareBatchedDeformation(*this, s, leaf);
                // 10. The mirror flag.
                if (s.m_bFlip)
                {
                    leaf.m_bMirror = leaf.m_bMirrorDraw;
                    // One entry per built leaf, in building order. Nothing after this point skips
                    // a leaf, so entry i belongs to built leaf i, which is how the index loops
                    // look it up. Without the flip switch the list stays empty and no winding is
                    // swapped.
                    vecFlipped.push_back(leaf.m_bMirror ? 1 : 0);
                }
                else
                    leaf.m_bMirror = leaf.m_bFlip && s.m_bSynchronized;
                // 11. The instance record.
                if (bSnapshot)
                {
                    // Read before the counter goes up, so it is this leaf's number within the
                    // slot. The index ranges follow from it: leaf 2 of a row with 6 indices starts
                    // at index 12.
                    const uint32_t uiOrdinal = static_cast<uint32_t>(slot.m_nBuiltLeaves);
                    SLeafInstance sInstance;
                    // The record points into the batch's placement queue, the slot and the kind
                    // list, so it is valid only as long as these are not rebuilt.
                    sInstance.m_pPlacement = &sPlacement;
                    sInstance.m_pSlot = &slot;
                    sInstance.m_pKind = &sKind;
                    sInstance.m_vecPosition = leaf.m_vecPosition;
                    sInstance.m_matFrame = leaf.m_matFrame;
                    // Size 0 marks a leaf removed in the steps before this one. The record is made
                    // ahead of the deformation and the finishing step, so a removal decided there
                    // does not show in it.
                    sInstance.m_fSize = leaf.m_bKilledEarly ? 0.0f : leaf.m_fSize;
                    sInstance.m_uiFirstVertex = uiNext;
                    sInstance.m_uiVertexCount = V;
                    sInstance.m_uiIndexCount = static_cast<uint32_t>(sRow.Indices.size());
                    sInstance.m_uiFirstIndex = uiOrdinal * sInstance.m_uiIndexCount;
                    sInstance.m_uiQuadIndexCount = static_cast<uint32_t>(sRow.QuadIndices.size());
                    sInstance.m_uiFirstQuadIndex = uiOrdinal * sInstance.m_uiQuadIndexCount;
                    // Names the mesh really used: a kind with its own mesh is recorded as -3 when
                    // the card took its place.
                    sInstance.m_nMeshId = pMesh == &pModel->m_aSimpleLeafMeshes[0] ? -3 : sKind.m_nMeshId;
                    sInstance.m_nMeshRow = nRow;
                    vecBatchInstances[static_cast<size_t>(b)].push_back(sInstance);
                }
                // 12. to 14. The mesh, the removals after it, the lighting. The leaf takes the place of whatever
                // leaf the slot's memory held before (which depends on the thread count): its extra records
                // start afresh, so that the words the deformation leaves alone (the wind weight among them) do
                // not keep that leaf's values.
                std::fill_n(slot.m_cFrontSkin.m_pVertexData + uiNext, V, SSkinVertexData());
                DeformBatchedLeaf(*this, s, leaf, slot.m_cFrontSkin, uiNext);
                FinishBatchedLeafPlacement(*this, s, leaf, slot.m_cFrontSkin, uiNext, V, sRow);
                LightBatchedLeaf(*this, s, leaf, slot, slot.m_cFrontSkin, uiNext, V);
                for (uint32_t i = 0; i < V; ++i)
                {
                    SSkinVertex& sVertex = slot.m_cFrontSkin.m_pVertices[uiNext + i];
                    // 15. Vertices an earlier collision pass cleared stay cleared.
                    const uint32_t uiIndex = uiNext + i;
                    // A zero normal in the earlier skin is the mark of a cleared vertex. Old and
                    // new are matched by index alone, vertices 8 to 11 with the former 8 to 11, so
                    // this holds only if the same leaves are built in the same order as before.
                    if (bSnapshot && uiIndex < snapshot.m_uiNumVertices &&
                        snapshot.m_pVertices[uiIndex].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f))
                    {
                        const float afZero[12] = {};
                        sVertex.in_vPosition.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
                        sVertex.in_vNormal.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
                        sVertex.in_vBinormal.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
                        sVertex.in_vTangent = OxaVec3(0.0f, 0.0f, 0.0f);
                        sVertex.SetWindData(afZero);
                        sVertex.in_vLodData.y = 0.0f;
                        sVertex.in_vLodData.z = 0.0f;
                        sVertex.in_vAnchor.w = 0.0f;
                        sVertex.in_vTexCoords.w = 0.0f;
                    }
                    // 16. A removed leaf keeps its place, collapsed to the origin.
                    if (leaf.m_bKilled)
                    {
                        // With all its vertices in one point the leaf has triangles without area
                        // and cannot be seen. Its vertices and indices still count, so the ranges
                        // of the leaves after it do not shift.
                        sVertex.in_vPosition.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
                        sVertex.in_vAnchor.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
                    }
                    // 17.
                    sVertex.in_vPosition.w = 1.0f;
                }
                // 18.
                uiNext += V;
                ++slot.m_nBuiltLeaves;
            }

            // The slot's finish: vertex count, indices per leaf, winding, quads, attributes, smoothing, back skin.
            CSkin& front = slot.m_cFrontSkin;
            // Cut down to what was really written: the room was reserved for all counted
            // placements, and dropped ones leave the end unused.
            front.m_uiNumVertices = uiNext;
            const uint32_t uiBuilt = uiNext / V;
            const uint32_t uiRowIndices = static_cast<uint32_t>(sRow.Indices.size());
            front.SetTriangleIndexCount(uiBuilt * uiRowIndices);
            for (uint32_t i = 0; i < uiBuilt; ++i)
            {
                const bool bFlipped = s.m_bFlip && i < vecFlipped.size() && vecFlipped[i] != 0;
                uint32_t* pOut = front.m_pIndices + static_cast<size_t>(i) * uiRowIndices;
                // Written as j + 2 < count so that nothing wraps below zero for a row without
                // indices, which simply gives no triangles.
                for (uint32_t j = 0; j + 2 < uiRowIndices; j += 3)
                {
                    const uint32_t a = static_cast<uint32_t>(sRow.Indices[j]) + i * V;
                    const uint32_t bb = static_cast<uint32_t>(sRow.Indices[j + 1]) + i * V;
                    const uint32_t c = static_cast<uint32_t>(sRow.Indices[j + 2]) + i * V;
                    pOut[j] = a;
                    // Swapping the last two corners turns the face round to suit a mirrored leaf.
                    // For leaf 2 of a mesh with 4 vertices, the triangle 0, 1, 2 becomes 8, 9, 10,
                    // or 8, 10, 9 when mirrored.
                    pOut[j + 1] = bFlipped ? c : bb;
                    pOut[j + 2] = bFlipped ? bb : c;
                }
                // Runs on one leaf's range of indices at a time, after any swap for mirroring, so
                // it judges the triangles as they would be drawn.
                if (s.m_bFixWinding)
                {
                    bool bReversed = false;
                    front.FixWinding(&bReversed, i * uiRowIndices, (i + 1) * uiRowIndices);
                }
            }
            front.m_uiNumIndices = uiBuilt * uiRowIndices;
            const uint32_t uiRowQuads = static_cast<uint32_t>(sRow.QuadIndices.size());
            // The collision pass steps through the skin by these two counts. The quad count is 0
            // while quads are off, which makes that pass skip the slot if the setting is turned on
            // before the next building.
            slot.m_uiLeafIndexCount = uiRowIndices;
            slot.m_uiLeafQuadIndexCount = s.m_bQuads ? uiRowQuads : 0;
            if (s.m_bQuads && uiRowQuads > 0)
            {
                front.SetQuadIndexCount(uiBuilt * uiRowQuads);
                for (uint32_t i = 0; i < uiBuilt && front.m_pQuadIndices != nullptr; ++i)
                {
                    const bool bFlipped = s.m_bFlip && i < vecFlipped.size() && vecFlipped[i] != 0;
                    uint32_t* pOut = front.m_pQuadIndices + static_cast<size_t>(i) * uiRowQuads;
                    for (uint32_t j = 0; j + 3 < uiRowQuads; j += 4)
                    {
                        const uint32_t a = static_cast<uint32_t>(sRow.QuadIndices[j]) + i * V;
                        const uint32_t bb = static_cast<uint32_t>(sRow.QuadIndices[j + 1]) + i * V;
                        const uint32_t c = static_cast<uint32_t>(sRow.QuadIndices[j + 2]) + i * V;
                        const uint32_t d = static_cast<uint32_t>(sRow.QuadIndices[j + 3]) + i * V;
                        pOut[j] = a;
                        // In a quad the second and fourth corners change places, which reverses
                        // the order while the first corner stays: for leaf 1 with 4 vertices, 4,
                        // 5, 6, 7 becomes 4, 7, 6, 5.
                        pOut[j + 1] = bFlipped ? d : bb;
                        pOut[j + 2] = c;
                        pOut[j + 3] = bFlipped ? bb : d;
                    }
                }
                front.m_uiNumQuadIndices = front.m_pQuadIndices != nullptr ? uiBuilt * uiRowQuads : 0;
            }
            else
                front.m_uiNumQuadIndices = 0;
            front.TakeStoredAmbientOcclusion();
            if (s.m_nLightingStyle == 1 && s.m_fSmooth != 0.0f)
                front.SmoothNormals(false, s.m_fSmooth);
            // Made last, from the finished front skin, so that it starts from the final winding
            // and smoothed normals. A kind without a back material keeps the back skin emptied at
            // the start of the slot.
            if (sKind.m_nBackMaterialId >= 1)
                slot.m_cBackSkin.CreateBackSkin(front, sKind.m_fBackSpacing);
            if (bSnapshot)
                EmptyBatchedSkin(snapshot);
        }
    }

    // The shared values: merged after the loop, the same on every run for a given thread count.
    OxaBox box;
    for (size_t t = 0; t < vecBounds.size(); ++t)
    {
        // A thread that got no batch, or whose leaves were all dropped, still has an empty box and
        // adds nothing.
        if (vecBounds[t].IsValid())
            box.ExpandToInclude(vecBounds[t]);
        m_fLargestLeafSize = std::max(m_fLargestLeafSize, vecLargest[t]);
    }
    // The frames of the last batch (in batch order) that wrote one.
    for (size_t t = vecWeldBatch.size(); t-- > 0;)
        if (vecWeldBatch[t] >= 0)
        {
            // Searching from the highest thread down finds the latest batch: if thread 3 welded
            // nothing and thread 2 last did so in batch 7, that frame is taken. If no leaf was
            // welded at all, the node keeps the frame it had.
            m_matFrame = vecWeldFrames[t];
            break;
        }
    for (size_t t = vecAlignBatch.size(); t-- > 0;)
        if (vecAlignBatch[t] >= 0)
        {
            m_matForceRotation = vecAlignRotations[t];
            break;
        }
    if (pInstances != nullptr)
    {
        // Counting starts from what the caller's list already holds, since the records are added
        // behind it. Within a batch they are ordered by kind and then by placement.
        size_t nTotal = pInstances->size();
        for (const std::vector<SLeafInstance>& vec : vecBatchInstances)
            nTotal += vec.size();
        pInstances->reserve(nTotal);
        for (const std::vector<SLeafInstance>& vec : vecBatchInstances)
            pInstances->insert(pInstances->end(), vec.begin(), vec.end());
    }
    // An unchanged box keeps the radius; a changed one gives the farthest corner's distance from the origin.
    SetBoundingBox(box);
}
