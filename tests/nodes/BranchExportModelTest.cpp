// A tree computed through the tree model and exported: the trunk's skin item, the branches' items, the
// leaves below them and the batches the export preparation makes of them.
#include "BranchSkinChecks.h"
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// The bones the trunk's vertices may be bound to: its own, and the root's (0) at its base.
std::set<int32_t> TrunkBoneIds(const CBranchNode& trunk)
{
    std::set<int32_t> setBones = {0};
    for (const SBone& sBone : trunk.m_sSkin.m_vecBones)
        setBones.insert(sBone.m_nID);
    return setBones;
}
} // namespace

namespace
{
// Sets a generator property by name: a curve property's value (variance 0), else the plain value.
void SetBranchExportModelValue(CGenerator& generator, const char* szName, float fValue)
{
    OxaProperty* pProperty = generator.FindProperty(szName);
    ASSERT_NE(pProperty, nullptr) << szName;
    if (pProperty->IsSplineProperty())
    {
        auto* pCurve = static_cast<CSplineProperty*>(pProperty);
        pCurve->m_fValue = fValue;
        pCurve->m_fVariance = 0.0f;
        pCurve->NotifyValuesChanged();
    }
    else
        pProperty->SetAsFloat(fValue);
}

// The generators' clock: their time-seeded defaults (seeds among them) come out the same in every run.
int64_t g_nBranchExportModelClock = 4321;
int64_t BranchExportModelClock()
{
    return g_nBranchExportModelClock;
}

// A tree with a trunk generator set up for a 7-ring trunk of 5 radial segments on the library material
// "Bark", and a leaf-mesh generator of 20 leaves below it.
class BranchExportModel : public ::testing::Test
{
    protected:
        // The clock is set before the model (and its root generator) is made.
        explicit BranchExportModel(int64_t nClock = 4321)
            : m_pfnPreviousClock((g_nBranchExportModelClock = nClock, CGenerator::SetTimeSource(&BranchExportModelClock)))
        {
        }
        ~BranchExportModel() override
        {
            CGenerator::SetTimeSource(m_pfnPreviousClock);
            g_nBranchExportModelClock = 4321;
        }

        void SetUp() override
        {
            std::string strBark = "Bark";
            CAssets& assets = m_model.GetAssets();
            m_nBark = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strBark, -1))].ID;
            m_pTrunk = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            ASSERT_NE(m_pTrunk, nullptr);
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), m_pTrunk);
            m_pTrunk->SetLevel(1);
            for (const auto& [szName, fValue] :
                 {std::pair{"Segments:Length:Absolute", 6.0f}, std::pair{"Segments:Length: + Relative", 0.0f},
                  std::pair{"Segments:Radial:Absolute", 5.0f}, std::pair{"Segments:Radial: + Relative", 0.0f},
                  std::pair{"Spine:Length:+ % of parent", 0.0f}, std::pair{"Skin:Radius:Absolute", 1.0f},
                  std::pair{"Skin:Radius:+ % of parent", 0.0f}})
                SetBranchExportModelValue(*m_pTrunk, szName, fValue);
            auto* pMaterials =
                dynamic_cast<OxaMultiProperty*>(m_pTrunk->GetDerivedProperties()[BranchProperty::eMaterialsBranch]);
            ASSERT_NE(pMaterials, nullptr);
            if (pMaterials->GetEntryCount() == 0)
            {
                ASSERT_NE(pMaterials->AppendEntry(), nullptr);
            }
            pMaterials->GetChildProperty(0, 0)->SetInt(m_nBark);

            m_pLeaves = CreateGenerator(&m_model, m_model.GetNodeTemplate("Leaf Mesh"));
            ASSERT_NE(m_pLeaves, nullptr);
            LinkGenerators(&m_model, m_pTrunk, m_pLeaves);
            m_pLeaves->SetLevel(2);
            m_pLeaves->FindProperty("Generation:Mode")->SetInt(0);  // Classic
            m_pLeaves->FindProperty("Generation:Style")->SetInt(0); // Absolute
            SetBranchExportModelValue(*m_pLeaves, "Generation:Frequency", 20.0f);
        }

        std::vector<CBranchNode*> Branches(const CGenerator& generator) const
        {
            return CSampleTreeKit::BranchNodes(generator);
        }

        // Every branch of the generators adds its skins to a geometry of level 0: one item per branch with
        // a skin, on that branch's level-0 skin and material, every trunk vertex on one of the trunk's bones (or the
        // root's). Answers the
        // number of branches with a skin.
        size_t ExpectOneItemPerBranch(const std::vector<CGenerator*>& vecGenerators)
        {
            CTreeGeometry geometry(&m_model, SExportSettings());
            size_t nSkinned = 0;
            for (const CGenerator* pGenerator : vecGenerators)
                for (CBranchNode* pBranch : Branches(*pGenerator))
                {
                    const size_t nBefore = geometry.Items.size();
                    pBranch->AddToGeometry(&geometry);
                    geometry.RunDeferredVertexWork(); // the bone stamps, as the model's pass ends
                    const CSkin& skin = pBranch->m_sSkin.m_cSkin;
                    if (skin.m_uiNumIndices < 3 || !pBranch->IsShownWithAncestors(false))
                    {
                        EXPECT_EQ(geometry.Items.size(), nBefore);
                        continue;
                    }
                    ++nSkinned;
                    ExpectBranchSkinSound(*pBranch, pGenerator == m_pTrunk ? "trunk" : "branch");
                    if (geometry.Items.size() != nBefore + 1)
                    {
                        ADD_FAILURE() << "a branch with a skin added " << geometry.Items.size() - nBefore << " items";
                        continue;
                    }
                    const STreeGeometryItem& sItem = *geometry.Items.back();
                    EXPECT_EQ(sItem.Owner, pBranch);
                    EXPECT_EQ(sItem.Generator, pGenerator);
                    EXPECT_EQ(sItem.Kind, eTreeGeometryBranches);
                    EXPECT_EQ(sItem.MaterialID, pBranch->m_nMaterialId);
                    EXPECT_EQ(sItem.Skin, &skin);
                    EXPECT_EQ(sItem.Skin->m_uiNumVertices, skin.m_uiNumVertices);
                    EXPECT_EQ(sItem.GetIndexCount(), static_cast<int32_t>(skin.m_uiNumIndices));
                    if (pGenerator == m_pTrunk)
                    {
                        EXPECT_EQ(sItem.MaterialID, m_nBark);
                        EXPECT_EQ(sItem.BlendSkin, nullptr);
                        const std::set<int32_t> setBones = TrunkBoneIds(*pBranch);
                        uint32_t uiOtherBones = 0;
                        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                            uiOtherBones += setBones.count(skin.m_pVertexData[i].nBoneId) == 0 ? 1u : 0u;
                        EXPECT_EQ(uiOtherBones, 0u);
                    }
                }
            return nSkinned;
        }

        CGenerator::TimeSource m_pfnPreviousClock;
        CGeneratorGroupSysApp m_sysApp; // makes the weight curves of material entries
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        int32_t m_nBark = 0;
        CGenerator* m_pTrunk = nullptr;
        CGenerator* m_pLeaves = nullptr;
};
} // namespace

