// The export dialog's preset menu on screen: new, edited and deleted presets through the preset editor and the
// message boxes, and the options files it saves and loads, with every answer scripted.
#include "ExportDialogTestKit.h"
#include "ModalAnswers.h"
#include "TestArtifacts.h"
#include "export_dialog/ExportOptionTable.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/SmallInputWidgets.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// The artefact name of the running test with a suffix.
QString PresetArtifact(const char* szSuffix)
{
    // The test info exists only while a test runs, so call this from a test body or a handler it
    // triggers. Every menu opened in one test gets the same name, for example
    // "ExportPresetsWidget.NewPresetNamesAreCheckedAndTakenNamesAsked_menu".
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromLatin1(pInfo->test_suite_name()) + "." + pInfo->name() + "_" + szSuffix;
}

// Drives the dialog through its real buttons. Answers are queued first and then the click is made
// that opens the menu, editor or message box, because the test's next line runs only after that
// click has returned.
class ExportPresetsWidget : public CombinedExportDialogTestBase
{
    protected:
        // Answers the next message box with the button of the flag, keeping its text.
        static void AnswerNextBox(int nFlag, QString* pText = nullptr)
        {
            // Queue this before the click that opens the box. The text is copied before the button
            // is pressed, and pText must stay valid until then, since the handler keeps only the
            // pointer.
            WhenModalOpens<CMessageBox>([nFlag, pText](CMessageBox* pBox) {
                if (pText != nullptr)
                    *pText = pBox->m_pText->text();
                // The flag must be one of the buttons the box offers, because the button looked up
                // is clicked directly.
                pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(nFlag))->click();
            });
        }
        // Picks the entry of the open pop-up menu; its enabled entries go to pEnabled.
        static void PickFromOpenMenu(const QString& strEntry, std::vector<std::string>* pEnabled, int nTries = 300)
        {
            // The timer fires once an event loop runs, which is after this function has returned.
            // The entry is therefore captured by value, while pEnabled must point to a vector that
            // outlives the menu.
            QTimer::singleShot(0, [strEntry, pEnabled, nTries]() {
                auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (pMenu == nullptr || !pMenu->isVisible())
                {
                    // Each miss queues a new look with one try less, so the default of 300 gives
                    // 301 looks before the test fails.
                    if (nTries > 0)
                        PickFromOpenMenu(strEntry, pEnabled, nTries - 1);
                    else
                        ADD_FAILURE() << "no menu opened";
                    return;
                }
                QAction* pPick = nullptr;
                // The whole list is walked even after a match, so that pEnabled gets every enabled
                // entry. The text must match exactly, with its trailing dots, and entries are
                // appended to what the vector already holds.
                for (QAction* pAction : pMenu->actions())
                {
                    if (pAction->isEnabled() && !pAction->isSeparator() && pEnabled != nullptr)
                        pEnabled->push_back(pAction->text().toStdString());
                    if (pAction->text() == strEntry)
                        pPick = pAction;
                }
                SaveTestArtifact(pMenu->grab().toImage(), PresetArtifact("menu"));
                if (pPick == nullptr)
                {
                    ADD_FAILURE() << "no menu entry " << strEntry.toStdString();
                    pMenu->close();
                    return;
                }
                // Return triggers the menu's active action, so the entry has to be made active
                // first.
                pMenu->setActiveAction(pPick);
                QTest::keyClick(pMenu, Qt::Key_Return);
            });
        }
        // Opens the preset menu and picks the entry.
        static void PickFromPresetMenu(CCombinedExportDialog& dialog, const QString& strEntry,
                                       std::vector<std::string>* pEnabled = nullptr)
        {
            // The picker must be queued before the click, because it has to act while the menu is
            // open. The tests check the outcome right after this call.
            PickFromOpenMenu(strEntry, pEnabled);
            dialog.m_pSavePreset->click();
        }
        // Ends with a slash so that file names can be appended directly.
        static QString UserPresets() { return UserDataFolder() + "/export_presets/VFX/"; }
        static std::vector<std::string> PresetRows(const CCombinedExportDialog& dialog)
        {
            // The separator counts as a row with the text "-", so the first user preset is row 2,
            // after "Custom" at 0 and "-" at 1.
            std::vector<std::string> vecRows;
            for (int i = 0; i < dialog.m_pPresetList->count(); ++i)
                vecRows.push_back(dialog.m_pPresetList->item(i)->text().toStdString());
            return vecRows;
        }
        std::unique_ptr<CCountingExportDialog> ShownVfxDialog()
        {
            auto pDialog = MakeDialog();
            pDialog->m_pVFX->click();
            pDialog->show();
            // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
            return pDialog;
        }
};

