#include "RayCast.h"

#include "OxaGeometry.h"
#include "OxaSysApp.h"
#include "Skin.h"

#include <cfloat>
#include <cmath>
#include <embree3/rtcore.h>

namespace
{
struct SClosestPointQuery
{
        RTCScene m_pScene;
        OxaVec3 m_vecClosest;
        uint32_t m_uiTriangle = RTC_INVALID_GEOMETRY_ID;
};

OxaVec3 VertexAt(const float* pfPositions, uint32_t uiVertex)
{
    return OxaVec3(pfPositions[3 * uiVertex], pfPositions[3 * uiVertex + 1], pfPositions[3 * uiVertex + 2]);
}

// Embree offers each candidate triangle: keep it when it is closer than the best so far and shrink the search.
bool ClosestPointCallback(RTCPointQueryFunctionArguments* pArgs)
{
    auto& sQuery = *static_cast<SClosestPointQuery*>(pArgs->userPtr);
    if (pArgs->geomID == RTC_INVALID_GEOMETRY_ID)
        return false;
    RTCGeometry pGeometry = rtcGetGeometry(sQuery.m_pScene, pArgs->geomID);
    const auto* pfPositions = static_cast<const float*>(rtcGetGeometryBufferData(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0));
    const auto* puiIndices =
        static_cast<const uint32_t*>(rtcGetGeometryBufferData(pGeometry, RTC_BUFFER_TYPE_INDEX, 0));
    const uint32_t* puiTriangle = puiIndices + 3 * pArgs->primID;
    const OxaVec3 vecPoint(pArgs->query->x, pArgs->query->y, pArgs->query->z);
    const OxaVec3 vecCandidate =
        ClosestPointOnTriangle(VertexAt(pfPositions, puiTriangle[0]), VertexAt(pfPositions, puiTriangle[1]),
                               VertexAt(pfPositions, puiTriangle[2]), vecPoint);
    const OxaVec3 vecOffset = vecCandidate - vecPoint;
    const float fDistance = std::sqrt(Dot(vecOffset, vecOffset));
    if (!(fDistance < pArgs->query->radius))
        return false;
    pArgs->query->radius = fDistance;
    sQuery.m_vecClosest = vecCandidate;
    sQuery.m_uiTriangle = pArgs->primID;
    return true;
}
} // namespace

CRayCast::~CRayCast()
{
    End();
}

void CRayCast::End()
{
    if (m_pScene)
        rtcReleaseScene(m_pScene);
    m_pScene = nullptr;
    m_ucState = 0;
    m_vecFoundTriangles.clear();
}

void CRayCast::Start(const CSkin* pSkin, int nKind, const char* szName)
{
    if ((m_ucState & c_ucStarted) != 0)
    {
        if (m_nKind == nKind)
            return;
        End();
    }
    RTCDevice pDevice = g_pSysApp != nullptr ? g_pSysApp->GetEmbreeDevice() : nullptr;
    if (pDevice == nullptr || pSkin == nullptr)
        return;
    const uint32_t uiTriangles = pSkin->m_pIndices != nullptr ? pSkin->m_uiNumIndices / 3 : 0;
    const uint32_t uiVertices = pSkin->m_pVertices != nullptr ? pSkin->m_uiNumVertices : 0;
#pragma omp critical(RayCastScene)
    {
        m_pScene = rtcNewScene(pDevice);
        if (uiTriangles > 0 && uiVertices > 0)
        {
            RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
            auto* pfPositions = static_cast<float*>(rtcSetNewGeometryBuffer(
                pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), uiVertices));
            for (uint32_t i = 0; i < uiVertices; ++i)
            {
                const OxaVec4& vec = pSkin->m_pVertices[i].in_vPosition;
                pfPositions[3 * i] = vec.x;
                pfPositions[3 * i + 1] = vec.y;
                pfPositions[3 * i + 2] = vec.z;
            }
            auto* puiIndices = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(
                pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(uint32_t), uiTriangles));
            // An index beyond the vertices would make Embree read outside the copy: such triangles are degenerated
            // onto vertex 0.
            for (uint32_t i = 0; i < 3 * uiTriangles; ++i)
                puiIndices[i] = pSkin->m_pIndices[i] < uiVertices ? pSkin->m_pIndices[i] : 0;
            rtcCommitGeometry(pGeometry);
            rtcAttachGeometry(m_pScene, pGeometry);
            rtcReleaseGeometry(pGeometry);
        }
        rtcCommitScene(m_pScene);
    }
    m_nKind = nKind;
    m_ucState = c_ucStarted;
    if (uiTriangles > 0 && uiVertices > 0)
        m_ucState |= c_ucHoldsGeometry;
}

bool CRayCast::FindClosestPoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, uint32_t& uiTriangle) const
{
    if (!IsReady() || m_pScene == nullptr)
        return false;
    RTCPointQuery sQuery{};
    sQuery.x = vecPoint.x;
    sQuery.y = vecPoint.y;
    sQuery.z = vecPoint.z;
    sQuery.time = 0.0f;
    sQuery.radius = FLT_MAX;
    RTCPointQueryContext sContext;
    rtcInitPointQueryContext(&sContext);
    SClosestPointQuery sResult{m_pScene, OxaVec3(0.0f, 0.0f, 0.0f)};
    rtcPointQuery(m_pScene, &sQuery, &sContext, ClosestPointCallback, &sResult);
    if (sResult.m_uiTriangle == RTC_INVALID_GEOMETRY_ID)
        return false;
    vecClosest = sResult.m_vecClosest;
    uiTriangle = sResult.m_uiTriangle;
    return true;
}
