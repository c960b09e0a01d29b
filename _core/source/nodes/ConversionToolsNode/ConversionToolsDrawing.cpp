// The mesh converter in the view: the captured spine with its tube, the tile's wire and blend spines, and the
// preview panel of the unwrapped region in the lower left corner.
#include <GL/glew.h>

#include "forces/TopoHelper.h"
#include "generators/Generator.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>

namespace
{
constexpr float c_fTwoPi = 6.2831855f;
constexpr int c_nTubeSides = 24;
const OxaVec4 c_vecRegionColor(1.0f, 0.6f, 0.8f, 1.0f);
const OxaVec4 c_vecBlendColor(0.5f, 0.25f, 0.0f, 1.0f);

void SpineVertex(const SRegionSpinePoint& s)
{
    glVertex3f(s.m_vecPosition.x, s.m_vecPosition.y, s.m_vecPosition.z);
}

// The tube of every segment: rings of the points' radii times the clearance across their frames.
void DrawSpineTube(const std::vector<SRegionSpinePoint>& vecSpine, float fClearance)
{
    for (size_t i = 0; i + 1 < vecSpine.size(); ++i)
    {
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k < c_nTubeSides; ++k)
        {
            const float a = static_cast<float>(k) / static_cast<float>(c_nTubeSides - 1) * c_fTwoPi;
            for (const SRegionSpinePoint* p : {&vecSpine[i], &vecSpine[i + 1]})
            {
                const float r = p->m_fRadius * fClearance;
                const OxaVec3 v = p->m_vecPosition + p->m_matFrame.GetColumn(0) * (r * std::cos(a)) +
                                  p->m_matFrame.GetColumn(1) * (r * std::sin(a));
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
    }
}

bool AnyHelperShown(const CConversionToolsNode& node)
{
    for (int k = 0; k < 3; ++k)
        if (CTopoHelper* pHelper = node.GetHelper(k))
            if (pHelper->WasShownInLastDraw())
                return true;
    return false;
}
} // namespace

void DrawRegionSpine(const std::vector<SRegionSpinePoint>& vecSpine, const OxaVec4& vecColor, bool bFailed,
                     bool bSelected, bool bShowTube, bool bIncludeLastPoint, float fClearance)
{
    if (vecSpine.empty())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3.0f);
    const size_t n = vecSpine.size();
    if (n >= 3)
    {
        const size_t nEnd = bIncludeLastPoint ? n : n - 1;
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            glPointSize(nPass == 0 ? 10.0f : 5.0f);
            if (nPass == 0)
                glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            else if (bFailed)
                glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            else
                glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
            glBegin(GL_POINTS);
            for (size_t i = 1; i < nEnd; ++i)
                SpineVertex(vecSpine[i]);
            glEnd();
        }
    }
    if (n >= 2)
    {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(1, 0xFF00);
        glColor4f(bFailed ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINE_STRIP);
        for (const SRegionSpinePoint& s : vecSpine)
            SpineVertex(s);
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
    glEnable(GL_DEPTH_TEST);
    if (bShowTube && !bFailed)
    {
        glColor4f(vecColor.x, vecColor.y, vecColor.z, 1.0f);
        DrawSpineTube(vecSpine, fClearance);
        if (bSelected)
        {
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            glLineWidth(1.0f);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glPolygonOffset(-1.0f, -2.0f);
            glDepthFunc(GL_LESS);
            DrawSpineTube(vecSpine, fClearance);
        }
    }
    glPopAttrib();
}

void DrawPreviewMarker(float x, float y)
{
    const float afCorners[3][2] = {{x, y}, {x + 12.0f, y - 5.0f}, {x + 12.0f, y + 5.0f}};
    glDepthRange(0.001, 1.0);
    glBegin(GL_TRIANGLES);
    for (const auto& p : afCorners)
        glVertex2f(p[0], p[1]);
    glEnd();
    glDepthRange(0.0, 1.0);
    glBegin(GL_LINE_LOOP);
    for (const auto& p : afCorners)
        glVertex2f(p[0], p[1]);
    glEnd();
}

void CConversionToolsNode::Draw(int /*nFlags*/, int /*nPass*/, SViewState* /*pViewState*/, bool bFlag)
{
    if (g_pSysApp->IsStateFlagSet() || bFlag || g_pSysApp->IsOverlayHidden())
        return;
    if (!AnyHelperShown(*this))
        return;
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    glUseProgram(0);
    DrawRegionOverlay();
    glUseProgram(static_cast<GLuint>(nProgram));
    glPopAttrib();
}

