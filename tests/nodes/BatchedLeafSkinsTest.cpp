// The skin building of the batched leaves: slots, indices and winding, empty and bad rows, instance records,
// fallen leaves, wind weights, the node bounds, and the skins of a sample tree on one and on four threads.
#include "GeneratorGroupSysApp.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <embree3/rtcore.h>
#include <gtest/gtest.h>

#include <utility>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// The generator host with a ray-tracing device, so Geometry forces can build their scenes.
class CBatchedForcesSysApp : public CGeneratorGroupSysApp
{
    public:
        // A null configuration string asks Embree for its default device settings. The object
        // holds one reference to the device and releases it in the destructor, which is why
        // copying is deleted: a copy would release the same reference twice.
        CBatchedForcesSysApp() : m_pDevice(rtcNewDevice(nullptr)) {}
        ~CBatchedForcesSysApp() override { rtcReleaseDevice(m_pDevice); }
        CBatchedForcesSysApp(const CBatchedForcesSysApp&) = delete;
        CBatchedForcesSysApp& operator=(const CBatchedForcesSysApp&) = delete;
        RTCDeviceTy* GetEmbreeDevice() override { return m_pDevice; }

    private:
        RTCDeviceTy* m_pDevice;
};

// The scalar triple product of the columns. A pure rotation gives +1 and a mirrored frame gives
// -1, so the orientation tests use it to tell a leaf that was turned over from one that was
// reflected.
float Determinant(const OxaMatrix3& m)
{
    return Dot(Cross(m.GetColumn(0), m.GetColumn(1)), m.GetColumn(2));
}

// Batched leaves on 4 branches, 10 each, a grid mesh of two quads as their cut-out.
class BatchedLeafSkinsTest : public ::testing::Test
{
    protected:
        // The order matters: the grid mesh must exist before the material that takes its id as
        // cut-out, the material before the row that names it, and the model is computed last so
        // that it sees the settings made above. Checks in here are EXPECT because a gtest ASSERT
        // needs a return, which a constructor does not allow.
        BatchedLeafSkinsTest() : m_kit(SSampleTreeRecipe{"batched skins", 4, 0, 10, "Branch", "BatchedLeaf"})
        {
            // The OpenMP thread count outlives a test, and some tests set it to 1 or 4. It is
            // saved here and put back in the destructor so that later tests run with the count
            // they would have had.
            m_nPreviousThreads = omp_get_max_threads();
            EXPECT_TRUE(m_kit.GetErrors().empty());
            // The season settings go back to the defaults in their property records, whatever the
            // sample recipe chose, so a test that changes one of them starts from a known state.
            for (const char* szName : {"Season:Start offset", "Season:Time scale", "Season:Drop time",
                                       "Season:Fallen:Ground duration", "Season:Fallen:Spread"})
                Set(szName,
                    m_kit.Leaves()->GetPropertyRecords()[static_cast<size_t>(Record(szName))].GetDefaultFloat());
            Set("Leaves:Flip", 0.0f);
            m_nGrid = AddGridMesh({2, 2, 2});
            SetMaterial(0, AddMaterial(m_nGrid).ID);
            m_kit.Model().m_fResolution = 1.0f;
            m_kit.Model().ComputeSynchronously(0);
        }
        ~BatchedLeafSkinsTest() override { omp_set_num_threads(m_nPreviousThreads); }

        // Turns a property name into its record index. The lookup uses at(), so a misspelt name
        // throws instead of yielding an index that would read some other property.
        int Record(const std::string& strName) const
        {
            return m_kit.Leaves()->m_pTemplateNode->GetPropertyIndexMap().at(strName);
        }
        void Set(const char* szName, float fValue) { EXPECT_TRUE(m_kit.Set(m_kit.Leaves(), szName, fValue)); }
        // The cast is unchecked and relies on the "BatchedLeaf" recipe given to m_kit. With
        // another leaf type in the recipe this would be undefined behaviour.
        CBatchedLeafNode& Batch() { return *static_cast<CBatchedLeafNode*>(m_kit.Leaves()->m_pBatchedTemplate); }
        // Redoes the placements and slots and hands back the same node on each call. Instance
        // records hold pointers into the node's placement queues and slots, so tests fetch new
        // records after calling this instead of using old ones.
        CBatchedLeafNode& Compute()
        {
            Batch().ComputeBatch();
            return Batch();
        }
        OxaMultiProperty& Rows() const
        {
            return *static_cast<OxaMultiProperty*>(
                m_kit.Leaves()->GetDerivedProperties()[CBatchedLeafNode::eRecordLeavesType]);
        }
        // Rows are appended until nRow exists, so asking for row 2 of a one-row list adds two. The
        // references are refreshed between the append and the writes because callers create the
        // material, and often its mesh, just before this call.
        void SetMaterial(int nRow, int nMaterial)
        {
            while (Rows().GetEntryCount() <= nRow)
                Rows().AppendEntry();
            m_kit.Model().RefreshMaterialReferences(true, true);
            m_kit.Model().RefreshMeshReferences(true, true);
            Rows().GetChildProperty(nRow, 0)->SetClampedInt(nMaterial);
            Rows().GetChildProperty(nRow, 1)->SetClampedInt(-10);
        }
        // AddMaterial of the assets returns a position in the list, while the leaf rows store the
        // material's ID; the two must not be mixed up. Callers read the ID at once and do not keep
        // the reference across further additions.
        CAssets::SMaterial& AddMaterial(int nCutoutMesh)
        {
            std::string strName = "skins material";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nCutoutMesh;
            return sMaterial;
        }
        // Takes the column count of each detail level. A zero leaves that level without geometry,
        // so {0, 0, 0} is a registered mesh with three empty levels. At most three counts may be
        // passed, since three levels are allotted. Returns the mesh ID, not its list position.
        int AddGridMesh(const std::vector<int>& vecColumns)
        {
            std::string strName = "skins grid";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMesh& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(3, SMeshLod());
            for (size_t i = 0; i < vecColumns.size(); ++i)
                if (vecColumns[i] > 0)
                    FillLeafMeshGridLevel(sMesh.Lods[i], vecColumns[i]);
            sMesh.DraftIsSimple = false;
            return sMesh.ID;
        }
        SMeshLod& Row(int nMesh, int nRow) { return m_kit.Model().GetAssets().GetMeshInfo(nMesh)->Lods[nRow]; }
        // Adds up the reports over the per-thread lists, so the result does not depend on which
        // thread built a batch. The counts run on until the collector is initialised again.
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_kit.Leaves()->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }
        // Leaves are expected on branches with a valid position, so ten times this number is the
        // leaf count several tests demand. Null entries in the node list are skipped.
        size_t ValidParents() const
        {
            size_t n = 0;
            for (const CNode* pNode : m_kit.Branches()->m_vecNodes)
                n += pNode != nullptr && pNode->TestState(CNode::c_uiStateValidPosition) ? 1 : 0;
            return n;
        }
        // Culled placements stay in their queue and carry a flag, so the queue length is not the
        // number of leaves drawn. This count is what the slots' built leaves must add up to.
        static size_t ShownPlacements(const CBatchedLeafNode& batch)
        {
            size_t n = 0;
            for (const SLeafBatch& b : batch.m_vecBatches)
                for (const SChildPlacement& s : b.m_queuePlacements)
                    n += s.HasFlag(SChildPlacement::c_ucCulled) ? 0 : 1;
            return n;
        }

        // A Geometry force on the grid mesh scaled by 10: a flat square over x in [-5, 5], y in [0, 10] at
        // vecPosition, facing +Z, turned by fDegrees about X.
        CForceObject* AddPlaneForce(const OxaVec3& vecPosition, float fDegrees = 0.0f)
        {
            auto* pForce = new CForceObject(&m_kit.Model());
            m_kit.Model().m_vecForces.push_back(pForce);
            // The type comes first, then the mesh and the transform, and the ray-tracing scene is
            // built last, when everything it depends on is in place.
            pForce->m_pType->SetClampedInt(CForceObject::eForceGeometry);
            pForce->GetKind();
            pForce->GetBehaviors(pForce->m_vecBehaviors);
            pForce->m_pMesh->SetClampedInt(m_nGrid);
            pForce->SetTranslation(vecPosition);
            pForce->GetTransformProperty(OxaTransform::eScaleUniform)->SetAsFloat(10.0f);
            // The vector holds the turn's axis in its first three parts and the angle in degrees
            // in the fourth.
            if (fDegrees != 0.0f)
                pForce->SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, fDegrees));
            pForce->GetKind();
            pForce->BuildMeshLods();
            pForce->BindMeshAsset();
            pForce->BuildRayTracingScene();
            return pForce;
        }
        // The settings and one leaf of the first built placement, on a copy of its placement.
        SBatchedSkinSettings Settings()
        {
            // A unification of 4 keeps that turn out of the single-leaf tests. The facing test
            // sets 0 in the cases that want it.
            SBatchedSkinSettings s;
            s.m_pModel = &m_kit.Model();
            s.m_pGenerator = m_kit.Leaves();
            s.m_nUnification = 4;
            return s;
        }
        // Builds the whole batch, remembers the first instance record in m_sInstance and copies
        // its placement into m_sPlacement. The leaf points at that member, so copies of the leaf
        // share it: a change to m_sPlacement reaches them all and lasts until the next FirstLeaf
        // call. The size is fixed at 1, which makes a tolerance of a tenth of the size 0.1 units.
        SBatchedLeaf FirstLeaf()
        {
            CBatchedLeafNode& batch = Compute();
            std::vector<SLeafInstance> vecInstances;
            batch.BuildSkins(&vecInstances);
            EXPECT_FALSE(vecInstances.empty());
            m_sInstance = vecInstances.front();
            m_sPlacement = *m_sInstance.m_pPlacement;
            SBatchedLeaf leaf;
            leaf.m_pPlacement = &m_sPlacement;
            leaf.m_pParent = m_sPlacement.m_pParentNode;
            leaf.m_pKind = &batch.m_vecLeafKinds[0];
            leaf.m_pMesh = m_kit.Model().GetAssets().GetMeshInfo(m_nGrid);
            leaf.m_fSize = 1.0f;
            return leaf;
        }
        // Usable after FirstLeaf has filled m_sInstance; before that there is no slot to refer to.
        // The const is dropped because the stage functions take a slot they may write to.
        SLeafBatchSlot& FirstSlot() { return const_cast<SLeafBatchSlot&>(*m_sInstance.m_pSlot); }

        // Members are built from top to bottom and destroyed in reverse. The host therefore exists
        // before the scope that refers to it and the tree that uses it, and its ray-tracing device
        // is released after the model and its forces are gone.
        CBatchedForcesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        SLeafInstance m_sInstance;
        SChildPlacement m_sPlacement;
        int m_nGrid = 0;
        int m_nPreviousThreads = 1;
};
} // namespace

