#include <GL/glew.h>

#include "shell/BatchFramebuffer.h"

CBatchFramebuffer::~CBatchFramebuffer()
{
    Release();
}

void CBatchFramebuffer::Release()
{
    if (m_uiFramebuffer != 0)
        glDeleteFramebuffers(1, &m_uiFramebuffer);
    if (m_auiRenderbuffers[0] != 0)
        glDeleteRenderbuffers(2, m_auiRenderbuffers);
    m_uiFramebuffer = 0;
    m_auiRenderbuffers[0] = m_auiRenderbuffers[1] = 0;
    m_nWidth = m_nHeight = 0;
}

bool CBatchFramebuffer::Create(int nWidth, int nHeight)
{
    Release();
    if (nWidth < 1 || nHeight < 1 || glGenFramebuffers == nullptr || glGenRenderbuffers == nullptr)
        return false;
    GLint nEntryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nEntryFramebuffer);
    glGenFramebuffers(1, &m_uiFramebuffer);
    glGenRenderbuffers(2, m_auiRenderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_auiRenderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, nWidth, nHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, m_auiRenderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, nWidth, nHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_auiRenderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_auiRenderbuffers[1]);
    const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));
    if (!bComplete)
    {
        Release();
        return false;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return true;
}

QImage CBatchFramebuffer::ReadImage() const
{
    if (m_uiFramebuffer == 0)
        return {};
    QImage image(m_nWidth, m_nHeight, QImage::Format_RGBA8888);
    GLint nEntryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nEntryFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));
    // GL's first row is the bottom one.
    return image.mirrored(false, true);
}
