/*
 * Runs the user's Lua rule script against the model and keeps the object's rule properties in step
 * with what the script declares. OpenLuaState builds a sandboxed state holding the C++ functions
 * and the prelude. Compile stores new text, loads it, runs it once and then deletes the properties
 * that run did not declare. Later property changes arrive through PropertiesChanged and call Run
 * again on the cached chunk. m_bRunning guards against nested runs, m_setDeclaredRules records
 * what one run declared, and m_nRuleIndex is zero or more only during the run inside Compile.
 */
#include "scripts/RuleScript.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/ValueRangeReport.h"
#include "scripts/LuaSandbox.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <lua.hpp>

namespace
{
// Defined in every new state; errors in it are ignored (the script reports its own when it runs).
const char* const c_szRuleScriptPrelude = R"lua(-- Common functions used in rule scripts
function math.clamp(num, min, max)
  if num < min then return min elseif num > max then return max end
  return num
end

function math.saturate(num)
  if num < 0 then return 0 elseif num > 1 then return 1 end
  return num
end

function math.lerp(from, to, t)
  return from + (to - from) * math.saturate(t)
end

function math.round(num)
  return math.floor(num + 0.5)
end

function math.sign(num)
  if num > 0 then return 1 elseif num < 0 then return -1 end
  return 0
end

function lerp_curve_to_linear(curve, start_value, end_value, percent)
  local result = {}
  for k, v in pairs(curve) do
    result[k] = { v[1], math.lerp(v[2], math.lerp(start_value, end_value, v[1]), percent),
                  math.lerp(v[3], 0.0, percent), math.lerp(v[4], 0.0, percent) }
  end
  return result
end

function lerp_curve_to_curve(a, b, percent)
  local result = {}
  for k, v in pairs(a) do
    local w = b[k]
    result[k] = { math.lerp(v[1], w[1], percent), math.lerp(v[2], w[2], percent),
                  math.lerp(v[3], w[3], percent), math.lerp(v[4], w[4], percent) }
  end
  return result
end
)lua";

// The names here are the same as in c_aRuleFunctions below, so a function added to one table
// belongs in the other too. This array has no null terminator: readers depend on the count from
// GetFunctionNames.
const char* const c_aszRuleFunctionNames[] = {"print",
                                              "rule",
                                              "rule_int",
                                              "rule_check",
                                              "rule_combo",
                                              "rule_seed",
                                              "season",
                                              "set_season",
                                              "timeline",
                                              "timeline_frame",
                                              "set_visible",
                                              "set_property_value",
                                              "set_property_variance",
                                              "set_property_variance_distribution",
                                              "set_property_variance_cohesion",
                                              "set_property_variance_cohesion_scale",
                                              "set_property_variance_cohesion_offset",
                                              "set_property_profile",
                                              "set_property_parent",
                                              "set_property_enable",
                                              "randomize",
                                              "lerp_generator_to_generator",
                                              "log"};

// luaL_setfuncs walks this table until it meets the null pair, so that entry must stay last.
const luaL_Reg c_aRuleFunctions[] = {
    {"print", &CRuleScript::LuaPrint},
    {"rule", &CRuleScript::LuaRule},
    {"rule_int", &CRuleScript::LuaRuleInt},
    {"rule_check", &CRuleScript::LuaRuleCheck},
    {"rule_combo", &CRuleScript::LuaRuleCombo},
    {"rule_seed", &CRuleScript::LuaRuleSeed},
    {"season", &CRuleScript::LuaSeason},
    {"set_season", &CRuleScript::LuaSetSeason},
    {"timeline", &CRuleScript::LuaTimeline},
    {"timeline_frame", &CRuleScript::LuaTimelineFrame},
    {"set_visible", &CRuleScript::LuaSetVisible},
    {"set_property_value", &CRuleScript::LuaSetPropertyValue},
    {"set_property_variance", &CRuleScript::LuaSetPropertyVariance},
    {"set_property_variance_distribution", &CRuleScript::LuaSetPropertyVarianceDistribution},
    {"set_property_variance_cohesion", &CRuleScript::LuaSetPropertyVarianceCohesion},
    {"set_property_variance_cohesion_scale", &CRuleScript::LuaSetPropertyVarianceCohesionScale},
    {"set_property_variance_cohesion_offset", &CRuleScript::LuaSetPropertyVarianceCohesionOffset},
    {"set_property_profile", &CRuleScript::LuaSetPropertyProfile},
    {"set_property_parent", &CRuleScript::LuaSetPropertyParent},
    {"set_property_enable", &CRuleScript::LuaSetPropertyEnable},
    {"randomize", &CRuleScript::LuaRandomize},
    {"lerp_generator_to_generator", &CRuleScript::LuaLerpGeneratorToGenerator},
    {"log", &CRuleScript::LuaLog},
    {nullptr, nullptr},
};

