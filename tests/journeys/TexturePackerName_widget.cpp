// A user makes a new texture packing in the export dialog of the running program: File > Export mesh... (Ctrl+E),
// "Games", the "Packing" row's "+ New texture packing...". A name that leads out of the user's packing folder is
// refused with a warning, writes nothing anywhere and puts the previous packing back; "Leaf" writes both files in
// the folder and becomes the row's choice. A set-up of two textures, the second with its red from "Normal", writes
// both files and becomes the row's choice.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "export_dialog/CombinedExportDialog.h"
#include "export_dialog/ExportOptionTable.h"
#include "mesh_tools/TexturePackingDialog.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace
{
// Matched letter for letter, dots included: PackingCombo tells the packing row from the other
// combos by this text, and ClickComboEntry picks the entry by it.
const QString c_strNewPacking = QStringLiteral("+ New texture packing...");

// Every file below the folder with its bytes.
std::map<QString, QByteArray> Listing(const QString& strFolder)
{
    std::map<QString, QByteArray> mapFiles;
    // Dot files are listed too. Folders are not, so a newly made empty folder makes no difference
    // between two listings.
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString strPath = it.next();
        QFile file(strPath);
        // A file that cannot be read is kept with empty bytes, so its presence still counts. The
        // map is ordered by path, so two listings are equal exactly when paths and bytes agree,
        // whatever order the iterator visits them in.
        mapFiles[strPath] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return mapFiles;
}

// The options pane's combo that offers a new texture packing; null when the pane shows none.
QComboBox* PackingCombo(CCombinedExportDialog& dialog)
{
    // The visibility test passes over combos on pages that are not shown.
    for (QComboBox* pCombo : dialog.findChildren<QComboBox*>())
        if (pCombo->isVisible() && pCombo->findText(c_strNewPacking) >= 0)
            return pCombo;
    return nullptr;
}

// Opens the combo's list and clicks the entry, as the user does.
void ClickComboEntry(QComboBox& combo, const QString& strEntry)
{
    // The list has to be open before its entries have a place on the screen, and scrolled before
    // visualRect is asked, because that rectangle is in viewport coordinates and moves with
    // scrolling. The entry must exist: findText gives -1 for an unknown text and the index is then
    // invalid.
    combo.showPopup();
    QAbstractItemView* pList = combo.view();
    const QModelIndex index = pList->model()->index(combo.findText(strEntry), 0);
    pList->scrollTo(index);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(index).center());
}

// Points the user's application-data location at a folder of the test for its lifetime.
class CDataHome
{
    public:
        // Both members are read from the environment before the body overwrites the variable. The
        // flag is needed because qgetenv gives an empty array for an unset variable as well as for
        // an empty one.
        explicit CDataHome(const QString& strFolder)
            : m_aOld(qgetenv("XDG_DATA_HOME")), m_bHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        {
            qputenv("XDG_DATA_HOME", strFolder.toUtf8());
        }
        ~CDataHome()
        {
            // A variable that was unset before is removed again, not left behind as an empty one.
            if (m_bHadOld)
                qputenv("XDG_DATA_HOME", m_aOld);
            else
                qunsetenv("XDG_DATA_HOME");
        }

    private:
        QByteArray m_aOld;
        bool m_bHadOld;
};
} // namespace

class CTexturePackerNameJourney : public CJourneyTest
{
};

