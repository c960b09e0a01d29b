#pragma once
// CStiProperty: the base of the property rows of a CScrollableToolbox, and the group item of the property pane
// (top-level panels, nested groups, the entry panels of a multi-group). A row edits one property name for
// every selected object: it holds the same-named property of each, shows the first, applies an edit to all.
#include "property_pane/ScrollableToolboxItem.h"

#include <vector>

class OxaProperty;
class OxaPropertyContainer;
class QAbstractSlider;
class QPushButton;

class CStiProperty : public CScrollableToolboxItem
{
        Q_OBJECT

    public:
        CStiProperty();
        ~CStiProperty() override;

        OxaProperty* GetProperty() override;
        void Clear() override;
        void Paint(QPainter* pPainter, int nDepth) override;
        void PaintLabel(QPainter* pPainter) override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;
        void CopyValues(std::vector<SPropertySnapshot>& vecSnapshots) override;
        // The first property is active; with bRecursive also when any child row is.
        virtual bool IsActive(bool bRecursive);

        // Whether a property gets a slider: finite limits (for a curve also its value inside them and no
        // whole-number option; for others only Real properties).
        static bool HasSliderRange(OxaProperty* pProperty);
        // Shows the property's value on the slider, with the value as tool tip.
        static void UpdateSlider(OxaProperty* pProperty, QAbstractSlider* pSlider);
        // Writes the slider position into the property; the unclamped value, 0 when nothing was written.
        static float ApplySlider(OxaProperty* pProperty, QAbstractSlider* pSlider);
        // The owner of a property, or null while it has none or is being destroyed: what undo steps record and
        // what change notifications reach.
        static OxaPropertyContainer* GetLiveOwner(OxaProperty* pProperty);
        // Removes one entry (-1: the last) of every growable multi-property of the list that has entries, each
        // with its "multiproperty change" undo step; the others are skipped silently.
        static void RemoveMultiPropertyEntry(const std::vector<OxaProperty*>& vecProperties, int nEntry);

        std::vector<OxaProperty*> m_vecProperties; // one per selected object; not owned
        bool m_bMultiEntry = false;                // an entry panel of a multi-group
        bool m_bUpdating = false;                  // the row is writing into its own widgets

    public slots:
        void PressedMultipropDelete();

    protected:
        // The value band of a value row: right of the label column, one pixel inside the row, up to the value
        // margin (inclusive corners).
        QRect GetValueBand() const;
        // The frame of a value row's PlaceWidgets. False when the row's own placement is skipped: the row lies
        // behind the stacked headers or outside the view (its control and pSecond hidden, the refresh kept for
        // later), or it is a group, edits no property or sits at depth 0 (the base placed it). On true the
        // controls are shown, the row is updating until the caller ends the placement, and with bTakePending
        // bRefresh includes a refresh kept from before.
        bool BeginValuePlacement(int nDepth, bool& bRefresh, bool bTakePending, QWidget* pSecond = nullptr);
};

// The row of a repeated property group (an OxaMultiProperty of each selected object): a header with add and
// remove buttons at its right end, over one entry panel per entry (CStiProperty panels with m_bMultiEntry set,
// each with its own delete button). The layout treats it as a group even without entries. Each press changes
// every selected object and asks for a rebuild of the pane, which makes the entry panels afresh.
class CStiMultiGroup : public CStiProperty
{
        Q_OBJECT

    public:
        void Clear() override;
        void Paint(QPainter* pPainter, int nDepth) override;
        void PlaceWidgets(int nDepth, bool bRefreshValues) override;

        QPushButton* m_pRemoveButton = nullptr; // pooled; m_pWidget is the add button

    public slots:
        // Appends an entry to every growable multi-property below its maximum; a full or fixed one prints a warning.
        void PressedPlus();
        // Removes the last entry of every growable multi-property that has one.
        void PressedMinus();
};
