// The ray caster: states, ray hits with interpolated attributes, point queries, bad indices, threads and
// lifetime of the scene it holds.
#include "forces/RayCast.h"
#include "RayTracingSysApp.h"
#include "TestSkin.h"
#include "assets/MeshRecords.h"
#include "forces/ForceRayHit.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstring>
#include <embree3/rtcore.h>
#include <functional>
#include <limits>
#include <omp.h>
#include <type_traits>

static_assert(std::is_nothrow_move_constructible_v<CRayCast> && std::is_nothrow_move_assignable_v<CRayCast>);
static_assert(std::is_nothrow_move_constructible_v<SMeshLod>, "levels of detail move their casters when lists grow");

namespace
{
// Fills a record with a byte pattern, so a test can tell whether anything was written into it.
template <typename T> T PoisonedRecord()
{
    T record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof(T));
    return record;
}
template <typename T> bool SameRecordBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The closed cube [0, 1]^3: vertex i sits at (i & 1, (i >> 1) & 1, (i >> 2) & 1), two triangles per face.
// Every vertex carries its own attributes: the normal points away from the centre (unit length), the other
// attributes are distinct values that are not unit vectors.
class CRayCastCube : public ::testing::Test
{
    protected:
        CRayCastCube()
        {
            std::vector<OxaVec3> vecPositions;
            for (int i = 0; i < 8; ++i)
                vecPositions.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
            m_cube.SetVertices(vecPositions);
            m_cube.SetIndices({0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5});
            for (int i = 0; i < 8; ++i)
            {
                OxaVec3 vecNormal = vecPositions[i] - OxaVec3(0.5f, 0.5f, 0.5f);
                vecNormal.Normalize();
                SSkinVertex& sVertex = m_cube.Vertex(i);
                sVertex.in_vNormal = OxaVec4(vecNormal, 0.0f);
                sVertex.in_vBinormal = OxaVec4(0.1f * float(i), 2.0f, -1.0f, 0.0f);
                sVertex.in_vTangent = OxaVec3(3.0f, 0.5f * float(i), 0.25f);
                sVertex.in_vTexCoords = OxaVec4(float(i), 10.0f - float(i), 0.0f, 0.0f);
                m_cube.Data(i).vecAux1 = OxaVec2(float(i * i), -float(i));
            }
        }

        // The index triple of the triangle whose first index is uiFirst.
        const uint32_t* Triangle(uint32_t uiFirst) { return m_cube->m_pIndices + uiFirst; }

        CRayTracingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTestSkin m_cube;
};

// Casts one ray and returns whether it hit; the records are those of the last cast.
struct SRayCastProbe
{
        SRayCastHit sHit = PoisonedRecord<SRayCastHit>();
        SSkinVertex sVertex = PoisonedRecord<SSkinVertex>();
        SSkinVertexData sData = PoisonedRecord<SSkinVertexData>();
        bool Cast(const CRayCast& caster, const OxaVec3& vecOrigin, const OxaVec3& vecDirection)
        {
            return caster.CastRay(vecOrigin, vecDirection, sHit, sVertex, &sData);
        }
        bool Untouched() const
        {
            return SameRecordBytes(sHit, PoisonedRecord<SRayCastHit>()) && SameRecordBytes(sVertex, PoisonedRecord<SSkinVertex>()) &&
                   SameRecordBytes(sData, PoisonedRecord<SSkinVertexData>());
        }
};

void ExpectRayPointNear(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

// Runs a point query on the caster's scene with the caster's own query function, as its users do.
void RunPointQuery(const CRayCast& caster, const OxaVec3& vecPoint, float fRadius, void* pRecord)
{
    RTCPointQuery sQuery;
    sQuery.x = vecPoint.x;
    sQuery.y = vecPoint.y;
    sQuery.z = vecPoint.z;
    sQuery.time = 0.0f;
    sQuery.radius = fRadius;
    RTCPointQueryContext sContext;
    rtcInitPointQueryContext(&sContext);
    rtcPointQuery(caster.m_pScene, &sQuery, &sContext, nullptr, pRecord);
}

// A closest-point query on a mode-1 caster.
SClosestPointQuery QueryClosest(const CRayCast& caster, const OxaVec3& vecPoint)
{
    SClosestPointQuery sRecord;
    sRecord.m_pSkin = caster.m_pSkin;
    RunPointQuery(caster, vecPoint, FLT_MAX, &sRecord);
    return sRecord;
}

// A radius query on a mode-2 caster; the first indices come back sorted.
std::vector<uint32_t> QueryRadius(const CRayCast& caster, const OxaVec3& vecCentre, float fRadius)
{
    std::vector<uint32_t> vecFound;
    SRadiusQuery sRecord;
    sRecord.m_pSkin = caster.m_pSkin;
    sRecord.m_vecCentre = vecCentre;
    sRecord.m_fRadius = fRadius;
    sRecord.m_pIndices = &vecFound;
    RunPointQuery(caster, vecCentre, fRadius, &sRecord);
    EXPECT_EQ(sRecord.m_nCount, int32_t(vecFound.size()));
    std::sort(vecFound.begin(), vecFound.end());
    return vecFound;
}

const OxaVec3 c_vecCubeCentre(0.5f, 0.5f, 0.5f);
const OxaVec3 c_vecRayUp(0.0f, 0.0f, 1.0f);
} // namespace

