// The weld ring of a branch on a straight parent of radius 1 (an analytic cylinder whose skin U runs once
// around), on a mesh parent and on the ground under a trunk: failures and their messages, the rings on the
// parent's surface, the texture unwrap, the caps of the mesh weld and the trunk's base rings.
#include "BranchSkinKit.h"
#include "BranchSkinPhaseFixture.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/WeldRing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float c_fTestPi = 3.14159265358979f;

// A straight parent along +z from the origin, of radius m_fRadius and length 10; its skin's U is the
// fraction of a turn around it (0 at +x) and V its height. Rays hit the cylinder's outside.
class CWeldCylinder : public CScriptedNode
{
    public:
        CWeldCylinder() : CScriptedNode("cylinder")
        {
            m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_fnEvaluateFrame = [](CScriptedNode&, int, float t, float u, OxaVec3& vecPos, OxaMatrix3& matFrame) {
                const float fAngle = 2.0f * c_fTestPi * u;
                const OxaVec3 vecOut(std::cos(fAngle), std::sin(fAngle), 0.0f);
                const OxaVec3 vecAxis(0.0f, 0.0f, 1.0f);
                vecPos = OxaVec3(0.0f, 0.0f, 10.0f * t);
                matFrame = OxaMatrix3::FromColumns(Cross(vecOut, vecAxis), vecOut, vecAxis);
                return true;
            };
        }
        bool IsHelperType() const override { return m_bHelper; }
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t, int*, float, float) override
        {
            ++m_nCasts;
            if (m_bMiss)
                return false;
            // |o + s d|^2 = R^2 in the xy plane, the nearer root in front of the origin.
            const float a = vecDirection.x * vecDirection.x + vecDirection.y * vecDirection.y;
            const float b = 2.0f * (vecOrigin.x * vecDirection.x + vecOrigin.y * vecDirection.y);
            const float c = vecOrigin.x * vecOrigin.x + vecOrigin.y * vecOrigin.y - m_fRadius * m_fRadius;
            const float fDisc = b * b - 4.0f * a * c;
            if (a <= 0.0f || fDisc < 0.0f)
                return false;
            float s = (-b - std::sqrt(fDisc)) / (2.0f * a);
            if (s < 0.0f)
                s = (-b + std::sqrt(fDisc)) / (2.0f * a);
            if (s < 0.0f)
                return false;
            OxaVec3 vecHit = vecOrigin + vecDirection * s;
            if (m_fFarHit > 0.0f)
                vecHit = vecHit + OxaVec3(0.0f, 0.0f, m_fFarHit);
            sVertex.in_vPosition = OxaVec4(vecHit, 1.0f);
            float u = std::atan2(vecHit.y, vecHit.x) / (2.0f * c_fTestPi);
            if (u < 0.0f)
                u += 1.0f;
            sVertex.in_vTexCoords = OxaVec4(u, vecHit.z, 0.0f, 0.0f);
            sData.vecAux1 = OxaVec2(0.0f, 1.0f);
            return true;
        }
        float m_fRadius = 1.0f;
        bool m_bMiss = false;
        bool m_bHelper = false;
        float m_fFarHit = 0.0f;
        int m_nCasts = 0;
};

