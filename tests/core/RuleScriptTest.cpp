// Rule scripts on a real model: the environment a script gets, compiling and running with the rules' life
// cycle and messages, the model file, the declarations, driving properties and curves, blending and re-seeding
// generators, and what a hostile script cannot do (run forever, eat memory, end the program through the console).
#include "DecimalCommaLocale.h"
#include "ModelFileText.h"
#include "ModelFolderSysApp.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestData.h"
#include "document/TreeDocument.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "scripts/LuaSandbox.h"
#include "scripts/RuleScript.h"

#include <bit>
#include <chrono>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <tuple>

namespace RuleScriptTests
{
// The time limit of compiles and runs, short for the tests that run into it.
class CShortTimeLimit
{
    public:
        // SetRunTimeLimit returns the limit it replaces, which is kept for the destructor. The
        // limit is static, so without putting it back every later test in the process would run
        // with 0.05 seconds.
        CShortTimeLimit() : m_dPrevious(CRuleScript::SetRunTimeLimit(0.05)) {}
        ~CShortTimeLimit() { CRuleScript::SetRunTimeLimit(m_dPrevious); }

    private:
        double m_dPrevious;
};

// A host that answers the question to stop a long script as scripted (then "stop").
class CAskingSysApp : public CRecordingSysApp
{
    public:
        // The count goes up before the comparison: with m_nKeepGoing = 2 the first two questions
        // answer "go on", the third answers "stop", and m_nAsked ends at 3.
        bool AskStopRuleScript() override { return ++m_nAsked > m_nKeepGoing; }
        int m_nAsked = 0;
        int m_nKeepGoing = 0;
};

// The three generators share the word "Oak" in their names, so a script can reach one by its full
// name or all of them by a pattern. Tests either compile a text, which creates the rules and runs
// it once, or put a text into m_strScript and call Run().
class RuleScriptTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_kit.GetErrors().empty());
            m_kit.Trunk()->SetName("Oak trunk");
            m_kit.Branches()->SetName("Oak branches");
            m_kit.Twigs()->SetName("Oak twigs");
            // Drops what building and renaming the tree may have recorded, so that a test compares
            // its own prints alone.
            m_sysApp.Clear();
        }

        CTreeModel& Model() { return m_kit.Model(); }
        CRuleScript& Script() { return Model().m_cRuleScript; }
        // The messages, one per line.
        std::string Messages()
        {
            // The messages are kept in a std::set, so the text comes out sorted and equal messages
            // count once; it does not show the order in which they arose.
            std::string strText;
            for (const std::string& strMessage : Script().m_setMessages)
                strText += (strText.empty() ? "" : "\n") + strMessage;
            return strText;
        }
        // An empty result means that the compile and the run it includes left no message.
        std::string Compile(const std::string& strScript)
        {
            Script().Compile(strScript);
            return Messages();
        }
        std::vector<std::string> RuleNames()
        {
            // The names come in the script's own order of properties, which follows the
            // declarations, so comparing the list checks order as well as presence.
            std::vector<std::string> vecNames;
            for (int i = 0; i < Script().GetPropertyCount(); ++i)
                vecNames.push_back(Script().GetProperty(i)->GetName());
            return vecNames;
        }
        // The display name has the "Rules:" group in front, while GetName() gives the bare name.
        OxaProperty* Rule(const std::string& strName) { return Script().FindPropertyByDisplayName("Rules:" + strName); }
        // A global of the script's state as a number (nil gives NaN).
        double Global(const char* szName)
        {
            // Reads the Lua state directly and so triggers no run, which lets a test count runs.
            // NaN equals nothing, itself included, so a comparison with a missing global fails
            // instead of passing as 0. The value is taken before the pop, which leaves the stack
            // as it was.
            lua_State* pState = Script().m_pLuaState;
            lua_getglobal(pState, szName);
            const double dValue = lua_isnil(pState, -1) ? NAN : lua_tonumber(pState, -1);
            lua_pop(pState, 1);
            return dValue;
        }
        void SetGlobal(const char* szName, bool bValue)
        {
            // The value outlives the run and also the next compile, so scripts use such globals as
            // switches, for example to skip a declaration in a later run.
            lua_pushboolean(Script().m_pLuaState, bValue);
            lua_setglobal(Script().m_pLuaState, szName);
        }
        // Properties of each kind on the three branch generators, so that they stay alike for blending.
        void AddTestProperties()
        {
            // All three get the same properties because blending refuses generators whose property
            // counts differ.
            for (CGenerator* pGenerator : {m_kit.Trunk(), m_kit.Branches(), m_kit.Twigs()})
            {
                for (const auto& [szName, nType] :
                     {std::pair{"Test:Integer", OxaProperty::eTypeInteger}, std::pair{"Test:Real", OxaProperty::eTypeReal},
                      std::pair{"Test:Boolean", OxaProperty::eTypeBoolean},
                      std::pair{"Test:String", OxaProperty::eTypeString}, std::pair{"Test:Color", OxaProperty::eTypeColor},
                      std::pair{"Test:Seed value", OxaProperty::eTypeInteger}})
                    ASSERT_NE(pGenerator->AddProperty(szName, nType, false), nullptr) << szName;
                // The range 0 to 10 is what later cases run into, both when a script sets 12 and
                // when a blend reaches 15.
                pGenerator->FindProperty("Test:Real")->SetClamp(0.0f, 10.0f);
                CSplineProperty* pCurve = CSplineProperty::CreateInContainer(*pGenerator, "Test:Curve", false);
                ASSERT_NE(pCurve, nullptr);
                // Without these options the curve would have no profile, parent curves, enable
                // switch or variance for the script functions to act on.
                pCurve->SetOption(CSplineProperty::eOptionHasProfile | CSplineProperty::eOptionHasParentCurves |
                                      CSplineProperty::eOptionHasEnableToggle | CSplineProperty::eOptionEnabled |
                                      CSplineProperty::eOptionHasVariance,
                                  true);
            }
        }
        OxaProperty* Property(CGenerator* pGenerator, const char* szName) { return pGenerator->FindProperty(szName); }
        // Gives null both for a missing property and for one that is not a curve, since
        // dynamic_cast passes null through.
        CSplineProperty* Curve(CGenerator* pGenerator, const char* szName)
        {
            return dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szName));
        }
        int WarningCount(const std::string& strPart) const
        {
            int nCount = 0;
            // The comparison adds 0 or 1 per print. find() == 0 demands the prefix at the very
            // start, so other output that merely contains the text is not counted.
            for (const std::string& strPrint : m_sysApp.GetPrints())
                nCount += strPrint.find("<warning>[rules] line ") == 0 && strPrint.find(strPart) != std::string::npos;
            return nCount;
        }

        CRecordingSysApp m_sysApp;
        // The order of the three members matters: the scope makes the recording app current before
        // the tree is built, and the tree is destroyed before the scope ends.
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{SSampleTreeRecipe::Twigs()};
};

// The checks are written in Lua itself: a failed assert becomes a message of the compile, so an
// empty result means that the whole line held.
TEST_F(RuleScriptTest, ScriptsGetTheRuleEnvironmentOnly)
{
    // Halves round up here, so -2.5 gives -2, while an integer property set to -2.5 becomes -3.
    // math.lerp clamps its percent, so 2 still gives 10, unlike the blending of generators, which
    // goes past the end. lerp_curve_to_curve blends each of the four numbers of a point: {0, 1, 2,
    // 3} and {1, 3, 6, 7} at 0.5 give {0.5, 2, 4, 5}.
    for (const char* szCheck : {
             "assert(io == nil and os == nil and package == nil and require == nil)",
             "assert(debug == nil and utf8 == nil and coroutine == nil)",
             "assert(dofile == nil and loadfile == nil)",
             "assert(load(string.dump(function() end)) == nil)",
             "assert(math.round(2.5) == 3 and math.round(-2.5) == -2 and math.lerp(0, 10, 2) == 10)",
             "assert(math.clamp(5, 0, 1) == 1 and math.sign(-3) == -1 and math.saturate(2) == 1)",
             "local c = lerp_curve_to_linear({{0, 1, 1, 0}, {1, 1, 0, 0}}, 0, 2, 1)\n"
             "assert(c[1][2] == 0 and c[2][2] == 2 and c[1][3] == 0)",
             "assert(math.sign(0) == 0 and math.sign(0.5) == 1 and math.saturate(-1) == 0 and math.lerp(2, 4, 0.5) == 3)",
             "local c = lerp_curve_to_curve({{0, 1, 2, 3}}, {{1, 3, 6, 7}}, 0.5)\n"
             "assert(c[1][1] == 0.5 and c[1][2] == 2 and c[1][3] == 4 and c[1][4] == 5)",
         })
        EXPECT_EQ(Compile(szCheck), "") << szCheck;
    lua_State* pState = Script().m_pLuaState;
    // The standard print would write to the process's output; comparing the function pointer shows
    // that the script gets the class's own one.
    lua_getglobal(pState, "print");
    EXPECT_EQ(lua_tocfunction(pState, -1), &CRuleScript::LuaPrint);
    lua_pop(pState, 1);

    // A script that overwrites the object's global still declares its rules.
    EXPECT_EQ(Compile("CRuleScript = nil\nrule('a')\nCRuleScript = 'elsewhere'\nrule('b')"), "");
    // Both rules are there although the global was nil for the first and a string for the second,
    // so declaring does not depend on that global.
    EXPECT_EQ(RuleNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Rule("a")->GetDisplayName(), "Rules:a");
}