TEST_F(CRayCastCube, CastersThatCannotHitWriteNothing)
{
    CTestSkin noIndices({OxaVec3::Zero, OxaVec3::AxisX, OxaVec3::AxisY}, {});
    // Triangles whose vertex block or data block is missing: the attributes would be read from nowhere.
    CTestSkin noVertices({OxaVec3::Zero, OxaVec3::AxisX, OxaVec3::AxisY}, {0, 1, 2});
    noVertices->m_pVertices = nullptr;
    CTestSkin noData({OxaVec3::Zero, OxaVec3::AxisX, OxaVec3::AxisY}, {0, 1, 2});
    noData->m_pVertexData = nullptr;
    CNeutralSysApp hostWithoutDevice;
    struct SCase
    {
            const char* szName;
            std::function<void(CRayCast&)> fnPrepare;
            uint8_t ucState;
    };
    const std::vector<SCase> vecCases = {
        {"new", [](CRayCast&) {}, 0},
        {"ended", [&](CRayCast& c) { c.Start(m_cube.Get(), 0); c.End(); }, 0},
        {"ended twice", [&](CRayCast& c) { c.Start(m_cube.Get(), 0); c.End(); c.End(); }, 0},
        {"ended unstarted", [](CRayCast& c) { c.End(); c.End(); }, 0},
        {"null skin", [](CRayCast& c) { c.Start(nullptr, 0); }, CRayCast::c_ucStarted},
        {"no indices", [&](CRayCast& c) { c.Start(noIndices.Get(), 0); }, CRayCast::c_ucStarted},
        {"no vertex block", [&](CRayCast& c) { c.Start(noVertices.Get(), 0); }, CRayCast::c_ucStarted},
        {"no data block", [&](CRayCast& c) { c.Start(noData.Get(), 0); }, CRayCast::c_ucStarted},
        {"null skin, then the cube in the same mode", [&](CRayCast& c) { c.Start(nullptr, 0); c.Start(m_cube.Get(), 0); },
         CRayCast::c_ucStarted},
        {"no device",
         [&](CRayCast& c) {
             CSysAppScope scope(hostWithoutDevice);
             c.Start(m_cube.Get(), 0);
         },
         CRayCast::c_ucStarted},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szName);
        m_sysApp.Clear();
        CRayCast caster;
        sCase.fnPrepare(caster);
        EXPECT_TRUE(m_sysApp.GetPrints().empty()) << "nothing to trace is no error";
        EXPECT_EQ(caster.m_ucState.load(), sCase.ucState);
        EXPECT_EQ(caster.IsStarted(), sCase.ucState != 0);
        EXPECT_FALSE(caster.IsReady());
        SRayCastProbe probe;
        EXPECT_FALSE(probe.Cast(caster, c_vecCubeCentre, c_vecRayUp));
        EXPECT_TRUE(probe.Untouched());
        // The mode keeps its old value after a start without geometry.
        EXPECT_EQ(caster.m_nKind.load(), 0);
    }
}

TEST_F(CRayCastCube, StartedCasterKeepsItsSceneUntilEnded)
{
    // Without geometry a second Start in the same mode builds nothing; after End a real skin builds.
    CRayCast caster;
    caster.Start(nullptr, 0);
    const uint32_t uiBuilds = CRayCast::GetBuildCount();
    caster.Start(nullptr, 0);
    EXPECT_EQ(CRayCast::GetBuildCount(), uiBuilds);
    caster.End();
    caster.Start(m_cube.Get(), 0);
    EXPECT_TRUE(caster.IsReady());
    EXPECT_EQ(caster.m_pSkin, m_cube.Get());
    SRayCastProbe probe;
    EXPECT_TRUE(probe.Cast(caster, c_vecCubeCentre, c_vecRayUp));

    // A second Start in the same mode on another skin changes nothing: rays still hit the first one.
    CTestSkin farSquare({OxaVec3(0, 0, 5), OxaVec3(1, 0, 5), OxaVec3(0, 1, 5), OxaVec3(1, 1, 5)}, {0, 1, 2, 1, 3, 2});
    caster.Start(farSquare.Get(), 0);
    ASSERT_TRUE(probe.Cast(caster, OxaVec3(0.25f, 0.25f, -1.0f), c_vecRayUp));
    ExpectRayPointNear(probe.sHit.m_vecPoint, OxaVec3(0.25f, 0.25f, 0.0f));
    EXPECT_EQ(caster.m_pSkin, m_cube.Get());
}

