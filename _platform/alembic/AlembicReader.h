#pragma once
// CAlembicReader: reads an Ogawa archive (the layout of AlembicWriter.h) into its object tree, every property
// with its header and every stored sample, typed. It is the tests' view of what the writer wrote and reads
// outside input, so it is strict and bounded:
// - the header must say "Ogawa", frozen 0xFF (an unfinished archive, frozen 0, is reported as such), version 0 1;
// - every group and data block must lie inside the file past the 16-byte header, and a child count or size must
//   fit the bytes after it; a group reached twice (a cycle, or groups shared) is refused; objects and compounds
//   nest at most MAX_DEPTH deep;
// - the root group needs its six children of the right kinds, archive version 0 and a library version >= 9999;
//   time samplings need a time per cycle above 0 and finite times, at least the default one;
// - every header is read within its block: names of at least one byte, unique among their siblings (objects
//   also without "/"); metadata indices inside the table (at most 254 entries); a data type outside the known
//   ones (0 to 13), extent 0, a size hint of 3, a time-sampling index past the samplings, first and last changed
//   indices that are not 0 and 0 or 1 <= first <= last < count are refused;
// - a property group must hold exactly the stored samples its header implies (arrays two children each), sample
//   blocks must be empty (arrays) or hold the 16-byte key and whole values: a scalar exactly its extent, numbers a
//   multiple of the element size matching the dimensions, texts (also wide ones) their 0-terminated strings;
// - samples are kept as views into the file's bytes, and what a shared block proves is worked out once: nothing
//   is allocated beyond what the file holds and no input makes it loop without end.
// The reader keeps the file in memory; its results point into it and live as long as the reader.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class EAlembicPropertyKind
{
    Compound,
    Scalar,
    Array
};

struct SAlembicSample
{
        std::array<uint8_t, 16> aKey{}; // zero for an empty block
        std::string_view svValues;      // the bytes after the key
        std::string_view svDimensions;  // arrays: the u64 dimensions, empty for rank 1 inferred from the size
        uint64_t uiElements = 0;        // arrays: elements (of extent values each); scalars: 1
        uint64_t uiPosition = 0;        // of the data block, with bit 63 set
};

struct SAlembicProperty
{
        EAlembicPropertyKind eKind = EAlembicPropertyKind::Compound;
        std::string strName;
        std::string strMetaData;
        std::map<std::string, std::string> mapMetaData;
        uint32_t uiInfo = 0; // the header's bit fields as stored
        uint8_t uiPod = 0;
        uint8_t uiExtent = 0;
        uint32_t uiTimeSampling = 0;
        uint32_t uiNumSamples = 0;
        uint32_t uiFirstChanged = 0;
        uint32_t uiLastChanged = 0;
        std::vector<SAlembicProperty> aChildren; // compound
        std::vector<SAlembicSample> aStored;     // scalar and array: the stored samples
        std::string_view svHeaderBlock;          // compound: the property headers as stored

        bool IsConstant() const { return uiFirstChanged == 0 && uiLastChanged == 0; }
        bool IsHomogeneous() const { return (uiInfo & 0x400) != 0; }
        bool IsScalarLike() const { return (uiInfo & 3) == 3; }
        const SAlembicProperty* Child(const std::string& strName) const;
        // A property below this compound by its names joined with "/" (".geom/.arbGeomParams/color").
        const SAlembicProperty* Find(const std::string& strPath) const;

        // Sample i (0 <= i < uiNumSamples) as stored: repeats of the first and last changed samples are not.
        size_t StoredIndex(uint32_t uiSample) const;
        const SAlembicSample& Sample(uint32_t uiSample) const { return aStored[StoredIndex(uiSample)]; }
        // The values of sample i, all extent values of every element in a row: numbers (of any numeric type, float16
        // included) as double, integers as int64 (uint64 as its bits), texts split at their 0 bytes (wide texts are
        // checked and counted, not decoded).
        std::vector<double> Numbers(uint32_t uiSample) const;
        std::vector<int64_t> Integers(uint32_t uiSample) const;
        std::vector<std::string> Strings(uint32_t uiSample) const;
        std::vector<uint64_t> Dimensions(uint32_t uiSample) const;
};

