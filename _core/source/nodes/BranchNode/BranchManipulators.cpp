// The handles a branch hands to the node manipulator in node edit mode: arcs around its base for the start
// angle, the late noise, the gravity, the length and the radius, and one arrow per force that can act on it.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ForceObject.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>

namespace
{
constexpr float c_fBranchHandleDegToRad = 0.017453292519943295f;

// One property handle as the table gives it.
struct SBranchHandleRow
{
        const char* szName;
        // Serves both as the key for the edit property and as the handle's property index.
        int nRecord;
        float fInner;
        float fOuter;
        float fHalfAngle; // degrees either side
        // The rows keep this at twice the half angle less one: 20 degrees gives 39, 6 gives 11. It
        // ends up in m_nSegments.
        int nPoints;
        float fWorldDivisor;
        float fPixelDivisor;
        // Becomes m_bUsePixelTravel on the handle; bFlagB becomes m_bFixedDragAxis.
        bool bFlagA;
        bool bFlagB;
};

// The three arguments become columns 0, 1 and 2, stored one after another in m.
OxaMatrix3 FrameFromAxes(const OxaVec3& a, const OxaVec3& b, const OxaVec3& c)
{
    OxaMatrix3 mat;
    const OxaVec3 av[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
    {
        mat.m[3 * k] = av[k].x;
        mat.m[3 * k + 1] = av[k].y;
        mat.m[3 * k + 2] = av[k].z;
    }
    return mat;
}

// The frame turned by fDegrees about its first axis: the first axis stays, the other two turn.
OxaMatrix3 TurnAboutFirstAxis(const OxaMatrix3& matB, float fDegrees)
{
    const float c = std::cos(fDegrees * c_fBranchHandleDegToRad);
    const float s = std::sin(fDegrees * c_fBranchHandleDegToRad);
    const OxaVec3 b1 = matB.GetColumn(1);
    const OxaVec3 b2 = matB.GetColumn(2);
    // At 90 degrees the second axis becomes the old third and the third becomes the negated old
    // second, so the handedness is kept.
    return FrameFromAxes(matB.GetColumn(0), b1 * c + b2 * s, b1 * -s + b2 * c);
}
} // namespace

int CBranchNode::GetManipulatorMode() const
{
    return 0;
}

void CBranchNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    if (m_sSkin.m_vecRings.empty())
    {
        // The value -1 makes BuildManipulators return at once, so a later update cannot write into
        // slots this node never received.
        m_nFirstManipulator = -1;
        return;
    }
    // An index is kept rather than a pointer, because the resize below, or another node's, can
    // move the whole array.
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    // A hand-drawn branch gets force arrows only. The 6 has to match the number of rows that
    // BuildManipulators fills. With 4 handles already present and 2 forces, the first index is 4
    // and the new size 12.
    const size_t nProperty = m_pHandDrawn != nullptr ? 0 : 6;
    vecHandles.resize(vecHandles.size() + nProperty + m_aForces.size());
    BuildManipulators(vecHandles);
}

void CBranchNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    // The slots reserved by CreateManipulators are rewritten in place. The list does not grow
    // here, so a force added since then runs into the bounds check.
    BuildManipulators(vecHandles);
}

bool CBranchNode::GetHandleFrame(float t, OxaVec3& vecPos, OxaMatrix3& matFrame)
{
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr, m_uiSeedId, m_pGenerator,
                      0))
        return true;
    const std::vector<SFrameVertex>& vecRings = m_sSkin.m_vecRings;
    // The fallback reads ring 1, so a single ring is not enough.
    if (vecRings.size() < 2)
        return false;
    vecPos = vecRings[1].m_vecPosition;
    matFrame = SpinePointFrame(vecRings[1]);
    return true;
}

