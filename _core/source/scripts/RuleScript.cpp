#include "scripts/RuleScript.h"

#include "scripts/LuaSandbox.h"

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

} // namespace

CRuleScript::CRuleScript(CTreeModel* pTreeModel) : m_pTreeModel(pTreeModel)
{
    SetName("Rules");
    OpenLuaState();
}

CRuleScript::~CRuleScript() = default;

SGuid CRuleScript::GetClassGuid() const
{
    return SGuid::FromWords(0x4BA5B2C9D2B39AB1ull, 0xF2987EF2D5E3DDB5ull);
}

const char* const* CRuleScript::GetFunctionNames(int& nCount)
{
    nCount = static_cast<int>(std::size(c_aszRuleFunctionNames));
    return c_aszRuleFunctionNames;
}

void CRuleScript::OpenLuaState()
{
    // Scripts travel with model files: the sandbox gives no file access and text chunks only.
    m_pSandbox = std::make_unique<CLuaSandbox>(
        this, CLuaSandbox::eLibraryMath | CLuaSandbox::eLibraryString | CLuaSandbox::eLibraryTable);
    m_pLuaState = m_pSandbox->GetState();
    if (m_pLuaState == nullptr)
        return;
    lua_State* pState = m_pLuaState;
    lua_getglobal(pState, LUA_GNAME);
    luaL_setfuncs(pState, c_aRuleFunctions, 0);
    lua_pop(pState, 1);

    lua_pushlightuserdata(pState, this);
    lua_setglobal(pState, "CRuleScript");

    // Errors in the prelude are ignored: the script reports its own when it runs.
    std::string strError;
    m_pSandbox->RunText(c_szRuleScriptPrelude, "prelude", strError);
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

void CRuleScript::Run()
{
    if (!m_bEnabled || m_bRunning || m_strScript.empty() || m_pSandbox == nullptr || !m_pSandbox->IsOpen())
        return;
    m_bRunning = true;
    std::string strError;
    if (!m_pSandbox->RunText(m_strScript, "", strError))
        m_setMessages.insert(RewordError(strError));
    m_bRunning = false;
}

// The rule functions follow with the rule-script runner; until then they do nothing and return nothing.
int CRuleScript::LuaPrint(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRule(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRuleInt(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRuleCheck(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRuleCombo(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRuleSeed(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSeason(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetSeason(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaTimeline(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaTimelineFrame(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetVisible(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyValue(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyVariance(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyVarianceDistribution(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyVarianceCohesion(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyVarianceCohesionScale(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyVarianceCohesionOffset(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyProfile(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyParent(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaSetPropertyEnable(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaRandomize(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaLerpGeneratorToGenerator(lua_State* /*pState*/)
{
    return 0;
}

int CRuleScript::LuaLog(lua_State* /*pState*/)
{
    return 0;
}
