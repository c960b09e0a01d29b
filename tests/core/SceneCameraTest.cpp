// The scene camera without a view: its rows by kind and resolution choice, the picture sizes and aspects it answers,
// its frustum rectangles, its buttons, the FBX kind without a file and the preview inset's arithmetic.
#include "RecordingSysApp.h"
#include "forces/SceneCamera.h"
#include "forces/SceneCameraSizes.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{
// Records the camera services and the view's camera-view calls in one list.
class CCameraServicesSysApp : public CRecordingSysApp
{
    public:
        // The three service overrides open no dialog. Each only adds a line to the log, so a test
        // can compare the whole sequence of calls with a list of strings.
        void ExportMaterialFromCamera(CSceneCamera* pCamera) override { Log("export material", pCamera); }
        void ExportImageFromCamera(CSceneCamera* pCamera) override { Log("export image", pCamera); }
        void RenderPhotoFromCamera(CSceneCamera* pCamera) override { Log("render photo", pCamera); }
        // Recorded in the same list as the services, which lets a test see that the refresh comes
        // after the camera view has ended and not before.
        void ActivateTreeWindow(CTreeWindow* /*pWindow*/) override { m_vecLog.push_back("panes refreshed"); }
        void Log(const std::string& strCall, CSceneCamera* pCamera)
        {
            // The selection is read at the moment of the call, so the suffix shows whether the
            // camera was already selected when the service ran. A null camera is logged without a
            // suffix.
            m_vecLog.push_back(strCall + (pCamera != nullptr && pCamera->IsSelected() ? " (selected)" : ""));
        }
        // The base class knows nothing of this list, so Clear() leaves it alone and tests empty it
        // by hand. The display system below writes to it too.
        std::vector<std::string> m_vecLog;
};

// Stands in for an active view. It writes to a list it doesn't own, which puts its begin and end
// entries in one sequence with the service calls.
class CCameraViewDisplaySystem : public OxaDisplaySystem
{
    public:
        // Only a reference is kept, so the list must outlive this object.
        explicit CCameraViewDisplaySystem(std::vector<std::string>& vecLog) : m_vecLog(vecLog) {}
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "CameraViewDisplaySystem"; }
        void BeginSceneCameraView(CSceneCamera* pCamera) override
        {
            // The camera's name becomes part of the entry, so a test can tell which camera the
            // view was given.
            m_vecLog.push_back(pCamera != nullptr ? "begin " + pCamera->GetName() : "begin none");
        }
        void EndSceneCameraView() override { m_vecLog.push_back("end"); }
        std::vector<std::string>& m_vecLog;
};

// Gives each test a fresh application, model and camera, with helpers that turn the camera's state
// into values that compare in one line. The helpers query the camera through its ordinary calls,
// and such calls can take up edits that are still pending.
class SceneCamera : public ::testing::Test
{
    protected:
        // The rows the pane shows now, by stored name.
        std::set<std::string> VisibleRows()
        {
            // A set drops the order of the rows, so comparisons cover exactly which rows show. The
            // order has its own test.
            std::set<std::string> setRows;
            for (int i = 0; i < m_camera.GetPropertyCount(); ++i)
                if (m_camera.IsPropertyVisible(m_camera.GetProperty(i)))
                    setRows.insert(m_camera.GetProperty(i)->GetName());
            return setRows;
        }
        int PaneRebuilds()
        {
            int nRebuilds = 0;
            // Counts the requests that ask for a rebuild but not at once. The condition groups as
            // (bRebuild && !bNow) ? 1 : 0, so a plain refresh or an immediate rebuild adds
            // nothing.
            for (const auto& [bRebuild, bNow] : m_sysApp.GetPropertyBarRefreshes())
                nRebuilds += bRebuild && !bNow ? 1 : 0;
            return nRebuilds;
        }
        // Applies the pending edits and answers the pane rebuilds they asked for.
        int ApplyAndCountRebuilds()
        {
            // Drops the requests recorded earlier, so the answer covers just the edits made since
            // the last apply. Without it the counts of successive steps would add up.
            m_sysApp.Clear();
            m_camera.GetKind();
            m_camera.m_pType->PrepareForRead();
            return PaneRebuilds();
        }
        std::pair<int, int> Resolution()
        {
            // Both start at 0, a size the camera is expected never to answer, so outputs left
            // unwritten would fail the comparison.
            int nWidth = 0;
            int nHeight = 0;
            m_camera.GetOutputResolution(nWidth, nHeight);
            return {nWidth, nHeight};
        }

