// Click placements reaching generation: each click stored on a parent node becomes one child placement of the
// generators whose click-place value asks for its group; and the freehand pane's edits of a node's clicks.
#include "nodes/core/ClickPlacementEdits.h"

#include "generators/ChildPlacement.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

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

void ClearClickPlacements(CNode& node)
{
    if (node.m_pEditData != nullptr)
        node.m_pEditData->m_vecClicks.clear();
    node.InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void RemoveClickPlacements(CNode& node, const std::vector<int>& vecRows)
{
    if (node.m_pEditData != nullptr)
    {
        std::vector<SClickPlacement>& vecClicks = node.m_pEditData->m_vecClicks;
        std::vector<SClickPlacement> vecKept;
        for (size_t i = 0; i < vecClicks.size(); ++i)
            if (std::find(vecRows.begin(), vecRows.end(), static_cast<int>(i)) == vecRows.end())
                vecKept.push_back(vecClicks[i]);
        vecClicks.swap(vecKept);
    }
    node.InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void SetClickPlacementGroup(CNode& node, const std::vector<int>& vecRows, int nGroup)
{
    if (nGroup < 1 || nGroup > 10)
        return;
    if (node.m_pEditData != nullptr)
        for (const int nRow : vecRows)
            if (nRow >= 0 && static_cast<size_t>(nRow) < node.m_pEditData->m_vecClicks.size())
                node.m_pEditData->m_vecClicks[static_cast<size_t>(nRow)].m_nGroup = nGroup;
    node.InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}
