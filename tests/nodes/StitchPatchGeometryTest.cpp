// The style geometry of a stitch on a hand-built parent: the Wrap and Cut patch (what it takes from the parent,
// the cut at the blend start, the slices), the Wrap blend (its numbers, the gate, the seal rays that miss),
// the band from the parent's surface of a tube (rings, missed rays, texture coordinates), and the geometry
// phase with its levels of detail (one build per placement, records, dropped levels, children's bones).
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "model/AmbientOcclusion.h"
#include "model/Bone.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchWrapBlend.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int c_nPatchTestSegments = 15;     // "Blend Region:Geometry:Segments"
constexpr int c_nPatchTestOpacity = 9;       // "Blend Region:Opacity:Enable"
constexpr int c_nPatchTestSeal = 10;         // "Blend Region:Geometry:Seal"
constexpr int c_nPatchTestBandSegments = 33; // "Band Region:Geometry:Segments"
constexpr int c_nPatchTestUShift = 62;       // "Band Region:Geometry:U shift"

// A child whose ray queries are scripted: both miss unless told otherwise; it counts its bone passes.
class CPatchTestChild : public CScriptedNode
{
    public:
        CPatchTestChild() : CScriptedNode("stitch child") {}
        bool RayCastAttach(const OxaVec3&, const OxaVec3&, SSkinVertex&, SSkinVertexData&, uint32_t, int*, float,
                           float) override
        {
            ++m_nRays;
            return false;
        }
        bool RayCastSurfacePoint(const OxaVec3&, const OxaVec3&, SSkinVertex&, OxaMatrix3&) override
        {
            ++m_nRays;
            return false;
        }
        void BuildBones(SBone* pParentBone, bool, float) override { m_vecBones.push_back(pParentBone); }
        int m_nRays = 0;
        std::vector<SBone*> m_vecBones;
};

class StitchPatchGeometryTest : public ::testing::Test
{
    protected:
        StitchPatchGeometryTest()
        {
            InitMessageCollector(&m_generator.m_sMessageCollector);
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_parent.AddChild(m_pStitch);
            m_pStitch->SetStitchValid(true);
            // The stitch point at the origin, Z up: the blend start z = 0, the blend end z = 0.5, r = 1.
            m_pStitch->m_fMaxRadius = 1.0f;
            m_pStitch->m_fMinRadius = 1.0f;
            m_pStitch->m_vStitchPoint = OxaVec3(0.0f, 0.0f, 0.0f);
            m_pStitch->m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
            m_pStitch->m_vAxisEnd = OxaVec3(0.0f, 0.0f, 0.5f);
            m_pStitch->m_planeBlend = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
            m_pStitch->m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -0.5f);
            m_pStitch->m_eStyle = CStitchNode::eStyleWrap;
            SetInt(c_nPatchTestSegments, 1);
        }
        void SetFloat(int nRecord, float f) { m_pStitch->m_pPropertyValues[nRecord].fValue = f; }
        void SetInt(int nRecord, int n) { m_pStitch->m_pPropertyValues[nRecord].nValue = n; }
        CSkin& Parent(int nLod = 0) { return m_parent.m_vecSkins[static_cast<size_t>(nLod)]; }
        CSkin& Patch() { return m_pStitch->m_lod0.m_skinStolen; }
        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_generator.m_sMessageCollector); }

        // One triangle of three own vertices per entry, each vertex's u its index / 100.
        void LoadTriangles(CSkin& skin, const std::vector<std::vector<OxaVec3>>& vecTriangles)
        {
            std::vector<OxaVec3> vecPositions;
            std::vector<uint32_t> vecIndices;
            std::vector<OxaVec2> vecTexCoords;
            for (const auto& vecCorners : vecTriangles)
                for (const OxaVec3& p : vecCorners)
                {
                    vecIndices.push_back(static_cast<uint32_t>(vecPositions.size()));
                    vecTexCoords.emplace_back(0.01f * static_cast<float>(vecPositions.size()), 0.5f);
                    vecPositions.push_back(p);
                }
            LoadStitchTestSkin(skin, vecPositions, vecIndices, vecTexCoords);
        }

        static bool Collapsed(const CSkin& skin, size_t t)
        {
            return skin.m_pIndices[3 * t] == 0 && skin.m_pIndices[3 * t + 1] == 0 && skin.m_pIndices[3 * t + 2] == 0;
        }
        // Whether the patch holds a vertex with the texture u of parent vertex i.
        static bool HoldsVertex(const CSkin& patch, uint32_t i)
        {
            for (uint32_t k = 0; k < patch.m_uiNumVertices; ++k)
                if (std::fabs(patch.m_pVertices[k].in_vTexCoords.x - 0.01f * static_cast<float>(i)) < 1e-7f)
                    return true;
            return false;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator;
        CStitchParent m_parent;
        CStitchNode m_stitch;
        CStitchNode* m_pStitch = &m_stitch;
};
} // namespace

