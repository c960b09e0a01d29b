// The curve row's buttons and the variance settings dialog as real widgets: which buttons a curve shows, the
// curve button's miniature, its mixed state and its copy and paste; the dialog's loading, its changes to every
// edited curve with their change passes and the one undo step per object of an opening.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/StiSpline.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Members are destroyed in reverse order, so the toolbox and its rows go first while the objects
// that own the curves, the scope and the host application still exist. Declare new members with
// that in mind.
class CurveRowButtons : public ::testing::Test
{
    protected:
        // The options have to be set before the curve is handed to ShowRow, because the row
        // decides from them which buttons it creates.
        CSplineProperty* AddCurve(CPaneObject& object, uint32_t uiOptions)
        {
            CSplineProperty* pCurve = CSplineProperty::CreateInContainer(object, "Group:Length");
            pCurve->m_uiOptions = uiOptions;
            return pCurve;
        }
        // One curve row under a group for the properties, laid out in the shown toolbox.
        CStiSpline* ShowRow(const std::vector<OxaProperty*>& vecProperties)
        {
            // The group gets a single child name, so the first sub item below is the curve's row.
            CStiProperty* pGroup = AddGroup<CStiSpline>(m_toolbox, "Group", {"Length"});
            auto* pRow = static_cast<CStiSpline*>(pGroup->m_lstSubItems.front());
            // The curves are assigned before the toolbox is shown and painted, so the buttons the
            // tests read afterwards belong to these properties.
            pRow->m_vecProperties = vecProperties;
            m_toolbox.resize(420, 200);
            m_toolbox.show();
            // An EXPECT is used because the ASSERT macros return without a value and do not
            // compile in a function that returns a pointer.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            // A repaint runs at once, unlike an update, so the row has been painted by the time
            // its buttons and geometry are read.
            m_toolbox.viewport()->repaint();
            return pRow;
        }
        // Recorded undo steps of the description.
        int UndoSteps(const char* szDescription) const
        {
            int n = 0;
            // Each comparison adds 0 or 1. The description must match completely, and the count
            // runs over the whole test, not just since the last call.
            for (const auto& step : m_sysApp.GetUndoSteps())
                n += step.m_strDescription == szDescription;
            return n;
        }

        CPaneSysApp m_sysApp;
        // It takes the host declared just above, which must therefore be constructed before it and
        // destroyed after it.
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_aObjects[2];
        CScrollableToolbox m_toolbox;
};

// A curve through the points (x, y), with flat tangents.
OxaBezierSpline MakeCurve(std::initializer_list<std::pair<float, float>> points)
{
    OxaBezierSpline curve;
    // Starts from a reset curve so that it holds just the listed points. The copy and paste tests
    // recognise curves by their number of points.
    curve.Reset();
    for (const auto& [x, y] : points)
        curve.AddControlPoint(OxaVec2(x, y), OxaVec2(1.0f, 0.0f), 0.1f);
    return curve;
}
} // namespace

TEST_F(CurveRowButtons, ARowShowsTheButtonsOfItsCurvesOptions)
{
    using P = CSplineProperty;
    // The last two cases differ in the variance, parent and profile bits, so a button that
    // followed another button's option would fail one of them.
    const struct
    {
            uint32_t uiOptions;
            bool bVariance, bParent, bProfile;
    } aCases[] = {
        {P::eOptionHasValue, false, false, false},
        {P::eOptionHasValue | P::eOptionHasVariance, true, false, false},
        {P::eOptionHasValue | P::eOptionHasVariance | P::eOptionHasParentCurves, true, true, false},
        {P::eOptionHasValue | P::eOptionHasParentCurves | P::eOptionHasProfile, false, true, true},
    };
    for (const auto& test : aCases)
    {
        // The row of an earlier case must not remain, or the toolbox would hold two groups of the
        // same name.
        m_toolbox.Clear();
        CPaneObject object;
        CStiSpline* pRow = ShowRow({AddCurve(object, test.uiOptions)});
        SCOPED_TRACE(test.uiOptions);
        EXPECT_EQ(pRow->m_pVarianceButton != nullptr, test.bVariance);
        EXPECT_EQ(pRow->m_pParentCurveButton != nullptr, test.bParent);
        EXPECT_EQ(pRow->m_pProfileCurveButton != nullptr, test.bProfile);
        // A case without one of these options leaves that pointer null, which the loop skips.
        // Whether null was right is checked just above.
        for (CSplineButton* pButton : {pRow->m_pParentCurveButton, pRow->m_pProfileCurveButton})
            if (pButton != nullptr)
            {
                EXPECT_TRUE(pButton->isVisible());
                EXPECT_EQ(pButton->objectName(), QStringLiteral("CurveButton"));
                // The comparison yields the expected flag: false for the parent curve button, true
                // for the profile button.
                EXPECT_EQ(pButton->m_bProfile, pButton == pRow->m_pProfileCurveButton);
                // Both sit in the column right of the value band, side by side.
                EXPECT_GT(pButton->geometry().left(), pRow->m_pWidget->geometry().right());
            }
        // Only a case with both buttons can compare their places; otherwise one of the pointers is
        // null.
        if (test.bParent && test.bProfile)
        {
            EXPECT_LT(pRow->m_pParentCurveButton->geometry().right(), pRow->m_pProfileCurveButton->geometry().left());
        }
        // The object lives inside the loop body. The row has to be gone before the object and its
        // curve are destroyed, as it holds plain pointers to them.
        m_toolbox.Clear();
    }
}

