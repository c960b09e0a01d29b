// Node-instance generation of a generator (knockout, extend parent, clip window, base generators) and the
// time-sliced computation of its instances.
#include "NodeTreeFixture.h"
#include "SplineProperty.h"

#include <omp.h>

namespace
{
class NodeInstanceGeneration : public NodeTreeTest
{
    protected:
        // The placements one parent gets from the generator.
        static ChildPlacementQueue Generate(CGenerator* pGenerator, CNode* pParent, uint32_t uiSeedOffset = 0)
        {
            ChildPlacementQueue queue;
            pGenerator->GenerateNodeInstances(uiSeedOffset, queue, pParent, false, 1.0f);
            return queue;
        }
        static int CountCulled(const ChildPlacementQueue& queue)
        {
            return static_cast<int>(std::count_if(queue.begin(), queue.end(), [](const SChildPlacement& s) {
                return s.HasFlag(SChildPlacement::c_ucCulled);
            }));
        }
};

// A wall clock that tests move by hand.
double g_dFakeClockMs = 0.0;
double FakeClockMs()
{
    return g_dFakeClockMs;
}
struct SFakeClockScope
{
        CGenerator::WallClock m_pfnPrevious = CGenerator::SetWallClock(&FakeClockMs);
        ~SFakeClockScope() { CGenerator::SetWallClock(m_pfnPrevious); }
};
} // namespace

TEST_F(NodeInstanceGeneration, KnockoutCullsByAmountPlusResolutionProfile)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    pMode->SetCount(20);
    pGenerator->m_pKnockout->m_fValue = 0.0f;
    EXPECT_EQ(CountCulled(Generate(pGenerator, m_pRoot)), 0);
    pGenerator->m_pKnockout->m_fValue = 1.0f;
    EXPECT_EQ(CountCulled(Generate(pGenerator, m_pRoot)), 20);
}

TEST_F(NodeInstanceGeneration, EveryRecordGetsItsIndexAndSeedAndTheOptimalStyleRepeatsDraws)
{
    // "Random Seeds:Style" exists only where the template's seed block sits inside its property order.
    SPropertyRecord sRecord;
    sRecord.m_strName = "Rec:Value";
    sRecord.m_eType = OxaProperty::eTypeReal;
    CScriptedNode::ResetTemplate();
    CScriptedNode::DeclareTemplate({}, {sRecord}, {0});
    CScriptedNode("declared").BuildPropertyTemplate();
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    CScriptedNode::ResetTemplate();
    ASSERT_NE(pGenerator->m_pSeedStyle, nullptr);
    pMode->SetCount(3);
    // A second parent with one extension end draws one priority more before the final pass.
    pGenerator->m_pExtendParent->SetInt(1);
    CScriptedNode extended("extended");
    extended.m_vecExtensionEnds = {CScriptedNode::SExtensionEnd{}};
    for (const int nStyle : {0, 1})
    {
        pGenerator->m_pSeedStyle->SetInt(nStyle);
        const ChildPlacementQueue a = Generate(pGenerator, m_pRoot, 5);
        const ChildPlacementQueue b = Generate(pGenerator, &extended, 5);
        ASSERT_EQ(a.size(), 3u);
        ASSERT_EQ(b.size(), 4u);
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].m_nIndex, static_cast<int32_t>(i));
            EXPECT_EQ(a[i].m_uiChildSeed == b[i].m_uiChildSeed, nStyle == 1) << nStyle << " " << i;
        }
        EXPECT_EQ(b[3].m_nIndex, 3);
        EXPECT_NE(a[0].m_uiChildSeed, a[1].m_uiChildSeed);
    }
}

TEST_F(NodeInstanceGeneration, ExtendParentUsesTheEndsTheStyleChooses)
{
    auto [pGenerator, pMode] = AddChildGenerator("Extensions");
    pMode->SetCount(0);
    m_pRoot->m_vecExtensionEnds = {CScriptedNode::SExtensionEnd{}};
    struct SCase
    {
            int m_nStyle;
            float m_fCount;
            size_t m_nExpected;
    };
    // The count is a whole-number curve (its evaluation adds 0.5): a value of 0.4 evaluates to 0.9, which the
    // truncation turns into no child.
    for (const SCase& sCase : {SCase{2, 1.0f, 1u}, SCase{3, 1.0f, 0u}, SCase{1, 0.4f, 0u}, SCase{1, 2.0f, 2u}})
    {
        pGenerator->m_pExtendParent->SetInt(sCase.m_nStyle);
        pGenerator->m_pExtendParentCount->m_fValue = sCase.m_fCount;
        const ChildPlacementQueue queue = Generate(pGenerator, m_pRoot);
        ASSERT_EQ(queue.size(), sCase.m_nExpected) << sCase.m_nStyle << " " << sCase.m_fCount;
        for (size_t j = 0; j < queue.size(); ++j)
        {
            EXPECT_TRUE(queue[j].HasFlag(SChildPlacement::c_ucEndPlacement));
            EXPECT_EQ(queue[j].HasFlag(SChildPlacement::c_ucSiblingExtensions), queue.size() != 1);
            EXPECT_FLOAT_EQ(queue[j].m_fPosition, 1.0f);
        }
        if (sCase.m_nExpected == 2)
        {
            EXPECT_FLOAT_EQ(queue[0].m_fAngle, 0.0f);
            EXPECT_FLOAT_EQ(queue[1].m_fAngle, 0.5f);
        }
    }
}