TEST_F(StitchPatchGeometryTest, SelectionTakesTheCylinderAndLeavesTheRest)
{
    // Clearance 1.2, spread 5: the cone allows 1.2 (1 + a x 0.5) at height a.
    SetFloat(StitchProperty::eClearanceSpread, 5.0f);
    const std::vector<std::vector<OxaVec3>> vecTriangles = {
        {{1.3f, 0.0f, 0.3f}, {0.0f, 1.3f, 0.3f}, {-1.3f, 0.0f, 0.4f}},  // 0 in the cone, outside the cylinder
        {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, -0.2f}, {-1.0f, 0.0f, 0.0f}}, // 1 at or below the blend start
        {{1.0f, 0.0f, 0.6f}, {0.0f, 1.0f, 0.7f}, {-1.0f, 0.0f, 0.6f}},  // 2 in the cylinder beyond the blend end
        {{1.0f, 0.0f, 0.1f}, {0.0f, 1.0f, 0.2f}, {-1.0f, 0.0f, 0.1f}},  // 3 in the cylinder, taken
        {{2.0f, 0.0f, 0.1f}, {2.0f, 1.0f, 0.1f}, {2.0f, 0.0f, 0.2f}},   // 4 outside both
        {{1.2f, 0.0f, 0.1f}, {0.0f, 1.2f, 0.2f}, {-1.2f, 0.0f, 0.1f}},  // 5 on the cylinder's radius, taken
        // 6 in the cone by its radius times the spread (1.2 + 1.2 x 0.5 x 0.5 = 1.5 at a = 0.5), not by
        // the spread alone (1.45)
        {{1.47f, 0.0f, 0.5f}, {0.0f, 1.47f, 0.5f}, {-1.47f, 0.0f, 0.6f}},
    };
    m_parent.m_vecSkins.resize(2);
    LoadTriangles(Parent(), vecTriangles);
    LoadTriangles(Parent(1), vecTriangles);
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    const std::vector<bool> vecCollapsed = {true, false, true, true, false, true, true};
    const std::vector<bool> vecCopied = {false, false, false, true, false, true, false};
    for (size_t t = 0; t < vecTriangles.size(); ++t)
    {
        EXPECT_EQ(Collapsed(Parent(), t), vecCollapsed[t]) << t;
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(HoldsVertex(Patch(), static_cast<uint32_t>(3 * t + c)), vecCopied[t]) << t;
    }
    EXPECT_EQ(Patch().m_uiNumIndices, 6u);
    EXPECT_EQ(m_parent.m_vecRemovedCounts, std::vector<int>{5});
    EXPECT_EQ(m_pStitch->m_nStolenMaterialId, 7);

    // Level 1 takes from the parent's level-1 skin and tells the parent nothing.
    SStitchLodGeometry sLevel;
    m_pStitch->BuildPatchGeometry(sLevel, 1, m_parent);
    EXPECT_TRUE(Collapsed(Parent(1), 3));
    EXPECT_EQ(sLevel.m_skinStolen.m_uiNumIndices, 6u);
    EXPECT_EQ(m_parent.m_vecRemovedCounts, std::vector<int>{5});

    // A second stitch whose clearance reaches further takes only what the first left: triangle 4.
    auto pSecond = std::make_unique<CStitchNode>();
    SetDefaultStitchValues(*pSecond, &m_generator);
    pSecond->SetStitchValid(true);
    pSecond->m_fMaxRadius = 1.0f;
    pSecond->m_vAxisEnd = m_pStitch->m_vAxisEnd;
    pSecond->m_planeBlend = m_pStitch->m_planeBlend;
    pSecond->m_planeClip = m_pStitch->m_planeClip;
    pSecond->m_pPropertyValues[StitchProperty::eClearance].fValue = 2.5f;
    pSecond->m_pPropertyValues[c_nPatchTestSegments].nValue = 1;
    pSecond->BuildPatchGeometry(pSecond->m_lod0, 0, m_parent);
    EXPECT_EQ(pSecond->m_lod0.m_skinStolen.m_uiNumIndices, 3u);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_TRUE(HoldsVertex(pSecond->m_lod0.m_skinStolen, 12 + c));
    EXPECT_EQ(m_parent.m_vecRemovedCounts, (std::vector<int>{5, 1}));

    // Built again on the same parent skin, the first stitch gets back what it took and takes it again; on a
    // parent skin built afresh it takes from that one.
    EXPECT_FALSE(m_pStitch->IsParentSkinRebuilt(m_parent));
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_EQ(Patch().m_uiNumIndices, 6u);
    LoadTriangles(Parent(), vecTriangles);
    EXPECT_TRUE(m_pStitch->IsParentSkinRebuilt(m_parent));
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_EQ(Patch().m_uiNumIndices, 6u);
    EXPECT_TRUE(Collapsed(Parent(), 3));
    EXPECT_FALSE(Collapsed(Parent(), 4));
}

