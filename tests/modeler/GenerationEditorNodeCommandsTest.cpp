// The generation editor's node and scene-creation commands on a computed tree in a tree window: selecting the
// nodes that carry edits, revealing hidden nodes, dropping freehand edits with their undo steps, and the force and
// collision-object creation the editor hands to the active tree window.
#include "GenerationEditorTestKit.h"
#include "ModalAnswers.h"
#include "SampleTreeKit.h"

#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/NodeEditData.h"
#include "property_pane/MiniColorDialog.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
// The editor host that enters node edit mode as the tree window does (nodes are selectable only there) and
// counts the entries and the rename requests.
class CNodeCommandsHost : public CEditorHostSysApp
{
    public:
        void EnterNodeEditMode() override
        {
            ++m_nNodeEditModes;
            SetEditMode(CNodeManipulator::c_nNodeEdit, 0.0f);
        }
        void RenameDialog() override { ++m_nRenames; }
        int m_nNodeEditModes = 0;
        int m_nRenames = 0;
};

class GenerationEditorNodeCommandsTest : public ::testing::Test
{
    protected:
        GenerationEditorNodeCommandsTest()
        {
            m_host.SetWindow(&m_window);
            m_window.AddDisplayObject(&Model());
            m_kit.ComputeSynchronously();
            m_editor.SetModel(&Model());
            m_host.Clear();
        }
        ~GenerationEditorNodeCommandsTest() override
        {
            m_editor.m_pColorDialog->close();
            m_editor.SetModel(nullptr);
            m_host.SetWindow(nullptr);
        }
        CTreeModel& Model() { return m_window.GetTreeModel(); }
        CGenerator* Root() { return Model().m_pRootNode->GetGenerator(); }
        // Sends the editor's slot from a menu entry carrying the data, as a chosen entry does.
        void Trigger(const char* szSlot, const QVariant& data = QVariant())
        {
            QAction action;
            action.setData(data);
            QObject::connect(&action, SIGNAL(triggered()), &m_editor, szSlot);
            action.trigger();
        }
        void SelectGenerators(std::initializer_list<CGenerator*> listGenerators)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                pGenerator->SetSelected(std::find(listGenerators.begin(), listGenerators.end(), pGenerator) !=
                                        listGenerators.end());
        }
        std::vector<CNode*> SelectedNodes()
        {
            std::vector<CNode*> vecNodes;
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr && pNode->IsSelected())
                        vecNodes.push_back(pNode);
            return vecNodes;
        }
        std::vector<const OxaSandboxIcon*> UndoObjects(const std::string& strLabel) const
        {
            std::vector<const OxaSandboxIcon*> vecObjects;
            for (const CRecordingSysApp::SUndoStep& sStep : m_host.GetUndoSteps())
                if (sStep.m_strDescription == strLabel)
                    vecObjects.push_back(sStep.m_pObject);
            return vecObjects;
        }
        static void GiveEdit(CNode& node)
        {
            node.m_aEdits.emplace_back();
            node.m_aEdits.back().fOffset = 0.5f;
            node.m_anEditIndex[CNode::ePlacementEditX] = static_cast<int16_t>(node.m_aEdits.size() - 1);
        }
        void NeedNodes()
        {
            ASSERT_GE(m_kit.Branches()->m_vecNodes.size(), 3u);
            ASSERT_FALSE(m_kit.Twigs()->m_vecNodes.empty());
            ASSERT_FALSE(m_kit.Trunk()->m_vecNodes.empty());
        }

        CNodeCommandsHost m_host;
        CSysAppScope m_scope{m_host};
        CTreeWindow m_window;
        CSampleTreeKit m_kit{SSampleTreeRecipe::Twigs(), m_window.GetTreeModel()};
        CGenerationEditor m_editor;
};

} // namespace

