// The simple rows in a real toolbox: a button row over three objects and its timer runs, the label of a text
// action, a check box over two differing objects, radio rows with and without item values (an option above the
// limit, the siblings' marks), text, file and folder rows with a scripted chooser and a read-only row, and the UV
// patch button with its pop-up.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "mesh_tools/UvPatchDialog.h"
#include "oxacommon/UvPatchProperty.h"
#include "property_pane/StiSimpleRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A scene object whose Filename properties take an image filter.
class CFilterObject : public CPaneObject
{
    public:
        std::string GetPropertyFileFilter(OxaProperty*) override { return "Images (*.png)"; }
};

// What the scripted chooser was asked and answers.
struct SChooserCall
{
        QWidget* m_pParent = nullptr;
        bool m_bFolder = false;
        QString m_strStart;
        QString m_strFilter;
};

class StiSimpleRowsWidget : public ::testing::Test
{
    protected:
        ~StiSimpleRowsWidget() override { CStiString::SetPathChooser(nullptr); }

        void Show()
        {
            m_toolbox.resize(420, 300);
            m_toolbox.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
        }
        // Scripts the chooser to answer strAnswer and to note each call.
        void ScriptChooser(const QString& strAnswer)
        {
            CStiString::SetPathChooser([this, strAnswer](QWidget* pParent, bool bFolder, const QString& strStart,
                                                         const QString& strFilter) {
                m_vecChooserCalls.push_back({pParent, bFolder, strStart, strFilter});
                return strAnswer;
            });
        }
        std::vector<CUvPatchDialog*> PatchDialogs(QWidget* pButton) const
        {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<CUvPatchDialog*> lst = pButton->findChildren<CUvPatchDialog*>();
            return {lst.begin(), lst.end()};
        }
        // Whether painting the row's label leaves any mark on a blank picture.
        static bool PaintsLabel(CStiProperty* pRow)
        {
            QImage image(pRow->m_rcRow.right() + 1, pRow->m_rcRow.bottom() + 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::white);
            pRow->PaintLabel(&painter);
            painter.end();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 0)
                        return true;
            return false;
        }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CFilterObject m_aObjects[3];
        CScrollableToolbox m_toolbox;
        std::vector<SChooserCall> m_vecChooserCalls;
};
} // namespace

TEST_F(StiSimpleRowsWidget, ButtonRowRunsEachActionOnceThroughTheToolboxTimer)
{
    std::vector<OxaProperty*> vecBake;
    for (CFilterObject& object : m_aObjects)
    {
        vecBake.push_back(object.Add("Bake", OxaProperty::eTypeBoolean));
        object.m_setActionProperties.insert(vecBake.back());
    }
    CPaneObject textOwner;
    OxaProperty* pPreset = textOwner.Add("Preset", OxaProperty::eTypeString);
    pPreset->SetString("Summer");
    textOwner.m_setActionProperties.insert(pPreset);
    const std::vector<CStiButton*> vecRows = AddRowsGroup<CStiButton>(m_toolbox, "Row", {vecBake, {pPreset}});
    Show();
    auto* pButton = qobject_cast<QPushButton*>(vecRows[0]->m_pWidget);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->objectName(), QStringLiteral("PropertyButton"));
    EXPECT_EQ(pButton->text(), QStringLiteral("Row 1")) << "the label is the button's text";
    EXPECT_EQ(pButton->geometry().left(), vecRows[0]->m_rcRow.left() + m_toolbox.m_nLabelWidth + 5);
    EXPECT_FALSE(PaintsLabel(vecRows[0]));
    // A text action shows its text on the button and keeps its label beside it.
    auto* pPresetButton = qobject_cast<QPushButton*>(vecRows[1]->m_pWidget);
    ASSERT_NE(pPresetButton, nullptr);
    EXPECT_EQ(pPresetButton->text(), QStringLiteral("Summer"));
    EXPECT_TRUE(PaintsLabel(vecRows[1]));

    m_sysApp.Clear();
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_EQ(m_toolbox.m_vecPendingButtons.size(), 3u) << "the actions wait for the timer";
    EXPECT_TRUE(m_aObjects[0].m_vecActions.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_sysApp.GetPropertyBarRefreshes().size() == 3; }, 2000));
    QTest::qWait(30);
    const std::vector<std::string> vecRun = {"redraw all", "refresh false false"};
    std::vector<std::string> vecExpected;
    for (int i = 0; i < 3; ++i)
        vecExpected.insert(vecExpected.end(), vecRun.begin(), vecRun.end());
    EXPECT_EQ(m_sysApp.GetCallLog(), vecExpected) << "three timer runs, no undo step";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_aObjects[i].m_vecActions, std::vector<OxaProperty*>{vecBake[i]}) << "object " << i;
        EXPECT_EQ(vecBake[i]->GetValueWord(), 1u) << "toggled once";
    }
    EXPECT_TRUE(m_toolbox.m_vecPendingButtons.empty());

    // An inactive action cannot be pressed.
    vecBake[0]->SetEnabled(false);
    m_toolbox.RelayoutAndRepaint();
    EXPECT_FALSE(pButton->isEnabled());
}

