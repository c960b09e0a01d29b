// The switch between generator and node editing on a computed tree: which node the switch to node editing takes,
// and which generator the way back selects, with the edit mode answered by the window as the main window does.
#include "SampleTreeKit.h"
#include "TreeWindowCommandKit.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "model/SceneFactories.h"

#include <algorithm>

namespace
{
class TreeWindowNodeEditing : public TreeWindowCommandTest
{
    protected:
        TreeWindowNodeEditing() : m_kit({"editing", 2, 0, 3}, Model())
        {
            m_kit.ComputeSynchronously();
            m_sysApp.m_bEditModeOfWindow = true;
        }
        CNodeManipulator& Manipulator() { return m_window.m_DisplaySystem.m_nodeManipulator; }
        static CNode* Node(const CGenerator* pGenerator, size_t nIndex)
        {
            size_t nSeen = 0;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr && nSeen++ == nIndex)
                    return pNode;
            return nullptr;
        }

        CSampleTreeKit m_kit;
};
} // namespace

TEST_F(TreeWindowNodeEditing, NodeEditingTakesTheEditNodeOrTheFirstNodeOfTheFirstSelectedGeneratorWithNodes)
{
    ASSERT_TRUE(m_kit.GetErrors().empty());
    CTreeModel& model = Model();
    CGenerator* pBranches = m_kit.Branches();
    CGenerator* pLeaves = m_kit.Leaves();
    ASSERT_NE(Node(pBranches, 1), nullptr);
    ASSERT_NE(Node(pLeaves, 0), nullptr);
    // A selected generator without nodes (a new one) comes before the ones with nodes in the model's order.
    CGenerator* pEmpty = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pEmpty, nullptr);
    std::erase(model.m_vecGenerators, pEmpty);
    model.m_vecGenerators.insert(model.m_vecGenerators.begin(), pEmpty);
    const struct
    {
            const char* m_szName;
            std::vector<CGenerator*> m_vecSelected;
            CNode* m_pEditNode;
            CNode* m_pExpected;
    } aCases[] = {
        {"the node under edit", {pLeaves}, Node(pBranches, 1), Node(pBranches, 1)},
        // The branches were made before the leaves: they come first whatever order they were selected in.
        {"first selected generator with nodes", {pEmpty, pLeaves, pBranches}, nullptr, Node(pBranches, 0)},
        {"only the leaves", {pLeaves}, nullptr, Node(pLeaves, 0)},
        {"nothing selected", {}, nullptr, nullptr},
        {"a generator without nodes", {pEmpty}, nullptr, nullptr},
    };
    for (const auto& sCase : aCases)
    {
        Manipulator().m_eEditMode = CNodeManipulator::c_nGeneratorEdit;
        model.SelectAll(false);
        for (CGenerator* pGenerator : sCase.m_vecSelected)
            pGenerator->SetSelected(true);
        model.SetEditNode(sCase.m_pEditNode);
        m_sysApp.Clear();

        m_window.SlotAllowNodeEditing();
        EXPECT_EQ(Manipulator().m_eEditMode, CNodeManipulator::c_nNodeEdit) << sCase.m_szName;
        EXPECT_EQ(model.m_pEditNode, sCase.m_pExpected) << sCase.m_szName;
        EXPECT_EQ(m_window.m_DisplaySystem.m_pEditNode, sCase.m_pExpected) << sCase.m_szName;
        if (sCase.m_pExpected != nullptr)
        {
            EXPECT_TRUE(sCase.m_pExpected->IsSelected()) << sCase.m_szName;
        }
        EXPECT_GE(m_sysApp.GetRedrawAllCount(), 1) << sCase.m_szName;
    }
    model.SetEditNode(nullptr);
}

TEST_F(TreeWindowNodeEditing, GeneratorEditingSelectsTheEditNodesGeneratorOrTheOneHoldingASelectedNode)
{
    ASSERT_TRUE(m_kit.GetErrors().empty());
    CTreeModel& model = Model();
    CGenerator* pBranches = m_kit.Branches();
    CGenerator* pLeaves = m_kit.Leaves();

    // With a node under edit: its generator, and the node stays under edit for the way back.
    Manipulator().m_eEditMode = CNodeManipulator::c_nNodeEdit;
    model.SelectAll(false);
    CNode* pLeaf = Node(pLeaves, 2);
    pLeaf->SetSelected(true);
    model.SetEditNode(pLeaf);
    m_window.SlotAllowNodeEditing();
    EXPECT_EQ(Manipulator().m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    EXPECT_TRUE(pLeaves->IsSelected());
    EXPECT_FALSE(pBranches->IsSelected());
    EXPECT_EQ(model.m_pEditNode, pLeaf);

    // Without one: the first generator, in the model's order, that holds a selected node.
    Manipulator().m_eEditMode = CNodeManipulator::c_nNodeEdit;
    model.SelectAll(false);
    model.SetEditNode(nullptr);
    Node(pBranches, 1)->SetSelected(true);
    ASSERT_TRUE(Node(pBranches, 1)->IsSelected());
    m_window.SlotAllowNodeEditing();
    EXPECT_EQ(Manipulator().m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    EXPECT_TRUE(pBranches->IsSelected());
    EXPECT_FALSE(pLeaves->IsSelected());
    EXPECT_EQ(model.m_pEditNode, nullptr);

    // With no selected node nothing gets selected.
    Manipulator().m_eEditMode = CNodeManipulator::c_nNodeEdit;
    model.SelectAll(false);
    m_window.SlotAllowNodeEditing();
    EXPECT_EQ(Manipulator().m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    EXPECT_FALSE(pBranches->IsSelected());
    EXPECT_FALSE(pLeaves->IsSelected());
}
