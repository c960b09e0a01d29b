// The mesh converter's action buttons: the map export's size and its guards, the material and displacement asset
// made from the saved maps, and the three conversions through the internal node templates.
#include "EditorDocumentSysApp.h"
#include "PlacementNodeRig.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TestPictures.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CoreTables.h"

#include <QColor>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A host whose save dialog answers a file in a temporary folder and writes the maps the conversions read beside
// it, recording each save's size and what the export geometry received meanwhile.
class CConversionHost : public CEditorDocumentSysApp
{
    public:
        struct SSave
        {
                int m_nWidth;
                int m_nHeight;
                bool m_bBaking;
                size_t m_nItems;
                bool m_bBlendSkin;
                float m_afUnwrapSwitches[2];
        };
        std::string SaveNodeTexturesAs(CNode* pNode, const std::string&, int nWidth, int nHeight) override
        {
            auto* pConversion = dynamic_cast<CConversionToolsNode*>(pNode);
            CTreeGeometry geometry(&Document().GetModel(), SExportSettings());
            if (pNode != nullptr)
                pNode->AddToGeometry(&geometry);
            const auto& vecItems = geometry.Items;
            m_vecSaves.push_back({nWidth,
                                  nHeight,
                                  pConversion != nullptr && pConversion->m_bBakingMaps,
                                  vecItems.size(),
                                  !vecItems.empty() && vecItems.front()->BlendSkin != nullptr,
                                  {CTreeModel::UnwrapRenderingSwitch(0), CTreeModel::UnwrapRenderingSwitch(1)}});
            if (m_strMapName.isEmpty())
                return {};
            for (const QString& strSuffix : m_listSuffixes)
                m_folder.WriteFile(m_strMapName + strSuffix + ".png", PngBytes(4, 4, QColor(90, 90, 90)));
            return m_folder.FilePathUtf8(m_strMapName + ".png");
        }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        void SelectAssetInPane(int nKind, int nId, bool) override { m_vecSelected.emplace_back(nKind, nId); }
        void RefreshMaterialPanes() override { ++m_nPaneRefreshes; }

        CTempFolder m_folder;
        QString m_strMapName = QStringLiteral("bark"); // empty: the dialog is cancelled
        QStringList m_listSuffixes = {"", "_VertexDisplacement", "_Height"};
        bool m_bStateFlag = false;
        std::vector<SSave> m_vecSaves;
        std::vector<std::pair<int, int>> m_vecSelected;
        int m_nPaneRefreshes = 0;
};