        // The order of these members matters. The scope takes the application and the camera is
        // created in the model, so each must come after what it uses. Destruction runs in reverse,
        // so the model goes while the application and its scope still exist. The camera is held by
        // reference and the fixture does not delete it.
        CCameraServicesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CSceneCamera& m_camera = *CreateSceneCamera(&m_model);
};

// The rows expected for every kind and every resolution choice. Tests compare complete sets, so a
// new row that is always visible has to be added here or the row tests fail.
const std::set<std::string> c_setAlwaysShown = {"Settings:Type",
                                                "Visualization:Icon scale",
                                                "Overlay:Show",
                                                "Overlay:Size",
                                                "Transform:Translation:X",
                                                "Transform:Translation:Y",
                                                "Transform:Translation:Z",
                                                "Transform:Translation:Reset translation",
                                                "Transform:Rotation:Axis X",
                                                "Transform:Rotation:Axis Y",
                                                "Transform:Rotation:Axis Z",
                                                "Transform:Rotation:Angle",
                                                "Transform:Rotation:Reset rotation"};

// Takes the set by value, so the shared constant stays unchanged and results can be extended
// again. A name that is already present is simply kept once.
std::set<std::string> With(std::set<std::string> setRows, const std::vector<std::string>& vecMore)
{
    setRows.insert(vecMore.begin(), vecMore.end());
    return setRows;
}
} // namespace

TEST_F(SceneCamera, PropertiesInOrderWithDefaultsAndDisplayNames)
{
    // These names belong to the indices 0 to 20, so inserting a property among them shifts all
    // that follow. Properties after them are allowed, which is why the count is checked with "at
    // least".
    const std::vector<std::string> vecExpected = {
        "Settings:Type", "Settings:Width", "Settings:Height", "Settings:Depth", "Settings:FOV", "Settings:Near",
        "Settings:Far", "Visualization:Icon scale", "Overlay:Show", "Overlay:Size", "Export:Resolution",
        "Export:Custom resolution", "Export:Export material...", "Render:Resolution", "Render:Width",
        "Render:Height", "Render:Render photo...", "Render:Export image...", "Settings:FBX filename",
        "Settings:Cameras", "Settings:FBX scale"};
    // Must stop the test on failure, since the loop below would otherwise ask for properties past
    // the end.
    ASSERT_GE(m_camera.GetPropertyCount(), static_cast<int>(vecExpected.size()));
    for (size_t i = 0; i < vecExpected.size(); ++i)
        EXPECT_EQ(m_camera.GetProperty(static_cast<int>(i))->GetName(), vecExpected[i]);
    // The camera can be moved and turned but has no scale rows.
    EXPECT_EQ(m_camera.FindProperty("Transform:Scale:X"), nullptr);
    EXPECT_NE(m_camera.FindProperty("Transform:Rotation:Angle"), nullptr);
    // The display name differs from the stored name "Overlay:Show". Lookups by name use the stored
    // one, so the two must not be mixed up.
    EXPECT_EQ(m_camera.m_pOverlayShow->GetDisplayName(), "Visualization:Overlay:Style");
    EXPECT_EQ(m_camera.m_pOverlaySize->GetDisplayName(), "Visualization:Overlay:Size");
    EXPECT_EQ(m_camera.GetName(), "Capture Object");
    EXPECT_EQ(m_camera.GetClassName(), "SceneCamera");
    EXPECT_TRUE(m_camera.IsModelObject());
    EXPECT_TRUE(m_camera.IsSceneObject());
    EXPECT_FALSE(m_camera.IsHandleObject());

    // The kind starts orthographic and follows the type at the first apply.
    EXPECT_EQ(m_camera.m_nKind, CSceneCamera::eKindOrthographic);
    EXPECT_FLOAT_EQ(m_camera.m_pWidth->GetFloat(), 5.0f);
    // This call takes up the type, so the stored kind changes from orthographic to perspective
    // here.
    EXPECT_EQ(m_camera.GetKind(), CSceneCamera::eKindPerspective);
    EXPECT_FLOAT_EQ(m_camera.m_pDepth->GetFloat(), 2.0f);
    EXPECT_FLOAT_EQ(m_camera.m_pFieldOfView->GetFloat(), 45.0f);
    EXPECT_FLOAT_EQ(m_camera.m_pNear->GetFloat(), 0.01f);
    EXPECT_FLOAT_EQ(m_camera.m_pFar->GetFloat(), 100.0f);
    EXPECT_FLOAT_EQ(m_camera.m_pOverlaySize->GetFloat(), 0.2f);
    EXPECT_EQ(m_camera.m_pRenderResolution->GetClampedInt(), 2);
    EXPECT_EQ(m_camera.m_pExportCustomResolution->GetClampedInt(), 512);
    EXPECT_FLOAT_EQ(m_camera.m_pFbxScale->GetFloat(), 1.0f);
    std::vector<std::string> vecItems;
    std::vector<int> vecValues;
    m_camera.m_pFbxCameras->GetComboLists(vecItems, vecValues);
    // Before any file is named, the list holds the single entry "None" and is not empty.
    EXPECT_EQ(vecItems, std::vector<std::string>{"None"});
    // Ranges: the overlay size within 0 .. 1, the sizes up to 1073741823.
    m_camera.m_pOverlaySize->SetAsFloat(3.0);
    EXPECT_FLOAT_EQ(m_camera.m_pOverlaySize->GetFloat(), 1.0f);
    // A custom size beyond 1073741823 is taken as 1073741823.
    m_camera.m_pType->SetInt(CSceneCamera::eKindOrthographic);
    // Choice 4 takes the side from the custom row, so the next line's value is the one that gets
    // limited.
    m_camera.m_pExportResolution->SetInt(4);
    m_camera.m_pExportCustomResolution->SetInt(2000000000);
    // 2000000000 still fits in an int, so the limit comes from the camera and not from an
    // overflow. Width and height are both at the limit because the default box is square.
    EXPECT_EQ(Resolution(), (std::pair<int, int>{c_nSceneCameraMaxPixels, c_nSceneCameraMaxPixels}));
    // The bounds start empty.
    CSceneCamera fresh(nullptr);
    // A camera built without a model must still answer for its bounds.
    EXPECT_FALSE(fresh.GetBoundingBox().IsValid());
    EXPECT_EQ(fresh.GetBoundingRadius(), 0.0f);
}

