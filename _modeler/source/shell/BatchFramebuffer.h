#pragma once
// CBatchFramebuffer: an offscreen framebuffer of the current GL context, RGBA8 colour with a depth and stencil
// buffer, for the images that batch work renders; read back as a picture, top row first.
#include <QImage>

class CBatchFramebuffer
{
    public:
        CBatchFramebuffer() = default;
        // Deletes the framebuffer and its buffers (the context they were made in must be current).
        ~CBatchFramebuffer();
        CBatchFramebuffer(const CBatchFramebuffer&) = delete;
        CBatchFramebuffer& operator=(const CBatchFramebuffer&) = delete;

        // Makes the framebuffer at width x height in the current context; false when the context has no
        // framebuffer objects or the framebuffer is incomplete (nothing is kept then).
        bool Create(int nWidth, int nHeight);
        unsigned int GetId() const { return m_uiFramebuffer; }
        // The colour buffer as a picture of the framebuffer's size; a null picture before Create.
        QImage ReadImage() const;

    private:
        void Release();

        unsigned int m_uiFramebuffer = 0;
        unsigned int m_auiRenderbuffers[2] = {}; // colour, depth and stencil
        int m_nWidth = 0;
        int m_nHeight = 0;
};
