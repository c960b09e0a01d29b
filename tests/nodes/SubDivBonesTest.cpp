// The SubDiv node's physics bones through the model's bone hierarchy: the chain along the frames, the length
// scalar, the nodes that make none and pass their bone on, the bone a child hangs from, and the weight and radius
// of a stretch without radius.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A Cage generator with one SubDiv node of length 10 and, on it, one SubDiv child at 0.9 of its length.
struct SBoneTree
{
        SBoneTree() : m_kit({"bones", 0, 0, 0})
        {
            m_sysApp.m_nWindType = 7;
            CTreeModel& model = m_kit.Model();
            m_pCages = m_kit.AddChildGenerator("Cage", model.m_pRootNode->GetGenerator(), 1, 0);
            m_pNodes = m_kit.AddChildGenerator("SubDiv", m_pCages, 2, 1);
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Spine:Length", 10.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Spine:Perturbance:Enabled", 0.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Segments:Length Style", 1.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Segments:Absolute length", 12.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Physics:Bones", 3.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Physics:Bone style", 0.0f));
            EXPECT_TRUE(m_kit.Set(m_pNodes, "Physics:Length scalar", 1.0f));
            for (const char* szName : {"Physics:Bones", "Segments:Absolute length"})
            {
                auto* pCurve = dynamic_cast<CSplineProperty*>(m_pNodes->FindProperty(szName));
                EXPECT_NE(pCurve, nullptr);
                if (pCurve == nullptr)
                    continue;
                pCurve->AllocateProfileSpline();
                pCurve->GetProfileSpline()->SetPreset(1);
            }
            m_pChildren = m_kit.AddChildGenerator("SubDiv", m_pNodes, 3, 1);
            EXPECT_TRUE(m_kit.Set(m_pChildren, "Generation:First", 0.9f));
            EXPECT_TRUE(m_kit.Set(m_pChildren, "Generation:Last", 0.9f));
            EXPECT_TRUE(m_kit.Set(m_pChildren, "Physics:Bones", 0.0f));
            EXPECT_TRUE(m_kit.GetErrors().empty());
        }
        CSubDivNode* Node() const { return CSampleTreeKit::OnlyNode<CSubDivNode>(m_pNodes); }
        CSubDivNode* Child() const { return CSampleTreeKit::OnlyNode<CSubDivNode>(m_pChildren); }
        // The bone record of the model with this ID.
        const SBone* ModelBone(int32_t nId)
        {
            for (const std::unique_ptr<SBone>& pBone : m_kit.Model().m_vecBones)
                if (pBone != nullptr && pBone->m_nID == nId)
                    return pBone.get();
            return nullptr;
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit;
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pNodes = nullptr;
        CGenerator* m_pChildren = nullptr;
};
} // namespace

TEST(SubDivBones, AChainOfBonesAlongTheFrames)
{
    SBoneTree tree;
    tree.m_kit.Model().Compute();
    CSubDivNode* pNode = tree.Node();
    ASSERT_NE(pNode, nullptr);
    ASSERT_TRUE(pNode->TestState(CNode::c_uiStateValidPosition));
    const size_t nFrames = pNode->m_vecFrames.size();
    ASSERT_GE(nFrames, 10u);
    tree.m_kit.Model().BuildBoneHierarchy();
    const std::vector<SBone>& vecBones = pNode->m_vecBones;
    ASSERT_EQ(vecBones.size(), 3u);
    // Consecutive IDs, each bone hung from the one before; the first from the bone the node was given.
    const SBone* pFirst = tree.ModelBone(vecBones[0].m_nID);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(tree.ModelBone(vecBones[0].m_nParentID) != nullptr, true);
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(vecBones[i].m_nID, vecBones[i - 1].m_nID + 1);
        EXPECT_EQ(vecBones[i].m_nParentID, vecBones[i - 1].m_nID);
    }
    // About a third of the frames each, from the start to the tip, end to start.
    EXPECT_EQ(vecBones[0].m_vecStart, pNode->m_vecFrames.front().m_vecPosition);
    EXPECT_EQ(vecBones[2].m_vecEnd, pNode->m_vecFrames.back().m_vecPosition);
    for (size_t i = 0; i < 3; ++i)
    {
        const float fLength = (vecBones[i].m_vecEnd - vecBones[i].m_vecStart).Length();
        EXPECT_NEAR(fLength, pNode->m_fCageLength / 3.0f, pNode->m_fCageLength / static_cast<float>(nFrames - 1) + 1e-3f)
            << i;
        if (i > 0)
        {
            EXPECT_EQ(vecBones[i].m_vecStart, vecBones[i - 1].m_vecEnd);
        }
        EXPECT_GT(vecBones[i].m_fWeight, 0.0001f);
        EXPECT_FALSE(vecBones[i].m_bBreakable);
    }
    // The child at 0.9 hangs from the last bone, and so does its answer to GetBoneAt; at t = 0 the node answers
    // its parent's bone at its start.
    CSubDivNode* pChild = tree.Child();
    ASSERT_NE(pChild, nullptr);
    EXPECT_TRUE(pChild->m_vecBones.empty());
    EXPECT_EQ(pNode->GetBoneAt(0, 0.95f, 0.0f), vecBones[2].m_nID);
    EXPECT_EQ(pNode->GetBoneAt(0, 0.5f, 0.0f), vecBones[1].m_nID);
    EXPECT_EQ(pNode->GetBoneAt(0, 0.0f, 0.0f), pNode->CNode::GetBoneAt(0, 0.0f, 0.0f));
    const SBone* pLast = tree.ModelBone(vecBones[2].m_nID);
    ASSERT_NE(pLast, nullptr);
    ASSERT_EQ(pLast->m_vecChildren.size(), 0u); // the child makes no bone of its own
}

