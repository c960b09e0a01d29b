/*
 * Builds an Embree scene over a skin's own vertex and index arrays and answers ray casts,
 * closest-point queries and radius queries against it. A caster is built under the RayCastScene
 * lock and publishes its state bits last, which lets casts and queries run without the lock. Point
 * queries go through the callback attached at build time, which measures distances on the skin and
 * writes into the caller's record. The triangle number links scene and skin: triangle n starts at
 * index 3n in both. The skin's arrays must therefore stay in place and unchanged from Start until
 * End.
 */
#include "forces/RayCast.h"

#include "nodes/core/Skin.h"
#include "oxacommon/OxaGeometry.h"
#include "oxacommon/OxaSysApp.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <embree3/rtcore.h>

// Atomic although it is raised only under the lock, because GetBuildCount reads it without one.
std::atomic<uint32_t> CRayCast::s_uiBuildCount{0};

namespace
{
// The five interpolated attributes: slots 0 to 3 from the render vertex, slot 4 from the per-vertex data record.
constexpr unsigned int c_uiRayCastAttributeCount = 5;
constexpr unsigned int c_uiRayCastDataSlot = 4;
// Describes one slot: where the attribute lies within its record, and its width, given once as
// Embree's format and once as the float count for interpolation. The two widths must agree, or
// CastRay would write too few or too many floats.
struct SRayCastAttribute
{
        size_t m_uiOffset;
        RTCFormat m_eFormat;
        unsigned int m_uiValues;
};
// The order is the slot number. BuildScene binds the buffers and CastRay lists its destinations in
// this same order, so a change here needs the same change there.
constexpr SRayCastAttribute c_aRayCastAttributes[c_uiRayCastAttributeCount] = {
    {offsetof(SSkinVertex, in_vNormal), RTC_FORMAT_FLOAT3, 3},
    {offsetof(SSkinVertex, in_vBinormal), RTC_FORMAT_FLOAT3, 3},
    {offsetof(SSkinVertex, in_vTangent), RTC_FORMAT_FLOAT3, 3},
    {offsetof(SSkinVertex, in_vTexCoords), RTC_FORMAT_FLOAT2, 2},
    {offsetof(SSkinVertexData, vecAux1), RTC_FORMAT_FLOAT2, 2},
};
// The ray tracer reads the last item of a shared buffer with one 16-byte load.
static_assert(offsetof(SSkinVertex, in_vPosition) + 16 <= sizeof(SSkinVertex) &&
                  offsetof(SSkinVertex, in_vTexCoords) + 16 <= sizeof(SSkinVertex) &&
                  offsetof(SSkinVertexData, vecAux1) + 16 <= sizeof(SSkinVertexData),
              "every shared member lies at least 16 bytes before its record's end");

// The point of triangle t (its first index) nearest to vecFrom and its distance, scaled as the query asks. False
// when the triangle lies beyond the index count or names a vertex the skin does not have.
bool RayCastNearestOnTriangle(const RTCPointQueryFunctionArguments& args, const CSkin& skin, const OxaVec3& vecFrom,
                              OxaVec3& vecNearest, float& fDistance)
{
    // Widened to 64 bits so that three times a large triangle number cannot wrap and pass the test
    // below. With 7 indices, triangle 1 ends at index 5 and passes; triangle 2 would end at 8 and
    // is refused.
    const uint64_t uiFirst = 3ull * args.primID;
    if (uiFirst + 2 >= skin.m_uiNumIndices)
        return false;
    const uint32_t* puiTriangle = skin.m_pIndices + uiFirst;
    // Reads the skin's own indices, not the scene's. A bad triangle that BuildScene collapsed onto
    // vertex 0 is thus still recognised here and never reported as a hit on that vertex.
    if (puiTriangle[0] >= skin.m_uiNumVertices || puiTriangle[1] >= skin.m_uiNumVertices ||
        puiTriangle[2] >= skin.m_uiNumVertices)
        return false;
    vecNearest = ClosestPointOnTriangle(skin.m_pVertices[puiTriangle[0]].in_vPosition.GetXYZ(),
                                        skin.m_pVertices[puiTriangle[1]].in_vPosition.GetXYZ(),
                                        skin.m_pVertices[puiTriangle[2]].in_vPosition.GetXYZ(), vecFrom);
    fDistance = (vecFrom - vecNearest).Length() / args.similarityScale;
    return true;
}

// Counts the triangles that name a vertex beyond the skin's vertices.
uint32_t RayCastCountBadTriangles(const CSkin& skin, uint32_t uiTriangles)
{
    uint32_t uiBad = 0;
    for (uint32_t i = 0; i < uiTriangles; ++i)
    {
        // The product is formed in size_t, since three times a 32-bit counter could wrap.
        const uint32_t* puiTriangle = skin.m_pIndices + 3 * size_t(i);
        if (puiTriangle[0] >= skin.m_uiNumVertices || puiTriangle[1] >= skin.m_uiNumVertices ||
            puiTriangle[2] >= skin.m_uiNumVertices)
            ++uiBad;
    }
    return uiBad;
}
} // namespace

