// Dragging the anchor handle of a stitch: the stitch point slides inside the parent's mesh, centred in its
// cross-section, with the measured half-width as its probe radius; the stitch and its parent are recomputed and
// the view places its handles again.
#include "../nodes/NodeTreeFixture.h"
#include "RayTracingSysApp.h"
#include "../nodes/StitchTestNode.h"
#include "forces/Anchor.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A straight tube of radius 1 along Z from z = -5 to 5.
void BuildAnchorDragTube(CSkin& skin)
{
    constexpr int c_nRings = 41, c_nAround = 64;
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    for (int r = 0; r < c_nRings; ++r)
        for (int a = 0; a < c_nAround; ++a)
        {
            const float f = 6.2831855f * static_cast<float>(a) / static_cast<float>(c_nAround);
            vecPositions.emplace_back(std::cos(f), std::sin(f), -5.0f + 10.0f * r / (c_nRings - 1));
        }
    for (int r = 0; r + 1 < c_nRings; ++r)
        for (int a = 0; a < c_nAround; ++a)
        {
            const auto at = [](int rr, int aa) { return static_cast<uint32_t>(rr * c_nAround + aa % c_nAround); };
            vecIndices.insert(vecIndices.end(),
                              {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1), at(r + 1, a)});
        }
    LoadStitchTestSkin(skin, vecPositions, vecIndices);
}

class CHandleRefreshDisplay : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "HandleRefreshDisplay"; }
        void RequestHandleRefresh() override { ++m_nRefreshRequests; }
        int m_nRefreshRequests = 0;
};

class AnchorStitchDrag : public NodeTreeTest
{
    protected:
        AnchorStitchDrag()
        {
            CGenerator* pTrunk = AddChildGenerator("Trunk").m_pGenerator;
            CGenerator* pStitches = AddChildGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&pStitches->m_sMessageCollector);
            m_pParent = new CStitchParent;
            m_pParent->SetGenerator(pTrunk);
            pTrunk->AddNode(m_pParent);
            m_pRoot->AddChild(m_pParent);
            m_pParent->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
            m_pParent->m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_pParent->m_fnLodGeometry = [this](CScriptedNode&, int nGroup, int nLod) -> CSkin* {
                return nGroup == 0 && nLod == 0 ? &m_pParent->m_vecSkins[0] : nullptr;
            };
            BuildAnchorDragTube(m_pParent->m_vecSkins[0]);
            m_pStitch = AddDefaultStitch(pStitches, m_pParent);
            m_pStitch->m_fGizmoOffset = 0.0f;
            m_rayApp.SetActiveDisplaySystem(&m_display);
        }
        ~AnchorStitchDrag() override
        {
            m_pAnchor.reset();
            m_rayApp.SetActiveDisplaySystem(nullptr);
            m_pParent->m_cRayCast.End();
        }

        CRayTracingSysApp m_rayApp;
        CSysAppScope m_rayScope{m_rayApp};
        CHandleRefreshDisplay m_display;
        CStitchParent* m_pParent = nullptr;
        CStitchNode* m_pStitch = nullptr;
        std::unique_ptr<CAnchor> m_pAnchor;
};
} // namespace

TEST_F(AnchorStitchDrag, DraggingAcrossTheTrunkKeepsTheStitchOnItsAxis)
{
    ASSERT_TRUE(m_pStitch->ComputePlacement());
    m_pAnchor.reset(CAnchor::CreateFor(m_pStitch, nullptr));
    m_pStitch->SetState(CNode::c_uiStateGeometryDirty, false);
    m_pParent->SetState(CNode::c_uiStateGeometryDirty, false);

    // The user drags the handle to a point off the axis, inside the trunk, far above the trunk's base: the drag
    // direction is nearly the axis, and the cross-section across it nearly the tube's circle.
    m_pParent->m_vecPos = OxaVec3(0.0f, 0.0f, -5.0f);
    m_pAnchor->Drag(OxaVec3(0.4f, 0.3f, 1.5f), OxaVec3(0, 1, 0), false, nullptr, OxaVec3(), OxaVec3());
    const OxaVec3 C = m_pStitch->m_vStitchPoint;
    EXPECT_NEAR(C.x, 0.0f, 1e-3f);
    EXPECT_NEAR(C.y, 0.0f, 1e-3f);
    EXPECT_GT(C.z, 0.5f) << "the stitch point stays near the height it was dragged to";
    // The centring's measured half-width: the mean of its chords across the drag direction, about the radius.
    EXPECT_GE(m_pStitch->m_fProbeRadius, std::cos(3.14159265f / 64.0f) - 1e-3f);
    EXPECT_LE(m_pStitch->m_fProbeRadius, 1.1f);
    EXPECT_TRUE(m_pStitch->TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_TRUE(m_pParent->TestState(CNode::c_uiStateGeometryDirty));
    EXPECT_EQ(m_display.m_nRefreshRequests, 1);

    // Outside the trunk the centring finds no wall: nothing changes.
    const OxaVec3 vecKept = m_pStitch->m_vStitchPoint;
    m_pAnchor->Drag(OxaVec3(30, 30, 30), OxaVec3(0, 1, 0), false, nullptr, OxaVec3(), OxaVec3());
    EXPECT_EQ(m_pStitch->m_vStitchPoint, vecKept);
    EXPECT_EQ(m_display.m_nRefreshRequests, 1);
}
