// Node-instance generation of a generator (knockout, extend parent, clip window, base generators) and the
// time-sliced computation of its instances.
#include "NodeTreeFixture.h"
#include "RayTracingSysApp.h"
#include "TestSkin.h"
#include "forces/ForceObject.h"
#include "forces/Projector.h"
#include "forces/RayCast.h"
#include "generators/BaseReference.h"
#include "model/SceneFactories.h"
#include "oxacommon/SplineProperty.h"

#include <cfloat>
#include <cmath>
#include <memory>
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

// The OpenMP thread count for one scope.
struct SInstanceThreadsScope
{
        explicit SInstanceThreadsScope(int nThreads) { omp_set_num_threads(nThreads); }
        ~SInstanceThreadsScope() { omp_set_num_threads(m_nPrevious); }
        int m_nPrevious = omp_get_max_threads();
};

// An application whose mouse action 0 is held while the test says so.
class CMouseActionSysApp : public CRecordingSysApp
{
    public:
        bool MouseAction(int nKind) override { return m_bHeld && nKind == 0; }
        bool m_bHeld = false;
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

// Placing on a parent with anchors shows the generator's anchor choice; placing on one without hides it again.
TEST_F(NodeInstanceGeneration, PlacingOnAnchorsShowsTheAnchorChoice)
{
    auto [pGenerator, pMode] = AddChildGenerator("Leaves");
    pMode->SetCount(3);
    ASSERT_NE(pGenerator->m_pAnchorsProperty, nullptr);
    m_pRoot->m_bIsMeshBased = true;
    m_pRoot->m_vecAnchorPlacements.resize(2);
    EXPECT_EQ(Generate(pGenerator, m_pRoot).size(), 2u);
    EXPECT_TRUE(pGenerator->IsPropertyVisible(pGenerator->m_pAnchorsProperty));
    m_pRoot->m_bIsMeshBased = false;
    EXPECT_EQ(Generate(pGenerator, m_pRoot).size(), 3u);
    EXPECT_FALSE(pGenerator->IsPropertyVisible(pGenerator->m_pAnchorsProperty));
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

TEST_F(NodeInstanceGeneration, StyleOneLimitsFollowTheMouseAndTheSliceFlags)
{
    CMouseActionSysApp sysApp;
    CSysAppScope scope(sysApp);
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    pModeBranches->SetCount(6);
    Regenerate(*m_pRoot);
    SFakeClockScope clock;
    double dStepMs = 0.0;
    for (CNode* pBranch : pBranches->m_vecNodes)
        static_cast<CScriptedNode*>(pBranch)->m_fnComputeGeometry = [&dStepMs](CScriptedNode&) {
            g_dFakeClockMs += dStepMs;
        };
    SInstanceThreadsScope threads(1);
    struct SCase
    {
            bool m_bMouse;
            bool m_bLongSlice;
            bool m_bUnlimited;
            double m_dStepMs;
            int m_nNext; // -1: finished in the first step
    };
    // The limit counts from the start of the step, not from the model's reference time.
    const SCase aCases[] = {{true, false, false, 20.0, 2},  {true, true, false, 20.0, 2},
                            {false, true, false, 400.0, 3}, {false, false, false, 400.0, 1},
                            {false, false, false, 150.0, 3}, {true, false, true, 1000.0, -1}};
    for (const SCase& sCase : aCases)
    {
        sysApp.m_bHeld = sCase.m_bMouse;
        m_model.m_bLongSlice = sCase.m_bLongSlice;
        m_model.m_bUnlimitedSlice = sCase.m_bUnlimited;
        dStepMs = sCase.m_dStepMs;
        g_dFakeClockMs = 5000.0;
        for (CNode* pBranch : pBranches->m_vecNodes)
            pBranch->InvalidateGeometry();
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        bool bChanged = false;
        const bool bFinished = pBranches->ComputeNodesQuantized(bChanged, 0.0, true);
        EXPECT_EQ(bFinished, sCase.m_nNext < 0) << sCase.m_dStepMs;
        if (!bFinished)
        {
            EXPECT_EQ(pBranches->m_nNextNodeIndex, sCase.m_nNext) << sCase.m_dStepMs;
        }
    }
    m_model.m_bLongSlice = false;
    m_model.m_bUnlimitedSlice = false;
}

TEST_F(NodeInstanceGeneration, FewInstancesComputeInListOrderAndMoreInParallelChunks)
{
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    SInstanceThreadsScope threads(16);
    SFakeClockScope clock;
    g_dFakeClockMs = 0.0;
    for (const int nCount : {4, 5})
    {
        pModeBranches->SetCount(nCount);
        Regenerate(*m_pRoot);
        std::vector<CNode*> vecOrder;
        // The few-instances path runs on the calling thread; the parallel one records under a lock.
        for (CNode* pBranch : pBranches->m_vecNodes)
            static_cast<CScriptedNode*>(pBranch)->m_fnComputeGeometry = [&vecOrder](CScriptedNode& node) {
#pragma omp critical(NodeInstanceGenerationOrder)
                vecOrder.push_back(&node);
            };
        // The list order is not the sibling order: the few-instances path keeps the list order.
        std::reverse(pBranches->m_vecNodes.begin(), pBranches->m_vecNodes.end());
        for (CNode* pBranch : pBranches->m_vecNodes)
            pBranch->InvalidateGeometry();
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        bool bChanged = false;
        EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, 0.0, false));
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(pBranches->m_bFewInstances, nCount == 4);
        EXPECT_FALSE(pBranches->m_bSerial);
        EXPECT_EQ(pBranches->m_nThreadCount, 16);
        ASSERT_EQ(vecOrder.size(), static_cast<size_t>(nCount));
        if (nCount == 4)
            EXPECT_EQ(vecOrder, pBranches->m_vecNodes);
        else
            EXPECT_EQ(pBranches->m_vecThreadWork.size(), 16u);
        std::reverse(pBranches->m_vecNodes.begin(), pBranches->m_vecNodes.end());
    }
}

