// The tree import options: all on at first, node edits only together with generators; the main window's import
// asks them after the file, merges nothing on Cancel and lays the generator graph out after a merge, and finds
// the imported file's pictures in its own folder.
#include "MainWindowTestKit.h"

#include "assets/Assets.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "tool_dialogs/TreeImportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{
TEST(TreeImportDialogWidget, NodeEditsFollowGenerators)
{
    CTreeImportDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Tree Import Options");
    STreeImportOptions options;
    options.m_bMasks = false;
    dialog.GetOptions(options);
    EXPECT_TRUE(options.m_bMasks && options.m_bNodeEdits && options.m_bCaptureCameras && options.m_bDisplacements);
    EXPECT_TRUE(dialog.m_pNodes->isEnabled());

    dialog.m_pGenerators->click();
    EXPECT_FALSE(dialog.m_pNodes->isEnabled());
    EXPECT_TRUE(dialog.m_pNodes->isChecked());
    dialog.GetOptions(options);
    EXPECT_FALSE(options.m_bGenerators);
    EXPECT_FALSE(options.m_bNodeEdits);
    dialog.m_pGenerators->click();
    EXPECT_TRUE(dialog.m_pNodes->isEnabled());
    dialog.GetOptions(options);
    EXPECT_TRUE(options.m_bNodeEdits);

    // Every box off: an all-false record.
    for (QCheckBox* pBox : dialog.findChildren<QCheckBox*>())
        pBox->setChecked(false);
    dialog.GetOptions(options);
    EXPECT_FALSE(options.m_bGenerators || options.m_bNodeEdits || options.m_bForces || options.m_bMaterials ||
                 options.m_bMeshes || options.m_bDisplacements || options.m_bMasks || options.m_bCollisionObjects ||
                 options.m_bCaptureCameras);
}

class TreeImportCommandTest : public MainWindowShellTest
{
    protected:
        // Runs File > "Import tree parts..." with strFile chosen; fnAnswer answers the options dialog once it
        // shows. True when it showed.
        bool RunImport(const QString& strFile, const std::function<void(CTreeImportDialog&)>& fnAnswer)
        {
            m_listChosen.append(QStringList{strFile});
            bool bShown = false;
            QTimer timer;
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [&]() {
                auto* pDialog = qobject_cast<CTreeImportDialog*>(QApplication::activeModalWidget());
                if (pDialog == nullptr)
                    return;
                timer.stop();
                bShown = true;
                fnAnswer(*pDialog);
                if (pDialog->isVisible())
                    pDialog->reject();
            });
            timer.start();
            m_pMain->actionImport_tree_parts->trigger();
            timer.stop();
            return bShown;
        }
        std::vector<std::string> Names(const CTreeModel& model)
        {
            std::vector<std::string> vecNames;
            for (const CGenerator* pGenerator : model.m_vecGenerators)
                vecNames.push_back(pGenerator->GetName());
            return vecNames;
        }
};

TEST_F(TreeImportCommandTest, CancelMergesNothingAndAMergeIsLaidOutBreadthFirst)
{
    Build();
    CTreeWindow* pWindow = Open(SaveModel("base.gvm", "Trunk", true));
    ASSERT_NE(pWindow, nullptr);
    const QString strOther = SaveModel("other.gvm", "Other", true);
    const CTreeModel& model = pWindow->GetModel();
    const std::vector<std::string> vecBefore = Names(model);
    ASSERT_EQ(vecBefore.size(), 3u);

    // Cancel, Escape and closing leave the tree as it was.
    const std::function<void(CTreeImportDialog&)> afnNoMerge[] = {
        [](CTreeImportDialog& dialog) { dialog.buttonBox->button(QDialogButtonBox::Cancel)->click(); },
        [](CTreeImportDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](CTreeImportDialog& dialog) { dialog.close(); },
    };
    for (const auto& fnAnswer : afnNoMerge)
    {
        EXPECT_TRUE(RunImport(strOther, fnAnswer));
        EXPECT_EQ(Names(model), vecBefore);
    }

    // OK merges the other trunk and its leaves, appended to the list; the graph is laid out again, which
    // orders the list level by level, so the merged trunk no longer comes after the first tree's leaves.
    EXPECT_TRUE(RunImport(strOther, [](CTreeImportDialog& dialog) {
        EXPECT_TRUE(dialog.m_pGenerators->isChecked());
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    }));
    const std::vector<std::string> vecMerged = Names(model);
    ASSERT_EQ(vecMerged.size(), 5u);
    std::vector<std::string> vecAppended = vecBefore;
    vecAppended.insert(vecAppended.end(), {"Other", "Leaves"});
    EXPECT_NE(vecMerged, vecAppended);
    const auto itOther = std::find(vecMerged.begin(), vecMerged.end(), "Other");
    EXPECT_LT(itOther, std::find(vecMerged.begin(), vecMerged.end(), "Leaves"));
    // Laid out already: a second layout changes nothing.
    ASSERT_NE(m_pMain->GetGenerationEditor(), nullptr);
    m_pMain->GetGenerationEditor()->SlotArrangeGenerators();
    EXPECT_EQ(Names(model), vecMerged);
}

TEST_F(TreeImportCommandTest, AnImportedModelFindsItsPicturesInItsOwnFolder)
{
    Build();
    CTreeWindow* pWindow = Open(SaveModel("base.gvm", "Trunk", true));
    ASSERT_NE(pWindow, nullptr);
    // The textured sample and its pictures in a folder of their own; the file names them as "textures/...".
    const QString strSamples = QString(GROVANITH_TEST_DATA_DIR) + "/../../samples/";
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("elsewhere/textures"));
    const QString strOther = m_folder.FilePath("elsewhere/force.gvm");
    ASSERT_TRUE(QFile::copy(strSamples + "sample_tree_force.gvm", strOther));
    for (const char* szPicture : {"bark_rough.png", "bark_rough_normal.png", "leaf_broad.png"})
        ASSERT_TRUE(QFile::copy(strSamples + "textures/" + szPicture,
                                m_folder.FilePath(QString("elsewhere/textures/") + szPicture)))
            << szPicture;
    const CAssets& assets = pWindow->GetModel().GetAssets();
    const size_t nMaterialsBefore = assets.m_asMaterials.size();

    EXPECT_TRUE(RunImport(strOther,
                          [](CTreeImportDialog& dialog) { dialog.buttonBox->button(QDialogButtonBox::Ok)->click(); }));
    ASSERT_GT(assets.m_asMaterials.size(), nMaterialsBefore);
    // Every picture of the imported materials is found beside the imported file, not beside the open tree.
    const QString strPictures = QFileInfo(m_folder.FilePath("elsewhere/textures")).absoluteFilePath();
    int nPictures = 0;
    for (size_t i = nMaterialsBefore; i < assets.m_asMaterials.size(); ++i)
        for (const SMaterialMap& sMap : assets.m_asMaterials[i].Maps)
        {
            if (sMap.TexFilename.empty())
                continue;
            ++nPictures;
            const QFileInfo picture(QString::fromStdString(sMap.TexFilename));
            EXPECT_EQ(picture.absolutePath().toStdString(), strPictures.toStdString());
            EXPECT_TRUE(picture.exists()) << sMap.TexFilename;
        }
    EXPECT_GE(nPictures, 3);
}
} // namespace
