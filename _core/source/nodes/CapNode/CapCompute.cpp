// The cap's compute stages: placement (which end, which way it faces), the skins of level 0 with the bounds,
// the higher levels of detail with the collapse into the end's centre where the branch goes away, and the
// hand-over of a subdivision cap's quads to its cage.
#include "nodes/CapNode/CapNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/CageNode/CagePolygon.h"
#include "oxacommon/OxaSysApp.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr int32_t c_nMessageSubDWindType = 100;
constexpr int c_nWindTypeVfx = 7;
constexpr int c_nWindTypeGames = 6;

void EmptySkinCounts(CSkin& skin)
{
    skin.m_uiNumVertices = 0;
    skin.m_uiNumIndices = 0;
    skin.m_uiNumQuadIndices = 0;
    skin.m_uiBufferIndexStart = skin.m_uiBufferIndexEnd = 0;
    skin.m_uiBufferVertexStart = skin.m_uiBufferVertexEnd = 0;
}

void SetLodPositions(CSkin& skin, const OxaVec3* pTarget)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec3 p = pTarget != nullptr ? *pTarget : v.in_vPosition.GetXYZ();
        v.in_vLodData = OxaVec4(p.x, p.y, p.z, v.in_vLodData.w);
    }
}

} // namespace

int CCapNode::GetModelWindType() const
{
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
}

SCapLod* CCapNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && nLevel <= m_nLodRecordCount && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

const SCapLod* CCapNode::GetLodRecord(int nLevel) const
{
    return const_cast<CCapNode*>(this)->GetLodRecord(nLevel);
}

bool CCapNode::IsLodEmpty(int nLod) const
{
    const SCapLod* pRecord = GetLodRecord(nLod);
    return pRecord == nullptr || pRecord->IsEmpty();
}

void CCapNode::ComputeGrowth()
{
    ComputePlacement();
    ComputeGeometry();
}

bool CCapNode::ComputePlacement()
{
    m_uiGrowthFlags = static_cast<uint8_t>(m_uiGrowthFlags & ~c_uiGrowthFollowsTimeline);
    SetState(c_uiStateValidPosition, true);
    const CNode* pOwner = GetOwner();
    const bool bOther = GetAttachmentIndex() == -5 || (pOwner != nullptr && pOwner->TestState(c_uiStateEndContinuation));
    SetState(c_uiStateEndContinuation, bOther);
    return true;
}

void CCapNode::ComputeGeometry()
{
    // 1.
    SetState(c_uiStateHasSkin, false);
    FreeLodRecords();
    m_bBudgetWarned = false;
    m_bNonFiniteWarned = false;
    m_sLod0.SetNotFinite(false);
    // 2.
    if (!TestState(c_uiStateValidPosition))
        return;
    // 3.
    m_sLod0.SetEmpty(false);
    BuildCapSkin(m_sLod0, 0, 0.0f);
    if (m_sLod0.IsEmpty())
        return;
    // 4.
    BuildLipSkin(m_sLod0, 0, 0.0f);
    ApplySpread(m_sLod0, 0);
    FinishSkins(m_sLod0);
    if (!KeepFiniteSkins(m_sLod0))
        return;

    // 5. Bounds.
    OxaBox box;
    box.m_vecMin = OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_vecMax = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    m_sLod0.m_cCap.ExpandBounds(box);
    m_sLod0.m_cLip.ExpandBounds(box);
    const OxaBox boxStored = GetBoundingBox();
    // The radius follows the stored box (the largest distance of a corner from the origin, 0 when invalid).
    if (!(box.m_vecMin == boxStored.m_vecMin) || !(box.m_vecMax == boxStored.m_vecMax))
        SetBoundingBox(box);

    // 6. A subdivision cap hands its quads, lip first, to the cage above it and draws nothing itself.
    m_vecCagePolygons.clear();
    if (IsSubDSkin())
    {
        auto* pCage = dynamic_cast<CCageNode*>(FindSubDCage());
        if (pCage != nullptr)
        {
            const int nWindType = GetModelWindType();
            if (nWindType != c_nWindTypeVfx && m_pGenerator != nullptr)
                ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageSubDWindType,
                              static_cast<CGrovanithBaseObject*>(this));
            int32_t nGroup = 0;
            for (CSkin* pSkin : {&m_sLod0.m_cLip, &m_sLod0.m_cCap})
            {
                for (uint32_t q = 0; q + 3 < pSkin->m_uiNumQuadIndices; q += 4)
                {
                    SCagePolygon sPolygon;
                    sPolygon.m_pNode = this;
                    sPolygon.m_nGroup = nGroup;
                    sPolygon.m_bFree = 1;
                    sPolygon.m_bAttachable = 1;
                    for (int k = 0; k < 4; ++k)
                    {
                        const uint32_t uiVertex = pSkin->m_pQuadIndices[q + static_cast<uint32_t>(k)];
                        if (uiVertex >= pSkin->m_uiNumVertices)
                            continue;
                        const SSkinVertex& v = pSkin->m_pVertices[uiVertex];
                        SCageCorner& sCorner = sPolygon.m_aCorners[k];
                        sCorner.m_vecPosition = v.in_vPosition.GetXYZ();
                        sCorner.m_fU = v.in_vTexCoords.x;
                        sCorner.m_fV = v.in_vTexCoords.y;
                        const float afWind[4] = {v.in_vBranchWindAlpha.z, v.in_vBranchWindBeta.y,
                                                 v.in_vBranchWindGamma.x, v.in_vBranchWindGamma.w};
                        for (int w = 0; w < 4; ++w)
                            sCorner.m_afWindWeights[w] =
                                nWindType <= 5 ? std::trunc(afWind[w]) / 1000.0f : afWind[w];
                    }
                    m_vecCagePolygons.push_back(sPolygon);
                }
                EmptySkinCounts(*pSkin);
                ++nGroup;
            }
            if (!m_vecCagePolygons.empty())
                pCage->AppendContributingNode(this);
        }
        else
        {
            EmptySkinCounts(m_sLod0.m_cCap);
            EmptySkinCounts(m_sLod0.m_cLip);
        }
    }

    // 7.
    SetState(c_uiStateHasSkin, true);
}

void CCapNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_cCap);
    vecSkins.push_back(&m_sLod0.m_cLip);
}

void CCapNode::AllocateLodRecords(int nCount)
{
    FreeLodRecords();
    if (nCount >= 2)
    {
        m_pLods = new SCapLod[static_cast<size_t>(nCount - 1)];
        m_nLodRecordCount = nCount - 1;
    }
    m_sLod0.SetEmpty(false);
    for (int i = 0; i < m_nLodRecordCount; ++i)
        m_pLods[i].SetEmpty(false);
}

void CCapNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                  float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    // A level beyond the records (or after they were freed) has nothing to write into.
    SCapLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    // 1.
    if (nLevel > 0)
    {
        pRecord->SetNotFinite(false);
        BuildCapSkin(*pRecord, nLevel, fLodPosition);
        if (pRecord->IsEmpty())
        {
            EmptySkinCounts(pRecord->m_cCap);
            EmptySkinCounts(pRecord->m_cLip);
        }
        else
        {
            BuildLipSkin(*pRecord, nLevel, fLodPosition);
            ApplySpread(*pRecord, nLevel);
            FinishSkins(*pRecord);
            KeepFiniteSkins(*pRecord);
        }
    }

    // 2. Where the branch goes away the finer level shrinks into the end's centre and this one shows nothing.
    CNode* pOwner = GetOwner();
    if (pOwner != nullptr && (bRemoved || pOwner->IsLodEmpty(nLevel)))
    {
        SCapEnd sEnd;
        ReadEnd(0, sEnd);
        if (!sEnd.m_vecRings.empty() && nLevel > 0)
        {
            pRecord->SetEmpty(true);
            SCapLod* pFiner = GetLodRecord(nLevel - 1);
            if (pFiner != nullptr && !pFiner->IsEmpty())
            {
                const OxaVec3 C = sEnd.End().m_vecPosition;
                SetLodPositions(pFiner->m_cCap, &C);
                SetLodPositions(pFiner->m_cLip, &C);
            }
        }
        return;
    }

    // 3.
    pRecord->SetEmpty(false);
    SetLodPositions(pRecord->m_cCap, nullptr);
    SetLodPositions(pRecord->m_cLip, nullptr);
}

bool CCapNode::IsSubDSkin() const
{
    const CNode* pOwner = GetOwner();
    return pOwner != nullptr && pOwner->IsSubDSkin();
}

bool CCapNode::CanCarrySubD() const
{
    return true;
}

bool CCapNode::IsSubDReady() const
{
    const CNode* pOwner = GetOwner();
    return pOwner != nullptr && pOwner->IsSubDReady();
}

void CCapNode::GetOwnWindData(float* pWindData) const
{
    if (pWindData == nullptr)
        return;
    if (const CNode* pOwner = GetOwner())
    {
        pOwner->GetOwnWindData(pWindData);
        return;
    }
    const int nWindType = GetModelWindType();
    for (int i = 0; i < 12; ++i)
        pWindData[i] = 0.0f;
    if (nWindType == c_nWindTypeGames)
    {
        pWindData[8] = 50.509899f;
        pWindData[9] = 50.509899f;
    }
    else if (nWindType == c_nWindTypeVfx)
        for (int i = 0; i < 4; ++i)
        {
            pWindData[3 * i] = 0.0001f;
            pWindData[3 * i + 1] = 50.509899f;
        }
}

std::vector<SCagePolygon>* CCapNode::GetSubDMesh()
{
    return &m_vecCagePolygons;
}

CSkin* CCapNode::GetSubDSkin(int nGroup)
{
    return nGroup == 1 ? &m_sLod0.m_cCap : nGroup == 0 ? &m_sLod0.m_cLip : nullptr;
}
