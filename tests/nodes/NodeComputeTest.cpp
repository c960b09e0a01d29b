// The node computation chain: children created, reused and pruned from child placements, pass by pass;
// the dirty bits that drive placement and geometry; hierarchy validity.
#include "NodeTreeFixture.h"
#include "OxaDisplaySystem.h"

#include <mutex>
#include <set>
#include <thread>

using NodeCompute = NodeTreeTest;

namespace
{
// Children dirty again, as an edit of the node leaves it.
void Recompute(CNode& node)
{
    node.InvalidateGeometry();
    node.Compute(0);
}
} // namespace

TEST_F(NodeCompute, ChildrenAreReusedInPlaceAndSurplusOnesDeleted)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    auto [pB, pModeB] = AddChildGenerator("B");
    pModeA->SetCount(3);
    pModeB->SetCount(2);
    Regenerate(*m_pRoot);
    const std::vector<CNode*> vecFirst = Children(m_pRoot);
    ASSERT_EQ(vecFirst.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(vecFirst[k]->GetGenerator(), k < 3 ? pA : pB);
        EXPECT_EQ(vecFirst[k]->m_uiSeedId, k < 3 ? k : k - 3);
        EXPECT_TRUE(vecFirst[k]->TestState(CNode::c_uiStateChildrenDirty)); // invalidated on placement
    }
    EXPECT_FLOAT_EQ(vecFirst[1]->m_fAbsoluteStartPercent, 0.5f);
    EXPECT_FALSE(m_pRoot->TestState(CNode::c_uiStateChildrenDirty));

    // Four placements: the three children stay the same objects and the new one joins their run.
    pModeA->SetCount(4);
    Regenerate(*m_pRoot);
    const std::vector<CNode*> vecFour = Children(m_pRoot);
    ASSERT_EQ(vecFour.size(), 6u);
    EXPECT_EQ(std::vector<CNode*>(vecFour.begin(), vecFour.begin() + 3),
              std::vector<CNode*>(vecFirst.begin(), vecFirst.begin() + 3));
    EXPECT_EQ(vecFour[3]->GetGenerator(), pA);
    EXPECT_EQ(vecFour[3]->m_uiSeedId, 3u);
    EXPECT_EQ(vecFour[4], vecFirst[3]);
    EXPECT_EQ(pA->m_vecNodes.size(), 4u);

    // Two placements: siblings 0 and 1 stay, the others go (also from the generator's list).
    pModeA->SetCount(2);
    Regenerate(*m_pRoot);
    EXPECT_EQ(ChildrenOf(m_pRoot, pA), std::vector<CNode*>(vecFirst.begin(), vecFirst.begin() + 2));
    EXPECT_EQ(pA->m_vecNodes, std::vector<CNode*>(vecFirst.begin(), vecFirst.begin() + 2));
    EXPECT_EQ(ChildrenOf(m_pRoot, pB).size(), 2u);
}

TEST_F(NodeCompute, ChildrenOfAnUnlinkedGeneratorArePrunedAtTheNextCompute)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    auto [pB, pModeB] = AddChildGenerator("B");
    pModeA->SetCount(2);
    pModeB->SetCount(3);
    Regenerate(*m_pRoot);
    Unlink(m_model.m_vecLinks[1]);
    // Pruning waits for a children-dirty parent.
    m_pRoot->Compute(0);
    EXPECT_EQ(ChildrenOf(m_pRoot, pB).size(), 3u);
    Recompute(*m_pRoot);
    EXPECT_TRUE(ChildrenOf(m_pRoot, pB).empty());
    EXPECT_TRUE(pB->m_vecNodes.empty());
    EXPECT_EQ(ChildrenOf(m_pRoot, pA).size(), 2u);

    // Without any link every child goes at the next child creation.
    Unlink(m_model.m_vecLinks[0]);
    m_pRoot->SetState(CNode::c_uiStateChildrenDirty, true);
    m_pRoot->CreateChildren(0);
    EXPECT_TRUE(Children(m_pRoot).empty());
    EXPECT_TRUE(m_pRoot->TestState(CNode::c_uiStateChildrenDirty));
}

