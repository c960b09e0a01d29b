// The three camera navigations on a perspective camera: the standard orbit (rotate, wheel, zoom, Shift dolly, pan,
// request flags, pivot at origin, Apply, framing), the trackball and the traveler, the shared state and its XML, and
// the poses the camera's transform gives back. Poses are checked against their geometry: the distance to the pivot,
// the height, and the camera still looking at the pivot.
#include "tree_window/3d_display_system/Navigation.h"
#include "NavigationTestKit.h"
#include "XmlText.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/StandardNavigation.h"
#include "tree_window/3d_display_system/TrackballNavigation.h"
#include "tree_window/3d_display_system/TravelerNavigation.h"
#include "tree_window/TreeViewStatics.h"

#include <cmath>
#include <memory>

namespace
{
class NavigationTest : public ::testing::Test
{
    protected:
        ~NavigationTest() override
        {
            g_bReversePanning = false;
            g_bReverseRotating = false;
            g_bReverseZooming = false;
        }
        // The camera at the position, turned by the standard navigation to look level at the pivot.
        void LookFrom(const OxaVec3& vecPosition, const OxaVec3& vecPivot)
        {
            m_camera.SetTranslation(vecPosition);
            CStandardNavigation look(&m_camera);
            look.SetPivotAndApply(vecPivot);
            Navigation().SetPivot(vecPivot);
            Navigation().m_vecCameraToPivot = vecPosition - vecPivot;
        }
        CNavigation& Navigation() { return *m_camera.GetNavigation(); }
        // Switches the camera's navigation type through its property.
        void UseType(int nType)
        {
            m_camera.m_pNavigationType->SetInt(nType);
            m_camera.RunChangePass();
            ASSERT_EQ(Navigation().GetType(), nType);
        }
        bool Drag(float fDx, float fDy, OxaMouseState* pState = nullptr)
        {
            bool bMoved = false;
            OxaMouseState state;
            m_camera.OnMouseMove(pState != nullptr ? pState : &state, &bMoved, fDx, fDy);
            return bMoved;
        }
        float Distance() { return (PoseOf(m_camera).m_vecPosition - Navigation().GetPivot()).Length(); }
        // The camera's back axis points from the pivot to the camera.
        void ExpectLooksAtPivot()
        {
            const SCameraPose pose = PoseOf(m_camera);
            EXPECT_VEC_NEAR(pose.m_vecBack, (pose.m_vecPosition - Navigation().GetPivot()).Normalized(),
                            c_fPoseTolerance);
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        C3dCamera m_camera;
};
} // namespace

TEST_F(NavigationTest, RotateDragsOrbitThePivotAboutTheVerticalAndTheRightAxis)
{
    struct SCase
    {
            float m_fDx;
            float m_fDy;
            bool m_bReverse;
            OxaVec3 m_vecExpected;
    };
    const SCase aCases[] = {{10, 0, false, OxaVec3(9.9619f, -0.8716f, 0)},
                            {0, 10, false, OxaVec3(9.9619f, 0, -0.8716f)},
                            {10, 0, true, OxaVec3(9.9619f, 0.8716f, 0)},
                            // a quarter turn, then the tilt about the right axis the turn left
                            {180, 20, false, OxaVec3(0, -9.8481f, -1.7365f)}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fDx << " " << c.m_fDy << " " << c.m_bReverse);
        LookFrom(OxaVec3(10, 0, 0), OxaVec3());
        g_bReverseRotating = c.m_bReverse;
        m_sysApp.Hold(true, false, false);
        EXPECT_TRUE(Drag(c.m_fDx, c.m_fDy));
        EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, c.m_vecExpected, c_fPoseTolerance);
        ExpectLooksAtPivot();
    }
}