TEST_F(CurveRowButtons, TheMiniatureFollowsTheCurveAndTheMixedStateTheirDifference)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasParentCurves | P::eOptionHasProfile;
    // The two curves belong to different objects, as when several objects are selected and the row
    // shows them together.
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    // The profile spline has to exist before it is dereferenced for the assignment below.
    pFirst->AllocateProfileSpline();
    pSecond->AllocateProfileSpline();
    // A rising profile: 1 - v falls from the top row to the bottom one.
    *pFirst->GetProfileSpline() = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    // The result has one entry per pixel column, each the row of the curve there, counted from the
    // top. The last two arguments are width and height.
    const std::vector<int> vecRows = CSplineButton::CurveRows(*pFirst->GetProfileSpline(), false, 30, 20);
    ASSERT_EQ(vecRows.size(), 30u);
    // At the start v = 0, so 1 - v = 1 takes row int(1 x 18 + 0.5) = 18, where 18 is the height of
    // 20 less 2.
    EXPECT_EQ(vecRows.front(), 18);
    // At the end v = 1, so 1 - v = 0 gives int(0 + 0.5) = 0, the top row.
    EXPECT_EQ(vecRows.back(), 0);
    // The curve rises to the right, and a higher place on the widget is a smaller row number.
    EXPECT_GT(vecRows[10], vecRows[20]);

    CStiSpline* pRow = ShowRow({pFirst, pSecond});
    ASSERT_NE(pRow->m_pProfileCurveButton, nullptr);
    // Only the first profile was given the rising curve; the second is still as it was allocated.
    // Both buttons come from the same row, so the mixed state must be found for each kind of curve
    // separately.
    EXPECT_TRUE(pRow->m_pProfileCurveButton->m_bMixed) << "the profiles differ";
    EXPECT_FALSE(pRow->m_pParentCurveButton->m_bMixed) << "both parent-level curves are the default";
    EXPECT_EQ(pRow->m_pProfileCurveButton->m_vecProperties.size(), 2u);

    // The button paints the first property's curve in the profile colour.
    CSplineButton button;
    button.resize(40, 20);
    // The second argument picks the curve kind, 1 for the profile and 0 for the parent curve; the
    // third is the mixed state. Both are given by hand here, where a row would work them out.
    button.SetProperties({pFirst}, 1, false);
    // Grabbing renders the widget into a pixmap, so the button need not be shown.
    const QImage image = button.grab().toImage();
    SaveTestArtifact(image, "profile-button");
    int nCurvePixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            // Antialiasing blends the line with the fill, so the test looks for the hue and not
            // for the exact colour. In the plain colour blue is 164, green 149 and red 124: blue
            // leads red by 40, twice the margin asked for, while a grey fill has no lead at all.
            const QColor c = image.pixelColor(x, y);
            nCurvePixels += c.blue() > c.red() + 20 && c.green() > c.red(); // 0x7c95a4, the plain profile colour
        }
    // The button is 40 columns wide, so a curve drawn across it easily gives more than 20 such
    // pixels, while a few stray ones do not pass.
    EXPECT_GT(nCurvePixels, 20);
}

TEST_F(CurveRowButtons, CopyAndPasteOfTheCurveButton)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasProfile;
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    // Only the first curve gets a profile here. The paste has to leave the second one with a
    // profile too, whether or not it had one before.
    pFirst->AllocateProfileSpline();
    *pFirst->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.9f}, {1.0f, 0.4f}});
    CSplineButton copyFrom;
    copyFrom.resize(40, 20);
    copyFrom.SetProperties({pFirst}, 1, false);
    CSplineButton pasteTo;
    pasteTo.resize(40, 20);
    pasteTo.SetProperties({pSecond}, 1, false);
    copyFrom.show();
    pasteTo.show();

    // Chooses the menu's entry by its text once the menu is up.
    auto choose = [](const QString& strEntry) {
        // The timer is set before the click because it must fire in the event loop that runs while
        // the menu is up. The lines after the click already read the result. The entry's text is
        // captured by value, as the lambda runs after this function has returned.
        QTimer::singleShot(0, [strEntry] {
            // The menu may not be up yet when the timer fires, so this keeps processing events
            // until a popup menu is active. A failed ASSERT leaves only this lambda, not the test.
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000));
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                    pMenu->setActiveAction(pAction);
            // Return triggers the active entry and closes the menu, which lets the click that
            // opened it finish.
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
    };
    choose(QStringLiteral("Copy"));
    // The copy must come first, since the paste takes what the copy left in the clipboard.
    QTest::mouseClick(&copyFrom, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    choose(QStringLiteral("Paste"));
    QTest::mouseClick(&pasteTo, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // This has to be an ASSERT, as the following lines dereference the spline.
    ASSERT_NE(pSecond->GetProfileSpline(), nullptr);
    EXPECT_EQ(pSecond->GetProfileSpline()->GetControlPoints().size(), 3u);
    // Equal point counts alone would not show equal shapes. At 0.5 the source has its middle
    // point, so the values there depend on the copied points.
    EXPECT_FLOAT_EQ(pSecond->GetProfileSpline()->Evaluate(nullptr, 0.5f),
                    pFirst->GetProfileSpline()->Evaluate(nullptr, 0.5f));
    // The one step comes from the paste; copying changes no curve and must not record any.
    EXPECT_EQ(UndoSteps("curve edit"), 1);
    // The cast names the OxaPropertyContainer base first and goes on from there to OxaSandboxIcon,
    // so that the pointers compared refer to the same base of the object.
    OxaSandboxIcon* pOwner = static_cast<OxaPropertyContainer*>(&m_aObjects[1]);
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_pObject, pOwner)
        << "the step is the pasted curve's owner's";
    EXPECT_TRUE(m_sysApp.GetPropertyBarRefreshes().back() == std::make_pair(false, false));
}