bool ClosestPointCallback(RTCPointQueryFunctionArguments* pArgs)
{
    // The cast is unchecked: whoever queries a mode 1 scene must pass an SClosestPointQuery.
    auto* pRecord = static_cast<SClosestPointQuery*>(pArgs->userPtr);
    if (pArgs->geomID == RTC_INVALID_GEOMETRY_ID || pRecord == nullptr || pRecord->m_pSkin == nullptr)
        return false;
    const OxaVec3 vecQuery(pArgs->query->x, pArgs->query->y, pArgs->query->z);
    OxaVec3 vecNearest;
    float fDistance = 0.0f;
    if (!RayCastNearestOnTriangle(*pArgs, *pRecord->m_pSkin, vecQuery, vecNearest, fDistance))
        return false;
    // A strict comparison, so of two equally near triangles the first one visited stays in the
    // record. Written as a negation, it also turns away a distance that is NaN.
    if (!(pArgs->query->radius > fDistance))
        return false;
    pRecord->m_vecPoint = vecNearest;
    pRecord->m_fDistance = fDistance;
    pRecord->m_nPrimId = static_cast<int32_t>(pArgs->primID);
    pRecord->m_nGeomId = static_cast<int32_t>(pArgs->geomID);
    // Only nearer triangles are visited from now on, so the record ends with the nearest point of the mesh.
    pArgs->query->radius = fDistance;
    // True tells Embree that the query radius changed, so that it narrows the rest of its
    // traversal.
    return true;
}

bool RadiusCollectCallback(RTCPointQueryFunctionArguments* pArgs)
{
    auto* pRecord = static_cast<SRadiusQuery*>(pArgs->userPtr);
    if (pArgs->geomID == RTC_INVALID_GEOMETRY_ID || pRecord == nullptr || pRecord->m_pSkin == nullptr)
        return false;
    OxaVec3 vecNearest;
    float fDistance = 0.0f;
    // Measures from the record's centre, not from the query's position; the two must agree,
    // because Embree picks the candidate triangles by the query's position and radius.
    if (!RayCastNearestOnTriangle(*pArgs, *pRecord->m_pSkin, pRecord->m_vecCentre, vecNearest, fDistance))
        return false;
    // A triangle exactly at the radius is left out: with radius 2, a distance of 2 is refused and
    // 1.9 is kept.
    if (!(pRecord->m_fRadius > fDistance))
        return false;
    // Without a list the triangles are still counted. With one, triangle 7 appends 21, the
    // position of its first index; the list is appended to and never cleared here.
    if (pRecord->m_pIndices != nullptr)
        pRecord->m_pIndices->push_back(3 * pArgs->primID);
    pRecord->m_nPrimId = static_cast<int32_t>(pArgs->primID);
    pRecord->m_nGeomId = static_cast<int32_t>(pArgs->geomID);
    ++pRecord->m_nCount;
    return true;
}

