// A user opens a model whose trunk is a spine generator, selects that generator and presses the ribbon's "Node":
// the spine's handles show in node-edit orange. The node's "Hand Drawn:Toggle hand drawn" in the property pane
// makes it hand drawn: its control points appear in the view and the spine stays where it was; pressing the
// button again makes it generated again, in the same place.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeManipulator.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiSimpleRows.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

using SpineHandDrawnJourney = CJourneyTest;

namespace
{
bool IsSpineHandleOrange(QRgb c)
{
    // With these tolerances red must be 243 or more, green 166 to 198 and blue 11 to 51. A pixel
    // of (250, 190, 40) counts, while a yellow of (255, 220, 31) fails on green.
    return std::abs(qRed(c) - 255) <= 12 && std::abs(qGreen(c) - 182) <= 16 && std::abs(qBlue(c) - 31) <= 20;
}

// A lone spine generator on the root, straight and unbroken, written where the journey keeps its pictures.
QString WriteSpineModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/spine-hand-drawn-model";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/spine_hand_drawn.gvm").absoluteFilePath();
    CTreeDocument document;
    // The kit edits the document's own model, so every value set below ends up in the file that
    // SaveModelFile writes. The document itself ends with this function, and only the file and its
    // path remain.
    CSampleTreeKit tree(SSampleTreeRecipe::Spine(), document.GetModel());
    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Spine:Length", 12.0f}, {"Segments:Accuracy", 15.0f},
          {"Spine:Break chance", 0.0f}, {"Bifurcation:Chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}})
        tree.SetTrunk(szName, fValue);
    // These checks are EXPECT rather than ASSERT because a fatal googletest assertion needs a
    // function returning void. After a failure the path is still returned.
    EXPECT_TRUE(tree.GetErrors().empty());
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}

// Returns the first spine node that is the only node of its generator. Generators with no nodes or
// with several are passed over, so index 0 is never read from an empty list. pGenerator is written
// only on a match, so the caller sets it to null beforehand.
CSpineNode* FindSpine(CTreeModel& model, CGenerator*& pGenerator)
{
    for (CGenerator* pCandidate : model.m_vecGenerators)
        if (auto* pSpine = pCandidate->m_vecNodes.size() == 1 ? dynamic_cast<CSpineNode*>(pCandidate->m_vecNodes[0])
                                                               : nullptr)
        {
            pGenerator = pCandidate;
            return pSpine;
        }
    return nullptr;
}
} // namespace

