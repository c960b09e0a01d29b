// The export dialog's atlas pane and acceptance on screen: the question about the adjustments kept with the tree,
// the atlas choice, and the file question with what acceptance stores.
#include "ExportDialogTestKit.h"
#include "ModalAnswers.h"
#include "document/TreeDocument.h"
#include "export_dialog/AtlasPreview.h"
#include "model/TreeModel.h"
#include "tool_dialogs/MessageBox.h"
#include "widgets/MessageBoxFlags.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Adds nothing of its own to the shared dialog fixture; the separate name groups these tests in
// the results.
class ExportDialogAtlasWidget : public CombinedExportDialogTestBase
{
};

// Runs the opening once per answer, each time on a new dialog. Yes has to keep the one pending
// adjustment, switch the atlas on and lead to one recompute; No has to drop the adjustment and
// leave the atlas off.
TEST_F(ExportDialogAtlasWidget, StoredAdjustmentsAreOfferedWhenTheDialogOpens)
{
    for (const int nAnswer : {MessageBoxFlags::c_nYes, MessageBoxFlags::c_nNo})
    {
        SCOPED_TRACE(nAnswer);
        auto pDialog = MakeDialog();
        pDialog->m_pGame->click();
        // The atlas must start switched off, or finding it on after Yes would prove nothing.
        ASSERT_FALSE(pDialog->m_pShowAtlas->isChecked());
        SAtlasAdjustment sMoved;
        sMoved.m_fX = 0.25f;
        pDialog->SetPendingAdjustments({{"3_0_0_0_0", sMoved}});
        QString strQuestion;
        // Armed before show(), since the question is modal and would wait for an answer nobody
        // gives. The text is copied out while the box is open; if no box came, strQuestion would
        // stay empty and the comparison below would fail.
        WhenModalOpens<CMessageBox>([&strQuestion, nAnswer](CMessageBox* pBox) {
            strQuestion = pBox->m_pText->text();
            pBox->m_pButtonBox->button(MessageBoxFlags::ToStandardButton(nAnswer))->click();
        });
        pDialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
        EXPECT_EQ(strQuestion.toStdString(), "Manual atlas adjustments were made on this tree previously.\n\n"
                                             "Do you wish to use these adjustments again?");
        if (nAnswer == MessageBoxFlags::c_nYes)
        {
            // The atlas opens and its computation is asked for, which applies the adjustments.
            EXPECT_TRUE(pDialog->m_pShowAtlas->isChecked());
            EXPECT_TRUE(pDialog->m_pAtlas->isVisible());
            EXPECT_EQ(pDialog->GetPendingAdjustments().size(), 1u);
            // The recompute may follow the opening with a delay, so this polls for up to three
            // seconds until one request has been recorded.
            EXPECT_TRUE(QTest::qWaitFor([&] { return pDialog->m_vecRecomputeTimes.size() == 1; }, 3000));
        }
        else
        {
            EXPECT_FALSE(pDialog->m_pShowAtlas->isChecked());
            EXPECT_FALSE(pDialog->m_pAtlas->isVisible());
            EXPECT_TRUE(pDialog->GetPendingAdjustments().empty());
        }
        // Whichever answer was given, each suspension begun during the opening must have been
        // released again.
        EXPECT_EQ(pDialog->GetSuspensionCount(), 0);
    }
}

TEST_F(ExportDialogAtlasWidget, ChoosingAnAtlasShowsItAndClearsTheSelection)
{
    auto pDialog = MakeDialog();
    CAtlasPreview* pPreview = pDialog->m_pAtlasPreview;
    SUnwrapKey sFirst;
    SUnwrapKey sSecond;
    // A different material ID makes this a second key, so the map holds two entries and the
    // clearing is seen to reach beyond one.
    sSecond.MaterialID = 2;
    pPreview->m_mapEntries[sFirst].Selected = true;
    pPreview->m_mapEntries[sSecond].Selected = true;
    pDialog->m_pAtlasChoice->addItem("Default");
    pDialog->m_pAtlasChoice->addItem("Trunks");
    // Row 1 goes first because a combo box signals a change only when its index really changes;
    // going back to row 0 is then a change too. Row 0 stands for the unnamed atlas, hence the
    // empty string.
    for (const int nIndex : {1, 0})
    {
        SCOPED_TRACE(nIndex);
        pDialog->m_pAtlasChoice->setCurrentIndex(nIndex);
        EXPECT_EQ(pPreview->m_strAtlasName, nIndex == 1 ? QString("Trunks") : QString());
        for (const auto& [key, entry] : pPreview->m_mapEntries)
            EXPECT_FALSE(entry.Selected);
        // Selects an entry again so that the second pass has something to clear.
        pPreview->m_mapEntries[sSecond].Selected = true;
    }
}

