// Qt's context header and GLEW cannot share a translation unit (either order fails), so the GL calls are
// in GlDrawing.cpp and this file is compiled on its own, outside the unity batches.
#include "GlContextFixture.h"

#include "GlDrawing.h"
#include "TestArtifacts.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QImage>
#include <QSurfaceFormat>

#include <dlfcn.h>

QOffscreenSurface* CGlContextFixture::ms_pSurface = nullptr;
QOpenGLContext* CGlContextFixture::ms_pContext = nullptr;

bool MakeSharedGlContextCurrent()
{
    CGlContextFixture::SetUpTestSuite();
    return CGlContextFixture::HasContext() && CGlContextFixture::MakeCurrent();
}

void CGlContextFixture::SetUpTestSuite()
{
    if (ms_pContext)
        return;
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    ms_pSurface = new QOffscreenSurface();
    ms_pSurface->setFormat(format);
    ms_pSurface->create();
    ms_pContext = new QOpenGLContext();
    ms_pContext->setFormat(format);
    if (!ms_pContext->create() || !ms_pContext->makeCurrent(ms_pSurface))
    {
        delete ms_pContext;
        ms_pContext = nullptr;
        return;
    }
    KeepGlDriverLoaded();
    InitialiseGlew();
}

void KeepGlDriverLoaded()
{
    // Libraries that are not loaded are left alone (RTLD_NOLOAD).
    for (const char* szLibrary : {"libGLX_mesa.so.0", "swrast_dri.so", "libgallium_dri.so"})
        dlopen(szLibrary, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void CGlContextFixture::TearDownTestSuite()
{
    // The context lives for the whole binary: several suites share it.
}

bool CGlContextFixture::HasContext() { return ms_pContext != nullptr; }

void CGlContextFixture::DoneCurrent() { ms_pContext->doneCurrent(); }

bool CGlContextFixture::MakeCurrent() { return ms_pContext->makeCurrent(ms_pSurface); }

void CGlContextFixture::SetUp()
{
    ASSERT_TRUE(HasContext()) << "no OpenGL context: GL tests run under Xvfb (xvfb-run)";
    ms_pContext->makeCurrent(ms_pSurface);
    SaveGlState();
}

void CGlContextFixture::TearDown()
{
    if (!HasContext())
        return;
    EXPECT_EQ(RestoreGlState(), 0u) << "OpenGL error left by the test";
}

CGlSizedFramebufferFixture::CGlSizedFramebufferFixture(int nWidth, int nHeight, bool bDepthStencil)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_bDepthStencil(bDepthStencil)
{
}

CGlSizedFramebufferFixture::~CGlSizedFramebufferFixture() = default;

void CGlSizedFramebufferFixture::SetUp()
{
    CGlContextFixture::SetUp();
    if (!HasContext())
        GTEST_SKIP() << "no OpenGL context";
    m_pFbo = std::make_unique<QOpenGLFramebufferObject>(m_nWidth, m_nHeight,
                                                        m_bDepthStencil ? QOpenGLFramebufferObject::CombinedDepthStencil
                                                                        : QOpenGLFramebufferObject::NoAttachment);
    ASSERT_TRUE(BeginFramebufferDrawing(*m_pFbo));
}

void CGlSizedFramebufferFixture::TearDown()
{
    if (m_pFbo)
        m_pFbo->release();
    m_pFbo.reset();
    CGlContextFixture::TearDown();
}

void CGlSizedFramebufferFixture::SaveFrame(const char* szSuffix)
{
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString strCase = QString("%1.%2%3").arg(pInfo->test_suite_name(), pInfo->name(), szSuffix);
    EXPECT_FALSE(SaveTestArtifact(m_pFbo->toImage(), strCase).isEmpty()) << strCase.toStdString();
}
