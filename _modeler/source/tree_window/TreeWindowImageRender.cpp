// CTreeWindow::RenderImage: one frame of the window's active view drawn into a framebuffer of the caller's at a
// size of its own, without the view's helpers, and the view put back as it was.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "tree_window/TreeWindow.h"

namespace
{
// The model's draw flag of the depth shadows (the frame's own copy in TreeWindowFrame.cpp).
constexpr uint32_t c_uiImageDepthShadows = 0x800;
} // namespace

bool CTreeWindow::RenderImage(int nWidth, int nHeight, bool bGround, bool bShadows, const std::string& strRenderMode,
                              bool bOverrideBackground, const float (&afClearColor)[4], unsigned int uiFramebuffer)
{
    if (nWidth < 1 || nHeight < 1 || !IsGlContextCurrent() || glBindFramebuffer == nullptr)
        return false;
    CTreeModel& model = GetModel();
    const int nViewWidth = m_nWidth;
    const int nViewHeight = m_nHeight;
    const int nLayout = m_DisplaySystem.m_eLayout;
    const auto eShowLabels = m_DisplaySystem.m_eShowLabels;
    const bool bShowGround = m_DisplaySystem.m_bShowGround;
    const OxaVec4 colBackground = m_DisplaySystem.m_colBackground;
    const uint32_t uiDrawFlags = model.m_uiDrawFlags;
    const std::string strViewRenderMode = model.m_strRenderMode;

    // The image is of the active view alone, at the image's size and aspect.
    m_DisplaySystem.m_eLayout = C3dDisplaySystem::LO_SINGLE;
    // Nor the viewport's name (labels hidden: 2).
    m_DisplaySystem.m_eShowLabels = 2;
    m_DisplaySystem.m_bShowGround = bShowGround && bGround;
    const int nBackgroundStyle = m_DisplaySystem.m_nBackgroundStyle;
    // The clear colour replaces a gradient or a picture too, as a material map's background must be plain.
    if (bOverrideBackground)
    {
        m_DisplaySystem.m_colBackground = OxaVec4(afClearColor[0], afClearColor[1], afClearColor[2], 1.0f);
        m_DisplaySystem.m_nBackgroundStyle = 1;
    }
    model.m_uiDrawFlags = bShadows ? uiDrawFlags | c_uiImageDepthShadows : uiDrawFlags & ~c_uiImageDepthShadows;
    if (!strRenderMode.empty() && strRenderMode != model.m_strRenderMode)
    {
        model.m_strRenderMode = strRenderMode;
        model.LoadShaders();
    }
    Resize(nWidth, nHeight);

    GLint nEntryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nEntryFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
    glViewport(0, 0, nWidth, nHeight);
    glScissor(0, 0, nWidth, nHeight);
    glClearColor(afClearColor[0], afClearColor[1], afClearColor[2], afClearColor[3]);
    glClear(GetClearMask());
    m_bRenderingImage = true;
    Draw();
    m_bRenderingImage = false;
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));

    Resize(nViewWidth, nViewHeight);
    model.m_uiDrawFlags = uiDrawFlags;
    m_DisplaySystem.m_colBackground = colBackground;
    m_DisplaySystem.m_nBackgroundStyle = nBackgroundStyle;
    m_DisplaySystem.m_bShowGround = bShowGround;
    m_DisplaySystem.m_eLayout = nLayout;
    m_DisplaySystem.m_eShowLabels = eShowLabels;
    if (model.m_strRenderMode != strViewRenderMode)
    {
        model.m_strRenderMode = strViewRenderMode;
        model.LoadShaders();
    }
    return true;
}
