// The stages after a weld on hand-built straight rings: the transition rings between the weld ring and the
// regular skin, the smoothing of a bent spine, and the blend skin with its clipped row, alpha and pull-in.
#include "BranchNodeFixture.h"
#include "BranchSkinKit.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/WeldRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
OxaBezierSpline WeldFlatCurve(float fValue)
{
    OxaBezierSpline curve;
    curve.AddControlPoint(OxaVec2(0.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    curve.AddControlPoint(OxaVec2(1.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    return curve;
}

float RadiusAt(const SBranchSkinRecord& sRecord, int nRing, int k)
{
    const OxaVec3 p = SkinKitPosition(sRecord, nRing, k) - sRecord.m_vecRings[static_cast<size_t>(nRing)].m_vecPosition;
    return std::sqrt(p.x * p.x + p.y * p.y);
}

class BranchWeldBlend : public BranchNodeFixture
{
    protected:
        // A vertex of a copy of the skin taken before a stage ran, by the record's ring layout.
        OxaVec3 BeforePosition(const CSkin& before, int nRing, int k) const
        {
            return before.m_pVertices[m_branch.m_sSkin.m_vecRings[static_cast<size_t>(nRing)].m_nFirstVertex + k]
                .in_vPosition.GetXYZ();
        }
        static constexpr int c_nVertices = 9;
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_pWeldRing = new SWeldRing();
            m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
            m_branch.m_fStartRadius = 1.0f;
        }
        // Straight rings 1 apart, and a weld ring of the given radius around the base at z = 0.
        void Build(const std::vector<float>& vecRadii, int Q, float fWeldRadius)
        {
            BuildStraightSkinRecord(m_branch.m_sSkin, vecRadii, 1.0f, c_nVertices);
            SWeldRing& sWeld = *m_branch.m_pWeldRing;
            sWeld.m_nTransitionRings = Q;
            sWeld.m_vecRingA.assign(c_nVertices, SSkinVertex());
            for (int k = 0; k < c_nVertices; ++k)
            {
                const float fAngle = 6.2831855f * static_cast<float>(k) / static_cast<float>(c_nVertices - 1);
                sWeld.m_vecRingA[static_cast<size_t>(k)].in_vPosition =
                    OxaVec4(std::cos(fAngle) * fWeldRadius, std::sin(fAngle) * fWeldRadius, 0.0f, 1.0f);
            }
        }
};
} // namespace

TEST_F(BranchWeldBlend, TransitionBlendsFromTheWeldRingIntoTheSkin)
{
    // Weld ring radius 2, ring 0 radius 1.5, rings 4 and 5 radius 1: ring j at f = j / 4 has
    // a = 2 - f, b = 1.5 - 0.5 f and, with the spread curve 0.5 (u = s = 0.5), v = 1.75 - 0.75 f before the
    // pull, which moves it halfway (s x angle factor 1) onto the skin line at radius 1.
    const std::vector<float> vecRadii = {1.5f, 1.5f, 1.5f, 1.5f, 1.0f, 1.0f};
    SetEditCurve(eBranchRecordSkinWeldingSpreadAmount, WeldFlatCurve(0.5f));
    for (const float fAngleFactor : {0.0f, 1.0f})
    {
        SCOPED_TRACE(fAngleFactor);
        Build(vecRadii, 4, 2.0f);
        m_branch.m_pWeldRing->m_fAngleFactor = fAngleFactor;
        m_branch.ApplyWeldTransition(m_branch.m_sSkin, false);
        for (int j = 1; j < 4; ++j)
        {
            const float f = static_cast<float>(j) / 4.0f;
            const float fBlend = 1.75f - 0.75f * f;
            const float fExpected = fBlend + 0.5f * fAngleFactor * (1.0f - fBlend);
            for (int k = 0; k < c_nVertices; ++k)
            {
                EXPECT_NEAR(RadiusAt(m_branch.m_sSkin, j, k), fExpected, 1e-5f);
                EXPECT_NEAR(SkinKitPosition(m_branch.m_sSkin, j, k).z, static_cast<float>(j), 1e-5f);
            }
        }
        // Rings 0, Q and Q + 1 stay.
        for (const int nRing : {0, 4, 5})
            EXPECT_NEAR(RadiusAt(m_branch.m_sSkin, nRing, 2), vecRadii[static_cast<size_t>(nRing)], 1e-6f);
    }
}

TEST_F(BranchWeldBlend, TransitionNeedsTwoRingsAndMatchingCounts)
{
    struct SCase
    {
            const char* m_szName;
            int Q;
            size_t nRings;
    };
    for (const SCase& sCase : {SCase{"Q = 1", 1, 4}, SCase{"fewer than Q + 2 rings", 4, 5}})
    {
        SCOPED_TRACE(sCase.m_szName);
        Build(std::vector<float>(sCase.nRings, 1.0f), sCase.Q, 2.0f);
        const CSkin before = m_branch.m_sSkin.m_cSkin;
        m_branch.ApplyWeldTransition(m_branch.m_sSkin, false);
        for (size_t j = 0; j < sCase.nRings; ++j)
            EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, static_cast<int>(j), 3),
                      BeforePosition(before, static_cast<int>(j), 3));
    }
    // A weld ring of another vertex count leaves the rings alone.
    Build(std::vector<float>(6, 1.0f), 4, 2.0f);
    const CSkin before = m_branch.m_sSkin.m_cSkin;
    m_branch.m_pWeldRing->m_vecRingA.resize(5);
    m_branch.ApplyWeldTransition(m_branch.m_sSkin, false);
    EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, 2, 3), BeforePosition(before, 2, 3));
}

