// "Bifurcation", "Flood" and "Parent": children where the parent reports bend points (kept in the range, thinned
// by Balance, blended towards the alignment roll by Align), a counted flood at random places over the whole
// parent, and children at the parent's base marked as generated from it.
#include "GenerationModeFixture.h"
#include "generators/GenAlgBifurcation.h"
#include "generators/GenAlgFlood.h"
#include "generators/GenAlgParent.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Gives the tests a parent with three bend points and access to the three modes. Placements are
// read from the returned queue, and what Bifurcation asked of the parent from the query the parent
// recorded.
class TreeStructuredPlacement : public GenerationModeFixture
{
    protected:
        // These numbers are the indices given to GetMode. The casts below are unchecked, so an
        // index has to match the class it is cast to.
        static constexpr int c_nBifurcation = 7;
        static constexpr int c_nFlood = 8;
        static constexpr int c_nParent = 9;
        // Each pair is a position along the parent and the angle there.
        TreeStructuredPlacement() { m_parent.m_vecBifurcationPoints = {{0.2f, 0.1f}, {0.5f, 0.3f}, {0.8f, 0.7f}}; }
        CGenAlgBifurcation* Bifurcation()
        {
            return static_cast<CGenAlgBifurcation*>(m_generator.GetMode(c_nBifurcation));
        }
        CGenAlgCountMode* CountMode(int nMode) { return static_cast<CGenAlgCountMode*>(m_generator.GetMode(nMode)); }
        // Like Place, but also hands back the return value and lets the caller pass First and
        // Last, which the mode may overwrite. The change pass runs first so that settings just
        // made by a test are taken up.
        ChildPlacementQueue PlaceWithResult(int nMode, bool& bResult, float* pfFirst = nullptr, float* pfLast = nullptr)
        {
            m_generator.RunChangePass();
            ChildPlacementQueue queue;
            bResult = m_generator.GetMode(nMode)->ComputePlacements(0, queue, &m_parent, pfFirst, pfLast, 1.0f);
            return queue;
        }
        // r0 of Bifurcation for seed s: the draw after First, Last and the five curves it evaluates.
        float BifurcationR0(uint32_t s)
        {
            CGenAlgBifurcation* pMode = Bifurcation();
            unsigned a = (static_cast<uint32_t>(m_generator.m_pGenerationSeed->GetClampedInt()) + s) % 9999u;
            // Each draw moves the state on, and its value is dropped. A curve uses up a draw only
            // if it has variance and that variance is not switched off, so the number of draws
            // skipped follows the curves' options.
            for (const CSplineProperty* pCurve : {m_generator.m_pFirst, m_generator.m_pLast, pMode->m_pThreshold,
                                                  pMode->m_pSpacing, pMode->m_pAlign, pMode->m_pBalance,
                                                  pMode->m_pLocality})
                if (pCurve->HasOption(CSplineProperty::eOptionHasVariance) &&
                    !pCurve->HasOption(CSplineProperty::eOptionNoVariance))
                    RandomTableDraw(a);
            return RandomTableDraw(a);
        }
};
} // namespace

