#pragma once
// The archive behind the handles of the Alembic layer: its objects and properties as a tree in memory, the
// samples streamed into the Ogawa container as they are set, and the structure written when the archive is
// finished. Handles (OArchive, OObject, the schemas and parameters) share one CArchiveWriter; the archive is
// finished when the last of them is released, or at once by OArchive::finish.
//
// Layout written on top of the container (all numbers little-endian):
// - the root group: [0] the archive version (int32 0), [1] the library version (int32 10803), [2] the top object,
//   [3] the archive metadata, [4] the time samplings, [5] the indexed metadata table;
// - an object group: [0] its top compound, [1..n] its child objects, [n+1] the child object headers (per child:
//   u32 name length, name, u8 metadata index, and with index 255 a u32 length and the metadata), followed by two
//   16-byte digests of the object's own properties and of its children;
// - a compound group: one group per property in creation order, then the property headers; a compound without
//   properties is the empty group;
// - a property header: u32 info (bits 0-1 kind: 0 compound, 1 scalar, 2 array, 3 array whose every stored sample
//   has one element; 2-3 the width of the numbers below: u8, u16 or u32, chosen by the largest of the name and
//   inline metadata lengths, the sample count and the time-sampling index; 4-7 data type; 8 a time-sampling index
//   follows; 9 first and last changed index follow; 10 homogeneous; 11 the samples are all equal (first and last
//   changed index 0); 12-19 extent; 20-27 metadata index), then for scalars and arrays the sample count, the first
//   and last changed index (bit 9), the time-sampling index (bit 8); then the name length and name, and with
//   metadata index 255 the metadata length and text. Without bits 9 and 11 the first changed index is 1 and the
//   last the sample count - 1;
// - a property's samples: sample 0, then samples first to last changed index (a repeat inside that range points
//   at the block of the sample it repeats); each as a data block of the 16-byte MurmurHash3 digest of the bytes and
//   the bytes (an array of 0 elements: the empty data block), arrays followed by their dimensions (empty for all
//   but strings, whose element count is stored as one u64). Equal bytes anywhere in the archive share one block;
// - metadata of fewer than 256 bytes goes into the indexed table (u8 length and text each, index 1 first, at most
//   254) in the order headers are written; longer or later ones stand inline; index 0 is the empty text;
// - a time sampling: u32 the largest sample count of its properties (a property whose samples are all equal
//   counts 1), f64 time per cycle, u32 the number of stored times, the f64 times. Index 0 is the default sampling.
// The same calls write the same bytes: the archive metadata holds no date, host or path.
#include "alembic/AlembicFoundation.h"
#include "alembic/OgawaStream.h"

#include <array>
#include <memory>
#include <set>

namespace Alembic
{
namespace Detail
{
enum class EPropertyKind : uint8_t
{
    Compound,
    Scalar,
    Array
};

struct SObjectNode;
class CArchiveWriter;

struct SPropertyNode
{
        EPropertyKind eKind = EPropertyKind::Compound;
        std::string strName;
        std::string strPath; // for messages: the object's full name and the compound path ("/mesh .geom/P")
        std::string strMetaData;
        Util::PlainOldDataType ePod = Util::kUnknownPOD;
        uint8_t uiExtent = 0;
        uint32_t uiTimeSampling = 0;
        uint32_t uiNumSamples = 0;
        uint32_t uiFirstChanged = 0;
        uint32_t uiLastChanged = 0;
        bool bHomogeneous = true;
        bool bScalarLike = true;
        std::vector<uint64_t> aStored; // scalar: data blocks; array: data and dimension blocks in pairs
        std::array<uint8_t, 16> aPrevDigest{};
        uint64_t uiPrevBytes = 0;
        uint64_t uiPrevData = 0;
        uint64_t uiPrevElements = 0;
        std::vector<std::unique_ptr<SPropertyNode>> aChildren;

        SPropertyNode* Find(const std::string& strChild) const;
};

// State a schema keeps for all the handles of its object.
struct SSchemaState
{
        virtual ~SSchemaState() = default;
        // Runs once before the structure is written; may add properties and samples.
        virtual void BeforeFinish(CArchiveWriter&) {}
};

struct SObjectNode
{
        AbcCoreAbstract::ObjectHeader header;
        std::string strName;
        std::string strFullName;
        std::string strMetaData;
        SObjectNode* pParent = nullptr;
        SPropertyNode properties; // the top compound
        std::vector<std::unique_ptr<SObjectNode>> aChildren;
        std::unique_ptr<SSchemaState> pSchema;

