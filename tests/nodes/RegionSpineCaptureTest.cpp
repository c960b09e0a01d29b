// Centring in a tube-shaped mesh and the region spines captured through it, on tubes cast by real ray casters:
// the centre and half-widths of a cross-section, the tube's direction, the nearest wall, the two captures, the
// relaxation, and the stitch's trace of its spine rings.
#include "PlacementNodeRig.h"
#include "StitchTestNode.h"
#include "forces/RayCast.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/MeshCentring.h"
#include "nodes/RegionSpine.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/OxaBezierSpline.h"

#include "oxacommon/OxaMathConstants.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

namespace
{

// A tube of nRings rings of nAround vertices: at s in [0, 1] along it and angle a around it, fnPoint(s, a).
void FillTube(CTestSkin& skin, int nRings, int nAround, const std::function<OxaVec3(float, float)>& fnPoint)
{
    std::vector<OxaVec3> vecPositions;
    std::vector<uint32_t> vecIndices;
    for (int r = 0; r < nRings; ++r)
        for (int k = 0; k < nAround; ++k)
            vecPositions.push_back(fnPoint(static_cast<float>(r) / static_cast<float>(nRings - 1),
                                           2.0f * c_fPi * static_cast<float>(k) / static_cast<float>(nAround)));
    const auto at = [nAround](int r, int k) { return static_cast<uint32_t>(r * nAround + k % nAround); };
    for (int r = 0; r + 1 < nRings; ++r)
        for (int k = 0; k < nAround; ++k)
            vecIndices.insert(vecIndices.end(), {at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r, k), at(r + 1, k + 1),
                                                 at(r + 1, k)});
    skin.SetVertices(vecPositions);
    skin.SetIndices(vecIndices);
}

// A straight open tube of radius r along Z from z0 to z1.
void FillZTube(CTestSkin& skin, float r, float z0, float z1)
{
    FillTube(skin, 2, 512, [=](float s, float a) {
        return OxaVec3(r * std::cos(a), r * std::sin(a), z0 + s * (z1 - z0));
    });
}

// The tube of radius r about a quarter circle of radius R in the XZ plane, centred on (R, 0, 0): it leaves the
// origin along +Z and arrives at (R, 0, R) along +X, with a little more on both ends.
OxaVec3 BendAxis(float R, float u)
{
    return OxaVec3(R - R * std::cos(u), 0.0f, R * std::sin(u));
}

void FillBentTube(CTestSkin& skin, float r, float R)
{
    FillTube(skin, 96, 128, [=](float s, float a) {
        const float u = -0.3f + s * (0.5f * c_fPi + 0.6f);
        const OxaVec3 n(-std::cos(u), 0.0f, std::sin(u));
        return BendAxis(R, u) + n * (r * std::cos(a)) + OxaVec3(0.0f, r * std::sin(a), 0.0f);
    });
}

// A point's distance from the bent tube's axis circle.
float DistanceFromBendAxis(const OxaVec3& p, float R)
{
    const float fPlanar = std::hypot(p.x - R, p.z);
    return std::hypot(fPlanar - R, p.y);
}

