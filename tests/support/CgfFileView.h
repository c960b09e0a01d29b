#pragma once
// CCgfFileView: a reader of CGF chunk files for the tests, from the file layout alone. It includes nothing of
// the exporter: the header, the chunk table and the material-name, mesh and node bodies are decoded field by
// field as little-endian. Reading checks the signature, that offsets and sizes stay inside the file, that
// every body starts at a multiple of 4 and that the padding after it is zero; problems are collected as texts.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SCgfChunk
{
        uint16_t Type = 0;
        uint16_t Version = 0;
        uint32_t Id = 0;
        uint32_t Size = 0;
        uint32_t Offset = 0;
        std::vector<uint8_t> Body; // Size bytes
};

struct SCgfMaterialName
{
        std::string Name;
        int32_t SubMaterialCount = 0;
        std::vector<int32_t> PhysicsTypes;
        std::vector<std::string> SubMaterials;
        size_t NameListBytes = 0; // bytes after the physics types
};

struct SCgfMesh
{
        uint8_t Flags1 = 0;
        uint8_t Flags2 = 0;
        int32_t VertexCount = 0;
        int32_t TexVertexCount = 0;
        int32_t FaceCount = 0;
        int32_t VertexAnimationChunkId = 0;
        std::vector<std::array<float, 3>> Positions;
        std::vector<std::array<float, 3>> Normals;
        std::vector<std::array<int32_t, 4>> Faces; // three vertices, then the material field
        std::vector<int32_t> Topology;
        std::vector<std::array<float, 2>> Texcoords;
        std::vector<std::array<uint8_t, 3>> Colors;
        std::vector<uint8_t> Alpha;
};

struct SCgfNode
{
        std::string Name;
        std::vector<uint8_t> NameField; // all 64 bytes
        int32_t ObjectChunkId = 0;
        int32_t ParentChunkId = 0;
        int32_t ChildCount = 0;
        int32_t MaterialChunkId = 0;
        std::array<float, 16> Transform = {};
        int32_t PropertyLength = 0;
        std::string Property;
};

class CCgfFileView
{
    public:
        bool Read(const std::vector<uint8_t>& vecFile);
        bool ReadFile(const std::string& strPath);

        uint32_t Version = 0;
        uint32_t TableOffset = 0;
        std::vector<SCgfChunk> Chunks;
        const std::vector<std::string>& Problems() const { return m_vecProblems; }
        std::string ProblemText() const;

        // Decoders of one chunk's body; a problem is recorded when the body does not hold its kind.
        SCgfMaterialName MaterialName(size_t nChunk);
        SCgfMesh Mesh(size_t nChunk);
        SCgfNode Node(size_t nChunk);
        // The chunk of an ID (chunk IDs equal table positions in these files); -1 when none.
        int Find(uint32_t nId) const;
        // The node chunks' names in table order.
        std::vector<std::string> NodeNames();

    private:
        std::vector<std::string> m_vecProblems;
};