TEST_F(SceneCamera, RowsFollowTheKindAndTheResolutionChoices)
{
    const std::set<std::string> setPerspective =
        With(c_setAlwaysShown, {"Settings:FOV", "Settings:Near", "Settings:Far", "Render:Resolution",
                                "Render:Render photo...", "Render:Export image..."});
    // The rows are compared before any call to GetKind, so the visibility answers must already
    // match the perspective type even though the stored kind starts orthographic.
    EXPECT_EQ(VisibleRows(), setPerspective);
    EXPECT_EQ(m_camera.GetKind(), CSceneCamera::eKindPerspective);

    // Choice 5 is the custom render size, which brings in the width and height rows. Both read 1
    // until they are set.
    m_camera.m_pRenderResolution->SetInt(5);
    EXPECT_EQ(ApplyAndCountRebuilds(), 1);
    EXPECT_EQ(VisibleRows(), With(setPerspective, {"Render:Width", "Render:Height"}));
    EXPECT_EQ(m_camera.m_pRenderWidth->GetClampedInt(), 1);
    EXPECT_EQ(m_camera.m_pRenderHeight->GetClampedInt(), 1);

    m_camera.m_pType->SetInt(CSceneCamera::eKindOrthographic);
    // One rebuild is expected although several rows change at once: the Settings rows are swapped,
    // the Render rows go and the Export rows come.
    EXPECT_EQ(ApplyAndCountRebuilds(), 1);
    const std::set<std::string> setOrthographic = With(
        c_setAlwaysShown, {"Settings:Width", "Settings:Height", "Settings:Depth", "Export:Resolution",
                           "Export:Export material..."});
    EXPECT_EQ(VisibleRows(), setOrthographic);
    m_camera.m_pExportResolution->SetInt(4);
    EXPECT_EQ(ApplyAndCountRebuilds(), 1);
    EXPECT_EQ(VisibleRows(), With(setOrthographic, {"Export:Custom resolution"}));

    // Both resolution choices keep their values across the change of type. Render choice 5
    // therefore shows its width and height again, while export choice 4 shows nothing, because an
    // FBX camera without an orthographic sample uses the render rows.
    m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    EXPECT_EQ(ApplyAndCountRebuilds(), 1);
    EXPECT_EQ(VisibleRows(), With(c_setAlwaysShown, {"Settings:FBX filename", "Settings:Cameras",
                                                     "Settings:FBX scale", "Render:Resolution",
                                                     "Render:Render photo...", "Render:Export image...",
                                                     "Render:Width", "Render:Height"}));
    // An edit of another row asks for no rebuild.
    m_camera.m_pIconScale->SetAsFloat(2.0);
    EXPECT_EQ(ApplyAndCountRebuilds(), 0);
}

