// The camera display objects: the perspective camera's properties, its navigation-type switch, field-of-view zoom,
// framing rules with and without a linked object, copying, view set-up and its XML; the demo camera's shots.
#include "NavigationTestKit.h"
#include "TestDisplayObject.h"
#include "XmlText.h"
#include "oxacommon/OxaFocalPoint.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/RandomTable.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/DemoCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/TreeViewStatics.h"

#include <cfloat>
#include <cmath>

namespace
{
// Exercises the perspective camera by changing its properties, feeding it mouse events held on the
// application object, and reading back the pose, navigation and printed messages. A navigation
// type, or a scale set through a property, reaches the navigation in RunChangePass, whereas the
// field of view and zoom handling are read straight from their properties. Tests that link the
// camera to a local object unlink it again, because that object is destroyed before the fixture's
// camera. The demo camera tests build their own application and steer the shots by setting the
// random index and the shot time directly.
class CameraObjects : public ::testing::Test
{
    protected:
        // The reverse preference is a global, so a test that turns it on would change the zoom
        // direction in later tests. Resetting it here also covers a test that ends early.
        ~CameraObjects() override { g_bReverseZooming = false; }
        // Drags with the left and middle actions of scheme 0 (with Alt the left action needs Shift too).
        void ZoomDrag(float fDy)
        {
            // The modifiers come from what the test held last, so a drag after a wheel event runs
            // under the same Alt and Control state as the wheel.
            m_sysApp.Hold(true, true, false, m_sysApp.m_bAlt, m_sysApp.m_bAlt, m_sysApp.m_bControl);
            OxaMouseState state;
            bool bMoved = false;
            m_camera.OnMouseMove(&state, &bMoved, 0, fDy);
        }
        // The property yields a double; narrowing it lets tests compare with float literals such
        // as 45.0f.
        float FieldOfView() { return float(m_camera.m_pFieldOfView->GetFloat()); }
        static std::string SaveCamera(C3dCamera& camera)
        {
            OxaMasterXMLInterface xml;
            // Both parts are written into one document, the general data first and the camera's
            // own element second, the order in which the round-trip test reads them back.
            xml.NewDocument("Camera", "");
            camera.SaveXml(xml);
            EXPECT_TRUE(camera.SaveCameraXml(xml));
            // SaveCameraXml must step back out of its child element, or whatever a caller writes
            // next would land inside it.
            EXPECT_EQ(xml.GetElementName(), "Camera");
            return xml.SaveToString();
        }

        // Members are built in this order and destroyed in reverse, so the camera is created and
        // torn down while the scope is alive.
        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        C3dCamera m_camera;
};
} // namespace