TEST_F(ExportPresetsWidget, NewPresetNamesAreCheckedAndTakenNamesAsked)
{
    auto pDialog = ShownVfxDialog();
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    pDialog->GetOption(eOptTransformScale)->SetAsFloat(2.5);
    ASSERT_FALSE(QDir(UserPresets()).exists());

    // Refused names keep the editor open; a name with trailing blanks is trimmed; the folder is made.
    std::vector<QString> vecRefusals;
    bool bOpenAfterRefusals = false;
    QString strEditorName;
    // Runs inside PickFromPresetMenu below, so the locals captured by reference are still alive
    // and are filled by the time they are checked.
    WhenModalOpens<CNewPresetDialog>([&](CNewPresetDialog* pEditor) {
        strEditorName = pEditor->m_pUi->m_pName->text();
        SaveTestArtifact(pEditor->grab().toImage(), PresetArtifact("editor"));
        for (const char* szName : {"", "..", "a/b"})
        {
            pEditor->m_pUi->m_pName->setText(szName);
            // One string for each name. The pointer to the last element is used only until the
            // click below returns; the next emplace_back may move the strings.
            vecRefusals.emplace_back();
            AnswerNextBox(MessageBoxFlags::c_nOk, &vecRefusals.back());
            pEditor->m_pUi->m_pOk->click();
        }
        // Read before the valid name is confirmed, since that closes the editor.
        bOpenAfterRefusals = pEditor->isVisible();
        pEditor->m_pUi->m_pName->setText("Wide  ");
        pEditor->m_pUi->m_pDescription->setPlainText("Two lines\nof text");
        pEditor->m_pUi->m_pOk->click();
    });
    std::vector<std::string> vecEnabled;
    PickFromPresetMenu(*pDialog, "Save new preset...", &vecEnabled);
    // "Custom" is current: editing and deleting need a user preset.
    EXPECT_EQ(vecEnabled, (std::vector<std::string>{"Save new preset...", "Load options...", "Save options..."}));
    EXPECT_EQ(strEditorName, "New preset");
    ASSERT_EQ(vecRefusals.size(), 3u);
    for (const QString& strText : vecRefusals)
        EXPECT_TRUE(strText.contains("cannot be a preset name")) << strText.toStdString();
    EXPECT_TRUE(bOpenAfterRefusals);
    EXPECT_TRUE(QFile::exists(UserPresets() + "Wide.ini"));
    // The exact list also shows that no refused name left a file behind and that the blanks did
    // not reach the file name.
    EXPECT_EQ(QDir(UserPresets()).entryList(QDir::Files), QStringList{"Wide.ini"});
    QSettings wide(UserPresets() + "Wide.ini", QSettings::IniFormat);
    EXPECT_EQ(wide.value("Description").toString(), "Two lines\nof text");
    EXPECT_EQ(wide.value("TransformScale").toString(), "2.5");
    EXPECT_EQ(wide.value("Type").toString(), "VFX");
    EXPECT_EQ(PresetRows(*pDialog), (std::vector<std::string>{"Custom", "-", "Wide"}));
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 2);

    // Saving over a taken name asks: No keeps the editor open and the file, Yes replaces it.
    pDialog->m_pPresetList->setCurrentRow(0);
    // A value other than the stored 2.5 makes it visible in the file which of the two saves wrote
    // it.
    pDialog->GetOption(eOptTransformScale)->SetAsFloat(4.0);
    QString strQuestion;
    bool bOpenAfterNo = false;
    WhenModalOpens<CNewPresetDialog>([&](CNewPresetDialog* pEditor) {
        pEditor->m_pUi->m_pName->setText("Wide");
        AnswerNextBox(MessageBoxFlags::c_nNo, &strQuestion);
        pEditor->m_pUi->m_pOk->click();
        bOpenAfterNo = pEditor->isVisible();
        // Checked inside the handler, between No and Yes, because the file holds the new value
        // once the editor has closed.
        EXPECT_EQ(QSettings(UserPresets() + "Wide.ini", QSettings::IniFormat).value("TransformScale").toString(),
                  "2.5");
        AnswerNextBox(MessageBoxFlags::c_nYes);
        pEditor->m_pUi->m_pOk->click();
    });
    PickFromPresetMenu(*pDialog, "Save new preset...");
    EXPECT_EQ(strQuestion, "A preset named \"Wide\" exists already. Replace it?");
    EXPECT_TRUE(bOpenAfterNo);
    EXPECT_EQ(QSettings(UserPresets() + "Wide.ini", QSettings::IniFormat).value("TransformScale").toString(), "4");
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 2);
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformScale)), "4"); // row 2's preset loaded
}

