// The model's drawing: the view's two passes, the alpha state of pass 0, the selection, hover and trim outlines,
// the vertex frames of selected Geometry forces and the growth curve's change.
#include <GL/glew.h>
#include "forces/ForceMeshLod.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CoreTables.h"

#include <algorithm>
#include <climits>
#include <chrono>

namespace
{
// Pass codes of CGenerator::DrawVertexBuffers.
constexpr int32_t c_nDrawShaded = 0;
constexpr int32_t c_nDrawSelectedFill = 1;
constexpr int32_t c_nDrawHoveredFill = 2;
constexpr int32_t c_nDrawDepth = 4;
constexpr int32_t c_nDrawOverlayMask = 5;
constexpr int32_t c_nDrawEdges = 7;
constexpr int32_t c_nDrawSelectedEdges = 8;
constexpr int32_t c_nDrawHoveredEdges = 9;
constexpr int32_t c_nDrawEditPoints = 10;
constexpr int32_t c_nDrawMaxLevels = 10;

// Shader constant block floats the drawing writes: the colour mirrored from glColor, the tint, the overlay
// switch and the two overlay colours the trim range clears.
constexpr int c_nDrawColorFloat = 386;
constexpr int c_nDrawTintFloat = 402;
constexpr int c_nDrawOverlayFloat = 441;
constexpr int c_nDrawOverlayColorsFloat = 430;

constexpr float c_afDrawBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float c_afDrawWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float c_afDrawYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float c_afDrawHalfBlack[4] = {0.0f, 0.0f, 0.0f, 0.5f};
constexpr float c_afDrawRange[4] = {246.0f / 255.0f, 246.0f / 255.0f, 238.0f / 255.0f, 1.0f};

// The most the tree is ghosted while the view's manipulator is in use (its fade-in at 0).
constexpr float c_fManipulatorGhost = 0.35f;

// The freehand tool whose vertex selection replaces the points of the node under edit.
constexpr int c_nDrawVertexEditTool = 2;
// The draw-mask bit that shows vertex frames.
constexpr uint32_t c_uiDrawVertexFramesMask = 0x100;
// The attribute groups every outline pushes.
constexpr GLbitfield c_uiDrawOutlineBits =
    GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT;

// The process-wide time of the latest pass-0 draw; negative before the first one.
double g_dTreeDrawingLastFrameMs = -1.0;

double TreeDrawingSteadyClockMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The fixed-function colour, mirrored into the constant block for the programs.
void TreeDrawingColor(const float afColor[4])
{
    glColor4fv(afColor);
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(c_nDrawColorFloat + i) = afColor[i];
}

void TreeDrawingResetTint()
{
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(c_nDrawTintFloat + i) = c_afDrawBlack[i];
}

void TreeDrawingClearColorFloats()
{
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(c_nDrawColorFloat + i) = 0.0f;
}

void TreeDrawingUnbindProgram()
{
    if (glUseProgram != nullptr)
        glUseProgram(0);
}

// Pass-loop filters.
bool TreeDrawingUpToMaxLevel(const CTreeModel& model, CGenerator& generator)
{
    return generator.GetLevel() <= model.m_nMaxDrawLevel;
}

bool TreeDrawingEveryGenerator(const CTreeModel& /*model*/, CGenerator& /*generator*/)
{
    return true;
}

bool TreeDrawingNotArea(const CTreeModel& /*model*/, CGenerator& generator)
{
    return generator.m_pTemplateNode == nullptr || !generator.m_pTemplateNode->IsAreaType();
}

// The stencil mask of an outline: 1 where the geometry lies (also where it fails the tests with
// eFailOperation GL_REPLACE), colour writes off.
void TreeDrawingBeginStencilMask(GLenum eFailOperation)
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(eFailOperation, eFailOperation, GL_REPLACE);
}