class BranchWeldRing : public BranchSkinPhaseFixture
{
    protected:
        void SetUp() override
        {
            BranchSkinPhaseFixture::SetUp();
            m_cylinder.SetGenerator(&m_parentGenerator);
            m_cylinder.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.LinkTo(&m_cylinder, true);
            SetFloat(BranchProperty::eSpineStartAngle, 0.5f); // 90 degrees
            SetInt(BranchProperty::eUAbsolute, 1);
            SetFloat(eBranchRecordSkinWeldingOffset, 0.1f);
            SetFloat(eBranchRecordSkinWeldingSpreadAmount, 0.2f);
            SetFloat(eBranchRecordSkinWeldingBlendTextureScale, 1.0f);
            Place(0.5f);
        }
        // The branch on the parent's axis at t, leaving it along +x, with the weld ring flag set as the
        // spine phase sets it.
        void Place(float t)
        {
            m_branch.m_fAbsoluteStartPercent = t;
            m_branch.m_fAngleStartPercent = 0.0f;
            m_branch.m_vecPos = OxaVec3(0.0f, 0.0f, 10.0f * t);
            m_branch.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0.0f, -1.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f),
                                                          OxaVec3(0.0f, 0.0f, 1.0f));
            m_branch.m_fAttachRadius = m_cylinder.m_fRadius;
            m_branch.m_fStartRadius = 0.2f;
            m_branch.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
        }
        bool Welded() const { return (m_branch.m_uBranchFlags & CBranchNode::c_uBranchWeldRing) != 0; }
        bool Valid() const { return m_branch.TestState(CNode::c_uiStateValidPosition); }

        CWeldCylinder m_cylinder;
};
} // namespace

TEST_F(BranchWeldRing, CentralRayMissReportsByHeight)
{
    struct SCase
    {
            float t;
            int32_t nMessage;
    };
    for (const SCase& sCase : {SCase{0.05f, 28}, SCase{0.95f, 29}, SCase{0.5f, 30}})
    {
        SCOPED_TRACE(sCase.t);
        CGenerator generator{&m_model};
        m_branch.SetGenerator(&generator);
        m_cylinder.m_bMiss = true;
        SetFloat(eBranchRecordSkinWeldingKeepFailed, 1.0f); // does not apply to the central ray
        Place(sCase.t);
        m_branch.ComputeWeldRing(false);
        MergeMessages(&generator.m_sMessageCollector);
        std::vector<int32_t> vecIds;
        for (const SMergedMessage& sMessage : generator.m_sMessageCollector.m_vecMergedMessages)
            vecIds.push_back(sMessage.m_nId);
        EXPECT_EQ(vecIds, std::vector<int32_t>{sCase.nMessage});
        EXPECT_FALSE(Welded());
        EXPECT_FALSE(Valid());
        ASSERT_NE(m_branch.m_pWeldRing, nullptr);
        EXPECT_EQ(m_branch.m_pWeldRing->m_vecFailedRayOrigin, OxaVec3(5.0f, 0.0f, 10.0f * sCase.t));
        EXPECT_EQ(m_branch.m_pWeldRing->m_vecFailedRayDirection, OxaVec3(-1.0f, 0.0f, 0.0f));
        m_branch.SetGenerator(&m_generator);
    }
    // A node with a property edit stays, unwelded.
    AddEdit(BranchProperty::eSkinRadiusAbsolute);
    Place(0.5f);
    m_branch.ComputeWeldRing(false);
    EXPECT_FALSE(Welded());
    EXPECT_TRUE(Valid());
}