TEST_F(StiSimpleRowsWidget, CheckBoxOverTwoDifferingObjects)
{
    OxaProperty* pFirst = m_aObjects[0].Add("Shadow", OxaProperty::eTypeBoolean);
    OxaProperty* pSecond = m_aObjects[1].Add("Shadow", OxaProperty::eTypeBoolean);
    pSecond->SetInt(1);
    const std::vector<CStiCheckbox*> vecRows = AddRowsGroup<CStiCheckbox>(m_toolbox, "Row", {{pFirst, pSecond}});
    Show();
    auto* pBox = qobject_cast<QCheckBox*>(vecRows[0]->m_pWidget);
    ASSERT_NE(pBox, nullptr);
    EXPECT_FALSE(pBox->isChecked()) << "the first object's value";
    const int nLeft = vecRows[0]->m_rcRow.left() + m_toolbox.m_nLabelWidth;
    EXPECT_EQ(pBox->geometry().left(), nLeft + 4);
    EXPECT_EQ(pBox->geometry().right(), nLeft + 27);
    EXPECT_TRUE(pBox->text().isEmpty());

    m_sysApp.Clear();
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, pBox->height() / 2));
    EXPECT_TRUE(pBox->isChecked());
    EXPECT_EQ(pFirst->GetInt(), 1);
    EXPECT_EQ(pSecond->GetInt(), 1);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u) << "a step for the object whose value stayed, too";
    EXPECT_EQ(vecSteps[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_aObjects[0]));
    EXPECT_EQ(vecSteps[1].m_pObject, static_cast<OxaSandboxIcon*>(&m_aObjects[1]));
    EXPECT_EQ(vecSteps[1].m_strDescription, "property change");
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"undo property change", "undo property change",
                                                                "redraw all", "refresh true false"}));

    // Cycling inverts the first value for both; a row loading its box ignores the signal.
    vecRows[0]->CycleValue();
    EXPECT_EQ(pFirst->GetInt(), 0);
    EXPECT_EQ(pSecond->GetInt(), 0);
    m_sysApp.Clear();
    vecRows[0]->m_bUpdating = true;
    vecRows[0]->Checked(2);
    vecRows[0]->m_bUpdating = false;
    EXPECT_EQ(pFirst->GetInt(), 0);
    EXPECT_TRUE(m_sysApp.GetCallLog().empty());
}

