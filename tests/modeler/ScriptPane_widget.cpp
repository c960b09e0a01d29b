// The rules pane on a real tree window and its real rule script: what reaches the script when it compiles,
// which actions compile and which rerun, the rows the rules make, the message label, help, and switching trees.
#include "tool_dialogs/ScriptPane.h"

#include "ModelFolderSysApp.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiProperty.h"
#include "property_pane/StiSimpleRows.h"
#include "property_pane/StiSpline.h"
#include "scripts/RuleScript.h"
#include "tree_window/TreeWindow.h"
#include "widgets/CodeEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Stands in for the application. One pointer serves as both active display system and active tree
// document, so clearing m_pWindow puts a test in the state where no tree is open.
class CRulesPaneSysApp : public CModelFolderSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeDocument* GetActiveTreeDocument() override { return m_pWindow; }
        void OpenManualPage(const std::string& strPage) override { m_vecManualPages.push_back(strPage); }
        // Only kind 0 can report a press, and only while a test sets m_bLeftHeld. Every other kind
        // reads as not pressed, whatever the real mouse does.
        bool MouseAction(int nKind) override { return nKind == 0 && m_bLeftHeld; }

        CTreeWindow* m_pWindow = nullptr;
        std::vector<std::string> m_vecManualPages;
        bool m_bLeftHeld = false;
};

// A container whose Boolean properties are actions, as a rule script's rule_check buttons are.
class CActionContainer : public OxaPropertyContainer
{
    public:
        SGuid GetClassGuid() const override { return {}; }
        std::string GetClassName() const override { return "ActionContainer"; }
        // Says yes for every property, so a Boolean from this container gets a button row, while a
        // Boolean added to the rule script itself gets a check box.
        bool IsActionProperty(OxaProperty*) override { return true; }
};

// Member order matters here: the application object and its scope are declared before the window
// and the pane, so they are built first and destroyed last.
class RulesPane : public ::testing::Test
{
    protected:
        RulesPane()
        {
            m_pWindow = std::make_unique<CTreeWindow>();
            m_pWindow->AddDisplayObject(&m_pWindow->GetModel());
            // Set before the pane is built, so that a pane asking for the active document during
            // construction already finds the window.
            m_sysApp.m_pWindow = m_pWindow.get();
            m_pPane = std::make_unique<CScriptPane>(nullptr);
            m_pPane->resize(400, 500);
            m_pPane->SetTreeModel(&Model());
        }
        ~RulesPane() override
        {
            // The pane goes first because it was given a pointer to a model that lives inside the
            // window. The window itself is destroyed later with the members, when the application
            // already reports no active one.
            m_pPane.reset();
            m_sysApp.m_pWindow = nullptr;
        }
        CTreeModel& Model() { return m_pWindow->GetModel(); }
        CRuleScript& Script() { return Model().m_cRuleScript; }
        // Types the text into the editor and compiles it as Ctrl+Return does.
        void CompileText(const QString& strText)
        {
            m_pPane->m_pScript->setPlainText(strText);
            m_pPane->Compile();
        }
        // Counts the prints that contain the text anywhere, over everything printed so far. The
        // prints add up during a test, so callers compare a count from before a step with one from
        // after it.
        size_t CountPrints(const std::string& strText)
        {
            const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
            return static_cast<size_t>(std::count_if(vecPrints.begin(), vecPrints.end(), [&](const std::string& str) {
                return str.find(strText) != std::string::npos;
            }));
        }

        CRulesPaneSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CTreeWindow> m_pWindow;
        std::unique_ptr<CScriptPane> m_pPane;
};
} // namespace

