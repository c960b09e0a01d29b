// The handles a spine node hands to the node manipulator in node edit mode: two arcs for the start angle, one
// for the roll, one for the length, the position and rotation on the parent, and one arrow per force entry.
#include "nodes/SpineNode/SpineNode.h"

#include "forces/ForceObject.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaSysApp.h"

#include <cfloat>
#include <cmath>

namespace
{
// The gizmo values of one arc handle.
struct SSpineArcRow
{
        // Becomes the handle's size. The position row uses it too, as its arrow size.
        float fFirst;
        float fWorldScale;
        float fPixelScale;
        bool bPixelTravel;
        float fInner;
        float fOuter;
        int nSegments;
        float fHalfAngle; // radians either side
        bool bFixedAxis;
};

void SetArc(SManipulatorHandle& sHandle, const SSpineArcRow& sRow)
{
    sHandle.m_fSize = sRow.fFirst;
    sHandle.m_fWorldDragScale = sRow.fWorldScale;
    sHandle.m_fPixelDragScale = sRow.fPixelScale;
    sHandle.m_bUsePixelTravel = sRow.bPixelTravel;
    sHandle.m_fInnerRadius = sRow.fInner;
    sHandle.m_fOuterRadius = sRow.fOuter;
    sHandle.m_nSegments = sRow.nSegments;
    sHandle.m_fStartAngle = -sRow.fHalfAngle;
    sHandle.m_fEndAngle = sRow.fHalfAngle;
    sHandle.m_bFixedDragAxis = sRow.bFixedAxis;
    sHandle.m_fLineWidth = 0.015f;
}

// The frame turned about its X axis with the given cosine and sine: Y' = c Y - s Z, Z' = s Y + c Z.
OxaMatrix3 TurnedAboutX(const OxaMatrix3& mat, float c, float s)
{
    const OxaVec3 y = mat.GetColumn(1);
    const OxaVec3 z = mat.GetColumn(2);
    return OxaMatrix3::FromColumns(mat.GetColumn(0), y * c - z * s, y * s + z * c);
}
} // namespace

// Appends one block of slots, six fixed handles followed by one per force, and remembers where it
// starts. With 10 handles present and 2 forces, the block starts at 10, the forces sit at 16 and
// 17, and the list grows to 18.
void CSpineNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    const SSpinePart* pMain = !m_vecLods.empty() ? m_vecLods.front().m_apParts[0].get() : nullptr;
    if (pMain == nullptr || pMain->m_vecPoints.empty())
    {
        // The value -1 marks that this node owns no handles, and FillManipulators returns at once
        // when it sees it.
        m_nFirstManipulator = -1;
        return;
    }
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 6 + m_aForces.size());
    FillManipulators(vecHandles);
}

void CSpineNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    // Handles are rebuilt only while the computed flag is set. FillManipulators clears it after a
    // complete pass, so further updates cost nothing until it is set again.
    if (TestState(c_uiStateComputed))
        FillManipulators(vecHandles);
}

