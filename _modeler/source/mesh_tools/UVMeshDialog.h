#pragma once
// CUVMeshDialog: the UV area editor ("Edit UV Area"), one area of a material: its name and its four corners in
// texture space (corner 0 is the pivot), typed into eight fields or placed in the view. Every change is written
// into the material's area at once; the material pane hears of it through UVAreaChanged at most one second later
// (one notice per burst of changes, flushed at once when the editor loses activation), the first notice after an
// opening asking for an undo step.
#include "assets/Assets.h"
#include "widgets/ClickAwayDialog.h"

class CDoubleSpinBox;
class CUVMeshWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

class CUVMeshDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CUVMeshDialog(QWidget* pParent);

        // Opens the editor on one area of the material: the view shows the material and the area, an area reaching
        // outside the map unchecks the clamp box, the fields are filled and written back (which starts the notice
        // that will ask for an undo step), the editor comes up focused and the view's zoom and pan are reset.
        // Nothing happens for an index outside the material's areas.
        void OpenForArea(CAssets* pAssets, CAssets::SMaterial* pMaterial, int nAreaIndex);

        // The form.
        QLineEdit* m_pName = nullptr;
        CDoubleSpinBox* m_pX0 = nullptr;
        CDoubleSpinBox* m_pY0 = nullptr;
        CDoubleSpinBox* m_pX1 = nullptr;
        CDoubleSpinBox* m_pY1 = nullptr;
        CDoubleSpinBox* m_pX2 = nullptr;
        CDoubleSpinBox* m_pY2 = nullptr;
        CDoubleSpinBox* m_pX3 = nullptr;
        CDoubleSpinBox* m_pY3 = nullptr;
        QComboBox* m_pMode = nullptr;
        QLabel* m_pClampLabel = nullptr;
        QCheckBox* m_pClamp = nullptr;
        QRadioButton* m_pShowColor = nullptr;
        QRadioButton* m_pShowOpacity = nullptr;
        QCheckBox* m_pShowAll = nullptr;
        CUVMeshWidget* m_pwPreview = nullptr;

        // Set while the dialog or its opener fills the fields: edits of the fields then change nothing.
        bool m_bUpdating = false;
        CAssets* m_pAssets = nullptr;              // carried for the opener, not owned
        CAssets::SMaterial* m_pMaterial = nullptr; // not owned
        int m_nAreaIndex = 0;
        // The argument of the next UVAreaChanged.
        bool m_bSaveForUndo = false;

        // The eight fields' range: 0 to 1 while clamping applies (the box enabled and ticked), else -100 to 100.
        void ApplyClampRange();
        bool IsClampApplied() const;
        bool IsNotifyPending() const;

    signals:
        void UVAreaChanged(bool bSaveForUndo);

    public slots:
        void ComputeFromUI();
        void ComputeFromUI(double);
        void ComputeFromUI(int);
        void UpdateUI();
        void Save();
        void EmitTimer();
        void ChangeView();

    protected:
        bool event(QEvent* pEvent) override;

    private:
        CDoubleSpinBox* Field(int nCorner, int nAxis) const;

        QTimer* m_pNotifyTimer = nullptr;
};