TEST_F(RulesPane, TheFormAndItsStartState)
{
    CScriptPane pane(nullptr);
    EXPECT_EQ(pane.objectName(), "Rules");
    EXPECT_EQ(pane.m_pEnabled->objectName(), "LeftRibbon");
    EXPECT_EQ(pane.m_pDisabled->objectName(), "RightRibbon");
    EXPECT_EQ(pane.m_pEnabled->text(), "Enabled");
    EXPECT_EQ(pane.m_pReset->text(), "Reset to defaults");
    EXPECT_TRUE(pane.m_pEnabled->isChecked());
    EXPECT_TRUE(pane.m_bDirty);
    EXPECT_GE(pane.minimumWidth(), 275);
    // Made before any tree: disabled until a model comes, and without a tree no message is shown.
    m_sysApp.m_pWindow = nullptr;
    CScriptPane empty(nullptr);
    EXPECT_FALSE(empty.isEnabled());
    // Asks isHidden rather than isVisible, because no child of a pane that was never shown is
    // visible. isHidden tells the label's own state.
    EXPECT_TRUE(empty.m_pErrors->isHidden());
    empty.SetTreeModel(nullptr);
    EXPECT_FALSE(empty.isEnabled());
    EXPECT_TRUE(empty.m_pScript->toPlainText().isEmpty());
    empty.Compile(); // no tree: nothing happens
    empty.ResetRules();
}

TEST_F(RulesPane, CleaningBlanksTypographicCharactersOutsideLiteralsOnly)
{
    const struct
    {
            const char* szIn;
            const char* szOut;
    } aCases[] = {
        {"x = 1 \u2013 2", "x = 1   2"},
        {"print(\"\u201Cquoted\u201D\") \u2019", "print(\"\u201Cquoted\u201D\")  "},
        {"print('\u2014')", "print('\u2014')"},
        // The escaped quote does not end the literal: what follows it is still inside.
        {"print(\"a\\\"\u2019b\") \u2019", "print(\"a\\\"\u2019b\")  "},
        {"plain text", "plain text"},
    };
    // Each character taken out is replaced by one blank and not removed, so the text keeps its
    // length. The dash in the first case leaves three blanks between 1 and 2: its own and the two
    // that stood around it.
    for (const auto& c : aCases)
        EXPECT_EQ(CScriptPane::CleanScriptText(QString::fromUtf8(c.szIn)).toStdString(), std::string(c.szOut))
            << c.szIn;

    // The editor shows the cleaned text and the script receives the literal's characters as UTF-8.
    CompileText(QString::fromUtf8("print(\"\u201Cok\u201D\") \u2019"));
    // The two blanks at the end are the one that was typed and the one that replaced the closing
    // typographic quote. The quotes inside the literal are kept.
    EXPECT_EQ(m_pPane->m_pScript->toPlainText().toStdString(), "print(\"\u201Cok\u201D\")  ");
    EXPECT_EQ(Script().m_strScript, "print(\"\u201Cok\u201D\")  ");
}