TEST_F(NavigationTest, ARotateDragTurnsAnyPoseAboutTheWorldVertical)
{
    // Neither pose nor pivot about a principal axis: a sideways drag keeps the height and the distance and turns the
    // camera's bearing from the pivot by exactly the drag times the rotation scale.
    const OxaVec3 vecPivot(1, 2, 3);
    LookFrom(OxaVec3(4, -2, 5), vecPivot);
    const float fDistance = Distance();
    m_sysApp.Hold(true, false, false);
    ASSERT_TRUE(Drag(20, 0));
    const OxaVec3 vecOffset = PoseOf(m_camera).m_vecPosition - vecPivot;
    EXPECT_NEAR(vecOffset.z, 2.0f, c_fPoseTolerance);
    EXPECT_NEAR(vecOffset.Length(), fDistance, c_fPoseTolerance);
    const float fTurn = std::atan2(vecOffset.y, vecOffset.x) - std::atan2(-4.0f, 3.0f);
    EXPECT_NEAR(fTurn * 57.295776f, -10.0f, 1e-3f);
    ExpectLooksAtPivot();
    EXPECT_NEAR(PoseOf(m_camera).m_vecRight.z, 0.0f, c_fPoseTolerance); // still level

    // A drag upwards tilts it about its right axis: the camera sinks below its old height.
    ASSERT_TRUE(Drag(0, 10));
    EXPECT_LT(PoseOf(m_camera).m_vecPosition.z, 5.0f - 0.1f);
    EXPECT_NEAR(Distance(), fDistance, c_fPoseTolerance);
    ExpectLooksAtPivot();
}

TEST_F(NavigationTest, TheWheelDolliesByTwelvePercentAStepWhichTheSchemesAndTheReversePreferenceSwap)
{
    struct SCase
    {
            int m_nScheme;
            bool m_bReverse;
            int16_t m_nDelta;
            float m_fDistance;
    };
    const SCase aCases[] = {{0, false, 120, 11.2f}, {0, false, -120, 8.8f}, {1, false, 120, 8.8f},
                            {2, false, 120, 8.8f},  {1, true, 120, 11.2f},  {0, true, 120, 8.8f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nScheme << " " << c.m_bReverse << " " << c.m_nDelta);
        LookFrom(OxaVec3(10, 0, 0), OxaVec3());
        Navigation().m_fLongestExtent = 10.0f;
        m_sysApp.m_nControlScheme = c.m_nScheme;
        g_bReverseZooming = c.m_bReverse;
        OxaMouseState state;
        m_camera.OnMouseWheel(&state, c.m_nDelta);
        EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(c.m_fDistance, 0, 0), c_fPoseTolerance);
        EXPECT_VEC_NEAR(Navigation().m_vecCameraToPivot, OxaVec3(c.m_fDistance, 0, 0), c_fPoseTolerance);
    }
}

TEST_F(NavigationTest, ZoomDragsDollyTheCameraOrCarryThePivotAlong)
{
    struct SCase
    {
            const char* m_szName;
            int m_nScheme;
            bool m_abHeld[6]; // left, middle, right, Alt, Shift, Control
            float m_fDx;
            float m_fDy;
            float m_fDistance;   // camera to pivot afterwards
            float m_fPivotShift; // the pivot's move along the back axis (+X)
    };
    const SCase aCases[] = {
        {"left and middle", 0, {true, true, false, false, false, false}, 0, 10, 11.0f, 0},
        {"stops at a thousandth of the extent", 0, {true, true, false, false, false, false}, 0, -150, 0.01f, 0},
        {"Shift carries the pivot along back", 0, {true, true, false, false, true, false}, 0, 10, 10.0f, 2.75f},
        {"Alt and Shift with the left button zoom", 0, {true, false, false, true, true, false}, 0, 10, 11.0f, 0},
        {"scheme 1 zooms by dy - dx", 1, {false, false, true, true, false, false}, 10, 0, 9.0f, 0},
        {"scheme 2 turns the direction", 2, {false, true, false, true, false, true}, 0, 10, 9.0f, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        LookFrom(OxaVec3(10, 0, 0), OxaVec3());
        Navigation().m_fLongestExtent = 10.0f;
        Navigation().m_fTranslationScale = 1.0f;
        m_sysApp.m_nControlScheme = c.m_nScheme;
        m_sysApp.Hold(c.m_abHeld[0], c.m_abHeld[1], c.m_abHeld[2], c.m_abHeld[3], c.m_abHeld[4], c.m_abHeld[5]);
        EXPECT_TRUE(Drag(c.m_fDx, c.m_fDy));
        EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(c.m_fPivotShift, 0, 0), c_fPoseTolerance);
        EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(c.m_fPivotShift + c.m_fDistance, 0, 0),
                        c_fPoseTolerance);
    }
}

