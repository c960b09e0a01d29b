// A user opens the bundled sample tree and presses "Wind wizard..." in the property pane: the "Wind Wizard" dialog
// lists the leaf generators, the user picks "Palm tree" and accepts, looks at the wind object, undoes, and in the
// Lumberyard mode gets the hint from Tools > Wind wizard... instead of the dialog.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/WindWizardDialog.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <string>

namespace
{
using WindWizardJourney = CJourneyTest;

QAbstractButton* FindPaneButton(CPropertyBar& pane, const QString& strText)
{
    for (QAbstractButton* pButton : pane.findChildren<QAbstractButton*>())
        if (pButton->isVisible() && pButton->text() == strText)
            return pButton;
    return nullptr;
}

// The values a palm set-up writes and that undo must give back.
std::map<std::string, float> WatchedValues(CFan& fan)
{
    std::map<std::string, float> mapValues;
    for (const char* szName : {"Settings:Strength response time", "Settings:Direction response time",
                               "VFX Branch Motion:Shared:Chaos", "VFX Branch Motion:Level 1:Chaos",
                               "VFX Branch Motion:Shared:Start", "VFX Frond Motion:Group 1:Turbulence:Independence"})
        if (OxaProperty* pProperty = fan.FindProperty(szName))
            mapValues[szName] = static_cast<float>(pProperty->GetFloat());
    return mapValues;
}
} // namespace

TEST_F(WindWizardJourney, PalmTreeThenUndoThenLumberyard)
{
    ASSERT_NE(nullptr, OpenSample("sample_tree.gvm"));
    CTreeModel& model = ActiveModel();
    CFan& fan = *model.m_pFan;
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    SaveStep("1-opened", GrabWindow());
    ASSERT_EQ(fan.m_pMode->GetClampedInt(), 0);
    ASSERT_FALSE(fan.m_pEnabled->GetClampedBool());
    int nLeafGenerators = 0;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
            pGenerator->m_pTemplateNode->UsesWind(pGenerator->GetDerivedProperties()))
            ++nLeafGenerators;
    ASSERT_GT(nLeafGenerators, 0);
    const std::map<std::string, float> mapBefore = WatchedValues(fan);

    QAbstractButton* pWizardButton = FindPaneButton(*pPane, "Wind wizard...");
    ASSERT_NE(pWizardButton, nullptr);
    int nRows = -1;
    bool bIndividualShown = true;
    QString strTitle;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<CWindWizardDialog*>(QApplication::activeModalWidget());
        if (pDialog == nullptr || !pDialog->isVisible())
            return;
        poll.stop();
        strTitle = pDialog->windowTitle();
        nRows = static_cast<int>(pDialog->findChildren<QLabel*>("GeneratorName").size());
        bIndividualShown = pDialog->m_pwIndividualLeaves->isVisible();
        pDialog->m_pwModelCombo->setCurrentIndex(3); // "Palm tree"
        pDialog->m_pwConditions->setCurrentIndex(5); // "Do nothing (my conditions are fine)"
        SaveStep("2-wizard-dialog", pDialog->grab().toImage());
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>("m_pwButtonBox");
        QTest::mouseClick(pButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    poll.start();
    Click(pWizardButton, pWizardButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return nRows >= 0 && QApplication::activeModalWidget() == nullptr; }, 20000));
    EXPECT_EQ(strTitle, "Wind Wizard");
    EXPECT_EQ(nRows, nLeafGenerators);
    EXPECT_FALSE(bIndividualShown); // Visual Effects mode

    // "Wind" in the pane shows the wind object: on, with the palm's values.
    QAbstractButton* pWindButton = FindPaneButton(*pPane, "Wind");
    ASSERT_NE(pWindButton, nullptr);
    Click(pWindButton, pWindButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan.IsSelected(); }, 5000));
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-palm-wind", GrabWindow());
    EXPECT_TRUE(fan.m_pEnabled->GetClampedBool());
    const std::map<std::string, float> mapPalm = WatchedValues(fan);
    EXPECT_FLOAT_EQ(mapPalm.at("Settings:Strength response time"), 10.0f);
    EXPECT_FLOAT_EQ(mapPalm.at("Settings:Direction response time"), 10.0f);
    EXPECT_FLOAT_EQ(mapPalm.at("VFX Branch Motion:Shared:Chaos"), 1.0f);
    EXPECT_FLOAT_EQ(mapPalm.at("VFX Branch Motion:Shared:Start"), 0.05f);
    EXPECT_FLOAT_EQ(mapPalm.at("VFX Frond Motion:Group 1:Turbulence:Independence"), 1.0f);
    EXPECT_NE(mapPalm, mapBefore);

    // Edit > Undo gives the wind object's values back.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchedValues(fan) == mapBefore; }, 10000));
    GrabView();
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-undone", GrabWindow());

    // Lumberyard, asked through Tools > Wind wizard... (the pane shows the wind object's rows now): the hint, no
    // dialog, nothing changes.
    fan.m_pMode->SetClampedInt(3);
    const std::map<std::string, float> mapLumberyard = WatchedValues(fan);
    const size_t nBoxes = m_vecBoxTexts.size();
    bool bDialogSeen = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<CWindWizardDialog*>(QApplication::activeModalWidget()) != nullptr)
        {
            bDialogSeen = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start();
    Main().actionWind_wizard->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_vecBoxTexts.size() > nBoxes; }, 10000));
    watch.stop();
    SaveStep("5-lumberyard", GrabWindow());
    EXPECT_FALSE(bDialogSeen);
    EXPECT_TRUE(m_vecBoxTexts.back().startsWith("For vertex color wind, simply check the \"Wind:Apply\""));
    EXPECT_EQ(WatchedValues(fan), mapLumberyard);
    EXPECT_EQ(m_vecBoxTexts.size(), nBoxes + 1);
}
