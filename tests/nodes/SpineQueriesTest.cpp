// What a spine answers about places on it: frames at a parameter with the fork sides and the placement masks,
// radii, bends, fork spans, the nearest parameter and the picked position, the generator length; the
// level-of-detail basis of a spine generator, the texture-coordinate settings and the wind data at a parameter.
#include "nodes/SpineNode/SpineNode.h"
#include "SampleTreeKit.h"
#include "ScriptedNode.h"
#include "WindTypeSysApp.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "generators/Link.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/LodBasis.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/TexCoordSettings.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"
#include "tables/CurveDefaults.h"
#include "wind/WindConfig.h"

#include <cmath>
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <omp.h>

namespace
{
// A point of a hand-laid part: position, parameter, cumulative length and radius; the frame is the world's.
SFrameVertex Point(const OxaVec3& vecPos, float t, float fDistance, float fRadius)
{
    SFrameVertex p;
    p.m_vecPosition = vecPos;
    p.m_fT = t;
    p.m_fDistance = fDistance;
    p.m_fRadius = fRadius;
    p.m_fRadius2 = 2.0f * fRadius;
    return p;
}

// A spine node with a generator and one record laid by hand: the main part along +z with five points,
// t = 0 .. 0.5; when forked, a left side towards -x and a right side towards +x, starting half a unit aside
// and above the main tip, t 0.5 .. 1.
class SpineQueriesTest : public ::testing::Test
{
    protected:
        SpineQueriesTest()
        {
            m_pGenerator = CreateGenerator(&m_model, m_model.GetNodeTemplate("Spine"));
            m_node.SetGenerator(m_pGenerator);
            m_node.LinkTo(&m_parent, true);
            for (int i = 0; i < eSpineRecordCount; ++i)
            {
                m_node.m_pPropertyValues[i].uiValue = 0;
                m_node.m_pPropertyValues[i].nEditIndex = -1;
            }
            SetInt(eSpineRecordGeometryTypesBranch, 1);
            m_node.m_vecLods.emplace_back();
            auto pMain = std::make_unique<SSpinePart>();
            for (int i = 0; i < 5; ++i)
                pMain->m_vecPoints.push_back(Point(OxaVec3(0.0f, 0.0f, float(i)), 0.125f * float(i), float(i),
                                                   1.0f - 0.1f * float(i)));
            m_node.m_vecLods.front().m_apParts[0] = std::move(pMain);
        }
        ~SpineQueriesTest() override { m_node.LinkTo(nullptr, true); }
        void SetInt(int nRecord, int32_t nValue) { m_node.m_pPropertyValues[nRecord].nValue = nValue; }
        void SetValue(int nRecord, float fValue) { m_node.m_pPropertyValues[nRecord].fValue = fValue; }
        void Fork(float fSpot)
        {
            m_node.m_uiSpineFlags |= CSpineNode::c_uSpineBifurcated;
            m_node.m_fBifurcationSpot = fSpot;
            for (int k = 1; k <= 2; ++k)
            {
                const float fSign = k == 1 ? -1.0f : 1.0f;
                auto pSide = std::make_unique<SSpinePart>();
                for (int i = 0; i < 3; ++i)
                    pSide->m_vecPoints.push_back(Point(OxaVec3(fSign * (0.5f + float(i)), 0.0f, 4.5f), 0.5f + 0.25f * float(i),
                                                       4.0f + float(i), 0.5f));
                m_node.m_vecLods.front().m_apParts[k] = std::move(pSide);
            }
        }
        bool Evaluate(float t, float fRoll, uint32_t uiSide, OxaVec3& vecPos, OxaMatrix3& matFrame,
                      SWeldPoint* pWeld = nullptr, CGenerator* pGenerator = nullptr, int nMode = 0)
        {
            OxaMatrix3 matAttach;
            float fDistance = -7.0f;
            float fRadius = -7.0f;
            return m_node.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, t, fRoll, fRadius, pWeld, uiSide,
                                        pGenerator, nMode);
        }
        CSplineProperty* Curve(CGenerator* pGenerator, int nRecord)
        {
            return dynamic_cast<CSplineProperty*>(pGenerator->GetDerivedProperties()[static_cast<size_t>(nRecord)]);
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator* m_pGenerator = nullptr;
        CScriptedNode m_parent{"parent"};
        CSpineNode m_node;
};
} // namespace

