#pragma once

// The material and material-map tables of the three game and runtime formats, and the listing of the export
// geometry's materials that the three exporters share. A map table is the same in every format; the material
// tables differ only in the flags they carry (gvsdk: billboard; gv: two-sided, billboard; gv9: two-sided,
// flip backside normals, billboard).

#include "geoexport/GrovanithDataBuffer.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPendingTexturePack;
class CTreeGeometry;
struct SPackedTexture;

namespace GrovanithDataBuffer
{
namespace SharedRecords
{
// One texture slot of a material: a packed texture file or a plain colour.
class CMaterialMapWriter : public CTableWriter
{
    public:
        void WriteTable() override;

        bool m_bUsed = false;
        std::string m_strFile; // without folder; empty for a colour or an unused slot
        OxaVec4 m_vecColor;    // (1, 1, 1, 1) with a file; the colour; zeros when unused
};

// What every format's material table holds; the formats add their flags.
class CMaterialWriterBase : public CTableWriter
{
    public:
        std::string m_strName;
        bool m_bBillboard = false;
        std::vector<CMaterialMapWriter> m_vecMaps; // one per texture slot, in slot order
};
} // namespace SharedRecords

namespace GrovanithSDK
{
using SharedRecords::CMaterialMapWriter;
class CMaterialWriter : public SharedRecords::CMaterialWriterBase
{
    public:
        void WriteTable() override;
};
} // namespace GrovanithSDK

namespace GameEngine8
{
using SharedRecords::CMaterialMapWriter;
class CMaterialWriter : public SharedRecords::CMaterialWriterBase
{
    public:
        void WriteTable() override;

        bool m_bTwoSided = false;
};
} // namespace GameEngine8

namespace GameEngine9
{
using SharedRecords::CMaterialMapWriter;
class CMaterialWriter : public SharedRecords::CMaterialWriterBase
{
    public:
        void WriteTable() override;

        bool m_bTwoSided = false;
        bool m_bFlipNormalsOnBackside = false;
};
} // namespace GameEngine9
} // namespace GrovanithDataBuffer

// Whether a material name marks the billboard material: it holds "_Billboard_Mat" anywhere.
bool IsGameBillboardMaterialName(const std::string& strName);
// Whether a game file lists the material under the "GroupingLod" choice: the billboard material with the
// billboard level (2 and 3), every other material unless only the billboard is kept (3).
bool IsGameListedMaterialName(const std::string& strName, int32_t nGroupingLod);

// Lists the export geometry's materials for a game file: in ascending unsigned ID (so ID -1 comes last), the
// billboard material only when "GroupingLod" is 2 or 3, every other material only when it is not 3. Each
// listed material gets the next index in mapMaterialIndex (keyed by the ID as unsigned), its textures packed
// beside the export file, and a writer appended to vecWriters with its name, billboard flag and one map per
// packed slot (none when packing failed); fnFlags then sets the format's own flags on it. fnProgress, when
// given, hears before each material of the table (listed or skipped) how many were visited and how many there are.
using GameMaterialProgress = std::function<void(size_t nVisited, size_t nTotal)>;
template <class TMaterialWriter>
void ListGameMaterials(CTreeGeometry& geometry, const std::string& strExportFile,
                       std::vector<TMaterialWriter>& vecWriters, std::map<uint32_t, uint32_t>& mapMaterialIndex,
                       const std::function<void(TMaterialWriter&, int32_t nMaterialId)>& fnFlags,
                       const GameMaterialProgress& fnProgress = nullptr);

// The listing in two steps, so that the packed files are written while the rest of the file is made: the
// constructor reports the progress, draws every listed material's slots and fills mapMaterialIndex (all that
// the levels' records need); Finish, before the file is saved, takes the packing answers and calls fnAdd once
// per listed material, in order, with its ID, name, billboard flag and packed slots (none when packing
// failed); fnAdd answers the writer's base to fill. Dropped unfinished, it still waits for its files.
class CGameMaterialListing
{
    public:
        CGameMaterialListing(CTreeGeometry& geometry, const std::string& strExportFile,
                             std::map<uint32_t, uint32_t>& mapMaterialIndex,
                             const GameMaterialProgress& fnProgress = nullptr);
        ~CGameMaterialListing();
        CGameMaterialListing(const CGameMaterialListing&) = delete;
        CGameMaterialListing& operator=(const CGameMaterialListing&) = delete;

        void Finish(
            const std::function<GrovanithDataBuffer::SharedRecords::CMaterialWriterBase&(int32_t nMaterialId)>& fnAdd);
        // Finish into a format's writers: each appended to vecWriters, fnFlags then setting the format's flags.
        template <class TMaterialWriter>
        void FinishInto(std::vector<TMaterialWriter>& vecWriters,
                        const std::function<void(TMaterialWriter&, int32_t nMaterialId)>& fnFlags)
        {
            Finish([&](int32_t nMaterialId) -> GrovanithDataBuffer::SharedRecords::CMaterialWriterBase& {
                vecWriters.emplace_back();
                if (fnFlags)
                    fnFlags(vecWriters.back(), nMaterialId);
                return vecWriters.back();
            });
        }

    private:
        struct SListed
        {
                int32_t Id = 0;
                std::string Name;
                std::unique_ptr<CPendingTexturePack> Packing; // null without a packer
        };
        std::vector<SListed> m_vecListed;
};

template <class TMaterialWriter>
void ListGameMaterials(CTreeGeometry& geometry, const std::string& strExportFile,
                       std::vector<TMaterialWriter>& vecWriters, std::map<uint32_t, uint32_t>& mapMaterialIndex,
                       const std::function<void(TMaterialWriter&, int32_t nMaterialId)>& fnFlags,
                       const GameMaterialProgress& fnProgress)
{
    CGameMaterialListing(geometry, strExportFile, mapMaterialIndex, fnProgress).FinishInto(vecWriters, fnFlags);
}
