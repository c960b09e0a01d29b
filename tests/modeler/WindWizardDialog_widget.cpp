// The "Wind Wizard" dialog as a real window, with its settings in a store of the test's own: the answers it
// opens on, the leaf kind each model kind selects, what an accepted run leaves for the next one, that Cancel and
// Escape write nothing, and the answers as the main window hands them to the wizard.
#include "tool_dialogs/WindWizardDialog.h"

#include "MainWindowTestKit.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "wind/WindWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace
{
void ClickOk(CWindWizardDialog& dialog)
{
    QTest::mouseClick(dialog.m_pwButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

class WindWizardDialogWidget : public ::testing::Test
{
    protected:
        WindWizardDialogWidget()
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder.Path());
            QSettings().clear();
        }
        ~WindWizardDialogWidget() override
        {
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        // Runs the dialog modally; fnAnswer acts on it once it shows. Answers exec's result.
        static int Run(CWindWizardDialog& dialog, const std::function<void(CWindWizardDialog&)>& fnAnswer)
        {
            const QPointer<CWindWizardDialog> pDialog(&dialog);
            QTimer::singleShot(0, [pDialog, fnAnswer]() {
                if (pDialog)
                    fnAnswer(*pDialog);
            });
            return dialog.exec();
        }
        static QStringList Keys() { return QSettings().allKeys(); }

        CTempFolder m_settingsFolder;
};

TEST_F(WindWizardDialogWidget, AnEmptyStoreOpensOnTheFirstAnswersAndTheFavourIsNeverShown)
{
    CWindWizardDialog dialog;
    EXPECT_EQ(dialog.objectName(), "WindWizardDialog");
    EXPECT_EQ(dialog.windowTitle(), "Wind Wizard");
    EXPECT_EQ(dialog.m_pwModelCombo->currentText(), "Stately shade tree");
    EXPECT_EQ(dialog.m_pwModelCombo->count(), 7);
    EXPECT_EQ(dialog.m_pwModelCombo->iconSize(), QSize(64, 64));
    // The widths the long item texts need; the model kinds size to their pictures.
    EXPECT_EQ(dialog.m_pwModelCombo->minimumWidth(), 0);
    EXPECT_EQ(dialog.m_pwWeightsAndLevels->minimumWidth(), 286);
    EXPECT_EQ(dialog.m_pwConditions->minimumWidth(), 286);
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->minimumWidth(), 237);
    EXPECT_FALSE(dialog.m_pwButtonBox->centerButtons());
    EXPECT_EQ(dialog.minimumHeight(), 439);
    EXPECT_EQ(dialog.m_pwWeightsAndLevels->currentText(), "Set them for me");
    EXPECT_EQ(dialog.m_pwConditions->currentText(), "Breezy");
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentIndex(), 0);
    EXPECT_EQ(dialog.m_pwIndividualLeaves->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.m_pwFavorSlider->value(), 3);
    // Without the application's pictures the model kinds have none, and the dialog still opens.
    EXPECT_TRUE(dialog.m_pwModelCombo->itemIcon(0).isNull());
    bool bFavorShown = true;
    Run(dialog, [&](CWindWizardDialog& shown) {
        bFavorShown = shown.m_pwFavorSlider->isVisible() || shown.m_pwFavorLabel->isVisible() ||
                      shown.m_pwSpeedLabel->isVisible() || shown.m_pwQuality->isVisible();
        SaveTestArtifact(shown.grab().toImage(), "WindWizardDialog_empty_store");
        shown.m_pwButtonBox->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(bFavorShown);
}

TEST_F(WindWizardDialogWidget, EachModelKindSelectsItsLeafKind)
{
    CWindWizardDialog dialog;
    // Pine: needles; palm and fern: the wide flat fronds; the others: small leaves.
    const int anExpected[] = {0, 2, 0, 3, 0, 0, 3};
    for (int nModel : {1, 0, 3, 2, 6, 4, 1, 5})
    {
        SCOPED_TRACE(nModel);
        dialog.m_pwLeafDescriptionCombo->setCurrentIndex(4);
        dialog.m_pwModelCombo->setCurrentIndex(nModel);
        EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentIndex(), anExpected[nModel]);
    }
    dialog.m_pwModelCombo->setCurrentIndex(1);
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentText(), "Pine needles");
    dialog.m_pwModelCombo->setCurrentIndex(6);
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentText(), "Wide, flat fronds (e.g., banana tree)");
    // An index outside the model kinds changes nothing.
    dialog.m_pwLeafDescriptionCombo->setCurrentIndex(1);
    dialog.SlotModelChanged(7);
    dialog.SlotModelChanged(-1);
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentIndex(), 1);
}