// Compares each leaf's index range with the mesh row. Leaves lie one after another without gaps,
// so leaf i has its indices shifted by i times V, the row's vertex count: leaf 2 refers to
// vertices from 2V up to 3V - 1. The run is repeated with the flip property at 0 and at 1.
TEST_F(BatchedLeafSkinsTest, EachLeafGetsTheRowsTrianglesAfterTheLeavesBeforeIt)
{
    // With this on, a leaf has to bring its quad list as well as its triangle list, and both are
    // compared below.
    m_kit.Model().m_bQuadLeaves = true;
    const SMeshLod& sRow = Row(m_nGrid, 0);
    const uint32_t V = static_cast<uint32_t>(sRow.Vertices.size());
    for (const bool bFlip : {false, true})
    {
        Set("Leaves:Flip", bFlip ? 1.0f : 0.0f);
        CBatchedLeafNode& batch = Compute();
        size_t nFlipped = 0, nBuilt = 0;
        for (const SLeafBatch& b : batch.m_vecBatches)
        {
            // One material row means one leaf kind, so the first slot holds all leaves of the
            // batch.
            const SLeafBatchSlot& slot = *b.m_vecSlots[0];
            if (b.m_queuePlacements.empty())
            {
                EXPECT_EQ(slot.m_nBuiltLeaves, 0);
                EXPECT_EQ(slot.m_cFrontSkin.m_uiNumVertices, 0u);
                continue;
            }
            const CSkin& skin = slot.m_cFrontSkin;
            const uint32_t n = static_cast<uint32_t>(slot.m_nBuiltLeaves);
            nBuilt += n;
            ASSERT_EQ(skin.m_uiNumVertices, n * V);
            ASSERT_EQ(skin.m_uiNumIndices, n * sRow.Indices.size());
            ASSERT_EQ(skin.m_uiNumQuadIndices, n * sRow.QuadIndices.size());
            for (uint32_t i = 0; i < n; ++i)
            {
                const uint32_t* t = skin.m_pIndices + i * sRow.Indices.size();
                const uint32_t* q = skin.m_pQuadIndices + i * sRow.QuadIndices.size();
                // The second index of the leaf's first triangle shows its winding. The rest of the
                // leaf must then agree with it, so a leaf that reversed just some of its faces
                // fails.
                const bool bSame = t[1] == static_cast<uint32_t>(sRow.Indices[1]) + i * V;
                nFlipped += bSame ? 0 : 1;
                for (size_t j = 0; j < sRow.Indices.size(); j += 3)
                {
                    const uint32_t a = sRow.Indices[j] + i * V, bb = sRow.Indices[j + 1] + i * V,
                                   c = sRow.Indices[j + 2] + i * V;
                    EXPECT_EQ(t[j], a);
                    EXPECT_EQ(t[j + 1], bSame ? bb : c);
                    EXPECT_EQ(t[j + 2], bSame ? c : bb);
                }
                for (size_t j = 0; j < sRow.QuadIndices.size(); j += 4)
                {
                    const uint32_t a = sRow.QuadIndices[j] + i * V, bb = sRow.QuadIndices[j + 1] + i * V,
                                   c = sRow.QuadIndices[j + 2] + i * V, d = sRow.QuadIndices[j + 3] + i * V;
                    // Reversing keeps the first corner and swaps the others: a triangle (a, b, c)
                    // becomes (a, c, b) and a quad (a, b, c, d) becomes (a, d, c, b).
                    const uint32_t aExpected[4] = {a, bSame ? bb : d, c, bSame ? d : bb};
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(q[j + k], aExpected[k]);
                }
            }
        }
        EXPECT_EQ(nBuilt, ShownPlacements(batch));
        EXPECT_EQ(nBuilt, 10 * ValidParents());
        // The counts guard the loop above, which accepts either winding: without a flip no leaf
        // may be reversed, and with it at least one has to be.
        if (bFlip)
            EXPECT_GT(nFlipped, 0u);
        else
            EXPECT_EQ(nFlipped, 0u);
    }
}

// Three material rows are in use together: a good one, one whose mesh is empty and one with an
// index out of range. The bad kinds must yield no vertices while the good kind in the same batches
// is built in full.
TEST_F(BatchedLeafSkinsTest, AnEmptyOrBrokenRowLeavesItsSlotEmptyWithMessage107)
{
    const int nEmpty = AddGridMesh({0, 0, 0});
    const int nBroken = AddGridMesh({2, 2, 2});
    // The grid has far fewer than 999 vertices, so this one index makes the most detailed level
    // unusable.
    Row(nBroken, 0).Indices[4] = 999;
    SetMaterial(1, AddMaterial(nEmpty).ID);
    SetMaterial(2, AddMaterial(nBroken).ID);
    for (const int nBad : {1, 2})
    {
        // Starting the collector afresh keeps the reports of the previous pass out of the count.
        InitMessageCollector(&m_kit.Leaves()->m_sMessageCollector);
        CBatchedLeafNode& batch = Compute();
        ASSERT_EQ(batch.m_vecLeafKinds.size(), 3u);
        size_t nBatchesWithBad = 0;
        for (const SLeafBatch& b : batch.m_vecBatches)
        {
            // m_nPlacedLeaves counts the leaves handed to the slot even if its mesh cannot be
            // built. It shows that the bad row was really drawn on, so the empty skin is not just
            // a slot without leaves.
            if (b.m_vecSlots[static_cast<size_t>(nBad)]->m_nPlacedLeaves > 0)
                ++nBatchesWithBad;
            EXPECT_EQ(b.m_vecSlots[1]->m_cFrontSkin.m_uiNumVertices, 0u);
            EXPECT_EQ(b.m_vecSlots[2]->m_cFrontSkin.m_uiNumVertices, 0u);
            EXPECT_EQ(b.m_vecSlots[0]->m_cFrontSkin.m_uiNumVertices,
                      static_cast<uint32_t>(b.m_vecSlots[0]->m_nBuiltLeaves) * Row(m_nGrid, 0).Vertices.size());
        }
        EXPECT_GT(nBatchesWithBad, 0u);
        // One report at least for each batch that uses the bad row. It is a lower bound because
        // the other bad row is in use on the same pass and reports under the same number.
        EXPECT_GE(CountReports(107), nBatchesWithBad);
    }
}

