// The scrollable toolbox of property rows as a real widget: its column layout and group heights, the pools,
// smooth scrolling and stacked headers with their shadow, Tab between rows, the label double-click, pending
// buttons, and a screenshot of two groups.
#include "TestArtifacts.h"
#include "TestPropertyContainer.h"
#include "ToolboxTestKit.h"
#include "widgets/DoubleSpinBox.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Each test makes its own toolbox as a local, so it is gone before the scope and the application
// object that it works with.
class ScrollableToolboxWidget : public ::testing::Test
{
    protected:
        // Shows the toolbox with a viewport of the given size and lets it paint (which lays it out).
        void ShowWithViewport(CScrollableToolbox& toolbox, int nWidth, int nHeight)
        {
            // A minimum size would stop the resize below from reaching the smaller viewports that
            // some tests ask for.
            toolbox.setMinimumSize(0, 0);
            toolbox.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbox, 30000));
            // One resize may not be enough: a new size can make the scroll bar appear or vanish,
            // which changes the viewport again. Three rounds are allowed, and the check after the
            // loop catches a size that never settles.
            for (int i = 0; i < 3 && toolbox.viewport()->size() != QSize(nWidth, nHeight); ++i)
            {
                // What the frame and a visible scroll bar take from the outer size. Adding it to
                // the wanted size gives the outer size to ask for.
                const QSize extra = toolbox.size() - toolbox.viewport()->size();
                toolbox.resize(nWidth + extra.width(), nHeight + extra.height());
                QCoreApplication::processEvents();
            }
            // A fatal check inside a helper only leaves the helper, so the calling test goes on
            // after a failure here.
            ASSERT_EQ(toolbox.viewport()->size(), QSize(nWidth, nHeight));
            toolbox.viewport()->repaint();
        }
        // Sets the slider and lays out again.
        void ScrollTo(CScrollableToolbox& toolbox, int nPosition)
        {
            toolbox.verticalScrollBar()->setValue(nPosition);
            // repaint works at once, unlike update, so the row rectangles are already those of the
            // new position when this returns.
            toolbox.viewport()->repaint();
        }

        CToolboxSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// Labels run from "Row 0" to "Row n-1", so Rows(3) ends with "Row 2".
QStringList Rows(int n)
{
    QStringList lst;
    for (int i = 0; i < n; ++i)
        lst << QStringLiteral("Row %1").arg(i);
    return lst;
}
} // namespace