TEST_F(NavigationTest, PanDragsSlidePivotAndCameraInTheViewPlane)
{
    struct SCase
    {
            const char* m_szName;
            bool m_bAltLeft;
            bool m_bReverse;
            float m_fLongest;
            float m_fShift; // along +Y, the camera's right axis
    };
    const SCase aCases[] = {{"middle button", false, false, 10, -2.75f},
                            {"Alt and the left button", true, false, 10, -2.75f},
                            {"reversed", false, true, 10, 2.75f},
                            {"no extent", false, false, 0, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        LookFrom(OxaVec3(10, 0, 0), OxaVec3());
        Navigation().m_fLongestExtent = c.m_fLongest;
        Navigation().m_fTranslationScale = 1.0f;
        g_bReversePanning = c.m_bReverse;
        m_sysApp.Hold(c.m_bAltLeft, !c.m_bAltLeft, false, c.m_bAltLeft);
        EXPECT_TRUE(Drag(10, 0));
        EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(0, c.m_fShift, 0), c_fPoseTolerance);
        EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(10, c.m_fShift, 0), c_fPoseTolerance);
    }

    // Up the screen moves the view up: pivot and camera go down.
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    Navigation().m_fLongestExtent = 10;
    Navigation().m_fTranslationScale = 1.0f;
    m_sysApp.Hold(false, true, false);
    ASSERT_TRUE(Drag(0, 10));
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(0, 0, -2.75f), c_fPoseTolerance);
}

TEST_F(NavigationTest, TheRequestFlagsDragWithoutButtonsAndNoGestureOnlyReseatsTheCamera)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    Navigation().m_fLongestExtent = 10.0f;
    Navigation().m_fTranslationScale = 1.0f;
    OxaMouseState rotate;
    rotate.m_bRequestRotate = true;
    EXPECT_TRUE(Drag(10, 0, &rotate));
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(9.9619f, -0.8716f, 0), c_fPoseTolerance);

    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    OxaMouseState pan;
    pan.m_bRequestPan = true;
    EXPECT_TRUE(Drag(10, 0, &pan));
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(0, -2.75f, 0), c_fPoseTolerance);

    // A right drag in scheme 0 forms no gesture: nothing counts as moved, the camera is only put back on its view
    // axis at its distance (here it stood off the axis).
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    m_camera.SetTranslation(OxaVec3(10, 1, 0));
    m_sysApp.Hold(false, false, true);
    EXPECT_FALSE(Drag(10, 10));
    EXPECT_NEAR(PoseOf(m_camera).m_vecPosition.y, 0.0f, c_fPoseTolerance);
    EXPECT_NEAR(Distance(), std::sqrt(101.0f), c_fPoseTolerance);
}

TEST_F(NavigationTest, WithThePivotAtTheOriginPanningHasNoLastingEffect)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3(0, 3, 0));
    Navigation().SetMode(true);
    Navigation().m_fLongestExtent = 10.0f;
    m_sysApp.Hold(false, true, false);
    EXPECT_TRUE(Drag(10, 0));
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3());
    EXPECT_NEAR(Distance(), 10.0f, c_fPoseTolerance);
}

