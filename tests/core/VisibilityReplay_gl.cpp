// The visibility render's recorded draws, made again, leave the depths the draws leave when made at once: the
// program's block, the fixed state and the bound textures of each draw go with it, draws the recorder cannot make
// alike are made as they come, and the depths of contexts of their own merge by the smallest.
#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "model/TreeBuffer.h"
#include "model/VisibilityReplay.h"
#include "nodes/core/Skin.h"
#include "render/ShaderProgram.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace VisibilityReplayGlFile
{
// Runs the contexts' work one after the other on the calling thread's context, each from the state the calling
// thread left and back to it, as if on a context of its own: the work of each context is then seen whole,
// without threads.
class CInlineContextsSysApp : public CGeneratorGroupSysApp
{
    public:
        bool RunOnSharedGlContexts(int nContexts, const std::function<void(int)>& fnWork) override
        {
            m_nAsked = nContexts;
            GLint nFramebuffer = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &nFramebuffer);
            for (int k = 0; k < nContexts; ++k)
            {
                glPushAttrib(GL_ALL_ATTRIB_BITS);
                fnWork(k);
                glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nFramebuffer));
                glPopAttrib();
            }
            return true;
        }
        int m_nAsked = 0;
};

constexpr int32_t c_nReplayAtlas = 64;
constexpr int32_t c_nReplayTile = 8;
constexpr int32_t c_anReplayViews[] = {0, 9, 63};

// Position from registers 0-3 as the tree programs read it; alpha is float 20 of the block times the texture's.
const char* const c_szReplayVertex = "#version 120\n"
                                     "uniform vec4 CB[170];\n"
                                     "attribute vec4 in_vPosition;\n"
                                     "void main() { gl_Position = vec4(in_vPosition.xyz, 1.0) * "
                                     "mat4(CB[0], CB[1], CB[2], CB[3]); }\n";
const char* const c_szReplayFragment = "#version 120\n"
                                       "uniform vec4 CB[170];\n"
                                       "uniform sampler2D g_samColorOpacity;\n"
                                       "void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, CB[5].x * "
                                       "texture2D(g_samColorOpacity, vec2(0.5)).a); }\n";

GLuint ReplayShader(GLenum eType, const char* szSource)
{
    const GLuint uiShader = glCreateShader(eType);
    glShaderSource(uiShader, 1, &szSource, nullptr);
    glCompileShader(uiShader);
    return uiShader;
}

GLuint ReplayTexture(uint8_t uiAlpha)
{
    const uint8_t aPixel[4] = {255, 255, 255, uiAlpha};
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, aPixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return uiTexture;
}