TEST_F(ExportPresetsWidget, EditingRenamesThePresetFileAndDeletingAsksFirst)
{
    ASSERT_TRUE(QDir().mkpath(UserPresets()));
    {
        // The inner scope destroys the QSettings, which writes the file to disk before the dialog
        // looks for presets.
        QSettings preset(UserPresets() + "a_b.ini", QSettings::IniFormat);
        preset.setValue("Description", "Kept text");
        preset.setValue("Filetype", "Wavefront OBJ (*.obj)");
        preset.setValue("TransformScale", 3.0);
    }
    auto pDialog = ShownVfxDialog();
    // The underscore of the file name a_b.ini is shown as a blank.
    ASSERT_EQ(PresetRows(*pDialog), (std::vector<std::string>{"Custom", "-", "a b"}));
    ASSERT_EQ(pDialog->m_pPresetList->currentRow(), 2);

    QString strName, strDescription;
    // OK is pressed with nothing changed, yet the file is renamed: the editor offers the shown
    // name "a b", which differs from the file's a_b.
    WhenModalOpens<CNewPresetDialog>([&](CNewPresetDialog* pEditor) {
        strName = pEditor->m_pUi->m_pName->text();
        strDescription = pEditor->m_pUi->m_pDescription->toPlainText();
        pEditor->m_pUi->m_pOk->click();
    });
    std::vector<std::string> vecEnabled;
    PickFromPresetMenu(*pDialog, "Edit preset name/description...", &vecEnabled);
    // The three entries enabled for "Custom", plus editing and deleting, now that a user preset is
    // current.
    EXPECT_EQ(vecEnabled.size(), 5u);
    EXPECT_EQ(strName, "a b");
    EXPECT_EQ(strDescription, "Kept text");
    EXPECT_EQ(QDir(UserPresets()).entryList(QDir::Files), QStringList{"a b.ini"});
    // The option values must survive the rename, not just the name and description.
    EXPECT_EQ(QSettings(UserPresets() + "a b.ini", QSettings::IniFormat).value("TransformScale").toString(), "3");
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 2);

    // Editing without a new name rewrites the file in place.
    WhenModalOpens<CNewPresetDialog>([](CNewPresetDialog* pEditor) {
        // The name stays "a b", its own file's name. No answer is queued for a question about a
        // taken name, so none may appear here.
        pEditor->m_pUi->m_pDescription->setPlainText("New text");
        pEditor->m_pUi->m_pOk->click();
    });
    PickFromPresetMenu(*pDialog, "Edit preset name/description...");
    EXPECT_EQ(QSettings(UserPresets() + "a b.ini", QSettings::IniFormat).value("Description").toString(), "New text");

    // Deleting: Cancel keeps the file, Yes removes it.
    QString strQuestion;
    AnswerNextBox(MessageBoxFlags::c_nCancel, &strQuestion);
    PickFromPresetMenu(*pDialog, "Delete preset");
    EXPECT_EQ(strQuestion, "Are you sure you wish to delete the current preset?");
    EXPECT_TRUE(QFile::exists(UserPresets() + "a b.ini"));
    AnswerNextBox(MessageBoxFlags::c_nYes);
    PickFromPresetMenu(*pDialog, "Delete preset");
    EXPECT_FALSE(QFile::exists(UserPresets() + "a b.ini"));
    // The separator stays when the last user preset is gone.
    EXPECT_EQ(PresetRows(*pDialog), (std::vector<std::string>{"Custom", "-"}));
}

