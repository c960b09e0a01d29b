// Fuzz target: custom exporter definitions (".gvx"), through CTreeGeometryCustomExporter::LoadDefinitions over
// a custom_exporters folder that holds the input alone. The exporters it registers are deleted again, which
// takes them out of the registry.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "geoexport/TreeGeometryExportCustom.h"

#include <QDir>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    QDir(QString::fromStdString(grovanith_fuzz::ScratchFolder())).mkpath(QStringLiteral("custom_exporters"));
    QDir(QString::fromStdString(grovanith_fuzz::ScratchFolder())).mkpath(QStringLiteral("bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    grovanith_fuzz::WriteScratchFile("custom_exporters/exporter.gvx", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        std::string strResult;
        for (CTreeGeometryCustomExporter* pExporter :
             CTreeGeometryCustomExporter::LoadDefinitions(grovanith_fuzz::ScratchFolder() + "/bin"))
        {
            strResult += pExporter->m_strName + "|" + pExporter->m_strExtension + "|" + pExporter->m_strExecutable +
                         "|" + pExporter->m_strExtraArguments + "|" + std::to_string(pExporter->m_bGameExporter) + "\n";
            delete pExporter;
        }
        return strResult;
    });
}
