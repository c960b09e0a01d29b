// What the material pane shows a user before any edit: the header row's tooltips, the three tabs with their
// groups, rows, labels, tooltips and choices in order, the ranges of its fields, the twelve map rows, and which
// widgets are usable with no library, with sets only and with a material.
#include "RecordingSysApp.h"
#include "asset_panes/AssetMaterialPane.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/MenuButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
// One row of a group's form: its label's text and tooltip (empty without a label) and its field's object name
// (the first widget of a spanning row).
struct SFormRow
{
        QString m_strLabel;
        QString m_strLabelTip;
        QString m_strField;
        bool operator==(const SFormRow& other) const
        {
            return m_strLabel == other.m_strLabel && m_strLabelTip == other.m_strLabelTip &&
                   m_strField == other.m_strField;
        }
};

std::ostream& operator<<(std::ostream& os, const SFormRow& row)
{
    return os << "{" << row.m_strLabel.toStdString() << ", " << row.m_strLabelTip.toStdString() << ", "
              << row.m_strField.toStdString() << "}";
}

QString FirstWidgetName(QLayoutItem* pItem)
{
    if (pItem == nullptr)
        return {};
    if (pItem->widget() != nullptr)
        return pItem->widget()->objectName();
    if (QLayout* pLayout = pItem->layout(); pLayout != nullptr && pLayout->count() > 0)
        return FirstWidgetName(pLayout->itemAt(0));
    return {};
}

std::vector<SFormRow> FormRows(QGroupBox* pGroup)
{
    std::vector<SFormRow> vecRows;
    auto* pForm = qobject_cast<QFormLayout*>(pGroup->layout());
    if (pForm == nullptr)
    {
        ADD_FAILURE() << pGroup->title().toStdString() << " has no form";
        return vecRows;
    }
    for (int r = 0; r < pForm->rowCount(); ++r)
    {
        SFormRow row;
        if (QLayoutItem* pLabel = pForm->itemAt(r, QFormLayout::LabelRole); pLabel != nullptr)
            if (auto* pText = qobject_cast<QLabel*>(pLabel->widget()))
            {
                row.m_strLabel = pText->text();
                row.m_strLabelTip = pText->toolTip();
                EXPECT_EQ(pText->alignment(), Qt::AlignRight | Qt::AlignVCenter) << row.m_strLabel.toStdString();
            }
        QLayoutItem* pField = pForm->itemAt(r, QFormLayout::FieldRole);
        row.m_strField = FirstWidgetName(pField != nullptr ? pField : pForm->itemAt(r, QFormLayout::SpanningRole));
        vecRows.push_back(row);
    }
    return vecRows;
}

QStringList Items(const QComboBox* pCombo)
{
    QStringList list;
    for (int i = 0; i < pCombo->count(); ++i)
        list << pCombo->itemText(i);
    return list;
}

// The group boxes of a settings column, top to bottom.
QStringList ColumnTitles(QLayout* pColumn)
{
    QStringList list;
    for (int i = 0; i < pColumn->count(); ++i)
        if (auto* pGroup = qobject_cast<QGroupBox*>(pColumn->itemAt(i)->widget()))
            list << pGroup->title();
    return list;
}

class MaterialPaneForm : public ::testing::Test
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

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