TEST_F(NavigationTest, ApplyTurnsTheCameraWhereItStandsToLookLevelAtThePivot)
{
    m_camera.SetTranslation(OxaVec3(3, 4, -5));
    Navigation().SetPivotAndApply(OxaVec3(1, 1, 1));
    const SCameraPose pose = PoseOf(m_camera);
    EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(3, 4, -5), c_fPoseTolerance);
    EXPECT_VEC_NEAR(pose.m_vecBack, OxaVec3(2, 3, -6) / 7.0f, c_fPoseTolerance);
    EXPECT_VEC_NEAR(Navigation().m_vecCameraToPivot, OxaVec3(2, 3, -6), c_fPoseTolerance);
    EXPECT_NEAR(pose.m_vecRight.z, 0.0f, c_fPoseTolerance);
    EXPECT_GT(pose.m_vecUp.z, 0.0f);
    EXPECT_NEAR(Dot(Cross(pose.m_vecRight, pose.m_vecUp), pose.m_vecBack), 1.0f, c_fPoseTolerance);

    // Straight above the pivot there is no bearing: the camera looks along -X.
    m_camera.SetTranslation(OxaVec3(1, 1, 9));
    Navigation().Apply();
    const SCameraPose above = PoseOf(m_camera);
    EXPECT_VEC_NEAR(above.m_vecRight, OxaVec3(0, 1, 0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(above.m_vecUp, OxaVec3(0, 0, 1), c_fPoseTolerance);
    EXPECT_VEC_NEAR(above.m_vecBack, OxaVec3(1, 0, 0), c_fPoseTolerance);

    // SetPivot alone does not move the camera.
    Navigation().SetPivot(OxaVec3(7, 7, 7));
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(1, 1, 9), c_fPoseTolerance);
}

TEST_F(NavigationTest, StandardFramingLooksFromTwoLongestSidesAlongTheCamerasOrientation)
{
    const OxaBox box(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 4));
    // Without rotation (as a matrix leaves it, and as a new camera has it) the default diagonal view.
    for (bool bFromMatrix : {true, false})
    {
        SCOPED_TRACE(bFromMatrix ? "identity matrix" : "new camera");
        C3dCamera camera;
        if (bFromMatrix)
            camera.SetMatrix(OxaMatrix4());
        camera.FrameBox(box, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
        const SCameraPose pose = PoseOf(camera);
        EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(-5.6569f, -5.6569f, 2), c_fPoseTolerance);
        EXPECT_VEC_NEAR(-pose.m_vecBack, OxaVec3(0.70710677f, 0.70710677f, 0), c_fPoseTolerance);
        const CNavigation& navigation = *camera.GetNavigation();
        EXPECT_VEC_NEAR(navigation.GetPivot(), OxaVec3(0, 0, 2), c_fPoseTolerance);
        EXPECT_FLOAT_EQ(navigation.m_fTranslationScale, 0.04f);
        EXPECT_FLOAT_EQ(navigation.m_fRotationScale, 0.5f);
        EXPECT_FLOAT_EQ(navigation.m_fLongestExtent, 4.0f);
    }

    // A rotated camera keeps its orientation: turned 90 degrees about +X it looks along +Y.
    m_camera.GetTransformProperty(OxaTransform::eAxisX)->SetAsFloat(1.0);
    m_camera.GetTransformProperty(OxaTransform::eAxisY)->SetAsFloat(0.0);
    m_camera.GetTransformProperty(OxaTransform::eAxisZ)->SetAsFloat(0.0);
    m_camera.GetTransformProperty(OxaTransform::eAngle)->SetAsFloat(90.0);
    m_camera.FrameBox(box, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(0, -8, 2), c_fPoseTolerance);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecUp, OxaVec3(0, 0, 1), c_fPoseTolerance);

    // An empty box: longest extent 1, the camera on the pivot, nothing non-finite.
    m_camera.FrameBox(OxaBox(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(Navigation().m_fLongestExtent, 1.0f);
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.01f);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, Navigation().GetPivot(), c_fPoseTolerance);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3());
}