class VisibilityReplay : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
            const GLuint uiVertex = ReplayShader(GL_VERTEX_SHADER, c_szReplayVertex);
            const GLuint uiFragment = ReplayShader(GL_FRAGMENT_SHADER, c_szReplayFragment);
            m_uiProgram = glCreateProgram();
            glAttachShader(m_uiProgram, uiVertex);
            glAttachShader(m_uiProgram, uiFragment);
            BindVertexAttributeNames(m_uiProgram);
            if (RenderModeProgramBinariesAvailable())
                glProgramParameteri(m_uiProgram, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
            glLinkProgram(m_uiProgram);
            glDeleteShader(uiVertex);
            glDeleteShader(uiFragment);
            GLint nLinked = GL_FALSE;
            glGetProgramiv(m_uiProgram, GL_LINK_STATUS, &nLinked);
            ASSERT_EQ(nLinked, GL_TRUE);
            BindSamplerUnits(m_uiProgram);
            m_nBlock = glGetUniformLocation(m_uiProgram, "CB");
            m_uiOpaque = ReplayTexture(255);
            m_uiClear = ReplayTexture(0);
            // A front triangle across the tile, a nearer one over its left half and a clockwise one nearer
            // still: three depths, and a face that culling drops.
            const float afCorners[9][3] = {{-0.9f, -0.9f, 0.2f}, {0.9f, -0.9f, 0.3f}, {0.0f, 0.9f, 0.1f},
                                           {-0.9f, -0.5f, -0.3f}, {0.1f, -0.5f, -0.2f}, {-0.4f, 0.7f, -0.35f},
                                           {-0.2f, -0.8f, -0.7f}, {-0.6f, 0.6f, -0.8f}, {0.6f, 0.6f, -0.75f}};
            std::vector<SSkinVertex> vecVertices(9);
            for (size_t i = 0; i < vecVertices.size(); ++i)
                vecVertices[i].in_vPosition = OxaVec4(afCorners[i][0], afCorners[i][1], afCorners[i][2], 1.0f);
            m_buffer.m_vecVertices.resize(vecVertices.size() * sizeof(SSkinVertex));
            std::memcpy(m_buffer.m_vecVertices.data(), vecVertices.data(), m_buffer.m_vecVertices.size());
            m_buffer.m_vecIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
            SetBlock(0.0f, 1.0f);
        }

        void TearDown() override
        {
            if (HasContext())
            {
                glUseProgram(0);
                glDeleteProgram(m_uiProgram);
                glDeleteTextures(1, &m_uiOpaque);
                glDeleteTextures(1, &m_uiClear);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
            }
            CGlContextFixture::TearDown();
        }

        // The block of the program: the transform moves x by fShift, float 20 is the alpha.
        void SetBlock(float fShift, float fAlpha)
        {
            std::vector<float> vecBlock(4 * 170, 0.0f);
            for (int i = 0; i < 4; ++i)
                vecBlock[static_cast<size_t>(5 * i)] = 1.0f;
            vecBlock[3] = fShift;
            vecBlock[20] = fAlpha;
            glUseProgram(m_uiProgram);
            glUniform4fv(m_nBlock, 170, vecBlock.data());
            glUseProgram(0);
        }

        // Draws the buffer into every view's tile under the state that fnState sets, into a cleared atlas of its
        // own; with a recorder, through it. The atlas stays bound.
        void DrawViews(SVisibilityFramebuffer& sAtlas, const std::function<void()>& fnState,
                       CVisibilityDrawRecorder* pRecorder)
        {
            ASSERT_TRUE(sAtlas.Create(c_nReplayAtlas));
            glViewport(0, 0, c_nReplayAtlas, c_nReplayAtlas);
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            if (pRecorder != nullptr)
                pRecorder->Start(sAtlas.m_uiFramebuffer);
            for (int32_t nView : c_anReplayViews)
            {
                const int32_t nX = (nView % 8) * c_nReplayTile;
                const int32_t nY = (nView / 8) * c_nReplayTile;
                if (pRecorder != nullptr)
                    pRecorder->SetView(nView, nX, nY, c_nReplayTile);
                glViewport(nX, nY, c_nReplayTile, c_nReplayTile);
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LESS);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, m_uiOpaque);
                glUseProgram(m_uiProgram);
                fnState();
                m_buffer.Draw(false);
            }
            if (pRecorder != nullptr)
                pRecorder->Stop();
            glUseProgram(0);
            glPopAttrib();
            glFinish();
        }

        std::vector<float> ReadDepths()
        {
            std::vector<float> vecDepths(size_t(c_nReplayAtlas) * c_nReplayAtlas, -1.0f);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, c_nReplayAtlas, c_nReplayAtlas, GL_DEPTH_COMPONENT, GL_FLOAT, vecDepths.data());
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            return vecDepths;
        }

        CInlineContextsSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        GLuint m_uiProgram = 0;
        GLint m_nBlock = -1;
        GLuint m_uiOpaque = 0;
        GLuint m_uiClear = 0;
        CTreeBuffer m_buffer;
};

struct SReplayCase
{
        const char* m_szName;
        std::function<void(VisibilityReplay&)> m_fnState;
        bool m_bTaken;   // the recorder takes the draws over
        bool m_bVisible; // something is drawn
};
} // namespace VisibilityReplayGlFile

using VisibilityReplayGlFile::VisibilityReplay;
using namespace VisibilityReplayGlFile;

