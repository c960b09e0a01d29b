// Switching nodes between their generated spine and a hand-drawn spine of the same shape, one node or a whole
// generator at a time.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>

namespace
{
// A converted spine is drawn with at least this many points, so that its curve survives the control-point fit.
constexpr int c_nMinHandDrawnPoints = 100;
} // namespace

bool CTreeModel::ToggleHandDrawnNode(CNode* pNode, bool bRequireState, bool bMakeHandDrawn, bool bStartFlag)
{
    if (pNode == nullptr || !pNode->SupportsHandDrawing())
        return false;
    const bool bHandDrawn = pNode->m_pHandDrawn != nullptr;
    if (bRequireState && bHandDrawn == bMakeHandDrawn)
        return false;
    pNode->PrepareForNodeEdit();
    g_pSysApp->SaveUndoState(pNode, "Toggle hand drawn", false);
    if (bHandDrawn && !(bRequireState && bMakeHandDrawn))
    {
        const bool bCleared = pNode->ClearHandDrawn() != 0;
        pNode->InvalidateGeometry();
        RemoveControlPoints(pNode, true);
        m_bRecomputePending = true;
        return bCleared;
    }

    // The generated spine becomes the drawn stroke; a node without spine points stays generated.
    std::vector<OxaVec3> vecSpine;
    pNode->GetSpinePoints(vecSpine);
    if (vecSpine.empty())
        return false;
    std::vector<OxaVec3> vecStroke;
    ResamplePolyline(vecSpine, vecStroke, std::max(static_cast<int>(vecSpine.size()), c_nMinHandDrawnPoints));
    if (vecStroke.empty())
        return false;
    // The edits of the start move into the placement itself: a drawn spine starts where the edited one did.
    pNode->m_fAbsoluteStartPercent += pNode->GetPlacementOffset(CNode::ePlacementEditPosition);
    pNode->m_fAngleStartPercent += pNode->GetPlacementOffset(CNode::ePlacementEditRotation);

    const float fCurveFit = pNode->GetResampleCurveFitScalar();
    (void)bStartFlag; // the start of hand drawing keeps no interactive state here
    pNode->SetHandDrawn(true, pNode->GetPosition(), pNode->m_matFrame, fCurveFit);
    if (pNode->m_pHandDrawn == nullptr)
        return false;
    // Drawn from the first spine point, so the next computation carries the stroke back onto the spine it came
    // from.
    pNode->MoveHandDrawnStart(vecStroke.front());
    pNode->SetHandDrawnPoints(vecStroke, pNode->GetResampleControlPointStyle(), fCurveFit);
    pNode->InvalidateGeometry();
    m_bRecomputePending = true;
    return false;
}

void CTreeModel::ConvertGeneratorToHandDrawn(CGenerator* pGenerator)
{
    if (pGenerator == nullptr || pGenerator->m_bHandDrawn || pGenerator->m_pTemplateNode == nullptr ||
        !pGenerator->m_pTemplateNode->SupportsHandDrawing())
        return;
    if (std::none_of(pGenerator->m_vecNodes.begin(), pGenerator->m_vecNodes.end(),
                     [](const CNode* pNode) { return pNode != nullptr; }))
        return;
    g_pSysApp->SaveUndoState(pGenerator, "Toggle hand drawn", false);
    // The list is copied: converting a node may not change which nodes the generator lists.
    const std::vector<CNode*> vecNodes = pGenerator->m_vecNodes;
    for (CNode* pNode : vecNodes)
        if (pNode != nullptr)
            ToggleHandDrawnNode(pNode, true, true, true);
    pGenerator->m_bHandDrawn = true;
    // Drawn spines keep their shape: no forces, noise or droop bend them any more.
    if (pGenerator->m_pAllowForces != nullptr && pGenerator->m_pAllowForces->GetClampedBool())
        pGenerator->m_pAllowForces->SetClampedInt(0);
    pGenerator->m_pTemplateNode->PrepareHandDrawnGenerator(pGenerator->GetDerivedProperties());
    if (OxaProperty* pDroopStyle = pGenerator->FindProperty("Spine:Droop:Style"))
        if (pDroopStyle->GetClampedInt() != 0)
            pDroopStyle->SetClampedInt(0);
    MakeHandDrawnTarget(pGenerator);
    m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, true);
}
