// The generation editor without a view: its settings, the graph layout in both styles, the arrangement of the
// generator list and the box animation.
#include "generation_editor/GenerationEditor.h"

#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "TestGeneratorList.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/TreeModel.h"

#include <QSettings>

#include <random>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
    // Every editor setting at its default, as a first start finds them.
    void ResetEditorSettings()
    {
        CGenerationEditor::s_bLandscape = false;
        CGenerationEditor::s_bAutoOrient = true;
        CGenerationEditor::s_bShowAllNames = true;
        CGenerationEditor::s_bCompact = false;
    }

    class GenerationEditorLayoutTest : public CRecordingSysAppTest
    {
        protected:
            GenerationEditorLayoutTest()
            {
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
                QSettings().clear();
                ResetEditorSettings();
                m_leafTemplate.m_bIsCullable = true;
                // The graphs are the test's own: the model's root generator waits aside until the end.
                m_vecModelGenerators.swap(m_model.m_vecGenerators);
            }
            ~GenerationEditorLayoutTest() override
            {
                m_pEditor.reset();
                ClearGraph();
                m_model.m_vecGenerators.swap(m_vecModelGenerators);
                ResetEditorSettings();
                QSettings::setDefaultFormat(QSettings::NativeFormat);
            }

        public:
            void ClearGraph()
            {
                for (CLink* pLink : m_model.m_vecLinks)
                {
                    pLink->Release();
                    delete pLink;
                }
                m_model.m_vecLinks.clear();
                m_generators.Clear();
            }
            CGenerator& Add(const char* szName, int nLevel, bool bLeaf = false)
            {
                CGenerator& generator = m_generators.Add(bLeaf ? m_leafTemplate : m_template, nLevel);
                generator.SetName(szName);
                return generator;
            }
            // A link the model owns, added as it stands (no cycle check), as a damaged file could hold it.
            void Link(CGenerator& parent, CGenerator& child)
            {
                auto* pLink = new CLink();
                pLink->SetSource(&parent);
                pLink->SetTarget(&child);
                m_model.m_vecLinks.push_back(pLink);
            }
            std::vector<std::string> ListNames() const
            {
                std::vector<std::string> vecNames;
                for (const CGenerator* pGenerator : m_model.m_vecGenerators)
                    vecNames.push_back(pGenerator->GetName());
                return vecNames;
            }
        protected:
            CGenerationEditor& Editor()
            {
                if (!m_pEditor)
                    m_pEditor = std::make_unique<CGenerationEditor>();
                return *m_pEditor;
            }

            CTempFolder m_folder;
            CTreeModel m_model;
            CScriptedNode m_template{"template"};
            CScriptedNode m_leafTemplate{"leaf"};
            CTestGeneratorList m_generators{m_model};
            std::unique_ptr<CGenerationEditor> m_pEditor;
            std::vector<CGenerator*> m_vecModelGenerators;
    };

    void ExpectBounds(const CGenerationEditor& editor, float x0, float y0, float x1, float y1)
    {
        EXPECT_NEAR(editor.m_boxGraph[0], x0, 1e-4f);
        EXPECT_NEAR(editor.m_boxGraph[1], y0, 1e-4f);
        EXPECT_NEAR(editor.m_boxGraph[2], x1, 1e-4f);
        EXPECT_NEAR(editor.m_boxGraph[3], y1, 1e-4f);
    }
}

