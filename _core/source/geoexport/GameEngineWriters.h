#pragma once

// The top-level and level-of-detail tables of the engine formats gv (generation 8, magic "Grovanith___",
// 10 entries) and gv9 (generation 9, magic "Grovanith9______", 21 entries). The exporters fill the members
// and Save writes the file; the entry order of each table is fixed, so readers address entries by number.

#include "geoexport/GameEngineRecords.h"
#include "geoexport/GameMaterialWriters.h"
#include "geoexport/GameTreeInfoWriters.h"
#include "geoexport/GameWindWriters.h"
#include "geoexport/GrovanithDataBuffer.h"

#include <string>
#include <vector>

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
// One level of detail: its vertices, its indices (three per triangle) and one draw record per material group
// of each batch, in the order the batches were packed.
template <class TVertex, class TDrawRecord>
class TLodWriter : public CTableWriter
{
    public:
        void WriteTable() override
        {
            AddVector(m_vecVertices);
            AddVector(m_vecIndices);
            AddVector(m_vecDrawRecords);
        }

        std::vector<TVertex> m_vecVertices;
        std::vector<uint32_t> m_vecIndices;
        std::vector<TDrawRecord> m_vecDrawRecords;
};
} // namespace SharedRecords

namespace GameEngine9
{
using CLodWriter = SharedRecords::TLodWriter<SVertex, SDrawRecord>;

class CTreeWriter : public CWriter
{
    public:
        const char* GetHeader() const override { return "Grovanith9______"; }
        void WriteTable() override;

        uint32_t m_nVersionMajor = 0;
        uint32_t m_nVersionMinor = 0;
        float m_boxBounds[6] = {}; // minimum x, y, z, maximum x, y, z in export space
        CTreeInfoWriter m_cTreeInfo;
        CBillboardInfoWriter m_cBillboardInfo;
        std::vector<CLodWriter> m_vecLods;
        std::vector<CCollisionObjectWriter> m_vecCollisionObjects;
        std::vector<CMaterialWriter> m_vecMaterials;
        uint32_t m_nLightmapResolution = 0;
        std::string m_strTexturePacking; // without its leading underscores
        CWindConfigSDKWriter m_cWindConfig;
        std::vector<SBone> m_vecBones;
};
} // namespace GameEngine9

namespace GameEngine8
{
using CLodWriter = SharedRecords::TLodWriter<SVertex, SDrawRecord>;

class CTreeWriter : public CWriter
{
    public:
        const char* GetHeader() const override { return "Grovanith___"; }
        void WriteTable() override;

        uint32_t m_nVersionMajor = 0;
        uint32_t m_nVersionMinor = 0;
        bool m_bBillboardLod = false; // the last level is the billboard level
        std::vector<CLodWriter> m_vecLods;
        std::vector<CCollisionObjectWriter> m_vecCollisionObjects;
        std::vector<CMaterialWriter> m_vecMaterials;
        uint32_t m_nLightmapResolution = 0;
        SLegacyWind m_sLegacyWind;
        std::vector<SBone> m_vecBones;
        CTreeInfoWriter m_cTreeInfo;
};
} // namespace GameEngine8
} // namespace GrovanithDataBuffer
