// The Lua sandbox every script runs in: the libraries it offers and withholds, text chunks only, the memory
// cap, the instruction budget and poll and that a stop is final, the owner pointer, the rule script's state on
// top of it, and that no other code opens a Lua state.
#include "RecordingSysApp.h"
#include "TestData.h"
#include "scripts/LuaSandbox.h"
#include "scripts/RuleScript.h"

#include <QDirIterator>
#include <QFile>
#include <chrono>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <set>
#include <lua.hpp>

namespace LuaSandboxTests
{
TEST(LuaSandboxTest, OffersOnlyTheChosenLibrariesAndTextChunks)
{
    struct SCase
    {
            const char* szProgram;
            bool bRuns;
    };
    const SCase asCases[] = {
        {"assert(io == nil)", true},
        {"assert(os == nil)", true},
        {"assert(require == nil and package == nil)", true},
        {"assert(dofile == nil and loadfile == nil)", true},
        {"assert(debug == nil)", true},
        {"assert(math.floor(2.5) == 2 and string.rep('a', 2) == 'aa' and table.concat({1, 2}) == '12')", true},
        {"assert(utf8.char(72) == 'H')", true},
        {"local f = load('return 7'); assert(f() == 7)", true},
        {"local f, e = load(string.dump(function() end)); assert(f == nil and e:find('binary'))", true},
        {"io.open('x')", false},
        {"os.execute('true')", false},
        {"debug.getinfo(1)", false},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szProgram);
        CLuaSandbox cSandbox;
        ASSERT_TRUE(cSandbox.IsOpen());
        std::string strError;
        EXPECT_EQ(cSandbox.RunText(sCase.szProgram, "case.lua", strError), sCase.bRuns) << strError;
        EXPECT_EQ(lua_gettop(cSandbox.GetState()), 0);
    }
    // A binary chunk is refused by the loader itself as well.
    CLuaSandbox cSandbox;
    std::string strError;
    EXPECT_FALSE(cSandbox.LoadText(std::string("\x1bLua", 4), "binary", strError));
    EXPECT_NE(strError.find("binary"), std::string::npos) << strError;
}

