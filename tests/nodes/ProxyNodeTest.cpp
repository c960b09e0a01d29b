// The proxy node type: its template, placement, spike and mesh shapes, collision sphere, model-file override,
// culling, vertex-buffer hooks, handles and world-building instances.
#include "nodes/ProxyNode.h"
#include "MeshChecker.h"
#include "RecordingSysApp.h"
#include "XmlText.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{
// One proxy on the root node of a new model, with its values set by the test.
class ProxyNodeTest : public ::testing::Test
{
    protected:
        // The order matters: the root is placed first, and m_pGenerator must exist and be linked
        // below the root's generator before AddProxy runs, because AddProxy attaches the new node
        // to it.
        ProxyNodeTest()
        {
            // Proxies stand on the placed ground.
            m_model.m_pRootNode->ComputePlacement();
            m_pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("Proxy"));
            m_pGenerator->SetLevel(1);
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), m_pGenerator);
            m_pProxy = AddProxy();
        }

        // Builds a proxy by hand in place of the generator's own growth: it becomes a child of the
        // root and is also entered in the generator's node list. Tests that need a second proxy
        // call this again, and it then shares m_pGenerator with the first. The fixture holds a
        // plain pointer and does not delete the node itself.
        CProxyNode* AddProxy()
        {
            auto* pProxy = new CProxyNode();
            m_model.m_pRootNode->AddChild(pProxy);
            pProxy->SetGenerator(m_pGenerator);
            m_pGenerator->AddNode(pProxy);
            // One value per record, in record order and not in display order: index 0 is the spike
            // height of 20, and indices 3 to 5 are the up, out and right rotations, which start at
            // 0 so that the first placement gives an unturned frame.
            const float afValues[CProxyNode::eRecordCount] = {20.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                                              0.0f,  1.0f, 1.0f, 1.0f, 0.0f};
            // This loop writes every record as a float, so the mesh and collision records, which
            // are read as integers, have to be set through nValue after it.
            for (int i = 0; i < CProxyNode::eRecordCount; ++i)
                pProxy->m_pPropertyValues[i].fValue = afValues[i];
            pProxy->m_pPropertyValues[CProxyNode::eRecordMesh].nValue = 0;
            pProxy->m_pPropertyValues[CProxyNode::eRecordCollisionAllow].nValue = 1;
            return pProxy;
        }
        // Placement comes first because the geometry is built from the frame and position it sets.
        // A failed ASSERT_TRUE leaves this helper only, skipping ComputeGeometry, while the
        // calling test runs on.
        void Compute(CProxyNode& proxy)
        {
            ASSERT_TRUE(proxy.ComputePlacement());
            proxy.ComputeGeometry();
        }
        // Gives a record a node edit with the word.
        static void Edit(CProxyNode& proxy, int nRecord, int32_t nWord)
        {
            // The record does not hold the word itself but the index of the entry just added to
            // m_aEdits. A test can therefore change the edit later through m_aEdits.back() without
            // touching the record again, as long as no other edit was added in between.
            proxy.m_aEdits.emplace_back();
            proxy.m_aEdits.back().nOffset = nWord;
            proxy.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(proxy.m_aEdits.size() - 1);
        }
        // Compares component by component with a fixed tolerance of 1e-5, and uses EXPECT so that
        // a mismatch in x still reports y and z. The label tells which case of a table failed.
        static void ExpectNear(const OxaVec3& a, const OxaVec3& b, const char* szWhat)
        {
            EXPECT_NEAR(a.x, b.x, 1e-5f) << szWhat;
            EXPECT_NEAR(a.y, b.y, 1e-5f) << szWhat;
            EXPECT_NEAR(a.z, b.z, 1e-5f) << szWhat;
        }
        static OxaVec3 Position(const CSkin& skin, uint32_t i)
        {
            const OxaVec4& v = skin.m_pVertices[i].in_vPosition;
            return OxaVec3(v.x, v.y, v.z);
        }

        // Members are built from top to bottom and destroyed in reverse. The application object
        // and its scope must stay above the model, so that they are in place before the model is
        // built and still there while it is torn down.
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator* m_pGenerator = nullptr;
        CProxyNode* m_pProxy = nullptr;
};
} // namespace

