// The season pop-up of a tree window over a real main window: Previous and Next among the labels, the slider
// writing the season with no undo step, and the label dialog's add, close and reset.
#include "MainWindowTestKit.h"
#include "model/TimelineData.h"
#include "property_pane/SeasonLabelDialog.h"
#include "property_pane/SeasonSelector.h"
#include "property_pane/Sliders.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Counts the paint events of the widget it filters.
class CSeasonPaintCounter : public QObject
{
    public:
        bool eventFilter(QObject* pObject, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Paint)
                ++m_nPaints;
            return QObject::eventFilter(pObject, pEvent);
        }
        int m_nPaints = 0;
};

// The tests open a tree window on a saved model and read widgets and timeline data directly, so a
// check can tell what is on screen from what is stored.
class SeasonSelectorTest : public MainWindowShellTest
{
    protected:
        // The selector of a fresh tree, shown from the ribbon's "Season" button with the season at fSeason.
        CSeasonSelector& ShowSelector(float fSeason)
        {
            Build();
            m_pWindow = Open(SaveModel("oak.gvm"));
            EXPECT_NE(m_pWindow, nullptr);
            // The season has to be in the model before SlotSeason, because showing the selector is
            // what loads it into the slider: 0.5 comes up as slider value 5000.
            Model().m_sTimelineData.m_fSeason = fSeason;
            m_pWindow->SlotSeason();
            CSeasonSelector* pSelector = m_pWindow->m_pSeasonSelector.data();
            EXPECT_NE(pSelector, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&]() { return pSelector->isVisible(); }, 5000));
            return *pSelector;
        }
        CTreeModel& Model() { return m_pWindow->GetTreeModel(); }
        std::vector<std::string> LabelNames()
        {
            std::vector<std::string> vecNames;
            for (const SSeasonLabel& sLabel : Model().m_sTimelineData.m_vecSeasonLabels)
                vecNames.push_back(sLabel.m_strName);
            return vecNames;
        }
        static QStringList RowNames(const CSeasonLabelDialog& dialog)
        {
            // These are the texts in the edit fields, unsaved edits included, so they may differ
            // from LabelNames while the dialog is open.
            QStringList listNames;
            for (const SSeasonLabelRow& sRow : dialog.m_lstRows)
                listNames << sRow.m_pName->text();
            return listNames;
        }

        CTreeWindow* m_pWindow = nullptr;
};
} // namespace

TEST_F(SeasonSelectorTest, PreviousAndNextMoveTheSliderToTheNeighbouringLabelAndTheModelFollows)
{
    CSeasonSelector& selector = ShowSelector(0.5f);
    CClickSlider* pSlider = selector.m_pForm->m_pwSeasonSlider;
    // Showing loads the season without writing it back.
    EXPECT_EQ(pSlider->value(), 5000);
    EXPECT_EQ(selector.m_vecLabelButtons.size(), 4u);
    EXPECT_EQ(selector.m_vecLabelButtons[2]->text(), "Autumn");
    // Taken after showing and compared at the end, so button clicks, slider moves and the check
    // box together must leave the stack at this size.
    const size_t nUndoSteps = m_pWindow->GetUndoStack().size();

    struct SCase
    {
            float m_fSeason;
            bool m_bNext;
            int m_nSlider;
    };
    // The labels stand at 0, 0.333, 0.666 and 1. From 0.5 Next gives Autumn (0.666 * 10000 = 6660)
    // and Previous gives Summer (3330). Past the last label Next wraps round to 0, and before the
    // first Previous wraps to 10000. A season that lies on a label skips it: Previous from 0.333
    // goes to 0.
    const SCase aCases[] = {
        {0.5f, true, 6660}, {0.5f, false, 3330}, {1.0f, true, 0}, {0.0f, false, 10000}, {0.333f, false, 0}};
    for (const SCase& c : aCases)
    {
        // The click has to start from the model's season, not from the slider: in the third case
        // the slider still stands at 3330, from where Next would give 6660, but the season 1 gives
        // 0.
        Model().m_sTimelineData.m_fSeason = c.m_fSeason;
        (c.m_bNext ? selector.m_pForm->m_pNext : selector.m_pForm->m_pPrevious)->click();
        EXPECT_EQ(pSlider->value(), c.m_nSlider) << c.m_fSeason;
        EXPECT_FLOAT_EQ(Model().m_sTimelineData.m_fSeason, c.m_nSlider / 10000.0f) << c.m_fSeason;
    }

    // One slider step is one ten-thousandth of the season.
    pSlider->setValue(4000);
    pSlider->setValue(4001);
    EXPECT_FLOAT_EQ(Model().m_sTimelineData.m_fSeason, 0.4001f);
    // A label button puts the slider on its label.
    selector.m_vecLabelButtons[3]->click();
    EXPECT_EQ(pSlider->value(), 10000);
    selector.m_vecLabelButtons[0]->click();
    EXPECT_EQ(pSlider->value(), 0);
    EXPECT_EQ(Model().m_sTimelineData.m_fSeason, 0.0f);
    selector.m_pForm->m_pwShowDroppedLeaves->click();
    EXPECT_TRUE(Model().m_sTimelineData.m_bSeasonShowDroppedLeaves);
    EXPECT_EQ(m_pWindow->GetUndoStack().size(), nUndoSteps);
}

