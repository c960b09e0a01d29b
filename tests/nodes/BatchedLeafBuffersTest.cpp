// The batched leaves' buffers without GL: the slot skins drawn in place, the stale state after a skin
// rebuild, the pick identifiers and programs of the passes, the ambient-occlusion collection, statistics, the
// counts, the material and mesh drops, and the export: items per leaf and side over the shared skins, removed
// leaves, and the items and the OBJ file of a sample tree.
#include "AssimpRunner.h"
#include "GeneratorGroupSysApp.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "nodes/LeafRoutines/LeafWindWeight.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMultiProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// Batched leaves on 4 branches, 10 each, as built-in cards of a library material (a second row, when asked,
// takes a mesh without geometry: its slots stay empty).
class BatchedLeafBuffersTest : public ::testing::Test
{
    protected:
        // The system app scope must exist before the kit, which the member order below ensures.
        // Both materials are in the library before the references are refreshed, and the tree is
        // computed last, so the first computed batch already knows the front material.
        BatchedLeafBuffersTest() : m_kit(SSampleTreeRecipe{"batched buffers", 4, 0, 10, "Branch", "BatchedLeaf"})
        {
            EXPECT_TRUE(m_kit.GetErrors().empty());
            m_nFront = m_kit.UseLeafMaterial(m_kit.Leaves(), "front", -1);
            std::string strBack = "back";
            // AddMaterial returns a position in the array, not an identifier. The ID is read from
            // the entry because it is what the draws and the exported items are compared with.
            m_nBack = Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strBack, -1))].ID;
            m_kit.Model().RefreshMaterialReferences(true, true);
            m_kit.Model().ComputeSynchronously(0);
        }

        CAssets& Assets() { return m_kit.Model().GetAssets(); }
        CGenerator& Leaves() { return *m_kit.Leaves(); }
        // Reads the template pointer anew on each call, so no test keeps a batch pointer across a
        // computation of the model. The generator must have a batched template, since the pointer
        // is dereferenced unchecked.
        CBatchedLeafNode& Batch() { return *static_cast<CBatchedLeafNode*>(Leaves().m_pBatchedTemplate); }
        OxaMultiProperty& Rows()
        {
            return *static_cast<OxaMultiProperty*>(Leaves().GetPropertyByIndex(CBatchedLeafNode::eRecordLeavesType));
        }
        // The back side hangs on the front material, not on the generator: this writes the link
        // into the library entry. An ID of 0 means no back side. It takes effect with the next
        // build.
        void SetBackMaterial(int nBack) { Assets().FindMaterial(m_nFront)->BackMaterialID = nBack; }
        // A second "Leaves:Type" row whose material's cut-out mesh has no geometry.
        void AddEmptyRow()
        {
            std::string strMesh = "empty mesh";
            // A reference into the mesh array, valid only as long as no further mesh is added.
            // Only a material is added before its last use.
            CAssets::SMesh& sMesh = Assets().m_asMeshes[static_cast<size_t>(Assets().AddMesh(strMesh, -1))];
            sMesh.Lods.assign(3, SMeshLod());
            sMesh.DraftIsSimple = false;
            std::string strMaterial = "no geometry";
            CAssets::SMaterial& sMaterial =
                Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strMaterial, -1))];
            sMaterial.CutoutMeshID = sMesh.ID;
            const int nMaterial = sMaterial.ID;
            Rows().AppendEntry();
            m_kit.Model().RefreshMaterialReferences(true, true);
            m_kit.Model().RefreshMeshReferences(true, true);
            // The new row is the last one. Child 0 of a row holds the material and child 1 the
            // mesh selector, which stays as appended here.
            Rows().GetChildProperty(Rows().GetEntryCount() - 1, 0)->SetClampedInt(nMaterial);
        }
        // Computes the batch and builds the buffers through the model, as an update before a draw does.
        CBatchedLeafNode& Build()
        {
            Batch().ComputeBatch();
            EXPECT_TRUE(Batch().m_bBuffersStale);
            m_kit.Model().CreateVertexBuffers(0, false);
            EXPECT_FALSE(Batch().m_bBuffersStale);
            return Batch();
        }
        // Sums over the slots of all batches, as the leaves are spread over several batches. This
        // is the reference for the polygon, instance and item counts.
        int BuiltLeaves()
        {
            int n = 0;
            for (const SLeafBatch& batch : Batch().m_vecBatches)
                for (const auto& pSlot : batch.m_vecSlots)
                    n += pSlot->m_nBuiltLeaves;
            return n;
        }
        // The export's items of the batch node at the collector's level.
        std::vector<STreeGeometryItem> Export(int nLod = 0, bool bSelectedOnly = false)
        {
            CTreeGeometry geometry(&m_kit.Model(), SExportSettings());
            geometry.CurrentLod = nLod;
            geometry.SelectedOnly = bSelectedOnly;
            Batch().AddToGeometry(&geometry);
            std::vector<STreeGeometryItem> vecItems;
            for (const auto& pItem : geometry.Items)
                vecItems.push_back(*pItem);
            return vecItems;
        }

        // The order of these three members matters: they are constructed from top to bottom and
        // destroyed in reverse, so the scope is active for the whole life of the kit.
        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        int m_nFront = 0;
        int m_nBack = 0;
};

// Compares without a tolerance: the bounds have to be the same floats, not merely close.
void ExpectSameBox(const OxaBox& a, const OxaBox& b)
{
    EXPECT_EQ(a.m_vecMin, b.m_vecMin);
    EXPECT_EQ(a.m_vecMax, b.m_vecMax);
}

// The limits count as inside. The outermost vertices lie exactly on the faces of a box drawn
// around them, so a strict comparison would refuse them.
bool BoxHolds(const OxaBox& box, const OxaVec3& v)
{
    return v.x >= box.m_vecMin.x && v.y >= box.m_vecMin.y && v.z >= box.m_vecMin.z && v.x <= box.m_vecMax.x &&
           v.y <= box.m_vecMax.y && v.z <= box.m_vecMax.z;
}
} // namespace

