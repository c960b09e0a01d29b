#include "AlembicSampleArchive.h"

#include "alembic/AlembicGeom.h"

using namespace Alembic::AbcGeom;

namespace AlembicSampleArchiveDetail
{
const std::vector<V3f> POSITIONS = {V3f(0, 0, 0), V3f(1, 0, 0), V3f(1, 1, 0), V3f(0, 1, 0), V3f(2, 0.5f, 0)};
const std::vector<Alembic::Util::int32_t> FACE_INDICES = {3, 2, 1, 0, 4, 2, 1};
const std::vector<Alembic::Util::int32_t> FACE_COUNTS = {4, 3};
const std::vector<uint32_t> CORNER_VERTICES = {3, 2, 1, 0, 4, 2, 1};

// One float parameter per scope, plain and indexed, with as many values as the scope asks of this mesh.
void AddScopeParameters(OCompoundProperty arb, uint32_t uiTimeSampling)
{
    const struct
    {
            const char* szName;
            GeometryScope eScope;
            size_t nItems;
    } SCOPES[] = {{"con", kConstantScope, 1},
                  {"uni", kUniformScope, 2},
                  {"var", kVaryingScope, 5},
                  {"vtx", kVertexScope, 5},
                  {"fvr", kFacevaryingScope, 7}};
    for (const auto& scope : SCOPES)
    {
        std::vector<float> aValues;
        for (size_t i = 0; i < scope.nItems; ++i)
            aValues.push_back(float(i) + 0.25f);
        OFloatGeomParam plain(arb, std::string("plain_") + scope.szName, false, scope.eScope, 1, uiTimeSampling);
        plain.set(OFloatGeomParam::Sample(aValues, scope.eScope));
        // The indexed twin keeps two values and picks them alternately.
        std::vector<uint32_t> aIndices;
        for (size_t i = 0; i < scope.nItems; ++i)
            aIndices.push_back(uint32_t(i % 2));
        const std::vector<float> aTwo = {10.0f, 20.0f};
        OFloatGeomParam indexed(arb, std::string("indexed_") + scope.szName, true, scope.eScope, 1, uiTimeSampling);
        indexed.set(OFloatGeomParam::Sample(aTwo, aIndices, scope.eScope));
    }
}

void WriteMesh(OObject parent, uint32_t uiTimeSampling)
{
    OPolyMesh mesh(parent, "mesh");
    OPolyMeshSchema& schema = mesh.getSchema();
    schema.setTimeSampling(uiTimeSampling);
    OCompoundProperty arb = schema.getArbGeomParams();

    const std::vector<C3f> aBlendAo = {C3f(0, 1, 0), C3f(0.5f, 0.25f, 0), C3f(1, 1, 0), C3f(0, 0, 0),
                                       C3f(0.75f, 0.5f, 0)};
    OC3fGeomParam blendAo(arb, "blend_ao", true, kFacevaryingScope, 1, uiTimeSampling);
    blendAo.set(OC3fGeomParam::Sample(aBlendAo, CORNER_VERTICES, kFacevaryingScope));

    const std::vector<std::string> aTypes = {"Branch", "Leaf"};
    const std::vector<uint32_t> aPerFace = {1, 0};
    OStringGeomParam geomType(arb, "geom_type", true, kUniformScope, 1, uiTimeSampling);
    geomType.set(OStringGeomParam::Sample(aTypes, aPerFace, kUniformScope));

    const std::vector<uint16_t> aLevels = {1, 65535};
    OUInt16GeomParam level(arb, "hierarchy_level", false, kUniformScope, 1, uiTimeSampling);
    level.set(OUInt16GeomParam::Sample(aLevels, kUniformScope));

    M44f anchor;
    anchor.setTranslation(V3f(1, 2, 3));
    const std::vector<M44f> aAnchors = {M44f(), anchor};
    OM44fGeomParam anchors(arb, "anchor", true, kUniformScope, 1, uiTimeSampling);
    anchors.set(OM44fGeomParam::Sample(aAnchors, aPerFace, kUniformScope));

    const std::vector<std::string> aName = {"tree"};
    OStringGeomParam name(arb, "name", false, kConstantScope, 1, uiTimeSampling);
    name.set(OStringGeomParam::Sample(aName, kConstantScope));

    AddScopeParameters(arb, uiTimeSampling);

    const std::vector<V2f> aUvs = {V2f(0, 0), V2f(1, 0), V2f(1, 1), V2f(0, 1), V2f(0.5f, 0.5f)};
    const std::vector<N3f> aNormals(5, N3f(0, 0, 1));
    const std::vector<V3f> aVelocities(5, V3f(0, 0, 15)); // 0.5 per frame at 30 frames a second
    OPolyMeshSchema::Sample full(POSITIONS, FACE_INDICES, FACE_COUNTS,
                                 OV2fGeomParam::Sample(aUvs, CORNER_VERTICES, kFacevaryingScope),
                                 ON3fGeomParam::Sample(aNormals, CORNER_VERTICES, kFacevaryingScope));
    full.setVelocities(aVelocities);
    schema.set(full);
    for (int i = 1; i < AlembicSampleArchive::MESH_SAMPLES; ++i)
    {
        std::vector<V3f> aMoved = POSITIONS;
        for (V3f& p : aMoved)
            p.z += 0.5f * float(i);
        OPolyMeshSchema::Sample positionsOnly(aMoved);
        positionsOnly.setVelocities(aVelocities);
        schema.set(positionsOnly);
    }

    // Faces 0 and 1 are of the first two materials; the third has none.
    const char* const MATERIALS[3] = {"MatA", "MatB", "MatC"};
    for (int m = 0; m < 3; ++m)
    {
        OFaceSet faceSet = schema.createFaceSet(std::string(MATERIALS[m]) + "SG");
        faceSet.getSchema().setTimeSampling(uiTimeSampling);
        Alembic::AbcMaterial::addMaterialAssignment(faceSet, std::string("/Materials/") + MATERIALS[m]);
        std::vector<Alembic::Util::int32_t> aFaces;
        if (m < 2)
            aFaces.push_back(m);
        faceSet.getSchema().set(OFaceSetSchema::Sample(aFaces));
    }
}
} // namespace AlembicSampleArchiveDetail
using namespace AlembicSampleArchiveDetail;

