// The queries that growth runs against a Geometry force's mesh: the inside test, the collision answers,
// distances and rays, the occluder hand-over, and the generator geometry that the computation shares with
// the force's scene. All but the geometry hand-over run on OpenMP workers against committed scenes and keep
// their records on the stack.
#include "forces/ForceMeshLod.h"
#include "forces/ForceObject.h"
#include "forces/ForceRayHit.h"

#include "assets/MeshRecords.h"
#include "forces/RayCast.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <embree3/rtcore.h>

namespace
{
bool ForceQueryBoxIsValid(const OxaBox& box)
{
    const OxaVec3& a = box.m_vecMin;
    const OxaVec3& b = box.m_vecMax;
    if (a.x == FLT_MAX || a.y == FLT_MAX || a.z == FLT_MAX || b.x == -FLT_MAX || b.y == -FLT_MAX ||
        b.z == -FLT_MAX)
        return false;
    return a.x <= b.x && a.y <= b.y && a.z <= b.z;
}

// The triangles of the scene's mesh: the parity ray never needs more crossings than twice this.
size_t ForceQueryTriangleCount(const CForceObject& force)
{
    if (force.m_pSceneMesh != nullptr)
        return force.m_pSceneMesh->Lods[0].Indices.size() / 3;
    size_t nTriangles = 0;
    for (const auto& [uiId, sGeometry] : force.m_mapGeneratorGeometries)
        nTriangles += sGeometry.m_uiIndexCount / 3;
    return nTriangles;
}

void ForceQueryReleaseGeometry(RTCScene pScene, uint32_t uiId, SForceGeneratorGeometry& sGeometry)
{
    rtcDetachGeometry(pScene, uiId);
    if (sGeometry.m_hGeometry != nullptr)
        rtcReleaseGeometry(sGeometry.m_hGeometry);
    sGeometry.m_hGeometry = nullptr;
}
} // namespace

bool IntersectForceScene(RTCSceneTy* pScene, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                         SForceRayHit& sHit)
{
    if (pScene == nullptr || !IsTraceableRay(vecOrigin, vecDirection))
        return false;
    RTCIntersectContext sContext;
    rtcInitIntersectContext(&sContext);
    RTCRayHit sRay{};
    sRay.ray.org_x = vecOrigin.x;
    sRay.ray.org_y = vecOrigin.y;
    sRay.ray.org_z = vecOrigin.z;
    sRay.ray.dir_x = vecDirection.x;
    sRay.ray.dir_y = vecDirection.y;
    sRay.ray.dir_z = vecDirection.z;
    sRay.ray.tnear = 0.0f;
    sRay.ray.tfar = FLT_MAX;
    sRay.ray.mask = 0xFFFFFFFFu;
    sRay.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    sRay.hit.primID = RTC_INVALID_GEOMETRY_ID;
    sRay.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(pScene, &sContext, &sRay);
    if (sRay.hit.geomID == RTC_INVALID_GEOMETRY_ID)
        return false;
    sHit.m_fDistance = sRay.ray.tfar;
    sHit.m_uiPrimId = sRay.hit.primID;
    sHit.m_uiGeomId = sRay.hit.geomID;
    sHit.m_uiInstanceId = sRay.hit.instID[0];
    sHit.m_fU = sRay.hit.u;
    sHit.m_fV = sRay.hit.v;
    sHit.m_pHitScene = pScene;
    OxaVec3 vecNormal(sRay.hit.Ng_x, sRay.hit.Ng_y, sRay.hit.Ng_z);
    if (sHit.m_uiInstanceId != RTC_INVALID_GEOMETRY_ID)
    {
        // An instance's hit reports the normal in the instanced mesh's space; its user data carries it out.
        RTCGeometry pInstance = rtcGetGeometryThreadSafe(pScene, sHit.m_uiInstanceId);
        const auto* pUser =
            pInstance != nullptr ? static_cast<const SForceInstanceUserData*>(rtcGetGeometryUserData(pInstance))
                                 : nullptr;
        sHit.m_pHitScene = pUser != nullptr ? pUser->m_pUserScene : nullptr;
        if (pUser != nullptr && pUser->m_pUserFrame != nullptr)
            vecNormal = TransformByMatrix3x3(vecNormal, *pUser->m_pUserFrame);
    }
    if (vecNormal.Length() != 0.0f)
        vecNormal.Normalize();
    sHit.m_vecNormal = vecNormal;
    return true;
}

