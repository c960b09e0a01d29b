#include "ProcessMeasures.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

double CpuSeconds()
{
    rusage sUsage{};
    getrusage(RUSAGE_SELF, &sUsage);
    return double(sUsage.ru_utime.tv_sec + sUsage.ru_stime.tv_sec) +
           double(sUsage.ru_utime.tv_usec + sUsage.ru_stime.tv_usec) * 1e-6;
}

double ReadStatusBytes(const char* szKey)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const size_t nKey = std::strlen(szKey);
    while (std::getline(status, strLine))
        if (strLine.compare(0, nKey, szKey) == 0 && strLine.size() > nKey && strLine[nKey] == ':')
            return std::atof(strLine.c_str() + nKey + 1) * 1024.0;
    return 0.0;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
