// The weld ring of a hand-drawn branch: on a straight branch parent (an analytic cylinder of radius 1 along +z)
// the ring around the point where the drawn spine leaves the parent, the weld's reach and the failures by
// height; on a branch-mesh stand-in (the plane z = 0) the centre ray, the moved start, the angle factor and
// the reach check of the mesh weld.
#include "BranchNodeFixture.h"
#include "ForceBoxFixture.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace BranchProperty;

// The first hit in front of the origin on the cylinder x^2 + y^2 = 1, from inside or outside.
bool HitUnitCylinder(const OxaVec3& o, const OxaVec3& d, OxaVec3& vecHit)
{
    const float a = d.x * d.x + d.y * d.y;
    const float b = 2.0f * (o.x * d.x + o.y * d.y);
    const float c = o.x * o.x + o.y * o.y - 1.0f;
    const float fDisc = b * b - 4.0f * a * c;
    if (a <= 0.0f || fDisc < 0.0f)
        return false;
    float s = (-b - std::sqrt(fDisc)) / (2.0f * a);
    if (s < 0.0f)
        s = (-b + std::sqrt(fDisc)) / (2.0f * a);
    if (s < 0.0f)
        return false;
    vecHit = o + d * s;
    return true;
}

// A stand-in for a branch-mesh parent: the plane z = 0, hit from above; casts after the first m_nExact land
// m_fFarHit further along x.
class CMeshPlaneParent : public CScriptedNode
{
    public:
        CMeshPlaneParent() : CScriptedNode("mesh")
        {
            m_fnRayCast = [this](const CScriptedNode&, const OxaVec3& o, const OxaVec3& d, OxaVec3& vecHit) {
                ++m_nCasts;
                if (m_bMiss || !(d.z < 0.0f) || o.z < 0.0f)
                    return false;
                vecHit = o + d * (-o.z / d.z);
                vecHit.z = 0.0f;
                if (m_nCasts > m_nExact)
                    vecHit.x += m_fFarHit;
                return true;
            };
        }
        bool IsBranchMeshType() const override { return true; }
        bool m_bMiss = false;
        int m_nCasts = 0;
        int m_nExact = 1000000;
        float m_fFarHit = 0.0f;
};

// A hand-drawn branch whose drawn spine is set directly: it leaves the cylinder's axis at height 10 t along
// +x. The weld-ring flag is set as the spine phase sets it when welding.
class BranchHandDrawnWeld : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_parent.m_fnLength = [](const CScriptedNode&) { return 10.0f; };
            m_parent.m_fnEvaluateFrame = [](CScriptedNode&, int, float t, float, OxaVec3& vecPos,
                                            OxaMatrix3& matFrame) {
                vecPos = OxaVec3(0.0f, 0.0f, 10.0f * t);
                matFrame = OxaMatrix3();
                return true;
            };
            m_parent.m_fnRayCast = [this](const CScriptedNode&, const OxaVec3& o, const OxaVec3& d, OxaVec3& vecHit) {
                return !m_bMiss && HitUnitCylinder(o, d, vecHit);
            };
            m_branch.m_pHandDrawn = new SHandDrawnData();
            m_branch.m_pHandDrawnWork = new SHandDrawnWork();
            SetFloat(eSkinRadiusAbsolute, 0.2f);
            SetFloat(eSkinVisibility, 1.0f);
            SetFloat(eBranchRecordSkinWeldingOffset, 0.1f);
            SetFloat(eBranchRecordSkinWeldingSpreadAmount, 0.2f);
            SetInt(eRadialAbsolute, 8);
            SetFloat(eSegmentsScalar, 1.0f);
            Place(0.5f, {0.0f, 0.5f, 1.5f, 2.5f});
        }
        // The branch at t with spine points at these distances along +x.
        void Place(float t, const std::vector<float>& vecX)
        {
            m_branch.m_fAbsoluteStartPercent = t;
            m_branch.m_vecPos = OxaVec3(0.0f, 0.0f, 10.0f * t);
            m_branch.m_matFrame = OxaMatrix3::FromColumns(OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 0));
            m_branch.m_fAttachRadius = 1.0f;
            m_branch.m_fStartRadius = 0.2f;
            m_branch.m_vecSpine.assign(vecX.size(), SFrameVertex());
            for (size_t k = 0; k < vecX.size(); ++k)
            {
                m_branch.m_vecSpine[k].m_vecPosition = OxaVec3(vecX[k], 0.0f, 10.0f * t);
                SetSpinePointFrame(m_branch.m_vecSpine[k], m_branch.m_matFrame);
            }
            m_branch.m_pHandDrawnWork->m_nWeldStartIndex = 0;
            m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
        }
        bool Welded() const { return (m_branch.m_uBranchFlags & CBranchNode::c_uBranchWeldRing) != 0; }
        int32_t WeldStart() const { return m_branch.m_pHandDrawnWork->m_nWeldStartIndex; }
        std::vector<int32_t> TakeMessages()
        {
            std::vector<int32_t> vecIds = ReportedMessages();
            m_generator.m_sMessageCollector.m_vecMergedMessages.clear();
            return vecIds;
        }

        bool m_bMiss = false;
};
} // namespace