// The pane rebuilt while the button's menu is up gives the button back to its pool without curves: the entry
// chosen then copies or pastes nothing.
TEST_F(CurveRowButtons, AChoiceAfterTheButtonLostItsCurvesDoesNothing)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasValue | P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    *pCurve->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.4f}});
    // The clipboard has three points and the curve two, so either action would show: a copy would
    // leave two points in the clipboard, a paste three in the curve.
    const OxaBezierSpline clipboard = MakeCurve({{0.0f, 0.7f}, {0.5f, 0.1f}, {1.0f, 0.7f}});
    for (const QString& strEntry : {QStringLiteral("Copy"), QStringLiteral("Paste")})
    {
        // The clipboard is global and outlives a test, so each round sets it anew and does not
        // depend on what ran before.
        g_splineCurveClipboard = clipboard;
        CSplineButton button;
        button.resize(40, 20);
        button.SetProperties({pCurve}, 1, false);
        button.show();
        // The button is captured by reference, which holds because it lives until the end of the
        // loop body and the menu is answered during the click below.
        QTimer::singleShot(0, [&button, strEntry] {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000));
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // This stands for the rebuild: the curves are taken away after the menu has opened and
            // before the entry is chosen. Done earlier, it would test a menu opened on an empty
            // button.
            button.SetProperties({}, 1, false);
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == strEntry)
                    pMenu->setActiveAction(pAction);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
        QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(g_splineCurveClipboard.GetControlPoints().size(), 3u) << strEntry.toStdString();
        EXPECT_EQ(pCurve->GetProfileSpline()->GetControlPoints().size(), 2u) << strEntry.toStdString();
        EXPECT_EQ(UndoSteps("curve edit"), 0) << strEntry.toStdString();
    }
}

