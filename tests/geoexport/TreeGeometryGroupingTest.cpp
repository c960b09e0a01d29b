// The batch tree of a computed tree under each grouping mode: geometry type and game packing keep the kind
// batches; hierarchy gives one batch per node nested as the tree is (merged at a hierarchy level), with the
// node as owner, its position and its spine; material and generator one batch per material or generator; and
// every leaf mesh is listed once as a leaf reference under its material.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <omp.h>
#include <set>

namespace
{
// Three branches on the trunk, four leaf meshes on each (the built-in card mesh) on the material "Leaf".
class TreeGeometryGrouping : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pKit = std::make_unique<CSampleTreeKit>(SSampleTreeRecipe{"grouping", 3, 0, 4});
            ASSERT_TRUE(m_pKit->GetErrors().empty()) << m_pKit->GetErrors().front();
            m_pKit->ShapeAsTree();
            m_pKit->ComputeSynchronously();
            ASSERT_EQ(m_pKit->Branches()->m_vecNodes.size(), 3u);
            ASSERT_FALSE(m_pKit->Leaves()->m_vecNodes.empty());
        }

        // The prepared geometry of the tree under the settings.
        std::unique_ptr<CTreeGeometry> Build(const SExportSettings& sSettings)
        {
            auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), sSettings);
            m_pKit->Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            pGeometry->BuildBatches();
            pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
            return pGeometry;
        }

        static SExportSettings Grouped(int32_t nGrouping, int32_t nLevel = 0)
        {
            SExportSettings sSettings;
            sSettings.Grouping = nGrouping;
            sSettings.GroupingHierarchyLevel = nLevel;
            return sSettings;
        }

        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CSampleTreeKit> m_pKit;
};

int64_t CountFaces(const STreeGeometryBatch& root)
{
    int64_t nFaces = 0;
    ForEachTreeGeometryBatch(root, [&](const STreeGeometryBatch& batch) { nFaces += batch.FaceCount; });
    return nFaces;
}

bool IsExportName(const std::string& strName)
{
    if (strName.empty())
        return false;
    for (const char c : strName)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The names of a batch's children, each once.
bool ChildNamesUnique(const STreeGeometryBatch& batch)
{
    std::set<std::string> setNames;
    for (const auto& pChild : batch.Children)
        if (!setNames.insert(pChild->Name).second)
            return false;
    return true;
}
} // namespace

TEST_F(TreeGeometryGrouping, GeometryTypeAndGamePackingKeepTheKindBatches)
{
    const auto pKinds = Build(Grouped(2));
    const auto pGame = Build(Grouped(4));
    ASSERT_EQ(pKinds->RootBatch.Children.size(), 1u);
    const STreeGeometryBatch& level = *pKinds->RootBatch.Children[0];
    ASSERT_EQ(level.Children.size(), 2u);
    EXPECT_EQ(level.Children[0]->Name, "Branches");
    EXPECT_EQ(level.Children[1]->Name, "Leaves");
    EXPECT_EQ(level.Children[1]->Owner, nullptr);
    EXPECT_TRUE(level.Children[0]->Spine.empty());
    EXPECT_EQ(DigestTreeGeometryBatches(pKinds->RootBatch), DigestTreeGeometryBatches(pGame->RootBatch));
}

