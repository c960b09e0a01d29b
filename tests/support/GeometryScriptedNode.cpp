#include "GeometryScriptedNode.h"

#include "geometry/TreeGeometry.h"

#include <algorithm>

bool CGeometryScriptedNode::IsDisplayable(bool /*bCheckAncestors*/)
{
    return m_bDisplayable;
}

void CGeometryScriptedNode::SetupLods(std::vector<CSkin*>& vecSkins)
{
    vecSkins.insert(vecSkins.end(), m_vecLodSkins.begin(), m_vecLodSkins.end());
}

void CGeometryScriptedNode::ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale,
                                               float fEndScale, const SVisibilityInfo& sInfo, bool bFlag)
{
    m_vecLodCalls.push_back({nLevel, bRemoved, fLodPosition, fStartScale, fEndScale, sInfo.m_fAverage, bFlag});
    if (m_pEventLog != nullptr)
        m_pEventLog->push_back(m_strLabel + ":lod " + std::to_string(nLevel));
}

void CGeometryScriptedNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    m_vecGeometryLods.push_back(pGeometry->CurrentLod);
    if (m_pEventLog != nullptr)
        m_pEventLog->push_back(m_strLabel + "@" + std::to_string(pGeometry->CurrentLod));
}

bool CGeometryScriptedNode::AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                              float& fLeafScale)
{
    if (!m_fnCollectWindExtents)
        return CScriptedNode::AddOwnWindExtents(vecPositionSum, nTrunkCount, pLevelScales, fLeafScale);
    m_fnCollectWindExtents(*this, vecPositionSum, nTrunkCount, pLevelScales, fLeafScale);
    return false;
}

void CGeometryScriptedNode::GetBatchedLeafScale(float& fLeafScale) const
{
    fLeafScale = std::max(fLeafScale, m_fBatchedLeafScale);
}