TEST_F(CurveRowButtons, TheVarianceDialogEditsEveryCurveWithOneUndoStepPerOpening)
{
    using P = CSplineProperty;
    const uint32_t uiOptions = P::eOptionHasValue | P::eOptionHasVariance;
    CSplineProperty* pFirst = AddCurve(m_aObjects[0], uiOptions);
    CSplineProperty* pSecond = AddCurve(m_aObjects[1], uiOptions);
    // The first curve gets a distinct value in each field and the second only another variance, so
    // that it shows when the second takes over the first one's values.
    pFirst->m_fVariance = 0.5f;
    pFirst->m_fCohesion = 0.25f;
    pFirst->m_fOutliers = 0.5f;
    pFirst->m_fCohesionScale = 2.0f;
    pFirst->m_eDistribution = 1;
    pSecond->m_fVariance = 3.0f;

    CVarianceSettingsDialog dialog(nullptr);
    // The form is filled from the first curve. The null entry stands for a property that is no
    // curve and has to be dropped, not counted or dereferenced.
    dialog.Open({pFirst, nullptr, pSecond}, QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    SaveTestArtifact(dialog.grab().toImage(), "variance-dialog");
    const SVarianceSettingsForm& ui = *dialog.m_pUi;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Variance Settings"));
    EXPECT_EQ(dialog.m_vecProperties.size(), 2u) << "only curve properties are edited";
    EXPECT_DOUBLE_EQ(ui.m_pwVariance->value(), 0.5);
    // 0.75 x 999 is 749.25, which truncates to 749.
    EXPECT_EQ(ui.m_pwCohesion->value(), 749) << "(1 - 0.25) x 999, truncated";
    // 0.5 x 999 is 499.5, which rounds up to 500; truncation would give 499.
    EXPECT_EQ(ui.m_pwFavorOutliers->value(), 500) << "0.5 x 999, rounded";
    EXPECT_EQ(ui.m_pwDistribution->currentIndex(), 1);
    EXPECT_TRUE(dialog.m_bRecordUndo);
    EXPECT_EQ(UndoSteps("Variance edit"), 0) << "opening changes nothing";
    // Leaving the form as it was shown (a field's editing finished unchanged, Escape) writes nothing.
    dialog.SlotTextEdited();
    // Writing the form back here would change the curve: slider position 749 reads as 1 - 749 /
    // 999 = 0.25025, not the 0.25 it was loaded from. So an untouched form must be left unwritten.
    dialog.SliderMoved(0);
    EXPECT_EQ(UndoSteps("Variance edit"), 0) << "no undo step without a change";
    // The flag must survive calls that change nothing, or the first real change of this opening
    // would record no undo step.
    EXPECT_TRUE(dialog.m_bRecordUndo);

    // Three turns of the variance wheel: the variance grows by 0.003; only the first records undo steps.
    const int nChangesBefore = m_aObjects[0].m_nPropertiesChanged;
    // Each turn by 1 adds 0.001 to the shown variance, so three turns lead from 0.5 to 0.503.
    for (int i = 0; i < 3; ++i)
        dialog.SlotVarianceThumbWheelMoved(1);
    EXPECT_NEAR(pFirst->m_fVariance, 0.503f, 1e-6f);
    // The second curve had 3.0 and does not become 3.003: the dialog writes the form's value, it
    // does not add the step to each curve.
    EXPECT_NEAR(pSecond->m_fVariance, 0.503f, 1e-6f) << "every edited curve takes the first one's values";
    EXPECT_FLOAT_EQ(pSecond->m_fCohesionScale, 2.0f);
    EXPECT_EQ(pSecond->m_eDistribution, 1);
    // Three changes to two objects give 2 steps, not 6, so a single undo returns an object to its
    // state before the dialog was opened.
    EXPECT_EQ(UndoSteps("Variance edit"), 2) << "one per object, by the first change only";
    // A lower bound, because a change may run more than one pass; what matters is that none of the
    // three goes without.
    EXPECT_GE(m_aObjects[0].m_nPropertiesChanged, nChangesBefore + 3) << "each change runs the owner's change pass";
    EXPECT_FALSE(m_aObjects[0].IsDirty());
    EXPECT_TRUE(m_sysApp.GetPropertyBarRefreshes().back() == std::make_pair(false, false));

    // A new distribution applies all six values; the cohesion slider writes 1 - position / 999.
    dialog.m_bUpdating = true;
    ui.m_pwCohesion->setValue(0);
    dialog.m_bUpdating = false;
    ui.m_pwDistribution->setCurrentIndex(0);
    EXPECT_EQ(pFirst->m_eDistribution, 0);
    // Position 0 gives 1 - 0 / 999 = 1.
    EXPECT_FLOAT_EQ(pSecond->m_fCohesion, 1.0f);
    // The outliers were loaded from 0.5 but come back from slider position 500, as 0.5005. Once a
    // change is applied, the value takes the slider's resolution.
    EXPECT_FLOAT_EQ(pSecond->m_fOutliers, 500.0f / 999.0f);

    // The next opening records again.
    dialog.Open({pSecond}, QPoint(100, 100));
    ui.m_pwVariance->setValue(0.25);
    EXPECT_FLOAT_EQ(pSecond->m_fVariance, 0.25f);
    // The first curve is no longer edited and keeps the value of the earlier opening.
    EXPECT_NEAR(pFirst->m_fVariance, 0.503f, 1e-6f);
    // Two steps from the first opening and one for the single curve of this one.
    EXPECT_EQ(UndoSteps("Variance edit"), 3);
}

TEST_F(CurveRowButtons, AnUnsetEnableChoiceShowsTheFirstEntryAndAWholeNumberCurveHasNoSlider)
{
    using P = CSplineProperty;
    CSplineProperty* pChoice =
        AddCurve(m_aObjects[0], P::eOptionHasValue | P::eOptionHasEnableToggle | P::eOptionHasEnableChoice);
    // The unset value has to be there before the row is built, because showing the row is what
    // replaces it.
    pChoice->m_nEnabledCombo = -1;
    CStiSpline* pRow = ShowRow({pChoice});
    ASSERT_NE(pRow->m_pEnableCombo, nullptr);
    EXPECT_EQ(pRow->m_pEnableCombo->currentIndex(), 0);
    // The combo box shows entry 0, so the property must hold 0 as well; otherwise the row would
    // show a choice the curve does not have.
    EXPECT_EQ(pChoice->m_nEnabledCombo, 0) << "stored as the first entry";
    // Removes the choice's row, so that the toolbox holds only the group of the case that follows.
    m_toolbox.Clear();

    // Over the same short range a fractional curve gets a slider, a whole-number one the thumb wheel.
    for (const bool bWhole : {false, true})
    {
        CPaneObject object;
        CSplineProperty* pCurve = AddCurve(object, P::eOptionHasValue | (bWhole ? P::eOptionWholeNumber : 0u));
        // Both rounds use the range 0 to 10, so that only the whole-number option can decide
        // between slider and thumb wheel.
        pCurve->m_fValueMin = 0.0f;
        pCurve->m_fValueMax = 10.0f;
        pRow = ShowRow({pCurve});
        EXPECT_EQ(pRow->m_pSlider == nullptr, bWhole) << "whole " << bWhole;
        EXPECT_EQ(pRow->m_pThumbWheel != nullptr, bWhole);
        // The row goes before the object of this round, whose curve it points to.
        m_toolbox.Clear();
    }
}

TEST_F(CurveRowButtons, TheVarianceDialogStaysOnTheScreenAndForgetsItsCurvesWhenHidden)
{
    CVarianceSettingsDialog dialog(nullptr);
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], CSplineProperty::eOptionHasValue | CSplineProperty::eOptionHasVariance);
    // The available geometry leaves out areas such as a task bar, which the dialog should not
    // cover either.
    const QRect rectScreen = QApplication::primaryScreen()->availableGeometry();
    // The point lies 5 pixels from the corner, so a dialog placed there unchanged would reach far
    // beyond the screen.
    dialog.Open({pCurve}, rectScreen.bottomRight() - QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    // The frame includes the title bar and borders the window system adds, and is known only once
    // the window is exposed; hence the wait above.
    const QRect rectFrame = dialog.frameGeometry();
    // The dialog has to be moved back until 20 pixels remain free at the right and bottom edges.
    EXPECT_LE(rectFrame.right(), rectScreen.right() - 20);
    EXPECT_LE(rectFrame.bottom(), rectScreen.bottom() - 20);
    EXPECT_EQ(dialog.m_vecProperties.size(), 1u);
    dialog.hide();
    // The dialog holds plain pointers to curves it does not own. Dropping them when it is hidden
    // keeps it from reaching curves deleted later.
    EXPECT_TRUE(dialog.m_vecProperties.empty());
    // Hiding has already emptied the list, so the dialog is opened again to give Forget something
    // to drop.
    dialog.Open({pCurve}, QPoint(100, 100));
    dialog.Forget();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.m_vecProperties.empty());
}

