// The frond's levels of detail: one record per level (record 0 inside the node, the rest in an array), each
// rebuilt from sections at its own level, and the LOD positions that morph a level into the next coarser one.
#include "nodes/FrondNode/FrondNode.h"

namespace
{
void ClearLod(SFrondLod& sLod)
{
    sLod.m_uiFlags = static_cast<uint8_t>(sLod.m_uiFlags | SFrondLod::c_uiInvalid);
    for (CSkin* pSkin : {&sLod.m_cFront, &sLod.m_cBack})
    {
        pSkin->m_uiNumVertices = 0;
        pSkin->m_uiNumIndices = 0;
        pSkin->m_uiNumQuadIndices = 0;
    }
}

void SetLodPositions(CSkin& skin, bool bToSpine)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertex& v = skin.m_pVertices[i];
        const OxaVec4& p = bToSpine ? v.in_vAnchor : v.in_vPosition;
        v.in_vLodData = OxaVec4(p.x, p.y, p.z, v.in_vLodData.w);
    }
}
} // namespace

SFrondLod* CFrondNode::GetLodRecord(int nLevel)
{
    if (nLevel == 0)
        return &m_sLod0;
    return nLevel > 0 && nLevel <= m_nLodRecordCount && m_pLods != nullptr ? &m_pLods[nLevel - 1] : nullptr;
}

int CFrondNode::GetGeometryGroupCount() const
{
    return 2;
}

std::string CFrondNode::GetGeometryGroupName(int nGroup) const
{
    return nGroup == 0 ? "Frond" : nGroup == 1 ? "Back" : "Error";
}

CSkin* CFrondNode::GetLodGeometry(int nGroup, int nLod)
{
    SFrondLod* pLod = nGroup == 0 || nGroup == 1 ? GetLodRecord(nLod) : nullptr;
    if (pLod == nullptr)
        return nullptr;
    return nGroup == 0 ? &pLod->m_cFront : &pLod->m_cBack;
}

void CFrondNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.push_back(&m_sLod0.m_cFront);
}

void CFrondNode::AllocateLodRecords(int nCount)
{
    delete[] m_pLods;
    m_pLods = nullptr;
    m_nLodRecordCount = 0;
    m_sLod0.m_uiFlags = static_cast<uint8_t>(m_sLod0.m_uiFlags & ~SFrondLod::c_uiInvalid);
    if (nCount < 2)
        return;
    m_pLods = new SFrondLod[static_cast<size_t>(nCount - 1)];
    m_nLodRecordCount = nCount - 1;
}

void CFrondNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float /*fStartScale*/,
                                    float /*fEndScale*/, const SVisibilityInfo& /*sInfo*/, bool /*bFlag*/)
{
    // A level beyond the records (or after they were freed) has nothing to write into.
    SFrondLod* pRecord = GetLodRecord(nLevel);
    if (pRecord == nullptr)
        return;
    const CSkin& base = m_sLod0.m_cFront;
    if (base.m_uiNumVertices == 0 || base.m_pVertices[0].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f) ||
        !TestState(c_uiStateValidPosition))
    {
        ClearLod(*pRecord);
        return;
    }
    if (nLevel == 0)
    {
        if (bRemoved)
        {
            pRecord->m_uiFlags = static_cast<uint8_t>(pRecord->m_uiFlags | SFrondLod::c_uiInvalid);
            return;
        }
    }
    else
    {
        CNode* pParent = GetParentNode();
        const int nSectionLevel = m_nMeshId > 0 && pParent != nullptr && pParent->GetGeometryType() != 0 ? 0 : nLevel;
        // A knock-out met while rebuilding drops the frond's geometry; the records being filled must outlive
        // it, so the level is only marked invalid and nothing is freed here.
        const uint32_t uiStateBefore = m_uiState;
        if (!BuildSectionsKeepingLods(pParent, nSectionLevel))
        {
            m_uiState = uiStateBefore;
            ClearLod(*pRecord);
            return;
        }
        if (HasMeshSkin())
            BuildMeshSkins(*pRecord, nLevel, fLodPosition);
        else
            BuildBladeSkins(*pRecord, nLevel, fLodPosition);
        SFrondLod* pFiner = GetLodRecord(nLevel - 1);
        if (pFiner == nullptr)
            return;
        if (bRemoved)
        {
            pRecord->m_uiFlags = static_cast<uint8_t>(pRecord->m_uiFlags | SFrondLod::c_uiInvalid);
            SetLodPositions(pFiner->m_cFront, true);
            return;
        }
        SetLodPositions(pFiner->m_cFront, false);
    }
    if (fLodPosition < 1.0f)
        return;
    pRecord->m_uiFlags = static_cast<uint8_t>(pRecord->m_uiFlags & ~SFrondLod::c_uiInvalid);
    SetLodPositions(pRecord->m_cFront, false);
}

float CFrondNode::GetDynamicLodWeight() const
{
    return GetEffectiveFloat(eFrondRecordDynamicLODWeight);
}

int CFrondNode::GetGeometryType() const
{
    return 3;
}
