// A user runs Tools > "Wind wizard..." on the bundled sample tree, picks "Fern" from the model kinds with their
// pictures and accepts; the next run opens on "Fern". Then, on a model with an older leaf generator, the user
// selects that generator, presses the Generation dock's "Upgrade", sees only the leaf group and upgrades: a
// leaf-mesh generator takes its place and its leaves show in the view.
#include <GL/glew.h>

#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "document/TreeDocument.h"
#include "generation_editor/GenerationEditor.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafNode/LeafNode.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/UpgradeDialog.h"
#include "tool_dialogs/WindWizardDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using WindWizardAndUpgradeJourney = CJourneyTest;

namespace
{
// Acts once on the first visible modal dialog of the type; Seen tells whether one came.
template <class TDialog> class CDialogAnswer
{
    public:
        explicit CDialogAnswer(std::function<void(TDialog&)> fnAnswer) : m_fnAnswer(std::move(fnAnswer))
        {
            m_timer.setInterval(20);
            QObject::connect(&m_timer, &QTimer::timeout, [this]() {
                auto* pDialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
                if (pDialog == nullptr || !pDialog->isVisible())
                    return;
                m_timer.stop();
                m_bSeen = true;
                m_fnAnswer(*pDialog);
            });
            m_timer.start();
        }
        bool Seen() const { return m_bSeen; }

    private:
        std::function<void(TDialog&)> m_fnAnswer;
        QTimer m_timer;
        bool m_bSeen = false;
};

// The bundled trunk with an older "Leaf" generator of 20 leaves on it, computed and saved by the model writer.
QString WriteLeafModel()
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../journeys/wind-wizard-and-upgrade";
    QDir().mkpath(strFolder);
    const QString strPath = QFileInfo(strFolder + "/older-leaves.gvm").absoluteFilePath();
    CTreeDocument document;
    CSampleTreeKit tree(SSampleTreeRecipe::Trunk(), document.GetModel());
    CGenerator* pLeaves = tree.AddChildGenerator("Leaf", tree.Trunk(), 2, 20);
    if (pLeaves != nullptr)
        pLeaves->SetName("Old leaves");
    EXPECT_TRUE(tree.GetErrors().empty());
    tree.ComputeSynchronously();
    EXPECT_TRUE(document.SaveModelFile(strPath.toStdString())) << strPath.toStdString();
    return strPath;
}
} // namespace

TEST_F(WindWizardAndUpgradeJourney, TheWizardRemembersFernAndTheUpgradeReplacesTheOlderLeaves)
{
    ASSERT_NE(OpenSample("sample_tree.gvm"), nullptr);
    SaveStep("1-opened", GrabWindow());

    // Tools > "Wind wizard...": the dialog with a picture beside the model kind; "Fern", OK.
    bool bPicture = false;
    {
        const CDialogAnswer<CWindWizardDialog> answer([&](CWindWizardDialog& dialog) {
            bPicture = !dialog.m_pwModelCombo->itemIcon(dialog.m_pwModelCombo->currentIndex()).isNull() &&
                       !dialog.m_pwModelCombo->itemIcon(6).isNull();
            dialog.m_pwModelCombo->setCurrentIndex(dialog.m_pwModelCombo->findText("Fern"));
            // Leaves the conditions as the model has them, so that the view settles.
            dialog.m_pwConditions->setCurrentIndex(5);
            SaveStep("2-wizard-fern", dialog.grab().toImage());
            QTest::mouseClick(dialog.m_pwButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        Main().actionWind_wizard->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return answer.Seen() && QApplication::activeModalWidget() == nullptr; }, 20000));
    }
    EXPECT_TRUE(bPicture) << "the model kinds show no picture";

    // Again: it opens on "Fern"; Cancel.
    QString strOpenedOn;
    {
        const CDialogAnswer<CWindWizardDialog> answer([&](CWindWizardDialog& dialog) {
            strOpenedOn = dialog.m_pwModelCombo->currentText();
            SaveStep("3-wizard-again", dialog.grab().toImage());
            QTest::mouseClick(dialog.m_pwButtonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        Main().actionWind_wizard->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return answer.Seen() && QApplication::activeModalWidget() == nullptr; }, 20000));
    }
    EXPECT_EQ(strOpenedOn, "Fern");
    SwitchWind(false);

    // A model with an older leaf generator: selected in the editor, "Upgrade" pressed.
    const QString strModel = WriteLeafModel();
    ASSERT_NE(OpenModelFile(strModel), nullptr);
    CTreeModel& model = ActiveModel();
    CGenerator* pOld = FindGeneratorByName(model, "Old leaves");
    ASSERT_NE(pOld, nullptr);
    ASSERT_NE(dynamic_cast<const CLeafNode*>(pOld->m_pTemplateNode), nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pOld));
    auto* pDock = Main().findChild<CGenerationEditorDockWidget*>();
    ASSERT_NE(pDock, nullptr);
    QPushButton* pUpgrade = pDock->m_pUpgradeButton;
    ASSERT_NE(pUpgrade, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pUpgrade->isVisible() && pUpgrade->isEnabled(); }, 10000))
        << "the Upgrade button is not offered";
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-older-leaves-selected", GrabWindow());

    bool bSpinesShown = true;
    bool bLeavesShown = false;
    bool bTextsWhole = true;
    {
        const CDialogAnswer<UpgradeDialog> answer([&](UpgradeDialog& dialog) {
            bSpinesShown = dialog.m_pwSpinesGroup->isVisible();
            bLeavesShown = dialog.m_pwLeavesGroup->isVisible();
            // Every line of the wrapped texts shows.
            for (const char* szText : {"label", "label_2"})
                if (const auto* pText = dialog.findChild<QLabel*>(szText))
                    bTextsWhole = bTextsWhole && pText->height() >= pText->heightForWidth(pText->width());
            SaveStep("5-upgrade-dialog", dialog.grab().toImage());
            QTest::mouseClick(dialog.m_pwUpgradeNow, Qt::LeftButton);
        });
        Click(pUpgrade, pUpgrade->rect().center());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return answer.Seen() && QApplication::activeModalWidget() == nullptr; }, 20000));
    }
    EXPECT_FALSE(bSpinesShown);
    EXPECT_TRUE(bLeavesShown);
    EXPECT_TRUE(bTextsWhole) << "the dialog cuts its texts off";

    CGenerator* pNew = FindGeneratorByName(model, "Old leaves");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetClassName(), "Leaf Mesh");
    std::vector<CGenerator*> vecParents;
    model.GetParentGenerators(pNew, vecParents);
    EXPECT_EQ(vecParents, std::vector<CGenerator*>{FindTrunkGenerator(model)});
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage upgraded = GrabView();
    SaveStep("6-upgraded", GrabWindow());
    EXPECT_FALSE(pNew->m_vecNodes.empty());

    // The leaves it draws: the view with the new generator hidden differs from it where they are.
    pNew->SetHidden(true);
    Main().RequestRedrawAll();
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage hidden = GrabView();
    SaveStep("7-upgraded-leaves-hidden", hidden);
    EXPECT_GT(CountChangedPixels(upgraded, hidden, 16), 200) << "the upgraded leaves do not show";
    pNew->SetHidden(false);
}
