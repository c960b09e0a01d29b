/*
 * Shows the material's map with its UV areas and turns mouse input into changes of the view state
 * the widget carries. The mouse handlers convert positions to device pixels with y upwards, pass
 * them to the UVMesh functions and ask for a repaint. paintGL first brings the zoom, pan and
 * matrices up to date, then draws from back to front: checkerboard, map, darkened surroundings,
 * areas, corner handles and labels. The next mouse event is measured with the matrices of that
 * paint. AreaTransformed tells the listener that m_aCorners has changed.
 */
#include <GL/glew.h>

#include "mesh_tools/UVMeshWidget.h"

#include "assets/MaterialRecords.h"
#include "mesh_tools/CutoutMarker.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeViewStatics.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fUVHandleRadius = 7.0f; // logical pixels
constexpr float c_fUVLabelHeight = 12.0f; // logical pixels
constexpr int c_nUVCheckerSquare = 7;     // device pixels
// The preview program's constants (floats of the shared block): the colour multiplier, the two colour-adjustment
// matrices (colour and alpha), the texture rectangle, and the two switches the texture display clears.
constexpr int c_nUVPreviewMultiplierFloat = 140;
constexpr int c_nUVPreviewColorMatrixFloat = 178;
constexpr int c_nUVPreviewAlphaMatrixFloat = 194;
constexpr int c_nUVPreviewRectangleFloat = 407;
constexpr int c_nUVPreviewMapFlagFloat = 163;
constexpr int c_nUVPreviewNormalFlagFloat = 394;
constexpr GLuint c_uiUVTexCoordAttribute = 4;
constexpr GLuint c_uiUVColorAttribute = 5;

// The views load GLEW's entry points (process-wide) when they come up; a view shown before any of them loads
// them itself.
void EnsureUVViewGlEntryPoints()
{
    if (glVertexAttrib4f != nullptr && glUseProgram != nullptr)
        return;
    // Makes GLEW load entry points the driver offers without advertising their extension.
    glewExperimental = GL_TRUE;
    glewInit();
    // glewInit can leave an error behind; it is drained so that it does not show up in a later
    // check.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Device pixels for each logical pixel, 1 without an application object.
float UVViewPixelRatio()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
}

void SetUVViewPreviewConstants(const CAssets::SMaterial& sMaterial, bool bShowOpacity)
{
    for (int i = 0; i < 3; ++i)
        ShaderBlockFloat(c_nUVPreviewMultiplierFloat + i) = 1.0f;
    float afColor[16];
    float afAlpha[16];
    // Entries 0, 5, 10 and 15 get 1, so both matrices start as the identity.
    for (int i = 0; i < 16; ++i)
        afColor[i] = afAlpha[i] = i % 5 == 0 ? 1.0f : 0.0f;
    const SMaterialMap& sColor = sMaterial.Maps[eChannelColor];
    const SMaterialMap& sOpacity = sMaterial.Maps[eChannelOpacity];
    // The opacity view draws colour and alpha from the opacity map's adjustments; the colour view
    // takes only alpha from there and colour from the colour map.
    if (bShowOpacity)
    {
        sOpacity.GetAdjustmentMatrix(afColor, true, true);
        sOpacity.GetAdjustmentMatrix(afAlpha, true, true);
    }
    else
    {
        sColor.GetAdjustmentMatrix(afColor, false, false);
        sOpacity.GetAdjustmentMatrix(afAlpha, true, false);
    }
    for (int i = 0; i < 16; ++i)
    {
        ShaderBlockFloat(c_nUVPreviewColorMatrixFloat + i) = afColor[i];
        ShaderBlockFloat(c_nUVPreviewAlphaMatrixFloat + i) = afAlpha[i];
    }
    const float afRectangle[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(c_nUVPreviewRectangleFloat + i) = afRectangle[i];
    ShaderBlockFloat(c_nUVPreviewMapFlagFloat) = 0.0f;
    ShaderBlockFloat(c_nUVPreviewNormalFlagFloat) = 0.0f;
}

// The texture coordinate is also the position, because DrawMap loads the texture-to-screen matrix
// first. glVertex2f must come last: it sends the vertex with the attributes current at that
// moment.
void UVMapVertex(float u, float v)
{
    glVertexAttrib4f(c_uiUVTexCoordAttribute, u, v, 0.0f, 1.0f);
    // The preview program adds this colour to the texel and scales by its alpha: black, opaque leaves it as it is.
    glVertexAttrib4f(c_uiUVColorAttribute, 0.0f, 0.0f, 0.0f, 1.0f);
    glTexCoord2f(u, v);
    glVertex2f(u, v);
}

void LoadUVViewMatrix(const OxaMatrix4& mat)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mat.m);
}
} // namespace