TEST_F(MaterialPaneForm, HeaderAndTabsInTheirOrder)
{
    CAssetMaterialPane pane(nullptr);
    EXPECT_EQ(pane.objectName(), "Materials");
    EXPECT_EQ(pane.minimumSize(), QSize(275, 600));
    EXPECT_EQ(pane.m_pwDrag->toolTip(), "Drag this material and drop it on the model or a generator to use it");
    EXPECT_EQ(pane.m_pwNameCombo->toolTip(), "Select a material to edit.\nMaterials are applied to geometry by "
                                             "dragging/dropping\nor selecting them from material properties.");
    EXPECT_EQ(pane.m_pwAddRemove->toolTip(), "Manage the materials.");
    EXPECT_EQ(pane.m_pwAddSpecial->toolTip(), "Browse for a material and add it to the list automatically.");
    EXPECT_EQ(pane.m_pwCopyPaste->toolTip(), "Copy/Paste menu.");
    for (QAbstractButton* pButton : std::initializer_list<QAbstractButton*>{
             pane.m_pwDrag, pane.m_pwAddRemove, pane.m_pwAddSpecial, pane.m_pwCopyPaste})
        EXPECT_TRUE(pButton->text().isEmpty()) << pButton->objectName().toStdString();
    QStringList listMenu;
    for (QAction* pAction : pane.m_pwCopyPaste->actions())
        listMenu << pAction->text();
    EXPECT_EQ(listMenu, QStringList({"Copy", "Paste", "Paste new", "Paste map adjustments", "Duplicate"}));

    // The form: header row, preview, tabs and map area, with the preview and the map area sharing the height 2:5.
    auto* pLayout = qobject_cast<QVBoxLayout*>(pane.layout());
    ASSERT_NE(pLayout, nullptr);
    ASSERT_EQ(pLayout->count(), 4);
    EXPECT_EQ(pLayout->itemAt(1)->widget(), pane.m_pwPreview);
    EXPECT_EQ(pLayout->itemAt(2)->widget(), pane.m_pSettingsTabs);
    EXPECT_EQ(pLayout->itemAt(3)->widget(), pane.m_pMapsScroll);
    EXPECT_EQ(pLayout->stretch(1), 2);
    EXPECT_EQ(pLayout->stretch(2), 0);
    EXPECT_EQ(pLayout->stretch(3), 5);

    ASSERT_EQ(pane.m_pSettingsTabs->count(), 3);
    EXPECT_EQ(pane.m_pSettingsTabs->tabText(0), "Settings");
    EXPECT_EQ(pane.m_pSettingsTabs->tabText(1), "Cutouts/Meshes");
    EXPECT_EQ(pane.m_pSettingsTabs->tabText(2), "UV Areas");
    EXPECT_EQ(pane.m_pSettingsTabs->currentIndex(), 0);
}

TEST_F(MaterialPaneForm, SettingsTabRowsAndRanges)
{
    CAssetMaterialPane pane(nullptr);
    auto* pColumns = qobject_cast<QHBoxLayout*>(pane.m_pSettingsTabs->widget(0)->layout());
    ASSERT_NE(pColumns, nullptr);
    ASSERT_EQ(pColumns->count(), 2);
    EXPECT_EQ(pColumns->stretch(0), pColumns->stretch(1));
    EXPECT_EQ(ColumnTitles(pColumns->itemAt(0)->layout()), QStringList({"Main", "Variations", "Back"}));
    EXPECT_EQ(ColumnTitles(pColumns->itemAt(1)->layout()), QStringList({"Atlas", "Other"}));
    // The first group of each column takes the column's spare height, the groups below it keep their own.
    for (int nColumn = 0; nColumn < 2; ++nColumn)
    {
        auto* pColumn = qobject_cast<QBoxLayout*>(pColumns->itemAt(nColumn)->layout());
        ASSERT_NE(pColumn, nullptr) << nColumn;
        EXPECT_GT(pColumn->stretch(0), 0) << nColumn;
        for (int nItem = 1; nItem < pColumn->count(); ++nItem)
            EXPECT_EQ(pColumn->stretch(nItem), 0) << nColumn << ", " << nItem;
    }

    const QString strScaleTip = "Scale the size of this material in unwrapped maps.";
    const QString strUserTip = "String associated with this material that can be retrieved via the SDK.";
    struct SGroup
    {
            const char* m_szName;
            std::vector<SFormRow> m_vecRows;
    };
    const SGroup aGroups[] = {
        {"groupBox", {{"Two-sided", "Face culling.", "m_pwTwoSided"}, {"Season", "", "CurveButton"}}},
        {"groupBox_4", {{"", "", "m_pVariation1"}, {"Amount", "", "m_pVariationAmount"}}},
        {"m_pBackGroup", {{"Material", "", "m_pBackMaterial"}, {"Spacing", "", "m_pBackSpacing"}}},
        {"groupBox_5",
         {{"Scale", strScaleTip, "m_pwUnwrapScale"}, {"Handling", "", "m_pAtlas"}, {"Name", "", "m_pAtlasName"}}},
        {"groupBox_2",
         {{"Max resolution", "", "m_pwResolutionCombo"},
          {"User data", strUserTip, "m_pwUserData"},
          {"", "", "m_pMakeNewGroup"},
          {"", "", "m_pReloadMaps"}}},
    };
    for (const SGroup& group : aGroups)
    {
        auto* pGroup = pane.findChild<QGroupBox*>(group.m_szName);
        ASSERT_NE(pGroup, nullptr) << group.m_szName;
        EXPECT_EQ(FormRows(pGroup), group.m_vecRows) << group.m_szName;
    }
    EXPECT_FALSE(pane.m_pBackGroup->isCheckable());
    // Only the labels carry the two-sided tip; the scale and user-data fields repeat theirs.
    EXPECT_TRUE(pane.m_pwTwoSided->toolTip().isEmpty());
    EXPECT_EQ(pane.m_pwUnwrapScale->toolTip(), strScaleTip);
    EXPECT_EQ(pane.m_pwUserData->toolTip(), strUserTip);
    EXPECT_EQ(pane.findChild<QLabel*>("m_pBackColorLabel")->text(), "Material");
    EXPECT_EQ(pane.findChild<QLabel*>("m_pBackGlossLabel")->text(), "Spacing");
    EXPECT_EQ(pane.findChild<QLabel*>("m_pAtlasLabel")->text(), "Handling");
    EXPECT_EQ(pane.findChild<QLabel*>("m_pwUserDataLabel")->text(), "User data");

    EXPECT_EQ(pane.m_pMakeNewGroup->text(), "Make New Set...");
    EXPECT_EQ(pane.m_pReloadMaps->text(), "Reload Maps");
    EXPECT_EQ(Items(pane.m_pAtlas), QStringList({"Default", "Force in", "Force out"}));
    EXPECT_EQ(Items(pane.m_pwResolutionCombo),
              QStringList({"Default", "Original", "4096", "2048", "1024", "512", "256"}));
    EXPECT_EQ(pane.m_pVariationAmount->orientation(), Qt::Horizontal);
    EXPECT_EQ(pane.m_pVariationAmount->minimum(), 0);
    EXPECT_EQ(pane.m_pVariationAmount->maximum(), 10000);
    EXPECT_EQ(pane.m_pwUnwrapScale->decimals(), 3);
    EXPECT_DOUBLE_EQ(pane.m_pwUnwrapScale->minimum(), 0.0);
    EXPECT_DOUBLE_EQ(pane.m_pwUnwrapScale->maximum(), 99.99);
    EXPECT_DOUBLE_EQ(pane.m_pwUnwrapScale->singleStep(), 0.001);
    EXPECT_EQ(pane.m_pBackSpacing->decimals(), 3);
    EXPECT_DOUBLE_EQ(pane.m_pBackSpacing->singleStep(), 0.001);
    EXPECT_DOUBLE_EQ(pane.m_pBackSpacing->value(), 1.0); // until the first material is shown
    // The three variation colours stand in one row that spans both columns.
    auto* pVariations = pane.findChild<QGroupBox*>("groupBox_4");
    auto* pVariationForm = qobject_cast<QFormLayout*>(pVariations->layout());
    QLayout* pColours = pVariationForm->itemAt(0, QFormLayout::SpanningRole)->layout();
    ASSERT_NE(pColours, nullptr);
    ASSERT_EQ(pColours->count(), 3);
    EXPECT_EQ(pColours->itemAt(1)->widget(), pane.m_pVariation2);
    EXPECT_EQ(pColours->itemAt(2)->widget(), pane.m_pVariation3);
}

