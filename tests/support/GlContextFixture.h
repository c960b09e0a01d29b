#pragma once
// Fixture of tests that need an OpenGL context: one compatibility-profile context (immediate mode,
// display lists, GLSL "#version 120") made current on an offscreen surface once per test binary,
// with GLEW initialised. After each case the GL error flag must be clear, and the matrix stacks
// and the bound objects are restored so cases do not leak state into each other.
#include <gtest/gtest.h>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// The process's one compatibility-profile context on an offscreen surface, made on the first call (a GUI
// application must exist) with GLEW initialised, and made current. False when no context can be made (no
// display). The GL fixtures below and the benchmark's draw phase share it.
bool MakeSharedGlContextCurrent();

class CGlContextFixture : public ::testing::Test
{
    friend bool MakeSharedGlContextCurrent();

  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // True when the shared context exists and is current.
    static bool HasContext();
    // Releases the shared context from this thread, and makes it current again.
    static void DoneCurrent();
    static bool MakeCurrent();

  private:
    static QOffscreenSurface* ms_pSurface;
    static QOpenGLContext* ms_pContext;
};

// The same, drawing into a 64 x 64 framebuffer with identity matrices (BeginFramebufferDrawing), so that
// coordinates are normalised device coordinates. Cases are skipped without a context.
class CGlFramebufferFixture : public CGlContextFixture
{
  protected:
    CGlFramebufferFixture();
    ~CGlFramebufferFixture() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<QOpenGLFramebufferObject> m_pFbo;
};

// A framebuffer of the size the case chooses, with a depth and a stencil buffer, bound and cleared like the one
// above, for whole frames of the view (pictures a person looks at: SaveFrame). Cases are skipped without a context.
class CGlSizedFramebufferFixture : public CGlContextFixture
{
  protected:
    CGlSizedFramebufferFixture(int nWidth, int nHeight);
    ~CGlSizedFramebufferFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Saves what the framebuffer holds with SaveTestArtifact, as "<suite>.<case><strSuffix>.png".
    void SaveFrame(const char* szSuffix = "");

    const int m_nWidth;
    const int m_nHeight;
    std::unique_ptr<QOpenGLFramebufferObject> m_pFbo;
};
