// The branch's answers to the wind set-up, the growth animation and the lightmap tools: wind data and levels
// along hand-built spines, the level extents and pivots, the per-algorithm wind rows of a branch generator, the
// legacy wind upgrade, the growth wizard's defaults, the growth queries and the lightmap resets.
#include "BranchNodeFixture.h"
#include "TestPropertyContainer.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/SplineProperty.h"

#include <cmath>
#include <limits>

namespace
{
// Checks the wind, growth and lightmap answers of CBranchNode against numbers worked out by hand.
// The wind and growth query fixtures write spine points straight into m_branch.m_sSkin.m_vecRings,
// so a query reads known data without the branch being computed; the row fixture instead builds a
// generator with its property rows and picks them by record number. Within a test, later sections
// build on the flags, edits and points that earlier ones left behind, so their order matters.
// Nodes made on the stack are linked into the tree for a test and unlinked by hand before it
// returns.
constexpr float c_fWindHookNaN = std::numeric_limits<float>::quiet_NaN();

// Three points along +z at t 0, 0.4 and 0.8 (the tip stops short of 1), 1 apart, each with wind data of its own:
// point i holds 100 i + w + 0.5 in word w, the legacy weights (words 0 and 2) a whole count and a fraction.
std::vector<SFrameVertex> WindHookSpine()
{
    std::vector<SFrameVertex> vecSpine(3);
    // Row i holds words 0 and 2 of point i. The fractions are sums of powers of two, so a float
    // stores them exactly and the legacy results can be compared with EXPECT_EQ.
    const float aWeights[3][2] = {{7.25f, 3000.125f}, {11.5f, 1000.75f}, {20.0f, 40.0f}};
    for (size_t i = 0; i < 3; ++i)
    {
        SFrameVertex& sPoint = vecSpine[i];
        sPoint.m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
        sPoint.m_fDistance = static_cast<float>(i);
        // With the last point at 0.8, a query at 0.9 lies past the spine's data yet short of 1, a
        // case of its own in the lookup.
        sPoint.m_fT = 0.4f * static_cast<float>(i);
        for (int w = 0; w < 12; ++w)
            sPoint.m_aWindData[w] = static_cast<float>(100 * i + w) + 0.5f;
        // These two writes follow the loop because it fills all twelve words and would overwrite
        // them. Point 1, for example, ends as 11.5, 101.5, 1000.75, 103.5 and then 104.5 up to
        // 111.5.
        sPoint.m_aWindData[0] = aWeights[i][0];
        sPoint.m_aWindData[2] = aWeights[i][1];
    }
    return vecSpine;
}

// Copies the twelve words into a vector so that EXPECT_EQ compares the values and prints them on
// failure; comparing two arrays would compare their addresses. p must point at twelve readable
// floats.
std::vector<float> WindHookValues(const float* p)
{
    return std::vector<float>(p, p + 12);
}

std::vector<float> WindHookDefault(int nWindType)
{
    float afWind[12];
    GetDefaultWindDataForType(nWindType, afWind);
    return WindHookValues(afWind);
}

class BranchWindHooks : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            // Replaced before each test, so a test may clear or edit the points without affecting
            // the next one.
            m_branch.m_sSkin.m_vecRings = WindHookSpine();
        }
        // The wind type is held in two places, the model's configuration and the host application.
        // Both are set so that a query sees the same type whichever one it reads.
        void SetWindType(int nType)
        {
            m_model.m_sWindConfig.Type = nType;
            m_sysApp.m_nWindType = nType;
        }
        std::vector<float> WindAt(float x, bool bTip, int& nLevel)
        {
            float afWind[12];
            // The filler is a value no expected result contains, so a word that GetWindData leaves
            // unwritten shows up as -99 instead of passing by chance.
            std::fill(afWind, afWind + 12, -99.0f);
            m_branch.GetWindData(afWind, 0, 0, nLevel, bTip, x);
            return WindHookValues(afWind);
        }
        std::vector<float> WindAt(float x, bool bTip = false)
        {
            int nLevel = 0;
            return WindAt(x, bTip, nLevel);
        }
        std::vector<float> PointWind(size_t i) { return WindHookValues(m_branch.m_sSkin.m_vecRings[i].m_aWindData); }
        // A branch node of this generator at a wind level, its level block assigned, first of its level.
        void SetLevel(CBranchNode& node, int nLevel, bool bFirst)
        {
            // The flags are only ever added here. Calling again with bFirst false does not take
            // back a first-of-level flag set earlier, and a test that needs a flag gone clears it
            // itself.
            node.m_nWindLevel = nLevel;
            node.m_uBranchFlags |= CBranchNode::c_uBranchWindLevelAssigned;
            if (bFirst)
                node.m_uBranchFlags |= CBranchNode::c_uBranchFirstOfWindLevel;
        }
};
} // namespace

