// The scene camera in a 256 x 256 view: its frustum in yellow while selected, its icon, the preview inset by the
// overlay choice and the camera's aspect, and what is left out while an image renders, in beauty render and in the
// viewport that looks through the camera.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "SceneObjectDrawingSysApp.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int c_nCameraViewSize = 256;

class CPreviewDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "PreviewDisplaySystem"; }
};

// What a picture holds: yellow, the inset's grey field and the extent of everything that is not the white
// background.
struct SCameraPixels
{
        int m_nYellow = 0;
        int m_nGrey = 0;
        int m_nShaded = 0; // neither white, grey field, black nor yellow: the lit icon
        int m_nMinX = c_nCameraViewSize;
        int m_nMinY = c_nCameraViewSize;
        int m_nMaxX = -1;
        int m_nMaxY = -1;
        std::vector<unsigned char> m_vecPixels;

        const unsigned char* At(int x, int y) const { return &m_vecPixels[static_cast<size_t>(y * c_nCameraViewSize + x) * 4]; }
        bool IsWhite(int x, int y) const { return At(x, y)[0] > 245 && At(x, y)[1] > 245 && At(x, y)[2] > 245; }
        bool IsBlack(int x, int y) const { return At(x, y)[0] < 30 && At(x, y)[1] < 30 && At(x, y)[2] < 30; }
        bool IsGrey(int x, int y) const
        {
            const unsigned char* p = At(x, y);
            return std::abs(p[0] - 77) < 4 && std::abs(p[1] - 77) < 4 && std::abs(p[2] - 77) < 4;
        }
};

class SceneCameraDrawing : public CGlSizedFramebufferFixture
{
    protected:
        SceneCameraDrawing() : CGlSizedFramebufferFixture(c_nCameraViewSize, c_nCameraViewSize, true) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            CSceneCamera::ReleaseIconGraphics();
            m_display.Resize(c_nCameraViewSize, c_nCameraViewSize);
            m_sysApp.SetActiveDisplaySystem(&m_display);
            m_sView.m_fIconScale = 0.5f;
        }
        void TearDown() override
        {
            CSceneCamera::ReleaseIconGraphics();
            CGlSizedFramebufferFixture::TearDown();
        }

        // The camera drawn over white in a view 4 units wide around the origin, looking down at the camera's
        // +Y (up in the picture), then its overlay.
        SCameraPixels DrawPicture(CSceneCamera& camera, const char* szStep, bool bOverlay = true)
        {
            glViewport(0, 0, c_nCameraViewSize, c_nCameraViewSize);
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-2.0, 2.0, -2.0, 2.0, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            camera.Draw(0, 0, &m_sView, false);
            if (bOverlay)
                camera.DrawInViewport(&m_sView);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            SaveFrame(szStep);
            SCameraPixels sPixels;
            sPixels.m_vecPixels.resize(c_nCameraViewSize * c_nCameraViewSize * 4);
            glReadPixels(0, 0, c_nCameraViewSize, c_nCameraViewSize, GL_RGBA, GL_UNSIGNED_BYTE, sPixels.m_vecPixels.data());
            for (int y = 0; y < c_nCameraViewSize; ++y)
                for (int x = 0; x < c_nCameraViewSize; ++x)
                {
                    const unsigned char* p = sPixels.At(x, y);
                    const bool bYellow = p[0] > 150 && p[1] > 150 && p[2] < 80;
                    sPixels.m_nYellow += bYellow ? 1 : 0;
                    sPixels.m_nGrey += sPixels.IsGrey(x, y) ? 1 : 0;
                    if (!bYellow && !sPixels.IsGrey(x, y) && !sPixels.IsBlack(x, y) && !sPixels.IsWhite(x, y))
                        ++sPixels.m_nShaded;
                    if (!sPixels.IsWhite(x, y))
                    {
                        sPixels.m_nMinX = std::min(sPixels.m_nMinX, x);
                        sPixels.m_nMinY = std::min(sPixels.m_nMinY, y);
                        sPixels.m_nMaxX = std::max(sPixels.m_nMaxX, x);
                        sPixels.m_nMaxY = std::max(sPixels.m_nMaxY, y);
                    }
                }
            return sPixels;
        }

        CSceneObjectDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPreviewDisplaySystem m_display;
        SViewportCamera m_sView;
        CTreeModel m_model;
};
} // namespace

