// The curve editor pop-up and its editor widget as real widgets: what an opening shows (levels, level list,
// title, enabled controls, view), which property is the reference, the presets and their level marks, the undo
// steps of every change, the editor's gestures on a curve and the pop-up's letting go of its properties.
#include "PropertyPaneTestKit.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/BezierSplineEditor.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"
#include "widgets/MenuButton.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using P = CSplineProperty;

// A curve through the points (x, y), with flat tangents.
OxaBezierSpline MakeCurve(std::initializer_list<std::pair<float, float>> points)
{
    // Reset leaves the spline without control points, so it ends up with just the listed ones. The
    // flat tangent of length 0.05 puts the handles level with their point: (0.5, 0.5) gets them at
    // (0.45, 0.5) and (0.55, 0.5), where the gesture tests take hold of them.
    OxaBezierSpline curve;
    curve.Reset();
    for (const auto& [x, y] : points)
        curve.AddControlPoint(OxaVec2(x, y), OxaVec2(1.0f, 0.0f), 0.05f);
    return curve;
}

// Once the next pop-up menu is up, chooses its entry with the text (closes it when there is none or the entry is
// disabled), notes whether an entry starting with "Paste" was enabled and how many entries had data, and sets
// bDone.
void ChooseInNextMenu(const QString& strEntry, bool& bPasteOffered, int& nDataEntries, bool& bDone)
{
    bDone = false;
    // Call this before opening the menu. The timer fires once an event loop runs, which may be the
    // menu's own while the opening call is still blocked. The entry's text is copied, but the
    // three results are written through references, so the caller's variables must live until
    // bDone is true.
    QTimer::singleShot(0, [strEntry, &bPasteOffered, &nDataEntries, &bDone] {
        const bool bUp = QTest::qWaitFor(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10000);
        EXPECT_TRUE(bUp) << "no menu";
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // bDone is set on this path too, so a caller waiting for it goes on at once instead of
        // running into its own time limit.
        if (pMenu == nullptr)
        {
            bDone = true;
            return;
        }
        QAction* pChosen = nullptr;
        // The count starts anew for each menu. bPasteOffered does not: a menu without a "Paste"
        // entry leaves the value of the one before.
        nDataEntries = 0;
        for (QAction* pAction : pMenu->actions())
        {
            if (pAction->text().startsWith(QStringLiteral("Paste")))
                bPasteOffered = pAction->isEnabled();
            if (pAction->text() == strEntry)
                pChosen = pAction;
            // Adds 1 for an action that carries data and 0 for one that carries none, such as a
            // separator.
            nDataEntries += pAction->data().isValid();
        }
        // Making the action active only highlights it; the Return key below triggers it. An entry
        // that is missing or disabled closes the menu, so a blocked opening call returns either
        // way.
        if (pChosen != nullptr && pChosen->isEnabled())
            pMenu->setActiveAction(pChosen);
        else
            pMenu->close();
        QTest::keyClick(pMenu, Qt::Key_Return);
        bDone = true;
    });
}

// Drives a real dialog against a recording host. Tests add curves to plain objects or to a
// generator, open them in m_pDialog, act on its widgets or send mouse events at curve coordinates,
// then compare the curves and the number of recorded undo steps.
class CurveEditor : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pDialog.reset(CSplineEditorDialog::Create(nullptr, QSurfaceFormat::defaultFormat()));
            m_pDialog->m_pUi->m_pwEditor->resize(400, 300);
        }
        // Makes the dialog let go of its property pointers before the members are destroyed.
        void TearDown() override { m_pDialog->Forget(); }

        // Makes no curve yet. A test that needs a certain one calls AllocateProfileSpline or
        // ResizeParentSplines; otherwise the dialog's opening creates what is missing, which
        // several tests count on when they read the curve after Open.
        CSplineProperty* AddCurve(CPaneObject& object, uint32_t uiOptions)
        {
            CSplineProperty* pCurve = CSplineProperty::CreateInContainer(object, "Group:Length");
            pCurve->m_uiOptions = uiOptions;
            return pCurve;
        }
        // A generator under a generator under the root: two generators lie above it.
        CGenerator* AddGeneratorTwoBelowRoot()
        {
            CGenerator* pTrunk = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            CGenerator* pBranch = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            pTrunk->SetName("Trunk");
            pBranch->SetName("Twig");
            // The parent comes before the child: the root over Trunk, Trunk over Twig. Seen from
            // Twig, level 1 is therefore Trunk and level 2 the root.
            LinkGenerators(&m_model, m_model.m_pRootNode->GetGenerator(), pTrunk);
            LinkGenerators(&m_model, pTrunk, pBranch);
            return pBranch;
        }
        // Counts the steps with exactly this description since the test began. A test that has
        // already recorded some has to save the count and compare against it.
        int UndoSteps(const char* szDescription) const
        {
            int n = 0;
            for (const auto& step : m_sysApp.GetUndoSteps())
                n += step.m_strDescription == szDescription;
            return n;
        }
        CBezierSplineEditor& Editor() { return *m_pDialog->m_pUi->m_pwEditor; }
        // A mouse event of the kind at the curve position, sent to the editor.
        void Mouse(QEvent::Type eType, OxaVec2 vecAt, Qt::MouseButton eButton = Qt::LeftButton)
        {
            // The position goes through the editor's current view, so the same curve point can
            // land on another pixel after an opening has changed the view.
            const QPointF pt = Editor().ToWidget(vecAt);
            // Follows Qt's own convention: a press names its button and reports it as held, a move
            // names none but reports it as held, and a release names it with nothing held any
            // more.
            const Qt::MouseButtons eHeld = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(eButton);
            QMouseEvent event(eType, pt, Editor().mapToGlobal(pt), eType == QEvent::MouseMove ? Qt::NoButton : eButton,
                              eHeld, Qt::NoModifier);
            // Delivered directly and handled before the call returns, so a test can check the
            // curve straight away.
            QApplication::sendEvent(&Editor(), &event);
        }
        // The stop halfway gives the gesture more than one move, so a test can tell one undo step
        // per drag from one per move. The last move already reaches the target, so the release
        // changes no position.
        void Drag(OxaVec2 vecFrom, OxaVec2 vecTo)
        {
            Mouse(QEvent::MouseButtonPress, vecFrom);
            Mouse(QEvent::MouseMove, (vecFrom + vecTo) * 0.5f);
            Mouse(QEvent::MouseMove, vecTo);
            Mouse(QEvent::MouseButtonRelease, vecTo);
        }
        // The order in which Qt reports a double-click. The first press and release are a normal
        // click to the editor, so it may select a point and record an undo step before the
        // double-click itself arrives.
        void DoubleClick(OxaVec2 vecAt)
        {
            Mouse(QEvent::MouseButtonPress, vecAt);
            Mouse(QEvent::MouseButtonRelease, vecAt);
            Mouse(QEvent::MouseButtonDblClick, vecAt);
            Mouse(QEvent::MouseButtonRelease, vecAt);
        }

        CPaneSysApp m_sysApp;
        // Declared after the host it installs and before the model, so the model is both built and
        // destroyed while the recording host is in place.
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CPaneObject m_aObjects[2];
        // Declared last and so destroyed first, while the objects and the model whose properties
        // it was opened on still exist.
        std::unique_ptr<CSplineEditorDialog> m_pDialog;
};
} // namespace

