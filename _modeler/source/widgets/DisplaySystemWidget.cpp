#include <GL/glew.h>

#include "widgets/DisplaySystemWidget.h"

#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "widgets/QtGuiLayer.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

int CDisplaySystemWidget::ms_nDrawableWidth = 0;
int CDisplaySystemWidget::ms_nDrawableHeight = 0;

CDisplaySystemWidget::CDisplaySystemWidget(OxaDisplaySystem* pDisplaySystem, QWidget* pParent)
    : QOpenGLWidget(pParent), m_pDisplaySystem(pDisplaySystem)
{
    // Qt would clear the frame before every paint; a view that declines to draw (see paintGL) keeps its last one.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
}

CDisplaySystemWidget::~CDisplaySystemWidget()
{
    // The display system frees its GL objects with this view's context current.
    const bool bCurrent = context() != nullptr;
    if (bCurrent)
        makeCurrent();
    if (m_pDisplaySystem != nullptr && bCurrent)
        m_pDisplaySystem->ReleaseViewGraphics();
    delete m_pDisplaySystem;
    m_pDisplaySystem = nullptr;
    if (bCurrent)
        doneCurrent();
}

bool CDisplaySystemWidget::IsAcceptedDrag(const QMimeData* pData)
{
    if (pData == nullptr)
        return false;
    for (const char* szFormat : {"GV_ColorSet", "GV_Material", "GV_Mesh", "GV_Roughness", "GV_Mask"})
        if (pData->hasFormat(szFormat))
            return true;
    return false;
}

CQtGuiLayer* CDisplaySystemWidget::GetGuiLayer() const
{
    return dynamic_cast<CQtGuiLayer*>(m_pDisplaySystem);
}

namespace
{
// Every view draws through GLEW's entry points. They hold for the whole process (the views share one context
// family), so the first view to come up loads them; a later view finds them loaded.
void LoadGlEntryPoints()
{
    if (glCreateShader != nullptr && glGenFramebuffers != nullptr)
        return;
    glewExperimental = GL_TRUE;
    glewInit();
    // GLEW's set-up may leave an error flag behind (its extension probe); the views' own checks start clean.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}
} // namespace

void CDisplaySystemWidget::initializeGL()
{
    LoadGlEntryPoints();
    // The generation editor follows the pointer without a button held too (hover, message icons, cursors).
    if (m_bGenerationEditorMode)
        setMouseTracking(true);
    if (m_pDisplaySystem == nullptr)
        return;
    m_pDisplaySystem->OnGraphicsReady();
    m_pDisplaySystem->InitGraphics();
}

void CDisplaySystemWidget::resizeGL(int nWidth, int nHeight)
{
    if (m_pDisplaySystem == nullptr)
        return;
    if (m_bGlSizeInDevicePixels)
    {
        const double dRatio = devicePixelRatioF();
        nWidth = static_cast<int>(std::lround(nWidth * dRatio));
        nHeight = static_cast<int>(std::lround(nHeight * dRatio));
    }
    m_pDisplaySystem->Resize(nWidth, nHeight);
}

void CDisplaySystemWidget::paintGL()
{
    // A paint asked for while the display system draws (it may process events) would draw into the frame
    // being built.
    if (m_bPainting || m_pDisplaySystem == nullptr)
        return;
    // While an export runs, its progress window processes events and the export draws its own pictures with the
    // views' context; the views draw nothing then and keep the picture they last drew rather than a cleared one.
    if (g_pSysApp != nullptr && g_pSysApp->IsExportProgressShown())
        return;
    m_bPainting = true;
    const double dRatio = devicePixelRatioF();
    ms_nDrawableWidth = static_cast<int>(std::lround(width() * dRatio));
    ms_nDrawableHeight = static_cast<int>(std::lround(height() * dRatio));
    int nWidth = 0;
    int nHeight = 0;
    m_pDisplaySystem->GetSize(nWidth, nHeight);
    glViewport(0, 0, nWidth, nHeight);
    glScissor(0, 0, nWidth, nHeight);
    if (!m_pDisplaySystem->ClearsOwnBackground())
    {
        const OxaVec4 color = m_pDisplaySystem->GetClearColor();
        glClearColor(color.x, color.y, color.z, color.w);
        glClear(m_pDisplaySystem->GetClearMask());
    }
    m_pDisplaySystem->Draw();
    m_bPainting = false;
}

OxaVec2 CDisplaySystemWidget::SetMousePosition(const QPointF& ptPosition)
{
    const double dScale = m_bScaleMousePositions ? devicePixelRatioF() : 1.0;
    const double dHeight = (rect().bottom() - rect().top() + 1) * dScale;
    double dX = ptPosition.x() * dScale;
    double dY = ptPosition.y() * dScale;
    if (m_bGenerationEditorMode)
    {
        dX = std::round(dX);
        dY = std::round(dY);
    }
    else
    {
        dX = std::floor(dX);
        dY = std::floor(dY);
    }
    SMouseState& state = m_mouseState.GetRecord();
    state.vecPosition = OxaVec2(static_cast<float>(dX), static_cast<float>(std::round(dHeight) - dY));
    return state.vecPosition;
}

bool CDisplaySystemWidget::SetMouseButton(Qt::MouseButton eButton, bool bDown, bool bChangeHeld)
{
    SMouseState& state = m_mouseState.GetRecord();
    bool* pHeld = nullptr;
    switch (eButton)
    {
        case Qt::LeftButton:
            state.nButton = SMouseState::eButtonLeft;
            pHeld = &state.bLeftDown;
            break;
        case Qt::MiddleButton:
            state.nButton = SMouseState::eButtonMiddle;
            pHeld = &state.bMiddleDown;
            break;
        case Qt::RightButton:
            state.nButton = SMouseState::eButtonRight;
            pHeld = &state.bRightDown;
            break;
        default:
            return false;
    }
    if (bChangeHeld)
        *pHeld = bDown;
    return true;
}

void CDisplaySystemWidget::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr || !SetMouseButton(pEvent->button(), true, true))
        return;
    m_vecLastPosition = SetMousePosition(pEvent->position());
    m_bHasLastPosition = true;
    m_pDisplaySystem->MouseDown(m_mouseState);
}

void CDisplaySystemWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr || !SetMouseButton(pEvent->button(), false, true))
        return;
    m_vecLastPosition = SetMousePosition(pEvent->position());
    m_bHasLastPosition = true;
    m_pDisplaySystem->MouseUp(m_mouseState);
}

void CDisplaySystemWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr || !SetMouseButton(pEvent->button(), true, false))
        return;
    m_vecLastPosition = SetMousePosition(pEvent->position());
    m_bHasLastPosition = true;
    m_pDisplaySystem->MouseDoubleClick(m_mouseState);
}

void CDisplaySystemWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr)
        return;
    m_mouseState.GetRecord().nButton = SMouseState::eButtonNone;
    const OxaVec2 vecPosition = SetMousePosition(pEvent->position());
    if (!m_bHasLastPosition)
    {
        m_vecLastPosition = vecPosition;
        m_bHasLastPosition = true;
    }
    const float fDeltaX = vecPosition.x - m_vecLastPosition.x;
    const float fDeltaY = vecPosition.y - m_vecLastPosition.y;
    if (m_bGenerationEditorMode && fDeltaX == 0.0f && fDeltaY == 0.0f)
        return;
    m_vecLastPosition = vecPosition;
    bool bRebase = false;
    const bool bRedraw = m_pDisplaySystem->MouseMove(m_mouseState, bRebase, fDeltaX, fDeltaY);
    // A re-base takes the next position as a fresh start: its delta is zero.
    if (bRebase)
        m_bHasLastPosition = false;
    if (!bRedraw)
        return;
    if (m_bGenerationEditorMode)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->InvalidateGeneration(false, false);
    }
    else
        update();
}

void CDisplaySystemWidget::wheelEvent(QWheelEvent* pEvent)
{
    if (m_pDisplaySystem == nullptr)
        return;
    m_mouseState.GetRecord().nButton = SMouseState::eButtonNone;
    SetMousePosition(pEvent->position());
    m_pDisplaySystem->MouseWheel(m_mouseState, pEvent->angleDelta().y());
    pEvent->accept();
}

void CDisplaySystemWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->KeyPress(pEvent);
}

void CDisplaySystemWidget::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->KeyRelease(pEvent);
}

void CDisplaySystemWidget::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (IsAcceptedDrag(pEvent->mimeData()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CDisplaySystemWidget::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->DragMove(pEvent);
    pEvent->acceptProposedAction();
}

void CDisplaySystemWidget::dropEvent(QDropEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->Drop(pEvent);
    pEvent->acceptProposedAction();
}

void CDisplaySystemWidget::leaveEvent(QEvent* pEvent)
{
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->Leave(pEvent);
    QOpenGLWidget::leaveEvent(pEvent);
}

void CDisplaySystemWidget::focusInEvent(QFocusEvent* pEvent)
{
    QOpenGLWidget::focusInEvent(pEvent);
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->FocusIn(pEvent);
}

void CDisplaySystemWidget::focusOutEvent(QFocusEvent* pEvent)
{
    QOpenGLWidget::focusOutEvent(pEvent);
    if (CQtGuiLayer* pLayer = GetGuiLayer())
        pLayer->FocusOut(pEvent);
}
