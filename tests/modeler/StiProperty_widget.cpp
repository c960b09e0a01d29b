// The row menu and the property row base in a real toolbox: the menu's entries by row kind and filter tab,
// copying, the paste answer of the active model, the script entries and help; label and title colours, the
// slider functions and deleting a multi-group entry.
#include "TestArtifacts.h"
#include "TestPropertyContainer.h"
#include "ToolboxTestKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/PropertySnapshot.h"
#include "oxacommon/SplineProperty.h"
#include "widgets/InterfaceTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cfloat>
#include <bit>
#include <gtest/gtest.h>

namespace
{
QStringList MenuTexts(QMenu& menu)
{
    QStringList lst;
    for (QAction* pAction : menu.actions())
        if (!pAction->isSeparator())
            lst << pAction->text();
    return lst;
}

QAction* FindAction(QMenu& menu, const QString& strText)
{
    for (QAction* pAction : menu.actions())
        if (pAction->text() == strText)
            return pAction;
    return nullptr;
}

class StiPropertyWidget : public ::testing::Test
{
    protected:
        StiPropertyWidget()
        {
            m_container.SetName("Branches");
            m_pLength = m_container.AddProperty("Length", OxaProperty::eTypeReal, false);
            m_pLength->SetAsFloat(2.5);
            m_pCount = m_container.AddProperty("Count", OxaProperty::eTypeInteger, false);
            m_pCount->SetComboLists({"One", "Two"}, {});
            g_vecSettingsClipboard.clear();
            g_strSettingsClipboardKind.clear();
        }
        void Show()
        {
            m_toolbox.resize(420, 360);
            m_toolbox.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
        }

        CToolboxSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTestPropertyContainer m_container;
        OxaProperty* m_pLength = nullptr;
        OxaProperty* m_pCount = nullptr;
        CMenuRecordingToolbox m_toolbox;
};
} // namespace

TEST_F(StiPropertyWidget, RowMenuEntriesByRowAndFilterTab)
{
    CStiProperty* pGroup = AddGroup(m_toolbox, "Branches", {"Length", "Count"}, {m_pLength, m_pCount});
    CScrollableToolboxItem* pLengthRow = pGroup->m_lstSubItems[0];
    CScrollableToolboxItem* pCountRow = pGroup->m_lstSubItems[1];
    Show();

    std::unique_ptr<QMenu> pMenu = m_toolbox.BuildItemMenu(pLengthRow);
    EXPECT_EQ(MenuTexts(*pMenu), (QStringList{"Copy 'Length'", "Copy all visible", "Paste", "Add to 'Favorites'",
                                              "Copy name for script", "Copy edit line for script",
                                              "Copy simple block for script", "Help"}));
    EXPECT_FALSE(FindAction(*pMenu, "Paste")->isEnabled()) << "no active model";
    // An enumeration has no simple block; a group has no script entries at all.
    EXPECT_FALSE(MenuTexts(*m_toolbox.BuildItemMenu(pCountRow)).contains("Copy simple block for script"));
    EXPECT_EQ(MenuTexts(*m_toolbox.BuildItemMenu(pGroup)),
              (QStringList{"Copy 'Branches'", "Copy all visible", "Paste", "Add to 'Favorites'", "Help"}));
    // A leaf row without property: no script entries.
    CStiProperty* pEmpty = AddGroup(m_toolbox, "Other", {"Nothing"});
    EXPECT_FALSE(MenuTexts(*m_toolbox.BuildItemMenu(pEmpty->m_lstSubItems[0])).contains("Copy name for script"));

    m_sysApp.m_strFilterTab = g_strFavoritesTabName;
    const QStringList lstFavorites = MenuTexts(*m_toolbox.BuildItemMenu(pLengthRow));
    EXPECT_TRUE(lstFavorites.contains("Remove from 'Favorites'"));
    EXPECT_TRUE(lstFavorites.contains("Clear 'Favorites'"));
    EXPECT_FALSE(lstFavorites.contains("Add to 'Favorites'"));

    // The favourites walk: the group, then its rows from the last to the first (the group has no property).
    m_sysApp.m_strFilterTab = "All";
    m_sysApp.m_vecCalls.clear();
    FindAction(*m_toolbox.BuildItemMenu(pGroup), "Add to 'Favorites'")->trigger();
    EXPECT_EQ(m_sysApp.m_vecCalls,
              (std::vector<std::string>{"add TestContainer Count", "add TestContainer Length"}));

    // Help on a row names its group; on a group its own label.
    m_sysApp.m_vecCalls.clear();
    FindAction(*m_toolbox.BuildItemMenu(pLengthRow), "Help")->trigger();
    FindAction(*m_toolbox.BuildItemMenu(pGroup), "Help")->trigger();
    EXPECT_EQ(m_sysApp.m_vecCalls, (std::vector<std::string>{"help Branches", "help Branches"}));

    // The script texts go to the system clipboard.
    FindAction(*m_toolbox.BuildItemMenu(pLengthRow), "Copy edit line for script")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("set_property_value(\"=Branches\", \"Length\", VALUE)"));
    FindAction(*m_toolbox.BuildItemMenu(pLengthRow), "Copy name for script")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\"Length\""));
}