TEST(SubDivBones, LengthScalarHiddenNodesAndEmptyCages)
{
    SBoneTree tree;
    ASSERT_TRUE(tree.m_kit.Set(tree.m_pNodes, "Physics:Length scalar", 0.5f));
    ASSERT_TRUE(tree.m_kit.Set(tree.m_pChildren, "Physics:Bones", 1.0f));
    tree.m_kit.Model().Compute();
    tree.m_kit.Model().BuildBoneHierarchy();
    CSubDivNode* pNode = tree.Node();
    CSubDivNode* pChild = tree.Child();
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pChild, nullptr);
    ASSERT_EQ(pNode->m_vecBones.size(), 3u);
    // Only the first half is covered; the child beyond it hangs from the last bone.
    for (const SBone& sBone : pNode->m_vecBones)
        EXPECT_LE(sBone.m_fStartParameter, 0.5f);
    const float fHalf = 0.5f * pNode->m_fCageLength;
    EXPECT_LT((pNode->m_vecBones.back().m_vecEnd - pNode->m_vecFrames.front().m_vecPosition).Length(),
              fHalf + pNode->m_fCageLength / static_cast<float>(pNode->m_vecFrames.size() - 1) + 1e-3f);
    ASSERT_FALSE(pChild->m_vecBones.empty());
    EXPECT_EQ(pChild->m_vecBones.front().m_nParentID, pNode->m_vecBones.back().m_nID);

    // A zero-radius stretch: weight 0.0001, radius 0.05 x the cage length times the radius scalar.
    for (SFrameVertex& sFrame : pNode->m_vecFrames)
        sFrame.m_fRadius = 0.0f;
    tree.m_kit.Model().BuildBoneHierarchy();
    ASSERT_EQ(pNode->m_vecBones.size(), 3u);
    for (const SBone& sBone : pNode->m_vecBones)
    {
        EXPECT_FLOAT_EQ(sBone.m_fWeight, 0.0001f);
        EXPECT_NEAR(sBone.m_fRadius, 0.05f * pNode->m_fCageLength, 1e-5f);
    }

    // No cage polygons, bones 0 or a hidden node: no bones, and the child gets the node's own bone.
    // (A hidden node's child is hidden with it and makes none either.)
    const auto expectPassedOn = [&](const char* szWhat) {
        SCOPED_TRACE(szWhat);
        tree.m_kit.Model().BuildBoneHierarchy();
        EXPECT_TRUE(pNode->m_vecBones.empty());
        if (!pChild->IsShownWithAncestors(false))
            return;
        ASSERT_FALSE(pChild->m_vecBones.empty());
        EXPECT_EQ(pChild->m_vecBones.front().m_nParentID, 0);
    };
    std::vector<SCagePolygon> vecPolygons;
    vecPolygons.swap(pNode->m_vecCagePolygons);
    expectPassedOn("no cage polygons");
    vecPolygons.swap(pNode->m_vecCagePolygons);
    pNode->m_pPropertyValues[eSubDivRecordPhysicsBones].nValue = 0;
    expectPassedOn("bones 0");
    pNode->m_pPropertyValues[eSubDivRecordPhysicsBones].nValue = 3;
    pNode->SetHidden(true);
    expectPassedOn("hidden");
}