TEST_F(CurveEditor, TheFormIsBuiltAsTheMainWindowBuildsIt)
{
    SSplineEditorForm& ui = *m_pDialog->m_pUi;
    EXPECT_EQ(m_pDialog->objectName(), QStringLiteral("SplineEditorDialog"));
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Form"));
    EXPECT_FALSE(m_pDialog->isVisible());
    EXPECT_FALSE(m_pDialog->m_bUpdating) << "switched off as the last step";
    EXPECT_EQ(ui.m_pParentLabel->objectName(), QStringLiteral("parenticon"));
    EXPECT_EQ(ui.m_pwParent->toolTip(), QStringLiteral("Parent level"));
    EXPECT_EQ(ui.m_pwParent->maxVisibleItems(), 100);
    // Going through the QPushButton base makes this a run-time question about the real type,
    // whatever the member is declared as.
    EXPECT_NE(dynamic_cast<CMenuButton*>(static_cast<QPushButton*>(ui.m_pPreset)), nullptr);
    EXPECT_EQ(ui.m_pPreset->text(), QStringLiteral("Preset"));
    EXPECT_TRUE(ui.m_pDraw->isCheckable());
    EXPECT_FALSE(ui.m_pDraw->isDefault());
    ASSERT_EQ(ui.m_pwStyle->count(), 2);
    EXPECT_EQ(ui.m_pwStyle->itemText(0), QStringLiteral("Relative"));
    EXPECT_EQ(ui.m_pwStyle->itemText(1), QStringLiteral("Absolute"));
    EXPECT_EQ(ui.m_pwX->decimals(), 3);
    EXPECT_DOUBLE_EQ(ui.m_pwX->minimum(), -9999999.0);
    EXPECT_DOUBLE_EQ(ui.m_pwY->singleStep(), 0.001);
    EXPECT_EQ(ui.m_pwEditor->minimumSize(), QSize(100, 100));
    EXPECT_EQ(ui.m_pwEditor->m_pDialog, m_pDialog.get());
    // The bar's widgets, left to right.
    const QWidget* const apOrder[] = {ui.m_pParentLabel, ui.m_pwParent, ui.m_pPreset, ui.m_pDraw,
                                      ui.m_pwStyle,      ui.label_3,    ui.m_pwX,     ui.label_4, ui.m_pwY};
    // indexOf returns -1 for a widget that is not in the layout, which is never greater than
    // nLast, so a missing widget fails as well as a misplaced one. Gaps are allowed: the indices
    // have to rise, not follow each other directly.
    int nLast = -1;
    for (const QWidget* pWidget : apOrder)
    {
        const int nIndex = ui.horizontalLayout_2->indexOf(pWidget);
        EXPECT_GT(nIndex, nLast) << pWidget->objectName().toStdString();
        nLast = nIndex;
    }
    // 24 presets with two separators, in the menu's order.
    const std::vector<const char*> vecTexts = CSplineEditorDialog::PresetMenuTexts();
    // A null text stands for a separator, so 24 presets and 2 separators make 26 entries.
    EXPECT_EQ(std::count(vecTexts.begin(), vecTexts.end(), nullptr), 2);
    EXPECT_EQ(vecTexts.size(), 26u);
    // The preset that other tests choose by its number, 5.
    EXPECT_STREQ(vecTexts[5], "Linear decay");
    EXPECT_STREQ(vecTexts.back(), "Resolution - draft knockout");
}