TEST_F(StitchPatchGeometryTest, CutMarksTheBlendStartAndWrapSlices)
{
    // One triangle across the blend start, its lone corner below.
    const std::vector<std::vector<OxaVec3>> vecCrossing = {
        {{1.0f, 0.0f, -0.4f}, {0.0f, 1.0f, 0.3f}, {-1.0f, 0.0f, 0.3f}}};
    m_pStitch->m_eStyle = CStitchNode::eStyleCut;
    LoadTriangles(Parent(), vecCrossing);
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    ASSERT_EQ(Patch().m_uiNumIndices, 3u);
    int nPlane = 0;
    for (uint32_t k = 0; k < 3; ++k)
    {
        const SSkinVertex& v = Patch().m_pVertices[Patch().m_pIndices[k]];
        EXPECT_LE(v.in_vPosition.z, 1e-6f);
        if (v.in_vPosition.z < -0.1f)
        {
            EXPECT_EQ(v.in_vLodData.w, -1.0f) << "a corner below the plane";
        }
        else
        {
            EXPECT_EQ(v.in_vLodData.w, -2.0f) << "a vertex made on the plane";
            ++nPlane;
        }
        EXPECT_EQ(v.in_vLodData.GetXYZ(), v.in_vPosition.GetXYZ());
    }
    EXPECT_EQ(nPlane, 2);

    // Wrap keeps both sides and slices at the fractions of the segment curve: 0 and 1 segments make no slice,
    // 2 one at the middle of the blend region (z = 0.25).
    m_pStitch->m_eStyle = CStitchNode::eStyleWrap;
    const std::vector<std::vector<OxaVec3>> vecTall = {{{1.0f, 0.0f, 0.05f}, {0.0f, 1.0f, 0.05f}, {0.0f, 0.0f, 0.45f}}};
    for (const int n : {0, 1, 2})
    {
        SCOPED_TRACE(n);
        SetInt(c_nPatchTestSegments, n);
        LoadTriangles(Parent(), vecTall);
        m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
        int nOnSlice = 0;
        for (uint32_t i = 0; i < Patch().m_uiNumVertices; ++i)
            nOnSlice += std::fabs(Patch().m_pVertices[i].in_vPosition.z - 0.25f) < 1e-5f ? 1 : 0;
        EXPECT_EQ(Patch().m_uiNumVertices, n == 2 ? 5u : 3u);
        EXPECT_EQ(nOnSlice, n == 2 ? 2 : 0);
        EXPECT_EQ(Patch().m_uiNumIndices, n == 2 ? 9u : 3u);
    }

    // A negative blend height makes the stitch invalid without a message; exactly 0 passes.
    SetInt(c_nPatchTestSegments, 1);
    SetFloat(StitchProperty::eBlendHeight, 0.0f);
    LoadTriangles(Parent(), vecTall);
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Patch().m_uiNumIndices, 3u);
    SetFloat(StitchProperty::eBlendHeight, -0.01f);
    LoadTriangles(Parent(), vecTall);
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_FALSE(Collapsed(Parent(), 0)) << "nothing taken";
    EXPECT_TRUE(Messages().empty());
    // A parent that cannot be stitched: invalid with 79.
    m_pStitch->SetStitchValid(true);
    SetFloat(StitchProperty::eBlendHeight, 0.05f);
    m_parent.m_bStitchable = false;
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Messages(), std::vector<int32_t>{79});
}

