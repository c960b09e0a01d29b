// The rule functions that declare rules and read their values, read and set the model's time values, and
// print: rule, rule_int, rule_check, rule_combo, rule_seed, season, set_season, timeline, timeline_frame,
// print and log.
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"
#include "scripts/RuleScript.h"
#include "scripts/RuleScriptArguments.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

namespace RuleDeclarations
{
using namespace RuleScriptArguments;

// The usage texts are handed to RaiseUsage when a call has the wrong number or kinds of arguments.
// The functions carry on after that call without a return of their own, so they depend on
// RaiseUsage not coming back.
const char* const c_szRuleUsage =
    "rule usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
const char* const c_szRuleIntUsage =
    "rule_int usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])";
const char* const c_szRuleCheckUsage = "rule_checkbox usage: <boolean> rule_checkbox(name<string>[, default<bool>])";
const char* const c_szRuleComboUsage =
    "rule_combo usage: index<integer> rule_combo(name<string>, items<table of strings>)";
const char* const c_szRuleSeedUsage = "rule_seed usage: <number> rule(name<string>[, default<number>])";
const char* const c_szSeasonUsage = "season usage: <number> season()";
const char* const c_szSetSeasonUsage = "set_season usage: set_season(value<number>)";
const char* const c_szTimelineUsage = "timeline usage: <number> timeline()";
const char* const c_szTimelineFrameUsage = "timeline_frame usage: <number> timeline_frame()";
const char* const c_szLogUsage = "log usage: log(print_to_console<bool>)";

// The widest range of an integer rule, used on both sides of zero. The distance between the two
// ends is 2147483646, which still fits a 32-bit int.
constexpr int c_nRuleIntLimit = 1073741823;

// The declared kind of a rule: its property type, and whether it must carry combo items.
struct SRuleKind
{
        // Compared with GetType() of an existing property and passed to AddProperty for a new one.
        int m_nType;
        // Needed because combo rules and plain integer rules share eTypeInteger, so the type alone
        // can't tell them apart.
        bool m_bCombo;
};

// Whether a number argument passes: Lua converts it (numbers and numeric strings).
bool AreNumbers(lua_State* pState, int nFirst, int nLast)
{
    // An empty range passes: a call with only a name asks for arguments 2 to 1, and the loop body
    // never runs. That lets callers use one test for every number of optional arguments.
    for (int i = nFirst; i <= nLast; ++i)
        if (lua_isnumber(pState, i) == 0)
            return false;
    return true;
}

// A property counts as a combo once its label list has an entry. LuaRuleCombo refuses empty item
// tables, so a rule it has declared passes this test on the next run.
bool HasComboItems(const OxaProperty& property)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    property.GetComboLists(vecTexts, vecValues);
    return !vecTexts.empty();
}

// A script integer argument: its exact integer value cut to 32 bits; a number without one counts as 0.
int32_t ToRuleInt(lua_State* pState, int nIndex)
{
    // The flag separates a real 0 from a failed conversion. 3.0 and "3" give 3, while 2.5 has no
    // exact integer and gives 0 instead of being rounded.
    int nIsInteger = 0;
    const lua_Integer nValue = lua_tointegerx(pState, nIndex, &nIsInteger);
    return nIsInteger != 0 ? CutTo32Bits(nValue) : 0;
}
// Finds the rule under "Rules:<name>" with the kind, replacing one of another kind, or creates it; bCreated
// tells whether it is new. Null when the object refuses the property.
OxaProperty* FindOrCreateRule(CRuleScript& script, const std::string& strName, SRuleKind sKind, bool& bCreated)
{
    // The prefix is part of the lookup key, so a property of the same plain name without it is not
    // taken for a rule.
    const std::string strDisplayName = "Rules:" + strName;
    bCreated = false;
    OxaProperty* pRule = script.FindPropertyByDisplayName(strDisplayName);
    // A match is returned with bCreated still false, which is how callers know to leave its stored
    // value alone. The items test applies only when a combo is asked for: an integer property
    // without items is then replaced.
    if (pRule != nullptr && pRule->GetType() == sKind.m_nType && (!sKind.m_bCombo || HasComboItems(*pRule)))
        return pRule;
    if (pRule != nullptr)
    {
        // Both sets hold raw pointers, so the entries have to go before the property is deleted,
        // or they would point at a dead object.
        script.m_setDeclaredRules.erase(pRule);
        script.m_setSeedRules.erase(pRule);
        script.DeleteProperty(pRule);
    }
    pRule = script.AddProperty(strName, sKind.m_nType, true);
    if (pRule == nullptr)
        return nullptr;
    // Without this name the lookup above would miss the rule on the next run and add another one.
    pRule->SetDisplayName(strDisplayName);
    bCreated = true;
    return pRule;
}

