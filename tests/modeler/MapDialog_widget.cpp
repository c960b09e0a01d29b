// The map editor pop-up on its own: where each source page puts its controls, losing activation (the pending edit
// goes out first, then the pop-up hides and lets go of its listener; not while a child dialog holds the
// activation), a spin drag giving one undo step, and the curve buttons opening their own curve in the curve editor;
// a two-second slider drag gives a steady stream of emissions with one undo step, Reload goes out at once without
// touching what is pending, the closing keys after a typed file name, and the dialog's own colour editor.
#include "RecordingSysApp.h"
#include "mesh_tools/MapDialog.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QSurfaceFormat>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace
{
class MapDialogWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog, 30000));
        }

        // Sends the activation loss the window system gives when the user clicks elsewhere.
        void Deactivate()
        {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&m_dialog, &deactivate);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CMapDialog m_dialog{nullptr};
};

// Page k of the source stack, the row and column of the control in it, and its column span.
struct SCell
{
        int nPage = -1;
        int nRow = -1;
        int nColumn = -1;
        int nColumnSpan = 0;
        bool operator==(const SCell& o) const
        {
            return nPage == o.nPage && nRow == o.nRow && nColumn == o.nColumn && nColumnSpan == o.nColumnSpan;
        }
};

std::ostream& operator<<(std::ostream& os, const SCell& c)
{
    return os << "page " << c.nPage << " (" << c.nRow << ", " << c.nColumn << ") span " << c.nColumnSpan;
}

SCell CellOf(const QStackedWidget& stack, QWidget* pControl)
{
    for (int k = 0; k < stack.count(); ++k)
    {
        auto* pGrid = qobject_cast<QGridLayout*>(stack.widget(k)->layout());
        const int nIndex = pGrid != nullptr ? pGrid->indexOf(pControl) : -1;
        if (nIndex < 0)
            continue;
        SCell cell;
        int nRowSpan = 0;
        pGrid->getItemPosition(nIndex, &cell.nRow, &cell.nColumn, &nRowSpan, &cell.nColumnSpan);
        cell.nPage = k;
        return cell;
    }
    return {};
}

// The label of the page's grid at (row, column); empty when there is none.
QString LabelAt(const QStackedWidget& stack, int nPage, int nRow, int nColumn)
{
    auto* pGrid = qobject_cast<QGridLayout*>(stack.widget(nPage)->layout());
    QLayoutItem* pItem = pGrid != nullptr ? pGrid->itemAtPosition(nRow, nColumn) : nullptr;
    auto* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
    return pLabel != nullptr ? pLabel->text() : QString();
}

