// The perspective view without drawing: its camera, the fly-to, the camera clipboard between views, reset, save and
// restore, its XML (also during undo), the mouse it hands to the camera, scene scaling, the grid size and the scene
// camera it drops where it looks from.
#include "tree_window/3d_display_system/Perspective.h"
#include "NavigationTestKit.h"
#include "XmlText.h"
#include "forces/SceneCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/TreeViewStatics.h"

#include <cfloat>

namespace
{
// Drives one CPerspective through a fake application whose clock, held buttons, restoring flag,
// prints and redraw count the tests set or read. Most tests place the camera with LookFrom, act on
// the view and compare the camera's pose and pivot; the XML tests pass text from Save to Load,
// often into a second view. The camera clipboard is a global shared by all views, so the fixture
// empties it before each test and puts the former content back afterwards. Time moves only when a
// test sets m_fSeconds, so each Animate call stands for one frame.
class PerspectiveTest : public ::testing::Test
{
    protected:
        // Without this a camera copied earlier would make CanPasteCamera true in a test that
        // expects an empty clipboard.
        PerspectiveTest() { g_sCopiedCameraView = SCopiedCameraView(); }
        ~PerspectiveTest() override { g_sCopiedCameraView = m_savedClipboard; }

        C3dCamera& Camera() { return *m_perspective.m_pCamera; }
        CNavigation& Navigation() { return *Camera().GetNavigation(); }
        // The camera at the position looking level at the pivot.
        void LookFrom(const OxaVec3& vecPosition, const OxaVec3& vecPivot)
        {
            // The position has to be set first, because SetPivotAndApply turns the camera towards
            // the pivot from where it stands.
            Camera().SetTranslation(vecPosition);
            Navigation().SetPivotAndApply(vecPivot);
        }
        static std::string Save(CPerspective& perspective)
        {
            OxaMasterXMLInterface xml;
            xml.NewDocument("Projection", "");
            perspective.SaveXml(xml);
            // SaveXml must close every element it opens and end on the one it was given; Load
            // checks the same for reading.
            EXPECT_EQ(xml.GetElementName(), "Projection");
            return xml.SaveToString();
        }
        static void Load(CPerspective& perspective, const std::string& strText)
        {
            std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strText);
            // LoadXml is expected to succeed even when the camera element is absent or a stored
            // value is too short.
            EXPECT_TRUE(perspective.LoadXml(*pXml));
            EXPECT_EQ(pXml->GetElementName(), "Projection");
        }

        // Member initialisers run before the constructor's body, so this copy is taken before the
        // body empties the clipboard.
        const SCopiedCameraView m_savedClipboard = g_sCopiedCameraView;
        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        OxaGrid m_grid;
        SViewportCamera m_view;
        // Declared last because it takes the addresses of the grid and the view: it is built after
        // them and destroyed before them.
        CPerspective m_perspective{&m_grid, &m_view};
};
} // namespace

TEST_F(PerspectiveTest, TheViewLooksThroughItsOwnNamedCamera)
{
    EXPECT_EQ(m_perspective.GetLabel(), "perspective");
    EXPECT_EQ(m_perspective.GetProjectionType(), 0);
    EXPECT_EQ(m_perspective.GetCamera(), m_perspective.m_pCamera);
    EXPECT_EQ(Camera().GetName(), "Perspective Camera");
    EXPECT_EQ(Navigation().GetType(), 0);
    EXPECT_TRUE(m_perspective.CanCopyCamera());
    EXPECT_FALSE(m_perspective.CanPasteCamera());
    EXPECT_FALSE(m_perspective.CanResetCamera());
    EXPECT_FALSE(m_perspective.HasSavedCamera());

    // The display system makes one for type 0.
    CViewTestOwner owner;
    C3dDisplaySystem view(&owner, &owner.GetModel());
    view.ChangeProjection(1, 0);
    auto* pPerspective = dynamic_cast<CPerspective*>(view.m_apProjections[1]);
    ASSERT_NE(pPerspective, nullptr);
    EXPECT_NE(pPerspective->m_pCamera, nullptr);
}