// The integer rules: rule_int and rule_seed.
int DeclareIntegerRule(lua_State* pState, bool bSeed)
{
    // Shared by both functions so that they differ only in argument limit, default and range. It
    // checks the arguments, finds or creates the property, sets the limits, records the
    // declaration and returns the current value to the script.
    const int nArguments = lua_gettop(pState);
    const int nMaximumArguments = bSeed ? 2 : 4;
    const char* szUsage = bSeed ? c_szRuleSeedUsage : c_szRuleIntUsage;
    if (nArguments < 1 || nArguments > nMaximumArguments || !IsText(pState, 1) ||
        !AreNumbers(pState, 2, nArguments))
        CRuleScript::RaiseUsage(pState, szUsage);
    CRuleScript* pScript = CRuleScript::FromLua(pState);
    const std::string strName = ToText(pState, 1);
    // An integer rule without a default starts at 0, a seed rule at a random number from 0 to
    // 29999. The random number is drawn on each call without a default, even when the rule already
    // exists and the number goes unused.
    int32_t nDefault = 0;
    if (nArguments >= 2)
        nDefault = ToRuleInt(pState, 2);
    else if (bSeed)
        nDefault = std::rand() % 30000;
    // Seeds always run from 0 to the limit, since their calls can't carry a minimum or maximum.
    // Integer rules start from the full range and narrow it with the third and fourth arguments.
    int32_t nMinimum = bSeed ? 0 : -c_nRuleIntLimit;
    int32_t nMaximum = c_nRuleIntLimit;
    if (!bSeed && nArguments >= 3)
        nMinimum = ToRuleInt(pState, 3);
    if (!bSeed && nArguments >= 4)
        nMaximum = ToRuleInt(pState, 4);

    bool bCreated = false;
    OxaProperty* pRule = FindOrCreateRule(*pScript, strName, {OxaProperty::eTypeInteger, false}, bCreated);
    if (pRule == nullptr)
    {
        // The script still gets a usable number when no property could be made. Nothing is
        // declared then, and the default goes back without the limits being applied.
        lua_pushinteger(pState, nDefault);
        return 1;
    }
    if (bCreated)
    {
        // Only a new rule takes the default. An existing one keeps its value, so running the
        // script again doesn't undo what was set on the property.
        pRule->SetInt(nDefault);
        if (bSeed)
            pScript->m_setSeedRules.insert(pRule);
    }
    // The limits are set on every call, not just on creation, so a changed minimum or maximum in
    // the script reaches rules that already exist. This comes before the value is read, so the
    // result reflects the new limits.
    pRule->SetClamp(static_cast<int>(nMinimum), static_cast<int>(nMaximum));
    pScript->DeclareRule(pRule);
    lua_pushinteger(pState, pRule->GetClampedInt());
    return 1;
}
} // namespace RuleDeclarations