TEST_F(BranchWeldBlend, SmoothingPullsTheInnerSideOfABend)
{
    SetFloat(BranchProperty::eSkinSmooth, 0.8f);
    // A straight spine does not change.
    Build({1.0f, 1.0f, 1.0f, 1.0f}, 0, 1.0f);
    const CSkin before = m_branch.m_sSkin.m_cSkin;
    m_branch.SmoothSkinAlongSpine(m_branch.m_sSkin);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < c_nVertices; ++k)
            EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, j, k), BeforePosition(before, j, k));

    // Ring 1 pushed 1 along +x: the spine bends by 90 degrees there, toward -x.
    Build({1.0f, 1.0f, 1.0f}, 0, 1.0f);
    SFrameVertex& sMiddle = m_branch.m_sSkin.m_vecRings[1];
    sMiddle.m_vecPosition = sMiddle.m_vecPosition + OxaVec3(1.0f, 0.0f, 0.0f);
    for (int k = 0; k < c_nVertices; ++k)
        SkinKitVertex(m_branch.m_sSkin, 1, k).in_vPosition.x += 1.0f;
    const OxaVec3 vecOuter = SkinKitPosition(m_branch.m_sSkin, 1, 0);
    const OxaVec3 vecInner = SkinKitPosition(m_branch.m_sSkin, 1, 4);
    const OxaVec3 vecFirst = SkinKitPosition(m_branch.m_sSkin, 0, 2);
    const OxaVec3 vecLast = SkinKitPosition(m_branch.m_sSkin, 2, 2);
    m_branch.SmoothSkinAlongSpine(m_branch.m_sSkin);
    // The neighbours' midpoint lies 1 toward -x; sin(45 degrees) x 0.8 of that for the inner side, half of it
    // for the outer side.
    const float fStrength = std::sqrt(0.5f) * 0.8f;
    EXPECT_NEAR((vecInner - SkinKitPosition(m_branch.m_sSkin, 1, 4)).x, 1.0f * fStrength, 1e-5f);
    EXPECT_NEAR((vecOuter - SkinKitPosition(m_branch.m_sSkin, 1, 0)).x, 0.5f * fStrength, 1e-5f);
    EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, 0, 2), vecFirst);
    EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, 2, 2), vecLast);
}

namespace
{
class BranchBlendSkin : public BranchWeldBlend
{
    protected:
        void SetUp() override
        {
            BranchWeldBlend::SetUp();
            SetFloat(eBranchRecordSkinWeldingBlendTexture, 5.0f);
            SetFloat(eBranchRecordSkinWeldingBlendContrast, 0.0f);
        }
        // Six rings of radius 1 (Q = 4), ring A on ring 0 and ring C at radius 0.5 in its plane: the extent is
        // 5 x 0.5 / 4 = 0.625, so rows 0 to 2 are full and row 3 is clipped halfway back to row 2.
        void BuildBlend(float fRingC = 0.5f)
        {
            Build(std::vector<float>(6, 1.0f), 4, 1.0f);
            CBranchNode::BuildRingTriangles(m_branch.m_sSkin);
            SWeldRing& sWeld = *m_branch.m_pWeldRing;
            sWeld.m_vecRingC = sWeld.m_vecRingA;
            for (size_t k = 0; k < sWeld.m_vecRingC.size(); ++k)
            {
                SSkinVertex& sVertex = sWeld.m_vecRingC[k];
                sVertex.in_vPosition = OxaVec4(sVertex.in_vPosition.GetXYZ() * fRingC, 1.0f);
                sWeld.m_vecRingA[k].in_vTexCoords = OxaVec4(0.25f, 0.5f, 0.0f, 0.0f);
                sVertex.in_vTexCoords = OxaVec4(0.75f, 1.0f, 0.0f, 0.0f);
            }
            sWeld.m_bBlendReady = true;
        }
        void Blend() { m_branch.ComputeBlendSkin(m_branch.m_sSkin, 0, false); }
        const CSkin& BlendSkin() const { return m_branch.m_sSkin.m_cSkin2; }
};
} // namespace

