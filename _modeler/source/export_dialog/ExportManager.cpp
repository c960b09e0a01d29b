#include "export_dialog/ExportManager.h"

#include "document/PackageOptions.h"
#include "document/TreeDocument.h"
#include "export_dialog/CombinedMaterialMerge.h"
#include "export_dialog/EngineUsdStub.h"
#include "export_dialog/ExportSummary.h"
#include "generators/Generator.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportSizeGuard.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TexturePacker.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/OxaMessageOutput.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tool_dialogs/ProgressDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/time.h>

namespace
{
const char* const c_szLightmapResolution = "Lightmap:Target resolution";

// The root batch's name: the file's base name without its extension, blanks made "_".
std::string ExportRootBatchName(const std::string& strPath)
{
    std::string strName = GetExportFileStem(GetExportBaseName(strPath));
    std::replace(strName.begin(), strName.end(), ' ', '_');
    return strName;
}

// The text after the last '.' of the path, lower-cased; empty when it has none.
std::string ExportPathExtension(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    std::string strExtension = nDot == std::string::npos ? std::string() : strPath.substr(nDot + 1);
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return strExtension;
}

float ReadExportLightValue(const OxaLight& light, OxaLight::ELightProperty eProperty, float fDefault)
{
    OxaProperty* pProperty = light.GetLightProperty(eProperty);
    return pProperty != nullptr ? float(pProperty->GetFloat()) : fDefault;
}

// The ambient-occlusion remap of the export from the scene light, its ground effect measured on the bounds of
// the tree being exported (an empty box without one): each tree of a combined export stands on its own ground.
void SetExportAOParams(CTreeGeometry& geometry, const OxaLight& light)
{
    OxaBox box;
    if (geometry.Model != nullptr)
        box = geometry.Model->GetBoundingBox();
    const float fBrightness = ReadExportLightValue(light, OxaLight::eAoBrightness, 0.0f);
    const float fContrast = ReadExportLightValue(light, OxaLight::eAoContrast, 0.0f);
    const float fGroundDistance = ReadExportLightValue(light, OxaLight::eAoGroundDistance, 0.0f);
    const float fGroundBlur = ReadExportLightValue(light, OxaLight::eAoGroundBlur, 0.0f);
    const float fHalfHeight = box.m_vecMax.z / 2.0f;
    geometry.AOParams[0] = fBrightness;
    geometry.AOParams[1] = (fContrast < 0.0f ? fContrast : 4.0f * fContrast) + 1.0f;
    geometry.AOParams[2] = ReadExportLightValue(light, OxaLight::eAoMin, 0.0f);
    geometry.AOParams[3] = ReadExportLightValue(light, OxaLight::eAoMax, 1.0f);
    geometry.AOParams[4] = ReadExportLightValue(light, OxaLight::eAoGroundValue, 1.0f);
    geometry.AOParams[5] = box.m_vecMin.z;
    geometry.AOParams[6] = (fGroundDistance - fGroundBlur) * fHalfHeight;
    geometry.AOParams[7] = 2.0f * fGroundBlur * fHalfHeight;
}

void MoveIntoExportSpace(const CTreeGeometry& geometry, float (&afPoint)[3])
{
    const float afIn[3] = {afPoint[0], afPoint[1], afPoint[2]};
    TransformExportPoint(geometry.AxisMatrix, afIn, afPoint);
}

// The root node's lightmap size choice: its own value when it overrides the generator's, else the generator's;
// the first item's index without a root node.
int32_t LightmapResolutionChoice(const CTreeModel& model)
{
    CNode* pRoot = model.FindRootNode();
    if (pRoot == nullptr)
        return 0;
    // Pending generator edits reach the node's values first.
    if (CGenerator* pGenerator = pRoot->GetGenerator())
        if (OxaProperty* pProperty = pGenerator->FindProperty(c_szLightmapResolution))
            pProperty->PrepareForRead();
    const std::map<std::string, int>& mapIndex = pRoot->GetPropertyIndexMap();
    const auto it = mapIndex.find(c_szLightmapResolution);
    return it != mapIndex.end() ? GetNodeEffectiveOption(*pRoot, it->second) : 0;
}

// The shared atlas's name as one file name inside the output folder: the name is free text (presets and option
// files set it), and a separator, a drive colon or a control character would put the images elsewhere or nowhere.
std::string AtlasFileComponent(const std::string& strName)
{
    std::string strComponent = strName;
    for (char& c : strComponent)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    if (strComponent.empty())
        return "Atlas";
    if (strComponent == "." || strComponent == "..")
        return "_";
    return strComponent;
}

QWidget* ExportProgressParent()
{
    return dynamic_cast<QWidget*>(g_pSysApp);
}
} // namespace

