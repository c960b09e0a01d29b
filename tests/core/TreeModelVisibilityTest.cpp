// Hiding, isolating and showing objects of the tree model, the concealed state, showing only some nodes and the
// generator levels the generation editor exposes and conceals.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"

namespace
{
// Generators A (level 1), B (level 2) and C (level 3) in a chain below the root generator, two nodes each: A's
// on the root node, B's on a0, C's on b0. One force and one collision object.
class TreeModelVisibilityTest : public ::testing::Test
{
    protected:
        TreeModelVisibilityTest()
        {
            CScriptedNode::ResetTemplate();
            m_sysApp.SetSelectionModel(&m_model);
            CGenerator* pParent = m_pRoot;
            m_model.m_vecComputeOrder = {m_pRoot};
            for (int g = 0; g < 3; ++g)
            {
                m_apGenerators[g] = CreateGenerator(&m_model, &m_template);
                m_apGenerators[g]->SetLevel(g + 1);
                LinkGenerators(&m_model, pParent, m_apGenerators[g]);
                m_model.m_vecComputeOrder.push_back(m_apGenerators[g]);
                pParent = m_apGenerators[g];
                OxaDisplayObject* pHolder = g == 0 ? static_cast<OxaDisplayObject*>(m_model.m_pRootNode)
                                                   : static_cast<OxaDisplayObject*>(m_aapNodes[g - 1][0]);
                for (int n = 0; n < 2; ++n)
                    m_aapNodes[g][n] = AddInstance(m_apGenerators[g], pHolder);
            }
            m_pForce = CreateForceObject(&m_model, CForceObject::eForceDirection);
            m_pForce->SetSelected(false);
            m_pSphere = CreateCollisionObject(&m_model);
        }
        ~TreeModelVisibilityTest() override { CScriptedNode::ResetTemplate(); }

        CScriptedNode* AddInstance(CGenerator* pGenerator, OxaDisplayObject* pParent)
        {
            auto* pNode = new CScriptedNode();
            pParent->AddChild(pNode);
            pNode->SetGenerator(pGenerator);
            pGenerator->AddNode(pNode);
            return pNode;
        }
        std::vector<OxaDisplayObject*> AllObjects()
        {
            std::vector<OxaDisplayObject*> vecObjects(m_model.m_vecGenerators.begin(), m_model.m_vecGenerators.end());
            for (auto& apNodes : m_aapNodes)
                vecObjects.insert(vecObjects.end(), std::begin(apNodes), std::end(apNodes));
            vecObjects.push_back(m_pForce);
            vecObjects.push_back(m_pSphere);
            return vecObjects;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CScriptedNode m_template{"template"};
        CTreeModel m_model;
        CGenerator* m_pRoot = m_model.m_vecGenerators.front();
        CGenerator* m_apGenerators[3] = {};
        CScriptedNode* m_aapNodes[3][2] = {};
        CForceObject* m_pForce = nullptr;
        CCollisionObject* m_pSphere = nullptr;
};
} // namespace

TEST_F(TreeModelVisibilityTest, IsolatingTwiceConcealsTheRestThenShowsEverything)
{
    m_apGenerators[1]->SetSelected(true);
    m_model.ApplyVisibilityAction(1);
    EXPECT_TRUE(m_model.m_bConcealed);
    EXPECT_FALSE(m_apGenerators[1]->IsConcealed());
    for (CGenerator* pOther : {m_pRoot, m_apGenerators[0], m_apGenerators[2]})
        EXPECT_TRUE(pOther->IsConcealed());
    EXPECT_TRUE(m_pForce->IsConcealed());
    EXPECT_TRUE(m_pSphere->IsConcealed());
    EXPECT_FALSE(m_aapNodes[0][0]->IsConcealed()) << "generator mode leaves the nodes alone";
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty);
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 1);

    // Isolated already: everything shows again and what showed again is recomputed.
    m_model.m_bRecomputePending = false;
    m_model.ApplyVisibilityAction(1);
    for (OxaDisplayObject* pObject : AllObjects())
        EXPECT_FALSE(pObject->IsConcealed());
    EXPECT_FALSE(m_model.m_bConcealed);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_apGenerators[0]->m_vecVisibleNodes.size(), 2u);
}

