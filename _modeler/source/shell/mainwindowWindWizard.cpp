// The main window's part of the wind wizard: the Tools entry and the wizard's dialog.
#include "model/TreeModel.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/WindWizardDialog.h"
#include "wind/Fan.h"
#include "wind/WindWizard.h"

void MainWindow::SlotWindWizard()
{
    CTreeModel* pModel = GetActiveTreeModel(true);
    if (pModel != nullptr && pModel->m_pFan != nullptr)
        RunWindWizard(*pModel->m_pFan);
}

bool MainWindow::AskWindWizard(const std::vector<std::string>& vecNames, const std::vector<int>& vecClasses,
                               bool bIndividualShown, SWindWizardAnswers& answers)
{
    if (IsBatchMode())
        return false;
    CWindWizardDialog dialog(this);
    dialog.SetIndividualLeavesShown(bIndividualShown);
    for (size_t i = 0; i < vecNames.size(); ++i)
        dialog.AddGeneratorRow(QString::fromStdString(vecNames[i]), i < vecClasses.size() ? vecClasses[i] : 0);
    // CClickAwayDialog::exec runs it as a frameless modal window.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.FillAnswers(answers);
    return true;
}
