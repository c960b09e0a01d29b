// The Bake mapping of a stitch's stolen patch into its child's texture space: U from the angle about the spine
// rings with the seam triangles duplicated, V and the blend weight along the rings, Repeat and Shift, the
// child's frames by ray and by snap, and what the mapping needs; then the bake frames re-expressed against the
// reference patch.
#include "RayTracingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float c_fBakeTestDegree = 0.017453292f;

// A point at radius r about the Z axis at angle fDegrees from +X (towards +Y), at height z.
OxaVec3 AroundZ(float r, float fDegrees, float z)
{
    return OxaVec3(r * std::cos(fDegrees * c_fBakeTestDegree), r * std::sin(fDegrees * c_fBakeTestDegree), z);
}

class StitchBakeTest : public ::testing::Test
{
    public: // the cases of a table set the fixture up
        StitchBakeTest()
        {
            InitMessageCollector(&m_generator.m_sMessageCollector);
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_stitch.SetStitchValid(true);
            // Rings one unit down the Z axis from the origin, every frame the identity: U turns about +Z from +X.
            m_stitch.m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), 1.0f, 3);
            for (SRegionSpinePoint& s : m_stitch.m_vecSpineRings)
                s.m_matFrame = OxaMatrix3();
            // The child: a tube of radius 0.5 up from z = 0.1, its frames at its base and one unit up, V 0.2 and
            // 0.7 there (V rises 0.5 a unit), its first ring the 32 vertices of the base.
            m_child.LinkTo(&m_stitch, true);
            BuildStitchTestTube(m_child.m_cRingSkin, 0.5f, 0.1f, 1.1f, 2, 32);
            m_child.m_fnLodGeometry = [](CScriptedNode& node, int nGroup, int nLod) -> CSkin* {
                return nGroup == 0 && nLod == 0 ? &node.m_cRingSkin : nullptr;
            };
            std::vector<SFrameVertex> vecFrames(2);
            vecFrames[0].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.1f);
            vecFrames[0].m_fV = 0.2f;
            vecFrames[0].m_nVertexCount = 32;
            vecFrames[1].m_vecPosition = OxaVec3(0.0f, 0.0f, 1.1f);
            vecFrames[1].m_fDistance = 1.0f;
            vecFrames[1].m_fV = 0.7f;
            m_child.m_mapRingLists[-1] = vecFrames;
        }

        ~StitchBakeTest() override { m_child.m_cRayCast.End(); }

        void SetFloat(int nRecord, float fValue) { m_stitch.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int nValue) { m_stitch.m_pPropertyValues[nRecord].nValue = nValue; }

        // The stolen patch of level 0: one triangle of three vertices of its own per entry.
        void SetPatch(const std::vector<std::vector<OxaVec3>>& vecTriangles)
        {
            std::vector<SSkinVertex> vecVertices;
            std::vector<uint32_t> vecIndices;
            for (const std::vector<OxaVec3>& vecCorners : vecTriangles)
                for (const OxaVec3& p : vecCorners)
                {
                    SSkinVertex v;
                    v.in_vPosition = OxaVec4(p, 1.0f);
                    v.in_vTexCoords = OxaVec4(0.125f * static_cast<float>(vecVertices.size()), 0.5f, 0.0f, 0.0f);
                    v.in_vLodData.w = -2.0f; // a cut mark the mapping resets
                    vecIndices.push_back(static_cast<uint32_t>(vecVertices.size()));
                    vecVertices.push_back(v);
                }
            SetGeometryVertices(m_stitch.m_lod0.m_skinStolen, vecVertices, vecIndices, nullptr);
        }

        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_generator.m_sMessageCollector); }

        const SSkinVertex& Mapped(uint32_t i) const { return m_stitch.m_skinBakeMapped.m_pVertices[i]; }

        CRayTracingSysApp m_sysApp; // the child's ray caster needs a device
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator;
        CStitchNode m_stitch;
        CScriptedNode m_child{"child"};
};
} // namespace