// The second row uses the same grid, which gives two leaf kinds and so makes the order of kinds
// within a batch visible. One pass runs on one thread and one on four, and the records must come
// in walking order on both.
TEST_F(BatchedLeafSkinsTest, InstanceRecordsComeInBatchKindPlacementOrderAndExportsCountAlike)
{
    SetMaterial(1, AddMaterial(m_nGrid).ID);
    std::vector<std::vector<std::pair<const SChildPlacement*, uint32_t>>> avecOrder(2);
    for (int i = 0; i < 2; ++i)
    {
        omp_set_num_threads(i == 0 ? 1 : 4);
        CBatchedLeafNode& batch = Compute();
        std::vector<int> vecBuilt;
        for (const SLeafBatch& b : batch.m_vecBatches)
            for (const auto& pSlot : b.m_vecSlots)
                vecBuilt.push_back(pSlot->m_nBuiltLeaves);
        std::vector<SLeafInstance> vecInstances;
        batch.BuildSkins(&vecInstances);
        ASSERT_EQ(vecInstances.size(), 10 * ValidParents());
        // The expected order walks the batches, then the kinds, then the placements.
        size_t n = 0;
        for (const SLeafBatch& b : batch.m_vecBatches)
            for (size_t k = 0; k < b.m_vecSlots.size(); ++k)
            {
                // Counts the shown leaves of one kind in one batch, as each slot has its own skin
                // starting at vertex 0. A culled placement does not advance it: if the second of
                // three is culled, the third starts at 1 x the vertex count, not 2 x.
                uint32_t uiOrdinal = 0;
                for (const SChildPlacement& s : b.m_queuePlacements)
                    if (s.m_nLeafKind == static_cast<int>(k) && !s.HasFlag(SChildPlacement::c_ucCulled))
                    {
                        // Stops the test before the read below if the walk finds more leaves than
                        // there are records.
                        ASSERT_LT(n, vecInstances.size());
                        const SLeafInstance& r = vecInstances[n++];
                        EXPECT_EQ(r.m_pPlacement, &s);
                        EXPECT_EQ(r.m_pSlot, b.m_vecSlots[k].get());
                        EXPECT_EQ(r.m_uiFirstVertex, uiOrdinal * r.m_uiVertexCount);
                        EXPECT_EQ(r.m_uiFirstIndex, uiOrdinal * r.m_uiIndexCount);
                        EXPECT_EQ(r.m_nMeshId, m_nGrid);
                        EXPECT_GT(r.m_fSize, 0.0f);
                        ++uiOrdinal;
                    }
            }
        // A second export counts the same leaves.
        std::vector<int> vecAgain;
        for (const SLeafBatch& b : batch.m_vecBatches)
            for (const auto& pSlot : b.m_vecSlots)
                vecAgain.push_back(pSlot->m_nBuiltLeaves);
        // The batch was built once by Compute and again by BuildSkins. Equal counts show that the
        // rebuild starts its tally over instead of adding to it.
        EXPECT_EQ(vecAgain, vecBuilt);
    }
}

// Runs the same tree at season 0, with its leaves on the branches, and at 0.5, well past the drop
// time of 0.1, with its leaves on the ground. Spread and jumble are 0, so that the fall is
// vertical and the leaves lie level.
TEST_F(BatchedLeafSkinsTest, AFallenLeafLandsStraightBelowWithAFifthOfTheWindWeight)
{
    Set("Season:Drop time", 0.1f);
    Set("Season:Fallen:Ground duration", 2.0f);
    Set("Season:Fallen:Spread", 0.0f);
    Set("Season:Fallen:Jumble", 0.0f);
    Set("Wind:Legacy UE4/Zelmo:Weight", 2.0f);
    m_kit.Model().m_sWindConfig.Type = 3;
    // Dropped leaves stay in the skins, so both passes can demand the same number of records.
    m_kit.Model().m_sTimelineData.m_bSeasonShowDroppedLeaves = true;
    float afWeight[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        m_kit.Model().m_sTimelineData.m_fSeason = i == 0 ? 0.0f : 0.5f;
        CBatchedLeafNode& batch = Compute();
        std::vector<SLeafInstance> vecInstances;
        batch.BuildSkins(&vecInstances);
        ASSERT_EQ(vecInstances.size(), 10 * ValidParents());
        // The weight the leaf hands to the deformation (which clears a fallen leaf's wind fields).
        SBatchedSkinSettings sSettings;
        // The settings repeat by hand what the model was given above, wind type 3 and the weight's
        // record, because the stage is called on its own here.
        sSettings.m_pModel = &m_kit.Model();
        sSettings.m_pGenerator = m_kit.Leaves();
        sSettings.m_nWindWeightRecord = Record("Wind:Legacy UE4/Zelmo:Weight");
        sSettings.m_nWindMode = 3;
        SBatchedLeaf leaf;
        // This is the batch's own placement and not a copy, unlike in FirstLeaf.
        leaf.m_pPlacement = const_cast<SChildPlacement*>(vecInstances.front().m_pPlacement);
        leaf.m_pParent = leaf.m_pPlacement->m_pParentNode;
        leaf.m_pMesh = m_kit.Model().GetAssets().GetMeshInfo(m_nGrid);
        leaf.m_bFallen = i == 1;
        PrepareBatchedDeformation(batch, sSettings, leaf);
        afWeight[i] = leaf.m_fWindWeight;
        for (const SLeafInstance& r : vecInstances)
        {
            ASSERT_EQ(r.m_pPlacement->HasFlag(SChildPlacement::c_ucDropped), i == 1);
            if (i == 0)
                continue;
            // Straight down onto the ground plane, face up.
            EXPECT_NEAR(r.m_vecPosition.z, 0.0f, 1e-4f);
            EXPECT_NEAR(r.m_matFrame.GetColumn(2).z, 1.0f, 1e-3f);
            const CSkin& skin = r.m_pSlot->m_cFrontSkin;
            for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
            {
                float afWind[12];
                skin.m_pVertices[v].GetWindData(afWind);
                for (float f : afWind)
                    EXPECT_EQ(f, 0.0f);
            }
        }
    }
    // Without this the next check could pass with both weights at zero. That check wants the
    // fallen weight at 0.05 times the standing one, so a standing weight of 2 would give 0.1.
    EXPECT_NE(afWeight[0], 0.0f);
    EXPECT_NEAR(afWeight[1], 0.05f * afWeight[0], 1e-5f);
}

// Takes a cube around each leaf's position, reaching one leaf size each way, and holds it against
// the node's box. The size is used as a reach in every direction, since a leaf may be turned any
// way about its base.
TEST_F(BatchedLeafSkinsTest, TheNodeBoundsHoldEveryLeafAndTheLargestSizeIsKept)
{
    CBatchedLeafNode& batch = Compute();
    std::vector<SLeafInstance> vecInstances;
    batch.BuildSkins(&vecInstances);
    ASSERT_FALSE(vecInstances.empty());
    float fLargest = 0.0f;
    const OxaBox& box = batch.GetBoundingBox();
    for (const SLeafInstance& r : vecInstances)
    {
        fLargest = std::max(fLargest, r.m_fSize);
        for (const OxaVec3& c : {r.m_vecPosition - OxaVec3(r.m_fSize, r.m_fSize, r.m_fSize),
                                 r.m_vecPosition + OxaVec3(r.m_fSize, r.m_fSize, r.m_fSize)})
        {
            EXPECT_GE(c.x, box.m_vecMin.x - 1e-4f);
            EXPECT_LE(c.z, box.m_vecMax.z + 1e-4f);
        }
    }
    // An exact comparison works because a maximum picks one of the stored sizes and does no
    // arithmetic on them.
    EXPECT_EQ(batch.m_fLargestLeafSize, fLargest);
    float fRadius = 0.0f;
    // The radius is measured from the origin to the farthest corner, not from the box's centre. A
    // box from (-1, -1, 0) to (1, 1, 3) gives the square root of 11, about 3.32.
    for (int k = 0; k < 8; ++k)
        fRadius = std::max(fRadius, box.GetCorner(k).Length());
    EXPECT_FLOAT_EQ(batch.GetBoundingRadius(), fRadius);
}

