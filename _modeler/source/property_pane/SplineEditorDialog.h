#pragma once
// CSplineEditorDialog: the curve editor pop-up, one for the whole program, owned by the main window. It hosts the
// curve editor widget and the controls around it: the parent level, the preset menu, hand drawing, relative or
// absolute style and X/Y fields for the selected point. It edits the same curve of several properties at once
// (one per selected object): the editor works on the curve of the reference property, the first of the caller's
// list, and after every change the dialog copies that curve to the others. Each change records one "curve edit"
// undo step per object. Losing activation, and any change that can free the properties (undo, a new selection,
// a rebuilt pane), make it forget its properties and hide.
#include "widgets/ClickAwayDialog.h"

#include <QPoint>
#include <vector>

class CBezierSplineEditor;
class CDoubleSpinBox;
class CMenuButton;
class CNoWheelComboBox;
class CSplineProperty;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSurfaceFormat;
class QTimer;
class QVBoxLayout;
class OxaBezierSpline;

// The widgets of the form, as its object names call them.
struct SSplineEditorForm
{
        QVBoxLayout* verticalLayout_2 = nullptr;
        QGroupBox* groupBox = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QPushButton* m_pParentLabel = nullptr;
        CNoWheelComboBox* m_pwParent = nullptr;
        CMenuButton* m_pPreset = nullptr;
        QPushButton* m_pDraw = nullptr;
        QComboBox* m_pwStyle = nullptr;
        QLabel* label_3 = nullptr;
        CDoubleSpinBox* m_pwX = nullptr;
        QLabel* label_4 = nullptr;
        CDoubleSpinBox* m_pwY = nullptr;
        CBezierSplineEditor* m_pwEditor = nullptr;
};

class CSplineEditorDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CSplineEditorDialog(QWidget* pParent);
        ~CSplineEditorDialog() override;

        // Builds the dialog with its form and connections on the parent (the main window), the editor on the
        // surface format.
        static CSplineEditorDialog* Create(QWidget* pParent, const QSurfaceFormat& format);

        // Opens the curves of the properties (kind 1 the parent-level curves, any other the profile curves) with
        // the top-left corner at the global position; the X field spans 0 to the range end.
        void Open(const std::vector<CSplineProperty*>& vecProperties, int nKind, const QPoint& ptAt, float fRangeEnd);
        // One "curve edit" undo step per open property; none while the dialog fills its widgets.
        void RecordCurveEditUndo();
        // After a change of the reference's curve: copies it to the other properties, notifies them, marks the
        // level, redraws and refreshes the pane.
        void ApplyEditedCurve(bool bCustom);
        // Ends the current level's entry with '*' (custom) or a blank.
        void MarkLevelCustom(bool bCustom);
        // Shows the editor's selected point (t, y) in the X/Y fields, or disables them without one.
        void ShowSelectedPoint(bool bSelected, float t, float y);
        // Forgets the properties and hides: they may be freed or replaced (undo, a new selection, a rebuilt pane).
        void Forget();
        // The editor's view fitted to its points.
        void FitView();
        // The 24 preset entries as the menu shows them, with a null entry for each separator.
        static std::vector<const char*> PresetMenuTexts();
        // The preset c applied as a menu choice would.
        void ChoosePreset(int nPreset);

        SSplineEditorForm* m_pUi = nullptr; // owned
        float m_fRangeStart = 0.0f;
        float m_fRangeEnd = 1.0f;
        bool m_bProfile = false;
        bool m_bUpdating = true;
        // The open properties in the caller's order, without duplicates; the first is the reference.
        std::vector<CSplineProperty*> m_setProperties;
        bool m_bShowWind = false;
        QTimer* m_pWindTimer = nullptr; // owned

    public slots:
        void XYEditingFinished();
        void XYStartScroll();
        void XYValueChanged(double dValue);
        void EndScroll();
        void Preset();
        void Parent(int iItem);
        void UpdateWindStrength();
        void ToggledDraw(bool bDraw);
        void Style(int nItem);

    protected:
        bool event(QEvent* pEvent) override;

    private:
        // The X field's span: the range, or the unit range when the range has no width.
        void GetRange(float& fStart, float& fWidth) const;
        // The curve t of the X field's value, clamped to [0, 1] when asked.
        float CurvePosition(bool bClamp) const;
        void MoveSelectedPointToFields(bool bClamp);
        // The open curve of the property: its profile curve (made when missing) or its curve at the editor's level.
        OxaBezierSpline* OpenCurve(CSplineProperty& property);
        void NotifyAll();
        // The one step of the editor's last showing: the property and mode, to fit the view only on a change.
        CSplineProperty* m_pLastProperty = nullptr;
        bool m_bLastProfile = false;
};

// The main window's curve editor pop-up (null in batch mode), or the one a test put in its place.
CSplineEditorDialog* GetSharedSplineEditorDialog();
// Puts a dialog in the main window's place for GetSharedSplineEditorDialog; null gives the main window's back.
void SetSharedSplineEditorDialog(CSplineEditorDialog* pDialog);