// The handles, mode and state take their member defaults, so two casters never release the same
// scene.
CRayCast::CRayCast(const CRayCast& other) noexcept : m_pSkin(other.m_pSkin)
{
}

CRayCast& CRayCast::operator=(const CRayCast& other) noexcept
{
    if (this != &other)
    {
        // Comes before the skin changes, because the old scene still refers to the old skin's
        // arrays.
        End();
        m_pSkin = other.m_pSkin;
        // End keeps the mode, so it is reset here to match a copy-constructed caster.
        m_nKind.store(0, std::memory_order_relaxed);
    }
    return *this;
}

CRayCast::CRayCast(CRayCast&& other) noexcept
    : m_pScene(other.m_pScene), m_pGeometry(other.m_pGeometry), m_pSkin(other.m_pSkin),
      m_nKind(other.m_nKind.load(std::memory_order_relaxed)), m_ucState(other.m_ucState.load(std::memory_order_acquire))
{
    // With null handles and a cleared state the source's destructor releases nothing. The move
    // takes no lock, so no other thread may be using either caster meanwhile.
    other.m_pScene = nullptr;
    other.m_pGeometry = nullptr;
    other.m_ucState.store(0, std::memory_order_release);
}

CRayCast& CRayCast::operator=(CRayCast&& other) noexcept
{
    if (this != &other)
    {
        // Gives up this caster's own scene first; overwriting the handles would leak it.
        End();
        m_pScene = other.m_pScene;
        m_pGeometry = other.m_pGeometry;
        m_pSkin = other.m_pSkin;
        m_nKind.store(other.m_nKind.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_ucState.store(other.m_ucState.load(std::memory_order_acquire), std::memory_order_release);
        other.m_pScene = nullptr;
        other.m_pGeometry = nullptr;
        other.m_ucState.store(0, std::memory_order_release);
    }
    return *this;
}

CRayCast::~CRayCast()
{
    End();
}

void CRayCast::Start(const CSkin* pSkin, int nMode)
{
    // The quick way out for repeated calls, taken without the lock.
    if (IsStarted() && m_nKind.load(std::memory_order_relaxed) == nMode)
        return;
    // The mode is compared again under the lock: another thread may have built the caster in this mode since.
#pragma omp critical(RayCastScene)
    {
        if (IsStarted() && m_nKind.load(std::memory_order_relaxed) != nMode)
        {
            // Releases directly instead of calling End, which enters the same named critical
            // section and would deadlock. No cast or query may be running on this caster while its
            // mode changes, since the scene goes away here.
            ReleaseHandles();
            m_ucState.store(0, std::memory_order_release);
        }
        // True for a new caster and for one just released above; false when another thread
        // finished the same build while this one waited.
        if (!IsStarted())
            BuildScene(pSkin, nMode);
    }
}

void CRayCast::End()
{
    if (!IsStarted())
        return;
#pragma omp critical(RayCastScene)
    {
        // Tested again because two threads can both pass the check above; the second one finds the
        // bit cleared and releases nothing.
        if (IsStarted())
        {
            ReleaseHandles();
            m_ucState.store(0, std::memory_order_release);
        }
    }
}

void CRayCast::ReleaseHandles()
{
    // After a complete build this handle is already null, and releasing the scene frees the
    // geometry with it. It is still set when the build stopped early.
    if (m_pGeometry != nullptr)
        rtcReleaseGeometry(m_pGeometry);
    m_pGeometry = nullptr;
    if (m_pScene != nullptr)
        rtcReleaseScene(m_pScene);
    m_pScene = nullptr;
}

// Every way out stores the started bit, but only the last one adds the geometry bit. A caster
// whose build stopped early therefore counts as started while IsReady stays false, so casts and
// closest-point queries on it answer false.
void CRayCast::BuildScene(const CSkin* pSkin, int nMode)
{
    m_pSkin = pSkin;
    RTCDevice pDevice = g_pSysApp->GetEmbreeDevice();
    if (pDevice == nullptr)
    {
        m_ucState.store(c_ucStarted, std::memory_order_release);
        return;
    }
    rtcGetDeviceError(pDevice); // forget an error of earlier work on this thread
    m_pScene = rtcNewScene(pDevice);
    m_pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
    // Counted as soon as the scene exists, so a build that fails further down is included.
    if (m_pScene != nullptr)
        s_uiBuildCount.fetch_add(1, std::memory_order_relaxed);
    if (m_pScene == nullptr || m_pGeometry == nullptr)
    {
        g_pSysApp->Print("<error>Ray caster - the ray tracer could not make a scene (error %d).\n",
                         int(rtcGetDeviceError(pDevice)));
        ReleaseHandles();
        m_ucState.store(c_ucStarted, std::memory_order_release);
        return;
    }
    rtcSetSceneBuildQuality(m_pScene, RTC_BUILD_QUALITY_MEDIUM);
    rtcSetSceneFlags(m_pScene, RTC_SCENE_FLAG_NONE);
    rtcAttachGeometry(m_pScene, m_pGeometry);

    // Without triangles the scene stays uncommitted, holding its geometry until End.
    if (pSkin == nullptr || pSkin->m_uiNumIndices == 0 || pSkin->m_pIndices == nullptr ||
        pSkin->m_pVertices == nullptr || pSkin->m_pVertexData == nullptr || pSkin->m_uiNumVertices == 0)
    {
        m_ucState.store(c_ucStarted, std::memory_order_release);
        return;
    }

    // Whole triangles only: 7 indices give 2 triangles and the last index is ignored.
    const uint32_t uiTriangles = pSkin->m_uiNumIndices / 3;
    // Embree steps through the skin's vertices by the size of the full record and reads just the
    // position from each; nothing is copied.
    rtcSetSharedGeometryBuffer(m_pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, pSkin->m_pVertices,
                               offsetof(SSkinVertex, in_vPosition), sizeof(SSkinVertex), pSkin->m_uiNumVertices);
    // Meshes read from files can name vertices the skin does not have; the ray tracer would read past the
    // vertices. Such a skin gets a private index list in which the bad triangles collapse onto vertex 0.
    const uint32_t uiBadTriangles = RayCastCountBadTriangles(*pSkin, uiTriangles);
    if (uiBadTriangles == 0)
    {
        rtcSetSharedGeometryBuffer(m_pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, pSkin->m_pIndices, 0,
                                   3 * sizeof(uint32_t), uiTriangles);
    }
    else
    {
        g_pSysApp->Print("<error>Ray caster - %u of %u triangles name vertices beyond the %u of the mesh; rays and "
                         "point queries ignore them.\n",
                         uiBadTriangles, uiTriangles, pSkin->m_uiNumVertices);
        // This buffer belongs to the geometry and is freed with it. If it cannot be allocated, the
        // filling is skipped and the error check after the commit reports the failure.
        auto* puiIndices = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(
            m_pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), uiTriangles));
        if (puiIndices != nullptr)
        {
            for (size_t i = 0; i < 3 * size_t(uiTriangles); i += 3)
            {
                const uint32_t* puiSource = pSkin->m_pIndices + i;
                const bool bInRange = puiSource[0] < pSkin->m_uiNumVertices &&
                                      puiSource[1] < pSkin->m_uiNumVertices && puiSource[2] < pSkin->m_uiNumVertices;
                // A bad triangle is overwritten, not dropped, so that later triangles keep their
                // numbers. With 100 vertices, the triangle 5, 7, 100 becomes 0, 0, 0, which has no
                // area for a ray to hit.
                for (size_t k = 0; k < 3; ++k)
                    puiIndices[i + k] = bInRange ? puiSource[k] : 0;
            }
        }
    }
    // The slots must exist before buffers can be bound to them.
    rtcSetGeometryVertexAttributeCount(m_pGeometry, c_uiRayCastAttributeCount);
    for (unsigned int uiSlot = 0; uiSlot < c_uiRayCastAttributeCount; ++uiSlot)
    {
        const SRayCastAttribute& attribute = c_aRayCastAttributes[uiSlot];
        // The last slot reads from the vertex data array, which has its own record size; the
        // others read from the render vertices.
        const bool bData = uiSlot == c_uiRayCastDataSlot;
        rtcSetSharedGeometryBuffer(m_pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, uiSlot, attribute.m_eFormat,
                                   bData ? static_cast<const void*>(pSkin->m_pVertexData) : pSkin->m_pVertices,
                                   attribute.m_uiOffset, bData ? sizeof(SSkinVertexData) : sizeof(SSkinVertex),
                                   pSkin->m_uiNumVertices);
    }
    // The mode decides which record type a query must pass. Mode 0 attaches no function and so
    // serves rays only.
    if (nMode == 1)
        rtcSetGeometryPointQueryFunction(m_pGeometry, ClosestPointCallback);
    else if (nMode == 2)
        rtcSetGeometryPointQueryFunction(m_pGeometry, RadiusCollectCallback);

    // Stored before the state bits are released, so a thread that sees the started bit also reads
    // this mode.
    m_nKind.store(nMode, std::memory_order_relaxed);
    // The geometry is committed first because the scene's build works from committed geometry.
    rtcCommitGeometry(m_pGeometry);
    rtcCommitScene(m_pScene);
    rtcReleaseGeometry(m_pGeometry); // the scene keeps its own reference
    m_pGeometry = nullptr;
    // Embree keeps the first error until it is asked, so this one check covers all the calls since
    // the error was cleared at the start of the build.
    const RTCError eError = rtcGetDeviceError(pDevice);
    if (eError != RTC_ERROR_NONE)
    {
        g_pSysApp->Print("<error>Ray caster - the ray tracer could not build the scene of a mesh of %u triangles "
                         "(error %d).\n",
                         uiTriangles, int(eError));
        ReleaseHandles();
        m_ucState.store(c_ucStarted, std::memory_order_release);
        return;
    }
    // Published last: a thread that sees the started bit sees a committed scene.
    m_ucState.store(c_ucStarted | c_ucHoldsGeometry, std::memory_order_release);
}

