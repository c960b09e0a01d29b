// The branch's level-of-detail hooks and the small per-node hooks beside them: force limits, the obstruction
// deflection, the skins for the level-of-detail set-up, the geometry of each level, the importance weight
// and the geometry type.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ForceObject.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/BranchVertexData.h"
#include "nodes/BranchNode/ObstructionSceneOwner.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/SkinInterpolation.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>

namespace
{
// The target is a copy of the position at this moment, so it has to be written after the vertices
// are final. A vertex that blends toward it stays where it is, and the w component passes through
// untouched.
void SetLodTargetsToOwnPositions(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        sVertex.in_vLodData = OxaVec4(sVertex.in_vPosition.GetXYZ(), sVertex.in_vLodData.w);
    }
}

// Every vertex moves toward the spine point it was laid around, so the level shrinks away.
void SetLodTargetsToCentres(CSkin& skin)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& sVertex = skin.m_pVertices[i];
        // The centre is read from m_pVertexData at the same index, so that array has to run
        // parallel to m_pVertices over all m_uiNumVertices entries.
        sVertex.in_vLodData = OxaVec4(GetBranchVertexCentre(skin.m_pVertexData[i]), sVertex.in_vLodData.w);
    }
}

// Emptiness is a flag on the record, not a vertex count, so whoever adds or removes geometry also
// has to set it through MarkRecordEmpty.
bool IsRecordEmpty(const SBranchSkinRecord& sRecord)
{
    return (sRecord.m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;
}

void MarkRecordEmpty(SBranchSkinRecord& sRecord, bool bEmpty)
{
    // Just the one bit changes and the other flags survive. The cast brings the complement, which
    // is computed as an int, back to eight bits.
    if (bEmpty)
        sRecord.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin;
    else
        sRecord.m_uFlags &= static_cast<uint8_t>(~SBranchSkinRecord::c_uFlagNoSkin);
}

// The segment skins of one level of the patch record; none past its levels.
const std::vector<CSkin*>* TilingLevelSkins(const SBranchTiling* pTiling, int nLevel)
{
    if (pTiling == nullptr || nLevel < 0 || static_cast<size_t>(nLevel) >= pTiling->m_vecLevels.size())
        return nullptr;
    // The pointer leads into the tiling's own level vector and holds only as long as that vector
    // is not resized. With three levels, level 2 is the last that gives a list and level 3 gives
    // null.
    return &pTiling->m_vecLevels[static_cast<size_t>(nLevel)].m_vecSkins;
}
} // namespace

// One active force whose selection contains this node's generator is enough. A force with an empty
// selection does not count as a limit.
bool CBranchNode::IsLimitedByForceGenerators() const
{
    for (const SNodeForce& sEntry : m_aForces)
    {
        if (!IsForceActiveOnNode(sEntry, *this))
            continue;
        // The list is new for each force, so one force's selection cannot leak into the test of
        // the next.
        std::vector<CGenerator*> vecGenerators;
        sEntry.pForce->GetSelectedGenerators(vecGenerators);
        if (!vecGenerators.empty() &&
            std::find(vecGenerators.begin(), vecGenerators.end(), m_pGenerator) != vecGenerators.end())
            return true;
    }
    return false;
}

bool CBranchNode::ComputeObstruction(const OxaVec3& vecPos, const OxaVec3& /*vecU*/, const OxaVec3& vecT,
                                     OxaVec3& vecResult)
{
    // The undeflected direction is stored first, so a caller that gets false still has a usable
    // vecResult.
    vecResult = vecT;
    SObstructionContext sContext;
    sContext.m_nMaxIterations = 30;
    sContext.m_fDeflectionLimit = 90.0f;
    sContext.m_nLookAhead = 4;
    bool bNotReady = false;
    SetupObstructionScene(sContext, false, bNotReady);
    // The owner is created before the scene test so that it goes out of scope on both ways out of
    // the method.
    SObstructionSceneOwner sSceneOwner(sContext);
    if (sContext.m_pSuperscene == nullptr)
        return false;
    // The search starts a little ahead of vecPos and scales with the branch: a start radius of 0.5
    // gives d of about 0.593. The shift has that length only if vecT is a unit vector.
    const float d = m_fStartRadius * 1.1864705f;
    const OxaVec3 vecStart = vecPos + vecT * d;
    bool bObstructed = false;
    bool bLimitExceeded = false;
    FindObstruction(nullptr, vecT, vecStart, vecResult, &sContext, bObstructed, 2.0f * m_fStartRadius, d, d,
                    bLimitExceeded, nullptr);
    return true;
}

void CBranchNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    // The pointer refers to the skin inside this node, so the list must not be used after the node
    // is gone. The second skin, m_cSkin2, is not handed over.
    vecSkins.push_back(&m_sSkin.m_cSkin);
}

float CBranchNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eBranchRecordDynamicLODWeight);
}

int CBranchNode::GetGeometryType() const
{
    // Skin type 3 is tested first and wins over the decorator: with both set the result is 6, not
    // 1.
    if (GetEffectiveChoice(eBranchRecordSkinType) == 3)
        return 6;
    return GetEffectiveBool(eBranchRecordDecoratorEnabled) ? 1 : 0;
}