TEST_F(CRayCastCube, RaysHitBothSidesWhateverTheDirectionLength)
{
    CRayCast caster;
    caster.Start(m_cube.Get(), 0);
    struct SCase
    {
            OxaVec3 vecOrigin;
            OxaVec3 vecDirection;
            OxaVec3 vecPoint;
    };
    const SCase aCases[] = {
        {c_vecCubeCentre, c_vecRayUp, OxaVec3(0.5f, 0.5f, 1.0f)},                          // the inside of the top
        {c_vecCubeCentre, OxaVec3(0.0f, 0.0f, 2.0f), OxaVec3(0.5f, 0.5f, 1.0f)},         // a direction of length 2
        {OxaVec3(0.3f, 0.6f, -2.0f), c_vecRayUp, OxaVec3(0.3f, 0.6f, 0.0f)},            // the outside of the bottom
        {OxaVec3(3.0f, 0.2f, 0.7f), OxaVec3(-4.0f, 0.0f, 0.0f), OxaVec3(1.0f, 0.2f, 0.7f)},
    };
    for (const SCase& sCase : aCases)
    {
        SRayCastProbe probe;
        ASSERT_TRUE(probe.Cast(caster, sCase.vecOrigin, sCase.vecDirection));
        ExpectRayPointNear(probe.sHit.m_vecPoint, sCase.vecPoint);
        ExpectRayPointNear(probe.sVertex.in_vPosition.GetXYZ(), sCase.vecPoint);
    }

    // A ray that misses leaves every record as it was.
    SRayCastProbe probe;
    EXPECT_FALSE(probe.Cast(caster, OxaVec3(0.5f, 0.5f, 2.0f), c_vecRayUp));
    EXPECT_TRUE(probe.Untouched());
}

