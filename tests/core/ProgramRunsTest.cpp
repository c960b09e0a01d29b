// The benchmark's runs of the program as a child process: the peak memory they report is the child's own.
#include "ProgramRuns.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string strLine; std::getline(status, strLine);)
        if (strLine.rfind("VmRSS:", 0) == 0)
            return std::stod(strLine.substr(6)) * 1024.0;
    return 0.0;
}

// Fresh pages from the kernel, written so that they are resident: the heap (a sanitizer's above all) may hand back
// memory that earlier tests freed and that still counts as resident, so a vector would not grow the process by its
// size.
class CResidentBlock
{
    public:
        explicit CResidentBlock(size_t nBytes) : m_nBytes(nBytes)
        {
            m_pData = mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m_pData == MAP_FAILED)
                m_pData = nullptr;
            else
                std::memset(m_pData, 1, nBytes);
        }
        ~CResidentBlock()
        {
            if (m_pData != nullptr)
                munmap(m_pData, m_nBytes);
        }
        CResidentBlock(const CResidentBlock&) = delete;
        CResidentBlock& operator=(const CResidentBlock&) = delete;
        char Last() const { return m_pData != nullptr ? static_cast<const char*>(m_pData)[m_nBytes - 1] : 0; }

    private:
        void* m_pData = nullptr;
        size_t m_nBytes = 0;
};

// The calls of the runs as a busy or failing system gives them. Choppy: every other read and write interrupted,
// the rest moving one byte. Armed: the next read (or write) fails once with the given answer, and any further one
// fails too, so that a loop that wrongly goes on ends and shows in the count. Forks are counted (those of this
// process, not the launcher's) and can fail; the first wait can answer early.
struct SCallScript
{
        bool bChoppy = false;
        bool bInterrupt = false;
        bool bArmRead = false;
        bool bArmWrite = false;
        ssize_t nArmedAnswer = 0;
        int nArmedErrno = 0;
        int nCallsSinceArmed = 0;
        int nForks = 0;
        int nForkFailures = 0;
        bool bEarlyWait = false;
        pid_t nEarlyWait = 0;
        int nWaits = 0;
        int nTransfers = 0;
};
SCallScript g_sScript;

ssize_t ScriptedTransfer(bool bArmed, size_t nBytes, ssize_t (*pfnTransfer)(size_t, void*), void* pContext)
{
    ++g_sScript.nTransfers;
    if (bArmed)
    {
        const int nCall = ++g_sScript.nCallsSinceArmed;
        errno = nCall == 1 ? g_sScript.nArmedErrno : EIO;
        return nCall == 1 ? g_sScript.nArmedAnswer : (nCall == 2 ? -1 : 0);
    }
    if (g_sScript.bChoppy)
    {
        g_sScript.bInterrupt = !g_sScript.bInterrupt;
        if (g_sScript.bInterrupt)
        {
            errno = EINTR;
            return -1;
        }
        nBytes = std::min<size_t>(nBytes, 1);
    }
    return pfnTransfer(nBytes, pContext);
}

struct STransfer
{
        int nFd;
        void* pData;
        const void* pConstData;
};

ssize_t ScriptedRead(int nFd, void* pData, size_t nBytes)
{
    STransfer sTransfer{nFd, pData, nullptr};
    return ScriptedTransfer(
        g_sScript.bArmRead, nBytes,
        [](size_t n, void* p) {
            const auto* pTransfer = static_cast<STransfer*>(p);
            return read(pTransfer->nFd, pTransfer->pData, n);
        },
        &sTransfer);
}

ssize_t ScriptedWrite(int nFd, const void* pData, size_t nBytes)
{
    STransfer sTransfer{nFd, nullptr, pData};
    return ScriptedTransfer(
        g_sScript.bArmWrite, nBytes,
        [](size_t n, void* p) {
            const auto* pTransfer = static_cast<STransfer*>(p);
            return write(pTransfer->nFd, pTransfer->pConstData, n);
        },
        &sTransfer);
}

pid_t ScriptedFork()
{
    ++g_sScript.nForks;
    if (g_sScript.nForkFailures > 0)
    {
        --g_sScript.nForkFailures;
        errno = EAGAIN;
        return -1;
    }
    return fork();
}

pid_t ScriptedWait(pid_t nPid, int* pStatus, int nOptions, rusage* pUsage)
{
    if (++g_sScript.nWaits == 1 && g_sScript.bEarlyWait)
    {
        errno = EINTR;
        return g_sScript.nEarlyWait;
    }
    return wait4(nPid, pStatus, nOptions, pUsage);
}

