// The knot's compute stages: placement on the parent (with the growth record while the timeline grows the model),
// the three families of level 0 with the bounds, the growth pass, and the higher levels of detail with the
// collapse into the knot centre where the parent goes away.
#include "nodes/KnotNode/KnotNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/GrowthState.h"

#include <cfloat>
#include <cmath>

namespace
{
void SetKnotSkinLodPositions(CSkin& skin, const OxaVec3* pTarget)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 p = pTarget != nullptr ? *pTarget : v.in_vPosition.GetXYZ();
        v.in_vLodData = OxaVec4(p.x, p.y, p.z, v.in_vLodData.w);
    }
}

void SetKnotLodPositions(SKnotLod& sLod, const OxaVec3* pTarget)
{
    SetKnotSkinLodPositions(sLod.m_cCore, pTarget);
    SetKnotSkinLodPositions(sLod.m_cOuter, pTarget);
    SetKnotSkinLodPositions(sLod.m_cInner, pTarget);
}
} // namespace

bool CKnotNode::ComputePlacement()
{
    FreeLodRecords();
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr && pModel->m_sTimelineData.m_bGrowth)
    {
        if (m_pGrowth == nullptr)
            m_pGrowth = std::make_unique<SKnotGrowth>();
    }
    else
        m_pGrowth.reset();
    // The parent's frame query leaves the ring the knot sits on: the ray casts search the parent's skin from there.
    SWeldPoint sHint;
    sHint.m_nParentRing = m_nSurfaceHint;
    // The placement sets the placement-valid bit (and leaves it as it was while a Geometry force waits).
    const bool bPlaced = PlaceOnParent(&sHint);
    if (bPlaced)
    {
        m_nSurfaceHint = sHint.m_nParentRing;
        if (m_pGrowth != nullptr)
        {
            m_pGrowth->m_fStartPosition = m_fAbsoluteStartPercent;
            m_pGrowth->m_fStartAngle = m_fAngleStartPercent;
        }
    }
    return bPlaced;
}

bool CKnotNode::BuildFamilies(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, float fLodFraction)
{
    SKnotNoise sNoise;
    BuildNoise(sNoise);
    float afURange[2] = {0.0f, 0.0f};
    OxaVec3 vecCoreCentre(0.0f, 0.0f, 0.0f);
    float fUSpan = 0.0f;
    sLod.Empty();
    if (!(sShape.m_fRadius > 0.0f))
        return TestState(c_uiStateValidPosition);
    BuildOuterRings(sShape, sLod, nLevel, afURange, vecCoreCentre, fLodFraction, fUSpan, sNoise);
    if (TestState(c_uiStateValidPosition) && sShape.m_fInnerRadius > 0.0f)
        BuildInnerRings(sShape, sLod, nLevel, afURange, vecCoreCentre, fLodFraction, fUSpan, sNoise);
    if (TestState(c_uiStateValidPosition) && sShape.m_fInnerRadius > 0.0f && sShape.m_fCoreRadius > 0.0f)
        BuildCoreRings(sShape, sLod, nLevel, afURange, fLodFraction, sNoise);
    if (!TestState(c_uiStateValidPosition))
        return false;
    // A fresh level blends from where it stands: the core as well as the outer and inner rings.
    SetKnotLodPositions(sLod, nullptr);
    return true;
}

void CKnotNode::ComputeGeometry()
{
    SetState(c_uiStateHasSkin, false);
    m_bBudgetWarned = false;
    m_bNoiseWarned = false;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr || pParent->GetSurfaceNode() == nullptr)
    {
        m_sLod0.Empty();
        SetState(c_uiStateValidPosition, false);
    }
    else if (TestState(c_uiStateValidPosition))
    {
        SKnotShape sShape;
        BuildShape(sShape);
        BuildFamilies(sShape, m_sLod0, 0, 0.0f);
    }
    else
        // A knot that lost its place shows nothing, not the skins of its last place.
        m_sLod0.Empty();

    // The bounds: the union of the three skins'.
    OxaBox box;
    box.m_vecMin = OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_vecMax = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    m_sLod0.m_cOuter.ExpandBounds(box);
    m_sLod0.m_cInner.ExpandBounds(box);
    m_sLod0.m_cCore.ExpandBounds(box);
    const OxaBox boxStored = GetBoundingBox();
    // The radius follows the stored box (the largest distance of a corner from the origin, 0 when invalid).
    if (!(box.m_vecMin == boxStored.m_vecMin) || !(box.m_vecMax == boxStored.m_vecMax))
        SetBoundingBox(box);

    SetState(c_uiStateHasSkin, true);
    if (m_pGrowth != nullptr && (m_uiKnotFlags & 1u) == 0)
        m_pGrowth->m_bValid = IsDisplayable(false);
}

void CKnotNode::ComputeGrowth()
{
    SetState(c_uiStateHiddenByGrowth, false);
    if (m_pGrowth == nullptr || !m_pGrowth->m_bValid)
        return;
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return;
    SGrowthState sState;
    const float f = pParent->GetGrowthInfo(sState) ? std::clamp(sState.fGrownFraction, 0.0f, 1.0f) : 1.0f;
    m_pGrowth->m_fScale = f;
    m_fAbsoluteStartPercent = m_pGrowth->m_fStartPosition - (1.0f - f);
    OxaVec3 vecAnchor(0.0f, 0.0f, 0.0f);
    const bool bPlaced = pParent->EvaluateGrowthFrame(-1, m_vecPos, m_matFrame, vecAnchor, m_fAbsoluteStartPercent,
                                                      m_pGrowth->m_fStartAngle);
    m_pGrowth->m_vecAnchor = vecAnchor;
    ApplyPlacementEdits(m_vecPos, m_matFrame);
    if (!bPlaced)
        return;
    SetState(c_uiStateValidPosition, true);
    m_uiKnotFlags = static_cast<uint8_t>(m_uiKnotFlags | 1u);
    ComputeGeometry();
    m_uiKnotFlags = static_cast<uint8_t>(m_uiKnotFlags & ~1u);
}

void CKnotNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                   float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    // A level beyond the records (or after they were freed) has nothing to write into.
    SKnotLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 1.
    if (nLevel > 0 && TestState(c_uiStateValidPosition))
    {
        SKnotShape sShape;
        BuildShape(sShape);
        if (sShape.m_fRadius > 0.0f)
            BuildFamilies(sShape, *pRecord, nLevel, fLodPosition);
        else
            pRecord->Empty();
    }
    // 2.
    CNode* pParent = GetParentNode();
    if (TestState(c_uiStateValidPosition))
    {
        if (!bRemoved && pParent != nullptr && !pParent->IsLodEmpty(nLevel))
        {
            pRecord->SetCollapsed(false);
            SetKnotLodPositions(*pRecord, nullptr);
            return;
        }
        // 3. The finer level shrinks into the knot centre as it blends toward this one.
        pRecord->SetCollapsed(true);
        SKnotLod* pFiner = nLevel > 0 ? GetLodRecord(nLevel - 1) : nullptr;
        if (pFiner != nullptr && !pFiner->IsCollapsed())
            SetKnotLodPositions(*pFiner, &m_vecCentre);
        return;
    }
    // 4.
    pRecord->SetCollapsed(true);
    pRecord->Empty();
}
