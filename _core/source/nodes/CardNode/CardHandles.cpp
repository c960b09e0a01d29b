// The card's six handles of node edit mode: the leaf mesh's turning rings and "Size" (no fold or curl, never
// flipped), then "Position" and "Rotation", every length scaled by half the card's size.
#include "nodes/CardNode/CardNode.h"
#include "nodes/LeafRoutines/LeafHandles.h"
#include "nodes/core/ManipulatorHandle.h"

void CCardNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 6);
    FillCardManipulators(vecHandles);
}

void CCardNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    FillCardManipulators(vecHandles);
}

void CCardNode::FillCardManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    static const std::vector<SLeafRingHandleRow> s_vecRings = {
        {"Up rotation", eCardRecordFinalAdjustmentsUp, -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, false, 45.0f, 1, false},
        {"Right rotation", eCardRecordFinalAdjustmentsRight, -1, 2.0f, 2.45f, 25.0f, 49, -500.0f, false, 45.0f, 2,
         false},
        {"Out rotation", eCardRecordFinalAdjustmentsOut, -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, false, 45.0f, 0, false},
        {"Size", eCardRecordLeavesSize, 0, 2.6f, 3.05f, 12.0f, 23, 100.0f, true, 45.0f, 0, false},
    };
    SLeafHandleSet sSet;
    sSet.vecRings = s_vecRings;
    sSet.fScale = 0.5f * m_fSize;
    sSet.vecFallback = m_vecPivot;
    sSet.eTurnRadius = ELeafTurnRadius::Attachment;
    FillLeafHandles(*this, vecHandles, sSet);
}