TEST_F(NodeInstanceGeneration, ClipWindowCullsOnlyWhenEnabled)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    pMode->SetCount(1);
    pGenerator->m_pPosition->m_fValue = 2.0f; // pushes the child past the parent's end
    pGenerator->m_pClip->SetEnabled(false);
    ChildPlacementQueue queue = Generate(pGenerator, m_pRoot);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_GT(queue[0].m_fPosition, 1.0f);
    EXPECT_EQ(CountCulled(queue), 0);
    pGenerator->m_pClip->SetEnabled(true);
    pGenerator->m_pClip->m_fValue = 0.0f;
    EXPECT_EQ(CountCulled(Generate(pGenerator, m_pRoot)), 1);
}

TEST_F(NodeInstanceGeneration, BaseGeneratorBelowATrunkReportsAndMakesNothing)
{
    auto [pBase, pModeBase] = AddGenerator("Base");
    static_cast<CScriptedNode*>(pBase->m_pTemplateNode)->m_bIsBaseType = true;
    pModeBase->SetCount(3);
    CScriptedNode branch("branch");
    EXPECT_TRUE(Generate(pBase, &branch).empty());
    MergeMessages(&pBase->m_sMessageCollector);
    ASSERT_EQ(pBase->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(pBase->m_sMessageCollector.m_vecMergedMessages[0].m_nId, 109);
}

TEST_F(NodeInstanceGeneration, BeginComputePassWithoutVisibleNodesAlwaysAnswersTrue)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    pGenerator->m_bNeedsCompute = false;
    pGenerator->m_bGeometryChanged = false;
    EXPECT_TRUE(pGenerator->BeginComputePass(false));
    EXPECT_TRUE(pGenerator->BeginComputePass(true));
    EXPECT_FALSE(pGenerator->m_bStarted);
}

TEST_F(NodeInstanceGeneration, TimeRuleStopsOnlyAfterMoreThanTheLimitAndResumes)
{
    // One thread: chunks of one instance. Every branch computed moves the clock by 100 ms; the compute style
    // other than 1 counts from the reference time.
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    pModeBranches->SetCount(6);
    Regenerate(*m_pRoot);
    SFakeClockScope clock;
    for (CNode* pBranch : pBranches->m_vecNodes)
        static_cast<CScriptedNode*>(pBranch)->m_fnComputeGeometry = [](CScriptedNode&) { g_dFakeClockMs += 100.0; };
    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    // Reference 0: the third node ends at exactly 300 ms and the computation goes on; reference -1: 301 ms.
    for (const auto& [dReference, nNext] : {std::pair{0.0, 4}, std::pair{-1.0, 3}})
    {
        g_dFakeClockMs = 0.0;
        for (CNode* pBranch : pBranches->m_vecNodes)
            pBranch->InvalidateGeometry();
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        bool bChanged = false;
        EXPECT_FALSE(pBranches->ComputeNodesQuantized(bChanged, dReference, false)) << dReference;
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(pBranches->m_nNextNodeIndex, nNext) << dReference;
        // The next step resumes there and finishes.
        EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, g_dFakeClockMs, false));
        EXPECT_TRUE(pBranches->m_bComputeDone);
        EXPECT_FALSE(pBranches->m_bNeedsCompute);
    }
    omp_set_num_threads(nThreads);
}

TEST_F(NodeInstanceGeneration, ResolveGeneratorGuidsDropsUnknownOnes)
{
    auto [pA, pModeA] = AddChildGenerator("A");
    SGuid guidUnknown = SGuid::FromWords(1, 2);
    std::vector<SGuid> vecGuids{guidUnknown, pA->GetGuid(), m_pRootGenerator->GetGuid()};
    std::vector<CGenerator*> vecOut;
    ResolveGeneratorGuids(m_model, vecGuids, vecOut);
    EXPECT_EQ(vecOut, (std::vector<CGenerator*>{pA, m_pRootGenerator}));
    EXPECT_EQ(vecGuids, (std::vector<SGuid>{pA->GetGuid(), m_pRootGenerator->GetGuid()}));
}
