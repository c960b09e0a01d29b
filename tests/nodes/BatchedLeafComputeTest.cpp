// The batch computation of the batched leaves: batch counts, mesh levels, leaf kinds, the season marks, the
// kind choice and its messages, thinning, the parents it needs, slot stability, the leaf limit, and the whole
// placement of a sample tree on one and on four threads.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "LeafMeshRig.h"
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace
{
// Leaves on 4 branches, 10 each unless a test says otherwise.
class BatchedLeafComputeTest : public ::testing::Test
{
    protected:
        // The defaults serve most tests, and BatchedLeafLimitTest passes its own counts.
        // Everything up to the first full compute happens here, so a test body starts from a tree
        // whose branches are already placed.
        explicit BatchedLeafComputeTest(int nBranches = 4, int nLeaves = 10)
            : m_kit(SSampleTreeRecipe{"batched test", nBranches, 0, nLeaves, "Branch", "BatchedLeaf"})
        {
            // The thread count outlives a test, and several tests change it. It is saved before
            // anything else and put back by the destructor, which also runs when an ASSERT ends a
            // test early.
            m_nPreviousThreads = omp_get_max_threads();
            EXPECT_TRUE(m_kit.GetErrors().empty()) << (m_kit.GetErrors().empty() ? "" : m_kit.GetErrors().front());
            // No variance in the season values: the phase is the model's season.
            for (const char* szName : {"Season:Start offset", "Season:Time scale", "Season:Drop time",
                                       "Season:Fallen:Ground duration"})
                Set(szName, m_kit.Leaves()->GetPropertyRecords()[static_cast<size_t>(Record(szName))].GetDefaultFloat());
            // Runs after the season values are set, so the first placement already uses them.
            // Later calls of Compute() repeat only the batch step on the branches placed here.
            m_kit.Model().ComputeSynchronously(0);
        }
        ~BatchedLeafComputeTest() override { omp_set_num_threads(m_nPreviousThreads); }

        // Turns a property name into its record index, which the constructor uses to look up the
        // default value. at() throws for a name the map does not hold, so a misspelt name cannot
        // pass unnoticed.
        int Record(const std::string& strName) const
        {
            return m_kit.Leaves()->m_pTemplateNode->GetPropertyIndexMap().at(strName);
        }
        void Set(const char* szName, float fValue) { EXPECT_TRUE(m_kit.Set(m_kit.Leaves(), szName, fValue)); }
        CBatchedLeafNode& Batch()
        {
            auto* pBatch = dynamic_cast<CBatchedLeafNode*>(m_kit.Leaves()->m_pBatchedTemplate);
            EXPECT_NE(pBatch, nullptr);
            return *pBatch;
        }
        CBatchedLeafNode& Compute()
        {
            // Works on the node in place and returns that same node. A reference kept from an
            // earlier call therefore shows the results of the newest compute.
            Batch().ComputeBatch();
            return Batch();
        }
        OxaMultiProperty& Rows() const
        {
            // The cast is unchecked: it relies on the eRecordLeavesType record being a multi
            // property. In each row, child 0 is the material, child 1 the mesh choice and child 2
            // the weight.
            return *static_cast<OxaMultiProperty*>(
                m_kit.Leaves()->GetDerivedProperties()[CBatchedLeafNode::eRecordLeavesType]);
        }
        // Row nRow (made when missing) chooses the material, its main and supplemental cut-out meshes, with the
        // weight.
        void SetRow(int nRow, int nMaterial, float fWeight = 1.0f)
        {
            // Appends until the index exists, so asking for row 2 of an empty list makes three
            // rows. The rows made on the way keep the values AppendEntry gave them.
            while (Rows().GetEntryCount() <= nRow)
                Rows().AppendEntry();
            // The choices offer the new assets first: a choice keeps only values its options hold.
            m_kit.Model().RefreshMaterialReferences(true, true);
            m_kit.Model().RefreshMeshReferences(true, true);
            Rows().GetChildProperty(nRow, 0)->SetClampedInt(nMaterial);
            Rows().GetChildProperty(nRow, 1)->SetClampedInt(-10);
            if (auto* pWeight = dynamic_cast<CSplineProperty*>(Rows().GetChildProperty(nRow, 2)))
            {
                // The value and variance are written straight into the fields, so the notification
                // has to follow both. With no variance the weight is exactly fWeight for every
                // leaf.
                pWeight->m_fValue = fWeight;
                pWeight->m_fVariance = 0.0f;
                pWeight->NotifyValuesChanged();
            }
        }
        CAssets::SMaterial& AddMaterial(int nCutoutMesh = -1)
        {
            // All materials made here are added under the same name, so tests tell them apart by
            // ID. AddMaterial returns a position in m_asMaterials, not the ID that rows and leaf
            // kinds use.
            std::string strName = "batched material";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nCutoutMesh;
            return sMaterial;
        }
        // A mesh whose levels are grids of the column counts (0: an empty level).
        int AddGridMesh(const std::vector<int>& vecColumns)
        {
            std::string strName = "batched grid";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            // There are three levels whatever the list's length, and an entry of 0 leaves its
            // level empty. The list may hold at most three entries, because the loop indexes Lods
            // by position.
            sMesh.Lods.assign(3, SMeshLod());
            for (size_t i = 0; i < vecColumns.size(); ++i)
                if (vecColumns[i] > 0)
                    FillLeafMeshGridLevel(sMesh.Lods[i], vecColumns[i]);
            return sMesh.ID;
        }
        // Sums over the lists of all threads. Reports pile up from one compute to the next until
        // the collector is initialised again, so tests compare running totals.
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_kit.Leaves()->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }
        // The branches that carry leaves: placed on the trunk.
        size_t ValidParents() const
        {
            // The node list may hold null entries and branches that found no valid position.
            // Expected leaf totals are therefore built on this count and not on the branch count
            // of the recipe.
            size_t n = 0;
            for (const CNode* pNode : m_kit.Branches()->m_vecNodes)
                n += pNode != nullptr && pNode->TestState(CNode::c_uiStateValidPosition) ? 1 : 0;
            return n;
        }
        static int SumPlaced(const CBatchedLeafNode& batch)
        {
            // Counts what reached the slots, while CountPlacements reads the flags in the queues.
            // Tests that check both catch a leaf that is shown but not placed, or placed but
            // hidden.
            int n = 0;
            for (const SLeafBatch& b : batch.m_vecBatches)
                for (const auto& pSlot : b.m_vecSlots)
                    n += pSlot->m_nPlacedLeaves;
            return n;
        }
        static size_t CountPlacements(const CBatchedLeafNode& batch, bool bShown)
        {
            size_t n = 0;
            // The inequality selects either group: with bShown true a leaf counts when its culled
            // flag is off, with bShown false when it is on.
            for (const SLeafBatch& b : batch.m_vecBatches)
                for (const SChildPlacement& s : b.m_queuePlacements)
                    n += s.HasFlag(SChildPlacement::c_ucCulled) != bShown ? 1 : 0;
            return n;
        }

        // The order of these members matters. The app exists before the scope that refers to it,
        // and the kit is built last, inside that scope; destruction runs the other way round.
        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        int m_nPreviousThreads = 1;
};

