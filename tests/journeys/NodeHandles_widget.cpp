// A user opens the bundled sample tree, selects the leaf-mesh generator in the generation editor and presses the
// ribbon's "Node": the view now shows the leaf's handles in node-edit orange where the picture before had none.
// Dragging the leaf's "Size" handle through the window's own manipulator (a press on the handle's drawn outline,
// three moves, the release) changes that leaf's "Leaves:Size" edit and its pixels, and the value readout shows
// beside the mouse while dragging. Seen along the leaf's face, its rotation ring is drawn around the parent at
// 1.5 times the parent's radius there; an older "Leaf" generator's leaf shows its three handles the same way.
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <cmath>

// The ring's inner edge as drawn: the largest distance of a drawn inner point from the centre's pixel, off the
// radius times 40 pixels (the unit of handle radii); and whether node-edit orange lies in the band's middle.
struct SRingOnScreen
{
        float fWorstOff = 1e9f;
        bool bOrange = false;
};

class NodeHandlesJourney : public CJourneyTest
{
    protected:
        static SRingOnScreen MeasureRing(const C3dDisplaySystem& display, const QImage& image,
                                         const SManipulatorHandle& ring);
};

namespace
{
CGenerator* FindLeafMeshGenerator(CTreeModel& model)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (!pGenerator->m_vecNodes.empty() && dynamic_cast<CLeafMeshNode*>(pGenerator->m_vecNodes.front()) != nullptr)
            return pGenerator;
    return nullptr;
}

// Node-edit orange (255, 182, 31) as the handles are filled.
bool IsNodeEditOrange(QRgb c)
{
    return std::abs(qRed(c) - 255) <= 12 && std::abs(qGreen(c) - 182) <= 16 && std::abs(qBlue(c) - 31) <= 20;
}
} // namespace