TEST_F(CRayCastCube, HitsInterpolateTheVertexAttributes)
{
    CRayCast caster;
    caster.Start(m_cube.Get(), 0);

    // Mid-triangle: the linear blend of the triangle's three vertices, in index order.
    SRayCastProbe probe;
    ASSERT_TRUE(probe.Cast(caster, c_vecCubeCentre, OxaVec3(0.2f, 0.1f, 0.5f)));
    const SRayCastHit& sHit = probe.sHit;
    ASSERT_EQ(sHit.m_uiFirstIndex % 3, 0u);
    ASSERT_LT(sHit.m_uiFirstIndex, m_cube->m_uiNumIndices);
    const uint32_t* puiCorners = Triangle(sHit.m_uiFirstIndex);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m_cube->m_pVertices[puiCorners[k]].in_vPosition.z, 1.0f) << "a triangle of the top face";
    const float afWeights[3] = {1.0f - sHit.m_fU - sHit.m_fV, sHit.m_fU, sHit.m_fV};
    auto blend = [&](auto fnMember) {
        OxaVec3 vec;
        for (int k = 0; k < 3; ++k)
            vec = vec + fnMember(m_cube.Vertex(puiCorners[k]), m_cube.Data(puiCorners[k])) * afWeights[k];
        return vec;
    };
    ExpectRayPointNear(probe.sVertex.in_vNormal.GetXYZ(),
               blend([](const SSkinVertex& v, const SSkinVertexData&) { return v.in_vNormal.GetXYZ(); }));
    EXPECT_LT(probe.sVertex.in_vNormal.GetXYZ().Length(), 0.99f) << "not renormalised";
    ExpectRayPointNear(probe.sVertex.in_vBinormal.GetXYZ(),
               blend([](const SSkinVertex& v, const SSkinVertexData&) { return v.in_vBinormal.GetXYZ(); }));
    ExpectRayPointNear(probe.sVertex.in_vTangent,
               blend([](const SSkinVertex& v, const SSkinVertexData&) { return v.in_vTangent; }));
    const OxaVec3 vecTexCoords = blend([](const SSkinVertex& v, const SSkinVertexData&) {
        return OxaVec3(v.in_vTexCoords.x, v.in_vTexCoords.y, 0.0f);
    });
    EXPECT_NEAR(probe.sVertex.in_vTexCoords.x, vecTexCoords.x, 1e-5f);
    EXPECT_NEAR(probe.sVertex.in_vTexCoords.y, vecTexCoords.y, 1e-5f);
    const OxaVec3 vecAux1 =
        blend([](const SSkinVertex&, const SSkinVertexData& d) { return OxaVec3(d.vecAux1.x, d.vecAux1.y, 0.0f); });
    EXPECT_NEAR(probe.sData.vecAux1.x, vecAux1.x, 1e-4f);
    EXPECT_NEAR(probe.sData.vecAux1.y, vecAux1.y, 1e-4f);

    // The hit record names the triangle the ray tracer reports (three times its primitive id), with its
    // unnormalised geometric normal.
    RTCRayHit sRayHit{};
    sRayHit.ray.org_x = c_vecCubeCentre.x;
    sRayHit.ray.org_y = c_vecCubeCentre.y;
    sRayHit.ray.org_z = c_vecCubeCentre.z;
    sRayHit.ray.dir_x = 0.2f;
    sRayHit.ray.dir_y = 0.1f;
    sRayHit.ray.dir_z = 0.5f;
    sRayHit.ray.tfar = FLT_MAX;
    sRayHit.ray.mask = 0xFFFFFFFFu;
    sRayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    RTCIntersectContext sContext;
    rtcInitIntersectContext(&sContext);
    rtcIntersect1(caster.m_pScene, &sContext, &sRayHit);
    EXPECT_EQ(sHit.m_uiFirstIndex, 3 * sRayHit.hit.primID);
    EXPECT_EQ(sHit.m_vecNormal, OxaVec3(sRayHit.hit.Ng_x, sRayHit.hit.Ng_y, sRayHit.hit.Ng_z));

    // Only the named members change: the rest of the vertex and of the data record keep the caller's bytes.
    SSkinVertex sExpectedVertex = PoisonedRecord<SSkinVertex>();
    sExpectedVertex.in_vPosition.SetXYZ(probe.sVertex.in_vPosition.GetXYZ());
    sExpectedVertex.in_vNormal.SetXYZ(probe.sVertex.in_vNormal.GetXYZ());
    sExpectedVertex.in_vBinormal.SetXYZ(probe.sVertex.in_vBinormal.GetXYZ());
    sExpectedVertex.in_vTangent = probe.sVertex.in_vTangent;
    sExpectedVertex.in_vTexCoords.x = probe.sVertex.in_vTexCoords.x;
    sExpectedVertex.in_vTexCoords.y = probe.sVertex.in_vTexCoords.y;
    EXPECT_TRUE(SameRecordBytes(probe.sVertex, sExpectedVertex));
    SSkinVertexData sExpectedData = PoisonedRecord<SSkinVertexData>();
    sExpectedData.vecAux1 = probe.sData.vecAux1;
    EXPECT_TRUE(SameRecordBytes(probe.sData, sExpectedData));

    // Exactly on a vertex: that vertex's attributes, unchanged. Vertex 7 is the corner (1, 1, 1).
    for (const OxaVec3& vecOrigin : {c_vecCubeCentre, OxaVec3(2.0f, 2.0f, 2.0f)})
    {
        SRayCastProbe corner;
        ASSERT_TRUE(corner.Cast(caster, vecOrigin, OxaVec3(1.0f, 1.0f, 1.0f) - vecOrigin));
        const SSkinVertex& sCorner = m_cube.Vertex(7);
        ExpectRayPointNear(corner.sVertex.in_vNormal.GetXYZ(), sCorner.in_vNormal.GetXYZ(), 1e-6f);
        ExpectRayPointNear(corner.sVertex.in_vBinormal.GetXYZ(), sCorner.in_vBinormal.GetXYZ(), 1e-6f);
        ExpectRayPointNear(corner.sVertex.in_vTangent, sCorner.in_vTangent, 1e-6f);
        EXPECT_NEAR(corner.sVertex.in_vTexCoords.x, sCorner.in_vTexCoords.x, 1e-5f);
        EXPECT_NEAR(corner.sVertex.in_vTexCoords.y, sCorner.in_vTexCoords.y, 1e-5f);
        EXPECT_NEAR(corner.sData.vecAux1.x, m_cube.Data(7).vecAux1.x, 1e-5f);
    }

    // Without a data record only the vertex is written.
    SRayCastProbe noData;
    EXPECT_TRUE(caster.CastRay(c_vecCubeCentre, c_vecRayUp, noData.sHit, noData.sVertex, nullptr));
}

