// The FBX layer's cameras through the scene context: the camera list of each fixture in its ASCII and binary
// forms, damaged files, and the views and projections EvaluateCamera computes, against hand-worked values.
#include "fbx/FbxAnimation.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "FbxImportKit.h"
#include "TempFolder.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using Vec3 = std::array<double, 3>;

std::unique_ptr<FbxSceneContext> Load(const std::string& strFixture)
{
    std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(FbxFixture(strFixture));
    pContext->LoadFile();
    return pContext;
}

std::vector<std::string> CameraNames(const FbxSceneContext& context)
{
    std::vector<std::string> aNames;
    for (const FbxNode* pNode : context.GetCameraNodes())
        aNames.emplace_back(pNode->GetName());
    return aNames;
}

// m x (p, w) for a column-major matrix.
Vec3 Apply(const double* m, const Vec3& p, double w = 1.0)
{
    Vec3 r{};
    for (int row = 0; row < 3; ++row)
        r[size_t(row)] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * w;
    return r;
}

void ExpectNear(const Vec3& a, const Vec3& b, double dTolerance, const std::string& strWhat)
{
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], dTolerance) << strWhat << " component " << i;
}

double Length(const Vec3& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The view of a camera at eye looking at centre: the eye goes to the origin and the centre onto -Z at its
// distance, whatever the formula that built it.
void ExpectLooksAt(const SFbxCameraEvaluation& s, const Vec3& eye, const Vec3& centre, const std::string& strWhat)
{
    const double* m = s.m_sMatrices.m_adModelView;
    ExpectNear(Apply(m, eye), {0.0, 0.0, 0.0}, 1e-5 * (1.0 + Length(eye)), strWhat + ": eye");
    const Vec3 d{centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    ExpectNear(Apply(m, centre), {0.0, 0.0, -Length(d)}, 1e-5 * (1.0 + Length(centre)), strWhat + ": centre");
}

SFbxCameraEvaluation Evaluate(FbxSceneContext& context, const char* szCamera, float fScale = 1.0f)
{
    context.GetScene()->GetGlobalSettings().SetDefaultCamera(szCamera);
    SFbxCameraEvaluation s;
    EXPECT_TRUE(context.EvaluateCamera(s, fScale));
    return s;
}
} // namespace

TEST(FbxCameraTest, AsciiAndBinaryFormsListTheSameCamerasDepthFirst)
{
    const std::pair<const char*, std::vector<std::string>> aCases[] = {
        {"camera_static", {"Static"}},          {"camera_animated", {"Mover"}},
        {"camera_ortho", {"Plan"}},             {"camera_target", {"Watcher"}},
        {"camera_roll", {"Tilted"}},            {"camera_two", {"Main", "Side"}}, // the tree's order, not the file's
        {"camera_switcher", {"First", "Second"}}};
    for (const auto& [szName, aExpected] : aCases)
    {
        std::unique_ptr<FbxSceneContext> pAscii = Load(std::string(szName) + ".fbx");
        std::unique_ptr<FbxSceneContext> pBinary = Load(std::string(szName) + "_binary.fbx");
        ASSERT_EQ(pAscii->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << szName << pAscii->GetStatusText();
        ASSERT_EQ(pBinary->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << szName << pBinary->GetStatusText();
        EXPECT_FALSE(pAscii->HasImporter());
        EXPECT_EQ(CameraNames(*pAscii), aExpected) << szName;
        EXPECT_EQ(CameraNames(*pBinary), aExpected) << szName;
        // The same camera comes out of both, matrix for matrix.
        pAscii->SetCurrentAnimStack();
        pBinary->SetCurrentAnimStack();
        const SFbxCameraEvaluation a = Evaluate(*pAscii, aExpected[0].c_str());
        const SFbxCameraEvaluation b = Evaluate(*pBinary, aExpected[0].c_str());
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_DOUBLE_EQ(a.m_sMatrices.m_adModelView[i], b.m_sMatrices.m_adModelView[i]) << szName << " " << i;
            EXPECT_DOUBLE_EQ(a.m_sMatrices.m_adProjection[i], b.m_sMatrices.m_adProjection[i]) << szName << " " << i;
        }
        // A second load changes nothing.
        pAscii->LoadFile();
        EXPECT_EQ(CameraNames(*pAscii), aExpected) << szName;
    }
}

TEST(FbxCameraTest, ADamagedFileEndsAsAFailedLoadWithoutCameras)
{
    CTempFolder folder;
    const QByteArray aBinary = ReadTestData("fbx/camera_two_binary.fbx");
    const QByteArray aAscii = ReadTestData("fbx/camera_two.fbx");
    const std::pair<const char*, QByteArray> aCases[] = {
        {"binary cut short", aBinary.left(aBinary.size() / 2)},
        {"ascii cut short", aAscii.left(aAscii.indexOf("Connections"))+ "Connections: {\n\tC: \"OO\","},
        {"not fbx", QByteArray("Kaydara? no, a text file\n")}};
    for (const auto& [szWhat, aBytes] : aCases)
    {
        std::unique_ptr<FbxSceneContext> pContext =
            FbxSceneContext::Create(folder.WriteFile("damaged.fbx", aBytes).toStdString());
        const bool bOpened = pContext->GetStatus() == FbxSceneContext::STATUS_IMPORTER_READY;
        pContext->LoadFile();
        EXPECT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_NOTHING_TO_IMPORT) << szWhat;
        EXPECT_FALSE(pContext->GetStatusText().empty()) << szWhat;
        // The import, when it was tried, drops the importer whatever its outcome.
        EXPECT_EQ(pContext->HasImporter(), !bOpened) << szWhat;
        EXPECT_TRUE(pContext->GetCameraNodes().empty()) << szWhat;
        // Nothing to make current, and the time stays.
        pContext->SetCurrentAnimStack();
        EXPECT_EQ(pContext->GetStartTime().Get(), 0) << szWhat;
    }
}

TEST(FbxCameraTest, TheViewLooksWhereTheCameraKindSays)
{
    // A producer camera looks at its interest, from the layer's own pose.
    {
        std::unique_ptr<FbxSceneContext> pContext = Load("camera_static.fbx");
        const SFbxCameraEvaluation s = Evaluate(*pContext, "Producer Perspective");
        ExpectLooksAt(s, {4000.0, -4000.0, 4000.0}, {0.0, 0.0, 0.0}, "producer");
        // A name that names no camera falls back on it.
        const SFbxCameraEvaluation f = Evaluate(*pContext, "Nobody");
        ExpectLooksAt(f, {4000.0, -4000.0, 4000.0}, {0.0, 0.0, 0.0}, "fallback");
    }
    // A camera with a target looks at the target's global position.
    {
        std::unique_ptr<FbxSceneContext> pContext = Load("camera_target.fbx");
        ExpectLooksAt(Evaluate(*pContext, "Watcher"), {300.0, 0.0, 100.0}, {0.0, 50.0, 20.0}, "target");
    }
    // Another node looks along its rotated +X (here +Y, turned 90 degrees about Z) at the interest's distance,
    // with up along its rotated +Y (here -X).
    {
        std::unique_ptr<FbxSceneContext> pContext = Load("camera_static.fbx");
        const SFbxCameraEvaluation s = Evaluate(*pContext, "Static");
        const double d = std::sqrt(100.0 * 100.0 + 200.0 * 200.0 + 50.0 * 50.0);
        ExpectLooksAt(s, {100.0, -200.0, 50.0}, {100.0, -200.0 + d, 50.0}, "node");
        ExpectNear(Apply(s.m_sMatrices.m_adModelView, {-1.0, 0.0, 0.0}, 0.0), {0.0, 1.0, 0.0}, 1e-5, "node up");
        // The scale moves the eye and the centre alike.
        const SFbxCameraEvaluation h = Evaluate(*pContext, "Static", 0.01f);
        ExpectLooksAt(h, {1.0, -2.0, 0.5}, {1.0, -2.0 + d * 0.01, 0.5}, "scaled");
    }
    // "Roll" 90 turns the up vector into the right vector: forward +Y, up -X, right +Z.
    {
        std::unique_ptr<FbxSceneContext> pContext = Load("camera_roll.fbx");
        const SFbxCameraEvaluation s = Evaluate(*pContext, "Tilted");
        ExpectNear(Apply(s.m_sMatrices.m_adModelView, {0.0, 0.0, 1.0}, 0.0), {0.0, 1.0, 0.0}, 1e-5, "rolled up");
        ExpectNear(Apply(s.m_sMatrices.m_adModelView, {0.0, 1.0, 0.0}, 0.0), {0.0, 0.0, -1.0}, 1e-5, "rolled forward");
    }
}

TEST(FbxCameraTest, ProjectionsFollowTheLens)
{
    // Orthographic with pixel ratio 1: the 720 x 486 frame at half-height 178.
    {
        std::unique_ptr<FbxSceneContext> pContext = Load("camera_ortho.fbx");
        SFbxCameraEvaluation s = Evaluate(*pContext, "Plan");
        EXPECT_NEAR(s.m_fOrthographicWidth, 527.4074, 1e-3);
        EXPECT_NEAR(s.m_fOrthographicHeight, 356.0, 1e-5);
        EXPECT_NEAR(s.m_fAspect, 720.0 / 486.0, 1e-5);
        EXPECT_EQ(s.m_fFieldOfView, 0.0f); // not written
        const double* p = s.m_sMatrices.m_adProjection;
        EXPECT_NEAR(p[0], 2.0 / (2.0 * 178.0 * 720.0 / 486.0), 1e-9); // right - left = 527.4074
        EXPECT_NEAR(p[5], 2.0 / 356.0, 1e-9);
        EXPECT_NEAR(p[10], -2.0 / 999.0, 1e-9);
        EXPECT_NEAR(p[14], -1001.0 / 999.0, 1e-9);
        EXPECT_NEAR(p[12], 0.0, 1e-12);
    }
    // Perspective: the aspect by its mode (aspect 640 x 480, pixel ratio 2), any other mode 1.333333.
    std::unique_ptr<FbxSceneContext> pContext = Load("camera_static.fbx");
    FbxCamera* pCamera = pContext->GetCameraNodes()[0]->GetCamera();
    pCamera->SetPixelRatio(2.0);
    const std::pair<int, double> aAspects[] = {{0, 640.0 / 480.0}, {1, 640.0}, {2, 640.0 / 480.0 * 2.0},
                                               {3, 2.0 / 480.0},   {4, 1280.0}, {7, 1.333333}, {-1, 1.333333}};
    for (const auto& [nMode, dAspect] : aAspects)
    {
        pCamera->AspectRatioMode.Set(nMode);
        const SFbxCameraEvaluation s = Evaluate(*pContext, "Static");
        EXPECT_NEAR(s.m_fAspect, dAspect, 1e-4 * dAspect) << nMode;
        // The vertical angle of the vertical aperture mode is the field of view itself.
        EXPECT_FLOAT_EQ(s.m_fFieldOfView, 40.0f) << nMode;
        const double f = 1.0 / std::tan(20.0 * 0.017453292519943295);
        EXPECT_NEAR(s.m_sMatrices.m_adProjection[5], f, 1e-9) << nMode;
        EXPECT_NEAR(s.m_sMatrices.m_adProjection[0], f / dAspect, 1e-6 * f) << nMode;
    }
    // The horizontal aperture mode turns the angle into a vertical one over the film's ratio, and the film offset
    // shifts the picture by twice its share of the aperture.
    pCamera->AspectRatioMode.Set(0);
    pCamera->SetApertureMode(FbxCamera::eHorizontal);
    pCamera->FilmOffsetX.Set(0.204); // a quarter of the 0.816 width
    const SFbxCameraEvaluation s = Evaluate(*pContext, "Static");
    const double v = 2.0 * std::atan(std::tan(20.0 * 0.017453292519943295) * 0.612 / 0.816) * 57.29577951308232;
    EXPECT_NEAR(s.m_fFieldOfView, v, 1e-4);
    // The shift by -0.5 of the picture's half-width, through w = -z into the third column.
    EXPECT_NEAR(s.m_sMatrices.m_adProjection[8], 0.5, 1e-9);
    EXPECT_NEAR(s.m_sMatrices.m_adProjection[12], 0.0, 1e-12);
}

TEST(FbxCameraTest, ZeroOrEndlessLensValuesLeaveEveryValueFinite)
{
    struct SCase
    {
            const char* szWhat;
            double dWidth, dHeight, dAspectHeight;
            int nGateFit;
    };
    const double dInfinity = std::numeric_limits<double>::infinity();
    const SCase aCases[] = {{"zero width, vertical fit", 0.0, 0.612, 480.0, FbxCamera::eFitVertical},
                            {"zero width, horizontal fit", 0.0, 0.612, 480.0, FbxCamera::eFitHorizontal},
                            {"zero height, fill", 0.816, 0.0, 480.0, FbxCamera::eFitFill},
                            {"zero aspect height, overscan", 0.816, 0.612, 0.0, FbxCamera::eFitOverscan},
                            {"endless width, stretch", dInfinity, 0.612, 480.0, FbxCamera::eFitStretch}};
    for (const FbxCamera::EApertureMode eMode : {FbxCamera::eHorizontal, FbxCamera::eFocalLength})
        for (const SCase& c : aCases)
        {
            std::unique_ptr<FbxSceneContext> pContext = Load("camera_static.fbx");
            FbxCamera* pCamera = pContext->GetCameraNodes()[0]->GetCamera();
            pCamera->SetApertureMode(eMode);
            pCamera->SetApertureWidth(c.dWidth);
            pCamera->SetApertureHeight(c.dHeight);
            pCamera->AspectHeight.Set(c.dAspectHeight);
            pCamera->GateFit.Set(c.nGateFit);
            pCamera->FilmOffsetX.Set(0.1);
            pCamera->FilmOffsetY.Set(0.1);
            const SFbxCameraEvaluation s = Evaluate(*pContext, "Static");
            EXPECT_TRUE(FbxCameraMatrix::IsFinite(s.m_sMatrices.m_adProjection)) << c.szWhat;
            EXPECT_TRUE(FbxCameraMatrix::IsFinite(s.m_sMatrices.m_adModelView)) << c.szWhat;
            for (const float f : {s.m_fFieldOfView, s.m_fAspect, s.m_fNear, s.m_fFar})
                EXPECT_TRUE(std::isfinite(f)) << c.szWhat;
            for (const double d : {pCamera->GetApertureWidth(), pCamera->GetApertureHeight(), pCamera->FocalLength.Get(),
                                   pCamera->FieldOfView.Get()})
                EXPECT_TRUE(std::isfinite(d) || c.dWidth == dInfinity) << c.szWhat;
        }
}

TEST(FbxCameraTest, TheSwitcherChoosesByItsIndexCurve)
{
    std::unique_ptr<FbxSceneContext> pContext = Load("camera_switcher.fbx");
    pContext->SetCurrentAnimStack();
    // Index 1 on frames 0 .. 9, 2 on 10 .. 19, 0 on 20 .. 29, 7 (beyond the two cameras) from 30.
    const std::pair<int64_t, Vec3> aCases[] = {{0, {0.0, -500.0, 0.0}},     {15, {500.0, 0.0, 0.0}},
                                               {25, {4000.0, -4000.0, 4000.0}}, {35, {4000.0, -4000.0, 4000.0}}};
    for (const auto& [nFrame, eye] : aCases)
    {
        pContext->SetCurrentTime(pContext->FrameToTime(nFrame));
        const SFbxCameraEvaluation s = Evaluate(*pContext, "Camera Switcher");
        ExpectNear(Apply(s.m_sMatrices.m_adModelView, eye), {0.0, 0.0, 0.0}, 1e-5 * Length(eye), "frame " + std::to_string(nFrame));
    }
    // Without an index curve the switcher shows the first camera node.
    FbxCameraSwitcher* pSwitcher = pContext->GetScene()->GetSrcObject<FbxCameraSwitcher>(0);
    ASSERT_NE(pSwitcher, nullptr);
    pSwitcher->CameraIndex.Slot()->aSources.clear();
    pContext->SetCurrentTime(pContext->FrameToTime(25));
    ExpectNear(Apply(Evaluate(*pContext, "Camera Switcher").m_sMatrices.m_adModelView, {0.0, -500.0, 0.0}), {0.0, 0.0, 0.0}, 1e-5,
               "no curve");
}

TEST(FbxCameraTest, TheSpanCountsInTheFilesOwnFrames)
{
    std::unique_ptr<FbxSceneContext> pContext = Load("camera_animated.fbx");
    EXPECT_EQ(pContext->GetAnimStackNames(), std::vector<FbxString>{"Fly"});
    pContext->SetCurrentAnimStack();
    EXPECT_EQ(pContext->GetFrameRate(), 24.0);
    EXPECT_EQ(pContext->TimeToFrame(pContext->GetStartTime()), 0);
    EXPECT_EQ(pContext->TimeToFrame(pContext->GetStopTime()), 23);
    for (const int64_t nFrame : {int64_t(0), int64_t(1), int64_t(23), int64_t(-5), int64_t(10000000)})
        EXPECT_EQ(pContext->TimeToFrame(pContext->FrameToTime(nFrame)), nFrame);
    // The current time stays in the span, and the camera follows its keys.
    pContext->SetCurrentTime(pContext->FrameToTime(400));
    EXPECT_EQ(pContext->GetCurrentTime().Get(), pContext->GetStopTime().Get());
    pContext->SetCurrentTime(pContext->FrameToTime(12));
    const SFbxCameraEvaluation s = Evaluate(*pContext, "Mover");
    ExpectNear(Apply(s.m_sMatrices.m_adModelView, {120.0, -300.0, 24.0}), {0.0, 0.0, 0.0}, 1e-3, "frame 12");
    // The node's position at that time reaches the camera attribute.
    FbxCamera* pCamera = pContext->GetCameraNodes()[0]->GetCamera();
    EXPECT_NEAR(pCamera->Position.Get()[0], 120.0, 1e-3);
}

TEST(FbxCameraTest, TheLensRelationIsThePinholeOverTheAperture)
{
    FbxManager* pManager = FbxManager::Create();
    FbxCamera* pCamera = FbxCamera::Create(pManager, "Lens");
    pCamera->SetApertureWidth(36.0 / 25.4); // a 36 x 24 mm film
    pCamera->SetApertureHeight(24.0 / 25.4);
    pCamera->SetApertureMode(FbxCamera::eHorizontal);
    // 2 atan(18 / 18) = 90 degrees across the width at 18 mm.
    EXPECT_NEAR(pCamera->ComputeFieldOfView(18.0), 90.0, 1e-9);
    EXPECT_NEAR(pCamera->ComputeFocalLength(90.0), 18.0, 1e-9);
    pCamera->SetApertureMode(FbxCamera::eVertical);
    EXPECT_NEAR(pCamera->ComputeFocalLength(90.0), 12.0, 1e-9); // over the height
    EXPECT_EQ(pCamera->ComputeFieldOfView(0.0), 0.0);
    EXPECT_EQ(pCamera->ComputeFocalLength(0.0), 0.0);
    pManager->Destroy();
}

TEST(FbxCameraTest, AYUpFileIsTurnedToZUpBeforeItsCamerasAreEvaluated)
{
    // The static camera's file with Y up: its (100, -200, 50) is (100, -50, -200) in the Z-up world.
    CTempFolder folder;
    QByteArray aText = ReadTestData("fbx/camera_static.fbx");
    aText.replace("\"UpAxis\", \"int\", \"Integer\", \"\", 2", "\"UpAxis\", \"int\", \"Integer\", \"\", 1");
    aText.replace("\"FrontAxis\", \"int\", \"Integer\", \"\", 1", "\"FrontAxis\", \"int\", \"Integer\", \"\", 2");
    aText.replace("\"FrontAxisSign\", \"int\", \"Integer\", \"\", -1", "\"FrontAxisSign\", \"int\", \"Integer\", \"\", 1");
    std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(folder.WriteFile("yup.fbx", aText).toStdString());
    pContext->LoadFile();
    ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED);
    const SFbxCameraEvaluation s = Evaluate(*pContext, "Static");
    ExpectNear(Apply(s.m_sMatrices.m_adModelView, {100.0, -50.0, -200.0}), {0.0, 0.0, 0.0}, 1e-4, "converted eye");
}

