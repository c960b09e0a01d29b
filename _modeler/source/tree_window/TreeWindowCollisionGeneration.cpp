// CTreeWindow::SlotGenerateCollisionPrimitives: the dialog that asks which collision objects to generate, with the
// model's last choices, then the generation itself in the active view.
#include "oxacommon/OxaSysApp.h"
#include "tree_window/CollisionGeneration.h"
#include "tree_window/CollisionObjectDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InputDialog.h"

#include <QCheckBox>
#include <QGroupBox>

// Runs in three stages on one settings object owned by the model: fill the widgets from it, write
// the widgets back once the user accepts, then generate from it. The choices therefore persist in
// the model and become the defaults the next time the dialog opens.
void CTreeWindow::SlotGenerateCollisionPrimitives()
{
    // Must stay a reference, since a copy would lose the choices on return. It is held across
    // exec(), so the model has to outlive the dialog.
    SCollisionGenerationSettings& settings = GetModel().m_sCollisionGeneration;
    InputDialog<Ui_CollisionObjectDialog> dialog;
    dialog.m_pwClear->setChecked(settings.m_bClearExisting);
    dialog.m_pwCapsules->setChecked(settings.m_bCapsules);
    dialog.m_pwNumCapsules->setValue(settings.m_nBranchCapsules);
    dialog.m_pwCapsulePercentage->setValue(settings.m_fEncompassPercentage);
    dialog.m_pwSpheres->setChecked(settings.m_bSpheres);
    dialog.m_pwNumSpheres->setValue(settings.m_nLeafSpheres);
    dialog.m_pwSpherePercentage->setValue(settings.m_fLeafEncompassPercentage);
    dialog.m_pwLeaves->setChecked(settings.m_bSphereLeaves);
    dialog.m_pwForces->setChecked(settings.m_bSphereForces);
    dialog.m_pwZones->setChecked(settings.m_bSphereZones);
    dialog.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    dialog.setModal(true);
    // Cancelling leaves before any write, so the stored settings and the collision objects stay as
    // they were.
    if (dialog.exec() != QDialog::Accepted)
        return;

    settings.m_bClearExisting = dialog.m_pwClear->isChecked();
    settings.m_bCapsules = dialog.m_pwCapsules->isChecked();
    // The cast drops any fraction, so a value of 7.9 would be stored as 7.
    settings.m_nBranchCapsules = static_cast<int32_t>(dialog.m_pwNumCapsules->value());
    settings.m_fEncompassPercentage = static_cast<float>(dialog.m_pwCapsulePercentage->value());
    settings.m_bSpheres = dialog.m_pwSpheres->isChecked();
    settings.m_nLeafSpheres = static_cast<int32_t>(dialog.m_pwNumSpheres->value());
    settings.m_fLeafEncompassPercentage = static_cast<float>(dialog.m_pwSpherePercentage->value());
    settings.m_bSphereLeaves = dialog.m_pwLeaves->isChecked();
    settings.m_bSphereForces = dialog.m_pwForces->isChecked();
    settings.m_bSphereZones = dialog.m_pwZones->isChecked();

    OxaDisplaySystem* pDisplaySystem = g_pSysApp->GetActiveDisplaySystem();
    // Without an active view nothing is generated, but the accepted choices are already stored.
    if (pDisplaySystem == nullptr)
        return;
    // Begun after the last early return, so each begin reaches its matching end below.
    g_pSysApp->BeginWaitCursor();
    GenerateCollisionObjects(GetModel(), settings, *pDisplaySystem);
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->EndWaitCursor();
}
