// The leaf mesh's growth pass on a scripted growing parent: the timing styles and their progress, hiding, the
// grown frame (smoothing, the young frame, the quarter turn of an anchored leaf against the roll of an unanchored
// one), the grown position and the wobble.
#include "LeafMeshRig.h"
#include "SharedHelpers.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/Skin.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// A parent whose growth state, growth start times and grown frame a test chooses, through the scripted node's
// growth answers.
struct SGrowingParent
{
        explicit SGrowingParent(CScriptedNode* pNode) : m_pNode(pNode)
        {
            m_pNode->m_fnGrowthInfo = [this](const CScriptedNode&, SGrowthState& sState) {
                sState = m_bGrowing ? m_sState : SGrowthState();
                return m_bGrowing;
            };
            m_pNode->m_fnGrowthDelay = [this](const CScriptedNode&, float fLength) {
                return m_fnDelay ? m_fnDelay(fLength) : -1.0f;
            };
            m_pNode->m_fnEvaluateGrowthFrame = [this](CScriptedNode&, int, float fPosition, OxaVec3& vecPoint,
                                                      OxaMatrix3& matFrame) {
                vecPoint = m_vecPoint;
                matFrame = m_matFrame;
                m_fAskedPosition = fPosition;
                return m_bHasFrame;
            };
        }
        SGrowingParent(const SGrowingParent&) = delete;
        SGrowingParent& operator=(const SGrowingParent&) = delete;

        CScriptedNode* m_pNode;
        bool m_bGrowing = false;
        SGrowthState m_sState;
        std::function<float(float)> m_fnDelay;
        OxaVec3 m_vecPoint = OxaVec3(1.0f, 2.0f, 3.0f);
        OxaMatrix3 m_matFrame;
        bool m_bHasFrame = true;
        float m_fAskedPosition = -1.0f;
};

class LeafMeshGrowth : public ::testing::Test
{
    protected:
        LeafMeshGrowth()
        {
            m_pParentNode->m_fnLength = [](const CScriptedNode&) { return 4.0f; };
            m_parent.m_matFrame.RotateX(30.0f);
            m_pLeaf = m_rig.AddLeaf(m_pParentNode);
            const int nMesh = m_rig.AddGridMesh({2, 2, 2});
            m_model.m_fResolution = 1.0f;
            m_rig.Build(*m_pLeaf, nMesh);
            m_pLeaf->m_nMeshId = nMesh;
            m_pLeaf->SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
            m_pLeaf->m_fSize = 2.0f;
            m_pLeaf->m_pGrowth = new SLeafGrowthRecord();
            SLeafGrowthRecord& r = Record();
            r.bShown = 1;
            r.fFullSize = 2.0f;
            r.fStartPosition = 0.5f;
            r.fRoll = 0.0f;
            r.matFinalFrame.RotateZ(50.0f);
            r.matFinalFrameInverse = r.matFinalFrame;
            r.matFinalFrameInverse.Invert();

            // Speed and size follow y = x; no speed noise, no wobble, no smoothing, no young turn.
            for (const int nRecord : {int(CLeafMeshNode::eRecordGrowthSpeedScale), 34})
                SetPresetCurve(PresetProfile(m_rig.Curve(nRecord)), {{0, 0, 1, 1, 0}, {1, 1, 1, 1, 0}});
            // The young frame does not blend toward the finished one; the wobble curve is flat at 1.
            SetPresetCurve(PresetProfile(m_rig.Curve(28)), {{0, 0, 1, 0, 0}, {1, 0, 1, 0, 0}});
            SetPresetCurve(PresetProfile(m_rig.Curve(77)), {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}});
            for (const int nRecord : {80, 77, 82, 28, 33})
                SetLeafFloat(*m_pLeaf, nRecord, 0.0f);
            SetLeafInt(*m_pLeaf, 33, 0);
            SetLeafFloat(*m_pLeaf, CLeafMeshNode::eRecordGrowthSpeedScale, 1.0f);
            m_model.m_sTimelineData.m_fLeafRate = 0.01f;
            m_model.m_sTimelineData.m_fBranchRate = 0.1f;
        }
        ~LeafMeshGrowth() override { CNode::DeleteNodeTree(m_pParentNode, true, false); }

        SLeafGrowthRecord& Record() { return *m_pLeaf->m_pGrowth; }
        bool Hidden() const { return m_pLeaf->TestState(CNode::c_uiStateHiddenByGrowth); }
        void Grow(float T)
        {
            m_model.m_sTimelineData.m_fGrowthFrame = T;
            m_pLeaf->ComputeGrowth();
        }
        // The skin's positions, and those of a skin built in growth mode with the frame F at the leaf's present
        // centre and size.
        static std::vector<OxaVec3> Positions(const CSkin& skin)
        {
            std::vector<OxaVec3> vec;
            for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
                vec.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
            return vec;
        }
        std::vector<OxaVec3> BuiltWith(const OxaMatrix3& F)
        {
            SLeafMeshLod sLod;
            m_pLeaf->m_uiLeafFlags |= CLeafMeshNode::c_uiLeafFromGrowthFrame;
            m_pLeaf->BuildLeafSkin(m_pLeaf->m_nMeshId, sLod, F, m_pLeaf->m_vecGroundNormal, OxaVec3(), 0.0f,
                                   m_pLeaf->m_fSeasonTime);
            m_pLeaf->m_uiLeafFlags &= static_cast<uint8_t>(~CLeafMeshNode::c_uiLeafFromGrowthFrame);
            return Positions(sLod.m_cFront);
        }
        void ExpectGrownWith(const OxaMatrix3& F)
        {
            const std::vector<OxaVec3> vecGrown = Positions(m_pLeaf->m_sLod0.m_cFront);
            const std::vector<OxaVec3> vecExpected = BuiltWith(F);
            ASSERT_FALSE(vecGrown.empty());
            ASSERT_EQ(vecGrown.size(), vecExpected.size());
            for (size_t i = 0; i < vecGrown.size(); ++i)
                ExpectNear(vecGrown[i], vecExpected[i], 1e-4f);
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SLeafMeshRig m_rig{m_model};
        CScriptedNode* m_pParentNode = new CScriptedNode("growing parent");
        SGrowingParent m_parent{m_pParentNode};
        CLeafMeshNode* m_pLeaf = nullptr;
};
} // namespace