CUVMeshWidget::CUVMeshWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    setObjectName("m_pwPreview");
    setMinimumSize(10, 10);
    setToolTip(QString());
    // The cast gives null without an application object or when it is not a MainWindow; then, as
    // in batch mode, the format for 0 samples is used.
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    setFormat(pMainWindow != nullptr && !pMainWindow->IsBatchMode() ? pMainWindow->GetSurfaceFormat()
                                                                    : MainWindow::SurfaceFormatForSamples(0));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and UVMeshMove could not find
    // the element under the mouse before a press.
    setMouseTracking(true);
    // Only a starting value: DrawLabels sets the height for the current pixel ratio.
    m_cLabels.SetHeight(1.0f);
    m_cLabels.SetAlignment(4);
}

// Size of the same texture that DrawMap binds; without a material the map counts as square.
OxaVec2 CUVMeshWidget::MapSize() const
{
    if (m_pMaterial == nullptr)
        return OxaVec2(1.0f, 1.0f);
    return m_pMaterial->PackedTextureSizes[0];
}

float CUVMeshWidget::DeviceWidth() const
{
    return static_cast<float>(g_pSysApp != nullptr ? g_pSysApp->ScalePixels(width()) : width());
}

float CUVMeshWidget::DeviceHeight() const
{
    return static_cast<float>(g_pSysApp != nullptr ? g_pSysApp->ScalePixels(height()) : height());
}

OxaVec3 CUVMeshWidget::DevicePosition(const QPointF& ptLogical) const
{
    const float r = UVViewPixelRatio();
    return OxaVec3(static_cast<float>(std::lround(ptLogical.x())) * r,
                   static_cast<float>(height() - std::lround(ptLogical.y())) * r, 0.0f);
}

// Takes corners in texture space and converts them itself, so the modelview matrix has to be the
// identity. The caller sets the colour.
void CUVMeshWidget::DrawQuad(const std::array<OxaVec3, 4>& aCorners) const
{
    glBegin(GL_QUADS);
    for (const OxaVec3& v : aCorners)
    {
        const OxaVec3 s = UVMeshToScreen(*this, v);
        glVertex2f(s.x, s.y);
    }
    glEnd();
}

void CUVMeshWidget::DrawMap()
{
    CTreeModel* pModel = g_pSysApp != nullptr ? g_pSysApp->GetActiveTreeModel(true) : nullptr;
    if (m_pMaterial == nullptr || pModel == nullptr)
        return;
    // Refreshed before the texture name is read, since the refresh may replace it.
    pModel->GetAssets().RefreshMaterialTextures(*m_pMaterial);
    const GLuint uiTexture = m_pMaterial->PackedTextures[0];
    // Both early returns come before any GL state is changed, so there is nothing to restore.
    if (uiTexture == 0)
        return;
    LoadUVViewMatrix(m_matTextureToScreen);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    SetUVViewPreviewConstants(*m_pMaterial, m_bShowOpacity);
    pModel->UsePreviewShader();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    UVMapVertex(0.0f, 0.0f);
    UVMapVertex(1.0f, 0.0f);
    UVMapVertex(1.0f, 1.0f);
    UVMapVertex(0.0f, 1.0f);
    glEnd();
    // The stored block location is dropped together with the program in use.
    g_nConstantBlockLocation = -1;
    glUseProgram(0);
    // Back to GL_MODULATE, so that glColor4f tints textured drawing again, as the labels need.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    // DrawQuad and the rectangles that follow give their positions in device pixels.
    glLoadIdentity();
}