// Level k is built into record k, while the positions its transition moves to are written onto the
// vertices of level k - 1. Levels therefore have to be processed in ascending order, because
// building a level later would replace the vertices that carry those targets.
void CBranchNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                     float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool bFlag)
{
    const int k = nLevel;
    // Saved here and put back at each return, so a change to this state during the build does not
    // reach the caller. A new early return has to restore it too.
    const bool bPlaced = TestState(c_uiStateValidPosition);
    const bool bRefresh = bFlag;
    const float fAmount = fLodPosition;

    if (GetEffectiveBool(eBranchRecordDecoratorEnabled))
    {
        // Level 0 has no predecessor, so both pointers stay null and a decorator branch does
        // nothing for it.
        SBranchSkinRecord* pRecord = k >= 1 ? GetLodRecord(k) : nullptr;
        SBranchSkinRecord* pPrevious = k >= 1 ? GetLodRecord(k - 1) : nullptr;
        if (pRecord != nullptr && pPrevious != nullptr)
        {
            const CNode* pParent = GetParentNode();
            const auto* pBranchParent =
                pParent != nullptr && pParent->IsBranchType() ? static_cast<const CBranchNode*>(pParent) : nullptr;
            const SBranchSkinRecord* pParentRecord = pBranchParent != nullptr ? pBranchParent->GetLodRecord(k) : nullptr;
            // True only if the parent is a branch whose record for this level is flagged empty.
            // Another kind of parent, or a parent without that record, counts as present.
            const bool E = pParentRecord != nullptr && IsRecordEmpty(*pParentRecord);
            pRecord->Empty();
            CSkin& skin = pPrevious->m_cSkin;
            if (skin.m_uiNumVertices > 0)
            {
                MarkRecordEmpty(*pRecord, E);
                if (!IsRecordEmpty(*pPrevious))
                    for (const SFrameVertex& sRing : pPrevious->m_vecRings)
                        for (int j = 0; j < sRing.m_nVertexCount; ++j)
                        {
                            // The sum is made in 64 bits so that a large first vertex cannot
                            // overflow an int. The range test works per vertex: with 13 vertices,
                            // first vertex 10 and j = 3 give 13, which is skipped.
                            const int64_t v = static_cast<int64_t>(sRing.m_nFirstVertex) + j;
                            if (v < 0 || v >= static_cast<int64_t>(skin.m_uiNumVertices))
                                continue;
                            SSkinVertex& sVertex = skin.m_pVertices[v];
                            // If the parent vanishes at this level, the vertices collapse onto
                            // their ring's centre; otherwise they hold their place.
                            const OxaVec3 vecTarget = E ? sRing.m_vecPosition : sVertex.in_vPosition.GetXYZ();
                            sVertex.in_vLodData = OxaVec4(vecTarget, sVertex.in_vLodData.w);
                        }
            }
        }
        SetState(c_uiStateValidPosition, bPlaced);
        return;
    }

    // This also guards the later uses of m_pWeldRing, which dereference it without a null test of
    // their own.
    const bool bWelded = (m_uPassFlags & c_uPassWelding) != 0 && m_pWeldRing != nullptr;
    if (k == 0)
    {
        // The weld transition rings collapse onto the first ring.
        const int c = bWelded ? m_pWeldRing->m_nTransitionRings : 0;
        const std::vector<SFrameVertex>& vecRings = m_sSkin.m_vecRings;
        CSkin& main = m_sSkin.m_cSkin;
        CSkin& blend = m_sSkin.m_cSkin2;
        // Ring 0 is the one collapsed onto, so the loop starts at 1: three transition rings move
        // rings 1 and 2, and fewer than two leave nothing to move.
        if (c >= 2 && !vecRings.empty())
            for (int i = 1; i < c && static_cast<size_t>(i) < vecRings.size(); ++i)
                for (int j = 0; j < vecRings[static_cast<size_t>(i)].m_nVertexCount; ++j)
                {
                    // The two indices belong to different skins: the moved vertex lies in
                    // m_cSkin2, its target in m_cSkin. Vertices are paired by their place j in the
                    // ring.
                    const int64_t nTarget = static_cast<int64_t>(vecRings[static_cast<size_t>(i)].m_nFirstVertex) + j;
                    const int64_t nSource = static_cast<int64_t>(vecRings.front().m_nFirstVertex) + j;
                    if (nTarget < 0 || nTarget >= static_cast<int64_t>(blend.m_uiNumVertices) || nSource < 0 ||
                        nSource >= static_cast<int64_t>(main.m_uiNumVertices))
                        continue;
                    SSkinVertex& sVertex = blend.m_pVertices[nTarget];
                    sVertex.in_vLodData = OxaVec4(main.m_pVertices[nSource].in_vPosition.GetXYZ(),
                                                  sVertex.in_vLodData.w);
                }
        SetState(c_uiStateValidPosition, bPlaced);
        return;
    }

    SBranchSkinRecord* pRecord = GetLodRecord(k);
    SBranchSkinRecord* pPrevious = GetLodRecord(k - 1);
    if (pRecord == nullptr || pPrevious == nullptr)
    {
        SetState(c_uiStateValidPosition, bPlaced);
        return;
    }
    bool bBuild = true;
    if (bRemoved)
    {
        const CNode* pParent = GetParentNode();
        // A removed level is still built when the parent is a stitch node that has geometry at
        // this level.
        bBuild = pParent != nullptr && pParent->IsStitchType() && !pParent->IsLodEmpty(k);
    }
    if (bBuild)
    {
        PrepareSkinRecordForLod(*pRecord, fAmount);
        if (pRecord->m_vecRings.empty())
        {
            MarkRecordEmpty(*pRecord, true);
            EmptySkinInPlace(pRecord->m_cSkin);
            EmptySkinInPlace(pRecord->m_cSkin2);
            SetState(c_uiStateValidPosition, bPlaced);
            return;
        }
        // Declared outside the block below because pWeldRing may point to it until
        // ComputeBranchRings has run.
        SWeldRing sResampled;
        SWeldRing* pWeldRing = nullptr;
        // The sampling reads vertices i and i + 1, so the ring needs at least two.
        if (bWelded && m_pWeldRing->m_vecRingA.size() >= 2)
        {
            // The weld ring resampled to this level's radial count, evenly by arc length.
            const std::vector<SSkinVertex>& vecRing = m_pWeldRing->m_vecRingA;
            std::vector<float> vecLengths(vecRing.size(), 0.0f);
            for (size_t i = 1; i < vecRing.size(); ++i)
                vecLengths[i] = vecLengths[i - 1] +
                                (vecRing[i].in_vPosition.GetXYZ() - vecRing[i - 1].in_vPosition.GetXYZ()).Length();
            const int N = ComputeRadialSegments(k, fAmount);
            // Working on a copy keeps the full ring in m_pWeldRing for the other levels. Only ring
            // A is replaced.
            sResampled = *m_pWeldRing;
            sResampled.m_vecRingA.clear();
            const int nWindType = GetModelWindType();
            for (int j = 0; j < N; ++j)
            {
                // Both ends are sampled: N = 5 over a length of 8 gives 0, 2, 4, 6 and 8.
                const float s = N > 1 ? static_cast<float>(j) / static_cast<float>(N - 1) * vecLengths.back() : 0.0f;
                size_t i = 0;
                // The search stops at the second-last vertex at the latest, so i + 1 stays valid.
                // With lengths 0, 1, 3, 8 and s = 4 it ends at i = 2, and f becomes (4 - 3) / 5 =
                // 0.2.
                while (i + 2 < vecRing.size() && vecLengths[i + 1] < s)
                    ++i;
                const float fSpan = vecLengths[i + 1] - vecLengths[i];
                // Rounding can push s past the last length, which gives 1. Two coinciding vertices
                // have no span and give 0 instead of a division by zero.
                const float f = s > vecLengths[i + 1] ? 1.0f : (fSpan > 0.0f ? (s - vecLengths[i]) / fSpan : 0.0f);
                SSkinVertex sVertex;
                InterpolateSkinVertex(vecRing[i], vecRing[i + 1], nWindType, f, sVertex);
                sResampled.m_vecRingA.push_back(sVertex);
            }
            pWeldRing = &sResampled;
        }
        ComputeBranchRings(*pRecord, k, pWeldRing, fAmount);
        // Without the refresh the geometry is rebuilt, but the empty flag and the previous level's
        // targets stay as they were.
        if (bRefresh)
        {
            MarkRecordEmpty(*pRecord, false);
            if (!IsRecordEmpty(*pPrevious))
            {
                SetLodTargetsToOwnPositions(pPrevious->m_cSkin);
                SetLodTargetsToOwnPositions(pPrevious->m_cSkin2);
                if (const std::vector<CSkin*>* pSkins = TilingLevelSkins(m_pTiling, k))
                    for (CSkin* pSkin : *pSkins)
                        if (pSkin != nullptr)
                            SetLodTargetsToOwnPositions(*pSkin);
            }
        }
        EmptySkinInPlace(pRecord->m_cSkin2);
    }
    else
    {
        // The rings go together with the skins, since they index vertices that no longer exist.
        pRecord->m_vecRings.clear();
        EmptySkinInPlace(pRecord->m_cSkin);
        EmptySkinInPlace(pRecord->m_cSkin2);
        if (bRefresh)
        {
            MarkRecordEmpty(*pRecord, true);
            if (!IsRecordEmpty(*pPrevious))
            {
                // Nothing replaces the previous level here, so its vertices shrink onto the spine
                // instead of holding their place.
                SetLodTargetsToCentres(pPrevious->m_cSkin);
                SetLodTargetsToCentres(pPrevious->m_cSkin2);
                if (const std::vector<CSkin*>* pSkins = TilingLevelSkins(m_pTiling, k - 1))
                    for (CSkin* pSkin : *pSkins)
                        if (pSkin != nullptr)
                            SetLodTargetsToCentres(*pSkin);
            }
        }
    }
    SetState(c_uiStateValidPosition, bPlaced);
}