TEST_F(SceneCameraDrawing, FrustumIconAndWhatIsLeftOut)
{
    CSceneCamera& camera = *CreateSceneCamera(&m_model);
    camera.m_pNear->SetAsFloat(0.5);
    camera.m_pFar->SetAsFloat(1.5);
    camera.m_pRenderResolution->SetInt(0);
    camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayNever);
    camera.m_pIconScale->SetAsFloat(0.0);
    camera.SetSelected(true);
    SCameraPixels sPixels = DrawPicture(camera, ".selected-frustum");
    EXPECT_GT(sPixels.m_nYellow, 200);
    // The frustum opens upwards from the origin in the middle: nothing yellow below it.
    EXPECT_GE(sPixels.m_nMinY, c_nCameraViewSize / 2 - 2);
    EXPECT_EQ(sPixels.m_nGrey, 0);

    camera.SetSelected(false);
    sPixels = DrawPicture(camera, ".unselected-no-icon");
    EXPECT_EQ(sPixels.m_nMaxX, -1) << "nothing drawn";

    // The icon at half a unit shows its lit faces, and its cube is the bounds.
    camera.m_pIconScale->SetAsFloat(1.0);
    sPixels = DrawPicture(camera, ".icon");
    EXPECT_GT(sPixels.m_nShaded + sPixels.m_nGrey, 100);
    EXPECT_EQ(camera.GetBoundingBox().m_vecMax, OxaVec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    // Nothing while an image renders, in beauty render, in icon-free renders, nor through the camera itself.
    camera.SetSelected(true);
    for (int nCase = 0; nCase < 4; ++nCase)
    {
        m_sysApp.m_bRenderingImage = nCase == 0;
        m_sysApp.m_bBeautyRender = nCase == 1;
        m_sView.m_bSuppressIcons = nCase == 2;
        m_sView.m_pSceneCamera = nCase == 3 ? &camera : nullptr;
        sPixels = DrawPicture(camera, ".left-out");
        EXPECT_EQ(sPixels.m_nMaxX, -1) << nCase;
    }
}

