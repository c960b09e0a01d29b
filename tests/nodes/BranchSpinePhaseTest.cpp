// The placement phase of a branch: welding, the start roll, shells and the growth record, empty and failed
// branches, extensions and the subdivision attachment.
#include "BranchNodeFixture.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/SubDAttachment.h"

#include <cfloat>
#include <cmath>

namespace
{
using namespace BranchProperty;

// Parents of the kinds the spine phase tells apart.
class CSpinePhaseParent : public CScriptedNode
{
    public:
        bool IsAreaType() const override { return m_bArea; }
        bool IsBranchMeshType() const override { return m_bBranchMesh; }
        // Keeps the weld point the child handed to the frame query.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override
        {
            m_pHandedWeldPoint = pWeldPoint;
            return CScriptedNode::EvaluateFrame(nAnchorIndex, vecPos, matFrame, matAttachFrame, fDistance,
                                                fStartPercent, fAngle, fAttachRadius, pWeldPoint, uiSiblingIndex,
                                                pGenerator, nMode);
        }
        bool m_bArea = false;
        bool m_bBranchMesh = false;
        SWeldPoint* m_pHandedWeldPoint = nullptr;
};

// A subdivision branch parent that answers every child's attachment with one code.
class CSpinePhaseSubDParent : public CBranchNode
{
    public:
        bool IsSubDSkin() const override { return true; }
        int ComputeSubDAttachment(OxaVec3&, float&, float&, const OxaMatrix3&, SubDAttachment&, float, float, float,
                                  float, bool) override
        {
            return m_nCode;
        }
        int m_nCode = 0;
};

class BranchSpinePhase : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_parentNode.SetGenerator(&m_parentGenerator);
            m_parentNode.SetState(CNode::c_uiStateValidPosition, true);
            m_parentNode.m_fnLength = [](const CScriptedNode&) { return 4.0f; };
            m_branch.LinkTo(&m_parentNode, true);
            m_branch.m_nPlacementMarker = 0;
            SetFloat(eSpineLengthAbsolute, 2.0f);
            SetFloat(eSkinRadiusAbsolute, 0.1f);
        }
        void TearDown() override { m_branch.LinkTo(&m_parent, true); }
        bool Welding() const { return (m_branch.m_uPassFlags & CBranchNode::c_uPassWelding) != 0; }

        CSpinePhaseParent m_parentNode;
};

void ExpectSpinePhaseAxis(const OxaVec3& a, const OxaVec3& b, const char* szWhat)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << szWhat;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << szWhat;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << szWhat;
}
} // namespace

TEST_F(BranchSpinePhase, WeldingFollowsTheSwitchTheAllowanceAndTheResolution)
{
    struct SCase
    {
            const char* szName;
            float fResolution;
            float fAllow;
            int nSkinType;
            bool bMeshParent;
            bool bWelding;
    };
    const SCase aCases[] = {
        {"full resolution never welds", 1.0f, 1.0f, 0, false, false},
        {"just below follows the properties", 0.999f, 1.0f, 0, false, true},
        {"an allowance of exactly 0.5 does not", 0.5f, 0.5f, 0, false, false},
        {"spine only on a branch mesh does not", 0.5f, 1.0f, 3, true, false},
        {"spine only elsewhere does", 0.5f, 1.0f, 3, false, true},
    };
    SetInt(eSkinWeldingEnabled, 1);
    // The scripted parent has no skin to weld to: an edit keeps the node when its weld fails.
    AddEdit(eSkinRadiusAbsolute);
    for (const SCase& sCase : aCases)
    {
        m_model.m_fResolution = sCase.fResolution;
        SetFloat(eSkinWeldingAllow, sCase.fAllow);
        SetInt(eSkinType, sCase.nSkinType);
        m_parentNode.m_bBranchMesh = sCase.bMeshParent;
        EXPECT_TRUE(m_branch.ComputePlacement()) << sCase.szName;
        EXPECT_EQ(Welding(), sCase.bWelding) << sCase.szName;
        // Only a welding branch hands its weld point to the parent's frame query.
        EXPECT_EQ(m_parentNode.m_pHandedWeldPoint, sCase.bWelding ? m_branch.m_pWeldPoint : nullptr) << sCase.szName;
    }
    SetInt(eSkinWeldingEnabled, 0);
    m_model.m_fResolution = 0.5f;
    SetFloat(eSkinWeldingAllow, 1.0f);
    SetInt(eSkinType, 0);
    m_branch.ComputePlacement();
    EXPECT_FALSE(Welding());
    EXPECT_EQ(m_parentNode.m_pHandedWeldPoint, nullptr);
}

