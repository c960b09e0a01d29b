#include "forces/Anchor.h"

#include "forces/RayCast.h"
#include "nodes/MeshCentring.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaUuidGuid.h"
#include "oxacommon/OxaXMLInterface.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace
{
const char* const c_aszAnchorOffsetRows[3] = {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z"};
const char* const c_aszAnchorRotationRows[4] = {"Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z",
                                          "Common:Anchor:Angle"};
// The smallest base64 text that holds 128 bits (6 bits a character).
constexpr size_t c_nAnchorGuidTextLength = 22;

// Writes the row only when its value differs; a node without the row is left alone.
void WriteAnchorRow(CNode& node, const char* szName, float fValue)
{
    OxaProperty* pRow = node.FindProperty(szName);
    if (pRow != nullptr && static_cast<float>(pRow->GetFloat()) != fValue)
        pRow->SetAsFloat(fValue);
}

float ReadAnchorRow(CNode& node, const char* szName)
{
    OxaProperty* pRow = node.FindProperty(szName);
    return pRow != nullptr ? static_cast<float>(pRow->GetFloat()) : 0.0f;
}

// Axis components below 1e-7 count as 0.
OxaVec3 CleanAnchorAxis(OxaVec3 vecAxis)
{
    for (float* p : {&vecAxis.x, &vecAxis.y, &vecAxis.z})
        if (std::fabs(*p) < 1e-7f)
            *p = 0.0f;
    return vecAxis;
}

// The rotation of an axis and an angle in degrees; the identity for an angle of 0 or a zero axis.
OxaMatrix3 AnchorRotationOf(const OxaVec3& vecAxis, float fDegrees)
{
    if (fDegrees == 0.0f || vecAxis.Length() == 0.0f)
        return OxaMatrix3();
    return AxisRotation(vecAxis, fDegrees);
}

// The node's placement frame: its orientation without the anchor rotation the node applied on top of it.
OxaMatrix3 AnchorPlacementFrame(CNode& node)
{
    const OxaVec3 vecAxis(ReadAnchorRow(node, c_aszAnchorRotationRows[0]), ReadAnchorRow(node, c_aszAnchorRotationRows[1]),
                          ReadAnchorRow(node, c_aszAnchorRotationRows[2]));
    const float fAngle = ReadAnchorRow(node, c_aszAnchorRotationRows[3]);
    if (fAngle == 0.0f || vecAxis.Length() == 0.0f)
        return node.m_matFrame;
    return MultiplyMatrix3x3(node.m_matFrame, AxisRotation(vecAxis, -fAngle));
}

// Writes the rotation M (placement frame to handle) into the node's four anchor rotation rows.
void WriteAnchorRotation(CNode& node, const OxaMatrix3& M)
{
    const OxaVec4 vecAxisAngle = M.GetAxisAngle();
    const OxaVec3 vecAxis = CleanAnchorAxis(vecAxisAngle.GetXYZ());
    WriteAnchorRow(node, c_aszAnchorRotationRows[0], vecAxis.x);
    WriteAnchorRow(node, c_aszAnchorRotationRows[1], vecAxis.y);
    WriteAnchorRow(node, c_aszAnchorRotationRows[2], vecAxis.z);
    WriteAnchorRow(node, c_aszAnchorRotationRows[3], vecAxisAngle.w);
}

OxaMatrix3 InverseOfFrame(OxaMatrix3 mat)
{
    mat.Invert();
    return mat;
}

void MarkAnchorNodeDirty(CNode& node)
{
    node.InvalidateGeometry();
    if (node.IsStitchType())
        if (CNode* pParent = node.GetParentNode(); pParent != nullptr)
            pParent->InvalidateGeometry();
}
} // namespace

CAnchor::CAnchor()
{
    SetName("Anchor");
    SetBoundingBox(OxaBox(OxaVec3(-1.0f, -1.0f, -1.0f), OxaVec3(1.0f, 1.0f, 1.0f)));
    m_pAlignWithLook = AddProperty("Tools:Align with look vector", OxaProperty::eTypeBoolean, false);
    CreateTransformProperties(true, false);
    m_guidID = GuidFromUuid(g_pSysApp->CreateUuid());
    m_cLabel.SetHeight(1.0f);
    m_cLabel.SetAlignment(9);
}

void CAnchor::InitGraphics()
{
    m_cLabel.SetHeight(10.0f);
    m_cLabel.SetAlignment(3);
}

SGuid CAnchor::GetClassGuid() const
{
    return SGuid::FromWords(0x4ba9b2c9d2b39af1ull, 0xf2987ef2d5e3ddb5ull);
}

void CAnchor::SaveXml(OxaXMLInterface& xml)
{
    xml.WriteChildBinary("guidID", &m_guidID, sizeof(m_guidID));
}

void CAnchor::LoadXml(OxaXMLInterface& xml)
{
    // Only the first 16 bytes count, however long the text; a corrupt text leaves the identifier as it was.
    if (xml.ReadChildString("guidID", std::string()).size() < c_nAnchorGuidTextLength)
        return;
    SGuid guidRead;
    if (xml.ReadChildBinary("guidID", &guidRead, sizeof(guidRead)))
        m_guidID = guidRead;
}

CAnchor* CAnchor::CreateFor(CNode* pNode, CTreeModel* pModel)
{
    auto* pAnchor = new CAnchor();
    pAnchor->m_pModel = pModel;
    pAnchor->m_bBusy = true;
    pAnchor->m_bShow = true;
    pAnchor->m_pTarget = pNode;
    pAnchor->PlaceOnTarget();
    OxaMatrix4 matLocal;
    if (pAnchor->GetMatrix(matLocal) != nullptr)
        pAnchor->SetWorldMatrix(matLocal); // under the identity: the handle has no display parent yet
    pAnchor->m_bBusy = false;
    pAnchor->m_bShow = false;
    return pAnchor;
}

void CAnchor::PlaceOnTarget()
{
    if (m_pTarget == nullptr)
        return;
    const bool bWasBusy = m_bBusy;
    m_bBusy = true;
    m_vecPosition = m_pTarget->GetAnchorPoint();
    m_matOrientation = AnchorPlacementFrame(*m_pTarget);
    SetTranslation(m_vecPosition);
    for (int i = 0; i < 3; ++i)
        m_afOffsets[i] = ReadAnchorRow(*m_pTarget, c_aszAnchorOffsetRows[i]);
    SetRotation(m_pTarget->m_matFrame.GetAxisAngle());
    // The placement's change pass and matrix update run now, while busy: following the node is no edit of it.
    RunChangePass();
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    m_bBusy = bWasBusy;
}

bool CAnchor::IsActionProperty(OxaProperty* pProperty)
{
    return (pProperty != nullptr && pProperty == m_pAlignWithLook) || OxaDisplayObject::IsActionProperty(pProperty);
}

void CAnchor::PropertiesChanged()
{
    if (m_pTarget != nullptr && !m_bBusy)
        MarkAnchorNodeDirty(*m_pTarget);
    OxaDisplayObject::PropertiesChanged();
}

void CAnchor::OnPropertyAction(OxaProperty* pProperty)
{
    if (pProperty != nullptr && pProperty == m_pAlignWithLook)
        AlignWithLookVector();
    else
        OxaDisplayObject::OnPropertyAction(pProperty);
}

void CAnchor::AlignWithLookVector()
{
    const OxaVec3 L = -g_pSysApp->GetLookVector();
    const OxaVec4 vecRotation = GetRotation();
    OxaMatrix3 F = AnchorRotationOf(vecRotation.GetXYZ(), vecRotation.w);
    const OxaMatrix3 matBefore = F;
    RotationBetweenVectors(L, OxaVec3(0.0f, 0.0f, 1.0f), F);
    // A handle that already faces the viewer keeps its rows exactly (no round trip through the matrix).
    bool bTurned = false;
    for (int i = 0; i < 9; ++i)
        bTurned = bTurned || matBefore.m[i] != F.m[i];
    if (bTurned)
        SetRotation(F.GetAxisAngle());
    g_pSysApp->RequestRedrawAll();
}

void CAnchor::UpdateChildren(bool bFromParent)
{
    if (!bFromParent && m_pTarget != nullptr && !m_bBusy)
    {
        CNode& node = *m_pTarget;
        const OxaMatrix3 matInverse = InverseOfFrame(m_matOrientation);
        const OxaVec3 e = TransformByMatrix3x3(GetTranslation() - m_vecPosition, matInverse);
        const float afOffset[3] = {e.x + m_afOffsets[0], e.y + m_afOffsets[1], e.z + m_afOffsets[2]};
        for (int i = 0; i < 3; ++i)
            WriteAnchorRow(node, c_aszAnchorOffsetRows[i], afOffset[i]);

        const OxaVec4 vecRotation = GetRotation();
        const OxaVec3 vecAxis = CleanAnchorAxis(vecRotation.GetXYZ());
        OxaMatrix3 R = AnchorRotationOf(vecAxis, vecRotation.w);
        if (node.IsAreaType())
        {
            // The root and zone nodes turn their frame a quarter about Z (X onto Y) before their anchor rotation.
            constexpr float c = -4.371139e-08f;
            R = MultiplyMatrix3x3(R, OxaMatrix3::FromColumns(OxaVec3(c, 1.0f, 0.0f), OxaVec3(-1.0f, c, 0.0f),
                                                             OxaVec3(0.0f, 0.0f, 1.0f)));
        }
        WriteAnchorRotation(node, MultiplyMatrix3x3(matInverse, R));
        MarkAnchorNodeDirty(node);
    }
    OxaDisplayObject::UpdateChildren(true);
}

OxaMatrix4 CAnchor::GetOwnerMatrix()
{
    OxaMatrix4 mat;
    if (m_pTarget != nullptr)
        if (CNode* pParent = m_pTarget->GetParentNode(); pParent != nullptr)
            pParent->ApplyPlacementToMatrix(mat);
    return mat;
}

void CAnchor::AddToAnchorOffset(const OxaVec3& vecDisplacement, const OxaMatrix3& matFrame)
{
    const OxaVec3 e = TransformByMatrix3x3(vecDisplacement, InverseOfFrame(matFrame));
    const float afDelta[3] = {e.x, e.y, e.z};
    for (int i = 0; i < 3; ++i)
        WriteAnchorRow(*m_pTarget, c_aszAnchorOffsetRows[i], ReadAnchorRow(*m_pTarget, c_aszAnchorOffsetRows[i]) + afDelta[i]);
}

void CAnchor::Drag(const OxaVec3& vecPosition, const OxaVec3& /*vecLook*/, bool /*bFlag*/,
                   OxaDisplayObject* /*pTarget*/, const OxaVec3& /*vecRayOrigin*/, const OxaVec3& /*vecRayEnd*/)
{
    if (m_pTarget == nullptr)
        return;
    if (m_pTarget->IsStitchType())
    {
        DragStitch(vecPosition);
        return;
    }
    AddToAnchorOffset(vecPosition - m_pTarget->GetPosition(), AnchorPlacementFrame(*m_pTarget));
    m_pTarget->InvalidateGeometry();
}

void CAnchor::DragStitch(const OxaVec3& vecPosition)
{
    auto* pStitch = dynamic_cast<CStitchNode*>(m_pTarget);
    CNode* pParent = m_pTarget->GetParentNode();
    CNode* pCarrier = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pStitch == nullptr || pCarrier == nullptr)
        return;
    const OxaVec3 look = g_pSysApp->GetLookVector();
    OxaVec3 dir = vecPosition - pCarrier->GetPosition();
    if (dir.Length() != 0.0f)
        dir.Normalize();
    OxaVec3 probe = vecPosition + look * 0.01f;
    pCarrier->StartRayCast();
    const CRayCast& caster = pCarrier->m_cRayCast;
    if (caster.IsReady())
    {
        // Into the mesh along the view, then back out along the wall's normal: halfway to the far wall.
        SRayCastHit sHit;
        SSkinVertex sVertex;
        if (caster.CastRay(vecPosition - look * 0.01f, look, sHit, sVertex, nullptr) && caster.IsReady())
        {
            const OxaVec3 N = sHit.m_vecNormal;
            const OxaVec3 vecOrigin = vecPosition - N * 0.01f;
            if (caster.CastRay(vecOrigin, -N, sHit, sVertex, nullptr))
            {
                const float u = (sHit.m_vecPoint - vecOrigin).Length() / std::max(N.Length(), 1e-30f);
                probe = (vecPosition + (vecOrigin - N * u)) * 0.5f;
            }
        }
    }
    bool bFailed = false;
    float fHalfWidth = 0.0f;
    const OxaVec3 C = CenterPointInMesh(probe, probe - dir, *pCarrier, bFailed, fHalfWidth);
    if (bFailed)
        return;
    pStitch->m_fProbeRadius = fHalfWidth;
    const OxaMatrix3 F = AnchorPlacementFrame(*m_pTarget);
    AddToAnchorOffset(C - m_pTarget->GetPosition(), F);
    pStitch->m_vStitchPoint = C;
    // A few steps back down the parent, each centred: the stitch follows the branch's own direction there.
    pStitch->CenterInParentMesh(4, dir, dir);
    OxaMatrix3 G;
    RotationBetweenVectors(dir, OxaVec3(0.0f, 0.0f, 1.0f), G);
    WriteAnchorRotation(*m_pTarget, MultiplyMatrix3x3(InverseOfFrame(F), G));
    MarkAnchorNodeDirty(*m_pTarget);
    if (OxaDisplaySystem* pView = g_pSysApp->GetActiveDisplaySystem(); pView != nullptr)
        pView->RequestHandleRefresh();
    g_pSysApp->RequestRedrawAll();
}
