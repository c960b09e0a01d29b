// Invalidation of collision-affected nodes: a dirty, displayable subtree with collision geometry makes every
// collision node of the tree recompute.
#include "NodeTreeFixture.h"

namespace
{
// Root -> two branches (A) -> one twig each (B). The twig of the second branch carries collision geometry,
// and so does the second branch. Every node is placed, skinned and clean.
class NodeCollision : public NodeTreeTest
{
    protected:
        NodeCollision()
        {
            auto [pA, pModeA] = AddChildGenerator("A");
            auto [pB, pModeB] = AddGenerator("B");
            Link(pA, pB);
            pModeA->SetCount(2);
            pModeB->SetCount(1);
            Regenerate(*m_pRoot);
            for (CNode* pBranch : Children(m_pRoot))
            {
                pBranch->Compute(0);
                pBranch->CreateChildren(0);
                m_vecBranches.push_back(static_cast<CScriptedNode*>(pBranch));
                m_vecTwigs.push_back(static_cast<CScriptedNode*>(Children(pBranch).at(0)));
            }
            for (CScriptedNode* pTwig : m_vecTwigs)
                pTwig->Compute(0);
            for (CScriptedNode* pNode : {m_pRoot, m_vecBranches[0], m_vecBranches[1], m_vecTwigs[0], m_vecTwigs[1]})
            {
                pNode->SetState(
                    CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin | CNode::c_uiStateHierarchyValid, true);
                pNode->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                    CNode::c_uiStateChildrenDirty,
                                false);
            }
            m_vecBranches[1]->m_bHasCollisionGeometry = true;
            m_vecTwigs[1]->m_bHasCollisionGeometry = true;
        }

        bool Found()
        {
            bool bFound = false;
            m_pRoot->FindCollisionNodeInDirtySubtree(false, bFound);
            return bFound;
        }

        std::vector<CScriptedNode*> m_vecBranches;
        std::vector<CScriptedNode*> m_vecTwigs;
};
} // namespace

TEST_F(NodeCollision, DirtyDisplayableSubtreeWithCollisionInvalidatesEveryCollisionNode)
{
    EXPECT_FALSE(Found());
    // The first branch is dirty and its own twig has no collision geometry: nothing.
    m_vecBranches[0]->SetState(CNode::c_uiStateGeometryDirty, true);
    EXPECT_FALSE(Found());
    m_vecTwigs[0]->m_bHasCollisionGeometry = true;
    EXPECT_TRUE(Found());
    m_pRoot->InvalidateCollisionNodes();
    for (CScriptedNode* pNode : {m_vecTwigs[0], m_vecBranches[1], m_vecTwigs[1]}) // clean branches too
    {
        EXPECT_TRUE(pNode->TestState(CNode::c_uiStatePlacementDirty));
        EXPECT_TRUE(pNode->TestState(CNode::c_uiStateChildrenDirty));
    }
    EXPECT_FALSE(m_pRoot->TestState(CNode::c_uiStatePlacementDirty));
}

TEST_F(NodeCollision, DirtyNodesThatAreNotDisplayablePassNothingOn)
{
    m_vecTwigs[0]->m_bHasCollisionGeometry = true;
    m_vecBranches[0]->SetState(CNode::c_uiStatePlacementDirty, true);
    for (const auto& fnHide : std::vector<std::function<void(CNode*)>>{
             [](CNode* p) { p->SetHidden(true); }, [](CNode* p) { p->SetState(CNode::c_uiStateValidPosition, false); },
             [](CNode* p) { p->SetCulledByGeneration(true); }})
    {
        fnHide(m_vecBranches[0]);
        EXPECT_FALSE(Found());
        m_vecBranches[0]->SetHidden(false);
        m_vecBranches[0]->SetState(CNode::c_uiStateValidPosition, true);
        m_vecBranches[0]->SetCulledByGeneration(false);
        EXPECT_TRUE(Found());
    }
    // A dirty node below an ancestor that is not placed in a valid hierarchy is not displayable either.
    // (Showing the branch again invalidated it.)
    m_vecBranches[0]->SetState(
        CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty, false);
    m_vecTwigs[0]->SetState(CNode::c_uiStateGeometryDirty, true);
    EXPECT_TRUE(Found());
    m_vecBranches[0]->SetState(CNode::c_uiStateHierarchyValid, false);
    EXPECT_FALSE(Found());
}

TEST_F(NodeCollision, WithoutCollisionNodesNothingIsInvalidated)
{
    m_vecBranches[1]->m_bHasCollisionGeometry = false;
    m_vecTwigs[1]->m_bHasCollisionGeometry = false;
    m_pRoot->SetState(CNode::c_uiStateGeometryDirty, true);
    EXPECT_FALSE(Found());
    m_pRoot->InvalidateCollisionNodes();
    for (CScriptedNode* pNode : {m_vecBranches[0], m_vecBranches[1], m_vecTwigs[0], m_vecTwigs[1]})
        EXPECT_FALSE(pNode->TestState(CNode::c_uiStatePlacementDirty));
}