TEST_F(ExportPresetsWidget, OptionsFilesAreSavedAndLoadedThroughTheMenu)
{
    auto pDialog = ShownVfxDialog();
    ChooseFileType(*pDialog, "Wavefront OBJ (*.obj)");
    pDialog->GetOption(eOptTransformFlipZ)->SetInt(1);

    // Saving over a file leaves only the group "Options" in it.
    const QString strSaved = m_folder.FilePath("saved.ini");
    {
        // One key outside any group and one in a foreign group, so that the childKeys and
        // childGroups checks below each have something to catch. The scope writes the file before
        // the dialog saves over it.
        QSettings old(strSaved, QSettings::IniFormat);
        old.setValue("Stale", 1);
        old.setValue("Other/Key", 2);
    }
    // The host replies from this field, so it is set before the menu entry is picked.
    m_sysApp.m_strSaveFileAnswer = strSaved.toStdString();
    PickFromPresetMenu(*pDialog, "Save options...");
    // Fatal, because the next line indexes the first question.
    ASSERT_EQ(m_sysApp.m_vecFileQuestions.size(), 1u);
    EXPECT_EQ(m_sysApp.m_vecFileQuestions[0],
              (std::vector<std::string>{"Save options", "Grovanith options (*.ini)", "Options.ini"}));
    QSettings saved(strSaved, QSettings::IniFormat);
    EXPECT_EQ(saved.childGroups(), QStringList{"Options"});
    EXPECT_TRUE(saved.childKeys().isEmpty());
    EXPECT_EQ(saved.value("Options/TransformFlipZ").toString(), "true");
    EXPECT_EQ(saved.value("Options/Filetype").toString(), "Wavefront OBJ (*.obj)");

    // Loading reads the file type too; the mode stays.
    {
        QSettings load(m_folder.FilePath("load.ini"), QSettings::IniFormat);
        load.setValue("Options/Filetype", "Autodesk FBX (*.fbx)");
        load.setValue("Options/TransformFlipY", true);
    }
    m_sysApp.m_strOpenFileAnswer = m_folder.FilePathUtf8("load.ini");
    PickFromPresetMenu(*pDialog, "Load options...");
    // The questions pile up over the test: the save question is the first, this one the last.
    EXPECT_EQ(m_sysApp.m_vecFileQuestions.back(),
              (std::vector<std::string>{"Load options", "Grovanith options (*.ini)", ""}));
    EXPECT_EQ(pDialog->m_pFileType->currentText(), "Autodesk FBX (*.fbx)");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformFlipY)), "on");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformFlipZ)), "off"); // not in the file: its default
    EXPECT_FALSE(pDialog->IsGameMode());

    // Cancelled questions change nothing.
    m_sysApp.m_strOpenFileAnswer.clear();
    // Loading load.ini turned this option off above, so a load that went ahead despite the cancel
    // would show here as "off".
    pDialog->GetOption(eOptTransformFlipZ)->SetInt(1);
    PickFromPresetMenu(*pDialog, "Load options...");
    EXPECT_EQ(Shown(pDialog->GetOption(eOptTransformFlipZ)), "on");
}
} // namespace
