// The tree's box after every computation holds the whole tree: the nodes of the generators a recomputation
// finds clean (it computes only what changed, but the box starts empty) and the batched leaves, which are no
// nodes of the computation.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"

#include <gtest/gtest.h>

namespace
{
// The host makes the curve columns of the batched leaves' "Leaves:Type" rows.
class ModelBoundsRecomputeTest : public ::testing::Test
{
    protected:
        CGeneratorGroupSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};

        static bool Holds(const OxaBox& outer, const OxaBox& inner)
        {
            return outer.IsValid() && inner.IsValid() && outer.m_vecMin.x <= inner.m_vecMin.x &&
                   outer.m_vecMin.y <= inner.m_vecMin.y && outer.m_vecMin.z <= inner.m_vecMin.z &&
                   outer.m_vecMax.x >= inner.m_vecMax.x && outer.m_vecMax.y >= inner.m_vecMax.y &&
                   outer.m_vecMax.z >= inner.m_vecMax.z;
        }
        // The box of every shown node of the generator.
        static OxaBox NodesBox(const CGenerator& generator)
        {
            OxaBox box;
            for (CNode* pNode : generator.m_vecNodes)
                if (pNode != nullptr && pNode->GetBoundingBox().IsValid())
                    box.ExpandToInclude(pNode->GetBoundingBox());
            return box;
        }
        // Computes as the window does: the computation, then the buffers built for the view, which takes the
        // generators' changed geometry.
        static void ComputeAndBuild(CTreeModel& model)
        {
            model.m_bRecomputePending = true;
            model.ComputeSynchronously(0);
            model.CreateVertexBuffers(0, false);
        }
};
} // namespace

TEST_F(ModelBoundsRecomputeTest, TheBoxHoldsTheBatchedLeavesAndStaysWhenARecomputationFindsEverythingClean)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Batched());
    ASSERT_TRUE(kit.GetErrors().empty());
    ComputeAndBuild(kit.Model());
    const CNode* pBatch = kit.Leaves()->m_pBatchedTemplate;
    ASSERT_NE(pBatch, nullptr);
    const OxaBox boxLeaves = pBatch->GetBoundingBox();
    ASSERT_TRUE(boxLeaves.IsValid()) << "the batch holds no leaves";
    const OxaBox boxFirst = kit.Model().GetBoundingBox();
    EXPECT_TRUE(Holds(boxFirst, NodesBox(*kit.Trunk())));
    EXPECT_TRUE(Holds(boxFirst, NodesBox(*kit.Branches())));
    EXPECT_TRUE(Holds(boxFirst, boxLeaves)) << "leaves stick out of the tree's box";

    // Nothing changed: the computation redoes no node, and the box is still the tree's.
    ComputeAndBuild(kit.Model());
    const OxaBox boxAgain = kit.Model().GetBoundingBox();
    ASSERT_TRUE(boxAgain.IsValid()) << "the box went empty";
    EXPECT_EQ(boxAgain.m_vecMin, boxFirst.m_vecMin);
    EXPECT_EQ(boxAgain.m_vecMax, boxFirst.m_vecMax);
}

TEST_F(ModelBoundsRecomputeTest, ALeafChangeRecomputesTheLeavesAndTheBoxKeepsTheTrunk)
{
    for (const char* szLeaves : {"Leaf Mesh", "BatchedLeaf"})
    {
        SCOPED_TRACE(szLeaves);
        CSampleTreeKit kit(SSampleTreeRecipe{"leaf change", 6, 0, 12, "Branch", szLeaves});
        ASSERT_TRUE(kit.GetErrors().empty());
        ComputeAndBuild(kit.Model());
        const OxaBox boxTrunk = NodesBox(*kit.Trunk());
        ASSERT_TRUE(boxTrunk.IsValid());
        ASSERT_TRUE(Holds(kit.Model().GetBoundingBox(), boxTrunk));

        ASSERT_TRUE(kit.Set(kit.Leaves(), "Leaves:Size", 0.5f));
        ComputeAndBuild(kit.Model());
        EXPECT_TRUE(Holds(kit.Model().GetBoundingBox(), boxTrunk)) << "the trunk fell out of the tree's box";
        EXPECT_TRUE(Holds(kit.Model().GetBoundingBox(), NodesBox(*kit.Branches())));
    }
}
