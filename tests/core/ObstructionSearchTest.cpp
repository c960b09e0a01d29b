// The obstruction search over a superscene of Geometry forces: free steps, deflection, the limit and the
// give-up answers, back faces, look-ahead, follow, the bounce draw and the superscene's instances.
#include "ForceBoxFixture.h"
#include "ScriptedNode.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "nodes/core/Skin.h"
#include "oxacommon/RandomTable.h"

#include <cfloat>
#include <cmath>
#include <embree3/rtcore.h>
#include <limits>

// Kept by the search on each thread, for this test only.
extern thread_local int g_nObstructionIterations;
extern thread_local int g_nObstructionPushOutPasses;

namespace
{
const OxaVec3 c_vecObstructionSlant = OxaVec3(1.0f, 0.0f, -1.0f).Normalized(); // 45 degrees down

class ObstructionSearch : public CForceBoxFixture
{
    protected:
        ~ObstructionSearch() override
        {
            if (m_context.m_pSuperscene != nullptr)
                rtcReleaseScene(m_context.m_pSuperscene);
        }

        // The obstacle: the box scaled about its centre, the only force of the superscene.
        void AddObstacle(float fScale = 1.0f)
        {
            m_pBox = AddBoxForce(OxaVec3::Zero, fScale);
            AddForceToSuperscene(m_context, m_pBox);
            rtcCommitScene(m_context.m_pSuperscene);
        }

        // One search with step 1, clearance 0.2 and radius 0.1; q starts at V0.
        int Search(const OxaVec3& vecPoint, const OxaVec3& vecUnobstructed, OxaVec3& q, SObstructionContext& sContext,
                   float fStep = 1.0f)
        {
            q = vecUnobstructed;
            m_bLimit = false;
            return FindObstruction(m_pBox, vecUnobstructed, vecPoint, q, &sContext, m_bObstructed, fStep, 0.2f, 0.1f,
                                   m_bLimit, &m_vecFirstHit);
        }

        SObstructionContext m_context;
        CForceObject* m_pBox = nullptr;
        bool m_bObstructed = false;
        bool m_bLimit = false;
        OxaVec3 m_vecFirstHit;
};
} // namespace

TEST_F(ObstructionSearch, WithoutSuperscenePrintsAndDoesNothing)
{
    m_pBox = AddBoxForce();
    OxaVec3 q;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 0);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>[INTERNAL] Superscene not initialized for obstruction.\n");
    EXPECT_EQ(FindObstruction(m_pBox, OxaVec3::AxisZ, OxaVec3::Zero, q, nullptr, m_bObstructed, 1.0f, 0.2f, 0.1f,
                              m_bLimit, nullptr),
              0);
}

TEST_F(ObstructionSearch, FreeStepAndDeflectionWithinTheLimit)
{
    AddObstacle();
    OxaVec3 q;
    m_bObstructed = true;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 10.0f), -OxaVec3::AxisZ, q, m_context), 0);
    EXPECT_TRUE(m_bObstructed); // untouched
    ExpectNearVector(q, -OxaVec3::AxisZ);

    // Heading down onto the top face at 45 degrees: slid over it, 0.2 above the plane, at step length 1.
    m_bObstructed = false;
    m_context.m_bRecordFirstHit = true;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 1);
    EXPECT_TRUE(m_bObstructed);
    EXPECT_FALSE(m_bLimit);
    ExpectNearVector(q, OxaVec3(std::sqrt(1.0f - 0.09f), 0.0f, -0.3f));
    ExpectNearVector(m_vecFirstHit, OxaVec3(0.5f, 0.0f, 1.0f));
}

TEST_F(ObstructionSearch, BentPastTheLimitGivesUp)
{
    AddObstacle();
    m_context.m_fDeflectionLimit = 10.0f;
    m_context.m_nGiveUpAction = 2;
    OxaVec3 q;
    // The slide is 27.5 degrees off: reversed within the iteration, measured reversed by the verdict.
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 2);
    EXPECT_TRUE(m_bLimit);
    EXPECT_FALSE(m_context.m_bGaveUp);
    ExpectNearVector(q, OxaVec3(-std::sqrt(1.0f - 0.09f), 0.0f, 0.3f));

    m_context.m_nGiveUpAction = 0;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 0);
    EXPECT_TRUE(m_bLimit);
    EXPECT_TRUE(m_context.m_bGaveUp);
}

TEST_F(ObstructionSearch, BackFacesOnlyClearTheFlag)
{
    AddObstacle();
    m_context.m_bSkipBackfaces = true;
    OxaVec3 q;
    m_bObstructed = true;
    // From inside the box, the bottom face is seen from behind.
    EXPECT_EQ(Search(OxaVec3(0.3f, 0.2f, -0.5f), -OxaVec3::AxisZ, q, m_context), 0);
    EXPECT_FALSE(m_bObstructed);
}

