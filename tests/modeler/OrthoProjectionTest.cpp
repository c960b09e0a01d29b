// The plane views without drawing: snapped grid points, the selection rectangle and its box, the zoom box, the
// wheel and the pan and zoom gestures on the grid's view, the refit to the viewport's aspect, framing, the saved
// camera (also from damaged model files and through a saved and reopened model) and the dropped scene camera.
#include "tree_window/3d_display_system/OrthoProjection.h"
#include "DisplaySystemTestKit.h"
#include "ModelFolderSysApp.h"
#include "NavigationTestKit.h"
#include "TempFolder.h"
#include "XmlText.h"
#include "forces/SceneCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/TreeViewStatics.h"
#include "tree_window/TreeWindow.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
void ExpectRect(const SGridRect& rect, float x0, float y0, float x1, float y1, float fTolerance = 1e-4f)
{
    EXPECT_NEAR(rect.x0, x0, fTolerance);
    EXPECT_NEAR(rect.y0, y0, fTolerance);
    EXPECT_NEAR(rect.x1, x1, fTolerance);
    EXPECT_NEAR(rect.y1, y1, fTolerance);
}

class OrthoProjectionTest : public ::testing::Test
{
    protected:
        OrthoProjectionTest() { SizeView(100, 100, {-50, -50, 50, 50}); }
        ~OrthoProjectionTest() override
        {
            g_bReversePanning = false;
            g_bReverseZooming = false;
        }
        OxaGridDef& Grid() { return *m_grid.GetDef(); }
        // The viewport's size, then the view rectangle (of the same aspect).
        void SizeView(uint32_t uiWidth, uint32_t uiHeight, const SGridRect& rect)
        {
            m_xy.SetViewportSize(uiWidth, uiHeight);
            Grid().m_cView = rect;
        }
        // A first-button drag through one move, with the buttons of the scheme's rotate gesture held.
        void LeftDrag(COrthoProjection& view, int x0, int y0, int x1, int y1)
        {
            bool bRebase = false;
            m_sysApp.m_bLeft = true;
            view.LeftButtonDown(x0, y0, nullptr, true);
            view.MouseMove(x1, y1, x1 - x0, y1 - y0, nullptr, true, &bRebase);
            m_sysApp.m_bLeft = false;
            view.LeftButtonUp(x1, y1, nullptr, true);
        }
        void Move(COrthoProjection& view, int dx, int dy)
        {
            bool bRebase = false;
            view.MouseMove(50 + dx, 50 + dy, dx, dy, nullptr, true, &bRebase);
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        OxaGrid m_grid;
        SViewportCamera m_view;
        CXYPlane m_xy{&m_grid, &m_view};
};
} // namespace

TEST_F(OrthoProjectionTest, GridPointsSnapToTheStepWithHalvesAwayFromZero)
{
    // 1000 pixels over 10 units: pixel p is the grid point p / 100 - 5.
    SizeView(1000, 1000, {-5, -5, 5, 5});
    struct SCase
    {
            int x, y;
            bool m_bSnap;
            float m_fDensity, m_fUnits;
            float u, v;
    };
    const SCase aCases[] = {
        {750, 250, true, 1, 1, 3, -3},
        {749, 251, true, 1, 1, 2, -2},
        {450, 550, true, 1, 1, -1, 1},    // -0.5 and 0.5 leave zero
        {750, 250, true, 2, 0.5f, 3, -3}, // the step is density times units
        {760, 240, true, 0.5f, 0.5f, 2.5f, -2.5f},
        {760, 240, false, 1, 1, 2.6f, -2.6f},
        {760, 240, true, 0, 1, 2.6f, -2.6f}, // a step of nothing keeps the point
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " snap " << c.m_bSnap << " " << c.m_fDensity);
        Grid().m_bTransSnap = c.m_bSnap;
        Grid().m_fDensity = c.m_fDensity;
        Grid().m_fUnits = c.m_fUnits;
        m_xy.LeftButtonDown(c.x, c.y, nullptr, false);
        EXPECT_NEAR(m_xy.m_vecPressPoint.x, c.u, 1e-5f);
        EXPECT_NEAR(m_xy.m_vecPressPoint.y, c.v, 1e-5f);
        Move(m_xy, c.x - 50, c.y - 50);
        EXPECT_NEAR(m_xy.m_vecMovePoint.x, c.u, 1e-5f);
        m_xy.LeftButtonUp(c.x, c.y, nullptr, false);
        EXPECT_NEAR(m_xy.m_vecReleasePoint.y, c.v, 1e-5f);
    }
}

