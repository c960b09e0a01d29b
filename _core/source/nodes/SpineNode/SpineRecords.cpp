// The spine node's geometry records: a level of detail's defaults and the clearing of its branch and frond
// geometry when the records are rebuilt or a geometry type is switched off.
#include "nodes/SpineNode/SpineNode.h"

SSpineLod::~SSpineLod()
{
    for (auto& [nKey, pSkin] : m_mapExtraSkins)
        delete pSkin;
}

void CSpineNode::ClearBranchGeometry()
{
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
    for (SSpineLod& sLod : m_vecLods)
    {
        for (auto& [nKey, pSkin] : sLod.m_mapExtraSkins)
            delete pSkin;
        sLod.m_mapExtraSkins.clear();
        for (int k = 0; k < (bForked ? 3 : 1); ++k)
        {
            SSpinePart* pPart = sLod.m_apParts[k].get();
            if (!pPart)
                continue;
            // The fork parts keep their ring indices: only the main part's points are read without a skin.
            if (k == 0)
                for (SFrameVertex& sPoint : pPart->m_vecPoints)
                {
                    sPoint.m_nFirstVertex = -1;
                    sPoint.m_nVertexCount = 0;
                }
            pPart->m_pBranchSkin.reset();
            pPart->m_pCap.reset();
        }
    }
}

void CSpineNode::ClearFrondGeometry()
{
    const bool bForked = (m_uiSpineFlags & c_uSpineBifurcated) != 0;
    for (SSpineLod& sLod : m_vecLods)
        for (int k = 0; k < (bForked ? 3 : 1); ++k)
        {
            SSpinePart* pPart = sLod.m_apParts[k].get();
            if (!pPart)
                continue;
            for (SFrameVertex& sPoint : pPart->m_vecPoints)
            {
                sPoint.m_anNodeWords[0] = -1;
                sPoint.m_anNodeWords[1] = 0;
            }
            pPart->m_nFrondCount = 0;
            pPart->m_nFrondFirst = 0;
            pPart->m_nFrondLast = 0;
            pPart->m_fFrondLength = 0.0f;
            pPart->m_nFrondIndexCount = 0;
            pPart->m_pFrondSkin.reset();
            pPart->m_pFrondMeshSkin.reset();
            pPart->m_pfMeshVertexParams.clear();
        }
}
