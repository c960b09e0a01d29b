// The multi-group row in a real toolbox: its add and remove buttons and entry panels, plus over three objects, a
// fixed node-edit group beside a growable one, minus over objects with and without entries, and a group at depth 0.
#include "PropertyPaneTestKit.h"
#include "TestArtifacts.h"
#include "oxacommon/OxaMultiProperty.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class StiMultiGroupWidget : public ::testing::Test
{
    protected:
        // An "Actions" multi-property of the object with that many entries.
        OxaMultiProperty* AddActions(CPaneObject& object, int nEntries, bool bResizable = true, int nMaximum = -1)
        {
            auto* pMulti =
                new OxaMultiProperty("Actions", &object, {":Set %d:Force"}, {OxaProperty::eTypeInteger}, true);
            EXPECT_TRUE(object.InsertProperty(pMulti));
            for (int i = 0; i < nEntries; ++i)
                pMulti->AppendEntry();
            pMulti->SetUserResizable(bResizable);
            pMulti->SetMaximumEntries(nMaximum);
            return pMulti;
        }
        // The multi-group with nPanels entry panels (a row each), under a top-level group unless bTopLevel.
        CStiMultiGroup* ShowGroup(const std::vector<OxaProperty*>& vecProperties, int nPanels, bool bTopLevel = false)
        {
            CStiMultiGroup* pGroup = MakeMultiGroup(m_toolbox, vecProperties, nPanels);
            if (bTopLevel)
                m_toolbox.AddItem(pGroup);
            else
            {
                CStiProperty* pTop = AddGroup(m_toolbox, "Behaviour", {});
                pTop->m_lstSubItems.append(pGroup);
                pGroup->m_pParent = pTop;
                pTop->SetToolbox(&m_toolbox);
            }
            m_toolbox.resize(420, 300);
            m_toolbox.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_toolbox, 30000));
            m_toolbox.viewport()->repaint();
            return pGroup;
        }
        static QPushButton* AddButton(CStiMultiGroup* pGroup) { return qobject_cast<QPushButton*>(pGroup->m_pWidget); }
        int CountSteps() const
        {
            int n = 0;
            for (const CRecordingSysApp::SUndoStep& step : m_sysApp.GetUndoSteps())
                n += step.m_strDescription == "multiproperty change" ? 1 : 0;
            return n;
        }
        std::vector<std::pair<bool, bool>> RebuildLater() const { return {{true, false}}; }

        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPaneObject m_aObjects[3];
        CScrollableToolbox m_toolbox;
};
} // namespace