// The time a compile or run may take before it is stopped or the user asked.
double s_dRunTimeLimit = 5.0;
// The clock the limit reads; empty for the steady clock.
std::function<int64_t()> s_fnClock;

int64_t NowMilliseconds()
{
    // A replacement clock must count in milliseconds like the steady clock, because IsOverTime
    // compares differences with the limit times 1000.
    if (s_fnClock)
        return s_fnClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

CRuleScript::CRuleScript(CTreeModel* pTreeModel) : m_pTreeModel(pTreeModel)
{
    SetName("Rules");
    OpenLuaState();
}

// The state goes first: nothing of it may outlive the rules it refers to.
CRuleScript::~CRuleScript()
{
    m_pSandbox.reset();
    // The state belongs to the sandbox, which is already gone here, so this pointer is cleared and
    // not closed.
    m_pLuaState = nullptr;
}

SGuid CRuleScript::GetClassGuid() const
{
    return SGuid::FromWords(0x4BA5B2C9D2B39AB1ull, 0xF2987EF2D5E3DDB5ull);
}

const char* const* CRuleScript::GetFunctionNames(int& nCount)
{
    nCount = static_cast<int>(std::size(c_aszRuleFunctionNames));
    return c_aszRuleFunctionNames;
}

// The limit is shared by every CRuleScript. The old value is returned so that a caller can put it
// back after a temporary change.
double CRuleScript::SetRunTimeLimit(double dSeconds)
{
    const double dPrevious = s_dRunTimeLimit;
    s_dRunTimeLimit = dSeconds;
    return dPrevious;
}

// Replaces the clock for all rule scripts and hands back the previous one for restoring. Passing
// an empty function returns to the steady clock.
std::function<int64_t()> CRuleScript::SetClock(std::function<int64_t()> fnMilliseconds)
{
    std::function<int64_t()> fnPrevious = std::move(s_fnClock);
    s_fnClock = std::move(fnMilliseconds);
    return fnPrevious;
}

void CRuleScript::OpenLuaState()
{
    // Scripts travel with model files: the sandbox gives no file access and text chunks only.
    m_pSandbox = std::make_unique<CLuaSandbox>(
        this, CLuaSandbox::eLibraryMath | CLuaSandbox::eLibraryString | CLuaSandbox::eLibraryTable);
    m_pLuaState = m_pSandbox->GetState();
    // The object stays usable without a state: LoadChunk checks the sandbox and reports the lack
    // of memory when a script is to be loaded.
    if (m_pLuaState == nullptr)
        return;
    lua_State* pState = m_pLuaState;
    // The functions go straight into the global table, so a script calls them without a prefix.
    lua_getglobal(pState, LUA_GNAME);
    luaL_setfuncs(pState, c_aRuleFunctions, 0);
    lua_pop(pState, 1);

    // Kept for scripts that read it; the functions find this object through the sandbox's owner instead.
    lua_pushlightuserdata(pState, this);
    lua_setglobal(pState, "CRuleScript");

    // Errors in the prelude are ignored: the script reports its own when it runs.
    std::string strError;
    // The prelude adds functions to the math table, so the math library has to be open before this
    // runs.
    m_pSandbox->RunText(c_szRuleScriptPrelude, "prelude", strError);
    lua_settop(pState, 0);
    // The poll is set only after the prelude has run, since m_nRunStartMs gets its value in Run
    // and the time check means nothing before that.
    m_pSandbox->SetPoll([this] { return IsOverTime(); });
}

std::string CRuleScript::RewordError(const std::string& strError)
{
    const size_t nColon = strError.find(':');
    if (nColon == std::string::npos)
        return strError;
    std::string strText = "line ";
    strText.append(strError, nColon + 1, std::string::npos);
    const size_t nNext = strText.find(':');
    if (nNext != std::string::npos && nNext + 2 <= strText.size())
        strText.insert(nNext + 2, " ");
    return strText;
}

// Polled by the sandbox while a script runs; true means stop. With a limit of 5 seconds, 4999 ms
// lets the script continue and 5000 ms reaches the decision below.
bool CRuleScript::IsOverTime()
{
    const int64_t nNow = NowMilliseconds();
    if (static_cast<double>(nNow - m_nRunStartMs) < s_dRunTimeLimit * 1000.0)
        return false;
    // Without an application or in batch mode there is nobody to ask, so the script stops at once.
    // Otherwise the user decides, and declining gives the script another full limit.
    if (g_pSysApp == nullptr || g_pSysApp->IsBatchMode() || g_pSysApp->AskStopRuleScript())
    {
        // Run reads this flag to replace the sandbox's error text with the time limit message.
        m_bStoppedByTime = true;
        return true;
    }
    m_nRunStartMs = NowMilliseconds(); // the time spent on the question does not count
    return false;
}

CRuleScript* CRuleScript::FromLua(lua_State* pState)
{
    return static_cast<CRuleScript*>(CLuaSandbox::GetOwner(pState));
}

// Meant to be called from within a C function that Lua called: level 0 is that function and level
// 1 is its caller, the script line. Returns -1 when there is no state, no such level or no line
// information.
int CRuleScript::GetCallingLine() const
{
    lua_Debug sDebug;
    if (m_pLuaState == nullptr || lua_getstack(m_pLuaState, 1, &sDebug) == 0 ||
        lua_getinfo(m_pLuaState, "l", &sDebug) == 0)
        return -1;
    return sDebug.currentline;
}

// Raises a Lua error in the "[]:line: text" shape that RewordError takes apart. lua_error may
// leave by longjmp, so a caller should hold no C++ object that still needs its destructor.
void CRuleScript::RaiseUsage(lua_State* pState, const char* szUsage)
{
    lua_Debug sDebug;
    int nLine = -1;
    if (lua_getstack(pState, 1, &sDebug) != 0 && lua_getinfo(pState, "l", &sDebug) != 0)
        nLine = sDebug.currentline;
    lua_pushfstring(pState, "[]:%d: %s", nLine, szUsage);
    lua_error(pState);
    std::abort(); // lua_error does not return
}

void CRuleScript::Warn(const char* szFormat, ...)
{
    if (!m_bLogToConsole || g_pSysApp == nullptr)
        return;
    char szText[2048];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szText, sizeof(szText), szFormat, args);
    va_end(args);
    // Text beyond 2047 characters was cut by vsnprintf. It is passed as an argument, not as the
    // format, so percent signs in it are printed as they are.
    g_pSysApp->Print("<warning>[rules] line %d: %s\n", GetCallingLine(), MakeConsoleSafeText(szText).c_str());
}

