// The tree window's delete command on a model built in the test: control points of hand-drawn curves, generators
// and their links, mesh helpers, forces with the steps of everything that refers to them, scene cameras a
// viewport looks through, and the vertices of freehand editing.
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "TreeWindowCommandKit.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "forces/Anchor.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"

#include <algorithm>
#include <memory>

namespace
{
// Builds hand-drawn curves for the delete tests. The fixture owns nodes and points through
// unique_ptr, while the model's control point list gets raw pointers only. So removing a point
// from that list frees nothing, and the tests can still read a curve after the delete has taken
// its points out of the model.
class TreeWindowDelete : public TreeWindowCommandTest
{
    protected:
        // A hand-drawn curve of n points on a node of its own, with one listed control point per curve point
        // (x = its index); the points whose index is in vecSelected are selected.
        CNode* AddCurve(int nPoints, const std::vector<int>& vecSelected)
        {
            auto pNode = std::make_unique<CScriptedNode>("curve");
            pNode->m_pHandDrawn = new SHandDrawnData;
            for (int i = 0; i < nPoints; ++i)
            {
                // The x coordinate doubles as an identity tag: after a delete, CurveXs shows which
                // original points survived and in what order. The style at the same index belongs
                // to the same point, so both arrays have to shrink together.
                pNode->m_pHandDrawn->TransformedControlPoints.push_back(OxaVec3(static_cast<float>(i), 0.0f, 0.0f));
                pNode->m_pHandDrawn->ControlPointStyles.push_back(i);
                auto pPoint = std::make_unique<CControlPoint>();
                // The owner pointer is taken before pNode moves into m_vecNodes. Moving a
                // unique_ptr does not move the node itself, so the address stays valid for
                // IsOwnedBy later.
                pPoint->SetOwner(0, pNode.get());
                pPoint->SetIndex(i);
                pPoint->SetSelected(std::find(vecSelected.begin(), vecSelected.end(), i) != vecSelected.end());
                Model().m_vecControlPoints.push_back(pPoint.get());
                m_vecPoints.push_back(std::move(pPoint));
            }
            // The vector may reallocate when a further curve is added, but only the unique_ptrs
            // move. Node pointers returned earlier by AddCurve therefore stay usable.
            m_vecNodes.push_back(std::move(pNode));
            return m_vecNodes.back().get();
        }
        // Reads the curve back as plain floats, so a whole curve can be compared with one expected
        // list.
        static std::vector<float> CurveXs(const CNode* pNode)
        {
            std::vector<float> vecXs;
            for (const OxaVec3& vecPoint : pNode->m_pHandDrawn->TransformedControlPoints)
                vecXs.push_back(vecPoint.x);
            return vecXs;
        }

        std::vector<std::unique_ptr<CControlPoint>> m_vecPoints;
        std::vector<std::unique_ptr<CScriptedNode>> m_vecNodes;
};
} // namespace