// Runs the same positions through three wind types. Types 7 and 6 are expected to blend whole
// records with InterpolateVertexWindData, while type 2 has its own rule for the first four words
// and leaves the other eight at their default.
TEST_F(BranchWindHooks, WindDataAlongTheSpineByWindType)
{
    for (const int nType : {7, 6, 2})
    {
        SCOPED_TRACE(nType);
        SetWindType(nType);
        // A level other than the 0 that nLevel starts with, so the checks below can tell that the
        // level was really written. It is reported even when the position is NaN and the data
        // falls back to the default.
        m_branch.m_nWindLevel = 3;
        int nLevel = 0;
        // The tip flag takes the last point's data, wherever the position is.
        EXPECT_EQ(WindAt(0.1f, true, nLevel), PointWind(2));
        EXPECT_EQ(nLevel, 3);
        // Beyond the last point: the last point's data from 1 on, the default short of it.
        EXPECT_EQ(WindAt(1.0f), PointWind(2));
        EXPECT_EQ(WindAt(0.9f), WindHookDefault(nType));
        EXPECT_EQ(WindAt(c_fWindHookNaN, false, nLevel), WindHookDefault(nType));
        EXPECT_EQ(nLevel, 3);

        // Before the base and a quarter of the way to the second point.
        const std::vector<float> vecBase = WindAt(-0.5f);
        // The points are 0.4 apart, so 0.1 gives a blend weight of 0.25. In binary 0.1f is exactly
        // a quarter of 0.4f, which is why the result can be compared exactly with an interpolation
        // at 0.25f.
        const std::vector<float> vecWind = WindAt(0.1f);
        if (nType != 2)
        {
            EXPECT_EQ(vecBase, PointWind(0));
            float afExpected[12];
            InterpolateVertexWindData(m_branch.m_sSkin.m_vecRings[0].m_aWindData,
                                      m_branch.m_sSkin.m_vecRings[1].m_aWindData, nType, 0.25f, afExpected);
            EXPECT_EQ(vecWind, WindHookValues(afExpected));
            continue;
        }
        // The legacy pairs: counts interpolated and cut, the lower point's fraction kept; the direction words
        // interpolated; the rest the default.
        const std::vector<float> vecExpectedBase = {7.25f, 1.5f, 3000.125f, 3.5f, 0, 0, 0, 0, 0, 0, 0, 0};
        // Words 4 to 11 are expected as 0 although point 0 holds 4.5 to 11.5 there: the legacy
        // type takes just the first four words from the spine.
        EXPECT_EQ(vecBase, vecExpectedBase);
        const std::vector<float> vecExpected = {8.25f,     // trunc(7 + 4 / 4) + 0.25
                                                26.5f,     // 1.5 + 100 / 4
                                                2500.125f, // trunc(3000 - 2000 / 4) + 0.125
                                                28.5f,     0, 0, 0, 0, 0, 0, 0, 0};
        // Word 3 follows the same rule as word 1: 3.5 + 100 / 4 = 28.5. Words 0 and 2 would be
        // 8.3125 and 2500.28125 if they were blended as plain floats, so the check separates the
        // two rules.
        EXPECT_EQ(vecWind, vecExpected);
        // At a point the count is the point's, the fraction the lower point's.
        EXPECT_FLOAT_EQ(WindAt(0.4f)[0], 11.25f);
    }
}

TEST_F(BranchWindHooks, WindDataWithoutPointsAndFromBadCounts)
{
    // The visual-effects default is no zero record: without points that type answers it, the legacy zeros.
    SetWindType(7);
    m_branch.m_sSkin.m_vecRings.clear();
    EXPECT_EQ(WindAt(0.5f), WindHookDefault(7));
    // Just the model's type changes here while the host still reports 7. The expected answer turns
    // to zeros all the same, so without points it follows the model's configuration.
    m_model.m_sWindConfig.Type = 2;
    EXPECT_EQ(WindAt(0.5f), std::vector<float>(12, 0.0f));
    EXPECT_EQ(WindAt(0.5f, true), std::vector<float>(12, 0.0f));

    // A count past the range of a count keeps the default; its partner words still interpolate.
    SetWindType(2);
    m_branch.m_sSkin.m_vecRings = WindHookSpine();
    // 3.0e9 is more than a signed 32-bit integer can hold (about 2.147e9), and the NaN below has
    // no integer value at all. Converting either to an int would be undefined, so both have to be
    // caught before the conversion.
    m_branch.m_sSkin.m_vecRings[1].m_aWindData[0] = 3.0e9f;
    m_branch.m_sSkin.m_vecRings[1].m_aWindData[2] = c_fWindHookNaN;
    const std::vector<float> vecWind = WindAt(0.2f);
    // Position 0.2 is halfway between the points. Halfway from 7 to 3.0e9 is about 1.5e9, which
    // would fit an int, so the expected 0 depends on the point's own count and not on the blended
    // one. Word 1 still blends: 1.5 + 100 / 2 = 51.5.
    EXPECT_EQ(vecWind[0], 0.0f);
    EXPECT_FLOAT_EQ(vecWind[1], 51.5f);
    EXPECT_EQ(vecWind[2], 0.0f);
}

TEST_F(BranchWindHooks, StoredAndAssignedWindLevels)
{
    // GetWindLevel returns the stored number as it is, while GetWindHierarchyLevel answers 0 until
    // the assigned flag is set. The flag alone is not enough either: with a stored level of 0 the
    // answer is 0 again.
    m_branch.m_nWindLevel = 2;
    EXPECT_EQ(m_branch.GetWindLevel(), 2);
    EXPECT_EQ(m_branch.GetWindHierarchyLevel(), 0) << "no level block of its own";
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWindLevelAssigned;
    EXPECT_EQ(m_branch.GetWindHierarchyLevel(), 2);
    m_branch.m_nWindLevel = 0;
    EXPECT_EQ(m_branch.GetWindHierarchyLevel(), 0);
    EXPECT_EQ(m_branch.GetWindLevelCurveIndex(), 236);
    EXPECT_EQ(m_branch.GetWindWeightStyleIndex(), 234);
}