TEST_F(StiPropertyWidget, CopyAllVisibleCopiesEachRowOnce)
{
    // A nested group inside a top-level group: every row once, whatever the pool made earlier.
    CStiProperty* pGroup = AddGroup(m_toolbox, "Branches", {"Count"}, {m_pCount});
    CStiProperty* pNested = m_toolbox.AcquireItem<CStiProperty>();
    pNested->m_strLabel = "Shape";
    pNested->m_pParent = pGroup;
    CStiProperty* pLengthRow = m_toolbox.AcquireItem<CStiProperty>();
    pLengthRow->m_strLabel = "Length";
    pLengthRow->m_vecProperties = {m_pLength};
    pLengthRow->m_pParent = pNested;
    pNested->m_lstSubItems.append(pLengthRow);
    pGroup->m_lstSubItems.append(pNested);
    pGroup->SetToolbox(&m_toolbox);
    m_pLength->SetDisplayName("Shape:Length");
    Show();

    FindAction(*m_toolbox.BuildItemMenu(pLengthRow), "Copy all visible")->trigger();
    EXPECT_EQ(g_strSettingsClipboardKind, "All");
    ASSERT_EQ(g_vecSettingsClipboard.size(), 2u);
    EXPECT_EQ(g_vecSettingsClipboard[0].m_strName, "Count");
    EXPECT_EQ(g_vecSettingsClipboard[1].m_strName, "Shape:Length") << "named by the display name";

    FindAction(*m_toolbox.BuildItemMenu(pLengthRow), "Copy 'Length'")->trigger();
    EXPECT_EQ(g_strSettingsClipboardKind, "Length");
    ASSERT_EQ(g_vecSettingsClipboard.size(), 1u);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(g_vecSettingsClipboard[0].m_nValue), 2.5f);
}

TEST_F(StiPropertyWidget, PasteIsOfferedWhenTheActiveModelCanApplyTheCopy)
{
    CTreeModel model;
    m_sysApp.m_pModel = &model;
    CGenerator* pRoot = model.m_pRootNode->GetGenerator();
    OxaProperty* pTarget = nullptr;
    for (int i = 0; i < pRoot->GetPropertyCount() && pTarget == nullptr; ++i)
    {
        OxaProperty* pProperty = pRoot->GetProperty(i);
        std::vector<std::string> vecTexts;
        std::vector<int> vecValues;
        pProperty->GetComboLists(vecTexts, vecValues);
        if (pProperty->GetType() == OxaProperty::eTypeInteger && vecTexts.empty() && !pProperty->IsMultiProperty() &&
            pRoot->IsPropertyVisible(pProperty) && !pRoot->IsActionProperty(pProperty))
            pTarget = pProperty;
    }
    ASSERT_NE(pTarget, nullptr);
    const QString strLabel = QString::fromStdString(pTarget->GetDisplayName());
    CStiProperty* pGroup = AddGroup(m_toolbox, "Tree", {strLabel}, {pTarget});
    Show();
    CScrollableToolboxItem* pRow = pGroup->m_lstSubItems[0];
    EXPECT_FALSE(FindAction(*m_toolbox.BuildItemMenu(pRow), "Paste")->isEnabled()) << "nothing copied";

    const int nOld = pTarget->GetInt();
    FindAction(*m_toolbox.BuildItemMenu(pRow), "Copy all visible")->trigger();
    pTarget->SetInt(nOld + 3);
    std::unique_ptr<QMenu> pMenu = m_toolbox.BuildItemMenu(pRow);
    QAction* pPaste = FindAction(*pMenu, "Paste");
    ASSERT_TRUE(pPaste->isEnabled());
    const size_t nStepsBefore = m_sysApp.GetUndoSteps().size();
    pPaste->trigger();
    EXPECT_EQ(pTarget->GetInt(), nOld);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), nStepsBefore + 1) << "one Paste step for the one object";
    m_sysApp.m_pModel = nullptr;
}

