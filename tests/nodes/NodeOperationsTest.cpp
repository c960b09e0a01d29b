// The base node operations: hiding, overlays, edit scaling, bounds and the display-state tests.
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <functional>

namespace
{
// Records which nodes the overlay recursion reached.
class COverlayNode : public CScriptedNode
{
    public:
        // The vector is held by reference and shared by the nodes of one test, so it has to
        // outlive them and it keeps the order of their calls.
        COverlayNode(const std::string& strLabel, std::vector<std::string>& vecDrawn)
            : CScriptedNode(strLabel), m_vecDrawn(vecDrawn)
        {
        }
        // Recording comes before the base call, which does the recursion. Parents therefore
        // precede their children in the list, and a node that is reached but stops the recursion
        // is still recorded.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override
        {
            m_vecDrawn.push_back(m_strLabel);
            CNode::DrawOverlay(bFlag, nLod, nValue, pView);
        }

    private:
        std::vector<std::string>& m_vecDrawn;
};

// A parent and child under one model, each with its own generator, so that a test can tell which
// generator a change on the child reached.
class NodeOperationsTest : public CRecordingSysAppTest
{
    protected:
        NodeOperationsTest()
        {
            m_root.SetGenerator(&m_generator);
            m_child.SetGenerator(&m_childGenerator);
            m_child.LinkTo(&m_root, true);
        }
        // The body of a destructor runs before the members are destroyed, so the two nodes are
        // already unlinked when they go.
        ~NodeOperationsTest() override { m_child.LinkTo(nullptr, true); }

        // Adds one edit and registers it under its kind. Calling it twice for the same kind on one
        // node would leave the first edit in m_aEdits with no index pointing to it.
        static void AddEdit(CNode& node, CNode::EPlacementEdit eEdit, float fOffset)
        {
            node.m_aEdits.emplace_back();
            node.m_aEdits.back().fOffset = fOffset;
            // The index is taken after the append, so it names the new last slot: 0 for a node's
            // first edit, 1 for its second.
            node.m_anEditIndex[eEdit] = static_cast<int16_t>(node.m_aEdits.size() - 1);
        }

        // Declaration order matters: the generators take the model's address in their
        // initialisers, and since destruction runs backwards, the nodes go before the generators
        // they were given.
        CTreeModel m_model;
        CGenerator m_generator{&m_model};
        CGenerator m_childGenerator{&m_model};
        CScriptedNode m_root{"root"};
        CScriptedNode m_child{"child"};
};
} // namespace