TEST_F(LeafMeshGrowth, OwnTimingOnAParentThatDoesNotGrow)
{
    // Progress T r / full size, clamped; T <= 0 hides the leaf and empties its skin.
    struct SCase
    {
            float T;
            float fProgress;
            bool bHidden;
    };
    for (const SCase& c : {SCase{-1.0f, 0.0f, true}, SCase{0.0f, 0.0f, true}, SCase{50.0f, 0.25f, false},
                           SCase{150.0f, 0.75f, false}, SCase{400.0f, 1.0f, false}})
    {
        SCOPED_TRACE(c.T);
        Grow(c.T);
        EXPECT_NEAR(Record().fProgress, c.fProgress, 1e-5f);
        EXPECT_EQ(Hidden(), c.bHidden);
        EXPECT_EQ(m_pLeaf->m_sLod0.m_cFront.m_uiNumVertices == 0, c.bHidden);
        if (!c.bHidden)
        {
            EXPECT_NEAR(m_pLeaf->m_fSize, 2.0f * c.fProgress, 1e-5f) << "the size curve y = x";
        }
    }
}

TEST_F(LeafMeshGrowth, TimingStylesOnAGrowingParent)
{
    m_parent.m_bGrowing = true;
    m_parent.m_sState.bHasGrowth = true;
    m_parent.m_sState.fFullSize = 10.0f;
    m_parent.m_sState.fGrownFraction = 0.4f;
    m_parent.m_sState.fStartTime = 5.0f;
    m_parent.m_sState.fSlope = 3.0f;
    m_parent.m_sState.fSpeedScale = 1.0f;

    // "In place": the parent never reaches the attachment length, the leaf stays hidden; at start 10 it grows.
    SetLeafInt(*m_pLeaf, 32, 0);
    Grow(50.0f);
    EXPECT_TRUE(Hidden());
    float fAsked = -1.0f;
    m_parent.m_fnDelay = [&fAsked](float fLength) {
        fAsked = fLength;
        return 10.0f;
    };
    Grow(50.0f);
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(fAsked, 5.0f) << "the parent's full size at the attachment position";
    EXPECT_FLOAT_EQ(Record().fStartTime, 10.0f);
    EXPECT_NEAR(Record().fProgress, 40.0f * 0.01f / 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m_parent.m_fAskedPosition, 0.5f) << "in place: the leaf's own position";

    // "Parent's start and end": the parent's fraction, its start, its duration scaled by the lengths.
    SetLeafInt(*m_pLeaf, 32, 2);
    m_pLeaf->m_fSize = 2.0f;
    Grow(50.0f);
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(Record().fProgress, 0.4f);
    EXPECT_FLOAT_EQ(Record().fStartTime, 5.0f);
    EXPECT_FLOAT_EQ(Record().fGrowthScale, 3.0f * 2.0f / 4.0f);
    EXPECT_EQ(Record().bParentDriven, 1);
    EXPECT_FLOAT_EQ(m_parent.m_fAskedPosition, 0.5f * 0.4f);

    // "Parent" on a parent that does not move: hidden, nothing NaN.
    SetLeafInt(*m_pLeaf, 32, 1);
    m_parent.m_sState.fSpeedScale = 0.0f;
    Grow(50.0f);
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(std::isfinite(Record().fProgress));
    EXPECT_TRUE(std::isfinite(Record().fStartTime));
    m_parent.m_sState.fSpeedScale = 1.0f;
    Grow(500.0f);
    EXPECT_FALSE(Hidden());
    EXPECT_FLOAT_EQ(m_parent.m_fAskedPosition, 0.5f - (1.0f - 0.4f));

    // A hidden parent or one without a grown frame hides the leaf.
    m_pParentNode->SetState(CNode::c_uiStateHiddenByGrowth, true);
    Grow(500.0f);
    EXPECT_TRUE(Hidden());
    m_pParentNode->SetState(CNode::c_uiStateHiddenByGrowth, false);
    m_parent.m_bHasFrame = false;
    Grow(500.0f);
    EXPECT_TRUE(Hidden());
}