TEST_F(NavigationTest, TrackballDragsTurnAboutTheCamerasOwnAxesAndIgnoreTheRequestFlags)
{
    LookFrom(OxaVec3(10, 0, 10), OxaVec3());
    UseType(1);
    m_sysApp.Hold(true, false, false);
    EXPECT_TRUE(Drag(10, 0));
    const SCameraPose pose = PoseOf(m_camera);
    EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(9.9619f, -1.2326f, 9.9619f), c_fPoseTolerance);
    EXPECT_VEC_NEAR(pose.m_vecUp, OxaVec3(-0.70710677f, 0, 0.70710677f), c_fPoseTolerance);
    ExpectLooksAtPivot();

    m_sysApp.Hold(false, false, false);
    OxaMouseState rotate;
    rotate.m_bRequestRotate = true;
    EXPECT_FALSE(Drag(10, 0, &rotate));
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, pose.m_vecPosition, c_fPoseTolerance);

    // Shift alone carries pivot and camera along the view axis, also with the Alt that scheme 2's zoom needs.
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    Navigation().m_fLongestExtent = 10.0f;
    Navigation().m_fTranslationScale = 1.0f;
    m_sysApp.m_nControlScheme = 2;
    m_sysApp.Hold(false, true, false, true, true, true);
    EXPECT_TRUE(Drag(0, 10));
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(-2.75f, 0, 0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(7.25f, 0, 0), c_fPoseTolerance);
}

TEST_F(NavigationTest, TrackballApplyAndFramingKeepOrSetTheOrientation)
{
    // Neither a principal axis nor a level camera: Apply keeps the orientation exactly and restores the offset.
    OxaMatrix3 matTurn;
    matTurn.RotateAboutAxis(OxaVec3(1, 2, 3).Normalized(), 37.0f);
    SetPose(m_camera, matTurn.GetColumn(0), matTurn.GetColumn(1), matTurn.GetColumn(2), OxaVec3(5, 5, 5));
    UseType(1);
    Navigation().m_vecCameraToPivot = OxaVec3(10, 0, 0);
    Navigation().SetPivotAndApply(OxaVec3(1, 2, 3));
    const SCameraPose pose = PoseOf(m_camera);
    EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(11, 2, 3), c_fPoseTolerance);
    EXPECT_VEC_NEAR(pose.m_vecRight, matTurn.GetColumn(0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(pose.m_vecBack, matTurn.GetColumn(2), c_fPoseTolerance);
    Navigation().m_vecCameraToPivot = OxaVec3();
    Navigation().Apply();
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(1, 2, 3), c_fPoseTolerance);

    Navigation().SetPivot(OxaVec3(0, 0, 2));
    Navigation().FrameBox(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 4)), OxaVec3(0, 1, 0), OxaVec3(0, 0, 1));
    const SCameraPose framed = PoseOf(m_camera);
    EXPECT_VEC_NEAR(framed.m_vecPosition, OxaVec3(8, 0, 2), c_fPoseTolerance);
    EXPECT_VEC_NEAR(framed.m_vecRight, OxaVec3(0, 1, 0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(framed.m_vecUp, OxaVec3(0, 0, 1), c_fPoseTolerance);
    EXPECT_VEC_NEAR(framed.m_vecBack, OxaVec3(1, 0, 0), c_fPoseTolerance);
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.04f);
}