// The flight runs from the current pivot, (0, 0, 0), to the target in the half second after FlyTo.
// At 2.25 s it is halfway, y = 2; the easing ends slightly short, at 4 * 0.99753 = 3.990, and that
// is where the pivot stays.
TEST_F(PerspectiveTest, AFlyToEasesThePivotOverHalfASecondAndStopsAfterItsEnd)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    m_sysApp.m_fSeconds = 2.0f;
    m_perspective.FlyTo(OxaVec3(0, 4, 0));
    EXPECT_EQ(m_perspective.m_fFlyStart, 2.0f);
    EXPECT_EQ(m_perspective.m_fFlyEnd, 2.5f);

    m_sysApp.m_fSeconds = 2.25f;
    EXPECT_TRUE(m_perspective.Animate());
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(0, 2, 0), c_fPoseTolerance);
    // The standard navigation turns the camera towards the moving pivot from where it stands.
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(10, 0, 0), c_fPoseTolerance);
    // The back axis points from the pivot to the camera: (10, 0, 0) - (0, 2, 0) = (10, -2, 0).
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecBack, OxaVec3(10, -2, 0).Normalized(), c_fPoseTolerance);

    m_sysApp.m_fSeconds = 2.5f; // at the end time, not yet past it
    EXPECT_TRUE(m_perspective.Animate());
    EXPECT_NEAR(Navigation().GetPivot().y, 4.0f * 0.99753f, 1e-4f);
    m_sysApp.m_fSeconds = 2.6f; // the first frame past the end: the last step, then the animation stops
    // Clearing the pivot shows that the last frame writes it again, computed for the end time and
    // not for 2.6 s.
    Navigation().SetPivot(OxaVec3());
    EXPECT_TRUE(m_perspective.Animate());
    EXPECT_NEAR(Navigation().GetPivot().y, 4.0f * 0.99753f, 1e-4f);
    // -1 marks that no flight is running; from then on Animate returns false and leaves the pivot
    // to others.
    EXPECT_EQ(m_perspective.m_fFlyStart, -1.0f);
    Navigation().SetPivot(OxaVec3(1, 1, 1));
    m_sysApp.m_fSeconds = 2.7f;
    EXPECT_FALSE(m_perspective.Animate());
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3(1, 1, 1));
}

TEST_F(PerspectiveTest, AutomaticTurningRotatesAndPansTheCameraFromTheSecondFrame)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    // Both values are fixed by hand so that the pan distance checked at the end is a known number.
    Navigation().m_fLongestExtent = 10.0f;
    Navigation().m_fTranslationScale = 1.0f;
    m_perspective.m_bAutoRotate = true;
    m_perspective.m_afAutoRotate[0] = 10.0f; // left x per tenth of a second
    m_sysApp.m_fSeconds = 1.0f;
    // The first frame has no earlier time to measure from, so it reports an animation but turns
    // nothing. The next comes 0.1 s later and turns by 10 units at half a degree each, 5 degrees:
    // 10 * cos 5 = 9.9619 and 10 * sin 5 = 0.8716.
    EXPECT_TRUE(m_perspective.Animate());
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(10, 0, 0), c_fPoseTolerance);
    m_sysApp.m_fSeconds = 1.1f;
    EXPECT_TRUE(m_perspective.Animate());
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(9.9619f, -0.8716f, 0), 1e-3f);

    // Navigating by fixed amounts: the rotate drag first, then the pan drag, whatever buttons are held.
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    m_sysApp.Hold(false, false, true);
    // The first pair of numbers is the rotation, zero here, and the second the pan. Looking along
    // -x the right axis is +y, so a pan of +10 moves the pivot towards -y.
    m_perspective.NavigateBy(0, 0, 10, 0);
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(0, -2.75f, 0), c_fPoseTolerance);
}

TEST_F(PerspectiveTest, TheMouseGoesToTheCameraWithMovesScaled)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    Navigation().m_fLongestExtent = 10.0f;
    // Moves are doubled: the 5 pixels below act as 10, which at half a degree each is the same 5
    // degree turn as in the automatic case.
    m_perspective.m_fMoveScale = 2.0f;
    OxaMouseState state;
    m_sysApp.Hold(true, false, false);
    m_perspective.LeftButtonDown(5, 5, &state, true);
    bool bRebase = false;
    m_perspective.MouseMove(10, 5, 5, 0, &state, true, &bRebase);
    EXPECT_TRUE(bRebase);
    EXPECT_TRUE(m_perspective.m_bDragged);
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(9.9619f, -0.8716f, 0), c_fPoseTolerance);
    m_perspective.LeftButtonUp(10, 5, &state, true);
    EXPECT_FALSE(m_perspective.m_bLeftButtonDown);

    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    m_perspective.MouseWheel(5, 5, 120, &state, true);
    // One wheel step of 120 adds 12 %, 10 to 11.2; the move scale of 2 does not double it.
    EXPECT_NEAR(PoseOf(Camera()).m_vecPosition.x, 11.2f, c_fPoseTolerance);

    m_perspective.ApplySceneScale(0.5f);
    // Scaling the scene by half brings the camera in with it, 11.2 to 5.6.
    EXPECT_NEAR(PoseOf(Camera()).m_vecPosition.x, 5.6f, c_fPoseTolerance);
}

