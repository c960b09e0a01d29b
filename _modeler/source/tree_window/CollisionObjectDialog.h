/*
 * Gives the dialog's code direct access to its widgets through public pointers that setupUi fills.
 * The class owns none of them: they die with the dialog passed to setupUi, and the pointers must
 * not be used after that.
 */
#pragma once
// The form of the dialog that asks which collision objects to generate for a tree.
class CDoubleSpinBox;
class QCheckBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class Ui_CollisionObjectDialog
{
    public:
        // Expects a dialog that has no layout yet, because it installs its own.
        void setupUi(QDialog* pDialog);

        QVBoxLayout* verticalLayout = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QCheckBox* m_pwClear = nullptr;
        // The check state of this box and of m_pwSpheres is input too, besides the fields inside
        // them.
        QGroupBox* m_pwCapsules = nullptr;
        QFormLayout* formLayout = nullptr;
        QLabel* label_3 = nullptr;
        CDoubleSpinBox* m_pwNumCapsules = nullptr;
        QLabel* label_4 = nullptr;
        CDoubleSpinBox* m_pwCapsulePercentage = nullptr;
        QGroupBox* m_pwSpheres = nullptr;
        QFormLayout* formLayout_2 = nullptr;
        QLabel* label_6 = nullptr;
        QCheckBox* m_pwLeaves = nullptr;
        QLabel* label_7 = nullptr;
        QCheckBox* m_pwForces = nullptr;
        QLabel* label_8 = nullptr;
        QCheckBox* m_pwZones = nullptr;
        QLabel* label = nullptr;
        CDoubleSpinBox* m_pwNumSpheres = nullptr;
        QLabel* label_2 = nullptr;
        CDoubleSpinBox* m_pwSpherePercentage = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};
