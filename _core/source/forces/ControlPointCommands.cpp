// The commands on a control point's action rows: moving the selection along the spine, asking the owner for a
// new point, re-shaping the handles and centring a point in the surrounding mesh; and which rows show.
#include "forces/ControlPoint.h"

#include "model/TreeModel.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <string>

namespace
{
// Scales a vector to length 1, so (0, 3, 4) becomes (0, 0.6, 0.8). A zero vector comes back
// unchanged instead of being divided by zero, so callers may get length 0.
OxaVec3 CommandDirection(const OxaVec3& d)
{
    const float fLength = d.Length();
    return fLength != 0.0f ? d / fLength : d;
}
} // namespace

bool CControlPoint::IsActionProperty(OxaProperty* pProperty)
{
    // Row pointers start out null, so a null argument would match any row that was never created.
    if (pProperty == nullptr)
        return false;
    for (const OxaProperty* pAction :
         {m_pEditGlobalProperties, m_pSelectNext, m_pSelectPrevious, m_pSelectToEnd, m_pSelectGrow, m_pSelectShrink,
          m_pSelectAll, m_pAddAfter, m_pAddBefore, m_pToolSmooth, m_pToolAlign, m_pFitToMesh})
        if (pProperty == pAction)
            return true;
    // Resetting the translation is not in the list above; that row, like other inherited ones, is
    // left to the base class.
    return OxaDisplayObject::IsActionProperty(pProperty);
}

bool CControlPoint::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const bool bMainSelectedRow = pProperty == m_pStyle || pProperty == m_pSelectNext ||
                                  pProperty == m_pSelectPrevious || pProperty == m_pSelectToEnd ||
                                  pProperty == m_pToolSmooth || pProperty == m_pToolAlign ||
                                  pProperty == m_pAddAfter || pProperty == m_pAddBefore;
    // These rows follow the main point of the group, so a handle shows them too while its main
    // point is selected. An invalid role has no main point and hides them.
    if (bMainSelectedRow)
    {
        const CControlPoint* pMain = GetMainPoint();
        return pMain != nullptr && pMain->IsSelected();
    }
    for (const ETransformProperty eSlot : {eTranslationX, eTranslationY, eTranslationZ, eResetTranslation})
        if (pProperty == GetTransformProperty(eSlot))
            return CanTranslate();
    // Scale rows are recognised by their name, so a row whose name contains "Scale:" is hidden
    // here.
    return pProperty->GetName().find("Scale:") == std::string::npos;
}

// Finds the command by comparing row pointers, then brings the command states up to date, because
// a command may have changed the selection.
void CControlPoint::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    CTreeModel* pModel = GetModel();
    CNode* pOwner = GetOwner(0);
    if (pProperty == m_pSelectNext)
        SelectNeighbour(true);
    else if (pProperty == m_pSelectPrevious)
        SelectNeighbour(false);
    else if (pProperty == m_pSelectToEnd)
        SelectToEnd();
    else if (pProperty == m_pAddAfter)
    {
        // The model holds a stored count, so it is rewritten before being read; a stale value
        // could let the insert through with several main points selected.
        UpdateCommandStates();
        const int nSelected = pModel != nullptr ? pModel->m_nSelectedAnchorControlPoints : 0;
        if (nSelected == 1 && GetRole() == eRoleAnchor && pOwner != nullptr)
        {
            pModel->RequestControlPointInsert(pOwner, m_nIndex);
            pOwner->InvalidateGeometry();
        }
    }
    else if (pProperty == m_pAddBefore)
    {
        // Main points sit at indices 0, 3, 6 and so on, so index 0 has no predecessor to insert
        // after. Inserting before index 6 is requested as inserting after index 3.
        if (GetRole() == eRoleAnchor && m_nIndex > 2 && pOwner != nullptr && pModel != nullptr)
        {
            pModel->RequestControlPointInsert(pOwner, m_nIndex - 3);
            pOwner->InvalidateGeometry();
        }
    }
    else if (pProperty == m_pSelectGrow)
    {
        // Only raises a flag on the model; the selection itself does not change in this call.
        if (pModel != nullptr)
            pModel->m_bGrowControlPointSelection = true;
    }
    else if (pProperty == m_pSelectShrink)
    {
        if (pModel != nullptr)
            pModel->m_bShrinkControlPointSelection = true;
    }
    else if (pProperty == m_pSelectAll)
        SelectAllInSequence();
    else if (pProperty == m_pToolSmooth)
        SmoothHandles();
    else if (pProperty == m_pToolAlign)
        AlignHandles();
    else if (pProperty == m_pFitToMesh)
        FitToMesh();
    else if (pProperty == m_pEditGlobalProperties)
    {
        g_pSysApp->ShowWindowProperties();
        g_pSysApp->SetStatusText("Hand Drawing");
    }
    else if (pProperty == GetTransformProperty(eResetTranslation))
        SetTranslation(m_vecRestPos); // no undo step: the owner's record keeps the edit history
    else
        OxaDisplayObject::OnPropertyAction(pProperty);
    UpdateCommandStates();
}

