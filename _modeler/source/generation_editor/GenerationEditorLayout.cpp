// The generation editor's graph layout: levels and list order from the links, box targets in the standard
// (tidy tree) or compact style, graph bounds, order values and leaf-only flags.
#include "generation_editor/GenerationEditor.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
    constexpr float c_fSpacing = 4.0f; // layout units between levels and between neighbouring boxes

    // A layout node of the standard style: a generator's box, a filler that carries a link across skipped
    // levels (no generator), or the artificial root above every root generator (no generator).
    struct SLayoutNode
    {
            CGenerator* m_pGenerator = nullptr;
            int32_t m_nColumn = 0;
            std::vector<SLayoutNode*> m_vecChildren;
            bool m_bFreeLeft = false;
            bool m_bFreeRight = false;
    };

    // The nodes of one standard layout, by level. The forest owns its nodes.
    class CLayoutForest
    {
        public:
            SLayoutNode* NewNode(CGenerator* pGenerator)
            {
                m_vecNodes.push_back(std::make_unique<SLayoutNode>());
                m_vecNodes.back()->m_pGenerator = pGenerator;
                return m_vecNodes.back().get();
            }
            // Adds the node to its level, growing the table to two entries past the level when it does not fit.
            void JoinLevel(SLayoutNode* pNode, int nLevel)
            {
                if (nLevel >= static_cast<int>(m_vecLevels.size()))
                    m_vecLevels.resize(static_cast<size_t>(nLevel) + 2);
                m_vecLevels[static_cast<size_t>(nLevel)].push_back(pNode);
            }

            std::vector<std::vector<SLayoutNode*>> m_vecLevels;
            std::unordered_set<const CGenerator*> m_setPlaced; // a generator gets one box however it is linked

        private:
            std::vector<std::unique_ptr<SLayoutNode>> m_vecNodes;
    };

    void ShiftSubtree(SLayoutNode* pNode, int32_t nDelta)
    {
        pNode->m_nColumn += nDelta;
        for (SLayoutNode* pChild : pNode->m_vecChildren)
            ShiftSubtree(pChild, nDelta);
    }

    void BuildLayoutSubtree(const CTreeModel& model, CLayoutForest& forest, SLayoutNode* pNode, int nLevel)
    {
        if (pNode->m_pGenerator == nullptr)
        {
            for (SLayoutNode* pChild : pNode->m_vecChildren)
                BuildLayoutSubtree(model, forest, pChild, nLevel);
            return;
        }
        std::vector<CGenerator*> vecChildren;
        model.GetChildGenerators(pNode->m_pGenerator, vecChildren);
        for (CGenerator* pCandidate : model.m_vecGenerators)
        {
            if (pCandidate == nullptr || pCandidate->m_bHiddenByCollapse ||
                std::find(vecChildren.begin(), vecChildren.end(), pCandidate) == vecChildren.end())
                continue;
            const int nChildLevel = pCandidate->GetLevel();
            // Levels grow strictly downwards, so the recursion ends even when the links form a cycle.
            if (nChildLevel <= nLevel || !forest.m_setPlaced.insert(pCandidate).second)
                continue;
            SLayoutNode* pParent = pNode;
            for (int nFiller = nLevel + 1; nFiller < nChildLevel; ++nFiller)
            {
                SLayoutNode* pFiller = forest.NewNode(nullptr);
                pParent->m_vecChildren.push_back(pFiller);
                forest.JoinLevel(pFiller, nFiller);
                pParent = pFiller;
            }
            SLayoutNode* pChild = forest.NewNode(pCandidate);
            pParent->m_vecChildren.push_back(pChild);
            forest.JoinLevel(pChild, nChildLevel);
            BuildLayoutSubtree(model, forest, pChild, nChildLevel);
        }
    }

    void ResolveOverlaps(CLayoutForest& forest)
    {
        for (const std::vector<SLayoutNode*>& vecLevel : forest.m_vecLevels)
            for (size_t j = 0; j + 1 < vecLevel.size(); ++j)
            {
                const int32_t nOverlap = vecLevel[j]->m_nColumn - vecLevel[j + 1]->m_nColumn;
                if (nOverlap >= 0)
                    ShiftSubtree(vecLevel[j + 1], nOverlap + 1);
            }
    }

    // A parent never sits left of its first child: the children move under it, or it moves over them.
    void AlignWithLeadChild(SLayoutNode* pNode)
    {
        for (SLayoutNode* pChild : pNode->m_vecChildren)
            AlignWithLeadChild(pChild);
        if (pNode->m_vecChildren.empty())
            return;
        const int32_t nFirst = pNode->m_vecChildren.front()->m_nColumn;
        if (nFirst < pNode->m_nColumn)
            for (SLayoutNode* pChild : pNode->m_vecChildren)
                ShiftSubtree(pChild, pNode->m_nColumn - nFirst);
        pNode->m_nColumn = std::max(pNode->m_nColumn, nFirst);
    }

    void CenterParents(SLayoutNode* pNode, int nDepth)
    {
        if (nDepth <= 0 || pNode->m_vecChildren.empty())
            return;
        for (SLayoutNode* pChild : pNode->m_vecChildren)
            CenterParents(pChild, nDepth - 1);
        pNode->m_nColumn = (pNode->m_vecChildren.front()->m_nColumn + pNode->m_vecChildren.back()->m_nColumn) / 2;
    }

    void ComputeFreeFlags(CLayoutForest& forest)
    {
        for (const std::vector<SLayoutNode*>& vecLevel : forest.m_vecLevels)
            for (size_t i = 0; i < vecLevel.size(); ++i)
            {
                SLayoutNode* pNode = vecLevel[i];
                pNode->m_bFreeLeft = i == 0 || vecLevel[i - 1]->m_nColumn < pNode->m_nColumn - 1;
                pNode->m_bFreeRight = i + 1 == vecLevel.size() || pNode->m_nColumn < vecLevel[i + 1]->m_nColumn - 1;
            }
    }

    // Moves one subtree one column towards the place under its parent when the whole chain down its outer edge
    // has room; true when something moved.
    bool SpreadChildren(SLayoutNode* pNode)
    {
        if (pNode->m_vecChildren.empty())
            return false;
        int32_t nIdeal = pNode->m_nColumn - static_cast<int32_t>(pNode->m_vecChildren.size() / 2);
        for (SLayoutNode* pChild : pNode->m_vecChildren)
        {
            if (SpreadChildren(pChild))
                return true;
            const int32_t nColumn = pChild->m_nColumn;
            if (nColumn < nIdeal && pChild->m_bFreeRight)
            {
                const SLayoutNode* pEdge = pChild;
                while (pEdge->m_bFreeRight && !pEdge->m_vecChildren.empty())
                    pEdge = pEdge->m_vecChildren.back();
                if (pEdge->m_bFreeRight && pEdge->m_vecChildren.empty())
                {
                    ShiftSubtree(pChild, 1);
                    return true;
                }
            }
            else if (nColumn > nIdeal && pChild->m_bFreeLeft)
            {
                const SLayoutNode* pEdge = pChild;
                while (pEdge->m_bFreeLeft && !pEdge->m_vecChildren.empty())
                    pEdge = pEdge->m_vecChildren.front();
                if (pEdge->m_bFreeLeft && pEdge->m_vecChildren.empty())
                {
                    ShiftSubtree(pChild, -1);
                    return true;
                }
            }
            ++nIdeal;
        }
        return false;
    }

    bool HasNoParents(const CTreeModel& model, const CGenerator* pGenerator)
    {
        std::vector<CGenerator*> vecParents;
        model.GetParentGenerators(pGenerator, vecParents);
        return vecParents.empty();
    }

    // The level of a box as a table index; a negative stored level counts as the root level.
    size_t LevelIndex(const CGenerator* pGenerator)
    {
        return static_cast<size_t>(std::max(0, pGenerator->GetLevel()));
    }

    void ReportStartNodes(size_t nFound)
    {
        g_pSysApp->Print("<error>Failure to find exactly one start node (found %d).\n", static_cast<int>(nFound));
    }

    // Generators by level, in list order; with bSkipHidden those hidden by a collapse are left out.
    std::vector<std::vector<CGenerator*>> BuildLevelTable(const CTreeModel& model, bool bSkipHidden)
    {
        std::vector<std::vector<CGenerator*>> vecTable;
        for (CGenerator* pGenerator : model.m_vecGenerators)
        {
            if (pGenerator == nullptr || (bSkipHidden && pGenerator->m_bHiddenByCollapse))
                continue;
            const size_t nLevel = LevelIndex(pGenerator);
            if (nLevel >= vecTable.size())
                vecTable.resize(nLevel + 1);
            vecTable[nLevel].push_back(pGenerator);
        }
        return vecTable;
    }

    // True when every generator linked below is of a leaf kind, or none is. The walk visits each generator once,
    // so links read from a damaged file that form a cycle cannot keep it from ending.
    bool HasOnlyLeafGeneratorsBelow(const CTreeModel& model, CGenerator* pGenerator)
    {
        std::vector<CGenerator*> vecOpen{pGenerator};
        std::unordered_set<const CGenerator*> setSeen{pGenerator};
        while (!vecOpen.empty())
        {
            CGenerator* pCurrent = vecOpen.back();
            vecOpen.pop_back();
            std::vector<CGenerator*> vecChildren;
            model.GetChildGenerators(pCurrent, vecChildren);
            if (!vecChildren.empty() && !pCurrent->m_bHasDescendants)
                pCurrent->m_bHasDescendants = true;
            for (CGenerator* pChild : vecChildren)
            {
                if (pChild == nullptr || !setSeen.insert(pChild).second)
                    continue;
                if (pChild->m_pTemplateNode == nullptr || !pChild->m_pTemplateNode->IsCullable())
                    return false;
                vecOpen.push_back(pChild);
            }
        }
        return true;
    }

    void SetTarget(CGenerator* pGenerator, const OxaVec2& vecTarget)
    {
        pGenerator->m_vecAnimationStart = pGenerator->m_vecBoxPosition;
        pGenerator->m_vecCollapseTarget = vecTarget;
    }

    void Widen(float* box, const OxaVec2& vecPoint)
    {
        box[0] = std::min(box[0], vecPoint.x);
        box[1] = std::min(box[1], vecPoint.y);
        box[2] = std::max(box[2], vecPoint.x);
        box[3] = std::max(box[3], vecPoint.y);
    }
}