// A model with a mesh generator (a scripted parent node of its own generator under the root) and a mesh
// converter below it, whose captured region the tests set directly: a straight spine of length 4 up the Z axis.
class ConversionActionsTest : public ::testing::Test
{
    protected:
        ConversionActionsTest()
        {
            m_host.NewDocument();
            m_host.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
            CTreeModel& model = Model();
            m_pMeshGenerator = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
            m_pMeshGenerator->SetName("Mesh");
            m_pMeshGenerator->SetLevel(2);
            LinkGenerators(&model, model.m_pRootNode->GetGenerator(), m_pMeshGenerator);
            m_pGenerator = CreateGenerator(&model, model.GetNodeTemplate("Conversion-Tools"));
            m_pGenerator->SetLevel(3);
            LinkGenerators(&model, m_pMeshGenerator, m_pGenerator);
            m_pParent = new CScriptedNode("mesh");
            m_pParent->SetGenerator(m_pMeshGenerator);
            m_pNode = new CConversionToolsNode();
            m_pNode->SetGenerator(m_pGenerator);
            m_pGenerator->AddNode(m_pNode);
            SetNodeTemplateDefaults(*m_pNode);
            m_pParent->AddChild(m_pNode);
            SetRegion(4.0f, 0.5f);
            m_pNode->m_fRegionMidRadius = 0.6f;
            m_pNode->m_fRegionRadialSpread = 0.125f;
            m_pNode->m_vRegionWeights = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
            m_pNode->SetState(CNode::c_uiStateValidPosition, true);
        }
        ~ConversionActionsTest() override
        {
            CNode::DeleteNodeTree(m_pParent, true, false);
            m_host.CloseDocument();
        }
        CTreeModel& Model() { return m_host.Document().GetModel(); }
        // A spine of two points from (1, 2, 3) straight up by the length, of the radius.
        void SetRegion(float fLength, float fRadius)
        {
            m_pNode->m_vRegionSpine.assign(2, SRegionSpinePoint());
            for (int i = 0; i < 2; ++i)
            {
                SRegionSpinePoint& p = m_pNode->m_vRegionSpine[static_cast<size_t>(i)];
                p.m_vecPosition = OxaVec3(1.0f, 2.0f, 3.0f + fLength * static_cast<float>(i));
                p.m_fArcLength = fLength * static_cast<float>(i);
                p.m_fRadius = fRadius;
                p.m_matFrame = OxaMatrix3();
            }
            m_pNode->m_vRegionSpine[0].m_matFrame.m[0] = 0.0f;
            m_pNode->m_vRegionSpine[0].m_matFrame.m[1] = 1.0f;
            m_pNode->m_vRegionSpine[0].m_matFrame.m[3] = -1.0f;
            m_pNode->m_vRegionSpine[0].m_matFrame.m[4] = 0.0f;
            m_pNode->m_fRegionRadius = fRadius;
        }
        void Press(int nRecord)
        {
            m_pNode->PerformAction(m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)],
                                   m_pGenerator->GetDerivedProperties());
        }
        // The generator's row, and the node's values from its rows as a computation takes them.
        void SetRow(int nRecord, int nValue)
        {
            m_pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]->SetClampedInt(nValue);
            m_pGenerator->ComputeNodePropertyValues(m_pNode, false, true);
        }
        CGenerator* FindGenerator(const std::string& strName)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                if (pGenerator != nullptr && pGenerator->GetName() == strName)
                    return pGenerator;
            return nullptr;
        }
        static float Value(CGenerator* pGenerator, int nRecord)
        {
            return static_cast<CSplineProperty*>(pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)))->m_fValue;
        }
        static CSplineProperty* Curve(CGenerator* pGenerator, int nRecord)
        {
            return static_cast<CSplineProperty*>(pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)));
        }
        static int Material(CGenerator* pGenerator, int nRecord)
        {
            auto* pGroup = dynamic_cast<OxaMultiProperty*>(pGenerator->GetPropertyByIndex(static_cast<uint32_t>(nRecord)));
            if (pGroup == nullptr || pGroup->GetEntryCount() == 0)
                return -100;
            return pGroup->GetEntryProperties(0)[0]->GetClampedInt();
        }
        bool IsChildOf(CGenerator* pChild, CGenerator* pParent)
        {
            std::vector<CGenerator*> vecChildren;
            Model().GetChildGenerators(pParent, vecChildren);
            return std::find(vecChildren.begin(), vecChildren.end(), pChild) != vecChildren.end();
        }

        CConversionHost m_host;
        CSysAppScope m_scope{m_host};
        CGenerator* m_pMeshGenerator = nullptr;
        CGenerator* m_pGenerator = nullptr;
        CScriptedNode* m_pParent = nullptr;
        CConversionToolsNode* m_pNode = nullptr;
};
} // namespace

TEST(RegionMapSizeTest, ResolutionAspectAndGuards)
{
    struct SCase
    {
            int m_nItem;
            float m_fRadius;
            float m_fLength;
            float m_fAspect;
            int m_nWidth;
            int m_nHeight;
    } const asCases[] = {
        // Items 0 to 4 and beyond; a region without length is square with aspect 1.
        {0, 1.0f, 0.0f, 1.0f, 512, 512},
        {1, 1.0f, 0.0f, 1.0f, 1024, 1024},
        {2, 1.0f, 0.0f, 1.0f, 2048, 2048},
        {3, 1.0f, 0.0f, 1.0f, 4096, 4096},
        {4, 1.0f, 0.0f, 1.0f, 8192, 8192},
        {5, 1.0f, 0.0f, 1.0f, 2048, 2048},
        // Long and thin (a = 0.25): R / a = 2048 exceeds R, so the width is R * R / 2048.
        {0, 1.0f, 4.0f * 6.2831853f, 0.25f, 128, 512},
        // Wide: a = 2 pi r / L = 4 gives h = 128, within R.
        {0, 4.0f, 6.2831853f, 4.0f, 512, 128},
        // Long: a = 0.5 makes h = 1024 > R, so the width is R * R / 1024 and the height R.
        {0, 1.0f, 4.0f * 3.14159265f, 0.5f, 256, 512},
        // A vanishing aspect stays finite: width at least 1.
        {0, 1.0e-30f, 6.2831853f, 1.0e-30f, 1, 512},
        // A zero radius (aspect 0) counts as aspect 1.
        {1, 0.0f, 3.0f, 1.0f, 1024, 1024},
    };
    for (const SCase& c : asCases)
    {
        float fAspect = -1.0f;
        int nWidth = -1;
        int nHeight = -1;
        CConversionToolsNode::ComputeRegionMapSize(c.m_nItem, c.m_fRadius, c.m_fLength, fAspect, nWidth, nHeight);
        SCOPED_TRACE(std::to_string(c.m_nItem) + " " + std::to_string(c.m_fRadius) + " " + std::to_string(c.m_fLength));
        EXPECT_NEAR(fAspect, c.m_fAspect, c.m_fAspect * 1e-5f);
        EXPECT_EQ(nWidth, c.m_nWidth);
        EXPECT_EQ(nHeight, c.m_nHeight);
    }
}

