#pragma once
// The archive, object and property handles of the Alembic layer (namespace Alembic::Abc) and the typed array
// samples the schemas take.
//
// Semantics this layer fixes:
// - Handles are shared references: copies of an OArchive, OObject, schema or parameter all write to the same
//   archive object, and the archive stays open while any handle lives. When the last handle is released the
//   archive is finished: its structure is written, the frozen byte set last, and the temporary file beside the
//   target renamed onto the target. A failure then leaves no file under the target name (an older file keeps its
//   bytes) and is not reported; OArchive::finish reports it.
// - OArchive::finish and OArchive::drop are calls of our own, not of the library: finish writes the archive now
//   and throws if that fails; drop throws the archive away, removes the temporary and leaves the target as it was.
//   After either, calls that write throw; reading names and headers keeps working.
// - Under ErrorHandler::kThrowPolicy an archive that cannot be created throws (and creates no file); under the
//   other policies it is left not valid. Every other failing call throws Alembic::Util::Exception whatever the
//   policy: a second child or property of one name under a parent, a time sampling index the archive lacks, a text
//   holding a 0 byte, a sample the schema cannot take, a failed write. After a failed write every later write
//   throws and the archive is dropped when released.
// - A sample that repeats the bytes of the sample before is counted, not stored again; equal bytes anywhere in the
//   archive are stored once and shared.
// - An array sample is "given" when it was made from a pointer and a count or from a vector, also of 0 elements;
//   a default-made one is not given. Schemas repeat the previous sample of a part that is not given.
// - Nothing here is thread-safe: every call of one archive runs on one thread.
#include "alembic/AlembicFoundation.h"

#include <memory>