TEST_F(StiSimpleRowsWidget, RadioRowsStoreTheirOptionWithinTheLimits)
{
    // Without item values the option is an index into the texts, and 3 lies above the limit of 2.
    OxaProperty* pQuality = m_aObjects[0].Add("Quality", OxaProperty::eTypeInteger);
    pQuality->SetComboLists({"Low", "Mid", "High", "Ultra"}, {});
    pQuality->SetClamp(0, 2);
    // With item values the option is a value.
    OxaProperty* pMode = m_aObjects[0].Add("Mode", OxaProperty::eTypeInteger);
    pMode->SetComboLists({"Ten", "Twenty", "Thirty"}, {10, 20, 30});
    pMode->SetInt(10);
    const std::vector<CStiRadio*> vecRows =
        AddRowsGroup<CStiRadio>(m_toolbox, "Row", {{pQuality}, {pMode}, {pMode}, {pMode}});
    vecRows[0]->m_nOptionValue = 3;
    vecRows[1]->m_nOptionValue = 10;
    vecRows[2]->m_nOptionValue = 20;
    vecRows[3]->m_nOptionValue = 25; // no item has it: the first text
    Show();
    QRadioButton* apRadio[4];
    for (int i = 0; i < 4; ++i)
    {
        apRadio[i] = qobject_cast<QRadioButton*>(vecRows[i]->m_pWidget);
        ASSERT_NE(apRadio[i], nullptr);
        EXPECT_FALSE(apRadio[i]->autoExclusive());
        EXPECT_EQ(apRadio[i]->geometry().left(), vecRows[i]->m_rcRow.left() + m_toolbox.m_nLabelWidth + 5);
    }
    EXPECT_EQ(apRadio[0]->text(), QStringLiteral("Ultra"));
    EXPECT_EQ(apRadio[1]->text(), QStringLiteral("Ten"));
    EXPECT_EQ(apRadio[2]->text(), QStringLiteral("Twenty"));
    EXPECT_EQ(apRadio[3]->text(), QStringLiteral("Ten"));
    EXPECT_TRUE(apRadio[1]->isChecked());
    EXPECT_FALSE(apRadio[2]->isChecked());

    m_sysApp.Clear();
    QTest::mouseClick(apRadio[0], Qt::LeftButton, Qt::NoModifier, QPoint(6, apRadio[0]->height() / 2));
    EXPECT_EQ(pQuality->GetInt(), 2) << "the upper limit";
    EXPECT_FALSE(apRadio[0]->isChecked()) << "the option lies outside the limits";
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"undo property change", "redraw all"}))
        << "no property-bar refresh";

    // The sibling rows of one property keep their marks until the toolbox reloads them.
    QTest::mouseClick(apRadio[2], Qt::LeftButton, Qt::NoModifier, QPoint(6, apRadio[2]->height() / 2));
    EXPECT_EQ(pMode->GetInt(), 20);
    EXPECT_TRUE(apRadio[2]->isChecked());
    EXPECT_TRUE(apRadio[1]->isChecked());
    m_toolbox.RelayoutAndRepaint();
    EXPECT_FALSE(apRadio[1]->isChecked());
    EXPECT_TRUE(apRadio[2]->isChecked());
}