TEST_F(StiPropertyWidget, LabelAndTitleColours)
{
    CStiProperty* pGroup = AddGroup(m_toolbox, "Branches", {"Length"}, {m_pLength});
    CStiProperty* pNested = m_toolbox.AcquireItem<CStiProperty>();
    pNested->m_strLabel = "Nested title";
    pNested->m_pParent = pGroup;
    CStiProperty* pInner = m_toolbox.AcquireItem<CStiProperty>();
    pInner->m_strLabel = "Inner";
    pInner->m_vecProperties = {m_pCount};
    pInner->m_pParent = pNested;
    pNested->m_lstSubItems.append(pInner);
    pGroup->m_lstSubItems.append(pNested);
    pGroup->SetToolbox(&m_toolbox);
    QFont font = m_toolbox.font();
    font.setPixelSize(16);
    font.setBold(true);
    m_toolbox.viewport()->setFont(font);
    Show();
    CScrollableToolboxItem* pRow = pGroup->m_lstSubItems[0];

    auto grab = [this](const char* szCase) {
        m_toolbox.viewport()->repaint();
        const QImage image = m_toolbox.viewport()->grab().toImage();
        SaveTestArtifact(image, szCase);
        return image;
    };
    // Whether a pixel of exactly that colour lies in the rectangle.
    auto holds = [](const QImage& image, const QRect& rc, const QColor& color) {
        const qreal dpr = image.devicePixelRatio();
        for (int y = static_cast<int>(rc.top() * dpr); y <= static_cast<int>(rc.bottom() * dpr); ++y)
            for (int x = static_cast<int>(rc.left() * dpr); x <= static_cast<int>(rc.right() * dpr); ++x)
                if (image.rect().contains(x, y) && image.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    };
    // The brightest grey level in the rectangle.
    auto brightest = [](const QImage& image, const QRect& rc) {
        int nMax = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (image.rect().contains(x, y))
                    nMax = std::max(nMax, image.pixelColor(x, y).red());
        return nMax;
    };
    const QRect rcLabel(pRow->m_rcRow.left(), pRow->m_rcRow.top(), m_toolbox.m_nLabelWidth + 1, pRow->m_rcRow.height());

    m_toolbox.m_pHoverItem = pRow;
    EXPECT_TRUE(holds(grab("hover"), rcLabel, QColor(211, 172, 125)));
    m_toolbox.m_pHoverItem = nullptr;
    m_toolbox.m_pHighlightedItem = pRow;
    EXPECT_TRUE(holds(grab("highlighted"), rcLabel, QColor(255, 255, 0)));
    m_toolbox.m_pHighlightedItem = nullptr;
    m_pLength->SetEnabled(false);
    EXPECT_TRUE(holds(grab("inactive"), rcLabel, QColor(120, 120, 120)));

    // The nested title: grey while its only row is inactive, white (alpha 190 on the panel) once it is active.
    const QRect rcTitle = pNested->m_rcRow.adjusted(0, 3, 0, 0);
    m_pCount->SetEnabled(false);
    const QImage imageGrey = grab("nested_inactive");
    EXPECT_TRUE(holds(imageGrey, rcTitle, QColor(120, 120, 120)));
    EXPECT_LE(brightest(imageGrey, rcTitle), 130);
    m_pCount->SetEnabled(true);
    const QImage imageWhite = grab("nested_active");
    const int nExpected = 0x4f + (255 - 0x4f) * 190 / 255; // white at alpha 190 over the panel
    EXPECT_NEAR(brightest(imageWhite, rcTitle), nExpected, 2);
}

TEST_F(StiPropertyWidget, SliderFunctions)
{
    OxaProperty* pReal = m_container.AddProperty("Amount", OxaProperty::eTypeReal, false);
    pReal->SetClamp(0.0f, 2.0f);
    pReal->SetAsFloat(1.25);
    pReal->GetFloat();
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    ASSERT_TRUE(CStiProperty::HasSliderRange(pReal));
    CStiProperty::UpdateSlider(pReal, &slider);
    EXPECT_EQ(slider.value(), 63);
    EXPECT_EQ(slider.toolTip(), QStringLiteral("1.25"));

    slider.setValue(50);
    const int nChanges = m_container.m_nPropertiesChanged;
    EXPECT_FLOAT_EQ(CStiProperty::ApplySlider(pReal, &slider), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(pReal->GetFloat()), 1.0f);
    EXPECT_EQ(m_container.m_nPropertiesChanged, nChanges + 1) << "one notification, applied once";

    // Unbounded and empty ranges do nothing.
    EXPECT_FALSE(CStiProperty::HasSliderRange(m_pLength));
    slider.setRange(5, 5);
    EXPECT_EQ(CStiProperty::ApplySlider(pReal, &slider), 0.0f);

    // A curve outside its own limits gets no slider; inside them it does, unless it counts whole numbers.
    CSplineProperty curve("Curve");
    curve.m_fValueMin = 0.0f;
    curve.m_fValueMax = 1.0f;
    curve.m_fValue = 1.5f;
    EXPECT_FALSE(CStiProperty::HasSliderRange(&curve));
    curve.m_fValue = 0.5f;
    EXPECT_TRUE(CStiProperty::HasSliderRange(&curve));
    curve.SetOption(CSplineProperty::eOptionWholeNumber, true);
    EXPECT_FALSE(CStiProperty::HasSliderRange(&curve));
}

TEST_F(StiPropertyWidget, DeletingAnEntryRemovesItFromEverySelectedObject)
{
    CTestPropertyContainer other;
    std::vector<OxaMultiProperty*> vecMulti;
    for (CTestPropertyContainer* pContainer : {&m_container, &other})
    {
        auto* pMulti = new OxaMultiProperty("Actions", pContainer, {":Set %d:Force"}, {OxaProperty::eTypeInteger}, true);
        ASSERT_TRUE(pContainer->InsertProperty(pMulti));
        pMulti->SetUserResizable(true);
        for (int i = 0; i < 3; ++i)
        {
            pMulti->AppendEntry();
            pMulti->GetChildProperty(i, 0)->SetInt(10 + i);
        }
        vecMulti.push_back(pMulti);
    }
    CStiMultiGroup* pGroup = MakeMultiGroup(m_toolbox, {vecMulti[0], vecMulti[1]}, 3);
    std::vector<CStiProperty*> vecPanels;
    for (CScrollableToolboxItem* pPanel : pGroup->m_lstSubItems)
        vecPanels.push_back(static_cast<CStiProperty*>(pPanel));
    CStiProperty* pTop = AddGroup(m_toolbox, "Behaviour", {});
    pTop->m_lstSubItems.append(pGroup);
    pGroup->m_pParent = pTop;
    pTop->SetToolbox(&m_toolbox);
    Show();
    ASSERT_NE(vecPanels[1]->m_pWidget, nullptr);
    EXPECT_EQ(vecPanels[1]->m_pWidget->objectName(), QStringLiteral("PropertyDelete"));
    EXPECT_EQ(static_cast<QPushButton*>(vecPanels[1]->m_pWidget)->icon().name(), QStringLiteral("x"));

    m_sysApp.Clear();
    static_cast<QPushButton*>(vecPanels[1]->m_pWidget)->click();
    int nSteps = 0;
    for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
        nSteps += step.m_strDescription == "multiproperty change" ? 1 : 0;
    EXPECT_EQ(nSteps, 2) << "one step per selected object";
    for (OxaMultiProperty* pMulti : vecMulti)
    {
        ASSERT_EQ(pMulti->GetEntryCount(), 2);
        EXPECT_EQ(pMulti->GetChildProperty(1, 0)->GetInt(), 12) << "the second entry went";
    }
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes(), (std::vector<std::pair<bool, bool>>{{true, true}})) << "rebuilt at once";
}
