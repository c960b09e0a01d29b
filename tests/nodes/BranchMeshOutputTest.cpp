// What a branch mesh hands on: the buffer kind "Wind:Apply" chooses, the material and thread slot of its vertex
// buffers, and the export geometry's items (the mesh and its weld band, the render material, the bones, the
// baking state, the selection filter and hidden ancestors).
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "BranchMeshTube.h"
#include "LeafMeshRig.h"
#include "MeshOnMeshTree.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Checks what a branch mesh node produces in two ways. The fixture's tests build one bare node,
// write its fields and state flags by hand, and read back the buffer kind or the generator's
// vertex buffers. The later tests compute a whole sample tree synchronously, pick the placed mesh
// nodes out of a generator, and compare the items that AddToGeometry leaves in a geometry with the
// node's own skins, ids and bones. Nodes are reused between checks, so each check resets or
// restores what it changed before the next one relies on it.
class BranchMeshBuffersTest : public ::testing::Test
{
    protected:
        BranchMeshBuffersTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        // This body runs before any member is destroyed, so the generator and model that the node
        // points to still exist here.
        ~BranchMeshBuffersTest() override { m_node.DeleteNodeEditProperties(); }

        // Members are built in this order and destroyed in reverse: the application scope is in
        // place before the model exists, and the generator outlives both nodes that hold a raw
        // pointer to it.
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CBranchMeshNode m_template;
        CBranchMeshNode m_node;
};

// Keeps the generator's order and returns its own node pointers, not copies. Nodes of other types
// and mesh nodes without a valid position are skipped, so the result can be empty and callers
// assert that it isn't.
std::vector<CBranchMeshNode*> MeshNodes(const CGenerator* pGenerator)
{
    std::vector<CBranchMeshNode*> vecNodes;
    for (CNode* p : pGenerator->m_vecNodes)
        if (auto* pMesh = dynamic_cast<CBranchMeshNode*>(p); pMesh != nullptr && pMesh->TestState(CNode::c_uiStateValidPosition))
            vecNodes.push_back(pMesh);
    return vecNodes;
}
} // namespace

TEST_F(BranchMeshBuffersTest, WindApplyChoosesTheBufferKind)
{
    // "Wind:Apply": 0 "Auto", 1 "Yes", 2 "No". "Dynamic LOD:Treat as": 0 "Branches", 4 "Mesh".
    struct SCase
    {
            int nApply;
            int nTreatAs;
            bool bBranch;
            int nRemoved;
            int nSpines;
            int nKind;
    };
    // The fifth row shows the precedence: "No" on a mesh gives 15 even with a branch, 3 removed
    // triangles and spines set, each of which would turn "Auto" into 0.
    const SCase aCases[] = {
        {0, 4, true, 0, 0, 0},   // under a branch it always sways
        {1, 4, false, 0, 0, 0},  // "Yes"
        {2, 0, false, 0, 0, 0},  // "No", treated as branches
        {2, 4, false, 0, 0, 15}, // "No", a mesh
        {2, 4, true, 3, 1, 15},
        {0, 4, false, 0, 0, 15}, // "Auto": a rigid mesh keeps still
        {0, 4, false, 1, 0, 0},  // ... unless it lost triangles to a weld
        {0, 4, false, 0, 1, 0},  // ... or takes its wind from spines
        {0, 0, false, 0, 0, 0},  // ... or is treated as a branch
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nApply << " " << c.nTreatAs << " " << c.bBranch << " " << c.nRemoved
                                        << " " << c.nSpines);
        // One node serves all rows, so every input is written again each time and nothing carries
        // over from the row before.
        m_node.SetPropertyInt(eBranchMeshRecordWindApply, c.nApply);
        m_node.SetPropertyInt(eBranchMeshRecordDynamicLODTreatAs, c.nTreatAs);
        m_node.SetPropertyInt(eBranchMeshRecordWindComputeWeightsFromSpines, c.nSpines);
        // The template merely supplies a non-null pointer here; it is declared before the node and
        // so outlives it.
        m_node.m_pBranchNode = c.bBranch ? &m_template : nullptr;
        m_node.m_nRemovedTriangles = c.nRemoved;
        EXPECT_EQ(m_node.GetBufferKind(), c.nKind);
    }
}

