// How many vertices each ring of a branch skin gets: the base count of the branch at one level of detail,
// the adjustments that splits, subdivision attachments, texture patches and stitch parents ask for, and
// the count and first vertex of every ring along the spine.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nRadialMessageExtensionProfile = 25;
constexpr int c_nRadialMinimum = 4;

// Counts below five are raised to the minimum of four.
int RadialAtLeastFour(int n)
{
    return n < 5 ? c_nRadialMinimum : n;
}
} // namespace

bool CBranchNode::GetExtensionParentRecord(int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin) const
{
    pRings = nullptr;
    pSkin = nullptr;
    CNode* pParent = GetParentNode();
    CNode* pSource = pParent != nullptr ? pParent->GetReferenceTarget() : nullptr;
    if (pSource == nullptr)
        return false;
    CSkin* pBlendSkin = nullptr;
    bool bMainSide = true;
    bool bBroken = false;
    pSource->GetLodSkinRecords(m_nPlacementGroup, nLod, pRings, pSkin, pBlendSkin, bMainSide, bBroken, false);
    return pRings != nullptr && !pRings->empty();
}

int CBranchNode::ComputeRadialSegments(int nLod, float fLodAmount) const
{
    using namespace BranchProperty;
    const float fScale = GetEffectiveSizeScalar();
    const float fDensity = fScale != 0.0f ? std::sqrt(std::max(0.0f, m_fStartRadius / fScale)) : 0.0f;
    const float fRelative = GetEffectiveFloat(eRadialRelative);
    int nCircumference = 0;
    if (GetEffectiveChoice(eRadialRelativeBasis) == 1)
    {
        const CNode* pParent = GetParentNode();
        const int nParent = pParent != nullptr ? pParent->GetProportionalSegmentCount(1, m_fStartRadius) : 0;
        nCircumference = static_cast<int>(static_cast<float>(nParent) * fRelative + 0.5f);
    }
    else
        nCircumference = static_cast<int>(fDensity * fRelative * 6.2831855f);
    const float fBase = std::trunc(static_cast<float>(nCircumference + GetEffectiveInt(eRadialAbsolute) + 1) *
                                   GetEffectiveFloat(eSegmentsScalar));
    int n = RadialAtLeastFour(static_cast<int>(EvaluatePropertyCurve(eDynamicLodRadialSegments, fLodAmount) * fBase));

    if (IsExtension())
    {
        const std::vector<SFrameVertex>* pRings = nullptr;
        CSkin* pSkin = nullptr;
        if (GetExtensionParentRecord(nLod, pRings, pSkin))
            n = RadialAtLeastFour(pRings->back().m_nVertexCount);
        return n;
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fResolution = pModel != nullptr ? pModel->m_fResolution : 0.0f;
    return RadialAtLeastFour(static_cast<int>(EvaluatePropertyCurve(eResolutionRadial, fResolution) *
                                              static_cast<float>(n)));
}

int CBranchNode::ComputeSplitTarget(int nCount, float fUTiles)
{
    // A tile count below one half asks for no whole tile: there is no count to fit, so nothing is aimed at.
    const int k = static_cast<int>(fUTiles + 0.5f);
    if (k < 1)
        return -1;
    int n = std::max(nCount, 3 * k);
    while ((n - 1) % k != 0)
        ++n;
    return n;
}

uint32_t CBranchNode::AssignRingVertexCounts(SBranchSkinRecord& sRecord, int nLod, float fLodAmount, float fUTiles,
                                             bool& bStitchAngles)
{
    using namespace BranchProperty;
    const bool bExtension = IsExtension();
    const bool bWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 && m_pWeldRing != nullptr;
    const bool bSubD = UsesSubDAttachment();
    const int nPoints = bSubD ? static_cast<int>(m_pSubDAttachment->m_vecBoundary.size()) : 0;
    int nBase = ComputeRadialSegments(nLod, fLodAmount);

    int nSplitTarget = -1;
    if (m_nSplitState == 2)
    {
        nSplitTarget = ComputeSplitTarget(nBase, fUTiles);
        if (!bExtension && nSplitTarget > 0)
            nBase = nSplitTarget;
    }
    if (bSubD)
    {
        if (nBase % 2 == 0)
            ++nBase;
        if (!bExtension && nPoints > 0)
            nBase = nPoints + 1;
    }
    if (!bExtension)
        nBase = OptimizeSegmentCount(nBase, fUTiles);
    bStitchAngles = false;
    const CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->IsStitchType())
    {
        std::vector<SSkinVertex> vecStitch;
        pParent->GetStitchVertices(nLod, vecStitch);
        if (!vecStitch.empty())
        {
            nBase = static_cast<int>(vecStitch.size()) + 1;
            bStitchAngles = true;
        }
    }

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bQuads = pModel != nullptr && pModel->m_bQuadBranches;
    const int nWeldCount = bWeld ? static_cast<int>(m_pWeldRing->m_vecRingA.size()) : 0;
    const int nTransition = bWeld ? m_pWeldRing->m_nTransitionRings : 0;
    const float fLodScale = bWeld ? EvaluatePropertyCurve(eDynamicLodRadialSegments, fLodAmount) : 1.0f;
    uint32_t uiTotal = 0;
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    for (size_t i = 0; i < vecRings.size(); ++i)
    {
        SFrameVertex& sRing = vecRings[i];
        const float t = sRing.m_fT;
        float a = i == 0 && bStitchAngles ? 1.0f : EvaluatePropertyCurve(eRadialAbsolute, t);
        a *= fLodScale;
        int nCount = 0;
        if (bSubD)
        {
            nCount = std::max(c_nRadialMinimum, nBase);
            if (nPoints > 0)
            {
                if (i < 2)
                    nCount = nPoints < 4 ? c_nRadialMinimum : nPoints + 1;
                if (nCount % 2 != (nPoints + 1) % 2)
                    ++nCount;
            }
        }
        else
        {
            int c = m_nSplitState == 1 ? static_cast<int>(a * static_cast<float>(nBase - 4) + 4.0f) : nBase;
            if (nSplitTarget > 0)
                c = static_cast<int>(static_cast<float>(c) + static_cast<float>(nSplitTarget - c) * t);
            nCount = std::max(c_nRadialMinimum, c);
            if (bExtension && i == 0 && a != 1.0f)
                ReportBranchMessage(c_nRadialMessageExtensionProfile);
            if (bWeld && static_cast<int>(i) <= nTransition + 1)
                nCount = nWeldCount;
        }
        if (bQuads || bSubD)
        {
            if (!bSubD)
                nCount = std::max(c_nRadialMinimum, nCount);
            if (nCount % 2 != nBase % 2)
            {
                if (!bWeld || static_cast<int>(i) > nTransition + 1)
                    ++nCount;
                else if (static_cast<int>(i) == nTransition + 1)
                    nCount = nWeldCount;
            }
        }
        sRing.m_nVertexCount = nCount;
        sRing.m_nFirstVertex = static_cast<int32_t>(uiTotal);
        uiTotal += static_cast<uint32_t>(nCount);
    }
    return uiTotal;
}