TEST_F(StitchBakeTest, UAroundTheRingsAndTheSeamTriangle)
{
    // About the identity ring frame a turn towards +Y reads U = 1 - angle / 360, one towards -Y U = angle / 360.
    // The first triangle spans U 0.1 (at -36 degrees), 0.9 (at +36) and 1/18 (at -20); the second does not.
    SetPatch({{AroundZ(1.0f, -36.0f, -0.5f), AroundZ(1.0f, 36.0f, -0.5f), AroundZ(1.0f, -20.0f, -0.5f)},
              {AroundZ(1.0f, -108.0f, -0.5f), AroundZ(1.0f, -120.0f, -0.5f), AroundZ(1.0f, -100.0f, -0.5f)}});
    SetInt(StitchProperty::eSnapBlendRepeat, 2);
    SetFloat(StitchProperty::eSnapBlendShift, 0.25f);
    m_stitch.BuildBakeMapping();
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(m_stitch.m_nChildMaterialId, 0) << "the child's answer for its segment code";

    const CSkin& mapped = m_stitch.m_skinBakeMapped;
    const CSkin& reference = m_stitch.m_skinBakeReference;
    ASSERT_EQ(mapped.m_uiNumVertices, 9u);
    ASSERT_EQ(reference.m_uiNumVertices, 9u);
    const std::vector<uint32_t> vecExpected = {0, 0, 0, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::vector<uint32_t>(mapped.m_pIndices, mapped.m_pIndices + mapped.m_uiNumIndices), vecExpected);
    EXPECT_EQ(std::vector<uint32_t>(reference.m_pIndices, reference.m_pIndices + reference.m_uiNumIndices), vecExpected);
    // U of the originals, then of the copies with the low corners a turn up; wind word 0 is U x 2 + 0.25.
    const std::vector<float> vecU = {0.1f, 0.9f, 1.0f / 18.0f, 0.3f, 1.0f / 3.0f, 100.0f / 360.0f, 1.1f, 0.9f, 19.0f / 18.0f};
    for (uint32_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Mapped(i).in_vTexCoords.x, vecU[i], 1e-5f);
        EXPECT_NEAR(Mapped(i).GetWind(0), vecU[i] * 2.0f + 0.25f, 1e-5f);
        // V continues the child's: 0.2 - 1 x 0.5 x 0.5; the blend weight 0.5 x (1 - 0.5) + 0.01.
        EXPECT_NEAR(Mapped(i).in_vTexCoords.y, -0.05f, 1e-6f);
        EXPECT_NEAR(Mapped(i).GetWind(1), 0.26f, 1e-6f);
        EXPECT_EQ(Mapped(i).in_vLodData.w, 1.0f);
        EXPECT_EQ(Mapped(i).in_vPosition.w, 1.0f);
        // The reference keeps the patch as it was; both keep the original texture coordinates beside it.
        const uint32_t uiOriginal = i < 6 ? i : i - 6;
        EXPECT_EQ(reference.m_pVertices[i].in_vTexCoords.x, 0.125f * static_cast<float>(uiOriginal));
        EXPECT_EQ(reference.m_pVertices[i].in_vPosition, Mapped(i).in_vPosition);
        const SSkinVertexData& sData = mapped.m_pVertexData[i];
        EXPECT_EQ(sData.vecAux0, OxaVec2(0.125f * static_cast<float>(uiOriginal), 0.5f));
        EXPECT_EQ(sData.vecAux2, sData.vecAux0);
        EXPECT_EQ(sData.afNodeValues0[0], 1.0f);
    }
    EXPECT_NEAR(Mapped(3).GetWind(0), 0.85f, 1e-6f) << "U 0.3 repeated twice and shifted by a quarter";
    // The node's bounds are the patch's box.
    const OxaBox& box = m_stitch.GetBoundingBox();
    EXPECT_NEAR(box.m_vecMax.x, std::cos(20.0f * c_fBakeTestDegree), 1e-6f);
    EXPECT_NEAR(box.m_vecMin.y, std::sin(-100.0f * c_fBakeTestDegree), 1e-6f);
    EXPECT_EQ(box.m_vecMin.z, -0.5f);

    // The child's first U moves every U; wind word 0 is the U before it.
    m_child.m_cRingSkin.m_pVertices[0].in_vTexCoords.x = 0.25f;
    m_stitch.BuildBakeMapping();
    EXPECT_NEAR(Mapped(3).in_vTexCoords.x, 0.55f, 1e-6f);
    EXPECT_NEAR(Mapped(3).GetWind(0), 0.85f, 1e-6f);
}