// Builds a trunk with four branches and a twig, then lets the parent collect the longest spine per
// wind level into slot level - 1. A length counts when its node has a valid position, is the first
// of its level and is not below or itself a culled node.
TEST_F(BranchWindHooks, LevelExtentsAndTheTrunkPivot)
{
    CBranchNode trunk;
    CBranchNode aBranches[4];
    CBranchNode twig;
    trunk.LinkTo(&m_parent, true);
    trunk.SetState(CNode::c_uiStateValidPosition, true);
    trunk.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
    trunk.m_fSpineLength = 10.0f;
    SetLevel(trunk, 1, true);
    const float afLengths[4] = {4.0f, 6.0f, 9.0f, 20.0f};
    for (int i = 0; i < 4; ++i)
    {
        CBranchNode& branch = aBranches[i];
        branch.LinkTo(&trunk, true);
        branch.SetState(CNode::c_uiStateValidPosition, true);
        branch.m_fSpineLength = afLengths[i];
        // The third is not the first of its level; the fourth is culled, with a level-3 twig below it.
        SetLevel(branch, 2, i != 2);
    }
    aBranches[3].SetState(CNode::c_uiStateCulledByGeneration, true);
    twig.LinkTo(&aBranches[3], true);
    twig.SetState(CNode::c_uiStateValidPosition, true);
    twig.m_fSpineLength = 5.0f;
    SetLevel(twig, 3, true);

    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
    int nTrunks = 0;
    float afLevels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float fLeafScale = 0.0f;
    m_parent.CollectWindExtents(vecSum, nTrunks, afLevels, fLeafScale);
    EXPECT_EQ(nTrunks, 1);
    EXPECT_EQ(vecSum, OxaVec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(afLevels[0], 10.0f);
    // The larger of 4 and 6. The third branch's 9 is left out because it is not first of its
    // level, and the fourth's 20 because it is culled.
    EXPECT_FLOAT_EQ(afLevels[1], 6.0f);
    EXPECT_FLOAT_EQ(afLevels[2], 0.0f) << "below a culled node";
    EXPECT_FLOAT_EQ(afLevels[3], 0.0f);

    // A trunk that has lost its place hides the whole tree.
    trunk.SetState(CNode::c_uiStateValidPosition, false);
    // A fresh array, since afLevels still holds 6 for level 2 and could not show that the branches
    // under the trunk were passed over. nTrunks is cleared for the same reason; vecSum is not
    // checked again.
    float afNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    nTrunks = 0;
    m_parent.CollectWindExtents(vecSum, nTrunks, afNone, fLeafScale);
    EXPECT_EQ(nTrunks, 0);
    EXPECT_FLOAT_EQ(afNone[1], 0.0f);
    // The fixture's parent outlives these stack nodes, so they are taken out of the tree before
    // they are destroyed, from the twig up to the trunk.
    twig.LinkTo(nullptr, true);
    for (CBranchNode& branch : aBranches)
        branch.LinkTo(nullptr, true);
    trunk.LinkTo(nullptr, true);
}

TEST_F(BranchWindHooks, LevelPivotsAndTheGamesWeightOverride)
{
    CBranchNode trunk;
    CBranchNode twig;
    trunk.SetGenerator(&m_generator);
    trunk.LinkTo(&m_parent, true);
    // Moves the fixture's branch under the local trunk, giving the chain trunk (level 1), m_branch
    // (level 2), twig (level 3). The end of the test has to put it back under m_parent.
    m_branch.LinkTo(&trunk, true);
    twig.SetGenerator(&m_generator);
    twig.LinkTo(&m_branch, true);
    trunk.m_vecPos = OxaVec3(0.0f, 0.0f, 1.0f);
    m_branch.m_vecPos = OxaVec3(0.0f, 2.0f, 0.0f);
    twig.m_vecPos = OxaVec3(3.0f, 0.0f, 0.0f);
    SetLevel(trunk, 1, true);
    SetLevel(m_branch, 2, true);
    SetLevel(twig, 3, true);

    // Level 2 from the first branch of level 2 up the tree, level 1 from its level-1 ancestor.
    OxaVec3 vecLevel1(-1.0f, -1.0f, -1.0f);
    OxaVec3 vecLevel2(-1.0f, -1.0f, -1.0f);
    twig.GetWindParentPoint(vecLevel1, vecLevel2);
    EXPECT_EQ(vecLevel1, trunk.m_vecPos);
    EXPECT_EQ(vecLevel2, m_branch.m_vecPos);
    // Both points go back to the -1 marker so that the second call shows which of them it writes.
    vecLevel1 = vecLevel2 = OxaVec3(-1.0f, -1.0f, -1.0f);
    // Clears the assigned flag alone; the stored level 2 and the first-of-level flag stay, so it
    // is this flag that decides whether the branch supplies a pivot.
    m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchWindLevelAssigned);
    twig.GetWindParentPoint(vecLevel1, vecLevel2);
    EXPECT_EQ(vecLevel1, trunk.m_vecPos);
    EXPECT_EQ(vecLevel2, OxaVec3(-1.0f, -1.0f, -1.0f)) << "a branch without its own block writes nothing";
    // The weight checks below ask m_branch for its own level 2, so the flag cleared above must be
    // set again first.
    SetLevel(m_branch, 2, true);

    // The games weight at the node's own level: 0.05 x the amount for "Anatomical", 0 for "Absolute".
    SetInt(eBranchRecordWindGamesWeightStyle, 1);
    SetFloat(eBranchRecordWindGamesWeightAmount, 2.0f);
    EXPECT_FLOAT_EQ(m_branch.GetWindWeightOverride(2), 0.1f);
    SetInt(eBranchRecordWindGamesWeightStyle, 0);
    EXPECT_FLOAT_EQ(m_branch.GetWindWeightOverride(2), 0.0f);
    m_branch.m_aEdits[AddEdit(eBranchRecordWindGamesWeightStyle)].nOffset = 2; // the edit chooses "Anatomical"
    m_branch.m_aEdits[AddEdit(eBranchRecordWindGamesWeightAmount)].fOffset = 1.0f;
    // The amount is the generator's 2 plus the edit's 1, so 0.05 x 3 = 0.15. The style row is
    // still 0 at this point, which alone would give 0, so the node's edit takes part in choosing
    // the style.
    EXPECT_FLOAT_EQ(m_branch.GetWindWeightOverride(2), 0.15f);
    // Another level: the ancestors answer (the trunk's own values), and above them the root's none.
    trunk.m_pPropertyValues[eBranchRecordWindGamesWeightStyle].nValue = 1;
    trunk.m_pPropertyValues[eBranchRecordWindGamesWeightAmount].fValue = 4.0f;
    // The twig is at level 3, so the question passes up through m_branch (level 2) to the trunk at
    // level 1, which answers 0.05 x 4 = 0.2. No node in the chain has level 4, so that question
    // ends at the root with 0.
    EXPECT_FLOAT_EQ(twig.GetWindWeightOverride(1), 0.2f);
    EXPECT_FLOAT_EQ(twig.GetWindWeightOverride(4), 0.0f);

    twig.LinkTo(nullptr, true);
    // The fixture's branch returns to its usual parent before the local trunk is unlinked and
    // destroyed, so it is not left under a node that is gone.
    m_branch.LinkTo(&m_parent, true);
    trunk.LinkTo(nullptr, true);
}

TEST_F(BranchWindHooks, GamesWeightCurve)
{
    OxaBezierSpline rising;
    // This preset behaves as the line y = x, so the value returned is the position after clamping:
    // 1.5 reads as 1 and -1 as 0.
    rising.SetPreset(4);
    SetEditCurve(eBranchRecordWindGamesWeightAmount, rising);
    EXPECT_NEAR(m_branch.EvaluateWindProfile(0.3f), 0.3f, 1e-3f);
    EXPECT_NEAR(m_branch.EvaluateWindProfile(1.5f), 1.0f, 1e-3f) << "clamped to [0, 1]";
    EXPECT_NEAR(m_branch.EvaluateWindProfile(-1.0f), 0.0f, 1e-3f);
}

