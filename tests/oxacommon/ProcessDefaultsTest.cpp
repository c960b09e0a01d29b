// The process defaults every program sets first: the passive OpenMP wait policy when the environment names
// none and the allocator's huge pages when the tunables do not name them, a user's own settings left alone,
// and the restart that lets the runtimes (which read their environment when they are loaded) see them: the
// restarted test binary's initial environment holds them.
#include "TempFolder.h"
#include "oxacommon/ProcessDefaults.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// Restores the named variable as it was when the scope began.
class CEnvironmentScope
{
    public:
        explicit CEnvironmentScope(const char* szName) : m_szName(szName)
        {
            if (const char* sz = std::getenv(szName))
                m_strPrevious = sz;
        }
        ~CEnvironmentScope()
        {
            if (m_strPrevious)
                setenv(m_szName, m_strPrevious->c_str(), 1);
            else
                unsetenv(m_szName);
        }

    private:
        const char* m_szName;
        std::optional<std::string> m_strPrevious;
};

// The value of a variable in the environment the process was started with (what a runtime read at load
// time saw), or "<none>".
std::string InitialValue(const std::string& strName)
{
    std::ifstream environ("/proc/self/environ", std::ios::binary);
    std::string strEntry;
    while (std::getline(environ, strEntry, '\0'))
        if (strEntry.rfind(strName + "=", 0) == 0)
            return strEntry.substr(strName.size() + 1);
    return "<none>";
}

// Runs this test binary's ReportsInitialPolicy in a child whose environment sets OMP_WAIT_POLICY to
// szPolicy and GLIBC_TUNABLES to szTunables (null: unset) and answers what the child reported: the two
// initial values, one per line.
std::string RunChildWith(const char* szPolicy, const char* szTunables)
{
    CTempFolder folder;
    const QString strReport = folder.FilePath("policy.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("OMP_WAIT_POLICY");
    environment.remove("GLIBC_TUNABLES");
    environment.remove("GTEST_TOTAL_SHARDS");
    environment.remove("GTEST_SHARD_INDEX");
    if (szPolicy != nullptr)
        environment.insert("OMP_WAIT_POLICY", szPolicy);
    if (szTunables != nullptr)
        environment.insert("GLIBC_TUNABLES", szTunables);
    environment.insert("GROVANITH_POLICY_REPORT", strReport);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProcessDefaults.ReportsInitialPolicy"});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return "<child failed: " + process.readAllStandardOutput().toStdString() + ">";
    return CTempFolder::ReadFile(strReport).toStdString();
}
} // namespace

TEST(ProcessDefaults, SetsPassivePolicyOnlyWhenNoneIsSet)
{
    CEnvironmentScope scope("OMP_WAIT_POLICY");
    CEnvironmentScope tunables("GLIBC_TUNABLES");
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0", 1); // only the policy is missing
    unsetenv("OMP_WAIT_POLICY");
    EXPECT_TRUE(SetProcessEnvironmentDefaults());
    EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "passive");
    EXPECT_FALSE(SetProcessEnvironmentDefaults()); // now set: nothing more to add

    setenv("OMP_WAIT_POLICY", "", 1); // empty names no policy
    EXPECT_TRUE(SetProcessEnvironmentDefaults());
    EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "passive");

    setenv("OMP_WAIT_POLICY", "active", 1);
    EXPECT_FALSE(SetProcessEnvironmentDefaults());
    EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "active");
    // With a policy set there is nothing to restart for: the call returns, the setting kept.
    char szName[] = "test";
    char* aszArgs[] = {szName, nullptr};
    ApplyProcessDefaults(1, aszArgs);
    EXPECT_STREQ(std::getenv("OMP_WAIT_POLICY"), "active");
    EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.hugetlb=0");
}

TEST(ProcessDefaults, AddsHugePagesToTheTunablesUnlessTheyNameThem)
{
    CEnvironmentScope scope("OMP_WAIT_POLICY");
    CEnvironmentScope tunables("GLIBC_TUNABLES");
    setenv("OMP_WAIT_POLICY", "passive", 1); // only the tunable can be missing
    const struct
    {
        const char* m_szBefore; // null: unset
        const char* m_szAfter;
        bool m_bAdded;
    } asCases[] = {
        {nullptr, "glibc.malloc.hugetlb=1", true},
        {"", "glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0", false},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", false},
    };
    for (const auto& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szBefore != nullptr ? sCase.m_szBefore : "<unset>");
        if (sCase.m_szBefore != nullptr)
            setenv("GLIBC_TUNABLES", sCase.m_szBefore, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        EXPECT_EQ(SetProcessEnvironmentDefaults(), sCase.m_bAdded);
        EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), sCase.m_szAfter);
        EXPECT_FALSE(SetProcessEnvironmentDefaults()); // once added, nothing more
    }
}

TEST(ProcessDefaults, ProgramStartedWithoutDefaultsRunsWithThemFromItsStart)
{
    EXPECT_EQ(RunChildWith(nullptr, nullptr), "passive\nglibc.malloc.hugetlb=1");
    EXPECT_EQ(RunChildWith("active", nullptr), "active\nglibc.malloc.hugetlb=1");
    EXPECT_EQ(RunChildWith(nullptr, "glibc.malloc.hugetlb=0"), "passive\nglibc.malloc.hugetlb=0");
    EXPECT_EQ(RunChildWith("active", "glibc.malloc.hugetlb=0"), "active\nglibc.malloc.hugetlb=0");
}

// Run only as the child of the test above (the test main calls ApplyProcessDefaults before anything).
TEST(ProcessDefaults, ReportsInitialPolicy)
{
    const char* szReport = std::getenv("GROVANITH_POLICY_REPORT");
    if (szReport == nullptr)
        GTEST_SKIP() << "the child of ProgramStartedWithoutDefaultsRunsWithThemFromItsStart";
    std::ofstream(szReport) << InitialValue("OMP_WAIT_POLICY") << '\n' << InitialValue("GLIBC_TUNABLES");
}
