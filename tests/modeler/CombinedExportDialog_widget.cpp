// The export dialog on screen: the first dialog a user sees, the vertex-colour pop-up, and the two command items
// of the texture packings run against scripted dialogs and a recorded desktop.
#include "ExportDialogTestKit.h"
#include "ModalAnswers.h"
#include "TestArtifacts.h"
#include "export_dialog/ExportOptionTable.h"
#include "export_dialog/VertexColorPacking.h"
#include "mesh_tools/TexturePackingDialog.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiProperty.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <set>

// Records the URLs the desktop is asked to open.
class CUrlRecorder : public QObject
{
        Q_OBJECT

    public:
        // URLs are kept in call order with repeats, so a size of 1 also proves the folder was
        // opened once.
        QList<QUrl> m_lstUrls;

    public slots:
        // The desktop service finds this slot by its name in a string, so a rename still compiles
        // and only fails when the test runs.
        void OpenUrl(const QUrl& url) { m_lstUrls << url; }
};

namespace
{
class CombinedExportDialogWidget : public CombinedExportDialogTestBase
{
};

// One dialog passes through the whole test, so each block starts from the state the previous one
// left: Game is still chosen when the atlas is shown.
TEST_F(CombinedExportDialogWidget, FirstDialog)
{
    auto pDialog = MakeDialog();
    EXPECT_EQ(pDialog->windowTitle(), "Export Mesh");
    EXPECT_TRUE(pDialog->m_pVFX->isChecked());
    EXPECT_FALSE(pDialog->m_pGame->isChecked());
    EXPECT_EQ(pDialog->size(), QSize(400, 600));
    EXPECT_EQ(pDialog->m_pFileType->currentText(), "Autodesk FBX (*.fbx)");
    ASSERT_EQ(pDialog->m_pPresetList->count(), 2);
    EXPECT_EQ(pDialog->m_pPresetList->item(0)->text(), "Custom");
    EXPECT_EQ(pDialog->m_pPresetList->item(1)->text(), "-");
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 0);
    QPushButton* pExport = pDialog->m_pButtonBox->button(QDialogButtonBox::Ok);
    EXPECT_EQ(pExport->text(), "Export");
    EXPECT_TRUE(pExport->isDefault());
    // Zero means the connections are live, the baseline for the suspension counting further down.
    EXPECT_EQ(pDialog->GetSuspensionCount(), 0);
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    QTest::qWait(50);
    // A child of a window not yet shown reports isVisible() as false whatever its own state, so
    // these checks only carry weight after show().
    EXPECT_FALSE(pDialog->m_pAtlas->isVisible());
    EXPECT_FALSE(pDialog->Ribbon->isVisible());
    EXPECT_TRUE(pDialog->m_pWarningBox->isHidden());
    EXPECT_FALSE(pDialog->m_pToolbox->GetItems().isEmpty());
    const QImage image = pDialog->grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    // The options pane shows its rows: more than one colour in its area.
    const QRect rcPane(pDialog->m_pToolbox->mapTo(pDialog.get(), QPoint(0, 0)), pDialog->m_pToolbox->size());
    std::set<QRgb> setColors;
    // Sampling every fourth pixel both ways reads about one in sixteen, and the set drops repeated
    // colours.
    for (int y = rcPane.top(); y < rcPane.bottom(); y += 4)
        for (int x = rcPane.left(); x < rcPane.right(); x += 4)
            setColors.insert(image.pixel(x, y));
    // A plain fill would give one colour; at least four are demanded here.
    EXPECT_GT(setColors.size(), 3u);

    // A separator row cannot be chosen.
    QWidget* pListViewport = pDialog->m_pPresetList->viewport();
    // visualItemRect() answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list widget.
    QTest::mouseClick(pListViewport, Qt::LeftButton, {},
                      pDialog->m_pPresetList->visualItemRect(pDialog->m_pPresetList->item(1)).center());
    EXPECT_EQ(pDialog->m_pPresetList->currentRow(), 0);
    // A radio row chooses its item, and the reaction follows.
    CStiProperty* pGrouping = pDialog->FindOptionRow("Grouping");
    ASSERT_NE(pGrouping, nullptr);
    ASSERT_GE(pGrouping->m_lstSubItems.size(), 2);
    auto* pMaterial = qobject_cast<CStiProperty*>(pGrouping->m_lstSubItems[1]);
    ASSERT_NE(pMaterial, nullptr);
    ASSERT_NE(pMaterial->GetFocusWidget(), nullptr);
    // The cast is unchecked and relies on a radio row having a button as its focus widget. click()
    // emits the button's signals as a user's click would, which setting the option directly would
    // bypass.
    static_cast<QAbstractButton*>(pMaterial->GetFocusWidget())->click();
    EXPECT_EQ(pDialog->GetOption(eOptGrouping)->GetClampedInt(), 1);
    EXPECT_FALSE(pDialog->GetOption(eOptGroupingHierarchyLevel)->IsEnabled());

