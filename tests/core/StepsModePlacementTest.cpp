// "Proportional steps" and "Absolute steps": steps that sit on the bounds of the Steps profile cut into equal
// areas, a centred group at each, per-step roll and scatter, doubled groups beyond the parent's fork and
// alignment per step or per group.
#include "GenerationModeFixture.h"
#include "generators/GenAlgAbsoluteSteps.h"
#include "generators/GenAlgProportionalSteps.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

namespace
{
constexpr int c_nProportionalSteps = 2;
constexpr int c_nAbsoluteSteps = 4;

class StepsModePlacement : public GenerationModeFixture
{
    protected:
        // The mode with Align off, Jumble 0, Sweep 1 and Roll 0 (the defaults but Align).
        CGenAlgStepsMode* Mode(int nMode)
        {
            auto* pMode = static_cast<CGenAlgStepsMode*>(m_generator.GetMode(nMode));
            pMode->m_pAlign->SetInt(0);
            return pMode;
        }

        // The placed children grouped by range position (rounded to 1e-4), in order of position.
        static std::map<int, std::vector<SChildPlacement>> Steps(const ChildPlacementQueue& queue)
        {
            std::map<int, std::vector<SChildPlacement>> mapSteps;
            for (const SChildPlacement& sChild : queue)
                mapSteps[static_cast<int>(std::lround(sChild.m_fRangePosition * 10000.0f))].push_back(sChild);
            return mapSteps;
        }
};
} // namespace

