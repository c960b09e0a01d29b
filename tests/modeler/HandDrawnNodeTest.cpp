// A hand-drawn stroke turned into a node by the tree window's frame step: the receiving generator it finds or
// loads from the installed templates, the names, links and levels, the undo records, and the stroke consumed in
// every case. The stroke record is filled by hand, as the view's mouse input fills it.
#include "ModelFolderSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/TreeWindow.h"

#include <gtest/gtest.h>

namespace
{
// Answers for one tree window, which serves as the active display system, document and model at
// once, so the frame step finds its target without the rest of the application.
class CHandDrawingHost : public CModelFolderSysApp
{
    public:
        // Returns the member at every call, so a test can point the application somewhere else
        // after the host is built, as long as it does so before the stroke.
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        // The null test matters because the fixture leaves the window pointer null while the
        // window is being built and torn down.
        CTreeModel* GetActiveTreeModel(bool) override { return m_pWindow != nullptr ? &m_pWindow->GetModel() : nullptr; }
        // The templates of the checkout, as the installed program finds them beside its bin/ folder.
        std::string m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
        // Not owned; the fixture sets it once its window exists and clears it before that window
        // is destroyed.
        CTreeWindow* m_pWindow = nullptr;
};

// Gives each test a fresh window whose model holds a computed trunk, and drives the frame step
// directly, with neither mouse events nor a running frame loop.
class HandDrawnNodeTest : public ::testing::Test
{
    protected:
        // The members are complete before this body runs, so the host first names the window when
        // it is fully built. The trunk is computed after that, with the window already active.
        HandDrawnNodeTest()
        {
            m_host.m_pWindow = &m_window;
            m_pTrunkNode = m_tree.ComputeTrunk();
        }
        // A destructor's body runs before its members are destroyed, so the host already answers
        // null when the window goes.
        ~HandDrawnNodeTest() override { m_host.m_pWindow = nullptr; }

        CTreeModel& Model() { return m_window.GetModel(); }
        C3dDisplaySystem& View() { return m_window.m_DisplaySystem; }

        // A stroke from the start node up and out of it, then the frame step.
        void Stroke(CNode* pStart)
        {
            // The step needs both a start node and the active flag; with either one missing it
            // leaves the stroke alone.
            View().m_pStrokeParent = pStart;
            View().m_bStrokeActive = true;
            // The position on the parent reaches the new node unchanged: 0.5 becomes its absolute
            // start percent and 0.25 its angle start percent.
            View().m_fStrokeParentU = 0.5f;
            View().m_fStrokeParentV = 0.25f;
            View().m_vecStrokePoints = {OxaVec3(0.0f, 0.0f, 2.0f), OxaVec3(1.0f, 0.0f, 3.0f), OxaVec3(2.0f, 0.0f, 4.0f)};
            // Drops what building the tree or an earlier stroke recorded, so the undo records read
            // afterwards belong to this step alone.
            m_host.Clear();
            m_window.CreateHandDrawnNode();
        }

        std::vector<CGenerator*> Children(CGenerator* pGenerator)
        {
            std::vector<CGenerator*> vecChildren;
            Model().GetChildGenerators(pGenerator, vecChildren);
            return vecChildren;
        }

        // The labels and flags of the undo records of the last step, in order.
        std::vector<std::pair<std::string, bool>> UndoRecords()
        {
            // A true flag marks an object as added, which undo removes; a false one marks the
            // recorded state of an object that existed before.
            std::vector<std::pair<std::string, bool>> vecRecords;
            for (const auto& step : m_host.GetUndoSteps())
                vecRecords.emplace_back(step.m_strDescription, step.m_bFlag);
            return vecRecords;
        }

        // Holds for strokes that made a node and for those that were dropped: the active flag is
        // off, the model's two node pointers are null and its stroke value is back at -1.
        void ExpectStrokeConsumed()
        {
            EXPECT_FALSE(View().m_bStrokeActive);
            EXPECT_EQ(Model().m_pHandDrawnStart, nullptr);
            EXPECT_EQ(Model().m_pHandDrawnNode, nullptr);
            EXPECT_EQ(Model().m_fHandDrawnStrokeValue, -1.0f);
        }

