// The feature triangles of a branch skin: the skin unrolled into the plane (u x W, t), extra points added
// there (the cut-out meshes of the branch's materials once per texture tile, stitch rings that keep the cross
// section, points placed by hand, points scattered by a painted density), all of them triangulated, and the
// skin rebuilt from the triangulation.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchFeaturePoints.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "triangulation/DelaunayTriangulation.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace
{
constexpr int32_t c_nFeatureMessageInvalidTriangulation = 50;
constexpr float c_fFeatureTwoPi = 6.2831855f;
// The tile grid of the cut-out meshes follows the texture's U and V spans; past this many cells the meshes
// add nothing.
constexpr size_t c_nFeatureCellCap = 1u << 20;
// Painted-density candidates examined at most (each draws a random number); past them no more are added.
constexpr size_t c_nFeatureCandidateCap = 16000000;
// Points closer than this in x and y are one point.
constexpr double c_fFeatureSamePoint = 1e-9;
// How far (in domain extents) the four helper corners of the triangulation lie outside the points.
constexpr double c_fFeatureFrameDistance = 1e4;

// A curve value, scale or density that is not finite counts as 0.
float FeatureFinite(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}

// A stitch-preserving tile of the cut-out grid: its bounds, its ring range and the heights placed in it.
struct SFeatureTileCell
{
        float m_fMinX = FLT_MAX;
        float m_fMinY = FLT_MAX;
        float m_fMaxX = -FLT_MAX;
        float m_fMaxY = -FLT_MAX;
        int32_t m_nFirstRing = 1073741823;
        int32_t m_nLastRing = 0;
        std::vector<float> m_vecHeights;
        bool m_bDrop = false;
};

// A UV area's span: u from corner 0 to corner 1, v from corner 1 to corner 2; the whole texture for -10 or
// an index the material does not have.
struct SFeatureArea
{
        float u0 = 0.0f;
        float u1 = 1.0f;
        float v0 = 0.0f;
        float v1 = 1.0f;
};

SFeatureArea FeatureAreaOf(const CAssets& assets, int32_t nMaterialId, int32_t nArea)
{
    SFeatureArea sArea;
    if (nArea < 0)
        return sArea;
    std::vector<SUVArea> vecAreas;
    assets.GetUVAreas(nMaterialId, vecAreas);
    if (static_cast<size_t>(nArea) >= vecAreas.size())
        return sArea;
    const SUVArea& sUv = vecAreas[static_cast<size_t>(nArea)];
    sArea.u0 = sUv.Corner0X;
    sArea.u1 = sUv.Corner1X;
    sArea.v0 = sUv.Corner1Y;
    sArea.v1 = sUv.Corner2Y;
    return sArea;
}

bool FeatureDeleted(const CVertexEditor* pEditor, size_t nIndex)
{
    // The mask comes from model files: entries past its end count as absent.
    return pEditor != nullptr && nIndex < pEditor->m_vecDeleted.size() && pEditor->m_vecDeleted[nIndex] == 1;
}

// The first ring interval k with V_k <= V <= V_k+1 and V_k < V_k+1; -1 for none.
int FeatureRingForV(const std::vector<SFrameVertex>& vecRings, float V)
{
    for (size_t k = 0; k + 1 < vecRings.size(); ++k)
    {
        const float a = vecRings[k].m_fV;
        const float b = vecRings[k + 1].m_fV;
        if (a <= V && V <= b && a < b)
            return static_cast<int>(k);
    }
    return -1;
}
} // namespace

