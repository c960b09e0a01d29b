// The FBX kind of the scene camera without a view: reading the file named in its row, the camera list in
// "Settings:Cameras", choosing a camera, the samples of every frame and the sample of the timeline's frame, the
// files that do not load, and the limits that keep a file's numbers from reaching the samples.
#include "FbxImportKit.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class SceneCameraFbx : public ::testing::Test
{
    protected:
        // Names the file (applied at the next read of a property, as an edit in the pane is).
        void OpenFile(const std::string& strPath)
        {
            m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
            m_camera.m_pFbxFilename->SetString(strPath);
            m_camera.GetKind();
            m_camera.m_pFbxFilename->PrepareForRead();
        }
        void ChooseCamera(int nIndex)
        {
            m_camera.m_pFbxCameras->SetInt(nIndex);
            m_camera.m_pFbxCameras->PrepareForRead();
        }
        int PaneRebuilds()
        {
            int nRebuilds = 0;
            for (const auto& [bRebuild, bNow] : m_sysApp.GetPropertyBarRefreshes())
                nRebuilds += bRebuild && !bNow ? 1 : 0;
            return nRebuilds;
        }
        int CountPrints(const std::string& strPart)
        {
            const std::string strText = m_sysApp.GetPrintedText();
            int nCount = 0;
            for (size_t n = strText.find(strPart); n != std::string::npos; n = strText.find(strPart, n + 1))
                ++nCount;
            return nCount;
        }
        void ExpectDefaultCamera(const char* szWhat)
        {
            EXPECT_EQ(m_camera.m_pFbxContext, nullptr) << szWhat;
            EXPECT_TRUE(m_camera.m_vecSamples.empty()) << szWhat;
            EXPECT_EQ(m_camera.m_nFirstFrame, 0) << szWhat;
            EXPECT_EQ(m_camera.m_nLastFrame, 0) << szWhat;
            EXPECT_EQ(m_camera.GetAspectRatio(), 1.0f) << szWhat;
            EXPECT_FALSE(m_camera.UsesOrthographicPreview()) << szWhat;
        }
        std::vector<std::string> CameraChoices(bool bValues = false)
        {
            std::vector<std::string> vecTexts;
            std::vector<int> vecValues;
            m_camera.m_pFbxCameras->GetComboLists(vecTexts, vecValues);
            return bValues ? std::vector<std::string>(vecValues.size()) : vecTexts;
        }
        void SetFrame(uint32_t uiFrame) { m_model.m_sTimelineData.m_uiCurrentFrame = uiFrame; }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CSceneCamera& m_camera = *CreateSceneCamera(&m_model);
        CTempFolder m_folder;
};

void ExpectPosition(const SCameraSample& s, const OxaVec3& v, float fTolerance, const std::string& strWhat)
{
    EXPECT_NEAR(s.m_vecPosition.x, v.x, fTolerance) << strWhat;
    EXPECT_NEAR(s.m_vecPosition.y, v.y, fTolerance) << strWhat;
    EXPECT_NEAR(s.m_vecPosition.z, v.z, fTolerance) << strWhat;
}

bool IsFiniteSample(const SCameraSample& s)
{
    for (const OxaMatrix4* pMatrix : {&s.m_matView, &s.m_matCamera, &s.m_matOrientation})
        for (float f : pMatrix->m)
            if (!std::isfinite(f))
                return false;
    for (float f : {s.m_vecPosition.x, s.m_vecPosition.y, s.m_vecPosition.z, s.m_fFieldOfView, s.m_fAspect, s.m_fNear,
                    s.m_fFar, s.m_fOrthographicWidth, s.m_fOrthographicHeight})
        if (!std::isfinite(f))
            return false;
    return true;
}
} // namespace