TEST_F(GenerationEditorLayoutTest, SettingsNewerKeysDecideAndZeroWidthKeepsTheView)
{
    {
        CGenerationEditor editor;
        EXPECT_FALSE(CGenerationEditor::s_bLandscape);
        EXPECT_TRUE(CGenerationEditor::s_bAutoOrient);
        EXPECT_TRUE(CGenerationEditor::s_bShowAllNames);
        EXPECT_FALSE(CGenerationEditor::s_bCompact);
        EXPECT_EQ(editor.m_nTimes, 0);
        EXPECT_EQ(editor.GetClassName(), "GenerationEditor");
        EXPECT_EQ(editor.GetName(), "Generation Editor");
        EXPECT_EQ(editor.m_fAnimFraction, 1.0f);
        EXPECT_TRUE(editor.m_bFitPending);
        EXPECT_NE(editor.m_pColorDialog, nullptr);

        editor.Resize(400, 300);
        const SGridRect before = editor.m_cGrid.GetDef()->m_cView;
        editor.Resize(0, 300);
        EXPECT_EQ(editor.m_cGrid.GetDef()->m_cView, before);
        // A wider window widens the view about its centre, keeping its height.
        editor.Resize(800, 300);
        const SGridRect wide = editor.m_cGrid.GetDef()->m_cView;
        EXPECT_NEAR(wide.y1 - wide.y0, before.y1 - before.y0, 1e-3f);
        EXPECT_NEAR((wide.x1 - wide.x0) / (wide.y1 - wide.y0), 800.0f / 300.0f, 1e-3f);
        EXPECT_NEAR(wide.x0 + wide.x1, before.x0 + before.x1, 1e-3f);
    }
    for (const bool bNewer : {false, true})
    {
        QSettings settings;
        settings.setValue("preferences/generation_editor_landscape", !bNewer);
        settings.setValue("preferences/gen_ed_landscape", bNewer);
        settings.setValue("preferences/generation_editor_auto_landscape", bNewer);
        settings.setValue("preferences/gen_ed_auto_orient", !bNewer);
        settings.setValue("preferences/gen_ed_show_all_names", false);
        settings.setValue("preferences/gen_ed_compact", true);
        settings.setValue("preferences/gen_ed_times", 3);
        settings.sync();
        CGenerationEditor editor;
        EXPECT_EQ(CGenerationEditor::s_bLandscape, bNewer);
        EXPECT_EQ(CGenerationEditor::s_bAutoOrient, !bNewer);
        EXPECT_FALSE(CGenerationEditor::s_bShowAllNames);
        EXPECT_TRUE(CGenerationEditor::s_bCompact);
        EXPECT_EQ(editor.m_nTimes, 3);
    }
}

// Each case builds a graph, lays it out in one style and names the expected targets.
struct SLayoutCase
{
        const char* m_szName;
        bool m_bCompact;
        std::function<void(GenerationEditorLayoutTest&)> m_fnBuild;
        std::map<std::string, OxaVec2> m_mapTargets;
        float m_box[4]; // expected graph bounds; all zero: not checked
        int m_nStartNodeReports; // start-node messages expected
};

