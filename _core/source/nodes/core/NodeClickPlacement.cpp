// Click placements reaching generation: each click stored on a parent node becomes one child placement of the
// generators whose click-place value asks for its group.
#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"

void CNode::AddClickedPlacements(ChildPlacementQueue& queue, CGenerator* pGenerator, int nMode, float fFirst,
                                 float fLast)
{
    if (m_pEditData == nullptr)
        return;
    for (const SClickPlacement& sClick : m_pEditData->m_vecClicks)
    {
        if (nMode != -1 && sClick.m_nGroup != nMode)
            continue;
        SChildPlacement& sPlacement = queue.emplace_back();
        sPlacement.m_fPosition = sClick.m_fStart;
        sPlacement.m_fRangePosition = fLast != fFirst ? (sClick.m_fStart - fFirst) / (fLast - fFirst) : 0.0f;
        sPlacement.m_fAngle = sClick.m_fAngle;
        sPlacement.m_fSizeScalar = 1.0f;
        sPlacement.m_pGenerator = pGenerator;
        sPlacement.m_fSink = 0.0f;
        sPlacement.m_nKind = 2;
        sPlacement.m_nGroup = 0;
        sPlacement.m_fPriority = 0.5f;
        sPlacement.m_uiChildSeed = 0;
        sPlacement.m_nAnchorIndex = -1;
        sPlacement.m_nExplicitAnchorIndex = sClick.m_nFirstIndex;
        sPlacement.m_fBarycentric1 = sClick.m_fBarycentric1;
        sPlacement.m_fBarycentric2 = sClick.m_fBarycentric2;
        sPlacement.m_nPlacementListIndex = -1;
        sPlacement.m_ucFlags = sClick.m_bOnSurface ? SChildPlacement::c_ucExplicitAnchor : 0;
    }
}
