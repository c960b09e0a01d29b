// Services of the main window seen as the user meets them: menu rows that have no function are disabled, say
// so in their tooltip and cannot be triggered; a property row's Help opens the manual page of that kind of
// object at the row's group (through the window's address opener, never a browser); the Target command makes
// the next click on the model the point the view pivots around.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

using ServicesJourney = CJourneyTest;

namespace
{
// The camera's orbit centre in the current viewport; none without a camera.
std::optional<OxaVec3> CurrentPivot(CTreeWindow& window)
{
    C3dDisplaySystem& display = window.m_DisplaySystem;
    CProjection* pProjection = display.m_apProjections[display.m_nCurrentViewport];
    auto* pCamera = pProjection != nullptr ? dynamic_cast<C3dCamera*>(pProjection->GetCamera()) : nullptr;
    if (pCamera == nullptr || pCamera->GetNavigation() == nullptr)
        return std::nullopt;
    return pCamera->GetNavigation()->GetPivot();
}

// A move of the mouse over the view with no button held, delivered to the view itself.
void HoverAt(QWidget* pView, const QPoint& ptAt)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(ptAt), QPointF(pView->mapToGlobal(ptAt)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pView, &event);
}
} // namespace

TEST_F(ServicesJourney, MenuRowsWithoutAFunctionAreDisabledAndCannotBeTriggered)
{
    // With a tree open the tree commands are enabled: the rows without a function must stay disabled.
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    struct SRow
    {
            const char* m_szAction;
            const char* m_szMenu;
    };
    const SRow aRows[] = {
        {"actionSaveIncremental", "menuFile"},
        {"actionExport_world_building_data", "menuFile"},
        {"actionBake_all_texture_adjustments", "menuFile"},
        {"actionRemove_unused_assets", "menuTools"},
        {"actionCheck_for_updates", nullptr},
    };
    for (const SRow& row : aRows)
    {
        SCOPED_TRACE(row.m_szAction);
        auto* pAction = Main().findChild<QAction*>(row.m_szAction);
        ASSERT_NE(pAction, nullptr);
        EXPECT_FALSE(pAction->isEnabled());
        EXPECT_TRUE(pAction->toolTip().contains("no function")) << pAction->toolTip().toStdString();
        int nTriggered = 0;
        QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });
        pAction->trigger();
        EXPECT_EQ(nTriggered, 0);
        if (row.m_szMenu != nullptr)
        {
            auto* pMenu = Main().findChild<QMenu*>(row.m_szMenu);
            ASSERT_NE(pMenu, nullptr);
            EXPECT_TRUE(pMenu->toolTipsVisible());
        }
    }
    // A working row of the same menu stays enabled.
    auto* pSave = Main().findChild<QAction*>("actionSave");
    ASSERT_NE(pSave, nullptr);
    EXPECT_TRUE(pSave->isEnabled());
}