TEST_F(TreeWindowDelete, AnAnchorPointGoesWithItsNeighboursAndShortCurvesKeepTheirPoints)
{
    // Anchors sit at every third index with two tangent handles between them: 0, 3 and 6 on a
    // seven-point curve. A middle anchor takes a handle on each side (3 removes 2, 3, 4). An end
    // anchor takes the two points next to it (0 removes 0, 1, 2 and 6 removes 4, 5, 6), so four
    // points remain each time. A handle by itself deletes nothing. Four points are a single
    // segment, which is kept with a warning but still recorded as one undo step.
    const struct
    {
            const char* m_szName;
            int m_nPoints;
            int m_nSelected;
            std::vector<float> m_vecLeft;
            int m_nUndoSteps;
            bool m_bWarning;
    } aCases[] = {
        {"middle anchor", 7, 3, {0, 1, 5, 6}, 1, false},
        {"first anchor", 7, 0, {3, 4, 5, 6}, 1, false},
        {"last anchor", 7, 6, {0, 1, 2, 3}, 1, false},
        {"tangent handle alone", 7, 1, {0, 1, 2, 3, 4, 5, 6}, 0, false},
        {"four points", 4, 3, {0, 1, 2, 3}, 1, true},
    };
    for (const auto& sCase : aCases)
    {
        // Undo steps and printed text have to start empty for each case, because the counts below
        // are per case and not running totals.
        m_sysApp.Clear();
        CNode* pNode = AddCurve(sCase.m_nPoints, {sCase.m_nSelected});
        m_window.SlotDelete();
        EXPECT_EQ(CurveXs(pNode), sCase.m_vecLeft) << sCase.m_szName;
        // Only the size of the style array is compared. It has to match the remaining points, so
        // three styles go along with three points.
        EXPECT_EQ(pNode->m_pHandDrawn->ControlPointStyles.size(), sCase.m_vecLeft.size()) << sCase.m_szName;
        EXPECT_EQ(CountUndoSteps("object deletion"), sCase.m_nUndoSteps) << sCase.m_szName;
        // The entire printed text is compared, so in the four-point case the warning has to be the
        // only output.
        EXPECT_EQ(m_sysApp.GetPrintedText() ==
                      "<warning> The last two control points cannot be deleted (delete the node instead).\n",
                  sCase.m_bWarning)
            << sCase.m_szName << ": " << m_sysApp.GetPrintedText();
        // The owner's points leave the model's list whenever it lost points or was recorded.
        const bool bListed = std::any_of(Model().m_vecControlPoints.begin(), Model().m_vecControlPoints.end(),
                                         [pNode](const CControlPoint* pPoint) { return pPoint->IsOwnedBy(pNode); });
        // In the four-point case the curve keeps all its points but was recorded, so its points
        // are unlisted. After the tangent handle case nothing was recorded and they are still
        // listed.
        EXPECT_EQ(bListed, sCase.m_nUndoSteps == 0) << sCase.m_szName;
        // Points that are still listed keep their selection, so they are taken out here. Otherwise
        // the next case's delete would also meet the selected handle of this curve. The objects
        // themselves stay alive in m_vecPoints.
        std::erase_if(Model().m_vecControlPoints,
                      [pNode](const CControlPoint* pPoint) { return pPoint->IsOwnedBy(pNode); });
    }
}

// Both generators are selected, so the root survives because the command spares it and not because
// it was left out of the selection. The link goes although nobody selected it.
TEST_F(TreeWindowDelete, TheRootGeneratorStaysWhileAChildGoesWithItsLink)
{
    CTreeModel& model = Model();
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    CGenerator* pChild = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pChild, nullptr);
    CLink* pLink = LinkGenerators(&model, pRoot, pChild);
    ASSERT_NE(pLink, nullptr);
    pRoot->SetSelected(true);
    pChild->SetSelected(true);
    // Cleared after the setup, so that a request found after the delete can only come from the
    // delete.
    model.m_bCullProxiesRequest = false;

    m_window.SlotDelete();
    EXPECT_FALSE(model.m_bCullProxiesRequest) << "a branch generator asks for no proxy culling";
    EXPECT_NE(std::find(model.m_vecGenerators.begin(), model.m_vecGenerators.end(), pRoot),
              model.m_vecGenerators.end());
    EXPECT_EQ(std::find(model.m_vecGenerators.begin(), model.m_vecGenerators.end(), pChild),
              model.m_vecGenerators.end());
    EXPECT_TRUE(model.m_vecLinks.empty());
    // The compute order holds generator pointers as well. The child has to leave it along with the
    // generator list, or the next compute would reach a generator that is no longer part of the
    // model.
    EXPECT_EQ(model.m_vecComputeOrder, std::vector<CGenerator*>{pRoot});
}

TEST_F(TreeWindowDelete, OneEndOfAMeshHelperTakesTheOtherAlong)
{
    CTreeModel& model = Model();
    CGeoCapture* pStart = CreateGeoCapture(&model);
    CGeoCapture* pEnd = CreateGeoCapture(&model);
    CGeoCapture* pOther = CreateGeoCapture(&model);
    // The pairing is set in both directions, so the delete can find the partner from whichever end
    // is selected. The third helper gets no buddy and shows that unrelated ones stay.
    pStart->m_pBuddy = pEnd;
    pEnd->m_pBuddy = pStart;
    m_window.ShowSceneObjects();
    // Everything is deselected first, so the selection is exactly the one object picked on the
    // next line, whatever state creation left behind.
    model.SelectAll(false);
    pEnd->SetSelected(true);

    m_window.SlotDelete();
    EXPECT_EQ(model.m_vecGeoCaptures, std::vector<CGeoCapture*>{pOther});
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    // The removed helper is looked up by its address alone. None of its members are read after the
    // delete.
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pStart)), 0);
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pOther)), 1);
}