TEST_F(RulesPane, EveryCompileActionCompilesButOnlyAChangeOrEnabledReruns)
{
    // The key presses and clicks below go to real child widgets, so the pane has to be on screen
    // first.
    m_pPane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pPane.get()));
    CompileText("print(\"ran\")");
    // The number of prints from one compile is not fixed by this test. It only has to be above
    // zero, and later steps are measured against it.
    const size_t nFirst = CountPrints("ran");
    ASSERT_GT(nFirst, 0u) << m_sysApp.GetPrintedText();
    EXPECT_FALSE(m_pPane->m_bDirty);

    // Ctrl+Return with an unchanged text: the Enabled flag is written, nothing reruns.
    m_pPane->m_pScript->setFocus();
    QTest::keyClick(m_pPane->m_pScript, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(CountPrints("ran"), nFirst);

    // A changed text compiles and runs at Ctrl+Return.
    m_pPane->m_pScript->appendPlainText("print(\"again\")");
    // Editing alone marks the pane dirty, and that is what lets the next Ctrl+Return run the
    // script again, unlike the press above with an unchanged text.
    EXPECT_TRUE(m_pPane->m_bDirty);
    QTest::keyClick(m_pPane->m_pScript, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_GT(CountPrints("again"), 0u);
    EXPECT_NE(Script().m_strScript.find("again"), std::string::npos);

    // Leaving the editor compiles a changed text.
    m_pPane->m_pScript->appendPlainText("print(\"left\")");
    QLineEdit elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(m_pPane.get());
    m_pPane->m_pScript->setFocus();
    QApplication::focusWidget();
    // The focus event is built and sent by hand, so this step does not depend on the window system
    // really moving the focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(m_pPane->m_pScript, &focusOut);
    EXPECT_NE(Script().m_strScript.find("left"), std::string::npos);

    // "Disabled" switches the script off without a rerun; "Enabled" reruns the same text.
    const size_t nBefore = CountPrints("ran");
    QTest::mouseClick(m_pPane->m_pDisabled, Qt::LeftButton);
    EXPECT_FALSE(Script().m_bEnabled);
    EXPECT_EQ(CountPrints("ran"), nBefore);
    QTest::mouseClick(m_pPane->m_pEnabled, Qt::LeftButton);
    EXPECT_TRUE(Script().m_bEnabled);
    EXPECT_GT(CountPrints("ran"), nBefore);
}

TEST_F(RulesPane, RulesShareTheRowsOfTheirPrefixes)
{
    // Two rules share the prefix A:B and one has no prefix, which covers both nested groups and a
    // rule directly under the root.
    CompileText("rule(\"A:B:x\", 1, 0, 10)\nrule(\"A:B:y\", 2, 0, 10)\nrule(\"top\", 3, 0, 10)");
    ASSERT_EQ(Script().GetPropertyCount(), 3) << m_sysApp.GetPrintedText();
    // The script keeps its rules under "Rules:".
    const std::map<std::string, CScrollableToolboxItem*>& rows = m_pPane->m_mapRows;
    // Three rules plus one row for each distinct prefix: Rules, Rules:A and Rules:A:B. A row per
    // rule and prefix without sharing would give more.
    EXPECT_EQ(rows.size(), 6u);
    for (const char* szPath : {"Rules", "Rules:A", "Rules:A:B", "Rules:A:B:x", "Rules:A:B:y", "Rules:top"})
        ASSERT_EQ(rows.count(szPath), 1u) << szPath;
    const QList<CScrollableToolboxItem*>& top = m_pPane->m_pToolbox->GetItems();
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0], rows.at("Rules"));
    // B is not counted here since it hangs below A. The two children stand in the order in which
    // the script made them.
    ASSERT_EQ(rows.at("Rules")->m_lstSubItems.size(), 2);
    EXPECT_EQ(rows.at("Rules")->m_lstSubItems[0], rows.at("Rules:A"));
    EXPECT_EQ(rows.at("Rules")->m_lstSubItems[1], rows.at("Rules:top"));
    EXPECT_EQ(rows.at("Rules:A")->m_lstSubItems.size(), 1);
    EXPECT_EQ(rows.at("Rules:A:B")->m_lstSubItems.size(), 2);
    EXPECT_EQ(rows.at("Rules:A:B:x")->m_strLabel, "x");
    EXPECT_EQ(rows.at("Rules:A:B:x")->m_pParent, rows.at("Rules:A:B"));
    auto* pRow = dynamic_cast<CStiNumber*>(rows.at("Rules:A:B:y"));
    ASSERT_NE(pRow, nullptr);
    ASSERT_EQ(pRow->m_vecProperties.size(), 1u);
    // The row label is only the last part of the path, while the property keeps the full path as
    // its display name.
    EXPECT_EQ(pRow->m_vecProperties[0]->GetDisplayName(), "Rules:A:B:y");
    EXPECT_TRUE(m_pPane->m_pErrors->isHidden());

    // While the left button is held the rows stay as they are.
    m_sysApp.m_bLeftHeld = true;
    CompileText("rule(\"other\", 1, 0, 10)");
    // The new script has a single rule, yet the six old rows remain. Rebuilding them now could
    // pull a row from under the mouse during a drag.
    EXPECT_EQ(m_pPane->m_mapRows.size(), 6u);
    m_sysApp.m_bLeftHeld = false;
    // Called by hand, because releasing the simulated button sends no event. The two rows are then
    // Rules and Rules:other.
    m_pPane->RebuildRuleControls();
    EXPECT_EQ(m_pPane->m_mapRows.size(), 2u);

    // Reset brings every rule back at its default.
    m_pPane->SetTreeModel(&Model());
    CompileText("rule(\"A:B:x\", 4, 0, 10)");
    // Moves the value away from the 4 given in the script, so that a reset which did nothing would
    // leave 9 and fail below.
    Script().GetProperty(0)->SetAsFloat(9.0);
    m_pPane->ResetRules();
    ASSERT_EQ(Script().GetPropertyCount(), 1);
    // The property is fetched from the script again after the reset instead of being kept from
    // before, since a reset may make the rules anew.
    EXPECT_FLOAT_EQ(static_cast<float>(Script().GetProperty(0)->GetFloat()), 4.0f);
    EXPECT_EQ(m_pPane->m_mapRows.count("Rules:A:B:x"), 1u);
}