TEST_F(MapDialogWidget, EachSourcePageHoldsItsControlsInTheirPlaces)
{
    CMapDialog& d = m_dialog;
    struct SCase
    {
            QWidget* pControl;
            SCell cell;
    };
    const SCase asCases[] = {
        {d.m_pFilename, {0, 0, 0, 6}},       {d.m_pBrowse, {0, 0, 6, 1}},        {d.m_pReload, {0, 0, 7, 1}},
        {d.m_pResetFilename, {0, 0, 8, 1}},  {d.m_pFileLabel, {0, 1, 0, 1}},     {d.m_pRemap, {0, 1, 4, 2}},
        {d.m_pLinearCenterX, {1, 0, 1, 1}},  {d.m_pLinearCenterY, {1, 0, 2, 1}}, {d.m_pLinearDistance, {1, 0, 4, 1}},
        {d.m_pLinearAngle, {1, 0, 6, 1}},    {d.m_pRadialCenterX, {2, 0, 1, 1}}, {d.m_pRadialCenterY, {2, 0, 2, 1}},
        {d.m_pRadialDistance, {2, 0, 4, 1}}, {d.m_pNoiseCenterX, {3, 0, 1, 1}},  {d.m_pNoiseCenterY, {3, 0, 2, 1}},
        {d.m_pNoiseScale, {3, 0, 4, 1}},     {d.m_pNoiseSeed, {3, 0, 6, 1}},     {d.m_pNoiseRandomize, {3, 0, 7, 1}},
    };
    for (const SCase& sCase : asCases)
        EXPECT_EQ(CellOf(*d.m_pTypeStack, sCase.pControl), sCase.cell) << sCase.pControl->metaObject()->className();
    // Each page's colour row: low and high colour and the curve button, after the row's label.
    for (int k = 0; k < 4; ++k)
    {
        const auto i = static_cast<size_t>(k);
        EXPECT_EQ(CellOf(*d.m_pTypeStack, d.m_apRemapLow[i]), (SCell{k, 1, 1, 1}));
        EXPECT_EQ(CellOf(*d.m_pTypeStack, d.m_apRemapHigh[i]), (SCell{k, 1, 2, 1}));
        EXPECT_EQ(CellOf(*d.m_pTypeStack, d.m_apColorSpline[i]), (SCell{k, 1, 3, 1}));
        EXPECT_EQ(LabelAt(*d.m_pTypeStack, k, 1, 0), k == 0 ? "Recolor" : "Color");
        EXPECT_EQ(LabelAt(*d.m_pTypeStack, k, 0, 0), k == 0 ? "" : "Center");
    }
    EXPECT_EQ(LabelAt(*d.m_pTypeStack, 1, 0, 3), "Distance");
    EXPECT_EQ(LabelAt(*d.m_pTypeStack, 1, 0, 5), "Angle");
    EXPECT_EQ(LabelAt(*d.m_pTypeStack, 2, 0, 3), "Distance");
    EXPECT_EQ(LabelAt(*d.m_pTypeStack, 3, 0, 3), "Scale");
    EXPECT_EQ(LabelAt(*d.m_pTypeStack, 3, 0, 5), "Seed");
    // The fields: two decimals in steps of 0.01, the seed whole numbers.
    EXPECT_EQ(d.m_pLinearAngle->decimals(), 2);
    EXPECT_DOUBLE_EQ(d.m_pLinearAngle->singleStep(), 0.01);
    EXPECT_EQ(d.m_pNoiseSeed->decimals(), 0);
    EXPECT_DOUBLE_EQ(d.m_pNoiseSeed->singleStep(), 1.0);
    // The type chooses the page; the adjustments and the preview take the height the sources leave.
    d.m_pMapType->setCurrentIndex(3);
    EXPECT_EQ(d.m_pTypeStack->currentIndex(), 3);
    auto* pLayout = qobject_cast<QVBoxLayout*>(d.layout());
    ASSERT_NE(pLayout, nullptr);
    auto* pSplitter = d.findChild<QSplitter*>();
    ASSERT_NE(pSplitter, nullptr);
    EXPECT_EQ(pLayout->stretch(pLayout->indexOf(pSplitter)), 1);
    // Return in the pop-up never closes it (the file name field finishes with it).
    EXPECT_FALSE(d.m_bCloseOnReturn);
}

TEST_F(MapDialogWidget, LosingActivationSendsThePendingEditHidesAndLetsGoOfTheListener)
{
    CMapDialog& d = m_dialog;
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    // Nothing pending: the pop-up hides without an emission.
    Deactivate();
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(spy.count(), 0);

    // An edit still gathering goes out at once, before the pop-up hides.
    d.show();
    QSignalSpy spyAgain(&d, SIGNAL(MapEdited(bool, bool)));
    d.SliderPressed();
    d.m_pBrightness->setValue(4000);
    EXPECT_EQ(spyAgain.count(), 0);
    Deactivate();
    ASSERT_EQ(spyAgain.count(), 1);
    EXPECT_TRUE(spyAgain.at(0).at(0).toBool());
    EXPECT_FALSE(spyAgain.at(0).at(1).toBool());
    EXPECT_TRUE(d.isHidden());
    EXPECT_FALSE(d.m_bSaveForUndo);
    // The opener's connection is gone: later edits reach nobody until it connects again.
    d.m_pBrightness->setValue(-2500);
    QTest::qWait(250);
    EXPECT_EQ(spyAgain.count(), 1);

    // While a child dialog holds the activation the pop-up stays and keeps its pending edit.
    d.show();
    QSignalSpy spyChild(&d, SIGNAL(MapEdited(bool, bool)));
    d.m_bCloseOnDeactivate = false;
    d.m_pContrast->setValue(3000);
    Deactivate();
    EXPECT_FALSE(d.isHidden());
    EXPECT_EQ(spyChild.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spyChild.count() == 1; }, 2000));
    d.m_bCloseOnDeactivate = true;
}