    // The suspendable connections: two suspensions need two resumptions.
    pDialog->DisconnectSignals();
    // The count runs 0, 1, 2 and then back to 1 after a single ConnectSignals(), so the click on
    // Game still falls into the suspension.
    pDialog->DisconnectSignals();
    pDialog->ConnectSignals();
    pDialog->m_pGame->click();
    // The prefix of the option's name shows whether the reaction ran: it still reads "Textures:"
    // although Game was clicked, and turns to "Atlas:" after the click with live connections.
    EXPECT_EQ(pDialog->GetOption(eOptAtlasAllowSeparate)->GetName(), "Textures:Allow separate atlases");
    pDialog->ConnectSignals();
    pDialog->ConnectSignals(); // at 0: nothing
    EXPECT_EQ(pDialog->GetSuspensionCount(), 0);
    pDialog->m_pGame->click();
    EXPECT_EQ(pDialog->GetOption(eOptAtlasAllowSeparate)->GetName(), "Atlas:Allow separate atlases");
    EXPECT_TRUE(pDialog->Ribbon->isVisible());

    // Showing the atlas widens the dialog by the atlas column; VFX hides it again.
    const int nOptionsWidth = pDialog->m_pSplitter->sizes().front();
    pDialog->m_pShowAtlas->click();
    EXPECT_TRUE(pDialog->m_pAtlas->isVisible());
    // The atlas column is as wide as the options pane but at least 400: a pane of 300 gives 700 in
    // all, one of 500 gives 1000. The pane's width is therefore read before the atlas is shown.
    EXPECT_EQ(pDialog->width(), nOptionsWidth + std::max(nOptionsWidth, 400));
    pDialog->m_pVFX->click();
    EXPECT_FALSE(pDialog->m_pAtlas->isVisible());
    EXPECT_TRUE(pDialog->m_pHideAtlas->isChecked());
}

TEST_F(CombinedExportDialogWidget, VertexColorPopUp)
{
    auto pDialog = MakeDialog();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    OxaProperty* pColor = pDialog->GetOption(eOptIncludeVertexColor);
    // The value does not change, yet the pop-up has to open, so setting an equal string must still
    // count as a change.
    pColor->SetString(pColor->GetString()); // as its row's button does
    CVertexColorPacking* pPopUp = pDialog->GetVertexColorPacking();
    ASSERT_NE(pPopUp, nullptr);
    EXPECT_TRUE(pPopUp->isVisible());
    EXPECT_EQ(pPopUp->m_pRed->count(), 10);
    EXPECT_EQ(pPopUp->m_pRed->itemText(7), "Red * AO");
    EXPECT_EQ(pPopUp->m_pRed->currentIndex(), 2);
    EXPECT_EQ(pPopUp->m_pAlpha->currentIndex(), 1);
    const QPoint ptOpened = pPopUp->pos();
    // Choosing in the pop-up writes straight to the option without a confirmation; only the part
    // after the comma comes from the alpha box.
    pPopUp->m_pAlpha->setCurrentIndex(6);
    EXPECT_EQ(pColor->GetString(), "RGB,AO");
    // The cursor moves away first, so a pop-up placed anew at the cursor would end up at a
    // different position and be noticed.
    QCursor::setPos(ptOpened + QPoint(40, 40));
    pColor->SetString(pColor->GetString()); // open already: it stays where it is
    EXPECT_EQ(pPopUp->pos(), ptOpened);
    SaveTestArtifact(pPopUp->grab().toImage());
}