TEST_F(SceneCamera, OutputResolutionTable)
{
    struct SCase
    {
            // Kind 1 is sized by its box and the export choice, kind 0 by the render choice. Each
            // row still fills in the columns of the other kind, which must have no effect.
            int m_nKind;
            float m_fWidth;
            float m_fHeight;
            // Choices 0 to 3 give a longer side of 1024, 2048, 4096 and 8192, and 4 takes the
            // custom side. The shorter side follows from the aspect: 10 x 5 with choice 1 gives
            // 2048 x 1024, and 5 x 10 gives 1024 x 2048.
            int m_nExport;
            int m_nCustomExport;
            int m_nRender;
            int m_nRenderWidth; // 0: left unset
            int m_nRenderHeight;
            int m_nExpectedWidth;
            int m_nExpectedHeight;
            // The aspect comes from the box and not from the rounded picture. For 7 x 5 the height
            // is 8192 / 1.4 = 5851.4, cut to 5851. Dividing the pixels back would give 1.4001,
            // outside the tolerance of 1e-6.
            float m_fExpectedAspect;
    };
    const SCase aCases[] = {
        {1, 5.0f, 5.0f, 0, 512, 2, 0, 0, 1024, 1024, 1.0f},
        {1, 10.0f, 5.0f, 1, 512, 2, 0, 0, 2048, 1024, 2.0f},
        {1, 5.0f, 10.0f, 1, 512, 2, 0, 0, 1024, 2048, 0.5f},
        {1, 5.0f, 0.0f, 2, 512, 2, 0, 0, 4096, 4096, 1.0f},
        {1, 5.0f, 5.0f, 4, 300, 2, 0, 0, 300, 300, 1.0f},
        {1, 7.0f, 5.0f, 3, 512, 2, 0, 0, 8192, 5851, 1.4f},
        {0, 5.0f, 5.0f, 0, 512, 0, 0, 0, 640, 480, 4.0f / 3.0f},
        {0, 5.0f, 5.0f, 0, 512, 1, 0, 0, 1280, 720, 16.0f / 9.0f},
        {0, 5.0f, 5.0f, 0, 512, 4, 0, 0, 7680, 4320, 16.0f / 9.0f},
        {0, 5.0f, 5.0f, 0, 512, 5, 0, 0, 1, 1, 1.0f},
        {0, 5.0f, 5.0f, 0, 512, 5, 800, 200, 800, 200, 4.0f},
        {0, 5.0f, 5.0f, 0, 512, 5, 0, 5, 1, 5, 0.2f},
        // A custom 0 x 5 reads as 1 x 5; even an unclamped 0 height could not make the aspect 0 or infinite.
    };
    for (const SCase& c : aCases)
    {
        // A new camera for each case keeps the choices of one row from leaking into the next.
        CSceneCamera camera(&m_model);
        camera.m_pType->SetInt(c.m_nKind);
        camera.m_pWidth->SetAsFloat(c.m_fWidth);
        camera.m_pHeight->SetAsFloat(c.m_fHeight);
        camera.m_pExportResolution->SetInt(c.m_nExport);
        camera.m_pExportCustomResolution->SetInt(c.m_nCustomExport);
        camera.m_pRenderResolution->SetInt(c.m_nRender);
        if (c.m_nRenderWidth != 0)
            camera.m_pRenderWidth->SetInt(c.m_nRenderWidth);
        if (c.m_nRenderHeight != 0)
            camera.m_pRenderHeight->SetInt(c.m_nRenderHeight);
        int nWidth = 0;
        int nHeight = 0;
        // Called straight after the edits with no GetKind between, so it has to take up the new
        // type, sizes and choices by itself.
        camera.GetOutputResolution(nWidth, nHeight);
        const std::string strCase = std::to_string(c.m_nKind) + " " + std::to_string(c.m_fWidth) + "x" +
                                    std::to_string(c.m_fHeight) + " export " + std::to_string(c.m_nExport) +
                                    " render " + std::to_string(c.m_nRender);
        EXPECT_EQ(nWidth, c.m_nExpectedWidth) << strCase;
        EXPECT_EQ(nHeight, c.m_nExpectedHeight) << strCase;
        EXPECT_NEAR(camera.GetAspectRatio(), c.m_fExpectedAspect, 1e-6f) << strCase;
    }
}

