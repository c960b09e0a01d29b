// The "Add Geometry" dialog as a real window: its sections and tiles from a templates folder, the one scan per
// process; the editor's file command that sends other files through the import dialog; and the "Upgrade" dialog
// the upgrade command runs.
#include "generation_editor/AddTemplateDialog.h"
#include "generation_editor/GenerationEditor.h"
#include "tool_dialogs/TreeImportDialog.h"
#include "tool_dialogs/UpgradeDialog.h"

#include "EditorDocumentSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "TestPictures.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace
{
QColor IconCenterColor(const QIcon& icon)
{
    const QImage image = icon.pixmap(16, 16).toImage();
    return image.isNull() ? QColor() : image.pixelColor(8, 8);
}

// Runs fnAnswer on the first modal dialog that opens (polling, so it also finds one that opens late); the test
// reads whether one was seen.
class CModalAnswer
{
    public:
        explicit CModalAnswer(std::function<void(QDialog&)> fnAnswer) : m_fnAnswer(std::move(fnAnswer))
        {
            m_timer.setInterval(10);
            QObject::connect(&m_timer, &QTimer::timeout, [this]() {
                auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (pDialog == nullptr)
                    return;
                m_timer.stop();
                m_strSeen = pDialog->metaObject()->className();
                m_fnAnswer(*pDialog);
            });
            m_timer.start();
        }
        const QString& Seen() const { return m_strSeen; }

    private:
        std::function<void(QDialog&)> m_fnAnswer;
        QTimer m_timer;
        QString m_strSeen;
};

class AddTemplateDialogWidget : public ::testing::Test
{
    protected:
        AddTemplateDialogWidget()
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder.Path());
            m_folder.WriteFile("app/bin/.keep", "");
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("app/bin");
            m_sysApp.NewDocument();
            CAddTemplateDialog::ForgetScannedTemplates();
        }
        ~AddTemplateDialogWidget() override
        {
            CAddTemplateDialog::ForgetScannedTemplates();
            m_sysApp.CloseDocument();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }
        // The tiles of the dialog by their shown name.
        static std::map<QString, CTemplateButton*> Tiles(const CAddTemplateDialog& dialog)
        {
            std::map<QString, CTemplateButton*> mapTiles;
            for (CTemplateButton* pTile : dialog.findChildren<CTemplateButton*>())
                mapTiles[pTile->m_pLabel->text()] = pTile;
            return mapTiles;
        }
        std::string WriteTemplate(const QString& strName)
        {
            CTreeModel& model = m_sysApp.Document().GetModel();
            CGenerator* pBranch = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
            pBranch->SetName("Imported branch");
            pBranch->SetLevel(1);
            model.SelectAll(false);
            pBranch->SetSelected(true);
            m_sysApp.m_strFileAnswer = m_folder.FilePathUtf8(strName);
            CGenerationEditor editor;
            editor.SetModel(&model);
            editor.SlotSaveAsTemplate();
            m_sysApp.NewDocument();
            return m_sysApp.m_strFileAnswer;
        }

        CTempFolder m_settingsFolder;
        CTempFolder m_folder;
        CEditorDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(AddTemplateDialogWidget, SectionsTilesNamesTooltipsAndPictures)
{
    m_folder.WriteFile("app/app_data/grovanith.png", PngBytes(16, 16, Qt::red));
    m_folder.WriteFile("app/templates/__Young_pine.gvt", "template");
    m_folder.WriteFile("app/templates/__Young_pine.txt", "A small pine.");
    m_folder.WriteFile("app/templates/__Young_pine.png", PngBytes(16, 16, Qt::green));
    m_folder.WriteFile("app/templates/Plain.gvt", "template");
    m_folder.WriteFile("app/templates/Broken_.gvt", "template");
    m_folder.WriteFile("app/templates/Broken_.png", "not a picture");
    m_folder.WriteFile("app/templates/notes.txt", "no template");
    m_folder.WriteFile("app/templates/Shrubs/Bush.gvt", "template");
    m_folder.WriteFile("app/templates/Shrubs/Deeper/Hidden.gvt", "template");
    m_folder.WriteFile("app/templates/Empty/readme.txt", "");

    CAddTemplateDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Add Geometry");
    EXPECT_GE(dialog.minimumWidth(), 600);
    EXPECT_GE(dialog.minimumHeight(), 600);
    std::map<QString, CTemplateButton*> mapTiles = Tiles(dialog);
    std::vector<QString> vecNames;
    for (const auto& [strName, pTile] : mapTiles)
        vecNames.push_back(strName);
    EXPECT_EQ(vecNames, (std::vector<QString>{"Broken ", "Bush", "Plain", "Young pine"}));

    CTemplateButton* pPine = mapTiles["Young pine"];
    ASSERT_NE(pPine, nullptr);
    EXPECT_EQ(pPine->objectName(), "NewTemplateButton");
    EXPECT_EQ(pPine->m_pButton->toolTip(), "A small pine.");
    EXPECT_EQ(pPine->m_pButton->property("filename").toString(),
              m_folder.FilePath("app/bin/../templates") + "/__Young_pine.gvt");
    EXPECT_EQ(IconCenterColor(pPine->m_pButton->icon()), QColor(Qt::green));
    // Without a picture, or with one that is none: the application's picture.
    EXPECT_EQ(mapTiles["Plain"]->m_pButton->toolTip(), "");
    EXPECT_EQ(IconCenterColor(mapTiles["Plain"]->m_pButton->icon()), QColor(Qt::red));
    EXPECT_EQ(IconCenterColor(mapTiles["Broken "]->m_pButton->icon()), QColor(Qt::red));
    EXPECT_EQ(mapTiles["Bush"]->m_pButton->property("filename").toString(),
              m_folder.FilePath("app/bin/../templates") + "/Shrubs/Bush.gvt");

    // Section titles: the subfolders, each with its list (the empty one too); the root section has no title.
    QStringList listTitles;
    for (QLabel* pLabel : dialog.findChildren<QLabel*>())
        if (qobject_cast<CTemplateButton*>(pLabel->parentWidget()) == nullptr)
            listTitles.push_back(pLabel->text());
    listTitles.sort();
    EXPECT_EQ(listTitles, (QStringList{"Empty", "Shrubs"})); // not the folder two levels down
    EXPECT_EQ(dialog.findChildren<QWidget*>("m_pTemplateList").size(), 3);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    QTest::qWait(50);
    const QImage shot = dialog.grab().toImage();
    SaveTestArtifact(shot);
    // The pine's picture is on screen where its tile is.
    const QPoint ptPine = pPine->m_pButton->mapTo(&dialog, pPine->m_pButton->rect().center());
    EXPECT_EQ(shot.pixelColor(ptPine * shot.devicePixelRatio()), QColor(Qt::green));
    // The wrapped name below the picture makes the tile taller than the picture.
    EXPECT_GE(pPine->minimumHeight(), pPine->m_pButton->height() + pPine->m_pLabel->heightForWidth(pPine->width()));

    // A second dialog shows the first scan, whatever the folder holds now.
    m_folder.WriteFile("app/templates/Late.gvt", "template");
    const CAddTemplateDialog second(nullptr);
    EXPECT_EQ(Tiles(second).size(), 4u);
    EXPECT_EQ(Tiles(second).count("Late"), 0u);
}