TEST_F(BranchWeldRing, RingsLieOnTheParentAndUnwrapItsSeam)
{
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    ASSERT_TRUE(Valid());
    const SWeldRing& sWeld = *m_branch.m_pWeldRing;
    const size_t n = sWeld.m_vecRingA.size();
    ASSERT_GE(n, 4u);
    EXPECT_TRUE(sWeld.m_bBlendReady);
    EXPECT_EQ(sWeld.m_vecRingAExtras.size(), n);
    // Start angle 90: no lean factor, and the start only steps off the surface by the offset.
    EXPECT_EQ(sWeld.m_fAngleFactor, 0.0f);
    EXPECT_EQ(sWeld.m_vecCentre, OxaVec3(1.0f, 0.0f, 5.0f));
    EXPECT_NEAR((m_branch.m_vecPos - OxaVec3(1.0f + 0.2f * 0.1f, 0.0f, 5.0f)).Length(), 0.0f, 1e-6f);
    EXPECT_EQ(sWeld.m_vecUnweldedStart, OxaVec3(0.0f, 0.0f, 5.0f));
    bool bCrossesSeam = false;
    for (const std::vector<SSkinVertex>* pRing : {&sWeld.m_vecRingA, &sWeld.m_vecRingB, &sWeld.m_vecRingC})
    {
        ASSERT_EQ(pRing->size(), n);
        EXPECT_LT((pRing->front().in_vPosition.GetXYZ() - pRing->back().in_vPosition.GetXYZ()).Length(), 1e-5f);
        for (const SSkinVertex& sVertex : *pRing)
        {
            const OxaVec3 p = sVertex.in_vPosition.GetXYZ();
            EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 1e-4f);
        }
    }
    for (size_t i = 1; i < n; ++i)
    {
        EXPECT_LE(std::fabs(sWeld.m_vecRingA[i].in_vTexCoords.x - sWeld.m_vecRingA[i - 1].in_vTexCoords.x), 0.5f);
        bCrossesSeam = bCrossesSeam || sWeld.m_vecRingA[i].in_vPosition.y * sWeld.m_vecRingA[i - 1].in_vPosition.y < 0;
    }
    EXPECT_TRUE(bCrossesSeam);
    // Texture scale 1 leaves ring C as hit: V is the height.
    for (const SSkinVertex& sVertex : sWeld.m_vecRingC)
        EXPECT_EQ(sVertex.in_vTexCoords.y, sVertex.in_vPosition.z);
    // Ring A is wider than ring B, and B than C.
    const auto reach = [](const SSkinVertex& s) { return (s.in_vPosition.GetXYZ() - OxaVec3(1, 0, 5)).Length(); };
    EXPECT_GT(reach(sWeld.m_vecRingA[n / 4]), reach(sWeld.m_vecRingB[n / 4]));
    EXPECT_GT(reach(sWeld.m_vecRingB[n / 4]), reach(sWeld.m_vecRingC[n / 4]));

    // Half the texture scale pulls ring C's coordinates halfway toward the centre's.
    SetFloat(eBranchRecordSkinWeldingBlendTextureScale, 0.5f);
    Place(0.5f);
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    for (const SSkinVertex& sVertex : m_branch.m_pWeldRing->m_vecRingC)
        EXPECT_NEAR(sVertex.in_vTexCoords.y, 5.0f + 0.5f * (sVertex.in_vPosition.z - 5.0f), 1e-5f);
}

TEST_F(BranchWeldRing, LeaningBranchMovesItsStartAlongTheParent)
{
    SetFloat(BranchProperty::eSpineStartAngle, 0.25f); // 45 degrees
    Place(0.5f);
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    EXPECT_FLOAT_EQ(m_branch.m_pWeldRing->m_fAngleFactor, 0.25f);
    // Off the surface by o r, then forward by 2 o r (1 - 45/90).
    EXPECT_NEAR((m_branch.m_vecPos - OxaVec3(1.02f, 0.0f, 5.0f + 0.02f)).Length(), 0.0f, 1e-5f);
}

TEST_F(BranchWeldRing, RingPastTheParentsEndFails)
{
    Place(0.999f);
    m_branch.ComputeWeldRing(false);
    EXPECT_FALSE(Welded());
    EXPECT_FALSE(Valid());
    EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingA.empty());
    EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingAExtras.empty());

    SetFloat(eBranchRecordSkinWeldingKeepFailed, 1.0f);
    Place(0.999f);
    m_branch.ComputeWeldRing(false);
    EXPECT_FALSE(Welded());
    EXPECT_TRUE(Valid());
    EXPECT_EQ(m_branch.m_vecPos, OxaVec3(0.0f, 0.0f, 9.99f));
    EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingB.empty());
}

