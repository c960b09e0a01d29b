/*
 * Draws the texture atlas layout with OpenGL and lets the mouse and keys select, move, rotate and
 * scale its entries. paintGL draws the entries of m_mapEntries textured, then a halo around the
 * selected ones, and last paints them in index colours into a hidden buffer whose picture is kept
 * in m_imgPick. Pick reads that picture back, so a click is resolved against the most recent
 * paint. Mouse moves and the SetSelected methods change the entries' translation, scale and
 * rotation in place, and GetAdjustments turns those values into records by adjustment key. Signals
 * report changes of selection, tool and placement, and update() schedules the next paint.
 */
#include "export_dialog/AtlasPreview.h"

#include "export_dialog/AtlasEntryMath.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeViewStatics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace
{
// The first pick colour: red 16 for entry 0, so that the black background reads as -16.
constexpr int c_nPickColorBase = 16;

// The views load GLEW's entry points (process-wide) when they come up; a view shown before any of them loads
// them itself.
void EnsureGlEntryPoints()
{
    // Two entry points stand for the whole set: if both are there, a view has loaded them before
    // and nothing is done.
    if (glVertexAttrib4f != nullptr && glUseProgram != nullptr)
        return;
    // Without this flag GLEW may leave out functions that the driver has but does not list as
    // extensions.
    glewExperimental = GL_TRUE;
    glewInit();
    // glewInit can leave an error behind; the queue is emptied so that a later glGetError does not
    // report it.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Emits one vertex, taking atlas coordinates 0 to 1 to the drawing's -1 to 1: (0.25, 0.5) becomes
// (-0.5, 0). A null pTexCoord leaves the texture coordinates alone, for untextured passes.
void AtlasVertex(const OxaVec2& p, const OxaVec2* pTexCoord)
{
    if (pTexCoord != nullptr)
    {
        // The coordinate goes out both as a generic attribute and as the fixed-function one. These
        // must precede glVertex2f, which emits the vertex with the values current at that moment.
        glVertexAttrib4f(4, pTexCoord->x, pTexCoord->y, 0.0f, 1.0f);
        glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
        glTexCoord2f(pTexCoord->x, pTexCoord->y);
    }
    glVertex2f(2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f);
}
} // namespace

namespace
{
// The command line builds the export dialog, and with it this view, on a platform without OpenGL, where the view
// is never shown: Qt's notice that it could not be is no news there. Every other message passes on.
QtMessageHandler g_pPreviousMessageHandler = nullptr;

void DropNoGlWidgetNotice(QtMsgType eType, const QMessageLogContext& context, const QString& strMessage)
{
    // The whole text must match; a message that differs in one character is passed on.
    if (strMessage == QLatin1String("QOpenGLWidget is not supported on this platform."))
        return;
    if (g_pPreviousMessageHandler != nullptr)
        g_pPreviousMessageHandler(eType, context, strMessage);
}

// Evaluated before the base class is built; the constructor puts the previous handler back.
QWidget* QuietGlWidgetStart(QWidget* pParent)
{
    // Called from the base class initializer, so the filter is active exactly while QOpenGLWidget
    // is being constructed. The handler is process-wide, hence the saved pointer.
    g_pPreviousMessageHandler = qInstallMessageHandler(&DropNoGlWidgetNotice);
    return pParent;
}
} // namespace

CAtlasPreview::CAtlasPreview(QWidget* pParent) : QOpenGLWidget(QuietGlWidgetStart(pParent))
{
    // Ends the filtering begun in QuietGlWidgetStart, as early as the body can do it.
    qInstallMessageHandler(g_pPreviousMessageHandler);
    setObjectName(QStringLiteral("m_pAtlasPreview"));
    // A command-line export builds the export dialog without a window: asking for the program's surface format
    // then would probe a GL context on the offscreen platform, which a display's GLX refuses (the run ended on
    // an X error before writing anything).
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    // The cast gives null when the application object is missing or is not a MainWindow; that case
    // and batch mode take the format that needs no probing.
    QSurfaceFormat format = pMainWindow != nullptr && !pMainWindow->IsBatchMode()
                                ? pMainWindow->GetSurfaceFormat()
                                : MainWindow::SurfaceFormatForSamples(0);
    format.setStencilBufferSize(8); // the halo keeps outside the filled selected entries through the stencil
    // The format has to be set before the widget is first shown, since the context is created from
    // it then.
    setFormat(format);
    // A plain widget takes no keyboard focus; keyReleaseEvent needs it for the tool keys.
    setFocusPolicy(Qt::StrongFocus);
}

CAtlasPreview::~CAtlasPreview()
{
    // The framebuffer belongs to this widget's context, which must be current while it is deleted.
    // A view that was never painted has no buffer and touches no context.
    if (m_pPickBuffer != nullptr)
    {
        makeCurrent();
        delete m_pPickBuffer;
        m_pPickBuffer = nullptr;
        doneCurrent();
    }
}

void CAtlasPreview::SetTool(int nTool)
{
    // Setting the present tool again emits nothing, so a ToolChanged receiver may call back here
    // without a loop.
    if (nTool == m_nTool)
        return;
    m_nTool = nTool;
    emit ToolChanged();
}

void CAtlasPreview::SetView(float fZoom, const OxaVec2& vecPan)
{
    // Zoom never goes below 1. The pan is taken as given here and clamped in the next paintGL,
    // when the view's size is known.
    m_fZoom = std::max(1.0f, fZoom);
    m_vecPan = vecPan;
    update();
}

void CAtlasPreview::GetAdjustments(std::map<std::string, SAtlasAdjustment>& mapAdjustments) const
{
    mapAdjustments.clear();
    for (const auto& [key, entry] : m_mapEntries)
    {
        // Entries without adjustment leave no record, so their selection is not carried over
        // either.
        if (!entry.IsAdjusted())
            continue;
        // Entries that share an adjustment key share one record, and the last one in map order
        // wins.
        SAtlasAdjustment& adjustment = mapAdjustments[key.AdjustmentKey()];
        adjustment.m_fX = entry.Translation[0];
        adjustment.m_fY = entry.Translation[1];
        adjustment.m_fScaleX = entry.Scale[0];
        adjustment.m_fScaleY = entry.Scale[1];
        adjustment.m_fRotation = entry.Rotation;
        adjustment.m_bFlag = entry.Selected;
    }
}

// An ID below 1, an absent geometry and an unknown material all give the empty name.
std::string CAtlasPreview::MaterialAtlasName(int32_t nMaterialId) const
{
    if (nMaterialId < 1 || m_pGeometry == nullptr)
        return std::string();
    const auto it = m_pGeometry->Materials.find(nMaterialId);
    return it != m_pGeometry->Materials.end() ? it->second.AtlasName : std::string();
}

// Pick and PaintPickBuffer both number the entries by counting those that pass this test, in map
// order. The two must go on using the same test, or a click would select a different entry from
// the one under the pointer.
bool CAtlasPreview::IsPickable(const SUnwrapKey& key, const SUnwrapEntry& entry) const
{
    return !IsDegenerateAtlasEntry(entry) && MaterialAtlasName(key.MaterialID) == m_strAtlasName.toStdString();
}

// First means first in map order, not the order of clicking. The SetSelected methods change this
// one entry even when several are selected.
SUnwrapEntry* CAtlasPreview::GetFirstSelected()
{
    for (auto& [key, entry] : m_mapEntries)
        if (entry.Selected)
            return &entry;
    return nullptr;
}

// Selects the entry at a widget position. Without Control the hit entry becomes the selection
// among the pickable ones. With Control, nMode 1 (start of a drag) adds it and nMode 0 (a click)
// toggles it, so a Control-drag does not drop the entry it grabs.
void CAtlasPreview::Pick(int x, int y, int nMode)
{
    m_ptLast = QPoint(x, y);
    const bool bControl = g_pSysApp != nullptr && g_pSysApp->IsControlDown();
    // There is no picture before the first paint or when the pick buffer could not be used; a
    // click then just clears the selection, or with Control leaves it as it is.
    if (m_imgPick.isNull())
    {
        if (!bControl)
            for (auto& [key, entry] : m_mapEntries)
                entry.Selected = false;
    }
    else
    {
        // The background gives a negative index that no k equals, so clicking it without Control
        // deselects the pickable entries.
        const int i = AtlasPickIndexAt(m_imgPick, x, y, width(), height());
        int k = 0;
        for (auto& [key, entry] : m_mapEntries)
        {
            if (!IsPickable(key, entry))
                continue;
            if (!bControl)
                entry.Selected = k == i;
            else if (k == i)
                entry.Selected = nMode == 1 ? true : !entry.Selected;
            ++k;
        }
    }
    emit SelectionChanged();
    update();
}

void CAtlasPreview::ResetAtlasAdjustments()
{
    // Decided before the loop: with nothing selected the reset applies to every entry.
    const bool bAny = GetFirstSelected() != nullptr;
    for (auto& [key, entry] : m_mapEntries)
        if (entry.Selected || !bAny)
        {
            entry.Translation[0] = entry.Translation[1] = 0.0f;
            entry.Scale[0] = entry.Scale[1] = 1.0f;
            entry.Rotation = 0.0f;
        }
    update();
}

void CAtlasPreview::SetSelectedPos(float x, float y)
{
    if (SUnwrapEntry* pEntry = GetFirstSelected())
    {
        if (pEntry->FullHeight)
            y = 0.0f;
        // Moves by the difference between the wanted and the present place of the box's minimum
        // corner, so existing rotation and scale are respected. With the corner at x 0.2 and 0.5
        // wanted, the translation grows by 0.3.
        const OxaVec2 a = AtlasEntryTransform(*pEntry, OxaVec2(pEntry->BoxMin[0], pEntry->BoxMin[1]));
        pEntry->Translation[0] += x - a.x;
        pEntry->Translation[1] += y - a.y;
    }
    update();
}

void CAtlasPreview::SetSelectedScale(float fWidth, float fHeight)
{
    if (SUnwrapEntry* pEntry = GetFirstSelected())
    {
        if (pEntry->FullHeight)
            fHeight = 1.0f;
        OxaVec2 a, b, c;
        AtlasEntryCorners(*pEntry, a, b, c);
        // Side lengths are measured between transformed corners, so they hold for rotated entries
        // too. A side of 0.25 brought to 0.5 doubles its scale. The length is never negative, so a
        // mirrored entry stays mirrored when given a positive size.
        const float fCurrentW = std::hypot(b.x - a.x, b.y - a.y);
        const float fCurrentH = std::hypot(c.x - a.x, c.y - a.y);
        // A side without length cannot be brought to a size by scaling; it is left as it is.
        if (fCurrentW > 0.0f)
            pEntry->Scale[0] *= fWidth / fCurrentW;
        if (fCurrentH > 0.0f)
            pEntry->Scale[1] *= fHeight / fCurrentH;
    }
    update();
}

void CAtlasPreview::SetSelectedRotate(float fRot)
{
    // A full-height entry is not rotated; the request is ignored.
    if (SUnwrapEntry* pEntry = GetFirstSelected(); pEntry != nullptr && !pEntry->FullHeight)
        pEntry->Rotation = fRot;
    update();
}

QPoint CAtlasPreview::EventPosition(const QMouseEvent* pEvent)
{
    const QPointF pt = pEvent->position();
    return QPoint(static_cast<int>(std::lround(pt.x())), static_cast<int>(std::lround(pt.y())));
}

void CAtlasPreview::mousePressEvent(QMouseEvent* pEvent)
{
    // A press alone selects nothing yet: whether it is a click or a drag is known at the next move
    // or release, which calls Pick with the matching mode.
    m_ptLast = EventPosition(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        m_bPressPending = true;
}

void CAtlasPreview::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = EventPosition(pEvent);
    // The first move after a press picks. Pick also sets m_ptLast to this point, so this move
    // shifts nothing and the drag proper starts with the next one.
    if (m_bPressPending)
        Pick(pt.x(), pt.y(), 1);
    m_bPressPending = false;
    // Distances are measured against the shorter side, at least 1 to avoid dividing by zero, and y
    // is turned upwards. In an 800 by 400 view a drag of 40 pixels up gives d.y = 0.1.
    const float m = static_cast<float>(std::max(1, std::min(width(), height())));
    const OxaVec2 d(static_cast<float>(pt.x() - m_ptLast.x()) / m, -static_cast<float>(pt.y() - m_ptLast.y()) / m);
    m_ptLast = pt;
    const Qt::MouseButtons buttons = pEvent->buttons();
    // Both buttons together must be tested before the middle one alone, or zooming would be taken
    // for panning.
    if ((buttons & Qt::LeftButton) && (buttons & Qt::MiddleButton))
    {
        setCursor(Qt::SizeVerCursor);
        const float fChange = 0.01f * d.y;
        m_fZoom = std::max(1.0f, m_fZoom + (g_bReverseZooming ? -fChange : fChange));
    }
    else if (buttons & Qt::MiddleButton)
    {
        setCursor(Qt::SizeAllCursor);
        // The drawing spans 2 units, hence the factor. paintGL magnifies the pan by the zoom,
        // hence the division: at zoom 4 a drag of 0.1 pans by 0.05.
        const float f = (g_bReversePanning ? -2.0f : 2.0f) / m_fZoom;
        m_vecPan = OxaVec2(m_vecPan.x + d.x * f, m_vecPan.y + d.y * f);
    }
    else
    {
        const float dx = d.x / m_fZoom;
        for (auto& [key, entry] : m_mapEntries)
        {
            if (!entry.Selected)
                continue;
            // Zero vertical movement keeps a full-height entry from moving up or down, rotating or
            // changing its height.
            const float dy = entry.FullHeight ? 0.0f : d.y / m_fZoom;
            switch (m_nTool)
            {
                case 0:
                    entry.Translation[0] += dx;
                    entry.Translation[1] += dy;
                    break;
                case 1:
                    entry.Rotation += dy;
                    break;
                case 2:
                    if (!entry.FullHeight)
                    {
                        // Proportional scaling follows the stronger of the two movements. With
                        // scales 2 and 1 and c = 0.4, f is 0.05 and the scales become 2.1 and
                        // 1.05: the larger grows by 0.25 * c and the ratio stays. A largest scale
                        // of zero is skipped because it is the divisor.
                        const float c = std::fabs(dx) < std::fabs(dy) ? dy : dx;
                        const float fLargest = std::max(entry.Scale[0], entry.Scale[1]);
                        if (fLargest != 0.0f)
                        {
                            const float f = 0.25f * c / fLargest;
                            entry.Scale[0] += f * entry.Scale[0];
                            entry.Scale[1] += f * entry.Scale[1];
                        }
                    }
                    break;
                case 3:
                    // The axes scale separately by adding, so a scale can pass through zero and
                    // turn negative, which mirrors the entry.
                    entry.Scale[0] += 0.25f * dx;
                    entry.Scale[1] += 0.25f * dy;
                    break;
                default:
                    break;
            }
        }
    }
    // Emitted for panning and zooming moves as well, so receivers must cope with calls in which no
    // entry changed.
    emit ItemTransformed();
    update();
}

void CAtlasPreview::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Still pending means that no move came in between, so this is a click.
    if (m_bPressPending)
    {
        const QPoint pt = EventPosition(pEvent);
        Pick(pt.x(), pt.y(), 0);
    }
    if (pEvent->button() == Qt::LeftButton)
        m_bPressPending = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void CAtlasPreview::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->buttons() & Qt::LeftButton)
    {
        m_fZoom = 1.0f;
        m_vecPan = OxaVec2();
        update();
    }
}