void CBranchNode::BuildManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    const int64_t nFirst = m_nFirstManipulator;
    const int64_t nCount = static_cast<int64_t>(vecHandles.size());
    // The upper test also covers a node that reserved no slots, whose first index can equal the
    // size of the list.
    if (nFirst < 0 || nFirst >= nCount || m_sSkin.m_vecRings.empty())
        return;
    int64_t nIndex = nFirst;

    if (m_pHandDrawn == nullptr)
    {
        OxaVec3 vecBase;
        OxaMatrix3 matB;
        GetHandleFrame(0.2f, vecBase, matB);
        // The arcs face the way the node leaves its parent.
        OxaVec3 vecAlong = m_matFrame.GetColumn(2);
        if (vecAlong.Length() > 0.0f)
            vecAlong.Normalize();
        AlignFrameAroundAxis(vecAlong, matB.GetColumn(1), matB.GetColumn(2), matB);
        // Negating two axes is a half turn about the third, so the frame stays a rotation and is
        // not mirrored.
        matB = FrameFromAxes(matB.GetColumn(0) * -1.0f, matB.GetColumn(1) * -1.0f, matB.GetColumn(2));

        OxaVec3 vecRadiusPos;
        OxaMatrix3 matG;
        GetHandleFrame(0.1f, vecRadiusPos, matG);
        // R0, R1 and R2 are the frame turned a quarter about its third axis, which itself stays as
        // it is.
        const OxaVec3 R0 = matG.GetColumn(1) * -1.0f;
        const OxaVec3 R1 = matG.GetColumn(0);
        const OxaVec3 R2 = matG.GetColumn(2);

        const bool bAbsoluteLength = GetEffectiveFloat(BranchProperty::eSpineLengthAbsolute) > 0.0f;
        const CNode* pParent = GetParentNode();
        // Directly on the root there is no parent radius to relate to, so the handle edits the
        // absolute radius.
        const bool bAbsoluteRadius = pParent != nullptr && pParent->IsRootType();
        const SBranchHandleRow aRows[6] = {
            {"Start angle", eBranchRecordSpineOrientationStartAngle, 2.8f, 3.25f, 20.0f, 39, -500.0f, -500.0f, true,
             false},
            {"Start angle", eBranchRecordSpineOrientationStartAngle, 2.8f, 3.25f, 20.0f, 39, -500.0f, -500.0f, true,
             false},
            {"Noise (late)", eBranchRecordSpineNoiseLateAmount, 3.4f, 3.625f, 6.0f, 11, 500.0f, 500.0f, true, true},
            {"Gravity", eBranchRecordSpineShapeGravity, 3.775f, 4.0f, 6.0f, 11, 500.0f, 500.0f, true, true},
            bAbsoluteLength
                ? SBranchHandleRow{"Length (absolute amount)", eBranchRecordSpineLengthAbsolute, 2.95f, 3.7f, 5.0f, 9,
                                   1.0f, 1.0f, false, true}
                : SBranchHandleRow{"Length (relative to length of parent)", eBranchRecordSpineLengthPlusPercentOfParent,
                                   2.95f, 3.7f, 5.0f, 9, 500.0f, 500.0f, true, true},
            bAbsoluteRadius
                ? SBranchHandleRow{"Radius (absolute)", eBranchRecordSkinRadiusAbsolute, 0.95f, 1.325f, 10.0f, 19,
                                   10.0f, 1.0f, false, true}
                : SBranchHandleRow{"Radius (relative to parent)", eBranchRecordSkinRadiusPlusPercentOfParent, 0.95f,
                                   1.325f, 10.0f, 19, 50.0f, 10.0f, false, true},
        };
        // One turn for each arc around the base; the radius handle, k = 5, builds its own frame
        // and must not index this array. The two start-angle arcs cover 100 to 140 and 40 to 80
        // degrees, which leaves 85 to 95 for the length. Noise and gravity overlap the first arc
        // in angle but lie at larger radii.
        const float afTurn[5] = {120.0f, 60.0f, 118.0f, 125.0f, 90.0f};
        for (int k = 0; k < 6; ++k, ++nIndex)
        {
            if (nIndex >= nCount)
            {
                g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                                 static_cast<int>(nIndex), static_cast<int>(nCount));
                return;
            }
            const SBranchHandleRow& sRow = aRows[k];
            const bool bRadius = k == 5;
            SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
            // The reset matters on updates: fields that are not set below return to their defaults
            // instead of keeping old values.
            sHandle = SManipulatorHandle();
            sHandle.m_nShape = 4;
            sHandle.m_pOwner = this;
            sHandle.m_pEditProperty = m_pNodeEditProperties != nullptr ? GetRecordEditProperty(sRow.nRecord) : nullptr;
            sHandle.m_nPropertyIndex = sRow.nRecord;
            if (bRadius)
            {
                // The relative frame is the absolute one turned by 180 degrees about the first
                // axis, so its other two axes point the opposite way.
                sHandle.m_matFrame = bAbsoluteRadius ? FrameFromAxes(R2 * -1.0f, R1, R0)
                                                     : FrameFromAxes(R2 * -1.0f, R1 * -1.0f, R0 * -1.0f);
                sHandle.m_vecPosition = vecRadiusPos;
            }
            else
            {
                sHandle.m_matFrame = TurnAboutFirstAxis(matB, afTurn[k]);
                sHandle.m_vecPosition = vecBase;
            }
            sHandle.m_fSize = bRadius ? 0.5f : 1.0f;
            sHandle.m_fLineWidth = bRadius ? 0.0075f : 0.015f;
            sHandle.m_fWorldDragScale = sRow.fWorldDivisor;
            sHandle.m_fPixelDragScale = sRow.fPixelDivisor;
            sHandle.m_bUsePixelTravel = sRow.bFlagA;
            sHandle.m_bFixedDragAxis = sRow.bFlagB;
            sHandle.m_strLabel = sRow.szName;
            sHandle.m_fInnerRadius = sRow.fInner;
            sHandle.m_fOuterRadius = sRow.fOuter;
            sHandle.m_nSegments = sRow.nPoints;
            // The arc lies evenly about the frame's zero direction: a half angle of 20 degrees
            // gives about -0.349 to 0.349 radians.
            sHandle.m_fStartAngle = -sRow.fHalfAngle * c_fBranchHandleDegToRad;
            sHandle.m_fEndAngle = sRow.fHalfAngle * c_fBranchHandleDegToRad;
        }
    }

    // nIndex carries on from the property handles, so the arrows start six slots after nFirst, or
    // at nFirst itself on a hand-drawn branch.
    for (size_t e = 0; e < m_aForces.size(); ++e, ++nIndex)
    {
        if (nIndex >= nCount)
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n", GetName().c_str(),
                             static_cast<int>(nIndex));
            return;
        }
        const SNodeForce& sForce = m_aForces[e];
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        sHandle = SManipulatorHandle();
        sHandle.m_nShape = 5;
        sHandle.m_pOwner = this;
        // The drag changes the node's own strength of the force: its node-edit row, not the force object.
        sHandle.m_pEditProperty = sForce.pEditProperty;
        // An entry without a force object still gets an arrow, measured from the origin. For a
        // force at height 5 the arrow runs from 6 to 7 along z.
        const OxaVec3 vecForce = sForce.pForce != nullptr ? sForce.pForce->m_vecPosition : OxaVec3(0.0f, 0.0f, 0.0f);
        sHandle.m_vecPosition = vecForce + OxaVec3(0.0f, 0.0f, 1.0f);
        sHandle.m_vecSecondPosition = sHandle.m_vecPosition + OxaVec3(0.0f, 0.0f, 1.0f);
        sHandle.m_fSize = 0.25f;
        sHandle.m_fWorldDragScale = 10.0f;
        sHandle.m_fLineWidth = 0.1f;
        sHandle.m_nPropertyIndex = -1;
        // A force that is not allowed keeps its slot, so the slots stay in step with m_aForces,
        // but its index of -1 ties the handle to no entry.
        sHandle.m_nForceEntryIndex = sForce.bAllowed ? static_cast<int32_t>(e) : -1;
        sHandle.m_strLabel = sForce.pForce != nullptr ? sForce.pForce->GetName() : std::string();
    }
    SetState(c_uiStateComputed, false);
}
