// The batch node's eleven rings of the node manipulator: no leaf of the batch is a node of its own, so the rings
// follow the point under the mouse and edit the generator's orientation, sensitivity, size and deformation.
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"

#include "generators/Generator.h"
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"

#include <iterator>

namespace
{
constexpr float c_fBatchedHandleDegToRad = 0.017453292519943295f;

// One ring: radii in leaf sizes, the half angle in degrees, the drag factor f, and the local turns (degrees
// about Z, then Y, then X) that set it up from the node's frame.
struct SBatchedRingRow
{
        const char* szLabel;
        int nRecord;
        float fInner, fOuter;
        float fHalfAngle;
        int nSegments;
        float f;
        bool bFixedDragAxis;
        float fTurnZ, fTurnY, fTurnX;
};

const SBatchedRingRow c_asBatchedRings[] = {
    {"Fold", CBatchedLeafNode::eRecordLocalFold, 1.0f, 1.375f, 35.0f, 69, 500.0f, false, 0.0f, 0.0f, 45.0f},
    {"Face", CBatchedLeafNode::eRecordLocalFace, 1.0f, 1.375f, 35.0f, 69, -500.0f, false, 90.0f, 0.0f, 45.0f},
    {"Align", CBatchedLeafNode::eRecordLocalAlign, 1.0f, 1.375f, 35.0f, 69, 500.0f, false, 0.0f, -90.0f, 45.0f},
    {"Up rotation", CBatchedLeafNode::eRecordFinalUp, 1.45f, 1.5625f, 25.0f, 49, 500.0f, false, 0.0f, 0.0f, 45.0f},
    {"Right rotation", CBatchedLeafNode::eRecordFinalRight, 1.45f, 1.5625f, 25.0f, 49, -500.0f, false, 90.0f, 0.0f,
     45.0f},
    {"Out rotation", CBatchedLeafNode::eRecordFinalOut, 1.45f, 1.5625f, 25.0f, 49, 500.0f, false, 0.0f, -90.0f, 45.0f},
    {"Sky sensitivity", CBatchedLeafNode::eRecordSensitivitySky, 1.6375f, 1.8625f, 12.0f, 23, 500.0f, true, 90.0f, 0.0f,
     75.0f},
    {"Parent sensitivity", CBatchedLeafNode::eRecordSensitivityParent, 1.6375f, 1.8625f, 6.0f, 11, -500.0f, true, 90.0f,
     0.0f, 55.0f},
    {"Fold (deformation)", CBatchedLeafNode::eRecordDeformFold, 1.6375f, 1.8625f, 6.0f, 11, 500.0f, true, 0.0f, 0.0f,
     30.0f},
    {"Size", CBatchedLeafNode::eRecordLeavesSize, 1.6375f, 1.8625f, 6.0f, 11, 100.0f, true, 0.0f, -90.0f, 45.0f},
    {"Curl", CBatchedLeafNode::eRecordDeformCurl, 1.75f, 1.975f, 6.0f, 11, 500.0f, true, 0.0f, 0.0f, 45.0f},
};
} // namespace

void CBatchedLeafNode::CreateManipulators(std::vector<SManipulatorHandle>& /*vecHandles*/) {}

void CBatchedLeafNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView)
{
    const int64_t nFirst = m_nFirstManipulator;
    const int64_t nCount = static_cast<int64_t>(vecHandles.size());
    if (nFirst < 0 || nFirst >= nCount)
        return;
    const float s = m_fLeafSize;
    const OxaVec3 vecCentre = pView != nullptr ? pView->m_vecPointUnderMouse : OxaVec3(0.0f, 0.0f, 0.0f);
    // In generator edit mode a drag changes the generator's own rows.
    const bool bGeneratorRows = g_pSysApp->GetEditMode() == 0 && m_pGenerator != nullptr;
    const int64_t nRings = static_cast<int64_t>(std::size(c_asBatchedRings));
    for (int64_t k = 0; k < nRings; ++k)
    {
        const int64_t nIndex = nFirst + k;
        if (nIndex >= nCount)
        {
            g_pSysApp->Print("<warning>[INTERNAL WARNING]Node manipulator out of bounds [%d of %d].\n",
                             static_cast<int>(nIndex), static_cast<int>(nCount));
            return;
        }
        const SBatchedRingRow& sRow = c_asBatchedRings[k];
        SManipulatorHandle& sRing = vecHandles[static_cast<size_t>(nIndex)];
        sRing = SManipulatorHandle();
        sRing.m_nShape = 4;
        sRing.m_pOwner = this;
        sRing.m_pEditProperty =
            bGeneratorRows ? m_pGenerator->GetPropertyByIndex(static_cast<uint32_t>(sRow.nRecord)) : nullptr;
        OxaMatrix3 matFrame = m_matFrame;
        matFrame.RotateZ(sRow.fTurnZ);
        matFrame.RotateY(sRow.fTurnY);
        matFrame.RotateX(sRow.fTurnX);
        sRing.m_matFrame = matFrame;
        sRing.m_vecPosition = vecCentre;
        sRing.m_fSize = 0.5f * s;
        sRing.m_fWorldDragScale = sRow.f;
        sRing.m_fPixelDragScale = sRow.f;
        sRing.m_bUsePixelTravel = true;
        sRing.m_nPropertyIndex = sRow.nRecord;
        sRing.m_strLabel = sRow.szLabel;
        sRing.m_fInnerRadius = sRow.fInner * s;
        sRing.m_fOuterRadius = sRow.fOuter * s;
        sRing.m_nSegments = sRow.nSegments;
        sRing.m_fStartAngle = -sRow.fHalfAngle * c_fBatchedHandleDegToRad;
        sRing.m_fEndAngle = sRow.fHalfAngle * c_fBatchedHandleDegToRad;
        sRing.m_bFixedDragAxis = sRow.bFixedDragAxis;
        sRing.m_fLineWidth = 0.025f * s;
    }
    // The handles are up to date.
    SetState(c_uiStateComputed, false);
}
