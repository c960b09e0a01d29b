// A user opens the bundled sample tree, selects the trunk generator in the generation editor, presses the ribbon's
// "Freehand" and the freehand pane's "Colors": the view shows the tree's vertex colours (the sample's are black).
// With the space bar held the user drags up the trunk in the view: the trunk turns red where the brush went, and
// the trunk's vertices carry the red. Ctrl+Z takes the whole stroke back in one step: the trunk's pixels and its
// vertex colours are as before the stroke.
#include "JourneyFixture.h"
#include "document/TreeDocument.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <vector>

using ColorStrokeJourney = CJourneyTest;

namespace
{
std::vector<uint32_t> SkinColors(const CBranchNode& trunk)
{
    const CSkin& skin = trunk.m_sSkin.m_cSkin;
    std::vector<uint32_t> vecColors;
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
        vecColors.push_back(skin.m_pVertices[v].in_vColor);
    return vecColors;
}

// The mean colour of the 5 x 5 pixels around a point of the picture (the brush's thin circles barely move it).
QColor MeanAround(const QImage& image, const QPoint& pt)
{
    int anSum[3] = {0, 0, 0};
    int nCount = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const QPoint q = pt + QPoint(dx, dy);
            if (!image.rect().contains(q))
                continue;
            const QRgb c = image.pixel(q);
            anSum[0] += qRed(c);
            anSum[1] += qGreen(c);
            anSum[2] += qBlue(c);
            ++nCount;
        }
    return nCount > 0 ? QColor(anSum[0] / nCount, anSum[1] / nCount, anSum[2] / nCount) : QColor();
}

} // namespace

