// The dot handle's life with its owner: the owner protocol, the three buttons, the clipboard and the drag.
#include "forces/TopoHelper.h"

#include "forces/RayCast.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

namespace
{

// The mesh the owner works on and its caster started on the mesh's first level; null without an owner or mesh.
CNode* TopoHelperStartedMesh(CConversionToolsNode* pOwner)
{
    CNode* pMesh = pOwner != nullptr ? pOwner->GetSurfaceNode() : nullptr;
    if (pMesh != nullptr && !pMesh->m_cRayCast.IsStarted())
        pMesh->m_cRayCast.Start(pMesh->GetLodGeometry(0, 0), 1);
    return pMesh;
}

// The far end of a ray cast against the caster; false on a miss.
bool TopoHelperCast(const CRayCast& cCaster, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit)
{
    SRayCastHit sHit{};
    SSkinVertex sVertex{};
    if (!cCaster.CastRay(vecOrigin, vecDirection, sHit, sVertex, nullptr))
        return false;
    vecHit = sHit.m_vecPoint;
    return true;
}
} // namespace

CTopoHelper::CTopoHelper(CConversionToolsNode* pOwner, int nKind, const OxaVec3& vecColor)
    : m_pOwner(pOwner), m_vecColor(vecColor), m_nKind(nKind)
{
    InitMessageCollector(&m_sMessageCollector);
    SetName("Conversion Tools Helper");
    m_pCenterAction = AddProperty("Actions:Center", OxaProperty::eTypeBoolean, false);
    m_pCopyAction = AddProperty("Actions:Copy placement", OxaProperty::eTypeBoolean, false);
    m_pPasteAction = AddProperty("Actions:Paste placement", OxaProperty::eTypeBoolean, false);
    // Making the rows sets the rotation; the owner must not take the still empty translation as its dot.
    m_bBusy = true;
    CreateTransformProperties(true, false);
    m_bBusy = false;
    ReportMessage(&m_sMessageCollector, c_nMessagePlacementHint, this);
}

CTopoHelper::~CTopoHelper()
{
    if (m_pOwner != nullptr)
        m_pOwner->ReleaseHelper(m_nKind);
}

SGuid CTopoHelper::GetClassGuid() const
{
    return SGuid::FromWords(0x4B95F6AD73C44E79ull, 0xA60884D17856C8BEull);
}

std::string CTopoHelper::GetClassName() const
{
    return "Edit Helper";
}

CTopoHelper::SPlacementClipboard& CTopoHelper::PlacementClipboard()
{
    static SPlacementClipboard s_sClipboard;
    return s_sClipboard;
}

void CTopoHelper::SetSelected(bool bSelected)
{
    if (bSelected && !IsSelected() && m_pOwner != nullptr)
    {
        // The owner turns the dot: that rotation is its own and needs no answer.
        m_bBusy = true;
        m_pOwner->AlignHelperToRegion(m_nKind);
        m_bBusy = false;
    }
    OxaDisplayObject::SetSelected(bSelected);
}

bool CTopoHelper::IsActionProperty(OxaProperty* pProperty)
{
    if (pProperty != nullptr &&
        (pProperty == m_pCenterAction || pProperty == m_pCopyAction || pProperty == m_pPasteAction))
        return true;
    return OxaDisplayObject::IsActionProperty(pProperty);
}

void CTopoHelper::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    if (pProperty == m_pCenterAction)
        CenterOnMesh();
    else if (pProperty == m_pCopyAction)
        CopyPlacement();
    else if (pProperty == m_pPasteAction)
        PastePlacement();
    else
        OxaDisplayObject::OnPropertyAction(pProperty);
}

void CTopoHelper::UpdateChildren(bool /*bFromParent*/)
{
    if (m_bBusy || m_pOwner == nullptr)
        return;
    const OxaVec3 vecDot = GetTranslation();
    if (!m_bOwnerHasDot || vecDot != m_vecOwnersDot)
    {
        m_vecOwnersDot = vecDot;
        m_bOwnerHasDot = true;
        m_pOwner->SetHelperPosition(m_nKind, vecDot);
    }
    // The owner's turn of the dot comes back here and must not move the dot again.
    m_bBusy = true;
    m_pOwner->AlignHelperToRegion(m_nKind);
    m_bBusy = false;
}

void CTopoHelper::PlaceAtOwnerDot(const OxaVec3& vecWorld)
{
    m_vecOwnersDot = vecWorld;
    m_bOwnerHasDot = true;
    SetTranslation(vecWorld);
}

