// The tiles of a branch textured in patches: the tile chooser (random materials from the weighted lists at
// level 0, replayed by the other levels) and the V of the rings along the spine, with rings inserted where a
// tile or a whole V unit begins.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchTexCoords.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float c_fTilesTwoPi = 6.2831855f;

// A draw from a weighted list: the first entry whose running weight reaches g x W; none: {0, 1.0, -10}.
SBranchPatch TilesWeightedDraw(const std::vector<SBranchPatch>& vecList, float fWeightSum, int32_t& nCursor)
{
    auto uiCursor = static_cast<unsigned>(std::max(nCursor, 0));
    const float g = RandomTableDraw(uiCursor);
    nCursor = static_cast<int32_t>(uiCursor);
    float fRunning = 0.0f;
    for (const SBranchPatch& sEntry : vecList)
    {
        fRunning += sEntry.m_fWeight;
        if (g * fWeightSum <= fRunning)
            return sEntry;
    }
    return SBranchPatch{0, 1.0f, -10};
}

// Width over height of the widest map of the material (1 without one, or for a height of 0).
float TilesWidestMapAspect(const CAssets::SMaterial& sMaterial)
{
    const SMaterialMap* pWidest = nullptr;
    for (const SMaterialMap& sMap : sMaterial.Maps)
        if (sMap.TexSizeX > 0.0f && (pWidest == nullptr || sMap.TexSizeX > pWidest->TexSizeX))
            pWidest = &sMap;
    return pWidest != nullptr && pWidest->TexSizeY != 0.0f ? pWidest->TexSizeX / pWidest->TexSizeY : 1.0f;
}

// The height of a tile of width w and aspect q; 0 when it is not a positive, finite length.
float TilesHeight(float w, float q)
{
    const float h = w / q;
    return h > 0.0f && std::isfinite(h) ? h : 0.0f;
}

// The rings with one more ring wherever a step position falls strictly inside a ring pair, taking the step's V.
void TilesInsertRingsAtSteps(std::vector<SFrameVertex>& vecRings, const std::vector<std::pair<float, float>>& vecSteps,
                             int nWindType)
{
    std::vector<SFrameVertex> vecOut;
    vecOut.reserve(vecRings.size() + vecSteps.size());
    size_t s = 0;
    for (size_t r = 0; r < vecRings.size(); ++r)
    {
        vecOut.push_back(vecRings[r]);
        if (r + 1 == vecRings.size())
            break;
        const float a = vecRings[r].m_fDistance;
        const float b = vecRings[r + 1].m_fDistance;
        while (s < vecSteps.size() && vecSteps[s].first <= a)
            ++s;
        // One ring per step; the steps are whole tiles apart, so a pair rarely holds more than one.
        while (s < vecSteps.size() && vecSteps[s].first < b && a != b)
        {
            SFrameVertex sRing;
            InterpolateFrameVertex(vecRings[r], vecRings[r + 1], nWindType, (vecSteps[s].first - a) / (b - a), sRing);
            sRing.m_fV = vecSteps[s].second;
            sRing.m_fVCopy = vecSteps[s].second;
            vecOut.push_back(sRing);
            ++s;
        }
    }
    vecRings = std::move(vecOut);
}
} // namespace