void CAtlasPreview::wheelEvent(QWheelEvent* pEvent)
{
    // A usual wheel notch is 120, which changes the zoom by 0.12; turning the wheel forward zooms
    // out unless zooming is reversed.
    const float fChange = -0.001f * static_cast<float>(pEvent->angleDelta().y());
    m_fZoom = std::max(1.0f, m_fZoom + (g_bReverseZooming ? -fChange : fChange));
    update();
}

void CAtlasPreview::keyReleaseEvent(QKeyEvent* pEvent)
{
    int nTool = -1;
    switch (pEvent->key())
    {
        case Qt::Key_W:
            nTool = 0;
            break;
        case Qt::Key_E:
            nTool = 1;
            break;
        case Qt::Key_R:
            // R goes to proportional scaling first, and pressed again switches between
            // proportional and free scaling.
            nTool = m_nTool == 2 ? 3 : 2;
            break;
        default:
            return;
    }
    m_nTool = nTool;
    // Unlike SetTool, this emits even when the key chose the tool already in use.
    emit ToolChanged();
}

// Emits an entry's shape with the colour, program and polygon mode the caller has set, so the
// textured, halo and pick passes share one geometry. bTextured only decides whether texture
// coordinates are sent.
void CAtlasPreview::DrawEntry(const SUnwrapEntry& e, bool bTextured) const
{
    if (e.FullHeight)
    {
        // A full-height entry covers the atlas from bottom to top; its rotation, vertical scale
        // and vertical translation are not read. Position 0.2, size 0.25 and scale 2 give a strip
        // from 0.2 to 0.7.
        const float x0 = e.Position[0] + e.Translation[0];
        const float x1 = x0 + e.Size[0] * e.Scale[0];
        const OxaVec2 t[4] = {{e.BoxMin[0], 0.0f}, {e.BoxMax[0], 0.0f}, {e.BoxMax[0], 1.0f}, {e.BoxMin[0], 1.0f}};
        const OxaVec2 p[4] = {{x0, 0.0f}, {x1, 0.0f}, {x1, 1.0f}, {x0, 1.0f}};
        glBegin(GL_QUADS);
        for (int j = 0; j < 4; ++j)
            AtlasVertex(p[j], bTextured ? &t[j] : nullptr);
        glEnd();
        return;
    }
    // Rotated entries are drawn where the export puts them; without rotation this is the entry transform.
    const SUnwrapPlacement placement = AtlasEntryPlacement(e);
    if (e.DrawnAsBox)
    {
        const OxaVec2 t[4] = {{e.BoxMin[0], e.BoxMin[1]},
                              {e.BoxMax[0], e.BoxMin[1]},
                              {e.BoxMax[0], e.BoxMax[1]},
                              {e.BoxMin[0], e.BoxMax[1]}};
        glBegin(GL_QUADS);
        for (const OxaVec2& corner : t)
            AtlasVertex(ApplyUnwrapPlacement(&placement, corner), bTextured ? &corner : nullptr);
        glEnd();
        return;
    }
    glBegin(GL_TRIANGLES);
    for (const STreeGeometryItem* pItem : e.Items)
    {
        if (pItem == nullptr)
            continue;
        // Rounded down to whole triangles: 8 coordinates draw 6 corners.
        const size_t nCorners = pItem->PreviewCoords.size() / 3 * 3;
        for (size_t j = 0; j < nCorners; ++j)
        {
            const OxaVec2 p = ApplyUnwrapPlacement(&placement, pItem->PreviewCoords[j], pItem->UvOffset);
            // The corner is placed by its preview coordinate but textured by the raw one of the
            // same index. If the raw list is shorter, (0, 0) is sent, since otherwise the previous
            // corner's coordinate would remain in force.
            const OxaVec2* pTex = bTextured && j < pItem->RawCoords.size() ? &pItem->RawCoords[j] : nullptr;
            const OxaVec2 zero;
            AtlasVertex(p, bTextured ? (pTex != nullptr ? pTex : &zero) : nullptr);
        }
    }
    glEnd();
}