TEST_F(BranchSpinePhase, StartRollTurnsAboutTheThirdAxisOnARootAndTheSecondOnABranch)
{
    SetFloat(eSpineStartRoll, 1.0f); // a quarter turn
    m_parentNode.m_bArea = true;
    ASSERT_TRUE(m_branch.ComputePlacement());
    ExpectSpinePhaseAxis(m_branch.m_matFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f), "third axis kept");
    ExpectSpinePhaseAxis(m_branch.m_matAttachFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f), "base third axis");
    EXPECT_NEAR(std::fabs(m_branch.m_matFrame.GetColumn(0).y), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m_branch.m_matAttachFrame.GetColumn(0).y), 1.0f, 1e-5f);

    m_parentNode.m_bArea = false;
    ASSERT_TRUE(m_branch.ComputePlacement());
    ExpectSpinePhaseAxis(m_branch.m_matFrame.GetColumn(1), OxaVec3(0.0f, 1.0f, 0.0f), "second axis kept");
    ExpectSpinePhaseAxis(m_branch.m_matAttachFrame.GetColumn(1), OxaVec3(0.0f, 1.0f, 0.0f), "base second axis");
    EXPECT_NEAR(std::fabs(m_branch.m_matFrame.GetColumn(0).z), 1.0f, 1e-5f);
}

TEST_F(BranchSpinePhase, PlacedBranchGetsItsRadiusSpineAndBounds)
{
    ASSERT_TRUE(m_branch.ComputePlacement());
    EXPECT_FLOAT_EQ(m_branch.m_fStartRadius, 0.1f);
    ASSERT_GE(m_branch.m_vecSpine.size(), 2u);
    EXPECT_FLOAT_EQ(m_branch.GetLength(), 2.0f);
    EXPECT_LE(m_branch.GetBoundingBox().m_vecMin.z, m_branch.GetBoundingBox().m_vecMax.z);
    EXPECT_EQ(m_branch.m_fGrownFraction, 1.0f);
}

TEST_F(BranchSpinePhase, ShellKeepsItsStateButFollowsTheTimelineSwitch)
{
    ASSERT_TRUE(m_branch.ComputePlacement());
    const size_t nSpine = m_branch.m_vecSpine.size();
    const OxaBox box = m_branch.GetBoundingBox();
    m_branch.m_nMaterialId = 12;
    SetInt(eDecoratorEnabled, 1);
    m_model.m_sTimelineData.m_bGrowth = true;
    m_branch.ComputePlacement();
    ASSERT_NE(m_branch.m_pGrowth, nullptr);
    // A fresh growth record: four identity frames, angle 1, the rest 0.
    EXPECT_EQ(m_branch.m_pGrowth->m_fAngle, 1.0f);
    EXPECT_EQ(m_branch.m_pGrowth->m_fGrownFraction, 0.0f);
    EXPECT_EQ(m_branch.m_pGrowth->m_matJoint.GetColumn(0), OxaVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_branch.m_vecSpine.size(), nSpine);
    EXPECT_EQ(m_branch.GetBoundingBox().m_vecMin, box.m_vecMin);
    EXPECT_EQ(m_branch.m_nMaterialId, 12);
    m_model.m_sTimelineData.m_bGrowth = false;
    m_branch.ComputePlacement();
    EXPECT_EQ(m_branch.m_pGrowth, nullptr);
}

TEST_F(BranchSpinePhase, GrowthRecordTakesThePlacement)
{
    m_model.m_sTimelineData.m_bGrowth = true;
    m_branch.m_fAbsoluteStartPercent = 0.4f;
    ASSERT_TRUE(m_branch.ComputePlacement());
    ASSERT_NE(m_branch.m_pGrowth, nullptr);
    EXPECT_FLOAT_EQ(m_branch.m_pGrowth->m_fAttachment, 0.4f);
    EXPECT_EQ(m_branch.m_pGrowth->m_vecStart, m_branch.m_vecPos);
}

TEST_F(BranchSpinePhase, CulledBranchEmptiesWithoutTouchingBoundsAndFailedPlacementLeavesTheEmptyBox)
{
    ASSERT_TRUE(m_branch.ComputePlacement());
    m_branch.m_sSkin.m_vecRings = m_branch.m_vecSpine;
    const OxaBox box = m_branch.GetBoundingBox();
    m_branch.SetState(CNode::c_uiStateCulled, true);
    EXPECT_FALSE(m_branch.ComputePlacement());
    EXPECT_TRUE(m_branch.m_sSkin.m_vecRings.empty());
    EXPECT_EQ(m_branch.GetBoundingBox().m_vecMax, box.m_vecMax);
    m_branch.SetState(CNode::c_uiStateCulled, false);

    m_parentNode.m_fnLength = [](const CScriptedNode&) { return 0.0f; };
    EXPECT_FALSE(m_branch.ComputePlacement());
    EXPECT_EQ(m_branch.GetBoundingBox().m_vecMin.x, FLT_MAX);
    EXPECT_EQ(m_branch.GetBoundingBox().m_vecMax.x, -FLT_MAX);
    EXPECT_FALSE(m_branch.TestState(CNode::c_uiStateValidPosition));
    EXPECT_EQ(m_branch.m_fSpineLength, 0.0f);
}

