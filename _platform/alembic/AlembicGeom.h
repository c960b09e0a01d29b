#pragma once
// The geometry schemas of the Alembic layer (namespace Alembic::AbcGeom): transforms, polygon meshes with their face
// sets, points and curves, their geometry parameters, and the material assignment (Alembic::AbcMaterial).
//
// What each writes (object metadata "schema", "schemaBaseType" where it has one, and "schemaObjTitle" = schema
// ":" compound; the schema compound carries "schema" and "schemaBaseType"):
// - OXform, "AbcGeom_Xform_v3" in ".xform": from the first sample ".inherits" (bool), ".ops" (one byte per
//   operation, (type << 4) | hint: translation 0x10, matrix 0x30; written once, default sampling) and ".vals" (the
//   channels as float64: x, y, z of a translation, or the 16 matrix values row by row); when the archive is
//   finished, ".animChans" (uint32, the channels that change) when any changes and "isNotConstantIdentity" (true)
//   when any sample is not the identity. A transform without samples writes an empty ".xform". Each sample holds one
//   operation, and every sample must hold the operation of the first.
// - OPolyMesh, "AbcGeom_PolyMesh_v1" in ".geom": ".selfBnds" (the given bounds, else the box of the positions),
//   "P", ".faceIndices", ".faceCounts", then, when first given, ".velocities", "uv" and "N" (earlier samples of a
//   part made late are empty). The first sample must hold positions, face indices and face counts; a later sample
//   repeats every part it does not give.
// - OFaceSet, "AbcGeom_FaceSet_v1" in ".faceset", a child object of its mesh: ".selfBnds" and ".faces"; faces not
//   given are none on the first sample and the previous ones later. setFaceExclusivity writes ".facesExclusive".
// - OPoints, "AbcGeom_Points_v1" in ".geom": ".selfBnds", "P", ".pointIds" (uint64), ".velocities" and ".widths"
//   when given. The first sample must hold positions and ids.
// - OCurves, "AbcGeom_Curve_v2" in ".geom": ".selfBnds", "P", "nVertices", "curveBasisAndType" (uint8 x 4: type,
//   wrap, basis, basis), and when given ".velocities", "width", "uv", "N". The first sample must hold positions
//   and vertex counts.
// - A geometry parameter: metadata "arrayExtent", "geoScope" (con, uni, var, vtx, fvr), "interpretation" (when the
//   type has one), "isGeomParam=true", "podExtent" and "podName". Not indexed: one array property of its name.
//   Indexed: a compound of its name holding ".indices" (uint32) and ".vals" (both with the parameter's time
//   sampling, ".vals" with its metadata). A sample without indices for an indexed parameter gets the indices
//   0 .. n - 1; an indexed sample for a parameter made without indices is written expanded. An index past the
//   values throws. A sample without values repeats the previous one.
// - addMaterialAssignment: a string property (default ".material.assign") in the object's top compound holding
//   the material's path, one sample.
// - Positions in bounds are widened to double; a mesh of no points has the empty box (min +DBL_MAX, max -DBL_MAX).
// - setTimeSampling of a schema sets the sampling of its own properties, also those made later; parameters on its
//   getArbGeomParams keep the sampling they were made with.
#include "alembic/AlembicAbc.h"

