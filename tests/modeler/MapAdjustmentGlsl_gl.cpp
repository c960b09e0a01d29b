// The map adjustment's GLSL on its own: a 4 x 4 framebuffer filled by a program whose fragment colour is
// AdjustMapMatrix of one colour, for matrices that each turn one step of the adjustment (range normalisation,
// contrast and brightness, saturation, per-channel offsets, inversion bits, conversion to linear colour, output
// range, clamping) so that a slip in that step changes the pixel read back.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "render/MapAdjustmentGlsl.h"

#include <QOpenGLFramebufferObject>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const c_szAdjustVertex = R"(#version 120
void main()
{
    gl_Position = gl_Vertex;
}
)";

const char* const c_szAdjustFragment = R"(#version 120
uniform mat4 g_mAdjustCase;
uniform vec3 g_vAdjustInput;
uniform float g_fAdjustToLinear;
[[MAP_ADJUSTMENT]]
void main()
{
    gl_FragColor = vec4(AdjustMapMatrix(g_mAdjustCase, g_vAdjustInput, g_fAdjustToLinear > 0.5), 1.0);
}
)";

GLuint CompileAdjustShader(GLenum eKind, const std::string& strSource, std::string& strLog)
{
    const GLuint uiShader = glCreateShader(eKind);
    const char* szSource = strSource.c_str();
    glShaderSource(uiShader, 1, &szSource, nullptr);
    glCompileShader(uiShader);
    GLint nOk = 0;
    glGetShaderiv(uiShader, GL_COMPILE_STATUS, &nOk);
    if (nOk == 0)
    {
        std::array<char, 2048> acLog{};
        glGetShaderInfoLog(uiShader, static_cast<GLsizei>(acLog.size()), nullptr, acLog.data());
        strLog += acLog.data();
    }
    return uiShader;
}

// The identity adjustment: entry k is m[k / 4][k % 4]; scale 1, contrast 1, saturation 1, output range 0 to 1.
std::array<float, 16> NeutralAdjustment()
{
    std::array<float, 16> afMatrix{};
    afMatrix[0] = 1.0f;
    afMatrix[5] = 1.0f;
    afMatrix[10] = 1.0f;
    afMatrix[15] = 1.0f;
    return afMatrix;
}

class MapAdjustmentGlslGl : public CGlSizedFramebufferFixture
{
    protected:
        MapAdjustmentGlslGl() : CGlSizedFramebufferFixture(4, 4, false) {}
        void TearDown() override
        {
            glUseProgram(0);
            if (m_uiProgram != 0)
                glDeleteProgram(m_uiProgram);
            for (GLuint uiShader : m_auiShaders)
                if (uiShader != 0)
                    glDeleteShader(uiShader);
            CGlSizedFramebufferFixture::TearDown();
        }
        // The program of the two sources above, the adjustment put in by InsertMapAdjustment; the compiler's and
        // the linker's complaints, empty when it links.
        std::string BuildProgram()
        {
            std::string strFragment = c_szAdjustFragment;
            InsertMapAdjustment(strFragment);
            std::string strLog;
            m_auiShaders[0] = CompileAdjustShader(GL_VERTEX_SHADER, c_szAdjustVertex, strLog);
            m_auiShaders[1] = CompileAdjustShader(GL_FRAGMENT_SHADER, strFragment, strLog);
            m_uiProgram = glCreateProgram();
            glAttachShader(m_uiProgram, m_auiShaders[0]);
            glAttachShader(m_uiProgram, m_auiShaders[1]);
            glLinkProgram(m_uiProgram);
            GLint nOk = 0;
            glGetProgramiv(m_uiProgram, GL_LINK_STATUS, &nOk);
            if (nOk == 0)
                strLog += "link failed";
            return strLog;
        }
        // The colour the program draws for this matrix and input, read back from the framebuffer's middle.
        std::array<float, 3> Adjusted(const std::array<float, 16>& afMatrix, std::array<float, 3> afInput,
                                      bool bToLinear)
        {
            m_pFbo->bind();
            glUseProgram(m_uiProgram);
            glUniformMatrix4fv(glGetUniformLocation(m_uiProgram, "g_mAdjustCase"), 1, GL_FALSE, afMatrix.data());
            glUniform3f(glGetUniformLocation(m_uiProgram, "g_vAdjustInput"), afInput[0], afInput[1], afInput[2]);
            glUniform1f(glGetUniformLocation(m_uiProgram, "g_fAdjustToLinear"), bToLinear ? 1.0f : 0.0f);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
            glUseProgram(0);
            std::array<unsigned char, 4> acPixel{};
            glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, acPixel.data());
            return {acPixel[0] / 255.0f, acPixel[1] / 255.0f, acPixel[2] / 255.0f};
        }

        GLuint m_uiProgram = 0;
        std::array<GLuint, 2> m_auiShaders{};
};
} // namespace