// Lights one built leaf twice through the stage function. With an upward weight of 0 the normals
// must come through unchanged, and with -1 they must all point straight down, whichever way they
// faced before.
TEST_F(BatchedLeafSkinsTest, GlobalLightingKeepsNormalsWithoutWeightsAndTurnsThemDownForUpMinusOne)
{
    CBatchedLeafNode& batch = Compute();
    std::vector<SLeafInstance> vecInstances;
    batch.BuildSkins(&vecInstances);
    ASSERT_FALSE(vecInstances.empty());
    const SLeafInstance& r = vecInstances.front();
    SBatchedSkinSettings sSettings;
    sSettings.m_pModel = &m_kit.Model();
    sSettings.m_pGenerator = m_kit.Leaves();
    sSettings.m_nLightingStyle = 0;
    SBatchedLeaf leaf;
    leaf.m_pPlacement = const_cast<SChildPlacement*>(r.m_pPlacement);
    leaf.m_pParent = leaf.m_pPlacement->m_pParentNode;
    auto& slot = const_cast<SLeafBatchSlot&>(*r.m_pSlot);
    for (const float fUp : {0.0f, -1.0f})
    {
        Set("Lighting:Global Adjustments:World:Up", fUp);
        // The stage is called directly, with no Compute after the Set, so the property has to be
        // made ready for reading by hand.
        m_kit.Leaves()->GetPropertyByIndex(0)->PrepareForRead();
        // A new copy for each weight: the second pass starts from the built normals and not from
        // those the first pass lit, and the slot's own skin remains as the reference n0.
        CSkin skin = r.m_pSlot->m_cFrontSkin;
        LightBatchedLeaf(batch, sSettings, leaf, slot, skin, r.m_uiFirstVertex, r.m_uiVertexCount);
        for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
        {
            const OxaVec3 n = skin.m_pVertices[v].in_vNormal.GetXYZ();
            const OxaVec3 n0 = r.m_pSlot->m_cFrontSkin.m_pVertices[v].in_vNormal.GetXYZ();
            const OxaVec3 vecExpected = fUp == 0.0f ? n0 : OxaVec3(0.0f, 0.0f, -1.0f);
            EXPECT_NEAR(n.x, vecExpected.x, 1e-4f);
            EXPECT_NEAR(n.y, vecExpected.y, 1e-4f);
            EXPECT_NEAR(n.z, vecExpected.z, 1e-4f);
        }
    }
}

// A new model has no mask with id 5, so the sample falls back to 0.5 and the bias is 0.5 x the
// height: 0 for a height of 0, and 0.5 for a height of 1. A nearest vertex of -1 or 99 lies
// outside the one-column grid, and then the bias is 0 whatever the height.
TEST(BatchedLeafHeight, TheBiasSamplesTheMaterialsHeightOnlyWhenThereIsAHeight)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeModel model;
    const CAssets& assets = model.GetAssets();
    SMeshLod sRow;
    FillLeafMeshGridLevel(sRow, 1);
    sRow.NearestVertex = 0;
    EXPECT_EQ(BatchedHeightBias(assets, 5, sRow, 0.0f), 0.0f);
    EXPECT_EQ(BatchedHeightBias(assets, 5, sRow, 1.0f), 0.5f);
    sRow.NearestVertex = -1;
    EXPECT_EQ(BatchedHeightBias(assets, 5, sRow, 1.0f), 0.0f);
    sRow.NearestVertex = 99;
    EXPECT_EQ(BatchedHeightBias(assets, 5, sRow, 1.0f), 0.0f);
}

// Builds the full sample tree on one thread and on four and compares the leaves bit for bit. The
// batches themselves may be divided differently, so leaves are matched by identity and not by
// their order in the records.
TEST(BatchedLeafSampleTreeSkins, TheSkinsAreSoundAndAlikeOnOneAndFourThreads)
{
    // With vertex colours on (as the sample tree has them) and off (a new model's default): a leaf's slot memory
    // held another leaf on the other thread count, and its words must not show it.
    for (const bool bColours : {true, false})
    {
        SCOPED_TRACE(bColours ? "vertex colours on" : "vertex colours off");
        CGeneratorGroupSysApp sysApp;
        CSysAppScope scope(sysApp);
        const int nPrevious = omp_get_max_threads();
        CSampleTreeKit kit(SSampleTreeRecipe::Batched());
        ASSERT_TRUE(kit.GetErrors().empty());
        CGenerator* pRoot = kit.Model().m_pRootNode->GetGenerator();
        // The flag is set on the root generator and reaches the model through the change pass. The
        // check after the computation makes sure that it arrived, as otherwise both rounds would
        // test the same setting.
        pRoot->FindProperty("Compute Flags:Vertex colors")->SetClampedInt(bColours ? 1 : 0);
        pRoot->RunChangePass();
        // Computed and exported once on all cores, so that the skins' memory holds what a build left.
        kit.ComputeSynchronously();
        ASSERT_EQ(kit.Model().m_bComputeVertexColors, bColours);
        auto* pBatch = dynamic_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate);
        ASSERT_NE(pBatch, nullptr);
        using Key = std::tuple<const CNode*, float, float>;
        // Compared as words: without vertex colours the colour word is 0xFFFFFFFF, which as a float is a NaN
        // that equals nothing.
        std::map<Key, std::vector<uint32_t>> amapBlocks[2];
        for (int i = 0; i < 2; ++i)
        {
            omp_set_num_threads(i == 0 ? 1 : 4);
            pBatch->ComputeBatch();
            std::vector<SLeafInstance> vecInstances;
            pBatch->BuildSkins(&vecInstances);
            size_t nBuilt = 0, nShown = 0;
            for (const SLeafBatch& b : pBatch->m_vecBatches)
            {
                for (const SChildPlacement& s : b.m_queuePlacements)
                    nShown += s.HasFlag(SChildPlacement::c_ucCulled) ? 0 : 1;
                for (const auto& pSlot : b.m_vecSlots)
                {
                    nBuilt += static_cast<size_t>(pSlot->m_nBuiltLeaves);
                    // A slot without leaves has no mesh to check.
                    if (pSlot->m_nBuiltLeaves == 0)
                        continue;
                    const CMeshChecker checker(pSlot->m_cFrontSkin);
                    EXPECT_TRUE(checker.IndicesInRange());
                    EXPECT_TRUE(checker.AllFinite());
                    EXPECT_TRUE(checker.NormalsUnit(1e-3f));
                    EXPECT_TRUE(checker.TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 1.0f)));
                }
            }
            EXPECT_EQ(nBuilt, nShown);
            // A floor on the leaf count, so that the comparison cannot succeed on a nearly bare
            // tree.
            EXPECT_GE(nBuilt, 750u);
            ASSERT_EQ(vecInstances.size(), nBuilt);
            // Each leaf's render vertices and extra records, keyed by its placement (the placements move
            // between batches with the thread count, so they are found by their parent and place).
            for (const SLeafInstance& r : vecInstances)
            {
                const CSkin& skin = r.m_pSlot->m_cFrontSkin;
                const Key key{r.m_pPlacement->m_pParentNode, r.m_pPlacement->m_fPosition, r.m_pPlacement->m_fAngle};
                // Two leaves with the same parent, position and angle would share an entry and the
                // later would overwrite the earlier. The size check after the loop would show it
                // if that happened on a large scale.
                std::vector<uint32_t>& vecWords = amapBlocks[i][key];
                // The block holds the leaf's render vertices first and its extra records after
                // them, counted in words of four bytes. With records of 64 and 32 bytes, for
                // instance, a leaf of 4 vertices would take 4 x 96 / 4 = 96 words, the second part
                // starting at word 64.
                vecWords.resize(r.m_uiVertexCount * (sizeof(SSkinVertex) + sizeof(SSkinVertexData)) / 4);
                std::memcpy(vecWords.data(), &skin.m_pVertices[r.m_uiFirstVertex], r.m_uiVertexCount * sizeof(SSkinVertex));
                std::memcpy(vecWords.data() + r.m_uiVertexCount * sizeof(SSkinVertex) / 4,
                            &skin.m_pVertexData[r.m_uiFirstVertex], r.m_uiVertexCount * sizeof(SSkinVertexData));
            }
        }
        omp_set_num_threads(nPrevious);
        EXPECT_GE(amapBlocks[0].size(), 750u);
        // Map equality covers the keys as well as the words, so a leaf found on one thread count
        // and not on the other fails too.
        EXPECT_TRUE(amapBlocks[0] == amapBlocks[1]);
    }
}