namespace Alembic
{
namespace AbcGeom
{
using namespace Abc;

enum GeometryScope
{
    kConstantScope = 0,
    kUniformScope = 1,
    kVaryingScope = 2,
    kVertexScope = 3,
    kFacevaryingScope = 4,
    kUnknownScope = 127
};

enum CurveType : uint8_t
{
    kCubic = 0,
    kLinear = 1,
    kVariableOrder = 2
};
enum CurvePeriodicity : uint8_t
{
    kNonPeriodic = 0,
    kPeriodic = 1
};
enum BasisType : uint8_t
{
    kNoBasis = 0,
    kBezierBasis = 1,
    kBsplineBasis = 2,
    kCatmullromBasis = 3,
    kHermiteBasis = 4,
    kPowerBasis = 5
};
enum FaceSetExclusivity
{
    kFaceSetNonExclusive = 0,
    kFaceSetExclusive = 1
};
} // namespace AbcGeom

namespace Detail
{
// The properties behind one geometry parameter (compound and indices only when indexed).
struct SGeomParamNodes
{
        SPropertyNode* pCompound = nullptr;
        SPropertyNode* pValues = nullptr;
        SPropertyNode* pIndices = nullptr;
};
SGeomParamNodes CreateGeomParam(const Abc::OCompoundProperty& parent, const std::string& strName, bool bIndexed,
                                AbcGeom::GeometryScope eScope, Util::PlainOldDataType ePod, uint8_t uiExtent,
                                const char* szInterpretation, size_t nArrayExtent, uint32_t uiTimeSampling);
void SetArrayValues(CArchiveWriter& archive, SPropertyNode& property, const void* pValues, size_t nValues);
void RepeatArray(CArchiveWriter& archive, SPropertyNode& property);
void SetPropertyTimeSampling(CArchiveWriter& archive, SPropertyNode* pProperty, uint32_t uiTimeSampling);
void CheckIndices(const uint32_t* pIndices, size_t nIndices, size_t nValues, const SPropertyNode& values);
size_t NumSamples(const SPropertyNode* pProperty);
} // namespace Detail

namespace AbcGeom
{
template <class TRAITS> class OTypedGeomParam
{
    public:
        typedef TypedArraySample<TRAITS> samp_type;
        typedef typename TRAITS::value_type value_type;

        class Sample
        {
            public:
                Sample() = default;
                Sample(const samp_type& vals, GeometryScope eScope) : m_vals(vals), m_eScope(eScope) {}
                Sample(const samp_type& vals, const UInt32ArraySample& indices, GeometryScope eScope)
                    : m_vals(vals), m_indices(indices), m_eScope(eScope)
                {
                }
                void setVals(const samp_type& vals) { m_vals = vals; }
                void setIndices(const UInt32ArraySample& indices) { m_indices = indices; }
                void setScope(GeometryScope eScope) { m_eScope = eScope; }
                const samp_type& getVals() const { return m_vals; }
                const UInt32ArraySample& getIndices() const { return m_indices; }
                GeometryScope getScope() const { return m_eScope; }
                bool isIndexed() const { return m_indices.valid(); }
                bool valid() const { return m_vals.valid(); }
                void reset() { *this = Sample(); }

            private:
                samp_type m_vals;
                UInt32ArraySample m_indices;
                GeometryScope m_eScope = kUnknownScope;
        };

        OTypedGeomParam() = default;
        OTypedGeomParam(const OCompoundProperty& parent, const std::string& strName, bool bIndexed,
                        GeometryScope eScope, size_t nArrayExtent, uint32_t uiTimeSampling = 0)
            : m_pArchive(parent.archive()),
              m_nodes(Detail::CreateGeomParam(parent, strName, bIndexed, eScope, TRAITS::pod, TRAITS::extent,
                                              TRAITS::interpretation(), nArrayExtent, uiTimeSampling))
        {
        }
        // Layer-internal: a handle of a parameter a schema made.
        OTypedGeomParam(std::shared_ptr<Detail::CArchiveWriter> pArchive, const Detail::SGeomParamNodes& nodes)
            : m_pArchive(std::move(pArchive)), m_nodes(nodes)
        {
        }

        bool valid() const { return m_nodes.pValues != nullptr; }
        explicit operator bool() const { return valid(); }
        bool isIndexed() const { return m_nodes.pIndices != nullptr; }
        size_t getNumSamples() const { return Detail::NumSamples(m_nodes.pValues); }

        void set(const Sample& sample)
        {
            if (!valid())
                throw Util::Exception("an empty geometry parameter takes no sample");
            if (!sample.getVals())
            {
                setFromPrevious();
                return;
            }
            const samp_type& vals = sample.getVals();
            const UInt32ArraySample& indices = sample.getIndices();
            if (indices)
                Detail::CheckIndices(indices.get(), indices.size(), vals.size(), *m_nodes.pValues);
            if (isIndexed())
            {
                std::vector<uint32_t> aIdentity;
                if (!indices)
                {
                    Detail::CheckIndices(nullptr, 0, vals.size(), *m_nodes.pValues);
                    for (size_t i = 0; i < vals.size(); ++i)
                        aIdentity.push_back(uint32_t(i));
                }
                Detail::SetArrayValues(*m_pArchive, *m_nodes.pValues, vals.get(), vals.size());
                Detail::SetArrayValues(*m_pArchive, *m_nodes.pIndices, indices ? indices.get() : aIdentity.data(),
                                       indices ? indices.size() : aIdentity.size());
                return;
            }
            if (!indices)
            {
                Detail::SetArrayValues(*m_pArchive, *m_nodes.pValues, vals.get(), vals.size());
                return;
            }
            std::vector<value_type> aExpanded;
            aExpanded.reserve(indices.size());
            for (size_t i = 0; i < indices.size(); ++i)
                aExpanded.push_back(vals[indices[i]]);
            Detail::SetArrayValues(*m_pArchive, *m_nodes.pValues, aExpanded.data(), aExpanded.size());
        }

        void setFromPrevious()
        {
            if (!valid())
                throw Util::Exception("an empty geometry parameter takes no sample");
            Detail::RepeatArray(*m_pArchive, *m_nodes.pValues);
            if (m_nodes.pIndices)
                Detail::RepeatArray(*m_pArchive, *m_nodes.pIndices);
        }

        void setTimeSampling(uint32_t uiTimeSampling)
        {
            Detail::SetPropertyTimeSampling(*m_pArchive, m_nodes.pValues, uiTimeSampling);
            Detail::SetPropertyTimeSampling(*m_pArchive, m_nodes.pIndices, uiTimeSampling);
        }

    private:
        std::shared_ptr<Detail::CArchiveWriter> m_pArchive;
        Detail::SGeomParamNodes m_nodes;
};

typedef OTypedGeomParam<Float32TPTraits> OFloatGeomParam;
typedef OTypedGeomParam<Uint16TPTraits> OUInt16GeomParam;
typedef OTypedGeomParam<StringTPTraits> OStringGeomParam;
typedef OTypedGeomParam<V2fTPTraits> OV2fGeomParam;
typedef OTypedGeomParam<N3fTPTraits> ON3fGeomParam;
typedef OTypedGeomParam<C3fTPTraits> OC3fGeomParam;
typedef OTypedGeomParam<M33fTPTraits> OM33fGeomParam;
typedef OTypedGeomParam<M44fTPTraits> OM44fGeomParam;

// What the schema handles share: the archive and the object whose schema state they reach.
class OSchemaBase
{
    public:
        bool valid() const { return m_pObject != nullptr; }
        explicit operator bool() const { return valid(); }
        void setTimeSampling(uint32_t uiTimeSampling);
        size_t getNumSamples() const;
        // The schema's ".arbGeomParams", made on the first call.
        OCompoundProperty getArbGeomParams();