TEST_F(CurveEditor, OpeningEvensTheLevelsAndListsTheGeneratorsAbove)
{
    // Objects with 3 and 5 levels both have 5 once opened.
    CSplineProperty* pThree = AddCurve(m_aObjects[0], P::eOptionHasParentCurves | P::eOptionCompoundParentCurves);
    CSplineProperty* pFive = AddCurve(m_aObjects[1], P::eOptionHasParentCurves | P::eOptionCompoundParentCurves);
    pThree->ResizeParentSplines(3);
    pFive->ResizeParentSplines(5);
    // The second argument asks for the parent levels (1) or the profile (2), and the last is the
    // end of the X range. The shorter property is filled up to the longer one: 3 and 5 levels
    // become 5 and 5.
    m_pDialog->Open({pThree, pFive}, 1, QPoint(50, 50), 1.0f);
    EXPECT_EQ(pThree->m_vecParentSplines.size(), 5u);
    EXPECT_EQ(pFive->m_vecParentSplines.size(), 5u);
    EXPECT_EQ(UndoSteps("curve edit"), 0) << "the levels are made without an undo step";
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Curve - (2 selected).Parent"));
    // The unit range with 0.112 to spare on either side.
    EXPECT_FLOAT_EQ(Editor().m_fViewLeft, -0.112f);
    EXPECT_FLOAT_EQ(Editor().m_fViewRight, 1.112f);
    EXPECT_TRUE(m_pDialog->isVisible());

    // One generator two below the root, its second level custom: two named entries, opened at level 2.
    CGenerator* pTwig = AddGeneratorTwoBelowRoot();
    CSplineProperty* pOnTwig = CSplineProperty::CreateInContainer(*pTwig, "Test:Curve");
    pOnTwig->m_uiOptions = P::eOptionHasParentCurves | P::eOptionCompoundParentCurves | P::eOptionRelative;
    pOnTwig->ResizeParentSplines(2);
    // Element 1 is the second level, the root's. Element 0 keeps the curve it was created with, so
    // the list has one marked and one unmarked entry to show.
    pOnTwig->m_vecParentSplines[1] = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.7f}});
    m_pDialog->Open({pOnTwig}, 1, QPoint(50, 50), 1.0f);
    const QComboBox& levels = *m_pDialog->m_pUi->m_pwParent;
    ASSERT_EQ(levels.count(), 2);
    const std::string strRoot = m_model.m_pRootNode->GetGenerator()->GetName();
    // An entry is the level's number, the generator's name and a mark: a blank for an untouched
    // curve, a star for a custom one.
    EXPECT_EQ(levels.itemText(0).toStdString(), "1 - Trunk ");
    EXPECT_EQ(levels.itemText(1).toStdString(), "2 - " + strRoot + "*");
    // Indices count from 0, so this is the entry numbered 2.
    EXPECT_EQ(levels.currentIndex(), 1);
    EXPECT_EQ(Editor().m_nLevel, 1);
    EXPECT_TRUE(levels.isEnabled());
    EXPECT_EQ(m_pDialog->m_pUi->m_pwStyle->currentIndex(), 0) << "relative";
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Curve - Twig.Test:Curve.Parent"));
    // With option 0x40000 the nearest generator is left out.
    pOnTwig->SetOption(P::eOptionParentLevelShift, true);
    // The list is made at the opening, so the changed option needs a new one. Element 0, still
    // untouched, now belongs to the root, which is why the root's entry has lost its star; the
    // custom curve in element 1 has no entry.
    m_pDialog->Open({pOnTwig}, 1, QPoint(50, 50), 1.0f);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.itemText(0).toStdString(), "1 - " + strRoot + " ");

    // An owner that is no generator: one unnamed entry. The profile of a parent-only property opens its levels.
    m_pDialog->Open({pThree}, 2, QPoint(50, 50), 1.0f);
    // The profile was asked for, but this property has only parent levels, so the dialog falls
    // back to those. The same works the other way round below.
    EXPECT_FALSE(m_pDialog->m_bProfile);
    EXPECT_FALSE(Editor().m_bProfile);
    // The property has five levels by now, but without generators above its owner the list does
    // not name them.
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.itemText(0), QStringLiteral("  1"));
    EXPECT_TRUE(m_pDialog->windowTitle().endsWith(QStringLiteral(".Group:Length.Parent")));

    // A profile-only distribution opens its profile.
    CSplineProperty* pProfile = AddCurve(m_aObjects[0], P::eOptionHasProfile | P::eOptionProfileIsDistribution);
    m_pDialog->Open({pProfile}, 1, QPoint(50, 50), 1.0f);
    EXPECT_TRUE(m_pDialog->m_bProfile);
    EXPECT_TRUE(m_pDialog->windowTitle().endsWith(QStringLiteral(".Distribution")));
    // A profile has no levels to choose from.
    EXPECT_FALSE(levels.isEnabled());
}

TEST_F(CurveEditor, AnEmptyListDisablesEveryControl)
{
    m_pDialog->Open({}, 1, QPoint(50, 50), 1.0f);
    const SSplineEditorForm& ui = *m_pDialog->m_pUi;
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("Curve"));
    // The element type is spelled out because the members point to different widget classes, from
    // which no common type would be deduced.
    for (QWidget* pControl : std::initializer_list<QWidget*>{ui.m_pwParent, ui.m_pPreset, ui.m_pwX, ui.m_pwY,
                                                             ui.m_pwEditor, ui.m_pParentLabel, ui.label_3, ui.label_4,
                                                             ui.m_pDraw, ui.m_pwStyle})
        EXPECT_FALSE(pControl->isEnabled()) << pControl->objectName().toStdString();
    EXPECT_EQ(Editor().m_pProperty, nullptr);
    EXPECT_TRUE(m_pDialog->m_setProperties.empty());
    // A curve without control points opens as the flat curve.
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    // Reset takes the points away but leaves the spline allocated, so the opening meets an
    // existing but empty curve. It fills in two points at height 1.
    pCurve->GetProfileSpline()->Reset();
    m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
    EXPECT_EQ(pCurve->GetProfileSpline()->GetControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(pCurve->GetProfileSpline()->Evaluate(nullptr, 0.5f), 1.0f);
    // The controls that the empty list switched off come back with the next usable property.
    EXPECT_TRUE(ui.m_pwEditor->isEnabled());
}

TEST_F(CurveEditor, TheReferenceIsTheCallersFirstProperty)
{
    CSplineProperty* pLow = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    CSplineProperty* pHigh = AddCurve(m_aObjects[1], P::eOptionHasProfile);
    // Puts the two in the order of their addresses. Each then goes first once, so a dialog that
    // sorted its properties by pointer would take the wrong reference in one of the two rounds.
    if (pLow > pHigh)
        std::swap(pLow, pHigh);
    for (CSplineProperty* pFirst : {pLow, pHigh})
    {
        CSplineProperty* pSecond = pFirst == pLow ? pHigh : pLow;
        pFirst->AllocateProfileSpline();
        *pFirst->GetProfileSpline() = MakeCurve({{0.0f, 0.1f}, {1.0f, 0.9f}});
        pSecond->AllocateProfileSpline();
        *pSecond->GetProfileSpline() = MakeCurve({{0.0f, 0.8f}, {1.0f, 0.2f}});
        // The first property is passed twice, and must be kept once and in front.
        m_pDialog->Open({pFirst, pSecond, pFirst}, 2, QPoint(50, 50), 1.0f);
        ASSERT_EQ(m_pDialog->m_setProperties.size(), 2u) << "no duplicates";
        EXPECT_EQ(m_pDialog->m_setProperties.front(), pFirst);
        EXPECT_EQ(Editor().m_pProperty, pFirst);
        // An edit copies the reference's curve to the other.
        m_pDialog->ApplyEditedCurve(true);
        // The second property started at height 0.8 here, so 0.1 can only have come from the
        // reference.
        EXPECT_FLOAT_EQ(pSecond->GetProfileSpline()->Evaluate(nullptr, 0.0f), 0.1f);
    }
}