TEST_F(SeasonSelectorTest, ShowingTheSelectorWritesNothingBack)
{
    Build();
    m_pWindow = Open(SaveModel("oak.gvm"));
    ASSERT_NE(m_pWindow, nullptr);
    // A season between two slider steps stays as it is when the slider shows it.
    Model().m_sTimelineData.m_fSeason = 0.12344f;
    Model().m_sTimelineData.m_bSeasonShowDroppedLeaves = true;
    m_pWindow->SlotSeason();
    CSeasonSelector& selector = *m_pWindow->m_pSeasonSelector;
    // 0.12344 * 10000 is 1234.4, shown as 1234. Written back it would become 0.1234, which the
    // last check would tell from 0.12344.
    EXPECT_EQ(selector.m_pForm->m_pwSeasonSlider->value(), 1234);
    EXPECT_TRUE(selector.m_pForm->m_pwShowDroppedLeaves->isChecked());
    EXPECT_FLOAT_EQ(Model().m_sTimelineData.m_fSeason, 0.12344f);
}

TEST_F(SeasonSelectorTest, AnAddedLabelIsStoredInPositionOrderWhenTheDialogCloses)
{
    CSeasonSelector& selector = ShowSelector(0.8f);
    selector.m_pForm->m_pEdit->click();
    CSeasonLabelDialog& dialog = *selector.m_pLabelDialog;
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.isVisible(); }, 5000));
    // Opening the dialog takes the activation away from the selector, which must not close for
    // that; hiding the dialog sets the flag back to true.
    EXPECT_FALSE(selector.m_bCloseOnDeactivate);
    // It opens at the bottom left corner of "Edit...", which leaves it on the screen here.
    const QPushButton* pEdit = selector.m_pForm->m_pEdit;
    EXPECT_EQ(dialog.pos(), pEdit->mapToGlobal(QPoint(0, pEdit->height() - 1)));
    EXPECT_EQ(RowNames(dialog), (QStringList{"Spring", "Summer", "Autumn", "Winter"}));
    // Rows plus the one trailing spacer.
    EXPECT_EQ(dialog.m_pRowsLayout->count(), 5);

    for (const SSeasonLabelRow& sRow : dialog.m_lstRows)
        EXPECT_FALSE(sRow.m_pName->hasSelectedText()) << "the model's rows come without a selection";

    dialog.m_pForm->m_pAdd->click();
    ASSERT_EQ(dialog.m_lstRows.size(), 5);
    EXPECT_EQ(dialog.m_lstRows.back().m_pName->text(), "New");
    EXPECT_EQ(dialog.m_lstRows.back().m_pName->selectedText(), "New") << "ready to be typed over";
    // The new row takes the current season. The model holds the float 0.8f, which is slightly off
    // the double 0.8, so the check passes only if the position is rounded.
    EXPECT_DOUBLE_EQ(dialog.m_lstRows.back().m_pPosition->value(), 0.8);
    EXPECT_EQ(dialog.m_pRowsLayout->count(), 6);
    // Six items are five rows and the spacer; index 5 being the spacer means the new row went in
    // before it.
    EXPECT_NE(dialog.m_pRowsLayout->itemAt(5)->spacerItem(), nullptr);
    // Nothing reaches the model before the dialog closes.
    EXPECT_EQ(LabelNames().size(), 4u);

    // Hiding is what writes the rows to the model. New was the last row, but its 0.8 lies between
    // Autumn at 0.666 and Winter at 1, so it is stored fourth.
    dialog.hide();
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Spring", "Summer", "Autumn", "New", "Winter"}));
    EXPECT_TRUE(selector.m_bCloseOnDeactivate);
    EXPECT_EQ(selector.m_vecLabelButtons.size(), 5u);
    EXPECT_EQ(selector.m_vecLabelButtons[3]->text(), "New");

    // The rows lie flush in their row widgets, delete button first.
    selector.m_pForm->m_pEdit->click();
    // The same dialog object is shown again, so the reference taken earlier still holds, and its
    // rows are now loaded in position order: New is row 3.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.isVisible(); }, 5000));
    for (const SSeasonLabelRow& sRow : dialog.m_lstRows)
    {
        EXPECT_EQ(sRow.m_pDelete->x(), 0);
        EXPECT_EQ(std::min({sRow.m_pDelete->y(), sRow.m_pName->y(), sRow.m_pPosition->y()}), 0);
        // QRect's right() is x + width - 1, so a child that touches the parent's right edge ends
        // at the parent's width - 1.
        EXPECT_EQ(sRow.m_pPosition->geometry().right(), sRow.m_pPosition->parentWidget()->width() - 1);
        EXPECT_EQ(std::max({sRow.m_pDelete->geometry().bottom(), sRow.m_pName->geometry().bottom(),
                            sRow.m_pPosition->geometry().bottom()}),
                  sRow.m_pPosition->parentWidget()->height() - 1);
    }

    // Deleting a row applies at once and the selector repaints its labels.
    CSeasonPaintCounter paints;
    selector.installEventFilter(&paints);
    // Showing the dialog can leave paints pending. They get time to run before the count is set to
    // 0, so that what is counted afterwards follows from the delete.
    QTest::qWait(200);
    paints.m_nPaints = 0;
    dialog.m_lstRows[3].m_pDelete->click();
    EXPECT_EQ(RowNames(dialog), (QStringList{"Spring", "Summer", "Autumn", "Winter"}));
    // Unlike an added row, a deleted one is gone from the model while the dialog is still open.
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Spring", "Summer", "Autumn", "Winter"}));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return paints.m_nPaints > 0; }, 2000));
    selector.removeEventFilter(&paints);
    // A delete that comes from no row's button changes nothing.
    dialog.DeleteLabel();
    EXPECT_EQ(dialog.m_lstRows.size(), 4);
    dialog.hide();
}