TEST_F(BranchMeshBuffersTest, EachNodeIsAddedByOneThreadSlotInItsDrawnMaterial)
{
    // No compute pass has run on this node, so the flags one would leave behind are set by hand.
    m_node.SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    m_node.SetState(CNode::c_uiStateHierarchyValid, true);
    for (int i : {0, 1})
    {
        // Both skins get one triangle with indices 0, 1, 2, so there is something to add.
        CSkin& skin = m_node.m_sLod0.m_acSkins[i];
        skin.SetVertexCount(3);
        skin.SetTriangleIndexCount(3);
        for (uint32_t k = 0; k < 3; ++k)
            skin.m_pIndices[k] = k;
    }
    m_node.m_nMaterialId = 5;
    // Ids -1 and 0 both mean there is no render material, so the key and tag fall back to material
    // 5; 9 takes its place.
    for (int nRender : {-1, 0, 9})
        for (int nIndex = 0; nIndex < 8; ++nIndex)
        {
            SCOPED_TRACE(testing::Message() << nRender << " " << nIndex);
            m_node.m_nRenderMaterialId = nRender;
            // Starting afresh for each pair keeps an entry from an earlier pair from satisfying
            // the lookup below.
            m_pGenerator->ResetVertexBuffers(1);
            int nAdded = 0;
            // The same node is offered to four slots in turn, as four threads would do. With index
            // 6 only slot 2 may take it, since 6 % 4 is 2; a total other than one would mean a
            // lost or doubled node.
            for (int nSlot = 0; nSlot < 4; ++nSlot)
            {
                // The flag is the test's only sign that a call took the node, so one left by an
                // earlier slot would be counted again.
                m_node.SetState(CNode::c_uiStateInVertexBuffer, false);
                m_node.AddToVertexBuffer(nIndex, 0, nSlot, 4, true);
                if (!m_node.TestState(CNode::c_uiStateInVertexBuffer))
                    continue;
                ++nAdded;
                EXPECT_EQ(nSlot, nIndex % 4);
                const auto& slot = m_pGenerator->m_vecVertexBuffers[0][static_cast<size_t>(nSlot)];
                const auto it = slot.find(
                    CGenerator::SVertexBufferKey{m_node.GetBufferKind(), static_cast<uint32_t>(nRender > 0 ? nRender : 5)});
                // Stops the test before the end iterator is dereferenced.
                ASSERT_NE(it, slot.end());
                // The tag names the row the material comes from.
                EXPECT_EQ(it->second.m_nTag,
                          nRender > 0 ? eBranchMeshRecordMeshRenderMaterial : eBranchMeshRecordMeshMaterial);
            }
            EXPECT_EQ(nAdded, 1);
        }
    // Empty records and hidden nodes add nothing.
    m_pGenerator->ResetVertexBuffers(1);
    // With a single slot, index 0 always belongs to it, so a refusal can't be blamed on the slot
    // split.
    m_node.SetState(CNode::c_uiStateInVertexBuffer, false);
    m_node.m_sLod0.m_bEmpty = true;
    m_node.AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateInVertexBuffer));
    // Cleared again so that being hidden is the only reason left for the refusal.
    m_node.m_sLod0.m_bEmpty = false;
    m_node.SetHidden(true);
    m_node.AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_node.TestState(CNode::c_uiStateInVertexBuffer));
}

namespace
{
// A tube on the root carrying three welded tubes on its surface, as the weld tests make them.
struct SWeldedTubeTree
{
        // Mesh, materials and weld settings must all be in place before the one compute call at
        // the end. Success is kept in m_bReady for the test to assert, because gtest's fatal
        // assertions can't be used in a constructor.
        SWeldedTubeTree()
        {
            m_pChildren = ShapeMeshOnMesh(m_kit, 3);
            const int32_t nTube = AddTubeMesh(m_kit.Model());
            m_nMaterial = UseTubeMaterial(m_kit, m_kit.Trunk(), nTube);
            m_bReady = m_nMaterial >= 0 && UseTubeMaterial(m_kit, m_pChildren, nTube) >= 0;
            m_kit.Set(m_pChildren, "Orientation:Rotate:X", 0.25f);
            m_kit.Set(m_pChildren, "Weld:Enabled", 1.0f);
            m_kit.ComputeSynchronously();
        }
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{MeshOnMeshRecipe()};
        CGenerator* m_pChildren = nullptr;
        int32_t m_nMaterial = -1;
        bool m_bReady = false;
};

// Keeps the order in which items were added, which the tests use to tell mesh from band. The
// geometry owns the items, so the pointers are good only while it lives.
std::vector<STreeGeometryItem*> ItemsOf(CTreeGeometry& geometry, const CNode* pNode)
{
    std::vector<STreeGeometryItem*> vec;
    for (const std::unique_ptr<STreeGeometryItem>& p : geometry.Items)
        if (p->Owner == pNode)
            vec.push_back(p.get());
    return vec;
}
} // namespace

