// A user opens the bundled sample tree, keeps a copy of it with File > Save As, selects the trunk generator in the
// generation editor, presses the ribbon's "Freehand" and the freehand pane's "Displacement", sees the brush's
// circles drawn where it points at the trunk, and paints five displacement dabs at the trunk's side through the
// window's own manipulator and view: the trunk's outline widens there. File > Save keeps the painted map, and the file opened again shows the same outline.
#include "JourneyFixture.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <cmath>

using FreehandPaintingJourney = CJourneyTest;

namespace
{
// Where the dabs go and where the outline is measured: the trunk's middle ring vertex farthest to the side as the
// view sees it, a point just inside it (window coordinates, y up), and the outward direction on the screen.
struct SSideOfTrunk
{
        OxaVec3 m_vecDab;     // window point of the dabs
        OxaVec3 m_vecOutline; // window point of the silhouette vertex
        OxaVec2 m_vecOutward; // unit screen direction away from the trunk's axis
        bool m_bFound = false;
};

SSideOfTrunk FindSideOfTrunk(const CBranchNode& trunk, const SViewportCamera& view)
{
    SSideOfTrunk sSide;
    const std::vector<SFrameVertex>& vecRings = trunk.m_sSkin.m_vecRings;
    const CSkin& skin = trunk.m_sSkin.m_cSkin;
    if (vecRings.size() < 3)
        return sSide;
    const SFrameVertex& sRing = vecRings[vecRings.size() / 2];
    float fBest = -1.0f;
    OxaVec3 vecBest;
    for (int32_t k = 0; k < sRing.m_nVertexCount; ++k)
    {
        const OxaVec3 p = skin.m_pVertices[sRing.m_nFirstVertex + k].in_vPosition.GetXYZ();
        const float fSide = std::fabs(Dot(p - sRing.m_vecPosition, view.m_vecCameraRight));
        if (fSide > fBest)
        {
            fBest = fSide;
            vecBest = p;
        }
    }
    OxaVec3 vecCentre;
    if (!ProjectWorldPoint(view, vecBest, sSide.m_vecOutline) ||
        !ProjectWorldPoint(view, sRing.m_vecPosition + (vecBest - sRing.m_vecPosition) * 0.85f, sSide.m_vecDab) ||
        !ProjectWorldPoint(view, sRing.m_vecPosition, vecCentre))
        return sSide;
    OxaVec2 d(sSide.m_vecOutline.x - vecCentre.x, sSide.m_vecOutline.y - vecCentre.y);
    if (d.Length() <= 0.0f)
        return sSide;
    sSide.m_vecOutward = d / d.Length();
    sSide.m_bFound = true;
    return sSide;
}

// The pixels of the picture that differ from the background just outside the outline, along the outward
// direction from 12 pixels inside to 12 beyond the silhouette, on five parallel lines.
int CountTrunkPixelsAtOutline(const QImage& image, const SSideOfTrunk& sSide)
{
    const auto pixel = [&image](float x, float y) {
        const int nX = static_cast<int>(std::lround(x));
        const int nY = image.height() - 1 - static_cast<int>(std::lround(y));
        return image.rect().contains(nX, nY) ? QColor(image.pixel(nX, nY)) : QColor();
    };
    const OxaVec2 n(-sSide.m_vecOutward.y, sSide.m_vecOutward.x);
    const QColor background =
        pixel(sSide.m_vecOutline.x + sSide.m_vecOutward.x * 30.0f, sSide.m_vecOutline.y + sSide.m_vecOutward.y * 30.0f);
    int nCount = 0;
    for (int j = -2; j <= 2; ++j)
        for (int k = -12; k <= 12; ++k)
        {
            const QColor c = pixel(sSide.m_vecOutline.x + sSide.m_vecOutward.x * k + n.x * j,
                                   sSide.m_vecOutline.y + sSide.m_vecOutward.y * k + n.y * j);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                24)
                ++nCount;
        }
    return nCount;
}

// Frames the current viewport's camera on the trunk's middle (two units around it), so that a radius covers many
// pixels; answers the viewport's view state after the next frames.
SViewportCamera FrameTrunkMiddle(CTreeWindow& window, const CBranchNode& trunk)
{
    C3dDisplaySystem& display = window.m_DisplaySystem;
    const int nViewport = display.m_nCurrentViewport;
    const SFrameVertex& sRing = trunk.m_sSkin.m_vecRings[trunk.m_sSkin.m_vecRings.size() / 2];
    OxaBox box;
    box.m_vecMin = sRing.m_vecPosition - OxaVec3(2.0f, 2.0f, 2.0f);
    box.m_vecMax = sRing.m_vecPosition + OxaVec3(2.0f, 2.0f, 2.0f);
    if (Oxa3dCamera* pCamera = display.m_apProjections[nViewport]->GetCamera())
        pCamera->FrameBox(box, display.m_apCameras[nViewport]->m_vecViewDirection, OxaVec3(0.0f, 0.0f, 1.0f), 1.0f);
    return *display.m_apCameras[nViewport];
}
} // namespace

