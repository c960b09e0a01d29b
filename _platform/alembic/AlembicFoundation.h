#pragma once
// The ground of the Alembic layer: its exception, plain data types, metadata, time sampling, error policy and the
// Imath value types its samples are made of. Our own small layer, written from the public description of the
// Ogawa archive format; only the names the exporters call are here.
#include <Imath/ImathBox.h>
#include <Imath/ImathColor.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathVec.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace Alembic
{
namespace Util
{
using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::int8_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

// What every failing call of the layer throws; what() names the object or file and the reason.
class Exception : public std::exception
{
    public:
        explicit Exception(std::string strWhat) : m_strWhat(std::move(strWhat)) {}
        const char* what() const noexcept override { return m_strWhat.c_str(); }

    private:
        std::string m_strWhat;
};

// The stored data types, numbered as the format numbers them (bits 4 to 7 of a property header).
enum PlainOldDataType : uint8_t
{
    kBooleanPOD,
    kUint8POD,
    kInt8POD,
    kUint16POD,
    kInt16POD,
    kUint32POD,
    kInt32POD,
    kUint64POD,
    kInt64POD,
    kFloat16POD,
    kFloat32POD,
    kFloat64POD,
    kStringPOD,
    kWstringPOD,
    kNumPlainOldDataTypes,
    kUnknownPOD = 127
};

// Bytes of one value (strings: 0, they are stored as their bytes and a 0 each).
constexpr size_t PODNumBytes(PlainOldDataType ePod)
{
    switch (ePod)
    {
    case kBooleanPOD:
    case kUint8POD:
    case kInt8POD:
        return 1;
    case kUint16POD:
    case kInt16POD:
    case kFloat16POD:
        return 2;
    case kUint32POD:
    case kInt32POD:
    case kFloat32POD:
        return 4;
    case kUint64POD:
    case kInt64POD:
    case kFloat64POD:
        return 8;
    default:
        return 0;
    }
}
// The name written into a geometry parameter's "podName" ("float32_t", "string", ...).
const char* PODName(PlainOldDataType ePod);
} // namespace Util

namespace AbcCoreAbstract
{
typedef double chrono_t;
typedef int64_t index_t;

enum PropertyType
{
    kCompoundProperty = 0,
    kScalarProperty = 1,
    kArrayProperty = 2
};

// Key and value texts, stored as "key=value" pairs joined by ";" in key order. A key or value holding ";" or
// "=" cannot be stored: set throws.
class MetaData
{
    public:
        void set(const std::string& strKey, const std::string& strValue);
        std::string get(const std::string& strKey) const;
        bool empty() const { return m_mapValues.empty(); }
        std::string serialize() const;
        const std::map<std::string, std::string>& values() const { return m_mapValues; }

    private:
        std::map<std::string, std::string> m_mapValues;
};

// The name, full name ("/a/b") and metadata of an object.
class ObjectHeader
{
    public:
        ObjectHeader() = default;
        ObjectHeader(std::string strName, std::string strFullName, MetaData metaData)
            : m_strName(std::move(strName)), m_strFullName(std::move(strFullName)), m_metaData(std::move(metaData))
        {
        }
        const std::string& getName() const { return m_strName; }
        const std::string& getFullName() const { return m_strFullName; }
        const MetaData& getMetaData() const { return m_metaData; }

    private:
        std::string m_strName;
        std::string m_strFullName;
        MetaData m_metaData;
};

// The time of each sample. Only uniform sampling is made here: sample i lies at start + i x time per cycle.
class TimeSampling
{
    public:
        // The archive's default sampling: one sample per second from 0.
        TimeSampling() = default;
        TimeSampling(chrono_t dTimePerCycle, chrono_t dStartTime);

        chrono_t getTimePerCycle() const { return m_dTimePerCycle; }
        const std::vector<chrono_t>& getStoredTimes() const { return m_aStoredTimes; }
        chrono_t getSampleTime(index_t nIndex) const { return m_aStoredTimes[0] + double(nIndex) * m_dTimePerCycle; }
        bool operator==(const TimeSampling& other) const;

    private:
        chrono_t m_dTimePerCycle = 1.0;
        std::vector<chrono_t> m_aStoredTimes{0.0};
};
} // namespace AbcCoreAbstract

namespace AbcCoreOgawa
{
// The tag that picks the Ogawa container when an archive is made.
struct WriteArchive
{
};

// Test seam: every write fails once the archive file would pass this many bytes (a full disk). Never in the
// program; the tests run as root, where read-only folders do not fail.
void SetWriteLimitForTests(uint64_t uiBytes);
} // namespace AbcCoreOgawa

namespace Abc
{
using AbcCoreAbstract::chrono_t;
using AbcCoreAbstract::index_t;
using AbcCoreAbstract::MetaData;
using AbcCoreAbstract::ObjectHeader;
using AbcCoreAbstract::TimeSampling;
using Util::uint16_t;
using Util::uint32_t;
using Util::uint64_t;
using Util::uint8_t;

typedef Imath::V2f V2f;
typedef Imath::V3f V3f;
typedef Imath::V3f N3f;
typedef Imath::V3d V3d;
typedef Imath::C3f C3f;
typedef Imath::M33f M33f;
typedef Imath::M44f M44f;
typedef Imath::M44d M44d;
typedef Imath::Box3d Box3d;

// What a failing call does. Only the making of an archive looks at it: under a quiet or noisy policy an archive
// that cannot be created is left not valid instead of throwing. Every other failing call throws.
class ErrorHandler
{
    public:
        enum Policy
        {
            kQuietNoopPolicy,
            kNoisyNoopPolicy,
            kThrowPolicy
        };
};
} // namespace Abc
} // namespace Alembic