TEST(FbxCameraTest, AnimatedAnglesOfTheTwoAngleModeScaleTheFilm)
{
    // FieldOfViewX stays at 40 degrees; a curve takes FieldOfViewY from 30 to 60: the film height grows by
    // tan(30) / tan(15) and the film's ratio follows.
    std::unique_ptr<FbxSceneContext> pContext = Load("camera_animated.fbx");
    pContext->SetCurrentAnimStack();
    FbxScene* pScene = pContext->GetScene();
    FbxNode* pNode = pContext->GetCameraNodes()[0];
    FbxCamera* pCamera = pNode->GetCamera();
    pCamera->SetApertureMode(FbxCamera::eHorizAndVert);
    pCamera->FieldOfViewX.Set(40.0);
    pCamera->FieldOfViewY.Set(30.0);
    FbxAnimCurveNode* pCurves = FbxAnimCurveNode::Create(pScene, "FieldOfViewY");
    FbxProperty channel = pCurves->FindOrAddProperty("d|FieldOfViewY", "Number", "", "A", EFbxValueKind::Double);
    FbxAnimCurve* pCurve = FbxAnimCurve::Create(pScene, "");
    FbxAnimCurve::SKey sKey;
    sKey.fValue = 60.0f;
    pCurve->SetKeys({sKey});
    channel.ConnectSrcObject(pCurve);
    pCamera->FieldOfViewY.ConnectSrcObject(pCurves);
    pContext->GetAnimLayer()->ConnectSrcObject(pCurves);
    const double dDegrees = 0.017453292519943295;
    pContext->RefreshCameraFromNode(pNode, FbxTime(0));
    EXPECT_NEAR(pCamera->FieldOfViewY.Get(), 60.0, 1e-5);
    EXPECT_NEAR(pCamera->FilmWidth.Get(), 0.816, 1e-9);
    EXPECT_NEAR(pCamera->FilmHeight.Get(), 0.612 * std::tan(30.0 * dDegrees) / std::tan(15.0 * dDegrees), 1e-6);
    EXPECT_NEAR(pCamera->FilmAspectRatio.Get(), pCamera->FilmWidth.Get() / pCamera->FilmHeight.Get(), 1e-9);
    // The vertical angle of this mode is FieldOfViewY.
    EXPECT_NEAR(Evaluate(*pContext, "Mover").m_fFieldOfView, 60.0f, 1e-4f);
}