TEST_F(FreehandPaintingJourney, DisplacementDabsWidenTheTrunkAndSurviveSaving)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/freehand-painting";
    QDir().mkpath(strFolder);
    const QString strCopy = QFileInfo(strFolder + "/painted_tree.gvm").absoluteFilePath();
    QFile::remove(strCopy);

    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    // File > Save As keeps the bundled sample as it is.
    Main().SetFileChooser([strCopy](MainWindow::EFileChoice, QWidget*, const QString&, const QString&,
                                    const QString&) { return QStringList{strCopy}; });
    Main().actionSaveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(strCopy));
    SaveStep("1-opened", GrabWindow());

    // The trunk generator selected in the generation editor.
    CTreeModel& model = ActiveModel();
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pTrunks, false);
    ASSERT_TRUE(ptBox.has_value()) << "the trunk box was not found under the mouse";
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));
    ASSERT_TRUE(pTrunks->IsSelected());

    // The ribbon's "Freehand", then the pane's "Displacement".
    ASSERT_NE(pWindow->m_pFreehandButton, nullptr);
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == 2; }, 5000));
    EXPECT_EQ(model.m_pEditNode, pTrunk);
    auto* pPane = Main().findChild<CPropertyBar*>();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    manipulator.m_eFreehandTool = 0; // the bend tool, so that the button below is what chooses painting
    QToolButton* pDisplacement = pPane->m_pFreehandPane->m_pPaintDisplacement;
    Click(pDisplacement, pDisplacement->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == 1; }, 5000));
    EXPECT_EQ(manipulator.m_ePaintMode, 0);
    EXPECT_EQ(g_pSysApp->GetFreehandTool(), 1);
    EXPECT_TRUE(pDisplacement->isChecked());
    SaveStep("2-freehand-displacement", GrabWindow());

    // Close on the trunk's middle: its side as the view sees it.
    FrameTrunkMiddle(*pWindow, *pTrunk);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("3-framed", before);
    const SViewportCamera view = *pWindow->m_DisplaySystem.m_apCameras[pWindow->m_DisplaySystem.m_nCurrentViewport];
    const SSideOfTrunk sSide = FindSideOfTrunk(*pTrunk, view);
    ASSERT_TRUE(sSide.m_bFound);
    const int nBefore = CountTrunkPixelsAtOutline(before, sSide);

    // The brush put on the trunk where the mouse points (the hover with Space held): its two circles are drawn
    // around that point in white dashes. The brush goes back where it was, so the pictures below compare alike.
    const OxaVec3 vecSavedPosition = manipulator.m_vecBrushPosition;
    const OxaVec3 vecSavedNormal = manipulator.m_vecBrushNormal;
    const float fSavedScale = manipulator.m_fBrushScale;
    ASSERT_TRUE(manipulator.PlaceBrushAtMouse(static_cast<int>(sSide.m_vecDab.x), static_cast<int>(sSide.m_vecDab.y),
                                              &view));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage brush = GrabView();
    SaveStep("3b-brush-circles", brush);
    int nNewWhite = 0;
    for (int y = 0; y < brush.height(); ++y)
        for (int x = 0; x < brush.width(); ++x)
        {
            const auto white = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
            nNewWhite += white(brush.pixel(x, y)) && !white(before.pixel(x, y)) ? 1 : 0;
        }
    EXPECT_GT(nNewWhite, 40) << "no brush circles around the trunk";
    manipulator.m_vecBrushPosition = vecSavedPosition;
    manipulator.m_vecBrushNormal = vecSavedNormal;
    manipulator.m_fBrushScale = fSavedScale;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());

    // Five dabs through the window's manipulator with its own view state, at full strength and size.
    manipulator.m_fBrushStrength = 1.0f;
    manipulator.m_fBrushSize = 1.0f;
    manipulator.BeginPaintStroke();
    ASSERT_TRUE(manipulator.m_bPainting);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(manipulator.OnMouseDrag(&view, static_cast<int>(sSide.m_vecDab.x),
                                            static_cast<int>(sSide.m_vecDab.y), 0, 0))
            << "dab " << i;
    manipulator.m_bPainting = false;
    ASSERT_NE(pTrunk->m_pEditData, nullptr);
    const std::vector<float> vecMap = pTrunk->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData;
    ASSERT_EQ(vecMap.size(), 1024u * 1024u);
    float fLargest = 0.0f;
    for (const float f : vecMap)
        fLargest = std::max(fLargest, f);
    EXPECT_FLOAT_EQ(fLargest, 0.025f); // five dabs of 0.005 at the centre
    g_pSysApp->InvalidateGeneration(true, false);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage painted = GrabView();
    SaveStep("4-painted", painted);
    const int nPainted = CountTrunkPixelsAtOutline(painted, sSide);
    EXPECT_GT(nPainted, nBefore) << "the outline did not widen at the dabs";

    // File > Save, then the file opened again: the same map and the same outline.
    Main().actionSave->trigger();
    Pause(200);
    Main().actionClose->trigger();
    Pause(200);
    CTreeWindow* pReopened = OpenModelFile(strCopy);
    ASSERT_NE(pReopened, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CGenerator* pReopenedTrunks = FindTrunkGenerator(pReopened->GetTreeModel());
    ASSERT_NE(pReopenedTrunks, nullptr);
    auto* pReopenedTrunk = dynamic_cast<CBranchNode*>(pReopenedTrunks->m_vecNodes.front());
    ASSERT_NE(pReopenedTrunk->m_pEditData, nullptr);
    EXPECT_EQ(pReopenedTrunk->m_pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement].m_vecData, vecMap);
    // The same mode, selection and framing as before the save.
    const std::optional<QPoint> ptReopenedBox = PointAtGenerator(pReopenedTrunks, false);
    ASSERT_TRUE(ptReopenedBox.has_value());
    ASSERT_TRUE(SelectGeneratorInEditor(pReopenedTrunks));
    Click(pReopened->m_pFreehandButton, pReopened->m_pFreehandButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pReopened->m_DisplaySystem.m_nodeManipulator.m_eEditMode == 2; }, 5000));
    EXPECT_EQ(pReopened->GetTreeModel().m_pEditNode, pReopenedTrunk);
    FrameTrunkMiddle(*pReopened, *pReopenedTrunk);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage reopened = GrabView();
    SaveStep("5-reopened", reopened);
    EXPECT_NEAR(CountTrunkPixelsAtOutline(reopened, sSide), nPainted, 3);
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
