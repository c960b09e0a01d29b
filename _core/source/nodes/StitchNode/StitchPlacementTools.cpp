// The stitch's placement tools: they move and turn a stitch by changing its seven anchor edits ("Common:Anchor:X",
// "Y", "Z" in the anchor base frame, and the anchor rotation as "Axis X", "Axis Y", "Axis Z" and "Angle" in
// degrees), so that after the next placement the stitch stands where the tool put it: centred in the parent's
// mesh, aligned with it, reset, at a copied placement or at the anchor a conversion left for it.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPlacementRecord.h"

#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"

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
