// The main window's tree tools that act through the active tree window: collision-object generation and the
// scene scale.
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/SceneScaleDialog.h"

namespace
{
// Shared body of the two scale slots below, which differ in dialog mode and undo text. The null
// check comes before AskFactor, so with no active tree no dialog opens, and a refused dialog
// leaves the tree untouched.
void ScaleActiveScene(MainWindow& mainWindow, CTreeWindow* pWindow, CSceneScaleDialog::EMode eMode,
                      const std::string& strUndoText)
{
    double dFactor = 1.0;
    if (pWindow == nullptr || !CSceneScaleDialog::AskFactor(eMode, &mainWindow, dFactor))
        return;
    const auto fFactor = static_cast<float>(dFactor);
    // The model is scaled before the window's own part, both with the same text and factor. The
    // tree is then marked modified, which makes it a candidate for SlotAutoSave.
    pWindow->GetModel().ScaleScene(strUndoText, fFactor);
    pWindow->ApplySceneScale(strUndoText, fFactor);
    pWindow->SetModified(true);
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
}
} // namespace

void MainWindow::SlotSceneUnitConversion()
{
    ScaleActiveScene(*this, FindActiveTreeWindow(false), CSceneScaleDialog::EMode::eUnitConversion,
                     "Scene unit conversion");
}

void MainWindow::SlotArbitrarySceneScale()
{
    ScaleActiveScene(*this, FindActiveTreeWindow(false), CSceneScaleDialog::EMode::eArbitrary,
                     "Arbitrary scene scale");
}

void MainWindow::SlotGenerateCollsionPrimitives()
{
    if (CTreeWindow* pWindow = FindActiveTreeWindow(false))
        pWindow->SlotGenerateCollisionPrimitives();
}
