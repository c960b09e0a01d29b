// "Phyllotaxy" and "Interval": children at nodes stepping down from Last towards First, spaced by an internode
// length or a frequency over the generation weight, arranged per node (pairs, alternation, whorls, rings),
// turned by a spiral from node to node and scattered along the parent by Spread.
#include "GenerationModeFixture.h"
#include "generators/GenAlgInterval.h"
#include "generators/GenAlgPhyllotaxy.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class NodeWalkPlacement : public GenerationModeFixture
{
    protected:
        static constexpr int c_nPhyllotaxy = 5;
        static constexpr int c_nInterval = 6;
        CGenAlgPhyllotaxy* Phyllotaxy() { return static_cast<CGenAlgPhyllotaxy*>(m_generator.GetMode(c_nPhyllotaxy)); }
        CGenAlgInterval* Interval() { return static_cast<CGenAlgInterval*>(m_generator.GetMode(c_nInterval)); }

        // The node positions of a queue: each new position starts a node (children of one node share it
        // without Spread).
        static std::vector<float> NodePositions(const ChildPlacementQueue& queue)
        {
            std::vector<float> vecNodes;
            for (const SChildPlacement& sChild : queue)
                if (vecNodes.empty() || vecNodes.back() != sChild.m_fPosition)
                    vecNodes.push_back(sChild.m_fPosition);
            return vecNodes;
        }
        static std::vector<std::vector<float>> AnglesPerNode(const ChildPlacementQueue& queue)
        {
            std::vector<std::vector<float>> vecNodes;
            float fLast = -1.0f;
            for (const SChildPlacement& sChild : queue)
            {
                if (vecNodes.empty() || sChild.m_fPosition != fLast)
                    vecNodes.emplace_back();
                vecNodes.back().push_back(sChild.m_fAngle);
                fLast = sChild.m_fPosition;
            }
            return vecNodes;
        }
        static void ExpectNodes(const std::vector<float>& vecNodes, std::vector<float> vecExpected, const char* szCase)
        {
            ASSERT_EQ(vecNodes.size(), vecExpected.size()) << szCase;
            for (size_t k = 0; k < vecNodes.size(); ++k)
                EXPECT_NEAR(vecNodes[k], vecExpected[k], 1e-4f) << szCase << " node " << k;
        }
        static void ExpectAngles(const std::vector<std::vector<float>>& vecNodes,
                                 const std::vector<std::vector<float>>& vecExpected, const char* szCase)
        {
            ASSERT_EQ(vecNodes.size(), vecExpected.size()) << szCase;
            for (size_t k = 0; k < vecNodes.size(); ++k)
            {
                ASSERT_EQ(vecNodes[k].size(), vecExpected[k].size()) << szCase << " node " << k;
                for (size_t j = 0; j < vecNodes[k].size(); ++j)
                    EXPECT_NEAR(vecNodes[k][j], vecExpected[k][j], 1e-5f) << szCase << " node " << k << " child " << j;
            }
        }
        // The draw that follows evaluations of the curves (each draws when it has a variance) from seed s.
        float DrawAfter(uint32_t s, std::initializer_list<const CSplineProperty*> curves)
        {
            unsigned a = (static_cast<uint32_t>(m_generator.m_pGenerationSeed->GetClampedInt()) + s) % 9999u;
            for (const CSplineProperty* pCurve : curves)
                if (pCurve->HasOption(CSplineProperty::eOptionHasVariance) &&
                    !pCurve->HasOption(CSplineProperty::eOptionNoVariance))
                    RandomTableDraw(a);
            return RandomTableDraw(a);
        }
        void SetWeight(float fWeight)
        {
            m_template.m_fnGenerationWeight = [fWeight](const CScriptedNode&) { return fWeight; };
        }
        ChildPlacementQueue PlaceWithResult(int nMode, bool& bResult)
        {
            m_generator.RunChangePass();
            ChildPlacementQueue queue;
            bResult = m_generator.GetMode(nMode)->ComputePlacements(0, queue, &m_parent, nullptr, nullptr, 1.0f);
            return queue;
        }
};
} // namespace

