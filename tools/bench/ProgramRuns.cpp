#include "ProgramRuns.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

SProgramRun RunProgram(const std::string& strProgram, const std::vector<std::string>& vecArguments)
{
    SProgramRun sRun;
    std::vector<char*> vecArgv;
    vecArgv.push_back(const_cast<char*>(strProgram.c_str()));
    for (const std::string& strArgument : vecArguments)
        vecArgv.push_back(const_cast<char*>(strArgument.c_str()));
    vecArgv.push_back(nullptr);
    posix_spawn_file_actions_t sActions;
    posix_spawn_file_actions_init(&sActions);
    posix_spawn_file_actions_addopen(&sActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&sActions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t nPid = 0;
    const int nSpawned = posix_spawn(&nPid, strProgram.c_str(), &sActions, nullptr, vecArgv.data(), environ);
    posix_spawn_file_actions_destroy(&sActions);
    if (nSpawned != 0)
        return sRun;
    int nStatus = 0;
    rusage sUsage{};
    if (wait4(nPid, &nStatus, 0, &sUsage) != nPid)
        return sRun;
    sRun.m_dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sRun.m_dCpu = double(sUsage.ru_utime.tv_sec + sUsage.ru_stime.tv_sec) +
                  double(sUsage.ru_utime.tv_usec + sUsage.ru_stime.tv_usec) * 1e-6;
    sRun.m_dPeakBytes = double(sUsage.ru_maxrss) * 1024.0; // kilobytes on Linux
    sRun.m_bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    return sRun;
}