TEST_F(ExportDialogAtlasWidget, AcceptanceAsksForTheFileAndStoresTheDialog)
{
    CTreeDocument document;
    document.GetModel().SetName("Oak");
    // The host gets a plain pointer to a local document, which is why the test sets it back to
    // null at its end.
    m_sysApp.m_pDocument = &document;
    auto pDialog = MakeDialog();
    pDialog->m_pGame->click();
    ChooseFileType(*pDialog, "Lumberyard (*.cgf)");
    pDialog->m_pShowAtlas->setChecked(true);
    pDialog->m_pPresetList->setCurrentRow(0);
    // A key of the dialog's own group that the dialog does not write. It must survive the
    // cancelled attempt and vanish on acceptance, which tells a rewritten group from one that was
    // merely added to.
    QSettings().setValue("ExportMeshDialogCombined/Stale", 1);

    // Cancelled: the dialog stays open and the store is untouched. A tree never saved proposes its own name.
    pDialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
    // An empty answer stands for a cancelled file question.
    m_sysApp.m_strSaveFileAnswer.clear();
    pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(m_sysApp.m_vecFileQuestions.size(), 1u);
    EXPECT_EQ(m_sysApp.m_vecFileQuestions[0],
              (std::vector<std::string>{"Export Mesh", "Lumberyard (*.cgf)", "Oak.cgf"}));
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->result(), 0);
    EXPECT_TRUE(pDialog->GetOutputPath().isEmpty());
    EXPECT_EQ(QSettings().allKeys(), QStringList{"ExportMeshDialogCombined/Stale"});

    // Accepted: the group is written afresh, "Preset" left out for "Custom".
    m_sysApp.m_strSaveFileAnswer = m_folder.FilePathUtf8("out/Oak.cgf");
    pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(pDialog->GetOutputPath().toStdString(), m_sysApp.m_strSaveFileAnswer);
    EXPECT_EQ(pDialog->result(), int(QDialog::Accepted));
    QSettings settings;
    settings.beginGroup("ExportMeshDialogCombined");
    EXPECT_FALSE(settings.contains("Stale"));
    EXPECT_FALSE(settings.contains("Preset"));
    EXPECT_TRUE(settings.value("Game").toBool());
    EXPECT_TRUE(settings.value("ShowAtlas").toBool());
    EXPECT_EQ(settings.value("Filetype").toString(), "Lumberyard (*.cgf)");
    EXPECT_TRUE(settings.contains("AtlasInclude"));
    EXPECT_FALSE(settings.value("Geometry").toByteArray().isEmpty());
    EXPECT_FALSE(settings.value("SplitterGeometry").toByteArray().isEmpty());
    settings.endGroup();

    // A preset row is stored by its text; a shown atlas is remembered only in Game mode.
    struct SCase
    {
            bool m_bGame;
            bool m_bShown;
            bool m_bPreset;
            bool m_bStoredShown;
    };
    // The dialog object is reused after acceptance, and each click on OK stores again. The first
    // case leaves "Mine" and a shown atlas in the store; the second, in VFX mode on row 0, must
    // turn both back although the atlas box is still ticked.
    for (const SCase& c : {SCase{true, true, true, true}, SCase{false, true, false, false}})
    {
        SCOPED_TRACE(c.m_bGame);
        (c.m_bGame ? pDialog->m_pGame : pDialog->m_pVFX)->click();
        pDialog->m_pShowAtlas->setChecked(c.m_bShown);
        {
            // With the list's signals blocked, adding and choosing a row does not set off the
            // dialog's reaction to a new choice, so the boxes set above keep their state.
            const QSignalBlocker blocker(pDialog->m_pPresetList);
            if (c.m_bPreset)
                pDialog->m_pPresetList->addItem("Mine");
            pDialog->m_pPresetList->setCurrentRow(c.m_bPreset ? pDialog->m_pPresetList->count() - 1 : 0);
        }
        pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
        QSettings stored;
        stored.beginGroup("ExportMeshDialogCombined");
        EXPECT_EQ(stored.value("Game").toBool(), c.m_bGame);
        EXPECT_EQ(stored.value("ShowAtlas").toBool(), c.m_bStoredShown);
        // A missing key reads as an empty string, so the second case also shows that the "Mine" of
        // the first is gone.
        EXPECT_EQ(stored.value("Preset").toString(), c.m_bPreset ? QString("Mine") : QString());
    }
    m_sysApp.m_pDocument = nullptr;
}
} // namespace
