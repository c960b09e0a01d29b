// Saving trees and closing them: the save command and its hand-over to save-as, the model file's extension, a
// write that fails, the question before a tree closes (missing meshes, unsaved changes) and the close of the main
// window with what it stores.
#include "MainWindowTestKit.h"
#include "assets/Assets.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tool_dialogs/MessageBox.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace
{
CGenerator* FindGenerator(CTreeWindow& window, const std::string& strName)
{
    for (CGenerator* pGenerator : window.GetModel().m_vecGenerators)
        if (pGenerator->GetName() == strName)
            return pGenerator;
    return nullptr;
}

bool FailEveryBlock(size_t)
{
    return false;
}

const QString c_strModelFilter = "Grovanith Model Files (*.gvm)";
} // namespace

TEST_F(MainWindowShellTest, SaveWritesTheEditAndClearsTheMark)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    CTreeWindow* pTree = Open(strOak);
    ASSERT_NE(pTree, nullptr);
    CGenerator* pTrunk = FindGenerator(*pTree, "Trunk");
    ASSERT_NE(pTrunk, nullptr);
    pTrunk->SetName("Edited trunk");
    pTree->SetModified(true);
    window.DockingBarsChanged();
    ASSERT_TRUE(SubWindows().front()->isWindowModified());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    QTest::keyClick(window.GetMdiArea(), Qt::Key_S, Qt::ControlModifier);
    const QByteArray aBytes = CTempFolder::ReadFile(strOak);
    ASSERT_GE(aBytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(aBytes[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(aBytes[1]), 0x8b);
    EXPECT_FALSE(pTree->IsModified());
    EXPECT_FALSE(SubWindows().front()->isWindowModified());
    EXPECT_TRUE(m_vecChoices.empty());
    EXPECT_EQ(QSettings().value("recentFileList").toStringList().front(), strOak);

    CTreeWindow* pReopened = Open(strOak);
    ASSERT_NE(pReopened, pTree);
    EXPECT_NE(FindGenerator(*pReopened, "Edited trunk"), nullptr);
    EXPECT_EQ(FindGenerator(*pReopened, "Trunk"), nullptr);
}

TEST_F(MainWindowShellTest, ATreeWithoutAProperFileIsSavedThroughSaveAs)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");

    // Untitled: nothing proposed, so the dialog starts at home; cancelled, nothing is written.
    window.LoadTreeFile(strOak, true, false);
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(SubWindows().front()->windowTitle(), "New Grovanith[*]");
    QSettings().remove("FilterDirectories/" + c_strModelFilter);
    EXPECT_FALSE(window.SlotSave());
    ASSERT_EQ(m_vecChoices.size(), 1u);
    EXPECT_EQ(m_vecChoices[0].m_eChoice, MainWindow::EFileChoice::eSave);
    EXPECT_EQ(m_vecChoices[0].m_strCaption, "Save Grovanith Model File");
    EXPECT_EQ(m_vecChoices[0].m_strFilter, c_strModelFilter);
    EXPECT_EQ(m_vecChoices[0].m_strStart, QDir::homePath());

    // Named in the dialog, the tree is written and takes the name; the save itself still reports false.
    const QString strNew = m_folder.FilePath("trees/new.gvm");
    m_listChosen = {{strNew}};
    EXPECT_FALSE(window.SlotSave());
    EXPECT_TRUE(QFileInfo::exists(strNew));
    EXPECT_EQ(SubWindows().front()->windowTitle(), "new.gvm[*]");
    EXPECT_EQ(TreeWindowOf(SubWindows().front())->GetFilePath(), strNew.toStdString());
    EXPECT_EQ(QSettings().value("FilterDirectories/" + c_strModelFilter).toString(), m_folder.FilePath("trees"));
    // Now it has a proper file: saved in place.
    EXPECT_TRUE(window.SlotSave());
    EXPECT_EQ(m_vecChoices.size(), 2u);

    // An autosave backup is never written in place: no name is proposed, the dialog starts in the folder the
    // model filter remembers.
    const QString strBackup = SaveModel("~oak.gvb");
    const QByteArray aBackup = CTempFolder::ReadFile(strBackup);
    Open(strBackup);
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("elsewhere"));
    QSettings().setValue("FilterDirectories/" + c_strModelFilter, m_folder.FilePath("elsewhere"));
    EXPECT_FALSE(window.SlotSave());
    ASSERT_EQ(m_vecChoices.size(), 3u);
    EXPECT_EQ(m_vecChoices[2].m_strStart, m_folder.FilePath("elsewhere"));
    EXPECT_EQ(CTempFolder::ReadFile(strBackup), aBackup);

    // A proper file proposes itself without its extension.
    Open(strOak);
    window.actionSaveAs->trigger();
    EXPECT_EQ(m_vecChoices.back().m_strStart, m_folder.FilePath("trees/oak"));
}