TEST_F(BatchedLeafBuffersTest, EachBufferDrawsItsSlotSkinInPlaceAsQuadsOrTriangles)
{
    // With a second row there are two leaf kinds, so every batch has slot 0 for the card and slot
    // 1 for the kind without geometry.
    AddEmptyRow();
    // Both forms run on the same tree, so the second turn also shows that nothing of the triangle
    // build survives in the quad build.
    for (const bool bQuads : {false, true})
    {
        SCOPED_TRACE(bQuads ? "quads" : "triangles");
        m_kit.Model().m_bQuadLeaves = bQuads;
        Batch().ComputeBatch();
        // What a copy into a buffer would overwrite: the pick word and the position's fourth float.
        for (const SLeafBatch& batch : Batch().m_vecBatches)
            for (const auto& pSlot : batch.m_vecSlots)
                for (uint32_t v = 0; v < pSlot->m_cFrontSkin.m_uiNumVertices; ++v)
                {
                    // Two marks that show whether the buffer creation writes into the skin itself.
                    // Afterwards the pick word must have gone from 0xDEADBEEF to 0, and the 0.25
                    // must have moved from the occlusion's w into the position's w.
                    pSlot->m_cFrontSkin.m_pVertices[v].in_vPickIndex = 0xDEADBEEFu;
                    pSlot->m_cFrontSkin.m_pVertexData[v].vecAmbientOcclusion.w = 0.25f;
                }
        m_kit.Model().CreateVertexBuffers(0, false);
        EXPECT_FALSE(Batch().m_bBuffersStale);
        ASSERT_EQ(Batch().m_vecLeafKinds.size(), 2u);
        int nDrawn = 0;
        for (const SLeafBatch& batch : Batch().m_vecBatches)
        {
            ASSERT_EQ(batch.m_vecSlots.size(), 2u);
            const SLeafBatchSlot& slot = *batch.m_vecSlots[0];
            const SLeafBatchSlot& empty = *batch.m_vecSlots[1];
            // The kind without geometry has placements but no skin: nothing to draw.
            EXPECT_EQ(empty.m_cFrontSkin.m_uiNumVertices, 0u);
            // The card's back buffer belongs in this list because this test sets no back material,
            // so only the front side has a skin to attach.
            for (const CTreeBuffer* pBuffer : {&empty.m_cFrontBuffer, &empty.m_cBackBuffer, &slot.m_cBackBuffer})
            {
                EXPECT_EQ(pBuffer->m_pAttachedSkin, nullptr);
                EXPECT_FALSE(CBatchedLeafNode::IsBufferDrawn(*pBuffer));
            }
            // A batch may have received no leaf at all. The count after the loop makes sure that
            // the checks below ran for more than one batch.
            if (slot.m_nBuiltLeaves == 0)
                continue;
            ++nDrawn;
            const CTreeBuffer& buffer = slot.m_cFrontBuffer;
            const CSkin& skin = slot.m_cFrontSkin;
            // The buffer points at the slot's skin and holds no vertices or indices of its own, so
            // the skin has to stay in place as long as the buffer is drawn.
            EXPECT_EQ(buffer.m_pAttachedSkin, &skin);
            EXPECT_TRUE(buffer.m_vecVertices.empty());
            EXPECT_TRUE(buffer.m_vecIndices.empty());
            EXPECT_TRUE(CBatchedLeafNode::IsBufferDrawn(buffer));
            EXPECT_EQ(buffer.m_uiPrimitive, bQuads ? CTreeBuffer::c_uiQuads : CTreeBuffer::c_uiTriangles);
            // A card has four corners: 10 built leaves give 40 quad indices. In triangle mode the
            // quad list has to be empty, not just unused.
            EXPECT_EQ(skin.m_uiNumQuadIndices, bQuads ? 4u * static_cast<uint32_t>(slot.m_nBuiltLeaves) : 0u);
            ExpectSameBox(skin.m_cBounds, slot.m_cBounds);
            ExpectSameBox(buffer.m_cBounds, slot.m_cBounds);
            for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
            {
                EXPECT_EQ(skin.m_pVertices[v].in_vPickIndex, 0u);
                EXPECT_EQ(skin.m_pVertices[v].in_vPosition.w, 0.25f);
            }
        }
        EXPECT_GT(nDrawn, 1);
    }
}

