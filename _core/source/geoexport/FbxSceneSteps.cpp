/*
 * Fills an FBX scene from a tree geometry and writes it out: global settings and document
 * information, file textures, a skeleton, skin weights, polygons and the final export.
 * ExportFbxBones turns the bone records into nodes and enters them in a map, which
 * AddFbxPointWeights later reads to choose the nodes that move a point. The weights collect in a
 * CFbxBatchClusters until AttachSkin hangs them on the mesh as one skin. WriteFbxScene comes last,
 * because it derives bind poses from the finished scene and may convert its axes in place.
 */
#include "geoexport/FbxSceneSteps.h"

#include "fbx/FbxDeformer.h"
#include "fbx/FbxExporter.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxTime.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The FBX unit of each row of the export unit table (kilometre to inch, in the table's order).
const FbxSystemUnit* const c_apFbxUnits[] = {&FbxSystemUnit::km,   &FbxSystemUnit::m,    &FbxSystemUnit::cm,
                                             &FbxSystemUnit::Mile, &FbxSystemUnit::Yard, &FbxSystemUnit::Foot,
                                             &FbxSystemUnit::Inch};
constexpr int c_nFbxUnitCount = int(sizeof(c_apFbxUnits) / sizeof(c_apFbxUnits[0]));

// The tree information copied into the document comment, in this order.
const char* const c_aszFbxTreeInfoKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "FileCategories",
                                            "Biome", "Size", "Tags", "Description"};

// Gives one "key: value" line for each listed key that the start node holds, in the order of the
// key list and not of the map. The text is empty when there is no model or its root is not a
// CStartNode.
std::string MakeFbxDocumentComment(CTreeModel* pModel)
{
    const CStartNode* pRoot = pModel ? dynamic_cast<const CStartNode*>(pModel->FindRootNode()) : nullptr;
    if (!pRoot)
        return {};
    const std::map<std::string, std::string> mapTreeInfo = pRoot->m_mapTreeInfo; // read from a copy
    std::string strComment;
    for (const char* szKey : c_aszFbxTreeInfoKeys)
    {
        const auto it = mapTreeInfo.find(szKey);
        if (it != mapTreeInfo.end())
            strComment += std::string(szKey) + ": " + it->second + "\n";
    }
    return strComment;
}

