// The FBX exporter's scene level: time mode, axes and unit, document information, materials, the skeleton root,
// the batch tree, bind poses, the axis conversion and the write.
#include "geoexport/TreeGeometryExportFBX.h"

#include "fbx/FbxExporter.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxTime.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/FbxSceneSteps.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace
{
// A file texture of a material channel, connected to the phong's property of that name.
void AddFbxChannelTexture(FbxManager* pManager, FbxSurfacePhong* pPhong, const CAssets::SMaterial& sMaterial,
                          int nChannel, const char* szSuffix, const char* szProperty)
{
    // The texture object is named after its material and channel, so "Bark" with the suffix
    // "Color" becomes "Bark_Color". Callers test TexEnabled before they come here.
    AddFbxFileTexture(pManager, pPhong, sMaterial.Name + "_" + szSuffix, sMaterial.Maps[nChannel].File, szProperty);
}
} // namespace

CTreeGeometryFBXExporter::CTreeGeometryFBXExporter()
{
    Register("fbx", this);
}

CTreeGeometryFBXExporter::~CTreeGeometryFBXExporter()
{
    Unregister("fbx", this);
}

// Clears the state of one export before anything can fail, since the same exporter object serves
// one export after another. A null geometry is refused here, so WriteScene and the steps below it
// use m_pGeometry without a test.
bool CTreeGeometryFBXExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    // The stems are keyed by batch address, and a batch of a new tree may lie where one of an
    // earlier tree did; a leftover entry would hand it the wrong stem.
    m_mapCacheStems.clear();
    m_setCacheStems.clear();
    m_mapNextCacheCount.clear();
    m_optWindMotions.reset();
    m_cacheFolder.Abandon();
    m_bCancelled = false;
    if (pGeometry == nullptr)
    {
        g_pSysApp->Print("<error>Could not write [%s].\n", strFilename.c_str());
        return false;
    }
    return WriteScene();
}

void CTreeGeometryFBXExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({4,  6,  7,  8,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24,
                       27, 28, 29, 30, 40, 41, 42, 43, 44, 45, 46, 47, 51, 52, 53, 54, 55});
}

void CTreeGeometryFBXExporter::ReportProgress(const char* szText)
{
    // An empty batch tree has no total to divide by.
    const float fFraction = m_nProgressTotal > 0 ? float(m_nProgressStep) / float(m_nProgressTotal) : 0.0f;
    g_pSysApp->SetExportProgress(szText, fFraction);
    // The step counts up after the report, so with a total of 4 the calls show 0, 0.25, 0.5 and
    // 0.75.
    ++m_nProgressStep;
}

