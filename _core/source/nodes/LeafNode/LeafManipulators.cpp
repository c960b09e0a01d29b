// The older leaf's three handles of node edit mode: "Size" at its place on the parent, "Position" and "Rotation"
// at its attachment point.
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/LeafNode/LeafNodeTemplate.h"
#include "nodes/LeafRoutines/LeafHandles.h"
#include "nodes/core/ManipulatorHandle.h"

void CLeafNode::CreateManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    // A leaf with nothing built has nothing to grab.
    if (m_vecLods.empty())
    {
        m_nFirstManipulator = -1;
        return;
    }
    m_nFirstManipulator = static_cast<int32_t>(vecHandles.size());
    vecHandles.resize(vecHandles.size() + 3);
    BuildManipulators(vecHandles);
}

void CLeafNode::UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* /*pView*/)
{
    BuildManipulators(vecHandles);
}

void CLeafNode::BuildManipulators(std::vector<SManipulatorHandle>& vecHandles)
{
    static const SLeafHandleSet s_sSet = [] {
        SLeafHandleSet sSet;
        // The size ring stands up from the placement frame: a quarter turn about local X.
        sSet.vecRings = {{"Size", eLeafRecordLeavesSize, 0, 1.5f, 1.95f, 35.0f, 69, 500.0f, true, 90.0f, 0, false}};
        sSet.fMargin = 0.015f;
        sSet.bAttachOnParent = false;
        sSet.fPositionThirdFactor = 1000.0f;
        sSet.bPositionPixelTravel = false;
        sSet.eTurnRadius = ELeafTurnRadius::Fixed;
        sSet.fTurnInner = 0.4f;
        sSet.fTurnWidth = 0.4f;
        sSet.fTurnStartAngle = -63.0f;
        sSet.fTurnEndAngle = 63.0f;
        return sSet;
    }();
    SLeafHandleSet sSet = s_sSet;
    sSet.vecFallback = m_vecPosition;
    FillLeafHandles(*this, vecHandles, sSet);
}