// Keeps the rule properties in the order in which the script declares them. m_nRuleIndex is the
// slot for the next declared rule, and a negative value turns the ordering off while the rule is
// still recorded.
void CRuleScript::DeclareRule(OxaProperty* pRule)
{
    if (m_nRuleIndex >= 0)
    {
        // With the index at 2 and another property in slot 2, the rule moves there and the next
        // one goes to slot 3. A rule already in place isn't moved, and the count check keeps
        // GetProperty inside the list.
        if (m_nRuleIndex < GetPropertyCount() && GetProperty(m_nRuleIndex) != pRule)
            MoveProperty(pRule, m_nRuleIndex);
        // Advances whether or not a move was needed, because the slot is now taken either way.
        ++m_nRuleIndex;
    }
    // Declaring the same rule twice in one run leaves a single entry in the set.
    m_setDeclaredRules.insert(pRule);
}

// The real-number counterpart of DeclareIntegerRule, with the same sequence: check, find or
// create, default for a new rule only, limits, declaration, result.
int CRuleScript::LuaRule(lua_State* pState)
{
    const int nArguments = lua_gettop(pState);
    if (nArguments < 1 || nArguments > 4 || !RuleDeclarations::IsText(pState, 1) || !RuleDeclarations::AreNumbers(pState, 2, nArguments))
        RaiseUsage(pState, RuleDeclarations::c_szRuleUsage);
    CRuleScript* pScript = FromLua(pState);
    const std::string strName = RuleDeclarations::ToText(pState, 1);
    const float fDefault = nArguments >= 2 ? RuleDeclarations::ToFloat(lua_tonumber(pState, 2)) : 0.0f;
    // A bound that is left out becomes the largest finite float of its sign, so the rule is in
    // effect unlimited on that side. The same value is passed to ToFloat as its second argument.
    const float fMinimum = nArguments >= 3 ? RuleDeclarations::ToFloat(lua_tonumber(pState, 3), -FLT_MAX) : -FLT_MAX;
    const float fMaximum = nArguments >= 4 ? RuleDeclarations::ToFloat(lua_tonumber(pState, 4), FLT_MAX) : FLT_MAX;

    bool bCreated = false;
    OxaProperty* pRule = RuleDeclarations::FindOrCreateRule(*pScript, strName, {OxaProperty::eTypeReal, false}, bCreated);
    if (pRule == nullptr)
    {
        lua_pushnumber(pState, fDefault);
        return 1;
    }
    if (bCreated)
        pRule->SetAsFloat(fDefault);
    pRule->SetClamp(fMinimum, fMaximum);
    pScript->DeclareRule(pRule);
    // The script sees the value in single precision, as the property holds it: a rule set to 0.1
    // comes back as about 0.10000000149, so an exact comparison with 0.1 in the script fails.
    lua_pushnumber(pState, static_cast<float>(pRule->GetFloat()));
    return 1;
}

int CRuleScript::LuaRuleInt(lua_State* pState)
{
    return RuleDeclarations::DeclareIntegerRule(pState, false);
}

int CRuleScript::LuaRuleSeed(lua_State* pState)
{
    // The flag limits the call to a name and a default, and enters a newly created property in
    // m_setSeedRules.
    return RuleDeclarations::DeclareIntegerRule(pState, true);
}

// Follows the pattern of the number rules but sets no limits, as a boolean has no range.
int CRuleScript::LuaRuleCheck(lua_State* pState)
{
    const int nArguments = lua_gettop(pState);
    // The default must be a real boolean. Numbers and an explicit nil are refused, although Lua
    // would otherwise treat them as true or false.
    if (nArguments < 1 || nArguments > 2 || !RuleDeclarations::IsText(pState, 1) || (nArguments == 2 && !lua_isboolean(pState, 2)))
        RaiseUsage(pState, RuleDeclarations::c_szRuleCheckUsage);
    CRuleScript* pScript = FromLua(pState);
    // A missing default counts as false.
    const bool bDefault = nArguments == 2 && lua_toboolean(pState, 2) != 0;
    bool bCreated = false;
    OxaProperty* pRule =
        RuleDeclarations::FindOrCreateRule(*pScript, RuleDeclarations::ToText(pState, 1), {OxaProperty::eTypeBoolean, false}, bCreated);
    if (pRule == nullptr)
    {
        lua_pushboolean(pState, bDefault);
        return 1;
    }
    if (bCreated)
        pRule->SetInt(bDefault ? 1 : 0);
    pScript->DeclareRule(pRule);
    lua_pushboolean(pState, pRule->GetInt() != 0);
    return 1;
}