OxaVec3 CTopoHelper::OwnerDot() const
{
    switch (m_nKind)
    {
        case CConversionToolsNode::eHelperTop:
            return m_pOwner->m_vecRegionTopWorld;
        case CConversionToolsNode::eHelperBottom:
            return m_pOwner->m_vecRegionBottomWorld;
        default:
            return m_pOwner->m_vecCustomPointWorld;
    }
}

void CTopoHelper::CenterOnMesh()
{
    CNode* pMesh = TopoHelperStartedMesh(m_pOwner);
    if (pMesh == nullptr)
        return;
    const OxaVec3 p = OwnerDot();
    // Centre across the region's end: the spine's running axis there, along Z without a captured region.
    OxaVec3 d(0.0f, 0.0f, 1.0f);
    const std::vector<SRegionSpinePoint>& vecSpine = m_pOwner->m_vRegionSpine;
    if (!vecSpine.empty() && m_nKind == CConversionToolsNode::eHelperTop)
        d = vecSpine.back().m_matFrame.GetColumn(2);
    else if (!vecSpine.empty() && m_nKind == CConversionToolsNode::eHelperBottom)
        d = vecSpine.front().m_matFrame.GetColumn(2);
    bool bFailed = false;
    float fHalfWidth = 0.0f;
    const OxaVec3 c = CenterPointInMesh(p, p - d, *pMesh, bFailed, fHalfWidth);
    if (!bFailed)
        SetTranslation(c);
}

void CTopoHelper::CopyPlacement()
{
    SPlacementClipboard& sClipboard = PlacementClipboard();
    sClipboard.m_vecTranslation = GetTranslation();
    const OxaVec4 vecRotation = GetRotation();
    OxaVec3 vecAxis = vecRotation.GetXYZ();
    if (vecAxis.Length() != 0.0f)
        vecAxis = vecAxis.Normalized();
    sClipboard.m_matRotation = OxaMatrix3();
    if (vecRotation.w != 0.0f)
        sClipboard.m_matRotation.RotateAboutAxis(vecAxis, vecRotation.w);
    sClipboard.m_bValid = true;
}

void CTopoHelper::PastePlacement()
{
    const SPlacementClipboard& sClipboard = PlacementClipboard();
    if (!sClipboard.m_bValid)
        return;
    // Copies first: the owner may turn this dot in between, and the record is not to follow it.
    const OxaVec3 vecTranslation = sClipboard.m_vecTranslation;
    const OxaVec4 vecAxisAngle = sClipboard.m_matRotation.GetAxisAngle();
    SetTranslation(vecTranslation);
    SetRotation(vecAxisAngle);
    if (g_pSysApp != nullptr)
        g_pSysApp->RefreshPropertyBar(true, false);
}

void CTopoHelper::Drag(const OxaVec3& /*vecPosition*/, const OxaVec3& /*vecLook*/, bool /*bFlag*/,
                       OxaDisplayObject* pTarget, const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd)
{
    if (m_pOwner == nullptr || pTarget == nullptr)
        return;
    CNode* pMesh = m_pOwner->GetSurfaceNode();
    if (pMesh == nullptr || (pTarget != m_pOwner && pTarget != pMesh))
        return;
    OxaVec3 d = vecRayEnd - vecRayOrigin;
    if (d.Length() != 0.0f)
        d = d.Normalized();
    TopoHelperStartedMesh(m_pOwner);
    const CRayCast& cCaster = pMesh->m_cRayCast;
    if (!cCaster.IsReady())
        return;
    // Where the ray enters the mesh, then from just inside where it leaves: the dot goes between the two.
    OxaVec3 e1;
    if (!TopoHelperCast(cCaster, vecRayOrigin, d, e1))
        return;
    const float fSpan = (m_pOwner->m_vecRegionTopWorld - m_pOwner->m_vecRegionBottomWorld).Length();
    const float fStep = fSpan != 0.0f ? 0.01f * fSpan : 0.01f;
    OxaVec3 e2;
    if (!TopoHelperCast(cCaster, e1 + d * fStep, d, e2))
        return;
    const OxaVec3 m = (e1 + e2) * 0.5f;
    const OxaVec3 a = EstimateMeshAxis(*pMesh, m);
    bool bFailed = false;
    float fHalfWidth = 0.0f;
    const OxaVec3 c = CenterPointInMesh(m, m - a, *pMesh, bFailed, fHalfWidth);
    if (bFailed)
        return;
    // The owner takes the new dot when the matrix is next rebuilt, not at every mouse move.
    m_bBusy = true;
    SetTranslation(c);
    m_bBusy = false;
}
