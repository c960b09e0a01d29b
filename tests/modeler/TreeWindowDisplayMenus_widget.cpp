// The tree window's display menus and toggles as a user meets them: the draw flags of the show menu, the selection
// style, the background, collision and shade-pruning menus, and duplicating the selection.
#include "MenuScript.h"
#include "RecordingSysApp.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ViewPreferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace menu_script;

namespace
{
// A node type that can be drawn by hand, with a straight spine of its own.
class CDrawableNode : public CScriptedNode
{
    public:
        using CScriptedNode::CScriptedNode;
        bool SupportsHandDrawing() const override { return true; }
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override
        {
            vecPoints = {OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 3.0f), OxaVec3(0.0f, 0.0f, 6.0f)};
        }
};

class TreeWindowDisplayMenusTest : public ::testing::Test
{
    protected:
        CTreeModel& Model() { return m_window.GetTreeModel(); }
        // The ribbon's "Leaves" action as the window's widgets make it.
        QAction* AddLeavesAction()
        {
            auto* pAction = new QAction(QStringLiteral("Leaves\t1"), &m_window);
            pAction->setCheckable(true);
            pAction->setData(0x3);
            QObject::connect(pAction, SIGNAL(triggered()), &m_window, SLOT(SlotToggleDrawFlag()));
            m_window.m_vecDrawFlagActions.push_back(pAction);
            return pAction;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CDrawableNode m_drawableType{"drawable"}; // outlives the model's generators
        CTreeWindow m_window;
};
} // namespace

TEST_F(TreeWindowDisplayMenusTest, LeavesTogglesBothLeafBitsAndShowsCheckedWithEitherSet)
{
    QAction* pLeaves = AddLeavesAction();
    // The geometry categories live in the draw mask, the overlay switches in the draw flags.
    Model().m_uiDrawMask = 0x1 | 0x4;
    Model().m_uiDrawFlags = 0;
    m_window.m_nRestoreExtras = 32;

    auto pScript = ScriptNextMenu({});
    m_window.SlotNewShowMenu();
    ASSERT_TRUE(pScript->m_bOpened);
    EXPECT_NE(std::find(pScript->m_vecChecked.begin(), pScript->m_vecChecked.end(), "Leaves\t1"),
              pScript->m_vecChecked.end())
        << "one leaf bit of two shows the leaves checked";
    ASSERT_GE(pScript->m_vecEntries.size(), 2u);
    EXPECT_EQ(pScript->m_vecEntries[1], "Leaves\t1") << "after the leading separator, which collapses";

    pScript = ScriptNextMenu({"Leaves\t1"});
    m_window.SlotNewShowMenu();
    EXPECT_EQ(Model().m_uiDrawMask, 0x2u | 0x4u) << "both bits flip together";
    EXPECT_EQ(Model().m_uiDrawFlags, 0u);
    EXPECT_EQ(m_window.m_nRestoreExtras, 0);
    EXPECT_EQ(pLeaves->parent(), &m_window) << "the ribbon's action outlives the menu";

    pScript = ScriptNextMenu({"Normals\tN"});
    m_window.SlotNewShowMenu();
    EXPECT_EQ(Model().m_uiDrawFlags, 0x100u) << "an overlay switch";
    EXPECT_EQ(Model().m_uiDrawMask, 0x2u | 0x4u);
}

TEST_F(TreeWindowDisplayMenusTest, TheSelectionStyleChangesForEveryWindowAndRefreshesOnlyWhenItDiffers)
{
    g_nSelectionStyle = 0;
    Model().m_bSelectionBuffersDirty = false;
    Model().m_bGeometryReady = true;
    auto pScript = ScriptNextMenu({"Outline"});
    m_window.SlotNewSelectionMenu();
    ASSERT_TRUE(pScript->m_bPathFound);
    EXPECT_FALSE(Model().m_bSelectionBuffersDirty || !Model().m_bGeometryReady);
    const int nRedraws = m_sysApp.GetRedrawAllCount();
    EXPECT_GT(nRedraws, 0);

    pScript = ScriptNextMenu({"Wireframe"});
    m_window.SlotNewSelectionMenu();
    EXPECT_EQ(g_nSelectionStyle, 1);
    EXPECT_TRUE(Model().m_bSelectionBuffersDirty && !Model().m_bGeometryReady);
    // The menu shows the current style checked.
    pScript = ScriptNextMenu({});
    m_window.SlotNewSelectionMenu();
    EXPECT_EQ(pScript->m_vecChecked, std::vector<std::string>{"Wireframe"});
    g_nSelectionStyle = 0;
}