class CScriptedCalls
{
    public:
        CScriptedCalls() : m_sSaved(ProgramRunCalls())
        {
            g_sScript = {};
            ProgramRunCalls() = {ScriptedRead, ScriptedWrite, ScriptedFork, ScriptedWait};
        }
        ~CScriptedCalls() { ProgramRunCalls() = m_sSaved; }
        CScriptedCalls(const CScriptedCalls&) = delete;
        CScriptedCalls& operator=(const CScriptedCalls&) = delete;

    private:
        SProgramRunCalls m_sSaved;
};

// The descriptors open now (the listing's own among them, every time).
size_t OpenFdCount()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}
} // namespace

// These run before any test starts the launcher: the runs fork from this process.
TEST(ProgramRunsTest, WithoutALauncherARunForksHereWaitsThroughInterruptionsAndTellsFailures)
{
    const CScriptedCalls calls;
    // A wait interrupted is waited again; a wait that answers no child is not a finished run.
    for (const pid_t nEarly : {pid_t(-1), pid_t(0)})
    {
        SCOPED_TRACE(nEarly);
        g_sScript.bEarlyWait = true;
        g_sScript.nEarlyWait = nEarly;
        g_sScript.nWaits = 0;
        EXPECT_EQ(RunProgram("/bin/true", {}).m_bOk, nEarly < 0);
        EXPECT_EQ(g_sScript.nWaits, nEarly < 0 ? 2 : 1);
        if (nEarly == 0)
            while (waitpid(-1, nullptr, 0) > 0) // the child the run gave up on
                ;
    }
    g_sScript.bEarlyWait = false;

    // A fork that fails is a failed run, with nothing to wait for.
    g_sScript.nWaits = 0;
    g_sScript.nForkFailures = 1;
    EXPECT_FALSE(RunProgram("/bin/true", {}).m_bOk);
    EXPECT_EQ(g_sScript.nWaits, 0);

    // With the input closed, /dev/null becomes the child's descriptor 0: its output still goes there.
    std::FILE* pCapture = std::tmpfile();
    ASSERT_NE(pCapture, nullptr);
    const int nOutput = dup(STDOUT_FILENO);
    const int nInput = dup(STDIN_FILENO);
    std::fflush(stdout);
    dup2(fileno(pCapture), STDOUT_FILENO);
    close(STDIN_FILENO);
    const SProgramRun sEcho = RunProgram("/bin/echo", {"seen"});
    dup2(nInput, STDIN_FILENO);
    dup2(nOutput, STDOUT_FILENO);
    close(nInput);
    close(nOutput);
    EXPECT_TRUE(sEcho.m_bOk);
    std::fseek(pCapture, 0, SEEK_END);
    EXPECT_EQ(std::ftell(pCapture), 0) << "the child wrote to the caller's output";
    std::fclose(pCapture);
    EXPECT_EQ(g_sScript.nTransfers, 0) << "no launcher was asked";
}

TEST(ProgramRunsTest, ALauncherThatCannotStartLeavesNothingOpenAndTheRunsForkHere)
{
    const CScriptedCalls calls;
    const size_t nOpen = OpenFdCount();
    // Descriptors for neither pipe, for the first only, and a fork that fails.
    const int nSecond = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int nThird = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(nSecond);
    close(nThird);
    ASSERT_EQ(nThird, nSecond + 1) << "two free descriptors in a row";
    rlimit sLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &sLimit), 0);
    const rlimit sOld = sLimit;
    for (const int nCase : {0, 1, 2})
    {
        SCOPED_TRACE(nCase);
        g_sScript.nForks = 0;
        g_sScript.nForkFailures = nCase == 2 ? 1 : 0;
        if (nCase < 2)
        {
            sLimit.rlim_cur = rlim_t(nCase == 0 ? nSecond : nSecond + 2);
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &sLimit), 0);
        }
        StartProgramLauncher();
        setrlimit(RLIMIT_NOFILE, &sOld);
        EXPECT_EQ(g_sScript.nForks, nCase == 2 ? 1 : 0);
        EXPECT_EQ(OpenFdCount(), nOpen) << "a pipe is left open";
        EXPECT_TRUE(RunProgram("/bin/true", {}).m_bOk);
        EXPECT_EQ(g_sScript.nForks, nCase == 2 ? 2 : 1) << "the run forked here, not in a launcher";
    }
}