TEST_F(ObstructionSearch, IterationsAndPushOutFollowTheLimit)
{
    AddObstacle();
    OxaVec3 q;
    // No iteration and no push-out: the step into the box is caught by the final check.
    m_context.m_nMaxIterations = 0;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 4);
    ExpectNearVector(q, c_vecObstructionSlant);
    // One: still no iteration, but the follow pulls the step along slot 1 of the surface (+z here).
    m_context.m_nMaxIterations = 1;
    m_context.m_fFollowStrength = 1.0f;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 0);
    EXPECT_GT(q.z, 0.0f);
    // Fifty is held to the bounded search and still finds the same deflection.
    m_context.m_nMaxIterations = 50;
    m_context.m_fFollowStrength = 0.0f;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 1);
}

TEST_F(ObstructionSearch, IterationsAndPushOutPassesStayInsideTheirBounds)
{
    // From the centre of the box every cast meets a wall within the step, and an element radius of 10 keeps
    // every push-out pass touching a surface: both loops run as long as they are allowed to.
    AddObstacle();
    m_context.m_fTolerance = 1.0f;
    struct SRow
    {
        int m_nMaxIterations;
        int m_nIterations;
        int m_nPasses;
    };
    const SRow asRows[] = {{50, 29, 30}, {30, 29, 30}, {5, 4, 5}, {1, 0, 1}, {0, 0, 0}};
    for (const SRow& sRow : asRows)
    {
        SCOPED_TRACE(sRow.m_nMaxIterations);
        m_context.m_nMaxIterations = sRow.m_nMaxIterations;
        g_nObstructionIterations = 0;
        g_nObstructionPushOutPasses = 0;
        OxaVec3 q = c_vecObstructionSlant;
        bool bLimit = false;
        FindObstruction(m_pBox, c_vecObstructionSlant, OxaVec3(0.1f, 0.2f, 0.3f), q, &m_context, m_bObstructed, 2.0f,
                        0.2f, 10.0f, bLimit, nullptr);
        EXPECT_EQ(g_nObstructionIterations, sRow.m_nIterations);
        EXPECT_EQ(g_nObstructionPushOutPasses, sRow.m_nPasses);
    }
}

TEST_F(ObstructionSearch, DeflectedStepGivesUpWhenThePushOutFindsNoObstacle)
{
    // The step of FreeStepAndDeflectionWithinTheLimit: near hits, and a clearance of a fifth of the step.
    AddObstacle();
    OxaVec3 q;
    ASSERT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 1);
    // Now the listed force is one without geometry: the rays still meet the box, but the push-out finds no
    // obstacle point, so the deflection is not confirmed and the branch gives up.
    CForceObject* pEmpty = AddGeneratorsForce();
    m_context.m_vecForces = {pEmpty};
    g_nObstructionPushOutPasses = 0;
    m_context.m_nGiveUpAction = 3;
    m_bObstructed = false;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 3);
    EXPECT_EQ(g_nObstructionPushOutPasses, 1);
    EXPECT_FALSE(m_bObstructed);
    EXPECT_FALSE(m_bLimit);
    m_context.m_nGiveUpAction = 0;
    EXPECT_EQ(Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context), 0);
    EXPECT_TRUE(m_context.m_bGaveUp);
}

TEST_F(ObstructionSearch, LookAheadBlendsTheLongerStepsFirst)
{
    AddObstacle(4.0f); // top face at z = 4
    m_context.m_nLookAhead = 2;
    const OxaVec3 vecPoint(0.0f, 0.0f, 5.6f);
    // What the look-ahead searches answer on their own, at 3a from V0, then at 2a from the blend.
    SObstructionContext sAhead = m_context;
    sAhead.m_bTopLevel = false;
    OxaVec3 q3;
    EXPECT_EQ(Search(vecPoint, c_vecObstructionSlant, q3, sAhead, 3.0f), 1);
    const OxaVec3 q1 = (c_vecObstructionSlant + (q3 - c_vecObstructionSlant) * (1.0f / 3.0f)).Normalized();
    OxaVec3 q2 = q1;
    bool bAheadLimit = false;
    FindObstruction(m_pBox, c_vecObstructionSlant, vecPoint, q2, &sAhead, m_bObstructed, 2.0f, 0.2f, 0.1f,
                    bAheadLimit, nullptr);
    const OxaVec3 vecExpected = (q1 + (q2 - q1) * (2.0f / 3.0f)).Normalized();

    OxaVec3 q;
    m_bObstructed = false;
    EXPECT_EQ(Search(vecPoint, c_vecObstructionSlant, q, m_context), 1);
    EXPECT_TRUE(m_bObstructed);
    ExpectNearVector(q, vecExpected);
}

