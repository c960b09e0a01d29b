// Deleting scene objects of the tree model with everything that hangs on them, and counting the node edits such a
// deletion would lose.
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <set>

namespace
{
// The work list of one deletion, sorted by kind; each kind in work-list order.
struct SDeletionWork
{
        std::vector<CGenerator*> m_vecGenerators;
        std::vector<CLink*> m_vecLinks;
        std::vector<CNode*> m_vecNodes;
        std::vector<CForceObject*> m_vecForces;
        std::vector<CCollisionObject*> m_vecCollisionObjects;
};

template <typename TObject> bool DeletionListHolds(const std::vector<TObject*>& vecList, const TObject* pObject)
{
    return std::find(vecList.begin(), vecList.end(), pObject) != vecList.end();
}

// Takes the object out of the model's list and deletes it, after the undo step when one is recorded.
template <typename TObject> void DeleteListedObject(std::vector<TObject*>& vecList, TObject* pObject, bool bRecordUndo)
{
    if (bRecordUndo)
        g_pSysApp->SaveUndoState(pObject, "object deletion", false);
    std::erase(vecList, pObject);
    pObject->Release();
    delete pObject;
}

bool NodeHasAncestorIn(const CNode* pNode, const std::vector<CNode*>& vecNodes)
{
    for (CNode* pParent = pNode->GetParentNode(); pParent != nullptr; pParent = pParent->GetParentNode())
        if (DeletionListHolds(vecNodes, pParent))
            return true;
    return false;
}

// Whether a node of the subtree feeds a subdivision surface or says that deleting it puts the surfaces out of date.
bool SubtreeAffectsSubdivision(const CNode& node)
{
    if (node.AffectsSubdivision() || node.IsSubDSkin())
        return true;
    for (size_t i = 0; i < node.GetChildObjectCount(); ++i)
        if (const CNode* pChild = node.GetChildNode(i))
            if (SubtreeAffectsSubdivision(*pChild))
                return true;
    return false;
}

int CountNodesWithEdits(const CGenerator& generator)
{
    int nCount = 0;
    for (const CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr &&
            (!pNode->m_aEdits.empty() || pNode->m_pEditData != nullptr || pNode->m_pHandDrawn != nullptr) &&
            !pNode->TestState(CNode::c_uiStateDeleted))
            ++nCount;
    return nCount;
}
} // namespace

int CTreeModel::CountLostNodeEdits(const std::vector<CGenerator*>& vecGenerators, bool bIncludeDescendants) const
{
    if (!g_pSysApp->GetWarnAboutNodeEditLosses())
        return 0;
    int nCount = 0;
    std::vector<CGenerator*> vecLevel = vecGenerators;
    // A generator listed and reached again below another listed one (or by two links) loses its edits once.
    std::set<const CGenerator*> setCounted;
    for (bool bFirstLevel = true; !vecLevel.empty(); bFirstLevel = false)
    {
        std::vector<CGenerator*> vecNext;
        for (CGenerator* pGenerator : vecLevel)
        {
            if (pGenerator == nullptr || !setCounted.insert(pGenerator).second)
                continue;
            // A selected descendant is being deleted in its own right; its edits count where it is listed.
            if (bFirstLevel || !pGenerator->IsSelected())
                nCount += CountNodesWithEdits(*pGenerator);
            GetChildGenerators(pGenerator, vecNext);
        }
        if (!bIncludeDescendants)
            break;
        vecLevel.swap(vecNext);
    }
    return nCount;
}