TEST_F(BranchWeldRing, MeshParentCapsTheRadiiAndChecksTheReach)
{
    m_cylinder.m_fRadius = 20.0f;
    SetFloat(eBranchRecordSkinWeldingForceRayCasts, 1.0f);
    SetFloat(eBranchRecordSkinWeldingSpreadAmount, 100.0f);
    SetFloat(eBranchRecordSkinWeldingSpreadUpperScale, 0.0f);
    SetFloat(eBranchRecordSkinWeldingSpreadLowerScale, 0.0f);
    Place(0.5f);
    m_branch.m_vecPos = OxaVec3(20.0f, 0.0f, 5.0f);
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    const SWeldRing& sWeld = *m_branch.m_pWeldRing;
    ASSERT_GE(sWeld.m_vecRingA.size(), 4u);
    const float r = m_branch.m_fStartRadius;
    // The rays run down the start axis, so the hits keep their distance from the centre across the axis.
    for (const std::vector<SSkinVertex>* pRing : {&sWeld.m_vecRingA, &sWeld.m_vecRingB})
        for (const SSkinVertex& sVertex : *pRing)
            EXPECT_LE((sVertex.in_vPosition.GetXYZ() - sWeld.m_vecCentre).Length(), 10.0f * r + 0.2f);
    EXPECT_NEAR((sWeld.m_vecRingA[0].in_vPosition.GetXYZ() - sWeld.m_vecCentre).Length(), 10.0f * r, 0.2f);

    // Texture scale 0 collapses ring C onto the centre.
    SetFloat(eBranchRecordSkinWeldingBlendTextureScale, 0.0f);
    Place(0.5f);
    m_branch.m_vecPos = OxaVec3(20.0f, 0.0f, 5.0f);
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    for (const SSkinVertex& sVertex : m_branch.m_pWeldRing->m_vecRingC)
        EXPECT_LT((sVertex.in_vPosition.GetXYZ() - m_branch.m_pWeldRing->m_vecCentre).Length(), 1e-4f);

    // Hits that land away from the centre fail with message 34; under a target node the branch stays.
    for (const bool bHelper : {false, true})
    {
        SCOPED_TRACE(bHelper);
        CGenerator generator{&m_model};
        m_branch.SetGenerator(&generator);
        m_cylinder.m_bHelper = bHelper;
        m_cylinder.m_fFarHit = 5.0f;
        Place(0.5f);
        m_branch.m_vecPos = OxaVec3(20.0f, 0.0f, 5.0f);
        m_branch.ComputeWeldRing(false);
        MergeMessages(&generator.m_sMessageCollector);
        ASSERT_EQ(generator.m_sMessageCollector.m_vecMergedMessages.size(), 1u);
        EXPECT_EQ(generator.m_sMessageCollector.m_vecMergedMessages.front().m_nId, 34);
        EXPECT_FALSE(Welded());
        EXPECT_EQ(Valid(), bHelper);
        EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingA.empty());
        m_branch.SetGenerator(&m_generator);
        m_cylinder.m_fFarHit = 0.0f;
    }
}

TEST_F(BranchWeldRing, TrunkBaseRingLiesOnTheGround)
{
    m_cylinder.m_fnIsRootType = [](const CScriptedNode&) { return true; };
    SetFloat(eBranchRecordSkinWeldingSpreadAmount, 0.0f);
    SetFloat(BranchProperty::eSpineStartAngle, 0.5f);
    Place(0.0f);
    m_branch.m_vecPos = OxaVec3(1.0f, 2.0f, 0.0f);
    m_branch.m_matFrame = OxaMatrix3();
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    ASSERT_TRUE(Valid());
    const SWeldRing& sWeld = *m_branch.m_pWeldRing;
    EXPECT_EQ(sWeld.m_fAngleFactor, 0.0f);
    EXPECT_FALSE(sWeld.m_bBlendReady);
    EXPECT_EQ(sWeld.m_vecCentre, OxaVec3(1.0f, 2.0f, 0.0f));
    // Straight up: the start rises by the offset only.
    EXPECT_EQ(m_branch.m_vecPos, OxaVec3(1.0f, 2.0f, 0.1f * 0.2f));
    for (const std::vector<SSkinVertex>* pRing : {&sWeld.m_vecRingA, &sWeld.m_vecRingB, &sWeld.m_vecRingC})
    {
        ASSERT_GE(pRing->size(), 4u);
        for (const SSkinVertex& sVertex : *pRing)
        {
            EXPECT_EQ(sVertex.in_vPosition.z, 0.0f);
            const OxaVec3 vecOut = sVertex.in_vPosition.GetXYZ() - OxaVec3(1.0f, 2.0f, 0.0f);
            EXPECT_NEAR(vecOut.Length(), 0.2f, 1e-5f);
        }
    }

    // A trunk without length goes, whatever its edits.
    AddEdit(BranchProperty::eSkinRadiusAbsolute);
    SetFloat(BranchProperty::eSpineLengthAbsolute, 0.0f);
    Place(0.0f);
    m_branch.ComputeWeldRing(false);
    EXPECT_FALSE(Welded());
    EXPECT_FALSE(Valid());
}