void CUVMeshWidget::DrawLabels()
{
    const float r = UVViewPixelRatio();
    if (!g_sTextureTextFont.m_bInitialized)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("%s", "<error> OxaTextureText is not initialized.\n");
        return;
    }
    m_cLabels.SetHeight(c_fUVLabelHeight * r);
    glEnable(GL_TEXTURE_2D);
    OxaTextureText::Begin();
    for (int i = 0; i < 4; ++i)
    {
        const OxaVec3 s = UVMeshToScreen(*this, m_aCorners[static_cast<size_t>(i)]);
        glColor4f(0.9f, 0.9f, 0.9f, 0.6f);
        // Each label has its own translation, undone before the next so that the offsets do not
        // add up.
        glPushMatrix();
        glTranslatef(s.x, s.y, 0.0f);
        m_cLabels.Draw(std::to_string(i), 0.0f);
        glPopMatrix();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void CUVMeshWidget::paintGL()
{
    EnsureUVViewGlEntryPoints();
    const float Wd = DeviceWidth();
    const float Hd = DeviceHeight();
    const OxaVec2 vecMap = MapSize();
    // Runs before the test below, so the mouse handlers have valid matrices even when nothing can
    // be drawn.
    UpdateUVMeshTransform(*this, vecMap.x, vecMap.y, Wd, Hd);
    // The preview program belongs to the active tree window's model: without one there is nothing to draw with.
    if (g_pSysApp == nullptr || g_pSysApp->GetActiveTreeModel(true) == nullptr)
        return;

    // Saves switches, viewport and colours, but not the matrices, which is why both stacks are
    // pushed separately further down.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum eCap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_MULTISAMPLE, GL_TEXTURE_2D, GL_ALPHA_TEST,
                        GL_BLEND, GL_STENCIL_TEST})
        glDisable(eCap);
    glEnable(GL_LINE_SMOOTH);
    glUseProgram(0);
    glViewport(0, 0, static_cast<GLsizei>(Wd), static_cast<GLsizei>(Hd));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one device pixel with y upwards, the same system as DevicePosition and the
    // UVMesh functions.
    glOrtho(0.0, Wd, 0.0, Hd, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // Background: grey 0.35 with a checkerboard of 7-pixel squares in grey 0.4.
    glClearColor(0.35f, 0.35f, 0.35f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Rounded to whole squares: a width of 100 gives 14 columns covering 98 pixels, and the rest
    // keeps the clear colour.
    const int nColumns = static_cast<int>(std::lround(Wd / c_nUVCheckerSquare));
    const int nRows = static_cast<int>(std::lround(Hd / c_nUVCheckerSquare));
    glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
    glBegin(GL_QUADS);
    for (int i = 0; i < nColumns; ++i)
        for (int j = 0; j < nRows; ++j)
            if ((i + j) % 2 == 1)
            {
                const float x = static_cast<float>(i * c_nUVCheckerSquare);
                const float y = static_cast<float>(j * c_nUVCheckerSquare);
                glVertex2f(x, y);
                glVertex2f(x + c_nUVCheckerSquare, y);
                glVertex2f(x + c_nUVCheckerSquare, y + c_nUVCheckerSquare);
                glVertex2f(x, y + c_nUVCheckerSquare);
            }
    glEnd();

    DrawMap();

    glEnable(GL_BLEND);
    // Colour is blended as usual while alpha is only added, so translucent overlays do not lower
    // the alpha of the frame.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    // Outside the map, darkened.
    const OxaVec3 vecLow = UVMeshToScreen(*this, OxaVec3(0.0f, 0.0f, 0.0f));
    const OxaVec3 vecHigh = UVMeshToScreen(*this, OxaVec3(1.0f, 1.0f, 0.0f));
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    // The left and right strips take the full height and the other two only the span between them,
    // so no corner is darkened twice. Where the map reaches past the view, a strip falls outside
    // it and is clipped.
    glRectf(0.0f, 0.0f, vecLow.x, Hd);
    glRectf(vecHigh.x, 0.0f, Wd, Hd);
    glRectf(vecLow.x, 0.0f, vecHigh.x, vecLow.y);
    glRectf(vecLow.x, vecHigh.y, vecHigh.x, Hd);

    if (m_nActiveElement == c_nUVActiveArea)
        glColor4f(1.0f, 1.0f, 0.0f, 0.3f);
    else
        glColor4f(0.0f, 1.0f, 1.0f, 0.3f);
    DrawQuad(m_aCorners);

    if (m_pMaterial != nullptr && m_nHighlightArea >= 0)
    {
        glColor4f(0.5f, 1.0f, 1.0f, 0.2f);
        for (size_t i = 0; i < m_pMaterial->UVAreas.size(); ++i)
        {
            // The edited area is already drawn above, from the live corners.
            if (static_cast<int>(i) == m_nHighlightArea)
                continue;
            const SUVArea& a = m_pMaterial->UVAreas[i];
            DrawQuad({OxaVec3(a.Corner0X, a.Corner0Y, 0.0f), OxaVec3(a.Corner1X, a.Corner1Y, 0.0f),
                      OxaVec3(a.Corner2X, a.Corner2Y, 0.0f), OxaVec3(a.Corner3X, a.Corner3Y, 0.0f)});
        }
    }

    for (int i = 0; i < 4; ++i)
    {
        const OxaVec3 s = UVMeshToScreen(*this, m_aCorners[static_cast<size_t>(i)]);
        // Full green on top of red turns the active handle yellow. The values for no element and
        // for the whole area are negative and match no corner.
        const float afColor[4] = {1.0f, i == m_nActiveElement ? 1.0f : 0.0f, 0.0f, 0.75f};
        DrawCutoutMarker(true, s.x, s.y, c_fUVHandleRadius, afColor);
    }

    DrawLabels();

    // Undone in the reverse order; glPopAttrib comes last and also brings back the matrix mode
    // saved at the start.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void CUVMeshWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // button() is the one just pressed and buttons() are those held, so a left press can be told
    // from one made during a middle drag.
    UVMeshPress(*this, DevicePosition(pEvent->position()), pEvent->button() == Qt::LeftButton,
                (pEvent->buttons() & Qt::MiddleButton) != 0);
    pEvent->accept();
    update();
}

void CUVMeshWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    UVMeshRelease(*this);
    pEvent->accept();
    update();
}

void CUVMeshWidget::wheelEvent(QWheelEvent* pEvent)
{
    UVMeshWheel(*this, pEvent->angleDelta().y());
    pEvent->accept();
    // The wheel only stores a zoom change; the repaint requested here is what applies it.
    update();
}

void CUVMeshWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    const SUVMeshMoveResult result =
        UVMeshMove(*this, DevicePosition(pEvent->position()), (pEvent->buttons() & Qt::LeftButton) != 0,
                   (pEvent->buttons() & Qt::MiddleButton) != 0, DeviceWidth(), DeviceHeight(),
                   c_fUVHandleRadius * UVViewPixelRatio(), g_bReversePanning, g_bReverseZooming);
    switch (result.m_eCursor)
    {
    case EUVMeshCursor::VerticalResize:
        setCursor(Qt::SizeVerCursor);
        break;
    case EUVMeshCursor::SizeAll:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
    if (result.m_bTransformed)
        emit AreaTransformed();
    pEvent->accept();
    // Needed even when no corner moved, as the highlighted element, the pan or the pending zoom
    // may have changed.
    update();
}
