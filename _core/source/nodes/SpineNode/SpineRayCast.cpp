// Where a ray meets a computed spine's surface: the branch skins searched from the ring a given distance before
// a position on the spine (so that a child's weld finds the surface near its own attachment first), the fork
// sides competing by distance, and the frond mesh skins when no branch skin is hit. Reads only the first
// level-of-detail record, so children may ask while they compute.
#include "nodes/SpineNode/SpineNode.h"

#include "nodes/BranchNode/WeldRing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The ring a search starts from: walking back from segment H (I into it) until the walked length reaches D.
int StartRing(const std::vector<SFrameVertex>& vecPoints, int H, float I, float D)
{
    if (D <= I)
        return H;
    float R = I;
    for (int n = H; n >= 2; --n)
    {
        R += vecPoints[static_cast<size_t>(n)].m_fDistance - vecPoints[static_cast<size_t>(n - 1)].m_fDistance;
        if (R >= D)
            return n - 1;
    }
    return 0;
}

uint32_t FirstTriangleIndex(const std::vector<SFrameVertex>& vecPoints, int k)
{
    if (k < 0 || static_cast<size_t>(k) >= vecPoints.size())
        return 0;
    return static_cast<uint32_t>(std::max(0, vecPoints[static_cast<size_t>(k)].m_nFirstIndex));
}

bool CastSkin(const CSkin* pSkin, const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData, float& fDistance,
              uint32_t uiFirst, float D, float fFacing)
{
    fDistance = FLT_MAX;
    if (pSkin == nullptr)
        return false;
    if (!pSkin->IntersectRayFrom(pRay, sVertex, sData, fDistance, uiFirst, D, fFacing, false, false))
    {
        fDistance = FLT_MAX;
        return false;
    }
    return true;
}
} // namespace