TEST_F(NodeHandlesJourney, NodeEditShowsTheLeafHandlesAndDraggingSizeChangesTheLeaf)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pLeaves = FindLeafMeshGenerator(model);
    ASSERT_NE(pLeaves, nullptr);
    CNode* pLeaf = nullptr;
    for (CNode* pNode : pLeaves->m_vecNodes)
        if (pNode != nullptr && pLeaf == nullptr)
            pLeaf = pNode;
    ASSERT_NE(pLeaf, nullptr);

    // The leaf-mesh generator selected in the generation editor.
    CGenerationEditor* pEditor = GenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    const std::optional<QPoint> ptBox = PointAtGenerator(pLeaves, false);
    ASSERT_TRUE(ptBox.has_value()) << "the leaf-mesh box was not found under the mouse";
    Click(pEditor->m_pwGL, *ptBox);
    Pause(200);
    ASSERT_TRUE(pLeaves->IsSelected());

    // Close on the first leaf, the one node edit takes.
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const int nViewport = display.m_nCurrentViewport;
    OxaBox box;
    box.m_vecMin = pLeaf->GetPosition() - OxaVec3(1.5f, 1.5f, 1.5f);
    box.m_vecMax = pLeaf->GetPosition() + OxaVec3(1.5f, 1.5f, 1.5f);
    if (Oxa3dCamera* pCamera = display.m_apProjections[nViewport]->GetCamera())
        pCamera->FrameBox(box, display.m_apCameras[nViewport]->m_vecViewDirection, OxaVec3(0.0f, 0.0f, 1.0f), 1.0f);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-leaf-generator-selected", before);
    const int nOrangeBefore = CountPixelsWhere(before, IsNodeEditOrange);

    // The ribbon's "Node": the leaf is under edit with its handles, drawn in node-edit orange.
    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == 1; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pLeaf);
    ASSERT_FALSE(manipulator.m_vecHandles.empty());
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage handles = GrabView();
    SaveStep("2-node-edit-handles", handles);
    EXPECT_GT(CountPixelsWhere(handles, IsNodeEditOrange), nOrangeBefore + 200) << "no orange handles appeared";

    SManipulatorHandle* pSize = nullptr;
    for (SManipulatorHandle& handle : manipulator.m_vecHandles)
        if (handle.m_pOwner == pLeaf && handle.m_strLabel == "Size")
            pSize = &handle;
    ASSERT_NE(pSize, nullptr);
    ASSERT_NE(pSize->m_pEditProperty, nullptr);
    EXPECT_EQ(pSize->m_pEditProperty->GetName(), "Leaves:Size");
    ASSERT_GE(pSize->m_vecOutline.size(), 4u) << "the draw recorded no outline";
    const double dBefore = pSize->m_pEditProperty->GetFloat();

    // The press on the middle of the drawn outline, three moves along its drag axis, the release.
    const size_t nMiddle = pSize->m_vecOutline.size() / 4 * 2;
    const OxaVec3 c = (pSize->m_vecOutline[nMiddle] + pSize->m_vecOutline[nMiddle + 1]) * 0.5f;
    const SViewportCamera view = *display.m_apCameras[nViewport];
    int x = static_cast<int>(std::lround(c.x));
    int y = static_cast<int>(std::lround(c.y));
    ASSERT_TRUE(manipulator.UpdateAtMouse(x, y, &view));
    ASSERT_EQ(manipulator.m_pCurrentHandle, pSize);
    // The window's left-drag action holds while the button is down over the view, held away from the view's hot
    // spots (a press on the viewport's label at the top left opens its menu).
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 4, pView->height() / 2));
    manipulator.m_pCurrentHandle = pSize;
    manipulator.BeginHandleDrag(x, y, &view);
    OxaVec3 d(pSize->m_vecDragPointA.x - pSize->m_vecDragPointB.x, pSize->m_vecDragPointA.y - pSize->m_vecDragPointB.y,
              0.0f);
    ASSERT_GT(d.Length(), 0.0f);
    d = d / d.Length();
    bool bReadout = false;
    for (int i = 1; i <= 3; ++i)
    {
        const int nx = static_cast<int>(std::lround(c.x + d.x * 15.0f * i));
        const int ny = static_cast<int>(std::lround(c.y + d.y * 15.0f * i));
        EXPECT_TRUE(manipulator.OnMouseDrag(&view, nx, ny, nx - x, ny - y));
        x = nx;
        y = ny;
        g_pSysApp->RequestRedrawAll();
        Pause(100);
        bReadout = bReadout || manipulator.m_bShowReadout;
    }
    EXPECT_TRUE(bReadout);
    // The tree recomputes the leaf while the button is still held; the readout is drawn beside the mouse.
    ASSERT_TRUE(WaitUntilSettled());
    g_pSysApp->RequestRedrawAll();
    const QImage dragging = GrabView();
    SaveStep("3-dragging-size", dragging);
    EXPECT_EQ(pWindow->m_strLastReadout.rfind("Size (offset): ", 0), 0u) << pWindow->m_strLastReadout;
    ASSERT_NE(pSize->m_pEditProperty, nullptr);
    EXPECT_NE(pSize->m_pEditProperty->GetFloat(), dBefore) << "the leaf's Leaves:Size edit did not change";
    EXPECT_GT(CountChangedPixels(handles, dragging, 24), 100) << "the leaf looks the same";
    manipulator.EndHandleDrag();
    display.m_bSuppressClickPick = true; // the release ends the drag, it picks nothing
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 4, pView->height() / 2));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-size-dragged", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

