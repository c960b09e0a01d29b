// A user edits a curve of the sample tree's branch generator: a click on a curve row's parent curve button opens
// the curve pop-up for that generator and property, a preset and a dragged point change the curve, the row's
// miniature and the tree, two undo steps take them back; the variance settings open from the same row, and both
// pop-ups let go of their properties when they lose activation, on undo and on a new selection.
#include "JourneyFixture.h"
#include "PaneJourneyKit.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/BezierSplineEditor.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "property_pane/StiSpline.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "shell/mainwindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/MenuButton.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
class CurveEditingJourney : public CJourneyTest
{
    protected:
        CGenerator* Branches() { return const_cast<CGenerator*>(FindNamedGenerator(ActiveModel(), "Branches")); }
        // The pane's "Frequency" row of the branch generator, scrolled into view with its parent curve button.
        CStiSpline* FrequencyRow()
        {
            CPropertyBar* pPane = PropertyPane();
            if (pPane == nullptr || !QTest::qWaitFor([&] { return FindRow(*pPane, "Frequency", "Classic") != nullptr; },
                                                     10000))
                return nullptr;
            QWidget* pControl = nullptr;
            auto button = [&]() -> QWidget* {
                auto* pRow = qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
                return pRow != nullptr ? pRow->m_pParentCurveButton : nullptr;
            };
            if (!ScrollToControl(*pPane, pControl, button))
                return nullptr;
            return qobject_cast<CStiSpline*>(FindRow(*pPane, "Frequency", "Classic"));
        }
        // The row's parent curve button clicked; the pop-up once it shows.
        CSplineEditorDialog* OpenParentCurve(CStiSpline& row)
        {
            Click(row.m_pParentCurveButton, row.m_pParentCurveButton->rect().center());
            CSplineEditorDialog* pDialog = GetSharedSplineEditorDialog();
            if (pDialog == nullptr || !QTest::qWaitFor([pDialog] { return pDialog->isVisible(); }, 10000))
                return nullptr;
            return pDialog;
        }
        // The menu entry chosen once the preset menu is up.
        void ChoosePresetEntry(CSplineEditorDialog& dialog, const QString& strEntry)
        {
            bool bChosen = false;
            QTimer::singleShot(300, [&] {
                auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (pMenu == nullptr)
                    return;
                for (QAction* pAction : pMenu->actions())
                    if (pAction->text() == strEntry)
                    {
                        SaveStep("preset-menu", pMenu->grab().toImage());
                        Click(pMenu, pMenu->actionGeometry(pAction).center());
                        bChosen = true;
                    }
            });
            Click(dialog.m_pUi->m_pPreset, dialog.m_pUi->m_pPreset->rect().center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return bChosen && QApplication::activePopupWidget() == nullptr; }, 10000))
                << "the preset menu did not offer " << strEntry.toStdString();
        }
        // The dialog told it lost activation (no window manager sends that under the test's X server).
        static void Deactivate(QWidget& dialog)
        {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&dialog, &deactivate);
        }
        static QImage Grab(QWidget& widget) { return widget.grab().toImage(); }
};

// The curve's values at a few places.
std::vector<float> Samples(const OxaBezierSpline& curve)
{
    std::vector<float> vecValues;
    for (float x = 0.0f; x <= 1.0f; x += 0.125f)
        vecValues.push_back(curve.Evaluate(nullptr, x));
    return vecValues;
}
} // namespace