void CBranchNode::AddStitchRing(int nCount, SFeaturePoints& sPoints, float y, float fWidth, float fScaleU)
{
    int n = static_cast<int>(static_cast<float>(nCount) * fScaleU + 0.5f);
    if (n < 5)
        n = 4;
    const double fTolerance = static_cast<double>(fWidth / static_cast<float>(n - 1) * 0.25f);
    for (int i = 0; i <= n - 2; ++i)
    {
        if (!sPoints.HasRoom())
            return;
        const float x = static_cast<float>(i) / static_cast<float>(n - 1) * fWidth;
        if (i == 0)
        {
            // A ring at a height that already has its seam pair (another tile's ring of the same row) repeats
            // it: the repeat is a placeholder pair, left out like any repeated point.
            const bool bRepeat = sPoints.m_cGrid.HasPointWithin(sPoints.m_vecXY, 0.0, y, c_fFeatureSamePoint);
            if (bRepeat)
                sPoints.PushPlaceholder();
            else
                sPoints.Push(0.0, y);
            if (!sPoints.HasRoom())
                return;
            sPoints.m_vecTwins.push_back(static_cast<uint32_t>(sPoints.Count()));
            if (bRepeat)
                sPoints.PushPlaceholder();
            else
                sPoints.Push(fWidth, y);
            continue;
        }
        if (sPoints.m_cGrid.HasPointWithin(sPoints.m_vecXY, x, y, fTolerance))
            sPoints.PushPlaceholder();
        else
            sPoints.Push(x, y);
    }
}

