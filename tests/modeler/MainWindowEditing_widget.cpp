// The main window's services for the editors on a real display with a tree open: deselecting and selecting
// everything of the active tree window (also from the generation editor), its edit modes, the panes following
// the selection, the keys held down and the rename dialog.
#include "MainWindowTestKit.h"

#include "forces/Axis.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/RenameDialog.h"
#include "nodes/core/NodeManipulator.h"
#include "property_pane/PropertyBar.h"
#include "render/Light.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace
{
class MainWindowEditingTest : public MainWindowShellTest
{
    protected:
        // The main window with one tree (Trunk with Leaves below it) open and the idle steps run.
        CTreeWindow& OpenTree()
        {
            Build();
            m_pWindow = Open(SaveModel("editing.gvm", "Trunk", true));
            EXPECT_NE(m_pWindow, nullptr);
            Settle();
            return *m_pWindow;
        }
        CTreeModel& Model() { return m_pWindow->GetTreeModel(); }
        CGenerator& Named(const std::string& strName)
        {
            for (CGenerator* pGenerator : Model().m_vecGenerators)
                if (pGenerator->GetName() == strName)
                    return *pGenerator;
            ADD_FAILURE() << "no generator " << strName;
            return *Model().m_vecGenerators.front();
        }
        // Lets the idle timer run (it follows requests after a millisecond).
        static void Settle() { QTest::qWait(30); }
        int EditMode() const { return m_pWindow->GetNodeManipulator()->m_eEditMode; }
        // The property pane's selection once the idle step after fnAction has handed it a new one. The pane
        // holds a marker meanwhile (the model, which no test here selects), so that an unchanged selection
        // tells a refresh that never came.
        std::vector<OxaPropertyContainer*> PaneAfter(const std::function<void()>& fnAction)
        {
            CPropertyBar* pPane = m_pMain->GetPropertyBar();
            const std::vector<OxaPropertyContainer*> vecMarker{&Model()};
            pPane->m_vecSelection = vecMarker;
            fnAction();
            EXPECT_TRUE(QTest::qWaitFor([&]() { return pPane->m_vecSelection != vecMarker; }, 3000));
            return pPane->m_vecSelection;
        }

        // Runs the rename dialog from fnOpen, seen and answered by fnAnswer as soon as it shows; answers the
        // dialog's title ("" when none showed).
        QString RunRename(const std::function<void()>& fnOpen, const std::function<void(CRenameDialog&)>& fnAnswer)
        {
            QString strTitle;
            QTimer timer;
            timer.setInterval(0);
            QObject::connect(&timer, &QTimer::timeout, [&]() {
                if (auto* pDialog = qobject_cast<CRenameDialog*>(QApplication::activeModalWidget()))
                {
                    timer.stop();
                    strTitle = pDialog->windowTitle();
                    fnAnswer(*pDialog);
                    // A test that answered nothing leaves the dialog open: it is closed so that nothing waits.
                    if (pDialog->isVisible())
                        pDialog->reject();
                }
            });
            timer.start();
            fnOpen();
            timer.stop();
            return strTitle;
        }
        static void TypeAndAccept(CRenameDialog& dialog, const QString& strName)
        {
            dialog.m_pNameEdit->selectAll();
            QTest::keyClicks(dialog.m_pNameEdit, strName);
            QTest::mouseClick(dialog.m_pButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }

        CTreeWindow* m_pWindow = nullptr;
};
} // namespace

TEST_F(MainWindowEditingTest, SelectAllReachesTheLightTheModelAndTheWindowAndThePanesFollow)
{
    CTreeWindow& window = OpenTree();
    CTreeModel& model = Model();
    ASSERT_NE(model.m_pLight, nullptr);
    ASSERT_NE(model.m_pAxis, nullptr);
    Named("Trunk").SetSelected(true);
    model.m_pLight->SetSelected(true);
    model.m_pAxis->SetSelected(true);
    static_cast<OxaDisplaySystem&>(window).SetSelected(true);

    EXPECT_TRUE(PaneAfter([]() { g_pSysApp->SelectAll(false); }).empty());
    EXPECT_FALSE(Named("Trunk").IsSelected());
    EXPECT_FALSE(model.m_pLight->IsSelected());
    EXPECT_FALSE(model.m_pAxis->IsSelected());
    EXPECT_FALSE(static_cast<OxaDisplaySystem&>(window).IsSelected());

    const std::vector<OxaPropertyContainer*> vecShown = PaneAfter([]() { g_pSysApp->SelectAll(true); });
    EXPECT_TRUE(Named("Trunk").IsSelected());
    EXPECT_TRUE(Named("Leaves").IsSelected());
    EXPECT_TRUE(model.m_pAxis->IsSelected());
    // Selecting everything still hands the pane the objects, not the window's own properties.
    EXPECT_FALSE(static_cast<OxaDisplaySystem&>(window).IsSelected());
    EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), &Named("Leaves")), vecShown.end());
    EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), model.m_pAxis), vecShown.end());
}