void CGenerationEditor::LayoutGraph()
{
    // Generators deleted since (by a command, an undo step or a file read) must not stay hovered or armed.
    ForgetDeletedGenerators();
    if (m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    constexpr float fMax = std::numeric_limits<float>::max();
    m_boxGraph[0] = fMax;
    m_boxGraph[1] = fMax;
    m_boxGraph[2] = -fMax;
    m_boxGraph[3] = -fMax;

    if (model.m_vecGenerators.empty())
    {
        m_boxGraph[0] = -10.0f;
        m_boxGraph[1] = 0.0f;
        m_boxGraph[2] = 10.0f;
        m_boxGraph[3] = 2.5f;
    }
    else if (s_bCompact)
    {
        const std::vector<std::vector<CGenerator*>> vecTable = BuildLevelTable(model, true);
        if (!vecTable.empty() && vecTable[0].size() != 1)
            ReportStartNodes(vecTable[0].size());
        float fWidest = 0.0f;
        for (size_t nLevel = 0; nLevel < vecTable.size(); ++nLevel)
        {
            const std::vector<CGenerator*>& vecLevel = vecTable[nLevel];
            if (vecLevel.empty())
                continue;
            const float fWidth = static_cast<float>(vecLevel.size() - 1) * c_fSpacing;
            for (size_t i = 0; i < vecLevel.size(); ++i)
                SetTarget(vecLevel[i], OxaVec2(static_cast<float>(i) * c_fSpacing - fWidth / 2.0f,
                                               static_cast<float>(nLevel) * c_fSpacing));
            fWidest = std::max(fWidest, fWidth);
        }
        m_boxGraph[0] = -0.5f - fWidest / 2.0f - 1.0f;
        m_boxGraph[1] = -2.0f;
        m_boxGraph[2] = fWidest / 2.0f + 0.5f + 1.0f;
        m_boxGraph[3] = static_cast<float>(static_cast<int>(vecTable.size()) - 1) * c_fSpacing + 1.0f + 0.5f - 0.1f +
                        0.75f;
    }
    else
    {
        CLayoutForest forest;
        SLayoutNode* pTop = forest.NewNode(nullptr);
        for (CGenerator* pGenerator : model.m_vecGenerators)
        {
            if (pGenerator == nullptr || !HasNoParents(model, pGenerator) || pGenerator->m_bHiddenByCollapse ||
                !forest.m_setPlaced.insert(pGenerator).second)
                continue;
            SLayoutNode* pNode = forest.NewNode(pGenerator);
            pTop->m_vecChildren.push_back(pNode);
            forest.JoinLevel(pNode, static_cast<int>(LevelIndex(pGenerator)));
            BuildLayoutSubtree(model, forest, pNode, static_cast<int>(LevelIndex(pGenerator)));
        }
        for (std::vector<SLayoutNode*>& vecLevel : forest.m_vecLevels)
            for (size_t i = 0; i < vecLevel.size(); ++i)
                vecLevel[i]->m_nColumn = static_cast<int32_t>(i);

        const size_t nPasses = std::max<size_t>(1, 2 * forest.m_vecLevels.size());
        for (size_t nPass = 0; nPass < nPasses; ++nPass)
        {
            AlignWithLeadChild(pTop);
            ResolveOverlaps(forest);
        }
        CenterParents(pTop, INT_MAX);
        ResolveOverlaps(forest);
        do
            ComputeFreeFlags(forest);
        while (SpreadChildren(pTop));
        CenterParents(pTop, 2);
        ResolveOverlaps(forest);

        if (!forest.m_vecLevels.empty() && !forest.m_vecLevels[0].empty())
        {
            const int32_t nShift = -forest.m_vecLevels[0].front()->m_nColumn;
            ShiftSubtree(pTop, nShift);
        }
        for (size_t nLevel = 0; nLevel < forest.m_vecLevels.size(); ++nLevel)
            for (const SLayoutNode* pNode : forest.m_vecLevels[nLevel])
            {
                if (pNode->m_pGenerator == nullptr)
                    continue;
                const OxaVec2 vecTarget(static_cast<float>(pNode->m_nColumn) * c_fSpacing,
                                        static_cast<float>(nLevel) * c_fSpacing);
                SetTarget(pNode->m_pGenerator, vecTarget);
                Widen(m_boxGraph, vecTarget);
            }
    }

    // Room for the boxes and their labels, and never smaller than one box.
    m_boxGraph[0] = std::min(m_boxGraph[0] - 1.5f, -3.23f);
    m_boxGraph[1] = std::min(m_boxGraph[1] - 2.15f, -3.23f);
    m_boxGraph[2] = std::max(m_boxGraph[2] + 1.5f, 3.23f);
    m_boxGraph[3] = std::max(m_boxGraph[3] + 2.15f, 3.23f);

    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && HasNoParents(model, pGenerator))
            pGenerator->AnimateCollapse(m_fAnimFraction);

    // Order values: reading order, level by level and left to right within a level.
    std::vector<std::vector<CGenerator*>> vecTable = BuildLevelTable(model, false);
    if (!vecTable.empty() && vecTable[0].size() != 1)
        ReportStartNodes(vecTable[0].size());
    bool bChanged = false;
    int32_t nOrder = 0;
    for (std::vector<CGenerator*>& vecLevel : vecTable)
    {
        std::stable_sort(vecLevel.begin(), vecLevel.end(), [](const CGenerator* pA, const CGenerator* pB)
                         { return pA->m_vecCollapseTarget.x < pB->m_vecCollapseTarget.x; });
        for (CGenerator* pGenerator : vecLevel)
        {
            bChanged = bChanged || pGenerator->m_nOrderValue != nOrder;
            pGenerator->m_nOrderValue = nOrder++;
        }
    }
    if (bChanged)
    {
        model.m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
    }

    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->m_bLeafOnlyBelow = HasOnlyLeafGeneratorsBelow(model, pGenerator);
}

