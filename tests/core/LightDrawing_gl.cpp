// The scene light in a view: its corner icon, the fixed-function light it sets up, the HDRI texture and the
// binding of the ambient image.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tables/CoreTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <array>

namespace
{
// A host whose app_data is the source tree's (the icon and the bundled sky), with
// switches for the renders in which the light stays out of the picture.
class CLightGlSysApp : public CRecordingSysApp
{
    public:
        // The test binary's folder: app_data beside it is the source tree's.
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
        bool IsGpuWorkAllowed() override { return m_bGpuWork; }
        void MakeOpenGLCurrent() override { ++m_nMakeCurrent; }
        bool IsOverlayHidden() override { return m_bImageRender; }
        bool IsBeautyRender() override { return m_bBeautyRender; }

        bool m_bGpuWork = true;
        int m_nMakeCurrent = 0;
        bool m_bImageRender = false;
        bool m_bBeautyRender = false;
};

class LightDrawing : public CGlSizedFramebufferFixture
{
    protected:
        LightDrawing() : CGlSizedFramebufferFixture(256, 256, true) {}

        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            for (int i = 0; i < 8; ++i)
                glDisable(GL_LIGHT0 + i);
            m_sView.m_nViewportWidth = m_nWidth;
            m_sView.m_nViewportHeight = m_nHeight;
            m_sView.m_nWindIconMode = 2;
            // Looking along +Y with Z up, as a new perspective view does.
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 1.0f);
            m_sView.m_vecViewDirection = OxaVec3(0.0f, 1.0f, 0.0f);
        }

        static int EnabledLights()
        {
            int nMask = 0;
            for (int i = 0; i < 8; ++i)
                if (glIsEnabled(GL_LIGHT0 + i))
                    nMask |= 1 << i;
            return nMask;
        }

        void Clear()
        {
            glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }

        // Pixels of the upper right 65-pixel square that differ from the clear colour, and those outside it.
        std::pair<int, int> ChangedPixels()
        {
            std::vector<uint8_t> vecPixels(static_cast<size_t>(m_nWidth) * m_nHeight * 4);
            glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            int nInside = 0;
            int nOutside = 0;
            for (int y = 0; y < m_nHeight; ++y)
                for (int x = 0; x < m_nWidth; ++x)
                {
                    const uint8_t* p = &vecPixels[(static_cast<size_t>(y) * m_nWidth + x) * 4];
                    const bool bChanged =
                        std::abs(p[0] - 51) > 3 || std::abs(p[1] - 77) > 3 || std::abs(p[2] - 102) > 3;
                    if (!bChanged)
                        continue;
                    if (x >= m_nWidth - 65 && y >= m_nHeight - 65)
                        ++nInside;
                    else
                        ++nOutside;
                }
            return {nInside, nOutside};
        }

        CLightGlSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SViewportCamera m_sView;
};
} // namespace

TEST_F(LightDrawing, IconInTheCornerAndTheFirstFreeLight)
{
    OxaLight light;
    light.InitGraphics();
    EXPECT_EQ(m_sysApp.GetPrintedText().find("Failed to load model"), std::string::npos) << m_sysApp.GetPrintedText();
    for (unsigned int uiList : light.m_auiIconLists)
        EXPECT_NE(uiList, 0u);
    EXPECT_NE(light.m_texLightMap.GetTextureId(), 0u);

    Clear();
    light.Draw(0, 0, &m_sView, false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    SaveFrame();
    const auto [nInside, nOutside] = ChangedPixels();
    EXPECT_GT(nInside, 200);
    EXPECT_EQ(nOutside, 0);
    // The view's state is given back; the one light it set up stays on for the objects drawn after it.
    GLint anViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    EXPECT_EQ(anViewport[2], m_nWidth);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(EnabledLights(), 1);

    // A directional light sits at (0, 0, 1, 0) of its frame with no cone.
    float afPosition[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, afPosition);
    EXPECT_EQ(std::vector<float>(afPosition, afPosition + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
    float fCutoff = 0.0f;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &fCutoff);
    EXPECT_EQ(fCutoff, 180.0f);
    float afDiffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, afDiffuse);
    EXPECT_FLOAT_EQ(afDiffuse[0], 1.0f);

    // A spot light takes its cone from "Spotlight:Angle", at the origin of its frame.
    light.FindProperty("Light:Type")->SetInt(2);
    light.FindProperty("Spotlight:Angle")->SetAsFloat(30.0);
    light.GetDirectionalIntensity();
    glDisable(GL_LIGHT0);
    light.Draw(0, 0, &m_sView, false);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &fCutoff);
    EXPECT_FLOAT_EQ(fCutoff, 30.0f);
    glGetLightfv(GL_LIGHT0, GL_POSITION, afPosition);
    EXPECT_EQ(afPosition[3], 1.0f);
}

TEST_F(LightDrawing, SevenLightsTakenLeaveTheLastAndEightLeaveNone)
{
    OxaLight light;
    light.InitGraphics();
    for (int i = 0; i < 7; ++i)
        glEnable(GL_LIGHT0 + i);
    light.Draw(0, 0, &m_sView, false);
    EXPECT_EQ(EnabledLights(), 0xFF);
    EXPECT_EQ(m_sysApp.GetPrintedText().find("More than 8 lights"), std::string::npos);

    light.Draw(0, 0, &m_sView, false);
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>More than 8 lights active at once is not supported.\n"),
              std::string::npos);
    EXPECT_EQ(EnabledLights(), 0xFF);
}

