#pragma once
// COptimalMeshWidget: the OpenGL view in the middle of the cut-out editor. It owns the editor's state record (points,
// pivot, anchors, straighten curve, mask, colour and section images, brush, built meshes), shows the material's
// texture over a checkerboard, plainly while the straighten curve is edited and straightened through the band in
// every other tool, draws the mesh, points, anchors and overlays over it, and turns mouse, wheel and key input into
// edits of the state for the current tool. Every edit that needs a rebuild announces PivotMoved; a moved straighten
// handle announces CenterMoved.
//
// View pixels are device pixels with the origin at the bottom-left corner and y upwards; marker and hit radii are
// logical pixels multiplied by the device pixel ratio.
// GLEW before any Qt GL header.
#include <GL/glew.h>

#include "mesh_tools/CutoutEditorState.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaTextureText.h"

#include <QOpenGLWidget>

class COptimalMeshWidget : public QOpenGLWidget
{
        Q_OBJECT

    public:
        explicit COptimalMeshWidget(QWidget* pParent = nullptr);
        ~COptimalMeshWidget() override;

        // The editor's state; the dialog reaches it through the view.
        SCutoutEditorState m_sState;

        // GL names of the mask overlay and of the colour or section overlay; 0 until first created.
        unsigned int m_uiMaskTexture = 0;
        unsigned int m_uiColorTexture = 0;
        // View pixels to view space and back (column-major); view pixels per view unit along x, y and the zoom.
        OxaMatrix4 m_mScreenToView;
        OxaMatrix4 m_mViewToScreen;
        OxaVec3 m_vecPixelsPerUnit = OxaVec3(1.0f, 1.0f, 1.0f);
        // Draws the anchor ID labels.
        OxaTextureText m_Text;

        // One mask brush stroke from a to b (view pixels): bKeep sets mask bits, otherwise clears them.
        void PaintMask(bool bKeep, const OxaVec3& a, const OxaVec3& b);
        // Accumulates the brush coverage of a colour or section stroke from a to b into the stroke weights.
        void PaintStroke(const OxaVec3& a, const OxaVec3& b);

        // The straightening for the current material's texture aspect.
        void UpdateStraighten();
        OxaVec3 StraightenedToTexture(float fU, float fV) const;
        bool FindUVWarnings(std::vector<int>* pFlagged = nullptr) const;
        void DrawTextureQuad(bool bForceStraightened);
        void DrawMarker(bool bOutline, float fX, float fY, float fRadius, const float afColor[4]);

        // Device pixels per logical pixel.
        float PixelRatio() const;
        // The brush radius in view pixels.
        float BrushRadius() const;
        // The cells of an n x n image that a brush stamp at c (window device pixels) can touch: the box reaching
        // fReach from c, in view space, cut to the image (first past last when the box lies off it).
        void StampCellRange(const OxaVec3& c, float fReach, size_t n, int& nC0, int& nC1, int& nR0, int& nR1) const;
        // The view size in view pixels.
        float ViewWidth() const;
        float ViewHeight() const;
        // A mouse position (logical, y down) in view pixels.
        OxaVec3 ToViewPixels(const QPointF& ptMouse) const;
        // The aspect of view space: the texture's in tool 0, the band's otherwise.
        float ViewAspect() const;
        // Rebuilds the matrices from zoom, pending zoom change and pan (the start of every paint).
        void UpdateViewTransform();
        // Zoom 1, no pending change, no pan.
        void ResetNavigation();

    signals:
        void PivotMoved();
        void CenterMoved();

    protected:
        void paintGL() override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;

    private:
        // The fitted size of the unit square at zoom 1, as fractions of the view's width and height.
        void FittedSize(float fAspect, float& fSx, float& fSy) const;
        OxaVec3 ToScreen(const OxaVec3& vecView) const;
        OxaVec3 ToView(const OxaVec3& vecScreen) const;
        void HitTest(const OxaVec3& vecMouse, bool bBrush);
        void ShowAnchorMenu(const QPoint& ptGlobal);
        void ShowCopyMenu(const QPoint& ptGlobal);
        void SizeSelections();
        void FrameSelection();
        void ApplyStroke();

        // Paint steps.
        void UpdateOverlayTextures();
        void DrawBackground();
        void DrawStraightenTool();
        void DrawEditing();
        void DrawOtherMeshes();
        void DrawUVWarnings();
        void DrawOverlay(unsigned int uiTexture, const float afColor[4]);
        void DrawBrush();
};
