#pragma once
// UpgradeDialog ("Upgrade"): asked before the selected generators of the older spine, subdivision and leaf kinds
// are replaced by current ones. It warns that the model changes, offers the choices of the replacement for the
// two families (only the groups of the families selected are shown by the caller) and lists what to look at
// afterwards. "Upgrade now" accepts, "Cancel" rejects; the choices start the same every time.
#include "widgets/ClickAwayDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

class UpgradeDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit UpgradeDialog(QWidget* pParent = nullptr);

        QGroupBox* m_pWarning;
        QPushButton* m_pWarningIcon;
        QGroupBox* m_pwSpinesGroup;
        QCheckBox* m_pwCaps;       // "Create caps"
        QCheckBox* m_pwFronds;     // "Create fronds"
        QCheckBox* m_pwExtensions; // "Enable externsions (new feature)"
        QGroupBox* m_pwLeavesGroup;
        QComboBox* m_pwLeaves; // 0 "Faster computing", 1 "Individual control & LOD"
        QPushButton* m_pwUpgradeNow;
        QPushButton* m_pwCancel;

    protected:
        // Grows the dialog to the height its wrapped texts need at its width, so that no line of the warning or
        // the best practices is cut off.
        void showEvent(QShowEvent* pEvent) override;
};