TEST_F(ScrollableToolboxWidget, ColumnsLabelCapAndGroupHeights)
{
    struct SCase
    {
            const char* m_szName;
            int m_nViewportWidth;
            bool m_bAllowTwoColumns;
            int m_nColumns;
    };
    // The cases sit on both sides of the limit: half of 659 is just under 330 pixels, half of 660
    // is exactly 330. With two columns forbidden, even 1200 pixels stay one column.
    const SCase aCases[] = {{"659 pixels: one column", 659, true, 1},
                            {"660 pixels: two columns of 330", 660, true, 2},
                            {"rules pane: always one", 660, false, 1},
                            {"rules pane, wide", 1200, false, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CScrollableToolbox toolbox;
        toolbox.SetAllowTwoColumns(c.m_bAllowTwoColumns);
        // 200 wide letters are sure to need more than a third of any column tested here, so the
        // cap decides the label width and not the text.
        CStiProperty* pFirst = AddGroup(toolbox, "First", {QString(200, QLatin1Char('W')), "Short"});
        CStiProperty* pSecond = AddGroup(toolbox, "Second", Rows(2));
        ShowWithViewport(toolbox, c.m_nViewportWidth, 400);
        // The column width before any gap is taken off: 330 for the case with two columns,
        // otherwise the whole viewport.
        const int C = c.m_nViewportWidth / c.m_nColumns;
        EXPECT_EQ(pFirst->m_rcFull.left(), 0);
        // QRect counts its right edge as the last pixel inside. The first column ends at 326 and
        // the second starts at 333, which leaves six free pixels, 327 to 332, around the middle.
        EXPECT_EQ(pFirst->m_rcFull.right(), c.m_nColumns == 2 ? 326 : c.m_nViewportWidth - 1);
        if (c.m_nColumns == 2)
        {
            EXPECT_EQ(pSecond->m_rcFull.left(), 333);
            EXPECT_EQ(pSecond->m_rcFull.right(), 659);
            EXPECT_EQ(pSecond->m_rcRow.top(), pFirst->m_rcRow.top());
        }
        else
        {
            EXPECT_EQ(pSecond->m_rcFull.left(), 0);
            EXPECT_GT(pSecond->m_rcRow.top(), pFirst->m_rcFull.bottom());
        }
        // The very long label is cut at a third of the column.
        EXPECT_EQ(toolbox.m_nLabelWidth, static_cast<int>(C * 0.333));
    }
}

TEST_F(ScrollableToolboxWidget, GroupHeightsAndShortContentKeepsTheSliderAtZero)
{
    CScrollableToolbox toolbox;
    CStiProperty* pCollapsed = AddGroup(toolbox, "Collapsed", Rows(3));
    pCollapsed->m_bCollapsed = true;
    CStiProperty* pExpanded = AddGroup(toolbox, "Expanded", Rows(3));
    CStiProperty* pLast = AddGroup(toolbox, "Last", Rows(1));
    ShowWithViewport(toolbox, 400, 600);
    // The pixel sums below are worked out with a row height of 20, so they mean nothing if this
    // fails.
    ASSERT_EQ(CScrollableToolbox::s_nRowHeight, 20);
    // With R = 20 this is 2 + 10 + 2 + 20 = 34 for a folded group. The open one below takes 2 + 10
    // + 20 + 60 + 20 = 112.
    EXPECT_EQ(pExpanded->m_rcRow.top() - pCollapsed->m_rcRow.top(), 34) << "2 + R/2 + 2 + R";
    EXPECT_EQ(pLast->m_rcRow.top() - pExpanded->m_rcRow.top(), 112) << "2 + R/2 + R + 3R + R";
    // Folded rows lie far outside the view.
    EXPECT_LT(pCollapsed->m_lstSubItems.first()->m_rcRow.top(), -9000);

    // Content shorter than the view: nothing to scroll, whatever the target.
    EXPECT_EQ(toolbox.verticalScrollBar()->maximum(), 0);
    // This only sets the target. The slider moves in ScrollTimer, called by hand here, and it has
    // no range to move in.
    toolbox.ScrollToItem(pLast, false);
    toolbox.ScrollTimer();
    EXPECT_EQ(toolbox.verticalScrollBar()->value(), 0);

    // Finding rows by colon path and by property name.
    EXPECT_EQ(pExpanded->FindByPath("Expanded:Row 1"), pExpanded->m_lstSubItems[1]);
    EXPECT_EQ(pExpanded->FindByPath("Expanded"), pExpanded);
    EXPECT_EQ(pExpanded->FindByPath("Expand"), nullptr) << "a part of a label finds nothing";
    EXPECT_EQ(pExpanded->FindByPath("Expanded:Row"), nullptr);
    // These rows were made without properties, so there is no property name to match.
    EXPECT_EQ(pExpanded->FindByPropertyName("Anything"), nullptr);

    // A group button folds and opens its group (no stacking).
    static_cast<QPushButton*>(pExpanded->m_pWidget)->click();
    EXPECT_TRUE(pExpanded->m_bCollapsed);
    // Read without a repaint in between: the click itself has to lay the groups out again, and the
    // distance drops from 112 to that of a folded group.
    EXPECT_EQ(pLast->m_rcRow.top() - pExpanded->m_rcRow.top(), 34);
    EXPECT_EQ(static_cast<QPushButton*>(pExpanded->m_pWidget)->icon().name(), QStringLiteral("caret-right"));
    EXPECT_EQ(static_cast<QPushButton*>(pLast->m_pWidget)->icon().name(), QStringLiteral("caret-down"));
}

TEST_F(ScrollableToolboxWidget, PoolsGrowInBatchesAndAreReusedAfterClear)
{
    CScrollableToolbox toolbox;
    // Eight rows are exactly the first batch, so the pool has no spare row left and the next
    // request must grow it.
    for (int i = 0; i < 8; ++i)
        toolbox.AcquireItem<CStiProperty>();
    EXPECT_EQ(toolbox.GetItemPoolSize<CStiProperty>(), 8u);
    toolbox.AcquireItem<CStiProperty>();
    EXPECT_EQ(toolbox.GetItemPoolSize<CStiProperty>(), 24u) << "the ninth row grows the pool";

    for (int i = 0; i < 100; ++i)
        toolbox.AcquireWidget<QPushButton>("A");
    // The sizes 8, 24 and 120 fit batches that double: 8 + 16 + 32 + 64 = 120, the first total
    // that covers 100 buttons.
    EXPECT_EQ(toolbox.GetWidgetPoolSize<QPushButton>("A"), 120u);
    QPushButton* pB = toolbox.AcquireWidget<QPushButton>("B");
    EXPECT_EQ(toolbox.GetWidgetPoolSize<QPushButton>("B"), 8u) << "another name, another pool";
    EXPECT_EQ(pB->objectName(), QStringLiteral("B"));
    EXPECT_EQ(pB->parentWidget(), toolbox.viewport());
    EXPECT_EQ(pB->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pB->styleSheet(), QStringLiteral(" "));

    // A rebuild of the same rows after Clear creates nothing.
    auto build = [&toolbox]() {
        AddGroup(toolbox, "One", Rows(5));
        AddGroup(toolbox, "Two", Rows(12));
        toolbox.RelayoutAndRepaint();
    };
    // Hands back the loose rows and buttons taken above, so that the two builds below start from
    // the same state.
    toolbox.Clear();
    ShowWithViewport(toolbox, 400, 300);
    build();
    toolbox.viewport()->repaint();
    // Counted after a repaint, so that anything the layout takes from the pools is included.
    const size_t nItems = toolbox.GetPooledItemCount();
    const size_t nWidgets = toolbox.GetPooledWidgetCount();
    toolbox.Clear();
    build();
    toolbox.viewport()->repaint();
    EXPECT_EQ(toolbox.GetPooledItemCount(), nItems);
    EXPECT_EQ(toolbox.GetPooledWidgetCount(), nWidgets);

    // A released line edit and numeric field come back hidden, enabled, without tool tip or connections.
    QLineEdit* pEdit = toolbox.AcquireWidget<QLineEdit>("Value");
    CDoubleSpinBox* pSpin = toolbox.AcquireWidget<CDoubleSpinBox>("Value");
    int nCalls = 0;
    QObject::connect(pEdit, &QLineEdit::textChanged, [&nCalls] { ++nCalls; });
    QObject::connect(pSpin, &QDoubleSpinBox::valueChanged, [&nCalls] { ++nCalls; });
    // The casts give both pointers one common type, without which the braced list would not
    // compile.
    for (QWidget* pWidget : {static_cast<QWidget*>(pEdit), static_cast<QWidget*>(pSpin)})
    {
        pWidget->show();
        pWidget->setEnabled(false);
        pWidget->setToolTip("old");
    }
    pEdit->setText("old text");
    pSpin->setValue(0.5);
    // Taken before Clear, so the comparison at the end would also catch a signal sent while Clear
    // empties the line edit, not just those from the later edits.
    const int nBefore = nCalls;
    toolbox.Clear();
    for (QWidget* pWidget : {static_cast<QWidget*>(pEdit), static_cast<QWidget*>(pSpin)})
    {
        EXPECT_FALSE(pWidget->isVisible());
        EXPECT_TRUE(pWidget->isEnabled());
        EXPECT_TRUE(pWidget->toolTip().isEmpty());
    }
    EXPECT_TRUE(pEdit->text().isEmpty());
    // The field was just emptied, so this is a real change and would reach the old handler if it
    // were still connected.
    pEdit->setText("new");
    pSpin->setValue(0.75);
    EXPECT_EQ(nCalls, nBefore) << "old connections are cut";
    EXPECT_EQ(toolbox.AcquireWidget<QLineEdit>("Value"), pEdit) << "handed out again in creation order";
}

TEST_F(ScrollableToolboxWidget, SmoothScrollingSteps)
{
    for (const bool bSmooth : {true, false})
    {
        SCOPED_TRACE(bSmooth ? "smooth" : "one step");
        // Set before the toolbox is made, so each pass works with its own setting from the start.
        m_sysApp.m_bSmoothScrolling = bSmooth;
        CScrollableToolbox toolbox;
        for (int i = 0; i < 6; ++i)
            AddGroup(toolbox, QStringLiteral("Group %1").arg(i), Rows(3));
        ShowWithViewport(toolbox, 300, 200);
        // The scroll bar limits a value to its range. With a shorter range the start would not be
        // 120 and the step list would be wrong.
        ASSERT_GE(toolbox.verticalScrollBar()->maximum(), 120);
        ScrollTo(toolbox, 120);
        // A null item stands for the top of the list.
        toolbox.ScrollToItem(nullptr, false); // back to the top
        std::vector<int> vecSteps;
        // The limit of ten keeps a scroll that never arrives from hanging the test. It then shows
        // up as a wrong step list.
        for (int i = 0; i < 10 && toolbox.verticalScrollBar()->value() != 0; ++i)
        {
            const int nBefore = toolbox.verticalScrollBar()->value();
            toolbox.ScrollTimer();
            vecSteps.push_back(nBefore - toolbox.verticalScrollBar()->value());
        }
        // From 120 the slider goes to 50, 21, 9, 4 and 0. Each step takes a little over half of
        // what is left and the last takes the rest, so it arrives exactly instead of creeping.
        // Without smoothing, one step covers all 120.
        EXPECT_EQ(vecSteps, bSmooth ? (std::vector<int>{70, 29, 12, 5, 4}) : (std::vector<int>{120}));
    }
}

TEST_F(ScrollableToolboxWidget, StackedHeadersAndTheirShadow)
{
    CScrollableToolbox toolbox;
    toolbox.SetGroupStacking(true);
    std::vector<CStiProperty*> vecGroups;
    for (int i = 0; i < 6; ++i)
        vecGroups.push_back(AddGroup(toolbox, QStringLiteral("Group %1").arg(i), Rows(3)));
    ShowWithViewport(toolbox, 300, 240);
    // Slider position 134 must be reachable, or the second case would be limited to a smaller
    // value.
    ASSERT_GE(toolbox.verticalScrollBar()->maximum(), 134);
    // Group 1 starts at 114: at slider 95 it is pushed 1 pixel below the first pinned header, at 134 by 40.
    struct SCase
    {
            int m_nPosition;
            int m_nAlpha;
    };
    // A push of 1 pixel gives alpha 6 and a push of 40 gives 255, which fits 255 x push / 40 cut
    // to a whole number (6.375 becomes 6). The shadow thus fades in instead of popping up.
    for (const SCase& c : {SCase{95, 6}, SCase{134, 255}})
    {
        SCOPED_TRACE(c.m_nPosition);
        ScrollTo(toolbox, c.m_nPosition);
        EXPECT_EQ(vecGroups[0]->m_rcRow.top(), 0);
        EXPECT_EQ(vecGroups[1]->m_rcRow.top(), 20) << "one row below the first";
        // m_rcRow is where the header is drawn, while m_rcFull keeps the place it would have
        // without pinning. At 95 that place is 114 - 95 = 19, so the header at 20 is pushed by 1.
        EXPECT_EQ(vecGroups[1]->m_rcRow.top() - vecGroups[1]->m_rcFull.top(), c.m_nPosition - 94);
        ASSERT_TRUE(toolbox.GetTopShadow()->isVisible());
        EXPECT_EQ(toolbox.GetTopShadow()->m_nAlpha, c.m_nAlpha);
    }
    // The headers of groups below the view are pinned at the bottom, pointing right; groups in view point down.
    ScrollTo(toolbox, 0);
    auto iconOf = [](CStiProperty* pGroup) { return static_cast<QPushButton*>(pGroup->m_pWidget)->icon().name(); };
    EXPECT_EQ(iconOf(vecGroups[0]), QStringLiteral("caret-down"));
    // The viewport is 240 pixels high, so 239 is its last pixel line.
    EXPECT_EQ(vecGroups[5]->m_rcRow.bottom(), 239);
    EXPECT_EQ(iconOf(vecGroups[5]), QStringLiteral("caret-right"));
    EXPECT_TRUE(toolbox.GetBottomShadow()->isVisible());
    // Scrolled to the bottom, the last group is in view.
    ScrollTo(toolbox, toolbox.verticalScrollBar()->maximum());
    EXPECT_EQ(iconOf(vecGroups[5]), QStringLiteral("caret-down"));
}

TEST_F(ScrollableToolboxWidget, TabMovesBetweenRowsAndIsConsumedAtTheEnds)
{
    CScrollableToolbox toolbox;
    CStiProperty* pGroup = AddGroup<CTestEditRow>(toolbox, "Edits", {"A", "B", "C", "D"});
    ShowWithViewport(toolbox, 400, 300);
    // Looks the field up on each call, because the rows get their edit fields from the toolbox and
    // not from this test.
    auto edit = [pGroup](int i) { return static_cast<CTestEditRow*>(pGroup->m_lstSubItems[i])->m_pEdit; };
    ASSERT_NE(edit(0), nullptr);
    // Disabled before the walk starts, so that C has to be skipped in both directions.
    edit(2)->setEnabled(false);
    toolbox.activateWindow();
    // A widget has the keyboard focus only while its window is active, so every hasFocus check
    // below depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&toolbox, 30000));
    edit(0)->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit(0)->hasFocus());

    QTest::keyClick(edit(0), Qt::Key_Tab);
    EXPECT_TRUE(edit(1)->hasFocus());
    // Arriving by Tab selects the whole text, so that typing replaces it.
    EXPECT_EQ(edit(1)->selectedText(), QStringLiteral("B text"));
    QTest::keyClick(edit(1), Qt::Key_Tab);
    EXPECT_TRUE(edit(3)->hasFocus()) << "the disabled row is passed over";
    QTest::keyClick(edit(3), Qt::Key_Tab);
    // If the key were passed on, Qt would move the focus out of the rows to some other widget.
    EXPECT_TRUE(edit(3)->hasFocus()) << "consumed at the last row";
    QTest::keyClick(edit(3), Qt::Key_Backtab);
    EXPECT_TRUE(edit(1)->hasFocus());
    QTest::keyClick(edit(1), Qt::Key_Backtab);
    EXPECT_TRUE(edit(0)->hasFocus());
    QTest::keyClick(edit(0), Qt::Key_Backtab);
    EXPECT_TRUE(edit(0)->hasFocus()) << "consumed at the first row";
    EXPECT_TRUE(edit(0)->selectedText().isEmpty()) << "the left field's selection is cleared";
}