TEST_F(CurveEditor, PresetsMarkTheLevelAndRecordOneStepPerProperty)
{
    CGenerator* pTwig = AddGeneratorTwoBelowRoot();
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(*pTwig, "Test:Curve");
    pCurve->m_uiOptions = P::eOptionHasParentCurves | P::eOptionCompoundParentCurves;
    m_pDialog->Open({pCurve}, 1, QPoint(50, 50), 1.0f);
    const QComboBox& levels = *m_pDialog->m_pUi->m_pwParent;
    const struct
    {
            // The mark follows the curve and not the fact of an edit: preset 1 takes the star away
            // again, both after preset 5 and after preset 11. Going back this way is an edit like
            // the others and records its own step.
            int nPreset;
            QChar cEnd;
    } aCases[] = {{5, '*'}, {1, ' '}, {0, '*'}, {11, '*'}, {1, ' '}};
    int nSteps = 0;
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.nPreset);
        m_pDialog->ChoosePreset(test.nPreset);
        EXPECT_EQ(levels.itemText(0).back(), test.cEnd);
        EXPECT_EQ(UndoSteps("curve edit"), ++nSteps);
    }
    // Chosen once more because the loop ended on preset 1. The curve now has to fall from 1 at the
    // start to 0 at the end.
    m_pDialog->ChoosePreset(5);
    EXPECT_FLOAT_EQ(pCurve->m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f) << "linear decay";
    EXPECT_FLOAT_EQ(pCurve->m_vecParentSplines[0].Evaluate(nullptr, 1.0f), 0.0f);

    // Two properties: one step each per choice.
    CSplineProperty* pA = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    CSplineProperty* pB = AddCurve(m_aObjects[1], P::eOptionHasProfile);
    m_pDialog->Open({pA, pB}, 2, QPoint(50, 50), 1.0f);
    // The generator's curve has already recorded six steps, five in the loop and one after it, so
    // only the difference counts.
    const int nBefore = UndoSteps("curve edit");
    m_pDialog->ChoosePreset(4);
    EXPECT_EQ(UndoSteps("curve edit"), nBefore + 2);
    // Read from the second property, to show that a preset reaches more than the reference.
    EXPECT_FLOAT_EQ(pB->GetProfileSpline()->Evaluate(nullptr, 0.25f), 0.25f);
}

TEST_F(CurveEditor, OnePointDragRecordsOneStepPerObjectAndCopiesTheCurve)
{
    CSplineProperty* pA = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    CSplineProperty* pB = AddCurve(m_aObjects[1], P::eOptionHasProfile);
    pA->AllocateProfileSpline();
    *pA->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}});
    m_pDialog->Open({pA, pB}, 2, QPoint(50, 50), 1.0f);
    // The press lands on the inner point and takes hold of it; the moves then carry it to (0.4,
    // 0.9).
    Drag(OxaVec2(0.5f, 0.5f), OxaVec2(0.4f, 0.9f));
    EXPECT_EQ(UndoSteps("curve edit"), 2) << "one per object, at the press";
    const OxaBezierControlPoint& moved = pA->GetProfileSpline()->GetControlPoints()[1];
    // The tolerance leaves room for the way through widget coordinates and back.
    EXPECT_NEAR(moved.position.x, 0.4f, 0.01f);
    EXPECT_NEAR(moved.position.y, 0.9f, 0.01f);
    // The second property never had an inner point of its own, so three points mean that the whole
    // curve was copied.
    ASSERT_EQ(pB->GetProfileSpline()->GetControlPoints().size(), 3u);
    EXPECT_EQ(pB->GetProfileSpline()->GetControlPoints()[1].position, moved.position);
    // The X/Y fields show the selected point.
    EXPECT_TRUE(m_pDialog->m_pUi->m_pwX->isEnabled());
    EXPECT_NEAR(m_pDialog->m_pUi->m_pwY->value(), moved.position.y, 0.001);

    // The editor's paste: the copied curve on every open property, one step each.
    g_splineCurveClipboard = MakeCurve({{0.0f, 0.3f}, {1.0f, 0.3f}});
    const int nBefore = UndoSteps("curve edit");
    *pA->GetProfileSpline() = g_splineCurveClipboard;
    // Does by hand what follows a paste in the editor: the reference already has the new curve,
    // and this call passes it on. It records nothing itself, so whoever changes the curve must
    // record the step beforehand.
    m_pDialog->ApplyEditedCurve(true);
    EXPECT_FLOAT_EQ(pB->GetProfileSpline()->Evaluate(nullptr, 0.5f), 0.3f);
    EXPECT_EQ(UndoSteps("curve edit"), nBefore) << "applying copies, the recording is the editor's";
    // The clipboard is global and outlives the test. A curve left in it would make "Paste curve"
    // available in later tests.
    g_splineCurveClipboard = OxaBezierSpline();
    g_splineCurveClipboard.Reset();
}