void CRuleScript::AddMessage(const std::string& strMessage)
{
    // Run repeats on property changes, so the set lets a given text be printed once until Compile
    // or LoadXml clears it. The message is recorded even when there is no application to print it.
    if (!m_setMessages.insert(strMessage).second || g_pSysApp == nullptr)
        return;
    // The rules pane lists the messages only while it is open, and a batch run has no pane at all.
    if (g_pSysApp->IsBatchMode())
    {
        std::fprintf(stderr, "[rules] %s\n", strMessage.c_str());
        std::fflush(stderr);
    }
    else
        g_pSysApp->Print("<warning>[rules] %s\n", MakeConsoleSafeText(strMessage).c_str());
}

bool CRuleScript::LoadChunk()
{
    if (m_pSandbox == nullptr || !m_pSandbox->IsOpen())
    {
        AddMessage("not enough memory");
        return false;
    }
    // Comparing the text as well as the flag matters because LoadXml can replace m_strScript
    // without loading it. A match means the compiled chunk is still at stack index 1.
    if (m_bChunkLoaded && m_strLoadedScript == m_strScript)
        return true;
    // Emptying the stack first makes the new chunk land at index 1, where Run expects it.
    lua_settop(m_pLuaState, 0);
    m_bChunkLoaded = false;
    std::string strError;
    if (!m_pSandbox->LoadText(m_strScript, "", strError))
    {
        AddMessage(RewordError(strError));
        return false;
    }
    m_strLoadedScript = m_strScript;
    m_bChunkLoaded = true;
    return true;
}