TEST_F(AddTemplateDialogWidget, MissingTemplatesFolderShowsTheEmptyUntitledSection)
{
    const CAddTemplateDialog dialog(nullptr);
    EXPECT_TRUE(Tiles(dialog).empty());
    EXPECT_EQ(dialog.findChildren<QWidget*>("m_pTemplateList").size(), 1);
}

TEST_F(AddTemplateDialogWidget, FilesOtherThanLowerCaseGvtGoThroughTheImportDialog)
{
    const std::string strUpper = WriteTemplate("X.GVT");
    const std::string strLower = WriteTemplate("y.gvt");
    CGenerationEditor editor;
    editor.SetModel(&m_sysApp.Document().GetModel());
    const auto countGenerators = [this]() { return m_sysApp.Document().GetModel().m_vecGenerators.size(); };
    const size_t nStart = countGenerators();

    // Cancelled: nothing imported.
    m_sysApp.m_strFileAnswer = strUpper;
    {
        const CModalAnswer answer([](QDialog& dialog) { dialog.reject(); });
        editor.SlotAddTemplateFromFile();
        EXPECT_EQ(answer.Seen(), "CTreeImportDialog");
    }
    EXPECT_EQ(countGenerators(), nStart);

    {
        const CModalAnswer answer([](QDialog& dialog) { dialog.accept(); });
        editor.SlotAddTemplateFromFile();
        EXPECT_EQ(answer.Seen(), "CTreeImportDialog");
    }
    EXPECT_EQ(countGenerators(), nStart + 1);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(m_sysApp.Document().GetUndoStack()), "import");

    // Lower case: straight to the template reader, no dialog.
    m_sysApp.m_strFileAnswer = strLower;
    {
        const CModalAnswer answer([](QDialog& dialog) { dialog.reject(); });
        editor.SlotAddTemplateFromFile();
        QTest::qWait(30);
        EXPECT_EQ(answer.Seen(), "");
    }
    EXPECT_EQ(countGenerators(), nStart + 2);
}