TEST_F(NodeCompute, EndPlacementsOfOneGroupCompeteByPriority)
{
    struct SCase
    {
            float m_fPriorityA, m_fPriorityB;
            bool m_bALives;
    };
    for (const SCase& c : {SCase{0.7f, 0.3f, true}, SCase{0.3f, 0.7f, false}, SCase{0.5f, 0.5f, false}})
    {
        auto [pA, pModeA] = AddChildGenerator("A");
        auto [pB, pModeB] = AddChildGenerator("B");
        auto [pC, pModeC] = AddChildGenerator("C");
        pModeA->SetPlacements({EndPlacement(4, c.m_fPriorityA)});
        pModeB->SetPlacements({EndPlacement(4, c.m_fPriorityB)});
        pModeC->SetPlacements({EndPlacement(5, 0.1f)}); // another group: no competition
        Regenerate(*m_pRoot);
        const CNode* pChildA = ChildrenOf(m_pRoot, pA).at(0);
        const CNode* pChildB = ChildrenOf(m_pRoot, pB).at(0);
        EXPECT_EQ(pChildA->IsCulledByGeneration(), !c.m_bALives) << c.m_fPriorityA << " " << c.m_fPriorityB;
        EXPECT_EQ(pChildB->IsCulledByGeneration(), c.m_bALives) << c.m_fPriorityA << " " << c.m_fPriorityB;
        EXPECT_FALSE(ChildrenOf(m_pRoot, pC).at(0)->IsCulledByGeneration());
        EXPECT_TRUE(pChildA->TestState(CNode::c_uiStateEndPlacement));
        m_pRoot->SetState(CNode::c_uiStateChildrenDirty, true);
        for (CLink* pLink : std::vector<CLink*>(m_model.m_vecLinks))
            Unlink(pLink);
        m_pRoot->CreateChildren(0);
    }
}

TEST_F(NodeCompute, LaterPassesExpandOnlyTheirOwnGenerators)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    auto [pC, pModeC] = AddChildGenerator("C", 3);
    pModeA->SetCount(2);
    pModeC->SetCount(1);
    Recompute(*m_pRoot);
    m_pRoot->CreateChildren(2);
    EXPECT_EQ(ChildrenOf(m_pRoot, pA).size(), 2u);
    EXPECT_TRUE(ChildrenOf(m_pRoot, pC).empty());
    EXPECT_TRUE(m_pRoot->TestState(CNode::c_uiStateChildrenDirty));
    EXPECT_EQ(pA->m_nComputedPass, 2);

    m_pRoot->CreateChildren(3);
    EXPECT_EQ(ChildrenOf(m_pRoot, pC).size(), 1u);
    EXPECT_EQ(pModeA->m_vecCalls.size(), 1u); // A was not expanded again
    EXPECT_FALSE(m_pRoot->TestState(CNode::c_uiStateChildrenDirty));
}

TEST_F(NodeCompute, SeedsOfChildPlacementsFollowTheSeedingVersion)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    auto [pB, pModeB] = AddChildGenerator("B");
    m_pRoot->m_uiSeedId = 5;
    m_pRoot->m_uiChildSeedBase = 40;
    for (const auto& [nVersion, uiA, uiB] : {std::tuple{7, 5u, 5u}, std::tuple{8, 40u, 40u}, std::tuple{9, 40u, 41u}})
    {
        m_pRoot->m_fnSeedingVersion = [nVersion = nVersion](const CScriptedNode&) { return nVersion; };
        Regenerate(*m_pRoot);
        EXPECT_EQ(pModeA->m_vecCalls.back().m_uiSeed, uiA) << nVersion;
        EXPECT_EQ(pModeB->m_vecCalls.back().m_uiSeed, uiB) << nVersion;
        EXPECT_EQ(pModeA->m_vecCalls.back().m_pParent, m_pRoot);
    }
}

