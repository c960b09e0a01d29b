#include "alembic/AlembicGeom.h"

#include "alembic/AlembicWriter.h"

#include <limits>

namespace AlembicGeomDetail
{
using namespace Alembic;
using namespace Alembic::AbcGeom;
using Detail::CArchiveWriter;
using Detail::EPropertyKind;
using Detail::SGeomParamNodes;
using Detail::SObjectNode;
using Detail::SPropertyNode;
using Util::Exception;

const char* const GEOM_BASE = "AbcGeom_GeomBase_v1";

const char* ScopeText(GeometryScope eScope)
{
    switch (eScope)
    {
    case kConstantScope:
        return "con";
    case kUniformScope:
        return "uni";
    case kVaryingScope:
        return "var";
    case kVertexScope:
        return "vtx";
    case kFacevaryingScope:
        return "fvr";
    default:
        return "";
    }
}

// What every schema keeps: its compound, the properties that take its time sampling, its sample count.
struct CSchemaState : Detail::SSchemaState
{
        SPropertyNode* pCompound = nullptr;
        SPropertyNode* pArbGeomParams = nullptr;
        std::vector<SPropertyNode*> aOwn;
        uint32_t uiTimeSampling = 0;
        uint32_t uiNumSamples = 0;
        std::string strObject;
};

struct CGeomState : CSchemaState
{
        SPropertyNode* pSelfBounds = nullptr;
};

struct CXformState : CSchemaState
{
        SPropertyNode* pInherits = nullptr;
        SPropertyNode* pVals = nullptr;
        bool bStarted = false;
        uint8_t uiOperation = 0;
        std::vector<double> aFirst;
        std::vector<bool> aAnimated;
        bool bNotIdentity = false;

        void BeforeFinish(CArchiveWriter& archive) override
        {
            std::vector<uint32_t> aChannels;
            for (size_t i = 0; i < aAnimated.size(); ++i)
                if (aAnimated[i])
                    aChannels.push_back(uint32_t(i));
            if (!aChannels.empty())
            {
                SPropertyNode* p =
                    archive.AddProperty(*pCompound, EPropertyKind::Array, ".animChans", "", Util::kUint32POD, 1);
                archive.SetSample(*p, aChannels.data(), aChannels.size());
            }
            if (bNotIdentity)
            {
                SPropertyNode* p = archive.AddProperty(*pCompound, EPropertyKind::Scalar, "isNotConstantIdentity", "",
                                                       Util::kBooleanPOD, 1);
                const uint8_t uiTrue = 1;
                archive.SetSample(*p, &uiTrue, 1);
            }
        }
};

// The schemas made of points: meshes, points and curves.
struct CPointBasedState : CGeomState
{
        SPropertyNode* pPositions = nullptr;
        SPropertyNode* pVelocities = nullptr;
};

struct CPolyMeshState : CPointBasedState
{
        SPropertyNode* pFaceIndices = nullptr;
        SPropertyNode* pFaceCounts = nullptr;
        SGeomParamNodes uvs;
        SGeomParamNodes normals;
        std::vector<SObjectNode*> aFaceSets;
};

struct CFaceSetState : CGeomState
{
        SPropertyNode* pFaces = nullptr;
        bool bExclusivitySet = false;
        uint32_t uiExclusivity = 0;

