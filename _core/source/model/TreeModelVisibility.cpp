// What the tree model shows: hiding, isolating and showing the selection, the concealed state, showing only some
// nodes, and exposing or concealing whole generator levels.
#include <GL/glew.h>

#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
template <typename TObject> void ToggleSelectedHidden(const std::vector<TObject*>& vecObjects)
{
    for (TObject* pObject : vecObjects)
        if (pObject != nullptr && pObject->IsSelected())
            pObject->ToggleHidden();
}

// Every node of the subtree, hidden ones included.
void CollectVisibilityNodes(CNode* pRoot, std::vector<CNode*>& vecNodes)
{
    if (pRoot == nullptr)
        return;
    std::vector<OxaDisplayObject*> vecObjects;
    pRoot->CollectObjects(vecObjects, false);
    for (OxaDisplayObject* pObject : vecObjects)
        if (CNode* pNode = CNode::FromDisplayObject(pObject))
            vecNodes.push_back(pNode);
}

// One object of the isolate command's list, with how it is brought up to date once it shows again.
struct SVisibilityEntry
{
        OxaDisplayObject* m_pObject = nullptr;
        bool m_bSelected = false;
        CGenerator* m_pGenerator = nullptr; // set for generators
        CNode* m_pNode = nullptr;           // set for nodes
};

template <typename TObject>
void AppendVisibilityEntries(const std::vector<TObject*>& vecObjects, std::vector<SVisibilityEntry>& vecEntries)
{
    for (TObject* pObject : vecObjects)
        if (pObject != nullptr)
            vecEntries.push_back({pObject, pObject->IsSelected(), nullptr, nullptr});
}

void AppendGeneratorEntries(const std::vector<CGenerator*>& vecGenerators, std::vector<SVisibilityEntry>& vecEntries)
{
    for (CGenerator* pGenerator : vecGenerators)
        if (pGenerator != nullptr)
            vecEntries.push_back({pGenerator, pGenerator->IsSelected(), pGenerator, nullptr});
}

void AppendNodeEntries(CNode* pRoot, std::vector<SVisibilityEntry>& vecEntries)
{
    std::vector<CNode*> vecNodes;
    CollectVisibilityNodes(pRoot, vecNodes);
    for (CNode* pNode : vecNodes)
        vecEntries.push_back({pNode, pNode->IsSelected(), nullptr, pNode});
}
} // namespace