TEST_F(NodeCompute, PassesSelectOrdinaryAndSubdivisionNodes)
{
    CScriptedNode ordinary("ordinary");
    CScriptedNode subdivision("subdivision");
    subdivision.m_bIsSubDSkin = true;
    EXPECT_FALSE(ordinary.Compute(-1));
    EXPECT_FALSE(subdivision.Compute(0));
    EXPECT_TRUE(subdivision.m_vecCalls.empty());
    EXPECT_EQ(subdivision.m_uiState, CNode::c_uiInitialState); // untouched
    EXPECT_TRUE(ordinary.Compute(-2));
    EXPECT_TRUE(subdivision.Compute(-2));
    EXPECT_EQ(ordinary.m_vecCalls, (std::vector<std::string>{"ComputePlacement", "ComputeGeometry"}));
    EXPECT_TRUE(ordinary.TestState(CNode::c_uiStateComputed));
    EXPECT_FALSE(ordinary.TestState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty));
    // A clean node does nothing but stays computed.
    EXPECT_FALSE(ordinary.Compute(0));
    EXPECT_EQ(ordinary.m_vecCalls.size(), 2u);
}

TEST_F(NodeCompute, DirtyBitsChooseThePhases)
{
    CScriptedNode node("node");
    node.Compute(0);
    node.m_vecCalls.clear();
    node.SetState(CNode::c_uiStateGeometryDirty, true);
    EXPECT_TRUE(node.Compute(0));
    EXPECT_EQ(node.m_vecCalls, std::vector<std::string>{"ComputeGeometry"});
    node.m_vecCalls.clear();
    m_model.m_bForceRecompute = true;
    node.SetGenerator(m_pRootGenerator);
    EXPECT_TRUE(node.Compute(0));
    EXPECT_EQ(node.m_vecCalls, (std::vector<std::string>{"ComputePlacement", "ComputeGeometry"}));
    node.SetGenerator(nullptr);

    // Culled by generation: never computed, loses its dirty bits.
    CScriptedNode culled("culled");
    culled.SetCulledByGeneration(true);
    culled.InvalidateGeometry();
    EXPECT_FALSE(culled.Compute(0));
    EXPECT_TRUE(culled.m_vecCalls.empty());
    EXPECT_FALSE(culled.TestState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                  CNode::c_uiStateChildrenDirty));
}

TEST_F(NodeCompute, PlacementWithCleanGeometryMarksWeldedDependents)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    pModeA->SetCount(1);
    Regenerate(*m_pRoot);
    auto* pChild = static_cast<CScriptedNode*>(Children(m_pRoot).at(0));
    pChild->Compute(0);
    m_pRoot->Compute(0);
    m_pRoot->m_fnIsWelded = [](const CScriptedNode&) { return true; };
    pChild->m_fnIsWelded = [](const CScriptedNode&) { return true; };
    ASSERT_FALSE(pChild->TestState(CNode::c_uiStateGeometryDirty));
    m_pRoot->SetState(CNode::c_uiStatePlacementDirty, true);
    m_pRoot->Compute(0);
    EXPECT_TRUE(pChild->TestState(CNode::c_uiStateGeometryDirty | CNode::c_uiStateDependentDirty));
}

TEST_F(NodeCompute, GenerationProblemsAreReported)
{
    // A generator without a model has no generation information.
    CGenerator orphan;
    m_sysApp.Clear(); // the generator's own report of its missing template
    CScriptedNode node("node");
    node.SetGenerator(&orphan);
    node.InvalidateGeometry();
    node.CreateChildren(0);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>Failed to find generation information.  Compute halted.\n");
    node.SetGenerator(nullptr);
    m_sysApp.Clear();

    // A generator without a template stops the creation there: the children made so far stay.
    auto [pA, pModeA] = AddChildGenerator("A");
    auto [pB, pModeB] = AddChildGenerator("Broken");
    auto [pC, pModeC] = AddChildGenerator("C");
    pModeA->SetCount(2);
    pModeB->SetCount(1);
    pModeC->SetCount(1);
    pB->m_pTemplateNode = nullptr;
    Regenerate(*m_pRoot);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>Attempting to create nodes from an invalid generator Broken\n");
    EXPECT_EQ(ChildrenOf(m_pRoot, pA).size(), 2u);
    EXPECT_TRUE(ChildrenOf(m_pRoot, pC).empty());
    EXPECT_TRUE(m_pRoot->TestState(CNode::c_uiStateChildrenDirty));
    EXPECT_EQ(m_pRoot->m_setExpandedGenerators, std::set<CGenerator*>{pA});
}

