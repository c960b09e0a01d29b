#pragma once
// Exporter of Alembic archives (.abc), the visual-effects cache format with animated batches, leaf references and
// spines.
//
// The archive: the root batch's transform and, with leaf references, "LeafMeshes" under the top object. Each
// batch is a transform named after it holding, in this order, its mesh "<name>_Shape", its leaf-reference groups
// "<name>_<material>_Group", its spine curve "<name>_Spine" and its child batches. The batch objects sample at
// 1 / AnimationFPS from 0; every animation frame appends a sample to the objects made on frame 0 (positions only
// while growth is not animated), and an object first met on frame F >= 2 gets F - 1 placeholder samples first.
// A cancelled or failed export writes no archive and no ".gvmat": the archive is written through a temporary that
// is dropped, and an older file of that name keeps its bytes.
#include "alembic/AlembicGeom.h"
#include "geoexport/ExportHierarchy.h"
#include "geoexport/LeafMeshKey.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaMatrix.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct STreeGeometryBatch;
struct STreeGeometryItem;

// The Alembic objects of one batch, made the first time the batch is met and sampled on every frame.
struct SAlembicBatchObjects
{
        Alembic::AbcGeom::OPolyMesh Mesh;
        Alembic::AbcGeom::OXform Xform;
        Alembic::AbcGeom::OCurves Curves;
        Alembic::AbcGeom::OC3fGeomParam BlendAoParam;
        Alembic::AbcGeom::OC3fGeomParam ColorParam;
        Alembic::AbcGeom::OStringGeomParam GeomTypeParam;
        Alembic::AbcGeom::OStringGeomParam HierarchyParam;
        Alembic::AbcGeom::OUInt16GeomParam HierarchyLevelParam;
        Alembic::AbcGeom::OM44fGeomParam AnchorParam;
        Alembic::AbcGeom::OStringGeomParam SpineParam;
        std::set<std::string> ChildNames; // the names taken under Xform, for unique sibling names
};

class CTreeGeometryAlembicExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryAlembicExporter();
        ~CTreeGeometryAlembicExporter();
        std::string GetExtension() const override { return "abc"; }
        std::string GetDescription() const override { return "  Alembic IO"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // Whether every table is empty, as between exports.
        bool IsIdle() const;
        // How many frames' samples the running export holds in memory (0 outside an export).
        size_t GetFramesHeld() const { return m_archive.valid() ? m_archive.getBufferedSampleCount() : 0; }

    private:
        bool ExportBody();
        bool IsCancelled();
        void CleanUp();
        void BuildHierarchyTables();

        // The leaf-reference meshes under "LeafMeshes", one per key, numbered in key order.
        void ExportLeafRefMeshes();
        // One batch and its subtree for one frame; nFrame 0 first, then 1, 2, ... in order.
        void ExportBatchRecursive(const STreeGeometryBatch* pBatch, Alembic::Abc::OObject parent,
                                  std::set<std::string>& setSiblingNames, const std::string& strKey,
                                  uint32_t uiTimeSampling, bool bPositionsOnly, int nFrame);
        void ExportBatchMesh(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects, uint32_t uiTimeSampling,
                             bool bPositionsOnly, int nFrame);
        void ExportLeafGroups(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects, uint32_t uiTimeSampling);
        void ExportSpine(const STreeGeometryBatch& batch, SAlembicBatchObjects& objects, uint32_t uiTimeSampling,
                         int nFrame);

        // The hierarchy entry of an owner key: every owner is numbered when the tables are built.
        const SExportHierarchyEntry& FindHierarchyEntry(uintptr_t uiKey);
        // The material's name, without adding a record for an ID the table lacks.
        std::string MaterialName(int32_t nMaterialId) const;

        CTreeGeometry* m_pGeometry = nullptr;
        Alembic::Abc::OArchive m_archive;
        Alembic::Abc::OObject m_oTop;
        std::set<std::string> m_setTopNames;
        std::vector<OxaVec3> m_vecFramePositions; // the frame's positions as the geometry gives them
        std::vector<OxaVec3> m_vecFrameReference; // the same one wind step earlier
        std::vector<Alembic::Abc::V3f> m_vecPositions;
        std::vector<Alembic::Abc::V3f> m_vecPrevPositions;
        std::vector<Alembic::Abc::V3f> m_vecVelocities;
        std::vector<Alembic::Abc::V3f> m_vecSpinePoints;
        // Keyed by the path of the batch's place in the tree (names, with a sibling's rank for repeated ones),
        // which stays the same from frame to frame.
        std::map<std::string, SAlembicBatchObjects> m_mapBatchObjects;
        CExportHierarchy m_mapHierarchy; // filled only with extra attributes
        std::vector<std::string> m_vecHierarchyPaths;
        std::vector<std::string> m_vecGeometryTypeNames;
        std::vector<Alembic::Abc::M44f> m_vecHierarchyMatrices;
        std::vector<std::string> m_vecHierarchySpines;
        std::vector<std::string> m_vecLeafMeshNames;
        std::map<SLeafMeshKey, Alembic::AbcGeom::OPolyMesh> m_mapLeafMeshes;
        std::map<SLeafMeshKey, int> m_mapLeafMeshIndex;
        bool m_bCancelled = false;
};

// A name unique among the names already taken (the name, then "<name>_2", "<name>_3" ...); the answer is taken.
std::string TakeUniqueAlembicName(std::set<std::string>& setTaken, const std::string& strName);
// A leaf mesh's name part from its asset's name: every run of white space becomes one "_".
std::string CollapseAlembicWhiteSpace(const std::string& strName);