TEST_F(GenerationEditorNodeCommandsTest, SelectNodesWithEditsSelectsTheEditedNodesOfTheSelectedGeneratorsOnly)
{
    NeedNodes();
    std::vector<CNode*>& vecBranches = m_kit.Branches()->m_vecNodes;
    GiveEdit(*vecBranches[0]);
    GiveEdit(*vecBranches[2]);
    GiveEdit(*m_kit.Twigs()->m_vecNodes[0]); // its generator is not selected
    GiveEdit(*Model().m_pRootNode);          // the root's node is not the root generator's to offer
    m_host.EnterNodeEditMode();
    m_kit.Trunk()->m_vecNodes[0]->SetSelected(true);
    vecBranches[1]->SetSelected(true);
    ASSERT_EQ(SelectedNodes().size(), 2u);
    SelectGenerators({Root(), m_kit.Branches()});
    m_host.m_nNodeEditModes = 0;

    Trigger(SLOT(SlotSelectNodesWithEdits()));
    EXPECT_EQ(m_host.m_nNodeEditModes, 1);
    EXPECT_EQ(SelectedNodes(), (std::vector<CNode*>{vecBranches[0], vecBranches[2]}));
    EXPECT_TRUE(m_host.GetUndoSteps().empty());

    // Nothing selected: everything is deselected, the edit mode still entered.
    SelectGenerators({});
    Trigger(SLOT(SlotSelectNodesWithEdits()));
    EXPECT_EQ(m_host.m_nNodeEditModes, 2);
    EXPECT_TRUE(SelectedNodes().empty());
}

TEST_F(GenerationEditorNodeCommandsTest, RevealHiddenNodesShowsAndSelectsOnlyTheHiddenNodesOfTheSelection)
{
    NeedNodes();
    std::vector<CNode*>& vecBranches = m_kit.Branches()->m_vecNodes;
    vecBranches[1]->SetHidden(true);
    m_kit.Twigs()->m_vecNodes[0]->SetHidden(true);
    m_host.EnterNodeEditMode();
    m_kit.Trunk()->m_vecNodes[0]->SetSelected(true);
    ASSERT_EQ(SelectedNodes().size(), 1u);
    SelectGenerators({m_kit.Branches()});
    m_host.m_nNodeEditModes = 0;
    const int nRedraws = m_host.GetRedrawAllCount();

    Trigger(SLOT(SlotSelectAndRevealHiddenNodes()));
    EXPECT_EQ(m_host.m_nNodeEditModes, 1);
    EXPECT_FALSE(vecBranches[1]->IsHidden());
    EXPECT_EQ(SelectedNodes(), std::vector<CNode*>{vecBranches[1]});
    EXPECT_TRUE(m_kit.Twigs()->m_vecNodes[0]->IsHidden());
    EXPECT_GT(m_host.GetRedrawAllCount(), nRedraws);
}

TEST_F(GenerationEditorNodeCommandsTest, ClearFreehandEditsRecordsTheEditedNodesThenDropsTheirFreehandRecords)
{
    NeedNodes();
    std::vector<CNode*>& vecBranches = m_kit.Branches()->m_vecNodes;
    for (CNode* pNode : vecBranches)
        pNode->CreateEditData();
    GiveEdit(*vecBranches[0]);
    GiveEdit(*vecBranches[1]);
    vecBranches[1]->SetState(CNode::c_uiStateDeleted, true); // the skip bit: no undo step
    CNode* pTwig = m_kit.Twigs()->m_vecNodes[0];
    pTwig->CreateEditData();
    GiveEdit(*pTwig);
    CNode* pRootNode = Model().m_pRootNode;
    pRootNode->CreateEditData();
    GiveEdit(*pRootNode);
    SelectGenerators({Root(), m_kit.Branches()});
    Model().m_bForcesChanged = Model().m_bResetBuffers = false;
    Model().m_bRecomputePending = Model().m_bBuffersDirty = false;
    const int nRedraws = m_host.GetRedrawAllCount();

    Trigger(SLOT(SlotClearFreehandEdits()));
    // Every node whose freehand edits go is recorded first, also one with no property edits (its edits could not
    // come back otherwise); the skip bit keeps its node out.
    std::vector<const OxaSandboxIcon*> vecExpected{pRootNode};
    for (size_t i = 0; i < vecBranches.size(); ++i)
        if (i != 1)
            vecExpected.push_back(vecBranches[i]);
    ASSERT_GE(vecBranches.size(), 3u);
    EXPECT_EQ(UndoObjects("clear freehand edits"), vecExpected);
    EXPECT_EQ(m_host.GetUndoSteps().size(), vecExpected.size());
    for (CNode* pNode : vecBranches)
        EXPECT_EQ(pNode->m_pEditData, nullptr);
    // The property edits are not freehand edits; the root's node and unselected generators keep theirs.
    EXPECT_FALSE(vecBranches[0]->m_aEdits.empty());
    EXPECT_NE(pRootNode->m_pEditData, nullptr);
    EXPECT_NE(pTwig->m_pEditData, nullptr);
    EXPECT_TRUE(Model().m_bForcesChanged);
    EXPECT_TRUE(Model().m_bResetBuffers);
    EXPECT_TRUE(Model().m_bRecomputePending);
    EXPECT_GT(m_host.GetRedrawAllCount(), nRedraws);
}

