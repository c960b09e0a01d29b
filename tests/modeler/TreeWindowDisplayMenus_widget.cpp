// The tree window's display menus and toggles as a user meets them: the draw flags of the show menu, the selection
// style, the background, collision and shade-pruning menus, and duplicating the selection.
#include "MenuScript.h"
#include "RecordingSysApp.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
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
