// The obstruction search: a branch step that meets an obstructing Geometry force bends around it, follows
// its surface with noise, may bounce off, and gives up when bent past the limit. The search reads only the
// committed superscene and the forces' scenes; it changes the direction, its output flags and the context's
// bounce state.
#include "forces/ForceObject.h"
#include "forces/ForceRayHit.h"
#include "forces/ObstructionContext.h"

#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <embree3/rtcore.h>

// How many deflection iterations and push-out passes the searches of this thread have run; only tests read
// them, to see that a search stays inside its bounds.
thread_local int g_nObstructionIterations = 0;
thread_local int g_nObstructionPushOutPasses = 0;

namespace
{
OxaVec3 ObstructionNormalized(const OxaVec3& v)
{
    return v.Length() != 0.0f ? v.Normalized() : v;
}

// Casts through the scene, passing faces turned away from the ray when asked. The origin moves just past
// each passed face, by at least the float spacing there, and a ray passes at most a bounded number of them.
bool ObstructionCast(RTCSceneTy* pScene, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                     bool bSkipBackfaces, SForceRayHit& sHit, OxaVec3& vecHit)
{
    constexpr int c_nMaxPassedFaces = 4096;
    OxaVec3 vecFrom = vecOrigin;
    for (int nPassed = 0; nPassed <= c_nMaxPassedFaces; ++nPassed)
    {
        if (!IntersectForceScene(pScene, vecFrom, vecDirection, sHit))
            return false;
        vecHit = vecFrom + vecDirection * sHit.m_fDistance;
        if (!bSkipBackfaces || Dot(sHit.m_vecNormal, vecDirection) < 0.0f)
            return true;
        const float fStep = std::max(0.0001f, 1e-5f * (1.0f + vecHit.Length()));
        vecFrom = vecFrom + vecDirection * (sHit.m_fDistance + fStep);
    }
    return false;
}

// The follow noise in degrees: four octaves of the table, read at the fractional part of the phase.
float ObstructionNoiseAngle(const SObstructionContext& sContext)
{
    const float fPhase = sContext.m_fNoiseTurbulence * sContext.m_fNoiseCurveValue * sContext.m_fTurbulenceCurveValue;
    // A negative or non-finite phase must still read inside the table.
    const float x = std::isfinite(fPhase) ? fPhase - std::floor(fPhase) : 0.0f;
    static constexpr int c_anSamples[4] = {5, 10, 20, 40};
    int nBase = 0;
    float fAngle = 0.0f;
    for (int nCount : c_anSamples)
    {
        const float fAt = x * static_cast<float>(nCount);
        int j = static_cast<int>(fAt);
        if (j < 0 || j >= nCount)
            j = 0;
        const int k = j + 1 < nCount ? j + 1 : 0;
        const float fFraction = std::clamp(fAt - static_cast<float>(j), 0.0f, 1.0f);
        const float a = sContext.m_afNoiseTable[nBase + j];
        const float b = sContext.m_afNoiseTable[nBase + k];
        fAngle += a + (b - a) * fFraction;
        nBase += nCount;
    }
    return fAngle;
}

// The direction from P to the point at distance fStep on the plane that keeps fClearance from the surface
// at vecHit with normal n, on the side of the hit.
OxaVec3 ObstructionSlide(const OxaVec3& vecPoint, const OxaVec3& vecHit, const OxaVec3& n, float fStep,
                         float fClearance)
{
    const OxaVec3 vecOnPlane = vecHit + n * fClearance;
    const OxaVec3 vecProjected = vecPoint - n * Dot(vecPoint - vecOnPlane, n);
    const float fOffset = (vecPoint - vecProjected).Length();
    const float fRho = std::sqrt(std::fabs(fStep * fStep - fOffset * fOffset));
    const OxaVec3 u = ObstructionNormalized(vecOnPlane - vecProjected);
    return ObstructionNormalized(vecProjected + u * fRho - vecPoint);
}

// The give-up answer; keeping the branch (action 0) is remembered.
int ObstructionGiveUp(SObstructionContext& sContext)
{
    if (sContext.m_nGiveUpAction == 0)
        sContext.m_bGaveUp = true;
    return sContext.m_nGiveUpAction;
}
} // namespace