TEST(BranchMeshOutput, TheExportTakesTheMeshAndItsWeldBand)
{
    SWeldedTubeTree tree;
    ASSERT_TRUE(tree.m_bReady);
    std::vector<CBranchMeshNode*> vecNodes = MeshNodes(tree.m_pChildren);
    ASSERT_FALSE(vecNodes.empty());
    CBranchMeshNode& node = *vecNodes[0];
    // Without a weld band that has triangles, expecting two items would be wrong.
    ASSERT_GT(node.m_sLod0.m_acSkins[SMeshNodeRecord::c_nWeldSkin].m_uiNumIndices, 0u);
    CSkin* pMesh = &node.m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    CSkin* pBand = &node.m_sLod0.m_acSkins[SMeshNodeRecord::c_nWeldSkin];
    CTreeModel& model = tree.m_kit.Model();
    for (int32_t nRender : {-1, 0, 77})
    {
        SCOPED_TRACE(nRender);
        node.m_nRenderMaterialId = nRender;
        CTreeGeometry geometry(&model, SExportSettings());
        node.AddToGeometry(&geometry);
        const std::vector<STreeGeometryItem*> vecItems = ItemsOf(geometry, &node);
        ASSERT_EQ(vecItems.size(), 2u);
        EXPECT_EQ(vecItems[0]->Skin, pMesh);
        EXPECT_EQ(vecItems[1]->Skin, pBand);
        for (const STreeGeometryItem* p : vecItems)
        {
            EXPECT_EQ(p->MaterialID, nRender > 0 ? nRender : node.m_nMaterialId);
            EXPECT_EQ(p->MeshID, node.m_nMeshId);
            EXPECT_EQ(p->Generator, tree.m_pChildren);
        }
        // In baking state only the mesh, in its own material.
        node.SetStitchFlag(true);
        CTreeGeometry baking(&model, SExportSettings());
        node.AddToGeometry(&baking);
        // Put back at once, because the next material id expects two items again.
        node.SetStitchFlag(false);
        const std::vector<STreeGeometryItem*> vecBaked = ItemsOf(baking, &node);
        ASSERT_EQ(vecBaked.size(), 1u);
        EXPECT_EQ(vecBaked[0]->Skin, pMesh);
        // With render material 77 this still has to be the node's own id, unlike in the normal
        // export above.
        EXPECT_EQ(vecBaked[0]->MaterialID, node.m_nMaterialId);
    }
    node.m_nRenderMaterialId = -1;

    // Standing rigidly on the root's mesh, the whole mesh and band hang on the parent's bone.
    const float fEdit = node.GetPlacementOffset(CNode::ePlacementEditPosition);
    // One lookup on the parent, at the node's start plus its edit offset, gives the bone expected
    // for all vertices of both skins.
    const int nBone = node.GetParentNode()->GetBoneAt(node.m_uiSeedId, node.m_fAbsoluteStartPercent + fEdit, fEdit);
    for (const CSkin* pSkin : {pMesh, pBand})
        for (uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
            ASSERT_EQ(pSkin->m_pVertexData[v].nBoneId, nBone);

    // The selection filter takes the node only when it or its generator is selected.
    {
        CTreeGeometry geometry(&model, SExportSettings());
        geometry.SelectedOnly = true;
        node.AddToGeometry(&geometry);
        EXPECT_TRUE(ItemsOf(geometry, &node).empty());
        tree.m_pChildren->SetSelected(true);
        // The same geometry is used again: the first call added nothing, so both items must come
        // from this one.
        node.AddToGeometry(&geometry);
        EXPECT_EQ(ItemsOf(geometry, &node).size(), 2u);
        tree.m_pChildren->SetSelected(false);
    }
    // A hidden ancestor hides the node.
    {
        CTreeGeometry geometry(&model, SExportSettings());
        // Only the parent is hidden; the node's own flag stays as it was.
        node.GetParentNode()->SetHidden(true);
        node.AddToGeometry(&geometry);
        EXPECT_TRUE(ItemsOf(geometry, &node).empty());
        node.GetParentNode()->SetHidden(false);
    }
}

// Unlike the rigid case, the expected bone is looked up per vertex, from the vertex's own stored
// position along the branch.
TEST(BranchMeshOutput, BentAlongABranchEachVertexTakesTheBranchBoneWhereItLies)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{SSampleTreeRecipe::Small()};
    CGenerator* pMeshes = AddBranchMeshes(kit, kit.Branches());
    ASSERT_NE(pMeshes, nullptr);
    // The branches need several bones, set before computing, or no mesh could spread over more
    // than one.
    kit.Set(kit.Branches(), "Physics:Bones", 4.0f);
    kit.ComputeSynchronously();
    std::vector<CBranchMeshNode*> vecNodes = MeshNodes(pMeshes);
    ASSERT_FALSE(vecNodes.empty());
    size_t nSeveral = 0;
    for (CBranchMeshNode* p : vecNodes)
    {
        SCOPED_TRACE(p->m_uiSeedId);
        ASSERT_NE(p->m_pBranchNode, nullptr);
        CTreeGeometry geometry(&kit.Model(), SExportSettings());
        p->AddToGeometry(&geometry);
        const CSkin& skin = p->m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
        // A set folds repeats, so its size is the number of different bones: vertices on 2, 2 and
        // 3 give 2.
        std::set<int> setBones;
        for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
        {
            const SSkinVertexData& d = skin.m_pVertexData[v];
            ASSERT_EQ(d.nBoneId, p->m_pBranchNode->GetBoneAt(p->m_uiSeedId, d.afNodeValues1[0], 0.0f));
            setBones.insert(d.nBoneId);
        }
        // Counts meshes, not bones. A single mesh may sit on one bone, as long as at least one
        // spreads.
        nSeveral += setBones.size() > 1 ? 1 : 0;
    }
    // The tubes run the whole branch: their vertices spread over more than one of the branch's bones.
    EXPECT_GT(nSeveral, 0u);
}