TEST_F(StepsModePlacement, StepsSitOnTheBoundsOfTheStepsProfile)
{
    CGenAlgStepsMode* pMode = Mode(c_nProportionalSteps);
    struct SCase
    {
            float fSteps;
            std::vector<float> vecBounds;
    };
    // Steps' whole-number option adds 0.5, the length-scaled count another: Steps 3 at J = 1 gives 4 steps.
    const SCase aCases[] = {
        {3.0f, {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
        {1.0f, {0.0f, 1.0f}},
        {0.4f, {0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SetCurveValue(pMode->m_pSteps, c.fSteps);
        const ChildPlacementQueue queue = Place(c_nProportionalSteps, m_parent);
        ASSERT_EQ(queue.size(), c.vecBounds.size()) << c.fSteps;
        for (size_t i = 0; i < queue.size(); ++i)
        {
            EXPECT_NEAR(queue[i].m_fRangePosition, c.vecBounds[i], 0.01f) << c.fSteps << " step " << i;
            EXPECT_NEAR(queue[i].m_fAngle, 0.0f, 1e-5f) << c.fSteps << " step " << i;
        }
    }

    // A single step reads the per-step profiles at the parent's end: Roll's profile adds its value there.
    SetProfile(pMode->m_pRoll, {{0.0f, 0.0f}, {1.0f, 0.3f}});
    ChildPlacementQueue queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_NEAR(queue[0].m_fAngle, 0.3f, 1e-5f);
    SetProfile(pMode->m_pRoll, {{0.0f, 0.0f}, {1.0f, 0.0f}});

    // Half the maximum length: int(3.5 x 0.5 + 0.5) = 2 steps; a parent of size scalar 0 gets none.
    SetCurveValue(pMode->m_pSteps, 3.0f);
    SetParent(m_parent, 5.0f, 1.0f);
    EXPECT_EQ(Place(c_nProportionalSteps, m_parent).size(), 2u);
    SetParent(m_parent, 5.0f, 0.0f);
    m_parent.SetNumChildrenEdit(2.0f);
    EXPECT_TRUE(Place(c_nProportionalSteps, m_parent).empty());
    m_parent.SetNumChildrenEdit(0.0f);
    SetParent(m_parent, 10.0f, 1.0f);

    // A rising Steps profile crowds the steps towards the end: the area up to x is x^2 / 2.
    SetProfile(pMode->m_pSteps, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_NEAR(queue[1].m_fRangePosition, std::sqrt(1.0f / 3.0f), 0.02f);
    EXPECT_NEAR(queue[2].m_fRangePosition, std::sqrt(2.0f / 3.0f), 0.02f);

    // A Steps profile without area gives two bounds for four steps: nothing, silently.
    SetProfile(pMode->m_pSteps, {{0.0f, 0.0f}, {1.0f, 0.0f}});
    m_sysApp.Clear();
    EXPECT_TRUE(Place(c_nProportionalSteps, m_parent).empty());
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(StepsModePlacement, EachStepHoldsACentredGroupTurnedByItsRoll)
{
    CGenAlgStepsMode* pMode = Mode(c_nProportionalSteps);
    SetCurveValue(pMode->m_pSteps, 3.0f);
    SetCurveValue(pMode->m_pPerStepNumber, 3.0f);
    ChildPlacementQueue queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    for (size_t j = 0; j < 12; ++j)
        EXPECT_NEAR(queue[j].m_fAngle, (static_cast<float>(j % 3) - 1.0f) / 3.0f, 1e-5f) << j;

    SetCurveValue(pMode->m_pSweep, 0.5f);
    queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    for (size_t j = 0; j < 12; ++j)
        EXPECT_NEAR(queue[j].m_fAngle, (static_cast<float>(j % 3) - 1.0f) / 6.0f, 1e-5f) << j;

    SetCurveValue(pMode->m_pSweep, 1.0f);
    SetCurveValue(pMode->m_pPerStepRoll, 0.1f);
    queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    for (size_t j = 0; j < 12; ++j)
        EXPECT_NEAR(queue[j].m_fAngle, (static_cast<float>(j % 3) - 1.0f) / 3.0f + 0.1f * static_cast<float>(j / 3),
                    1e-5f)
            << j;
    SetCurveValue(pMode->m_pPerStepRoll, 0.0f);

    // Jumble jitters the angles of a step (its missing profile leaves it whole); each step stays centred.
    SetCurveValue(pMode->m_pJumble, 0.3f);
    queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    bool bJittered = false;
    for (size_t i = 0; i < 4; ++i)
    {
        const float a0 = queue[3 * i].m_fAngle;
        const float a2 = queue[3 * i + 2].m_fAngle;
        EXPECT_NEAR(a0 + a2, 0.0f, 1e-5f) << "step " << i;
        bJittered = bJittered || std::abs(a2 - a0 - 2.0f / 3.0f) > 1e-3f;
    }
    EXPECT_TRUE(bJittered);
}

TEST_F(StepsModePlacement, CountsPerStepFollowTheProfileTheForkAndTheEdit)
{
    CGenAlgStepsMode* pMode = Mode(c_nProportionalSteps);
    SetCurveValue(pMode->m_pSteps, 3.0f);
    // Beyond the fork at 0.5 the steps at 2/3 and 1 carry two children, the even list positions turned
    // back by one slot (0.5).
    m_parent.m_nForks = 2;
    m_parent.m_fForkPosition = 0.5f;
    ChildPlacementQueue queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 6u);
    const float afRange[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0f};
    const float afAngles[] = {0.0f, 0.0f, -0.75f, 0.25f, -0.75f, 0.25f};
    for (size_t j = 0; j < 6; ++j)
    {
        EXPECT_NEAR(queue[j].m_fRangePosition, afRange[j], 0.01f) << j;
        EXPECT_NEAR(queue[j].m_fAngle, afAngles[j], 1e-5f) << j;
    }
    m_parent.m_nForks = 1;
    m_parent.m_fForkPosition = 1.0f;

    m_parent.SetNumChildrenEdit(2.0f);
    EXPECT_EQ(Place(c_nProportionalSteps, m_parent).size(), 12u);
    m_parent.SetNumChildrenEdit(0.0f);

    // Per Step:Number's profile scales each step's count at its bound: none beyond the middle.
    SetProfile(pMode->m_pPerStepNumber, {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.51f, 0.0f}, {1.0f, 0.0f}});
    queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_NEAR(queue[0].m_fRangePosition, 0.0f, 0.01f);
    EXPECT_NEAR(queue[1].m_fRangePosition, 1.0f / 3.0f, 0.01f);
}

TEST_F(StepsModePlacement, ScatterMovesChildrenAboutTheirStep)
{
    for (const int nMode : {c_nProportionalSteps, c_nAbsoluteSteps})
    {
        CGenAlgStepsMode* pMode = Mode(nMode);
        SetCurveValue(pMode->m_pSteps, 3.0f);
        SetCurveValue(pMode->m_pPerStepNumber, 2.0f);
        SetCurveValue(pMode->m_pPerStepScatter, 0.4f);
        const ChildPlacementQueue queue = Place(nMode, m_parent);
        const size_t nSteps = nMode == c_nAbsoluteSteps ? 3 : 4;
        ASSERT_EQ(queue.size(), 2 * nSteps) << nMode;
        bool bMoved = false;
        for (size_t j = 0; j < queue.size(); ++j)
        {
            // Scatter s moves a child by up to s x s / 2 either way.
            const float t = static_cast<float>(j / 2) / static_cast<float>(nSteps - 1);
            EXPECT_NEAR(queue[j].m_fRangePosition, t, 0.082f) << nMode << " " << j;
            bMoved = bMoved || std::abs(queue[j].m_fRangePosition - t) > 1e-3f;
        }
        EXPECT_TRUE(bMoved) << nMode;
    }
}

TEST_F(StepsModePlacement, AbsoluteStepsSitAtFirstAndLast)
{
    CGenAlgStepsMode* pMode = Mode(c_nAbsoluteSteps);
    SetCurveValue(pMode->m_pSteps, 2.0f);
    SetCurveValue(pMode->m_pPerStepNumber, 3.0f);
    SetCurveValue(m_generator.m_pFirst, 0.2f);
    SetCurveValue(m_generator.m_pLast, 0.8f);
    SetParent(m_parent, 1.0f, 1.0f);
    const ChildPlacementQueue queue = Place(c_nAbsoluteSteps, m_parent);
    ASSERT_EQ(queue.size(), 6u);
    for (size_t j = 0; j < 6; ++j)
        EXPECT_NEAR(queue[j].m_fPosition, j < 3 ? 0.2f : 0.8f, 0.01f) << j;
    EXPECT_EQ(m_parent.m_nLengthCalls.load(), 0);
}

TEST_F(StepsModePlacement, AlignmentPerStepOrPerGroup)
{
    CGenAlgStepsMode* pMode = Mode(c_nProportionalSteps);
    SetCurveValue(pMode->m_pSteps, 3.0f);
    SetCurveValue(pMode->m_pPerStepNumber, 2.0f);
    SetCurveValue(m_generator.m_pFirst, 0.2f);
    SetCurveValue(m_generator.m_pLast, 0.8f);
    TurnFrameWithPosition(m_parent);
    const std::vector<float> vecPlain = Angles(Place(c_nProportionalSteps, m_parent));
    ASSERT_EQ(vecPlain.size(), 8u);
    for (size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(vecPlain[j], j % 2 == 0 ? -0.25f : 0.25f, 1e-5f) << "Align off";

    // Individual (the default of the steps modes): each step gets the roll at its place on the parent.
    pMode->m_pAlign->SetInt(1);
    ASSERT_EQ(pMode->m_pAlignStyle->GetClampedInt(), 0);
    const ChildPlacementQueue queue = Place(c_nProportionalSteps, m_parent);
    ASSERT_EQ(queue.size(), 8u);
    for (size_t j = 0; j < 8; ++j)
    {
        // Without scatter a child sits on its step: t x range + first is its position.
        EXPECT_NEAR(queue[j].m_fPosition, static_cast<float>(j / 2) / 3.0f * 0.6f + 0.2f, 0.01f) << j;
        EXPECT_NEAR(queue[j].m_fAngle, vecPlain[j] + ExpectedAlignmentRoll(queue[j].m_fPosition), 1e-5f) << j;
    }

    pMode->m_pAlignStyle->SetInt(1);
    const std::vector<float> vecAngles = Angles(Place(c_nProportionalSteps, m_parent));
    ASSERT_EQ(vecAngles.size(), 8u);
    for (size_t j = 0; j < 8; ++j)
        EXPECT_NEAR(vecAngles[j], vecPlain[j] + ExpectedAlignmentRoll(0.0f), 1e-5f) << j;
}

TEST_F(StepsModePlacement, SplitStepsFollowTheirPlaceOnTheParentAndTurnByTheirPlaceInTheParentsList)
{
    CGenAlgStepsMode* pMode = Mode(c_nProportionalSteps);
    SetCurveValue(pMode->m_pSteps, 3.0f); // bounds 0, 1/3, 2/3, 1 of First .. Last
    m_parent.m_nForks = 2;
    struct SCase
    {
            const char* szName;
            float fFirst, fLast, fFork;
            size_t nBefore; // placements of earlier parents already in the list
            std::vector<float> vecAngles;
    };
    // Split steps lie beyond the fork on the parent: the step at 1/3 of First 0.4 .. Last 1 lies at 0.6. The even
    // positions of the parent's own list (from where its placements start) turn back by one slot (0.5): after a
    // single child at the first step each doubled group turns its second child back.
    const std::vector<float> vecAfterOne = {0.0f, -0.25f, -0.25f, -0.25f, -0.25f, -0.25f, -0.25f};
    const SCase aCases[] = {
        {"fork at 0.2", 0.0f, 1.0f, 0.2f, 0, vecAfterOne},
        {"fork at 0.2 after another parent's child", 0.0f, 1.0f, 0.2f, 1, vecAfterOne},
        {"fork at 0.5, First 0.4", 0.4f, 1.0f, 0.5f, 0, vecAfterOne},
        {"fork at 0.5, First 0", 0.0f, 1.0f, 0.5f, 0, {0.0f, 0.0f, -0.75f, 0.25f, -0.75f, 0.25f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        SetCurveValue(m_generator.m_pFirst, c.fFirst);
        SetCurveValue(m_generator.m_pLast, c.fLast);
        m_parent.m_fForkPosition = c.fFork;
        m_generator.RunChangePass();
        ChildPlacementQueue queue(c.nBefore);
        m_generator.GetMode(c_nProportionalSteps)->ComputePlacements(0, queue, &m_parent, nullptr, nullptr, 1.0f);
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(c.nBefore));
        EXPECT_EQ(Angles(queue).size(), c.vecAngles.size());
        const std::vector<float> vecAngles = Angles(queue);
        for (size_t j = 0; j < std::min(vecAngles.size(), c.vecAngles.size()); ++j)
            EXPECT_NEAR(vecAngles[j], c.vecAngles[j], 1e-5f) << j;
    }
    m_parent.m_nForks = 1;
    m_parent.m_fForkPosition = 1.0f;
    SetCurveValue(m_generator.m_pFirst, 0.0f);
    SetCurveValue(m_generator.m_pLast, 1.0f);
}
