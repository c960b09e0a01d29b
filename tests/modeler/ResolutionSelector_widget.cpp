// The resolution pop-up of each tree window: its form as the window builds it, one selector per window, and what
// its buttons, level slider, style and properties button do to the window's model.
#include "MainWindowTestKit.h"
#include "generators/Generator.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/Sliders.h"
#include "render/Light.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

// Opens real tree windows and compares the widgets of each window's resolution pop-up with the
// fields of that window's model. The first test uses the plain shell fixture because it needs two
// windows. The others go through ResolutionSelectorTest, where OpenSelector has to run before Show
// or Model. They write model fields, show the selector so that it takes them over, then operate
// its widgets and read the model back. What arrives through a timer or a redraw is awaited with
// qWaitFor, not read at once.
TEST_F(MainWindowShellTest, EachTreeWindowHasItsOwnResolutionSelector)
{
    MainWindow& window = Build();
    CTreeWindow* pFirst = Open(SaveModel("oak.gvm"));
    CTreeWindow* pSecond = Open(SaveModel("ash.gvm"));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // A QPointer turns null when its object is destroyed, so the deletion can be watched after the
    // tab is closed without touching a dangling pointer.
    QPointer<CResolutionSelector> pOne = pFirst->m_pResolutionSelector.data();
    QPointer<CResolutionSelector> pTwo = pSecond->m_pResolutionSelector.data();
    ASSERT_NE(pOne, nullptr);
    ASSERT_NE(pTwo, nullptr);
    EXPECT_NE(pOne, pTwo);

    CResolutionSelector& selector = *pOne;
    EXPECT_EQ(selector.objectName(), "CResolutionSelector");
    EXPECT_EQ(selector.size(), QSize(410, 193));
    EXPECT_EQ(selector.windowTitle(), "Resolution / LOD");
    EXPECT_EQ(selector.parent(), &window);
    EXPECT_EQ(selector.m_pWindow, pFirst);
    const SResolutionSelectorForm& form = *selector.m_pForm;
    QStringList listNames;
    int nChecked = 0;
    for (QPushButton* pButton : {form.m_pHigh, form.m_pMedium, form.m_pLow, form.m_pDraft})
    {
        listNames << pButton->objectName();
        nChecked += pButton->isChecked() ? 1 : 0;
    }
    // Medium and Low share one object name, so a lookup by name could not tell them apart; the
    // form's pointers can.
    EXPECT_EQ(listNames, (QStringList{"LeftRibbon", "MiddleRibbon", "MiddleRibbon", "RightRibbon"}));
    EXPECT_EQ(nChecked, 1);
    EXPECT_TRUE(form.m_pHigh->isChecked());
    EXPECT_EQ(form.m_pHigh->text(), "High");
    auto* pLod = selector.findChild<CLodSlider*>("m_pLod");
    ASSERT_NE(pLod, nullptr);
    EXPECT_EQ(pLod->GetLevelCount(), 3);
    // The slider's 0 to 10000 stands for a level position of 0 to 1.
    EXPECT_EQ(pLod->maximum(), 10000);
    EXPECT_EQ(pLod->value(), 0);
    EXPECT_EQ(form.m_pLodStyle->count(), 3);
    EXPECT_EQ(form.m_pLodStyle->itemText(2), "Screen area far");
    EXPECT_EQ(form.m_pLodStyle->currentIndex(), 0);
    EXPECT_TRUE(form.LodGroup->isCheckable());
    EXPECT_EQ(selector.m_pTimer->interval(), 100);
    EXPECT_TRUE(selector.m_pTimer->isSingleShot());

    // Closing the first tree deletes its selector only.
    window.SlotCloseTab(0);
    // The selector's parent is the main window, which stays open, so Qt's parent-child ownership
    // alone would not delete it when the tab closes.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pOne.isNull(); }, 5000));
    EXPECT_FALSE(pTwo.isNull());
}

namespace
{
class ResolutionSelectorTest : public MainWindowShellTest
{
    protected:
        // Call this first in a test: it sets m_pWindow, which Show and Model dereference. The
        // returned selector lives only as long as its tree window is open.
        CResolutionSelector& OpenSelector()
        {
            Build();
            m_pWindow = Open(SaveModel("oak.gvm"));
            EXPECT_NE(m_pWindow, nullptr);
            return *m_pWindow->m_pResolutionSelector;
        }
        // Opens the pop-up through the window's own menu slot, so the selector takes over the
        // model's current values as it appears.
        void Show()
        {
            m_pWindow->SlotResolutionMenu();
            CResolutionSelector* pSelector = m_pWindow->m_pResolutionSelector.data();
            EXPECT_TRUE(QTest::qWaitFor([&]() { return pSelector->isVisible(); }, 5000));
        }
        CTreeModel& Model() { return m_pWindow->GetTreeModel(); }
        // Returns the texts of all checked buttons in the order High to Draft. A list, not a
        // single text, lets a comparison fail when two are checked at once, and an empty list
        // means that none is.
        static QStringList Checked(const SResolutionSelectorForm& form)
        {
            QStringList listChecked;
            for (QPushButton* pButton : {form.m_pHigh, form.m_pMedium, form.m_pLow, form.m_pDraft})
                if (pButton->isChecked())
                    listChecked << pButton->text();
            return listChecked;
        }

