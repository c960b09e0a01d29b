// Stitches computed end to end by the tree model with its clock pinned: a standing trunk without displacement
// carries a stitch generator, and a branch generator hangs on the stitches. Linking puts each stitch three
// quarters up the trunk, on a ring of the trunk's skin: every stitch is placed and valid, measures the trunk's
// radius there, keeps its outline on the trunk's surface and its spines and planes on the trunk's axis, and
// comes out the same on one and four threads.
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/StitchNode/StitchNode.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <omp.h>
#include <vector>

namespace
{
struct SStitchedTree
{
        SStitchedTree() : m_kit(SSampleTreeRecipe::Trunk())
        {
            // Four length segments put a ring at 15 of the trunk's 20; eight radial segments put a ring vertex on
            // the stitch frame's X axis, along which the first outline ray runs.
            for (const auto& [szName, fValue] :
                 {std::pair<const char*, float>{"Spine:Orientation:Start angle", 0.5f}, // the trunk stands up
                  {"Segments:Length:Absolute", 4.0f},
                  {"Segments:Radial:Absolute", 8.0f},
                  {"Displacement:Amount", 0.0f},
                  {"Displacement:Flares:Radius", 0.0f}})
                m_kit.SetTrunk(szName, fValue);
            m_pStitches = m_kit.AddChildGenerator("Stitch", m_kit.Trunk(), 2, 2);
            m_pChildren = m_kit.AddChildGenerator("Branch", m_pStitches, 3, 1);
            m_kit.ComputeSynchronously();
        }

        CBranchNode* Trunk() const
        {
            return m_kit.Trunk()->m_vecNodes.size() == 1 ? dynamic_cast<CBranchNode*>(m_kit.Trunk()->m_vecNodes[0])
                                                         : nullptr;
        }

        std::vector<CStitchNode*> Stitches() const
        {
            std::vector<CStitchNode*> vecStitches;
            for (CNode* pNode : m_pStitches->m_vecNodes)
                if (auto* p = dynamic_cast<CStitchNode*>(pNode))
                    vecStitches.push_back(p);
            return vecStitches;
        }