TEST_F(SceneCamera, SizesNeverZeroNorInfinite)
{
    EXPECT_EQ(SceneCameraAspect(5.0, 0.0), 1.0f);
    EXPECT_EQ(SceneCameraAspect(0.0, 5.0), 1.0f);
    // The quotient of these two finite numbers overflows to infinity, so checking the inputs alone
    // would not be enough. The result has to be checked as well, and falls back to 1.
    EXPECT_EQ(SceneCameraAspect(1e300, 1e-300), 1.0f);
    EXPECT_EQ(SceneCameraAspect(std::nan(""), 1.0), 1.0f);
    EXPECT_FLOAT_EQ(SceneCameraAspect(3.0, 2.0), 1.5f);
    // The longer side stays 1024 and the width would be about 1e-9 pixels, so it is raised to 1.
    // The wide case below mirrors this for the height.
    const SScenePictureSize sTall = SceneCameraOrthographicSize(1024, 1e-12f);
    EXPECT_EQ(sTall.m_nWidth, 1);
    EXPECT_EQ(sTall.m_nHeight, 1024);
    const SScenePictureSize sWide = SceneCameraOrthographicSize(1024, 1e12f);
    EXPECT_EQ(sWide.m_nWidth, 1024);
    EXPECT_EQ(sWide.m_nHeight, 1);
    // An infinite aspect counts as no aspect and gives a square, unlike the very large finite one
    // above, which gives a height of 1.
    const SScenePictureSize sInfinite = SceneCameraOrthographicSize(1024, INFINITY);
    EXPECT_EQ(sInfinite.m_nWidth, 1024);
    EXPECT_EQ(sInfinite.m_nHeight, 1024);
    // A choice outside the list falls back to the side of choice 0, and the custom value 300 is
    // ignored.
    EXPECT_EQ(SceneCameraExportSide(9, 300), 1024);
    EXPECT_EQ(SceneCameraExportSide(4, 0), 1);
    // Here a choice outside the list falls through to the custom size instead. Its two sides are
    // limited separately, 0 up to 1 and 2000000000 down to the maximum.
    const SScenePictureSize sCustom = SceneCameraRenderSize(-1, 0, 2000000000);
    EXPECT_EQ(sCustom.m_nWidth, 1);
    EXPECT_EQ(sCustom.m_nHeight, c_nSceneCameraMaxPixels);
}