TEST_F(BatchedLeafBuffersTest, StaleBuffersAreNeitherDrawnPickedCollectedNorCounted)
{
    // With a back material each slot with leaves gives two draws, so the second draw exists and
    // its identifier can be picked.
    SetBackMaterial(m_nBack);
    Build();
    std::vector<SBatchDraw> vecDraws;
    // The counter starts at 1 because 0 is the value of a cleared pixel and must never name a
    // leaf.
    uint32_t uiCounter = 1;
    ASSERT_TRUE(Batch().PlanBatchDraws(3, &uiCounter, vecDraws));
    ASSERT_GE(vecDraws.size(), 2u);
    int nMaterial = 0;
    int nKind = 0;
    // Shows that picking works while the buffers are fresh. Without this the refusals further down
    // could have another cause than the stale state.
    ASSERT_TRUE(Batch().PickBatchInstance(0, vecDraws[1].m_uiPickId, nMaterial, nKind));

    // A second kind: the slots are made anew, the skins rebuilt, the buffers not.
    AddEmptyRow();
    Batch().ComputeBatch();
    ASSERT_TRUE(Batch().m_bBuffersStale);
    uiCounter = 1;
    // Passes 1 and 8 are left out: with nothing selected they are refused anyway and would say
    // nothing about stale buffers.
    for (int nPass : {0, 3, 4, 7})
    {
        EXPECT_FALSE(Batch().PlanBatchDraws(nPass, &uiCounter, vecDraws));
        EXPECT_TRUE(vecDraws.empty());
        // Stops before any GL call, so it runs without a context.
        Batch().DrawBatched(nPass, &uiCounter);
    }
    // A refused pass must not use up identifiers, or the nodes numbered after this one would be
    // shifted.
    EXPECT_EQ(uiCounter, 1u);
    // The range takes in identifier 2, which named the second draw before the rebuild, so an old
    // identifier is shown to be forgotten.
    for (uint32_t uiId = 0; uiId < 64; ++uiId)
        EXPECT_FALSE(Batch().PickBatchInstance(0, uiId, nMaterial, nKind));
    std::vector<CTreeBuffer*> vecBuffers;
    std::vector<uint32_t> vecMaterials;
    std::vector<bool> vecFlags;
    Batch().CollectBatchedBuffers(vecBuffers, vecMaterials, vecFlags);
    EXPECT_TRUE(vecBuffers.empty());
    // In order: total count, selected count, and the primitive types of both. The type starts at
    // 4, the value for triangles.
    int32_t anCounts[4] = {0, 0, 4, 4};
    OxaBox boxModel;
    OxaBox boxSelection;
    Batch().AddBatchStatistics(anCounts[0], anCounts[1], anCounts[2], anCounts[3], boxModel, boxSelection);
    EXPECT_EQ(anCounts[0], 0);
    EXPECT_FALSE(boxModel.IsValid());
    m_kit.Model().ComputeStatistics();
    // Entry 0 of the statistics is the whole model and entry 1 the selection. Index 8 is the kind
    // under which batched leaves are counted.
    EXPECT_EQ(m_kit.Model().m_sStatistics[0].m_anKindCounts[8], 0);

    // The next update rebuilds them, and an export's skin rebuild makes them stale again.
    EXPECT_TRUE(m_kit.Model().m_bBuffersDirty);
    m_kit.Model().CreateVertexBuffers(0, false);
    EXPECT_FALSE(Batch().m_bBuffersStale);
    EXPECT_TRUE(Batch().PlanBatchDraws(0, nullptr, vecDraws));
    EXPECT_FALSE(vecDraws.empty());
    // Both flags are cleared by hand so that the export itself has to set them. Otherwise the
    // checks after it would see what an earlier step left behind.
    Leaves().m_bGeometryChanged = false;
    m_kit.Model().m_bBuffersDirty = false;
    EXPECT_FALSE(Export().empty());
    EXPECT_TRUE(Batch().m_bBuffersStale);
    EXPECT_TRUE(Leaves().m_bGeometryChanged);
    EXPECT_TRUE(m_kit.Model().m_bBuffersDirty);
}

TEST_F(BatchedLeafBuffersTest, ThePickPassNumbersTheDrawnBuffersFromTheModelsCounter)
{
    SetBackMaterial(m_nBack);
    AddEmptyRow();
    Build();
    std::vector<SBatchDraw> vecDraws;
    // A start other than 0 or 1 shows that the numbers continue the caller's counter: the first
    // slot gets 7 for its front and 8 for its back, the next slot 9 and 10.
    uint32_t uiCounter = 7;
    ASSERT_TRUE(Batch().PlanBatchDraws(3, &uiCounter, vecDraws));
    // Every slot with leaves draws its front and then its back; the empty kind draws nothing.
    int nSlots = 0;
    for (const SLeafBatch& batch : Batch().m_vecBatches)
        nSlots += batch.m_vecSlots[0]->m_nBuiltLeaves > 0 ? 1 : 0;
    // Only slot 0 of each batch is counted, as slot 1 is the empty kind. Three batches with leaves
    // would give six draws.
    ASSERT_EQ(vecDraws.size(), static_cast<size_t>(2 * nSlots));
    EXPECT_EQ(uiCounter, 7u + vecDraws.size());
    for (size_t i = 0; i < vecDraws.size(); ++i)
    {
        EXPECT_EQ(vecDraws[i].m_uiPickId, 7u + i);
        EXPECT_EQ(vecDraws[i].m_nMaterialId, i % 2 == 0 ? m_nFront : m_nBack);
    }
    const SLeafBatchSlot* pFirst = nullptr;
    for (const SLeafBatch& batch : Batch().m_vecBatches)
        if (pFirst == nullptr && batch.m_vecSlots[0]->m_nBuiltLeaves > 0)
            pFirst = batch.m_vecSlots[0].get();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(vecDraws[0].m_pBuffer, &pFirst->m_cFrontBuffer);
    EXPECT_EQ(vecDraws[1].m_pBuffer, &pFirst->m_cBackBuffer);
    // The slot remembers its two identifiers. Picking finds the slot through them, so they must
    // equal what the plan handed out.
    EXPECT_EQ(pFirst->m_nPickIdFront, 7);
    EXPECT_EQ(pFirst->m_nPickIdBack, 8);

    int nMaterial = 0;
    int nKind = 0;
    ASSERT_TRUE(Batch().PickBatchInstance(0, 8, nMaterial, nKind));
    EXPECT_EQ(nMaterial, m_nBack);
    // Kind 4 is also the kind that the exported leaf items carry.
    EXPECT_EQ(nKind, 4);
    // Identifier 9 is the front of the second slot with leaves, so the search has to go beyond the
    // first slot.
    ASSERT_TRUE(Batch().PickBatchInstance(0, 9, nMaterial, nKind));
    EXPECT_EQ(nMaterial, m_nFront);
    // A cleared pixel (0), and identifiers the pass did not give, name nothing.
    for (uint32_t uiId : {0u, 6u, uiCounter, 0xFFFFFFFFu})
        EXPECT_FALSE(Batch().PickBatchInstance(0, uiId, nMaterial, nKind)) << uiId;
    // The next pick pass forgets the identifiers of this one.
    uiCounter = 100;
    ASSERT_TRUE(Batch().PlanBatchDraws(3, &uiCounter, vecDraws));
    EXPECT_FALSE(Batch().PickBatchInstance(0, 8, nMaterial, nKind));
    EXPECT_TRUE(Batch().PickBatchInstance(0, 101, nMaterial, nKind));
    // Other passes give no identifiers.
    ASSERT_TRUE(Batch().PlanBatchDraws(0, &uiCounter, vecDraws));
    // The counter still stands where the pick pass that began at 100 left it. Both passes draw the
    // same buffers, so the size of the new plan serves for the comparison.
    EXPECT_EQ(uiCounter, 100u + vecDraws.size());

    // The shader colour of an identifier is its bytes over 255, lowest first.
    const OxaVec4 vecColor = CBatchedLeafNode::PickColor(0x04FF0201u);
    EXPECT_EQ(vecColor, OxaVec4(1.0f / 255.0f, 2.0f / 255.0f, 1.0f, 4.0f / 255.0f));
}

