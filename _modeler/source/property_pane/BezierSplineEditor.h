#pragma once
// CBezierSplineEditor: the drawing and point editing of the curve editor pop-up. It shows one curve of a curve
// property (its profile curve, or its parent-level curve at the current level) over the unit square: grid, the
// curve in the colour of its kind, the tangent lines, the handles and the control points, with the point under the
// pointer lit. A left press on a control point or a handle selects and drags it: end points keep x 0 and 1, inner
// points stay between their neighbours and the two handles of a point stay symmetric. A double-click on the curve
// adds a point, one on an inner point (or Delete) removes it, never below two points. A drawn curve is edited by
// dragging over it, which writes its table. Every change goes through the owner dialog: one undo step at the
// press, the change applied to every open property after each move and once after the release.
// GLEW comes first: the widget header brings gl.h, which must follow it.
#include <GL/glew.h>

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaVector.h"

#include <QOpenGLWidget>
#include <vector>

class CSplineEditorDialog;
class CSplineProperty;
class QPainter;

class CBezierSplineEditor : public QOpenGLWidget
{
        Q_OBJECT

    public:
        // One point the editor draws and picks: a control point or one of its two handles.
        struct SPointRecord
        {
                OxaVec2 m_vecPosition;
                int m_nPoint = 0;      // index of the control point
                int m_nSide = 0;       // 0 the point itself, -1 its incoming handle, +1 its outgoing handle
                bool m_bUnitX = false; // limited to x in [0, 1] (the control points)
                bool m_bSelected = false;
        };

        // Pointer distance, in pixels, within which a point is lit and picked.
        static constexpr float c_fPickPixels = 10.0f;

        explicit CBezierSplineEditor(QWidget* pParent = nullptr);
        ~CBezierSplineEditor() override;

        // Rebuilds the point records from the edited curve (a curve of fewer than two points becomes the flat
        // curve first) and refreshes the dialog's X/Y fields.
        void LoadSpline();
        // Moves the selected point to (t, y) as a drag would, with its undo step and the change applied.
        void SetSelectedPoint(float t, float y);
        // The curve being edited: the profile curve (made when missing) or the parent-level curve of the current
        // level; null without a property.
        OxaBezierSpline* GetEditedCurve();
        // Index of the selected record, -1 when none.
        int GetSelectedRecord() const;
        void DeselectAll();

        // Curve coordinates of a widget position and back, by the view rectangle.
        OxaVec2 ToCurve(const QPointF& ptWidget) const;
        QPointF ToWidget(const OxaVec2& vecCurve) const;
        // The record nearest to the widget position within the pick distance, -1 when none.
        int FindRecordAt(const QPointF& ptWidget) const;
        // Whether the widget position lies within the pick distance above or below the curve.
        bool IsOnCurve(const QPointF& ptWidget);

        // The fields the dialog sets.
        CSplineProperty* m_pProperty = nullptr; // not owned
        bool m_bProfile = false;
        bool m_bParentLevelShift = false; // the property's option 0x40000
        int m_nLevel = 0;
        float m_fResolution = 0.0f;
        bool m_bReadOnly = false;
        float m_fViewLeft = -0.112f;
        float m_fViewRight = 1.112f;
        float m_fViewBottom = -0.1f;
        float m_fViewTop = 1.1f;
        CSplineEditorDialog* m_pDialog = nullptr; // not owned

        std::vector<SPointRecord> m_vecRecords;
        int m_nHoverRecord = -1;

    protected:
        void paintGL() override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;
        void contextMenuEvent(QContextMenuEvent* pEvent) override;
        void leaveEvent(QEvent* pEvent) override;

    private:
        // Moves a record to a curve position within its limits and writes the curve.
        void MoveRecord(int nRecord, OxaVec2 vecTo);
        // Writes the control points into the edited curve, then reloads the records keeping the selection.
        void WritePoints(const std::vector<OxaBezierControlPoint>& vecPoints, int nSelectPoint, int nSelectSide);
        // Writes the drawing between two curve positions into the drawn curve's table.
        void DrawStroke(OxaVec2 vecFrom, OxaVec2 vecTo);
        void InsertPointAt(float x);
        void RemovePoint(int nPoint);
        // Tells the dialog the change and whether the curve is custom now.
        void ApplyChange();
        void RecordUndo();
        // Shows the selected point in the dialog's X/Y fields (disabled without one).
        void ShowSelection();
        void PaintCurveArea(QPainter& painter, float s);

        bool m_bDragging = false;
        bool m_bDrawing = false;
        OxaVec2 m_vecLastDraw;
};
