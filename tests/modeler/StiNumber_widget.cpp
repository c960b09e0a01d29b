// The number row in a real toolbox: a typed edit, an unchanged Return and a field drag on three selected objects
// with their undo steps, clamping, redraw and refresh; the release of the subdivision hold; the editors chosen per
// property with the slider, wheel, randomize button and highlight; enumerations with separators, underscores, item
// values and the import entries.
#include "PropertyPaneTestKit.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "TestArtifacts.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/StiNumber.h"
#include "widgets/DoubleSpinBox.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cfloat>
#include <gtest/gtest.h>
#include <memory>

namespace
{
void SendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& ptLocal, Qt::MouseButton eButton,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, QPointF(ptLocal), QPointF(pWidget->mapToGlobal(ptLocal)), eButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

class StiNumberWidget : public ::testing::Test
{
    protected:
        // One row under a group for the properties (the first one shown), laid out in the shown toolbox.
        CStiNumber* ShowRow(const std::vector<OxaProperty*>& vecProperties, int nWidth = 420)
        {
            CStiProperty* pGroup = AddGroup<CStiNumber>(m_toolbox, "Group", {"Value"});
            auto* pRow = static_cast<CStiNumber*>(pGroup->m_lstSubItems.front());
            pRow->m_vecProperties = vecProperties;
            m_toolbox.resize(nWidth, 200);
            m_toolbox.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
            return pRow;
        }
        // The row, placed directly into a row rectangle of the hidden toolbox.
        CStiNumber* PlaceRow(OxaProperty* pProperty, const QRect& rcRow)
        {
            auto* pRow = m_toolbox.AcquireItem<CStiNumber>();
            pRow->SetToolbox(&m_toolbox);
            pRow->m_strLabel = "Value";
            pRow->m_vecProperties = {pProperty};
            pRow->m_rcRow = rcRow;
            pRow->m_rcFull = rcRow;
            m_toolbox.m_nStackTop = 0;
            m_toolbox.m_nStackBottom = 10000;
            pRow->PlaceWidgets(1, true);
            return pRow;
        }
        static CDoubleSpinBox* Field(CStiNumber* pRow) { return qobject_cast<CDoubleSpinBox*>(pRow->m_pWidget); }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_aObjects[3];
        CScrollableToolbox m_toolbox;
};
} // namespace

TEST_F(StiNumberWidget, TypedReturnAndDragEditsOfThreeObjects)
{
    std::vector<OxaProperty*> vecCounts;
    for (CPaneObject& object : m_aObjects)
    {
        vecCounts.push_back(object.Add("Count", OxaProperty::eTypeInteger));
        vecCounts.back()->SetClamp(0, 100);
        vecCounts.back()->SetInt(5);
    }
    CStiNumber* pRow = ShowRow(vecCounts);
    CDoubleSpinBox* pField = Field(pRow);
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->value(), 5.0);
    EXPECT_EQ(pField->decimals(), 0);
    const std::vector<std::string> vecEdit = {"undo property change", "undo property change", "undo property change",
                                              "redraw all", "refresh false false"};

    // 150 typed: every object stores the limit, which the field shows.
    m_sysApp.Clear();
    pField->setFocus();
    pField->selectAll();
    QTest::keyClicks(pField, "150");
    QTest::keyClick(pField, Qt::Key_Return);
    for (OxaProperty* pCount : vecCounts)
        EXPECT_EQ(pCount->GetInt(), 100);
    EXPECT_EQ(pField->value(), 100.0);
    EXPECT_EQ(m_sysApp.GetCallLog(), vecEdit);
    const std::vector<CRecordingSysApp::SUndoStep> vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vecSteps[i].m_pObject, static_cast<OxaSandboxIcon*>(&m_aObjects[i])) << "selection order";

    // Return without a change: still one step per object.
    m_sysApp.Clear();
    QTest::keyClick(pField, Qt::Key_Return);
    EXPECT_EQ(m_sysApp.GetCallLog(), vecEdit);

    // A drag of the field: the steps at the press, the values following every move.
    for (OxaProperty* pCount : vecCounts)
        pCount->SetInt(50);
    m_toolbox.RelayoutAndRepaint();
    ASSERT_EQ(pField->value(), 50.0);
    m_sysApp.Clear();
    QLineEdit* pEdit = pField->findChild<QLineEdit*>();
    const QPoint ptPress(10, pEdit->height() / 2);
    SendMouse(pEdit, QEvent::MouseButtonPress, ptPress, Qt::LeftButton, Qt::LeftButton);
    for (int nMove = 1; nMove <= 3; ++nMove)
    {
        SendMouse(pEdit, QEvent::MouseMove, ptPress - QPoint(0, 4 * nMove), Qt::NoButton, Qt::LeftButton);
        for (OxaProperty* pCount : vecCounts)
            EXPECT_EQ(pCount->GetInt(), 50 + nMove) << "move " << nMove;
    }
    SendMouse(pEdit, QEvent::MouseButtonRelease, ptPress - QPoint(0, 12), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 3u) << "one step per object for the whole drag";
    EXPECT_FALSE(pRow->m_bInSpin);
    SaveTestArtifact(m_toolbox.grab().toImage());
}