// A closed box from -h to h on every axis.
void FillBox(CTestSkin& skin, float h)
{
    std::vector<OxaVec3> vecCorners;
    for (int i = 0; i < 8; ++i)
        vecCorners.emplace_back((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
    skin.SetVertices(vecCorners);
    skin.SetIndices({0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
}

class RegionSpineCaptureTest : public TPlacementNodeFixture<CConversionToolsNode>
{
    protected:
        RegionSpineCaptureTest() : TPlacementNodeFixture<CConversionToolsNode>("Conversion-Tools")
        {
            m_pMesh = std::make_unique<CScriptedNode>("mesh");
            m_pMesh->m_fnLodGeometry = [this](CScriptedNode&, int, int) { return m_tube.Get(); };
            // The mesh's own ray query: the nearest hit of its caster.
            m_pMesh->m_fnRayCast = [](const CScriptedNode& node, const OxaVec3& o, const OxaVec3& d, OxaVec3& hit) {
                SRayCastHit sHit;
                SSkinVertex sVertex;
                if (!node.m_cRayCast.IsReady() || !node.m_cRayCast.CastRay(o, d, sHit, sVertex, nullptr))
                    return false;
                hit = sHit.m_vecPoint;
                return true;
            };
            m_pNode = AddNode();
        }
        // The mesh's caster on the current tube.
        CScriptedNode& Mesh()
        {
            m_pMesh->m_cRayCast.End();
            m_pMesh->StartRayCast();
            return *m_pMesh;
        }

        CTestSkin m_tube;
        std::unique_ptr<CScriptedNode> m_pMesh;
        CConversionToolsNode* m_pNode = nullptr;
};
} // namespace

TEST_F(RegionSpineCaptureTest, CentringFindsTheMiddleAndTheWidthOfACrossSection)
{
    struct SCase
    {
            const char* szName;
            int nTube; // 0 along Z, 1 along X
            OxaVec3 vecPoint;
            OxaVec3 vecReference;
            bool bStays; // the point is the centre already
    };
    const float r = 1.5f;
    const SCase asCases[] = {
        {"on the Z axis", 0, OxaVec3(0.0f, 0.0f, 2.0f), OxaVec3(0.0f, 0.0f, 0.0f), true},
        {"off the Z axis", 0, OxaVec3(0.6f, -0.4f, 2.0f), OxaVec3(0.6f, -0.4f, 1.0f), false},
        {"off the X axis", 1, OxaVec3(2.0f, 0.5f, 0.7f), OxaVec3(-1.0f, 0.0f, 0.0f), false},
    };
    for (const SCase& sCase : asCases)
    {
        if (sCase.nTube == 0)
            FillZTube(m_tube, r, -10.0f, 10.0f);
        else
            FillTube(m_tube, 2, 512, [=](float s, float a) {
                return OxaVec3(-10.0f + 20.0f * s, r * std::cos(a), r * std::sin(a));
            });
        bool bFailed = false;
        float fMean = -1.0f;
        float fMin = -1.0f;
        float fMax = -1.0f;
        const OxaVec3 c =
            CenterPointInMesh(sCase.vecPoint, sCase.vecReference, Mesh(), bFailed, fMean, nullptr, &fMin, &fMax);
        EXPECT_FALSE(bFailed) << sCase.szName;
        const float fOffAxis = sCase.nTube == 0 ? std::hypot(c.x, c.y) : std::hypot(c.y, c.z);
        EXPECT_LT(fOffAxis, 1e-4f * r) << sCase.szName;
        // Seen from a reference on the axis the cross-section is the circle itself; from off the axis it is
        // tilted and wider.
        if (sCase.bStays)
        {
            ExpectVectorNear(c, sCase.vecPoint, 1e-5f, sCase.szName);
            EXPECT_NEAR(fMean, r, 1e-3f * r) << sCase.szName;
            EXPECT_NEAR(fMin, r, 1e-3f * r) << sCase.szName;
            EXPECT_NEAR(fMax, r, 1e-3f * r) << sCase.szName;
        }
        EXPECT_GE(fMin, r * 0.999f) << sCase.szName;
        EXPECT_LE(fMin, fMax) << sCase.szName;
    }
    // The tube's direction, sign free.
    FillZTube(m_tube, r, -10.0f, 10.0f);
    Mesh();
    const OxaVec3 vecAxis = EstimateMeshAxis(*m_pMesh, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_GT(std::fabs(vecAxis.z), 0.99f);
    // A reference at the point itself takes the cross-section in the XY plane first.
    {
        bool bFailed = false;
        float fMean = 0.0f;
        const OxaVec3 c = CenterPointInMesh(OxaVec3(0.3f, 0.2f, 2.0f), OxaVec3(0.3f, 0.2f, 2.0f), Mesh(), bFailed, fMean);
        EXPECT_FALSE(bFailed);
        EXPECT_LT(std::hypot(c.x, c.y), 0.36f);
        EXPECT_NEAR(c.z, 2.0f, 1e-4f);
    }

    // An elliptic tube: the extremes approach the semi-axes, the mean lies between them.
    FillTube(m_tube, 2, 512, [](float s, float a) { return OxaVec3(2.0f * std::cos(a), std::sin(a), -10.0f + 20.0f * s); });
    bool bFailed = false;
    float fMean = 0.0f;
    float fMin = 0.0f;
    float fMax = 0.0f;
    CenterPointInMesh(OxaVec3(0.2f, 0.1f, 0.0f), OxaVec3(0.2f, 0.1f, -1.0f), Mesh(), bFailed, fMean, nullptr, &fMin,
                      &fMax);
    EXPECT_FALSE(bFailed);
    EXPECT_NEAR(fMin, 1.0f, 0.02f);
    EXPECT_NEAR(fMax, 2.0f, 0.04f);
    EXPECT_GT(fMean, fMin);
    EXPECT_LT(fMean, fMax);
}

TEST_F(RegionSpineCaptureTest, CentringFailsOutsideTheMeshOrWithoutACaster)
{
    FillBox(m_tube, 1.0f);
    for (bool bStarted : {true, false})
    {
        CScriptedNode& mesh = Mesh();
        if (!bStarted)
            mesh.m_cRayCast.End();
        bool bFailed = false;
        float fMean = 5.0f;
        float fMin = 7.0f;
        float fMax = 9.0f;
        const OxaVec3 p = bStarted ? OxaVec3(3.0f, 0.5f, 0.25f) : OxaVec3(0.1f, 0.2f, 0.3f);
        const OxaVec3 c = CenterPointInMesh(p, p - OxaVec3(0.0f, 0.0f, 1.0f), mesh, bFailed, fMean, nullptr, &fMin, &fMax);
        EXPECT_TRUE(bFailed) << bStarted;
        EXPECT_EQ(fMean, 0.0f) << bStarted;
        EXPECT_EQ(c, p) << bStarted;
        EXPECT_EQ(fMin, 7.0f) << bStarted;
        EXPECT_EQ(fMax, 9.0f) << bStarted;
    }
    // The caster passed in stands for the node's own: the box's centre is found through it alone.
    CRayCast caster;
    caster.Start(m_tube.Get(), 1);
    m_pMesh->m_cRayCast.End();
    bool bFailed = false;
    float fMean = 0.0f;
    const OxaVec3 c = CenterPointInMesh(OxaVec3(0.3f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), *m_pMesh, bFailed, fMean,
                                        &caster);
    EXPECT_FALSE(bFailed);
    EXPECT_LT(std::hypot(c.x, c.y), 1e-4f);
    EXPECT_LT(std::fabs(c.z), 0.1f);
    caster.End();

    // The nearest wall keeps the caller's point while the caster is not ready, and finds the near face when it is.
    OxaVec3 vecBest(4.0f, 5.0f, 6.0f);
    unsigned uiCursor = 10;
    FindNearestWallPoint(*m_pMesh, vecBest, OxaVec3(0.5f, 0.0f, 0.0f), uiCursor, 5, false, OxaVec3());
    EXPECT_EQ(vecBest, OxaVec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(uiCursor, 10u + 5u * 16u);
    FindNearestWallPoint(Mesh(), vecBest, OxaVec3(0.5f, 0.0f, 0.0f), uiCursor, 20, false, OxaVec3());
    EXPECT_NEAR(vecBest.x, 1.0f, 1e-5f);
    EXPECT_LT((vecBest - OxaVec3(0.5f, 0.0f, 0.0f)).Length(), 0.6f);
    // Far side only: hits towards +X are refused.
    vecBest = OxaVec3(0.5f, 0.0f, 0.0f);
    FindNearestWallPoint(*m_pMesh, vecBest, OxaVec3(0.5f, 0.0f, 0.0f), uiCursor, 20, true, OxaVec3(1.0f, 0.0f, 0.0f));
    EXPECT_LT(vecBest.x, 0.5f);
}

TEST_F(RegionSpineCaptureTest, TheRegionSpineWalksToTheTarget)
{
    const float r = 1.25f;
    FillZTube(m_tube, r, -5.0f, 15.0f);
    m_pNode->m_pPropertyValues[eConversionRecordRegionVScale].fValue = 2.0f;
    m_pNode->m_vecRegionTopWorld = OxaVec3(0.0f, 0.0f, 10.0f);
    std::vector<SRegionSpinePoint> vecSpine(3);
    float fRadius = 0.0f;
    // The target in sight: one step, the second point exactly the target.
    EXPECT_FALSE(CaptureRegionSpine(*m_pNode, Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), 100,
                                    vecSpine, fRadius));
    ASSERT_EQ(vecSpine.size(), 2u);
    EXPECT_EQ(vecSpine[0].m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vecSpine[1].m_vecPosition, OxaVec3(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(fRadius, 2.0f * r, 2e-3f * r);
    EXPECT_NEAR(vecSpine[0].m_fRadius, r, 1e-3f * r);
    EXPECT_FLOAT_EQ(vecSpine[1].m_fArcLength, 10.0f);
    EXPECT_FLOAT_EQ(vecSpine[1].m_fArcFraction, 1.0f);
    EXPECT_EQ(vecSpine[0].m_fArcFraction, 0.0f);
    // The target's plane lies a hundredth of the radius ahead of it; the first point took the step's frame.
    EXPECT_NEAR(vecSpine[1].PlaneValue(OxaVec3(0.0f, 0.0f, 10.0f)), -0.01f * vecSpine[1].m_fRadius, 1e-5f);
    EXPECT_EQ(vecSpine[0].m_vecDirection, OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(IsRotationFrame(vecSpine[0].m_matFrame));
    ExpectVectorNear(vecSpine[0].m_matFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f), 1e-6f, "frame");

    // A maximum of one step fails though that step reached the target.
    EXPECT_TRUE(CaptureRegionSpine(*m_pNode, Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), 1, vecSpine,
                                   fRadius));
    EXPECT_EQ(vecSpine.size(), 2u);

    // Both dots at one place: a spine without length has fractions 0, never a division by its length.
    m_pNode->m_vecRegionTopWorld = OxaVec3(0.0f, 0.0f, 2.0f);
    CaptureRegionSpine(*m_pNode, Mesh(), OxaVec3(0.0f, 0.0f, 2.0f), OxaVec3(0.0f, 0.0f, 0.0f), 100, vecSpine, fRadius);
    for (const SRegionSpinePoint& s : vecSpine)
    {
        EXPECT_EQ(s.m_fArcFraction, 0.0f);
        EXPECT_EQ(s.m_fArcLength, 0.0f);
    }

    // Round a bend: every step ends short of the wall and is centred again, so the spine follows the tube.
    const float R = 10.0f;
    FillBentTube(m_tube, 1.0f, R);
    m_pNode->m_vecRegionTopWorld = BendAxis(R, 0.5f * c_fPi);
    EXPECT_FALSE(CaptureRegionSpine(*m_pNode, Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), 100,
                                    vecSpine, fRadius));
    ASSERT_GT(vecSpine.size(), 3u);
    for (size_t i = 0; i < vecSpine.size(); ++i)
    {
        EXPECT_LT(DistanceFromBendAxis(vecSpine[i].m_vecPosition, R), 0.1f) << i;
        EXPECT_TRUE(IsRotationFrame(vecSpine[i].m_matFrame)) << i;
        if (i > 0)
        {
            EXPECT_GT(vecSpine[i].m_fArcLength, vecSpine[i - 1].m_fArcLength) << i;
        }
    }
    ExpectVectorNear(vecSpine.back().m_vecPosition, BendAxis(R, 0.5f * c_fPi), 0.0f, "bend target");
    EXPECT_FLOAT_EQ(vecSpine.back().m_fArcFraction, 1.0f);
}

TEST_F(RegionSpineCaptureTest, ASpineOfLengthStepsByTheWidth)
{
    FillZTube(m_tube, 1.0f, -2.0f, 20.0f);
    std::vector<SRegionSpinePoint> vecSpine;
    float fRadius = 0.0f;
    EXPECT_FALSE(CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                      OxaVec3(1.0f, 0.0f, 0.0f), 100, vecSpine, 10.0f, 0.5f, 3.0f, fRadius, nullptr, 0));
    ASSERT_EQ(vecSpine.size(), 21u);
    for (size_t i = 1; i < vecSpine.size(); ++i)
    {
        EXPECT_NEAR(vecSpine[i].m_fArcLength - vecSpine[i - 1].m_fArcLength, 0.5f, 1e-4f) << i;
        EXPECT_LT(std::hypot(vecSpine[i].m_vecPosition.x, vecSpine[i].m_vecPosition.y), 1e-4f) << i;
    }
    EXPECT_EQ(vecSpine.back().m_fArcLength, 10.0f);
    EXPECT_EQ(vecSpine.back().m_fArcFraction, 1.0f);
    EXPECT_NEAR(fRadius, 3.0f, 3e-3f);
    // The reference X sets the first frame's twist.
    ExpectVectorNear(vecSpine[0].m_matFrame.GetColumn(0), OxaVec3(1.0f, 0.0f, 0.0f), 1e-5f, "twist");

    // An overshoot is pulled back onto the length: steps of 0.5 to a length of 2.2.
    vecSpine.clear();
    EXPECT_FALSE(CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                      OxaVec3(1.0f, 0.0f, 0.0f), 100, vecSpine, 2.2f, 0.5f, 1.0f, fRadius, nullptr, 0));
    EXPECT_EQ(vecSpine.back().m_fArcLength, 2.2f);
    EXPECT_EQ(vecSpine.back().m_fArcFraction, 1.0f);
    EXPECT_NEAR(vecSpine.back().m_vecPosition.z, 2.2f, 1e-4f);

    // A length of 0 walks nothing and fails; so does a walk out of its steps.
    vecSpine.clear();
    EXPECT_TRUE(CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                     OxaVec3(1.0f, 0.0f, 0.0f), 100, vecSpine, 0.0f, 0.5f, 1.0f, fRadius, nullptr, 0));
    EXPECT_EQ(vecSpine.size(), 1u);
    vecSpine.clear();
    EXPECT_TRUE(CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                     OxaVec3(1.0f, 0.0f, 0.0f), 3, vecSpine, 10.0f, 0.5f, 1.0f, fRadius, nullptr, 0));

    // Round a bend: a profile of 1 keeps every point after the first step on the straight line from the start, at
    // its arc length; a profile of 0 lets the centring follow the tube.
    const float R = 10.0f;
    FillBentTube(m_tube, 1.0f, R);
    Curve(eConversionRecordRegionTilingTopBlendRange).GetProfileSpline()->SetPreset(1);
    vecSpine.clear();
    CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f), 100,
                         vecSpine, 4.0f, 0.5f, 1.0f, fRadius, m_pNode, eConversionRecordRegionTilingTopBlendRange);
    ASSERT_GT(vecSpine.size(), 5u);
    for (size_t i = 2; i < vecSpine.size(); ++i)
    {
        EXPECT_EQ(vecSpine[i].m_vecPosition.x, 0.0f) << i;
        EXPECT_EQ(vecSpine[i].m_vecPosition.y, 0.0f) << i;
        EXPECT_NEAR(vecSpine[i].m_vecPosition.z, vecSpine[i].m_fArcLength, 1e-3f) << i;
    }
    Curve(eConversionRecordRegionTilingTopBlendRange).GetProfileSpline()->SetPreset(2);
    vecSpine.clear();
    CaptureSpineOfLength(Mesh(), OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f), 100,
                         vecSpine, 4.0f, 0.5f, 1.0f, fRadius, m_pNode, eConversionRecordRegionTilingTopBlendRange);
    EXPECT_GT(vecSpine.back().m_vecPosition.x, 0.5f);
    for (size_t i = 0; i < vecSpine.size(); ++i)
        EXPECT_LT(DistanceFromBendAxis(vecSpine[i].m_vecPosition, R), 0.05f) << i;
}