namespace
{
// A branch generator with all its rows, and a node of it.
class BranchWindGrowthRows : public ::testing::Test
{
    protected:
        BranchWindGrowthRows()
        {
            // The template is prepared before the generator is built on it, and the generator must
            // exist before the two nodes can be pointed at it.
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
        }
        const std::vector<OxaProperty*>& Rows() const { return m_pGenerator->GetDerivedProperties(); }
        // The record number is the index into the row list and is not checked here. A record of
        // -1, as in the table of wind types below, must be sorted out before this is called; a
        // listed row may itself be null.
        OxaProperty* Row(int nRecord) const { return Rows()[static_cast<size_t>(nRecord)]; }
        // Null when the row is absent or is not a spline row, so the cast is made just for rows
        // that report themselves as splines.
        CSplineProperty* Curve(int nRecord) const
        {
            OxaProperty* pRow = Row(nRecord);
            return pRow != nullptr && pRow->IsSplineProperty() ? static_cast<CSplineProperty*>(pRow) : nullptr;
        }
        // Clears the change marks so that ChangedRows afterwards names just the rows written by
        // the call under test, not those written by the set-up.
        void ForgetChanges() const
        {
            for (OxaProperty* pRow : Rows())
                if (pRow != nullptr)
                    pRow->SetChanged(false);
        }
        std::vector<std::string> ChangedRows() const
        {
            std::vector<std::string> vecNames;
            for (OxaProperty* pRow : Rows())
                if (pRow != nullptr && pRow->IsChanged())
                    vecNames.push_back(pRow->GetName());
            return vecNames;
        }

        // Members are destroyed in reverse order: the nodes first, then the generator, the model
        // it was built with, the scope, and last the host that the scope refers to. Keep this
        // order when adding members.
        CBranchTestSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator; // outlives the nodes, which refer to it
        CBranchNode m_template;
        CBranchNode m_node;
};
} // namespace

TEST_F(BranchWindGrowthRows, ApplyAndWeightRowsOfTheActiveWindType)
{
    struct SCase
    {
            int nWindType;
            int nApplyRecord; // -1: none
            int nWeightRecord;
    };
    // Types 0 and 5 share the legacy rows. Types 8 and 9 have no row to switch wind on but still
    // name the visual-effects weight row, so the two columns have to be looked up separately.
    const SCase aCases[] = {
        {0, eBranchRecordWindLegacyUE4ZelmoApply, eBranchRecordWindLegacyUE4ZelmoWeight},
        {5, eBranchRecordWindLegacyUE4ZelmoApply, eBranchRecordWindLegacyUE4ZelmoWeight},
        {6, eBranchRecordWindGamesApply, eBranchRecordWindGamesWeightValue},
        {7, eBranchRecordWindVFXApply, eBranchRecordWindVFXWeight},
        {8, -1, eBranchRecordWindVFXWeight},
        {9, -1, eBranchRecordWindVFXWeight},
    };
    const int anApply[] = {eBranchRecordWindLegacyUE4ZelmoApply, eBranchRecordWindGamesApply, eBranchRecordWindVFXApply,
                           eBranchRecordWindLumberyardApply};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.nWindType);
        // Setting the host's type is enough here; the model's configuration is left alone, so the
        // generator's rows are chosen by what the host reports.
        m_sysApp.m_nWindType = sCase.nWindType;
        EXPECT_EQ(m_template.GetWindPropertyIndex(), sCase.nWeightRecord);
        for (const int nRecord : anApply)
            Row(nRecord)->SetInt(0);
        // Lumberyard's row on: no type asked here reads it.
        Row(eBranchRecordWindLumberyardApply)->SetInt(1);
        EXPECT_FALSE(m_template.GetWindEnabled(Rows()));
        ForgetChanges();
        m_template.SetWindEnabled(true, Rows());
        // This branch must leave the loop before the checks below, which use nApplyRecord as an
        // index. Switching wind on for such a type is silently ignored.
        if (sCase.nApplyRecord < 0)
        {
            EXPECT_TRUE(ChangedRows().empty()) << "nothing written";
            EXPECT_FALSE(m_template.GetWindEnabled(Rows()));
            continue;
        }
        // Exactly one row may be marked, so switching wind on for one type leaves the apply rows
        // of the others untouched.
        EXPECT_EQ(ChangedRows(), std::vector<std::string>{Row(sCase.nApplyRecord)->GetName()});
        EXPECT_TRUE(m_template.GetWindEnabled(Rows()));
        ForgetChanges();
        m_template.SetWindEnabled(true, Rows());
        EXPECT_TRUE(ChangedRows().empty()) << "no change, no notice";
        m_template.SetWindEnabled(false, Rows());
        EXPECT_EQ(Row(sCase.nApplyRecord)->GetInt(), 0);
    }
}

