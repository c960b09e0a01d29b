/*
 * Lets the user edit a cutout in a unit square: points with a pivot first, paired anchors, a
 * straightening curve, a mask and painted colours. The edited data, the mode number and the
 * navigation values are kept in m_sState. Mouse positions become device pixels with y upwards,
 * then view units through the matrices that UpdateViewTransform builds from zoom and pan. Moving
 * the mouse hit-tests and records the active handle, and a later press relies on that record to
 * choose between grabbing, adding and opening a menu. Drags then change the data in the move
 * handler, while a rectangle selection or a colour stroke is completed on release.
 */
#include "mesh_tools/OptimalMeshWidget.h"

#include "mesh_tools/CutoutMarker.h"
#include "mesh_tools/CutoutStraighten.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeViewStatics.h"

#include <GL/glew.h>

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
// Radii are in logical pixels and are multiplied by PixelRatio() before being compared with
// device-pixel distances: at ratio 2 a point is hit within 14 device pixels.
constexpr float c_fPivotRadius = 10.0f;
constexpr float c_fPointRadius = 7.0f;
constexpr float c_fAnchorRadius = 7.0f;

// Rounds halves away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor(d
// + 0.5) would give -2.
float CutoutRoundHalfAway(double d)
{
    return static_cast<float>(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

// Ignores z, so both arguments should already be in screen pixels, as ToScreen returns them.
float CutoutPixelDistance(const OxaVec3& a, const OxaVec3& b)
{
    const float fX = a.x - b.x;
    const float fY = a.y - b.y;
    return std::sqrt(fX * fX + fY * fY);
}

// The borders count as inside, so a point clamped onto an edge still passes.
bool InsideCutoutSquare(const OxaVec3& p)
{
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

OxaVec3 ClampToCutoutSquare(const OxaVec3& p)
{
    return OxaVec3(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f), p.z);
}

// The cast yields null both when there is no application object and when it is not a MainWindow;
// the format for 0 samples is used then.
QSurfaceFormat CutoutViewSurfaceFormat()
{
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    return pMainWindow != nullptr ? pMainWindow->GetSurfaceFormat() : MainWindow::SurfaceFormatForSamples(0);
}
} // namespace

COptimalMeshWidget::COptimalMeshWidget(QWidget* pParent) : QOpenGLWidget(pParent)
{
    // Qt wants the format before the widget creates its context, hence here and not on first
    // paint.
    setFormat(CutoutViewSurfaceFormat());
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover hit test
    // that mousePressEvent depends on would not run.
    setMouseTracking(true);

    m_sState.ResetPoints();
    emit PivotMoved();
    // Entry 0 is the pivot and the other four outline a square inset by 0.1. Code that erases or
    // tests points relies on the pivot staying first.
    for (const OxaVec3& vPoint : {OxaVec3(0.5f, 0.25f, 0.0f), OxaVec3(0.1f, 0.1f, 0.0f), OxaVec3(0.9f, 0.1f, 0.0f),
                                  OxaVec3(0.9f, 0.9f, 0.0f), OxaVec3(0.1f, 0.9f, 0.0f)})
        m_sState.m_vecPoints.push_back(vPoint);
    // Entries 0 to 3 are the curve from start to end. Entry 4 is a handle whose x and y carry an
    // amount and an offset, as ShowCopyMenu fills it.
    m_sState.m_avStraighten[0] = OxaVec3(0.5f, 0.0f, 0.0f);
    m_sState.m_avStraighten[1] = OxaVec3(0.5f, 0.25f, 0.0f);
    m_sState.m_avStraighten[2] = OxaVec3(0.5f, 0.75f, 0.0f);
    m_sState.m_avStraighten[3] = OxaVec3(0.5f, 1.0f, 0.0f);
    m_sState.m_avStraighten[4] = OxaVec3(1.0f, 0.0f, 0.0f);
    emit PivotMoved();
    m_sState.m_vecMask.clear();
    m_sState.m_bMaskChanged = true;
    m_sState.m_vecColors.clear();
    m_sState.m_vecLayers.clear();
    m_sState.m_nLayer = 0;
    m_sState.m_uiPaintColor = 0xffffffffu;
    m_sState.m_pMaterial = nullptr;
    m_sState.m_fZoom = 1.0f;
    m_sState.m_vecPan[0] = 0.0f;
    m_sState.m_vecPan[1] = 0.0f;
    m_sState.m_nUVWarnings = 1;
    m_sState.m_vecAnchors.clear();
    m_sState.m_vecAnchorIds.clear();
    m_sState.m_vecAnchorSides.clear();
    m_sState.m_eMode = 6;
}

COptimalMeshWidget::~COptimalMeshWidget()
{
    if (m_uiMaskTexture == 0 && m_uiColorTexture == 0)
        return;
    // The overlay textures belong to this view's context; without it they go with the context itself.
    if (context() == nullptr)
        return;
    // Deleting textures needs their context to be current, which is not given in a destructor.
    makeCurrent();
    if (m_uiMaskTexture != 0)
        glDeleteTextures(1, &m_uiMaskTexture);
    if (m_uiColorTexture != 0)
        glDeleteTextures(1, &m_uiColorTexture);
    m_uiMaskTexture = 0;
    m_uiColorTexture = 0;
    doneCurrent();
}

// The view's own surface decides how many device pixels a logical one covers: the application-wide ratio may
// stay 1 where Qt scales the window (QT_SCALE_FACTOR), and the viewport, the mouse and the radii must agree.
float COptimalMeshWidget::PixelRatio() const
{
    return static_cast<float>(devicePixelRatioF());
}

// In device pixels. With m_fBrushScreenSize at 0 the brush grows with the zoom and so covers the
// same part of the square: size 10 at ratio 2 and zoom 3 gives 60. Otherwise it stays at 20
// whatever the zoom.
float COptimalMeshWidget::BrushRadius() const
{
    float fRadius = m_sState.m_fBrushSize * PixelRatio();
    if (m_sState.m_fBrushScreenSize == 0.0f)
        fRadius *= m_sState.m_fZoom;
    return fRadius;
}

// Rounded to whole device pixels: 333 logical pixels at ratio 1.5 are 499.5 and become 500.
float COptimalMeshWidget::ViewWidth() const
{
    return std::floor(static_cast<float>(width()) * PixelRatio() + 0.5f);
}

float COptimalMeshWidget::ViewHeight() const
{
    return std::floor(static_cast<float>(height()) * PixelRatio() + 0.5f);
}

// Rounds in logical pixels first, then flips y, because Qt counts from the top and the view
// matrices from the bottom. In a view 200 high at ratio 2, the mouse at (10, 50) becomes (20,
// 300).
OxaVec3 COptimalMeshWidget::ToViewPixels(const QPointF& ptMouse) const
{
    const float fRatio = PixelRatio();
    return OxaVec3(CutoutRoundHalfAway(ptMouse.x()) * fRatio,
                   (static_cast<float>(height()) - CutoutRoundHalfAway(ptMouse.y())) * fRatio, 0.0f);
}

// Mode 0 takes the proportions of the material's texture, the other modes the stored straightened
// aspect, so a mode change can alter the fit and with it the matrices.
float COptimalMeshWidget::ViewAspect() const
{
    if (m_sState.m_eMode == 0)
        return m_sState.m_pMaterial != nullptr ? CutoutTextureAspect(m_sState.m_pMaterial) : 1.0f;
    return m_sState.m_fStraightenAspect;
}

// Gives the fractions of the view's width and height that content of the given aspect fills
// without distortion. For aspect 2 in an 800 by 600 view, R is 1200, so fSx is 1 and fSy is 2/3,
// an area of 800 by 400. A view with almost no size keeps 1 and 1 instead of dividing by zero.
void COptimalMeshWidget::FittedSize(float fAspect, float& fSx, float& fSy) const
{
    const float W = ViewWidth();
    const float H = ViewHeight();
    const float R = std::max(fAspect * H, W);
    fSx = 1.0f;
    fSy = 1.0f;
    if (R >= 0.001f)
    {
        fSx = fAspect * H / R;
        fSy = W / R;
    }
}

// Folds the pending zoom into zoom and pan, limits the pan and rebuilds both matrices. Changes to
// zoom or pan have no effect on ToScreen and ToView until this has run.
void COptimalMeshWidget::UpdateViewTransform()
{
    const float W = ViewWidth();
    const float H = ViewHeight();
    float fSx = 1.0f;
    float fSy = 1.0f;
    FittedSize(ViewAspect(), fSx, fSy);
    const float fWx = fSx * W;
    const float fWy = fSy * H;
    float* afPan = m_sState.m_vecPan;

    float L = m_sState.m_fZoom;
    if (m_sState.m_fZoomDelta != 0.0f)
    {
        // The view-space point under the centre stays there while the zoom changes.
        L = std::max(0.5f, m_sState.m_fZoom + m_sState.m_fZoomDelta);
        const OxaVec3 vecCentre(W / 2.0f, H / 2.0f, 0.0f);
        // ToView still uses the matrices of the previous call. A pan set since then must have
        // passed through here before a zoom is applied, or the correction below cancels it;
        // FrameSelection takes care of this.
        const OxaVec3 vecView = ToView(vecCentre);
        // Where the centre's point would land with the new zoom and the old pan; the pan then
        // takes back the difference. With W 800, fSx 1 and pan 0, going from zoom 1 to 2 moves
        // view x 0.5 to pixel 800, so the pan becomes -0.5 and the point returns to 400.
        const float fX = W * ((1.0f - fSx) / 2.0f + afPan[0]) + vecView.x * L * fWx;
        const float fY = H * ((1.0f - fSy) / 2.0f + afPan[1]) + vecView.y * L * fWy;
        if (W > 0.0f)
            afPan[0] -= (fX - vecCentre.x) / W;
        if (H > 0.0f)
            afPan[1] -= (fY - vecCentre.y) / H;
        m_sState.m_fZoom = L;
        // The delta is used up here; left in place it would be applied again on the next call.
        m_sState.m_fZoomDelta = 0.0f;
    }
    // These limits keep the view's centre on the content: at the upper one its left edge reaches
    // the centre, at the lower one its right edge does. With fSx 1 and zoom 2 the pan runs from
    // -1.5 to 0.5.
    afPan[0] = std::clamp(afPan[0], fSx * (0.5f - L), fSx * 0.5f);
    afPan[1] = std::clamp(afPan[1], fSy * (0.5f - L), fSy * 0.5f);

    m_mViewToScreen.SetIdentity();
    m_mViewToScreen[0] = L * fWx;
    m_mViewToScreen[5] = L * fWy;
    // z is scaled as well, so depth shrinks by the zoom on the way back to view units.
    m_mViewToScreen[10] = L;
    m_mViewToScreen[12] = W * ((1.0f - fSx) / 2.0f + afPan[0]);
    m_mViewToScreen[13] = H * ((1.0f - fSy) / 2.0f + afPan[1]);
    m_mScreenToView = m_mViewToScreen;
    m_mScreenToView.Invert();
    // Lets mouseMoveEvent turn a pixel movement into view units without the matrix's translation.
    m_vecPixelsPerUnit = OxaVec3(L * fWx, L * fWy, L);
}

// The pending delta is dropped too, otherwise the next UpdateViewTransform would zoom away from 1
// again.
void COptimalMeshWidget::ResetNavigation()
{
    m_sState.m_fZoom = 1.0f;
    m_sState.m_fZoomDelta = 0.0f;
    m_sState.m_vecPan[0] = 0.0f;
    m_sState.m_vecPan[1] = 0.0f;
}

OxaVec3 COptimalMeshWidget::ToScreen(const OxaVec3& vecView) const
{
    return TransformPointByMatrix4(vecView, m_mViewToScreen);
}

OxaVec3 COptimalMeshWidget::ToView(const OxaVec3& vecScreen) const
{
    return TransformPointByMatrix4(vecScreen, m_mScreenToView);
}

// The leading :: selects the free function, since the member of the same name hides it. Without a
// material the aspect falls back to 1.
void COptimalMeshWidget::UpdateStraighten()
{
    ::UpdateStraighten(m_sState, m_sState.m_pMaterial != nullptr ? CutoutTextureAspect(m_sState.m_pMaterial) : 1.0f);
}

OxaVec3 COptimalMeshWidget::StraightenedToTexture(float fU, float fV) const
{
    return ::StraightenedToTexture(m_sState, fU, fV);
}

bool COptimalMeshWidget::FindUVWarnings(std::vector<int>* pFlagged) const
{
    return ::FindUVWarnings(m_sState, pFlagged);
}

// Must run before the selection flags are indexed alongside points or anchors. When a count
// differs, that whole list is deselected, because old flags could no longer be matched to their
// entries.
void COptimalMeshWidget::SizeSelections()
{
    if (m_sState.m_vecSelectedPoints.size() != m_sState.m_vecPoints.size())
        m_sState.m_vecSelectedPoints.assign(m_sState.m_vecPoints.size(), false);
    if (m_sState.m_vecSelectedAnchors.size() != m_sState.m_vecAnchors.size())
        m_sState.m_vecSelectedAnchors.assign(m_sState.m_vecAnchors.size(), false);
}

// Stores the first handle within reach, so the lowest index wins when several overlap and the
// pivot comes before the other points. m_nActivePoint indexes the five straighten handles in mode
// 0 and m_vecPoints in the other modes; -1 means nothing was hit.
void COptimalMeshWidget::HitTest(const OxaVec3& vecMouse, bool bBrush)
{
    const float fRatio = PixelRatio();
    const float fBrush = BrushRadius();
    SCutoutEditorState& s = m_sState;
    if (s.m_eMode == 0)
    {
        s.m_nActivePoint = -1;
        for (int i = 0; i < 5; ++i)
        {
            const float fRadius = (i == 0 ? c_fPivotRadius : c_fPointRadius) * fRatio;
            if (CutoutPixelDistance(ToScreen(s.m_avStraighten[i]), vecMouse) < fRadius)
            {
                s.m_nActivePoint = i;
                break;
            }
        }
        // Mode 0 leaves m_nActiveAnchor as it was.
        return;
    }
    s.m_nActivePoint = -1;
    for (size_t i = 0; i < s.m_vecPoints.size(); ++i)
    {
        float fRadius = (i == 0 ? c_fPivotRadius : c_fPointRadius) * fRatio;
        if (bBrush && s.m_eMode == 3)
            fRadius = fBrush;
        if (CutoutPixelDistance(ToScreen(s.m_vecPoints[i]), vecMouse) < fRadius)
        {
            s.m_nActivePoint = int(i);
            break;
        }
    }
    s.m_nActiveAnchor = -1;
    // Mode 7 erases anchors, so the reach is the brush and not the small handle.
    const float fAnchorRadius = s.m_eMode == 7 ? fBrush : c_fAnchorRadius * fRatio;
    for (size_t i = 0; i < s.m_vecAnchors.size(); ++i)
    {
        if (CutoutPixelDistance(ToScreen(s.m_vecAnchors[i]), vecMouse) < fAnchorRadius)
        {
            s.m_nActiveAnchor = int(i);
            break;
        }
    }
}

// Needs a valid m_nActiveAnchor, which mousePressEvent checks before the call.
void COptimalMeshWidget::ShowAnchorMenu(const QPoint& ptGlobal)
{
    SCutoutEditorState& s = m_sState;
    // Anchors take two consecutive entries, so entries 4 and 5 both belong to anchor 2. Ids and
    // sides have one entry per anchor.
    const size_t nAnchor = size_t(s.m_nActiveAnchor / 2);
    const int nId = nAnchor < s.m_vecAnchorIds.size() ? s.m_vecAnchorIds[nAnchor] : 1;
    const int nSide = nAnchor < s.m_vecAnchorSides.size() ? s.m_vecAnchorSides[nAnchor] : 0;
    QMenu menu(this);
    QMenu* pIds = menu.addMenu("ID");
    QMenu* pSides = menu.addMenu("Side");
    for (int i = 1; i <= 5; ++i)
    {
        QAction* pAction = pIds->addAction(QString::number(i));
        pAction->setCheckable(true);
        pAction->setChecked(i == nId);
        pAction->setData(i);
    }
    const char* aszSides[3] = {"Automatic", "Left", "Right"};
    for (int i = 0; i < 3; ++i)
    {
        QAction* pAction = pSides->addAction(aszSides[i]);
        pAction->setCheckable(true);
        pAction->setChecked(i == nSide);
        // Sides are stored as 100 to 102 and ids as 1 to 5, so the single number from the chosen
        // action tells which list it belongs to.
        pAction->setData(100 + i);
    }
    QAction* pChosen = menu.exec(ptGlobal);
    // The menu was closed without a choice.
    if (pChosen == nullptr)
        return;
    const int nData = pChosen->data().toInt();
    // The lists may be shorter than the anchors after reading a model file; they grow to hold the choice.
    if (s.m_vecAnchorIds.size() <= nAnchor)
        s.m_vecAnchorIds.resize(nAnchor + 1, 1);
    if (s.m_vecAnchorSides.size() <= nAnchor)
        s.m_vecAnchorSides.resize(nAnchor + 1, 0);
    if (nData >= 100)
        s.m_vecAnchorSides[nAnchor] = nData - 100;
    else
        s.m_vecAnchorIds[nAnchor] = nData;
    emit PivotMoved();
}

void COptimalMeshWidget::ShowCopyMenu(const QPoint& ptGlobal)
{
    QMenu menu(this);
    QAction* pPivot = menu.addAction("Copy pivot from High");
    QAction* pStraighten = menu.addAction("Copy straighten from High");
    QAction* pChosen = menu.exec(ptGlobal);
    // Without a high LOD the menu still opens, but choosing an entry changes nothing.
    SMeshLod* pHigh = m_sState.m_pHighLod;
    if (pChosen == nullptr || pHigh == nullptr)
        return;
    if (pChosen == pPivot)
    {
        // The pivot is entry 0, so an empty list first needs an entry to receive it.
        if (m_sState.m_vecPoints.empty())
            m_sState.m_vecPoints.push_back(OxaVec3());
        m_sState.m_vecPoints[0].x = pHigh->PivotX;
        m_sState.m_vecPoints[0].y = pHigh->PivotY;
    }
    else if (pChosen == pStraighten)
    {
        for (int i = 0; i < 4; ++i)
            m_sState.m_avStraighten[i] = OxaVec3(pHigh->Straighten.Points[i].x, pHigh->Straighten.Points[i].y, 0.0f);
        m_sState.m_avStraighten[4] = OxaVec3(pHigh->Straighten.Amount, pHigh->Straighten.Offset, 0.0f);
    }
    emit PivotMoved();
}

// Acts on the handle that the last hit test found; it does not test again itself.
void COptimalMeshWidget::mousePressEvent(QMouseEvent* pEvent)
{
    SCutoutEditorState& s = m_sState;
    const OxaVec3 vecMouse = ToViewPixels(pEvent->position());
    s.m_vecMouseLast = vecMouse;
    s.m_vecMouseDown = vecMouse;
    const OxaVec3 p = ToView(vecMouse);
    const float fRatio = PixelRatio();

    if (pEvent->button() == Qt::RightButton)
    {
        // An anchor under the mouse takes precedence; the copy menu is offered in modes 0 to 2
        // when no anchor is active.
        if (s.m_nActiveAnchor >= 0 && size_t(s.m_nActiveAnchor) < s.m_vecAnchors.size())
            ShowAnchorMenu(pEvent->globalPosition().toPoint());
        else if (s.m_eMode >= 0 && s.m_eMode <= 2)
            ShowCopyMenu(pEvent->globalPosition().toPoint());
    }
    else if (pEvent->button() == Qt::LeftButton &&
             (pEvent->buttons() & ~(Qt::LeftButton | Qt::RightButton)) == Qt::NoButton)
    {
        // Reached only when no button besides left and right is held, since such a combination
        // navigates in mouseMoveEvent.
        switch (s.m_eMode)
        {
        case 0:
            if (s.m_nActivePoint >= 0 && s.m_nActivePoint < 5)
                s.m_bDragging = true;
            break;
        // Dragging starts even over empty space: mode 1 may be opening a selection rectangle, and
        // mode 3 erases whatever the brush meets as the mouse moves.
        case 1:
        case 3:
            s.m_bDragging = true;
            break;
        // A press on an existing point grabs it. Elsewhere it adds one, unless an anchor is within
        // reach or the position is outside the square, and the new point is dragged at once.
        case 2: {
            if (s.m_nActivePoint >= 0 && size_t(s.m_nActivePoint) < s.m_vecPoints.size())
            {
                s.m_bDragging = true;
                break;
            }
            const bool bNearAnchor = std::any_of(s.m_vecAnchors.begin(), s.m_vecAnchors.end(), [&](const OxaVec3& a) {
                return CutoutPixelDistance(ToScreen(a), vecMouse) < c_fAnchorRadius * fRatio;
            });
            if (bNearAnchor || !InsideCutoutSquare(p))
                break;
            s.m_vecPoints.push_back(ClampToCutoutSquare(OxaVec3(p.x, p.y, 0.0f)));
            s.m_nActivePoint = int(s.m_vecPoints.size()) - 1;
            s.m_bDragging = true;
            emit PivotMoved();
            break;
        }
        case 4:
        case 5:
            // Start and end are the same here, so a click without movement paints too.
            PaintMask(s.m_eMode == 5, vecMouse, vecMouse);
            s.m_bDragging = true;
            break;
        case 8:
        case 9:
            PaintStroke(vecMouse, vecMouse);
            s.m_bDragging = true;
            break;
        case 6: {
            if (!InsideCutoutSquare(p))
                break;
            if (s.m_nActiveAnchor >= 0 && size_t(s.m_nActiveAnchor) < s.m_vecAnchors.size())
            {
                s.m_bDragAnchor = true;
                break;
            }
            // A press too close to a point adds no anchor, so handles do not start on top of one
            // another.
            const bool bNearPoint = std::any_of(s.m_vecPoints.begin(), s.m_vecPoints.end(), [&](const OxaVec3& q) {
                return CutoutPixelDistance(ToScreen(q), vecMouse) < c_fPointRadius * fRatio;
            });
            if (bNearPoint)
                break;
            const OxaVec3 vecFirst(p.x, p.y, 0.0f);
            OxaVec3 vecSecond = vecFirst;
            const OxaVec3 vecPivot = s.m_vecPoints.empty() ? OxaVec3() : s.m_vecPoints[0];
            const OxaVec3 vecDir(vecFirst.x - vecPivot.x, vecFirst.y - vecPivot.y, 0.0f);
            const float fLength = vecDir.Length();
            // The second entry lies 0.05 further out on the line from the pivot: pivot (0.5, 0.25)
            // and a press at (0.5, 0.75) give (0.5, 0.8). At zero length there is no direction and
            // both entries coincide.
            if (fLength > 0.0f)
                vecSecond = vecFirst + vecDir * (0.05f / fLength);
            // Bringing both lists to the current number of anchors first makes the entries pushed
            // below land at the new anchor's index.
            s.m_vecAnchorIds.resize(s.m_vecAnchors.size() / 2, 1);
            s.m_vecAnchorSides.resize(s.m_vecAnchors.size() / 2, 0);
            s.m_vecAnchors.push_back(vecFirst);
            s.m_vecAnchors.push_back(vecSecond);
            s.m_vecAnchorIds.push_back(1);
            s.m_vecAnchorSides.push_back(0);
            // The first entry of the new pair becomes active, so continuing the drag moves both.
            s.m_nActiveAnchor = int(s.m_vecAnchors.size()) - 2;
            s.m_bDragAnchor = true;
            emit PivotMoved();
            break;
        }
        case 7:
            // Pressing only arms the eraser; anchors are removed in mouseMoveEvent.
            s.m_bDragAnchor = true;
            break;
        default:
            break;
        }
    }
    update();
    pEvent->accept();
}

void COptimalMeshWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    SCutoutEditorState& s = m_sState;
    setCursor(Qt::ArrowCursor);
    const OxaVec3 vecMouse = ToViewPixels(pEvent->position());
    const OxaVec3 d = vecMouse - s.m_vecMouseLast;
    const Qt::MouseButtons buttons = pEvent->buttons();

    // With a further button held, such as the middle one, dragging navigates: together with the
    // left button it zooms, otherwise it pans.
    if ((buttons & ~(Qt::LeftButton | Qt::RightButton)) != Qt::NoButton)
    {
        if (buttons & Qt::LeftButton)
        {
            setCursor(Qt::SizeVerCursor);
            // y points upwards, so moving up 50 device pixels adds -0.5, or 0.5 with reversed
            // zooming. The change waits for UpdateViewTransform.
            s.m_fZoomDelta += (g_bReverseZooming ? 0.01f : -0.01f) * d.y;
        }
        else
        {
            setCursor(Qt::SizeAllCursor);
            const float fSign = g_bReversePanning ? -1.0f : 1.0f;
            // The pan is a fraction of the view, so 40 pixels in a width of 800 add 0.05. The
            // minimum of 1 avoids dividing by zero in an empty view.
            const float W = std::max(1.0f, ViewWidth());
            const float H = std::max(1.0f, ViewHeight());
            s.m_vecPan[0] += d.x * fSign / W;
            s.m_vecPan[1] += d.y * fSign / H;
        }
    }
    else
    {
        const OxaVec3 q = ToView(vecMouse);
        // The stored indices are checked against the current sizes because the lists can change
        // after the hit test.
        const bool bActivePoint = s.m_nActivePoint >= 0 && size_t(s.m_nActivePoint) < s.m_vecPoints.size();
        const bool bActiveAnchor = s.m_nActiveAnchor >= 0 && size_t(s.m_nActiveAnchor) < s.m_vecAnchors.size();
        if ((s.m_eMode == 4 || s.m_eMode == 5) && s.m_bDragging)
            PaintMask(s.m_eMode == 5, s.m_vecMouseLast, vecMouse);
        else if ((s.m_eMode == 8 || s.m_eMode == 9) && s.m_bDragging)
            PaintStroke(s.m_vecMouseLast, vecMouse);
        else if (s.m_eMode == 2 && s.m_bDragging)
        {
            if (bActivePoint)
            {
                s.m_vecPoints[size_t(s.m_nActivePoint)] = ClampToCutoutSquare(OxaVec3(q.x, q.y, 0.0f));
                emit PivotMoved();
            }
        }
        else if (s.m_eMode == 6 && s.m_bDragAnchor)
        {
            if (bActiveAnchor)
            {
                const size_t nEntry = size_t(s.m_nActiveAnchor);
                const OxaVec3 vecTarget(q.x, q.y, 0.0f);
                // Odd entries are second ones and move alone; a first entry takes its partner
                // along, keeping the pair's direction and length.
                if (nEntry % 2 == 1)
                    s.m_vecAnchors[nEntry] = vecTarget;
                else
                {
                    const OxaVec3 vecOffset = vecTarget - s.m_vecAnchors[nEntry];
                    s.m_vecAnchors[nEntry] = vecTarget;
                    if (nEntry + 1 < s.m_vecAnchors.size())
                        s.m_vecAnchors[nEntry + 1] = s.m_vecAnchors[nEntry + 1] + vecOffset;
                }
                emit PivotMoved();
            }
        }
        else if (s.m_eMode == 1 && s.m_bDragging)
        {
            // With no active handle the drag is a selection rectangle, which is evaluated on
            // release.
            if (bActivePoint || bActiveAnchor)
            {
                SizeSelections();
                // At 800 pixels per unit a movement of 40 pixels is 0.05. A zero scale gives no
                // movement instead of a division by zero.
                const float fDx = m_vecPixelsPerUnit.x != 0.0f ? d.x / m_vecPixelsPerUnit.x : 0.0f;
                const float fDy = m_vecPixelsPerUnit.y != 0.0f ? d.y / m_vecPixelsPerUnit.y : 0.0f;
                for (size_t i = 0; i < s.m_vecPoints.size(); ++i)
                    if (s.m_vecSelectedPoints[i])
                        s.m_vecPoints[i] = ClampToCutoutSquare(
                            OxaVec3(s.m_vecPoints[i].x + fDx, s.m_vecPoints[i].y + fDy, s.m_vecPoints[i].z));
                for (size_t i = 0; i < s.m_vecAnchors.size(); ++i)
                {
                    // A second entry follows its selected first entry, or moves alone when only it is selected.
                    const bool bMoves = i % 2 == 0 ? bool(s.m_vecSelectedAnchors[i])
                                                   : s.m_vecSelectedAnchors[i - 1] || s.m_vecSelectedAnchors[i];
                    if (bMoves)
                    {
                        s.m_vecAnchors[i].x += fDx;
                        s.m_vecAnchors[i].y += fDy;
                    }
                }
                emit PivotMoved();
            }
        }
        else if (s.m_eMode == 0 && s.m_bDragging && s.m_nActivePoint >= 0 && s.m_nActivePoint < 5)
        {
            OxaVec3* av = s.m_avStraighten;
            const int k = s.m_nActivePoint;
            const OxaVec3 vecTarget(q.x, q.y, 0.0f);
            const bool bAlt = g_pSysApp != nullptr && g_pSysApp->IsAltDown();
            if (k == 0)
            {
                // Moving the start carries the other curve points along unless Alt is held. Handle
                // 4 follows in both cases.
                const OxaVec3 vecOffset = vecTarget - av[0];
                av[0] = vecTarget;
                if (!bAlt)
                    for (int i = 1; i <= 3; ++i)
                        av[i] = av[i] + vecOffset;
                av[4] = av[4] + vecOffset;
            }
            else if (k == 3 && !bAlt)
            {
                // Rotating and scaling the curve about its start, in view pixels so that the texture's aspect
                // does not skew it.
                const OxaVec3 c = ToScreen(av[0]);
                const OxaVec3 vecOld = ToScreen(av[3]) - c;
                const OxaVec3 vecNew = vecMouse - c;
                const float fOld = std::sqrt(vecOld.x * vecOld.x + vecOld.y * vecOld.y);
                const float fNew = std::sqrt(vecNew.x * vecNew.x + vecNew.y * vecNew.y);
                // With the end exactly on the start there is no old direction or length to compare
                // with, so the other handles stay put.
                if (fOld > 0.0f)
                {
                    // Cross and dot product give the signed angle. From (100, 0) to (0, 200) it is
                    // 90 degrees with scale 2, so a handle at (50, 0) from the start goes to (0,
                    // 100).
                    const float fAngle = std::atan2(vecOld.x * vecNew.y - vecOld.y * vecNew.x,
                                                    vecOld.x * vecNew.x + vecOld.y * vecNew.y);
                    const float fScale = fNew / fOld;
                    const float fCos = std::cos(fAngle) * fScale;
                    const float fSin = std::sin(fAngle) * fScale;
                    for (int i : {1, 2, 4})
                    {
                        const OxaVec3 r = ToScreen(av[i]) - c;
                        const OxaVec3 vecTurned(c.x + r.x * fCos - r.y * fSin, c.y + r.x * fSin + r.y * fCos, 0.0f);
                        const OxaVec3 vecBack = ToView(vecTurned);
                        av[i] = OxaVec3(vecBack.x, vecBack.y, 0.0f);
                    }
                }
                // Must come after the loop's inputs were taken, as the old end defines the angle
                // and scale.
                av[3] = vecTarget;
            }
            else
                av[k] = vecTarget;
            emit CenterMoved();
        }

        // No hit test during a drag, so a grabbed handle stays active when the mouse crosses
        // others. Mode 3 keeps testing because its brush has to find new points, and mode 6 is
        // checked separately since it drags with m_bDragAnchor.
        if (!s.m_bDragging || s.m_eMode == 3)
        {
            if (!(s.m_eMode == 6 && s.m_bDragAnchor))
                HitTest(vecMouse, s.m_eMode == 3 || s.m_eMode == 7);
        }
        // The index must be above 0, which protects the pivot from the eraser. One point at most
        // goes per move event.
        if (s.m_eMode == 3 && s.m_bDragging && s.m_nActivePoint > 0 && size_t(s.m_nActivePoint) < s.m_vecPoints.size())
        {
            s.m_vecPoints.erase(s.m_vecPoints.begin() + s.m_nActivePoint);
            s.m_nActivePoint = -1;
            emit PivotMoved();
        }
        else if (s.m_eMode == 7 && s.m_bDragAnchor && s.m_nActiveAnchor >= 0 &&
                 size_t(s.m_nActiveAnchor) < s.m_vecAnchors.size() && s.m_nActiveAnchor % 2 == 0)
        {
            const size_t nAnchor = size_t(s.m_nActiveAnchor / 2);
            // Removes both entries of the pair, for anchor 1 entries 2 and 3. The minimum keeps
            // the range valid if the last entry has no partner.
            s.m_vecAnchors.erase(s.m_vecAnchors.begin() + long(2 * nAnchor),
                                 s.m_vecAnchors.begin() + long(std::min(2 * nAnchor + 2, s.m_vecAnchors.size())));
            // Id and side are removed at the same index so that later anchors keep theirs; either
            // list may be too short to hold one.
            if (nAnchor < s.m_vecAnchorIds.size())
                s.m_vecAnchorIds.erase(s.m_vecAnchorIds.begin() + long(nAnchor));
            if (nAnchor < s.m_vecAnchorSides.size())
                s.m_vecAnchorSides.erase(s.m_vecAnchorSides.begin() + long(nAnchor));
            s.m_nActiveAnchor = -1;
            emit PivotMoved();
        }
    }
    // Updated last, because the movement and the painted segments above start from the previous
    // position.
    s.m_vecMouseLast = OxaVec3(vecMouse.x, vecMouse.y, 0.0f);
    update();
    pEvent->accept();
}

void COptimalMeshWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    SCutoutEditorState& s = m_sState;
    // A mode 1 drag that held no handle was a rectangle, and it replaces the previous selection.
    if (s.m_eMode == 1 && s.m_bDragging && s.m_nActivePoint < 0 && s.m_nActiveAnchor < 0)
    {
        s.m_vecSelectedPoints.assign(s.m_vecPoints.size(), false);
        s.m_vecSelectedAnchors.assign(s.m_vecAnchors.size(), false);
        OxaBox box;
        // The corners get z -1 and 1 to give the box depth: the strict comparisons below would
        // reject points at z 0 in a flat box. A click without movement has no width either, so it
        // just clears the selection.
        box.ExpandToInclude(OxaVec3(s.m_vecMouseDown.x, s.m_vecMouseDown.y, -1.0f));
        box.ExpandToInclude(OxaVec3(s.m_vecMouseLast.x, s.m_vecMouseLast.y, 1.0f));
        box.TransformByMatrix4(m_mScreenToView);
        auto inside = [&](const OxaVec3& p) {
            return p.x > box.m_vecMin.x && p.x < box.m_vecMax.x && p.y > box.m_vecMin.y && p.y < box.m_vecMax.y &&
                   p.z > box.m_vecMin.z && p.z < box.m_vecMax.z;
        };
        for (size_t i = 0; i < s.m_vecPoints.size(); ++i)
            s.m_vecSelectedPoints[i] = inside(s.m_vecPoints[i]);
        for (size_t i = 0; i < s.m_vecAnchors.size(); ++i)
            s.m_vecSelectedAnchors[i] = inside(s.m_vecAnchors[i]);
    }
    if (s.m_eMode == 8 || s.m_eMode == 9)
    {
        // The weights gathered during a stroke are applied once, on release, and then cleared so
        // that the next stroke starts empty.
        if (!s.m_vecStrokeWeights.empty())
            ApplyStroke();
        s.m_vecStrokeWeights.clear();
        s.m_bColorChanged = true;
    }
    s.m_bDragging = false;
    s.m_bDragAnchor = false;
    update();
    pEvent->accept();
}

void COptimalMeshWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        ResetNavigation();
    update();
    pEvent->accept();
}

void COptimalMeshWidget::wheelEvent(QWheelEvent* pEvent)
{
    // An ordinary wheel notch is 120, giving -0.12, so turning away from the user zooms out.
    // Several events add up until UpdateViewTransform runs.
    m_sState.m_fZoomDelta += -0.001f * static_cast<float>(pEvent->angleDelta().y());
    update();
    pEvent->accept();
}

// Frames the selected points; selected anchors are not counted.
void COptimalMeshWidget::FrameSelection()
{
    SizeSelections();
    OxaBox box;
    for (size_t i = 0; i < m_sState.m_vecPoints.size(); ++i)
        if (m_sState.m_vecSelectedPoints[i])
            box.ExpandToInclude(m_sState.m_vecPoints[i]);
    const OxaVec3 vecExtent = box.IsValid() ? box.m_vecMax - box.m_vecMin : OxaVec3();
    const float fDiagonal2 = vecExtent.x * vecExtent.x + vecExtent.y * vecExtent.y + vecExtent.z * vecExtent.z;
    // Compares the squared diagonal, so a selection under about 0.03 units, such as a single
    // point, resets the view instead of zooming in extremely.
    if (!box.IsValid() || fDiagonal2 <= 0.001f)
    {
        ResetNavigation();
        return;
    }
    float fSx = 1.0f;
    float fSy = 1.0f;
    FittedSize(ViewAspect(), fSx, fSy);
    const OxaVec3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    m_sState.m_fZoom = 1.0f;
    const float fLonger = std::max(vecExtent.x * fSx, vecExtent.y * fSy);
    // Makes the longer side fill 0.9 of the view: for an extent of 0.5 with fSx 1 the delta is
    // 0.8, and zoom 1.8 times 0.5 is 0.9.
    m_sState.m_fZoomDelta = fLonger > 0.0f ? 0.9f / fLonger - 1.0f : 0.0f;
    // At zoom 1 this pan puts the box's centre in the middle of the view, and the later zoom about
    // that middle keeps it there.
    m_sState.m_vecPan[0] = (0.5f - vecCentre.x) * fSx;
    m_sState.m_vecPan[1] = (0.5f - vecCentre.y) * fSy;
    // The matrices for zoom 1 at once, so that the next paint zooms about the box's centre.
    const float fPending = m_sState.m_fZoomDelta;
    m_sState.m_fZoomDelta = 0.0f;
    UpdateViewTransform();
    m_sState.m_fZoomDelta = fPending;
}

void COptimalMeshWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_A)
        ResetNavigation();
    else if (pEvent->key() == Qt::Key_Z)
        FrameSelection();
    else
    {
        // An ignored key event is passed on by Qt to the parent widget, so shortcuts handled there
        // keep working.
        pEvent->ignore();
        return;
    }
    update();
    pEvent->accept();
}