TEST_F(OrthoProjectionTest, OnlyADragTowardGrowingUAndFallingVIsNotCrossing)
{
    struct SCase
    {
            int dx, dy;
            bool m_bCrossing;
    };
    const SCase aCases[] = {{20, -10, false}, {20, 10, true}, {-20, -10, true}, {-20, 10, true}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        LeftDrag(m_xy, 40, 60, 40 + c.dx, 60 + c.dy);
        OxaBox box;
        bool bCrossing = !c.m_bCrossing;
        ASSERT_TRUE(m_xy.GetSelectionBox(box, bCrossing));
        EXPECT_EQ(bCrossing, c.m_bCrossing);
        EXPECT_FLOAT_EQ(box.m_vecMin.x, -10.0f + std::min(c.dx, 0));
        EXPECT_FLOAT_EQ(box.m_vecMax.x, -10.0f + std::max(c.dx, 0));
        EXPECT_FLOAT_EQ(box.m_vecMin.y, 10.0f + std::min(c.dy, 0));
        EXPECT_FLOAT_EQ(box.m_vecMax.y, 10.0f + std::max(c.dy, 0));
        EXPECT_EQ(box.m_vecMin.z, -FLT_MAX);
        EXPECT_EQ(box.m_vecMax.z, FLT_MAX);
        EXPECT_EQ(Grid().m_nDragMode, 0);
    }

    // The XZ view's depth is y: the box is unbounded there and spans x and z.
    CXZPlane xz(&m_grid, &m_view);
    LeftDrag(xz, 40, 60, 60, 50);
    OxaBox box;
    bool bCrossing = true;
    ASSERT_TRUE(xz.GetSelectionBox(box, bCrossing));
    EXPECT_FALSE(bCrossing);
    EXPECT_FLOAT_EQ(box.m_vecMin.x, -10.0f);
    EXPECT_FLOAT_EQ(box.m_vecMax.x, 10.0f);
    EXPECT_EQ(box.m_vecMin.y, -FLT_MAX);
    EXPECT_EQ(box.m_vecMax.y, FLT_MAX);
    EXPECT_FLOAT_EQ(box.m_vecMin.z, 0.0f);
    EXPECT_FLOAT_EQ(box.m_vecMax.z, 10.0f);

    // Within three pixels there is no rectangle, and the next press forgets the last one.
    LeftDrag(m_xy, 40, 60, 43, 57);
    EXPECT_FALSE(m_xy.GetSelectionBox(box, bCrossing));
    LeftDrag(m_xy, 40, 60, 60, 50);
    m_xy.LeftButtonDown(10, 10, nullptr, true);
    EXPECT_FALSE(m_xy.GetSelectionBox(box, bCrossing));
}

TEST_F(OrthoProjectionTest, TheRectangleFollowsTheMouseAndTheSecondButtonCancelsIt)
{
    bool bRebase = false;
    m_sysApp.m_bLeft = true;
    m_xy.LeftButtonDown(10, 20, nullptr, true);
    EXPECT_EQ(Grid().m_nDragMode, 2);
    m_xy.MouseMove(30, 5, 20, -15, nullptr, true, &bRebase);
    EXPECT_EQ(Grid().m_cZoom, (SGridRect{10, 20, 30, 5}));
    EXPECT_TRUE(Grid().m_vecHistory.empty()); // only a zoom box keeps the view

    // A second-button press drops the drag; a first-button press while it is held starts none.
    m_sysApp.m_bMiddle = true;
    m_xy.MiddleButtonDown(30, 5, nullptr, true);
    EXPECT_EQ(Grid().m_nDragMode, 0);
    m_xy.LeftButtonDown(30, 5, nullptr, true);
    EXPECT_EQ(Grid().m_nDragMode, 0);
    m_xy.MiddleButtonUp(30, 5, nullptr, true);
    m_sysApp.m_bMiddle = false;

    // Neither does a press the view may not navigate with.
    m_xy.LeftButtonDown(10, 20, nullptr, false);
    EXPECT_EQ(Grid().m_nDragMode, 0);
}