// Lines only outside the stencil mask, depth tested and written again.
void TreeDrawingBeginOutsideMask()
{
    glStencilFunc(GL_NOTEQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// The blending every transparent draw of the model uses: colour by alpha, alpha accumulated.
void TreeDrawingBlend(GLenum eEquation)
{
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glBlendEquation(eEquation);
}

// A constant opacity over whatever lies behind, so that the manipulator shows through the tree; the fragments
// keep their own alpha for the alpha test and coverage. Set again before every generator: the geometry kinds
// that blend by their own alpha set their blend function and leave it.
void TreeDrawingGhostBlend(float fGhost)
{
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, 1.0f - fGhost);
    glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ONE);
    glBlendEquation(GL_FUNC_ADD);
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

// The pushed state of the selection outline and the trim range: blended, unlit, untextured, no depth writes.
void TreeDrawingBeginBlendedOutline()
{
    glPushAttrib(c_uiDrawOutlineBits);
    glEnable(GL_BLEND);
    TreeDrawingBlend(GL_FUNC_ADD);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    TreeDrawingAlphaToCoverage(false);
    glDepthMask(GL_FALSE);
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

bool CTreeModel::AnyDrawBitSet(uint32_t uiBits) const
{
    return ((m_uiDrawMask & uiBits & c_uiDrawCategoryBits) | (m_uiDrawFlags & uiBits & ~c_uiDrawCategoryBits)) != 0;
}

void CTreeModel::ToggleDrawBits(uint32_t uiBits)
{
    m_uiDrawMask ^= uiBits & c_uiDrawCategoryBits;
    m_uiDrawFlags ^= uiBits & ~c_uiDrawCategoryBits;
}

float CTreeModel::VertexFrameLength(const float afScale[3], float fUniform)
{
    const float fSmallest = std::min({afScale[0] * fUniform, afScale[1] * fUniform, afScale[2] * fUniform});
    return fSmallest > 0.0f ? 1.0f / fSmallest : fSmallest;
}

void CTreeModel::PropertiesChanged()
{
    if (!m_sTimelineData.m_bGrowth || m_pGrowthCurve == nullptr || !m_pGrowthCurve->IsChanged())
        return;
    // The curve is not one of the model's listed properties, so the change pass does not clear its flag.
    m_pGrowthCurve->SetChanged(false);
    if (m_pRootNode != nullptr)
        m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
}

float CTreeModel::ManipulatorGhostAmount(OxaDisplaySystem* pDisplay)
{
    if (pDisplay == nullptr || !pDisplay->IsManipulatorActive())
        return 0.0f;
    return c_fManipulatorGhost * (1.0f - std::clamp(pDisplay->GetManipulatorBlend(), 0.0f, 1.0f));
}

void CTreeModel::SetHoverObject(OxaDisplayObject* pObject)
{
    if (pObject == m_pHoverObject)
        return;
    m_pHoverObject = pObject;
    m_bHoverBuffersDirty = true;
}

void CTreeModel::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr || !IsGlContextCurrent())
        return;
    if (nPass == 0)
        DrawGeometryPass(*pViewState);
    else if (nPass == 1)
        DrawOverlayPass(*pViewState);
}

void CTreeModel::DrawPassLoop(int32_t nPassCode, bool (*pfnTakes)(const CTreeModel& model, CGenerator& generator))
{
    uint32_t uiPickContext = 0;
    for (int32_t nDrawLevel = 0; nDrawLevel < c_nDrawMaxLevels; ++nDrawLevel)
    {
        bool bFurtherLevel = false;
        for (CGenerator* pGenerator : m_vecComputeOrder)
        {
            if (pGenerator == nullptr || !pfnTakes(*this, *pGenerator))
                continue;
            if (m_fDrawGhost > 0.0f)
                TreeDrawingGhostBlend(m_fDrawGhost);
            if (pGenerator->DrawVertexBuffers(nPassCode, m_nCurrentLod, nDrawLevel, &uiPickContext, false))
                bFurtherLevel = true;
        }
        if (!bFurtherLevel)
            break;
    }
}