bool CSpineNode::IntersectRayNear(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                  SSkinVertexData& sData, const SWeldPoint* pPosition, float fDistance,
                                  int& nPart) const
{
    nPart = 0;
    if (m_vecLods.empty() || !m_vecLods.front().m_apParts[0])
        return false;
    // A ray without a direction hits nothing.
    const float fLength = vecDirection.Length();
    if (!(fLength > 0.0f) || !std::isfinite(fLength) || !std::isfinite(vecOrigin.x) || !std::isfinite(vecOrigin.y) ||
        !std::isfinite(vecOrigin.z))
        return false;
    const SSpineLod& sLod = m_vecLods.front();
    const SSpinePart* apParts[3] = {sLod.m_apParts[0].get(), sLod.m_apParts[1].get(), sLod.m_apParts[2].get()};
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    const float D = fDistance;
    const auto branch = [&](int k) { return apParts[k] != nullptr ? apParts[k]->m_pBranchSkin.get() : nullptr; };
    const auto frondMesh = [&](int k) { return apParts[k] != nullptr ? apParts[k]->m_pFrondMeshSkin.get() : nullptr; };
    const std::vector<SFrameVertex>& vecMain = apParts[0]->m_vecPoints;
    const int nMain = static_cast<int>(vecMain.size());
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0 && apParts[1] != nullptr && apParts[2] != nullptr;
    float fMain = FLT_MAX;

    if (!bForked)
    {
        uint32_t uiFirst = 0;
        float fFacing = 1.0f;
        if (pPosition != nullptr && pPosition->m_nParentRing >= 0 && pPosition->m_nParentRing < nMain)
        {
            const int H = pPosition->m_nParentRing;
            fFacing = -0.25f;
            uiFirst = H == 0 ? 0 : FirstTriangleIndex(vecMain, StartRing(vecMain, H, pPosition->m_fRingDistance, D));
        }
        if (CastSkin(branch(0), afRay, sVertex, sData, fMain, uiFirst, D, fFacing))
            return true;
        return CastSkin(frondMesh(0), afRay, sVertex, sData, fMain, 0, D, 1.0f);
    }

    SSkinVertex asSide[2];
    SSkinVertexData asSideData[2];
    float afSide[2] = {FLT_MAX, FLT_MAX};
    bool abSide[2] = {false, false};
    bool bMain = false;
    const auto castSide = [&](int k, const CSkin* pSkin, uint32_t uiFirst, float fFacing) {
        abSide[k - 1] = CastSkin(pSkin, afRay, asSide[k - 1], asSideData[k - 1], afSide[k - 1], uiFirst, D, fFacing);
    };
    if (pPosition == nullptr)
    {
        bMain = CastSkin(branch(0), afRay, sVertex, sData, fMain, 0, D, 1.0f);
        castSide(1, branch(1), 0, 1.0f);
        castSide(2, branch(2), 0, 1.0f);
    }
    else if (pPosition->m_uiValue == 0)
    {
        const int H = pPosition->m_nParentRing;
        const bool bBeyond = H < 0 || H >= nMain;
        const uint32_t uiFirst =
            bBeyond || H == 0 ? 0 : FirstTriangleIndex(vecMain, StartRing(vecMain, H, pPosition->m_fRingDistance, D));
        bMain = CastSkin(branch(0), afRay, sVertex, sData, fMain, uiFirst, D, -0.25f);
        if (!bMain && (bBeyond || D > vecMain.back().m_fDistance - vecMain[static_cast<size_t>(H)].m_fDistance))
        {
            castSide(1, branch(1), 0, -0.25f);
            castSide(2, branch(2), 0, -0.25f);
        }
    }
    else
    {
        const int k = pPosition->m_uiValue == 2 ? 2 : 1;
        const std::vector<SFrameVertex>& vecSide = apParts[k]->m_vecPoints;
        const int H = pPosition->m_nParentRing;
        const int nRing =
            H <= 0 || H >= static_cast<int>(vecSide.size()) ? 0 : StartRing(vecSide, H, pPosition->m_fRingDistance, D);
        if (nRing == 0)
        {
            // Near the fork: both sides, and the main part from the ring as far before its end.
            castSide(1, branch(1), 0, -0.25f);
            castSide(2, branch(2), 0, -0.25f);
            const uint32_t uiFirst =
                nMain <= 1 ? 0
                           : FirstTriangleIndex(vecMain, StartRing(vecMain, nMain - 1, pPosition->m_fRingDistance, D));
            bMain = CastSkin(branch(0), afRay, sVertex, sData, fMain, uiFirst, D, -0.25f);
        }
        else
            castSide(k, branch(k), FirstTriangleIndex(vecSide, nRing), -0.25f);
    }
    if (!bMain && !abSide[0] && !abSide[1])
    {
        bMain = CastSkin(frondMesh(0), afRay, sVertex, sData, fMain, 0, D, 1.0f);
        castSide(1, frondMesh(1), 0, 1.0f);
        castSide(2, frondMesh(2), 0, 1.0f);
    }
    // A side wins only when strictly nearer than both others.
    for (int k = 1; k <= 2; ++k)
    {
        const float fOther = afSide[2 - k];
        if (abSide[k - 1] && afSide[k - 1] < fMain && afSide[k - 1] < fOther)
        {
            sVertex = asSide[k - 1];
            sData = asSideData[k - 1];
            nPart = k;
            return true;
        }
    }
    return bMain;
}

bool CSpineNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                               SSkinVertexData& sData, uint32_t /*uiSeedId*/, int* pHintTriangle,
                               float /*fLodFraction*/, float fMaxDistance)
{
    SWeldPoint sPosition;
    if (pHintTriangle != nullptr)
        sPosition.m_nParentRing = *pHintTriangle;
    int nPart = 0;
    return IntersectRayNear(vecOrigin, vecDirection, sVertex, sData, pHintTriangle != nullptr ? &sPosition : nullptr,
                            fMaxDistance, nPart);
}