TEST_F(TreeStructuredPlacement, BifurcationPlacesAChildAtEachReportedPointAndPassesItsSettings)
{
    CGenAlgBifurcation* pMode = Bifurcation();
    ChildPlacementQueue queue = Place(c_nBifurcation, m_parent);
    ASSERT_EQ(queue.size(), 3u);
    const float afPositions[] = {0.2f, 0.5f, 0.8f};
    const float afAngles[] = {0.1f, 0.3f, 0.7f};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(queue[k].m_fPosition, afPositions[k]);
        EXPECT_FLOAT_EQ(queue[k].m_fRangePosition, afPositions[k]);
        EXPECT_FLOAT_EQ(queue[k].m_fAngle, afAngles[k]);
        EXPECT_EQ(queue[k].m_nKind, 2);
    }
    // The query is checked with the default settings first. The parent is given half the spacing,
    // so 0.05 here stands for a spacing of 0.1.
    EXPECT_TRUE(m_parent.m_sBifurcationQuery.m_bUsePreEditSpine);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fThreshold, 0.5f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fFraction, 0.25f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fHalfSpacing, 0.05f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fLocality, 0.0f);

    // A spacing of 0.3 must arrive as 0.15, while the fraction stays at 0.25 since none of these
    // settings feeds it.
    pMode->m_pAct->SetInt(1);
    SetCurveValue(pMode->m_pThreshold, 0.8f);
    SetCurveValue(pMode->m_pSpacing, 0.3f);
    SetCurveValue(pMode->m_pLocality, 0.4f);
    Place(c_nBifurcation, m_parent);
    EXPECT_FALSE(m_parent.m_sBifurcationQuery.m_bUsePreEditSpine);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fThreshold, 0.8f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fFraction, 0.25f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fHalfSpacing, 0.15f);
    EXPECT_FLOAT_EQ(m_parent.m_sBifurcationQuery.m_fLocality, 0.4f);

    // Only the points inside [First, Last], at their own position and at their place in the range.
    SetCurveValue(m_generator.m_pFirst, 0.3f);
    SetCurveValue(m_generator.m_pLast, 0.9f);
    float fFirst = 0.0f;
    float fLast = 1.0f;
    // Starts as true so that the false expected below must come from the call.
    bool bResult = true;
    queue = PlaceWithResult(c_nBifurcation, bResult, &fFirst, &fLast);
    EXPECT_FALSE(bResult);
    EXPECT_FLOAT_EQ(fFirst, 0.3f);
    EXPECT_FLOAT_EQ(fLast, 0.9f);
    // The point at 0.2 lies before First and drops out. The one at 0.5 sits at (0.5 - 0.3) / 0.6,
    // about 0.333 of the range, and the one at 0.8 at about 0.833.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_FLOAT_EQ(queue[0].m_fPosition, 0.5f);
    EXPECT_NEAR(queue[0].m_fRangePosition, (0.5f - 0.3f) / 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(queue[1].m_fPosition, 0.8f);
    EXPECT_NEAR(queue[1].m_fRangePosition, (0.8f - 0.3f) / 0.6f, 1e-6f);

    SetCurveValue(m_generator.m_pFirst, 0.5f);
    SetCurveValue(m_generator.m_pLast, 0.5f);
    m_parent.SetNumChildrenEdit(3.0f);
    EXPECT_TRUE(PlaceWithResult(c_nBifurcation, bResult).empty()) << "First = Last: not even the edit's children";
    EXPECT_TRUE(bResult);
}

// A point is skipped when its angle is closer than Balance to that of the last child placed, not
// to that of the last point looked at.
TEST_F(TreeStructuredPlacement, BifurcationBalanceSkipsAgainstTheLastPlacedAngle)
{
    CGenAlgBifurcation* pMode = Bifurcation();
    SetCurveValue(pMode->m_pBalance, 0.2f);
    struct SCase
    {
            std::vector<std::pair<float, float>> vecPoints;
            std::vector<float> vecAngles;
    };
    // In the first case 0.25 is only 0.15 from 0.10 and is skipped; 0.40 is then measured against
    // 0.10, is 0.30 away and stays. Measured against 0.25 it would have gone too. Equal angles
    // leave just the first child.
    const SCase aCases[] = {
        {{{0.2f, 0.10f}, {0.5f, 0.25f}, {0.8f, 0.40f}}, {0.10f, 0.40f}},
        {{{0.2f, 0.95f}, {0.5f, 0.05f}}, {0.95f, 0.05f}}, // 0.9 apart: the turn is not taken round
        {{{0.2f, 0.3f}, {0.5f, 0.3f}, {0.8f, 0.3f}}, {0.3f}},
    };
    for (const SCase& c : aCases)
    {
        m_parent.m_vecBifurcationPoints = c.vecPoints;
        const std::vector<float> vecAngles = Angles(Place(c_nBifurcation, m_parent));
        ASSERT_EQ(vecAngles.size(), c.vecAngles.size());
        for (size_t k = 0; k < vecAngles.size(); ++k)
            EXPECT_FLOAT_EQ(vecAngles[k], c.vecAngles[k]) << k;
    }
}

