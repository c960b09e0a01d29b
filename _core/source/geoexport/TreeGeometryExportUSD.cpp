#include "geoexport/TreeGeometryExportUSD.h"

#include "geoexport/ExportFileNames.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/UsdPrimNames.h"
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

namespace
{
// The tree-information keys a stage carries as custom layer data, in the order they are copied.
const char* const c_aszLayerDataKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "FileCategories",
                                          "Biome", "Size",            "Tags",              "Description"};

// The preview-surface channels: the material channel, the surface input, and the texture's scale and bias
// (none for the colour and opacity channels). A Normal texture's 0..1 becomes -1..1, a Gloss g becomes 1 - g.
struct SUsdMaterialChannel
{
        int nChannel;
        const char* szInput;
        bool bScaled;
        GfVec4f vecScale;
        GfVec4f vecBias;
};
const SUsdMaterialChannel c_asMaterialChannels[] = {
    {eChannelColor, "diffuseColor", false, {}, {}},
    {eChannelOpacity, "opacity", false, {}, {}},
    {eChannelNormal, "normal", true, {2.0f, 2.0f, 2.0f, 1.0f}, {-1.0f, -1.0f, -1.0f, 0.0f}},
    {eChannelGloss, "roughness", true, {-1.0f, -1.0f, -1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
};

// The type of a channel's surface input: the preview surface's own ("normal" is a normal3f, which strict readers
// insist on), colour for the diffuse colour, float for the scalar channels.
SdfValueTypeName MaterialInputType(int nChannel)
{
    if (nChannel == eChannelNormal)
        return SdfValueTypeNames->Normal3f;
    if (nChannel == eChannelColor)
        return SdfValueTypeNames->Color3f;
    return SdfValueTypeNames->Float;
}

void AddMaterialMapInput(const UsdStageRefPtr& pStage, const CAssets::SMaterial& sMaterial,
                         const SUsdMaterialChannel& sChannel, const std::string& strMaterialPath,
                         const UsdShadeShader& surface, const UsdShadeShader& reader)
{
    const SMaterialMap& sMap = sMaterial.Maps[sChannel.nChannel];
    const bool bColor = sChannel.nChannel == eChannelColor || sChannel.nChannel == eChannelNormal;
    const UsdShadeInput input = surface.CreateInput(TfToken(sChannel.szInput), MaterialInputType(sChannel.nChannel));
    if (sMap.File.empty())
    {
        if (bColor)
            input.Set(GfVec3f(sMap.ColorX, sMap.ColorY, sMap.ColorZ));
        else
            input.Set(sMap.ColorX);
        return;
    }
    const UsdShadeShader texture =
        UsdShadeShader::Define(pStage, SdfPath(strMaterialPath + "/" + sChannel.szInput + "Texture"));
    texture.CreateIdAttr(TfToken("UsdUVTexture"));
    texture.CreateInput(TfToken("file"), SdfValueTypeNames->Asset).Set(SdfAssetPath(sMap.File));
    texture.CreateInput(TfToken("st"), SdfValueTypeNames->Float2)
        .ConnectToSource(reader.ConnectableAPI(), TfToken("result"));
    if (sChannel.bScaled)
    {
        texture.CreateInput(TfToken("scale"), SdfValueTypeNames->Float4).Set(sChannel.vecScale);
        texture.CreateInput(TfToken("bias"), SdfValueTypeNames->Float4).Set(sChannel.vecBias);
    }
    const UsdShadeOutput output = bColor ? texture.CreateOutput(TfToken("rgb"), SdfValueTypeNames->Float3)
                                         : texture.CreateOutput(TfToken("r"), SdfValueTypeNames->Float);
    input.ConnectToSource(output);
}
} // namespace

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
        VtDictionary layerData = m_pStage->GetRootLayer()->GetCustomLayerData();
        const std::map<std::string, std::string>& mapTreeInfo = GetGameTreeInfo(geometry.Model);
        for (const char* szKey : c_aszLayerDataKeys)
        {
            const auto it = mapTreeInfo.find(szKey);
            if (it != mapTreeInfo.end())
                layerData[szKey] = it->second;
        }
        m_pStage->GetRootLayer()->SetCustomLayerData(layerData);

        UsdGeomSetStageUpAxis(m_pStage, sSettings.TransformSwapYZ ? UsdGeomTokens->y : UsdGeomTokens->z);
        const int32_t nUnit = GetExportUnitIndex(sSettings.TransformConvertUnit, g_pSysApp->GetSizeIndicator());
        UsdGeomSetStageMetersPerUnit(m_pStage, double(GetExportUnitMetresAt(nUnit)));
        if (bAnimated)
        {
            m_pStage->SetTimeCodesPerSecond(double(sSettings.AnimationFPS));
            m_pStage->SetStartTimeCode(0.0);
            m_pStage->SetEndTimeCode(double(sSettings.AnimationLength * sSettings.AnimationFPS));
        }

        // Pass 0 always runs; each further pass is one animation frame. The stage is written once, after the
        // last pass: the layer holds it in memory, and a cancelled export must leave no file.
        m_nFrame = 0;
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
            ++m_nFrame;
        }

        if (!m_bCancelled)
        {
            std::string strRootPath = "/" + SanitizeName(geometry.RootBatch.Name);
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

void CTreeGeometryUSDExporter::ExportMaterials(const std::string& strRootPath)
{
    std::string strScope = strRootPath + "/Materials";
    UsdGeomScope::Define(m_pStage, MakeValidPrimPath(strScope));
    for (auto& [nId, sMaterial] : m_pGeometry->Materials)
    {
        sMaterial.Name = SanitizeName(sMaterial.Name);
        std::string strMaterialPath = strRootPath + "/Materials/" + sMaterial.Name;
        const UsdShadeMaterial material = UsdShadeMaterial::Define(m_pStage, MakeValidPrimPath(strMaterialPath));
        // A material whose name stays invalid has no prim: its network is left out, the others are written.
        if (!material)
            continue;
        std::string strReaderPath = strMaterialPath + "/stReader";
        const UsdShadeShader reader = UsdShadeShader::Define(m_pStage, MakeValidPrimPath(strReaderPath));
        reader.CreateIdAttr(TfToken("UsdPrimvarReader_float2"));
        // The meshes carry their coordinates as "st"; readers need the name to find them.
        reader.CreateInput(TfToken("varname"), SdfValueTypeNames->String).Set(std::string("st"));
        std::string strSurfacePath = strMaterialPath + "/" + sMaterial.Name + "Shader";
        const UsdShadeShader surface = UsdShadeShader::Define(m_pStage, MakeValidPrimPath(strSurfacePath));
        surface.CreateIdAttr(TfToken("UsdPreviewSurface"));
        surface.CreateInput(TfToken("useSpecularWorkflow"), SdfValueTypeNames->Int).Set(0);
        if (sMaterial.TwoSided)
            surface.CreateInput(TfToken("opacityThreshold"), SdfValueTypeNames->Float).Set(0.1f);
        for (const SUsdMaterialChannel& sChannel : c_asMaterialChannels)
            AddMaterialMapInput(m_pStage, sMaterial, sChannel, strMaterialPath, surface, reader);
        material.CreateSurfaceOutput().ConnectToSource(surface.ConnectableAPI(), UsdShadeTokens->surface);
        m_mapMaterials[nId] = material;
    }
}

void CTreeGeometryUSDExporter::ExportLeafRefMeshes(const std::string& strRootPath)
{
    CTreeModel* pModel = m_pGeometry->Model;
    const bool bColors = pModel != nullptr && pModel->m_bComputeVertexColors;
    std::string strGroupPath = strRootPath + "/LeafMeshes";
    m_pStage->DefinePrim(MakeValidPrimPath(strGroupPath));
    m_mapLeafMeshes.clear();
    for (const auto& pItem : m_pGeometry->Items)
    {
        const STreeGeometryItem& sItem = *pItem;
        if ((sItem.Kind != eTreeGeometryLeaves && sItem.Kind != eTreeGeometryCameraFacingLeaves) || sItem.MeshID < 1)
            continue;
        const SLeafMeshKey key{sItem.MaterialID, sItem.MeshID, sItem.MeshLOD};
        if (m_mapLeafMeshes.count(key) != 0)
            continue;
        // A mesh the model does not hold, or a level it lacks, has nothing to write.
        const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(sItem.MeshID) : nullptr;
        if (pMesh == nullptr || sItem.MeshLOD < 0 || size_t(sItem.MeshLOD) >= pMesh->Lods.size())
            continue;
        const SMeshLod& sLod = pMesh->Lods[size_t(sItem.MeshLOD)];
        // Looked up without adding a record: a material the table lacks gives no name and no binding.
        const auto itMaterial = m_pGeometry->Materials.find(sItem.MaterialID);
        const std::string strMaterialName =
            itMaterial != m_pGeometry->Materials.end() ? itMaterial->second.Name : std::string();

        char acLod[16];
        std::snprintf(acLod, sizeof(acLod), "_lod%d", sItem.MeshLOD);
        std::string strMeshPath =
            strRootPath + "/LeafMeshes/" + strMaterialName + "_" + SanitizeName(pMesh->Name) + acLod;
        const UsdGeomMesh mesh = UsdGeomMesh::Define(m_pStage, MakeValidPrimPath(strMeshPath));
        if (!mesh)
            continue;
        mesh.GetPrim().SetInstanceable(true);
        mesh.GetPrim().SetHidden(true);
        m_mapLeafMeshes[key] = mesh;

        const UsdGeomPrimvarsAPI primvars(mesh);
        const UsdGeomPrimvar st =
            primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
        UsdGeomPrimvar color;
        if (bColors)
            color = primvars.CreatePrimvar(TfToken("color"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex);

        const int64_t nVertices = int64_t(sLod.Vertices.size());
        const int64_t nTriangles = int64_t(sLod.Indices.size() / 3);
        const size_t nVertexCount = static_cast<size_t>(nVertices);
        const size_t nTriangleCount = static_cast<size_t>(nTriangles);
        VtVec3fArray arrPoints(nVertexCount), arrNormals(nVertexCount), arrColors(nVertexCount);
        VtVec2fArray arrTexcoords(nVertexCount);
        VtIntArray arrIndices(nTriangleCount * 3), arrCounts(nTriangleCount), arrSubset(nTriangleCount);
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nVertices; ++i)
        {
            const SMeshVertex& sVertex = sLod.Vertices[size_t(i)];
            arrPoints[size_t(i)] = GfVec3f(sVertex.Position.x, sVertex.Position.y, sVertex.Position.z);
            arrNormals[size_t(i)] = GfVec3f(sVertex.Normal.x, sVertex.Normal.y, sVertex.Normal.z);
            arrColors[size_t(i)] = GfVec3f(sVertex.VertexColor.x, sVertex.VertexColor.y, sVertex.VertexColor.z);
            arrTexcoords[size_t(i)] = GfVec2f(sVertex.TexCoord.x, sVertex.TexCoord.y);
        }
        mesh.GetPointsAttr().Set(arrPoints);
        mesh.GetNormalsAttr().Set(arrNormals);
        st.Set(arrTexcoords);
        if (bColors)
            color.Set(arrColors);
#pragma omp parallel for schedule(static)
        for (int64_t t = 0; t < nTriangles; ++t)
        {
            arrCounts[size_t(t)] = 3;
            arrSubset[size_t(t)] = int(t);
            for (size_t c = 0; c < 3; ++c)
                arrIndices[size_t(t * 3) + c] = sLod.Indices[size_t(t * 3) + c];
        }
        mesh.GetFaceVertexIndicesAttr().Set(arrIndices);
        mesh.GetFaceVertexCountsAttr().Set(arrCounts);

        std::string strSubsetPath = strMeshPath + "/" + strMaterialName + "SG";
        const UsdGeomSubset subset = UsdGeomSubset::Define(m_pStage, MakeValidPrimPath(strSubsetPath));
        subset.GetIndicesAttr().Set(arrSubset);
        const auto itBound = m_mapMaterials.find(sItem.MaterialID);
        if (itMaterial != m_pGeometry->Materials.end() && itBound != m_mapMaterials.end())
            UsdShadeMaterialBindingAPI(subset.GetPrim()).Bind(itBound->second);
    }
    int nIndex = 0;
    for (const auto& entry : m_mapLeafMeshes)
        m_mapLeafMeshIndices[entry.first] = nIndex++;
}

void CTreeGeometryUSDExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({4,  6,  7,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24,
                       27, 28, 29, 30, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49});
}

// Registered before main, removed again at exit.
static CTreeGeometryUSDExporter s_usdExporter;