TEST_F(SpineQueriesTest, EvaluateFramePartsSegmentsAndRoll)
{
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    // At or before the first point: exactly the first point, a locator at index 0 with no length.
    for (const float t : {0.0f, -1.0f})
    {
        SWeldPoint sWeld;
        sWeld.m_nParentRing = 9;
        sWeld.m_fRingDistance = 9.0f;
        ASSERT_TRUE(Evaluate(t, 0.0f, 0, vecPos, matFrame, &sWeld)) << t;
        EXPECT_EQ(vecPos.z, 0.0f) << t;
        EXPECT_EQ(sWeld.m_nParentRing, 0);
        EXPECT_EQ(sWeld.m_fRingDistance, 0.0f);
    }
    // Inside: interpolated, the locator names the segment's end point and the length into it.
    SWeldPoint sWeld;
    ASSERT_TRUE(Evaluate(0.3125f, 0.0f, 0, vecPos, matFrame, &sWeld));
    EXPECT_NEAR(vecPos.z, 2.5f, 1e-5f);
    EXPECT_EQ(sWeld.m_uiValue, 0u);
    EXPECT_EQ(sWeld.m_nParentRing, 3);
    EXPECT_NEAR(sWeld.m_fRingDistance, 0.5f, 1e-5f);
    // A sink moves the point back against the spine's direction at its second point.
    m_node.m_fSink = 0.5f;
    ASSERT_TRUE(Evaluate(0.3125f, 0.0f, 0, vecPos, matFrame, nullptr));
    const OxaVec3 vecC = m_node.m_vecLods.front().m_apParts[0]->m_vecPoints[1].m_vecAxisC;
    EXPECT_GT(vecC.z, 0.9f);
    EXPECT_NEAR(vecPos.z, 2.5f - 0.5f * vecC.z, 1e-5f);
    m_node.m_fSink = 0.0f;
    // Past the end and NaN: false with the outputs untouched.
    for (const float t : {0.75f, std::numeric_limits<float>::quiet_NaN()})
    {
        OxaVec3 vecUntouched(7.0f, 7.0f, 7.0f);
        OxaMatrix3 matUntouched;
        matUntouched[0] = 5.0f;
        EXPECT_FALSE(Evaluate(t, 0.0f, 0, vecUntouched, matUntouched)) << t;
        EXPECT_EQ(vecUntouched.x, 7.0f);
        EXPECT_EQ(matUntouched[0], 5.0f);
    }
    // A roll of a quarter turn puts X onto the former Y.
    ASSERT_TRUE(Evaluate(0.25f, 0.25f, 0, vecPos, matFrame));
    EXPECT_NEAR(matFrame.GetColumn(0).y, 1.0f, 1e-6f);
    EXPECT_NEAR(matFrame.GetColumn(1).x, -1.0f, 1e-6f);
    EXPECT_NEAR(matFrame.GetColumn(2).z, 1.0f, 1e-6f);
    // The radius is 0.85 x the spine's; -1 when asked for and branch geometry is off.
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    m_node.m_fDistanceFromParentBase = 3.0f;
    ASSERT_TRUE(m_node.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.25f, 0.0f, fRadius, nullptr, 0,
                                     nullptr, 1));
    EXPECT_NEAR(fRadius, 0.85f * 0.8f, 1e-6f);
    EXPECT_NEAR(fDistance, 5.0f, 1e-6f);
    SetInt(eSpineRecordGeometryTypesBranch, 0);
    ASSERT_TRUE(m_node.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.25f, 0.0f, fRadius, nullptr, 0,
                                     nullptr, 1));
    EXPECT_EQ(fRadius, -1.0f);
    // No record: false.
    m_node.m_vecLods.clear();
    EXPECT_FALSE(Evaluate(0.0f, 0.0f, 0, vecPos, matFrame));
}

