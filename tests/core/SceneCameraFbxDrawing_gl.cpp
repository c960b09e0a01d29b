// The FBX scene camera in a 256 x 256 view (4 units wide around the origin, looking down -Z): the path through
// its samples and the frustum of the current frame while selected, both at "Settings:FBX scale", the perspective
// icon without a file, and the projection a viewport looking through it loads.
#include <GL/glew.h>

#include <GL/glu.h>

#include "GlContextFixture.h"
#include "SceneObjectDrawingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"

#include <vector>

namespace
{
constexpr int c_nViewSize = 256;

class SceneCameraFbxDrawing : public CGlSizedFramebufferFixture
{
    protected:
        SceneCameraFbxDrawing() : CGlSizedFramebufferFixture(c_nViewSize, c_nViewSize, true) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            CSceneCamera::ReleaseIconGraphics();
            m_sView.m_fIconScale = 0.5f;
            m_camera.m_pOverlayShow->SetInt(CSceneCamera::eOverlayNever);
            m_camera.m_pType->SetInt(CSceneCamera::eKindFbx);
        }
        void TearDown() override
        {
            CSceneCamera::ReleaseIconGraphics();
            CGlSizedFramebufferFixture::TearDown();
        }
        // The camera over white; the pixels as RGBA rows from the bottom.
        std::vector<unsigned char> Draw(const char* szStep)
        {
            glViewport(0, 0, c_nViewSize, c_nViewSize);
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-2.0, 2.0, -2.0, 2.0, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            m_camera.Draw(0, 0, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(c_nViewSize * c_nViewSize * 4);
            glReadPixels(0, 0, c_nViewSize, c_nViewSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            return vecPixels;
        }
        static const unsigned char* At(const std::vector<unsigned char>& v, int x, int y)
        {
            return &v[static_cast<size_t>(y * c_nViewSize + x) * 4];
        }
        static bool IsYellow(const unsigned char* p) { return p[0] > 150 && p[1] > 150 && p[2] < 80; }
        static bool IsWhite(const unsigned char* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }
        // The half-black path over white is mid-grey.
        static bool IsPath(const unsigned char* p) { return p[0] < 200 && p[0] > 60 && std::abs(p[0] - p[2]) < 10; }

        CSceneObjectDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SViewportCamera m_sView;
        CTreeModel m_model;
        CSceneCamera& m_camera = *CreateSceneCamera(&m_model);
        CTempFolder m_folder;
};
} // namespace

TEST_F(SceneCameraFbxDrawing, ASelectedCameraDrawsItsPathAndFrustumAtTheFileScale)
{
    // The animated camera, brought to y = -100 so that at scale 0.01 its path runs along y = -1 from x = 0 to 2.3
    // (the view ends at 2).
    QByteArray aText = ReadTestData("fbx/camera_animated.fbx");
    aText.replace("-300.0", "-100.0");
    m_camera.m_pFbxFilename->SetString(m_folder.WriteFile("path.fbx", aText).toStdString());
    m_camera.m_pFbxScale->SetAsFloat(0.01);
    m_camera.m_pIconScale->SetAsFloat(0.0);
    m_camera.SetSelected(true);
    m_model.m_sTimelineData.m_uiCurrentFrame = 0;
    const std::vector<unsigned char> vecPixels = Draw(".fbx-path-frustum");
    ASSERT_EQ(m_camera.m_vecSamples.size(), 24u);
    const int nRow = c_nViewSize / 4; // y = -1
    // The line through every sample: along its row from x = 0 to the view's edge, and nowhere far above it.
    int nPathColumns = 0;
    for (int x = c_nViewSize / 2 + 4; x < c_nViewSize - 2; ++x)
    {
        bool bHit = false;
        for (int dy = -2; dy <= 2 && !bHit; ++dy)
            bHit = IsPath(At(vecPixels, x, nRow + dy)) || IsYellow(At(vecPixels, x, nRow + dy));
        nPathColumns += bHit ? 1 : 0;
    }
    EXPECT_GT(nPathColumns, (c_nViewSize / 2 - 6) * 9 / 10);
    // The frustum of frame 0 opens along +X from the camera at (0, -1): yellow right of it, none left of it (the
    // up tick stands on the camera's own column).
    int nYellowRight = 0;
    int nYellowLeft = 0;
    for (int y = 0; y < c_nViewSize; ++y)
        for (int x = 0; x < c_nViewSize; ++x)
            if (IsYellow(At(vecPixels, x, y)))
            {
                if (x > c_nViewSize / 2 + 2)
                    ++nYellowRight;
                else if (x < c_nViewSize / 2 - 2)
                    ++nYellowLeft;
            }
    EXPECT_GT(nYellowRight, 100);
    EXPECT_EQ(nYellowLeft, 0);
    // The bounds: the icon cube about the scaled position.
    const OxaBox box = m_camera.GetBoundingBox();
    EXPECT_NEAR((box.m_vecMin.y + box.m_vecMax.y) * 0.5f, -1.0f, 1e-4f);
    EXPECT_NEAR(box.m_vecMax.x - box.m_vecMin.x, 0.0f, 1e-6f); // icon scale 0
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(SceneCameraFbxDrawing, WithoutAFileThePerspectiveIconStandsAtTheOrigin)
{
    m_camera.m_pIconScale->SetAsFloat(1.0);
    const std::vector<unsigned char> vecPixels = Draw(".fbx-no-file");
    int nShaded = 0;
    int nFar = 0;
    for (int y = 0; y < c_nViewSize; ++y)
        for (int x = 0; x < c_nViewSize; ++x)
            if (!IsWhite(At(vecPixels, x, y)))
            {
                ++nShaded;
                // The icon at size 0.5 stays within a unit of the origin.
                nFar += std::abs(x - c_nViewSize / 2) > c_nViewSize / 4 || std::abs(y - c_nViewSize / 2) > c_nViewSize / 4;
            }
    EXPECT_GT(nShaded, 100);
    EXPECT_EQ(nFar, 0);
}

TEST_F(SceneCameraFbxDrawing, TheProjectionThroughTheCameraUsesTheFileScale)
{
    auto loaded = [](GLenum eWhich) {
        std::vector<float> v(16);
        glGetFloatv(eWhich, v.data());
        return v;
    };
    // Without a file: the 45-degree perspective, and the outputs keep the caller's values.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float fNear = 7.0f, fFar = 8.0f, fAspect = 9.0f;
    m_camera.ApplyFbxProjection(fNear, fFar, fAspect);
    EXPECT_EQ(fNear, 7.0f);
    EXPECT_EQ(fFar, 8.0f);
    EXPECT_EQ(fAspect, 9.0f);
    const std::vector<float> vecDefault = loaded(GL_PROJECTION_MATRIX);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.01, 10.0);
    EXPECT_EQ(vecDefault, loaded(GL_PROJECTION_MATRIX));

    // The animated camera at frame 12 is at (120, -300, 24); at scale 0.01 the eye is at (1.2, -3, 0.24).
    m_camera.m_pFbxFilename->SetString(TestDataPath("fbx/camera_animated.fbx"));
    m_camera.m_pFbxScale->SetAsFloat(0.01);
    m_camera.GetKind();
    m_model.m_sTimelineData.m_uiCurrentFrame = 12;
    m_camera.ApplyFbxProjection(fNear, fFar, fAspect);
    EXPECT_FLOAT_EQ(fNear, 1.0f); // the planes are the file's, not scaled
    EXPECT_FLOAT_EQ(fFar, 1000.0f);
    EXPECT_NEAR(fAspect, 640.0f / 480.0f, 1e-5f);
    GLint nMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &nMode);
    EXPECT_EQ(nMode, GL_MODELVIEW);
    const std::vector<float> m = loaded(GL_MODELVIEW_MATRIX);
    const float e[3] = {1.2f, -3.0f, 0.24f};
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(m[r] * e[0] + m[4 + r] * e[1] + m[8 + r] * e[2] + m[12 + r], 0.0f, 1e-4f) << r;
    glLoadIdentity();
}
