// The fin's compute stages: placement on the parent, the geometry stage (material and mesh for the season, the
// flip, the season value, level 0), the levels of detail with the collapse onto the anchor position where the
// parent goes away, and the growth preview with its three timing styles.
#include "nodes/FinNode/FinNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/LeafRoutines/SeasonLight.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// The material the season test removed every choice of.
constexpr int32_t c_nFinSeasonRemoved = -9;

void EmptyFinLod(SFinLod& sRecord)
{
    for (CSkin* pSkin : {&sRecord.m_cFront, &sRecord.m_cBack})
    {
        pSkin->m_uiNumVertices = 0;
        pSkin->m_uiNumIndices = 0;
        pSkin->m_uiNumQuadIndices = 0;
    }
}

void SetLodTargets(CSkin& skin, const OxaVec3* pTarget)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 p = pTarget != nullptr ? *pTarget : v.in_vPosition.GetXYZ();
        v.in_vLodData = OxaVec4(p.x, p.y, p.z, v.in_vLodData.w);
    }
}
} // namespace

SFinLod* CFinNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && nLevel <= m_nLodRecordCount && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

const SFinLod* CFinNode::GetLodRecord(int nLevel) const
{
    return const_cast<CFinNode*>(this)->GetLodRecord(nLevel);
}

bool CFinNode::IsLodEmpty(int nLod) const
{
    const SFinLod* pRecord = GetLodRecord(nLod);
    return pRecord == nullptr || pRecord->IsEmpty();
}

bool CFinNode::ComputePlacement()
{
    // 1.
    const CTreeModel* pModel = GetModel();
    if (pModel != nullptr && pModel->m_sTimelineData.m_bGrowth)
    {
        if (m_pGrowth == nullptr)
            m_pGrowth = std::make_unique<SFinGrowthRecord>();
    }
    else
        m_pGrowth.reset();
    // 2.
    m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags & ~c_uiFinGrowthPass);
    SetState(c_uiStateValidPosition | c_uiStateHasSkin | c_uiStateHiddenByGrowth, false);
    FreeLodRecords();
    m_bNonFiniteWarned = false;
    // 3.
    if (m_pPlacementHint == nullptr)
        m_pPlacementHint = std::make_unique<SWeldPoint>();
    const bool bPlaced = PlaceOnParent(m_pPlacementHint.get());
    // 4.
    if (bPlaced)
    {
        if (m_pGrowth != nullptr)
        {
            m_pGrowth->fStartPosition = GetClampedStartPercent();
            m_pGrowth->fStartAngle = GetAngleWithEdit();
            m_pGrowth->vecPlacementPosition = m_vecPos;
        }
        m_vecAnchorPosition = m_vecPos;
    }
    else
        EmptyFinLod(m_sLod0);
    return bPlaced;
}

int32_t CFinNode::ResolveMeshSelector(int32_t nMaterialId, int32_t nSelector) const
{
    int32_t nMesh = nSelector;
    const CTreeModel* pModel = GetModel();
    const CAssets::SMaterial* pMaterial =
        pModel != nullptr ? const_cast<CTreeModel*>(pModel)->GetAssets().FindMaterial(nMaterialId) : nullptr;
    if ((nSelector == -2 || nSelector < -3 || nSelector > 0) && pMaterial != nullptr)
    {
        const uint32_t uiDraw =
            (NodeLineageId(this) + static_cast<uint32_t>(static_cast<int32_t>(m_nPlacementGroup))) %
                (RandomTableSize - 1) +
            1;
        const uint32_t e = static_cast<uint32_t>(static_cast<int>(RandomTable[uiDraw] * 1000.0f));
        const std::vector<int32_t>& vecCutouts = pMaterial->SupplementalCutoutMeshIDs;
        const uint32_t n = static_cast<uint32_t>(vecCutouts.size());
        if (nSelector == -8)
            nMesh = n > 0 ? vecCutouts[e % n] : 0;
        else if (nSelector == -9)
            nMesh = pMaterial->CutoutMeshID;
        else if (nSelector == -10)
        {
            const uint32_t j = e % (n + 1);
            nMesh = j == 0 ? pMaterial->CutoutMeshID : vecCutouts[j - 1];
        }
    }
    return nMesh <= 0 ? c_nDefaultMesh : nMesh;
}

