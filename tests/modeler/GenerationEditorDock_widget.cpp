// The "Generation" dock pane in the interactive main window: its header bar and scene-object tool bar, the
// buttons' states from the active tree window, its edit mode and the selection, the counts, the idle step that
// refreshes them, and the editor following the active tree.
#include "MainWindowTestKit.h"
#include "MenuScript.h"
#include "TestArtifacts.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "widgets/MenuButton.h"

#include "generators/Generator.h"
#include "model/SceneFactories.h"

#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>

#include <cstdlib>
#include <vector>

namespace
{
const QString c_strGeneratorOperationsTip = "Click here for a menu of generator operations.";

CGenerationEditorDockWidget* GenerationPane(ads::CDockWidget* pDock)
{
    return pDock != nullptr ? qobject_cast<CGenerationEditorDockWidget*>(pDock->widget()) : nullptr;
}

CGenerator* GeneratorNamed(CTreeModel& model, const std::string& strName)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->GetName() == strName)
            return pGenerator;
    return nullptr;
}

// The enabled state of every button of the pane, in member order, as a text: "1" enabled, "0" disabled.
QString DockButtonStates(const CGenerationEditorDockWidget& pane)
{
    const std::vector<const QPushButton*> vecButtons = {
        pane.m_pAddButton,        pane.m_pOptionsButton,    pane.m_pActionsButton,          pane.m_pRandomizeButton,
        pane.m_pUpgradeButton,    pane.m_pForcesButton,     pane.m_pCollisionObjectsButton, pane.m_pSceneCamerasButton,
        pane.m_pProjectorsButton, pane.m_pMeshHelpersButton};
    QString strStates;
    for (const QPushButton* pButton : vecButtons)
        strStates += pButton->isEnabled() ? "1" : "0";
    return strStates;
}

// Pixels of the image inside the rectangle drawn in the disabled icon tint "#7b7b7b".
int GreyedDockPixels(const QImage& image, const QRect& rect)
{
    int nCount = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - 0x7b) < 16 && std::abs(pixel.green() - 0x7b) < 16 &&
                std::abs(pixel.blue() - 0x7b) < 16)
                ++nCount;
        }
    return nCount;
}

// The square of the button's icon, about the centre of a button without text.
QRect DockIconSquare(const QWidget* pPane, const QPushButton* pButton)
{
    const int nSide = pButton->iconSize().height();
    const QPoint centre = pButton->mapTo(pPane, pButton->rect().center());
    return QRect(centre.x() - nSide / 2, centre.y() - nSide / 2, nSide, nSide);
}
} // namespace

