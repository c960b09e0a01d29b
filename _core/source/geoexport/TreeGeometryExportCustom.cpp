#include "geoexport/TreeGeometryExportCustom.h"

#include "geoexport/ExportFileNames.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    const QString strInFolder =
        ToQString(g_pSysApp->GetApplicationDir() + "/../custom_exporters/" + m_strExecutable);
    const QFileInfo infoInFolder(strInFolder);
    const QString strProgram = infoInFolder.exists() && !infoInFolder.isDir() ? strInFolder : ToQString(m_strExecutable);

    // The program and its arguments as a list, never through a shell: a quote or blank in a file name stays
    // inside its argument. The extra arguments are the definition's own text, split as a command line.
    QStringList listArguments = QProcess::splitCommand(ToQString(m_strExtraArguments));
    listArguments << ToQString(strDocument);
    {
        QProcess process;
        process.setProgram(strProgram);
        process.setArguments(listArguments);
        // Nothing is shown of its output, and its standard input ends at once, so a program that reads it
        // cannot wait for the modeler forever.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QIODevice::ReadWrite);
        process.closeWriteChannel();
        if (!process.waitForStarted(5000))
            g_pSysApp->Print("<warning>The custom exporter application could not be started.\n");
        else
        {
            process.waitForFinished(-1);
            if (process.exitStatus() == QProcess::CrashExit)
                g_pSysApp->Print("<warning>There may have been a problem with the custom exporter application.\n");
        }
    }
    QFile::remove(ToQString(strDocument));
    return true;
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
        OxaMasterXMLInterface xml;
        if (!xml.LoadFile(file.absoluteFilePath().toUtf8().toStdString()))
            continue;
        if (xml.GetRootName() != "GrovanithMeshExporter")
            continue;
        auto* pExporter = new CTreeGeometryCustomExporter;
        pExporter->m_strName = xml.ReadChildString("Name", "");
        pExporter->m_strExtension = xml.ReadChildString("Extension", "");
        pExporter->m_strExecutable = xml.ReadChildString("Executable", "");
        pExporter->m_strExtraArguments = xml.ReadChildString("ExtraArguments", "");
        pExporter->m_bGameExporter = xml.ReadChildBool("GameExporter", false);
        // "xml" would replace the raw exporter the custom export writes its document through, so that the
        // export would reach itself.
        if (pExporter->m_strExtension.empty() || QString::fromUtf8(pExporter->m_strExtension.c_str()).toLower() == "xml")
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