TEST_F(CRayCastCube, ClosestPointQueriesFindTheNearestPoint)
{
    CRayCast caster;
    caster.Start(m_cube.Get(), 0);
    EXPECT_EQ(QueryClosest(caster, c_vecCubeCentre).m_nPrimId, -1) << "a rays-only caster has no query function";
    const uint32_t uiBuilds = CRayCast::GetBuildCount();
    caster.Start(m_cube.Get(), 1); // another mode rebuilds
    EXPECT_EQ(CRayCast::GetBuildCount(), uiBuilds + 1);
    EXPECT_EQ(caster.m_nKind.load(), 1);
    ASSERT_TRUE(caster.IsReady());

    // From a point on the surface: that point, at distance 0.
    SClosestPointQuery sOn = QueryClosest(caster, OxaVec3(0.5f, 0.25f, 1.0f));
    ASSERT_NE(sOn.m_nPrimId, -1);
    EXPECT_EQ(sOn.m_nGeomId, 0);
    EXPECT_EQ(sOn.m_fDistance, 0.0f);
    ExpectRayPointNear(sOn.m_vecPoint, OxaVec3(0.5f, 0.25f, 1.0f));

    // From outside and from inside: the nearest face, whichever triangle Embree offers first.
    SClosestPointQuery sAbove = QueryClosest(caster, OxaVec3(0.4f, 0.7f, 3.0f));
    EXPECT_FLOAT_EQ(sAbove.m_fDistance, 2.0f);
    ExpectRayPointNear(sAbove.m_vecPoint, OxaVec3(0.4f, 0.7f, 1.0f));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m_cube->m_pVertices[Triangle(3 * uint32_t(sAbove.m_nPrimId))[k]].in_vPosition.z, 1.0f);
    SClosestPointQuery sInside = QueryClosest(caster, OxaVec3(0.5f, 0.9f, 0.5f));
    EXPECT_NEAR(sInside.m_fDistance, 0.1f, 1e-6f);
    ExpectRayPointNear(sInside.m_vecPoint, OxaVec3(0.5f, 1.0f, 0.5f));

    // A query of a bounded radius finds a face only strictly within it, as the radius query does.
    for (const auto& [fRadius, bFound] : {std::pair{2.0f, false}, std::pair{2.001f, true}})
    {
        SClosestPointQuery sBounded;
        sBounded.m_pSkin = caster.m_pSkin;
        RunScenePointQuery(caster.m_pScene, OxaVec3(0.4f, 0.7f, 3.0f), fRadius, &sBounded);
        EXPECT_EQ(sBounded.m_nPrimId != -1, bFound) << fRadius;
    }

    // The closest-point lookup of the nodes runs on the same query.
    OxaVec3 vecClosest;
    uint32_t uiTriangle = 99;
    ASSERT_TRUE(caster.FindClosestPoint(OxaVec3(0.4f, 0.7f, 3.0f), vecClosest, uiTriangle));
    ExpectRayPointNear(vecClosest, OxaVec3(0.4f, 0.7f, 1.0f));
    EXPECT_EQ(int32_t(uiTriangle), sAbove.m_nPrimId);
    caster.Start(m_cube.Get(), 2);
    EXPECT_FALSE(caster.FindClosestPoint(OxaVec3(0.4f, 0.7f, 3.0f), vecClosest, uiTriangle)) << "wrong mode";
}