TEST_F(TreeGeometryGrouping, HierarchyNestsOneBatchPerNodeWithItsOwnerPositionAndSpine)
{
    const int64_t nAllFaces = CountFaces(Build(Grouped(2))->RootBatch);
    const auto pGeometry = Build(Grouped(0));
    EXPECT_EQ(CountFaces(pGeometry->RootBatch), nAllFaces);
    ASSERT_EQ(pGeometry->RootBatch.Children.size(), 1u);
    const STreeGeometryBatch& level = *pGeometry->RootBatch.Children[0];
    EXPECT_EQ(level.Name, "LOD0");
    ASSERT_EQ(level.Children.size(), 1u);
    const STreeGeometryBatch& trunkBatch = *level.Children[0];
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(m_pKit->Trunk());
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_EQ(trunkBatch.Owner, pTrunk);
    EXPECT_EQ(trunkBatch.Name, MakeExportMaterialName(m_pKit->Trunk()->GetName()));
    ASSERT_EQ(trunkBatch.Children.size(), 3u);
    EXPECT_TRUE(ChildNamesUnique(trunkBatch));

    size_t nLeafBatches = 0;
    const auto checkNodeBatch = [](const STreeGeometryBatch& batch, const CNode& node, const float* afParent) {
        const OxaVec3 vecPosition = node.GetPosition();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(batch.AbsPosition[i], (&vecPosition.x)[i]) << batch.Name;
            EXPECT_FLOAT_EQ(batch.RelPosition[i], (&vecPosition.x)[i] - afParent[i]) << batch.Name;
        }
        EXPECT_TRUE(IsExportName(batch.Name)) << batch.Name;
        for (const STreeGeometryItem* pItem : batch.Items)
            EXPECT_EQ(pItem->Owner, &node) << batch.Name;
    };
    const float afOrigin[3] = {0.0f, 0.0f, 0.0f};
    checkNodeBatch(trunkBatch, *pTrunk, afOrigin);
    const auto checkSpine = [](const STreeGeometryBatch& batch, const CBranchNode& node) {
        const std::vector<SFrameVertex>& vecRings = node.m_sSkin.m_vecRings;
        ASSERT_GE(vecRings.size(), 2u) << batch.Name;
        ASSERT_EQ(batch.Spine.size(), vecRings.size()) << batch.Name;
        for (size_t i = 0; i < vecRings.size(); ++i)
        {
            EXPECT_EQ(batch.Spine[i].Position[2], vecRings[i].m_vecPosition.z) << batch.Name << " " << i;
            EXPECT_EQ(batch.Spine[i].Radius, vecRings[i].m_fRadius) << batch.Name << " " << i;
            EXPECT_EQ(batch.Spine[i].Direction[0], vecRings[i].m_vecAxisC.x) << batch.Name << " " << i;
        }
    };
    checkSpine(trunkBatch, *pTrunk);
    // The trunk grows up from the root: its spine rises.
    EXPECT_GT(trunkBatch.Spine.back().Position[2], trunkBatch.Spine.front().Position[2]);

    for (const auto& pBranchBatch : trunkBatch.Children)
    {
        const auto* pBranch = static_cast<const CBranchNode*>(pBranchBatch->Owner);
        ASSERT_NE(pBranch, nullptr);
        EXPECT_EQ(pBranch->GetGenerator(), m_pKit->Branches());
        EXPECT_EQ(pBranch->GetParentNode(), pTrunk);
        checkNodeBatch(*pBranchBatch, *pBranch, trunkBatch.AbsPosition);
        checkSpine(*pBranchBatch, *pBranch);
        EXPECT_TRUE(ChildNamesUnique(*pBranchBatch));
        for (const auto& pLeafBatch : pBranchBatch->Children)
        {
            const auto* pLeaf = static_cast<const CNode*>(pLeafBatch->Owner);
            ASSERT_NE(pLeaf, nullptr);
            EXPECT_EQ(pLeaf->GetGenerator(), m_pKit->Leaves());
            EXPECT_EQ(pLeaf->GetParentNode(), pBranch);
            checkNodeBatch(*pLeafBatch, *pLeaf, pBranchBatch->AbsPosition);
            EXPECT_TRUE(pLeafBatch->Spine.empty());
            EXPECT_TRUE(pLeafBatch->Children.empty());
            ++nLeafBatches;
        }
    }
    EXPECT_EQ(nLeafBatches, m_pKit->Leaves()->m_vecNodes.size());
}