// The pointer entering a widget that the toolbox watches but that is not in its rows (its own scroll bar, a pooled
// widget moved out of the viewport) ends nothing and leaves the hover row alone.
TEST_F(ScrollableToolboxWidget, EnteringWidgetsOutsideTheRowsLeavesTheHoverRowAlone)
{
    CScrollableToolbox toolbox;
    // 40 rows of 20 pixels need at least 800 pixels in a view of 200, which forces the scroll bar
    // to appear.
    CStiProperty* pGroup = AddGroup<CTestEditRow>(toolbox, "Edits", Rows(40));
    ShowWithViewport(toolbox, 400, 200);
    ASSERT_TRUE(toolbox.verticalScrollBar()->isVisible()) << "the rows need a scroll bar";
    QPushButton* pMoved = toolbox.AcquireWidget<QPushButton>("Moved");
    // Takes the button out of the viewport that holds the rows. Qt hides a widget when its parent
    // changes, so it has to be shown again.
    pMoved->setParent(&toolbox);
    pMoved->show();
    CScrollableToolboxItem* pHover = pGroup->m_lstSubItems[3];
    for (QWidget* pOutside : {static_cast<QWidget*>(toolbox.verticalScrollBar()), static_cast<QWidget*>(pMoved)})
    {
        // Set by hand for each widget, so no real pointer movement is needed and the second pass
        // does not depend on the first.
        toolbox.m_pHoverItem = pHover;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), pOutside->mapToGlobal(QPointF(1, 1)));
        // sendEvent delivers the event before it returns, so the hover row can be checked straight
        // away.
        QApplication::sendEvent(pOutside, &enter);
        EXPECT_EQ(toolbox.m_pHoverItem, pHover) << pOutside->metaObject()->className();
    }
}

