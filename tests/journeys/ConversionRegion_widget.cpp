// A user opens a model whose trunk is a straight tube mesh with a mesh converter under it, its dots on the tube's
// axis, and selects the converter in the generation editor: the view shows the captured region as a pink tube
// about the trunk and the preview panel in its lower left corner, the unwrapped bark grey inside its black
// frame. With the blend source "Disabled" in the property pane the orange wire of the tile's blend goes from the
// view. A converter hung under a leaf generator says in the window's messages that its parent must be a mesh.
#include "BranchMeshTube.h"
#include "JourneyFixture.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "forces/TopoHelper.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ErrorDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <algorithm>

using ConversionRegionJourney = CJourneyTest;

namespace
{
const QColor c_colorRegion(255, 153, 204);   // the region's tube
const QColor c_colorBark(153, 153, 153);     // the unwrapped region in the preview
const QColor c_colorBlendWire(255, 191, 64); // the tile's blend in the view

QString RegionJourneyFolder()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/conversion-region";
    QDir().mkpath(strFolder);
    return strFolder;
}

CGenerator* RegionJourneyConverters(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsConversionToolsType())
            return pGenerator;
    return nullptr;
}

// The straight tube (radius 1, 12 long, 64 around) as the branch-mesh trunk, a converter under it with B at
// 20 % and T at 80 % of the tube's axis (set as the dot handles set them, on the computed tree).
bool WriteTubeTrunkConverterModel(const QString& strPath)
{
    CTreeDocument document;
    CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
    const int32_t nTube = AddTubeMesh(kit.Model(), 64, 24, 1.0f, 1.0f, 12.0f);
    UseTubeMaterial(kit, kit.Trunk(), nTube);
    CGenerator* pConverters = kit.AddChildGenerator("Conversion-Tools", kit.Trunk(), 2, 1);
    kit.ComputeSynchronously();
    auto* pMesh = CSampleTreeKit::OnlyNode<CBranchMeshNode>(kit.Trunk());
    auto* pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    EXPECT_TRUE(pMesh != nullptr && pNode != nullptr) << "the trunk or its converter made no node";
    if (pMesh == nullptr || pNode == nullptr)
        return false;
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    pMesh->GetStitchSkins(0, pBackup, pSkin);
    OxaBox box;
    pSkin->ExpandBounds(box);
    const OxaVec3 vecSize = box.m_vecMax - box.m_vecMin;
    const int nAxis = vecSize.z >= vecSize.x && vecSize.z >= vecSize.y ? 2 : (vecSize.y >= vecSize.x ? 1 : 0);
    OxaVec3 vecStart = (box.m_vecMin + box.m_vecMax) * 0.5f;
    OxaVec3 vecEnd = vecStart;
    (&vecStart.x)[nAxis] = (&box.m_vecMin.x)[nAxis];
    (&vecEnd.x)[nAxis] = (&box.m_vecMax.x)[nAxis];
    pNode->SetHelperPosition(CConversionToolsNode::eHelperBottom, vecStart + (vecEnd - vecStart) * 0.2f);
    pNode->SetHelperPosition(CConversionToolsNode::eHelperTop, vecStart + (vecEnd - vecStart) * 0.8f);
    return document.SaveModelFile(strPath.toStdString());
}

// A trunk with one leaf on it and a converter under the leaf generator.
bool WriteConverterUnderLeafModel(const QString& strPath)
{
    CTreeDocument document;
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), document.GetModel());
    CGenerator* pLeaves = kit.AddChildGenerator("Leaf Mesh", kit.Trunk(), 2, 1);
    if (pLeaves == nullptr)
        return false;
    kit.AddChildGenerator("Conversion-Tools", pLeaves, 3, 1);
    return kit.GetErrors().empty() && document.SaveModelFile(strPath.toStdString());
}

// Picks the item of the pane row's combo as a user does.
bool ChooseRegionRowItem(CPropertyBar& pane, const char* szPath, const QString& strItem)
{
    const auto it = pane.m_mapRows.find(szPath);
    auto* pRow = it != pane.m_mapRows.end() ? qobject_cast<CStiProperty*>(it->second) : nullptr;
    auto* pCombo = pRow != nullptr ? qobject_cast<QComboBox*>(pRow->m_pWidget) : nullptr;
    if (pCombo == nullptr)
        return false;
    const int nItem = pCombo->findText(strItem);
    if (nItem < 0)
        return false;
    pCombo->setCurrentIndex(nItem);
    return true;
}
} // namespace

