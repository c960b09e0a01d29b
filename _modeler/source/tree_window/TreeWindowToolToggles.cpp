// Small commands of the tree window: selection highlighting, the show and hide toggles of the scene helpers, the
// manipulator's tool and space, the focus on the node under edit and the season pop-up at the mouse.
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/SeasonSelector.h"
#include "tree_window/TreeWindow.h"

#include <QCursor>
#include <QPushButton>

namespace
{
constexpr int c_nManipulatorSpaceId = 26;
constexpr int c_nGlobalSpace = 0;
constexpr int c_nLocalSpace = 2;

// Shows all of the objects when one of them is hidden, else hides them all.
template <typename T> void ToggleObjects(const std::vector<T*>& vecObjects)
{
    bool bAnyHidden = false;
    for (T* pObject : vecObjects)
        if (pObject != nullptr && pObject->IsHiddenOrConcealed())
        {
            bAnyHidden = true;
            break;
        }
    for (T* pObject : vecObjects)
        if (pObject != nullptr)
            pObject->SetHidden(!bAnyHidden);
    g_pSysApp->RequestToolbarRefresh();
    g_pSysApp->RequestRedrawAll();
}

// A Geometry force shaped by generators, or one whose mesh is part of the model, keeps its own visibility.
bool HasOwnVisibility(CForceObject& force)
{
    if (force.m_nType == CForceObject::eForceGeometry && force.m_nSource == CForceObject::eMeshSourceGenerators)
        return true;
    return force.GetKind() == CForceObject::eForceGeometry && force.m_pIncludeInModel != nullptr &&
           force.m_pIncludeInModel->GetClampedBool();
}
} // namespace

void CTreeWindow::SlotToggleHighlighting(bool /*bState*/)
{
    if (m_bUpdatingToolbar)
        return;
    CTreeModel& model = GetTreeModel();
    model.m_bHighlight = !model.m_bHighlight;
    model.m_bSelectionBuffersDirty = true;
    for (CControlPoint* pPoint : model.m_vecControlPoints)
        if (pPoint != nullptr)
            pPoint->SetHidden(!model.m_bHighlight);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotToggleForces(bool /*bState*/)
{
    if (m_bUpdatingToolbar)
        return;
    std::vector<CForceObject*> vecForces;
    for (CForceObject* pForce : GetTreeModel().m_vecForces)
        if (pForce != nullptr && !HasOwnVisibility(*pForce))
            vecForces.push_back(pForce);
    ToggleObjects(vecForces);
}

void CTreeWindow::SlotToggleCollisionObjects(bool /*bState*/)
{
    if (!m_bUpdatingToolbar)
        ToggleObjects(GetTreeModel().m_vecCollisionObjects);
}

void CTreeWindow::SlotToggleProjectors(bool /*bState*/)
{
    if (!m_bUpdatingToolbar)
        ToggleObjects(GetTreeModel().m_vecProjectors);
}

void CTreeWindow::SlotToggleGeoCaptures(bool /*bState*/)
{
    if (!m_bUpdatingToolbar)
        ToggleObjects(GetTreeModel().m_vecGeoCaptures);
}

void CTreeWindow::SetManipulatorMode(int nMode)
{
    OxaProperty* pMode = GetWindowProperty(WP_MANIPULATOR_MODE);
    if (pMode == nullptr)
        return;
    CTreeModel& model = GetTreeModel();
    const bool bGeneratorSelected =
        std::any_of(model.m_vecGenerators.begin(), model.m_vecGenerators.end(),
                    [](CGenerator* pGenerator) { return pGenerator != nullptr && pGenerator->IsSelected(); });
    if (bGeneratorSelected)
    {
        SetWindowPropertyInt(WP_MANIPULATOR_MODE, nMode);
        // A tool works on nodes: generator editing gives way to node editing.
        if (m_DisplaySystem.m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nGeneratorEdit)
            SlotNodeEdit();
        return;
    }
    if (pMode->GetClampedInt() == nMode)
    {
        // The key of the active tool again switches it off, while there is something it would move.
        if (!m_DisplaySystem.m_transformManipulator.m_vecTargets.empty())
            SetWindowPropertyInt(WP_MANIPULATOR_MODE, 0);
    }
    else
        SetWindowPropertyInt(WP_MANIPULATOR_MODE, nMode);
    g_pSysApp->RefreshPropertyBar(false, false);
}

namespace
{
void FinishToolCommand(CTreeWindow& window)
{
    g_pSysApp->RequestToolbarRefresh();
    g_pSysApp->RequestRedrawAll();
    window.UpdateToolBarState();
}
} // namespace

void CTreeWindow::SelectTranslateTool()
{
    SetManipulatorMode(1);
    FinishToolCommand(*this);
}

void CTreeWindow::SelectRotateTool()
{
    SetManipulatorMode(2);
    FinishToolCommand(*this);
}

void CTreeWindow::SelectScaleTool()
{
    SetManipulatorMode(3);
    FinishToolCommand(*this);
}

void CTreeWindow::SlotTranslate()
{
    SelectTranslateTool();
}

void CTreeWindow::SlotRotate()
{
    SelectRotateTool();
}

void CTreeWindow::SlotScale()
{
    SelectScaleTool();
}

void CTreeWindow::ToggleManipulatorSpace()
{
    OxaProperty* pSpace = GetWindowProperty(c_nManipulatorSpaceId);
    if (pSpace != nullptr)
        SetWindowPropertyInt(c_nManipulatorSpaceId,
                             pSpace->GetClampedInt() == c_nGlobalSpace ? c_nLocalSpace : c_nGlobalSpace);
    g_pSysApp->RefreshPropertyBar(false, false);
    FinishToolCommand(*this);
}

void CTreeWindow::FocusEditNode()
{
    if (CNode* pNode = GetTreeModel().m_pEditNode)
        GetTreeModel().ShowOnlyNodes({pNode}, 0);
}

void CTreeWindow::FocusEditNodeWithSiblings()
{
    if (CNode* pNode = GetTreeModel().m_pEditNode)
        GetTreeModel().ShowOnlyNodes({pNode}, 1);
}

void CTreeWindow::SlotSeasonMouse()
{
    if (m_pSeasonSelector.isNull())
        m_pSeasonSelector = new CSeasonSelector(m_pSeasonButton);
    m_pSeasonSelector->ShowAt(QCursor::pos());
}

void CTreeWindow::SetWindowPropertyInt(int nId, int nValue)
{
    if (OxaProperty* pProperty = GetWindowProperty(nId); pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}
