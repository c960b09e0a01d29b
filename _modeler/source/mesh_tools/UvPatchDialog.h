#pragma once
// CUvPatchDialog: the "Patch Options" pop-up of one CUvPatchProperty: which part of the material's texture map the
// nodes use ("UV Area") and whether a patch may go anywhere or must come first ("Placement"). Each choice is stored
// in the property at once, with a change notification. The dialog deletes itself when it closes, so the pop-ups
// that a row opens never pile up under its pooled button.
#include "widgets/ClickAwayDialog.h"

class CUvPatchProperty;
class QComboBox;

class CUvPatchDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        // The form, for the property (null: the combos change nothing).
        CUvPatchDialog(QWidget* pParent, CUvPatchProperty* pProperty);

        QComboBox* m_pwMapArea = nullptr;
        QComboBox* m_pwVSettingsCombo = nullptr;
        CUvPatchProperty* m_pProperty = nullptr;
        bool m_bUpdating = false;
        // The area combo holds "Any" after "Whole map": the material has more than one area.
        bool m_bOffersAny = false;

    public slots:
        // Fills the combos for the property and selects its current choices. The areas come from the material of a
        // generator's property; a stored area the material no longer has becomes the whole map, with a notice.
        void UpdateGUI();
        void VSettingsChanged(int nIndex);
        void AreaOptionChanged(int nIndex);
};