TEST_F(MapAdjustmentGlslGl, EachStepOfTheAdjustmentChangesTheColourAsDocumented)
{
    ASSERT_EQ(BuildProgram(), "");
    struct SAdjustCase
    {
            const char* m_szName;
            std::vector<std::pair<int, float>> m_vecEntries; // changed from the neutral matrix
            std::array<float, 3> m_afInput;
            bool m_bToLinear;
            std::array<float, 3> m_afExpected;
    };
    // Expected values are worked out by hand from the documented order of the steps.
    const SAdjustCase aCases[] = {
        {"neutral", {}, {0.2f, 0.5f, 0.8f}, false, {0.2f, 0.5f, 0.8f}},
        // (v - 0.1) x 2: the offset comes before the scale.
        {"range normalisation", {{0, 2.0f}, {4, -0.1f}}, {0.2f, 0.4f, 0.5f}, false, {0.2f, 0.6f, 0.8f}},
        // (v - 0.5) x 2 + 0.5, then 0.1 brighter.
        {"contrast and brightness", {{5, 2.0f}, {9, 0.1f}}, {0.4f, 0.5f, 0.6f}, false, {0.4f, 0.6f, 0.8f}},
        // Halfway to the luminance 0.45788.
        {"saturation", {{10, 0.5f}}, {0.2f, 0.5f, 0.8f}, false, {0.3289f, 0.4789f, 0.6289f}},
        {"channel offsets", {{3, 0.1f}, {7, -0.2f}, {11, 0.05f}}, {0.2f, 0.5f, 0.8f}, false, {0.3f, 0.3f, 0.85f}},
        {"invert green", {{12, 2.0f}}, {0.2f, 0.4f, 0.7f}, false, {0.2f, 0.6f, 0.7f}},
        {"invert red and blue", {{12, 5.0f}}, {0.2f, 0.4f, 0.7f}, false, {0.8f, 0.4f, 0.3f}},
        {"to linear", {{12, 8.0f}}, {0.02f, 0.5f, 0.8f}, true, {0.0015f, 0.214f, 0.6038f}},
        // The conversion needs both the caller's wish and the matrix's bit.
        {"linear bit, caller keeps sRGB", {{12, 8.0f}}, {0.02f, 0.5f, 0.8f}, false, {0.02f, 0.5f, 0.8f}},
        {"caller wants linear, no bit", {}, {0.02f, 0.5f, 0.8f}, true, {0.02f, 0.5f, 0.8f}},
        // Red pushed below 0 and blue above 1 are clamped before the output range 0.2 to 0.6.
        {"clamp and output range",
         {{3, -0.4f}, {11, 0.5f}, {14, 0.2f}, {15, 0.6f}},
         {0.2f, 0.5f, 0.8f},
         false,
         {0.2f, 0.4f, 0.6f}},
    };
    for (const SAdjustCase& sCase : aCases)
    {
        std::array<float, 16> afMatrix = NeutralAdjustment();
        for (const auto& [nEntry, fValue] : sCase.m_vecEntries)
            afMatrix[static_cast<size_t>(nEntry)] = fValue;
        const std::array<float, 3> afPixel = Adjusted(afMatrix, sCase.m_afInput, sCase.m_bToLinear);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(afPixel[c], sCase.m_afExpected[c], 1.5f / 255.0f) << sCase.m_szName << ", channel " << c;
    }
}