TEST_F(ConversionActionsTest, ExportMapsSavesTheRegionOnlyWhileBaking)
{
    SetRow(eConversionRecordActionsSettingsResolution, 1);
    // A region as wide as it is long around: 2 pi r / L = 2, so the maps are half as high.
    SetRegion(3.14159265f, 1.0f);
    std::vector<SSkinVertex> vecVertices(3);
    vecVertices[1].in_vPosition.x = 1.0f;
    vecVertices[2].in_vPosition.y = 1.0f;
    SetGeometryVertices(m_pNode->m_cRegionSkin, vecVertices, {0, 1, 2}, nullptr);
    SetGeometryVertices(m_pNode->m_cTilingSkin, vecVertices, {0, 1, 2}, nullptr);
    CTreeModel::UnwrapRenderingSwitch(0) = 0.0f;
    CTreeModel::UnwrapRenderingSwitch(1) = 0.0f;
    Press(eConversionRecordActionsExportMaps);
    ASSERT_EQ(m_host.m_vecSaves.size(), 1u);
    // The unwrap preview renders with both switches on; the second goes off after the bake, the first stays on.
    EXPECT_EQ(m_host.m_vecSaves[0].m_afUnwrapSwitches[0], 1.0f);
    EXPECT_EQ(m_host.m_vecSaves[0].m_afUnwrapSwitches[1], 1.0f);
    EXPECT_EQ(CTreeModel::UnwrapRenderingSwitch(0), 1.0f);
    EXPECT_EQ(CTreeModel::UnwrapRenderingSwitch(1), 0.0f);
    EXPECT_EQ(ShaderBlockFloat(474), 1.0f);
    EXPECT_EQ(ShaderBlockFloat(475), 0.0f);
    EXPECT_EQ(m_host.m_vecSaves[0].m_nWidth, 1024);
    EXPECT_EQ(m_host.m_vecSaves[0].m_nHeight, 512);
    EXPECT_TRUE(m_host.m_vecSaves[0].m_bBaking);
    EXPECT_EQ(m_host.m_vecSaves[0].m_nItems, 1u);
    EXPECT_TRUE(m_host.m_vecSaves[0].m_bBlendSkin);
    EXPECT_NEAR(m_pNode->m_fMapAspect, 2.0f, 1e-5f);
    EXPECT_FALSE(m_pNode->m_bBakingMaps);
    EXPECT_TRUE(Model().GetAssets().m_asMaterials.empty());

    // Outside the export the region does not reach export geometry.
    CTreeGeometry geometry(&Model(), SExportSettings());
    m_pNode->AddToGeometry(&geometry);
    EXPECT_TRUE(geometry.Items.empty());
}

