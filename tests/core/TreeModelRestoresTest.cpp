// Restoring what leaf and proxy collision did: leaf positions, culled leaves and culled proxies, with progress.
#include "ProgressRecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaFormat.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// Adds two switches to the progress recorder. Both start false, so a test that leaves them alone
// gets a restore that runs; a test sets one to see the restore held back.
class CRestoreProgressSysApp : public CProgressRecordingSysApp
{
    public:
        bool IsLoadingDocument() override { return m_bLoading; }
        bool IsRestoringSnapshot() override { return m_bRestoring; }

        bool m_bLoading = false;
        bool m_bRestoring = false;
};

class TreeModelRestoresTest : public ::testing::Test
{
    protected:
        // The members are built before this body runs, so the model has already written to the
        // recorder's log by the time it is cleared here.
        TreeModelRestoresTest()
        {
            // The reset works on state shared by the whole CScriptedNode class, not on one object.
            // It runs before and after each test so that nothing carries over into the next.
            CScriptedNode::ResetTemplate();
            // The new model's root settings restored and culled already: only the test's own calls count.
            m_sysApp.m_vecLog.clear();
        }
        // Runs before the members are destroyed, so the generators leave the model's list while
        // the model still exists. Each generator that AddGenerator made must still be in that
        // list, because erase needs a valid position.
        ~TreeModelRestoresTest() override
        {
            // The model deletes the generators of its list: ours are the test's.
            for (const auto& pGenerator : m_vecGenerators)
                m_model.m_vecGenerators.erase(
                    std::find(m_model.m_vecGenerators.begin(), m_model.m_vecGenerators.end(), pGenerator.get()));
            m_vecNodes.clear();
            m_vecGenerators.clear();
            CScriptedNode::ResetTemplate();
        }

        // A generator of the model with nSlots instance slots, empty where listed.
        CGenerator& AddGenerator(CScriptedNode& templateNode, int nSlots, std::vector<int> vecEmpty = {})
        {
            // The fixture owns the generator and the model's list gets a bare pointer. Holding it
            // by unique_ptr keeps the returned reference valid when m_vecGenerators grows.
            m_vecGenerators.push_back(std::make_unique<CGenerator>(&m_model, &templateNode));
            CGenerator& generator = *m_vecGenerators.back();
            for (int i = 0; i < nSlots; ++i)
            {
                if (std::find(vecEmpty.begin(), vecEmpty.end(), i) != vecEmpty.end())
                {
                    // An empty slot still takes up an index: 12 slots with slot 5 empty give a
                    // vector of 12 entries with 11 nodes.
                    generator.m_vecNodes.push_back(nullptr);
                    continue;
                }
                // The label is the slot index, so labels skip the empty slots: with slot 5 empty
                // they run 0 to 4 and then 6 to 11.
                m_vecNodes.push_back(std::make_unique<CScriptedNode>(std::to_string(i)));
                generator.m_vecNodes.push_back(m_vecNodes.back().get());
            }
            m_model.m_vecGenerators.push_back(&generator);
            return generator;
        }

        // Flattens the recorded calls in slot order as "label:call", skipping empty slots. The
        // static_cast holds because AddGenerator puts only CScriptedNode objects or null into the
        // slots.
        static std::vector<std::string> Calls(const CGenerator& generator)
        {
            std::vector<std::string> vecCalls;
            for (CNode* pNode : generator.m_vecNodes)
                if (pNode != nullptr)
                    for (const std::string& strCall : static_cast<CScriptedNode*>(pNode)->m_vecCollisionCalls)
                        vecCalls.push_back(static_cast<CScriptedNode*>(pNode)->m_strLabel + ":" + strCall);
            return vecCalls;
        }

