// The shipped standard shaders under a photo sample: with the focus distance above 0 a point at that distance keeps
// its pixel for every aperture offset while a nearer one moves by offset x maximum-blur factor x (depth - focus
// distance) in clip space, and the linear-output switch makes the background come out as linear colour.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace RenderPhotoShaderCases
{
const std::string c_strRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

class CShadersSysApp : public CRecordingSysApp
{
    public:
        std::string GetStandardShadersDir() override { return m_strShaders; }
        std::string GetRenderModesDir() override { return m_strRenderModes; }
        int ShowShaderErrorDialog(const std::string& strMessage, const std::string&) override
        {
            ADD_FAILURE() << strMessage;
            return eRenderModeAbort;
        }
        std::string m_strShaders;
        std::string m_strRenderModes;
};

class RenderPhotoShaders : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            for (const char* szFile : {"vs.fx", "fs.fx", "math.h", "variables.h"})
                m_folder.WriteFile(
                    QString("standard_shaders/") + szFile,
                    CTempFolder::ReadFile(QString::fromStdString(c_strRoot + "standard_shaders/" + szFile)));
            m_folder.WriteFile("render_modes/Lit.fx",
                               CTempFolder::ReadFile(QString::fromStdString(c_strRoot + "render_modes/Lit.fx")));
            m_sysApp.m_strShaders = m_folder.FilePathUtf8("standard_shaders") + "/";
            m_sysApp.m_strRenderModes = m_folder.FilePathUtf8("render_modes") + "/";
        }
        void TearDown() override
        {
            glUseProgram(0);
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlFramebufferFixture::TearDown();
        }
        // Object to clip as GL stores matrices (column by column): a 90-degree perspective, near 1, far 100.
        static void SetPerspective()
        {
            const float n = 1.0f, f = 100.0f;
            const float afMatrix[16] = {
                1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
            for (int i = 0; i < 16; ++i)
                ShaderBlockFloat(i) = afMatrix[i];
        }
        // The column of the one dark pixel of a point drawn at view depth fDepth on white.
        std::optional<float> PointColumn(const SShaderProgram& program, float fDepth)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, m_pFbo->handle());
            glViewport(0, 0, m_nWidth, m_nHeight);
            glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            BindShaderProgram(program);
            glPointSize(1.0f);
            glBegin(GL_POINTS);
            glVertexAttrib4f(0, 0.1f * fDepth, 0.0f, -fDepth, 1.0f);
            glEnd();
            glUseProgram(0);
            const QImage image = m_pFbo->toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qRed(image.pixel(x, y)) < 128)
                        return float(x);
            return std::nullopt;
        }

        CShadersSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

TEST_F(RenderPhotoShaders, TheFocusPlaneStaysAndNearerPointsSpreadByTheirDistanceFromIt)
{
    SShaderProgram program;
    ASSERT_EQ(BuildRenderModeProgram(program, "Lit.fx", "#define TREE_GEOM_BRANCH\n#define SHADER_RENDER_MODE\n", true),
              eRenderModeBuilt);
    SetPerspective();
    // Idle: the point at x = 0.1 z lands at NDC 0.1, column 35 of 64.
    const std::optional<float> atRest = PointColumn(program, 10.0f);
    ASSERT_TRUE(atRest.has_value());
    EXPECT_NEAR(*atRest, 35.0f, 1.0f);
    const float fMaxBlur = 1.0f;
    ShaderBlockFloat(420) = 10.0f;
    ShaderBlockFloat(422) = fMaxBlur;
    for (float fOffset : {-0.5f, 0.25f, 0.5f})
    {
        ShaderBlockFloat(423) = fOffset;
        ShaderBlockFloat(424) = 0.0f;
        const std::optional<float> atFocus = PointColumn(program, 10.0f);
        ASSERT_TRUE(atFocus.has_value()) << fOffset;
        EXPECT_EQ(*atFocus, *atRest) << fOffset;
        // A point at depth 5: clip x moves by offset x blur x (5 - 10), so NDC by that / 5.
        ShaderBlockFloat(420) = 0.0f;
        const std::optional<float> nearRest = PointColumn(program, 5.0f);
        ShaderBlockFloat(420) = 10.0f;
        const std::optional<float> nearMoved = PointColumn(program, 5.0f);
        ASSERT_TRUE(nearRest.has_value() && nearMoved.has_value()) << fOffset;
        const float fExpected = fOffset * fMaxBlur * (5.0f - 10.0f) / 5.0f * 32.0f;
        EXPECT_NEAR(*nearMoved - *nearRest, fExpected, 1.0f) << fOffset;
    }
    // Without the focus distance the offsets change nothing.
    ShaderBlockFloat(420) = 0.0f;
    ShaderBlockFloat(423) = 0.5f;
    const std::optional<float> idle = PointColumn(program, 5.0f);
    ASSERT_TRUE(idle.has_value());
    ShaderBlockFloat(423) = 0.0f;
    EXPECT_EQ(*idle, *PointColumn(program, 5.0f));
}

TEST_F(RenderPhotoShaders, LinearOutputWritesTheBackgroundAsLinearColour)
{
    SShaderProgram program;
    ASSERT_EQ(BuildRenderModeProgram(program, "Lit.fx", "#define SHADER_ENVIRONMENT\n", true), eRenderModeBuilt);
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(i) = afIdentity[i];
    ShaderBlockFloat(416) = 1.0f; // a solid background of linear grey 0.2
    for (int i = 426; i <= 428; ++i)
        ShaderBlockFloat(i) = 0.2f;
    auto fnDraw = [&]() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_pFbo->handle());
        glViewport(0, 0, m_nWidth, m_nHeight);
        BindShaderProgram(program);
        glBegin(GL_QUADS);
        glVertexAttrib4f(0, -1, -1, 0, 1);
        glVertexAttrib4f(0, 1, -1, 0, 1);
        glVertexAttrib4f(0, 1, 1, 0, 1);
        glVertexAttrib4f(0, -1, 1, 0, 1);
        glEnd();
        glUseProgram(0);
        return qRed(m_pFbo->toImage().pixel(32, 32));
    };
    const int nEncoded = fnDraw();
    ShaderBlockFloat(415) = 1.0f;
    const int nLinear = fnDraw();
    EXPECT_NEAR(nEncoded, 124, 2); // 0.2 encoded for display
    EXPECT_NEAR(nLinear, 51, 2);
}
} // namespace RenderPhotoShaderCases