TEST_F(NodeWalkPlacement, PhyllotaxyWalksFromLastDownByTheInternodeOverTheWeight)
{
    CGenAlgPhyllotaxy* pMode = Phyllotaxy();
    // Defaults: one node at Last, a pair on the group alignment roll (0 without a frame) minus a quarter.
    ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent);
    ExpectNodes(NodePositions(queue), {1.0f}, "defaults");
    ExpectAngles(AnglesPerNode(queue), {{-0.25f, 0.25f}}, "defaults");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].m_nKind, 0);
    EXPECT_EQ(queue[1].m_nKind, 1);

    pMode->m_pAlign->SetInt(0);
    ExpectAngles(AnglesPerNode(Place(c_nPhyllotaxy, m_parent)), {{0.0f, 0.5f}}, "Align off");

    SetCurveValue(pMode->m_pInternodeLength, 0.25f);
    ExpectNodes(NodePositions(Place(c_nPhyllotaxy, m_parent)), {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, "Internode 0.25");
    SetWeight(2.0f);
    EXPECT_EQ(NodePositions(Place(c_nPhyllotaxy, m_parent)).size(), 9u) << "weight 2 halves the spacing";
    SetWeight(1.0f);
    SetCurveValue(pMode->m_pLimit, 3.0f);
    ExpectNodes(NodePositions(Place(c_nPhyllotaxy, m_parent)), {1.0f, 0.75f, 0.5f}, "Limit 3");

    // Limit 0.4 rounds to no node; the parent's edit still adds its children over [First, Last].
    SetCurveValue(pMode->m_pLimit, 0.4f);
    SetCurveValue(m_generator.m_pFirst, 0.2f);
    SetCurveValue(m_generator.m_pLast, 0.6f);
    m_parent.SetNumChildrenEdit(2.0f);
    bool bResult = true;
    queue = PlaceWithResult(c_nPhyllotaxy, bResult);
    EXPECT_FALSE(bResult);
    ASSERT_EQ(queue.size(), 2u);
    for (const SChildPlacement& sChild : queue)
    {
        EXPECT_EQ(sChild.m_nKind, 2);
        EXPECT_GE(sChild.m_fPosition, 0.2f);
        EXPECT_LE(sChild.m_fPosition, 0.6f);
        EXPECT_NEAR(sChild.m_fPosition, 0.2f + 0.4f * sChild.m_fRangePosition, 1e-6f);
    }
    // The same children come with First above Last, where no node is walked.
    SetCurveValue(pMode->m_pLimit, 1000.0f);
    SetCurveValue(m_generator.m_pFirst, 0.8f);
    SetCurveValue(m_generator.m_pLast, 0.3f);
    EXPECT_EQ(PlaceWithResult(c_nPhyllotaxy, bResult).size(), 2u);
    EXPECT_FALSE(bResult);

    SetCurveValue(m_generator.m_pFirst, 0.5f);
    SetCurveValue(m_generator.m_pLast, 0.5f);
    EXPECT_TRUE(PlaceWithResult(c_nPhyllotaxy, bResult).empty()) << "First = Last";
    EXPECT_TRUE(bResult);
    SetCurveValue(pMode->m_pInternodeLength, 0.0f);
    SetCurveValue(m_generator.m_pFirst, 0.0f);
    SetCurveValue(m_generator.m_pLast, 1.0f);
    EXPECT_TRUE(PlaceWithResult(c_nPhyllotaxy, bResult).empty()) << "Internode 0, edit or not";
    EXPECT_TRUE(bResult);
    m_parent.SetNumChildrenEdit(0.0f);

    // The internode profile shortens the spacing where it is below 1.
    SetCurveValue(pMode->m_pInternodeLength, 0.5f);
    SetProfile(pMode->m_pInternodeLength, {{0.0f, 0.5f}, {1.0f, 0.5f}});
    ExpectNodes(NodePositions(Place(c_nPhyllotaxy, m_parent)), {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, "profile 0.5");
}

TEST_F(NodeWalkPlacement, PhyllotaxyIndividualAlignmentTurnsEachNodeByItsOwnRoll)
{
    CGenAlgPhyllotaxy* pMode = Phyllotaxy();
    SetCurveValue(pMode->m_pInternodeLength, 0.25f);
    pMode->m_pAlignStyle->SetInt(0);
    TurnFrameWithPosition(m_parent);
    const ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent);
    ASSERT_EQ(queue.size(), 10u);
    for (size_t k = 0; k < queue.size(); ++k)
    {
        const float fNode = ExpectedAlignmentRoll(queue[k].m_fPosition) - 0.25f;
        EXPECT_NEAR(queue[k].m_fAngle, fNode + (k % 2 == 0 ? 0.0f : 0.5f), 1e-5f) << k;
    }
    // Group style: the roll of position 0 for every node.
    pMode->m_pAlignStyle->SetInt(1);
    const ChildPlacementQueue group = Place(c_nPhyllotaxy, m_parent);
    ASSERT_EQ(group.size(), 10u);
    for (size_t k = 0; k < group.size(); ++k)
        EXPECT_NEAR(group[k].m_fAngle, ExpectedAlignmentRoll(0.0f) - 0.25f + (k % 2 == 0 ? 0.0f : 0.5f), 1e-5f) << k;
}