int CForceObject::CountParityCrossings(const OxaVec3& vecPoint) const
{
    const OxaBox& box = GetBoundingBox();
    float fEps = 0.0f;
    if (ForceQueryBoxIsValid(box))
    {
        const OxaVec3 vecExtent = box.m_vecMax - box.m_vecMin;
        fEps = 0.0001f * std::min({vecExtent.x, vecExtent.y, vecExtent.z});
    }
    const OxaVec3 vecAlong(1.0f, 0.0f, 0.0f);
    // A flat mesh gives eps 0, and far from the origin 0.0001 of a small box is below the float spacing:
    // each step moves at least a little past the hit, and a mesh is crossed at most once per triangle face.
    const size_t nCastLimit = 2 * ForceQueryTriangleCount(*this) + 16;
    OxaVec3 vecOrigin = vecPoint;
    uint32_t uiLastGeom = RTC_INVALID_GEOMETRY_ID;
    uint32_t uiLastPrim = RTC_INVALID_GEOMETRY_ID;
    int nCount = 0;
    for (size_t nCast = 0;; ++nCast)
    {
        if (nCast >= nCastLimit)
            return -1;
        SForceRayHit sHit;
        if (!IntersectForceScene(m_pScene, vecOrigin, vecAlong, sHit))
            break;
        if (sHit.m_uiGeomId == uiLastGeom && sHit.m_uiPrimId == uiLastPrim)
            break;
        ++nCount;
        uiLastGeom = sHit.m_uiGeomId;
        uiLastPrim = sHit.m_uiPrimId;
        const OxaVec3 vecHit = vecOrigin + vecAlong * sHit.m_fDistance;
        const float fStep = std::max(fEps, 1e-5f * (1.0f + vecHit.Length()));
        vecOrigin = vecHit + vecAlong * fStep;
    }
    return nCount;
}

bool CForceObject::IsInside(const OxaVec3& vecPoint)
{
    if (m_nType != eForceGeometry || m_nSource == eMeshSourceGenerators)
        return true;
    if (m_nMeshId == -1)
        return false;
    if (m_pScene == nullptr)
    {
        g_pSysApp->Print("<error>[INTERNAL] Scene not initialized for inside test.\n");
        return false;
    }
    const int nCount = CountParityCrossings(vecPoint);
    return nCount > 0 && (nCount % 2) == 1;
}

bool CForceObject::QueryNearestPoint(const OxaVec3& vecPoint, float fRadius, SForcePointQuery& sResult,
                                     bool bWantExtraVector) const
{
    sResult = SForcePointQuery();
    if (m_pScene == nullptr)
        return false;
    sResult.m_pForce = this;
    sResult.m_fDistance = fRadius;
    sResult.m_bWantExtraVector = bWantExtraVector;
    RunScenePointQuery(m_pScene, vecPoint, fRadius, &sResult);
    return sResult.m_nPrimId != -1 && sResult.m_nGeomId != -1;
}

int CForceObject::TestBlockingHit(const OxaVec3& vecPoint, const OxaVec3& vecDirection, float fStep,
                                  float fClearance) const
{
    SForceRayHit sHit;
    if (!IntersectForceScene(m_pScene, vecPoint, vecDirection, sHit))
        return 0;
    if (sHit.m_fDistance < fClearance || sHit.m_fDistance < fStep)
        return eCollideStop;
    SForcePointQuery sNearest;
    if (QueryNearestPoint(vecPoint + vecDirection * fStep, FLT_MAX, sNearest, false) &&
        sNearest.m_fDistance < fClearance)
        return eCollideStop;
    return 0;
}

