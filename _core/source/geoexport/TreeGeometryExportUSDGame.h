#pragma once
// Exporter of USD stages laid out for game engines: one static stage (no time samples) whose batch meshes carry
// the vertex data of the mesh-packing script, whose materials feed the textures of the texture-packing description
// into preview-surface inputs named by the description's suffixes (listed in the game material side file
// ".gvgmat" beside the stage), whose levels of detail follow "GroupingLod", and whose leaf references are point
// instances of hidden leaf prototypes. A cancelled or refused export writes neither the stage nor the side file.
#include "geoexport/ExportHierarchy.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/LeafMeshKey.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/MeshPacker.h"
#include "oxacommon/OxaXMLFileWriter.h"
#include "usd/UsdGeom.h"
#include "usd/UsdGeomPrimvar.h"
#include "usd/UsdShade.h"
#include "usd/UsdStage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SPackedData;
struct STreeGeometryBatch;

// What one batch path holds in the stage, made on the first visit of the path; a later batch of the same path
// reuses it. Each schema object stays invalid until it is made.
struct SGameBatchPrims
{
        UsdGeomMesh Mesh; // invalid while the path holds a scope or nothing
        UsdGeomXformOp TranslateOp;
        std::vector<UsdGeomPrimvar> UvPrimvars;    // one per packed UV set name, in the record's order
        std::vector<UsdGeomPrimvar> ColorPrimvars; // one per packed colour set name
        UsdGeomPrimvar GeomTypePrimvar;
        UsdGeomPrimvar HierarchyPrimvar;
        UsdGeomPrimvar HierarchyLevelPrimvar;
        UsdGeomPrimvar AnchorPrimvar;
        UsdGeomPrimvar SpinePrimvar;
};

class CTreeGeometryUSDGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryUSDGameExporter();
        ~CTreeGeometryUSDGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "usd"; }
        std::string GetDescription() const override { return " Universal Scene Description"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // Whether the exporter holds nothing of an export (its state between exports).
        bool IsIdle() const;

    private:
        // The export body: file name, packer, hierarchy, stage and its metadata, the levels, the one pass, the save.
        bool WriteStage();
        // The batch's mesh or scope prim with its data, its leaf-reference instancer, then its children; for the
        // root batch also the materials and the leaf prototypes.
        void ExportBatchRecursive(STreeGeometryBatch* pBatch, const std::string& strParentPath);
        // The mesh prim of a path with its primvars (named and typed by the packed record) and translate.
        void DefineBatchMesh(const STreeGeometryBatch& batch, const SdfPath& path, const SPackedData& sData,
                             SGameBatchPrims& sPrims);
        // The translate, points, normals, faces, primvars, per-face attributes and material subsets of the mesh.
        void ExportMeshData(const STreeGeometryBatch& batch, const std::string& strPath, const SPackedData& sData,
                            SGameBatchPrims& sPrims);
        void ExportMaterialSubsets(const STreeGeometryBatch& batch, const std::string& strPath,
                                   const UsdGeomMesh& mesh);
        // The batch's "LeafReferences" point instancer over the leaf prototypes.
        void ExportLeafReferenceInstancer(const STreeGeometryBatch& batch, const std::string& strPath);
        // The "Materials" scope, a material per packed export material, and its entry in the side file.
        void ExportMaterials(const std::string& strRootPath);
        // The hidden, instanceable leaf prototype meshes under "LeafMeshes", numbered in key order.
        void ExportLeafRefMeshes(const std::string& strRootPath);
        // Whether the export must stop: cancelled, or a packed record was refused.
        bool IsStopped();
        // The prim path of the text; the empty path, after one warning naming the text, when the names the text
        // joins do not make one (a full stop that cleaning keeps, an empty name): that prim is left out.
        static SdfPath CheckedPrimPath(const std::string& strPath);
        void CleanUp();

        std::string m_strFilename;
        CTreeGeometry* m_pGeometry = nullptr;
        UsdStageRefPtr m_pStage;
        std::map<std::string, SGameBatchPrims> m_mapBatchPrims;
        CExportHierarchy m_mapPrims; // filled only with extra attributes
        VtArray<std::string> m_arrHierarchy;
        VtArray<std::string> m_arrGeometryTypes;
        VtArray<GfMatrix4d> m_arrFrames;
        VtArray<std::string> m_arrSpines;
        std::map<SLeafMeshKey, UsdGeomMesh> m_mapLeafMeshes;
        std::map<SLeafMeshKey, int> m_mapLeafMeshIndices;
        std::map<int, UsdShadeMaterial> m_mapMaterials;
        int32_t m_nBatchesExported = 0;
        CMeshPacker m_MeshPacker;
        // The game material side file, held until the stage is written: a cancel or a failure drops it.
        OxaXMLFileWriter m_SideFile;
        CGameExportCancel m_cCancel;
        // A packed record that does not fit its batch ends the export: nothing is written then.
        bool m_bPackedDataRefused = false;
        // The USD set-up of the first export in the process; the regular twin keeps its own.
        bool m_bSetUp = false;
};
