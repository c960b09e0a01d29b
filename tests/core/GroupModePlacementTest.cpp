// "Proportional" and "Absolute": one balanced, centred group of children per parent, counted from Number
// (times the parent's length ratio in "Proportional"), with jumble, roll, sweep, split favouring and alignment.
#include "GenerationModeFixture.h"
#include "generators/GenAlgAbsoluteNumber.h"
#include "generators/GenAlgProportional.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
// Both numbers index the generator's list of modes, in GetMode for the settings and in Place for
// the run. They have to match the order in which the generator holds its modes, or a test would
// set up one mode and place children with another.
constexpr int c_nProportional = 1;
constexpr int c_nAbsolute = 3;

// The tests change settings on a mode that m_generator holds, shape m_parent, then call Place and
// examine the queue it returns. Settings stay in force from one Place to the next within a test,
// so each step builds on those before it unless it sets a value back.
class GroupModePlacement : public GenerationModeFixture
{
    protected:
        // The mode with Align off, Jumble 0, Sweep 1 and Roll 0 (the defaults but Align).
        CGenAlgGroupMode* Mode(int nMode)
        {
            // The cast is unchecked: nMode must name a mode derived from CGenAlgGroupMode, as both
            // constants above do. Align goes off so that the angles show only sweep, roll and
            // jumble.
            auto* pMode = static_cast<CGenAlgGroupMode*>(m_generator.GetMode(nMode));
            pMode->m_pAlign->SetInt(0);
            return pMode;
        }
};
} // namespace

// J is length / size scalar / maximum length. The parent's edit is added after the rounding and
// the sum stops at zero, so an edit can add children where J gives none, or remove them all.
TEST_F(GroupModePlacement, ProportionalCountFollowsTheLengthRatioRoundedTwice)
{
    CGenAlgGroupMode* pMode = Mode(c_nProportional);
    struct SCase
    {
            float fNumber;
            float fLength;
            float fSizeScalar;
            float fMaxLength;
            float fEdit;
            size_t nExpected;
    };
    // Number's whole-number option adds 0.5, the count adds another: Number 4 at J = 1 gives int(4.5 + 0.5).
    const SCase aCases[] = {
        {4.0f, 10.0f, 1.0f, 10.0f, 0.0f, 5u},  // J = 1
        {4.0f, 3.0f, 1.0f, 10.0f, 0.0f, 1u},   // J = 0.3: int(4.5 x 0.3 + 0.5)
        {2.0f, 5.0f, 1.0f, 10.0f, 0.0f, 1u},   // J = 0.5: int(2.5 x 0.5 + 0.5)
        {10.0f, 10.0f, 2.0f, 10.0f, 0.0f, 5u}, // J = 10 / 2 / 10: int(10.5 x 0.5 + 0.5)
        {0.0f, 10.0f, 1.0f, 10.0f, 0.0f, 1u},  // int(0.5 + 0.5)
        {4.0f, 10.0f, 0.0f, 10.0f, 0.0f, 0u},  // size scalar 0: J = 0
        {4.0f, 10.0f, 0.0f, 10.0f, 2.0f, 2u},  // ... but the parent's edit still counts
        {4.0f, 3.0f, 1.0f, 0.0f, 0.0f, 5u},    // no maximum length: J = 1
        {4.0f, 10.0f, 1.0f, 10.0f, -6.0f, 0u}, // 5 - 6: nothing
    };
    for (const SCase& c : aCases)
    {
        SetCurveValue(pMode->m_pNumber, c.fNumber);
        SetParent(m_parent, c.fLength, c.fSizeScalar);
        m_fMaxLength = c.fMaxLength;
        m_parent.SetNumChildrenEdit(c.fEdit);
        EXPECT_EQ(Place(c_nProportional, m_parent).size(), c.nExpected)
            << c.fNumber << " " << c.fLength << " " << c.fSizeScalar << " " << c.fMaxLength << " " << c.fEdit;
    }

    // The last case left an edit of -6, which would leave no children, so every input is set
    // again. Five children share a full sweep of 1 in steps of 1 / 5 = 0.2, and centring puts the
    // first at -2 x 0.2 = -0.4.
    SetCurveValue(pMode->m_pNumber, 4.0f);
    SetParent(m_parent, 10.0f, 1.0f);
    m_fMaxLength = 10.0f;
    m_parent.SetNumChildrenEdit(0.0f);
    const std::vector<float> vecAngles = Angles(Place(c_nProportional, m_parent));
    const float afExpected[] = {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f};
    ASSERT_EQ(vecAngles.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecAngles[k], afExpected[k], 1e-5f) << k;
}

