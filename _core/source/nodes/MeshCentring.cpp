#include "nodes/MeshCentring.h"

#include "forces/RayCast.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float c_fPi = 3.14159265f;
constexpr int c_nOuterPasses = 5;
constexpr int c_nInnerPasses = 5;
constexpr float c_fPhaseStep = 0.0333f;

// One ray at the caster's scene; a caster that is not ready misses.
bool CastWallRay(const CRayCast& caster, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit)
{
    if (!caster.IsReady())
        return false;
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!caster.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    vecHit = sHit.m_vecPoint;
    return true;
}
} // namespace

OxaMatrix3 AlignFrameToDirection(const OxaVec3& vecDirection, const OxaVec3* pReferenceX)
{
    OxaMatrix3 matFrame;
    RotateFrameTowards(OxaVec3(0.0f, 0.0f, 1.0f), vecDirection, matFrame);
    if (pReferenceX != nullptr)
        AlignFrameAroundAxis(*pReferenceX, matFrame.GetColumn(0), matFrame.GetColumn(2), matFrame);
    return matFrame;
}

OxaVec3 CenterPointInMesh(const OxaVec3& vecPoint, const OxaVec3& vecReference, const CNode& meshNode, bool& bFailed,
                          float& fHalfWidth, const CRayCast* pCaster, float* pMinHalfWidth, float* pMaxHalfWidth)
{
    const CRayCast& caster = pCaster != nullptr ? *pCaster : meshNode.m_cRayCast;
    OxaVec3 C = vecPoint;
    bool bSuccess = false;
    float fMin = FLT_MAX;
    float fMax = -FLT_MAX;
    float fPhase = 0.0f;
    float fWidthSum = 0.0f;
    int nWidthCount = 0;
    for (int nOuter = 0; nOuter < c_nOuterPasses; ++nOuter)
    {
        // The fan lies across the line from the reference to the current centre.
        const OxaMatrix3 matFan = AlignFrameToDirection((C - vecReference).Normalized(), nullptr);
        const OxaVec3 A = matFan.GetColumn(0);
        const OxaVec3 B = matFan.GetColumn(1);
        for (int nInner = 0; nInner < c_nInnerPasses; ++nInner)
        {
            const bool bMeasure = nInner == c_nInnerPasses - 1;
            OxaVec3 vecMidSum(0.0f, 0.0f, 0.0f);
            int nPairs = 0;
            fWidthSum = 0.0f;
            nWidthCount = 0;
            for (float t = 0.0f; t < 1.0f; t += 0.1f)
            {
                const float fAngle = t * c_fPi + fPhase;
                const OxaVec3 d = A * std::cos(fAngle) + B * std::sin(fAngle);
                OxaVec3 H1;
                OxaVec3 H2;
                if (!CastWallRay(caster, C, d, H1) || !CastWallRay(caster, C, d * -1.0f, H2))
                    continue;
                vecMidSum = vecMidSum + (H1 + H2) * 0.5f;
                ++nPairs;
                if (bMeasure)
                {
                    const float w = (H1 - H2).Length() * 0.5f;
                    fWidthSum += w;
                    ++nWidthCount;
                    fMin = std::min(fMin, w);
                    fMax = std::max(fMax, w);
                }
            }
            fPhase += c_fPhaseStep;
            if (nPairs > 0)
            {
                C = vecMidSum * (1.0f / static_cast<float>(nPairs));
                bSuccess = true;
            }
        }
    }
    if (!bSuccess)
    {
        fHalfWidth = 0.0f;
        bFailed = true;
        return vecPoint;
    }
    fHalfWidth = nWidthCount > 0 ? fWidthSum / static_cast<float>(nWidthCount) : 0.0f;
    if (pMinHalfWidth != nullptr)
        *pMinHalfWidth = fMin;
    if (pMaxHalfWidth != nullptr)
        *pMaxHalfWidth = fMax;
    return C;
}

