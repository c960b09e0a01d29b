// The "Texture Packing Setup" dialog as a real window: its first texture, the suffix numbering, the sources that
// switch sRGB and the channel lists, the limit of 16 textures, Return, the manual link; and a two-texture set-up
// accepted through the export dialog, whose description and shader must equal the texts under tests/data.
#include "ExportDialogTestKit.h"
#include "ModalAnswers.h"
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "TestData.h"
#include "export_dialog/ExportOptionTable.h"
#include "mesh_tools/TexturePackingDialog.h"
#include "oxacommon/OxaProperty.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
class TexturePackingDialogWidget : public ::testing::Test
{
    protected:
        static QStringList Suffixes(const CTexturePackingDialog& dialog)
        {
            QStringList lst;
            for (const CTexturePackingTexture* pTexture : dialog.GetTextures())
                lst << pTexture->m_pSuffix->text();
            return lst;
        }
        // Runs the deletions that rows scheduled.
        static void RunDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(TexturePackingDialogWidget, ANewDialogShowsOneDefaultTexture)
{
    CTexturePackingDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Texture Packing Setup");
    EXPECT_EQ(dialog.size(), QSize(565, 412));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.m_pName->text(), "New Texture Packer");
    EXPECT_EQ(dialog.m_pAdd->text(), "Add Texture");
    EXPECT_EQ(dialog.m_pScrollArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(dialog.m_pScrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(dialog.m_pScrollArea->widgetResizable());
    EXPECT_EQ(dialog.m_pScrollArea->widget(), dialog.m_pTextures);

    const std::vector<CTexturePackingTexture*> vecTextures = dialog.GetTextures();
    ASSERT_EQ(vecTextures.size(), 1u);
    const CTexturePackingTexture& texture = *vecTextures.front();
    EXPECT_EQ(texture.m_pSuffix->text(), "");
    EXPECT_EQ(texture.m_pType->currentText(), "Auto");
    EXPECT_EQ(texture.m_pType->count(), 4);
    EXPECT_EQ(texture.m_pType->itemText(3), "Full Texture");
    EXPECT_TRUE(texture.m_pSrgb->isChecked());
    const QComboBox* const aFrom[4] = {texture.m_pFromR, texture.m_pFromG, texture.m_pFromB, texture.m_pFromA};
    const QComboBox* const aChannel[4] = {texture.m_pChannelR, texture.m_pChannelG, texture.m_pChannelB,
                                          texture.m_pChannelA};
    const char* const aszSources[4] = {"Color", "Color", "Color", "Opacity"};
    const char* const aszChannels[4] = {"Red", "Green", "Blue", "Gray"};
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(aFrom[c]->count(), 20);
        EXPECT_EQ(aFrom[c]->itemText(19), "Custom2");
        EXPECT_EQ(aFrom[c]->currentText(), aszSources[c]);
        EXPECT_EQ(aChannel[c]->currentText(), aszChannels[c]);
        EXPECT_EQ(aChannel[c]->isEnabled(), c < 3) << "Opacity has one component";
    }
    EXPECT_EQ(texture.m_pDelete->pos(), QPoint(0, 0));
    EXPECT_EQ(texture.m_pDelete->text(), "");
    EXPECT_FALSE(texture.m_pDelete->icon().isNull());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // The frame fills the row, so that the delete button sits on the frame's corner.
    EXPECT_EQ(texture.m_pGroup->geometry(), texture.rect());
    SaveTestArtifact(dialog.grab().toImage());
}

TEST_F(TexturePackingDialogWidget, SuffixesCountOnAfterADeletionAndANewDialogStartsAgain)
{
    CTexturePackingDialog dialog(nullptr);
    QTest::mouseClick(dialog.m_pAdd, Qt::LeftButton);
    dialog.AddTexture();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "_tex2", "_tex3"}));
    QTest::mouseClick(dialog.GetTextures()[1]->m_pDelete, Qt::LeftButton);
    RunDeletions();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "_tex3"}));
    dialog.AddTexture();
    EXPECT_EQ(Suffixes(dialog), (QStringList{"", "_tex3", "_tex4"}));

    CTexturePackingDialog second(nullptr);
    second.AddTexture();
    EXPECT_EQ(Suffixes(second), (QStringList{"", "_tex2"}));
}

TEST_F(TexturePackingDialogWidget, SourcesDecideSrgbAndTheChannelLists)
{
    CTexturePackingDialog dialog(nullptr);
    CTexturePackingTexture& texture = *dialog.GetTextures().front();
    texture.m_pFromR->setCurrentText("Normal");
    EXPECT_FALSE(texture.m_pSrgb->isChecked());
    EXPECT_TRUE(texture.m_pChannelR->isEnabled());
    texture.m_pFromR->setCurrentText("Color");
    EXPECT_TRUE(texture.m_pSrgb->isChecked());
    texture.m_pFromR->setCurrentText("Subsurface Amount");
    EXPECT_FALSE(texture.m_pSrgb->isChecked());
    EXPECT_FALSE(texture.m_pChannelR->isEnabled());
    texture.m_pFromR->setCurrentText("Specular");
    EXPECT_TRUE(texture.m_pSrgb->isChecked());
    EXPECT_TRUE(texture.m_pChannelR->isEnabled());

    // The other channels' sources leave sRGB as the user set it.
    texture.m_pSrgb->setChecked(false);
    texture.m_pFromG->setCurrentText("Color");
    texture.m_pFromG->setCurrentText("Normal");
    EXPECT_FALSE(texture.m_pSrgb->isChecked());
    texture.m_pSrgb->setChecked(true);
    texture.m_pFromB->setCurrentText("Normal");
    EXPECT_TRUE(texture.m_pSrgb->isChecked());

    // Gloss has one component: its channel list is off and its choice makes no difference.
    texture.m_pFromG->setCurrentText("Gloss");
    texture.m_pChannelG->setCurrentText("Blue");
    EXPECT_FALSE(texture.m_pChannelG->isEnabled());
    texture.m_pFromA->setCurrentText("White");
    EXPECT_TRUE(texture.m_pChannelA->isEnabled());
    const STexturePackingTextureSetup setup = texture.GetSetup();
    std::string strExpression;
    TexturePackingChannelExpression(strExpression, setup.m_anSource[1], setup.m_anComponent[1]);
    EXPECT_EQ(strExpression, "sInput.m_fGloss");
}

