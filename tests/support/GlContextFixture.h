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

// Keeps the loaded OpenGL driver's libraries loaded until exit: the leak checker can then name the frames of the
// driver's own process-lifetime allocations and the suppressions for them apply. Tests whose widgets made a GL
// context of their own (the views of tree windows) call it before the process ends.
void KeepGlDriverLoaded();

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

// The same, drawing into a framebuffer of the size the case chooses (with a depth and a stencil buffer when asked)
// with identity matrices (BeginFramebufferDrawing), so that coordinates are normalised device coordinates; whole
// frames of the view go into one with depth and stencil, and SaveFrame keeps them for a person to look at. Cases
// are skipped without a context.
class CGlSizedFramebufferFixture : public CGlContextFixture
{
  protected:
    CGlSizedFramebufferFixture(int nWidth, int nHeight, bool bDepthStencil = true);
    ~CGlSizedFramebufferFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Saves what the framebuffer holds with SaveTestArtifact, as "<suite>.<case><strSuffix>.png".
    void SaveFrame(const char* szSuffix = "");

    const int m_nWidth;
    const int m_nHeight;
    const bool m_bDepthStencil;
    std::unique_ptr<QOpenGLFramebufferObject> m_pFbo;
};

// A 64 x 64 framebuffer without depth and stencil.
class CGlFramebufferFixture : public CGlSizedFramebufferFixture
{
  protected:
    CGlFramebufferFixture() : CGlSizedFramebufferFixture(64, 64, false) {}
};
