// The tree window's view commands as their menu entries send them: layout, viewport and scene-camera choices,
// the manipulator's gizmo menu, the focus pick and the focus entries; each pop-up menu is driven by a timer and
// pictured once.
#include "TestArtifacts.h"
#include "TreeWindowCommandKit.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "tree_window/3d_display_system/Projection.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace
{
class TreeWindowViewCommands : public TreeWindowCommandTest
{
    protected:
        // Runs the slot as an entry carrying the data would.
        void Send(const char* szSlot, const QVariant& data)
        {
            QAction action;
            action.setData(data);
            QObject::connect(&action, SIGNAL(triggered()), &m_window, szSlot);
            action.trigger();
        }
        // Chooses the entry of the next pop-up menu whose text starts with the text (none: the menu is closed)
        // and keeps its picture.
        void ChooseInNextMenu(const QString& strEntry, const QString& strPicture)
        {
            QTimer::singleShot(0, [strEntry, strPicture] {
                auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (pMenu == nullptr)
                    return;
                SaveTestArtifact(pMenu->grab().toImage(), strPicture);
                QAction* pChosen = nullptr;
                for (QAction* pAction : pMenu->actions())
                {
                    if (!strEntry.isEmpty() && pChosen == nullptr && pAction->text().startsWith(strEntry))
                        pChosen = pAction;
                }
                if (pChosen == nullptr)
                {
                    pMenu->close();
                    return;
                }
                // Return on the highlighted entry ends the menu with it, as a click does.
                pMenu->setActiveAction(pChosen);
                QTest::keyClick(pMenu, Qt::Key_Return);
            });
        }
};
} // namespace

TEST_F(TreeWindowViewCommands, CenteringTheSplitterKeepsTheLayoutAndViewportFiveOnlyRedraws)
{
    OxaProperty& layout = Property("Viewport:Layout");
    layout.SetClampedInt(1);
    m_window.m_DisplaySystem.m_fSplitX = 0.2f;
    Send(SLOT(SlotLayout()), -1);
    EXPECT_EQ(layout.GetClampedInt(), 1);
    EXPECT_FLOAT_EQ(m_window.m_DisplaySystem.m_fSplitX, 0.5f);
    Send(SLOT(SlotLayout()), 3);
    EXPECT_EQ(layout.GetClampedInt(), 3);

    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    CProjection* pBefore = view.m_apProjections[view.m_nCurrentViewport];
    for (const int nCode : {5, 6 + 3})
    {
        m_sysApp.Clear();
        Send(SLOT(SlotViewport()), nCode);
        EXPECT_EQ(view.m_apProjections[view.m_nCurrentViewport], pBefore) << nCode;
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1) << nCode;
    }
    Send(SLOT(SlotViewport()), 1);
    ASSERT_NE(view.m_apProjections[view.m_nCurrentViewport], nullptr);
    EXPECT_EQ(view.m_apProjections[view.m_nCurrentViewport]->GetProjectionType(), CProjection::eXYPlane);

    // A scene camera index outside the list: nothing, not even a redraw.
    CreateSceneCamera(&Model());
    CProjection* pPlane = view.m_apProjections[view.m_nCurrentViewport];
    for (const int nIndex : {-1, 1})
    {
        m_sysApp.Clear();
        Send(SLOT(SlotCameraProjection()), nIndex);
        EXPECT_EQ(view.m_apProjections[view.m_nCurrentViewport], pPlane) << nIndex;
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0) << nIndex;
    }
    Send(SLOT(SlotCameraProjection()), 0);
    EXPECT_EQ(view.m_apProjections[view.m_nCurrentViewport]->GetSceneCamera(), Model().m_vecSceneCameras[0]);
}

TEST_F(TreeWindowViewCommands, TheGizmoMenuSwitchesTheShownToolOff)
{
    OxaProperty& mode = Property("Manipulator:Mode");
    mode.SetClampedInt(1);
    m_window.m_DisplaySystem.m_transformManipulator.m_uiGizmoMode = 0x7;
    ChooseInNextMenu("Translate", "gizmo-menu");
    m_window.SlotGizmo();
    EXPECT_EQ(mode.GetClampedInt(), 0);

    m_window.m_DisplaySystem.m_transformManipulator.m_uiGizmoMode = 0x38;
    ChooseInNextMenu("Translate", "gizmo-menu-rotate-shown");
    m_window.SlotGizmo();
    EXPECT_EQ(mode.GetClampedInt(), 1);
}

TEST_F(TreeWindowViewCommands, TheFocusPickIsArmedAndTheFocusEntriesNeedANodeUnderEdit)
{
    ASSERT_TRUE(m_window.m_DisplaySystem.m_transformManipulator.m_vecTargets.empty());
    m_window.SlotNavigationFocus();
    EXPECT_EQ(m_window.m_nDragNavigation, 1);
    EXPECT_NE(m_window.m_DisplaySystem.m_nPendingPick, 0);

    ASSERT_EQ(Model().m_pEditNode, nullptr);
    for (const char* szEntry : {"Focus\t", "Focus siblings", "Focus ancestors"})
    {
        ChooseInNextMenu(szEntry, "visibility-menu");
        m_window.SlotVisibilityMenu();
        EXPECT_FALSE(Model().m_pRootNode->IsHidden()) << szEntry;
    }
}