// Fifty leaves per branch let three placed branches (150 leaves) exceed the limit of 120 used
// below. With the usual ten, four branches would give only 40.
class BatchedLeafLimitTest : public BatchedLeafComputeTest
{
    protected:
        BatchedLeafLimitTest() : BatchedLeafComputeTest(4, 50) {}
};
} // namespace

TEST(BatchedLeafRules, BatchCountsAndMeshLevels)
{
    // Each expected count is the smallest multiple of the thread count that reaches 12: 5 threads
    // give 15, 8 give 16, and 1, 4 and 12 give 12 itself.
    for (const auto& [nThreads, nBatches] :
         {std::pair<int, int>{1, 12}, {4, 12}, {8, 16}, {12, 12}, {16, 16}, {5, 15}})
        EXPECT_EQ(CBatchedLeafNode::BatchCount(nThreads), nBatches) << nThreads;
    // The pairs close in on the two thresholds: one lies between 0.85 and 0.876, the other between
    // 0.3 and 0.5. Resolutions outside 0 to 1 act like the nearer end, so -1 gives level 2 and 2
    // gives level 0.
    for (const auto& [r, nLevel] : {std::pair<float, int>{0.9f, 0}, {0.876f, 0}, {0.5f, 1}, {0.2f, 2}, {0.0f, 2},
                                    {1.0f, 0}, {-1.0f, 2}, {2.0f, 0}, {0.3f, 2}, {0.85f, 1}})
        EXPECT_EQ(CBatchedLeafNode::RequestedMeshLevel(r), nLevel) << r;

    // A grid of n columns has 2 * (n + 1) vertices, so 4, 2 and 1 columns give 10, 6 and 4. The
    // vertex count alone tells which level was used.
    SMeshInfo sMesh;
    FillLeafMeshGridLevel(sMesh.Lods[0], 4);
    FillLeafMeshGridLevel(sMesh.Lods[1], 2);
    FillLeafMeshGridLevel(sMesh.Lods[2], 1);
    struct SCase
    {
            bool bEmpty1;
            bool bEmpty2;
            int nLevel;
            int nUsed;
            int nVertices;
    };
    // An empty level falls back towards the finer ones, never to a coarser one. Level 2 goes to 1,
    // or to 0 when both are empty; an empty level 1 goes to 0 even though level 2 is filled.
    for (const SCase& s : {SCase{false, false, 2, 2, 4}, SCase{false, false, 1, 1, 6}, SCase{false, true, 2, 1, 6},
                           SCase{true, true, 2, 0, 10}, SCase{true, false, 1, 0, 10}, SCase{false, false, 0, 0, 10}})
    {
        SMeshInfo sCase = sMesh;
        if (s.bEmpty1)
            sCase.Lods[1] = SMeshLod();
        if (s.bEmpty2)
            sCase.Lods[2] = SMeshLod();
        // Starts at a value no case expects, so a call that fails to write the used level shows
        // up.
        int nUsed = -1;
        EXPECT_EQ(CBatchedLeafNode::LeafVertexCount(sCase, s.nLevel, nUsed), s.nVertices) << s.nLevel;
        EXPECT_EQ(nUsed, s.nUsed) << s.nLevel;
    }
}

