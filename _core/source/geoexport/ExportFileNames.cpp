#include "geoexport/ExportFileNames.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string GetExportFileStem(const std::string& strFilename)
{
    const size_t nDot = strFilename.rfind('.');
    return nDot == std::string::npos ? strFilename : strFilename.substr(0, nDot);
}

std::string GetExportBaseName(const std::string& strFilename)
{
    const size_t nSeparator = strFilename.find_last_of("/\\");
    return nSeparator == std::string::npos ? strFilename : strFilename.substr(nSeparator + 1);
}

std::string GetExportFolder(const std::string& strFilename)
{
    const size_t nSeparator = strFilename.find_last_of("/\\");
    return nSeparator == std::string::npos ? std::string() : strFilename.substr(0, nSeparator + 1);
}

bool IsPlainFileName(const std::string& strName)
{
    return !strName.empty() && strName.find_first_of("/\\") == std::string::npos &&
           strName.find("..") == std::string::npos;
}

std::string DescribeUnwritableExportFolder(const std::string& strFilename)
{
    std::string strFolder = GetExportFolder(strFilename);
    if (strFolder.empty())
        strFolder = "./";
    if (strFolder.size() > 1)
        strFolder.pop_back(); // the separator, so that the message names the folder as a user types it
    struct stat sInfo;
    if (::stat(strFolder.c_str(), &sInfo) != 0)
        return "the folder [" + strFolder + "] " +
               (errno == ENOENT || errno == ENOTDIR ? std::string("does not exist") : std::strerror(errno));
    if (!S_ISDIR(sInfo.st_mode))
        return "[" + strFolder + "] is not a folder";
    if (::access(strFolder.c_str(), W_OK | X_OK) != 0)
        return "the folder [" + strFolder + "] is not writable (" + std::strerror(errno) + ")";
    return {};
}
