// The Band build of one level of detail: the child's blend region, the parent's steal and loop, the child's
// remaining mesh and loop, the band's rings and triangles, the parent's blend source and the texture-blend
// shell, in that order.
#include "nodes/StitchNode/StitchBandGeometry.h"

#include "generators/Generator.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/OxaSysApp.h"

#include <omp.h>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t c_nBandMessageParentLoop = 72;
constexpr int32_t c_nBandMessageChildLoop = 73;
constexpr int c_nBandChildSkinGroup = 2; // the node's hand-edit group "Child"
constexpr int32_t c_nBandNoUvArea = -10;
constexpr uint32_t c_uiBandUnmapped = 0xFFFFFFFFu;
constexpr size_t c_nBandReservedIndices = 1000;
constexpr float c_fBandPi = 3.14159265f;

// The triangles of a source skin around a centre, taken as the region extraction of the band build does.
struct SBandRegion
{
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<uint32_t> m_vecIndices;
        int m_nTaken = 0;
};

enum EBandCornerTest
{
    eBandNotAllAbove, // some corner on or below the plane (a value that is not a number counts as not above)
    eBandSomeAbove,   // some corner above the plane
};

// Every triangle of source (not collapsed to (0, 0, 0)) that passes the corner test against the plane and
// whose corners all lie within fRadius of vecCentre measured in the plane; shared vertices are copied once,
// numbered by first appearance, with weight and position w 1.0 (and default wind data with bResetWind). With
// bTake the selected triangles are collapsed in source and counted, and kept with their corners in pTaken
// when given.
SBandRegion ExtractBandRegion(CSkin& source, const OxaVec4& vecPlane, EBandCornerTest eTest, const OxaVec3& vecCentre,
                              float fRadius, bool bTake, bool bResetWind,
                              std::vector<SStitchTakenTriangle>* pTaken = nullptr)
{
    SBandRegion sRegion;
    sRegion.m_vecIndices.reserve(c_nBandReservedIndices);
    std::vector<uint32_t> vecMap;
    std::vector<uint32_t> vecSources;
    const OxaVec3 n(vecPlane.x, vecPlane.y, vecPlane.z);
    const float fRadiusSquared = fRadius * fRadius;
    const uint32_t uiEnd = source.m_uiNumIndices - source.m_uiNumIndices % 3;
    for (uint32_t k = 0; k < uiEnd; k += 3)
    {
        uint32_t* pTriangle = source.m_pIndices + k;
        if (pTriangle[0] == 0 && pTriangle[1] == 0 && pTriangle[2] == 0)
            continue;
        if (pTriangle[0] >= source.m_uiNumVertices || pTriangle[1] >= source.m_uiNumVertices ||
            pTriangle[2] >= source.m_uiNumVertices)
            continue;
        int nAbove = 0;
        bool bWithin = true;
        for (int c = 0; c < 3; ++c)
        {
            const OxaVec3 v = source.m_pVertices[pTriangle[c]].in_vPosition.GetXYZ();
            const float h = Dot(n, v) + vecPlane.w;
            nAbove += h > 0.0f ? 1 : 0;
            const OxaVec3 d = v - n * h - vecCentre;
            bWithin = bWithin && Dot(d, d) <= fRadiusSquared;
        }
        const bool bPasses = eTest == eBandNotAllAbove ? nAbove < 3 : nAbove > 0;
        if (!bPasses || !bWithin)
            continue;
        if (vecMap.empty())
            vecMap.assign(source.m_uiNumVertices, c_uiBandUnmapped);
        for (int c = 0; c < 3; ++c)
        {
            uint32_t& uiNew = vecMap[pTriangle[c]];
            if (uiNew == c_uiBandUnmapped)
            {
                uiNew = static_cast<uint32_t>(vecSources.size());
                vecSources.push_back(pTriangle[c]);
            }
            sRegion.m_vecIndices.push_back(uiNew);
        }
        if (bTake)
        {
            if (pTaken != nullptr)
                pTaken->push_back({k, {pTriangle[0], pTriangle[1], pTriangle[2]}});
            pTriangle[0] = pTriangle[1] = pTriangle[2] = 0;
            ++sRegion.m_nTaken;
        }
    }
    float afDefaultWind[12];
    SSkinVertex().GetWindData(afDefaultWind);
    sRegion.m_vecVertices.reserve(vecSources.size());
    for (uint32_t uiSource : vecSources)
    {
        SSkinVertex v = source.m_pVertices[uiSource];
        v.in_vLodData.w = 1.0f;
        v.in_vPosition.w = 1.0f;
        if (bResetWind)
            v.SetWindData(afDefaultWind);
        sRegion.m_vecVertices.push_back(v);
    }
    return sRegion;
}

