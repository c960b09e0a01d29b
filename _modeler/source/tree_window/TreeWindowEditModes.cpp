// The tree window's three edit modes (generator, node and freehand editing, kept by the node manipulator) and the
// selection the window hands to the main window's panes.
#include "forces/Axis.h"
#include "forces/TopoHelper.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ErrorDialog.h"
#include "wind/Fan.h"

#include <algorithm>

namespace
{
// The generator's first node instance (its list may hold empty slots); null when it has none.
CNode* FirstNodeOfGenerator(const CGenerator& generator)
{
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr)
            return pNode;
    return nullptr;
}

bool HasSelectedNode(const CGenerator& generator)
{
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr && pNode->IsSelected())
            return true;
    return false;
}
} // namespace

CNode* CTreeWindow::ChooseNodeToEdit()
{
    CTreeModel& model = GetTreeModel();
    CNode* pNode = model.m_pEditNode;
    for (size_t i = 0; pNode == nullptr && i < model.m_vecComputeOrder.size(); ++i)
        if (CGenerator* pGenerator = model.m_vecComputeOrder[i]; pGenerator != nullptr && pGenerator->IsSelected())
            pNode = FirstNodeOfGenerator(*pGenerator);
    if (pNode != nullptr)
        pNode->SetSelected(true);
    return pNode;
}

void CTreeWindow::SlotNodeEdit()
{
    if (m_bUpdatingEditButtons)
        return;
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (manipulator.m_eEditMode != CNodeManipulator::c_nNodeEdit)
    {
        // The mode first: a node is selected as itself (not as its generator) only in node edit mode. The window
        // chooses the node and its selection itself.
        manipulator.SetNodeEditMode(true);
        CNode* pNode = ChooseNodeToEdit();
        // The node is edited now, not its generator: the pane shows the node's own rows, and generator edit mode
        // selects the generator again.
        if (pNode != nullptr)
        {
            for (CGenerator* pGenerator : GetTreeModel().m_vecGenerators)
                if (pGenerator != nullptr && pGenerator->IsSelected())
                    pGenerator->SetSelected(false);
            pNode->SetSelected(true);
        }
        GetTreeModel().SetEditNode(pNode);
        m_DisplaySystem.m_pEditNode = pNode;
    }
    else
        manipulator.SetNodeEditMode(true);
    m_DisplaySystem.RefreshManipulator();
    UpdateToolBarState();
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotGeneratorEdit()
{
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (m_bUpdatingEditButtons || manipulator.m_eEditMode == CNodeManipulator::c_nGeneratorEdit)
        return;
    CTreeModel& model = GetTreeModel();
    // Without a node under edit the generator of a selected node is selected instead (looked up before the mode
    // switch deselects everything); the node under edit stays, so that node editing resumes on it.
    CGenerator* pOfSelectedNode = nullptr;
    if (model.m_pEditNode == nullptr)
        for (CGenerator* pGenerator : model.m_vecComputeOrder)
            if (pGenerator != nullptr && HasSelectedNode(*pGenerator))
            {
                pOfSelectedNode = pGenerator;
                break;
            }
    manipulator.SetGeneratorEditMode();
    if (CNode* pEditNode = model.m_pEditNode)
    {
        // The node stays under edit, so that node editing resumes on it; its generator is what is edited now.
        if (CGenerator* pGenerator = pEditNode->GetGenerator())
            pGenerator->SetSelected(true);
    }
    else if (pOfSelectedNode != nullptr)
        pOfSelectedNode->SetSelected(true);
    m_DisplaySystem.RefreshManipulator();
    UpdateToolBarState();
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotFreehandEdit()
{
    if (m_bUpdatingEditButtons)
        return;
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (manipulator.m_eEditMode != CNodeManipulator::c_nFreehandEdit)
    {
        CNode* pNode = ChooseNodeToEdit();
        GetTreeModel().SetEditNode(pNode);
        m_DisplaySystem.m_pEditNode = pNode;
        manipulator.SetFreehandEditMode();
    }
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::CycleEditMode()
{
    switch (m_DisplaySystem.m_nodeManipulator.m_eEditMode)
    {
    case CNodeManipulator::c_nGeneratorEdit:
        SlotNodeEdit();
        break;
    case CNodeManipulator::c_nNodeEdit:
        SlotFreehandEdit();
        break;
    default:
        SlotGeneratorEdit();
        break;
    }
}

bool CTreeWindow::ResetInteraction()
{
    CTransformManipulator& transform = m_DisplaySystem.m_transformManipulator;
    transform.m_nActiveHandle = 0;
    transform.m_vecDragStart = OxaVec3();
    transform.m_vecDragOffset = OxaVec3();
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    const bool bWasDragging = manipulator.m_bDragging;
    manipulator.m_bDragging = false;
    manipulator.m_pCurrentHandle = nullptr;
    if (bWasDragging && !manipulator.m_vecHandles.empty())
        if (CNode* pOwner = manipulator.m_vecHandles.front().m_pOwner)
            if (CGenerator* pGenerator = pOwner->GetGenerator())
                if (CTreeModel* pModel = pGenerator->GetTreeModel();
                    pModel != nullptr && pModel->m_pEditNode != nullptr && pModel->m_bDegradedLastTime)
                    // The reduced tree of the drag gives way to the whole one.
                    pModel->ShowAllNodes();
    return bWasDragging;
}

void CTreeWindow::CollectSelection(std::vector<OxaPropertyContainer*>& vecObjects)
{
    CTreeModel& model = GetTreeModel();
    const size_t nFirst = vecObjects.size();
    if (model.m_pLight != nullptr && model.m_pLight->IsSelected())
        vecObjects.push_back(model.m_pLight);
    if (model.m_pFan != nullptr && model.m_pFan->IsSelected())
        vecObjects.push_back(model.m_pFan);
    if (model.m_pAxis != nullptr && model.m_pAxis->IsSelected())
        vecObjects.push_back(model.m_pAxis);
    // The converter's dots belong to no model list but are edited in the pane once selected; hidden ones and
    // what hangs below them are left out.
    std::vector<OxaDisplayObject*> vecShown;
    for (OxaDisplayObject* pObject : m_DisplaySystem.m_vecDisplayObjects)
        if (pObject != nullptr)
            pObject->CollectObjects(vecShown, true);
    for (OxaDisplayObject* pObject : vecShown)
        if (auto* pHelper = dynamic_cast<CTopoHelper*>(pObject);
            pHelper != nullptr && pHelper->IsSelected() &&
            std::find(vecObjects.begin(), vecObjects.end(), pObject) == vecObjects.end())
            vecObjects.push_back(pHelper);
    model.GatherSelection(vecObjects, false);
    if (vecObjects.size() == nFirst && OxaDisplaySystem::IsSelected())
        vecObjects.push_back(static_cast<OxaDisplaySystem*>(this));
    if (m_pMessagesDialog != nullptr)
        m_pMessagesDialog->UpdateMessages();
}
