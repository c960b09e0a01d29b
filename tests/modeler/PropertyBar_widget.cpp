// The property pane as a real widget: rows of the selection's shared properties in the first object's order,
// the name label, pencil and title, force behaviours in curve labels, the panes per edit mode and selection with
// the mode buttons and the freehand page, the filter tabs remembered per class, the search field, favourites,
// bringing a property into view, and the main window's services around the pane.
#include "PropertyPaneTestKit.h"
#include "ScriptedNode.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/UvPatchProperty.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/StiColor.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiSimpleRows.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "widgets/InterfaceTexts.h"
#include "wind/Fan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Keeps the settings store in a folder of the test while it lives.
class CSettingsScope
{
    public:
        CSettingsScope()
        {
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
        }
        ~CSettingsScope() { QSettings::setDefaultFormat(QSettings::NativeFormat); }
        CTempFolder m_folder;
};

class PropertyBarWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pBar = std::make_unique<CPropertyBar>();
            m_pBar->resize(420, 600);
            m_pBar->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pBar.get(), 30000));
        }
        void TearDown() override { m_pBar.reset(); }
        void Select(const std::vector<OxaPropertyContainer*>& vecSelection)
        {
            m_pBar->RefreshHeader(vecSelection);
            m_pBar->m_pToolbox->viewport()->repaint();
        }
        QStringList Rows() const { return PropertyRowLabels(*m_pBar->m_pToolbox); }
        // Replaces the search field's text by typing (an empty text by deleting the old one).
        void TypeSearch(const QString& strText)
        {
            m_pBar->m_pFilterString->selectAll();
            if (strText.isEmpty())
                QTest::keyClick(m_pBar->m_pFilterString, Qt::Key_Backspace);
            else
                QTest::keyClicks(m_pBar->m_pFilterString, strText);
        }

        CSettingsScope m_settings;
        CPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CPropertyBar> m_pBar;
};
} // namespace

TEST_F(PropertyBarWidget, RowsOfTheSharedPropertiesInTheFirstObjectsOrder)
{
    CPaneObject first;
    CPaneObject second;
    first.Add("Shape:P");
    first.Add("Shape:Q");
    first.Add("Size");
    OxaProperty* pHidden = first.Add("Shape:Hidden");
    first.Add("Shape:Reserved:Spare");
    first.Add("Reserved:Old");
    // The second has no P, its own order, and shows the hidden one while the first hides it.
    second.Add("Size");
    second.Add("Shape:Hidden");
    second.Add("Shape:Q");
    first.m_setHidden.insert(pHidden);

    Select({&first, &second});
    EXPECT_EQ(Rows(), (QStringList{"Q", "Size"}));
    ASSERT_EQ(m_pBar->m_mapRows.count("Shape:Q"), 1u);
    auto* pQ = qobject_cast<CStiProperty*>(m_pBar->m_mapRows["Shape:Q"]);
    ASSERT_NE(pQ, nullptr);
    EXPECT_EQ(pQ->m_vecProperties, (std::vector<OxaProperty*>{first.FindProperty("Shape:Q"),
                                                              second.FindProperty("Shape:Q")}));
    EXPECT_NE(qobject_cast<CStiNumber*>(pQ), nullptr) << "a Real gets the number row";
    EXPECT_EQ(pQ->m_pParent, m_pBar->m_mapRows["Shape"]);

    // The row class by property kind.
    CPaneObject kinds;
    OxaProperty* pAction = kinds.Add("Action", OxaProperty::eTypeBoolean);
    kinds.m_setActionProperties.insert(pAction);
    kinds.Add("Switch", OxaProperty::eTypeBoolean);
    kinds.Add("Count", OxaProperty::eTypeInteger);
    kinds.Add("Text", OxaProperty::eTypeString);
    kinds.Add("File", OxaProperty::eTypeFilename);
    kinds.Add("Tint", OxaProperty::eTypeColor);
    Select({&kinds});
    EXPECT_NE(qobject_cast<CStiButton*>(m_pBar->m_mapRows["Action"]), nullptr);
    EXPECT_NE(qobject_cast<CStiCheckbox*>(m_pBar->m_mapRows["Switch"]), nullptr);
    EXPECT_NE(qobject_cast<CStiNumber*>(m_pBar->m_mapRows["Count"]), nullptr);
    EXPECT_NE(qobject_cast<CStiString*>(m_pBar->m_mapRows["Text"]), nullptr);
    EXPECT_NE(qobject_cast<CStiString*>(m_pBar->m_mapRows["File"]), nullptr);
    EXPECT_NE(qobject_cast<CStiColor*>(m_pBar->m_mapRows["Tint"]), nullptr);

    // "Reserved:" never shows, whatever the filter.
    Select({&first});
    EXPECT_EQ(Rows(), (QStringList{"P", "Q", "Size"}));
    m_pBar->SetFilterText("Reserved");
    EXPECT_TRUE(Rows().isEmpty());

    // Changes still waiting in a container are applied before the rows read it.
    m_pBar->SetFilterText("");
    first.FindProperty("Size")->SetAsFloat(3.0);
    ASSERT_TRUE(first.IsDirty());
    const int nPasses = first.m_nPropertiesChanged;
    m_pBar->Rebuild();
    EXPECT_EQ(first.m_nPropertiesChanged, nPasses + 1);
    EXPECT_FALSE(first.IsDirty());
}

