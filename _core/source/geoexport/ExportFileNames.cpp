#include "geoexport/ExportFileNames.h"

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
