// Cards on the mesh anchors of leaf meshes, computed end to end by the tree model: a branch generator, leaf
// meshes whose cut-out level has three flat anchors, and a card generator below the leaves.
#include "LeafMeshRig.h"
#include "SampleTreeKit.h"
#include "nodes/CardNode/CardNode.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <omp.h>
#include <vector>

namespace
{
// The anchor point lies on corner 0 of its triangle, the direction point on corner 1.
SMeshAnchor AnchoredCardsAnchor(int32_t nTriangle, float fParameter)
{
    SMeshAnchor sAnchor;
    sAnchor.Triangle = nTriangle;
    sAnchor.PivotDistance = fParameter;
    sAnchor.FirstWeights[0] = 1.0f;
    sAnchor.SecondWeights[1] = 1.0f;
    return sAnchor;
}

struct SAnchoredCardsTree
{
        SAnchoredCardsTree() : m_kit(SSampleTreeRecipe{"anchored cards", 2, 0, 5})
        {
            std::string strName = "leaf grid";
            CAssets& assets = m_kit.Model().GetAssets();
            auto& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            sMesh.Lods.assign(1, SMeshLod());
            FillLeafMeshGridLevel(sMesh.Lods[0], 2);
            sMesh.Lods[0].Anchors = {AnchoredCardsAnchor(0, 0.2f), AnchoredCardsAnchor(3, 0.5f),
                                     AnchoredCardsAnchor(6, 0.8f)};
            m_kit.UseLeafMaterial(m_kit.Leaves(), "leaf material", sMesh.ID);
            m_pCards = m_kit.AddChildGenerator("Card", m_kit.Leaves(), 4, 0);
            m_kit.UseLeafMaterial(m_pCards, "card material", -1);
            m_kit.ComputeSynchronously();
        }

        template <typename T> std::vector<T*> Nodes(const CGenerator* pGenerator) const
        {
            std::vector<T*> vecNodes;
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (auto* p = dynamic_cast<T*>(pNode); p != nullptr && p->TestState(CNode::c_uiStateValidPosition))
                    vecNodes.push_back(p);
            return vecNodes;
        }

        // Placement points and skins of every card, byte for byte.
        std::vector<uint8_t> Snapshot() const
        {
            std::vector<uint8_t> vecBytes;
            const auto append = [&vecBytes](const void* p, size_t n) {
                const auto* pBytes = static_cast<const uint8_t*>(p);
                vecBytes.insert(vecBytes.end(), pBytes, pBytes + n);
            };
            for (const CCardNode* pCard : Nodes<CCardNode>(m_pCards))
            {
                append(&pCard->m_vecPos, sizeof(pCard->m_vecPos));
                const CSkin& skin = pCard->m_sLod0.m_cFront;
                append(skin.m_pVertices, skin.m_uiNumVertices * sizeof(SSkinVertex));
                append(skin.m_pIndices, skin.m_uiNumIndices * sizeof(uint32_t));
            }
            return vecBytes;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pCards = nullptr;
};

class AnchoredCardsModel : public ::testing::Test
{
    protected:
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(AnchoredCardsModel, EveryLeafCarriesThreeCardsOnItsAnchorPoints)
{
    SAnchoredCardsTree tree;
    ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
    const std::vector<CLeafMeshNode*> vecLeaves = tree.Nodes<CLeafMeshNode>(tree.m_kit.Leaves());
    const std::vector<CCardNode*> vecCards = tree.Nodes<CCardNode>(tree.m_pCards);
    ASSERT_FALSE(vecLeaves.empty());
    EXPECT_EQ(vecCards.size(), 3 * vecLeaves.size());
    for (CLeafMeshNode* pLeaf : vecLeaves)
    {
        ASSERT_GT(pLeaf->m_nMeshId, 0) << "the leaf uses its material's cut-out grid";
        const CSkin& skin = pLeaf->m_sLod0.m_cFront;
        std::vector<int> vecAnchorsUsed;
        for (CCardNode* pCard : vecCards)
        {
            if (pCard->GetParentNode() != pLeaf)
                continue;
            vecAnchorsUsed.push_back(pCard->m_nAnchorIndex);
            ASSERT_GE(pCard->m_nAnchorIndex, 0);
            ASSERT_LT(pCard->m_nAnchorIndex, 3);
            // The anchor's point is corner 0 of its triangle.
            const uint32_t uiCorner = skin.m_pIndices[3 * pCard->m_nAnchorIndex];
            const OxaVec3 vecAnchor = skin.m_pVertices[uiCorner].in_vPosition.GetXYZ();
            EXPECT_LT((pCard->m_vecPos - vecAnchor).Length(), 1e-4f);
            EXPECT_EQ(pCard->m_sLod0.m_cFront.m_uiNumVertices, 4u) << "the built-in card";
        }
        EXPECT_EQ(vecAnchorsUsed, (std::vector<int>{0, 1, 2}));
    }
}

TEST_F(AnchoredCardsModel, SameCardsOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint8_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        vecRuns.push_back(SAnchoredCardsTree().Snapshot());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[1] == vecRuns[0]) << "one against four threads";
}