TEST_F(CombinedExportDialogWidget, NewTexturePackerIsWrittenAndChosen)
{
    auto pDialog = MakeDialog();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    OxaProperty* pPacking = pDialog->GetOption(eOptTexturePacking);
    pPacking->SetInt(1);
    EXPECT_EQ(pPacking->GetValueText(), "Standard");

    // Cancelled: the previous packing stays.
    WhenModalOpens<CTexturePackingDialog>([](CTexturePackingDialog* pSetup) { pSetup->reject(); });
    // The answer is registered before this call because the setup dialog is modal and would
    // otherwise wait for a user.
    pPacking->SetInt(CCombinedExportDialog::c_nNewPacking);
    EXPECT_EQ(pPacking->GetValueText(), "Standard");
    // The setup dialog outlives its rejection, so its title and its default name can still be read
    // here.
    ASSERT_NE(pDialog->GetTexturePackingDialog(), nullptr);
    EXPECT_EQ(pDialog->GetTexturePackingDialog()->windowTitle(), "Texture Packing Setup");
    EXPECT_EQ(pDialog->GetTexturePackingDialog()->m_pName->text(), "New Texture Packer");

    // Accepted: written into the user's folder, announced, chosen.
    QString strMessage;
    WhenModalOpens<CTexturePackingDialog>([&strMessage](CTexturePackingDialog* pSetup) {
        pSetup->m_pName->setText("Leaf");
        CTexturePackingTexture* pTexture = pSetup->AddTexture();
        pTexture->m_pSuffix->setText("_Color");
        pTexture->m_pType->setCurrentIndex(1);
        pTexture->m_pFromA->setCurrentText("Opacity");
        pTexture->m_pSrgb->setChecked(true);
        // The answer to the message box is registered inside the first answer and before accept(),
        // since accepting is what leads to the box.
        WhenModalOpens<CMessageBox>([&strMessage](CMessageBox* pBox) {
            strMessage = pBox->m_pText->text();
            pBox->accept();
        });
        pSetup->accept();
    });
    pPacking->SetInt(CCombinedExportDialog::c_nNewPacking);
    pPacking->PrepareForRead(); // the next read runs the reaction
    const QString strDescription = UserDataFolder() + "/texture_packing/Leaf.xml";
    EXPECT_EQ(strMessage, "New texture packer \"Leaf\" written to\n\n" + strDescription);
    EXPECT_TRUE(QFile::exists(UserDataFolder() + "/texture_packing/Leaf.fx"));
    // The user's "Leaf" is chosen, not the built-in one of the same name.
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pPacking->GetComboLists(vecTexts, vecValues);
    EXPECT_EQ(vecTexts, (std::vector<std::string>{"Leaf", "Standard", "Leaf", "-", "+ New texture packing...",
                                                  "   Manage custom packing..."}));
    // Both packers read "Leaf", so the text cannot tell them apart. Index 0 is the built-in one, 1
    // is "Standard" and 2 is the user's.
    EXPECT_EQ(pPacking->GetClampedInt(), 2);

    // Managing the packings opens the user's folder as a local-file URL and keeps the choice.
    CUrlRecorder recorder;
    // From here on, file URLs go to the recorder and no file manager opens.
    QDesktopServices::setUrlHandler("file", &recorder, "OpenUrl");
    pPacking->SetInt(CCombinedExportDialog::c_nManagePacking);
    EXPECT_EQ(pPacking->GetClampedInt(), 2);
    // The handler is removed before the assertions, because a failing ASSERT leaves the test at
    // once and would keep a destroyed recorder registered.
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.m_lstUrls.size(), 1);
    EXPECT_EQ(recorder.m_lstUrls.front(), QUrl::fromLocalFile(UserDataFolder() + "/texture_packing/"));
    EXPECT_FALSE(recorder.m_lstUrls.front().toString().startsWith("file:////"));
}
TEST_F(CombinedExportDialogWidget, TexturePackerNamesThatLeadOutOfTheFolderAreRefusedAndAnExistingOneIsAskedAbout)
{
    auto pDialog = MakeDialog();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    OxaProperty* pPacking = pDialog->GetOption(eOptTexturePacking);
    const QString strData = UserDataFolder();
    const QString strFolder = strData + "/texture_packing/";
    // Every file below the data folder, the packers' folder among them, with its bytes.
    const auto listing = [&strData]() {
        // Comparing two such maps shows added, removed and altered files alike, wherever below the
        // data folder they lie.
        std::map<QString, QByteArray> mapFiles;
        // Hidden files count too: an empty name with ".xml" appended would give a file that begins
        // with a dot.
        QDirIterator it(strData, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString strPath = it.next();
            QFile file(strPath);
            // A file that cannot be opened keeps its path with empty bytes, so its existence is
            // still compared.
            mapFiles[strPath] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return mapFiles;
    };
    // Enters the name in the next setup dialog and accepts it; the text of the box that follows goes to
    // pMessage, answered with nAnswer.
    const auto enter = [&pPacking](const QString& strName, QString* pMessage, int nAnswer) {
        // The name is captured by value, but the message goes through a pointer, so the caller's
        // string must live until the box has been answered.
        WhenModalOpens<CTexturePackingDialog>([strName, pMessage, nAnswer](CTexturePackingDialog* pSetup) {
            pSetup->m_pName->setText(strName);
            WhenModalOpens<CMessageBox>([pMessage, nAnswer](CMessageBox* pBox) {
                *pMessage = pBox->m_pText->text();
                // The box must offer the button asked for, as button() returns null for one it
                // lacks.
                pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(nAnswer))->click();
            });
            pSetup->accept();
        });
        pPacking->SetInt(CCombinedExportDialog::c_nNewPacking);
        // This read forces the reaction to run, so the message is filled by the time the lambda
        // returns.
        pPacking->PrepareForRead();
    };

    // The cases cover names empty after trimming, both kinds of slash, a drive colon, the two dot
    // folders and a control character.
    const char* const aszRefused[] = {"", "  ", "../x", "a/b", "a\\b", "c:", ".", "..", "tab\there"};
    for (const char* szName : aszRefused)
    {
        SCOPED_TRACE(szName);
        // Each round starts again from "Standard", so the final check does not depend on the round
        // before.
        pPacking->SetInt(1);
        ASSERT_EQ(pPacking->GetValueText(), "Standard");
        const std::map<QString, QByteArray> mapBefore = listing();
        QString strWarning;
        enter(QString::fromUtf8(szName), &strWarning, MessageBoxFlags::c_nOk);
        // The warning quotes the trimmed name, so two blanks appear as "".
        EXPECT_TRUE(strWarning.startsWith("A texture packer cannot be named \"" + QString::fromUtf8(szName).trimmed() +
                                          "\"."))
            << strWarning.toStdString();
        EXPECT_TRUE(strWarning.endsWith("Nothing was written.")) << strWarning.toStdString();
        EXPECT_EQ(listing(), mapBefore);
        // From the packers' folder, "../x" would land one level up, as x.xml in the data folder
        // itself.
        EXPECT_FALSE(QFile::exists(strData + "/x.xml"));
        EXPECT_EQ(pPacking->GetValueText(), "Standard");
    }

    // Blanks around a name go: both write Leaf.xml and Leaf.fx.
    for (const char* szName : {"Leaf", " Leaf "})
    {
        SCOPED_TRACE(szName);
        // Without removing the files, the second round would meet the replace question in place of
        // the written message.
        QFile::remove(strFolder + "Leaf.xml");
        QFile::remove(strFolder + "Leaf.fx");
        QString strMessage;
        enter(QString::fromUtf8(szName), &strMessage, MessageBoxFlags::c_nOk);
        EXPECT_EQ(strMessage, "New texture packer \"Leaf\" written to\n\n" + strFolder + "Leaf.xml");
        EXPECT_TRUE(QFile::exists(strFolder + "Leaf.xml"));
        EXPECT_TRUE(QFile::exists(strFolder + "Leaf.fx"));
    }
    // A second "Leaf" asks first, naming it; Cancel keeps the first packer's files as they were.
    pPacking->SetInt(1);
    const std::string strChoice = pPacking->GetValueText();
    const std::map<QString, QByteArray> mapFirst = listing();
    QString strQuestion;
    // The last round of the loop left Leaf.xml and Leaf.fx in place, which is what makes this name
    // a duplicate.
    enter("Leaf", &strQuestion, MessageBoxFlags::c_nCancel);
    EXPECT_EQ(strQuestion, "A texture packer named \"Leaf\" exists already. Replace it?");
    // The bytes are compared as well, so a packer rewritten under the same file names would fail
    // here.
    EXPECT_EQ(listing(), mapFirst);
    EXPECT_EQ(pPacking->GetValueText(), strChoice);
}
} // namespace

#include "CombinedExportDialog_widget.moc"
