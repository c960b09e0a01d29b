// A control point's data, how it follows and edits its owner's hand-drawn record, its handle styles and its
// dragging onto a mesh.
#include "forces/ControlPoint.h"

#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// "d" normalised, left as it is when its length is 0.
OxaVec3 ControlPointDirection(const OxaVec3& d)
{
    const float fLength = d.Length();
    return fLength != 0.0f ? d / fLength : d;
}

// A usable position: finite, and not at the end of the float range, where the translation rows clamp infinity.
bool IsFinitePosition(const OxaVec3& v)
{
    return std::fabs(v.x) < 1e30f && std::fabs(v.y) < 1e30f && std::fabs(v.z) < 1e30f;
}
} // namespace

CControlPoint::CControlPoint()
{
    m_pStyle = AddProperty("Settings:Style", OxaProperty::eTypeInteger, false);
    m_pStyle->SetComboLists({"Corner", "Linear", "Smooth"}, {eStyleCorner, eStyleLinear, eStyleSmooth});
    m_pStyle->SetClamp(static_cast<int>(eStyleCorner), static_cast<int>(eStyleSmooth));
    const auto action = [this](const char* szName) { return AddProperty(szName, OxaProperty::eTypeBoolean, false); };
    m_pEditGlobalProperties = action("Settings:Edit global properties");
    m_pSelectNext = action("Select:Next");
    m_pSelectPrevious = action("Select:Previous");
    m_pSelectToEnd = action("Select:To end (Alt + click)");
    m_pSelectGrow = action("Select:Grow");
    m_pSelectShrink = action("Select:Shrink");
    m_pSelectAll = action("Select:All");
    m_pAddAfter = action("Add Control Point:After");
    m_pAddBefore = action("Add Control Point:Before");
    m_pToolSmooth = action("Tools:Smooth");
    m_pToolAlign = action("Tools:Align");
    m_pFitToMesh = action("Tools:Fit to mesh");
    CreateTransformProperties(true, true);
    // The rows' first values are no edits: without this the first read would hand the default style to the owner.
    RunChangePass();
}

SGuid CControlPoint::GetClassGuid() const
{
    return SGuid::FromWords(0x4a6d9f1e5ce6ffccull, 0x2f3ca1cd8f7feebcull);
}

CTreeModel* CControlPoint::GetModel() const
{
    const CNode* pOwner = m_apOwners[0];
    CGenerator* pGenerator = pOwner != nullptr ? pOwner->GetGenerator() : nullptr;
    return pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
}

CControlPoint* CControlPoint::GetMainPoint() const
{
    switch (m_eRole)
    {
        case eRoleAnchor:
            return const_cast<CControlPoint*>(this);
        case eRoleHandleAfter:
            return m_pBefore;
        case eRoleHandleBefore:
            return m_pAfter;
        default:
            g_pSysApp->Print("<error>INTERNAL ERROR: Invalid control point style.\n");
            return nullptr;
    }
}

int CControlPoint::GetStyle() const
{
    return m_pStyle != nullptr ? m_pStyle->GetClampedInt() : eStyleCorner;
}

void CControlPoint::CopyStyle(int nStyle)
{
    if (m_pStyle == nullptr)
        return;
    const int nClamped = m_pStyle->ClampToIntegerRange(nStyle);
    if (m_pStyle->GetClampedInt() != nClamped)
        m_pStyle->SetClampedInt(nClamped);
}

// Selection

void CControlPoint::SetSelected(bool bSelected)
{
    OxaDisplayObject::SetSelected(bSelected);
    if (m_eRole == eRoleAnchor)
    {
        const int nStyle = GetStyle();
        for (CControlPoint* pHandle : {m_pBefore, m_pAfter})
            if (pHandle != nullptr)
            {
                pHandle->SetSelected(bSelected);
                pHandle->CopyStyle(nStyle);
            }
        if (bSelected && g_pSysApp->IsAltDown())
            SelectToEnd();
    }
    if (!IsSelected() && m_apOwners[0] != nullptr)
        m_apOwners[0]->MarkControlPointsEdited();
    UpdateCommandStates();
    if (bSelected)
        g_pSysApp->SetEditMode(1, 0.0f);
}

void CControlPoint::UpdateCommandStates()
{
    int nSelectedMain = 0;
    if (CTreeModel* pModel = GetModel(); pModel != nullptr)
    {
        for (const CControlPoint* pPoint : pModel->m_vecControlPoints)
            if (pPoint != nullptr && pPoint->m_eRole == eRoleAnchor && pPoint->IsSelected())
                ++nSelectedMain;
        pModel->m_nSelectedAnchorControlPoints = nSelectedMain;
    }
    else
        nSelectedMain = m_eRole == eRoleAnchor && IsSelected() ? 1 : 0;
    const bool bEnabled = m_eRole != eRoleAnchor || nSelectedMain == 1;
    for (OxaProperty* pCommand : {m_pSelectNext, m_pSelectPrevious, m_pAddAfter, m_pAddBefore})
        if (pCommand != nullptr)
            pCommand->SetEnabled(bEnabled);
}