        // Call this after the set-up and just before the restore under test, so that
        // ExpectRebuildRequested sees what the restore asked for and not what the set-up did.
        void ClearRequests()
        {
            m_model.m_bResetBuffers = m_model.m_bBuffersDirty = false;
            m_sysApp.Clear();
        }
        void ExpectRebuildRequested()
        {
            EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty);
            // Exactly one redraw for the whole restore: one redraw per node would fail here just
            // as none would.
            EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
        }

        // Declaration order matters: the application and its scope come before the model, so they
        // are in place while the model is built and again while it is destroyed.
        CRestoreProgressSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CScriptedNode m_leafTemplate{"leaf template"};
        CScriptedNode m_proxyTemplate{"proxy template"};
        CScriptedNode m_otherTemplate{"other template"};
        // Declared after the model and so destroyed before it, which is why the destructor has to
        // take these generators off the model's list first.
        std::vector<std::unique_ptr<CGenerator>> m_vecGenerators;
        std::vector<std::unique_ptr<CScriptedNode>> m_vecNodes;
};
} // namespace

TEST_F(TreeModelRestoresTest, CulledLeavesStepOverTheSlotsOfLeafGenerators)
{
    // The template's flag decides which generators count as leaves; the generator made from
    // m_otherTemplate must stay untouched.
    m_leafTemplate.m_bIsCullable = true;
    CGenerator& leaves = AddGenerator(m_leafTemplate, 12, {5});
    CGenerator& other = AddGenerator(m_otherTemplate, 2);
    ClearRequests();
    m_model.RestoreCulledLeaves();

    // The total of 12 counts slots, the empty one included, but not the two slots of the other
    // generator.
    std::vector<std::string> vecExpected = {"Begin Restoring culled leaves 12 1"};
    // Only filled slots make a step, and the step number does not jump at the gap. Eleven nodes
    // give steps 0 to 10, so the progress ends at 10 of 12.
    for (int i = 0; i <= 10; ++i)
        vecExpected.push_back(FormatString("Step %d Restoring %d of 12", i, i));
    vecExpected.push_back("End");
    EXPECT_EQ(m_sysApp.m_vecLog, vecExpected);
    EXPECT_EQ(Calls(leaves).size(), 11u);
    EXPECT_EQ(Calls(leaves).front(), "0:SetCulled(0)");
    EXPECT_TRUE(Calls(other).empty());
    ExpectRebuildRequested();
}

TEST_F(TreeModelRestoresTest, ProxiesStepWithTheirOwnTexts)
{
    // Same walk as for culled leaves, but chosen by the proxy flag and with other texts. Steps
    // count from 0, so two proxies end at "Proxy 1 of 2".
    m_proxyTemplate.m_bIsProxy = true;
    CGenerator& proxies = AddGenerator(m_proxyTemplate, 2);
    m_model.RestoreProxies();
    EXPECT_EQ(m_sysApp.m_vecLog, (std::vector<std::string>{"Begin Restoring Proxies 2 1", "Step 0 Proxy 0 of 2",
                                                           "Step 1 Proxy 1 of 2", "End"}));
    EXPECT_EQ(Calls(proxies), (std::vector<std::string>{"0:SetCulled(0)", "1:SetCulled(0)"}));
}

TEST_F(TreeModelRestoresTest, ARefusedStepEndsTheRestoreButNotItsEnd)
{
    m_leafTemplate.m_bIsCullable = true;
    CGenerator& leaves = AddGenerator(m_leafTemplate, 5);
    // The refusal counts steps from one: 2 refuses the step logged as "Step 1".
    m_sysApp.m_nRefuseStep = 2;
    ClearRequests();
    m_model.RestoreCulledLeaves();
    EXPECT_EQ(m_sysApp.m_vecLog,
              (std::vector<std::string>{"Begin Restoring culled leaves 5 1", "Step 0 Restoring 0 of 5",
                                        "Step 1 Restoring 1 of 5", "End"}));
    // The node belonging to the refused step is still restored; nodes 2 to 4 are not reached. The
    // progress is closed and the rebuild requested all the same, since two nodes have changed.
    EXPECT_EQ(Calls(leaves), (std::vector<std::string>{"0:SetCulled(0)", "1:SetCulled(0)"}));
    ExpectRebuildRequested();
}