TEST_F(GroupModePlacement, AbsoluteCountIgnoresTheParentsLength)
{
    CGenAlgGroupMode* pMode = Mode(c_nAbsolute);
    m_parent.SetNumChildrenEdit(0.0f);
    EXPECT_EQ(Place(c_nAbsolute, m_parent).size(), 1u) << "default Number 1";
    // 3.4 tells the two counts apart: "Absolute" gives 3, while the double rounding of
    // "Proportional" would give int(3.9 + 0.5) = 4.
    SetCurveValue(pMode->m_pNumber, 3.4f);
    CScriptedNode shortParent("short");
    SetParent(shortParent, 1.0f, 1.0f);
    CScriptedNode longParent("long");
    SetParent(longParent, 10.0f, 1.0f);
    EXPECT_EQ(Place(c_nAbsolute, shortParent).size(), 3u);
    EXPECT_EQ(Place(c_nAbsolute, longParent).size(), 3u);
    // Equal counts alone could come from a length that was read and happened not to matter; the
    // call counters show that the length is not asked for at all.
    EXPECT_EQ(shortParent.m_nLengthCalls.load(), 0);
    EXPECT_EQ(longParent.m_nLengthCalls.load(), 0);
    // Zero means no children here, unlike in "Proportional", where the added halves still make
    // one. Below, 2 - 3 = -1 also ends as an empty queue.
    SetCurveValue(pMode->m_pNumber, 0.0f);
    EXPECT_TRUE(Place(c_nAbsolute, m_parent).empty());
    SetCurveValue(pMode->m_pNumber, 2.0f);
    m_parent.SetNumChildrenEdit(-3.0f);
    EXPECT_TRUE(Place(c_nAbsolute, m_parent).empty());
}

TEST_F(GroupModePlacement, SweepRollAndJumbleShapeTheCentredGroup)
{
    CGenAlgGroupMode* pMode = Mode(c_nProportional);
    SetCurveValue(pMode->m_pNumber, 4.0f);
    // Half a sweep over five children gives steps of 0.5 / 5 = 0.1, from -0.2 to 0.2.
    SetCurveValue(pMode->m_pSweep, 0.5f);
    std::vector<float> vecAngles = Angles(Place(c_nProportional, m_parent));
    ASSERT_EQ(vecAngles.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecAngles[k], -0.2f + 0.1f * static_cast<float>(k), 1e-5f) << k;

    // Roll is added after the centring, so the whole group shifts by 0.1 and its spacing stays the
    // same.
    SetCurveValue(pMode->m_pRoll, 0.1f);
    vecAngles = Angles(Place(c_nProportional, m_parent));
    ASSERT_EQ(vecAngles.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecAngles[k], -0.1f + 0.1f * static_cast<float>(k), 1e-5f) << k;

    // Jumble moves each child by up to half of it either way; the group stays centred on Roll.
    SetCurveValue(pMode->m_pSweep, 1.0f);
    SetCurveValue(pMode->m_pJumble, 0.2f);
    vecAngles = Angles(Place(c_nProportional, m_parent));
    ASSERT_EQ(vecAngles.size(), 5u);
    const auto [itMin, itMax] = std::minmax_element(vecAngles.begin(), vecAngles.end());
    // The centre is the midpoint of the outermost two angles, so their sum is twice Roll however
    // the jitter fell.
    EXPECT_NEAR(*itMin + *itMax, 2.0f * 0.1f, 1e-5f);
    bool bAllEven = true;
    for (size_t k = 1; k < 5; ++k)
    {
        // Neighbours stand 0.2 apart and each moves by at most 0.1, so a gap lies between 0 and
        // 0.4 and the children keep their order.
        const float fGap = vecAngles[k] - vecAngles[k - 1];
        EXPECT_GE(fGap, 0.0f - 1e-5f) << k;
        EXPECT_LE(fGap, 0.4f + 1e-5f) << k;
        bAllEven = bAllEven && std::abs(fGap - 0.2f) < 1e-4f;
    }
    // Without this check, a Jumble that did nothing would pass the limits above.
    EXPECT_FALSE(bAllEven);

    // A single child is its own centre, whatever its jitter.
    SetCurveValue(pMode->m_pNumber, 0.0f);
    // Number 0 still gives int(0.5 + 0.5) = 1 child. Its jitter could reach 0.4, but the child is
    // both the lowest and the highest angle, so centring takes the jitter out and leaves Roll.
    SetCurveValue(pMode->m_pJumble, 0.8f);
    vecAngles = Angles(Place(c_nProportional, m_parent));
    ASSERT_EQ(vecAngles.size(), 1u);
    EXPECT_FLOAT_EQ(vecAngles[0], 0.1f);
}