TEST_F(NavigationTest, TravelerDragsTurnWalkLookAndSlide)
{
    struct SCase
    {
            const char* m_szName;
            bool m_bLeft;
            bool m_bMiddle;
            bool m_bShift;
            float m_fDx;
            float m_fDy;
            OxaVec3 m_vecPosition;
            OxaVec3 m_vecBack;
    };
    const OxaVec3 vecLevel(1, 0, 0);
    const SCase aCases[] = {
        {"walk", true, false, false, 0, 10, OxaVec3(9.25f, 0, 0), vecLevel},
        {"turn", true, false, false, 10, 0, OxaVec3(10, 0, 0), OxaVec3(0.99905f, -0.04362f, 0)},
        {"slide sideways", false, true, false, 10, 0, OxaVec3(10, 0.375f, 0), vecLevel},
        {"slide up", false, true, false, 0, 10, OxaVec3(10, 0, 0.375f), vecLevel},
        {"look up", true, true, false, 0, 10, OxaVec3(10, 0, 0), OxaVec3(0.99905f, 0, -0.04362f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SetPose(m_camera, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0), OxaVec3(10, 0, 0));
        UseType(2);
        Navigation().m_fLongestExtent = 10.0f;
        Navigation().m_vecCameraToPivot = OxaVec3(4, 0, 0);
        Navigation().Apply();
        ASSERT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.075f);
        ASSERT_FLOAT_EQ(Navigation().m_fRotationScale, 0.25f);
        m_sysApp.Hold(c.m_bLeft, c.m_bMiddle, false, false, c.m_bShift);
        EXPECT_TRUE(Drag(c.m_fDx, c.m_fDy));
        const SCameraPose pose = PoseOf(m_camera);
        EXPECT_VEC_NEAR(pose.m_vecPosition, c.m_vecPosition, c_fPoseTolerance);
        EXPECT_VEC_NEAR(pose.m_vecBack, c.m_vecBack, c_fPoseTolerance);
        // The pivot rides at the look distance ahead.
        EXPECT_VEC_NEAR(Navigation().GetPivot(), pose.m_vecPosition - pose.m_vecBack * 4.0f, c_fPoseTolerance);
        m_camera.m_pNavigationType->SetInt(0);
        m_camera.RunChangePass();
    }

    // A right drag is no traveler gesture.
    UseType(2);
    const OxaVec3 vecBefore = PoseOf(m_camera).m_vecPosition;
    m_sysApp.Hold(false, false, true);
    EXPECT_FALSE(Drag(10, 10));
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, vecBefore, c_fPoseTolerance);
}

TEST_F(NavigationTest, ATravelerLookingDownWalksLevelAndSlidesAlongItsUpAxisWithShift)
{
    const float h = 0.70710677f;
    for (bool bShiftSlide : {false, true})
    {
        SetPose(m_camera, OxaVec3(0, 1, 0), OxaVec3(-h, 0, h), OxaVec3(h, 0, h), OxaVec3(10, 0, 10));
        UseType(2);
        Navigation().m_fLongestExtent = 10.0f;
        Navigation().Apply();
        m_sysApp.Hold(!bShiftSlide, bShiftSlide, false, false, bShiftSlide);
        EXPECT_TRUE(Drag(0, 10));
        EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition,
                        bShiftSlide ? OxaVec3(9.7348f, 0, 10.2652f) : OxaVec3(9.25f, 0, 10), c_fPoseTolerance);
        // No look distance yet: the pivot sits on the camera.
        EXPECT_VEC_NEAR(Navigation().GetPivot(), PoseOf(m_camera).m_vecPosition, c_fPoseTolerance);
        m_camera.m_pNavigationType->SetInt(0);
        m_camera.RunChangePass();
    }
}

TEST_F(NavigationTest, TheTravelerWheelTiltsTheViewAndFramingNeverLooksStraightDown)
{
    SetPose(m_camera, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0), OxaVec3(10, 0, 0));
    UseType(2);
    Navigation().m_vecCameraToPivot = OxaVec3(0, 0, 5);
    OxaMouseState state;
    m_camera.OnMouseWheel(&state, 120);
    const SCameraPose pose = PoseOf(m_camera);
    const OxaVec3 vecForward = -pose.m_vecBack;
    EXPECT_NEAR(std::asin(vecForward.z) * 57.295776f, 3.0f, 1e-3f);
    EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(10, 0, 0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(Navigation().GetPivot(), pose.m_vecPosition + vecForward * 5.0f, c_fPoseTolerance);

    Navigation().m_vecCameraToPivot = OxaVec3(3, 0, 4);
    Navigation().SetPivot(OxaVec3(0, 0, 2));
    Navigation().FrameBox(OxaBox(OxaVec3(-1, -1, 0), OxaVec3(1, 1, 4)), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0));
    const SCameraPose framed = PoseOf(m_camera);
    EXPECT_VEC_NEAR(framed.m_vecPosition, OxaVec3(0, -0.796f, 9.9603f), 1e-3f);
    EXPECT_NEAR(framed.m_vecRight.z, 0.0f, c_fPoseTolerance);
    // The box centre on the view axis, the pivot at the look distance on it.
    EXPECT_VEC_NEAR(framed.m_vecBack, (framed.m_vecPosition - OxaVec3(0, 0, 2)).Normalized(), c_fPoseTolerance);
    EXPECT_VEC_NEAR(Navigation().GetPivot(), framed.m_vecPosition - framed.m_vecBack * 5.0f, c_fPoseTolerance);
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.0075f * 4.0f);
}