// Through the launcher, over pipes that move a byte at a time between interruptions: every argument arrives (an
// empty one too) and the result comes back whole. A request or a result that cannot pass ends the launcher after
// the one failing call, and the run forks here instead.
TEST(ProgramRunsTest, TheLauncherCarriesEveryByteAndARunItCannotTakeForksHere)
{
    const CScriptedCalls calls;
    g_sScript.bChoppy = true;
    StartProgramLauncher();
    const int nForksBefore = g_sScript.nForks;
    const SProgramRun sRun = RunProgram(
        "/bin/sh", {"-c", "test $# = 3 && test \"$1$2\" = ab && test -z \"$3\" && sleep 0.05", "sh", "a", "b", ""});
    EXPECT_TRUE(sRun.m_bOk);
    EXPECT_GE(sRun.m_dWall, 0.05);
    EXPECT_GT(sRun.m_dPeakBytes, 0.0);
    EXPECT_EQ(g_sScript.nForks, nForksBefore) << "the run came from the launcher";
    EXPECT_FALSE(RunProgram("/bin/sh", {"-c", "exit 3"}).m_bOk);
    g_sScript.bChoppy = false;

    struct SFailure
    {
            const char* szName;
            bool bWrite;
            ssize_t nAnswer;
            int nErrno;
    };
    for (const SFailure& sFailure :
         {SFailure{"request moves nothing", true, 0, EINTR}, SFailure{"request fails", true, -1, EIO},
          SFailure{"result moves nothing", false, 0, EINTR}, SFailure{"result fails", false, -1, EIO}})
    {
        SCOPED_TRACE(sFailure.szName);
        StartProgramLauncher();
        const int nForks = g_sScript.nForks;
        g_sScript.nCallsSinceArmed = 0;
        g_sScript.nArmedAnswer = sFailure.nAnswer;
        g_sScript.nArmedErrno = sFailure.nErrno;
        (sFailure.bWrite ? g_sScript.bArmWrite : g_sScript.bArmRead) = true;
        EXPECT_TRUE(RunProgram("/bin/true", {}).m_bOk);
        g_sScript.bArmWrite = g_sScript.bArmRead = false;
        EXPECT_EQ(g_sScript.nCallsSinceArmed, 1);
        EXPECT_EQ(g_sScript.nForks, nForks + 1) << "the run forked here";
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the launcher that was given up is waited for";
        EXPECT_EQ(errno, ECHILD);
    }
}

// The kernel keeps a process's high-water mark across exec, and a child forked from a big process starts at its
// size: a run reported the caller's peak instead of the program's. The children come from the launcher forked
// while the caller was small, so a tiny program shows a tiny peak after the caller grew by 400 MB, a program that
// takes 200 MB shows those, and the exit status and a missing program tell a failed run.
TEST(ProgramRunsTest, APeakIsTheProgramsOwnNotTheCallers)
{
    const double dBefore = ResidentBytes();
    StartProgramLauncher();
    const CResidentBlock grown(size_t(400) << 20);
    ASSERT_GT(ResidentBytes(), dBefore + 350e6);

    const SProgramRun sTiny = RunProgram("/bin/true", {});
    EXPECT_TRUE(sTiny.m_bOk);
    EXPECT_GT(sTiny.m_dPeakBytes, 0.0);
    EXPECT_LT(sTiny.m_dPeakBytes, dBefore + 100e6);

    const SProgramRun sBig = RunProgram("/bin/dd", {"if=/dev/zero", "of=/dev/null", "bs=200M", "count=1"});
    EXPECT_TRUE(sBig.m_bOk);
    EXPECT_GT(sBig.m_dPeakBytes, 200e6);
    EXPECT_LT(sBig.m_dPeakBytes, dBefore + 300e6);
    EXPECT_GE(sBig.m_dWall, 0.0);

    // Wall and CPU are the child's: a sleep's wall, and the system time of a copy that the kernel does.
    const SProgramRun sSleep = RunProgram("/bin/sleep", {"0.2"});
    EXPECT_TRUE(sSleep.m_bOk);
    EXPECT_GE(sSleep.m_dWall, 0.2);
    const SProgramRun sCopy = RunProgram("/bin/dd", {"if=/dev/zero", "of=/dev/null", "bs=1M", "count=2000"});
    EXPECT_TRUE(sCopy.m_bOk);
    EXPECT_GT(sCopy.m_dCpu, 0.02);
    EXPECT_LE(sCopy.m_dCpu, sCopy.m_dWall + 0.05);
    // A one-letter argument goes through the launcher as any other: the next run still comes from it.
    EXPECT_TRUE(RunProgram("/bin/echo", {"x"}).m_bOk);
    EXPECT_LT(RunProgram("/bin/true", {}).m_dPeakBytes, dBefore + 100e6);

    EXPECT_FALSE(RunProgram("/bin/false", {}).m_bOk);
    EXPECT_FALSE(RunProgram("/nonexistent/program", {}).m_bOk);
    EXPECT_EQ(grown.Last(), 1);
}
