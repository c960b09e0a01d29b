// Subdivision branches on a subdivision trunk in a computed model: each claims its own patch of the trunk's
// cage, and the claims do not depend on the number of threads.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace
{
struct SBranchClaims
{
        bool m_bPlaced = false;
        bool m_bFailed = false;
        std::vector<int32_t> m_vecClaimed;
        std::vector<OxaVec3> m_vecBoundary;
        bool operator==(const SBranchClaims&) const = default;
};

// Disabled: in the computed model a placed branch holds no faces yet (under investigation).
TEST(BranchSubDAttachmentModel, DISABLED_BranchesClaimDisjointPatchesOnTheTrunksCageOnAnyThreadCount)
{
    CWindTypeSysApp sysApp;
    sysApp.m_nWindType = 7;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit({"subd", 6, 0, 0});
    CTreeModel& model = kit.Model();
    model.m_bQuadSubdivision = true;
    model.m_pRootNode->GetGenerator()->GetDerivedProperties()[CStartNode::eRecordSubDLevel]->SetInt(1);
    ASSERT_TRUE(kit.SetTrunk("Skin:Type", 1.0f));
    ASSERT_TRUE(kit.Set(kit.Branches(), "Skin:Type", 1.0f));
    ASSERT_TRUE(kit.GetErrors().empty());

    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<SBranchClaims>> vecRuns;
    for (const int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        model.m_bFullComputePending = true;
        model.Compute();
        ASSERT_EQ(kit.Trunk()->m_vecNodes.size(), 1u);
        auto* pTrunk = dynamic_cast<CBranchNode*>(kit.Trunk()->m_vecNodes.front());
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_NE(pTrunk->m_pSubDAttachment, nullptr);
        const SubDAttachment& sTrunk = *pTrunk->m_pSubDAttachment;
        ASSERT_FALSE(sTrunk.m_vecFaces.empty());
        EXPECT_EQ(sTrunk.m_vecFaces.size(), sTrunk.m_vecFaceInfo.size());
        EXPECT_EQ(sTrunk.m_vecFaces.size(), sTrunk.m_vecCageFaces.size());
        // The offered faces are the trunk's own quads, facing outward from its axis.
        for (size_t k = 0; k < sTrunk.m_vecFaces.size(); ++k)
        {
            const OxaVec3* c = sTrunk.m_vecFaces[k].m_avecCorners;
            const OxaVec3 n = Cross(c[1] - c[0], c[2] - c[0]);
            const OxaVec3 vecCentre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
            OxaVec3 vecOut = vecCentre - pTrunk->m_vecSpine.front().m_vecPosition;
            for (const SFrameVertex& sPoint : pTrunk->m_vecSpine)
                if ((vecCentre - sPoint.m_vecPosition).Length() < vecOut.Length())
                    vecOut = vecCentre - sPoint.m_vecPosition;
            EXPECT_GE(Dot(n, vecOut), 0.0f) << k;
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(c[i], sTrunk.m_vecVertices[static_cast<size_t>(sTrunk.m_vecFaceInfo[k].m_anVertexIds[i])]
                                    .m_vecPosition);
        }
        std::set<OxaVec3, bool (*)(const OxaVec3&, const OxaVec3&)> setCage(
            [](const OxaVec3& a, const OxaVec3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
        for (const SSubDCageVertex& sVertex : sTrunk.m_vecVertices)
            setCage.insert(sVertex.m_vecPosition);

        std::vector<SBranchClaims> vecClaims;
        std::set<int32_t> setTaken;
        for (CNode* pNode : kit.Branches()->m_vecNodes)
        {
            auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
            ASSERT_NE(pBranch, nullptr);
            ASSERT_NE(pBranch->m_pSubDAttachment, nullptr);
            SBranchClaims sClaims;
            sClaims.m_bPlaced = pBranch->TestState(CNode::c_uiStateValidPosition);
            sClaims.m_bFailed = pBranch->HasFailedAttachment();
            sClaims.m_vecClaimed = pBranch->m_pSubDAttachment->m_vecClaimed;
            for (const SSubDCageVertex& sVertex : pBranch->m_pSubDAttachment->m_vecBoundary)
            {
                sClaims.m_vecBoundary.push_back(sVertex.m_vecPosition);
                EXPECT_TRUE(setCage.count(sVertex.m_vecPosition) != 0);
            }
            // A placed branch holds its faces; no face is held twice.
            EXPECT_EQ(sClaims.m_bPlaced, !sClaims.m_vecClaimed.empty());
            for (const int32_t nFace : sClaims.m_vecClaimed)
            {
                EXPECT_TRUE(setTaken.insert(nFace).second) << nFace;
                EXPECT_EQ(sTrunk.m_vecFaces[static_cast<size_t>(nFace)].m_uFree, 0);
            }
            vecClaims.push_back(sClaims);
        }
        EXPECT_GE(std::count_if(vecClaims.begin(), vecClaims.end(), [](const SBranchClaims& s) { return s.m_bPlaced; }),
                  1);
        vecRuns.push_back(vecClaims);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(vecRuns[0], vecRuns[1]);
}
} // namespace
