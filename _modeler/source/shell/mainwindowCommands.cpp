// MainWindow: the Edit menu's undo and redo, the undo steps the editors record, the File menu's close and revert,
// ambient occlusion and the about box. Batch work records no step and asks nothing.
#include "shell/mainwindow.h"

#include "document/UndoRecord.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "property_pane/PropertyBar.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/GrowthWizardDialog.h"
#include "widgets/MessageBoxFlags.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace
{
// The records of a stack: a new step or a new record in the open one changes it.
size_t CountUndoRecords(const CTreeDocument::UndoStack& stack)
{
    return stack.empty() ? 0 : stack.size() * 1000000 + stack.back()->m_vecRecords.size();
}
} // namespace

std::vector<CTreeWindow*> MainWindow::OpenTreeWindows() const
{
    std::vector<CTreeWindow*> vecWindows;
    if (m_pMdiArea == nullptr)
        return vecWindows;
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
    {
        if (pSubWindow == m_pClosingSubWindow)
            continue;
        const auto* pGroup = qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget());
        const CDisplaySystemWidget* pView = pGroup != nullptr ? pGroup->GetView() : nullptr;
        if (auto* pWindow = pView != nullptr ? dynamic_cast<CTreeWindow*>(pView->GetDisplaySystem()) : nullptr)
            vecWindows.push_back(pWindow);
    }
    return vecWindows;
}

void MainWindow::SaveUndoState(OxaSandboxIcon* pObject, const char* szDescription, bool bFlag)
{
    CTreeDocument* pDocument = GetActiveTreeDocument();
    if (pDocument == nullptr)
        return;
    const size_t nBefore = CountUndoRecords(pDocument->GetUndoStack());
    OxaSysApp::SaveUndoState(pObject, szDescription, bFlag);
    if (m_bBatchMode || CountUndoRecords(pDocument->GetUndoStack()) == nBefore)
        return;
    // A recorded step is the user's change: the tree is modified from here on. The records of one event (one
    // typed value, one command) form one step, closed when control is back in the event loop.
    pDocument->SetModified(true);
    if (!m_bUndoStepClosePending)
    {
        m_bUndoStepClosePending = true;
        QTimer::singleShot(0, this, [this]() {
            m_bUndoStepClosePending = false;
            for (CTreeWindow* pWindow : OpenTreeWindows())
                pWindow->CloseUndoStep();
            DockingBarsChanged();
        });
    }
}

void MainWindow::ApplyUndoStep(bool bRedo)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    CTreeDocument::UndoStack& stack = bRedo ? pWindow->GetRedoStack() : pWindow->GetUndoStack();
    if (stack.empty())
    {
        // Nothing to apply: the menu says so.
        DockingBarsChanged();
        return;
    }
    // The pane's rows point at properties the step may replace: it lets go of them first and shows the
    // selection again afterwards.
    if (m_pPropertyBar != nullptr)
        m_pPropertyBar->RefreshHeader({});
    const bool bApplied = bRedo ? pWindow->Redo() : pWindow->Undo();
    UpdateAssetPanes();
    m_bSelectionPanesPending = true;
    RefreshSelectionPanes();
    InvalidateGeneration(true, bApplied);
    RequestRedrawAll();
    DockingBarsChanged();
}

void MainWindow::SlotClose()
{
    if (QMdiSubWindow* pSubWindow = m_bBatchMode ? nullptr : CurrentSubWindow())
        CloseSubWindow(pSubWindow);
}

void MainWindow::SlotRevert()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    QMdiSubWindow* pSubWindow = CurrentSubWindow();
    if (pWindow == nullptr || pSubWindow == nullptr)
        return;
    const QString strPath = QString::fromUtf8(pWindow->GetFilePath().c_str());
    if (strPath.isEmpty() || !QFileInfo::exists(strPath))
    {
        MessageBoxInformation("This tree has no saved file to revert to.", MessageBoxFlags::c_nOk,
                              MessageBoxFlags::c_nOk);
        return;
    }
    if (!pWindow->IsModified())
        return;
    if (MessageBoxQuestion(QString("Revert to the saved file [%1]?\n\nEvery change since it was saved is lost.")
                               .arg(QFileInfo(strPath).fileName()),
                           MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo,
                           MessageBoxFlags::c_nNo) != MessageBoxFlags::c_nYes)
        return;
    // The saved file opens in a new tab first: when it cannot be read, the changed tree stays.
    const int nTabsBefore = static_cast<int>(m_pMdiArea->subWindowList().size());
    LoadTreeFile(strPath, false, false);
    if (static_cast<int>(m_pMdiArea->subWindowList().size()) == nTabsBefore)
        return;
    QMdiSubWindow* pReverted = m_pMdiArea->currentSubWindow();
    pWindow->SetModified(false); // the user agreed to drop the changes: no save question
    m_pMdiArea->setActiveSubWindow(pSubWindow);
    CloseSubWindow(pSubWindow);
    if (pReverted != nullptr)
    {
        m_pMdiArea->setActiveSubWindow(pReverted);
        pReverted->showMaximized();
    }
    DockingBarsChanged();
}

void MainWindow::SlotComputeAmbientOcclusion()
{
    MakeViewContextCurrent();
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CTreeModel& model = pWindow->GetModel();
    model.RenderVisibilityLookup(model.GetAmbientOcclusionQuality());
    model.ComputeAmbientOcclusion();
    QApplication::restoreOverrideCursor();
    RequestRedrawAll();
}

void MainWindow::ClearAmbientOcclusion()
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        return;
    MakeViewContextCurrent();
    pWindow->GetModel().ClearAmbientOcclusion();
    RequestRedrawAll();
}

void MainWindow::SlotResetLightmapScalars()
{
    CTreeWindow* pWindow = FindActiveTreeWindow(true);
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetModel();
    if (model.m_pRootNode != nullptr)
        model.m_pRootNode->ResetLightmapScalars();
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    for (CGenerator* pGenerator : vecSelected)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr)
            pGenerator->m_pTemplateNode->ResetLightmapWeightProperty(pGenerator->GetDerivedProperties());
    model.m_bRecomputePending = true;
    RefreshPropertyBar(true, false);
    RequestRedrawAll();
}

void MainWindow::SlotGrowthWizard()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetModel();
    CGrowthWizardDialog dialog(this, model);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CGrowthWizardDialog::Apply(model);
    if (m_pTimelinePane != nullptr)
        m_pTimelinePane->UpdateGUI();
    RefreshPropertyBar(true, false);
    RequestRedrawAll();
}

void MainWindow::SlotAtlasCreator()
{
    if (FindActiveTreeWindow(false) == nullptr)
        return;
    CAtlasMakerDialog dialog;
    dialog.exec();
}

void MainWindow::SlotAbout()
{
    MessageBoxInformation(QString("Grovanith%1\n\nModel file version %2\nBuilt with Qt %3.")
                              .arg(QString::fromStdString(m_strProductTitle), CTreeDocument::c_szFileVersion,
                                   QT_VERSION_STR),
                          MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
}
