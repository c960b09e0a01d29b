// The generation editor's clipboard, delete and selection commands on a tree window's model, its re-parenting
// links, and what it forgets when generators go; no view needed.
#include "GenerationEditorTestKit.h"

#include "tables/CoreTables.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace
{
    // Runs the editor's commands directly on a small generator graph and reads the outcome from
    // the model, the recording host and the clipboard text. A test selects generators by name,
    // sets whatever editor state a mouse would have left, such as the hovered or dragged
    // generator, and then calls a slot. Each test builds its own host, graph and editor, but the
    // generator clipboard is a global shared by all of them, so the destructor empties it.
    class GenerationEditorClipboardTest : public ::testing::Test
    {
        protected:
            GenerationEditorClipboardTest()
            {
                m_graph.Arrange(m_editor);
                // Drops whatever building and arranging the graph recorded, so that exact counts
                // of undo steps, prints and service calls cover the test's own commands only.
                m_host.Clear();
            }
            ~GenerationEditorClipboardTest() override
            {
                // The destructor body runs before the members go, so the host has let go of the
                // window by the time the graph that owns it is destroyed.
                m_host.SetWindow(nullptr);
                g_xmlGeneratorClipboard.NewDocument("Empty", "");
            }
            // Compares whole prints, so the expected text must carry its tag and its trailing
            // newline.
            int CountPrints(const std::string& strText) const
            {
                int nCount = 0;
                for (const std::string& strPrint : m_host.GetPrints())
                    nCount += strPrint == strText ? 1 : 0;
                return nCount;
            }
            // Sets the collapsed state by hand instead of through the editor. Only direct children
            // are hidden, each given the parent's box position; that covers the whole subtree here
            // because A1, A2 and B1 have no children of their own.
            void Collapse(const std::string& strName)
            {
                CGenerator& generator = m_graph[strName];
                generator.m_bCollapsed = true;
                std::vector<CGenerator*> vecChildren;
                m_graph.m_model.GetChildGenerators(&generator, vecChildren);
                for (CGenerator* pChild : vecChildren)
                    pChild->SetHiddenByCollapse(true, generator.m_vecBoxPosition);
            }

            // The order of these members matters: the scope and the graph take the host, so it is
            // built first, and destruction in reverse order removes the editor, then the graph,
            // and the host last.
            CEditorHostSysApp m_host;
            CSysAppScope m_scope{m_host};
            CEditorGraph m_graph{m_host};
            CGenerationEditor m_editor;
    };
}

TEST_F(GenerationEditorClipboardTest, DeleteWarnsOnceForTheRootDeletesTheRestAndForgetsTheDeletedBoxes)
{
    m_graph.Select({"Tree", "C", "B"});
    Collapse("B");
    m_editor.m_pHoverGenerator = &m_graph["C"];
    // B1 is not selected; it goes only as the hidden child of collapsed B, so this pointer shows
    // that generators deleted indirectly are forgotten too.
    m_editor.m_pMessageGenerator = &m_graph["B1"];
    m_editor.m_pDragCandidate = &m_graph["B"];
    m_editor.m_bDragCandidateFound = true;
    m_editor.SlotDelete();

    EXPECT_EQ(CountPrints("<warning>The 'Tree Generator' cannot be deleted.\n"), 1);
    EXPECT_TRUE(m_graph.Has("Tree"));
    EXPECT_FALSE(m_graph.Has("C"));
    // The collapsed box took its hidden child along.
    EXPECT_FALSE(m_graph.Has("B"));
    EXPECT_FALSE(m_graph.Has("B1"));
    EXPECT_TRUE(m_graph.Has("A"));
    EXPECT_EQ(m_editor.m_pHoverGenerator, nullptr);
    EXPECT_EQ(m_editor.m_pMessageGenerator, nullptr);
    EXPECT_EQ(m_editor.m_pDragCandidate, nullptr);
    EXPECT_FALSE(m_editor.m_bDragCandidateFound);
    EXPECT_EQ(m_editor.m_fAnimFraction, 0.0f);

    // A deletion the user refuses (keeping node edits) leaves everything as it was.
    m_graph.Select({"A"});
    m_graph["A"].m_bCollapsed = true;
    m_host.ScriptConfirmAnswers({false});
    CNode* pNode = m_graph["A1"].m_pTemplateNode->CreateNew();
    // The edit sits on A1 while only A is selected, so the question arises from a generator that
    // the collapsed box would take along.
    pNode->m_aEdits.resize(1);
    m_graph["A1"].AddNode(pNode);
    m_editor.m_pHoverGenerator = &m_graph["A"];
    m_editor.SlotDelete();
    EXPECT_TRUE(m_graph.Has("A"));
    EXPECT_TRUE(m_graph.Has("A1"));
}

