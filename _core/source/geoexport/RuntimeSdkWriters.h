#pragma once

// The runtime-SDK (gvsdk) file: its 41-entry top-level table, the tables of the levels of detail and their
// vertex streams, the attribute tables of the vertex packers and the bone record. The format fixes no vertex
// layout: a level has one stream per "Stream" of the vertex-packer descriptor it was packed with, and each
// stream's bytes follow that descriptor's attributes.

#include "geoexport/GameMaterialWriters.h"
#include "geoexport/GameTreeInfoWriters.h"
#include "geoexport/GameWindWriters.h"
#include "geoexport/GrovanithDataBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GrovanithDataBuffer
{
namespace GrovanithSDK
{
// One draw call of a level: material position, the packer program's batch type, first index, index count.
struct SDrawRecord
{
        uint32_t m_uiMaterialIndex = 0;
        uint32_t m_uiBatchType = 0;
        uint32_t m_uiFirstIndex = 0;
        uint32_t m_uiIndexCount = 0;
};
static_assert(sizeof(SDrawRecord) == 16 && offsetof(SDrawRecord, m_uiBatchType) == 4 &&
                  offsetof(SDrawRecord, m_uiFirstIndex) == 8 && offsetof(SDrawRecord, m_uiIndexCount) == 12,
              "a runtime draw record is four words");

// The description of one vertex stream of one level.
class CVertexStreamInfoWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::string m_strName;
        uint32_t m_uiStride = 0;
        uint32_t m_uiVertexCount = 0;
};

// The bytes of one vertex stream of one level, m_uiStride bytes per vertex.
class CVertexStreamDataWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::string m_strName;
        std::vector<uint8_t> m_vecVertexData;
        uint32_t m_uiStride = 0;
};

// The description of one level: its streams and draw records.
class CLodInfoWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::vector<CVertexStreamInfoWriter> m_vecStreamInfos;
        std::vector<SDrawRecord> m_vecDrawRecords;
};

// The bytes of one level: its streams and its indices (m_uiIndexSize bytes each; 0 while nothing was packed).
class CLodDataWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        std::vector<CVertexStreamDataWriter> m_vecStreamData;
        std::vector<uint8_t> m_vecIndexData;
        uint32_t m_uiIndexSize = 0;
};

// One attribute a vertex packer declares: its type code, components, normalize flag, stream and role.
class CVertexAttributeWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        uint32_t m_eType = 0;
        uint32_t m_nCount = 1;
        bool m_bNormalize = false;
        uint32_t m_nStream = 0;
        std::string m_strStreamName;
        std::string m_strDescription;
};

// One bone of the file: its ID (from 1), its parent's (0 without a parent among the file's bones), start and
// end in export space, radius in export units and mass.
struct SBone
{
        uint32_t m_uiId = 0;
        uint32_t m_uiParentId = 0;
        float m_vecStart[3] = {};
        float m_vecEnd[3] = {};
        float m_fRadius = 0.0f;
        float m_fMass = 0.0f;
};
static_assert(sizeof(SBone) == 40 && offsetof(SBone, m_vecStart) == 8 && offsetof(SBone, m_vecEnd) == 20 &&
                  offsetof(SBone, m_fRadius) == 32 && offsetof(SBone, m_fMass) == 36,
              "a runtime bone record is 40 bytes");

// The top-level table of a gvsdk file: 41 entries in a fixed order, the unused ones empty words. Entry k of the
// level information (32) and of the level data (41) belong to the same level of detail.
class CTreeWriter : public CWriter
{
    public:
        const char* GetHeader() const override { return "GrovanithSDK____"; }
        void WriteTable() override;

        uint32_t m_nVersionMajor = 0;
        uint32_t m_nVersionMinor = 0;
        std::string m_strUserData; // the root's "Grovanith SDK:User data"
        float m_boxBounds[6] = {}; // minimum x, y, z, maximum x, y, z in export space
        CTreeInfoWriter m_cTreeInfo;
        uint32_t m_nLightmapResolution = 0;
        std::vector<CMaterialWriter> m_vecMaterials; // a draw record's material index is a position here
        CWindConfigSDKWriter m_cWindConfig;
        std::vector<CCollisionObjectWriter> m_vecCollisionObjects;
        std::vector<SBone> m_vecBones; // in ascending ID
        std::string m_strVertexPackerName;       // the option value without its leading underscores
        std::string m_strVertexPackerDescriptor; // the descriptor document as the XML layer writes it
        std::vector<CVertexAttributeWriter> m_vecVertexAttributes;
        std::string m_strBillboardPackerName;
        std::string m_strBillboardPackerDescriptor;
        std::vector<CVertexAttributeWriter> m_vecBillboardAttributes;
        std::string m_strTexturePacking;           // the option value without its leading underscores
        std::string m_strTexturePackingDescriptor; // the description document as the XML layer writes it
        CBillboardInfoWriter m_cBillboardInfo;
        std::vector<CLodInfoWriter> m_vecLodInfos;
        std::vector<CLodDataWriter> m_vecLodData;
};
} // namespace GrovanithSDK
} // namespace GrovanithDataBuffer
