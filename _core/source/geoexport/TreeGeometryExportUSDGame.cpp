// The USD game exporter's stage: the file name, the mesh packer, the object hierarchy, the stage with its metadata,
// the levels of detail of "GroupingLod", the one pass over the batch tree, the default prim and the save.
#include "geoexport/TreeGeometryExportUSDGame.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/TreeGeometryExportUSD.h"
#include "geoexport/UsdPrimNames.h"
#include "geoexport/UsdStageMetadata.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "scripts/LuaSandbox.h"
#include "usd/PlugRegistry.h"
#include "usd/TfDiagnostics.h"

CTreeGeometryUSDGameExporter::CTreeGeometryUSDGameExporter()
{
    Register("usd", this);
    m_MeshPacker.SetCancelPoll([this] { return m_cCancel.Poll(); });
}

CTreeGeometryUSDGameExporter::~CTreeGeometryUSDGameExporter()
{
    Unregister("usd", this);
}

bool CTreeGeometryUSDGameExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    return WriteStage();
}

void CTreeGeometryUSDGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({5,  6,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                       24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38, 48, 59});
}

bool CTreeGeometryUSDGameExporter::IsIdle() const
{
    return !m_pStage && m_mapBatchPrims.empty() && m_mapPrims.Entries().empty() && m_arrHierarchy.empty() &&
           m_arrGeometryTypes.empty() && m_arrFrames.empty() && m_arrSpines.empty() && m_mapLeafMeshes.empty() &&
           m_mapLeafMeshIndices.empty() && m_mapMaterials.empty() && m_nBatchesExported == 0 &&
           !m_SideFile.IsOpen() && !m_cCancel.IsCancelled() && !m_bPackedDataRefused;
}

bool CTreeGeometryUSDGameExporter::IsStopped()
{
    return m_bPackedDataRefused || m_cCancel.Poll();
}

SdfPath CTreeGeometryUSDGameExporter::CheckedPrimPath(const std::string& strPath)
{
    // Checked before the layer sees it: the layer would only post a diagnostic the user never reads.
    if (SdfPath::IsValidPathString(strPath) && strPath != "/")
        return SdfPath(strPath);
    g_pSysApp->Print("<warning> USD game export: [%s] is not a valid prim path; it was left out.\n",
                     MakeConsoleSafeText(strPath).c_str());
    return SdfPath();
}

bool CTreeGeometryUSDGameExporter::WriteStage()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;

    // The folder, the cleaned stem, and ".usd" in place of whatever extension was given.
    const std::string strStem = GetExportBaseName(GetExportFileStem(m_strFilename));
    m_strFilename = GetExportFolder(m_strFilename) + SanitizeName(strStem) + ".usd";

    if (!m_bSetUp)
    {
        m_bSetUp = true;
        TfDiagnosticMgr::GetInstance().SetQuiet(true);
        PlugRegistry::GetInstance().RegisterPlugins(g_pSysApp->GetAppDataDir() + "/usd/plugInfo.json");
    }

    // The script first: an export it cannot pack makes nothing at all (the packer says why).
    m_cCancel.Reset();
    m_bPackedDataRefused = false;
    if (!m_MeshPacker.Open(&geometry))
        return false;

    m_nBatchesExported = 0;
    for (const char* szType : CTreeGeometryUSDExporter::c_aszGeometryTypes)
        m_arrGeometryTypes.push_back(szType);
    if (sSettings.CacheExtraAttributes)
    {
        m_mapPrims.Build(geometry);
        for (const SExportHierarchyEntry* pEntry : m_mapPrims.Numbered())
        {
            m_arrHierarchy.push_back(pEntry->Path);
            GfMatrix4d matFrame;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    matFrame[r][c] = pEntry->Frame[r][c];
            m_arrFrames.push_back(matFrame);
            m_arrSpines.push_back(pEntry->Spine);
        }
    }

    bool bResult = false;
    m_pStage = UsdStage::CreateNew(m_strFilename);
    if (!m_pStage)
        g_pSysApp->Print("<error> Could not create the USD stage [%s].\n", MakeConsoleSafeText(m_strFilename).c_str());
    else
    {
        // One static snapshot: no time codes, whatever the animation settings say.
        WriteUsdStageMetadata(m_pStage, geometry);
        const bool bLevels = PrepareGameLevels(geometry, m_strFilename, m_cCancel);
        if (bLevels)
            ExportBatchRecursive(&geometry.RootBatch, std::string());

        // The stage and the side file are written only now, and only for a whole export: a cancel or a refused
        // record leaves neither, and older files keep their bytes.
        if (bLevels && !IsStopped())
        {
            const std::string strRootPath = "/" + geometry.RootBatch.Name;
            const UsdPrim root = SdfPath::IsValidPathString(strRootPath) && strRootPath != "/"
                                     ? m_pStage->GetPrimAtPath(SdfPath(strRootPath))
                                     : UsdPrim();
            if (!root)
                g_pSysApp->Print("<error> The tree's root [%s] makes no USD prim: nothing was written to [%s].\n",
                                 MakeConsoleSafeText(geometry.RootBatch.Name).c_str(),
                                 MakeConsoleSafeText(m_strFilename).c_str());
            else
            {
                m_pStage->SetDefaultPrim(root);
                const std::string strSideFile = GetExportFileStem(m_strFilename) + ".gvgmat";
                if (!m_pStage->Save())
                    g_pSysApp->Print("<error> Could not write [%s].\n", MakeConsoleSafeText(m_strFilename).c_str());
                else if (m_SideFile.IsOpen() && !m_SideFile.Close())
                    g_pSysApp->Print("<error> Could not write [%s].\n", MakeConsoleSafeText(strSideFile).c_str());
                else
                    bResult = true;
            }
        }
    }
    CleanUp();
    return bResult;
}

void CTreeGeometryUSDGameExporter::CleanUp()
{
    m_SideFile.Discard();
    m_mapPrims.Clear();
    m_arrHierarchy.clear();
    m_arrGeometryTypes.clear();
    m_mapBatchPrims.clear();
    m_arrFrames.clear();
    m_arrSpines.clear();
    m_mapLeafMeshes.clear();
    m_mapLeafMeshIndices.clear();
    m_mapMaterials.clear();
    m_pStage.reset();
    m_nBatchesExported = 0;
    m_cCancel.Reset();
    m_bPackedDataRefused = false;
}

// Registered before main, removed again at exit.
static CTreeGeometryUSDGameExporter s_usdGameExporter;