bool IsTraceablePoint(const OxaVec3& vecPoint)
{
    // Written so that NaN fails every comparison.
    const auto inLimit = [](float f) { return std::fabs(f) <= c_fTraceableCoordinateLimit; };
    // Infinite values fail as well, while a coordinate of exactly the limit passes.
    return inLimit(vecPoint.x) && inLimit(vecPoint.y) && inLimit(vecPoint.z);
}

bool IsTraceableRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection)
{
    return IsTraceablePoint(vecOrigin) && IsTraceablePoint(vecDirection);
}

bool CRayCast::CastRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SRayCastHit& sHit, SSkinVertex& sVertex,
                       SSkinVertexData* pData) const
{
    // Besides refusing unbuilt casters, IsReady loads the state with acquire order, which makes
    // the scene pointer and the committed scene visible to this thread.
    if (!IsReady() || !IsTraceableRay(vecOrigin, vecDirection))
        return false;
    RTCRayHit sRayHit;
    sRayHit.ray.org_x = vecOrigin.x;
    sRayHit.ray.org_y = vecOrigin.y;
    sRayHit.ray.org_z = vecOrigin.z;
    // Nothing behind the origin is hit.
    sRayHit.ray.tnear = 0.0f;
    sRayHit.ray.dir_x = vecDirection.x;
    sRayHit.ray.dir_y = vecDirection.y;
    sRayHit.ray.dir_z = vecDirection.z;
    sRayHit.ray.time = 0.0f;
    sRayHit.ray.tfar = FLT_MAX;
    sRayHit.ray.mask = 0xFFFFFFFFu; // every geometry, should the library be built with ray masks
    sRayHit.ray.id = 0;
    sRayHit.ray.flags = 0;
    // Embree writes the hit only when it finds one, so this value surviving the call is what marks
    // a miss.
    sRayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    sRayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    RTCIntersectContext sContext;
    rtcInitIntersectContext(&sContext);
    rtcIntersect1(m_pScene, &sContext, &sRayHit);
    if (sRayHit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return false;

    // The distance is counted in lengths of the direction vector. With direction (0, 0, 2) and a
    // surface 10 units ahead it is 5, and 5 × 2 leads back to 10.
    const float fT = sRayHit.ray.tfar;
    sHit.m_vecPoint = OxaVec3(vecOrigin.x + fT * vecDirection.x, vecOrigin.y + fT * vecDirection.y,
                              vecOrigin.z + fT * vecDirection.z);
    sHit.m_vecNormal = OxaVec3(sRayHit.hit.Ng_x, sRayHit.hit.Ng_y, sRayHit.hit.Ng_z);
    sHit.m_uiFirstIndex = 3 * sRayHit.hit.primID;
    // The weights of the triangle's second and third vertex; the first gets the remainder. With u
    // 0.25 and v 0.5, the first vertex weighs 0.25.
    sHit.m_fU = sRayHit.hit.u;
    sHit.m_fV = sRayHit.hit.v;

    // Interpolated as they are: callers that need unit vectors normalise them.
    RTCGeometry pGeometry = rtcGetGeometry(m_pScene, sRayHit.hit.geomID);
    // One destination for each slot, in table order; a null entry is skipped. Each points at x,
    // and the interpolation writes the remaining components straight behind it.
    float* apfDestinations[c_uiRayCastAttributeCount] = {&sVertex.in_vNormal.x, &sVertex.in_vBinormal.x,
                                                         &sVertex.in_vTangent.x, &sVertex.in_vTexCoords.x,
                                                         pData != nullptr ? &pData->vecAux1.x : nullptr};
    sVertex.in_vPosition.SetXYZ(sHit.m_vecPoint);
    for (unsigned int uiSlot = 0; uiSlot < c_uiRayCastAttributeCount; ++uiSlot)
    {
        if (apfDestinations[uiSlot] != nullptr)
            rtcInterpolate0(pGeometry, sRayHit.hit.primID, sRayHit.hit.u, sRayHit.hit.v,
                            RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, uiSlot, apfDestinations[uiSlot],
                            c_aRayCastAttributes[uiSlot].m_uiValues);
    }
    return true;
}

void RunScenePointQuery(RTCSceneTy* pScene, const OxaVec3& vecPoint, float fRadius, void* pUserRecord)
{
    if (pScene == nullptr || !IsTraceablePoint(vecPoint) || !(fRadius >= 0.0f))
        return;
    RTCPointQuery sQuery;
    sQuery.x = vecPoint.x;
    sQuery.y = vecPoint.y;
    sQuery.z = vecPoint.z;
    sQuery.time = 0.0f;
    sQuery.radius = fRadius;
    RTCPointQueryContext sContext;
    rtcInitPointQueryContext(&sContext);
    // The null function argument leaves the work to the function attached to the geometry. The
    // call returns when the traversal is finished, so the record may live on the caller's stack.
    rtcPointQuery(pScene, &sQuery, &sContext, nullptr, pUserRecord);
}

bool CRayCast::FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiTriangle) const
{
    // The geometry's own query function reads the user record: only the closest-point mode reads this one.
    if (!IsReady() || m_nKind.load(std::memory_order_relaxed) != 1)
        return false;
    SClosestPointQuery sRecord;
    // Must be the skin the scene was built on, because the callback looks up the triangle's
    // corners in it by number.
    sRecord.m_pSkin = m_pSkin;
    RunScenePointQuery(m_pScene, vecPoint, FLT_MAX, &sRecord);
    // The ids keep their initial -1 when the point was refused or no triangle was accepted; the
    // outputs then stay untouched.
    if (sRecord.m_nPrimId == -1 || sRecord.m_nGeomId == -1)
        return false;
    vecClosest = sRecord.m_vecPoint;
    // This is the triangle's number, unlike the index position that CastRay reports: triangle 7
    // uses indices 21 to 23.
    uiTriangle = static_cast<uint32_t>(sRecord.m_nPrimId);
    return true;
}
