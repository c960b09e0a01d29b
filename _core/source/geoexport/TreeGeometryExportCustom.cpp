#include "geoexport/TreeGeometryExportCustom.h"

#include "geoexport/ExportFileNames.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaMessageOutput.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <filesystem>
#include <signal.h>
#include <unistd.h>

CTreeGeometryCustomExporter::~CTreeGeometryCustomExporter()
{
    Unregister(m_strExtension, this);
}

namespace CustomExport
{
QString ToQString(const std::string& strText)
{
    return QString::fromUtf8(strText.c_str());
}

// The document the program reads: "<stem>.xml" beside the target, unless a file of that name exists (the tree's
// own raw export, say), which must neither be overwritten nor deleted; then the first free "<stem>_gvx<n>.xml".
std::string ChooseDocumentName(const std::string& strFilename)
{
    const std::string strStem = GetExportFileStem(strFilename);
    std::string strName = strStem + ".xml";
    for (int n = 1; QFileInfo::exists(ToQString(strName)); ++n)
        strName = strStem + "_gvx" + std::to_string(n) + ".xml";
    return strName;
}

// Whether a built-in exporter (not another definition's) holds the extension in the registry of that kind; keys
// are lower case.
bool IsBuiltInExtension(std::string strExtension, bool bGame)
{
    for (char& c : strExtension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const CTreeGeometryExporter::Registry& registry = CTreeGeometryExporter::GetRegistry(bGame);
    const auto it = registry.find(strExtension);
    return it != registry.end() && it->second != nullptr &&
           dynamic_cast<const CTreeGeometryCustomExporter*>(it->second) == nullptr;
}

// The target as the program found it or left it: whether a file is there, its size and when it was written last.
struct STargetState
{
        bool m_bExists = false;
        std::uintmax_t m_nSize = 0;
        std::filesystem::file_time_type m_time{};
};

STargetState ReadTargetState(const std::string& strPath)
{
    STargetState sState;
    std::error_code error;
    const std::filesystem::path path(strPath);
    if (!std::filesystem::is_regular_file(path, error))
        return sState;
    sState.m_nSize = std::filesystem::file_size(path, error);
    if (error)
        return sState;
    sState.m_time = std::filesystem::last_write_time(path, error);
    sState.m_bExists = !error;
    return sState;
}

// The program wrote the target: a file with bytes that was not there before, or was written again since.
bool IsTargetWritten(const STargetState& sBefore, const STargetState& sAfter)
{
    return sAfter.m_bExists && sAfter.m_nSize > 0 &&
           (!sBefore.m_bExists || sAfter.m_time != sBefore.m_time || sAfter.m_nSize != sBefore.m_nSize);
}

// How long a wait for the program lasts before the time limit and the export's cancel are looked at again.
constexpr int c_nProgramPollMilliseconds = 100;

// Stops the program and whatever it started (it leads a process group of its own), then collects it.
void StopProgram(QProcess& process)
{
    const qint64 nProcess = process.processId();
    if (nProcess > 0)
        ::kill(-static_cast<pid_t>(nProcess), SIGKILL);
    process.kill();
    process.waitForFinished(5000);
}

// Runs the started program to its end. Empty when it exited with 0; otherwise how it ended, for the message. A
// program still running after the time limit is stopped; one still running when the export is cancelled too
// (bCancelled set, nothing to tell).
std::string WaitForProgram(QProcess& process, double dLimitSeconds, bool& bCancelled)
{
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(c_nProgramPollMilliseconds))
    {
        if (process.state() == QProcess::NotRunning)
            break;
        if (g_pSysApp != nullptr && g_pSysApp->CheckExportCancel())
        {
            bCancelled = true;
            StopProgram(process);
            return "was stopped: the export was cancelled";
        }
        if (double(timer.elapsed()) >= dLimitSeconds * 1000.0)
        {
            StopProgram(process);
            char szText[96];
            std::snprintf(szText, sizeof(szText), "did not end within %g s and was stopped", dLimitSeconds);
            return szText;
        }
    }
    if (process.exitStatus() == QProcess::CrashExit)
        return "crashed";
    if (process.exitCode() != 0)
        return "ended with exit code " + std::to_string(process.exitCode());
    return {};
}
} // namespace CustomExport

using namespace CustomExport;