bool CFinNode::DecideFlip() const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[eFinRecordFinsFlip];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    const uint32_t i = (m_uiSeedId * 11u) % (RandomTableSize - 1) + 1;
    const bool bDraw = RandomTable[i] < 0.5f;
    if (pEdit == nullptr)
        return sSlot.nValue != 0 && bDraw;
    if (pEdit->nOffset == 1)
        return true;
    if (pEdit->nOffset == 2)
        return false;
    return bDraw;
}

void CFinNode::ComputeGeometry()
{
    // 1.
    SetState(c_uiStateHasSkin, false);
    int32_t nMaterial = 0, nSelector = 0;
    GetSeasonMaterialForNode(m_pPropertyValues[eFinRecordFinsType], this, eFinRecordFinsType, m_aEdits,
                             &m_anAux[c_nMaterialSlot + 1], nMaterial, nSelector, true, nullptr);
    m_nMaterialId = nMaterial;
    // 2. and 3.
    m_nMeshId = ResolveMeshSelector(m_nMaterialId, nSelector);
    // 4.
    if (m_nMaterialId == c_nFinSeasonRemoved)
    {
        SetState(c_uiStateValidPosition, false);
        EmptyFinLod(m_sLod0);
    }
    // 5. Kept as the type has always had it: the first material ID is only set from the -4 it never holds.
    if (m_nFirstMaterialId == -4)
        m_nFirstMaterialId = m_nMaterialId;
    // 6.
    bool bFallen = false, bDropped = false;
    m_fSeason = GetSeasonPosition(bFallen, bDropped);
    if (m_pGrowth != nullptr)
        m_pGrowth->fSeason = m_fSeason;
    // 7.
    if (TestState(c_uiStateValidPosition))
    {
        m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags & ~(c_uiFinHasBackSkin | c_uiFinFlipped));
        if (DecideFlip())
            m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags | c_uiFinFlipped);
        m_sLod0.SetEmpty(false);
        BuildFinSkin(m_nMeshId, m_sLod0, 0, 0.0f, m_fSeason);
    }
    // 8.
    SetState(c_uiStateHasSkin, true);
    if (m_pGrowth != nullptr)
        m_pGrowth->bMayGrow = IsDisplayable(false);
}

float CFinNode::GetSeasonPosition(bool& bFallen, bool& bDropped) const
{
    bFallen = bDropped = false;
    float o = GetEffectiveFloat(eFinRecordSeasonStartOffset) + GetLineageOffset();
    o += std::max(0.0f, GetSeasonLightShift(*this, GetClampedStartPercent()));
    const CTreeModel* pModel = GetModel();
    const float fModelSeason = pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f;
    const float fValue = GetEffectiveFloat(eFinRecordSeasonTimeScale) * fModelSeason + o;
    return std::isfinite(fValue) ? std::clamp(fValue, 0.0f, 1.0f) : 0.0f;
}

void CFinNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_cFront);
}

void CFinNode::AllocateLodRecords(int nCount)
{
    FreeLodRecords();
    if (nCount >= 2)
    {
        m_pLods = new SFinLod[static_cast<size_t>(nCount - 1)];
        m_nLodRecordCount = nCount - 1;
    }
    m_sLod0.SetEmpty(false);
    for (int i = 0; i < m_nLodRecordCount; ++i)
        m_pLods[i].SetEmpty(false);
}

void CFinNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                  float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    SFinLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // The knock-out of the collision pass leaves a zero normal behind.
    const CSkin& front0 = m_sLod0.m_cFront;
    const bool bFailed = front0.m_uiNumVertices == 0 || front0.m_pVertices == nullptr ||
                         front0.m_pVertices[0].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f);
    const bool bValid = TestState(c_uiStateValidPosition);
    if (nLevel == 0)
    {
        if (bFailed || !bValid)
        {
            pRecord->SetEmpty(true);
            EmptyFinLod(*pRecord);
            return;
        }
    }
    else if (!bFailed && bValid)
    {
        bool bFallen = false, bDropped = false;
        const float fSeason = GetSeasonPosition(bFallen, bDropped);
        BuildFinSkin(m_nMeshId, *pRecord, nLevel, fLodPosition, fSeason);
    }
    else
    {
        pRecord->SetEmpty(true);
        EmptyFinLod(*pRecord);
        return;
    }
    CNode* pParent = GetParentNode();
    // The node's vanishing level collapses it as well as a parent that went away at this level.
    const bool bCollapse = nLevel > 0 && (bRemoved || (pParent != nullptr && pParent->IsLodEmpty(nLevel)));
    if (bCollapse)
    {
        pRecord->SetEmpty(true);
        SFinLod* pFiner = nLevel > 0 ? GetLodRecord(nLevel - 1) : nullptr;
        if (pFiner != nullptr && !pFiner->IsEmpty())
        {
            SetLodTargets(pFiner->m_cFront, &m_vecAnchorPosition);
            SetLodTargets(pFiner->m_cBack, &m_vecAnchorPosition);
        }
        return;
    }
    if (pRecord->m_cFront.m_uiNumVertices > 0)
        pRecord->SetEmpty(false);
    SetLodTargets(pRecord->m_cFront, nullptr);
    SetLodTargets(pRecord->m_cBack, nullptr);
}