TEST_F(TreeModelVisibilityTest, IsolatingNodesAndIsolatingNothing)
{
    m_sysApp.SetEditMode(1, 0.0f);
    m_aapNodes[1][1]->SetSelected(true);
    m_model.ApplyVisibilityAction(1);
    EXPECT_FALSE(m_aapNodes[1][1]->IsConcealed());
    EXPECT_TRUE(m_aapNodes[1][0]->IsConcealed());
    EXPECT_TRUE(m_model.m_pRootNode->IsConcealed());
    EXPECT_FALSE(m_apGenerators[1]->IsConcealed()) << "node mode leaves the generators alone";
    // The visible lists follow.
    EXPECT_EQ(m_apGenerators[1]->m_vecVisibleNodes, std::vector<CNode*>({m_aapNodes[1][1]}));

    // With nothing selected every concealed flag goes, generators' included.
    m_apGenerators[2]->SetConcealed(true);
    m_model.SelectAll(false);
    m_model.ApplyVisibilityAction(1);
    for (OxaDisplayObject* pObject : AllObjects())
        EXPECT_FALSE(pObject->IsConcealed());
    EXPECT_FALSE(m_model.m_pRootNode->IsConcealed());
    EXPECT_FALSE(m_model.m_bConcealed);
}

TEST_F(TreeModelVisibilityTest, ShowingEverythingMarksTheFormerlyHiddenGenerators)
{
    m_apGenerators[0]->SetHidden(true);
    m_apGenerators[1]->SetConcealed(true);
    m_aapNodes[2][0]->SetHidden(true);
    m_aapNodes[2][1]->SetConcealed(true);
    m_pForce->SetHidden(true);
    m_pSphere->SetConcealed(true);
    m_model.m_bConcealed = true;
    // A recompute mark clears the generator's messages: each holds one until then.
    for (CGenerator* pGenerator : m_apGenerators)
        pGenerator->m_sMessageCollector.m_vecMergedMessages = {SMergedMessage{105, {}}};
    m_model.m_bRecomputePending = false;
    m_model.ApplyVisibilityAction(2);
    for (OxaDisplayObject* pObject : AllObjects())
        EXPECT_FALSE(pObject->IsHiddenOrConcealed());
    EXPECT_FALSE(m_model.m_bConcealed);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_TRUE(m_model.m_bResetBuffers && m_model.m_bBuffersDirty);
    // A was hidden and B concealed: both are marked; C was shown all along.
    EXPECT_TRUE(m_apGenerators[0]->m_sMessageCollector.m_vecMergedMessages.empty());
    EXPECT_TRUE(m_apGenerators[1]->m_sMessageCollector.m_vecMergedMessages.empty());
    EXPECT_EQ(m_apGenerators[2]->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(m_apGenerators[2]->m_vecVisibleNodes.size(), 2u);
}

TEST_F(TreeModelVisibilityTest, HidingTogglesTheSelectedObjectsOfTheMode)
{
    m_apGenerators[0]->SetSelected(true);
    m_pForce->SetSelected(true);
    m_model.m_bRecomputePending = false;
    m_model.ApplyVisibilityAction(0);
    EXPECT_TRUE(m_apGenerators[0]->IsHidden());
    EXPECT_TRUE(m_pForce->IsHidden());
    EXPECT_FALSE(m_pSphere->IsHidden());
    EXPECT_TRUE(m_model.m_bRecomputePending);
    m_model.ApplyVisibilityAction(0);
    EXPECT_FALSE(m_apGenerators[0]->IsHidden());
    EXPECT_FALSE(m_pForce->IsHidden());

    m_sysApp.SetEditMode(1, 0.0f);
    m_model.SelectAll(false);
    m_aapNodes[0][1]->SetSelected(true);
    m_model.ApplyVisibilityAction(0);
    EXPECT_TRUE(m_aapNodes[0][1]->IsHidden());
    EXPECT_FALSE(m_apGenerators[0]->IsHidden());
    EXPECT_EQ(m_apGenerators[0]->m_vecVisibleNodes, std::vector<CNode*>({m_aapNodes[0][0]}));
}

TEST_F(TreeModelVisibilityTest, ProjectorsMakeEveryCodeRegenerateTheHierarchy)
{
    // Any code, even an unknown one, runs the common tail.
    m_sysApp.Clear();
    m_model.m_bFullRecompute = false;
    m_model.ApplyVisibilityAction(9);
    EXPECT_FALSE(m_model.m_bFullRecompute);
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 1);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    CreateProjector(&m_model, 0);
    m_model.ApplyVisibilityAction(9);
    EXPECT_TRUE(m_model.m_bFullRecompute);
}