namespace
{
// The handles the manipulator holds for the node, in list order.
std::vector<SManipulatorHandle*> HandlesOf(CNodeManipulator& manipulator, const CNode* pNode)
{
    std::vector<SManipulatorHandle*> vec;
    for (SManipulatorHandle& handle : manipulator.m_vecHandles)
        if (handle.m_pOwner == pNode)
            vec.push_back(&handle);
    return vec;
}

// Looks at the box of two points along the direction (level, world Z up on screen): along a ring's axis the ring lies
// flat on screen. The box is framed by the view's own distance rule.
void LookAlong(CTreeWindow& window, const OxaVec3& vecDirection, const OxaVec3& vecA, const OxaVec3& vecB,
               float fMargin)
{
    C3dDisplaySystem& display = window.m_DisplaySystem;
    Oxa3dCamera* pCamera = display.m_apProjections[display.m_nCurrentViewport]->GetCamera();
    if (pCamera == nullptr)
        return;
    const OxaVec3 vecBack = vecDirection.Normalized();
    OxaVec3 vecRight = Cross(OxaVec3(0.0f, 0.0f, 1.0f), vecBack);
    vecRight = vecRight.Length() > 1e-3f ? vecRight.Normalized() : OxaVec3(1.0f, 0.0f, 0.0f);
    const OxaVec3 vecUp = Cross(vecBack, vecRight);
    pCamera->SetRotation(OxaMatrix3::FromColumns(vecRight, vecUp, vecBack).GetAxisAngle());
    OxaBox box;
    box.m_vecMin = OxaVec3(std::min(vecA.x, vecB.x), std::min(vecA.y, vecB.y), std::min(vecA.z, vecB.z)) -
                   OxaVec3(fMargin, fMargin, fMargin);
    box.m_vecMax = OxaVec3(std::max(vecA.x, vecB.x), std::max(vecA.y, vecB.y), std::max(vecA.z, vecB.z)) +
                   OxaVec3(fMargin, fMargin, fMargin);
    pCamera->FrameBox(box, vecBack * -1.0f, vecUp, 1.0f);
    g_pSysApp->RequestRedrawAll();
}

// Places the camera the distance away from the point along the direction, looking back at it (level, world Z up on
// screen), with the point as its pivot: the point lands in the view's centre.
void FaceAlong(CTreeWindow& window, const OxaVec3& vecDirection, const OxaVec3& vecPoint, float fDistance)
{
    C3dDisplaySystem& display = window.m_DisplaySystem;
    C3dCamera* pCamera = dynamic_cast<C3dCamera*>(display.m_apProjections[display.m_nCurrentViewport]->GetCamera());
    if (pCamera == nullptr)
        return;
    const OxaVec3 vecBack = vecDirection.Normalized();
    OxaVec3 vecRight = Cross(OxaVec3(0.0f, 0.0f, 1.0f), vecBack);
    vecRight = vecRight.Length() > 1e-3f ? vecRight.Normalized() : OxaVec3(1.0f, 0.0f, 0.0f);
    const OxaMatrix3 matAxes = OxaMatrix3::FromColumns(vecRight, Cross(vecBack, vecRight), vecBack);
    OxaMatrix4 mat;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            mat[r + 4 * c] = matAxes[r + 3 * c];
    const OxaVec3 vecEye = vecPoint + vecBack * fDistance;
    mat[12] = vecEye.x;
    mat[13] = vecEye.y;
    mat[14] = vecEye.z;
    pCamera->SetMatrix(mat);
    pCamera->GetNavigation()->SetPivot(vecPoint);
    g_pSysApp->RequestRedrawAll();
}
} // namespace

SRingOnScreen NodeHandlesJourney::MeasureRing(const C3dDisplaySystem& display, const QImage& image,
                                              const SManipulatorHandle& ring)
{
    SRingOnScreen s;
    const std::optional<QPoint> ptCentre = ProjectToView(display, image, ring.m_vecPosition);
    if (!ptCentre.has_value() || ring.m_vecWorldOutline.size() < 4)
        return s;
    s.fWorstOff = 0.0f;
    for (size_t i = 0; i + 1 < ring.m_vecWorldOutline.size(); i += 2)
    {
        const std::optional<QPoint> pt = ProjectToView(display, image, ring.m_vecWorldOutline[i]);
        if (!pt.has_value())
            return SRingOnScreen();
        const float fDistance = static_cast<float>(std::hypot(pt->x() - ptCentre->x(), pt->y() - ptCentre->y()));
        s.fWorstOff = std::max(s.fWorstOff, std::abs(fDistance - 40.0f * ring.m_fInnerRadius));
    }
    const size_t nMiddle = ring.m_vecWorldOutline.size() / 4 * 2;
    const std::optional<QPoint> ptMiddle =
        ProjectToView(display, image, (ring.m_vecWorldOutline[nMiddle] + ring.m_vecWorldOutline[nMiddle + 1]) * 0.5f);
    if (ptMiddle.has_value())
        s.bOrange = CountPixelsWhere(image, IsNodeEditOrange, QRect(ptMiddle->x() - 2, ptMiddle->y() - 2, 5, 5)) > 0;
    return s;
}