// The two display systems have separate owners and models, so the pose can only travel through the
// global clipboard. Position, orientation and pivot all have to arrive: with the pivot left
// behind, the next rotation would orbit the wrong point.
TEST_F(PerspectiveTest, ACameraCopiedInOneWindowPastesInAnother)
{
    CViewTestOwner firstOwner;
    C3dDisplaySystem first(&firstOwner, &firstOwner.GetModel());
    CViewTestOwner secondOwner;
    C3dDisplaySystem second(&secondOwner, &secondOwner.GetModel());
    auto* pFrom = dynamic_cast<CPerspective*>(first.m_apProjections[2]);
    auto* pTo = dynamic_cast<CPerspective*>(second.m_apProjections[2]);
    ASSERT_NE(pFrom, nullptr);
    ASSERT_NE(pTo, nullptr);
    pFrom->m_pCamera->SetTranslation(OxaVec3(3, -7, 2));
    pFrom->m_pCamera->GetNavigation()->SetPivotAndApply(OxaVec3(1, 2, 0.5f));
    EXPECT_FALSE(pTo->CanPasteCamera());
    pFrom->CopyCamera();
    EXPECT_TRUE(pTo->CanPasteCamera());
    // Zeroes the redraw count, so that the single request below is the paste's own.
    m_sysApp.Clear();
    pTo->PasteCamera();
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_VEC_NEAR(PoseOf(*pTo->m_pCamera).m_vecPosition, OxaVec3(3, -7, 2), c_fPoseTolerance);
    EXPECT_VEC_NEAR(PoseOf(*pTo->m_pCamera).m_vecBack, PoseOf(*pFrom->m_pCamera).m_vecBack, 1e-5f);
    EXPECT_EQ(pTo->m_pCamera->GetNavigation()->GetPivot(), OxaVec3(1, 2, 0.5f));
}

TEST_F(PerspectiveTest, ResetReturnsToTheLoadedCameraAndSaveRestoreKeepsOneMore)
{
    // A second view is used only to produce XML with a known camera, leaving the tested view
    // without one until it loads.
    CPerspective source(&m_grid, &m_view);
    source.m_pCamera->SetTranslation(OxaVec3(6, 1, 2));
    source.m_pCamera->GetNavigation()->SetPivotAndApply(OxaVec3(0, 1, 1));
    // A model file without a camera element: reported, nothing to reset to.
    Load(m_perspective, "<Projection/>");
    EXPECT_FALSE(m_perspective.CanResetCamera());
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>{"<error>3D view: Failed to find child node 'Camera'\n"}));

    // Loading moves the camera at once and also keeps the loaded pose as the target for
    // ResetCamera.
    Load(m_perspective, Save(source));
    ASSERT_TRUE(m_perspective.CanResetCamera());
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(6, 1, 2), c_fPoseTolerance);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3(0, 1, 1));

    m_perspective.SaveCamera();
    LookFrom(OxaVec3(-3, -3, 9), OxaVec3(2, 2, 2));
    // The camera is now at (-3, -3, 9). If writing the file replaced the reset target, the reset
    // below would stay there instead of returning to (6, 1, 2).
    Save(m_perspective); // saving does not change the loaded camera
    m_sysApp.Clear();
    m_perspective.ResetCamera();
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(6, 1, 2), c_fPoseTolerance);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3(0, 1, 1));

    // Moved away again, so that the restore has something to undo.
    LookFrom(OxaVec3(-3, -3, 9), OxaVec3(2, 2, 2));
    ASSERT_TRUE(m_perspective.HasSavedCamera());
    m_perspective.RestoreSavedCamera();
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(6, 1, 2), c_fPoseTolerance);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3(0, 1, 1));
}