// Styles

void CControlPoint::PropertiesChanged()
{
    OxaDisplayObject::PropertiesChanged();
    if (m_pStyle != nullptr && m_pStyle->IsChanged() && m_eRole == eRoleAnchor && m_apOwners[0] != nullptr)
    {
        const int nStyle = GetStyle();
        m_apOwners[0]->SetControlPointStyle(m_nIndex, nStyle);
        CControlPoint* pHandle = m_pBefore != nullptr ? m_pBefore : m_pAfter;
        if (pHandle != nullptr)
        {
            pHandle->CopyStyle(nStyle);
            if (pHandle->m_bSetByPartner)
                pHandle->m_bSetByPartner = false;
            else if (nStyle == eStyleSmooth)
                pHandle->ApplySmoothStyle();
            else if (nStyle == eStyleLinear)
                pHandle->ApplyLinearStyle();
        }
    }
    UpdateCommandStates();
}

CControlPoint* CControlPoint::GetPartner() const
{
    if (m_eRole == eRoleAnchor)
        return nullptr;
    const CControlPoint* pMain = GetMainPoint();
    if (pMain == nullptr)
        return nullptr;
    return m_eRole == eRoleHandleAfter ? pMain->m_pBefore : pMain->m_pAfter;
}

void CControlPoint::PlacePartnerOpposite(bool bOwnDistance)
{
    if (!IsSelected() || m_eRole == eRoleAnchor)
        return;
    CControlPoint* pMain = GetMainPoint();
    CControlPoint* pPartner = GetPartner();
    if (pMain == nullptr || pPartner == nullptr || pPartner == this)
        return;
    const OxaVec3 M = pMain->GetTranslation();
    const OxaVec3 H = GetTranslation();
    const OxaVec3 d = ControlPointDirection(M - H);
    const float r = bOwnDistance ? (H - M).Length() : (pPartner->GetTranslation() - M).Length();
    // The flag keeps the partner's own update (run inside SetTranslation) from applying the style back onto this
    // handle; it lives only for that update, which may also end early within its tolerance.
    pPartner->m_bSetByPartner = true;
    pPartner->SetTranslation(M + d * r);
    pPartner->m_bSetByPartner = false;
}

void CControlPoint::ApplyLinearStyle()
{
    PlacePartnerOpposite(false);
}

void CControlPoint::ApplySmoothStyle()
{
    PlacePartnerOpposite(true);
}

// Following the translation

void CControlPoint::SetPosition(const OxaVec3& vecSpinePos, const OxaVec3& vecTranslation, const OxaVec3& vecRestPos)
{
    m_vecSpinePos = vecSpinePos;
    m_vecTranslation = vecTranslation;
    m_vecRestPos = vecRestPos;
    m_bSkipUpdate = true;
    SetTranslation(vecTranslation);

    // The world matrix: the local matrices from the root of the display graph down to the point. Rebuilding
    // the point's own matrix runs an update, which must not come back as an edit either.
    std::vector<OxaDisplayObject*> vecChain;
    for (OxaDisplayObject* pObject = this; pObject != nullptr; pObject = pObject->GetParent())
        vecChain.push_back(pObject);
    OxaMatrix4 matWorld;
    for (auto it = vecChain.rbegin(); it != vecChain.rend(); ++it)
    {
        OxaMatrix4 matLocal;
        m_bSkipUpdate = *it == this;
        if ((*it)->GetMatrix(matLocal) != nullptr)
            matWorld = MultiplyMatrix4x4(matWorld, matLocal);
    }
    m_bSkipUpdate = false;
    SetWorldMatrix(matWorld);
}

bool CControlPoint::CanTranslate()
{
    if (m_nIndex > 0)
        return true;
    return m_apOwners[0] != nullptr && m_apOwners[0]->AllowsFirstControlPointToMove();
}

void CControlPoint::MoveSpineStart(const OxaVec3& vecPoint)
{
    CNode* pOwner = m_apOwners[0];
    OxaDisplayObject* pParentObject = pOwner->GetParent();
    if (pParentObject == nullptr || !pParentObject->IsNode())
        return;
    CNode* pParent = static_cast<CNode*>(pParentObject);
    float fStart = 0.0f;
    if (pParent->IsBranchType())
    {
        float fAngle = 0.0f;
        int nValue = 0;
        if (!pParent->FindStartAndAngle(vecPoint, fStart, fAngle, nValue))
            fStart = 0.0f;
    }
    pOwner->SetAbsoluteStartPercent(fStart);
    pOwner->SetRelativeStartPercent(fStart);
    pOwner->MoveHandDrawnStart(vecPoint);
    g_pSysApp->UpdateManipulatorAtMouse();
}

