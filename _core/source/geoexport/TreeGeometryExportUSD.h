#pragma once
// Exporter of USD stages for visual effects: one stage per tree with its layer data, units and time range, the
// preview-surface materials, the hidden leaf-reference meshes and the batch tree, frame by frame.
#include "geoexport/ExportHierarchy.h"
#include "geoexport/LeafMeshKey.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaVector.h"
#include "usd/UsdGeom.h"
#include "usd/UsdShade.h"
#include "usd/UsdStage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct STreeGeometryBatch;

// What one batch path holds in the stage, made in the first pass that meets it and reused by later passes.
struct SUsdBatchPrims
{
        UsdGeomMesh Mesh; // invalid while the batch is a scope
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
        // The hierarchy tables as the running export holds them (for tests that stop it midway: empty otherwise).
        const VtArray<std::string>& GetHierarchyPaths() const { return m_arrHierarchy; }
        const VtArray<std::string>& GetGeometryTypeNames() const { return m_arrGeometryTypes; }

    private:
        bool ExportBody();
        void ExportBatchRecursive(STreeGeometryBatch* pBatch, const std::string& strParentPath);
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
        std::map<std::string, SUsdBatchPrims> m_mapBatchPrims;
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