TEST_F(StitchBakeTest, BlendWeightAlongTheRings)
{
    // Half-way down the rings s = 0.5; a unit past their end s = 2; half a unit before their start s = -0.5.
    SetPatch({{AroundZ(1.0f, -108.0f, -0.5f), AroundZ(1.0f, -108.0f, -2.0f), AroundZ(1.0f, -108.0f, 0.5f)}});
    struct SCase
    {
            float fStretch;
            float afWeights[3];
            float afV[3];
    };
    for (const SCase& s : {SCase{1.0f, {0.01f, 0.01f, 0.01f}, {-0.05f, -0.8f, 0.45f}},
                           SCase{0.0f, {0.51f, 0.95f, -0.49f}, {-0.05f, -0.8f, 0.45f}}})
    {
        SCOPED_TRACE(s.fStretch);
        SetFloat(StitchProperty::eSnapBlendStretch, s.fStretch);
        m_stitch.BuildBakeMapping();
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(Mapped(i).GetWind(1), s.afWeights[i], 1e-6f) << i;
            EXPECT_NEAR(Mapped(i).in_vTexCoords.y, s.afV[i], 1e-6f) << i;
        }
    }
}

TEST_F(StitchBakeTest, FramesFromTheChildByRayAndBySnap)
{
    // Vertex 0 at -144 degrees (U 0.4): the ray from just above the child's base at 144 degrees meets the
    // child's wall where its normal is (cos 144, sin 144, 0), which the ring frame's half turn about X and the
    // child's identity frame bring to (cos 144, -sin 144, 0), its tangent likewise.
    // Vertex 1 sits on vertex 16 of the child's first ring (180 degrees, U 0.5), vertex 2 on vertex 8 (90
    // degrees, U 0.75 against the child's 0.25): only a child vertex within the loop tolerance on each axis
    // whose U differs by less than 0.1 hands its frame over.
    const CSkin& child = m_child.m_cRingSkin;
    const OxaVec3 vecTangent(0.8f, 0.0f, -0.6f), vecBinormal(0.0f, 1.0f, 0.0f), vecNormal(0.6f, 0.0f, 0.8f);
    for (uint32_t j : {8u, 16u}) // frames no ray hit gives
    {
        SSkinVertex& v = child.m_pVertices[j];
        v.in_vTangent = vecTangent;
        v.in_vBinormal = OxaVec4(vecBinormal, 0.0f);
        v.in_vNormal = OxaVec4(vecNormal, 0.0f);
    }
    // With the tolerance 0.1 the ring's neighbours 15 and 17 (0.098 apart) coincide too, and the last wins.
    struct SCase
    {
            float fChildU;
            OxaVec3 vecOffset;
            float fTolerance;
            int nDonor; // the child vertex whose frame vertex 1 takes; -1 the ray's
    };
    for (const SCase& s : {SCase{0.5f, {}, 0.05f, 16}, SCase{0.55f, {0.02f, -0.02f, 0.02f}, 0.05f, 16},
                           SCase{0.6f, {}, 0.05f, -1}, SCase{0.5f, {0.01f, 0.0f, 0.0f}, 0.0f, -1},
                           SCase{0.5f, {}, 0.0f, 16}, SCase{0.5f, {}, 0.1f, 17}})
    {
        SCOPED_TRACE(testing::Message() << "child U " << s.fChildU << ", tolerance " << s.fTolerance);
        child.m_pVertices[16].in_vTexCoords.x = s.fChildU;
        m_stitch.m_fLoopTolerance = s.fTolerance;
        SetPatch({{AroundZ(1.0f, -144.0f, -0.5f), child.m_pVertices[16].in_vPosition.GetXYZ() + s.vecOffset,
                   child.m_pVertices[8].in_vPosition.GetXYZ()}});
        m_stitch.BuildBakeMapping();
        ASSERT_EQ(m_stitch.m_skinBakeMapped.m_uiNumVertices, 3u);
        const float c = std::cos(144.0f * c_fBakeTestDegree), sn = std::sin(144.0f * c_fBakeTestDegree);
        EXPECT_LT((Mapped(0).in_vNormal.GetXYZ().Normalized() - OxaVec3(c, -sn, 0.0f)).Length(), 0.02f);
        EXPECT_LT((Mapped(0).in_vTangent.Normalized() - OxaVec3(-sn, -c, 0.0f)).Length(), 0.02f);
        EXPECT_LT((Mapped(0).in_vBinormal.GetXYZ().Normalized() - OxaVec3(0.0f, 0.0f, -1.0f)).Length(), 0.02f);
        const auto hasFrameOf = [&](uint32_t i, uint32_t j) {
            return Mapped(i).in_vNormal.GetXYZ() == child.m_pVertices[j].in_vNormal.GetXYZ() &&
                   Mapped(i).in_vTangent == child.m_pVertices[j].in_vTangent &&
                   Mapped(i).in_vBinormal.GetXYZ() == child.m_pVertices[j].in_vBinormal.GetXYZ();
        };
        for (uint32_t j : {15u, 16u, 17u})
            EXPECT_EQ(hasFrameOf(1, j), static_cast<int>(j) == s.nDonor) << j;
        EXPECT_FALSE(hasFrameOf(2, 8)) << "a U too far apart";
    }
}