TEST_F(GenerationEditorLayoutTest, LayoutTable)
{
    const auto rootOnly = [](GenerationEditorLayoutTest& t) { t.Add("Tree", 0); };
    const auto leafChildren = [](int nChildren)
    {
        return [nChildren](GenerationEditorLayoutTest& t)
        {
            CGenerator& root = t.Add("Tree", 0);
            for (int i = 0; i < nChildren; ++i)
                t.Link(root, t.Add(("c" + std::to_string(i)).c_str(), 1, true));
        };
    };
    const std::vector<SLayoutCase> vecCases = {
        {"root only, standard", false, rootOnly, {{"Tree", OxaVec2(0, 0)}}, {-3.23f, -3.23f, 3.23f, 3.23f}, 0},
        {"root only, compact", true, rootOnly, {{"Tree", OxaVec2(0, 0)}}, {-3.23f, -4.15f, 3.23f, 4.3f}, 0},
        {"no generators", false, [](GenerationEditorLayoutTest&) {}, {}, {-11.5f, -3.23f, 11.5f, 4.65f}, 0},
        {"two leaf children", false, leafChildren(2),
         {{"Tree", OxaVec2(0, 0)}, {"c0", OxaVec2(-4, 4)}, {"c1", OxaVec2(0, 4)}},
         {-5.5f, -3.23f, 3.23f, 6.15f}, 0},
        {"three leaf children", false, leafChildren(3),
         {{"Tree", OxaVec2(0, 0)}, {"c0", OxaVec2(-4, 4)}, {"c1", OxaVec2(0, 4)}, {"c2", OxaVec2(4, 4)}},
         {-5.5f, -3.23f, 5.5f, 6.15f}, 0},
        // The spreading pass moves the children left, the root is centred again over them (truncating) and the
        // whole forest shifts so that the root sits at 0.
        {"four leaf children", false, leafChildren(4),
         {{"Tree", OxaVec2(0, 0)}, {"c0", OxaVec2(-4, 4)}, {"c1", OxaVec2(0, 4)}, {"c2", OxaVec2(4, 4)},
          {"c3", OxaVec2(8, 4)}},
         {}, 0},
        {"three on level 1, compact", true, leafChildren(3),
         {{"Tree", OxaVec2(0, 0)}, {"c0", OxaVec2(-4, 4)}, {"c1", OxaVec2(0, 4)}, {"c2", OxaVec2(4, 4)}},
         {-7.0f, -4.15f, 7.0f, 8.3f}, 0},
        {"a child two levels down gets a filler", false,
         [](GenerationEditorLayoutTest& t)
         {
             CGenerator& root = t.Add("Tree", 0);
             CGenerator& near = t.Add("near", 1);
             t.Link(root, near);
             t.Link(near, t.Add("below", 2));
             t.Link(root, t.Add("far", 3));
         },
         {{"Tree", OxaVec2(0, 0)}, {"near", OxaVec2(-4, 4)}, {"below", OxaVec2(-4, 8)}, {"far", OxaVec2(0, 12)}},
         {}, 0},
        // The link from the root to a level-2 child passes a filler on level 1, which keeps a column there
        // between the two level-1 boxes.
        {"a filler takes a column", false,
         [](GenerationEditorLayoutTest& t)
         {
             CGenerator& root = t.Add("Tree", 0);
             t.Link(root, t.Add("left", 1));
             t.Link(root, t.Add("far", 2));
             t.Link(root, t.Add("right", 1));
         },
         {{"Tree", OxaVec2(0, 0)}, {"left", OxaVec2(-4, 4)}, {"far", OxaVec2(0, 8)}, {"right", OxaVec2(4, 4)}},
         {}, 0},
        {"subtrees side by side", false,
         [](GenerationEditorLayoutTest& t)
         {
             CGenerator& root = t.Add("Tree", 0);
             CGenerator& a = t.Add("a", 1);
             CGenerator& b = t.Add("b", 1);
             t.Link(root, a);
             t.Link(root, b);
             t.Link(a, t.Add("a0", 2));
             t.Link(a, t.Add("a1", 2));
             t.Link(b, t.Add("b0", 2));
             t.Link(b, t.Add("b1", 2));
         },
         {}, {}, 0},
        {"two roots", false,
         [](GenerationEditorLayoutTest& t)
         {
             t.Add("Tree", 0);
             t.Add("Other", 0);
         },
         {}, {}, 1},
        {"two roots, compact", true,
         [](GenerationEditorLayoutTest& t)
         {
             t.Add("Tree", 0);
             t.Add("Other", 0);
         },
         {}, {}, 2},
    };
    for (const SLayoutCase& layoutCase : vecCases)
    {
        SCOPED_TRACE(layoutCase.m_szName);
        ClearGraph();
        m_sysApp.Clear();
        CGenerationEditor::s_bCompact = layoutCase.m_bCompact;
        layoutCase.m_fnBuild(*this);
        Editor().SetModel(&m_model);

        for (const CGenerator* pGenerator : m_model.m_vecGenerators)
        {
            const auto it = layoutCase.m_mapTargets.find(pGenerator->GetName());
            if (it == layoutCase.m_mapTargets.end())
                continue;
            EXPECT_EQ(pGenerator->m_vecCollapseTarget, it->second) << pGenerator->GetName();
        }
        if (layoutCase.m_box[0] != 0.0f || layoutCase.m_box[2] != 0.0f)
            ExpectBounds(Editor(), layoutCase.m_box[0], layoutCase.m_box[1], layoutCase.m_box[2], layoutCase.m_box[3]);

        // No two boxes (2 x 2 about their targets) overlap, and every box lies inside the graph bounds.
        const std::vector<CGenerator*>& vecList = m_model.m_vecGenerators;
        for (size_t i = 0; i < vecList.size(); ++i)
        {
            const OxaVec2 a = vecList[i]->m_vecCollapseTarget;
            EXPECT_LE(Editor().m_boxGraph[0], a.x - 1.0f);
            EXPECT_GE(Editor().m_boxGraph[2], a.x + 1.0f);
            EXPECT_LE(Editor().m_boxGraph[1], a.y - 1.0f);
            EXPECT_GE(Editor().m_boxGraph[3], a.y + 1.0f);
            for (size_t j = i + 1; j < vecList.size(); ++j)
            {
                const OxaVec2 b = vecList[j]->m_vecCollapseTarget;
                EXPECT_TRUE(std::abs(a.x - b.x) >= 2.0f || std::abs(a.y - b.y) >= 2.0f)
                    << vecList[i]->GetName() << " and " << vecList[j]->GetName();
            }
        }
        // Order values count on over the levels, left to right within each.
        std::vector<const CGenerator*> vecByOrder(vecList.begin(), vecList.end());
        std::sort(vecByOrder.begin(), vecByOrder.end(),
                  [](const CGenerator* a, const CGenerator* b) { return a->m_nOrderValue < b->m_nOrderValue; });
        for (size_t i = 0; i < vecByOrder.size(); ++i)
        {
            EXPECT_EQ(vecByOrder[i]->m_nOrderValue, static_cast<int>(i));
            if (i > 0)
            {
                const CGenerator* pPrevious = vecByOrder[i - 1];
                EXPECT_TRUE(pPrevious->GetLevel() < vecByOrder[i]->GetLevel() ||
                            (pPrevious->GetLevel() == vecByOrder[i]->GetLevel() &&
                             pPrevious->m_vecCollapseTarget.x <= vecByOrder[i]->m_vecCollapseTarget.x));
            }
        }
        int nReports = 0;
        for (const std::string& strPrint : m_sysApp.GetPrints())
            if (strPrint == "<error>Failure to find exactly one start node (found 2).\n")
                ++nReports;
        EXPECT_EQ(nReports, layoutCase.m_nStartNodeReports);
    }
}