        SObjectNode* Find(const std::string& strChild) const;
};

class CArchiveWriter
{
    public:
        static constexpr int32_t ARCHIVE_VERSION = 0;
        static constexpr int32_t LIBRARY_VERSION = 10803;

        // Opens the temporary beside strPath. On failure: throws under the throwing policy, else IsValid is false.
        CArchiveWriter(const std::string& strPath, const AbcCoreAbstract::MetaData& metaData,
                       Abc::ErrorHandler::Policy ePolicy);
        ~CArchiveWriter();
        CArchiveWriter(const CArchiveWriter&) = delete;
        CArchiveWriter& operator=(const CArchiveWriter&) = delete;

        bool IsValid() const { return m_eState != EState::NotCreated; }
        const std::string& GetPath() const { return m_strPath; }
        SObjectNode& Top() { return m_top; }

        SObjectNode* AddObject(SObjectNode& parent, const std::string& strName,
                               const AbcCoreAbstract::MetaData& metaData);
        SPropertyNode* AddProperty(SPropertyNode& parent, EPropertyKind eKind, const std::string& strName,
                                   const std::string& strMetaData, Util::PlainOldDataType ePod = Util::kUnknownPOD,
                                   size_t nExtent = 0, uint32_t uiTimeSampling = 0);
        void SetTimeSampling(SPropertyNode& property, uint32_t uiTimeSampling);

        // One sample: scalars take extent values, arrays nElements elements of extent values each.
        void SetSample(SPropertyNode& property, const void* pData, size_t nElements);
        void SetStrings(SPropertyNode& property, const std::string* pStrings, size_t nElements);
        // The sample before, once more (the property must have one).
        void RepeatSample(SPropertyNode& property);

        uint32_t AddTimeSampling(const AbcCoreAbstract::TimeSampling& sampling);
        uint32_t GetNumTimeSamplings() const { return uint32_t(m_aTimeSamplings.size()); }
        void CheckTimeSampling(uint32_t uiIndex) const;

        // How many sample numbers have bytes gathered that the file has not yet been handed: a sample of a new
        // number hands over the bytes of the one before, so that an archive written frame by frame holds at most
        // one frame's samples.
        size_t GetBufferedSampleCount();

        // Throws unless samples and objects can still be added.
        void CheckWritable() const;
        void Finish();
        void Drop();

    private:
        enum class EState
        {
            NotCreated,
            Open,
            Finished,
            Dropped,
            Failed
        };
        struct SWritten
        {
                uint64_t uiPosition = 0;
                uint64_t uiValues = 0; // values (elements x extent, or strings) of the sample that first wrote it
        };
        struct SDigests
        {
                std::array<uint8_t, 16> aData{};
                std::array<uint8_t, 16> aChildren{};
        };

        void Store(SPropertyNode& property, const void* pData, size_t nBytes, size_t nElements);
        void AppendStored(SPropertyNode& property, uint64_t uiData, uint64_t uiElements);
        void ThrowIfStreamFailed();
        void RunBeforeFinish(SObjectNode& object);
        uint64_t WriteObject(const SObjectNode& object, SDigests& digests);
        uint64_t WriteCompound(const SPropertyNode& compound);
        void EncodePropertyHeader(const SPropertyNode& property, std::string& strOut);
        uint8_t MetaDataIndex(const std::string& strMetaData);
        static void HashProperties(const SPropertyNode& compound, std::string& strOut);

        std::string m_strPath;
        EState m_eState = EState::NotCreated;
        std::string m_strFailure;
        COgawaStream m_stream;
        uint64_t m_uiArchiveVersion = 0;
        uint64_t m_uiLibraryVersion = 0;
        std::string m_strArchiveMetaData;
        SObjectNode m_top;
        std::vector<AbcCoreAbstract::TimeSampling> m_aTimeSamplings;
        std::vector<uint32_t> m_aMaxSamples;
        std::map<std::string, SWritten> m_mapWritten; // by kind, size and digest of the bytes
        std::vector<std::string> m_aIndexedMetaData;
        std::map<std::string, uint8_t> m_mapMetaDataIndex;
        // The sample numbers whose bytes were gathered since the stream last wrote to its file.
        std::set<uint32_t> m_setBufferedSamples;
        uint64_t m_uiFlushedSeen = 0;
};
} // namespace Detail
} // namespace Alembic