TEST_F(BatchedLeafBuffersTest, PassesTakeTheirProgramFromTheWindGroupsSet)
{
    struct SCase
    {
            int m_nPass;
            int m_nProgram;
    };
    // The program is one of three, 0 to 2. Pass numbers outside the table's range, here -1, 10 and
    // 11, fall back to program 0 instead of failing.
    for (const SCase& c : std::vector<SCase>{{-1, 0}, {0, 0}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 2}, {6, 0}, {7, 2},
                                             {8, 2}, {9, 2}, {10, 0}, {11, 0}})
        EXPECT_EQ(CBatchedLeafNode::PassProgram(c.m_nPass), c.m_nProgram) << c.m_nPass;
    EXPECT_EQ(Batch().GetBatchedGeometryKind(), 8);
    // The program kind follows the wind group while the geometry kind is a separate query: 8
    // without the group, 10 with it, and 8 again once it is reset.
    EXPECT_EQ(Batch().GetProgramKind(), 8);
    m_kit.Set(&Leaves(), "Wind:Group", 1.0f); // the item "2"
    EXPECT_EQ(Batch().GetProgramKind(), 10);
    m_kit.Set(&Leaves(), "Wind:Group", 0.0f);
    EXPECT_EQ(Batch().GetProgramKind(), 8);
}

// The generator is not selected at first, and the same built buffers serve all checks: selection
// and visibility are looked up when a pass is planned, without a rebuild.
TEST_F(BatchedLeafBuffersTest, PassesOneAndEightNeedTheSelectionAndEveryPassTheLeavesShown)
{
    Build();
    std::vector<SBatchDraw> vecDraws;
    // As a new view has them: no overlay switch on, every geometry category shown.
    ASSERT_EQ(m_kit.Model().m_uiDrawFlags, 0u);
    const uint32_t uiMask = m_kit.Model().m_uiDrawMask;
    // The category bit has to be set beforehand, so that clearing it below is a real change.
    ASSERT_NE(uiMask & 0x2u, 0u);
    EXPECT_TRUE(Batch().PlanBatchDraws(0, nullptr, vecDraws));
    for (int nPass : {1, 8})
        EXPECT_FALSE(Batch().PlanBatchDraws(nPass, nullptr, vecDraws)) << nPass;
    // Pass 2 uses the same program as passes 1 and 8 but does not depend on the selection.
    EXPECT_TRUE(Batch().PlanBatchDraws(2, nullptr, vecDraws));
    Leaves().SetSelected(true);
    for (int nPass : {1, 8})
        EXPECT_TRUE(Batch().PlanBatchDraws(nPass, nullptr, vecDraws)) << nPass;
    // The view's "Leaves" switch clears the leaves' category.
    m_kit.Model().m_uiDrawMask = uiMask & ~0x2u;
    EXPECT_FALSE(Batch().PlanBatchDraws(0, nullptr, vecDraws));
    m_kit.Model().m_uiDrawMask = uiMask;
}

TEST_F(BatchedLeafBuffersTest, StatisticsCountTheSlotsPolygonsAndGrowTheSelectionOnlyWhenSelected)
{
    SetBackMaterial(m_nBack);
    // All four combinations run on one model, so each turn must also replace what the turn before
    // it left in the buffers, counts and bounds.
    for (const bool bQuads : {false, true})
        for (const bool bSelected : {false, true})
        {
            SCOPED_TRACE(std::string(bQuads ? "quads" : "triangles") + (bSelected ? ", selected" : ""));
            m_kit.Model().m_bQuadLeaves = bQuads;
            Leaves().SetSelected(bSelected);
            Build();
            // A card is a quad of two triangles, front and back.
            const int nExpected = BuiltLeaves() * (bQuads ? 1 : 2) * 2;
            // The counts start at 5 and 3 to show that the batch adds to what other nodes have
            // counted and does not overwrite it.
            int32_t nTotal = 5;
            int32_t nSelected = 3;
            int32_t nTotalPrimitive = 0;
            int32_t nSelectedPrimitive = 0;
            OxaBox boxModel;
            OxaBox boxSelection;
            Batch().AddBatchStatistics(nTotal, nSelected, nTotalPrimitive, nSelectedPrimitive, boxModel, boxSelection);
            EXPECT_EQ(nTotal, 5 + nExpected);
            // 7 and 4 are the OpenGL values for quads and triangles. The selected type must stay 0
            // when nothing is selected.
            EXPECT_EQ(nTotalPrimitive, bQuads ? 7 : 4);
            EXPECT_EQ(nSelected, bSelected ? 3 + nExpected : 3);
            EXPECT_EQ(nSelectedPrimitive, bSelected ? nTotalPrimitive : 0);
            ASSERT_TRUE(boxModel.IsValid());
            EXPECT_EQ(boxSelection.IsValid(), bSelected);
            // Every leaf's vertices lie in the box.
            for (const SLeafBatch& batch : Batch().m_vecBatches)
                for (const auto& pSlot : batch.m_vecSlots)
                    for (uint32_t v = 0; v < pSlot->m_cFrontSkin.m_uiNumVertices; ++v)
                        EXPECT_TRUE(BoxHolds(boxModel, pSlot->m_cFrontSkin.m_pVertices[v].in_vPosition.GetXYZ()));

            // The model counts them under kind 8, and a discounted polygon is taken off.
            m_kit.Model().ComputeStatistics();
            EXPECT_EQ(m_kit.Model().m_sStatistics[0].m_anKindCounts[8], nExpected);
            EXPECT_EQ(m_kit.Model().m_sStatistics[0].m_anKindPrimitives[8], bQuads ? 7 : 4);
            EXPECT_EQ(m_kit.Model().m_sStatistics[1].m_anKindCounts[8], bSelected ? nExpected : 0);
            // The selection's bounds take the slots' boxes only for the selected generator (nothing else is
            // selected).
            SModelStatistics sEmpty;
            sEmpty.Reset();
            // Six floats: the minimum's x, y and z, then the maximum's. Indices 0 and 2 are thus
            // the lowest x and z, and 3 and 5 the highest.
            const float* afSelected = m_kit.Model().m_sStatistics[1].m_afBounds;
            if (bSelected)
            {
                EXPECT_LE(afSelected[0], boxSelection.m_vecMin.x);
                EXPECT_LE(afSelected[2], boxSelection.m_vecMin.z);
                EXPECT_GE(afSelected[3], boxSelection.m_vecMax.x);
                EXPECT_GE(afSelected[5], boxSelection.m_vecMax.z);
            }
            else
                EXPECT_TRUE(std::equal(afSelected, afSelected + 6, sEmpty.m_afBounds));
            CTreeBuffer* pFront = nullptr;
            for (const SLeafBatch& batch : Batch().m_vecBatches)
                if (pFront == nullptr && batch.m_vecSlots[0]->m_nBuiltLeaves > 0)
                    pFront = &batch.m_vecSlots[0]->m_cFrontBuffer;
            ASSERT_NE(pFront, nullptr);
            // Counter 2 of a buffer holds the polygons to take off its count. The next turn
            // expects the full number again, so rebuilding the buffers has to clear it.
            pFront->m_auiCounters[2] = 1;
            m_kit.Model().ComputeStatistics();
            EXPECT_EQ(m_kit.Model().m_sStatistics[0].m_anKindCounts[8], nExpected - 1);
        }
}

