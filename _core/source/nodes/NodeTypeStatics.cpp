#include "NodeTypeStatics.h"

const std::string g_strVertexDisplacementName = "VertexDisplacement";

std::string VertexDisplacementTextureName(const std::string& strPath)
{
    // Only a "." of the file name starts the extension, never one of a folder name.
    const size_t nSeparator = strPath.find_last_of("/\\");
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos || (nSeparator != std::string::npos && nDot < nSeparator))
        return strPath + "_" + g_strVertexDisplacementName;
    return strPath.substr(0, nDot) + "_" + g_strVertexDisplacementName + strPath.substr(nDot);
}