TEST(StitchWrapBlend, NoiseFadeAndTurnNumbers)
{
    EXPECT_EQ(ComputeWrapNoiseFraction(-1.0f), 0.0f);
    EXPECT_EQ(ComputeWrapNoiseFraction(1.0f), 1.0f); // clamped from 1.25
    EXPECT_NEAR(ComputeWrapNoiseFraction(0.0f), 0.5f, 1e-6f);
    for (const float f : {0.0f, 0.5f, 2.0f})
    {
        EXPECT_EQ(ComputeWrapBlendWeight(0.0f, f), 0.0f);
        EXPECT_EQ(ComputeWrapBlendWeight(1.0f, f), 1.0f);
    }
    EXPECT_NEAR(ComputeWrapBlendWeight(0.5f, 2.0f), 0.75f, 1e-6f);
    const OxaVec3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);
    float fTheta = 0.0f;
    EXPECT_NEAR(ComputeWrapTurnFraction(Z * -1.0f, X, Z, fTheta), 0.75f, 1e-6f);
    EXPECT_NEAR(fTheta, 90.0f, 1e-4f);
    EXPECT_EQ(ComputeWrapTurnFraction(X, X, Z, fTheta), 1.0f);
    EXPECT_NEAR(ComputeWrapTurnFraction(Y, X, Z, fTheta), 0.25f, 1e-6f);
    EXPECT_NEAR(ComputeWrapTurnFraction(Y * -1.0f, X, Z, fTheta), 0.75f, 1e-6f);
    EXPECT_NEAR(ComputeWrapTurnFraction(X * -1.0f, X, Z, fTheta), 0.5f, 1e-6f);
    const FastNoiseLite sNoise = MakeWrapBlendNoise(15000, 2.0f);
    EXPECT_EQ(sNoise.m_nSeed, 15000);
    EXPECT_EQ(sNoise.m_fFrequency, 3.5f);
    EXPECT_EQ(sNoise.m_eNoiseType, NOISE_VALUE_CUBIC);
    EXPECT_EQ(sNoise.m_eTransformType3D, NOISE_TRANSFORM_NONE);
}