TEST_F(ConversionActionsTest, GuardsOfTheExport)
{
    // A second node and neither selected: the alert, nothing saved.
    auto* pSecond = new CConversionToolsNode();
    pSecond->SetGenerator(m_pGenerator);
    m_pGenerator->AddNode(pSecond);
    SetNodeTemplateDefaults(*pSecond);
    m_pParent->AddChild(pSecond);
    CTreeModel::UnwrapRenderingSwitch(0) = 0.0f;
    CTreeModel::UnwrapRenderingSwitch(1) = 0.0f;
    Press(eConversionRecordActionsMakeNewMaterial);
    EXPECT_TRUE(m_host.m_vecSaves.empty());
    // No bake, so the unwrap preview's switches stay as they were.
    EXPECT_EQ(CTreeModel::UnwrapRenderingSwitch(0), 0.0f);
    EXPECT_EQ(CTreeModel::UnwrapRenderingSwitch(1), 0.0f);
    EXPECT_EQ(m_host.GetPrintedText(), "<alert>This generator has created multiple stitches.  Please select a single "
                                       "stitch in node editing mode to generate textures.\n");
    // Selected in node editing, it exports.
    m_host.SetEditMode(1, 0.0f);
    m_pNode->SetSelected(true);
    Press(eConversionRecordActionsExportMaps);
    EXPECT_EQ(m_host.m_vecSaves.size(), 1u);

    // Nothing at all while the state flag is set, or while a document loads.
    m_host.m_bStateFlag = true;
    Press(eConversionRecordActionsExportMaps);
    m_host.m_bStateFlag = false;
    EXPECT_EQ(m_host.m_vecSaves.size(), 1u);
    // Another row does nothing.
    Press(eConversionRecordActionsSettingsResolution);
    EXPECT_EQ(m_host.m_vecSaves.size(), 1u);
}

TEST_F(ConversionActionsTest, MakeNewMaterialBuildsTheMaterialAndTheDisplacementAsset)
{
    m_pNode->m_bHeightInMaterial = false;
    Press(eConversionRecordActionsMakeNewMaterial);
    const CAssets& assets = Model().GetAssets();
    ASSERT_EQ(assets.m_asMaterials.size(), 1u);
    EXPECT_EQ(assets.m_asMaterials[0].Name, "bark");
    EXPECT_EQ(assets.m_asMaterials[0].Maps[eChannelHeight].TexFilename, m_host.m_folder.FilePathUtf8("bark_Height.png"));
    ASSERT_EQ(assets.m_asRoughness.size(), 1u);
    EXPECT_EQ(assets.m_asRoughness[0].Name, "bark");

    // With the height in the material no displacement asset is made.
    m_host.m_strMapName = "moss";
    m_pNode->m_bHeightInMaterial = true;
    Press(eConversionRecordActionsMakeNewMaterial);
    EXPECT_EQ(assets.m_asMaterials.size(), 2u);
    EXPECT_EQ(assets.m_asRoughness.size(), 1u);
    // A cancelled save makes nothing.
    m_host.m_strMapName.clear();
    Press(eConversionRecordActionsMakeNewMaterial);
    EXPECT_EQ(assets.m_asMaterials.size(), 2u);
}

TEST_F(ConversionActionsTest, ConvertToTrunkMakesTheTrunkUnderTheRoot)
{
    SetRow(eConversionRecordActionsSettingsSegmentStyle, 1); // "Height based"
    m_pNode->m_bHeightInMaterial = false;
    const size_t nBefore = Model().m_vecGenerators.size();
    Press(eConversionRecordActionsConvertToTrunk);
    ASSERT_EQ(Model().m_vecGenerators.size(), nBefore + 1);
    CGenerator* pTrunk = Model().m_vecGenerators.back();
    EXPECT_EQ(pTrunk->GetName(), "Trunk");
    EXPECT_EQ(pTrunk->GetLevel(), 1);
    EXPECT_TRUE(IsChildOf(pTrunk, Model().m_pRootNode->GetGenerator()));
    EXPECT_FLOAT_EQ(Value(pTrunk, eBranchRecordSpineLengthAbsolute), 4.0f);
    EXPECT_FLOAT_EQ(Value(pTrunk, eBranchRecordSkinRadiusAbsolute), 0.6f);
    EXPECT_FLOAT_EQ(Value(pTrunk, eBranchRecordDisplacementAmount), 0.125f);
    const CAssets& assets = Model().GetAssets();
    ASSERT_EQ(assets.m_asMaterials.size(), 1u);
    ASSERT_EQ(assets.m_asRoughness.size(), 1u);
    EXPECT_EQ(Material(pTrunk, eBranchRecordMaterialsBranch), assets.m_asMaterials[0].ID);
    EXPECT_EQ(pTrunk->GetPropertyByIndex(eBranchRecordDisplacementSource)->GetClampedInt(), assets.m_asRoughness[0].ID);
    // The profiles pass through the weights: along the length as they are, around it half-way to 1.
    for (int i = 0; i < 10; ++i)
    {
        const float x = static_cast<float>(i) / 9.0f;
        const float w = 0.1f * static_cast<float>(i + 1);
        EXPECT_NEAR(Curve(pTrunk, eBranchRecordSegmentsLengthAbsolute)->GetProfileValue(x), w, 1e-3f) << i;
        EXPECT_NEAR(Curve(pTrunk, eBranchRecordSegmentsRadialAbsolute)->GetProfileValue(x), w * 0.5f + 0.5f, 1e-3f) << i;
    }
    ASSERT_EQ(m_host.m_vecSelected.size(), 1u);
    EXPECT_EQ(m_host.m_vecSelected[0], std::make_pair(1, assets.m_asMaterials[0].ID));
    EXPECT_GE(m_host.m_nPaneRefreshes, 1);
}