TEST_F(TreeModelRestoresTest, CulledLeavesWaitForDocumentsAndSnapshots)
{
    m_leafTemplate.m_bIsCullable = true;
    CGenerator& leaves = AddGenerator(m_leafTemplate, 3);
    // Each switch is raised alone, so either one must be enough to hold the restore back.
    for (auto [bLoading, bRestoring] : {std::pair{true, false}, std::pair{false, true}})
    {
        m_sysApp.m_bLoading = bLoading;
        m_sysApp.m_bRestoring = bRestoring;
        ClearRequests();
        m_model.RestoreCulledLeaves();
        // Not even a "Begin" is logged: the check comes before the progress is opened.
        EXPECT_TRUE(m_sysApp.m_vecLog.empty());
        EXPECT_TRUE(Calls(leaves).empty());
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    }

    // Without any leaf generator: an empty progress, and still the rebuild.
    m_sysApp.m_bLoading = m_sysApp.m_bRestoring = false;
    // The three-node generator stays in the model; lowering its template's flag is enough to take
    // it out of the count, so the total becomes 0.
    m_leafTemplate.m_bIsCullable = false;
    ClearRequests();
    m_model.RestoreCulledLeaves();
    EXPECT_EQ(m_sysApp.m_vecLog, (std::vector<std::string>{"Begin Restoring culled leaves 0 1", "End"}));
    ExpectRebuildRequested();
}

TEST_F(TreeModelRestoresTest, LeafPositionsWalkEveryNodeBreadthFirst)
{
    CScriptedNode hidden("hidden");
    CScriptedNode shown("shown");
    CScriptedNode leafBelowHidden("leaf");
    // The order of adding sets the order of the walk: root, hidden, shown, then the leaf below
    // hidden.
    m_model.m_pRootNode->AddChild(&hidden);
    m_model.m_pRootNode->AddChild(&shown);
    hidden.AddChild(&leafBelowHidden);
    hidden.SetHidden(true);
    ClearRequests();
    m_model.RestoreLeafPositions();
    // The total is given as 0 and the steps carry no text or rising number. The four steps are the
    // root node and the three scripted nodes.
    EXPECT_EQ(m_sysApp.m_vecLog, (std::vector<std::string>{"Begin Restoring leaf positions 0 1", "Step 0 ", "Step 0 ",
                                                           "Step 0 ", "Step 0 ", "End"}));
    // A hidden node and the child below it are restored like the shown one.
    for (const CScriptedNode* pNode : {&hidden, &shown, &leafBelowHidden})
        EXPECT_EQ(pNode->m_vecCollisionCalls, std::vector<std::string>{"ResetCollisionSpread"}) << pNode->m_strLabel;
    ExpectRebuildRequested();

    // A refused second step: the node taken with it is still restored, its children and the rest are not.
    for (CScriptedNode* pNode : {&hidden, &shown, &leafBelowHidden})
        pNode->m_vecCollisionCalls.clear();
    m_sysApp.m_vecLog.clear();
    // Step 1 takes the root and step 2 takes hidden, so the walk stops with shown still waiting
    // and the leaf not visited.
    m_sysApp.m_nRefuseStep = 2;
    ClearRequests();
    m_model.RestoreLeafPositions();
    EXPECT_EQ(m_sysApp.m_vecLog,
              (std::vector<std::string>{"Begin Restoring leaf positions 0 1", "Step 0 ", "Step 0 ", "End"}));
    EXPECT_EQ(hidden.m_vecCollisionCalls.size(), 1u);
    EXPECT_TRUE(shown.m_vecCollisionCalls.empty() && leafBelowHidden.m_vecCollisionCalls.empty());
    ExpectRebuildRequested();
}