TEST_F(CRayCastCube, RadiusQueriesCollectTrianglesStrictlyWithin)
{
    // A unit square of two triangles and, apart from it, a third triangle; then two stray indices.
    CTestSkin skin({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(1, 1, 0), OxaVec3(5, 0, 0),
                    OxaVec3(6, 0, 0), OxaVec3(5, 1, 0)},
                   {0, 1, 2, 1, 3, 2, 4, 5, 6});
    CRayCast caster;
    caster.Start(skin.Get(), 2);
    ASSERT_TRUE(caster.IsReady());
    const OxaVec3 vecCentre(0.5f, 0.5f, 0.2f);
    EXPECT_TRUE(QueryRadius(caster, vecCentre, 0.0f).empty());
    EXPECT_TRUE(QueryRadius(caster, vecCentre, 0.2f).empty()) << "exactly at the radius is not within";
    EXPECT_EQ(QueryRadius(caster, vecCentre, 0.5f), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(QueryRadius(caster, vecCentre, 100.0f), (std::vector<uint32_t>{0, 3, 6}));

    // An index count that is not a multiple of three ignores the last one or two indices.
    for (uint32_t uiCount : {7u, 8u})
    {
        SCOPED_TRACE(uiCount);
        CTestSkin cut({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(1, 1, 0)},
                      {0, 1, 2, 1, 3, 2, 0, 1, 3});
        cut->m_uiNumIndices = uiCount;
        CRayCast cutCaster;
        cutCaster.Start(cut.Get(), 2);
        EXPECT_EQ(QueryRadius(cutCaster, OxaVec3(0.5f, 0.5f, 0.0f), 100.0f), (std::vector<uint32_t>{0, 3}));
        SRayCastProbe probe;
        EXPECT_TRUE(probe.Cast(cutCaster, OxaVec3(0.9f, 0.5f, -1.0f), c_vecRayUp));
        EXPECT_EQ(probe.sHit.m_uiFirstIndex, 3u);
    }
}

// A scale or offset from a file can send a ray from no number, infinity or 1e30 (the ray tracer asserts on any
// coordinate beyond about 1.8e18 and ended the program): such a ray misses and writes nothing, through the
// caster and through the force scenes' cast alike; such a point query runs no query.
TEST_F(CRayCastCube, RaysAndQueriesTheRayTracerCannotTakeMiss)
{
    CRayCast caster;
    caster.Start(m_cube.Get(), 1);
    ASSERT_TRUE(caster.IsReady());
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    const OxaVec3 vecBelow(0.5f, 0.5f, -2.0f);
    struct SCase
    {
            const char* szName;
            OxaVec3 vecOrigin;
            OxaVec3 vecDirection;
    };
    const SCase aCases[] = {
        {"origin no number", OxaVec3(0.5f, fNaN, -2.0f), c_vecRayUp},
        {"origin infinite", OxaVec3(0.5f, 0.5f, -fInf), c_vecRayUp},
        {"origin 1e30", OxaVec3(0.5f, 0.5f, -1e30f), c_vecRayUp},
        {"origin 2e18", OxaVec3(2e18f, 0.5f, 0.5f), OxaVec3(-1.0f, 0.0f, 0.0f)},
        {"direction no number", vecBelow, OxaVec3(0.0f, 0.0f, fNaN)},
        {"direction infinite", vecBelow, OxaVec3(0.0f, 0.0f, fInf)},
        {"direction 1e30", vecBelow, OxaVec3(0.0f, 1e-3f, 1e30f)},
        {"direction -FLT_MAX", vecBelow, OxaVec3(-FLT_MAX, 0.0f, 1.0f)},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.szName);
        EXPECT_FALSE(IsTraceableRay(sCase.vecOrigin, sCase.vecDirection));
        SRayCastProbe probe;
        EXPECT_FALSE(probe.Cast(caster, sCase.vecOrigin, sCase.vecDirection));
        EXPECT_TRUE(probe.Untouched());
        SForceRayHit sHit = PoisonedRecord<SForceRayHit>();
        EXPECT_FALSE(IntersectForceScene(caster.m_pScene, sCase.vecOrigin, sCase.vecDirection, sHit));
        EXPECT_TRUE(SameRecordBytes(sHit, PoisonedRecord<SForceRayHit>()));
    }
    // Far but within the limit, and a direction of any traceable length, still hit.
    EXPECT_TRUE(IsTraceableRay(OxaVec3(0.5f, 0.5f, -1e18f), OxaVec3(0.0f, 0.0f, 1e18f)));
    SRayCastProbe probe;
    EXPECT_TRUE(probe.Cast(caster, OxaVec3(0.5f, 0.5f, -1e6f), OxaVec3(0.0f, 0.0f, 1e15f)));
    SForceRayHit sHit;
    EXPECT_TRUE(IntersectForceScene(caster.m_pScene, vecBelow, c_vecRayUp, sHit));

    // Point queries: an untraceable centre, or a radius that is negative or no number, leave the record alone.
    for (const OxaVec3& vecPoint : {OxaVec3(fNaN, 0.5f, 0.5f), OxaVec3(0.5f, fInf, 0.5f), OxaVec3(0.5f, 0.5f, 1e30f)})
    {
        OxaVec3 vecClosest(7.0f, 7.0f, 7.0f);
        uint32_t uiTriangle = 99;
        EXPECT_FALSE(caster.FindClosestPoint(vecPoint, vecClosest, uiTriangle));
        EXPECT_EQ(uiTriangle, 99u);
    }
    for (float fRadius : {fNaN, -1.0f})
    {
        SClosestPointQuery sRecord;
        sRecord.m_pSkin = caster.m_pSkin;
        RunScenePointQuery(caster.m_pScene, c_vecCubeCentre, fRadius, &sRecord);
        EXPECT_EQ(sRecord.m_nPrimId, -1) << fRadius;
    }
    SClosestPointQuery sRecord;
    sRecord.m_pSkin = caster.m_pSkin;
    RunScenePointQuery(caster.m_pScene, c_vecCubeCentre, fInf, &sRecord);
    EXPECT_NE(sRecord.m_nPrimId, -1) << "an unbounded radius finds the nearest face";
}