TEST_F(RulesPane, TheLabelSaysNoRulesWhenEnabledAndListsMessagesSorted)
{
    m_pPane->show();
    // Valid code that makes no rule: there is no error to show, so the label falls back to its
    // notice.
    CompileText("local x = 1");
    EXPECT_FALSE(m_pPane->m_pErrors->isHidden());
    EXPECT_EQ(m_pPane->m_pErrors->text(), "No rules configured");
    QTest::mouseClick(m_pPane->m_pDisabled, Qt::LeftButton);
    m_pPane->UpdateErrorText();
    EXPECT_TRUE(m_pPane->m_pErrors->isHidden());

    // Messages are put straight into the script, in the wrong order, while it is disabled. This
    // shows that disabling hides only the notice about missing rules and not real messages.
    Script().m_setMessages = {"b second", "a first"};
    m_pPane->UpdateErrorText();
    EXPECT_FALSE(m_pPane->m_pErrors->isHidden());
    EXPECT_EQ(m_pPane->m_pErrors->text(), "a first\nb second");

    // A syntax error reaches the label as the script keeps it.
    QTest::mouseClick(m_pPane->m_pEnabled, Qt::LeftButton);
    CompileText("this is not lua");
    // Only the start is compared, as the rest of the message is the Lua parser's own wording.
    EXPECT_TRUE(m_pPane->m_pErrors->text().startsWith("line 1")) << m_pPane->m_pErrors->text().toStdString();
}

TEST_F(RulesPane, HelpOpensTheRulesPage)
{
    QTest::mouseClick(m_pPane->m_pHelp, Qt::LeftButton);
    ASSERT_EQ(m_sysApp.m_vecManualPages.size(), 1u);
    EXPECT_EQ(m_sysApp.m_vecManualPages[0], "rules.html");
}

