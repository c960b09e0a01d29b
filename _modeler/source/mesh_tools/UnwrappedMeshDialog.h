#pragma once
// CUnwrappedMeshDialog ("Export Unwrapped Mesh"): the editor of the process-wide unwrap settings that the export
// geometry reads (geometry/UnwrapSettings.h). Creating a dialog starts the settings afresh from the form's values;
// every change in the form goes straight into them, and its operations change them and show the result.
#include "widgets/ClickAwayDialog.h"

class CDoubleSpinBox;
class CTreeModel;
class QDialogButtonBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSlider;

class CUnwrappedMeshDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CUnwrappedMeshDialog(QWidget* pParent);
        // The process's dialog pointer does not outlive the dialog (its parent may delete it).
        ~CUnwrappedMeshDialog() override;

        // The model whose materials and generators make the rows; the size's maximum becomes the graphics
        // context's render-target limit (8192 kept without a context).
        void SetTreeModel(CTreeModel* pModel);
        // The atlas preset (favour 100 or 50, Atlas, the size, control by material).
        void ResetForAtlas(double fSize, bool bFavorTexture);

        QGroupBox* m_pOptions;
        QRadioButton* m_pTypeAtlas;
        QRadioButton* m_pTypeUDIM;
        QLabel* m_pSizeLabel;
        CDoubleSpinBox* m_pSize;
        QSlider* m_pAtlasFavorSlider;
        QRadioButton* m_pControlGeometryType;
        QRadioButton* m_pControlMaterial;
        QRadioButton* m_pControlGenerator;
        QGroupBox* m_pControls;
        QDialogButtonBox* buttonBox;

    public slots:
        void RefillControls();
        void UpdateType();

    private:
        // Shows the settings in the form, rows included.
        void ShowSettings();
        void RebuildRows();

        QHBoxLayout* m_pMainLayout;
        bool m_bShowing = false;
};

// The one dialog of the process; null until someone needs it.
extern CUnwrappedMeshDialog* g_pUnwrappedMeshDialog;