bool CTreeModel::DeleteObjects(const std::vector<OxaPropertyContainer*>& vecObjects, bool bRecordUndo)
{
    // A running sliced computation may hold any of the objects: it starts afresh.
    ReleaseSubdivisionHold();
    StopCollisionThread();

    // The work list: the objects and the generators below every collapsed generator, each once.
    std::vector<OxaPropertyContainer*> vecWork = vecObjects;
    for (OxaPropertyContainer* pObject : vecObjects)
    {
        auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
        if (pGenerator == nullptr || !pGenerator->m_bCollapsed)
            continue;
        std::vector<CGenerator*> vecDescendants;
        GetDescendantGenerators(pGenerator, vecDescendants);
        vecWork.insert(vecWork.end(), vecDescendants.begin(), vecDescendants.end());
    }
    std::sort(vecWork.begin(), vecWork.end());
    vecWork.erase(std::unique(vecWork.begin(), vecWork.end()), vecWork.end());

    // Sorted by kind while every entry is still alive.
    SDeletionWork sWork;
    for (OxaPropertyContainer* pObject : vecWork)
    {
        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
            sWork.m_vecGenerators.push_back(pGenerator);
        else if (auto* pLink = dynamic_cast<CLink*>(pObject))
            sWork.m_vecLinks.push_back(pLink);
        else if (auto* pNode = dynamic_cast<CNode*>(pObject))
            sWork.m_vecNodes.push_back(pNode);
        else if (auto* pForce = dynamic_cast<CForceObject*>(pObject))
            sWork.m_vecForces.push_back(pForce);
        else if (auto* pCollisionObject = dynamic_cast<CCollisionObject*>(pObject))
            sWork.m_vecCollisionObjects.push_back(pCollisionObject);
    }

    // A generator that is both listed and the target of a listed link loses its edits once.
    std::vector<CGenerator*> vecAffected;
    const auto affect = [&vecAffected](CGenerator* pGenerator) {
        if (pGenerator != nullptr && !DeletionListHolds(vecAffected, pGenerator))
            vecAffected.push_back(pGenerator);
    };
    for (OxaPropertyContainer* pObject : vecWork)
    {
        if (auto* pLink = dynamic_cast<CLink*>(pObject))
            affect(pLink->GetTarget());
        else
            affect(dynamic_cast<CGenerator*>(pObject));
    }
    const int nLostEdits = CountLostNodeEdits(vecAffected, true);
    if (nLostEdits > 0 && !g_pSysApp->IsRestoringSnapshot() && !g_pSysApp->IsBatchMode() &&
        !g_pSysApp->ConfirmNodeEditLoss(nLostEdits))
        return false;

    bool bLinksChanged = false;
    bool bGeneratorsChanged = false;
    bool bRecull = false;
    bool bSubDivision = false;
    bool bRecomputeAll = false;

    // Links into or out of a deleted generator go with it, whether the caller listed them or not: a link must
    // never point at a deleted generator.
    for (CGenerator* pGenerator : sWork.m_vecGenerators)
    {
        std::vector<CLink*> vecAttached;
        for (CLink* pLink : m_vecLinks)
            if ((pLink->GetSource() == pGenerator || pLink->GetTarget() == pGenerator) &&
                !DeletionListHolds(sWork.m_vecLinks, pLink))
                vecAttached.push_back(pLink);
        for (CLink* pLink : vecAttached)
            DeleteListedObject(m_vecLinks, pLink, bRecordUndo);
        bLinksChanged = bLinksChanged || !vecAttached.empty();
    }

    // A node goes with its subtree, so a listed descendant of a listed node goes with its ancestor.
    bool bSubDivisionNodes = false;
    std::vector<CNode*> vecSubDParents;
    std::vector<CNode*> vecTopNodes;
    for (CNode* pNode : sWork.m_vecNodes)
        if (!NodeHasAncestorIn(pNode, sWork.m_vecNodes))
            vecTopNodes.push_back(pNode);
    for (CNode* pNode : vecTopNodes)
    {
        bRecull = bRecull || pNode->AffectsProxyCulling();
        // Its cage has dropped it already; the parent gives back the faces it lent the node.
        if (SubtreeAffectsSubdivision(*pNode))
        {
            bSubDivisionNodes = true;
            // A cage lends no faces, and building it again would empty the contributions of its other nodes.
            CNode* pParent = pNode->GetParentNode();
            if (pParent != nullptr && !pParent->IsSubDCageSource())
                vecSubDParents.push_back(pParent);
        }
        if (bRecordUndo)
            g_pSysApp->SaveUndoState(pNode, "object deletion", false);
        if (pNode == m_pRootNode)
            m_pRootNode = nullptr;
        CNode::DeleteNodeTree(pNode, true, false);
    }
    // A deleted node that fed a subdivision surface: its parent builds its own polygons again (without placing
    // its children again, which would make the node anew) and the next computation builds the cages from the
    // contributors that remain. Marked now, while no generator of this deletion has gone with its nodes.
    for (CNode* pParent : vecSubDParents)
    {
        pParent->SetState(CNode::c_uiStateGeometryDirty, true);
        if (CGenerator* pGenerator = pParent->GetGenerator())
            pGenerator->m_bNeedsCompute = true;
    }
    if (bSubDivisionNodes)
        m_bRecomputePending = true;

    for (CLink* pLink : sWork.m_vecLinks)
    {
        if (!DeletionListHolds(m_vecLinks, pLink))
            continue;
        CGenerator* pSource = pLink->GetSource();
        CGenerator* pTarget = pLink->GetTarget();
        if (pSource != nullptr && pTarget != nullptr)
        {
            pTarget->DeleteVertexBuffers();
            bSubDivision = bSubDivision || IsSubDRelevantGenerator(*pSource) || IsSubDRelevantGenerator(*pTarget);
            bRecomputeAll = bRecomputeAll || pSource->m_bSubDPart || pTarget->m_bSubDPart;
        }
        DeleteListedObject(m_vecLinks, pLink, bRecordUndo);
        bLinksChanged = true;
    }

    for (CGenerator* pGenerator : sWork.m_vecGenerators)
    {
        if (!DeletionListHolds(m_vecGenerators, pGenerator))
            continue;
        bRecull =
            bRecull || (pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->AffectsProxyCulling());
        bSubDivision = bSubDivision || IsSubDRelevantGenerator(*pGenerator);
        bRecomputeAll = bRecomputeAll || pGenerator->m_bSubDPart;
        // The root node is one of the root generator's instances.
        if (m_pRootNode != nullptr && m_pRootNode->GetGenerator() == pGenerator)
            m_pRootNode = nullptr;
        DeleteListedObject(m_vecGenerators, pGenerator, bRecordUndo);
        bGeneratorsChanged = true;
    }

    OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem();
    const auto forget = [pView](OxaDisplayObject* pObject) {
        if (pView != nullptr)
            pView->ForgetObject(pObject);
    };
    bool bForcesDeleted = false;
    for (CForceObject* pForce : sWork.m_vecForces)
    {
        if (!DeletionListHolds(m_vecForces, pForce))
            continue;
        forget(pForce);
        DeleteListedObject(m_vecForces, pForce, bRecordUndo);
        bForcesDeleted = true;
    }
    for (CCollisionObject* pObject : sWork.m_vecCollisionObjects)
    {
        if (!DeletionListHolds(m_vecCollisionObjects, pObject))
            continue;
        forget(pObject);
        DeleteListedObject(m_vecCollisionObjects, pObject, bRecordUndo);
    }
    if (bForcesDeleted)
    {
        // The generators' force records and their nodes' force entries must not outlive their force: they are
        // brought in step now rather than at the next update.
        for (CGenerator* pGenerator : m_vecGenerators)
            pGenerator->UpdateForceProperties(m_vecForces);
        m_bForcesChanged = true;
    }

    m_vecComputeOrder.clear();
    if (m_pRootNode != nullptr && m_pRootNode->GetGenerator() != nullptr)
    {
        m_vecComputeOrder.push_back(m_pRootNode->GetGenerator());
        GetDescendantGenerators(m_pRootNode->GetGenerator(), m_vecComputeOrder);
    }

    if (bGeneratorsChanged)
        for (CProjector* pProjector : m_vecProjectors)
            pProjector->UpdateGeneratorProperties();

    if (bRecomputeAll)
        m_bFullRecompute = true;
    if (bLinksChanged)
        m_bRecomputePending = m_bCullProxiesRequest = true;
    if (bRecull)
        m_bCullProxiesRequest = true;

    if (bSubDivision)
        for (CGenerator* pGenerator : m_vecGenerators)
        {
            if (!IsSubDRelevantGenerator(*pGenerator))
                continue;
            pGenerator->ClearMessages();
            pGenerator->m_bNeedsCompute = true;
            pGenerator->InvalidateVisibleNodes();
        }

    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->ActivateTreeWindow(nullptr);
    m_bResetBuffers = true;
    return true;
}