TEST_F(GroupModePlacement, PositionsFollowFirstLastAndNumbersProfile)
{
    CGenAlgGroupMode* pMode = Mode(c_nAbsolute);
    SetCurveValue(pMode->m_pNumber, 12.0f);
    SetCurveValue(m_generator.m_pFirst, 0.2f);
    SetCurveValue(m_generator.m_pLast, 0.6f);
    ChildPlacementQueue queue = Place(c_nAbsolute, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    bool bSpread = false;
    for (const SChildPlacement& sChild : queue)
    {
        // The range position runs from 0 to 1 between First and Last; half-way, for example, is
        // 0.2 + 0.4 x 0.5 = 0.4 on the parent.
        EXPECT_NEAR(sChild.m_fPosition, 0.2f + 0.4f * sChild.m_fRangePosition, 1e-5f);
        bSpread = bSpread || std::abs(sChild.m_fRangePosition - queue[0].m_fRangePosition) > 0.05f;
    }
    EXPECT_TRUE(bSpread) << "the flat profile spreads the children";

    // The profile weights where children fall, not how many there are: with no weight up to 0.5,
    // all twelve must still appear, in the upper half.
    SetProfile(pMode->m_pNumber, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.51f, 1.0f}, {1.0f, 1.0f}});
    queue = Place(c_nAbsolute, m_parent);
    ASSERT_EQ(queue.size(), 12u);
    for (const SChildPlacement& sChild : queue)
        EXPECT_GE(sChild.m_fRangePosition, 0.5f);
}

TEST_F(GroupModePlacement, FavorSplitsCrowdsOnlyWhereTheParentBends)
{
    CGenAlgGroupMode* pMode = Mode(c_nProportional);
    SetCurveValue(pMode->m_pNumber, 2.0f);
    // Every bend is zero, so favouring has nothing to crowd about. The exact comparisons below
    // also need Place to repeat the same random draws from call to call, and favouring not to
    // disturb them.
    m_parent.m_vecSpineBends = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    const ChildPlacementQueue plain = Place(c_nProportional, m_parent);
    SetCurveValue(pMode->m_pFavorSplits, 0.5f);
    const ChildPlacementQueue straight = Place(c_nProportional, m_parent);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(straight.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k)
    {
        EXPECT_EQ(straight[k].m_fRangePosition, plain[k].m_fRangePosition) << k;
        EXPECT_EQ(straight[k].m_fPosition, plain[k].m_fPosition) << k;
        EXPECT_EQ(straight[k].m_fAngle, plain[k].m_fAngle) << k;
        EXPECT_EQ(straight[k].m_fSizeScalar, plain[k].m_fSizeScalar) << k;
        EXPECT_EQ(straight[k].m_fSink, plain[k].m_fSink) << k;
    }
    // This gives meaning to the exact zero expected of the bent parent's first child: the ordinary
    // draw does not land there by itself.
    EXPECT_NE(plain[0].m_fRangePosition, 0.0f) << "a drawn position";

    m_parent.m_vecSpineBends = {{0.0f, 0.0f}, {0.5f, 40.0f}, {1.0f, 0.0f}};
    const ChildPlacementQueue bent = Place(c_nProportional, m_parent);
    ASSERT_EQ(bent.size(), 3u);
    EXPECT_EQ(bent[0].m_fRangePosition, 0.0f);
    // The rest crowd about the bend.
    EXPECT_NEAR(bent[1].m_fRangePosition, 0.5f, 0.15f);
}