TEST_F(TreeGeometryGrouping, HierarchyLevelOneMergesEverythingIntoTheTrunk)
{
    const int64_t nAllFaces = CountFaces(Build(Grouped(2))->RootBatch);
    const auto pGeometry = Build(Grouped(0, 1));
    const STreeGeometryBatch& level = *pGeometry->RootBatch.Children[0];
    ASSERT_EQ(level.Children.size(), 1u);
    const STreeGeometryBatch& trunkBatch = *level.Children[0];
    EXPECT_TRUE(trunkBatch.Children.empty());
    EXPECT_EQ(trunkBatch.FaceCount, nAllFaces);
    EXPECT_EQ(trunkBatch.Owner, CSampleTreeKit::OnlyNode<CBranchNode>(m_pKit->Trunk()));
    EXPECT_EQ(trunkBatch.Items.size(), pGeometry->Items.size());
    // Level 2 keeps the branches, each holding its leaves.
    const auto pLevel2 = Build(Grouped(0, 2));
    const STreeGeometryBatch& trunk2 = *pLevel2->RootBatch.Children[0]->Children[0];
    ASSERT_EQ(trunk2.Children.size(), 3u);
    for (const auto& pBranch : trunk2.Children)
        EXPECT_TRUE(pBranch->Children.empty());
    EXPECT_EQ(CountFaces(pLevel2->RootBatch), nAllFaces);
}

// Hierarchy parents that make a chain come back: an item whose parent lies below its own node (the trunk's,
// naming a branch of it) hangs that node on the level, every branch below it, as without that parent; a chain
// that runs into a loop it is not part of (the trunk naming a branch, two branches naming each other) ends too,
// the first of the loop's nodes hanging on the level with the other below it.
TEST_F(TreeGeometryGrouping, HierarchyParentChainsThatComeBackEndOnTheLevel)
{
    const auto pPlain = Build(Grouped(0));
    const int64_t nAllFaces = CountFaces(pPlain->RootBatch);
    CBranchNode* pTrunk = CSampleTreeKit::OnlyNode<CBranchNode>(m_pKit->Trunk());
    ASSERT_NE(pTrunk, nullptr);
    CNode* pFirst = m_pKit->Branches()->m_vecNodes.at(0);
    CNode* pSecond = m_pKit->Branches()->m_vecNodes.at(1);
    // The geometry with the items of each named node given that hierarchy parent, and the items of pFront, if
    // any, moved before all others.
    const auto build = [&](int32_t nLevel, const std::map<CNode*, CNode*>& mapParents, CNode* pFront = nullptr) {
        auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), Grouped(0, nLevel));
        m_pKit->Model().BuildGeometry(*pGeometry);
        pGeometry->BuildMaterialTable();
        for (const auto& pItem : pGeometry->Items)
            if (const auto it = mapParents.find(pItem->Owner); it != mapParents.end())
                pItem->ParentObject = it->second;
        std::stable_partition(pGeometry->Items.begin(), pGeometry->Items.end(),
                              [&](const auto& pItem) { return pFront != nullptr && pItem->Owner == pFront; });
        pGeometry->BuildBatches();
        pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
        return pGeometry;
    };

    for (const int32_t nLevel : {0, 2})
    {
        const auto pGeometry = build(nLevel, {{pTrunk, pSecond}});
        const STreeGeometryBatch& level = *pGeometry->RootBatch.Children.at(0);
        ASSERT_EQ(level.Children.size(), 1u) << nLevel;
        const STreeGeometryBatch& trunkBatch = *level.Children[0];
        EXPECT_EQ(trunkBatch.Owner, pTrunk) << nLevel;
        ASSERT_EQ(trunkBatch.Children.size(), 3u) << nLevel;
        for (const auto& pBranchBatch : trunkBatch.Children)
            EXPECT_EQ(pBranchBatch->Children.empty(), nLevel == 2) << nLevel;
        EXPECT_EQ(CountFaces(pGeometry->RootBatch), nAllFaces) << nLevel;
        if (nLevel == 0)
        {
            EXPECT_EQ(DigestTreeGeometryBatches(pGeometry->RootBatch), DigestTreeGeometryBatches(pPlain->RootBatch));
        }
    }

    const auto pLooped = build(0, {{pTrunk, pFirst}, {pFirst, pSecond}, {pSecond, pFirst}});
    const STreeGeometryBatch& level = *pLooped->RootBatch.Children.at(0);
    ASSERT_EQ(level.Children.size(), 2u);
    EXPECT_EQ(level.Children[0]->Owner, pTrunk);
    EXPECT_EQ(level.Children[0]->Children.size(), 1u); // the third branch
    const STreeGeometryBatch& firstBatch = *level.Children[1];
    EXPECT_EQ(firstBatch.Owner, pFirst);
    const auto itSecond = std::find_if(firstBatch.Children.begin(), firstBatch.Children.end(),
                                       [&](const auto& pChild) { return pChild->Owner == pSecond; });
    EXPECT_NE(itSecond, firstBatch.Children.end());
    EXPECT_TRUE(ChildNamesUnique(level));
    EXPECT_EQ(CountFaces(pLooped->RootBatch), nAllFaces);

    // The first group walked is a leaf's, which hangs below its branch as ever.
    CNode* pLeaf = m_pKit->Leaves()->m_vecNodes.at(0);
    const auto pLeafFirst = build(0, {}, pLeaf);
    ASSERT_EQ(pLeafFirst->Items.front()->Owner, pLeaf);
    const STreeGeometryBatch& leafLevel = *pLeafFirst->RootBatch.Children.at(0);
    ASSERT_EQ(leafLevel.Children.size(), 1u);
    EXPECT_EQ(leafLevel.Children[0]->Owner, pTrunk);
    bool bLeafBelowItsBranch = false;
    ForEachTreeGeometryBatch(pLeafFirst->RootBatch, [&](const STreeGeometryBatch& batch) {
        if (batch.Owner == pLeaf->GetParentNode())
            for (const auto& pChild : batch.Children)
                bLeafBelowItsBranch = bLeafBelowItsBranch || pChild->Owner == pLeaf;
    });
    EXPECT_TRUE(bLeafBelowItsBranch);
    EXPECT_EQ(CountFaces(pLeafFirst->RootBatch), nAllFaces);
}