// ---- The clock and the events

CExportManager::STimeOfDay CExportManager::CEventPump::Now()
{
    timeval sNow{};
    gettimeofday(&sNow, nullptr);
    return {static_cast<int64_t>(sNow.tv_sec), static_cast<int64_t>(sNow.tv_usec)};
}

void CExportManager::CEventPump::ProcessEvents()
{
    QCoreApplication::processEvents();
}

CExportManager::CExportManager() : m_pTexturePacker(std::make_unique<CExportTexturePacker>()) {}

CExportManager::~CExportManager()
{
    delete m_pProgressDialog;
}

void CExportManager::RemoveTemporaryFiles()
{
    m_pTexturePacker = std::make_unique<CExportTexturePacker>();
}

float CExportManager::MillisecondsSinceEvents(const STimeOfDay& sNow) const
{
    return (static_cast<float>(sNow.m_nSeconds - m_sLastEvents.m_nSeconds) +
            static_cast<float>(sNow.m_nMicroseconds - m_sLastEvents.m_nMicroseconds) / 1e6f) *
           1000.0f;
}

// ---- One export

bool CExportManager::Export(CTreeModel* pModel, const SExportSettings& sSettings, const QString& strFilename,
                            const std::map<std::string, SAtlasAdjustment>& mapAdjustments)
{
    m_sLastEvents = m_pPump->Now();
    m_strPrintedStage.clear();
    // Before anything is computed or written: a target folder that cannot take the files fails the whole export.
    if (ReportUnwritableFolder(strFilename.toStdString()))
        return false;
    ShowProgressWindow();

    m_pModel = pModel;
    m_pFinishedGeometry.reset();
    m_pGeometry = std::make_unique<CTreeGeometry>(pModel, sSettings);
    m_pGeometry->SetTexturePacker(m_pTexturePacker.get());
    m_strFilename = QString(strFilename.constData(), strFilename.size());
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sCopied = geometry.ExportSettings;
    if (pModel != nullptr)
    {
        if (sCopied.AnimationGrowth && pModel->m_sTimelineData.m_bGrowth)
            PrepareGrowth(*pModel);
        pModel->BuildGeometry(geometry);
    }
    geometry.BuildMaterialTable(nullptr);

    if (sCopied.GameExport && sCopied.IncludeLightmapUVs)
    {
        ReportProgress(QStringLiteral("Generating lightmap UVs"), 0.0f);
        AddLightmapRectangles(geometry, pModel);
    }
    const bool bUnwrap = sCopied.GameExport ? sCopied.AtlasInclude != 0 : sCopied.TextureUnwrapUVs;
    if (bUnwrap && sCopied.GroupingLod != 3)
    {
        // The packing of this one file is the only reader of its atlas images before the export ends
        // (RunExport waits for their files).
        geometry.HoldAtlasImages();
        UnwrapGeometry(geometry, m_strFilename.toStdString(), {}, mapAdjustments);
    }

    const bool bWritten = RunExport();
    PopCursor();
    if (m_fnWriteFinished)
        m_fnWriteFinished(bWritten);
    const QFileInfo file(m_strFilename);
    ShowExportSummary({m_pGeometry.get()}, {file.completeBaseName()}, file.absolutePath(),
                      QStringLiteral(".") + file.suffix());
    Done();
    return bWritten;
}