TEST_F(ConversionRegionJourney, TheCapturedRegionShowsAndItsBlendGoesWhenDisabled)
{
    const QString strModel = QFileInfo(RegionJourneyFolder() + "/tube-trunk.gvm").absoluteFilePath();
    ASSERT_TRUE(WriteTubeTrunkConverterModel(strModel)) << strModel.toStdString();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());

    CGenerator* pConverters = RegionJourneyConverters(ActiveModel());
    ASSERT_NE(pConverters, nullptr);
    auto* pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    // The capture found the tube: a valid region, its spine, the unwrapped bark and the blend from below.
    ASSERT_TRUE(pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_FALSE(pNode->m_bRegionCaptureFailed);
    EXPECT_GE(pNode->m_vRegionSpine.size(), 2u);
    EXPECT_NEAR(pNode->m_fRegionRadius, 1.0f, 0.01f);
    EXPECT_GT(pNode->m_cRegionSkin.m_uiNumIndices, 0u);
    EXPECT_GT(pNode->m_cTilingSkin.m_uiNumIndices, 0u);
    // The dot handles joined the view.
    std::vector<OxaDisplayObject*> vecObjects;
    pWindow->GetDisplayObjects(vecObjects);
    for (const OxaDisplayObject* pHelper :
         {static_cast<OxaDisplayObject*>(pNode->m_pTopHelper), static_cast<OxaDisplayObject*>(pNode->m_pBottomHelper),
          static_cast<OxaDisplayObject*>(pNode->m_pCustomPointHelper)})
    {
        ASSERT_NE(pHelper, nullptr);
        EXPECT_NE(std::find(vecObjects.begin(), vecObjects.end(), pHelper), vecObjects.end());
    }

    // Selected in the generation editor: the region's tube about the trunk, and the preview panel.
    ASSERT_TRUE(SelectGeneratorInEditor(pConverters));
    ASSERT_TRUE(WaitUntilSettled());
    Pause(200);
    const QImage selected = GrabView();
    SaveStep("2-converter-selected", selected);
    const int nRegion = CountPixels(selected, c_colorRegion, 10);
    EXPECT_GT(nRegion, 500) << "the pink region tube";
    // The panel: a black frame from 45 pixels off the lower left corner, the bark grey inside it.
    const int nPanel = selected.width() / 5;
    const QRect rectPanel(45, selected.height() - 45 - nPanel, nPanel + 10, nPanel);
    const QRect rectFrameEdge(45, selected.height() - 45 - nPanel / 2, 5, nPanel / 4);
    EXPECT_EQ(CountPixels(selected, QColor(0, 0, 0), 8, rectFrameEdge), rectFrameEdge.width() * rectFrameEdge.height())
        << "the frame's left edge is black";
    const int nBark = CountPixels(selected, c_colorBark, 10, rectPanel);
    EXPECT_GT(nBark, nPanel * nPanel / 4) << "the unwrapped bark fills the panel";
    const int nBlend = CountPixels(selected, c_colorBlendWire, 10);
    EXPECT_GT(nBlend, 50) << "the orange wire of the blend from below";

    // "Disabled" in the property pane: after the recompute the blend's wire is gone and the tiling skin empty.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_mapRows.count("Region:Tiling:Blend source") > 0; }, 5000));
    ASSERT_TRUE(ChooseRegionRowItem(*pPane, "Region:Tiling:Blend source", "Disabled"));
    ASSERT_TRUE(QTest::qWaitFor(
        [pConverters] {
            auto* p = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
            return p != nullptr && p->m_eBlendSource == CConversionToolsNode::eBlendDisabled;
        },
        10000));
    ASSERT_TRUE(WaitUntilSettled());
    Pause(200);
    const QImage disabled = GrabView();
    SaveStep("3-blend-disabled", disabled);
    pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->m_cTilingSkin.m_uiNumIndices, 0u);
    EXPECT_EQ(pNode->m_cTilingSkin.m_uiNumVertices, 0u);
    EXPECT_FALSE(pNode->m_sTopBlend.m_bCaptured);
    EXPECT_EQ(CountPixels(disabled, c_colorBlendWire, 10), 0) << "no orange wire is left";
    EXPECT_GT(CountPixels(disabled, c_colorRegion, 10), nRegion / 2) << "the region still shows";
    EXPECT_GT(CountPixels(disabled, c_colorBark, 10, rectPanel), nPanel * nPanel / 4);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(ConversionRegionJourney, AConverterUnderALeafSaysItsParentMustBeAMesh)
{
    const QString strModel = QFileInfo(RegionJourneyFolder() + "/under-leaf.gvm").absoluteFilePath();
    ASSERT_TRUE(WriteConverterUnderLeafModel(strModel)) << strModel.toStdString();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());
    CGenerator* pConverters = RegionJourneyConverters(ActiveModel());
    ASSERT_NE(pConverters, nullptr);
    auto* pNode = CSampleTreeKit::OnlyNode<CConversionToolsNode>(pConverters);
    ASSERT_NE(pNode, nullptr);
    EXPECT_FALSE(pNode->TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(pNode->m_vRegionSpine.empty());

    // The converter's message badge opens the window's messages.
    QStringList listRows;
    ASSERT_TRUE(OpenGeneratorMessages(pConverters, listRows)) << "no messages from the converter's badge";
    SaveStep("2-messages", GrabWindow());
    EXPECT_TRUE(listRows.join("\n").contains("Parent must be a Mesh")) << listRows.join("\n").toStdString();
    MessagesDialog()->hide();
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