        // What placement leaves in each stitch, byte for byte (the spine points without their padding).
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (const CStitchNode* p : Stitches())
            {
                vecBytes.push_back(p->m_bStitchValid ? 1 : 0);
                for (const SStitchOutlinePoint& sProbe : p->m_vecProbes)
                {
                    append(&sProbe.m_vecPosition, sizeof(sProbe.m_vecPosition));
                    vecBytes.push_back(sProbe.m_ucHit);
                }
                for (float f : {p->m_fMaxRadius, p->m_fMinRadius, p->m_fProbeRadius})
                    append(&f, sizeof(f));
                for (const OxaVec3* pVec : {&p->m_vStitchPoint, &p->m_vAxisStart, &p->m_vAxisEnd})
                    append(pVec, sizeof(*pVec));
                for (const OxaVec4* pVec : {&p->m_vCrossSectionShape, &p->m_planeBlend, &p->m_planeClip, &p->m_planeCut})
                    append(pVec, sizeof(*pVec));
                for (const std::vector<SFrameVertex>* pSpine : {&p->m_vecPlacementFrames, &p->m_vecSpine})
                    for (const SFrameVertex& sPoint : *pSpine)
                        append(&sPoint, offsetof(SFrameVertex, m_uFlags) + sizeof(sPoint.m_uFlags));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
};

class StitchModel : public ::testing::Test
{
    protected:
        CRayTracingSysApp m_sysApp; // the trunk's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(StitchModel, StitchesMeasureTheTrunkWhereTheySit)
{
    SStitchedTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    const CBranchNode* pTrunk = tree.Trunk();
    ASSERT_NE(pTrunk, nullptr);
    const float fLength = pTrunk->GetLength();
    ASSERT_GT(fLength, 0.0f);
    const std::vector<CStitchNode*> vecStitches = tree.Stitches();
    ASSERT_EQ(vecStitches.size(), 2u);
    EXPECT_EQ(tree.m_pChildren->m_vecNodes.size(), vecStitches.size()) << "a child branch on each stitch";
    MergeMessages(&tree.m_pStitches->m_sMessageCollector);
    EXPECT_TRUE(tree.m_pStitches->m_sMessageCollector.m_vecMergedMessages.empty());

    // The trunk's own skin at the stitches' height: the ring three quarters up, its centre and radius.
    const OxaVec3 vecAxis = pTrunk->m_matFrame.GetColumn(2);
    const SFrameVertex* pRing = nullptr;
    for (const SFrameVertex& sRing : pTrunk->m_sSkin.m_vecRings)
        if (std::fabs(sRing.m_fDistance - 0.75f * fLength) < 1e-3f)
            pRing = &sRing;
    ASSERT_NE(pRing, nullptr);
    const CSkin& skin = pTrunk->m_sSkin.m_cSkin;
    ASSERT_GE(pRing->m_nVertexCount, 8);
    const float fRadius = (skin.m_pVertices[pRing->m_nFirstVertex].in_vPosition.GetXYZ() - pRing->m_vecPosition).Length();
    ASSERT_GT(fRadius, 0.0f);
    const float fApothem = fRadius * std::cos(3.14159265f / 8.0f);

    for (const CStitchNode* p : vecStitches)
    {
        EXPECT_TRUE(p->m_bStitchValid);
        EXPECT_TRUE(p->TestState(CNode::c_uiStateValidPosition));
        EXPECT_FLOAT_EQ(p->m_fGizmoOffset, 0.75f * fLength) << "linking set the gizmo";
        EXPECT_LT((p->m_vStitchPoint - pRing->m_vecPosition).Length(), 1e-4f) << "on the ring's centre";
        EXPECT_NEAR(p->m_fMaxRadius, fRadius, 1e-4f);
        EXPECT_GT(p->m_fMinRadius, fApothem - 1e-4f);
        EXPECT_LE(p->m_fMinRadius, p->m_fMaxRadius);
        EXPECT_EQ(p->m_fProbeRadius, p->m_fMaxRadius);
        EXPECT_EQ(p->GetAttachmentLength(), p->m_fMinRadius);
        // Every outline point lies on the trunk's surface at the stitch's height.
        ASSERT_EQ(p->m_vecProbes.size(), 32u);
        EXPECT_EQ(p->m_nProbeMisses, 0);
        for (const SStitchOutlinePoint& sProbe : p->m_vecProbes)
        {
            EXPECT_EQ(sProbe.m_ucHit, 1);
            const OxaVec3 d = sProbe.m_vecPosition - p->m_vStitchPoint;
            EXPECT_NEAR(Dot(d, vecAxis), 0.0f, 1e-4f);
            EXPECT_GT(d.Length(), fApothem - 1e-4f);
            EXPECT_LT(d.Length(), fRadius + 1e-4f);
        }
        // Both spines run up the trunk's axis from the stitch point; the planes stand across it.
        ASSERT_EQ(p->m_vecSpine.size(), 2u);
        ASSERT_EQ(p->m_vecPlacementFrames.size(), 2u);
        EXPECT_EQ(p->m_vecSpine.front().m_vecPosition, p->m_vStitchPoint);
        EXPECT_EQ(p->m_vecPlacementFrames.back().m_vecPosition, p->m_vStitchPoint);
        const OxaVec3 vecUp = p->m_vecSpine.back().m_vecPosition - p->m_vecSpine.front().m_vecPosition;
        EXPECT_NEAR(Dot(vecUp, vecAxis), 0.05f * p->m_fMaxRadius, 1e-5f); // "Blend Region:Height" 0.05
        EXPECT_NEAR(Cross(vecUp, vecAxis).Length(), 0.0f, 1e-6f);
        EXPECT_NEAR(p->GetSpineLength(), 0.05f * p->m_fMaxRadius, 1e-6f);
        for (const OxaVec4* pPlane : {&p->m_planeBlend, &p->m_planeClip})
            EXPECT_NEAR(pPlane->x * vecAxis.x + pPlane->y * vecAxis.y + pPlane->z * vecAxis.z, 1.0f, 1e-6f);
        EXPECT_NEAR(p->m_planeCut.x * vecAxis.x + p->m_planeCut.y * vecAxis.y + p->m_planeCut.z * vecAxis.z, -1.0f,
                    1e-6f);
    }
}

TEST_F(StitchModel, SamePlacementOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SStitchedTree tree;
        ASSERT_EQ(tree.Stitches().size(), 2u);
        for (const CStitchNode* p : tree.Stitches())
            EXPECT_TRUE(p->m_bStitchValid);
        vecRuns.push_back(tree.Snapshot());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}