TEST_F(PerspectiveTest, TheSavedCameraTravelsWithTheModelFile)
{
    LookFrom(OxaVec3(4, 5, 6), OxaVec3(1, 0, 0));
    m_perspective.SaveCamera();
    // The current and the saved camera get different poses, so a mix-up of the two elements on
    // loading would show in the positions checked below.
    LookFrom(OxaVec3(-8, 1, 1), OxaVec3());
    const std::string strText = Save(m_perspective);
    // Fixes the order of the elements in the file: the background flag before the camera, the
    // special attributes before the saved camera.
    EXPECT_LT(strText.find("m_bShowBackground"), strText.find("<Camera>"));
    EXPECT_LT(strText.find("Special_Camera_Attributes"), strText.find("<SavedCamera>"));

    CPerspective loaded(&m_grid, &m_view);
    Load(loaded, strText);
    ASSERT_TRUE(loaded.HasSavedCamera());
    EXPECT_VEC_NEAR(PoseOf(*loaded.m_pCamera).m_vecPosition, OxaVec3(-8, 1, 1), c_fPoseTolerance);
    loaded.RestoreSavedCamera();
    EXPECT_VEC_NEAR(PoseOf(*loaded.m_pCamera).m_vecPosition, OxaVec3(4, 5, 6), c_fPoseTolerance);
    EXPECT_EQ(loaded.m_pCamera->GetNavigation()->GetPivot(), OxaVec3(1, 0, 0));

    // A short saved value leaves what the view had.
    CPerspective damaged(&m_grid, &m_view);
    // The text is far too short for sixteen matrix elements. The element's presence still marks a
    // camera as saved, while the matrix keeps the 1 in its first element and the pivot stays at
    // zero.
    Load(damaged, "<Projection><SavedCamera><m_matSavedCamera>AAAA</m_matSavedCamera></SavedCamera></Projection>");
    EXPECT_TRUE(damaged.HasSavedCamera());
    EXPECT_EQ(damaged.m_matSavedCamera[0], 1.0f);
    EXPECT_EQ(damaged.m_vecSavedPivot, OxaVec3());
}

TEST_F(PerspectiveTest, AnUndoRestoreWritesAndReadsOnlyTheSharedElements)
{
    LookFrom(OxaVec3(4, 5, 6), OxaVec3(1, 0, 0));
    m_perspective.SaveCamera();
    // Written before the restoring flag goes on, so this text does contain the camera elements
    // that the load further down has to ignore.
    const std::string strFull = Save(m_perspective);
    m_sysApp.m_bRestoring = true;
    m_perspective.SetExtents(OxaBox(OxaVec3(-2, -2, -2), OxaVec3(3, 3, 3)));
    const std::string strShared = Save(m_perspective);
    // No element with Camera in its name may appear, which covers the current camera, the saved
    // one and the special attributes alike. The extents are still written.
    EXPECT_EQ(strShared.find("Camera"), std::string::npos);
    EXPECT_NE(strShared.find("m_boxExtents_m_vecMax_0>3<"), std::string::npos);

    CPerspective restored(&m_grid, &m_view);
    restored.m_pCamera->SetTranslation(OxaVec3(9, 9, 9));
    // Even with camera elements in the text, an undo leaves the view where the user has it, at (9,
    // 9, 9), and creates neither a reset target nor a saved camera.
    Load(restored, strFull);
    EXPECT_FALSE(restored.CanResetCamera());
    EXPECT_FALSE(restored.HasSavedCamera());
    EXPECT_EQ(PoseOf(*restored.m_pCamera).m_vecPosition, OxaVec3(9, 9, 9));
    // During a restore the camera is not looked for, so the message about a missing child node
    // must not appear.
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(PerspectiveTest, TheGridReachesTheNextWholeStepBeyondHalfTheLongestSide)
{
    struct SCase
    {
            OxaBox m_box;
            int m_nSpacing;
            // Multiplied by the spacing, this gives the step of the grid.
            float m_fDensity;
            float m_fHalf;
    };
    // Half of 7 is 3.5 and the next multiple of 2 is 4. Half of 8 is exactly 4, yet the result is
    // 6, since the grid must reach beyond the box. A side of 5 with a step of 5 * 0.5 = 2.5
    // likewise goes from 2.5 to 5. Spacing 0 has no step and gives the plain half, 3.5, and an
    // empty box gives one step.
    const SCase aCases[] = {{OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 2, 7)), 1, 2.0f, 4.0f},
                            {OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 2, 8)), 1, 2.0f, 6.0f},
                            {OxaBox(OxaVec3(-3, 0, 0), OxaVec3(2, 1, 1)), 5, 0.5f, 5.0f},
                            {OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 2, 7)), 0, 2.0f, 3.5f},
                            {OxaBox(), 1, 1.0f, 1.0f}};
    for (const SCase& c : aCases)
        EXPECT_FLOAT_EQ(PerspectiveGridHalfSize(c.m_box, c.m_nSpacing, c.m_fDensity), c.m_fHalf)
            << c.m_nSpacing << " " << c.m_fDensity << " " << c.m_box.m_vecMax.z;
}