TEST_F(StiNumberWidget, AnEditReleasesTheSubdivisionHold)
{
    CTreeModel model;
    m_sysApp.SetTreeWindow(&model);
    OxaProperty* pLength = m_aObjects[0].Add("Length");
    CStiNumber* pRow = ShowRow({pLength});
    model.m_bDeferredRedraw = true;
    model.m_bRecomputePending = false;
    m_sysApp.Clear();
    Field(pRow)->setValue(2.5);
    QTest::keyClick(Field(pRow), Qt::Key_Return);
    EXPECT_FLOAT_EQ(pLength->GetFloat(), 2.5f);
    EXPECT_FALSE(model.m_bDeferredRedraw);
    EXPECT_TRUE(model.m_bRecomputePending);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 2) << "the release redraws, and so does the edit";

    // Without a held subdivision nothing of the model changes.
    model.m_bRecomputePending = false;
    QTest::keyClick(Field(pRow), Qt::Key_Return);
    EXPECT_FALSE(model.m_bRecomputePending);
    m_sysApp.SetTreeWindow(nullptr);

    // A Real is limited on both sides when stored, and the field shows what was stored.
    pLength->SetClamp(0.0f, 2.0f);
    for (const auto& [dTyped, dStored] : {std::pair{5.0, 2.0}, std::pair{-1.0, 0.0}, std::pair{1.25, 1.25}})
    {
        Field(pRow)->setValue(dTyped);
        QTest::keyClick(Field(pRow), Qt::Key_Return);
        EXPECT_DOUBLE_EQ(pLength->GetFloat(), dStored) << dTyped;
        EXPECT_DOUBLE_EQ(Field(pRow)->value(), dStored) << dTyped;
    }
}