TEST_F(PropertyBarWidget, RowsOfEveryKindAndWhereTheirControlsGo)
{
    CPaneObject kit;
    kit.Add("Look:Shadow", OxaProperty::eTypeBoolean);
    kit.m_setActionProperties.insert(kit.Add("Look:Bake", OxaProperty::eTypeBoolean));
    kit.Add("Look:Name", OxaProperty::eTypeString)->SetString("Oak");
    kit.Add("Look:Bark", OxaProperty::eTypeFilename)->SetString("maps/bark.png");
    kit.Add("Look:Output", OxaProperty::eTypeFolder);
    kit.Add("Look:Tint", OxaProperty::eTypeColor)->SetInt(static_cast<int>(0xff2080e0u));
    auto* pPatch = new CUvPatchProperty;
    pPatch->SetOwner(&kit);
    pPatch->OxaBase::SetName("Look:Patch");
    ASSERT_TRUE(kit.InsertProperty(pPatch));
    auto* pActions = new OxaMultiProperty("Look:Actions", &kit, {":Set %d:Force"}, {OxaProperty::eTypeInteger}, true);
    ASSERT_TRUE(kit.InsertProperty(pActions));
    pActions->AppendEntry();
    Select({&kit});

    const auto row = [this](const char* szPath) { return m_pBar->m_mapRows[szPath]; };
    auto* pShadow = qobject_cast<CStiCheckbox*>(row("Look:Shadow"));
    auto* pBake = qobject_cast<CStiButton*>(row("Look:Bake"));
    auto* pName = qobject_cast<CStiString*>(row("Look:Name"));
    auto* pBark = qobject_cast<CStiString*>(row("Look:Bark"));
    auto* pOutput = qobject_cast<CStiString*>(row("Look:Output"));
    auto* pTint = qobject_cast<CStiColor*>(row("Look:Tint"));
    auto* pPatchRow = qobject_cast<CStiUvPatchButton*>(row(pPatch->GetDisplayName().c_str()));
    auto* pGroup = qobject_cast<CStiMultiGroup*>(row("Look:Actions"));
    const std::vector<CStiProperty*> vecRows = {pShadow, pBake, pName, pBark, pOutput, pTint, pPatchRow, pGroup};
    for (CStiProperty* pRow : vecRows)
    {
        ASSERT_NE(pRow, nullptr);
        ASSERT_NE(pRow->m_pWidget, nullptr) << pRow->m_strLabel.toStdString();
        EXPECT_TRUE(pRow->m_pWidget->isVisible()) << pRow->m_strLabel.toStdString();
    }
    EXPECT_EQ(row("Look:Actions:Set 0"), pGroup->m_lstSubItems.value(0)) << "the entry panel";
    const QImage image = m_pBar->grab().toImage();
    SaveTestArtifact(image);

    // The check box one pixel left of where the other rows' controls start.
    const int nLabel = m_pBar->m_pToolbox->m_nLabelWidth;
    const int nLeft = pShadow->m_rcRow.left() + nLabel;
    EXPECT_EQ(pShadow->m_pWidget->geometry().left(), nLeft + 4);
    EXPECT_EQ(pShadow->m_pWidget->geometry().right(), nLeft + 27);
    for (CStiProperty* pRow : std::initializer_list<CStiProperty*>{pBake, pName, pBark, pOutput, pTint})
        EXPECT_EQ(pRow->m_pWidget->geometry().left(), nLeft + 5) << pRow->m_strLabel.toStdString();
    EXPECT_EQ(pPatchRow->m_pWidget->geometry().left(), nLabel + 5);
    EXPECT_TRUE(pPatchRow->m_pWidget->isEnabled());
    // File and folder fields leave room for their "..." buttons.
    const int nText = pName->m_pWidget->width();
    EXPECT_EQ(pBark->m_pWidget->width(), nText - 22);
    EXPECT_EQ(pOutput->m_pWidget->width(), nText - 22);
    ASSERT_NE(pBark->m_pBrowseButton, nullptr);
    EXPECT_EQ(pBark->m_pBrowseButton->geometry().right(), pName->m_pWidget->geometry().right());
    EXPECT_EQ(pTint->m_pWidget->geometry().right(), pName->m_pWidget->geometry().right());
    // The multi-group's buttons at the right end of its header.
    EXPECT_EQ(pGroup->m_pWidget->size(), QSize(17, 17));
    ASSERT_NE(pGroup->m_pRemoveButton, nullptr);
    EXPECT_EQ(pGroup->m_rcRow.right() - pGroup->m_pRemoveButton->geometry().left(), 56);
    EXPECT_TRUE(qobject_cast<CStiProperty*>(pGroup->m_lstSubItems.value(0))->m_bMultiEntry);

    // The swatch shows the colour in the picture (red in the word's lowest byte).
    const QPoint ptSwatch = pTint->m_pWidget->mapTo(m_pBar.get(), pTint->m_pWidget->rect().center());
    EXPECT_EQ(image.pixel(ptSwatch) & 0xffffffu, 0xe08020u);
}