        // Layer-internal.
        OSchemaBase() = default;
        OSchemaBase(std::shared_ptr<Detail::CArchiveWriter> pArchive, Detail::SObjectNode* pObject)
            : m_pArchive(std::move(pArchive)), m_pObject(pObject)
        {
        }

    protected:
        std::shared_ptr<Detail::CArchiveWriter> m_pArchive;
        Detail::SObjectNode* m_pObject = nullptr;
};

class XformSample
{
    public:
        // Each replaces the sample's operation.
        void setTranslation(const V3d& translation);
        void setMatrix(const M44d& matrix);
        void setInheritsXforms(bool bInherits) { m_bInherits = bInherits; }
        bool getInheritsXforms() const { return m_bInherits; }
        V3d getTranslation() const;
        M44d getMatrix() const;
        void reset() { *this = XformSample(); }

        // Layer-internal: the operation byte (0: none) and its channels.
        uint8_t getOperation() const { return m_uiOperation; }
        const std::vector<double>& getChannels() const { return m_aChannels; }

    private:
        uint8_t m_uiOperation = 0;
        std::vector<double> m_aChannels;
        bool m_bInherits = true;
};

class OXformSchema : public OSchemaBase
{
    public:
        using OSchemaBase::OSchemaBase;
        void set(const XformSample& sample);
};

class OXform : public OObject
{
    public:
        OXform() = default;
        OXform(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling = 0);
        OXformSchema& getSchema() { return m_schema; }

    private:
        OXformSchema m_schema;
};

class OFaceSetSchema : public OSchemaBase
{
    public:
        class Sample
        {
            public:
                Sample() = default;
                explicit Sample(const Int32ArraySample& faces) : m_faces(faces) {}
                void setFaces(const Int32ArraySample& faces) { m_faces = faces; }
                const Int32ArraySample& getFaces() const { return m_faces; }
                void setSelfBounds(const Box3d& bounds) { m_bounds = bounds; }
                const Box3d& getSelfBounds() const { return m_bounds; }