TEST_F(BranchExportModel, EveryPlacedBranchAddsItsLevelZeroSkin)
{
    m_model.ComputeSynchronously(1);
    ASSERT_EQ(Branches(*m_pTrunk).size(), 1u);
    EXPECT_EQ(ExpectOneItemPerBranch({m_pTrunk}), 1u);

    CGenerator* pBranches = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    ASSERT_NE(pBranches, nullptr);
    LinkGenerators(&m_model, m_pTrunk, pBranches);
    pBranches->SetLevel(2);
    m_model.ComputeSynchronously(2);
    ASSERT_FALSE(Branches(*pBranches).empty());
    EXPECT_EQ(ExpectOneItemPerBranch({m_pTrunk, pBranches}), 2u);
}

namespace
{
// The same tree at a clock whose seeds put the one child branch at 0.994 of the trunk.
class BranchExportModelAtTheTip : public BranchExportModel
{
    protected:
        BranchExportModelAtTheTip() : BranchExportModel(2) {}
};
} // namespace

TEST_F(BranchExportModelAtTheTip, BranchAtTheTrunksTipIsRemovedAndAddsNoSkin)
{
    // Where the trunk's radius has run out, the length-to-radius kill ratio removes the branch (message 19),
    // and it adds nothing to the geometry.
    m_model.ComputeSynchronously(1);
    CGenerator* pBranches = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    ASSERT_NE(pBranches, nullptr);
    LinkGenerators(&m_model, m_pTrunk, pBranches);
    pBranches->SetLevel(2);
    m_model.ComputeSynchronously(2);
    const std::vector<CBranchNode*> vecBranches = Branches(*pBranches);
    ASSERT_EQ(vecBranches.size(), 1u);
    EXPECT_GT(vecBranches[0]->GetAbsoluteStartPercent(), 0.98f);
    EXPECT_FALSE(vecBranches[0]->IsValidPosition());
    EXPECT_TRUE(vecBranches[0]->m_vecSpine.empty());
    bool bKillRatio = false;
    for (const SMergedMessage& sMessage : pBranches->m_sMessageCollector.m_vecMergedMessages)
        bKillRatio = bKillRatio || sMessage.m_nId == 19;
    EXPECT_TRUE(bKillRatio);
    EXPECT_EQ(ExpectOneItemPerBranch({m_pTrunk, pBranches}), 1u);
}

