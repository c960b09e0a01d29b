// Switching one node between its generated spine and a hand-drawn spine.
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaSysApp.h"

bool CTreeModel::ToggleHandDrawnNode(CNode* pNode, bool bRequireState, bool bMakeHandDrawn, bool bStartFlag)
{
    (void)bStartFlag; // handed to the node's start of hand drawing once nodes can be converted here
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
    // Turning a generated spine into a drawn one belongs to the node types' hand-drawn editing.
    return false;
}