TEST_F(TreeModelVisibilityTest, TheConcealedStateCountsTheModesObjectsForcesAndCollisionObjects)
{
    m_aapNodes[0][0]->SetConcealed(true);
    m_model.m_bConcealed = true;
    m_model.UpdateConcealedState();
    EXPECT_FALSE(m_model.m_bConcealed) << "generator mode does not look at nodes";
    m_sysApp.SetEditMode(1, 0.0f);
    m_model.UpdateConcealedState();
    EXPECT_TRUE(m_model.m_bConcealed);
    m_aapNodes[0][0]->SetConcealed(false);
    m_apGenerators[0]->SetConcealed(true);
    m_model.UpdateConcealedState();
    EXPECT_FALSE(m_model.m_bConcealed) << "node mode does not look at generators";
    for (OxaDisplayObject* pObject :
         {static_cast<OxaDisplayObject*>(m_pForce), static_cast<OxaDisplayObject*>(m_pSphere)})
    {
        pObject->SetConcealed(true);
        for (int nMode : {0, 1})
        {
            m_sysApp.SetEditMode(nMode, 0.0f);
            m_model.UpdateConcealedState();
            EXPECT_TRUE(m_model.m_bConcealed);
        }
        pObject->SetConcealed(false);
    }
}

TEST_F(TreeModelVisibilityTest, ShowOnlyNodesHidesTheRestButAncestorsAndChosenRelatives)
{
    // Mode 2 (the nodes alone) keeps their node ancestors shown.
    m_model.m_bRecomputePending = true;
    m_model.ShowOnlyNodes({m_aapNodes[1][1]}, 2);
    EXPECT_FALSE(m_aapNodes[1][1]->IsHidden());
    EXPECT_FALSE(m_aapNodes[0][0]->IsHidden());
    EXPECT_TRUE(m_aapNodes[0][1]->IsHidden());
    EXPECT_TRUE(m_aapNodes[1][0]->IsHidden());
    EXPECT_TRUE(m_aapNodes[2][0]->IsHidden());
    EXPECT_FALSE(m_model.m_pRootNode->IsHidden());
    EXPECT_FALSE(m_model.m_bRecomputePending);
    EXPECT_TRUE(m_model.m_bFullRecompute);
    EXPECT_FALSE(m_model.m_bSuspendCompute);
    EXPECT_EQ(m_apGenerators[1]->m_vecVisibleNodes, std::vector<CNode*>({m_aapNodes[1][1]}));

    // Mode 1: the siblings too.
    m_model.ShowOnlyNodes({m_aapNodes[1][1]}, 1);
    EXPECT_FALSE(m_aapNodes[1][0]->IsHidden());
    EXPECT_TRUE(m_aapNodes[2][0]->IsHidden());

    // Mode 0: the descendants too.
    m_model.ShowOnlyNodes({m_aapNodes[1][0]}, 0);
    EXPECT_FALSE(m_aapNodes[2][0]->IsHidden());
    EXPECT_FALSE(m_aapNodes[2][1]->IsHidden());
    EXPECT_TRUE(m_aapNodes[1][1]->IsHidden());

    m_model.ShowAllNodes();
    for (auto& apNodes : m_aapNodes)
        for (CNode* pNode : apNodes)
            EXPECT_FALSE(pNode->IsHiddenOrConcealed());
    EXPECT_EQ(m_apGenerators[1]->m_vecVisibleNodes.size(), 2u);
}