int TestCollision(CForceObject* pForce, const OxaVec3& vecPoint, const OxaVec3& vecDirection, int nBehavior,
                  bool& bCollided, bool& bHandled, float fStep, float fClearance)
{
    if (pForce == nullptr || pForce->m_nType != CForceObject::eForceGeometry)
        return 0;
    // Callers take the index from the same entry list; one past it answers no collision.
    if (nBehavior < 0 || nBehavior >= static_cast<int>(pForce->m_vecBehaviors.size()))
        return 0;
    switch (pForce->m_vecBehaviors[static_cast<size_t>(nBehavior)].m_eCollideAction)
    {
    case CForceObject::eCollideNone:
        return 0;
    case CForceObject::eCollideObstruct:
        bHandled = true;
        return 0;
    case CForceObject::eCollidePrune: {
        bHandled = true;
        if (pForce->m_pScene == nullptr)
            return 0;
        SForceRayHit sHit;
        SForcePointQuery sNearest;
        if ((IntersectForceScene(pForce->m_pScene, vecPoint, vecDirection, sHit) && sHit.m_fDistance < fStep) ||
            (pForce->QueryNearestPoint(vecPoint + vecDirection * fStep, FLT_MAX, sNearest, false) &&
             sNearest.m_fDistance < fStep))
        {
            bCollided = true;
            return CForceObject::eCollidePrune;
        }
        return 0;
    }
    case CForceObject::eCollideStop:
        bHandled = true;
        if (pForce->TestBlockingHit(vecPoint, vecDirection, fStep, fClearance) != CForceObject::eCollideStop)
            return 0;
        bCollided = true;
        return CForceObject::eCollideStop;
    case CForceObject::eCollideDestroy:
        if (pForce->TestBlockingHit(vecPoint, vecDirection, fStep, fClearance) != CForceObject::eCollideStop)
            return 0;
        bCollided = true;
        return CForceObject::eCollideDestroy;
    default:
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid collision type.\n", pForce->GetName().c_str());
        return 0;
    }
}

bool CForceObject::QueryMeshDistance(const OxaVec3& vecPoint, const OxaVec3& vecDirection, bool bTwoSided,
                                     OxaVec3* pHit, float fLimit, float fRadius) const
{
    const bool bHasMesh = m_nSource == eMeshSourceGenerators || m_nMeshId != -1;
    if (m_nType != eForceGeometry || !bHasMesh || m_pScene == nullptr)
        return false;
    SForceRayHit sHit;
    if (IntersectForceScene(m_pScene, vecPoint, vecDirection, sHit))
    {
        const OxaVec3 vecHit = vecPoint + vecDirection * sHit.m_fDistance;
        if (pHit != nullptr)
            *pHit = vecHit;
        // A hit on a face turned away from the ray means the point lies behind the surface.
        if ((vecHit - vecPoint).Length() < fLimit && (bTwoSided || Dot(sHit.m_vecNormal, vecDirection) >= 0.0f))
            return true;
    }
    SForcePointQuery sNearest;
    return QueryNearestPoint(vecPoint, FLT_MAX, sNearest, false) && (sNearest.m_vecClosest - vecPoint).Length() < fRadius;
}

bool CForceObject::CastRay(const OxaVec3& vecPoint, const OxaVec3& vecDirection, OxaVec3& vecHit,
                           OxaVec3& vecNormal, float& fDistance) const
{
    if (m_pBoundMesh == nullptr)
        return false;
    const CRayCast& caster = m_pBoundMesh->Lods[0].RayCast;
    if (!caster.IsStarted() || caster.m_pScene == nullptr)
        return false;
    const OxaVec3 vecLocalPoint = TransformPointByMatrix4(vecPoint, m_matMeshInverse);
    const OxaVec3 vecLocalDirection = TransformByMatrix3x3(vecDirection, m_matMeshInverse3);
    SRayCastHit sHit{};
    SSkinVertex sVertex{};
    if (!caster.CastRay(vecLocalPoint, vecLocalDirection, sHit, sVertex, nullptr))
        return false;
    vecHit = TransformPointByMatrix4(sVertex.in_vPosition.GetXYZ(), m_matMesh);
    vecNormal = TransformByMatrix3x3(sVertex.in_vNormal.GetXYZ(), m_matMesh3);
    fDistance = (vecPoint - vecHit).Length();
    return true;
}

void CForceObject::CollectOccluderMeshes(std::vector<CTreeBuffer*>& vecBuffers, std::vector<int>& vecMaterials,
                                         std::vector<bool>& vecFlags, std::vector<OxaMatrix4>& vecMatrices)
{
    if (GetKind() != eForceGeometry)
        return;
    const bool bInclude = m_pIncludeInModel != nullptr && m_pIncludeInModel->GetClampedBool();
    const bool bOccluder = m_pAmbientOccluder != nullptr && m_pAmbientOccluder->GetClampedBool();
    if (!bInclude && !bOccluder)
        return;
    OxaMatrix4 matLocal;
    if (GetMatrix(matLocal) == nullptr)
        matLocal.SetIdentity();
    const int nMaterial = m_pMeshMaterial != nullptr ? m_pMeshMaterial->GetClampedInt() : 0;
    for (const std::unique_ptr<SForceMeshLod>& pRecord : m_vecMeshLods)
    {
        if (pRecord == nullptr || pRecord->m_pBuffer == nullptr || pRecord->m_pBuffer->GetIndexCount() == 0)
            continue;
        vecBuffers.push_back(pRecord->m_pBuffer);
        vecMaterials.push_back(nMaterial);
        vecFlags.push_back(false);
        vecMatrices.push_back(matLocal);
    }
}

