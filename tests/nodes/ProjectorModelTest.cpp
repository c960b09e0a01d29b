// A projector computed with the tree model, its clock pinned: a disk beside a standing trunk shoots at it, and
// the Base generator's nodes, with a branch on each, sit on the trunk's side that faces the disk, the same on
// one and four threads.
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "forces/Projector.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <omp.h>
#include <vector>

namespace
{
struct SProjectedTree
{
        SProjectedTree()
        {
            const SProjectedTrunk sTree = ShapeProjectedTrunk(m_kit);
            m_pBase = sTree.m_pBase;
            m_pChildren = sTree.m_pSprigs;
            m_pProjector = sTree.m_pProjector;
            m_kit.ComputeSynchronously();
        }

        // Every Base node's position and every child skin's positions, byte for byte.
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (CNode* pNode : m_pBase->m_vecNodes)
                if (pNode != nullptr)
                {
                    const OxaVec3 vecPosition = pNode->GetPosition();
                    append(&vecPosition, sizeof(vecPosition));
                }
            for (CBranchNode* pBranch : PlacedBranchNodes(m_pChildren))
            {
                std::vector<CSkin*> vecSkins;
                pBranch->CollectVertexBufferSkins(0, vecSkins, false);
                for (const CSkin* pSkin : vecSkins)
                    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                        append(&pSkin->m_pVertices[i].in_vPosition, sizeof(OxaVec4));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit{SSampleTreeRecipe::Trunk()};
        CGenerator* m_pBase = nullptr;
        CGenerator* m_pChildren = nullptr;
        CProjector* m_pProjector = nullptr;
};

struct SProjectorThreadsScope
{
        explicit SProjectorThreadsScope(int nThreads) { omp_set_num_threads(nThreads); }
        ~SProjectorThreadsScope() { omp_set_num_threads(m_nPrevious); }
        int m_nPrevious = omp_get_max_threads();
};
} // namespace

TEST(ProjectorModel, BaseNodesSitWhereTheDisksRaysMeetTheTrunk)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::vector<uint8_t> vecOneThread;
    for (const int nThreads : {1, 4})
    {
        SProjectorThreadsScope threads(nThreads);
        SProjectedTree tree;
        ASSERT_TRUE(tree.m_kit.GetErrors().empty());
        ASSERT_EQ(tree.m_pBase->m_vecBaseReferences.size(), 10u);
        // The trunk's largest radius between its rings about the disk's height, from its skin.
        float fTrunkRadius = 0.0f;
        CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(tree.m_kit.Trunk());
        ASSERT_NE(pTrunk, nullptr);
        std::vector<CSkin*> vecTrunkSkins;
        pTrunk->CollectVertexBufferSkins(0, vecTrunkSkins, false);
        for (const CSkin* pSkin : vecTrunkSkins)
        {
            const CMeshChecker trunkChecker(*pSkin);
            for (const OxaVec3& vecPoint : trunkChecker.GetPositions())
                if (std::abs(vecPoint.z - 3.0f) < 3.5f)
                    fTrunkRadius = std::max(fTrunkRadius, std::hypot(vecPoint.x, vecPoint.y));
        }
        ASSERT_GT(fTrunkRadius, 0.5f);
        int nPlaced = 0;
        for (CNode* pNode : tree.m_pBase->m_vecNodes)
        {
            if (pNode == nullptr || !pNode->HasValidPosition())
                continue;
            ++nPlaced;
            const OxaVec3 vecPosition = pNode->GetPosition();
            // On the trunk's surface, on the side towards the disk.
            EXPECT_TRUE(vecPosition.x > 0.8f * fTrunkRadius && vecPosition.x < fTrunkRadius + 1e-3f)
                << vecPosition.x << " of radius " << fTrunkRadius;
            EXPECT_TRUE(vecPosition.z > 2.5f && vecPosition.z < 3.5f) << vecPosition.z;
            EXPECT_LT(std::abs(vecPosition.y), 0.5f + 1e-4f);
        }
        EXPECT_EQ(nPlaced, 10);
        const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(tree.m_pChildren);
        EXPECT_EQ(vecBranches.size(), 10u);
        for (CBranchNode* pBranch : vecBranches)
        {
            std::vector<CSkin*> vecSkins;
            pBranch->CollectVertexBufferSkins(0, vecSkins, false);
            ASSERT_FALSE(vecSkins.empty());
            for (const CSkin* pSkin : vecSkins)
            {
                const CMeshChecker checker(*pSkin);
                EXPECT_TRUE(checker.IndicesInRange());
                EXPECT_TRUE(checker.AllFinite());
                for (const OxaVec3& vecPoint : checker.GetPositions())
                    EXPECT_TRUE(vecPoint.x > 0.5f && vecPoint.z > 1.5f && vecPoint.z < 4.5f)
                        << vecPoint.x << " " << vecPoint.z;
            }
        }
        EXPECT_EQ(tree.m_pProjector->m_nLastCastSeed, tree.m_pBase->m_pGenerationSeed->GetClampedInt());
        if (nThreads == 1)
            vecOneThread = tree.Snapshot();
        else
            EXPECT_EQ(tree.Snapshot(), vecOneThread);
    }
}