TEST_F(TreeStructuredPlacement, BifurcationAlignAlternatesAQuarterFromTheRollStartingByR0)
{
    CGenAlgBifurcation* pMode = Bifurcation();
    m_parent.m_vecBifurcationPoints = {{0.3f, 0.1f}, {0.6f, 0.6f}};
    int anStarts[2] = {0, 0};
    for (uint32_t s = 0; s < 12; ++s)
    {
        // The parity of r0 in thousandths picks the first side: 0.3456 gives 345, which is odd, so
        // the first child goes to -0.25.
        const bool bEven = static_cast<int>(BifurcationR0(s) * 1000.0f) % 2 == 0;
        ++anStarts[bEven ? 0 : 1];
        const float afAligned[2] = {bEven ? 0.25f : -0.25f, bEven ? 0.75f : 0.25f};
        SetCurveValue(pMode->m_pAlign, 1.0f);
        std::vector<float> vecAngles = Angles(Place(c_nBifurcation, m_parent, s));
        ASSERT_EQ(vecAngles.size(), 2u);
        EXPECT_NEAR(vecAngles[0], afAligned[0], 1e-5f) << s;
        EXPECT_NEAR(vecAngles[1], afAligned[1], 1e-5f) << s;
        // Align 0.5: halfway between the bend angle and the aligned one.
        SetCurveValue(pMode->m_pAlign, 0.5f);
        vecAngles = Angles(Place(c_nBifurcation, m_parent, s));
        ASSERT_EQ(vecAngles.size(), 2u);
        EXPECT_NEAR(vecAngles[0], (0.1f + afAligned[0]) * 0.5f, 1e-5f) << s;
        EXPECT_NEAR(vecAngles[1], (0.6f + afAligned[1]) * 0.5f, 1e-5f) << s;
    }
    // Both starts must turn up among the twelve seeds, or one half of the expected values would go
    // unchecked.
    EXPECT_GT(anStarts[0], 0);
    EXPECT_GT(anStarts[1], 0);

    // A bend angle half a turn from the aligned roll: brought down to -0.5 from it, not left at +0.5.
    m_parent.m_vecBifurcationPoints = {{0.3f, -0.25f}};
    // Needed again because the loop above leaves Align at 0.5.
    SetCurveValue(pMode->m_pAlign, 1.0f);
    for (uint32_t s = 0; s < 6; ++s)
    {
        const bool bEven = static_cast<int>(BifurcationR0(s) * 1000.0f) % 2 == 0;
        const std::vector<float> vecAngles = Angles(Place(c_nBifurcation, m_parent, s));
        ASSERT_EQ(vecAngles.size(), 1u);
        // On an even start the aligned roll 0.25 is exactly half a turn above -0.25, so the tie
        // goes to 0.25 - 1 = -0.75. On an odd start the two angles already agree.
        EXPECT_NEAR(vecAngles[0], bEven ? -0.75f : -0.25f, 1e-5f) << s;
    }
}

// With no bend points the children added by the edit still appear, at random places between First
// and Last. A range position of 0.5 would lie at 0.2 + 0.4 x 0.5 = 0.4.
TEST_F(TreeStructuredPlacement, BifurcationWithoutPointsPlacesOnlyTheEditsChildren)
{
    m_parent.m_vecBifurcationPoints.clear();
    SetCurveValue(m_generator.m_pFirst, 0.2f);
    SetCurveValue(m_generator.m_pLast, 0.6f);
    m_parent.SetNumChildrenEdit(3.0f);
    const ChildPlacementQueue queue = Place(c_nBifurcation, m_parent);
    ASSERT_EQ(queue.size(), 3u);
    for (const SChildPlacement& sChild : queue)
    {
        EXPECT_GE(sChild.m_fRangePosition, 0.0f);
        EXPECT_LT(sChild.m_fRangePosition, 1.0f);
        EXPECT_NEAR(sChild.m_fPosition, 0.2f + 0.4f * sChild.m_fRangePosition, 1e-6f);
    }
    EXPECT_NE(queue[0].m_fAngle, queue[1].m_fAngle);
    // A negative edit has nothing to take away here, and the count stops at zero.
    m_parent.SetNumChildrenEdit(-2.0f);
    EXPECT_TRUE(Place(c_nBifurcation, m_parent).empty());
}