TEST_F(GenerationEditorLayoutTest, OrderValuesAndLeafOnlyFlags)
{
    CGenerator& root = Add("Tree", 0);
    CGenerator& branch = Add("Branches", 1);
    CGenerator& leaves = Add("Leaves", 2, true);
    CGenerator& twigs = Add("Twigs", 1);
    Link(root, branch);
    Link(branch, leaves);
    Link(root, twigs);
    m_model.m_bRecomputePending = false;
    root.m_nOrderValue = 7;
    const int nRedrawAlls = m_sysApp.GetRedrawAllCount();
    Editor().SetModel(&m_model);
    EXPECT_EQ(root.m_nOrderValue, 0);
    EXPECT_EQ(branch.m_nOrderValue, 1);
    EXPECT_EQ(twigs.m_nOrderValue, 2);
    EXPECT_EQ(leaves.m_nOrderValue, 3);
    EXPECT_TRUE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedrawAlls + 1);
    EXPECT_TRUE(branch.m_bLeafOnlyBelow);
    EXPECT_TRUE(twigs.m_bLeafOnlyBelow); // nothing below
    EXPECT_TRUE(leaves.m_bLeafOnlyBelow);
    EXPECT_FALSE(root.m_bLeafOnlyBelow);
    EXPECT_TRUE(root.m_bHasDescendants);

    // Unchanged order values: no recompute.
    m_model.m_bRecomputePending = false;
    Editor().LayoutGraph();
    EXPECT_FALSE(m_model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedrawAlls + 1);

    // A collapsed subtree is left out of the layout but keeps its order value.
    leaves.m_bHiddenByCollapse = true;
    leaves.m_vecCollapseTarget = OxaVec2(100.0f, 100.0f);
    Editor().LayoutGraph();
    EXPECT_EQ(leaves.m_vecCollapseTarget, OxaVec2(100.0f, 100.0f));
    EXPECT_EQ(leaves.m_nOrderValue, 3);
}