TEST_F(SceneCameraFbx, TheFilesCamerasBecomeTheChoicesAndTheChosenOneIsSampled)
{
    OpenFile(TestDataPath("fbx/camera_two.fbx"));
    ASSERT_NE(m_camera.m_pFbxContext, nullptr);
    EXPECT_EQ(CameraChoices(), (std::vector<std::string>{"Main", "Side"}));
    EXPECT_TRUE(CameraChoices(true).empty()); // item i is value i
    EXPECT_EQ(m_camera.m_strFbxCameraName, "Main");
    EXPECT_EQ(m_camera.m_nFbxCameraIndex, 0);
    // No stacks: one sample, shown at every frame.
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    for (uint32_t uiFrame : {0u, 7u, 5000u})
    {
        SetFrame(uiFrame);
        ExpectPosition(m_camera.GetCurrentSample(), OxaVec3(0.0f, -500.0f, 100.0f), 1e-3f, "Main");
    }
    // Turned 90 degrees about Z, the camera looks along +Y with up -X, so its right is +Z: the orientation's
    // columns are -X = (0, 0, -1), Y = (-1, 0, 0) and Z = (0, -1, 0), the view's opposite.
    const SCameraSample sMain = m_camera.GetCurrentSample();
    EXPECT_NEAR(sMain.m_matOrientation.m[2], -1.0f, 1e-5f);
    EXPECT_NEAR(sMain.m_matOrientation.m[4], -1.0f, 1e-5f);
    EXPECT_NEAR(sMain.m_matOrientation.m[9], -1.0f, 1e-5f);
    EXPECT_NEAR(sMain.m_matOrientation.m[15], 1.0f, 1e-6f);
    EXPECT_FALSE(sMain.m_bOrthographic);
    EXPECT_TRUE(m_camera.IsPropertyVisible(m_camera.m_pRenderResolution));
    EXPECT_FALSE(m_camera.IsPropertyVisible(m_camera.m_pExportResolution));

    // The second camera is orthographic: re-sampled, and the pane shows the export rows.
    m_sysApp.Clear();
    ChooseCamera(1);
    EXPECT_EQ(m_camera.m_strFbxCameraName, "Side");
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    ExpectPosition(m_camera.GetCurrentSample(), OxaVec3(500.0f, 0.0f, 100.0f), 1e-3f, "Side");
    EXPECT_TRUE(m_camera.GetCurrentSample().m_bOrthographic);
    EXPECT_TRUE(m_camera.m_bFbxOrthographic);
    EXPECT_TRUE(m_camera.UsesOrthographicPreview());
    EXPECT_NEAR(m_camera.GetAspectRatio(), 720.0f / 486.0f, 1e-5f);
    EXPECT_TRUE(m_camera.IsPropertyVisible(m_camera.m_pExportResolution));
    EXPECT_FALSE(m_camera.IsPropertyVisible(m_camera.m_pRenderResolution));
    EXPECT_EQ(PaneRebuilds(), 1) << "the rows changed";
    m_sysApp.Clear();
    ChooseCamera(0);
    EXPECT_EQ(PaneRebuilds(), 1) << "and back";

    // A file without cameras: the value names none, so there is no choice and the default sample is back.
    OpenFile(TestDataPath("fbx/animation.fbx"));
    EXPECT_TRUE(CameraChoices().empty());
    EXPECT_EQ(m_camera.m_nFbxCameraIndex, -1);
    EXPECT_TRUE(m_camera.m_strFbxCameraName.empty());
    EXPECT_TRUE(m_camera.m_vecSamples.empty());
    EXPECT_EQ(m_camera.m_nFirstFrame, 0);
    EXPECT_EQ(m_camera.m_nLastFrame, 0);
    EXPECT_EQ(m_camera.GetAspectRatio(), 1.0f);
    EXPECT_FALSE(m_camera.UsesOrthographicPreview());
}