TEST_F(AddTemplateDialogWidget, UpgradeAsksOnlyForSelectedOlderGeneratorsWithTheirGroups)
{
    CTreeModel& model = m_sysApp.Document().GetModel();
    CGenerationEditor editor;
    editor.SetModel(&model);
    CGenerator* pSpine = CreateGenerator(&model, model.GetNodeTemplate("Spine"));
    CGenerator* pLeaf = CreateGenerator(&model, model.GetNodeTemplate("Leaf"));
    CGenerator* pBranch = CreateGenerator(&model, model.GetNodeTemplate("Branch"));

    // Only current generators selected: no dialog.
    model.SelectAll(false);
    pBranch->SetSelected(true);
    {
        const CModalAnswer answer([](QDialog& dialog) { dialog.reject(); });
        editor.SlotUpgradeLegacyGenerators();
        QTest::qWait(30);
        EXPECT_EQ(answer.Seen(), "");
    }

    struct SCase
    {
            CGenerator* pSelected;
            bool bSpinesShown;
            bool bLeavesShown;
    };
    for (const SCase& sCase : {SCase{pSpine, true, false}, SCase{pLeaf, false, true}})
    {
        SCOPED_TRACE(sCase.pSelected->GetClassName());
        model.SelectAll(false);
        sCase.pSelected->SetSelected(true);
        bool bSpinesShown = !sCase.bSpinesShown;
        bool bLeavesShown = !sCase.bLeavesShown;
        const CModalAnswer answer([&](QDialog& dialog) {
            auto& upgrade = static_cast<UpgradeDialog&>(dialog);
            bSpinesShown = upgrade.m_pwSpinesGroup->isVisible();
            bLeavesShown = upgrade.m_pwLeavesGroup->isVisible();
            SaveTestArtifact(upgrade.grab().toImage(),
                             QString::fromStdString("UpgradeDialog_" + sCase.pSelected->GetClassName()));
            upgrade.m_pwUpgradeNow->click();
        });
        editor.SlotUpgradeLegacyGenerators();
        EXPECT_EQ(answer.Seen(), "UpgradeDialog");
        EXPECT_EQ(bSpinesShown, sCase.bSpinesShown);
        EXPECT_EQ(bLeavesShown, sCase.bLeavesShown);
    }
}

TEST(UpgradeDialogWidget, StartsWithEveryOptionOnAndIndividualControl)
{
    UpgradeDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Upgrade");
    EXPECT_TRUE(dialog.m_pwCaps->isChecked() && dialog.m_pwFronds->isChecked() && dialog.m_pwExtensions->isChecked());
    EXPECT_EQ(dialog.m_pwLeaves->currentIndex(), 1);
    EXPECT_EQ(dialog.m_pwLeaves->currentText(), "Individual control & LOD");
    EXPECT_EQ(dialog.m_pwLeaves->itemText(0), "Faster computing");
    EXPECT_TRUE(dialog.m_pwUpgradeNow->isDefault());
    EXPECT_EQ(dialog.m_pwSpinesGroup->title(), "Spine generators");
    EXPECT_EQ(dialog.m_pwLeavesGroup->title(), "Leaf generators");
    const QPointer<UpgradeDialog> pDialog(&dialog);
    QTimer::singleShot(0, [pDialog]() {
        if (pDialog)
            pDialog->m_pwCancel->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}
} // namespace
