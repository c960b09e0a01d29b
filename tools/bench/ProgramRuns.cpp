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
// What the launcher sends back for one run.
struct SLaunchResult
{
        double m_dWall = 0.0;
        double m_dCpu = 0.0;
        int64_t m_nMaxRssKb = 0;
        int32_t m_nStarted = 0;
        int32_t m_nStatus = 0;
};

// The launcher's end of the pipes as the benchmark sees them; -1 while there is none.
int g_nRequestFd = -1;
int g_nResultFd = -1;
pid_t g_nLauncherPid = -1;

bool WriteAll(int nFd, const void* pData, size_t nBytes)
{
    const auto* p = static_cast<const char*>(pData);
    while (nBytes > 0)
    {
        const ssize_t n = write(nFd, p, nBytes);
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
        const ssize_t n = read(nFd, p, nBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nBytes -= size_t(n);
    }
    return true;
}

bool WriteString(int nFd, const std::string& str)
{
    const uint32_t uiSize = uint32_t(str.size());
    return WriteAll(nFd, &uiSize, sizeof(uiSize)) && WriteAll(nFd, str.data(), str.size());
}

bool ReadString(int nFd, std::string& str)
{
    uint32_t uiSize = 0;
    if (!ReadAll(nFd, &uiSize, sizeof(uiSize)))
        return false;
    str.resize(uiSize);
    return uiSize == 0 || ReadAll(nFd, str.data(), uiSize);
}

// Forks and execs the program (output to /dev/null) and waits for it: the child's rusage covers every thread it
// ran and its peak, which starts at the size of the process that forked it.
SLaunchResult ForkAndWait(const std::vector<std::string>& vecArgv)
{
    SLaunchResult sResult;
    std::vector<char*> vecPointers;
    for (const std::string& str : vecArgv)
        vecPointers.push_back(const_cast<char*>(str.c_str()));
    vecPointers.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t nPid = fork();
    if (nPid < 0)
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
    int nStatus = 0;
    pid_t nWaited = -1;
    do
        nWaited = wait4(nPid, &nStatus, 0, &sUsage);
    while (nWaited < 0 && errno == EINTR);
    if (nWaited != nPid)
        return sResult;
    sResult.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sResult.m_dCpu = double(sUsage.ru_utime.tv_sec + sUsage.ru_stime.tv_sec) +
                     double(sUsage.ru_utime.tv_usec + sUsage.ru_stime.tv_usec) * 1e-6;
    sResult.m_nMaxRssKb = sUsage.ru_maxrss; // kilobytes on Linux
    sResult.m_nStarted = 1;
    sResult.m_nStatus = nStatus;
    return sResult;
}

// The launcher's loop: one request (argument count, then the arguments) at a time, one result back; it ends when
// the benchmark closes its end.
[[noreturn]] void RunLauncher(int nRequests, int nResults)
{
    for (;;)
    {
        uint32_t uiCount = 0;
        if (!ReadAll(nRequests, &uiCount, sizeof(uiCount)))
            _exit(0);
        std::vector<std::string> vecArgv(uiCount);
        for (std::string& str : vecArgv)
            if (!ReadString(nRequests, str))
                _exit(0);
        const SLaunchResult sResult = vecArgv.empty() ? SLaunchResult() : ForkAndWait(vecArgv);
        if (!WriteAll(nResults, &sResult, sizeof(sResult)))
            _exit(0);
    }
}

void StopLauncher()
{
    if (g_nLauncherPid <= 0)
        return;
    close(g_nRequestFd);
    close(g_nResultFd);
    g_nRequestFd = g_nResultFd = -1;
    waitpid(g_nLauncherPid, nullptr, 0);
    g_nLauncherPid = -1;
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

void StartProgramLauncher()
{
    if (g_nLauncherPid > 0)
        return;
    int anRequests[2];
    int anResults[2];
    if (pipe2(anRequests, O_CLOEXEC) != 0)
        return;
    if (pipe2(anResults, O_CLOEXEC) != 0)
    {
        close(anRequests[0]);
        close(anRequests[1]);
        return;
    }
    const pid_t nPid = fork();
    if (nPid == 0)
    {
        close(anRequests[1]);
        close(anResults[0]);
        RunLauncher(anRequests[0], anResults[1]);
    }
    close(anRequests[0]);
    close(anResults[1]);
    if (nPid < 0)
    {
        close(anRequests[1]);
        close(anResults[0]);
        return;
    }
    // A launcher that is gone shows as a broken pipe: the run then forks from here instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    g_nRequestFd = anRequests[1];
    g_nResultFd = anResults[0];
    g_nLauncherPid = nPid;
    std::atexit(StopLauncher);
}

SProgramRun RunProgram(const std::string& strProgram, const std::vector<std::string>& vecArguments)
{
    std::vector<std::string> vecArgv{strProgram};
    vecArgv.insert(vecArgv.end(), vecArguments.begin(), vecArguments.end());
    if (g_nLauncherPid > 0)
    {
        const uint32_t uiCount = uint32_t(vecArgv.size());
        bool bSent = WriteAll(g_nRequestFd, &uiCount, sizeof(uiCount));
        for (size_t i = 0; bSent && i < vecArgv.size(); ++i)
            bSent = WriteString(g_nRequestFd, vecArgv[i]);
        SLaunchResult sResult;
        if (bSent && ReadAll(g_nResultFd, &sResult, sizeof(sResult)))
            return ToProgramRun(sResult);
        StopLauncher();
    }
    return ToProgramRun(ForkAndWait(vecArgv));
}