// Pins the fixed description of the type. Record indices matter here, since other tests and the
// handles refer to properties by them.
TEST_F(ProxyNodeTest, IdentityAndTemplate)
{
    EXPECT_EQ(m_pProxy->GetClassName(), "Proxy");
    EXPECT_EQ(m_pProxy->GetDisplayName(), "Proxy");
    EXPECT_EQ(m_pProxy->GetClassGuid(), SGuid::FromWords(0x48AEA286A63CC6A5ull, 0x0FB3B8E2120BFD9Eull));
    EXPECT_EQ(m_pProxy->GetTypeGuid(), SGuid::FromWords(0x43AAAE3103612FE7ull, 0xC3EB17B7365687B8ull));
    EXPECT_TRUE(m_pProxy->IsProxy());
    EXPECT_EQ(m_pProxy->GetSeedNames(), std::vector<std::string>({"Random Seeds:Skin"}));
    // Display order as record indices: the rotations 3, 4 and 5 come first, then the geometry
    // records 0 to 2, and record 9, Collision:Allow, is shown ahead of 6, 7 and 8.
    EXPECT_EQ(m_pProxy->GetPropertyOrder(), std::vector<int>({3, 4, 5, 0, 1, 2, 9, 6, 7, 8}));
    const std::vector<SPropertyRecord>& vecRecords = m_pProxy->GetPropertyRecords();
    // An ASSERT, because the lines below index up to record 9 and would read past the end of a
    // shorter list.
    ASSERT_EQ(vecRecords.size(), 10u);
    EXPECT_EQ(vecRecords[0].m_strName, "Geometry:Spike height");
    EXPECT_EQ(vecRecords[0].GetDefaultFloat(), 20.0f);
    EXPECT_EQ(vecRecords[0].m_fDefaultVariance, 0.5f);
    EXPECT_EQ(vecRecords[2].m_strName, "Geometry:Mesh");
    EXPECT_EQ(vecRecords[2].m_eProfileCurvePreset, 5);
    EXPECT_EQ(vecRecords[2].m_nAuxSlot, 0);
    EXPECT_TRUE(vecRecords[2].IsMultiMaterial());
    EXPECT_TRUE(vecRecords[3].IsCurve());
    EXPECT_EQ(vecRecords[9].m_strName, "Collision:Allow");
    EXPECT_EQ(vecRecords[9].m_eType, OxaProperty::eTypeBoolean);
    EXPECT_EQ(vecRecords[9].GetDefaultInt(), 1);
    // Seed index 0 refers to the single entry of GetSeedNames, so the ten records share one random
    // seed.
    for (const SPropertyRecord& sRecord : vecRecords)
        EXPECT_EQ(sRecord.m_nSeedIndex, 0) << sRecord.m_strName;
    // The generator lists the properties in display order.
    EXPECT_NE(m_pGenerator->FindProperty("Rotation:Up"), nullptr);
    EXPECT_NE(m_pGenerator->FindProperty("Random Seeds:Skin"), nullptr);

    std::vector<SPropertyGroup> vecGroups;
    m_pProxy->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 4u);
    EXPECT_EQ(vecGroups[0].m_strLabel, "Gen");
    // In edit mode 1 the group labelled Gen is gone and Rotation moves up to index 0. The same
    // vector is passed again without being cleared, so the count of 3 also shows that
    // GetPropertyGroups replaces its content and does not append to the 4 old groups.
    m_sysApp.SetEditMode(1, 0.0f);
    m_pProxy->GetPropertyGroups(vecGroups);
    ASSERT_EQ(vecGroups.size(), 3u);
    EXPECT_EQ(vecGroups[0].m_strFilter, "Rotation:");
    EXPECT_EQ(vecGroups[2].m_strFilter, "Collision");
    EXPECT_EQ(m_pProxy->GetMeshPropertyIndex(), 2);
    EXPECT_FALSE(m_pProxy->ShowsCollectionProperties());
}

