// The growth animation of leaf meshes on leaf meshes, computed end to end by the tree model with its clock pinned:
// a growing trunk carries leaf meshes whose cut-out level has three flat anchors, and a second leaf-mesh generator
// places leaves on those anchors. The model's growth pass hides every leaf at T = 0, shows every leaf at full size
// at the end frame, keeps each child on its parent leaf's grown frame, and gives the same skins on one and four
// threads.
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <vector>

namespace
{
SMeshAnchor GrowthAnchor(int32_t nTriangle, float fParameter)
{
    SMeshAnchor sAnchor;
    sAnchor.Triangle = nTriangle;
    sAnchor.PivotDistance = fParameter;
    sAnchor.FirstWeights[0] = 1.0f;
    sAnchor.SecondWeights[1] = 1.0f;
    return sAnchor;
}

struct SGrowingLeavesTree
{
        SGrowingLeavesTree() : m_kit(SSampleTreeRecipe::Trunk())
        {
            CAssets& assets = m_kit.Model().GetAssets();
            std::string strName = "leaf grid";
            auto& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(1, SMeshLod());
            FillLeafMeshGridLevel(sMesh.Lods[0], 2);
            sMesh.Lods[0].Anchors = {GrowthAnchor(0, 0.2f), GrowthAnchor(3, 0.5f), GrowthAnchor(6, 0.8f)};
            m_pLeaves = m_kit.AddChildGenerator("Leaf Mesh", m_kit.Trunk(), 2, 4);
            m_kit.UseLeafMaterial(m_pLeaves, "leaf material", sMesh.ID);
            m_pChildren = m_kit.AddChildGenerator("Leaf Mesh", m_pLeaves, 3, 0);
            m_kit.UseLeafMaterial(m_pChildren, "child material", sMesh.ID);
            // Each leaf follows its parent's start and end, without speed noise, wobble or smoothing, so that a
            // fully grown parent means a fully grown leaf.
            for (CGenerator* pGenerator : {m_pLeaves, m_pChildren})
                for (const auto& [szName, fValue] :
                     {std::pair<const char*, float>{"Growth:Timing:Style", 2.0f}, {"Growth:Speed scale", 1.0f},
                      {"Growth:Noise:Speed:Amount", 0.0f}, {"Growth:Noise:Wobble:Amount", 0.0f},
                      {"Growth:Smoothing", 0.0f}})
                    m_kit.Set(pGenerator, szName, fValue);
            m_kit.Model().m_sTimelineData.m_bGrowth = true;
            m_kit.ComputeSynchronously();
        }

        std::vector<CLeafMeshNode*> Leaves(const CGenerator* pGenerator) const
        {
            std::vector<CLeafMeshNode*> vecLeaves;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (auto* p = dynamic_cast<CLeafMeshNode*>(pNode); p != nullptr && p->TestState(CNode::c_uiStateValidPosition))
                    vecLeaves.push_back(p);
            return vecLeaves;
        }
        std::vector<CLeafMeshNode*> AllLeaves() const
        {
            std::vector<CLeafMeshNode*> vecLeaves = Leaves(m_pLeaves);
            const std::vector<CLeafMeshNode*> vecChildren = Leaves(m_pChildren);
            vecLeaves.insert(vecLeaves.end(), vecChildren.begin(), vecChildren.end());
            return vecLeaves;
        }

        bool GrowAt(float T)
        {
            m_kit.Model().m_sTimelineData.m_fGrowthFrame = T;
            return m_kit.Model().ComputeGrowth();
        }
        float EndFrame() { return static_cast<float>(m_kit.Model().m_sTimelineData.m_uiEndFrame); }