TEST_F(StiSimpleRowsWidget, TextFileAndFolderRows)
{
    std::vector<OxaProperty*> vecNames;
    for (int i = 0; i < 2; ++i)
    {
        vecNames.push_back(m_aObjects[i].Add("Name", OxaProperty::eTypeString));
        vecNames.back()->SetString("Oak");
    }
    OxaProperty* pBark = m_aObjects[0].Add("Bark", OxaProperty::eTypeFilename);
    pBark->SetString("D:/old.png");
    OxaProperty* pFolder = m_aObjects[0].Add("Output", OxaProperty::eTypeFolder);
    OxaProperty* pShown = m_aObjects[0].Add("Shown", OxaProperty::eTypeFilename);
    pShown->SetString("E:/read/only.png");
    const std::vector<CStiString*> vecRows =
        AddRowsGroup<CStiString>(m_toolbox, "Row", {vecNames, {pBark}, {pFolder}, {pShown}});
    vecRows[3]->m_bReadOnly = true;
    Show();
    auto* pName = qobject_cast<QLineEdit*>(vecRows[0]->m_pWidget);
    auto* pBarkEdit = qobject_cast<QLineEdit*>(vecRows[1]->m_pWidget);
    ASSERT_NE(pName, nullptr);
    ASSERT_NE(pBarkEdit, nullptr);
    EXPECT_EQ(pName->text(), QStringLiteral("Oak"));
    EXPECT_EQ(pName->toolTip(), QStringLiteral("Oak"));
    EXPECT_EQ(vecRows[0]->m_pBrowseButton, nullptr);
    QPushButton* pBrowse = vecRows[1]->m_pBrowseButton;
    ASSERT_NE(pBrowse, nullptr);
    ASSERT_NE(vecRows[2]->m_pBrowseButton, nullptr);
    EXPECT_EQ(pBrowse->text(), QStringLiteral("..."));
    // The file and folder fields are 22 pixels narrower; the button takes the last 20 pixels.
    EXPECT_EQ(pName->geometry().left(), vecRows[0]->m_rcRow.left() + m_toolbox.m_nLabelWidth + 5);
    EXPECT_EQ(pBarkEdit->geometry().width(), pName->geometry().width() - 22);
    EXPECT_EQ(vecRows[2]->m_pWidget->geometry().width(), pName->geometry().width() - 22);
    EXPECT_EQ(pBrowse->geometry().width(), 20);
    EXPECT_EQ(pBrowse->geometry().right(), pName->geometry().right());
    // A read-only row shows a label and offers no browse button.
    auto* pLabel = qobject_cast<QLabel*>(vecRows[3]->m_pWidget);
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->text(), QStringLiteral("E:/read/only.png"));
    EXPECT_EQ(vecRows[3]->m_pBrowseButton, nullptr);
    SaveTestArtifact(m_toolbox.grab().toImage());

    // Leaving an unchanged field still records a step per object and notifies each owner.
    const int nPasses0 = m_aObjects[0].m_nPropertiesChanged;
    const int nPasses1 = m_aObjects[1].m_nPropertiesChanged;
    m_sysApp.Clear();
    pName->setFocus();
    QTest::keyClick(pName, Qt::Key_Return);
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"undo property change", "undo property change"}))
        << "no redraw and no refresh";
    EXPECT_EQ(m_aObjects[0].m_nPropertiesChanged, nPasses0 + 1);
    EXPECT_EQ(m_aObjects[1].m_nPropertiesChanged, nPasses1 + 1);
    pName->setText(QStringLiteral("Birch"));
    QTest::keyClick(pName, Qt::Key_Return);
    EXPECT_EQ(vecNames[1]->GetString(), "Birch");

    // The chooser's backslashes become slashes, in the property, the field and its tooltip.
    ScriptChooser(QStringLiteral("C:\\maps\\bark.png"));
    m_sysApp.Clear();
    QTest::mouseClick(pBrowse, Qt::LeftButton);
    ASSERT_EQ(m_vecChooserCalls.size(), 1u);
    EXPECT_FALSE(m_vecChooserCalls[0].m_bFolder);
    EXPECT_EQ(m_vecChooserCalls[0].m_strStart, QStringLiteral("D:/old.png"));
    EXPECT_EQ(m_vecChooserCalls[0].m_strFilter, QStringLiteral("Images (*.png)"));
    EXPECT_EQ(m_vecChooserCalls[0].m_pParent, &m_toolbox);
    EXPECT_EQ(pBark->GetString(), "C:/maps/bark.png");
    EXPECT_EQ(pBarkEdit->text(), QStringLiteral("C:/maps/bark.png"));
    EXPECT_EQ(pBarkEdit->toolTip(), QStringLiteral("C:/maps/bark.png"));
    EXPECT_FALSE(pBrowse->isDown());
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u);

    // A cancelled chooser changes nothing.
    ScriptChooser(QString());
    m_sysApp.Clear();
    QTest::mouseClick(pBrowse, Qt::LeftButton);
    EXPECT_EQ(pBark->GetString(), "C:/maps/bark.png");
    EXPECT_TRUE(m_sysApp.GetCallLog().empty());

    // A folder asks for a folder.
    ScriptChooser(QStringLiteral("C:\\out"));
    QTest::mouseClick(vecRows[2]->m_pBrowseButton, Qt::LeftButton);
    ASSERT_EQ(m_vecChooserCalls.size(), 3u);
    EXPECT_TRUE(m_vecChooserCalls[2].m_bFolder);
    EXPECT_EQ(pFolder->GetString(), "C:/out");

    // Inactive: the field and its button are off.
    pBark->SetEnabled(false);
    m_toolbox.RelayoutAndRepaint();
    EXPECT_FALSE(pBarkEdit->isEnabled());
    EXPECT_FALSE(pBrowse->isEnabled());
}