bool CTreeGeometryFBXExporter::WriteScene()
{
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    m_bAnimated = sSettings.AnimationGrowth || sSettings.AnimationWind;
    // The product is taken in 64 bits and then capped: 100000 batches with 50000 frames give
    // 5000000000, which becomes UINT32_MAX instead of wrapping to a smaller total. A negative
    // count is taken as 0.
    const int64_t nTotal = int64_t(std::max(m_pGeometry->BatchCount, 0)) * int64_t(std::max(m_pGeometry->FrameCount, 0));
    m_nProgressTotal = uint32_t(std::min<int64_t>(nTotal, UINT32_MAX));
    m_nProgressStep = 0;

    // A frame rate that is no positive number gives no frame times for the point caches: refused before any file
    // is written. Without wind nothing is sampled, and the scene is written at 30 frames per second.
    const bool bRateUsable = std::isfinite(sSettings.AnimationFPS) && sSettings.AnimationFPS > 0.0f;
    if (!bRateUsable && sSettings.AnimationWind)
    {
        g_pSysApp->Print("<warning> FBX export: the animation frame rate %g is not above 0; nothing was written.\n",
                         double(sSettings.AnimationFPS));
        return false;
    }

    bool bResult = false;
    m_pManager = FbxManager::Create();
    if (m_pManager != nullptr)
    {
        m_pScene = FbxScene::Create(m_pManager, "");
        if (m_pScene != nullptr)
        {
            // The time mode is global, and WriteStagedMayaCacheFrames takes its one-frame step
            // from it, so it has to be set before any batch is exported. A rate of 30.0005 counts
            // as 30, while 29.97 is 0.03 away and becomes a custom rate.
            if (!bRateUsable || std::fabs(sSettings.AnimationFPS - 30.0f) < 0.001f)
                FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
            else
                FbxTime::SetGlobalTimeMode(FbxTime::eCustom, double(sSettings.AnimationFPS));

            SetUpFbxSceneAxesAndUnit(m_pScene, sSettings);
            SetFbxDocumentInfo(m_pManager, m_pScene, m_pGeometry->Model);

            FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
            if (pExporter != nullptr)
            {
                if (sSettings.FBXCacheCompatible)
                    pExporter->SetFileExportVersion("FBX201300", 0);
                // The side file is kept open until the scene is written, so that a cancelled export leaves neither.
                OxaXMLFileWriter sideFile;
                const std::string strSideFile = GetExportFileStem(m_strFilename) + ".gvmat";
                // The three steps stop at the first that fails, so the side file is not opened
                // when the exporter cannot initialize. A failure leaves bResult false, which
                // discards the side file below.
                if (pExporter->Initialize(m_strFilename.c_str(), -1, nullptr) &&
                    sideFile.Open(strSideFile.c_str(), "Generated using Grovanith tools", false) &&
                    m_pGeometry->WriteMaterialsFile(strSideFile, m_strFilename, &sideFile, false))
                {
                    for (const auto& [nId, sMaterial] : m_pGeometry->Materials)
                    {
                        FbxSurfacePhong* pPhong = FbxSurfacePhong::Create(m_pManager, sMaterial.Name.c_str());
                        const SMaterialMap& sColor = sMaterial.Maps[eChannelColor];
                        if (sColor.TexEnabled)
                        {
                            // White leaves the texture unchanged where a program multiplies the
                            // two; the material's own colour is used only without a texture.
                            pPhong->Diffuse.Set(FbxDouble3(1.0, 1.0, 1.0));
                            AddFbxChannelTexture(m_pManager, pPhong, sMaterial, eChannelColor, "Color",
                                                 FbxSurfaceMaterial::sDiffuse);
                        }
                        else
                            pPhong->Diffuse.Set(
                                FbxDouble3(double(sColor.ColorX), double(sColor.ColorY), double(sColor.ColorZ)));
                        if (sMaterial.Maps[eChannelOpacity].TexEnabled)
                            AddFbxChannelTexture(m_pManager, pPhong, sMaterial, eChannelOpacity, "Opacity",
                                                 FbxSurfaceMaterial::sTransparentColor);
                        if (sMaterial.Maps[eChannelNormal].TexEnabled)
                            AddFbxChannelTexture(m_pManager, pPhong, sMaterial, eChannelNormal, "Normal",
                                                 FbxSurfaceMaterial::sNormalMap);
                        // Batches and leaf references look up their phong by this ID, so the map
                        // has to be complete before ExportBatchRecursive starts.
                        m_mapMaterials[uint32_t(sMaterial.ID)] = pPhong;
                    }
                    // The cast turns -1 into 4294967295, the key that a leaf item with a
                    // MaterialID of -1 arrives at through its own cast.
                    m_mapMaterials[uint32_t(-1)] = FbxSurfacePhong::Create(m_pManager, "Default");

                    g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);

                    // The bones come before the batches because the skin weights are looked up in
                    // m_mapBones while the control points are written.
                    if (sSettings.IncludeBones)
                        m_pSkeletonRoot = ExportFbxBones(m_pScene, *m_pGeometry, m_mapBones);

                    const FbxAxisSystem* pTarget = FindFbxConversionTarget(sSettings.FBXAxis);
                    // The member keeps its value from one export to the next, so it starts from
                    // identity; without a target system the caches stay in the axes the scene is
                    // built in.
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c)
                            m_afCacheAxes[r][c] = r == c ? 1.0f : 0.0f;
                    if (pTarget != nullptr)
                    {
                        // Has to be read before WriteFbxScene, which is given the same axis
                        // choice, while the global settings still hold the axes from
                        // SetUpFbxSceneAxesAndUnit.
                        const FbxMatrix conversion =
                            m_pScene->GetGlobalSettings().GetAxisSystem().GetConversionTo(*pTarget);
                        for (int r = 0; r < 3; ++r)
                            for (int c = 0; c < 3; ++c)
                                m_afCacheAxes[r][c] = float(conversion.mData[r][c]);
                    }
                    ExportBatchRecursive(&m_pGeometry->RootBatch, nullptr);
                    // The batch steps stop at a cancel without saying so; the application holds to it.
                    if (!IsCancelled())
                        bResult = WriteFbxScene(m_pManager, m_pScene, pExporter, sSettings.FBXAxis) &&
                                  CommitCacheFolder() && sideFile.Close();
                }
                if (!bResult)
                    sideFile.Discard();
                pExporter->Destroy();
            }
            m_pScene->Destroy();
        }
        m_pManager->Destroy();
    }
    // The manager's objects are gone by now, and the exporter outlives the export, so the pointers
    // and maps that refer to them must not stay behind.
    m_pSkeletonRoot = nullptr;
    m_pManager = nullptr;
    m_pScene = nullptr;
    m_mapMaterials.clear();
    m_mapBones.clear();
    m_mapCacheStems.clear();
    m_setCacheStems.clear();
    m_mapNextCacheCount.clear();
    m_optWindMotions.reset();
    m_cacheFolder.Abandon();
    m_bCancelled = false;
    return bResult;
}

bool CTreeGeometryFBXExporter::CommitCacheFolder()
{
    // An export without wind stages nothing, and that counts as success. WriteScene calls this
    // only after the scene is written, so a scene that fails does not replace the caches of an
    // earlier export.
    if (!m_cacheFolder.IsStaged() || m_cacheFolder.Commit())
        return true;
    // A scene whose caches are missing would play a still tree: it goes too.
    std::remove(m_strFilename.c_str());
    g_pSysApp->Print("<error>Could not write the point caches of [%s].\n", m_strFilename.c_str());
    return false;
}

// Registered before main, removed again at exit.
static CTreeGeometryFBXExporter s_fbxExporter;