TEST_F(CurveEditor, EditorGestures)
{
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    // Refers to the property's own spline, so the loop can write each start curve into it and the
    // checks see what the editor made of it.
    OxaBezierSpline& curve = *pCurve->GetProfileSpline();
    const OxaBezierSpline three = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}});
    const OxaBezierSpline two = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.8f}});
    // Fetches the points anew at each call, because adding or removing one changes the vector.
    auto points = [&curve]() -> const std::vector<OxaBezierControlPoint>& { return curve.GetControlPoints(); };
    // Each case names its start curve, whether the editor is read-only, what to do and what must
    // hold afterwards. The functions capture by reference and run in the loop below, where those
    // locals still exist.
    const struct
    {
            const char* szName;
            const OxaBezierSpline* pStart;
            bool bReadOnly;
            std::function<void()> gesture;
            std::function<void()> check;
    } aCases[] = {
        {"an end point keeps its x", &three, false, [&] { Drag({0.0f, 0.2f}, {0.3f, 0.6f}); },
         [&] {
             // Of the drag to (0.3, 0.6) only the height is taken over; x stays at 0.
             EXPECT_FLOAT_EQ(points()[0].position.x, 0.0f);
             EXPECT_NEAR(points()[0].position.y, 0.6f, 0.01f);
         }},
        {"the last point keeps x 1", &three, false, [&] { Drag({1.0f, 0.8f}, {0.7f, 0.1f}); },
         [&] { EXPECT_FLOAT_EQ(points()[2].position.x, 1.0f); }},
        {"an inner point stays between its neighbours", &three, false,
         [&] { Drag({0.5f, 0.5f}, {1.05f, 0.5f}); },
         [&] {
             // The target of 1.05 lies beyond the last point at 1. The point has to follow the
             // drag, to above 0.9, and still stop short of its neighbour.
             EXPECT_LT(points()[1].position.x, 1.0f);
             EXPECT_GT(points()[1].position.x, 0.9f);
         }},
        {"a handle moves its partner symmetrically", &three, false,
         [&] { Drag({0.55f, 0.5f}, {0.6f, 0.6f}); },
         [&] {
             // The handle ends up 0.1 right of and 0.1 above its point, a slope of 1. A point has
             // one tangent for both handles, so the opposite handle turns with it, and the point
             // itself stays.
             const OxaBezierControlPoint& p = points()[1];
             EXPECT_EQ(points().size(), 3u);
             EXPECT_NEAR(p.tangent.y / p.tangent.x, 1.0f, 0.05f);
             EXPECT_EQ(p.position, OxaVec2(0.5f, 0.5f));
         }},
        {"a double-click on the curve adds a point", &two, false,
         [&] {
             // Read from the curve at the time of the gesture, so that the click falls on the line
             // and not beside it.
             const float y = curve.Evaluate(nullptr, 0.3f);
             DoubleClick({0.3f, y});
         },
         [&] {
             ASSERT_EQ(points().size(), 3u);
             EXPECT_NEAR(points()[1].position.x, 0.3f, 0.01f);
         }},
        {"a double-click on an inner point removes it", &three, false,
         [&] { DoubleClick({0.5f, 0.5f}); }, [&] { EXPECT_EQ(points().size(), 2u); }},
        {"a double-click on the first point's handle adds nothing", &two, false,
         [&] { DoubleClick({0.05f, 0.2f}); }, [&] { EXPECT_EQ(points().size(), 2u); }},
        {"two points are never removed", &two, false,
         [&] {
             // Tries both ways of removing a point: the double-click on the first one, and the
             // Delete key on the last one after a click has selected it.
             DoubleClick({0.0f, 0.2f});
             Mouse(QEvent::MouseButtonPress, {1.0f, 0.8f});
             Mouse(QEvent::MouseButtonRelease, {1.0f, 0.8f});
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
             QApplication::sendEvent(&Editor(), &key);
         },
         [&] { EXPECT_EQ(points().size(), 2u); }},
        {"Delete removes the selected inner point", &three, false,
         [&] {
             // Delete acts on the selection, so the point is clicked first.
             Mouse(QEvent::MouseButtonPress, {0.5f, 0.5f});
             Mouse(QEvent::MouseButtonRelease, {0.5f, 0.5f});
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
             QApplication::sendEvent(&Editor(), &key);
         },
         [&] { EXPECT_EQ(points().size(), 2u); }},
        {"Draw writes the table", &two, false,
         [&] {
             // Stays checked after the case; the loop switches it off before the next one.
             m_pDialog->m_pUi->m_pDraw->setChecked(true);
             Drag({0.2f, 0.9f}, {0.6f, 0.9f});
         },
         [&] {
             EXPECT_TRUE(curve.IsDrawnMode());
             EXPECT_NEAR(curve.Evaluate(nullptr, 0.4f), 0.9f, 0.02f);
             // Right of the stroke's end at 0.6 the old curve must remain: close to 0.2 + 0.6 *
             // 0.9 = 0.74 at x 0.9.
             EXPECT_NEAR(curve.Evaluate(nullptr, 0.9f), 0.2f + 0.6f * 0.9f, 0.02f) << "untouched past the stroke";
         }},
        {"a press in Draw marks the entry under it", &two, false,
         [&] {
             m_pDialog->m_pUi->m_pDraw->setChecked(true);
             // Between two table entries, nearer the upper one.
             const OxaVec2 vecAt(499.8f / 999.0f, 0.05f);
             // x times 999 is 499.8, which rounds to entry 500. Cutting the fraction off would
             // write entry 499 instead.
             Mouse(QEvent::MouseButtonPress, vecAt);
             Mouse(QEvent::MouseButtonRelease, vecAt);
         },
         [&] {
             EXPECT_NEAR(curve.GetTable()[500].y, 0.05f, 0.01f);
             // The start curve passes about 0.5 here, so a value above 0.3 means that the press at
             // 0.05 did not touch this entry.
             EXPECT_GT(curve.GetTable()[499].y, 0.3f) << "the lower entry stays";
         }},
        {"a release ends the drag", &three, false,
         [&] {
             Drag({0.5f, 0.5f}, {0.4f, 0.9f});
             // This move still reports the left button as held, so the editor cannot go by the
             // buttons: it has to have ended the drag at the release.
             Mouse(QEvent::MouseMove, {0.7f, 0.3f});
         },
         [&] {
             EXPECT_NEAR(points()[1].position.x, 0.4f, 0.01f);
             EXPECT_NEAR(points()[1].position.y, 0.9f, 0.01f);
         }},
        {"a vertical stroke in Draw keeps the height where it ended", &two, false,
         [&] {
             m_pDialog->m_pUi->m_pDraw->setChecked(true);
             // Press and move share one x, so the stroke has no width to interpolate over. Both
             // fall on entry 300 (0.3 * 999 = 299.7), and the later height has to win.
             Mouse(QEvent::MouseButtonPress, {0.3f, 0.2f});
             Mouse(QEvent::MouseMove, {0.3f, 0.8f});
             Mouse(QEvent::MouseButtonRelease, {0.3f, 0.8f});
         },
         [&] { EXPECT_NEAR(curve.GetTable()[300].y, 0.8f, 0.01f); }},
        {"the Y field moves the first point's handle", &three, false,
         [&] {
             Mouse(QEvent::MouseButtonPress, {0.05f, 0.2f});
             Mouse(QEvent::MouseButtonRelease, {0.05f, 0.2f});
             // The selected handle moves from (0.05, 0.2) to (0.05, 0.3). Seen from its point at
             // (0, 0.2) that is 0.05 across and 0.1 up, a slope of 2.
             m_pDialog->m_pUi->m_pwY->setValue(0.3);
         },
         [&] {
             EXPECT_EQ(points()[0].position, OxaVec2(0.0f, 0.2f));
             EXPECT_NEAR(points()[0].tangent.y / points()[0].tangent.x, 2.0f, 0.05f);
         }},
        {"a position that is not finite changes nothing", &three, false,
         [&] {
             // Selects the inner point first; without a selection the calls below would have
             // nothing to move and the check would prove nothing.
             Mouse(QEvent::MouseButtonPress, {0.5f, 0.5f});
             Mouse(QEvent::MouseButtonRelease, {0.5f, 0.5f});
             Editor().SetSelectedPoint(0.4f, std::nanf(""));
             Editor().SetSelectedPoint(std::nanf(""), 0.4f);
             Editor().SetSelectedPoint(0.4f, INFINITY);
         },
         [&] { EXPECT_EQ(points()[1].position, OxaVec2(0.5f, 0.5f)); }},
        {"read-only ignores every gesture", &three, true,
         [&] {
             // Three gestures that would each change an editable curve: moving the inner point,
             // removing it, and adding one on the line halfway to it.
             Drag({0.5f, 0.5f}, {0.3f, 0.9f});
             DoubleClick({0.5f, 0.5f});
             DoubleClick({0.25f, 0.35f});
         },
         [&] {
             EXPECT_EQ(points().size(), 3u);
             EXPECT_EQ(points()[1].position, OxaVec2(0.5f, 0.5f));
         }},
    };
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.szName);
        // The order matters. The button is released first, so whatever that does to the old curve
        // is overwritten by the start curve; the opening comes last because the editor takes its
        // points from the curve then.
        m_pDialog->m_pUi->m_pDraw->setChecked(false);
        curve = *test.pStart;
        m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
        // One editor serves all cases, so the flag is written in each round, and after the
        // opening.
        Editor().m_bReadOnly = test.bReadOnly;
        const int nBefore = UndoSteps("curve edit");
        test.gesture();
        test.check();
        // The editable cases expect a step even where the curve stays the same, such as the
        // double-click on a handle: the step is recorded at the press, before it is known whether
        // anything will change. Read-only must not record at all.
        if (test.bReadOnly)
            EXPECT_EQ(UndoSteps("curve edit"), nBefore);
        else
            EXPECT_GT(UndoSteps("curve edit"), nBefore);
    }
}

