// Decorator skins: sleeves copied from the parent's skin up to "Decorator:Position" and widened by
// "Decorator:Scale", on the trunk and on welded branches of a computed tree, and the parents that give none.
#include "BranchNodeFixture.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

namespace
{
// A tree of a trunk and three welded branches, a decorator on the trunk and one on every branch.
struct SDecoratedTree
{
        explicit SDecoratedTree(float fPosition, float fScale) : m_tree({"decorated", 3, 0, 0})
        {
            m_tree.Model().m_fResolution = 0.5f;
            m_tree.Set(m_tree.Branches(), "Skin:Welding:Enabled", 1.0f);
            m_pOnTrunk = m_tree.AddChildGenerator("Branch", m_tree.Trunk(), 2, 1);
            m_pOnBranches = m_tree.AddChildGenerator("Branch", m_tree.Branches(), 3, 1);
            for (CGenerator* pGenerator : {m_pOnTrunk, m_pOnBranches})
            {
                m_tree.Set(pGenerator, "Decorator:Enabled", 1.0f);
                m_tree.Set(pGenerator, "Decorator:Position", fPosition);
                m_tree.Set(pGenerator, "Decorator:Scale", fScale);
                // A flat widening profile: every ring widens by the scale itself.
                if (auto* pCurve = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty("Decorator:Scale")))
                    pCurve->GetProfileSpline()->SetPreset(1);
                else
                    ADD_FAILURE() << "no Decorator:Scale curve";
            }
            m_tree.ComputeSynchronously();
        }
        CBranchNode* Trunk() const { return dynamic_cast<CBranchNode*>(m_tree.Trunk()->m_vecNodes.front()); }
        std::vector<CBranchNode*> Nodes(CGenerator* pGenerator) const
        {
            return CSampleTreeKit::BranchNodes(*pGenerator);
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_tree;
        CGenerator* m_pOnTrunk = nullptr;
        CGenerator* m_pOnBranches = nullptr;
};

float DistanceToSkin(CSkin& skin, const OxaVec3& p)
{
    OxaVec3 vecClosest;
    float fDistance = 0.0f;
    skin.FindClosestSurfacePoint(p, vecClosest, fDistance, true);
    return fDistance;
}
} // namespace

TEST(BranchDecorator, WholeChainAtScaleOneLiesOnTheParentAndTheFirstRingOnTheGrandparent)
{
    SDecoratedTree decorated(1.0f, 1.0f);
    ASSERT_TRUE(decorated.m_tree.GetErrors().empty()) << decorated.m_tree.GetErrors().front();
    CBranchNode* pTrunk = decorated.Trunk();
    ASSERT_NE(pTrunk, nullptr);
    const std::vector<CBranchNode*> vecOnTrunk = decorated.Nodes(decorated.m_pOnTrunk);
    ASSERT_EQ(vecOnTrunk.size(), 1u);
    CBranchNode& sleeve = *vecOnTrunk.front();
    ASSERT_TRUE(sleeve.TestState(CNode::c_uiStateValidPosition));
    ASSERT_TRUE(sleeve.TestState(CNode::c_uiStateHasSkin));
    // The whole ring chain, vertex for vertex on the trunk.
    ASSERT_EQ(sleeve.m_sSkin.m_vecRings.size(), pTrunk->m_sSkin.m_vecRings.size());
    const CSkin& skin = sleeve.m_sSkin.m_cSkin;
    ASSERT_EQ(skin.m_uiNumVertices, pTrunk->m_sSkin.m_cSkin.m_uiNumVertices);
    // (The first ring of a sleeve on a welded parent goes back onto the grandparent, the ground here.)
    const bool bTrunkWelded = (pTrunk->m_uBranchFlags & CBranchNode::c_uBranchWeldRing) != 0;
    const uint32_t uiFirst =
        bTrunkWelded ? static_cast<uint32_t>(sleeve.m_sSkin.m_vecRings.front().m_nVertexCount) : 0u;
    for (uint32_t i = uiFirst; i < skin.m_uiNumVertices; ++i)
        ASSERT_LT(
            (skin.m_pVertices[i].in_vPosition.GetXYZ() - pTrunk->m_sSkin.m_cSkin.m_pVertices[i].in_vPosition.GetXYZ())
                .Length(),
            1e-5f)
            << i;
    EXPECT_GT(skin.m_uiNumIndices, 0u);
    EXPECT_NEAR(sleeve.m_fSpineLength, pTrunk->m_sSkin.m_vecRings.back().m_fDistance, 1e-5f);

    // On the welded branches the first ring sits on the trunk.
    size_t nChecked = 0;
    for (CBranchNode* pSleeve : decorated.Nodes(decorated.m_pOnBranches))
    {
        auto* pParent = dynamic_cast<CBranchNode*>(pSleeve->GetParentNode());
        ASSERT_NE(pParent, nullptr);
        if (!pSleeve->TestState(CNode::c_uiStateHasSkin) ||
            (pParent->m_uBranchFlags & CBranchNode::c_uBranchWeldRing) == 0)
            continue;
        ++nChecked;
        const SFrameVertex& sFirst = pSleeve->m_sSkin.m_vecRings.front();
        for (int k = 0; k < sFirst.m_nVertexCount; ++k)
            EXPECT_LT(
                DistanceToSkin(pTrunk->m_sSkin.m_cSkin,
                               pSleeve->m_sSkin.m_cSkin.m_pVertices[sFirst.m_nFirstVertex + k].in_vPosition.GetXYZ()),
                1e-4f * pTrunk->m_fStartRadius);
    }
    EXPECT_GT(nChecked, 0u);
}

