// A user opens a model whose trunk is a SubDiv node on a Cage generator, with a SubDiv child: the view draws the
// trunk's smooth surface (and not once its generator is hidden); with the SubDiv generator selected and the
// "Hints" and "Bones" display options on, its frame line shows in orange along the spine and its bone glyphs
// show; in node editing, "Hand Drawn:Toggle hand drawn" turns the node hand drawn and its control points appear.
#include "JourneyFixture.h"
#include "SubDivTree.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "nodes/core/HandDrawnData.h"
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
#include <cstdio>
#include <functional>

using SubDivTreeJourney = CJourneyTest;

namespace
{
// The SubDiv generator whose node stands on the cage (the trunk), or the one on it (the child).
CGenerator* FindSubDivGenerator(CTreeModel& model, bool bTrunk)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (auto* pNode = pGenerator->m_vecNodes.size() == 1 ? dynamic_cast<CSubDivNode*>(pGenerator->m_vecNodes[0])
                                                              : nullptr)
            if ((dynamic_cast<CCageNode*>(pNode->GetParentNode()) != nullptr) == bTrunk)
                return pGenerator;
    return nullptr;
}

bool IsHintOrange(QRgb c)
{
    return qRed(c) >= 215 && std::abs(qGreen(c) - 128) <= 40 && qBlue(c) <= 50;
}

// Whether a pixel within nReach of the point passes the test.
bool HasPixelNear(const QImage& image, const QPoint& pt, int nReach, const std::function<bool(QRgb)>& fnTest)
{
    for (int y = pt.y() - nReach; y <= pt.y() + nReach; ++y)
        for (int x = pt.x() - nReach; x <= pt.x() + nReach; ++x)
            if (image.rect().contains(x, y) && fnTest(image.pixel(x, y)))
                return true;
    return false;
}

bool IsNear(QRgb a, QRgb b, int nTolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= nTolerance && std::abs(qGreen(a) - qGreen(b)) <= nTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= nTolerance;
}
} // namespace

TEST_F(SubDivTreeJourney, TheSubDivTrunkDrawsItsSurfaceFrameLineBonesAndControlPoints)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/subdiv-tree";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/subdiv_tree.gvm").absoluteFilePath();
    std::string strError;
    ASSERT_TRUE(WriteSubDivTreeModelFile(strModel.toStdString(), strError)) << strError;
    ChooseFiles({strModel});
    Main().actionOpen->trigger();
    CTreeWindow* pWindow = ActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pTrunks = FindSubDivGenerator(model, true);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CSubDivNode*>(pTrunks->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_GT(pTrunk->m_skinBranch.m_uiNumIndices, 0u) << "the cage gave the trunk no surface";
    ASSERT_GE(pTrunk->m_vecFrames.size(), 3u);

    // 1. The middle of the trunk's spine is covered by its surface.
    const QImage shown = GrabView();
    SaveStep("1-opened", shown);
    const C3dDisplaySystem& view = pWindow->m_DisplaySystem;
    const OxaVec3 vecMiddle = pTrunk->m_vecFrames[pTrunk->m_vecFrames.size() / 2].m_vecPosition;
    const std::optional<QPoint> ptMiddle = ProjectToView(view, shown, vecMiddle);
    ASSERT_TRUE(ptMiddle.has_value());
    const QRgb background = shown.pixel(1, ptMiddle->y());
    EXPECT_FALSE(IsNear(shown.pixel(*ptMiddle), background, 8)) << "the trunk's surface is not drawn";

    // 2. Hidden with its generator, the background shows there.
    pTrunks->SetHidden(true);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("2-trunk-hidden", hidden);
    EXPECT_TRUE(IsNear(hidden.pixel(*ptMiddle), hidden.pixel(1, ptMiddle->y()), 8));
    pTrunks->SetHidden(false);
    model.m_bRebuild = true;
    ASSERT_TRUE(WaitUntilSettled());

    // 3. The generator selected with "Hints" and "Bones" on: the frame line in orange along the projected
    // spine, and the bone glyphs change the picture.
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));
    // The display options have no menu in the tree window yet, and its overlay level (below which generators
    // draw node overlays) is not set by it: both are set on the model as those options would.
    model.m_nOverlayDrawLevel = 100;
    model.m_uiDrawFlags |= 0x80u;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hints = GrabView();
    SaveStep("3-hints", hints);
    int nOnLine = 0;
    int nProjected = 0;
    for (size_t i = 1; i + 1 < pTrunk->m_vecFrames.size(); i += 2)
        if (const std::optional<QPoint> pt = ProjectToView(view, hints, pTrunk->m_vecFrames[i].m_vecPosition))
        {
            ++nProjected;
            nOnLine += HasPixelNear(hints, *pt, 2, IsHintOrange) ? 1 : 0;
        }
    ASSERT_GT(nProjected, 0);
    EXPECT_EQ(nOnLine, nProjected) << "the frame line does not follow the spine";
    ASSERT_FALSE(pTrunk->m_vecBones.empty());
    model.m_uiDrawFlags |= 0x20u;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage bones = GrabView();
    SaveStep("4-hints-and-bones", bones);
    EXPECT_GT(CountChangedPixels(hints, bones), 30) << "no bone glyphs appeared";

    // 4. Node editing: the trunk's "Hand Drawn:Toggle hand drawn" makes it hand drawn with its control points.
    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == 1; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pTrunk);
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    // The pane follows the node under edit: its button row holds the node's own property.
    OxaProperty* pToggle = pTrunk->GetRecordEditProperty(eSubDivRecordHandDrawnToggleHandDrawn);
    ASSERT_NE(pToggle, nullptr);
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
    // The press is queued by the pane and reaches the node's action a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTrunk->m_pHandDrawn != nullptr; }, 10000))
        << "the pane's press did not make the node hand drawn";
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pTrunk->m_pSubDivHandDrawn != nullptr && !pTrunk->m_pSubDivHandDrawn->m_vecControlPoints.empty(); },
        10000))
        << "no control points were built";
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage drawn = GrabView();
    SaveStep("5-hand-drawn", drawn);
    const std::vector<CControlPoint*>& vecPoints = pTrunk->m_pSubDivHandDrawn->m_vecControlPoints;
    for (CControlPoint* pPoint : vecPoints)
        EXPECT_NE(std::find(model.m_vecControlPoints.begin(), model.m_vecControlPoints.end(), pPoint),
                  model.m_vecControlPoints.end())
            << pPoint->GetName();
    EXPECT_EQ(vecPoints.front()->GetName(), "cp.0");
    // The first control point stands at the trunk's start, the last one near its tip.
    EXPECT_LT((vecPoints.front()->GetTranslation() - pTrunk->GetPosition()).Length(), pTrunk->m_fRadius);
    EXPECT_GT(vecPoints.back()->GetTranslation().z, vecPoints.front()->GetTranslation().z + 0.5f * pTrunk->m_fLength);
    EXPECT_GT(CountChangedPixels(bones, drawn), 0);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