        CTreeWindow* m_pWindow = nullptr;
};
} // namespace

TEST_F(ResolutionSelectorTest, ShowingChecksTheModelsLevelOnlyAndTheButtonsSetIt)
{
    CResolutionSelector& selector = OpenSelector();
    const SResolutionSelectorForm& form = *selector.m_pForm;
    // 0.5 and 0.6 belong to no button, so nothing may be checked. The order matters: 0.5 has to
    // clear the High that the form starts with, and 0.6 the High of the case before it.
    const struct
    {
            float m_fLevel;
            QStringList m_listChecked;
    } aCases[] = {{0.5f, {}}, {0.333f, {"Medium"}}, {1.0f, {"Draft"}}, {0.0f, {"High"}}, {0.6f, {}}};
    for (const auto& c : aCases)
    {
        Model().m_fResolution = c.m_fLevel;
        Show();
        EXPECT_EQ(Checked(form), c.m_listChecked) << c.m_fLevel;
        // Hidden again so that the next Show is a real opening; otherwise isVisible would already
        // hold and the wait would prove nothing.
        selector.hide();
    }

    Show();
    // The loop left the model at 0.6 by writing the field directly, yet the window's button still
    // has the icon for High. Neither the field nor opening the pop-up changes the icon; the clicks
    // below do.
    const QString strHighIcon = m_pWindow->m_pLodButton->icon().name();
    EXPECT_EQ(strHighIcon, "res-high");
    form.m_pMedium->click();
    EXPECT_FLOAT_EQ(Model().m_fResolution, 0.333f);
    EXPECT_EQ(m_pWindow->m_pLodButton->icon().name(), "res-med");
    form.m_pLow->click();
    EXPECT_FLOAT_EQ(Model().m_fResolution, 0.667f);
    EXPECT_EQ(m_pWindow->m_pLodButton->icon().name(), "res-low");
    form.m_pDraft->click();
    EXPECT_EQ(Model().m_fResolution, 1.0f);
    EXPECT_EQ(m_pWindow->m_pLodButton->icon().name(), "res-draft");
    EXPECT_TRUE(Model().m_bFullRecompute);
    form.m_pHigh->click();
    EXPECT_EQ(Model().m_fResolution, 0.0f);
    EXPECT_EQ(Checked(form), QStringList{"High"});
}

TEST_F(ResolutionSelectorTest, OutsideManualTheSliderFollowsTheModelsLevelAndCannotBeDragged)
{
    CResolutionSelector& selector = OpenSelector();
    const SResolutionSelectorForm& form = *selector.m_pForm;
    CLodSlider* pLod = form.m_pLod;
    // Three levels of detail, as the "Tree" generator's rows set them; the level chosen by screen area.
    CGenerator* pRoot = Model().FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    // The generator's rows are edited first, then the change pass runs and the model updates its
    // settings. The assertion below confirms that the switch reached the model before the rest
    // relies on it.
    pRoot->FindProperty("Dynamic LOD:Enabled")->SetClampedInt(1);
    pRoot->FindProperty("Dynamic LOD:Number")->SetClampedInt(3);
    pRoot->RunChangePass();
    Model().UpdateLodSettings();
    ASSERT_TRUE(Model().m_bLodEnabled);
    // The preview mode equals the index in the style box: 0 is manual, 1 "Screen area close", 2
    // "Screen area far". The position 0.25 has to appear on the slider as 0.25 * 10000 = 2500.
    Model().m_eLodPreviewMode = 1;
    Model().m_fLodPosition = 0.25f;
    Show();
    EXPECT_TRUE(form.LodGroup->isChecked());
    EXPECT_EQ(form.m_pLodStyle->currentText(), "Screen area close");
    EXPECT_EQ(pLod->GetLevelCount(), 3);
    EXPECT_EQ(pLod->value(), 2500);
    // The shown level becomes the manual level.
    EXPECT_FLOAT_EQ(Model().m_fManualLod, 0.25f);

    // The views choose the level from then on; the slider follows what they choose, about every 100 ms.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pLod->value() != 2500; }, 3000));
    // The wait above for a value other than 2500 has to come first: the starting state, 2500 for
    // 0.25, would satisfy this comparison before any view had chosen a level.
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return pLod->value() == static_cast<int>(10000.0f * Model().m_fLodPosition); }, 3000));
    const int nByArea = pLod->value();
    // If the slider were already at its far end, the wait below would pass without the request
    // having done anything.
    ASSERT_NE(nByArea, 10000);
    // The request takes effect when the views draw, hence the redraw. It moves the position to 1,
    // which the slider shows as 10000.
    Model().m_bLowestLodRequest = true;
    g_pSysApp->RequestRedrawAll();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pLod->value() == 10000; }, 3000));
    EXPECT_TRUE(selector.m_pTimer->isActive());
    Model().m_bLowestLodRequest = false;

    // A press on the slider's near end changes nothing while the model chooses the level.
    const QPoint ptStart(2, pLod->height() / 2);
    // Two pixels from the left edge, a press that counted would bring the value close to 0, as the
    // same press does further down in manual mode.
    QTest::mousePress(pLod, Qt::LeftButton, Qt::NoModifier, ptStart);
    EXPECT_EQ(pLod->value(), 10000);
    QTest::mouseRelease(pLod, Qt::LeftButton, Qt::NoModifier, ptStart);
    // Nor does a double click, which the slider would take as a press.
    QTest::mouseDClick(pLod, Qt::LeftButton, Qt::NoModifier, ptStart);
    EXPECT_EQ(pLod->value(), 10000);
    // Manual stops the polling and frees the slider.
    form.m_pLodStyle->setCurrentIndex(0);
    EXPECT_EQ(Model().m_eLodPreviewMode, 0);
    // The timer is single-shot, so polling goes on only while it is started again after each run.
    // Leaving the screen-area style ends that, and the last run may still be pending here, hence
    // the wait.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !selector.m_pTimer->isActive(); }, 3000));
    QTest::mousePress(pLod, Qt::LeftButton, Qt::NoModifier, ptStart);
    QTest::mouseRelease(pLod, Qt::LeftButton, Qt::NoModifier, ptStart);
    // The press lands near the end, not exactly on it, so the checks are bounds: below 1000 of
    // 10000 on the slider matches below 0.1 in the model.
    EXPECT_LT(pLod->value(), 1000);
    EXPECT_LT(Model().m_fManualLod, 0.1f);

    // Back to a screen-area style before hiding; in manual mode the timer would already be idle
    // and the last wait would prove nothing.
    form.m_pLodStyle->setCurrentIndex(2);
    EXPECT_EQ(Model().m_eLodPreviewMode, 2);
    // Hidden, the poll ends.
    selector.hide();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !selector.m_pTimer->isActive(); }, 5000));
}