TEST_F(ProxyNodeTest, EachPlacementReportsTheDeprecationAndTurnsTheFrame)
{
    Compute(*m_pProxy);
    // Reports are collected first and appear in m_vecMergedMessages after this call, so it has to
    // come before the list is read.
    MergeMessages(&m_pGenerator->m_sMessageCollector);
    ASSERT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages[0].m_nId, 105);
    EXPECT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages[0].m_setReporters.count(m_pProxy), 1u);
    EXPECT_TRUE(m_pProxy->TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(m_pProxy->TestState(CNode::c_uiStateHasSkin));
    // Copies of the axes and position at zero rotation. The table below states its expected frames
    // in terms of these, which keeps the test independent of how the ground orients the proxy.
    const OxaVec3 vecX = m_pProxy->m_matFrame.GetColumn(0);
    const OxaVec3 vecY = m_pProxy->m_matFrame.GetColumn(1);
    const OxaVec3 vecZ = m_pProxy->m_matFrame.GetColumn(2);
    const OxaVec3 vecPos = m_pProxy->GetPosition();

    struct SCase
    {
            float fUp, fOut, fRight;
            OxaVec3 avecRows[3];
            const char* szName;
    };
    // Rotations are fractions of a full turn, so 0.25 is 90 degrees. The second case fixes the
    // order: up first gives (Y, -X, Z), then out turns about the new second axis, sending the
    // first axis to -Z and the third to the former first, which yields (-Z, -X, Y). Turning about
    // the original Y would give (Y, Z, X) instead.
    const SCase asCases[] = {
        {0.25f, 0.0f, 0.0f, {vecY, vecX * -1.0f, vecZ}, "up turns X into Y"},
        {0.25f, 0.25f, 0.0f, {vecZ * -1.0f, vecX * -1.0f, vecY}, "up then out"},
        {0.0f, 0.0f, 0.25f, {vecX, vecZ, vecY * -1.0f}, "right"},
        {0.0f, 0.5f, 0.0f, {vecX * -1.0f, vecY, vecZ * -1.0f}, "a half turn out"},
    };
    for (const SCase& sCase : asCases)
    {
        // The three rotations are set in every case, so nothing carries over from the one before.
        // The expected frames also hold only if a placement starts again from the unturned frame
        // and does not add to the last result.
        m_pProxy->m_pPropertyValues[CProxyNode::eRecordRotationUp].fValue = sCase.fUp;
        m_pProxy->m_pPropertyValues[CProxyNode::eRecordRotationOut].fValue = sCase.fOut;
        m_pProxy->m_pPropertyValues[CProxyNode::eRecordRotationRight].fValue = sCase.fRight;
        Compute(*m_pProxy);
        for (int nRow = 0; nRow < 3; ++nRow)
            ExpectNear(m_pProxy->m_matFrame.GetColumn(nRow), sCase.avecRows[nRow], sCase.szName);
        ExpectNear(m_pProxy->GetPosition(), vecPos, sCase.szName);
    }
    // One report per placement.
    MergeMessages(&m_pGenerator->m_sMessageCollector);
    // Five placements have run by now, one before the table and four in it, yet the merged list
    // still has a single entry.
    EXPECT_EQ(m_pGenerator->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
}

TEST_F(ProxyNodeTest, TheDefaultSpikeAndItsCollisionSphere)
{
    // The two scales differ so that the results can be told apart: the radius becomes 1.0 * 1.5 =
    // 1.5, while the height of 3.0 matches the weight scale by itself and not 1.5 * 3.0 = 4.5.
    m_pProxy->m_pPropertyValues[CProxyNode::eRecordCollisionGlobalScale].fValue = 1.5f;
    m_pProxy->m_pPropertyValues[CProxyNode::eRecordCollisionWeightScale].fValue = 3.0f;
    Compute(*m_pProxy);
    const CSkin& spike = m_pProxy->m_sSkin;
    // Four vertices and nine indices make three side triangles that share the apex, vertex 3. The
    // base has no triangle, so the spike is open at the bottom.
    ASSERT_EQ(spike.m_uiNumVertices, 4u);
    ASSERT_EQ(spike.m_uiNumIndices, 9u);
    const OxaVec3 vecPos = m_pProxy->GetPosition();
    const OxaVec3 vecZ = m_pProxy->m_matFrame.GetColumn(2);
    ExpectNear(Position(spike, 3), vecPos + vecZ * 20.0f, "apex");
    for (uint32_t i = 0; i < 3; ++i)
    {
        // A base corner must lie at distance 1 from the position and at right angles to the Z
        // axis, which puts the base in the plane through the proxy's position.
        const OxaVec3 vecOffset = Position(spike, i) - vecPos;
        EXPECT_NEAR(vecOffset.Length(), 1.0f, 1e-5f) << i;
        EXPECT_NEAR(Dot(vecOffset, vecZ), 0.0f, 1e-5f) << i;
    }
    // The base corners a third of a turn apart.
    EXPECT_NEAR(Dot(Position(spike, 0) - vecPos, Position(spike, 1) - vecPos), -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(m_pProxy->m_fSpikeHeight, 20.0f);
    EXPECT_FLOAT_EQ(m_pProxy->GetProxyRadius(), 1.5f);
    EXPECT_FLOAT_EQ(m_pProxy->GetProxyHeight(), 3.0f);
    EXPECT_FLOAT_EQ(m_pProxy->GetLength(), 20.0f);
    const CMeshChecker checker(spike);
    EXPECT_TRUE(checker.IndicesInRange());
    EXPECT_TRUE(checker.AllFinite());
    EXPECT_TRUE(checker.NormalsUnit());
    EXPECT_TRUE(checker.WindingConsistent());
    EXPECT_TRUE(checker.InsideBox(m_pProxy->GetBoundingBox()));

    // A sink lowers it along its own up axis; the size scalar scales it.
    m_pProxy->m_fSink = 2.0f;
    m_pProxy->SetInheritedSizeScalar(0.5f);
    Compute(*m_pProxy);
    // The sink is scaled as well: 2.0 * 0.5 lowers the proxy by 1.0. The same factor takes the
    // height from 20 to 10 and the collision radius from 1.5 to 0.75.
    ExpectNear(m_pProxy->GetPosition(), vecPos - vecZ * 1.0f, "sunk");
    EXPECT_FLOAT_EQ(m_pProxy->m_fSpikeHeight, 10.0f);
    EXPECT_FLOAT_EQ(m_pProxy->GetProxyRadius(), 0.75f);
}

TEST_F(ProxyNodeTest, MeshesAndTheirFallBackToTheSpike)
{
    std::string strName = "Rock";
    // AddMesh returns the index of the new entry. The mesh is edited in place through this
    // reference, so the proxy sees later changes, such as the cleared index list at the end of the
    // test.
    CAssets::SMesh& sMesh =
        m_model.GetAssets().m_asMeshes[static_cast<size_t>(m_model.GetAssets().AddMesh(strName, -1))];
    // With a scale of 2 the corner (1, 0, 0) lands at 2 along X and (0, 0, 3) at 6 along Z. The
    // farthest vertex is thus 6 away, but the sphere is measured to the box corner (2, 0, 6),
    // about 6.32.
    sMesh.Lods[0].OrigScale = 2.0f;
    for (const OxaVec3& vecCorner : {OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 3.0f)})
    {
        sMesh.Lods[0].Vertices.emplace_back();
        sMesh.Lods[0].Vertices.back().Position = vecCorner;
        sMesh.Lods[0].Vertices.back().Normal = OxaVec3(0.0f, 1.0f, 0.0f);
    }
    sMesh.Lods[0].Indices = {0, 1, 2};

    // Slot 0 is the aux slot named by the mesh record. The primary value is the mesh picked by ID,
    // and a secondary value other than 0 overrides it.
    m_pProxy->SetAuxPrimary(0, sMesh.ID);
    Compute(*m_pProxy);
    ASSERT_EQ(m_pProxy->m_sSkin.m_uiNumVertices, 3u);
    const OxaVec3 vecPos = m_pProxy->GetPosition();
    const OxaVec3 vecZ = m_pProxy->m_matFrame.GetColumn(2);
    ExpectNear(Position(m_pProxy->m_sSkin, 2), vecPos + vecZ * 6.0f, "scaled by the level's size");
    // The sphere reaches the farthest corner of the mesh's box.
    EXPECT_NEAR(m_pProxy->GetProxyRadius(), std::sqrt(4.0f + 36.0f), 1e-4f);
    EXPECT_TRUE(CMeshChecker(m_pProxy->m_sSkin).NormalsUnit());

    // The override -1 shows the spike whatever the pick; an unknown mesh falls back to it, sized by its box.
    m_pProxy->SetAuxSecondary(0, -1);
    // The two ways to the spike differ in their sphere: the override -1 uses the spike's own
    // radius of 1, whereas an unknown ID such as 9999 draws the same four vertices but measures
    // their box, about 20.04.
    Compute(*m_pProxy);
    EXPECT_EQ(m_pProxy->m_sSkin.m_uiNumVertices, 4u);
    EXPECT_FLOAT_EQ(m_pProxy->GetProxyRadius(), 1.0f);
    m_pProxy->SetAuxSecondary(0, 9999);
    Compute(*m_pProxy);
    EXPECT_EQ(m_pProxy->m_sSkin.m_uiNumVertices, 4u);
    // The corner of the spike's box beyond its apex: 1 along X, half of sqrt(3) along Y, 20 along Z.
    EXPECT_NEAR(m_pProxy->GetProxyRadius(), std::sqrt(1.0f + 0.75f + 400.0f), 1e-3f);
    // A mesh whose first level has no triangles does too.
    sMesh.Lods[0].Indices.clear();
    // Setting the override back to 0 makes the primary pick count again. That mesh still has its
    // three vertices, so it is the empty index list that leads to the spike.
    m_pProxy->SetAuxSecondary(0, 0);
    Compute(*m_pProxy);
    EXPECT_EQ(m_pProxy->m_sSkin.m_uiNumVertices, 4u);
}

TEST_F(ProxyNodeTest, TheOverrideGoesThroughTheModelFile)
{
    m_pProxy->SetAuxSecondary(0, -1);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Node", "");
    m_pProxy->SaveXml(xml);
    // The default passed here is 0, so reading -1 proves that the element was written.
    EXPECT_EQ(xml.ReadChildInt("AltOffset", 0), -1);

    CProxyNode loaded;
    // The node starts with a different override, so the value after loading can come only from the
    // file. Loading must also mark the placement dirty, or the node would keep the shape of its
    // old override.
    loaded.SetAuxSecondary(0, 42);
    loaded.LoadXml(xml);
    EXPECT_EQ(loaded.GetAuxSecondary(0), -1);
    EXPECT_TRUE(loaded.TestState(CNode::c_uiStatePlacementDirty));

    // Without an override nothing is written, and reading such a file clears an override.
    m_pProxy->SetAuxSecondary(0, 0);
    OxaMasterXMLInterface plain;
    plain.NewDocument("Node", "");
    m_pProxy->SaveXml(plain);
    // ReadChildInt returns its default when the child is absent. A value as unlikely as 12345
    // tells a missing element from one written as 0.
    EXPECT_EQ(plain.ReadChildInt("AltOffset", 12345), 12345);
    loaded.LoadXml(plain);
    EXPECT_EQ(loaded.GetAuxSecondary(0), 0);
}

// SetCulled is a request that depends on the collision setting: with colliding forbidden, IsCulled
// stays false even after SetCulled(true).
TEST_F(ProxyNodeTest, OnlyProxiesAllowedToCollideAreCulled)
{
    m_pProxy->SetCulled(true);
    EXPECT_TRUE(m_pProxy->IsCulled());
    m_pProxy->SetCulled(false);
    EXPECT_FALSE(m_pProxy->IsCulled());
    m_pProxy->m_pPropertyValues[CProxyNode::eRecordCollisionAllow].nValue = 0;
    m_pProxy->SetCulled(true);
    EXPECT_FALSE(m_pProxy->IsCulled());
    // A node edit of value 2 forbids it, 1 allows it over the value.
    Edit(*m_pProxy, CProxyNode::eRecordCollisionAllow, 1);
    m_pProxy->SetCulled(true);
    EXPECT_TRUE(m_pProxy->IsCulled());
    // The proxy enters this step culled, with value and edit now swapped: the value allows
    // colliding and the edit forbids it. The edit wins again, and the refused request leaves the
    // proxy unculled in spite of its earlier state.
    m_pProxy->m_pPropertyValues[CProxyNode::eRecordCollisionAllow].nValue = 1;
    m_pProxy->m_aEdits.back().nOffset = 2;
    m_pProxy->SetCulled(true);
    EXPECT_FALSE(m_pProxy->IsCulled());
    EXPECT_FALSE(m_pProxy->CanCollide());
}

TEST_F(ProxyNodeTest, BuffersTakeTheMaterialAndLeaveOutCulledOrHiddenProxies)
{
    m_pGenerator->ResetVertexBuffers(1);
    Compute(*m_pProxy);
    // The material comes from the mesh record: first its value 6, then the node edit in place of
    // it. An edit of -1 gives material 0 and does not fall back to 6, while an edit of 9 gives 9.
    m_pProxy->m_pPropertyValues[CProxyNode::eRecordMesh].nValue = 6;
    EXPECT_EQ(m_pProxy->GetBufferMaterial(), 6);
    Edit(*m_pProxy, CProxyNode::eRecordMesh, -1);
    EXPECT_EQ(m_pProxy->GetBufferMaterial(), 0);
    m_pProxy->m_aEdits.back().nOffset = 9;
    EXPECT_EQ(m_pProxy->GetBufferMaterial(), 9);

    // The geometry is computed but still marked dirty: no buffer yet.
    m_pProxy->AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_pProxy->TestState(CNode::c_uiStateInVertexBuffer));
    // Compute leaves the dirty flags set, so they are cleared by hand. From here on the culled
    // state alone keeps the proxy out of the buffer, and the same call succeeds once culling is
    // lifted.
    m_pProxy->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    m_pProxy->SetCulled(true);
    m_pProxy->AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_FALSE(m_pProxy->TestState(CNode::c_uiStateInVertexBuffer));
    std::vector<CSkin*> vecSkins;
    // Even a forced collection leaves out a culled proxy, unlike a hidden one, which the forced
    // call further down does take.
    m_pProxy->CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
    m_pProxy->SetCulled(false);
    m_pProxy->AddToVertexBuffer(0, 0, 0, 1, true);
    EXPECT_TRUE(m_pProxy->TestState(CNode::c_uiStateInVertexBuffer));
    const auto& slot = m_pGenerator->m_vecVertexBuffers[0][0];
    EXPECT_EQ(slot.count(CGenerator::SVertexBufferKey{18, 9u}), 1u);
    EXPECT_EQ(m_pProxy->GetBufferExtraCount(), 1);

    // Hidden: only a forced collection takes the skin.
    m_pProxy->SetHidden(true);
    m_pProxy->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_TRUE(vecSkins.empty());
    // The list receives the address of the proxy's own skin, not a copy, so its entries are good
    // only while the node lives.
    m_pProxy->CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_EQ(vecSkins, std::vector<CSkin*>({&m_pProxy->m_sSkin}));
    EXPECT_FALSE(m_pProxy->IsDisplayable(false));
    m_pProxy->SetHidden(false);
    EXPECT_TRUE(m_pProxy->IsDisplayable(true));
}

