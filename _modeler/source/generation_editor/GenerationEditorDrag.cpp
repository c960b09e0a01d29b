// The generation editor's box drag: a box with its whole subtree dragged to a gap of a level (a new level and list
// position, no undo step), onto a generator that can carry children (re-parented, one undo step), or anywhere else
// (the boxes fly back); and linking the selection under a generator.
#include "generation_editor/GenerationEditor.h"

#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_set>

namespace
{
    CGenerator* FirstParentGenerator(const CTreeModel& model, const CGenerator* pGenerator)
    {
        std::vector<CGenerator*> vecParents;
        model.GetParentGenerators(pGenerator, vecParents);
        return vecParents.empty() ? nullptr : vecParents.front();
    }

    // Links the source as the target's one parent: the links into the target are recorded and deleted first, and
    // the new link is recorded as added ("link creation" both). Null, with nothing linked, when the user keeps the
    // node edits that deleting the old links would lose: a generator never ends up with two parents.
    CLink* LinkAsOnlyParent(CTreeModel& model, CGenerator* pSource, CGenerator* pTarget)
    {
        std::vector<CLink*> vecLinks;
        model.GetLinksToGenerator(pTarget, vecLinks);
        for (CLink* pLink : vecLinks)
            g_pSysApp->SaveUndoState(pLink, "link creation", false);
        if (!vecLinks.empty() &&
            !model.DeleteObjects(std::vector<OxaPropertyContainer*>(vecLinks.begin(), vecLinks.end()), true))
            return nullptr;
        CLink* pLink = LinkGenerators(&model, pSource, pTarget);
        if (pLink != nullptr)
            g_pSysApp->SaveUndoState(pLink, "link creation", true);
        return pLink;
    }

    bool IsGeneratorAncestorOf(const CTreeModel& model, const CGenerator* pAncestor, const CGenerator* pGenerator)
    {
        std::vector<CGenerator*> vecAncestors;
        model.GetAncestorGenerators(pGenerator, vecAncestors);
        return std::find(vecAncestors.begin(), vecAncestors.end(), pAncestor) != vecAncestors.end();
    }
}

void CGenerationEditor::EndGeneratorDrag()
{
    if (m_pModel != nullptr)
        for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
            if (pGenerator != nullptr)
                pGenerator->m_bBeingDragged = false;
    m_pDragCandidate = nullptr;
    m_bDragCandidateFound = false;
    m_mapDragged.clear();
    m_mapDragOrigins.clear();
    m_vecDropZones.clear();
}

void CGenerationEditor::BeginGeneratorDrag(const OxaVec2& vecMouse)
{
    m_nDragLevel = INT_MAX;
    if (m_pModel == nullptr)
        return;
    const int nAnchorLevel = std::max(m_nMouseLevel, 1);
    CGenerator* pCandidate = m_bDragCandidateFound ? m_pDragCandidate : nullptr;
    // The root never moves.
    const bool bQualifies = pCandidate != nullptr && pCandidate->GetLevel() != 0;
    EndGeneratorDrag();
    if (!bQualifies)
        return;

    m_pDragCandidate = pCandidate;
    m_bReparentMode = true;
    m_nDragLevel = pCandidate->GetLevel();
    // The candidate and its descendants, breadth first; each once, whatever the links hold.
    std::deque<CGenerator*> queOpen{pCandidate};
    std::unordered_set<const CGenerator*> setSeen{pCandidate};
    const OxaVec2 vecAnchor(vecMouse.x, 4.0f * static_cast<float>(nAnchorLevel));
    while (!queOpen.empty())
    {
        CGenerator* pGenerator = queOpen.front();
        queOpen.pop_front();
        const OxaVec2 vecPosition = UpdateBoxPosition(*pGenerator);
        pGenerator->m_bBeingDragged = true;
        m_mapDragged[pGenerator] = vecPosition - vecAnchor;
        m_mapDragOrigins[pGenerator] = vecPosition;
        std::vector<CGenerator*> vecChildren;
        m_pModel->GetChildGenerators(pGenerator, vecChildren);
        for (CGenerator* pChild : vecChildren)
            if (pChild != nullptr && setSeen.insert(pChild).second)
                queOpen.push_back(pChild);
    }
    if (!m_mapDragged.empty())
        UpdateDropZones();
}