        // The declaration order is the construction order and must stay: the scope takes the host,
        // the window is built inside the scope, and the kit fills the window's model. Destruction
        // runs the other way round.
        CHandDrawingHost m_host;
        CSysAppScope m_scope{m_host};
        CTreeWindow m_window;
        CSampleTreeKit m_tree{SSampleTreeRecipe::Trunk(), m_window.GetModel()};
        CBranchNode* m_pTrunkNode = nullptr;
};

TEST_F(HandDrawnNodeTest, AStrokeFromTheTrunkMakesABranchesGeneratorThatTheNextStrokeReuses)
{
    // Checked in the tests because a fatal assertion returns from its function and cannot be used
    // in the fixture's constructor, where the node is computed.
    ASSERT_NE(m_pTrunkNode, nullptr);
    CGenerator* pTrunk = m_tree.Trunk();
    const size_t nGenerators = Model().m_vecGenerators.size();
    Stroke(m_pTrunkNode);

    // Fatal, since the next line takes the last generator in the list to be the new one.
    ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    CGenerator* pBranches = Model().m_vecGenerators.back();
    EXPECT_EQ(pBranches->GetName(), "Branches");
    // Comparing the whole list also shows that the trunk had no other child generator before the
    // stroke.
    EXPECT_EQ(Children(pTrunk), std::vector<CGenerator*>{pBranches});
    EXPECT_EQ(pBranches->GetLevel(), pTrunk->GetLevel() + 1);
    EXPECT_TRUE(pBranches->m_bHandDrawn);
    EXPECT_TRUE(pBranches->m_bHandDrawnTarget);
    EXPECT_TRUE(pBranches->m_bEverBeenLinked);
    ASSERT_NE(pBranches->m_pAllowForces, nullptr);
    EXPECT_FALSE(pBranches->m_pAllowForces->GetClampedBool());
    ASSERT_EQ(pBranches->m_vecNodes.size(), 1u);
    CNode* pFirst = pBranches->m_vecNodes.front();
    EXPECT_EQ(pFirst->GetParentNode(), m_pTrunkNode);
    EXPECT_NE(pFirst->m_pHandDrawn, nullptr);
    // Exact comparison is fine here: 0.5 and 0.25 have exact float representations.
    EXPECT_EQ(pFirst->m_fAbsoluteStartPercent, 0.5f);
    EXPECT_EQ(pFirst->m_fAngleStartPercent, 0.25f);
    // The new node receives the release that ends the stroke.
    EXPECT_EQ(View().m_pMouseUpReceiver, pFirst);
    ExpectStrokeConsumed();
    // The start node's state first; then the node, the generator and the link as added (undo removes them).
    const std::vector<std::pair<std::string, bool>> vecFirst = {
        {"hand drawn node", false}, {"hand drawn node", true}, {"hand drawn node", true}, {"hand drawn node", true}};
    EXPECT_EQ(UndoRecords(), vecFirst);
    EXPECT_TRUE(m_host.GetMessageBoxes().empty());

    Stroke(m_pTrunkNode);
    // The count is still one above the start, so the second stroke added a node to the same
    // generator and no generator of its own.
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    ASSERT_EQ(pBranches->m_vecNodes.size(), 2u);
    EXPECT_EQ(pBranches->m_vecNodes.back()->GetParentNode(), m_pTrunkNode);
    EXPECT_EQ(View().m_pMouseUpReceiver, pBranches->m_vecNodes.back());
    // The generator found records its state; nothing was created or linked.
    const std::vector<std::pair<std::string, bool>> vecSecond = {
        {"hand drawn node", false}, {"hand drawn node", false}, {"hand drawn node", true}};
    EXPECT_EQ(UndoRecords(), vecSecond);
    // Index 0 is the start node's record; index 1 is the reused generator's state, taken before
    // the new node's record.
    EXPECT_EQ(m_host.GetUndoSteps()[1].m_pObject, pBranches);
    ExpectStrokeConsumed();
}

TEST_F(HandDrawnNodeTest, AStrokeFromTheGroundMakesATrunk)
{
    CStartNode* pRoot = Model().m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    CGenerator* pRootGenerator = pRoot->GetGenerator();
    Stroke(pRoot);
    // The root is the stroke's parent here, so the same step yields a generator one level below
    // the root's.
    CGenerator* pMade = Model().m_vecGenerators.back();
    EXPECT_EQ(pMade->GetName(), "Trunk");
    EXPECT_EQ(pMade->GetLevel(), pRootGenerator->GetLevel() + 1);
    const std::vector<CGenerator*> vecChildren = Children(pRootGenerator);
    // Asks only for membership, so other generators under the root do not matter.
    EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pMade), vecChildren.end());
    ASSERT_EQ(pMade->m_vecNodes.size(), 1u);
    EXPECT_EQ(pMade->m_vecNodes.front()->GetParentNode(), pRoot);
    ExpectStrokeConsumed();
}