namespace Alembic
{
namespace Detail
{
class CArchiveWriter;
struct SObjectNode;
struct SPropertyNode;
} // namespace Detail

namespace Abc
{
// The traits of the typed samples: value type, stored data type, extent and interpretation ("" for none).
#define GROVANITH_ALEMBIC_TRAITS(NAME, TYPE, POD, EXTENT, INTERPRETATION)                                              \
    struct NAME                                                                                                        \
    {                                                                                                                  \
            typedef TYPE value_type;                                                                                   \
            static constexpr Util::PlainOldDataType pod = Util::POD;                                                   \
            static constexpr uint8_t extent = EXTENT;                                                                  \
            static const char* interpretation() { return INTERPRETATION; }                                             \
    };
GROVANITH_ALEMBIC_TRAITS(BooleanTPTraits, uint8_t, kBooleanPOD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Uint8TPTraits, uint8_t, kUint8POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Uint16TPTraits, uint16_t, kUint16POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Int32TPTraits, Util::int32_t, kInt32POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Uint32TPTraits, uint32_t, kUint32POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Uint64TPTraits, uint64_t, kUint64POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Float32TPTraits, float, kFloat32POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(Float64TPTraits, double, kFloat64POD, 1, "")
GROVANITH_ALEMBIC_TRAITS(StringTPTraits, std::string, kStringPOD, 1, "")
GROVANITH_ALEMBIC_TRAITS(V2fTPTraits, V2f, kFloat32POD, 2, "vector")
GROVANITH_ALEMBIC_TRAITS(V3fTPTraits, V3f, kFloat32POD, 3, "vector")
GROVANITH_ALEMBIC_TRAITS(P3fTPTraits, V3f, kFloat32POD, 3, "point")
GROVANITH_ALEMBIC_TRAITS(N3fTPTraits, V3f, kFloat32POD, 3, "normal")
GROVANITH_ALEMBIC_TRAITS(C3fTPTraits, C3f, kFloat32POD, 3, "rgb")
GROVANITH_ALEMBIC_TRAITS(M33fTPTraits, M33f, kFloat32POD, 9, "matrix")
GROVANITH_ALEMBIC_TRAITS(M44fTPTraits, M44f, kFloat32POD, 16, "matrix")
GROVANITH_ALEMBIC_TRAITS(Box3dTPTraits, Box3d, kFloat64POD, 6, "box")
#undef GROVANITH_ALEMBIC_TRAITS

// A view of sample values: the caller's memory, read when the sample is set.
template <class TRAITS> class TypedArraySample
{
    public:
        typedef typename TRAITS::value_type value_type;
        static_assert(TRAITS::pod == Util::kStringPOD ||
                          sizeof(value_type) == Util::PODNumBytes(TRAITS::pod) * TRAITS::extent,
                      "a value is stored as its bytes");

        TypedArraySample() = default;
        TypedArraySample(const value_type* pValues, size_t nValues)
            : m_pValues(pValues), m_nValues(nValues), m_bGiven(true)
        {
        }
        TypedArraySample(const std::vector<value_type>& aValues)
            : m_pValues(aValues.data()), m_nValues(aValues.size()), m_bGiven(true)
        {
        }

        const value_type* get() const { return m_pValues; }
        size_t size() const { return m_nValues; }
        const value_type& operator[](size_t n) const { return m_pValues[n]; }
        bool valid() const { return m_bGiven; }
        explicit operator bool() const { return m_bGiven; }
        void reset() { *this = TypedArraySample(); }

    private:
        const value_type* m_pValues = nullptr;
        size_t m_nValues = 0;
        bool m_bGiven = false;
};

typedef TypedArraySample<BooleanTPTraits> BoolArraySample;
typedef TypedArraySample<Uint8TPTraits> UcharArraySample;
typedef TypedArraySample<Uint16TPTraits> UInt16ArraySample;
typedef TypedArraySample<Int32TPTraits> Int32ArraySample;
typedef TypedArraySample<Uint32TPTraits> UInt32ArraySample;
typedef TypedArraySample<Uint64TPTraits> UInt64ArraySample;
typedef TypedArraySample<Float32TPTraits> FloatArraySample;
typedef TypedArraySample<StringTPTraits> StringArraySample;
typedef TypedArraySample<V2fTPTraits> V2fArraySample;
typedef TypedArraySample<V3fTPTraits> V3fArraySample;
typedef TypedArraySample<P3fTPTraits> P3fArraySample;
typedef TypedArraySample<N3fTPTraits> N3fArraySample;
typedef TypedArraySample<C3fTPTraits> C3fArraySample;
typedef TypedArraySample<M33fTPTraits> M33fArraySample;
typedef TypedArraySample<M44fTPTraits> M44fArraySample;

// A compound property: the place of named properties (a schema's ".arbGeomParams").
class OCompoundProperty
{
    public:
        OCompoundProperty() = default;
        OCompoundProperty(std::shared_ptr<Detail::CArchiveWriter> pArchive, Detail::SPropertyNode* pNode)
            : m_pArchive(std::move(pArchive)), m_pNode(pNode)
        {
        }
        bool valid() const { return m_pNode != nullptr; }
        explicit operator bool() const { return valid(); }
        const std::string& getName() const;
        size_t getNumProperties() const;

        // Layer-internal: the archive and the node behind the handle.
        const std::shared_ptr<Detail::CArchiveWriter>& archive() const { return m_pArchive; }
        Detail::SPropertyNode* node() const { return m_pNode; }

    private:
        std::shared_ptr<Detail::CArchiveWriter> m_pArchive;
        Detail::SPropertyNode* m_pNode = nullptr;
};

class OObject
{
    public:
        // An empty object: not valid, its header's name empty.
        OObject() = default;
        // A plain object (no schema) named strName under parent; throws for a name taken under that parent.
        OObject(const OObject& parent, const std::string& strName, const MetaData& metaData = MetaData());

        bool valid() const { return m_pNode != nullptr; }
        explicit operator bool() const { return valid(); }
        const ObjectHeader& getHeader() const;
        const std::string& getName() const { return getHeader().getName(); }
        const std::string& getFullName() const { return getHeader().getFullName(); }
        const MetaData& getMetaData() const { return getHeader().getMetaData(); }
        size_t getNumChildren() const;
        // The object's top compound (where a material assignment stands).
        OCompoundProperty getProperties() const;

        // Layer-internal.
        OObject(std::shared_ptr<Detail::CArchiveWriter> pArchive, Detail::SObjectNode* pNode)
            : m_pArchive(std::move(pArchive)), m_pNode(pNode)
        {
        }
        const std::shared_ptr<Detail::CArchiveWriter>& archive() const { return m_pArchive; }
        Detail::SObjectNode* node() const { return m_pNode; }

    protected:
        void Create(const OObject& parent, const std::string& strName, const MetaData& metaData);

        std::shared_ptr<Detail::CArchiveWriter> m_pArchive;
        Detail::SObjectNode* m_pNode = nullptr;
};

class OArchive
{
    public:
        OArchive() = default;
        // Opens an archive to be written to strPath (through a temporary beside it). The archive metadata holds the
        // given keys and "_ai_AlembicVersion".
        OArchive(AbcCoreOgawa::WriteArchive, const std::string& strPath, const MetaData& metaData = MetaData(),
                 ErrorHandler::Policy ePolicy = ErrorHandler::kThrowPolicy);

        bool valid() const;
        explicit operator bool() const { return valid(); }
        std::string getName() const;
        // The top object "/", parent of the archive's objects.
        OObject getTop() const;
        // Index 0 is the default sampling (1 s per sample from 0). An equal sampling answers its index; a time per
        // cycle that is not finite and above 0 throws.
        uint32_t addTimeSampling(const TimeSampling& sampling);
        uint32_t getNumTimeSamplings() const;

        // Our own calls (see the top of this file).
        // How many sample numbers (frames, for an archive written frame by frame) have bytes held in memory.
        size_t getBufferedSampleCount() const;
        void finish();
        void drop();

    private:
        std::shared_ptr<Detail::CArchiveWriter> m_pArchive;
};
} // namespace Abc
} // namespace Alembic