TEST_F(ConversionActionsTest, ConvertToBranchMakesALooseBranch)
{
    m_pNode->m_bHeightInMaterial = true;
    // The blend source does not matter here.
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendFromAbove;
    const size_t nBefore = Model().m_vecGenerators.size();
    Press(eConversionRecordActionsConvertToBranch);
    ASSERT_EQ(Model().m_vecGenerators.size(), nBefore + 1);
    CGenerator* pBranch = Model().m_vecGenerators.back();
    EXPECT_EQ(pBranch->GetName(), "Branch");
    EXPECT_EQ(pBranch->GetLevel(), 1);
    EXPECT_FALSE(IsChildOf(pBranch, Model().m_pRootNode->GetGenerator()));
    // The radius is aspect x L / 2 pi, which is the region's radius.
    EXPECT_NEAR(Value(pBranch, eBranchRecordSkinRadiusAbsolute), 0.5f, 1e-5f);
    EXPECT_EQ(pBranch->GetPropertyByIndex(eBranchRecordDisplacementSource)->GetClampedInt(), -3);
    EXPECT_TRUE(Model().GetAssets().m_asRoughness.empty());
    // "Uniform" segments leave the profile curves alone.
    EXPECT_EQ(Curve(pBranch, eBranchRecordSegmentsLengthAbsolute)->GetProfileValue(0.0f),
              Curve(pBranch, eBranchRecordSegmentsLengthAbsolute)->GetProfileValue(1.0f));
}

TEST_F(ConversionActionsTest, CancelledSavesAndMissingTemplates)
{
    const size_t nBefore = Model().m_vecGenerators.size();
    m_host.m_strMapName.clear();
    for (int nRecord : {eConversionRecordActionsConvertToTrunk, eConversionRecordActionsConvertToBranch,
                        eConversionRecordActionsConvertInPlace})
        Press(nRecord);
    EXPECT_EQ(Model().m_vecGenerators.size(), nBefore);
    EXPECT_TRUE(Model().GetAssets().m_asMaterials.empty());
    EXPECT_FALSE(m_pGenerator->IsHidden());

    // Without the templates the trunk still keeps its material and displacement; the branch makes nothing.
    m_host.m_strMapName = "bark";
    m_host.m_strApplicationDir = m_host.m_folder.FilePathUtf8("nowhere");
    m_pNode->m_bHeightInMaterial = false;
    Press(eConversionRecordActionsConvertToBranch);
    EXPECT_TRUE(Model().GetAssets().m_asMaterials.empty());
    EXPECT_TRUE(Model().GetAssets().m_asRoughness.empty());
    Press(eConversionRecordActionsConvertToTrunk);
    EXPECT_EQ(Model().m_vecGenerators.size(), nBefore);
    EXPECT_EQ(Model().GetAssets().m_asMaterials.size(), 1u);
    EXPECT_EQ(Model().GetAssets().m_asRoughness.size(), 1u);
    // A missing displacement file gives -2.
    m_host.m_listSuffixes = {""};
    m_host.m_strMapName = "moss";
    EXPECT_EQ(m_pNode->CreateDisplacementAsset(m_host.m_folder.FilePathUtf8("moss.png")), -2);
}

TEST_F(ConversionActionsTest, ConvertInPlaceNeedsTheBlendFromBelow)
{
    for (int nSource : {CConversionToolsNode::eBlendFromAbove, CConversionToolsNode::eBlendCustomPoint,
                        CConversionToolsNode::eBlendDisabled})
    {
        m_pNode->m_eBlendSource = nSource;
        Press(eConversionRecordActionsConvertInPlace);
    }
    const auto vecBoxes = m_host.GetMessageBoxes();
    ASSERT_EQ(vecBoxes.size(), 3u);
    EXPECT_EQ(vecBoxes[0].m_strKind, "warning");
    EXPECT_EQ(vecBoxes[0].m_strText,
              "The blend source must be set to 'From below' in oder to perform a 'convert in place' action.");
    EXPECT_TRUE(m_host.m_vecSaves.empty());
    EXPECT_FALSE(m_pGenerator->IsHidden());
}

