// CTreeWindow::RenderThumbnailJpeg: the small picture a model file carries of its tree, drawn the way an image
// of the view is drawn (RenderImage), so that the start page and the file browser show what the view showed.
#include <GL/glew.h>

#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/BatchFramebuffer.h"
#include "tree_window/TreeWindow.h"

#include <QBuffer>
#include <QImage>

namespace
{
constexpr int c_nThumbnailSize = 512;
} // namespace

std::vector<unsigned char> CTreeWindow::RenderThumbnailJpeg()
{
    auto* pWindow = g_pSysApp != nullptr ? dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
    if (pWindow == nullptr)
        return {};
    g_pSysApp->MakeOpenGLCurrent();
    if (!IsGlContextCurrent())
        return {};
    // A window whose view never showed (batch work) has no graphics of its own yet.
    if (pWindow->m_DisplaySystem.m_uiBlankTexture == 0)
    {
        pWindow->OnGraphicsReady();
        pWindow->InitGraphics();
        pWindow->m_bGraphicsReadyRequest = false;
    }
    CBatchFramebuffer framebuffer;
    if (!framebuffer.Create(c_nThumbnailSize, c_nThumbnailSize))
        return {};
    const OxaVec4& colBackground = pWindow->m_DisplaySystem.m_colBackground;
    const float afClear[4] = {colBackground.x, colBackground.y, colBackground.z, 1.0f};
    if (!pWindow->RenderImage(c_nThumbnailSize, c_nThumbnailSize, true, false, std::string(), false, afClear,
                              framebuffer.GetId()))
        return {};
    // The framebuffer reads back top row first: the picture is upright. Opaque, whatever alpha blending left.
    const QImage image = framebuffer.ReadImage().convertToFormat(QImage::Format_RGB888);
    QByteArray aBytes;
    QBuffer buffer(&aBytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG"))
        return {};
    return std::vector<unsigned char>(aBytes.begin(), aBytes.end());
}