TEST_F(CurveRowButtons, TheVarianceButtonOpensTheSharedDialogForTheRow)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasValue | P::eOptionHasVariance);
    pCurve->m_fVariance = 0.05f;
    CVarianceSettingsDialog dialog(nullptr);
    // The row's button finds the dialog through this shared pointer, so it must be set before the
    // click.
    CVarianceSettingsDialog::SetShared(&dialog);
    CStiSpline* pRow = ShowRow({pCurve});
    ASSERT_NE(pRow->m_pVarianceButton, nullptr);
    // The button's text leaves out the zero before the decimal point.
    EXPECT_EQ(pRow->m_pVarianceButton->text(), QStringLiteral(".05"));
    QTest::mouseClick(pRow->m_pVarianceButton, Qt::LeftButton);
    // Waits for the dialog instead of checking once, as it need not be visible as soon as the
    // click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }, 10000));
    ASSERT_EQ(dialog.m_vecProperties.size(), 1u);
    EXPECT_EQ(dialog.m_vecProperties.front(), pCurve);
    // The float 0.05f turned into a double is not exactly 0.05, so the values are compared with a
    // tolerance.
    EXPECT_NEAR(dialog.m_pUi->m_pwVariance->value(), 0.05, 1e-6);
    dialog.hide();
    // The dialog is a local variable, so the shared pointer is cleared before the dialog is
    // destroyed at the end of the test.
    CVarianceSettingsDialog::SetShared(nullptr);
}

namespace
{
// A host whose display scale and pending property-bar rebuild the tests set.
class CScaledPaneSysApp : public CPaneSysApp
{
    public:
        // The argument is ignored: whichever ratio is asked for, the test's scale is the answer. A
        // test can change it between two buttons.
        float GetDevicePixelRatio(bool) override { return m_fScale; }
        bool IsPropertyBarRebuildPending() override { return m_bRebuildPending; }

        float m_fScale = 1.0f;
        bool m_bRebuildPending = false;
};

// Unlike the row's fixture this one has no toolbox: its tests create buttons directly, on curves
// of a plain object or of generators in a tree model.
class CurveButtonDrawing : public ::testing::Test
{
    protected:
        // A generator under a generator under the root: two generators lie above it.
        CGenerator* AddGeneratorTwoBelowRoot()
        {
            CGenerator* pTrunk = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            CGenerator* pBranch = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            // The depth comes from these two links, root to trunk and trunk to branch, and it
            // decides how many levels of parent curves a button looks at.
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), pTrunk);
            LinkGenerators(&m_model, pTrunk, pBranch);
            return pBranch;
        }

        CScaledPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_object;
        CTreeModel m_model;
};