TEST_F(NodeWalkPlacement, PhyllotaxyStylesArrangeEachNode)
{
    CGenAlgPhyllotaxy* pMode = Phyllotaxy();
    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pInternodeLength, 0.5f);
    SetCurveValue(pMode->m_pChildrenPerNode, 7.0f);

    pMode->m_pStyle->SetInt(1);
    ExpectAngles(AnglesPerNode(Place(c_nPhyllotaxy, m_parent)), {{0.0f, 0.5f}, {0.25f, 0.75f}, {0.0f, 0.5f}},
                 "decussate");

    pMode->m_pStyle->SetInt(2);
    bool bTurned = false;
    for (const std::vector<float>& vecNode : AnglesPerNode(Place(c_nPhyllotaxy, m_parent)))
    {
        ASSERT_EQ(vecNode.size(), 2u);
        EXPECT_NEAR(vecNode[1] - vecNode[0], 0.5f, 1e-6f);
        EXPECT_GE(vecNode[0], -0.5f);
        EXPECT_LT(vecNode[0], 0.5f);
        bTurned = bTurned || vecNode[0] != 0.0f;
    }
    EXPECT_TRUE(bTurned);

    // Alternation: one child per node, the side carried from node to node and started by r0.
    pMode->m_pStyle->SetInt(3);
    int anStarts[2] = {0, 0};
    for (uint32_t s = 0; s < 12; ++s)
    {
        const ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent, s);
        ASSERT_EQ(queue.size(), 3u);
        const float r0 = DrawAfter(s, {m_generator.m_pFirst, m_generator.m_pLast, pMode->m_pSpread, pMode->m_pSpiral});
        const int nFirstKind = r0 >= 0.5f ? 0 : 1;
        ++anStarts[nFirstKind];
        for (size_t k = 0; k < 3; ++k)
        {
            const int nKind = (nFirstKind + static_cast<int>(k)) % 2;
            EXPECT_EQ(queue[k].m_nKind, nKind) << s << " " << k;
            EXPECT_FLOAT_EQ(queue[k].m_fAngle, nKind == 1 ? 0.5f : 0.0f) << s << " " << k;
        }
    }
    EXPECT_GT(anStarts[0], 0);
    EXPECT_GT(anStarts[1], 0);

    pMode->m_pStyle->SetInt(4);
    ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent);
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_NE(queue[0].m_nKind, queue[1].m_nKind);
    EXPECT_NE(queue[1].m_nKind, queue[2].m_nKind);

    // Whorls: Children per node, rounded, spread evenly (half a turn apart below three).
    pMode->m_pStyle->SetInt(5);
    struct SWhorl
    {
            float fCount;
            std::vector<float> vecAngles;
    };
    const SWhorl aWhorls[] = {{3.0f, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f}}, {2.0f, {0.0f, 0.5f}}, {1.0f, {0.0f}}, {0.0f, {}}};
    for (const SWhorl& c : aWhorls)
    {
        SetCurveValue(pMode->m_pChildrenPerNode, c.fCount);
        queue = Place(c_nPhyllotaxy, m_parent);
        ASSERT_EQ(queue.size(), 3u * c.vecAngles.size()) << c.fCount;
        for (size_t k = 0; k < queue.size(); ++k)
        {
            EXPECT_NEAR(queue[k].m_fAngle, c.vecAngles[k % c.vecAngles.size()], 1e-6f) << c.fCount << " " << k;
            EXPECT_EQ(queue[k].m_nKind, 2);
        }
    }
    SetCurveValue(pMode->m_pChildrenPerNode, 4.0f);
    SetProfile(pMode->m_pChildrenPerNode, {{0.0f, 0.5f}, {1.0f, 0.5f}});
    EXPECT_EQ(Place(c_nPhyllotaxy, m_parent).size(), 6u) << "a profile of 0.5 halves the whorl";

    // Styles 0 to 4 ignore Children per node.
    SetCurveValue(pMode->m_pChildrenPerNode, 7.0f);
    const size_t anCounts[] = {6u, 6u, 6u, 3u, 3u};
    for (int nStyle = 0; nStyle < 5; ++nStyle)
    {
        pMode->m_pStyle->SetInt(nStyle);
        EXPECT_EQ(Place(c_nPhyllotaxy, m_parent).size(), anCounts[nStyle]) << nStyle;
    }
}

