// A user opens a model whose mesh trunk carries two welded meshes whose weld fails, with File > Open: the trunk
// shows in its material; selecting the welded meshes' generator in the generation editor draws the red weld rings
// at their bases; pressing the generator's "Export maps only..." bake button with two meshes selected brings the
// console up with the one-mesh-at-a-time alert and bakes nothing.
#include "BranchMeshTube.h"
#include "JourneyFixture.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "oxacommon/MessageCollector.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiSimpleRows.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

using BranchMeshWeldRingsJourney = CJourneyTest;

namespace
{
// A tube on the root carrying two tubes turned into its side: the weld's rays, cast back along a mesh's length
// axis, leave the trunk's surface outwards and miss it, so the weld fails; "Weld:Keep" keeps the meshes.
bool WriteFailedWeldModel(const QString& strPath)
{
    CTreeDocument document;
    CSampleTreeKit kit(MeshOnMeshRecipe(), document.GetModel());
    CGenerator* pChildren = ShapeMeshOnMesh(kit, 2);
    const int32_t nTube = AddTubeMesh(kit.Model());
    if (UseTubeMaterial(kit, kit.Trunk(), nTube) < 0 || UseTubeMaterial(kit, pChildren, nTube) < 0)
        return false;
    pChildren->SetName("Welded tubes");
    return kit.Set(pChildren, "Orientation:Rotate:X", -0.25f) && kit.Set(pChildren, "Weld:Enabled", 1.0f) &&
           kit.Set(pChildren, "Weld:Keep", 1.0f) &&
           kit.GetErrors().empty() && document.SaveModelFile(strPath.toStdString());
}

bool IsRed(QRgb rgb)
{
    return qRed(rgb) > 200 && qGreen(rgb) < 70 && qBlue(rgb) < 70;
}
} // namespace

TEST_F(BranchMeshWeldRingsJourney, AFailedWeldShowsRedRingsAndTheBakeButtonAsksForOneMesh)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/branch-mesh-weld-rings";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/failed_weld.gvm").absoluteFilePath();
    ASSERT_TRUE(WriteFailedWeldModel(strModel)) << strModel.toStdString();
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    // Red is told from the view's plain colour, not from the warm ambient sky behind the tubes.
    pWindow->m_DisplaySystem.m_nBackgroundStyle = 1;
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    const QImage opened = GrabView();
    SaveStep("1-opened-view", opened);

    CGenerator* pTrunk = nullptr;
    CGenerator* pWelded = nullptr;
    for (CGenerator* pGenerator : ActiveModel().m_vecGenerators)
        if (dynamic_cast<const CBranchMeshNode*>(pGenerator->m_pTemplateNode) != nullptr)
            (pGenerator->GetName() == "Welded tubes" ? pWelded : pTrunk) = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pWelded, nullptr);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;

    // The trunk's tube fills its outline: where its middle projects the view shows geometry, not the background
    // of the picture's corner.
    const auto* pTrunkMesh = dynamic_cast<const CBranchMeshNode*>(pTrunk->m_vecNodes.at(0));
    ASSERT_NE(pTrunkMesh, nullptr);
    ASSERT_GT(pTrunkMesh->m_sLod0.m_acSkins[0].m_uiNumIndices, 0u);
    const OxaBox& box = pTrunkMesh->GetBoundingBox();
    const OxaVec3 vecMiddle = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const std::optional<QPoint> ptMiddle = ProjectToView(view, opened, vecMiddle);
    ASSERT_TRUE(ptMiddle.has_value());
    const QColor background(opened.pixel(1, 1));
    EXPECT_LT(CountPixels(opened, background, 8, QRect(ptMiddle->x() - 1, ptMiddle->y() - 1, 3, 3)), 9);
    // Below the view's top strip, where the axis indicator draws its red X axis.
    const QRect rectTree(0, 100, opened.width(), opened.height() - 100);
    EXPECT_EQ(CountPixelsWhere(opened, IsRed, rectTree), 0) << "red rings before anything was selected";

    // Both welds failed and kept their meshes (message 5: the weld gave up, the mesh stays).
    std::vector<const CBranchMeshNode*> vecWelded;
    for (const CNode* pNode : pWelded->m_vecNodes)
        if (const auto* p = dynamic_cast<const CBranchMeshNode*>(pNode))
        {
            EXPECT_TRUE(p->m_uiMeshFlags & CBranchMeshNode::c_uiFlagWeldRan);
            EXPECT_TRUE(p->m_uiMeshFlags & CBranchMeshNode::c_uiFlagWeldFailed);
            vecWelded.push_back(p);
        }
    ASSERT_EQ(vecWelded.size(), 2u);
    bool bReported = false;
    for (const SMergedMessage& s : pWelded->m_sMessageCollector.m_vecMergedMessages)
        bReported |= s.m_nId == CBranchMeshNode::c_nMessageWeldKeptDiscs && !s.m_setReporters.empty();
    EXPECT_TRUE(bReported) << "the weld's failure is not among the generator's messages";

    // Selecting the generator draws the rings, red, around the first ring centre of each mesh.
    ASSERT_TRUE(SelectGeneratorInEditor(pWelded));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("2-welded-selected-view", selected);
    for (const CBranchMeshNode* p : vecWelded)
    {
        const std::optional<QPoint> ptCentre = ProjectToView(view, selected, p->m_avecRingCentres[0]);
        ASSERT_TRUE(ptCentre.has_value());
        const std::optional<QPoint> ptEdge = ProjectToView(
            view, selected, p->m_avecRingCentres[0] + p->m_matMeshFrame.GetColumn(0) * p->m_fRingRadius);
        ASSERT_TRUE(ptEdge.has_value());
        const int r = std::max(4, (*ptEdge - *ptCentre).manhattanLength() + 4);
        EXPECT_GT(CountPixelsWhere(selected, IsRed, QRect(ptCentre->x() - r, ptCentre->y() - r, 2 * r, 2 * r)), 8)
            << "no red ring around the base of mesh " << p->m_uiSeedId;
    }

    // The generator makes two meshes: its bake button says to bake one mesh at a time, and bakes nothing.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    QWidget* pControl = nullptr;
    auto bakeButton = [&]() -> QWidget* {
        CScrollableToolboxItem* pRow = FindRow(*pPane, "Export maps only...");
        auto* pButton = pRow != nullptr ? qobject_cast<CStiButton*>(pRow) : nullptr;
        QWidget* pWidget = pButton != nullptr ? pButton->GetFocusWidget() : nullptr;
        return pWidget != nullptr && pWidget->isVisible() &&
                       pPane->m_pToolbox->viewport()->rect().contains(pWidget->geometry())
                   ? pWidget
                   : nullptr;
    };
    ASSERT_TRUE(ScrollToControl(*pPane, pControl, bakeButton)) << "the pane shows no bake button";
    ChooseFiles({});
    Click(pControl, pControl->rect().center());
    const QString strAlert = QStringLiteral("This operation must be done one mesh at a time.");
    ASSERT_TRUE(QTest::qWaitFor([&]() { return Main().GetConsoleView()->toPlainText().contains(strAlert); }, 10000))
        << Main().GetConsoleView()->toPlainText().toStdString();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-bake-alert-window", GrabWindow());
    EXPECT_TRUE(Main().GetConsoleView()->isVisible()) << "the console did not come up";
    EXPECT_FALSE(Main().GetConsoleView()->toPlainText().contains(QStringLiteral("Baking stitches")));
    bool bBox = false;
    for (const QString& s : m_vecBoxTexts)
        bBox |= s.contains(strAlert);
    EXPECT_TRUE(bBox) << "the alert did not show its box";
}