TEST_F(TreeGeometryGrouping, MaterialAndGeneratorGiveOneBatchEach)
{
    const int64_t nAllFaces = CountFaces(Build(Grouped(2))->RootBatch);
    {
        const auto pGeometry = Build(Grouped(1));
        std::set<int32_t> setMaterials;
        for (const auto& pItem : pGeometry->Items)
            setMaterials.insert(pItem->ExportMaterialID);
        const STreeGeometryBatch& level = *pGeometry->RootBatch.Children[0];
        ASSERT_EQ(level.Children.size(), setMaterials.size());
        EXPECT_TRUE(ChildNamesUnique(level));
        auto itMaterial = setMaterials.begin();
        for (const auto& pBatch : level.Children)
        {
            ASSERT_EQ(pBatch->FacesByMaterial.size(), 1u) << pBatch->Name;
            EXPECT_EQ(pBatch->FacesByMaterial.begin()->first, *itMaterial++) << pBatch->Name;
            EXPECT_TRUE(IsExportName(pBatch->Name)) << pBatch->Name;
        }
        EXPECT_EQ(CountFaces(pGeometry->RootBatch), nAllFaces);
    }
    {
        const auto pGeometry = Build(Grouped(3));
        const STreeGeometryBatch& level = *pGeometry->RootBatch.Children[0];
        ASSERT_EQ(level.Children.size(), 3u);
        const CGenerator* apGenerators[3] = {m_pKit->Trunk(), m_pKit->Branches(), m_pKit->Leaves()};
        for (size_t g = 0; g < 3; ++g)
        {
            const STreeGeometryBatch& batch = *level.Children[g];
            // Named after the generator, counted up where two generators share a name.
            EXPECT_EQ(batch.Name.rfind(MakeExportMaterialName(apGenerators[g]->GetName()), 0), 0u) << batch.Name;
            for (const STreeGeometryItem* pItem : batch.Items)
                EXPECT_EQ(pItem->Generator, apGenerators[g]) << batch.Name;
        }
        EXPECT_TRUE(ChildNamesUnique(level));
        EXPECT_EQ(CountFaces(pGeometry->RootBatch), nAllFaces);
    }
}