TEST_F(StitchPatchGeometryTest, WrapBlendGatesSealsAndRecordsMissedRays)
{
    auto pOwnedChild = std::make_unique<CPatchTestChild>();
    CPatchTestChild* pChild = pOwnedChild.get();
    m_pStitch->AddChild(pChild);
    // Vertex 0 above the plane by exactly 0.01 x m_fMinRadius (gated), 1 on the axis, 2 well inside the region.
    const std::vector<OxaVec3> vecPositions = {{0.9f, 0.0f, 0.01f}, {0.0f, 0.0f, 0.02f}, {0.5f, 0.0f, 0.03f}};
    LoadStitchTestSkin(Patch(), vecPositions, {0, 1, 2});
    // Opacity and sealing off: weight 1 everywhere, positions kept, LOD positions their own.
    SetInt(c_nPatchTestOpacity, 0);
    SetFloat(c_nPatchTestSeal, 0.0f);
    m_pStitch->ApplyWrapBlend(m_pStitch->m_lod0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Patch().m_pVertices[i].in_vLodData.w, 1.0f);
        EXPECT_EQ(Patch().m_pVertices[i].in_vLodData.GetXYZ(), vecPositions[i]);
    }
    EXPECT_EQ(pChild->m_nRays, 0);

    // Sealing on, both rays of the child miss: weight 1 and a problem pair (p, p - dir) for each vertex above
    // the gate; the gated vertex casts nothing. The vertex on the axis has no direction.
    SetFloat(c_nPatchTestSeal, 1.0f);
    m_pStitch->ApplyWrapBlend(m_pStitch->m_lod0);
    EXPECT_EQ(pChild->m_nRays, 4);
    const std::vector<OxaVec3>& vecHints = m_pStitch->m_vecHintSegments;
    ASSERT_EQ(vecHints.size(), 4u);
    EXPECT_EQ(vecHints[0], vecPositions[1]);
    EXPECT_EQ(vecHints[1], vecPositions[1]);
    EXPECT_EQ(vecHints[2], vecPositions[2]);
    EXPECT_LT((vecHints[3] - OxaVec3(1.5f, 0.0f, 0.03f)).Length(), 1e-5f) << "one unit away from the axis";
    EXPECT_EQ(Patch().m_pVertices[2].in_vLodData.w, 1.0f);

    // A blend height of 0 leaves the skin exactly as it was.
    const CSkin before = Patch();
    SetFloat(StitchProperty::eBlendHeight, 0.0f);
    SetFloat(c_nPatchTestSeal, 0.0f);
    m_pStitch->ApplyWrapBlend(m_pStitch->m_lod0);
    EXPECT_EQ(std::memcmp(before.m_pVertices, Patch().m_pVertices, 3 * sizeof(SSkinVertex)), 0);

    // After the bone pass a valid stitch with problem points reports 84; an invalid one does not, and its
    // children still get the incoming bone.
    m_pStitch->m_bRecompute = false;
    m_pStitch->m_eStyle = CStitchNode::eStyleDisabled;
    SBone sBone;
    m_pStitch->BuildBones(&sBone, false, 0.0f);
    EXPECT_EQ(Messages(), std::vector<int32_t>{84});
    m_pStitch->SetStitchValid(false);
    m_pStitch->BuildBones(&sBone, false, 0.0f);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(pChild->m_vecBones, (std::vector<SBone*>{&sBone, &sBone}));
}

namespace
{
// A Band stitch inside a tube of radius 1 about its axis: the blend start z = 0 between the tube's rings at
// -0.15 and 0.1, the blend end z = 0.5, the parent's surface node the parent itself.
class StitchParentBandTest : public StitchPatchGeometryTest
{
    protected:
        StitchParentBandTest()
        {
            m_pStitch->m_eStyle = CStitchNode::eStyleBand;
            BuildStitchTestTube(Parent(), 1.0f, -1.15f, 1.85f, 13, 16);
            m_pStitch->m_vecPlacementFrames.resize(2);
            m_pStitch->m_vecPlacementFrames[0].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
            m_pStitch->m_vecSpine.resize(2);
            m_pStitch->m_vecSpine[0].m_vecPosition = m_pStitch->m_vAxisStart;
            m_pStitch->m_vecSpine[1].m_vecPosition = m_pStitch->m_vAxisEnd;
            m_pStitch->m_vecSpine[1].m_fT = 1.0f;
        }
        CSkin& Band() { return m_pStitch->m_lod0.m_skinBand; }
};
} // namespace