TEST_F(NavigationTest, SwitchingTypesKeepsPivotAndSpeedsAndTheTravelerSetsItsOwn)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3(0, 0, 0));
    Navigation().m_fLongestExtent = 8.0f;
    Navigation().m_fTranslationScale = 0.3f;
    Navigation().m_fRotationScale = 0.7f;
    const OxaVec3 vecPosition = PoseOf(m_camera).m_vecPosition;

    UseType(1); // the trackball keeps the pose
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, vecPosition, c_fPoseTolerance);
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.3f);
    EXPECT_FLOAT_EQ(Navigation().m_fRotationScale, 0.7f);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3());

    UseType(2); // the traveler keeps the view and the distance to the pivot ahead
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.06f);
    EXPECT_FLOAT_EQ(Navigation().m_fRotationScale, 0.25f);
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(), c_fPoseTolerance);

    UseType(0); // and those speeds stay until the next framing
    EXPECT_FLOAT_EQ(Navigation().m_fTranslationScale, 0.06f);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, vecPosition, c_fPoseTolerance);

    for (int nType = 0; nType < 3; ++nType)
    {
        UseType(nType);
        EXPECT_FALSE(m_camera.IsAnimating()) << nType;
        std::unique_ptr<CNavigation> pClone(Navigation().Clone());
        EXPECT_EQ(pClone->GetType(), nType);
        EXPECT_EQ(pClone->GetPivot(), Navigation().GetPivot());
        EXPECT_EQ(pClone->m_fTranslationScale, Navigation().m_fTranslationScale);
        EXPECT_EQ(pClone->m_pCamera, &m_camera);
    }
}

TEST_F(NavigationTest, ScalingScalesPivotAndCameraPosition)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3(1, 2, 0));
    m_camera.ScaleNavigation(2.0f);
    EXPECT_VEC_NEAR(Navigation().GetPivot(), OxaVec3(2, 4, 0), c_fPoseTolerance);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(20, 0, 0), c_fPoseTolerance);
    ExpectLooksAtPivot();
}

TEST_F(NavigationTest, AStepThatWouldNotBeFiniteLeavesCameraAndPivot)
{
    LookFrom(OxaVec3(10, 0, 0), OxaVec3());
    Navigation().m_fLongestExtent = 10.0f;
    m_camera.m_pTranslationScale->SetAsFloat(FLT_MAX);
    m_sysApp.Hold(false, true, false);
    Drag(1e30f, 0);
    m_sysApp.Hold(true, true, false, false, true);
    Drag(0, 1e30f);
    EXPECT_EQ(Navigation().GetPivot(), OxaVec3());
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(10, 0, 0), c_fPoseTolerance);
}