TEST_F(CurveEditor, TheXYFieldsMoveTheSelectedPointAndARangeWithoutWidthWritesNoNaN)
{
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    *pCurve->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}});
    // An end of 0 gives a range without width and NaN gives none at all; both must act like the
    // unit range. With 10 the fields show stretched values.
    for (const float fRangeEnd : {0.0f, std::nanf(""), 10.0f})
    {
        SCOPED_TRACE(fRangeEnd);
        m_pDialog->Open({pCurve}, 2, QPoint(50, 50), fRangeEnd);
        // The round before left a point selected, so this also shows that an opening drops the
        // selection.
        EXPECT_FALSE(m_pDialog->m_pUi->m_pwX->isEnabled()) << "alive only with a selected point";
        Mouse(QEvent::MouseButtonPress, {0.5f, 0.5f});
        Mouse(QEvent::MouseButtonRelease, {0.5f, 0.5f});
        ASSERT_TRUE(m_pDialog->m_pUi->m_pwX->isEnabled());
        // NaN equals nothing, so it gets 1 here, like the end of 0.
        const float fScale = fRangeEnd == 10.0f ? 10.0f : 1.0f;
        EXPECT_NEAR(m_pDialog->m_pUi->m_pwX->value(), 0.5 * fScale, 0.002);
        // With the range of 10 the field showed 5 for the point at 0.5, and entering 4 has to move
        // it to 0.4 on the curve. Dividing by a width of 0 would give NaN or infinity instead.
        m_pDialog->m_pUi->m_pwX->setValue(0.4 * fScale);
        m_pDialog->m_pUi->m_pwY->setValue(0.7);
        // setValue reports a changed value but does not finish the edit, so the signal that a
        // user's Return or leaving the field would cause is sent by hand.
        emit m_pDialog->m_pUi->m_pwX->editingFinished();
        const OxaVec2 v = pCurve->GetProfileSpline()->GetControlPoints()[1].position;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_NEAR(v.x, 0.4f, 0.002f);
        EXPECT_NEAR(v.y, 0.7f, 0.002f);
        *pCurve->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}});
    }
    // A range set without width after the opening is the unit range too.
    m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
    // Set behind the dialog's back, after Open has dealt with its argument, so the conversion of
    // the fields itself has to cope with the missing width.
    m_pDialog->m_fRangeEnd = m_pDialog->m_fRangeStart;
    Mouse(QEvent::MouseButtonPress, {0.5f, 0.5f});
    Mouse(QEvent::MouseButtonRelease, {0.5f, 0.5f});
    m_pDialog->m_pUi->m_pwX->setValue(0.3);
    emit m_pDialog->m_pUi->m_pwX->editingFinished();
    EXPECT_NEAR(pCurve->GetProfileSpline()->GetControlPoints()[1].position.x, 0.3f, 0.002f);
}

TEST_F(CurveEditor, LosingActivationOrForgettingLeavesNoProperties)
{
    // The strength axis is what makes the dialog run its repaint timer.
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile | P::eOptionStrengthAxis);
    m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
    ASSERT_NE(m_pDialog->m_pWindTimer, nullptr);
    EXPECT_TRUE(m_pDialog->m_pWindTimer->isActive()) << "a wind-strength curve repaints every 30 ms";
    EXPECT_EQ(m_pDialog->m_pWindTimer->interval(), 30);
    ASSERT_TRUE(m_pDialog->m_bProfile);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent directly, so the test does not depend on the window system really giving the focus to
    // another window.
    QApplication::sendEvent(m_pDialog.get(), &deactivate);
    EXPECT_FALSE(m_pDialog->m_bProfile);
    EXPECT_FALSE(m_pDialog->isVisible());
    EXPECT_TRUE(m_pDialog->m_setProperties.empty());
    EXPECT_EQ(Editor().m_pProperty, nullptr);
    EXPECT_FALSE(m_pDialog->m_pWindTimer->isActive());

    CSplineProperty* pPlain = AddCurve(m_aObjects[1], P::eOptionHasProfile);
    // Starts the timer again with the strength curve, so that the plain curve opened next has
    // something to stop.
    m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
    m_pDialog->Open({pPlain}, 2, QPoint(50, 50), 1.0f);
    EXPECT_FALSE(m_pDialog->m_pWindTimer->isActive()) << "the next opening stops it";
    m_pDialog->Forget();
    EXPECT_FALSE(m_pDialog->isVisible());
    EXPECT_TRUE(m_pDialog->m_setProperties.empty());
    EXPECT_EQ(Editor().m_pProperty, nullptr);
    // Slots after forgetting touch nothing.
    m_pDialog->ChoosePreset(5);
    // Counted over the whole test, so the openings and closings have recorded no step either.
    EXPECT_EQ(UndoSteps("curve edit"), 0);
}

