// Deleting scene objects of the tree model with what hangs on them.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"

#include <algorithm>

namespace
{
class CDeletionSysApp : public CRecordingSysApp
{
    public:
        bool ConfirmNodeEditLoss(int nCount) override
        {
            m_vecQuestions.push_back(nCount);
            return m_bContinue;
        }
        bool IsRestoringSnapshot() override { return m_bRestoring; }
        std::vector<int> m_vecQuestions;
        bool m_bContinue = true;
        bool m_bRestoring = false;
};

class TreeModelDeletionTest : public ::testing::Test
{
    protected:
        TreeModelDeletionTest() { CScriptedNode::ResetTemplate(); }
        ~TreeModelDeletionTest() override { CScriptedNode::ResetTemplate(); }

        CGenerator* NewGenerator(CGenerator* pParent)
        {
            CGenerator* pGenerator = CreateGenerator(&m_model, &m_template);
            if (pParent != nullptr)
                LinkGenerators(&m_model, pParent, pGenerator);
            return pGenerator;
        }
        // A node instance of the generator below the parent node, with one node edit when asked.
        CScriptedNode* AddInstance(CGenerator* pGenerator, OxaDisplayObject* pParent, bool bEdited)
        {
            auto* pNode = new CScriptedNode("instance");
            pParent->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            if (bEdited)
                pNode->m_aEdits.emplace_back();
            return pNode;
        }
        bool HasGenerator(const CGenerator* pGenerator) const
        {
            return std::find(m_model.m_vecGenerators.begin(), m_model.m_vecGenerators.end(), pGenerator) !=
                   m_model.m_vecGenerators.end();
        }
        std::vector<std::string> UndoLabels() const
        {
            std::vector<std::string> vecLabels;
            for (const CRecordingSysApp::SUndoStep& sStep : m_sysApp.GetUndoSteps())
                vecLabels.push_back(sStep.m_strDescription);
            return vecLabels;
        }
        // Root -> A -> B -> C and A -> D; A collapsed when asked.
        void BuildChain(bool bCollapsed)
        {
            m_pA = NewGenerator(m_pRoot);
            m_pB = NewGenerator(m_pA);
            m_pC = NewGenerator(m_pB);
            m_pD = NewGenerator(m_pA);
            m_pA->m_bCollapsed = bCollapsed;
            m_sysApp.Clear();
        }

        CDeletionSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_template{"template"};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_pA = nullptr;
        CGenerator* m_pB = nullptr;
        CGenerator* m_pC = nullptr;
        CGenerator* m_pD = nullptr;
};
} // namespace

TEST_F(TreeModelDeletionTest, ACollapsedGeneratorGoesWithItsSubtreeAndEveryLinkAmongAndIntoIt)
{
    BuildChain(true);
    CGenerator* pOther = NewGenerator(m_pRoot);
    ASSERT_TRUE(m_model.DeleteObjects({m_pA}, false));
    EXPECT_EQ(m_model.m_vecGenerators, (std::vector<CGenerator*>{m_pRoot, pOther}));
    // Also without undo recording the link into the deleted generator goes.
    ASSERT_EQ(m_model.m_vecLinks.size(), 1u);
    EXPECT_EQ(m_model.m_vecLinks[0]->GetTarget(), pOther);
    EXPECT_EQ(m_model.m_vecComputeOrder, (std::vector<CGenerator*>{m_pRoot, pOther}));
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    EXPECT_TRUE(m_model.m_bResetBuffers);
}

TEST_F(TreeModelDeletionTest, AnExpandedGeneratorLeavesItsChildrenUnlinkedAndUncomputed)
{
    BuildChain(false);
    CLink* pBelow = m_model.m_vecLinks[2]; // B -> C stays
    ASSERT_EQ(pBelow->GetSource(), m_pB);
    m_model.m_bRecomputePending = m_model.m_bCullProxiesRequest = false;
    ASSERT_TRUE(m_model.DeleteObjects({m_pA}, true));
    EXPECT_EQ(m_model.m_vecGenerators, (std::vector<CGenerator*>{m_pRoot, m_pB, m_pC, m_pD}));
    EXPECT_EQ(m_model.m_vecLinks, std::vector<CLink*>{pBelow});
    EXPECT_EQ(m_model.m_vecComputeOrder, std::vector<CGenerator*>{m_pRoot});
    EXPECT_TRUE(m_model.m_bRecomputePending && m_model.m_bCullProxiesRequest);
    // The three links of A, then A itself.
    EXPECT_EQ(UndoLabels(), std::vector<std::string>(4, "object deletion"));
    EXPECT_EQ(m_sysApp.GetUndoSteps().back().m_pObject, static_cast<OxaSandboxIcon*>(m_pA));
}

TEST_F(TreeModelDeletionTest, ADeletedLinkFreesItsTargetsBuffersAndAsksForACompute)
{
    BuildChain(false);
    m_pB->m_vecVertexBuffers.resize(2);
    m_model.m_bRecomputePending = m_model.m_bCullProxiesRequest = m_model.m_bDeferredRedraw = false;
    CLink* pLink = m_model.m_vecLinks[1]; // A -> B
    ASSERT_TRUE(m_model.DeleteObjects({pLink}, false));
    EXPECT_TRUE(m_pB->m_vecVertexBuffers.empty());
    EXPECT_TRUE(m_model.m_bRecomputePending && m_model.m_bCullProxiesRequest);
    EXPECT_EQ(m_model.m_vecComputeOrder, (std::vector<CGenerator*>{m_pRoot, m_pA, m_pD}));
    EXPECT_EQ(m_model.m_vecGenerators.size(), 5u);

    // A running sliced computation is abandoned.
    m_model.m_bDeferredRedraw = true;
    ASSERT_TRUE(m_model.DeleteObjects({m_model.m_vecLinks.back()}, false));
    EXPECT_FALSE(m_model.m_bDeferredRedraw);
}