TEST_F(RuleScriptTest, CompilesKeepDeclaredRulesInOrderAndRunsKeepTheirErrors)
{
    // The second declaration is reported but adds no second property, so the list below holds one
    // "a".
    EXPECT_EQ(Compile("rule('a')\nrule('a')"), "Duplicate rule names detected.");
    EXPECT_EQ(RuleNames(), std::vector<std::string>{"a"});

    // Compiling again keeps the values; the rules follow the order of the declarations.
    EXPECT_EQ(Compile("x = rule('x', 1)\ny = rule_int('y', 2)"), "");
    EXPECT_EQ(RuleNames(), (std::vector<std::string>{"x", "y"}));
    // Differs from the default of 1, so that the next compile shows whether the stored value or
    // the default wins.
    Rule("x")->SetAsFloat(5.0);
    EXPECT_EQ(Compile("y = rule_int('y', 2)\nx = rule('x', 1)"), "");
    EXPECT_EQ(RuleNames(), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(Rule("x")->GetFloat(), 5.0);
    // The script's own variable has the kept value too, since the compile ended with a run that
    // read it.
    EXPECT_EQ(Global("x"), 5.0);

    // A syntax error keeps the rules and runs nothing until the next compile.
    EXPECT_EQ(Compile("y = rule_int('y', 2)\nx = = 1"), "line 2:  unexpected symbol near '='");
    // The failed text declares only y before its error, yet x is still there: a text that does not
    // parse leaves the rules of the last good one alone.
    EXPECT_EQ(RuleNames(), (std::vector<std::string>{"y", "x"}));
    EXPECT_TRUE(Script().m_bCompileFailed);

    // An empty text, or a disabled script, deletes every rule and clears the messages.
    EXPECT_EQ(Compile(""), "");
    EXPECT_TRUE(RuleNames().empty());
    Compile("rule('k')");
    // The switch is set directly, so nothing happens to the rule until the next compile looks at
    // it.
    Script().m_bEnabled = false;
    EXPECT_EQ(Compile("rule('k')"), "");
    EXPECT_TRUE(RuleNames().empty());
    Script().m_bEnabled = true;

    // A run error stays listed after later good runs, until the next compile.
    EXPECT_EQ(Compile("runs = (runs or 0) + 1\nrule('r')\nif fail then error('bad') end"), "");
    // The script tests this global, so the same compiled text can fail in one run and succeed in
    // the next.
    SetGlobal("fail", true);
    Script().Run();
    SetGlobal("fail", false);
    Script().Run();
    EXPECT_EQ(Messages(), "line 3:  bad");
    // rule('r') comes before the line that fails, so the rule counts as declared in the failing
    // run too.
    EXPECT_TRUE(Rule("r")->IsEnabled());
    EXPECT_EQ(Compile("rule('r')"), "");

    // A declaration in a branch not taken: the rule is disabled, not deleted.
    EXPECT_EQ(Compile("if not skip then rule('b', 4) end\nrule('c')"), "");
    // From here on the declaration of b is passed over, as if the script had dropped the rule
    // while running.
    SetGlobal("skip", true);
    Script().Run();
    EXPECT_EQ(Messages(), "Dynamically adding/removing rules is not supported.");
    ASSERT_NE(Rule("b"), nullptr);
    EXPECT_FALSE(Rule("b")->IsEnabled());
    EXPECT_TRUE(Rule("c")->IsEnabled());
    // The disabled rule keeps its value of 4, so nothing is lost if a later run declares it again.
    EXPECT_EQ(Rule("b")->GetFloat(), 4.0);
    // The compile's run does not count as dynamic: b goes.
    EXPECT_EQ(Compile("if not skip then rule('b', 4) end\nrule('c')"), "");
    // The global skip is still true after compiling, so b is missing from the compile's own run,
    // and that run decides which rules exist.
    EXPECT_EQ(RuleNames(), std::vector<std::string>{"c"});
}

TEST_F(RuleScriptTest, ARuleValueChangeRunsTheScriptOnceAtTheNextRead)
{
    // The script counts its own runs; the compile's run brings the count to 1.
    EXPECT_EQ(Compile("runs = (runs or 0) + 1\nrule('x')\nrule_seed('s', 3)\nrule_int('i')"), "");
    EXPECT_EQ(Global("runs"), 1.0);
    Rule("x")->SetAsFloat(3.0);
    // Setting the value only notes that a run is due.
    EXPECT_EQ(Global("runs"), 1.0);
    EXPECT_EQ(Rule("x")->GetFloat(), 3.0);
    EXPECT_EQ(Rule("i")->GetInt(), 0);
    // Three reads of rules or globals follow the change, yet there was just one run: the first
    // rule read brings the script up to date and the next finds nothing pending.
    EXPECT_EQ(Global("runs"), 2.0);
    // A run called directly takes the pending values with it.
    Rule("x")->SetAsFloat(4.0);
    Script().Run();
    EXPECT_EQ(Rule("x")->GetFloat(), 4.0);
    // One more run and not two: the direct call took the change with it, so the read after it had
    // nothing left to do.
    EXPECT_EQ(Global("runs"), 3.0);

    // rule_seed and rule_int both hold integers; the seed mark is what tells them apart.
    EXPECT_TRUE(Script().IsRandomSeedProperty(Rule("s")));
    EXPECT_FALSE(Script().IsRandomSeedProperty(Rule("i")));
    EXPECT_EQ(Rule("s")->GetInt(), 3);
}

TEST_F(RuleScriptTest, ARuleChangeRecomputesWhatTheModelHoldsBackAndFindsEveryKindOfObject)
{
    EXPECT_EQ(Compile("runs = (runs or 0) + 1\nrule('x')"), "");
    CTreeModel& model = Model();
    // The three flags are put into a known state first, so that each check below shows a change
    // made by the run.
    model.m_bDeferredRedraw = true;
    model.m_bRecomputePending = false;
    model.m_bFullRecompute = false;
    Rule("x")->SetAsFloat(1.0);
    // Brings the rule up to date as a read would, without needing its value; this is where the
    // script runs.
    Rule("x")->PrepareForRead();
    EXPECT_EQ(Global("runs"), 2.0);
    EXPECT_FALSE(model.m_bDeferredRedraw);
    EXPECT_TRUE(model.m_bRecomputePending);
    // Without a projector a rule change asks for a recompute but not for a full one.
    EXPECT_FALSE(model.m_bFullRecompute);
    EXPECT_GE(m_sysApp.GetRedrawAllCount(), 2);

    // With a projector every generator recomputes.
    CProjector* pProjector = CreateProjector(&model, 0);
    ASSERT_NE(pProjector, nullptr);
    Rule("x")->SetAsFloat(2.0);
    Rule("x")->PrepareForRead();
    EXPECT_TRUE(model.m_bFullRecompute);

    // The objects a name finds: generators, forces, collision objects, projectors, each in the model's order.
    CForceObject* pForce = CreateForceObject(&model, 0);
    CCollisionObject* pBall = CreateCollisionObject(&model);
    ASSERT_TRUE(pForce != nullptr && pBall != nullptr);
    pForce->SetName("Oak force");
    pBall->SetName("Oak ball");
    pProjector->SetName("Oak projector");
    // The text is compared as a whole further down, so prints from creating and naming the objects
    // must go first.
    m_sysApp.Clear();
    // Putting the text into m_strScript and calling Run() executes it without a compile. The name
    // 'oak' is lower case and only part of each name, so it finds all six objects, and the missing
    // property makes each of them leave one line.
    Script().m_strScript = "rule('x')\nset_property_value('oak', 'No', 1)";
    Script().Run();
    std::string strExpected;
    for (const char* szObject : {"Oak trunk", "Oak branches", "Oak twigs", "Oak force", "Oak ball", "Oak projector"})
        strExpected += std::string("<warning>[rules] line 2: Could not find property 'No' in object '") + szObject +
                       "'\n";
    // An exact comparison, so it also fixes the order: generators, force, collision object,
    // projector.
    EXPECT_EQ(m_sysApp.GetPrintedText(), strExpected);
}

TEST_F(RuleScriptTest, ValuesAScriptSetsStayWithinTheirPropertiesRangesAndAreNamedOnceARun)
{
    // "Segments:Radial:Absolute" is a count of range 0..100000, "Segments:Features:Mesh:Keep chance" a real of
    // range 0..1; each set twice a run, past either end.
    Script().m_strScript = "rule('x')\n"
                           "for i = 1, 2 do\n"
                           "  set_property_value('Oak trunk', 'Segments:Radial:Absolute', 1e9)\n"
                           "  set_property_variance('Oak trunk', 'Segments:Radial:Absolute', -1e30)\n"
                           "  set_property_value('Oak branches', 'Segments:Features:Mesh:Keep chance', -4)\n"
                           "end";
    // The report of kept values is compared word for word, so older prints are dropped.
    m_sysApp.Clear();
    Script().Run();
    const auto* pRadial = dynamic_cast<CSplineProperty*>(m_kit.Trunk()->FindProperty("Segments:Radial:Absolute"));
    const auto* pKeep =
        dynamic_cast<CSplineProperty*>(m_kit.Branches()->FindProperty("Segments:Features:Mesh:Keep chance"));
    ASSERT_TRUE(pRadial != nullptr && pKeep != nullptr);
    // 1e9 is cut to the upper end of the range.
    EXPECT_EQ(pRadial->m_fValue, 100000.0f);
    // A variance may be negative, so its range reaches as far below zero as the value's does
    // above: -1e30 becomes -100000.
    EXPECT_EQ(pRadial->m_fVariance, -100000.0f);
    EXPECT_EQ(pKeep->m_fValue, 0.0f);
    // Each property has one line with the count 2, because the loop sets it twice. The lines are
    // sorted by property name and not by the order of the calls. -1e30 prints as -1.00000002e+30
    // because the value passed through a float, which cannot hold it exactly.
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>Rule script: \"Segments:Features:Mesh:Keep chance\" -4 is outside its range; 0 is used (2 "
              "values of it were kept within the range).\n"
              "<warning>Rule script: \"Segments:Radial:Absolute\" 1e+09 is outside its range; 100000 is used (2 "
              "values of it were kept within the range).\n"
              "<warning>Rule script: \"Segments:Radial:Absolute (variance)\" -1.00000002e+30 is outside its range; "
              "-100000 is used (2 values of it were kept within the range).\n");
}