TEST_F(BatchedLeafBuffersTest, OnlyALinkedGeneratorOffersItsDrawnBuffersToTheOcclusion)
{
    SetBackMaterial(m_nBack);
    AddEmptyRow();
    Build();
    std::vector<CTreeBuffer*> vecBuffers;
    std::vector<uint32_t> vecMaterials;
    std::vector<bool> vecFlags;
    // Asked through the generator, which has to pass the call on to its batch. The three lists run
    // in parallel and must follow the order in which pass 0 draws.
    Leaves().CollectVertexBuffers(vecBuffers, vecMaterials, vecFlags);
    std::vector<SBatchDraw> vecDraws;
    ASSERT_TRUE(Batch().PlanBatchDraws(0, nullptr, vecDraws));
    ASSERT_EQ(vecBuffers.size(), vecDraws.size());
    ASSERT_EQ(vecMaterials.size(), vecDraws.size());
    ASSERT_EQ(vecFlags.size(), vecDraws.size());
    for (size_t i = 0; i < vecDraws.size(); ++i)
    {
        EXPECT_EQ(vecBuffers[i], vecDraws[i].m_pBuffer);
        EXPECT_EQ(vecMaterials[i], static_cast<uint32_t>(vecDraws[i].m_nMaterialId));
        EXPECT_TRUE(vecFlags[i]);
    }

    // Without the link from its parent the generator offers nothing; hidden neither.
    std::vector<CLink*>& vecLinks = m_kit.Model().m_vecLinks;
    auto it = std::find_if(vecLinks.begin(), vecLinks.end(), [&](CLink* p) { return p->GetTarget() == &Leaves(); });
    ASSERT_NE(it, vecLinks.end());
    CLink* pLink = *it;
    // Only the list forgets the link; the object stays alive in pLink and goes back in below.
    // Without that, the hidden case would come out empty because of the missing link, not because
    // of the hiding.
    vecLinks.erase(it);
    // The list still holds the buffers of the first collection, so it is emptied before the
    // refusal is checked.
    vecBuffers.clear();
    Batch().CollectBatchedBuffers(vecBuffers, vecMaterials, vecFlags);
    EXPECT_TRUE(vecBuffers.empty());
    vecLinks.push_back(pLink);
    Leaves().SetHidden(true);
    Batch().CollectBatchedBuffers(vecBuffers, vecMaterials, vecFlags);
    EXPECT_TRUE(vecBuffers.empty());
}

TEST_F(BatchedLeafBuffersTest, CountsMaterialAndMeshDropsAndTheLeafScale)
{
    // The count of built leaves with thousands separators.
    CBatchedLeafNode node;
    for (const auto& [nBuilt, szText] : std::vector<std::pair<std::vector<int>, const char*>>{
             {{}, "0"}, {{999}, "999"}, {{1000}, "1,000"}, {{1000000, 200000, 34567}, "1,234,567"}})
    {
        node.m_vecBatches.clear();
        node.m_vecBatches.resize(2);
        for (size_t i = 0; i < nBuilt.size(); ++i)
        {
            // The numbers alternate between two batches, so the sum has to cross batches as well
            // as slots: 1,000,000 and 34,567 in the first and 200,000 in the second make
            // 1,234,567.
            node.m_vecBatches[i % 2].m_vecSlots.push_back(std::make_unique<SLeafBatchSlot>());
            node.m_vecBatches[i % 2].m_vecSlots.back()->m_nBuiltLeaves = nBuilt[i];
        }
        EXPECT_EQ(node.GetInstanceCountText(), szText);
    }
    // Uses the slots that the last case of the loop left in the node.
    EXPECT_EQ(node.CountBatchInstances(), 1234567);
    Build();
    EXPECT_EQ(Batch().CountBatchInstances(), BuiltLeaves());

    // The largest leaf raises the wind's leaf scale, never lowers it.
    float fScale = 0.0f;
    // The scale is passed in and out: the batch keeps the larger of the given value and its own
    // largest leaf, so several generators can be asked in turn.
    Batch().GetBatchedLeafScale(fScale);
    EXPECT_EQ(fScale, Batch().m_fLargestLeafSize);
    EXPECT_GT(fScale, 0.0f);
    fScale = 1000.0f;
    Batch().GetBatchedLeafScale(fScale);
    EXPECT_EQ(fScale, 1000.0f);

    // A dropped material and a dropped mesh go into every row.
    std::string strName = "twelve";
    // Here the second argument asks for a given ID, where the other calls pass -1 and read back
    // the ID they got.
    ASSERT_EQ(Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, 12))].ID, 12);
    m_kit.Model().RefreshMaterialReferences(true, true);
    // Three rows, so that a drop which reached only the first or the last row would be noticed.
    while (Rows().GetEntryCount() < 3)
        Rows().AppendEntry();
    Batch().SetBatchMaterial(12);
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_EQ(Rows().GetChildProperty(nRow, 0)->GetInt(), 12) << nRow;
    // The selector -9: each material's own cut-out mesh.
    Batch().BuildBatchSkins(-9);
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_EQ(Rows().GetChildProperty(nRow, 1)->GetInt(), -9) << nRow;
}