TEST_F(TreeWindowDelete, ASelectedCollisionObjectLeavesTheViewAndTheModelOthersStay)
{
    CTreeModel& model = Model();
    CCollisionObject* pGone = CreateCollisionObject(&model);
    CCollisionObject* pKept = CreateCollisionObject(&model);
    m_window.ShowSceneObjects();
    model.SelectAll(false);
    pGone->SetSelected(true);
    // Steps recorded during creation and display are dropped, so the single step counted below
    // belongs to the delete.
    m_sysApp.Clear();

    m_window.SlotDelete();
    EXPECT_EQ(model.m_vecCollisionObjects, std::vector<CCollisionObject*>{pKept});
    EXPECT_EQ(CountUndoSteps("object deletion"), 1);
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pGone)), 0);
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pKept)), 1);
}

TEST_F(TreeWindowDelete, CopyKeepsTheSelectionThatCutTakes)
{
    CTreeModel& model = Model();
    CForceObject* pForce = CreateForceObject(&model, CForceObject::eForceMagnet);
    m_window.ShowSceneObjects();
    model.SelectAll(false);
    pForce->SetSelected(true);
    // Copy has to leave both the object and its selection alone. The cut that follows selects
    // nothing again and works on the same selection, so a copy that deselected would leave the
    // force in the model.
    m_window.SlotCopy();
    EXPECT_EQ(model.m_vecForces, std::vector<CForceObject*>{pForce});
    m_window.SlotCut();
    EXPECT_TRUE(model.m_vecForces.empty());
}

TEST_F(TreeWindowDelete, AForceRecordsEveryGeneratorAndNodeInstanceBesideItself)
{
    CTreeModel& model = Model();
    CForceObject* pForce = CreateForceObject(&model, CForceObject::eForceMagnet);
    m_window.ShowSceneObjects();
    // Works out the expected number of steps from the model: one per generator plus one per node.
    // Null entries in m_vecNodes are skipped. A generator with three slots, one of them null,
    // counts 1 + 2 = 3, and with the force itself that makes 4 steps.
    size_t nGeneratorsAndNodes = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        nGeneratorsAndNodes +=
            1 + static_cast<size_t>(std::count_if(pGenerator->m_vecNodes.begin(), pGenerator->m_vecNodes.end(),
                                                  [](CNode* pNode) { return pNode != nullptr; }));
    // Ensures that there is more than a lone generator to record. Without it the step count could
    // match on a nearly empty model and prove little.
    ASSERT_GT(nGeneratorsAndNodes, 1u);
    m_sysApp.Clear();
    model.m_bRecomputePending = false;
    // The force is not selected by hand here, so the test relies on a newly created force already
    // being selected at this point.
    m_window.SlotDelete();
    EXPECT_TRUE(model.m_vecForces.empty());
    // The tree grows again without the force.
    EXPECT_TRUE(model.m_bRecomputePending);
    EXPECT_EQ(static_cast<size_t>(CountUndoSteps("object deletion")), nGeneratorsAndNodes + 1);
    // The force has to be the first step, ahead of the generators and nodes that are recorded
    // because of it.
    EXPECT_EQ(m_sysApp.GetUndoSteps().front().m_pObject, static_cast<OxaSandboxIcon*>(pForce));
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pForce)), 0);
}

TEST_F(TreeWindowDelete, AViewportThatLookedThroughADeletedCameraGetsAViewOfItsOwn)
{
    // The second pass reuses the same model. That works because each pass deletes both of its
    // cameras, so the comparison with a list holding only pKept is valid again.
    for (const bool bOrthographic : {false, true})
    {
        CTreeModel& model = Model();
        CSceneCamera* pCamera = CreateSceneCamera(&model);
        pCamera->m_pType->SetClampedInt(bOrthographic ? CSceneCamera::eKindOrthographic : 0);
        CSceneCamera* pKept = CreateSceneCamera(&model);
        m_window.ShowSceneObjects();
        model.SelectAll(false);
        pCamera->SetSelected(true);
        C3dDisplaySystem& view = m_window.m_DisplaySystem;
        // The slot holds a plain owning pointer, so the old projection is deleted before its
        // replacement goes in. The new one reuses the grid and camera of slot 1 but refers to the
        // scene camera about to be deleted.
        delete view.m_apProjections[1];
        view.m_apProjections[1] = new CSceneCameraProjection(view.m_apGrids[1], view.m_apCameras[1], pCamera, -1);

        m_window.SlotDelete();
        EXPECT_EQ(model.m_vecSceneCameras, std::vector<CSceneCamera*>{pKept});
        std::vector<OxaDisplayObject*> vecView;
        m_window.GetDisplayObjects(vecView);
        EXPECT_EQ(std::count(vecView.begin(), vecView.end(), static_cast<OxaDisplayObject*>(pKept)), 1);
        // Deleting the second camera as well runs the command again once the viewport's camera is
        // gone. The projection is checked after both deletes, so the view has to hold up through
        // an unrelated deletion too.
        model.SelectAll(false);
        pKept->SetSelected(true);
        m_window.SlotDelete();
        ASSERT_NE(view.m_apProjections[1], nullptr);
        // The view keeps the kind of the lost camera: an orthographic one leaves the XY plane
        // view, the other a perspective view.
        EXPECT_EQ(view.m_apProjections[1]->GetProjectionType(),
                  bOrthographic ? CProjection::eXYPlane : CProjection::ePerspective);
    }
}

