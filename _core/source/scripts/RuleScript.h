#pragma once
// CRuleScript: the tree's rule script, a Lua program whose rules appear as controls and drive properties of
// the model's generators and scene objects. It owns its own Lua state: the base library (without file
// access and without binary chunks), "math", "string" and "table", the rule functions, the global
// "CRuleScript" pointing back at the script, and the common prelude.
//
// A compile loads new text and runs it once in declaration mode: the rules (the object's properties) are
// created, kept, ordered and deleted to match the script, and the functions that change the model do nothing.
// A run executes the compiled chunk again: the declarations answer the rule values and the driving functions
// apply them. Scripts come inside other people's model files: the functions find this object through the
// sandbox's owner pointer (never through the global a script can overwrite), and a compile or run that
// exceeds its time is stopped (in batch mode) or the user is asked.
//
// The functions live in RuleScript.cpp (runner), RuleDeclarations.cpp, RulePropertyDriving.cpp and
// RuleGeneratorBlending.cpp.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaPropertyContainer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CLuaSandbox;
class CTreeModel;
class OxaBezierSpline;
class OxaDisplayObject;
class OxaProperty;
struct lua_State;

class CRuleScript : public OxaPropertyContainer, public CGrovanithBaseObject
{
    public:
        explicit CRuleScript(CTreeModel* pTreeModel);
        ~CRuleScript() override;
        CRuleScript(const CRuleScript&) = delete;
        CRuleScript& operator=(const CRuleScript&) = delete;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "RuleScript"; }
        // "Script" (the text) and "Enabled" ("true" or "false"). Loading compiles an enabled script; a disabled
        // one only keeps its text (and clears the messages), leaving the rules and the state alone.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // A rule value changed: runs the script (not while it runs or while objects are pasted).
        void PropertiesChanged() override;
        // True exactly for the rules made by rule_seed.
        bool IsRandomSeedProperty(OxaProperty* pProperty) override;

        // The names of the rule functions, in registration order.
        static const char* const* GetFunctionNames(int& nCount);

        // Replaces the text and compiles it: a text that does not load is kept as the message and leaves the
        // rules as they are; otherwise one run declares the rules, and every rule it did not declare is deleted.
        void Compile(const std::string& strScript);
        // Runs the compiled script in full; nothing while the script is disabled, after a failed compile or when
        // the text is empty. An error stops the run and is kept in m_setMessages, reworded to "line <n>:  <text>",
        // and printed the first time it is kept.
        // A text set directly (without Compile) is loaded by the first run.
        void Run();
        // A Lua error text as the messages keep it: up to its first colon "line ", then a blank after the next
        // colon ("[string]:3: text" gives "line 3:  text"); a text without a colon unchanged.
        static std::string RewordError(const std::string& strError);
        // The wall-clock time a compile or run may take before it is stopped or the user is asked, in seconds
        // (5 at start); answers the previous limit.
        static double SetRunTimeLimit(double dSeconds);
        // The clock that limit is measured with, in milliseconds (empty: the steady clock); answers the previous.
        static std::function<int64_t()> SetClock(std::function<int64_t()> fnMilliseconds);

        // Called by each declaration: during a compile's run moves the rule to position m_nRuleIndex and
        // counts it; marks it declared.
        void DeclareRule(OxaProperty* pRule);
        // The generators, forces, collision objects and projectors whose name the search expression matches
        // (letter case ignored), then the light and the wind object named exactly so; false, with a warning,
        // when there is none.
        bool FindObjectsByName(const std::string& strName, std::vector<OxaDisplayObject*>& vecObjects);
        // A curve for the profile (level below 0) or a parent level (1 and more) of the objects' property:
        // a preset named without letter case, or points from (0, y) to (1, y).
        void SetPropertyCurvePreset(const std::string& strObject, const std::string& strProperty, int nLevel,
                                    const std::string& strPreset);
        void SetPropertyCurvePoints(const std::string& strObject, const std::string& strProperty, int nLevel,
                                    const std::vector<std::vector<float>>& vecPoints);
        void ApplyPropertyCurve(const std::string& strObject, const std::string& strProperty, int nLevel,
                                const OxaBezierSpline& curve);
        // Prints "<warning>[rules] line <n>: <text>" while logging is on, n the calling script line; script
        // supplied text cannot act as console markup.
        void Warn(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

        CTreeModel* m_pTreeModel;         // not owned
        lua_State* m_pLuaState = nullptr; // the sandbox's state
        std::unique_ptr<CLuaSandbox> m_pSandbox;
        std::string m_strScript;
        std::set<std::string> m_setMessages;       // each text once, in byte order
        std::set<OxaProperty*> m_setDeclaredRules; // declared by the current (or last) run
        std::set<OxaProperty*> m_setSeedRules;     // made by rule_seed
        int32_t m_nRuleIndex = -1;                 // counts the declarations of a compile's run; else -1
        bool m_bRunning = false;
        bool m_bCompiling = false;
        bool m_bCompileFailed = false; // the text of the last compile did not load
        bool m_bEnabled = true;        // the script takes part at all
        bool m_bLogToConsole = true;   // the functions print their warnings; set again by every run

        // The rule functions as Lua sees them.
        static int LuaPrint(lua_State* pState);
        static int LuaRule(lua_State* pState);
        static int LuaRuleInt(lua_State* pState);
        static int LuaRuleCheck(lua_State* pState);
        static int LuaRuleCombo(lua_State* pState);
        static int LuaRuleSeed(lua_State* pState);
        static int LuaSeason(lua_State* pState);
        static int LuaSetSeason(lua_State* pState);
        static int LuaTimeline(lua_State* pState);
        static int LuaTimelineFrame(lua_State* pState);
        static int LuaSetVisible(lua_State* pState);
        static int LuaSetPropertyValue(lua_State* pState);
        static int LuaSetPropertyVariance(lua_State* pState);
        static int LuaSetPropertyVarianceDistribution(lua_State* pState);
        static int LuaSetPropertyVarianceCohesion(lua_State* pState);
        static int LuaSetPropertyVarianceCohesionScale(lua_State* pState);
        static int LuaSetPropertyVarianceCohesionOffset(lua_State* pState);
        static int LuaSetPropertyProfile(lua_State* pState);
        static int LuaSetPropertyParent(lua_State* pState);
        static int LuaSetPropertyEnable(lua_State* pState);
        static int LuaRandomize(lua_State* pState);
        static int LuaLerpGeneratorToGenerator(lua_State* pState);
        static int LuaLog(lua_State* pState);

        // Helpers of the functions: the script object of a state, and the usage error "[]:<line>: <usage>"
        // raised from the calling script line.
        static CRuleScript* FromLua(lua_State* pState);
        [[noreturn]] static void RaiseUsage(lua_State* pState, const char* szUsage);
        // The line of the script that called the running function (-1 outside a call).
        int GetCallingLine() const;

    private:
        void OpenLuaState();
        // Leaves the compiled chunk of m_strScript alone on the stack; false (with the message kept) when the
        // text does not load.
        bool LoadChunk();
        // Asked by the sandbox while Lua runs: true stops the call.
        bool IsOverTime();
        // Applies the rule values set before and during the run without running again.
        void AbsorbPendingChanges();
        // Keeps the message; a new one is also printed as a warning (on standard error in a batch run).
        void AddMessage(const std::string& strMessage);

        std::string m_strLoadedScript; // the text of the chunk on the stack
        bool m_bChunkLoaded = false;
        bool m_bStoppedByTime = false;
        int64_t m_nRunStartMs = 0; // the start of the running compile or run, or of the time the user gave
};
