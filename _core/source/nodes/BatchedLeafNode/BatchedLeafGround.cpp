// Fallen batched leaves falling onto Geometry forces or the ground plane, welding onto the parent's surface,
// the removal of leaves inside or behind Geometry forces, and fallen leaves resting on the ground.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "oxacommon/RandomTable.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
OxaVec3 BatchedUnitOrZero(const OxaVec3& v)
{
    return v.Length() != 0.0f ? v.Normalized() : v;
}

// Whether a two-sided query from q along d within fLimit hits the force farther than fTolerance from p.
bool BatchedHitBeyond(const SBatchedForceLink& sLink, const OxaVec3& q, const OxaVec3& d, float fLimit,
                      const OxaVec3& p, float fTolerance)
{
    OxaVec3 vecHit(0.0f, 0.0f, 0.0f);
    return sLink.m_pForce->QueryMeshDistance(q, d, true, &vecHit, fLimit, 0.0f) && (vecHit - p).Length() > fTolerance;
}
} // namespace

bool FallBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf)
{
    if (!leaf.m_bFallen)
        return true;
    auto& rNode = const_cast<CBatchedLeafNode&>(node);
    OxaVec3& p = leaf.m_vecPosition;
    // 1. Down, pushed by the season wind.
    OxaVec3 d(0.0f, 0.0f, -1.0f);
    const bool bForces = s.m_bForcesActive && !s.m_vecLinks.empty();
    if (bForces)
        for (const SBatchedForceLink& sLink : s.m_vecLinks)
            if (sLink.m_nKind == CForceObject::eForceSeasonWind)
            {
                OxaVec3 vecOut(0.0f, 0.0f, 0.0f);
                EvaluateForces(sLink.m_pForce, false, 1, p, leaf.m_matFrame, p, sLink.m_fStrength, leaf.m_matFrame, p,
                               p, vecOut, 0);
                d += vecOut;
            }
    // 2. Spread.
    const float fSpread = BatchedLeafValue(rNode, leaf, 33);
    const unsigned i = (leaf.m_uiSeed + 1000u) % 9999u;
    const float fAngle = (2.0f * RandomTable[i + 1] - 1.0f) * std::numbers::pi_v<float>;
    const float r = fSpread * RandomTable[i >= 9998u ? 0u : i + 2];
    d.x += r * std::cos(fAngle);
    d.y += r * std::sin(fAngle);
    d = BatchedUnitOrZero(d);
    // 3. Geometry forces: the nearest hit of all.
    bool bTried = false;
    bool bHit = false;
    float fBest = FLT_MAX;
    OxaVec3 vecBestPoint, vecBestNormal;
    if (bForces)
        for (const SBatchedForceLink& sLink : s.m_vecLinks)
        {
            if (sLink.m_nKind != CForceObject::eForceGeometry)
                continue;
            bTried = true;
            OxaVec3 vecPoint, vecNormal;
            float fDistance = 0.0f;
            if (sLink.m_pForce->CastRay(p, d, vecPoint, vecNormal, fDistance) && fDistance < fBest)
            {
                fBest = fDistance;
                vecBestPoint = vecPoint;
                vecBestNormal = vecNormal;
                bHit = true;
            }
        }
    bool bGround = false;
    if (bTried)
    {
        // The force's normal comes through its mesh-to-world matrix, scale included: the slope test compares a
        // cosine, and the leaf is laid along the normal, so it is made unit first.
        const OxaVec3 n = BatchedUnitOrZero(vecBestNormal);
        if (bHit && Dot(n, OxaVec3(0.0f, 0.0f, 1.0f)) >= BatchedLeafValue(rNode, leaf, 35))
        {
            p = vecBestPoint;
            leaf.m_vecGroundNormal = n;
            bGround = true;
        }
    }
    else if (d.z < -0.5f)
    {
        // 4. The ground plane; a fall as flat as d.z = -0.5 finds none.
        p = p + d * (-p.z / d.z);
        leaf.m_vecGroundNormal = OxaVec3(0.0f, 0.0f, 1.0f);
        bGround = true;
    }
    if (!bGround)
        leaf.m_pPlacement->m_ucFlags |= SChildPlacement::c_ucCulled;
    return bGround;
}