TEST_F(BatchedLeafComputeTest, BatchesFollowTheThreadCountAndEachParentFillsOneBatch)
{
    for (const auto& [nThreads, nBatches] : {std::pair<int, size_t>{4, 12}, {8, 16}, {16, 16}})
    {
        omp_set_num_threads(nThreads);
        CBatchedLeafNode& batch = Compute();
        ASSERT_EQ(batch.m_vecBatches.size(), nBatches) << nThreads;
        EXPECT_TRUE(batch.m_bBuffersStale);
        // All leaves of a parent instance go into one batch.
        std::map<CNode*, size_t> mapBatchOfParent;
        for (size_t i = 0; i < batch.m_vecBatches.size(); ++i)
        {
            const SLeafBatch& b = batch.m_vecBatches[i];
            // One slot per leaf kind in every batch: index k means the same kind in m_vecSlots and
            // in m_vecLeafKinds. Other tests index the slots by kind on this ground.
            EXPECT_EQ(b.m_vecSlots.size(), batch.m_vecLeafKinds.size());
            for (const SChildPlacement& s : b.m_queuePlacements)
            {
                // emplace keeps an existing entry, so the first leaf of a parent records its batch
                // and later ones are compared with it. A parent spread over two batches fails
                // here.
                EXPECT_EQ(mapBatchOfParent.emplace(s.m_pParentNode, i).first->second, i);
                EXPECT_EQ(s.m_uiLineage, NodeLineageId(s.m_pParentNode));
            }
        }
        // Shows that no placed branch was left out, which the check inside the loop cannot see.
        EXPECT_EQ(mapBatchOfParent.size(), ValidParents());
        EXPECT_EQ(SumPlaced(batch), static_cast<int>(10 * ValidParents()));
    }
}

TEST_F(BatchedLeafComputeTest, TheMeshLevelFollowsTheResolutionWithItsFallbacks)
{
    const int nFull = AddGridMesh({4, 2, 1});
    const int nNoLow = AddGridMesh({4, 2, 0});
    const int nNoMiddle = AddGridMesh({4, 0, 0});
    // Each material has a single cut-out mesh, so each row yields one kind and kind k belongs to
    // row k.
    SetRow(0, AddMaterial(nFull).ID);
    SetRow(1, AddMaterial(nNoLow).ID);
    SetRow(2, AddMaterial(nNoMiddle).ID);
    struct SCase
    {
            float fResolution;
            int anLevels[3];
            int anVertices[3];
    };
    // At 0.5 level 1 is requested, and the third mesh, lacking it, falls back to level 0. At 0.2
    // level 2 is requested, so the second mesh falls back to level 1 and the third to level 0.
    for (const SCase& s : {SCase{0.9f, {0, 0, 0}, {10, 10, 10}}, SCase{0.5f, {1, 1, 0}, {6, 6, 10}},
                           SCase{0.2f, {2, 1, 0}, {4, 6, 10}}})
    {
        m_kit.Model().m_fResolution = s.fResolution;
        CBatchedLeafNode& batch = Compute();
        ASSERT_EQ(batch.m_vecLeafKinds.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(batch.m_vecLeafKinds[k].m_nMeshLevel, s.anLevels[k]) << s.fResolution << " kind " << k;
            EXPECT_EQ(batch.m_vecLeafKinds[k].m_nLeafVertexCount, s.anVertices[k]) << s.fResolution << " kind " << k;
        }
    }
}

