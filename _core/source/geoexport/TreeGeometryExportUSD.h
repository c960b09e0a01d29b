#pragma once
// Exporter of USD stages for visual effects: one stage per tree with its layer data, units and time range, the
// preview-surface materials, the hidden leaf-reference meshes and the batch tree, frame by frame.
#include "geoexport/ExportHierarchy.h"
#include "geoexport/LeafMeshKey.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaVector.h"
#include "usd/UsdGeom.h"
#include "usd/UsdGeomPrimvar.h"
#include "usd/UsdShade.h"
#include "usd/UsdStage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct STreeGeometryBatch;

// What one batch path holds in the stage, made in the first pass that meets it and reused by later passes. Each
// schema object stays invalid until it is made.
struct SBatchPrims
{
        UsdGeomMesh Mesh; // invalid while the batch is a scope
        UsdGeomXformOp TranslateOp;
        UsdGeomPrimvar StPrimvar;
        UsdGeomPrimvar BlendAoPrimvar;
        UsdGeomPrimvar ColorPrimvar;
        UsdGeomPrimvar GeomTypePrimvar;
        UsdGeomPrimvar HierarchyPrimvar;
        UsdGeomPrimvar HierarchyLevelPrimvar;
        UsdGeomPrimvar AnchorPrimvar;
        UsdGeomPrimvar SpinePrimvar;
        UsdGeomBasisCurves Curves; // the spine curve
        UsdGeomPrimvar CurveHierarchyPrimvar;
        UsdGeomPrimvar CurveHierarchyLevelPrimvar;
};

// What one call of ExportBatchRecursive fixes for its batch before it writes: the two time codes, whether the
// mesh's topology is written in this pass, and the options it reads.
struct SUsdBatchPass
{
        UsdTimeCode TopologyTime; // translate, faces, normals, primvars, subset indices
        UsdTimeCode PointTime;    // mesh points and velocities, curve points
        bool Topology = false;
        bool Growth = false;
        bool Velocities = false;
        bool ExtraAttributes = false;
        bool VertexColors = false;
};

class CTreeGeometryUSDExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryUSDExporter();
        ~CTreeGeometryUSDExporter();
        std::string GetExtension() const override { return "usd"; }
        std::string GetDescription() const override { return "  Universal Scene Description"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // The seven geometry type names, indexed by an item's Kind.
        static const char* const c_aszGeometryTypes[7];

        // Whether the exporter holds nothing of an export (its state between exports).
        bool IsIdle() const;
        // How many frames' samples the running export holds in memory (0 outside an export).
        size_t GetFramesHeld() const { return m_pStage ? m_pStage->GetHeldSampleTimeCount() : 0; }
        // The hierarchy tables as the running export holds them (for tests that stop it midway: empty otherwise).
        const VtArray<std::string>& GetHierarchyPaths() const { return m_arrHierarchy; }
        const VtArray<std::string>& GetGeometryTypeNames() const { return m_arrGeometryTypes; }

    private:
        bool ExportBody();
        void ExportBatchRecursive(STreeGeometryBatch* pBatch, const std::string& strParentPath);
        // The batch's mesh prim with its primvars and translate, back-filled empty for the passes before this one.
        void DefineBatchMesh(const STreeGeometryBatch& batch, const SdfPath& path, const SUsdBatchPass& sPass,
                             SBatchPrims& sPrims);
        // The mesh's samples of this pass: translate, points and velocities; with the topology the faces, normals,
        // primvars and material subsets.
        void ExportMeshSamples(STreeGeometryBatch& batch, const std::string& strPathText, const SUsdBatchPass& sPass,
                               SBatchPrims& sPrims);
        void ExportMaterialSubsets(const STreeGeometryBatch& batch, const std::string& strPathText,
                                   const SUsdBatchPass& sPass, const UsdGeomMesh& mesh);
        // The batch's "Spine" curve, defined once, its points written in every pass.
        void ExportSpineCurve(const STreeGeometryBatch& batch, const std::string& strPathText,
                              const SUsdBatchPass& sPass, SBatchPrims& sPrims);
        // The batch's "LeafReferences" point instancer over the leaf-reference prototypes.
        void ExportLeafReferenceInstancer(const STreeGeometryBatch& batch, const std::string& strPathText);
        void ExportMaterials(const std::string& strRootPath);
        void ExportLeafRefMeshes(const std::string& strRootPath);
        // Asks the application once more unless the export was cancelled already: a cancel holds to the end.
        bool IsCancelled();
        void CleanUp();

        std::string m_strFilename;
        CTreeGeometry* m_pGeometry = nullptr;
        int32_t m_nFrame = 0;
        UsdStageRefPtr m_pStage;
        std::vector<OxaVec3> m_vecPositions;
        std::vector<OxaVec3> m_vecVelocities;
        std::vector<OxaVec3> m_vecSpinePoints;
        std::map<std::string, SBatchPrims> m_mapBatchPrims;
        CExportHierarchy m_mapPrims; // filled only with extra attributes
        VtArray<std::string> m_arrHierarchy;
        VtArray<std::string> m_arrGeometryTypes;
        VtArray<GfMatrix4d> m_arrFrames;
        VtArray<std::string> m_arrSpines;
        std::map<SLeafMeshKey, UsdGeomMesh> m_mapLeafMeshes;
        std::map<SLeafMeshKey, int> m_mapLeafMeshIndices;
        std::map<int, UsdShadeMaterial> m_mapMaterials;
        bool m_bCancelled = false;
        // The USD set-up of the first export in the process; the game twin keeps its own.
        bool m_bSetUp = false;
};
