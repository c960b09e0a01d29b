#pragma once
// The program as users run it: one command line run as a child process, with its wall time, the CPU time of all
// its threads and its peak resident memory (from the kernel's accounting of the finished child).
#include <string>
#include <vector>

struct SProgramRun
{
        double m_dWall = 0.0;
        double m_dCpu = 0.0;
        double m_dPeakBytes = 0.0;
        bool m_bOk = false; // started, ended normally with exit code 0
};

// Runs the program with the arguments, its output sent to /dev/null, and waits for it.
SProgramRun RunProgram(const std::string& strProgram, const std::vector<std::string>& vecArguments);