TEST_F(NodeInstanceGeneration, EveryNodeThatDidWorkIsHandedToTheActingForces)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    auto* pForce = new CForceObject(&m_model);
    m_model.m_vecForces.push_back(pForce);
    pForce->m_pType->SetClampedInt(CForceObject::eForceGeometry);
    pForce->m_pMeshSource->SetClampedInt(CForceObject::eMeshSourceGenerators);
    pForce->GetKind();
    pForce->BuildRayTracingScene();
    CTestSkin skin({OxaVec3::Zero, OxaVec3::AxisX, OxaVec3::AxisY}, {0, 1, 2});
    SInstanceThreadsScope threads(16);
    SFakeClockScope clock;
    g_dFakeClockMs = 0.0;
    // Four instances take the few-instances path, five the parallel chunks; a node without work is not handed on.
    for (const int nCount : {4, 5})
    {
        pModeBranches->SetCount(nCount);
        Regenerate(*m_pRoot);
        pForce->m_setSourceGenerators = {pBranches};
        m_model.m_vecActingForces = {pForce};
        for (CNode* pBranch : pBranches->m_vecNodes)
            static_cast<CScriptedNode*>(pBranch)->m_vecBufferSkins = {skin.Get()};
        bool bChanged = false;
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, 0.0, false));
        EXPECT_EQ(pForce->m_mapGeneratorGeometries.size(), static_cast<size_t>(nCount)) << nCount;

        pForce->ReleaseGeneratorGeometries();
        for (CNode* pBranch : pBranches->m_vecNodes)
            if (pBranch != pBranches->m_vecNodes.front())
                pBranch->InvalidateGeometry();
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, 0.0, false));
        EXPECT_EQ(pForce->m_mapGeneratorGeometries.size(), static_cast<size_t>(nCount - 1)) << nCount;
        pForce->ReleaseGeneratorGeometries();
    }
    m_model.m_vecActingForces.clear();
}

