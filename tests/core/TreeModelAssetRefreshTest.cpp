// The asset reference refreshes (forces' selectors, level-of-detail chains, mask caches) and the displacement
// lookup of the node geometry builders.
#include "RecordingSysApp.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
class TreeModelAssetRefresh : public CRecordingSysAppTest
{
    protected:
        CForceObject* AddRefreshForce(int nKind)
        {
            auto* pForce = new CForceObject(&m_model);
            m_model.m_vecForces.push_back(pForce);
            pForce->m_pType->SetClampedInt(nKind);
            pForce->GetKind();
            return pForce;
        }
        CAssets::SMesh& AddRefreshMesh(const std::string& strName, int nId)
        {
            std::string strUsed = strName;
            const int nIndex = m_model.GetAssets().AddMesh(strUsed, nId);
            return m_model.GetAssets().m_asMeshes[static_cast<size_t>(nIndex)];
        }
        static std::vector<int> ComboValues(OxaProperty* pProperty)
        {
            std::vector<std::string> vecTexts;
            std::vector<int> vecValues;
            pProperty->GetComboLists(vecTexts, vecValues);
            return vecValues;
        }

        CTreeModel m_model;
};

// One level with a single triangle whose first vertex sits at x.
void FillRefreshLevel(SMeshLod& sLevel, float x, float fSize)
{
    sLevel.Vertices.resize(3);
    sLevel.Vertices[0].Position = OxaVec3(x, 0.0f, 0.0f);
    sLevel.Indices = {0, 1, 2};
    sLevel.OrigScale = fSize;
}
} // namespace

TEST_F(TreeModelAssetRefresh, ForceSelectorsFollowTheLibrary)
{
    CForceObject* pForce = AddRefreshForce(CForceObject::eForceGeometry);
    m_model.GetAssets().m_asMaterials.clear();
    m_model.GetAssets().RebuildIdMaps();
    m_model.RefreshMaterialReferences(false, false);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(ComboValues(pForce->m_pMesh), std::vector<int>{0});
    EXPECT_EQ(ComboValues(pForce->m_pMeshMaterial), std::vector<int>{0});

    AddRefreshMesh("Twig", 7);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(ComboValues(pForce->m_pMesh), (std::vector<int>{0, 7}));
    pForce->m_pMesh->SetClampedInt(7);

    // The asset goes: the selector falls back to "None" without a print, and stays there when it returns.
    const size_t nPrints = m_sysApp.GetPrints().size();
    m_model.GetAssets().RemoveMesh(0);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(pForce->m_pMesh->GetClampedInt(), 0);
    EXPECT_TRUE(pForce->IsDirty() || pForce->m_bRebuildMeshLods);
    AddRefreshMesh("Twig", 7);
    m_model.RefreshMeshReferences(false, false);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(pForce->m_pMesh->GetClampedInt(), 0);
    EXPECT_EQ(ComboValues(pForce->m_pMesh), (std::vector<int>{0, 7}));
    EXPECT_EQ(m_sysApp.GetPrints().size(), nPrints);
}

TEST_F(TreeModelAssetRefresh, MeshRefreshResetsGeometryForcesAndRebuildsCollectionRows)
{
    CForceObject* pForce = AddRefreshForce(CForceObject::eForceGeometry);
    pForce->m_matMesh[12] = 5.0f;
    pForce->m_bIndicatorDirty = pForce->m_bReloadDisplayModels = pForce->m_bMeshBindingDirty = false;
    pForce->m_bRebuildScene = pForce->m_bRebuildMeshLods = false;
    CAssets::SMesh& sCollection = AddRefreshMesh("Shrubs", 4);
    sCollection.Collection = true;
    AddRefreshMesh("Rock", 5);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_TRUE(pForce->m_bIndicatorDirty && pForce->m_bReloadDisplayModels && pForce->m_bMeshBindingDirty &&
                pForce->m_bRebuildScene && pForce->m_bRebuildMeshLods);
    EXPECT_EQ(pForce->m_matMesh[12], 0.0f);
    ASSERT_EQ(pForce->m_vecCollectionRows.size(), 1u);
    EXPECT_NE(pForce->FindProperty("Mesh:Collections:Shrubs"), nullptr);
    EXPECT_EQ(pForce->FindProperty("Mesh:Collections:Rock"), nullptr);
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(pForce->m_vecCollectionRows.size(), 1u);
}

TEST_F(TreeModelAssetRefresh, MaskRefreshClearsTheRootsCachesAndAsksForRecompute)
{
    m_model.m_bFullRecompute = false;
    m_model.m_bResetBuffers = false;
    m_model.RefreshMaskReferences();
    EXPECT_EQ(m_model.m_bFullRecompute, m_model.m_pRootNode != nullptr);
    EXPECT_TRUE(m_model.m_bResetBuffers);
    // A mesh refresh refills the buffers and recomputes the whole tree, whatever it refreshes.
    m_model.m_bFullRecompute = false;
    m_model.m_bResetBuffers = false;
    m_model.RefreshMeshReferences(false, false);
    EXPECT_TRUE(m_model.m_bFullRecompute);
    EXPECT_TRUE(m_model.m_bResetBuffers);
    EXPECT_GT(m_sysApp.GetRedrawAllCount(), 0);
}