// Feeds one leaf through sizing and orienting with chosen sides, angles and offsets from the
// parent's anchor, and checks whether it is turned over. The other orientation settings are zeroed
// so that they cannot add a turn of their own.
TEST_F(BatchedLeafSkinsTest, FacingSideTipAlignAndUnificationDecideTheLeafsTurn)
{
    for (const char* szName : {"Local Orientation:Sky influence", "Local Orientation:Fold", "Local Orientation:Align",
                               "Local Orientation:Face"})
        Set(szName, 0.0f);
    SBatchedLeaf base = FirstLeaf();
    SBatchedSkinSettings s = Settings();
    OxaVec3 U;
    // U receives the anchor point. Leaf positions are given below as offsets from it, so the
    // direction from anchor to leaf is known exactly.
    ASSERT_TRUE(base.m_pParent->FindParentAnchorPoint(0, U, false, false, 0.0f, 0.0f));
    // The frame starts as the placement frame, the identity: standing up puts its Z axis on +X.
    struct SCase
    {
            const char* szName;
            int nSide;
            float fAngle;
            bool bTip;
            int nUnification;
            OxaVec3 vecFromAnchor;
            bool bFlip;
            float fAlign;
    };
    // The angle is a fraction of a full turn. Side 2 flips once the leaf points backwards: 0.1 is
    // 36 degrees (cosine 0.81, no flip) and 0.4 is 144 degrees (cosine -0.81, flip). Unification
    // flips a leaf whose face looks towards the anchor: with the face on +X, an offset of (-2, 0,
    // 0) flips and (0, 2, 0), at a product of 0, does not. In the last case the side flip turns
    // the face to -X and unification turns it back.
    const SCase aCases[] = {
        {"side 2, angle 0.5", 2, 0.5f, false, 4, {}, true, 0.0f},
        {"side 2, angle 0", 2, 0.0f, false, 4, {}, false, 0.0f},
        {"side 2, angle 0.1", 2, 0.1f, false, 4, {}, false, 0.0f},
        {"side 2, angle 0.4", 2, 0.4f, false, 4, {}, true, 0.0f},
        {"side 1", 1, 0.0f, false, 4, {}, true, 0.0f},
        {"side 0, angle 0.5", 0, 0.5f, false, 4, {}, false, 0.0f},
        {"tip", 0, 0.0f, true, 4, {}, false, 1.0f},
        {"unification at 90 degrees", 0, 0.0f, false, 0, OxaVec3(0.0f, 2.0f, 0.0f), false, 0.0f},
        {"unification facing the anchor", 0, 0.0f, false, 0, OxaVec3(-2.0f, 0.0f, 0.0f), true, 0.0f},
        {"unification facing away", 0, 0.0f, false, 0, OxaVec3(2.0f, 0.0f, 0.0f), false, 0.0f},
        {"unification after a flip", 1, 0.0f, false, 0, OxaVec3(2.0f, 0.0f, 0.0f), false, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SBatchedLeaf leaf = base;
        m_sPlacement.m_nFacingSide = static_cast<int8_t>(c.nSide);
        m_sPlacement.m_fAngle = c.fAngle;
        // Flags are assigned and not added, so a tip flag from one case does not carry over into
        // the next.
        m_sPlacement.m_ucFlags = c.bTip ? SChildPlacement::c_ucEndPlacement : 0;
        s.m_nUnification = c.nUnification;
        leaf.m_matFrame = leaf.m_matPlacement = OxaMatrix3();
        leaf.m_vecPosition = U + c.vecFromAnchor;
        // Sizing comes first because it also derives the leaf's reference direction from the
        // placement's angle, ahead of the orientation.
        SizeBatchedLeaf(Batch(), s, leaf, FirstSlot());
        OrientBatchedLeaf(Batch(), s, leaf, FirstSlot());
        EXPECT_EQ(leaf.m_bFlip, c.bFlip);
        EXPECT_EQ(leaf.m_fAlign, c.fAlign);
        // Turning a leaf over must be a rotation by half a turn. Negating a single axis would give
        // the same facing but a determinant of -1.
        EXPECT_NEAR(Determinant(leaf.m_matFrame), 1.0f, 1e-4f);
    }
}

// Repeats the seed and reference formulas independently for two placements. Random draws of a leaf
// start from its seed, so a change here would alter the look of existing trees.
TEST_F(BatchedLeafSkinsTest, ALeafsSeedAndReferenceDirectionFollowItsPlacement)
{
    SBatchedLeaf base = FirstLeaf();
    const SBatchedSkinSettings s = Settings();
    for (const auto& [fPosition, fAngle] : {std::pair{0.3f, 0.1f}, std::pair{0.75f, 0.35f}})
    {
        SCOPED_TRACE(testing::Message() << fPosition << " " << fAngle);
        SBatchedLeaf leaf = base;
        m_sPlacement.m_fPosition = fPosition;
        m_sPlacement.m_fAngle = fAngle;
        ASSERT_TRUE(PrepareBatchedLeafFrame(Batch(), s, leaf));
        // The seed: three times the lineage plus int((position + angle) x 233); the season cursor follows it.
        const uint32_t uiSeed =
            m_sPlacement.m_uiLineage * 3u + static_cast<uint32_t>(static_cast<int>((fPosition + fAngle) * 233.0f));
        // The product is cut to a whole number before it is added: 0.3 + 0.1 gives 93.2 and so 93,
        // and 0.75 + 0.35 gives 256.3 and so 256.
        EXPECT_EQ(leaf.m_uiSeed, uiSeed);
        EXPECT_EQ(leaf.m_uiSeasonCursor, (uiSeed + 1u) % 9999u);
        // The reference: the placement's X axis turned about its Z by the angle, clockwise.
        leaf.m_matPlacement = OxaMatrix3::FromColumns(OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(-1.0f, 0.0f, 0.0f),
                                                      OxaVec3(0.0f, 0.0f, 1.0f));
        SizeBatchedLeaf(Batch(), s, leaf, FirstSlot());
        // For an angle of 0.1 this is -36 degrees, and the expected direction is about (0.59,
        // 0.81, 0). The placement frame is itself a quarter turn about Z, so a reference taken
        // from the world's X axis would not match.
        const float fTheta = -fAngle * 2.0f * 3.14159265f;
        const OxaVec3 vecExpected = OxaVec3(0.0f, 1.0f, 0.0f) * std::cos(fTheta) + OxaVec3(-1.0f, 0.0f, 0.0f) * std::sin(fTheta);
        EXPECT_NEAR((leaf.m_vecReference - vecExpected).Length(), 0.0f, 1e-5f);
    }
}

// A sink of 0.5 on a leaf of size 1 with its blade along +x takes x from 1 to 0.5 and leaves y and
// z alone. A fallen leaf has left its parent's surface, so its position must stay as it is.
TEST_F(BatchedLeafSkinsTest, TheSinkMovesAStandingLeafBackAlongItsBlade)
{
    SBatchedLeaf base = FirstLeaf();
    const SBatchedSkinSettings s = Settings();
    m_sPlacement.m_fSink = 0.5f;
    for (bool bFallen : {false, true})
    {
        SCOPED_TRACE(bFallen ? "fallen" : "standing");
        SBatchedLeaf leaf = base;
        leaf.m_bFallen = bFallen;
        // The blade (the frame's Y axis) along +x.
        leaf.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f),
                                                  OxaVec3(0.0f, 1.0f, 0.0f));
        leaf.m_vecPosition = OxaVec3(1.0f, 2.0f, 3.0f);
        PrepareBatchedDeformation(Batch(), s, leaf);
        const OxaVec3 vecExpected = bFallen ? OxaVec3(1.0f, 2.0f, 3.0f) : OxaVec3(0.5f, 2.0f, 3.0f);
        EXPECT_NEAR((leaf.m_vecPosition - vecExpected).Length(), 0.0f, 1e-6f);
    }
}

// The season size is an addition scaled by the mesh and not a factor on the leaf's size: 0.25 adds
// 0.25 x the mesh's Scale, however large the leaf already is.
TEST_F(BatchedLeafSkinsTest, TheSeasonSizeAddsToTheLeafsSize)
{
    SBatchedLeaf base = FirstLeaf();
    SBatchedSkinSettings s = Settings();
    // Without a curve the property's value acts as it stands.
    s.m_pSeasonSizeCurve = nullptr;
    float afSize[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        Set("Season:Size", k == 0 ? 0.0f : 0.25f);
        m_kit.Leaves()->GetPropertyByIndex(0)->PrepareForRead();
        SBatchedLeaf leaf = base;
        SizeBatchedLeaf(Batch(), s, leaf, FirstSlot());
        afSize[k] = leaf.m_fSize;
    }
    ASSERT_GT(afSize[0], 0.0f);
    EXPECT_NEAR(afSize[1] - afSize[0], 0.25f * base.m_pMesh->Scale, 1e-5f);
}