TEST_F(BatchedLeafBuffersTest, TheVisibilityTestNeedsNoComputedBit)
{
    CBatchedLeafNode& batch = Batch();
    // The batch node never gets the skin bit although it holds drawable leaves. A visibility test
    // that asked for it would hide all batched leaves.
    EXPECT_FALSE(batch.TestState(CNode::c_uiStateHasSkin));
    EXPECT_TRUE(batch.IsDisplayable(false));
    EXPECT_TRUE(batch.IsDisplayable(true));
    // Each bit is set alone and cleared before the next, which proves that any one of the three is
    // enough to hide the node.
    for (uint32_t uiBit : {CNode::c_uiStateCulled, CNode::c_uiStateCulledByGeneration, CNode::c_uiStateDeleted})
    {
        batch.SetState(uiBit, true);
        EXPECT_FALSE(batch.IsDisplayable(false)) << uiBit;
        batch.SetState(uiBit, false);
    }
    Leaves().SetHidden(true);
    EXPECT_FALSE(batch.IsDisplayable(false));
}

TEST_F(BatchedLeafBuffersTest, TheExportGivesAnItemPerLeafAndSideOverTheSharedSkins)
{
    // The back material first: the build without one must leave no back side of the earlier build behind.
    for (const int nBack : {1, 0})
    {
        SCOPED_TRACE(nBack == 0 ? "back material 0" : "a back material");
        m_kit.Model().m_bQuadLeaves = true;
        SetBackMaterial(nBack == 0 ? 0 : m_nBack);
        m_kit.Set(&Leaves(), "Lightmap:Weight", 0.75f);
        m_kit.Set(&Leaves(), "Wind:Group", 1.0f);
        Build();
        std::vector<SLeafInstance> vecInstances;
        // The records point into the slots and give each leaf's ranges. Comparing skin addresses
        // with the exported items needs the slots to remain the same objects through the export.
        Batch().BuildSkins(&vecInstances);
        const std::vector<STreeGeometryItem> vecItems = Export();
        // One item per leaf and side: 40 leaves give 80 items with a back material and 40 without.
        ASSERT_EQ(vecItems.size(), vecInstances.size() * (nBack == 0 ? 1 : 2));
        ASSERT_EQ(static_cast<int>(vecInstances.size()), BuiltLeaves());
        // Runs through the items in their expected order: leaf by leaf, the front before the back.
        size_t n = 0;
        for (size_t i = 0; i < vecInstances.size(); ++i)
        {
            const SLeafInstance& r = vecInstances[i];
            for (int nSide = 0; nSide < (nBack == 0 ? 1 : 2); ++nSide)
            {
                const STreeGeometryItem& item = vecItems[n++];
                const CSkin& skin = nSide == 0 ? r.m_pSlot->m_cFrontSkin : r.m_pSlot->m_cBackSkin;
                EXPECT_EQ(item.Owner, &Batch());
                EXPECT_EQ(item.Generator, &Leaves());
                EXPECT_EQ(item.Kind, 4);
                EXPECT_TRUE(item.WindGroup);
                EXPECT_EQ(item.LightmapWeight, 0.75f);
                // Front and back of a leaf share one instance index, which is the leaf's place in
                // the instance list; GroupIndex tells the sides apart.
                EXPECT_EQ(item.InstanceIndex, static_cast<int32_t>(i));
                EXPECT_EQ(item.ParentObject, r.m_pPlacement->m_pParentNode);
                EXPECT_EQ(item.MaterialID, nSide == 0 ? m_nFront : m_nBack);
                EXPECT_EQ(item.GroupIndex, nSide);
                EXPECT_EQ(item.MeshID, -3);
                EXPECT_EQ(item.Skin, &skin);
                // The end is exclusive: a first index of 12 and a count of 6 give the range 12 to
                // 18. Both sides use the same numbers because the front and back skins are laid
                // out alike.
                EXPECT_EQ(item.IndexStart, static_cast<int32_t>(r.m_uiFirstIndex));
                EXPECT_EQ(item.IndexEnd, static_cast<int32_t>(r.m_uiFirstIndex + r.m_uiIndexCount));
                EXPECT_EQ(item.QuadIndexStart, static_cast<int32_t>(r.m_uiFirstQuadIndex));
                EXPECT_EQ(item.QuadIndexEnd, static_cast<int32_t>(r.m_uiFirstQuadIndex + r.m_uiQuadIndexCount));
                EXPECT_EQ(item.VertexStart, -1);
                EXPECT_EQ(item.Position[0], r.m_vecPosition.x);
                EXPECT_EQ(item.Position[2], r.m_vecPosition.z);
                EXPECT_EQ(item.Size, r.m_fSize);
                // The frame is handed over as an axis in x, y and z with the angle in w.
                const OxaVec4 vecAxisAngle = r.m_matFrame.GetAxisAngle();
                EXPECT_EQ(item.RotAxis[1], vecAxisAngle.y);
                EXPECT_EQ(item.RotAngle, vecAxisAngle.w);
                // The leaf's own triangles and quads, over its own vertices, which carry the parent's wind
                // weight.
                for (int32_t k = item.IndexStart; k < item.IndexEnd; ++k)
                {
                    // The indices count from the start of the shared skin, not from the leaf's
                    // first vertex, so they can be used on the skin without an offset.
                    EXPECT_GE(skin.m_pIndices[k], r.m_uiFirstVertex);
                    EXPECT_LT(skin.m_pIndices[k], r.m_uiFirstVertex + r.m_uiVertexCount);
                }
                for (int32_t k = item.QuadIndexStart; k < item.QuadIndexEnd; ++k)
                {
                    EXPECT_GE(skin.m_pQuadIndices[k], r.m_uiFirstVertex);
                    EXPECT_LT(skin.m_pQuadIndices[k], r.m_uiFirstVertex + r.m_uiVertexCount);
                }
                for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
                    EXPECT_EQ(GetLeafExtraWindWeight(skin.m_pVertexData[v]), 1.0f);
            }
        }
        // A collector that takes only the selection, or another level, receives nothing.
        EXPECT_TRUE(Export(1).empty());
        EXPECT_TRUE(Export(0, true).empty());
        Leaves().SetSelected(true);
        EXPECT_EQ(Export(0, true).size(), vecItems.size());
        // The selection is taken back because the next turn again expects a collector for selected
        // objects to receive nothing.
        Leaves().SetSelected(false);
    }
}