TEST_F(SceneCameraDrawing, PreviewInsetByChoiceAndAspect)
{
    CSceneCamera& camera = *CreateSceneCamera(&m_model);
    camera.m_pIconScale->SetAsFloat(0.0);
    camera.m_pRenderResolution->SetInt(0);
    camera.SetSelected(true);
    // "Never" draws no inset even when selected.
    camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayNever);
    SCameraPixels sPixels = DrawPicture(camera, ".never");
    EXPECT_EQ(sPixels.m_nGrey, 0);
    // "When selected" draws it only while selected.
    camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayWhenSelected);
    EXPECT_GT(DrawPicture(camera, ".when-selected").m_nGrey, 100);
    camera.SetSelected(false);
    EXPECT_EQ(DrawPicture(camera, ".when-selected-unselected").m_nGrey, 0);

    // "Always" draws it unselected; size 0 makes it 50 wide, its frame from (50, 50) to (100, 87) at 4/3.
    camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayAlways);
    camera.m_pOverlaySize->SetAsFloat(0.0);
    sPixels = DrawPicture(camera, ".always-size-0");
    EXPECT_NEAR(sPixels.m_nMinX, 50, 1);
    EXPECT_NEAR(sPixels.m_nMinY, 50, 1);
    EXPECT_NEAR(sPixels.m_nMaxX, 100, 1);
    EXPECT_NEAR(sPixels.m_nMaxY, 87, 1);
    EXPECT_TRUE(sPixels.IsGrey(75, 70));
    EXPECT_TRUE(sPixels.IsBlack(75, 50) || sPixels.IsBlack(75, 49)) << "the frame's bottom edge";
    EXPECT_TRUE(sPixels.IsBlack(50, 70) || sPixels.IsBlack(49, 70)) << "the frame's left edge";

    // In beauty render the inset alone is drawn.
    m_sysApp.m_bBeautyRender = true;
    camera.SetSelected(true);
    camera.m_pIconScale->SetAsFloat(1.0);
    sPixels = DrawPicture(camera, ".beauty");
    EXPECT_GT(sPixels.m_nGrey, 100);
    EXPECT_EQ(sPixels.m_nYellow, 0);
    EXPECT_EQ(sPixels.m_nShaded, 0);
    m_sysApp.m_bBeautyRender = false;
    // While an image renders not even the inset.
    m_sysApp.m_bRenderingImage = true;
    EXPECT_EQ(DrawPicture(camera, ".rendering").m_nMaxX, -1);
    m_sysApp.m_bRenderingImage = false;

    // Without an active view there is no preview.
    m_sysApp.SetActiveDisplaySystem(nullptr);
    EXPECT_EQ(DrawPicture(camera, ".no-view", true).m_nGrey, 0);
    m_sysApp.SetActiveDisplaySystem(&m_display);

    // An orthographic camera 10 wide and 5 high: an inset twice as wide as high, with the tick at its bottom
    // centre, and its capture box in yellow while selected.
    camera.m_pType->SetInt(CSceneCamera::eKindOrthographic);
    camera.m_pWidth->SetAsFloat(10.0);
    camera.m_pHeight->SetAsFloat(5.0);
    camera.m_pOverlaySize->SetAsFloat(0.2);
    camera.m_pIconScale->SetAsFloat(0.0);
    const SCameraPixels sInsetOnly = DrawPicture(camera, ".orthographic", true);
    EXPECT_GT(sInsetOnly.m_nYellow, 100);
    int nGreyWidth = 0;
    int nGreyHeight = 0;
    for (int x = 0; x < c_nCameraViewSize; ++x)
        nGreyWidth += sInsetOnly.IsGrey(x, 60) ? 1 : 0;
    for (int y = 0; y < c_nCameraViewSize; ++y)
        nGreyHeight += sInsetOnly.IsGrey(60, y) ? 1 : 0;
    // 71 x 35 pixels inside their frame.
    EXPECT_NEAR(nGreyWidth, 69, 3);
    EXPECT_NEAR(nGreyHeight, 34, 2);
    EXPECT_TRUE(sInsetOnly.IsBlack(84, 55) || sInsetOnly.IsBlack(85, 55)) << "the tick at x = 35 + 50";
    EXPECT_FALSE(sInsetOnly.IsBlack(84, 66) || sInsetOnly.IsBlack(85, 66)) << "12 pixels high";
}

TEST_F(SceneCameraDrawing, MissingIconModelIsReportedOnce)
{
    m_sysApp.m_strApplicationDir = "/nonexistent/bin";
    CSceneCamera& camera = *CreateSceneCamera(&m_model);
    camera.m_pType->SetInt(CSceneCamera::eKindOrthographic);
    camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayNever);
    camera.SetSelected(true);
    // Drawn twice: one report, and the capture box still shows.
    DrawPicture(camera, ".first", false);
    const SCameraPixels sPixels = DrawPicture(camera, ".second", false);
    EXPECT_GT(sPixels.m_nYellow, 100);
    const std::string strText = m_sysApp.GetPrintedText();
    const std::string strError = "<error>INTERNAL ERRROR: Failed to load orthographic camera model.\n";
    ASSERT_NE(strText.find(strError), std::string::npos) << strText;
    EXPECT_EQ(strText.find(strError, strText.find(strError) + 1), std::string::npos) << strText;
}
