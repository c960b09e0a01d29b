// The wind extents of a whole tree on all threads: the nodes near the root give their shares in walk order, the
// subtrees below them are walked in parallel, and the shares are merged in walk order.
#include "nodes/core/Node.h"

#include <algorithm>
#include <omp.h>
#include <vector>

namespace
{
// One share of the tree's wind extents, from zero: a node's own (m_pSubtree null) or a whole subtree's.
struct SWindExtentsPart
{
        CNode* m_pSubtree = nullptr;
        OxaVec3 m_vecPositionSum{0.0f, 0.0f, 0.0f};
        int m_nTrunkCount = 0;
        float m_afLevelScales[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float m_fLeafScale = 0.0f;
};

// Below this many nodes at the widest depth the walk stays on one thread.
constexpr size_t c_nParallelWindSubtrees = 32;
constexpr int c_nMostWindSplitDepth = 6;

// The first depth below the node that holds at least c_nParallelWindSubtrees nodes; 0 when none does.
int WindSplitDepth(CNode& node)
{
    std::vector<CNode*> vecLevel{&node};
    std::vector<CNode*> vecNext;
    for (int nDepth = 1; nDepth <= c_nMostWindSplitDepth && !vecLevel.empty(); ++nDepth)
    {
        vecNext.clear();
        for (CNode* pNode : vecLevel)
            for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
                if (CNode* pChild = pNode->GetChildNode(i))
                    vecNext.push_back(pChild);
        if (vecNext.size() >= c_nParallelWindSubtrees)
            return nDepth;
        vecLevel.swap(vecNext);
    }
    return 0;
}

// The nodes above the split depth give their own shares here, in walk order; each node at the split depth
// becomes a subtree share, walked later.
void SplitWindExtents(CNode& node, int nDepth, int nSplitDepth, std::vector<SWindExtentsPart>& vecParts)
{
    SWindExtentsPart sOwn;
    const bool bChildren =
        node.AddOwnWindExtents(sOwn.m_vecPositionSum, sOwn.m_nTrunkCount, sOwn.m_afLevelScales, sOwn.m_fLeafScale);
    vecParts.push_back(sOwn);
    if (!bChildren)
        return;
    for (size_t i = 0; i < node.GetChildObjectCount(); ++i)
        if (CNode* pChild = node.GetChildNode(i))
        {
            if (nDepth + 1 == nSplitDepth)
                vecParts.emplace_back().m_pSubtree = pChild;
            else
                SplitWindExtents(*pChild, nDepth + 1, nSplitDepth, vecParts);
        }
}
} // namespace

void CNode::CollectTreeWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales, float& fLeafScale)
{
    vecPositionSum = OxaVec3(0.0f, 0.0f, 0.0f);
    nTrunkCount = 0;
    std::fill(pLevelScales, pLevelScales + 4, 0.0f);
    fLeafScale = 0.0f;
    const int nSplitDepth = omp_in_parallel() ? 0 : WindSplitDepth(*this);
    if (nSplitDepth == 0)
    {
        CollectWindExtents(vecPositionSum, nTrunkCount, pLevelScales, fLeafScale);
        return;
    }
    std::vector<SWindExtentsPart> vecParts;
    SplitWindExtents(*this, 0, nSplitDepth, vecParts);
    const int nParts = static_cast<int>(vecParts.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < nParts; ++i)
    {
        SWindExtentsPart& sPart = vecParts[static_cast<size_t>(i)];
        if (sPart.m_pSubtree != nullptr)
            sPart.m_pSubtree->CollectWindExtents(sPart.m_vecPositionSum, sPart.m_nTrunkCount, sPart.m_afLevelScales,
                                                 sPart.m_fLeafScale);
    }
    // The maxima start from 0 and pass over NaN, in any order alike. The sum is the walk's only where every share
    // holds at most one position (0 + p is p): a share with more goes back to the walk in one thread.
    for (const SWindExtentsPart& sPart : vecParts)
        if (sPart.m_nTrunkCount > 1)
        {
            CollectWindExtents(vecPositionSum, nTrunkCount, pLevelScales, fLeafScale);
            return;
        }
    for (const SWindExtentsPart& sPart : vecParts)
    {
        vecPositionSum += sPart.m_vecPositionSum;
        nTrunkCount += sPart.m_nTrunkCount;
        for (int k = 0; k < 4; ++k)
            pLevelScales[k] = std::max(pLevelScales[k], sPart.m_afLevelScales[k]);
        fLeafScale = std::max(fLeafScale, sPart.m_fLeafScale);
    }
}