// The rule's value is the key of the chosen item, not its label: for {"Oak", "Pine"} the script
// gets 1 or 2 back.
int CRuleScript::LuaRuleCombo(lua_State* pState)
{
    if (lua_gettop(pState) != 2 || !RuleDeclarations::IsText(pState, 1) || !lua_istable(pState, 2))
        RaiseUsage(pState, RuleDeclarations::c_szRuleComboUsage);
    // The items first, so that a bad key creates or changes nothing.
    std::vector<std::string> vecLabels;
    std::vector<int> vecValues;
    // The nil key starts the traversal. Each lua_next takes the previous key off the stack and
    // pushes the next key and value, so the loop must pop the value and leave the key.
    lua_pushnil(pState);
    while (lua_next(pState, 2) != 0)
    {
        if (!lua_isinteger(pState, -2))
            RaiseUsage(pState, RuleDeclarations::c_szRuleComboUsage);
        const int nType = lua_type(pState, -1);
        // An item that is neither string nor number keeps its key and gets a placeholder label, so
        // both lists stay the same length and in step.
        vecLabels.push_back(nType == LUA_TSTRING || nType == LUA_TNUMBER ? RuleDeclarations::ToText(pState, -1) : "<unknown>");
        vecValues.push_back(RuleDeclarations::CutTo32Bits(lua_tointeger(pState, -2)));
        lua_pop(pState, 1);
    }
    // Without items a rule has no value to start from.
    if (vecValues.empty())
        RaiseUsage(pState, RuleDeclarations::c_szRuleComboUsage);

    CRuleScript* pScript = FromLua(pState);
    bool bCreated = false;
    OxaProperty* pRule =
        RuleDeclarations::FindOrCreateRule(*pScript, RuleDeclarations::ToText(pState, 1), {OxaProperty::eTypeInteger, true}, bCreated);
    if (pRule == nullptr)
    {
        lua_pushinteger(pState, vecValues.front());
        return 1;
    }
    // A new rule starts at the first item of the traversal. Lua doesn't specify the order of
    // lua_next, so scripts shouldn't count on a particular start value for tables with scattered
    // keys.
    if (bCreated)
        pRule->SetInt(vecValues.front());
    // Both lists are replaced on every call, so edited items show up while the stored choice
    // stays. They also mark the property as a combo for the next FindOrCreateRule.
    pRule->SetComboLists(vecLabels, vecValues);
    pScript->DeclareRule(pRule);
    lua_pushinteger(pState, pRule->GetClampedInt());
    return 1;
}

int CRuleScript::LuaSeason(lua_State* pState)
{
    if (lua_gettop(pState) != 0)
        RaiseUsage(pState, RuleDeclarations::c_szSeasonUsage);
    const CTreeModel* pModel = FromLua(pState)->m_pTreeModel;
    // Without a model the season reads as 0.
    lua_pushnumber(pState, pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f);
    return 1;
}

int CRuleScript::LuaSetSeason(lua_State* pState)
{
    if (lua_gettop(pState) != 1 || lua_isnumber(pState, 1) == 0)
        RaiseUsage(pState, RuleDeclarations::c_szSetSeasonUsage);
    CRuleScript* pScript = FromLua(pState);
    // During compilation the arguments are still checked, but the model isn't touched.
    if (pScript->m_bCompiling || pScript->m_pTreeModel == nullptr)
        return 0;
    // The whole record is copied, one field changed and the result handed to the setter, so the
    // other time values survive.
    STimelineData sTimeline = pScript->m_pTreeModel->m_sTimelineData;
    // Values outside 0 to 1 are pulled to the nearer end: 1.7 becomes 1 and -0.2 becomes 0.
    sTimeline.m_fSeason = std::clamp(RuleDeclarations::ToFloat(lua_tonumber(pState, 1)), 0.0f, 1.0f);
    pScript->m_pTreeModel->SetTimelineData(sTimeline);
    return 0;
}

