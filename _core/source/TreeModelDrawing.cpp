#include "OxaSysApp.h"
#include "TreeModel.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
// The blending every transparent draw of the model uses: colour by alpha, alpha accumulated.
void TreeDrawingBlend(GLenum eEquation)
{
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glBlendEquation(eEquation);
}

void TreeDrawingAlphaToCoverage(bool bEnable)
{
    if (!GLEW_VERSION_1_3)
        return;
    if (bEnable)
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    else
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void TreeDrawingSwitch(GLenum eCapability, bool bEnable)
{
    if (bEnable)
        glEnable(eCapability);
    else
        glDisable(eCapability);
}

// Render modes that show overdraw: everything blended, nothing hidden by depth.
void TreeDrawingOverdraw(GLenum eEquation)
{
    TreeDrawingAlphaToCoverage(false);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    TreeDrawingBlend(eEquation);
}
} // namespace

void CTreeModel::ApplyTransparencyStyle()
{
    if (m_bShadowPass)
    {
        glAlphaFunc(GL_GREATER, 0.1f);
        glDisable(GL_ALPHA_TEST);
        if (GLEW_VERSION_1_3)
        {
            glDisable(GL_MULTISAMPLE);
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        glDisable(GL_BLEND);
        return;
    }
    if (m_bVisibilityRender)
        return;
    switch (m_eTransparencyStyle)
    {
    case 0:
        if (GLEW_VERSION_1_3)
        {
            glEnable(GL_MULTISAMPLE);
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        TreeDrawingBlend(GL_FUNC_ADD);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    {
        const bool bBlend = m_eTransparencyStyle == 2 || m_eTransparencyStyle == 3;
        const bool bAlphaTest = m_eTransparencyStyle == 1 || m_eTransparencyStyle == 3;
        TreeDrawingAlphaToCoverage(false);
        TreeDrawingSwitch(GL_BLEND, bBlend);
        TreeDrawingSwitch(GL_ALPHA_TEST, bAlphaTest);
        break;
    }
    default:
        g_pSysApp->Print("<error>[INTERNAL ERROR] Invalid transparency style [%d].\n", m_eTransparencyStyle);
        return;
    }
    if (m_strRenderMode.find("Opacity.") != std::string::npos)
    {
        glDisable(GL_DEPTH_TEST);
        TreeDrawingBlend(GL_FUNC_ADD);
    }
    if (m_strRenderMode.find("Overdraw.") != std::string::npos)
        TreeDrawingOverdraw(GL_FUNC_ADD);
    if (m_strRenderMode.find("Billboard_Subsurface_Amount") != std::string::npos)
        TreeDrawingOverdraw(GL_FUNC_REVERSE_SUBTRACT);
}

float CTreeModel::VertexFrameLength(const float afScale[3], float fUniform)
{
    const float fSmallest = std::min({afScale[0] * fUniform, afScale[1] * fUniform, afScale[2] * fUniform});
    return fSmallest > 0.0f ? 1.0f / fSmallest : fSmallest;
}