TEST_F(TexturePackingDialogWidget, TheSeventeenthTextureIsRefusedWithAWarning)
{
    CTexturePackingDialog dialog(nullptr);
    for (int i = 1; i < 16; ++i)
        ASSERT_NE(dialog.AddTexture(), nullptr);
    ASSERT_EQ(dialog.GetTextures().size(), 16u);
    QString strWarning;
    QWidget* pOwner = &dialog;
    WhenModalOpens<CMessageBox>([&](CMessageBox* pBox) {
        strWarning = pBox->m_pText->text();
        pOwner = pBox->parentWidget();
        pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(MessageBoxFlags::c_nOk))->click();
    });
    QTest::mouseClick(dialog.m_pAdd, Qt::LeftButton);
    EXPECT_EQ(strWarning, "There is a limit of 16 textures during texture packing");
    EXPECT_EQ(pOwner, nullptr);
    EXPECT_EQ(dialog.GetTextures().size(), 16u);
    EXPECT_EQ(dialog.GetTextures().back()->m_pSuffix->text(), "_tex16");
}

TEST_F(TexturePackingDialogWidget, ReturnNeitherAcceptsNorClosesAndTheLinkOpensTheManual)
{
    CTexturePackingDialog dialog(nullptr);
    bool bOpenAfterKeys = false;
    WhenModalOpens<CTexturePackingDialog>([&](CTexturePackingDialog* pShown) {
        pShown->m_pName->setFocus();
        QTest::keyClick(pShown->m_pName, Qt::Key_Return);
        QTest::keyClick(pShown->m_pName, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(pShown, Qt::Key_Return);
        bOpenAfterKeys = pShown->isVisible();
        pShown->reject();
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(bOpenAfterKeys);

    QLabel* pNote = nullptr;
    for (QLabel* pLabel : dialog.findChildren<QLabel*>())
        if (pLabel->text().contains("documentation"))
            pNote = pLabel;
    ASSERT_NE(pNote, nullptr);
    EXPECT_TRUE(pNote->wordWrap());
    EXPECT_TRUE(pNote->text().contains("More advanced handling can be achieved by editing the texture packing "
                                       "shaders directly."));
    EXPECT_TRUE(pNote->text().contains("#e3ffd2"));
    m_sysApp.m_vecCalls.clear();
    const qsizetype nStart = pNote->text().indexOf("href=\"") + 6;
    emit pNote->linkActivated(pNote->text().mid(nStart, pNote->text().indexOf('"', nStart) - nStart));
    EXPECT_EQ(m_sysApp.m_vecCalls, (std::vector<std::string>{"manual 'texture_packing.html'"}));
}

class TexturePackingThroughExportDialog : public CombinedExportDialogTestBase
{
};

QByteArray FileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

TEST_F(TexturePackingThroughExportDialog, ATwoTextureSetUpWritesTheGoldenDescriptionAndShader)
{
    auto pDialog = MakeDialog();
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    OxaProperty* pPacking = pDialog->GetOption(eOptTexturePacking);
    bool bSrgbFollowed = false;
    WhenModalOpens<CTexturePackingDialog>([&](CTexturePackingDialog* pSetup) {
        pSetup->m_pName->setText("Pair");
        QTest::mouseClick(pSetup->m_pAdd, Qt::LeftButton);
        if (pSetup->GetTextures().size() != 2u)
        {
            ADD_FAILURE() << "\"Add Texture\" gave " << pSetup->GetTextures().size() << " textures";
            pSetup->reject();
            return;
        }
        CTexturePackingTexture& normal = *pSetup->GetTextures()[1];
        normal.m_pSuffix->setText("_normal");
        normal.m_pType->setCurrentText("Texture");
        normal.m_pFromR->setCurrentText("Normal");
        bSrgbFollowed = !normal.m_pSrgb->isChecked();
        normal.m_pFromG->setCurrentText("Normal");
        normal.m_pFromB->setCurrentText("Normal");
        normal.m_pFromA->setCurrentText("Gloss");
        WhenModalOpens<CMessageBox>([](CMessageBox* pBox) { pBox->accept(); });
        pSetup->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    pPacking->SetInt(CCombinedExportDialog::c_nNewPacking);
    pPacking->PrepareForRead();
    EXPECT_TRUE(bSrgbFollowed);
    const QString strFolder = UserDataFolder() + "/texture_packing/";
    const QString strGolden = QString::fromStdString(TestDataPath("texture_packing/"));
    EXPECT_EQ(FileBytes(strFolder + "Pair.xml").toStdString(), FileBytes(strGolden + "Pair.xml").toStdString());
    EXPECT_EQ(FileBytes(strFolder + "Pair.fx").toStdString(), FileBytes(strGolden + "Pair.fx").toStdString());
    EXPECT_EQ(pPacking->GetValueText(), "Pair");
}
} // namespace