TEST_F(ScrollableToolboxWidget, LabelDoubleClickTogglesTheEditModeAndRightPressOpensTheRowMenu)
{
    CMenuRecordingToolbox toolbox;
    CStiProperty* pGroup = AddGroup(toolbox, "Edits", {"Length"});
    ShowWithViewport(toolbox, 400, 300);
    CScrollableToolboxItem* pRow = pGroup->m_lstSubItems.first();
    // Two pixels inside the left edge and half way down the row, which is well within the label
    // zone.
    const QPoint ptLabel(pRow->m_rcRow.left() + 2, pRow->m_rcRow.center().y());
    for (const int nMode : {1, 0})
    {
        // The mode is set by hand before each double-click, because the application object here
        // only records the requests. Mode 1 leads to "generator mode" and mode 0 to "node mode".
        m_sysApp.m_nEditMode = nMode;
        QTest::mouseDClick(toolbox.viewport(), Qt::LeftButton, Qt::NoModifier, ptLabel);
    }
    EXPECT_EQ(m_sysApp.m_vecCalls, (std::vector<std::string>{"generator mode", "node mode"}));

    // A button on the value side of the row lets the right press through to the toolbox, which opens nothing
    // outside the label zone.
    QPushButton* pValue = toolbox.AcquireWidget<QPushButton>("Value");
    // The button starts 12 pixels and one row indent to the right of the label width, so that no
    // part of it reaches into the label zone.
    pValue->setGeometry(QRect(QPoint(pRow->m_rcRow.left() + toolbox.m_nLabelWidth + pRow->m_rcRow.left() + 12,
                                     pRow->m_rcRow.top()),
                              pRow->m_rcRow.bottomRight()));
    pValue->show();
    QTest::mousePress(pValue, Qt::RightButton);
    QTest::mouseRelease(pValue, Qt::RightButton);
    EXPECT_TRUE(toolbox.m_vecMenus.empty()) << "a value widget opens no row menu";
    // The same press on the label does open a menu, which shows that the empty list above came
    // from the position and not from right presses being ignored.
    QTest::mousePress(toolbox.viewport(), Qt::RightButton, Qt::NoModifier, ptLabel);
    QTest::mouseRelease(toolbox.viewport(), Qt::RightButton, Qt::NoModifier, ptLabel);
    ASSERT_EQ(toolbox.m_vecMenus.size(), 1u);
    EXPECT_EQ(toolbox.m_vecMenus[0].first(), QStringLiteral("Copy 'Length'"));
}