TEST_F(TreeWindowDelete, FreehandEditingDeletesOnlyTheSelectedVertices)
{
    CTreeModel& model = Model();
    CNode* pNode = model.m_pRootNode;
    ASSERT_NE(pNode, nullptr);
    // The root node has no geometry group of its own: the test gives it an editor table.
    if (pNode->m_pEditData == nullptr)
        pNode->m_pEditData = new SNodeEditData;
    auto& vecEditors = pNode->m_pEditData->m_vecVertexEditors;
    // Taking the maximum with 1 only ever grows the tables. Editors that already exist in other
    // slots are kept, and slot [0][0] is certain to exist for the assignment below.
    vecEditors.resize(std::max<size_t>(vecEditors.size(), 1));
    vecEditors[0].resize(std::max<size_t>(vecEditors[0].size(), 1));
    vecEditors[0][0] = std::make_unique<CVertexEditor>(0, 0);
    CVertexEditor* pEditor = pNode->GetVertexEditor(0, 0, false);
    ASSERT_NE(pEditor, nullptr);
    pEditor->m_vecStates.resize(3);
    // Vertices 0 and 2 are selected and 1 is not. The gap shows that the delete goes by each
    // vertex's own flag and not by a range.
    pEditor->m_vecStates[0].bSelected = true;
    pEditor->m_vecStates[0].fStrength = 1.0f;
    pEditor->m_vecStates[2].bSelected = true;
    pEditor->m_vecStates[2].fStrength = 1.0f;
    // The force is an ordinary object that a normal delete could take. It has to survive, because
    // in freehand editing the command acts on vertices instead of scene objects.
    CForceObject* pForce = CreateForceObject(&model, CForceObject::eForceMagnet);
    // The edit node tells which node's vertices are meant, and the manipulator's mode on the next
    // line says that vertices are being edited. Both are set before the delete.
    model.m_pEditNode = pNode;
    m_window.m_DisplaySystem.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_sysApp.Clear();

    m_window.SlotDelete();
    // The test never sizes m_vecDeleted. The delete has to bring it to one entry per vertex state,
    // here 3.
    ASSERT_EQ(pEditor->m_vecDeleted.size(), 3u);
    EXPECT_EQ(pEditor->m_vecDeleted, (std::vector<uint8_t>{1, 0, 1}));
    // Deleted vertices also lose their selection and strength, so a later edit does not keep
    // moving them.
    EXPECT_FALSE(pEditor->m_vecStates[0].bSelected);
    EXPECT_EQ(pEditor->m_vecStates[2].fStrength, 0.0f);
    EXPECT_EQ(model.m_vecForces, std::vector<CForceObject*>{pForce});
    // Two vertices went, but they form a single undo step under a description of its own.
    EXPECT_EQ(CountUndoSteps("delete vertex"), 1);
    EXPECT_EQ(CountUndoSteps("object deletion"), 0);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    model.m_pEditNode = nullptr;
}