void CTreeModel::DrawGeometryPass(const SViewportCamera& sView)
{
    if (!m_bShadowPass)
    {
        const double dNow = m_pfnFrameClockMs != nullptr ? m_pfnFrameClockMs() : TreeDrawingSteadyClockMs();
        m_fFrameTime = g_dTreeDrawingLastFrameMs < 0.0 ? 0.0f : static_cast<float>(dNow - g_dTreeDrawingLastFrameMs);
        g_dTreeDrawingLastFrameMs = dNow;
    }
    if (m_bComputeFinished)
    {
        m_bComputeFinished = false;
        m_bGeometryReady = true;
    }
    if (m_bStatisticsDirty)
        ComputeStatistics();
    ComputeFacingMatrix(sView);
    if (sView.m_bPicking && !m_bShadowPass)
    {
        // The picking render draws the generators itself; it only needs the constants.
        SetShaderTransform(sView);
        if (GLEW_VERSION_1_3)
        {
            glDisable(GL_MULTISAMPLE);
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        }
        return;
    }

    // Asked at every draw: while the manipulator is dragged the display also restarts its fade there. Only the
    // picture on screen is ghosted; shadow maps, visibility lookups and offscreen pictures keep the whole tree.
    const float fGhost = ManipulatorGhostAmount(g_pSysApp->GetActiveDisplaySystem());
    const bool bGhosted = fGhost > 0.0f && !m_bShadowPass && !m_bVisibilityRender && !m_bOffscreenRender;

    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    TreeDrawingUnbindProgram();
    glDisable(GL_CULL_FACE);
    ApplyTransparencyStyle();
    if (bGhosted)
    {
        // The blend state is no enable bit: it is pushed on its own, and the tree's transparency style comes
        // back after the pass.
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        m_fDrawGhost = fGhost;
    }
    SetShaderTransform(sView);
    const int32_t nKeptLod = m_nCurrentLod;
    if (m_bForceLod0)
        m_nCurrentLod = 0;
    glLineWidth(g_pSysApp->ScalePixelsF(1.5f));
    DrawPassLoop(m_bShadowPass ? c_nDrawDepth : c_nDrawShaded, &TreeDrawingUpToMaxLevel);
    if (bGhosted)
    {
        m_fDrawGhost = 0.0f;
        glPopAttrib();
    }
    if (m_bScribed && !m_bShadowPass && !m_bVisibilityRender)
    {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        TreeDrawingColor(c_afDrawBlack);
        glLineWidth(1.5f);
        DrawPassLoop(c_nDrawEdges, &TreeDrawingUpToMaxLevel);
    }
    m_nCurrentLod = nKeptLod;
    glPopAttrib();
    // What the pushed groups do not hold goes back to the view's defaults by hand.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    TreeDrawingUnbindProgram();
    glBlendEquation(GL_FUNC_ADD);
    glEnable(GL_DEPTH_TEST);
    m_bAnimating = false;
}

void CTreeModel::DrawOverlayPass(const SViewportCamera& sView)
{
    if (m_bShadowPass)
    {
        ShaderBlockFloat(c_nDrawOverlayFloat) = 1.0f;
        return;
    }
    // The overlay geometry kinds, with the LOD the geometry pass drew.
    const int32_t nOverlayLod = m_bForceLod0 ? 0 : m_nCurrentLod;
    uint32_t uiPickContext = 0;
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator != nullptr && TreeDrawingUpToMaxLevel(*this, *pGenerator))
            pGenerator->DrawVertexBuffers(c_nDrawShaded, nOverlayLod, 0, &uiPickContext, true);

    TreeDrawingUnbindProgram();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    TreeDrawingBlend(GL_FUNC_ADD);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.0f);
    SetShaderTransform(sView);
    // The nodes draw their overlays down to the deepest level the view draws.
    m_nOverlayDrawLevel = m_nMaxDrawLevel == INT_MAX ? INT_MAX : m_nMaxDrawLevel + 1;
    if (m_pRootNode != nullptr)
        m_pRootNode->DrawOverlay(true, m_nCurrentLod, 0, &sView);
    // A mesh converter's region is a handle of the view, like its dots: shown even where the overlay level
    // stopped the node overlays above it (the converter itself has no children to pass them on to).
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
            pGenerator->m_pTemplateNode->IsConversionToolsType())
            for (CNode* pNode : pGenerator->m_vecNodes)
            {
                const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
                const CGenerator* pParentGenerator = pParent != nullptr ? pParent->GetGenerator() : nullptr;
                if (pParentGenerator != nullptr && pParentGenerator->GetLevel() >= m_nOverlayDrawLevel)
                    pNode->DrawOverlay(false, m_nCurrentLod, 0, &sView);
            }
    DrawForceVertexFrames();
    glPopAttrib();
    ShaderBlockFloat(c_nDrawOverlayFloat) = 1.0f;

    if (!m_bVisibilityRender)
    {
        if (m_bSelectionBuffersDirty)
            ComputeStatistics();
        // Index lists only from stable geometry: a running computation would leave ranges of old skins.
        if (m_bGeometryReady)
        {
            if (m_bSelectionBuffersDirty)
            {
                for (CGenerator* pGenerator : m_vecComputeOrder)
                    if (pGenerator != nullptr && TreeDrawingUpToMaxLevel(*this, *pGenerator))
                        pGenerator->RebuildNodeBuffers(m_nCurrentLod, false);
                ComputeStatistics();
                m_bSelectionBuffersDirty = false;
            }
            DrawSelectionOutline();
            TreeDrawingAlphaToCoverage(true);
        }
    }
    DrawHoverOutline(sView);
    DrawTrimRange();
    // The outlines draw through the generators' programs, whose constant block still holds the highlight colour:
    // a program left bound would give the view's later fixed-function drawing (the ground grid) that colour.
    TreeDrawingUnbindProgram();
}