bool CBranchNode::ComputeFeatureTriangles(SBranchSkinRecord& sRecord, int nLod, float fLodAmount)
{
    CSkin& skin = sRecord.m_cSkin;
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->m_fResolution : 0.0f;
    const float fFeatureCurves = FeatureFinite(EvaluatePropertyCurve(eBranchRecordSegmentsResolutionFeatures, fResolution)) *
                                 FeatureFinite(EvaluatePropertyCurve(eBranchRecordDynamicLODFeatures, fLodAmount));

    // 1. The share of each cut-out mesh's vertices that is used.
    float s = std::clamp(FeatureFinite(GetEffectiveFloat(eBranchRecordSegmentsFeaturesMeshScale)), 0.0f, 1.0f);
    s = std::clamp(FeatureFinite(s * fFeatureCurves), 0.0f, 1.0f);
    const float fKeep = FeatureFinite(GetEffectiveFloat(eBranchRecordSegmentsFeaturesMeshKeepChance));
    const int nStyle = GetEffectiveChoice(eBranchRecordSegmentsFeaturesMeshStitchingStyle);
    const bool bPreserve = nStyle == 1;
    float W = c_fFeatureTwoPi * m_fStartRadius / m_fLength;
    if (!std::isfinite(W) || W < 0.0f)
        W = 0.0f;

    // 2. The mesh level of each cut-out mesh and the budget of feature vertices.
    const bool bEnabled = GetEffectiveBool(eBranchRecordSegmentsFeaturesMeshEnabled);
    std::vector<int> vecMeshIds;
    if (bEnabled)
        GetCutoutMeshIds(vecMeshIds);
    const float fLodFraction = FeatureLodFraction(pModel, nLod);
    const int nLodOffset = GetEffectiveInt(eBranchRecordSegmentsFeaturesMeshLODOffset);
    const auto MeshLod = [&](int nId, const SMeshInfo*& pInfo) -> int {
        pInfo = nId != -3 && pModel != nullptr ? pModel->GetAssets().GetMeshInfo(nId) : nullptr;
        return pInfo != nullptr ? ChooseFeatureMeshLod(*pInfo, fLodFraction, nLodOffset) : -1;
    };
    const auto MeshShare = [s](const SMeshInfo& sInfo, int m) {
        return static_cast<size_t>(static_cast<float>(sInfo.Lods[static_cast<size_t>(m)].Vertices.size()) * s + 0.5f);
    };
    size_t B = 0;
    for (const int nId : vecMeshIds)
    {
        const SMeshInfo* pInfo = nullptr;
        const int m = MeshLod(nId, pInfo);
        if (m >= 0)
            B += MeshShare(*pInfo, m);
    }

    // 3. The skin's own vertices, ring by ring.
    CVertexEditor* pEditor = GetVertexEditor(0, nLod, false);
    SFeaturePoints sPoints;
    sPoints.m_nCap = std::max<size_t>(g_nFeaturePointCap, skin.m_uiNumVertices);
    sPoints.m_vecXY.reserve(2 * static_cast<size_t>(skin.m_uiNumVertices));
    for (size_t r = 0; r < vecRings.size(); ++r)
    {
        const SFrameVertex& sRing = vecRings[r];
        for (int j = 0; j < sRing.m_nVertexCount; ++j)
        {
            const auto v = static_cast<uint32_t>(sRing.m_nFirstVertex + j);
            const size_t c = sPoints.Count();
            if (v >= skin.m_uiNumVertices || (FeatureDeleted(pEditor, c) && !(r == 0 && j == 0)))
                sPoints.PushPlaceholder();
            else
            {
                const OxaVec2& vecUt = skin.m_pVertexData[v].vecAux0;
                sPoints.Push(static_cast<double>(vecUt.x * W), vecUt.y);
            }
        }
    }

    // 4. and 5. Cut-out mesh points, once per texture tile.
    const size_t nRings = vecRings.size();
    if (!vecMeshIds.empty() && bEnabled && nRings > 0 && skin.m_uiNumVertices > 0 && B > 0)
    {
        const SFrameVertex& sFirstRing = vecRings.front();
        const float fUFirst = skin.m_pVertices[sFirstRing.m_nFirstVertex].in_vTexCoords.x;
        const float fULast = skin.m_pVertices[sFirstRing.m_nFirstVertex + std::max(0, sFirstRing.m_nVertexCount - 1)]
                                 .in_vTexCoords.x;
        const float fVFirst = sFirstRing.m_fV;
        const float fVLast = vecRings.back().m_fV;
        const float fUSpan = fULast - fUFirst;
        const float sU = fULast < fUFirst ? -1.0f : 1.0f;
        const float sV = fVLast < fVFirst ? -1.0f : 1.0f;
        const float fColumns = std::fabs(fUSpan) + 0.5f;
        const float fRows = std::fabs(fVLast - fVFirst) + 0.5f;
        if (!std::isfinite(fColumns) || !std::isfinite(fRows) ||
            (static_cast<double>(fColumns) + 1.0) * (static_cast<double>(fRows) + 1.0) > static_cast<double>(c_nFeatureCellCap))
            sPoints.m_bCapped = true;
        else
        {
            const int nColumns = static_cast<int>(fColumns) + 1;
            const int nRows = static_cast<int>(fRows) + 1;
            const float U0 = std::floor(fUFirst);
            const float V0 = std::floor(std::min(fVFirst, fVLast));
            unsigned uiCursor = RandomTableStart(m_uiSeed);
            const bool bDraw = fKeep < 1.0f && bPreserve;
            const CAssets& assets = pModel->GetAssets();
            const SBranchTiling* pTiling = m_pTiling;
            const bool bSingleArea = pTiling != nullptr && pTiling->m_bChosen;
            const bool bPerTile =
                !bSingleArea && pTiling != nullptr && (!pTiling->m_vecTiles.empty() || !pTiling->m_vecFirstTiles.empty());
            const SFeatureArea sSingle = bSingleArea ? FeatureAreaOf(assets, pTiling->m_sChosen.m_nMaterialId,
                                                                     pTiling->m_sChosen.m_nUvArea)
                                                     : SFeatureArea();
            const int nTilesPerRow = pTiling != nullptr ? pTiling->m_nLastKey - pTiling->m_nFirstKey + 1 : 1;
            std::vector<SFeatureTileCell> vecCells;
            bool bFull = false;

            for (const int nId : vecMeshIds)
            {
                const SMeshInfo* pInfo = nullptr;
                const int m = MeshLod(nId, pInfo);
                if (m < 0 || bFull)
                    continue;
                const std::vector<SMeshVertex>& vecVertices = pInfo->Lods[static_cast<size_t>(m)].Vertices;
                const size_t nUse = std::min({MeshShare(*pInfo, m), B, vecVertices.size()});
                if (bPreserve)
                {
                    vecCells.assign(static_cast<size_t>(nColumns) * static_cast<size_t>(nRows), SFeatureTileCell());
                    if (bDraw)
                        for (int i = 0; i < nColumns; ++i)
                            for (int j = 0; j < nRows; ++j)
                                vecCells[static_cast<size_t>(j * nColumns + i)].m_bDrop =
                                    fKeep < RandomTableDraw(uiCursor);
                }
                // Places the point of mesh coordinate (a, b) in tile (i, j) when that tile keeps its features.
                const auto Place = [&](int i, int j, float x, float V) {
                    SFeatureTileCell* pCell = bPreserve ? &vecCells[static_cast<size_t>(j * nColumns + i)] : nullptr;
                    if (pCell != nullptr && pCell->m_bDrop)
                        return;
                    if (!sPoints.HasRoom())
                    {
                        bFull = true;
                        return;
                    }
                    if (FeatureDeleted(pEditor, sPoints.Count()))
                    {
                        sPoints.PushPlaceholder();
                        return;
                    }
                    if (nRings < 2 || fVLast < fVFirst)
                        return;
                    const int k = FeatureRingForV(vecRings, V);
                    if (k < 0)
                        return;
                    const SFrameVertex& sA = vecRings[static_cast<size_t>(k)];
                    const SFrameVertex& sB = vecRings[static_cast<size_t>(k) + 1];
                    const float y = sA.m_fT + (sB.m_fT - sA.m_fT) * (V - sA.m_fV) / (sB.m_fV - sA.m_fV);
                    sPoints.Push(x, y);
                    if (pCell != nullptr)
                    {
                        pCell->m_fMinX = std::min(pCell->m_fMinX, x);
                        pCell->m_fMinY = std::min(pCell->m_fMinY, y);
                        pCell->m_fMaxX = std::max(pCell->m_fMaxX, x);
                        pCell->m_fMaxY = std::max(pCell->m_fMaxY, y);
                        pCell->m_nFirstRing = std::min(pCell->m_nFirstRing, k);
                        pCell->m_nLastRing = std::max(pCell->m_nLastRing, k);
                        pCell->m_vecHeights.push_back(y);
                    }
                };
                for (size_t nVertex = 0; nVertex < nUse && !bFull; ++nVertex)
                {
                    const float u = vecVertices[nVertex].TexCoord.x;
                    const float v = vecVertices[nVertex].TexCoord.y;
                    if (bPerTile)
                    {
                        for (int i = 0; i < nColumns && !bFull; ++i)
                            for (int j = 0; j < nRows && !bFull; ++j)
                            {
                                const size_t nTile = static_cast<size_t>(j) * static_cast<size_t>(std::max(nTilesPerRow, 1));
                                if (nTile >= pTiling->m_vecPatches.size())
                                    continue;
                                const SBranchPatch& sTile = pTiling->m_vecPatches[nTile];
                                std::vector<int> vecTileMeshes;
                                assets.GetCutoutMeshIds(sTile.m_nMaterialId, -10, vecTileMeshes);
                                if (std::find(vecTileMeshes.begin(), vecTileMeshes.end(), nId) == vecTileMeshes.end())
                                    continue;
                                const SFeatureArea sArea = FeatureAreaOf(assets, sTile.m_nMaterialId, sTile.m_nUvArea);
                                const float a = (u - sArea.u0) / (sArea.u1 - sArea.u0);
                                const float b = (v - sArea.v0) / (sArea.v1 - sArea.v0);
                                if (!(a >= 0.0f && a <= 1.0f) || !(b > 0.0f && b <= 1.0f))
                                    continue;
                                const float U = static_cast<float>(i) * sU + a + U0;
                                const float e = (U - fUFirst) / fUSpan;
                                // Points outside the skin's U range would fold the domain over itself.
                                if (U - fUFirst > fULast || !(e > 0.0f && e < 1.0f))
                                    continue;
                                Place(i, j, e * W, static_cast<float>(j) * sV + b + V0);
                            }
                        continue;
                    }
                    float a = u;
                    float b = v;
                    if (bSingleArea)
                    {
                        a = (u - sSingle.u0) / (sSingle.u1 - sSingle.u0);
                        b = (v - sSingle.v0) / (sSingle.v1 - sSingle.v0);
                        if (!(a >= 0.0f && a <= 1.0f) || !(b >= 0.0f && b <= 1.0f))
                            continue;
                    }
                    for (int i = 0; i < nColumns && !bFull; ++i)
                    {
                        const float U = U0 + a + static_cast<float>(i) * sU;
                        const float e = (U - fUFirst) / fUSpan;
                        if (!(e > 0.0f && e < 1.0f))
                            continue;
                        for (int j = 0; j < nRows && !bFull; ++j)
                            Place(i, j, e * W, V0 + b + static_cast<float>(j) * sV);
                    }
                }

                // Stitch rings keep the cross section around each tile's features.
                if (!bPreserve || bFull)
                    continue;
                const float fScaleV = FeatureFinite(GetEffectiveFloat(eBranchRecordSegmentsFeaturesMeshStitchingScaleV));
                const float fScaleU = FeatureFinite(GetEffectiveFloat(eBranchRecordSegmentsFeaturesMeshStitchingScaleU));
                for (int i = 0; i < nColumns && !sPoints.m_bCapped; ++i)
                    for (int j = 0; j < nRows && !sPoints.m_bCapped; ++j)
                    {
                        const SFeatureTileCell& sCell = vecCells[static_cast<size_t>(j * nColumns + i)];
                        if (!(sCell.m_fMinX <= sCell.m_fMaxX && sCell.m_fMinY <= sCell.m_fMaxY))
                            continue;
                        const int ra = sCell.m_nFirstRing;
                        const int rb = sCell.m_nLastRing + 1;
                        if (ra < 0 || static_cast<size_t>(rb) >= nRings)
                            continue;
                        const SFrameVertex& sA = vecRings[static_cast<size_t>(ra)];
                        const SFrameVertex& sB = vecRings[static_cast<size_t>(rb)];
                        const float T = sB.m_fT - sA.m_fT;
                        if (T == 0.0f)
                            continue;
                        const int na = sA.m_nVertexCount;
                        const int nb = sB.m_nVertexCount;
                        const float d = W / static_cast<float>(std::max(1, std::min(na, nb)));
                        const float h = sCell.m_fMaxY - sCell.m_fMinY;
                        const int R = static_cast<int>(
                            static_cast<float>(static_cast<int>(h / d + 0.5f)) * fScaleV + 0.5f);
                        const auto Count = [&](float y) {
                            return static_cast<int>(static_cast<float>(na) +
                                                    static_cast<float>(nb - na) * (y - sA.m_fT) / T + 0.5f);
                        };
                        if (R < 1 || (R == 1 && h <= d))
                        {
                            const float y = (sCell.m_fMinY + sCell.m_fMaxY) * 0.5f;
                            AddStitchRing(Count(y), sPoints, y, W, fScaleU);
                            continue;
                        }
                        const float fHalf = h / (2.0f * static_cast<float>(R));
                        for (int q = 0; q <= R && !sPoints.m_bCapped; ++q)
                        {
                            const float y = sCell.m_fMinY + h * static_cast<float>(q) / static_cast<float>(R);
                            const bool bNear = std::any_of(sCell.m_vecHeights.begin(), sCell.m_vecHeights.end(),
                                                           [y, fHalf](float fHeight) { return std::fabs(fHeight - y) <= fHalf; });
                            if (bNear)
                                AddStitchRing(Count(y), sPoints, y, W, fScaleU);
                        }
                    }
            }
        }
    }

    // 7. Points placed by hand.
    if (pEditor != nullptr)
    {
        const float g = (m_uBranchFlags & c_uBranchRadiusLock) != 0 ? m_fGrowthScale : 1.0f;
        for (size_t k = 0; k < pEditor->m_vecFeaturePoints.size() && sPoints.HasRoom(); ++k)
        {
            const OxaVec2& vecPoint = pEditor->m_vecFeaturePoints[k];
            const int64_t nMask = static_cast<int64_t>(pEditor->m_nFirstFeaturePointMask) + static_cast<int64_t>(k);
            if (nMask >= 0 && FeatureDeleted(pEditor, static_cast<size_t>(nMask)))
                sPoints.PushPlaceholder();
            else if (g > vecPoint.y)
                sPoints.Push(static_cast<double>(vecPoint.x * W), vecPoint.y);
        }
    }

    // 8. Points scattered by the painted density.
    const SPaintBuffer* pDensity = m_pEditData != nullptr ? &m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices] : nullptr;
    if (pDensity != nullptr && pDensity->m_nWidth > 0 && pDensity->m_nHeight > 0 && !pDensity->m_vecData.empty() &&
        !sPoints.m_bCapped)
    {
        unsigned uiSeed = RandomTableStart(static_cast<unsigned>(GetEffectiveInt(eBranchRecordSegmentsFeaturesFreehandSeed)));
        const float d = FeatureFinite(FeatureFinite(GetEffectiveFloat(eBranchRecordSegmentsFeaturesFreehandDensity)) *
                                      fFeatureCurves);
        const float fStep = d > 0.0f ? std::max(1.0f / d, 0.001f) : 0.0f;
        const float fColumnStep = fStep / std::max(W, 1.0f);
        const float fRowStep = std::min(W, 1.0f) * fStep;
        const bool bGrowing = (m_uBranchFlags & c_uBranchRadiusLock) != 0;
        size_t nCandidates = 0;
        if (fColumnStep > 0.0f && fRowStep > 0.0f)
            for (float a = 0.0f; a <= 100.0f && !sPoints.m_bCapped; a += fColumnStep)
                for (float b = 0.0f; b <= 100.0f; b += fRowStep)
                {
                    if (++nCandidates > c_nFeatureCandidateCap)
                    {
                        sPoints.m_bCapped = true;
                        break;
                    }
                    const float fRandom = RandomTableDraw(uiSeed);
                    const int nColumn = std::clamp(static_cast<int>(static_cast<float>(pDensity->m_nWidth) * a / 100.0f), 0,
                                                   pDensity->m_nWidth - 1);
                    const int nRow = std::clamp(static_cast<int>(static_cast<float>(pDensity->m_nHeight) * b / 100.0f), 0,
                                                pDensity->m_nHeight - 1);
                    const size_t nEntry = static_cast<size_t>(nRow) * static_cast<size_t>(pDensity->m_nWidth) +
                                          static_cast<size_t>(nColumn);
                    // The map comes from model files: a value past its end is no paint.
                    if (nEntry >= pDensity->m_vecData.size() || !(pDensity->m_vecData[nEntry] > fRandom))
                        continue;
                    float y = b / 100.0f;
                    if (bGrowing)
                    {
                        y -= 1.0f - m_fGrowthScale;
                        if (y < 0.0f)
                            continue;
                    }
                    if (!sPoints.HasRoom())
                        break;
                    sPoints.Push(static_cast<double>(a / 100.0f * W), y);
                    const bool bFirstColumn = a < 0.0001f;
                    const bool bLastColumn = std::fabs(a - 100.0f) < 0.0001f;
                    if ((bFirstColumn || bLastColumn) && sPoints.HasRoom())
                        sPoints.PushTwin(bFirstColumn ? W : 0.0f, y);
                }
    }
    if (sPoints.m_bCapped && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning>Branch '%s': more feature vertices than the %zu a skin takes; the rest are left out.\n",
                         GetName().c_str(), sPoints.m_nCap);

    // 9. to 12. Triangulation of the quantised points and the rebuild; any failure gives the node up.
    try
    {
        std::vector<double> vecQuantised(sPoints.m_vecXY.size());
        for (size_t i = 0; i < vecQuantised.size(); ++i)
            vecQuantised[i] = static_cast<double>(
                static_cast<float>(std::floor(static_cast<float>(sPoints.m_vecXY[i]) * 100000.0f)) / 100000.0f);
        const CSkin ringSkin = skin;
        sRecord.m_uiRingVertexCount = skin.m_uiNumVertices;
        // The domain's edges are straight rows of points (the seam columns x = 0 and x = W, the first and last
        // rings): on the hull of the points alone the sweep leaves such in-between points out. Four far corners
        // put every point inside; the triangles that use a corner are dropped again.
        const uint64_t nPoints = sPoints.Count();
        double fMinX = 0.0;
        double fMaxX = 0.0;
        double fMinY = 0.0;
        double fMaxY = 0.0;
        for (uint64_t n = 0; n < nPoints; ++n)
        {
            fMinX = n == 0 ? vecQuantised[0] : std::min(fMinX, vecQuantised[2 * n]);
            fMaxX = n == 0 ? vecQuantised[0] : std::max(fMaxX, vecQuantised[2 * n]);
            fMinY = n == 0 ? vecQuantised[1] : std::min(fMinY, vecQuantised[2 * n + 1]);
            fMaxY = n == 0 ? vecQuantised[1] : std::max(fMaxY, vecQuantised[2 * n + 1]);
        }
        const double fFar = c_fFeatureFrameDistance * std::max({fMaxX - fMinX, fMaxY - fMinY, 1e-3});
        vecQuantised.insert(vecQuantised.end(), {fMinX - fFar, fMinY - fFar, fMaxX + fFar, fMinY - fFar, fMaxX + fFar,
                                                 fMaxY + fFar, fMinX - fFar, fMaxY + fFar});
        std::vector<uint64_t> vecTriangles = DelaunayTriangulate(vecQuantised);
        size_t nKept = 0;
        for (size_t i = 0; i + 2 < vecTriangles.size(); i += 3)
            if (vecTriangles[i] < nPoints && vecTriangles[i + 1] < nPoints && vecTriangles[i + 2] < nPoints)
            {
                std::copy(vecTriangles.begin() + static_cast<std::ptrdiff_t>(i),
                          vecTriangles.begin() + static_cast<std::ptrdiff_t>(i + 3),
                          vecTriangles.begin() + static_cast<std::ptrdiff_t>(nKept));
                nKept += 3;
            }
        vecTriangles.resize(nKept);
        if (vecTriangles.empty())
            throw std::runtime_error("not triangulation");
        if (vecTriangles.size() > UINT32_MAX || sPoints.Count() > UINT32_MAX)
            throw std::length_error("feature mesh too large");
        skin.SetVertexCount(static_cast<uint32_t>(sPoints.Count()));
        skin.SetTriangleIndexCount(static_cast<uint32_t>(vecTriangles.size()));
        skin.m_uiNumIndices = static_cast<uint32_t>(vecTriangles.size());
        const auto nTriangles = static_cast<int64_t>(vecTriangles.size() / 3);
        const std::vector<double>& vecXY = sPoints.m_vecXY;
#pragma omp parallel for schedule(static) if (!omp_in_parallel())
        for (int64_t i = 0; i < nTriangles; ++i)
        {
            const uint64_t A = vecTriangles[3 * i];
            const uint64_t B = vecTriangles[3 * i + 1];
            const uint64_t C = vecTriangles[3 * i + 2];
            const auto X = [&vecXY](uint64_t n) { return static_cast<float>(vecXY[2 * n]); };
            const auto Y = [&vecXY](uint64_t n) { return static_cast<float>(vecXY[2 * n + 1]); };
            const bool bSwap = (Y(A) - Y(C)) * (X(B) - X(A)) - (X(A) - X(C)) * (Y(B) - Y(A)) > 0.0f;
            skin.m_pIndices[3 * i] = static_cast<uint32_t>(bSwap ? B : A);
            skin.m_pIndices[3 * i + 1] = static_cast<uint32_t>(bSwap ? A : B);
            skin.m_pIndices[3 * i + 2] = static_cast<uint32_t>(C);
        }
        RebuildFeatureVertices(sRecord, nLod, sPoints, ringSkin);
    }
    catch (...)
    {
        EmptySkinInPlace(skin);
        EmptySkinInPlace(sRecord.m_cSkin2);
        ReportBranchMessage(c_nFeatureMessageInvalidTriangulation);
        // The dynamic levels' records are in use by the level pass that runs this one: a dynamic level gives
        // the node up without freeing them.
        if (nLod == 0)
            ResetGeometry();
        else
            SetState(c_uiStateValidPosition, false);
        return false;
    }
    return true;
}