TEST_F(SceneCameraFbx, EachProjectionFillsItsOwnSizesAndKeepsTheOthers)
{
    const SCameraSample sDefault;
    OpenFile(TestDataPath("fbx/camera_two.fbx"));
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    // A perspective camera has no orthographic box: the scene camera's own stays.
    EXPECT_EQ(m_camera.m_vecSamples[0].m_fOrthographicWidth, sDefault.m_fOrthographicWidth);
    EXPECT_EQ(m_camera.m_vecSamples[0].m_fOrthographicHeight, sDefault.m_fOrthographicHeight);
    // The orthographic one spans 356 units high and the frame's ratio wide.
    ChooseCamera(1);
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    EXPECT_NEAR(m_camera.m_vecSamples[0].m_fOrthographicHeight, 356.0f, 1e-3f);
    EXPECT_NEAR(m_camera.m_vecSamples[0].m_fOrthographicWidth, 356.0f * 720.0f / 486.0f, 1e-2f);
}

TEST_F(SceneCameraFbx, NumbersBeyondTheFloatRangeLeaveTheCamerasOwnValues)
{
    // A fixed ratio of 1e300 has no float aspect; a camera placed at 1e100 has no float pose.
    QByteArray aText = ReadTestData("fbx/camera_target.fbx");
    aText.replace("\"AspectWidth\", \"Number\", \"\", \"A\", 640.0", "\"AspectWidth\", \"Number\", \"\", \"A\", 1e300");
    aText.replace("\"AspectRatioMode\", \"enum\", \"\", \"\", 0", "\"AspectRatioMode\", \"enum\", \"\", \"\", 1");
    aText.replace("\"A\", 300.0, 0.0, 100.0", "\"A\", 1e100, 0.0, 100.0");
    OpenFile(m_folder.WriteFile("huge.fbx", aText).toStdString());
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    const SCameraSample sDefault;
    const SCameraSample& s = m_camera.m_vecSamples[0];
    EXPECT_EQ(s.m_fAspect, sDefault.m_fAspect);
    EXPECT_TRUE(IsFiniteSample(s));
    ExpectPosition(s, sDefault.m_vecPosition, 0.0f, "the default pose");
}

TEST_F(SceneCameraFbx, EveryFrameOfTheFileIsSampledAndTheTimelineClampsIntoThem)
{
    OpenFile(TestDataPath("fbx/camera_animated_binary.fbx"));
    ASSERT_EQ(m_camera.m_vecSamples.size(), 24u);
    EXPECT_EQ(m_camera.m_nFirstFrame, 0);
    EXPECT_EQ(m_camera.m_nLastFrame, 23);
    // The keys move the camera by (10, 0, 2) a frame from (0, -300, 0).
    for (uint32_t f = 0; f < 24; ++f)
    {
        SetFrame(f);
        ExpectPosition(m_camera.GetCurrentSample(), OxaVec3(10.0f * f, -300.0f, 2.0f * f), 1e-2f, "frame " + std::to_string(f));
        EXPECT_NEAR(m_camera.GetCurrentSample().m_fFieldOfView, 40.0f, 1e-4f);
        EXPECT_NEAR(m_camera.GetCurrentSample().m_fAspect, 640.0f / 480.0f, 1e-5f);
    }
    SetFrame(900);
    ExpectPosition(m_camera.GetCurrentSample(), OxaVec3(230.0f, -300.0f, 46.0f), 1e-2f, "after the last");
    // Frames before the first: a file whose span starts at frame 10.
    QByteArray aText = ReadTestData("fbx/camera_animated.fbx");
    aText.replace("\"LocalStart\", \"KTime\", \"Time\", \"\", 0", "\"LocalStart\", \"KTime\", \"Time\", \"\", 19245232500");
    aText.replace("LocalTime: 0, ", "LocalTime: 19245232500, ");
    OpenFile(m_folder.WriteFile("late.fbx", aText).toStdString());
    ASSERT_EQ(m_camera.m_vecSamples.size(), 14u);
    EXPECT_EQ(m_camera.m_nFirstFrame, 10);
    SetFrame(3);
    ExpectPosition(m_camera.GetCurrentSample(), OxaVec3(100.0f, -300.0f, 20.0f), 1e-2f, "before the first");
}