bool CTreeGeometryCustomExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    const std::string strDocument = ChooseDocumentName(strFilename);
    CTreeGeometryExporter* pRawExporter = m_bGameExporter ? FindGameExporter(strDocument) : FindExporter(strDocument);
    if (pRawExporter == nullptr || pRawExporter == this)
        return ReportWriterNotBuilt("raw XML", strDocument);
    // A failed or cancelled document starts no program.
    if (!pRawExporter->Export(pGeometry, strDocument))
        return false;

    // A program inside the custom exporters folder runs from there; otherwise the name as written (an absolute
    // path, or a name the system finds).
    const QString strInFolder = ToQString(g_pSysApp->GetApplicationDir() + "/../custom_exporters/" + m_strExecutable);
    const QFileInfo infoInFolder(strInFolder);
    const QString strProgram =
        infoInFolder.exists() && !infoInFolder.isDir() ? strInFolder : ToQString(m_strExecutable);
    const std::string strProgramUtf8 = strProgram.toStdString();
    const double dLimit = pGeometry != nullptr && std::isfinite(pGeometry->ExportSettings.CustomExporterTimeLimit) &&
                                  pGeometry->ExportSettings.CustomExporterTimeLimit > 0.0f
                              ? double(pGeometry->ExportSettings.CustomExporterTimeLimit)
                              : double(SExportSettings().CustomExporterTimeLimit);

    // The program and its arguments as a list, never through a shell: a quote or blank in a file name stays
    // inside its argument. The extra arguments are the definition's own text, split as a command line.
    QStringList listArguments = QProcess::splitCommand(ToQString(m_strExtraArguments));
    listArguments << ToQString(strDocument);
    const STargetState sBefore = ReadTargetState(strFilename);
    std::string strProblem;
    bool bCancelled = false;
    {
        QProcess process;
        process.setProgram(strProgram);
        process.setArguments(listArguments);
        // Nothing is shown of its output, and its standard input ends at once, so a program that reads it
        // cannot wait for the modeler forever.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // A group of its own, so that stopping it stops what it started too (a shell's commands).
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        process.start(QIODevice::ReadWrite);
        process.closeWriteChannel();
        if (!process.waitForStarted(5000))
        {
            strProblem = "could not be started (" + process.errorString().toStdString() + ")";
            if (process.state() != QProcess::NotRunning)
                StopProgram(process);
        }
        else
            strProblem = WaitForProgram(process, dLimit, bCancelled);
    }
    QFile::remove(ToQString(strDocument));
    if (strProblem.empty() && !IsTargetWritten(sBefore, ReadTargetState(strFilename)))
        strProblem = "ended without writing the file";
    if (strProblem.empty())
        return true;
    // What a failed or stopped program left at a target that was not there before is no export.
    if (!sBefore.m_bExists)
        QFile::remove(ToQString(strFilename));
    if (!bCancelled)
        PrintForUser("<error>Export [%s]: the custom exporter application [%s] %s.\n", strFilename.c_str(),
                     strProgramUtf8.c_str(), strProblem.c_str());
    return false;
}

std::vector<CTreeGeometryCustomExporter*> CTreeGeometryCustomExporter::LoadDefinitions(
    const std::string& strApplicationDir)
{
    std::vector<CTreeGeometryCustomExporter*> vecRegistered;
    const QDir folder(QString::fromUtf8((strApplicationDir + "/../custom_exporters").c_str()));
    if (!folder.exists())
        return vecRegistered;
    const QFileInfoList listFiles = folder.entryInfoList({"*.gvx"}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo& file : listFiles)
    {
        const std::string strPath = file.absoluteFilePath().toUtf8().toStdString();
        OxaMasterXMLInterface xml;
        if (!xml.LoadFile(strPath))
            continue;
        if (xml.GetRootName() != "GrovanithMeshExporter")
            continue;
        auto* pExporter = new CTreeGeometryCustomExporter;
        pExporter->m_strName = xml.ReadChildString("Name", "");
        pExporter->m_strExtension = xml.ReadChildString("Extension", "");
        pExporter->m_strExecutable = xml.ReadChildString("Executable", "");
        pExporter->m_strExtraArguments = xml.ReadChildString("ExtraArguments", "");
        pExporter->m_bGameExporter = xml.ReadChildBool("GameExporter", false);
        // A built-in format keeps its exporter: a definition would take it over for the whole run, and one for
        // "xml" would replace the raw exporter the custom export writes its document through.
        const bool bBuiltIn = IsBuiltInExtension(pExporter->m_strExtension, pExporter->m_bGameExporter);
        if (bBuiltIn)
            PrintForUser("<warning>Custom exporter definition [%s]: \"%s\" is the extension of a built-in format, "
                         "which keeps its own exporter; the definition is not used.\n",
                         strPath.c_str(), pExporter->m_strExtension.c_str());
        if (pExporter->m_strExtension.empty() || bBuiltIn)
        {
            pExporter->m_strExtension.clear(); // nothing to unregister
            delete pExporter;
            continue;
        }
        Register(pExporter->m_strExtension, pExporter);
        vecRegistered.push_back(pExporter);
    }
    return vecRegistered;
}