void CExportManager::ShowProgressWindow()
{
    if (g_pSysApp->IsBatchMode())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_bCursorPushed = true;
    delete m_pProgressDialog;
    m_pProgressDialog = new CExportProgressDialog(ExportProgressParent());
    m_pProgressDialog->show();
    m_pProgressDialog->Reset();
    m_pProgressDialog->SetCurrent(0.0f);
    m_pProgressDialog->repaint();
}

bool CExportManager::ExportCombined(const std::vector<CTreeModel*>& vecTrees, const std::vector<QString>& vecNames,
                                    const SExportSettings& sSettings, const QString& strFolder,
                                    const QString& strExtension, const std::string& strAtlasFilename,
                                    const std::map<std::string, SAtlasAdjustment>& mapAdjustments)
{
    m_sLastEvents = m_pPump->Now();
    m_strPrintedStage.clear();
    const size_t nTrees = std::min(vecTrees.size(), vecNames.size());
    std::vector<QString> vecPaths;
    for (size_t i = 0; i < nTrees; ++i)
        vecPaths.push_back(strFolder + QStringLiteral("/") + vecNames[i] + strExtension);
    // All the files go to one folder: one that cannot take them fails the whole export before any work.
    if (nTrees == 0 || ReportUnwritableFolder(vecPaths.front().toStdString()))
        return false;
    ShowProgressWindow();
    if (!g_pSysApp->IsBatchMode())
        m_pPump->ProcessEvents();

    std::vector<std::unique_ptr<CTreeGeometry>> vecOwned;
    std::vector<CTreeGeometry*> vecGeometries;
    for (size_t i = 0; i < nTrees; ++i)
    {
        vecOwned.push_back(std::make_unique<CTreeGeometry>(vecTrees[i], sSettings));
        vecOwned.back()->SetTexturePacker(m_pTexturePacker.get());
        vecGeometries.push_back(vecOwned.back().get());
        if (vecTrees[i] != nullptr)
            vecTrees[i]->BuildGeometry(*vecOwned.back());
    }
    if (sSettings.GameExport && sSettings.IncludeLightmapUVs)
    {
        ReportProgress(QStringLiteral("Generating lightmap UVs"), 0.0f);
        for (size_t i = 0; i < nTrees; ++i)
            AddLightmapRectangles(*vecGeometries[i], vecTrees[i]);
    }

    // One material per look and one atlas entry per mesh shape across the trees, whatever the atlas options.
    const std::map<int, CAssets::SMaterial> mapMerged = MergeTreeMaterials(vecGeometries, sSettings.TextureVariations);
    CTreeGeometry combined(vecTrees.front(), sSettings);
    combined.SetTexturePacker(m_pTexturePacker.get());
    combined.Materials = mapMerged;
    if (sSettings.AtlasInclude != 0 && sSettings.GroupingLod != 3)
        UnwrapGeometry(combined,
                       (strFolder + QStringLiteral("/")).toStdString() + AtlasFileComponent(strAtlasFilename) + ".tga",
                       vecGeometries, mapAdjustments);

    m_bCombined = true;
    bool bAllWritten = true;
    for (size_t i = 0; i < nTrees; ++i)
    {
        m_pModel = vecTrees[i];
        m_pGeometry = std::move(vecOwned[i]);
        m_strFilename = vecPaths[i];
        // Every tree's file refers to the one atlas laid out for all of them.
        m_pGeometry->CopyAtlasLayoutFrom(combined);
        // A failed write is reported by the write step; the next tree still goes.
        bAllWritten = RunExport() && bAllWritten;
        vecOwned[i] = std::move(m_pGeometry);
    }
    m_bCombined = false;
    PopCursor();
    if (m_fnWriteFinished)
        m_fnWriteFinished(bAllWritten);
    ShowExportSummary(vecGeometries, vecNames, strFolder, strExtension);

    for (size_t i = 0; i < nTrees; ++i)
    {
        if (vecTrees[i] != nullptr)
            ResetAnimatedModel(*vecTrees[i], vecOwned[i]->ExportSettings);
        vecOwned[i].reset();
    }
    m_pModel = nullptr;
    m_strFilename.clear();
    if (!g_pSysApp->IsBatchMode() && m_pProgressDialog != nullptr)
    {
        CloseProgressWindow();
        g_pSysApp->RequestRedrawAll();
    }
    return bAllWritten;
}