        // Hidden flags, centres, sizes and front skins of every leaf, byte for byte.
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (const CLeafMeshNode* pLeaf : AllLeaves())
            {
                vecBytes.push_back(pLeaf->TestState(CNode::c_uiStateHiddenByGrowth) ? 1 : 0);
                append(&pLeaf->m_vecCentre, sizeof(pLeaf->m_vecCentre));
                append(&pLeaf->m_fSize, sizeof(pLeaf->m_fSize));
                const CSkin& skin = pLeaf->m_sLod0.m_cFront;
                append(skin.m_pVertices, skin.m_uiNumVertices * sizeof(SSkinVertex));
                append(skin.m_pIndices, skin.m_uiNumIndices * sizeof(uint32_t));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pLeaves = nullptr;
        CGenerator* m_pChildren = nullptr;
};

// Every child leaf sits on the point its parent leaf's grown frame answers at the child's anchor.
void ExpectChildrenOnGrownFrames(const std::vector<CLeafMeshNode*>& vecChildren)
{
    for (CLeafMeshNode* pChild : vecChildren)
    {
        auto* pParent = dynamic_cast<CLeafMeshNode*>(pChild->GetParentNode());
        ASSERT_NE(pParent, nullptr);
        ASSERT_GE(pChild->m_nAnchorIndex, 0) << "placed on an anchor";
        OxaVec3 vecPoint;
        OxaVec3 vecExtra;
        OxaMatrix3 matFrame;
        ASSERT_TRUE(pParent->EvaluateGrowthFrame(pChild->m_nAnchorIndex, vecPoint, matFrame, vecExtra,
                                                 pChild->m_pGrowth->fStartPosition, pChild->m_pGrowth->fRoll));
        EXPECT_LT((pChild->m_vecCentre - vecPoint).Length(), 1e-5f);
    }
}

class LeafMeshGrowthModel : public ::testing::Test
{
    protected:
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(LeafMeshGrowthModel, LeavesOnLeavesGrowFromHiddenToFullSize)
{
    SGrowingLeavesTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    const std::vector<CLeafMeshNode*> vecLeaves = tree.Leaves(tree.m_pLeaves);
    const std::vector<CLeafMeshNode*> vecChildren = tree.Leaves(tree.m_pChildren);
    ASSERT_EQ(vecLeaves.size(), 4u);
    ASSERT_EQ(vecChildren.size(), 3 * vecLeaves.size()) << "three children on each leaf's anchors";
    for (CLeafMeshNode* pLeaf : tree.AllLeaves())
        ASSERT_NE(pLeaf->m_pGrowth, nullptr) << "growth on: every leaf keeps a growth record";

    ASSERT_TRUE(tree.GrowAt(0.0f));
    for (CLeafMeshNode* pLeaf : tree.AllLeaves())
    {
        EXPECT_TRUE(pLeaf->TestState(CNode::c_uiStateHiddenByGrowth));
        EXPECT_EQ(pLeaf->m_sLod0.m_cFront.m_uiNumVertices, 0u);
    }

    // Half-way the parents are partly grown: each child on its parent's grown anchor point.
    ASSERT_TRUE(tree.GrowAt(0.5f * tree.EndFrame()));
    int nShown = 0;
    for (CLeafMeshNode* pLeaf : vecLeaves)
        if (!pLeaf->TestState(CNode::c_uiStateHiddenByGrowth))
        {
            ++nShown;
            EXPECT_LT(pLeaf->m_fSize, pLeaf->m_pGrowth->fFullSize) << "still growing";
        }
    EXPECT_GT(nShown, 0);
    std::vector<CLeafMeshNode*> vecShownChildren;
    for (CLeafMeshNode* pChild : vecChildren)
        if (!pChild->TestState(CNode::c_uiStateHiddenByGrowth))
            vecShownChildren.push_back(pChild);
    EXPECT_FALSE(vecShownChildren.empty());
    ExpectChildrenOnGrownFrames(vecShownChildren);

    ASSERT_TRUE(tree.GrowAt(tree.EndFrame()));
    for (CLeafMeshNode* pLeaf : tree.AllLeaves())
    {
        ASSERT_FALSE(pLeaf->TestState(CNode::c_uiStateHiddenByGrowth));
        EXPECT_NEAR(pLeaf->m_pGrowth->fProgress, 1.0f, 1e-5f);
        EXPECT_NEAR(pLeaf->m_fSize, pLeaf->m_pGrowth->fFullSize, 1e-5f * pLeaf->m_pGrowth->fFullSize)
            << "full size at the end frame";
        const CMeshChecker checker(pLeaf->m_sLod0.m_cFront);
        EXPECT_GT(checker.GetTriangleCount(), 0u);
        EXPECT_TRUE(checker.IsSound());
    }
    ExpectChildrenOnGrownFrames(vecChildren);
}

TEST_F(LeafMeshGrowthModel, SameGrowthOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SGrowingLeavesTree tree;
        EXPECT_TRUE(tree.GrowAt(0.5f * tree.EndFrame()));
        vecRuns.push_back(tree.Snapshot());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}
