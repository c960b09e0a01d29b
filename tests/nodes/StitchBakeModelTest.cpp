// A Bake stitch placed by the tree model on a mesh trunk, with its clock pinned: the spine rings traced down the
// trunk from the stitch point, the seam loop and the spine frames turned towards it, the branch on the stitch
// starting where the stitch spine ends, the same on one and four threads; and a trunk with a hole where the
// trace runs.
#include "BakeStitchTree.h"
#include "LeafMeshRig.h"
#include "ScopedThreadCount.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
struct SBakeModel
{
        SBakeModel() : m_sTree(ShapeBakeStitchTree(m_kit)) {}

        CStitchNode* Stitch() const { return CSampleTreeKit::OnlyNode<CStitchNode>(m_sTree.m_pStitches); }
        CBranchNode* Child() const { return CSampleTreeKit::OnlyNode<CBranchNode>(m_sTree.m_pChildren); }
        // The stitch generator's messages other than 83 ("Stitch needs to be baked in", the bake's own notice).
        std::vector<int32_t> Messages() const
        {
            MergeMessages(&m_sTree.m_pStitches->m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const auto& sMessage : m_sTree.m_pStitches->m_sMessageCollector.m_vecMergedMessages)
                if (sMessage.m_nId != 83 && !sMessage.m_setReporters.empty())
                    vecIds.push_back(sMessage.m_nId);
            return vecIds;
        }
        // What the placement left, byte for byte.
        std::vector<uint8_t> PlacementBytes() const
        {
            std::vector<uint8_t> vecBytes;
            const CStitchNode* p = Stitch();
            const auto append = [&vecBytes](const void* pData, size_t nSize) {
                const auto* pBytes = static_cast<const uint8_t*>(pData);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + nSize);
            };
            append(p->m_vecSpineRings.data(), p->m_vecSpineRings.size() * sizeof(SRegionSpinePoint));
            append(p->m_lod0.m_vecSeamVertices.data(), p->m_lod0.m_vecSeamVertices.size() * sizeof(SSkinVertex));
            for (const SFrameVertex& s : p->m_vecSpine)
                append(&s.m_vecAxisA, 3 * sizeof(OxaVec3));
            return vecBytes;
        }

        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{BakeStitchRecipe()};
        SBakeStitchTree m_sTree;
};
} // namespace

TEST(StitchBakeModel, TheTraceTheSeamAndTheBranchOnTheStitch)
{
    SBakeModel model;
    ASSERT_TRUE(model.m_kit.GetErrors().empty());
    ASSERT_NE(model.m_sTree.m_pChildren, nullptr);
    model.m_kit.ComputeSynchronously();
    const CStitchNode* pStitch = model.Stitch();
    ASSERT_NE(pStitch, nullptr);
    EXPECT_TRUE(pStitch->m_bStitchValid);
    EXPECT_EQ(model.Messages(), std::vector<int32_t>{});

    // The rings start at the stitch point and run down the frame's -Z for the blend range times the radius.
    const std::vector<SRegionSpinePoint>& vecRings = pStitch->m_vecSpineRings;
    ASSERT_GE(vecRings.size(), 2u);
    EXPECT_NEAR((vecRings.front().m_vecPosition - pStitch->m_vStitchPoint).Length(), 0.0f, 1e-3f);
    const OxaVec3 vecDown = TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, -1.0f), pStitch->m_matStitchFrame);
    const float fRange = pStitch->GetFloat(StitchProperty::eSnapBlendRange) * pStitch->m_fMaxRadius;
    // The trace's running length counts the candidates it steps over too, so its last kept ring may stop short
    // of the range by less than a step; it never runs past it.
    EXPECT_LE(vecRings.back().m_fArcLength, fRange + 1e-3f);
    EXPECT_GT(vecRings.back().m_fArcLength, 0.5f * fRange);
    EXPECT_GT(Dot(vecRings.back().m_vecPosition - vecRings.front().m_vecPosition, vecDown),
              0.99f * vecRings.back().m_fArcLength);

    // The spine frames face the first seam vertex about the spine.
    ASSERT_FALSE(pStitch->m_lod0.m_vecSeamVertices.empty());
    ASSERT_EQ(pStitch->m_vecSpine.size(), 2u);
    const OxaVec3 a = (pStitch->m_lod0.m_vecSeamVertices[0].in_vPosition.GetXYZ() - pStitch->m_vStitchPoint).Normalized();
    const OxaVec3 b = (pStitch->m_vecSpine[1].m_vecPosition - pStitch->m_vecSpine[0].m_vecPosition).Normalized();
    const OxaVec3 vecFacing = (a - b * Dot(a, b)).Normalized();
    for (const SFrameVertex& s : pStitch->m_vecSpine)
        EXPECT_NEAR(Dot(s.m_vecAxisA, vecFacing), 1.0f, 1e-4f);

    // The branch starts where the stitch spine ends.
    const CBranchNode* pChild = model.Child();
    ASSERT_NE(pChild, nullptr);
    EXPECT_NEAR((pChild->m_vecPos - pStitch->m_vecSpine.back().m_vecPosition).Length(), 0.0f, 1e-4f);
}

TEST(StitchBakeModel, SameOnOneAndFourThreads)
{
    std::vector<uint8_t> vecOne;
    std::vector<uint8_t> vecFour;
    for (int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        SBakeModel model;
        model.m_kit.ComputeSynchronously();
        ASSERT_NE(model.Stitch(), nullptr);
        ASSERT_TRUE(model.Stitch()->m_bStitchValid);
        (nThreads == 1 ? vecOne : vecFour) = model.PlacementBytes();
    }
    EXPECT_FALSE(vecOne.empty());
    EXPECT_TRUE(vecOne == vecFour);
}

TEST(StitchBakeModel, AHoleWhereTheTraceRunsLeavesTheStitchInvalid)
{
    SBakeModel model;
    // The tube loses its rings from 55 % to 70 % of its length, just below the stitch at 75 %.
    SMeshLod& sLevel = model.m_kit.Model().GetAssets().GetMeshInfo(model.m_sTree.m_nTubeMesh)->Lods[0];
    std::vector<int> vecKept;
    for (size_t k = 0; k + 2 < sLevel.Indices.size(); k += 3)
    {
        const float y = sLevel.Vertices[static_cast<size_t>(sLevel.Indices[k])].Position.y;
        if (y < 0.55f || y > 0.7f)
            vecKept.insert(vecKept.end(), {sLevel.Indices[k], sLevel.Indices[k + 1], sLevel.Indices[k + 2]});
    }
    sLevel.Indices = vecKept;
    model.m_kit.ComputeSynchronously();
    ASSERT_NE(model.Stitch(), nullptr);
    EXPECT_FALSE(model.Stitch()->m_bStitchValid);
}