void FindNearestWallPoint(const CNode& meshNode, OxaVec3& vecBest, const OxaVec3& vecOrigin, unsigned& uiCursor,
                          int nRounds, bool bFarSideOnly, const OxaVec3& vecDirection)
{
    const CRayCast& caster = meshNode.m_cRayCast;
    float fBest = FLT_MAX;
    const auto test = [&](float fTheta, float fPhi) {
        const OxaVec3 d(std::sin(fPhi) * std::cos(fTheta), std::sin(fPhi) * std::sin(fTheta), std::cos(fPhi));
        OxaVec3 vecHit;
        if (!CastWallRay(caster, vecOrigin, d, vecHit))
            return;
        const float fDistance = (vecHit - vecOrigin).Length();
        if (fDistance < fBest && (!bFarSideOnly || Dot(vecHit - vecOrigin, vecDirection) < 0.0f))
        {
            vecBest = vecHit;
            fBest = fDistance;
        }
    };
    for (int nRound = 0; nRound < nRounds; ++nRound)
        for (int j = 0; j < 4; ++j)
        {
            const float b = static_cast<float>(j) * c_fPi * 0.5f;
            // The draws advance the cursor whether or not the caster can cast.
            const float r1 = RandomTableDraw(uiCursor);
            const float r2 = RandomTableDraw(uiCursor);
            test(b + r1 * c_fPi * 0.5f, r2 * c_fPi * 0.5f - c_fPi * 0.5f);
            const float r3 = RandomTableDraw(uiCursor);
            const float r4 = RandomTableDraw(uiCursor);
            test(b + r3 * c_fPi * 0.5f, r4 * c_fPi * 0.5f);
        }
}

OxaVec3 EstimateMeshAxis(const CNode& meshNode, const OxaVec3& vecPoint)
{
    unsigned uiCursor = 444;
    OxaVec3 N1(1.0f, 0.0f, 0.0f);
    FindNearestWallPoint(meshNode, N1, vecPoint, uiCursor, 10, false, OxaVec3(0.0f, 0.0f, 0.0f));
    const OxaVec3 d1 = (N1 - vecPoint).Normalized();
    OxaVec3 N2(0.0f, 1.0f, 0.0f);
    FindNearestWallPoint(meshNode, N2, vecPoint, uiCursor, 20, true, d1);
    const OxaVec3 d2 = (N2 - vecPoint).Normalized();
    return Cross(d1, d2).Normalized();
}

bool CentreInRayFan(const CNode& meshNode, const OxaVec3& vecPoint, const OxaVec3& vecTangent, float fReach,
                    OxaVec3& vecCentre)
{
    if (!(fReach > 0.0f))
        return false;
    OxaMatrix3 matFan;
    RotationBetweenVectors(vecTangent, OxaVec3(0.0f, 0.0f, 1.0f), matFan);
    const OxaVec3 e1 = TransformByMatrix3x3(OxaVec3(1.0f, 0.0f, 0.0f), matFan);
    const OxaVec3 e2 = TransformByMatrix3x3(OxaVec3(0.0f, 1.0f, 0.0f), matFan);
    OxaVec3 vecMin(FLT_MAX, FLT_MAX, FLT_MAX);
    OxaVec3 vecMax(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool abQuarters[4] = {false, false, false, false};
    constexpr int c_nRays = 100;
    for (int i = 0; i < c_nRays; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(c_nRays);
        const float a = f * 2.0f * c_fPi;
        const OxaVec3 D = i == 0 ? e1 : e1 * std::cos(a) + e2 * std::sin(a);
        OxaVec3 H;
        if (!CastWallRay(meshNode.m_cRayCast, vecPoint, D, H) || !((H - vecPoint).Length() < fReach))
            continue;
        vecMin = OxaVec3(std::min(vecMin.x, H.x), std::min(vecMin.y, H.y), std::min(vecMin.z, H.z));
        vecMax = OxaVec3(std::max(vecMax.x, H.x), std::max(vecMax.y, H.y), std::max(vecMax.z, H.z));
        abQuarters[std::min(static_cast<int>(f * 4.0f), 3)] = true;
    }
    if (!(abQuarters[0] && abQuarters[1] && abQuarters[2] && abQuarters[3]))
        return false;
    vecCentre = (vecMin + vecMax) * 0.5f;
    return true;
}