TEST(SubDivBones, TheBoneStyleSetsTheCount)
{
    // Absolute: "Physics:Bones" itself; Relative: the whole part of 0.5 + 0.04 x bones x length over the size
    // scalar (one bone per 25 unscaled units at 1).
    struct SCase
    {
            float fStyle;
            float fBones;
            float fLength;
            float fSizeScalar;
            size_t nCount;
    };
    for (const SCase& c : {SCase{0.0f, 3.0f, 10.0f, 1.0f, 3}, SCase{1.0f, 1.0f, 100.0f, 1.0f, 4},
                           SCase{1.0f, 3.0f, 10.0f, 1.0f, 1}, SCase{1.0f, 10.0f, 10.0f, 1.0f, 4},
                           SCase{1.0f, 1.0f, 10.0f, 1.0f, 0}, SCase{1.0f, 1.0f, 100.0f, 2.0f, 2}})
    {
        SCOPED_TRACE(c.fStyle * 1000.0f + c.fBones * 10.0f + c.fLength);
        SBoneTree tree;
        ASSERT_TRUE(tree.m_kit.Set(tree.m_pNodes, "Spine:Length", c.fLength));
        ASSERT_TRUE(tree.m_kit.Set(tree.m_pNodes, "Physics:Bone style", c.fStyle));
        ASSERT_TRUE(tree.m_kit.Set(tree.m_pNodes, "Physics:Bones", c.fBones));
        tree.m_kit.Model().Compute();
        CSubDivNode* pNode = tree.Node();
        ASSERT_NE(pNode, nullptr);
        ASSERT_NEAR(pNode->m_fLength, c.fLength, 1e-3f);
        // The spine as it stands, read in units of another size.
        pNode->m_fLocalSizeScalar = c.fSizeScalar;
        ASSERT_EQ(pNode->GetEffectiveSizeScalar(), c.fSizeScalar);
        tree.m_kit.Model().BuildBoneHierarchy();
        EXPECT_EQ(pNode->m_vecBones.size(), c.nCount);
    }
}

TEST(SubDivBones, AChildAtABonesStartHangsFromThatBone)
{
    // The child starts at 0, where the first bone starts.
    SBoneTree tree;
    ASSERT_TRUE(tree.m_kit.Set(tree.m_pChildren, "Generation:First", 0.0f));
    ASSERT_TRUE(tree.m_kit.Set(tree.m_pChildren, "Generation:Last", 0.0f));
    ASSERT_TRUE(tree.m_kit.Set(tree.m_pChildren, "Physics:Bones", 1.0f));
    tree.m_kit.Model().Compute();
    tree.m_kit.Model().BuildBoneHierarchy();
    CSubDivNode* pNode = tree.Node();
    CSubDivNode* pChild = tree.Child();
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pChild, nullptr);
    ASSERT_EQ(pNode->m_vecBones.size(), 3u);
    ASSERT_EQ(pChild->GetClampedStartPercent(), pNode->m_vecBones.front().m_fStartParameter);
    ASSERT_FALSE(pChild->m_vecBones.empty());
    EXPECT_EQ(pChild->m_vecBones.front().m_nParentID, pNode->m_vecBones.front().m_nID);
}

TEST(SubDivBones, ASunkStartShiftsTheBonesLikeTheFrameQuery)
{
    // Frame 0 turned away from frame 1: the bones move back along frame 1's direction by the sink, where the frame
    // query puts the node's start.
    SBoneTree tree;
    tree.m_kit.Model().Compute();
    CSubDivNode* pNode = tree.Node();
    ASSERT_NE(pNode, nullptr);
    ASSERT_GE(pNode->m_vecFrames.size(), 2u);
    pNode->m_vecFrames[0].m_vecAxisC = pNode->m_vecFrames[0].m_vecAxisA;
    pNode->m_fSink = 0.5f;
    tree.m_kit.Model().BuildBoneHierarchy();
    ASSERT_EQ(pNode->m_vecBones.size(), 3u);
    const OxaVec3 o = pNode->m_vecFrames[1].m_vecAxisC * 0.5f;
    EXPECT_LT((pNode->m_vecBones[0].m_vecStart - (pNode->m_vecFrames[0].m_vecPosition - o)).Length(), 1e-5f);
    EXPECT_LT((pNode->m_vecBones[2].m_vecEnd - (pNode->m_vecFrames.back().m_vecPosition - o)).Length(), 1e-5f);
    OxaVec3 vecStart;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    ASSERT_TRUE(pNode->EvaluateFrame(-1, vecStart, matFrame, matAttach, fDistance, 0.0f, 0.0f, fRadius, nullptr, 0,
                                     nullptr, 0));
    EXPECT_LT((pNode->m_vecBones[0].m_vecStart - vecStart).Length(), 1e-5f);
}