TEST_F(NodeInstanceGeneration, AStopAtTheLastInstanceStillFinishes)
{
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    SInstanceThreadsScope threads(16);
    SFakeClockScope clock;
    pModeBranches->SetCount(3);
    Regenerate(*m_pRoot);
    // Only the last instance does work, and it passes the limit.
    for (CNode* pBranch : pBranches->m_vecNodes)
        pBranch->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    CNode* pLast = pBranches->m_vecNodes.back();
    static_cast<CScriptedNode*>(pLast)->m_fnComputeGeometry = [](CScriptedNode&) { g_dFakeClockMs += 500.0; };
    g_dFakeClockMs = 0.0;
    pLast->InvalidateGeometry();
    ASSERT_TRUE(pBranches->BeginComputePass(true));
    for (CNode* pBranch : pBranches->m_vecNodes)
        if (pBranch != pLast)
            pBranch->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
    bool bChanged = false;
    EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, 0.0, false));
    EXPECT_TRUE(pBranches->m_bFewInstances);
    EXPECT_TRUE(pBranches->m_bComputeDone);
    EXPECT_TRUE(bChanged);
}

TEST_F(NodeInstanceGeneration, PendingChangesRunOnTheCallingThreadAndGiveTheSameResultForAnyThreadCount)
{
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    auto [pLeaves, pModeLeaves] = AddGenerator("Leaves");
    Link(pBranches, pLeaves);
    pModeBranches->SetCount(12);
    Regenerate(*m_pRoot);
    SFakeClockScope clock;
    g_dFakeClockMs = 0.0;

    // A read inside a parallel region leaves the pending change pass alone; the next read outside runs it.
    m_model.m_bFullRecompute = false;
    pLeaves->m_pPass->SetInt(pLeaves->m_pPass->GetInt() + 1);
#pragma omp parallel num_threads(1)
    (void)pLeaves->m_pPass->GetClampedInt();
    EXPECT_TRUE(pLeaves->IsDirty());
    EXPECT_FALSE(m_model.m_bFullRecompute);
    (void)pLeaves->m_pPass->GetClampedInt();
    EXPECT_FALSE(pLeaves->IsDirty());
    EXPECT_TRUE(m_model.m_bFullRecompute);

    // Each branch records the pass it read; every node has its own slot.
    const std::vector<CNode*> vecBranches = pBranches->m_vecNodes;
    std::vector<std::vector<int>> vecResults;
    for (const int nThreads : {1, 8})
    {
        SInstanceThreadsScope threads(nThreads);
        std::atomic<int> nDirtyReads{0};
        std::vector<int> vecRead(vecBranches.size(), -1);
        for (size_t i = 0; i < vecBranches.size(); ++i)
            static_cast<CScriptedNode*>(vecBranches[i])->m_fnComputeGeometry =
                [&nDirtyReads, &vecRead, pLeaves, i](CScriptedNode&) {
                    if (pLeaves->IsDirty())
                        ++nDirtyReads;
                    vecRead[i] = pLeaves->m_pPass->GetClampedInt();
                };
        m_model.m_bFullRecompute = false;
        const int nPass = nThreads == 1 ? 2 : 3;
        pLeaves->m_pPass->SetInt(nPass);
        for (CNode* pBranch : vecBranches)
            pBranch->InvalidateGeometry();
        ASSERT_TRUE(pBranches->BeginComputePass(true));
        bool bChanged = false;
        EXPECT_TRUE(pBranches->ComputeNodesQuantized(bChanged, 0.0, false)) << nThreads;
        EXPECT_EQ(nDirtyReads.load(), 0) << nThreads;
        EXPECT_FALSE(pLeaves->IsDirty());
        EXPECT_TRUE(m_model.m_bFullRecompute);
        for (int& nRead : vecRead)
            nRead -= nPass;
        vecResults.push_back(vecRead);
    }
    EXPECT_EQ(vecResults[0], vecResults[1]);
    EXPECT_EQ(vecResults[0], std::vector<int>(vecBranches.size(), 0));
}

