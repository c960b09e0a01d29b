#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/UsdPrimNames.h"
#include "geoexport/UsdStageMetadata.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "usd/PlugRegistry.h"
#include "usd/TfDiagnostics.h"
#include "usd/UsdGeomPrimvar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const CTreeGeometryUSDExporter::c_aszGeometryTypes[7] = {"Branch", "SubDBranch", "Cap",  "Frond",
                                                                     "Leaf",   "FacingLeaf", "Mesh"};

CTreeGeometryUSDExporter::CTreeGeometryUSDExporter()
{
    Register("usd", this);
}

CTreeGeometryUSDExporter::~CTreeGeometryUSDExporter()
{
    Unregister("usd", this);
}

bool CTreeGeometryUSDExporter::IsIdle() const
{
    return m_nFrame == 0 && !m_pStage && m_vecPositions.empty() && m_vecVelocities.empty() &&
           m_vecSpinePoints.empty() && m_mapBatchPrims.empty() && m_mapPrims.Entries().empty() && m_arrHierarchy.empty() &&
           m_arrGeometryTypes.empty() && m_arrFrames.empty() && m_arrSpines.empty() && m_mapLeafMeshes.empty() &&
           m_mapLeafMeshIndices.empty() && m_mapMaterials.empty() && !m_bCancelled;
}

bool CTreeGeometryUSDExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    return ExportBody();
}

bool CTreeGeometryUSDExporter::IsCancelled()
{
    if (!m_bCancelled && g_pSysApp != nullptr && g_pSysApp->CheckExportCancel())
        m_bCancelled = true;
    return m_bCancelled;
}

bool CTreeGeometryUSDExporter::ExportBody()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;

    // The folder, the cleaned stem, and ".usd" in place of whatever extension was given.
    const std::string strStem = GetExportBaseName(GetExportFileStem(m_strFilename));
    m_strFilename = GetExportFolder(m_strFilename) + SanitizeName(strStem) + ".usd";

    // A frame rate that is no positive number gives no time codes: refused before any file is written.
    const bool bAnimated = sSettings.AnimationWind || sSettings.AnimationGrowth;
    if (bAnimated && !(std::isfinite(sSettings.AnimationFPS) && sSettings.AnimationFPS > 0.0f))
    {
        g_pSysApp->Print("<warning> USD export: the animation frame rate %g is not above 0; nothing was written.\n",
                         double(sSettings.AnimationFPS));
        return false;
    }

    if (!m_bSetUp)
    {
        m_bSetUp = true;
        TfDiagnosticMgr::GetInstance().SetQuiet(true);
        PlugRegistry::GetInstance().RegisterPlugins(g_pSysApp->GetAppDataDir() + "/usd/plugInfo.json");
    }

    // The side file is kept open until the stage is written, so that a cancelled or failed export leaves neither.
    OxaXMLFileWriter sideFile;
    const std::string strSideFile = GetExportFileStem(m_strFilename) + ".gvmat";
    if (!sideFile.Open(strSideFile.c_str(), "Generated using Grovanith tools", false) ||
        !geometry.WriteMaterialsFile(strSideFile, m_strFilename, &sideFile, false))
    {
        sideFile.Discard();
        return false;
    }

    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
    for (const char* szType : c_aszGeometryTypes)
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
    if (m_pStage)
    {
        WriteUsdStageMetadata(m_pStage, geometry);
        if (bAnimated)
        {
            m_pStage->SetTimeCodesPerSecond(double(sSettings.AnimationFPS));
            m_pStage->SetStartTimeCode(0.0);
            m_pStage->SetEndTimeCode(double(sSettings.AnimationLength * sSettings.AnimationFPS));
        }

        // Pass 0 always runs; each further pass is one animation frame. The stage is written once, after the
        // last pass, so that a cancelled export leaves no file; an animation's samples leave memory after each
        // pass (for the sample file beside the target), so that a long one holds a frame at a time.
        m_nFrame = 0;
        bool bSpilled = true;
        geometry.PrepareWindAnimation();
        for (;;)
        {
            const bool bMore = geometry.BuildGeometry();
            if (!bMore && m_nFrame != 0)
                break;
            if (IsCancelled())
                break;
            g_pSysApp->SetExportProgress(m_nFrame == 0 ? "Exporting geometry" : "Exporting animation",
                                         float(m_nFrame) / float(std::max(uint32_t(geometry.FrameCount), 1u)));
            ExportBatchRecursive(&geometry.RootBatch, std::string());
            if (m_bCancelled)
                break;
            if (bAnimated && !m_pStage->SpillSamples())
            {
                bSpilled = false;
                break;
            }
            ++m_nFrame;
        }

        if (!m_bCancelled && bSpilled)
        {
            // Appended rather than "/" + name: GCC 12 warns falsely about the insert at the front at -O3.
            std::string strRootPath = "/";
            strRootPath += SanitizeName(geometry.RootBatch.Name);
            const UsdPrim root = m_pStage->GetPrimAtPath(MakeValidPrimPath(strRootPath));
            if (root)
                m_pStage->SetDefaultPrim(root);
            bResult = m_pStage->Save() && sideFile.Close();
        }
    }
    if (!bResult)
        sideFile.Discard();
    CleanUp();
    g_pSysApp->SetExportProgress("Exporting geometry", 1.0f);
    return bResult;
}

void CTreeGeometryUSDExporter::CleanUp()
{
    m_vecPositions.clear();
    m_vecVelocities.clear();
    m_vecSpinePoints.clear();
    m_mapBatchPrims.clear();
    m_mapPrims.Clear();
    m_arrHierarchy.clear();
    m_arrGeometryTypes.clear();
    m_arrFrames.clear();
    m_arrSpines.clear();
    m_mapLeafMeshes.clear();
    m_mapLeafMeshIndices.clear();
    m_mapMaterials.clear();
    m_pStage.reset();
    m_nFrame = 0;
    m_bCancelled = false;
}

void CTreeGeometryUSDExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({4,  6,  7,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24,
                       27, 28, 29, 30, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
}

// Registered before main, removed again at exit.
static CTreeGeometryUSDExporter s_usdExporter;