// A document host, for saving and opening model files.
class CDocumentSysApp : public CModelFolderSysApp
{
    public:
        // Both getters hand out the document without giving up ownership, and return null between
        // two documents.
        CTreeDocument* GetActiveTreeDocument() override { return m_pDocument.get(); }
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pDocument.get(); }
        // Decides how a script over its time limit is handled: a batch run is stopped without a
        // question and its message goes to standard error.
        bool IsBatchMode() override { return m_bBatch; }
        std::unique_ptr<CTreeDocument> m_pDocument;
        bool m_bBatch = false;
};

// Works through real files: a test saves a document, edits the XML with Rewrite() if needed, and
// opens the result in a new document, so nothing in memory can stand in for what the file holds.
class RuleScriptFileTest : public ::testing::Test
{
    protected:
        void SetUp() override { NewDocument(); }
        // The app's member would destroy the document only after m_scope has ended. Resetting it
        // here lets the document go while the app is still current.
        void TearDown() override { m_sysApp.m_pDocument.reset(); }
        CTreeDocument& Document() { return *m_sysApp.m_pDocument; }
        CRuleScript& Script() { return Document().GetModel().m_cRuleScript; }
        void NewDocument()
        {
            // The old document goes first; with the assignment alone the new one would be
            // constructed while the old one still existed.
            m_sysApp.m_pDocument.reset();
            m_sysApp.m_pDocument = std::make_unique<CTreeDocument>();
        }
        // The saved file with the rule script's "Enabled" set to the text (none: removed) and its script replaced
        // when one is given.
        std::string Rewrite(const std::string& strFrom, const char* szTo, const char* szEnabled,
                            const char* szScript = nullptr)
        {
            // Failures in here use EXPECT because ASSERT returns without a value, which a function
            // that returns a string cannot do.
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(ReadModelFileText(strFrom).c_str()));
            pugi::xml_node rules = document.document_element().child("RuleScript");
            // Removed in every case, so a null szEnabled leaves a file without the element and any
            // other text ends up as the single one.
            rules.remove_child("Enabled");
            if (szEnabled != nullptr)
                rules.append_child("Enabled").text().set(szEnabled);
            if (szScript != nullptr)
                rules.child("Script").text().set(szScript);
            // The result goes to a new name, so one saved file can serve several variants.
            const std::string strPath = m_folder.FilePathUtf8(szTo);
            EXPECT_TRUE(document.save_file(strPath.c_str()));
            return strPath;
        }

        CDocumentSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

TEST_F(RuleScriptFileTest, ScriptAndRuleValuesRoundTripThroughTheModelFile)
{
    const std::string strPath = m_folder.FilePathUtf8("rules.gvm");
    const char* szScript = "set_property_value('Oak trunk', 'Spine:Length:Absolute', rule('Trunk length', 30, 1, 100))\n"
                           "rule_check('Leafy', true)";
    {
        // The kit builds its tree inside the document's model. It lives in this block so that it
        // is gone before NewDocument() destroys that model.
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), Document().GetModel());
        kit.Trunk()->SetName("Oak trunk");
        Script().Compile(szScript);
        ASSERT_TRUE(Script().m_setMessages.empty());
        // Set to 25 against a default of 30, so that a value lost on the way would show as 30. The
        // change is still pending when the save starts.
        Script().FindPropertyByDisplayName("Rules:Trunk length")->SetAsFloat(25.0);
        ASSERT_TRUE(Document().SaveModelFile(strPath));
        // The save read the changed rule, which ran the script first.
        EXPECT_EQ(dynamic_cast<CSplineProperty*>(kit.Trunk()->FindProperty("Spine:Length:Absolute"))->m_fValue,
                  25.0f);
    }
    struct SCase
    {
            const char* szEnabled;
            bool bEnabled;
    };
    // A missing element counts as enabled and the letter case does not matter; of these four,
    // "false" alone turns the script off.
    for (const SCase& sCase : {SCase{"true", true}, SCase{"TRUE", true}, SCase{nullptr, true}, SCase{"false", false}})
    {
        SCOPED_TRACE(sCase.szEnabled != nullptr ? sCase.szEnabled : "(missing)");
        const std::string strCase = Rewrite(strPath, "case.gvm", sCase.szEnabled);
        // A new document each time, so that rules of the previous case cannot pass for loaded
        // ones.
        NewDocument();
        ASSERT_TRUE(Document().OpenModelFile(strCase, true));
        EXPECT_EQ(Script().m_strScript, szScript);
        EXPECT_EQ(Script().m_bEnabled, sCase.bEnabled);
        EXPECT_TRUE(Script().m_setMessages.empty());
        if (!sCase.bEnabled)
        {
            // A disabled script creates no rules on opening, even though the file holds values for
            // two.
            EXPECT_EQ(Script().GetPropertyCount(), 0);
            continue;
        }
        ASSERT_EQ(Script().GetPropertyCount(), 2);
        // The stored 25 and not the 30 in the script: the rule values are in place before the
        // script reads them.
        EXPECT_EQ(Script().FindPropertyByDisplayName("Rules:Trunk length")->GetFloat(), 25.0);
        EXPECT_EQ(Script().FindPropertyByDisplayName("Rules:Leafy")->GetInt(), 1);
    }
    // Opening runs the script once with the stored rule values: a script the tree does not show yet reshapes it
    // (a repeated rule name is only a notice).
    const std::string strDriven = Rewrite(strPath, "driven.gvm", "true",
                                          "set_property_value('Oak trunk', 'Spine:Length:Absolute', "
                                          "2 * rule('Trunk length', 30, 1, 100))\nrule('Trunk length', 30, 1, 100)");
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strDriven, true));
    const CGenerator* pTrunk = FindNamedGenerator(Document().GetModel(), "Oak trunk");
    ASSERT_NE(pTrunk, nullptr);
    // Twice the stored 25. Had the run used the default, the length would be 60, and without a run
    // it would have stayed at 25.
    EXPECT_EQ(dynamic_cast<CSplineProperty*>(pTrunk->FindProperty("Spine:Length:Absolute"))->m_fValue, 50.0f);
    EXPECT_EQ(Script().m_setMessages, std::set<std::string>{"Duplicate rule names detected."});
    Rewrite(strPath, "case.gvm", "false");
    NewDocument();
    // Opened with the script disabled, to show that saving keeps the text and the switch of a
    // script that did not run.
    ASSERT_TRUE(Document().OpenModelFile(m_folder.FilePathUtf8("case.gvm"), true));

    // Written as it was read.
    const std::string strAgain = m_folder.FilePathUtf8("again.gvm");
    ASSERT_TRUE(Document().SaveModelFile(strAgain));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strAgain).c_str()));
    pugi::xml_node rules = document.document_element().child("RuleScript");
    // The text is unchanged although the script is off, so turning it on again later loses
    // nothing.
    EXPECT_STREQ(rules.child("Script").text().get(), szScript);
    EXPECT_STREQ(rules.child("Enabled").text().get(), "false");
}