TEST_F(NodeOperationsTest, HidingInvalidatesTheNodeAndAnnouncesTheVisibilityChange)
{
    // States and flags are cleared first, so whatever is found set afterwards comes from
    // SetHidden.
    m_child.m_uiState = 0;
    m_root.m_uiState = 0;
    m_model.m_bRebuild = false;
    m_child.SetHidden(true);
    EXPECT_TRUE(m_child.IsHidden());
    EXPECT_TRUE(m_child.TestState(CNode::c_uiStatePlacementDirty));
    EXPECT_TRUE(m_child.TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_TRUE(m_childGenerator.m_bVisibilityChanged);
    EXPECT_TRUE(m_model.m_bRebuild);
    EXPECT_EQ(m_root.m_uiState, 0u); // the child leaves its parent's geometry alone

    // The scripted answer makes the child claim an effect on its parent's geometry. The root's
    // state is still 0 from the check above, so the bit found below stems from this second call.
    m_child.m_fnModifiesParentGeometry = [](const CScriptedNode&) { return true; };
    m_child.SetHidden(false);
    EXPECT_FALSE(m_child.IsHidden());
    EXPECT_TRUE(m_root.TestState(CNode::c_uiStateGeometryDirty));

    // The calls above left the state bits and the visibility flag set. Without this reset the
    // checks on ToggleHidden would pass even if it announced nothing.
    m_child.m_uiState = 0;
    m_childGenerator.m_bVisibilityChanged = false;
    m_child.ToggleHidden();
    EXPECT_TRUE(m_child.IsHidden());
    EXPECT_TRUE(m_child.TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_TRUE(m_childGenerator.m_bVisibilityChanged);
}

TEST_F(NodeOperationsTest, ANodeShownAgainTakesUpItsGeneratorsValuesUnlessTheDocumentIsFlagged)
{
    class CFlaggingSysApp : public CRecordingSysApp
    {
        public:
            bool IsActiveDocumentFlagged() override { return m_bFlagged; }
            bool m_bFlagged = false;
    } sysApp;
    CSysAppScope scope(sysApp);
    // A generator builds its seed properties from its template.
    CScriptedNode templateNode("child template");
    // This generator is local while m_child belongs to the fixture, so the child must be given
    // another generator before the test ends.
    CGenerator generator(&m_model, &templateNode);
    m_child.SetGenerator(&generator);
    generator.m_pGenerationSeed->SetInt(7);
    // The expected seed is the child's lineage id times the generation seed of 7, reduced to 0 to
    // 9998. A lineage id of 1500, for instance, would give 10500 % 9999 = 501.
    const uint32_t uiSeed = (NodeLineageId(&m_child) * 7u) % 9999u;
    // The value 1 serves as the marker for an untouched seed. If the computed seed were also 1,
    // the checks below could not tell the two outcomes apart.
    ASSERT_NE(uiSeed, 1u);

    // Plants the marker 1, runs the action and returns the seed: 1 means the action left it alone,
    // anything else that it was rewritten.
    const auto shownSeed = [this](const std::function<void()>& fnShow) {
        m_child.m_uiSeed = 1;
        fnShow();
        return m_child.m_uiSeed;
    };
    // The four calls depend on their order, as each starts from the visibility the last one left:
    // hide, show, then toggle to hidden and back to shown. Only the two that show the node rewrite
    // the seed.
    EXPECT_EQ(shownSeed([this] { m_child.SetHidden(true); }), 1u);
    EXPECT_EQ(shownSeed([this] { m_child.SetHidden(false); }), uiSeed);
    EXPECT_EQ(shownSeed([this] { m_child.ToggleHidden(); }), 1u);
    EXPECT_EQ(shownSeed([this] { m_child.ToggleHidden(); }), uiSeed);
    sysApp.m_bFlagged = true;
    // The node is hidden again first, so that the next call is a real change from hidden to shown
    // and the flagged document is what keeps the seed at 1.
    m_child.SetHidden(true);
    EXPECT_EQ(shownSeed([this] { m_child.SetHidden(false); }), 1u);
    // Points the child back to the fixture's generator, since the local one is destroyed when this
    // function returns.
    m_child.SetGenerator(&m_childGenerator);
}

TEST_F(NodeOperationsTest, ScalingOffsetEditsTakesOneUndoStepPerEditedGroupAndVisitsTheChildren)
{
    // The root gets its offset in slot 0 and its sink in slot 1. The sink shares the fOffset field
    // but must not be scaled.
    AddEdit(m_root, CNode::ePlacementEditAnchorY, 2.0f);
    AddEdit(m_root, CNode::ePlacementEditSink, 3.0f);
    AddEdit(m_child, CNode::ePlacementEditX, 1.0f);
    AddEdit(m_child, CNode::ePlacementEditZ, -1.0f);

    // Halving turns the root's 2 into 1 and the child's 1 and -1 into 0.5 and -0.5. The child's
    // two edits share one undo step, which makes two steps in all, parent first.
    m_root.ScaleOffsetEdits("scale edits", 0.5f);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u);
    EXPECT_EQ(vecSteps[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_root));
    EXPECT_EQ(vecSteps[0].m_strDescription, "scale edits");
    EXPECT_EQ(vecSteps[1].m_pObject, static_cast<OxaSandboxIcon*>(&m_child));
    EXPECT_EQ(m_root.m_aEdits[0].fOffset, 1.0f);
    EXPECT_EQ(m_root.m_aEdits[1].fOffset, 3.0f); // the sink is no offset
    EXPECT_EQ(m_child.m_aEdits[0].fOffset, 0.5f);
    EXPECT_EQ(m_child.m_aEdits[1].fOffset, -0.5f);

    // A node without offset edits takes no undo step but still hands the scaling on.
    m_sysApp.Clear();
    m_root.m_aEdits.clear();
    // The index table is reset along with the edits, because its entries would otherwise still
    // name slots that no longer exist; -1 stands for no edit of that kind.
    std::fill(std::begin(m_root.m_anEditIndex), std::end(m_root.m_anEditIndex), int16_t{-1});
    // Doubling brings the child's first offset from 0.5 back to 1.
    m_root.ScaleOffsetEdits("scale edits", 2.0f);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_child));
    EXPECT_EQ(m_child.m_aEdits[0].fOffset, 1.0f);
}