void CAtlasPreview::BindEntryMaterial(const SUnwrapKey& key)
{
    if (m_pModel == nullptr)
        return;
    // Comes first, because the textures and block values set below replace what this binding
    // leaves.
    m_pModel->GetAssets().BindMaterial(key.MaterialID >= 1 ? key.MaterialID : -1);
    // A combined layout keys its entries by merged IDs, which the first tree's library does not know: the merged
    // material carries the textures of the tree it came from.
    if (m_pGeometry != nullptr && key.MaterialID >= 1)
        if (const auto it = m_pGeometry->Materials.find(key.MaterialID);
            it != m_pGeometry->Materials.end() && it->second.PackedTextures[0] != 0 && glActiveTexture != nullptr)
        {
            for (int nUnit = 0; nUnit < 6; ++nUnit)
            {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
                glBindTexture(GL_TEXTURE_2D, it->second.PackedTextures[nUnit]);
            }
            // Later texture calls act on the active unit, so it is put back to the first.
            glActiveTexture(GL_TEXTURE0);
        }
    // The preview program shows the packed texture as it is: no adjustment, no tint, the whole texture (the
    // material binding leaves its own values in those floats of the block).
    for (int i = 0; i < 16; ++i)
    {
        // Indices 0, 5, 10 and 15 get 1 and the others 0, which makes each run of sixteen floats a
        // 4 by 4 identity matrix.
        ShaderBlockFloat(178 + i) = i % 5 == 0 ? 1.0f : 0.0f;
        ShaderBlockFloat(194 + i) = i % 5 == 0 ? 1.0f : 0.0f;
    }
    const float afRectangle[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(407 + i) = afRectangle[i];
    for (int i = 140; i <= 142; ++i)
        ShaderBlockFloat(i) = 1.0f;
    m_pModel->UsePreviewShader();
}

void CAtlasPreview::paintGL()
{
    if (!isVisible())
        return;
    EnsureGlEntryPoints();
    // Widget sizes are scaled to pixels for the viewport, and kept at 1 or more for a collapsed
    // view.
    const int W = std::max(1, g_pSysApp != nullptr ? g_pSysApp->ScalePixels(width()) : width());
    const int H = std::max(1, g_pSysApp != nullptr ? g_pSysApp->ScalePixels(height()) : height());

    // Paired with glPopAttrib at the end. An early return between the two would leave the
    // attribute and matrix stacks unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_STENCIL_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
    for (GLenum eCap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_NORMALIZE, GL_MULTISAMPLE, GL_TEXTURE_2D,
                        GL_ALPHA_TEST, GL_COLOR_MATERIAL, GL_BLEND, GL_STENCIL_TEST})
        glDisable(eCap);
    glUseProgram(0);
    glViewport(0, 0, W, H);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const OxaVec2 a = AtlasViewAspect(W, H);
    // Clamped here rather than where it changes, because the limit depends on the zoom and the
    // view's size as well.
    m_vecPan = ClampAtlasPan(m_vecPan, m_fZoom, W, H);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-a.x, a.x, -a.y, a.y, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The pan is applied to the vertices first and the zoom after it; mouseMoveEvent relies on
    // this order.
    glScalef(m_fZoom, m_fZoom, 1.0f);
    glTranslatef(m_vecPan.x * a.x, m_vecPan.y * a.y, 0.0f);

    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    const bool bSeparate = m_pGeometry != nullptr && m_pGeometry->ExportSettings.AtlasAllowSeparate;
    const std::string strAtlas = m_strAtlasName.toStdString();
    // The atlas name counts only when separate atlases are allowed; otherwise materials of any
    // atlas name are drawn.
    auto shown = [&](const SUnwrapKey& key, const SUnwrapEntry& entry) {
        return !IsDegenerateAtlasEntry(entry) && (!bSeparate || MaterialAtlasName(key.MaterialID) == strAtlas);
    };

    // Textured: selected entries also write 1 into the stencil.
    glEnable(GL_TEXTURE_2D);
    glStencilFunc(GL_ALWAYS, 1, 0xffff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const auto& [key, entry] : m_mapEntries)
    {
        if (!shown(key, entry))
            continue;
        if (entry.Selected)
            glEnable(GL_STENCIL_TEST);
        BindEntryMaterial(key);
        DrawEntry(entry, true);
        // Turned off after each entry so that an unselected one drawn next leaves no mark in the
        // stencil.
        glDisable(GL_STENCIL_TEST);
    }

    // Halo: thick lines kept outside the filled selected entries.
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_STENCIL_TEST);
    // Passes where no selected entry was filled. Lines are centred on the edges, so their inner
    // half is cut away, along with the edges between an entry's own triangles.
    glStencilFunc(GL_NOTEQUAL, 1, 0xffff);
    glLineWidth(5.0f);
    for (const auto& [key, entry] : m_mapEntries)
    {
        if (!entry.Selected || !shown(key, entry))
            continue;
        if (std::min(entry.Scale[0], entry.Scale[1]) < 0.0f)
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f); // a mirrored entry
        else
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        DrawEntry(entry, false);
    }
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // Must run before the matrices and attributes are popped: it overwrites both matrices, the
    // viewport and the clear colour without saving them.
    PaintPickBuffer(W, H, a);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Paints the pickable entries in flat index colours into a square buffer. It spans -1 to 1 both
