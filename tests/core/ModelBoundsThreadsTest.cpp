// The tree's bounds come out the same whatever the number of threads: a generator with fewer nodes than a quarter
// of the threads takes its nodes one by one, and its nodes bound the tree there too, also on a pass in which
// they have nothing to redo.
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace
{
class ModelBoundsThreadsTest : public CRecordingSysAppTest
{
    protected:
        ~ModelBoundsThreadsTest() override { omp_set_num_threads(m_nThreadsBefore); }
        int m_nThreadsBefore = omp_get_max_threads();
};

OxaBox BoundsOnThreads(int nThreads, const SSampleTreeRecipe& recipe)
{
    omp_set_num_threads(nThreads);
    CSampleTreeKit kit(recipe);
    kit.ComputeSynchronously();
    // A computation again with nothing changed: the nodes have nothing to redo and the box is made again.
    kit.Model().m_bRecomputePending = true;
    kit.ComputeSynchronously();
    return kit.Model().GetBoundingBox();
}
} // namespace

TEST_F(ModelBoundsThreadsTest, TheTreesBoxIsTheSameOnOneAndOnSixteenThreads)
{
    for (const SSampleTreeRecipe& recipe : {SSampleTreeRecipe::Trunk(), SSampleTreeRecipe::Small()})
    {
        const OxaBox one = BoundsOnThreads(1, recipe);
        ASSERT_TRUE(one.IsValid()) << recipe.m_strName;
        EXPECT_GT(one.m_vecMax.z - one.m_vecMin.z, 1.0f) << recipe.m_strName << ": the trunk stands up";
        for (const int nThreads : {4, 16})
        {
            const OxaBox many = BoundsOnThreads(nThreads, recipe);
            ASSERT_TRUE(many.IsValid()) << recipe.m_strName << " on " << nThreads << " threads";
            EXPECT_EQ(many.m_vecMin, one.m_vecMin) << recipe.m_strName << " on " << nThreads << " threads";
            EXPECT_EQ(many.m_vecMax, one.m_vecMax) << recipe.m_strName << " on " << nThreads << " threads";
        }
    }
}