TEST_F(PerspectiveTest, ADroppedCameraLooksFromTheEyeAlongTheViewDirection)
{
    struct SCase
    {
            const char* m_szName;
            OxaVec3 m_vecDirection;
            OxaVec3 m_vecUp;
    };
    const OxaVec3 vecDirection = OxaVec3(0.3f, 0.8f, -0.5f).Normalized();
    // The part of +z at right angles to the view direction, which is the up axis of a camera
    // without roll.
    const OxaVec3 vecUp = Cross(Cross(vecDirection, OxaVec3(0, 0, 1)), vecDirection).Normalized();
    const OxaVec3 vecTilted = Cross(vecDirection, OxaVec3(0.2f, -0.4f, 0.9f)).Normalized(); // a rolled camera
    // The last three are half turns: about z for -Y, about the view direction for upside down, and
    // about x for both together. Opposite directions have no single shortest rotation between
    // them, so these are the cases where building the orientation from the direction alone breaks
    // down.
    const SCase aCases[] = {{"level", vecDirection, vecUp},
                            {"rolled", vecDirection, vecTilted},
                            {"exactly along -Y", OxaVec3(0, -1, 0), OxaVec3(0, 0, 1)},
                            {"upside down", OxaVec3(0, 1, 0), OxaVec3(0, 0, -1)},
                            {"looking down -Y upside down", OxaVec3(0, -1, 0), OxaVec3(0, 0, -1)}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CSceneCamera camera(nullptr);
        // Starts on another type, so the 0 checked below must have been set by the drop.
        camera.m_pType->SetInt(1);
        // The drop reads its pose and lens from this struct, so the values are written here and
        // the view's own camera is not moved.
        m_view.m_vecCameraPosition = OxaVec3(2, -9, 4);
        m_view.m_vecViewDirection = c.m_vecDirection;
        m_view.m_vecCameraUp = c.m_vecUp;
        m_view.m_fFieldOfView = 38.0f;
        m_view.m_fClipNear = 0.5f;
        m_view.m_fClipFar = 250.0f;
        // Without this, redraws counted in earlier cases could satisfy the check below.
        m_sysApp.Clear();
        m_perspective.DropCamera(&camera, OxaBox());
        EXPECT_EQ(camera.GetName(), "Dropped perspective camera");
        EXPECT_EQ(camera.m_pType->GetInt(), 0);
        // 38, 0.5 and 250 are exact in binary, so they survive the step from float to double and
        // can be compared without a tolerance.
        EXPECT_EQ(camera.m_pFieldOfView->GetFloat(), 38.0);
        EXPECT_EQ(camera.m_pNear->GetFloat(), 0.5);
        EXPECT_EQ(camera.m_pFar->GetFloat(), 250.0);
        EXPECT_TRUE(camera.IsSelected());
        // The drop asks for a redraw, and so does the camera when it applies its new settings.
        EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1);
        // Local +Y is the view direction, local +Z the view's up axis.
        const SCameraPose pose = PoseOf(camera);
        EXPECT_EQ(pose.m_vecPosition, OxaVec3(2, -9, 4));
        // The pose names its axes for a view camera, with up for local Y and back for local Z. The
        // scene camera looks along its local Y, so up is compared with the direction and back with
        // the up axis.
        EXPECT_VEC_NEAR(pose.m_vecUp, c.m_vecDirection, 1e-5f);
        EXPECT_VEC_NEAR(pose.m_vecBack, c.m_vecUp, 1e-5f);
    }
}