void CControlPoint::SelectNeighbour(bool bNext)
{
    UpdateCommandStates();
    const CTreeModel* pModel = GetModel();
    // Without a model there is no count, so the point's own selection stands in for it.
    const int nSelected = pModel != nullptr ? pModel->m_nSelectedAnchorControlPoints : (IsSelected() ? 1 : 0);
    CControlPoint* pNeighbour = bNext ? GetNextMain() : GetPrevMain();
    if (nSelected != 1 || pNeighbour == nullptr)
        return;
    // The old point is deselected before the neighbour is selected, so the selection moves along
    // the spine instead of growing.
    SetSelected(false);
    if (GetRole() != eRoleAnchor)
        return;
    pNeighbour->SetSelected(true);
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void CControlPoint::SelectToEnd()
{
    UpdateCommandStates();
    for (CControlPoint* pNext = GetNextMain(); pNext != nullptr; pNext = pNext->GetNextMain())
    {
        pNext->SetSelected(true);
        g_pSysApp->RefreshPropertyBar(true, false);
        UpdateCommandStates();
    }
}

void CControlPoint::SelectToStart()
{
    UpdateCommandStates();
    // Walks back along the spine; the panes are refreshed once the whole run is selected.
    for (CControlPoint* pPrev = GetPrevMain(); pPrev != nullptr; pPrev = pPrev->GetPrevMain())
    {
        pPrev->SetSelected(true);
        g_pSysApp->RefreshPropertyBar(true, false);
        pPrev->UpdateCommandStates();
    }
    if (GetPrevMain() != nullptr)
        g_pSysApp->ActivateTreeWindow(nullptr);
}

// Runs both walks from this point outwards. Neither one calls SetSelected on the point it starts
// from.
void CControlPoint::SelectAllInSequence()
{
    SelectToEnd();
    SelectToStart();
}

// Places both handles on one line through the main point at equal distances, parallel to the line
// from the incoming to the outgoing handle. With the main point at x = 0 and handles at x = -1 and
// x = 3, L is 4 and they end at -2 and 2.
void CControlPoint::SmoothHandles()
{
    if (GetRole() != eRoleAnchor || m_pBefore == nullptr || m_pAfter == nullptr)
        return;
    const OxaVec3 M = GetTranslation();
    const OxaVec3 d = (m_pAfter->GetTranslation() - M) + (M - m_pBefore->GetTranslation());
    const float L = d.Length();
    // Handles at the same position give no direction, and the division below would fail; they stay
    // where they are.
    if (!(L > 0.0f))
        return;
    const OxaVec3 u = d / L;
    // Direction and length are worked out before either handle moves, since moving one can
    // re-place its partner through the style. The end positions mirror each other, which suits the
    // linear and smooth styles alike.
    m_pBefore->SetTranslation(M - u * (L * 0.5f));
    m_pAfter->SetTranslation(M + u * (L * 0.5f));
}

// Turns each handle towards the main point next to it on its side while keeping the handle's
// length. With the main point at the origin, the next one at (10, 0, 0) and the outgoing handle at
// (0, 3, 0), the handle goes to (3, 0, 0).
void CControlPoint::AlignHandles()
{
    if (GetRole() != eRoleAnchor)
        return;
    const OxaVec3 M = GetTranslation();
    if (CControlPoint* pNext = GetNextMain(); pNext != nullptr && m_pAfter != nullptr)
        m_pAfter->SetTranslation(M + CommandDirection(pNext->GetTranslation() - M) * (m_pAfter->GetTranslation() - M).Length());
    CControlPoint* pPrev = GetPrevMain();
    // The two sides are handled separately: at the start of the spine only the outgoing handle is
    // turned, at its end only the incoming one.
    if (pPrev == nullptr || m_pBefore == nullptr)
        return;
    m_pBefore->SetTranslation(M + CommandDirection(pPrev->GetTranslation() - M) * (m_pBefore->GetTranslation() - M).Length());
}

void CControlPoint::FitToMesh()
{
    CNode* pOwner = GetOwner(0);
    // Only branches are fitted: spine and subdivision owners carry no mesh of their own parent to fit into.
    if (pOwner == nullptr || !pOwner->IsBranchType())
        return;
    const OxaVec3 T = GetTranslation();
    OxaVec3 d;
    if (m_pAfter != nullptr)
        d = m_pAfter->GetTranslation() - T;
    // With both neighbours present T cancels out, leaving the direction from the point before to
    // the point after. With one neighbour, that single segment gives the direction, still pointing
    // forward along the spine.
    if (m_pBefore != nullptr)
        d = d + T - m_pBefore->GetTranslation();
    d = CommandDirection(d);
    OxaDisplayObject* pParentObject = pOwner->GetParent();
    // The check must come before the cast below, as a parent need not be a node.
    if (pParentObject == nullptr || !pParentObject->IsNode())
        return;
    CNode* pCarrier = static_cast<CNode*>(pParentObject)->GetSurfaceNode();
    if (pCarrier == nullptr)
        return;
    pCarrier->StartRayCast();
    OxaVec3 vecCentre;
    // The search is scaled to the branch: a radius of 0.5 at 0.0f passes 3.5. When no centre is
    // found the point keeps its place.
    if (CentreInRayFan(*pCarrier, T, d, 7.0f * pOwner->GetBranchRadius(0.0f), vecCentre))
        SetTranslation(vecCentre);
}