TEST_F(TreeGeometryGrouping, EveryLeafMeshIsOneLeafReferenceUnderItsMaterialAtItsPosition)
{
    for (const int32_t nGrouping : {0, 1, 2, 3})
    {
        SExportSettings sSettings = Grouped(nGrouping);
        sSettings.IncludeLeafReferences = true;
        const auto pGeometry = Build(sSettings);
        std::map<const CNode*, int> mapSeen;
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            for (const auto& [nMaterial, vecItems] : batch.LeafReferencesByMaterial)
                for (const STreeGeometryItem* pItem : vecItems)
                {
                    EXPECT_EQ(pItem->ExportMaterialID, nMaterial);
                    EXPECT_EQ(pItem->MeshID, -3);
                    ASSERT_NE(pItem->Owner, nullptr);
                    const OxaVec3 vecPosition = pItem->Owner->GetPosition();
                    EXPECT_EQ(pItem->Position[0], vecPosition.x);
                    EXPECT_EQ(pItem->Position[1], vecPosition.y);
                    EXPECT_EQ(pItem->Position[2], vecPosition.z);
                    EXPECT_GT(pItem->Scale, 0.0f);
                    ++mapSeen[pItem->Owner];
                }
        });
        EXPECT_EQ(mapSeen.size(), m_pKit->Leaves()->m_vecNodes.size()) << nGrouping;
        for (const auto& [pNode, nCount] : mapSeen)
            EXPECT_EQ(nCount, 1) << nGrouping;
    }
}

TEST_F(TreeGeometryGrouping, HierarchySameOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<uint64_t> vecDigests;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        const auto pGeometry = Build(Grouped(0));
        uint64_t uiDigest = DigestTreeGeometryBatches(pGeometry->RootBatch);
        // The positions and spines are not in the batch digest: fold them in.
        ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
            for (const float f : batch.AbsPosition)
                uiDigest = uiDigest * 1099511628211ull ^ uint64_t(std::hash<float>()(f));
            for (const STreeGeometrySpinePoint& sPoint : batch.Spine)
                uiDigest = uiDigest * 1099511628211ull ^ uint64_t(std::hash<float>()(sPoint.Position[2]));
        });
        vecDigests.push_back(uiDigest);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(vecDigests[0], vecDigests[1]);
}