TEST_F(StitchParentBandTest, RingsRaysAndTextureCoordinates)
{
    for (const int nSegments : {0, 1, 3})
    {
        SCOPED_TRACE(nSegments);
        BuildStitchTestTube(Parent(), 1.0f, -1.15f, 1.85f, 13, 16);
        m_pStitch->SetStitchValid(true);
        SetInt(c_nPatchTestBandSegments, nSegments);
        SetFloat(c_nPatchTestUShift, 0.25f);
        m_pStitch->BuildBandFromParent(m_pStitch->m_lod0, 0);
        ASSERT_TRUE(m_pStitch->m_bStitchValid);
        EXPECT_TRUE(Messages().empty());
        const std::vector<SFrameVertex>& vecSpine = m_pStitch->m_vecSpine;
        // Segments below 2 give the two end rings; 3 two rings between them.
        ASSERT_EQ(vecSpine.size(), nSegments < 2 ? 2u : 4u);
        const size_t n = m_pStitch->m_lod0.m_vecParentLoop.size();
        ASSERT_GE(n, 3u);
        EXPECT_EQ(m_pStitch->m_lod0.m_vecChildLoop.size(), n);
        uint32_t uiVertices = 0;
        for (const SFrameVertex& sRing : vecSpine)
        {
            ASSERT_EQ(sRing.m_nVertexCount, static_cast<int32_t>(n));
            EXPECT_EQ(sRing.m_nFirstVertex, static_cast<int32_t>(uiVertices));
            const SSkinVertex& sFirst = Band().m_pVertices[sRing.m_nFirstVertex];
            const SSkinVertex& sLast = Band().m_pVertices[sRing.m_nFirstVertex + sRing.m_nVertexCount - 1];
            EXPECT_EQ(sFirst.in_vTexCoords.x, 0.25f);
            EXPECT_EQ(sLast.in_vTexCoords.x, 1.25f);
            EXPECT_LT((sFirst.in_vPosition.GetXYZ() - sLast.in_vPosition.GetXYZ()).Length(), 1e-4f) << "closed ring";
            uiVertices += static_cast<uint32_t>(sRing.m_nVertexCount);
        }
        ASSERT_EQ(Band().m_uiNumVertices, uiVertices);
        // Every vertex lies on the tube (within its polygon) between the planes, the first ring on the loop; V
        // is the axial distance over the loop length (no texture: aspect 1).
        float fLoop = 0.0f;
        const std::vector<SSkinVertex>& vecLoop = m_pStitch->m_lod0.m_vecParentLoop;
        for (size_t i = 1; i < n; ++i)
            fLoop += (vecLoop[i].in_vPosition.GetXYZ() - vecLoop[i - 1].in_vPosition.GetXYZ()).Length();
        for (uint32_t i = 0; i < Band().m_uiNumVertices; ++i)
        {
            const OxaVec3 p = Band().m_pVertices[i].in_vPosition.GetXYZ();
            const float fRadius = std::hypot(p.x, p.y);
            EXPECT_GT(fRadius, 0.98f) << i;
            EXPECT_LE(fRadius, 1.0f + 1e-5f) << i;
            EXPECT_GE(p.z, -1e-5f);
            EXPECT_LE(p.z, 0.5f + 1e-5f);
            EXPECT_NEAR(Band().m_pVertices[i].in_vTexCoords.y, p.z / fLoop, 1e-4f) << i;
            if (i < n)
            {
                EXPECT_EQ(p, vecLoop[i].in_vPosition.GetXYZ());
            }
        }
        // Triangles between consecutive rings: count_A + count_B - 2 per pair.
        EXPECT_EQ(Band().m_uiNumIndices, 3u * (vecSpine.size() - 1) * (2 * n - 2));
        m_pStitch->m_vecSpine.resize(2);
        m_pStitch->m_vecSpine[1].m_vecPosition = m_pStitch->m_vAxisEnd;
        m_pStitch->m_vecSpine[1].m_fT = 1.0f;
    }
}