TEST_F(CTexturePackerNameJourney, ANameLeadingOutOfThePackingFolderIsRefusedAndLeafIsWritten)
{
    // Declared before dataHome and so destroyed after it: the environment is restored first, then
    // the folder is deleted.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const CDataHome dataHome(home.filePath("data"));
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/texture_packing/";
    // Stops the test before anything is written if the platform does not take its data location
    // from XDG_DATA_HOME; otherwise the packings would land in the real user's folder.
    ASSERT_TRUE(strFolder.startsWith(home.path())) << strFolder.toStdString();
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);

    // Enters the name in the setup dialog the next "+ New texture packing..." opens, accepts it and answers the
    // box that follows with OK, keeping its text.
    const auto newPacking = [this](CCombinedExportDialog& dialog, const QString& strName, const char* szStep) {
        QString strBox;
        // Each handler is registered before the step that opens its dialog: this one before the
        // click on the combo entry, the message box's before accept(). Both fill strBox by
        // reference, so they have to run before the lambda returns it.
        WhenModalOpens<CTexturePackingDialog>([&, strName](CTexturePackingDialog* pSetup) {
            pSetup->m_pName->setText(strName);
            SaveStep(szStep, pSetup->grab().toImage());
            WhenModalOpens<CMessageBox>([&strBox](CMessageBox* pBox) {
                strBox = pBox->m_pText->text();
                pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(MessageBoxFlags::c_nOk))->click();
            });
            pSetup->accept();
        });
        QComboBox* pCombo = PackingCombo(dialog);
        EXPECT_NE(pCombo, nullptr) << "no packing row";
        // Without a row the lambda returns an empty text, and the caller's checks on the message
        // fail in turn.
        if (pCombo != nullptr)
            ClickComboEntry(*pCombo, c_strNewPacking);
        return strBox;
    };

    // Tells "opened and closed again" from "never opened": in both cases there is no active modal
    // widget at the end.
    bool bDialogSeen = false;
    WhenModalOpens<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
        bDialogSeen = true;
        SaveStep("1-export-dialog", pDialog->grab().toImage());
        pDialog->m_pGame->click();
        Pause(500);
        SaveStep("2-games", pDialog->grab().toImage());
        // The runtime-SDK file packs its textures as a packing says.
        const int nSdk = pDialog->m_pFileType->findText(QStringLiteral("(*.gvsdk)"), Qt::MatchEndsWith);
        ASSERT_GE(nSdk, 0);
        pDialog->m_pFileType->setCurrentIndex(nSdk);
        Pause(300);
        // The "Packing" row is further down the options: the user scrolls to it.
        QWidget* pControl = nullptr;
        EXPECT_TRUE(ScrollToControl(*pDialog->m_pToolbox, pControl, [&]() -> QWidget* {
            return PackingCombo(*pDialog);
        })) << "the Games mode shows no packing row for the runtime-SDK file";
        QComboBox* pCombo = PackingCombo(*pDialog);
        if (pCombo == nullptr)
        {
            // The dialog has to be closed on this early way out too, since the wait at the end of
            // the test needs all modal widgets gone.
            pDialog->reject();
            return;
        }
        const QString strBefore = pCombo->currentText();
        // If the row already stood on the "new" entry, seeing the same text after the refusal
        // would not show that a packing was put back.
        ASSERT_NE(strBefore, c_strNewPacking);
        // Taken only now, so that files written while the sample and the dialog opened do not
        // count as written by the refused name. It covers the whole temporary home because "../x"
        // points outside the packing folder.
        const std::map<QString, QByteArray> mapBefore = Listing(home.path());

        // "../x": the warning, nothing written anywhere under the data home, the previous packing shown again.
        const QString strWarning = newPacking(*pDialog, "../x", "3-name-leading-out");
        EXPECT_TRUE(strWarning.startsWith("A texture packer cannot be named \"../x\".")) << strWarning.toStdString();
        EXPECT_TRUE(strWarning.endsWith("Nothing was written.")) << strWarning.toStdString();
        EXPECT_EQ(Listing(home.path()), mapBefore);
        // The path reads ".../texture_packing/../x.xml", which is x.xml beside the packing folder.
        EXPECT_FALSE(QFile::exists(strFolder + "../x.xml"));
        // The combo is looked up anew on each poll, so a row rebuilt after the refusal is found
        // and no old pointer is read. The null test comes first, and the failure text below tests
        // the last result again.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (pCombo = PackingCombo(*pDialog)) != nullptr && pCombo->currentText() == strBefore; }, 5000))
            << (pCombo != nullptr ? pCombo->currentText().toStdString() : std::string("no packing row"));
        // The shown text and the option's stored value are checked separately, as one could change
        // without the other.
        EXPECT_EQ(pDialog->GetOption(eOptTexturePacking)->GetValueText(), strBefore.toStdString());
        SaveStep("4-refused", pDialog->grab().toImage());

        // "Leaf": both files in the packing folder, announced, and the row's choice.
        const QString strMessage = newPacking(*pDialog, "Leaf", "5-leaf");
        EXPECT_EQ(strMessage, "New texture packer \"Leaf\" written to\n\n" + strFolder + "Leaf.xml");
        EXPECT_TRUE(QFile::exists(strFolder + "Leaf.xml"));
        // The message names only the .xml file, so the .fx file needs its own check.
        EXPECT_TRUE(QFile::exists(strFolder + "Leaf.fx"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (pCombo = PackingCombo(*pDialog)) != nullptr && pCombo->currentText() == "Leaf"; }, 5000))
            << (pCombo != nullptr ? pCombo->currentText().toStdString() : std::string("no packing row"));
        EXPECT_EQ(pDialog->GetOption(eOptTexturePacking)->GetValueText(), "Leaf");
        SaveStep("6-leaf-chosen", pDialog->grab().toImage());
        pDialog->reject();
    });
    QTest::keyClick(&Main(), Qt::Key_E, Qt::ControlModifier);
    // Holds whether the handler ran inside the key click or runs later from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDialogSeen && QApplication::activeModalWidget() == nullptr; }, 60000))
        << "Ctrl+E opened no export dialog";
    SaveStep("7-after", GrabWindow());
}