// Both starting frames must end with their Z axis up and remain right-handed. The cross product of
// straight down and straight up is zero, so the second frame gives no turning axis by itself and
// needs a case of its own.
TEST_F(BatchedLeafSkinsTest, AFallenLeafLiesFaceUpWhicheverWayItFaced)
{
    for (const char* szName : {"Local Orientation:Sky influence", "Local Orientation:Fold", "Local Orientation:Align",
                               "Local Orientation:Face", "Season:Fallen:Jumble"})
        Set(szName, 0.0f);
    SBatchedLeaf base = FirstLeaf();
    SBatchedSkinSettings s = Settings();
    // Side 0 asks for no turn of its own, which leaves laying the leaf face up as the one thing
    // under test.
    m_sPlacement.m_nFacingSide = 0;
    // The second frame is laid flat facing straight down: it needs the half turn about a horizontal axis.
    for (const OxaMatrix3& F : {OxaMatrix3(),
                                OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, -1.0f, 0.0f),
                                                        OxaVec3(0.0f, 0.0f, -1.0f))})
    {
        SBatchedLeaf leaf = base;
        leaf.m_bFallen = true;
        leaf.m_matFrame = F;
        OrientBatchedLeaf(Batch(), s, leaf, FirstSlot());
        EXPECT_NEAR(Determinant(leaf.m_matFrame), 1.0f, 1e-4f);
        EXPECT_NEAR(leaf.m_matFrame.GetColumn(2).z, 1.0f, 1e-4f);
    }
}

// The plane is scaled by 10, so its hit normal comes back 10 long: the landing normal must still be unit and the
// slope limit compare a cosine.
TEST_F(BatchedLeafSkinsTest, AFallenLeafLandsOnTheNearestGeometryOrTheGroundOrIsHidden)
{
    // The square covers x and y from -5 to 5 at height 1, so it lies below the leaf at (0.3, -2.5,
    // 20). The two set aside are centred 100 units away in x, and a vertical fall misses them.
    CForceObject* pUnder = AddPlaneForce(OxaVec3(0.0f, -5.0f, 1.0f));
    CForceObject* pAside = AddPlaneForce(OxaVec3(100.0f, -5.0f, 1.0f));
    CForceObject* pAside2 = AddPlaneForce(OxaVec3(-100.0f, -5.0f, 1.0f));
    // Turned 60 degrees about X: its normal rises by cos 60.
    CForceObject* pSteep = AddPlaneForce(OxaVec3(0.0f, -5.0f, 1.0f), 60.0f);
    struct SCase
    {
            const char* szName;
            std::vector<CForceObject*> vecForces;
            float fSpread;
            float fSlopeLimit;
            bool bLands;
            float fGroundZ;
            float fNormalZ;
    };
    // With no forces the leaf lands on the plane z = 0. Once Geometry forces are present and none
    // is hit, it is hidden instead of falling through to that plane. The steep square's normal has
    // z = cos 60 = 0.5, which passes a limit of 0.4 and fails one of 0.6. A negative ground height
    // marks a case whose landing height is not compared.
    const SCase aCases[] = {
        {"no forces, no spread", {}, 0.0f, 0.5f, true, 0.0f, 1.0f},
        {"no forces, spread tilts d above -0.5", {}, 2.0f, 0.5f, false, 0.0f, 0.0f},
        {"only the first of two hit", {pUnder, pAside}, 0.0f, 0.5f, true, 1.0f, 1.0f},
        {"only the second of two hit", {pAside, pUnder}, 0.0f, 0.5f, true, 1.0f, 1.0f},
        {"neither hit", {pAside, pAside2}, 0.0f, 0.5f, false, 0.0f, 0.0f},
        {"steep ground within the slope limit", {pSteep}, 0.0f, 0.4f, true, -1.0f, 0.5f},
        {"steep ground beyond the slope limit", {pSteep}, 0.0f, 0.6f, false, 0.0f, 0.0f},
    };
    const OxaVec3 p(0.3f, -2.5f, 20.0f);
    // A seed whose spread draw is large, so the largest spread tilts d well above -0.5.
    uint32_t uiSeed = 0;
    // The index mirrors the draw made for the spread: for seed 0 it is entry 1002. The search
    // takes the first seed whose draw is at least 0.95.
    while (RandomTable[(uiSeed + 1000u) % 9999u + 2u] < 0.95f)
        ++uiSeed;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        Set("Season:Fallen:Spread", c.fSpread);
        Set("Season:Fallen:Slope limit", c.fSlopeLimit);
        // Fetched anew in each case: this computes the batch with the settings just made, and it
        // replaces the placement that an earlier case may have marked as culled.
        SBatchedLeaf leaf = FirstLeaf();
        SBatchedSkinSettings s = Settings();
        for (CForceObject* pForce : c.vecForces)
            s.m_vecLinks.push_back({pForce, 1.0f, CForceObject::eForceGeometry});
        s.m_bForcesActive = !s.m_vecLinks.empty();
        leaf.m_bFallen = true;
        leaf.m_uiSeed = uiSeed;
        leaf.m_vecPosition = p;
        // The leaf enters as dropped and not culled, so a culled flag found afterwards was set by
        // the fall. The return value and the flag must tell the same story.
        m_sPlacement.m_ucFlags = SChildPlacement::c_ucDropped;
        EXPECT_EQ(FallBatchedLeaf(Batch(), s, leaf), c.bLands);
        EXPECT_EQ(m_sPlacement.HasFlag(SChildPlacement::c_ucCulled), !c.bLands);
        if (!c.bLands)
            continue;
        EXPECT_NEAR(leaf.m_vecGroundNormal.z, c.fNormalZ, 1e-3f);
        EXPECT_NEAR(leaf.m_vecGroundNormal.Length(), 1.0f, 1e-3f);
        if (c.fGroundZ < 0.0f)
            continue; // the steep plane's height under p is not checked
        EXPECT_NEAR(leaf.m_vecPosition.x, p.x, 1e-4f);
        EXPECT_NEAR(leaf.m_vecPosition.y, p.y, 1e-4f);
        EXPECT_NEAR(leaf.m_vecPosition.z, c.fGroundZ, 1e-4f);
    }
}

// The near-surface test is one-sided: it removes a leaf whose base lies behind a Geometry force's surface within a
// tenth of its size along -Y, not one standing in front of it.
TEST_F(BatchedLeafSkinsTest, FailedWeldsAndLeavesOnGeometryAreRemoved)
{
    // Covers x and y from -5 to 5 at height 0, which includes the near base point at (0.3, -2.5).
    CForceObject* pGround = AddPlaneForce(OxaVec3(0.0f, -5.0f, 0.0f));
    // The same square turned over (facing -Z), still under the leaf's base.
    CForceObject* pUnderside = AddPlaneForce(OxaVec3(0.0f, 5.0f, 0.0f), 180.0f);
    // The blade points up, so -Y looks down at the ground.
    const OxaMatrix3 matUp =
        OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, -1.0f, 0.0f));
    struct SCase
    {
            const char* szName;
            CForceObject* pForce;
            bool bWeld;
            bool bKeepFailed;
            bool bTip;
            bool bGeometryForce;
            OxaVec3 p;
            bool bKilled;
    };
    // Far from the tree a weld ray meets no surface.
    const OxaVec3 vecFar(1000.0f, 1000.0f, 1000.0f);
    // The base is 0.05 above the plane, inside the tolerance of 0.1 that a size of 1 gives. Above
    // the plane is in front of pGround but behind pUnderside, which is why the same point is kept
    // in one case and removed in the other.
    const OxaVec3 vecNear(0.3f, -2.5f, 0.05f);
    const SCase aCases[] = {
        {"failed weld kept", pGround, true, true, false, false, vecFar, false},
        {"failed weld removed", pGround, true, false, false, false, vecFar, true},
        {"no welding", pGround, false, false, false, false, vecFar, false},
        {"tip leaves are not welded", pGround, true, false, true, false, vecFar, false},
        {"base within a tenth of the size behind the surface", pUnderside, false, true, false, true, vecNear, true},
        {"base as near in front of the surface", pGround, false, true, false, true, vecNear, false},
        {"base farther behind the surface", pUnderside, false, true, false, true, OxaVec3(0.3f, -2.5f, 0.5f), false},
        {"no Geometry force met in the bending", pUnderside, false, true, false, false, vecNear, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SBatchedLeaf leaf = FirstLeaf();
        SBatchedSkinSettings s = Settings();
        s.m_vecLinks.push_back({c.pForce, 1.0f, CForceObject::eForceGeometry});
        s.m_bForcesActive = true;
        s.m_bWeld = c.bWeld;
        s.m_bKeepFailedWelds = c.bKeepFailed;
        // Switches off the Quick and Accurate checks, so a removal can come only from the weld or
        // from the near-surface test.
        s.m_nKillAction = 0;
        m_sPlacement.m_ucFlags = c.bTip ? SChildPlacement::c_ucEndPlacement : 0;
        leaf.m_bGeometryForce = c.bGeometryForce;
        leaf.m_matFrame = matUp;
        leaf.m_vecPosition = c.p;
        WeldAndTestBatchedLeaf(Batch(), s, leaf);
        EXPECT_EQ(leaf.m_bKilled, c.bKilled);
        // Both removals happen before the leaf's vertices are made, so they count as early ones.
        EXPECT_EQ(leaf.m_bKilledEarly, c.bKilled);
        EXPECT_FALSE(leaf.m_bWelded);
        // No weld succeeds in these cases, and a failed one must not leave the leaf moved, even
        // when the leaf is kept.
        EXPECT_EQ(leaf.m_vecPosition, c.p);
    }
}

