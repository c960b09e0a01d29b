#pragma once

// The runtime-SDK (gvsdk) tables of the levels of detail and their vertex streams, the attribute tables of
// the vertex packers and the top-level writer's packer records. The format fixes no vertex layout: a level
// has one stream per "Stream" of the vertex-packer descriptor it was packed with, and each stream's bytes
// follow that descriptor's attributes.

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

// The top-level table of a gvsdk file. Only the vertex packers' records are here yet; the file's layout
// comes with the exporter.
class CTreeWriter : public CWriter
{
    public:
        const char* GetHeader() const override { return "GrovanithSDK____"; }

        std::vector<CLodInfoWriter> m_vecLodInfos;
        std::vector<CLodDataWriter> m_vecLodData;
        std::string m_strVertexPackerName;       // the option value without its leading underscores
        std::string m_strVertexPackerDescriptor; // the descriptor document as the XML layer writes it
        std::vector<CVertexAttributeWriter> m_vecVertexAttributes;
        std::string m_strBillboardPackerName;
        std::string m_strBillboardPackerDescriptor;
        std::vector<CVertexAttributeWriter> m_vecBillboardAttributes;
};
} // namespace GrovanithSDK
} // namespace GrovanithDataBuffer