TEST_F(CRayCastCube, TrianglesNamingMissingVerticesAreLeftOut)
{
    // Triangle 2 names vertex 99 of 7: clamped onto vertex 0 it would span (0, 0)-(5, 0)-(5, 1).
    CTestSkin skin({OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0), OxaVec3(1, 1, 0), OxaVec3(5, 0, 0),
                    OxaVec3(6, 0, 0), OxaVec3(5, 1, 0)},
                   {0, 1, 2, 1, 3, 2, 4, 99, 6, 4, 5, 6});
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        m_sysApp.Clear();
        CRayCast caster;
        caster.Start(skin.Get(), nMode);
        ASSERT_TRUE(caster.IsReady());
        const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
        ASSERT_EQ(vecPrints.size(), 1u);
        EXPECT_EQ(vecPrints[0].rfind("<error>", 0), 0u);
        EXPECT_EQ(skin->m_pIndices[7], 99u) << "the skin's own indices stay as they are";

        SRayCastProbe probe;
        EXPECT_TRUE(probe.Cast(caster, OxaVec3(0.2f, 0.2f, -1.0f), c_vecRayUp));
        EXPECT_TRUE(probe.Cast(caster, OxaVec3(5.2f, 0.3f, -1.0f), c_vecRayUp));
        EXPECT_EQ(probe.sHit.m_uiFirstIndex, 9u);
        SRayCastProbe missed;
        EXPECT_FALSE(missed.Cast(caster, OxaVec3(3.0f, 0.2f, -1.0f), c_vecRayUp));
        if (nMode == 1)
        {
            SClosestPointQuery sRecord = QueryClosest(caster, OxaVec3(3.0f, 0.2f, 0.0f));
            EXPECT_NE(sRecord.m_nPrimId, 2);
            EXPECT_FLOAT_EQ(sRecord.m_fDistance, 2.0f);
        }
        if (nMode == 2)
        {
            EXPECT_EQ(QueryRadius(caster, OxaVec3(3.0f, 0.2f, 0.0f), 100.0f), (std::vector<uint32_t>{0, 3, 9}));
        }
    }
}

// Ending a caster hands every scene and geometry back to the ray tracer, also the geometry of a scene left
// uncommitted for want of triangles, and asks it to release nothing it does not hold.
TEST_F(CRayCastCube, EndingReleasesWhatTheRayTracerGave)
{
    RTCDevice pDevice = m_sysApp.GetEmbreeDevice();
    static std::atomic<int64_t> s_nBytes{0};
    s_nBytes = 0;
    rtcSetDeviceMemoryMonitorFunction(
        pDevice,
        [](void*, ssize_t nBytes, bool) {
            s_nBytes += nBytes;
            return true;
        },
        nullptr);
    CTestSkin noIndices({OxaVec3::Zero, OxaVec3::AxisX, OxaVec3::AxisY}, {});
    for (int nCase = 0; nCase < 4; ++nCase)
    {
        SCOPED_TRACE(nCase);
        rtcGetDeviceError(pDevice);
        rtcGetDeviceError(nullptr);
        {
            CRayCast caster;
            caster.Start(nCase == 0 ? noIndices.Get() : m_cube.Get(), nCase % 3);
            if (nCase != 0)
            {
                EXPECT_GT(s_nBytes.load(), 0);
            }
            if (nCase == 3)
                caster.Start(m_cube.Get(), 1); // another mode ends the first scene
            caster.End();
            EXPECT_EQ(s_nBytes.load(), 0);
        }
        EXPECT_EQ(rtcGetDeviceError(pDevice), RTC_ERROR_NONE);
        EXPECT_EQ(rtcGetDeviceError(nullptr), RTC_ERROR_NONE);
    }
    rtcSetDeviceMemoryMonitorFunction(pDevice, nullptr, nullptr);
}