TEST_F(NodeHandlesJourney, TheLeafMeshRotationRingIsDrawnAroundItsParent)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CTreeModel& model = ActiveModel();
    CGenerator* pLeaves = FindLeafMeshGenerator(model);
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pLeaves));
    CNode* pLeaf = nullptr;
    for (CNode* pNode : pLeaves->m_vecNodes)
        if (pNode != nullptr && pLeaf == nullptr)
            pLeaf = pNode;
    ASSERT_NE(pLeaf, nullptr);
    LookAlong(*pWindow, pLeaf->m_matFrame.GetColumn(2), pLeaf->GetPosition(), pLeaf->GetPosition(), 1.5f);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("1-looking-along-the-leaf", GrabView());

    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == 1; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pLeaf);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("2-leaf-handles", GrabView());

    std::vector<SManipulatorHandle*> vecHandles = HandlesOf(manipulator, pLeaf);
    const char* aszOrder[] = {"Up rotation", "Right rotation", "Out rotation", "Size",
                              "Fold",        "Curl",           "Position",     "Rotation"};
    ASSERT_EQ(vecHandles.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(vecHandles[i]->m_strLabel, aszOrder[i]);

    // Framing the leaf keeps the camera's distance rule but not where it faces, so the ring's centre may land at
    // the view's edge: seen from in front of the ring's own centre along the same direction, with that centre as the
    // pivot, the ring lies whole in the view whatever the view's width.
    const OxaVec3 vecRingCentre = vecHandles[7]->m_vecPosition;
    FaceAlong(*pWindow, pLeaf->m_matFrame.GetColumn(2), vecRingCentre, 6.0f);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage handles = GrabView();
    SaveStep("3-facing-the-ring", handles);
    vecHandles = HandlesOf(manipulator, pLeaf);
    ASSERT_EQ(vecHandles.size(), 8u);
    ASSERT_EQ(vecHandles[7]->m_strLabel, "Rotation");
    const std::optional<QPoint> ptRing = ProjectToView(pWindow->m_DisplaySystem, handles, vecRingCentre);
    ASSERT_TRUE(ptRing.has_value());
    EXPECT_NEAR(ptRing->x(), handles.width() / 2, 2);
    EXPECT_NEAR(ptRing->y(), handles.height() / 2, 2);

    // d: 1.5 times the parent's radius at the leaf's clamped place.
    CNode* pParent = pLeaf->GetParentNode();
    ASSERT_NE(pParent, nullptr);
    OxaVec3 vecPoint;
    OxaMatrix3 matFrame = pLeaf->m_matFrame, matAttach;
    float fDistance = 0.0f, fRadius = -1.0f;
    const float fAngle = pLeaf->m_fAngleStartPercent + pLeaf->GetPlacementOffset(CNode::ePlacementEditRotation);
    ASSERT_TRUE(pParent->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, pLeaf->GetClampedStartPercent(),
                                       fAngle, fRadius, nullptr, pLeaf->m_uiSeedId, pLeaf->GetGenerator(), 0));
    const SManipulatorHandle& ring = *vecHandles[7];
    EXPECT_NEAR(ring.m_fInnerRadius, 1.5f * fRadius, 1e-5f);
    const SRingOnScreen s = MeasureRing(pWindow->m_DisplaySystem, handles, ring);
    EXPECT_LE(s.fWorstOff, 2.0f) << "the ring's inner edge is not d x 40 pixels from its centre, d = "
                                 << ring.m_fInnerRadius;
    EXPECT_TRUE(s.bOrange) << "no ring is drawn there";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(NodeHandlesJourney, AnOlderLeafShowsItsThreeHandles)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/older-leaf-handles";
    QDir().mkpath(strFolder);
    const QString strModel = QFileInfo(strFolder + "/leaf-handles.gvm").absoluteFilePath();
    SSampleTreeRecipe sRecipe = SSampleTreeRecipe::BarkTrunk();
    sRecipe.m_strName = "leaf-handles";
    std::string strError;
    ASSERT_TRUE(WriteSampleTreeModelFile(sRecipe, strModel.toStdString(), strError, [](CSampleTreeKit& kit) {
        CGenerator* pLeaves = kit.AddChildGenerator("Leaf", kit.Trunk(), 2, 8);
        pLeaves->SetName("Leaf");
    })) << strError;
    CTreeWindow* pWindow = OpenModelFile(strModel);
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pLeaves = FindGeneratorByName(model, "Leaf");
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pLeaves));
    CLeafNode* pLeaf = nullptr;
    for (CNode* pNode : pLeaves->m_vecNodes)
        if (pLeaf == nullptr)
            pLeaf = dynamic_cast<CLeafNode*>(pNode);
    ASSERT_NE(pLeaf, nullptr);
    ASSERT_FALSE(pLeaf->m_vecLods.empty());
    // Seen along the leaf's face.
    LookAlong(*pWindow, pLeaf->m_matFrame.GetColumn(2), pLeaf->m_vecPos, pLeaf->m_vecPos, 1.0f);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-leaf-generator-selected", before);

    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == 1; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pLeaf);
    std::vector<SManipulatorHandle*> vecHandles = HandlesOf(manipulator, pLeaf);
    ASSERT_EQ(vecHandles.size(), 3u);
    // Both the size ring (on the trunk) and the leaf's own point in the picture.
    LookAlong(*pWindow, pLeaf->m_matFrame.GetColumn(2), vecHandles[0]->m_vecPosition, pLeaf->m_vecPos, 1.0f);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage handles = GrabView();
    SaveStep("2-leaf-handles", handles);
    EXPECT_GT(CountPixelsWhere(handles, IsNodeEditOrange), CountPixelsWhere(before, IsNodeEditOrange) + 200);
    vecHandles = HandlesOf(manipulator, pLeaf);
    ASSERT_EQ(vecHandles.size(), 3u);
    EXPECT_EQ(vecHandles[0]->m_strLabel, "Size");
    EXPECT_EQ(vecHandles[1]->m_strLabel, "Position");
    EXPECT_EQ(vecHandles[2]->m_strLabel, "Rotation");
    ASSERT_NE(vecHandles[0]->m_pEditProperty, nullptr);
    EXPECT_EQ(vecHandles[0]->m_pEditProperty->GetName(), "Leaves:Size");
    // The rotation ring at the leaf's attachment point, 0.4 x 40 pixels out.
    const SRingOnScreen s = MeasureRing(pWindow->m_DisplaySystem, handles, *vecHandles[2]);
    EXPECT_LE(s.fWorstOff, 2.0f);
    EXPECT_TRUE(s.bOrange);

    // A drag of "Size" from the middle of its drawn band changes the leaf's own "Leaves:Size" edit.
    // The ring stands across the leaf's face: seen now from about its own axis, tilted off it so that the view
    // never looks straight down.
    const OxaMatrix3& matSize = vecHandles[0]->m_matFrame;
    LookAlong(*pWindow, matSize.GetColumn(0) + (matSize.GetColumn(1) + matSize.GetColumn(2)) * 0.5f,
              vecHandles[0]->m_vecPosition, pLeaf->m_vecPos, 1.0f);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-size-ring-in-view", GrabView());
    vecHandles = HandlesOf(manipulator, pLeaf);
    ASSERT_EQ(vecHandles.size(), 3u);
    SManipulatorHandle* pSize = vecHandles[0];
    OxaProperty* pSizeRow = pSize->m_pEditProperty;
    const double dBefore = pSizeRow->GetFloat();
    ASSERT_GE(pSize->m_vecOutline.size(), 4u);
    const size_t nMiddle = pSize->m_vecOutline.size() / 4 * 2;
    const OxaVec3 c = (pSize->m_vecOutline[nMiddle] + pSize->m_vecOutline[nMiddle + 1]) * 0.5f;
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const SViewportCamera view = *display.m_apCameras[display.m_nCurrentViewport];
    int x = static_cast<int>(std::lround(c.x));
    int y = static_cast<int>(std::lround(c.y));
    ASSERT_TRUE(manipulator.UpdateAtMouse(x, y, &view));
    ASSERT_EQ(manipulator.m_pCurrentHandle, pSize);
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 4, pView->height() / 2));
    manipulator.m_pCurrentHandle = pSize;
    manipulator.BeginHandleDrag(x, y, &view);
    OxaVec3 d(pSize->m_vecDragPointA.x - pSize->m_vecDragPointB.x, pSize->m_vecDragPointA.y - pSize->m_vecDragPointB.y,
              0.0f);
    ASSERT_GT(d.Length(), 0.0f);
    d = d / d.Length();
    for (int i = 1; i <= 3; ++i)
    {
        const int nx = static_cast<int>(std::lround(c.x + d.x * 15.0f * i));
        const int ny = static_cast<int>(std::lround(c.y + d.y * 15.0f * i));
        EXPECT_TRUE(manipulator.OnMouseDrag(&view, nx, ny, nx - x, ny - y));
        x = nx;
        y = ny;
        g_pSysApp->RequestRedrawAll();
        Pause(100);
    }
    ASSERT_TRUE(WaitUntilSettled());
    manipulator.EndHandleDrag();
    display.m_bSuppressClickPick = true; // the release ends the drag, it picks nothing
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, QPoint(pView->width() - 4, pView->height() / 2));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-size-dragged", GrabView());
    EXPECT_NE(pSizeRow->GetFloat(), dBefore) << "the leaf's Leaves:Size edit did not change";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
