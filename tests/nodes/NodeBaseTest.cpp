// The node base: initial state, the construction draw, lineage numbers, names,
// subtree deletion and edits.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BlankNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <memory>

namespace
{
class NodeBaseTest : public CRecordingSysAppTest
{
};

CScriptedNode* NewNode(const std::string& strLabel, CGenerator& generator, CNode* pParent)
{
    CScriptedNode* pNode = new CScriptedNode(strLabel);
    pNode->SetGenerator(&generator);
    generator.AddNode(pNode);
    if (pParent)
        pNode->LinkTo(pParent, true);
    return pNode;
}

} // namespace

TEST_F(NodeBaseTest, AFreshNodeHasItsInitialState)
{
    CScriptedNode node;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(node.m_matFrame.m[i], i % 4 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(node.m_vecPos.x, 0.0f);
    EXPECT_EQ(node.m_vecPos.y, 0.0f);
    EXPECT_EQ(node.m_vecPos.z, 0.0f);
    for (int i = 0; i < CNode::ePlacementEditCount; ++i)
        EXPECT_EQ(node.m_anEditIndex[i], -1) << i;
    EXPECT_EQ(node.m_nAnchorIndex, -1);
    EXPECT_EQ(node.m_nPlacementListIndex, -1);
    EXPECT_EQ(node.m_nPlacementMarker, 5000000);
    EXPECT_EQ(node.m_nPlacementKind, 2);
    EXPECT_EQ(node.m_fLocalSizeScalar, 1.0f);
    EXPECT_EQ(node.m_fInheritedSizeScalar, 1.0f);
    EXPECT_EQ(node.m_fRelativeStartPercent, -1.0f);
    EXPECT_EQ(node.m_fRelativeStartPercentForParentCurve, -1.0f);
    EXPECT_EQ(node.m_fAttachRadius, -1.0f);
    EXPECT_EQ(node.m_fAttachRadius2, -1.0f);
    EXPECT_EQ(node.m_nFirstManipulator, -1);
    EXPECT_EQ(node.m_uiState, 0xC00Cu);
    EXPECT_EQ(node.m_pGenerator, nullptr);
    EXPECT_EQ(node.m_pEditData, nullptr);
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    EXPECT_EQ(node.m_pNodeEditProperties, nullptr);
    EXPECT_TRUE(node.m_aForces.empty());
    EXPECT_TRUE(node.m_aEdits.empty());
    ASSERT_EQ(node.m_pPropertyValues, node.m_aValues);
    EXPECT_EQ(node.m_pPropertyValues[0].fValue, 0.0f);
    EXPECT_EQ(node.m_pPropertyValues[0].nEditIndex, -1);
}

TEST_F(NodeBaseTest, EveryConstructionDrawsTheNextTableEntryIntoTheBufferBucket)
{
    CNode::SetConstructionCursor(9998);
    CScriptedNode nodeA; // the 9999th node after start
    CScriptedNode nodeB; // the 10000th
    CBlankNode nodeC;
    EXPECT_EQ(nodeA.m_nBufferBucket, static_cast<int>(RandomTable[9999] * 1024.0f));
    EXPECT_EQ(nodeB.m_nBufferBucket, static_cast<int>(RandomTable[0] * 1024.0f));
    EXPECT_EQ(nodeC.m_nBufferBucket, static_cast<int>(RandomTable[1] * 1024.0f));
    EXPECT_EQ(CNode::GetConstructionCursor(), 1u);

    CNode::SetConstructionCursor(0);
    for (int i = 1; i <= 10000; ++i)
    {
        CBlankNode node;
        ASSERT_EQ(node.m_nBufferBucket, static_cast<int>(RandomTable[i % 10000] * 1024.0f)) << i;
        ASSERT_GE(node.m_nBufferBucket, 0);
        ASSERT_LE(node.m_nBufferBucket, 1023);
    }
}

// Nodes constructed on many threads under the deferral take no draw; the draws taken afterwards in a chosen
// order are those constructing them in that order gives, and the scope ends with the thread.
TEST_F(NodeBaseTest, DeferredConstructionDrawsAreTakenInTheOrderChosen)
{
    constexpr int c_nNodes = 64;
    std::vector<std::unique_ptr<CBlankNode>> vecNodes(c_nNodes);
    CNode::SetConstructionCursor(9990);
#pragma omp parallel for schedule(dynamic, 1) num_threads(4)
    for (int i = 0; i < c_nNodes; ++i)
    {
        CNode::CDeferredConstructionDraws deferDraws;
        vecNodes[size_t(i)] = std::make_unique<CBlankNode>();
    }
    EXPECT_EQ(CNode::GetConstructionCursor(), 9990u);
    for (int i = c_nNodes - 1; i >= 0; --i) // the last made first
        vecNodes[size_t(i)]->TakeConstructionDraw();
    for (int i = 0; i < c_nNodes; ++i)
        EXPECT_EQ(vecNodes[size_t(i)]->m_nBufferBucket,
                  static_cast<int>(RandomTable[(9990 + c_nNodes - i) % 10000] * 1024.0f))
            << i;
    EXPECT_EQ(CNode::GetConstructionCursor(), uint32_t((9990 + c_nNodes) % 10000));
    {
        CNode::CDeferredConstructionDraws outer;
        {
            CNode::CDeferredConstructionDraws inner;
        }
        CBlankNode deferred; // still deferred: the inner scope gave back the outer one's state
        EXPECT_EQ(CNode::GetConstructionCursor(), uint32_t((9990 + c_nNodes) % 10000));
    }
    CBlankNode drawn;
    EXPECT_EQ(CNode::GetConstructionCursor(), uint32_t((9990 + c_nNodes + 1) % 10000));
}

TEST_F(NodeBaseTest, LineageIdsWeighSiblingIndicesByLevel)
{
    CScriptedNode root;
    EXPECT_EQ(NodeLineageId(&root), 100000u);
    CScriptedNode child;
    child.m_uiSeedId = 2;
    child.LinkTo(&root, true);
    EXPECT_EQ(NodeLineageId(&child), 3u * 100000u + 1u * 33333u);

    // A chain of 14 nodes, all with sibling index 0: the weights shrink to 1 and
    // stay there.
    std::vector<std::unique_ptr<CScriptedNode>> vecChain;
    for (int i = 0; i < 14; ++i)
    {
        vecChain.push_back(std::make_unique<CScriptedNode>());
        if (i > 0)
            vecChain[i]->LinkTo(vecChain[i - 1].get(), true);
    }
    const uint32_t auiWeights[14] = {100000, 33333, 11111, 3703, 1234, 411, 137, 45, 15, 5, 1, 1, 1, 1};
    uint32_t uiExpected = 0;
    for (uint32_t uiWeight : auiWeights)
        uiExpected += uiWeight;
    EXPECT_EQ(NodeLineageId(vecChain.back().get()), uiExpected);
    for (int i = 13; i > 0; --i)
        vecChain[i]->LinkTo(nullptr, true);
    child.LinkTo(nullptr, true);
}

TEST_F(NodeBaseTest, ALineageStopsAtAParentThatIsNoNode)
{
    CGenerator generator;
    CScriptedNode node;
    node.m_uiSeedId = 4;
    node.LinkTo(&generator, true);
    EXPECT_EQ(NodeLineageId(&node), 500000u);
    node.LinkTo(nullptr, true);
}

TEST_F(NodeBaseTest, NodesAreNamedAfterTheirGeneratorAndPosition)
{
    CGenerator generator;
    generator.SetName("Branches");
    CBlankNode node;
    EXPECT_EQ(node.GetName(), "Blank");

    node.SetGenerator(&generator);
    node.m_vecPos = OxaVec3(1.5f, 0.0f, 2.25f);
    EXPECT_EQ(node.GetName(), "Branches_node_(X:1.5, Y:0, Z:2.25)");
    EXPECT_TRUE(node.SetName("Other"));
    EXPECT_EQ(node.GetName(), "Branches_node_(X:1.5, Y:0, Z:2.25)");
}

TEST_F(NodeBaseTest, PositionTextHasSixSignificantDigits)
{
    EXPECT_EQ(FormatVec3(OxaVec3(-0.125f, 1234567.0f, 0.1f)), "(X:-0.125, Y:1.23457e+06, Z:0.1)");
    EXPECT_EQ(FormatVec3(OxaVec3(123456.7f, 100.0f, 1e-5f)), "(X:123457, Y:100, Z:1e-05)");
}

TEST_F(NodeBaseTest, DrawingANodeDirectlyReportsAnInternalError)
{
    CBlankNode node;
    node.Draw(0, 0, nullptr, false);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error> INTERNAL ERROR: Node 'Blank' rendered directly\n");
}

TEST_F(NodeBaseTest, DeletingASubtreeDeletesDeepestFirstAndUnlistsEveryNode)
{
    CGenerator generatorRoot, generatorChildren, generatorGrandchildren;
    CScriptedNode::GetLifeLog().clear();
    CScriptedNode* pRoot = NewNode("R", generatorRoot, nullptr);
    CScriptedNode* pChild1 = NewNode("C1", generatorChildren, pRoot);
    CScriptedNode* pChild2 = NewNode("C2", generatorChildren, pRoot);
    CScriptedNode* pGrandchild1 = NewNode("G1", generatorGrandchildren, pChild1);
    CScriptedNode* pGrandchild2 = NewNode("G2", generatorGrandchildren, pChild2);
    NewNode("G3", generatorGrandchildren, pChild1);
    CScriptedNode::GetLifeLog().clear();

    CNode::DeleteNodeTree(pRoot, true, false);

    EXPECT_EQ(CScriptedNode::GetLifeLog(), (std::vector<std::string>{"-G3", "-G1", "-C1", "-G2", "-C2", "-R"}));
    EXPECT_TRUE(generatorRoot.m_vecNodes.empty());
    EXPECT_TRUE(generatorChildren.m_vecNodes.empty());
    EXPECT_TRUE(generatorGrandchildren.m_vecNodes.empty());
    (void)pGrandchild1;
    (void)pGrandchild2;
}

TEST_F(NodeBaseTest, DeletingAChildSubtreeKeepsTheRestOfTheTree)
{
    CGenerator generator;
    CScriptedNode root("root");
    CScriptedNode* pKept = NewNode("kept", generator, &root);
    CScriptedNode* pGone = NewNode("gone", generator, &root);
    NewNode("gone child", generator, pGone);

    pGone->LinkTo(nullptr, true);
    CNode::DeleteNodeTree(pGone, true, false);

    ASSERT_EQ(root.GetChildren().size(), 1u);
    EXPECT_EQ(root.GetChildren()[0], pKept);
    EXPECT_EQ(generator.m_vecNodes, (std::vector<CNode*>{pKept}));
    CNode::DeleteNodeTree(pKept, true, false);
}

TEST_F(NodeBaseTest, CopiesOfAnEditOwnTheirOwnProfileCurve)
{
    SNodeEdit sEdit;
    sEdit.fOffset = 0.5f;
    sEdit.nOverride = 2;
    sEdit.pProfile = new OxaBezierSpline;
    sEdit.pProfile->SetPreset(4);

    auto pCopy = std::make_unique<SNodeEdit>(sEdit);
    ASSERT_NE(pCopy->pProfile, nullptr);
    EXPECT_NE(pCopy->pProfile, sEdit.pProfile);
    EXPECT_EQ(pCopy->fOffset, 0.5f);
    EXPECT_EQ(pCopy->nOverride, 2);
    pCopy.reset();
    EXPECT_FLOAT_EQ(sEdit.pProfile->Evaluate(nullptr, 0.25f), 0.25f);

    SNodeEdit sAssigned;
    sAssigned = sEdit;
    EXPECT_NE(sAssigned.pProfile, sEdit.pProfile);
    EXPECT_FLOAT_EQ(sAssigned.pProfile->Evaluate(nullptr, 0.75f), 0.75f);

    std::vector<SNodeEdit> vecEdits(3, sEdit);
    vecEdits.erase(vecEdits.begin());
    EXPECT_FLOAT_EQ(vecEdits[1].pProfile->Evaluate(nullptr, 0.5f), 0.5f);
}

TEST_F(NodeBaseTest, GeneratorsGiveTheirNodesOneForceEntryPerForceRecord)
{
    CGenerator generator;
    generator.m_vecForceRecords.resize(2);
    generator.m_vecForceRecords[1].m_bEnabled = true;
    CScriptedNode node;
    generator.AddNode(&node);
    ASSERT_EQ(node.m_aForces.size(), 2u);
    EXPECT_FALSE(node.m_aForces[0].bAllowed);
    EXPECT_TRUE(node.m_aForces[1].bAllowed);
    EXPECT_EQ(node.m_aForces[1].nEditIndex, -1);
    EXPECT_EQ(node.m_aForces[1].pEditProperty, nullptr);
    generator.RemoveNode(&node);
}

namespace
{
// A tree window as the node core sees it: it records which objects it was told about.
class CRecordingDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "TestDisplaySystem"; }
        void OnObjectDeleted(OxaBase* pObject) override { m_vecDeleted.push_back(pObject); }
        void RemoveHandleObject(OxaDisplayObject* pObject) override { m_vecHandlesRemoved.push_back(pObject); }
        void OnEditNodeEnded() override { ++m_nEditNodeEnded; }

        std::vector<OxaBase*> m_vecDeleted;
        std::vector<OxaDisplayObject*> m_vecHandlesRemoved;
        int m_nEditNodeEnded = 0;
};