TEST_F(MainWindowShellTest, TheGenerationPaneLaysOutItsHeaderViewAndToolBar)
{
    MainWindow& window = Build();
    CGenerationEditorDockWidget* pPane = GenerationPane(Dock("GenerationDockWidget"));
    ASSERT_NE(pPane, nullptr);
    ASSERT_NE(pPane->m_pEditor, nullptr);
    EXPECT_EQ(window.GetGenerationEditor(), pPane->m_pEditor);
    EXPECT_GE(pPane->minimumWidth(), 275);
    EXPECT_GE(pPane->minimumHeight(), 150);

    // The view hosts the editor: GL size in device pixels, mouse positions unscaled, the editor's mouse handling.
    CDisplaySystemGroupWidget* pGroup = pPane->GetGroupWidget();
    ASSERT_NE(pGroup, nullptr);
    CDisplaySystemWidget* pView = pGroup->GetView();
    EXPECT_EQ(pPane->m_pEditor->m_pwGL, pView);
    EXPECT_EQ(pView->GetDisplaySystem(), static_cast<OxaDisplaySystem*>(pPane->m_pEditor));
    EXPECT_TRUE(pView->m_bGlSizeInDevicePixels);
    EXPECT_FALSE(pView->m_bScaleMousePositions);
    EXPECT_TRUE(pView->m_bGenerationEditorMode);
    EXPECT_TRUE(pGroup->acceptDrops());

    // The header bar: Add, Actions, Randomize, Upgrade, a stretching spacer, the gear.
    QLayout* pHeader = pGroup->GetRibbon()->layout();
    ASSERT_NE(qobject_cast<QHBoxLayout*>(pHeader), nullptr);
    EXPECT_EQ(pHeader->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(pHeader->spacing(), 4);
    ASSERT_EQ(pHeader->count(), 6);
    struct SHeaderCase
    {
            QPushButton* pButton;
            bool bMenuButton;
            const char* szText;
            const char* szIcon;
            const char* szToolTipStart;
    };
    const SHeaderCase aHeader[] = {
        {pPane->m_pAddButton, true, "Add", "plus-square", "Add geometry to the model based on a set of predefined"},
        {pPane->m_pActionsButton, true, "Actions", "cursor-click", "Click here for a menu of generator operations."},
        {pPane->m_pRandomizeButton, false, "Randomize", "dice-five", "Randomize the currently selected generators."},
        {pPane->m_pUpgradeButton, false, "Upgrade", "clock-clockwise", "Replace old generators with their new,"},
    };
    for (int i = 0; i < 4; ++i)
    {
        const SHeaderCase& c = aHeader[i];
        ASSERT_NE(c.pButton, nullptr) << c.szText;
        EXPECT_EQ(pHeader->itemAt(i)->widget(), c.pButton) << c.szText;
        EXPECT_EQ(dynamic_cast<CMenuButton*>(c.pButton) != nullptr, c.bMenuButton) << c.szText;
        EXPECT_EQ(c.pButton->text(), c.szText);
        EXPECT_EQ(c.pButton->icon().name(), c.szIcon) << c.szText;
        EXPECT_TRUE(c.pButton->toolTip().startsWith(c.szToolTipStart)) << c.szText;
    }
    QSpacerItem* pSpacer = pHeader->itemAt(4)->spacerItem();
    ASSERT_NE(pSpacer, nullptr);
    EXPECT_EQ(pSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(pHeader->itemAt(5)->widget(), pPane->m_pOptionsButton);
    EXPECT_EQ(pPane->m_pOptionsButton->text(), "");
    EXPECT_EQ(pPane->m_pOptionsButton->icon().name(), "gear");
    // The gear and Actions offer the same operations and say so alike.
    EXPECT_EQ(pPane->m_pOptionsButton->toolTip(), c_strGeneratorOperationsTip);
    EXPECT_EQ(pPane->m_pActionsButton->toolTip(), c_strGeneratorOperationsTip);
    EXPECT_GT(pPane->m_pOptionsButton->geometry().left(), pPane->m_pRandomizeButton->geometry().right());

    // The tool bar moved below the view: the header, the view's frame, the tool bar.
    QLayout* pGroupLayout = pGroup->layout();
    ASSERT_EQ(pGroupLayout->count(), 3);
    EXPECT_EQ(pGroupLayout->itemAt(0)->widget(), pGroup->GetRibbon());
    EXPECT_EQ(pGroupLayout->itemAt(1)->widget(), pGroup->GetViewFrame());
    EXPECT_EQ(pGroupLayout->itemAt(2)->widget(), pGroup->GetToolBar());
    EXPECT_GE(pGroup->GetToolBar()->geometry().top(), pGroup->GetViewFrame()->geometry().bottom());
    EXPECT_GE(pGroup->GetViewFrame()->geometry().top(), pGroup->GetRibbon()->geometry().bottom());

    // The five counted scene-object buttons, centred between two spacers, with a separator between each two.
    QToolBar* pToolBar = pGroup->GetToolBar();
    QStringList listToolBar;
    for (QAction* pAction : pToolBar->actions())
    {
        QWidget* pWidget = pToolBar->widgetForAction(pAction);
        if (pAction->isSeparator())
            listToolBar << "|" + (pWidget != nullptr ? pWidget->objectName() : QString());
        else if (auto* pButton = qobject_cast<QPushButton*>(pWidget))
            listToolBar << pButton->icon().name() + ":" + pButton->toolTip();
        else if (pWidget != nullptr && pWidget->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
            listToolBar << "<->";
    }
    EXPECT_EQ(listToolBar, (QStringList{"<->", "magnet:Forces", "|ToolbarSpacer", "intersect-three:Collision objects",
                                        "|ToolbarSpacer", "camera:Scene cameras", "|ToolbarSpacer",
                                        "projector:Projectors", "|ToolbarSpacer", "line-segment:Mesh helpers", "<->"}));
    for (QPushButton* pButton : pPane->findChildren<QPushButton*>())
    {
        EXPECT_EQ(pButton->objectName(), "RibbonButton") << pButton->text().toStdString();
        EXPECT_TRUE(pButton->isFlat());
        EXPECT_FALSE(pButton->isCheckable());
    }
    EXPECT_EQ(pPane->findChildren<QPushButton*>().size(), 10);

    // No tree window: nothing to act on, and no older generators to upgrade.
    EXPECT_EQ(DockButtonStates(*pPane), "0000000000");
    EXPECT_TRUE(pPane->m_pUpgradeButton->isHidden());
}

TEST_F(MainWindowShellTest, TheGenerationPaneButtonsFollowTheTreeTheModeAndTheSelection)
{
    MainWindow& window = Build();
    CGenerationEditorDockWidget* pPane = GenerationPane(Dock("GenerationDockWidget"));
    ASSERT_NE(pPane, nullptr);
    Dock("GenerationDockWidget")->raise();
    const QImage empty = pPane->grab().toImage();
    SaveTestArtifact(empty, "GenerationPane.NoTree");

    // A trunk with older leaves below it: the upgrade button shows, enabled only while the leaves are selected.
    CTreeWindow* pTree = Open(SaveModel("oak.gvm", "Trunk", true));
    ASSERT_NE(pTree, nullptr);
    CTreeModel& model = pTree->GetTreeModel();
    ASSERT_EQ(pPane->m_pEditor->GetModel(), &model);
    CGenerator* pTrunk = GeneratorNamed(model, "Trunk");
    CGenerator* pLeaves = GeneratorNamed(model, "Leaves");
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pLeaves, nullptr);
    for (CGenerator* pGenerator : model.m_vecGenerators)
        pGenerator->SetSelected(false);
    pPane->UpdateToolbar();
    // Order: Add, Options, Actions, Randomize, Upgrade, the five scene-object buttons.
    EXPECT_EQ(DockButtonStates(*pPane), "1101011111");
    EXPECT_FALSE(pPane->m_pUpgradeButton->isHidden());

    struct SSelectionCase
    {
            int nEditMode;
            bool bTrunk;
            bool bLeaves;
            const char* szStates;
    };
    const SSelectionCase aCases[] = {
        {0, true, false, "1111011111"},  {0, false, true, "1111111111"}, {0, true, true, "1111111111"},
        {1, false, false, "0100011111"}, {1, false, true, "0110111111"}, {2, true, false, "0110011111"},
        {2, false, false, "0100011111"},
    };
    for (const SSelectionCase& c : aCases)
    {
        pTree->GetNodeManipulator()->m_eEditMode = c.nEditMode;
        pTrunk->SetSelected(c.bTrunk);
        pLeaves->SetSelected(c.bLeaves);
        pPane->UpdateToolbar();
        EXPECT_EQ(window.GetEditMode(), c.nEditMode);
        EXPECT_EQ(DockButtonStates(*pPane), c.szStates)
            << "mode " << c.nEditMode << ", trunk " << c.bTrunk << ", leaves " << c.bLeaves;
        EXPECT_FALSE(pPane->m_pUpgradeButton->isHidden());
    }
    pTree->GetNodeManipulator()->m_eEditMode = 0;

    // The idle step after a generation change brings the buttons up to date by itself (once the window's own
    // activation, which refreshes them too, has passed).
    QTest::qWait(200);
    pTrunk->SetSelected(false);
    pLeaves->SetSelected(true);
    pPane->m_pActionsButton->setEnabled(false);
    pPane->m_pUpgradeButton->setEnabled(false);
    window.InvalidateGeneration(false, false);
    EXPECT_FALSE(pPane->m_pUpgradeButton->isEnabled()); // not before the idle step
    for (int i = 0; i < 200 && !pPane->m_pUpgradeButton->isEnabled(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(pPane->m_pUpgradeButton->isEnabled());
    EXPECT_TRUE(pPane->m_pActionsButton->isEnabled());

    // A re-arrangement animates the boxes, and the idle steps go on repainting until the animation has ended.
    window.InvalidateGeneration(false, true);
    EXPECT_EQ(pPane->m_pEditor->m_fAnimFraction, 0.0f);
    for (int i = 0; i < 200 && pPane->m_pEditor->m_fAnimFraction != 1.0f; ++i)
        QTest::qWait(10);
    EXPECT_EQ(pPane->m_pEditor->m_fAnimFraction, 1.0f);

    // The counts; mesh helpers come in pairs of geometry captures, and half a pair counts for nothing.
    CreateForceObject(&model, 1);
    CreateForceObject(&model, 2);
    CreateCollisionObject(&model);
    CreateSceneCamera(&model);
    CreateSceneCamera(&model);
    CreateSceneCamera(&model);
    for (int i = 0; i < 5; ++i)
        CreateGeoCapture(&model);
    pPane->UpdateToolbar();
    EXPECT_EQ(pPane->m_pForcesButton->text(), QString::number(model.m_vecForces.size()));
    EXPECT_EQ(pPane->m_pCollisionObjectsButton->text(), QString::number(model.m_vecCollisionObjects.size()));
    EXPECT_EQ(pPane->m_pSceneCamerasButton->text(), QString::number(model.m_vecSceneCameras.size()));
    EXPECT_EQ(pPane->m_pProjectorsButton->text(), QString::number(model.m_vecProjectors.size()));
    ASSERT_EQ(model.m_vecGeoCaptures.size(), 5u);
    EXPECT_EQ(pPane->m_pMeshHelpersButton->text(), "2");
    CreateGeoCapture(&model);
    pPane->UpdateToolbar();
    EXPECT_EQ(pPane->m_pMeshHelpersButton->text(), "3");
    EXPECT_EQ(pPane->m_pSceneCamerasButton->text(), "3");

    // Without a tree the gear's icon is drawn greyed; with one, in its own tint.
    QCoreApplication::processEvents();
    const QImage open = pPane->grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(open, "GenerationPane.WithTree").isEmpty());
    const QRect gear = DockIconSquare(pPane, pPane->m_pOptionsButton);
    EXPECT_GT(GreyedDockPixels(empty, gear), 8);
    EXPECT_EQ(GreyedDockPixels(open, gear), 0);

    // The scene-object buttons give the keyboard to the graph view after their menus.
    pPane->m_pAddButton->setFocus(Qt::OtherFocusReason);
    const auto pForcesMenu = menu_script::ScriptNextMenu({});
    pPane->SlotForces();
    EXPECT_TRUE(pForcesMenu->m_bOpened);
    EXPECT_EQ(pPane->window()->focusWidget(), pPane->GetGroupWidget()->GetView());

    // The last tree closed: the editor has no model, the buttons act on nothing, the counts stay as they were.
    m_listAnswers = {MessageBoxFlags::c_nNo};
    window.SlotCloseTab(0);
    ASSERT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(pPane->m_pEditor->GetModel(), nullptr);
    EXPECT_EQ(DockButtonStates(*pPane), "0000000000");
    EXPECT_TRUE(pPane->m_pUpgradeButton->isHidden());
    EXPECT_EQ(pPane->m_pMeshHelpersButton->text(), "3");
    // Without a tree window the scene-object buttons do nothing, the focus included.
    CDisplaySystemWidget* pView = pPane->GetGroupWidget()->GetView();
    pView->clearFocus();
    pPane->SlotCollisionObjects();
    pPane->SlotMeshHelpers();
    EXPECT_NE(pPane->window()->focusWidget(), pView);
}

TEST_F(MainWindowShellTest, TheGenerationEditorFollowsTheActiveTree)
{
    MainWindow& window = Build();
    CGenerationEditor* pEditor = window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetModel(), nullptr);
    CGenerationEditorDockWidget* pPane = GenerationPane(Dock("GenerationDockWidget"));
    ASSERT_NE(pPane, nullptr);

    CTreeWindow* pOak = Open(SaveModel("oak.gvm", "Oak trunk"));
    ASSERT_NE(pOak, nullptr);
    EXPECT_EQ(pEditor->GetModel(), &pOak->GetTreeModel());
    // Activation refreshed the pane: a tree without older generators has nothing to upgrade.
    EXPECT_TRUE(pPane->m_pAddButton->isEnabled());
    EXPECT_TRUE(pPane->m_pUpgradeButton->isHidden());
    CTreeWindow* pAsh = Open(SaveModel("ash.gvm", "Ash trunk", true));
    ASSERT_NE(pAsh, nullptr);
    ASSERT_NE(pAsh, pOak);
    ASSERT_EQ(pEditor->GetModel(), &pAsh->GetTreeModel());
    EXPECT_FALSE(pPane->m_pUpgradeButton->isHidden());
    EXPECT_TRUE(pEditor->m_bFitPending);
    // Refitted to the new graph: the view is the fit of its bounds.
    const float* box = pEditor->m_boxGraph;
    OxaGridDef fitted = *pEditor->m_cGrid.GetDef();
    if (CGenerationEditor::s_bLandscape)
        fitted.FitRect(OxaVec2(box[1], -box[2]), OxaVec2(box[3], -box[0]));
    else
        fitted.FitRect(OxaVec2(box[0], box[1]), OxaVec2(box[2], box[3]));
    const SGridRect& view = pEditor->m_cGrid.GetDef()->m_cView;
    EXPECT_FLOAT_EQ(view.x0, fitted.m_cView.x0);
    EXPECT_FLOAT_EQ(view.y0, fitted.m_cView.y0);
    EXPECT_FLOAT_EQ(view.x1, fitted.m_cView.x1);
    EXPECT_FLOAT_EQ(view.y1, fitted.m_cView.y1);
    // Arranged: the trunk stands one level above the root, the leaves one above the trunk.
    pEditor->SlotArrangeGenerators();
    for (const CGenerator* pGenerator : pAsh->GetTreeModel().m_vecGenerators)
        EXPECT_EQ(pGenerator->m_vecCollapseTarget.y, 4.0f * static_cast<float>(pGenerator->GetLevel()))
            << pGenerator->GetName();
    EXPECT_GE(pEditor->m_boxGraph[3], 8.0f + 2.15f);

    m_listAnswers = {MessageBoxFlags::c_nNo, MessageBoxFlags::c_nNo};
    window.SlotCloseTab(1);
    EXPECT_EQ(pEditor->GetModel(), &pOak->GetTreeModel());
    EXPECT_TRUE(pPane->m_pUpgradeButton->isHidden());
    window.SlotCloseTab(0);
    EXPECT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(pEditor->GetModel(), nullptr);
    EXPECT_FALSE(pPane->m_pAddButton->isEnabled());
}