TEST_F(TreeModelAssetRefresh, LodChainStopsAtAVisitedMeshAndScalesByTheStartingSize)
{
    CAssets::SMesh& sA = AddRefreshMesh("A", 1);
    FillRefreshLevel(sA.Lods[0], 1.0f, 2.0f);
    AddRefreshMesh("B", 2);
    CAssets::SMesh& sB = m_model.GetAssets().m_asMeshes[1];
    CAssets::SMesh& sFirst = m_model.GetAssets().m_asMeshes[0];
    FillRefreshLevel(sB.Lods[0], 1.0f, 6.0f);
    FillRefreshLevel(sB.Lods[2], 2.0f, 0.0f);
    sFirst.MoreLodsMeshID = 2;
    sB.MoreLodsMeshID = 1;
    m_model.RefreshMeshReferences(false, false);

    ASSERT_NE(sFirst.CombinedInfo, nullptr);
    const SMeshInfo& sInfo = *sFirst.CombinedInfo;
    EXPECT_EQ(sInfo.Name, "A");
    ASSERT_EQ(sInfo.Lods.size(), 3u);
    EXPECT_FLOAT_EQ(sInfo.Lods[0].Vertices[0].Position.x, 1.0f);
    EXPECT_FLOAT_EQ(sInfo.Lods[1].Vertices[0].Position.x, 3.0f); // B's size 6 over A's 2
    EXPECT_FLOAT_EQ(sInfo.Lods[2].Vertices[0].Position.x, 6.0f);

    // A starting size of 0 leaves the chained copies as they are; a link of -1 frees the combination.
    sFirst.Lods[0].OrigScale = 0.0f;
    m_model.RefreshMeshReferences(false, false);
    EXPECT_FLOAT_EQ(sFirst.CombinedInfo->Lods[1].Vertices[0].Position.x, 1.0f);
    sFirst.MoreLodsMeshID = -1;
    m_model.RefreshMeshReferences(false, false);
    EXPECT_EQ(sFirst.CombinedInfo, nullptr);

    // A chain padded to three levels.
    sB.Lods[2] = SMeshLod();
    sB.MoreLodsMeshID = 77;
    m_model.RefreshMeshReferences(false, false);
    ASSERT_NE(sB.CombinedInfo, nullptr);
    EXPECT_EQ(sB.CombinedInfo->Lods.size(), 3u);
    EXPECT_TRUE(sB.CombinedInfo->Lods[1].Indices.empty());
}

TEST_F(TreeModelAssetRefresh, BuiltInDisplacementTable)
{
    const float* pTable = CTreeModel::GetBuiltInDisplacementTable();
    const std::vector<std::pair<int, std::vector<float>>> vecRows = {
        {0, {0.00196081f, -0.00588235f, -0.0333333f, -0.0882353f, -0.15098f}},
        {1, {0.009804f, -0.017647f, -0.064706f}},
        {32, {0.488235f, 0.5f, 0.5f, 0.496078f}}};
    for (const auto& [nRow, vecValues] : vecRows)
        for (size_t c = 0; c < vecValues.size(); ++c)
            EXPECT_NEAR(pTable[nRow * 64 + static_cast<int>(c)], vecValues[c], 1e-6f) << nRow << " " << c;
    // The texel after each row's fixed ones is the waves' own again.
    EXPECT_NEAR(pTable[0 * 64 + 5], 140.0f / 255.0f - 0.5f, 1e-6f);
    EXPECT_NEAR(pTable[1 * 64 + 3], 153.0f / 255.0f - 0.5f, 1e-6f);
    EXPECT_NEAR(pTable[32 * 64 + 4], 216.0f / 255.0f - 0.5f, 1e-6f);
    for (int i = 0; i < 64 * 64; ++i)
    {
        const float k = (pTable[i] + 0.5f) * 255.0f;
        ASSERT_NEAR(k, std::round(k), 1e-3f) << i;
    }

    EXPECT_NEAR(m_model.SampleRoughness(-2, 99, 0.0f, 0.0f), 0.5f + 0.5f * 0.00196081f, 1e-6f);
    const float fInside = m_model.SampleRoughness(-2, 0, 0.25f, 0.1f);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(-2, 0, 1.25f, 0.1f), fInside);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(-2, 0, -0.25f, 0.1f), m_model.SampleRoughness(-2, 0, 0.75f, 0.1f));
    // Just below 1 and non-finite coordinates stay inside the table.
    EXPECT_GE(m_model.SampleRoughness(-2, 0, std::nextafter(1.0f, 0.0f), -1e-9f), 0.0f);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(-2, 0, std::numeric_limits<float>::quiet_NaN(), 0.0f),
                    m_model.SampleRoughness(-2, 0, 0.0f, 0.0f));
}

TEST_F(TreeModelAssetRefresh, RoughnessMapsAndMissingAssets)
{
    std::string strName = "Bark";
    const int nIndex = m_model.GetAssets().AddRoughness(strName, 3);
    CAssets::SRoughness& sMap = m_model.GetAssets().m_asRoughness[static_cast<size_t>(nIndex)];
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(3, 0, 0.3f, 0.3f), 0.5f); // not loaded
    sMap.ImageData = new float[1]{0.8f};
    sMap.ImageWidth = sMap.ImageHeight = 1;
    for (float u : {0.0f, 0.4f, 0.99f, -3.7f})
        EXPECT_FLOAT_EQ(m_model.SampleRoughness(3, 0, u, u * 2.0f), 0.8f) << u;
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(4, 0, 0.3f, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(-3, 12345, 0.3f, 0.3f), 0.5f);

    // 2 x 1: halfway between the columns, wrapping back to the first after the last.
    sMap.ImageData = new float[2]{0.0f, 1.0f};
    sMap.ImageWidth = 2;
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(3, 0, 0.25f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(3, 0, 0.75f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(m_model.SampleRoughness(3, 0, 0.5f, 0.0f), 1.0f);
}