TEST_F(ObstructionSearch, NoisePhaseOfAnyValueStaysInTheTable)
{
    AddObstacle();
    m_context.m_nMaxIterations = 1;
    m_context.m_fFollowStrength = 1.0f;
    for (int i = 0; i < SObstructionContext::c_nNoiseSamples; ++i)
        m_context.m_afNoiseTable[i] = static_cast<float>(i % 7);
    m_context.m_fNoiseCurveValue = 1.0f;
    m_context.m_fTurbulenceCurveValue = 1.0f;
    const float afPhases[] = {-2.3f, 0.999999f, 1.0e30f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    for (float fPhase : afPhases)
    {
        m_context.m_fNoiseTurbulence = fPhase;
        OxaVec3 q;
        Search(OxaVec3(0.0f, 0.0f, 1.5f), c_vecObstructionSlant, q, m_context);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << fPhase;
    }
}

TEST_F(ObstructionSearch, BounceDrawWrapsTheCursor)
{
    SObstructionContext sContext;
    sContext.m_fBounceChance = 1.0f;
    sContext.m_fChanceScale = 1.0f;
    sContext.m_fBounceStrength = 2.0f;
    sContext.m_fBounceVariation = 0.5f;
    sContext.m_fStrengthScale = 3.0f;
    sContext.m_nRandomCursor = 9999;
    const float fAmount = 2.0f * 0.5f + 2.0f * 0.5f * RandomTable[1];
    EXPECT_FLOAT_EQ(sContext.DrawBounce(), fAmount * 3.0f);
    EXPECT_FLOAT_EQ(sContext.m_fCurrentBounce, fAmount);
    EXPECT_EQ(sContext.m_nRandomCursor, 1);
    // A chance the draw does not fall below: no bounce, one step of the cursor.
    sContext.m_fBounceChance = 0.0f;
    sContext.m_nRandomCursor = 9999;
    EXPECT_EQ(sContext.DrawBounce(), 0.0f);
    EXPECT_EQ(sContext.m_nRandomCursor, 0);
}

TEST_F(ObstructionSearch, SuperscenesHitMeshAndGeneratorForcesThroughOneLevel)
{
    // A moved, scaled mesh-asset force and a "Generators" force with one triangle at z = 5.
    CForceObject* pMesh = AddBoxForce(OxaVec3(10.0f, 0.0f, 0.0f), 2.0f);
    CForceObject* pGenerators = AddGeneratorsForce();
    CGenerator generator;
    pGenerators->m_setSourceGenerators = {&generator};
    CSkin skin;
    skin.SetVertexCount(3);
    skin.SetTriangleIndexCount(3);
    const OxaVec3 avecCorners[3] = {OxaVec3(-5.0f, -5.0f, 5.0f), OxaVec3(5.0f, -5.0f, 5.0f), OxaVec3(0.0f, 5.0f, 5.0f)};
    for (uint32_t i = 0; i < 3; ++i)
    {
        skin.m_pVertices[i].in_vPosition = OxaVec4(avecCorners[i], 1.0f);
        skin.m_pVertices[i].in_vBinormal = OxaVec4(0.0f, 1.0f, 0.0f, 0.0f);
        skin.m_pIndices[i] = i;
    }
    CScriptedNode node("node");
    node.SetGenerator(&generator);
    node.m_vecBufferSkins = {&skin};
    pGenerators->AddNodeGeometry(&node);

    AddForceToSuperscene(m_context, pMesh);
    AddForceToSuperscene(m_context, pGenerators);
    rtcCommitScene(m_context.m_pSuperscene);
    ASSERT_EQ(m_context.m_vecForces.size(), 2u);
    ASSERT_EQ(m_context.m_vecInstances.size(), 2u);
    EXPECT_EQ(m_context.m_vecInstances[0].m_pUserScene, pMesh->m_pMeshScene);
    EXPECT_EQ(m_context.m_vecInstances[1].m_pUserScene, pGenerators->m_pScene);

    OxaVec3 vecHit;
    OxaVec3 vecNormal;
    OxaVec3 vecAttribute;
    ASSERT_TRUE(CastObstructionRay(m_context.m_pSuperscene, OxaVec3::AxisX, &vecHit, &vecNormal, &vecAttribute, nullptr,
                                   OxaVec3(0.0f, 0.2f, 0.3f), nullptr, false));
    ExpectNearVector(vecHit, OxaVec3(8.0f, 0.2f, 0.3f));
    ExpectNearVector(vecNormal, -OxaVec3::AxisX);
    ExpectNearVector(vecAttribute, OxaVec3::AxisZ);
    ASSERT_TRUE(CastObstructionRay(m_context.m_pSuperscene, OxaVec3::AxisZ, &vecHit, &vecNormal, &vecAttribute, nullptr,
                                   OxaVec3::Zero, nullptr, false));
    ExpectNearVector(vecHit, OxaVec3(0.0f, 0.0f, 5.0f));
    ExpectNearVector(vecAttribute, OxaVec3::AxisY);
    // Passing back faces: from inside the box the far side is seen from behind, so the ray goes on.
    EXPECT_FALSE(CastObstructionRay(m_context.m_pSuperscene, -OxaVec3::AxisX, &vecHit, nullptr, nullptr, nullptr,
                                    OxaVec3(10.0f, 0.2f, 0.3f), nullptr, true));

    // The nearest obstacle over the listed forces.
    OxaVec3 vecNearest;
    ASSERT_TRUE(FindNearestObstacle(pMesh, OxaVec3(0.0f, 0.0f, 6.0f), vecNearest, &m_context, nullptr, FLT_MAX));
    ExpectNearVector(vecNearest, OxaVec3(0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(FindNearestObstacle(pMesh, OxaVec3(0.0f, 0.0f, 6.0f), vecNearest, nullptr, nullptr, FLT_MAX));
    ExpectNearVector(vecNearest, OxaVec3(8.0f, 0.0f, 2.0f));
    pGenerators->ReleaseGeneratorGeometries();
}

TEST_F(ObstructionSearch, ManyThreadsSearchAsOne)
{
    AddObstacle(2.0f);
    m_context.m_fFollowStrength = 0.5f;
    m_context.m_nLookAhead = 1;
    constexpr int c_nSearches = 256;
    const auto RunSearch = [&](int i, float* pfOut) {
        SObstructionContext sContext = m_context;
        const float f = static_cast<float>(i);
        const OxaVec3 vecPoint(std::sin(f) * 1.5f, std::cos(f * 0.3f) * 1.5f, 2.0f + 0.5f * std::sin(f * 0.7f));
        const OxaVec3 V0 = OxaVec3(std::sin(f * 1.1f), std::cos(f * 0.9f), -1.0f).Normalized();
        OxaVec3 q = V0;
        bool bObstructed = false;
        bool bLimit = false;
        pfOut[0] = static_cast<float>(FindObstruction(m_pBox, V0, vecPoint, q, &sContext, bObstructed, 1.0f, 0.2f,
                                                      0.1f, bLimit, nullptr));
        pfOut[1] = q.x;
        pfOut[2] = q.y;
        pfOut[3] = q.z;
    };
    std::vector<float> vecSerial(4 * c_nSearches);
    for (int i = 0; i < c_nSearches; ++i)
        RunSearch(i, &vecSerial[4 * static_cast<size_t>(i)]);
    std::vector<float> vecParallel(4 * c_nSearches);
#pragma omp parallel for num_threads(8) schedule(dynamic, 2)
    for (int i = 0; i < c_nSearches; ++i)
        RunSearch(i, &vecParallel[4 * static_cast<size_t>(i)]);
    EXPECT_EQ(vecSerial, vecParallel);
}

// A box much smaller than the step, half in the path: the slide points straight into its top while the normal
// points out, and their blend halfway vanishes. No deflection comes without a unit direction; where none is
// left the step gives up.
TEST_F(ObstructionSearch, DeflectionPastASmallBoxKeepsADirection)
{
    m_pBox = AddBoxForce(OxaVec3::Zero, 0.1f);
    AddForceToSuperscene(m_context, m_pBox);
    rtcCommitScene(m_context.m_pSuperscene);
    for (int ix = -20; ix <= 20; ++ix)
        for (int iz = 1; iz <= 20; ++iz)
        {
            SCOPED_TRACE(std::to_string(ix) + " " + std::to_string(iz));
            SObstructionContext sContext = m_context;
            OxaVec3 q;
            const OxaVec3 P(0.01f * float(ix), 0.0f, 0.05f + 0.01f * float(iz));
            if (Search(P, -OxaVec3::AxisZ, q, sContext) == 1)
            {
                EXPECT_NEAR(q.Length(), 1.0f, 1e-5f);
            }
        }
    OxaVec3 q;
    EXPECT_EQ(Search(OxaVec3(-0.1f, 0.0f, 0.2f), -OxaVec3::AxisZ, q, m_context), m_context.m_nGiveUpAction);
}