TEST_F(SeasonSelectorTest, ResetAnsweredNoKeepsTheRowsAndYesRestoresTheDefaults)
{
    CSeasonSelector& selector = ShowSelector(0.8f);
    Model().m_sTimelineData.m_vecSeasonLabels = {{"Dry", 0.2f}, {"Wet", 0.7f}};
    selector.m_pForm->m_pEdit->click();
    CSeasonLabelDialog& dialog = *selector.m_pLabelDialog;
    ASSERT_TRUE(QTest::qWaitFor([&]() { return dialog.isVisible(); }, 5000));
    // This edit stays in the row, so rows and model now differ. After No, both must be as they
    // were: "Dry season" on screen, "Dry" in the model.
    dialog.m_lstRows[0].m_pName->setText("Dry season");

    MainWindow::SetMessageBoxHook(nullptr);
    // No has to come first, since Yes replaces the very rows the No branch checks.
    for (const bool bYes : {false, true})
    {
        QString strText;
        // It starts as true, so the false expected below shows both that the box was answered and
        // that the dialog had switched the flag off during the question.
        bool bCloseDuringQuestion = true;
        QTimer answerer;
        // The answer is armed before the click, because the click returns only once the question
        // is answered.
        AnswerTheNextBox(answerer, [&](CMessageBox* pBox) {
            strText = pBox->m_pText->text();
            bCloseDuringQuestion = dialog.m_bCloseOnDeactivate;
            pBox->m_pButtonBox->button(bYes ? QDialogButtonBox::Yes : QDialogButtonBox::No)->click();
        });
        dialog.m_pForm->m_pReset->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(strText, "Are you sure you wish to reset the season labels to default?");
        EXPECT_FALSE(bCloseDuringQuestion);
        EXPECT_TRUE(dialog.m_bCloseOnDeactivate);
        if (!bYes)
        {
            EXPECT_EQ(RowNames(dialog), (QStringList{"Dry season", "Wet"}));
            EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Dry", "Wet"}));
        }
    }
    EXPECT_EQ(RowNames(dialog), (QStringList{"Spring", "Summer", "Autumn", "Winter"}));
    EXPECT_EQ(LabelNames(), (std::vector<std::string>{"Spring", "Summer", "Autumn", "Winter"}));
    EXPECT_FLOAT_EQ(Model().m_sTimelineData.m_vecSeasonLabels[2].m_fPosition, 0.666f);
    dialog.hide();
}