TEST_F(CurveEditingJourney, APresetAndADraggedPointChangeTheCurveAndUndoTakesThemBack)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pBranches = Branches();
    ASSERT_NE(pBranches, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pBranches));
    CStiSpline* pRow = FrequencyRow();
    ASSERT_NE(pRow, nullptr) << "the Frequency row shows no parent curve button";
    auto* pFrequency = static_cast<CSplineProperty*>(pRow->m_vecProperties.front());
    const std::string strName = pFrequency->GetName();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage viewBefore = GrabView();
    SaveStep("1-view", viewBefore);
    const QImage buttonBefore = Grab(*pRow->m_pParentCurveButton);
    SaveStep("1-frequency-row", GrabWindow());

    // The click opens the pop-up for the generator's curve.
    CSplineEditorDialog* pDialog = OpenParentCurve(*pRow);
    ASSERT_NE(pDialog, nullptr) << "no curve pop-up";
    EXPECT_EQ(pDialog->parent(), &Main());
    EXPECT_EQ(pDialog->windowTitle().toStdString(), "Curve - Branches." + strName + ".Parent");
    ASSERT_EQ(pDialog->m_setProperties.size(), 1u);
    EXPECT_EQ(pDialog->m_setProperties.front(), pFrequency);
    CBezierSplineEditor& editor = *pDialog->m_pUi->m_pwEditor;
    const int nLevel = editor.m_nLevel;
    const std::vector<float> vecBefore = Samples(pFrequency->m_vecParentSplines[static_cast<size_t>(nLevel)]);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog, 10000));
    SaveStep("2-curve-popup", Grab(*pDialog));

    // "Preset" > "Linear decay": the curve falls from 1 to 0, the miniature and the tree follow.
    const int32_t nFinishes = model.m_nFinishCount;
    ChoosePresetEntry(*pDialog, QStringLiteral("Linear decay"));
    const OxaBezierSpline& curve = pFrequency->m_vecParentSplines[static_cast<size_t>(nLevel)];
    EXPECT_FLOAT_EQ(curve.Evaluate(nullptr, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(nullptr, 1.0f), 0.0f);
    EXPECT_NE(Samples(curve), vecBefore);
    EXPECT_TRUE(pDialog->m_pUi->m_pwParent->itemText(nLevel).endsWith('*'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishes; }, 60000)) << "no computation";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage viewPreset = GrabView();
    SaveStep("3-linear-decay", viewPreset);
    SaveStep("3-linear-decay-popup", Grab(*pDialog));
    EXPECT_GT(CountChangedPixels(viewBefore, viewPreset), 500) << "the tree looks as before";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grab(*pRow->m_pParentCurveButton) != buttonBefore; }, 10000))
        << "the row's miniature did not change";
    SaveStep("3-linear-decay-button", Grab(*pRow->m_pParentCurveButton).scaled(pRow->m_pParentCurveButton->size() * 4));

    // A double-click on the line adds a point in its middle, which the user drags up.
    const QPoint ptMiddle = editor.ToWidget(OxaVec2(0.5f, 0.5f)).toPoint();
    QTest::mouseDClick(&editor, Qt::LeftButton, Qt::NoModifier, ptMiddle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return curve.GetControlPoints().size() == 3u; }, 5000))
        << "the double-click added no point";
    const std::vector<float> vecPreset = Samples(curve);
    const int32_t nFinishesPreset = model.m_nFinishCount;
    Drag(&editor, Qt::LeftButton, ptMiddle, editor.ToWidget(OxaVec2(0.5f, 0.9f)).toPoint());
    EXPECT_NEAR(curve.GetControlPoints()[1].position.y, 0.9f, 0.03f);
    EXPECT_NE(Samples(curve), vecPreset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_nFinishCount > nFinishesPreset; }, 60000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage viewDragged = GrabView();
    SaveStep("4-point-dragged", viewDragged);
    SaveStep("4-point-dragged-popup", Grab(*pDialog));
    EXPECT_GT(CountChangedPixels(viewPreset, viewDragged), 200) << "the dragged point left the tree as it was";

    // Ctrl+Z three times (the drag, the added point, the preset): the curve and the picture as before. The first
    // undo replaces the generator's properties: the pop-up lets go of them and hides.
    CTreeDocument* pDocument = Main().GetActiveTreeDocument();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(pDocument->GetUndoStack()), "curve edit");
    for (int i = 0; i < 3; ++i)
    {
        // Ctrl+Z in the pop-up's editor while it shows (the pop-up hands it to the main window), then Edit > Undo.
        const size_t nSteps = pDocument->GetUndoStack().size();
        if (pDialog->isVisible())
            QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        else
            Main().actionUndo->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pDocument->GetUndoStack().size() < nSteps; }, 10000))
            << "Ctrl+Z number " << i + 1 << " undid nothing";
        if (i == 0)
        {
            EXPECT_FALSE(pDialog->isVisible()) << "the pop-up stayed open over an undo";
            EXPECT_TRUE(pDialog->m_setProperties.empty());
            EXPECT_EQ(editor.m_pProperty, nullptr);
        }
    }
    ASSERT_TRUE(WaitUntilSettled());
    const CGenerator* pRestored = FindNamedGenerator(model, "Branches");
    ASSERT_NE(pRestored, nullptr);
    auto* pUndone = dynamic_cast<CSplineProperty*>(pRestored->FindProperty(strName));
    ASSERT_NE(pUndone, nullptr);
    ASSERT_GT(pUndone->m_vecParentSplines.size(), static_cast<size_t>(nLevel));
    EXPECT_EQ(Samples(pUndone->m_vecParentSplines[static_cast<size_t>(nLevel)]), vecBefore);
    const QImage viewUndone = GrabView();
    SaveStep("5-undone", viewUndone);
    // The status line at the bottom tells the last compute's time, which differs: the tree above it is compared.
    const QRect rectTree(0, 0, viewUndone.width(), viewUndone.height() - 40);
    EXPECT_LT(CountChangedPixels(viewBefore.copy(rectTree), viewUndone.copy(rectTree)), 200)
        << "the undone tree looks different";

    // The same row's variance button opens the variance settings beside the re-opened curve.
    CStiSpline* pRowAgain = FrequencyRow();
    ASSERT_NE(pRowAgain, nullptr);
    pDialog = OpenParentCurve(*pRowAgain);
    ASSERT_NE(pDialog, nullptr);
    ASSERT_NE(pRowAgain->m_pVarianceButton, nullptr);
    Click(pRowAgain->m_pVarianceButton, pRowAgain->m_pVarianceButton->rect().center());
    CVarianceSettingsDialog* pVariance = CVarianceSettingsDialog::GetShared();
    ASSERT_NE(pVariance, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pVariance] { return pVariance->isVisible(); }, 10000)) << "no variance dialog";
    EXPECT_EQ(pVariance->m_vecProperties.size(), 1u);
    SaveStep("6-variance", GrabWindow());

    // Both lose activation (a click into the 3D view): hidden, holding no properties.
    Click(View(), View()->rect().center());
    for (QWidget* pPopup : {static_cast<QWidget*>(pDialog), static_cast<QWidget*>(pVariance)})
        if (pPopup->isVisible())
            Deactivate(*pPopup);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pDialog->isVisible() && !pVariance->isVisible(); }, 5000));
    EXPECT_TRUE(pDialog->m_setProperties.empty());
    EXPECT_EQ(pDialog->m_pUi->m_pwEditor->m_pProperty, nullptr);
    EXPECT_TRUE(pVariance->m_vecProperties.empty());
    SaveStep("7-deactivated", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(CurveEditingJourney, ANewSelectionOrADeletedGeneratorClosesThePopups)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    CTreeModel& model = ActiveModel();
    CVarianceSettingsDialog* pVariance = nullptr;
    CSplineEditorDialog* pCurves = nullptr;
    // One pop-up at a time: opening one takes the activation from the other, which then closes.
    const struct
    {
            const char* szStep;
            bool bCurvePopup, bDelete;
    } aCases[] = {{"1-select-curve", true, false},
                  {"2-select-variance", false, false},
                  {"3-delete-curve", true, true},
                  {"4-delete-variance", false, true}};
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.szStep);
        if (Branches() == nullptr)
        {
            Main().actionUndo->trigger(); // the deleted generator back
            ASSERT_TRUE(QTest::qWaitFor([&] { return Branches() != nullptr; }, 10000));
        }
        ASSERT_TRUE(WaitUntilSettled());
        ASSERT_TRUE(SelectGeneratorInEditor(Branches()));
        CStiSpline* pRow = FrequencyRow();
        ASSERT_NE(pRow, nullptr);
        QWidget* pPopup = nullptr;
        if (test.bCurvePopup)
        {
            pCurves = OpenParentCurve(*pRow);
            ASSERT_NE(pCurves, nullptr);
            ASSERT_FALSE(pCurves->m_setProperties.empty());
            pPopup = pCurves;
        }
        else
        {
            Click(pRow->m_pVarianceButton, pRow->m_pVarianceButton->rect().center());
            pVariance = CVarianceSettingsDialog::GetShared();
            ASSERT_TRUE(QTest::qWaitFor([pVariance] { return pVariance->isVisible(); }, 10000));
            ASSERT_FALSE(pVariance->m_vecProperties.empty());
            pPopup = pVariance;
        }
        if (test.bDelete)
        {
            // Delete in the generation editor removes the selected generator.
            QTest::keyClick(GenerationEditor()->m_pwGL, Qt::Key_Delete);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Branches() == nullptr; }, 10000)) << "the generator stayed";
        }
        else
        {
            ASSERT_TRUE(SelectGeneratorInEditor(FindTrunkGenerator(model)));
        }
        EXPECT_TRUE(QTest::qWaitFor([pPopup] { return !pPopup->isVisible(); }, 10000));
        if (pCurves != nullptr)
        {
            EXPECT_TRUE(pCurves->m_setProperties.empty());
            EXPECT_EQ(pCurves->m_pUi->m_pwEditor->m_pProperty, nullptr);
        }
        if (pVariance != nullptr)
        {
            EXPECT_TRUE(pVariance->m_vecProperties.empty());
        }
        SaveStep(test.szStep, GrabWindow());
    }
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
