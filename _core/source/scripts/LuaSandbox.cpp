#include "scripts/LuaSandbox.h"

#include <cstdlib>
#include <lua.hpp>
#include <string>

namespace
{
// The registry key of the owner pointer.
const char* const c_szOwnerKey = "GrovanithSandboxOwner";
// The hook runs every this many instructions.
constexpr int c_nHookInterval = 1000;
// What an error caught by pcall or xpcall counts as: raising and catching one takes the time of some thousand
// instructions, and a loop of them would outlast any budget by far.
constexpr uint64_t c_nCaughtErrorInstructions = 1000;

// The base library's load, restricted to text chunks: a precompiled chunk can break the interpreter's memory
// safety.
int LoadTextChunkOnly(lua_State* pState)
{
    if (lua_gettop(pState) < 3)
        lua_settop(pState, 3);
    lua_pushliteral(pState, "t");
    lua_replace(pState, 3);
    lua_pushvalue(pState, lua_upvalueindex(1));
    lua_insert(pState, 1);
    lua_call(pState, lua_gettop(pState) - 1, LUA_MULTRET);
    return lua_gettop(pState);
}
} // namespace

CLuaSandbox::CLuaSandbox(void* pOwner, uint32_t uiLibraries, size_t nMemoryCap) : m_nMemoryCap(nMemoryCap)
{
    m_pState = lua_newstate(&CLuaSandbox::Allocate, this);
    if (m_pState == nullptr)
        return;
    *static_cast<CLuaSandbox**>(lua_getextraspace(m_pState)) = this;
    lua_pushlightuserdata(m_pState, pOwner);
    lua_setfield(m_pState, LUA_REGISTRYINDEX, c_szOwnerKey);
    OpenLibraries(uiLibraries);
    lua_sethook(m_pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, c_nHookInterval);
}

CLuaSandbox::~CLuaSandbox()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
}

CLuaSandbox* CLuaSandbox::FromState(lua_State* pState)
{
    return pState != nullptr ? *static_cast<CLuaSandbox**>(lua_getextraspace(pState)) : nullptr;
}

void* CLuaSandbox::GetOwner(lua_State* pState)
{
    lua_getfield(pState, LUA_REGISTRYINDEX, c_szOwnerKey);
    void* pOwner = lua_touserdata(pState, -1);
    lua_pop(pState, 1);
    return pOwner;
}

void* CLuaSandbox::Allocate(void* pUser, void* pBlock, size_t nOldSize, size_t nNewSize)
{
    CLuaSandbox* pSandbox = static_cast<CLuaSandbox*>(pUser);
    // Without a block, nOldSize only tells the kind of object.
    const size_t nOld = pBlock != nullptr ? nOldSize : 0;
    if (nNewSize == 0)
    {
        std::free(pBlock);
        pSandbox->m_nMemoryUsed -= nOld;
        return nullptr;
    }
    if (nNewSize > nOld && nNewSize - nOld > pSandbox->m_nMemoryCap - pSandbox->m_nMemoryUsed)
    {
        // Lua raises "not enough memory", or, when a collection made room, goes on until the next hook raises it.
        pSandbox->StopForMemory();
        return nullptr;
    }
    void* pNew = std::realloc(pBlock, nNewSize);
    if (pNew != nullptr)
        pSandbox->m_nMemoryUsed = pSandbox->m_nMemoryUsed - nOld + nNewSize;
    return pNew;
}

const char* CLuaSandbox::CountInstructions(uint64_t nInstructions)
{
    m_nExecuted += nInstructions;
    if (m_nBudget != 0 && m_nExecuted > m_nBudget)
        return "instruction budget exceeded";
    if (m_fnPoll && m_fnPoll())
        return "stopped";
    return nullptr;
}

void CLuaSandbox::CountHook(lua_State* pState, lua_Debug* pDebug)
{
    CLuaSandbox& sandbox = *FromState(pState);
    if (!sandbox.m_bStopped)
    {
        const char* szReason = sandbox.CountInstructions(c_nHookInterval);
        if (szReason == nullptr)
            return;
        lua_getinfo(pState, "l", pDebug);
        sandbox.Stop("line " + std::to_string(pDebug->currentline) + ": " + szReason, pDebug->currentline);
    }
    sandbox.RaiseStop(pState);
}