TEST_F(CTexturePackerNameJourney, ATwoTextureSetUpIsWrittenAndChosen)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const CDataHome dataHome(home.filePath("data"));
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/texture_packing/";
    ASSERT_TRUE(strFolder.startsWith(home.path())) << strFolder.toStdString();
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);

    bool bDialogSeen = false;
    WhenModalOpens<CCombinedExportDialog>([&](CCombinedExportDialog* pDialog) {
        bDialogSeen = true;
        pDialog->m_pGame->click();
        Pause(500);
        const int nSdk = pDialog->m_pFileType->findText(QStringLiteral("(*.gvsdk)"), Qt::MatchEndsWith);
        ASSERT_GE(nSdk, 0);
        pDialog->m_pFileType->setCurrentIndex(nSdk);
        Pause(300);
        QWidget* pControl = nullptr;
        EXPECT_TRUE(ScrollToControl(*pDialog->m_pToolbox, pControl, [&]() -> QWidget* {
            return PackingCombo(*pDialog);
        })) << "the Games mode shows no packing row for the runtime-SDK file";
        QComboBox* pCombo = PackingCombo(*pDialog);
        if (pCombo == nullptr)
        {
            pDialog->reject();
            return;
        }

        QString strMessage;
        size_t nFirstRows = 0;
        // Both flags start as the opposite of what is expected, and nFirstRows starts at 0 where 1
        // is expected, so a set-up handler that never ran fails the checks below.
        bool bSrgbBefore = false, bSrgbAfter = true;
        WhenModalOpens<CTexturePackingDialog>([&](CTexturePackingDialog* pSetup) {
            nFirstRows = pSetup->GetTextures().size();
            SaveStep("1-setup-opened", pSetup->grab().toImage());
            QTest::mouseClick(pSetup->m_pAdd, Qt::LeftButton);
            // Fetched after the click on "Add Texture", because a list taken earlier would still
            // hold one entry.
            const std::vector<CTexturePackingTexture*> vecTextures = pSetup->GetTextures();
            if (vecTextures.size() == 2)
            {
                CTexturePackingTexture* pSecond = vecTextures[1];
                // The second texture's combo may lie below the visible part of the scroll area;
                // the pause lets the scrolling settle before its list is opened.
                pSetup->m_pScrollArea->ensureWidgetVisible(pSecond->m_pFromR);
                Pause(100);
                bSrgbBefore = pSecond->m_pSrgb->isChecked();
                ClickComboEntry(*pSecond->m_pFromR, QStringLiteral("Normal"));
                bSrgbAfter = pSecond->m_pSrgb->isChecked();
            }
            else
                ADD_FAILURE() << "\"Add Texture\" gave " << vecTextures.size() << " textures";
            SaveStep("2-second-texture-normal", pSetup->grab().toImage());
            // Reached even when the number of textures was wrong, so the set-up dialog is still
            // confirmed and does not stay open.
            WhenModalOpens<CMessageBox>([&strMessage](CMessageBox* pBox) {
                strMessage = pBox->m_pText->text();
                pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(MessageBoxFlags::c_nOk))->click();
            });
            QPushButton* pOk = pSetup->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            QTest::mouseClick(pOk, Qt::LeftButton);
        });
        // The locals above are filled by the set-up handler during this click, and the checks that
        // follow read them straight after it.
        ClickComboEntry(*pCombo, c_strNewPacking);
        EXPECT_EQ(nFirstRows, 1u) << "a new set-up shows one texture";
        EXPECT_TRUE(bSrgbBefore);
        EXPECT_FALSE(bSrgbAfter) << "a normal map is no colour data";
        // The test never types a name, so this is the one the dialog proposes, and both file names
        // below follow from it.
        EXPECT_EQ(strMessage,
                  "New texture packer \"New Texture Packer\" written to\n\n" + strFolder + "New Texture Packer.xml");
        QFile description(strFolder + "New Texture Packer.xml");
        EXPECT_TRUE(description.open(QIODevice::ReadOnly));
        const QByteArray aDescription = description.readAll();
        // The element counts from zero and the suffix from one: the second texture is Texture1
        // with "_tex2".
        EXPECT_TRUE(
            aDescription.contains("<Texture1 Suffix=\"_tex2\" Type=\"Auto\" MipGenerationFlag=\"AlphaIsOpacity\""))
            << aDescription.toStdString();
        QFile shader(strFolder + "New Texture Packer.fx");
        EXPECT_TRUE(shader.open(QIODevice::ReadOnly));
        const QByteArray aShader = shader.readAll();
        EXPECT_TRUE(aShader.contains("\tsOutput.m_vTexture1.r = sInput.m_vNormal.r;\n")) << aShader.toStdString();
        // With sRGB off the second texture gets no colour conversion. An unread, empty shader
        // would pass this check by itself; the one before it would not.
        EXPECT_FALSE(aShader.contains("m_vTexture1.rgb = LinearTosRgb")) << aShader.toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return (pCombo = PackingCombo(*pDialog)) != nullptr && pCombo->currentText() == "New Texture Packer";
            },
            5000))
            << (pCombo != nullptr ? pCombo->currentText().toStdString() : std::string("no packing row"));
        SaveStep("3-packer-chosen", pDialog->grab().toImage());
        pDialog->reject();
    });
    QTest::keyClick(&Main(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDialogSeen && QApplication::activeModalWidget() == nullptr; }, 60000))
        << "Ctrl+E opened no export dialog";
}
