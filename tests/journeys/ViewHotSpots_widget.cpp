// A user presses on the view's own hot spots as the last drawn frame placed them: a left press on the viewport's
// label, right up to its last pixel, opens the label's menu, one pixel further the press goes to the view; a
// right press in the light corner opens the light menu and a left press there goes to the view. A press that
// reaches the view on empty space deselects the trunk that was selected; one that opens a menu leaves it so.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using ViewHotSpotsJourney = CJourneyTest;

namespace
{
// What one press showed: the entries of the pop-up menu it opened (none: no menu), and its picture.
struct SPressed
{
        QStringList m_listEntries;
        QImage m_picture;
};

// Presses and releases at the point (widget coordinates); a pop-up that opens is read and closed.
SPressed Press(QWidget* pView, const QPoint& ptAt, Qt::MouseButton eButton)
{
    // The menu runs its own loop inside the press: a timer started before it finds it there. The state is shared
    // with the timer, which may still be due after the press.
    struct SLook
    {
            SPressed m_sPressed;
            bool m_bDone = false;
    };
    auto pLook = std::make_shared<SLook>();
    auto pfnLook = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> pWeakLook = pfnLook;
    *pfnLook = [pLook, pWeakLook]() {
        if (pLook->m_bDone)
            return;
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        {
            for (QAction* pAction : pMenu->actions())
                pLook->m_sPressed.m_listEntries << (pAction->isSeparator() ? QString("-") : pAction->text());
            pLook->m_sPressed.m_picture = pMenu->grab().toImage();
            pMenu->close();
            pLook->m_bDone = true;
            return;
        }
        if (auto pAgain = pWeakLook.lock())
            QTimer::singleShot(20, [pAgain]() { (*pAgain)(); });
    };
    QTimer::singleShot(20, [pfnLook]() { (*pfnLook)(); });
    QTest::mouseMove(pView, ptAt);
    QTest::qWait(50);
    QTest::mousePress(pView, eButton, Qt::NoModifier, ptAt);
    QTest::qWait(100);
    QTest::mouseRelease(pView, eButton, Qt::NoModifier, ptAt);
    QTest::qWait(100);
    pLook->m_bDone = true;
    return pLook->m_sPressed;
}
} // namespace

TEST_F(ViewHotSpotsJourney, TheLabelAndTheLightCornerOpenTheirMenusUpToTheirEdges)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("1-opened", GrabView());
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    CProjection* pProjection = display.m_apProjections[display.m_nCurrentViewport];
    ASSERT_NE(pProjection, nullptr);
    const int nLabelWidth = pProjection->GetLabelWidth();
    ASSERT_GT(nLabelWidth, 0) << "the frame drew the label";
    const SViewportRect rect = display.GetViewportRect(display.m_nCurrentViewport);
    QWidget* pView = View();
    const qreal dRatio = pView->devicePixelRatioF();
    ASSERT_EQ(dRatio, 1.0) << "the points below are device pixels";
    const int nHeight = pView->height();
    // 7 pixels below the label strip's top, on its right edge: x = left + label width, inclusive.
    const int yLabel = nHeight - (rect.m_nY + rect.m_nHeight) + 7;
    const int xEdge = rect.m_nX + nLabelWidth;
    CGenerator* pTrunk = FindTrunkGenerator(ActiveModel());
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->SetSelected(true);

    const SPressed onEdge = Press(pView, QPoint(xEdge, yLabel), Qt::LeftButton);
    ASSERT_FALSE(onEdge.m_listEntries.isEmpty()) << "the label's menu opened";
    SaveStep("2-label-menu", onEdge.m_picture);
    EXPECT_TRUE(pTrunk->IsSelected()) << "the view did not see the press";
    const SPressed beyond = Press(pView, QPoint(xEdge + 1, yLabel), Qt::LeftButton);
    EXPECT_TRUE(beyond.m_listEntries.isEmpty()) << beyond.m_listEntries.join('|').toStdString();
    EXPECT_FALSE(pTrunk->IsSelected()) << "the view's click on empty space deselected";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-beyond-the-label", GrabView());

    // The light corner: 65 pixels square at the top right.
    const QPoint ptCorner(pView->width() - 30, 30);
    const SPressed light = Press(pView, ptCorner, Qt::RightButton);
    ASSERT_FALSE(light.m_listEntries.isEmpty()) << "a menu opened";
    EXPECT_EQ(light.m_listEntries.front(), "Edit light properties...");
    SaveStep("4-light-menu", light.m_picture);
    // A left press there is the view's: no menu, and the selection goes.
    pTrunk->SetSelected(true);
    const SPressed left = Press(pView, ptCorner, Qt::LeftButton);
    EXPECT_TRUE(left.m_listEntries.isEmpty()) << left.m_listEntries.join('|').toStdString();
    EXPECT_FALSE(pTrunk->IsSelected());
    // Just outside the corner a right press is the view's context menu, not the light's.
    const SPressed outside = Press(pView, QPoint(pView->width() - 70, 30), Qt::RightButton);
    EXPECT_TRUE(outside.m_listEntries.isEmpty() || outside.m_listEntries.front() != "Edit light properties...");
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("5-after-presses", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