TEST_F(CameraObjects, ThePerspectiveCameraHasItsTwelvePropertiesInOrderWithTheirDefaults)
{
    const char* aszNames[] = {"Projection type", "Navigation type",     "Translation scale",
                              "Rotation scale",  "Grid size",           "Frozen",
                              "Color",           "Field of view",       "Icon size scale",
                              "Target",          "Look at focal point", "Handle zooming by"};
    // The comparison is by index, so inserting or reordering a property fails here even if each
    // name still exists.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m_camera.GetProperty(i)->GetName(), aszNames[i]) << i;
    EXPECT_EQ(m_camera.FindProperty("Transform:Scale:Uniform") != nullptr, true);
    EXPECT_EQ(m_camera.GetName(), "Camera");
    EXPECT_EQ(m_camera.GetClassName(), "Camera");
    EXPECT_EQ(m_camera.m_pNavigationType->GetInt(), 0);
    EXPECT_EQ(m_camera.m_pTranslationScale->GetFloat(), 1.0);
    EXPECT_EQ(m_camera.m_pRotationScale->GetFloat(), 1.0);
    EXPECT_EQ(m_camera.m_pGridSize->GetFloat(), 60.0);
    // Grey with full alpha, red in the lowest byte: 0xFF808080. The 255u keeps the shift into the
    // top bit unsigned, and the cast then gives the negative int that the property returns.
    EXPECT_EQ(m_camera.m_pColor->GetInt(), int(128 | 128 << 8 | 128 << 16 | 255u << 24));
    EXPECT_EQ(FieldOfView(), 45.0f);
    EXPECT_EQ(m_camera.m_pIconScale->GetFloat(), 1.0);
    EXPECT_EQ(m_camera.m_pZoomHandling->GetInt(), 0);
    // The extent is half the grid size: 60 / 2 = 30.
    EXPECT_EQ(m_camera.GetGridExtent(), 30.0f);
    EXPECT_EQ(m_camera.GetMovementMode(), 0);
    EXPECT_EQ(m_camera.GetNavigation()->GetType(), 0);
    EXPECT_EQ(m_camera.GetNavigationTypeProperty(), m_camera.m_pNavigationType);
    EXPECT_FALSE(m_camera.IsModelObject());
    EXPECT_TRUE(m_camera.IsSceneObject());
    EXPECT_FALSE(m_camera.IsAnimating());
    EXPECT_EQ(m_camera.GetBoundingBox().m_vecMin, OxaVec3());
    EXPECT_EQ(m_camera.GetBoundingBox().m_vecMax, OxaVec3());
    EXPECT_EQ(*m_camera.GetDisplayColor(), g_vecCameraColor);
    EXPECT_EQ(m_camera.GetPropertyTooltip(m_camera.m_pNavigationType), "Determines the type of mouse-based navigation");
    EXPECT_EQ(m_camera.GetPropertyTooltip(m_camera.m_pZoomHandling), "");
    EXPECT_TRUE(m_camera.IsActionProperty(m_camera.m_pLookAtButton));
    EXPECT_FALSE(m_camera.IsActionProperty(m_camera.m_pGridSize));

    std::vector<OxaProperty*> vecView;
    m_camera.GetViewProperties(vecView);
    EXPECT_EQ(vecView,
              (std::vector<OxaProperty*>{m_camera.m_pNavigationType, m_camera.m_pTranslationScale,
                                         m_camera.m_pRotationScale, m_camera.m_pGridSize, m_camera.m_pFieldOfView}));
    // The ranges: the field of view and the grid stay positive.
    m_camera.m_pFieldOfView->SetAsFloat(-5.0);
    // A negative angle is raised to the lower limit of 0.001, not to zero.
    EXPECT_FLOAT_EQ(FieldOfView(), 0.001f);
    m_camera.m_pGridSize->SetAsFloat(-5.0);
    EXPECT_EQ(m_camera.GetGridExtent(), 0.0f);
    m_camera.m_pMovementLock->SetInt(7);
    // 7 is cut to the last mode, 2. The lock is read straight from its property, with no change
    // pass.
    EXPECT_EQ(m_camera.GetMovementMode(), 2);
    m_camera.m_pProjectionType->SetInt(1);
    // The projection mode is checked after a change pass, unlike the movement mode above.
    m_camera.RunChangePass();
    EXPECT_EQ(m_camera.GetProjectionMode(), 1);
}

TEST_F(CameraObjects, AnUnknownNavigationTypeIsReportedOnceAndKeepsTheNavigation)
{
    CNavigation* pNavigation = m_camera.GetNavigation();
    m_camera.SwitchNavigation(5);
    m_camera.SwitchNavigation(5);
    EXPECT_EQ(m_camera.GetNavigation(), pNavigation);
    // The unknown number is remembered although no navigation was made for it. The second call
    // therefore sees no change of type and prints nothing.
    EXPECT_EQ(m_camera.m_nCurrentNavigationType, 5);
    EXPECT_EQ(m_sysApp.GetPrints(),
              (std::vector<std::string>{"<error>Camera - Default reached in C3dCamera::Calculate( ) [5]\n<flush>"}));

    // Through the property the type stays within its items; the same type again changes nothing.
    m_camera.m_pNavigationType->SetInt(9);
    m_camera.RunChangePass();
    // 9 is clamped to the last item, 2. That differs from the remembered 5, so the change pass
    // makes a new navigation, and the pointer has to be fetched again below.
    EXPECT_EQ(m_camera.GetNavigation()->GetType(), 2);
    pNavigation = m_camera.GetNavigation();
    m_camera.m_pNavigationType->SetInt(2);
    m_camera.RunChangePass();
    // The same pointer shows that the navigation was kept, not rebuilt with the same type.
    EXPECT_EQ(m_camera.GetNavigation(), pNavigation);

    // A change of the scales alone reaches the navigation's copy of them.
    m_camera.m_pTranslationScale->SetAsFloat(3.0);
    m_camera.m_pRotationScale->SetAsFloat(0.5);
    m_camera.RunChangePass();
    EXPECT_EQ(m_camera.GetNavigation()->m_fCameraTranslationScale, 3.0f);
    EXPECT_EQ(m_camera.GetNavigation()->m_fCameraRotationScale, 0.5f);
}