struct SAlembicObject
{
        std::string strName;
        std::string strFullName;
        std::string strMetaData;
        std::map<std::string, std::string> mapMetaData;
        SAlembicProperty properties; // the top compound
        std::vector<SAlembicObject> aChildren;
        std::array<uint8_t, 16> aPropertiesDigest{};
        std::array<uint8_t, 16> aChildrenDigest{};

        const SAlembicObject* Child(const std::string& strName) const;
        // A property of the object by its path below the top compound.
        const SAlembicProperty* Property(const std::string& strPath) const { return properties.Find(strPath); }
};

struct SAlembicTimeSampling
{
        uint32_t uiMaxSamples = 0;
        double dTimePerCycle = 0.0;
        std::vector<double> aStoredTimes;
};

class CAlembicReader
{
    public:
        static constexpr int MAX_DEPTH = 256;
        // The time per cycle that marks a sampling with a stored time for every sample.
        static constexpr double ACYCLIC_TIME_PER_CYCLE = 1.7976931348623157e308 / 32.0;

        CAlembicReader() = default;
        CAlembicReader(const CAlembicReader&) = delete;
        CAlembicReader& operator=(const CAlembicReader&) = delete;

        bool ReadFile(const std::string& strPath);
        bool ReadBytes(const std::string& aBytes);
        const std::string& GetError() const { return m_strError; }

        int32_t GetArchiveVersion() const { return m_nArchiveVersion; }
        int32_t GetLibraryVersion() const { return m_nLibraryVersion; }
        const std::string& GetArchiveMetaData() const { return m_strArchiveMetaData; }
        const std::map<std::string, std::string>& GetArchiveMetaDataMap() const { return m_top.mapMetaData; }
        const std::vector<SAlembicTimeSampling>& GetTimeSamplings() const { return m_aTimeSamplings; }
        const std::vector<std::string>& GetIndexedMetaData() const { return m_aIndexedMetaData; }
        const SAlembicObject& GetTop() const { return m_top; }
        // An object by its full name ("/a/b"); "/" is the top.
        const SAlembicObject* FindObject(const std::string& strFullName) const;
        const std::string& GetBytes() const { return m_aData; }

        static std::map<std::string, std::string> ParseMetaData(const std::string& strMetaData);

    private:
        bool Fail(const std::string& strError);
        bool ReadGroup(uint64_t uiRef, std::vector<uint64_t>& aChildren, const std::string& strWhat);
        bool ReadData(uint64_t uiRef, std::string_view& svOut, const std::string& strWhat);
        bool ReadObject(uint64_t uiRef, SAlembicObject& object, int nDepth);
        bool ReadCompound(uint64_t uiRef, SAlembicProperty& compound, const std::string& strWhere, int nDepth);
        bool ReadPropertyHeaders(std::string_view svBlock, std::vector<SAlembicProperty>& aOut,
                                 const std::string& strWhere);
        bool ReadSamples(uint64_t uiRef, SAlembicProperty& property, const std::string& strWhere);
        bool ReadTimeSamplings(std::string_view svBlock);
        bool ReadIndexedMetaData(std::string_view svBlock);
        bool MetaDataByIndex(uint32_t uiIndex, std::string& strOut, const std::string& strWhere);
        void CountStrings(const SAlembicSample& sample, bool bWide, uint64_t& uiStrings);
        bool DimensionProduct(std::string_view svDimensions, uint64_t uiPosition, uint64_t& uiProduct);

        std::string m_aData;
        std::string m_strError;
        int32_t m_nArchiveVersion = 0;
        int32_t m_nLibraryVersion = 0;
        std::string m_strArchiveMetaData;
        std::vector<SAlembicTimeSampling> m_aTimeSamplings;
        std::vector<std::string> m_aIndexedMetaData;
        SAlembicObject m_top;
        std::set<uint64_t> m_setGroupsSeen;
        std::map<uint64_t, uint64_t> m_mapStringCounts;      // data block -> strings in it
        std::map<uint64_t, uint64_t> m_mapDimensionProducts; // dimension block -> element count (or overflow)
};