TEST_F(MainWindowEditingTest, TheGenerationEditorDeselectsThroughTheMainWindow)
{
    OpenTree();
    CGenerationEditor* pEditor = m_pMain->GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    ASSERT_EQ(pEditor->GetModel(), &Model());
    Named("Trunk").SetSelected(true);
    Named("Leaves").SetSelected(true);
    Model().m_pAxis->SetSelected(true);
    // Ctrl+D copies the selected generators below their parents and selects the copies alone; the axis is
    // deselected with the rest, which only the main window's deselection reaches.
    QKeyEvent duplicate(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    const std::vector<OxaPropertyContainer*> vecShown = PaneAfter([&]() { pEditor->KeyPress(&duplicate); });
    EXPECT_FALSE(Model().m_pAxis->IsSelected());
    EXPECT_FALSE(Named("Trunk").IsSelected());
    std::vector<CGenerator*> vecSelected;
    Model().GetSelectedGenerators(vecSelected);
    EXPECT_FALSE(vecSelected.empty());
    // The pane shows the copies (with their links), not the originals.
    for (CGenerator* pCopy : vecSelected)
        EXPECT_NE(std::find(vecShown.begin(), vecShown.end(), pCopy), vecShown.end());
    EXPECT_EQ(std::find(vecShown.begin(), vecShown.end(), &Named("Trunk")), vecShown.end());
}

TEST_F(MainWindowEditingTest, EditModesSwitchTheActiveTreeWindow)
{
    OpenTree();
    Named("Trunk").SetSelected(true);
    g_pSysApp->EnterNodeEditMode();
    EXPECT_EQ(EditMode(), 1);
    EXPECT_EQ(g_pSysApp->GetEditMode(), 1);
    // The node under edit is the trunk's first node, when the tree has been computed into nodes.
    if (CNode* pEditNode = Model().m_pEditNode)
    {
        EXPECT_EQ(pEditNode->GetGenerator(), &Named("Trunk"));
    }

    Named("Trunk").SetSelected(false);
    g_pSysApp->EnterGeneratorEditMode();
    EXPECT_EQ(EditMode(), 0);
    EXPECT_EQ(g_pSysApp->GetEditMode(), 0);
    // Back in generator editing the node under edit's generator is selected again.
    if (Model().m_pEditNode != nullptr)
    {
        EXPECT_TRUE(Named("Trunk").IsSelected());
    }

    struct SModeCase
    {
            int nAsked;
            int nResult;
    };
    for (const SModeCase& c : {SModeCase{2, 2}, {1, 1}, {0, 0}, {7, 0}, {-1, 0}, {1, 1}, {1, 1}, {2, 2}, {0, 0}})
    {
        g_pSysApp->SetEditMode(c.nAsked, 0.0f);
        EXPECT_EQ(EditMode(), c.nResult) << "asked " << c.nAsked;
    }
    // While the ribbon updates its edit buttons the commands change nothing.
    m_pWindow->m_bUpdatingEditButtons = true;
    g_pSysApp->SetEditMode(1, 0.0f);
    g_pSysApp->EnterNodeEditMode();
    EXPECT_EQ(EditMode(), 0);
    m_pWindow->m_bUpdatingEditButtons = false;
}

TEST_F(MainWindowEditingTest, ActivateTreeWindowShowsTheSelectionAndMakesTheWindowCurrent)
{
    CTreeWindow& first = OpenTree();
    Named("Leaves").SetSelected(true);
    EXPECT_EQ(PaneAfter([]() { g_pSysApp->ActivateTreeWindow(nullptr); }),
              (std::vector<OxaPropertyContainer*>{&Named("Leaves")}));

    // Nothing selected but the window: the pane shows the window's properties.
    g_pSysApp->SelectAll(false);
    static_cast<OxaDisplaySystem&>(first).SetSelected(true);
    EXPECT_EQ(PaneAfter([]() { g_pSysApp->ActivateTreeWindow(nullptr); }),
              (std::vector<OxaPropertyContainer*>{static_cast<OxaDisplaySystem*>(&first)}));

    CTreeWindow* pSecond = Open(SaveModel("second.gvm", "Stem"));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_EQ(m_pMain->FindActiveTreeWindow(false), pSecond);
    EXPECT_EQ(PaneAfter([&]() { g_pSysApp->ActivateTreeWindow(&first); }),
              (std::vector<OxaPropertyContainer*>{static_cast<OxaDisplaySystem*>(&first)}));
    EXPECT_EQ(m_pMain->FindActiveTreeWindow(false), &first);
}

// The wind type every caller of the application services sees is that of the current tab's model, read when
// asked: 9 without a tree window, the sample's own type from its file, and the next tab's when it becomes current.
TEST_F(MainWindowEditingTest, TheActiveWindTypeIsTheCurrentTreeModels)
{
    Build();
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 9);

    const QString strSample = QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm";
    CTreeWindow* pSample = Open(strSample);
    ASSERT_NE(pSample, nullptr);
    EXPECT_EQ(pSample->GetModel().m_sWindConfig.Type, 7);
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 7);

    CTreeWindow* pSecond = Open(SaveModel("second.gvm"));
    ASSERT_NE(pSecond, nullptr);
    pSecond->GetModel().m_sWindConfig.Type = 6;
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 6);
    g_pSysApp->ActivateTreeWindow(pSample);
    ASSERT_EQ(m_pMain->FindActiveTreeWindow(false), pSample);
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 7);
    pSample->GetModel().m_sWindConfig.Type = 2;
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 2);

    // The tabs closed with their close buttons (unsaved changes not kept): the one left, then no tree window.
    m_listAnswers = {MessageBoxFlags::c_nNo, MessageBoxFlags::c_nNo};
    m_pMain->SlotCloseTab(0);
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 6);
    m_pMain->SlotCloseTab(0);
    ASSERT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(g_pSysApp->GetActiveWindType(), 9);
}