// The position is the current frame as a fraction of the end frame: frame 30 of 120 gives 0.25. An
// end frame of 0 gives 0 and avoids the division by zero.
int CRuleScript::LuaTimeline(lua_State* pState)
{
    if (lua_gettop(pState) != 0)
        RaiseUsage(pState, RuleDeclarations::c_szTimelineUsage);
    const CTreeModel* pModel = FromLua(pState)->m_pTreeModel;
    float fPosition = 0.0f;
    if (pModel != nullptr && pModel->m_sTimelineData.m_uiEndFrame != 0)
        fPosition = static_cast<float>(pModel->m_sTimelineData.m_uiCurrentFrame) /
                    static_cast<float>(pModel->m_sTimelineData.m_uiEndFrame);
    lua_pushnumber(pState, fPosition);
    return 1;
}

int CRuleScript::LuaTimelineFrame(lua_State* pState)
{
    if (lua_gettop(pState) != 0)
        RaiseUsage(pState, RuleDeclarations::c_szTimelineFrameUsage);
    const CTreeModel* pModel = FromLua(pState)->m_pTreeModel;
    lua_Number dFrame = 0;
    // Tests the end frame just as LuaTimeline does, so both functions answer 0 when there is no
    // timeline length, whatever the current frame is.
    if (pModel != nullptr && pModel->m_sTimelineData.m_uiEndFrame != 0)
        dFrame = pModel->m_sTimelineData.m_uiCurrentFrame;
    lua_pushnumber(pState, dFrame);
    return 1;
}

int CRuleScript::LuaPrint(lua_State* pState)
{
    // Without an application object there is nowhere to print, and the call does nothing.
    if (g_pSysApp == nullptr)
        return 0;
    const int nArguments = lua_gettop(pState);
    // One line is put together from several Print calls: the prefix, each argument followed by a
    // space, then the line break. A call without arguments prints just the prefix.
    g_pSysApp->Print("[rules] ");
    for (int i = 1; i <= nArguments; ++i)
    {
        // Uses the actual type and no conversion test, so the string "5" prints as text and not as
        // a number.
        switch (lua_type(pState, i))
        {
            case LUA_TSTRING:
                // The text goes in as an argument to "%s", never as the format itself, so a
                // percent sign in a script's string is printed as it is.
                g_pSysApp->Print("%s ", MakeConsoleSafeText(RuleDeclarations::ToText(pState, i)).c_str());
                break;
            case LUA_TNUMBER:
                // Lua integers have 64 bits by default, so they are cut to match "%d". A float
                // such as 2.0 is not an integer here and goes through FormatNumber.
                if (lua_isinteger(pState, i))
                    g_pSysApp->Print("%d ", RuleDeclarations::CutTo32Bits(lua_tointeger(pState, i)));
                else
                    g_pSysApp->Print("%s ", RuleDeclarations::FormatNumber(lua_tonumber(pState, i)).c_str());
                break;
            case LUA_TBOOLEAN:
                g_pSysApp->Print("%s ", lua_toboolean(pState, i) ? "true" : "false");
                break;
            // Nil, tables, functions and the remaining types get a placeholder, so the number of
            // printed items still matches the number of arguments.
            default:
                g_pSysApp->Print("<unknown> ");
                break;
        }
    }
    g_pSysApp->Print("\n");
    return 0;
}

int CRuleScript::LuaLog(lua_State* pState)
{
    if (lua_gettop(pState) != 1 || !lua_isboolean(pState, 1))
        RaiseUsage(pState, RuleDeclarations::c_szLogUsage);
    // Only a flag on the script is stored; this function prints nothing itself.
    FromLua(pState)->m_bLogToConsole = lua_toboolean(pState, 1) != 0;
    return 0;
}