TEST_F(BranchWindGrowthRows, LegacyWindRowsCarriedIntoTheirGroups)
{
    Row(eBranchRecordWindApply)->SetInt(1);
    CSplineProperty* pWeight = Curve(eBranchRecordWindWeight);
    CSplineProperty* pScale = Curve(eBranchRecordWindInheritedWeightScale);
    CSplineProperty* pAmount = Curve(eBranchRecordWindWeightAmount);
    CSplineProperty* pRotation = Curve(eBranchRecordWindRotation);
    ASSERT_TRUE(pWeight != nullptr && pScale != nullptr && pAmount != nullptr && pRotation != nullptr);
    pWeight->m_fValue = 0.3f;
    pWeight->m_fVariance = 0.05f;
    // The profile curve is allocated before it is fetched, because the next line uses the pointer
    // straight away.
    pWeight->AllocateProfileSpline();
    pWeight->GetProfileSpline()->SetPreset(5);
    pScale->m_fValue = 1.7f;
    pAmount->m_fValue = 2.5f;
    pRotation->m_fValue = 0.125f;
    Row(eBranchRecordWindLevelOffset)->SetInt(7); // beyond the row's range: carried as 4
    Row(eBranchRecordWindWeightStyle)->SetInt(1);
    m_template.UpgradeLegacyWindProperties(Rows());

    for (const int nRecord : {eBranchRecordWindVFXApply, eBranchRecordWindGamesApply,
                              eBranchRecordWindLegacyUE4ZelmoApply, eBranchRecordWindLumberyardApply})
        EXPECT_EQ(Row(nRecord)->GetInt(), 1) << nRecord;
    for (const int nRecord : {eBranchRecordWindVFXWeight, eBranchRecordWindGamesWeightValue,
                              eBranchRecordWindLegacyUE4ZelmoWeight, eBranchRecordWindLumberyardWeight})
    {
        CSplineProperty* pTarget = Curve(nRecord);
        ASSERT_NE(pTarget, nullptr) << nRecord;
        EXPECT_FLOAT_EQ(pTarget->m_fValue, 0.3f) << nRecord;
        EXPECT_FLOAT_EQ(pTarget->m_fVariance, 0.05f) << nRecord;
        ASSERT_NE(pTarget->GetProfileSpline(), nullptr);
        // The preset given to the legacy weight falls in a line from 1 to 0, so at 0.25 it reads
        // 0.75. This shows that the curve was carried over along with the value and the variance.
        EXPECT_NEAR(pTarget->GetProfileSpline()->Evaluate(nullptr, 0.25f), 0.75f, 1e-3f) << "the curve too";
    }
    EXPECT_FLOAT_EQ(Curve(eBranchRecordWindVFXInheritedWeightScale)->m_fValue, 1.7f);
    EXPECT_EQ(Row(eBranchRecordWindVFXLevelOffset)->GetInt(), 4);
    EXPECT_EQ(Row(eBranchRecordWindGamesLevelOffset)->GetInt(), 4);
    EXPECT_EQ(Row(eBranchRecordWindGamesWeightStyle)->GetInt(), 1);
    EXPECT_FLOAT_EQ(Curve(eBranchRecordWindGamesWeightAmount)->m_fValue, 2.5f);
    EXPECT_FLOAT_EQ(Curve(eBranchRecordWindLegacyUE4ZelmoRotation)->m_fValue, 0.125f);

    // Rows missing from the list are skipped; the others still carry over.
    std::vector<OxaProperty*> vecPartial = Rows();
    // vecPartial copies the pointers and not the rows. Clearing an entry hides the row from the
    // upgrade, while Row and Curve still reach the same object for the checks.
    vecPartial[eBranchRecordWindApply] = nullptr;
    vecPartial[eBranchRecordWindWeight] = nullptr;
    // The two targets get values that differ from the legacy 1 and 0.3, so a carry-over would be
    // visible. The level offset changes from 7 to 2 to show that the remaining rows are still
    // handled.
    Row(eBranchRecordWindVFXApply)->SetInt(0);
    Curve(eBranchRecordWindVFXWeight)->m_fValue = 9.0f;
    Row(eBranchRecordWindLevelOffset)->SetInt(2);
    m_template.UpgradeLegacyWindProperties(vecPartial);
    EXPECT_EQ(Row(eBranchRecordWindVFXApply)->GetInt(), 0);
    EXPECT_FLOAT_EQ(Curve(eBranchRecordWindVFXWeight)->m_fValue, 9.0f);
    EXPECT_EQ(Row(eBranchRecordWindVFXLevelOffset)->GetInt(), 2);
}

TEST_F(BranchWindGrowthRows, LegacyWindUpgradeWritesOnlyWhatDiffers)
{
    // Rows of a container that counts the changes it is told of (taken in at the next read).
    CTestPropertyContainer container;
    std::vector<OxaProperty*> vecRows;
    // Ten rows in an order of their own, so a position in vecRows is not a record number: 0 is the
    // legacy apply row, 5 the legacy level offset and 6 its visual-effects target. The upgrade has
    // to find them by name.
    for (const char* szName : {"Wind:Apply", "Wind:VFX:Apply", "Wind:Games:Apply", "Wind:Legacy UE4/Zelmo:Apply",
                               "Wind:Lumberyard:Apply", "Wind:Level offset", "Wind:VFX:Level offset",
                               "Wind:Games:Level offset", "Wind:Weight:Style", "Wind:Games:Weight:Style"})
    {
        OxaProperty* pRow = container.AddProperty(szName, OxaProperty::eTypeInteger, false);
        // One range and one value for the whole list, so each target starts out equal to its
        // legacy row and the first upgrade has nothing to write.
        pRow->SetClamp(0, 4);
        pRow->SetInt(1);
        vecRows.push_back(pRow);
    }
    // The read makes the container take in pending changes. Without it the changes made while
    // building the rows would be counted later and be mistaken for writes of the upgrade.
    vecRows[0]->GetInt();
    const int nBefore = container.m_nPropertiesChanged;
    m_template.UpgradeLegacyWindProperties(vecRows);
    vecRows[0]->GetInt();
    EXPECT_EQ(container.m_nPropertiesChanged, nBefore) << "every target already holds the legacy value";

    vecRows[6]->SetInt(0); // "Wind:VFX:Level offset"
    vecRows[0]->GetInt();
    // Counted after the test's own write to row 6 has been taken in, so the difference checked at
    // the end is the upgrade's single write. The GetInt in the check after the upgrade takes that
    // one in.
    const int nDiffering = container.m_nPropertiesChanged;
    m_template.UpgradeLegacyWindProperties(vecRows);
    EXPECT_EQ(vecRows[6]->GetInt(), 1);
    EXPECT_EQ(container.m_nPropertiesChanged, nDiffering + 1);
}