TEST_F(SpineHandDrawnJourney, NodeHandlesAndTheHandDrawnToggle)
{
    const QString strModel = WriteSpineModel();
    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pGenerator = nullptr;
    CSpineNode* pSpine = FindSpine(model, pGenerator);
    ASSERT_NE(pSpine, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pGenerator));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const QImage before = GrabView();
    SaveStep("1-spine-generator-selected", before);
    // A baseline, since other things in the picture may already match the orange. The later check
    // asks for more than 200 additional pixels instead of an absolute count.
    const int nOrangeBefore = CountPixelsWhere(before, IsSpineHandleOrange);

    // The spine's points where the view shows them.
    const auto projectedSpine = [&](const QImage& image) {
        // Reads the node's spine at the moment of the call, so the image passed in must be a grab
        // of that same state. Points that ProjectToView gives no pixel for are left out, so the
        // list can be shorter than the spine.
        std::vector<QPoint> vecPixels;
        std::vector<OxaVec3> vecPoints;
        pSpine->GetSpinePoints(vecPoints);
        for (const OxaVec3& v : vecPoints)
            if (const std::optional<QPoint> pt = ProjectToView(display, image, v))
                vecPixels.push_back(*pt);
        return vecPixels;
    };
    const std::vector<QPoint> vecGenerated = projectedSpine(before);
    // Without a minimum, the later comparisons would pass on two empty lists and prove nothing.
    ASSERT_GE(vecGenerated.size(), 10u);
    const auto expectSamePlace = [&](const std::vector<QPoint>& vecNow, const char* szWhen) {
        // The sizes must agree before the loop indexes both lists with the same i. A failure here
        // leaves only the lambda, and the test goes on.
        ASSERT_EQ(vecNow.size(), vecGenerated.size()) << szWhen;
        // The tolerance is the sum of both offsets: a point moved by (2, 2) gives 4 and passes,
        // one moved by (3, 2) gives 5 and fails.
        for (size_t i = 0; i < vecNow.size(); ++i)
            EXPECT_LE((vecNow[i] - vecGenerated[i]).manhattanLength(), 4) << szWhen << ", point " << i;
    };

    // The ribbon's "Node": the spine's handles in node-edit orange.
    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nNodeEdit; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pSpine);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    std::vector<std::string> vecLabels;
    // The manipulator's list may hold handles of other owners, so only the spine's are collected.
    // Their order is part of the check below, as is "Start angle" appearing twice.
    for (const SManipulatorHandle& handle : manipulator.m_vecHandles)
        if (handle.m_pOwner == pSpine)
            vecLabels.push_back(handle.m_strLabel);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"Start angle", "Start angle", "Roll", "Length (absolute)",
                                                   "Position", "Rotation"}));
    const QImage handles = GrabView();
    SaveStep("2-node-edit-handles", handles);
    EXPECT_GT(CountPixelsWhere(handles, IsSpineHandleOrange), nOrangeBefore + 200) << "no orange handles appeared";

    // The node's own "Hand Drawn:Toggle hand drawn" in the pane.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    OxaProperty* pToggle = pSpine->GetRecordEditProperty(eSpineRecordHandDrawnToggleHandDrawn);
    ASSERT_NE(pToggle, nullptr);
    const auto pressToggle = [&]() {
        // The label alone does not identify the row, so its first property must also be this
        // node's own. The row is searched again on each poll, and once more for scrolling, so no
        // row pointer is kept while events run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* pRow = qobject_cast<CStiButton*>(FindRow(*pPane, "Toggle hand drawn"));
                return pRow != nullptr && !pRow->m_vecProperties.empty() && pRow->m_vecProperties.front() == pToggle;
            },
            10000))
            << "the pane shows no hand-drawn button for the node";
        QWidget* pControl = nullptr;
        ASSERT_TRUE(ScrollToControl(*pPane, pControl, [&]() -> QWidget* {
            auto* pRow = qobject_cast<CStiButton*>(FindRow(*pPane, "Toggle hand drawn"));
            return pRow != nullptr ? pRow->GetFocusWidget() : nullptr;
        }));
        auto* pButton = qobject_cast<QAbstractButton*>(pControl);
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
    };
    pressToggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSpine->m_pHandDrawn != nullptr; }, 10000))
        << "the pane's press did not make the node hand drawn";
    ASSERT_TRUE(WaitUntilSettled());
    // The control points are waited for separately from m_pHandDrawn, because the code below
    // dereferences m_pHandDrawnWork and takes the front of its list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pSpine->m_pHandDrawnWork != nullptr && !pSpine->m_pHandDrawnWork->m_vecControlPoints.empty(); },
        10000))
        << "no control points were built";
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage drawn = GrabView();
    SaveStep("3-hand-drawn", drawn);
    // A reference into the node's working data, so it is used only up to the second press, which
    // takes the control points away.
    const std::vector<CControlPoint*>& vecPoints = pSpine->m_pHandDrawnWork->m_vecControlPoints;
    for (CControlPoint* pPoint : vecPoints)
        EXPECT_NE(std::find(model.m_vecControlPoints.begin(), model.m_vecControlPoints.end(), pPoint),
                  model.m_vecControlPoints.end())
            << pPoint->GetName();
    EXPECT_EQ(vecPoints.front()->GetName(), "cp.0");
    // The points show in the view as sprites: green main points.
    ASSERT_GE(vecPoints.size(), 4u);
    const std::optional<QPoint> ptFirst = ProjectToView(display, drawn, vecPoints[3]->GetTranslation());
    ASSERT_TRUE(ptFirst.has_value());
    // Samples a square of 7 by 7 pixels, 49 in all, around the projected point, and at least 9
    // must be green. Pixels beyond the picture's edge are skipped.
    int nGreen = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
        {
            const QPoint p = *ptFirst + QPoint(dx, dy);
            if (drawn.rect().contains(p))
            {
                const QRgb c = drawn.pixel(p);
                // The upper limits on red and blue keep white and pale greys out: (60, 220, 60)
                // counts, (255, 255, 255) does not.
                nGreen += qGreen(c) > 180 && qRed(c) < 210 && qBlue(c) < 210 ? 1 : 0;
            }
        }
    EXPECT_GT(nGreen, 8) << "no control point sprite at main point 3";
    expectSamePlace(projectedSpine(drawn), "hand drawn");
    EXPECT_GT(CountChangedPixels(handles, drawn), 0);

    // Pressed again: generated again, in the same place, without control points.
    pressToggle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSpine->m_pHandDrawn == nullptr; }, 10000))
        << "the second press did not make the node generated";
    ASSERT_TRUE(WaitUntilSettled());
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage generated = GrabView();
    SaveStep("4-generated-again", generated);
    // Asks the model's list rather than the node's, so a point left behind there would be found
    // even though the node is no longer hand drawn.
    EXPECT_TRUE(std::none_of(model.m_vecControlPoints.begin(), model.m_vecControlPoints.end(),
                             [&](const CControlPoint* p) { return p->IsOwnedBy(pSpine); }));
    expectSamePlace(projectedSpine(generated), "generated again");
    EXPECT_TRUE(m_vecBoxTexts.empty());
    // Done with the node: deselected, its anchor handle leaves the view with it.
    pSpine->SetSelected(false);
    ASSERT_TRUE(WaitUntilSettled());
}