TEST_F(GenerationEditorClipboardTest, CutCopiesTheRootButLeavesItInPlace)
{
    m_graph.Select({"Tree", "C"});
    m_editor.SlotCut();
    const std::string strClipboard = ClipboardText();
    EXPECT_NE(strClipboard.find("<Name>C</Name>"), std::string::npos) << strClipboard;
    EXPECT_TRUE(m_graph.Has("Tree"));
    EXPECT_FALSE(m_graph.Has("C"));
    // Compares addresses: the root must still be the same object, not a copy with the same name.
    EXPECT_EQ(m_graph.m_model.FindRootGenerator(), &m_graph["Tree"]);
}

TEST_F(GenerationEditorClipboardTest, DuplicateKeepsTheClipboardAndTakesTheCollapsedSubtree)
{
    m_graph.Select({"C"});
    m_editor.SlotCopy();
    const std::string strCopied = ClipboardText();
    ASSERT_NE(strCopied.find("<Name>C</Name>"), std::string::npos);

    Collapse("B");
    m_graph.Select({"B"});
    const size_t nBefore = m_graph.m_model.m_vecGenerators.size();
    m_editor.SlotDuplicate();
    // Two more generators from one selected box: the copy of B and the copy of its hidden child
    // B1.
    EXPECT_EQ(m_graph.m_model.m_vecGenerators.size(), nBefore + 2);
    EXPECT_EQ(ClipboardText(), strCopied);
    // The copies stand under the same parent: each generator keeps one parent.
    for (const CGenerator* pGenerator : m_graph.m_model.m_vecGenerators)
    {
        std::vector<CGenerator*> vecParents;
        m_graph.m_model.GetParentGenerators(pGenerator, vecParents);
        // At most one instead of exactly one, since the root has no parent.
        EXPECT_LE(vecParents.size(), 1u) << pGenerator->GetName();
    }

    // The following paste pastes what was copied before.
    m_editor.SlotPaste();
    // Three more than at the start: the two duplicates and the pasted C.
    EXPECT_EQ(m_graph.m_model.m_vecGenerators.size(), nBefore + 3);
    EXPECT_EQ(m_graph.SelectedNames(), std::vector<std::string>{"C"});
    // Original and copy now share the name C. The selection holds one C while the lookup by name
    // finds an unselected one, so the paste selected its copy and left the original unselected.
    EXPECT_FALSE(m_graph["C"].IsSelected());
}

TEST_F(GenerationEditorClipboardTest, PasteIntoTakesTheFirstCopiedValuesIntoEverySelectedGeneratorTheRootToo)
{
    ASSERT_NE(m_graph["A"].m_pRotation, nullptr);
    ASSERT_NE(m_graph["Tree"].m_pRotation, nullptr);
    // The two copied generators get different values, so the result shows which one was the
    // source: 0.25 from A, not 0.75 from C.
    m_graph["A"].m_pRotation->m_fValue = 0.25f;
    m_graph["C"].m_pRotation->m_fValue = 0.75f;
    m_graph.Select({"A", "C"});
    m_editor.SlotCopy();

    // Nothing without a tree window as the active display system.
    m_graph.Select({"B", "Tree"});
    m_host.SetActiveDisplaySystem(nullptr);
    m_editor.SlotPasteInto();
    EXPECT_EQ(m_host.CountUndo("Paste into", false), 0);
    m_host.SetActiveDisplaySystem(&m_graph.m_window);

    const int nTreeLevel = m_graph["Tree"].GetLevel();
    const int nBLevel = m_graph["B"].GetLevel();
    m_editor.SlotPasteInto();
    // One step for each of the two selected targets, B and Tree; the earlier call without a window
    // added none.
    EXPECT_EQ(m_host.CountUndo("Paste into", false), 2);
    EXPECT_FLOAT_EQ(m_graph["B"].m_pRotation->m_fValue, 0.25f);
    EXPECT_FLOAT_EQ(m_graph["Tree"].m_pRotation->m_fValue, 0.25f);
    // Values only: the boxes keep their names and places, and the document is not left reading.
    EXPECT_EQ(m_graph["Tree"].GetName(), "Tree");
    EXPECT_EQ(m_graph["B"].GetName(), "B");
    EXPECT_EQ(m_graph["Tree"].GetLevel(), nTreeLevel);
    EXPECT_EQ(m_graph["B"].GetLevel(), nBLevel);
    EXPECT_FALSE(m_graph.m_window.IsLoadingDocument());
    EXPECT_EQ(m_graph.Parents("B"), std::vector<std::string>{"Trunk"});
    EXPECT_TRUE(m_graph.m_model.m_bRecomputePending);
}