TEST_F(RulesPane, SwitchingTreesShowsEachScriptAndKeepsTheScrollPosition)
{
    QString strLong;
    for (int i = 0; i < 200; ++i)
        strLong += QString("-- line %1\n").arg(i);
    Script().m_strScript = strLong.toStdString();
    CTreeWindow other;
    other.AddDisplayObject(&other.GetModel());
    // The first line differs from the other script, so the check below can tell which text the
    // editor shows. Both texts are long enough to hold the same scroll position.
    other.GetModel().m_cRuleScript.m_strScript = ("-- other\n" + strLong).toStdString();
    other.GetModel().m_cRuleScript.m_bEnabled = false;

    m_pPane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pPane.get()));
    // The script text was written into the model behind the pane's back. Setting the same model
    // again is what loads it into the editor.
    m_pPane->SetTreeModel(&Model());
    QScrollBar* pBar = m_pPane->m_pScript->verticalScrollBar();
    ASSERT_GT(pBar->maximum(), 40);
    pBar->setValue(40);
    m_pPane->SetTreeModel(&other.GetModel());
    // Replacing an editor's text normally puts the scroll bar back to the top, so the pane has to
    // carry the position over.
    EXPECT_EQ(pBar->value(), 40);
    EXPECT_TRUE(m_pPane->m_pScript->toPlainText().startsWith("-- other"));
    EXPECT_TRUE(m_pPane->m_pDisabled->isChecked());
    EXPECT_FALSE(m_pPane->m_pEnabled->isChecked());
    EXPECT_TRUE(m_pPane->m_bDirty);
    // Also needed for the teardown: the other window is a local and dies at the end of this test,
    // before the pane does, so the pane must not be left on its model.
    m_pPane->SetTreeModel(&Model());
    EXPECT_EQ(pBar->value(), 40);
    EXPECT_TRUE(m_pPane->m_pEnabled->isChecked());
}

TEST_F(RulesPane, EachPropertyKindGetsItsRowClass)
{
    CActionContainer actions;
    OxaPropertyContainer& plain = Script();
    OxaProperty* pAction = actions.AddProperty("Do", OxaProperty::eTypeBoolean, false);
    OxaProperty* pCheck = plain.AddProperty("Check", OxaProperty::eTypeBoolean, false);
    OxaProperty* pNumber = plain.AddProperty("Number", OxaProperty::eTypeInteger, false);
    OxaProperty* pText = plain.AddProperty("Text", OxaProperty::eTypeFilename, false);
    OxaProperty uvPatch(OxaProperty::eTypeUvPatch);
    CSplineProperty curve("Curve");
    const struct
    {
            const char* szPath;
            OxaProperty* pProperty;
            // A plain function pointer is enough, since the lambdas below capture nothing. The
            // group case compares typeid because a dynamic_cast would also accept a row class
            // derived from CStiProperty.
            bool (*pfnIs)(CScrollableToolboxItem*);
    } aCases[] = {
        {"group", nullptr, [](CScrollableToolboxItem* p) { return typeid(*p) == typeid(CStiProperty); }},
        {"action", pAction, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiButton*>(p) != nullptr; }},
        {"check", pCheck, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiCheckbox*>(p) != nullptr; }},
        {"number", pNumber, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiNumber*>(p) != nullptr; }},
        {"text", pText, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiString*>(p) != nullptr; }},
        {"curve", &curve, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiSpline*>(p) != nullptr; }},
        {"uv", &uvPatch, [](CScrollableToolboxItem* p) { return dynamic_cast<CStiUvPatchButton*>(p) != nullptr; }},
    };
    for (const auto& c : aCases)
    {
        CScrollableToolboxItem* pRow = m_pPane->FindOrCreateRow(c.szPath, QString(), c.pProperty);
        ASSERT_NE(pRow, nullptr) << c.szPath;
        EXPECT_TRUE(c.pfnIs(pRow)) << c.szPath;
        // Asking twice for the same path must return the same row. That is how rules with a common
        // prefix come to share their group rows.
        EXPECT_EQ(m_pPane->FindOrCreateRow(c.szPath, QString(), c.pProperty), pRow) << "found again: " << c.szPath;
        // A path without a colon is a top-level row.
        EXPECT_EQ(pRow->m_pParent, nullptr) << c.szPath;
        EXPECT_TRUE(m_pPane->m_pToolbox->GetItems().contains(pRow)) << c.szPath;
    }
    // The rows refer to properties that are locals of this test and die before the pane. The map
    // holds bare pointers to those rows, so it is emptied together with the toolbox.
    m_pPane->m_pToolbox->Clear();
    m_pPane->m_mapRows.clear();
}