TEST_F(RuleScriptFileTest, HostileScriptsAreStoppedAndTheFileStillOpens)
{
    const std::string strPath = m_folder.FilePathUtf8("plain.gvm");
    {
        CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), Document().GetModel());
        ASSERT_TRUE(Document().SaveModelFile(strPath));
    }
    // Lives until the end of the test, so it covers every file opened below.
    CShortTimeLimit limit;
    // In a batch run nobody is asked, so the endless loop ends at the first check past the limit.
    m_sysApp.m_bBatch = true;
    const std::string strLoop = Rewrite(strPath, "loop.gvm", "true", "rule('a')\nwhile true do end");
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strLoop, true));
    ASSERT_EQ(Script().m_setMessages.size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix that
    // leaves the seconds open. The streamed text is evaluated only when the check fails.
    EXPECT_EQ(Script().m_setMessages.begin()->rfind("line 2:  stopped: the rule script ran longer than", 0), 0u)
        << *Script().m_setMessages.begin();
    // The stop leaves the script by an error, so this shows that the running mark is cleared on
    // that way out as well.
    EXPECT_FALSE(Script().m_bRunning);
    // The tree comes from the file and does not depend on the script finishing.
    EXPECT_FALSE(Document().GetModel().m_vecGenerators.empty());

    // Past the state's memory cap: Lua's memory error; past the string library's limit: its size error.
    const std::string strMemory = Rewrite(strPath, "memory.gvm", "true",
                                          "local t = {string.rep('x', 2^30)}\nlocal s = string.rep('x', 2^31)");
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strMemory, true));
    // A string of 2^30 bytes is within the string library's limit but not within the memory cap,
    // so the first line already fails. Lua's memory error is a fixed text, so it has no line
    // number.
    EXPECT_EQ(Script().m_setMessages, std::set<std::string>{"not enough memory"});
    const std::string strLarge = Rewrite(strPath, "large.gvm", "true", "local s = string.rep('x', 2^31)");
    NewDocument();
    ASSERT_TRUE(Document().OpenModelFile(strLarge, true));
    // 2^31 is refused before any memory is asked for, and this error does name its line.
    EXPECT_EQ(Script().m_setMessages, std::set<std::string>{"line 1:  resulting string too large"});
}

// Scripts that try to outlive the time limit (a pcall or xpcall around a loop, a looping message handler, a
// recursion through pcall, a coroutine, a finalizer, a __close method): each compile ends within the limit and a
// second, keeps the message with the script's line, and a batch run prints it on standard error.
TEST_F(RuleScriptFileTest, AStoppedScriptStaysStoppedAndSaysWhereOnStandardError)
{
    // All the cases run under the same 0.05 seconds, which is also the number in the expected
    // message.
    CShortTimeLimit limit;
    m_sysApp.m_bBatch = true;
    const std::string strStopped = "stopped: the rule script ran longer than 0.05 seconds";
    const std::pair<const char*, std::string> aCases[] = {
        {"while true do pcall(function() while true do end end) end", "line 1:  " + strStopped},
        {"rule('a')\nwhile true do\n  xpcall(function() while true do end end, function() while true do end end)\nend",
         "line 3:  " + strStopped},
        {"local function f() pcall(f) f() end f()", "line 1:  " + strStopped},
        {"local co = coroutine.create(function() while true do end end)\ncoroutine.resume(co)",
         "line 1:  attempt to index a nil value (global 'coroutine')"},
        {"setmetatable({}, {__gc = function() while true do end end})", "line 1:  a metatable with __gc is not allowed"},
        {"while true do pcall(function()\n  local x <close> = setmetatable({}, {__close = function()\n    while true do "
         "end\n  end})\n  while true do end\nend) end",
         "line 5:  " + strStopped},
    };
    // All scripts go through the same object, so each case also shows that a stop in the one
    // before does not carry over.
    for (const auto& [szScript, strMessage] : aCases)
    {
        SCOPED_TRACE(szScript);
        // A capture has to be ended by GetCapturedStderr() before the next one starts, so nothing
        // between the two may leave the loop body.
        testing::internal::CaptureStderr();
        // A steady clock is not moved by changes to the system time, so the measured span cannot
        // jump.
        const auto start = std::chrono::steady_clock::now();
        Script().Compile(szScript);
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string strErrors = testing::internal::GetCapturedStderr();
        EXPECT_LT(dSeconds, 1.05);
        EXPECT_EQ(Script().m_setMessages, std::set<std::string>{strMessage});
        // Compared exactly: the message appears once, with no second report from the handlers that
        // the script put round its loop.
        EXPECT_EQ(strErrors, "[rules] " + strMessage + "\n");
        EXPECT_FALSE(Script().m_bRunning);
    }

    // The model files of such scripts open with their trees as stored.
    for (const char* szFile : {"rule-script-pcall-catches-stop.gvm", "rule-script-gc-finalizer-loop.gvm"})
    {
        SCOPED_TRACE(szFile);
        NewDocument();
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Document().OpenModelFile(TestDataPath(std::string("bad-input/") + szFile), true));
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string strErrors = testing::internal::GetCapturedStderr();
        EXPECT_LT(dSeconds, 1.05 + 1.0); // the reading itself is given a second
        ASSERT_EQ(Script().m_setMessages.size(), 1u);
        // Searched for and not compared, since opening a file may print lines of its own.
        EXPECT_NE(strErrors.find("[rules] " + *Script().m_setMessages.begin()), std::string::npos) << strErrors;
        EXPECT_FALSE(Document().GetModel().m_vecGenerators.empty());
    }
}

// In the window each message of a compile or run prints once as a warning in the console, with its line, and
// script text in it cannot act as console markup.
TEST_F(RuleScriptTest, MessagesPrintOnceAsWarnings)
{
    EXPECT_EQ(Compile("rule('r')\nif fail then error('bad') end"), "");
    // The declaration stays good and only the second line fails, so both runs below give the same
    // message.
    SetGlobal("fail", true);
    Script().Run();
    // The message is already listed from the first run, so this run prints nothing; the expected
    // list has "bad" once.
    Script().Run();
    EXPECT_EQ(Compile("x = = 1"), "line 1:  unexpected symbol near '='");
    // Level 0 tells Lua's error() to add no position. The stored message keeps its "<"; only the
    // printed form changes it.
    EXPECT_EQ(Compile("error('<fatal>', 0)"), "<fatal>");
    // The first "<" of script text is printed as the character U+2039, so the console sees no tag,
    // while the warning tag in front stays real. The literal is split because "\xB9" followed by
    // "fa" would be read as one longer hex escape.
    const std::vector<std::string> vecExpected = {"<warning>[rules] line 2:  bad\n",
                                                  "<warning>[rules] line 1:  unexpected symbol near '='\n",
                                                  "<warning>[rules] \xE2\x80\xB9"
                                                  "fatal>\n"};
    EXPECT_EQ(m_sysApp.GetPrints(), vecExpected);
}

// Every run asks for the property bar's redraw: after 2 s when each rule was declared, after 0.1 s when a run
// left one out (its row greys at once).
TEST(RuleScriptSandboxTest, RunsAskForThePropertyBarRedrawSoonerWhenARuleWentUndeclared)
{
    // Records the delays in order, one entry per request, so the test can tell which run asked for
    // which.
    class CRedrawSysApp : public CRecordingSysApp
    {
        public:
            void SchedulePropertyBarRedraw(float fMilliseconds) override { m_vecDelays.push_back(fMilliseconds); }
            std::vector<float> m_vecDelays;
    };
    CRedrawSysApp sysApp;
    CSysAppScope scope(sysApp);
    // Built without a model, which is enough for declaring rules and running them.
    CRuleScript script(nullptr);
    script.Compile("if not skip then rule('b') end\nrule('c')");
    script.Run();
    lua_pushboolean(script.m_pLuaState, true);
    lua_setglobal(script.m_pLuaState, "skip");
    script.Run();
    // The compile's own run and the first Run() declare both rules and ask for 2000 ms each. The
    // last run skips b and asks for 100 ms.
    EXPECT_EQ(sysApp.m_vecDelays, (std::vector<float>{2000.0f, 2000.0f, 100.0f}));
}

