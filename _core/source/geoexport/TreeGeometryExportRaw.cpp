#include "geoexport/TreeGeometryExportRaw.h"

#include "geoexport/RawXmlDocument.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"

CTreeGeometryRawExporter::CTreeGeometryRawExporter()
{
    Register("xml", this);
}

CTreeGeometryRawExporter::~CTreeGeometryRawExporter()
{
    Unregister("xml", this);
}

bool ReportRawXmlWriteFailure(const std::string& strFilename)
{
    g_pSysApp->Print("<error>Could not write [%s].\n", strFilename.c_str());
    return false;
}

bool CTreeGeometryRawExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    CTreeGeometry& geometry = *pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    CRawXmlDocument document(geometry, true);
    if (!document.Open(strFilename))
        return ReportRawXmlWriteFailure(strFilename);
    // The document of the exported model, when one shows it.
    const std::string strSource = g_pSysApp->GetModelFilePath(geometry.Model);
    document.BeginRoot(strSource.empty() ? nullptr : &strSource);
    geometry.WriteMaterialsFile(std::string(), strFilename, &document.Writer(), false);
    // A cancel anywhere leaves no document: an older file keeps its bytes.
    const auto cancelled = [&document] {
        if (!document.PollCancel())
            return false;
        document.Discard();
        return true;
    };
    if (cancelled())
        return false;
    if (sSettings.IncludeLeafReferences)
        document.WriteRawMeshes();
    if (cancelled())
        return false;
    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
    document.BeginObjects(geometry.Bounds[0], nullptr);
    document.WriteRawObject(geometry.RootBatch, nullptr, false, sSettings.IncludeBones);
    if (document.IsCancelled())
    {
        document.Discard();
        return false;
    }
    document.Writer().EndElement();
    if (sSettings.IncludeBones)
        document.WriteRawBones();
    return document.Finish() || ReportRawXmlWriteFailure(strFilename);
}

void CTreeGeometryRawExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({4, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30});
}

// Registered before main, removed again at exit.
static CTreeGeometryRawExporter s_rawExporter;