TEST_F(BatchedLeafBuffersTest, ALeafTheCollisionPassClearedGivesNoItemAndLeavesItsNeighboursRanges)
{
    // No back material is set, so each leaf gives exactly one item, and item i belongs to instance
    // i.
    Build();
    std::vector<STreeGeometryItem> vecBefore = Export();
    std::vector<SLeafInstance> vecInstances;
    Batch().BuildSkins(&vecInstances);
    ASSERT_EQ(vecBefore.size(), vecInstances.size());
    // The cleared leaf is the second, so at least one more must follow it to show that later
    // ranges do not move.
    ASSERT_GE(vecInstances.size(), 3u);
    // The second leaf of its slot loses its normals, as the collision pass clears a knocked-out leaf.
    const SLeafInstance& r = vecInstances[1];
    // Both leaves must share a slot, as only then do their index ranges lie in the same skin.
    ASSERT_EQ(r.m_pSlot, vecInstances[0].m_pSlot);
    CSkin& skin = const_cast<CSkin&>(r.m_pSlot->m_cFrontSkin);
    // A leaf whose normals are all zero counts as removed. The export that follows has to read the
    // skin as it stands here: rebuilding it would restore the normals and with them the item.
    for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
        skin.m_pVertices[v].in_vNormal.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
    const std::vector<STreeGeometryItem> vecAfter = Export();
    ASSERT_EQ(vecAfter.size(), vecBefore.size() - 1);
    // j falls one behind i after the removed leaf: vecBefore[2] is compared with vecAfter[1].
    for (size_t i = 0, j = 0; i < vecBefore.size(); ++i)
    {
        if (i == 1)
            continue;
        const STreeGeometryItem& a = vecBefore[i];
        const STreeGeometryItem& b = vecAfter[j++];
        // Instance indices are not closed up after a removal; they go 0, 2, 3, so an index still
        // finds its leaf in the full instance list.
        EXPECT_EQ(a.InstanceIndex, b.InstanceIndex);
        EXPECT_EQ(a.Skin, b.Skin);
        EXPECT_EQ(a.IndexStart, b.IndexStart);
        EXPECT_EQ(a.IndexEnd, b.IndexEnd);
    }
}

TEST_F(BatchedLeafBuffersTest, InstanceRecordsByMaterialNameCarryTheSizeOverTheMeshsReferenceSize)
{
    // A reference size other than 1, so that the division shows.
    m_kit.Model().m_aSimpleLeafMeshes[0].Lods[0].OrigScale = 2.5f;
    Build();
    std::vector<SLeafInstance> vecInstances;
    Batch().BuildSkins(&vecInstances);
    InstanceListMap mapInstances;
    Batch().ApplyCollisionResult(mapInstances);
    // One kind with one material gives one entry, keyed by the material's name.
    ASSERT_EQ(mapInstances.size(), 1u);
    const std::vector<SInstanceRecord>& vecRecords = mapInstances.at("front");
    ASSERT_EQ(vecRecords.size(), vecInstances.size());
    const float fReference = m_kit.Model().m_aSimpleLeafMeshes[0].Lods[0].OrigScale;
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        EXPECT_EQ(vecRecords[i].m_afCentre[1], vecInstances[i].m_vecPosition.y);
        // The nine floats of the frame are compared bit for bit, so the frame has to be copied and
        // not computed again.
        EXPECT_EQ(std::memcmp(vecRecords[i].m_afFrame, vecInstances[i].m_matFrame.m, sizeof(float) * 9), 0);
        EXPECT_EQ(vecRecords[i].m_fRadius, vecInstances[i].m_fSize / fReference);
    }

    // A material the library does not hold files under the empty name; a mesh without a reference size gives
    // size 0.
    Batch().m_vecLeafKinds[0].m_nMaterialId = 9999;
    m_kit.Model().m_aSimpleLeafMeshes[0].Lods[0].OrigScale = 0.0f;
    // Emptied first, so that the entry "front" of the first run cannot count toward the size
    // checked below.
    mapInstances.clear();
    Batch().ApplyCollisionResult(mapInstances);
    ASSERT_EQ(mapInstances.size(), 1u);
    ASSERT_EQ(mapInstances.count(""), 1u);
    EXPECT_EQ(mapInstances.at("").size(), vecInstances.size());
    // The zero has to be caught before the division, which would otherwise give infinite radii.
    for (const SInstanceRecord& sRecord : mapInstances.at(""))
        EXPECT_EQ(sRecord.m_fRadius, 0.0f);
}