// The coordinates are widened before the subtraction, so the differences and squares are not
// rounded to float.
double FbxDistance(const float* pA, const float* pB)
{
    const double dx = double(pA[0]) - double(pB[0]);
    const double dy = double(pA[1]) - double(pB[1]);
    const double dz = double(pA[2]) - double(pB[2]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void SetUpFbxSceneAxesAndUnit(FbxScene* pScene, const SExportSettings& sSettings)
{
    FbxGlobalSettings& globalSettings = pScene->GetGlobalSettings();
    // This declares the axes the scene is built in and moves no data; a conversion to other axes
    // happens in WriteFbxScene.
    globalSettings.SetAxisSystem(FbxAxisSystem(FbxAxisSystem::eMax));
    // The index selects a row of c_apFbxUnits, so 0 is kilometres and 6 is inches. An index
    // outside the table falls back to feet.
    const int nUnit = GetExportUnitIndex(sSettings.TransformConvertUnit, g_pSysApp->GetSizeIndicator());
    globalSettings.SetSystemUnit(nUnit >= 0 && nUnit < c_nFbxUnitCount ? *c_apFbxUnits[nUnit] : FbxSystemUnit::Foot);
}

void SetFbxDocumentInfo(FbxManager* pManager, FbxScene* pScene, CTreeModel* pModel)
{
    FbxDocumentInfo* pInfo = FbxDocumentInfo::Create(pManager, "SceneInfo");
    pInfo->Original_ApplicationName.Set(FbxString("Grovanith Modeler"));
    char acVersion[64];
    std::snprintf(acVersion, sizeof(acVersion), "%d.%d.%d %s", 10, 1, 0, "");
    pInfo->Original_ApplicationVersion.Set(FbxString(acVersion));
    const std::string strModelPath = g_pSysApp->GetModelFilePath(pModel);
    if (!strModelPath.empty())
        pInfo->Original_FileName.Set(strModelPath);
    pInfo->SetKeywords("grovanith");
    pInfo->SetComment(MakeFbxDocumentComment(pModel).c_str());
    pScene->SetDocumentInfo(pInfo);
}

// Value 2 and any value not listed give null, on which WriteFbxScene leaves the scene in the axes
// it was built in.
const FbxAxisSystem* FindFbxConversionTarget(int32_t nAxis)
{
    switch (nAxis)
    {
        case 0: return &FbxAxisSystem::MayaYUp;
        case 1: return &FbxAxisSystem::MayaZUp;
        case 3: return &FbxAxisSystem::Lightwave;
        case 4: return &FbxAxisSystem::Motionbuilder;
        case 5: return &FbxAxisSystem::OpenGL;
        case 6: return &FbxAxisSystem::DirectX;
        default: return nullptr;
    }
}

void AddFbxFileTexture(FbxManager* pManager, FbxSurfacePhong* pPhong, const std::string& strName,
                       const std::string& strFile, const char* szProperty)
{
    FbxFileTexture* pTexture = FbxFileTexture::Create(pManager, strName.c_str());
    pTexture->SetTextureUse(FbxTexture::eStandard);
    pTexture->SetMappingType(FbxTexture::eUV);
    pTexture->SetMaterialUse(FbxFileTexture::eModelMaterial);
    pTexture->SetSwapUV(false);
    pTexture->SetPremultiplyAlpha(false);
    pTexture->SetBlendMode(FbxTexture::eOver);
    pTexture->SetFileName(strFile.c_str());
    pTexture->SetRelativeFileName(strFile.c_str());
    // The texture looks up its coordinates by this name, so the UV set of the mesh must carry the
    // same one.
    pTexture->UVSet.Set(FbxString("uv0"));
    // The property is looked up by name on the material; if the name is unknown, nothing is
    // connected and no error is reported.
    FbxProperty property(pPhong->GetRootHandle().Find(szProperty));
    if (property.IsValid())
        property.ConnectSrcObject(pTexture);
}

// Gives a control point a weight on a link node, making the node's cluster at its first use. A
// null link is ignored.
void CFbxBatchClusters::Add(FbxNode* pLink, int nPoint, double dWeight)
{
    if (pLink == nullptr)
        return;
    // This is a reference into the map: a new link starts as null, and the assignment below stores
    // its cluster there for the next point.
    FbxCluster*& pCluster = m_mapByLink[pLink];
    if (pCluster == nullptr)
    {
        pCluster = FbxCluster::Create(m_pManager, "");
        pCluster->SetLink(pLink);
        // In this mode FBX scales the weights of a point to a sum of one, so callers may add
        // weights that fall short of it.
        pCluster->SetLinkMode(FbxCluster::eNormalize);
        // The vector keeps the order of first use, so the order of clusters in the skin does not
        // depend on node addresses.
        m_vecInOrder.push_back(pCluster);
    }
    pCluster->AddControlPointIndex(nPoint, dWeight);
}

// Call this once all weights of the batch are added and the bone nodes have their final places. A
// batch without clusters gets no skin at all.
void CFbxBatchClusters::AttachSkin(FbxMesh* pMesh) const
{
    if (m_vecInOrder.empty())
        return;
    FbxSkin* pSkin = FbxSkin::Create(m_pManager, "");
    for (FbxCluster* pCluster : m_vecInOrder)
    {
        // The infinite time asks for the default pose without animation. The matrix records where
        // the bone stands when the mesh is bound, and deformation is measured from there.
        pCluster->SetTransformLinkMatrix(
            pCluster->GetLink()->EvaluateGlobalTransform(FbxTime::Infinite(), FbxNode::eSourcePivot, false, false));
        pSkin->AddCluster(pCluster);
    }
    pMesh->AddDeformer(pSkin);
}

// Several top-level bones are joined under one extra "Root" node, which is returned. With a single
// one the result is null and the start node of that bone becomes the root itself. mapBones should
// come in empty, since a bone whose ID it already holds is skipped together with its descendants.
FbxNode* ExportFbxBones(FbxScene* pScene, CTreeGeometry& geometry, FbxBoneMap& mapBones)
{
    int nTopLevel = 0;
    for (const auto& [nId, sBone] : geometry.Spines)
        if (sBone.ParentID == 0)
            ++nTopLevel;
    FbxNode* pSkeletonRoot = nullptr;
    if (nTopLevel > 1)
    {
        FbxSkeleton* pSkeleton = FbxSkeleton::Create(pScene, "");
        pSkeleton->SetSkeletonType(FbxSkeleton::eRoot);
        pSkeleton->Size.Set(100.0);
        pSkeletonRoot = FbxNode::Create(pScene, "Root");
        pScene->GetRootNode()->AddChild(pSkeletonRoot);
        pSkeletonRoot->SetNodeAttribute(pSkeleton);
    }
    for (auto& [nId, sBone] : geometry.Spines)
        if (sBone.ParentID == 0)
            ExportFbxBoneRecursive(pScene, pSkeletonRoot, geometry, mapBones, &sBone, nullptr, nullptr, nullptr);
    return pSkeletonRoot;
}

// Makes a bone into a start node with an end node below it, then descends into its children. Child
// bones hang from the parent's start node or continue from its end node.
void ExportFbxBoneRecursive(FbxScene* pScene, FbxNode* pSkeletonRoot, CTreeGeometry& geometry, FbxBoneMap& mapBones,
                            STreeGeometrySpine* pBone, STreeGeometrySpine* pParent, FbxNode* pParentStart,
                            FbxNode* pParentEnd)
{
    // A bone list that names a bone twice (or a bone as its own descendant) would never end.
    if (mapBones.count(uint32_t(pBone->ID)) != 0)
        return;
    // The translation is relative to the parent's start, because a new start node becomes a child
    // of the parent's start node. A top-level bone keeps its absolute position.
    FbxDouble3 local(double(pBone->Start[0]), double(pBone->Start[1]), double(pBone->Start[2]));
    if (pParent)
        for (int k = 0; k < 3; ++k)
            local[k] = double(pBone->Start[k]) - double(pParent->Start[k]);
    const double dSize = double(pBone->Radius * 100.0f);

    FbxNode* pStart = nullptr;
    // Both translations are measured from the parent's start, so they can be compared directly.
    // With a parent from (0, 0, 0) to (0, 0, 2), a child of the same owner starting at (0, 0, 2)
    // reuses the end node, while one starting at (0, 0, 1) gets a node of its own.
    if (pParent && pParentEnd && pParentEnd->LclTranslation.Get() == local && pBone->Owner == pParent->Owner)
        pStart = pParentEnd; // the bone continues its parent's chain
    else
    {
        FbxSkeleton* pSkeleton = FbxSkeleton::Create(pScene, "");
        pSkeleton->Size.Set(dSize);
        char acName[64];
        std::snprintf(acName, sizeof(acName), "Bone_%d_Start", pBone->ID);
        pStart = FbxNode::Create(pScene, acName);
        pStart->LclTranslation.Set(local);
        pStart->SetNodeAttribute(pSkeleton);
        if (pParent)
        {
            pSkeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
            if (pParentStart)
                pParentStart->AddChild(pStart);
        }
        else if (pSkeletonRoot)
        {
            pSkeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
            pSkeletonRoot->AddChild(pStart);
        }
        else
        {
            // A lone top-level bone takes the role of the shared root node, including its name,
            // which replaces the "Bone_..." name given above.
            pSkeleton->SetSkeletonType(FbxSkeleton::eRoot);
            pScene->GetRootNode()->AddChild(pStart);
            pStart->SetName("Root");
        }
    }

    FbxSkeleton* pEndSkeleton = FbxSkeleton::Create(pScene, "");
    pEndSkeleton->SetSkeletonType(FbxSkeleton::eLimbNode);
    pEndSkeleton->Size.Set(dSize);
    char acEndName[64];
    std::snprintf(acEndName, sizeof(acEndName), "Bone_%d_End", pBone->ID);
    FbxNode* pEnd = FbxNode::Create(pScene, acEndName);
    pEnd->LclTranslation.Set(FbxDouble3(double(pBone->End[0]) - double(pBone->Start[0]),
                                        double(pBone->End[1]) - double(pBone->Start[1]),
                                        double(pBone->End[2]) - double(pBone->Start[2])));
    pStart->AddChild(pEnd);
    pEnd->SetNodeAttribute(pEndSkeleton);

    // The entry must be made before the descent, because the check at the top relies on it to stop
    // a loop. It keeps a pointer to the bone record, so the geometry's bones must stay in place as
    // long as the map is used.
    mapBones[uint32_t(pBone->ID)] = SFbxBone{pBone, pStart, pEnd};
    for (int32_t nChild : pBone->Children)
    {
        // Only bones the geometry holds: looking an absent ID up would add an empty record.
        const auto it = geometry.Spines.find(nChild);
        if (it != geometry.Spines.end())
            ExportFbxBoneRecursive(pScene, pSkeletonRoot, geometry, mapBones, &it->second, pBone, pStart, pEnd);
    }
}

// Binds one point of a batch to the skeleton. Without smoothing it follows one node fully; with
// smoothing its weight is shared between the bone and the bone's parent. Without any bones the
// point gets no weight.
void AddFbxPointWeights(CFbxBatchClusters& clusters, const FbxBoneMap& mapBones, FbxNode* pSkeletonRoot,
                        int32_t nBoneId, int nPoint, const float (&afPoint)[3], bool bSmooth)
{
    if (mapBones.empty())
        return;
    // The bone of the point: its own, else the whole skeleton's root or the top of the first chain.
    const SFbxBone* pChosen = nullptr;
    // ID 0 stands for no bone, and an ID missing from the map is treated the same way.
    const auto itOwn = nBoneId != 0 ? mapBones.find(uint32_t(nBoneId)) : mapBones.end();
    if (itOwn != mapBones.end())
        pChosen = &itOwn->second;
    else if (pSkeletonRoot)
    {
        clusters.Add(pSkeletonRoot, nPoint, 1.0);
        return;
    }
    else
    {
        // Without a shared root node, any entry will do as a starting point for the climb to the
        // top of its chain.
        pChosen = &mapBones.begin()->second;
        // Up the parents to the top-level bone (bounded, in case the records form a loop).
        for (size_t nSteps = 0; pChosen->Bone && pChosen->Bone->ParentID != 0 && nSteps < mapBones.size(); ++nSteps)
        {
            const auto itParent = mapBones.find(uint32_t(pChosen->Bone->ParentID));
            if (itParent == mapBones.end())
                break;
            pChosen = &itParent->second;
        }
    }
    if (pChosen->Bone == nullptr)
        return;
    const STreeGeometrySpine& sBone = *pChosen->Bone;
    if (!bSmooth)
    {
        clusters.Add(pChosen->StartNode, nPoint, 1.0);
        return;
    }
    // The share grows with the straight distance from the bone's start, capped at its length. On a
    // bone of length 2, a point 0.5 away gives dT = 0.25 and a weight of 0.5, leaving 0.5 to the
    // parent. A bone of zero length takes the full weight.
    const double dLength = FbxDistance(sBone.End, sBone.Start);
    double dT = dLength == 0.0 ? 1.0 : std::min(FbxDistance(afPoint, sBone.Start) / dLength, 1.0);
    dT = std::max(dT, 0.0);
    // The lower bound keeps a point at the very start of the bone from having no weight at all. If
    // there is no parent to take the rest, even 0.00001 becomes full weight through the
    // normalising link mode.
    const double dWeight = dT < 0.00001 ? 0.00001 : std::sqrt(dT);
    clusters.Add(pChosen->StartNode, nPoint, dWeight);
    if (sBone.ParentID != 0)
    {
        const auto itParent = mapBones.find(uint32_t(sBone.ParentID));
        if (itParent != mapBones.end())
            clusters.Add(itParent->second.StartNode, nPoint, 1.0 - dWeight);
    }
}

// Adds the batch's faces to the mesh, one material slot per group. fnCorner runs once for each
// corner really added, in polygon order, so data the caller appends there stays in step with the
// mesh; dropped corners cause no call.
void AddFbxBatchPolygons(FbxMesh* pMesh, FbxNode* pNode, const STreeGeometryBatch& batch,
                         const FbxMaterialMap& mapMaterials, FbxSurfacePhong* pFallback,
                         const std::function<void(int nVertex)>& fnCorner)
{
    for (const auto& [nMaterial, vecFaces] : batch.FacesByMaterial)
    {
        const auto itPhong = mapMaterials.find(uint32_t(nMaterial));
        // A material without an FBX counterpart uses the fallback, so its faces still get a valid
        // slot.
        const int nSlot = pNode->AddMaterial(itPhong != mapMaterials.end() ? itPhong->second : pFallback);
        for (const SFace& sFace : vecFaces)
        {
            pMesh->BeginPolygon(nSlot, -1, -1, false);
            const auto addCorner = [&](int c) {
                const int nVertex = sFace.Vertices[c];
                // Points index the shared positions and Vertices the separate vertices, passed
                // here as the UV index; one position can therefore have different coordinates in
                // different faces.
                pMesh->AddPolygon(sFace.Points[c], nVertex);
                fnCorner(nVertex);
            };
            const int* p = sFace.Points;
            // A fourth index of -1 marks a triangle.
            if (p[3] != -1 && sFace.Vertices[3] != -1)
            {
                // A quad with coinciding corners loses them, so that no edge has zero length.
                addCorner(0);
                // For example, points 4, 4, 7, 9 lose corner 1 and become the triangle 4, 7, 9.
                if (p[1] != p[0])
                    addCorner(1);
                if (p[2] != p[1])
                    addCorner(2);
                if (p[3] != p[2])
                    addCorner(3);
            }
            else
            {
                addCorner(0);
                addCorner(1);
                addCorner(2);
            }
            pMesh->EndPolygon();
        }
    }
}

bool WriteFbxScene(FbxManager* pManager, FbxScene* pScene, FbxExporter* pExporter, int32_t nFbxAxis)
{
    // Bind poses are created from the skins and nodes present now, so every skin must be attached
    // before this call.
    pManager->CreateMissingBindPoses(pScene);
    if (const FbxAxisSystem* pTarget = FindFbxConversionTarget(nFbxAxis))
        pTarget->DeepConvertScene(pScene);
    const bool bResult = pExporter->Export(pScene, false);
    // Progress goes to full even when the export failed; the returned value tells the outcome.
    g_pSysApp->SetExportProgress("Exporting geometry", 1.0f);
    return bResult;
}
