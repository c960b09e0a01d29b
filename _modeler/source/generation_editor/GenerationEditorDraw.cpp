#include <GL/glew.h>

#include "generation_editor/GenerationEditor.h"

#include "generation_editor/BitmapFontFile.h"
#include "property_pane/MiniColorDialog.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/MessageReaders.h"
#include "tables/MessageTable.h"
#include "wind/Fan.h"

#include <GL/glu.h>
#include <QColor>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
namespace editor_draw
{
    constexpr float c_fBackgroundGrey = 110.0f / 255.0f;
    constexpr float c_fGlowGrey = 140.0f / 255.0f;
    const OxaVec4 c_vecLinkColor(0.6f, 0.65f, 0.6f, 1.0f);
    const OxaVec4 c_vecLinkLabelColor(0.775f, 0.8f, 0.775f, 1.0f);
    const OxaVec4 c_vecSubDColor(0.3f, 0.5f, 0.65f, 1.0f);
    const OxaVec4 c_vecBorderColor(40.0f / 255.0f, 43.0f / 255.0f, 46.0f / 255.0f, 1.0f);
    constexpr float c_fStatisticsScale = 0.421875f;
    constexpr float c_fPi = 3.14159265358979f;

    void SetColor(const OxaVec4& vecColor)
    {
        glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
    }

    void SetColor(float r, float g, float b, float a)
    {
        glColor4f(r, g, b, a);
    }

    void Bind(const OxaTexture& texture)
    {
        glBindTexture(GL_TEXTURE_2D, texture.GetTextureId());
    }