TEST_F(StiNumberWidget, EditorsPerProperty)
{
    // A Real in [0, 1]: a slider in thousandths.
    OxaProperty* pFraction = m_aObjects[0].Add("Fraction");
    pFraction->SetClamp(0.0f, 1.0f);
    pFraction->SetAsFloat(0.25);
    CStiNumber* pRow = ShowRow({pFraction});
    ASSERT_NE(pRow->m_pSlider, nullptr);
    EXPECT_EQ(pRow->m_pThumbWheel, nullptr);
    EXPECT_EQ(pRow->m_pSlider->value(), 250);
    EXPECT_EQ(Field(pRow)->decimals(), 3);
    // Slider moves store and show the value but record nothing and ask for no refresh.
    m_sysApp.Clear();
    pRow->m_pSlider->setValue(500);
    EXPECT_FLOAT_EQ(pFraction->GetFloat(), 0.5f);
    EXPECT_EQ(Field(pRow)->value(), 0.5);
    EXPECT_TRUE(m_sysApp.GetCallLog().empty());
    m_toolbox.Clear();

    // Unbounded Real and Integer: a thumb wheel; a 45-pixel move is 0.45, or two whole steps.
    OxaProperty* pLength = m_aObjects[0].Add("Length");
    pLength->SetAsFloat(1.0);
    OxaProperty* pCount = m_aObjects[1].Add("Count", OxaProperty::eTypeInteger);
    pCount->SetInt(7);
    struct SWheelCase
    {
            OxaProperty* m_pProperty;
            double m_dResult;
    };
    for (const SWheelCase& c : {SWheelCase{pLength, 1.45}, SWheelCase{pCount, 9.0}})
    {
        SCOPED_TRACE(c.m_pProperty->GetName());
        pRow = ShowRow({c.m_pProperty});
        ASSERT_NE(pRow->m_pThumbWheel, nullptr);
        EXPECT_EQ(pRow->m_pSlider, nullptr);
        ASSERT_FALSE(pRow->m_pThumbWheel->isHidden());
        m_sysApp.Clear();
        const QPoint pt(5, pRow->m_pThumbWheel->height() / 2);
        SendMouse(pRow->m_pThumbWheel, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton);
        SendMouse(pRow->m_pThumbWheel, QEvent::MouseMove, pt + QPoint(45, 0), Qt::NoButton, Qt::LeftButton);
        SendMouse(pRow->m_pThumbWheel, QEvent::MouseButtonRelease, pt + QPoint(45, 0), Qt::LeftButton, Qt::NoButton);
        const double dStored = c.m_pProperty->GetType() == OxaProperty::eTypeInteger ? c.m_pProperty->GetInt()
                                                                                      : c.m_pProperty->GetFloat();
        EXPECT_NEAR(dStored, c.m_dResult, 1e-5);
        EXPECT_NEAR(Field(pRow)->value(), c.m_dResult, 1e-5);
        EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 1u) << "the press";
        m_toolbox.Clear();
    }

    // The slider's room: a value band of 99 pixels hides it, 100 shows it.
    m_toolbox.m_nLabelWidth = 0;
    m_toolbox.m_nRightMargin = 0;
    const int nMargin = CScrollableToolbox::s_nValueMargin;
    for (int nBand : {99, 100})
    {
        m_toolbox.Clear();
        // The band runs from left + 5 to right - the value margin.
        CStiNumber* pPlaced = PlaceRow(pFraction, QRect(QPoint(0, 0), QPoint(nBand + 4 + nMargin, 19)));
        ASSERT_NE(pPlaced->m_pSlider, nullptr);
        EXPECT_EQ(pPlaced->m_pSlider->isHidden(), nBand == 99) << nBand << " pixels";
    }

    // A row behind the stacked headers hides its widgets and loads its value once it shows again.
    m_toolbox.Clear();
    CStiNumber* pPlaced = PlaceRow(pFraction, QRect(QPoint(0, 100), QPoint(300, 119)));
    pFraction->SetAsFloat(0.75);
    m_toolbox.m_nStackTop = 140;
    pPlaced->PlaceWidgets(1, true);
    EXPECT_TRUE(pPlaced->m_pWidget->isHidden());
    EXPECT_TRUE(pPlaced->m_pSlider->isHidden());
    EXPECT_TRUE(pPlaced->m_bRefreshPending);
    EXPECT_EQ(Field(pPlaced)->value(), 0.5);
    m_toolbox.m_nStackTop = 0;
    pPlaced->PlaceWidgets(1, false);
    EXPECT_FALSE(pPlaced->m_pWidget->isHidden());
    EXPECT_FALSE(pPlaced->m_bRefreshPending);
    EXPECT_EQ(Field(pPlaced)->value(), 0.75) << "the pending refresh";
    m_toolbox.Clear();
}

TEST_F(StiNumberWidget, RandomizeGivesEveryObjectOneSeed)
{
    std::vector<OxaProperty*> vecSeeds;
    for (CPaneObject& object : m_aObjects)
    {
        vecSeeds.push_back(object.Add("Seed", OxaProperty::eTypeInteger));
        object.m_setSeeds.insert(vecSeeds.back());
        vecSeeds.back()->SetInt(40000 + static_cast<int>(vecSeeds.size()));
    }
    CStiNumber* pRow = ShowRow(vecSeeds);
    ASSERT_NE(pRow->m_pRandomizeButton, nullptr);
    EXPECT_EQ(pRow->m_pRandomizeButton->objectName(), "RandomizeButton");
    EXPECT_EQ(pRow->m_pRandomizeButton->icon().name(), "dice-five");
    EXPECT_EQ(pRow->m_pThumbWheel, nullptr) << "the dice instead of a wheel";
    m_sysApp.Clear();
    QTest::mouseClick(pRow->m_pRandomizeButton, Qt::LeftButton);
    const int nSeed = vecSeeds[0]->GetInt();
    EXPECT_GE(nSeed, 0);
    EXPECT_LT(nSeed, 30000);
    for (OxaProperty* pSeed : vecSeeds)
        EXPECT_EQ(pSeed->GetInt(), nSeed);
    EXPECT_EQ(m_sysApp.GetCallLog(), (std::vector<std::string>{"undo randomize", "undo randomize", "undo randomize",
                                                               "refresh false false", "redraw all"}));
}