float CBranchNode::ChooseTile(int nLod, uint32_t uiCount)
{
    if (m_pTiling == nullptr)
        return 1.0f;
    SBranchTiling& sTiling = *m_pTiling;
    if (nLod != 0)
    {
        // A level may ask for more tiles than level 0 drew (its length differs a little): the last one repeats.
        const int32_t nCursor = sTiling.m_nReplayCursor++;
        if (nCursor >= 0 && static_cast<size_t>(nCursor) < sTiling.m_vecAspects.size())
            return sTiling.m_vecAspects[static_cast<size_t>(nCursor)];
        return sTiling.m_vecAspects.empty() ? 1.0f : sTiling.m_vecAspects.back();
    }
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CAssets* pAssets = pModel != nullptr ? &pModel->GetAssets() : nullptr;
    float a = 1.0f;
    if (sTiling.m_bPerSegment)
    {
        sTiling.m_nFirstKey = 0;
        sTiling.m_nLastKey = static_cast<int32_t>(uiCount) - 1;
        const bool bFirst = sTiling.m_vecPatches.empty() && !sTiling.m_vecFirstTiles.empty();
        const SBranchPatch sTile =
            bFirst ? TilesWeightedDraw(sTiling.m_vecFirstTiles, sTiling.m_fFirstTileWeightSum, sTiling.m_nRandomCursor)
                   : TilesWeightedDraw(sTiling.m_vecTiles, sTiling.m_fTileWeightSum, sTiling.m_nRandomCursor);
        if (pAssets != nullptr && pAssets->FindMaterial(sTile.m_nMaterialId) != nullptr)
            a = pAssets->GetMaterialAspectRatio(sTile.m_nMaterialId, sTile.m_nUvArea);
        sTiling.m_vecPatches.insert(sTiling.m_vecPatches.end(), uiCount, sTile);
    }
    else
    {
        sTiling.m_nFirstKey = 0;
        sTiling.m_nLastKey = 0;
        if (sTiling.m_bChosen)
            a = sTiling.m_fChosenAspect;
        else
        {
            const SBranchPatch sTile =
                TilesWeightedDraw(sTiling.m_vecTiles, sTiling.m_fTileWeightSum, sTiling.m_nRandomCursor);
            if (sTile.m_nUvArea == -10)
            {
                const CAssets::SMaterial* pMaterial =
                    pAssets != nullptr ? pAssets->FindMaterial(sTile.m_nMaterialId) : nullptr;
                if (pMaterial != nullptr)
                    a = TilesWidestMapAspect(*pMaterial);
            }
            sTiling.m_sChosen = sTile;
            sTiling.m_fChosenAspect = a;
            if (!sTiling.m_vecDrops.empty())
                sTiling.m_sChosen = sTiling.m_vecDrops.back();
            sTiling.m_bChosen = true;
        }
    }
    for (size_t i = 0; i < sTiling.m_vecDropIndices.size() && i < sTiling.m_vecDrops.size(); ++i)
    {
        const int32_t nIndex = sTiling.m_vecDropIndices[i];
        if (nIndex >= 0 && static_cast<size_t>(nIndex) < sTiling.m_vecPatches.size())
            sTiling.m_vecPatches[static_cast<size_t>(nIndex)] = sTiling.m_vecDrops[i];
    }
    sTiling.m_vecAspects.push_back(a);
    return a;
}