TEST_F(NodeWalkPlacement, PhyllotaxySpiralTurnsNodesAndSpreadScattersAndCulls)
{
    CGenAlgPhyllotaxy* pMode = Phyllotaxy();
    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pInternodeLength, 0.25f);
    SetCurveValue(pMode->m_pSpiral, 2.5f);
    std::vector<std::vector<float>> vecNodes = AnglesPerNode(Place(c_nPhyllotaxy, m_parent));
    ASSERT_EQ(vecNodes.size(), 5u);
    for (size_t k = 0; k < vecNodes.size(); ++k)
        EXPECT_NEAR(vecNodes[k][0], 0.25f * static_cast<float>(k), 1e-5f) << k;

    // The golden angle, turns not reduced.
    pMode->m_pStyle->SetInt(5);
    SetCurveValue(pMode->m_pChildrenPerNode, 1.0f);
    SetCurveValue(pMode->m_pSpiral, 3.8196601f);
    const ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent);
    ExpectAngles(AnglesPerNode(queue), {{0.0f}, {0.381966f}, {0.763932f}, {1.145898f}, {1.527864f}}, "golden");

    // Spread 1: children within half an internode of their node; the culled bit exactly below First.
    pMode->m_pStyle->SetInt(0);
    SetCurveValue(pMode->m_pSpiral, 0.0f);
    SetCurveValue(pMode->m_pSpread, 1.0f);
    SetCurveValue(pMode->m_pInternodeLength, 0.3f);
    SetCurveValue(m_generator.m_pFirst, 0.3f);
    size_t nCulled = 0;
    for (uint32_t s = 0; s < 20; ++s)
    {
        const ChildPlacementQueue scattered = Place(c_nPhyllotaxy, m_parent, s);
        ASSERT_EQ(scattered.size(), 6u) << "nodes at 1.0, 0.7 and 0.4";
        for (size_t k = 0; k < scattered.size(); ++k)
        {
            const float fNode = 1.0f - 0.3f * static_cast<float>(k / 2);
            EXPECT_LE(std::abs(scattered[k].m_fPosition - fNode), 0.15f + 1e-5f) << s << " " << k;
            EXPECT_EQ(scattered[k].HasFlag(SChildPlacement::c_ucCulled), scattered[k].m_fPosition < 0.3f) << s << k;
            nCulled += scattered[k].HasFlag(SChildPlacement::c_ucCulled) ? 1u : 0u;
        }
    }
    EXPECT_GT(nCulled, 0u);
}

