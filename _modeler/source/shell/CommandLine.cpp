#include "shell/CommandLine.h"

#include "geoexport/TreeGeometryExporter.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>

namespace
{
const char* const c_szCommandLineErrorLead = "<grovanith error> ";

std::string AbsoluteCommandLinePath(const std::string& strPath, const std::string& strStartDirectory)
{
    if (!QDir::isRelativePath(QString::fromUtf8(strPath.c_str())))
        return strPath;
    return strStartDirectory + "/" + strPath;
}

// "a", "a or b", "a, b, or c": the formats whose writers exist, as the exporters' registries hold them, so
// that the usage never promises a format the program cannot write.
std::string WrittenFormatsText(bool bGame)
{
    const std::vector<std::string> vecExtensions = CTreeGeometryExporter::GetWrittenExtensions(bGame);
    std::string strText;
    for (size_t i = 0; i < vecExtensions.size(); ++i)
    {
        if (i > 0)
            strText += vecExtensions.size() > 2 ? ", " : " ";
        if (i > 0 && i + 1 == vecExtensions.size())
            strText += "or ";
        strText += vecExtensions[i];
    }
    return strText;
}

std::string CommandLineUsageText(const std::string& strProgram)
{
    std::string strText = "usage: " + strProgram + " [options]\n\n";
    strText += "options:\n";
    strText += "   yourfilehere.gvm     - filename of .gvm tree file to open.\n";
    strText += "  -export file          - export the loaded gvm file to the specified mesh file (" +
               WrittenFormatsText(false) + ")\n";
    strText += "  -export_game file     - export the loaded gvm file to the specified game format (" +
               WrittenFormatsText(true) + ")\n";
    strText += "  -export_options file  - set options for exporting using the indicated ini file\n";
    strText += "  -h                    - this help message.\n\n";
    return strText;
}

void FailCommandLine(SCommandLine& commandLine, const std::string& strMessage)
{
    commandLine.m_strOutput += c_szCommandLineErrorLead + strMessage;
    commandLine.m_bContinue = false;
    commandLine.m_nExitCode = 2;
}
} // namespace