TEST_F(HandDrawnNodeTest, MissingTemplatesWarnOnceAndKeepOnlyTheStartRecord)
{
    CTempFolder folder;
    // The empty file is there to make the bin folder exist; no templates folder lies beside it.
    folder.WriteFile("bin/.keep", QByteArray());
    m_host.m_strApplicationDir = folder.FilePathUtf8("bin");
    const size_t nGenerators = Model().m_vecGenerators.size();
    // Counted as well as the generators, so that a node left hanging on the trunk without a
    // generator would show up.
    const size_t nTrunkChildren = m_pTrunkNode->GetChildren().size();
    Stroke(m_pTrunkNode);

    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_EQ(m_pTrunkNode->GetChildren().size(), nTrunkChildren);
    const auto vecBoxes = m_host.GetMessageBoxes();
    ASSERT_EQ(vecBoxes.size(), 1u);
    EXPECT_EQ(vecBoxes[0].m_strKind, "warning");
    EXPECT_EQ(vecBoxes[0].m_strText,
              "Hand drawing templates are not installed. Reinstall the application or make sure that "
              "'<installaction location>/templates/Hand Drawn/' exists and is populated.");
    // The start node's state is recorded before the template lookup fails, which is why one record
    // remains although nothing was made.
    ASSERT_EQ(m_host.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_host.GetUndoSteps()[0].m_pObject, m_pTrunkNode);
    EXPECT_EQ(View().m_pMouseUpReceiver, nullptr);
    ExpectStrokeConsumed();
}

TEST_F(HandDrawnNodeTest, StrokesThatMakeNothing)
{
    // From a generator that is no hand-drawing source: dropped without a word or an undo record.
    m_tree.Trunk()->m_bHandDrawnSource = false;
    // Turning the source flag off is the only difference from the first test's stroke, so the flag
    // alone decides that nothing is made.
    const size_t nGenerators = Model().m_vecGenerators.size();
    Stroke(m_pTrunkNode);
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
    EXPECT_TRUE(m_host.GetMessageBoxes().empty());
    ExpectStrokeConsumed();

    // A stroke still under way (not started on a node) or already taken is left alone.
    m_tree.Trunk()->m_bHandDrawnSource = true;
    // Sets the fields by hand and calls the step directly, because the Stroke helper would fill in
    // both the parent and the active flag.
    View().m_pStrokeParent = nullptr;
    View().m_bStrokeActive = true;
    m_window.CreateHandDrawnNode();
    // Unlike the dropped stroke above, this one stays active, so a later step can still take it
    // once it has a start node.
    EXPECT_TRUE(View().m_bStrokeActive);
    View().m_pStrokeParent = m_pTrunkNode;
    View().m_bStrokeActive = false;
    m_window.CreateHandDrawnNode();
    EXPECT_EQ(Model().m_vecGenerators.size(), nGenerators);
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}