TEST_F(GenerationEditorNodeCommandsTest, ForceAndCollisionCreationGoToTheActiveTreeWindow)
{
    // A force of the entry's kind, then the editor's redraw with every view.
    const size_t nForces = Model().m_vecForces.size();
    Trigger(SLOT(SlotAddForce()), QVariant(CForceObject::eForceGeometry));
    ASSERT_EQ(Model().m_vecForces.size(), nForces + 1);
    EXPECT_EQ(Model().m_vecForces.back()->GetKind(), CForceObject::eForceGeometry);
    const std::vector<std::string> vecCalls = m_host.GetServiceCalls();
    EXPECT_NE(std::find(vecCalls.begin(), vecCalls.end(), "InvalidateGeneration(1,0)"), vecCalls.end());

    // The mesh force from the selected generators is named by the user at once.
    SelectGenerators({m_kit.Branches()});
    Trigger(SLOT(SlotAddGeneratorMeshForce()));
    ASSERT_EQ(Model().m_vecForces.size(), nForces + 2);
    EXPECT_EQ(m_host.m_nRenames, 1);
    EXPECT_EQ(Model().m_vecForces.back()->m_setSourceGeneratorGuids.count(m_kit.Branches()->GetGuid()), 1u);

    // A sphere and a capsule, each selected alone.
    Trigger(SLOT(SlotAddCollisionSphere()));
    Trigger(SLOT(SlotAddCollisionCapsule()));
    std::vector<CCollisionObject*>& vecObjects = Model().m_vecCollisionObjects;
    ASSERT_EQ(vecObjects.size(), 2u);
    EXPECT_EQ(vecObjects[0]->GetName().rfind("Sphere", 0), 0u) << vecObjects[0]->GetName();
    EXPECT_EQ(vecObjects[1]->GetName().rfind("Capsule", 0), 0u) << vecObjects[1]->GetName();
    EXPECT_FALSE(vecObjects[0]->IsSelected());
    EXPECT_TRUE(vecObjects[1]->IsSelected());

    // The window's generation dialog; cancelled, it adds nothing.
    bool bDialog = false;
    WhenModalOpens<QDialog>([&bDialog](QDialog* pDialog) {
        bDialog = pDialog->objectName() == "CollisionObjectDialog";
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    Trigger(SLOT(SlotGenerateCollisionPrimitives()));
    EXPECT_TRUE(bDialog);
    EXPECT_EQ(vecObjects.size(), 2u);

    // Without an active tree window none of them does anything.
    m_host.SetActiveDisplaySystem(nullptr);
    Trigger(SLOT(SlotAddForce()), QVariant(0));
    Trigger(SLOT(SlotAddGeneratorMeshForce()));
    Trigger(SLOT(SlotAddCollisionSphere()));
    Trigger(SLOT(SlotAddCollisionCapsule()));
    Trigger(SLOT(SlotGenerateCollisionPrimitives()));
    EXPECT_EQ(Model().m_vecForces.size(), nForces + 2);
    EXPECT_EQ(vecObjects.size(), 2u);
    EXPECT_EQ(m_host.m_nRenames, 1);
    m_host.SetActiveDisplaySystem(&m_window);
}
