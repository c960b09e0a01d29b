#include "ModelFolderSysApp.h"

#include <QDir>

std::string CModelFolderSysApp::MakePathRelativeToTree(const std::string& strPath)
{
    if (strPath.empty())
        return {};
    return QDir(m_strModelFolder).relativeFilePath(QString::fromStdString(strPath)).toStdString();
}

std::string CModelFolderSysApp::MakePathAbsoluteFromTree(const std::string& strPath)
{
    if (!strPath.empty() && strPath[0] == '*')
        return strPath.substr(1);
    if (strPath.find(':') != std::string::npos || strPath.rfind("//", 0) == 0)
        return strPath;
    return QDir::cleanPath(QDir(m_strModelFolder).absoluteFilePath(QString::fromStdString(strPath))).toStdString();
}