TEST_F(MapDialogWidget, TheFileDialogAndTheColorPopUpDoNotCloseThePopUp)
{
    CMapDialog& d = m_dialog;
    bool bClosableDuringBrowse = true;
    CMapDialog::SetBrowseHook([&](const std::string&) {
        bClosableDuringBrowse = d.m_bCloseOnDeactivate;
        Deactivate();
        return std::string("/maps/moss.png");
    });
    auto fnRestore = qScopeGuard([] { CMapDialog::SetBrowseHook(nullptr); });
    d.m_pBrowse->click();
    EXPECT_FALSE(bClosableDuringBrowse);
    EXPECT_FALSE(d.isHidden());
    EXPECT_TRUE(d.m_bCloseOnDeactivate);
    EXPECT_EQ(d.m_pFilename->text(), "/maps/moss.png");
    EXPECT_FALSE(d.m_pBrowse->isDown());
}

TEST_F(MapDialogWidget, ASpinDragIsOneUndoStepAndATypedValueItsOwn)
{
    CMapDialog& d = m_dialog;
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    emit d.m_pLinearAngle->StartSpin();
    d.m_pLinearAngle->setValue(10.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    d.m_pLinearAngle->setValue(20.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 2000));
    emit d.m_pLinearAngle->EndSpin();
    d.m_pLinearAngle->setValue(30.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, 2000));
    const bool abUndo[] = {true, false, true};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(spy.at(i).at(0).toBool(), abUndo[i]) << i;
        // A generated map is generated again for every value.
        EXPECT_TRUE(spy.at(i).at(1).toBool()) << i;
    }
    EXPECT_FALSE(d.m_bSpinning);
}

TEST_F(MapDialogWidget, EachCurveButtonOpensItsOwnCurveBesideIt)
{
    std::unique_ptr<CSplineEditorDialog> pEditor(CSplineEditorDialog::Create(nullptr, QSurfaceFormat::defaultFormat()));
    ASSERT_NE(pEditor, nullptr);
    SetSharedSplineEditorDialog(pEditor.get());
    auto fnRestore = qScopeGuard([] { SetSharedSplineEditorDialog(nullptr); });
    CMapDialog& d = m_dialog;
    // At the screen's left edge, so that the editor fits beside every button.
    d.move(0, 0);
    EXPECT_EQ(d.CurveOf(0), nullptr);
    EXPECT_EQ(d.CurveOf(5), nullptr);
    CSplineProperty* const apCurves[] = {d.m_pFileCurve, d.m_pLinearCurve, d.m_pRadialCurve, d.m_pNoiseCurve};
    for (int k = 0; k < 4; ++k)
    {
        d.m_pMapType->setCurrentIndex(k);
        CSplineButton* pButton = d.m_apColorSpline[static_cast<size_t>(k)];
        ASSERT_TRUE(QTest::qWaitFor([&] { return pButton->isVisible(); }, 2000)) << k;
        EXPECT_EQ(d.CurveOf(k + 1), apCurves[k]);
        emit pButton->clicked();
        ASSERT_EQ(pEditor->m_setProperties.size(), 1u) << k;
        EXPECT_EQ(pEditor->m_setProperties[0], apCurves[k]) << k;
        EXPECT_TRUE(pEditor->m_bProfile) << k;
        EXPECT_FLOAT_EQ(pEditor->m_fRangeEnd, 1.0f);
        // The editor opens with its top-left corner at the button's top-right one; the map editor stays.
        EXPECT_EQ(pEditor->pos(), pButton->mapToGlobal(QPoint(pButton->width() - 1, 0))) << k;
        EXPECT_FALSE(d.isHidden()) << k;
        EXPECT_TRUE(d.m_bCloseOnDeactivate);
        pEditor->hide();
    }

    // A curve edit regenerates the map without an undo step of its own (the editor records it).
    QTest::qWait(250);
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    d.PropertiesChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(0).at(1).toBool());
}