TEST_F(BatchedLeafComputeTest, AnEmbeddedCutoutWithoutVerticesCountsAsTheBuiltInCard)
{
    // The material pane's "Edit..." makes such a mesh before anything is saved into it; a file mesh that holds
    // nothing stays as it is.
    const int nUnsaved = AddGridMesh({0, 0, 0});
    // Both meshes are equally empty. They differ only in the Embedded flag set below, so the
    // different mesh IDs of the two kinds come from that flag.
    const int nFileMesh = AddGridMesh({0, 0, 0});
    for (CAssets::SMesh& sMesh : m_kit.Model().GetAssets().m_asMeshes)
        sMesh.Embedded = sMesh.ID == nUnsaved;
    SetRow(0, AddMaterial(nUnsaved).ID);
    SetRow(1, AddMaterial(nFileMesh).ID);
    CBatchedLeafNode& batch = Compute();
    ASSERT_EQ(batch.m_vecLeafKinds.size(), 2u);
    EXPECT_EQ(batch.m_vecLeafKinds[0].m_nMeshId, -3);
    EXPECT_EQ(batch.m_vecLeafKinds[1].m_nMeshId, nFileMesh);
}

TEST_F(BatchedLeafComputeTest, KindsComeMemberThenMeshWithTheLibraryRecordsOrTheirDefaults)
{
    const int nMeshA = AddGridMesh({1, 1, 1});
    const int nMeshB = AddGridMesh({2, 2, 2});
    CAssets::SMaterial& sFirst = AddMaterial(nMeshA);
    sFirst.SupplementalCutoutMeshIDs = {nMeshB};
    sFirst.BackMaterialID = 77;
    sFirst.BackSpacing = 0.25f;
    // The ID is copied before the next AddMaterial, which adds to the container this reference
    // points into. The reference is not used after that.
    const int nFirst = sFirst.ID;
    CAssets::SMaterial& sSecond = AddMaterial(nMeshB);
    sSecond.SupplementalCutoutMeshIDs = {nMeshA};
    const int nSecond = sSecond.ID;
    CAssets::SMaterial& sGroup = AddMaterial();
    sGroup.IsGroup = true;
    // Each member is a material ID and a weight. As the row's own weight is 1, the kinds show the
    // member weights 2 and 0.5.
    sGroup.Members = {{nFirst, 2.0f}, {nSecond, 0.5f}};
    const int nGroup = sGroup.ID;
    // No mesh has this ID. The kind still keeps it and counts as one vertex, unlike the missing
    // material of row 2, whose kind gets material 0 and the mesh ID -3.
    const int nUnknownMesh = AddMaterial(987654).ID;
    SetRow(0, nGroup);
    SetRow(1, nUnknownMesh);
    SetRow(2, 555555); // no such material
    m_kit.Model().m_fResolution = 1.0f;

    CBatchedLeafNode& batch = Compute();
    // Two members with two meshes each make four kinds, and rows 1 and 2 add one each.
    ASSERT_EQ(batch.m_vecLeafKinds.size(), 6u);
    struct SExpected
    {
            int nMaterial;
            int nMesh;
            float fWeight;
            int nBack;
            float fSpacing;
            int nVertices;
    };
    // Read from the model and not written as a number, so the test does not depend on the card's
    // shape. The last check makes sure it differs from the single vertex counted for an unknown
    // mesh.
    const int nCardVertices = static_cast<int>(m_kit.Model().m_aSimpleLeafMeshes[0].Lods[0].Vertices.size());
    const SExpected aExpected[] = {{nFirst, nMeshA, 2.0f, 77, 0.25f, 4},      {nFirst, nMeshB, 2.0f, 77, 0.25f, 6},
                                   {nSecond, nMeshB, 0.5f, -1, 0.001f, 6},    {nSecond, nMeshA, 0.5f, -1, 0.001f, 4},
                                   {nUnknownMesh, 987654, 1.0f, -1, 0.001f, 1}, {0, -3, 1.0f, -1, 0.0f, nCardVertices}};
    for (size_t k = 0; k < 6; ++k)
    {
        const SLeafKind& s = batch.m_vecLeafKinds[k];
        EXPECT_EQ(s.m_nMaterialId, aExpected[k].nMaterial) << k;
        EXPECT_EQ(s.m_nMeshId, aExpected[k].nMesh) << k;
        EXPECT_EQ(s.m_fWeight, aExpected[k].fWeight) << k;
        EXPECT_EQ(s.m_nBackMaterialId, aExpected[k].nBack) << k;
        EXPECT_EQ(s.m_fBackSpacing, aExpected[k].fSpacing) << k;
        EXPECT_EQ(s.m_nLeafVertexCount, aExpected[k].nVertices) << k;
        // Kinds 0 to 3 come from the group in row 0 and share its weight property. Kind 4 maps to
        // row 1 and kind 5 to row 2.
        EXPECT_EQ(s.m_pWeightProperty, dynamic_cast<CSplineProperty*>(Rows().GetChildProperty(k < 4 ? 0 : int(k) - 3, 2)));
        // A material without a curve of its own gets the flat one.
        EXPECT_EQ(s.m_cSeasonCurve.Evaluate(nullptr, 0.3f), 1.0f) << k;
    }
    EXPECT_GT(nCardVertices, 1);
}