void CRuleScript::Compile(const std::string& strScript)
{
    m_bCompiling = true;
    m_bCompileFailed = false;
    m_strScript = strScript;
    m_setMessages.clear();
    m_bChunkLoaded = false;
    if (!LoadChunk())
    {
        // A script that does not load leaves the existing rule properties alone, and this flag
        // makes Run refuse until the next Compile.
        m_bCompileFailed = true;
        m_bCompiling = false;
        return;
    }
    // A disabled script runs nothing and so declares nothing: every rule goes.
    m_setDeclaredRules.clear();
    // Zero marks the run as part of Compile, where new rules are expected. Run treats a negative
    // index as an ordinary run and then warns about undeclared rules.
    m_nRuleIndex = 0;
    Run();
    m_nRuleIndex = -1;

    // Collected first and deleted afterwards, because deleting inside the index loop would shift
    // the properties still to be visited.
    std::vector<OxaProperty*> vecUndeclared;
    for (int i = 0; i < GetPropertyCount(); ++i)
        if (OxaProperty* pProperty = GetProperty(i); m_setDeclaredRules.count(pProperty) == 0)
            vecUndeclared.push_back(pProperty);
    for (OxaProperty* pProperty : vecUndeclared)
    {
        // The seed set holds plain pointers, so the entry has to go before the property is
        // deleted.
        m_setSeedRules.erase(pProperty);
        DeleteProperty(pProperty);
    }
    m_bCompiling = false;
}

void CRuleScript::AbsorbPendingChanges()
{
    // A read applies the pending changes, which find the run under way and do nothing.
    if (GetPropertyCount() > 0)
        GetProperty(0)->PrepareForRead();
}