TEST_F(MapDialogWidget, ReloadAsksForTheFileAtOnceWithoutAnUndoStep)
{
    CMapDialog& d = m_dialog;
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    d.m_pReload->setDown(true);
    d.Reload();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(d.m_pReload->isDown());
    // A cleared file name is a step and a reload.
    d.m_pFilename->setText("bark.png");
    d.m_pResetFilename->setDown(true);
    d.ResetFilename();
    EXPECT_TRUE(d.m_pFilename->text().isEmpty());
    EXPECT_FALSE(d.m_pResetFilename->isDown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 2000));
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_TRUE(spy.at(1).at(1).toBool());
    // A typed file name is a step and a reload too; the Return that finished it closes nothing.
    d.m_pFilename->setText("moss.png");
    d.FilenameEdited();
    EXPECT_EQ(d.m_nSwallowKeys, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 3; }, 2000));
    EXPECT_TRUE(spy.at(2).at(0).toBool());
    EXPECT_TRUE(spy.at(2).at(1).toBool());
}

TEST_F(MapDialogWidget, ReloadGoesOutAtOnceAndLeavesThePendingEditForItsTimer)
{
    CMapDialog& d = m_dialog;
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    d.SliderPressed();
    d.m_pBrightness->setValue(3000);
    d.m_pReload->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    // The drag's undo step still belongs to the drag's own emission.
    EXPECT_TRUE(d.m_bSaveForUndo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 2000));
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
}