TEST_F(BranchExportModel, TreeGeometryHoldsTheTrunkAndTheLeaves)
{
    m_model.ComputeSynchronously(1);
    ASSERT_EQ(Branches(*m_pTrunk).size(), 1u);
    CBranchNode& trunk = *Branches(*m_pTrunk).front();
    const CSkin& skin = trunk.m_sSkin.m_cSkin;
    SExportSettings sKinds; // one batch per geometry kind
    sKinds.Grouping = 2;
    CTreeGeometry geometry(&m_model, sKinds);
    m_model.BuildGeometry(geometry);

    ASSERT_EQ(skin.m_uiNumVertices, 42u); // 7 rings of 6 vertices
    EXPECT_EQ(skin.m_uiNumIndices, 180u);
    ASSERT_FALSE(geometry.Items.empty());
    std::vector<const STreeGeometryItem*> vecBranchItems;
    size_t nLeafItems = 0;
    for (const auto& pItem : geometry.Items)
    {
        if (pItem->Kind == eTreeGeometryBranches)
            vecBranchItems.push_back(pItem.get());
        else if (pItem->Kind == eTreeGeometryLeaves)
            ++nLeafItems;
    }
    ASSERT_EQ(vecBranchItems.size(), 1u);
    const STreeGeometryItem& sTrunk = *vecBranchItems.front();
    EXPECT_EQ(sTrunk.Owner, &trunk);
    EXPECT_EQ(sTrunk.Generator, m_pTrunk);
    EXPECT_EQ(sTrunk.MaterialID, m_nBark);
    EXPECT_EQ(sTrunk.Skin, &skin);
    EXPECT_EQ(sTrunk.IndexStart, -1);
    EXPECT_EQ(sTrunk.IndexEnd, -1);
    EXPECT_EQ(sTrunk.BlendSkin, nullptr);
    const std::set<int32_t> setBones = TrunkBoneIds(trunk);
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        ASSERT_EQ(setBones.count(skin.m_pVertexData[i].nBoneId), 1u) << i;
    EXPECT_EQ(nLeafItems, 20u);

    geometry.BuildMaterialTable();
    geometry.BuildBatches();
    ASSERT_EQ(geometry.RootBatch.Children.size(), 1u);
    const STreeGeometryBatch& level = *geometry.RootBatch.Children[0];
    EXPECT_EQ(level.Name, "LOD0");
    ASSERT_EQ(level.Children.size(), 2u);
    const STreeGeometryBatch& branches = *level.Children[0];
    EXPECT_EQ(branches.Name, "Branches");
    EXPECT_EQ(branches.Vertices.size(), 42u);
    EXPECT_EQ(branches.TriangleCount, 55); // 60, less the five that close the tip onto one point
    EXPECT_EQ(branches.FacesByMaterial.count(m_nBark), 1u);
    const STreeGeometryBatch& leaves = *level.Children[1];
    EXPECT_EQ(leaves.Name, "Leaves");
    EXPECT_EQ(leaves.Vertices.size(), 80u);
    EXPECT_EQ(leaves.TriangleCount, 40);
    EXPECT_EQ(leaves.FacesByMaterial.count(-1), 1u);
    geometry.CountBatches();
    EXPECT_EQ(geometry.BatchCount, 4);
}

TEST_F(BranchExportModel, SubDSkinTrunkExportsTheAttachmentsSkin)
{
    m_model.m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
    m_pTrunk->GetDerivedProperties()[BranchProperty::eSkinType]->SetInt(1);
    m_model.ComputeSynchronously(1);
    ASSERT_EQ(Branches(*m_pTrunk).size(), 1u);
    CBranchNode& trunk = *Branches(*m_pTrunk).front();
    ASSERT_TRUE(trunk.IsSubDSkin());
    ASSERT_NE(trunk.m_pSubDAttachment, nullptr);
    SExportSettings sKinds; // one batch per geometry kind
    sKinds.Grouping = 2;
    CTreeGeometry geometry(&m_model, sKinds);
    trunk.AddToGeometry(&geometry);
    for (const auto& pItem : geometry.Items)
        EXPECT_NE(pItem->Kind, eTreeGeometryBranches); // never the polygon skin of a subdivision trunk
    ASSERT_GE(trunk.m_pSubDAttachment->m_cSkin.m_uiNumIndices, 3u);
    ASSERT_EQ(geometry.Items.size(), 1u);
    EXPECT_EQ(geometry.Items[0]->Kind, eTreeGeometrySubDivBranches);
    EXPECT_EQ(geometry.Items[0]->Skin, &trunk.m_pSubDAttachment->m_cSkin);
    geometry.BuildMaterialTable();
    geometry.BuildBatches();
    ASSERT_EQ(geometry.RootBatch.Children.size(), 1u);
    ASSERT_EQ(geometry.RootBatch.Children[0]->Children.size(), 1u);
    EXPECT_EQ(geometry.RootBatch.Children[0]->Children[0]->Name, "SubDivBranches");
}
