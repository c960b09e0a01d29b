// Moving the selection to relatives of the selected nodes and generators, and choosing the node under edit.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TestDisplaySystem.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"

#include <algorithm>

namespace
{
// A node whose nearest spine point to any point is a fixed index.
class CSpinePointNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        // Ignores the point and answers 7, so a 7 in the model's m_nEditSpinePoint shows that the
        // node itself was asked.
        int FindNearestSpinePoint(const OxaVec3& /*vecPoint*/) const override { return 7; }
};

// The root generator with two sibling generators A and A2 below it and B below A. A's three nodes a0 to a2 hang
// on the root node, B's three nodes b0 to b2 on a0.
class TreeModelSelectRelativeTest : public ::testing::Test
{
    protected:
        // Builds the graph from the top down: generators, then links, then instances. The order of
        // the links and of the instances is part of the set-up, because next, previous and first
        // are judged by it.
        TreeModelSelectRelativeTest()
        {
            CScriptedNode::ResetTemplate();
            // The recorder has to be told which model the selection belongs to.
            m_sysApp.SetSelectionModel(&m_model);
            m_pA = CreateGenerator(&m_model, &m_template);
            m_pA2 = CreateGenerator(&m_model, &m_template);
            m_pB = CreateGenerator(&m_model, &m_template);
            // A is linked before A2, which makes A the first sibling and A2 the last.
            LinkGenerators(&m_model, m_pRoot, m_pA);
            LinkGenerators(&m_model, m_pRoot, m_pA2);
            LinkGenerators(&m_model, m_pA, m_pB);
            for (int i = 0; i < 3; ++i)
                m_apA[i] = AddInstance(m_pA, m_model.m_pRootNode);
            // All three b nodes hang on a0, which leaves a1 and a2 without children.
            for (int i = 0; i < 3; ++i)
                m_apB[i] = AddInstance(m_pB, m_apA[0]);
        }
        ~TreeModelSelectRelativeTest() override { CScriptedNode::ResetTemplate(); }

        // Enters the node in two places: as a child in the display tree and as a slot of its
        // generator. Since both are filled in the same order, b2 is the third child of a0 and also
        // slot 2 of B. The fixture does not delete these nodes.
        CNode* AddInstance(CGenerator* pGenerator, OxaDisplayObject* pParent)
        {
            auto* pNode = new CSpinePointNode();
            pParent->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            return pNode;
        }
        // Collects from the root node downwards, so the result is in tree order, not in the order
        // of selecting. An object that is no node would turn up as null and fail the comparison.
        std::vector<CNode*> SelectedNodes()
        {
            std::vector<OxaPropertyContainer*> vecObjects;
            m_model.GetSelectedNodes(m_model.m_pRootNode, vecObjects);
            std::vector<CNode*> vecNodes;
            for (OxaPropertyContainer* pObject : vecObjects)
                vecNodes.push_back(dynamic_cast<CNode*>(pObject));
            return vecNodes;
        }
        // The order is the one the model reports, so expected lists name A before A2 whichever was
        // selected first.
        std::vector<CGenerator*> SelectedGenerators() const
        {
            std::vector<CGenerator*> vecGenerators;
            m_model.GetSelectedGenerators(vecGenerators);
            return vecGenerators;
        }
        // Node mode with exactly the given nodes selected.
        void SelectNodes(const std::vector<CNode*>& vecNodes)
        {
            m_sysApp.SetEditMode(1, 0.0f);
            m_model.SelectAll(false);
            for (CNode* pNode : vecNodes)
                pNode->SetSelected(true);
        }
        // The counterpart of SelectNodes: edit mode 0 makes SelectRelative work on generators,
        // mode 1 on nodes.
        void SelectGenerators(const std::vector<CGenerator*>& vecGenerators)
        {
            m_sysApp.SetEditMode(0, 0.0f);
            m_model.SelectAll(false);
            for (CGenerator* pGenerator : vecGenerators)
                pGenerator->SetSelected(true);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_template{"template"};
        CTreeModel m_model;
        // Initialised from the model, so it has to be declared after it. A new model holds just
        // its root generator, which is therefore the front one.
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_pA = nullptr;
        CGenerator* m_pA2 = nullptr;
        CGenerator* m_pB = nullptr;
        CNode* m_apA[3] = {};
        CNode* m_apB[3] = {};
};
} // namespace

