#include "oxacommon/ProcessDefaults.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
constexpr const char* c_szHugePageTunable = "glibc.malloc.hugetlb";

bool AddWaitPolicy()
{
    const char* szPolicy = std::getenv("OMP_WAIT_POLICY");
    if (szPolicy != nullptr && szPolicy[0] != '\0')
        return false;
    return setenv("OMP_WAIT_POLICY", "passive", 1) == 0;
}

// The user's other tunables stay; one that already names the huge-page setting (whatever its value) is
// the user's choice and is kept as it is.
bool AddHugePageTunable()
{
    const char* szTunables = std::getenv("GLIBC_TUNABLES");
    std::string strTunables = szTunables != nullptr ? szTunables : "";
    if (strTunables.find(c_szHugePageTunable) != std::string::npos)
        return false;
    if (!strTunables.empty())
        strTunables += ':';
    strTunables += c_szHugePageTunable;
    strTunables += "=1";
    return setenv("GLIBC_TUNABLES", strTunables.c_str(), 1) == 0;
}
} // namespace

bool SetProcessEnvironmentDefaults()
{
    const bool bPolicy = AddWaitPolicy();
    const bool bHugePages = AddHugePageTunable();
    return bPolicy || bHugePages;
}

void ApplyProcessDefaults(int argc, char** argv)
{
    if (!SetProcessEnvironmentDefaults() || argc < 1 || argv == nullptr || argv[0] == nullptr)
        return;
    // The running executable itself, never a path looked up from the arguments or PATH. After the restart the
    // defaults are set, so this happens once.
    execv("/proc/self/exe", argv);
}
