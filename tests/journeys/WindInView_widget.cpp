// A user opens the bundled sample tree, picks "Wind" among the property pane's shortcuts and ticks the wind
// object's "Settings:Enabled": the tree moves in the view, its leaves in two pictures half a second apart at other
// places while the trunk's base stands, and the view keeps drawing by itself. Unticked again, the tree stands
// still: two pictures half a second apart are the same, and the view no longer draws by itself.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "wind/Fan.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace WindInViewJourneyTest
{
using WindInViewJourney = CJourneyTest;

bool IsLeafGreen(QRgb rgb)
{
    return qGreen(rgb) > qRed(rgb) + 25 && qGreen(rgb) > qBlue(rgb) + 25;
}

// The frames the view paints by itself within the time.
int FramesWithin(QWidget* pView, int nMilliseconds)
{
    CPaintCounter counter;
    pView->installEventFilter(&counter);
    QTest::qWait(nMilliseconds);
    pView->removeEventFilter(&counter);
    return counter.m_nPaints;
}

// Pixels that are leaf-green in the first picture and changed in the second.
int MovedLeafPixels(const QImage& first, const QImage& second, const QRect& rect)
{
    int nMoved = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            const int nDelta =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (IsLeafGreen(a) && nDelta > 8)
                ++nMoved;
        }
    return nMoved;
}

TEST_F(WindInViewJourney, TheTreeMovesWhileTheWindIsOnAndStandsStillOnceItIsOff)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    CTreeModel& model = ActiveModel();
    ASSERT_NE(model.m_pFan, nullptr);
    ASSERT_FALSE(model.IsWindOn()); // the sample keeps its wind switched off
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    SaveStep("1-opened", GrabView());

    // The tree's place in the view, and its trunk's base a little above the ground.
    const OxaBox& box = model.GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    const QImage opened = GrabView();
    QRect rectTree;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        const OxaVec3 p(nCorner & 1 ? box.m_vecMax.x : box.m_vecMin.x, nCorner & 2 ? box.m_vecMax.y : box.m_vecMin.y,
                        nCorner & 4 ? box.m_vecMax.z : box.m_vecMin.z);
        const std::optional<QPoint> pt = ProjectToView(pWindow->m_DisplaySystem, opened, p);
        ASSERT_TRUE(pt.has_value()) << "a corner of the tree lies outside the view";
        rectTree = rectTree.isNull() ? QRect(*pt, QSize(1, 1)) : rectTree.united(QRect(*pt, QSize(1, 1)));
    }
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->GetName() == "Trunk")
            pTrunk = pGenerator;
    ASSERT_TRUE(pTrunk != nullptr && !pTrunk->m_vecNodes.empty());
    OxaVec3 vecBase = pTrunk->m_vecNodes.front()->GetPosition();
    vecBase.z += 0.02f * (box.m_vecMax.z - box.m_vecMin.z);
    const std::optional<QPoint> ptBase = ProjectToView(pWindow->m_DisplaySystem, opened, vecBase);
    ASSERT_TRUE(ptBase.has_value());
    const QRect rectBase(*ptBase - QPoint(3, 3), QSize(7, 7));

    // Edit > Wind in the pane's shortcuts shows the wind object's rows; its "Enabled" box ticked.
    ASSERT_TRUE(SwitchWind(true));
    EXPECT_TRUE(model.IsWindOn());
    SaveStep("2-wind-ticked", GrabWindow());

    // The wind rises over its response time; then two pictures half a second apart.
    QTest::qWait(3000);
    const QImage windy1 = GrabView();
    SaveStep("3-wind-first", windy1);
    QTest::qWait(500);
    const QImage windy2 = GrabView();
    SaveStep("4-wind-half-a-second-later", windy2);
    ASSERT_EQ(windy1.size(), windy2.size());
    EXPECT_GT(MovedLeafPixels(windy1, windy2, rectTree.intersected(windy1.rect())), 50);
    EXPECT_EQ(CountChangedPixels(windy1.copy(rectBase), windy2.copy(rectBase)), 0);
    // Nothing but the wind asks for frames: the view draws by itself while it blows (how many frames depends on
    // the machine's load; that frames come without input does not).
    EXPECT_GE(FramesWithin(pView, 2000), 2);

    // While it blows the window still takes input between its frames: the File menu opens on a click, and
    // once it is closed again the view goes on swaying.
    QMenuBar* pMenuBar = Main().menuBar();
    QAction* pFileMenu = pMenuBar->actions().isEmpty() ? nullptr : pMenuBar->actions().front();
    ASSERT_NE(pFileMenu, nullptr);
    Click(pMenuBar, pMenuBar->actionGeometry(pFileMenu).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        << "the File menu did not open while the wind blows";
    SaveStep("4b-file-menu-in-the-wind", GrabWindow());
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    const QImage after1 = GrabView();
    QTest::qWait(500);
    const QImage after2 = GrabView();
    EXPECT_GT(MovedLeafPixels(after1, after2, rectTree.intersected(after1.rect())), 50);

    // Unticked: the tree stands; the view stops drawing by itself.
    ASSERT_TRUE(SwitchWind(false));
    EXPECT_FALSE(model.IsWindOn());
    QTest::qWait(300);
    const QImage calm1 = GrabView();
    SaveStep("5-wind-off", calm1);
    QTest::qWait(500);
    const QImage calm2 = GrabView();
    SaveStep("6-wind-off-half-a-second-later", calm2);
    EXPECT_EQ(CountChangedPixels(calm1.copy(rectTree), calm2.copy(rectTree), 0), 0);
    EXPECT_GT(CountPixelsWhere(calm1.copy(rectTree), IsLeafGreen), 100);
    EXPECT_LE(FramesWithin(pView, 1000), 1);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
} // namespace WindInViewJourneyTest