namespace
{
// A computed tree in the window's model: the trunk, two branches, three leaf meshes on each; nodes are selected
// in node edit, as the view selects them.
class TreeWindowDeleteTree : public TreeWindowDelete
{
    protected:
        // The base fixture is constructed first, so Model() is ready when the kit is built on it.
        // The tree is computed here, before any test body runs, and m_kit is destroyed before the
        // base fixture.
        TreeWindowDeleteTree() : m_kit({"leaves", 2, 0, 3}, Model())
        {
            m_kit.ComputeSynchronously();
            m_sysApp.SetEditMode(1, 0.0f);
        }
        // Leaves out the null slots and keeps the order of the generator's list. Comparing two
        // results therefore checks both which nodes exist and where they stand.
        static std::vector<CNode*> Nodes(const CGenerator* pGenerator)
        {
            std::vector<CNode*> vecNodes;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                    vecNodes.push_back(pNode);
            return vecNodes;
        }
        // Child objects for which GetChildNode returns null are not counted, so the result can be
        // smaller than GetChildObjectCount.
        static size_t ChildNodeCount(const CNode* pNode)
        {
            size_t nCount = 0;
            for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
                nCount += pNode->GetChildNode(i) != nullptr ? 1 : 0;
            return nCount;
        }

        CSampleTreeKit m_kit;
};
} // namespace

TEST_F(TreeWindowDeleteTree, AGeneratedLeafStaysInTheTreeMarkedDeletedAndTheTreeGrowsWithoutIt)
{
    ASSERT_TRUE(m_kit.GetErrors().empty());
    const std::vector<CNode*> vecLeaves = Nodes(m_kit.Leaves());
    ASSERT_EQ(vecLeaves.size(), 6u);
    CTreeModel& model = Model();
    CNode* pLeaf = vecLeaves[1];
    CNode* pParent = pLeaf->GetParentNode();
    ASSERT_NE(pParent, nullptr);
    const size_t nSiblings = ChildNodeCount(pParent);
    pLeaf->SetSelected(true);
    ASSERT_TRUE(pLeaf->IsSelected());
    // The flags are cleared after the leaf is selected, so anything the selection itself set is
    // wiped and only the delete can raise them again.
    pParent->SetState(CNode::c_uiStateChildrenDirty, false);
    model.m_bRebuild = false;
    model.m_bCullProxiesRequest = false;
    model.m_bBuffersDirty = false;
    m_sysApp.Clear();

    m_window.SlotDelete();
    EXPECT_TRUE(pLeaf->TestState(CNode::c_uiStateDeleted));
    EXPECT_FALSE(pLeaf->IsSelected());
    // A generated node is marked and not removed: the generator's list still has the same six
    // pointers in the same order, and the parent keeps its child.
    EXPECT_EQ(Nodes(m_kit.Leaves()), vecLeaves);
    EXPECT_EQ(pLeaf->GetParentNode(), pParent);
    EXPECT_EQ(ChildNodeCount(pParent), nSiblings);
    EXPECT_EQ(CountUndoSteps("object deletion"), 1);
    EXPECT_EQ(m_sysApp.GetUndoSteps().front().m_pObject, static_cast<OxaSandboxIcon*>(pLeaf));

    // A leaf is no branch-like node: the next collision start culls the proxies first; the buffers are rebuilt.
    EXPECT_TRUE(model.m_bCullProxiesRequest);
    EXPECT_TRUE(model.m_bBuffersDirty);
    // Its generator recomputes: the branches it grows on rebuild their children.
    EXPECT_TRUE(pParent->TestState(CNode::c_uiStateChildrenDirty));
    EXPECT_TRUE(model.m_bRebuild);

    // After the next compute it is still in the tree, deleted and left out; the other five are not.
    m_kit.ComputeSynchronously();
    // The mark has to outlive a recompute. If it were lost, the generator would simply place the
    // leaf again.
    EXPECT_TRUE(pLeaf->TestState(CNode::c_uiStateDeleted));
    EXPECT_FALSE(pLeaf->IsPlaced());
    EXPECT_TRUE(pLeaf->IsExcluded());
    EXPECT_EQ(Nodes(m_kit.Leaves()), vecLeaves);
    EXPECT_EQ(std::count_if(vecLeaves.begin(), vecLeaves.end(), [](CNode* pNode) { return pNode->IsExcluded(); }), 1);
}