void CLuaSandbox::ChargeInstructions(lua_State* pState, uint64_t nInstructions)
{
    if (!m_bStopped)
    {
        const char* szReason = CountInstructions(nInstructions);
        if (szReason == nullptr)
            return;
        // Where luaL_where would name the calling line, without a string of the state's (it may be full).
        lua_Debug sDebug;
        std::string strWhere;
        int nLine = -1;
        if (lua_getstack(pState, 1, &sDebug) != 0 && lua_getinfo(pState, "Sl", &sDebug) != 0 && sDebug.currentline > 0)
        {
            nLine = sDebug.currentline;
            strWhere = std::string(sDebug.short_src) + ":" + std::to_string(nLine) + ": ";
        }
        Stop(strWhere + szReason + " in a pattern match", nLine);
    }
    RaiseStop(pState);
}

void CLuaSandbox::Stop(std::string strMessage, int nLine)
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    m_nStopLine = nLine;
    m_strStop = std::move(strMessage);
}

void CLuaSandbox::StopForMemory()
{
    if (m_bStopped)
        return;
    Stop("not enough memory", -1);
    m_bStoppedByMemory = true;
}

void CLuaSandbox::RaiseStop(lua_State* pState)
{
    // The hook then fires before the next instruction of any function the error passes, a __close method or a
    // message handler among them.
    lua_sethook(pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    if (m_bStoppedByMemory)
        lua_pushliteral(pState, "not enough memory"); // Lua's own message, interned: raised as its memory error
    else
        lua_pushlstring(pState, m_strStop.data(), m_strStop.size());
    lua_error(pState);
    std::abort(); // lua_error does not return
}

int CLuaSandbox::FinishGuardedCall(lua_State* pState, int nStatus, int nExtra)
{
    if (nStatus == LUA_OK)
        return lua_gettop(pState) - nExtra;
    CLuaSandbox& sandbox = *FromState(pState);
    if (nStatus == LUA_ERRMEM)
        sandbox.StopForMemory();
    if (!sandbox.m_bStopped)
    {
        const char* szReason = sandbox.CountInstructions(c_nCaughtErrorInstructions);
        if (szReason == nullptr)
        {
            lua_pushboolean(pState, 0);
            lua_pushvalue(pState, -2);
            return 2;
        }
        lua_Debug sDebug;
        const int nLine =
            lua_getstack(pState, 1, &sDebug) != 0 && lua_getinfo(pState, "l", &sDebug) != 0 ? sDebug.currentline : -1;
        sandbox.Stop("line " + std::to_string(nLine) + ": " + szReason, nLine);
    }
    sandbox.RaiseStop(pState);
}

int CLuaSandbox::GuardedPcall(lua_State* pState)
{
    luaL_checkany(pState, 1);
    lua_pushboolean(pState, 1); // the first result when the call succeeds
    lua_insert(pState, 1);
    const int nStatus = lua_pcall(pState, lua_gettop(pState) - 2, LUA_MULTRET, 0);
    return FinishGuardedCall(pState, nStatus, 0);
}

int CLuaSandbox::GuardedXpcall(lua_State* pState)
{
    const int nArgs = lua_gettop(pState);
    luaL_checktype(pState, 2, LUA_TFUNCTION);
    lua_pushvalue(pState, 2);
    lua_pushcclosure(pState, &CLuaSandbox::GuardedMessageHandler, 1);
    lua_replace(pState, 2);
    lua_pushboolean(pState, 1);
    lua_pushvalue(pState, 1);
    lua_rotate(pState, 3, 2); // true and the function above the handler, below the arguments
    const int nStatus = lua_pcall(pState, nArgs - 2, LUA_MULTRET, 2);
    return FinishGuardedCall(pState, nStatus, 2);
}

int CLuaSandbox::GuardedMessageHandler(lua_State* pState)
{
    if (FromState(pState)->m_bStopped)
        return 1; // the stop, as it was raised
    lua_pushvalue(pState, lua_upvalueindex(1));
    lua_insert(pState, 1);
    lua_call(pState, lua_gettop(pState) - 1, 1);
    return 1;
}

int CLuaSandbox::SetMetatableWithoutFinalizer(lua_State* pState)
{
    // The base library's setmetatable, checks and messages alike, and a metatable with __gc refused: any value
    // in the field marks the table for finalization, and the one found there at collection time is called.
    const int nType = lua_type(pState, 2);
    luaL_checktype(pState, 1, LUA_TTABLE);
    luaL_argexpected(pState, nType == LUA_TNIL || nType == LUA_TTABLE, 2, "nil or table");
    if (nType == LUA_TTABLE)
    {
        lua_pushliteral(pState, "__gc");
        const bool bFinalizer = lua_rawget(pState, 2) != LUA_TNIL;
        lua_pop(pState, 1);
        if (bFinalizer)
            return luaL_error(pState, "a metatable with __gc is not allowed");
    }
    if (luaL_getmetafield(pState, 1, "__metatable") != LUA_TNIL)
        return luaL_error(pState, "cannot change a protected metatable");
    lua_settop(pState, 2);
    lua_setmetatable(pState, 1);
    return 1;
}

void CLuaSandbox::OpenLibraries(uint32_t uiLibraries)
{
    lua_State* pState = m_pState;
    struct SLibrary
    {
            uint32_t uiFlag;
            const char* szName;
            lua_CFunction fnOpen;
    };
    const SLibrary aLibraries[] = {{0, LUA_GNAME, luaopen_base},
                                   {eLibraryMath, LUA_MATHLIBNAME, luaopen_math},
                                   {eLibraryString, LUA_STRLIBNAME, luaopen_string},
                                   {eLibraryTable, LUA_TABLIBNAME, luaopen_table},
                                   {eLibraryUtf8, LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const SLibrary& sLibrary : aLibraries)
    {
        if (sLibrary.uiFlag != 0 && (uiLibraries & sLibrary.uiFlag) == 0)
            continue;
        luaL_requiref(pState, sLibrary.szName, sLibrary.fnOpen, 1);
        lua_pop(pState, 1);
    }
    if ((uiLibraries & eLibraryString) != 0)
        ReplacePatternFunctions(pState);
    lua_pushnil(pState);
    lua_setglobal(pState, "dofile");
    lua_pushnil(pState);
    lua_setglobal(pState, "loadfile");
    lua_getglobal(pState, "load");
    lua_pushcclosure(pState, &LoadTextChunkOnly, 1);
    lua_setglobal(pState, "load");
    lua_pushcfunction(pState, &CLuaSandbox::GuardedPcall);
    lua_setglobal(pState, "pcall");
    lua_pushcfunction(pState, &CLuaSandbox::GuardedXpcall);
    lua_setglobal(pState, "xpcall");
    lua_pushcfunction(pState, &CLuaSandbox::SetMetatableWithoutFinalizer);
    lua_setglobal(pState, "setmetatable");
}

void CLuaSandbox::PushRawGlobal(lua_State* pState, const char* szName)
{
    lua_pushglobaltable(pState);
    lua_pushstring(pState, szName);
    lua_rawget(pState, -2);
    lua_remove(pState, -2);
}

bool CLuaSandbox::CheckStack(int nExtra)
{
    return m_pState != nullptr && lua_checkstack(m_pState, nExtra) != 0;
}

bool CLuaSandbox::LoadText(const std::string& strChunk, const std::string& strChunkName, std::string& strError)
{
    if (m_pState == nullptr)
    {
        strError = "not enough memory";
        return false;
    }
    if (!CheckStack(1))
    {
        strError = "stack overflow";
        return false;
    }
    const std::string strName = "@" + strChunkName;
    if (luaL_loadbufferx(m_pState, strChunk.data(), strChunk.size(), strName.c_str(), "t") == LUA_OK)
        return true;
    size_t nLength = 0;
    const char* szError = lua_tolstring(m_pState, -1, &nLength);
    strError = szError != nullptr ? std::string(szError, nLength) : "error object is not a string";
    lua_pop(m_pState, 1);
    return false;
}

bool CLuaSandbox::RunText(const std::string& strChunk, const std::string& strChunkName, std::string& strError)
{
    return LoadText(strChunk, strChunkName, strError) && Call(0, 0, strError);
}

bool CLuaSandbox::Call(int nArgs, int nResults, std::string& strError)
{
    m_nExecuted = 0;
    m_bStopped = false;
    m_bStoppedByMemory = false;
    m_nStopLine = -1;
    m_strStop.clear();
    lua_sethook(m_pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, c_nHookInterval);
    if (lua_pcall(m_pState, nArgs, nResults, 0) == LUA_OK)
        return true;
    size_t nLength = 0;
    const char* szError = lua_tolstring(m_pState, -1, &nLength);
    strError = szError != nullptr ? std::string(szError, nLength) : "error object is not a string";
    lua_pop(m_pState, 1);
    return false;
}

std::string MakeConsoleSafeText(const std::string& strText)
{
    std::string strSafe;
    strSafe.reserve(strText.size());
    for (char c : strText)
    {
        if (c == '<')
            strSafe += "\xE2\x80\xB9"; // U+2039, single left-pointing angle quotation mark
        else
            strSafe += c;
    }
    return strSafe;
}