// The miniature as the button is to draw it: the rounded, darkened fill, the curve through the given rows in the
// colour, with the darker dashes of k pixels when asked, and the level number in the corner.
QImage ExpectedMiniature(const QImage& background, const QColor& colorBackground, float s, int nAlpha, const std::vector<int>& vecRows,
                         const QColor& color, bool bDashes, const QString& strNumber)
{
    // Size, format and pixel ratio are taken from the grabbed image, so that the two can be
    // compared pixel by pixel.
    QImage image(background.size(), background.format());
    image.setDevicePixelRatio(background.devicePixelRatio());
    // The rounded corners stay outside the clip set below, and there the widget's background must
    // show without the dark fill.
    image.fill(colorBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect rect(0, 0, image.width(), image.height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), 3.0 * s, 3.0 * s);
    painter.setClipPath(clip);
    painter.fillRect(rect, QColor(0, 0, 0, nAlpha));
    // The line is 1.5 wide at scale 1 and 2.5 at scale 2.
    QPen pen(color, static_cast<double>(s) + 0.5);
    painter.setPen(pen);
    const int w = static_cast<int>(vecRows.size());
    // Writing the bound as j + 1 < w also covers an empty or single-entry list: nothing is drawn.
    // The cases that expect only the fill pass an empty list.
    for (int j = 0; j + 1 < w; ++j)
        painter.drawLine(j, vecRows[j], j + 1, vecRows[j + 1]);
    if (bDashes)
    {
        // The dash length is 3 columns at scale 1 and 6 at scale 2. The lower bound of 1 keeps the
        // division below from dividing by zero at very small scales.
        const int k = std::max(1, static_cast<int>(3.0f * s));
        // A factor of 200 halves the brightness of the colour.
        pen.setColor(color.darker(200));
        painter.setPen(pen);
        // Dashes are drawn over the finished curve, so the gaps keep the plain colour. With k = 3,
        // the segments from columns 0 to 2 are dark, 3 to 5 plain, 6 to 8 dark again.
        for (int j = 0; j + 1 < w; ++j)
            if ((j / k) % 2 == 0)
                painter.drawLine(j, vecRows[j], j + 1, vecRows[j + 1]);
    }
    // The number sits in the bottom right corner, where the rounded clip would cut into it.
    painter.setClipping(false);
    if (!strNumber.isEmpty())
    {
        painter.setPen(QColor(255, 255, 255, 210));
        painter.drawText(rect, Qt::AlignRight | Qt::AlignBottom, strNumber);
    }
    return image;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    // Both images must have the same size, as the loops follow the first one. Any difference in a
    // pixel counts, however small, so 0 means identical.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace

TEST_F(CurveButtonDrawing, TheButtonDrawsTheMiniatureOfItsCurve)
{
    using P = CSplineProperty;
    const OxaBezierSpline wave = MakeCurve({{0.0f, 0.1f}, {0.3f, 0.9f}, {0.7f, 0.2f}, {1.0f, 0.8f}});
    // The table holds the input of each case, namely curve kind, options, scale and state, next to
    // what the miniature must show: curve colour, dashes and level number.
    const struct
    {
            const char* szName;
            bool bProfile;
            uint32_t uiOptions;
            float fScale;
            bool bEnabled, bMixed;
            QRgb rgbCurve;
            bool bDashes;
            QString strNumber;
    } aCases[] = {
        {"profile", true, P::eOptionHasProfile, 1.0f, true, false, 0xff7c95a4, false, ""},
        {"profile, scale 2, mixed", true, P::eOptionHasProfile, 2.0f, true, true, 0xff7c95a4, false, ""},
        {"dashed profile", true, P::eOptionHasProfile | P::eOptionParentLevelShift, 1.0f, true, false, 0xff9dc071,
         true, ""},
        {"dashed profile, scale 2", true, P::eOptionHasProfile | P::eOptionParentLevelShift, 2.0f, true, false,
         0xff9dc071, true, ""},
        {"disabled profile", true, P::eOptionHasProfile, 1.0f, false, false, 0xff969696, false, ""},
        {"parent level 0 has no number", false, P::eOptionHasParentCurves | P::eOptionParentLevelShift, 1.0f, true,
         false, 0xff9dc071, false, ""},
        {"custom parent level 1", false, P::eOptionHasParentCurves, 1.0f, true, false, 0xff9dc071, false, "2"},
        // The first of the profile's colour options wins.
        {"distribution profile", true, P::eOptionHasProfile | P::eOptionProfileIsDistribution | P::eOptionFlag12,
         1.0f, true, false, 0xffe6b400, false, ""},
        {"parent curve of kind A", false, P::eOptionHasParentCurves | P::eOptionFlag11, 1.0f, true, false,
         0xffb400b4, false, ""},
        {"disabled kind A", false, P::eOptionHasParentCurves | P::eOptionFlag11, 1.0f, false, false, 0xff969696,
         false, ""},
    };
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.szName);
        // Set before the button is created and drawn, as the line width, corner radius and dash
        // length depend on it.
        m_sysApp.m_fScale = test.fScale;
        // A level number can only appear for a curve whose owner has enough generators above it,
        // so that case gets a generator two below the root. The others do with a plain object.
        CSplineProperty* pCurve = test.strNumber.isEmpty()
                                      ? CSplineProperty::CreateInContainer(m_object, "Group:Length")
                                      : CSplineProperty::CreateInContainer(*AddGeneratorTwoBelowRoot(), "Test:Curve");
        pCurve->m_uiOptions = test.uiOptions;
        const OxaBezierSpline* pShown = nullptr;
        if (test.bProfile)
        {
            pCurve->AllocateProfileSpline();
            *pCurve->GetProfileSpline() = wave;
            pShown = pCurve->GetProfileSpline();
        }
        else
        {
            pCurve->ResizeParentSplines(4);
            // Giving level 1 its own curve is what makes it custom. The button shows the level
            // counted from 1, hence "2" for index 1. Otherwise level 0 is shown, without a number.
            if (!test.strNumber.isEmpty())
                pCurve->m_vecParentSplines[1] = wave;
            // The address is taken after the resize, which may move the splines in memory.
            pShown = &pCurve->m_vecParentSplines[test.strNumber.isEmpty() ? 0 : 1];
        }
        CSplineButton button;
        button.resize(48, 22);
        button.setEnabled(test.bEnabled);
        button.SetProperties({pCurve}, test.bProfile ? 1 : 0, test.bMixed);
        const QImage image = button.grab().toImage();
        SaveTestArtifact(image, QStringLiteral("miniature-%1").arg(QString::fromLatin1(test.szName).replace(' ', '-').remove(',')));
        // The fill is lighter, with alpha 30, when the button is disabled or mixed, and 60
        // otherwise. The background is read from the button itself, since it depends on the
        // palette and on the enabled state.
        const QImage expected =
            ExpectedMiniature(image, button.palette().color(button.backgroundRole()), test.fScale, !test.bEnabled || test.bMixed ? 30 : 60,
                              CSplineButton::CurveRows(*pShown, false, 48, 22), QColor::fromRgba(test.rgbCurve),
                              test.bDashes, test.strNumber);
        // No tolerance is needed, as both images are painted with the same kind of drawing calls
        // on this machine.
        EXPECT_EQ(DifferingPixels(image, expected), 0);
    }

    // Only the fill while the pane waits for its rebuild, and on a button without curves.
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(m_object, "Group:Length");
    pCurve->m_uiOptions = P::eOptionHasProfile;
    pCurve->AllocateProfileSpline();
    *pCurve->GetProfileSpline() = wave;
    m_sysApp.m_fScale = 1.0f;
    // The first round has a curve but a pending rebuild, the second no rebuild but no curve
    // either. Each condition alone must leave the curve undrawn.
    for (const bool bPending : {true, false})
    {
        m_sysApp.m_bRebuildPending = bPending;
        CSplineButton button;
        button.resize(48, 22);
        button.SetProperties(bPending ? std::vector<OxaProperty*>{pCurve} : std::vector<OxaProperty*>{}, 1, false);
        const QImage image = button.grab().toImage();
        // The empty row list makes the expected image just the fill, so the colour passed along
        // has no effect.
        EXPECT_EQ(DifferingPixels(image, ExpectedMiniature(image, button.palette().color(button.backgroundRole()), 1.0f, 60, {}, Qt::black, false, "")), 0)
            << "rebuild pending " << bPending;
    }
}