TEST_F(SceneCameraFbx, AFileThatDoesNotLoadIsReportedOnceAndLeavesTheDefaultCamera)
{
    const QByteArray aBinary = ReadTestData("fbx/camera_two_binary.fbx");
    QDir(m_folder.Path()).mkdir("folder.fbx");
    m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    m_camera.GetKind();
    const std::pair<std::string, bool> aCases[] = {
        {m_folder.WriteFile("cut.fbx", aBinary.left(aBinary.size() / 2)).toStdString(), true}, // opens, fails to import
        {m_folder.WriteFile("text.fbx", "not a scene\n").toStdString(), false},
        {m_folder.FilePathUtf8("folder.fbx"), false},
        {m_folder.FilePathUtf8("missing.fbx"), false}};
    for (const auto& [strPath, bOpens] : aCases)
    {
        m_sysApp.Clear();
        OpenFile(strPath);
        EXPECT_EQ(CountPrints("<error>Failed to load camera from file '" + strPath + "'.\n"), 1) << strPath;
        EXPECT_EQ(PaneRebuilds(), 1) << strPath;
        EXPECT_EQ(m_camera.m_pFbxContext != nullptr, bOpens) << strPath;
        EXPECT_TRUE(m_camera.m_vecSamples.empty()) << strPath;
        EXPECT_EQ(m_camera.GetAspectRatio(), 1.0f) << strPath;
        if (bOpens)
        {
            EXPECT_TRUE(CameraChoices().empty()) << strPath;
        }
        m_camera.m_pFbxFilename->SetString(""); // the next case names its file afresh
        m_camera.m_pFbxFilename->PrepareForRead();
    }
}

TEST_F(SceneCameraFbx, AnEmptyNameReleasesTheFileAndItsSamples)
{
    m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    ExpectDefaultCamera("before a file");
    OpenFile(TestDataPath("fbx/camera_ortho.fbx"));
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    EXPECT_TRUE(m_camera.UsesOrthographicPreview());
    m_sysApp.Clear();
    OpenFile("");
    ExpectDefaultCamera("after the file");
    EXPECT_EQ(PaneRebuilds(), 1);
    EXPECT_EQ(CountPrints("<error>"), 0);
}

TEST_F(SceneCameraFbx, ALongSpanIsCappedWithOneWarningAndZeroAperturesStayFinite)
{
    // Ten million frames at 24 per second.
    QByteArray aText = ReadTestData("fbx/camera_animated.fbx");
    const std::string strStop = std::to_string(int64_t(10000000) * (46186158000ll / 24));
    aText.replace("LocalTime: 0, 44261734750", QByteArray("LocalTime: 0, ") + strStop.c_str());
    const std::string strPath = m_folder.WriteFile("long.fbx", aText).toStdString();
    OpenFile(strPath);
    ASSERT_EQ(m_camera.m_vecSamples.size(), size_t(CSceneCamera::c_nMaxFbxSamples));
    EXPECT_EQ(m_camera.m_nLastFrame, CSceneCamera::c_nMaxFbxSamples - 1);
    EXPECT_EQ(CountPrints("<warning>FBX camera 'Mover' in '" + strPath +
                          "' spans 10000001 frames; only frames 0 to 99999 are sampled.\n"),
              1);
    EXPECT_EQ(CountPrints("<warning>"), 1);

    // Exactly as many frames as are sampled: all of them, and no warning.
    aText = ReadTestData("fbx/camera_animated.fbx");
    const std::string strLast = std::to_string(int64_t(CSceneCamera::c_nMaxFbxSamples - 1) * (46186158000ll / 24));
    aText.replace("LocalTime: 0, 44261734750", QByteArray("LocalTime: 0, ") + strLast.c_str());
    m_sysApp.Clear();
    OpenFile(m_folder.WriteFile("full.fbx", aText).toStdString());
    EXPECT_EQ(m_camera.m_vecSamples.size(), size_t(CSceneCamera::c_nMaxFbxSamples));
    EXPECT_EQ(CountPrints("<warning>"), 0);

    // A film of width 0 (and a gate fit that divides by it) still samples a finite camera.
    aText = ReadTestData("fbx/camera_animated.fbx");
    aText.replace("\"FilmWidth\", \"Number\", \"\", \"A\", 0.816",
                  "\"FilmWidth\", \"Number\", \"\", \"A\", 0.0\n\t\t\tP: \"GateFit\", \"enum\", \"\", \"\", 3\n"
                  "\t\t\tP: \"FilmOffsetX\", \"Number\", \"\", \"A\", 0.5");
    aText.replace("\"ApertureMode\", \"enum\", \"\", \"\", 2", "\"ApertureMode\", \"enum\", \"\", \"\", 1");
    OpenFile(m_folder.WriteFile("flat.fbx", aText).toStdString());
    ASSERT_EQ(m_camera.m_vecSamples.size(), 24u);
    for (const SCameraSample& s : m_camera.m_vecSamples)
        EXPECT_TRUE(IsFiniteSample(s));
    EXPECT_GT(m_camera.GetAspectRatio(), 0.0f);

    // A near plane beyond the float range is not taken: the camera keeps its own.
    aText = ReadTestData("fbx/camera_animated.fbx");
    aText.replace("\"NearPlane\", \"Number\", \"\", \"A\", 1.0", "\"NearPlane\", \"Number\", \"\", \"A\", 1e300");
    OpenFile(m_folder.WriteFile("far_near.fbx", aText).toStdString());
    ASSERT_EQ(m_camera.m_vecSamples.size(), 24u);
    for (const SCameraSample& s : m_camera.m_vecSamples)
        EXPECT_EQ(s.m_fNear, SCameraSample().m_fNear);
}