TEST(LuaSandboxTest, BudgetPollMemoryCapAndMessagesNameFileAndLine)
{
    CLuaSandbox cSandbox;
    std::string strError;
    EXPECT_FALSE(cSandbox.RunText("local x = 1\nerror('boom')", "tree.lua", strError));
    EXPECT_EQ(strError, "tree.lua:2: boom");

    cSandbox.SetInstructionBudget(100000);
    EXPECT_FALSE(cSandbox.RunText("while true do end", "loop.lua", strError));
    EXPECT_EQ(strError, "line 1: instruction budget exceeded");
    // The budget is per call: the next call starts from zero.
    EXPECT_TRUE(cSandbox.RunText("for i = 1, 1000 do end", "short.lua", strError)) << strError;
    // The stop comes at the first count past the budget: a budget of N lets floor(N / 1000) counts pass, each
    // asking the poll.
    for (const auto& [nBudget, nPassed] : {std::pair{1, 0}, std::pair{999, 0}, std::pair{1000, 1}, std::pair{5500, 5},
                                           std::pair{20000, 20}})
    {
        CLuaSandbox cCounted;
        int nCounts = 0;
        cCounted.SetInstructionBudget(static_cast<uint64_t>(nBudget));
        cCounted.SetPoll([&nCounts] {
            ++nCounts;
            return false;
        });
        EXPECT_FALSE(cCounted.RunText("while true do end", "loop.lua", strError));
        EXPECT_EQ(strError, "line 1: instruction budget exceeded");
        EXPECT_EQ(nCounts, nPassed) << nBudget;
    }

    int nPolls = 0;
    cSandbox.SetInstructionBudget(0);
    cSandbox.SetPoll([&nPolls] { return ++nPolls >= 3; });
    EXPECT_FALSE(cSandbox.RunText("local n = 0\nwhile true do n = n + 1 end", "poll.lua", strError));
    EXPECT_EQ(strError, "line 2: stopped");
    EXPECT_EQ(nPolls, 3);
    EXPECT_EQ(lua_gettop(cSandbox.GetState()), 0);

    // Past the memory cap: Lua's own message, and the state goes on.
    CLuaSandbox cSmall(nullptr, CLuaSandbox::eLibrariesAll, size_t(4) << 20);
    EXPECT_FALSE(cSmall.RunText("local t = {} for i = 1, 1e8 do t[i] = i end", "fill.lua", strError));
    EXPECT_EQ(strError, "not enough memory");
    EXPECT_TRUE(cSmall.RunText("x = 1 + 1", "after.lua", strError)) << strError;
    // Memory a script lets go of counts no more: ten times the cap goes through it, a table at a time.
    CLuaSandbox cReused(nullptr, CLuaSandbox::eLibrariesAll, size_t(4) << 20);
    EXPECT_TRUE(cReused.RunText("for n = 1, 200 do local t = {} for i = 1, 1e4 do t[i] = i end end", "reuse.lua",
                                strError))
        << strError;

    int nOwner = 0;
    CLuaSandbox cOwned(&nOwner);
    EXPECT_EQ(CLuaSandbox::GetOwner(cOwned.GetState()), &nOwner);
    EXPECT_EQ(CLuaSandbox::FromState(cOwned.GetState()), &cOwned);

    // A raw global lookup pushes the one value the globals table holds, no __index asked, and leaves the stack
    // below it as it was.
    ASSERT_TRUE(cOwned.RunText("x = 7\nsetmetatable(_G, {__index = function() error('asked') end})", "g.lua", strError))
        << strError;
    lua_State* pState = cOwned.GetState();
    lua_pushinteger(pState, 42);
    CLuaSandbox::PushRawGlobal(pState, "x");
    CLuaSandbox::PushRawGlobal(pState, "missing");
    ASSERT_EQ(lua_gettop(pState), 3);
    EXPECT_EQ(lua_tointeger(pState, 1), 42);
    EXPECT_EQ(lua_tointeger(pState, 2), 7);
    EXPECT_TRUE(lua_isnil(pState, 3));
    lua_settop(pState, 0);
}

TEST(LuaSandboxTest, PatternFunctionsKeepLuasMeaning)
{
    // Each line asserts what Lua's own string library answers.
    const char* const aszChecks[] = {
        "assert(string.find('hello world', 'o w') == 5)",
        "local a, b = string.find('hello', 'l+'); assert(a == 3 and b == 4)",
        "assert(string.find('a.b', '.', 1, true) == 2)",
        "assert(string.find('abc', 'b', -1) == nil and string.find('abc', '', 10) == nil)",
        "assert(string.find('abc', '') == 1 and select(2, string.find('abc', '', 4)) == 3)",
        "local a, b, c = string.find('key = val', '(%w+)%s*='); assert(a == 1 and b == 5 and c == 'key')",
        "assert(string.match('  trim  ', '^%s*(.-)%s*$') == 'trim')",
        "assert(string.match('2024-05-06', '(%d+)-(%d+)') == '2024')",
        "local y, m, d = string.match('2024-05-06', '(%d+)-(%d+)-(%d+)'); assert(d == '06')",
        "assert(string.match('abc', '()b()') == 2 and select(2, string.match('abc', '()b()')) == 3)",
        "assert(string.match('THE (quick) fox', '%((%a+)%)') == 'quick')",
        "assert(string.match('f(a(b)c)d', '%b()') == '(a(b)c)')",
        "assert(string.match('THE quick', '%f[%a]%a+', 4) == 'quick')",
        "assert(string.match('abab', '(ab)%1') == 'ab' and string.match('abac', '(ab)%1') == nil)",
        "assert(string.match('x=[a-c]', '[%[]([a-c%-]+)') == 'a-c')",
        "assert(string.match('hello', '[^aeiou]+') == 'h' and string.match(']x', '[]]') == ']')",
        "assert(string.match('aaa', 'a-b') == nil and string.match('aaab', 'a-b') == 'aaab')",
        "assert(string.match('color colour', 'colou?r', 2) == 'colour')",
        "assert(string.match('end', 'd$') == 'd' and string.match('d$x', 'd$x') == 'd$x')",
        "assert(('Abc'):match('%u%l+') == 'Abc' and ('x1'):match('%W') == nil)",
        "local t = {} for w in string.gmatch('one two  three', '%a+') do t[#t + 1] = w end assert(#t == 3 and t[3] == 'three')",
        "local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[k] = v end assert(t.b == '2')",
        "local n = 0 for _ in string.gmatch('abc', '') do n = n + 1 end assert(n == 4)",
        "local t = {} for w in string.gmatch('xaxbxc', 'x(.)', 3) do t[#t + 1] = w end assert(table.concat(t) == 'bc')",
        "local s, n = string.gsub('hello world', 'o', '0'); assert(s == 'hell0 w0rld' and n == 2)",
        "assert(string.gsub('hello world', '(%w+)', '<%1>') == '<hello> <world>')",
        "assert(string.gsub('abc', '%w', '%0%0') == 'aabbcc' and string.gsub('abc', '', '-') == '-a-b-c-')",
        "assert(string.gsub('hello world', '%w+', '%0 %0', 1) == 'hello hello world')",
        "assert(string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7}) == 'Ann is 7')",
        "assert(string.gsub('abc', '%w', function(c) if c == 'b' then return 'B' end end) == 'aBc')",
        "assert(string.gsub('aaa', '^a', 'b') == 'baa' and select(2, string.gsub('abc', 'x', 'y')) == 0)",
        "assert(string.gsub('100%', '%%', ' percent') == '100 percent')",
        "assert(not pcall(string.gsub, 'abc', 'b', '%2'))",
        "assert(not pcall(string.find, 'abc', '[a'))",
        "assert(not pcall(string.find, 'abc', 'a%'))",
        "assert(not pcall(string.match, 'abc', '(a'))",
        "assert(not pcall(string.gsub, 'abc', 'a', true))",
    };
    CLuaSandbox cSandbox;
    for (const char* szCheck : aszChecks)
    {
        std::string strError;
        EXPECT_TRUE(cSandbox.RunText(szCheck, "pattern.lua", strError)) << szCheck << ": " << strError;
    }
}

