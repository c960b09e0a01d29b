// Shape control and droop of a branch spine: the sphere placed on the spine, the gates, pins, gravity,
// constraints, ground and self-collision of droop, its determinism over thread counts, and both in a computed
// tree.
#include "BranchNodeFixture.h"
#include "ForceBoxFixture.h"
#include "SampleTreeKit.h"
#include "forces/ControlPoint.h"
#include "nodes/BranchNode/BranchDroop.h"
#include "nodes/BranchNode/HandDrawnWork.h"

#include <cmath>
#include <omp.h>

namespace
{
using namespace BranchProperty;

class BranchShapeControlDroop : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            UseDroopSettings();
        }
        // Droop on, amount 0.2, both ends pinned, 20 iterations of 10 passes, radius 0.1, no edits.
        void UseDroopSettings()
        {
            for (int k = 0; k < eCount; ++k)
                m_branch.m_pPropertyValues[k] = SNodePropertyValue();
            m_branch.m_fStartRadius = 0.1f;
            SetInt(eDroopEnabled, 1);
            SetInt(eDroopStyle, 1);
            SetFloat(eDroopAmount, 0.2f);
            SetFloat(eDroopFriction, 0.75f);
            SetInt(eDroopIterations, 20);
            SetInt(eDroopResolveSteps, 10);
            SetInt(eDroopPinStart, 1);
            SetInt(eDroopPinEnd, 1);
        }
        // n points along +X at height z, spaced by fStep, the spine length set to match; frames that droop must
        // rebuild (first axis +Y, the others pointing anywhere).
        void MakeSpine(int n, float fStep = 1.0f, float z = 10.0f)
        {
            m_branch.m_vecSpine.assign(static_cast<size_t>(n), SFrameVertex());
            for (int i = 0; i < n; ++i)
            {
                SFrameVertex& sPoint = m_branch.m_vecSpine[static_cast<size_t>(i)];
                sPoint.m_vecPosition = OxaVec3(fStep * static_cast<float>(i), 0.0f, z);
                sPoint.m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
                sPoint.m_vecAxisB = OxaVec3(0.0f, 0.0f, -1.0f);
                sPoint.m_vecAxisC = OxaVec3(0.0f, 0.0f, 1.0f);
            }
            m_branch.m_fSpineLength = fStep * static_cast<float>(std::max(n - 1, 0));
        }
        std::vector<float> SpineValues() const
        {
            std::vector<float> vecValues;
            for (const SFrameVertex& sPoint : m_branch.m_vecSpine)
                for (const OxaVec3& v : {sPoint.m_vecPosition, sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC})
                    vecValues.insert(vecValues.end(), {v.x, v.y, v.z});
            return vecValues;
        }
        OxaVec3 Position(size_t i) const { return m_branch.m_vecSpine.at(i).m_vecPosition; }
};

// A curve flat at y.
OxaBezierSpline FlatCurve(float y)
{
    OxaBezierSpline curve;
    curve.Reset();
    curve.AddControlPoint(OxaVec2(0.0f, y), OxaVec2(1.0f, 0.0f), 0.3f);
    curve.AddControlPoint(OxaVec2(1.0f, y), OxaVec2(1.0f, 0.0f), 0.3f);
    return curve;
}
} // namespace