TEST_F(SeasonSelectorTest, APressOnTheSurfaceJustAboveTheSliderPicksTheLabelThere)
{
    CSeasonSelector& selector = ShowSelector(0.1f);
    CClickSlider* pSlider = selector.m_pForm->m_pwSeasonSlider;
    const QRect rectSlider(pSlider->mapTo(&selector, QPoint(0, 0)), pSlider->size());
    // Over Autumn's place on the track, between its button and the slider.
    const int nX = static_cast<int>(0.666f * (rectSlider.width() - 1 - 18)) + rectSlider.left() + 10;
    // Four pixels above the slider's top edge the slider itself gets no mouse event, so the group
    // box under the point has to handle the press.
    const QPoint ptAutumn(nX, rectSlider.top() - 4);
    ASSERT_EQ(selector.childAt(ptAutumn), selector.m_pForm->groupBox) << "the press lands on the surface";
    const QPoint ptOnBox = selector.m_pForm->groupBox->mapFrom(&selector, ptAutumn);
    QTest::mousePress(selector.m_pForm->groupBox, Qt::LeftButton, Qt::NoModifier, ptOnBox);
    QTest::mouseRelease(selector.m_pForm->groupBox, Qt::LeftButton, Qt::NoModifier, ptOnBox);
    // The value is exactly the label's 0.666 * 10000, not one worked out from the pressed pixel.
    EXPECT_EQ(pSlider->value(), 6660);
    EXPECT_FLOAT_EQ(Model().m_sTimelineData.m_fSeason, 0.666f);
    // Far from every label the press only moves the pop-up's grip.
    const QPoint ptNowhere = selector.m_pForm->groupBox->mapFrom(&selector, QPoint(nX, rectSlider.bottom() + 12));
    QTest::mousePress(selector.m_pForm->groupBox, Qt::LeftButton, Qt::NoModifier, ptNowhere);
    QTest::mouseRelease(selector.m_pForm->groupBox, Qt::LeftButton, Qt::NoModifier, ptNowhere);
    EXPECT_EQ(pSlider->value(), 6660);
}