void CExportManager::PrepareGrowth(CTreeModel& model)
{
    // The growth is exported from the timeline's last frame; Done puts the timeline back.
    model.m_sTimelineData.m_uiCurrentFrame = model.m_sTimelineData.m_uiEndFrame;
    if (!model.m_bGrowthDisabled)
        model.m_bFullRecompute = true;
    g_pSysApp->RequestRedrawAll();
    model.m_bRebuild = true;
    model.Compute();
    model.StartCollision(true);
    // The collision pass runs here, in the export's thread, so that the geometry built next has its results.
    if (model.m_bCollisionPending)
    {
        model.NewCollision();
        model.FinishCollision();
        if (model.m_sTimelineData.m_bGrowth)
            model.ComputeGrowth();
    }
}

void CExportManager::AddLightmapRectangles(CTreeGeometry& geometry, const CTreeModel* pModel)
{
    const int32_t nResolution =
        CTreeModel::GetLightmapTargetSize(pModel != nullptr ? LightmapResolutionChoice(*pModel) : 0);
    if (geometry.ExportSettings.GroupingLod == 3)
    {
        // A billboard holds no lightmapped geometry.
        geometry.LightmapResolution = 16;
        return;
    }
    geometry.LightmapResolution = nResolution;
    PackLightmap(geometry, geometry.LightmapResolution);
}

void CExportManager::PackLightmap(CTreeGeometry& geometry, int& nResolution)
{
    geometry.PackRectanglesLightmap(nResolution);
}

bool CExportManager::UnwrapGeometry(CTreeGeometry& geometry, const std::string& strFilename,
                                    const std::vector<CTreeGeometry*>& vecOthers,
                                    const std::map<std::string, SAtlasAdjustment>& mapAdjustments)
{
    // The atlas images are written for every export that lays its coordinates out in them: a game file's packed
    // textures are packed from them (PrepareExport), the other files name them.
    if (geometry.UnwrapGeometry(strFilename, vecOthers, 0, false, &mapAdjustments))
        return true;
    // No atlas images (no OpenGL context, or they could not be written): the files keep their own textures and
    // coordinates rather than pointing into an atlas that is not there.
    geometry.UnwrapPlacements.clear();
    return false;
}

void CExportManager::SetCurrentExport(CTreeModel* pModel, std::unique_ptr<CTreeGeometry> pGeometry,
                                      const QString& strFilename)
{
    m_pModel = pModel;
    m_pGeometry = std::move(pGeometry);
    m_strFilename = strFilename;
}

// ---- The write step

bool CExportManager::RunExport()
{
    bool bWritten = PrepareExport() && WriteExport();
    // Files written in the background belong to the export: it has succeeded once they are there.
    if (m_pGeometry && !m_pGeometry->FinishAtlasSaves())
        bWritten = false;
    if (!g_pSysApp->IsStateFlagSet() && !g_pSysApp->IsBatchMode() && IsProgressShown())
    {
        const STimeOfDay sNow = m_pPump->Now();
        if (MillisecondsSinceEvents(sNow) > 250.0f)
        {
            m_pPump->ProcessEvents();
            m_sLastEvents = sNow;
        }
        // A cancelled export failed on purpose: nothing to report.
        if (bWritten || (m_pProgressDialog != nullptr && m_pProgressDialog->IsCancelRequested()))
            return bWritten;
    }
    else if (bWritten)
        return true;
    ReportFailure();
    return false;
}