TEST_F(BatchedLeafComputeTest, TheSeasonDropsAndRemovesLeaves)
{
    // Leaves drop at 0.75 and lie on the ground for the duration of the case. With 0.5 they last
    // until 1.25, so season 1.0 still shows them; with 0.2 they end at 0.95 and are gone by 1.0.
    Set("Season:Drop time", 0.75f);
    struct SCase
    {
            float fSeason;
            float fGround;
            bool bShowDropped;
            bool bDropped;
            bool bShown;
    };
    for (const SCase& s : {SCase{0.5f, 0.5f, false, false, true}, SCase{0.8f, 0.5f, false, true, false},
                           SCase{0.8f, 0.5f, true, true, true}, SCase{1.0f, 0.5f, true, true, true},
                           SCase{1.0f, 0.2f, true, true, false}})
    {
        Set("Season:Fallen:Ground duration", s.fGround);
        m_kit.Model().m_sTimelineData.m_fSeason = s.fSeason;
        m_kit.Model().m_sTimelineData.m_bSeasonShowDroppedLeaves = s.bShowDropped;
        CBatchedLeafNode& batch = Compute();
        size_t nLeaves = 0;
        for (const SLeafBatch& b : batch.m_vecBatches)
            for (const SChildPlacement& p : b.m_queuePlacements)
            {
                // Leaves removed by the season stay in the queue with their flags set. The total
                // is therefore the same in every case, and only the placed sum drops to zero.
                ++nLeaves;
                EXPECT_FLOAT_EQ(p.m_fSeasonPhase, s.fSeason);
                EXPECT_EQ(p.HasFlag(SChildPlacement::c_ucDropped), s.bDropped) << s.fSeason;
                EXPECT_EQ(p.HasFlag(SChildPlacement::c_ucSeasonCulled), !s.bShown) << s.fSeason << " " << s.fGround;
                EXPECT_EQ(p.HasFlag(SChildPlacement::c_ucCulled), !s.bShown);
                // A hidden leaf has a negative kind, so it must not be used to index the slots.
                EXPECT_EQ(p.m_nLeafKind >= 0, s.bShown);
            }
        EXPECT_EQ(nLeaves, 10 * ValidParents());
        EXPECT_EQ(SumPlaced(batch), s.bShown ? static_cast<int>(nLeaves) : 0);
    }
}