TEST_F(MaterialPaneForm, MeshAndUVTabsAndTheMapRows)
{
    CAssetMaterialPane pane(nullptr);
    EXPECT_EQ(pane.m_pAddMeshButton->text(), "Add");
    EXPECT_EQ(Items(pane.m_pUnwrapAction), QStringList({"Share", "Separate"}));
    QStringList listMeshTexts;
    for (QLabel* pLabel : pane.m_pSettingsTabs->widget(1)->findChildren<QLabel*>())
        listMeshTexts << pLabel->text();
    EXPECT_EQ(listMeshTexts, QStringList({"Unwrap"}));
    EXPECT_EQ(pane.m_pMeshScroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(pane.m_pMeshScroll->widgetResizable());
    EXPECT_EQ(pane.m_pAddUVButton->text(), "Add");
    EXPECT_EQ(pane.m_pLoadUVs->text(), "Import...");
    EXPECT_EQ(pane.m_pSaveUVs->text(), "Export...");
    EXPECT_TRUE(pane.m_pUVScroll->widgetResizable());
    EXPECT_TRUE(pane.m_pMapsScroll->widgetResizable());

    // Twelve map rows in the fixed order; colour maps have a colour button, the others a number field.
    const char* const aszTitles[] = {"Color", "Opacity",     "Normal", "Gloss",  "Specular", "Metallic",
                                     "Subsurface", "Subsurface%", "AO", "Height", "Custom",   "Custom2"};
    const bool abColour[] = {true, false, false, false, true, false, true, false, false, false, true, true};
    for (int i = 0; i < CAssetMaterialPane::c_nMaps; ++i)
    {
        SCOPED_TRACE(aszTitles[i]);
        const size_t n = static_cast<size_t>(i);
        QGroupBox* pGroup = pane.m_apMapGroups[n];
        EXPECT_EQ(pGroup->title(), aszTitles[i]);
        EXPECT_EQ(pGroup->objectName(), "MapGroup");
        EXPECT_EQ(pGroup->parentWidget(), pane.m_pMaps);
        QWidget* pValue = pane.m_apMapValues[n];
        if (abColour[i])
        {
            ASSERT_NE(qobject_cast<CColorButton*>(pValue), nullptr);
            EXPECT_EQ(pValue->objectName(), "MapColor");
            EXPECT_TRUE(pValue->acceptDrops());
        }
        else
        {
            auto* pNumber = qobject_cast<CDoubleSpinBox*>(pValue);
            ASSERT_NE(pNumber, nullptr);
            EXPECT_EQ(pNumber->objectName(), "MapNumber");
            EXPECT_EQ(pNumber->decimals(), 3);
            EXPECT_DOUBLE_EQ(pNumber->singleStep(), 0.001);
        }
        EXPECT_EQ(pane.m_apMapTextures[n]->objectName(), "MapTexture");
        EXPECT_EQ(pane.m_apMapTextures[n]->parentWidget(), pGroup);
        QToolButton* pEnabled = pane.m_apMapEnabled[n];
        EXPECT_EQ(pEnabled->objectName(), "MapEnabled");
        EXPECT_TRUE(pEnabled->isCheckable());
        EXPECT_EQ(pGroup->layout()->indexOf(pEnabled), -1); // floats over the picture
    }
}

TEST_F(MaterialPaneForm, MapTitlesStandAboveTheirFields)
{
    AddMaterial("Bark").UVAreas.resize(1);
    CAssetMaterialPane pane(nullptr);
    pane.SetAssets(&Assets());
    pane.UpdateGUI();
    pane.resize(300, 800);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (int i = 0; i < CAssetMaterialPane::c_nMaps; ++i)
    {
        QGroupBox* pGroup = pane.m_apMapGroups[static_cast<size_t>(i)];
        // The style's room for the title: a field at the group's top would hide it.
        EXPECT_GE(pane.m_apMapValues[static_cast<size_t>(i)]->y(), pGroup->fontMetrics().height())
            << pGroup->title().toStdString();
    }
    // The rows' area fills the map area's viewport, so the last column reaches its right edge.
    QWidget* pViewport = pane.m_pMapsScroll->viewport();
    EXPECT_EQ(pane.m_pMaps->mapTo(pViewport, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(pane.m_pMaps->width(), pViewport->width());
    int nRight = 0;
    for (QGroupBox* pGroup : pane.m_apMapGroups)
        nRight = std::max(nRight, pGroup->geometry().right() + 1);
    EXPECT_EQ(nRight, pViewport->width());
    // Mesh and UV-area rows run from edge to edge of their list.
    for (QWidget* pRow : {pane.m_vecMeshRows.at(0), pane.m_vecUVRows.at(0)})
    {
        EXPECT_EQ(pRow->contentsMargins(), QMargins());
        EXPECT_EQ(pRow->layout()->contentsMargins(), QMargins());
        EXPECT_EQ(pRow->layout()->spacing(), 4);
    }
}

TEST_F(MaterialPaneForm, MapNumbersShowTheirWholeValueInTheNarrowestPane)
{
    // The narrowest pane puts its map rows in cells of 53 pixels, below a scroll bar; a field that spends its width
    // on arrows and a frame of its own cuts the last digits of a value off.
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    for (SMaterialMap& sMap : sBark.Maps)
        sMap.ColorX = 0.875f;
    CAssetMaterialPane pane(nullptr);
    pane.SetAssets(&Assets());
    pane.UpdateGUI();
    pane.resize(pane.minimumSize());
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_EQ(pane.width(), 275);
    // The scroll bar that the rows' height brings in narrows the viewport after the pane's own layout; the last
    // column then still ends inside it.
    QWidget* pViewport = pane.m_pMapsScroll->viewport();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pane.m_pMapsScroll->verticalScrollBar()->isVisible() &&
               pane.m_apMapGroups.back()->geometry().right() == pViewport->rect().right();
    }));
    int nNumbers = 0;
    for (int i = 0; i < CAssetMaterialPane::c_nMaps; ++i)
    {
        auto* pNumber = qobject_cast<CDoubleSpinBox*>(pane.m_apMapValues[static_cast<size_t>(i)]);
        if (pNumber == nullptr)
            continue;
        ++nNumbers;
        QGroupBox* pGroup = pane.m_apMapGroups[static_cast<size_t>(i)];
        SCOPED_TRACE(pGroup->title().toStdString());
        auto* pText = pNumber->findChild<QLineEdit*>();
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(pText->text(), "0.875");
        EXPECT_LE(pGroup->geometry().right(), pViewport->rect().right());
        EXPECT_LE(pNumber->geometry().right(), pGroup->contentsRect().right());
        EXPECT_LE(pText->geometry().right(), pNumber->rect().right());
        // The line edit keeps two pixels on either side of its text.
        const int nRoom = pText->contentsRect().marginsRemoved(pText->textMargins()).width() - 4;
        EXPECT_GE(nRoom, pText->fontMetrics().horizontalAdvance(pText->text()));
    }
    EXPECT_EQ(nNumbers, 7);
}