TEST_F(OrthoProjectionTest, AShiftDragZoomsToTheBoxAndAShiftClickKeepsTheView)
{
    m_sysApp.m_bShift = true;
    LeftDrag(m_xy, 50, 50, 52, 53);
    ExpectRect(Grid().m_cView, -50, -50, 50, 50);
    EXPECT_EQ(Grid().m_nDragMode, 0);

    LeftDrag(m_xy, 50, 50, 70, 70);
    // The dragged 20 pixels become the whole view.
    ExpectRect(Grid().m_cView, 0, 0, 20, 20);
    OxaBox box;
    bool bCrossing = false;
    EXPECT_FALSE(m_xy.GetSelectionBox(box, bCrossing));
}

TEST_F(OrthoProjectionTest, TheWheelZoomsByHalfItsDeltaSignedByPreferenceAndScheme)
{
    // 1000 pixels over 200 units: a zoom of n pixels grows each end by n / 5.
    struct SCase
    {
            bool m_bReverse;
            int m_nScheme;
            int16_t m_nDelta;
            float m_fTop;
    };
    const SCase aCases[] = {{false, 0, 120, 112}, {true, 0, 120, 88}, {false, 1, 120, 88}, {true, 2, 120, 112},
                            {false, 0, -120, 88}, {false, 0, 1, 100}, {false, 1, -1, 100}, {false, 0, 3, 100.2f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bReverse << " scheme " << c.m_nScheme << " delta " << c.m_nDelta);
        SizeView(1000, 1000, {-100, -100, 100, 100});
        g_bReverseZooming = c.m_bReverse;
        m_sysApp.m_nControlScheme = c.m_nScheme;
        m_xy.MouseWheel(500, 500, c.m_nDelta, nullptr, true);
        EXPECT_NEAR(Grid().m_cView.y1, c.m_fTop, 1e-4f);
        EXPECT_NEAR(Grid().m_cView.y0, -c.m_fTop, 1e-4f);
    }
}

TEST_F(OrthoProjectionTest, PanAndZoomGesturesMoveAndScaleTheView)
{
    // Middle alone pans: the view moves against the mouse, or with it when panning is reversed.
    m_sysApp.Hold(false, true, false);
    Move(m_xy, 10, -20);
    ExpectRect(Grid().m_cView, -60, -30, 40, 70);
    g_bReversePanning = true;
    Move(m_xy, 10, -20);
    ExpectRect(Grid().m_cView, -50, -50, 50, 50);
    g_bReversePanning = false;

    // Left and middle zoom; scheme 2 zooms with Alt, Control and the middle button, with dy turned around.
    struct SCase
    {
            int m_nScheme;
            bool m_bLeft, m_bAlt, m_bControl, m_bReverse;
            float m_fTop;
    };
    const SCase aCases[] = {{0, true, false, false, false, 60},
                            {0, true, false, false, true, 40},
                            {2, false, true, true, false, 40},
                            {2, false, true, true, true, 60}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "scheme " << c.m_nScheme << " reverse " << c.m_bReverse);
        Grid().m_cView = {-50, -50, 50, 50};
        m_sysApp.m_nControlScheme = c.m_nScheme;
        m_sysApp.Hold(c.m_bLeft, true, false, c.m_bAlt, false, c.m_bControl);
        g_bReverseZooming = c.m_bReverse;
        Move(m_xy, 0, 10);
        EXPECT_NEAR(Grid().m_cView.y1, c.m_fTop, 1e-4f);
    }

    // Without navigation the gestures do nothing.
    m_sysApp.m_nControlScheme = 0;
    m_sysApp.Hold(false, true, false);
    Grid().m_cView = {-50, -50, 50, 50};
    bool bRebase = false;
    m_xy.MouseMove(60, 60, 10, 10, nullptr, false, &bRebase);
    ExpectRect(Grid().m_cView, -50, -50, 50, 50);
}