TEST_F(TreeModelVisibilityTest, ShowOnlyNodesBringsTheBaseNodesOfShownReferences)
{
    // A base generator copies the placement of b1 (a base reference) into g0, which hangs on the root node with a
    // child of its own; its other node copies nothing that is shown.
    CScriptedNode baseTemplate("base template");
    baseTemplate.m_bIsBaseType = true;
    CGenerator* pBase = CreateGenerator(&m_model, &baseTemplate);
    pBase->SetLevel(1);
    m_model.m_vecComputeOrder.push_back(pBase);
    m_aapNodes[1][1]->m_bIsBaseRefType = true;
    m_aapNodes[0][1]->m_bIsBaseRefType = true;
    pBase->m_vecBaseReferences.resize(2);
    pBase->m_vecBaseReferences[0].m_pSourceNode = m_aapNodes[1][1];
    pBase->m_vecBaseReferences[1].m_pSourceNode = m_aapNodes[0][1];
    CScriptedNode* pCopy = AddInstance(pBase, m_model.m_pRootNode);
    pCopy->m_nPlacementListIndex = 0;
    CScriptedNode* pCopyChild = AddInstance(m_apGenerators[2], pCopy);
    CScriptedNode* pOther = AddInstance(pBase, m_model.m_pRootNode);
    pOther->m_nPlacementListIndex = 1;
    CScriptedNode* pInvalid = AddInstance(pBase, m_model.m_pRootNode);
    pInvalid->m_nPlacementListIndex = 5;

    m_model.ShowOnlyNodes({m_aapNodes[0][0]}, 0);
    EXPECT_FALSE(pCopy->IsHidden());
    EXPECT_FALSE(pCopyChild->IsHidden());
    EXPECT_TRUE(pOther->IsHidden());
    EXPECT_TRUE(pInvalid->IsHidden());
    EXPECT_TRUE(m_aapNodes[0][1]->IsHidden());
}

TEST_F(TreeModelVisibilityTest, ExposingShowsTheNextHiddenLevel)
{
    // Everything visible: only the invalidation.
    m_model.m_bRecomputePending = false;
    m_model.ExposeNextLevel();
    EXPECT_FALSE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 1);

    m_apGenerators[2]->SetHidden(true);
    m_model.ExposeNextLevel();
    EXPECT_FALSE(m_apGenerators[2]->IsHidden());
    EXPECT_TRUE(m_model.m_bRecomputePending);

    // From the selection's level on: level 2 selected, levels 2 and 3 hidden: level 2 first.
    m_apGenerators[1]->SetHidden(true);
    m_apGenerators[2]->SetHidden(true);
    m_apGenerators[1]->SetSelected(true);
    m_model.ExposeNextLevel();
    EXPECT_FALSE(m_apGenerators[1]->IsHidden());
    EXPECT_TRUE(m_apGenerators[2]->IsHidden());

    // Nothing selected and nothing visible: nothing happens, not even the invalidation.
    m_sysApp.Clear();
    m_model.SelectAll(false);
    for (CGenerator* pGenerator : m_model.m_vecComputeOrder)
        pGenerator->SetHidden(true);
    m_model.ExposeNextLevel();
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 0);
    for (CGenerator* pGenerator : m_model.m_vecComputeOrder)
        EXPECT_TRUE(pGenerator->IsHidden());
}

TEST_F(TreeModelVisibilityTest, ConcealingHidesTheOuterLevelButNeverLevelOne)
{
    m_model.ConcealOuterLevel();
    EXPECT_TRUE(m_apGenerators[2]->IsHidden());
    EXPECT_FALSE(m_apGenerators[1]->IsHidden());
    m_model.ConcealOuterLevel();
    EXPECT_TRUE(m_apGenerators[1]->IsHidden());
    m_model.ConcealOuterLevel();
    m_model.ConcealOuterLevel();
    EXPECT_FALSE(m_apGenerators[0]->IsHidden());
    EXPECT_FALSE(m_pRoot->IsHidden());
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 4);

    // Beyond a selected level only.
    m_apGenerators[1]->SetHidden(false);
    m_apGenerators[2]->SetHidden(false);
    m_apGenerators[2]->SetSelected(true);
    m_model.ConcealOuterLevel();
    EXPECT_FALSE(m_apGenerators[2]->IsHidden());
    EXPECT_FALSE(m_apGenerators[1]->IsHidden());
}

TEST_F(TreeModelVisibilityTest, NoOperationNeedsARootNode)
{
    CStartNode* pRoot = m_model.m_pRootNode;
    m_model.m_pRootNode = nullptr;
    m_sysApp.SetEditMode(1, 0.0f);
    for (int nCode = 0; nCode < 3; ++nCode)
    {
        m_model.ApplyVisibilityAction(nCode);
        m_model.SelectRelative(nCode);
    }
    m_model.UpdateConcealedState();
    m_model.ScaleScene("Arbitrary scene scale", 2.0f);
    m_model.UpdateLodSettings();
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
    m_model.m_pRootNode = pRoot;
}