TEST(RuleScriptSandboxTest, AnInteractiveHostIsAskedUntilTheUserStopsTheScript)
{
    CAskingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CShortTimeLimit limit;
    // Two answers of "go on" and then "stop", so the endless loop is asked about three times.
    sysApp.m_nKeepGoing = 2;
    CRuleScript script(nullptr);
    script.Compile("while true do end");
    EXPECT_EQ(sysApp.m_nAsked, 3);
    ASSERT_EQ(script.m_setMessages.size(), 1u);
    EXPECT_EQ(script.m_setMessages.begin()->rfind("line 1:  stopped", 0), 0u) << *script.m_setMessages.begin();

    // Console markup in script text prints as text.
    script.Compile("print('<fatal> <alert>')\nlog(true)\nset_visible('<error>', true)");
    script.Run();
    EXPECT_TRUE(script.m_setMessages.empty());
    // The text of all prints joined together, so a tag that escaped in any of the three calls
    // would be found.
    const std::string strPrinted = sysApp.GetPrintedText();
    EXPECT_EQ(strPrinted.find("<fatal>"), std::string::npos) << strPrinted;
    EXPECT_EQ(strPrinted.find("<alert>"), std::string::npos) << strPrinted;
    EXPECT_EQ(strPrinted.find("<error>"), std::string::npos) << strPrinted;
    // Without a model no object can match, so the name comes back in the warning with its "<"
    // replaced. The split literal keeps the "e" out of the hex escape.
    EXPECT_NE(strPrinted.find("Could not find any objects named '\xE2\x80\xB9" "error>'"), std::string::npos);
    EXPECT_NE(strPrinted.find("fatal> \xE2\x80\xB9" "alert> \n"), std::string::npos) << strPrinted;
}

// The limit against a clock that moves 10 ms at each read, so that where the stop comes does not hang on the
// machine's load: the run starts at one read and is checked at each poll (every thousand instructions); the
// first check 0.2 s after the start, the twentieth, asks the host. The time the question takes does not count:
// after "go on" the limit starts again.
TEST(RuleScriptSandboxTest, TheTimeLimitStopsAtTheFirstCheckPastIt)
{
    for (int nKeepGoing : {0, 1, 2})
    {
        SCOPED_TRACE(nKeepGoing);
        CAskingSysApp sysApp;
        CSysAppScope scope(sysApp);
        sysApp.m_nKeepGoing = nKeepGoing;
        // The previous limit is kept in a variable and put back by hand below, because
        // CShortTimeLimit has a fixed value that does not suit the 10 ms steps.
        const double dPrevious = CRuleScript::SetRunTimeLimit(0.2);
        int nReads = 0;
        int64_t nNow = 1000;
        // The reads are counted and time moves with them alone: a start read as 1010 is followed
        // by a twentieth check at 1210, exactly 200 ms later.
        CRuleScript::SetClock([&] {
            ++nReads;
            return nNow += 10;
        });
        CRuleScript script(nullptr);
        script.Compile("while true do end");
        // The clock refers to local variables of this loop body, so it has to be removed before
        // they go out of scope.
        CRuleScript::SetClock(nullptr);
        CRuleScript::SetRunTimeLimit(dPrevious);
        // One question for each "go on" and a last one answered with "stop". The clock reads that
        // belong to 0, 1 and 2 such answers are 21, 42 and 63.
        EXPECT_EQ(sysApp.m_nAsked, nKeepGoing + 1);
        // The start, twenty checks per question, and one read of the new start after each "go on".
        EXPECT_EQ(nReads, 1 + 20 * (nKeepGoing + 1) + nKeepGoing);
        EXPECT_EQ(script.m_setMessages,
                  std::set<std::string>{"line 1:  stopped: the rule script ran longer than 0.2 seconds"});
        EXPECT_FALSE(script.m_bRunning);
    }
}

TEST_F(RuleScriptTest, DeclarationsCheckTheirArgumentsWithTheirUsageTexts)
{
    struct SCase
    {
            const char* szCall;
            const char* szUsage;
    };
    // One text serves three kinds of misuse: a missing name, an argument of the wrong type and one
    // argument too many.
    const char* const szRule = "rule usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
    const char* const szRuleInt =
        "rule_int usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
    // Expected for a missing table, for a table with named keys only and for an empty one; each of
    // them would give a combo without items.
    const char* const szCombo = "rule_combo usage: index<integer> rule_combo(name<string>, items<table of strings>)";
    const char* const szProfile =
        "set_property_profile usage:\n    set_property_profile(object<string>, property<string>, preset<string>)\n"
        "    set_property_profile(object<string>, property<string>, curve<table of points { x, y[, tangent x][, "
        "tangent y] }>)";
    const char* const szParent =
        "set_property_parent usage:\n    set_property_parent(object<string>, property<string>, level<integer>, "
        "preset<string>)\n    set_property_parent(object<string>, property<string>, level<integer>, curve<table of "
        "points { x, y[, tangent x][, tangent y] }>)";
    // Each call breaks its function's signature in one way, by the number of arguments or by a
    // type. The expected text is compared in full, so a change to a usage message has to be made
    // here too.
    const SCase asCases[] = {
        {"rule()", szRule},
        {"rule('a', 'x')", szRule},
        {"rule('a', 1, 2, 3, 4)", szRule},
        {"rule_int('a', {})", szRuleInt},
        {"rule_check('a', 1)", "rule_checkbox usage: <boolean> rule_checkbox(name<string>[, default<bool>])"},
        {"rule_combo('a')", szCombo},
        {"rule_combo('a', {x = 'y'})", szCombo},
        {"rule_combo('a', {})", szCombo},
        {"rule_seed('a', 1, 2)", "rule_seed usage: <number> rule(name<string>[, default<number>])"},
        {"season(1)", "season usage: <number> season()"},
        {"set_season()", "set_season usage: set_season(value<number>)"},
        {"timeline(1)", "timeline usage: <number> timeline()"},
        {"timeline_frame(1)", "timeline_frame usage: <number> timeline_frame()"},
        {"log(1)", "log usage: log(print_to_console<bool>)"},
        {"set_visible('a')", "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])"},
        {"set_visible('a', true, 1)", "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])"},
        {"set_property_value('a', 'b')",
         "set_property_value usage: set_property_value(object<string>, property<string>, value<any>)"},
        {"set_property_variance('a', 'b', nil)",
         "set_property_variance usage: set_property_variance(object<string>, property<string>, value<number>)"},
        {"set_property_variance_distribution('a', 'b', {})",
         "set_property_variance_distribution usage: set_property_variance(object<string>, property<string>, "
         "style<string = 'Uniform' or 'Gaussian'>)"},
        {"set_property_variance_cohesion('a', 'b')",
         "set_property_variance_cohesion usage: set_property_variance_cohesion(object<string>, property<string>, "
         "value <number>)"},
        {"set_property_variance_cohesion_scale('a', 'b')",
         "set_property_variance_cohesion_scale usage: set_property_variance_cohesion_scale(object<string>, "
         "property<string>, value <number>)"},
        {"set_property_variance_cohesion_offset('a', 'b')",
         "set_property_variance_cohesion_offset usage: set_property_variance_cohesion_offset(object<string>, "
         "property<string>, value <number>)"},
        {"set_property_profile('a', 'b', 1)", szProfile},
        {"set_property_parent('a', 'b', 'x', {})", szParent},
        {"set_property_parent('a', 'b', 1)", szParent},
        {"set_property_enable('a', 'b', 1)",
         "set_property_enable usage: set_property_value(object<string>, property<string>, value<bool>)"},
        {"randomize('a', 1)", "randomize usage: randomize(generator_name<string>, seed<int>, descendants<bool>)"},
        {"lerp_generator_to_generator('a', 'b', 'c')",
         "lerp_generator_to_generator usage: lerp_generator_to_generator(target_generator_name<string>, "
         "source_generator_name<string>, destination_generator_name<string>, percent<float>)"},
    };
    for (const SCase& sCase : asCases)
        EXPECT_EQ(Compile(std::string("local n = 0\n") + sCase.szCall), std::string("line 2:  ") + sCase.szUsage)
            << sCase.szCall;
    // A bad combo creates nothing.
    EXPECT_TRUE(RuleNames().empty());
}