TEST_F(MainWindowShellTest, SaveAsWritesAModelFileAndAsksBeforeReplacingAnother)
{
    MainWindow& window = Build();
    Open(SaveModel("oak.gvm"));
    const QString strChosen = m_folder.FilePath("trees/tree.txt");
    const QString strWritten = m_folder.FilePath("trees/tree.gvm");
    m_listChosen = {{strChosen}};
    window.SlotSaveAs();
    EXPECT_TRUE(QFileInfo::exists(strWritten));
    EXPECT_FALSE(QFileInfo::exists(strChosen));
    EXPECT_TRUE(m_vecBoxes.empty());
    EXPECT_EQ(SubWindows().front()->windowTitle(), "tree.gvm[*]");

    // tree.gvm exists now: choosing tree.txt again asks, and No leaves everything as it was.
    const QByteArray aOld = CTempFolder::ReadFile(strWritten);
    Open(SaveModel("elm.gvm", "Elm trunk"));
    m_listChosen = {{strChosen}};
    m_listAnswers = {MessageBoxFlags::c_nNo};
    window.SlotSaveAs();
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0].m_nKind, 1);
    EXPECT_TRUE(m_vecBoxes[0].m_strText.contains(strWritten)) << m_vecBoxes[0].m_strText.toStdString();
    EXPECT_EQ(m_vecBoxes[0].m_nDefault, MessageBoxFlags::c_nNo);
    EXPECT_EQ(CTempFolder::ReadFile(strWritten), aOld);
    EXPECT_EQ(SubWindows().back()->windowTitle(), "elm.gvm[*]");

    m_listChosen = {{strChosen}};
    m_listAnswers = {MessageBoxFlags::c_nYes};
    window.SlotSaveAs();
    EXPECT_NE(CTempFolder::ReadFile(strWritten), aOld);
    EXPECT_EQ(SubWindows().back()->windowTitle(), "tree.gvm[*]");
    // The name the dialog confirmed is replaced without a question.
    m_vecBoxes.clear();
    m_listChosen = {{strWritten}};
    window.SlotSaveAs();
    EXPECT_TRUE(m_vecBoxes.empty());
}

TEST_F(MainWindowShellTest, AFailedWriteKeepsTheFileTheMarkAndTheTab)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    CTreeWindow* pTree = Open(strOak);
    ASSERT_NE(pTree, nullptr);
    const QByteArray aOld = CTempFolder::ReadFile(strOak);
    FindGenerator(*pTree, "Trunk")->SetName("Changed");
    pTree->SetModified(true);
    window.DockingBarsChanged();
    window.AddFavorite("Branch", "Size");

    const auto pfnPrevious = OxaMasterXMLInterface::SetWriteBlockHook(&FailEveryBlock);
    EXPECT_FALSE(window.SlotSave());
    EXPECT_EQ(CTempFolder::ReadFile(strOak), aOld);
    EXPECT_TRUE(pTree->IsModified());
    EXPECT_TRUE(SubWindows().front()->isWindowModified());
    EXPECT_EQ(pTree->GetFilePath(), strOak.toStdString());
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_TRUE(m_vecBoxes[0].m_strText.startsWith("There was an error saving to the file"));

    // Closing asks to save, the save fails again, and the window stays with its tree.
    m_vecBoxes.clear();
    m_listAnswers = {MessageBoxFlags::c_nYes};
    EXPECT_FALSE(window.close());
    OxaMasterXMLInterface::SetWriteBlockHook(pfnPrevious);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(CTempFolder::ReadFile(strOak), aOld);
    EXPECT_EQ(BoxTexts().size(), 2u); // the question and the alert
    EXPECT_FALSE(QSettings().contains("PropertyFavorites/Branch"));
}