TEST_F(PropertyBarWidget, NameLabelPencilAndTitle)
{
    CScriptedNode::ResetTemplate();
    CScriptedNode::DeclareTemplate({}, {}, {});
    CGenerator generator;
    generator.SetName("Branches");
    CScriptedNode aNodes[3];
    for (CScriptedNode& node : aNodes)
        node.SetGenerator(&generator);
    struct SCase
    {
            const char* m_szCase;
            std::vector<OxaPropertyContainer*> m_vecSelection;
            const char* m_szName;
            bool m_bPencil;
            const char* m_szTitle;
    };
    CPaneObject fan, tree, light, bark, other;
    fan.SetName("Fan");
    tree.SetName("Tree");
    light.SetName("Light");
    bark.SetName("Bark");
    other.SetName("Other");
    const SCase aCases[] = {
        {"three nodes", {&aNodes[0], &aNodes[1], &aNodes[2]}, "Branches nodes", false, "Properties (3 selected)"},
        {"two nodes", {&aNodes[0], &aNodes[1]}, "Branches nodes", false, "Properties (2 selected)"},
        {"one node", {&aNodes[0]}, "Branches node", false, "Properties"},
        {"the wind", {&fan}, "Fan", false, "Properties"},
        {"the root", {&tree}, "Tree", false, "Properties"},
        {"the light", {&light}, "Light", false, "Properties"},
        {"a named object", {&bark}, "Bark", true, "Properties"},
        {"two objects", {&bark, &other}, "Bark", true, "Properties (2 selected)"},
        {"nothing", {}, "Nothing selected", false, "Properties"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        Select(c.m_vecSelection);
        EXPECT_EQ(m_pBar->m_pName->text(), c.m_szName);
        EXPECT_EQ(m_pBar->m_strHeader, c.m_szName);
        EXPECT_EQ(m_pBar->m_pName->isEnabled(), !c.m_vecSelection.empty());
        EXPECT_EQ(m_pBar->m_pRenameButton->isVisible(), c.m_bPencil);
        EXPECT_EQ(m_pBar->m_pRenameButton->isEnabled(), c.m_bPencil);
        EXPECT_EQ(m_pBar->windowTitle(), c.m_szTitle);
    }
    m_pBar->RefreshHeader({});
    CScriptedNode::ResetTemplate();
}

TEST_F(PropertyBarWidget, CurveOfAForceWithSeveralBehavioursNamesTheBehaviour)
{
    CForceObject force(nullptr);
    force.m_pType->SetClampedInt(CForceObject::eForceGeometry);
    force.GetKind();
    force.SetName("Wall");
    force.m_pBehaviors->AppendEntry();
    ASSERT_EQ(force.m_pBehaviors->GetEntryCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<OxaProperty*> vecEntry = force.m_pBehaviors->GetEntryProperties(i);
        vecEntry[CForceObject::eBehaviorHiddenId]->SetClampedInt(5 + i);
        vecEntry[CForceObject::eBehaviorName]->SetString(i == 0 ? "Push" : "Pull");
    }
    std::vector<SForceBehavior> vecBehaviors;
    force.GetBehaviors(vecBehaviors);
    ASSERT_EQ(vecBehaviors.size(), 2u);

    CGenerator generator;
    CSplineProperty* pCurve = CSplineProperty::CreateInContainer(generator, "Forces:Wall");
    ASSERT_NE(pCurve, nullptr);
    pCurve->SetOption(CSplineProperty::eOptionEnabled, true);
    pCurve->m_nForceBehaviorID = 6;
    SForceRecord record;
    record.m_pForce = &force;
    record.m_pStrength = pCurve;
    generator.m_vecForceRecords.push_back(record);

    m_pBar->m_vecSelection = {&generator};
    EXPECT_EQ(m_pBar->GetOrCreateRow("Forces:Wall", pCurve)->m_strLabel, "Wall [Pull]");
    // With the curve off, or a force of one behaviour, the label stays plain.
    pCurve->SetOption(CSplineProperty::eOptionEnabled, false);
    m_pBar->m_mapRows.clear();
    m_pBar->m_pToolbox->Clear();
    EXPECT_EQ(m_pBar->GetOrCreateRow("Forces:Wall", pCurve)->m_strLabel, "Wall");
    pCurve->SetOption(CSplineProperty::eOptionEnabled, true);
    force.m_pBehaviors->RemoveEntry(-1);
    pCurve->m_nForceBehaviorID = 5; // the one left
    m_pBar->m_mapRows.clear();
    m_pBar->m_pToolbox->Clear();
    EXPECT_EQ(m_pBar->GetOrCreateRow("Forces:Wall", pCurve)->m_strLabel, "Wall");
    m_pBar->m_pToolbox->Clear();
    m_pBar->m_vecSelection.clear();
}

TEST_F(PropertyBarWidget, PanesModesAndTheFreehandPage)
{
    // Nothing selected and no tree window: the shortcuts, with Edit and Actions off.
    Select({});
    EXPECT_TRUE(m_pBar->m_pNoSelectionPane->isVisible());
    EXPECT_EQ(m_pBar->m_pNoSelectionPane->objectName(), "m_pNoSelectionContainer");
    EXPECT_FALSE(m_pBar->m_pEditBox->isEnabled());
    EXPECT_FALSE(m_pBar->m_pActionsBox->isEnabled());
    EXPECT_FALSE(m_pBar->m_pToolbox->isVisible());
    EXPECT_FALSE(m_pBar->m_pFilterBar->isVisible());
    EXPECT_FALSE(m_pBar->m_pFreehandPane->isVisible());
    QTest::qWait(20);
    SaveTestArtifact(m_pBar->grab().toImage());
    // The shortcut pane lies below the ribbon; its buttons draw their text greyed while disabled.
    EXPECT_GT(m_pBar->m_pNoSelectionPane->geometry().top(), m_pBar->m_pRibbon->geometry().bottom());
    QPushButton* pWind = nullptr;
    for (QPushButton* pButton : m_pBar->m_pEditBox->findChildren<QPushButton*>())
        if (pButton->text() == "Wind")
            pWind = pButton;
    ASSERT_NE(pWind, nullptr);
    EXPECT_EQ(pWind->icon().name(), "wind");
    const QImage imageDisabled = pWind->grab().toImage();

    // The mode buttons, left to right at the ribbon's right end.
    const QRect rcGenerator = m_pBar->m_pGeneratorButton->geometry();
    const QRect rcNode = m_pBar->m_pNodeButton->geometry();
    const QRect rcFreehand = m_pBar->m_pFreehandButton->geometry();
    EXPECT_LT(rcGenerator.right(), rcNode.left() + 1);
    EXPECT_LT(rcNode.right(), rcFreehand.left() + 1);
    EXPECT_GE(rcFreehand.right(), m_pBar->m_pRibbon->contentsRect().right() - 1);

    // A tree window enables the shortcuts.
    CTreeModel model;
    m_sysApp.SetTreeWindow(&model);
    m_pBar->Rebuild();
    EXPECT_TRUE(m_pBar->m_pEditBox->isEnabled());
    EXPECT_TRUE(m_pBar->m_pActionsBox->isEnabled());
    const QImage imageEnabled = pWind->grab().toImage();
    ASSERT_EQ(imageEnabled.size(), imageDisabled.size());
    EXPECT_NE(imageEnabled, imageDisabled) << "the enabled button draws otherwise";
    SaveTestArtifact(m_pBar->grab().toImage(), "PropertyBarWidget.ShortcutsWithATreeWindow");

    // "Node" clicked in generator mode: only Node checked, and the window is asked to switch.
    m_sysApp.Clear();
    QTest::mouseClick(m_pBar->m_pNodeButton, Qt::LeftButton);
    EXPECT_TRUE(m_pBar->m_pNodeButton->isChecked());
    EXPECT_FALSE(m_pBar->m_pGeneratorButton->isChecked());
    EXPECT_FALSE(m_pBar->m_pFreehandButton->isChecked());
    EXPECT_EQ(m_sysApp.GetEditModeSwitches(), (std::vector<std::pair<int, float>>{{1, 0.0f}}));

    // Freehand mode with the paint tool on vertex colours: page 2, only the colours button, trim unchecked.
    CPaneObject object;
    object.Add("Size");
    m_pBar->m_pFreehandPane->m_pTrimMode->setChecked(true);
    m_sysApp.m_nEditMode = 2;
    m_sysApp.m_nFreehandTool = 1;
    m_sysApp.m_display.m_manipulator.m_ePaintMode = 2;
    Select({&object});
    EXPECT_TRUE(m_pBar->m_pFreehandButton->isChecked());
    EXPECT_TRUE(m_pBar->m_pFreehandPane->isVisible());
    EXPECT_FALSE(m_pBar->m_pToolbox->isVisible());
    EXPECT_FALSE(m_pBar->m_pFilterBar->isVisible());
    EXPECT_EQ(m_pBar->m_pFreehandPane->m_pStack->currentIndex(), 2);
    for (int i = 0; i < eFreehandButtonCount; ++i)
        EXPECT_EQ(m_pBar->m_pFreehandPane->GetModeButton(i)->isChecked(), i == eFreehandPaintVertexColors) << i;
    EXPECT_TRUE(m_pBar->m_pToolbox->m_bNodeEditMode);
    EXPECT_EQ(Rows(), QStringList{"Size"}) << "rows are built in the hidden toolbox";

    // Back in node mode: the rows.
    m_sysApp.m_nEditMode = 1;
    Select({&object});
    EXPECT_TRUE(m_pBar->m_pToolbox->isVisible());
    EXPECT_FALSE(m_pBar->m_pFreehandPane->isVisible());
    EXPECT_FALSE(m_pBar->m_pNoSelectionPane->isVisible());
    m_sysApp.m_nEditMode = 0;
    Select({});
    m_sysApp.SetTreeWindow(nullptr);

    // The mode buttons' labels follow the pane's width.
    for (int nWidth : {399, 400})
    {
        m_pBar->resize(nWidth, 600);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_pBar->width(), nWidth);
        const Qt::ToolButtonStyle eStyle = nWidth < 400 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
        for (QToolButton* pButton : {m_pBar->m_pGeneratorButton, m_pBar->m_pNodeButton, m_pBar->m_pFreehandButton})
            EXPECT_EQ(pButton->toolButtonStyle(), eStyle) << nWidth;
    }
}

