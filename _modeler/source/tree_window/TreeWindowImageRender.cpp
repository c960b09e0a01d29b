// CTreeWindow::RenderImage: one frame of the window's active view drawn into a framebuffer of the caller's at a
// size of its own, without the view's helpers, and the view put back as it was.
#include <GL/glew.h>

#include "forces/Axis.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tree_window/TreeViewStatics.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

namespace
{
// The model's draw flag of the depth shadows (the frame's own copy in TreeWindowFrame.cpp).
constexpr uint32_t c_uiImageDepthShadows = 0x800;
// The view's extras (the helpers drawn over the tree), never in an image.
constexpr uint32_t c_uiImageExtras = 0x20 | 0x40 | 0x80 | 0x100;
} // namespace

bool CTreeWindow::RenderImage(int nWidth, int nHeight, bool bGround, bool bShadows, const std::string& strRenderMode,
                              bool bOverrideBackground, const float (&afClearColor)[4], unsigned int uiFramebuffer)
{
    if (nWidth < 1 || nHeight < 1 || !IsGlContextCurrent() || glBindFramebuffer == nullptr)
        return false;
    CTreeModel& model = GetModel();
    model.m_bWindOff = false;
    SImageRenderState& saved = g_sImageRenderState;
    saved.m_bWindowFlag = m_bBeautyRender;
    OxaProperty* pBackgroundStyle = GetWindowProperty(WP_BACKGROUND_STYLE);
    saved.m_nForcedSetting = pBackgroundStyle != nullptr ? pBackgroundStyle->GetClampedInt() : 0;
    saved.m_vecReplacedValue = m_DisplaySystem.m_colBackground;
    saved.m_nViewWidth = m_nWidth;
    saved.m_nViewHeight = m_nHeight;
    saved.m_nDrawFlags = static_cast<int>(model.m_uiDrawFlags);
    saved.m_strRenderMode = model.m_strRenderMode;
    const int nLayout = m_DisplaySystem.m_eLayout;
    const auto eShowLabels = m_DisplaySystem.m_eShowLabels;
    const bool bShowGround = m_DisplaySystem.m_bShowGround;
    const uint32_t uiDrawFlags = model.m_uiDrawFlags;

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
    model.m_uiDrawFlags = (uiDrawFlags & ~(c_uiImageExtras | c_uiImageDepthShadows)) | (bShadows ? c_uiImageDepthShadows : 0u);
    // The shadow buffer is made again for the image's shadows, and again for the view's afterwards.
    const bool bShadowsChange = ((uiDrawFlags ^ model.m_uiDrawFlags) & c_uiImageDepthShadows) != 0;
    if (bShadowsChange)
        m_bRecreateShadows = true;
    if (bOverrideBackground && pBackgroundStyle != nullptr && pBackgroundStyle->GetClampedInt() != 1)
        pBackgroundStyle->SetClampedInt(1);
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
    // No selection highlight in an image; the selection is not brought back afterwards.
    for (OxaDisplayObject* pObject : {static_cast<OxaDisplayObject*>(model.m_pLight),
                                      static_cast<OxaDisplayObject*>(model.m_pFan),
                                      static_cast<OxaDisplayObject*>(model.m_pAxis)})
        if (pObject != nullptr)
            pObject->SetSelected(false);
    model.SelectAll(false);
    m_DisplaySystem.ClearSelection();
    m_DisplaySystem.m_nodeManipulator.ClearHandles();
    model.MarkSelectionDisplayStale();
    m_bRenderingImage = true;
    Draw();
    m_bRenderingImage = false;
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));

    // The view is put back from the saved state.
    model.m_uiDrawFlags = static_cast<uint32_t>(saved.m_nDrawFlags);
    if (bShadowsChange)
        m_bRecreateShadows = true;
    if (pBackgroundStyle != nullptr && pBackgroundStyle->GetClampedInt() != saved.m_nForcedSetting)
        pBackgroundStyle->SetClampedInt(saved.m_nForcedSetting);
    m_DisplaySystem.m_colBackground = saved.m_vecReplacedValue;
    m_DisplaySystem.m_nBackgroundStyle = nBackgroundStyle;
    m_DisplaySystem.m_bShowGround = bShowGround;
    m_DisplaySystem.m_eLayout = nLayout;
    m_DisplaySystem.m_eShowLabels = eShowLabels;
    if (model.m_strRenderMode != saved.m_strRenderMode)
    {
        model.m_strRenderMode = saved.m_strRenderMode;
        model.LoadShaders();
    }
    m_bBeautyRender = saved.m_bWindowFlag;
    Resize(saved.m_nViewWidth, saved.m_nViewHeight);
    return true;
}