TEST_F(SceneCamera, PreviewInsetSizes)
{
    struct SCase
    {
            int m_nViewWidth;
            float m_fSize;
            float m_fAspect;
            int m_nWidth;
            int m_nHeight;
    };
    // Fractions are cut off, not rounded: 71 / 2 = 35.5 gives 35. The row of 1150 gives 1000 x 1 +
    // 50 = 1050 wide and 787 high. A view of 100 gives -50 + 50 = 0, raised to 1, and an aspect of
    // 1e9 leaves a height of 0, also raised to 1.
    const SCase aCases[] = {
        {256, 0.0f, 1.0f, 50, 50},        // size 0: 50 wide
        {256, 0.2f, 1.0f, 71, 71},        // (256 - 150) x 0.2 + 50 = 71.2
        {256, 0.2f, 2.0f, 71, 35},        // twice as wide as high
        {1150, 1.0f, 4.0f / 3.0f, 1050, 787},
        {100, 1.0f, 1.0f, 1, 1},          // narrower than 150 pixels: narrower than 50, never below 1
        {256, 0.5f, 0.0f, 103, 103},      // no aspect: square
        {256, 0.5f, INFINITY, 103, 103},
        {256, 0.5f, 1e9f, 103, 1},
    };
    for (const SCase& c : aCases)
    {
        const SSceneCameraInset sInset = SceneCameraInset(c.m_nViewWidth, 256, c.m_fSize, c.m_fAspect);
        // The corner stays at (50, 50) even when the inset shrinks to one pixel.
        EXPECT_EQ(sInset.m_nX, 50);
        EXPECT_EQ(sInset.m_nY, 50);
        EXPECT_EQ(sInset.m_nWidth, c.m_nWidth) << c.m_nViewWidth << " " << c.m_fSize << " " << c.m_fAspect;
        EXPECT_EQ(sInset.m_nHeight, c.m_nHeight) << c.m_nViewWidth << " " << c.m_fSize << " " << c.m_fAspect;
    }
}

TEST_F(SceneCamera, FrustumRectanglesAndWhenTheyAreRecomputed)
{
    // Choice 0 is 640 x 480, so the expected numbers below rest on an aspect of 4/3.
    m_camera.m_pRenderResolution->SetInt(0);
    ASSERT_EQ(m_camera.GetKind(), CSceneCamera::eKindPerspective);
    const OxaBox boxNear = m_camera.GetNearRectangle();
    // Half the height is 0.01 x tan(22.5 degrees) = 0.00414, and half the width is 4/3 of that,
    // 0.00552. The field of view is thus the vertical one.
    EXPECT_NEAR(boxNear.m_vecMin.x, -0.00552f, 1e-5f);
    EXPECT_NEAR(boxNear.m_vecMax.x, 0.00552f, 1e-5f);
    EXPECT_NEAR(boxNear.m_vecMin.z, -0.00414f, 1e-5f);
    EXPECT_NEAR(boxNear.m_vecMax.z, 0.00414f, 1e-5f);
    // The rectangle is a box without thickness: Y is the distance along the view, X the width and
    // Z the height.
    EXPECT_FLOAT_EQ(boxNear.m_vecMin.y, 0.01f);
    EXPECT_FLOAT_EQ(boxNear.m_vecMax.y, 0.01f);
    const OxaBox boxFar = m_camera.GetFarRectangle();
    EXPECT_FLOAT_EQ(boxFar.m_vecMax.y, 100.0f);
    EXPECT_NEAR(boxFar.m_vecMax.z, 100.0f * std::tan(22.5f * 0.017453292f), 1e-3f);

    // A change of the render choice changes the aspect but not the stored rectangles...
    m_camera.m_pRenderResolution->SetInt(1);
    // Called for its side effect of applying the edit. The returned aspect is not needed here or
    // in the similar calls below.
    m_camera.GetAspectRatio();
    EXPECT_EQ(m_camera.GetNearRectangle().m_vecMax.x, boxNear.m_vecMax.x);
    // ...a lens change recomputes them with the aspect of now (16/9).
    m_camera.m_pFieldOfView->SetAsFloat(90.0);
    m_camera.GetAspectRatio();
    // At 90 degrees the tangent of the half angle is 1, so half the height equals the near
    // distance. The width now also shows the 16/9 that the earlier change of choice had left out.
    EXPECT_NEAR(m_camera.GetNearRectangle().m_vecMax.z, 0.01f, 1e-6f);
    EXPECT_NEAR(m_camera.GetNearRectangle().m_vecMax.x, 0.01f * 16.0f / 9.0f, 1e-6f);
    m_camera.m_pNear->SetAsFloat(0.02);
    m_camera.GetAspectRatio();
    EXPECT_NEAR(m_camera.GetNearRectangle().m_vecMax.z, 0.02f, 1e-6f);

    // A kind change recomputes them: an FBX camera without samples takes 45 degrees, aspect 1, 0.1 to 10.
    m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    m_camera.GetAspectRatio();
    // 0.3926991 is 22.5 degrees in radians. The distances come from the default sample, not from
    // the Near and Far rows, which hold 0.02 and 100 at this point.
    EXPECT_NEAR(m_camera.GetNearRectangle().m_vecMax.x, 0.1f * std::tan(0.3926991f), 1e-6f);
    EXPECT_NEAR(m_camera.GetFarRectangle().m_vecMax.y, 10.0f, 1e-6f);

    // Loading recomputes them from the properties as they are.
    CSceneCamera loaded(&m_model);
    // Applies the initial change of kind first. Left pending, it could recompute the rectangles
    // later and hide whether loading did so.
    loaded.GetKind();
    loaded.m_pType->PrepareForRead();
    // Empties the stored rectangle, so the right value afterwards shows that it was computed anew.
    loaded.m_boxNear = OxaBox();
    OxaMasterXMLInterface xml;
    // The document is empty, so the properties keep their defaults, and a near distance of 0.01 at
    // 45 degrees gives 0.00414 again.
    loaded.LoadXml(xml);
    EXPECT_NEAR(loaded.GetNearRectangle().m_vecMax.z, 0.00414f, 1e-5f);
}