TEST_F(LightDrawing, IconModesAndRendersThatLeaveTheLightOut)
{
    OxaLight light;
    light.InitGraphics();
    // "Selected only": the icon only while the light is selected, the light either way.
    m_sView.m_nWindIconMode = 1;
    Clear();
    light.Draw(0, 0, &m_sView, false);
    EXPECT_EQ(ChangedPixels().first, 0);
    EXPECT_EQ(EnabledLights(), 1);
    glDisable(GL_LIGHT0);
    light.OxaDisplayObject::SetSelected(true);
    light.Draw(0, 0, &m_sView, false);
    EXPECT_GT(ChangedPixels().first, 200);
    EXPECT_EQ(EnabledLights(), 1);
    glDisable(GL_LIGHT0);

    // The second pass, the square thumbnail, an image render and the beauty render: nothing at all.
    m_sView.m_nWindIconMode = 2;
    for (int nCase = 0; nCase < 4; ++nCase)
    {
        m_sView.m_bSquareRender = nCase == 1;
        m_sysApp.m_bImageRender = nCase == 2;
        m_sysApp.m_bBeautyRender = nCase == 3;
        Clear();
        light.Draw(0, nCase == 0 ? 1 : 0, &m_sView, false);
        EXPECT_EQ(ChangedPixels().first, 0) << nCase;
        EXPECT_EQ(EnabledLights(), 0) << nCase;
    }
}

TEST_F(LightDrawing, HdriTextureAndAmbientBinding)
{
    OxaLight light;
    light.InitGraphics();
    light.GetDirectionalIntensity();
    // Without an image: the default ambient image and the flag 0.
    light.BindAmbientImage();
    EXPECT_EQ(ShaderBlockFloat(135), 0.0f);
    GLint nActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    EXPECT_EQ(nActive, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE8);
    GLint nBound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
    EXPECT_NE(nBound, 0);
    EXPECT_EQ(static_cast<unsigned int>(nBound), light.m_texDefaultAmbient.GetTextureId());
    glActiveTexture(GL_TEXTURE0);

    // A bare name that is not in the working folder is found beside the presets.
    light.FindProperty("Environment:Ambient:HDRI")->SetString("synthetic_sky.hdr");
    light.GetDirectionalIntensity();
    ASSERT_NE(light.m_uiHdriTexture, 0u);
    EXPECT_EQ(light.FindProperty("Environment:Ambient:Type")->GetInt(), 1);
    glBindTexture(GL_TEXTURE_2D, light.m_uiHdriTexture);
    GLint nWidth = 0, nHeight = 0, nFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &nHeight);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &nFormat);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(nWidth, 128);
    EXPECT_EQ(nHeight, 1024);
    EXPECT_EQ(nFormat, GL_RGB16F);

    light.FindProperty("Environment:Ambient:Specular scale")->SetAsFloat(0.75);
    light.FindProperty("Environment:Ambient:Subsurface scale")->SetAsFloat(0.125);
    light.GetDirectionalIntensity();
    light.BindAmbientImage();
    // The switch to the image set the tint to 0.
    EXPECT_EQ((std::array<float, 4>{ShaderBlockFloat(135), ShaderBlockFloat(136), ShaderBlockFloat(137),
                                    ShaderBlockFloat(138)}),
              (std::array<float, 4>{1.0f, 0.0f, 0.75f, 0.125f}));
    glActiveTexture(GL_TEXTURE8);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
    GLint nWrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &nWrapT);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<unsigned int>(nBound), light.m_uiHdriTexture);
    EXPECT_EQ(nWrapT, GL_CLAMP_TO_EDGE);

    // Back to the colours: the image stays loaded but the default is bound with the flag 0.
    light.FindProperty("Environment:Ambient:Type")->SetInt(0);
    light.GetDirectionalIntensity();
    light.BindAmbientImage();
    EXPECT_EQ(ShaderBlockFloat(135), 0.0f);

    // A file that reads nowhere leaves no texture.
    light.FindProperty("Environment:Ambient:HDRI")->SetString("no_such_sky.hdr");
    light.GetDirectionalIntensity();
    EXPECT_EQ(light.m_uiHdriTexture, 0u);
    light.ReleaseGraphics();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightDrawing, WithoutGraphicsTheImageWaitsForInitGraphics)
{
    m_sysApp.m_bGpuWork = false;
    OxaLight light;
    // As a model file opened in batch work without OpenGL sets it.
    light.FindProperty("Environment:Ambient:HDRI")->SetString("synthetic_sky.hdr");
    light.GetDirectionalIntensity();
    EXPECT_EQ(light.m_uiHdriTexture, 0u);
    EXPECT_EQ(m_sysApp.m_nMakeCurrent, 0);
    EXPECT_TRUE(light.m_bHdriPending);

    m_sysApp.m_bGpuWork = true;
    light.InitGraphics();
    EXPECT_NE(light.m_uiHdriTexture, 0u);
    EXPECT_FALSE(light.m_bHdriPending);
}