TEST_F(CurveEditor, OpeningAtTheScreensCornerKeepsThePopUpOnTheScreen)
{
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    const QRect rectScreen = QApplication::primaryScreen()->availableGeometry();
    // Five pixels from the corner there is no room for the pop-up, so it must be moved to the left
    // and up.
    m_pDialog->Open({pCurve}, 2, rectScreen.bottomRight() - QPoint(5, 5), 1.0f);
    // The frame's size is known only once the window system shows the window, so the geometry is
    // read after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDialog.get(), 10000));
    const QRect rectFrame = m_pDialog->frameGeometry();
    // At least 20 pixels must stay free between the window's frame and the edges of the usable
    // screen area.
    EXPECT_LE(rectFrame.right(), rectScreen.right() - 20);
    EXPECT_LE(rectFrame.bottom(), rectScreen.bottom() - 20);
    EXPECT_GE(rectFrame.left(), rectScreen.left() + 20);
}

TEST_F(CurveEditor, TheEditorsCopyAndPasteAndTheButtonsPasteOfAllLevels)
{
    // Emptied at the start as well as at the end, so that "nothing copied yet" holds whichever
    // test ran before.
    g_splineCurveClipboard = OxaBezierSpline();
    g_splineCurveClipboard.Reset();
    // Chooses the menu's entry by its text once the menu is up, noting whether "Paste curve" was offered.
    bool bPasteOffered = false;
    int nDataEntries = 0;
    bool bDone = false;
    // Has to be called before the menu is opened, as it only queues the choice.
    auto choose = [&](const QString& strEntry) { ChooseInNextMenu(strEntry, bPasteOffered, nDataEntries, bDone); };
    auto editorMenu = [this]() {
        const QPoint pt(20, 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, Editor().mapToGlobal(pt));
        // The checks read the results straight after this call, without waiting for bDone: they
        // count on it returning only when the menu has closed.
        QApplication::sendEvent(&Editor(), &event);
    };

    CSplineProperty* pSource = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    pSource->AllocateProfileSpline();
    *pSource->GetProfileSpline() = MakeCurve({{0.0f, 0.1f}, {0.4f, 0.9f}, {1.0f, 0.3f}});
    CPaneObject aTargets[2];
    CSplineProperty* pA = AddCurve(aTargets[0], P::eOptionHasProfile);
    CSplineProperty* pB = AddCurve(aTargets[1], P::eOptionHasProfile);

    // Nothing copied yet: "Paste curve" is not offered and changes nothing.
    m_pDialog->Open({pA, pB}, 2, QPoint(50, 50), 1.0f);
    // The entry is there but disabled, so the helper closes the menu without a choice.
    choose(QStringLiteral("Paste curve"));
    editorMenu();
    EXPECT_FALSE(bPasteOffered);
    EXPECT_EQ(UndoSteps("curve edit"), 0);

    m_pDialog->Open({pSource}, 2, QPoint(50, 50), 1.0f);
    choose(QStringLiteral("Copy curve"));
    editorMenu();
    ASSERT_EQ(g_splineCurveClipboard.GetControlPoints().size(), 3u);

    // The paste reaches every open property, one step each.
    m_pDialog->Open({pA, pB}, 2, QPoint(50, 50), 1.0f);
    choose(QStringLiteral("Paste curve"));
    editorMenu();
    EXPECT_TRUE(bPasteOffered);
    // Nothing was recorded before in this test: neither the copy nor the three openings count as
    // an edit.
    EXPECT_EQ(UndoSteps("curve edit"), 2);
    for (CSplineProperty* pTarget : {pA, pB})
        EXPECT_NEAR(pTarget->GetProfileSpline()->Evaluate(nullptr, 0.4f), 0.9f, 1e-3f);
    // Three points and four handles: the inner point has two, each end point one.
    EXPECT_EQ(Editor().m_vecRecords.size(), 7u) << "the editor shows the pasted curve's points and handles";

    // The curve button's paste of four parent levels onto a property with two leaves four.
    CSplineProperty* pFour = AddCurve(m_aObjects[1], P::eOptionHasParentCurves);
    CSplineProperty* pTwo = AddCurve(aTargets[0], P::eOptionHasParentCurves);
    pFour->ResizeParentSplines(4);
    // A curve that starts at 0.5 in the last level, so the check can tell a real copy from a level
    // that was merely added.
    pFour->m_vecParentSplines[3] = MakeCurve({{0.0f, 0.5f}, {1.0f, 0.2f}});
    pTwo->ResizeParentSplines(2);
    CSplineButton copyFrom;
    copyFrom.SetProperties({pFour}, 0, false);
    CSplineButton pasteTo;
    pasteTo.SetProperties({pTwo}, 0, false);
    copyFrom.show();
    pasteTo.show();
    choose(QStringLiteral("Copy"));
    // The button's menu comes with a right click and copies all levels into the list clipboard,
    // which is separate from the editor's single curve.
    QTest::mouseClick(&copyFrom, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    choose(QStringLiteral("Paste"));
    QTest::mouseClick(&pasteTo, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(pTwo->m_vecParentSplines.size(), 4u);
    EXPECT_FLOAT_EQ(pTwo->m_vecParentSplines[3].Evaluate(nullptr, 0.0f), 0.5f);
    g_splineCurveClipboard = OxaBezierSpline();
    g_splineCurveClipboard.Reset();
    // Both clipboards are global, so both are emptied for the tests that follow.
    g_vecCurveListClipboard.clear();
}

TEST_F(CurveEditor, OpeningFitsTheViewToThePointsAndShowsTheStyle)
{
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasParentCurves | P::eOptionCompoundParentCurves);
    pCurve->ResizeParentSplines(1);
    OxaBezierSpline& curve = pCurve->m_vecParentSplines[0];
    // An inner point whose incoming handle lies far left and high: it counts (handles are not limited to the unit
    // x range), the end point past x 1 does not exist (ends keep x 0 and 1).
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, 0.2f), OxaVec2(1.0f, 0.0f), 0.05f);
    // The tangent times 2 is (1.2, -1.6), which puts the handles at (-1.15, 2.1) and (1.25, -1.1).
    // They stretch the view in height, while its width stays at the unit range with its margins.
    curve.AddControlPoint(OxaVec2(0.05f, 0.5f), OxaVec2(0.6f, -0.8f), 2.0f);
    curve.AddControlPoint(OxaVec2(1.0f, -0.4f), OxaVec2(1.0f, 0.0f), 0.05f);
    // A view that no opening would choose, to show that Open sets the horizontal range itself and
    // does not keep the old one.
    Editor().m_fViewLeft = 5.0f;
    Editor().m_fViewRight = 6.0f;
    m_pDialog->Open({pCurve}, 1, QPoint(50, 50), 1.0f);
    EXPECT_FLOAT_EQ(Editor().m_fViewLeft, -0.112f);
    EXPECT_FLOAT_EQ(Editor().m_fViewRight, 1.112f);
    // Highest record: the handle at y 0.5 + 1.6 = 2.1; lowest: the out-handle at 0.5 - 1.6 = -1.1.
    const float fTop = 2.1f + 0.01f;
    const float fBottom = -1.1f - 0.01f;
    // A tenth of the height is added above and below: (2.11 + 1.11) / 10 = 0.322, so the view runs
    // from -1.432 to 2.432.
    const float m = (fTop - fBottom) / 10.0f;
    EXPECT_NEAR(Editor().m_fViewTop, fTop + m, 1e-4f);
    EXPECT_NEAR(Editor().m_fViewBottom, fBottom - m, 1e-4f);
    EXPECT_EQ(m_pDialog->m_pUi->m_pwStyle->currentIndex(), 1) << "absolute without the relative option";
    // Changing the index in code emits the combo box's signal just as a user's choice does, and
    // that sets the property's option.
    m_pDialog->m_pUi->m_pwStyle->setCurrentIndex(0);
    EXPECT_TRUE(pCurve->HasOption(P::eOptionRelative));
    ASSERT_EQ(UndoSteps("curve edit"), 1) << "the style is one step";
    for (const auto& step : m_sysApp.GetUndoSteps())
        EXPECT_FALSE(step.m_bFlag) << "an edit, not an added object";
    // Opened again to show that the style is read back from the property and is not merely what
    // the combo box was left at.
    m_pDialog->Open({pCurve}, 1, QPoint(50, 50), 1.0f);
    EXPECT_EQ(m_pDialog->m_pUi->m_pwStyle->currentIndex(), 0);

    // A property with neither kind of curve: an empty editor, the controls usable.
    CSplineProperty* pPlain = AddCurve(m_aObjects[1], P::eOptionHasValue);
    m_pDialog->Open({pPlain}, 1, QPoint(50, 50), 1.0f);
    EXPECT_EQ(Editor().m_pProperty, nullptr);
    EXPECT_TRUE(Editor().m_vecRecords.empty());
    EXPECT_TRUE(m_pDialog->m_pUi->m_pPreset->isEnabled());
    // Without points to fit, the view is the range from 0 to 1 with 0.1 on either side.
    EXPECT_FLOAT_EQ(Editor().m_fViewTop, 1.1f);
    EXPECT_FLOAT_EQ(Editor().m_fViewBottom, -0.1f);
}

