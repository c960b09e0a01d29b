// The frond's four on-screen handles of node edit mode: "Roll", "Width scale", "Fold" and "Curl".
#include "nodes/FrondNode/FrondNode.h"

#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
constexpr float c_fFrondHandleLineWidth = 0.0375f;

// The fields every frond handle sets alike; everything else goes back to its empty value.
SManipulatorHandle& StartFrondHandle(SManipulatorHandle& sHandle, CFrondNode* pNode, int nShape, int nRecord,
                                     const char* szLabel)
{
    // Handles are refilled in place on every update, so starting from an empty one keeps a value
    // of an earlier build from surviving in a field that the new build does not set.
    sHandle = SManipulatorHandle();
    sHandle.m_nShape = nShape;
    sHandle.m_pOwner = pNode;
    sHandle.m_pEditProperty = pNode->GetRecordEditProperty(nRecord);
    sHandle.m_nPropertyIndex = nRecord;
    sHandle.m_bUsePixelTravel = true;
    sHandle.m_fLineWidth = c_fFrondHandleLineWidth;
    sHandle.m_strLabel = szLabel;
    return sHandle;
}

// Fills in an arc that opens by fAngle to both sides of angle zero and is 0.5625 wide. With a
// maximum width of 2 the "Roll" handle passes fInner 0.6, so its arc runs from radius 0.6 to
// 1.1625.
void SetFrondArc(SManipulatorHandle& sHandle, const OxaMatrix3& matFrame, const OxaVec3& vecAnchor, float fInner,
                 float fAngle, int nSegments)
{
    sHandle.m_matFrame = matFrame;
    sHandle.m_vecPosition = vecAnchor;
    sHandle.m_fInnerRadius = fInner;
    sHandle.m_fOuterRadius = fInner + 0.5625f;
    sHandle.m_fStartAngle = -fAngle;
    sHandle.m_fEndAngle = fAngle;
    sHandle.m_nSegments = nSegments;
    sHandle.m_fSize = 0.75f;
    sHandle.m_fWorldDragScale = 500.0f;
    sHandle.m_fPixelDragScale = 500.0f;
}
} // namespace

void CFrondNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // The index is taken before the list grows, because it marks the first of the four new slots;
    // BuildHandles finds them by it now and on later updates.
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 4);
    BuildHandles(vecHandles);
}

// Rewrites the four slots in place, so the list must still have the layout it had when
// CreateManipulators stored the first index.
void CFrondNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    BuildHandles(vecHandles);
}

void CFrondNode::BuildHandles(std::vector<SManipulatorHandle>& vecHandles)
{
    // 1. The reference frame: the last section's, or the node's own without sections.
    OxaVec3 r0 = m_matFrame.GetColumn(0), r1 = m_matFrame.GetColumn(1), r2 = m_matFrame.GetColumn(2);
    OxaVec3 vecTip = m_vecPos, vecBase = m_vecPos;
    if (!m_vecSections.empty())
    {
        const SFrameVertex& s = m_vecSections.back().m_sSpine;
        r0 = s.m_vecAxisA;
        r1 = s.m_vecAxisB;
        r2 = s.m_vecAxisC;
        // The two anchors lie 0.75 ahead of and behind the last section along its axis C. Without
        // sections both stay at the node's position.
        vecTip = s.m_vecPosition + r2 * 0.75f;
        vecBase = s.m_vecPosition - r2 * 0.75f;
    }
    const float W = m_fMaxWidth;
    // Signed 64-bit values let the test below catch a negative first index, and adding up to 3 to
    // it cannot overflow.
    const int64_t i = m_nFirstManipulator;
    const int64_t n = static_cast<int64_t>(vecHandles.size());
    const auto outOfBounds = [n](int64_t nIndex) {
        g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                         static_cast<int>(nIndex), static_cast<int>(n));
    };

    // 2. "Roll" about the tip.
    if (i < 0 || i >= n)
    {
        g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n", GetName().c_str(),
                         static_cast<int>(i + 1));
        return;
    }
    SManipulatorHandle& sRoll = StartFrondHandle(vecHandles[static_cast<size_t>(i)], this, 4, eFrondRecordShapeRoll,
                                                 "Roll");
    // 1.3089969 radians are 75 degrees, so the arc spans 150 degrees in 149 segments, about one
    // per degree.
    SetFrondArc(sRoll, OxaMatrix3::FromColumns(r2, r0, r1), vecTip, 0.3f * W, 1.3089969f, 149);

    // 3. "Width scale" across the tip. The list must hold it too, or the write would land past its end.
    if (i + 1 >= n)
    {
        outOfBounds(i + 1);
        return;
    }
    SManipulatorHandle& sWidth = StartFrondHandle(vecHandles[static_cast<size_t>(i + 1)], this, 5,
                                                  eFrondRecordShapeScaleWidth, "Width scale");
    sWidth.m_matFrame = m_matFrame;
    sWidth.m_vecPosition = vecTip - r1 * 0.75f;
    sWidth.m_vecSecondPosition = vecTip + r1 * 0.75f;
    sWidth.m_fSize = 0.375f;
    const CNode* pParent = GetParentNode();
    // A parent of length 2 gives a world drag scale of 60; without a parent the factor is 1 and
    // the scale 30.
    sWidth.m_fWorldDragScale = 30.0f * (pParent != nullptr ? pParent->GetLength() : 1.0f);
    sWidth.m_fPixelDragScale = -500.0f;

    // 4. and 5. "Fold" and "Curl" about the base.
    const OxaMatrix3 matBase = OxaMatrix3::FromColumns(-r2, r1, r0);
    if (i + 2 >= n)
    {
        outOfBounds(i + 2);
        return;
    }
    SManipulatorHandle& sFold = StartFrondHandle(vecHandles[static_cast<size_t>(i + 2)], this, 4, eFrondRecordShapeFold,
                                                 "Fold");
    SetFrondArc(sFold, matBase, vecBase, 0.3f * W, 0.6108652f, 69);
    if (i + 3 >= n)
    {
        outOfBounds(i + 3);
        return;
    }
    SManipulatorHandle& sCurl = StartFrondHandle(vecHandles[static_cast<size_t>(i + 3)], this, 4, eFrondRecordShapeCurl,
                                                 "Curl");
    // "Fold" and "Curl" share frame, anchor and angles, so only the radii keep them apart. With W
    // = 2, "Fold" covers 0.6 to 1.1625 and "Curl" 1.5 to 2.0625, a gap of 0.3375 that does not
    // depend on W.
    SetFrondArc(sCurl, matBase, vecBase, 0.3f * W + 0.9f, 0.6108652f, 69);

    // 6. The handles are up to date.
    SetState(c_uiStateComputed, false);
}
