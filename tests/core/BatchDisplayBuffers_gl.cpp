// The display buffers of a batch compute: built only for what draws the tree or reads the bounds counted from them.
#include "GeneratorGroupSysApp.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>
#include <vector>

namespace BatchDisplayBuffersGlFile
{
class CBatchSysApp : public CGeneratorGroupSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
};

size_t CountBufferEntries(const CTreeModel& model)
{
    size_t nEntries = 0;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        for (const auto& vecLevel : pGenerator->m_vecVertexBuffers)
            for (const CGenerator::VertexBufferSlot& slot : vecLevel)
                nEntries += slot.size();
    return nEntries;
}

std::vector<float> CountedBounds(const CTreeModel& model)
{
    return std::vector<float>(model.m_sStatistics[0].m_afBounds, model.m_sStatistics[0].m_afBounds + 6);
}

class BatchDisplayBuffers : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
        }

        CBatchSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace BatchDisplayBuffersGlFile

using BatchDisplayBuffersGlFile::BatchDisplayBuffers;
using namespace BatchDisplayBuffersGlFile;

// An export reads the computed nodes, so the batch compute leaves the buffers unbuilt (on the x-large tree they
// cost an OBJ export 0.3 s and 150 MB). A visibility render (a game export's ambient occlusion) builds them first:
// the same buffers and counted bounds as a compute that built them at once.
TEST_F(BatchDisplayBuffers, AreBuiltOnlyWhenAVisibilityRenderReadsThem)
{
    // As the batch jobs compute: without the ambient-occlusion render, which would draw the buffers at once.
    CSampleTreeKit lazy(SSampleTreeRecipe::Twigs());
    lazy.Model().ComputeSynchronously(1, false);
    EXPECT_TRUE(lazy.Model().m_bDisplayBuffersOwed);
    EXPECT_EQ(CountBufferEntries(lazy.Model()), 0u);

    CSampleTreeKit eager(SSampleTreeRecipe::Twigs());
    eager.Model().ComputeSynchronously(1, false);
    eager.Model().BuildOwedDisplayBuffers();
    ASSERT_GT(CountBufferEntries(eager.Model()), 0u);
    const std::vector<float> vecBounds = CountedBounds(eager.Model());

    lazy.Model().RenderVisibilityLookup(1);
    EXPECT_FALSE(lazy.Model().m_bDisplayBuffersOwed);
    EXPECT_EQ(CountBufferEntries(lazy.Model()), CountBufferEntries(eager.Model()));
    EXPECT_EQ(CountedBounds(lazy.Model()), vecBounds);
    // Built once: a second reader finds nothing owed.
    lazy.Model().BuildOwedDisplayBuffers();
    EXPECT_EQ(CountBufferEntries(lazy.Model()), CountBufferEntries(eager.Model()));
}