void CTreeModel::DrawForceVertexFrames()
{
    if ((m_uiDrawMask & c_uiDrawVertexFramesMask) == 0)
        return;
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr || pForce->IsHiddenOrConcealed() || !pForce->IsSelected() ||
            pForce->GetKind() != CForceObject::eForceGeometry)
            continue;
        if (m_nCurrentLod < 0 || m_nCurrentLod >= static_cast<int32_t>(pForce->m_vecMeshLods.size()) ||
            pForce->m_vecMeshLods[static_cast<size_t>(m_nCurrentLod)] == nullptr)
            continue;
        float afScale[3] = {1.0f, 1.0f, 1.0f};
        float fUniform = 1.0f;
        const OxaTransform::ETransformProperty aeAxes[3] = {OxaTransform::eScaleX, OxaTransform::eScaleY,
                                                            OxaTransform::eScaleZ};
        for (int i = 0; i < 3; ++i)
            if (OxaProperty* pAxis = pForce->GetTransformProperty(aeAxes[i]))
                afScale[i] = static_cast<float>(pAxis->GetFloat());
        if (OxaProperty* pUniform = pForce->GetTransformProperty(OxaTransform::eScaleUniform))
            fUniform = static_cast<float>(pUniform->GetFloat());
        glPushMatrix();
        OxaMatrix4 matLocal;
        if (pForce->GetMatrix(matLocal) != nullptr)
            glMultMatrixf(matLocal.m);
        pForce->m_vecMeshLods[static_cast<size_t>(m_nCurrentLod)]->m_skin.DrawVertexFrames(
            false, nullptr, false, VertexFrameLength(afScale, fUniform));
        glPopMatrix();
    }
}