TEST_F(GroupModePlacement, AlignmentTurnsEachChildOrTheWholeGroupTowardsUp)
{
    CGenAlgGroupMode* pMode = Mode(c_nProportional);
    SetCurveValue(pMode->m_pNumber, 4.0f);
    // The parent's frame now turns along its length, so the alignment roll depends on the position
    // at which it is taken. With Align off the angles must not notice.
    TurnFrameWithPosition(m_parent);
    const std::vector<float> vecCentred = Angles(Place(c_nProportional, m_parent));
    ASSERT_EQ(vecCentred.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(vecCentred[k], -0.4f + 0.2f * static_cast<float>(k), 1e-5f) << "Align off";

    pMode->m_pAlign->SetInt(1);
    pMode->m_pAlignStyle->SetInt(0);
    ChildPlacementQueue queue;
    // Each child turns by the roll at its position on the parent, not at its place within First .. Last.
    for (const auto& [fFirst, fLast] : {std::pair{0.0f, 1.0f}, std::pair{0.2f, 0.6f}})
    {
        SCOPED_TRACE(testing::Message() << "First " << fFirst << ", Last " << fLast);
        SetCurveValue(m_generator.m_pFirst, fFirst);
        SetCurveValue(m_generator.m_pLast, fLast);
        // Taken with Align on, despite the name. Align is then switched off and on again, and the
        // third run must equal this one exactly, which shows that the unaligned angles come from
        // the same draws.
        const std::vector<float> vecPlain = Angles(Place(c_nProportional, m_parent));
        pMode->m_pAlign->SetInt(0);
        const std::vector<float> vecUnaligned = Angles(Place(c_nProportional, m_parent));
        pMode->m_pAlign->SetInt(1);
        queue = Place(c_nProportional, m_parent);
        ASSERT_EQ(queue.size(), 5u);
        ASSERT_EQ(vecUnaligned.size(), 5u);
        EXPECT_EQ(vecPlain, Angles(queue));
        bool bRollsDiffer = false;
        for (size_t k = 0; k < 5; ++k)
        {
            EXPECT_NEAR(queue[k].m_fAngle, vecUnaligned[k] + ExpectedAlignmentRoll(queue[k].m_fPosition), 1e-5f) << k;
            bRollsDiffer = bRollsDiffer || std::abs(queue[k].m_fPosition - queue[0].m_fPosition) > 0.05f;
            // With First 0 and Last 1 both positions are equal, so a mix-up would not show. With
            // 0.2 and 0.6 they meet only at 1/3, and this check makes sure that each child's two
            // rolls really differ.
            if (fFirst != 0.0f)
            {
                EXPECT_GT(std::abs(ExpectedAlignmentRoll(queue[k].m_fPosition) -
                                   ExpectedAlignmentRoll(queue[k].m_fRangePosition)),
                          1e-3f)
                    << "position and range position turn apart";
            }
        }
        EXPECT_TRUE(bRollsDiffer) << "the children sit where the frame turns differently";
    }
    SetCurveValue(m_generator.m_pFirst, 0.0f);
    SetCurveValue(m_generator.m_pLast, 1.0f);

    // Style 1 takes a single roll, at the parent's start, and adds it to every child, so the
    // spacing of 0.2 survives.
    pMode->m_pAlignStyle->SetInt(1);
    queue = Place(c_nProportional, m_parent);
    ASSERT_EQ(queue.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(queue[k].m_fAngle, vecCentred[k] + ExpectedAlignmentRoll(0.0f), 1e-5f) << k;

    // The defaults of "Absolute": one child, aligned as a group.
    auto* pAbsolute = static_cast<CGenAlgGroupMode*>(m_generator.GetMode(c_nAbsolute));
    // Fetched without Mode, which would switch Align off; the point here is that it is on by
    // default.
    ASSERT_TRUE(pAbsolute->m_pAlign->GetClampedBool());
    queue = Place(c_nAbsolute, m_parent);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_NEAR(queue[0].m_fAngle, ExpectedAlignmentRoll(0.0f), 1e-5f);
}

TEST_F(GroupModePlacement, AForkedParentCarriesMoreChildrenBeyondItsFork)
{
    CGenAlgGroupMode* pMode = Mode(c_nProportional);
    SetCurveValue(pMode->m_pNumber, 4.0f); // five children on an unforked parent
    struct SCase
    {
            int nForks;
            float fForkPosition;
            size_t nExpected; // int(((1 - fork) (forks - 1) + 1) x 5 + 0.5)
    };
    // The fork factor multiplies the already rounded five: two forks at 0.5 give int(1.5 x 5 +
    // 0.5) = 8, where the unrounded 4.5 would give 7. A single fork, or a fork at the very end,
    // leaves the factor at 1.
    const SCase aCases[] = {{1, 0.5f, 5u}, {2, 0.5f, 8u}, {2, 0.8f, 6u}, {3, 0.5f, 10u}, {2, 1.0f, 5u}};
    for (const SCase& c : aCases)
    {
        m_parent.m_nForks = c.nForks;
        m_parent.m_fForkPosition = c.fForkPosition;
        EXPECT_EQ(Place(c_nProportional, m_parent).size(), c.nExpected) << c.nForks << " forks at " << c.fForkPosition;
    }
    m_parent.m_nForks = 1;
    m_parent.m_fForkPosition = 1.0f;
}