void CGenerationEditor::ReorderLevel(int nLevel)
{
    if (m_pModel == nullptr)
        return;
    std::vector<CGenerator*>& vecList = m_pModel->m_vecGenerators;
    std::vector<std::pair<CGenerator*, int>> vecKeyed;
    for (CGenerator* pGenerator : vecList)
    {
        if (pGenerator == nullptr || pGenerator->GetLevel() != nLevel)
            continue;
        std::vector<CGenerator*> vecParents;
        m_pModel->GetParentGenerators(pGenerator, vecParents);
        int nKey = -1;
        if (vecParents.size() == 1)
        {
            const auto it = std::find(vecList.begin(), vecList.end(), vecParents[0]);
            nKey = it != vecList.end() ? static_cast<int>(it - vecList.begin()) : -1;
        }
        vecKeyed.emplace_back(pGenerator, nKey);
    }
    std::erase_if(vecList, [&](const CGenerator* pGenerator)
                  { return pGenerator != nullptr && pGenerator->GetLevel() == nLevel; });
    std::stable_sort(vecKeyed.begin(), vecKeyed.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::vector<CGenerator*> vecFront;
    vecFront.reserve(vecKeyed.size());
    for (const auto& keyed : vecKeyed)
        vecFront.push_back(keyed.first);
    vecList.insert(vecList.begin(), vecFront.begin(), vecFront.end());
    LayoutGraph();
}

void CGenerationEditor::SlotArrangeGenerators()
{
    if (m_pModel == nullptr)
        return;
    CTreeModel& model = *m_pModel;
    std::vector<CGenerator*>& vecList = model.m_vecGenerators;

    // Breadth first from the roots. Each generator is visited once, so a generator linked under two parents or
    // a cycle in the links can neither repeat one generator in the list nor keep the walk from ending.
    std::deque<CGenerator*> queWalk;
    std::vector<CGenerator*> vecOrder;
    std::unordered_set<const CGenerator*> setVisited;
    for (CGenerator* pGenerator : vecList)
        if (pGenerator != nullptr && HasNoParents(model, pGenerator) && setVisited.insert(pGenerator).second)
            queWalk.push_back(pGenerator);
    while (!queWalk.empty())
    {
        CGenerator* pGenerator = queWalk.front();
        queWalk.pop_front();
        vecOrder.push_back(pGenerator);
        std::vector<CGenerator*> vecChildren;
        model.GetChildGenerators(pGenerator, vecChildren);
        for (CGenerator* pChild : vecChildren)
        {
            if (pChild == nullptr || !setVisited.insert(pChild).second)
                continue;
            pChild->SetLevel(pGenerator->GetLevel() + 1);
            queWalk.push_back(pChild);
        }
    }
    // Generators the walk did not reach keep their order after the reached ones.
    for (CGenerator* pGenerator : vecList)
        if (pGenerator == nullptr || setVisited.count(pGenerator) == 0)
            vecOrder.push_back(pGenerator);
    vecList = vecOrder;

    RestartAnimation();
    ReorderLevel(1);
    for (CGenerator* pGenerator : vecList)
        if (pGenerator != nullptr && pGenerator->IsRootGenerator())
        {
            pGenerator->AnimateCollapse(0.0f);
            break;
        }
    g_pSysApp->InvalidateGeneration(false, false);
}