TEST_F(CRayCastCube, ThreadsStartOnceAndCastAlike)
{
    constexpr int c_nThreads = 8;
    CRayCast caster;
    const uint32_t uiBuilds = CRayCast::GetBuildCount();
    std::vector<SRayCastProbe> vecProbes(c_nThreads);
    std::vector<int> vecHits(c_nThreads, 0);
#pragma omp parallel num_threads(c_nThreads)
    {
        const int nThread = omp_get_thread_num();
        caster.Start(m_cube.Get(), 1);
#pragma omp barrier
        for (int i = 0; i < 200; ++i)
            vecHits[nThread] += vecProbes[nThread].Cast(caster, c_vecCubeCentre, OxaVec3(0.2f, 0.1f, 0.5f)) ? 1 : 0;
    }
    EXPECT_EQ(CRayCast::GetBuildCount(), uiBuilds + 1);
    for (int i = 0; i < c_nThreads; ++i)
    {
        EXPECT_EQ(vecHits[i], 200);
        EXPECT_TRUE(SameRecordBytes(vecProbes[i].sHit, vecProbes[0].sHit));
        EXPECT_TRUE(SameRecordBytes(vecProbes[i].sVertex, vecProbes[0].sVertex));
        EXPECT_TRUE(SameRecordBytes(vecProbes[i].sData, vecProbes[0].sData));
    }

    // Many casters starting, querying and ending at once share the one lock.
    std::vector<CRayCast> vecCasters(4 * c_nThreads);
#pragma omp parallel for num_threads(c_nThreads) schedule(static) // each caster stays on one thread
    for (int i = 0; i < int(vecCasters.size()) * 10; ++i)
    {
        CRayCast& c = vecCasters[size_t(i) / 10];
        c.Start(m_cube.Get(), i % 3);
        OxaVec3 vecClosest;
        uint32_t uiTriangle = 0;
        c.FindClosestPoint(c_vecCubeCentre, vecClosest, uiTriangle);
        if (i % 10 == 9)
            c.End();
    }
}

TEST_F(CRayCastCube, CopiesStartUnstartedAndMovesTakeTheScene)
{
    CRayCast source;
    source.Start(m_cube.Get(), 1);
    {
        CRayCast copy(source);
        EXPECT_FALSE(copy.IsStarted());
        EXPECT_EQ(copy.m_pSkin, m_cube.Get());
        EXPECT_EQ(copy.m_nKind.load(), 0);
        EXPECT_EQ(copy.m_pScene, nullptr);
        copy.Start(copy.m_pSkin, 0);
        EXPECT_TRUE(copy.IsReady());
        EXPECT_NE(copy.m_pScene, source.m_pScene);
    } // the copy releases only its own scene
    SRayCastProbe probe;
    EXPECT_TRUE(probe.Cast(source, c_vecCubeCentre, c_vecRayUp));

    // Assigning a copy ends the started target first.
    CRayCast target;
    target.Start(m_cube.Get(), 2);
    target = source;
    EXPECT_FALSE(target.IsStarted());
    EXPECT_EQ(target.m_nKind.load(), 0);

    // A move hands the scene over; the source is left unstarted.
    RTCSceneTy* pScene = source.m_pScene;
    CRayCast moved(std::move(source));
    EXPECT_TRUE(moved.IsReady());
    EXPECT_EQ(moved.m_pScene, pScene);
    EXPECT_EQ(moved.m_nKind.load(), 1);
    EXPECT_FALSE(source.IsStarted());
    EXPECT_EQ(source.m_pScene, nullptr);
    source.End();
    target.Start(m_cube.Get(), 0);
    target = std::move(moved);
    EXPECT_EQ(target.m_pScene, pScene);
    EXPECT_TRUE(probe.Cast(target, c_vecCubeCentre, c_vecRayUp));

    // Lists of started casters and of levels of detail grow without sharing or losing a scene.
    std::vector<CRayCast> vecCasters;
    std::vector<SMeshLod> vecLods;
    for (int i = 0; i < 9; ++i)
    {
        vecCasters.emplace_back().Start(m_cube.Get(), i % 2);
        vecLods.emplace_back().RayCast.Start(m_cube.Get(), 0);
    }
    vecCasters.insert(vecCasters.begin(), vecCasters.back()); // a copy in front moves every other one
    EXPECT_FALSE(vecCasters.front().IsStarted());
    std::vector<SMeshLod> vecLodCopies = vecLods;
    for (size_t i = 1; i < vecCasters.size(); ++i)
        EXPECT_TRUE(probe.Cast(vecCasters[i], c_vecCubeCentre, c_vecRayUp));
    for (size_t i = 0; i < vecLods.size(); ++i)
    {
        EXPECT_TRUE(vecLods[i].RayCast.IsReady());
        EXPECT_FALSE(vecLodCopies[i].RayCast.IsStarted());
    }
}