TEST_F(OrthoProjectionTest, APanBelowTheMinimumExtentIsWidenedAndRefittedToTheWindow)
{
    // Each pan moves 10 pixels to the right.
    struct SCase
    {
            const char* m_szName;
            uint32_t m_uiWidth, m_uiHeight;
            float m_fMinimum;
            SGridRect m_rectBefore, m_rectAfter;
    };
    const SCase aCases[] = {
        // Shifted by 10 / 200 of its width, widened about its centre to 1.002, then to the window's aspect.
        {"narrow in a wide window", 200, 100, 1, {0, 0, 0.5f, 2}, {0.225f - 2.0f, 0, 0.225f + 2.0f, 2}},
        // The window's aspect then grows the height about its centre to twice the widened width.
        {"narrow in a tall window", 100, 200, 1, {0, 0, 0.5f, 1.5f}, {-0.301f, -0.252f, 0.701f, 1.752f}},
        // Both axes widened by half their shortfall and a thousandth of the minimum, each about its own centre.
        // The height widened to the minimum of 2 sets the width the wide window needs.
        {"short in a wide window", 200, 100, 2, {0, 0, 1.5f, 0.5f}, {-1.329f, -0.752f, 2.679f, 1.252f}},
        {"small in a square window", 100, 100, 2, {10, 20, 10.5f, 20.25f}, {9.198f, 19.123f, 11.202f, 21.127f}},
        {"wide enough", 100, 100, 1, {0, 0, 5, 5}, {-0.5f, 0, 4.5f, 5}},
    };
    m_sysApp.Hold(false, true, false);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        m_xy.SetViewportSize(c.m_uiWidth, c.m_uiHeight);
        Grid().m_fZoomThreshhold = c.m_fMinimum;
        Grid().m_cView = c.m_rectBefore;
        Move(m_xy, 10, 0);
        ExpectRect(Grid().m_cView, c.m_rectAfter.x0, c.m_rectAfter.y0, c.m_rectAfter.x1, c.m_rectAfter.y1);
    }

    // A pan on a map of no size would shift by no number: the view stays.
    m_xy.SetViewportSize(0, 0);
    const SGridRect before = Grid().m_cView;
    Move(m_xy, 10, 0);
    EXPECT_EQ(Grid().m_cView, before);
}

TEST_F(OrthoProjectionTest, AResizeRefitsTheViewAndItsHistoryKeepingTheirHeights)
{
    Grid().m_vecHistory = {{0, 0, 10, 10}, {0, 0, 4, 2}};
    m_xy.SetViewportSize(300, 150);
    EXPECT_EQ(m_xy.m_uiWidth, 300u);
    EXPECT_FLOAT_EQ(m_xy.m_fAspectRatio, 2.0f);
    EXPECT_EQ(Grid().m_nMapWidth, 300);
    EXPECT_EQ(Grid().m_nMapHeight, 150);
    ExpectRect(Grid().m_cView, -100, -50, 100, 50);
    ExpectRect(Grid().m_vecHistory[0], -5, 0, 15, 10);
    ExpectRect(Grid().m_vecHistory[1], 0, 0, 4, 2);

    // No height gives no width to fit to: the views stay as they are. No width counts as a square window.
    m_xy.SetViewportSize(300, 0);
    ExpectRect(Grid().m_cView, -100, -50, 100, 50);
    m_xy.SetViewportSize(0, 150);
    ExpectRect(Grid().m_cView, -50, -50, 50, 50);
    m_xy.SetViewportSize(1, 2);
    ExpectRect(Grid().m_cView, -25, -50, 25, 50);
}

TEST_F(OrthoProjectionTest, ExtentsSetTheDepthAndFramingFitsTheViewAxes)
{
    const OxaBox box(OxaVec3(-1, -3, 0), OxaVec3(2, 5, 10));
    CXZPlane xz(&m_grid, &m_view);
    xz.SetExtents(box);
    EXPECT_FLOAT_EQ(xz.m_fDepth, 20.0f); // the larger reach along y is 5
    EXPECT_FLOAT_EQ(Grid().m_fNearClip, -20.0f);
    EXPECT_FLOAT_EQ(Grid().m_fFarClip, 20.0f);
    xz.ZoomExtents(OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 3.0f);
    // x from -1 to 2 and z from 0 to 10, with ten pixels of the width (0.3) around, widened to the square window.
    ExpectRect(Grid().m_cView, 0.5f - 5.3f, -0.3f, 0.5f + 5.3f, 10.3f);
    EXPECT_TRUE(Grid().m_vecHistory.empty());

    CYZPlane yz(&m_grid, &m_view);
    yz.SetExtents(box);
    EXPECT_FLOAT_EQ(yz.m_fDepth, 8.0f);
    // Twice the box about its centre: y from -7 to 9, z from -5 to 15.
    yz.ZoomToBox(box, OxaVec3(), OxaVec3(), 2.0f);
    ExpectRect(Grid().m_cView, 1.0f - 11.6f, -6.6f, 1.0f + 11.6f, 16.6f);

    // A box flat at the plane, or an empty one, leaves the volume as it was.
    m_xy.SetExtents(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 0)));
    EXPECT_FLOAT_EQ(m_xy.m_fDepth, 0.0f);
    EXPECT_FLOAT_EQ(Grid().m_fFarClip, 8.0f);
    m_xy.SetExtents(OxaBox());
    EXPECT_FLOAT_EQ(Grid().m_fFarClip, 8.0f);
}

