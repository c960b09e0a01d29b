#pragma once
// CMeshPacker: the mesh-packing script of the game exporters. The script ("<MeshPacking>.lua" in the
// mesh-packing folder) is the body of process_vertex with the vertex packer's 25 inputs; per vertex it stores
// what the game file holds through set_position, set_normal, set_binormal, set_tangent, set_uv and set_color,
// which fill an SPackedData record for one batch. The script runs in a sandbox (base, math, string, table and
// utf8 only, memory capped, an instruction budget per call, the export's cancel polled), so a script from an
// option file can neither reach files nor hang the export.
#include "oxacommon/OxaBox.h"

#include <functional>
#include <memory>
#include <string>

class CLuaSandbox;
class CTreeGeometry;
struct SPackedData;
struct STreeGeometryBatch;

class CMeshPacker
{
    public:
        CMeshPacker();
        ~CMeshPacker();
        CMeshPacker(const CMeshPacker&) = delete;
        CMeshPacker& operator=(const CMeshPacker&) = delete;

        // Binds the packer to the geometry, computes the tree's export-space extents and loads the script named by
        // the geometry's MeshPacking: only a plain file name of a file inside the mesh-packing folder is opened.
        // False after "<error> Could not open mesh packer ..." (no such readable file) or "<error> Lua error: ..."
        // (the script does not load or run), and for a null geometry; the packer is not opened then.
        bool Open(CTreeGeometry* pGeometry);
        // Answers true while the export is cancelled: a script running then stops as a cancel, not as an error.
        void SetCancelPoll(std::function<bool()> fnCancelled) { m_fnCancelled = std::move(fnCancelled); }
        bool IsOpen() const { return m_pSandbox != nullptr; }
        // Empties the record, sizes Positions to the batch's vertices (zeros) and runs process_vertex for every
        // vertex in order. A Lua error is printed and ends the pass, the remaining vertices keeping zeros; a cancel
        // ends it silently. A packer that is not open leaves the record untouched.
        void PackVertex(const STreeGeometryBatch& batch, SPackedData& sData);
        // Whether the last pass stopped on a cancel.
        bool WasCancelled() const { return m_bCancelled; }
        // The tree's box in export space that every call receives as in_tree_extents (empty before Open).
        const OxaBox& GetTreeExtents() const { return m_boxTreeExtents; }
        // Closes the script's state; Open makes a new one.
        void Close();

    private:
        friend struct SMeshPackerCallbacks;

        // The record the callbacks fill while a pass runs; null outside one.
        SPackedData* m_pData = nullptr;
        CTreeGeometry* m_pGeometry = nullptr;
        std::unique_ptr<CLuaSandbox> m_pSandbox;
        std::function<bool()> m_fnCancelled;
        bool m_bCancelled = false;
        OxaBox m_boxTreeExtents;
};

// Whether a packed record fits the batch it was made for: Positions four floats per vertex, Normals, Binormals and
// Tangents empty or four per vertex, every UV set one pair and every colour set four floats per vertex, every
// PointIndices entry and every face's corners naming an existing point and vertex. Empty when it fits, else the
// reason, for an exporter to refuse the record before reading it.
std::string CheckPackedData(const SPackedData& sData, const STreeGeometryBatch& batch);