TEST_F(NodeWalkPlacement, IntervalRingsAtFrequencyOverWeight)
{
    CGenAlgInterval* pMode = Interval();
    ChildPlacementQueue queue = Place(c_nInterval, m_parent);
    ExpectNodes(NodePositions(queue), {1.0f}, "defaults");
    ExpectAngles(AnglesPerNode(queue), {{-0.25f, 1.0f / 12.0f, 5.0f / 12.0f}}, "defaults");
    for (const SChildPlacement& sChild : queue)
        EXPECT_EQ(sChild.m_nKind, 2);

    SetCurveValue(pMode->m_pFrequency, 40.0f);
    ExpectNodes(NodePositions(Place(c_nInterval, m_parent)), {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, "Frequency 40");
    SetWeight(2.0f);
    EXPECT_EQ(NodePositions(Place(c_nInterval, m_parent)).size(), 9u);
    SetWeight(1.0f);
    SetCurveValue(pMode->m_pLimit, 2.0f);
    ExpectNodes(NodePositions(Place(c_nInterval, m_parent)), {1.0f, 0.75f}, "Limit 2");
    SetCurveValue(pMode->m_pLimit, 1000.0f);

    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pCount, 2.0f);
    for (const std::vector<float>& vecNode : AnglesPerNode(Place(c_nInterval, m_parent)))
    {
        ASSERT_EQ(vecNode.size(), 2u);
        EXPECT_NEAR(vecNode[1] - vecNode[0], 0.5f, 1e-6f);
    }
    SetCurveValue(pMode->m_pCount, 1.0f);
    EXPECT_EQ(Place(c_nInterval, m_parent).size(), 5u);
    SetCurveValue(pMode->m_pCount, 4.0f);
    SetProfile(pMode->m_pCount, {{0.0f, 0.5f}, {1.0f, 0.5f}});
    EXPECT_EQ(Place(c_nInterval, m_parent).size(), 10u) << "a Count profile of 0.5: two per ring";
    SetProfile(pMode->m_pCount, {{0.0f, 1.0f}, {1.0f, 1.0f}});

    bool bResult = false;
    SetCurveValue(pMode->m_pFrequency, 0.0f);
    m_parent.SetNumChildrenEdit(3.0f);
    EXPECT_TRUE(PlaceWithResult(c_nInterval, bResult).empty());
    EXPECT_TRUE(bResult) << "Frequency 0";
    SetCurveValue(pMode->m_pFrequency, 40.0f);
    queue = PlaceWithResult(c_nInterval, bResult);
    EXPECT_FALSE(bResult);
    EXPECT_EQ(queue.size(), 20u + 3u) << "the edit adds three";
}

TEST_F(NodeWalkPlacement, IntervalBalanceSpiralAndSweepTurnTheRings)
{
    CGenAlgInterval* pMode = Interval();
    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pFrequency, 40.0f);
    SetCurveValue(pMode->m_pCount, 4.0f);
    pMode->m_pBalance->SetInt(1);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)),
                 {{0.0f, 0.25f, 0.5f, 0.75f},
                  {0.125f, 0.375f, 0.625f, 0.875f},
                  {0.0f, 0.25f, 0.5f, 0.75f},
                  {0.125f, 0.375f, 0.625f, 0.875f},
                  {0.0f, 0.25f, 0.5f, 0.75f}},
                 "Balance, Count 4");
    SetCurveValue(pMode->m_pCount, 2.0f);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)),
                 {{0.0f, 0.5f}, {0.25f, 0.75f}, {0.0f, 0.5f}, {0.25f, 0.75f}, {0.0f, 0.5f}}, "Balance, Count 2");
    pMode->m_pBalance->SetInt(0);

    SetCurveValue(pMode->m_pCount, 1.0f);
    SetCurveValue(pMode->m_pSpiral, 1.0f);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)), {{0.0f}, {0.1f}, {0.2f}, {0.3f}, {0.4f}}, "Spiral 1");
    SetCurveValue(pMode->m_pSpiral, 3.8196601f);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)),
                 {{0.0f}, {0.381966f}, {0.763932f}, {1.145898f}, {1.527864f}}, "golden");
    SetCurveValue(pMode->m_pSpiral, 0.0f);

    // Sweep enters for the parent and for each child, and scales the base angle too.
    SetCurveValue(pMode->m_pFrequency, 2.0f);
    SetCurveValue(pMode->m_pSweep, 0.5f);
    SetCurveValue(pMode->m_pCount, 4.0f);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)), {{0.0f, 0.0625f, 0.125f, 0.1875f}}, "Sweep 0.5");
    SetCurveValue(pMode->m_pCount, 1.0f);
    pMode->m_pAlign->SetInt(1);
    ExpectAngles(AnglesPerNode(Place(c_nInterval, m_parent)), {{-0.0625f}}, "Sweep 0.5, aligned");
}