TEST_F(StiSimpleRowsWidget, UvPatchButtonOpensOnePopUpForOneObject)
{
    std::vector<CUvPatchProperty*> vecPatches;
    for (int i = 0; i < 2; ++i)
    {
        auto* pPatch = new CUvPatchProperty;
        pPatch->SetOwner(&m_aObjects[i]);
        pPatch->OxaBase::SetName("Texture:Patch");
        ASSERT_TRUE(m_aObjects[i].InsertProperty(pPatch));
        vecPatches.push_back(pPatch);
    }
    const std::vector<CStiUvPatchButton*> vecRows =
        AddRowsGroup<CStiUvPatchButton>(m_toolbox, "Row", {{vecPatches[0], vecPatches[1]}, {vecPatches[0]}});
    Show();
    auto* pBoth = qobject_cast<QPushButton*>(vecRows[0]->m_pWidget);
    auto* pOne = qobject_cast<QPushButton*>(vecRows[1]->m_pWidget);
    ASSERT_NE(pBoth, nullptr);
    ASSERT_NE(pOne, nullptr);
    EXPECT_FALSE(pBoth->isEnabled()) << "one pop-up edits one object";
    EXPECT_TRUE(pOne->isEnabled());
    EXPECT_EQ(pOne->text(), QStringLiteral("Row 2"));
    EXPECT_EQ(pOne->geometry().left(), m_toolbox.m_nLabelWidth + 5) << "measured from the view's edge";
    vecRows[0]->Pressed();
    EXPECT_TRUE(PatchDialogs(pBoth).empty());

    m_sysApp.Clear();
    const QPoint ptCursor = QCursor::pos();
    QTest::mouseClick(pOne, Qt::LeftButton);
    std::vector<CUvPatchDialog*> vecDialogs = PatchDialogs(pOne);
    ASSERT_EQ(vecDialogs.size(), 1u);
    CUvPatchDialog* pDialog = vecDialogs[0];
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->objectName(), QStringLiteral("UvPatchDialog"));
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Patch Options"));
    EXPECT_EQ(pDialog->size(), QSize(200, 102));
    EXPECT_EQ(pDialog->pos(), ptCursor);
    EXPECT_EQ(pDialog->m_pProperty, vecPatches[0]);
    ASSERT_EQ(pDialog->m_pwVSettingsCombo->count(), 2);
    EXPECT_EQ(pDialog->m_pwVSettingsCombo->itemText(0), QStringLiteral("Anywhere"));
    EXPECT_EQ(pDialog->m_pwVSettingsCombo->itemText(1), QStringLiteral("First"));
    EXPECT_EQ(pDialog->m_pwMapArea->currentText(), QStringLiteral("Whole map"));
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"redraw all", "refresh false false"}))
        << "no undo step";
    SaveTestArtifact(pDialog->grab().toImage());

    // The pop-up's placement choice goes into the property and reaches its owner.
    const int nPasses = m_aObjects[0].m_nPropertiesChanged;
    pDialog->m_pwVSettingsCombo->setCurrentIndex(1);
    EXPECT_EQ(vecPatches[0]->m_eVSetting, 1);
    EXPECT_EQ(m_aObjects[0].m_nPropertiesChanged, nPasses + 1);
    EXPECT_EQ(vecPatches[1]->m_eVSetting, 0);
    // The first area entry is the whole map.
    vecPatches[0]->m_nAreaIndex = 2;
    pDialog->AreaOptionChanged(0);
    EXPECT_EQ(vecPatches[0]->m_nAreaIndex, CUvPatchProperty::c_nWholeMap);
    EXPECT_EQ(m_aObjects[0].m_nPropertiesChanged, nPasses + 2);

    // Press, close, press: one pop-up; a second press replaces the first; the row's reset closes it.
    pDialog->close();
    EXPECT_TRUE(PatchDialogs(pOne).empty()) << "a closed pop-up deletes itself";
    QTest::mouseClick(pOne, Qt::LeftButton);
    QTest::mouseClick(pOne, Qt::LeftButton);
    vecDialogs = PatchDialogs(pOne);
    ASSERT_EQ(vecDialogs.size(), 1u);
    EXPECT_EQ(vecDialogs[0]->m_pwVSettingsCombo->currentIndex(), 1) << "the pop-up shows the stored choice";
    m_toolbox.Clear();
    EXPECT_TRUE(PatchDialogs(pOne).empty());
}