TEST_F(NodeCompute, HierarchyValidityIsTheSameSequentialAndParallel)
{
    // 20 children are walked one after the other, 21 in a parallel loop; both give the same bits.
    std::vector<bool> avecBits[2];
    for (int n : {20, 21})
    {
        auto [pA, pModeA] = AddChildGenerator(n == 20 ? "A20" : "A21");
        pModeA->SetCount(n);
        Regenerate(*m_pRoot);
        const std::vector<CNode*> vecChildren = Children(m_pRoot);
        ASSERT_EQ(vecChildren.size(), static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
        {
            vecChildren[k]->SetState(CNode::c_uiStateValidPosition, k % 3 != 0);
            vecChildren[k]->SetState(CNode::c_uiStateHiddenByGrowth, k % 7 == 1);
            vecChildren[k]->SetHidden(k % 5 == 2);
        }
        m_pRoot->PropagateHierachyValid(true, false);
        for (int k = 0; k < 20; ++k)
        {
            const bool bValid = vecChildren[k]->TestState(CNode::c_uiStateHierarchyValid);
            EXPECT_EQ(bValid, k % 3 != 0 && k % 7 != 1 && k % 5 != 2) << n << " " << k;
            avecBits[n - 20].push_back(bValid);
        }
        // An invalid parent clears the whole subtree.
        m_pRoot->PropagateHierachyValid(false, false);
        for (CNode* pChild : vecChildren)
            EXPECT_FALSE(pChild->TestState(CNode::c_uiStateHierarchyValid));
        m_pRoot->SetState(CNode::c_uiStateChildrenDirty, true);
        for (CLink* pLink : std::vector<CLink*>(m_model.m_vecLinks))
            Unlink(pLink);
        m_pRoot->CreateChildren(0);
    }
    EXPECT_EQ(avecBits[0], avecBits[1]);
}

namespace
{
// Records on which threads the application hears of deleted nodes.
class CThreadRecordingDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "ThreadRecording"; }
        void OnObjectDeleted(OxaBase* /*pObject*/) override { Record(); }
        void RemoveHandleObject(OxaDisplayObject* /*pObject*/) override { Record(); }
        void OnEditNodeEnded() override { Record(); }
        void Record()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_setThreads.insert(std::this_thread::get_id());
            ++m_nCalls;
        }
        std::mutex m_mutex;
        std::set<std::thread::id> m_setThreads;
        int m_nCalls = 0;
};

class CThreadRecordingSysApp : public CRecordingSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return &m_display; }
        int GetEditMode() override { return 1; } // nodes are selected for themselves only in node edit mode
        void RefreshPropertyBar(bool /*bRebuild*/, bool /*bNow*/) override { m_display.Record(); }
        CThreadRecordingDisplaySystem m_display;
};
} // namespace

TEST_F(NodeCompute, PrunedChildrenAreDeletedOnTheCallingThread)
{
    CThreadRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    // 32 branches, each with children of a generator whose link is then removed.
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    auto [pTwigs, pModeTwigs] = AddGenerator("Twigs");
    CLink* pTwigLink = Link(pBranches, pTwigs);
    pModeBranches->SetCount(32);
    pModeTwigs->SetCount(3);
    Regenerate(*m_pRoot);
    for (CNode* pBranch : Children(m_pRoot))
    {
        pBranch->Compute(0);
        pBranch->CreateChildren(0);
        Children(pBranch).at(0)->SetSelected(true);
        // The edit node goes with its branch too.
        if (pBranch->m_uiSeedId == 7)
            m_model.m_pEditNode = Children(pBranch).at(1);
    }
    ASSERT_EQ(pTwigs->m_vecNodes.size(), 96u);

    Unlink(pTwigLink);
    for (CNode* pBranch : pBranches->m_vecNodes)
        pBranch->InvalidateGeometry();
    bool bChanged = false;
    EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged));
    EXPECT_TRUE(bChanged);
    EXPECT_TRUE(pTwigs->m_vecNodes.empty());
    for (CNode* pBranch : pBranches->m_vecNodes)
        EXPECT_TRUE(Children(pBranch).empty());
    EXPECT_EQ(m_model.m_pEditNode, nullptr);
    EXPECT_GE(sysApp.m_display.m_nCalls, 96 + 32 + 1); // deletions, selected nodes, the edit node
    EXPECT_EQ(sysApp.m_display.m_setThreads, std::set<std::thread::id>{std::this_thread::get_id()});
}