TEST_F(NodeInstanceGeneration, RandomizingNextToAStitchGeneratorKeepsTheGenerationSeed)
{
    CScriptedNode::ResetTemplate();
    CScriptedNode::DeclareTemplate({"Random Seeds:Twig"}, {}, {});
    CScriptedNode("declared").BuildPropertyTemplate();
    auto [pBranches, pModeBranches] = AddChildGenerator("Branches");
    auto [pStitch, pModeStitch] = AddGenerator("Stitch");
    auto [pLeaves, pModeLeaves] = AddGenerator("Leaves");
    auto [pFruit, pModeFruit] = AddChildGenerator("Fruit");
    CScriptedNode::ResetTemplate();
    static_cast<CScriptedNode*>(pStitch->m_pTemplateNode)->m_bIsStitchType = true;
    Link(pBranches, pStitch);
    Link(pStitch, pLeaves);
    // Above the stitch, below it, and apart from it.
    for (CGenerator* pGenerator : {pBranches, pLeaves, pFruit})
    {
        ASSERT_EQ(pGenerator->GetSeedProperties().size(), 1u);
        const int nGeneration = pGenerator->m_pGenerationSeed->GetInt();
        const int nForces = pGenerator->m_pForceSeed->GetInt();
        const int nTwig = pGenerator->GetSeedProperties()[0]->GetInt();
        unsigned uiCursor = 17;
        pGenerator->RandomizeSeeds(&uiCursor, true);
        EXPECT_EQ(pGenerator->m_pGenerationSeed->GetInt() == nGeneration, pGenerator != pFruit) << pGenerator->GetName();
        EXPECT_NE(pGenerator->m_pForceSeed->GetInt(), nForces);
        EXPECT_NE(pGenerator->GetSeedProperties()[0]->GetInt(), nTwig);
    }
}