TEST_F(BranchShapeControlDroop, ShapeControlPlacesTheSphereAlongTheSpine)
{
    // Three points up +Z, 5 apart, the middle one's tangent leaning toward +X.
    m_branch.m_vecSpine.assign(3, SFrameVertex());
    for (size_t i = 0; i < 3; ++i)
        m_branch.m_vecSpine[i].m_vecPosition = OxaVec3(0.0f, 0.0f, 5.0f * static_cast<float>(i));
    m_branch.m_vecSpine[1].m_vecAxisC = OxaVec3(0.6f, 0.0f, 0.8f);
    m_branch.m_fSpineLength = 10.0f;
    SetInt(eShapeControlStyle, 1);
    SetFloat(eShapeControlSizePercent, 0.1f);
    SetFloat(eShapeControlSizeAbsolute, 0.5f);
    struct SCase
    {
            float m_fPosition;
            OxaVec3 m_vecCentre;
            OxaVec3 m_vecDirection;
    };
    for (const SCase& sCase : {SCase{0.5f, OxaVec3(0.0f, 0.0f, 5.0f), OxaVec3(0.6f, 0.0f, 0.8f)},
                               SCase{1.0f, OxaVec3(0.0f, 0.0f, 10.0f), OxaVec3(0.0f, 0.0f, 1.0f)},
                               SCase{1.5f, OxaVec3(0.0f, 0.0f, 15.0f), OxaVec3(0.0f, 0.0f, 5.0f)},
                               SCase{-0.2f, OxaVec3(0.0f, 0.0f, -2.0f), OxaVec3(0.0f, 0.0f, 2.0f)},
                               SCase{0.25f, OxaVec3(0.0f, 0.0f, 2.5f), OxaVec3(0.3f, 0.0f, 0.9f).Normalized()}})
    {
        SCOPED_TRACE(sCase.m_fPosition);
        SetFloat(eShapeControlPosition, sCase.m_fPosition);
        m_branch.ComputeShapeControl();
        EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateMarksDescendants));
        EXPECT_NEAR(m_branch.m_vecShapeControlCentre.x, sCase.m_vecCentre.x, 1e-5f);
        EXPECT_NEAR(m_branch.m_vecShapeControlCentre.z, sCase.m_vecCentre.z, 1e-5f);
        EXPECT_NEAR(m_branch.m_vecShapeControlDirection.x, sCase.m_vecDirection.x, 1e-5f);
        EXPECT_NEAR(m_branch.m_vecShapeControlDirection.z, sCase.m_vecDirection.z, 1e-5f);
        EXPECT_FLOAT_EQ(m_branch.m_fShapeControlSize, 1.5f);
    }

    // "Enabled geometry forces" only marks the node; "None" and an empty spine leave it unmarked.
    const OxaVec3 vecCentre = m_branch.m_vecShapeControlCentre;
    SetInt(eShapeControlStyle, 2);
    SetFloat(eShapeControlPosition, 0.5f);
    SetFloat(eShapeControlSizeAbsolute, 7.0f);
    m_branch.ComputeShapeControl();
    EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateMarksDescendants));
    EXPECT_EQ(m_branch.m_vecShapeControlCentre.z, vecCentre.z);
    EXPECT_FLOAT_EQ(m_branch.m_fShapeControlSize, 1.5f);
    SetInt(eShapeControlStyle, 0);
    m_branch.ComputeShapeControl();
    EXPECT_FALSE(m_branch.TestState(CNode::c_uiStateMarksDescendants));
    SetInt(eShapeControlStyle, 1);
    m_branch.m_vecSpine.clear();
    m_branch.SetState(CNode::c_uiStateMarksDescendants, true);
    m_branch.ComputeShapeControl();
    EXPECT_FALSE(m_branch.TestState(CNode::c_uiStateMarksDescendants));
    EXPECT_FLOAT_EQ(m_branch.m_fShapeControlSize, 1.5f);
}

TEST_F(BranchShapeControlDroop, GatesLeaveTheSpineUnchanged)
{
    struct SCase
    {
            const char* m_szName;
            int m_nRecord;
            float m_fValue;
            int m_nPoints;
            float m_fLength;
    };
    for (const SCase& sCase : {SCase{"disabled", eDroopEnabled, 0.0f, 11, 10.0f},
                               SCase{"style off", eDroopStyle, 0.0f, 11, 10.0f},
                               SCase{"one point", eDroopAmount, 0.2f, 1, 10.0f},
                               SCase{"no length", eDroopAmount, 0.2f, 11, 0.0f},
                               SCase{"tiny amount", eDroopAmount, 0.0009f, 11, 10.0f}})
    {
        SCOPED_TRACE(sCase.m_szName);
        UseDroopSettings();
        if (sCase.m_nRecord == eDroopAmount)
            SetFloat(eDroopAmount, sCase.m_fValue);
        else
            SetInt(sCase.m_nRecord, static_cast<int>(sCase.m_fValue));
        MakeSpine(sCase.m_nPoints);
        m_branch.m_fSpineLength = sCase.m_fLength;
        const std::vector<float> vecBefore = SpineValues();
        m_branch.Droop();
        EXPECT_EQ(SpineValues(), vecBefore);
    }
}