        void BeforeFinish(CArchiveWriter& archive) override
        {
            if (!bExclusivitySet)
                return;
            SPropertyNode* p = archive.AddProperty(*pCompound, EPropertyKind::Scalar, ".facesExclusive", "",
                                                   Util::kUint32POD, 1, uiTimeSampling);
            archive.SetSample(*p, &uiExclusivity, 1);
        }
};

struct CPointsState : CPointBasedState
{
        SPropertyNode* pIds = nullptr;
        SGeomParamNodes widths;
};

struct CCurvesState : CPointBasedState
{
        SPropertyNode* pNumVertices = nullptr;
        SPropertyNode* pBasisAndType = nullptr;
        SGeomParamNodes widths;
        SGeomParamNodes uvs;
        SGeomParamNodes normals;
};

template <class STATE> STATE& StateOf(SObjectNode* pObject)
{
    if (!pObject || !pObject->pSchema)
        throw Exception("an empty schema takes no sample");
    return static_cast<STATE&>(*pObject->pSchema);
}

// Makes the object with its schema metadata and compound, and gives it the schema state.
template <class STATE>
STATE& MakeSchemaObject(const Abc::OObject& parent, const std::string& strName, const std::string& strSchema,
                        const char* szBaseType, const std::string& strCompound, uint32_t uiTimeSampling,
                        SObjectNode*& pObjectOut)
{
    if (!parent.valid())
        throw Exception("the object \"" + strName + "\" cannot be made under an empty object");
    CArchiveWriter& archive = *parent.archive();
    archive.CheckTimeSampling(uiTimeSampling);
    MetaData compoundMetaData;
    compoundMetaData.set("schema", strSchema);
    if (szBaseType)
        compoundMetaData.set("schemaBaseType", szBaseType);
    MetaData objectMetaData = compoundMetaData;
    objectMetaData.set("schemaObjTitle", strSchema + ":" + strCompound);
    SObjectNode* pObject = archive.AddObject(*parent.node(), strName, objectMetaData);
    auto pState = std::make_unique<STATE>();
    pState->pCompound =
        archive.AddProperty(pObject->properties, EPropertyKind::Compound, strCompound, compoundMetaData.serialize());
    pState->uiTimeSampling = uiTimeSampling;
    pState->strObject = pObject->strFullName;
    STATE& state = *pState;
    pObject->pSchema = std::move(pState);
    pObjectOut = pObject;
    return state;
}

SPropertyNode* AddOwn(CArchiveWriter& archive, CSchemaState& state, EPropertyKind eKind, const std::string& strName,
                      const std::string& strMetaData, Util::PlainOldDataType ePod, size_t nExtent)
{
    SPropertyNode* p =
        archive.AddProperty(*state.pCompound, eKind, strName, strMetaData, ePod, nExtent, state.uiTimeSampling);
    state.aOwn.push_back(p);
    return p;
}

// An optional part made after some samples: those samples hold none of it.
SPropertyNode* AddLateArray(CArchiveWriter& archive, CSchemaState& state, const std::string& strName,
                            const std::string& strMetaData, Util::PlainOldDataType ePod, size_t nExtent)
{
    SPropertyNode* p = AddOwn(archive, state, EPropertyKind::Array, strName, strMetaData, ePod, nExtent);
    for (uint32_t i = 0; i < state.uiNumSamples; ++i)
        archive.SetSample(*p, nullptr, 0);
    return p;
}

template <class TRAITS>
SGeomParamNodes AddLateParam(const std::shared_ptr<CArchiveWriter>& pArchive, CSchemaState& state,
                             const std::string& strName, const typename OTypedGeomParam<TRAITS>::Sample& sample)
{
    SGeomParamNodes nodes = Detail::CreateGeomParam(Abc::OCompoundProperty(pArchive, state.pCompound), strName,
                                                    sample.isIndexed(), sample.getScope(), TRAITS::pod, TRAITS::extent,
                                                    TRAITS::interpretation(), 1, state.uiTimeSampling);
    for (SPropertyNode* p : {nodes.pIndices, nodes.pValues})
    {
        if (!p)
            continue;
        state.aOwn.push_back(p);
        for (uint32_t i = 0; i < state.uiNumSamples; ++i)
            pArchive->SetSample(*p, nullptr, 0);
    }
    return nodes;
}

template <class TRAITS>
void SetParam(const std::shared_ptr<CArchiveWriter>& pArchive, const SGeomParamNodes& nodes,
              const typename OTypedGeomParam<TRAITS>::Sample& sample)
{
    if (nodes.pValues)
        OTypedGeomParam<TRAITS>(pArchive, nodes).set(sample);
}

// A parameter of the schema made on the first sample that gives it, then set (or repeated) on every sample.
template <class TRAITS>
void SetLateParam(const std::shared_ptr<CArchiveWriter>& pArchive, CSchemaState& state, SGeomParamNodes& nodes,
                  const std::string& strName, const typename OTypedGeomParam<TRAITS>::Sample& sample)
{
    if (sample.getVals() && !nodes.pValues)
        nodes = AddLateParam<TRAITS>(pArchive, state, strName, sample);
    SetParam<TRAITS>(pArchive, nodes, sample);
}

template <class TRAITS>
void CheckParamSample(const typename OTypedGeomParam<TRAITS>::Sample& sample, const SGeomParamNodes& nodes)
{
    if (nodes.pValues && sample.getVals() && sample.getIndices())
        Detail::CheckIndices(sample.getIndices().get(), sample.getIndices().size(), sample.getVals().size(),
                             *nodes.pValues);
}

template <class TRAITS>
void SetOrRepeat(CArchiveWriter& archive, SPropertyNode* pProperty, const TypedArraySample<TRAITS>& sample)
{
    if (sample)
        Detail::SetArrayValues(archive, *pProperty, sample.get(), sample.size());
    else
        archive.RepeatSample(*pProperty);
}

// The given bounds when they hold a volume, else the box of the given positions, else the bounds before (the
// empty box on a first sample).
void SetBounds(CArchiveWriter& archive, CGeomState& state, const Box3d& given, const P3fArraySample& positions)
{
    Box3d bounds;
    if (given.hasVolume())
        bounds = given;
    else if (positions)
    {
        for (size_t i = 0; i < positions.size(); ++i)
            bounds.extendBy(V3d(positions[i]));
    }
    else if (state.uiNumSamples > 0)
    {
        archive.RepeatSample(*state.pSelfBounds);
        return;
    }
    archive.SetSample(*state.pSelfBounds, &bounds, 1);
}

CGeomState& MakeGeomBase(CGeomState& state, CArchiveWriter& archive)
{
    state.pSelfBounds =
        AddOwn(archive, state, EPropertyKind::Scalar, ".selfBnds", "interpretation=box", Util::kFloat64POD, 6);
    return state;
}

// The object of a schema made of points, with its ".selfBnds" and "P" (of the given scope).
template <class STATE>
STATE& MakePointBased(const Abc::OObject& parent, const std::string& strName, const std::string& strSchema,
                      const char* szScope, uint32_t uiTimeSampling, SObjectNode*& pObjectOut)
{
    STATE& state = MakeSchemaObject<STATE>(parent, strName, strSchema, GEOM_BASE, ".geom", uiTimeSampling, pObjectOut);
    CArchiveWriter& archive = *parent.archive();
    MakeGeomBase(state, archive);
    state.pPositions = AddOwn(archive, state, EPropertyKind::Array, "P",
                              std::string("geoScope=") + szScope + ";interpretation=point", Util::kFloat32POD, 3);
    return state;
}

// The bounds, positions and velocities of a sample (velocities made on the first sample that gives them).
void SetPoints(CArchiveWriter& archive, CPointBasedState& state, const Box3d& bounds, const P3fArraySample& positions,
               const V3fArraySample& velocities)
{
    if (velocities && !state.pVelocities)
        state.pVelocities = AddLateArray(archive, state, ".velocities", "interpretation=vector", Util::kFloat32POD, 3);
    SetBounds(archive, state, bounds, positions);
    SetOrRepeat(archive, state.pPositions, positions);
    if (state.pVelocities)
        SetOrRepeat(archive, state.pVelocities, velocities);
}

bool IsIdentity(uint8_t uiOperation, const std::vector<double>& aChannels)
{
    for (size_t i = 0; i < aChannels.size(); ++i)
    {
        const double dIdentity = (uiOperation == 0x30 && i % 5 == 0) ? 1.0 : 0.0;
        if (aChannels[i] != dIdentity)
            return false;
    }
    return true;
}
} // namespace AlembicGeomDetail
using namespace AlembicGeomDetail;

