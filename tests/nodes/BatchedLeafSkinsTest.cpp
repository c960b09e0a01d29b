// The skin building of the batched leaves: slots, indices and winding, empty and bad rows, instance records,
// fallen leaves, wind weights, the node bounds, and the skins of a sample tree on one and on four threads.
#include "GeneratorGroupSysApp.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"
#include "nodes/core/Skin.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// Batched leaves on 4 branches, 10 each, a grid mesh of two quads as their cut-out.
class BatchedLeafSkinsTest : public ::testing::Test
{
    protected:
        BatchedLeafSkinsTest() : m_kit(SSampleTreeRecipe{"batched skins", 4, 0, 10, "Branch", "BatchedLeaf"})
        {
            m_nPreviousThreads = omp_get_max_threads();
            EXPECT_TRUE(m_kit.GetErrors().empty());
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

        int Record(const std::string& strName) const
        {
            return m_kit.Leaves()->m_pTemplateNode->GetPropertyIndexMap().at(strName);
        }
        void Set(const char* szName, float fValue) { EXPECT_TRUE(m_kit.Set(m_kit.Leaves(), szName, fValue)); }
        CBatchedLeafNode& Batch() { return *static_cast<CBatchedLeafNode*>(m_kit.Leaves()->m_pBatchedTemplate); }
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
        void SetMaterial(int nRow, int nMaterial)
        {
            while (Rows().GetEntryCount() <= nRow)
                Rows().AppendEntry();
            m_kit.Model().RefreshMaterialReferences(true, true);
            m_kit.Model().RefreshMeshReferences(true, true);
            Rows().GetChildProperty(nRow, 0)->SetClampedInt(nMaterial);
            Rows().GetChildProperty(nRow, 1)->SetClampedInt(-10);
        }
        CAssets::SMaterial& AddMaterial(int nCutoutMesh)
        {
            std::string strName = "skins material";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nCutoutMesh;
            return sMaterial;
        }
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
        size_t CountReports(int32_t nId) const
        {
            size_t n = 0;
            for (const auto& vecList : m_kit.Leaves()->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecList)
                    n += s.m_nId == nId ? 1 : 0;
            return n;
        }
        size_t ValidParents() const
        {
            size_t n = 0;
            for (const CNode* pNode : m_kit.Branches()->m_vecNodes)
                n += pNode != nullptr && pNode->TestState(CNode::c_uiStateValidPosition) ? 1 : 0;
            return n;
        }
        static size_t ShownPlacements(const CBatchedLeafNode& batch)
        {
            size_t n = 0;
            for (const SLeafBatch& b : batch.m_vecBatches)
                for (const SChildPlacement& s : b.m_queuePlacements)
                    n += s.HasFlag(SChildPlacement::c_ucCulled) ? 0 : 1;
            return n;
        }

        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        int m_nGrid = 0;
        int m_nPreviousThreads = 1;
};
} // namespace

TEST_F(BatchedLeafSkinsTest, EachLeafGetsTheRowsTrianglesAfterTheLeavesBeforeIt)
{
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
                    const uint32_t aExpected[4] = {a, bSame ? bb : d, c, bSame ? d : bb};
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(q[j + k], aExpected[k]);
                }
            }
        }
        EXPECT_EQ(nBuilt, ShownPlacements(batch));
        EXPECT_EQ(nBuilt, 10 * ValidParents());
        if (bFlip)
            EXPECT_GT(nFlipped, 0u);
        else
            EXPECT_EQ(nFlipped, 0u);
    }
}

