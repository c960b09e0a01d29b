#pragma once
// Exporter of the generation-9 engine format (.gv9).
#include "geoexport/GameEngineWriters.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaBox.h"

#include <map>

struct STreeGeometryBatch;

class CTreeGeometryGameExporter9 : public CTreeGeometryExporter
{
    public:
        CTreeGeometryGameExporter9();
        ~CTreeGeometryGameExporter9();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "gv9"; }
        std::string GetDescription() const override { return "     Zelmo / UnrealEngine"; }
        int GetExpectedWindAlgorithm() const override { return 1; }
        // Assembles the whole file in memory and writes it atomically over the target: a cancel, a missing
        // billboard level or a failed write answers false and leaves the target as it was.
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // Packs a level's batch tree (the batch, then its children) into the level's writer.
        void AddBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine9::CLodWriter& cLod);

    private:
        // Empties every per-export list, map, flag and box; the wind record is overwritten by each export.
        void ResetTreeWriter();
        bool ExportSteps();

        CTreeGeometry* m_pGeometry = nullptr;
        GrovanithDataBuffer::GameEngine9::CTreeWriter m_treeWriter;
        std::map<uint32_t, uint32_t> m_mapMaterialIndex;
        OxaBox m_boxTreeExtents; // the tree's export-space box, for the wind branch grid
        CGameExportCancel m_cCancel;
};