TEST_F(StitchParentBandTest, MissedRaysEmptyTheBandAndShortLoopsStop)
{
    // The top half of the tube gone above z = 0.3: the rays of the last ring find nothing. Each failing ray
    // leaves its pair; the band ends empty, with 77.
    CSkin& tube = Parent();
    for (uint32_t t = 0; t + 2 < tube.m_uiNumIndices; t += 3)
        if (tube.m_pVertices[tube.m_pIndices[t]].in_vPosition.z > 0.3f ||
            tube.m_pVertices[tube.m_pIndices[t + 1]].in_vPosition.z > 0.3f ||
            tube.m_pVertices[tube.m_pIndices[t + 2]].in_vPosition.z > 0.3f)
            tube.m_pIndices[t] = tube.m_pIndices[t + 1] = tube.m_pIndices[t + 2] = 0;
    SetInt(c_nPatchTestBandSegments, 1);
    m_pStitch->BuildBandFromParent(m_pStitch->m_lod0, 0);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Messages(), std::vector<int32_t>{77});
    const size_t n = m_pStitch->m_lod0.m_vecParentLoop.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ(m_pStitch->m_vecHintSegments.size(), 2 * n) << "one pair per failing ray of the last ring";
    EXPECT_EQ(Band().m_uiNumVertices, 0u);
    EXPECT_EQ(Band().m_uiNumIndices, 0u);
    for (size_t i = 0; i + 1 < m_pStitch->m_vecHintSegments.size(); i += 2)
        EXPECT_NEAR((m_pStitch->m_vecHintSegments[i + 1] - m_pStitch->m_vecHintSegments[i]).Length(), 5.0f, 1e-4f);

    // A parent without a surface to cut: invalid, no message; no parent skin to take from: the same.
    m_pStitch->SetStitchValid(true);
    m_pStitch->m_vecHintSegments.clear();
    m_parent.m_vecSkins.clear();
    m_pStitch->BuildBandFromParent(m_pStitch->m_lod0, 0);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(m_pStitch->m_vecHintSegments.empty());
}