TEST_F(ProxyNodeTest, SixHandlesTurnAndMoveTheProxy)
{
    Compute(*m_pProxy);
    // Two handles already stand in the list, as if another node had added them. The proxy must
    // append its six after them and remember index 2 as its first, which UpdateManipulators then
    // counts from.
    std::vector<SManipulatorHandle> vecHandles(2);
    m_pProxy->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 8u);
    EXPECT_EQ(m_pProxy->m_nFirstManipulator, 2);
    const char* const aszLabels[6] = {"Right rotation", "Out rotation", "Up rotation",
                                      "X offset",       "Y offset",     "Z offset"};
    // Record indices of the right, out and up rotations, in the order of the handles. The offset
    // handles have no property behind them and carry -1.
    const int anIndices[6] = {5, 4, 3, -1, -1, -1};
    const OxaVec3 vecPos = m_pProxy->GetPosition();
    const OxaVec3 avecAxes[3] = {m_pProxy->m_matFrame.GetColumn(0), m_pProxy->m_matFrame.GetColumn(1),
                                 m_pProxy->m_matFrame.GetColumn(2)};
    for (int i = 0; i < 6; ++i)
    {
        const SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(2 + i)];
        EXPECT_EQ(sHandle.m_strLabel, aszLabels[i]);
        EXPECT_EQ(sHandle.m_pOwner, m_pProxy);
        EXPECT_EQ(sHandle.m_nShape, i < 3 ? 4 : 5) << i;
        EXPECT_EQ(sHandle.m_nPropertyIndex, anIndices[i]) << i;
        EXPECT_FLOAT_EQ(sHandle.m_fLineWidth, 0.015f);
        EXPECT_EQ(sHandle.m_pEditProperty, nullptr) << "no node-edit rows yet";
        if (i >= 3)
        {
            // An offset handle starts one unit from the proxy along its axis and ends at two
            // units.
            ExpectNear(sHandle.m_vecPosition, vecPos + avecAxes[i - 3], aszLabels[i]);
            ExpectNear(sHandle.m_vecSecondPosition, vecPos + avecAxes[i - 3] * 2.0f, aszLabels[i]);
        }
        else
        {
            ExpectNear(sHandle.m_vecPosition, vecPos, aszLabels[i]);
            EXPECT_EQ(sHandle.m_nSegments, 69);
            // The out rotation runs the other way round: its drag scale is negative, and its arc's
            // axis below is the negated Y axis.
            EXPECT_FLOAT_EQ(sHandle.m_fPixelDragScale, i == 1 ? -500.0f : 500.0f);
            // Each arc turns about its axis: the frame's first row is it.
            ExpectNear(sHandle.m_matFrame.GetColumn(0),
                       i == 0 ? avecAxes[0] : (i == 1 ? avecAxes[1] * -1.0f : avecAxes[2]), aszLabels[i]);
        }
    }
    // A list too short for all six: the fill stops with a warning.
    std::vector<SManipulatorHandle> vecShort(5);
    // The first handle index is still 2, so a list of five has room for indices 2, 3 and 4, and
    // the fill stops at 5. With the list cut to one entry below, even the first index 2 is out of
    // range, which gives the other message.
    m_pProxy->UpdateManipulators(vecShort, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [" + m_pProxy->GetName() + ", 5]"),
              std::string::npos);
    m_sysApp.Clear();
    vecShort.resize(1);
    m_pProxy->UpdateManipulators(vecShort, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [2 of 1]"), std::string::npos);
}

