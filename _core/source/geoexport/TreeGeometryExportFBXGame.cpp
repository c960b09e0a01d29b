// The FBX game exporter: the scene of the regular FBX exporter with packed vertex data, packed textures, the game
// material side file and the levels of detail of a game export.
#include "geoexport/TreeGeometryExportFBXGame.h"

#include "fbx/FbxDeformer.h"
#include "fbx/FbxExporter.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxTime.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportSpace.h"
#include "geoexport/GameMaterialWriters.h"
#include "geometry/TreeGeometry.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "scripts/LuaSandbox.h"

#include <algorithm>

namespace
{
// The file's name without folder and extension: the name of a packed texture.
std::string PackedTextureName(const std::string& strFile)
{
    return GetExportFileStem(GetExportBaseName(strFile));
}
} // namespace

CTreeGeometryFBXGameExporter::CTreeGeometryFBXGameExporter()
{
    Register("fbx", this);
    m_MeshPacker.SetCancelPoll([this] { return m_cCancel.Poll(); });
}

CTreeGeometryFBXGameExporter::~CTreeGeometryFBXGameExporter()
{
    Unregister("fbx", this);
}

bool CTreeGeometryFBXGameExporter::Export(CTreeGeometry* pGeometry, const std::string& strFilename)
{
    m_strFilename = strFilename;
    m_pGeometry = pGeometry;
    if (pGeometry == nullptr)
        return FailMissingGameGeometry(strFilename);
    return WriteScene();
}

void CTreeGeometryFBXGameExporter::GetUsedOptions(std::set<int>& setOptions) const
{
    setOptions.insert({5,  6,  8,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                       24, 25, 26, 28, 31, 32, 33, 34, 35, 36, 37, 38, 51, 56, 59});
}

bool CTreeGeometryFBXGameExporter::IsStopped()
{
    return m_bPackedDataRefused || m_cCancel.Poll();
}

bool CTreeGeometryFBXGameExporter::WriteScene()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportSettings& sSettings = geometry.ExportSettings;
    m_nProgressStep = 0;
    m_bPackedColorsClamped = false;
    m_bPackedDataRefused = false;
    m_cCancel.Reset();

    // The script first: an export it cannot pack makes nothing at all.
    if (!m_MeshPacker.Open(&geometry))
        return false;

    // The layer's time mode is process-wide: without it an earlier export's frame rate would reach this file.
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);

    bool bResult = false;
    OxaXMLFileWriter sideFile;
    m_pManager = FbxManager::Create();
    if (m_pManager != nullptr)
    {
        m_pScene = FbxScene::Create(m_pManager, "");
        if (m_pScene != nullptr)
        {
            SetUpFbxSceneAxesAndUnit(m_pScene, sSettings);
            SetFbxDocumentInfo(m_pManager, m_pScene, geometry.Model);

            FbxExporter* pExporter = FbxExporter::Create(m_pManager, "");
            if (pExporter != nullptr)
            {
                if (pExporter->SetFileExportVersion("FBX201300", 0) &&
                    pExporter->Initialize(m_strFilename.c_str(), -1, nullptr) &&
                    PrepareGameLevels(geometry, m_strFilename, m_cCancel))
                {
                    // The side file is held until the scene is written: a cancel leaves neither file.
                    g_pSysApp->SetExportProgress("Packing textures", 0.0f);
                    geometry.WriteGameMaterialsHeader(sideFile, GetExportFileStem(m_strFilename) + ".gvgmat");
                    ExportMaterials(sideFile);
                    m_mapMaterials[uint32_t(-1)] = FbxSurfacePhong::Create(m_pManager, "Default");
                    g_pSysApp->SetExportProgress("Packing textures", 1.0f);

                    if (!m_cCancel.IsCancelled())
                    {
                        g_pSysApp->SetExportProgress("Exporting geometry", 0.0f);
                        if (sSettings.IncludeBones)
                            m_pSkeletonRoot = ExportFbxBones(m_pScene, geometry, m_mapBones);
                        ExportBatchRecursive(&geometry.RootBatch, nullptr);
                        if (m_bPackedColorsClamped)
                            g_pSysApp->Print(
                                "<warning> Found packed color values outside 0-1. In FBX, these will be clamped.\n");
                        if (!IsStopped())
                            bResult = WriteFbxScene(m_pManager, m_pScene, pExporter, sSettings.FBXAxis);
                    }
                }
                pExporter->Destroy();
            }
            m_pScene->Destroy();
        }
        m_pManager->Destroy();
    }
    if (bResult && sideFile.IsOpen() && !sideFile.Close())
    {
        g_pSysApp->Print("<error>Could not write [%s].\n", (GetExportFileStem(m_strFilename) + ".gvgmat").c_str());
        bResult = false;
    }
    if (!bResult)
        sideFile.Discard();
    m_pSkeletonRoot = nullptr;
    m_pManager = nullptr;
    m_pScene = nullptr;
    m_mapMaterials.clear();
    m_mapBones.clear();
    return bResult;
}

