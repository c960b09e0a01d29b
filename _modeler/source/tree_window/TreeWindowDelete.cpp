// The tree window's delete command: the selected vertices while freehand editing, else everything selected in the
// tree (scene objects, control points, nodes, generators with their links), each recorded for undo first.
#include "forces/Anchor.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <algorithm>
#include <map>

namespace
{
constexpr const char* c_szObjectDeletion = "object deletion";

void RecordDeletion(OxaSandboxIcon* pObject)
{
    if (pObject != nullptr)
        g_pSysApp->SaveUndoState(pObject, c_szObjectDeletion, false);
}

// Each selected object of the list: its undo step, then it is released, deleted and taken out of the list.
template <typename T> void DestroySelected(std::vector<T*>& vecList)
{
    std::vector<T*> vecSelected;
    for (T* pObject : vecList)
        if (pObject != nullptr && pObject->IsSelected())
            vecSelected.push_back(pObject);
    for (T* pObject : vecSelected)
    {
        RecordDeletion(pObject);
        std::erase(vecList, pObject);
        pObject->Release();
        delete pObject;
    }
}

// Erases the marked entries of a per-point array; an array that is not one entry per point is left alone.
template <typename T> void EraseMarked(std::vector<T>& vecValues, const std::vector<bool>& vecMarks)
{
    if (vecValues.size() != vecMarks.size())
        return;
    size_t nKept = 0;
    for (size_t i = 0; i < vecValues.size(); ++i)
        if (!vecMarks[i])
            vecValues[nKept++] = vecValues[i];
    vecValues.resize(nKept);
}

bool SubtreeHolds(CNode* pRoot, const CNode* pNode)
{
    for (const CNode* p = pNode; p != nullptr; p = p->GetParentNode())
        if (p == pRoot)
            return true;
    return false;
}
} // namespace

void CTreeWindow::SlotDelete()
{
    DeleteSelection();
}