TEST_F(StitchPatchGeometryTest, BonePassBuildsOncePerPlacement)
{
    // A Wrap stitch on a tube: the bone pass builds the patch once; a second pass changes nothing; a parent
    // skin built afresh (the stitch locked, not placed again) makes it cut again rather than double the surface.
    m_pStitch->m_matStitchFrame = OxaMatrix3();
    BuildStitchTestTube(Parent(), 1.0f, -1.15f, 1.85f, 13, 16);
    const uint32_t uiTriangles = Parent().m_uiNumIndices / 3;
    const auto countCollapsed = [&]() {
        uint32_t n = 0;
        for (uint32_t t = 0; t < uiTriangles; ++t)
            n += Collapsed(Parent(), t) ? 1 : 0;
        return n;
    };
    m_pStitch->m_bRecompute = true;
    m_pStitch->BuildBones(nullptr, false, 0.0f);
    EXPECT_FALSE(m_pStitch->m_bRecompute);
    const uint32_t uiTaken = countCollapsed();
    const uint32_t uiPatch = Patch().m_uiNumIndices;
    EXPECT_GT(uiTaken, 0u);
    EXPECT_GT(uiPatch, 0u);
    m_pStitch->BuildBones(nullptr, false, 0.0f);
    EXPECT_EQ(countCollapsed(), uiTaken);
    EXPECT_EQ(m_parent.m_vecRemovedCounts.size(), 1u);
    BuildStitchTestTube(Parent(), 1.0f, -1.15f, 1.85f, 13, 16);
    m_pStitch->BuildBones(nullptr, false, 0.0f);
    EXPECT_EQ(countCollapsed(), uiTaken);
    EXPECT_EQ(Patch().m_uiNumIndices, uiPatch);
    EXPECT_EQ(m_parent.m_vecRemovedCounts.size(), 2u);
    // Placed again on a parent that was not built again: the same surface, taken back and cut again.
    m_pStitch->m_bRecompute = true;
    m_pStitch->BuildBones(nullptr, false, 0.0f);
    EXPECT_EQ(countCollapsed(), uiTaken);
    EXPECT_EQ(Patch().m_uiNumIndices, uiPatch);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StitchPatchGeometryTest, LevelsOfDetail)
{
    EXPECT_EQ(m_pStitch->GetGeometryType(), 7);
    m_pStitch->AllocateLodRecords(1);
    EXPECT_EQ(m_pStitch->m_pLodGeometry, nullptr);
    EXPECT_EQ(m_pStitch->m_nLodGeometryCount, 0);
    m_pStitch->AllocateLodRecords(0);
    EXPECT_EQ(m_pStitch->m_pLodGeometry, nullptr);
    m_pStitch->AllocateLodRecords(4);
    ASSERT_EQ(m_pStitch->m_nLodGeometryCount, 3);
    SStitchLodGeometry* pRecords = m_pStitch->m_pLodGeometry;
    m_pStitch->AllocateLodRecords(4);
    EXPECT_EQ(m_pStitch->m_pLodGeometry, pRecords) << "kept while the count stays";

    // A Wrap stitch on a tube at four levels, dropped at level 2: level 1 keeps its geometry with every LOD
    // position at the stitch point, levels 2 and 3 are empty and flagged.
    m_parent.m_vecSkins.resize(4);
    for (int k = 0; k < 4; ++k)
        BuildStitchTestTube(Parent(k), 1.0f, -1.15f, 1.85f, 13, 16);
    m_pStitch->m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
    m_pStitch->BuildPatchGeometry(m_pStitch->m_lod0, 0, m_parent);
    const SVisibilityInfo sInfo;
    for (int k = 0; k < 4; ++k)
    {
        m_pStitch->ComputeLodGeometry(k, k >= 2, 0.0f, 0.0f, 0.0f, sInfo, false); // not its call
        m_pStitch->ComputeLodGeometry(k, k >= 2, 0.0f, 0.0f, 0.0f, sInfo, true);
    }
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_pStitch->m_lod0.m_bLodValid, 1);
    const SStitchLodGeometry& sLevel1 = m_pStitch->m_pLodGeometry[0];
    EXPECT_EQ(sLevel1.m_bLodValid, 1);
    ASSERT_GT(sLevel1.m_skinStolen.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < sLevel1.m_skinStolen.m_uiNumVertices; ++i)
        EXPECT_EQ(sLevel1.m_skinStolen.m_pVertices[i].in_vLodData.GetXYZ(), m_pStitch->m_vAxisStart);
    for (int k = 2; k < 4; ++k)
    {
        const SStitchLodGeometry& sLevel = m_pStitch->m_pLodGeometry[k - 1];
        EXPECT_EQ(sLevel.m_bLodValid, 0) << k;
        EXPECT_EQ(sLevel.m_skinStolen.m_uiNumVertices, 0u) << k;
    }
    const SSkinVertex& v0 = m_pStitch->m_lod0.m_skinStolen.m_pVertices[0];
    EXPECT_EQ(v0.in_vLodData.GetXYZ(), v0.in_vPosition.GetXYZ()) << "level 0 does not move";

    // Cut builds nothing below level 0; a level build that makes a valid stitch invalid reports 81.
    m_pStitch->m_eStyle = CStitchNode::eStyleCut;
    m_pStitch->ComputeLodGeometry(1, false, 0.0f, 0.0f, 0.0f, sInfo, true);
    EXPECT_EQ(m_pStitch->m_pLodGeometry[0].m_skinStolen.m_uiNumVertices, 0u);
    EXPECT_EQ(m_pStitch->m_pLodGeometry[0].m_bLodValid, 1);
    m_pStitch->m_eStyle = CStitchNode::eStyleWrap;
    m_parent.m_bStitchable = false;
    m_pStitch->ComputeLodGeometry(1, false, 0.0f, 0.0f, 0.0f, sInfo, true);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{79, 81}));
    // In place answers the call without the flag only.
    m_pStitch->m_bInPlace = true;
    m_pStitch->m_pLodGeometry[1].m_bLodValid = 1;
    m_pStitch->ComputeLodGeometry(2, true, 0.0f, 0.0f, 0.0f, sInfo, true);
    EXPECT_EQ(m_pStitch->m_pLodGeometry[1].m_bLodValid, 1);
    m_pStitch->ComputeLodGeometry(2, true, 0.0f, 0.0f, 0.0f, sInfo, false);
    EXPECT_EQ(m_pStitch->m_pLodGeometry[1].m_bLodValid, 0);
}