// Clips every triangle the region holds now (not the ones the clipping appends), then removes the deleted ones.
void ClipBandRegion(const OxaVec4& vecPlane, SBandRegion& sRegion, int nWindType, bool bDropPositive, bool bMark,
                    std::vector<OxaVec3>* pCutPoints)
{
    ClipStolenTriangles(vecPlane, sRegion.m_vecVertices, sRegion.m_vecIndices, nWindType, bDropPositive, bMark,
                        pCutPoints, nullptr);
}

// The child's skin of the level that stages A and B take from, or null after making the stitch invalid: a
// child that cannot be stitched (message 79), a missing skin or a negative blend height (silently).
CSkin* FindChildStageSkin(CStitchNode& node, CNode& child, int nLod)
{
    CSkin* pSkin = FindStitchSkin(node, child, nLod, false);
    if (pSkin != nullptr && node.GetFloat(StitchProperty::eBlendHeight) * node.m_fMaxRadius < 0.0f)
    {
        node.SetStitchValid(false);
        return nullptr;
    }
    return pSkin;
}

int GetBandMaterial(CNode& neighbour)
{
    int nUvArea = c_nBandNoUvArea;
    return neighbour.GetMaterialForProperty(neighbour.GetSegmentPropertyIndex(), nUvArea);
}

void SetBandSkinWeights(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        skin.m_pVertices[i].in_vLodData.w = 1.0f;
}
} // namespace