// The batched sample tree (20 branches of 50 leaves) exported end to end.
TEST(BatchedLeafSampleTreeExport, OneItemPerLeafAndSideAlikeOnOneAndFourThreadsAndTheObjFile)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    // The thread count is a setting that outlasts this test, so the old value is kept and put back
    // after the two runs.
    const int nPrevious = omp_get_max_threads();
    CSampleTreeKit kit(SSampleTreeRecipe::Batched());
    ASSERT_TRUE(kit.GetErrors().empty());
    kit.Model().m_bQuadLeaves = true;
    const int nFront = kit.UseLeafMaterial(kit.Leaves(), "leaf", -1);
    std::string strBack = "leaf back";
    CAssets& assets = kit.Model().GetAssets();
    const int nBack = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strBack, -1))].ID;
    assets.FindMaterial(nFront)->BackMaterialID = nBack;
    kit.Model().RefreshMaterialReferences(true, true);
    auto* pBatch = static_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate);

    // Per leaf (by its parent and place, as leaves change batches with the thread count): the item's values
    // and the words of the vertices it covers.
    using Key = std::tuple<const CNode*, float, float, int>;
    std::map<Key, std::vector<uint32_t>> amapItems[2];
    size_t nLeaves = 0;
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(i == 0 ? 1 : 4);
        kit.ComputeSynchronously();
        // The computation may replace the template, so the pointer is fetched again before it is
        // used to recognise the batch's items.
        ASSERT_NE(pBatch = static_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate), nullptr);
        CTreeGeometry geometry(&kit.Model(), SExportSettings());
        kit.Model().BuildGeometry(geometry);
        std::vector<SLeafInstance> vecInstances;
        pBatch->BuildSkins(&vecInstances);
        nLeaves = vecInstances.size();
        size_t nItems = 0;
        for (const auto& pItem : geometry.Items)
        {
            if (pItem->Owner != pBatch)
                continue;
            ++nItems;
            EXPECT_EQ(pItem->Kind, 4);
            // The item carries only its index. Looking it up with at() turns an index beyond the
            // list into a test failure instead of a stray read.
            const SLeafInstance& r = vecInstances.at(static_cast<size_t>(pItem->InstanceIndex));
            const SChildPlacement& s = *r.m_pPlacement;
            std::vector<uint32_t>& vecWords = amapItems[i][Key{s.m_pParentNode, s.m_fPosition, s.m_fAngle, pItem->GroupIndex}];
            // A key met for the second time would already hold words, so this also proves that no
            // leaf side is exported twice.
            EXPECT_TRUE(vecWords.empty());
            // Appends raw bytes as 32-bit words, so the size must be a multiple of 4: the 12 bytes
            // of a position become three words. Comparing words makes the two runs equal only if
            // every bit is.
            const auto add = [&](const void* p, size_t nBytes) {
                const size_t nOld = vecWords.size();
                vecWords.resize(nOld + nBytes / 4);
                std::memcpy(vecWords.data() + nOld, p, nBytes);
            };
            for (const auto* pValue : {&pItem->MaterialID, &pItem->MeshID, &pItem->MeshLOD})
                add(pValue, 4);
            add(pItem->Position, 12);
            add(pItem->RotAxis, 12);
            add(&pItem->RotAngle, 4);
            add(&pItem->Size, 4);
            add(&pItem->LightmapWeight, 4);
            // Only the lengths of the ranges go in. Their starts depend on which batch a leaf
            // landed in and so differ between one and four threads.
            const int32_t nCounts[2] = {pItem->IndexEnd - pItem->IndexStart, pItem->QuadIndexEnd - pItem->QuadIndexStart};
            add(nCounts, 8);
            // The ranges of the record apply to the skin of either side, as both have the same
            // layout.
            add(&pItem->Skin->m_pVertices[r.m_uiFirstVertex], r.m_uiVertexCount * sizeof(SSkinVertex));
            add(&pItem->Skin->m_pVertexData[r.m_uiFirstVertex], r.m_uiVertexCount * sizeof(SSkinVertexData));
        }
        // The recipe asks for 20 times 50, that is 1000 leaves. The lower limit only ensures that
        // the comparison covers a large tree.
        EXPECT_GE(nLeaves, 750u);
        EXPECT_EQ(nItems, 2 * nLeaves);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(amapItems[0].size(), 2 * nLeaves);
    // Compared inside EXPECT_TRUE, so a difference does not print both maps with all their vertex
    // words.
    EXPECT_TRUE(amapItems[0] == amapItems[1]);

    // The OBJ file: every leaf a quad of four corners beside the branches that an export without leaves has.
    ASSERT_NE(CTreeGeometryExporter::FindExporter("tree.obj"), nullptr);
    // Everything above has already been checked at this point, so a missing tool skips only the
    // comparison of the files.
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";
    CTempFolder folder;
    ASSERT_TRUE(kit.Export(folder.FilePathUtf8("tree.obj")));
    const SAssimpReport sTree = ReadWithAssimp(strAssimp, folder.FilePath("tree.obj"));
    // Hiding the leaves gives a second file with the branches alone. Subtracting its counts leaves
    // those of the leaves.
    kit.Leaves()->SetHidden(true);
    ASSERT_TRUE(kit.Export(folder.FilePathUtf8("branches.obj")));
    const SAssimpReport sBranches = ReadWithAssimp(strAssimp, folder.FilePath("branches.obj"));
    // For 1000 leaves the difference has to be 8000 vertices and 2000 faces: two sides of four
    // corners each, with every quad kept as one face and no corner shared.
    EXPECT_EQ(sTree.nVertices - sBranches.nVertices, static_cast<int>(2 * nLeaves * 4)) << sTree.strText;
    EXPECT_EQ(sTree.nFaces - sBranches.nFaces, static_cast<int>(2 * nLeaves));
}