TEST_F(TreeWindowDeleteTree, AHandDrawnBranchGoesWithEverythingBelowIt)
{
    ASSERT_TRUE(m_kit.GetErrors().empty());
    const std::vector<CNode*> vecBranches = Nodes(m_kit.Branches());
    ASSERT_EQ(vecBranches.size(), 2u);
    CNode* pBranch = vecBranches[0];
    CNode* pKept = vecBranches[1];
    // Hand-drawn data is what sets this branch apart from the generated leaf of the previous test:
    // the node is really taken out of the tree instead of only being marked.
    pBranch->m_pHandDrawn = new SHandDrawnData;
    CNode* pTrunk = pBranch->GetParentNode();
    ASSERT_NE(pTrunk, nullptr);
    const size_t nTrunkChildren = ChildNodeCount(pTrunk);
    std::vector<CNode*> vecKeptLeaves;
    // The leaves of the other branch are collected before the delete, while all the parent
    // pointers can still be followed. With three leaves per branch, three of the six have to
    // remain.
    for (CNode* pLeaf : Nodes(m_kit.Leaves()))
        if (pLeaf->GetParentNode() == pKept)
            vecKeptLeaves.push_back(pLeaf);
    ASSERT_EQ(vecKeptLeaves.size(), 3u);
    pBranch->SetSelected(true);
    Model().m_bCullProxiesRequest = false;
    m_sysApp.Clear();

    m_window.SlotDelete();
    EXPECT_FALSE(Model().m_bCullProxiesRequest) << "a branch asks for no proxy culling";
    EXPECT_EQ(Nodes(m_kit.Branches()), std::vector<CNode*>{pKept});
    EXPECT_EQ(Nodes(m_kit.Leaves()), vecKeptLeaves);
    // The trunk loses exactly one child. The leaves hung on the branch, so they do not change this
    // count.
    EXPECT_EQ(ChildNodeCount(pTrunk), nTrunkChildren - 1);
    // The node, its generator and its parent are recorded, in that order.
    std::vector<OxaSandboxIcon*> vecRecorded;
    for (const auto& sStep : m_sysApp.GetUndoSteps())
        if (sStep.m_strDescription == "object deletion")
            vecRecorded.push_back(sStep.m_pObject);
    ASSERT_EQ(vecRecorded.size(), 3u);
    EXPECT_EQ(vecRecorded[1], static_cast<OxaSandboxIcon*>(m_kit.Branches()));
    EXPECT_EQ(vecRecorded[2], static_cast<OxaSandboxIcon*>(pTrunk));
    EXPECT_TRUE(m_window.m_vecAnchors.empty());
}

TEST_F(TreeWindowDeleteTree, TheRootNodeIsNeverSelectedAndASelectedTrunksAnchorLeavesTheView)
{
    CTreeModel& model = Model();
    CNode* pRoot = model.m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    CNode* pTrunk = Nodes(m_kit.Trunk()).front();
    ASSERT_EQ(pTrunk->GetParentNode(), pRoot);
    // Selecting the root has no effect, so the delete below never gets it as a target. The trunk
    // is selected in the same way and does take it.
    pRoot->SetSelected(true);
    pTrunk->SetSelected(true);
    EXPECT_FALSE(pRoot->IsSelected());
    std::vector<OxaPropertyContainer*> vecSelected;
    model.GetSelectedNodes(pRoot, vecSelected);
    EXPECT_EQ(vecSelected, std::vector<OxaPropertyContainer*>{pTrunk});
    // A node on the root gets its anchor handle in the view when it is selected.
    ASSERT_EQ(m_window.m_vecAnchors.size(), 1u);
    const CAnchor* pAnchor = m_window.m_vecAnchors.front();
    EXPECT_EQ(pAnchor->m_pTarget, pTrunk);
    // The anchor is not part of the selection, so the delete has to find it through its target
    // node.
    EXPECT_FALSE(pAnchor->IsSelected());

    m_window.SlotDelete();
    EXPECT_EQ(model.m_pRootNode, pRoot);
    EXPECT_FALSE(pRoot->TestState(CNode::c_uiStateDeleted));
    EXPECT_TRUE(pTrunk->TestState(CNode::c_uiStateDeleted));
    // The anchor went with its selected node although it was not selected itself.
    EXPECT_TRUE(m_window.m_vecAnchors.empty());
    // The view is searched separately from m_vecAnchors, because an anchor dropped from the
    // window's list could still be among the displayed objects.
    std::vector<OxaDisplayObject*> vecView;
    m_window.GetDisplayObjects(vecView);
    EXPECT_TRUE(std::none_of(vecView.begin(), vecView.end(),
                             [](OxaDisplayObject* pObject) { return dynamic_cast<CAnchor*>(pObject) != nullptr; }));
}
