// What the material-set pane shows a user before any edit: the header row with the material pane's tooltips, the
// "Settings" and "Members" groups in their order, the member row's grid with its labels and the weight's range,
// the rows packed at the top of the scroll area, and which widgets are usable with no library, without a set,
// with a set and with "Override season" ticked.
#include "RecordingSysApp.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "model/TreeModel.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
class MaterialSetPaneForm : public ::testing::Test
{
    protected:
        CAssets& Assets() { return m_model.GetAssets(); }
        CAssets::SMaterial& AddMaterial(const char* szName, bool bSet = false)
        {
            std::string strName = szName;
            CAssets::SMaterial& sMaterial =
                Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, -1))];
            sMaterial.IsGroup = bSet;
            return sMaterial;
        }
        void SetUp() override
        {
            Assets().m_asMaterials.clear();
            Assets().RebuildIdMaps();
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

QMargins Margins(const QLayout* pLayout)
{
    return pLayout != nullptr ? pLayout->contentsMargins() : QMargins(-1, -1, -1, -1);
}

QStringList OfferedActions(const CAssetPane& pane)
{
    QStringList list;
    for (QAction* pAction : pane.m_pwCopyPaste->actions())
        if (pAction->isEnabled())
            list << pAction->text();
    return list;
}

TEST_F(MaterialSetPaneForm, HeaderAndGroupsInTheirOrder)
{
    CAssetMaterialSetPane pane(nullptr);
    EXPECT_EQ(pane.objectName(), "Material Sets");
    EXPECT_EQ(pane.minimumSize(), QSize(275, 250));
    EXPECT_EQ(pane.size(), QSize(344, 437));
    EXPECT_EQ(pane.m_pwDrag->toolTip(), "Drag this material and drop it on the model or a generator to use it");
    EXPECT_EQ(pane.m_pwNameCombo->toolTip(), "Select a material to edit.\nMaterials are applied to geometry by "
                                             "dragging/dropping\nor selecting them from material properties.");
    EXPECT_EQ(pane.m_pwAddRemove->toolTip(), "Manage the materials.");
    EXPECT_TRUE(pane.m_pwAddSpecial->toolTip().isEmpty());
    EXPECT_EQ(pane.m_pwCopyPaste->toolTip(), "Copy/Paste menu.");
    QStringList listMenu;
    for (QAction* pAction : pane.m_pwCopyPaste->actions())
        listMenu << pAction->text();
    EXPECT_EQ(listMenu, QStringList({"Copy", "Paste", "Paste new", "Duplicate"}));

    // Header row, then the set's widget with its two groups.
    auto* pLayout = qobject_cast<QVBoxLayout*>(pane.layout());
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(Margins(pLayout), QMargins(4, 4, 4, 4));
    ASSERT_EQ(pLayout->count(), 2);
    EXPECT_EQ(pLayout->itemAt(0)->layout()->objectName(), "horizontalLayout");
    EXPECT_EQ(pLayout->itemAt(0)->layout()->itemAt(0)->widget(), pane.m_pwDrag);
    EXPECT_EQ(pLayout->itemAt(1)->widget(), pane.m_pGroupMaterial);
    QLayout* pGroupLayout = pane.m_pGroupMaterial->layout();
    ASSERT_NE(pGroupLayout, nullptr);
    EXPECT_EQ(pGroupLayout->objectName(), "verticalLayout_7");
    EXPECT_EQ(Margins(pGroupLayout), QMargins(0, 0, 0, 0));
    ASSERT_EQ(pGroupLayout->count(), 2);
    auto* pSettings = qobject_cast<QGroupBox*>(pGroupLayout->itemAt(0)->widget());
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(pSettings->objectName(), "groupBox_2");
    EXPECT_EQ(pSettings->title(), "Settings");
    EXPECT_EQ(pGroupLayout->itemAt(1)->widget(), pane.m_pChildren);
    EXPECT_EQ(pane.m_pChildren->title(), "Members");

    // Settings: label, check box without text, the set's curve button, then the spacer that takes the width.
    auto* pRow = qobject_cast<QHBoxLayout*>(pSettings->layout());
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->objectName(), "horizontalLayout_3");
    EXPECT_EQ(Margins(pRow), QMargins(5, 5, 5, 5));
    ASSERT_EQ(pRow->count(), 4);
    auto* pLabel = qobject_cast<QLabel*>(pRow->itemAt(0)->widget());
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->objectName(), "label_3");
    EXPECT_EQ(pLabel->text(), "Override season");
    EXPECT_EQ(pRow->itemAt(1)->widget(), pane.m_pOverrideSeason);
    EXPECT_TRUE(pane.m_pOverrideSeason->text().isEmpty());
    EXPECT_EQ(pRow->itemAt(2)->widget(), pane.m_pwSeason_2);
    EXPECT_EQ(pane.m_pwSeason_2->objectName(), "CurveButton");
    ASSERT_NE(pRow->itemAt(3)->spacerItem(), nullptr);
    EXPECT_GT(pRow->stretch(3), 0);

    // Members: the "Add" row, then the scroll area whose contents end in a spacer.
    QLayout* pMembers = pane.m_pChildren->layout();
    ASSERT_NE(pMembers, nullptr);
    EXPECT_EQ(pMembers->objectName(), "verticalLayout_6");
    EXPECT_EQ(Margins(pMembers), QMargins(2, 2, 2, 2));
    ASSERT_EQ(pMembers->count(), 2);
    QLayout* pAddRow = pMembers->itemAt(0)->layout();
    ASSERT_NE(pAddRow, nullptr);
    EXPECT_EQ(pAddRow->objectName(), "horizontalLayout_8");
    ASSERT_EQ(pAddRow->count(), 2);
    EXPECT_EQ(pAddRow->itemAt(0)->widget(), pane.m_pAddChild);
    EXPECT_NE(pAddRow->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(pane.m_pAddChild->text(), "Add");
    EXPECT_FALSE(pane.m_pAddChild->icon().isNull());
    EXPECT_EQ(pMembers->itemAt(1)->widget(), pane.m_pChildrenScroll);
    EXPECT_TRUE(pane.m_pChildrenScroll->widgetResizable());
    QWidget* pContents = pane.m_pChildrenScroll->widget();
    ASSERT_NE(pContents, nullptr);
    EXPECT_EQ(pContents->objectName(), "scrollAreaWidgetContents_2");
    ASSERT_NE(pContents->layout(), nullptr);
    EXPECT_EQ(pContents->layout()->objectName(), "verticalLayout_8");
    EXPECT_EQ(Margins(pContents->layout()), QMargins(0, 0, 0, 0));
    ASSERT_EQ(pContents->layout()->count(), 1);
    EXPECT_NE(pContents->layout()->itemAt(0)->spacerItem(), nullptr);
}