TEST_F(OrthoProjectionTest, RestoreCameraBringsBackTheSavedViewAndIgnoresDamagedText)
{
    m_xy.RestoreSavedCamera();
    EXPECT_FALSE(m_xy.HasSavedCamera());
    ExpectRect(Grid().m_cView, -50, -50, 50, 50);

    Grid().m_cView = {-3, -2, 5, 6};
    Grid().m_bTransSnap = true;
    m_xy.SaveCamera();
    ASSERT_TRUE(m_xy.HasSavedCamera());
    EXPECT_NE(m_xy.m_strSavedCamera.find("<!--SavedCamera-->"), std::string::npos);
    EXPECT_NE(m_xy.m_strSavedCamera.find("<Grid>"), std::string::npos);
    Grid().m_cView = {0, 0, 1, 1};
    Grid().m_bTransSnap = false;
    m_xy.RestoreSavedCamera();
    ExpectRect(Grid().m_cView, -3, -2, 5, 6);
    EXPECT_TRUE(Grid().m_bTransSnap);

    // Saved cameras come from model files: what does not parse, or holds numbers that are not finite or no
    // proper view, changes nothing.
    const std::string strGood = m_xy.m_strSavedCamera;
    auto replaced = [&strGood](const std::string& strFrom, const std::string& strTo) {
        std::string strText = strGood;
        const size_t nAt = strText.find(strFrom);
        EXPECT_NE(nAt, std::string::npos) << strFrom;
        return nAt == std::string::npos ? strText : strText.replace(nAt, strFrom.size(), strTo);
    };
    const std::string astrDamaged[] = {"<Grid><m_cView>", replaced("<min_x>-3</min_x>", "<min_x>nan</min_x>"),
                                       replaced("<m_fDensity>1</m_fDensity>", "<m_fDensity>inf</m_fDensity>"),
                                       replaced("<max_x>5</max_x>", "<max_x>-4</max_x>"),
                                       "<Grid><m_fDensity>2</m_fDensity></Grid>"};
    for (const std::string& strText : astrDamaged)
    {
        SCOPED_TRACE(strText.substr(0, 200));
        Grid().m_cView = {0, 0, 1, 1};
        Grid().m_fDensity = 1;
        m_xy.m_strSavedCamera = strText;
        m_xy.RestoreSavedCamera();
        ExpectRect(Grid().m_cView, 0, 0, 1, 1);
        EXPECT_EQ(Grid().m_fDensity, 1.0f);
    }
}

TEST_F(OrthoProjectionTest, TheSavedCameraIsWrittenAfterTheSharedElementsExceptForUndo)
{
    auto save = [](CProjection& projection) {
        OxaMasterXMLInterface xml;
        xml.NewDocument("Projection", "");
        projection.SaveXml(xml);
        EXPECT_EQ(xml.GetElementName(), "Projection");
        return xml.SaveToString();
    };
    EXPECT_EQ(save(m_xy).find("SavedCamera"), std::string::npos);
    Grid().m_cView = {-3, -2, 5, 6};
    m_xy.SaveCamera();
    const std::string strText = save(m_xy);
    EXPECT_LT(strText.find("m_bShowBackground"), strText.find("<SavedCamera>"));

    CYZPlane loaded(&m_grid, &m_view);
    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strText);
    EXPECT_TRUE(loaded.LoadXml(*pXml));
    EXPECT_EQ(pXml->GetElementName(), "Projection");
    EXPECT_EQ(loaded.m_strSavedCamera, m_xy.m_strSavedCamera);

    // A section without the text keeps what the view had; undo and redo neither write nor read it.
    pXml = ParseXmlText("<Projection><SavedCamera/></Projection>");
    EXPECT_TRUE(loaded.LoadXml(*pXml));
    EXPECT_EQ(loaded.m_strSavedCamera, m_xy.m_strSavedCamera);
    m_sysApp.m_bRestoring = true;
    EXPECT_EQ(save(m_xy).find("SavedCamera"), std::string::npos);
    CXYPlane restored(&m_grid, &m_view);
    pXml = ParseXmlText(strText);
    EXPECT_TRUE(restored.LoadXml(*pXml));
    EXPECT_FALSE(restored.HasSavedCamera());
}

