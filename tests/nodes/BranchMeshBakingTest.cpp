// The branch mesh node's bake buttons: one mesh at a time from a selected generator, the map size from the largest
// material map by "Tools:Resolution", the mesh and its bake-style stitches handed to the map saving in child
// order with their baking flags raised for the call only, the progress lines, and the lightmap weight's reset.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "GeneratorGroupSysApp.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/StitchBaking.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <QColor>
#include <gtest/gtest.h>

#include <memory>

namespace
{
// A host whose map saving records what it was given and what the baking state was meanwhile, and answers the
// file name it is told to (empty: a cancelled dialog); it makes list entries' curves as the application does.
class CBakingSysApp : public CGeneratorGroupSysApp
{
    public:
        std::string SaveNodeListTextures(const std::vector<CNode*>& vecNodes, float fWidth, float fHeight) override
        {
            ++m_nSaves;
            m_vecNodes = vecNodes;
            m_fWidth = fWidth;
            m_fHeight = fHeight;
            m_bBakingDuringSave = IsStitchBakingActive();
            m_bMeshFlagDuringSave = m_pMesh != nullptr && (m_pMesh->m_uiMeshFlags & CBranchMeshNode::c_uiFlagBaking) != 0;
            return m_strAnswer;
        }
        bool IsLoadingDocument() override { return m_bLoading; }
        void SelectAssetInPane(int nKind, int nId, bool bFlag) override { m_vecSelected.push_back({nKind, nId}); }
        void RefreshMaterialPanes() override { ++m_nPaneRefreshes; }

        int m_nSaves = 0;
        std::vector<CNode*> m_vecNodes;
        float m_fWidth = -1.0f;
        float m_fHeight = -1.0f;
        bool m_bBakingDuringSave = false;
        bool m_bMeshFlagDuringSave = false;
        CBranchMeshNode* m_pMesh = nullptr;
        std::string m_strAnswer;
        bool m_bLoading = false;
        std::vector<std::pair<int, int>> m_vecSelected;
        int m_nPaneRefreshes = 0;
};

class BranchMeshBakingTest : public ::testing::Test
{
    protected:
        BranchMeshBakingTest()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            m_pGenerator->AddNode(&m_node);
            m_sysApp.m_pMesh = &m_node;
            // A material whose largest map is 2048 x 1024 (a smaller one before it, a narrower one after it).
            std::string strName = "mesh material";
            CAssets& assets = m_model.GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.Maps[0].TexSizeX = 512.0f;
            sMaterial.Maps[0].TexSizeY = 512.0f;
            sMaterial.Maps[2].TexSizeX = 2048.0f;
            sMaterial.Maps[2].TexSizeY = 1024.0f;
            sMaterial.Maps[5].TexSizeX = 1024.0f;
            sMaterial.Maps[5].TexSizeY = 4096.0f;
            m_node.m_nMaterialId = sMaterial.ID;
        }
        ~BranchMeshBakingTest() override
        {
            for (const std::unique_ptr<CStitchNode>& p : m_vecStitches)
                p->LinkTo(nullptr, true);
            m_pGenerator->m_vecNodes.clear();
            m_node.DeleteNodeEditProperties();
        }
        // A stitch child of the mesh, in bake style when bBaked (its bake skin holds a triangle).
        CStitchNode& AddStitch(bool bBaked)
        {
            m_vecStitches.push_back(std::make_unique<CStitchNode>());
            CStitchNode& stitch = *m_vecStitches.back();
            if (bBaked)
                stitch.m_skinBakeMapped.SetTriangleIndexCount(3);
            m_node.AddChild(&stitch);
            return stitch;
        }
        static void SetEdit(CNode& node, int nRecord, int32_t nOffset)
        {
            SNodeEdit sEdit;
            sEdit.nOffset = nOffset;
            node.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(node.m_aEdits.size());
            node.m_aEdits.push_back(sEdit);
        }
        OxaProperty* GeneratorProperty(int nRecord) const { return m_pGenerator->GetDerivedProperties()[nRecord]; }
        std::string Printed() const
        {
            std::string s;
            for (const std::string& t : m_sysApp.GetPrints())
                s += t;
            return s;
        }

        CBakingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CBranchMeshNode m_template;
        CBranchMeshNode m_node;
        std::vector<std::unique_ptr<CStitchNode>> m_vecStitches;
};
} // namespace