TEST_F(PropertyBarWidget, ShortcutButtonsReachTheServices)
{
    CTreeModel model;
    m_sysApp.SetTreeWindow(&model);
    Select({});
    auto click = [this](const QString& strText) {
        for (QPushButton* pButton : m_pBar->m_pNoSelectionPane->findChildren<QPushButton*>())
            if (pButton->text() == strText)
            {
                EXPECT_EQ(pButton->objectName(), "SimpleModeButton");
                QTest::mouseClick(pButton, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << strText.toStdString();
    };
    ASSERT_NE(model.m_pFan, nullptr);
    model.m_pFan->SetSelected(false);
    m_sysApp.m_vecCalls.clear();
    click("Wind");
    EXPECT_TRUE(model.m_pFan->IsSelected());
    click("Window properties");
    click("Compute AO");
    click("Documentation...");
    click("Video tutorials...");
    click("Forum...");
    click("Shop for models...");
    // Selecting the wind object leaves node editing on its own; that is the wind object's matter.
    std::erase(m_sysApp.m_vecCalls, std::string("generator mode"));
    EXPECT_EQ(m_sysApp.m_vecCalls,
              (std::vector<std::string>{"deselect all", "window properties", "ambient occlusion", "manual ''",
                                        std::string("open ") + SPropertyBarHelpAddresses::c_szVideoTutorials,
                                        std::string("open ") + SPropertyBarHelpAddresses::c_szForum,
                                        std::string("open ") + SPropertyBarHelpAddresses::c_szShop}));
    // The samples page of the start page, run modally and frameless; its start-up choice is kept.
    QSettings().setValue("NewType", "VFX");
    int nPage = -1;
    bool bVfx = false;
    bool bFrameless = false;
    QTimer::singleShot(0, [&]() {
        QWidget* pModal = QApplication::activeModalWidget();
        auto* pDialog = qobject_cast<CLaunchDialog*>(pModal);
        if (pDialog == nullptr)
        {
            ADD_FAILURE() << "no start page";
            if (pModal != nullptr)
                pModal->close();
            return;
        }
        nPage = pDialog->GetCurrentPage();
        bVfx = pDialog->m_pVfxButton->isChecked();
        bFrameless = (pDialog->windowFlags() & Qt::FramelessWindowHint) != 0;
        pDialog->m_pShowOnStartCheck->setChecked(false);
        pDialog->reject();
    });
    click("Browse samples...");
    EXPECT_EQ(nPage, CLaunchDialog::ePageSamples);
    EXPECT_TRUE(bVfx);
    EXPECT_TRUE(bFrameless);
    EXPECT_EQ(QSettings().value("ShowNewOnStart").toString(), "false");

    // Without a tree window the model's shortcuts do nothing.
    m_sysApp.SetTreeWindow(nullptr);
    m_sysApp.m_vecCalls.clear();
    m_pBar->SlotEditWindProperties();
    m_pBar->SlotEditModelProperties();
    EXPECT_TRUE(m_sysApp.m_vecCalls.empty());
}

TEST_F(PropertyBarWidget, SearchTextsFilterTheRows)
{
    CPaneObject object;
    object.Add("Generation:Length");
    object.Add("Lengthy");
    object.Add("Size");
    Select({&object});
    EXPECT_TRUE(m_pBar->m_pFilterBar->isVisible()) << "the search field stays usable for objects without tabs";
    struct SCase
    {
            const char* m_szText;
            QStringList m_lstRows;
    };
    for (const SCase& c : {SCase{"length", {"Length", "Lengthy"}}, SCase{"^Gen", {"Length"}}, SCase{"(", {}},
                           SCase{"", {"Length", "Lengthy", "Size"}}})
    {
        TypeSearch(c.m_szText);
        EXPECT_EQ(Rows(), c.m_lstRows) << c.m_szText;
        EXPECT_EQ(m_pBar->m_pClearAction->isVisible(), *c.m_szText != 0) << c.m_szText;
    }
    TypeSearch("Size");
    m_pBar->m_pClearAction->trigger();
    EXPECT_TRUE(m_pBar->m_strFilter.empty());
    EXPECT_TRUE(m_pBar->m_pFilterString->text().isEmpty());
    EXPECT_EQ(Rows().size(), 3);
}

TEST_F(PropertyBarWidget, TabsAreRememberedPerClass)
{
    const std::vector<SPropertyGroup> vecTabs = {{"Generation", "Generation:", "", "The generation"},
                                                 {"Size", "Size|Scale", "", ""}};
    CPaneObject first("Branch"), second("Branch"), leaf("Leaf");
    for (CPaneObject* pObject : {&first, &second, &leaf})
    {
        pObject->m_vecGroups = vecTabs;
        pObject->Add("Generation:Length");
        pObject->Add("Size");
        pObject->Add("Scale");
    }
    Select({&first});
    ASSERT_EQ(m_pBar->m_pTabGroup->buttons().size(), 3);
    EXPECT_EQ(m_pBar->m_pTabGroup->button(0)->text(), " All ");
    EXPECT_EQ(m_pBar->m_pTabGroup->button(1)->toolTip(), "The generation");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);

    QTest::mouseClick(m_pBar->m_pTabGroup->button(2), Qt::LeftButton);
    EXPECT_EQ(m_pBar->m_strFilter, "Size|Scale");
    EXPECT_EQ(m_pBar->m_strTabLabel, "Size");
    EXPECT_EQ(m_pBar->m_pFilterString->text(), "Size|Scale") << "a tab's filter shows in the search field";
    EXPECT_EQ(Rows(), (QStringList{"Size", "Scale"}));

    struct SCase
    {
            const char* m_szCase;
            std::vector<OxaPropertyContainer*> m_vecSelection;
            int m_nChosen;
    };
    const SCase aCases[] = {
        {"another object of the class", {&second}, 2},
        {"another class", {&leaf}, 0},
        {"the first class again", {&first}, 2},
        {"two classes", {&leaf, &first}, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        Select(c.m_vecSelection);
        EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), c.m_nChosen);
        EXPECT_EQ(m_pBar->m_strTabLabel, c.m_nChosen == 0 ? "" : "Size");
    }
    // A tab chosen for a mixed selection is kept under the empty class name and not chosen again.
    QTest::mouseClick(m_pBar->m_pTabGroup->button(1), Qt::LeftButton);
    EXPECT_EQ(m_pBar->m_mapClassTab[""], "Generation");
    Select({&leaf, &first});
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);
    EXPECT_EQ(m_pBar->m_mapClassTab["Branch"], "Size");

    // Typing returns to All for the class.
    Select({&first});
    TypeSearch("Len");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);
    EXPECT_EQ(m_pBar->m_mapClassTab["Branch"], "ALL");
    EXPECT_TRUE(m_pBar->m_strTabLabel.empty());

    // No tabs in freehand mode.
    m_sysApp.m_nEditMode = 2;
    Select({&first});
    EXPECT_TRUE(m_pBar->m_pTabGroup->buttons().isEmpty());
    m_sysApp.m_nEditMode = 0;
    Select({});
}