TEST_F(BranchWeldRing, TrunkRingStartsWhereTheFirstAxisPoints)
{
    m_cylinder.m_fnIsRootType = [](const CScriptedNode&) { return true; };
    SetFloat(eBranchRecordSkinWeldingSpreadAmount, 0.0f);
    Place(0.0f);
    m_branch.m_matFrame = OxaMatrix3();
    OxaMatrix3 matStart;
    float fRoll = 0.0f;
    m_branch.ComputeSpineStart(matStart, fRoll);
    m_branch.ComputeWeldRing(false);
    ASSERT_TRUE(Welded());
    const OxaVec3 vecFirst = matStart.GetColumn(0);
    OxaVec3 vecGround(vecFirst.x, vecFirst.y, 0.0f);
    ASSERT_GT(vecGround.Length(), 0.0f);
    vecGround = vecGround * (1.0f / vecGround.Length());
    const OxaVec3 vecVertex0 = m_branch.m_pWeldRing->m_vecRingA.front().in_vPosition.GetXYZ() -
                               OxaVec3(m_branch.m_vecPos.x, m_branch.m_vecPos.y, 0.0f);
    EXPECT_NEAR(Dot(vecVertex0 * (1.0f / vecVertex0.Length()), vecGround), 1.0f, 1e-5f);
}

TEST_F(BranchWeldRing, PhasesCarryTheWeldRingIntoTheSkin)
{
    m_cylinder.m_fnAttachmentWidth = [](const CScriptedNode&, float) { return 1.0f; };
    SetFloat(eBranchRecordSkinWeldingBlendTexture, 0.0f); // no blend skin, so ring 0 is not pulled in
    // Unwelded first, for the ring count without a transition.
    m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchWeldRing);
    Compute();
    ASSERT_TRUE(Valid());
    EXPECT_FALSE(Welded());
    const size_t nPlainRings = m_branch.m_sSkin.m_vecRings.size();

    SetFloat(eBranchRecordSkinWeldingEnabled, 1.0f);
    SetFloat(eBranchRecordSkinWeldingAllow, 1.0f);
    Compute();
    ASSERT_TRUE(Valid());
    ASSERT_TRUE(Welded());
    const SWeldRing& sWeld = *m_branch.m_pWeldRing;
    EXPECT_GT(sWeld.m_nTransitionRings, 0);
    const SBranchSkinRecord& sSkin = m_branch.m_sSkin;
    EXPECT_GT(sSkin.m_vecRings.size(), nPlainRings);
    ASSERT_EQ(sSkin.m_vecRings.front().m_nVertexCount, static_cast<int32_t>(sWeld.m_vecRingA.size()));
    for (size_t k = 0; k < sWeld.m_vecRingA.size(); ++k)
        EXPECT_EQ(SkinKitPosition(sSkin, 0, static_cast<int>(k)), sWeld.m_vecRingA[k].in_vPosition.GetXYZ());

    // A failed weld (kept by an edit) clears the flag: the skin has no transition rings.
    AddEdit(BranchProperty::eSkinRadiusAbsolute);
    m_cylinder.m_bMiss = true;
    Compute();
    ASSERT_TRUE(Valid());
    EXPECT_FALSE(Welded());
    EXPECT_EQ(m_branch.m_sSkin.m_vecRings.size(), nPlainRings);
}