TEST_F(SceneCameraFbx, SamplingNeedsNoGlContext)
{
    ASSERT_FALSE(IsGlContextCurrent());
    OpenFile(TestDataPath("fbx/camera_target.fbx"));
    ASSERT_EQ(m_camera.m_vecSamples.size(), 1u);
    const SCameraSample s = m_camera.GetCurrentSample();
    ExpectPosition(s, OxaVec3(300.0f, 0.0f, 100.0f), 1e-3f, "Watcher");
    // The view maps the target onto the camera's -Z axis.
    const OxaVec3 t = TransformPointByMatrix4(OxaVec3(0.0f, 50.0f, 20.0f), s.m_matView);
    EXPECT_NEAR(t.x, 0.0f, 1e-3f);
    EXPECT_NEAR(t.y, 0.0f, 1e-3f);
    EXPECT_LT(t.z, 0.0f);
}

TEST_F(SceneCameraFbx, BlendersCameraIsSampledWhereBlenderHadIt)
{
    OpenFile(TestDataPath("fbx/blender_camera.fbx"));
    const QJsonArray aFrames = FbxExpected()["blender_camera"].toObject()["frames"].toArray();
    ASSERT_EQ(aFrames.size(), 24);
    ASSERT_EQ(m_camera.m_vecSamples.size(), 24u) << m_sysApp.GetPrintedText();
    EXPECT_EQ(m_camera.m_nFirstFrame, 1);
    for (const QJsonValue& value : aFrames)
    {
        const QJsonObject frame = value.toObject();
        const int nFrame = frame["frame"].toInt();
        SetFrame(static_cast<uint32_t>(nFrame));
        const SCameraSample s = m_camera.GetCurrentSample();
        const QJsonArray aPosition = frame["position"].toArray();
        const QJsonArray aDirection = frame["direction"].toArray();
        const std::string strFrame = "frame " + std::to_string(nFrame);
        ExpectPosition(s, OxaVec3(float(aPosition[0].toDouble()), float(aPosition[1].toDouble()), float(aPosition[2].toDouble())),
                       1e-4f, strFrame);
        // The camera looks along the camera matrix's -Z.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(-s.m_matCamera.m[8 + i], aDirection[i].toDouble(), 1e-4) << strFrame << " direction " << i;
    }
}