TEST_F(TreeWindowDisplayMenusTest, TheBackgroundMenuOffersTheHdriOnlyForALoadedImageWhoseFileExists)
{
    QTemporaryDir folder;
    const QString strImage = folder.path() + "/sky.hdr";
    {
        QFile file(strImage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OxaProperty* pStyle = m_window.GetWindowProperty(CTreeWindow::WP_BACKGROUND_STYLE);
    OxaProperty* pImage = m_window.GetWindowProperty(CTreeWindow::WP_BACKGROUND_IMAGE);
    ASSERT_TRUE(pStyle != nullptr && pImage != nullptr);

    auto pScript = ScriptNextMenu({});
    m_window.ShowBackgroundMenu((folder.path() + "/missing.hdr").toStdString(), 7);
    EXPECT_EQ(pScript->m_vecDisabled, (std::vector<std::string>{"HDRI"}));
    pScript = ScriptNextMenu({});
    m_window.ShowBackgroundMenu(strImage.toStdString(), 0);
    EXPECT_EQ(pScript->m_vecDisabled, (std::vector<std::string>{"HDRI"})) << "no image was loaded";

    pScript = ScriptNextMenu({"HDRI"});
    m_window.ShowBackgroundMenu(strImage.toStdString(), 7);
    EXPECT_EQ(pStyle->GetClampedInt(), 5);
    EXPECT_EQ(pImage->GetString(), strImage.toStdString());

    pScript = ScriptNextMenu({"Ambient"});
    m_window.ShowBackgroundMenu(strImage.toStdString(), 7);
    EXPECT_EQ(pStyle->GetClampedInt(), 0);
}

TEST_F(TreeWindowDisplayMenusTest, AChosenCollisionEntryRecordsItsStepAndRecomputesEvenWhenAlreadySet)
{
    Model().m_eCollisionQuality = 2;
    Model().m_bFullRecompute = false;
    auto pScript = ScriptNextMenu({});
    m_window.SlotCollision();
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty()) << "a cancelled menu records nothing";
    EXPECT_FALSE(Model().m_bFullRecompute);

    pScript = ScriptNextMenu({"Medium quality"});
    m_window.SlotCollision();
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "collision");
    EXPECT_EQ(Model().m_eCollisionQuality, 2);
    EXPECT_TRUE(Model().m_bFullRecompute);

    pScript = ScriptNextMenu({"Cluster plane overlap prevention", "Medium"});
    m_window.SlotCollision();
    EXPECT_FLOAT_EQ(Model().m_fClusterPlaneScale, 0.35f);
    pScript = ScriptNextMenu({"Use spherical test for leaves"});
    const bool bSpherical = Model().m_bSphericalTests;
    m_window.SlotCollision();
    EXPECT_NE(Model().m_bSphericalTests, bSpherical);
    pScript = ScriptNextMenu({"None"});
    m_window.SlotCollision();
    EXPECT_EQ(Model().m_eCollisionQuality, 0);

    // Without collision the overlap and the spherical test are not offered.
    pScript = ScriptNextMenu({});
    m_window.SlotCollision();
    EXPECT_EQ(pScript->m_vecDisabled,
              (std::vector<std::string>{"Cluster plane overlap prevention", "Use spherical test for leaves"}));
}

TEST_F(TreeWindowDisplayMenusTest, ShadePruningIsSwitchedWithItsUndoStep)
{
    Model().m_bShadePruning = false;
    auto pScript = ScriptNextMenu({"Pruning"});
    m_window.SlotShadePruning();
    EXPECT_TRUE(Model().m_bShadePruning);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_strDescription, "shade pruning");
    EXPECT_TRUE(Model().m_bFullRecompute);
}

TEST_F(TreeWindowDisplayMenusTest, DuplicateCopiesTheSelectedGeneratorAndLeavesTheClipboardAlone)
{
    CTreeModel& model = Model();
    CGenerator* pBranch = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
    ASSERT_NE(pBranch, nullptr);
    pBranch->SetName("Twig");
    pBranch->SetSelected(true);
    // Something else on the clipboard first.
    g_xmlGeneratorClipboard.NewDocument("Clipboard", "");
    g_xmlGeneratorClipboard.WriteChildString("Marker", "kept");
    const std::string strBefore = g_xmlGeneratorClipboard.SaveToString();
    const size_t nBefore = model.m_vecGenerators.size();

    m_window.SlotDuplicate();
    EXPECT_EQ(model.m_vecGenerators.size(), nBefore + 1);
    EXPECT_EQ(g_xmlGeneratorClipboard.SaveToString(), strBefore);
    int nTwigs = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        nTwigs += pGenerator != nullptr && pGenerator->GetName() == "Twig";
    EXPECT_EQ(nTwigs, 2);
}

// "Convert to hand drawn" switches every selected node, and only those, between its generated and a drawn spine.
TEST_F(TreeWindowDisplayMenusTest, ConvertToHandDrawnTogglesEachSelectedNode)
{
    CGenerator* pGenerator = CreateGenerator(&Model(), &m_drawableType);
    LinkGenerators(&Model(), Model().FindRootGenerator(), pGenerator);
    std::vector<CDrawableNode*> vecNodes;
    for (int i = 0; i < 3; ++i)
    {
        auto* pNode = new CDrawableNode("instance");
        Model().m_pRootNode->AddChild(pNode);
        pNode->SetGenerator(pGenerator);
        pGenerator->AddNode(pNode);
        vecNodes.push_back(pNode);
    }
    // Nodes are selected one by one in node editing.
    m_sysApp.SetEditMode(1, 0.0f);
    vecNodes[0]->SetSelected(true);
    vecNodes[2]->SetSelected(true);
    Model().m_bRecomputePending = false;

    m_window.SlotConvertToHandDrawn();
    EXPECT_NE(vecNodes[0]->m_pHandDrawn, nullptr);
    EXPECT_EQ(vecNodes[1]->m_pHandDrawn, nullptr);
    EXPECT_NE(vecNodes[2]->m_pHandDrawn, nullptr);
    EXPECT_TRUE(Model().m_bRecomputePending);
    size_t nSteps = 0;
    for (const auto& step : m_sysApp.GetUndoSteps())
        nSteps += step.m_strDescription == "Toggle hand drawn" ? 1 : 0;
    EXPECT_EQ(nSteps, 2u);

    m_window.SlotConvertToHandDrawn();
    for (CDrawableNode* pNode : vecNodes)
        EXPECT_EQ(pNode->m_pHandDrawn, nullptr);
}