float SObstructionContext::DrawBounce()
{
    auto uiCursor = static_cast<unsigned>(std::clamp<int32_t>(m_nRandomCursor, 0, static_cast<int32_t>(RandomTableSize) - 1));
    const float r1 = RandomTableDraw(uiCursor);
    m_nRandomCursor = static_cast<int32_t>(uiCursor);
    if (!(r1 < m_fBounceChance * m_fChanceScale))
        return 0.0f;
    const float r2 = RandomTableDraw(uiCursor);
    m_nRandomCursor = static_cast<int32_t>(uiCursor);
    const float fAmount =
        std::max(0.0f, m_fBounceStrength * (1.0f - m_fBounceVariation) + m_fBounceStrength * m_fBounceVariation * r2);
    m_fCurrentBounce = fAmount;
    return fAmount * m_fStrengthScale;
}

void AddForceToSuperscene(SObstructionContext& sContext, CForceObject* pForce)
{
    if (pForce == nullptr)
        return;
    sContext.m_vecForces.push_back(pForce);
    SForceInstanceUserData& sUser = sContext.m_vecInstances.emplace_back();
    const bool bGenerators = pForce->m_nSource == CForceObject::eMeshSourceGenerators;
    // A mesh-asset force's own scene already instances its mesh: instancing that scene again would be a
    // second instance level, so the superscene instances the mesh scene with the force's transform.
    RTCSceneTy* pInstanced = bGenerators ? pForce->m_pScene : pForce->m_pMeshScene;
    RTCDevice pDevice = g_pSysApp->GetEmbreeDevice();
    if (pInstanced == nullptr || pDevice == nullptr)
        return;
    if (sContext.m_pSuperscene == nullptr)
    {
        sContext.m_pSuperscene = rtcNewScene(pDevice);
        if (sContext.m_pSuperscene == nullptr)
            return;
        rtcSetSceneBuildQuality(sContext.m_pSuperscene, RTC_BUILD_QUALITY_HIGH);
        rtcSetSceneFlags(sContext.m_pSuperscene, RTCSceneFlags(RTC_SCENE_FLAG_DYNAMIC | RTC_SCENE_FLAG_ROBUST));
    }
    RTCGeometry pInstance = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_INSTANCE);
    if (pInstance == nullptr)
        return;
    rtcSetGeometryInstancedScene(pInstance, pInstanced);
    rtcSetGeometryTimeStepCount(pInstance, 1);
    sUser.m_pUserScene = pInstanced;
    if (bGenerators)
    {
        OxaMatrix4 matIdentity;
        matIdentity.SetIdentity();
        rtcSetGeometryTransform(pInstance, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, matIdentity.m);
    }
    else
    {
        rtcSetGeometryTransform(pInstance, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, pForce->m_matInstance.m_matTransform.m);
        sUser.m_pUserFrame = &pForce->m_matInstance.m_matFrame;
    }
    rtcSetGeometryUserData(pInstance, &sUser);
    rtcCommitGeometry(pInstance);
    rtcAttachGeometry(sContext.m_pSuperscene, pInstance);
    rtcReleaseGeometry(pInstance);
}

