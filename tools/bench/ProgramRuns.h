#pragma once
// The program as users run it: one command line run as a child process, with its wall time, the CPU time of all
// its threads and its peak resident memory (from the kernel's accounting of the finished child).
//
// The peak is the program's own only when the child starts small: the kernel carries a process's high-water mark
// across exec, and a child made by posix_spawn (or forked from a big process) starts at the benchmark's own peak or
// size. So the children come from a launcher forked at the benchmark's start, while it is still a few megabytes.
#include <string>
#include <sys/types.h>
#include <vector>

struct rusage;

struct SProgramRun
{
        double m_dWall = 0.0;
        double m_dCpu = 0.0;
        double m_dPeakBytes = 0.0;
        bool m_bOk = false; // started, ended normally with exit code 0
};

// Forks the launcher that starts every later RunProgram child; call it early in main, before the process grows
// and before any thread starts. Without it (or when it is gone) RunProgram forks from the calling process.
void StartProgramLauncher();

// Runs the program with the arguments, its output sent to /dev/null, and waits for it.
SProgramRun RunProgram(const std::string& strProgram, const std::vector<std::string>& vecArguments);

// The system calls the runs go through; tests put in ones that give the short, interrupted and failed calls that
// pipes and waits hardly ever give. The launcher, forked from this process, keeps the ones set before it started.
struct SProgramRunCalls
{
        ssize_t (*pfnRead)(int nFd, void* pData, size_t nBytes);
        ssize_t (*pfnWrite)(int nFd, const void* pData, size_t nBytes);
        pid_t (*pfnFork)();
        pid_t (*pfnWait)(pid_t nPid, int* pStatus, int nOptions, rusage* pUsage);
};
SProgramRunCalls& ProgramRunCalls();