TEST_F(RuleScriptTest, DeclarationsCreateRulesWithTheirDefaultsRangesAndItems)
{
    // The default applies only on creation; a range limits what is read, not what is stored.
    EXPECT_EQ(Compile("a = rule('a')"), "");
    // A rule without a range gets the widest one a float allows, which works as no limit.
    EXPECT_EQ(Rule("a")->GetMinimum(), -FLT_MAX);
    EXPECT_EQ(Compile("a = rule('a', 5)\nm = rule('m')"), "");
    // Still 0: the rule was created without a default, and the 5 in the later declaration comes
    // too late.
    EXPECT_EQ(Global("a"), 0.0);
    // Stored while the rule has no range, so the next compile puts a range of 0 to 1 round a value
    // outside it.
    Rule("m")->SetAsFloat(3.0);
    EXPECT_EQ(Compile("m = rule('m', 0, 0, 1)\nb = rule_int('b', 2.5)\ne = rule('e', 2)\nn = rule('n', 0/0, 0/0, 1/0)"),
              "");
    EXPECT_EQ(Global("m"), 1.0);
    // GetValueWord() gives the stored bits without applying the range; read as a float they are
    // still 3, while the script saw 1.
    EXPECT_EQ(std::bit_cast<float>(Rule("m")->GetValueWord()), 3.0f);
    // 2.5 is not a whole number, so the integer rule starts at 0 and not at a rounded value.
    EXPECT_EQ(Global("b"), 0.0);
    EXPECT_EQ(Rule("b")->GetType(), OxaProperty::eTypeInteger);
    // NaN as a default becomes 0.
    EXPECT_EQ(Rule("n")->GetFloat(), 0.0);
    // Infinity as an upper end becomes the largest float.
    EXPECT_EQ(Rule("n")->GetMaximum(), FLT_MAX);
    // Another kind under the same name replaces the rule, with the new default.
    EXPECT_EQ(Compile("e = rule_int('e', 7, -2^40, 2^33 + 5)\nw = rule_int('w', 2^32 + 9)"), "");
    // Integer arguments keep their low 32 bits: -2^40 becomes 0, 2^33 + 5 becomes 5 and 2^32 + 9
    // becomes 9.
    EXPECT_EQ(Rule("e")->GetType(), OxaProperty::eTypeInteger);
    EXPECT_EQ(Rule("e")->GetInt(), 7);
    // The range ends at 5, so the script reads 5 although the default of 7 is what is stored.
    EXPECT_EQ(Global("e"), 5.0);
    EXPECT_EQ(Rule("e")->GetMinimum(), 0.0f);
    EXPECT_EQ(Rule("e")->GetMaximum(), 5.0f);
    EXPECT_EQ(Global("w"), 9.0);

    // Combo items: labels, their positions as values, the first one to start.
    EXPECT_EQ(Compile("c = rule_combo('c', {'low', 'medium', 'high'})\nd = rule_combo('d', {{}, 'x', 7})"), "");
    // Values count from 1 as Lua tables do, so the first item is 1 and a script can index its own
    // table with the result.
    EXPECT_EQ(Global("c"), 1.0);
    std::vector<std::string> vecLabels;
    std::vector<int> vecValues;
    Rule("c")->GetComboLists(vecLabels, vecValues);
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"low", "medium", "high"}));
    EXPECT_EQ(vecValues, (std::vector<int>{1, 2, 3}));
    Rule("c")->SetInt(3);
    Script().Run();
    EXPECT_EQ(Global("c"), 3.0);
    // The lists are emptied so that the labels of c cannot mix with those of d.
    vecLabels.clear();
    vecValues.clear();
    Rule("d")->GetComboLists(vecLabels, vecValues);
    // An item that is a table has no text and shows as "<unknown>", while a number is turned into
    // its digits.
    EXPECT_EQ(vecLabels, (std::vector<std::string>{"<unknown>", "x", "7"}));

    // Time values and the season.
    STimelineData& sTimeline = Model().m_sTimelineData;
    // A current frame beyond an end frame of 0 is the edge case: there is no length to divide by,
    // and both time functions give 0.
    sTimeline.m_uiCurrentFrame = 5;
    sTimeline.m_uiEndFrame = 0;
    EXPECT_EQ(Compile("t = timeline()\nf = timeline_frame()\nset_season(2)\ns = season()"), "");
    EXPECT_EQ(Global("t"), 0.0);
    EXPECT_EQ(Global("f"), 0.0);
    EXPECT_EQ(sTimeline.m_fSeason, 0.0f); // not while compiling
    // With a length of 20, frame 5 is at 5 / 20 = 0.25 of the timeline.
    sTimeline.m_uiEndFrame = 20;
    Script().Run();
    EXPECT_EQ(Global("t"), 0.25);
    EXPECT_EQ(Global("f"), 5.0);
    // The script asks for 2, and the season is kept within its upper end of 1. A run may set it,
    // while the compile above left it at 0.
    EXPECT_EQ(sTimeline.m_fSeason, 1.0f);
    EXPECT_EQ(Global("s"), 1.0);
}

TEST_F(RuleScriptTest, PrintWritesEachValueWithoutTheLocale)
{
    // In force until the end of the test; number formatting that followed the locale would print
    // 0,5 and could not be told from two values.
    CDecimalCommaLocale locale;
    m_sysApp.Clear();
    EXPECT_EQ(Compile("print('s', 7, 0.5, true, {})\nprint(math.tointeger(2^40) + 3, -1.25e-7)"), "");
    // A space follows each value, the last one included. 2^40 + 3 prints as 3 because an integer
    // is printed from its low 32 bits, and a table prints as <unknown>.
    EXPECT_EQ(m_sysApp.GetPrintedText(), "[rules] s 7 0.5 true <unknown> \n[rules] 3 -1.25e-07 \n");
}