TEST_F(MainWindowEditingTest, KeyStateAnswersTheKeysHeldInUpperCase)
{
    MainWindow& window = Build();
    EXPECT_FALSE(window.KeyState(' '));
    QTest::keyPress(&window, Qt::Key_Space);
    EXPECT_TRUE(window.KeyState(' '));
    EXPECT_TRUE(g_pSysApp->IsSpaceDown());
    EXPECT_FALSE(window.KeyState('W'));
    QTest::keyPress(&window, Qt::Key_W);
    EXPECT_TRUE(window.KeyState('w'));
    EXPECT_TRUE(window.KeyState('W'));
    QTest::keyRelease(&window, Qt::Key_Space);
    EXPECT_FALSE(window.KeyState(' '));
    EXPECT_TRUE(window.KeyState('W'));
    QTest::keyRelease(&window, Qt::Key_W);
    EXPECT_FALSE(window.KeyState('w'));
}

TEST_F(MainWindowEditingTest, TheRenameDialogRenamesTheSelection)
{
    CTreeWindow& window = OpenTree();
    CGenerationEditor* pEditor = m_pMain->GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    Named("Trunk").SetSelected(true);
    // F2 in the generation editor asks for the name, starting from the current one.
    QString strOffered;
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(RunRename([&]() { pEditor->KeyPress(&f2); },
                        [&](CRenameDialog& dialog) {
                            strOffered = dialog.m_pNameEdit->text();
                            TypeAndAccept(dialog, "Stem");
                        }),
              "Rename");
    EXPECT_EQ(strOffered, "Trunk");
    CGenerator& stem = Named("Stem");
    EXPECT_TRUE(stem.IsSelected());
    EXPECT_EQ(CTreeDocument::GetNewestLabel(window.GetUndoStack()), "rename");

    // Cancel and a blank name change nothing.
    EXPECT_EQ(RunRename([]() { g_pSysApp->RenameDialog(); },
                        [](CRenameDialog& dialog) {
                            QTest::keyClicks(dialog.m_pNameEdit, "Other");
                            QTest::mouseClick(dialog.m_pButtons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                        }),
              "Rename");
    bool bOkEnabled = true;
    RunRename([]() { g_pSysApp->RenameDialog(); },
              [&](CRenameDialog& dialog) {
                  dialog.m_pNameEdit->setText("   ");
                  bOkEnabled = dialog.m_pButtons->button(QDialogButtonBox::Ok)->isEnabled();
                  QTest::keyClick(dialog.m_pNameEdit, Qt::Key_Return);
              });
    EXPECT_FALSE(bOkEnabled);
    EXPECT_EQ(stem.GetName(), "Stem");

    // Several selected objects all take the name.
    Named("Leaves").SetSelected(true);
    EXPECT_EQ(RunRename([]() { g_pSysApp->RenameDialog(); },
                        [](CRenameDialog& dialog) { TypeAndAccept(dialog, "Part"); }),
              "Rename (multiple)");
    EXPECT_EQ(stem.GetName(), "Part");
    int nParts = 0;
    for (CGenerator* pGenerator : Model().m_vecGenerators)
        nParts += pGenerator->GetName() == "Part" ? 1 : 0;
    EXPECT_EQ(nParts, 2);

    // Nothing selected: no dialog.
    g_pSysApp->SelectAll(false);
    EXPECT_EQ(RunRename([]() { g_pSysApp->RenameDialog(); }, [](CRenameDialog&) {}), "");
}