TEST_F(CurveButtonDrawing, TheThirdLevelShowsItsNumber)
{
    // A generator three below the root: with its third level custom the button writes "3".
    CGenerator* pTwig = AddGeneratorTwoBelowRoot();
    // One more generator below the helper's chain puts three above this one, which is what brings
    // the third level into view.
    CGenerator* pLeaf = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    LinkGenerators(&m_model, pTwig, pLeaf);
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(*pLeaf, "Test:Curve");
    pCurve->m_uiOptions = CSplineProperty::eOptionHasParentCurves;
    pCurve->ResizeParentSplines(3);
    // Levels 0 and 1 keep their default curves; only index 2 is custom, and the button writes 2 +
    // 1 = 3.
    pCurve->m_vecParentSplines[2] = MakeCurve({{0.0f, 0.3f}, {1.0f, 0.6f}});
    CSplineButton button;
    button.resize(48, 22);
    button.SetProperties({pCurve}, 0, false);
    const QImage image = button.grab().toImage();
    SaveTestArtifact(image, QStringLiteral("miniature-level-3"));
    const QImage expected = ExpectedMiniature(image, button.palette().color(button.backgroundRole()), 1.0f, 60,
                                              CSplineButton::CurveRows(pCurve->m_vecParentSplines[2], false, 48, 22),
                                              QColor::fromRgba(0xff9dc071), false, QStringLiteral("3"));
    EXPECT_EQ(DifferingPixels(image, expected), 0);
}

TEST_F(CurveButtonDrawing, RowsOfTheMiniature)
{
    // Flat at 0.74: 1 - v = 0.26 takes the row int(0.26 x 10 + 0.5) = 3 of a widget 12 high.
    const std::vector<int> vecFlat = CSplineButton::CurveRows(MakeCurve({{0.0f, 0.74f}, {1.0f, 0.74f}}), false, 5, 12);
    EXPECT_EQ(vecFlat, std::vector<int>(5, 3));
    // One column samples the curve's start.
    const OxaBezierSpline rising = MakeCurve({{0.0f, 0.0f}, {1.0f, 1.0f}});
    // With one column there is no distance to spread samples over, so the start counts: 1 - 0 = 1
    // gives int(1 x 10 + 0.5) = 10.
    EXPECT_EQ(CSplineButton::CurveRows(rising, false, 1, 12), std::vector<int>{10});
    // A width of 0 must give an empty list, which a drawing loop over neighbouring columns can
    // take as it is.
    EXPECT_TRUE(CSplineButton::CurveRows(rising, false, 0, 12).empty());
    // A curve above 1 widens the range unless clamped: from 1 to 1.5, 1 - v falls from 0 to -0.5, which lies
    // 5 rows of 15 above 0 in the range [-0.5, 1]; clamped it stays on the top row.
    const OxaBezierSpline high = MakeCurve({{0.0f, 1.0f}, {1.0f, 1.5f}});
    const std::vector<int> vecFree = CSplineButton::CurveRows(high, false, 3, 17);
    // The sum is 5.5 and truncates to 5.
    EXPECT_EQ(vecFree.front(), 5) << "0.5 x 15 / 1.5 + 0.5";
    // The lowest value of 1 - v, here -0.5, defines the top of the widened range and therefore row
    // 0.
    EXPECT_EQ(vecFree.back(), 0);
    // Clamped, 1 - v cannot fall below 0, so the part above 1 is flattened onto the top row in all
    // three columns.
    EXPECT_EQ(CSplineButton::CurveRows(high, true, 3, 17), std::vector<int>(3, 0));
}