void CRuleScript::Run()
{
    // Never inside a run under way: while the time limit's question is open the window's event loop goes on, and
    // a run asked for from there would cut the Lua stack under the call that is still running.
    if (m_bCompileFailed || !m_bEnabled || m_bRunning)
        return;
    m_setDeclaredRules.clear();
    if (m_strScript.empty() || !LoadChunk())
        return;
    // Values the script sets outside their properties' ranges: one warning each when the run is over.
    const CValueRangeReport rangeReport("Rule script");
    // Must be set before AbsorbPendingChanges, since the pending changes end in PropertiesChanged,
    // which returns early only while this flag is on.
    m_bRunning = true;
    m_bLogToConsole = true;
    m_bStoppedByTime = false;
    m_nRunStartMs = NowMilliseconds();
    AbsorbPendingChanges();

    lua_State* pState = m_pLuaState;
    lua_settop(pState, 1);
    // The call consumes the function it runs, so a copy is called and the original stays at index
    // 1 for the next run.
    lua_pushvalue(pState, 1);
    std::string strError;
    if (!m_pSandbox->Call(0, 0, strError))
    {
        std::string strMessage = RewordError(strError);
        if (m_bStoppedByTime)
        {
            char szStop[128];
            std::snprintf(szStop, sizeof(szStop), "line %d:  stopped: the rule script ran longer than %g seconds",
                          m_pSandbox->GetStopLine(), s_dRunTimeLimit);
            strMessage = szStop;
        }
        AddMessage(strMessage);
    }
    // Drops whatever the call left behind but keeps the cached chunk.
    lua_settop(pState, 1);

    std::vector<OxaProperty*> vecSnapshot;
    for (int i = 0; i < GetPropertyCount(); ++i)
        vecSnapshot.push_back(GetProperty(i));
    bool bUndeclared = false;
    for (OxaProperty* pProperty : vecSnapshot)
    {
        const bool bDeclared = m_setDeclaredRules.count(pProperty) != 0;
        // A rule this run did not declare is only disabled here, so it can come back in a later
        // run. Deletion is left to Compile.
        pProperty->SetEnabled(bDeclared);
        bUndeclared |= !bDeclared;
    }
    float fDelay = 2000.0f;
    if (bUndeclared)
    {
        fDelay = 100.0f;
        if (m_nRuleIndex < 0)
            AddMessage("Dynamically adding/removing rules is not supported.");
    }
    // With two properties, an index of 3 gives the message and 2 does not. The cast to int keeps
    // the comparison signed; otherwise the -1 of an ordinary run would turn into a huge number and
    // always match.
    if (m_nRuleIndex > static_cast<int>(vecSnapshot.size()))
        AddMessage("Duplicate rule names detected.");
    // The script and SetEnabled may have left new pending changes. They are absorbed while
    // m_bRunning is still set; clearing the flag first would let them start another run.
    AbsorbPendingChanges();
    m_bRunning = false;
    if (g_pSysApp != nullptr)
        g_pSysApp->SchedulePropertyBarRedraw(fDelay);
}

void CRuleScript::PropertiesChanged()
{
    // Changes made by the script itself arrive here too, and reacting to them would make the run
    // trigger itself.
    if (m_bRunning || (g_pSysApp != nullptr && g_pSysApp->IsPastingObjects()))
        return;
    if (m_pTreeModel != nullptr)
    {
        if (m_pTreeModel->m_bDeferredRedraw)
        {
            m_pTreeModel->m_bDeferredRedraw = false;
            m_pTreeModel->m_bRecomputePending = true;
            if (g_pSysApp != nullptr)
                g_pSysApp->RequestRedrawAll();
        }
        // The model has no narrower flag for the generators a projector reaches: every generator recomputes.
        if (!m_pTreeModel->m_vecProjectors.empty())
            m_pTreeModel->m_bFullRecompute = true;
    }
    Run();
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

bool CRuleScript::IsRandomSeedProperty(OxaProperty* pProperty)
{
    return m_setSeedRules.count(pProperty) != 0;
}

void CRuleScript::SaveXml(OxaXMLInterface& xml)
{
    xml.WriteChildString("Script", m_strScript);
    xml.WriteChildBool("Enabled", m_bEnabled);
}

void CRuleScript::LoadXml(OxaXMLInterface& xml)
{
    const std::string strScript = xml.ReadChildString("Script", std::string());
    // Read before Compile, because the Run inside it checks m_bEnabled. A file without the entry
    // counts as enabled.
    m_bEnabled = xml.ReadChildBool("Enabled", true);
    if (m_bEnabled)
        Compile(strScript);
    else
    {
        // A disabled script is kept as text without being compiled, so the existing rule
        // properties are not touched and SaveXml can still write the script back.
        m_strScript = strScript;
        m_setMessages.clear();
    }
}