namespace Alembic
{
namespace Detail
{
SGeomParamNodes CreateGeomParam(const Abc::OCompoundProperty& parent, const std::string& strName, bool bIndexed,
                                AbcGeom::GeometryScope eScope, Util::PlainOldDataType ePod, uint8_t uiExtent,
                                const char* szInterpretation, size_t nArrayExtent, uint32_t uiTimeSampling)
{
    if (!parent.valid())
        throw Exception("the geometry parameter \"" + strName + "\" cannot be made in an empty compound");
    CArchiveWriter& archive = *parent.archive();
    archive.CheckTimeSampling(uiTimeSampling);
    MetaData metaData;
    metaData.set("arrayExtent", std::to_string(nArrayExtent));
    if (*ScopeText(eScope))
        metaData.set("geoScope", ScopeText(eScope));
    if (*szInterpretation)
        metaData.set("interpretation", szInterpretation);
    metaData.set("isGeomParam", "true");
    metaData.set("podExtent", std::to_string(uiExtent));
    metaData.set("podName", Util::PODName(ePod));
    const std::string strMetaData = metaData.serialize();
    SGeomParamNodes nodes;
    if (!bIndexed)
    {
        nodes.pValues = archive.AddProperty(*parent.node(), EPropertyKind::Array, strName, strMetaData, ePod, uiExtent,
                                            uiTimeSampling);
        return nodes;
    }
    nodes.pCompound = archive.AddProperty(*parent.node(), EPropertyKind::Compound, strName, strMetaData);
    nodes.pIndices = archive.AddProperty(*nodes.pCompound, EPropertyKind::Array, ".indices", "", Util::kUint32POD, 1,
                                         uiTimeSampling);
    nodes.pValues = archive.AddProperty(*nodes.pCompound, EPropertyKind::Array, ".vals", strMetaData, ePod, uiExtent,
                                        uiTimeSampling);
    return nodes;
}

void SetArrayValues(CArchiveWriter& archive, SPropertyNode& property, const void* pValues, size_t nValues)
{
    if (property.ePod == Util::kStringPOD)
        archive.SetStrings(property, static_cast<const std::string*>(pValues), nValues);
    else
        archive.SetSample(property, pValues, nValues);
}

void RepeatArray(CArchiveWriter& archive, SPropertyNode& property)
{
    archive.RepeatSample(property);
}

void SetPropertyTimeSampling(CArchiveWriter& archive, SPropertyNode* pProperty, uint32_t uiTimeSampling)
{
    if (pProperty)
        archive.SetTimeSampling(*pProperty, uiTimeSampling);
}

void CheckIndices(const uint32_t* pIndices, size_t nIndices, size_t nValues, const SPropertyNode& values)
{
    if (nValues > size_t(std::numeric_limits<uint32_t>::max()) + 1)
        throw Exception(values.strPath + " has more values than 32-bit indices reach");
    for (size_t i = 0; i < nIndices; ++i)
        if (pIndices[i] >= nValues)
            throw Exception("index " + std::to_string(pIndices[i]) + " of " + values.strPath + " lies past its " +
                            std::to_string(nValues) + " values");
}

size_t NumSamples(const SPropertyNode* pProperty)
{
    return pProperty ? pProperty->uiNumSamples : 0;
}
} // namespace Detail

namespace AbcGeom
{
void OSchemaBase::setTimeSampling(uint32_t uiTimeSampling)
{
    CSchemaState& state = StateOf<CSchemaState>(m_pObject);
    m_pArchive->CheckTimeSampling(uiTimeSampling);
    state.uiTimeSampling = uiTimeSampling;
    for (SPropertyNode* p : state.aOwn)
        m_pArchive->SetTimeSampling(*p, uiTimeSampling);
}

size_t OSchemaBase::getNumSamples() const
{
    return m_pObject && m_pObject->pSchema ? StateOf<CSchemaState>(m_pObject).uiNumSamples : 0;
}

OCompoundProperty OSchemaBase::getArbGeomParams()
{
    CSchemaState& state = StateOf<CSchemaState>(m_pObject);
    if (!state.pArbGeomParams)
        state.pArbGeomParams = m_pArchive->AddProperty(*state.pCompound, EPropertyKind::Compound, ".arbGeomParams", "");
    return OCompoundProperty(m_pArchive, state.pArbGeomParams);
}

void XformSample::setTranslation(const V3d& translation)
{
    m_uiOperation = 0x10;
    m_aChannels = {translation.x, translation.y, translation.z};
}

void XformSample::setMatrix(const M44d& matrix)
{
    m_uiOperation = 0x30;
    m_aChannels.assign(&matrix.x[0][0], &matrix.x[0][0] + 16);
}

V3d XformSample::getTranslation() const
{
    if (m_uiOperation == 0x10)
        return V3d(m_aChannels[0], m_aChannels[1], m_aChannels[2]);
    if (m_uiOperation == 0x30)
        return V3d(m_aChannels[12], m_aChannels[13], m_aChannels[14]);
    return V3d(0.0);
}

M44d XformSample::getMatrix() const
{
    M44d matrix;
    if (m_uiOperation == 0x10)
        matrix.setTranslation(getTranslation());
    else if (m_uiOperation == 0x30)
        std::copy(m_aChannels.begin(), m_aChannels.end(), &matrix.x[0][0]);
    return matrix;
}

OXform::OXform(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling)
{
    MakeSchemaObject<CXformState>(parent, strName, "AbcGeom_Xform_v3", nullptr, ".xform", uiTimeSampling, m_pNode);
    m_pArchive = parent.archive();
    m_schema = OXformSchema(m_pArchive, m_pNode);
}

void OXformSchema::set(const XformSample& sample)
{
    CXformState& state = StateOf<CXformState>(m_pObject);
    CArchiveWriter& archive = *m_pArchive;
    archive.CheckWritable();
    const uint8_t uiOperation = sample.getOperation();
    const std::vector<double>& aChannels = sample.getChannels();
    if (!state.bStarted)
    {
        state.pInherits = AddOwn(archive, state, EPropertyKind::Scalar, ".inherits", "", Util::kBooleanPOD, 1);
        if (uiOperation != 0)
        {
            // The operations are those of the first sample: written once, in the default sampling.
            SPropertyNode* pOps =
                archive.AddProperty(*state.pCompound, EPropertyKind::Scalar, ".ops", "", Util::kUint8POD, 1);
            state.pVals =
                AddOwn(archive, state, EPropertyKind::Scalar, ".vals", "", Util::kFloat64POD, aChannels.size());
            archive.SetSample(*pOps, &uiOperation, 1);
        }
        state.bStarted = true;
        state.uiOperation = uiOperation;
        state.aFirst = aChannels;
        state.aAnimated.assign(aChannels.size(), false);
    }
    else if (uiOperation != state.uiOperation)
        throw Exception("a sample of the transform \"" + state.strObject +
                        "\" holds another operation than its first sample");
    const uint8_t uiInherits = sample.getInheritsXforms() ? 1 : 0;
    archive.SetSample(*state.pInherits, &uiInherits, 1);
    if (state.pVals)
        archive.SetSample(*state.pVals, aChannels.data(), 1);
    for (size_t i = 0; i < aChannels.size(); ++i)
        if (aChannels[i] != state.aFirst[i])
            state.aAnimated[i] = true;
    if (!sample.getInheritsXforms() || !IsIdentity(uiOperation, aChannels))
        state.bNotIdentity = true;
    ++state.uiNumSamples;
}

OFaceSet::OFaceSet(std::shared_ptr<Detail::CArchiveWriter> pArchive, Detail::SObjectNode* pNode)
    : OObject(pArchive, pNode), m_schema(std::move(pArchive), pNode)
{
}

void OFaceSetSchema::set(const Sample& sample)
{
    CFaceSetState& state = StateOf<CFaceSetState>(m_pObject);
    CArchiveWriter& archive = *m_pArchive;
    archive.CheckWritable();
    SetBounds(archive, state, sample.getSelfBounds(), P3fArraySample());
    if (sample.getFaces() || state.uiNumSamples == 0)
        archive.SetSample(*state.pFaces, sample.getFaces().get(), sample.getFaces().size());
    else
        archive.RepeatSample(*state.pFaces);
    ++state.uiNumSamples;
}

void OFaceSetSchema::setFaceExclusivity(FaceSetExclusivity eExclusivity)
{
    CFaceSetState& state = StateOf<CFaceSetState>(m_pObject);
    m_pArchive->CheckWritable();
    state.bExclusivitySet = true;
    state.uiExclusivity = uint32_t(eExclusivity);
}

OPolyMesh::OPolyMesh(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling)
{
    CPolyMeshState& state =
        MakePointBased<CPolyMeshState>(parent, strName, "AbcGeom_PolyMesh_v1", "vtx", uiTimeSampling, m_pNode);
    m_pArchive = parent.archive();
    CArchiveWriter& archive = *m_pArchive;
    state.pFaceIndices = AddOwn(archive, state, EPropertyKind::Array, ".faceIndices", "", Util::kInt32POD, 1);
    state.pFaceCounts = AddOwn(archive, state, EPropertyKind::Array, ".faceCounts", "", Util::kInt32POD, 1);
    m_schema = OPolyMeshSchema(m_pArchive, m_pNode);
}

void OPolyMeshSchema::set(const Sample& sample)
{
    CPolyMeshState& state = StateOf<CPolyMeshState>(m_pObject);
    CArchiveWriter& archive = *m_pArchive;
    archive.CheckWritable();
    if (state.uiNumSamples == 0 && (!sample.getPositions() || !sample.getFaceIndices() || !sample.getFaceCounts()))
        throw Exception("the first sample of the mesh \"" + state.strObject +
                        "\" must hold positions, face indices and face counts");
    // Checked before anything is written, so that a refused sample leaves every part with the same count.
    CheckParamSample<V2fTPTraits>(sample.getUVs(), state.uvs);
    CheckParamSample<N3fTPTraits>(sample.getNormals(), state.normals);
    SetPoints(archive, state, sample.getSelfBounds(), sample.getPositions(), sample.getVelocities());
    SetOrRepeat(archive, state.pFaceIndices, sample.getFaceIndices());
    SetOrRepeat(archive, state.pFaceCounts, sample.getFaceCounts());
    SetLateParam<V2fTPTraits>(m_pArchive, state, state.uvs, "uv", sample.getUVs());
    SetLateParam<N3fTPTraits>(m_pArchive, state, state.normals, "N", sample.getNormals());
    ++state.uiNumSamples;
}

bool OPolyMeshSchema::hasFaceSet(const std::string& strName) const
{
    const CPolyMeshState& state = StateOf<CPolyMeshState>(m_pObject);
    for (const SObjectNode* p : state.aFaceSets)
        if (p->strName == strName)
            return true;
    return false;
}

OFaceSet OPolyMeshSchema::getFaceSet(const std::string& strName) const
{
    const CPolyMeshState& state = StateOf<CPolyMeshState>(m_pObject);
    for (SObjectNode* p : state.aFaceSets)
        if (p->strName == strName)
            return OFaceSet(m_pArchive, p);
    throw Exception("the mesh \"" + state.strObject + "\" has no face set named \"" + strName + "\"");
}

OFaceSet OPolyMeshSchema::createFaceSet(const std::string& strName)
{
    CPolyMeshState& state = StateOf<CPolyMeshState>(m_pObject);
    SObjectNode* pFaceSet = nullptr;
    CFaceSetState& faceSet = MakeSchemaObject<CFaceSetState>(Abc::OObject(m_pArchive, m_pObject), strName,
                                                             "AbcGeom_FaceSet_v1", GEOM_BASE, ".faceset", 0, pFaceSet);
    MakeGeomBase(faceSet, *m_pArchive);
    faceSet.pFaces = AddOwn(*m_pArchive, faceSet, EPropertyKind::Array, ".faces", "", Util::kInt32POD, 1);
    state.aFaceSets.push_back(pFaceSet);
    return OFaceSet(m_pArchive, pFaceSet);
}

OPoints::OPoints(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling)
{
    CPointsState& state =
        MakePointBased<CPointsState>(parent, strName, "AbcGeom_Points_v1", "var", uiTimeSampling, m_pNode);
    m_pArchive = parent.archive();
    state.pIds = AddOwn(*m_pArchive, state, EPropertyKind::Array, ".pointIds", "geoScope=var", Util::kUint64POD, 1);
    m_schema = OPointsSchema(m_pArchive, m_pNode);
}

void OPointsSchema::set(const Sample& sample)
{
    CPointsState& state = StateOf<CPointsState>(m_pObject);
    CArchiveWriter& archive = *m_pArchive;
    archive.CheckWritable();
    if (state.uiNumSamples == 0 && (!sample.getPositions() || !sample.getIds()))
        throw Exception("the first sample of the points \"" + state.strObject + "\" must hold positions and ids");
    CheckParamSample<Float32TPTraits>(sample.getWidths(), state.widths);
    SetPoints(archive, state, sample.getSelfBounds(), sample.getPositions(), sample.getVelocities());
    SetOrRepeat(archive, state.pIds, sample.getIds());
    SetLateParam<Float32TPTraits>(m_pArchive, state, state.widths, ".widths", sample.getWidths());
    ++state.uiNumSamples;
}

OCurves::OCurves(const OObject& parent, const std::string& strName, uint32_t uiTimeSampling)
{
    CCurvesState& state =
        MakePointBased<CCurvesState>(parent, strName, "AbcGeom_Curve_v2", "vtx", uiTimeSampling, m_pNode);
    m_pArchive = parent.archive();
    CArchiveWriter& archive = *m_pArchive;
    state.pNumVertices = AddOwn(archive, state, EPropertyKind::Array, "nVertices", "", Util::kInt32POD, 1);
    state.pBasisAndType = AddOwn(archive, state, EPropertyKind::Scalar, "curveBasisAndType", "", Util::kUint8POD, 4);
    m_schema = OCurvesSchema(m_pArchive, m_pNode);
}

void OCurvesSchema::set(const Sample& sample)
{
    CCurvesState& state = StateOf<CCurvesState>(m_pObject);
    CArchiveWriter& archive = *m_pArchive;
    archive.CheckWritable();
    if (state.uiNumSamples == 0 && (!sample.getPositions() || !sample.getCurvesNumVertices()))
        throw Exception("the first sample of the curves \"" + state.strObject +
                        "\" must hold positions and vertex counts");
    CheckParamSample<Float32TPTraits>(sample.getWidths(), state.widths);
    CheckParamSample<V2fTPTraits>(sample.getUVs(), state.uvs);
    CheckParamSample<N3fTPTraits>(sample.getNormals(), state.normals);
    SetPoints(archive, state, sample.getSelfBounds(), sample.getPositions(), sample.getVelocities());
    SetOrRepeat(archive, state.pNumVertices, sample.getCurvesNumVertices());
    // The basis is stored twice, as the reference writer does.
    const uint8_t aBasisAndType[4] = {sample.getType(), sample.getWrap(), sample.getBasis(), sample.getBasis()};
    archive.SetSample(*state.pBasisAndType, aBasisAndType, 1);
    SetLateParam<Float32TPTraits>(m_pArchive, state, state.widths, "width", sample.getWidths());
    SetLateParam<V2fTPTraits>(m_pArchive, state, state.uvs, "uv", sample.getUVs());
    SetLateParam<N3fTPTraits>(m_pArchive, state, state.normals, "N", sample.getNormals());
    ++state.uiNumSamples;
}
} // namespace AbcGeom

void AbcMaterial::addMaterialAssignment(Abc::OObject object, const std::string& strMaterialPath,
                                        const std::string& strPropertyName)
{
    if (!object.valid())
        throw Exception("an empty object takes no material assignment");
    CArchiveWriter& archive = *object.archive();
    SPropertyNode* p =
        archive.AddProperty(object.node()->properties, EPropertyKind::Scalar, strPropertyName, "", Util::kStringPOD, 1);
    archive.SetStrings(*p, &strMaterialPath, 1);
}
} // namespace Alembic