TEST_F(CurveButtonDrawing, TheShownCurveAndItsLevel)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(m_object, "Group:Length");
    pCurve->m_uiOptions = P::eOptionHasProfile | P::eOptionHasParentCurves;
    pCurve->ResizeParentSplines(3);
    // Level 1 is custom from the start, so that ignoring it below shows the limit on the levels
    // and not the lack of a curve.
    pCurve->m_vecParentSplines[1] = MakeCurve({{0.0f, 0.3f}, {1.0f, 0.6f}});
    // Starts at a value that is no expected result, so the check for 0 proves that the call writes
    // the level.
    int nLevel = 7;
    EXPECT_EQ(CSplineButton::ShownCurve(*pCurve, true, nLevel), pCurve->GetProfileSpline());
    EXPECT_NE(pCurve->GetProfileSpline(), nullptr) << "made when missing";
    EXPECT_EQ(nLevel, 0) << "a profile curve has no level";
    // An owner that is no generator counts one generator above: only level 0 is looked at.
    EXPECT_EQ(CSplineButton::ShownCurve(*pCurve, false, nLevel), &pCurve->m_vecParentSplines[0]);
    EXPECT_EQ(nLevel, 0);

    // A generator two below the root looks at two levels, its parent at one, one without a model at one.
    CGenerator* pBranch = AddGeneratorTwoBelowRoot();
    std::vector<CGenerator*> vecAbove;
    m_model.GetParentGenerators(pBranch, vecAbove);
    // Two generators lie above the branch, yet the list has one entry, which the test takes as the
    // trunk. The check also guards the access to the first element.
    ASSERT_EQ(vecAbove.size(), 1u);
    CGenerator* pTrunk = vecAbove.front();
    for (CGenerator* pGenerator : {pBranch, pTrunk})
    {
        CSplineProperty* pOnGenerator = CSplineProperty::CreateInContainer(*pGenerator, "Test:Curve");
        pOnGenerator->ResizeParentSplines(3);
        pOnGenerator->m_vecParentSplines[1] = MakeCurve({{0.0f, 0.3f}, {1.0f, 0.6f}});
        // Both generators get the same custom level 1. Only the branch lies deep enough to show
        // it; the trunk falls back to level 0.
        const int nExpected = pGenerator == pBranch ? 1 : 0;
        EXPECT_EQ(CSplineButton::ShownCurve(*pOnGenerator, false, nLevel), &pOnGenerator->m_vecParentSplines[nExpected]);
        EXPECT_EQ(nLevel, nExpected);
    }
    CGenerator* pLoose = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
    // Without a model the generators above cannot be looked up, and the button must fall back to
    // level 0 instead of using the missing model.
    pLoose->SetTreeModel(nullptr);
    CSplineProperty* pLooseCurve = CSplineProperty::CreateInContainer(*pLoose, "Test:Curve");
    pLooseCurve->ResizeParentSplines(2);
    pLooseCurve->m_vecParentSplines[1] = MakeCurve({{0.0f, 0.3f}, {1.0f, 0.6f}});
    EXPECT_EQ(CSplineButton::ShownCurve(*pLooseCurve, false, nLevel), &pLooseCurve->m_vecParentSplines[0]);
    // The model is set again before the test ends, because the generator was created in it.
    pLoose->SetTreeModel(&m_model);
}

// Keeps the mouse presses and keys it is sent.
class CEventRecorder : public QWidget
{
    public:
        QStringList m_lstEvents;

    protected:
        // The button is recorded as its number. The expected list below is built the same way, so
        // it does not rely on how the number is written.
        void mousePressEvent(QMouseEvent* pEvent) override { m_lstEvents << QStringLiteral("press %1").arg(pEvent->button()); }
        void mouseReleaseEvent(QMouseEvent* pEvent) override { m_lstEvents << QStringLiteral("release %1").arg(pEvent->button()); }
        void keyPressEvent(QKeyEvent*) override { m_lstEvents << QStringLiteral("key"); }
};

TEST_F(CurveButtonDrawing, TheButtonsEventsAndProperties)
{
    using P = CSplineProperty;
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(m_object, "Group:Length");
    pCurve->m_uiOptions = P::eOptionHasProfile | P::eOptionHasParentCurves;
    OxaProperty* pNumber = m_object.Add("Count");
    CSplineButton button;
    // A property that is no curve and a null entry surround the curve, so that both have to be
    // filtered out and the curve kept.
    button.SetProperties({pNumber, pCurve, nullptr}, 0, true);
    EXPECT_EQ(button.m_vecProperties, std::vector<CSplineProperty*>{pCurve}) << "only curves are kept";
    EXPECT_FALSE(button.m_bProfile);
    EXPECT_TRUE(button.m_bMixed);
    // The second call must replace the curve kind and the mixed state of the first, as happens
    // when a button is used again for another row.
    button.SetProperties({pCurve}, 1, false);
    EXPECT_TRUE(button.m_bProfile);

    // A disabled button leaves the wheel unhandled.
    button.resize(40, 20);
    // An angle of 120 is one notch of an ordinary mouse wheel.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    button.setEnabled(false);
    // The return value of sendEvent tells whether the receiver handled the event, so false means
    // the wheel is left to others.
    EXPECT_FALSE(QApplication::sendEvent(&button, &wheel));

    // As a filter it swallows the right button's presses and releases, nothing else.
    CEventRecorder target;
    target.resize(40, 20);
    // The button is still disabled here, and its filter has to work all the same. It is declared
    // before the target and so outlives it.
    target.installEventFilter(&button);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target, 30000));
    // The right click comes first. If it got through, its press and release would stand at the
    // head of the recorded list.
    QTest::mouseClick(&target, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(&target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The click sends a press and a release, but the recorder keeps only key presses, so a single
    // entry is expected.
    QTest::keyClick(&target, Qt::Key_A);
    EXPECT_EQ(target.m_lstEvents, (QStringList{QStringLiteral("press %1").arg(Qt::LeftButton),
                                               QStringLiteral("release %1").arg(Qt::LeftButton), "key"}));
}
