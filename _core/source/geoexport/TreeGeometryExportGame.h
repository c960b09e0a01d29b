#pragma once
// Exporter of the generation-8 engine format (.gv) with its batch packing.
#include "geoexport/GameEngineWriters.h"
#include "geoexport/GameExportFlow.h"
#include "geoexport/TreeGeometryExporter.h"

#include <map>

struct STreeGeometryBatch;

class CTreeGeometryGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryGameExporter();
        ~CTreeGeometryGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "gv"; }
        std::string GetDescription() const override { return "     Zelmo / UnrealEngine"; }
        int GetExpectedWindAlgorithm() const override { return 2; }
        bool UsesGamePacking() const override { return true; }
        // Assembles the whole file in memory and writes it atomically over the target: a cancel, a missing
        // billboard level or a failed write answers false and leaves the target as it was.
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // Packs a level's batch tree (the batch, then its children) into the level's writer.
        void AddBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine8::CLodWriter& cLod);

    private:
        // Empties every per-export list, map and flag; the legacy wind block is overwritten by each export.
        void ResetTreeWriter();
        bool ExportSteps();

        CTreeGeometry* m_pGeometry = nullptr;
        GrovanithDataBuffer::GameEngine8::CTreeWriter m_treeWriter;
        std::map<uint32_t, uint32_t> m_mapMaterialIndex;
        CGameExportCancel m_cCancel;
};