TEST_F(StiNumberWidget, NodeValuesAreHighlighted)
{
    CScriptedNode::ResetTemplate();
    CScriptedNode::DeclareTemplate({}, {}, {});
    CScriptedNode node;
    OxaProperty* pOffset = node.AddProperty("Offset", OxaProperty::eTypeInteger, false);
    const QString strSheet = QStringLiteral(" CDoubleSpinBox { background:rgb(124,117,88); } ");
    pOffset->SetInt(3);
    CStiNumber* pRow = ShowRow({pOffset});
    EXPECT_EQ(pRow->m_pWidget->styleSheet(), strSheet);
    pOffset->SetInt(0);
    m_toolbox.RelayoutAndRepaint();
    EXPECT_EQ(pRow->m_pWidget->styleSheet(), QString());
    // The same value on an object that is no node: no highlight.
    m_toolbox.Clear();
    OxaProperty* pPlain = m_aObjects[0].Add("Offset", OxaProperty::eTypeInteger);
    pPlain->SetInt(3);
    EXPECT_EQ(ShowRow({pPlain})->m_pWidget->styleSheet(), QString());
    m_toolbox.Clear();
    CScriptedNode::ResetTemplate();
}

TEST_F(StiNumberWidget, EnumerationItemsAndChoices)
{
    struct SCase
    {
            const char* m_szName;
            std::vector<int> m_vecValues;
            int m_nData;   // of "C"
            int m_nStored; // after choosing it: a value outside the value list snaps onto its first value
            int m_nShown;
    };
    for (const SCase& c : {SCase{"without values", {}, 2, 2, 2}, SCase{"with values", {10, 20, 30}, 30, 30, 2},
                           SCase{"with a shorter value list", {10}, 2, 10, 0}})
    {
        SCOPED_TRACE(c.m_szName);
        m_toolbox.Clear();
        OxaProperty* pChoice = m_aObjects[0].Add(std::string("Choice ") + c.m_szName, OxaProperty::eTypeInteger);
        pChoice->SetComboLists({"A", "-", "_C"}, c.m_vecValues);
        CStiNumber* pRow = ShowRow({pChoice});
        auto* pCombo = qobject_cast<CNoWheelComboBox*>(pRow->m_pWidget);
        ASSERT_NE(pCombo, nullptr);
        ASSERT_EQ(pCombo->count(), 3);
        EXPECT_EQ(pCombo->itemText(0), "A");
        EXPECT_EQ(pCombo->itemData(1, Qt::AccessibleDescriptionRole).toString(), "separator");
        EXPECT_EQ(pCombo->itemText(2), "C");
        EXPECT_EQ(pCombo->itemData(2).toInt(), c.m_nData);
        EXPECT_EQ(pCombo->currentIndex(), 0);
        m_sysApp.Clear();
        pCombo->setCurrentIndex(2);
        EXPECT_EQ(pChoice->GetValueWord(), static_cast<uint32_t>(c.m_nStored));
        EXPECT_EQ(m_sysApp.GetCallLog(),
                  (std::vector<std::string>{"undo property change", "refresh false false", "redraw all"}));
        // Loading the row again shows the stored choice without applying it.
        m_sysApp.Clear();
        m_toolbox.RelayoutAndRepaint();
        EXPECT_EQ(pCombo->currentIndex(), c.m_nShown);
        EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
        // Cycling passes over the separator, and after the last entry comes the first.
        pRow->CycleValue();
        EXPECT_EQ(pCombo->currentIndex(), c.m_nShown == 2 ? 0 : 2);
    }
    // Of two items with the stored value the last one shows.
    m_toolbox.Clear();
    OxaProperty* pTwice = m_aObjects[1].Add("Twice", OxaProperty::eTypeInteger);
    pTwice->SetComboLists({"A", "B", "C"}, {5, 6, 5});
    pTwice->SetInt(5);
    EXPECT_EQ(qobject_cast<CNoWheelComboBox*>(ShowRow({pTwice})->m_pWidget)->currentIndex(), 2);
    m_toolbox.Clear();
}