void WeldAndTestBatchedLeaf(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf)
{
    const SChildPlacement& sPlacement = *leaf.m_pPlacement;
    OxaVec3& p = leaf.m_vecPosition;
    const OxaMatrix3& F = leaf.m_matFrame;
    const float fSize = leaf.m_fSize;
    // Welding onto the parent's surface along the blade.
    if (s.m_bWeld && !leaf.m_bFallen && !sPlacement.HasFlag(SChildPlacement::c_ucEndPlacement) &&
        leaf.m_pParent != nullptr)
    {
        SSkinVertex sHit;
        OxaMatrix3 matHit;
        if (leaf.m_pParent->RayCastSurfacePoint(p, BatchedUnitOrZero(F.GetColumn(1)), sHit, matHit))
        {
            p = sHit.in_vPosition.GetXYZ();
            const OxaVec3 n = BatchedUnitOrZero(sHit.in_vNormal.GetXYZ());
            const OxaVec3 vecTangent = sHit.in_vTangent;
            const OxaVec3 t = BatchedUnitOrZero(vecTangent - n * Dot(vecTangent, n));
            const OxaVec3 vecBinormal = sHit.in_vBinormal.GetXYZ();
            const OxaVec3 b = BatchedUnitOrZero(vecBinormal - n * Dot(vecBinormal, n) - t * Dot(vecBinormal, t));
            leaf.m_matWeldFrame = OxaMatrix3::FromColumns(n, t, b);
            leaf.m_bWelded = true;
            if (s.m_bComputeColours || s.m_nWindMode == 8)
            {
                const uint32_t c = sHit.in_vColor;
                leaf.m_vecColour =
                    OxaVec3(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                            static_cast<float>((c >> 16) & 0xFF) / 255.0f);
                leaf.m_bColourTaken = true;
            }
        }
        else if (!s.m_bKeepFailedWelds)
            leaf.m_bKilled = leaf.m_bKilledEarly = true;
    }
    if (leaf.m_bKilled)
        return;
    // The near-surface test: a leaf whose base lies on a Geometry force.
    const OxaVec3 vecDown = -F.GetColumn(1);
    if (leaf.m_bGeometryForce && !s.m_vecLinks.empty())
        for (const SBatchedForceLink& sLink : s.m_vecLinks)
            if (sLink.m_nKind == CForceObject::eForceGeometry &&
                sLink.m_pForce->QueryMeshDistance(p, vecDown, false, nullptr, 0.1f * fSize, 0.0f))
            {
                leaf.m_bKilled = leaf.m_bKilledEarly = true;
                return;
            }
    // The Quick test from the tip down.
    if (s.m_nKillAction != 1)
        return;
    const OxaVec3 Q = p + F.GetColumn(1) * fSize;
    const float fTolerance =
        node.EvaluateAtParentPosition(62, nullptr, leaf.m_pParent, sPlacement.m_fPosition, sPlacement.m_fAngle) *
        fSize * 1.01f;
    for (const SBatchedForceLink& sLink : s.m_vecLinks)
        if (sLink.m_nKind == CForceObject::eForceGeometry && BatchedHitBeyond(sLink, Q, vecDown, fSize, p, fTolerance))
        {
            leaf.m_bKilled = leaf.m_bKilledEarly = true;
            return;
        }
}

void FinishBatchedLeafPlacement(const CBatchedLeafNode& node, const SBatchedSkinSettings& s, SBatchedLeaf& leaf,
                                CSkin& skin, uint32_t uiFirst, uint32_t uiCount, const SMeshLod& sRow)
{
    const SChildPlacement& sPlacement = *leaf.m_pPlacement;
    const OxaVec3 p = leaf.m_vecPosition;
    // The Accurate test over the copied triangles.
    if (!leaf.m_bKilled && s.m_nKillAction == 2)
    {
        bool bGeometry = false;
        for (const SBatchedForceLink& sLink : s.m_vecLinks)
            bGeometry = bGeometry || sLink.m_nKind == CForceObject::eForceGeometry;
        if (bGeometry)
        {
            const float fTolerance = node.EvaluateAtParentPosition(62, nullptr, leaf.m_pParent, sPlacement.m_fPosition,
                                                                   sPlacement.m_fAngle) *
                                     leaf.m_fSize * 1.01f;
            for (size_t k = 0; k + 2 < sRow.Indices.size() && !leaf.m_bKilled; k += 3)
            {
                const OxaVec3 v0 =
                    skin.m_pVertices[uiFirst + static_cast<uint32_t>(sRow.Indices[k])].in_vPosition.GetXYZ();
                const OxaVec3 v1 =
                    skin.m_pVertices[uiFirst + static_cast<uint32_t>(sRow.Indices[k + 1])].in_vPosition.GetXYZ();
                const OxaVec3 v2 =
                    skin.m_pVertices[uiFirst + static_cast<uint32_t>(sRow.Indices[k + 2])].in_vPosition.GetXYZ();
                for (const SBatchedForceLink& sLink : s.m_vecLinks)
                {
                    if (sLink.m_nKind != CForceObject::eForceGeometry)
                        continue;
                    if (BatchedHitBeyond(sLink, v1, BatchedUnitOrZero(v0 - v1), (v0 - v1).Length(), p, fTolerance) ||
                        BatchedHitBeyond(sLink, v2, BatchedUnitOrZero(v0 - v2), (v0 - v2).Length(), p, fTolerance) ||
                        BatchedHitBeyond(sLink, v2, BatchedUnitOrZero(v1 - v2), (v1 - v2).Length(), p, fTolerance))
                    {
                        leaf.m_bKilled = true;
                        break;
                    }
                }
            }
        }
    }
    // A fallen leaf rests with its deepest point at p.
    if (!leaf.m_bFallen)
        return;
    float fDeepest = -FLT_MAX;
    uint32_t uiDeepest = 0;
    const float afZero[12] = {};
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[uiFirst + i];
        sVertex.SetWindData(afZero);
        const float fDepth = Dot(sVertex.in_vPosition.GetXYZ(), -leaf.m_vecGroundNormal);
        if (fDepth > fDeepest)
        {
            fDeepest = fDepth;
            uiDeepest = i;
        }
    }
    if (!(fDeepest > -FLT_MAX))
        return;
    const OxaVec3 o = p - skin.m_pVertices[uiFirst + uiDeepest].in_vPosition.GetXYZ();
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[uiFirst + i];
        sVertex.in_vPosition.SetXYZ(sVertex.in_vPosition.GetXYZ() + o);
        sVertex.in_vAnchor.SetXYZ(sVertex.in_vAnchor.GetXYZ() + o);
    }
}