TEST_F(BranchSpinePhase, ExtensionOfASpineEndingInAPointStaysAsItWas)
{
    ASSERT_TRUE(m_branch.ComputePlacement());
    const size_t nSpine = m_branch.m_vecSpine.size();
    const OxaBox box = m_branch.GetBoundingBox();
    m_branch.SetState(CNode::c_uiStateEndPlacement, true);
    SFrameVertex sEnd;
    sEnd.m_fRadius = 0.0f;
    m_parentNode.m_mapRingLists[0] = {SFrameVertex(), sEnd};
    EXPECT_FALSE(m_branch.ComputePlacement());
    EXPECT_EQ(m_branch.m_vecSpine.size(), nSpine);
    EXPECT_EQ(m_branch.GetBoundingBox().m_vecMax, box.m_vecMax);

    // With a radius it continues from the parent's end.
    sEnd.m_fRadius = 0.2f;
    sEnd.m_vecPosition = OxaVec3(0.0f, 0.0f, 3.0f);
    m_parentNode.m_mapRingLists[0] = {SFrameVertex(), sEnd};
    m_branch.ComputePlacement();
    EXPECT_EQ(m_branch.m_vecPos, OxaVec3(0.0f, 0.0f, 3.0f));
    m_branch.SetState(CNode::c_uiStateEndPlacement, false);
}

TEST_F(BranchSpinePhase, SubDSpreadsWidenOnTheSideTheBranchLeansTo)
{
    SetInt(eSkinType, 1);
    SetFloat(eSkinSubDUpperSpread, 2.0f);
    SetFloat(eSkinSubDLowerSpread, 2.0f);
    struct SCase
    {
            float fStartAngle; // fraction of a half turn
            float fUpper;
            float fLower;
    };
    for (const SCase& sCase : {SCase{0.5f, 1.0f, 1.0f}, SCase{0.25f, 1.0f, 3.0f}, SCase{0.75f, 3.0f, 1.0f}})
    {
        SetFloat(eSpineStartAngle, sCase.fStartAngle);
        m_branch.ComputePlacement();
        ASSERT_NE(m_branch.m_pSubDAttachment, nullptr);
        EXPECT_FLOAT_EQ(m_branch.m_pSubDAttachment->m_fUpperSpread, sCase.fUpper) << sCase.fStartAngle;
        EXPECT_FLOAT_EQ(m_branch.m_pSubDAttachment->m_fLowerSpread, sCase.fLower) << sCase.fStartAngle;
    }
    // On a parent without a subdivision skin the branch stands even below its minimum radius.
    SetFloat(eSkinRadiusClampMin, 5.0f);
    m_branch.m_fAttachRadius = 0.1f;
    EXPECT_TRUE(m_branch.ComputePlacement());
}

TEST_F(BranchSpinePhase, SubDParentFailuresAreReportedByTheChild)
{
    CSpinePhaseSubDParent parent;
    parent.SetGenerator(&m_parentGenerator);
    parent.SetState(CNode::c_uiStateValidPosition, true);
    SFrameVertex a;
    SFrameVertex b;
    b.m_vecPosition = OxaVec3(0.0f, 0.0f, 2.0f);
    b.m_fT = 1.0f;
    b.m_fDistance = 2.0f;
    a.m_fRadius = b.m_fRadius = 1.0f;
    parent.m_sSkin.m_vecRings = {a, b};
    parent.m_fReportedLength = 2.0f;
    m_branch.LinkTo(&parent, true);
    SetInt(eSkinType, 1);
    // 0 attaches and grows a spine; every other code fails: no place, no spine (not even the one of the
    // computation before), the record marked failed; 1 to 3 say why, 4 is silent.
    for (const int nCode : {0, 1, 2, 3, 4, 0})
    {
        SCOPED_TRACE(nCode);
        parent.m_nCode = nCode;
        const bool bPlaced = nCode == 0;
        EXPECT_EQ(m_branch.ComputePlacement(), bPlaced);
        ASSERT_NE(m_branch.m_pSubDAttachment, nullptr);
        EXPECT_EQ(m_branch.m_pSubDAttachment->HasFailed(), !bPlaced); // the record is reset for each computation
        EXPECT_EQ(m_branch.TestState(CNode::c_uiStateValidPosition), bPlaced);
        EXPECT_EQ(m_branch.m_vecSpine.empty(), !bPlaced);
    }
    EXPECT_EQ(ReportedMessages(), (std::vector<int32_t>{13, 14, 15}));
    m_branch.LinkTo(&m_parentNode, true);
}