TEST_F(MaterialPaneForm, ItsIconsAreShipped)
{
    // An icon without its file draws nothing: the go-to, import and export buttons would be blank boxes.
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../app_data/svg/";
    for (const char* szIcon : {"hand-thin", "plus-minus", "add-special", "clipboard", "plus-square", "arrow-square-in",
                               "arrow-square-out", "arrow-fat-right", "x"})
        EXPECT_TRUE(QSvgRenderer(strFolder + szIcon + ".svg").isValid()) << szIcon;
}

TEST_F(MaterialPaneForm, WhatIsUsableFollowsTheLibrary)
{
    // No library: nothing is usable.
    CAssetMaterialPane pane(nullptr);
    EXPECT_FALSE(pane.isEnabled());
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No materials");

    // Sets only: the header's add/remove, import and copy/paste buttons, nothing else; the menu offers nothing.
    AddMaterial("Leaves", true);
    pane.SetAssets(&Assets());
    pane.UpdateGUI();
    EXPECT_TRUE(pane.isEnabled());
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "No materials");
    for (QWidget* pWidget : pane.findChildren<QWidget*>())
    {
        const bool bHeaderButton = pWidget == pane.m_pwAddRemove || pWidget == pane.m_pwAddSpecial ||
                                   pWidget == static_cast<QWidget*>(pane.m_pwCopyPaste);
        if (pWidget->isWindow())
            continue;
        EXPECT_EQ(pWidget->isEnabled(), bHeaderButton) << pWidget->objectName().toStdString();
    }
    for (QAction* pAction : pane.m_pwCopyPaste->actions())
        EXPECT_FALSE(pAction->isEnabled()) << pAction->text().toStdString();

    // A material: everything is usable except the pictures of maps that are switched off, and the empty place of
    // the cut-out mesh's delete button; "Copy" and "Duplicate" before anything was copied.
    CAssets::SMaterial& sBark = AddMaterial("Bark");
    for (SMaterialMap& sMap : sBark.Maps)
        sMap.TexEnabled = false;
    sBark.Maps[0].TexEnabled = true;
    sBark.Maps[9].TexEnabled = true;
    pane.UpdateGUI();
    EXPECT_EQ(pane.m_pwNameCombo->currentText(), "Bark");
    for (int i = 0; i < CAssetMaterialPane::c_nMaps; ++i)
    {
        const size_t n = static_cast<size_t>(i);
        const bool bOn = i == 0 || i == 9;
        EXPECT_EQ(pane.m_apMapTextures[n]->isEnabled(), bOn) << i;
        EXPECT_EQ(pane.m_apMapEnabled[n]->isChecked(), bOn) << i;
        EXPECT_TRUE(pane.m_apMapEnabled[n]->isEnabled()) << i;
        EXPECT_TRUE(pane.m_apMapValues[n]->isEnabled()) << i;
    }
    for (QWidget* pWidget : {static_cast<QWidget*>(pane.m_pwTwoSided), static_cast<QWidget*>(pane.m_pwSeason),
                             static_cast<QWidget*>(pane.m_pVariationAmount), static_cast<QWidget*>(pane.m_pBackMaterial),
                             static_cast<QWidget*>(pane.m_pwUnwrapScale), static_cast<QWidget*>(pane.m_pReloadMaps),
                             static_cast<QWidget*>(pane.m_pAddMeshButton), static_cast<QWidget*>(pane.m_pLoadUVs)})
        EXPECT_TRUE(pWidget->isEnabled()) << pWidget->objectName().toStdString();
    ASSERT_EQ(pane.m_vecMeshRows.size(), 1u);
    EXPECT_FALSE(pane.m_vecMeshRows[0]->findChild<QToolButton*>("m_pDeleteMesh")->isEnabled());
    EXPECT_TRUE(pane.m_vecMeshRows[0]->findChild<QPushButton*>("m_pEditMeshButton")->isEnabled());
    QStringList listOffered;
    for (QAction* pAction : pane.m_pwCopyPaste->actions())
        if (pAction->isEnabled())
            listOffered << pAction->text();
    EXPECT_EQ(listOffered, QStringList({"Copy", "Duplicate"}));
}
} // namespace