TEST_F(ConversionActionsTest, ConvertInPlaceReplacesTheRegionByAStitchAndItsBranch)
{
    ClearPendingStitchAnchor();
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendFromBelow;
    SetRow(eConversionRecordActionsSettingsTargetPolygons, 1000);
    const size_t nBefore = Model().m_vecGenerators.size();
    Press(eConversionRecordActionsConvertInPlace);
    ASSERT_EQ(Model().m_vecGenerators.size(), nBefore + 2);
    CGenerator* pStitch = FindGenerator("Stitch");
    CGenerator* pBranch = FindGenerator("Branch");
    ASSERT_NE(pStitch, nullptr);
    ASSERT_NE(pBranch, nullptr);
    // The mesh generator is at level 2: the stitch below it, the branch below the stitch.
    EXPECT_EQ(pStitch->GetLevel(), 3);
    EXPECT_EQ(pBranch->GetLevel(), 4);
    EXPECT_TRUE(IsChildOf(pStitch, m_pMeshGenerator));
    EXPECT_FALSE(IsChildOf(pStitch, Model().m_pRootNode->GetGenerator()));
    EXPECT_TRUE(IsChildOf(pBranch, pStitch));
    EXPECT_TRUE(pStitch->m_bEverBeenLinked);
    EXPECT_EQ(pStitch->GetPropertyByIndex(StitchProperty::eInPlace)->GetClampedInt(), 1);
    const int nMaterial = Model().GetAssets().m_asMaterials.at(0).ID;
    EXPECT_EQ(Material(pStitch, StitchProperty::eBandMaterial), nMaterial);
    EXPECT_EQ(Material(pBranch, eBranchRecordMaterialsBranch), nMaterial);
    // sqrt(1000 x 0.5 / a) / (4 / 0.6) with the export's aspect a = 2 pi 0.5 / 4.
    EXPECT_NEAR(m_pNode->m_fMapAspect, 6.2831853f * 0.5f / 4.0f, 1e-5f);
    EXPECT_NEAR(Value(pBranch, eBranchRecordSegmentsLengthPlusRelative),
                std::sqrt(500.0 / (6.2831853 * 0.5 / 4.0)) / (4.0 / 0.6), 1e-3);
    EXPECT_TRUE(m_pGenerator->IsHidden());
    EXPECT_GE(m_host.CountServiceCalls("InvalidateGeneration(1,0)"), 1);

    // The anchor: the region's first point and frame, for this stitch generator only.
    const SPendingStitchAnchor& sAnchor = PendingStitchAnchor();
    EXPECT_EQ(sAnchor.m_ucValid, 1);
    EXPECT_EQ(sAnchor.m_guidGenerator, pStitch->GetGuid());
    ExpectVectorNear(sAnchor.m_vecPosition, OxaVec3(1.0f, 2.0f, 3.0f), 1e-6f, "anchor position");
    EXPECT_EQ(sAnchor.m_matFrame.m[1], 1.0f);
    EXPECT_EQ(sAnchor.m_matFrame.m[3], -1.0f);
    ClearPendingStitchAnchor();
}

TEST_F(ConversionActionsTest, ConvertInPlaceWritesNoSegmentValueThatIsNotFinite)
{
    m_pNode->m_eBlendSource = CConversionToolsNode::eBlendFromBelow;
    m_pNode->m_fRegionMidRadius = 0.0f;
    // Without a valid region the anchor is left alone.
    m_pNode->SetState(CNode::c_uiStateValidPosition, false);
    ClearPendingStitchAnchor();
    Press(eConversionRecordActionsConvertInPlace);
    CGenerator* pBranch = FindGenerator("Branch");
    ASSERT_NE(pBranch, nullptr);
    EXPECT_TRUE(std::isfinite(Value(pBranch, eBranchRecordSegmentsLengthPlusRelative)));
    EXPECT_EQ(PendingStitchAnchor().m_ucValid, 0);
}
