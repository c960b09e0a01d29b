#pragma once
// The steps both FBX exporters (the regular one and its game twin) take alike: the scene's axes and unit, the
// document information, file textures on a phong, the layer elements of a batch mesh, the bone skeleton with the
// skin weights of a control point, the polygons of a batch and the end of an export (bind poses, the axis
// conversion and the write). Each exporter calls these; neither keeps a copy.
#include "fbx/FbxGeometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTreeGeometry;
class CTreeModel;
class FbxAxisSystem;
class FbxCluster;
class FbxExporter;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxScene;
class FbxSurfacePhong;
struct SExportSettings;
struct STreeGeometryBatch;
struct STreeGeometrySpine;

// The nodes of one bone: its start node (the parent's end node when the bone continues its parent's chain) and
// its end node. All null in an entry made by looking up an absent ID.
struct SFbxBone
{
        STreeGeometrySpine* Bone = nullptr;
        FbxNode* StartNode = nullptr;
        FbxNode* EndNode = nullptr;
};
using FbxBoneMap = std::map<uint32_t, SFbxBone>;
// The surface material per export material ID; -1 ("Default") compares unsigned and sorts last.
using FbxMaterialMap = std::map<uint32_t, FbxSurfacePhong*>;

// The scene is built in the 3ds Max axes (Z up); its unit is the export unit (the size indicator's nearest
// when the unit is not converted), Foot past the table.
void SetUpFbxSceneAxesAndUnit(FbxScene* pScene, const SExportSettings& sSettings);
// The "SceneInfo" document of the scene: application name and version, the model's file, the keywords and the
// tree information as its comment.
void SetFbxDocumentInfo(FbxManager* pManager, FbxScene* pScene, CTreeModel* pModel);
// The axis system the scene is converted to before writing; null to keep the 3ds Max system.
const FbxAxisSystem* FindFbxConversionTarget(int32_t nAxis);

// A file texture of that name over the file (its file name and relative file name both), connected to the
// phong's property of that name.
void AddFbxFileTexture(FbxManager* pManager, FbxSurfacePhong* pPhong, const std::string& strName,
                       const std::string& strFile, const char* szProperty);

// A layer element of a batch mesh, mapped by polygon vertex (the material by polygon), indices to direct.
template <class TElement>
TElement* MakeFbxLayerElement(FbxMesh* pMesh, const char* szName,
                              FbxLayerElement::EMappingMode eMapping = FbxLayerElement::eByPolygonVertex)
{
    TElement* pElement = TElement::Create(pMesh, szName);
    pElement->SetMappingMode(eMapping);
    pElement->SetReferenceMode(FbxLayerElement::eIndexToDirect);
    return pElement;
}

// The clusters of one batch's skin, by link node, kept in the order of first use so that the file does not
// depend on where the nodes lie in memory.
class CFbxBatchClusters
{
    public:
        explicit CFbxBatchClusters(FbxManager* pManager) : m_pManager(pManager) {}
        void Add(FbxNode* pLink, int nPoint, double dWeight);
        const std::vector<FbxCluster*>& InOrder() const { return m_vecInOrder; }
        // The skin of the clusters on the mesh, each cluster bound at its link's global transform; nothing
        // without clusters.
        void AttachSkin(FbxMesh* pMesh) const;

    private:
        FbxManager* m_pManager;
        std::map<FbxNode*, FbxCluster*> m_mapByLink;
        std::vector<FbxCluster*> m_vecInOrder;
};

// The bone skeleton of the geometry: with more than one top-level bone a common root skeleton node "Root" under
// the scene's root (answered; null otherwise), then every top-level bone in ascending ID with its chain.
FbxNode* ExportFbxBones(FbxScene* pScene, CTreeGeometry& geometry, FbxBoneMap& mapBones);
// The bone's start and end nodes, then its children's (parent bone and nodes null for a top-level bone).
void ExportFbxBoneRecursive(FbxScene* pScene, FbxNode* pSkeletonRoot, CTreeGeometry& geometry, FbxBoneMap& mapBones,
                            STreeGeometrySpine* pBone, STreeGeometrySpine* pParent, FbxNode* pParentStart,
                            FbxNode* pParentEnd);
// The skin weights of control point nPoint (export position afPoint) of a vertex on bone nBoneId: the bone's own
// cluster, else the skeleton root's or the top of the first chain; smoothed between the bone and its parent by
// the distance along the bone when bSmooth.
void AddFbxPointWeights(CFbxBatchClusters& clusters, const FbxBoneMap& mapBones, FbxNode* pSkeletonRoot,
                        int32_t nBoneId, int nPoint, const float (&afPoint)[3], bool bSmooth);

// The batch's faces as polygons, per material in ascending ID on the node's slot of its phong (pFallback for an
// ID without one): a quad loses corners that repeat the one before, a triangle keeps its three. Every corner
// (point p, vertex v) is AddPolygon(p, v) followed by fnCorner(v).
void AddFbxBatchPolygons(FbxMesh* pMesh, FbxNode* pNode, const STreeGeometryBatch& batch,
                         const FbxMaterialMap& mapMaterials, FbxSurfacePhong* pFallback,
                         const std::function<void(int nVertex)>& fnCorner);

// The end of an export: missing bind poses, the conversion to the chosen axes, the write and the final progress
// report; the SDK's answer.
bool WriteFbxScene(FbxManager* pManager, FbxScene* pScene, FbxExporter* pExporter, int32_t nFbxAxis);