TEST_F(BranchBlendSkin, RowsFadeFromTheWeldToTheClip)
{
    BuildBlend();
    const CSkin before = m_branch.m_sSkin.m_cSkin;
    Blend();
    const CSkin& blend = BlendSkin();
    constexpr int m = c_nVertices;
    ASSERT_EQ(blend.m_uiNumVertices, static_cast<uint32_t>(5 * m - 1));
    // The first row lies on ring A with alpha 1 and the parent's coordinates of ring A.
    for (int t = 0; t < m; ++t)
    {
        const SSkinVertex& sVertex = blend.m_pVertices[t];
        const OxaVec3 vecWeld = m_branch.m_pWeldRing->m_vecRingA[static_cast<size_t>(t)].in_vPosition.GetXYZ();
        EXPECT_LT((sVertex.in_vPosition.GetXYZ() - vecWeld).Length(), 1e-6f);
        EXPECT_EQ(sVertex.in_vPosition.w, 1.0f);
        EXPECT_NEAR(sVertex.in_vTexCoords.x, 0.25f, 1e-5f);
    }
    // Contrast 0: alpha 1 - v / E exactly on the full rows; the clipped row at z = 2.5 has alpha 0.
    for (int l = 1; l < 3; ++l)
        for (int t = 0; t < m; ++t)
            EXPECT_FLOAT_EQ(blend.m_pVertices[l * m + t].in_vPosition.w, 1.0f - (static_cast<float>(l) / 4.0f) / 0.625f);
    for (int s = 0; s < 2 * m - 1; ++s)
    {
        EXPECT_EQ(blend.m_pVertices[3 * m + s].in_vPosition.w, 0.0f);
        EXPECT_NEAR(blend.m_pVertices[3 * m + s].in_vPosition.z, 2.5f, 1e-5f);
    }
    ASSERT_GT(blend.m_uiNumIndices, 0u);
    EXPECT_LE(blend.m_uiNumIndices, static_cast<uint32_t>((m - 1) * (6 * 4 - 3)));
    EXPECT_EQ(blend.m_uiNumIndices % 3, 0u);
    for (uint32_t i = 0; i < blend.m_uiNumIndices; ++i)
        ASSERT_LT(blend.m_pIndices[i], blend.m_uiNumVertices);

    // Pull-in: ring 0 moves in by 1 % of the start radius, rings from R = 4 on stay.
    for (int k = 0; k < m; ++k)
    {
        EXPECT_NEAR(RadiusAt(m_branch.m_sSkin, 0, k), 0.99f, 1e-5f);
        EXPECT_NEAR(RadiusAt(m_branch.m_sSkin, 2, k), 1.0f - 0.01f * (1.0f - 0.25f), 1e-5f);
        for (const int nRing : {4, 5})
            EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, nRing, k), BeforePosition(before, nRing, k));
    }
}

TEST_F(BranchBlendSkin, NoBlendSkinAndNoPullInWhenAConditionFails)
{
    struct SCase
    {
            const char* m_szName;
            std::function<void()> m_fnSetup;
    };
    const SCase aCases[] = {
        {"blend texture 0", [this] { SetFloat(eBranchRecordSkinWeldingBlendTexture, 0.0f); }},
        {"extension", [this] { m_branch.SetState(CNode::c_uiStateEndPlacement, true); }},
        {"blend data not ready", [this] { m_branch.m_pWeldRing->m_bBlendReady = false; }},
        {"spine-only skin", [this] { SetInt(eBranchRecordSkinType, 3); }},
        {"extent of no full row", [this] { m_branch.m_pWeldRing->m_vecRingC = m_branch.m_pWeldRing->m_vecRingA; }},
        {"too few rings", [this] { m_branch.m_pWeldRing->m_nTransitionRings = 5; }},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SetFloat(eBranchRecordSkinWeldingBlendTexture, 5.0f);
        SetInt(eBranchRecordSkinType, 0);
        m_branch.SetState(CNode::c_uiStateEndPlacement, false);
        BuildBlend();
        sCase.m_fnSetup();
        const CSkin before = m_branch.m_sSkin.m_cSkin;
        Blend();
        EXPECT_EQ(BlendSkin().m_uiNumVertices, 0u);
        EXPECT_EQ(BlendSkin().m_uiNumIndices, 0u);
        EXPECT_EQ(SkinKitPosition(m_branch.m_sSkin, 0, 1), BeforePosition(before, 0, 1));
    }
    m_branch.SetState(CNode::c_uiStateEndPlacement, false);
}