            private:
                Int32ArraySample m_faces;
                Box3d m_bounds;
        };

        using OSchemaBase::OSchemaBase;
        void set(const Sample& sample);
        void setFaceExclusivity(FaceSetExclusivity eExclusivity);
};

class OFaceSet : public OObject
{
    public:
        OFaceSet() = default;
        OFaceSetSchema& getSchema() { return m_schema; }

        // Layer-internal: made by OPolyMeshSchema::createFaceSet, or a handle of one it made.
        OFaceSet(std::shared_ptr<Detail::CArchiveWriter> pArchive, Detail::SObjectNode* pNode);

    private:
        OFaceSetSchema m_schema;
};

class OPolyMeshSchema : public OSchemaBase
{
    public:
        class Sample
        {
            public:
                Sample() = default;
                explicit Sample(const P3fArraySample& positions) : m_positions(positions) {}
                Sample(const P3fArraySample& positions, const Int32ArraySample& faceIndices,
                       const Int32ArraySample& faceCounts, const OV2fGeomParam::Sample& uvs = OV2fGeomParam::Sample(),
                       const ON3fGeomParam::Sample& normals = ON3fGeomParam::Sample())
                    : m_positions(positions), m_faceIndices(faceIndices), m_faceCounts(faceCounts), m_uvs(uvs),
                      m_normals(normals)
                {
                }
                void setPositions(const P3fArraySample& positions) { m_positions = positions; }
                void setFaceIndices(const Int32ArraySample& indices) { m_faceIndices = indices; }
                void setFaceCounts(const Int32ArraySample& counts) { m_faceCounts = counts; }
                void setUVs(const OV2fGeomParam::Sample& uvs) { m_uvs = uvs; }
                void setNormals(const ON3fGeomParam::Sample& normals) { m_normals = normals; }
                void setVelocities(const V3fArraySample& velocities) { m_velocities = velocities; }
                void setSelfBounds(const Box3d& bounds) { m_bounds = bounds; }
                const P3fArraySample& getPositions() const { return m_positions; }
                const Int32ArraySample& getFaceIndices() const { return m_faceIndices; }
                const Int32ArraySample& getFaceCounts() const { return m_faceCounts; }
                const OV2fGeomParam::Sample& getUVs() const { return m_uvs; }
                const ON3fGeomParam::Sample& getNormals() const { return m_normals; }
                const V3fArraySample& getVelocities() const { return m_velocities; }
                const Box3d& getSelfBounds() const { return m_bounds; }
                void reset() { *this = Sample(); }

            private:
                P3fArraySample m_positions;
                Int32ArraySample m_faceIndices;
                Int32ArraySample m_faceCounts;
                OV2fGeomParam::Sample m_uvs;
                ON3fGeomParam::Sample m_normals;
                V3fArraySample m_velocities;
                Box3d m_bounds;
        };

        using OSchemaBase::OSchemaBase;
        void set(const Sample& sample);
        // Face sets are child objects of the mesh; a name taken by another child throws.
        bool hasFaceSet(const std::string& strName) const;
        OFaceSet getFaceSet(const std::string& strName) const;
        OFaceSet createFaceSet(const std::string& strName);
};

class OPolyMesh : public OObject
{
    public:
        OPolyMesh() = default;
        OPolyMesh(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling = 0);
        OPolyMeshSchema& getSchema() { return m_schema; }

    private:
        OPolyMeshSchema m_schema;
};

class OPointsSchema : public OSchemaBase
{
    public:
        class Sample
        {
            public:
                Sample() = default;
                Sample(const P3fArraySample& positions, const UInt64ArraySample& ids,
                       const V3fArraySample& velocities = V3fArraySample(),
                       const OFloatGeomParam::Sample& widths = OFloatGeomParam::Sample())
                    : m_positions(positions), m_ids(ids), m_velocities(velocities), m_widths(widths)
                {
                }
                void setPositions(const P3fArraySample& positions) { m_positions = positions; }
                void setIds(const UInt64ArraySample& ids) { m_ids = ids; }
                void setVelocities(const V3fArraySample& velocities) { m_velocities = velocities; }
                void setWidths(const OFloatGeomParam::Sample& widths) { m_widths = widths; }
                void setSelfBounds(const Box3d& bounds) { m_bounds = bounds; }
                const P3fArraySample& getPositions() const { return m_positions; }
                const UInt64ArraySample& getIds() const { return m_ids; }
                const V3fArraySample& getVelocities() const { return m_velocities; }
                const OFloatGeomParam::Sample& getWidths() const { return m_widths; }
                const Box3d& getSelfBounds() const { return m_bounds; }