TEST_F(StiMultiGroupWidget, PlusAddsAnEntryToEveryObject)
{
    std::vector<OxaProperty*> vecMulti;
    for (CPaneObject& object : m_aObjects)
        vecMulti.push_back(AddActions(object, 1));
    CStiMultiGroup* pGroup = ShowGroup(vecMulti, 1);
    QPushButton* pAdd = AddButton(pGroup);
    QPushButton* pRemove = pGroup->m_pRemoveButton;
    ASSERT_NE(pAdd, nullptr);
    ASSERT_NE(pRemove, nullptr);
    EXPECT_EQ(pAdd->objectName(), QStringLiteral("PropertyAdd"));
    EXPECT_EQ(pRemove->objectName(), QStringLiteral("PropertyRemove"));
    EXPECT_EQ(pAdd->icon().name(), QStringLiteral("plus"));
    EXPECT_EQ(pRemove->icon().name(), QStringLiteral("minus"));
    EXPECT_TRUE(pAdd->text().isEmpty());
    EXPECT_EQ(pAdd->size(), QSize(17, 17));
    EXPECT_EQ(pRemove->size(), QSize(17, 17));
    EXPECT_EQ(pGroup->m_rcRow.right() - pRemove->geometry().left(), 56);
    EXPECT_EQ(pAdd->geometry().bottom(), pGroup->m_rcRow.bottom());
    EXPECT_TRUE(pAdd->isVisible());
    auto* pPanel = qobject_cast<CStiProperty*>(pGroup->m_lstSubItems.front());
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->m_bMultiEntry);
    ASSERT_NE(pPanel->m_pWidget, nullptr);
    EXPECT_EQ(pPanel->m_pWidget->objectName(), QStringLiteral("PropertyDelete"));

    // The header's label is painted left in the row, the buttons at its right end.
    const QImage image = m_toolbox.viewport()->grab().toImage();
    SaveTestArtifact(image);
    const QColor background(image.pixel(pGroup->m_rcRow.center().x(), pGroup->m_rcRow.center().y()));
    bool bLabel = false;
    for (int x = pGroup->m_rcRow.left(); x < pGroup->m_rcRow.left() + 40 && !bLabel; ++x)
        for (int y = pGroup->m_rcRow.top() + 3; y <= pGroup->m_rcRow.bottom() && !bLabel; ++y)
            bLabel = QColor(image.pixel(x, y)) != background;
    EXPECT_TRUE(bLabel) << "the group's label";

    m_sysApp.Clear();
    QTest::mouseClick(pAdd, Qt::LeftButton);
    EXPECT_EQ(CountSteps(), 3);
    for (OxaProperty* pProperty : vecMulti)
        EXPECT_EQ(static_cast<OxaMultiProperty*>(pProperty)->GetEntryCount(), 2);
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes(), RebuildLater());
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(StiMultiGroupWidget, AFixedNodeEditGroupWarnsAndKeepsItsEntry)
{
    // The node-edit set: one entry, neither growable nor shrinkable; a growable group beside it.
    OxaMultiProperty* pFixed = AddActions(m_aObjects[0], 1, false, 1);
    OxaMultiProperty* pFull = AddActions(m_aObjects[1], 2, true, 2);
    OxaMultiProperty* pFree = AddActions(m_aObjects[2], 2, true, 3);
    CStiMultiGroup* pGroup = ShowGroup({pFixed, pFull, pFree}, 1);
    m_sysApp.Clear();
    QTest::mouseClick(AddButton(pGroup), Qt::LeftButton);
    const std::string strWarning = "<warning> Max number of children groups has been reached ";
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>{strWarning + "[1]\n", strWarning + "[2]\n"}));
    EXPECT_EQ(pFixed->GetEntryCount(), 1);
    EXPECT_EQ(pFull->GetEntryCount(), 2);
    EXPECT_EQ(pFree->GetEntryCount(), 3) << "the others still get their entry";
    EXPECT_EQ(CountSteps(), 1);
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes(), RebuildLater());

    // Minus leaves the fixed group alone, silently.
    m_sysApp.Clear();
    QTest::mouseClick(pGroup->m_pRemoveButton, Qt::LeftButton);
    EXPECT_EQ(pFixed->GetEntryCount(), 1);
    EXPECT_EQ(pFull->GetEntryCount(), 1);
    EXPECT_EQ(pFree->GetEntryCount(), 2);
    EXPECT_EQ(CountSteps(), 2);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(StiMultiGroupWidget, MinusRemovesTheLastEntryWhereThereIsOne)
{
    OxaMultiProperty* pTwo = AddActions(m_aObjects[0], 2);
    OxaMultiProperty* pNone = AddActions(m_aObjects[1], 0);
    pTwo->GetChildProperty(0, 0)->SetInt(7);
    pTwo->GetChildProperty(1, 0)->SetInt(9);
    CStiMultiGroup* pGroup = ShowGroup({pTwo, pNone}, 2);
    m_sysApp.Clear();
    QTest::mouseClick(pGroup->m_pRemoveButton, Qt::LeftButton);
    EXPECT_EQ(CountSteps(), 1);
    ASSERT_EQ(m_sysApp.GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_sysApp.GetUndoSteps()[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_aObjects[0]));
    ASSERT_EQ(pTwo->GetEntryCount(), 1);
    EXPECT_EQ(pTwo->GetChildProperty(0, 0)->GetInt(), 7) << "the last entry went";
    EXPECT_EQ(pNone->GetEntryCount(), 0);
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes(), RebuildLater());
}

TEST_F(StiMultiGroupWidget, AtDepthZeroNoButtonsAndNoEntryPanels)
{
    OxaMultiProperty* pMulti = AddActions(m_aObjects[0], 1);
    CStiMultiGroup* pGroup = ShowGroup({pMulti}, 1, true);
    EXPECT_EQ(pGroup->m_pRemoveButton, nullptr);
    EXPECT_EQ(m_toolbox.GetWidgetPoolSize<QPushButton>(QStringLiteral("PropertyAdd")), 0u);
    EXPECT_FALSE(qobject_cast<CStiProperty*>(pGroup->m_lstSubItems.front())->m_bMultiEntry);
}