void CTreeModel::DrawSelectionOutline()
{
    const int nStyle = g_pSysApp->GetSelectionStyle();
    if (nStyle > 1)
        return;
    TreeDrawingBeginBlendedOutline();
    TreeDrawingColor(c_afDrawYellow);
    glDepthFunc(GL_LEQUAL);
    if (nStyle == 1)
    {
        // The wireframe of the selection, faint, under the outline.
        glLineWidth(2.0f);
        TreeDrawingColor(c_afDrawHalfBlack);
        TreeDrawingResetTint();
        DrawPassLoop(c_nDrawSelectedEdges, &TreeDrawingNotArea);
        TreeDrawingResetTint();
        TreeDrawingColor(c_afDrawYellow);
    }
    // The outline: thick edges of the selection where the selection itself does not cover them.
    glLineWidth(3.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    TreeDrawingBeginStencilMask(GL_KEEP);
    TreeDrawingResetTint();
    DrawPassLoop(c_nDrawSelectedFill, &TreeDrawingEveryGenerator);
    TreeDrawingResetTint();
    TreeDrawingBeginOutsideMask();
    TreeDrawingResetTint();
    DrawPassLoop(c_nDrawSelectedEdges, &TreeDrawingEveryGenerator);
    TreeDrawingResetTint();

    if (m_pEditNode != nullptr && m_pEditNode->IsShownWithAncestors(false) &&
        g_pSysApp->GetFreehandTool() != c_nDrawVertexEditTool && m_pEditNode->GetGenerator() != nullptr)
    {
        glPointSize(15.0f);
        TreeDrawingColor(c_afDrawYellow);
        TreeDrawingResetTint();
        uint32_t uiPickContext = 0;
        m_pEditNode->GetGenerator()->DrawVertexBuffers(c_nDrawEditPoints, m_nCurrentLod, 0, &uiPickContext, false);
        TreeDrawingResetTint();
    }
    glDisable(GL_STENCIL_TEST);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glPopAttrib();
    TreeDrawingClearColorFloats();
}

void CTreeModel::DrawHoverOutline(const SViewportCamera& sView)
{
    OxaDisplayObject* pHover = m_pHoverObject;
    if (pHover == nullptr)
        return;
    const bool bGenerator = dynamic_cast<CGenerator*>(pHover) != nullptr;
    CNode* pNode = !bGenerator && pHover->IsNode() ? static_cast<CNode*>(pHover) : nullptr;
    if (!bGenerator && pNode == nullptr)
        return;
    // With Space held the hand-draw tool picks where to draw: only nodes that carry hand-drawn branches light up.
    if (pNode != nullptr && g_pSysApp->IsSpaceDown() && !pNode->SupportsHandDrawing())
        return;
    if (g_pSysApp->MouseAction(0) && sView.m_bDragging)
        return;
    if (m_bHoverBuffersDirty)
    {
        for (CGenerator* pGenerator : m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->RebuildNodeBuffers(m_nCurrentLod, true);
        m_bHoverBuffersDirty = false;
    }
    glPushAttrib(c_uiDrawOutlineBits);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    TreeDrawingAlphaToCoverage(false);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    TreeDrawingBeginStencilMask(GL_REPLACE);
    TreeDrawingColor(c_afDrawWhite);
    TreeDrawingResetTint();
    DrawPassLoop(c_nDrawHoveredFill, &TreeDrawingEveryGenerator);
    TreeDrawingResetTint();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    TreeDrawingColor(c_afDrawWhite);
    glLineWidth(3.0f);
    TreeDrawingBeginOutsideMask();
    TreeDrawingResetTint();
    DrawPassLoop(c_nDrawHoveredEdges, &TreeDrawingEveryGenerator);
    TreeDrawingResetTint();
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

void CTreeModel::DrawTrimRange()
{
    if (!g_pSysApp->IsSpaceDown() || m_bShadowPass || m_bVisibilityRender)
        return;
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    const CNodeManipulator* pManipulator = pDisplay != nullptr ? pDisplay->GetNodeManipulator() : nullptr;
    if (pManipulator == nullptr || !pManipulator->ShowsTrimRange())
        return;
    const int32_t nLowest = pManipulator->m_nTrimMinLevel;
    const int32_t nHighest = pManipulator->m_nTrimMaxLevel;
    ShaderBlockFloat(c_nDrawOverlayFloat) = 1.0f;
    TreeDrawingBeginBlendedOutline();
    for (int i = 0; i < 8; ++i)
        ShaderBlockFloat(c_nDrawOverlayColorsFloat + i) = 0.0f;
    TreeDrawingColor(c_afDrawRange);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(1.0f);
    // Every edge of the range faintly, then its outline where the range does not cover itself.
    DrawBranchLevelRange(c_nDrawEdges, nLowest, nHighest);
    TreeDrawingColor(c_afDrawRange);
    glLineWidth(2.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    TreeDrawingBeginStencilMask(GL_KEEP);
    DrawBranchLevelRange(c_nDrawOverlayMask, nLowest, nHighest);
    TreeDrawingBeginOutsideMask();
    DrawBranchLevelRange(c_nDrawEdges, nLowest, nHighest);
    glDisable(GL_STENCIL_TEST);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glPopAttrib();
    TreeDrawingClearColorFloats();
    TreeDrawingAlphaToCoverage(true);
}

void CTreeModel::DrawBranchLevelRange(int32_t nPassCode, int32_t nLowest, int32_t nHighest)
{
    TreeDrawingResetTint();
    uint32_t uiPickContext = 0;
    for (int32_t nDrawLevel = 0; nDrawLevel < c_nDrawMaxLevels; ++nDrawLevel)
    {
        bool bFurtherLevel = false;
        for (CGenerator* pGenerator : m_vecComputeOrder)
        {
            if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr ||
                !pGenerator->m_pTemplateNode->IsBranchType() || pGenerator->GetLevel() < nLowest ||
                pGenerator->GetLevel() > nHighest)
                continue;
            TreeDrawingColor(c_afDrawRange);
            bFurtherLevel = pGenerator->DrawVertexBuffers(nPassCode, m_nCurrentLod, nDrawLevel, &uiPickContext, false);
        }
        if (!bFurtherLevel)
            break;
    }
    TreeDrawingResetTint();
}