TEST_F(TreeModelDeletionTest, LostNodeEditsAreConfirmedOnceAndDecliningChangesNothing)
{
    BuildChain(false);
    AddInstance(m_pA, m_model.m_pRootNode, true);
    CScriptedNode* pGone = AddInstance(m_pA, m_model.m_pRootNode, true);
    pGone->SetState(CNode::c_uiStateDeleted, true);
    AddInstance(m_pA, m_model.m_pRootNode, false);
    CScriptedNode* pDrawn = AddInstance(m_pA, m_model.m_pRootNode, false);
    pDrawn->m_fnGeometryGroupCount = [](const CScriptedNode&) { return 1; };
    pDrawn->EnsureEditData(); // a freehand edit
    AddInstance(m_pB, m_model.m_pRootNode, true);
    AddInstance(m_pC, m_model.m_pRootNode, true);

    // A's two, and B's and C's below it (neither selected).
    EXPECT_EQ(m_model.CountLostNodeEdits({m_pA}, false), 2);
    EXPECT_EQ(m_model.CountLostNodeEdits({m_pA}, true), 4);
    m_pB->SetSelected(true);
    EXPECT_EQ(m_model.CountLostNodeEdits({m_pA}, true), 3) << "a selected descendant counts where it is listed";
    m_pB->SetSelected(false);
    // The whole chain listed (a randomisation of every generator): each generator's edits once.
    EXPECT_EQ(m_model.CountLostNodeEdits({m_pA, m_pB, m_pC}, true), 4);
    EXPECT_EQ(m_model.CountLostNodeEdits({m_pC, m_pB, m_pA}, true), 4);

    const std::vector<CLink*> vecLinks = m_model.m_vecLinks;
    m_sysApp.m_bContinue = false;
    EXPECT_FALSE(m_model.DeleteObjects({m_pA, m_model.m_vecLinks[0]}, true));
    EXPECT_EQ(m_sysApp.m_vecQuestions, std::vector<int>{4});
    EXPECT_EQ(m_model.m_vecLinks, vecLinks);
    EXPECT_EQ(m_model.m_vecGenerators.size(), 5u);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());

    // Not asked while a snapshot is restored.
    m_sysApp.m_bRestoring = true;
    EXPECT_TRUE(m_model.DeleteObjects({m_pA}, false));
    EXPECT_EQ(m_sysApp.m_vecQuestions.size(), 1u);
    EXPECT_FALSE(HasGenerator(m_pA));
}

TEST_F(TreeModelDeletionTest, ObjectsListedTwiceOrWithTheirAncestorsAreDeletedOnce)
{
    BuildChain(true);
    ASSERT_TRUE(m_model.DeleteObjects({m_pB, m_pA, m_pB, m_pC}, true));
    EXPECT_EQ(m_model.m_vecGenerators, std::vector<CGenerator*>{m_pRoot});
    EXPECT_TRUE(m_model.m_vecLinks.empty());
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    for (CGenerator* pGenerator : {m_pA, m_pB, m_pC, m_pD})
        EXPECT_EQ(std::count_if(vecSteps.begin(), vecSteps.end(),
                                [pGenerator](const CRecordingSysApp::SUndoStep& sStep) {
                                    return sStep.m_pObject == static_cast<OxaSandboxIcon*>(pGenerator);
                                }),
                  1);

    // A node listed with its descendant goes once, with its whole subtree.
    CGenerator* pE = NewGenerator(m_pRoot);
    CScriptedNode* pParent = AddInstance(pE, m_model.m_pRootNode, false);
    CScriptedNode* pChild = AddInstance(pE, pParent, false);
    CScriptedNode* pGrandChild = AddInstance(pE, pChild, false);
    CScriptedNode* pKept = AddInstance(pE, m_model.m_pRootNode, false);
    m_sysApp.Clear();
    ASSERT_TRUE(m_model.DeleteObjects({pGrandChild, pParent, pChild}, true));
    EXPECT_EQ(UndoLabels(), std::vector<std::string>{"object deletion"});
    std::vector<CNode*> vecLeft;
    for (CNode* pNode : pE->m_vecNodes)
        if (pNode != nullptr)
            vecLeft.push_back(pNode);
    EXPECT_EQ(vecLeft, std::vector<CNode*>{pKept});
    EXPECT_EQ(m_model.m_pRootNode->GetChildren().back(), pKept);
}

TEST_F(TreeModelDeletionTest, DeletedForcesLeaveNoRecordBehind)
{
    CGenerator* pGenerator = NewGenerator(m_pRoot);
    CForceObject* pForce = CreateForceObject(&m_model, CForceObject::eForceDirection);
    CScriptedNode* pNode = AddInstance(pGenerator, m_model.m_pRootNode, false);
    ASSERT_EQ(pGenerator->m_vecForceRecords.size(), 1u);
    ASSERT_EQ(pNode->m_aForces.size(), 1u);
    ASSERT_TRUE(m_model.DeleteObjects({pForce}, false));
    EXPECT_TRUE(m_model.m_vecForces.empty());
    EXPECT_TRUE(pGenerator->m_vecForceRecords.empty());
    EXPECT_TRUE(pNode->m_aForces.empty());
    // Gathering a selection afterwards touches no deleted force.
    pGenerator->SetSelected(true);
    std::vector<OxaPropertyContainer*> vecGathered;
    m_model.GatherSelection(vecGathered, false);
    EXPECT_EQ(m_model.m_nForces, 0);
}