TEST_F(BranchWindGrowthRows, GrowthWizardDefaultsForTrunksAndLevels)
{
    struct SCase
    {
            bool bTrunk;
            int nLevel;
            float fStart;
            float fStartVariance;
            float fOffset;
            int nStyle;
            float fRadius;
            float fWobble;
            int nAnimateTexture;
            unsigned uSpeedPreset;
    };
    // The starts expected for branches fit 1 - 0.2 x level with a floor of 0.2: level 1 gives 0.8,
    // level 3 gives 0.4, and level 9 would give -0.8 and is held at 0.2. The trunk starts at 1
    // with no variance. The speed preset changes between level 1 and level 3.
    const SCase aCases[] = {{true, 1, 1.0f, 0.0f, 15.0f, 0, 0.0f, 0.0f, 0, 12},
                            {false, 1, 0.8f, 0.1f, 10.0f, 1, 0.75f, 0.1f, 1, 12},
                            {false, 3, 0.4f, 0.1f, 10.0f, 1, 0.75f, 0.1f, 1, 4},
                            {false, 9, 0.2f, 0.1f, 10.0f, 1, 0.75f, 0.1f, 1, 4}};
    // Starts with three parent curves so that the later check for exactly one shows the surplus
    // being removed, not just a curve being added.
    Curve(eBranchRecordGrowthSpeedScale)->ResizeParentSplines(3);
    for (const SCase& sCase : aCases)
    {
        // The added 100 keeps the trace of the trunk case (101) apart from the branch case of the
        // same level (1).
        SCOPED_TRACE(sCase.nLevel + (sCase.bTrunk ? 100 : 0));
        m_template.SetDefaultGrowthCurves(Rows(), sCase.bTrunk, sCase.nLevel);
        const CSplineProperty* pStart = Curve(eBranchRecordGrowthTimingStartPercent);
        EXPECT_FLOAT_EQ(pStart->m_fValue, sCase.fStart);
        EXPECT_FLOAT_EQ(pStart->m_fVariance, sCase.fStartVariance);
        ASSERT_EQ(pStart->m_vecParentSplines.size(), 1u);
        EXPECT_NEAR(pStart->m_vecParentSplines[0].Evaluate(nullptr, 1.0f), sCase.bTrunk ? 1.0f : 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthTimingOffset)->m_fValue, sCase.fOffset);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthTimingOffset)->m_fVariance, sCase.fOffset);
        EXPECT_EQ(Row(eBranchRecordGrowthTimingStyle)->GetInt(), sCase.nStyle);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthRadius)->m_fValue, sCase.fRadius);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseWobbleAmount)->m_fValue, sCase.fWobble);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseWobbleAmount)->m_fVariance, 0.05f);
        EXPECT_EQ(Row(eBranchRecordGrowthMappingAnimateTexture)->GetInt(), sCase.nAnimateTexture);
        EXPECT_EQ(Row(eBranchRecordGrowthMappingAnimateDisplacement)->GetInt(), 0);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseWobbleFrequency)->m_fValue, 3.0f);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseSpeedAmount)->m_fValue, 0.5f);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseSpeedAmount)->m_fVariance, 0.1f);
        EXPECT_FLOAT_EQ(Curve(eBranchRecordGrowthNoiseSpeedFrequency)->m_fValue, 15.0f);

        CSplineProperty* pSpeed = Curve(eBranchRecordGrowthSpeedScale);
        EXPECT_FLOAT_EQ(pSpeed->m_fValue, 1.0f);
        EXPECT_FLOAT_EQ(pSpeed->m_fVariance, 0.1f);
        ASSERT_EQ(pSpeed->m_vecParentSplines.size(), 1u) << "one parent curve, flat";
        EXPECT_NEAR(pSpeed->m_vecParentSplines[0].Evaluate(nullptr, 0.3f), 1.0f, 1e-4f);
        // The expected curve is built from the preset itself and compared at three inner
        // positions, so the test depends on which preset was chosen and not on its shape.
        OxaBezierSpline preset;
        preset.SetPreset(sCase.uSpeedPreset);
        for (const float x : {0.2f, 0.5f, 0.8f})
            EXPECT_NEAR(pSpeed->GetProfileSpline()->Evaluate(nullptr, x), preset.Evaluate(nullptr, x), 1e-5f) << x;
        // The noise amounts fall from 1 to 0; the radius rises from 0 to 1.
        const OxaBezierSpline* pWobble = Curve(eBranchRecordGrowthNoiseWobbleAmount)->GetProfileSpline();
        EXPECT_NEAR(pWobble->Evaluate(nullptr, 0.0f), 1.0f, 1e-3f);
        EXPECT_NEAR(pWobble->Evaluate(nullptr, 1.0f), 0.0f, 1e-3f);
        const OxaBezierSpline* pRadius = Curve(eBranchRecordGrowthRadius)->GetProfileSpline();
        EXPECT_NEAR(pRadius->Evaluate(nullptr, 0.0f), 0.0f, 1e-3f);
        EXPECT_NEAR(pRadius->Evaluate(nullptr, 1.0f), 1.0f, 1e-3f);

        // Asked again, nothing changes.
        ForgetChanges();
        m_template.SetDefaultGrowthCurves(Rows(), sCase.bTrunk, sCase.nLevel);
        // The message is evaluated just when the check fails, so front() is not called on the
        // empty list of a passing run.
        EXPECT_TRUE(ChangedRows().empty()) << ChangedRows().front();
    }
}

TEST_F(BranchWindGrowthRows, LightmapWeightEditsResetWithOneUndoStepEach)
{
    CBranchNode child;
    CBranchNode plain;
    child.SetGenerator(m_pGenerator.get());
    plain.SetGenerator(m_pGenerator.get());
    child.LinkTo(&m_node, true);
    plain.LinkTo(&m_node, true);
    // Makes an edit by hand: the offset is appended to the node's edits and the property value
    // then refers to it by index. The entry must be appended first, since the index is taken from
    // the new size.
    for (CBranchNode* pNode : {&m_node, &child})
    {
        pNode->m_aEdits.emplace_back();
        pNode->m_aEdits.back().fOffset = 0.5f;
        pNode->m_pPropertyValues[eBranchRecordLightmapWeight].nEditIndex =
            static_cast<int16_t>(pNode->m_aEdits.size() - 1);
    }
    // One call on the parent also reaches its children. A step is recorded for each node that had
    // an edit to remove, the parent's before the child's.
    m_node.ResetLightmapScalars();
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u) << "the node and its edited child; the plain child records nothing";
    for (const auto& sStep : vecSteps)
        EXPECT_EQ(sStep.m_strDescription, "reset lightmap scalars");
    EXPECT_EQ(vecSteps[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_node));
    EXPECT_EQ(vecSteps[1].m_pObject, static_cast<OxaSandboxIcon*>(&child));
    for (CBranchNode* pNode : {&m_node, &child})
        EXPECT_FALSE(pNode->IsPropertyModified(eBranchRecordLightmapWeight));
    m_node.ResetLightmapScalars();
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 2u) << "nothing left to reset";
    // m_node belongs to the fixture and outlives both children, so they are unlinked before they
    // go out of scope.
    plain.LinkTo(nullptr, true);
    child.LinkTo(nullptr, true);
}

