#pragma once
// Exporter of FBX scenes with bones and point caches, for content-creation tools.
//
// One export builds one scene through the FBX layer (_platform/fbx): time mode, axes and unit, the document
// information, one phong per export material with its file textures, the bone skeleton, then one node per batch
// with its mesh, skin, leaf-reference instances and spine curve, and, with wind animation, a point cache per batch
// mesh and spine curve in "<stem>_fpc/<batch>/" beside the file (PC2 files written here, or Maya caches). The
// scene is written last; every object of the export goes with its manager.
//
// The caches of one export are written into a temporary folder beside "<stem>_fpc" without a flush per file (a
// big tree has thousands), and the folder takes its place in one rename after one flush, once the scene is
// written: a failed or cancelled export leaves no half set of caches where the folder goes. A cancelled export
// writes neither the scene nor its side file.
#include "geoexport/FbxSceneSteps.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeWindDeformation.h"
#include "oxacommon/OxaStagedFolder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FbxCache;
class FbxManager;
class FbxMesh;
class FbxNode;
class FbxNurbsCurve;
class FbxScene;
class FbxSurfacePhong;
struct OxaVec3;
struct STreeGeometryBatch;
struct STreeGeometrySpine;

class CTreeGeometryFBXExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryFBXExporter();
        ~CTreeGeometryFBXExporter();
        std::string GetExtension() const override { return "fbx"; }
        std::string GetDescription() const override { return "    Autodesk FBX"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

    private:
        // Writes the side file and the scene; true when the file was written.
        bool WriteScene();
        // The batch's node (under the parent, or the scene's root), its mesh, skin, leaf references, spine curve
        // and point caches, then its children; nothing once the export is cancelled.
        void ExportBatchRecursive(STreeGeometryBatch* pBatch, FbxNode* pParent);
        // The spine curve's cache (Maya cache names until the mesh cache switches it to PC2) and its deformer.
        FbxCache* SetUpSpineCache(const STreeGeometryBatch& batch, FbxNurbsCurve* pCurve);
        // The batch mesh's cache and deformer, then every frame of the batch into the cache files.
        void ExportBatchAnimation(STreeGeometryBatch& batch, FbxMesh* pMesh, FbxCache* pSpineCache);
        void WritePc2Frames(STreeGeometryBatch& batch, FbxCache* pMeshCache, FbxCache* pSpineCache);
        void WriteMayaCacheFrames(STreeGeometryBatch& batch, FbxCache* pMeshCache, FbxCache* pSpineCache);
        void WriteStagedMayaCacheFrames(STreeGeometryBatch& batch, FbxCache* pMeshCache, FbxCache* pSpineCache);
        // Every frame's cache samples of the batch, in frame order, to fnWrite (the mesh's points; with bSpine the
        // spine curve's control points, else empty); stops when the export is cancelled.
        void ForEachFrameSamples(
            STreeGeometryBatch& batch, bool bSpine,
            const std::function<void(const std::vector<OxaVec3>&, const std::vector<OxaVec3>&)>& fnWrite);
        // One frame's model-space positions as cache samples: the mesh points in export space, in place; with
        // pSpineRaw its points in export space into vecSpine, two Bezier handles between neighbours.
        void MakeCacheSamples(const STreeGeometryBatch& batch, std::vector<OxaVec3>& vecMesh,
                              const std::vector<OxaVec3>* pSpineRaw, std::vector<OxaVec3>& vecSpine) const;
        // The batch's relative and absolute cache folders ("<stem>_fpc/<batch>/"), the batch name cleaned as a
        // path component; the absolute folder is created. Batch names are unique among siblings only (every
        // branch has its "Leaves"): a name an earlier batch of the export took is counted up ("Leaves_2"), so
        // that no two batches write the same cache files. The same batch keeps its stem.
        void GetCacheFolders(const STreeGeometryBatch& batch, std::string& strRelative, std::string& strAbsolute,
                             std::string& strFileStem);
        // Where a cache file named by its absolute name is written while the export runs: the same place in the
        // staged cache folder (the name itself when nothing could be staged).
        std::string StagedCachePath(const std::string& strAbsolute) const;
        // Asks the application unless the export was cancelled already: a cancel holds to the end.
        bool IsCancelled();
        // Puts the staged cache folder in its place; on failure the scene written for it is removed.
        bool CommitCacheFolder();
        // A model-space point of the batch in export space: relative to the batch origin unless bones are written.
        void ExportPosition(const STreeGeometryBatch& batch, const float* pPoint, float (&afOut)[3]) const;
        void ReportProgress(const char* szText);

        std::string m_strFilename;
        CTreeGeometry* m_pGeometry = nullptr;
        FbxManager* m_pManager = nullptr;
        FbxScene* m_pScene = nullptr;
        FbxMaterialMap m_mapMaterials;
        bool m_bAnimated = false;
        uint32_t m_nProgressStep = 0;
        uint32_t m_nProgressTotal = 0;
        FbxBoneMap m_mapBones;
        FbxNode* m_pSkeletonRoot = nullptr;
        // The turn from the scene's written axes into the chosen axis system: the scene's control points are
        // converted when the scene is, the point caches (files of their own) are written through it at once, so
        // that frame 0 of a cache lies where its mesh does.
        float m_afCacheAxes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        // The cache file stem of each batch of this export, and the stems taken.
        std::map<const STreeGeometryBatch*, std::string> m_mapCacheStems;
        std::set<std::string> m_setCacheStems;
        // Per base name, the count its next namesake tries first: every lower count is taken.
        std::map<std::string, int> m_mapNextCacheCount;
        // The winds of the export's frames when they are wind-only (stepped once, for every batch); none until
        // the first batch asks.
        std::optional<std::vector<STreeWindMotion>> m_optWindMotions;
        // The export's cache folder while it is written; nothing is staged until the first batch asks.
        OxaStagedFolder m_cacheFolder;
        bool m_bCancelled = false;
};