bool CastObstructionRay(RTCSceneTy* pScene, const OxaVec3& vecDirection, OxaVec3* pHit, OxaVec3* pNormal,
                        OxaVec3* pAttribute, uint32_t* pPrimId, const OxaVec3& vecOrigin, uint32_t* pGeomId,
                        bool bSkipBackfaces)
{
    SForceRayHit sHit;
    OxaVec3 vecHit;
    if (!ObstructionCast(pScene, vecOrigin, vecDirection, bSkipBackfaces, sHit, vecHit))
        return false;
    if (pHit != nullptr)
        *pHit = vecHit;
    if (pNormal != nullptr)
        *pNormal = sHit.m_vecNormal;
    if (pPrimId != nullptr)
        *pPrimId = sHit.m_uiPrimId;
    if (pGeomId != nullptr)
        *pGeomId = sHit.m_uiGeomId;
    if (pAttribute != nullptr)
    {
        *pAttribute = OxaVec3::Zero;
        RTCGeometry pGeometry =
            sHit.m_pHitScene != nullptr ? rtcGetGeometryThreadSafe(sHit.m_pHitScene, sHit.m_uiGeomId) : nullptr;
        // The instanced scenes hold only the forces' triangle geometries, each with three attribute slots.
        if (pGeometry != nullptr)
        {
            float afValue[3] = {};
            rtcInterpolate0(pGeometry, sHit.m_uiPrimId, sHit.m_fU, sHit.m_fV, RTC_BUFFER_TYPE_VERTEX_ATTRIBUTE, 1,
                            afValue, 3);
            *pAttribute = OxaVec3(afValue[0], afValue[1], afValue[2]);
        }
    }
    return true;
}

bool FindNearestObstacle(CForceObject* pForce, const OxaVec3& vecPoint, OxaVec3& vecNearest,
                         const SObstructionContext* pContext, OxaVec3* pExtra, float fRadius)
{
    const bool bList = pContext != nullptr && !pContext->m_vecForces.empty();
    const size_t nForces = bList ? pContext->m_vecForces.size() : 1;
    bool bFound = false;
    float fBest = FLT_MAX;
    for (size_t i = 0; i < nForces; ++i)
    {
        const CForceObject* pCandidate = bList ? pContext->m_vecForces[i] : pForce;
        SForcePointQuery sResult;
        if (pCandidate == nullptr || !pCandidate->QueryNearestPoint(vecPoint, fRadius, sResult, pExtra != nullptr))
            continue;
        const float fDistance = (sResult.m_vecClosest - vecPoint).Length();
        if (bFound && !(fDistance < fBest))
            continue;
        bFound = true;
        fBest = fDistance;
        vecNearest = sResult.m_vecClosest;
        if (pExtra != nullptr)
            *pExtra = sResult.m_vecExtra;
    }
    return bFound;
}