TEST_F(GenerationEditorLayoutTest, ArrangementOrdersTheListBreadthFirst)
{
    CGenerator& c = Add("C", 0);
    CGenerator& d = Add("D", 0);
    CGenerator& a = Add("A", 0);
    CGenerator& root = Add("Tree", 0);
    CGenerator& b = Add("B", 0);
    Link(root, b);
    Link(root, a);
    Link(a, c);
    Link(b, d);
    Editor().SetModel(&m_model);
    m_sysApp.Clear();
    Editor().SlotArrangeGenerators();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"B", "A", "Tree", "D", "C"}));
    EXPECT_EQ(root.GetLevel(), 0);
    EXPECT_EQ(a.GetLevel(), 1);
    EXPECT_EQ(b.GetLevel(), 1);
    EXPECT_EQ(c.GetLevel(), 2);
    EXPECT_EQ(d.GetLevel(), 2);
    EXPECT_EQ(b.m_vecCollapseTarget.x < a.m_vecCollapseTarget.x, true);
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(0,0)"), 1);

    // Level 1 goes by the parents' list positions.
    ClearGraph();
    CGenerator& first = Add("First", 0);
    CGenerator& second = Add("Second", 0);
    CGenerator& underSecond = Add("under second", 0);
    CGenerator& underFirst = Add("under first", 0);
    Link(second, underSecond);
    Link(first, underFirst);
    Editor().SlotArrangeGenerators();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"under first", "under second", "First", "Second"}));
    EXPECT_EQ(underFirst.GetLevel(), 1);
}

TEST_F(GenerationEditorLayoutTest, ArrangementListsEveryGeneratorOnceWhateverTheLinks)
{
    // A generator under two parents.
    CGenerator& root = Add("Tree", 0);
    CGenerator& a = Add("A", 1);
    CGenerator& b = Add("B", 1);
    CGenerator& shared = Add("Shared", 2);
    Link(root, a);
    Link(root, b);
    Link(a, shared);
    Link(b, shared);
    // Two generators linked into each other, reached from nowhere.
    CGenerator& x = Add("X", 3);
    CGenerator& y = Add("Y", 4);
    Link(x, y);
    Link(y, x);
    Editor().SetModel(&m_model);
    Editor().SlotArrangeGenerators();
    std::vector<std::string> vecNames = ListNames();
    ASSERT_EQ(vecNames.size(), 6u);
    std::sort(vecNames.begin(), vecNames.end());
    EXPECT_EQ(vecNames, (std::vector<std::string>{"A", "B", "Shared", "Tree", "X", "Y"}));
    // The unreached pair keeps its order after the reached generators.
    EXPECT_EQ(ListNames()[4], "X");
    EXPECT_EQ(ListNames()[5], "Y");
    EXPECT_EQ(shared.GetLevel(), 2);
    EXPECT_FALSE(x.m_bLeafOnlyBelow);
}

