#pragma once
// CLuaSandbox: the one place that opens a Lua state. Scripts come with model files and export settings, so a
// state only gets the base library (without dofile and loadfile, and with a load that takes text chunks only),
// math, string, table and utf8; never io, os, package or debug. Its memory is capped (Lua then reports "not
// enough memory" like any error), chunks are loaded as text under a name the caller gives (so messages name
// file and line), and a count hook stops a protected call that exceeds its instruction budget or that the poll
// asks to stop, with an error naming the line. Lua is built as C++: an error raised in a C++ callback unwinds
// its frames and runs their destructors. The string library's pattern functions are the sandbox's own, whose
// matching steps count as instructions: Lua's matcher runs where no hook fires, and its backtracking can run
// for ever.
//
// A stop is final for the call it ends: past the budget, the poll's stop or the memory cap, the hook fires before
// every instruction and raises the stop again, and the script's pcall and xpcall pass the stop on (without
// calling a message handler), so no loop around a pcall, message handler or __close method runs on. An error
// that pcall or xpcall catches counts as a thousand instructions. A metatable with __gc is refused: Lua runs
// finalizers with hooks off, also when the state closes, where no budget or time limit could end them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct lua_State;

class CLuaSandbox
{
    public:
        static constexpr size_t c_nDefaultMemoryCap = size_t(256) << 20;
        // The libraries a state may get besides the base library.
        enum ELibrary : uint32_t
        {
            eLibraryMath = 1,
            eLibraryString = 2,
            eLibraryTable = 4,
            eLibraryUtf8 = 8,
            eLibrariesAll = 15,
        };

        // Opens a state for the owner (kept in the registry, see GetOwner) with the base library and the
        // chosen ones; IsOpen is false when even the empty state did not fit.
        explicit CLuaSandbox(void* pOwner = nullptr, uint32_t uiLibraries = eLibrariesAll,
                             size_t nMemoryCap = c_nDefaultMemoryCap);
        ~CLuaSandbox();
        CLuaSandbox(const CLuaSandbox&) = delete;
        CLuaSandbox& operator=(const CLuaSandbox&) = delete;

        bool IsOpen() const { return m_pState != nullptr; }
        lua_State* GetState() const { return m_pState; }
        // The sandbox of a state it opened, and the owner it was opened for.
        static CLuaSandbox* FromState(lua_State* pState);
        static void* GetOwner(lua_State* pState);

        // Instructions one protected call may run (counted in steps of 1,000); 0 for no limit.
        void SetInstructionBudget(uint64_t nInstructions) { m_nBudget = nInstructions; }
        // Asked every 1,000 instructions; true stops the running call with an error.
        void SetPoll(std::function<bool()> fnPoll) { m_fnPoll = std::move(fnPoll); }

        // Compiles a text chunk under the name (messages read "name:line: ...") and leaves its function on the
        // stack; false with the message when it does not compile (nothing left on the stack).
        bool LoadText(const std::string& strChunk, const std::string& strChunkName, std::string& strError);
        // Loads the chunk and runs it without arguments or results.
        bool RunText(const std::string& strChunk, const std::string& strChunkName, std::string& strError);
        // Calls the function below its nArgs arguments in protected mode with the budget; false with the
        // error text (the error value is popped) when it fails.
        bool Call(int nArgs, int nResults, std::string& strError);
        // Pushes the global of the name as the globals table holds it, no metamethod consulted: callers look a
        // script's entry function up outside a protected call, where an __index of the script's that raised an
        // error would end the program.
        static void PushRawGlobal(lua_State* pState, const char* szName);
        // Room for nExtra more values on the stack; false when the stack cannot grow.
        bool CheckStack(int nExtra);
        // Counts work done inside a library function as nInstructions instructions of the running call; past
        // the budget, or when the poll asks to stop, raises the error the count hook raises.
        void ChargeInstructions(lua_State* pState, uint64_t nInstructions);
        // Whether the last call was stopped (budget, poll or memory cap), and the script line it stopped at (-1
        // when not known, as for a memory stop).
        bool IsStopped() const { return m_bStopped; }
        int GetStopLine() const { return m_nStopLine; }

    private:
        static void* Allocate(void* pUser, void* pBlock, size_t nOldSize, size_t nNewSize);
        static void CountHook(lua_State* pState, struct lua_Debug* pDebug);
        // Why the running call must stop after nInstructions more (null: it goes on).
        const char* CountInstructions(uint64_t nInstructions);
        // Marks the running call stopped with the message; the first stop's message stays.
        void Stop(std::string strMessage, int nLine);
        void StopForMemory();
        // Raises the stop's error in the running call, and makes the hook raise it before every instruction.
        [[noreturn]] void RaiseStop(lua_State* pState);
        // The base library's pcall and xpcall and a message handler around xpcall's, which let a stop through;
        // setmetatable without __gc.
        static int GuardedPcall(lua_State* pState);
        static int GuardedXpcall(lua_State* pState);
        static int GuardedMessageHandler(lua_State* pState);
        static int FinishGuardedCall(lua_State* pState, int nStatus, int nExtra);
        static int SetMetatableWithoutFinalizer(lua_State* pState);
        // string.find, match, gmatch and gsub become the bounded ones (LuaSandboxPatterns.cpp).
        static void ReplacePatternFunctions(lua_State* pState);
        void OpenLibraries(uint32_t uiLibraries);

        lua_State* m_pState = nullptr;
        size_t m_nMemoryCap = 0;
        size_t m_nMemoryUsed = 0;
        uint64_t m_nBudget = 0;
        uint64_t m_nExecuted = 0;
        std::function<bool()> m_fnPoll;
        bool m_bStopped = false;
        bool m_bStoppedByMemory = false; // raised again as Lua's own memory error
        int m_nStopLine = -1;
        std::string m_strStop;
};

// Script-supplied text for the console, whose markup tags act wherever they appear ("<fatal>" ends a batch
// run): every "<" becomes the look-alike U+2039, so nothing a script prints reads as a tag.
std::string MakeConsoleSafeText(const std::string& strText);