TEST(FbxCameraTest, TheProducerCamerasStandAroundTheOriginAndLookAtIt)
{
    std::unique_ptr<FbxSceneContext> pContext = Load("camera_static.fbx");
    const std::pair<const char*, Vec3> aProducers[] = {
        {"Producer Perspective", {4000.0, -4000.0, 4000.0}}, {"Producer Top", {0.0, 0.0, 4000.0}},
        {"Producer Bottom", {0.0, 0.0, -4000.0}},            {"Producer Front", {0.0, -4000.0, 0.0}},
        {"Producer Back", {0.0, 4000.0, 0.0}},               {"Producer Right", {4000.0, 0.0, 0.0}},
        {"Producer Left", {-4000.0, 0.0, 0.0}}};
    for (const auto& [szName, eye] : aProducers)
    {
        const SFbxCameraEvaluation s = Evaluate(*pContext, szName);
        const FbxCamera* pProducer = pContext->GetScene()->GlobalCameraSettings().GetProducerCamera(szName);
        ASSERT_NE(pProducer, nullptr) << szName;
        // Only the perspective one is a perspective camera.
        EXPECT_EQ(pProducer->GetProjectionType() == FbxCamera::ePerspective, std::string(szName) == "Producer Perspective")
            << szName;
        ExpectNear(Apply(s.m_sMatrices.m_adModelView, eye), {0.0, 0.0, 0.0}, 1e-5 * Length(eye), szName);
        EXPECT_TRUE(FbxCameraMatrix::IsFinite(s.m_sMatrices.m_adModelView)) << szName;
    }
}