void CStitchNode::BuildBandGeometry(SStitchLodGeometry& sRecord, int nLod)
{
    using namespace StitchProperty;
    // The child's and the parent's skins are edited in place: one stitch at a time.
    assert(!omp_in_parallel() || (m_pGenerator != nullptr && m_pGenerator->m_bSerial));

    // A build that stops early leaves no band of an earlier placement behind: the caller then restores the
    // child's skin rather than keep a band that no longer meets it.
    sRecord.m_skinBand.m_uiNumVertices = 0;
    sRecord.m_skinBand.m_uiNumIndices = 0;
    sRecord.m_skinBand.m_uiNumQuadIndices = 0;

    // 1. Neighbours.
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    CNode* pParentMesh = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    CNode* pChild = GetChildObjectCount() > 0 ? GetChildNode(0) : nullptr;
    if (pParentMesh == nullptr || pChild == nullptr)
    {
        SetStitchValid(false);
        return;
    }
    // 2.-4.
    if (nLod == 0)
    {
        int32_t nMaterial = 0;
        int32_t nSecond = 0;
        // Quiet: a stitch without a band material of its own is no fault (the band then has none).
        GetSeasonMaterialForNode(m_pPropertyValues[eBandMaterial], this, eBandMaterial, m_aEdits, nullptr, nMaterial,
                                 nSecond, true, &m_nBandUvArea);
        m_nBandMaterialId = nMaterial;
    }
    // A build again on skins that were not built afresh starts from them as they were before the last one
    // took its triangles: the backups and the steals see the whole surface. The backups are of the level-0
    // skins, which a lower level finds cut already: only level 0 takes them.
    if (nLod == 0)
    {
        GiveBackBandTriangles(*pParentMesh, pChild);
        pParentMesh->BackupSkinPositions();
        pChild->BackupSkinPositions();
    }
    m_nChildMaterialId = GetBandMaterial(*pChild);

    const int nWindType = StealWindType(*this);
    const float fRegionRadius = m_fMaxRadius * GetFloat(eClearance);
    // 5. Stage A: the child's blend region, the first target of the band rays, mapped about the stitch axis.
    if (CSkin* pChildSkin = m_bStitchValid ? FindChildStageSkin(*this, *pChild, nLod) : nullptr)
    {
        SBandRegion sRegion =
            ExtractBandRegion(*pChildSkin, m_planeClip, eBandNotAllAbove, m_vAxisEnd, fRegionRadius, false, false);
        ClipBandRegion(m_planeBlend, sRegion, nWindType, false, true, nullptr);
        ClipBandRegion(m_planeClip, sRegion, nWindType, false, true, nullptr);
        std::vector<SSkinVertexData> vecExtras;
        MapBlendRegionTexCoords(sRegion.m_vecVertices, sRegion.m_vecIndices, vecExtras);
        SetGeometryVertices(m_skinChildRegion, sRegion.m_vecVertices, sRegion.m_vecIndices, &vecExtras);
    }
    // 6.-7. The parent's steal and loop.
    StealBandRegion(sRecord, *pParentMesh, nLod);
    if (!DetectStitchLoop(sRecord.m_vecParentCutPoints, sRecord.m_skinStolen, sRecord.m_vecParentLoop))
    {
        SetStitchValid(false);
        ReportStitchMessage(c_nBandMessageParentLoop);
    }
    // 8. Stage B: the child below the cut plane, taken out of the child's skin, cut, welded and hand-edited.
    if (CSkin* pChildSkin = m_bStitchValid ? FindChildStageSkin(*this, *pChild, nLod) : nullptr)
    {
        SBandRegion sRegion = ExtractBandRegion(*pChildSkin, m_planeClip, eBandNotAllAbove, m_vAxisEnd, fRegionRadius,
                                                true, true, nLod == 0 ? &m_vecBandChildTaken : nullptr);
        SetGeometryVertices(m_skinChildRemainder, sRegion.m_vecVertices, sRegion.m_vecIndices, nullptr);
        sRecord.m_vecChildCutPoints.clear();
        ClipBandRegion(m_planeCut, sRegion, nWindType, true, true, &sRecord.m_vecChildCutPoints);
        float fPositionTolerance = 0.0f;
        float fUvTolerance = 0.0f;
        ComputeStealWeldTolerances(*this, sRegion.m_vecVertices, fPositionTolerance, fUvTolerance);
        WeldSkinVertices(sRegion.m_vecVertices, sRegion.m_vecIndices, nullptr, fPositionTolerance, fUvTolerance);
        SetGeometryVertices(sRecord.m_skinChild, sRegion.m_vecVertices, sRegion.m_vecIndices, nullptr);
        pChild->SetMeshLod(sRegion.m_nTaken);
        ApplyStitchVertexEdits(*this, sRecord.m_skinChild, c_nBandChildSkinGroup, nLod);
    }
    // 9.-11. The child's loop and the texture aspect; nothing further without both loops.
    if (!DetectStitchLoop(sRecord.m_vecChildCutPoints, sRecord.m_skinChild, sRecord.m_vecChildLoop))
    {
        SetStitchValid(false);
        ReportStitchMessage(c_nBandMessageChildLoop);
    }
    m_fTextureAspect = (m_vAxisStart - m_vAxisEnd).Length() / (c_fBandPi * (m_fMaxRadius + m_fMinRadius));
    if (!m_bStitchValid)
        return;

    // 12.-13. The rings.
    DistributeBandRings(sRecord);
    if (m_bStitchValid)
    {
        if (m_vecSpine.size() < 2)
        {
            if (g_pSysApp != nullptr)
                g_pSysApp->Print("<error>[INTERNAL ERROR] Stitch spine initialized improperly.\n");
            SetStitchValid(false);
        }
        else
        {
            m_nChildMaterialId = GetBandMaterial(*pChild);
            CastBandRings(sRecord);
        }
    }
    // 14.-17. Whatever the band holds now gets its triangles and seam copies.
    BuildBandTriangles(sRecord);
    CopyBandSeamTriangles(sRecord);
    m_nParentMaterialId = GetBandMaterial(*pParentMesh);
    m_skinBlendProjection = m_skinParentRegion;

    // 18. Stage C: the parent's blend source, from its level-0 backup that still holds what the steal took.
    if (m_bStitchValid)
    {
        CSkin* pBackup = FindStitchSkin(*this, *pParentMesh, 0, true);
        if (pBackup != nullptr)
        {
            SBandRegion sRegion =
                ExtractBandRegion(*pBackup, m_planeBlend, eBandSomeAbove, m_vStitchPoint, fRegionRadius, false, true);
            ClipBandRegion(m_planeBlend, sRegion, nWindType, false, false, nullptr);
            ClipBandRegion(m_planeClip, sRegion, nWindType, false, false, nullptr);
            for (SSkinVertex& v : sRegion.m_vecVertices)
                v.in_vLodData.w = 1.0f;
            SetGeometryVertices(m_skinBlendProjection, sRegion.m_vecVertices, sRegion.m_vecIndices, nullptr);
            m_nParentMaterialId = GetBandMaterial(*pParentMesh);
        }
    }
    // 19.-21.
    m_skinBlendSource = m_skinBlendProjection;
    BuildBlendProjection(sRecord);
    SetBandSkinWeights(sRecord.m_skinBand);
    SetBandSkinWeights(sRecord.m_skinStolen);
    SetBandSkinWeights(sRecord.m_skinChild);
}
