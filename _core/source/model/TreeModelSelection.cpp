// The node under edit, moving the selection to relatives of the selected nodes or generators, selecting
// everything and gathering the selection of the tree model, with the counts the interface reads and the marks of
// the forces that act on the selection.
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
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

namespace
{
template <typename TObject> void SetListSelected(const std::vector<TObject*>& vecObjects, bool bSelect)
{
    for (TObject* pObject : vecObjects)
        if (pObject != nullptr)
            pObject->SetSelected(bSelect);
}

// Appends the selected objects of a list; answers how many.
template <typename TObject>
int32_t AppendSelectedOfList(const std::vector<TObject*>& vecObjects, std::vector<OxaPropertyContainer*>& vecOut)
{
    int32_t nCount = 0;
    for (TObject* pObject : vecObjects)
        if (pObject != nullptr && pObject->IsSelected())
        {
            vecOut.push_back(pObject);
            ++nCount;
        }
    return nCount;
}
} // namespace

void CTreeModel::SetEditNode(CNode* pNode)
{
    if (pNode == m_pEditNode)
        return;
    if (m_pEditNode != nullptr)
        m_cEditRayCast.End();
    if (pNode != nullptr)
        m_cEditRayCast.Start(pNode->GetLodGeometry(0, 0), 1);
    m_bEditNodeChanged = true;
    m_pEditNode = pNode;
    m_bSelectionBuffersDirty = true;
    if (OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem())
    {
        pView->RefreshProperties();
        if (m_bEditPoint && m_pEditNode != nullptr)
        {
            m_nEditSpinePoint = m_pEditNode->FindNearestSpinePoint(pView->GetCursorPoint());
            m_pEditNode->InvalidateGeometry();
        }
    }
    if (m_pEditNode == nullptr)
        m_vecVertexEditEntries.clear();
    g_pSysApp->RequestRedrawAll();
}

namespace
{
// The node children of a node, in child order.
std::vector<CNode*> NodeChildren(const CNode& node)
{
    std::vector<CNode*> vecChildren;
    for (size_t i = 0; i < node.GetChildObjectCount(); ++i)
        if (CNode* pChild = node.GetChildNode(i))
            vecChildren.push_back(pChild);
    return vecChildren;
}

// The entry after (nStep 1) or before (nStep -1) pItem, wrapping round; the first entry (going forward) or the
// last (going back) when pItem is not listed. Null for an empty list.
template <typename T> T* NeighbourInList(const std::vector<T*>& vecList, const T* pItem, int nStep)
{
    if (vecList.empty())
        return nullptr;
    const auto it = std::find(vecList.begin(), vecList.end(), pItem);
    if (it == vecList.end())
        return nStep > 0 ? vecList.front() : vecList.back();
    const ptrdiff_t nCount = static_cast<ptrdiff_t>(vecList.size());
    const ptrdiff_t nIndex = ((it - vecList.begin()) + nStep + nCount) % nCount;
    return vecList[static_cast<size_t>(nIndex)];
}

// "First child" of a node: its children that its first child's generator lists in the generation editor's
// order of its instances, in the node's child order; the first child when none is listed.
void AddListedFirstChildren(const CNode& node, std::vector<CNode*>& vecOut)
{
    const std::vector<CNode*> vecChildren = NodeChildren(node);
    if (vecChildren.empty())
        return;
    std::vector<CNode*> vecListed;
    if (const CGenerator* pGenerator = vecChildren.front()->GetGenerator())
    {
        const int64_t nInstances = static_cast<int64_t>(pGenerator->m_vecNodes.size());
        for (int32_t nIndex : pGenerator->m_vecOrderedIndices)
        {
            if (nInstances == 0)
                break;
            if (CNode* pInstance =
                    pGenerator->m_vecNodes[static_cast<size_t>(((nIndex % nInstances) + nInstances) % nInstances)])
                vecListed.push_back(pInstance);
        }
    }
    bool bAny = false;
    for (CNode* pChild : vecChildren)
        if (std::find(vecListed.begin(), vecListed.end(), pChild) != vecListed.end())
        {
            vecOut.push_back(pChild);
            bAny = true;
        }
    if (!bAny)
        vecOut.push_back(vecChildren.front());
}

void AddNodeRelatives(CNode& node, int nCode, std::vector<CNode*>& vecOut)
{
    CNode* pParent = node.GetParentNode();
    switch (nCode)
    {
    case 0:
        if (pParent != nullptr && !pParent->IsRootType())
            vecOut.push_back(pParent);
        break;
    case 1:
    case 2:
        if (pParent != nullptr)
            if (CNode* pSibling = NeighbourInList(NodeChildren(*pParent), &node, nCode == 1 ? 1 : -1))
                vecOut.push_back(pSibling);
        break;
    case 3:
        if (pParent != nullptr)
        {
            const std::vector<CNode*> vecSiblings = NodeChildren(*pParent);
            vecOut.insert(vecOut.end(), vecSiblings.begin(), vecSiblings.end());
        }
        break;
    case 4:
        AddListedFirstChildren(node, vecOut);
        break;
    case 5: {
        const std::vector<CNode*> vecChildren = NodeChildren(node);
        vecOut.insert(vecOut.end(), vecChildren.begin(), vecChildren.end());
        break;
    }
    case 6: {
        // Selected at once, the node included; hidden nodes and what lies below them are left out.
        std::vector<OxaDisplayObject*> vecBelow;
        node.CollectObjects(vecBelow, true);
        for (OxaDisplayObject* pObject : vecBelow)
            if (CNode* pBelow = CNode::FromDisplayObject(pObject))
                pBelow->SetSelected(true);
        break;
    }
    default:
        break;
    }
}
} // namespace

