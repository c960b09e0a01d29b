#pragma once
// CDisplaySystemWidget: the OpenGL view widget that hosts a display system and owns it (deleting the view deletes
// the display system). It hands the display system its GL life cycle (OnGraphicsReady then InitGraphics, Resize,
// and per paint the viewport, scissor box and clear before Draw), its mouse input as mouse states (y from the
// bottom edge, whole device pixels), and its key, drop, drag-move, leave and focus events through the display
// system's CQtGuiLayer when it has one. Drags are accepted only when they offer one of the asset formats.
// GLEW comes first: the widget header brings gl.h, which must follow it.
#include <GL/glew.h>

#include "oxacommon/OxaMouseState.h"

#include <QOpenGLWidget>

class OxaDisplaySystem;
class CQtGuiLayer;

class CDisplaySystemWidget : public QOpenGLWidget
{
        Q_OBJECT

    public:
        // Drawable width and height in device pixels of the view being painted, set at every paint; 0 while none
        // was set. A display system sets GL viewports and scissor boxes only while both are non-zero.
        static int ms_nDrawableWidth;
        static int ms_nDrawableHeight;

        static bool HasDrawableSize() { return ms_nDrawableWidth != 0 && ms_nDrawableHeight != 0; }

        // Takes the display system over.
        CDisplaySystemWidget(OxaDisplaySystem* pDisplaySystem, QWidget* pParent = nullptr);
        ~CDisplaySystemWidget() override;
        CDisplaySystemWidget(const CDisplaySystemWidget&) = delete;
        CDisplaySystemWidget& operator=(const CDisplaySystemWidget&) = delete;

        OxaDisplaySystem* GetDisplaySystem() const { return m_pDisplaySystem; }
        const SMouseState& GetMouseState() const { return m_mouseState.GetRecord(); }

        // Resize hands the GL size in device pixels (on) or in widget units (off). On at construction.
        bool m_bGlSizeInDevicePixels = true;
        // Mouse positions are scaled to device pixels (on) or kept in widget units (off). On at construction.
        bool m_bScaleMousePositions = true;
        // The generation editor's behaviour: positions to the nearest whole pixel, MouseMove only when the
        // position changed, and a move that asks for a redraw invalidates the generation instead of repainting.
        bool m_bGenerationEditorMode = false;

        // The MIME formats of the assets that can be dropped on a view.
        static bool IsAcceptedDrag(const class QMimeData* pData);

    protected:
        void initializeGL() override;
        void resizeGL(int nWidth, int nHeight) override;
        void paintGL() override;

        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;
        void keyReleaseEvent(QKeyEvent* pEvent) override;
        // Tab and Shift+Tab are keys of the view (they cycle the edit modes), not a move of the keyboard focus.
        bool focusNextPrevChild(bool /*bNext*/) override { return false; }
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        void dragMoveEvent(QDragMoveEvent* pEvent) override;
        void dropEvent(QDropEvent* pEvent) override;
        void leaveEvent(QEvent* pEvent) override;
        void focusInEvent(QFocusEvent* pEvent) override;
        void focusOutEvent(QFocusEvent* pEvent) override;

    private:
        CQtGuiLayer* GetGuiLayer() const;
        // Fills the mouse state's position from a widget position; answers it.
        OxaVec2 SetMousePosition(const QPointF& ptPosition);
        // The held-button bit and the event's button code for a Qt button; false for other buttons.
        bool SetMouseButton(Qt::MouseButton eButton, bool bDown, bool bChangeHeld);

        OxaDisplaySystem* m_pDisplaySystem;
        OxaMouseState m_mouseState;
        OxaVec2 m_vecLastPosition;
        bool m_bHasLastPosition = false;
        bool m_bPainting = false;
};