TEST_F(MaterialSetPaneForm, MemberRowGridAndRowsPackedAtTheTop)
{
    const int nBark = AddMaterial("Bark").ID;
    AddMaterial("Leaf");
    AddMaterial("Set", true).Members = {{nBark, 1.0f}, {nBark, 2.5f}};
    CAssetMaterialSetPane pane(nullptr);
    pane.SetTreeModel(&m_model);
    ASSERT_EQ(pane.GetRows().size(), 2u);
    CMaterialGroupChildWidget& row = *pane.GetRows()[0];
    EXPECT_EQ(row.objectName(), "MaterialGroupChild");
    EXPECT_EQ(row.windowTitle(), "Form");
    auto* pGrid = qobject_cast<QGridLayout*>(row.layout());
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->objectName(), "gridLayout");
    EXPECT_EQ(Margins(pGrid), QMargins(4, 4, 4, 4));

    struct SCell
    {
            QWidget* m_pWidget;
            int m_nRow, m_nColumn, m_nRowSpan, m_nColumnSpan;
    };
    auto* pWeightLabel = row.findChild<QLabel*>("label");
    auto* pSeasonLabel = row.findChild<QLabel*>("label_2");
    ASSERT_NE(pWeightLabel, nullptr);
    ASSERT_NE(pSeasonLabel, nullptr);
    EXPECT_EQ(pWeightLabel->text(), "Weight");
    EXPECT_EQ(pSeasonLabel->text(), "   Season");
    const SCell aCells[] = {
        {row.m_pPreview, 0, 0, 2, 1},  {row.m_pMaterial, 0, 1, 1, 6}, {row.m_pDelete, 0, 8, 1, 1},
        {pWeightLabel, 1, 1, 1, 1},    {row.m_pWeight, 1, 2, 1, 1},   {pSeasonLabel, 1, 4, 1, 1},
        {row.m_pSeason, 1, 5, 1, 1},
    };
    for (const SCell& cell : aCells)
    {
        const int nIndex = pGrid->indexOf(cell.m_pWidget);
        ASSERT_GE(nIndex, 0) << cell.m_pWidget->objectName().toStdString();
        int nRow = -1, nColumn = -1, nRowSpan = -1, nColumnSpan = -1;
        pGrid->getItemPosition(nIndex, &nRow, &nColumn, &nRowSpan, &nColumnSpan);
        EXPECT_EQ(std::vector<int>({nRow, nColumn, nRowSpan, nColumnSpan}),
                  std::vector<int>({cell.m_nRow, cell.m_nColumn, cell.m_nRowSpan, cell.m_nColumnSpan}))
            << cell.m_pWidget->objectName().toStdString();
    }
    QLayoutItem* pSpacer = pGrid->itemAtPosition(1, 6);
    ASSERT_NE(pSpacer, nullptr);
    ASSERT_NE(pSpacer->spacerItem(), nullptr);
    EXPECT_TRUE(pSpacer->expandingDirections() & Qt::Horizontal);
    EXPECT_EQ(pSpacer->sizeHint(), QSize(0, 0)); // it takes only the width the row has over
    EXPECT_EQ(pGrid->count(), 8);
    EXPECT_TRUE(row.m_pDelete->text().isEmpty());
    EXPECT_EQ(row.m_pSeason->objectName(), "CurveButton");
    EXPECT_EQ(row.m_pWeight->decimals(), 3);
    EXPECT_DOUBLE_EQ(row.m_pWeight->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(row.m_pWeight->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(row.m_pWeight->singleStep(), 0.001);
    EXPECT_GE(row.m_pWeight->minimumWidth(), 75);
    EXPECT_DOUBLE_EQ(pane.GetRows()[1]->m_pWeight->value(), 2.5);
    // Materials offered: the plain ones, in library order.
    ASSERT_EQ(row.m_pMaterial->count(), 2);
    EXPECT_EQ(row.m_pMaterial->itemText(0), "Bark");
    EXPECT_EQ(row.m_pMaterial->itemText(1), "Leaf");

    // The rows stay at the top: each with stretch 0, the spacer after them with stretch 10 and growing in height.
    auto* pRows = qobject_cast<QVBoxLayout*>(pane.m_pChildrenScroll->widget()->layout());
    ASSERT_NE(pRows, nullptr);
    pane.m_pAddChild->click();
    ASSERT_EQ(pane.GetRows().size(), 3u);
    ASSERT_EQ(pRows->count(), 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pRows->itemAt(i)->widget(), pane.GetRows()[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(pRows->stretch(i), 0) << i;
    }
    QSpacerItem* pEnd = pRows->itemAt(3)->spacerItem();
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pRows->stretch(3), 10);
    EXPECT_EQ(pEnd->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(pEnd->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(pEnd->sizeHint(), QSize(0, 0));
}

TEST_F(MaterialSetPaneForm, WhatIsUsableFollowsTheLibrary)
{
    // No library: nothing is usable.
    CAssetMaterialSetPane pane(nullptr);
    EXPECT_FALSE(pane.isEnabled());
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No material sets");

    // Plain materials and no set: only add/remove and copy/paste; the menu offers nothing until a copy.
    const int nBark = AddMaterial("Bark").ID;
    pane.SetTreeModel(&m_model);
    EXPECT_TRUE(pane.isEnabled());
    EXPECT_EQ(pane.m_pwNameCombo->count(), 1);
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No material sets");
    EXPECT_EQ(pane.GetCurrentSetIndex(), -1);
    for (QWidget* pWidget : pane.findChildren<QWidget*>())
    {
        if (pWidget->isWindow())
            continue;
        const bool bHeaderButton =
            pWidget == pane.m_pwAddRemove || pWidget == static_cast<QWidget*>(pane.m_pwCopyPaste);
        EXPECT_EQ(pWidget->isEnabled(), bHeaderButton) << pWidget->objectName().toStdString();
    }
    EXPECT_EQ(OfferedActions(pane), QStringList());

    // A set with a valid and a dangling member: everything but add-special and the set's curve button; the
    // dangling member's curve button is off.
    AddMaterial("Set", true).Members = {{nBark, 1.0f}, {4242, 1.0f}};
    AddMaterial("Leaf");
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "Set");
    EXPECT_EQ(pane.GetCurrentSetIndex(), 1);
    ASSERT_EQ(pane.GetRows().size(), 2u);
    for (QWidget* pWidget : pane.findChildren<QWidget*>())
    {
        if (pWidget->isWindow())
            continue;
        bool bOff = false;
        for (QWidget* pOff : {static_cast<QWidget*>(pane.m_pwAddSpecial), static_cast<QWidget*>(pane.m_pwSeason_2),
                              static_cast<QWidget*>(pane.GetRows()[1]->m_pSeason)})
            bOff = bOff || pWidget == pOff || pOff->isAncestorOf(pWidget);
        EXPECT_EQ(pWidget->isEnabled(), !bOff) << pWidget->objectName().toStdString();
    }
    EXPECT_EQ(pane.GetRows()[1]->m_pMaterial->currentText(), "<INVALID>");
    EXPECT_EQ(OfferedActions(pane), QStringList({"Copy", "Duplicate"}));

    // "Override season" ticked: the set's curve on, every member's off.
    pane.m_pOverrideSeason->setChecked(true);
    EXPECT_TRUE(pane.m_pwSeason_2->isEnabled());
    for (CMaterialGroupChildWidget* pRow : pane.GetRows())
        EXPECT_FALSE(pRow->m_pSeason->isEnabled());
    EXPECT_TRUE(pane.m_pAddChild->isEnabled());
    EXPECT_FALSE(pane.m_pwAddSpecial->isEnabled());

    // Sets only: no plain material to add as a member.
    Assets().m_asMaterials.erase(Assets().m_asMaterials.begin());
    Assets().m_asMaterials.pop_back();
    Assets().RebuildIdMaps();
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "Set");
    EXPECT_FALSE(pane.m_pAddChild->isEnabled());

    // The tree closes: no library, nothing usable.
    pane.SetTreeModel(nullptr);
    EXPECT_FALSE(pane.isEnabled());
}

TEST_F(MaterialSetPaneForm, NewRowsFollowTheOverrideAndLeftoverRowsStayDisabled)
{
    const int nBark = AddMaterial("Bark").ID;
    AddMaterial("Set", true).Members = {{nBark, 2.5f}};
    CAssetMaterialSetPane pane(nullptr);
    pane.SetTreeModel(&m_model);
    ASSERT_EQ(pane.GetRows().size(), 1u);
    // A row not yet laid out keeps its form's default size.
    EXPECT_EQ(pane.GetRows()[0]->size(), QSize(723, 63));

    // A member added under "Override season" starts at weight 1 with its own curve button off, the rest usable.
    pane.m_pOverrideSeason->setChecked(true);
    pane.m_pAddChild->click();
    ASSERT_EQ(pane.GetRows().size(), 2u);
    CMaterialGroupChildWidget& added = *pane.GetRows()[1];
    EXPECT_DOUBLE_EQ(added.m_pWeight->value(), 1.0);
    EXPECT_EQ(added.m_pMaterial->currentText(), "Bark");
    EXPECT_FALSE(added.m_pSeason->isEnabled());
    EXPECT_FALSE(added.m_pSeason->m_bMixed); // one curve, drawn plainly
    for (QWidget* pWidget : {static_cast<QWidget*>(added.m_pPreview), static_cast<QWidget*>(added.m_pMaterial),
                             static_cast<QWidget*>(added.m_pDelete), static_cast<QWidget*>(added.m_pWeight)})
        EXPECT_TRUE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    pane.m_pOverrideSeason->setChecked(false);
    pane.m_pAddChild->click();
    ASSERT_EQ(pane.GetRows().size(), 3u);
    EXPECT_TRUE(pane.GetRows()[2]->m_pSeason->isEnabled());

    // The set goes: its rows are left in place, disabled with the rest of the pane but the header's two buttons.
    Assets().m_asMaterials.pop_back();
    Assets().RebuildIdMaps();
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No material sets");
    ASSERT_EQ(pane.GetRows().size(), 3u);
    for (CMaterialGroupChildWidget* pRow : pane.GetRows())
    {
        EXPECT_FALSE(pRow->isEnabled());
        EXPECT_EQ(pRow->m_pMaterial->currentText(), "Bark");
    }
    EXPECT_FALSE(pane.m_pAddChild->isEnabled());
    EXPECT_FALSE(pane.m_pOverrideSeason->isEnabled());
    EXPECT_TRUE(pane.m_pwAddRemove->isEnabled());
    EXPECT_FALSE(pane.m_pwAddSpecial->isEnabled());
}
} // namespace