TEST_F(BranchMeshBakingTest, ASelectedGeneratorOfTwoMeshesBakesNothing)
{
    CBranchMeshNode other;
    other.SetGenerator(m_pGenerator.get());
    m_pGenerator->AddNode(&other);
    m_pGenerator->SetSelected(true);
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    for (int nRecord : {eBranchMeshRecordBakeStitchToolsExportMapsOnly,
                        eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial})
    {
        EXPECT_TRUE(m_node.IsActionTarget(GeneratorProperty(nRecord), vecProperties));
        m_node.PerformAction(GeneratorProperty(nRecord), vecProperties);
    }
    EXPECT_EQ(m_sysApp.m_nSaves, 0);
    EXPECT_EQ(Printed(), "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, select a "
                         "mesh, and then generate the maps for it.\n"
                         "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, select a "
                         "mesh, and then generate the materials for it.\n");
    EXPECT_FALSE(m_node.IsActionTarget(GeneratorProperty(eBranchMeshRecordToolsResolution), vecProperties));
    // Not selected, the generator bakes its first mesh.
    m_pGenerator->SetSelected(false);
    m_node.PerformAction(GeneratorProperty(eBranchMeshRecordBakeStitchToolsExportMapsOnly), vecProperties);
    EXPECT_EQ(m_sysApp.m_nSaves, 1);
    m_pGenerator->m_vecNodes.pop_back();
}

TEST_F(BranchMeshBakingTest, TheMeshAndItsBakedStitchesAreSavedAtTheResolutionsSize)
{
    AddStitch(true);
    AddStitch(false);
    AddStitch(true);
    // "Original", "Half", "Quarter", "Eighth".
    const float afScales[] = {1.0f, 0.5f, 0.25f, 0.125f};
    for (int nResolution = 0; nResolution < 4; ++nResolution)
        for (const char* szAnswer : {"", "/tmp/maps/bark.png"})
        {
            SCOPED_TRACE(testing::Message() << nResolution << " '" << szAnswer << "'");
            m_node.SetPropertyInt(eBranchMeshRecordToolsResolution, nResolution);
            m_sysApp.m_strAnswer = szAnswer;
            m_sysApp.Clear();
            EXPECT_EQ(m_node.BakeStitchMaps(), szAnswer);
            EXPECT_EQ(m_sysApp.m_fWidth, 2048.0f * afScales[nResolution]);
            EXPECT_EQ(m_sysApp.m_fHeight, 1024.0f * afScales[nResolution]);
            ASSERT_EQ(m_sysApp.m_vecNodes.size(), 3u);
            EXPECT_EQ(m_sysApp.m_vecNodes[0], &m_node);
            EXPECT_EQ(m_sysApp.m_vecNodes[1], m_vecStitches[0].get());
            EXPECT_EQ(m_sysApp.m_vecNodes[2], m_vecStitches[2].get());
            // The baking state holds for the call only, a cancelled one too.
            EXPECT_TRUE(m_sysApp.m_bBakingDuringSave);
            EXPECT_TRUE(m_sysApp.m_bMeshFlagDuringSave);
            EXPECT_FALSE(IsStitchBakingActive());
            EXPECT_EQ(m_node.m_uiMeshFlags & CBranchMeshNode::c_uiFlagBaking, 0);
            EXPECT_FALSE(m_vecStitches[0]->m_bBaking);
            EXPECT_EQ(Printed(), "\nBaking stitches...\nDone.\n\n");
        }
    // A node edit of the resolution wins over the generator's value.
    m_node.SetPropertyInt(eBranchMeshRecordToolsResolution, 0);
    SetEdit(m_node, eBranchMeshRecordToolsResolution, 3 + 1);
    m_node.BakeStitchMaps();
    EXPECT_EQ(m_sysApp.m_fWidth, 256.0f);
}

TEST_F(BranchMeshBakingTest, AMaterialWithoutSizedMapsBakesNothing)
{
    for (SMaterialMap& sMap : m_model.GetAssets().FindMaterial(m_node.m_nMaterialId)->Maps)
        sMap.TexSizeX = sMap.TexSizeY = 0.0f;
    m_sysApp.m_strAnswer = "/tmp/maps/bark.png";
    EXPECT_EQ(m_node.BakeStitchMaps(), "");
    EXPECT_EQ(m_sysApp.m_nSaves, 0);
    const std::string strPrinted = Printed();
    EXPECT_NE(strPrinted.find("<warning>"), std::string::npos) << strPrinted;
    EXPECT_FALSE(IsStitchBakingActive());
    // No material at all.
    m_node.m_nMaterialId = 12345;
    EXPECT_EQ(m_node.BakeStitchMaps(), "");
    EXPECT_EQ(m_sysApp.m_nSaves, 0);
}