TEST_F(CameraObjects, ZoomingByTheFieldOfViewStepsWithAltAndControl)
{
    m_camera.m_pZoomHandling->SetInt(1);
    struct SCase
    {
            bool m_bAlt;
            bool m_bControl;
            float m_fChange;
    };
    // One wheel notch of 120 changes the angle by 4.8 degrees. Alt multiplies the step by 4
    // (19.2), Control divides it by 4 (1.2), and both together cancel out.
    const SCase aCases[] = {{false, false, 4.8f}, {true, false, 19.2f}, {false, true, 1.2f}, {true, true, 4.8f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bAlt << c.m_bControl);
        // Each case starts from 45 again, since the changes would otherwise add up.
        m_camera.m_pFieldOfView->SetAsFloat(45.0);
        m_sysApp.Hold(false, false, false, c.m_bAlt, false, c.m_bControl);
        OxaMouseState state;
        m_camera.OnMouseWheel(&state, 120);
        EXPECT_NEAR(FieldOfView(), 45.0f + c.m_fChange, 1e-4f);
        // The zoom drag changes it by dy times the same step (times the translation scale).
        m_camera.m_pFieldOfView->SetAsFloat(45.0);
        ZoomDrag(2.0f);
        // Dividing by 4.8 leaves the modifier's factor of 1, 4 or 0.25. A drag of 2 with Alt
        // therefore adds 8 degrees and ends at 53.
        EXPECT_NEAR(FieldOfView(), 45.0f + 2.0f * c.m_fChange / 4.8f, 1e-4f);
    }
    // The camera itself does not move, and the reverse preference turns the direction.
    EXPECT_EQ(PoseOf(m_camera).m_vecPosition, OxaVec3());
    g_bReverseZooming = true;
    m_camera.m_pFieldOfView->SetAsFloat(45.0);
    m_sysApp.Hold(false, false, false);
    OxaMouseState state;
    m_camera.OnMouseWheel(&state, 120);
    // The same notch now subtracts: 45 - 4.8 = 40.2.
    EXPECT_NEAR(FieldOfView(), 40.2f, 1e-4f);
    for (int i = 0; i < 20; ++i)
        m_camera.OnMouseWheel(&state, 120);
    // Twenty more notches would lead to 40.2 - 96 = -55.8, so the angle stops at its lower limit.
    EXPECT_FLOAT_EQ(FieldOfView(), 0.001f);

    // A plain left drag still navigates.
    m_camera.SetTranslation(OxaVec3(10, 0, 0));
    m_camera.GetNavigation()->Apply();
    m_sysApp.Hold(true, false, false);
    bool bMoved = false;
    m_camera.OnMouseMove(&state, &bMoved, 10, 0);
    EXPECT_TRUE(bMoved);
    // A drag of 10 turns the camera 5 degrees about the origin: (10 cos 5, -10 sin 5, 0). The
    // distance stays 10, so field-of-view zooming takes over the zoom actions and leaves orbiting
    // alone.
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecPosition, OxaVec3(9.9619f, -0.8716f, 0), c_fPoseTolerance);
}