TEST_F(NodeInstanceGeneration, ProjectorsFeedingABaseGeneratorChooseTargetsComputedInAnEarlierPass)
{
    auto [pBase, pModeBase] = AddChildGenerator("Base", 1);
    static_cast<CScriptedNode*>(pBase->m_pTemplateNode)->m_bIsBaseType = true;
    pBase->m_pGenerationSeed->SetInt(77);
    auto [pTrunk, pModeTrunk] = AddChildGenerator("Trunk", 0);
    auto [pLeaves, pModeLeaves] = AddChildGenerator("Leaves", 1);
    auto [pFruit, pModeFruit] = AddChildGenerator("Fruit", 0);
    pTrunk->m_bComputed = true;
    pFruit->m_bComputed = true;
    // The model's root generator gets no check.
    auto* pTreeTemplate = static_cast<CScriptedNode*>(m_pRootGenerator->m_pTemplateNode);
    pTreeTemplate->m_fnIsRootType = [](const CScriptedNode&) { return true; };
    CProjector& projector = *CreateProjector(&m_model, 0);
    // Checks for every generator but the root one: the Base generator among the bases.
    ASSERT_EQ(projector.m_mapTargetChecks.size(), 3u);
    ASSERT_NE(projector.GetBaseCheck(*pBase), nullptr);
    EXPECT_EQ(projector.GetTargetCheck(*pLeaves)->GetName(), "Ray Casting:Target Generators:Leaves");
    projector.GetTargetCheck(*pTrunk)->SetInt(1);
    projector.GetTargetCheck(*pLeaves)->SetInt(1);
    projector.m_pBlockers->SetInt(1);

    const auto castFor = [&]() {
        m_pRoot->m_fnIsRootType = [](const CScriptedNode&) { return true; };
        pBase->ClearMessages();
        projector.m_vecCastGenerators.clear();
        Generate(pBase, m_pRoot);
        m_pRoot->m_fnIsRootType = nullptr;
        MergeMessages(&pBase->m_sMessageCollector);
        return pBase->m_sMessageCollector.m_vecMergedMessages.size();
    };
    // Not fed while the base check is off.
    EXPECT_EQ(castFor(), 0u);
    EXPECT_TRUE(projector.m_vecCastGenerators.empty());
    projector.GetBaseCheck(*pBase)->SetInt(1);
    // The trunk is a target; the leaves are computed in the Base generator's own pass (108); the fruit blocks.
    ASSERT_EQ(castFor(), 1u);
    EXPECT_EQ(pBase->m_sMessageCollector.m_vecMergedMessages[0].m_nId, 108);
    EXPECT_EQ(projector.m_vecCastGenerators, (std::vector<CGenerator*>{pTrunk, pFruit}));
    EXPECT_EQ(projector.m_nTargetCount, 1);
    EXPECT_EQ(projector.m_nLastCastSeed, 77);
    // A target not computed yet learns the pass it must be in.
    pTrunk->m_bComputed = false;
    EXPECT_EQ(castFor(), 1u);
    EXPECT_EQ(pTrunk->m_nComputedPass, 0);
    EXPECT_EQ(projector.m_vecCastGenerators, (std::vector<CGenerator*>{pFruit}));
    // A disabled projector feeds nothing; a filter chooses by name.
    projector.m_pStatus->SetInt(1);
    EXPECT_EQ(castFor(), 0u);
    EXPECT_TRUE(projector.m_vecCastGenerators.empty());
    projector.m_pStatus->SetInt(0);
    projector.m_pBaseStyle->SetInt(1);
    projector.m_pBaseFilter->SetString("Bas");
    projector.m_pTargetStyle->SetInt(1);
    projector.m_pTargetFilter->SetString("Fruit");
    projector.m_pBlockers->SetInt(0);
    EXPECT_EQ(castFor(), 0u);
    EXPECT_EQ(projector.m_vecCastGenerators, (std::vector<CGenerator*>{pFruit}));

    // Renamed generators keep their checks; a second one of a name is numbered.
    pFruit->SetName("Leaves");
    projector.UpdateGeneratorProperties();
    EXPECT_EQ(projector.GetTargetCheck(*pFruit)->GetName(), "Ray Casting:Target Generators:Leaves (2)");
    EXPECT_TRUE(projector.GetTargetCheck(*pLeaves)->GetClampedBool());
    pTreeTemplate->m_fnIsRootType = nullptr;
}

namespace
{
// A generator of one node whose skin is a square of side 4 about (0, 0) at the height, facing up (its front
// seen from above) or down, for the casts of a projector above it.
struct SProjectorSurface
{
        SProjectorSurface(CGenerator* pGenerator, float z, bool bFacingUp)
            : m_skin({{-2, -2, z}, {2, -2, z}, {-2, 2, z}, {2, 2, z}}, {0, 1, 3, 0, 3, 2}), m_node("surface")
        {
            // The caster's front side: the winding whose downward ray is accepted at threshold 0.
            CRayCast caster;
            caster.Start(m_skin.Get(), 1);
            SProjectorRay sProbe;
            sProbe.m_vecOrigin = OxaVec3(0.5f, 0.5f, z + 1.0f);
            sProbe.m_vecDirection = OxaVec3(0.0f, 0.0f, -1.0f);
            CRayCast* apCasters[] = {&caster};
            CProjector::FastCastAtEverything(1, &sProbe, 1, apCasters, 10.0f, 0.0f, &m_node, 0);
            caster.End();
            if (sProbe.m_bHit != bFacingUp)
                m_skin.SetIndices({0, 3, 1, 0, 2, 3});
            m_node.m_vecBufferSkins.push_back(m_skin.Get());
            m_node.SetGenerator(pGenerator);
            pGenerator->AddNode(&m_node);
            pGenerator->m_bComputed = true;
            m_pGenerator = pGenerator;
        }
        ~SProjectorSurface() { m_pGenerator->m_vecNodes.clear(); }
        SProjectorSurface(const SProjectorSurface&) = delete;
        SProjectorSurface& operator=(const SProjectorSurface&) = delete;