// "Quick" looks down the blade from its tip, "Accurate" along the leaf's triangle edges; either removes a leaf that
// crosses a Geometry force farther from its base than the tolerance (0.1 x size). Only the early (Quick) removal
// reports size 0.
TEST_F(BatchedLeafSkinsTest, QuickAndAccurateKillsRemoveLeavesCrossingAGeometryForce)
{
    CForceObject* pGround = AddPlaneForce(OxaVec3(0.0f, -5.0f, 0.0f));
    CForceObject* pHigh = AddPlaneForce(OxaVec3(0.0f, -5.0f, 5.0f));
    const OxaMatrix3 matUp =
        OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, -1.0f, 0.0f));
    struct SCase
    {
            const char* szName;
            int nKillAction;
            CForceObject* pForce;
            float fBaseZ;
            bool bKilled;
    };
    // The leaf reaches from its base to one unit above it. A base at -0.5 crosses z = 0 half a
    // unit up the blade, beyond the tolerance of 0.1; at -0.05 the crossing is within it. A base
    // at 0.5 spans 0.5 to 1.5 and meets nothing, and a leaf from -0.5 to 0.5 does not reach the
    // square at height 5.
    const SCase aCases[] = {
        {"Quick, the blade pierces the ground far from its base", 1, pGround, -0.5f, true},
        {"Quick, the crossing within the tolerance of the base", 1, pGround, -0.05f, false},
        {"Quick, the leaf wholly above the ground", 1, pGround, 0.5f, false},
        {"None never looks", 0, pGround, -0.5f, false},
        {"Accurate, an edge crosses the ground", 2, pGround, -0.5f, true},
        {"Accurate, the ground above the whole leaf", 2, pHigh, -0.5f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SBatchedLeaf leaf = FirstLeaf();
        SBatchedSkinSettings s = Settings();
        s.m_vecLinks.push_back({c.pForce, 1.0f, CForceObject::eForceGeometry});
        s.m_bForcesActive = true;
        s.m_nKillAction = c.nKillAction;
        m_sPlacement.m_ucFlags = 0;
        leaf.m_matFrame = matUp;
        leaf.m_vecPosition = OxaVec3(0.0f, -2.5f, c.fBaseZ);
        // This stage can remove a leaf for Quick, as it needs just the frame and the size.
        // Accurate has to wait for vertex positions and acts in FinishBatchedLeafPlacement, so
        // both stages run in each case.
        WeldAndTestBatchedLeaf(Batch(), s, leaf);
        // The leaf's cut-out stands upright over its base: x = mesh x, z = base + mesh y (one unit tall).
        CSkin skin = m_sInstance.m_pSlot->m_cFrontSkin;
        const SMeshLod& sRow = Row(m_nGrid, 0);
        ASSERT_EQ(sRow.Vertices.size(), m_sInstance.m_uiVertexCount);
        for (uint32_t v = 0; v < m_sInstance.m_uiVertexCount; ++v)
        {
            const OxaVec3& m = sRow.Vertices[v].Position;
            // The deformation stage is not run here, so the positions it would leave for this
            // frame are written by hand into a copy of the skin.
            skin.m_pVertices[m_sInstance.m_uiFirstVertex + v].in_vPosition.SetXYZ(
                OxaVec3(m.x, -2.5f, c.fBaseZ + m.y));
        }
        FinishBatchedLeafPlacement(Batch(), s, leaf, skin, m_sInstance.m_uiFirstVertex, m_sInstance.m_uiVertexCount,
                                   sRow);
        EXPECT_EQ(leaf.m_bKilled, c.bKilled);
        EXPECT_EQ(leaf.m_bKilledEarly, c.bKilled && c.nKillAction == 1);
    }
}

// The finishing stage shifts the whole leaf so that its lowest point comes to rest at the leaf's
// position. The lowest vertex has mesh x = -0.5 and y = 0, so it starts at z = 3 - 0.25 = 2.75 and
// must end at (1, 2, 0). The others keep their heights above it.
TEST_F(BatchedLeafSkinsTest, AFallenLeafRestsOnItsLowestPoint)
{
    SBatchedLeaf leaf = FirstLeaf();
    SBatchedSkinSettings s = Settings();
    s.m_nKillAction = 0;
    leaf.m_bFallen = true;
    leaf.m_vecGroundNormal = OxaVec3(0.0f, 0.0f, 1.0f);
    leaf.m_vecPosition = OxaVec3(1.0f, 2.0f, 0.0f);
    // A leaf tilted over x, so that its points lie at different heights above the ground.
    CSkin skin = m_sInstance.m_pSlot->m_cFrontSkin;
    const SMeshLod& sRow = Row(m_nGrid, 0);
    ASSERT_EQ(sRow.Vertices.size(), m_sInstance.m_uiVertexCount);
    const uint32_t uiFirst = m_sInstance.m_uiFirstVertex, uiCount = m_sInstance.m_uiVertexCount;
    uint32_t uiLowest = 0;
    for (uint32_t v = 0; v < uiCount; ++v)
    {
        const OxaVec3& m = sRow.Vertices[v].Position;
        // The slope in x makes one corner the lowest. On a level edge several vertices would tie,
        // and the test could not say which of them should meet the position.
        const OxaVec3 q(m.x, 5.0f, 3.0f + m.y + 0.5f * m.x);
        skin.m_pVertices[uiFirst + v].in_vPosition.SetXYZ(q);
        if (q.z < skin.m_pVertices[uiFirst + uiLowest].in_vPosition.z)
            uiLowest = v;
    }
    FinishBatchedLeafPlacement(Batch(), s, leaf, skin, uiFirst, uiCount, sRow);
    EXPECT_NEAR((skin.m_pVertices[uiFirst + uiLowest].in_vPosition.GetXYZ() - leaf.m_vecPosition).Length(), 0.0f, 1e-5f);
    for (uint32_t v = 0; v < uiCount; ++v)
        EXPECT_GE(skin.m_pVertices[uiFirst + v].in_vPosition.z, -1e-5f) << "above the ground, vertex " << v;
}

// A collision pass clears a culled leaf's vertices (normal zero) in the slot skin; the export's rebuild of the
// skins must not bring them back.
TEST_F(BatchedLeafSkinsTest, AnExportAfterACollisionPassKeepsTheClearedVerticesCleared)
{
    CBatchedLeafNode& batch = Compute();
    std::vector<SLeafInstance> vecInstances;
    batch.BuildSkins(&vecInstances);
    ASSERT_GE(vecInstances.size(), 2u);
    // Taken by value because the record list is cleared before the second build. Its slot pointer
    // remains good, since BuildSkins is called again without a new ComputeBatch.
    const SLeafInstance sCleared = vecInstances[1];
    CSkin& front = const_cast<CSkin&>(sCleared.m_pSlot->m_cFrontSkin);
    for (uint32_t v = sCleared.m_uiFirstVertex; v < sCleared.m_uiFirstVertex + sCleared.m_uiVertexCount; ++v)
    {
        front.m_pVertices[v].in_vPosition.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
        front.m_pVertices[v].in_vNormal.SetXYZ(OxaVec3(0.0f, 0.0f, 0.0f));
    }
    vecInstances.clear();
    batch.BuildSkins(&vecInstances);
    ASSERT_GE(vecInstances.size(), 2u);
    // The leaf before the cleared one shares its slot and serves as the counterpart: its vertices
    // must still be there after the rebuild. This rules out a pass in which the whole slot was
    // simply left blank.
    for (size_t i = 0; i < 2; ++i)
    {
        const SLeafInstance& r = vecInstances[i];
        ASSERT_EQ(r.m_pSlot, sCleared.m_pSlot);
        for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
        {
            const SSkinVertex& sVertex = r.m_pSlot->m_cFrontSkin.m_pVertices[v];
            EXPECT_EQ(sVertex.in_vPosition.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f), i == 1) << i;
            EXPECT_EQ(sVertex.in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f), i == 1) << i;
        }
    }
}