int FindObstruction(CForceObject* pForce, const OxaVec3& vecUnobstructed, const OxaVec3& vecPoint,
                    OxaVec3& vecDirection, SObstructionContext* pContext, bool& bObstructed, float fStep,
                    float fClearance, float fRadius, bool& bLimitExceeded, OxaVec3* pFirstHit)
{
    if (pContext == nullptr ||
        (pForce != nullptr && pForce->m_nSource == CForceObject::eMeshSourceAsset && pForce->m_nMeshId == -1))
        return 0;
    SObstructionContext& sContext = *pContext;
    if (sContext.m_pSuperscene == nullptr)
    {
        g_pSysApp->Print("<error>[INTERNAL] Superscene not initialized for obstruction.\n");
        return 0;
    }
    const OxaVec3& P = vecPoint;
    const OxaVec3& V0 = vecUnobstructed;
    OxaVec3& q = vecDirection;
    const float a = fStep;
    const float c = fClearance;
    const float fNearRadius = sContext.m_fTolerance * fRadius;

    // Look-ahead at longer steps, the longest first, blended in with growing weight.
    int nAnswer = 0;
    if (sContext.m_bTopLevel && sContext.m_nLookAhead >= 1)
    {
        const int N = sContext.m_nLookAhead;
        for (int k = N; k >= 1; --k)
        {
            SObstructionContext sAhead = sContext;
            sAhead.m_bTopLevel = false;
            OxaVec3 vecAhead = q;
            bool bAheadLimit = false;
            if (FindObstruction(pForce, V0, P, vecAhead, &sAhead, bObstructed, static_cast<float>(k + 1) * a, c,
                                fRadius, bAheadLimit, nullptr) != 0)
                nAnswer = 1;
            const float fWeight = 1.0f - static_cast<float>(k) / static_cast<float>(N + 1);
            q = ObstructionNormalized(q + (vecAhead - q) * fWeight);
        }
    }

    bool bFirstRecorded = false;
    const auto RecordFirstHit = [&](const OxaVec3& vecHit) {
        if (!bFirstRecorded && sContext.m_bTopLevel && sContext.m_bRecordFirstHit && pFirstHit != nullptr)
        {
            *pFirstHit = vecHit;
            bFirstRecorded = true;
        }
    };

    // Deflection iterations.
    const int n = std::min(sContext.m_nMaxIterations, 30);
    bool bNearFound = false;
    bool bBackNoted = false;
    bool bFrontNoted = false;
    if (n >= 2)
    {
        OxaVec3 vecOrigin = P;
        for (int i = 1; i <= n - 1; ++i)
        {
            ++g_nObstructionIterations;
            OxaVec3 vecSlideSum;
            OxaVec3 vecNormalSum;
            int nNear = 0;
            uint32_t uiLastPrim = 0xFFFFFFFFu;
            uint32_t uiLastGeom = 0xFFFFFFFFu;
            uint32_t uiLastInstance = 0xFFFFFFFFu;
            for (int nCast = 0; nCast < 10; ++nCast)
            {
                // Faces turned away are seen here, so that a search meeting only them can say so.
                SForceRayHit sHit;
                OxaVec3 vecHit;
                if (!ObstructionCast(sContext.m_pSuperscene, vecOrigin, q, false, sHit, vecHit))
                    break;
                vecOrigin = vecOrigin + q * (0.01f * a);
                const bool bSame = sHit.m_uiPrimId == uiLastPrim && sHit.m_uiGeomId == uiLastGeom &&
                                   sHit.m_uiInstanceId == uiLastInstance;
                if (bSame && !bBackNoted)
                    break;
                uiLastPrim = sHit.m_uiPrimId;
                uiLastGeom = sHit.m_uiGeomId;
                uiLastInstance = sHit.m_uiInstanceId;
                const bool bNear = (vecHit - P).Length() < a + fNearRadius;
                if (bNear)
                    RecordFirstHit(vecHit);
                const OxaVec3& m = sHit.m_vecNormal;
                OxaVec3 vecSurface = m;
                if (Dot(q, m) >= 0.0f)
                {
                    if (sContext.m_bSkipBackfaces)
                    {
                        bBackNoted = true;
                        continue;
                    }
                    vecSurface = -m;
                }
                else
                {
                    bFrontNoted = true;
                }
                if (!bNear)
                    continue;
                vecSlideSum = vecSlideSum + ObstructionSlide(P, vecHit, vecSurface, a, c);
                vecNormalSum = vecNormalSum + vecSurface;
                ++nNear;
            }
            if (nNear == 0)
                break;
            bNearFound = true;
            const float fInverse = 1.0f / static_cast<float>(nNear);
            const OxaVec3 R = ObstructionNormalized(vecSlideSum * fInverse);
            const OxaVec3 vecMeanNormal = ObstructionNormalized(vecNormalSum * fInverse);
            // Later iterations lean more towards the surface normal.
            q = ObstructionNormalized(R + (vecMeanNormal - R) * (static_cast<float>(i - 1) / static_cast<float>(n)));
            if (AngleBetweenDegrees(V0, q) > sContext.m_fDeflectionLimit)
                q = -q;
        }
    }

    if (bBackNoted && !bFrontNoted)
    {
        bObstructed = false;
        return nAnswer;
    }

    OxaVec3 E = P + q * a;
    // Follow the surface, turned by the noise, and perhaps bounce off it.
    if (c > 0.0f && sContext.m_fFollowStrength > 0.0f)
    {
        OxaVec3 C;
        if (FindNearestObstacle(pForce, E, C, &sContext, nullptr, FLT_MAX))
        {
            const float s = std::clamp(((E - C).Length() - c) / (0.5f * c), 0.0f, 1.0f);
            const float f = (1.0f - s) * (1.0f - s);
            OxaVec3 m;
            OxaVec3 t;
            if (CastObstructionRay(sContext.m_pSuperscene, ObstructionNormalized(C - E), nullptr, &m, &t, nullptr, E,
                                   nullptr, false))
            {
                const float fNoise = ObstructionNoiseAngle(sContext);
                if (fNoise != 0.0f)
                {
                    OxaMatrix3 matTurn;
                    matTurn.RotateAboutAxis(m, fNoise);
                    t = TransformByMatrix3x3(t, matTurn);
                }
                q = ObstructionNormalized(q + t * (f * sContext.m_fFollowStrength));
                E = P + q * a;
                if (sContext.m_fBounceChance > 0.0f && sContext.m_fCurrentBounce <= 0.0f && f > 0.9f)
                {
                    sContext.m_fCurrentBounce = sContext.DrawBounce();
                    sContext.m_fRecoveryStep =
                        sContext.m_fCurrentBounce * sContext.m_fBounceRecovery * sContext.m_fRecoveryScale * 0.05f;
                }
            }
        }
    }

    const bool bSmallStep = 0.1f * a > c || !bNearFound;
    // Push the end point out of reach of every surface.
    bool bPushed = false;
    bool bEndedClear = false;
    if (sContext.m_bTopLevel && sContext.m_nMaxIterations > 0)
    {
        const int nPasses = std::min(sContext.m_nMaxIterations, 30);
        for (int nPass = 0; nPass < nPasses; ++nPass)
        {
            ++g_nObstructionPushOutPasses;
            OxaVec3 C;
            if (!FindNearestObstacle(pForce, E, C, &sContext, nullptr, FLT_MAX))
                break;
            if (!((E - C).Length() < fNearRadius))
            {
                bEndedClear = true;
                break;
            }
            RecordFirstHit(C);
            q = ObstructionSlide(P, C, ObstructionNormalized(E - C), a, c);
            E = P + q * a;
            bPushed = true;
        }
    }

    // Verdict.
    if (bNearFound || bPushed)
    {
        if (!sContext.m_bTopLevel)
            nAnswer = 1;
        else if (bSmallStep || bEndedClear)
        {
            if (AngleBetweenDegrees(V0, q) > sContext.m_fDeflectionLimit)
            {
                nAnswer = ObstructionGiveUp(sContext);
                bLimitExceeded = true;
            }
            else
                nAnswer = 1;
        }
        else
            nAnswer = ObstructionGiveUp(sContext);
    }
    if (nAnswer > 1)
        return nAnswer;

    // Final check along the chosen direction.
    SForceRayHit sHit;
    OxaVec3 vecHit;
    if (ObstructionCast(sContext.m_pSuperscene, P, q, sContext.m_bSkipBackfaces, sHit, vecHit) &&
        (vecHit - P).Length() < a)
        nAnswer = ObstructionGiveUp(sContext);
    if (AngleBetweenDegrees(V0, q) > sContext.m_fDeflectionLimit)
    {
        nAnswer = ObstructionGiveUp(sContext);
        bLimitExceeded = true;
    }
    if (nAnswer != 1)
        return nAnswer;
    // A deflection needs a direction to grow in: halfway between a slide straight into a surface and the normal
    // out of it the blend above leaves none, and the step cannot be deflected.
    if (!(q.Length() > 0.0f))
        return ObstructionGiveUp(sContext);
    bObstructed = true;
    return 1;
}