TEST_F(ScrollableToolboxWidget, PendingButtonsAreInvertedThenOneRedrawAndOneRefresh)
{
    CTestPropertyContainer container;
    OxaProperty* pToggle = container.AddProperty("Toggle", OxaProperty::eTypeBoolean, false);
    OxaProperty* pAction = container.AddProperty("Action", OxaProperty::eTypeBoolean, false);
    container.m_setActionProperties.insert(pAction);
    // The low byte alone means true. Turning it off has to write a plain 0, as checked below,
    // while flipping bits or the low byte only would leave the upper ones set.
    pToggle->SetValueWord(0xff01u); // a Boolean with stray upper bits
    CScrollableToolbox toolbox;
    // Filled directly in place of clicks. ButtonTimer then handles the whole list in one call,
    // which makes it possible to count redraws per batch.
    toolbox.m_vecPendingButtons = {pToggle, pAction};
    m_sysApp.Clear();
    // Read after Clear and compared as a difference, so the check holds whether or not Clear
    // resets this counter.
    const int nRedraws = m_sysApp.GetRedrawAllCount();
    toolbox.ButtonTimer();
    EXPECT_EQ(pToggle->GetValueWord(), 0u);
    EXPECT_EQ(pAction->GetValueWord(), 1u);
    // Only the action property is passed on to its container as an action. The plain toggle just
    // changes its value.
    EXPECT_EQ(container.m_vecActions, std::vector<OxaProperty*>{pAction}) << "mode 4 for the action";
    EXPECT_TRUE(toolbox.m_vecPendingButtons.empty());
    // Two buttons were pending but the scene is redrawn once, after the list is done, and the
    // property bar is refreshed once as well.
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws + 1);
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes(), (std::vector<std::pair<bool, bool>>{{false, false}}));
}