namespace
{
// The batch digest with what it leaves out folded in (the batches' origins, their spines, the geometry's two
// bounds), and whether those bounds are the boxes of the batches they cover.
struct SBatchTreeFacts
{
        uint64_t Digest = 0;
        bool BoundsCoverBatches = false;
};

void FoldFloat(uint64_t& uiDigest, float f)
{
    uint32_t uiBits = 0;
    std::memcpy(&uiBits, &f, sizeof(f));
    uiDigest = (uiDigest ^ uiBits) * 1099511628211ull;
}

void FoldBox(uint64_t& uiDigest, const OxaBox& box)
{
    for (const OxaVec3& vec : {box.m_vecMin, box.m_vecMax})
        for (const float f : {vec.x, vec.y, vec.z})
            FoldFloat(uiDigest, f);
}

SBatchTreeFacts BatchTreeFacts(const CTreeGeometry& geometry)
{
    SBatchTreeFacts sFacts;
    sFacts.Digest = DigestTreeGeometryBatches(geometry.RootBatch);
    ForEachTreeGeometryBatch(geometry.RootBatch, [&](const STreeGeometryBatch& batch) {
        for (const float f : batch.AbsPosition)
            FoldFloat(sFacts.Digest, f);
        for (const STreeGeometrySpinePoint& sPoint : batch.Spine)
            for (const float f : sPoint.Position)
                FoldFloat(sFacts.Digest, f);
    });
    FoldBox(sFacts.Digest, geometry.Bounds[0]);
    FoldBox(sFacts.Digest, geometry.Bounds[1]);
    // Every level's batches grow the box of all levels, level 0's that of the first level too.
    OxaBox aExpected[2];
    for (const auto& pLevel : geometry.RootBatch.Children)
        ForEachTreeGeometryBatch(*pLevel, [&](const STreeGeometryBatch& batch) {
            if (batch.Vertices.empty())
                return;
            MergeTreeGeometryBounds(aExpected[1], batch.Bounds);
            if (pLevel->Name == "LOD0")
                MergeTreeGeometryBounds(aExpected[0], batch.Bounds);
        });
    const auto same = [](const OxaBox& a, const OxaBox& b) {
        return a.IsValid() == b.IsValid() && (!a.IsValid() || (a.m_vecMin == b.m_vecMin && a.m_vecMax == b.m_vecMax));
    };
    sFacts.BoundsCoverBatches = same(aExpected[0], geometry.Bounds[0]) && same(aExpected[1], geometry.Bounds[1]);
    return sFacts;
}
} // namespace

// The batches are filled side by side: under every grouping, hierarchy level, level choice and blend option the
// batch tree, its spines and the geometry's bounds are the same on one and on four threads, and the bounds are
// those of the batches. Every third item blends into the skin of the item before it, so that blend pieces join
// faces, get batches of their own or are left out.
TEST_F(TreeGeometryGrouping, EveryGroupingFillsTheSameBatchesOnOneAndFourThreads)
{
    struct SCase
    {
            int32_t m_nGrouping;
            int32_t m_nLevel;
    };
    const SCase aCases[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    int nBlendBatches = 0;
    for (const SCase& c : aCases)
        for (const int32_t nBlends : {0, 1, 2})
            for (const int32_t nLods : {0, 1})
            {
                SExportSettings sSettings = Grouped(c.m_nGrouping, c.m_nLevel);
                sSettings.IncludeVertexBlends = nBlends;
                sSettings.GroupingLod = nLods;
                std::vector<SBatchTreeFacts> vecFacts;
                for (const int nThreads : {1, 4})
                {
                    CScopedThreadCount threads(nThreads);
                    auto pGeometry = std::make_unique<CTreeGeometry>(&m_pKit->Model(), sSettings);
                    m_pKit->Model().BuildGeometry(*pGeometry);
                    for (size_t i = 2; i < pGeometry->Items.size(); i += 3)
                    {
                        pGeometry->Items[i]->BlendSkin = pGeometry->Items[i - 1]->Skin;
                        pGeometry->Items[i]->BlendMaterialID = pGeometry->Items[i - 1]->MaterialID;
                    }
                    pGeometry->BuildMaterialTable();
                    pGeometry->BuildBatches();
                    pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f),
                                                                0.0f);
                    ForEachTreeGeometryBatch(pGeometry->RootBatch, [&](const STreeGeometryBatch& batch) {
                        nBlendBatches += batch.TypeCode >= c_nTreeGeometryBlendTypeOffset ? 1 : 0;
                    });
                    ASSERT_GT(CountFaces(pGeometry->RootBatch), 0);
                    vecFacts.push_back(BatchTreeFacts(*pGeometry));
                }
                const std::string strCase = std::to_string(c.m_nGrouping) + " level " + std::to_string(c.m_nLevel) +
                                            " blends " + std::to_string(nBlends) + " lods " + std::to_string(nLods);
                EXPECT_EQ(vecFacts[0].Digest, vecFacts[1].Digest) << strCase;
                EXPECT_TRUE(vecFacts[0].BoundsCoverBatches) << strCase;
                EXPECT_TRUE(vecFacts[1].BoundsCoverBatches) << strCase;
            }
    EXPECT_GT(nBlendBatches, 0);
}