void CConversionToolsNode::DrawRegionOverlay()
{
    if (!TestState(c_uiStateValidPosition))
        return;
    const float fClearance = GetEffectiveFloat(eConversionRecordRegionClearance);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    DrawRegionSpine(m_vRegionSpine, c_vecRegionColor, m_bRegionCaptureFailed, bSelected, true, false, fClearance);
    glEnable(GL_DEPTH_TEST);
    if (m_cTilingSkin.m_uiNumIndices > 0)
    {
        glColor4f(1.0f, 0.75f, 0.25f, 1.0f);
        glLineWidth(g_pSysApp->GetDevicePixelRatio(true));
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(-4.0f, -8.0f);
        glEnable(GL_CULL_FACE);
        glBegin(GL_TRIANGLES);
        for (uint32_t i = 0; i < m_cTilingSkin.m_uiNumIndices; ++i)
        {
            const OxaVec4& p = m_cTilingSkin.m_pVertices[m_cTilingSkin.m_pIndices[i]].in_vPosition;
            glVertex3f(p.x, p.y, p.z);
        }
        glEnd();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    DrawRegionSpine(m_sTopBlend.m_vecSpine, c_vecBlendColor, m_sTopBlend.m_bFailed, false, false, true, fClearance);
    DrawRegionSpine(m_sBottomBlend.m_vecSpine, c_vecBlendColor, m_sBottomBlend.m_bFailed, false, false, true,
                    fClearance);
    glPopAttrib();
}

void CConversionToolsNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if (IsExcluded())
        return;
    const bool bHelperVisible = IsHelperVisible(eHelperAny);
    if (IsHighlighted() || bHelperVisible)
    {
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_CULL_FACE);
        DrawRegionOverlay();
        glPopAttrib();
    }
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    if (!g_pSysApp->IsStateFlagSet() && TestState(c_uiStateValidPosition) && !m_bRegionCaptureFailed && bSelected &&
        bHelperVisible)
        DrawPreviewPanel(pView);
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CConversionToolsNode::DrawPreviewPanel(const SViewState* /*pView*/)
{
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    if (pDisplay == nullptr || m_vRegionSpine.empty())
        return;
    int nWidth = 0;
    int nHeight = 0;
    pDisplay->GetSize(nWidth, nHeight);
    const int W = static_cast<int>(static_cast<float>(nWidth / 5) * GetEffectiveFloat(eConversionRecordPreviewSize));
    const float C = c_fTwoPi * m_fRegionRadius;
    const float H = C > 0.0f ? m_vRegionSpine.back().m_fArcLength / C * static_cast<float>(W) : 0.0f;
    const int N = static_cast<int>(H);
    int nTiles = 1;
    if (GetEffectiveBool(eConversionRecordPreviewShowTiles) && N > 0)
    {
        const int S = static_cast<int>(static_cast<float>(nHeight - 100) / static_cast<float>(N));
        nTiles = S < 1 ? 2 : (S < 10 ? S + 1 : 11);
    }
    const int nOptions = GetEffectiveOption(eConversionRecordPreviewOptions);

    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT |
                 GL_VIEWPORT_BIT | GL_LINE_BIT);
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, nWidth, 0.0, nHeight, -10.0, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);

    const float fW = static_cast<float>(W);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(45.0f, 45.0f);
    glVertex2f(55.0f + fW, 45.0f);
    glVertex2f(55.0f + fW, static_cast<float>(nTiles * N) + 55.0f);
    glVertex2f(45.0f, static_cast<float>(nTiles * N) + 55.0f);
    glEnd();

    // Each tile shows the unwrapped region at (u W, v H) and the tile's blends over it.
    const auto drawUnwrapped = [&](const CSkin& skin, float fTileY, const OxaVec4& vecColor) {
        glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
        glBegin(GL_TRIANGLES);
        for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        {
            const OxaVec2& uv = skin.m_pVertexData[skin.m_pIndices[i]].vecAux0;
            glVertex2f(50.0f + uv.x * fW, fTileY + uv.y * H);
        }
        glEnd();
    };
    float fTileY = 50.0f;
    for (int nTile = 0; nTile < nTiles; ++nTile)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(50, static_cast<GLint>(fTileY), W, N);
        if (nOptions != 1)
            drawUnwrapped(m_cRegionSkin, fTileY, OxaVec4(0.6f, 0.6f, 0.6f, 1.0f));
        if (nOptions != 2)
        {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
            drawUnwrapped(m_cTilingSkin, fTileY, OxaVec4(1.0f, 0.75f, 0.25f, 0.5f));
            glDisable(GL_BLEND);
        }
        glDisable(GL_SCISSOR_TEST);
        glColor4f(c_vecRegionColor.x, c_vecRegionColor.y, c_vecRegionColor.z, 1.0f);
        glBegin(GL_QUADS);
        glVertex2f(55.0f + fW, fTileY);
        glVertex2f(60.0f + fW, fTileY);
        glVertex2f(60.0f + fW, fTileY + H);
        glVertex2f(55.0f + fW, fTileY + H);
        glEnd();
        DrawPreviewMarker(60.0f + fW, fTileY);
        DrawPreviewMarker(60.0f + fW, fTileY + H);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex2f(60.0f + fW, fTileY);
        glVertex2f(60.0f + fW, fTileY + H);
        glEnd();
        fTileY += H;
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glUseProgram(static_cast<GLuint>(nProgram));
    glPopAttrib();
}