TEST_F(MainWindowShellTest, ClosingTwoModifiedTreesAsksForEach)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    const QString strElm = SaveModel("elm.gvm");
    for (const QString& strPath : {strOak, strElm})
        Open(strPath)->SetModified(true);
    const QString strOakBackup = m_folder.WriteFile("trees/~oak.gvb", "backup\n");
    const QString strOtherBackup = m_folder.WriteFile("trees/~ash.gvb", "backup\n");
    window.AddFavorite("Branch", "Size");

    // Cancel on the first: both stay, the layout and the preferences are stored all the same.
    m_listAnswers = {MessageBoxFlags::c_nCancel};
    EXPECT_FALSE(window.close());
    EXPECT_EQ(SubWindows().size(), 2);
    ASSERT_EQ(m_vecBoxes.size(), 1u);
    EXPECT_EQ(m_vecBoxes[0].m_nKind, 2);
    EXPECT_EQ(m_vecBoxes[0].m_strText, "The tree [elm.gvm] has been modified.\n\nDo you wish to save your changes?\n");
    EXPECT_EQ(m_vecBoxes[0].m_nButtons, MessageBoxFlags::c_nYes | MessageBoxFlags::c_nNo | MessageBoxFlags::c_nCancel);
    EXPECT_EQ(m_vecBoxes[0].m_nDefault, MessageBoxFlags::c_nCancel);
    {
        QSettings settings;
        EXPECT_TRUE(settings.contains("MainWindow/Geometry"));
        EXPECT_TRUE(settings.contains("MainWindow/Docks"));
        EXPECT_TRUE(settings.contains("MainWindow/Maximized"));
        EXPECT_TRUE(settings.contains("preferences/m_bMultithreading"));
        EXPECT_FALSE(settings.contains("PropertyFavorites/Branch"));
    }
    EXPECT_TRUE(QFileInfo::exists(strOakBackup));

    // A box closed without a button keeps the tree, as Cancel does.
    m_vecBoxes.clear();
    m_listAnswers = {0};
    EXPECT_FALSE(window.close());
    EXPECT_EQ(SubWindows().size(), 2);

    // No, No: both close without being written, and the backup beside oak.gvm goes with its tree.
    const QByteArray aOak = CTempFolder::ReadFile(strOak);
    m_vecBoxes.clear();
    m_listAnswers = {MessageBoxFlags::c_nNo, MessageBoxFlags::c_nNo};
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(BoxTexts(),
              (std::vector<QString>{"The tree [elm.gvm] has been modified.\n\nDo you wish to save your changes?\n",
                                    "The tree [oak.gvm] has been modified.\n\nDo you wish to save your changes?\n"}));
    EXPECT_FALSE(QFileInfo::exists(strOakBackup));
    EXPECT_TRUE(QFileInfo::exists(strOtherBackup));
    EXPECT_EQ(CTempFolder::ReadFile(strOak), aOak);
    // The favourites are the destructor's.
    EXPECT_FALSE(QSettings().contains("PropertyFavorites/Branch"));
    m_pMain.reset();
    EXPECT_EQ(QSettings().value("PropertyFavorites/Branch").toString(), "Size");
}

TEST_F(MainWindowShellTest, MissingMeshFilesAreAskedAboutFirst)
{
    MainWindow& window = Build();
    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    CAssets& assets = pTree->GetModel().GetAssets();
    std::string strName = "Twig";
    const int nMesh = assets.AddMesh(strName, -1);
    // Not embedded and never read from its file, which is not there.
    assets.m_asMeshes[static_cast<size_t>(nMesh)].Lods[0].Filename = "/nowhere/twig.obj";
    assets.m_asMeshes[static_cast<size_t>(nMesh)].Lods[0].Loaded = false;
    pTree->SetModified(true);

    const QString strMeshQuestion = "The following meshes were unembedded but their associated files have not been "
                                    "confirmed via reloading or reassigning.\n\nTwig: /nowhere/twig.obj\nClose anyway?";
    for (const int nAnswer : {MessageBoxFlags::c_nCancel, 0})
    {
        m_vecBoxes.clear();
        m_listAnswers = {nAnswer};
        EXPECT_FALSE(window.MaybeSave());
        EXPECT_EQ(BoxTexts(), std::vector<QString>{strMeshQuestion});
        EXPECT_EQ(m_vecBoxes[0].m_nButtons, MessageBoxFlags::c_nClose | MessageBoxFlags::c_nCancel);
        EXPECT_EQ(m_vecBoxes[0].m_nDefault, MessageBoxFlags::c_nCancel);
    }

    // Close anyway: the save question follows.
    m_vecBoxes.clear();
    m_listAnswers = {MessageBoxFlags::c_nClose, MessageBoxFlags::c_nNo};
    EXPECT_TRUE(window.MaybeSave());
    ASSERT_EQ(m_vecBoxes.size(), 2u);
    EXPECT_EQ(m_vecBoxes[1].m_strText, "The tree [oak.gvm] has been modified.\n\nDo you wish to save your changes?\n");

    // Not modified and every mesh file there: no question at all.
    assets.m_asMeshes[static_cast<size_t>(nMesh)].Lods[0].Filename.clear();
    pTree->SetModified(false);
    m_vecBoxes.clear();
    EXPECT_TRUE(window.MaybeSave());
    EXPECT_TRUE(m_vecBoxes.empty());
}

TEST_F(MainWindowShellTest, EscapeOnTheRealSaveQuestionKeepsTheTree)
{
    MainWindow& window = Build();
    window.LoadTreeFile(SaveModel("oak.gvm"), true, false);
    TreeWindowOf(SubWindows().front())->SetModified(true);
    MainWindow::SetMessageBoxHook(nullptr);
    QString strText;
    QTimer answerer;
    AnswerTheNextBox(answerer, [&](CMessageBox* pBox) {
        strText = pBox->m_pText->text();
        QTest::keyClick(pBox, Qt::Key_Escape);
    });
    EXPECT_FALSE(window.close());
    EXPECT_EQ(strText, "This tree has been modified.\n\nDo you wish to save your changes?\n");
    EXPECT_EQ(SubWindows().size(), 1);
    EXPECT_TRUE(m_vecChoices.empty());
}