TEST_F(SceneCamera, ButtonsOpenTheirDialogsThroughTheCamera)
{
    m_camera.SetName("Shot");
    // Starts unselected, so the test can tell that pressing a button is what selects the camera.
    m_camera.SetSelected(false);
    // Without an active view nothing happens.
    m_camera.OnPropertyAction(m_camera.m_pRenderPhoto);
    EXPECT_TRUE(m_sysApp.m_vecLog.empty());
    EXPECT_FALSE(m_camera.IsSelected());

    CCameraViewDisplaySystem display(m_sysApp.m_vecLog);
    // The application is given the address of a local object, so it must be taken back before the
    // test ends.
    m_sysApp.SetActiveDisplaySystem(&display);
    m_camera.OnPropertyAction(m_camera.m_pRenderPhoto);
    // The first entry has no "(selected)", yet the camera is selected afterwards, so the selection
    // happens only once the service has been called. The service runs between begin and end, while
    // the view shows this camera.
    EXPECT_EQ(m_sysApp.m_vecLog, (std::vector<std::string>{"begin Shot", "render photo", "end", "panes refreshed"}));
    EXPECT_TRUE(m_camera.IsSelected());
    m_sysApp.m_vecLog.clear();
    m_camera.OnPropertyAction(m_camera.m_pExportMaterial);
    m_camera.OnPropertyAction(m_camera.m_pExportImage);
    // The camera stays selected from the first press, so both services now see it selected. Each
    // button opens and closes its own camera view.
    EXPECT_EQ(m_sysApp.m_vecLog,
              (std::vector<std::string>{"begin Shot", "export material (selected)", "end", "panes refreshed",
                                        "begin Shot", "export image (selected)", "end", "panes refreshed"}));
    for (OxaProperty* pButton : {m_camera.m_pExportMaterial, m_camera.m_pRenderPhoto, m_camera.m_pExportImage,
                                 m_camera.FindProperty("Transform:Translation:Reset translation"),
                                 m_camera.FindProperty("Transform:Rotation:Reset rotation")})
        EXPECT_TRUE(m_camera.IsActionProperty(pButton)) << pButton->GetName();
    EXPECT_FALSE(m_camera.IsActionProperty(m_camera.m_pType));

    // The transform's reset button resets the translation and opens no dialog.
    m_sysApp.m_vecLog.clear();
    m_camera.SetTranslation(OxaVec3(1.0f, 2.0f, 3.0f));
    m_camera.OnPropertyAction(m_camera.FindProperty("Transform:Translation:Reset translation"));
    EXPECT_EQ(m_camera.GetTranslation(), OxaVec3(0.0f, 0.0f, 0.0f));
    // The view is still active here, so the empty list means that the reset button takes a
    // different path from the dialog buttons.
    EXPECT_TRUE(m_sysApp.m_vecLog.empty());
    // The display system is destroyed at the end of this body, before the fixture's model and
    // application, which must not be left with a dangling pointer.
    m_sysApp.SetActiveDisplaySystem(nullptr);
}