TEST_F(WindWizardDialogWidget, AGeneratorRowOfAnUnknownClassOffersTheFirstClass)
{
    CWindWizardDialog dialog;
    dialog.AddGeneratorRow("Blossom", 2);
    dialog.AddGeneratorRow("Below", -1);
    dialog.AddGeneratorRow("Past the end", 4);
    SWindWizardAnswers answers;
    dialog.FillAnswers(answers);
    EXPECT_EQ(answers.m_vecGeneratorClasses, (std::vector<int>{2, 0, 0}));
}

TEST_F(WindWizardDialogWidget, AnAcceptedRunIsWhatTheNextOneOpensOnAndTheFavourSurvives)
{
    QSettings().setValue("WindWizard/m_pwFavorSlider", 1);
    {
        CWindWizardDialog dialog;
        EXPECT_EQ(dialog.m_pwFavorSlider->value(), 1);
        const int nResult = Run(dialog, [](CWindWizardDialog& shown) {
            shown.m_pwModelCombo->setCurrentIndex(6);           // "Fern" selects the fronds ...
            shown.m_pwLeafDescriptionCombo->setCurrentIndex(4); // ... and the user picks the narrow leaves
            shown.m_pwWeightsAndLevels->setCurrentIndex(1);
            shown.m_pwConditions->setCurrentIndex(4);
            shown.m_pwIndividualLeaves->setChecked(true);
            ClickOk(shown);
        });
        EXPECT_EQ(nResult, QDialog::Accepted);
    }
    const QSettings settings;
    EXPECT_EQ(settings.value("WindWizard/m_pModelCombo").toInt(), 6);
    EXPECT_EQ(settings.value("WindWizard/m_pwWeightsAndLevels").toInt(), 1);
    EXPECT_EQ(settings.value("WindWizard/m_pwConditions").toInt(), 4);
    EXPECT_EQ(settings.value("WindWizard/m_pwLeafDescriptionCombo").toInt(), 4);
    EXPECT_EQ(settings.value("WindWizard/m_pwIndividualLeaves").toInt(), 2);
    EXPECT_EQ(settings.value("WindWizard/m_pwFavorSlider").toInt(), 1);
    EXPECT_EQ(Keys().size(), 6);

    for (int nRun = 0; nRun < 2; ++nRun)
    {
        SCOPED_TRACE(nRun);
        CWindWizardDialog dialog;
        EXPECT_EQ(dialog.m_pwModelCombo->currentText(), "Fern");
        EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentText(), "Long, narrow leaves (e.g., coconut palm)");
        EXPECT_EQ(dialog.m_pwWeightsAndLevels->currentIndex(), 1);
        EXPECT_EQ(dialog.m_pwConditions->currentText(), "Stormy");
        EXPECT_EQ(dialog.m_pwIndividualLeaves->checkState(), Qt::Checked);
        EXPECT_EQ(dialog.m_pwFavorSlider->value(), 1);
        EXPECT_EQ(Run(dialog, ClickOk), QDialog::Accepted);
        EXPECT_EQ(QSettings().value("WindWizard/m_pwFavorSlider").toInt(), 1);
    }

    // A stored model kind alone selects its leaf kind.
    QSettings().remove("WindWizard/m_pwLeafDescriptionCombo");
    QSettings().setValue("WindWizard/m_pModelCombo", 1);
    CWindWizardDialog dialog;
    EXPECT_EQ(dialog.m_pwLeafDescriptionCombo->currentText(), "Pine needles");
}

