// A user opens the bundled sample tree (a copy of it), gives it an author and a tag picked from the Tags menu in
// Edit > "&Tree info...", saves, closes and reopens it: the dialog shows both. Then File > "Import tree parts..."
// with the force sample chosen: the options dialog shows, OK brings its generators in, laid out without two boxes
// on one spot, and the view shows the other tree's leaves, in no bare red.
#include "JourneyFixture.h"
#include "ModalAnswers.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/TreeImportDialog.h"
#include "tool_dialogs/TreeInfoDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/MenuButton.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace TreeInfoAndImportJourneyTest
{
class TreeInfoAndImportJourney : public CJourneyTest
{
    protected:
        // Lit leaves: green over red and blue (the sky and the bark are both red over green, so neither counts).
        static int LeafPixels(const QImage& image)
        {
            return CountPixelsWhere(
                image, [](QRgb rgb) { return qGreen(rgb) > qRed(rgb) + 10 && qGreen(rgb) > qBlue(rgb) + 10; });
        }
        static void ClickButton(QDialogButtonBox* pButtons, QDialogButtonBox::StandardButton eButton)
        {
            QPushButton* pButton = pButtons->button(eButton);
            Click(pButton, pButton->rect().center());
        }
        // Waits for the next pop-up menu, keeps its picture and entries, and chooses the first entry as a user
        // does (made current, Return).
        void ChooseFirstInNextMenu(QStringList& listEntries, QString& strChosen)
        {
            QTimer::singleShot(20, [this, &listEntries, &strChosen]() {
                ASSERT_TRUE(QTest::qWaitFor(
                    [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000));
                auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                SaveStep("3-tag-menu", pMenu->grab().toImage());
                for (QAction* pAction : pMenu->actions())
                    listEntries << pAction->text();
                ASSERT_FALSE(pMenu->actions().isEmpty());
                strChosen = pMenu->actions().front()->text();
                pMenu->setActiveAction(pMenu->actions().front());
                QTest::keyClick(pMenu, Qt::Key_Return);
            });
        }
};

TEST_F(TreeInfoAndImportJourney, AuthorAndTagSurviveSavingAndAnImportAddsTheOtherTree)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/tree-info-import";
    QDir().mkpath(strFolder);
    const QString strCopy = QFileInfo(strFolder + "/described_tree.gvm").absoluteFilePath();
    QFile::remove(strCopy);
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    // File > Save As keeps the bundled sample as it is.
    ChooseFiles({strCopy});
    Main().actionSaveAs->trigger();
    ASSERT_TRUE(QFileInfo::exists(strCopy));
    SaveStep("1-opened", GrabWindow());

    // Edit > "&Tree info...": an author typed, a tag from the Tags "+" menu, OK.
    EXPECT_EQ(Main().actionTree_info->text(), "&Tree info...");
    bool bSeen = false;
    QStringList listTags;
    QString strTagEntry;
    WhenModalOpens<CTreeInfoDialog>([&](CTreeInfoDialog* pDialog) {
        bSeen = true;
        EXPECT_EQ(pDialog->windowTitle(), "Tree Info");
        SaveStep("2-tree-info", pDialog->grab().toImage());
        Click(pDialog->m_pAuthor, pDialog->m_pAuthor->rect().center());
        QTest::keyClicks(pDialog->m_pAuthor, "Journey Author");
        ChooseFirstInNextMenu(listTags, strTagEntry);
        Click(pDialog->m_pTagChoice, pDialog->m_pTagChoice->rect().center());
        SaveStep("4-filled", pDialog->grab().toImage());
        ClickButton(pDialog->buttonBox, QDialogButtonBox::Ok);
    });
    Main().actionTree_info->trigger();
    ASSERT_TRUE(bSeen);
    ASSERT_FALSE(listTags.isEmpty());
    const std::string strTag = QString(strTagEntry).replace("&&", "&").toStdString();
    const std::map<std::string, std::string>& mapInfo = ActiveModel().m_pRootNode->m_mapTreeInfo;
    EXPECT_EQ(mapInfo.count("Author") ? mapInfo.at("Author") : std::string(), "Journey Author");
    EXPECT_EQ(mapInfo.count("Tags") ? mapInfo.at("Tags") : std::string(), strTag);

    // File > Save, close, open again: the dialog shows both.
    Main().actionSave->trigger();
    Pause(200);
    Main().actionClose->trigger();
    Pause(200);
    ASSERT_NE(OpenModelFile(strCopy), nullptr);
    bSeen = false;
    WhenModalOpens<CTreeInfoDialog>([&](CTreeInfoDialog* pDialog) {
        bSeen = true;
        EXPECT_EQ(pDialog->m_pAuthor->text(), "Journey Author");
        EXPECT_EQ(pDialog->m_pTags->text().toStdString(), strTag);
        SaveStep("5-reopened-info", pDialog->grab().toImage());
        ClickButton(pDialog->buttonBox, QDialogButtonBox::Cancel);
    });
    Main().actionTree_info->trigger();
    ASSERT_TRUE(bSeen);

    // File > "Import tree parts..." with the force sample: the options, OK.
    CTreeModel& model = ActiveModel();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("6-before-import", before);
    const size_t nGeneratorsBefore = model.m_vecGenerators.size();
    ChooseFiles(
        {QFileInfo(QCoreApplication::applicationDirPath() + "/../samples/sample_tree_force.gvm").absoluteFilePath()});
    bSeen = false;
    WhenModalOpens<CTreeImportDialog>([&](CTreeImportDialog* pDialog) {
        bSeen = true;
        EXPECT_EQ(pDialog->windowTitle(), "Tree Import Options");
        SaveStep("7-import-options", pDialog->grab().toImage());
        ClickButton(pDialog->buttonBox, QDialogButtonBox::Ok);
    });
    Main().actionImport_tree_parts->trigger();
    ASSERT_TRUE(bSeen);
    EXPECT_GT(model.m_vecGenerators.size(), nGeneratorsBefore);
    ASSERT_TRUE(WaitUntilSettled());
    Pause(500); // the editor's boxes move to their places
    SaveStep("8-imported", GrabWindow());
    const QImage after = GrabView();
    SaveStep("9-view-after-import", after);
    // The other tree's leaves join the view.
    EXPECT_GT(LeafPixels(after), LeafPixels(before) + 200)
        << LeafPixels(after) << " leaf pixels after the import, " << LeafPixels(before) << " before";
    // The imported file lies in another folder than the open copy: its pictures are still found, so nothing is
    // drawn in the bare red a material shows without its pictures.
    const int nBareRed =
        CountPixelsWhere(after, [](QRgb rgb) { return qRed(rgb) > 150 && qGreen(rgb) < 40 && qBlue(rgb) < 40; });
    EXPECT_LT(nBareRed, 100) << nBareRed << " bare red pixels after the import";

    // No two boxes of the editor on one spot (a box is 2 x 2 about its place).
    const std::vector<CGenerator*>& vecList = model.m_vecGenerators;
    for (size_t i = 0; i < vecList.size(); ++i)
        for (size_t j = i + 1; j < vecList.size(); ++j)
        {
            const OxaVec2 a = vecList[i]->m_vecCollapseTarget;
            const OxaVec2 b = vecList[j]->m_vecCollapseTarget;
            EXPECT_TRUE(std::abs(a.x - b.x) >= 2.0f || std::abs(a.y - b.y) >= 2.0f)
                << vecList[i]->GetName() << " and " << vecList[j]->GetName();
        }
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
} // namespace TreeInfoAndImportJourneyTest