    // Blending as every layer of the editor uses it: alpha over the colour, alpha added up.
    void SetEditorBlending()
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    }

    // The logistic step of a link curve at s in [0, 1].
    float LinkStep(float s)
    {
        return 1.0f / (std::exp(-(12.0f * s - 6.0f)) + 1.0f);
    }

    // The layout point of a link curve at s: along the level direction at a constant rate, across it along the
    // step from half a unit beside the parent to half a unit beside the child.
    OxaVec2 LinkPoint(const OxaVec2& vecFrom, const OxaVec2& vecTo, float s)
    {
        const float m = LinkStep(s);
        return OxaVec2((vecFrom.x + 0.5f) + ((vecTo.x - 0.5f) - (vecFrom.x + 0.5f)) * m,
                       vecFrom.y + (vecTo.y - vecFrom.y) * s);
    }

    // Layout units per pixel of the view's width; 0 without a window.
    float UnitsPerPixel(const OxaGridDef& grid)
    {
        return grid.m_nMapWidth > 0 ? (grid.m_cView.x1 - grid.m_cView.x0) / static_cast<float>(grid.m_nMapWidth)
                                    : 0.0f;
    }

    float PixelLength(const OxaGridDef& grid, const OxaVec2& vecFrom, const OxaVec2& vecTo)
    {
        const float fUnits = UnitsPerPixel(grid);
        const float fLength = std::hypot(vecTo.x - vecFrom.x, vecTo.y - vecFrom.y);
        return fUnits > 0.0f && std::isfinite(fUnits) ? fLength / fUnits : 0.0f;
    }


    // The parsed font as the shared font of the process: a luminance-alpha atlas with mipmaps and 256 display
    // lists. False, with nothing left behind, when OpenGL refuses the texture or the lists.
    bool UploadBitmapFont(const SBitmapFontFile& font)
    {
        const size_t nPixels = font.m_vecCoverage.size();
        std::vector<unsigned char> vecLuminanceAlpha(2 * nPixels);
        for (size_t i = 0; i < nPixels; ++i)
        {
            vecLuminanceAlpha[2 * i] = 255;
            vecLuminanceAlpha[2 * i + 1] = font.m_vecCoverage[i];
        }
        GLuint uiTexture = 0;
        glGenTextures(1, &uiTexture);
        if (uiTexture == 0)
            return false;
        glBindTexture(GL_TEXTURE_2D, uiTexture);
        const GLint nResult =
            gluBuild2DMipmaps(GL_TEXTURE_2D, 4, static_cast<GLint>(font.m_uiWidth), static_cast<GLint>(font.m_uiHeight),
                              GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, vecLuminanceAlpha.data());
        const GLuint uiListBase = nResult == 0 ? glGenLists(256) : 0;
        if (uiListBase == 0)
        {
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &uiTexture);
            return false;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint nWrap = GLEW_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, nWrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, nWrap);
        glBindTexture(GL_TEXTURE_2D, 0);

        const float fCell = static_cast<float>(font.m_uiCellHeight);
        constexpr float fRaise = 1.0f / 512.0f;
        for (int c = 0; c < 256; ++c)
        {
            const SBitmapFontGlyph& glyph = font.m_aGlyphs[c];
            glNewList(uiListBase + static_cast<GLuint>(c), GL_COMPILE);
            if (glyph.m_bPresent)
            {
                const float fAdvance = glyph.m_fAdvance;
                glBegin(GL_QUADS);
                glNormal3f(0.0f, 0.0f, 1.0f);
                glTexCoord2f(glyph.m_fU0, glyph.m_fV1 + fRaise);
                glVertex2f(0.0f, 0.0f);
                glTexCoord2f(glyph.m_fU1, glyph.m_fV1 + fRaise);
                glVertex2f(fAdvance, 0.0f);
                glTexCoord2f(glyph.m_fU1, glyph.m_fV0 + fRaise);
                glVertex2f(fAdvance, fCell);
                glTexCoord2f(glyph.m_fU0, glyph.m_fV0 + fRaise);
                glVertex2f(0.0f, fCell);
                glEnd();
                glTranslatef(fAdvance, 0.0f, 0.0f);
            }
            glEndList();
            // An absent glyph neither draws nor moves the pen, so it takes no room either.
            g_sTextureTextFont.m_afAdvance[c] = glyph.m_bPresent ? glyph.m_fAdvance : 0.0f;
        }
        g_sTextureTextFont.m_uiTexture = uiTexture;
        g_sTextureTextFont.m_uiListBase = uiListBase;
        g_sTextureTextFont.m_fLineHeight = fCell;
        g_sTextureTextFont.m_bInitialized = true;
        return true;
    }

    std::string GlString(GLenum eName)
    {
        const GLubyte* pText = glGetString(eName);
        return pText != nullptr ? reinterpret_cast<const char*>(pText) : std::string();
    }

    bool IsWindLevelShown(int nLevel)
    {
        return nLevel >= 1 && nLevel <= 4;
    }

    // The wind level a branch generator's box shows (0: none): only while the wind blows in the editor's sense
    // (not for billboards, the wind object enabled, the timeline not driving it).
    int GetBoxWindLevel(const CTreeModel& model, CGenerator& generator)
    {
        if (model.m_bOffscreenRender || model.m_pFan == nullptr || model.m_pFan->m_pEnabled == nullptr ||
            !model.m_pFan->m_pEnabled->GetClampedBool() || model.m_sTimelineData.m_bWind ||
            generator.m_vecNodes.empty() || generator.m_pTemplateNode == nullptr ||
            !generator.m_pTemplateNode->IsBranchType())
            return 0;
        for (CNode* pNode : generator.m_vecNodes)
            if (pNode != nullptr && pNode->IsDisplayable(true))
                return pNode->GetWindLevel();
        return 0;
    }

    size_t CountNodes(CGenerator& generator)
    {
        generator.CompactNodeLists();
        return generator.m_vecNodes.size();
    }

    // The force's "Force:Color" (red, green, blue, alpha bytes from the lowest up); white without one.
    OxaVec4 GetForceColor(CForceObject& force)
    {
        OxaProperty* pColor = force.FindProperty("Force:Color");
        if (pColor == nullptr)
            return OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
        const uint32_t uiPacked = pColor->GetValueWord();
        return OxaVec4(static_cast<float>(uiPacked & 0xFF) / 255.0f, static_cast<float>((uiPacked >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((uiPacked >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((uiPacked >> 24) & 0xFF) / 255.0f);
    }
} // namespace editor_draw
} // namespace

namespace gedraw = editor_draw;

void CGenerationEditor::LoadIconTextures()
{
    const std::string strFolder = g_pSysApp->GetApplicationDir() + "/../app_data/";
    const std::pair<OxaTexture*, const char*> aTextures[] = {
        {&m_cTexGround, "generation_ground.png"},
        {&m_cTexShadow, "generator_shadow.png"},
        {&m_cTexRing, "generator_ring.png"},
        {&m_cTexLink, "generator_link.png"},
        {&m_cTexHighlight, "generator_highlight.tga"},
        {&m_cTexArrow, "arrow.png"},
        {&m_cTexHandDrawn, "generator_hand-drawn.png"},
        {&m_cTexTarget, "generator_target.png"},
        {&m_cTexNotHandDrawnSource, "generator_not_hand_drawn_source.png"},
        {&m_cTexHidden, "generator_hidden.png"},
        {&m_cTexDrop, "generator_drop.png"},
        {&m_cTexGroupTop, "generator_group_top.png"},
        {&m_cTexGroupTopSelected, "generator_group_top_selected.png"},
        {&m_cTexGroupBottom, "generator_group_bottom.png"},
        {&m_cTexGroupBottomSelected, "generator_group_bottom_selected.png"},
        {&m_cTexCrosshair, "generator_crosshair.png"},
        {&m_cTexZzz, "zzz.tga"},
        {&m_cTexDot, "dot.png"},
        {&m_cTexBlank, "generator_blank.tga"},
        {&m_cTexBorder, "generator_border.tga"},
        {&m_cTexError, "Property Bar/error.png"},
        {&m_cTexWarning, "Property Bar/warning.png"},
        {&m_cTexNote, "Property Bar/Note.png"},
    };
    for (const auto& [pTexture, szFile] : aTextures)
        pTexture->LoadFromFile(strFolder + szFile);
}

void CGenerationEditor::LoadFont()
{
    if (g_sTextureTextFont.m_bInitialized)
        return;
    const std::string strPath = g_pSysApp->GetApplicationDir() + "/../app_data/verdana_large.fnt";
    std::vector<uint8_t> vecData;
    if (ReadBitmapFontFileBytes(strPath, vecData))
    {
        GLint nMaxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxTextureSize);
        SBitmapFontFile font;
        if (ParseBitmapFontFile(vecData, static_cast<uint32_t>(std::max(nMaxTextureSize, 0)), font) &&
            gedraw::UploadBitmapFont(font))
            m_cText.SetKeepMatrix(false);
    }
    m_strGpuInfo = FormatString("GPU: %s %s,  OpenGL: %s", gedraw::GlString(GL_VENDOR).c_str(), gedraw::GlString(GL_RENDERER).c_str(),
                                gedraw::GlString(GL_VERSION).c_str());
}

void CGenerationEditor::DrawIcon(const OxaVec2& vecPosition, float fSize, float fAspect, float fAngle)
{
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const float h = fSize * 0.5f;
    const OxaVec2 c = s_bLandscape ? OxaVec2(vecPosition.y, -vecPosition.x) : vecPosition;
    glPushMatrix();
    glTranslatef(c.x, c.y, 0.0f);
    m_boxLastIcon[0] = c.x - h * fAspect;
    m_boxLastIcon[1] = c.y - h * fAspect;
    m_boxLastIcon[2] = c.x + h * fAspect;
    m_boxLastIcon[3] = c.y + h * fAspect;
    if (fAngle != 0.0f)
        glRotatef(fAngle, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-h, -h * fAspect);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-h, h * fAspect);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(h, h * fAspect);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(h, -h * fAspect);
    glEnd();
    glPopMatrix();
}