TEST_F(ScrollableToolboxWidget, ScreenshotOfTwoGroups)
{
    QWidget window;
    window.resize(420, 320);
    // The window is the parent and deletes the toolbox, so there is no delete here.
    auto* pToolbox = new CScrollableToolbox(&window);
    pToolbox->setGeometry(0, 0, 420, 320);
    CTestPropertyContainer container;
    OxaProperty* pLength = container.AddProperty("Length", OxaProperty::eTypeReal, false);
    OxaProperty* pRadius = container.AddProperty("Radius", OxaProperty::eTypeReal, false);
    // These two rows carry real properties and the "Leaves" rows have none, so the picture shows
    // both kinds.
    CStiProperty* pFirst = AddGroup(*pToolbox, "Branches", {"Length", "Radius"}, {pLength, pRadius});
    CStiProperty* pSecond = AddGroup(*pToolbox, "Leaves", Rows(3));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    pToolbox->viewport()->repaint();
    QCoreApplication::processEvents();
    const QImage image = pToolbox->viewport()->grab().toImage();
    // Saved before the checks, so the picture is there to look at when one of them fails.
    SaveTestArtifact(image, "two_groups");
    const qreal dpr = image.devicePixelRatio();
    for (CStiProperty* pGroup : {pFirst, pSecond})
    {
        const QRect rcRow = pGroup->m_rcRow;
        // The header button gives up 14 pixels on the right to the menu button. The menu button
        // starts at right - 14, the column where the header button ends, so the two share one
        // pixel column and leave no gap.
        EXPECT_EQ(pGroup->m_pWidget->geometry(), rcRow.adjusted(0, 0, -14, 0));
        EXPECT_EQ(pGroup->m_pMenuButton->geometry(), QRect(QPoint(rcRow.right() - 14, rcRow.top()), rcRow.bottomRight()));
        // A panel pixel below the last row, left of the labels.
        const QPoint pt(pGroup->m_rcFull.left() + 3, pGroup->m_rcFull.bottom() - 4);
        // Row rectangles are in logical pixels but the image is in device pixels. At a ratio of 2,
        // the point (3, 100) is found at (6, 200).
        EXPECT_EQ(image.pixelColor(pt * dpr).name(), QStringLiteral("#4f4f4f")) << pGroup->m_strLabel.toStdString();
    }
}
