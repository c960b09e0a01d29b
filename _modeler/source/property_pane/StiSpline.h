#pragma once
// CStiSpline: the property row of a curve property (CSplineProperty) of every selected object: the number that
// generators shape along the node by curves and vary per instance. By the property's options it shows an on/off
// check box or a three-way enable combo, a numeric field for the Value with a slider or a thumb wheel (or the
// randomize button of a seed), a variance button showing the variance and opening the variance settings, up to
// two curve buttons showing the parent-level and the profile curve, and a coloured button over the label for a
// curve that steers a force. Typing, dragging the field, the slider and the wheel store the Value into every
// edited curve, each with its change notification, and release the active tree's subdivision hold.
#include "property_pane/StiProperty.h"

class CClickSlider;
class CSplineButton;
class CSplineProperty;
class CThumbWheel;
class QCheckBox;
class QComboBox;
class QPushButton;

class CStiSpline : public CStiProperty
{
        Q_OBJECT

    public:
        CStiSpline();
        ~CStiSpline() override;

        // The wheel over the slider scrolls the pane instead of moving the slider.
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override;

        // The text and icon state of the variance button for a variance (empty text: the plus-minus icon).
        static QString VarianceButtonText(float fVariance);

        bool m_bInSpin = false;
        QPushButton* m_pVarianceButton = nullptr;  // pooled; null when absent
        CSplineButton* m_pParentCurveButton = nullptr;  // pooled; null when absent
        CSplineButton* m_pProfileCurveButton = nullptr; // pooled; null when absent
        QCheckBox* m_pEnableCheck = nullptr;       // pooled; null when absent
        QPushButton* m_pForceNameButton = nullptr; // pooled; null when absent
        CClickSlider* m_pSlider = nullptr;         // pooled; null when absent
        CThumbWheel* m_pThumbWheel = nullptr;      // pooled; null when absent
        QComboBox* m_pEnableCombo = nullptr;       // pooled; null when absent
        bool m_bWidgetsCreated = false;
        QPushButton* m_pRandomizeButton = nullptr; // pooled; null when absent

    public slots:
        void ValueChanged(double dValue);
        void EditingFinished();
        void StartSpin();
        void EndSpin();
        void ValueVariance();
        void ParentCurve();
        void ProfileCurve();
        void Enable(bool bState);
        void NameClick();
        void Randomize();
        void SlotSliderMoved(int nValue);
        void SlotThumbWheelMoved(int nValue);
        void SlotEnabledComboChanged(int nValue);

    private:
        CSplineProperty* GetCurve();
        void CreateWidgets(CSplineProperty& curve);
        void LayoutWidgets(CSplineProperty& curve);
        void LoadValues(CSplineProperty& curve);
        // Whether the other curve properties' parent-level (or profile) curves differ from the reference's.
        bool CurvesDiffer(CSplineProperty& curve, bool bProfile);
        // The curve is switched on (no enable part, or its check box checked) and the property active.
        bool IsCurveOn(CSplineProperty& curve);
        // Opens the curve editor pop-up at the button for its properties (kind 1 the parent-level curves, 2 the
        // profile curve).
        void OpenCurveEditor(CSplineButton* pButton, int nKind);
};