TEST_F(GenerationEditorLayoutTest, BoxAnimationEasesOutOverAFifthOfASecond)
{
    CGenerator& root = Add("Tree", 0);
    Link(root, Add("A", 1));
    Editor().SetModel(&m_model);
    m_sysApp.SetElapsedSeconds(10.0f);
    Editor().SlotArrangeGenerators();
    EXPECT_EQ(Editor().m_fAnimFraction, 0.0f);
    // A layout alone keeps the running animation.
    m_sysApp.SetElapsedSeconds(10.05f);
    Editor().LayoutGraph();
    EXPECT_EQ(Editor().m_fAnimFraction, 0.0f);
    EXPECT_NEAR(Editor().m_dAnimEnd, 10.2, 1e-5);

    m_sysApp.SetElapsedSeconds(10.1f);
    EXPECT_TRUE(Editor().IsAnimating());
    EXPECT_NEAR(Editor().m_fAnimFraction, 0.75f, 1e-3f);
    m_sysApp.Clear();
    m_sysApp.SetElapsedSeconds(10.25f);
    EXPECT_FALSE(Editor().IsAnimating());
    EXPECT_EQ(Editor().m_fAnimFraction, 1.0f);
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(0,0)"), 1);
    EXPECT_FALSE(Editor().IsAnimating());
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(0,0)"), 1);
}

TEST_F(GenerationEditorLayoutTest, ZoomAllFitsTheGraphInEitherOrientation)
{
    CGenerator& root = Add("Tree", 0);
    Link(root, Add("A", 1));
    Link(root, Add("B", 1));
    Editor().Resize(300, 300);
    Editor().SetModel(&m_model);
    const float* box = Editor().m_boxGraph;
    for (const bool bLandscape : {false, true})
    {
        SCOPED_TRACE(bLandscape);
        CGenerationEditor::s_bLandscape = bLandscape;
        Editor().ZoomAll();
        const SGridRect view = Editor().m_cGrid.GetDef()->m_cView;
        const float x0 = bLandscape ? box[1] : box[0], x1 = bLandscape ? box[3] : box[2];
        const float y0 = bLandscape ? -box[2] : box[1], y1 = bLandscape ? -box[0] : box[3];
        EXPECT_LT(view.x0, x0);
        EXPECT_GT(view.x1, x1);
        EXPECT_LT(view.y0, y0);
        EXPECT_GT(view.y1, y1);
        // Tight on the longer side: the margin is ten pixels.
        const float fLonger = std::max(x1 - x0, y1 - y0);
        EXPECT_LT(std::max(view.x1 - view.x0, view.y1 - view.y0), fLonger * 1.2f);
    }
}

TEST_F(GenerationEditorLayoutTest, RandomTreesKeepTheirBoxesApartAndParentsBelowTheirChildren)
{
    std::mt19937 random(2026u);
    for (int nTree = 0; nTree < 40; ++nTree)
    {
        SCOPED_TRACE(nTree);
        ClearGraph();
        CGenerationEditor::s_bCompact = nTree % 4 == 3;
        std::vector<CGenerator*> vecAdded{&Add("Tree", 0)};
        const int nCount = 2 + static_cast<int>(random() % 18);
        for (int i = 1; i < nCount; ++i)
        {
            CGenerator* pParent = vecAdded[random() % vecAdded.size()];
            // Now and then a link skips a level.
            const int nLevel = pParent->GetLevel() + 1 + (random() % 5 == 0 ? 1 : 0);
            CGenerator& child = Add(("g" + std::to_string(i)).c_str(), nLevel);
            Link(*pParent, child);
            vecAdded.push_back(&child);
        }
        Editor().SetModel(&m_model);
        const std::vector<CGenerator*>& vecList = m_model.m_vecGenerators;
        for (size_t i = 0; i < vecList.size(); ++i)
        {
            const OxaVec2 a = vecList[i]->m_vecCollapseTarget;
            EXPECT_EQ(a.y, 4.0f * static_cast<float>(vecList[i]->GetLevel()));
            for (size_t j = i + 1; j < vecList.size(); ++j)
            {
                const OxaVec2 b = vecList[j]->m_vecCollapseTarget;
                EXPECT_TRUE(std::abs(a.x - b.x) >= 2.0f || std::abs(a.y - b.y) >= 2.0f)
                    << vecList[i]->GetName() << " and " << vecList[j]->GetName();
            }
        }
        EXPECT_EQ(vecAdded.front()->m_vecCollapseTarget.x, 0.0f);
    }
}