TEST_F(PropertyBarWidget, FavouritesTab)
{
    CPaneObject object("Branch");
    object.m_vecGroups = {{"Generation", "Generation:", "", ""}};
    for (const char* szName : {"a", "b", "c", "d"})
        object.Add(szName);
    Select({&object});

    for (const char* szName : {"a", "b", "c", "b"})
        m_pBar->AddFavorite("Branch", szName);
    ASSERT_EQ(m_pBar->GetFavorites().count("Branch"), 1u);
    EXPECT_EQ(m_pBar->GetFavorites().at("Branch").m_strFilter, "a|b|c") << "a listed name changes nothing";
    EXPECT_EQ(m_pBar->GetFavorites().at("Branch").m_strLabel, g_strFavoritesTabName);
    ASSERT_EQ(m_pBar->m_vecTabs.size(), 2u);
    EXPECT_EQ(m_pBar->m_vecTabs.back().m_strLabel, "Favorites") << "after the class's own tabs";

    QTest::mouseClick(m_pBar->m_pTabGroup->button(2), Qt::LeftButton);
    EXPECT_EQ(Rows(), (QStringList{"a", "b", "c"}));
    m_pBar->RemoveFavorite("Branch", "b");
    EXPECT_EQ(m_pBar->GetFavorites().at("Branch").m_strFilter, "a|c");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 2) << "the tab stays chosen";
    EXPECT_EQ(Rows(), (QStringList{"a", "c"}));
    m_pBar->RemoveFavorite("Branch", "a");
    m_pBar->RemoveFavorite("Branch", "c");
    EXPECT_EQ(m_pBar->GetFavorites().count("Branch"), 0u);
    EXPECT_EQ(m_pBar->m_vecTabs.size(), 1u);
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);
    EXPECT_EQ(Rows().size(), 4);

    // Clearing the chosen favourites tab returns to All.
    m_pBar->AddFavorite("Branch", "d");
    QTest::mouseClick(m_pBar->m_pTabGroup->button(2), Qt::LeftButton);
    EXPECT_EQ(m_pBar->m_strTabLabel, "Favorites");
    m_pBar->ClearFavorites("Branch");
    EXPECT_EQ(m_pBar->GetFavorites().count("Branch"), 0u);
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);
    EXPECT_TRUE(m_pBar->m_strTabLabel.empty());
    EXPECT_EQ(Rows().size(), 4);
    Select({});
}

