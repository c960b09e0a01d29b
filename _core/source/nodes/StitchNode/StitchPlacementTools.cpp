// The stitch's placement tools: they move and turn a stitch by changing its seven anchor edits ("Common:Anchor:X",
// "Y", "Z" in the anchor base frame, and the anchor rotation as "Axis X", "Axis Y", "Axis Z" and "Angle" in
// degrees), so that after the next placement the stitch stands where the tool put it: centred in the parent's
// mesh, aligned with it, reset, at a copied placement or at the anchor a conversion left for it.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"

#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>

namespace
{
constexpr const char* c_aszAnchorOffsets[3] = {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z"};
constexpr const char* c_aszAnchorAxis[3] = {"Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z"};
constexpr const char* c_szAnchorAngle = "Common:Anchor:Angle";

// Sets a property the way every tool does: a missing one is skipped; a value that differs is clamped into the
// property's range, stored and announced to its container.
void SetToolProperty(CNode& node, const char* szName, float fValue)
{
    if (OxaProperty* pProperty = node.FindProperty(szName))
        pProperty->SetAsFloat(fValue);
}

float ReadToolProperty(CNode& node, const char* szName)
{
    OxaProperty* pProperty = node.FindProperty(szName);
    return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : 0.0f;
}

// Sets the anchor rotation to matAnchor (axis and angle); the read afterwards lets the container take the
// change into the node's edits before the next placement.
void SetAnchorRotation(CNode& node, const OxaMatrix3& matAnchor, const char* szReadBack)
{
    const OxaVec4 vecAxisAngle = matAnchor.GetAxisAngle();
    SetToolProperty(node, c_aszAnchorAxis[0], vecAxisAngle.x);
    SetToolProperty(node, c_aszAnchorAxis[1], vecAxisAngle.y);
    SetToolProperty(node, c_aszAnchorAxis[2], vecAxisAngle.z);
    if (OxaProperty* pAngle = node.FindProperty(c_szAnchorAngle))
    {
        pAngle->SetAsFloat(vecAxisAngle.w);
        ReadToolProperty(node, szReadBack);
    }
}

// The node and its parent compute again; a node without a parent marks only itself.
void MarkWithParent(CNode& node)
{
    node.InvalidateGeometry();
    CNode* pParent = node.GetParentNode();
    if (CNode* pParentNode = pParent != nullptr ? pParent->AsNode() : nullptr)
        pParentNode->InvalidateGeometry();
}
} // namespace

OxaMatrix3 CStitchNode::GetAnchorBaseFrame() const
{
    // The stitch stands on its parent's frame; its anchor edits are expressed in it.
    return m_matAttachFrame;
}

void CStitchNode::ApplyPlacementRecord(const SStitchPlacement& sRecord)
{
    if (sRecord.m_ucValid != 1)
        return;
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    CreateNodeEditProperties(vecRecords);
    SyncNodeEditProperties(vecRecords);

    OxaMatrix3 matInverse = GetAnchorBaseFrame();
    matInverse.Invert();
    // The offsets move the node by the distance to the record's position.
    const OxaVec3 vecMove = TransformByMatrix3x3(sRecord.m_vecPosition - GetPosition(), matInverse);
    const float afMove[3] = {vecMove.x, vecMove.y, vecMove.z};
    for (int i = 0; i < 3; ++i)
        SetToolProperty(*this, c_aszAnchorOffsets[i], ReadToolProperty(*this, c_aszAnchorOffsets[i]) + afMove[i]);
    // The placed frame is the base frame turned by the anchor rotation: B A = F.
    SetAnchorRotation(*this, MultiplyMatrix3x3(matInverse, sRecord.m_matFrame), c_szAnchorAngle);
    MarkWithParent(*this);
}

void CStitchNode::PastePlacement()
{
    ApplyPlacementRecord(StitchPlacementClipboard());
}

void CStitchNode::CopyPlacement()
{
    SStitchPlacement& sClipboard = StitchPlacementClipboard();
    sClipboard.m_ucValid = 1;
    sClipboard.m_vecPosition = GetPosition();
    sClipboard.m_matFrame = m_matFrame;
}

void CStitchNode::ApplyConversionPlacement()
{
    // Only the generator the conversion made takes its anchor, and only once.
    SPendingStitchAnchor& sPending = PendingStitchAnchor();
    if (sPending.m_ucValid != 1 || m_pGenerator == nullptr || sPending.m_guidGenerator != m_pGenerator->GetGuid())
        return;
    const SStitchPlacement sPlacement = sPending;
    ClearPendingStitchAnchor();
    ApplyPlacementRecord(sPlacement);
}

bool CStitchNode::CenterInParentMesh(int nPasses, const OxaVec3& vecDirection, OxaVec3& vecOutDirection)
{
    if (!m_bStitchValid)
        return false;
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr)
        return false;
    CSkin whole;
    const CSkin* pSkin = GetWholeParentSkin(*pSurface, whole);
    if (pSkin == nullptr)
        return false;
    // A caster of its own on the whole surface: the parent's may be started on other geometry or not at all.
    CRayCast caster;
    caster.Start(pSkin, 1);