TEST_F(WindWizardDialogWidget, CancelEscapeAndClosingWriteNothing)
{
    const std::vector<std::pair<const char*, std::function<void(CWindWizardDialog&)>>> vecWays = {
        {"Cancel", [](CWindWizardDialog& shown) { shown.m_pwButtonBox->button(QDialogButtonBox::Cancel)->click(); }},
        {"Escape", [](CWindWizardDialog& shown) { QTest::keyClick(&shown, Qt::Key_Escape); }},
        {"close", [](CWindWizardDialog& shown) { shown.close(); }},
    };
    for (const auto& [szWay, fnLeave] : vecWays)
    {
        SCOPED_TRACE(szWay);
        CWindWizardDialog dialog;
        const int nResult = Run(dialog, [&fnLeave](CWindWizardDialog& shown) {
            shown.m_pwModelCombo->setCurrentIndex(5);
            shown.m_pwConditions->setCurrentIndex(2);
            fnLeave(shown);
        });
        EXPECT_EQ(nResult, QDialog::Rejected);
        EXPECT_TRUE(Keys().isEmpty()) << Keys().join(", ").toStdString();
    }
}

// The main window's side of the wizard: the dialog it shows for the wizard's generators and the record it fills.
using WindWizardAskTest = MainWindowShellTest;

TEST_F(WindWizardAskTest, TheAnswersReachTheWizardsRecord)
{
    MainWindow& window = Build();
    bool bIndividualShown = false;
    QStringList listRows;
    std::vector<int> vecPreselected;
    bool bPictures = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto* pDialog = qobject_cast<CWindWizardDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible())
            return;
        poll.stop();
        bIndividualShown = pDialog->m_pwIndividualLeaves->isVisible();
        for (QLabel* pName : pDialog->m_pGeneratorList->findChildren<QLabel*>("GeneratorName"))
            listRows.append(pName->text());
        const QList<QComboBox*> listClasses = pDialog->m_pGeneratorList->findChildren<QComboBox*>();
        for (QComboBox* pCombo : listClasses)
            vecPreselected.push_back(pCombo->currentIndex());
        bPictures = true;
        for (int i = 0; i < pDialog->m_pwModelCombo->count(); ++i)
            bPictures = bPictures && !pDialog->m_pwModelCombo->itemIcon(i).isNull();
        pDialog->m_pwModelCombo->setCurrentIndex(4);
        pDialog->m_pwWeightsAndLevels->setCurrentIndex(1);
        pDialog->m_pwConditions->setCurrentIndex(3);
        pDialog->m_pwIndividualLeaves->setChecked(true);
        if (listClasses.size() == 2)
            listClasses[1]->setCurrentIndex(3);
        SaveTestArtifact(pDialog->grab().toImage(), "WindWizardDialog_main_window");
        ClickOk(*pDialog);
    });
    poll.start();
    SWindWizardAnswers answers;
    EXPECT_TRUE(window.AskWindWizard({"Leaves", "Apples"}, {0, 1}, true, answers));
    EXPECT_TRUE(bIndividualShown);
    EXPECT_EQ(listRows, (QStringList{"Leaves", "Apples"}));
    EXPECT_EQ(vecPreselected, (std::vector<int>{0, 1}));
    EXPECT_TRUE(bPictures);
    EXPECT_EQ(answers.m_nModel, 4);
    EXPECT_EQ(answers.m_nWeightsAndLevels, 1);
    EXPECT_EQ(answers.m_nConditions, 3);
    EXPECT_EQ(answers.m_nLeafDescription, 0);
    EXPECT_TRUE(answers.m_bIndividualLeaves);
    EXPECT_EQ(answers.m_nFavor, 3);
    EXPECT_EQ(answers.m_vecGeneratorClasses, (std::vector<int>{0, 3}));

    // Cancelled: the wizard is told so and the record is left alone.
    QTimer cancel;
    cancel.setInterval(10);
    QObject::connect(&cancel, &QTimer::timeout, [&]() {
        auto* pDialog = qobject_cast<CWindWizardDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible())
            return;
        cancel.stop();
        pDialog->m_pwButtonBox->button(QDialogButtonBox::Cancel)->click();
    });
    cancel.start();
    SWindWizardAnswers untouched;
    untouched.m_nModel = -5;
    EXPECT_FALSE(window.AskWindWizard({}, {}, false, untouched));
    EXPECT_EQ(untouched.m_nModel, -5);
}
} // namespace
