// The main window's services for the editors: the selection of the active tree window, its edit modes, the keys
// held down, the rename dialog and the tree information dialog. Batch work has no selection to show and nobody
// to ask: nothing happens there.
#include "shell/mainwindow.h"

#include "forces/Axis.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "nodes/core/Node.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generation_editor/RenameDialog.h"
#include "nodes/StartNode/StartNode.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "render/Light.h"
#include "tool_dialogs/TreeInfoDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "wind/Fan.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cctype>

void MainWindow::SelectAll(bool bSelected)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetTreeModel();
    if (model.m_pLight != nullptr)
        model.m_pLight->SetSelected(bSelected);
    if (model.m_pFan != nullptr)
        model.m_pFan->SetSelected(bSelected);
    if (model.m_pAxis != nullptr)
        model.m_pAxis->SetSelected(bSelected);
    model.SelectAll(bSelected);
    // What the view lists beside the model (scene objects, helpers and their children) goes too.
    if (!bSelected)
        pWindow->m_DisplaySystem.ClearSelection();
    // The window's own properties give way to what is selected in it.
    static_cast<OxaDisplaySystem*>(pWindow)->SetSelected(false);
    if (m_pGenerationPane != nullptr)
        m_pGenerationPane->RepaintView();
    ActivateTreeWindow(nullptr);
}

void MainWindow::ActivateTreeWindow(CTreeWindow* pWindow)
{
    if (m_bBatchMode || m_pMdiArea == nullptr)
        return;
    if (pWindow != nullptr && pWindow != FindActiveTreeWindow(false))
        for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
        {
            const auto* pGroup = qobject_cast<const CDisplaySystemGroupWidget*>(pSubWindow->widget());
            if (pGroup != nullptr && pGroup->GetView() != nullptr &&
                pGroup->GetView()->GetDisplaySystem() == static_cast<OxaDisplaySystem*>(pWindow))
            {
                m_pMdiArea->setActiveSubWindow(pSubWindow);
                break;
            }
        }
    // The selection is collected at the idle step: callers select and delete further before it runs.
    m_bSelectionPanesPending = true;
    m_bGenerationRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::RefreshSelectionPanes()
{
    if (m_pPropertyBar == nullptr || (!m_bSelectionPanesPending && !m_bPropertyBarRebuildPending))
        return;
    std::vector<OxaPropertyContainer*> vecSelection;
    CTreeWindow* pWindow = FindActiveTreeWindow(false);
    if (pWindow != nullptr)
        pWindow->CollectSelection(vecSelection);
    if (!m_bSelectionPanesPending)
    {
        // A rebuild keeps what the pane shows unless the selection changed since; the window's own properties,
        // shown without the window being selected, stay too.
        const std::vector<OxaPropertyContainer*>& vecShown = m_pPropertyBar->m_vecSelection;
        const bool bWindowShown = pWindow != nullptr && vecShown.size() == 1 &&
                                  vecShown.front() == static_cast<OxaPropertyContainer*>(pWindow);
        if (bWindowShown || vecSelection == vecShown)
            vecSelection = vecShown;
    }
    else if (pWindow != nullptr && !m_bApplyingSelectionHistory)
        RecordSelection(*pWindow, vecSelection);
    m_bSelectionPanesPending = false;
    m_bPropertyBarRebuildPending = false; // the header's refresh rebuilds the rows
    m_pPropertyBar->RefreshHeader(vecSelection);
}

void MainWindow::EnterGeneratorEditMode()
{
    if (CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true))
        pWindow->SlotGeneratorEdit();
}

void MainWindow::EnterNodeEditMode()
{
    if (CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true))
        pWindow->SlotNodeEdit();
}

void MainWindow::SetEditMode(int nMode, float /*fValue*/)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true);
    if (pWindow == nullptr || pWindow->GetNodeManipulator()->m_eEditMode == nMode)
        return;
    if (nMode == 0)
        pWindow->SlotGeneratorEdit();
    else if (nMode == 1)
        pWindow->SlotNodeEdit();
    else if (nMode == 2)
        pWindow->SlotFreehandEdit();
    // The pane shows what the new mode edits (the node under edit instead of its generator, or the reverse).
    ActivateTreeWindow(pWindow);
}

int MainWindow::GetFreehandTool()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true);
    const CNodeManipulator* pManipulator = pWindow != nullptr ? pWindow->GetNodeManipulator() : nullptr;
    if (pManipulator == nullptr || pManipulator->m_eEditMode != CNodeManipulator::c_nFreehandEdit)
        return 6;
    return pManipulator->m_eFreehandTool;
}