TEST_F(BranchShapeControlDroop, NoIterationsMovesNothingButRebuildsTheFrames)
{
    MakeSpine(11);
    SetInt(eDroopIterations, 0);
    m_branch.Droop();
    for (size_t i = 0; i < 11; ++i)
    {
        const SFrameVertex& sPoint = m_branch.m_vecSpine[i];
        EXPECT_EQ(sPoint.m_vecPosition, OxaVec3(static_cast<float>(i), 0.0f, 10.0f));
        EXPECT_EQ(sPoint.m_vecAxisC, OxaVec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(sPoint.m_vecAxisB, OxaVec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(sPoint.m_vecAxisA, OxaVec3(0.0f, 1.0f, 0.0f));
    }
}

TEST_F(BranchShapeControlDroop, ResolveStepsBelowSixAreFive)
{
    auto fnDrooped = [this](int nSteps) {
        MakeSpine(11);
        SetInt(eDroopPinEnd, 0);
        SetInt(eDroopResolveSteps, nSteps);
        m_branch.Droop();
        return SpineValues();
    };
    const std::vector<float> vecFive = fnDrooped(5);
    for (const int nSteps : {0, 3})
        EXPECT_EQ(fnDrooped(nSteps), vecFive) << nSteps;
    EXPECT_NE(fnDrooped(6), vecFive);
}

TEST_F(BranchShapeControlDroop, BothDefaultPinsTripleTheGravityStep)
{
    // Three points 1 apart, both ends pinned: one iteration drops the middle by g = amount x 1 x 0.5 x 3, and
    // each pass of the links lifts it back to a drop d / sqrt(1 + d^2).
    MakeSpine(3);
    SetInt(eDroopIterations, 1);
    SetInt(eDroopResolveSteps, 5);
    m_branch.Droop();
    double d = 0.2 * 1.0 * 0.5 * 3.0;
    for (int k = 0; k < 5; ++k)
        d = d / std::sqrt(1.0 + d * d);
    EXPECT_NEAR(Position(1).z, 10.0 - d, 1e-5);
    EXPECT_NEAR(Position(1).x, 1.0f, 1e-6f);
    EXPECT_EQ(Position(0).z, 10.0f);
    EXPECT_EQ(Position(2).z, 10.0f);
}

TEST_F(BranchShapeControlDroop, ZeroWeightKeepsTheSpineAndAnAdditionalPinHoldsTheMiddle)
{
    MakeSpine(11);
    SetEditCurve(eDroopAmount, FlatCurve(0.0f));
    m_branch.Droop();
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(Position(i).z, 10.0f) << i;

    // Without end pins the chain swings down, but the one additional pin (the middle of two equal shares)
    // stays.
    UseDroopSettings();
    MakeSpine(10);
    SetInt(eDroopPinStart, 0);
    SetInt(eDroopPinEnd, 0);
    SetInt(eDroopPinAdditional, 1);
    m_branch.Droop();
    EXPECT_EQ(Position(5).z, 10.0f);
    EXPECT_LT(Position(0).z, 9.0f);
    EXPECT_LT(Position(9).z, 9.0f);
}

TEST_F(BranchShapeControlDroop, GroundHoldsEveryParticleAboveItsRadius)
{
    MakeSpine(11, 1.0f, 0.5f);
    SetInt(eDroopPinEnd, 0);
    SetFloat(eDroopAmount, 1.0f);
    SetInt(eDroopIterations, 60);
    m_branch.m_fStartRadius = 0.2f;
    m_branch.Droop();
    for (size_t i = 1; i < 11; ++i)
        EXPECT_GE(Position(i).z, 0.2f - 1e-5f) << i;
    EXPECT_LT(Position(10).z, 0.25f); // it does lie on the ground
}

TEST(BranchDroopSelfCollision, OnlySamplesTwoApartPush)
{
    // Particles 1 apart with samples of radius 0.8 on them: neighbours overlap, samples two apart do not.
    CDroopSimulation sim;
    sim.m_vecParticles.resize(5);
    for (size_t i = 0; i < 5; ++i)
        sim.m_vecParticles[i].m_vecPosition = sim.m_vecParticles[i].m_vecPrevious =
            OxaVec3(static_cast<float>(i), 0.0f, 0.0f);
    for (int32_t i = 0; i < 5; ++i)
        sim.m_vecSpheres.push_back({0.8f, i, 0.0f});
    sim.SweepSelfCollision();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sim.m_vecParticles[i].m_vecPosition, OxaVec3(static_cast<float>(i), 0.0f, 0.0f)) << i;

    // Folded back: particle 3 lies on top of particle 1, 0.5 above; the two are pushed apart along the fold,
    // each by half of the overlap (1.6 - 0.5), split by the sample fractions.
    sim.m_vecParticles[3].m_vecPosition = OxaVec3(1.0f, 0.0f, 0.5f);
    sim.m_vecSpheres = {{0.8f, 1, 0.0f}, {0.8f, 2, 0.0f}, {0.8f, 3, 0.0f}};
    sim.SweepSelfCollision();
    EXPECT_NEAR(sim.m_vecParticles[1].m_vecPosition.z, -0.55f, 1e-6f);
    EXPECT_NEAR(sim.m_vecParticles[3].m_vecPosition.z, 1.05f, 1e-6f);
    EXPECT_EQ(sim.m_vecParticles[2].m_vecPosition, OxaVec3(2.0f, 0.0f, 0.0f));
}

TEST(BranchDroopSelfCollision, SampleWalkEndsWithoutARadius)
{
    CDroopSimulation sim;
    sim.m_vecParticles.resize(20);
    sim.BuildSpheres(10.0f, [](float) { return 0.0f; }, 0.0f);
    EXPECT_LE(sim.m_vecSpheres.size(), static_cast<size_t>(1.0f / CDroopSimulation::c_fMinimumSampleAdvance) + 2u);
    EXPECT_EQ(sim.m_vecSpheres.back().m_nIndex, 19);
    // With a radius the walk advances by one and a half radii.
    sim.BuildSpheres(10.0f, [](float) { return 1.0f; }, 0.5f);
    ASSERT_EQ(sim.m_vecSpheres.size(), 7u); // s = 0, 1.5, ..., 9
    EXPECT_EQ(sim.m_vecSpheres[1].m_nIndex, 3);
    EXPECT_NEAR(sim.m_vecSpheres[1].m_fFraction, 0.0f, 1e-5f);
    EXPECT_EQ(sim.m_vecSpheres.back().m_nIndex, 18); // the walk passed the end before reaching the last point
}

TEST_F(BranchShapeControlDroop, SelfCollidingDroopEndsForAZeroRadiusAndIsTheSameOnAnyThreadCount)
{
    SetInt(eDroopSelfCollide, 1);
    m_branch.m_fStartRadius = 0.0f;
    MakeSpine(11);
    m_branch.Droop();
    EXPECT_LT(Position(5).z, 10.0f);

    m_branch.m_fStartRadius = 0.3f;
    SetFloat(eDroopStiffness, 0.5f);
    SetInt(eDroopPinEnd, 0);
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        MakeSpine(200, 0.1f);
        m_branch.Droop();
        vecRuns.push_back(SpineValues());
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(vecRuns[0], vecRuns[1]);
    EXPECT_LT(vecRuns[0][3 * 4 * 199 + 2], 10.0f - 1e-3f); // the free tip came down
}

TEST(BranchDroopModel, DroopLowersEveryTipAndShapeControlMarksTheTrunk)
{
    CBranchTestSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe{"droop", 8, 0, 0});
    // The trunk stands up, the branches leave it at 45 degrees.
    tree.SetTrunk("Spine:Orientation:Start angle", 0.5f);
    tree.Set(tree.Branches(), "Spine:Orientation:Start angle", 0.25f);
    ASSERT_TRUE(tree.GetErrors().empty());
    auto fnBranches = [&tree]() {
        std::vector<const CBranchNode*> vecBranches;
        for (CNode* pNode : tree.Branches()->m_vecNodes)
            if (pNode != nullptr)
                vecBranches.push_back(static_cast<const CBranchNode*>(pNode));
        return vecBranches;
    };
    // Branches that grow into the ground are pruned; the others are compared.
    tree.ComputeSynchronously();
    std::vector<const CBranchNode*> vecBranches = fnBranches();
    ASSERT_EQ(vecBranches.size(), 8u);
    std::vector<float> vecTips;
    std::vector<float> vecLengths;
    size_t nValid = 0;
    for (const CBranchNode* pBranch : vecBranches)
    {
        const bool bValid = pBranch->TestState(CNode::c_uiStateValidPosition) && pBranch->m_vecSpine.size() >= 2;
        nValid += bValid ? 1 : 0;
        vecTips.push_back(bValid ? pBranch->m_vecSpine.back().m_vecPosition.z : 0.0f);
        vecLengths.push_back(bValid ? pBranch->m_fSpineLength : -1.0f);
    }
    ASSERT_GE(nValid, 4u);

    for (const auto& [szName, fValue] :
         {std::pair<const char*, float>{"Spine:Droop:Enabled", 1.0f}, {"Spine:Droop:Style", 1.0f},
          {"Spine:Droop:Amount", 1.0f}, {"Spine:Droop:Pin:End", 0.0f}})
        EXPECT_TRUE(tree.Set(tree.Branches(), szName, fValue)) << szName;
    tree.ComputeSynchronously();
    vecBranches = fnBranches();
    ASSERT_EQ(vecBranches.size(), 8u);
    for (size_t k = 0; k < vecBranches.size(); ++k)
    {
        SCOPED_TRACE(k);
        if (vecLengths[k] < 0.0f)
            continue;
        ASSERT_GE(vecBranches[k]->m_vecSpine.size(), 2u);
        EXPECT_LT(vecBranches[k]->m_vecSpine.back().m_vecPosition.z, vecTips[k] - 1e-3f);
        EXPECT_EQ(vecBranches[k]->m_fSpineLength, vecLengths[k]);
    }

    EXPECT_TRUE(tree.SetTrunk("Shape Control:Style", 1.0f));
    tree.ComputeSynchronously();
    auto* pTrunk = static_cast<CBranchNode*>(tree.Trunk()->m_vecNodes.front());
    EXPECT_TRUE(pTrunk->TestState(CNode::c_uiStateMarksDescendants));
    const CBranchNode* pBranch = nullptr;
    for (const CBranchNode* pCandidate : fnBranches())
        if (pCandidate->m_vecSpine.size() >= 2)
            pBranch = pCandidate;
    ASSERT_NE(pBranch, nullptr);
    const OxaVec3 vecStart = pBranch->m_vecSpine.front().m_vecPosition;
    const OxaVec3 vecToCentre = (pTrunk->m_vecShapeControlCentre - vecStart).Normalized();
    EXPECT_GE(pTrunk->GetShapeControlDistance(vecStart, vecStart, vecToCentre, 1, 1.0f), 0.0f);
}

