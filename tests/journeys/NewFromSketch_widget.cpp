// A user draws a tree: File > "New from sketch..." opens the sketch pad on a new tree, a stroke drawn up from the
// middle of the ground line and one leaving it sideways become a standing trunk with a branch, and the rules pane
// then drives the trunk's length through a rule row.
#include "JourneyFixture.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaVector.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiNumber.h"
#include "scripts/RuleScript.h"
#include "shell/mainwindow.h"
#include "sketch/Sketch.h"
#include "sketch/SketchPad.h"
#include "tool_dialogs/ScriptPane.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "widgets/CodeEdit.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
using NewFromSketchJourney = CJourneyTest;

float TrunkLength(CTreeModel& model)
{
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->GetName() == "Trunk")
            pTrunk = pGenerator;
    auto* pLength = pTrunk != nullptr
                        ? dynamic_cast<CSplineProperty*>(pTrunk->FindProperty("Spine:Length:Absolute"))
                        : nullptr;
    return pLength != nullptr ? pLength->m_fValue : -1.0f;
}

// The canvas pixel of a sketch-space point in the canvas's current view.
QPoint CanvasPixel(const CSketch& canvas, float x, float y)
{
    const SGridRect& v = canvas.m_cStrokes.m_cGrid.GetDef()->m_cView;
    return QPoint(static_cast<int>(std::lround((x - v.x0) / (v.x1 - v.x0) * canvas.width())),
                  static_cast<int>(std::lround(canvas.height() - (y - v.y0) / (v.y1 - v.y0) * canvas.height())));
}
} // namespace