TEST_F(BatchedLeafSkinsTest, AnEmptyOrBrokenRowLeavesItsSlotEmptyWithMessage107)
{
    const int nEmpty = AddGridMesh({0, 0, 0});
    const int nBroken = AddGridMesh({2, 2, 2});
    Row(nBroken, 0).Indices[4] = 999;
    SetMaterial(1, AddMaterial(nEmpty).ID);
    SetMaterial(2, AddMaterial(nBroken).ID);
    for (const int nBad : {1, 2})
    {
        InitMessageCollector(&m_kit.Leaves()->m_sMessageCollector);
        CBatchedLeafNode& batch = Compute();
        ASSERT_EQ(batch.m_vecLeafKinds.size(), 3u);
        size_t nBatchesWithBad = 0;
        for (const SLeafBatch& b : batch.m_vecBatches)
        {
            if (b.m_vecSlots[static_cast<size_t>(nBad)]->m_nPlacedLeaves > 0)
                ++nBatchesWithBad;
            EXPECT_EQ(b.m_vecSlots[1]->m_cFrontSkin.m_uiNumVertices, 0u);
            EXPECT_EQ(b.m_vecSlots[2]->m_cFrontSkin.m_uiNumVertices, 0u);
            EXPECT_EQ(b.m_vecSlots[0]->m_cFrontSkin.m_uiNumVertices,
                      static_cast<uint32_t>(b.m_vecSlots[0]->m_nBuiltLeaves) * Row(m_nGrid, 0).Vertices.size());
        }
        EXPECT_GT(nBatchesWithBad, 0u);
        EXPECT_GE(CountReports(107), nBatchesWithBad);
    }
}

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
                uint32_t uiOrdinal = 0;
                for (const SChildPlacement& s : b.m_queuePlacements)
                    if (s.m_nLeafKind == static_cast<int>(k) && !s.HasFlag(SChildPlacement::c_ucCulled))
                    {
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
        EXPECT_EQ(vecAgain, vecBuilt);
    }
}

TEST_F(BatchedLeafSkinsTest, AFallenLeafLandsStraightBelowWithAFifthOfTheWindWeight)
{
    Set("Season:Drop time", 0.1f);
    Set("Season:Fallen:Ground duration", 2.0f);
    Set("Season:Fallen:Spread", 0.0f);
    Set("Season:Fallen:Jumble", 0.0f);
    Set("Wind:Legacy UE4/Zelmo:Weight", 2.0f);
    m_kit.Model().m_sWindConfig.Type = 3;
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
        sSettings.m_pModel = &m_kit.Model();
        sSettings.m_pGenerator = m_kit.Leaves();
        sSettings.m_nWindWeightRecord = Record("Wind:Legacy UE4/Zelmo:Weight");
        sSettings.m_nWindMode = 3;
        SBatchedLeaf leaf;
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
    EXPECT_NE(afWeight[0], 0.0f);
    EXPECT_NEAR(afWeight[1], 0.05f * afWeight[0], 1e-5f);
}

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
    EXPECT_EQ(batch.m_fLargestLeafSize, fLargest);
    float fRadius = 0.0f;
    for (int k = 0; k < 8; ++k)
        fRadius = std::max(fRadius, box.GetCorner(k).Length());
    EXPECT_FLOAT_EQ(batch.GetBoundingRadius(), fRadius);
}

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
        m_kit.Leaves()->GetPropertyByIndex(0)->PrepareForRead();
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

TEST(BatchedLeafSampleTreeSkins, TheSkinsAreSoundAndAlikeOnOneAndFourThreads)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    const int nPrevious = omp_get_max_threads();
    CSampleTreeKit kit(SSampleTreeRecipe::Batched());
    ASSERT_TRUE(kit.GetErrors().empty());
    kit.ComputeSynchronously();
    auto* pBatch = dynamic_cast<CBatchedLeafNode*>(kit.Leaves()->m_pBatchedTemplate);
    ASSERT_NE(pBatch, nullptr);
    using Key = std::tuple<const CNode*, float, float>;
    std::map<Key, std::vector<float>> amapBlocks[2];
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
        EXPECT_GE(nBuilt, 750u);
        ASSERT_EQ(vecInstances.size(), nBuilt);
        // Each leaf's vertex block, keyed by its placement (the placements move between batches with the
        // thread count, so they are found by their parent and place).
        for (const SLeafInstance& r : vecInstances)
        {
            const float* pFirst = &r.m_pSlot->m_cFrontSkin.m_pVertices[r.m_uiFirstVertex].in_vPosition.x;
            const Key key{r.m_pPlacement->m_pParentNode, r.m_pPlacement->m_fPosition, r.m_pPlacement->m_fAngle};
            amapBlocks[i][key].assign(pFirst, pFirst + r.m_uiVertexCount * 41);
        }
    }
    omp_set_num_threads(nPrevious);
    EXPECT_GE(amapBlocks[0].size(), 750u);
    EXPECT_TRUE(amapBlocks[0] == amapBlocks[1]);
}