TEST_F(PropertyBarWidget, StoredFavouritesMakeTabsUnlessEmpty)
{
    {
        QSettings settings;
        settings.setValue("PropertyFavorites/Branch", "a|b");
        settings.setValue("PropertyFavorites/Leaf", "");
    }
    CPropertyBar bar;
    EXPECT_EQ(bar.GetFavorites().size(), 1u);
    ASSERT_EQ(bar.GetFavorites().count("Branch"), 1u);
    EXPECT_EQ(bar.GetFavorites().at("Branch").m_strFilter, "a|b");
}

TEST_F(PropertyBarWidget, ShowPropertyChoosesTabsScrollsToItsRowAndHighlightsIt)
{
    // With All chosen the first tab is clicked, then each matching one.
    CPaneObject tabbed("Branch");
    tabbed.Add("Group:Row");
    tabbed.Add("Generation:Length");
    tabbed.m_vecGroups = {{"Groups", "Group", "", ""}, {"Generation", "Generation:", "", ""}, {"Other", "Else", "", ""}};
    Select({&tabbed});
    ASSERT_EQ(m_pBar->m_pTabGroup->checkedId(), 0);
    m_pBar->ShowProperty("Size");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 1) << "no tab holds it, and the first one is tried";
    m_pBar->ClearFilter();
    m_pBar->ShowProperty("Generation:Length");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 2);
    EXPECT_EQ(m_pBar->m_strTabLabel, "Generation");
    EXPECT_EQ(m_pBar->m_pToolbox->m_pHighlightedItem, m_pBar->m_mapRows["Generation:Length"]);
    // With a tab chosen only matching tabs are clicked; a "Reserved:" name clicks none.
    m_pBar->ShowProperty("Group:Row");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 1);
    m_pBar->ShowProperty("Group:Reserved:Row");
    EXPECT_EQ(m_pBar->m_pTabGroup->checkedId(), 1);

    // From a long list the row comes into view.
    CPaneObject object("Leaf");
    for (int nGroup = 0; nGroup < 12; ++nGroup)
        for (int nRow = 0; nRow < 4; ++nRow)
            object.Add("Group " + std::to_string(nGroup) + ":Row " + std::to_string(nRow));
    object.Add("Generation:Length");
    object.Add("Generation:Width");
    Select({&object});
    ASSERT_EQ(m_pBar->m_pToolbox->verticalScrollBar()->value(), 0);
    m_pBar->ShowProperty("Generation:Length");
    CScrollableToolboxItem* pRow = m_pBar->m_mapRows["Generation:Length"];
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(m_pBar->m_pToolbox->m_pHighlightedItem, pRow);
    EXPECT_GT(m_pBar->m_pToolbox->verticalScrollBar()->value(), 0);
    m_pBar->m_pToolbox->viewport()->repaint();
    EXPECT_GE(pRow->m_rcRow.top(), 0);
    EXPECT_LT(pRow->m_rcRow.bottom(), m_pBar->m_pToolbox->viewport()->height());
    SaveTestArtifact(m_pBar->grab().toImage());

    // An unknown head keeps the highlight; an empty name clears it.
    m_pBar->ShowProperty("Unknown:Length");
    EXPECT_EQ(m_pBar->m_pToolbox->m_pHighlightedItem, pRow);
    m_pBar->ShowProperty("");
    EXPECT_EQ(m_pBar->m_pToolbox->m_pHighlightedItem, nullptr);
    Select({});
}