TEST_F(RuleScriptTest, PropertyValuesFollowTheirTypes)
{
    // Adds one property of each type, all starting alike on the three generators.
    AddTestProperties();
    CGenerator* pTrunk = m_kit.Trunk();
    // A pattern reaches the three generators; the light only answers to its exact name.
    EXPECT_EQ(Compile("rule('x')"), "");
    // 'oak' reaches all three generators as a part of their names, while 'ight' must not reach the
    // light.
    Script().m_strScript = "set_property_value('oak', 'Spine:Length:Absolute', 12.5)\n"
                           "set_property_value('ight', 'Global:Visualization:Scale', 3)\n"
                           "set_property_value('Light', 'Global:Visualization:Scale', 2)";
    Script().Run();
    for (CGenerator* pGenerator : {m_kit.Trunk(), m_kit.Branches(), m_kit.Twigs()})
        EXPECT_EQ(Curve(pGenerator, "Spine:Length:Absolute")->m_fValue, 12.5f) << pGenerator->GetName();
    EXPECT_EQ(Model().m_pLight->FindProperty("Global:Visualization:Scale")->GetFloat(), 2.0);
    // The count is 1, so the failed lookup is reported once and under the line of its call.
    EXPECT_EQ(WarningCount("line 2: Could not find any objects named 'ight'"), 1);

    struct SCase
    {
            const char* szProperty;
            const char* szValue;
            const char* szExpected; // the property's value text afterwards
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; 2^40 stops at the largest int
    // and NaN becomes 0. Any number but zero makes a boolean true, so 0.5 gives 1. Numeric strings
    // are converted and others count as 0. A boolean given to a string property empties it, and 12
    // stops at the clamp of 10.
    for (const SCase& sCase : {SCase{"Test:Integer", "2.5", "3"}, SCase{"Test:Integer", "-2.5", "-3"},
                               SCase{"Test:Integer", "2^40", "2147483647"}, SCase{"Test:Integer", "0/0", "0"},
                               SCase{"Test:Real", "'7.5'", "7.5"}, SCase{"Test:Real", "12", "10"},
                               SCase{"Test:Real", "true", "1"}, SCase{"Test:Boolean", "0.5", "1"},
                               SCase{"Test:Boolean", "false", "0"}, SCase{"Test:String", "true", ""},
                               SCase{"Test:String", "42", "42"}, SCase{"Spine:Length:Absolute", "'x'", "0"}})
    {
        SCOPED_TRACE(std::string(sCase.szProperty) + " = " + sCase.szValue);
        // A start text other than the expected ones, so that the empty result for "true" can only
        // come from the script.
        Property(pTrunk, "Test:String")->SetString("before");
        Script().m_strScript = std::string("set_property_value('Oak trunk', '") + sCase.szProperty + "', " +
                               sCase.szValue + ")";
        Script().Run();
        OxaProperty* pProperty = Property(pTrunk, sCase.szProperty);
        std::string strValue;
        // Asked first, because a curve property keeps its value in m_fValue and not where the
        // plain types do.
        if (pProperty->IsSplineProperty())
            strValue = std::to_string(static_cast<int>(Curve(pTrunk, sCase.szProperty)->m_fValue));
        else if (pProperty->GetType() == OxaProperty::eTypeString)
            strValue = pProperty->GetString();
        else if (pProperty->GetType() == OxaProperty::eTypeReal)
        {
            std::ostringstream stream;
            stream << pProperty->GetFloat();
            strValue = stream.str();
        }
        else
            strValue = std::to_string(pProperty->GetInt());
        EXPECT_EQ(strValue, sCase.szExpected);
    }

    // A kind the function cannot set warns, only while logging.
    m_sysApp.Clear();
    Script().m_strScript = "set_property_value('Oak trunk', 'Test:Color', 1)\nlog(false)\n"
                           "set_property_value('Oak trunk', 'Test:Color', 1)\nset_property_value('Oak trunk', 'No', 1)";
    Script().Run();
    // One line only: after log(false) neither the second attempt on the colour nor the unknown
    // property is reported.
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>[rules] line 1: Could not set property 'Test:Color' in object 'Oak trunk'\n");
    Script().m_strScript = "set_property_value('Oak trunk', 'No such', 1)";
    Script().Run();
    // The warning is back although the previous run ended with logging off, so the switch holds
    // for one run.
    EXPECT_EQ(WarningCount("line 1: Could not find property 'No such' in object 'Oak trunk'"), 1);
    // Scripts change properties without leaving undo steps; the rule that drives the script is
    // what a user would take back.
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(RuleScriptTest, VarianceEnableAndCurvesOfCurveProperties)
{
    AddTestProperties();
    CSplineProperty* pCurve = Curve(m_kit.Trunk(), "Test:Curve");
    Compile("rule('x')");
    // The first call has the wrong letter case, which matters here although it does not for
    // presets. The others pass values of types that the functions have to convert.
    Script().m_strScript = "set_property_variance_distribution('Oak trunk', 'Test:Curve', 'gaussian')\n"
                           "set_property_variance_cohesion('Oak trunk', 'Test:Curve', true)\n"
                           "set_property_variance('Oak trunk', 'Test:Curve', true)\n"
                           "set_property_variance_cohesion_scale('Oak trunk', 'Test:Curve', '2.5')\n"
                           "set_property_variance_cohesion_offset('Oak trunk', 'Test:Curve', 0.25)\n"
                           "set_property_variance('Oak trunk', 'Test:Real', 1)\n"
                           "set_property_enable('Oak trunk', 'Test:Curve', false)\n"
                           "set_property_enable('Oak trunk', 'Test:Real', false)";
    // A value other than 0, so the write can be seen: true gives a cohesion of 0, whereas the same
    // true gives a variance of 1.
    pCurve->m_fCohesion = 0.5f;
    Script().Run();
    EXPECT_EQ(pCurve->m_eDistribution, 0);
    EXPECT_EQ(WarningCount("line 1: Property 'Test:Curve' in object 'Oak trunk' must use 'Uniform' or 'Gaussian'"), 1);
    EXPECT_EQ(pCurve->m_fCohesion, 0.0f);
    EXPECT_EQ(pCurve->m_fVariance, 1.0f);
    EXPECT_EQ(pCurve->m_fCohesionScale, 2.5f);
    EXPECT_EQ(pCurve->m_fCohesionOffset, 0.25f);
    EXPECT_EQ(WarningCount("line 6: Property 'Test:Real' in object 'Oak trunk' does not have variance"), 1);
    EXPECT_FALSE(pCurve->HasOption(CSplineProperty::eOptionEnabled));
    // Enabling a property that has no switch is passed over without a warning, unlike setting a
    // variance it does not have.
    EXPECT_EQ(WarningCount("line 8"), 0);
    Script().m_strScript = "set_property_variance_distribution('Oak trunk', 'Test:Curve', 'Gaussian')";
    Script().Run();
    EXPECT_EQ(pCurve->m_eDistribution, 1);

    // Profiles: points from x = 0 to x = 1, or a preset by name in any letter case.
    Script().m_strScript = "set_property_profile('Oak trunk', 'Test:Curve', {{0, 0}, {1, 1}})";
    Script().Run();
    ASSERT_NE(pCurve->FindProfileSpline(), nullptr);
    EXPECT_EQ(pCurve->EvaluateProfile(0.0f), 0.0f);
    EXPECT_EQ(pCurve->EvaluateProfile(1.0f), 1.0f);
    // A straight line at its middle; the tolerance allows for the curve being evaluated
    // approximately.
    EXPECT_NEAR(pCurve->EvaluateProfile(0.5f), 0.5f, 0.01f);
    m_sysApp.Clear();
    // Five calls that must all be refused. In the second the string between the points is skipped,
    // so the complaint is about the last real point at 0.5.
    Script().m_strScript = "set_property_profile('Oak trunk', 'Test:Curve', {{0.1, 0}, {1, 1}})\n"
                           "set_property_profile('Oak trunk', 'Test:Curve', {{0, 0}, 'skipped', {0.5, 1, 3, 0}})\n"
                           "set_property_profile('Oak trunk', 'Test:Curve', {{0, 0}})\n"
                           "set_property_profile('Oak trunk', 'Test:Curve', 'Custom')\n"
                           "set_property_profile('Oak trunk', 'Test:Real', 'Bell')";
    Script().Run();
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>[rules] line 1: Property curves expect the first point's X coordinate to be 0.0, got 0.1\n\n"
              "<warning>[rules] line 2: Property curves expect the last point's X coordinate to be 1.0, got 0.5\n\n"
              "<warning>[rules] line 3: Property curves expect at least two points, got 1\n\n"
              "<warning>[rules] line 4: Unknown property curve preset [Custom]\n\n"
              "<warning>[rules] line 5: Property 'Test:Real' in object 'Oak trunk' does not have a profile curve\n");
    // The straight line from before is still in place, so a refused call leaves the old profile
    // whole and not half written.
    EXPECT_NEAR(pCurve->EvaluateProfile(0.5f), 0.5f, 0.01f);
    Script().m_strScript = "set_property_profile('Oak trunk', 'Test:Curve', 'bell')";
    Script().Run();
    OxaBezierSpline bell;
    // The preset that the name 'bell' must lead to, taken directly by its number as the reference.
    bell.SetPreset(11);
    EXPECT_EQ(pCurve->FindProfileSpline()->GetControlPoints().size(), bell.GetControlPoints().size());
    EXPECT_NEAR(pCurve->EvaluateProfile(0.5f), bell.Evaluate(nullptr, 0.5f), 1e-5f);

    // Parent levels: from 1 up to the number of generators above the object; below 0 the profile.
    CSplineProperty* pBranchCurve = Curve(m_kit.Branches(), "Test:Curve");
    m_sysApp.Clear();
    // Branches have two levels above them, so 0 and 3 are out of range. 1.5 rounds to level 2, and
    // the -1 of the fourth call goes to the profile.
    Script().m_strScript = "set_property_parent('Oak branches', 'Test:Curve', 0, 'Max')\n"
                           "set_property_parent('Oak branches', 'Test:Curve', 3, 'Max')\n"
                           "set_property_parent('Oak branches', 'Test:Curve', 1.5, {{0, 0.25}, {1, 0.25}})\n"
                           "set_property_parent('Oak branches', 'Test:Curve', -1, 'Min')\n"
                           "set_property_parent('Oak branches', 'Test:Real', 1, 'Min')";
    Script().Run();
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>[rules] line 1: Parent levels must be 1 or greater\n"
              "<warning>[rules] line 2: Object 'Oak branches' has only 2 parent levels\n"
              "<warning>[rules] line 5: Property 'Test:Real' in object 'Oak branches' does not have a parent curve\n");
    ASSERT_GE(pBranchCurve->m_vecParentSplines.size(), 2u);
    // Level 2 is stored at index 1, so the flat curve of 0.25 is found there.
    EXPECT_NEAR(pBranchCurve->m_vecParentSplines[1].Evaluate(nullptr, 0.5f), 0.25f, 1e-5f);
    // Level 1 was not addressed by any valid call and keeps its value of 1.
    EXPECT_NEAR(pBranchCurve->m_vecParentSplines[0].Evaluate(nullptr, 0.5f), 1.0f, 1e-5f);
    ASSERT_NE(pBranchCurve->FindProfileSpline(), nullptr);
    EXPECT_NEAR(pBranchCurve->EvaluateProfile(0.5f), 0.0f, 1e-5f);
}

TEST_F(RuleScriptTest, VisibilityFollowsRunsAndAlwaysAsksForTheGeneration)
{
    EXPECT_EQ(Compile("set_visible('Oak twigs', false)"), "");
    // A compile does not hide anything yet; the next Run() with the same text does.
    EXPECT_FALSE(m_kit.Twigs()->IsHidden());
    // The generation is asked for all the same, so the count is 1 even though nothing became
    // hidden.
    EXPECT_EQ(m_sysApp.CountServiceCalls("InvalidateGeneration(1,0)"), 1);
    Script().Run();
    EXPECT_TRUE(m_kit.Twigs()->IsHidden());
    // The calls act in order: the twigs are shown, then hidden again as descendants of the
    // branches.
    Script().m_strScript = "set_visible('Oak twigs', true)\nset_visible('Oak branches', false, true)";
    Script().Run();
    EXPECT_TRUE(m_kit.Branches()->IsHidden());
    EXPECT_TRUE(m_kit.Twigs()->IsHidden());
    EXPECT_FALSE(m_kit.Trunk()->IsHidden());
    Script().m_strScript = "set_visible('Oak branches', true)";
    // Without the third argument only the named object changes, so the twigs under the branches
    // stay hidden.
    Script().Run();
    EXPECT_FALSE(m_kit.Branches()->IsHidden());
    EXPECT_TRUE(m_kit.Twigs()->IsHidden());
}