TEST_F(BatchedLeafComputeTest, TheKindFollowsTheCumulativeWeightsAndTheLeafsDraw)
{
    const int nFirst = AddMaterial().ID;
    const int nSecond = AddMaterial().ID;
    SetRow(0, nFirst, 1.0f);
    SetRow(1, nSecond, 3.0f);
    CBatchedLeafNode& batch = Compute();
    ASSERT_EQ(batch.m_vecLeafKinds.size(), 2u);
    int anCount[2] = {};
    for (const SLeafBatch& b : batch.m_vecBatches)
        for (const SChildPlacement& p : b.m_queuePlacements)
        {
            // The leaf's cursor as the season values leave it, then the draw just after it.
            unsigned c = (static_cast<uint32_t>(static_cast<int>((p.m_fPosition + p.m_fAngle) * 100.0f)) + p.m_uiLineage) %
                         9999u;
            // Replays the four season draws in order, each moving the cursor on. Leaving one out
            // or adding one would shift the cursor and compare the leaf with the wrong random
            // number.
            for (int nRecord : {CBatchedLeafNode::eRecordSeasonStartOffset, CBatchedLeafNode::eRecordSeasonTimeScale,
                                CBatchedLeafNode::eRecordSeasonDropTime, CBatchedLeafNode::eRecordSeasonGroundDuration})
                batch.EvaluateAtParentPosition(nRecord, &c, p.m_pParentNode, p.m_fRangePosition, p.m_fAngle);
            // The table is read one entry past the cursor, wrapping to the start: a cursor of 9999
            // reads entry 0.
            const float u = RandomTable[c + 1 >= 10000u ? 0u : c + 1];
            // The weights 1 and 3 add up to 4, and kind 0 is taken while 4u is at most 1. A draw
            // of 0.25 still picks kind 0; 0.3 gives 1.2 and picks kind 1.
            const int nExpected = 1.0f >= 4.0f * u ? 0 : 1;
            ASSERT_EQ(p.m_nLeafKind, nExpected);
            ++anCount[nExpected];
        }
    EXPECT_GT(anCount[0], 0);
    EXPECT_GT(anCount[1], anCount[0]);
    int anPlaced[2] = {};
    for (const SLeafBatch& b : batch.m_vecBatches)
        for (int k = 0; k < 2; ++k)
            anPlaced[k] += b.m_vecSlots[static_cast<size_t>(k)]->m_nPlacedLeaves;
    // The kind stored on each leaf and the count kept by that kind's slot must agree.
    EXPECT_EQ(anPlaced[0], anCount[0]);
    EXPECT_EQ(anPlaced[1], anCount[1]);
}

TEST_F(BatchedLeafComputeTest, ASeasonCurveAtZeroNeverReceivesLeavesAndNoWeightHidesAllWithOneMessagePerThread)
{
    CAssets::SMaterial& sWinter = AddMaterial();
    // This preset is zero at season 0, as checked after the compute. The kind's weight of 1 then
    // counts for nothing and all leaves go to kind 1.
    sWinter.SeasonCurve.SetPreset(2);
    const int nWinter = sWinter.ID;
    SetRow(0, nWinter);
    SetRow(1, AddMaterial().ID);
    CBatchedLeafNode& batch = Compute();
    ASSERT_EQ(batch.m_vecLeafKinds.size(), 2u);
    EXPECT_EQ(batch.m_vecLeafKinds[0].m_cSeasonCurve.Evaluate(nullptr, 0.0f), 0.0f);
    for (const SLeafBatch& b : batch.m_vecBatches)
    {
        EXPECT_EQ(b.m_vecSlots[0]->m_nPlacedLeaves, 0);
        for (const SChildPlacement& p : b.m_queuePlacements)
            EXPECT_EQ(p.m_nLeafKind, 1);
    }
    // One kind that can still take leaves is enough to keep message 85 away.
    EXPECT_EQ(CountReports(85), 0u);

    for (int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        // Drops the reports of the previous round, so the bounds below count this compute alone.
        InitMessageCollector(&m_kit.Leaves()->m_sMessageCollector);
        SetRow(0, nWinter, 1.0f);
        // Now neither kind can take a leaf: row 0 is held at zero by its curve, row 1 by its
        // weight.
        SetRow(1, AddMaterial().ID, 0.0f);
        Compute();
        EXPECT_EQ(CountPlacements(Batch(), true), 0u);
        EXPECT_EQ(SumPlaced(Batch()), 0);
        // How many threads meet a leaf depends on how the work is shared out, so the total is only
        // bounded, between one and the thread count. The exact rule, at most one per thread, is
        // checked list by list.
        const size_t nReports = CountReports(85);
        EXPECT_GE(nReports, 1u);
        EXPECT_LE(nReports, static_cast<size_t>(nThreads));
        for (const auto& vecList : m_kit.Leaves()->m_sMessageCollector.m_vecThreadReports)
            EXPECT_LE(std::count_if(vecList.begin(), vecList.end(), [](const SMessageReport& s) { return s.m_nId == 85; }),
                      1);
    }
}