TEST_F(OrthoProjectionTest, ADroppedCameraFramesTheViewFromItsBottomEdge)
{
    const OxaBox boxScene(OxaVec3(-1, -3, 0), OxaVec3(2, 5, 10));
    Grid().m_cView = {-4, 1, 6, 9};
    struct SCase
    {
            COrthoProjection* m_pView;
            const char* m_szName;
            float m_fDepth;
            OxaVec3 m_vecPosition;
            OxaVec3 m_vecBack; // local +z: toward the viewer
            OxaVec3 m_vecUp;   // local +y
    };
    CXZPlane xz(&m_grid, &m_view);
    CYZPlane yz(&m_grid, &m_view);
    const SCase aCases[] = {
        {&m_xy, "Dropped XY plane camera", 10, OxaVec3(1, 1, 5), OxaVec3(0, 0, 1), OxaVec3(0, 1, 0)},
        {&xz, "Dropped XZ plane camera", 8, OxaVec3(1, 1, 1), OxaVec3(0, -1, 0), OxaVec3(0, 0, 1)},
        {&yz, "Dropped YZ plane camera", 3, OxaVec3(0.5f, 1, 1), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CSceneCamera camera(nullptr);
        c.m_pView->DropCamera(&camera, boxScene);
        EXPECT_EQ(camera.GetName(), c.m_szName);
        EXPECT_EQ(camera.m_pType->GetInt(), 1);
        EXPECT_FLOAT_EQ(camera.m_pWidth->GetFloat(), 10.0f);
        EXPECT_FLOAT_EQ(camera.m_pHeight->GetFloat(), 8.0f);
        EXPECT_FLOAT_EQ(camera.m_pDepth->GetFloat(), c.m_fDepth);
        const SCameraPose pose = PoseOf(camera);
        EXPECT_VEC_NEAR(pose.m_vecPosition, c.m_vecPosition, 1e-5f);
        EXPECT_VEC_NEAR(pose.m_vecBack, c.m_vecBack, 1e-5f);
        EXPECT_VEC_NEAR(pose.m_vecUp, c.m_vecUp, 1e-5f);
    }

    // The YZ turn is a third of a full turn about the diagonal; without a scene box the camera stands at w = 0.
    CSceneCamera camera(nullptr);
    yz.DropCamera(&camera, OxaBox());
    const OxaVec4 vecRotation = camera.GetRotation();
    EXPECT_VEC_NEAR(OxaVec3(vecRotation.x, vecRotation.y, vecRotation.z), OxaVec3(1, 1, 1) * (1.0f / std::sqrt(3.0f)),
                    1e-5f);
    EXPECT_FLOAT_EQ(vecRotation.w, 120.0f);
    EXPECT_FLOAT_EQ(camera.m_pDepth->GetFloat(), 0.0f);
    EXPECT_VEC_NEAR(PoseOf(camera).m_vecPosition, OxaVec3(0, 1, 1), 1e-5f);
}

namespace
{
class CWindowSysApp : public CModelFolderSysApp
{
    public:
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};
} // namespace

TEST(OrthoProjectionModelFile, ASavedPlaneCameraSurvivesSavingAndOpeningTheModel)
{
    CWindowSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    CTreeWindow window;
    C3dDisplaySystem& view = window.m_DisplaySystem;
    ASSERT_EQ(view.m_apProjections[0]->GetProjectionType(), CProjection::eXYPlane);
    view.m_apGrids[0]->GetDef()->m_cView = {-7, -1, 3, 9};
    view.m_apProjections[0]->SaveCamera();
    view.m_apGrids[0]->GetDef()->m_cView = {0, 0, 2, 2};

    const std::string strPath = folder.FilePathUtf8("plane.gvm");
    sysApp.m_pWindow = &window;
    window.AddDisplayObject(&window.GetModel());
    ASSERT_TRUE(window.SaveModelFile(strPath)) << sysApp.GetPrintedText();

    CTreeWindow reopened;
    sysApp.m_pWindow = &reopened;
    reopened.AddDisplayObject(&reopened.GetModel());
    ASSERT_TRUE(reopened.OpenModelFile(strPath, false)) << sysApp.GetPrintedText();
    sysApp.m_pWindow = nullptr;
    CProjection* pPlane = reopened.m_DisplaySystem.m_apProjections[0];
    ASSERT_EQ(pPlane->GetProjectionType(), CProjection::eXYPlane);
    ASSERT_TRUE(pPlane->HasSavedCamera());
    pPlane->RestoreSavedCamera();
    ExpectRect(reopened.m_DisplaySystem.m_apGrids[0]->GetDef()->m_cView, -7, -1, 3, 9);
}