// ways, whereas the view spans plus or minus a, which is why Pick passes the widget's size along
// with the position.
void CAtlasPreview::PaintPickBuffer(int nWidth, int nHeight, const OxaVec2& a)
{
    GLint nLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    const int nSide = AtlasPickBufferSide(nWidth, nHeight, nLimit);
    if (m_pPickBuffer != nullptr && m_pPickBuffer->width() != nSide)
    {
        delete m_pPickBuffer;
        m_pPickBuffer = nullptr;
    }
    if (m_pPickBuffer == nullptr)
    {
        QOpenGLFramebufferObjectFormat format;
        format.setInternalTextureFormat(GL_RGBA8);
        format.setMipmap(false);
        // Multisampling would mix colours along the edges, and a mixed colour would read as
        // another entry's index.
        format.setSamples(0);
        format.setTextureTarget(GL_TEXTURE_2D);
        m_pPickBuffer = new QOpenGLFramebufferObject(nSide, nSide, format);
    }
    if (!m_pPickBuffer->isValid() || !m_pPickBuffer->bind())
    {
        // Dropping the old picture keeps Pick from resolving clicks against an outdated layout.
        m_imgPick = QImage();
        return;
    }
    glUseProgram(0);
    glViewport(0, 0, nSide, nSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(m_fZoom, m_fZoom, 1.0f);
    glTranslatef(m_vecPan.x * a.x, m_vecPan.y * a.y, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Blending and texturing would alter the index colours. Without a depth test later entries
    // cover earlier ones, as in the visible drawing, so a click hits the one on top.
    for (GLenum eCap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_TEXTURE_2D})
        glDisable(eCap);
    int k = 0;
    for (const auto& [key, entry] : m_mapEntries)
    {
        if (!IsPickable(key, entry))
            continue;
        // The index is spread over three bytes, lowest in red: entry 300 gives 316, which is red
        // 60 and green 1.
        const int nColor = c_nPickColorBase + k;
        glColor4ub(static_cast<GLubyte>(nColor & 0xff), static_cast<GLubyte>((nColor >> 8) & 0xff),
                   static_cast<GLubyte>((nColor >> 16) & 0xff), 255);
        DrawEntry(entry, false);
        // Counted after the skip, so that entries that cannot be picked use up no index, just as
        // in Pick.
        ++k;
    }
    m_pPickBuffer->release();
    // OpenGL rows start at the bottom; the flip puts the top row first, like the widget's own y.
    m_imgPick = m_pPickBuffer->toImage(true);
}
