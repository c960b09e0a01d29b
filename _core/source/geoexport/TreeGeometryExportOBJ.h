#pragma once
// Exporter of Wavefront OBJ files with their material library, regular and for games.
#include "geoexport/TreeGeometryExporter.h"

#include <cstdint>

class CExportTextWriter;
struct STreeGeometryBatch;

// The OBJ body writer's state. All batches of a file share one running numbering of points and one of
// normals and texture coordinates (a corner's normal and texture coordinate carry the same number).
struct SObjWriterState
{
        CExportTextWriter* File = nullptr; // the open .obj; null when none is open
        int32_t PointBase = 1;             // the OBJ number of the next batch's first point
        int32_t VertexBase = 1;            // the OBJ number of the next batch's first normal and texcoord
        uint32_t BatchCounter = 0;         // batches visited so far, for progress
};

// Writes one batch as an OBJ group (its faces split by material), then its children. Points and normals go
// into export space; texture coordinates are written as the geometry holds them. False when the export was
// cancelled on the way (the file is then incomplete).
bool WriteObjBatch(SObjWriterState& sState, const STreeGeometryBatch& batch, CTreeGeometry& geometry);

class CTreeGeometryOBJExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryOBJExporter();
        ~CTreeGeometryOBJExporter();
        std::string GetExtension() const override { return "obj"; }
        std::string GetDescription() const override { return "   Wavefront OBJ"; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

    private:
        // Writes the material library; false when it could not be written or the export was cancelled.
        bool WriteMaterialLibrary(const std::string& strPath);

        CTreeGeometry* m_pGeometry = nullptr;
        SObjWriterState m_sWriter;
};

class CTreeGeometryOBJGameExporter : public CTreeGeometryExporter
{
    public:
        CTreeGeometryOBJGameExporter();
        ~CTreeGeometryOBJGameExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "obj"; }
        std::string GetDescription() const override { return "  Wavefront OBJ"; }
        // One .obj per level of detail ("<stem>_LOD<n>.obj" from level 1, numbering from 1 in each), the packed
        // textures named in a shared .mtl and the game material side file.
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

    private:
        CTreeGeometry* m_pGeometry = nullptr;
        SObjWriterState m_sWriter;
};