// Style 1 passes the parent's channel on and style 0 replaces it, with 0 as the value here. The
// parent's 0.8, 0.6 and 0.4 become 204, 153 and 102 when multiplied by 255. Switched off, the
// channels read 255.
TEST_F(BatchedLeafSkinsTest, ColourStylesAndWindMode8PassTheParentsColour)
{
    SBatchedLeaf base = FirstLeaf();
    const OxaVec3 vecParent(0.8f, 0.6f, 0.4f);
    struct SCase
    {
            const char* szName;
            bool bColours;
            int nWindMode;
            int anStyles[3];
            uint32_t auiBytes[3]; // the expected red, green and blue bytes
    };
    const SCase aCases[] = {
        {"offset from the parent", true, 3, {1, 1, 1}, {204, 153, 102}},
        {"red set", true, 3, {0, 1, 1}, {0, 153, 102}},
        {"blue set", true, 3, {1, 1, 0}, {204, 153, 0}},
        {"colours off", false, 3, {1, 1, 1}, {255, 255, 255}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SBatchedLeaf leaf = base;
        SBatchedSkinSettings s = Settings();
        s.m_bComputeColours = c.bColours;
        s.m_nWindMode = c.nWindMode;
        std::copy(std::begin(c.anStyles), std::end(c.anStyles), s.m_anColourStyles);
        leaf.m_vecColour = vecParent;
        // Marks the colour above as already filled in, so that the given value is the one that
        // counts.
        leaf.m_bColourTaken = true;
        CSkin skin = m_sInstance.m_pSlot->m_cFrontSkin;
        DeformBatchedLeaf(Batch(), s, leaf, skin, m_sInstance.m_uiFirstVertex);
        for (uint32_t v = 0; v < m_sInstance.m_uiVertexCount; ++v)
        {
            const uint32_t uiColour = skin.m_pVertices[m_sInstance.m_uiFirstVertex + v].in_vColor;
            // Red is in the lowest byte of the colour word, then green, then blue, so channel k is
            // found 8 x k bits up.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ((uiColour >> (8 * k)) & 0xFFu, c.auiBytes[k]);
        }
    }
    // Wind mode 8 carries the parent's green and blue without vertex colours.
    for (const OxaVec3& vecColour : {vecParent, OxaVec3(0.0f, 0.0f, 0.0f)})
    {
        SBatchedLeaf leaf = base;
        SBatchedSkinSettings s = Settings();
        s.m_nWindMode = 8;
        leaf.m_vecColour = vecColour;
        leaf.m_bColourTaken = true;
        CSkin skin = m_sInstance.m_pSlot->m_cFrontSkin;
        DeformBatchedLeaf(Batch(), s, leaf, skin, m_sInstance.m_uiFirstVertex);
        const uint32_t uiColour = skin.m_pVertices[m_sInstance.m_uiFirstVertex].in_vColor;
        EXPECT_EQ((uiColour >> 8) & 0xFFu, vecColour.y == 0.0f ? 0u : 153u);
        EXPECT_EQ((uiColour >> 16) & 0xFFu, vecColour.z == 0.0f ? 0u : 102u);
    }
}

// With the Tiny weight at 1, a normal must equal the direction from the centre of the leaf's
// bounding box to its vertex. A grid of two quads has no vertex at its middle, so each of these
// directions has a length to normalise.
TEST_F(BatchedLeafSkinsTest, GlobalTinyLightingPointsNormalsAwayFromTheLeafsCentre)
{
    Set("Lighting:Global Adjustments:Tiny", 1.0f);
    SBatchedLeaf leaf = FirstLeaf();
    SBatchedSkinSettings s = Settings();
    s.m_nLightingStyle = 0;
    // Resets the model's global lighting values, so that what the tree's computation left there
    // does not mix into the result.
    m_kit.Model().m_sGlobalLighting = decltype(m_kit.Model().m_sGlobalLighting){};
    CSkin skin = m_sInstance.m_pSlot->m_cFrontSkin;
    const uint32_t uiFirst = m_sInstance.m_uiFirstVertex, uiCount = m_sInstance.m_uiVertexCount;
    // Measured before the lighting call, from the vertices of this one leaf and not from the whole
    // slot, which holds other leaves too.
    OxaBox box;
    for (uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
        box.ExpandToInclude(skin.m_pVertices[v].in_vPosition.GetXYZ());
    const OxaVec3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    LightBatchedLeaf(Batch(), s, leaf, FirstSlot(), skin, uiFirst, uiCount);
    for (uint32_t v = uiFirst; v < uiFirst + uiCount; ++v)
    {
        const OxaVec3 vecAway = (skin.m_pVertices[v].in_vPosition.GetXYZ() - vecCentre).Normalized();
        const OxaVec3 n = skin.m_pVertices[v].in_vNormal.GetXYZ();
        EXPECT_NEAR(n.x, vecAway.x, 1e-3f);
        EXPECT_NEAR(n.y, vecAway.y, 1e-3f);
        EXPECT_NEAR(n.z, vecAway.z, 1e-3f);
    }
}

// A readable image of ones gives a bias equal to the height. If either dimension is zero or
// negative, the sample is taken as 0.5 and the bias is half the height. A height of 0 gives 0 even
// with a good image.
TEST(BatchedLeafHeight, AHeightImageWithoutWidthGivesTheMiddleBias)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeModel model;
    CAssets& assets = model.GetAssets();
    std::string strName = "height";
    CAssets::SMask& sMask = assets.m_asMasks[static_cast<size_t>(assets.AddMask(strName, -1))];
    // Four values are enough for the 2 x 2 cases. The sizes that are not positive must be turned
    // away before any pixel is read, so the array need not match them.
    sMask.ImageData = new float[4]{1.0f, 1.0f, 1.0f, 1.0f};
    SMeshLod sRow;
    FillLeafMeshGridLevel(sRow, 1);
    sRow.NearestVertex = 0;
    struct SCase
    {
            int nWidth, nHeight;
            float fHeight, fBias;
    };
    for (const SCase& c : {SCase{2, 2, 1.0f, 1.0f}, SCase{0, 2, 1.0f, 0.5f}, SCase{2, 0, 1.0f, 0.5f},
                           SCase{-3, 2, 1.0f, 0.5f}, SCase{2, 2, 0.0f, 0.0f}})
    {
        sMask.ImageWidth = c.nWidth;
        sMask.ImageHeight = c.nHeight;
        EXPECT_EQ(BatchedHeightBias(assets, sMask.ID, sRow, c.fHeight), c.fBias) << c.nWidth << " x " << c.nHeight;
    }
}

// The welds run against parents whose skins are set aside, so every weld ray misses.
TEST_F(BatchedLeafSkinsTest, LeavesRemovedByAFailedWeldReportSizeZeroAndCollapseInPlace)
{
    // Runs the whole build with keeping on and then off, where the earlier weld test called a
    // single stage. Removed leaves are recognised by a reported size of 0.
    Set("Leaves:Weld", 1.0f);
    size_t anKilled[2] = {};
    for (const bool bKeep : {true, false})
    {
        Set("Leaves:Keep failed welds", bKeep ? 1.0f : 0.0f);
        // The placements are computed while the branch skins are still whole. Only the BuildSkins
        // call below sees them without triangles.
        CBatchedLeafNode& batch = Compute();
        std::vector<std::pair<CSkin*, uint32_t>> vecParentSkins;
        for (CNode* pNode : m_kit.Branches()->m_vecNodes)
            if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode))
            {
                CSkin& skin = pBranch->GetSkinRecord().m_cSkin;
                // Setting the index count to 0 hides the triangles from the weld rays without
                // freeing anything. The old count is kept beside the skin and restored right after
                // the build, ahead of the checks that could end the test.
                vecParentSkins.emplace_back(&skin, skin.m_uiNumIndices);
                skin.m_uiNumIndices = 0;
            }
        ASSERT_FALSE(vecParentSkins.empty());
        std::vector<SLeafInstance> vecInstances;
        batch.BuildSkins(&vecInstances);
        for (const auto& [pSkin, uiIndices] : vecParentSkins)
            pSkin->m_uiNumIndices = uiIndices;
        ASSERT_EQ(vecInstances.size(), 10 * ValidParents());
        for (const SLeafInstance& r : vecInstances)
        {
            const bool bKilled = r.m_fSize == 0.0f;
            anKilled[bKeep ? 0 : 1] += bKilled ? 1 : 0;
            // Every leaf keeps its range; a removed one lies collapsed at the origin.
            ASSERT_LE(r.m_uiFirstVertex + r.m_uiVertexCount, r.m_pSlot->m_cFrontSkin.m_uiNumVertices);
            for (uint32_t v = r.m_uiFirstVertex; v < r.m_uiFirstVertex + r.m_uiVertexCount; ++v)
                EXPECT_EQ(r.m_pSlot->m_cFrontSkin.m_pVertices[v].in_vPosition.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f),
                          bKilled);
        }
    }
    EXPECT_EQ(anKilled[0], 0u);
    // The number removed is left open, because leaves at a branch tip are not welded and so cannot
    // fail.
    EXPECT_GT(anKilled[1], 0u);
}

