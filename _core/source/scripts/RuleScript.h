#pragma once
// CRuleScript: the tree's rule script, a Lua program whose rules appear as controls and drive properties of
// the model's generators and scene objects. It owns its own Lua state: the base library (without file
// access and without binary chunks), "math", "string" and "table", the rule functions, the global
// "CRuleScript" pointing back at the script, and the common prelude.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaPropertyContainer.h"

#include <memory>
#include <set>
#include <string>

class CLuaSandbox;
class CTreeModel;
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

        // The names of the rule functions, in registration order.
        static const char* const* GetFunctionNames(int& nCount);

        // Runs the script text in full; nothing while the script is disabled, when the text is empty or while a
        // run is under way. An error stops the run and is kept in m_setMessages, reworded to "line <n>:  <text>".
        void Run();
        // A Lua error text as the messages keep it: up to its first colon "line ", then a blank after the next
        // colon ("[string]:3: text" gives "line 3:  text"); a text without a colon unchanged.
        static std::string RewordError(const std::string& strError);

        CTreeModel* m_pTreeModel;         // not owned
        lua_State* m_pLuaState = nullptr; // the sandbox's state
        std::unique_ptr<CLuaSandbox> m_pSandbox;
        std::string m_strScript;
        std::set<std::string> m_setMessages; // each text once, in byte order
        bool m_bRunning = false;
        bool m_bEnabled = true; // the script takes part at all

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

    private:
        void OpenLuaState();
};