void CBranchNode::ComputeTilingTexCoords(SBranchSkinRecord& sRecord, int nLod, const STexCoordSettings& sSettings)
{
    using namespace BranchProperty;
    if (m_pTiling == nullptr)
        return;
    SBranchTiling& sTiling = *m_pTiling;
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    if (vecRings.empty())
        return;
    const int nWindType = GetModelWindType();

    if (sTiling.m_bPerSegment)
    {
        auto uiColumns = static_cast<uint32_t>(std::max(0, static_cast<int>(sSettings.m_fURepeat + 0.5f)));
        if (std::fmod(sSettings.m_fUOffset, 1.0f) != 0.0f || sSettings.m_fUTwist != 0.0f)
            ++uiColumns;
        sTiling.m_nReplayCursor = 0;
        const float w = m_fStartRadius * c_fTilesTwoPi / sSettings.m_fURepeat;
        const float L = vecRings.back().m_fDistance;
        const bool bForward = IsExtension() || sSettings.m_bVAnchorStart;
        std::vector<std::pair<float, float>> vecSteps;
        float h = TilesHeight(w, ChooseTile(nLod, uiColumns));
        if (!bForward)
            sTiling.m_bAnchoredAtTip = true;
        if (h == 0.0f)
        {
            // A tile without a height (start radius 0, a degenerate material) would never reach the end: one
            // tile covers the whole branch.
            vecSteps = {{0.0f, 0.0f}, {L, 1.0f}};
        }
        else if (bForward)
        {
            vecSteps.emplace_back(0.0f, 0.0f);
            float fPosition = 0.0f;
            while (fPosition < L)
            {
                const std::pair<float, float> sLast = vecSteps.back();
                vecSteps.emplace_back(sLast.first + h, sLast.second + 1.0f);
                fPosition += h;
                const float hNext = TilesHeight(w, ChooseTile(nLod, uiColumns));
                // A later tile without a height ends the list at the tip.
                if (hNext == 0.0f && fPosition < L)
                {
                    vecSteps.emplace_back(L, vecSteps.back().second + 1.0f);
                    break;
                }
                h = hNext;
            }
        }
        else
        {
            std::vector<std::pair<float, float>> vecReversed{{L, 1.0f}};
            float fPosition = L;
            while (fPosition > 0.0f)
            {
                const std::pair<float, float> sFirst = vecReversed.back();
                vecReversed.emplace_back(sFirst.first - h, sFirst.second - 1.0f);
                fPosition -= h;
                const float hNext = TilesHeight(w, ChooseTile(nLod, uiColumns));
                if (hNext == 0.0f && fPosition > 0.0f)
                {
                    vecReversed.emplace_back(0.0f, vecReversed.back().second - 1.0f);
                    break;
                }
                h = hNext;
            }
            vecSteps.assign(vecReversed.rbegin(), vecReversed.rend());
        }

        // V along each step pair; where two pairs meet the later one counts (the same V unless they coincide).
        size_t j = 0;
        for (SFrameVertex& sRing : vecRings)
        {
            const float fArc = sRing.m_fDistance;
            while (j + 2 < vecSteps.size() && vecSteps[j + 1].first <= fArc)
                ++j;
            const auto& [p0, v0] = vecSteps[j];
            const auto& [p1, v1] = vecSteps[std::min(j + 1, vecSteps.size() - 1)];
            if (fArc < p0 || fArc > p1)
                continue;
            sRing.m_fV = p1 != p0 ? v0 + (fArc - p0) / (p1 - p0) * (v1 - v0) : v0;
            sRing.m_fVCopy = sRing.m_fV;
        }
        TilesInsertRingsAtSteps(vecRings, vecSteps, nWindType);

        if (nLod == 0)
        {
            if (m_pWeldRing != nullptr)
                ChooseTile(nLod, uiColumns);
            if (!IsExtension() && !sSettings.m_bVAnchorStart)
                std::reverse(sTiling.m_vecPatches.begin(), sTiling.m_vecPatches.end());
        }
        PruneRingsNearTileBoundaries(sRecord);
        return;
    }

    // Tiling off: V follows the branch's V style, continuing the parent's end on an extension.
    m_fVScale = 1.0f;
    bool bExtension = IsExtension() && GetEffectiveChoice(eVExtensionStyle) == 0;
    CNode* pParent = GetParentNode();
    const std::vector<SFrameVertex>* pParentRings = nullptr;
    CSkin* pParentSkin = nullptr;
    if (bExtension && !GetExtensionParentRecord(0, pParentRings, pParentSkin))
        pParentRings = nullptr;
    // Continuing a shaped stitch (one that shapes what it extends) makes the branch a branch of its own for the
    // rest of the compute: it is no extension any more, here or in the stages after.
    if (bExtension)
    {
        CNode* pSource = pParent != nullptr ? pParent->GetReferenceTarget() : nullptr;
        CNode* pSourceOfSource = pSource != nullptr ? pSource->GetReferenceTarget() : nullptr;
        if (pSourceOfSource != nullptr && pSourceOfSource->GetExtensionShapeStyle())
        {
            SetState(c_uiStateEndPlacement, false);
            bExtension = false;
            pParentRings = nullptr;
        }
    }
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float a = pModel != nullptr ? pModel->GetAssets().GetMaterialAspectRatio(m_nMaterialId, m_nUvArea) : 1.0f;

    SRingVPass sPass;
    sPass.m_bExtension = bExtension;
    sPass.m_fVScale = sSettings.m_fVScaleSigned;
    if (bExtension && pParentRings != nullptr && pParentRings->back().m_fV < pParentRings->front().m_fV &&
        sPass.m_fVScale > 0.0f)
        sPass.m_fVScale = -sPass.m_fVScale;
    sPass.m_fParentLastV = pParentRings != nullptr ? pParentRings->back().m_fV : 0.0f;
    sPass.m_fSkew = GetEffectiveFloat(eVSkewCorrection);
    sPass.m_fMaxRadius = m_fMaxRadius;
    const float L = vecRings.back().m_fDistance - vecRings.front().m_fDistance;
    float e = 1.0f;
    float D = L != 0.0f ? L : 1.0f;
    if (bExtension)
    {
        const CNode* pOwner = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
        const auto* pOwnerBranch = dynamic_cast<const CBranchNode*>(pOwner);
        D = pOwnerBranch != nullptr ? pOwnerBranch->GetUvPatchScale() : 1.0f;
        if (D == 0.0f || !std::isfinite(D))
            D = 1.0f;
        if (pParent != nullptr)
            pParent->GetVSkewAtEnd(sPass.m_fMaxRadius, sPass.m_fSkew);
    }
    else if (sSettings.m_bVKeepAspect)
    {
        const float R = sPass.m_fSkew > 0.0f ? m_fMaxRadius : m_fStartRadius;
        const float fDivisor = R * c_fTilesTwoPi / sSettings.m_fURepeat / a;
        // A ring of radius 0 or a degenerate material leaves no aspect to keep: plain density.
        e = fDivisor != 0.0f && std::isfinite(fDivisor) ? sSettings.m_fVScaleSigned * L / fDivisor : 1.0f;
        if (!std::isfinite(e))
            e = 1.0f;
    }
    m_fVScale = e;
    sPass.m_fDensity = e;
    sPass.m_fDensityLength = D;
    sPass.m_fPinch = 1.0f - GetEffectiveFloat(eVPinch) / 1000.0f;
    if (GetEffectiveBool(eSpineLengthMatchOneVTile))
    {
        sPass.m_bMatchOneTile = true;
        sPass.m_fMatchStart = bExtension && pParent != nullptr && pParent->IsStitchType() && pParentRings != nullptr
                                  ? pParentRings->back().m_fV
                                  : 0.0f;
    }
    ComputeRingV(vecRings, sSettings, sPass);
    if (!sPass.m_bMatchOneTile && !bExtension && !sSettings.m_bVAnchorStart)
        for (SFrameVertex& sRing : vecRings)
            sRing.m_fV2 = 0.0f;

    if (!bExtension && (m_uBranchFlags & c_uBranchRadiusLock) != 0)
    {
        if (m_pGrowth != nullptr && GetEffectiveBool(eGrowthAnimateTexture))
        {
            const float fShift = (1.0f - m_pGrowth->m_fGrownFraction) * m_pGrowth->m_fEndV;
            for (SFrameVertex& sRing : vecRings)
            {
                sRing.m_fV += fShift;
                sRing.m_fVCopy += fShift;
            }
        }
    }
    else if ((m_uBranchFlags & c_uBranchRadiusLock) == 0 && m_pGrowth != nullptr)
        m_pGrowth->m_fEndV = vecRings.back().m_fV;

    const float fRatio = m_fStartRadius * c_fTilesTwoPi / sSettings.m_fURepeat / a;
    sTiling.m_fUToVRatio = a > 0.0f && std::isfinite(fRatio) ? fRatio : 1.0f;

    if (GetEffectiveBool(eTilingOptimizeSegments) && vecRings.size() >= 2)
    {
        std::vector<SFrameVertex> vecOut;
        vecOut.reserve(vecRings.size() * 2);
        size_t i = 0;
        while (i < vecRings.size())
        {
            vecOut.push_back(vecRings[i]);
            if (i + 1 == vecRings.size())
                break;
            const float V0 = vecRings[i].m_fV;
            const float V1 = vecRings[i + 1].m_fV;
            const float X = std::trunc(V0 + (V0 < 0.0f && V1 < 0.0f ? -0.5f : 0.5f));
            if (V0 < X && X < V1)
            {
                SFrameVertex sRing;
                InterpolateFrameVertex(vecRings[i], vecRings[i + 1], nWindType, (X - V0) / (V1 - V0), sRing);
                sRing.m_fV = X;
                sRing.m_fVCopy = X;
                vecOut.push_back(sRing);
            }
            ++i;
        }
        vecRings = std::move(vecOut);
    }
    PruneRingsNearTileBoundaries(sRecord);
    if (nLod == 0)
        ChooseTile(0, 1);
}