bool MainWindow::IsLocalCoordinateSpace()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true);
    OxaProperty* pSpace = pWindow != nullptr ? pWindow->GetWindowProperty(26) : nullptr; // "Manipulator:Coordinate system"
    return pSpace != nullptr && pSpace->GetClampedInt() == 2;
}

void MainWindow::UpdateFreehandPane()
{
    if (!m_bBatchMode && GetEditMode() == 2)
        RefreshPropertyBar(true, false);
}

void MainWindow::UpdateManipulatorAtMouse()
{
    if (CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true))
    {
        pWindow->m_DisplaySystem.UpdateManipulatorAtMouse();
        RequestRedrawAll();
    }
}

void MainWindow::RemoveControlPoints()
{
    if (CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(true))
        pWindow->GetTreeModel().RemoveControlPoints(nullptr, true);
}

bool MainWindow::KeyState(int nCharacter)
{
    // Qt's codes of the letters, digits and the space bar are their upper-case characters.
    const int nKey = nCharacter >= 0 && nCharacter < 128 ? std::toupper(nCharacter) : nCharacter;
    return std::find(m_vecHeldKeys.begin(), m_vecHeldKeys.end(), nKey) != m_vecHeldKeys.end();
}

bool MainWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type eType = pEvent->type();
    // A number field keeps the keyboard after its value was typed; the tree's undo and redo keys still reach
    // the Edit menu instead of the field's own text undo.
    if (eType == QEvent::ShortcutOverride && !m_bBatchMode)
    {
        const auto* pKeyEvent = static_cast<const QKeyEvent*>(pEvent);
        const bool bUndoKey = pKeyEvent->matches(QKeySequence::Undo) || pKeyEvent->matches(QKeySequence::Redo) ||
                              pKeyEvent->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
        const auto* pWidget = qobject_cast<const QWidget*>(pWatched);
        if (bUndoKey && pWidget != nullptr &&
            (qobject_cast<const QAbstractSpinBox*>(pWidget) != nullptr ||
             qobject_cast<const QAbstractSpinBox*>(pWidget->parentWidget()) != nullptr))
        {
            pEvent->ignore();
            return true;
        }
    }
    if (eType == QEvent::KeyPress || eType == QEvent::KeyRelease)
    {
        const auto* pKeyEvent = static_cast<const QKeyEvent*>(pEvent);
        const int nKey = pKeyEvent->key();
        // A key event travels up the parents and passes here once for each of them.
        const auto it = std::find(m_vecHeldKeys.begin(), m_vecHeldKeys.end(), nKey);
        if (eType == QEvent::KeyPress && it == m_vecHeldKeys.end())
            m_vecHeldKeys.push_back(nKey);
        else if (eType == QEvent::KeyRelease && !pKeyEvent->isAutoRepeat() && it != m_vecHeldKeys.end())
            m_vecHeldKeys.erase(it);
    }
    else if (eType == QEvent::ApplicationDeactivate)
    {
        // Keys released while another application has the keyboard send nothing here.
        m_vecHeldKeys.clear();
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void MainWindow::RenameDialog()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    std::vector<OxaPropertyContainer*> vecSelection;
    pWindow->CollectSelection(vecSelection);
    if (vecSelection.empty())
        return;
    CRenameDialog dialog(this, QString::fromStdString(vecSelection.front()->GetName()), vecSelection.size() > 1);
    if (dialog.exec() != QDialog::Accepted || dialog.GetName().isEmpty())
        return;
    const std::string strName = dialog.GetName().toStdString();
    auto* pWindowObject = static_cast<OxaPropertyContainer*>(static_cast<OxaDisplaySystem*>(pWindow));
    for (OxaPropertyContainer* pObject : vecSelection)
    {
        // The window's name is the document's, which has no undo step of its own.
        if (pObject != pWindowObject)
            SaveUndoState(pObject, "rename", false);
        pObject->SetName(strName);
    }
    // The projectors' generator checks are named after the generators.
    for (CProjector* pProjector : pWindow->GetModel().m_vecProjectors)
        pProjector->UpdateGeneratorProperties();
    InvalidateGeneration(false, false);
    ActivateTreeWindow(nullptr);
    RequestRedrawAll();
}