TEST_F(NodeWalkPlacement, IntervalSpreadScattersWithinHalfAnInterval)
{
    CGenAlgInterval* pMode = Interval();
    SetCurveValue(pMode->m_pFrequency, 40.0f);
    SetCurveValue(pMode->m_pSpread, 1.0f);
    SetCurveValue(pMode->m_pCount, 1.0f);
    bool bMoved = false;
    for (uint32_t s = 0; s < 10; ++s)
    {
        const ChildPlacementQueue queue = Place(c_nInterval, m_parent, s);
        ASSERT_EQ(queue.size(), 5u);
        for (size_t k = 0; k < queue.size(); ++k)
        {
            const float fNode = 1.0f - 0.25f * static_cast<float>(k);
            EXPECT_LE(std::abs(queue[k].m_fPosition - fNode), 0.125f + 1e-5f) << s << " " << k;
            bMoved = bMoved || std::abs(queue[k].m_fPosition - fNode) > 0.01f;
        }
    }
    EXPECT_TRUE(bMoved);
}

TEST_F(NodeWalkPlacement, PhyllotaxySpiralProfileTurnsTowardsTheNextNodeAndAChildAtFirstStays)
{
    CGenAlgPhyllotaxy* pMode = Phyllotaxy();
    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pInternodeLength, 0.25f);
    SetCurveValue(pMode->m_pSpiral, 2.5f); // a quarter turn per node where the profile is 1
    SetProfile(pMode->m_pSpiral, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    const OxaBezierSpline* pProfile = pMode->m_pSpiral->FindProfileSpline();
    ASSERT_NE(pProfile, nullptr);
    // Nodes at 1, 0.75, ..., 0: each step turns by the profile at the node it steps to.
    std::vector<std::vector<float>> vecExpected;
    float fTurn = 0.0f;
    for (float S : {1.0f, 0.75f, 0.5f, 0.25f, 0.0f})
    {
        vecExpected.push_back({fTurn, fTurn + 0.5f});
        fTurn += pProfile->Evaluate(nullptr, S - 0.25f) * 0.25f;
    }
    ASSERT_NE(pProfile->Evaluate(nullptr, 0.75f), pProfile->Evaluate(nullptr, 1.0f)) << "a profile that is not flat";
    ExpectAngles(AnglesPerNode(Place(c_nPhyllotaxy, m_parent)), vecExpected, "linear spiral profile");

    // First 0.5: the node exactly at First keeps its children; none lies below it.
    SetProfile(pMode->m_pSpiral, {{0.0f, 1.0f}, {1.0f, 1.0f}});
    SetCurveValue(m_generator.m_pFirst, 0.5f);
    const ChildPlacementQueue queue = Place(c_nPhyllotaxy, m_parent);
    ExpectNodes(NodePositions(queue), {1.0f, 0.75f, 0.5f}, "First 0.5");
    for (const SChildPlacement& sChild : queue)
        EXPECT_FALSE(sChild.HasFlag(SChildPlacement::c_ucCulled)) << sChild.m_fPosition;
    SetCurveValue(m_generator.m_pFirst, 0.0f);
}

TEST_F(NodeWalkPlacement, IntervalSweepVarianceDrawsFromItsOwnCursor)
{
    CGenAlgInterval* pMode = Interval();
    pMode->m_pAlign->SetInt(0);
    SetCurveValue(pMode->m_pFrequency, 2.0f); // one ring
    SetCurveValue(pMode->m_pCount, 4.0f);
    SetCurveValue(pMode->m_pSweep, 0.5f);
    pMode->m_pSweep->m_fVariance = 0.4f;
    pMode->m_pSweep->NotifyValuesChanged();
    for (uint32_t s : {1u, 2u, 7u})
    {
        SCOPED_TRACE(s);
        const std::vector<std::vector<float>> vecNodes = AnglesPerNode(Place(c_nInterval, m_parent, s));
        ASSERT_EQ(vecNodes.size(), 1u);
        ASSERT_EQ(vecNodes[0].size(), 4u);
        // The sweep cursor starts at (generation seed + 13 s) mod 9999: once for the parent, then per child.
        unsigned e = (static_cast<uint32_t>(m_generator.m_pGenerationSeed->GetClampedInt()) + 13u * s) % 9999u;
        const float fParent = m_generator.EvaluatePropertyForNode(&m_parent, pMode->m_pSweep, &e, 0.0f);
        for (size_t j = 0; j < 4; ++j)
        {
            const float fChild = m_generator.EvaluatePropertyForNode(&m_parent, pMode->m_pSweep, &e, 0.0f);
            EXPECT_NEAR(vecNodes[0][j], fChild * fParent * 0.25f * static_cast<float>(j), 1e-5f) << j;
        }
    }
}
