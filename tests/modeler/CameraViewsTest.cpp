// The views that look through a camera, without a GL context: the camera object's projection and orthonormal view,
// the movement gate of its framing and mouse, its XML; the scene camera's letterbox fit for the orthographic,
// perspective and FBX kinds, its labels and its XML.
#include "DisplaySystemTestKit.h"
#include "TestData.h"
#include "XmlText.h"
#include "fbx/FbxCameraMatrices.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/Camera.h"
#include "tree_window/3d_display_system/CameraViewMatrices.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"

#include <cmath>
#include <limits>

namespace
{
// A camera that counts the mouse events it is handed.
class CMouseCamera : public CRecordingCamera
{
    public:
        using CRecordingCamera::CRecordingCamera;
        void OnMouseDown(OxaMouseState*) override { ++m_nEvents; }
        void OnMouseUp(OxaMouseState*) override { ++m_nEvents; }
        void OnMouseWheel(OxaMouseState*, int16_t) override { ++m_nEvents; }
        void OnMouseMove(OxaMouseState*, bool*, float, float) override { ++m_nEvents; }
        int m_nEvents = 0;
};

class CModelSysApp : public CViewTestSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        CTreeModel* m_pModel = nullptr;
};

// Clip coordinates of the point under the column-major matrix.
void Transform(const double m[16], double x, double y, double z, double adOut[4])
{
    for (int r = 0; r < 4; ++r)
        adOut[r] = m[r] * x + m[r + 4] * y + m[r + 8] * z + m[r + 12];
}

// The eye-space point that the projection maps to normalised device coordinates (x, y) on the near plane of an
// orthographic matrix (its inverse for x and y).
double EyeX(const double m[16], double ndc) { return (ndc - m[12]) / m[0]; }
double EyeY(const double m[16], double ndc) { return (ndc - m[13]) / m[5]; }

void ExpectBar(const SViewportBar& bar, float x0, float y0, float x1, float y1, const char* szWhat)
{
    EXPECT_FLOAT_EQ(bar.m_vecMin.x, x0) << szWhat;
    EXPECT_FLOAT_EQ(bar.m_vecMin.y, y0) << szWhat;
    EXPECT_FLOAT_EQ(bar.m_vecMax.x, x1) << szWhat;
    EXPECT_FLOAT_EQ(bar.m_vecMax.y, y1) << szWhat;
}

class CameraViews : public ::testing::Test
{
    protected:
        CModelSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        OxaGrid m_grid;
        SViewportCamera m_record;
};
} // namespace

TEST_F(CameraViews, OnlyANormalCameraIsFramedOrHandedTheMouse)
{
    const OxaBox box(OxaVec3(-1, -1, -1), OxaVec3(1, 1, 1));
    for (const auto& [nMode, bMoves] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}})
    {
        CMouseCamera camera("Camera", nMode);
        CCamera view(&m_grid, &m_record, &camera, -1);
        view.SetExtents(box);
        view.ZoomExtents(OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
        view.ZoomToBox(box, OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
        bool bRebase = false;
        view.LeftButtonDown(1, 1, nullptr, true);
        view.MouseMove(5, 5, 4, 4, nullptr, true, &bRebase);
        view.LeftButtonUp(5, 5, nullptr, true);
        view.MiddleButtonDown(5, 5, nullptr, true);
        view.MiddleButtonUp(5, 5, nullptr, true);
        view.MouseWheel(5, 5, 120, nullptr, true);
        EXPECT_EQ(camera.m_vecFramings.size(), bMoves ? 2u : 0u) << nMode;
        EXPECT_EQ(camera.m_nEvents, bMoves ? 6 : 0) << nMode;
        // The shared bookkeeping runs for every camera.
        EXPECT_EQ(view.m_nMouseX, 5) << nMode;
    }
}

TEST_F(CameraViews, TheCameraKindChoosesTheFrameOfItsFieldOfView)
{
    // Kind 1 at 45 degrees and aspect 2: x from -1.8 to 1.8 and y from -0.9 to 0.9 in eye space.
    double m[16];
    CameraObjectProjection(1, 45.0, 2.0, 0.1, 100.0, m);
    EXPECT_NEAR(EyeX(m, -1.0), -1.8, 1e-9);
    EXPECT_NEAR(EyeX(m, 1.0), 1.8, 1e-9);
    EXPECT_NEAR(EyeY(m, -1.0), -0.9, 1e-9);
    EXPECT_NEAR(EyeY(m, 1.0), 0.9, 1e-9);
    EXPECT_EQ(m[11], 0.0); // no perspective divide
    // Depth runs from the near plane (-1) to the far plane (+1).
    EXPECT_NEAR(m[10] * -0.1 + m[14], -1.0, 1e-9);
    EXPECT_NEAR(m[10] * -100.0 + m[14], 1.0, 1e-9);
    // Any other kind is the perspective of the field of view.
    double p[16];
    PerspectiveMatrix(45.0, 2.0, 0.1, 100.0, p);
    for (int nKind : {0, 2, -1})
    {
        CameraObjectProjection(nKind, 45.0, 2.0, 0.1, 100.0, m);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], p[i]) << nKind << " " << i;
    }
}