void CTreeGeometryFBXGameExporter::ExportMaterials(OxaXMLFileWriter& sideFile)
{
    CTreeGeometry& geometry = *m_pGeometry;
    const int32_t nGroupingLod = geometry.ExportSettings.GroupingLod;
    const float fMaterials = float(std::max<size_t>(geometry.Materials.size(), 1));
    size_t i = 0;
    std::vector<SPackedTexture> vecPacked;
    for (const auto& [nId, material] : geometry.Materials)
    {
        g_pSysApp->SetExportProgress("Packing textures", float(i++) / fMaterials);
        if (!IsGameListedMaterialName(material.Name, nGroupingLod))
            continue;
        const bool bBillboard = IsGameBillboardMaterialName(material.Name);
        FbxSurfacePhong* pPhong = FbxSurfacePhong::Create(m_pManager, material.Name.c_str());
        // A material whose textures were not packed stays a plain phong of its name.
        if (geometry.PackTextures(material, m_strFilename, vecPacked, 1))
        {
            geometry.WriteGameMaterial(sideFile, material, vecPacked, bBillboard);
            vecPacked.resize(2);
            const SPackedTexture& sColor = vecPacked[0];
            if (sColor.Used && !sColor.File.empty())
            {
                pPhong->Diffuse.Set(FbxDouble3(1.0, 1.0, 1.0));
                AddFbxFileTexture(m_pManager, pPhong, PackedTextureName(sColor.File), sColor.File,
                                  FbxSurfaceMaterial::sDiffuse);
            }
            else if (sColor.Used)
                pPhong->Diffuse.Set(FbxDouble3(double(sColor.Color[0]), double(sColor.Color[1]), double(sColor.Color[2])));
            const SPackedTexture& sNormal = vecPacked[1];
            if (sNormal.Used)
                AddFbxFileTexture(m_pManager, pPhong, PackedTextureName(sNormal.File), sNormal.File,
                                  FbxSurfaceMaterial::sNormalMap);
        }
        m_mapMaterials[uint32_t(material.ID)] = pPhong;
        if (m_cCancel.Poll())
            break;
    }
}