TEST_F(BranchWindGrowthRows, LightmapWeightCurveBackToItsDefault)
{
    CSplineProperty* pWeight = Curve(eBranchRecordLightmapWeight);
    ASSERT_NE(pWeight, nullptr);
    // Value, parent curve and profile are all moved away from their defaults first, so the checks
    // below cannot pass on a reset that skips one of them.
    pWeight->m_fValue = 3.0f;
    pWeight->ResizeParentSplines(1);
    pWeight->m_vecParentSplines[0].SetPreset(4);
    pWeight->AllocateProfileSpline();
    pWeight->GetProfileSpline()->SetPreset(5);
    m_template.ResetLightmapWeightProperty(Rows());
    EXPECT_FLOAT_EQ(pWeight->m_fValue, 1.0f);
    ASSERT_FALSE(pWeight->m_vecParentSplines.empty());
    EXPECT_NEAR(pWeight->m_vecParentSplines[0].Evaluate(nullptr, 0.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(pWeight->m_vecParentSplines[0].Evaluate(nullptr, 1.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(pWeight->GetProfileSpline()->Evaluate(nullptr, 0.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(pWeight->GetProfileSpline()->Evaluate(nullptr, 1.0f), 0.5f, 1e-3f);
    // The middle value shows that the default profile is a straight fall from 1 to 0.5, not a step
    // between the two ends.
    EXPECT_NEAR(pWeight->GetProfileSpline()->Evaluate(nullptr, 0.5f), 0.75f, 1e-2f);
    // The value is written only when it differs.
    ForgetChanges();
    m_template.ResetLightmapWeightProperty(Rows());
    EXPECT_FALSE(pWeight->IsChanged());
}

namespace
{
// s is the actual state and e the expected one. Both arrays must list the fields in the same
// order, because a failure names just the index: 0 is the grown fraction, 3 the speed scale, 6 the
// slope.
void ExpectGrowthState(const SGrowthState& s, const SGrowthState& e)
{
    EXPECT_EQ(s.bHasGrowth, e.bHasGrowth);
    const float afActual[] = {s.fGrownFraction, s.fSize,      s.fFullSize, s.fSpeedScale,
                              s.fStartTime,     s.fTypeScale, s.fSlope};
    const float afExpected[] = {e.fGrownFraction, e.fSize,      e.fFullSize, e.fSpeedScale,
                                e.fStartTime,     e.fTypeScale, e.fSlope};
    for (size_t i = 0; i < std::size(afActual); ++i)
        EXPECT_FLOAT_EQ(afActual[i], afExpected[i]) << "field " << i;
    EXPECT_EQ(s.bTypeFlag, e.bTypeFlag);
}

// A branch of length 4 along +z whose spine carries growth velocities, with a growth record.
class BranchGrowthQueries : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            std::vector<SFrameVertex>& vecSpine = m_branch.m_sSkin.m_vecRings;
            vecSpine.resize(5);
            for (size_t i = 0; i < 5; ++i)
            {
                SFrameVertex& sPoint = vecSpine[i];
                sPoint.m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
                sPoint.m_fDistance = static_cast<float>(i);
                sPoint.m_fT = 0.25f * static_cast<float>(i);
                // Words 0 and 2 are what the growth queries return as the x and z of their second
                // vector. They grow at different rates, i and 2i, so a mix-up of the two or a
                // wrong position shows.
                sPoint.m_afLerped[0] = static_cast<float>(i);
                sPoint.m_afLerped[2] = 2.0f * static_cast<float>(i);
            }
            // The frame turns about z along the spine, a quarter turn at the tip.
            for (size_t i = 0; i < 5; ++i)
            {
                // Point i is turned by i x 22.5 degrees, so point 4 at the tip has turned 90.
                const float fAngle = 0.125f * 3.1415927f * static_cast<float>(i);
                vecSpine[i].m_vecAxisA = OxaVec3(std::cos(fAngle), std::sin(fAngle), 0.0f);
                vecSpine[i].m_vecAxisB = OxaVec3(-std::sin(fAngle), std::cos(fAngle), 0.0f);
            }
            m_branch.m_fLength = 8.0f; // the full-grown length: the spine is half grown
            m_branch.m_fSpineLength = 4.0f;
            // The branch rate 0.5 times the speed scale 2 gives an effective speed of 1, so growth
            // times can be read directly as lengths.
            m_model.m_sTimelineData.m_fBranchRate = 0.5f;
            SetFloat(eBranchRecordGrowthSpeedScale, 2.0f);
        }
        // Gives the branch a record starting at time 30 whose last spine point lies at
        // fFullLength, which is where the full length is read from. The pointer is overwritten
        // without releasing an earlier record, so call this once per test.
        void AddGrowthRecord(float fFullLength)
        {
            m_branch.m_pGrowth = new SBranchGrowth();
            m_branch.m_pGrowth->m_fStartTime = 30.0f;
            m_branch.m_pGrowth->m_vecSpine.resize(2);
            m_branch.m_pGrowth->m_vecSpine[1].m_fDistance = fFullLength;
        }
};
} // namespace

TEST_F(BranchGrowthQueries, GrowthStateWithAndWithoutARecord)
{
    SGrowthState sState;
    // Filled with wrong values beforehand: a call that returns false must still reset the whole
    // state to its neutral values, not leave it as it was.
    sState.bHasGrowth = true;
    sState.fSize = 5.0f;
    EXPECT_FALSE(m_branch.GetGrowthInfo(sState));
    // Present, ratio, current and full length, speed, start time, scale, extension, slope.
    ExpectGrowthState(sState, {false, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, false, 0.0f});

    AddGrowthRecord(8.0f);
    m_branch.m_pGrowth->m_fSlope = 0.3f;
    m_branch.m_fGrowthScale = 0.6f;
    ASSERT_TRUE(m_branch.GetGrowthInfo(sState));
    // The spine reaches 4 of the record's 8, hence the fraction 0.5. The scale comes from the
    // branch's m_fGrowthScale here, and from the record's m_fExtensionFraction once the node is an
    // extension.
    ExpectGrowthState(sState, {true, 0.5f, 4.0f, 8.0f, 2.0f, 30.0f, 0.6f, false, 0.3f});
    // An extension reports its record's own scale.
    m_branch.SetState(CNode::c_uiStateEndPlacement, true);
    m_branch.m_pGrowth->m_fExtensionFraction = 0.25f;
    ASSERT_TRUE(m_branch.GetGrowthInfo(sState));
    ExpectGrowthState(sState, {true, 0.5f, 4.0f, 8.0f, 2.0f, 30.0f, 0.25f, true, 0.3f});
    // Nothing grown yet: the lengths and the ratio are 0.
    m_branch.m_sSkin.m_vecRings.clear();
    ASSERT_TRUE(m_branch.GetGrowthInfo(sState));
    // The full size is reported as 0 too, although the record still holds 8. Speed, start time,
    // scale and slope do not depend on the spine and stay.
    ExpectGrowthState(sState, {true, 0.0f, 0.0f, 0.0f, 2.0f, 30.0f, 0.25f, true, 0.3f});
}

TEST_F(BranchGrowthQueries, TimeAtWhichALengthIsReached)
{
    // Two different answers mean that there is no usable time: a very late time when the branch
    // has no growth record, and -1 when it has one but the length is NaN or the speed is zero.
    EXPECT_FLOAT_EQ(m_branch.GetGrowthDelay(2.0f), 5000000.0f) << "no growth record";
    AddGrowthRecord(8.0f);
    // A rising speed profile: the length fraction is the time fraction; speed 2 x 0.5.
    OxaBezierSpline rising;
    rising.SetPreset(4);
    SetEditCurve(eBranchRecordGrowthSpeedScale, rising);
    // Length 2 is a quarter of 8, so it is reached after 8 x 0.25 / 1 = 2, at time 32. Length 6 is
    // three quarters and gives 36.
    EXPECT_NEAR(m_branch.GetGrowthDelay(2.0f), 30.0f + 8.0f * 0.25f / 1.0f, 0.02f);
    EXPECT_NEAR(m_branch.GetGrowthDelay(6.0f), 30.0f + 6.0f, 0.02f);
    EXPECT_FLOAT_EQ(m_branch.GetGrowthDelay(c_fWindHookNaN), -1.0f);
    SetFloat(eBranchRecordGrowthSpeedScale, 0.0f);
    EXPECT_FLOAT_EQ(m_branch.GetGrowthDelay(2.0f), -1.0f) << "zero speed";
}

TEST_F(BranchGrowthQueries, GrownPointAtAFractionOfTheLength)
{
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaVec3 vecSecond;
    float fFraction = -1.0f;
    // 0.3125 of the full length 8 is 2.5 along: half way between points 2 and 3.
    ASSERT_TRUE(m_branch.GetGrowthPoint(0.3125f, vecPos, matFrame, vecSecond, fFraction));
    EXPECT_NEAR(fFraction, 0.5f, 1e-5f);
    EXPECT_NEAR(vecPos.z, 2.5f, 1e-5f);
    EXPECT_NEAR(vecSecond.x, 2.5f, 1e-5f);
    EXPECT_NEAR(vecSecond.z, 5.0f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(matFrame.GetColumn(i).Length(), 1.0f, 1e-5f);
    // At 2.5 along, the frame has turned 2.5 x 22.5 = 56.25 degrees, which is 0.3125 pi. Blending
    // the two neighbouring axes shortens them, so the columns must be brought back to unit length,
    // as checked above.
    EXPECT_NEAR(
        Dot(matFrame.GetColumn(0), OxaVec3(std::cos(0.3125f * 3.1415927f), std::sin(0.3125f * 3.1415927f), 0.0f)), 1.0f,
        1e-5f);
    ASSERT_TRUE(m_branch.GetGrowthPoint(0.5f, vecPos, matFrame, vecSecond, fFraction));
    EXPECT_NEAR(vecPos.z, 4.0f, 1e-5f) << "the tip";
    // 0.51 x 8 = 4.08 lies just past the last point at 4, where the grown spine ends. The query
    // fails there instead of holding the tip.
    EXPECT_FALSE(m_branch.GetGrowthPoint(0.51f, vecPos, matFrame, vecSecond, fFraction)) << "beyond the tip";
    EXPECT_FALSE(m_branch.GetGrowthPoint(c_fWindHookNaN, vecPos, matFrame, vecSecond, fFraction));

    // A broken branch measures its spine length.
    m_branch.m_bBroken = true;
    ASSERT_TRUE(m_branch.GetGrowthPoint(0.5f, vecPos, matFrame, vecSecond, fFraction));
    // The same fraction 0.5 is now taken of m_fSpineLength, 4, and lands at 2 instead of at the
    // tip.
    EXPECT_NEAR(vecPos.z, 2.0f, 1e-5f);
    m_branch.m_bBroken = false;
    m_branch.m_fLength = 0.0f;
    EXPECT_FALSE(m_branch.GetGrowthPoint(0.1f, vecPos, matFrame, vecSecond, fFraction)) << "no length";
}

TEST_F(BranchGrowthQueries, GrowthFrameOfAChildTurnedByItsRoll)
{
    OxaVec3 vecPoint;
    OxaMatrix3 matFrame;
    OxaVec3 vecExtra;
    // The position 0.25 is a fraction of the full length 8, so the child sits at 2, exactly on
    // point 2. The last argument is the roll, given as a fraction of a turn.
    ASSERT_TRUE(m_branch.EvaluateGrowthFrame(-1, vecPoint, matFrame, vecExtra, 0.25f, 0.0f));
    // Kept from the call without roll, because the next call overwrites matFrame.
    const OxaVec3 vecFirst = matFrame.GetColumn(0);
    EXPECT_NEAR(vecPoint.z, 2.0f, 1e-5f);
    EXPECT_NEAR(vecExtra.x, 2.0f, 1e-5f) << "the growth velocity";
    ASSERT_TRUE(m_branch.EvaluateGrowthFrame(-1, vecPoint, matFrame, vecExtra, 0.25f, 0.25f));
    // Turning the frame by 90 degrees about its third axis takes the first column to the old
    // second one and the second to the old first one reversed, hence a dot product of -1. This
    // fixes the direction of the roll as well as its size.
    EXPECT_NEAR(Dot(matFrame.GetColumn(1), vecFirst), -1.0f, 1e-5f) << "a quarter turn";
    m_branch.SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_FALSE(m_branch.EvaluateGrowthFrame(-1, vecPoint, matFrame, vecExtra, 0.25f, 0.0f));
}