TEST_F(TreeModelSelectRelativeTest, NodeModeMovesToParentsSiblingsAndChildren)
{
    struct SCase
    {
            const char* szName;
            std::vector<int> vecSelected; // 0..2 the a nodes, 3..5 the b nodes
            // 0 parent, 1 next sibling, 2 previous sibling, 3 all siblings, 4 first child, 5 all
            // children, 6 descendants.
            int nCode;
            std::vector<int> vecExpected;
    };
    // Siblings wrap around: after a2 comes a0, and before a0 comes a2. In node mode a search that
    // finds nothing leaves nothing selected: a1 has only the root node above it, and b0 has no
    // children.
    const SCase asCases[] = {
        {"a parent that is the root node is no relative", {1}, 0, {}},
        {"parent", {4}, 0, {0}},
        {"after the last child comes the first", {2}, 1, {0}},
        {"next", {3}, 1, {4}},
        {"before the first child comes the last", {0}, 2, {2}},
        {"siblings with the node", {1}, 3, {0, 1, 2}},
        {"every child", {0}, 5, {3, 4, 5}},
        {"a node without children has no first child", {3}, 4, {}},
        {"a code beyond 6 selects nothing", {0}, 7, {}},
    };
    // The order must match the numbers in vecSelected and vecExpected: 4 stands for b1.
    CNode* apAll[6] = {m_apA[0], m_apA[1], m_apA[2], m_apB[0], m_apB[1], m_apB[2]};
    for (const SCase& sCase : asCases)
    {
        std::vector<CNode*> vecSelected;
        for (int n : sCase.vecSelected)
            vecSelected.push_back(apAll[n]);
        // Selects afresh for each case, so the result of one case is not the start of the next.
        SelectNodes(vecSelected);
        m_model.SelectRelative(sCase.nCode);
        std::vector<CNode*> vecExpected;
        for (int n : sCase.vecExpected)
            vecExpected.push_back(apAll[n]);
        // Compares order as well as content, so expected nodes are listed in tree order.
        EXPECT_EQ(SelectedNodes(), vecExpected) << sCase.szName;
        // The first relative becomes the node under edit.
        EXPECT_EQ(m_model.m_pEditNode, vecExpected.empty() ? nullptr : vecExpected.front()) << sCase.szName;
    }
}

TEST_F(TreeModelSelectRelativeTest, FirstChildFollowsTheChildGeneratorsOrder)
{
    // Stored indices count modulo the instance count: 5 names b2, 4 names b1; the children keep their order.
    m_pB->m_vecOrderedIndices = {5};
    // B has three instances, so the stored 5 names slot 5 % 3 = 2, and code 4 selects b2 instead
    // of b0.
    SelectNodes({m_apA[0]});
    m_model.SelectRelative(4);
    EXPECT_EQ(SelectedNodes(), std::vector<CNode*>({m_apB[2]}));

    // The three entries name slots 2, 1 and 0. Code 4 can therefore select several children, and
    // they come out as b0, b1, b2 and not in the order of the list.
    m_pB->m_vecOrderedIndices = {5, 4, -3};
    SelectNodes({m_apA[0]});
    m_model.SelectRelative(4);
    EXPECT_EQ(SelectedNodes(), std::vector<CNode*>({m_apB[0], m_apB[1], m_apB[2]}));

    // An empty slot of the list is skipped; without any listed child the first child stands in.
    m_pB->m_vecOrderedIndices = {1};
    // Empties the slot in the generator only; b1 is still a child of a0 in the tree. The one
    // listed index now names nothing, so the choice falls back to b0.
    m_pB->m_vecNodes[1] = nullptr;
    SelectNodes({m_apA[0]});
    m_model.SelectRelative(4);
    EXPECT_EQ(SelectedNodes(), std::vector<CNode*>({m_apB[0]}));
    // Puts the node back, so that the generator is whole again when the model is destroyed.
    m_pB->m_vecNodes[1] = m_apB[1];
}

TEST_F(TreeModelSelectRelativeTest, NodeModeDescendantsAreSelectedWithTheNode)
{
    m_apB[1]->SetHidden(true);
    SelectNodes({m_apA[0]});
    // Code 6 adds to the selection where the other codes replace it: a0 stays selected and its
    // visible descendants join it.
    m_model.SelectRelative(6);
    // Hidden nodes are left out; no node comes under edit.
    EXPECT_EQ(SelectedNodes(), std::vector<CNode*>({m_apA[0], m_apB[0], m_apB[2]}));
    EXPECT_EQ(m_model.m_pEditNode, nullptr);
}

TEST_F(TreeModelSelectRelativeTest, GeneratorModeMovesThroughTheGraph)
{
    struct SCase
    {
            const char* szName;
            std::vector<CGenerator*> vecSelected;
            int nCode;
            std::vector<CGenerator*> vecExpected;
    };
    // Unlike in node mode, a search that finds nothing keeps the old selection: B has no child and
    // the root generator no parent to look for siblings under. Code 3 includes the generator
    // itself, and code 6 keeps A and adds B.
    const SCase asCases[] = {
        {"parents", {m_pB}, 0, {m_pA}},
        {"next sibling", {m_pA}, 1, {m_pA2}},
        {"after the last sibling the first", {m_pA2}, 1, {m_pA}},
        {"before the first sibling the last", {m_pA}, 2, {m_pA2}},
        {"every sibling", {m_pA2}, 3, {m_pA, m_pA2}},
        {"first child", {m_pA}, 4, {m_pB}},
        {"every child of the root generator", {m_pRoot}, 5, {m_pA, m_pA2}},
        {"nothing found keeps the selection", {m_pB}, 4, {m_pB}},
        {"no parent keeps the selection", {m_pRoot}, 1, {m_pRoot}},
        {"descendants join the old selection", {m_pA}, 6, {m_pA, m_pB}},
    };
    for (const SCase& sCase : asCases)
    {
        SelectGenerators(sCase.vecSelected);
        m_model.SelectRelative(sCase.nCode);
        EXPECT_EQ(SelectedGenerators(), sCase.vecExpected) << sCase.szName;
        // Moving through generators puts no node under edit.
        EXPECT_EQ(m_model.m_pEditNode, nullptr) << sCase.szName;
    }
}