TEST_F(VisibilityReplay, RecordedDrawsLeaveTheDepthsOfDrawsMadeAtOnce)
{
    const GLuint uiClear = m_uiClear;
    const std::vector<SReplayCase> vecCases = {
        {"plain", [](VisibilityReplay&) {}, true, true},
        {"clockwise fronts culled at the back",
         [](VisibilityReplay&) {
             glEnable(GL_CULL_FACE);
             glCullFace(GL_BACK);
             glFrontFace(GL_CW);
         },
         true, true},
        {"alpha test below the reference",
         [](VisibilityReplay&) {
             glEnable(GL_ALPHA_TEST);
             glAlphaFunc(GL_GREATER, 1.5f);
         },
         true, false},
        {"alpha test on a clear texture",
         [uiClear](VisibilityReplay&) {
             glEnable(GL_ALPHA_TEST);
             glAlphaFunc(GL_GREATER, 0.5f);
             glBindTexture(GL_TEXTURE_2D, uiClear);
         },
         true, false},
        {"polygon offset, depth not written past the first",
         [](VisibilityReplay&) {
             glEnable(GL_POLYGON_OFFSET_FILL);
             glPolygonOffset(2.0f, 4096.0f);
             glDepthFunc(GL_LEQUAL);
         },
         true, true},
        {"depth mask off", [](VisibilityReplay&) { glDepthMask(GL_FALSE); }, true, false},
        {"scissored", [](VisibilityReplay&) {
             glEnable(GL_SCISSOR_TEST);
             glScissor(0, 0, 4, 4);
         },
         false, true},
        {"back faces as lines", [](VisibilityReplay&) { glPolygonMode(GL_BACK, GL_LINE); }, false, true},
        {"depth kept when farther", [](VisibilityReplay&) { glDepthFunc(GL_GREATER); }, false, false},
        {"no program", [](VisibilityReplay&) { glUseProgram(0); }, false, true},
        {"another tile", [](VisibilityReplay&) { glViewport(0, 0, 16, 16); }, false, true},
    };
    for (const SReplayCase& sCase : vecCases)
        for (int nContexts : {1, 2})
        {
            SCOPED_TRACE(std::string(sCase.m_szName) + ", contexts " + std::to_string(nContexts));
            SVisibilityFramebuffer sDirect;
            DrawViews(sDirect, [&] { sCase.m_fnState(*this); }, nullptr);
            const std::vector<float> vecExpected = ReadDepths();
            sDirect.Release();
            EXPECT_EQ(std::any_of(vecExpected.begin(), vecExpected.end(), [](float f) { return f < 1.0f; }),
                      sCase.m_bVisible);

            SVisibilityFramebuffer sReplayed;
            CVisibilityDrawRecorder recorder;
            DrawViews(sReplayed, [&] { sCase.m_fnState(*this); }, &recorder);
            EXPECT_EQ(recorder.GetDraws().size(), sCase.m_bTaken ? std::size(c_anReplayViews) : 0u);
            EXPECT_EQ(recorder.GetIndexCount(), sCase.m_bTaken ? 9u * std::size(c_anReplayViews) : 0u);
            std::vector<float> vecDepths = ReadDepths();
            // What the block and the texture unit hold when the draws are made again is not what they held.
            SetBlock(0.5f, 1.0f);
            glBindTexture(GL_TEXTURE_2D, m_uiOpaque);
            m_sysApp.m_nAsked = 0;
            ReplayVisibilityDraws(recorder.GetDraws(), c_nReplayAtlas, c_nReplayTile, sReplayed.m_uiFramebuffer,
                                  nContexts, vecDepths);
            sReplayed.Release();
            SetBlock(0.0f, 1.0f);
            EXPECT_EQ(vecDepths, vecExpected);
            EXPECT_EQ(m_sysApp.m_nAsked, sCase.m_bTaken && nContexts > 1 && RenderModeProgramBinariesAvailable()
                                             ? nContexts
                                             : 0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

TEST(VisibilityContextCount, OnePerShareUpToTheThreadsAndTheCap)
{
    const uint64_t n = c_nVisibilityIndicesPerContext;
    const struct
    {
            uint64_t m_nIndices;
            int m_nThreads;
            int m_nExpected;
    } aCases[] = {{0, 8, 1}, {n - 1, 8, 1}, {2 * n - 1, 8, 1}, {2 * n, 8, 2}, {3 * n, 8, 2},
                  {100 * n, 15, 2}, {100 * n, 0, 1}, {100 * n, 1, 1}};
    for (const auto& c : aCases)
        EXPECT_EQ(GetVisibilityContextCount(c.m_nIndices, c.m_nThreads), c.m_nExpected)
            << c.m_nIndices << " indices, " << c.m_nThreads << " threads";
}