TEST_F(ResolutionSelectorTest, TheSliderMarksTheModelsLevelsOrOneAndTheGroupFollowsTheSwitch)
{
    CResolutionSelector& selector = OpenSelector();
    const SResolutionSelectorForm& form = *selector.m_pForm;
    // Each pair is the model's level count and the marks expected on the slider. A count of 0
    // still gives one mark; from 1 on the numbers agree.
    for (const auto& [nLevels, nShown] : {std::pair{0, 1}, {1, 1}, {2, 2}, {4, 4}})
    {
        Model().m_nLodCount = nLevels;
        Show();
        EXPECT_EQ(form.m_pLod->GetLevelCount(), nShown) << nLevels;
        selector.hide();
    }
    Model().m_bLodEnabled = true;
    // Both states are shown in turn, so a group box that kept a fixed state would fail one of the
    // two checks.
    Show();
    EXPECT_TRUE(form.LodGroup->isChecked());
    selector.hide();
    Model().m_bLodEnabled = false;
    Show();
    EXPECT_FALSE(form.LodGroup->isChecked());
}

TEST_F(ResolutionSelectorTest, EditLodSelectsTheTreeGeneratorAndSearchesItsDynamicLodRows)
{
    CResolutionSelector& selector = OpenSelector();
    CGenerator* pTrunk = nullptr;
    // The compute order can hold null entries, so each is tested before its name is read.
    for (CGenerator* pGenerator : Model().m_vecComputeOrder)
        if (pGenerator != nullptr && pGenerator->GetName() == "Trunk")
            pTrunk = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    // A generator and the light are both selected beforehand, so the click has to clear scene
    // objects as well as generators and not merely add the tree generator to the selection.
    pTrunk->SetSelected(true);
    Model().m_pLight->SetSelected(true);
    Model().m_bLodEnabled = true;
    Show();
    selector.m_pForm->m_pEditLOD->click();
    CGenerator* pTree = Model().m_pRootNode->GetGenerator();
    EXPECT_TRUE(pTree->IsSelected());
    EXPECT_FALSE(pTrunk->IsSelected());
    EXPECT_FALSE(Model().m_pLight->IsSelected());
    CPropertyBar* pBar = m_pMain->GetPropertyBar();
    ASSERT_NE(pBar, nullptr);
    // The filter is the common start of row names such as "Dynamic LOD:Enabled" and "Dynamic
    // LOD:Number". It may reach the property bar after the click returns, so it is awaited before
    // the text field is compared.
    EXPECT_TRUE(QTest::qWaitFor([pBar]() { return pBar->m_strFilter == "Dynamic LOD:"; }, 3000));
    EXPECT_EQ(pBar->m_pFilterString->text(), "Dynamic LOD:");
}