TEST_F(LeafMeshGrowth, GrownFrameAndPosition)
{
    // Orientation 0, no blend, no smoothing: F = Y = G at the grown point (an unwelded leaf).
    Grow(100.0f);
    ASSERT_FALSE(Hidden());
    EXPECT_EQ(m_pLeaf->m_vecCentre, m_parent.m_vecPoint);
    ExpectGrownWith(m_parent.m_matFrame);

    // Smoothing 1: the finished frame.
    SetLeafFloat(*m_pLeaf, 82, 1.0f);
    Grow(100.0f);
    ExpectGrownWith(Record().matFinalFrame);
    SetLeafFloat(*m_pLeaf, 82, 0.0f);

    // Unanchored: the roll turns G about its Z axis and there is no quarter turn.
    Record().fRoll = 0.25f;
    Grow(100.0f);
    OxaMatrix3 matRolled = m_parent.m_matFrame;
    matRolled.RotateAboutAxis(OxaVec3(0.0f, 0.0f, 1.0f), 90.0f);
    ExpectGrownWith(matRolled);

    // Anchored: the quarter turn about Y and no roll turn.
    m_pLeaf->m_nAnchorIndex = 0;
    Grow(100.0f);
    const OxaMatrix3& G = m_parent.m_matFrame;
    ExpectGrownWith(OxaMatrix3::FromColumns(G.GetColumn(2) * -1.0f, G.GetColumn(1), G.GetColumn(0)));
}

TEST_F(LeafMeshGrowth, WobbleOnlyAfterTheStartTime)
{
    // "Parent's start and end" keeps g at the parent's fraction whatever the time, so only the wobble differs.
    m_parent.m_bGrowing = true;
    m_parent.m_sState.bHasGrowth = true;
    m_parent.m_sState.fGrownFraction = 0.5f;
    SetLeafInt(*m_pLeaf, 32, 2);
    const auto grownAt = [this](float T, float fStart, float fWobble) {
        m_parent.m_sState.fStartTime = fStart;
        SetLeafFloat(*m_pLeaf, 77, fWobble);
        Grow(T);
        EXPECT_FALSE(Hidden());
        return Positions(m_pLeaf->m_sLod0.m_cFront);
    };
    EXPECT_EQ(grownAt(40.0f, 40.0f, 1.0f), grownAt(40.0f, 40.0f, 0.0f)) << "T at the start time: no wobble";
    EXPECT_NE(grownAt(120.0f, 40.0f, 1.0f), grownAt(120.0f, 40.0f, 0.0f)) << "later the leaf wobbles";
}