class CDisplaySysApp : public CRecordingSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return &m_display; }
        CRecordingDisplaySystem m_display;
};

class NodeLifetimeTest : public ::testing::Test
{
    protected:
        CDisplaySysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(NodeLifetimeTest, TheTreeWindowHearsOfEveryDeletedNode)
{
    CGenerator generator;
    CScriptedNode* pRoot = NewNode("root", generator, nullptr);
    CScriptedNode* pChild = NewNode("child", generator, pRoot);
    CNode::DeleteNodeTree(pRoot, true, false);
    // The root is announced; its children go without a word, deepest first.
    EXPECT_EQ(m_sysApp.m_display.m_vecDeleted, (std::vector<OxaBase*>{pRoot}));
    (void)pChild;
}

TEST_F(NodeLifetimeTest, ChildrenOfTheRootDropTheirHandleObject)
{
    CScriptedNode root("root");
    root.m_fnIsRootType = [](const CScriptedNode&) { return true; };
    CScriptedNode* pChild = new CScriptedNode("child");
    pChild->LinkTo(&root, true);
    CScriptedNode* pGrandchild = new CScriptedNode("grandchild");
    pGrandchild->LinkTo(pChild, true);

    delete pGrandchild;
    EXPECT_TRUE(m_sysApp.m_display.m_vecHandlesRemoved.empty());
    delete pChild;
    EXPECT_EQ(m_sysApp.m_display.m_vecHandlesRemoved, (std::vector<OxaDisplayObject*>{pChild}));
}

TEST_F(NodeLifetimeTest, DestroyingTheEditNodeEndsTheEdit)
{
    CTreeModel model;
    CGenerator generator(&model);
    CScriptedNode* pNode = new CScriptedNode("edited");
    pNode->SetGenerator(&generator);
    model.m_pEditNode = pNode;
    delete pNode;
    EXPECT_EQ(model.m_pEditNode, nullptr);
    EXPECT_TRUE(model.m_bEditNodeChanged);
    EXPECT_TRUE(model.m_bNeedsRedraw);
    EXPECT_EQ(m_sysApp.m_display.m_nEditNodeEnded, 1);
}

TEST_F(NodeLifetimeTest, TheClearButtonResetsEveryEditWithOneUndoStep)
{
    CScriptedNode node;
    node.m_pNodeEditProperties = new SNodeEditPropertySet;
    OxaProperty* pButton = node.AddProperty("Common:Clear node edits", 2, false);
    OxaProperty* pOther = node.AddProperty("Common:Other", 2, false);
    node.m_pNodeEditProperties->m_pClearNodeEdits = pButton;
    node.m_aEdits.resize(2);
    node.m_anEditIndex[CNode::ePlacementEditX] = 0;
    node.m_aForces.resize(1);
    node.m_aForces[0].nEditIndex = 1;

    EXPECT_FALSE(node.IsActionProperty(pOther));
    node.OnPropertyAction(pOther);
    EXPECT_EQ(node.m_aEdits.size(), 2u);

    ASSERT_TRUE(node.IsActionProperty(pButton));
    node.OnPropertyAction(pButton);
    EXPECT_TRUE(node.m_aEdits.empty());
    EXPECT_EQ(node.m_anEditIndex[CNode::ePlacementEditX], -1);
    EXPECT_EQ(node.m_aForces[0].nEditIndex, -1);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "node reset");
    EXPECT_TRUE(node.TestState(CNode::c_uiStateGeometryDirty));
}