TEST_F(RegionSpineCaptureTest, RelaxingSmoothsTheInsideAndRebuildsFrames)
{
    // A zigzag of five points with stale directions, frames and arc lengths.
    std::vector<SRegionSpinePoint> vecSpine(5);
    for (size_t i = 0; i < vecSpine.size(); ++i)
    {
        vecSpine[i].m_vecPosition = OxaVec3((i % 2) ? 1.0f : 0.0f, 0.0f, static_cast<float>(i));
        vecSpine[i].m_fArcLength = 99.0f;
        vecSpine[i].m_matFrame.RotateY(40.0f);
    }
    std::vector<SRegionSpinePoint> vecZero = vecSpine;
    RelaxRegionSpine(vecZero, 0, 0);
    for (size_t i = 0; i < vecZero.size(); ++i)
    {
        EXPECT_EQ(vecZero[i].m_vecPosition, vecSpine[i].m_vecPosition) << i;
        EXPECT_TRUE(IsRotationFrame(vecZero[i].m_matFrame)) << i;
    }
    EXPECT_EQ(vecZero[0].m_fArcLength, 0.0f);
    EXPECT_NEAR(vecZero[4].m_fArcLength, 4.0f * std::sqrt(2.0f), 1e-5f);
    EXPECT_FLOAT_EQ(vecZero[4].m_fArcFraction, 1.0f);
    ExpectVectorNear(vecZero[0].m_vecDirection, OxaVec3(1.0f, 0.0f, 1.0f).Normalized(), 1e-6f, "first direction");
    ExpectVectorNear(vecZero[4].m_vecDirection, OxaVec3(-1.0f, 0.0f, 1.0f).Normalized(), 1e-6f, "last direction");
    ExpectVectorNear(vecZero[1].m_matFrame.GetColumn(2), vecZero[1].m_vecDirection, 1e-5f, "frame along");
    EXPECT_NEAR(vecZero[2].PlaneValue(vecZero[2].m_vecPosition), 0.0f, 1e-6f);

    // One iteration: the inside moves halfway to its neighbours' midpoint, the ends stay.
    std::vector<SRegionSpinePoint> vecOne = vecSpine;
    RelaxRegionSpine(vecOne, 1, 0);
    EXPECT_EQ(vecOne[0].m_vecPosition, vecSpine[0].m_vecPosition);
    EXPECT_EQ(vecOne[4].m_vecPosition, vecSpine[4].m_vecPosition);
    ExpectVectorNear(vecOne[1].m_vecPosition, OxaVec3(0.5f, 0.0f, 1.0f), 1e-6f, "1");
    ExpectVectorNear(vecOne[2].m_vecPosition, OxaVec3(0.5f, 0.0f, 2.0f), 1e-6f, "2");

    // Two points: nothing changes, not even the stale frames.
    std::vector<SRegionSpinePoint> vecTwo(vecSpine.begin(), vecSpine.begin() + 2);
    RelaxRegionSpine(vecTwo, 3, 0);
    EXPECT_EQ(vecTwo[1].m_fArcLength, 99.0f);
    EXPECT_EQ(vecTwo[0].m_matFrame.m[0], vecSpine[0].m_matFrame.m[0]);

    // The frame rule's kept quirk: straight down gives (-X, -Y, -Z); a zero direction keeps the identity.
    const OxaMatrix3 matDown = AlignFrameToDirection(OxaVec3(0.0f, 0.0f, -1.0f), nullptr);
    ExpectVectorNear(matDown.GetColumn(0), OxaVec3(-1.0f, 0.0f, 0.0f), 1e-6f, "down X");
    ExpectVectorNear(matDown.GetColumn(1), OxaVec3(0.0f, -1.0f, 0.0f), 1e-6f, "down Y");
    ExpectVectorNear(matDown.GetColumn(2), OxaVec3(0.0f, 0.0f, -1.0f), 1e-6f, "down Z");
    const OxaMatrix3 matZero = AlignFrameToDirection(OxaVec3(0.0f, 0.0f, 0.0f), nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matZero.m[i], OxaMatrix3().m[i]) << i;
}