TEST_F(SpineQueriesTest, ForkSidesBySpotAndMainEnd)
{
    Fork(0.6f);
    struct SCase
    {
            float t;
            uint32_t uiSide;
            int nPart; // 0 main, 1 left, 2 right
    };
    // Above the spot the side picks; above the main spine's end (0.5) too, even below the spot.
    for (const SCase& c : {SCase{0.25f, 1, 0}, SCase{0.65f, 0, 1}, SCase{0.65f, 1, 2}, SCase{0.55f, 1, 2},
                           SCase{0.55f, 2, 1}, SCase{0.5f, 1, 0}})
    {
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        SWeldPoint sWeld;
        ASSERT_TRUE(Evaluate(c.t, 0.0f, c.uiSide, vecPos, matFrame, &sWeld)) << c.t << " " << c.uiSide;
        EXPECT_EQ(static_cast<int>(sWeld.m_uiValue), c.nPart) << c.t << " " << c.uiSide;
        const float fExpectedX = c.nPart == 0 ? 0.0f : (c.nPart == 1 ? -1.0f : 1.0f) * (0.5f + (c.t - 0.5f) * 4.0f);
        EXPECT_NEAR(vecPos.x, fExpectedX, 1e-5f) << c.t << " " << c.uiSide;
    }
}

TEST_F(SpineQueriesTest, ElevationMaskAcceptsXorExclusive)
{
    CAssets& assets = m_model.GetAssets();
    std::string strName = "Band";
    assets.AddMask(strName, 41);
    m_pGenerator->m_pMasks->AppendEntry()->SetInt(41);
    auto* pMask = const_cast<CAssets::SMask*>(assets.FindMask(41));
    ASSERT_NE(pMask, nullptr);
    pMask->Type = 0;
    pMask->UseRelative = false;
    pMask->Fuzziness = 0.0f;
    pMask->AbsMinElevation = 2.0f; // given high to low: ordered before use
    pMask->AbsMaxElevation = 1.0f;
    pMask->MinSlope = 0.0f;
    pMask->MaxSlope = 1.0f;
    // Heights 0 .. 4 along the main part: only [1, 2] is inside.
    for (const bool bExclusive : {false, true})
    {
        pMask->Exclusive = bExclusive;
        for (const float t : {0.0f, 0.125f, 0.1875f, 0.25f, 0.375f})
        {
            OxaVec3 vecPos;
            OxaMatrix3 matFrame;
            const bool bInside = t >= 0.125f && t <= 0.25f;
            EXPECT_EQ(Evaluate(t, 0.0f, 0, vecPos, matFrame, nullptr, m_pGenerator), bInside != bExclusive)
                << t << " " << bExclusive;
        }
    }
    // A slope window that the vertical frame misses rejects; negative coordinates index the table safely.
    pMask->Exclusive = false;
    pMask->MaxSlope = 0.5f;
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    EXPECT_FALSE(Evaluate(0.125f, 0.0f, 0, vecPos, matFrame, nullptr, m_pGenerator));
    for (SFrameVertex& p : m_node.m_vecLods.front().m_apParts[0]->m_vecPoints)
        p.m_vecPosition.x = -12345.678f;
    pMask->Fuzziness = 1.0f;
    Evaluate(0.125f, 0.0f, 0, vecPos, matFrame, nullptr, m_pGenerator);
}