TEST_F(TreeStructuredPlacement, FloodAndParentCountAbsolutePlusRelativeTimesWeight)
{
    m_template.m_fnGenerationWeight = [](const CScriptedNode&) { return 3.0f; };
    for (const int nMode : {c_nFlood, c_nParent})
    {
        CGenAlgCountMode* pMode = CountMode(nMode);
        // A narrow range is set on purpose: the two variables passed in must come back as 0 and 1,
        // and position and range position must be equal.
        SetCurveValue(m_generator.m_pFirst, 0.4f);
        SetCurveValue(m_generator.m_pLast, 0.6f);
        float fFirst = 0.0f;
        float fLast = 1.0f;
        bool bResult = true;
        ChildPlacementQueue queue = PlaceWithResult(nMode, bResult, &fFirst, &fLast);
        EXPECT_FALSE(bResult);
        ASSERT_EQ(queue.size(), 1u) << "defaults: Absolute 1" << nMode;
        EXPECT_EQ(fFirst, 0.0f) << "First and Last are not read";
        EXPECT_EQ(fLast, 1.0f);
        EXPECT_EQ(queue[0].m_fPosition, queue[0].m_fRangePosition);

        struct SCase
        {
                float fAbsolute;
                float fRelative;
                float fEdit;
                size_t nExpected;
        };
        // Flood: int(0.5 x 3 + int(2.5)) = 3; Parent: int(2.5) + int(1.5) = 3. Absolute 0 leaves int(1.5).
        const SCase aCases[] = {{2.0f, 0.5f, 0.0f, 3u}, {0.0f, 0.5f, 0.0f, 1u}, {2.0f, 0.5f, 4.0f, 3u},
                                {2.0f, 0.5f, -9.0f, 3u}, {0.0f, 0.0f, 0.0f, 0u}};
        // The rows with edits of 4 and -9 expect the same 3 children as the row without one, so
        // these two modes leave the edit out of their count.
        for (const SCase& c : aCases)
        {
            SetCurveValue(pMode->m_pAbsolute, c.fAbsolute);
            SetCurveValue(pMode->m_pRelative, c.fRelative);
            m_parent.SetNumChildrenEdit(c.fEdit);
            queue = Place(nMode, m_parent);
            ASSERT_EQ(queue.size(), c.nExpected) << nMode << " " << c.fAbsolute << " " << c.fEdit;
            for (const SChildPlacement& sChild : queue)
            {
                EXPECT_EQ(sChild.m_fPosition, sChild.m_fRangePosition);
                // The flag is what marks a child as generated from its parent; Flood's children
                // must not carry it.
                EXPECT_EQ(sChild.HasFlag(SChildPlacement::c_ucParentGeneration), nMode == c_nParent);
                if (nMode == c_nParent)
                {
                    EXPECT_EQ(sChild.m_fPosition, 0.0f);
                    EXPECT_EQ(sChild.m_fAngle, 0.0f);
                }
            }
            // Rows with one child or none have no pair to compare.
            if (nMode == c_nFlood && queue.size() >= 2)
            {
                EXPECT_NE(queue[0].m_fPosition, queue[1].m_fPosition);
                EXPECT_NE(queue[0].m_fAngle, queue[1].m_fAngle);
            }
        }
        // Both modes work on the same parent, so the edit is taken back before the next one
        // starts.
        m_parent.SetNumChildrenEdit(0.0f);
        SetCurveValue(pMode->m_pAbsolute, 1.0f);
        SetCurveValue(pMode->m_pRelative, 0.0f);
    }
}
