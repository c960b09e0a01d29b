#pragma once
// CStiNumber: the property row of an Integer or Real property of every selected object. It shows an
// enumeration combo for an Integer with combo items, otherwise a numeric field with, beside it, a randomize
// button for a random seed, or a slider for a bounded Real, or a thumb wheel. Every way of editing (typing,
// dragging the field, the slider, the wheel, a combo entry, a new seed) records one undo step per edited object
// and edit, stores the value clamped to the property's limits, lets the property notify its container, releases
// the active tree's subdivision hold and asks for a redraw and a property-bar refresh.
#include "property_pane/StiProperty.h"

#include <cstdint>

class CClickSlider;
class CThumbWheel;
class QPushButton;

// The combo entries that import a new asset instead of choosing one; their item data.
constexpr int c_nImportMaterialEntry = -100;
constexpr int c_nImportMeshEntry = -200;

// An Integer property's value after nSteps whole steps: added without overflow, then limited to the property's
// integer range (OxaProperty::ClampToIntegerRange).
int AddIntegerSteps(const OxaProperty& property, int nValue, int nSteps);

class CStiNumber : public CStiProperty
{
        Q_OBJECT

    public:
        CStiNumber();
        ~CStiNumber() override;

        // The wheel over the slider scrolls the pane instead of moving the slider.
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void Clear() override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        QWidget* GetFocusWidget() override;
        // An enumeration row chooses its next entry (the first after the last).
        virtual void CycleValue();

        bool m_bInSpin = false;                     // a drag of the field, slider or wheel is in progress
        QPushButton* m_pRandomizeButton = nullptr; // pooled; null when absent
        QPushButton* m_pMaskLabel = nullptr;       // pooled; null when absent
        CThumbWheel* m_pThumbWheel = nullptr;      // pooled; null when absent
        CClickSlider* m_pSlider = nullptr;         // pooled; null when absent
        bool m_bShowSlider = true;                 // allows the slider or thumb wheel; set before the first placement

    public slots:
        void ValueChanged(double dValue);
        void EditingFinished();
        void StartSpin();
        void EndSpin();
        void ComboChange(int iItem);
        void Randomize();
        void NameClick();
        void SlotSliderMoved(int nValue);
        void SlotThumbWheelMoved(int nValue);

    private:
        void CreateWidgets();
        void LayoutWidgets();
        void LoadValues();
        void SetHighlight(bool bHighlight);
        // Writes the first property's value into the numeric field without applying it.
        void ShowFirstValue();
        // Stores an integer into one edited property when it differs (clamped, notified), then reads it back once.
        static void StoreInteger(OxaProperty* pProperty, int nValue);
        // The ID of an asset added by the import entry of a material or mesh row; -1 when none was added.
        int ImportAsset(int nEntry);
};
