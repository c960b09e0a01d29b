#include "ProgramRuns.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace
{
// What the launcher sends back for one run; all zero (SLaunchResult{}) for a run that did not start.
struct SLaunchResult
{
        double m_dWall;
        double m_dCpu;
        int64_t m_nMaxRssKb;
        int32_t m_nStarted;
        int32_t m_nStatus;
};

// The launcher as the benchmark sees it: its process and its ends of the pipes, all zero while there is none.
struct SLauncher
{
        pid_t m_nPid;
        int m_nRequestFd;
        int m_nResultFd;
};
SLauncher g_sLauncher;

bool WriteAll(int nFd, const void* pData, size_t nBytes)
{
    const auto* p = static_cast<const char*>(pData);
    while (nBytes > 0)
    {
        const ssize_t n = ProgramRunCalls().pfnWrite(nFd, p, nBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nBytes -= size_t(n);
    }
    return true;
}

bool ReadAll(int nFd, void* pData, size_t nBytes)
{
    auto* p = static_cast<char*>(pData);
    while (nBytes > 0)
    {
        const ssize_t n = ProgramRunCalls().pfnRead(nFd, p, nBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nBytes -= size_t(n);
    }
    return true;
}

// Forks and execs the program (output to /dev/null) and waits for it: the child's rusage covers every thread it
// ran and its peak, which starts at the size of the process that forked it.
SLaunchResult ForkAndWait(const std::vector<std::string>& vecArgv)
{
    SLaunchResult sResult{};
    std::vector<char*> vecPointers;
    for (const std::string& str : vecArgv)
        vecPointers.push_back(const_cast<char*>(str.c_str()));
    vecPointers.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = ProgramRunCalls().pfnFork();
    if (nPid == -1)
        return sResult;
    if (nPid == 0)
    {
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0)
        {
            dup2(nNull, STDOUT_FILENO);
            dup2(nNull, STDERR_FILENO);
        }
        execv(vecPointers[0], vecPointers.data());
        _exit(127);
    }
    rusage sUsage{};
    int nStatus{};
    pid_t nWaited;
    do
        nWaited = ProgramRunCalls().pfnWait(nPid, &nStatus, 0, &sUsage);
    while (nWaited < 0 && errno == EINTR);
    if (nWaited != nPid)
        return sResult;
    sResult.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto fnSeconds = [](const timeval& sTime) { return double(sTime.tv_sec) + double(sTime.tv_usec) * 1e-6; };
    sResult.m_dCpu = fnSeconds(sUsage.ru_utime) + fnSeconds(sUsage.ru_stime);
    sResult.m_nMaxRssKb = sUsage.ru_maxrss; // kilobytes on Linux
    sResult.m_nStarted = 1;
    sResult.m_nStatus = nStatus;
    return sResult;
}

// The launcher's loop: one request (its size, then the arguments, each ending in a zero byte) at a time, one
// result back; it ends when the benchmark closes its end.
[[noreturn]] void RunLauncher(int nRequests, int nResults)
{
    for (;;)
    {
        uint32_t uiSize{};
        if (!ReadAll(nRequests, &uiSize, sizeof(uiSize)))
            break;
        std::string strRequest(uiSize, '\0');
        if (!ReadAll(nRequests, strRequest.data(), uiSize))
            break;
        std::vector<std::string> vecArgv;
        for (size_t nStart = 0; nStart < strRequest.size(); nStart += vecArgv.back().size() + 1)
            vecArgv.emplace_back(strRequest.c_str() + nStart);
        const SLaunchResult sResult = vecArgv.empty() ? SLaunchResult{} : ForkAndWait(vecArgv);
        if (!WriteAll(nResults, &sResult, sizeof(sResult)))
            break;
    }
    _exit(EXIT_SUCCESS);
}

// Closing its request pipe ends the launcher. At the benchmark's exit the kernel closes the pipes, and so ends it,
// without this.
void StopLauncher()
{
    close(g_sLauncher.m_nRequestFd);
    close(g_sLauncher.m_nResultFd);
    waitpid(g_sLauncher.m_nPid, nullptr, 0);
    g_sLauncher = SLauncher{};
}

SProgramRun ToProgramRun(const SLaunchResult& sResult)
{
    SProgramRun sRun;
    if (sResult.m_nStarted == 0)
        return sRun;
    sRun.m_dWall = sResult.m_dWall;
    sRun.m_dCpu = sResult.m_dCpu;
    sRun.m_dPeakBytes = double(sResult.m_nMaxRssKb) * 1024.0;
    sRun.m_bOk = WIFEXITED(sResult.m_nStatus) && WEXITSTATUS(sResult.m_nStatus) == 0;
    return sRun;
}
} // namespace

SProgramRunCalls& ProgramRunCalls()
{
    static SProgramRunCalls s_sCalls{read, write, fork, wait4};
    return s_sCalls;
}

void StartProgramLauncher()
{
    if (g_sLauncher.m_nPid != 0)
        return;
    // Both pipes in one array: the requests' read and write ends, then the results'.
    int anFds[4];
    if (pipe2(anFds, O_CLOEXEC) != 0)
        return;
    if (pipe2(anFds + 2, O_CLOEXEC) != 0)
    {
        close(anFds[0]);
        close(anFds[1]);
        return;
    }
    const pid_t nPid = ProgramRunCalls().pfnFork();
    if (nPid == 0)
    {
        close(anFds[1]);
        close(anFds[2]);
        RunLauncher(anFds[0], anFds[3]);
    }
    close(anFds[0]);
    close(anFds[3]);
    if (nPid == -1)
    {
        close(anFds[1]);
        close(anFds[2]);
        return;
    }
    // A launcher that is gone shows as a broken pipe: the run then forks from here instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    g_sLauncher = SLauncher{nPid, anFds[1], anFds[2]};
}

SProgramRun RunProgram(const std::string& strProgram, const std::vector<std::string>& vecArguments)
{
    std::vector<std::string> vecArgv{strProgram};
    vecArgv.insert(vecArgv.end(), vecArguments.begin(), vecArguments.end());
    if (g_sLauncher.m_nPid != 0)
    {
        std::string strRequest;
        for (const std::string& str : vecArgv)
        {
            strRequest += str;
            strRequest += '\0';
        }
        const uint32_t uiSize = uint32_t(strRequest.size());
        SLaunchResult sResult{};
        if (WriteAll(g_sLauncher.m_nRequestFd, &uiSize, sizeof(uiSize)) &&
            WriteAll(g_sLauncher.m_nRequestFd, strRequest.data(), uiSize) &&
            ReadAll(g_sLauncher.m_nResultFd, &sResult, sizeof(sResult)))
            return ToProgramRun(sResult);
        StopLauncher();
    }
    return ToProgramRun(ForkAndWait(vecArgv));
}