TEST_F(SceneCamera, FbxKindWithoutAFile)
{
    m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
    // Set to 640 x 480 to separate two answers: the aspect stays 1, taken from the default sample,
    // while the picture size further down follows the render choice.
    m_camera.m_pRenderResolution->SetInt(0);
    EXPECT_EQ(m_camera.GetKind(), CSceneCamera::eKindFbx);
    EXPECT_EQ(m_camera.GetAspectRatio(), 1.0f);
    EXPECT_FALSE(m_camera.UsesOrthographicPreview());
    EXPECT_TRUE(m_camera.m_vecSamples.empty());
    EXPECT_EQ(m_camera.m_nFbxCameraIndex, -1);
    // With no samples there is nothing to index, so a default sample is answered whatever the
    // timeline's frame.
    const SCameraSample sSample = m_camera.GetCurrentSample();
    EXPECT_EQ(sSample.m_fFieldOfView, 45.0f);
    EXPECT_EQ(sSample.m_fNear, 0.1f);
    EXPECT_EQ(sSample.m_fFar, 10.0f);
    EXPECT_FALSE(sSample.m_bOrthographic);
    // Its picture is the render size.
    EXPECT_EQ(Resolution(), (std::pair<int, int>{640, 480}));

    // A file that does not open is reported and leaves no context.
    m_camera.m_pFbxFilename->SetString("/nonexistent/shot.fbx");
    // Naming the file loads nothing yet. This query applies the edit, tries the file and prints
    // the error.
    m_camera.GetAspectRatio();
    EXPECT_EQ(m_camera.m_pFbxContext, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Failed to load camera from file '/nonexistent/shot.fbx'."),
              std::string::npos);

    // An orthographic sample (kept from an earlier file) sizes the picture by the export rows and shows them.
    SCameraSample sOrthographic;
    sOrthographic.m_bOrthographic = true;
    sOrthographic.m_fAspect = 2.0f;
    // The sample and the flag are set by hand because no file is read. They describe the same
    // camera and have to agree, as the picture size and the visible rows are both checked below.
    m_camera.m_vecSamples = {sOrthographic};
    m_camera.m_bFbxOrthographic = true;
    EXPECT_TRUE(m_camera.UsesOrthographicPreview());
    // The default export side is 1024 and the aspect is 2, so the height is 512. The render choice
    // of 640 x 480 no longer counts.
    EXPECT_EQ(Resolution(), (std::pair<int, int>{1024, 512}));
    EXPECT_TRUE(m_camera.IsPropertyVisible(m_camera.m_pExportResolution));
    EXPECT_FALSE(m_camera.IsPropertyVisible(m_camera.m_pRenderResolution));
    // Being orthographic is not enough for this row. It also needs the custom export choice, which
    // is not set.
    EXPECT_FALSE(m_camera.IsPropertyVisible(m_camera.m_pExportCustomResolution));
}

TEST_F(SceneCamera, TheCurrentSampleFollowsTheTimeline)
{
    // The sample count must equal last - first + 1, here 12 - 10 + 1 = 3, because a frame is
    // turned into an index by subtracting the first frame.
    m_camera.m_nFirstFrame = 10;
    m_camera.m_nLastFrame = 12;
    m_camera.m_vecSamples.resize(3);
    for (size_t i = 0; i < 3; ++i)
        m_camera.m_vecSamples[i].m_fFieldOfView = 10.0f + static_cast<float>(i);
    // Frame 11 gives index 1. Frame 400 is held at 12 and gives index 2. Frame 0 must be raised to
    // 10 before the subtraction, since an unsigned 0 - 10 would wrap to a huge index.
    const std::pair<uint32_t, float> aCases[] = {{0, 10.0f}, {10, 10.0f}, {11, 11.0f}, {12, 12.0f}, {400, 12.0f}};
    for (const auto& [uiFrame, fFieldOfView] : aCases)
    {
        // Written straight into the model with no notice to the camera, so the sample has to be
        // looked up from the timeline at each call and not remembered.
        m_model.m_sTimelineData.m_uiCurrentFrame = uiFrame;
        EXPECT_EQ(m_camera.GetCurrentSample().m_fFieldOfView, fFieldOfView) << uiFrame;
    }
}