void CFinNode::ComputeGrowth()
{
    const auto hide = [this] {
        SetState(c_uiStateHiddenByGrowth, true);
        EmptyFinLod(m_sLod0);
    };
    // 1.
    SetState(c_uiStateHiddenByGrowth, false);
    SFinGrowthRecord* pRecord = m_pGrowth.get();
    if (pRecord == nullptr || !pRecord->bMayGrow)
        return hide();
    CNode* pParent = GetParentNode();
    const CTreeModel* pModel = GetModel();
    if (pParent == nullptr || pModel == nullptr)
        return hide();

    // 2.
    SGrowthState P;
    const bool bParentValid = pParent->GetGrowthInfo(P) && P.bHasGrowth;
    pRecord->bParentStartAndEnd = false;
    pRecord->fSpeed = 1.0f;
    const float fSpeed = GetEffectiveFloat(eFinRecordGrowthSpeedScale);
    const float fSize = pRecord->fFullSize;
    if (!(fSize > 0.0f))
    {
        pRecord->fProgress = 0.0f;
        return hide();
    }

    // 3.
    const float T = pModel->m_sTimelineData.m_fGrowthFrame;
    const float fOffset = static_cast<float>(GetNodeEffectiveInt(*this, eFinRecordGrowthTimingOffset));
    const auto ownProgress = [&](float fStart, bool bClamp) {
        if (!(T > fStart))
            return -1.0f;
        float x = (T - fStart) * fSpeed * pModel->m_sTimelineData.m_fLeafRate / fSize;
        if (!std::isfinite(x))
            x = 0.0f;
        if (bClamp)
            x = std::clamp(x, 0.0f, 1.0f);
        return ProfileValue(eFinRecordGrowthSpeedScale, x);
    };
    const int nStyle = GetEffectiveOption(eFinRecordGrowthTimingStyle);
    float g = 0.0f;
    bool bInPlacePastFin = false;
    if (!bParentValid)
    {
        pRecord->fStartTime = fOffset;
        g = T <= fOffset ? -1.0f : ProfileValue(eFinRecordGrowthSpeedScale, std::clamp(g, 0.0f, 1.0f));
    }
    else if (nStyle == 0)
    {
        const float fParentStart = pParent->GetGrowthDelay(P.fFullSize * pRecord->fStartPosition);
        pRecord->fStartTime = fParentStart + fOffset;
        bInPlacePastFin = P.fGrownFraction > 0.0f;
        if (bInPlacePastFin)
            pRecord->fGrowthPosition = pRecord->fStartPosition;
        g = ownProgress(pRecord->fStartTime, false);
    }
    else if (nStyle == 1)
    {
        // A parent without a growth span starts the fin at the parent's own start.
        const float fSpan = P.fSpeedScale * pModel->m_sTimelineData.m_fBranchRate;
        const float fParentStartAtFin = pParent->GetGrowthDelay(P.fFullSize * pRecord->fStartPosition);
        float fStart = P.fStartTime + fOffset;
        if (fSpan > 0.0f && std::isfinite(fSpan))
            fStart += GetEffectiveFloat(eFinRecordGrowthTimingStartPercent) * P.fFullSize / fSpan;
        pRecord->fStartTime = std::max(fStart, fParentStartAtFin);
        g = ownProgress(pRecord->fStartTime, true);
    }
    else
    {
        g = P.fGrownFraction;
        pRecord->fStartTime = P.fStartTime;
        pRecord->fSpeed = P.fSlope;
        const float fParentLength = pParent->GetLength();
        if (fParentLength > 0.0f)
            pRecord->fSpeed *= GetLength() / fParentLength;
        pRecord->bParentStartAndEnd = true;
    }

    // 4.
    const float gc = std::clamp(g, 0.0f, 1.0f);
    pRecord->fCurlOffset =
        GetEffectiveFloat(eFinRecordGrowthTransitionsCurl) * ProfileValue(eFinRecordGrowthTransitionsCurl, gc);
    pRecord->fFoldOffset =
        GetEffectiveFloat(eFinRecordGrowthTransitionsFold) * ProfileValue(eFinRecordGrowthTransitionsFold, gc);
    if (!pRecord->bParentStartAndEnd)
    {
        const SNodePropertyValue& sSlot = m_pPropertyValues[eFinRecordGrowthSpeedScale];
        CSplineProperty* pCurve = nullptr;
        if (m_pGenerator != nullptr)
            if (OxaProperty* pProperty = m_pGenerator->GetPropertyByIndex(eFinRecordGrowthSpeedScale);
                pProperty != nullptr && pProperty->IsSplineProperty())
                pCurve = static_cast<CSplineProperty*>(pProperty);
        if (pCurve != nullptr)
        {
            pCurve->AllocateProfileSpline();
            pRecord->fSpeed = EvaluateCurveSlope(sSlot, *pCurve->GetProfileSpline(), m_aEdits, pRecord->fProgress);
        }
    }
    pRecord->fProgress = g;

    // 5.
    if (g <= 0.0f || pParent->TestState(c_uiStateHiddenByGrowth))
        return hide();
    if (!bInPlacePastFin)
        pRecord->fGrowthPosition = nStyle == 1 && bParentValid
                                       ? pRecord->fStartPosition - (1.0f - P.fGrownFraction)
                                       : pRecord->fStartPosition * P.fGrownFraction;
    OxaVec3 vecPoint(0.0f, 0.0f, 0.0f);
    OxaMatrix3 matFrame;
    OxaVec3 vecExtra(0.0f, 0.0f, 0.0f);
    if (pParent->EvaluateGrowthFrame(-1, vecPoint, matFrame, vecExtra, pRecord->fGrowthPosition,
                                     pRecord->fStartAngle))
        pRecord->vecAnchor = vecPoint;
    SetState(c_uiStateValidPosition, true);
    m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags | c_uiFinGrowthPass);
    BuildFinSkin(m_nMeshId, m_sLod0, 0, 0.0f, pRecord->fSeason);
    m_uiFinFlags = static_cast<uint8_t>(m_uiFinFlags & ~c_uiFinGrowthPass);
}