TEST_F(NodeOperationsTest, DisplayStateTestsReadTheStateBits)
{
    using N = CNode;
    struct SCase
    {
            uint32_t m_uiState;
            bool m_bPlaced;
            bool m_bInValidHierarchy;
    };
    // A valid position is required for being placed, and either the deleted bit or the generation
    // culling bit overrules it. The plain culled bit changes nothing, and a valid hierarchy alone
    // does not place a node.
    const SCase asCases[] = {
        {N::c_uiStateValidPosition, true, false},
        {N::c_uiStateValidPosition | N::c_uiStateHierarchyValid, true, true},
        {N::c_uiStateValidPosition | N::c_uiStateHierarchyValid | N::c_uiStateCulledByGeneration, false, false},
        {N::c_uiStateValidPosition | N::c_uiStateHierarchyValid | N::c_uiStateDeleted, false, false},
        {N::c_uiStateHierarchyValid, false, false},
        {N::c_uiStateValidPosition | N::c_uiStateHierarchyValid | N::c_uiStateCulled, true, true},
    };
    for (const SCase& sCase : asCases)
    {
        // Adds the state value to any failure message, as the loop would otherwise not show which
        // case failed.
        SCOPED_TRACE(sCase.m_uiState);
        m_root.m_uiState = sCase.m_uiState;
        EXPECT_EQ(m_root.IsPlaced(), sCase.m_bPlaced);
        EXPECT_EQ(m_root.IsPlacedForExport(), sCase.m_bPlaced);
        EXPECT_EQ(m_root.IsPlacedInValidHierarchy(), sCase.m_bInValidHierarchy);
        // The root is the child's only ancestor, so this answer follows the root's hierarchy
        // column. In the first case the root is placed, yet the result is false because its
        // hierarchy bit is missing.
        EXPECT_EQ(m_child.AreAncestorsPlaced(), sCase.m_bInValidHierarchy);
    }

    // Displayable: placed with a skin, shown, with a shown generator; with the ancestor check also below a
    // parent placed in a valid hierarchy.
    m_root.m_uiState = N::c_uiStateValidPosition;
    // The child itself never gets the hierarchy bit here, so the result with the ancestor check
    // turns on the root's state alone.
    m_child.m_uiState = N::c_uiStateValidPosition | N::c_uiStateHasSkin;
    EXPECT_TRUE(m_child.IsDisplayable(false));
    EXPECT_FALSE(m_child.IsDisplayable(true));
    m_root.m_uiState |= N::c_uiStateHierarchyValid;
    EXPECT_TRUE(m_child.IsDisplayable(true));
    m_childGenerator.SetHidden(true);
    EXPECT_FALSE(m_child.IsDisplayable(false));
    // The generator is shown again before the skin bit is removed, leaving the missing skin as the
    // only reason for the last refusal.
    m_childGenerator.SetHidden(false);
    m_child.m_uiState &= ~N::c_uiStateHasSkin;
    EXPECT_FALSE(m_child.IsDisplayable(false));
}

TEST_F(NodeOperationsTest, InvalidatingASubtreeUsesTheGeometryBitAsItsVisitedMark)
{
    CScriptedNode grandchild("grandchild");
    grandchild.LinkTo(&m_child, true);
    m_root.m_uiState = 0;
    // The child is marked beforehand, so the walk from the root stops at it and the grandchild
    // keeps state 0. A set geometry bit thus shields everything below it from a later walk.
    m_child.m_uiState = CNode::c_uiStateGeometryDirty;
    grandchild.m_uiState = 0;
    m_model.m_bRebuild = false;
    m_root.InvalidateSubtree();
    EXPECT_EQ(m_root.m_uiState, CNode::c_uiStateGeometryDirty); // only the geometry bit
    EXPECT_EQ(grandchild.m_uiState, 0u);                        // below an already marked node
    EXPECT_TRUE(m_model.m_bRebuild);
    // The grandchild is local and is destroyed before the fixture's child, so it is unlinked
    // first.
    grandchild.LinkTo(nullptr, true);
}

// A node's invalidation raises its generator's need to compute and the model's buffer rebuild; only the
// first one of a generator that did not need computing asks, in an edit mode, for a full refill.
TEST_F(NodeOperationsTest, InvalidatingGeometryRaisesTheGeneratorsAndTheModelsFlags)
{
    class CEditingSysApp : public CRecordingSysApp
    {
        public:
            int GetEditMode() override { return m_nEditMode; }
            int m_nEditMode = 1;
    };
    CEditingSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Starting with the vertex buffer bit set lets the exact comparison below prove two things:
    // that the bit is dropped and that three dirty bits take its place.
    m_child.m_uiState = CNode::c_uiStateInVertexBuffer;
    // The refill request depends on this flag going from false to true, so it has to be cleared
    // before the call.
    m_childGenerator.m_bNeedsCompute = false;
    m_childGenerator.m_bFullRefill = false;
    m_model.m_bRebuild = false;
    m_child.InvalidateGeometry();
    EXPECT_EQ(m_child.m_uiState,
              CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty);
    EXPECT_TRUE(m_childGenerator.m_bNeedsCompute);
    EXPECT_TRUE(m_childGenerator.m_bFullRefill);
    EXPECT_TRUE(m_model.m_bRebuild);
    EXPECT_TRUE(m_generator.m_bNeedsCompute); // a fresh generator needs computing from the start

    // Only the refill flag is cleared; m_bNeedsCompute stays true, so the second call finds no
    // change to react to.
    m_childGenerator.m_bFullRefill = false;
    m_child.InvalidateGeometry(); // the generator already needs computing
    EXPECT_FALSE(m_childGenerator.m_bFullRefill);

    sysApp.m_nEditMode = 0;
    m_childGenerator.m_bNeedsCompute = false;
    m_model.m_bRebuild = false;
    m_child.InvalidateGeometry();
    EXPECT_TRUE(m_childGenerator.m_bNeedsCompute);
    EXPECT_FALSE(m_childGenerator.m_bFullRefill); // generator editing refills as the buffers ask
    EXPECT_TRUE(m_model.m_bRebuild);
}

