#pragma once
// CVarianceSettingsDialog: the pop-up in which the artist sets how a curve property varies from node to node: the
// variance amount, its distribution, how strongly outliers are favoured, and the cohesion with its scale and
// offset. The curve rows open the one dialog of the program beside the mouse for their properties; every change is
// written at once into every edited curve and runs its owner's change pass. The first change after an opening
// records one "Variance edit" undo step per object, so one undo takes back everything the opening changed.
#include "widgets/ClickAwayDialog.h"

#include <QPoint>
#include <array>
#include <vector>

class CClickSlider;
class CDoubleSpinBox;
class CSplineProperty;
class CThumbWheel;
class OxaProperty;
class QComboBox;
class QGroupBox;

// The widgets of the form, as its object names call them.
struct SVarianceSettingsForm
{
        QGroupBox* m_pMain = nullptr;
        QGroupBox* m_pCohesionGroup = nullptr;
        CThumbWheel* m_pwVarianceWheel = nullptr;
        CDoubleSpinBox* m_pwVariance = nullptr;
        QComboBox* m_pwDistribution = nullptr;
        CClickSlider* m_pwFavorOutliers = nullptr;
        CClickSlider* m_pwCohesion = nullptr;
        CThumbWheel* m_pwScaleThumbwheel = nullptr;
        CDoubleSpinBox* m_pwCohesionScale = nullptr;
        CThumbWheel* m_pwOffsetThumbwheel = nullptr;
        CDoubleSpinBox* m_pwCohesionOffset = nullptr;

        // Builds the form on the dialog.
        void Setup(QDialog* pDialog);
};

class CVarianceSettingsDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CVarianceSettingsDialog(QWidget* pParent);
        ~CVarianceSettingsDialog() override;

        // The dialog the curve rows share: made with the main window as its parent the first time a curve row is
        // made while there is one; null without a main window (a test may put one in place).
        static CVarianceSettingsDialog* GetShared();
        static void CreateShared();
        static void SetShared(CVarianceSettingsDialog* pDialog);

        // Shows the dialog beside the point (global) for the curve properties of the list (other properties are
        // skipped), its widgets loaded from the first of them.
        void Open(const std::vector<OxaProperty*>& vecProperties, const QPoint& ptCursor);
        // Forgets the properties and hides: they may be freed or replaced (undo, a new selection, a rebuilt pane).
        void Forget();

        SVarianceSettingsForm* m_pUi = nullptr; // owned
        std::vector<CSplineProperty*> m_vecProperties;
        bool m_bUpdating = true;
        bool m_bRecordUndo = false;

    public slots:
        // Applies all six values of the widgets to every edited curve.
        void SliderMoved(int nPos);
        void SlotThumbWheelMoved(int nValue);
        void SlotOffsetThumbWheelMoved(int nValue);
        void SlotVarianceThumbWheelMoved(int nValue);
        void SlotTextChanged(double dValue);
        void SlotTextEdited();
        void SlotDistributionChanged(int nIndex);

    protected:
        // Hidden, by losing activation or otherwise, the dialog keeps no properties.
        void hideEvent(QHideEvent* pEvent) override;

    private:
        // A wheel's turn added to its number field in thousandths, then applied.
        void TurnWheel(CDoubleSpinBox* pField, int nValue);
        // The six values of the form, in the widgets' own units.
        std::array<double, 6> FormValues() const;
        // The form as the opening showed it: a signal that leaves it so (closing with Escape, leaving a field
        // unchanged) changes nothing and records no undo step.
        std::array<double, 6> m_adOpenedForm{};
};