TEST_F(StitchBakeTest, WhatTheMappingNeeds)
{
    SetPatch({{AroundZ(1.0f, -108.0f, -0.5f), AroundZ(1.0f, -120.0f, -0.5f), AroundZ(1.0f, -100.0f, -0.5f)}});
    m_stitch.BuildBakeMapping();
    ASSERT_EQ(m_stitch.m_skinBakeMapped.m_uiNumVertices, 3u);
    const OxaVec4 vecFirst = Mapped(0).in_vTexCoords;
    SetPatch({{AroundZ(1.0f, 0.0f, 0.0f), AroundZ(1.0f, 1.0f, 0.0f), AroundZ(1.0f, 2.0f, 0.0f)},
              {AroundZ(1.0f, 3.0f, 0.0f), AroundZ(1.0f, 4.0f, 0.0f), AroundZ(1.0f, 5.0f, 0.0f)}});
    // Without a child with two frames apart along its spine (and a skin), or while the stitch is invalid, the
    // working skins keep what they hold and nothing is said.
    struct SCase
    {
            const char* szName;
            std::function<void(StitchBakeTest&)> fnSetUp;
    };
    for (const SCase& sCase : {SCase{"no child", [](StitchBakeTest& t) { t.m_child.LinkTo(nullptr, true); }},
                               SCase{"one frame", [](StitchBakeTest& t) { t.m_child.m_mapRingLists[-1].resize(1); }},
                               SCase{"no frames", [](StitchBakeTest& t) { t.m_child.m_mapRingLists.clear(); }},
                               SCase{"a second frame at distance 0",
                                     [](StitchBakeTest& t) { t.m_child.m_mapRingLists[-1][1].m_fDistance = 0.0f; }},
                               SCase{"an invalid stitch", [](StitchBakeTest& t) { t.m_stitch.SetStitchValid(false); }}})
    {
        SCOPED_TRACE(sCase.szName);
        const std::vector<SFrameVertex> vecFrames = m_child.m_mapRingLists[-1];
        sCase.fnSetUp(*this);
        m_stitch.BuildBakeMapping();
        EXPECT_EQ(m_stitch.m_skinBakeMapped.m_uiNumVertices, 3u);
        EXPECT_EQ(Mapped(0).in_vTexCoords, vecFirst);
        EXPECT_TRUE(Messages().empty());
        m_child.LinkTo(&m_stitch, true);
        m_child.m_mapRingLists[-1] = vecFrames;
        m_stitch.SetStitchValid(true);
    }

    // A first ring larger than the child's skin reads the vertices there are; child U bounds more than 1 apart
    // are reported and the mapping goes on.
    m_child.m_mapRingLists[-1][0].m_nVertexCount = 100000;
    m_child.m_cRingSkin.m_pVertexData[0].vecAux1 = OxaVec2(-0.25f, 0.9f);
    m_stitch.BuildBakeMapping();
    EXPECT_EQ(Messages(), std::vector<int32_t>{80});
    EXPECT_EQ(m_stitch.m_skinBakeMapped.m_uiNumVertices, 6u);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    m_child.m_cRingSkin.m_pVertexData[0].vecAux1 = OxaVec2(0.0f, 1.0f);
    m_stitch.BuildBakeMapping();
    EXPECT_TRUE(Messages().empty());

    // A vertex that is not a number gives no U: the stitch becomes invalid.
    SetPatch({{OxaVec3(std::nanf(""), 0.0f, -0.5f), AroundZ(1.0f, 1.0f, -0.5f), AroundZ(1.0f, 2.0f, -0.5f)}});
    m_stitch.BuildBakeMapping();
    EXPECT_FALSE(m_stitch.m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StitchBakeTest, BakeFramesAgainstTheReference)
{
    // Rows tangent, binormal, normal: D of the mapped vertex, M of the reference vertex; the new frame is the
    // columns of D M^-1, each normalised.
    struct SFrame
    {
            OxaVec3 t, b, n;
    };
    OxaMatrix3 matTurn;
    matTurn.RotateAboutAxis(OxaVec3(1.0f, 2.0f, 3.0f).Normalized(), 40.0f);
    OxaMatrix3 matOther;
    matOther.RotateAboutAxis(OxaVec3(-2.0f, 0.5f, 1.0f).Normalized(), 75.0f);
    const SFrame sTurn{matTurn.GetColumn(0), matTurn.GetColumn(1), matTurn.GetColumn(2)};
    const SFrame sOther{matOther.GetColumn(0), matOther.GetColumn(1), matOther.GetColumn(2)};
    const SFrame sIdentity{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    struct SCase
    {
            const char* szName;
            SFrame sMapped, sReference, sExpected;
    };
    // Orthonormal frames: each new axis is the reference's axis expressed in the vertex's own frame.
    const auto expressed = [](const SFrame& d, const SFrame& m) {
        return SFrame{{Dot(d.t, m.t), Dot(d.b, m.t), Dot(d.n, m.t)},
                      {Dot(d.t, m.b), Dot(d.b, m.b), Dot(d.n, m.b)},
                      {Dot(d.t, m.n), Dot(d.b, m.n), Dot(d.n, m.n)}};
    };
    const float r = std::sqrt(0.5f);
    const std::vector<SCase> vecCases = {
        {"a copy of itself", sTurn, sTurn, sIdentity},
        {"two turned frames", sTurn, sOther, expressed(sTurn, sOther)},
        {"a sheared reference", sIdentity, {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {{r, -r, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}},
        {"a reference with two equal rows", sTurn, {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, sTurn},
        {"a reference with a zero row", sTurn, {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, sTurn},
    };
    std::vector<SSkinVertex> vecMapped, vecReference;
    std::vector<uint32_t> vecIndices;
    const auto vertexWith = [](const SFrame& f, float x) {
        SSkinVertex v;
        v.in_vPosition = OxaVec4(x, 0.0f, 0.0f, 1.0f);
        v.in_vTangent = f.t;
        v.in_vBinormal = OxaVec4(f.b, 0.25f);
        v.in_vNormal = OxaVec4(f.n, 0.5f);
        return v;
    };
    for (size_t i = 0; i < vecCases.size(); ++i)
    {
        vecMapped.push_back(vertexWith(vecCases[i].sMapped, static_cast<float>(i)));
        vecReference.push_back(vertexWith(vecCases[i].sReference, static_cast<float>(i)));
        vecIndices.push_back(static_cast<uint32_t>(i));
    }
    vecIndices.push_back(0);
    SetGeometryVertices(m_stitch.m_skinBakeMapped, vecMapped, vecIndices, nullptr);
    SetGeometryVertices(m_stitch.m_skinBakeReference, vecReference, vecIndices, nullptr);
    m_stitch.ComputeBakeFrames();
    const CSkin& baked = m_stitch.m_skinBaked;
    ASSERT_EQ(baked.m_uiNumVertices, vecCases.size());
    ASSERT_EQ(baked.m_uiNumIndices, vecIndices.size());
    for (size_t i = 0; i < vecCases.size(); ++i)
    {
        SCOPED_TRACE(vecCases[i].szName);
        const SSkinVertex& v = baked.m_pVertices[i];
        const SFrame& e = vecCases[i].sExpected;
        EXPECT_LT((v.in_vTangent - e.t).Length(), 1e-5f);
        EXPECT_LT((v.in_vBinormal.GetXYZ() - e.b).Length(), 1e-5f);
        EXPECT_LT((v.in_vNormal.GetXYZ() - e.n).Length(), 1e-5f);
        EXPECT_EQ(v.in_vBinormal.w, 0.25f);
        EXPECT_EQ(v.in_vNormal.w, 0.5f);
        EXPECT_EQ(v.in_vPosition, m_stitch.m_skinBakeMapped.m_pVertices[i].in_vPosition);
    }
    // The mapped skin itself is left as it was.
    EXPECT_EQ(m_stitch.m_skinBakeMapped.m_pVertices[0].in_vTangent, sTurn.t);
}
