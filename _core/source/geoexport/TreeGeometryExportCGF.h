#pragma once
// Exporter of CGF chunk files with their material file, for the Lumberyard engine. The chunk file is a
// header, a table of chunk headers and the chunk bodies, built in memory by the chunk writer below and
// written in one piece at the end; every number is little-endian, every body starts at a multiple of 4.
#include "geoexport/TreeGeometryExporter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OxaXMLFileWriter;
struct STreeGeometryBatch;
struct STreeGeometryCollision;

class CTreeGeometryCGFExporter : public CTreeGeometryExporter
{
    public:
        // Chunk kinds: type and body layout version.
        static constexpr uint16_t c_nMaterialNameChunk = 0x1014;
        static constexpr uint16_t c_nMaterialNameVersion = 0x0802;
        static constexpr uint16_t c_nMeshChunk = 0x1000;
        static constexpr uint16_t c_nMeshVersion = 0x0745;
        static constexpr uint16_t c_nNodeChunk = 0x100B;
        static constexpr uint16_t c_nNodeVersion = 0x0824;
        // Reserved keys of the material table: the tree's multi-material, the proxy and the collide chunk.
        static constexpr uint32_t c_nTreeMaterialKey = 0xFFFFFFFF;
        static constexpr uint32_t c_nProxyMaterialKey = 0xFFFFFFFD;
        static constexpr uint32_t c_nCollideMaterialKey = 0xFFFFFFFB;

        // One chunk table entry. Offset holds the body's place in the chunk data until the file is written.
        struct SChunkHeader
        {
                uint16_t Type = 0;
                uint16_t Version = 0;
                uint32_t Id = 0;
                uint32_t Size = 0;
                uint64_t Offset = 0;
        };
        // The material-name descriptor (132 bytes in the file).
        struct SMaterialNameChunkDesc
        {
                std::string Name; // at most 127 characters
                int32_t SubMaterialCount = 0;
        };
        // The mesh descriptor (20 bytes in the file).
        struct SMeshChunkDesc
        {
                uint8_t Flags1 = 0;
                uint8_t Flags2 = 0; // 1 colours, 2 alpha, 4 topology IDs
                int32_t VertexCount = 0;
                int32_t TexVertexCount = 0;
                int32_t FaceCount = 0;
                int32_t VertexAnimationChunkId = 0;
        };
        // The node descriptor (204 bytes in the file): the transform is always the identity, the controllers
        // and reserved fields always 0.
        struct SNodeChunkDesc
        {
                std::string Name; // at most 63 characters
                int32_t ObjectChunkId = 0;
                int32_t ParentChunkId = 0;
                int32_t ChildCount = 0;
                int32_t MaterialChunkId = 0;
                int32_t PropertyLength = 0;
        };
        // Mesh stream records.
        struct SMeshVertex
        {
                float Position[3] = {};
                float Normal[3] = {};
        };
        struct SMeshFace
        {
                int32_t Vertices[3] = {};
                int32_t Material = 0;
        };
        struct STexCoord
        {
                float U = 0.0f;
                float V = 0.0f;
        };

        CTreeGeometryCGFExporter();
        ~CTreeGeometryCGFExporter();
        bool IsGameExporter() const override { return true; }
        std::string GetExtension() const override { return "cgf"; }
        std::string GetDescription() const override { return "   Lumberyard"; }
        int GetExpectedWindAlgorithm() const override { return 3; }
        bool Export(CTreeGeometry* pGeometry, const std::string& strFilename) override;
        void GetUsedOptions(std::set<int>& setOptions) const override;

        // The chunk writer. Every chunk is begun, filled and ended before the next one is begun.
        void ResetWriter();
        void BeginChunk(uint16_t nType, uint16_t nVersion);
        static void InitMaterialNameChunk(SMaterialNameChunkDesc& sDesc, const std::string& strName);
        void BeginMaterialNameChunk(const SMaterialNameChunkDesc& sDesc);
        void BeginMeshChunk(const SMeshChunkDesc& sDesc);
        static void InitNodeChunk(SNodeChunkDesc& sDesc, const std::string& strName);
        // Writes a whole node chunk: a MaterialChunkId of 0 becomes the tree's multi-material chunk; answers its ID.
        int32_t AddNodeChunk(SNodeChunkDesc& sDesc, const std::string& strProperty);
        void AppendArray(const std::vector<SMeshVertex>& vecRecords);
        void AppendArray(const std::vector<SMeshFace>& vecRecords);
        void AppendArray(const std::vector<int32_t>& vecRecords);
        void AppendArray(const std::vector<STexCoord>& vecRecords);
        // Raw bytes (colour and alpha streams).
        void AppendBytes(const std::vector<uint8_t>& vecBytes);
        // The string's bytes and one zero byte.
        void AppendString(const std::string& strText);
        // Sets the last chunk's size, pads its body to a multiple of 4 (an empty body takes 4 bytes) and
        // answers its ID.
        int32_t EndChunk();
        // Header, table and bodies, atomically; false when the file cannot be written or would pass 4 GiB.
        bool WriteFile(const std::string& strFilename);

        const std::vector<SChunkHeader>& GetChunkHeaders() const { return m_vecChunkHeaders; }
        std::map<uint32_t, int32_t>& MaterialChunks() { return m_mapMaterialChunks; }

        // The texture prefix of an export file: its folder relative to the nearest folder above it holding
        // "project.json", followed by "/"; empty without one.
        static std::string FindTexturePrefix(const std::string& strFilename);

    private:
        bool WriteChunkFile();
        // The material-name chunks and the material file (held open until the chunk file is written).
        bool WriteMaterials();
        // One mesh chunk for a level: its batch and the batches below it; -1, and no chunk, without a face.
        int32_t AddMeshObject(const STreeGeometryBatch& level, const float (&afMatrix)[3][3]);
        void AddProxyMesh(const STreeGeometryCollision& sCollision, int32_t& nMeshId, bool& bSphere);

        CTreeGeometry* m_pGeometry = nullptr;
        int32_t m_nNextChunkId = 0;
        std::vector<SChunkHeader> m_vecChunkHeaders;
        std::vector<uint8_t> m_vecChunkData;
        std::map<uint32_t, int32_t> m_mapMaterialChunks;
        std::string m_strTexturePrefix;
        std::unique_ptr<OxaXMLFileWriter> m_pMaterialFile;
};