TEST_F(BatchedLeafComputeTest, NoKindsHideEveryLeafAndTheLodSystemReportsOnEveryCompute)
{
    while (Rows().GetEntryCount() > 0)
        Rows().RemoveEntry(0);
    Compute();
    EXPECT_TRUE(Batch().m_vecLeafKinds.empty());
    EXPECT_EQ(CountPlacements(Batch(), true), 0u);
    EXPECT_GE(CountReports(85), 1u);

    // Message 86 needs the LOD system switched on with more than one level. The collector is not
    // cleared in between, so the totals run 1, 2 and, with a single level, stay at 2.
    EXPECT_EQ(CountReports(86), 0u);
    m_kit.Model().m_bLodEnabled = true;
    m_kit.Model().m_nLodCount = 2;
    Compute();
    EXPECT_EQ(CountReports(86), 1u);
    Compute();
    EXPECT_EQ(CountReports(86), 2u);
    m_kit.Model().m_nLodCount = 1;
    Compute();
    EXPECT_EQ(CountReports(86), 2u);
}

TEST_F(BatchedLeafComputeTest, AReducedInteractiveComputeKeepsEveryTenthLeafOfABatch)
{
    m_kit.Model().m_bDegradedNow = true;
    CBatchedLeafNode& batch = Compute();
    size_t nChecked = 0;
    // The position is counted within each batch from 0, so leaves 0, 10, 20 and so on stay and
    // every batch with leaves shows at least its first.
    for (const SLeafBatch& b : batch.m_vecBatches)
        for (size_t k = 0; k < b.m_queuePlacements.size(); ++k, ++nChecked)
            EXPECT_EQ(b.m_queuePlacements[k].HasFlag(SChildPlacement::c_ucCulled), k % 10 != 0) << k;
    EXPECT_EQ(nChecked, 10 * ValidParents());
    m_kit.Model().m_bDegradedNow = false;
    // The thinning does not stick: the next full compute shows all leaves again.
    EXPECT_EQ(CountPlacements(Compute(), true), 10 * ValidParents());
}

TEST_F(BatchedLeafComputeTest, TwoParentsOrAParentWithoutInstancesLeaveNoBatches)
{
    CTreeModel& model = m_kit.Model();
    // This branch generator is never computed, so it has no instances. While it is only linked
    // below the root, the leaves still have one parent and their batches remain.
    CGenerator* pEmpty = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pEmpty, nullptr);
    LinkGenerators(&model, model.m_pRootNode->GetGenerator(), pEmpty);
    ASSERT_FALSE(Compute().m_vecBatches.empty());

    // The leaves now have two parents. The compute gives up its batches but leaves the kinds as
    // they were and adds no report.
    LinkGenerators(&model, pEmpty, m_kit.Leaves());
    const size_t nKinds = Batch().m_vecLeafKinds.size();
    const size_t nReports = CountReports(85) + CountReports(86);
    EXPECT_TRUE(Compute().m_vecBatches.empty());
    EXPECT_EQ(Batch().m_vecLeafKinds.size(), nKinds);
    EXPECT_EQ(CountReports(85) + CountReports(86), nReports);

    CGenerator* pLonely = CreateGenerator(&model, model.GetNodeTemplate("BatchedLeaf"));
    LinkGenerators(&model, pEmpty, pLonely);
    // The batch node is made by hand because no model compute runs for this generator. Generator
    // and node must know each other before ComputeBatch is called.
    CNode* pNode = pLonely->m_pTemplateNode->CreateNew();
    pLonely->m_pBatchedTemplate = pNode;
    pNode->SetGenerator(pLonely);
    auto* pBatch = static_cast<CBatchedLeafNode*>(pNode);
    // Filled beforehand, so that the empty list afterwards proves the compute cleared it and did
    // not merely leave it empty.
    pBatch->m_vecBatches.resize(3);
    pBatch->ComputeBatch();
    EXPECT_TRUE(pBatch->m_vecBatches.empty());
}

TEST_F(BatchedLeafComputeTest, SlotsOutliveKindChangesAndLetGoOfTheirSkins)
{
    SetRow(0, AddMaterial().ID);
    SetRow(1, AddMaterial().ID);
    SetRow(2, AddMaterial().ID);
    // Going from 3 rows to 1 and back covers slots that are kept, dropped and needed again. The
    // pointers set at the end of one round are what the next round must find cleared.
    for (int nRows : {3, 1, 3})
    {
        while (Rows().GetEntryCount() > nRows)
            Rows().RemoveEntry(Rows().GetEntryCount() - 1);
        while (Rows().GetEntryCount() < nRows)
            SetRow(Rows().GetEntryCount(), AddMaterial().ID);
        CBatchedLeafNode& batch = Compute();
        ASSERT_EQ(batch.m_vecLeafKinds.size(), static_cast<size_t>(nRows));
        for (SLeafBatch& b : batch.m_vecBatches)
        {
            ASSERT_EQ(b.m_vecSlots.size(), static_cast<size_t>(nRows));
            for (const auto& pSlot : b.m_vecSlots)
            {
                // A reset slot draws nothing of an earlier skin.
                EXPECT_EQ(pSlot->m_cFrontBuffer.m_pAttachedSkin, nullptr);
                EXPECT_EQ(pSlot->m_cBackBuffer.m_pAttachedSkin, nullptr);
                // As the buffer building does: the buffers draw their slot's skins in place.
                pSlot->m_cFrontBuffer.m_pAttachedSkin = &pSlot->m_cFrontSkin;
                pSlot->m_cBackBuffer.m_pAttachedSkin = &pSlot->m_cBackSkin;
            }
        }
    }
}