void MainWindow::TreeInfo()
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr || pWindow->GetModel().m_pRootNode == nullptr)
        return;
    CStartNode* pRoot = pWindow->GetModel().m_pRootNode;
    CTreeInfoDialog dialog(this, pRoot->m_mapTreeInfo);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SaveUndoState(pRoot, "file info", false);
    // A new map: a field left empty removes its key.
    std::map<std::string, std::string> mapInfo;
    dialog.GetInfo(mapInfo);
    pRoot->m_mapTreeInfo = std::move(mapInfo);
    RequestIdle(1.0f);
}

// ---- Selection history

namespace
{
constexpr size_t c_nSelectionHistorySteps = 100;

// Every object of the tree window a selection can hold, for finding a recorded selection's objects again.
std::vector<OxaPropertyContainer*> SelectableObjects(CTreeModel& model)
{
    std::vector<OxaPropertyContainer*> vecObjects;
    for (OxaPropertyContainer* pObject : std::initializer_list<OxaPropertyContainer*>{
             model.m_pLight, model.m_pFan, model.m_pAxis, static_cast<OxaPropertyContainer*>(&model)})
        if (pObject != nullptr)
            vecObjects.push_back(pObject);
    auto append = [&vecObjects](const auto& vecList) { vecObjects.insert(vecObjects.end(), vecList.begin(), vecList.end()); };
    append(model.m_vecGenerators);
    append(model.m_vecLinks);
    append(model.m_vecForces);
    append(model.m_vecCollisionObjects);
    append(model.m_vecSceneCameras);
    append(model.m_vecProjectors);
    append(model.m_vecGeoCaptures);
    for (CGenerator* pGenerator : model.m_vecGenerators)
        append(pGenerator->m_vecNodes);
    return vecObjects;
}
} // namespace

void MainWindow::RecordSelection(CTreeWindow& window, const std::vector<OxaPropertyContainer*>& vecSelection)
{
    std::vector<SGuid> vecGuids;
    auto* pWindowObject = static_cast<OxaPropertyContainer*>(static_cast<OxaDisplaySystem*>(&window));
    for (OxaPropertyContainer* pObject : vecSelection)
        if (pObject != pWindowObject)
            vecGuids.push_back(pObject->GetGuid());
    SSelectionHistory& history = m_mapSelectionHistory[&window];
    if (!history.m_vecSteps.empty() && history.m_vecSteps[history.m_nCurrent] == vecGuids)
        return;
    // A new selection after stepping back drops the steps ahead, as an edit drops the redo steps.
    if (!history.m_vecSteps.empty())
        history.m_vecSteps.resize(history.m_nCurrent + 1);
    history.m_vecSteps.push_back(std::move(vecGuids));
    if (history.m_vecSteps.size() > c_nSelectionHistorySteps)
        history.m_vecSteps.erase(history.m_vecSteps.begin());
    history.m_nCurrent = history.m_vecSteps.size() - 1;
}

void MainWindow::StepSelectionHistory(int nStep)
{
    CTreeWindow* pWindow = m_bBatchMode ? nullptr : FindActiveTreeWindow(false);
    if (pWindow == nullptr)
        return;
    // The selection made just now may not be recorded yet.
    RefreshSelectionPanes();
    auto it = m_mapSelectionHistory.find(pWindow);
    if (it == m_mapSelectionHistory.end())
        return;
    SSelectionHistory& history = it->second;
    const long nTarget = static_cast<long>(history.m_nCurrent) + nStep;
    if (nTarget < 0 || nTarget >= static_cast<long>(history.m_vecSteps.size()))
        return;
    history.m_nCurrent = static_cast<size_t>(nTarget);
    const std::vector<SGuid>& vecGuids = history.m_vecSteps[history.m_nCurrent];

    CTreeModel& model = pWindow->GetTreeModel();
    for (OxaPropertyContainer* pObject : SelectableObjects(model))
        pObject->SetSelected(false);
    model.SelectAll(false);
    static_cast<OxaDisplaySystem*>(pWindow)->SetSelected(false);
    // Objects deleted since are left out.
    for (OxaPropertyContainer* pObject : SelectableObjects(model))
        if (std::find(vecGuids.begin(), vecGuids.end(), pObject->GetGuid()) != vecGuids.end())
            pObject->SetSelected(true);
    m_bSelectionPanesPending = true;
    m_bApplyingSelectionHistory = true;
    RefreshSelectionPanes();
    m_bApplyingSelectionHistory = false;
    if (m_pGenerationPane != nullptr)
        m_pGenerationPane->RepaintView();
    RequestRedrawAll();
}