std::string AlembicSampleArchive::Write(const std::string& strPath)
{
    try
    {
        OArchive archive(Alembic::AbcCoreOgawa::WriteArchive(), strPath, MetaData(), ErrorHandler::kThrowPolicy);
        const uint32_t uiTs = archive.addTimeSampling(TimeSampling(1.0 / 30.0, 0.0));
        OObject top = archive.getTop();

        OXform moved(top, "moved");
        moved.getSchema().setTimeSampling(uiTs);
        for (double dZ : {3.0, 4.0})
        {
            XformSample sample;
            sample.setTranslation(V3d(1, 2, dZ));
            moved.getSchema().set(sample);
        }
        OXform placed(moved, "placed");
        M44d matrix(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1);
        XformSample placedSample;
        placedSample.setMatrix(matrix);
        placed.getSchema().set(placedSample);

        WriteMesh(moved, uiTs);

        OCurves spine(moved, "spine");
        spine.getSchema().setTimeSampling(uiTs);
        const std::vector<V3f> aSpine = {V3f(0, 0, 0), V3f(0, 0, 1), V3f(0, 0.5f, 2), V3f(0, 0.5f, 2)};
        const std::vector<Alembic::Util::int32_t> aCounts = {3};
        const std::vector<float> aWidths = {0.5f, 0.4f, 0.3f, 0.3f};
        OCurvesSchema::Sample curve(aSpine, aCounts, kLinear, kNonPeriodic,
                                    OFloatGeomParam::Sample(aWidths, kVertexScope));
        spine.getSchema().set(curve);

        OPoints points(top, "points");
        const std::vector<V3f> aPoints = {V3f(1, 0, 0), V3f(0, 1, 0), V3f(0, 0, 1)};
        const std::vector<uint64_t> aIds = {0, 1, 2};
        points.getSchema().set(OPointsSchema::Sample(aPoints, aIds));
        OM33fGeomParam transform(points.getSchema().getArbGeomParams(), "transform", false, kVaryingScope, 1, uiTs);
        std::vector<M33f> aTransforms(3);
        aTransforms[1] = M33f(0, 1, 0, -1, 0, 0, 0, 0, 1);
        aTransforms[2] = M33f(2, 0, 0, 0, 2, 0, 0, 0, 2);
        transform.set(OM33fGeomParam::Sample(aTransforms, kVaryingScope));
        archive.finish();
    }
    catch (const Alembic::Util::Exception& e)
    {
        return e.what();
    }
    return std::string();
}