TEST_F(NodeOperationsTest, EmptyBoundsCountForNothingButTheChildrenStillDo)
{
    // The root is given no box of its own, so any growth comes from the child. Joining 0 to 1 with
    // the child's box keeps the minimum x at 0 and raises the maximum y to 4 and the maximum z to
    // 6.
    m_child.SetBoundingBox(OxaBox(OxaVec3(1.0f, 2.0f, 3.0f), OxaVec3(2.0f, 4.0f, 6.0f)));
    OxaBox box(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(1.0f, 1.0f, 1.0f));
    m_root.AccumulateBounds(box);
    EXPECT_EQ(box.m_vecMin.x, 0.0f);
    EXPECT_EQ(box.m_vecMax.y, 4.0f);
    EXPECT_EQ(box.m_vecMax.z, 6.0f);
}

TEST_F(NodeOperationsTest, OverlaysStopAtTheModelsOverlayLevel)
{
    std::vector<std::string> vecDrawn;
    COverlayNode root("root", vecDrawn);
    COverlayNode child("child", vecDrawn);
    COverlayNode grandchild("grandchild", vecDrawn);
    root.SetGenerator(&m_generator);
    child.SetGenerator(&m_childGenerator);
    grandchild.SetGenerator(&m_childGenerator);
    child.LinkTo(&root, true);
    grandchild.LinkTo(&child, true);
    // The child and grandchild share this generator at level 1. With an overlay level of 2 the
    // child passes the recursion on; with 1 it is no longer below the limit and stops it.
    m_childGenerator.SetLevel(1);

    m_model.m_nOverlayDrawLevel = 2;
    root.DrawOverlay(false, 0, 0, nullptr);
    EXPECT_EQ(vecDrawn, (std::vector<std::string>{"root", "child", "grandchild"}));

    // A node at or above the level draws its own overlay but none below it.
    vecDrawn.clear();
    m_model.m_nOverlayDrawLevel = 1;
    root.DrawOverlay(false, 0, 0, nullptr);
    EXPECT_EQ(vecDrawn, (std::vector<std::string>{"root", "child"}));

    // Neither does a node deleted by the user, nor one of a disabled generator.
    vecDrawn.clear();
    m_model.m_nOverlayDrawLevel = 2;
    child.SetState(CNode::c_uiStateDeleted, true);
    root.DrawOverlay(false, 0, 0, nullptr);
    EXPECT_EQ(vecDrawn, (std::vector<std::string>{"root", "child"}));
    vecDrawn.clear();
    // The root's own generator is disabled here, which ends the recursion at the root even though
    // the child belongs to a different generator.
    m_generator.m_bDisabled = true;
    root.DrawOverlay(false, 0, 0, nullptr);
    EXPECT_EQ(vecDrawn, std::vector<std::string>{"root"});
    m_generator.m_bDisabled = false;

    // The local nodes are unlinked from the bottom up, so none is destroyed while it still has a
    // parent or child.
    grandchild.LinkTo(nullptr, true);
    child.LinkTo(nullptr, true);
}

TEST_F(NodeOperationsTest, WindDataWithoutAWindSurfaceIsTheActiveTypesDefaults)
{
    class CWindSysApp : public CRecordingSysApp
    {
        public:
            int GetActiveWindType() override { return 7; }
    } sysApp;
    CSysAppScope scope(sysApp);
    float afExpected[12];
    GetDefaultWindDataForType(7, afExpected);

    float afWind[12] = {};
    // The level count starts at a non-zero value so that the check for 0 proves the call wrote it.
    int nLevels = 5;
    m_child.GetWindData(afWind, 3, 0, nLevels, false, 0.5f);
    EXPECT_EQ(nLevels, 0);
    EXPECT_TRUE(std::equal(std::begin(afWind), std::end(afWind), std::begin(afExpected)));
    // Overwrites the first result, so the second call cannot pass on values left in the array.
    std::fill(std::begin(afWind), std::end(afWind), -1.0f);
    m_child.GetOwnWindData(afWind);
    EXPECT_TRUE(std::equal(std::begin(afWind), std::end(afWind), std::begin(afExpected)));
}