void CTreeWindow::DeleteSelection()
{
    CTreeModel& model = GetTreeModel();
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;

    // 1. Freehand editing deletes the selected vertices of the node under edit, nothing else.
    if (CNode* pEditNode = model.m_pEditNode;
        pEditNode != nullptr && manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit)
        if (CVertexEditor* pEditor =
                pEditNode->GetVertexEditor(manipulator.m_nVertexEditSkin, manipulator.m_nVertexEditLod, false))
        {
            g_pSysApp->SaveUndoState(pEditNode, "delete vertex", false);
            if (pEditor->m_vecDeleted.size() < pEditor->m_vecStates.size())
                pEditor->m_vecDeleted.resize(pEditor->m_vecStates.size(), 0);
            for (size_t i = 0; i < pEditor->m_vecStates.size(); ++i)
            {
                SVertexState& state = pEditor->m_vecStates[i];
                if (!state.bSelected)
                    continue;
                pEditor->m_vecDeleted[i] = 1;
                state.bSelected = false;
                state.fStrength = 0.0f;
            }
            pEditor->UpdateSoftSelection(false);
            pEditor->PlaceEditHelper(m_pEditHelper);
            pEditNode->InvalidateGeometry();
            m_DisplaySystem.RefreshManipulator();
            return;
        }

    // 2. Nothing the collision pass reads changes under it. The stop asks the pass to abort under the model's
    // mutex and waits; every start clears the request, so the wait ends.
    model.StopCollisionThread();

    // 3 to 8. Out of the view (and out of every reference the view keeps) before anything is destroyed.
    const auto takeOutOfView = [this](OxaDisplayObject* pObject) {
        ForgetObject(pObject);
        m_DisplaySystem.ForgetObject(pObject);
    };
    bool bForceLeft = false;
    for (CForceObject* pForce : model.m_vecForces)
        if (pForce != nullptr && pForce->IsSelected())
        {
            takeOutOfView(pForce);
            bForceLeft = true;
        }
    if (bForceLeft)
    {
        if (CNode* pRoot = model.FindRootNode())
            pRoot->InvalidateGeometry();
        model.m_bRecomputePending = true;
    }
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        if (pObject != nullptr && pObject->IsSelected())
            takeOutOfView(pObject);
    std::vector<CAnchor*> vecKeptAnchors;
    std::vector<CAnchor*> vecRemovedAnchors;
    for (CAnchor* pAnchor : m_vecAnchors)
    {
        if (pAnchor == nullptr)
            continue;
        if (pAnchor->IsSelected() || (pAnchor->m_pTarget != nullptr && pAnchor->m_pTarget->IsSelected()))
        {
            takeOutOfView(pAnchor);
            vecRemovedAnchors.push_back(pAnchor);
        }
        else
            vecKeptAnchors.push_back(pAnchor);
    }
    m_vecAnchors = vecKeptAnchors;
    for (CSceneCamera* pCamera : model.m_vecSceneCameras)
    {
        if (pCamera == nullptr || !pCamera->IsSelected())
            continue;
        takeOutOfView(pCamera);
        // A viewport that looked through the camera gets a view of its own.
        for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
            if (CProjection* pProjection = m_DisplaySystem.m_apProjections[nPosition];
                pProjection != nullptr && pProjection->GetSceneCamera() == pCamera)
                m_DisplaySystem.ChangeProjection(nPosition, pCamera->GetKind() == CSceneCamera::eKindOrthographic
                                                                ? CProjection::eXYPlane
                                                                : CProjection::ePerspective);
    }
    for (CProjector* pProjector : model.m_vecProjectors)
        if (pProjector != nullptr && pProjector->IsSelected())
            takeOutOfView(pProjector);
    // A mesh helper goes with both of its ends.
    for (CGeoCapture* pCapture : model.m_vecGeoCaptures)
        if (pCapture != nullptr && pCapture->IsSelected() && pCapture->m_pBuddy != nullptr)
            pCapture->m_pBuddy->SetSelected(true);
    for (CGeoCapture* pCapture : model.m_vecGeoCaptures)
        if (pCapture != nullptr && pCapture->IsSelected())
            takeOutOfView(pCapture);

    // 9. Again, before objects are destroyed.
    model.StopCollisionThread();
    // The window's list owned the anchors it no longer lists; no undo step brings them back (a selection does).
    for (CAnchor* pAnchor : vecRemovedAnchors)
        delete pAnchor;

    // 10. Control points: a selected anchor point goes with its two neighbours; tangent handles alone do nothing.
    std::vector<CNode*> vecOwners;
    std::map<CNode*, std::vector<bool>> mapMarks;
    for (CControlPoint* pPoint : model.m_vecControlPoints)
    {
        if (pPoint == nullptr || !pPoint->IsSelected() || pPoint->GetIndex() % 3 != 0)
            continue;
        CNode* pOwner = pPoint->GetOwner(0);
        if (pOwner == nullptr)
            continue;
        if (std::find(vecOwners.begin(), vecOwners.end(), pOwner) == vecOwners.end())
            vecOwners.push_back(pOwner);
        if (pOwner->m_pHandDrawn == nullptr)
            continue;
        const int n = static_cast<int>(pOwner->m_pHandDrawn->TransformedControlPoints.size());
        const int j = pPoint->GetIndex();
        if (n <= 4)
        {
            g_pSysApp->Print("<warning> The last two control points cannot be deleted (delete the node instead).\n");
            continue;
        }
        if (j >= n)
            continue;
        std::vector<bool>& vecMarks = mapMarks[pOwner];
        vecMarks.resize(static_cast<size_t>(n), false);
        const int nFirst = j == 0 ? 0 : (j == n - 1 ? n - 3 : j - 1);
        for (int k = nFirst; k < nFirst + 3; ++k)
            vecMarks[static_cast<size_t>(k)] = true;
    }
    for (CNode* pOwner : vecOwners)
    {
        RecordDeletion(pOwner);
        if (pOwner->m_pHandDrawn == nullptr)
            continue;
        model.RemoveControlPoints(pOwner, true);
        if (auto it = mapMarks.find(pOwner); it != mapMarks.end())
        {
            SHandDrawnData& curve = *pOwner->m_pHandDrawn;
            EraseMarked(curve.TransformedControlPoints, it->second);
            EraseMarked(curve.ControlPointOffsets, it->second);
            EraseMarked(curve.ControlPointStyles, it->second);
            curve.bControlPointsEdited = 1;
        }
        pOwner->InvalidateGeometry();
    }

    // 11. Nodes, children before their parents: a hand-drawn node goes with its subtree, a generated one is
    // marked deleted and stays in the tree.
    bool bCullProxies = false;
    std::vector<OxaPropertyContainer*> vecSelectedNodes;
    model.GetSelectedNodes(model.FindRootNode(), vecSelectedNodes);
    for (auto it = vecSelectedNodes.rbegin(); it != vecSelectedNodes.rend(); ++it)
    {
        auto* pNode = dynamic_cast<CNode*>(*it);
        if (pNode == nullptr)
            continue;
        if (pNode->AffectsProxyCulling())
            bCullProxies = true;
        if (pNode->m_pHandDrawn != nullptr)
        {
            RecordDeletion(pNode);
            RecordDeletion(pNode->GetGenerator());
            RecordDeletion(pNode->GetParentNode());
            // Nothing keeps pointing into the subtree once it is gone.
            if (model.m_pEditNode != nullptr && SubtreeHolds(pNode, model.m_pEditNode))
            {
                model.SetEditNode(nullptr);
                m_DisplaySystem.m_pEditNode = nullptr;
            }
            if (m_DisplaySystem.m_pEditNode != nullptr && SubtreeHolds(pNode, m_DisplaySystem.m_pEditNode))
                m_DisplaySystem.m_pEditNode = nullptr;
            model.RemoveControlPoints(pNode, true);
            m_DisplaySystem.ForgetObject(pNode);
            pNode->Release();
            CNode::DeleteNodeTree(pNode, true, false);
        }
        else
        {
            if (pNode->IsSubDSkin())
                model.MarkSubDCagesDirty(pNode->GetGenerator());
            RecordDeletion(pNode);
            pNode->SetState(CNode::c_uiStateDeleted, true);
            model.RemoveControlPoints(pNode, false);
            if (CGenerator* pGenerator = pNode->GetGenerator())
                pGenerator->RequestRecompute();
            pNode->SetSelected(false);
        }
    }

    // 12 to 14. The scene objects themselves.
    DestroySelected(model.m_vecCollisionObjects);
    std::vector<CForceObject*> vecDeletedForces;
    for (CForceObject* pForce : model.m_vecForces)
        if (pForce != nullptr && pForce->IsSelected())
        {
            RecordDeletion(pForce);
            vecDeletedForces.push_back(pForce);
        }
    for (CForceObject* pForce : vecDeletedForces)
        std::erase(model.m_vecForces, pForce);
    DestroySelected(model.m_vecSceneCameras);
    DestroySelected(model.m_vecProjectors);
    DestroySelected(model.m_vecGeoCaptures);

    // 15. The generators and their nodes keep records of the forces: they are recorded before they change.
    if (!vecDeletedForces.empty())
    {
        for (CGenerator* pGenerator : model.m_vecGenerators)
        {
            if (pGenerator == nullptr)
                continue;
            RecordDeletion(pGenerator);
            for (CNode* pNode : pGenerator->m_vecNodes)
                RecordDeletion(pNode);
        }
        for (CForceObject* pForce : vecDeletedForces)
        {
            pForce->Release();
            delete pForce;
        }
        for (CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->UpdateForceProperties(model.m_vecForces);
        model.m_bForcesChanged = false;
    }

    // 16. Generators with every link into or out of them; the root generator stays.
    std::vector<CGenerator*> vecDeletedGenerators;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsSelected() && !pGenerator->IsRootGenerator() &&
            (model.m_pRootNode == nullptr || model.m_pRootNode->GetGenerator() != pGenerator))
            vecDeletedGenerators.push_back(pGenerator);
    for (CGenerator* pGenerator : vecDeletedGenerators)
    {
        std::vector<CLink*> vecAttached;
        for (CLink* pLink : model.m_vecLinks)
            if (pLink != nullptr && (pLink->GetSource() == pGenerator || pLink->GetTarget() == pGenerator))
                vecAttached.push_back(pLink);
        for (CLink* pLink : vecAttached)
        {
            RecordDeletion(pLink);
            std::erase(model.m_vecLinks, pLink);
            pLink->Release();
            delete pLink;
        }
        if (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->AffectsProxyCulling())
            bCullProxies = true;
        if (CNode* pEditNode = model.m_pEditNode; pEditNode != nullptr && pEditNode->GetGenerator() == pGenerator)
        {
            model.SetEditNode(nullptr);
            m_DisplaySystem.m_pEditNode = nullptr;
        }
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
            {
                model.RemoveControlPoints(pNode, true);
                m_DisplaySystem.ForgetObject(pNode);
            }
        RecordDeletion(pGenerator);
        std::erase(model.m_vecGenerators, pGenerator);
        std::erase(model.m_vecComputeOrder, pGenerator);
        pGenerator->Release();
        delete pGenerator;
    }

    // 17 and 18.
    if (bCullProxies)
        model.m_bCullProxiesRequest = true;
    model.m_bBuffersDirty = true;
    model.m_vecComputeOrder.clear();
    if (CNode* pRoot = model.m_pRootNode; pRoot != nullptr && pRoot->GetGenerator() != nullptr)
    {
        model.m_vecComputeOrder.push_back(pRoot->GetGenerator());
        model.GetDescendantGenerators(pRoot->GetGenerator(), model.m_vecComputeOrder);
    }

    // 19. The panes, the view, the handles and the tool bar follow the new selection.
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->RefreshPropertyBarHeader();
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->RequestRedrawAll();
    manipulator.ClearHandles();
    UpdateToolBarState();
}