TEST_F(BranchMeshBakingTest, TheButtonsWaitWhileADocumentLoadsOrASnapshotIsRestored)
{
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    m_sysApp.m_bLoading = true;
    m_node.PerformAction(GeneratorProperty(eBranchMeshRecordBakeStitchToolsExportMapsOnly), vecProperties);
    m_sysApp.m_bLoading = false;
    m_sysApp.m_bRestoring = true;
    m_node.PerformAction(GeneratorProperty(eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial), vecProperties);
    EXPECT_EQ(m_sysApp.m_nSaves, 0);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(BranchMeshBakingTest, LightmapWeightResetAndDefaultCurve)
{
    // A node edit of the weight is reset with an undo step; an unmodified node records none.
    SetEdit(m_node, eBranchMeshRecordLightmapWeight, 0);
    ASSERT_TRUE(m_node.IsPropertyModified(eBranchMeshRecordLightmapWeight));
    m_node.ResetLightmapScalars();
    EXPECT_FALSE(m_node.IsPropertyModified(eBranchMeshRecordLightmapWeight));
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "reset lightmap scalars");
    m_node.ResetLightmapScalars();
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);

    auto* pWeight = dynamic_cast<CSplineProperty*>(GeneratorProperty(eBranchMeshRecordLightmapWeight));
    ASSERT_NE(pWeight, nullptr);
    m_node.ResetLightmapWeightProperty(m_pGenerator->GetDerivedProperties());
    EXPECT_FLOAT_EQ(pWeight->m_fValue, 1.0f);
}

TEST_F(BranchMeshBakingTest, TheBakedMapsBecomeANewMaterialOnTheRenderMaterialList)
{
    // The maps the bake wrote, in a folder whose name holds a dot.
    CTempFolder folder;
    const QString strSub = QStringLiteral("maps.v2/");
    for (const char* szName : {"bark.png", "bark_Opacity.png", "bark_NRM.png", "bark_Height.png", "bark_Roughness.png",
                               "bark_Gloss.png", "bark_SubsurfaceAmount.png"})
        folder.WriteFile(strSub + QString::fromUtf8(szName), PngBytes(4, 4, QColor(128, 128, 128)));
    const std::string strBark = folder.FilePathUtf8(strSub + QStringLiteral("bark.png"));
    CAssets& assets = m_model.GetAssets();

    // A cancelled save makes nothing.
    const size_t nMaterials = assets.m_asMaterials.size();
    m_sysApp.m_strAnswer.clear();
    EXPECT_EQ(m_node.CreateStitchMaterial(), 0);
    EXPECT_EQ(assets.m_asMaterials.size(), nMaterials);
    EXPECT_TRUE(m_sysApp.m_vecSelected.empty());

    // From the generator's button: the material goes into the first "Mesh:Render Material" entry, made when the
    // list has none.
    m_sysApp.m_strAnswer = strBark;
    auto* pList = dynamic_cast<OxaMultiProperty*>(GeneratorProperty(eBranchMeshRecordMeshRenderMaterial));
    ASSERT_NE(pList, nullptr);
    while (pList->GetEntryCount() > 0)
        pList->RemoveEntry(0);
    m_node.PerformAction(GeneratorProperty(eBranchMeshRecordBakeStitchToolsCreateAndAssignNewMaterial),
                         m_pGenerator->GetDerivedProperties());
    ASSERT_EQ(assets.m_asMaterials.size(), nMaterials + 1);
    const CAssets::SMaterial& sMaterial = assets.m_asMaterials.back();
    EXPECT_EQ(sMaterial.Name, "bark");
    const auto File = [&](EMaterialChannel e) { return sMaterial.Maps[e].TexFilename; };
    EXPECT_EQ(File(eChannelColor), strBark);
    EXPECT_EQ(File(eChannelOpacity), folder.FilePathUtf8(strSub + QStringLiteral("bark_Opacity.png")));
    EXPECT_EQ(File(eChannelNormal), folder.FilePathUtf8(strSub + QStringLiteral("bark_NRM.png")));
    EXPECT_EQ(File(eChannelHeight), folder.FilePathUtf8(strSub + QStringLiteral("bark_Height.png")));
    // Both roughness and gloss: the gloss map wins and the channel is gloss again.
    EXPECT_EQ(File(eChannelGloss), folder.FilePathUtf8(strSub + QStringLiteral("bark_Gloss.png")));
    EXPECT_FALSE(sMaterial.Maps[eChannelGloss].TexInvert);
    EXPECT_EQ(File(eChannelAO), "");
    ASSERT_EQ(pList->GetEntryCount(), 1);
    EXPECT_EQ(pList->GetChildProperty(0, 0)->GetInt(), sMaterial.ID);
    ASSERT_EQ(m_sysApp.m_vecSelected.size(), 1u);
    EXPECT_EQ(m_sysApp.m_vecSelected[0], std::make_pair(1, sMaterial.ID));
    EXPECT_EQ(m_sysApp.m_nPaneRefreshes, 1);
}