// A tree large enough that its kind batches are filled on all threads each in turn, while its node batches are
// filled side by side: the batches on four threads are those of one thread either way.
TEST(TreeGeometryGroupingLarge, LargeAndSmallBatchesTogetherSameOnOneAndFourThreads)
{
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    CSampleTreeKit kit(SSampleTreeRecipe::Medium());
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ComputeSynchronously();
    for (const int32_t nGrouping : {0, 2})
    {
        std::vector<SBatchTreeFacts> vecFacts;
        size_t nLargest = 0;
        for (const int nThreads : {1, 4})
        {
            CScopedThreadCount threads(nThreads);
            SExportSettings sSettings;
            sSettings.Grouping = nGrouping;
            auto pGeometry = std::make_unique<CTreeGeometry>(&kit.Model(), sSettings);
            kit.Model().BuildGeometry(*pGeometry);
            pGeometry->BuildMaterialTable();
            pGeometry->BuildBatches();
            pGeometry->PreProcessBatchGeometryRecursive(pGeometry->RootBatch, OxaVec3(0.0f, 0.0f, 0.0f), 0.0f);
            ForEachTreeGeometryBatch(pGeometry->RootBatch,
                         [&](const STreeGeometryBatch& batch) { nLargest = std::max(nLargest, batch.Vertices.size()); });
            vecFacts.push_back(BatchTreeFacts(*pGeometry));
        }
        // The kind batches reach the size from which a batch is filled on all threads (two blocks of skin
        // indices, a third as many vertices at the least); the node batches stay below it.
        if (nGrouping == 2)
            EXPECT_GT(nLargest, 2 * c_nTreeGeometryVertexBlock / 3);
        else
            EXPECT_LT(nLargest, 2 * c_nTreeGeometryVertexBlock / 6);
        EXPECT_EQ(vecFacts[0].Digest, vecFacts[1].Digest) << nGrouping;
        EXPECT_TRUE(vecFacts[0].BoundsCoverBatches) << nGrouping;
        EXPECT_TRUE(vecFacts[1].BoundsCoverBatches) << nGrouping;
    }
}

// The medium tree's node batches (the default hierarchy grouping, nearly all of them filled side by side) and its
// OBJ file as they were recorded when the batches were filled one after another, on one and on four threads.
TEST(TreeGeometryGroupingLarge, MediumRecipeNodeBatchesAsRecorded)
{
    constexpr uint64_t c_uiNodeBatchesObjHash = 0xef13be6455ce079eull;
    constexpr uint64_t c_uiNodeBatchesDigest = 0xe39ec86a0c289d98ull;
    CGeneratorGroupSysApp sysApp;
    CSysAppScope scope(sysApp);
    CSampleTreeKit kit(SSampleTreeRecipe::Medium());
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ComputeSynchronously();
    for (const int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        CTempFolder folder;
        const std::string strPath = folder.FilePathUtf8("tree_medium.obj");
        uint64_t uiDigest = 0;
        ASSERT_TRUE(kit.Export(strPath, SExportSettings(), &uiDigest)) << nThreads;
        EXPECT_EQ(HashFileBytes(strPath), c_uiNodeBatchesObjHash) << std::hex << HashFileBytes(strPath);
        EXPECT_EQ(uiDigest, c_uiNodeBatchesDigest) << std::hex << uiDigest;
    }
}