SCommandLine ParseCommandLine(const std::vector<std::string>& vecArguments, const std::string& strStartDirectory)
{
    SCommandLine commandLine;
    // The tree file as written, for the message when a relative one does not exist.
    std::string strTreeArgument;
    size_t nIndex = 1;
    // The next argument as the operand of an option; an empty one, or one that is itself an option, counts as
    // missing: "-export -h" must not export to a file named "-h".
    auto TakeOperand = [&](std::string& strOperand) -> bool
    {
        if (nIndex + 1 >= vecArguments.size())
            return false;
        const std::string& strNext = vecArguments[nIndex + 1];
        if (strNext.empty() || strNext[0] == '-')
            return false;
        strOperand = strNext;
        ++nIndex;
        return true;
    };

    for (; nIndex < vecArguments.size() && commandLine.m_bContinue; ++nIndex)
    {
        const std::string& strArgument = vecArguments[nIndex];
        std::string strOperand;
        if (strArgument == "-h")
        {
            commandLine.m_strOutput += CommandLineUsageText(vecArguments.empty() ? std::string() : vecArguments[0]);
            commandLine.m_bContinue = false;
            commandLine.m_nExitCode = 0;
        }
        else if (strArgument == "-export" || strArgument == "-export_game")
        {
            if (!TakeOperand(strOperand))
            {
                FailCommandLine(commandLine, "Option '-export' must be followed by a filename.\n");
                break;
            }
            commandLine.m_strExportTarget = AbsoluteCommandLinePath(strOperand, strStartDirectory);
            if (strArgument == "-export_game")
                commandLine.m_bGameExport = true;
            commandLine.m_bInteractive = false;
            commandLine.m_bNothingGiven = false;
        }
        else if (strArgument == "-export_options")
        {
            if (!TakeOperand(strOperand))
            {
                FailCommandLine(commandLine, "Option '-export_options' must be followed by a filename.\n");
                break;
            }
            commandLine.m_strExportOptions = AbsoluteCommandLinePath(strOperand, strStartDirectory);
        }
        else if (strArgument == "-test" || strArgument == "-testMT")
        {
            if (!TakeOperand(strOperand))
            {
                FailCommandLine(commandLine, "Option '-test' must be followed by a directory path.\n");
                break;
            }
            commandLine.m_strTestDirectory = AbsoluteCommandLinePath(strOperand, strStartDirectory);
            commandLine.m_bMultithreadedTest = strArgument == "-testMT";
            commandLine.m_bInteractive = false;
            commandLine.m_bNothingGiven = false;
        }
        else if (strArgument == "-test_version")
        {
            // Read and not used any further.
            if (!TakeOperand(strOperand))
            {
                FailCommandLine(commandLine, "Option '-test_version' must be followed by a version number.\n");
                break;
            }
        }
        else if (strArgument == "-training")
        {
            if (!TakeOperand(strOperand))
            {
                FailCommandLine(commandLine, "Option '-training' must be followed by a filename.\n");
                break;
            }
            commandLine.m_strTrainingConfig = AbsoluteCommandLinePath(strOperand, strStartDirectory);
            commandLine.m_bInteractive = false;
            commandLine.m_bNothingGiven = false;
        }
        else if (!strArgument.empty() && strArgument[0] == '-')
        {
            // A mistyped batch option would otherwise silently change the job.
            FailCommandLine(commandLine, "Unknown option '" + strArgument + "'.\n");
            break;
        }
        else if (!strArgument.empty())
        {
            // One run opens one tree: a second one would be dropped without a word.
            if (!strTreeArgument.empty())
            {
                FailCommandLine(commandLine, "Only one tree file can be given: [" + strTreeArgument + "] and [" +
                                                 strArgument + "].\n");
                commandLine.m_strOutput +=
                    "usage: " + (vecArguments.empty() ? std::string() : vecArguments[0]) + " [options] tree.gvm\n";
                break;
            }
            strTreeArgument = strArgument;
            const QString strPath = QString::fromUtf8(strArgument.c_str());
            if (QDir::isRelativePath(strPath))
                commandLine.m_strTreeFile =
                    QFileInfo(QString::fromUtf8(AbsoluteCommandLinePath(strArgument, strStartDirectory).c_str()))
                        .canonicalFilePath()
                        .toStdString();
            else
                commandLine.m_strTreeFile = strArgument;
            commandLine.m_bNothingGiven = false;
        }
    }

    // A batch job needs its tree: without one the job would end as if it had succeeded.
    if (commandLine.m_bContinue && !commandLine.m_bInteractive)
    {
        if (strTreeArgument.empty())
            FailCommandLine(commandLine, "No tree file given for the batch job.\n");
        else
        {
            // A relative path that does not exist has no canonical form; look at what the argument names.
            const QFileInfo tree(QString::fromUtf8(
                (commandLine.m_strTreeFile.empty() ? AbsoluteCommandLinePath(strTreeArgument, strStartDirectory)
                                                   : commandLine.m_strTreeFile)
                    .c_str()));
            if (tree.isDir())
                FailCommandLine(commandLine, "Tree file [" + strTreeArgument + "] is a folder, not a model file.\n");
            else if (commandLine.m_strTreeFile.empty() || !tree.isFile())
                FailCommandLine(commandLine, "Tree file [" + strTreeArgument + "] not found.\n");
        }
    }
    return commandLine;
}

std::string FormatQtMessage(int nType, const char* szCategory, const std::string& strMessage, const char* szFile,
                            int nLine, const char* szFunction)
{
    if (nType != QtCriticalMsg && nType != QtFatalMsg)
        return {};
    std::string strText = std::string(szCategory != nullptr ? szCategory : "") + ": " + strMessage;
    if (szFile != nullptr && szFile[0] != '\0')
    {
        char szWhere[64];
        std::snprintf(szWhere, sizeof(szWhere), ":%d", nLine);
        strText += std::string("in Function:") + (szFunction != nullptr ? szFunction : "") + "() in " + szFile +
                   szWhere;
    }
    return strText + "\n";
}

float DisplayScaleFactor(float fScale, float fPixelRatio)
{
    if (!(fPixelRatio > 0.0f))
        fPixelRatio = 1.0f;
    return std::max(1.0f, fScale * fPixelRatio) / fPixelRatio;
}