TEST_F(SpineQueriesTest, RadiiBendsSpansAndNearest)
{
    // Radii: 0.85 x the interpolated radius and second radius; no branch geometry -1 for both; the record's
    // no-branch flag 0 for both; past the end 0 with the second radius unchanged.
    float fSecond = 5.0f;
    EXPECT_NEAR(m_node.GetAttachmentWidth(0, fSecond, 0.1875f), 0.85f * 0.85f, 1e-6f);
    EXPECT_NEAR(fSecond, 0.85f * 1.7f, 1e-6f);
    fSecond = 5.0f;
    EXPECT_EQ(m_node.GetAttachmentWidth(0, fSecond, 0.9f), 0.0f);
    EXPECT_EQ(fSecond, 5.0f);
    m_node.m_vecLods.front().m_uiGeometryFlags |= CSpineNode::c_uGeometryNoBranch;
    EXPECT_EQ(m_node.GetAttachmentWidth(0, fSecond, 0.1875f), 0.0f);
    EXPECT_EQ(fSecond, 0.0f);
    SetInt(eSpineRecordGeometryTypesBranch, 0);
    EXPECT_EQ(m_node.GetAttachmentWidth(0, fSecond, 0.1875f), -1.0f);
    EXPECT_EQ(fSecond, -1.0f);

    // Bends: a straight three-point spine gives zeros; a right angle 90 degrees at its parameter.
    SSpinePart& sMain = *m_node.m_vecLods.front().m_apParts[0];
    sMain.m_vecPoints = {Point(OxaVec3(0, 0, 0), 0.0f, 0.0f, 1.0f), Point(OxaVec3(0, 0, 1), 0.4f, 1.0f, 1.0f),
                         Point(OxaVec3(0, 0, 2), 1.0f, 2.0f, 1.0f)};
    std::vector<std::pair<float, float>> vecBends;
    m_node.GetSpineSegment(vecBends);
    ASSERT_EQ(vecBends.size(), 3u);
    EXPECT_EQ(vecBends[0], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(vecBends[1], std::make_pair(0.4f, 0.0f));
    EXPECT_EQ(vecBends[2], std::make_pair(1.0f, 0.0f));
    sMain.m_vecPoints[2].m_vecPosition = OxaVec3(1, 0, 1);
    vecBends.clear();
    m_node.GetSpineSegment(vecBends);
    ASSERT_EQ(vecBends.size(), 3u);
    EXPECT_NEAR(vecBends[1].second, 90.0f, 1e-3f);

    // Nearest parameter along the segments; -1 with fewer than two points.
    EXPECT_NEAR(m_node.FindNearestSpineParam(OxaVec3(0.3f, 0, 0.5f)), 0.2f, 1e-6f);
    EXPECT_NEAR(m_node.FindNearestSpineParam(OxaVec3(5, 0, 0.5f)), 1.0f, 1e-6f);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    ASSERT_TRUE(m_node.GetSecondSpineFrame(vecPos, matFrame));
    EXPECT_EQ(vecPos.z, 1.0f);
    sMain.m_vecPoints.resize(1);
    EXPECT_EQ(m_node.FindNearestSpineParam(OxaVec3(5, 0, 0.5f)), -1.0f);
    vecBends.clear();
    m_node.GetSpineSegment(vecBends);
    EXPECT_TRUE(vecBends.empty());
    ASSERT_TRUE(m_node.GetSecondSpineFrame(vecPos, matFrame));
    EXPECT_EQ(vecPos.z, 0.0f);
    sMain.m_vecPoints.clear();
    EXPECT_FALSE(m_node.GetSecondSpineFrame(vecPos, matFrame));
}

TEST_F(SpineQueriesTest, ForkSpansSurfaceFrameAndPicking)
{
    int nForks = 0;
    float fSpot = 0.0f;
    m_node.GetBifurcationInfo(nForks, fSpot);
    EXPECT_EQ(nForks, 1);
    EXPECT_EQ(fSpot, 1.0f);
    Fork(0.5f);
    m_node.GetBifurcationInfo(nForks, fSpot);
    EXPECT_EQ(nForks, 1); // "Bifurcation:Adjust frequency" off
    SetInt(eSpineRecordBifurcationAdjustFrequency, 1);
    m_node.GetBifurcationInfo(nForks, fSpot);
    EXPECT_EQ(nForks, 2);
    EXPECT_EQ(fSpot, 0.5f);

    // The sides compete with the main spine by distance.
    EXPECT_NEAR(m_node.FindNearestSpineParam(OxaVec3(-2.0f, 0, 4.3f)), 0.875f, 1e-6f);
    EXPECT_NEAR(m_node.FindNearestSpineParam(OxaVec3(0.3f, 0, 1.0f)), 0.125f, 1e-6f);

    // Surface frame: the out int is 14 and the radius 0.5 x start radius + the spine's.
    m_node.m_fStartRadius = 2.0f;
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    int nValue = 0;
    float fRadius = 0.0f;
    ASSERT_TRUE(m_node.GetSurfaceFrameAt(vecPos, matFrame, 0, nValue, fRadius, 0.125f));
    EXPECT_EQ(nValue, 14);
    EXPECT_NEAR(fRadius, 1.0f + 0.9f, 1e-6f);
    EXPECT_FALSE(m_node.GetSurfaceFrameAt(vecPos, matFrame, 0, nValue, fRadius, 1.5f));

    // A point equally near both sides goes to the right side; the placement's world axes give the angle.
    float t = 0.0f;
    float fAngle = 0.0f;
    int nPart = -1;
    ASSERT_TRUE(m_node.FindStartAndAngle(OxaVec3(0.0f, 0.0f, 6.0f), t, fAngle, nPart));
    EXPECT_EQ(nPart, 2);
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    ASSERT_TRUE(m_node.FindStartAndAngle(OxaVec3(-2.0f, 0.0f, 4.5f), t, fAngle, nPart));
    EXPECT_EQ(nPart, 1);
    EXPECT_NEAR(t, 0.875f, 1e-6f);
    // A point beside the main spine: the angle fraction from the frame's X and Y.
    ASSERT_TRUE(m_node.FindStartAndAngle(OxaVec3(0.0f, -3.0f, 1.0f), t, fAngle, nPart));
    EXPECT_EQ(nPart, 0);
    EXPECT_NEAR(t, 0.125f, 1e-6f);
    EXPECT_TRUE(std::isfinite(fAngle));
    // The point is carried along the world's Y onto the plane through the spine point; the fraction is atan2 of its
    // offset along the frame's X and Y, over minus a full turn (clockwise).
    const OxaVec3 vecPicked(2.0f, -1.0f, 1.0f);
    ASSERT_TRUE(m_node.FindStartAndAngle(vecPicked, t, fAngle, nPart));
    ASSERT_EQ(nPart, 0);
    OxaVec3 vecAt;
    ASSERT_TRUE(Evaluate(t, 0.0f, 0, vecAt, matFrame));
    const OxaVec3 vecOffset(vecPicked.x - vecAt.x, 0.0f, vecPicked.z - vecAt.z);
    const float fExpected =
        std::atan2(Dot(matFrame.GetColumn(0), vecOffset), Dot(matFrame.GetColumn(1), vecOffset)) / -6.2831855f;
    EXPECT_GT(std::fabs(fExpected), 0.05f);
    EXPECT_LT(std::fabs(fExpected), 0.45f);
    EXPECT_NEAR(fAngle, fExpected, 1e-5f);
}

TEST_F(SpineQueriesTest, GeneratorLengthByStyleAndParents)
{
    CGenerator* pSpine = m_pGenerator;
    const std::vector<OxaProperty*>& vecProperties = pSpine->GetDerivedProperties();
    Curve(pSpine, eSpineRecordSpineLength)->m_fValue = 20.0f;
    EXPECT_EQ(m_node.GetGenerationScale(pSpine, vecProperties), 20.0f);
    vecProperties[eSpineRecordSpineLengthStyle]->SetInt(1); // "Relative"
    // No parent generator: 0.
    EXPECT_EQ(m_node.GetGenerationScale(pSpine, vecProperties), 0.0f);
    CGenerator* pParentA = CreateGenerator(&m_model, m_model.GetNodeTemplate("Spine"));
    LinkGenerators(&m_model, pParentA, pSpine);
    Curve(pParentA, eSpineRecordSpineLength)->m_fValue = 8.0f;
    Curve(pSpine, eSpineRecordSpineLengthPercent)->m_fValue = 0.5f;
    EXPECT_NEAR(m_node.GetGenerationScale(pSpine, vecProperties), 4.0f, 1e-6f);
    vecProperties[eSpineRecordSpineLimitLength]->SetInt(1);
    Curve(pSpine, eSpineRecordSpineLength)->m_fValue = 3.0f;
    EXPECT_NEAR(m_node.GetGenerationScale(pSpine, vecProperties), 3.0f, 1e-6f);
    // Two parent generators (a second link beside the first; linking replaces a target's links): 0.
    CGenerator* pParentB = CreateGenerator(&m_model, m_model.GetNodeTemplate("Spine"));
    auto* pSecondLink = new CLink();
    pSecondLink->SetSource(pParentB);
    pSecondLink->SetTarget(pSpine);
    m_model.m_vecLinks.push_back(pSecondLink);
    std::vector<CGenerator*> vecParents;
    m_model.GetParentGenerators(pSpine, vecParents);
    ASSERT_EQ(vecParents.size(), 2u);
    EXPECT_EQ(m_node.GetGenerationScale(pSpine, vecProperties), 0.0f);
}

TEST_F(SpineQueriesTest, LodBasisPerGenerator)
{
    CGenerator* pGenerator = m_pGenerator;
    const auto set = [&](int nRecord, float fValue, float fVariance) {
        CSplineProperty* pCurve = Curve(pGenerator, nRecord);
        ASSERT_NE(pCurve, nullptr);
        pCurve->m_fValue = fValue;
        pCurve->m_fVariance = fVariance;
        pCurve->EnsureParentSpline();
        ResetToFlatCurve(pCurve->m_vecParentSplines.front(), 1.0f);
    };
    set(eSpineRecordSpineLength, 20.0f, 0.0f);
    set(eSpineRecordBranchRadius, 0.75f, 0.0f);
    set(eSpineRecordFrondShapeWidth, 2.0f, 0.0f);
    m_node.BuildLodBasis(pGenerator, {});
    const SLodBasis* pBasis = m_node.GetLodBasis(pGenerator);
    ASSERT_NE(pBasis, nullptr);
    EXPECT_NEAR(pBasis->m_fMaxLength, 20.0f, 1e-5f);
    EXPECT_NEAR(pBasis->m_fMaxRadius, 0.75f, 1e-6f);
    EXPECT_NEAR(pBasis->m_fVolume, 11.25f, 1e-4f);
    EXPECT_NEAR(pBasis->m_fFrondArea, 20.0f, 1e-4f);
    // A negative variance counts with its size; a curve peaking at 2 doubles the value.
    set(eSpineRecordSpineLength, 20.0f, -3.0f);
    ResetToFlatCurve(Curve(pGenerator, eSpineRecordBranchRadius)->m_vecParentSplines.front(), 2.0f);
    m_node.BuildLodBasis(pGenerator, {});
    EXPECT_EQ(m_node.GetLodBasis(pGenerator), pBasis);
    EXPECT_NEAR(pBasis->m_fMaxLength, 23.0f, 1e-5f);
    EXPECT_NEAR(pBasis->m_fMaxRadius, 1.5f, 1e-5f);

    // A generator never computed: the error on every request and null.
    CGenerator* pOther = CreateGenerator(&m_model, m_model.GetNodeTemplate("Spine"));
    const size_t nBefore = m_sysApp.GetPrints().size();
    EXPECT_EQ(m_node.GetLodBasis(pOther), nullptr);
    EXPECT_EQ(m_node.GetLodBasis(pOther), nullptr);
    std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    ASSERT_EQ(vecPrints.size(), nBefore + 2);
    vecPrints.erase(vecPrints.begin(), vecPrints.begin() + static_cast<std::ptrdiff_t>(nBefore));
    EXPECT_NE(vecPrints[0].find("Failed to find LOD basis data for generator '" + pOther->GetName() + "'."),
              std::string::npos);
    EXPECT_EQ(vecPrints[0].rfind("<error>[INTERNAL ERROR - ", 0), 0u);

    // A destroyed generator takes its record along: a generator made at the same address finds none.
    auto pTemporary = std::make_unique<CGenerator>(&m_model, m_model.GetNodeTemplate("Spine"));
    const CGenerator* pAddress = pTemporary.get();
    m_node.BuildLodBasis(pTemporary.get(), {});
    ASSERT_NE(FindLodBasis(pAddress), nullptr);
    pTemporary.reset();
    EXPECT_EQ(FindLodBasis(pAddress), nullptr);
}

TEST_F(SpineQueriesTest, TexCoordSettingsOfBothLayers)
{
    m_node.SetLocalSizeScalar(2.0f);
    const float fScale = m_node.GetEffectiveSizeScalar();
    ASSERT_NE(fScale, 0.0f);
    ASSERT_NE(fScale, 1.0f);
    SetValue(eSpineRecordTextureCoordinatesBaseUTile, 3.0f);
    SetValue(eSpineRecordTextureCoordinatesBaseVTile, 4.0f);
    SetValue(eSpineRecordTextureCoordinatesBaseUOffset, 0.25f);
    SetValue(eSpineRecordTextureCoordinatesBaseVOffset, 0.5f);
    SetValue(eSpineRecordTextureCoordinatesBaseTwist, 0.75f);
    SetInt(eSpineRecordTextureCoordinatesBaseFlipTwist, 1);
    struct SCase
    {
            int nStyle;
            bool bUAbsolute;
            bool bVAbsolute;
    };
    for (const SCase& c : {SCase{0, false, false}, SCase{1, false, true}, SCase{2, true, false}, SCase{3, true, true}})
    {
        SetInt(eSpineRecordTextureCoordinatesBaseStyle, c.nStyle);
        STexCoordSettings s;
        m_node.GetTexCoordSettings(s);
        EXPECT_EQ(s.m_nUAbsolute != 0, c.bUAbsolute) << c.nStyle;
        EXPECT_EQ(s.m_bVAbsolute, c.bVAbsolute) << c.nStyle;
        EXPECT_NEAR(s.m_fVScaleSigned, c.bVAbsolute ? 4.0f : 4.0f / fScale, 1e-6f) << c.nStyle;
        EXPECT_EQ(s.m_fURepeat, 3.0f);
        EXPECT_EQ(s.m_fUOffset, 0.25f);
        EXPECT_EQ(s.m_fVStart, -0.5f);
    }
    // The twist flips on side 0, not on side 1, nor without "Flip twist".
    STexCoordSettings s;
    m_node.m_uiSeedId = 0;
    m_node.GetTexCoordSettings(s);
    EXPECT_EQ(s.m_fUTwist, -0.75f);
    m_node.m_uiSeedId = 1;
    m_node.GetTexCoordSettings(s);
    EXPECT_EQ(s.m_fUTwist, 0.75f);
    m_node.m_uiSeedId = 0;
    SetInt(eSpineRecordTextureCoordinatesBaseFlipTwist, 0);
    m_node.GetTexCoordSettings(s);
    EXPECT_EQ(s.m_fUTwist, 0.75f);

    // Detail: the clamp style picks the clamped directions; its twist never flips.
    SetValue(eSpineRecordTextureCoordinatesDetailClampLeft, 0.1f);
    SetValue(eSpineRecordTextureCoordinatesDetailClampTop, 0.9f);
    SetValue(eSpineRecordTextureCoordinatesDetailTwist, 0.5f);
    SetInt(eSpineRecordTextureCoordinatesDetailFlipTwist, 1);
    for (const auto& [nClamp, bU, bV] : {std::tuple{0, true, true}, std::tuple{1, true, false},
                                         std::tuple{2, false, true}, std::tuple{3, false, false}})
    {
        SetInt(eSpineRecordTextureCoordinatesDetailClampStyle, nClamp);
        STexCoordSettings d;
        m_node.GetDetailTexCoordSettings(d);
        EXPECT_EQ(d.m_bClampU, bU) << nClamp;
        EXPECT_EQ(d.m_bClampV, bV) << nClamp;
        EXPECT_EQ(d.m_fClampLeft, 0.1f);
        EXPECT_EQ(d.m_fClampTop, 0.9f);
        EXPECT_EQ(d.m_fUTwist, 0.5f);
    }
}

TEST_F(SpineQueriesTest, WindDataAtAParameter)
{
    m_sysApp.m_nWindType = 7;
    m_model.m_sWindConfig.Type = 7;
    m_node.m_nWindLevel = 2;
    SSpinePart& sMain = *m_node.m_vecLods.front().m_apParts[0];
    for (size_t i = 0; i < sMain.m_vecPoints.size(); ++i)
        for (int w = 0; w < 12; ++w)
            sMain.m_vecPoints[i].m_aWindData[w] = 0.0001f;
    sMain.m_vecPoints.back().m_aWindData[0] = 3.0f;
    float afNeutral[12];
    GetDefaultWindDataForType(7, afNeutral);
    float afWind[12];
    int nLevel = -1;
    // Past the tip: the last point's block and the node's level.
    m_node.GetWindData(afWind, 0, 0, nLevel, false, 1.5f);
    EXPECT_EQ(afWind[0], 3.0f);
    EXPECT_EQ(nLevel, 2);
    // Inside the range but beyond the last sample (a shortened spine): the neutral block.
    m_node.GetWindData(afWind, 0, 0, nLevel, false, 0.75f);
    for (int w = 0; w < 12; ++w)
        EXPECT_EQ(afWind[w], afNeutral[w]) << w;

    // Types 0 to 5: the whole thousandths of floats 0 and 2 interpolate, their fractions stay the start's.
    m_model.m_sWindConfig.Type = 1;
    sMain.m_vecPoints[1].m_aWindData[0] = 1000.25f;
    sMain.m_vecPoints[2].m_aWindData[0] = 3001.75f; // the blend of the wholes, 2000.5, is truncated
    sMain.m_vecPoints[1].m_aWindData[1] = 1.0f;
    sMain.m_vecPoints[2].m_aWindData[1] = 2.0f;
    m_node.GetWindData(afWind, 0, 0, nLevel, false, 0.1875f);
    EXPECT_NEAR(afWind[0], 2000.25f, 1e-3f);
    EXPECT_NEAR(afWind[1], 1.5f, 1e-6f);
    m_node.GetWindData(afWind, 0, 0, nLevel, false, 0.75f);
    EXPECT_EQ(afWind[0], 0.0f);
    EXPECT_EQ(afWind[3], 0.0f);

    // No record: the neutral block, the level untouched.
    m_node.m_vecLods.clear();
    nLevel = -5;
    m_node.GetWindData(afWind, 0, 0, nLevel, false, 0.5f);
    EXPECT_EQ(nLevel, -5);
    EXPECT_EQ(afWind[1], afNeutral[1]);
}

TEST(SpineQueriesModel, FramesOfAComputedSpine)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(testing::Message() << "threads " << nThreads);
        omp_set_num_threads(nThreads);
        CSampleTreeKit tree(SSampleTreeRecipe::Spine()); // pins the generators' clock
        for (const auto& [szName, fValue] :
             {std::pair<const char*, float>{"Segments:Accuracy", 21.0f}, {"Spine:Length", 12.0f},
              {"Spine:Break chance", 0.0f}, {"Branch:Welding:Enabled", 0.0f}, {"Bifurcation:Chance", 0.0f}})
            tree.SetTrunk(szName, fValue);
        ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
        tree.Model().m_sWindConfig.Type = eWindTypeVfx;
        tree.Model().Compute();
        ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
        auto* pSpine = dynamic_cast<CSpineNode*>(tree.Trunk()->m_vecNodes.front());
        ASSERT_NE(pSpine, nullptr);
        // The compute left the generator's basis: the length reaches the spine's length.
        const SLodBasis* pBasis = pSpine->GetLodBasis(tree.Trunk());
        ASSERT_NE(pBasis, nullptr);
        EXPECT_GE(pBasis->m_fMaxLength, 12.0f - 1e-4f);
        EXPECT_TRUE(std::isfinite(pBasis->m_fVolume));

        pSpine->m_vecLods.clear();
        pSpine->m_vecLods.emplace_back();
        pSpine->SampleSpinePoints(pSpine->m_vecLods.front());
        pSpine->BuildBranchRings(0);
        const std::vector<SFrameVertex>& vecPoints = pSpine->m_vecLods.front().m_apParts[0]->m_vecPoints;
        ASSERT_GE(vecPoints.size(), 2u);
        std::vector<uint32_t> vecWords;
        const auto add = [&](const float* p, size_t n) {
            const size_t nAt = vecWords.size();
            vecWords.resize(nAt + n);
            std::memcpy(vecWords.data() + nAt, p, n * 4);
        };
        for (const float t : {0.0f, 0.37f, 1.0f})
        {
            OxaVec3 vecPos;
            OxaMatrix3 matFrame;
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            ASSERT_TRUE(pSpine->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, t, 0.0f, fRadius, nullptr,
                                              0, nullptr, 0))
                << t;
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE(std::isfinite(matFrame[i])) << t;
            EXPECT_TRUE(std::isfinite(fRadius) && std::isfinite(fDistance)) << t;
            if (t != 0.37f)
            {
                const SFrameVertex& p = t == 0.0f ? vecPoints.front() : vecPoints.back();
                EXPECT_NEAR((vecPos - p.m_vecPosition).Length(), 0.0f, 1e-5f) << t;
                EXPECT_NEAR(Dot(matFrame.GetColumn(2), p.m_vecAxisC), 1.0f, 1e-5f) << t;
            }
            add(&vecPos.x, 3);
            add(matFrame.m, 9);
            add(&fRadius, 1);
            float afWind[12];
            int nLevel = 0;
            pSpine->GetWindData(afWind, 0, 0, nLevel, false, t);
            for (const float w : afWind)
                EXPECT_TRUE(std::isfinite(w)) << t;
            add(afWind, 12);
        }
        // Past the tip: the last point's wind block.
        float afWind[12];
        int nLevel = 0;
        pSpine->GetWindData(afWind, 0, 0, nLevel, false, 1.5f);
        EXPECT_EQ(std::memcmp(afWind, vecPoints.back().m_aWindData, sizeof(afWind)), 0);
        vecRuns.push_back(vecWords);
    }
    omp_set_num_threads(nPrevious);
    ASSERT_EQ(vecRuns.size(), 2u);
    EXPECT_EQ(vecRuns[0], vecRuns[1]) << "1 and 4 threads";
}