TEST_F(HandDrawnNodeTest, TheTemplateFollowsTheStart)
{
    CStartNode* pRoot = Model().m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(m_pTrunkNode, nullptr);
    CGenerator* pTrunk = m_tree.Trunk();
    EXPECT_EQ(CTreeWindow::HandDrawnTemplateName(*pRoot->GetGenerator(), *pRoot, true), "hand_drawn_trunk.gvt");
    // Same generator and node as in the next check; only the last argument differs, and it chooses
    // between the subdivision template and the plain one.
    EXPECT_EQ(CTreeWindow::HandDrawnTemplateName(*pTrunk, *m_pTrunkNode, true), "hand_drawn_subd_branch.gvt");
    EXPECT_EQ(CTreeWindow::HandDrawnTemplateName(*pTrunk, *m_pTrunkNode, false), "hand_drawn_branch.gvt");
    const CNode* pBranchMesh = nullptr;
    // Entries of the template list are tested for null before use; with several branch mesh
    // templates the last one would be taken.
    for (const CNode* pTemplate : Model().m_vecNodeTemplates)
        if (pTemplate != nullptr && pTemplate->IsBranchMeshType())
            pBranchMesh = pTemplate;
    ASSERT_NE(pBranchMesh, nullptr);
    // The generator is still the trunk's, so it is the node's type that selects the target
    // template.
    EXPECT_EQ(CTreeWindow::HandDrawnTemplateName(*pTrunk, *pBranchMesh, false), "hand_drawn_target.gvt");
}
// The first test's stroke from the same node gives a generator renamed to "Branches"; the
// start-node child added here is what makes the template's own name stay.
TEST_F(HandDrawnNodeTest, BelowACageOrStartChildTheTemplatesGeneratorKeepsItsName)
{
    ASSERT_NE(m_pTrunkNode, nullptr);
    CGenerator* pTrunk = m_tree.Trunk();
    // A start-node child of the trunk without a hand-drawn target below it.
    CGenerator* pStartChild = CreateGenerator(&Model(), Model().GetNodeTemplate(0));
    ASSERT_NE(pStartChild, nullptr);
    // Guards the setup: template 0 has to count as a cage source, or the stroke would not exercise
    // this case.
    ASSERT_TRUE(pStartChild->m_pTemplateNode->IsSubDCageSource());
    LinkGenerators(&Model(), pTrunk, pStartChild);
    Stroke(m_pTrunkNode);
    CGenerator* pMade = Model().m_vecGenerators.back();
    EXPECT_EQ(pMade->GetName(), "Hand Drawn Branch");
    EXPECT_TRUE(pMade->m_bHandDrawnTarget);
    const std::vector<CGenerator*> vecChildren = Children(pTrunk);
    EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pMade), vecChildren.end());
}

// A branches generator takes a second node, as the first test shows; a stitch generator that
// already has its node is copied instead, and the copy takes the new one.
TEST_F(HandDrawnNodeTest, AStitchTargetWithItsOneNodeIsDuplicatedForTheNewNode)
{
    ASSERT_NE(m_pTrunkNode, nullptr);
    CGenerator* pTrunk = m_tree.Trunk();
    CGenerator* pStitch = CreateGenerator(&Model(), Model().GetNodeTemplate("Stitch"));
    ASSERT_NE(pStitch, nullptr);
    ASSERT_TRUE(pStitch->m_pTemplateNode->IsStitchType());
    pStitch->SetName("Drawn Stitch");
    pStitch->SetLevel(pTrunk->GetLevel() + 1);
    // Both marks are set by hand to match those a generator made from a stroke carries.
    pStitch->m_bHandDrawn = true;
    pStitch->m_bHandDrawnTarget = true;
    LinkGenerators(&Model(), pTrunk, pStitch);
    // The node is tied in three places: it knows its generator, the generator lists it, and the
    // trunk node has it as a child.
    CNode* pOnly = pStitch->m_pTemplateNode->CreateNew();
    pOnly->SetGenerator(pStitch);
    pStitch->AddNode(pOnly);
    m_pTrunkNode->AddChild(pOnly);
    // Taken after the stitch generator is in place, so the one extra generator expected below is
    // the copy.
    const size_t nGenerators = Model().m_vecGenerators.size();
    Stroke(m_pTrunkNode);

    ASSERT_EQ(Model().m_vecGenerators.size(), nGenerators + 1);
    CGenerator* pCopy = Model().m_vecGenerators.back();
    // Without this the checks on name and level would pass trivially by comparing the original
    // with itself.
    ASSERT_NE(pCopy, pStitch);
    EXPECT_EQ(pCopy->GetName(), "Drawn Stitch");
    EXPECT_EQ(pCopy->GetLevel(), pStitch->GetLevel());
    EXPECT_TRUE(pCopy->m_bHandDrawnTarget);
    const std::vector<CGenerator*> vecChildren = Children(pTrunk);
    EXPECT_NE(std::find(vecChildren.begin(), vecChildren.end(), pCopy), vecChildren.end());
    // The original keeps its one node; the new node is the copy's.
    EXPECT_EQ(pStitch->m_vecNodes.size(), 1u);
    // Fatal because the next line reads the first node of the list.
    ASSERT_EQ(pCopy->m_vecNodes.size(), 1u);
    EXPECT_EQ(View().m_pMouseUpReceiver, pCopy->m_vecNodes.front());
    ExpectStrokeConsumed();
}
} // namespace
