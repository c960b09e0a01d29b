// The benchmark's runs of the program as a child process: the peak memory they report is the child's own.
#include "ProgramRuns.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <string>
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
} // namespace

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
