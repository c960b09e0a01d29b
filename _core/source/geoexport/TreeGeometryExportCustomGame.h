#pragma once
// Exporter of the runtime-SDK game format (.gvsdk), packed by the vertex-packer scripts.
#include "geoexport/GameExportFlow.h"
#include "geoexport/RuntimeSdkWriters.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geoexport/VertexPacker.h"
#include "oxacommon/OxaBox.h"

#include <map>
#include <memory>

class CGameMaterialListing;
class CLuaSandbox;
class OxaMasterXMLInterface;
struct SPackerThreads;
struct STreeGeometryBatch;
struct lua_State;

class CTreeGeometryCustomGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryCustomGameExporter();
        ~CTreeGeometryCustomGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "gvsdk"; }
        std::string GetDescription() const override { return "   Grovanith Runtime SDK"; }
        int GetExpectedWindAlgorithm() const override { return 1; }
        bool UsesGamePacking() const override { return true; }
        // Assembles the whole file in memory and writes it atomically over the target. False, with the target
        // and its folder as they were, when the texture packer or a vertex packer cannot be loaded, the packer
        // program fails (its message printed as "<error> LUA: ..."), the export is cancelled, the billboard
        // level cannot be made or the file cannot be written.
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // Empties the top-level table and every per-export value (the wind set-up excepted, which each export
        // overwrites) and closes a packer program that is still open.
        void ResetTables();
        // Builds level nLevel's two tables from its batch: one stream per packer stream, the vertices through
        // the program, then the triangles regrouped, the vertices compacted and the indices narrowed. A
        // failing program sets m_bLuaError and leaves the level as packed so far.
        void ExportLevelOfDetail(int nLevel, const STreeGeometryBatch& batch);

        // Loads the vertex packer (or the billboard vertex packer) the geometry's settings name: the descriptor
        // from the vertex-packing folder into m_vecPackerStreams and the top-level writer's packer record, then
        // its program into a fresh sandbox with the callbacks. False with the load message when a name is not a
        // plain file name, the descriptor cannot be read or declares a stream that cannot be packed (records,
        // streams and state unchanged), or the program cannot be opened; false with m_bLuaError set when the
        // program does not compile or run (its message in m_strLuaError).
        bool LoadVertexPacker(bool bBillboard);
        // Loads the texture-packer description the settings name into the document; false with the load
        // message when it cannot be read or its root is not exactly "GrovanithTexturePacker".
        bool LoadTexturePacker(OxaMasterXMLInterface& xmlTexturePacker) const;
        // Closes the packer's sandbox; nothing happens without one.
        void CloseVertexPacker();
        // Packs the batch and then its children (pre-order) into the level's tables through the program: one
        // call of process_vertex per vertex, the streams' bytes, 32-bit indices and one draw record per
        // triangle group. A failing call sets m_bLuaError and ends the batch (its children are skipped, its
        // siblings still packed, the last failure's message kept); a cancel stops before a child. On several
        // OpenMP threads the vertices run in runs of a fixed length on one state per thread, each loaded with
        // the same program, and everything is laid out, printed and reported as one state in order would have
        // done it; a program that may carry values from one call to the next (see the packing file) packs on
        // the one state in order instead.
        void PackBatchVertices(const STreeGeometryBatch& batch, GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                               GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData);

        // The geometry's bones in ascending ID with their mass; a parent that is not among them becomes 0.
        std::vector<GrovanithDataBuffer::GrovanithSDK::SBone> ListBones() const;

        CTreeGeometry* m_pGeometry = nullptr;
        GrovanithDataBuffer::GrovanithSDK::CTreeWriter m_treeWriter;
        std::map<uint32_t, uint32_t> m_mapMaterialIndex;
        OxaBox m_boxTreeExtents; // the tree's export-space box, passed to every process_vertex call
        std::unique_ptr<CLuaSandbox> m_pSandbox;
        lua_State* m_pLuaState = nullptr; // the sandbox's state; null while no packer is loaded
        bool m_bLuaError = false;
        std::string m_strLuaError; // the last failing call's message
        bool m_bForce32bitIndices = false;
        std::vector<SVertexPackerStream> m_vecPackerStreams;
        SVertexPackerState m_sPackerState;
        CGameExportCancel m_cCancel; // every cancel poll of an export goes through it

    private:
        struct SPackerThreadsDeleter
        {
                void operator()(SPackerThreads* pThreads) const;
        };
        // The serial packing: every vertex through m_pSandbox, in order.
        void PackBatchVerticesInOrder(const STreeGeometryBatch& batch,
                                      GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                      GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData);
        // The parallel packing; false, with the tables as they were, when a state kept a value between calls
        // or a thread's state could not be loaded: the caller then packs in order.
        bool PackBatchVerticesInParallel(const STreeGeometryBatch& batch,
                                         GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                         GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData);
        // The batch's indices (plus uiBase) and draw records, one per triangle group by ascending material ID.
        void AppendBatchTriangles(const STreeGeometryBatch& batch, uint32_t uiBase,
                                  GrovanithDataBuffer::GrovanithSDK::CLodInfoWriter& cInfo,
                                  GrovanithDataBuffer::GrovanithSDK::CLodDataWriter& cData);

        std::string m_strPackerChunk;   // the loaded program's chunk, for the threads' states
        std::string m_strPackerProgram; // and its file name, which names its lines in messages
        // Set when the program may keep values between calls (found at load or while packing in parallel), and
        // once m_pSandbox packed: from then on every vertex goes through m_pSandbox in order.
        bool m_bPackInOrder = false;
        std::unique_ptr<SPackerThreads, SPackerThreadsDeleter> m_pPackerThreads;

        // Export's steps from the texture packer on, and the part from the vertex packer on (the materials' listing
        // is finished just before the file is saved).
        bool ExportSteps();
        bool ExportWithTexturePacker(const OxaMasterXMLInterface& xmlTexturePacker);
        bool ExportLevelsAndSave(CGameMaterialListing& materials);
};