TEST_F(CameraViews, TheCameraMatrixIsMadeOrthonormalBeforeItIsInverted)
{
    // A skewed, stretched camera matrix standing at (1, 2, 3): x along +X twice, y leaning into x, z along +Z.
    OxaMatrix4 matCamera;
    const float af[16] = {2, 0, 0, 0, 1, 3, 0, 0, 0, 0, 5, 0, 1, 2, 3, 1};
    std::copy(af, af + 16, matCamera.m);
    const OxaMatrix4 matView = CameraObjectModelView(matCamera);
    const OxaVec3 vecEye = TransformPointByMatrix4(OxaVec3(1, 2, 3), matView);
    EXPECT_NEAR(vecEye.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vecEye.y, 0.0f, 1e-6f);
    EXPECT_NEAR(vecEye.z, 0.0f, 1e-6f);
    // The axes become the unit world axes: a unit step along world Y stays a unit step along eye Y.
    const OxaVec3 vecUp = TransformPointByMatrix4(OxaVec3(1, 3, 3), matView);
    EXPECT_NEAR(vecUp.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vecUp.y, 1.0f, 1e-6f);
    EXPECT_NEAR(vecUp.z, 0.0f, 1e-6f);
}

TEST_F(CameraViews, AScenePictureIsFittedIntoTheViewportWithBars)
{
    const int anViewport[4] = {10, 20, 400, 400};
    // A 16:9 perspective picture in a square viewport: 400 x 225 with 87 pixel bars above and below.
    SSceneCameraLens sPerspective;
    sPerspective.m_nType = 0;
    sPerspective.m_dAspect = 16.0f / 9.0f;
    SSceneCameraFit sFit = FitSceneCamera(sPerspective, anViewport, 400, 400, 1.0f, false);
    ASSERT_TRUE(sFit.m_bSetViewport);
    EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)), (std::vector<int>{10, 20 + 87, 400, 225}));
    ExpectBar(sFit.m_rectBarA, 0, 0, 400, 87, "below");
    ExpectBar(sFit.m_rectBarB, 0, 313, 400, 400, "above");
    // The same picture keeps the viewport as it is when the record says so; the bars stay.
    sFit = FitSceneCamera(sPerspective, anViewport, 400, 400, 1.0f, true);
    EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)), (std::vector<int>{10, 20, 400, 400}));
    EXPECT_TRUE(sFit.m_rectBarA.IsValid());
    // A narrow picture fills the height with bars at the sides.
    sPerspective.m_dAspect = 0.5;
    sFit = FitSceneCamera(sPerspective, anViewport, 400, 400, 1.0f, false);
    EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)), (std::vector<int>{10 + 100, 20, 200, 400}));
    ExpectBar(sFit.m_rectBarA, 300, 0, 400, 400, "right");
    ExpectBar(sFit.m_rectBarB, 0, 0, 100, 400, "left");
    // The picture's size follows the view's own, not what an earlier fit left in the GL viewport.
    const int anNarrowed[4] = {110, 20, 200, 400};
    sPerspective.m_dAspect = 16.0f / 9.0f;
    sFit = FitSceneCamera(sPerspective, anNarrowed, 400, 400, 1.0f, false);
    EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)), (std::vector<int>{110, 20 + 87, 400, 225}));
    sPerspective.m_dAspect = 0.5;
    const int anFlattened[4] = {10, 107, 400, 225};
    sFit = FitSceneCamera(sPerspective, anFlattened, 400, 400, 1.0f, false);
    EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)), (std::vector<int>{10 + 100, 107, 200, 400}));

    // An orthographic frame 2 wide and 1 high at aspect 1 spans y from -0.5 to 1.5, bars a quarter high.
    SSceneCameraLens sOrthographic;
    sOrthographic.m_nType = 1;
    sOrthographic.m_dAspect = 2.0;
    sOrthographic.m_dWidth = 2.0;
    sOrthographic.m_dHeight = 1.0;
    sOrthographic.m_dDepth = 4.0;
    sFit = FitSceneCamera(sOrthographic, anViewport, 400, 400, 1.0f, false);
    EXPECT_FALSE(sFit.m_bSetViewport);
    EXPECT_NEAR(EyeY(sFit.m_adProjection, -1.0), -0.5, 1e-6);
    EXPECT_NEAR(EyeY(sFit.m_adProjection, 1.0), 1.5, 1e-6);
    EXPECT_NEAR(EyeX(sFit.m_adProjection, 1.0), 1.0, 1e-6);
    ExpectBar(sFit.m_rectBarA, 0, 300, 400, 400, "top");
    ExpectBar(sFit.m_rectBarB, 0, 0, 400, 100, "bottom");
}