TEST_F(BranchHandDrawnWeld, NoTargetRadiusOrRootParentLeavesTheRecordUntouched)
{
    for (const bool bRoot : {true, false})
    {
        SCOPED_TRACE(bRoot);
        m_parent.m_fnIsRootType = [bRoot](const CScriptedNode&) { return bRoot; };
        Place(0.5f, {0.0f, 0.5f, 1.5f, 2.5f});
        if (!bRoot)
            m_branch.m_fAttachRadius = 0.0f;
        m_branch.ComputeHandDrawnWeldRing();
        EXPECT_EQ(m_branch.m_pWeldRing, nullptr);
        EXPECT_FALSE(Welded());
        EXPECT_EQ(WeldStart(), 0);
        EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateValidPosition));
        EXPECT_TRUE(TakeMessages().empty());
    }
}

TEST_F(BranchHandDrawnWeld, FailedCastsReportByHeightAndKeepTheSpine)
{
    struct SCase
    {
            float t;
            int32_t nMessage;
    };
    m_bMiss = true;
    for (const SCase& sCase : {SCase{0.95f, 29}, SCase{0.05f, 28}, SCase{0.5f, 30}})
    {
        SCOPED_TRACE(sCase.t);
        Place(sCase.t, {0.0f, 0.5f, 1.5f, 2.5f});
        m_branch.m_pHandDrawnWork->m_nWeldStartIndex = 3;
        m_branch.ComputeHandDrawnWeldRing();
        EXPECT_EQ(TakeMessages(), std::vector<int32_t>{sCase.nMessage});
        EXPECT_EQ(WeldStart(), 0);
        EXPECT_FALSE(Welded());
        EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateValidPosition));
        EXPECT_EQ(m_branch.m_vecSpine.size(), 4u);
        ASSERT_NE(m_branch.m_pWeldRing, nullptr);
        EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingA.empty());
    }
    // A ring vertex that misses fails the same way: the centre is found, a ring cast is not.
    m_bMiss = false;
    int nCasts = 0;
    m_parent.m_fnRayCast = [&nCasts](const CScriptedNode&, const OxaVec3& o, const OxaVec3& d, OxaVec3& vecHit) {
        return ++nCasts < 4 && HitUnitCylinder(o, d, vecHit);
    };
    Place(0.5f, {0.0f, 0.5f, 1.5f, 2.5f});
    m_branch.ComputeHandDrawnWeldRing();
    EXPECT_EQ(TakeMessages(), std::vector<int32_t>{30});
    EXPECT_FALSE(Welded());
    EXPECT_TRUE(m_branch.m_pWeldRing->m_vecRingA.empty());
}

TEST_F(BranchHandDrawnWeld, RingLiesOnTheParentAndTheSkinStartsBeyondTheReach)
{
    const float r = m_branch.ComputeStartRadius();
    ASSERT_GT(r, 0.0f);
    struct SCase
    {
            float m_fOffset;
            int32_t m_nStart;
    };
    // Points 1e-4 r and 3e-4 r beyond the surface: an offset of 0 still reaches 2e-4 r, so the skin starts
    // at the second; an offset of 0.1 reaches 0.2 r, past both.
    for (const SCase& sCase : {SCase{0.0f, 3}, SCase{0.1f, 4}})
    {
        SCOPED_TRACE(sCase.m_fOffset);
        SetFloat(eBranchRecordSkinWeldingOffset, sCase.m_fOffset);
        Place(0.5f, {0.0f, 0.5f, 1.0f + 1e-4f * r, 1.0f + 3e-4f * r, 2.0f, 3.0f});
        m_branch.ComputeHandDrawnWeldRing();
        EXPECT_TRUE(TakeMessages().empty());
        ASSERT_TRUE(Welded());
        EXPECT_EQ(WeldStart(), sCase.m_nStart);
        const SWeldRing& sWeld = *m_branch.m_pWeldRing;
        ExpectNearVector(sWeld.m_vecCentre, OxaVec3(1.0f, 0.0f, 5.0f), 1e-5f);
        EXPECT_EQ(sWeld.m_fAngleFactor, 1.0f);
        EXPECT_TRUE(sWeld.m_bBlendReady);
        ASSERT_GE(sWeld.m_vecRingA.size(), 4u);
        EXPECT_EQ(sWeld.m_vecRingAExtras.size(), sWeld.m_vecRingA.size());
        for (const std::vector<SSkinVertex>* pRing : {&sWeld.m_vecRingA, &sWeld.m_vecRingB, &sWeld.m_vecRingC})
        {
            ASSERT_EQ(pRing->size(), sWeld.m_vecRingA.size());
            for (const SSkinVertex& sVertex : *pRing)
            {
                const OxaVec3 p = sVertex.in_vPosition.GetXYZ();
                EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 1e-4f);
                // Around the centre, no wider than the ring radius with its spread.
                EXPECT_LE((p - sWeld.m_vecCentre).Length(), 1.2f * m_branch.m_fStartRadius + 1e-4f);
                EXPECT_GT((p - sWeld.m_vecCentre).Length(), 0.5f * m_branch.m_fStartRadius);
            }
            // The ring closes on itself.
            ExpectNearVector(pRing->front().in_vPosition.GetXYZ(), pRing->back().in_vPosition.GetXYZ(), 1e-5f);
        }
    }
    // A spine that never leaves the parent finds no centre.
    Place(0.5f, {0.0f, 0.3f, 0.6f});
    m_branch.ComputeHandDrawnWeldRing();
    EXPECT_EQ(TakeMessages(), std::vector<int32_t>{30});
    EXPECT_FALSE(Welded());
}