void CGenerationEditor::UpdateDropZones()
{
    m_vecDropZones.clear();
    if (m_pModel == nullptr || m_mapDragged.empty() || m_pDragCandidate == nullptr)
        return;
    const CGenerator* pParent = FirstParentGenerator(*m_pModel, m_pDragCandidate);
    const int nMinimumLevel = pParent != nullptr ? pParent->GetLevel() + 1 : 1;
    if (m_nMouseLevel < nMinimumLevel)
        return;

    std::vector<CGenerator*> vecLevel;
    for (CGenerator* pGenerator : m_pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->GetLevel() == m_nMouseLevel && m_mapDragged.count(pGenerator) == 0 &&
            !pGenerator->m_bHiddenByCollapse)
            vecLevel.push_back(pGenerator);
    // The boxes of the level stand where their animation ends.
    for (CGenerator* pGenerator : vecLevel)
        pGenerator->m_vecBoxPosition = pGenerator->m_vecCollapseTarget;
    std::sort(vecLevel.begin(), vecLevel.end(), [](const CGenerator* pA, const CGenerator* pB)
              { return pA->m_vecBoxPosition.x < pB->m_vecBoxPosition.x; });

    const float fLevelY = 4.0f * static_cast<float>(m_nMouseLevel);
    const float y0 = fLevelY - 2.0f;
    const float y1 = fLevelY + 2.0f;
    const SGridRect& view = m_cGrid.GetDef()->m_cView;
    const float w = 2.0f * (view.x1 - view.x0);
    const auto zone = [this, y0, y1](float x0, float x1, int32_t nKind, int32_t nIndex)
    {
        SDropZone sZone;
        sZone.x0 = x0;
        sZone.y0 = y0;
        sZone.x1 = x1;
        sZone.y1 = y1;
        sZone.m_nKind = nKind;
        sZone.m_nInsertIndex = nIndex;
        m_vecDropZones.push_back(sZone);
    };
    if (vecLevel.empty())
    {
        zone(-w, w, 1, 0);
        return;
    }
    zone(vecLevel.front()->m_vecBoxPosition.x - w, vecLevel.front()->m_vecBoxPosition.x - 1.0f, 2, 0);
    for (size_t i = 0; i + 1 < vecLevel.size(); ++i)
        zone(vecLevel[i]->m_vecBoxPosition.x + 1.0f, vecLevel[i + 1]->m_vecBoxPosition.x - 1.0f, 1,
             static_cast<int32_t>(i + 1));
    zone(vecLevel.back()->m_vecBoxPosition.x + 1.0f, vecLevel.back()->m_vecBoxPosition.x + w, 0,
         static_cast<int32_t>(vecLevel.size()));
}