TEST_F(GenerationEditorClipboardTest, SelectionAndVisibilityCommands)
{
    // Select all like: nothing selected selects nothing; else every generator of the last selected one's kind.
    m_graph.m_model.SelectAll(false);
    m_editor.SlotSelectAllLike();
    EXPECT_TRUE(m_graph.SelectedNames().empty());
    // Returns a set, so the comparisons don't depend on the order of the generator list.
    const auto selected = [this]()
    {
        const std::vector<std::string> vecNames = m_graph.SelectedNames();
        return std::set<std::string>(vecNames.begin(), vecNames.end());
    };
    m_graph.Select({"B"});
    m_editor.SlotSelectAllLike();
    EXPECT_EQ(selected(), (std::set<std::string>{"Trunk", "A", "B", "C", "A1"}));
    // The last selected generator in list order decides: the leaf below the branches.
    m_graph.Select({"A2", "B"});
    m_editor.SlotSelectAllLike();
    // L, B1 and A2 are the leaf generators. B is of the other kind and is still selected, so the
    // command adds to the selection instead of replacing it.
    EXPECT_EQ(selected(), (std::set<std::string>{"B", "L", "B1", "A2"}));

    m_graph.Select({"A"});
    m_editor.SlotSelectAllDescendants();
    EXPECT_EQ(selected(), (std::set<std::string>{"A", "A1", "A2"}));

    // Hiding a collapsed generator hides every descendant, even one hidden before; showing it shows them all.
    Collapse("A");
    // A2 starts out hidden while A is visible. Flipping each generator by itself would show A2
    // here; the descendants must take the new state of A.
    m_graph["A2"].SetHidden(true);
    m_graph.Select({"A"});
    m_editor.SlotToggleVisibility();
    for (const char* szName : {"A", "A1", "A2"})
        EXPECT_TRUE(m_graph[szName].IsHidden()) << szName;
    // Three generators changed, but the view is invalidated once.
    EXPECT_EQ(m_host.CountServiceCalls("InvalidateGeneration(1,0)"), 1);
    m_editor.SlotToggleVisibility();
    for (const char* szName : {"A", "A1", "A2"})
        EXPECT_FALSE(m_graph[szName].IsHidden()) << szName;
    // An open generator hides alone.
    m_graph.Select({"B"});
    m_editor.SlotToggleVisibility();
    EXPECT_TRUE(m_graph["B"].IsHidden());
    EXPECT_FALSE(m_graph["B1"].IsHidden());

    m_graph.Select({"B", "C"});
    // B and C start with opposite values, so the checks below show that each flag is flipped by
    // itself rather than both being set alike.
    m_graph["C"].m_bHandDrawnSource = false;
    m_editor.SlotToggleLock();
    EXPECT_FALSE(m_graph["B"].m_bHandDrawnSource);
    EXPECT_TRUE(m_graph["C"].m_bHandDrawnSource);
}

TEST_F(GenerationEditorClipboardTest, LinkingTheSelectionGivesTheHoveredGeneratorOneParent)
{
    // The hovered generator is the child of the new link, and the selected one becomes its parent.
    m_editor.m_pHoverGenerator = &m_graph["C"];
    // Without force, two selected generators link nothing.
    m_graph.Select({"A", "B"});
    m_editor.LinkSelectionTo(false);
    EXPECT_EQ(m_graph.Parents("C"), std::vector<std::string>{"Trunk"});
    EXPECT_EQ(m_host.CountUndo("link creation", true), 0);

    m_graph.Select({"Tree"});
    m_editor.LinkSelectionTo(false);
    // Tree replaces Trunk as the parent instead of joining it.
    EXPECT_EQ(m_graph.Parents("C"), std::vector<std::string>{"Tree"});
    EXPECT_EQ(m_host.CountUndo("link creation", true), 1);
    EXPECT_EQ(m_host.CountUndo("link creation", false), 1);
    EXPECT_TRUE(m_graph["C"].m_bEverBeenLinked);

    // A selected generator below the target would close a cycle: it is skipped.
    m_editor.m_pHoverGenerator = &m_graph["A"];
    m_graph.Select({"Trunk"});
    // A1 is a child of A, yet level 0 places it above A by number, so its level doesn't give away
    // that it lies below the target.
    m_graph["A1"].SetLevel(0);
    // Adds A1 to the selection beside Trunk. With two generators selected, the call below needs
    // force to link at all.
    m_graph["A1"].SetSelected(true);
    m_editor.LinkSelectionTo(true);
    EXPECT_EQ(m_graph.Parents("A"), std::vector<std::string>{"Trunk"});
    EXPECT_FALSE(m_graph["C"].m_bHasDescendants);
    EXPECT_TRUE(m_graph["Tree"].m_bHasDescendants);
}