TEST_F(RegionSpineCaptureTest, TheBakeStitchTracesItsSpineRingsDownTheParent)
{
    const float r = 1.0f;
    FillZTube(m_tube, r, -10.0f, 10.0f);
    CGenerator stitchGenerator;
    CStitchNode stitch;
    SetDefaultStitchValues(stitch, &stitchGenerator);
    stitch.m_vStitchPoint = OxaVec3(0.2f, 0.0f, 0.0f);
    stitch.m_matStitchFrame.SetIdentity();
    stitch.m_fMaxRadius = r;
    stitch.m_pPropertyValues[StitchProperty::eSnapBlendRange].fValue = 3.0f;
    ASSERT_TRUE(stitch.TraceSnapOutline(Mesh()));
    ASSERT_GT(stitch.m_vecSpineRings.size(), 3u);
    EXPECT_EQ(stitch.m_vecSpineRings.front().m_vecPosition, stitch.m_vStitchPoint);
    for (size_t i = 1; i < stitch.m_vecSpineRings.size(); ++i)
    {
        const OxaVec3& p = stitch.m_vecSpineRings[i].m_vecPosition;
        EXPECT_LT(std::hypot(p.x, p.y), 1e-3f * r) << i;
        EXPECT_LT(p.z, 0.0f) << i;
    }
    EXPECT_NEAR(stitch.m_vecSpineRings.back().m_fArcLength, 3.0f * r, 1e-5f);

    // A parent without a caster's geometry leaves nothing to trace.
    m_pMesh->m_cRayCast.End();
    stitch.m_vecSpineRings.clear();
    EXPECT_FALSE(stitch.TraceSnapOutline(*m_pMesh));
}