TEST_F(CurveEditor, ThePresetButtonsMenuAppliesTheChoiceAndClosingItChangesNothing)
{
    CGenerator* pTwig = AddGeneratorTwoBelowRoot();
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(*pTwig, "Test:Curve");
    pCurve->m_uiOptions = P::eOptionHasParentCurves | P::eOptionCompoundParentCurves;
    m_pDialog->Open({pCurve}, 1, QPoint(50, 50), 1.0f);
    bool bPasteOffered = false;
    int nDataEntries = 0;
    bool bDone = false;
    // Queued before the click, because the click may not return until the menu is closed.
    ChooseInNextMenu(QStringLiteral("Linear decay"), bPasteOffered, nDataEntries, bDone);
    QTest::mouseClick(m_pDialog->m_pUi->m_pPreset, Qt::LeftButton);
    // The limit is longer than the helper's own 10 seconds, so a menu that never appears is
    // reported there first.
    ASSERT_TRUE(QTest::qWaitFor([&bDone] { return bDone; }, 15000));
    EXPECT_EQ(nDataEntries, 24) << "every preset with its index";
    EXPECT_EQ(UndoSteps("curve edit"), 1);
    EXPECT_FLOAT_EQ(pCurve->m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(pCurve->m_vecParentSplines[0].Evaluate(nullptr, 1.0f), 0.0f);
    EXPECT_EQ(m_pDialog->m_pUi->m_pwParent->itemText(0).back(), QChar('*'));

    // Closed without a choice: the curve and the undo history stay.
    ChooseInNextMenu(QStringLiteral("(no such entry)"), bPasteOffered, nDataEntries, bDone);
    QTest::mouseClick(m_pDialog->m_pUi->m_pPreset, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&bDone] { return bDone; }, 15000));
    EXPECT_EQ(UndoSteps("curve edit"), 1);
    EXPECT_FLOAT_EQ(pCurve->m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f);
}

TEST_F(CurveEditor, TheDrawButtonFollowsTheEditedCurveAndACurvelessPropertyTakesNoPreset)
{
    CSplineProperty* pCurve = AddCurve(m_aObjects[0], P::eOptionHasProfile);
    pCurve->AllocateProfileSpline();
    *pCurve->GetProfileSpline() = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.8f}});
    m_pDialog->Open({pCurve}, 2, QPoint(50, 50), 1.0f);
    QPushButton& draw = *m_pDialog->m_pUi->m_pDraw;
    ASSERT_FALSE(draw.isChecked());
    // Switched on and then off, so that both directions are seen.
    for (const bool bDrawn : {true, false})
    {
        // Changes the curve without the dialog's knowledge; ApplyEditedCurve is what brings the
        // button in line.
        pCurve->GetProfileSpline()->SetDrawMode(bDrawn);
        m_pDialog->ApplyEditedCurve(true);
        EXPECT_EQ(draw.isChecked(), bDrawn);
    }

    // A property with neither kind of curve: a preset is no edit.
    CSplineProperty* pPlain = AddCurve(m_aObjects[1], P::eOptionHasValue);
    m_pDialog->Open({pPlain}, 2, QPoint(50, 50), 1.0f);
    m_pDialog->ChoosePreset(5);
    // Also covers the button above: when it follows the curve, that must not count as the user's
    // click and record a step.
    EXPECT_EQ(UndoSteps("curve edit"), 0);
}