void CControlPoint::UpdateChildren(bool bFromParent)
{
    CNode* pOwner = m_apOwners[0];
    if (pOwner == nullptr)
        return;
    if (m_bSkipUpdate)
    {
        m_bSkipUpdate = false;
        return;
    }
    const OxaVec3 T = GetTranslation();
    // A degenerate drag can produce a translation that is no position at all: the record never sees it.
    if (!IsFinitePosition(T))
        return;
    CControlPoint* pNeighbour = m_pBefore != nullptr ? m_pBefore : m_pAfter;
    const float fTolerance = pNeighbour != nullptr ? 1e-07f * (T - pNeighbour->GetTranslation()).Length() : 0.001f;

    if (m_nIndex == 0)
    {
        m_vecLastPos = T;
        MoveSpineStart(T);
        return;
    }

    const OxaVec3 d = T - m_vecLastPos;
    if (fTolerance != 0.0f)
    {
        if (std::fabs(d.x) < fTolerance && std::fabs(d.y) < fTolerance && std::fabs(d.z) < fTolerance)
            return;
    }
    else if (T.x == m_vecLastPos.x && T.y == m_vecLastPos.y && T.z == m_vecLastPos.z)
        return;
    m_vecLastPos = T;

    // The displacement from the rest position in the owner's frame (whose axes are the matrix's columns).
    const OxaVec3 e = TransformByMatrix3x3(T - m_vecRestPos, m_matFrameInv);

    if (m_bSetByPartner)
        m_bSetByPartner = false;
    else if (m_eRole != eRoleAnchor)
    {
        const CControlPoint* pMain = GetMainPoint();
        const int nStyle = pMain != nullptr ? pMain->GetStyle() : eStyleCorner;
        if (nStyle == eStyleSmooth)
            ApplySmoothStyle();
        else if (nStyle == eStyleLinear)
            ApplyLinearStyle();
    }
    pOwner->MoveControlPoint(m_nIndex, e);
    if (!m_bJustAdded)
    {
        pOwner->InvalidateGeometry();
        if (pOwner->IsSubDSkin())
            if (CTreeModel* pModel = GetModel(); pModel != nullptr)
                pModel->MarkSubDCagesDirty(pOwner->GetGenerator());
    }
    m_bJustAdded = false;
}

// Dragging

bool CControlPoint::CanDrag()
{
    switch (m_eRole)
    {
        case eRoleAnchor:
            return true;
        case eRoleHandleBefore:
        case eRoleHandleAfter:
        {
            const CControlPoint* pMain = GetMainPoint();
            return pMain == nullptr || !pMain->IsSelected();
        }
        default:
            return false;
    }
}

void CControlPoint::BeginDragStep()
{
    m_vecDragOrigin = GetTranslation();
}

void CControlPoint::Drag(const OxaVec3& /*vecPosition*/, const OxaVec3& /*vecLook*/, bool /*bFlag*/,
                         OxaDisplayObject* pTarget, const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd)
{
    if (pTarget == nullptr || !pTarget->IsNode())
        return;
    CNode* pNode = static_cast<CNode*>(pTarget);
    const OxaVec3 vecDirection = ControlPointDirection(vecRayEnd - vecRayOrigin);
    const OxaVec3 T = GetTranslation();
    pNode->StartRayCast();
    if (!pNode->m_cRayCast.IsReady())
        return;
    // From the far end back towards the eye: the far side of the target's surface along the pick ray.
    SRayCastHit sHit;
    SSkinVertex sVertex;
    if (!pNode->m_cRayCast.CastRay(vecRayEnd, -vecDirection, sHit, sVertex, nullptr))
        return;
    const OxaVec3 N = (T + sHit.m_vecPoint) * 0.5f;
    SetTranslation(N);
    if (m_eRole == eRoleAnchor)
    {
        // The handles travel with their main point as they are: their style's constraint would move the
        // partner a second time (a Smooth or Linear point's outgoing handle ended twice as far).
        const OxaVec3 vecDelta = N - m_vecDragOrigin;
        for (CControlPoint* pHandle : {m_pBefore, m_pAfter})
            if (pHandle != nullptr)
            {
                pHandle->m_bSetByPartner = true;
                pHandle->SetTranslation(pHandle->GetTranslation() + vecDelta);
                pHandle->m_bSetByPartner = false;
            }
    }
}