// Rewrites the node's block in place and never resizes the list. The stored start index must
// therefore still match the list's layout. Any early return leaves the computed flag set, so the
// next update tries again.
void CSpineNode::FillManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    const int64_t n = static_cast<int64_t>(vecHandles.size());
    const int64_t i0 = m_nFirstManipulator;
    if (i0 < 0 || i0 >= n || m_vecLods.empty())
        return;

    // The reference: the spine at 0.2, else its second sample point.
    OxaVec3 vecRefPos;
    OxaMatrix3 matRef;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    // The second-point fallback is called only when the evaluation at 0.2 fails. If both fail, the
    // slots are left as they were.
    if (!EvaluateFrame(-1, vecRefPos, matRef, matAttach, fDistance, 0.2f, 0.0f, fRadius, nullptr, 0, m_pGenerator,
                       0) &&
        !GetSecondSpineFrame(vecRefPos, matRef))
        return;
    // Its Y axis turned about its Z axis towards the placement frame's Z.
    const OxaVec3 vecPlacementZ = m_matFrame.GetColumn(2);
    // The length test keeps a zero vector from being normalized; the reference frame then stays
    // unaligned.
    if (vecPlacementZ.Length() > 0.0f)
        AlignFrameAroundAxis(vecPlacementZ.Normalized(), matRef.GetColumn(1), matRef.GetColumn(2).Normalized(),
                             matRef);

    // Without an edit property set, this and the placement lookup give null, and the handles are
    // built with no property attached.
    const auto editRow = [this](int nRecord) {
        return m_pNodeEditProperties != nullptr ? GetRecordEditProperty(nRecord) : nullptr;
    };
    const auto placementRow = [this](EPlacementEdit eEdit) {
        return m_pNodeEditProperties != nullptr ? m_pNodeEditProperties->m_apPlacement[eEdit] : nullptr;
    };
    // The length style picks the record here, and further down the label and the drag scale, so
    // the three must stay in step.
    const bool bRelativeLength = GetNodeEffectiveOption(*this, eSpineRecordSpineLengthStyle) != 0;
    const int nLengthRecord = bRelativeLength ? eSpineRecordSpineLengthPercent : eSpineRecordSpineLength;
    OxaMatrix3 matLength = matRef;
    matLength.RotateZ(0.0f);
    matLength.RotateX(90.0f);
    matLength.RotateY(0.0f);
    OxaMatrix3 matRotation = m_matFrame;
    matRotation.RotateY(90.0f);
    const CNode* pParent = GetParentNode();
    // The parent's length scales the position handle's world drag: length 5 gives 30 * 5 = 150. A
    // node without a parent uses 1.
    const float fParentLength = pParent != nullptr ? pParent->GetLength() : 1.0f;

    struct SFixedHandle
    {
            const char* szLabel;
            int nShape;
            OxaProperty* pProperty;
            int nRecord;
            OxaMatrix3 matFrame;
            OxaVec3 vecPosition;
    };
    const OxaVec3 vecRefX = matRef.GetColumn(0);
    const OxaVec3 vecRefY = matRef.GetColumn(1);
    const OxaVec3 vecRefZ = matRef.GetColumn(2);
    // The row order must match aArcs, since both are read with the same index. The two start angle
    // frames have Y axes -0.5 Y + 0.866 Z and 0.5 Y + 0.866 Z, mirror images about the reference
    // Z. The first four rows use the reference frame, although roll sits at the node position
    // moved along reference Z; the last two use the placement frame.
    const SFixedHandle aFixed[6] = {
        {"Start angle", 4, editRow(eSpineRecordSpineStartAngle), eSpineRecordSpineStartAngle,
         TurnedAboutX(matRef, -0.5f, -0.8660254f), vecRefPos},
        {"Start angle", 4, editRow(eSpineRecordSpineStartAngle), eSpineRecordSpineStartAngle,
         TurnedAboutX(matRef, 0.5f, -0.8660254f), vecRefPos},
        {"Roll", 4, editRow(eSpineRecordSpineRoll), eSpineRecordSpineRoll,
         OxaMatrix3::FromColumns(vecRefZ * -1.0f, vecRefY, vecRefX), m_vecPos + vecRefZ},
        {bRelativeLength ? "Length (relative)" : "Length (absolute)", 4, editRow(nLengthRecord), nLengthRecord,
         matLength, vecRefPos},
        {"Position", 5, placementRow(ePlacementEditPosition), -1, m_matFrame, m_vecPos},
        {"Rotation", 4, placementRow(ePlacementEditRotation), -1, matRotation, m_vecPos},
    };
    // Half angles are in radians: about 20 degrees for the start angles, 40 for roll, 5 for length
    // and 63 for rotation. The position row leaves its radii and angle at zero because they are
    // not read.
    const SSpineArcRow aArcs[6] = {
        {1.0f, 500.0f, 500.0f, true, 2.8f, 3.25f, 39, 0.34906584f, false},
        {1.0f, 500.0f, 500.0f, true, 2.8f, 3.25f, 39, 0.34906584f, false},
        {1.0f, -500.0f, -500.0f, true, 1.82f, 2.27f, 79, 0.6981317f, false},
        {1.0f, bRelativeLength ? 500.0f : 100.0f, bRelativeLength ? 500.0f : 100.0f, true, 2.95f, 3.7f, 9,
         0.08726646f, true},
        {0.25f, 30.0f * fParentLength, 1000.0f, false, 0.0f, 0.0f, 2, 0.0f, false},
        {1.0f, -500.0f, -500.0f, true, 0.4f, 0.8f, 90, 1.0995574f, false},
    };
    for (int k = 0; k < 6; ++k)
    {
        const int64_t nIndex = i0 + k;
        if (nIndex >= n)
        {
            if (k < 4)
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                 static_cast<int>(nIndex), static_cast<int>(n));
            else
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                 GetName().c_str(), static_cast<int>(nIndex));
            // Indices only increase, so once one is past the end the remaining handles and the
            // forces would be too.
            return;
        }
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        // Resetting the slot first drops values from an earlier fill, so fields not assigned below
        // hold their defaults.
        sHandle = SManipulatorHandle();
        const SFixedHandle& sFixed = aFixed[k];
        sHandle.m_nShape = sFixed.nShape;
        sHandle.m_pOwner = this;
        sHandle.m_pEditProperty = sFixed.pProperty;
        sHandle.m_nPropertyIndex = sFixed.nRecord;
        sHandle.m_matFrame = sFixed.matFrame;
        sHandle.m_vecPosition = sFixed.vecPosition;
        sHandle.m_strLabel = sFixed.szLabel;
        if (k == 4)
        {
            // The position handle is an arrow: only its size, its drag scales and its line width.
            sHandle.m_fSize = aArcs[k].fFirst;
            sHandle.m_fWorldDragScale = aArcs[k].fWorldScale;
            sHandle.m_fPixelDragScale = aArcs[k].fPixelScale;
            sHandle.m_bUsePixelTravel = false;
            sHandle.m_bFixedDragAxis = false;
            sHandle.m_fLineWidth = 0.015f;
        }
        else
            SetArc(sHandle, aArcs[k]);
    }

    for (size_t j = 0; j < m_aForces.size(); ++j)
    {
        // Force arrows follow the six fixed handles; this 6 must agree with the count reserved in
        // CreateManipulators.
        const int64_t nIndex = i0 + 6 + static_cast<int64_t>(j);
        if (nIndex >= n)
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                             GetName().c_str(), static_cast<int>(nIndex));
            return;
        }
        const SNodeForce& sForce = m_aForces[j];
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        sHandle = SManipulatorHandle();
        sHandle.m_nShape = 5;
        sHandle.m_pOwner = this;
        sHandle.m_pEditProperty = sForce.pEditProperty;
        // A force entry has no spine record, so the index is -1 and the edit property comes from
        // the entry itself.
        sHandle.m_nPropertyIndex = -1;
        // A force object carries no size of its own: the arrow has unit size.
        const float s = 1.0f;
        // An entry without a force object still gets an arrow, placed relative to the origin and
        // with an empty label.
        const OxaVec3 vecForce = sForce.pForce != nullptr ? sForce.pForce->m_vecPosition : OxaVec3(0.0f, 0.0f, 0.0f);
        // The arrow starts one unit above the force along Z and ends two above: a force at z = 5
        // gives 6 and 7.
        sHandle.m_vecPosition = vecForce + OxaVec3(0.0f, 0.0f, s);
        sHandle.m_vecSecondPosition = vecForce + OxaVec3(0.0f, 0.0f, 2.0f * s);
        sHandle.m_fSize = 0.25f * s;
        sHandle.m_fWorldDragScale = 10.0f;
        sHandle.m_fLineWidth = 0.1f * s;
        // An entry that is not allowed keeps its handle but carries -1 instead of its index in
        // m_aForces.
        sHandle.m_nForceEntryIndex = sForce.bAllowed ? static_cast<int32_t>(j) : -1;
        sHandle.m_strLabel = sForce.pForce != nullptr ? sForce.pForce->GetName() : std::string();
    }
    // Reached only after the fixed and force handles have all been written.
    SetState(c_uiStateComputed, false);
}