void CForceObject::AddNodeGeometry(CNode* pNode)
{
    if (pNode == nullptr || m_pScene == nullptr || m_setSourceGenerators.empty())
        return;
    CGenerator* pGenerator = pNode->GetGenerator();
    if (m_setSourceGenerators.count(pGenerator) == 0)
        return;
    const size_t nBefore = m_mapGeneratorGeometries.size();
    RTCDevice pDevice = g_pSysApp->GetEmbreeDevice();
    std::vector<CSkin*> vecSkins;
    pNode->CollectVertexBufferSkins(0, vecSkins, false);
    for (CSkin* pSkin : vecSkins)
    {
        if (pDevice == nullptr || pSkin == nullptr || pSkin->m_pVertices == nullptr || pSkin->m_pIndices == nullptr ||
            pSkin->m_uiNumVertices == 0 || pSkin->m_uiNumIndices < 3)
            continue;
        RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
        if (pGeometry == nullptr)
            continue;
        const uint32_t uiId = rtcAttachGeometry(m_pScene, pGeometry);
        rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, pSkin->m_pVertices,
                                   offsetof(SSkinVertex, in_vPosition), sizeof(SSkinVertex), pSkin->m_uiNumVertices);
        rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, pSkin->m_pIndices, 0,
                                   3 * sizeof(uint32_t), pSkin->m_uiNumIndices / 3);
        rtcSetGeometryVertexAttributeCount(pGeometry, 3);
        const size_t anOffsets[3] = {offsetof(SSkinVertex, in_vNormal), offsetof(SSkinVertex, in_vBinormal),
                                     offsetof(SSkinVertex, in_vTangent)};
        for (unsigned int uiSlot = 0; uiSlot < 3; ++uiSlot)
            rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, uiSlot, RTC_FORMAT_FLOAT3,
                                       pSkin->m_pVertices, anOffsets[uiSlot], sizeof(SSkinVertex),
                                       pSkin->m_uiNumVertices);
        rtcSetGeometryPointQueryFunction(pGeometry, ForceMeshPointQuery);
        rtcCommitGeometry(pGeometry);
        SForceGeneratorGeometry& sGeometry = m_mapGeneratorGeometries[uiId];
        sGeometry.m_pNode = pNode;
        sGeometry.m_pGenerator = pGenerator;
        sGeometry.m_pVertices = pSkin->m_pVertices;
        sGeometry.m_pIndices = pSkin->m_pIndices;
        sGeometry.m_uiIndexCount = pSkin->m_uiNumIndices / 3 * 3;
        sGeometry.m_uiVertexCount = pSkin->m_uiNumVertices;
        sGeometry.m_hGeometry = pGeometry;
    }
    rtcCommitScene(m_pScene);
    m_setDeliveredGenerators.insert(pGenerator);
    m_bAllSourcesPresent = m_setDeliveredGenerators == m_setSourceGenerators;
    if (m_mapGeneratorGeometries.size() > nBefore && m_pModel != nullptr)
        m_pModel->QueueObjectChange(this);
}

void CForceObject::ReleaseNodeGeometry(const CNode* pNode)
{
    if (m_pScene == nullptr || pNode == nullptr)
        return;
    bool bReleased = false;
    for (auto it = m_mapGeneratorGeometries.begin(); it != m_mapGeneratorGeometries.end();)
    {
        if (it->second.m_pNode != pNode)
        {
            ++it;
            continue;
        }
        ForceQueryReleaseGeometry(m_pScene, it->first, it->second);
        it = m_mapGeneratorGeometries.erase(it);
        bReleased = true;
    }
    if (bReleased)
        rtcCommitScene(m_pScene);
}

void CForceObject::ReleaseGeneratorGeometries()
{
    if (m_pScene != nullptr && !m_mapGeneratorGeometries.empty())
    {
        for (auto& [uiId, sGeometry] : m_mapGeneratorGeometries)
            ForceQueryReleaseGeometry(m_pScene, uiId, sGeometry);
        rtcCommitScene(m_pScene);
    }
    m_mapGeneratorGeometries.clear();
    m_setDeliveredGenerators.clear();
    m_bAllSourcesPresent = m_setSourceGenerators.empty();
}
