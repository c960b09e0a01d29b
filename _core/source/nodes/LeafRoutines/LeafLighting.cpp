#include "nodes/LeafRoutines/LeafLighting.h"

#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMathConstants.h"

#include <algorithm>
#include <cmath>

namespace
{

// Turns the normal, binormal and tangent of a vertex alike, so that its tangent frame stays orthonormal.
void TurnLeafVertexFrame(SSkinVertex& sVertex, const OxaVec3& vecAxis, float fDegrees)
{
    sVertex.in_vNormal.SetXYZ(TurnLeafVector(sVertex.in_vNormal.GetXYZ(), vecAxis, fDegrees));
    sVertex.in_vBinormal.SetXYZ(TurnLeafVector(sVertex.in_vBinormal.GetXYZ(), vecAxis, fDegrees));
    sVertex.in_vTangent = TurnLeafVector(sVertex.in_vTangent, vecAxis, fDegrees);
}

// The range clipped to the skin's vertices.
uint32_t LeafLightingRangeEnd(const CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount)
{
    const uint64_t uiEnd = static_cast<uint64_t>(uiFirstVertex) + uiCount;
    return static_cast<uint32_t>(std::min<uint64_t>(uiEnd, skin.m_uiNumVertices));
}

} // namespace

void ApplyParentPuffiness(const OxaVec3& vecAnchor, CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount,
                          float fAmount, float fSize)
{
    ApplyParentPuffinessShared(vecAnchor, skin, uiFirstVertex, uiCount, fAmount, fSize, nullptr, nullptr);
}

void ApplyParentPuffinessShared(const OxaVec3& vecAnchor, CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount,
                                float fAmount, float fSize, const float* pShares, const OxaVec3* pNearDirection)
{
    const uint32_t uiEnd = LeafLightingRangeEnd(skin, uiFirstVertex, uiCount);
    for (uint32_t i = uiFirstVertex; i < uiEnd; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        OxaVec3 vecAway = sVertex.in_vPosition.GetXYZ() - vecAnchor;
        if (fAmount < 0.0f)
            vecAway = -vecAway;
        if (Dot(vecAway, vecAway) < 0.001f * fSize)
        {
            if (pNearDirection == nullptr)
                continue;
            vecAway = *pNearDirection;
        }
        vecAway.Normalize();
        const OxaVec3 vecNormal = sVertex.in_vNormal.GetXYZ();
        const float fShare = pShares != nullptr ? pShares[i - uiFirstVertex] : 1.0f;
        const float fDegrees = std::fabs(fAmount) * fShare * AngleBetweenDegrees(vecNormal, vecAway);
        if (fDegrees != 0.0f && std::isfinite(fDegrees))
            TurnLeafVertexFrame(sVertex, LeafTurnAxis(vecNormal, vecAway), fDegrees);
    }
}

void ApplyLeafPuffiness(CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount, float fAmount)
{
    const uint32_t uiEnd = LeafLightingRangeEnd(skin, uiFirstVertex, uiCount);
    if (uiEnd <= uiFirstVertex)
        return;

    OxaVec3 vecMin(c_fMaxFloat, c_fMaxFloat, c_fMaxFloat);
    OxaVec3 vecMax(-c_fMaxFloat, -c_fMaxFloat, -c_fMaxFloat);
    for (uint32_t i = uiFirstVertex; i < uiEnd; ++i)
    {
        const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
        vecMin = OxaVec3(std::min(vecMin.x, p.x), std::min(vecMin.y, p.y), std::min(vecMin.z, p.z));
        vecMax = OxaVec3(std::max(vecMax.x, p.x), std::max(vecMax.y, p.y), std::max(vecMax.z, p.z));
    }
    if (vecMin.x > vecMax.x || vecMin.y > vecMax.y || vecMin.z > vecMax.z)
        return;

    const OxaVec3 vecCentre = (vecMin + vecMax) * 0.5f;
    const OxaVec3 vecExtent = vecMax - vecMin;
    const float fQuarter = 0.25f * std::max({std::fabs(vecExtent.x), std::fabs(vecExtent.y), std::fabs(vecExtent.z)});
    if (fQuarter == 0.0f)
        return;

    for (uint32_t i = uiFirstVertex; i < uiEnd; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        OxaVec3 vecOut = sVertex.in_vPosition.GetXYZ() - vecCentre;
        if (vecOut == OxaVec3())
            continue;
        const float fDistance = vecOut.Length();
        if (fDistance != 0.0f)
            vecOut = vecOut * (1.0f / fDistance);
        const OxaVec3 vecNormal = sVertex.in_vNormal.GetXYZ();
        const float fWeight = std::clamp(fAmount * fDistance / fQuarter, 0.0f, 1.0f);
        const float fDegrees = fWeight * AngleBetweenDegrees(vecNormal, vecOut);
        if (fDegrees != 0.0f)
            TurnLeafVertexFrame(sVertex, LeafTurnAxis(vecNormal, vecOut), fDegrees);
    }
}

void ApplyLightingAdjustments(CSkin& skin, uint32_t uiFirstVertex, uint32_t uiCount, float fUp, float fRight, float fOut,
                              bool bTurned)
{
    if (fUp == 0.0f && fRight == 0.0f && fOut == 0.0f)
        return;
    OxaMatrix3 M;
    M.RotateX(180.0f * fUp);
    M.RotateZ(bTurned ? -180.0f * fOut : 180.0f * fOut);
    M.RotateY(bTurned ? 180.0f * fRight : -180.0f * fRight);
    const uint32_t uiEnd = std::min(uiFirstVertex + uiCount, skin.m_uiNumVertices);
    for (uint32_t i = uiFirstVertex; i < uiEnd; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        sVertex.in_vNormal.SetXYZ(TransformByMatrix3x3(sVertex.in_vNormal.GetXYZ(), M));
        sVertex.in_vBinormal.SetXYZ(TransformByMatrix3x3(sVertex.in_vBinormal.GetXYZ(), M));
        sVertex.in_vTangent = TransformByMatrix3x3(sVertex.in_vTangent, M);
    }
}