TEST_F(CameraViews, AnAspectThatIsNoPositiveNumberGivesNoBars)
{
    const int anViewport[4] = {0, 0, 400, 300};
    for (double dAspect : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        for (int nType : {0, 1, 2})
        {
            SSceneCameraLens sLens;
            sLens.m_nType = nType;
            sLens.m_dAspect = dAspect;
            const SSceneCameraFit sFit = FitSceneCamera(sLens, anViewport, 400, 300, 4.0f / 3.0f, false);
            EXPECT_FALSE(sFit.m_rectBarA.IsValid()) << dAspect << " " << nType;
            EXPECT_FALSE(sFit.m_rectBarB.IsValid()) << dAspect << " " << nType;
            if (sFit.m_bSetViewport)
            {
                EXPECT_EQ((std::vector<int>(sFit.m_anViewport, sFit.m_anViewport + 4)),
                          (std::vector<int>{0, 0, 400, 300}));
            }
            for (double d : sFit.m_adProjection)
                EXPECT_TRUE(std::isfinite(d)) << dAspect << " " << nType;
        }
}

TEST_F(CameraViews, APerspectiveSceneCameraLooksAlongItsLocalY)
{
    // The camera at (0, -5, 1), unturned: its local +Y (world +Y) looks into the screen, +Z up.
    SSceneCameraLens sLens;
    sLens.m_nType = 0;
    sLens.m_dAspect = 1.0;
    sLens.m_dFieldOfView = 90.0;
    sLens.m_dNear = 0.1;
    sLens.m_dFar = 100.0;
    sLens.m_matWorld.m[12] = 0.0f;
    sLens.m_matWorld.m[13] = -5.0f;
    sLens.m_matWorld.m[14] = 1.0f;
    const int anViewport[4] = {0, 0, 100, 100};
    const SSceneCameraFit sFit = FitSceneCamera(sLens, anViewport, 100, 100, 1.0f, false);
    double adClip[4];
    Transform(sFit.m_adProjection, 0.0, 5.0, 1.0, adClip); // ten units ahead
    EXPECT_GT(adClip[3], 0.0);
    EXPECT_NEAR(adClip[0] / adClip[3], 0.0, 1e-6);
    EXPECT_NEAR(adClip[1] / adClip[3], 0.0, 1e-6);
    Transform(sFit.m_adProjection, 0.0, 5.0, 2.0, adClip); // ahead and higher: above the centre
    EXPECT_GT(adClip[1] / adClip[3], 0.0);
    Transform(sFit.m_adProjection, 1.0, 5.0, 1.0, adClip); // ahead and to +X: right of the centre
    EXPECT_GT(adClip[0] / adClip[3], 0.0);
    // With a 90 degree field of view, 5 up and 10 ahead lies half way to the top edge: the turn keeps lengths.
    Transform(sFit.m_adProjection, 0.0, 5.0, 6.0, adClip);
    EXPECT_NEAR(adClip[0] / adClip[3], 0.0, 1e-6);
    EXPECT_NEAR(adClip[1] / adClip[3], 0.5, 1e-6);
    const OxaVec3 vecLookAxis = TransformPointByMatrix4(OxaVec3(0, 1, 0), QuarterTurnAboutX());
    EXPECT_EQ(vecLookAxis, OxaVec3(0, 0, 1));
    const OxaVec3 vecUpAxis = TransformPointByMatrix4(OxaVec3(0, 0, 1), QuarterTurnAboutX());
    EXPECT_EQ(vecUpAxis, OxaVec3(0, -1, 0));
}

TEST_F(CameraViews, AnFbxSceneCameraShowsWhatTheFileCameraSees)
{
    CTreeModel model;
    CSceneCamera& camera = *CreateSceneCamera(&model);
    camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    camera.m_pFbxFilename->SetString(TestDataPath("fbx/camera_animated.fbx"));
    camera.m_pFbxScale->SetAsFloat(0.01);
    camera.GetKind();
    camera.m_pFbxFilename->PrepareForRead();
    model.m_sTimelineData.m_uiCurrentFrame = 12;
    // The scene camera itself stands 5 above the origin: the file's camera moves with it.
    camera.SetTranslation(OxaVec3(0.0f, 0.0f, 5.0f));
    CSceneCameraProjection view(&m_grid, &m_record, &camera, -1);
    const SSceneCameraLens sLens = view.ReadLens();
    ASSERT_EQ(sLens.m_nType, CSceneCamera::eKindFbx);
    EXPECT_FLOAT_EQ(m_record.m_fClipNear, 1.0f);
    EXPECT_FLOAT_EQ(m_record.m_fClipFar, 1000.0f);

    float fNear = 0.0f, fFar = 0.0f, fAspect = 1.0f;
    SFbxCameraMatrices sMatrices;
    ASSERT_TRUE(camera.EvaluateFbxProjection(fNear, fFar, fAspect, sMatrices));
    const int anViewport[4] = {0, 0, 400, 400};
    const SSceneCameraFit sFit = FitSceneCamera(sLens, anViewport, 400, 400, 1.0f, false);
    // The whole view: the file camera's projection times its view, after the scene camera's inverse place.
    double adFileView[16];
    MultiplyMatrices(sMatrices.m_adProjection, sMatrices.m_adModelView, adFileView);
    const double adInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    double adExpected[16];
    MultiplyMatrices(adFileView, adInverse, adExpected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(sFit.m_adProjection[i], adExpected[i], 1e-6 * std::max(1.0, std::fabs(adExpected[i]))) << i;
    // The file camera's eye at frame 12, (1.2, -3, 0.24), carried up by 5: it projects to the centre of the
    // projection (w = 0 there), as only the eye does.
    double adClip[4];
    Transform(sFit.m_adProjection, 1.2, -3.0, 5.24, adClip);
    EXPECT_NEAR(adClip[0], 0.0, 1e-3);
    EXPECT_NEAR(adClip[1], 0.0, 1e-3);
    EXPECT_NEAR(adClip[3], 0.0, 1e-3);
    // The file's 640 x 480 picture in a square viewport: bars above and below.
    EXPECT_NEAR(sLens.m_dAspect, 640.0 / 480.0, 1e-5);
    EXPECT_EQ(sFit.m_anViewport[3], 300);
    EXPECT_TRUE(sFit.m_rectBarA.IsValid());
}

TEST_F(CameraViews, LabelsNameTheCameraOrSayThereIsNone)
{
    CCamera cameraView(&m_grid, &m_record, nullptr, -1);
    EXPECT_EQ(cameraView.GetLabel(), "No camera specified");
    CSceneCameraProjection sceneView(&m_grid, &m_record, nullptr, -1);
    EXPECT_EQ(sceneView.GetLabel(), "Camera Projection (ERROR: no camera)");
    CRecordingCamera camera("Orbit");
    CCamera named(&m_grid, &m_record, &camera, -1);
    EXPECT_EQ(named.GetLabel(), "Orbit");
}

TEST_F(CameraViews, ACameraViewIsSavedWithIndexMinusOneAndKeepsItsCameraOnLoad)
{
    CRecordingCamera camera("Orbit");
    CCamera view(&m_grid, &m_record, &camera, -1);
    OxaMasterXMLInterface xml;
    xml.NewDocument("Projection", "");
    view.SaveXml(xml);
    const std::string strText = xml.SaveToString();
    EXPECT_NE(strText.find("<Camera_Index>-1</Camera_Index>"), std::string::npos) << strText;

    std::unique_ptr<OxaMasterXMLInterface> pXml = ParseXmlText(strText);
    EXPECT_FALSE(view.LoadXml(*pXml));
    EXPECT_EQ(view.m_nCameraIndex, -1);
    EXPECT_EQ(view.GetCamera(), &camera);
    // An index read from a file binds nothing from the empty camera list and the camera stays.
    pXml = ParseXmlText("<Projection><Camera_Index>0</Camera_Index></Projection>");
    EXPECT_TRUE(view.LoadXml(*pXml));
    view.ResolveCameraIndex(m_sysApp.GetCameraList());
    EXPECT_EQ(view.GetCamera(), &camera);
    EXPECT_EQ(view.m_nCameraIndex, 0);
}

TEST_F(CameraViews, ASceneCameraViewIsSavedByItsPlaceInTheModel)
{
    CTreeModel model;
    CSceneCamera& first = *CreateSceneCamera(&model);
    CSceneCamera& second = *CreateSceneCamera(&model);
    ASSERT_EQ(model.m_vecSceneCameras.size(), 2u);
    CSceneCameraProjection view(&m_grid, &m_record, &second, -1);
    auto save = [&]() {
        OxaMasterXMLInterface xml;
        xml.NewDocument("Projection", "");
        view.SaveXml(xml);
        return xml.SaveToString();
    };
    // Without an active model no index is written.
    EXPECT_EQ(save().find("<index>"), std::string::npos);
    m_sysApp.m_pModel = &model;
    const std::string strText = save();
    EXPECT_NE(strText.find("<index>1</index>"), std::string::npos) << strText;
    m_sysApp.m_bRestoring = true;
    EXPECT_EQ(save().find("<index>"), std::string::npos);
    m_sysApp.m_bRestoring = false;

    // Loading binds the index to the model's list; one outside it leaves no camera.
    CSceneCameraProjection loaded(&m_grid, &m_record, nullptr, -1);
    EXPECT_TRUE(loaded.LoadXml(*ParseXmlText("<Projection><index>0</index></Projection>")));
    EXPECT_EQ(loaded.GetSceneCamera(), &first);
    EXPECT_EQ(loaded.m_nSceneCameraIndex, -1);
    CSceneCameraProjection outside(&m_grid, &m_record, nullptr, -1);
    outside.LoadXml(*ParseXmlText("<Projection><index>7</index></Projection>"));
    EXPECT_EQ(outside.GetSceneCamera(), nullptr);
    // While there is no model the index waits.
    m_sysApp.m_pModel = nullptr;
    CSceneCameraProjection waiting(&m_grid, &m_record, nullptr, -1);
    waiting.LoadXml(*ParseXmlText("<Projection><index>1</index></Projection>"));
    EXPECT_EQ(waiting.m_nSceneCameraIndex, 1);
    m_sysApp.m_pModel = &model;
    EXPECT_EQ(waiting.GetLabel(), second.GetName());
}