TEST_F(BranchHandDrawnWeld, MeshWeldMovesTheStartOffTheHitAndChecksTheReach)
{
    CMeshPlaneParent mesh;
    mesh.SetGenerator(&m_parentGenerator);
    mesh.SetState(CNode::c_uiStateValidPosition, true);
    m_branch.LinkTo(&mesh, true);
    // Drawn up and sideways at 45 degrees from the start frame's +z.
    m_branch.m_pHandDrawn->TransformedControlPoints = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}};
    const float r = 0.2f;
    const auto place = [&]() {
        m_branch.m_vecPos = OxaVec3(0.0f, 0.0f, 0.5f);
        m_branch.m_matFrame = OxaMatrix3();
        m_branch.m_fAttachRadius = 1.0f;
        m_branch.m_fStartRadius = r;
        m_branch.m_vecSpine.assign(3, SFrameVertex());
        for (size_t k = 0; k < 3; ++k)
        {
            m_branch.m_vecSpine[k].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.5f + static_cast<float>(k));
            SetSpinePointFrame(m_branch.m_vecSpine[k], OxaMatrix3());
        }
        m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
    };

    // A missed centre ray leaves the start where it was.
    mesh.m_bMiss = true;
    place();
    m_branch.ComputeHandDrawnWeldRing();
    ExpectNearVector(m_branch.m_vecPos, OxaVec3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(TakeMessages(), std::vector<int32_t>{34});
    EXPECT_FALSE(Welded());

    mesh.m_bMiss = false;
    struct SCase
    {
            float m_fOffset;
            float m_fLift; // in start radii
    };
    for (const SCase& sCase : {SCase{0.1f, 0.2f}, SCase{0.0f, 0.0001f}})
    {
        SCOPED_TRACE(sCase.m_fOffset);
        SetFloat(eBranchRecordSkinWeldingOffset, sCase.m_fOffset);
        place();
        m_branch.ComputeHandDrawnWeldRing();
        EXPECT_TRUE(TakeMessages().empty());
        ASSERT_TRUE(Welded());
        const SWeldRing& sWeld = *m_branch.m_pWeldRing;
        ExpectNearVector(sWeld.m_vecCentre, OxaVec3(0.0f, 0.0f, 0.0f));
        ExpectNearVector(m_branch.m_vecPos, OxaVec3(0.0f, 0.0f, sCase.m_fLift * r), 1e-7f);
        EXPECT_NEAR(sWeld.m_fAngleFactor, 0.25f, 1e-5f);
        EXPECT_TRUE(sWeld.m_bFlarePinchOne);
        // Ring radii (1 + s), (1 + s / 2) and (1 + s / 10) start radii: the rings lie on the plane.
        const float afRadius[3] = {1.2f * r, 1.1f * r, 1.02f * r};
        const std::vector<SSkinVertex>* apRings[3] = {&sWeld.m_vecRingA, &sWeld.m_vecRingB, &sWeld.m_vecRingC};
        for (int nRing = 0; nRing < 3; ++nRing)
        {
            ASSERT_EQ(apRings[nRing]->size(), sWeld.m_vecRingA.size());
            for (const SSkinVertex& sVertex : *apRings[nRing])
            {
                EXPECT_EQ(sVertex.in_vPosition.z, 0.0f);
                EXPECT_NEAR(sVertex.in_vPosition.GetXYZ().Length(), afRadius[nRing], 1e-5f) << nRing;
            }
        }
    }

    // A vertex landing beyond ring A's radius plus the offset fails the weld and empties every ring.
    SetFloat(eBranchRecordSkinWeldingOffset, 0.1f);
    mesh.m_nCasts = 0;
    mesh.m_nExact = 3;
    mesh.m_fFarHit = 0.5f;
    place();
    m_branch.ComputeHandDrawnWeldRing();
    EXPECT_EQ(TakeMessages(), std::vector<int32_t>{34});
    EXPECT_FALSE(Welded());
    EXPECT_TRUE(m_branch.TestState(CNode::c_uiStateValidPosition));
    const SWeldRing& sWeld = *m_branch.m_pWeldRing;
    EXPECT_TRUE(sWeld.m_vecRingA.empty());
    EXPECT_TRUE(sWeld.m_vecRingAExtras.empty());
    EXPECT_TRUE(sWeld.m_vecRingB.empty());
    EXPECT_TRUE(sWeld.m_vecRingC.empty());
    ExpectNearVector(m_branch.m_vecPos, OxaVec3(0.0f, 0.0f, 0.5f));
}
