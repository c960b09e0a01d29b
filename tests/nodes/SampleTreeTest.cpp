// Whole sample trees computed and exported: the small recipe's counts and sound skins, and the medium recipe's
// OBJ file and export batches, the same on one and four threads and the same as before the compute and the
// export geometry build were made parallel.
#include "MeshChecker.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <omp.h>

namespace
{
// The medium recipe's OBJ file and export batches as the single-threaded code made them before the parallel
// compute and export geometry build (recorded from that code; any change to what a node computes changes them).
// The batches carry each vertex's bone: recorded again when the branches began to build their bones, and its
// wind data: recorded again when branches began to take theirs from their parent branch instead of the root, and
// again when the export began to leave out faces collapsed onto fewer than three points.
constexpr uint64_t c_uiMediumObjHash = 0xb9e16c4d35ec100cull;
constexpr uint64_t c_uiMediumDigest = 0xd3e571bbf438b823ull;

class SampleTree : public ::testing::Test
{
    protected:
        CNeutralSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

TEST_F(SampleTree, SmallRecipeCountsAndSoundSkins)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Small());
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.ComputeSynchronously();
    EXPECT_EQ(kit.Trunk()->m_vecNodes.size(), 1u);
    EXPECT_EQ(kit.Branches()->m_vecNodes.size(), 4u);
    // Twigs and leaves as Classic placement gives them for this recipe today (fewer than four per branch and
    // ten per twig: placement culls some); recorded, so that a change shows.
    EXPECT_EQ(kit.Twigs()->m_vecNodes.size(), 12u);
    EXPECT_EQ(kit.Leaves()->m_vecNodes.size(), 20u);
    EXPECT_EQ(kit.GetOutputVertexCount(), 1373u);
    EXPECT_EQ(kit.GetOutputTriangleCount(), 2240u);
    ASSERT_TRUE(kit.GetBox().IsValid());
    ASSERT_FALSE(kit.GetOutputSkins().empty());
    for (const CSkin* pSkin : kit.GetOutputSkins())
    {
        const CMeshChecker checker(*pSkin);
        EXPECT_TRUE(checker.IsSound());
        EXPECT_TRUE(checker.InsideBox(kit.GetBox()));
    }
}

TEST_F(SampleTree, MediumRecipeObjSameOnOneAndFourThreadsAndAsRecorded)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<uint64_t> vecHashes;
    std::vector<uint64_t> vecDigests;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        CSampleTreeKit kit(SSampleTreeRecipe::Medium());
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        kit.ComputeSynchronously();
        uint64_t uiDigest = 0;
        // The file's name is in the file (its material library) and names the root batch: the benchmark's.
        CTempFolder folder;
        const std::string strPath = folder.FilePathUtf8("tree_medium.obj");
        // Grouped by geometry type, the structure the recording was made with.
        SExportSettings sSettings;
        sSettings.Grouping = 2;
        ASSERT_TRUE(kit.Export(strPath, sSettings, &uiDigest)) << nThreads;
        vecHashes.push_back(HashFileBytes(strPath));
        vecDigests.push_back(uiDigest);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(vecHashes[0], vecHashes[1]);
    EXPECT_EQ(vecDigests[0], vecDigests[1]);
    EXPECT_EQ(vecHashes[0], c_uiMediumObjHash) << std::hex << vecHashes[0];
    EXPECT_EQ(vecDigests[0], c_uiMediumDigest) << std::hex << vecDigests[0];
}

// Every node the compute makes takes the next construction draw (its buffer bucket) in the order the
// one-by-one compute made them, whichever thread made it: generator after generator, within one parent after
// parent in the parent generator's order, a parent's children in their order; each generator lists its nodes in
// that order too. The same on one and on four threads.
TEST_F(SampleTree, NodesTakeTheirConstructionDrawsInTheOrderTheyAreMade)
{
    const int nPrevious = omp_get_max_threads();
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        CSampleTreeKit kit(SSampleTreeRecipe::Medium());
        ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
        uint32_t uiCursor = CNode::GetConstructionCursor();
        kit.ComputeSynchronously();
        size_t nWrong = 0;
        size_t nNodes = 0;
        const CGenerator* pParents = kit.Model().m_pRootNode->GetGenerator();
        for (const CGenerator* pGenerator : {kit.Trunk(), kit.Branches(), kit.Twigs(), kit.Leaves()})
        {
            std::vector<CNode*> vecMade;
            for (const CNode* pParent : pParents->m_vecNodes)
                for (size_t i = 0; i < pParent->GetChildObjectCount(); ++i)
                    if (CNode* pChild = pParent->GetChildNode(i); pChild != nullptr && pChild->GetGenerator() == pGenerator)
                        vecMade.push_back(pChild);
            EXPECT_EQ(pGenerator->m_vecNodes, vecMade) << nThreads;
            for (const CNode* pNode : vecMade)
            {
                uiCursor = RandomTableNext(uiCursor);
                nWrong += pNode->m_nBufferBucket != static_cast<int32_t>(RandomTable[uiCursor] * 1024.0f) ? 1 : 0;
                ++nNodes;
            }
            pParents = pGenerator;
        }
        EXPECT_GT(nNodes, 1000u);
        EXPECT_EQ(nWrong, 0u) << nThreads;
        EXPECT_EQ(CNode::GetConstructionCursor(), uiCursor) << nThreads;
    }
    omp_set_num_threads(nPrevious);
}