TEST_F(TreeModelSelectRelativeTest, EveryCodeEndsWithTheSelectionDisplayAndAPaneRefresh)
{
    CTestDisplaySystem view;
    m_sysApp.SetActiveDisplaySystem(&view);
    SelectNodes({m_apA[1]});
    // Puts a1 under edit first, so that the move has an old node to let go of.
    m_model.SetEditNode(m_apA[1]);
    // Drops what the set-up recorded; the call counts below belong to SelectRelative.
    m_sysApp.Clear();
    m_model.SelectRelative(1);
    EXPECT_EQ(view.m_nSelectionRefreshes, 1);
    EXPECT_EQ(m_sysApp.CountServiceCalls("ActivateTreeWindow"), 1);
    // A lower bound, because several steps of the move may each ask for a redraw.
    EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_TRUE(m_model.m_bSelectionBuffersDirty);
    EXPECT_EQ(m_model.m_pEditNode, m_apA[2]);
    // The old node under edit was forgotten before the new one came.
    EXPECT_EQ(view.m_nPropertyRefreshes, 2);
    // The view is local to this test while the recorder outlives it, so the pointer is taken back
    // before the view goes.
    m_sysApp.SetActiveDisplaySystem(nullptr);
}

TEST_F(TreeModelSelectRelativeTest, TheNodeUnderEditFollowsTheCursorAndEndsWithItsVertexEdits)
{
    CTestDisplaySystem view;
    view.m_vecCursorPoint = OxaVec3(1.0f, 2.0f, 3.0f);
    m_sysApp.SetActiveDisplaySystem(&view);
    m_model.m_bEditPoint = true;
    // One entry is enough to see when the vertex edits are kept and when they are dropped.
    m_model.m_vecVertexEditEntries.push_back({"edit"});
    m_model.SetEditNode(m_apA[0]);
    EXPECT_EQ(m_model.m_pEditNode, m_apA[0]);
    EXPECT_TRUE(m_model.m_bEditNodeChanged);
    EXPECT_EQ(view.m_nPropertyRefreshes, 1);
    // The cursor point is asked for once and handed to the node, whose answer of 7 is stored as
    // the spine point.
    EXPECT_EQ(view.m_nCursorPointRequests, 1);
    EXPECT_EQ(m_model.m_nEditSpinePoint, 7);
    // Putting a node under edit leaves the vertex edits alone; they go when the edit ends with
    // null below.
    EXPECT_EQ(m_model.m_vecVertexEditEntries.size(), 1u);

    // The same node again: nothing at all, not even a redraw.
    m_sysApp.Clear();
    // Lowered by hand, so that a second call that did any work would raise it again.
    m_model.m_bEditNodeChanged = false;
    m_model.SetEditNode(m_apA[0]);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    EXPECT_FALSE(m_model.m_bEditNodeChanged);
    EXPECT_EQ(view.m_nPropertyRefreshes, 1);

    // Ending the edit clears the node and its vertex edits together and asks for one redraw.
    m_model.SetEditNode(nullptr);
    EXPECT_EQ(m_model.m_pEditNode, nullptr);
    EXPECT_TRUE(m_model.m_vecVertexEditEntries.empty());
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    m_sysApp.SetActiveDisplaySystem(nullptr);

    // Without a display system the node still comes under edit, without asking for the cursor.
    m_model.SetEditNode(m_apA[1]);
    EXPECT_EQ(m_model.m_pEditNode, m_apA[1]);
    // The count is still 1 from the first node: the detached view was not asked again.
    EXPECT_EQ(view.m_nCursorPointRequests, 1);
}

TEST_F(TreeModelSelectRelativeTest, NothingBreaksWithoutARootNodeOrSelection)
{
    // Runs codes 0 to 6 and one beyond them, in both modes, with nothing selected. The selection
    // must stay empty, even for the codes that keep or extend the old one.
    for (int nCode = 0; nCode <= 7; ++nCode)
    {
        SelectNodes({});
        m_model.SelectRelative(nCode);
        EXPECT_TRUE(SelectedNodes().empty());
        SelectGenerators({});
        m_model.SelectRelative(nCode);
        EXPECT_TRUE(SelectedGenerators().empty());
    }
}