TEST_F(RuleScriptTest, BlendingMovesEachPropertyBetweenSourceAndDestination)
{
    AddTestProperties();
    CGenerator* pSource = m_kit.Trunk();
    CGenerator* pDestination = m_kit.Branches();
    CGenerator* pTarget = m_kit.Twigs();
    Compile("rule('x')");
    // Twigs are the target, the trunk is the source at 0 and the branches the destination at 1.
    const auto blend = [&](const char* szPercent) {
        Script().m_strScript = std::string("lerp_generator_to_generator('Oak twigs', 'Oak trunk', 'Oak branches', ") +
                               szPercent + ")";
        Script().Run();
    };
    Property(pSource, "Test:Real")->SetAsFloat(1.0);
    Property(pDestination, "Test:Real")->SetAsFloat(5.0);
    Curve(pSource, "Spine:Length:Absolute")->m_fValue = 10.0f;
    Curve(pDestination, "Spine:Length:Absolute")->m_fValue = 30.0f;
    // The percent is a fraction and is not clamped: 2 goes as far again past the destination, to 1
    // + 2 * (5 - 1) = 9 and 10 + 2 * (30 - 10) = 50.
    for (const auto& [szPercent, fReal, fLength] : {std::tuple{"0", 1.0f, 10.0f}, std::tuple{"1", 5.0f, 30.0f},
                                                    std::tuple{"0.5", 3.0f, 20.0f}, std::tuple{"2", 9.0f, 50.0f}})
    {
        blend(szPercent);
        EXPECT_EQ(Property(pTarget, "Test:Real")->GetFloat(), fReal) << szPercent;
        EXPECT_EQ(Curve(pTarget, "Spine:Length:Absolute")->m_fValue, fLength) << szPercent;
    }
    Property(pDestination, "Test:Real")->SetAsFloat(8.0);
    blend("2");
    // 1 + 2 * (8 - 1) = 15, which the property's range cuts to 10.
    EXPECT_EQ(Property(pTarget, "Test:Real")->GetFloat(), 10.0); // 15 clamped to the range

    Property(pSource, "Test:Boolean")->SetInt(0);
    Property(pDestination, "Test:Boolean")->SetInt(1);
    // A boolean cannot be mixed, so it switches: the source's value holds up to and including 0.5,
    // the destination's above it.
    blend("0.5");
    EXPECT_EQ(Property(pTarget, "Test:Boolean")->GetInt(), 0);
    blend("0.51");
    EXPECT_EQ(Property(pTarget, "Test:Boolean")->GetInt(), 1);

    // The seed of the target differs from the source's, so the check after the loop shows that
    // blending leaves it out.
    Property(pTarget, "Test:Seed value")->SetInt(77);
    Property(pSource, "Test:Seed value")->SetInt(1);
    // Rounded to the nearest with halves away from zero: 1 + 0.6 * 3 = 2.8 gives 3, 0.9 * -3 =
    // -2.7 gives -3 and 0.25 * 10 = 2.5 gives 3.
    for (const auto& [nFrom, nTo, szPercent, nExpected] :
         {std::tuple{1, 4, "0.6", 3}, std::tuple{0, -3, "0.9", -3}, std::tuple{0, 10, "0.25", 3}})
    {
        Property(pSource, "Test:Integer")->SetInt(nFrom);
        Property(pDestination, "Test:Integer")->SetInt(nTo);
        blend(szPercent);
        EXPECT_EQ(Property(pTarget, "Test:Integer")->GetInt(), nExpected) << nFrom << " to " << nTo;
    }
    EXPECT_EQ(Property(pTarget, "Test:Seed value")->GetInt(), 77);

    // Curves: the profile of the target becomes the blend of the two.
    Script().m_strScript = "set_property_profile('Oak trunk', 'Test:Curve', 'Min')\n"
                           "set_property_profile('Oak branches', 'Test:Curve', 'Max')\n"
                           "lerp_generator_to_generator('Oak twigs', 'Oak trunk', 'Oak branches', 0.25)";
    Script().Run();
    // 'Min' is flat at 0 and 'Max' at 1, so a quarter of the way is 0.25.
    EXPECT_NEAR(Curve(pTarget, "Test:Curve")->EvaluateProfile(0.5f), 0.25f, 1e-5f);

    // Objects that do not fit.
    CGenerator* pLeaves = m_kit.AddChildGenerator("Leaf Mesh", pTarget, 4, 2);
    pLeaves->SetName("Oak leaves");
    m_sysApp.Clear();
    // A marker value: if any refused blend had written something, the last check would not find 4.
    Property(pTarget, "Test:Real")->SetAsFloat(4.0);
    // Each call fails for its own reason: the leaves have other properties than the twigs, 'Oak*'
    // matches several objects, and the last two name an object that does not exist.
    Script().m_strScript = "lerp_generator_to_generator('Oak twigs', 'Oak leaves', 'Oak leaves', 1)\n"
                           "lerp_generator_to_generator('Oak twigs', 'Oak*', 'Oak leaves', 1)\n"
                           "lerp_generator_to_generator('None', 'Oak trunk', 'Oak leaves', 1)\n"
                           "lerp_generator_to_generator('Oak twigs', 'Oak trunk', 'None', 1)";
    Script().Run();
    // A name that finds nothing gives two lines, a general one from the search and one that says
    // which role the object had in the blend.
    EXPECT_EQ(m_sysApp.GetPrintedText(),
              "<warning>[rules] line 1: Property count mismatch\n"
              "<warning>[rules] line 2: More than one source object named 'Oak*' discovered\n"
              "<warning>[rules] line 3: Could not find any objects named 'None'\n"
              "<warning>[rules] line 3: Could not find target object 'None'\n"
              "<warning>[rules] line 4: Could not find any objects named 'None'\n"
              "<warning>[rules] line 4: Could not find destination object 'None'\n");
    // All four calls were refused before the first property was written.
    EXPECT_EQ(Property(pTarget, "Test:Real")->GetFloat(), 4.0);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

TEST_F(RuleScriptTest, RandomizeReseedsGeneratorsReproduciblyWithoutUndo)
{
    // Collects the stored bits of each integer property whose name starts with "Random Seeds:", in
    // property order, so two lists can be compared position by position.
    const auto seeds = [&](CGenerator* pGenerator) {
        std::vector<int> vecSeeds;
        for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
            if (OxaProperty* pProperty = pGenerator->GetProperty(i);
                pProperty->GetName().rfind("Random Seeds:", 0) == 0 && pProperty->GetType() == OxaProperty::eTypeInteger)
                vecSeeds.push_back(static_cast<int>(pProperty->GetValueWord()));
        return vecSeeds;
    };
    // Trunk, branches and twigs in this order: index 0 is the generator named in the calls and
    // index 2 its farthest descendant.
    const auto all = [&] {
        return std::vector<std::vector<int>>{seeds(m_kit.Trunk()), seeds(m_kit.Branches()), seeds(m_kit.Twigs())};
    };
    const auto randomize = [&](const std::string& strCall) {
        Script().m_strScript = strCall;
        Script().Run();
        // The message is taken from the set only when the check fails, that is, when the set is
        // not empty.
        EXPECT_TRUE(Script().m_setMessages.empty()) << *Script().m_setMessages.begin();
        return all();
    };
    const std::vector<std::vector<int>> vecStart = all();
    // An empty list would make the comparisons of the trunk's seeds below meaningless.
    ASSERT_FALSE(vecStart[0].empty());
    // Seed 0 means no change; 0.4 and -0.4 in the next calls round to it.
    EXPECT_EQ(randomize("randomize('Oak trunk', 0, true)"), vecStart);
    EXPECT_EQ(randomize("randomize('Oak trunk', 0.4, true)"), vecStart);
    EXPECT_EQ(randomize("randomize('Oak trunk', -0.4, true)"), vecStart);

    const std::vector<std::vector<int>> vecFive = randomize("randomize('Oak trunk', 5, true)");
    EXPECT_NE(vecFive[0], vecStart[0]);
    EXPECT_NE(vecFive[2], vecStart[2]);
    // 10004 is 5 + 9999 and gives the same seeds as 5. The tree had already been re-seeded by the
    // call before, so the result depends on the number given and not on the seeds it replaces.
    EXPECT_EQ(randomize("randomize('Oak trunk', 10004, true)"), vecFive);
    EXPECT_EQ(randomize("randomize('Oak trunk', 4.5, true)"), vecFive); // rounds away from zero
    // Also prepares the next step: the twigs now hold the seeds of 6, so it can be seen whether
    // the call without descendants touches them.
    EXPECT_NE(randomize("randomize('Oak trunk', 6, true)"), vecFive);
    // Without descendants only the trunk changes.
    const std::vector<std::vector<int>> vecAlone = randomize("randomize('Oak trunk', 5, false)");
    EXPECT_EQ(vecAlone[0], vecFive[0]);
    // The twigs kept the seeds from the call with 6 instead of getting those of 5.
    EXPECT_NE(vecAlone[2], vecFive[2]);
    // Seeds beyond every integer range are defined too.
    randomize("randomize('Oak trunk', 2^70, true)\nrandomize('Oak trunk', -1/0, true)\nrandomize('Oak', 0/0, true)");
    // Covers all the calls of this test, the ones with descendants included.
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}
} // namespace RuleScriptTests