bool CExportManager::PrepareExport()
{
    if (!m_pGeometry)
        return false;
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    const std::string strPath = m_strFilename.toStdString();

    geometry.TextureRecords.clear();
    geometry.RootBatch.Name = ExportRootBatchName(strPath);
    // The engine package is written from the model itself: nothing to prepare.
    if (ExportPathExtension(strPath) == "gve")
        return true;

    if (sSettings.Include3dGeometry || sSettings.IncludeBones || sSettings.IncludeBranchSpines ||
        sSettings.IncludeLeafReferences)
    {
        geometry.BuildBatches();
        geometry.BatchCount = 0;
        if (m_pModel != nullptr && m_pModel->m_pLight != nullptr)
            SetExportAOParams(geometry, *m_pModel->m_pLight);
        geometry.PreProcessBatchGeometryRecursive(geometry.RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
    }
    else
        geometry.BatchCount = 0;

    if (sSettings.GameExport || g_pSysApp->IsStateFlagSet())
        geometry.PackGameVertexColors(geometry.RootBatch);
    // A game file names its materials' packed textures while its coordinates point into the atlas: the
    // materials laid out there are packed from the atlas images.
    if (sSettings.GameExport)
        geometry.UseAtlasImagesInMaterials();

    const float fScale = geometry.ExportScale();
    for (auto& [nId, sSpine] : geometry.Spines)
    {
        MoveIntoExportSpace(geometry, sSpine.Start);
        MoveIntoExportSpace(geometry, sSpine.End);
        sSpine.Radius *= fScale;
    }
    for (auto& [nId, sSpine] : geometry.Spines)
    {
        auto itParent = geometry.Spines.find(sSpine.ParentID);
        if (itParent != geometry.Spines.end())
            itParent->second.Children.push_back(nId);
        else
            sSpine.ParentID = 0;
    }
    for (STreeGeometryCollision& sCollision : geometry.CollisionObjects)
    {
        MoveIntoExportSpace(geometry, sCollision.Pos1);
        MoveIntoExportSpace(geometry, sCollision.Pos2);
        sCollision.Radius *= fScale;
    }

    // Nothing is written of a tree with a number that is not finite in what an exporter writes.
    std::string strError;
    if (!CheckExportGeometryFinite(geometry.RootBatch, geometry.AxisMatrix, strError))
    {
        g_pSysApp->Print("<error>Export [%s]: %s.\n", strPath.c_str(), strError.c_str());
        return false;
    }

    if (sSettings.AnimationGrowth && m_pModel != nullptr)
        geometry.FrameCount = int32_t(std::min<uint32_t>(m_pModel->m_sTimelineData.m_uiEndFrame, INT32_MAX));
    else if (sSettings.AnimationWind)
    {
        // A rate or length that is not a positive finite number gives no frames; more frames than a point cache
        // counts, or caches larger than an export may write, are refused before any file is opened.
        const int64_t nFrames = ExportAnimationFrames(sSettings.AnimationFPS, sSettings.AnimationLength);
        const EExportFrameStorage eStorage = GetExportFrameStorage(ExportPathExtension(strPath));
        const char* szFormat = eStorage == EExportFrameStorage::eUsdText   ? "USD text"
                               : eStorage == EExportFrameStorage::eAlembic ? "an Alembic archive"
                                                                           : "point caches";
        if (!CheckExportFrames(nFrames, CountExportFrameBytes(geometry.RootBatch, eStorage, sSettings.CacheVelocities),
                               szFormat, strError))
        {
            g_pSysApp->Print("<error>Export [%s]: %s.\n", strPath.c_str(), strError.c_str());
            return false;
        }
        // A rate that is no positive number is the exporters' to refuse; a positive one may still give no frame.
        if (nFrames == 0 && std::isfinite(sSettings.AnimationFPS) && sSettings.AnimationFPS > 0.0f)
            g_pSysApp->Print("<warning>Export [%s]: a frame rate of %g for %g s gives no frames; the point caches "
                             "hold no samples.\n",
                             strPath.c_str(), double(sSettings.AnimationFPS), double(sSettings.AnimationLength));
        geometry.FrameCount = int32_t(nFrames);
    }
    else
        geometry.FrameCount = 1;
    return true;
}

bool CExportManager::ReportUnwritableFolder(const std::string& strFilename)
{
    const std::string strProblem = DescribeUnwritableExportFolder(strFilename);
    if (strProblem.empty())
        return false;
    g_pSysApp->Print("<error>Could not write [%s]: %s.\n", strFilename.c_str(), strProblem.c_str());
    if (!g_pSysApp->IsBatchMode())
        g_pSysApp->MessageBoxError(QStringLiteral("Could not write\n\n%1\n\n%2.")
                                       .arg(QString::fromStdString(strFilename), QString::fromStdString(strProblem)),
                                   1, 1);
    return true;
}

bool CExportManager::WriteExport()
{
    if (!m_pGeometry)
        return false;
    const std::string strPath = m_strFilename.toStdString();
    const std::string strExtension = ExportPathExtension(strPath);
    if (strExtension == "gve")
        return WriteEnginePackage(strPath);
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const CTreeGeometryExporter::Registry& registry = CTreeGeometryExporter::GetRegistry(sSettings.GameExport);
    const auto itExporter = registry.find(strExtension);
    if (itExporter == registry.end() || itExporter->second == nullptr)
    {
        g_pSysApp->Print("<error>No exporter found for file [%s].\n", strPath.c_str());
        return false;
    }
    return itExporter->second->Export(m_pGeometry.get(), strPath);
}

bool CExportManager::WriteEnginePackage(const std::string& strPath)
{
    const std::string strStem = GetExportFileStem(strPath);
    const std::string strMaterials = strStem + ".gvmat";
    bool bWritten = m_pGeometry->WriteMaterialsFile(strMaterials, strPath, nullptr, true);
    if (!bWritten)
        g_pSysApp->Print("<error>Could not write the file [%s].\n", strMaterials.c_str());

    CTreeDocument* pDocument = g_pSysApp->GetActiveTreeDocument();
    if (pDocument == nullptr)
    {
        g_pSysApp->Print("<error>No tree document to write the engine model of [%s] from.\n", strPath.c_str());
        return false;
    }
    SPackageOptions sOptions;
    sOptions.EngineFileMode = 1;
    // The model file reports its own errors.
    bWritten = pDocument->SaveModelFile(strStem + ".gve", &sOptions) && bWritten;

    const std::string strStub = strStem + ".usda";
    CTreeModel* pModel = m_pModel != nullptr ? m_pModel : m_pGeometry->Model;
    std::ofstream stub(strStub, std::ios::out | std::ios::trunc);
    if (stub && pModel != nullptr)
        stub << ComposeEngineUsdStub(GetExportBaseName(strStem), pModel->m_cRuleScript);
    stub.close();
    if (!stub || pModel == nullptr)
    {
        g_pSysApp->Print("<error>Could not write the file [%s].\n", strStub.c_str());
        return false;
    }
    return bWritten;
}

void CExportManager::ReportFailure() const
{
    const QByteArray aName = m_strFilename.toLocal8Bit();
    if (g_pSysApp->IsBatchMode())
    {
        if (g_pSysApp->IsStateFlagSet())
            PrintConsoleError("Something went wrong when exporting '%s'", aName.constData());
        else
        {
            std::fprintf(stderr, "<grovanith error> Something went wrong when exporting '%s'\n", aName.constData());
            std::fflush(stderr);
        }
        return;
    }
    // The console keeps the failure after the box has gone.
    g_pSysApp->Print("<error>Something went wrong when exporting '%s'\n", m_strFilename.toUtf8().constData());
    g_pSysApp->MessageBoxError(QStringLiteral("Something went wrong when exporting\n\n%1").arg(m_strFilename), 1, 1);
}

// ---- Progress and cancel

bool CExportManager::IsProgressShown() const
{
    return m_pProgressDialog != nullptr && m_pProgressDialog->isVisible();
}

QString CExportManager::GetProgressText() const
{
    return m_pProgressDialog != nullptr ? m_pProgressDialog->m_pText->text() : QString();
}

void CExportManager::PrintStage(const QString& strText)
{
    if (strText.isEmpty() || strText == m_strPrintedStage)
        return;
    m_strPrintedStage = strText;
    // The console shows the stage indented below its "Exporting" line, and at once: the export may not let the
    // console's refresh timer run before its next stage.
    if (g_pSysApp->IsBatchMode())
        g_pSysApp->Print("  %s\n", strText.toUtf8().constData());
    else
        g_pSysApp->Print("<t+>%s<flush>\n<t->", strText.toUtf8().constData());
}

void CExportManager::ReportProgress(const QString& strText, float fFraction)
{
    // Each new stage goes to the output once, as the command line prints it; batch work has no progress window.
    if (g_pSysApp->IsBatchMode())
    {
        PrintStage(strText);
        return;
    }
    if (g_pSysApp->IsStateFlagSet() || !IsProgressShown())
        return;
    PrintStage(strText);
    const QString strPrevious = m_pProgressDialog->m_pText->text();
    m_pProgressDialog->SetCurrentMessage(strText);
    m_pProgressDialog->m_pText->repaint();
    const int nPrevious = m_pProgressDialog->m_pProgressBar->value();
    m_pProgressDialog->m_pProgressBar->setValue(ExportProgressBarValue(fFraction));
    m_pProgressDialog->m_pProgressBar->repaint();
    // Events are processed at the start of a stage, on a new status and otherwise every 500 ms at most, so that
    // a report from inside a long loop costs a label and a bar.
    const STimeOfDay sNow = m_pPump->Now();
    if (float(nPrevious) / 10000.0f < 1e-5f || MillisecondsSinceEvents(sNow) > 500.0f || strText != strPrevious)
    {
        m_pProgressDialog->repaint();
        m_pPump->ProcessEvents();
        m_sLastEvents = sNow;
    }
}

bool CExportManager::CheckCancel()
{
    if (g_pSysApp->IsStateFlagSet() || g_pSysApp->IsBatchMode() || !IsProgressShown())
        return false;
    const STimeOfDay sNow = m_pPump->Now();
    if (MillisecondsSinceEvents(sNow) > 250.0f)
    {
        m_pPump->ProcessEvents();
        m_sLastEvents = sNow;
    }
    return m_pProgressDialog->IsCancelRequested();
}

// ---- The end

void CExportManager::PopCursor()
{
    if (!m_bCursorPushed)
        return;
    m_bCursorPushed = false;
    QApplication::restoreOverrideCursor();
}

void CExportManager::ResetAnimatedModel(CTreeModel& model, const SExportSettings& sSettings)
{
    if (sSettings.AnimationGrowth || (sSettings.AnimationWind && sSettings.AnimationWindStrengthFrom == 2))
    {
        model.m_sTimelineData.m_uiCurrentFrame = 0;
        if (!model.m_bGrowthDisabled && model.m_sTimelineData.m_bGrowth)
            model.m_bFullRecompute = true;
        g_pSysApp->RequestRedrawAll();
    }
}

void CExportManager::CloseProgressWindow()
{
    if (m_pProgressDialog == nullptr)
        return;
    m_pProgressDialog->m_bCloseOnDeactivate = true;
    m_pProgressDialog->close();
    delete m_pProgressDialog;
    m_pProgressDialog = nullptr;
}

void CExportManager::Done()
{
    CloseProgressWindow();
    if (m_pGeometry && m_pModel != nullptr)
        ResetAnimatedModel(*m_pModel, m_pGeometry->ExportSettings);
    if (g_pSysApp->IsBatchMode() && m_pGeometry)
    {
        m_pGeometry->SetTexturePacker(nullptr);
        m_pFinishedGeometry = std::move(m_pGeometry);
    }
    m_pGeometry.reset();
    PopCursor();
    g_pSysApp->RequestRedrawAll();
}