TEST(BranchDecorator, ScaleWidensAboutTheRingCentresAndPositionZeroGivesNone)
{
    SDecoratedTree decorated(0.5f, 1.5f);
    CBranchNode* pTrunk = decorated.Trunk();
    CBranchNode& sleeve = *decorated.Nodes(decorated.m_pOnTrunk).front();
    ASSERT_TRUE(sleeve.TestState(CNode::c_uiStateHasSkin));
    const std::vector<SFrameVertex>& vecRings = sleeve.m_sSkin.m_vecRings;
    ASSERT_GE(vecRings.size(), 2u);
    EXPECT_LT(vecRings.size(), pTrunk->m_sSkin.m_vecRings.size());
    EXPECT_GT(sleeve.m_fMaxRadius, 0.0f);
    // Every vertex lies outside the trunk's surface, pushed out from its ring's centre to the scale times the
    // trunk vertex's own distance (the base ring goes back onto the ground; the last, partial ring lies
    // between two of the trunk's).
    const CSkin& skin = sleeve.m_sSkin.m_cSkin;
    const CSkin& trunk = pTrunk->m_sSkin.m_cSkin;
    for (const SFrameVertex& sRing : vecRings)
        for (int k = 0; k < sRing.m_nVertexCount && &sRing != vecRings.data() && &sRing != &vecRings.back(); ++k)
        {
            const int i = sRing.m_nFirstVertex + k;
            const OxaVec3 c = pTrunk->m_sSkin.m_vecRings.at(&sRing - vecRings.data()).m_vecPosition;
            const float fSleeve = (skin.m_pVertices[i].in_vPosition.GetXYZ() - c).Length();
            const float fTrunk = (trunk.m_pVertices[i].in_vPosition.GetXYZ() - c).Length();
            EXPECT_NEAR(fSleeve, 1.5f * fTrunk, 1e-4f);
        }

    // Position 0 covers no blend vertices: the record empties and the sleeve has no skin.
    SDecoratedTree none(0.0f, 1.0f);
    CBranchNode& empty = *none.Nodes(none.m_pOnTrunk).front();
    EXPECT_FALSE(empty.TestState(CNode::c_uiStateHasSkin));
    EXPECT_EQ(empty.m_sSkin.m_cSkin.m_uiNumVertices, 0u);
}

class BranchDecoratorParents : public BranchNodeFixture
{
};

TEST_F(BranchDecoratorParents, ParentWithoutRingsReportsAndAFailedAttachmentLeavesTheSkins)
{
    SetInt(BranchProperty::eDecoratorEnabled, 1);
    m_branch.ComputeDecoratorSkin(m_branch.m_sSkin, 0);
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{32});
    EXPECT_FALSE(m_branch.TestState(CNode::c_uiStateValidPosition));

    // Under a branch whose subdivision attachment failed only the ring list goes.
    CBranchNode parent;
    parent.SetGenerator(&m_parentGenerator);
    parent.m_pSubDAttachment = new SubDAttachment();
    parent.m_pSubDAttachment->m_bFailed = true;
    m_branch.LinkTo(&parent, true);
    m_branch.m_sSkin.m_vecRings.resize(3);
    m_branch.m_sSkin.m_cSkin.SetVertexCount(7);
    m_branch.ComputeDecoratorSkin(m_branch.m_sSkin, 0);
    EXPECT_TRUE(m_branch.m_sSkin.m_vecRings.empty());
    EXPECT_EQ(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 7u);
    m_branch.LinkTo(&m_parent, true);
}