// The click-place row of a real generator: each entry shows for its value and choosing it stores that value; a
// new generator's 0 has no entry and shows as a value without one does (the first row) while it stays 0.
TEST_F(StiNumberWidget, ClickPlaceRowShowsTheEntryOfItsValue)
{
    CSampleTreeKit kit;
    OxaProperty* pClickPlace = kit.Trunk()->m_pClickPlace;
    ASSERT_NE(pClickPlace, nullptr);
    CStiNumber* pRow = ShowRow({pClickPlace});
    auto* pCombo = qobject_cast<CNoWheelComboBox*>(pRow->m_pWidget);
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->count(), 13);
    EXPECT_EQ(pCombo->currentIndex(), 0);
    EXPECT_EQ(pClickPlace->GetClampedInt(), 0);
    const int anValues[] = {-3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const char* const aszTexts[] = {"Ready", "None", "Any", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(aszTexts[i]);
        EXPECT_EQ(pCombo->itemText(i), aszTexts[i]);
        EXPECT_EQ(pCombo->itemData(i).toInt(), anValues[i]);
        pClickPlace->SetInt(anValues[i]);
        m_toolbox.RelayoutAndRepaint();
        EXPECT_EQ(pCombo->currentIndex(), i);
    }
    // Chosen in the pane: the entry's value, read back as it is.
    pCombo->setCurrentIndex(5);
    EXPECT_EQ(pClickPlace->GetClampedInt(), 3);
    EXPECT_EQ(kit.Trunk()->GetClickPlaceMode(), 3);
    m_toolbox.Clear();
}

TEST_F(StiNumberWidget, ImportEntriesOfMaterialAndMeshRows)
{
    struct SCase
    {
            const char* m_szName;
            QString m_strLastItem;
            int m_nData;
    };
    const SCase aCases[] = {
        {"Leaves:Material", "----Import new material----", c_nImportMaterialEntry},
        {"Leaves:Geometry", "----Import new mesh----", c_nImportMeshEntry},
        {"Generation:Geometry", "Second", 1},
        {"Kill action:Geometry", "Second", 1},
        {"Leaves:Shape", "Second", 1},
        {"Generation:Masks:Mask", "Second", 1},
    };
    CTreeModel model;
    m_sysApp.SetTreeWindow(&model);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        m_toolbox.Clear();
        OxaProperty* pChoice = m_aObjects[0].Add(c.m_szName, OxaProperty::eTypeInteger);
        pChoice->SetComboLists({"First", "Second"}, {});
        CStiNumber* pRow = ShowRow({pChoice});
        auto* pCombo = qobject_cast<CNoWheelComboBox*>(pRow->m_pWidget);
        ASSERT_NE(pCombo, nullptr);
        // A mask choice gets the flat button over its label that shows the mask in its pane.
        const bool bMask = std::string(c.m_szName).find("Masks:") != std::string::npos;
        ASSERT_EQ(pRow->m_pMaskLabel != nullptr, bMask);
        if (bMask)
        {
            EXPECT_EQ(pRow->m_pMaskLabel->objectName(), "MaskLabel");
            EXPECT_TRUE(pRow->m_pMaskLabel->isFlat());
            EXPECT_EQ(pRow->m_pMaskLabel->toolTip(), "Value");
        }
        EXPECT_EQ(pCombo->itemText(pCombo->count() - 1), c.m_strLastItem);
        EXPECT_EQ(pCombo->itemData(pCombo->count() - 1).toInt(), c.m_nData);
        if (c.m_nData >= 0)
            continue;
        // The import adds nothing: nothing is stored, and the rebuild shows the stored choice again.
        m_sysApp.Clear();
        pCombo->setCurrentIndex(pCombo->count() - 1);
        EXPECT_EQ(pChoice->GetValueWord(), 0u);
        EXPECT_EQ(m_sysApp.GetCallLog(), std::vector<std::string>{"refresh true false"});
    }
    m_toolbox.Clear();
    m_sysApp.SetTreeWindow(nullptr);
}