TEST_F(CameraObjects, FramingWidensTheBoxByTheFactorAndPutsThePivotAtItsCentre)
{
    m_camera.SetMatrix(OxaMatrix4());
    m_camera.FrameBox(OxaBox(OxaVec3(1, 1, 0), OxaVec3(3, 2, 2)), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 2.0f);
    const CNavigation& navigation = *m_camera.GetNavigation();
    EXPECT_VEC_NEAR(navigation.GetPivot(), OxaVec3(2, 1.5f, 1), c_fPoseTolerance);
    EXPECT_FLOAT_EQ(navigation.m_fLongestExtent, 4.0f); // the 2 x 1 x 2 box doubled
    // The eye stands back from the pivot against the viewing direction by the extent times the
    // square root of 2: 4 * 1.414 = 5.657, which puts x at 2 - 5.657 = -3.657.
    EXPECT_NEAR(PoseOf(m_camera).m_vecPosition.x, 2.0f - 8.0f * 0.70710677f, c_fPoseTolerance);

    // An invalid box frames the origin.
    m_camera.FrameBox(OxaBox(), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    EXPECT_EQ(navigation.GetPivot(), OxaVec3());
}

TEST_F(CameraObjects, ALinkedCameraFramesACubeAroundItsObjectAndLooksAtTheObjectsBox)
{
    CTestDisplayObject parent("parent");
    parent.SetBoundingBox(OxaBox(OxaVec3(1, 1, 1), OxaVec3(3, 3, 5)));
    OxaMatrix4 matParent;
    // Element 12 is the x translation, so the object stands at (10, 0, 0) while its own box stays
    // in local coordinates.
    matParent[12] = 10.0f;
    parent.SetWorldMatrix(matParent);
    m_camera.LinkTo(&parent, true);
    m_camera.SetMatrix(OxaMatrix4());
    // The box's corners lie up to sqrt(11^2 + 1 + 1) from the object's origin (10, 0, 0).
    m_camera.FrameBox(OxaBox(OxaVec3(-1, -1, -1), OxaVec3(1, 1, 1)), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    const CNavigation& navigation = *m_camera.GetNavigation();
    // The pivot is the centre of the linked object's box, (1 + 3) / 2, (1 + 3) / 2, (1 + 5) / 2,
    // without the object's offset of 10. The centre of the framed box, the origin, is not used.
    EXPECT_VEC_NEAR(navigation.GetPivot(), OxaVec3(2, 2, 3), c_fPoseTolerance);
    EXPECT_NEAR(navigation.m_fLongestExtent, std::sqrt(123.0f), 1e-4f); // 2 r with r = R / 2

    // A box centred on the object's origin is framed as it is.
    m_camera.FrameBox(OxaBox(OxaVec3(9, -1, -1), OxaVec3(11, 1, 1)), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    // The box's centre (10, 0, 0) coincides with the object's origin, so its side of 2 is taken
    // directly instead of a cube from the corner distance.
    EXPECT_FLOAT_EQ(navigation.m_fLongestExtent, 2.0f);

    // Looking at the target: the pivot at the object's box centre, the camera turned towards it.
    m_camera.SetTranslation(OxaVec3(-5, 2, 3));
    // Setting the button acts at once, without a change pass. From (-5, 2, 3) the target (2, 2, 3)
    // lies along +X, so the back axis becomes -X.
    m_camera.m_pLookAtButton->SetInt(1);
    EXPECT_VEC_NEAR(navigation.GetPivot(), OxaVec3(2, 2, 3), c_fPoseTolerance);
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecBack, OxaVec3(-1, 0, 0), c_fPoseTolerance);

    // The view set-up hands the object's world matrix to the navigation.
    m_camera.SetWorldMatrix(OxaMatrix4());
    SViewportCamera view;
    m_camera.ApplyView(&view);
    EXPECT_EQ(m_camera.GetNavigation()->m_matParent[12], 10.0f);
    // The object is a local and dies before the fixture's camera, so the link has to be dropped
    // here. It also sets up the unlinked case below.
    m_camera.LinkTo(nullptr, true);

    // Without a linked object looking at the target does nothing.
    m_camera.SetTranslation(OxaVec3(0, 5, 0));
    m_camera.LookAtTarget();
    // The back axis is still the one from the earlier look, although the camera has moved to (0,
    // 5, 0).
    EXPECT_VEC_NEAR(PoseOf(m_camera).m_vecBack, OxaVec3(-1, 0, 0), c_fPoseTolerance);
}

// A camera whose parent is a focal-point marker: its focal-point command selects the marker (and nothing
// when the parent is another kind of object), and framing moves a free marker to the framed box's centre while
// a marker that hangs below an object of its own stays where that object holds it.
TEST_F(CameraObjects, AFocalPointParentIsSelectedByTheCommandAndAFreeOneFollowsTheFramedBox)
{
    const OxaBox box(OxaVec3(1, 2, 3), OxaVec3(5, 4, 7));
    OxaFocalPoint focalPoint;
    focalPoint.SetTranslation(OxaVec3(-2, 0, 0));
    m_camera.LinkTo(&focalPoint, true);
    m_camera.SelectFocalPoint();
    EXPECT_TRUE(focalPoint.IsSelected());
    m_camera.FrameBox(box, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 2.0f);
    // The marker leaves (-2, 0, 0) for the box's centre: (1 + 5) / 2, (2 + 4) / 2, (3 + 7) / 2.
    // The factor of 2 widens the frame but does not shift that centre.
    EXPECT_VEC_NEAR(focalPoint.GetTranslation(), OxaVec3(3, 3, 5), 1e-6f);
    m_camera.LinkTo(nullptr, true);

    CTestDisplayObject holder("holder");
    OxaFocalPoint heldPoint;
    heldPoint.LinkTo(&holder, true);
    heldPoint.SetTranslation(OxaVec3(-2, 0, 0));
    m_camera.LinkTo(&heldPoint, true);
    m_camera.FrameBox(box, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    // The box is the one that moved the free marker; the link to the holder is what keeps this one
    // in place.
    EXPECT_VEC_NEAR(heldPoint.GetTranslation(), OxaVec3(-2, 0, 0), 1e-6f);
    m_camera.LinkTo(nullptr, true);
    heldPoint.LinkTo(nullptr, true);

    CTestDisplayObject other("other");
    m_camera.LinkTo(&other, true);
    m_camera.SelectFocalPoint();
    EXPECT_FALSE(other.IsSelected());
    m_camera.LinkTo(nullptr, true);
}

TEST_F(CameraObjects, TheViewSetUpFillsTheCameraAndViewMatricesAndTheFieldOfView)
{
    OxaMatrix4 mat;
    mat.LookAt(OxaVec3(3, -4, 2), OxaVec3(0, 1, 1), OxaVec3(0, 0, 1));
    // LookAt builds a world-to-eye matrix, while a camera's world matrix places the eye in the
    // world, hence the inversion.
    mat.Invert();
    m_camera.SetWorldMatrix(mat);
    m_camera.m_pFieldOfView->SetAsFloat(30.0);
    SViewportCamera view;
    m_camera.ApplyView(&view);
    EXPECT_TRUE(view.m_bSetUp);
    EXPECT_EQ(view.m_fFieldOfView, 30.0f);
    // The view matrix must undo the camera matrix, so their product is the identity within
    // rounding. The camera matrix itself is compared exactly because it is passed on unchanged.
    const OxaMatrix4 matProduct = MultiplyMatrix4x4(view.m_matCamera, view.m_matView);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(view.m_matCamera[i], mat[i]) << i;
        EXPECT_NEAR(matProduct[i], OxaMatrix4()[i], 1e-5f) << i;
    }
    // With no linked object the navigation gets no parent offset.
    EXPECT_EQ(m_camera.GetNavigation()->m_matParent[12], 0.0f);
}

TEST_F(CameraObjects, CopyingTakesAnotherCamerasNavigationAndIgnoresOtherObjects)
{
    C3dCamera source;
    source.m_pNavigationType->SetInt(1);
    source.RunChangePass();
    source.GetNavigation()->SetPivot(OxaVec3(1, 2, 3));
    // These scales are written to the navigation after the change pass, so the source's properties
    // still hold 1. Finding 2.5 and 0.75 in the copy's properties proves they were taken from the
    // navigation.
    source.GetNavigation()->m_fCameraTranslationScale = 2.5f;
    source.GetNavigation()->m_fCameraRotationScale = 0.75f;
    // A value unlike the source's 0 makes both outcomes visible: it survives a copy from another
    // kind of object and is replaced by a copy from a camera.
    m_camera.m_pMovementLock->SetInt(2);

    CTestDisplayObject other("other");
    CNavigation* pOwn = m_camera.GetNavigation();
    m_camera.CopyFrom(&other);
    EXPECT_EQ(m_camera.GetNavigation(), pOwn);
    EXPECT_EQ(m_camera.GetMovementMode(), 2);

    m_camera.CopyFrom(&source);
    EXPECT_EQ(m_camera.GetMovementMode(), 0);
    EXPECT_EQ(m_camera.m_pTranslationScale->GetFloat(), 2.5);
    EXPECT_EQ(m_camera.m_pRotationScale->GetFloat(), 0.75);
    const CNavigation& navigation = *m_camera.GetNavigation();
    EXPECT_EQ(navigation.GetType(), 1);
    // The copied navigation must be tied to its new owner, or mouse input on this camera would
    // move the source.
    EXPECT_EQ(navigation.m_pCamera, &m_camera);
    EXPECT_EQ(navigation.GetPivot(), OxaVec3(1, 2, 3));
    EXPECT_EQ(m_camera.m_pNavigationType->GetInt(), 1);
    EXPECT_EQ(m_camera.m_nCurrentNavigationType, 1);
    // Each camera needs a navigation of its own; the source is destroyed at the end of this test,
    // before the fixture's camera.
    EXPECT_NE(&navigation, source.GetNavigation());
}

TEST_F(CameraObjects, TheCameraElementRoundTripsAndSwitchesTheNavigationBeforeTheMatrix)
{
    C3dCamera saved;
    saved.m_pNavigationType->SetInt(1);
    saved.m_pTranslationScale->SetAsFloat(2.0);
    saved.m_pRotationScale->SetAsFloat(0.25);
    saved.RunChangePass();
    OxaMatrix3 matTurn;
    matTurn.RotateAboutAxis(OxaVec3(2, -1, 3).Normalized(), 71.0f);
    SetPose(saved, matTurn.GetColumn(0), matTurn.GetColumn(1), matTurn.GetColumn(2), OxaVec3(4, -5, 6));
    saved.GetNavigation()->SetPivot(OxaVec3(1, 1, 2));
    // An offset the saved pose does not have: a switch after the matrix would move the camera to pivot + offset.
    saved.GetNavigation()->m_vecCameraToPivot = OxaVec3(5, 0, 0);
    const std::string strText = SaveCamera(saved);
    for (const char* szElement : {"<m_vecPivot_2>2</m_vecPivot_2>", "<Navigation_type>1</Navigation_type>",
                                  "<Translation_scale>2</Translation_scale>", "<transform_3_0>4</transform_3_0>",
                                  "<transform_3_3>1</transform_3_3>"})
        EXPECT_NE(strText.find(szElement), std::string::npos) << szElement;
    // The navigation's pivot data from SaveXml comes before the element that SaveCameraXml adds.
    EXPECT_LT(strText.find("m_vecCameraToPivot_2"), strText.find("Special_Camera_Attributes"));

    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strText);
    // The pivot and offset are restored first, so they are in place when the camera element
    // switches the navigation type.
    m_camera.LoadXml(*pXml);
    EXPECT_TRUE(m_camera.LoadCameraXml(*pXml));
    EXPECT_EQ(pXml->GetElementName(), "Camera");
    EXPECT_EQ(m_camera.GetNavigation()->GetType(), 1);
    // The trackball's switch moved the camera to pivot + offset first; the stored matrix then put it where it was
    // saved.
    const SCameraPose pose = PoseOf(m_camera);
    // Had the switch come last, the camera would stand at pivot plus offset, (1, 1, 2) + (5, 0, 0)
    // = (6, 1, 2).
    EXPECT_VEC_NEAR(pose.m_vecPosition, OxaVec3(4, -5, 6), c_fPoseTolerance);
    EXPECT_VEC_NEAR(pose.m_vecBack, matTurn.GetColumn(2), 1e-5f);
    EXPECT_VEC_NEAR(pose.m_vecRight, matTurn.GetColumn(0), 1e-5f);
    EXPECT_EQ(m_camera.GetNavigation()->GetPivot(), OxaVec3(1, 1, 2));
    EXPECT_EQ(m_camera.m_pTranslationScale->GetFloat(), 2.0);
    EXPECT_EQ(m_camera.m_pRotationScale->GetFloat(), 0.25);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(CameraObjects, AMissingOrDamagedCameraElementLoadsItsDefaults)
{
    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText("<Camera><Other/></Camera>");
    EXPECT_FALSE(m_camera.LoadCameraXml(*pXml));
    // Even on failure the reader is left at the element where it started.
    EXPECT_EQ(pXml->GetElementName(), "Camera");
    EXPECT_EQ(
        m_sysApp.GetPrints(),
        (std::vector<std::string>{"<error>Camera - Failed to find child node 'Special_Camera_Attributes'\n<flush>"}));

    // Values other than the defaults are set first, so that a load that merely skipped the missing
    // entries would be noticed.
    m_camera.m_pTranslationScale->SetAsFloat(3.0);
    m_camera.SetTranslation(OxaVec3(1, 2, 3));
    pXml = ParseXmlText("<Camera><Special_Camera_Attributes><Rotation_scale>nan</Rotation_scale>"
                        "<transform_3_1>inf</transform_3_1><transform_3_2>-7</transform_3_2>"
                        "</Special_Camera_Attributes></Camera>");
    EXPECT_TRUE(m_camera.LoadCameraXml(*pXml));
    EXPECT_EQ(m_camera.m_pTranslationScale->GetFloat(), 1.0);
    EXPECT_EQ(m_camera.m_pRotationScale->GetFloat(), 1.0);
    // Entries are judged one by one: the infinite y falls back to 0, the absent x is 0, and the
    // valid -7 is kept.
    EXPECT_EQ(PoseOf(m_camera).m_vecPosition, OxaVec3(0, 0, -7));
    EXPECT_EQ(PoseOf(m_camera).m_vecRight, OxaVec3(1, 0, 0));

    // Without a document nothing is written.
    OxaMasterXMLInterface empty;
    EXPECT_FALSE(m_camera.SaveCameraXml(empty));
}

TEST(DemoCamera, AShotDrawsTwentyOneValuesAndLastsFourSeconds)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CDemoCamera camera;
    EXPECT_TRUE(camera.IsAnimating());
    EXPECT_TRUE(camera.IsSceneObject());
    // The index is advanced before each read, so the first value drawn is number 9991. Starting
    // here makes the shot run across the table's wrap to 0.
    camera.m_nRandomIndex = 9990;
    const OxaBox box(OxaVec3(-2, -3, 0), OxaVec3(2, 3, 8));
    EXPECT_TRUE(camera.Animate(1.0f, box));
    EXPECT_EQ(camera.m_nRandomIndex, 11u); // 9991 .. 9999, then 0 .. 11
    EXPECT_EQ(camera.m_fNextShotTime, 5.0f);
    EXPECT_EQ(camera.m_fLastTime, 1.0f);
    // The first values place the eye base: angle, radius and height.
    const float fAngle = RandomTable[9991] * 6.2831855f;
    // The factor 8 is the box's longest side, its height; the other sides are 4 and 6.
    const float fRadius = (RandomTable[9992] + 0.85f) * 8.0f;
    EXPECT_NEAR(camera.m_vecEyeBase.x, fRadius * std::cos(fAngle), 1e-4f);
    EXPECT_NEAR(camera.m_vecEyeBase.y, fRadius * std::sin(fAngle), 1e-4f);
    EXPECT_NEAR(camera.m_vecEyeBase.z, RandomTable[9993] * 8.0f, 1e-4f);
    EXPECT_NEAR(camera.m_fTargetAmplitude, RandomTable[10] * 0.4f, 1e-6f); // the twentieth value
    // The camera looks from the eye at the target.
    const SCameraPose pose = PoseOf(camera);
    EXPECT_VEC_NEAR(pose.m_vecPosition, camera.m_vecEye, 1e-4f);
    EXPECT_VEC_NEAR(pose.m_vecBack, (camera.m_vecEye - camera.m_vecTarget).Normalized(), 1e-4f);
    EXPECT_NEAR(camera.GetWorldMatrix()[12], pose.m_vecPosition.x, 1e-4f);

    // Within the shot no new values are drawn; the eye drifts.
    const OxaVec3 vecBase = camera.m_vecEyeBase;
    camera.Animate(3.0f, box);
    EXPECT_EQ(camera.m_nRandomIndex, 11u);
    // The drift is scaled by the time since the last call: 3.0 - 1.0 = 2 seconds.
    EXPECT_VEC_NEAR(camera.m_vecEyeBase, vecBase + camera.m_vecEyeDrift * 2.0f, 1e-4f);
    // Past its end, or after a press in the view, the next shot.
    camera.Animate(5.5f, box);
    // 5.5 is past the shot's end at 5.0, so another 21 values are drawn: 11 + 21 = 32.
    EXPECT_EQ(camera.m_nRandomIndex, 32u);
    OxaMouseState state;
    camera.OnMouseDown(&state);
    // The running shot would last until 9.5, so at 5.6 it is the press alone that starts the next
    // one. Its end is counted from the new start: 5.6 + 4 = 9.6.
    camera.Animate(5.6f, box);
    EXPECT_EQ(camera.m_nRandomIndex, 53u);
    EXPECT_FLOAT_EQ(camera.m_fNextShotTime, 9.6f);

    SViewportCamera view;
    camera.ApplyView(&view);
    EXPECT_EQ(view.m_fFieldOfView, 45.0f);
    EXPECT_TRUE(view.m_bSetUp);
}

TEST(DemoCamera, TheBoxStartsAtTheGroundAndAnEmptyBoxKeepsThePose)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CDemoCamera camera;
    // Steps of 21, the number of values in a shot, give each of the ten shots its own stretch of
    // the table.
    for (uint32_t uiStart = 0; uiStart < 200; uiStart += 21)
    {
        camera.m_nRandomIndex = uiStart;
        // An end time already past makes the next call start a new shot.
        camera.m_fNextShotTime = 0.0f;
        camera.Animate(1.0f, OxaBox(OxaVec3(-1, -1, -5), OxaVec3(1, 1, 5)));
        EXPECT_GE(camera.m_vecEyeBase.z, 0.0f) << uiStart;
        // The box reaches down to -5, but its bottom is raised to 0, leaving a height of 5 as the
        // upper limit for the eye base.
        EXPECT_LE(camera.m_vecEyeBase.z, 5.0f) << uiStart;
    }

    const SCameraPose before = PoseOf(camera);
    const uint32_t uiIndex = camera.m_nRandomIndex;
    // A shot must be due, or an unchanged random index would prove nothing about the empty box.
    camera.m_fNextShotTime = 0.0f;
    // The second box lies wholly below the ground: with its bottom raised to 0 and its top at -2
    // nothing is left, so it counts as empty like the default box.
    for (const OxaBox& box : {OxaBox(), OxaBox(OxaVec3(-1, -1, -5), OxaVec3(1, 1, -2))})
    {
        EXPECT_TRUE(camera.Animate(2.0f, box));
        EXPECT_EQ(camera.m_nRandomIndex, uiIndex);
        EXPECT_EQ(PoseOf(camera).m_vecPosition, before.m_vecPosition);
        // An empty box has no usable size or centre, and none of that may leak into the world
        // matrix as a NaN or infinity.
        EXPECT_TRUE(std::isfinite(camera.GetWorldMatrix()[12]));
    }
}