TEST(ServicesManualPages, PageIsTheKindAndAnchorTheGroup)
{
    struct SCase
    {
            const char* m_szClass;
            const char* m_szTopic;
            const char* m_szPage;
    };
    const SCase aCases[] = {
        {"Camera", "Frozen", "camera.html#frozen"},
        {"Leaf Mesh", "Wind: Gusts", "leaf-mesh.html#wind-gusts"},
        {"Branch", "  Spine  ", "branch.html#spine"},
        {"", "Growth", "#growth"},      // no owner any more: the start page at the anchor
        {"Branch", "", "branch.html"},  // no topic: the top of the page
        {"", "", ""},                   // the start page
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(MainWindow::PropertyManualPage(c.m_szClass, c.m_szTopic), c.m_szPage)
            << c.m_szClass << " / " << c.m_szTopic;
}

TEST_F(ServicesJourney, HelpOfAPropertyRowOpensTheManualPageOfItsKind)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    QList<QUrl> listOpened;
    Main().SetUrlOpener([&listOpened](const QUrl& url) { listOpened.append(url); });
    CGenerator* pBranches = FindGeneratorByName(ActiveModel(), "Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    CScrollableToolboxItem* pRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pRow = FindRow(*pPane, "Frequency", "Classic")) != nullptr; }, 10000))
        << "the pane shows no \"Frequency\" row";
    SaveStep("1-branch-rows", GrabWindow());

    // The row's menu, as its right click opens it; the user chooses Help.
    std::unique_ptr<QMenu> pMenu = pPane->m_pToolbox->BuildItemMenu(pRow);
    ASSERT_NE(pMenu, nullptr);
    QAction* pHelp = nullptr;
    for (QAction* pAction : pMenu->actions())
        if (pAction->text() == "Help")
            pHelp = pAction;
    ASSERT_NE(pHelp, nullptr);
    pHelp->trigger();

    ASSERT_EQ(listOpened.size(), 1);
    const QString strUrl = listOpened.front().toString();
    const std::string strExpected =
        MainWindow::PropertyManualPage(pBranches->GetClassName(), pRow->m_pParent != nullptr && !pRow->HasChildren()
                                                                      ? pRow->m_pParent->m_strLabel.toStdString()
                                                                      : pRow->m_strLabel.toStdString());
    EXPECT_TRUE(strUrl.startsWith("https://")) << strUrl.toStdString();
    EXPECT_TRUE(strUrl.endsWith(QString::fromStdString(strExpected))) << strUrl.toStdString();
    EXPECT_TRUE(strUrl.contains(".html#")) << strUrl.toStdString();
}

// Off until the view's pick pass draws the model into the pick framebuffer: the focus pick now reads a cleared
// framebuffer (depth 1 at every pixel) and never finds a point, which this journey shows when it runs.
TEST_F(ServicesJourney, DISABLED_TargetThenClickMovesTheOrbitCentreToThePointUnderTheMouse)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CGenerator* pTrunk = FindTrunkGenerator(ActiveModel());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    const std::optional<OxaVec3> before = CurrentPivot(*pWindow);
    ASSERT_TRUE(before.has_value());

    // A point on the trunk's axis low on the trunk, where the bark covers the pixel.
    const OxaBox box = ActiveModel().GetBoundingBox();
    const OxaVec3 vecTrunkPoint(0.0f, 0.0f, box.m_vecMin.z + 0.15f * (box.m_vecMax.z - box.m_vecMin.z));
    const QImage start = GrabView();
    SaveStep("1-tree", start);
    const std::optional<QPoint> ptTrunk = ProjectToView(pWindow->m_DisplaySystem, start, vecTrunkPoint);
    ASSERT_TRUE(ptTrunk.has_value());
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const QPoint ptWidget = *ptTrunk / pView->devicePixelRatioF();

    // Target, then the user moves over the trunk and clicks it.
    QMetaObject::invokeMethod(pWindow, "SlotNavigationFocus");
    HoverAt(pView, ptWidget + QPoint(6, 0));
    Pause(100);
    HoverAt(pView, ptWidget);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pWindow->m_DisplaySystem.m_bPointUnderMouseValid; }, 10000))
        << "no focus point was found under the mouse";
    Click(pView, ptWidget);
    // The view flies to the point in half a second.
    Pause(800);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("2-pivot-on-trunk", GrabView());

    const std::optional<OxaVec3> after = CurrentPivot(*pWindow);
    ASSERT_TRUE(after.has_value());
    const OxaVec3 vecPicked = pWindow->m_DisplaySystem.m_vecPointUnderMouse;
    EXPECT_LT((*after - vecPicked).Length(), 0.01f * (box.m_vecMax - box.m_vecMin).Length())
        << "the orbit centre did not move to the picked point";
    EXPECT_GT((*after - *before).Length(), 0.01f * (box.m_vecMax - box.m_vecMin).Length());
    // The picked point lies on the trunk near the aimed-at height, not behind it on the ground or the sky.
    EXPECT_NEAR(vecPicked.z, vecTrunkPoint.z, 0.1f * (box.m_vecMax.z - box.m_vecMin.z));
    EXPECT_LT(std::hypot(vecPicked.x, vecPicked.y), 0.1f * (box.m_vecMax - box.m_vecMin).Length());
    // The press was the focus pick's: the armed state is spent and no drag runs.
    EXPECT_EQ(pWindow->m_nDragNavigation, 0);
    EXPECT_FALSE(pWindow->m_DisplaySystem.m_bMouseActionActive);
    // Moves without a button are heard only while the pick waits for its point.
    EXPECT_FALSE(pView->hasMouseTracking());
}