TEST_F(NavigationTest, TheStateIsSavedInNineDigitsAndMissingOrDamagedValuesLoadAsDefaults)
{
    CStandardNavigation fresh(&m_camera);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Camera", "");
    fresh.SaveXml(xml);
    const std::string strText = xml.SaveToString();
    EXPECT_NE(strText.find("<m_boxExtents_min_0>3.40282347e+38</m_boxExtents_min_0>"), std::string::npos) << strText;
    EXPECT_NE(strText.find("<m_boxExtents_max_2>-3.40282347e+38</m_boxExtents_max_2>"), std::string::npos);
    EXPECT_LT(strText.find("m_vecPivot_2"), strText.find("m_boxExtents_min_0"));
    EXPECT_LT(strText.find("m_fLongestExtent"), strText.find("m_vecCameraToPivot_0"));

    CStandardNavigation saved(&m_camera);
    saved.SetPivot(OxaVec3(1.5f, -2, 3));
    saved.m_boxExtents = OxaBox(OxaVec3(-4, -5, -6), OxaVec3(7, 8, 9));
    saved.m_fTranslationScale = 0.125f;
    saved.m_fRotationScale = 0.3f;
    saved.m_fLongestExtent = 17;
    saved.m_vecCameraToPivot = OxaVec3(0.1f, 0.2f, 0.3f);
    OxaMasterXMLInterface roundTrip;
    roundTrip.NewDocument("Camera", "");
    saved.SaveXml(roundTrip);
    CTrackballNavigation loaded(&m_camera);
    loaded.LoadXml(*ParseXmlText(roundTrip.SaveToString()));
    EXPECT_EQ(loaded.GetPivot(), saved.GetPivot());
    EXPECT_EQ(loaded.m_boxExtents.m_vecMin, saved.m_boxExtents.m_vecMin);
    EXPECT_EQ(loaded.m_boxExtents.m_vecMax, saved.m_boxExtents.m_vecMax);
    EXPECT_EQ(loaded.m_fTranslationScale, 0.125f);
    EXPECT_EQ(loaded.m_fRotationScale, 0.3f);
    EXPECT_EQ(loaded.m_fLongestExtent, 17.0f);
    EXPECT_EQ(loaded.m_vecCameraToPivot, saved.m_vecCameraToPivot);

    // Nothing there, empty texts and values that are no finite numbers: the defaults.
    for (const char* szText : {"<Camera/>", "<Camera><m_vecPivot_0>nan</m_vecPivot_0><m_fLongestExtent>inf"
                                            "</m_fLongestExtent><m_boxExtents_min_1>1e39</m_boxExtents_min_1>"
                                            "<m_fRotationScale></m_fRotationScale></Camera>"})
    {
        SCOPED_TRACE(szText);
        loaded.LoadXml(*ParseXmlText(szText));
        EXPECT_EQ(loaded.GetPivot(), OxaVec3());
        EXPECT_EQ(loaded.m_boxExtents.m_vecMin, OxaVec3(-1, -1, -1));
        EXPECT_EQ(loaded.m_boxExtents.m_vecMax, OxaVec3(1, 1, 1));
        EXPECT_EQ(loaded.m_fTranslationScale, 1.0f);
        EXPECT_EQ(loaded.m_fRotationScale, 0.5f);
        EXPECT_EQ(loaded.m_fLongestExtent, 1.0f);
        EXPECT_EQ(loaded.m_vecCameraToPivot, OxaVec3());
    }
}

TEST_F(NavigationTest, PosesOffThePrincipalAxesRoundTripThroughTheTransform)
{
    // The camera's transform keeps a pose as translation and axis-angle properties; what it gives back must be the
    // pose that was written (column 3 the position), so that every step starts where the last one ended.
    const OxaVec3 aAxes[] = {OxaVec3(1, 2, 3), OxaVec3(-0.3f, 0.9f, -0.2f), OxaVec3(0.2f, -0.1f, -1.0f)};
    const float afAngles[] = {37.0f, 123.0f, 179.0f};
    for (int i = 0; i < 3; ++i)
    {
        OxaMatrix3 matTurn;
        matTurn.RotateAboutAxis(aAxes[i].Normalized(), afAngles[i]);
        const OxaVec3 vecPosition(1.0f + i, -2, 3.5f);
        SetPose(m_camera, matTurn.GetColumn(0), matTurn.GetColumn(1), matTurn.GetColumn(2), vecPosition);
        const SCameraPose pose = PoseOf(m_camera);
        EXPECT_VEC_NEAR(pose.m_vecRight, matTurn.GetColumn(0), 1e-5f);
        EXPECT_VEC_NEAR(pose.m_vecUp, matTurn.GetColumn(1), 1e-5f);
        EXPECT_VEC_NEAR(pose.m_vecBack, matTurn.GetColumn(2), 1e-5f);
        EXPECT_EQ(pose.m_vecPosition, vecPosition);
    }
}