        CTestSkin m_skin;
        CScriptedNode m_node;
        CGenerator* m_pGenerator = nullptr;
};
} // namespace

TEST_F(NodeInstanceGeneration, ProjectorRaysPlaceBaseNodesWhereTheyHitTheirTargets)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    auto [pBase, pModeBase] = AddChildGenerator("Base", 1);
    static_cast<CScriptedNode*>(pBase->m_pTemplateNode)->m_bIsBaseType = true;
    auto [pWall, pModeWall] = AddChildGenerator("Wall", 0);
    auto [pShield, pModeShield] = AddChildGenerator("Shield", 0);
    SProjectorSurface wall(pWall, 0.0f, true);
    auto pShieldSurface = std::make_unique<SProjectorSurface>(pShield, 5.0f, true);
    // A disk of radius 0: every ray starts at its centre, 10 above the wall, and reaches 20 down.
    CProjector& projector = *CreateProjector(&m_model, 0);
    projector.m_pRadius->SetAsFloat(0.0f);
    projector.m_pCountAbsolute->SetInt(3);
    projector.SetTranslation(OxaVec3(0.5f, 0.25f, 10.0f));
    projector.GetTargetCheck(*pWall)->SetInt(1);
    projector.GetBaseCheck(*pBase)->SetInt(1);
    const auto generate = [&]() {
        m_pRoot->m_fnIsRootType = [](const CScriptedNode&) { return true; };
        pBase->ClearMessages();
        ChildPlacementQueue queue = Generate(pBase, m_pRoot);
        m_pRoot->m_fnIsRootType = nullptr;
        EXPECT_EQ(queue.size(), pBase->m_vecBaseReferences.size());
        return pBase->m_vecBaseReferences;
    };
    const auto countValid = [](const std::vector<SBaseReference>& vecReferences) {
        return std::count_if(vecReferences.begin(), vecReferences.end(),
                             [](const SBaseReference& s) { return s.m_ucValid != 0; });
    };

    // Without blockers the shield does not stop the rays: each lands on the wall below the projector.
    std::vector<SBaseReference> vecHits = generate();
    ASSERT_EQ(vecHits.size(), 3u);
    for (const SBaseReference& sHit : vecHits)
    {
        EXPECT_EQ(sHit.m_ucValid, 1);
        EXPECT_EQ(sHit.m_pHitNode, &wall.m_node);
        EXPECT_NEAR((sHit.m_vecPoint - OxaVec3(0.5f, 0.25f, 0.0f)).Length(), 0.0f, 1e-4f);
        EXPECT_EQ(sHit.m_vecRayDirection, OxaVec3(0.0f, 0.0f, -1.0f));
        EXPECT_NEAR(sHit.m_vecFaceNormal.z, 1.0f, 1e-5f);
    }
    // With every other generator a blocker, the shield in front empties the records.
    projector.m_pBlockers->SetInt(1);
    vecHits = generate();
    ASSERT_EQ(vecHits.size(), 3u);
    EXPECT_EQ(countValid(vecHits), 0);
    EXPECT_EQ(projector.m_nTargetCount, 1);
    // A back face in front is passed over at threshold 0: the wall behind it takes the rays.
    pShieldSurface.reset();
    pShieldSurface = std::make_unique<SProjectorSurface>(pShield, 5.0f, false);
    projector.GetTargetCheck(*pShield)->SetInt(1);
    vecHits = generate();
    EXPECT_EQ(countValid(vecHits), 3);
    EXPECT_EQ(vecHits[0].m_pHitNode, &wall.m_node);
    // A threshold of -1 takes the back face too.
    projector.m_pAngleThreshold->SetAsFloat(-1.0f);
    EXPECT_EQ(generate()[0].m_pHitNode, &pShieldSurface->m_node);
    projector.m_pAngleThreshold->SetAsFloat(0.0f);
    projector.GetTargetCheck(*pShield)->SetInt(0);
    projector.m_pBlockers->SetInt(0);

    // A second projector feeding the generator: its records follow the first one's.
    CProjector& second = *CreateProjector(&m_model, 0);
    second.m_pRadius->SetAsFloat(0.0f);
    second.m_pCountAbsolute->SetInt(2);
    second.SetTranslation(OxaVec3(-1.0f, -1.0f, 10.0f));
    second.GetTargetCheck(*pWall)->SetInt(1);
    second.GetBaseCheck(*pBase)->SetInt(1);
    vecHits = generate();
    ASSERT_EQ(vecHits.size(), 5u);
    EXPECT_NEAR(vecHits[2].m_vecPoint.x, 0.5f, 1e-4f);
    EXPECT_NEAR(vecHits[3].m_vecPoint.x, -1.0f, 1e-4f);
    EXPECT_NEAR(vecHits[4].m_vecPoint.y, -1.0f, 1e-4f);
    // Beyond its reach a ray finds nothing: its record stays empty.
    second.m_pDistance->SetAsFloat(9.5f);
    vecHits = generate();
    ASSERT_EQ(vecHits.size(), 5u);
    EXPECT_EQ(countValid(vecHits), 3);
    EXPECT_EQ(vecHits[4].m_pHitNode, nullptr);
    // A Filter style with an empty filter feeds nothing; a matching one feeds again.
    second.m_pBaseStyle->SetInt(1);
    EXPECT_EQ(generate().size(), 3u);
    second.m_pBaseFilter->SetString("bas");
    EXPECT_EQ(generate().size(), 5u);
    second.m_pStatus->SetInt(1);
    EXPECT_EQ(generate().size(), 3u);

    // A target in the Base generator's own pass (not the first) reports 108 and gets no ray.
    pWall->m_nPass = 1;
    vecHits = generate();
    MergeMessages(&pBase->m_sMessageCollector);
    ASSERT_EQ(pBase->m_sMessageCollector.m_vecMergedMessages.size(), 1u);
    EXPECT_EQ(pBase->m_sMessageCollector.m_vecMergedMessages[0].m_nId, 108);
    EXPECT_EQ(countValid(vecHits), 0);
    pWall->m_nPass = 0;
    // A target without skins, or without triangles, gives empty records.
    wall.m_skin.SetIndices({});
    vecHits = generate();
    ASSERT_EQ(vecHits.size(), 3u);
    EXPECT_EQ(countValid(vecHits), 0);
}

TEST_F(NodeInstanceGeneration, AHitExactlyAtTheProjectorsDistanceIsIgnored)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    auto [pWall, pModeWall] = AddChildGenerator("Wall", 0);
    SProjectorSurface wall(pWall, 0.0f, true);
    CRayCast caster;
    caster.Start(wall.m_skin.Get(), 1);
    CRayCast* apCasters[] = {&caster};
    const auto castWithReach = [&](float fReach) {
        SProjectorRay sRay;
        sRay.m_vecOrigin = OxaVec3(0.3f, 0.7f, 7.3f);
        sRay.m_vecDirection = OxaVec3(0.1f, 0.0f, -1.0f);
        CProjector::FastCastAtEverything(1, &sRay, 1, apCasters, fReach, 0.0f, &wall.m_node, 0);
        return sRay;
    };
    const float fDistance = castWithReach(FLT_MAX).m_fHitDistance;
    ASSERT_LT(fDistance, 8.0f);
    EXPECT_FALSE(castWithReach(fDistance).m_bHit);
    EXPECT_TRUE(castWithReach(std::nextafter(fDistance, FLT_MAX)).m_bHit);
    caster.End();
}