void CTreeGeometryFBXGameExporter::ExportBatchRecursive(STreeGeometryBatch* pBatch, FbxNode* pParent)
{
    if (IsStopped())
        return;
    const float fBatches = float(std::max(m_pGeometry->BatchCount, 1));
    g_pSysApp->SetExportProgress("Exporting geometry", float(m_nProgressStep) / fBatches);
    ++m_nProgressStep;

    STreeGeometryBatch& batch = *pBatch;
    const SExportSettings& sSettings = m_pGeometry->ExportSettings;
    const auto& afAxis = m_pGeometry->AxisMatrix;
    FbxNode* pParentOrRoot = pParent ? pParent : m_pScene->GetRootNode();

    FbxNode* pNode = nullptr;
    if (batch.FaceCount == 0)
    {
        // A faceless batch groups its children: a level-of-detail group, a plain node, or nothing, its children
        // then hanging under the scene's root.
        if (sSettings.FBXRootObject == 2 || sSettings.FBXRootObject == 1)
        {
            pNode = FbxNode::Create(m_pManager, batch.Name.c_str());
            if (sSettings.FBXRootObject == 2)
                pNode->SetNodeAttribute(FbxLODGroup::Create(m_pManager, batch.Name.c_str()));
            pParentOrRoot->AddChild(pNode);
        }
    }
    else
    {
        SPackedData sData;
        m_MeshPacker.PackVertex(batch, sData);
        if (m_MeshPacker.WasCancelled())
            return;
        const std::string strRefusal = CheckPackedData(sData, batch);
        if (!strRefusal.empty())
        {
            g_pSysApp->Print("<error> The mesh packer's data of [%s] does not fit it: %s; nothing was written.\n",
                             MakeConsoleSafeText(batch.Name).c_str(), strRefusal.c_str());
            m_bPackedDataRefused = true;
            return;
        }

        pNode = FbxNode::Create(m_pManager, batch.Name.c_str());
        if (!sSettings.IncludeBones)
        {
            float afRelative[3];
            TransformExportPoint(afAxis, batch.RelPosition, afRelative);
            pNode->LclTranslation.Set(FbxDouble3(double(afRelative[0]), double(afRelative[1]), double(afRelative[2])));
        }
        pParentOrRoot->AddChild(pNode);
        FbxMesh* pMesh = FbxMesh::Create(m_pManager, batch.Name.c_str());
        pNode->SetNodeAttribute(pMesh);
        pNode->SetShadingMode(FbxNode::eFullShading);

        const size_t nLayers = std::max({sData.UvSets.size(), sData.ColorSets.size(), size_t(1)});
        while (size_t(pMesh->GetLayerCount()) < nLayers)
            pMesh->CreateLayer();

        // Control points: the packed positions (export axes), relative to the batch origin unless bones are written.
        float afOrigin[3] = {};
        if (!sSettings.IncludeBones)
            TransformExportPoint(afAxis, batch.AbsPosition, afOrigin);
        const bool bSkinned = sSettings.IncludeBones && !m_mapBones.empty();
        CFbxBatchClusters clusters(m_pManager);
        pMesh->InitControlPoints(int(batch.PointIndices.size()));
        for (size_t i = 0; i < batch.PointIndices.size(); ++i)
        {
            const uint32_t uiVertex = batch.PointIndices[i];
            const float* pPosition = &sData.Positions[4 * size_t(uiVertex)];
            const float afPoint[3] = {pPosition[0] - afOrigin[0], pPosition[1] - afOrigin[1], pPosition[2] - afOrigin[2]};
            pMesh->SetControlPointAt(FbxVector4(double(afPoint[0]), double(afPoint[1]), double(afPoint[2]), 1.0), int(i));
            if (bSkinned) // one bone a point: a game skin is never smoothed
                AddFbxPointWeights(clusters, m_mapBones, m_pSkeletonRoot, batch.Vertices[uiVertex].BoneID, int(i),
                                   afPoint, false);
        }

        // The per-corner index arrays that follow the vertex index, in the order the corners fill them.
        std::vector<FbxLayerElementArrayTemplate<int>*> vecCornerIndices;
        const auto makeDirections = [&](auto* pElement, const std::vector<float>& vecValues) {
            for (size_t v = 0; v + 3 < vecValues.size(); v += 4)
                pElement->GetDirectArray().Add(
                    FbxVector4(double(vecValues[v]), double(vecValues[v + 1]), double(vecValues[v + 2]), double(vecValues[v + 3])));
            vecCornerIndices.push_back(&pElement->GetIndexArray());
            return pElement;
        };
        FbxLayer* pLayer0 = pMesh->GetLayer(0);
        if (!sData.Normals.empty())
            pLayer0->SetNormals(makeDirections(MakeFbxLayerElement<FbxLayerElementNormal>(pMesh, "normal"), sData.Normals));
        if (!sData.Binormals.empty())
            pLayer0->SetBinormals(
                makeDirections(MakeFbxLayerElement<FbxLayerElementBinormal>(pMesh, "binormal"), sData.Binormals));
        if (!sData.Tangents.empty())
            pLayer0->SetTangents(
                makeDirections(MakeFbxLayerElement<FbxLayerElementTangent>(pMesh, "tangent"), sData.Tangents));

        // UV set 0 follows AddPolygon's texture index; the later sets and every colour set the vertex index.
        for (size_t i = 0; i < sData.UvSets.size(); ++i)
        {
            auto* pUVs = MakeFbxLayerElement<FbxLayerElementUV>(pMesh, sData.UvSetNames[i].c_str());
            for (const OxaVec2& vecUv : sData.UvSets[i])
                pUVs->GetDirectArray().Add(FbxVector2(double(vecUv.x), double(vecUv.y)));
            pMesh->GetLayer(int(i))->SetUVs(pUVs, FbxLayerElement::eTextureDiffuse);
            if (i > 0)
                vecCornerIndices.push_back(&pUVs->GetIndexArray());
        }
        for (size_t i = 0; i < sData.ColorSets.size(); ++i)
        {
            const SPackedData::SColorSet& sSet = sData.ColorSets[i];
            auto* pColors = MakeFbxLayerElement<FbxLayerElementVertexColor>(pMesh, sData.ColorSetNames[i].c_str());
            for (size_t v = 0; v + 3 < sSet.Values.size(); v += 4)
                pColors->GetDirectArray().Add(FbxColor(double(sSet.Values[v]), double(sSet.Values[v + 1]),
                                                       double(sSet.Values[v + 2]), double(sSet.Values[v + 3])));
            pMesh->GetLayer(int(i))->SetVertexColors(pColors);
            vecCornerIndices.push_back(&pColors->GetIndexArray());
            if (!sSet.InUnitRange)
                m_bPackedColorsClamped = true;
        }

        auto* pMaterials = MakeFbxLayerElement<FbxLayerElementMaterial>(pMesh, "material", FbxLayerElement::eByPolygon);
        pMaterials->GetIndexArray().SetCount(batch.FaceCount);
        pLayer0->SetMaterials(pMaterials);

        // A face whose material got no phong (left out by the level choice) shows "Default".
        const auto itDefault = m_mapMaterials.find(uint32_t(-1));
        FbxSurfacePhong* pDefault = itDefault != m_mapMaterials.end() ? itDefault->second : nullptr;
        AddFbxBatchPolygons(pMesh, pNode, batch, m_mapMaterials, pDefault, [&](int nVertex) {
            for (FbxLayerElementArrayTemplate<int>* pIndices : vecCornerIndices)
                pIndices->Add(nVertex);
        });
        if (sSettings.IncludeBones)
            clusters.AttachSkin(pMesh);
    }

    for (const std::unique_ptr<STreeGeometryBatch>& pChild : batch.Children)
    {
        if (IsStopped())
            break;
        ExportBatchRecursive(pChild.get(), pNode);
    }
}

// Registered before main, removed again at exit.
static CTreeGeometryFBXGameExporter s_fbxGameExporter;