TEST_F(NewFromSketchJourney, DrawnStrokesBecomeATreeThatARuleReshapes)
{
    // The command sits in the File menu right after "&New...".
    const QList<QAction*> listFile = Main().actionNew->associatedObjects().isEmpty()
                                         ? QList<QAction*>()
                                         : qobject_cast<QMenu*>(Main().actionNew->associatedObjects().front())->actions();
    const qsizetype nNew = listFile.indexOf(Main().actionNew);
    ASSERT_GE(nNew, 0);
    ASSERT_LT(nNew + 1, listFile.size());
    EXPECT_EQ(listFile[nNew + 1]->text(), "New from sketch...");
    const int nTabsBefore = static_cast<int>(Main().findChildren<CDisplaySystemWidget*>().size());

    bool bDrew = false;
    QTimer::singleShot(300, [&] {
        auto* pPad = qobject_cast<CSketchPad*>(QApplication::activeModalWidget());
        if (pPad == nullptr)
            return;
        CSketch& canvas = *pPad->m_pwSketch;
        if (!QTest::qWaitFor([&] { return canvas.isValid() && canvas.m_cStrokes.m_nHeight > 10; }, 30000))
        {
            pPad->reject();
            return;
        }
        SaveStep("1-sketch-pad", pPad->grab().toImage());
        // Up from the middle of the ground line, 30 units; then sideways from its middle.
        Drag(&canvas, Qt::LeftButton, CanvasPixel(canvas, 0.0f, 0.0f), CanvasPixel(canvas, 0.0f, 30.0f), 40);
        Drag(&canvas, Qt::LeftButton, CanvasPixel(canvas, 0.0f, 15.0f), CanvasPixel(canvas, 14.0f, 17.0f), 25);
        canvas.update();
        Pause(100);
        SaveStep("2-strokes-drawn", pPad->grab().toImage());
        bDrew = canvas.m_cStrokes.m_cGround.m_vecChildren.size() == 1 &&
                canvas.m_cStrokes.m_cGround.m_vecChildren[0]->m_vecChildren.size() == 1;
        Click(pPad->m_pwButtonBox->button(QDialogButtonBox::Ok), QPoint(5, 5));
    });
    Main().actionNew_from_sketch->trigger();
    ASSERT_TRUE(bDrew) << "the sketch pad did not take both strokes";
    EXPECT_EQ(static_cast<int>(Main().findChildren<CDisplaySystemWidget*>().size()), nTabsBefore + 1);

    CTreeModel& model = ActiveModel();
    CGenerator* pTrunk = FindGeneratorByName(model, "Trunk");
    CGenerator* pBranches = FindGeneratorByName(model, "Branches");
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pBranches, nullptr);
    std::vector<CLink*> vecLinks;
    model.GetLinksFromGenerator(model.FindRootGenerator(), vecLinks);
    ASSERT_EQ(vecLinks.size(), 1u);
    vecLinks.clear();
    model.GetLinksFromGenerator(pTrunk, vecLinks);
    EXPECT_EQ(vecLinks.size(), 1u) << "the branches hang under the trunk";
    ASSERT_EQ(model.m_vecForces.size(), 3u);
    EXPECT_EQ(model.m_vecForces[0]->GetName(), "Down");
    EXPECT_EQ(model.m_vecForces[1]->GetName(), "Return");
    EXPECT_EQ(model.m_vecForces[2]->GetName(), "Up");
    EXPECT_NEAR(TrunkLength(model), 30.0f, 1.0f);
    // The editor was laid out: the trunk sits below the root, the branches below the trunk.
    EXPECT_EQ(pTrunk->GetLevel(), model.FindRootGenerator()->GetLevel() + 1);
    EXPECT_EQ(pBranches->GetLevel(), model.FindRootGenerator()->GetLevel() + 2);

    ASSERT_TRUE(WaitUntilSettled());
    const QImage tree = GrabView();
    SaveStep("3-built-tree", tree);
    const C3dDisplaySystem* pView = &ActiveTreeWindow()->m_DisplaySystem;
    const QRgb background = tree.pixel(2, tree.height() / 2);
    const auto isBark = [&](QRgb rgb) {
        return std::abs(qRed(rgb) - qRed(background)) + std::abs(qGreen(rgb) - qGreen(background)) +
                   std::abs(qBlue(rgb) - qBlue(background)) > 40;
    };
    // Bark in a column above the ground line's centre: the trunk stands up.
    const auto columnBark = [&](const QImage& image, float fTop) {
        int nHeights = 0;
        for (float z = 2.0f; z <= fTop; z += 2.0f)
        {
            const std::optional<QPoint> pt = ProjectToView(*pView, image, OxaVec3(0.0f, 0.0f, z));
            if (pt && CountPixelsWhere(image, isBark, QRect(*pt - QPoint(3, 3), QSize(7, 7))) > 0)
                ++nHeights;
        }
        return nHeights;
    };
    EXPECT_GE(columnBark(tree, 28.0f), 11) << "bark along the trunk's column";
    // Bark to one side: some bark lies well away from the column at the branch's height.
    const std::optional<QPoint> ptMiddle = ProjectToView(*pView, tree, OxaVec3(0.0f, 0.0f, 15.0f));
    const std::optional<QPoint> ptSide = ProjectToView(*pView, tree, OxaVec3(0.0f, 0.0f, 25.0f));
    ASSERT_TRUE(ptMiddle && ptSide);
    const int nUnit = std::max(1, std::abs(ptSide->y() - ptMiddle->y()) / 10); // pixels of one model unit
    // Beyond the trunk's radius (1) on either side, from the branch's start (15) up to 8 units above it.
    const QRect rcLeft(0, ptMiddle->y() - 8 * nUnit, ptMiddle->x() - 2 * nUnit, 10 * nUnit);
    const QRect rcRight(ptMiddle->x() + 2 * nUnit, ptMiddle->y() - 8 * nUnit, tree.width(), 10 * nUnit);
    EXPECT_GT(CountPixelsWhere(tree, isBark, rcLeft) + CountPixelsWhere(tree, isBark, rcRight), 5)
        << "the branch leaves the trunk sideways";

    // Window > Rules shows the pane, enabled for this tree.
    QAction* pRulesEntry = nullptr;
    for (QAction* pAction : Main().menuWindow->actions())
        if (pAction->text() == "Rules")
            pRulesEntry = pAction;
    ASSERT_NE(pRulesEntry, nullptr);
    if (!pRulesEntry->isChecked())
        pRulesEntry->trigger();
    auto* pPane = Main().findChild<CScriptPane*>("Rules");
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible() && pPane->isEnabled(); }, 10000));
    pPane->m_pScript->setFocus();
    QTest::keyClicks(pPane->m_pScript,
                     "set_property_value(\"Trunk\", \"Spine:Length:Absolute\", rule(\"Trunk:Length\", 30, 1, 100))");
    QTest::keyClick(pPane->m_pScript, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_mapRows.count("Rules:Trunk:Length") == 1; }, 10000))
        << model.m_cRuleScript.m_strScript;
    CScrollableToolboxItem* pRow = pPane->m_mapRows.at("Rules:Trunk:Length");
    EXPECT_EQ(pRow->m_strLabel, "Length");
    EXPECT_EQ(pRow->m_pParent, pPane->m_mapRows.at("Rules:Trunk"));
    EXPECT_TRUE(model.m_cRuleScript.m_setMessages.empty()) << *model.m_cRuleScript.m_setMessages.begin();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-rule-row", GrabWindow());

    // The user types 10 into the row: the trunk becomes 10 long and its bark column shorter.
    auto* pNumber = dynamic_cast<CStiNumber*>(pRow);
    ASSERT_NE(pNumber, nullptr);
    auto* pField = qobject_cast<QAbstractSpinBox*>(pNumber->GetFocusWidget());
    ASSERT_NE(pField, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pField->isVisible(); }, 10000));
    pField->setFocus();
    QTest::keyClick(pField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pField, "10");
    QTest::keyClick(pField, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(TrunkLength(model) - 10.0f) < 1e-3f; }, 20000))
        << TrunkLength(model);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage shorter = GrabView();
    SaveStep("5-shorter-trunk", shorter);
    EXPECT_LT(columnBark(shorter, 28.0f), columnBark(tree, 28.0f) - 4) << "the trunk's column of bark is shorter";

    // "Reset to defaults" brings the rule's 30 back.
    pPane->m_pReset->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(TrunkLength(model) - 30.0f) < 1e-3f; }, 20000))
        << TrunkLength(model);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("6-reset", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
