// Switching one node between its generated spine and a hand-drawn spine.
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>

bool CTreeModel::ToggleHandDrawnNode(CNode* pNode, bool bRequireState, bool bMakeHandDrawn, bool bStartFlag)
{
    if (!pNode)
        return false;
    const bool bHandDrawn = pNode->m_pHandDrawn != nullptr;
    if (bRequireState && bHandDrawn == bMakeHandDrawn)
        return false;
    g_pSysApp->SaveUndoState(pNode, "Toggle hand drawn", false);
    if (bHandDrawn && !(bRequireState && bMakeHandDrawn))
    {
        const bool bCleared = pNode->ClearHandDrawn() != 0;
        pNode->InvalidateGeometry();
        RemoveControlPoints(pNode, true);
        m_bRecomputePending = true;
        return bCleared;
    }

    // The generated spine becomes the drawn stroke; a node type without a spine of points cannot be drawn.
    std::vector<OxaVec3> vecSpine;
    pNode->GetSpinePoints(vecSpine);
    if (vecSpine.empty())
        return false;
    std::vector<OxaVec3> vecStroke;
    ResamplePolyline(vecSpine, vecStroke, std::max(static_cast<int>(vecSpine.size()), 100));
    if (vecStroke.size() < 2)
        return false;
    pNode->m_fAbsoluteStartPercent += pNode->GetPlacementOffset(CNode::ePlacementEditPosition);
    pNode->m_fAngleStartPercent += pNode->GetPlacementOffset(CNode::ePlacementEditRotation);

    // Drawn in the node's own start frame, from the first spine point, so the next computation carries the
    // stroke back onto the spine it came from.
    const float fCurveFit = pNode->GetNewCurveFit();
    pNode->SetHandDrawn(true, pNode->GetPosition(), pNode->m_matFrame, fCurveFit);
    SHandDrawnData* pRecord = pNode->m_pHandDrawn;
    if (!pRecord)
        return false;
    (void)bStartFlag; // the start of hand drawing keeps no interactive state here
    pRecord->m_vecStartPos = vecStroke.front();
    pRecord->m_vecOffset = TransformByMatrix3x3(vecStroke.front() - pNode->GetPosition(), pRecord->m_matStartInverse);
    pNode->SetHandDrawnPoints(vecStroke, pNode->GetNewControlPointStyle(), fCurveFit);
    pNode->InvalidateGeometry();
    m_bRecomputePending = true;
    return false;
}