void CGenerationEditor::DrawLinkCurve(const OxaGrid& grid, const OxaVec2& vecFrom, const OxaVec2& vecTo)
{
    const float fPixels = gedraw::PixelLength(*grid.GetDef(), vecFrom, vecTo);
    const int n = std::max(static_cast<int>(0.1f * fPixels), 18) + 2;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i)
    {
        const OxaVec2 p = gedraw::LinkPoint(vecFrom, vecTo, static_cast<float>(i) / static_cast<float>(n - 1));
        if (s_bLandscape)
            glVertex2f(p.y, -p.x);
        else
            glVertex2f(p.x, p.y);
    }
    glEnd();
}

void CGenerationEditor::DrawLabel(const OxaVec2& vecAnchor, float fScale, int nAlignment, const std::string& strText,
                                  float fMaxWidth)
{
    m_cText.SetHeight(fScale);
    m_cText.SetAlignment(nAlignment);
    OxaTextureText::Begin();
    glPushMatrix();
    glTranslatef(vecAnchor.x, vecAnchor.y, 0.0f);
    m_cText.Draw(strText, fMaxWidth);
    glPopMatrix();
}

void CGenerationEditor::Draw()
{
    // A view whose context has no loaded entry points (a widget made before the GL set-up) draws nothing.
    if (glBlendFuncSeparate == nullptr)
        return;
    // 1. Font, hot spots, context and matrices. The hot spot under the mouse is found again by its place in
    // the list once the list is rebuilt.
    LoadFont();
    OxaPropertyContainer* pHotObject = nullptr;
    size_t nHotIndex = 0;
    if (m_pHotSpot != nullptr && m_pHotSpot >= m_vecHotSpots.data() &&
        m_pHotSpot < m_vecHotSpots.data() + m_vecHotSpots.size())
    {
        pHotObject = m_pHotSpot->m_pObject;
        nHotIndex = static_cast<size_t>(m_pHotSpot - m_vecHotSpots.data());
    }
    m_pHotSpot = nullptr;
    m_vecHotSpots.clear();
    m_fPixelRatio = g_pSysApp->GetDevicePixelRatio(true);
    int nWindowWidth = 0;
    int nWindowHeight = 0;
    GetSize(nWindowWidth, nWindowHeight);
    if (m_pwGL != nullptr)
        m_pwGL->makeCurrent();
    if (glUseProgram != nullptr)
        glUseProgram(0);
    const int nWidgetWidth = m_pwGL != nullptr ? m_pwGL->width() : nWindowWidth;
    const int nWidgetHeight = m_pwGL != nullptr ? m_pwGL->height() : nWindowHeight;
    glViewport(0, 0, g_pSysApp->ScalePixels(nWidgetWidth), g_pSysApp->ScalePixels(nWidgetHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // 2. Automatic orientation: levels run across the longer side of the window.
    const float fGraphWidth = m_boxGraph[2] - m_boxGraph[0];
    const float fGraphHeight = m_boxGraph[3] - m_boxGraph[1];
    if (s_bAutoOrient && nWindowHeight != 0 && fGraphHeight > 0.0f)
    {
        const float fWindowAspect = static_cast<float>(nWindowWidth) / static_cast<float>(nWindowHeight);
        const float fGraphAspect = fGraphWidth / fGraphHeight;
        const bool bLandscape = (fWindowAspect >= 1.0f) != (fGraphAspect >= 1.0f);
        if (bLandscape != s_bLandscape)
        {
            s_bLandscape = bLandscape;
            ZoomAll();
        }
    }

    // 3. The two button points beside the root box.
    m_vecButtonPos[0] = OxaVec2(-1.98f, -1.875f);
    m_vecButtonPos[1] = OxaVec2(1.98f, -1.875f);

    // 4. Background.
    const QPalette palette = m_pwGL != nullptr ? m_pwGL->palette() : QGuiApplication::palette();
    const QColor colorWindow = palette.color(QPalette::Window);
    if (m_pModel != nullptr)
        glClearColor(gedraw::c_fBackgroundGrey, gedraw::c_fBackgroundGrey, gedraw::c_fBackgroundGrey, 1.0f);
    else
        glClearColor(colorWindow.redF(), colorWindow.greenF(), colorWindow.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // 5. State.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    gedraw::SetEditorBlending();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);

    // 6. A pending fit.
    if (m_bFitPending)
    {
        m_bFitPending = false;
        ZoomAll();
    }

    // 7. The empty view in about pixels, or the glow at the far edge of the graph.
    OxaGridDef& grid = *m_cGrid.GetDef();
    if (m_pModel == nullptr)
    {
        const float w = static_cast<float>(nWindowWidth);
        const float h = static_cast<float>(nWindowHeight);
        grid.FitRect(OxaVec2(-0.55f * w, -0.55f * h), OxaVec2(0.55f * w, 0.55f * h));
    }
    else
    {
        const OxaVec2 vecCentre = s_bLandscape ? OxaVec2(1.0f, 0.0f) : OxaVec2(0.0f, 1.0f);
        glBegin(GL_TRIANGLE_FAN);
        gedraw::SetColor(gedraw::c_fGlowGrey, gedraw::c_fGlowGrey, gedraw::c_fGlowGrey, 1.0f);
        glVertex2f(vecCentre.x, vecCentre.y);
        gedraw::SetColor(gedraw::c_fGlowGrey, gedraw::c_fGlowGrey, gedraw::c_fGlowGrey, 0.0f);
        for (int k = 0; k <= 127; ++k)
        {
            const float fAngle = static_cast<float>(k) * 2.0f * gedraw::c_fPi / 127.0f;
            glVertex2f(vecCentre.x + std::cos(fAngle), vecCentre.y + std::sin(fAngle));
        }
        glEnd();
    }

    // 8. The view's projection; its grid lines are fully transparent.
    grid.Draw2D();

    // 9. Without a model only the prompt.
    if (m_pModel == nullptr)
    {
        QColor colorText = colorWindow.darker(200);
        if (std::sqrt(colorText.redF() * colorText.redF() + colorText.greenF() * colorText.greenF() +
                      colorText.blueF() * colorText.blueF()) < 0.5)
            colorText = colorWindow.lighter(200);
        gedraw::SetColor(static_cast<float>(colorText.redF()), static_cast<float>(colorText.greenF()),
                 static_cast<float>(colorText.blueF()), 1.0f);
        DrawLabel(OxaVec2(0.0f, 0.0f), 20.0f, 10, "to view its generators.");
        DrawLabel(OxaVec2(0.0f, 25.0f), 20.0f, 10, "Please load or create a tree");
        glPopAttrib();
        return;
    }
    CTreeModel& model = *m_pModel;
    const auto toView = [](const OxaVec2& p) { return s_bLandscape ? OxaVec2(p.y, -p.x) : p; };
    const auto fromView = [](const OxaVec2& v) { return s_bLandscape ? OxaVec2(-v.y, v.x) : v; };
    const auto isDragged = [this](CGenerator* pGenerator)
    { return pGenerator->m_bBeingDragged || m_mapDragged.count(pGenerator) != 0; };
    const bool bDialogShown = m_pColorDialog != nullptr && m_pColorDialog->isVisible();

    // 10. The shade below the ground.
    const SGridRect& view = grid.m_cView;
    gedraw::SetColor(0.0f, 0.0f, 0.0f, 0.05f);
    if (!s_bLandscape && view.y0 < 0.0f)
        glRectf(view.x0, view.y0, view.x1, 0.0f);
    else if (s_bLandscape && view.x0 < 0.0f)
        glRectf(view.x0, view.y0, 0.0f, view.y1);

    // 11. The ground strip under the root.
    m_cText.SetHeight(0.75f);
    glEnable(GL_TEXTURE_2D);
    gedraw::Bind(m_cTexGround);
    gedraw::SetColor(1.0f, 1.0f, 1.0f, 0.35f);
    glPushMatrix();
    glTranslatef(0.0f, 0.5f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-5.0f, -2.5f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-5.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(5.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(5.0f, -2.5f);
    glEnd();
    glPopMatrix();

    // 12. Subdivision glows; every box not being dragged takes its current position.
    gedraw::Bind(m_cTexShadow);
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || isDragged(pGenerator))
            continue;
        const OxaVec2 p = UpdateBoxPosition(*pGenerator);
        if (pGenerator->m_bSubDPart)
        {
            gedraw::SetColor(gedraw::c_vecSubDColor);
            for (int i = 0; i < 3; ++i)
                DrawIcon(p, 3.0f);
        }
    }

    // 13. Links.
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.5f * m_fPixelRatio);
    for (CLink* pLink : model.m_vecLinks)
    {
        CGenerator* pSource = pLink != nullptr ? pLink->GetSource() : nullptr;
        CGenerator* pTarget = pLink != nullptr ? pLink->GetTarget() : nullptr;
        if (pSource == nullptr || pTarget == nullptr || isDragged(pSource) || isDragged(pTarget) ||
            pTarget->m_eFadePolicy == 2)
            continue;
        const OxaVec2 s = pSource->m_vecBoxPosition;
        const OxaVec2 t = pTarget->m_vecBoxPosition;
        const bool bSelected = pLink->IsSelected();
        if (pSource->m_bSubDPart && pTarget->m_bSubDPart)
        {
            gedraw::Bind(m_cTexShadow);
            gedraw::SetColor(gedraw::c_vecSubDColor);
            const int n = std::max(20, static_cast<int>(0.3f * gedraw::PixelLength(grid, s, t)) + 2);
            for (int i = 0; i < n; ++i)
                DrawIcon(gedraw::LinkPoint(s, t, static_cast<float>(i) / static_cast<float>(n - 1)), 1.25f);
            glDisable(GL_TEXTURE_2D);
        }
        gedraw::SetColor(0.0f, 0.0f, 0.0f, 0.1f);
        DrawLinkCurve(m_cGrid, s + OxaVec2(0.05f, 0.0f), t + OxaVec2(0.05f, 0.0f));
        gedraw::SetColor(bSelected ? OxaVec4(1.0f, 1.0f, 0.0f, 1.0f) : gedraw::c_vecLinkColor);
        DrawLinkCurve(m_cGrid, s, t);
        const OxaVec2 vecMiddle = (s + t) * 0.5f;
        gedraw::Bind(m_cTexLink);
        DrawIcon(vecMiddle, 0.4f);
        gedraw::SetColor(bSelected ? OxaVec4(1.0f, 1.0f, 0.0f, 1.0f) : gedraw::c_vecLinkLabelColor);
        const std::string strCount = pTarget->m_pBatchedTemplate != nullptr
                                         ? pTarget->m_pBatchedTemplate->GetInstanceCountText()
                                         : FormatThousands(static_cast<int>(gedraw::CountNodes(*pTarget)));
        DrawLabel(toView(vecMiddle) + (s_bLandscape ? OxaVec2(0.0f, -0.3f) : OxaVec2(0.24f, 0.0f)), 0.45f, 3,
                  strCount);
        glDisable(GL_TEXTURE_2D);
    }

    // 14. Boxes.
    m_cText.SetHeight(0.75f);
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || pGenerator->m_eFadePolicy == 2 || isDragged(pGenerator))
            continue;
        CGenerator& generator = *pGenerator;
        const OxaVec2 p = UpdateBoxPosition(generator);
        const float f = generator.GetFadeFactor(m_fAnimFraction);
        const bool bSelected = generator.IsSelected() && !bDialogShown;

        gedraw::Bind(m_cTexShadow);
        gedraw::SetColor(0.0f, 0.0f, 0.0f, 0.5f * f);
        DrawIcon(p + OxaVec2(0.0f, -0.15f), 2.2f);

        bool bHighlight = generator.m_nSelectedNodes > 0;
        if (!generator.IsRootGenerator())
            for (const SForceRecord& sRecord : generator.m_vecForceRecords)
                bHighlight = bHighlight || (sRecord.m_pForce != nullptr && sRecord.m_pForce->IsSelected() &&
                                            sRecord.m_bEnabled);
        if (bHighlight)
        {
            gedraw::Bind(m_cTexHighlight);
            gedraw::SetColor(1.0f, 1.0f, 0.0f, f);
            DrawIcon(p, 2.3f);
        }

        const CNode* pTemplate = generator.m_pTemplateNode;
        const OxaVec4 vecForeground = generator.m_bSetForegroundIconColor ? generator.m_vecForegroundIconColor
                                      : pTemplate != nullptr              ? pTemplate->GetTypeColor()
                                                                          : OxaVec4(1.0f, 1.0f, 1.0f, 1.0f);
        const OxaVec4 vecBackground = generator.m_bSetBackgroundIconColor ? generator.m_vecBackgroundIconColor
                                      : pTemplate != nullptr              ? pTemplate->GetTintColor()
                                                                          : OxaVec4(0.5f, 0.5f, 0.5f, 1.0f);

        gedraw::Bind(m_cTexBlank);
        if (bSelected)
            gedraw::SetColor(0.0f, 0.0f, 0.0f, f);
        else
            gedraw::SetColor(vecBackground.x, vecBackground.y, vecBackground.z, f);
        DrawIcon(p, 2.0f);

        const int nWindLevel = gedraw::GetBoxWindLevel(model, generator);
        const float fDim = gedraw::IsWindLevelShown(nWindLevel) ? 0.2f : 1.0f;

        glEnable(GL_TEXTURE_2D);
        if (generator.m_bActive)
            generator.BindIcon();
        else
            gedraw::Bind(m_cTexZzz);
        if (bSelected)
            gedraw::SetColor(fDim, fDim, 0.0f, f);
        else
            gedraw::SetColor(vecForeground.x * fDim, vecForeground.y * fDim, vecForeground.z * fDim, f);
        DrawIcon(p, 2.0f);

        gedraw::Bind(m_cTexBorder);
        if (bSelected)
            gedraw::SetColor(fDim, fDim, 0.0f, f);
        else
            gedraw::SetColor(gedraw::c_vecBorderColor.x, gedraw::c_vecBorderColor.y, gedraw::c_vecBorderColor.z, f);
        DrawIcon(p, 2.0f);

        if (gedraw::IsWindLevelShown(nWindLevel))
        {
            GLfloat afSaved[4];
            glGetFloatv(GL_CURRENT_COLOR, afSaved);
            gedraw::Bind(m_cTexBlank);
            gedraw::SetColor(0.0f, 0.0f, 0.0f, f);
            DrawIcon(p, 2.0f);
            gedraw::SetColor(1.0f, 1.0f, generator.IsSelected() ? 0.0f : 1.0f, f);
            const std::string strLevel = g_pSysApp->GetActiveWindType() == 8 ? "W" : FormatString("%d", nWindLevel);
            for (int i = 0; i < 2; ++i)
                DrawLabel(toView(p), 1.5f, 4, strLevel);
            glColor4fv(afSaved);
        }

        if (pGenerator == m_pHoverGenerator)
        {
            gedraw::Bind(m_cTexRing);
            gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
            DrawIcon(p, 2.0f);
        }

        if (generator.IsHiddenOrConcealed())
        {
            gedraw::Bind(m_cTexHidden);
            DrawIcon(p, 2.0f);
        }

        if (generator.m_bCollapsed)
        {
            std::vector<CGenerator*> vecDescendants;
            model.GetDescendantGenerators(pGenerator, vecDescendants);
            const bool bHiddenSelected = std::any_of(vecDescendants.begin(), vecDescendants.end(),
                                                     [](const CGenerator* pOther)
                                                     { return pOther != nullptr && pOther->IsSelected(); });
            const OxaVec2 vecBadge = p + (s_bLandscape ? OxaVec2(1.0f, 0.0f) : OxaVec2(0.0f, -1.0f));
            gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
            gedraw::Bind(bHiddenSelected ? m_cTexGroupTopSelected : m_cTexGroupTop);
            DrawIcon(vecBadge, 2.0f, 0.5f);
            gedraw::Bind(bHiddenSelected ? m_cTexGroupBottomSelected : m_cTexGroupBottom);
            DrawIcon(vecBadge, 2.0f, 0.5f);
        }

        if (const SMessageCollector* pCollector = generator.GetMessageCollector(); pCollector != nullptr)
        {
            const int nId = GetForemostMessage(pCollector->m_vecMergedMessages);
            const SMessageDefinition* pDefinition = nId >= 0 ? GetMessageDefinition(nId) : nullptr;
            const OxaTexture* pBadge = nullptr;
            if (pDefinition != nullptr)
            {
                if (pDefinition->m_eKind == 0 || pDefinition->m_eKind == 1)
                    pBadge = &m_cTexError;
                else if (pDefinition->m_eKind == 2)
                    pBadge = &m_cTexWarning;
                else if (pDefinition->m_eKind == 3)
                    pBadge = &m_cTexNote;
            }
            if (pBadge != nullptr)
            {
                const float fAngle = s_bLandscape ? 4.3633232f : 2.7925268f;
                gedraw::SetColor(1.0f, 1.0f, pGenerator == m_pMessageGenerator ? 0.5f : 1.0f, f);
                gedraw::Bind(*pBadge);
                DrawIcon(p + OxaVec2(1.1f * std::cos(fAngle), 1.1f * std::sin(fAngle)), 1.0f);
            }
        }

        if (generator.m_bHandDrawn)
        {
            const OxaVec2 vecBadge = fromView(toView(p) + OxaVec2(0.5f, -0.5f));
            gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
            gedraw::Bind(m_cTexHandDrawn);
            DrawIcon(vecBadge, 2.0f);
            if (generator.m_bHandDrawnTarget)
            {
                gedraw::Bind(m_cTexTarget);
                DrawIcon(vecBadge, 2.0f);
            }
        }
        if (!generator.m_bHandDrawnSource)
        {
            gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
            gedraw::Bind(m_cTexNotHandDrawnSource);
            DrawIcon(p + (s_bLandscape ? OxaVec2(0.5f, -0.75f) : OxaVec2(-0.75f, -0.5f)), 1.0f);
        }

        if (generator.m_nPass != 0)
        {
            gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
            DrawLabel(toView(p) + (s_bLandscape ? OxaVec2(-0.4f, -1.2f) : OxaVec2(-0.8f, -0.8f)), 0.4f, 2,
                      FormatString("pass %d", generator.m_nPass + 1));
        }

        if (m_nTimes == 0)
            continue;
        gedraw::SetColor(1.0f, 1.0f, 1.0f, f);
        if (generator.GetLevel() > 0)
        {
            std::string strStatistics;
            if (m_nTimes == 1)
                strStatistics = FormatString("%.1f ms", generator.m_fElapsedComputeMs);
            else if (m_nTimes == 2)
            {
                const bool bBatched = pTemplate != nullptr && pTemplate->IsBatched();
                const int nCount = bBatched ? pTemplate->CountBatchInstances() : static_cast<int>(gedraw::CountNodes(generator));
                strStatistics = FormatString("%.1f ms", nCount != 0 ? generator.m_fElapsedComputeMs / nCount : 0.0f);
            }
            else if (m_nTimes == 3)
                strStatistics = FormatString("%s polys", FormatThousands(generator.m_nNodePrimitiveTotal).c_str());
            if (!strStatistics.empty())
                DrawLabel(toView(p) + (s_bLandscape ? OxaVec2(-0.4f, -0.8f) : OxaVec2(-0.8f, -0.4f)), 0.4f, 2,
                          strStatistics);
        }
        gedraw::SetColor(0.2f, 0.2f, 0.2f, f);
        for (size_t i = 0; i < generator.m_vecNoteLines.size(); ++i)
        {
            const float fDown = -0.4f * static_cast<float>(i + 2);
            DrawLabel(toView(p) + (s_bLandscape ? OxaVec2(fDown, -1.0f) : OxaVec2(-1.0f, fDown)), 0.4f, 2,
                      generator.m_vecNoteLines[i]);
        }
    }

    // 15. Names.
    m_cText.SetKeepMatrix(false);
    for (CGenerator* pGenerator : model.m_vecGenerators)
    {
        if (pGenerator == nullptr || isDragged(pGenerator))
            continue;
        const bool bSelected = pGenerator->IsSelected();
        const bool bHovered = pGenerator == m_pHoverGenerator;
        if (!s_bShowAllNames && !bSelected && !bHovered)
            continue;
        const OxaVec2 p = UpdateBoxPosition(*pGenerator);
        const float f = pGenerator->GetFadeFactor(m_fAnimFraction);
        const std::string strName = pGenerator->GetName();
        float fExtra = 0.0f;
        if (bHovered && g_sTextureTextFont.m_bInitialized && g_sTextureTextFont.m_fLineHeight > 0.0f)
        {
            // Measured only as far as the cut would be.
            float fWidth = 0.0f;
            for (unsigned char c : strName)
            {
                if (fWidth >= 4.0f)
                    break;
                if (c >= 32 && c <= 127)
                    fWidth += g_sTextureTextFont.m_afAdvance[c] * 0.75f / g_sTextureTextFont.m_fLineHeight;
            }
            if (fWidth >= 4.0f)
                fExtra = 0.675f;
        }
        if (bSelected)
            gedraw::SetColor(1.0f, 1.0f, 0.0f, f);
        else
            gedraw::SetColor(0.95f, 0.95f, 0.95f, f);
        const OxaVec2 vecAnchor = toView(p) + OxaVec2(0.0f, 0.9f + fExtra);
        for (int i = 0; i < (bSelected ? 2 : 1); ++i)
            DrawLabel(vecAnchor, 0.75f, 10, strName, bHovered ? 0.0f : 4.0f);
    }

    // 16. Force dots, each a hot spot; the selected forces' dots again in yellow on top.
    if (m_mapDragged.empty())
    {
        for (CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->m_fForceDotCounter = 0.0f;
        gedraw::SetEditorBlending();
        const float k = s_bLandscape ? -0.75f : 0.75f;
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            if (nPass == 1)
                for (CGenerator* pGenerator : model.m_vecGenerators)
                    if (pGenerator != nullptr)
                        pGenerator->m_fForceDotCounter = 0.0f;
            for (CForceObject* pForce : model.m_vecForces)
            {
                if (pForce == nullptr)
                    continue;
                std::vector<CGenerator*> vecAffected;
                pForce->GetSelectedGenerators(vecAffected);
                const bool bDraw = nPass == 0 || pForce->IsSelected();
                for (CGenerator* pGenerator : vecAffected)
                {
                    if (pGenerator == nullptr)
                        continue;
                    const float c = pGenerator->m_fForceDotCounter;
                    pGenerator->m_fForceDotCounter += 29.0f;
                    if (!bDraw)
                        continue;
                    const OxaVec2 p = UpdateBoxPosition(*pGenerator);
                    if (nPass == 1 || pForce == pHotObject)
                        gedraw::SetColor(1.0f, 1.0f, 0.0f, 1.0f);
                    else
                        gedraw::SetColor(gedraw::GetForceColor(*pForce));
                    const float fAngle = (c + 200.0f) * gedraw::c_fPi / 180.0f;
                    gedraw::Bind(m_cTexDot);
                    DrawIcon(OxaVec2(p.x + k * std::cos(fAngle), p.y + 0.75f * std::sin(fAngle)), 0.65f);
                    m_vecHotSpots.push_back(
                        SHotSpot{m_boxLastIcon[0], m_boxLastIcon[1], m_boxLastIcon[2], m_boxLastIcon[3], pForce});
                }
            }
        }
    }
    if (pHotObject != nullptr && nHotIndex < m_vecHotSpots.size() && m_vecHotSpots[nHotIndex].m_pObject == pHotObject)
        m_pHotSpot = &m_vecHotSpots[nHotIndex];

    // 17. The hint of a model that has only its root.
    if (model.m_vecGenerators.size() == 1)
    {
        gedraw::SetColor(0.9f, 0.9f, 0.9f, 1.0f);
        const OxaVec2 vecLineFrom = s_bLandscape ? OxaVec2(3.0f, 0.0f) : OxaVec2(0.0f, 3.4375f);
        const OxaVec2 vecArrow = s_bLandscape ? OxaVec2(1.5f, 0.0f) : OxaVec2(0.0f, 2.5f);
        if (s_bLandscape)
        {
            DrawLabel(OxaVec2(3.0f, 0.0f), 0.5625f, 9, "Add to this generator");
            DrawLabel(OxaVec2(3.0f, -0.5625f), 0.5625f, 9, "to begin modeling");
        }
        else
        {
            DrawLabel(OxaVec2(0.0f, 4.0f), 0.5625f, 10, "Add to this generator");
            DrawLabel(OxaVec2(0.0f, 3.4375f), 0.5625f, 10, "to begin modeling");
        }
        m_cText.SetHeight(0.75f);
        glDisable(GL_TEXTURE_2D);
        gedraw::SetColor(208.0f / 255.0f, 212.0f / 255.0f, 217.0f / 255.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex2f(vecLineFrom.x, vecLineFrom.y);
        glVertex2f(vecArrow.x, vecArrow.y);
        glEnd();
        // The arrow's position is a view point: DrawIcon takes layout points.
        gedraw::Bind(m_cTexArrow);
        DrawIcon(fromView(vecArrow), 0.5f, 1.0f, s_bLandscape ? -90.0f : 0.0f);
    }

    // 18. The drop crosshair on the hovered box.
    const bool bDragging = !m_mapDragged.empty();
    if (bDragging && m_pHoverGenerator != nullptr && m_bHoverAcceptsDrop)
    {
        gedraw::SetColor(0.75f, 1.0f, 1.0f, 1.0f);
        gedraw::Bind(m_cTexCrosshair);
        DrawIcon(m_pHoverGenerator->m_vecBoxPosition, 2.0f);
    }

    // The mouse in layout units, and where a dragged box is drawn.
    const OxaVec2 vecMouseView = grid.m_vecMouse;
    const OxaVec2 vecMouse = GetMouseLayoutPosition();
    const auto dragPosition = [&](CGenerator* pGenerator)
    {
        const auto it = m_mapDragged.find(pGenerator);
        return it != m_mapDragged.end() ? vecMouse + it->second : pGenerator->m_vecBoxPosition;
    };

    // 19. Drag lines from the parents to the dragged boxes, once the mouse has really moved.
    const OxaVec2 vecPress = m_cMouseDownState.GetRecord().vecPosition;
    const OxaVec2 vecNow = m_cMouseState.GetRecord().vecPosition;
    if (bDragging && (std::fabs(vecNow.x - vecPress.x) >= 4.0f || std::fabs(vecNow.y - vecPress.y) >= 4.0f))
    {
        glDisable(GL_TEXTURE_2D);
        glLineWidth(1.5f * m_fPixelRatio);
        gedraw::SetColor(1.0f, 1.0f, 1.0f, 0.2f);
        for (CLink* pLink : model.m_vecLinks)
        {
            CGenerator* pSource = pLink != nullptr ? pLink->GetSource() : nullptr;
            CGenerator* pTarget = pLink != nullptr ? pLink->GetTarget() : nullptr;
            if (pSource == nullptr || pTarget == nullptr || m_mapDragged.count(pTarget) == 0)
                continue;
            const OxaVec2 a = dragPosition(pSource);
            const OxaVec2 b = dragPosition(pTarget);
            const int n = static_cast<int>(2.1f * gedraw::PixelLength(grid, a, b)) + 2;
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < n; ++i)
            {
                const OxaVec2 q = gedraw::LinkPoint(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
                if (std::hypot(q.x - a.x, q.y - a.y) < 0.85f || std::hypot(q.x - b.x, q.y - b.y) < 0.85f)
                    continue;
                const OxaVec2 v = toView(q);
                glVertex2f(v.x, v.y);
            }
            glEnd();
        }
    }

    // 20. Statistics beside the root box.
    size_t nNodes = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
            nNodes += gedraw::CountNodes(*pGenerator);
    gedraw::SetColor(1.0f, 1.0f, 1.0f, 0.8f);
    const OxaVec2 vecStatistics = s_bLandscape ? OxaVec2(-0.2109375f, -1.2109375f) : OxaVec2(-1.2109375f, -0.2109375f);
    const std::string astrStatistics[] = {
        FormatString("Nodes: %s", FormatThousands(static_cast<int>(nNodes)).c_str()),
        FormatString("Forces: %s", FormatThousands(static_cast<int>(model.m_vecForces.size())).c_str()),
        FormatString("Collision objects: %s",
                     FormatThousands(static_cast<int>(model.m_vecCollisionObjects.size())).c_str()),
        FormatString("Projectors: %s", FormatThousands(static_cast<int>(model.m_vecProjectors.size())).c_str()),
    };
    for (size_t i = 0; i < std::size(astrStatistics); ++i)
        DrawLabel(vecStatistics - OxaVec2(0.0f, gedraw::c_fStatisticsScale * static_cast<float>(i)), gedraw::c_fStatisticsScale, 2,
                  astrStatistics[i]);

    // 21. The compute time of the selection.
    if (m_nTimes == 1)
    {
        float fSelectedMs = 0.0f;
        for (CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator != nullptr && pGenerator->IsSelected())
                fSelectedMs += pGenerator->m_fElapsedComputeMs;
        if (fSelectedMs > 0.0f)
            DrawLabel(s_bLandscape ? OxaVec2(0.0f, 1.0f) : OxaVec2(1.0f, 0.0f), gedraw::c_fStatisticsScale,
                      s_bLandscape ? 2 : 0, FormatString("Selected: %.1f ms", fSelectedMs));
    }

    // 22. The drag overlay: drop zones under the mouse, the dragged boxes and their names.
    if (bDragging)
    {
        gedraw::SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        gedraw::Bind(m_cTexDrop);
        for (const SDropZone& sZone : m_vecDropZones)
        {
            if (!(vecMouse.x > sZone.x0 && vecMouse.x < sZone.x1 && vecMouse.y > sZone.y0 && vecMouse.y < sZone.y1))
                continue;
            const float fMiddleY = (sZone.y0 + sZone.y1) * 0.5f;
            if (sZone.m_nKind == 0)
                DrawIcon(OxaVec2(sZone.x0 + 1.5f, fMiddleY), 2.0f);
            else if (sZone.m_nKind == 1)
                DrawIcon(OxaVec2((sZone.x0 + sZone.x1) * 0.5f, fMiddleY), 2.0f);
            else if (sZone.m_nKind == 2)
                DrawIcon(OxaVec2(sZone.x1 - 1.5f, fMiddleY), 2.0f);
        }
        for (const auto& [pGenerator, vecOffset] : m_mapDragged)
        {
            const OxaVec2 q = vecMouse + vecOffset;
            gedraw::Bind(m_cTexShadow);
            gedraw::SetColor(0.0f, 0.0f, 0.0f, 0.1f);
            DrawIcon(q + OxaVec2(0.0f, -0.15f), 2.2f);
            glEnable(GL_TEXTURE_2D);
            pGenerator->BindIcon();
            gedraw::SetColor(1.0f, 1.0f, pGenerator->IsSelected() ? 0.0f : 1.0f, 0.2f);
            DrawIcon(q, 2.0f);
        }
        gedraw::SetColor(0.95f, 0.95f, 0.95f, 0.4f);
        for (const auto& [pGenerator, vecOffset] : m_mapDragged)
        {
            const bool bFull = pGenerator->IsSelected() || pGenerator == m_pHoverGenerator;
            DrawLabel(toView(vecMouse + vecOffset) + OxaVec2(0.0f, 0.9f), 0.75f, 10, pGenerator->GetName(),
                      bFull ? 0.0f : 4.0f);
        }
    }

    // 23. The rubber band of a zoom box or a selection box.
    if (grid.m_nDragMode == 1 || grid.m_nDragMode == 2)
    {
        if (grid.m_nDragMode == 1)
            gedraw::SetColor(0.8f, 0.8f, 0.8f, 0.8f);
        else
            gedraw::SetColor(1.0f, 1.0f, 0.0f, 0.8f);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(2.0f * m_fPixelRatio);
        glBegin(GL_LINE_LOOP);
        glVertex2f(m_vecPressPos.x, m_vecPressPos.y);
        glVertex2f(vecMouseView.x, m_vecPressPos.y);
        glVertex2f(vecMouseView.x, vecMouseView.y);
        glVertex2f(m_vecPressPos.x, vecMouseView.y);
        glEnd();
        glLineWidth(m_fPixelRatio);
    }

    // 24. The enable state as it was.
    glPopAttrib();
}