void CTreeModel::ApplyVisibilityAction(int nCode)
{
    const bool bNodeMode = g_pSysApp->GetEditMode() >= 1;
    if (nCode == 0)
    {
        ToggleSelectedHidden(m_vecForces);
        ToggleSelectedHidden(m_vecCollisionObjects);
        ToggleSelectedHidden(m_vecSceneCameras);
        ToggleSelectedHidden(m_vecProjectors);
        ToggleSelectedHidden(m_vecGeoCaptures);
        if (bNodeMode)
        {
            std::vector<OxaPropertyContainer*> vecSelected;
            GetSelectedNodes(m_pRootNode, vecSelected);
            for (OxaPropertyContainer* pObject : vecSelected)
                if (auto* pNode = dynamic_cast<CNode*>(pObject))
                    pNode->ToggleHidden();
        }
        else
            for (CGenerator* pGenerator : m_vecGenerators)
            {
                if (pGenerator == nullptr || !pGenerator->IsSelected())
                    continue;
                const bool bWasHidden = pGenerator->IsHiddenOrConcealed();
                pGenerator->ToggleHidden();
                pGenerator->MarkForRecompute();
                m_bRecomputePending = true;
                // A subdivision part shown again must attach afresh to the surfaces around it.
                if (bWasHidden && !pGenerator->IsHiddenOrConcealed() && IsSubDRelevantGenerator(*pGenerator))
                {
                    for (CNode* pNode : pGenerator->m_vecNodes)
                        if (pNode != nullptr)
                            pNode->InvalidateGeometry();
                    MarkSubDCagesDirty(pGenerator);
                }
            }
    }
    else if (nCode == 1)
    {
        m_bConcealed = false;
        std::vector<SVisibilityEntry> vecEntries;
        if (bNodeMode)
            AppendNodeEntries(m_pRootNode, vecEntries);
        else
            AppendGeneratorEntries(m_vecGenerators, vecEntries);
        AppendVisibilityEntries(m_vecForces, vecEntries);
        AppendVisibilityEntries(m_vecCollisionObjects, vecEntries);
        const bool bAnySelected =
            std::any_of(vecEntries.begin(), vecEntries.end(), [](const SVisibilityEntry& e) { return e.m_bSelected; });
        const bool bAnyOtherShown = std::any_of(vecEntries.begin(), vecEntries.end(), [](const SVisibilityEntry& e) {
            return !e.m_bSelected && !e.m_pObject->IsHiddenOrConcealed();
        });
        if (bAnySelected && bAnyOtherShown)
        {
            for (SVisibilityEntry& sEntry : vecEntries)
            {
                sEntry.m_pObject->SetConcealed(!sEntry.m_bSelected);
                m_bConcealed = m_bConcealed || !sEntry.m_bSelected;
            }
            m_bResetBuffers = true;
            m_bBuffersDirty = true;
        }
        else
        {
            // Nothing to isolate, or isolated already: everything concealed shows again, in both modes.
            if (bNodeMode)
                AppendGeneratorEntries(m_vecGenerators, vecEntries);
            else
                AppendNodeEntries(m_pRootNode, vecEntries);
            for (SVisibilityEntry& sEntry : vecEntries)
            {
                const bool bWasHidden = sEntry.m_pObject->IsHiddenOrConcealed();
                sEntry.m_pObject->SetConcealed(false);
                if (!bWasHidden || sEntry.m_pObject->IsHiddenOrConcealed())
                    continue;
                if (sEntry.m_pGenerator != nullptr)
                    sEntry.m_pGenerator->MarkForRecompute();
                else if (sEntry.m_pNode != nullptr)
                    sEntry.m_pNode->InvalidateGeometry();
                m_bRecomputePending = true;
            }
        }
    }
    else if (nCode == 2)
    {
        for (CForceObject* pForce : m_vecForces)
            if (pForce != nullptr)
            {
                pForce->SetHidden(false);
                pForce->SetConcealed(false);
            }
        for (CCollisionObject* pObject : m_vecCollisionObjects)
            if (pObject != nullptr)
            {
                pObject->SetHidden(false);
                pObject->SetConcealed(false);
            }
        std::vector<CNode*> vecNodes;
        CollectVisibilityNodes(m_pRootNode, vecNodes);
        for (CNode* pNode : vecNodes)
        {
            pNode->SetHidden(false);
            pNode->SetConcealed(false);
        }
        for (CGenerator* pGenerator : m_vecGenerators)
        {
            if (pGenerator == nullptr)
                continue;
            const bool bWasHidden = pGenerator->IsHiddenOrConcealed();
            pGenerator->SetConcealed(false);
            pGenerator->SetHidden(false);
            if (bWasHidden)
            {
                pGenerator->MarkForRecompute();
                m_bRecomputePending = true;
            }
        }
        m_bConcealed = false;
        m_bResetBuffers = true;
        m_bBuffersDirty = true;
    }

    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->CollectVisibleNodes();
    if (!m_vecProjectors.empty())
        m_bFullRecompute = true;
    g_pSysApp->InvalidateGeneration(true, false);
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::UpdateConcealedState()
{
    m_bConcealed = false;
    std::vector<SVisibilityEntry> vecEntries;
    if (g_pSysApp->GetEditMode() >= 1)
        AppendNodeEntries(m_pRootNode, vecEntries);
    else
        AppendGeneratorEntries(m_vecGenerators, vecEntries);
    AppendVisibilityEntries(m_vecForces, vecEntries);
    AppendVisibilityEntries(m_vecCollisionObjects, vecEntries);
    m_bConcealed = std::any_of(vecEntries.begin(), vecEntries.end(),
                               [](const SVisibilityEntry& e) { return e.m_pObject->IsConcealed(); });
}

void CTreeModel::ResetBuffersForDisplay()
{
    // Without loaded entry points there are no GL buffers to start afresh.
    if (glUseProgram == nullptr)
        return;
    glUseProgram(0);
    for (CForceObject* pForce : m_vecForces)
        if (pForce != nullptr)
            pForce->m_bReloadDisplayModels = true;
    m_bGlStateSet = true;
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->ResetVertexBuffers(m_nLodCount);
    m_abDrawRefresh[0] = m_abDrawRefresh[1] = true;
}

void CTreeModel::ShowOnlyNodes(const std::vector<CNode*>& vecNodes, int nMode)
{
    const bool bSuspended = m_bSuspendCompute;
    m_bSuspendCompute = true;
    CGenerator* pRootGenerator = FindRootGenerator();
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr && pGenerator != pRootGenerator)
            pGenerator->HideAllNodes();

    for (CNode* pNode : vecNodes)
        for (CNode* pShown = pNode; pShown != nullptr; pShown = pShown->GetParentNode())
            pShown->SetHidden(false);

    if (nMode == 0)
    {
        std::vector<OxaDisplayObject*> vecShown;
        for (CNode* pNode : vecNodes)
            if (pNode != nullptr)
                pNode->CollectObjects(vecShown, false);
        // Base nodes copy the placements of base-reference nodes and hang elsewhere in the node tree: they
        // come along with the references they copy, and what hangs below them, until a round finds none.
        size_t nRoundStart = 0;
        while (nRoundStart < vecShown.size())
        {
            const size_t nRoundEnd = vecShown.size();
            for (CGenerator* pGenerator : m_vecComputeOrder)
            {
                if (pGenerator == nullptr || pGenerator->m_pTemplateNode == nullptr ||
                    !pGenerator->m_pTemplateNode->IsBaseType())
                    continue;
                for (size_t i = nRoundStart; i < nRoundEnd; ++i)
                {
                    CNode* pReference = CNode::FromDisplayObject(vecShown[i]);
                    if (pReference == nullptr || !pReference->IsBaseRefType())
                        continue;
                    for (CNode* pBase : pGenerator->m_vecNodes)
                    {
                        if (pBase == nullptr || pBase->m_nPlacementListIndex < 0 ||
                            pBase->m_nPlacementListIndex >=
                                static_cast<int32_t>(pGenerator->m_vecBaseReferences.size()))
                            continue;
                        if (pGenerator->m_vecBaseReferences[static_cast<size_t>(pBase->m_nPlacementListIndex)]
                                .m_pSourceNode == pReference)
                            pBase->CollectObjects(vecShown, false);
                    }
                }
            }
            nRoundStart = nRoundEnd;
        }
        for (OxaDisplayObject* pObject : vecShown)
            pObject->SetHidden(false);
    }
    else if (nMode == 1)
        for (CNode* pNode : vecNodes)
            if (CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr)
                for (OxaDisplayObject* pChild : pParent->GetChildren())
                    pChild->SetHidden(false);

    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->CollectVisibleNodes();
    m_bRecomputePending = false;
    m_bFullRecompute = true;
    m_bCullProxiesRequest = false;
    ResetBuffersForDisplay();
    m_bSuspendCompute = bSuspended;
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::ShowAllNodes()
{
    CGenerator* pRootGenerator = FindRootGenerator();
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr && pGenerator != pRootGenerator)
            pGenerator->ShowAllNodes();
    for (CGenerator* pGenerator : m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->CollectVisibleNodes();
    m_bFullRecompute = true;
    ResetBuffersForDisplay();
    g_pSysApp->RequestRedrawAll();
}

namespace
{
// The largest level among the generators that pass the test; -1 when none does.
template <typename TTest> int LargestLevel(const std::vector<CGenerator*>& vecGenerators, TTest test)
{
    int nLevel = -1;
    for (CGenerator* pGenerator : vecGenerators)
        if (pGenerator != nullptr && test(*pGenerator))
            nLevel = std::max(nLevel, pGenerator->GetLevel());
    return nLevel;
}
} // namespace

void CTreeModel::ExposeNextLevel()
{
    if (m_vecComputeOrder.empty())
        return;
    int nLevel = LargestLevel(m_vecComputeOrder, [](CGenerator& g) { return g.IsSelected(); });
    if (nLevel == -1)
        nLevel = LargestLevel(m_vecComputeOrder, [](CGenerator& g) { return !g.IsHiddenOrConcealed(); });
    if (nLevel == -1)
        return;
    int nExposed = -1;
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed() && pGenerator->GetLevel() >= nLevel &&
            (nExposed == -1 || pGenerator->GetLevel() < nExposed))
            nExposed = pGenerator->GetLevel();
    if (nExposed != -1)
        for (CGenerator* pGenerator : m_vecComputeOrder)
            if (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed() && pGenerator->GetLevel() == nExposed)
            {
                pGenerator->SetHidden(false);
                pGenerator->MarkForRecompute();
                m_bRecomputePending = true;
            }
    g_pSysApp->InvalidateGeneration(true, false);
}

void CTreeModel::ConcealOuterLevel()
{
    int nLevel = LargestLevel(m_vecComputeOrder, [](CGenerator& g) { return g.IsSelected(); });
    if (nLevel == -1)
        nLevel = 1;
    const int nConcealed = LargestLevel(
        m_vecComputeOrder, [nLevel](CGenerator& g) { return !g.IsHiddenOrConcealed() && g.GetLevel() > nLevel; });
    if (nConcealed != -1)
        for (CGenerator* pGenerator : m_vecComputeOrder)
            if (pGenerator != nullptr && !pGenerator->IsHiddenOrConcealed() && pGenerator->GetLevel() == nConcealed)
                pGenerator->SetHidden(true);
    g_pSysApp->InvalidateGeneration(true, false);
}
