// The model's wind level set-up on a computed sample tree whose spines and wind levels are set by hand: the
// longest path below each level and the games wind weights written from it.
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

namespace
{
// A frond of the given length: a path through it gains nothing.
class CWindLevelFrond : public CScriptedNode
{
    public:
        CWindLevelFrond() : CScriptedNode("frond") {}
        bool IsFrondType() const override { return true; }
        // Far longer than the spines of the set-up, so a path that wrongly counted the frond would
        // stand out at once.
        float GetSkinLength() const override { return 100.0f; }
};

// Replaces the computed rings with a straight two-point spine up Z, so the node's length is
// exactly fLength whatever the recipe grew. The flag is or-ed in to keep the branch's other flags;
// without it the node would not count at its level.
void SetSpine(CBranchNode& node, float fLength, int nWindLevel)
{
    std::vector<SFrameVertex> vecSpine(2);
    vecSpine[1].m_vecPosition = OxaVec3(0.0f, 0.0f, fLength);
    vecSpine[1].m_fDistance = fLength;
    vecSpine[1].m_fT = 1.0f;
    node.m_sSkin.m_vecRings = vecSpine;
    node.m_nWindLevel = nWindLevel;
    node.m_uBranchFlags |= CBranchNode::c_uBranchWindLevelAssigned;
}

// The games wind weight of a branch generator, or null when that record is missing or is no spline
// property; the type is tested before the cast.
CSplineProperty* WeightAmount(CGenerator* pGenerator)
{
    OxaProperty* pProperty = pGenerator->GetPropertyByIndex(eBranchRecordWindGamesWeightAmount);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// One trunk of length 10 on level 1 carrying two branches of lengths 4 and 6 on level 2. The
// expected numbers of the tests all follow from these three lengths.
class WindLevelSetup : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_tree.GetErrors().empty()) << m_tree.GetErrors().front();
            ASSERT_NE(m_tree.ComputeTrunk(), nullptr);
            // Nodes are sorted by their generator; null entries and nodes without a valid position
            // are passed over.
            for (CGenerator* pGenerator : {m_tree.Trunk(), m_tree.Branches()})
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr && pNode->TestState(CNode::c_uiStateValidPosition))
                        (pGenerator == m_tree.Trunk() ? m_vecTrunks : m_vecBranches)
                            .push_back(static_cast<CBranchNode*>(pNode));
            ASSERT_EQ(m_vecTrunks.size(), 1u);
            ASSERT_EQ(m_vecBranches.size(), 2u);
            // Set after the compute, which would otherwise build its own rings over these.
            SetSpine(*m_vecTrunks[0], 10.0f, 1);
            SetSpine(*m_vecBranches[0], 4.0f, 2);
            SetSpine(*m_vecBranches[1], 6.0f, 2);
        }

        // Members are built in this order, so the host is installed before the tree is made and
        // stays until the tree is gone.
        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_tree{SSampleTreeRecipe{"pair", 2, 0, 0}};
        std::vector<CBranchNode*> m_vecTrunks;
        std::vector<CBranchNode*> m_vecBranches;
};
} // namespace

// Level 1 gets the trunk plus its longest branch, 10 + 6 = 16, and level 2 the longest branch
// alone, 6.
TEST_F(WindLevelSetup, PathsAddUpBelowEachLevelAndFrondsAddNothing)
{
    CWindLevelFrond frond;
    frond.SetState(CNode::c_uiStateValidPosition | CNode::c_uiStateHasSkin, true);
    frond.LinkTo(m_vecBranches[0], true);
    // Starting from -1 shows that levels without nodes are written as 0, not left alone.
    float afLengths[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    m_tree.Model().MeasureWindLevelLengths(afLengths);
    EXPECT_FLOAT_EQ(afLengths[0], 16.0f);
    EXPECT_FLOAT_EQ(afLengths[1], 6.0f);
    EXPECT_FLOAT_EQ(afLengths[2], 0.0f);
    EXPECT_FLOAT_EQ(afLengths[3], 0.0f);
    // The second argument is a length already gathered: 1 + 4 = 5, with the frond below adding
    // nothing.
    EXPECT_FLOAT_EQ(CTreeModel::MeasureLongestPath(m_vecBranches[0], 1.0f), 5.0f);
    // The frond lives on the stack and the tree outlives it, so it must be unlinked before the
    // test returns.
    frond.LinkTo(nullptr, true);
}

TEST_F(WindLevelSetup, CurvesFollowTheLengthsWithoutAnOutputArray)
{
    CSplineProperty* pTrunkWeight = WeightAmount(m_tree.Trunk());
    ASSERT_NE(pTrunkWeight, nullptr);
    m_tree.Model().SetupWindLevelCurves(1, nullptr);
    // The weight is 1 / (0.05 x length), here 1 / (0.05 x 16) = 1.25.
    EXPECT_FLOAT_EQ(pTrunkWeight->m_fValue, 1.25f);
    EXPECT_EQ(m_tree.Trunk()->GetPropertyByIndex(eBranchRecordWindGamesWeightStyle)->GetInt(), 1);
    const OxaBezierSpline* pBowed = pTrunkWeight->GetProfileSpline();
    ASSERT_NE(pBowed, nullptr);
    // Read before the next call, which sets the profile anew. Style 0 gives a straight profile,
    // 0.5 at the middle, and style 1 one that departs from it.
    const float fBowed = pBowed->Evaluate(nullptr, 0.5f);
    m_tree.Model().SetupWindLevelCurves(0, nullptr);
    EXPECT_NEAR(pTrunkWeight->GetProfileSpline()->Evaluate(nullptr, 0.5f), 0.5f, 0.01f);
    EXPECT_GT(std::abs(fBowed - 0.5f), 0.01f);
    // Level 2: 1 / (0.05 x 6).
    EXPECT_NEAR(WeightAmount(m_tree.Branches())->m_fValue, 1.0f / 0.3f, 1e-5f);
}

TEST_F(WindLevelSetup, AHiddenGeneratorIsNeitherMeasuredNorSet)
{
    CSplineProperty* pBranchWeight = WeightAmount(m_tree.Branches());
    ASSERT_NE(pBranchWeight, nullptr);
    const float fBefore = pBranchWeight->m_fValue;
    m_tree.Branches()->SetHidden(true);
    float afLengths[4] = {};
    m_tree.Model().SetupWindLevelCurves(1, afLengths);
    // With the branches hidden the trunk's path is its own 10, so its weight becomes 1 / (0.05 x
    // 10) = 2, while the branches' weight keeps its old value.
    EXPECT_FLOAT_EQ(afLengths[0], 10.0f);
    EXPECT_FLOAT_EQ(afLengths[1], 0.0f);
    EXPECT_FLOAT_EQ(pBranchWeight->m_fValue, fBefore);
    EXPECT_FLOAT_EQ(WeightAmount(m_tree.Trunk())->m_fValue, 2.0f);
}

TEST_F(WindLevelSetup, OnlyANodeWithALevelOfItsOwnCountsAtThatLevel)
{
    // The second branch keeps the level it built on but wrote no level block of its own.
    m_vecBranches[1]->m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchWindLevelAssigned);
    float afLengths[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    m_tree.Model().MeasureWindLevelLengths(afLengths);
    // The unflagged branch still lengthens the trunk's path, 10 + 6, but level 2 now sees only the
    // first branch, 4.
    EXPECT_FLOAT_EQ(afLengths[0], 16.0f);
    EXPECT_FLOAT_EQ(afLengths[1], 4.0f);
}