TEST_F(MapDialogWidget, ATwoSecondBrightnessDragGivesAnEmissionEveryTenthOfASecondAndOneUndoStep)
{
    CMapDialog& d = m_dialog;
    CClickSlider* pSlider = d.m_pBrightness;
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    const int nY = pSlider->height() / 2;
    const QPoint ptFrom(pSlider->width() / 2, nY);
    const QPoint ptTo(pSlider->width() - 1, nY);
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(pSlider, Qt::LeftButton, Qt::NoModifier, ptFrom);
    const int nSteps = 100;
    for (int i = 1; i <= nSteps; ++i)
    {
        QTest::mouseMove(pSlider, ptFrom + (ptTo - ptFrom) * i / nSteps);
        QTest::qWait(20);
    }
    const qint64 nDragMs = clock.elapsed();
    // At the end the hand overshoots: the slider stops at its maximum.
    QTest::mouseMove(pSlider, ptTo + QPoint(40, 0));
    QTest::mouseRelease(pSlider, Qt::LeftButton, Qt::NoModifier, ptTo + QPoint(40, 0));
    EXPECT_EQ(pSlider->value(), 10000);
    QTest::qWait(250);
    ASSERT_GE(nDragMs, 2000);
    // One emission per 100 ms of the drag (the interval is never restarted), give or take the timer's lateness.
    const qint64 nExpected = nDragMs / 100;
    EXPECT_GE(spy.count(), nExpected * 2 / 3) << nDragMs << " ms";
    EXPECT_LE(spy.count(), nExpected + 2) << nDragMs << " ms";
    ASSERT_GE(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    for (int i = 1; i < spy.count(); ++i)
        EXPECT_FALSE(spy.at(i).at(0).toBool()) << i;
    for (int i = 0; i < spy.count(); ++i)
        EXPECT_FALSE(spy.at(i).at(1).toBool()) << i;
}

TEST_F(MapDialogWidget, AfterATypedFileNameTwoClosingKeysAreSwallowedAndReturnNeverCloses)
{
    CMapDialog& d = m_dialog;
    QTest::keyClicks(d.m_pFilename, "moss.png");
    QTest::keyClick(d.m_pFilename, Qt::Key_Return);
    EXPECT_EQ(d.m_nSwallowKeys, 2);
    EXPECT_FALSE(d.isHidden());
    QTest::keyClick(d.m_pFilename, Qt::Key_Escape);
    QTest::keyClick(&d, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(d.isHidden());
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isHidden());
    // The third closes.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isHidden());
}

TEST_F(MapDialogWidget, AColourButtonOpensTheDialogsOwnColourEditorAndItsChangesAreOneStep)
{
    CMapDialog& d = m_dialog;
    ASSERT_NE(d.m_pColorDialog, nullptr);
    EXPECT_EQ(d.m_pColorDialog->parent(), &d);
    EXPECT_NE(d.m_pColorDialog, GetSharedMiniColorDialog());
    CColorButton* pButton = d.m_apRemapHigh[0];
    QSignalSpy spy(&d, SIGNAL(MapEdited(bool, bool)));
    pButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.m_pColorDialog->isVisible(); }, 2000));
    EXPECT_TRUE(d.m_bCloseOnDeactivate);
    EXPECT_FALSE(d.isHidden());
    EXPECT_EQ(d.m_pColorDialog->GetColor(), pButton->GetColor());
    d.m_pColorDialog->m_cColor = QColor(200, 40, 10);
    d.m_pColorDialog->UpdateControls();
    d.m_pColorDialog->m_cColor = QColor(10, 40, 200);
    d.m_pColorDialog->UpdateControls();
    EXPECT_EQ(pButton->GetColor(), QColor(10, 40, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    QTest::qWait(250);
    EXPECT_EQ(spy.count(), 1);
    d.m_pColorDialog->hide();
}

TEST_F(MapDialogWidget, TheFilePageGivesTheRecolourSliderTheMostWidthAndCopyNeedsAMapInRange)
{
    CMapDialog& d = m_dialog;
    auto* pGrid = qobject_cast<QGridLayout*>(d.m_pTypeStack->widget(0)->layout());
    ASSERT_NE(pGrid, nullptr);
    const int anStretches[] = {1, 1, 1, 2, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pGrid->columnStretch(i + 1), anStretches[i]) << i + 1;
    // Without a map in range nothing is copied.
    CAssets::SMaterial sMaterial;
    d.m_pMaterial = &sMaterial;
    for (int nMap : {-1, 12})
    {
        d.m_nMapIndex = nMap;
        d.CopyAdjustments();
        EXPECT_FALSE(d.m_bClipboardFilled) << nMap;
    }
    d.m_nMapIndex = 11;
    d.CopyAdjustments();
    EXPECT_TRUE(d.m_bClipboardFilled);
    d.m_pMaterial = nullptr;
}

TEST_F(MapDialogWidget, EachAdjustmentSliderTakesItsRowsWidthBesideItsResetButton)
{
    CMapDialog& d = m_dialog;
    const std::pair<CClickSlider*, QToolButton*> aRows[] = {
        {d.m_pBrightness, d.m_pResetBrightness}, {d.m_pContrast, d.m_pResetContrast},
        {d.m_pSaturation, d.m_pResetSaturation}, {d.m_pRed, d.m_pResetRed},
        {d.m_pGreen, d.m_pResetGreen},           {d.m_pBlue, d.m_pResetBlue},
        {d.m_pMinimum, d.m_pResetMinimum},       {d.m_pMaximum, d.m_pResetMaximum}};
    for (const auto& [pSlider, pReset] : aRows)
    {
        // The slider ends where its reset button begins (with the row's spacing between them).
        EXPECT_GT(pSlider->width(), 3 * pReset->width());
        EXPECT_LE(pReset->geometry().left() - pSlider->geometry().right(), 12);
    }
}
} // namespace
