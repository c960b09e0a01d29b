#pragma once
// The form of the "Package Options" dialog: how a tree package treats the files the tree refers to.
class CDoubleSpinBox;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class Ui_SaveAsDialog
{
    public:
        // Clamp and format fields follow their check boxes.
        void setupUi(QDialog* pDialog);

        QVBoxLayout* verticalLayout = nullptr;
        QGroupBox* m_pCopy = nullptr;
        QFormLayout* formLayout = nullptr;
        QLabel* label_4 = nullptr;
        QCheckBox* m_pCompress = nullptr;
        QLabel* label = nullptr;
        QCheckBox* m_pBake = nullptr;
        QLabel* label_5 = nullptr;
        QCheckBox* m_pMaintainSubdirectories = nullptr;
        QLabel* label_2 = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QCheckBox* m_pClamp = nullptr;
        CDoubleSpinBox* m_pClampSize = nullptr;
        QLabel* label_3 = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        QCheckBox* m_pFormat = nullptr;
        QComboBox* m_pFormatType = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};