TEST_F(ProxyNodeTest, WorldInstancesByTheChosenName)
{
    Compute(*m_pProxy);
    // Both proxies share one generator. The first keeps the spike and the second gets a mesh, so a
    // single collection covers an instance with a mesh name and one without.
    CProxyNode* pSecond = AddProxy();
    Compute(*pSecond);
    std::string strName = "Rock";
    CAssets::SMesh& sMesh =
        m_model.GetAssets().m_asMeshes[static_cast<size_t>(m_model.GetAssets().AddMesh(strName, -1))];
    sMesh.Lods[0].Filename = "/assets/meshes/rock.obj";
    pSecond->SetAuxPrimary(0, sMesh.ID);

    WorldInstanceMap mapInstances;
    OxaBox boxBounds; // proxies leave the bounds to the zones
    m_model.m_pRootNode->CollectProxyGeometry(mapInstances, 3, boxBounds, "/assets");
    EXPECT_TRUE(mapInstances.empty()) << "only while the view shows the instances";
    m_model.m_uiDrawFlags |= 0x1000u;
    struct SCase
    {
            int nSource;
            std::string strSecondName;
    };
    // Source 0 names the instance by the mesh file with the leading asset folder removed, so
    // /assets/meshes/rock.obj becomes meshes/rock.obj. Source 1 uses the mesh name, and 2 and 3
    // the generator's name, in which case both proxies end up under one key.
    const SCase asCases[] = {
        {0, "meshes/rock.obj"}, {1, "Rock"}, {2, m_pGenerator->GetName()}, {3, m_pGenerator->GetName()}};
    for (const SCase& sCase : asCases)
    {
        mapInstances.clear();
        m_model.m_pRootNode->CollectProxyGeometry(mapInstances, sCase.nSource, boxBounds, "/assets");
        // The instances are summed over the keys before any lookup by name, since operator[] on
        // the map adds an empty entry for a key it does not find.
        size_t nTotal = 0;
        for (const auto& [strKey, vecInstances] : mapInstances)
            nTotal += vecInstances.size();
        EXPECT_EQ(nTotal, 2u) << sCase.nSource;
        // The spike stands in with the generator's name.
        EXPECT_FALSE(mapInstances[m_pGenerator->GetName()].empty()) << sCase.nSource;
        // This has to be an ASSERT, because back() on an empty vector is undefined. Under a shared
        // key the last entry belongs to the second proxy, which was added to the root after the
        // first.
        ASSERT_FALSE(mapInstances[sCase.strSecondName].empty()) << sCase.nSource;
        const SWorldInstance& sInstance = mapInstances[sCase.strSecondName].back();
        EXPECT_EQ(sInstance.m_afPosition[2], pSecond->GetPosition().z);
        // The frame is nine floats with its axes one after another, so the z of axis 2 sits at 2 *
        // 3 + 2 = 8.
        EXPECT_EQ(sInstance.m_afFrame[8], pSecond->m_matFrame.GetColumn(2).z);
        EXPECT_EQ(sInstance.m_fScale, 1.0f);
    }
    // Culled proxies are no instances.
    m_pProxy->SetCulled(true);
    pSecond->SetCulled(true);
    // Cleared so that the check below sees this collection alone: with both proxies culled, not
    // even an empty key may appear.
    mapInstances.clear();
    m_model.m_pRootNode->CollectProxyGeometry(mapInstances, 3, boxBounds, "/assets");
    EXPECT_TRUE(mapInstances.empty());
    EXPECT_FALSE(boxBounds.IsValid());
}