TEST_F(BatchedLeafLimitTest, LeavesPastTheLimitAreHiddenWithOneConsoleLine)
{
    CBatchedLeafNode& batch = Batch();
    EXPECT_EQ(batch.m_uiLeafLimit, CBatchedLeafNode::c_uiMaxLeaves);
    // Two branches would carry only 100 leaves and never reach the limit of 120 set below.
    ASSERT_GT(ValidParents(), 2u);
    EXPECT_EQ(CountPlacements(Compute(), true), 50 * ValidParents());
    // The full compute before this may have printed lines of its own, so the one line expected is
    // counted from here.
    const size_t nPrints = m_sysApp.GetPrints().size();
    batch.m_uiLeafLimit = 120;
    Compute();
    EXPECT_EQ(CountPlacements(batch, true), 120u);
    EXPECT_EQ(SumPlaced(batch), 120);
    // One line for the whole compute, however many leaves are hidden. It names the generator and
    // the limit.
    ASSERT_EQ(m_sysApp.GetPrints().size(), nPrints + 1);
    EXPECT_NE(m_sysApp.GetPrints().back().find(m_kit.Leaves()->GetName()), std::string::npos);
    EXPECT_NE(m_sysApp.GetPrints().back().find("120"), std::string::npos);
}

TEST(BatchedLeafSampleTree, FiftyLeavesPerBranchArePlacedAlikeOnOneAndFourThreads)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    const int nPrevious = omp_get_max_threads();
    CSampleTreeKit kit(SSampleTreeRecipe::Batched());
    ASSERT_TRUE(kit.GetErrors().empty());
    using Key = std::tuple<CNode*, float, float, int, int>;
    // A multiset ignores the order in which batches and leaves come but still counts duplicates.
    // The parent pointers can be part of the key because the branches are not recomputed between
    // the two runs.
    std::multiset<Key> asKeys[2];
    kit.ComputeSynchronously();
    auto* pBatch = dynamic_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate);
    ASSERT_NE(pBatch, nullptr);
    // 50 leaves on every branch the trunk holds.
    int nBranches = 0;
    for (const CNode* pNode : kit.Branches()->m_vecNodes)
        nBranches += pNode != nullptr && pNode->TestState(CNode::c_uiStateValidPosition) ? 1 : 0;
    EXPECT_GE(nBranches, 15);
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(i == 0 ? 1 : 4);
        pBatch->ComputeBatch();
        int nPlaced = 0;
        for (const SLeafBatch& b : pBatch->m_vecBatches)
        {
            for (const auto& pSlot : b.m_vecSlots)
                nPlaced += pSlot->m_nPlacedLeaves;
            // The mask 0x0D keeps bits 0, 2 and 3 of the flags; the other bits take no part in the
            // comparison.
            for (const SChildPlacement& p : b.m_queuePlacements)
                asKeys[i].insert({p.m_pParentNode, p.m_fPosition, p.m_fAngle, p.m_nLeafKind, p.m_ucFlags & 0x0D});
        }
        EXPECT_EQ(nPlaced, 50 * nBranches) << i;
        // One and four threads both give 12 batches, so the two runs divide the leaves among
        // equally many.
        EXPECT_EQ(pBatch->m_vecBatches.size(), 12u);
    }
    // Only EXPECT checks stand between the thread change and this line. An ASSERT in the loop
    // could return early and leave the changed count to later tests.
    omp_set_num_threads(nPrevious);
    // Rules out that the two sets are equal merely because both are empty.
    EXPECT_EQ(asKeys[0].size(), static_cast<size_t>(50 * nBranches));
    EXPECT_EQ(asKeys[0], asKeys[1]);
}