TEST(LuaSandboxTest, PatternMatchingCountsAgainstTheBudgetAndThePoll)
{
    // Forty "a*" before a "b" that never comes: Lua's own matcher backtracks past any wait, in one C call.
    std::ifstream file(TestDataPath("bad-input/packer-pattern-hang.lua"));
    const std::string strHang((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NE(strHang.find("string.find"), std::string::npos);
    CLuaSandbox cSandbox;
    cSandbox.SetInstructionBudget(100000);
    std::string strError;
    EXPECT_FALSE(cSandbox.RunText(strHang, "packer.lua", strError));
    EXPECT_EQ(strError, "packer.lua:1: instruction budget exceeded in a pattern match");
    EXPECT_EQ(lua_gettop(cSandbox.GetState()), 0);
    // gsub and gmatch alike, and the poll stops a match as it stops a loop.
    EXPECT_FALSE(cSandbox.RunText("string.gsub(string.rep('a', 40), string.rep('a*', 40) .. 'b', '')", "g.lua", strError));
    EXPECT_EQ(strError, "g.lua:1: instruction budget exceeded in a pattern match");
    int nPolls = 0;
    cSandbox.SetInstructionBudget(0);
    cSandbox.SetPoll([&nPolls] { return ++nPolls >= 2; });
    EXPECT_FALSE(cSandbox.RunText("for w in string.gmatch(string.rep('a', 40), string.rep('a*', 40) .. 'b') do end",
                                  "m.lua", strError));
    EXPECT_EQ(strError, "m.lua:1: stopped in a pattern match");
    EXPECT_EQ(nPolls, 2);
    // Matching counts its steps: a plain match well within the budget still runs.
    cSandbox.SetPoll(nullptr);
    cSandbox.SetInstructionBudget(100000);
    EXPECT_TRUE(cSandbox.RunText("assert(string.find(string.rep('a', 1000) .. 'b', 'a*b') == 1)", "ok.lua", strError))
        << strError;
}

// Scripts that try to outlive their stop: a loop around a pcall or an xpcall of a loop, a message handler or a
// __close method that loops, a recursion through pcall, a reader of load that loops, a pattern match inside a
// pcall, a coroutine, finalizers. Each ends soon after its budget or its time runs out, with its message, and the
// state runs the next call as before.
TEST(LuaSandboxTest, AStopCannotBeCaughtOrOutlived)
{
    struct SCase
    {
            const char* szProgram;
            const char* szError; // null: the stop's own message
    };
    const SCase asCases[] = {
        {"while true do pcall(function() while true do end end) end", nullptr},
        {"while true do xpcall(function() while true do end end, function(m) while true do end end) end", nullptr},
        {"while true do xpcall(error, function(m) while true do end end) end", nullptr},
        {"local function f() pcall(f) f() end f()", nullptr},
        {"while true do pcall(function()\n local x <close> = setmetatable({}, {__close = function() while true do end "
         "end})\n while true do end end) end",
         nullptr},
        {"do local x <close> = setmetatable({}, {__close = function() while true do end end}) end", nullptr},
        {"while true do load(function() while true do end end) end", nullptr},
        {"while true do pcall(string.find, string.rep('a', 40), string.rep('a*', 40) .. 'b') end", nullptr},
        {"while true do pcall(setmetatable, {}, {__gc = print}) end", nullptr},
        {"coroutine.wrap(function() while true do end end)()", "attempt to index a nil value (global 'coroutine')"},
        {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
         "loop.lua:1: a metatable with __gc is not allowed"},
        // Any value marks a table for finalization, and the field's value when it is collected is called.
        {"local t = setmetatable({}, {__gc = false})\ngetmetatable(t).__gc = function() while true do end end",
         "loop.lua:1: a metatable with __gc is not allowed"},
    };
    const auto elapsed = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (const SCase& sCase : asCases)
        for (const bool bTimeLimit : {false, true})
        {
            SCOPED_TRACE(std::string(sCase.szProgram) + (bTimeLimit ? " (time limit)" : " (budget)"));
            const auto start = std::chrono::steady_clock::now();
            {
                CLuaSandbox cSandbox;
                if (bTimeLimit)
                    cSandbox.SetPoll([&] { return elapsed(start) > 0.2; });
                else
                    cSandbox.SetInstructionBudget(1000000);
                std::string strError;
                EXPECT_FALSE(cSandbox.RunText(sCase.szProgram, "loop.lua", strError));
                if (sCase.szError != nullptr)
                    EXPECT_NE(strError.find(sCase.szError), std::string::npos) << strError;
                else
                {
                    EXPECT_TRUE(cSandbox.IsStopped());
                    EXPECT_NE(strError.find(bTimeLimit ? "stopped" : "instruction budget exceeded"), std::string::npos)
                        << strError;
                }
                EXPECT_EQ(lua_gettop(cSandbox.GetState()), 0);
                cSandbox.SetPoll(nullptr);
                EXPECT_TRUE(cSandbox.RunText("assert(select(2, pcall(error, 'e')) == 'e')", "after.lua", strError))
                    << strError;
                EXPECT_FALSE(cSandbox.IsStopped());
            } // closing the state runs no finalizer of the script's
            EXPECT_LT(elapsed(start), 1.2);
        }

    // Past the memory cap inside a pcall: the memory error passes the pcall and the loop around it.
    CLuaSandbox cSmall(nullptr, CLuaSandbox::eLibrariesAll, size_t(4) << 20);
    std::string strError;
    EXPECT_FALSE(cSmall.RunText("while true do pcall(function() local t = {} for i = 1, 1e8 do t[i] = i end end) end",
                                "fill.lua", strError));
    EXPECT_EQ(strError, "not enough memory");
    EXPECT_TRUE(cSmall.IsStopped());
    EXPECT_EQ(cSmall.GetStopLine(), -1);

    // The stop names the line it was met on, however often it passed a pcall after that.
    CLuaSandbox cSandbox;
    cSandbox.SetInstructionBudget(100000);
    EXPECT_FALSE(cSandbox.RunText("local function spin()\n  while true do end\nend\nwhile true do pcall(spin) end",
                                  "lines.lua", strError));
    EXPECT_EQ(strError, "line 2: instruction budget exceeded");
    EXPECT_EQ(cSandbox.GetStopLine(), 2);
}

// A cap too small for the empty state: nothing opens and nothing runs, each with the memory message. Closing a
// sandbox closes its state, whose own finalizers (set from C, not by a script) then run.
TEST(LuaSandboxTest, ASandboxWithoutAStateRunsNothingAndClosingEndsTheState)
{
    CLuaSandbox cNone(nullptr, CLuaSandbox::eLibrariesAll, 64);
    EXPECT_FALSE(cNone.IsOpen());
    EXPECT_FALSE(cNone.CheckStack(1));
    std::string strError;
    EXPECT_FALSE(cNone.LoadText("x = 1", "none.lua", strError));
    EXPECT_EQ(strError, "not enough memory");
    strError.clear();
    EXPECT_FALSE(cNone.RunText("x = 1", "none.lua", strError));
    EXPECT_EQ(strError, "not enough memory");

    static int s_nFinalized = 0;
    s_nFinalized = 0;
    {
        CLuaSandbox cSandbox;
        lua_State* pState = cSandbox.GetState();
        lua_newuserdatauv(pState, 1, 0);
        lua_createtable(pState, 0, 1);
        lua_pushcfunction(pState, [](lua_State*) {
            ++s_nFinalized;
            return 0;
        });
        lua_setfield(pState, -2, "__gc");
        lua_setmetatable(pState, -2);
        lua_setglobal(pState, "kept");
        EXPECT_EQ(s_nFinalized, 0);
    }
    EXPECT_EQ(s_nFinalized, 1);
}

// pcall, xpcall and setmetatable are the sandbox's own: without a stop they answer as Lua's.
TEST(LuaSandboxTest, ProtectedCallsAndMetatablesKeepLuasMeaning)
{
    const char* const aszChecks[] = {
        "local ok, a, b = pcall(function(x) return x, 2 end, 1); assert(ok == true and a == 1 and b == 2)",
        "assert(select('#', pcall(function() end)) == 1)",
        "local ok, e = pcall(error, 'e'); assert(ok == false and e == 'e')",
        "local ok, e = pcall(error, {7}); assert(not ok and e[1] == 7)",
        "local ok, e = pcall(function() local x = nil; return x.y end); assert(not ok and e:find('index'))",
        "local ok, a, b = pcall(pcall, error, 'x'); assert(ok and a == false and b == 'x')",
        "assert(not pcall(pcall) and not pcall(xpcall, print))",
        "local ok, e = xpcall(error, function(m) return 'got ' .. m end, 'x', 0); assert(not ok and e == 'got x')",
        "local ok, a, b = xpcall(function(x, y) return y, x end, print, 1, 2); assert(ok and a == 2 and b == 1)",
        "local ok, e = xpcall(error, function(m) error('again') end); assert(not ok)",
        "local t = {}; assert(setmetatable(t, {__index = {a = 1}}) == t and t.a == 1)",
        "local t = setmetatable({}, {__index = {a = 1}}); assert(setmetatable(t, nil) == t and t.a == nil)",
        "local t = setmetatable({}, {__metatable = 'locked'}); assert(not pcall(setmetatable, t, {}))",
        "local ok, e = pcall(setmetatable, 1, {}); assert(not ok and e:find(\"bad argument #1 to 'setmetatable'\"))",
        "assert(not pcall(setmetatable, {}, 1))",
        "local ok, e = pcall(setmetatable, {}, {__gc = print}); assert(not ok and e:find('__gc'))",
        // A __gc field set after the metatable marks nothing: that finalizer never runs.
        "local mt = {}; local t = setmetatable({}, mt); mt.__gc = function() ran = true end\n"
        "t = nil; collectgarbage(); collectgarbage(); assert(not ran)",
        "local n = 0; do local x <close> = setmetatable({}, {__close = function() n = n + 1 end}) end; assert(n == 1)",
    };
    CLuaSandbox cSandbox;
    cSandbox.SetInstructionBudget(1000000);
    for (const char* szCheck : aszChecks)
    {
        std::string strError;
        EXPECT_TRUE(cSandbox.RunText(szCheck, "call.lua", strError)) << szCheck << ": " << strError;
    }
}

TEST(LuaSandboxTest, ScriptTextCannotActAsConsoleTags)
{
    const std::string strSafe = MakeConsoleSafeText("done <fatal> <error>x");
    EXPECT_EQ(strSafe.find('<'), std::string::npos);
    EXPECT_NE(strSafe.find("fatal>"), std::string::npos);
    EXPECT_EQ(MakeConsoleSafeText("plain"), "plain");
}

TEST(LuaSandboxTest, RuleScriptStateKeepsItsFunctionsGlobalAndPrelude)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    CRuleScript script(nullptr);
    lua_State* pState = script.m_pLuaState;
    ASSERT_NE(pState, nullptr);
    int nCount = 0;
    const char* const* aszNames = CRuleScript::GetFunctionNames(nCount);
    ASSERT_EQ(nCount, 23);
    for (int i = 0; i < nCount; ++i)
    {
        lua_getglobal(pState, aszNames[i]);
        EXPECT_TRUE(lua_isfunction(pState, -1)) << aszNames[i];
        lua_pop(pState, 1);
    }
    lua_getglobal(pState, "CRuleScript");
    EXPECT_EQ(lua_touserdata(pState, -1), &script);
    lua_pop(pState, 1);
    EXPECT_EQ(CLuaSandbox::GetOwner(pState), &script);
    std::string strError;
    EXPECT_TRUE(script.m_pSandbox->RunText("assert(math.clamp(5, 0, 1) == 1 and math.round(1.5) == 2)\n"
                                           "assert(lerp_curve_to_curve ~= nil and utf8 == nil and io == nil)",
                                           "check.lua", strError))
        << strError;
}

TEST(LuaSandboxTest, RuleScriptRunsItsTextAndKeepsErrorsReworded)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope{sysApp};
    CRuleScript script(nullptr);
    // Runs the whole text each time; globals live on between runs; an empty text or a disabled script runs nothing.
    script.Run();
    script.m_strScript = "runs = (runs or 0) + 1";
    script.Run();
    script.Run();
    script.m_bEnabled = false;
    script.Run();
    lua_getglobal(script.m_pLuaState, "runs");
    EXPECT_EQ(lua_tointeger(script.m_pLuaState, -1), 2);
    lua_pop(script.m_pLuaState, 1);
    EXPECT_TRUE(script.m_setMessages.empty());

    script.m_bEnabled = true;
    script.m_strScript = "local a = 1\nerror('boom')";
    script.Run();
    script.m_strScript = "x = = 1";
    script.Run();
    script.m_strScript = "error('plain', 0)";
    script.Run();
    script.Run();
    const std::set<std::string> setExpected = {"line 2:  boom", "line 1:  unexpected symbol near '='", "plain"};
    EXPECT_EQ(script.m_setMessages, setExpected);
    EXPECT_FALSE(script.m_bRunning);

    for (const auto& [szError, szReworded] :
         {std::pair{"[string \"\"]:3: text", "line 3:  text"}, std::pair{"no colon", "no colon"},
          std::pair{"a:b", "line b"}, std::pair{"a:1:", "line 1:"}, std::pair{"a:1:x", "line 1:x "},
          std::pair{"a:b:cd", "line b:c d"}})
        EXPECT_EQ(CRuleScript::RewordError(szError), szReworded) << szError;
}

TEST(LuaSandboxTest, OnlyTheSandboxOpensALuaState)
{
    const QString strRoot = QStringLiteral(GROVANITH_TEST_DATA_DIR "/../..");
    QStringList listOpeners;
    for (const char* szFolder : {"/_core/source", "/_modeler/source", "/_platform"})
    {
        QDirIterator it(strRoot + szFolder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString strPath = it.next();
            QFile file(strPath);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
            const QByteArray aText = file.readAll();
            if (aText.contains("luaL_newstate") || aText.contains("lua_newstate") || aText.contains("luaL_openlibs"))
                listOpeners << QFileInfo(strPath).fileName();
        }
    }
    EXPECT_EQ(listOpeners, QStringList{"LuaSandbox.cpp"});
}
} // namespace LuaSandboxTests