    // Back down the parent from the stitch point, each step centred in the cross-section; the directions of the
    // steps that keep facing the caller's way are summed. vecDirection is read at each step: a caller may pass
    // one vector for both and sees the sum so far.
    const float fStep = 0.2f * m_fProbeRadius;
    OxaVec3 vecPoint = m_vStitchPoint;
    OxaVec3 vecStep = vecDirection;
    int nCentred = 0;
    for (int i = 0; i < nPasses; ++i)
    {
        const OxaVec3 vecBack = vecPoint - vecStep * fStep;
        bool bFailed = false;
        float fHalfWidth = 0.0f;
        const OxaVec3 vecCentre = CenterPointInMesh(vecBack, vecBack - vecStep, *pSurface, bFailed, fHalfWidth, &caster);
        if (bFailed)
            continue;
        OxaVec3 vecNew = vecPoint - vecCentre;
        const float fLength = vecNew.Length();
        if (fLength != 0.0f)
            vecNew = vecNew * (1.0f / fLength);
        if (Dot(vecNew, vecDirection) > 0.0f)
            vecOutDirection += vecNew;
        ++nCentred;
        vecPoint = vecCentre;
        vecStep = vecNew;
    }
    caster.End();
    if (nCentred > 0)
    {
        const float fLength = vecOutDirection.Length();
        if (fLength != 0.0f)
            vecOutDirection = vecOutDirection * (1.0f / fLength);
    }
    return nCentred > 0;
}

void CStitchNode::AlignWithParent(int nPasses, const OxaVec3& vecDirection)
{
    if (!m_bStitchValid)
        return;
    OxaVec3 vecParent(0.0f, 0.0f, 0.0f);
    if (!CenterInParentMesh(nPasses, vecDirection, vecParent))
        return;
    // The turn from the model's Z axis (not the node's own) onto the parent's direction: after the next placement
    // the node's frame is that turn, whatever anchor rotation it had.
    const OxaVec3 vecZ(0.0f, 0.0f, 1.0f);
    OxaMatrix3 matTurn;
    const float fLengths = vecZ.Length() * vecParent.Length();
    const float c = fLengths != 0.0f ? Dot(vecZ, vecParent) / fLengths : 1.0f;
    if (c < 1.0f)
    {
        const float fDegrees = c <= -1.0f ? 180.0f : std::acos(c) * 57.295776f;
        if (fDegrees > 0.001f)
        {
            OxaVec3 vecAxis = Cross(vecZ, vecParent);
            const float fAxisLength = vecAxis.Length();
            if (fAxisLength != 0.0f)
                vecAxis = vecAxis * (1.0f / fAxisLength);
            matTurn = AxisRotation(vecAxis, fDegrees);
        }
    }
    OxaMatrix3 matInverse = GetAnchorBaseFrame();
    matInverse.Invert();
    // Only rows the node has are set: the tool makes none.
    SetAnchorRotation(*this, MultiplyMatrix3x3(matInverse, matTurn), c_aszAnchorAxis[0]);
    MarkWithParent(*this);
    RequestViewUpdate();
}

void CStitchNode::ResetPlacement()
{
    CNode* pParent = GetParentNode();
    if (pParent != nullptr && pParent->IsNode())
        if (CNode* pParentNode = pParent->AsNode())
            m_fGizmoOffset = 0.75f * pParentNode->GetLength();
    for (const char* szOffset : c_aszAnchorOffsets)
        SetToolProperty(*this, szOffset, 0.0f);
    SetToolProperty(*this, c_aszAnchorAxis[0], 0.0f);
    ReadToolProperty(*this, c_aszAnchorAxis[0]);
    SetToolProperty(*this, c_aszAnchorAxis[1], 0.0f);
    SetToolProperty(*this, c_aszAnchorAxis[2], 1.0f);
    SetToolProperty(*this, c_szAnchorAngle, 0.0f);
    MarkWithParent(*this);
    RequestViewUpdate(false);
}

void CStitchNode::RequestViewUpdate(bool bRedrawAll)
{
    if (g_pSysApp == nullptr)
        return;
    if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
        pDisplay->RequestRedraw();
    if (bRedrawAll)
        g_pSysApp->RequestRedrawAll();
}
