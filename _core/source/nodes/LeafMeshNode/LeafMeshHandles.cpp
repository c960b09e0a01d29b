// The leaf mesh's eight handles of node edit mode: three turning rings, "Size", "Fold" and "Curl" at the leaf's
// place on its parent, then "Position" and "Rotation" at its attachment point.
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/LeafRoutines/LeafHandles.h"
#include "nodes/core/ManipulatorHandle.h"

void CLeafMeshNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 8);
    FillLeafMeshManipulators(vecHandles);
}

void CLeafMeshNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    FillLeafMeshManipulators(vecHandles);
}

void CLeafMeshNode::FillLeafMeshManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // The second factor is that of an unflipped leaf; a flipped leaf mirrors the right and out rings.
    static const SLeafHandleSet s_sSet = [] {
        SLeafHandleSet sSet;
        sSet.vecRings = {
            {"Up rotation", eRecordFinalUp, -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, false, 45.0f, 1, false},
            {"Right rotation", eRecordFinalRight, -1, 2.0f, 2.45f, 25.0f, 49, -500.0f, false, 45.0f, 2, true},
            {"Out rotation", eRecordFinalOut, -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, false, 45.0f, 0, true},
            {"Size", eRecordLeavesSize, 0, 2.6f, 3.05f, 12.0f, 23, 100.0f, true, 45.0f, 0, false},
            {"Fold", eRecordDeformFold, 14, 3.275f, 3.725f, 6.0f, 11, 500.0f, true, 30.0f, 0, false},
            {"Curl", eRecordDeformCurl, 15, 3.5f, 3.95f, 6.0f, 11, 500.0f, true, 45.0f, 0, false},
        };
        // The rotation ring keeps clear of the parent's surface where the leaf sits.
        sSet.eTurnRadius = ELeafTurnRadius::Placement;
        return sSet;
    }();
    SLeafHandleSet sSet = s_sSet;
    sSet.bFlipped = (m_uiLeafFlags & c_uiLeafTurned) != 0;
    sSet.vecFallback = m_vecCentre;
    FillLeafHandles(*this, vecHandles, sSet);
}