TEST(PropertyBarMainWindow, ServicesIdleFilterAndFavouritesAtExit)
{
    CSettingsScope settings;
    // The window's theme sets the application's font and working folder.
    const QString strCurrent = QDir::currentPath();
    const QFont font = QApplication::font();
    CPaneObject object("Branch");
    object.Add("Dynamic LOD:Near");
    object.Add("Dynamic LOD:Far");
    object.Add("Size");
    QSettings().setValue("ShowNewOnStart", false);
    {
        MainWindow window(true, true);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        CPropertyBar* pBar = window.GetPropertyBar();
        ASSERT_NE(pBar, nullptr);
        EXPECT_EQ(pBar->parentWidget()->objectName(), "PropertiesDockWidget");
        // The window owns the colour pop-up the colour rows share.
        ASSERT_NE(window.m_pMiniColorDialog, nullptr);
        EXPECT_EQ(window.m_pMiniColorDialog->parentWidget(), &window);
        EXPECT_EQ(GetSharedMiniColorDialog(), window.m_pMiniColorDialog);
        pBar->RefreshHeader({&object});
        EXPECT_EQ(PropertyRowLabels(*pBar->m_pToolbox).size(), 3);

        // A status text becomes the search text at the next idle step.
        window.SetStatusText("Dynamic LOD:");
        EXPECT_TRUE(pBar->m_strFilter.empty()) << "not before the idle step";
        EXPECT_TRUE(QTest::qWaitFor([pBar]() { return pBar->m_strFilter == "Dynamic LOD:"; }, 2000));
        EXPECT_EQ(PropertyRowLabels(*pBar->m_pToolbox), (QStringList{"Near", "Far"}));
        EXPECT_EQ(pBar->m_pFilterString->text(), "Dynamic LOD:");

        // Help on a property brings its row forward.
        pBar->ClearFilter();
        window.ShowPropertyHelp("Dynamic LOD:Far");
        EXPECT_EQ(pBar->m_pToolbox->m_pHighlightedItem, pBar->m_mapRows["Dynamic LOD:Far"]);
        SaveTestArtifact(window.grab().toImage());

        // The favourites services go to the pane; the search text answer is the chosen tab's label.
        window.AddFavorite("Branch", "Size");
        ASSERT_EQ(pBar->GetFavorites().count("Branch"), 1u);
        EXPECT_EQ(window.GetPropertySearchText(), "");
        QTest::mouseClick(pBar->m_pTabGroup->button(1), Qt::LeftButton);
        EXPECT_EQ(window.GetPropertySearchText(), "Favorites");
        window.AddFavorite("Leaf", "Width");
        window.ClearFavorites("Leaf");
        EXPECT_EQ(pBar->GetFavorites().count("Leaf"), 0u);
        window.RemoveFavorite("Branch", "Missing");
        EXPECT_EQ(pBar->GetFavorites().at("Branch").m_strFilter, "Size");
        pBar->RefreshHeader({});
    }
    qApp->setStyleSheet(QString());
    QApplication::setFont(font);
    QDir::setCurrent(strCurrent);
    // The favourites are written back when the window goes.
    QSettings store;
    EXPECT_EQ(store.value("PropertyFavorites/Branch").toString(), "Size");
    EXPECT_FALSE(store.contains("PropertyFavorites/Leaf"));
}

// The material slot the pane shows is the one asset drops on the view go to: the slot of the first material row
// shown (an index among the node type's multi-material records); a pane showing none keeps the last.
TEST_F(PropertyBarWidget, TheFirstMaterialRowShownNamesTheModelsCurrentMaterialSlot)
{
    CTreeModel model;
    CGenerator* pSpine = CreateGenerator(&model, const_cast<CNode*>(model.GetNodeTemplate("Spine")));
    ASSERT_NE(pSpine, nullptr);
    Select({pSpine});
    struct SCase
    {
            const char* m_szSearch;
            int m_nSlot;
    };
    for (const SCase& c : {SCase{"Materials:Cap", 1}, SCase{"Materials:Branch", 0}, SCase{"Materials:Cap", 1},
                           SCase{"Spine:Length", 1}})
    {
        m_pBar->SetFilterText(c.m_szSearch);
        m_pBar->m_pToolbox->viewport()->repaint();
        EXPECT_EQ(model.m_nCurrentMaterialSlot, c.m_nSlot) << c.m_szSearch;
    }
    Select({});
}
