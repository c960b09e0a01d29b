#include "nodes/LeafRoutines/LeafHandles.h"

#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
constexpr float c_fHandleDegToRad = 0.017453292519943295f;

SManipulatorHandle& StartLeafHandle(SManipulatorHandle& sHandle, CNode& node, int nShape, const char* szLabel,
                                    float fMargin)
{
    sHandle = SManipulatorHandle();
    sHandle.m_nShape = nShape;
    sHandle.m_pOwner = &node;
    sHandle.m_bUsePixelTravel = true;
    sHandle.m_strLabel = szLabel;
    sHandle.m_fLineWidth = fMargin;
    return sHandle;
}
} // namespace

void FillLeafHandles(CNode& node, std::vector<SManipulatorHandle>& vecHandles, const SLeafHandleSet& sSet)
{
    const int64_t nFirst = node.m_nFirstManipulator;
    const int64_t nCount = static_cast<int64_t>(vecHandles.size());
    const auto fits = [nCount](int64_t nIndex) { return nIndex >= 0 && nIndex < nCount; };
    if (!fits(nFirst))
        return;
    const float fScale = sSet.fScale;
    const bool bFlipped = sSet.bFlipped;

    // The leaf's place on its parent: the rings sit there. A parent without length cannot place the leaf.
    CNode* pParent = node.GetParentNode();
    OxaVec3 vecPlace(0.0f, 0.0f, 0.0f);
    OxaMatrix3 matPlace = node.m_matFrame;
    // A parent that places the leaf but tells no radius leaves the ring as without a parent.
    bool bPlaceRadius = false;
    float fPlaceRadius = 0.5f;
    if (pParent != nullptr && pParent->GetLength() > 0.0f)
    {
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        const float fStart = node.GetClampedStartPercent();
        const float fAngle = node.m_fAngleStartPercent + node.GetPlacementOffset(CNode::ePlacementEditRotation);
        bPlaceRadius = pParent->EvaluateFrame(-1, vecPlace, matPlace, matAttach, fDistance, fStart, fAngle,
                                              fPlaceRadius, nullptr, node.m_uiSeedId, node.GetGenerator(), 0);
        if (!bPlaceRadius)
        {
            vecPlace = sSet.vecFallback;
            matPlace = node.m_matFrame;
        }
    }
    if (bFlipped)
        matPlace.RotateY(180.0f);
    const float fQuarter = bFlipped ? -90.0f : 90.0f;

    // Drags change the node's own rows only while it shows them.
    const bool bEditRows = node.TestState(CNode::c_uiStateHasEditProperties);
    for (size_t k = 0; k < sSet.vecRings.size(); ++k)
    {
        const int64_t nIndex = nFirst + static_cast<int64_t>(k);
        if (!fits(nIndex))
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                             static_cast<int>(nIndex), static_cast<int>(nCount));
            return;
        }
        const SLeafRingHandleRow& sRow = sSet.vecRings[k];
        SManipulatorHandle& sRing =
            StartLeafHandle(vecHandles[static_cast<size_t>(nIndex)], node, 4, sRow.szLabel, sSet.fMargin * fScale);
        sRing.m_pEditProperty = bEditRows ? node.GetRecordEditProperty(sRow.nEditRecord) : nullptr;
        sRing.m_nPropertyIndex = sRow.nRecordIndex;
        OxaMatrix3 matRing = matPlace;
        if (sRow.nTurn == 1)
            matRing.RotateY(90.0f);
        else if (sRow.nTurn == 2)
        {
            matRing.RotateX(fQuarter);
            matRing.RotateY(fQuarter);
        }
        matRing.RotateX(bFlipped && sRow.nTurn != 1 ? -sRow.fTilt : sRow.fTilt);
        sRing.m_matFrame = matRing;
        sRing.m_vecPosition = vecPlace;
        sRing.m_fInnerRadius = sRow.fInnerRadius * fScale;
        sRing.m_fOuterRadius = sRow.fOuterRadius * fScale;
        sRing.m_fStartAngle = -sRow.fHalfAngle * c_fHandleDegToRad;
        sRing.m_fEndAngle = sRow.fHalfAngle * c_fHandleDegToRad;
        sRing.m_nSegments = sRow.nSegments;
        const float fSecond = bFlipped && sRow.bFlipFlipsFactor ? -sRow.fSecondFactor : sRow.fSecondFactor;
        sRing.m_fSize = fScale;
        sRing.m_fWorldDragScale = fSecond;
        sRing.m_fPixelDragScale = fSecond;
        sRing.m_bFixedDragAxis = sRow.bFixedDragAxis;
    }

    // The attachment point: on the parent at the unclamped place and angle 0, or the node's own.
    OxaVec3 vecAttach = node.m_vecPos;
    float fAttachRadius = 0.5f * fScale;
    if (sSet.bAttachOnParent && pParent != nullptr)
    {
        OxaVec3 vecPoint;
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = fAttachRadius;
        const float fStart = node.m_fAbsoluteStartPercent + node.GetPlacementOffset(CNode::ePlacementEditPosition);
        if (pParent->EvaluateFrame(-1, vecPoint, matFrame, matAttach, fDistance, fStart, 0.0f, fRadius, nullptr,
                                   node.m_uiSeedId, node.GetGenerator(), 0))
        {
            vecAttach = vecPoint;
            fAttachRadius = fRadius;
        }
    }
    float fTurnInner = sSet.fTurnInner * fScale;
    if (sSet.eTurnRadius == ELeafTurnRadius::Placement)
        fTurnInner = 1.5f * (bPlaceRadius ? fPlaceRadius : 0.5f);
    else if (sSet.eTurnRadius == ELeafTurnRadius::Attachment)
        fTurnInner = 1.5f * fAttachRadius;

    const OxaVec3 vecAxis = node.m_matFrame.GetColumn(2) * fScale;
    SNodeEditPropertySet* pEditRows = node.m_pNodeEditProperties;
    const int64_t nPosition = nFirst + static_cast<int64_t>(sSet.vecRings.size());
    for (int64_t nIndex = nPosition; nIndex <= nPosition + 1; ++nIndex)
    {
        if (!fits(nIndex))
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                             node.GetName().c_str(), static_cast<int>(nIndex));
            return;
        }
        SManipulatorHandle& sHandle = vecHandles[static_cast<size_t>(nIndex)];
        if (nIndex == nPosition)
        {
            StartLeafHandle(sHandle, node, 5, "Position", sSet.fMargin * fScale);
            sHandle.m_pEditProperty = pEditRows != nullptr ? pEditRows->m_apPlacement[0] : nullptr;
            sHandle.m_matFrame = node.m_matFrame;
            sHandle.m_vecPosition = vecAttach;
            sHandle.m_vecSecondPosition = vecAttach + vecAxis;
            sHandle.m_fSize = 0.25f * fScale;
            sHandle.m_fWorldDragScale = pParent != nullptr ? 30.0f * pParent->GetLength() : 1.0f;
            sHandle.m_fPixelDragScale = sSet.fPositionThirdFactor;
            sHandle.m_bUsePixelTravel = sSet.bPositionPixelTravel;
        }
        else
        {
            StartLeafHandle(sHandle, node, 4, "Rotation", sSet.fMargin * fScale);
            sHandle.m_pEditProperty = pEditRows != nullptr ? pEditRows->m_apPlacement[1] : nullptr;
            OxaMatrix3 matTurned = node.m_matFrame;
            matTurned.RotateY(90.0f);
            sHandle.m_matFrame = matTurned;
            sHandle.m_vecPosition = vecAttach;
            sHandle.m_vecSecondPosition = node.m_vecPos + vecAxis;
            sHandle.m_fInnerRadius = fTurnInner;
            sHandle.m_fOuterRadius = fTurnInner + sSet.fTurnWidth * fScale;
            sHandle.m_fStartAngle = sSet.fTurnStartAngle * c_fHandleDegToRad;
            sHandle.m_fEndAngle = sSet.fTurnEndAngle * c_fHandleDegToRad;
            sHandle.m_nSegments = sSet.nTurnSegments;
            sHandle.m_fSize = fScale;
            sHandle.m_fWorldDragScale = -500.0f;
            sHandle.m_fPixelDragScale = -500.0f;
        }
    }

    // The handles are up to date.
    node.SetState(CNode::c_uiStateComputed, false);
}