            private:
                P3fArraySample m_positions;
                UInt64ArraySample m_ids;
                V3fArraySample m_velocities;
                OFloatGeomParam::Sample m_widths;
                Box3d m_bounds;
        };

        using OSchemaBase::OSchemaBase;
        void set(const Sample& sample);
};

class OPoints : public OObject
{
    public:
        OPoints() = default;
        OPoints(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling = 0);
        OPointsSchema& getSchema() { return m_schema; }

    private:
        OPointsSchema m_schema;
};

class OCurvesSchema : public OSchemaBase
{
    public:
        class Sample
        {
            public:
                Sample() = default;
                Sample(const P3fArraySample& positions, const Int32ArraySample& numVertices, CurveType eType = kCubic,
                       CurvePeriodicity eWrap = kNonPeriodic,
                       const OFloatGeomParam::Sample& widths = OFloatGeomParam::Sample(),
                       const OV2fGeomParam::Sample& uvs = OV2fGeomParam::Sample(),
                       const ON3fGeomParam::Sample& normals = ON3fGeomParam::Sample(), BasisType eBasis = kBezierBasis)
                    : m_positions(positions), m_numVertices(numVertices), m_eType(eType), m_eWrap(eWrap),
                      m_widths(widths), m_uvs(uvs), m_normals(normals), m_eBasis(eBasis)
                {
                }
                void setPositions(const P3fArraySample& positions) { m_positions = positions; }
                void setCurvesNumVertices(const Int32ArraySample& numVertices) { m_numVertices = numVertices; }
                void setType(CurveType eType) { m_eType = eType; }
                void setWrap(CurvePeriodicity eWrap) { m_eWrap = eWrap; }
                void setBasis(BasisType eBasis) { m_eBasis = eBasis; }
                void setWidths(const OFloatGeomParam::Sample& widths) { m_widths = widths; }
                void setUVs(const OV2fGeomParam::Sample& uvs) { m_uvs = uvs; }
                void setNormals(const ON3fGeomParam::Sample& normals) { m_normals = normals; }
                void setVelocities(const V3fArraySample& velocities) { m_velocities = velocities; }
                void setSelfBounds(const Box3d& bounds) { m_bounds = bounds; }
                const P3fArraySample& getPositions() const { return m_positions; }
                const Int32ArraySample& getCurvesNumVertices() const { return m_numVertices; }
                CurveType getType() const { return m_eType; }
                CurvePeriodicity getWrap() const { return m_eWrap; }
                BasisType getBasis() const { return m_eBasis; }
                const OFloatGeomParam::Sample& getWidths() const { return m_widths; }
                const OV2fGeomParam::Sample& getUVs() const { return m_uvs; }
                const ON3fGeomParam::Sample& getNormals() const { return m_normals; }
                const V3fArraySample& getVelocities() const { return m_velocities; }
                const Box3d& getSelfBounds() const { return m_bounds; }

            private:
                P3fArraySample m_positions;
                Int32ArraySample m_numVertices;
                CurveType m_eType = kCubic;
                CurvePeriodicity m_eWrap = kNonPeriodic;
                OFloatGeomParam::Sample m_widths;
                OV2fGeomParam::Sample m_uvs;
                ON3fGeomParam::Sample m_normals;
                BasisType m_eBasis = kBezierBasis;
                V3fArraySample m_velocities;
                Box3d m_bounds;
        };

        using OSchemaBase::OSchemaBase;
        void set(const Sample& sample);
};

class OCurves : public OObject
{
    public:
        OCurves() = default;
        OCurves(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling = 0);
        OCurvesSchema& getSchema() { return m_schema; }

    private:
        OCurvesSchema m_schema;
};
} // namespace AbcGeom

namespace AbcMaterial
{
// Writes strMaterialPath as the string property strPropertyName in the object's top compound.
void addMaterialAssignment(Abc::OObject object, const std::string& strMaterialPath,
                           const std::string& strPropertyName = ".material.assign");
} // namespace AbcMaterial
} // namespace Alembic