TEST_F(GenerationEditorClipboardTest, WithoutAModelOrTreeWindowTheCommandsDoNothing)
{
    m_graph.Select({"C"});
    m_editor.SetModel(nullptr);
    m_editor.SlotDelete();
    m_editor.SlotCut();
    m_editor.SlotDuplicate();
    m_editor.SlotToggleVisibility();
    m_editor.SlotSelectAllLike();
    EXPECT_TRUE(m_graph.Has("C"));
    EXPECT_FALSE(m_graph["C"].IsHidden());

    m_editor.SetModel(&m_graph.m_model);
    m_host.SetActiveDisplaySystem(nullptr);
    const size_t nBefore = m_graph.m_model.m_vecGenerators.size();
    m_editor.SlotCopy();
    m_editor.SlotDuplicate();
    m_editor.SlotPaste();
    m_editor.SlotCut();
    EXPECT_EQ(m_graph.m_model.m_vecGenerators.size(), nBefore);
    // C was selected for both the copy and the cut, so its name would be in the clipboard if
    // either had written it. This relies on the clipboard having been emptied after the preceding
    // test.
    EXPECT_EQ(ClipboardText().find("<Name>C</Name>"), std::string::npos);
}

TEST_F(GenerationEditorClipboardTest, OnlyTheLeafEndTypesCannotCarryChildGenerators)
{
    const std::set<std::string> setLeafEnds = {"Blank", "Cap", "Fin", "Knot", "Leaf", "Proxy", "Conversion-Tools"};
    int nLeafEnds = 0;
    for (const CNode* pTemplate : m_graph.m_model.m_vecNodeTemplates)
    {
        const bool bLeafEnd = setLeafEnds.count(pTemplate->GetClassName()) != 0;
        nLeafEnds += bLeafEnd ? 1 : 0;
        EXPECT_EQ(pTemplate->CanHaveChildren(), !bLeafEnd) << pTemplate->GetClassName();
    }
    // The loop alone would also pass if one of the listed types had no template; the count makes
    // sure that all seven were met.
    EXPECT_EQ(nLeafEnds, 7);
}

TEST_F(GenerationEditorClipboardTest, ARefusedReparentFliesBackAndKeepsOneParent)
{
    // C carries a node edit: taking it from its parent asks, and the user keeps the edit.
    CNode* pNode = m_graph["C"].m_pTemplateNode->CreateNew();
    pNode->m_aEdits.resize(1);
    m_graph["C"].AddNode(pNode);
    m_host.ScriptConfirmAnswers({false});

    const OxaVec2 vecOrigin = m_graph["C"].m_vecBoxPosition;
    m_editor.m_pDragCandidate = &m_graph["C"];
    m_editor.m_bDragCandidateFound = true;
    m_editor.m_nMouseLevel = 2;
    m_editor.BeginGeneratorDrag(vecOrigin);
    // Stops here if the drag didn't pick up C, because the checks below would also hold if nothing
    // had been dragged.
    ASSERT_EQ(m_editor.m_mapDragged.size(), 1u);
    m_editor.m_pHoverGenerator = &m_graph["B"];
    m_editor.DropDraggedGenerators(m_graph["B"].m_vecBoxPosition);

    EXPECT_EQ(m_host.GetConfirmRequests().size(), 1u);
    EXPECT_EQ(m_graph.Parents("C"), std::vector<std::string>{"Trunk"});
    EXPECT_EQ(m_graph["C"].GetLevel(), 2);
    // The flight back is checked by its target, the position C had before the drag, so no
    // animation has to run.
    EXPECT_EQ(m_graph["C"].m_vecCollapseTarget, vecOrigin);
    EXPECT_EQ(m_host.CountUndo("link creation", true), 0);
    EXPECT_TRUE(m_editor.m_mapDragged.empty());
    EXPECT_FALSE(m_graph["C"].m_bBeingDragged);
}