void CTreeModel::SelectRelative(int nCode)
{
    std::vector<CNode*> vecNewNodes;
    std::vector<CGenerator*> vecNewGenerators;
    if (g_pSysApp->GetEditMode() >= 1)
    {
        std::vector<OxaPropertyContainer*> vecSelected;
        GetSelectedNodes(m_pRootNode, vecSelected);
        g_pSysApp->SelectAll(false);
        for (OxaPropertyContainer* pObject : vecSelected)
            if (auto* pNode = dynamic_cast<CNode*>(pObject))
                AddNodeRelatives(*pNode, nCode, vecNewNodes);
    }
    else
    {
        std::vector<CGenerator*> vecSelected;
        GetSelectedGenerators(vecSelected);
        for (CGenerator* pGenerator : vecSelected)
        {
            std::vector<CGenerator*> vecParents;
            GetParentGenerators(pGenerator, vecParents);
            std::vector<CGenerator*> vecSiblings;
            if (!vecParents.empty())
                GetChildGenerators(vecParents.front(), vecSiblings);
            std::vector<CGenerator*> vecChildren;
            GetChildGenerators(pGenerator, vecChildren);
            switch (nCode)
            {
            case 0:
                vecNewGenerators.insert(vecNewGenerators.end(), vecParents.begin(), vecParents.end());
                break;
            case 1:
            case 2:
                if (CGenerator* pSibling = NeighbourInList(vecSiblings, pGenerator, nCode == 1 ? 1 : -1))
                    vecNewGenerators.push_back(pSibling);
                break;
            case 3:
                vecNewGenerators.insert(vecNewGenerators.end(), vecSiblings.begin(), vecSiblings.end());
                break;
            case 4:
                if (!vecChildren.empty())
                    vecNewGenerators.push_back(vecChildren.front());
                break;
            case 5:
                vecNewGenerators.insert(vecNewGenerators.end(), vecChildren.begin(), vecChildren.end());
                break;
            case 6: {
                std::vector<CGenerator*> vecBelow;
                GetDescendantGenerators(pGenerator, vecBelow);
                for (CGenerator* pBelow : vecBelow)
                    pBelow->SetSelected(true);
                break;
            }
            default:
                break;
            }
        }
    }

    if (OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem())
    {
        if (CNodeManipulator* pManipulator = pView->GetNodeManipulator())
            pManipulator->DropHandleDrag();
        // The handles went with the node under edit; its ray caster goes too, so that the next node under edit
        // does not cast against the old node's mesh.
        m_cEditRayCast.End();
        m_pEditNode = nullptr;
    }
    if (!vecNewNodes.empty() || !vecNewGenerators.empty())
    {
        g_pSysApp->SelectAll(false);
        for (CGenerator* pGenerator : vecNewGenerators)
            pGenerator->SetSelected(true);
        for (CNode* pNode : vecNewNodes)
            pNode->SetSelected(true);
    }
    SetEditNode(vecNewNodes.empty() ? nullptr : vecNewNodes.front());
    if (OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem())
        pView->RefreshSelectionDisplay();
    m_bSelectionBuffersDirty = true;
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::SelectAll(bool bSelect)
{
    SetSelected(false);
    SetSelectedRecursive(bSelect);
    SetListSelected(m_vecGenerators, bSelect);
    SetListSelected(m_vecLinks, bSelect);
    SetListSelected(m_vecForces, bSelect);
    SetListSelected(m_vecCollisionObjects, bSelect);
    SetListSelected(m_vecSceneCameras, bSelect);
    SetListSelected(m_vecProjectors, bSelect);
    SetListSelected(m_vecGeoCaptures, bSelect);
    SetListSelected(m_vecControlPoints, bSelect);
}

void CTreeModel::GatherSelection(std::vector<OxaPropertyContainer*>& vecObjects, bool bGeneratorsAndNodesOnly)
{
    m_nSelectedGenerators = m_nSelectedLinks = m_nSelectedObjects = 0;
    m_nSelectedForces = m_nSelectedCollisionObjects = 0;
    m_nSelectedControlPoints = m_nSelectedAnchorControlPoints = 0;
    m_nSelectedGeometryForces = m_nSelectedOtherForces = 0;
    m_nForces = m_nGeometryForces = 0;
    m_bSelectionSubDSkin = m_bSelectionSubDRoot = false;

    if (!bGeneratorsAndNodesOnly)
    {
        for (CForceObject* pForce : m_vecForces)
        {
            if (pForce == nullptr)
                continue;
            pForce->m_bHighlighted = false;
            const bool bGeometry = pForce->GetKind() == CForceObject::eForceGeometry;
            ++m_nForces;
            m_nGeometryForces += bGeometry ? 1 : 0;
            if (!pForce->IsSelected())
                continue;
            vecObjects.push_back(pForce);
            ++m_nSelectedForces;
            ++(bGeometry ? m_nSelectedGeometryForces : m_nSelectedOtherForces);
        }
        m_nSelectedLinks = AppendSelectedOfList(m_vecLinks, vecObjects);
        m_nSelectedCollisionObjects = AppendSelectedOfList(m_vecCollisionObjects, vecObjects);
        AppendSelectedOfList(m_vecSceneCameras, vecObjects);
        AppendSelectedOfList(m_vecProjectors, vecObjects);
        AppendSelectedOfList(m_vecGeoCaptures, vecObjects);
        for (CControlPoint* pPoint : m_vecControlPoints)
        {
            if (pPoint == nullptr || !pPoint->IsSelected())
                continue;
            vecObjects.push_back(pPoint);
            ++m_nSelectedControlPoints;
            m_nSelectedAnchorControlPoints += pPoint->GetRole() == CControlPoint::eRoleAnchor ? 1 : 0;
        }
    }

    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        vecObjects.push_back(pGenerator);
        for (const SForceRecord& sRecord : pGenerator->m_vecForceRecords)
            if (sRecord.m_pForce != nullptr && sRecord.m_pStrength != nullptr &&
                sRecord.m_pStrength->HasOption(CSplineProperty::eOptionEnabled))
                sRecord.m_pForce->m_bHighlighted = true;
        ++m_nSelectedGenerators;
        if (IsSubDRelevantGenerator(*pGenerator))
            m_bSelectionSubDSkin = m_bSelectionSubDRoot = true;
    }
    m_nSelectedObjects = static_cast<int32_t>(vecObjects.size());

    GetSelectedNodes(m_pRootNode, vecObjects);
}

void CTreeModel::GetSelectedNodes(CNode* pNode, std::vector<OxaPropertyContainer*>& vecNodes)
{
    if (pNode == nullptr)
        return;
    if (pNode->IsSelected())
    {
        if (pNode->IsSubDSkin())
            m_bSelectionSubDSkin = true;
        if (pNode->IsSubDCageSource())
            m_bSelectionSubDRoot = true;
        for (const SNodeForce& sEntry : pNode->m_aForces)
            if (sEntry.pForce != nullptr && sEntry.pForce->GetKind() != CForceObject::eForceKnockout &&
                IsForceAllowedOnNode(sEntry, *pNode))
                sEntry.pForce->m_bHighlighted = true;
        vecNodes.push_back(pNode);
    }
    for (OxaDisplayObject* pChild : pNode->GetChildren())
        GetSelectedNodes(CNode::FromDisplayObject(pChild), vecNodes);
}
