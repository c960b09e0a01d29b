#include "scripts/LuaSandbox.h"

#include <cstdlib>
#include <lua.hpp>

namespace
{
// The registry key of the owner pointer.
const char* const c_szOwnerKey = "GrovanithSandboxOwner";
// The hook runs every this many instructions.
constexpr int c_nHookInterval = 1000;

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
        return nullptr; // Lua raises "not enough memory"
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
    const char* szReason = FromState(pState)->CountInstructions(c_nHookInterval);
    if (szReason == nullptr)
        return;
    lua_getinfo(pState, "l", pDebug);
    lua_pushfstring(pState, "line %d: %s", pDebug->currentline, szReason);
    lua_error(pState);
}

void CLuaSandbox::ChargeInstructions(lua_State* pState, uint64_t nInstructions)
{
    if (const char* szReason = CountInstructions(nInstructions))
        luaL_error(pState, "%s in a pattern match", szReason);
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