TEST_F(BranchShapeControlDroop, HandDrawnAnchorsPinTheNearestParticles)
{
    // Seven control points: the inner anchor (index 3) sits a little above the spine's middle point.
    const auto droopWithAnchor = [this](bool bPin) {
        UseDroopSettings();
        SetInt(eDroopPinHandDrawn, bPin ? 1 : 0);
        MakeSpine(11);
        delete m_branch.m_pHandDrawnWork;
        m_branch.m_pHandDrawnWork = new SHandDrawnWork();
        for (int k = 0; k < 7; ++k)
        {
            auto* pPoint = new CControlPoint();
            pPoint->CreateTransformProperties(true, false);
            pPoint->SetTranslation(k == 3 ? OxaVec3(5.1f, 0.0f, 10.5f) : OxaVec3(10.0f * k / 6.0f, 0.0f, 30.0f));
            m_branch.m_pHandDrawnWork->m_vecControlPoints.push_back(pPoint);
        }
        m_branch.Droop();
    };
    droopWithAnchor(true);
    // The particle nearest the anchor moves onto it and stays there; the others sag.
    ExpectNearVector(Position(5), OxaVec3(5.1f, 0.0f, 10.5f), 1e-5f);
    EXPECT_LT(Position(3).z, 10.5f);
    // Without the pin the middle sags like the rest.
    droopWithAnchor(false);
    EXPECT_LT(Position(5).z, 10.0f);
}