void CGenerationEditor::DropDraggedGenerators(const OxaVec2& vecMouse)
{
    if (m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    CGenerator* pDragged = m_pDragCandidate;
    if (pDragged == nullptr || m_mapDragged.empty())
    {
        EndGeneratorDrag();
        return;
    }
    const auto placeAtMouse = [&vecMouse](CGenerator* pGenerator, const OxaVec2& vecOffset)
    {
        const OxaVec2 vecPosition = vecMouse + vecOffset;
        pGenerator->m_vecAnimationStart = vecPosition;
        pGenerator->m_vecCollapseTarget = vecPosition;
        pGenerator->m_vecBoxPosition = vecPosition;
    };

    const SDropZone* pZone = nullptr;
    for (const SDropZone& sZone : m_vecDropZones)
        if (vecMouse.x > sZone.x0 && vecMouse.x < sZone.x1 && vecMouse.y > sZone.y0 && vecMouse.y < sZone.y1)
        {
            pZone = &sZone;
            break;
        }

    if (pZone != nullptr)
    {
        const int32_t nInsertIndex = pZone->m_nInsertIndex;
        for (const auto& [pGenerator, vecOffset] : m_mapDragged)
        {
            pGenerator->SetLevel(m_nMouseLevel + (pGenerator->GetLevel() - m_nDragLevel));
            placeAtMouse(pGenerator, vecOffset);
        }
        // The level's other generators come out of the list in list order, then the dragged one; the block goes
        // back where the last of them came out (counted in the list as it stood then), the dragged generator
        // before the one at the zone's index.
        std::vector<CGenerator*>& vecList = model.m_vecGenerators;
        std::vector<CGenerator*> vecBlock;
        size_t nInsertAt = 0;
        for (auto it = vecList.begin(); it != vecList.end();)
        {
            if (*it != nullptr && *it != pDragged && (*it)->GetLevel() == m_nMouseLevel)
            {
                nInsertAt = std::max(nInsertAt, static_cast<size_t>(it - vecList.begin()));
                vecBlock.push_back(*it);
                it = vecList.erase(it);
            }
            else
                ++it;
        }
        const auto itDragged = std::find(vecList.begin(), vecList.end(), pDragged);
        if (itDragged != vecList.end())
        {
            nInsertAt = std::max(nInsertAt, static_cast<size_t>(itDragged - vecList.begin()));
            vecList.erase(itDragged);
        }
        if (vecBlock.empty())
            vecList.push_back(pDragged);
        else
        {
            const size_t nIndex = std::min(static_cast<size_t>(std::max(nInsertIndex, 0)), vecBlock.size());
            vecBlock.insert(vecBlock.begin() + static_cast<std::ptrdiff_t>(nIndex), pDragged);
            nInsertAt = std::min(nInsertAt, vecList.size());
            vecList.insert(vecList.begin() + static_cast<std::ptrdiff_t>(nInsertAt), vecBlock.begin(), vecBlock.end());
        }
        ReorderLevel(m_nMouseLevel + 1);
        SetViewCursor(Qt::ArrowCursor);
        EndGeneratorDrag();
        RestartAnimation();
        g_pSysApp->InvalidateGeneration(false, false);
        return;
    }

    CGenerator* pParent = m_pHoverGenerator;
    const bool bReparent = pParent != nullptr && m_mapDragged.count(pParent) == 0 && pParent->m_pTemplateNode != nullptr &&
                           pParent->m_pTemplateNode->CanHaveChildren() && pParent != FirstParentGenerator(model, pDragged) &&
                           !IsGeneratorAncestorOf(model, pDragged, pParent);
    // A re-parent the user refuses (keeping node edits) flies back like any other refused drop.
    if (bReparent && LinkAsOnlyParent(model, pParent, pDragged) != nullptr)
    {
        const bool bCollapsed = pParent->m_bCollapsed;
        std::vector<CGenerator*> vecChildren;
        if (bCollapsed)
        {
            // Opened for the moment, so that the new subtree joins its siblings' state when it closes again.
            pParent->m_bCollapsed = false;
            pParent->m_vecBoxPosition = pParent->m_vecCollapseTarget;
            model.GetChildGenerators(pParent, vecChildren);
            for (CGenerator* pChild : vecChildren)
                if (pChild != nullptr)
                    pChild->SetHiddenByCollapse(false, pParent->m_vecBoxPosition);
        }
        const int nShift = pParent->GetLevel() - m_nDragLevel + 1;
        for (const auto& [pGenerator, vecOffset] : m_mapDragged)
        {
            pGenerator->SetLevel(pGenerator->GetLevel() + nShift);
            placeAtMouse(pGenerator, vecOffset);
        }
        pParent->ClearMessages();
        pParent->m_bMessagesChanged = true;
        for (CNode* pNode : pParent->m_vecNodes)
            if (pNode != nullptr)
                pNode->InvalidateGeometry();
        pParent->m_bHasDescendants = true;
        if (bCollapsed)
        {
            pParent->m_bCollapsed = true;
            pParent->m_vecBoxPosition = pParent->m_vecCollapseTarget;
            for (CGenerator* pChild : vecChildren)
                if (pChild != nullptr)
                    pChild->SetHiddenByCollapse(true, pParent->m_vecBoxPosition);
        }
        // The old parent may have lost its last child.
        RefreshHasDescendants();
        model.MarkSubDCagesDirty(pParent);
        ReorderLevel(m_nDragLevel + 1);
    }
    else
    {
        // Running animations stop where they are; the dragged boxes fly back from the mouse.
        for (CGenerator* pGenerator : model.m_vecGenerators)
        {
            if (pGenerator == nullptr)
                continue;
            const OxaVec2 vecPosition = UpdateBoxPosition(*pGenerator);
            pGenerator->m_vecAnimationStart = vecPosition;
            pGenerator->m_vecCollapseTarget = vecPosition;
        }
        for (const auto& [pGenerator, vecOffset] : m_mapDragged)
        {
            const OxaVec2 vecPosition = vecMouse + vecOffset;
            pGenerator->m_vecBoxPosition = vecPosition;
            pGenerator->m_vecAnimationStart = vecPosition;
            const auto itOrigin = m_mapDragOrigins.find(pGenerator);
            if (itOrigin != m_mapDragOrigins.end())
                pGenerator->m_vecCollapseTarget = itOrigin->second;
        }
    }
    RestartAnimation();
    EndGeneratorDrag();
    g_pSysApp->InvalidateGeneration(true, false);
}

void CGenerationEditor::LinkSelectionTo(bool bForce)
{
    if (m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    CGenerator* pTarget = m_pHoverGenerator;
    if (pTarget == nullptr || pTarget->IsSelected())
        return;
    std::vector<CGenerator*> vecSelected;
    model.GetSelectedGenerators(vecSelected);
    if (!bForce && vecSelected.size() != 1)
        return;
    for (CGenerator* pSource : vecSelected)
    {
        // A link from below the target would close a cycle.
        if (pSource == nullptr || pSource->GetLevel() >= pTarget->GetLevel() || IsGeneratorAncestorOf(model, pTarget, pSource))
            continue;
        if (LinkAsOnlyParent(model, pSource, pTarget) == nullptr)
            continue;
        pTarget->m_bEverBeenLinked = true;
    }
    RefreshHasDescendants();
}