TEST_F(ColorStrokeJourney, SpaceDragPaintsTheTrunkRedAndUndoTakesTheStrokeBack)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    ASSERT_TRUE(model.m_bComputeVertexColors) << "the sample computes vertex colours";
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // The trunk generator selected in the generation editor, then the ribbon's "Freehand": the trunk is the node
    // under edit.
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));
    ASSERT_NE(pWindow->m_pFreehandButton, nullptr);
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    EXPECT_EQ(model.m_pEditNode, pTrunk);

    // The pane's "Colors": the paint tool on vertex colours, and the view shows them.
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pColors = pPane->m_pFreehandPane->m_pPaintVertexColors;
    ASSERT_EQ(pColors->text(), QStringLiteral("Colors"));
    Click(pColors, pColors->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.IsPaintingVertexColors(); }, 5000));
    EXPECT_TRUE(pColors->isChecked());
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("2-freehand-colors", before);

    // The trunk's spine in the view: the stroke runs from a fifth to two fifths of the way along its rings (below
    // the crown), at points between the rings.
    const std::vector<SFrameVertex>& vecRings = pTrunk->m_sSkin.m_vecRings;
    ASSERT_GE(vecRings.size(), 3u);
    const C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const auto spinePixel = [&](float f) {
        const float fIndex = f * static_cast<float>(vecRings.size() - 1);
        const size_t i = static_cast<size_t>(fIndex);
        const float w = fIndex - static_cast<float>(i);
        const OxaVec3 p = vecRings[i].m_vecPosition + (vecRings[i + 1].m_vecPosition - vecRings[i].m_vecPosition) * w;
        return ProjectToView(display, before, p);
    };
    std::vector<QPoint> vecStroke;
    for (const float f : {0.2f, 0.25f, 0.3f, 0.35f, 0.4f})
    {
        const std::optional<QPoint> pt = spinePixel(f);
        ASSERT_TRUE(pt.has_value()) << "the trunk at " << f << " is outside the view";
        vecStroke.push_back(*pt);
    }
    ASSERT_GT(vecStroke.front().y() - vecStroke.back().y(), 20) << "the stroke is too short to see";
    // The sample's vertex colours are black: the white bark turned dark along the stroke's path.
    for (const QPoint& pt : vecStroke)
    {
        EXPECT_GT(MeanAround(opened, pt).lightness(), 120) << "the bark at (" << pt.x() << ", " << pt.y() << ")";
        EXPECT_LT(MeanAround(before, pt).lightness(), 40)
            << "the vertex colour at (" << pt.x() << ", " << pt.y() << ")";
    }
    const std::vector<uint32_t> vecColorsBefore = SkinColors(*pTrunk);
    CTreeDocument* pDocument = Main().GetActiveTreeDocument();
    ASSERT_NE(pDocument, nullptr);
    const size_t nStepsBefore = pDocument->GetUndoStack().size();

    // Space held through the key state the program reads, the left button dragged up the trunk quickly: four long
    // moves, each farther than the brush reaches, as the window system delivers a quick drag.
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const double dRatio = pView->devicePixelRatioF();
    const auto widgetPoint = [dRatio](const QPoint& pt) {
        return QPoint(static_cast<int>(pt.x() / dRatio), static_cast<int>(pt.y() / dRatio));
    };
    QTest::keyPress(pView, Qt::Key_Space);
    ASSERT_TRUE(g_pSysApp->IsSpaceDown());
    Drag(pView, Qt::LeftButton, widgetPoint(vecStroke.front()), widgetPoint(vecStroke.back()), 4);
    QTest::keyRelease(pView, Qt::Key_Space);
    EXPECT_FALSE(g_pSysApp->IsSpaceDown());
    ASSERT_TRUE(WaitUntilSettled());
    const QImage painted = GrabView();
    SaveStep("3-painted", painted);

    // One undo step for the whole stroke, named after it, and the painted maps.
    EXPECT_EQ(pDocument->GetUndoStack().size(), nStepsBefore + 1);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(pDocument->GetUndoStack()), "Paint vertex colors");
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    EXPECT_FALSE(pTrunk->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintWeight].m_vecData.empty());
    // The trunk's vertices took the red where the stroke went, on the rings it crossed, and nowhere else.
    const std::vector<uint32_t> vecColorsPainted = SkinColors(*pTrunk);
    ASSERT_EQ(vecColorsPainted.size(), vecColorsBefore.size());
    const int nLastRing = static_cast<int>(vecRings.size()) - 1;
    const int nLowRing = static_cast<int>(std::floor(0.2f * static_cast<float>(nLastRing)));
    const int nHighRing = static_cast<int>(std::ceil(0.4f * static_cast<float>(nLastRing)));
    int nRedder = 0;
    for (int r = 0; r <= nLastRing; ++r)
    {
        const SFrameVertex& sRing = vecRings[static_cast<size_t>(r)];
        for (int k = 0; k < sRing.m_nVertexCount; ++k)
        {
            const size_t v = static_cast<size_t>(sRing.m_nFirstVertex + k);
            ASSERT_LT(v, vecColorsBefore.size());
            if ((vecColorsPainted[v] & 0xFFu) <= (vecColorsBefore[v] & 0xFFu) + 40)
                continue;
            ++nRedder;
            EXPECT_TRUE(r >= nLowRing && r <= nHighRing) << "red on ring " << r << ", away from the stroke";
            // The brush's colour is pure red: green and blue blend toward 0 and stay at the sample's 0.
            EXPECT_EQ(vecColorsPainted[v] & 0xFFFF00u, vecColorsBefore[v] & 0xFFFF00u) << "vertex " << v;
        }
    }
    EXPECT_GT(nRedder, 0) << "the trunk's vertices did not take the red";
    // The picture: red pixels on the trunk around the stroke (the view's axis gizmo, red too, lies outside).
    QRect rectStroke;
    for (const QPoint& pt : vecStroke)
        rectStroke |= QRect(pt, QSize(1, 1));
    rectStroke.adjust(-40, -40, 40, 40);
    const auto redPixel = [](QRgb c) { return qRed(c) > 60 && qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40; };
    const int nRedBefore = CountPixelsWhere(before, redPixel, rectStroke);
    EXPECT_GT(CountPixelsWhere(painted, redPixel, rectStroke), nRedBefore + 100) << "no red where the stroke went";

    // Ctrl+Z: the stroke is gone in one step, from the vertices and from the picture.
    QTest::keyClick(pView, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDocument->GetUndoStack().size() == nStepsBefore; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage undone = GrabView();
    SaveStep("4-undone", undone);
    pTrunks = FindTrunkGenerator(ActiveModel());
    ASSERT_NE(pTrunks, nullptr);
    pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_TRUE(SkinColors(*pTrunk) == vecColorsBefore) << "the trunk's vertex colours did not come back";
    EXPECT_LE(CountPixelsWhere(undone, redPixel, rectStroke), nRedBefore + 3) << "red left where the stroke went";
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
