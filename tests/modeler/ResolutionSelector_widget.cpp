// The resolution pop-up of each tree window: its form as the window builds it, and one selector per window.
#include "MainWindowTestKit.h"
#include "property_pane/ResolutionSelector.h"
#include "property_pane/Sliders.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

TEST_F(MainWindowShellTest, EachTreeWindowHasItsOwnResolutionSelector)
{
    MainWindow& window = Build();
    CTreeWindow* pFirst = Open(SaveModel("oak.gvm"));
    CTreeWindow* pSecond = Open(SaveModel("ash.gvm"));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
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
    EXPECT_EQ(listNames, (QStringList{"LeftRibbon", "MiddleRibbon", "MiddleRibbon", "RightRibbon"}));
    EXPECT_EQ(nChecked, 1);
    EXPECT_TRUE(form.m_pHigh->isChecked());
    EXPECT_EQ(form.m_pHigh->text(), "High");
    auto* pLod = selector.findChild<CLodSlider*>("m_pLod");
    ASSERT_NE(pLod, nullptr);
    EXPECT_EQ(pLod->GetLevelCount(), 3);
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
    EXPECT_TRUE(QTest::qWaitFor([&]() { return pOne.isNull(); }, 5000));
    EXPECT_FALSE(pTwo.isNull());
}
