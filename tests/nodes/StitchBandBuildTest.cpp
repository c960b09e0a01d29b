// The Band build of a stitch on tube fixtures: a parent tube of radius 1 along Z that the stitch opens at
// z = 0, a child tube of radius 0.5 along the same axis that it cuts at z = 0.5, and the band between the two
// loops. The ray casts of the rings with the Overlap curve, the pinch and the new maps, the misses; the failure
// chain of the build and its clearance test; the texture-blend shell with its seam cases, opacity and wind
// words.
#include "MeshChecker.h"
#include "NodeTreeFixture.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchBandGeometry.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/SkinPositionMap.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ios>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float c_fBuildTestTurn = 6.2831855f;
constexpr int c_nBuildTestSegments = 33;
constexpr int c_nBuildTestPinchLow = 31;
constexpr int c_nBuildTestOverlap = 44;
constexpr int c_nBuildTestUShift = 62;
constexpr int c_nBuildTestVScale = 63;
constexpr int c_nBuildTestOpacityEnable = 9;
constexpr int c_nBuildTestStretch = 53;
constexpr int c_nBuildTestShift = 54;
constexpr int c_nBuildTestRepeat = 55;

float Radial(const OxaVec4& p)
{
    return std::hypot(p.x, p.y);
}

// The fraction of a turn about +Z from +X, in (0, 1] as the stitch's wrapped angle counts it.
float TurnAboutZ(const OxaVec3& p)
{
    float f = std::atan2(p.y, p.x) / c_fBuildTestTurn;
    if (f <= 0.0f)
        f += 1.0f;
    return f;
}

// The band's edges by welded position (texture-seam copies count as one), triangles collapsed to (0, 0, 0)
// left out: every edge in exactly two triangles, but for the edges whose both ends lie on one of the loops
// (fnOnLoop), which are in exactly one; no triangle of zero area.
::testing::AssertionResult IsManifoldBetweenLoops(const CSkin& band,
                                                  const std::function<bool(const OxaVec3&)>& fnOnLoop)
{
    CWeldMap mapWeld;
    std::map<std::pair<int32_t, int32_t>, int> mapEdges;
    const auto id = [&mapWeld](const OxaVec3& p) {
        return mapWeld.emplace(p, static_cast<int32_t>(mapWeld.size())).first->second;
    };
    for (uint32_t k = 0; k + 2 < band.m_uiNumIndices; k += 3)
    {
        const uint32_t* t = band.m_pIndices + k;
        if (t[0] == 0 && t[1] == 0 && t[2] == 0)
            continue;
        const OxaVec3 p[3] = {band.m_pVertices[t[0]].in_vPosition.GetXYZ(),
                              band.m_pVertices[t[1]].in_vPosition.GetXYZ(),
                              band.m_pVertices[t[2]].in_vPosition.GetXYZ()};
        if (Cross(p[1] - p[0], p[2] - p[0]).Length() <= 1e-9f)
            return ::testing::AssertionFailure() << "triangle at " << k << " has no area";
        for (int c = 0; c < 3; ++c)
        {
            const int32_t a = id(p[c]);
            const int32_t b = id(p[(c + 1) % 3]);
            ++mapEdges[{std::min(a, b), std::max(a, b)}];
        }
    }
    std::vector<OxaVec3> vecById(mapWeld.size());
    for (const auto& [p, n] : mapWeld)
        vecById[static_cast<size_t>(n)] = p;
    for (const auto& [edge, nCount] : mapEdges)
    {
        const bool bBoundary =
            fnOnLoop(vecById[static_cast<size_t>(edge.first)]) && fnOnLoop(vecById[static_cast<size_t>(edge.second)]);
        if (nCount != (bBoundary ? 1 : 2))
            return ::testing::AssertionFailure() << "edge " << edge.first << "-" << edge.second << " in " << nCount
                                                 << " triangles" << (bBoundary ? " on a loop" : "");
    }
    return ::testing::AssertionSuccess();
}

// A node edit of the record whose own profile curve is the constant fValue.
void SetConstantCurveEdit(CStitchNode& stitch, int nRecord, float fValue)
{
    SNodeEdit sEdit;
    sEdit.pProfile = new OxaBezierSpline();
    sEdit.pProfile->AddControlPoint(OxaVec2(0.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    sEdit.pProfile->AddControlPoint(OxaVec2(1.0f, fValue), OxaVec2(1.0f, 0.0f), 0.3f);
    stitch.m_aEdits.push_back(sEdit);
    stitch.m_pPropertyValues[nRecord].nEditIndex = static_cast<int16_t>(stitch.m_aEdits.size() - 1);
}

// The stitch opens a parent tube (radius 1, rings at z = -1.3, -0.3, 0.7, 1.7, 16 around) at its blend plane
// z = 0 and cuts a child tube (radius 0.5, rings at z = -0.8, 0.2, 1.2, 2.2, 12 around) at its clip plane
// z = 0.5, as placement would leave it: P0 at the origin, P1 at (0, 0, 0.5), the identity frame, radii 1.
class StitchBandBuildTest : public NodeTreeTest
{
    protected:
        StitchBandBuildTest()
        {
            CGenerator* pParents = AddChildGenerator("Parents").m_pGenerator;
            m_pParent = new CStitchParent;
            m_pParent->SetGenerator(pParents);
            pParents->AddNode(m_pParent);
            m_pRoot->AddChild(m_pParent);
            m_pGenerator = AddGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pStitch = AddDefaultStitch(m_pGenerator, m_pParent);
            CGenerator* pChildren = AddGenerator("Children").m_pGenerator;
            m_pChild = new CStitchParent;
            m_pChild->SetGenerator(pChildren);
            pChildren->AddNode(m_pChild);
            m_pStitch->AddChild(m_pChild);
            SetFloat(StitchProperty::eBlendHeight, 0.5f);
        }

        void SetFloat(int nRecord, float fValue) { m_pStitch->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int nValue) { m_pStitch->m_pPropertyValues[nRecord].nValue = nValue; }

        // Placement's state and fresh neighbour skins for the levels.
        void Reset(int nLevels = 1) { PlaceBandOnTestTubes(*m_pStitch, *m_pParent, *m_pChild, nLevels, 16, 12, 4); }

        void Build(int nLod = 0)
        {
            SStitchLodGeometry* pRecord = &m_pStitch->m_lod0;
            if (nLod > 0)
            {
                m_vecLevels.assign(static_cast<size_t>(nLod), SStitchLodGeometry());
                pRecord = &m_vecLevels.back();
            }
            m_pStitch->BuildBandGeometry(*pRecord, nLod);
        }

        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_pGenerator->m_sMessageCollector); }
        const CSkin& Band() const { return m_pStitch->m_lod0.m_skinBand; }
        const SFrameVertex& Ring(size_t i) const { return m_pStitch->m_vecSpine[i]; }
        const SSkinVertex& RingVertex(size_t i, int j) const { return Band().m_pVertices[Ring(i).m_nFirstVertex + j]; }

        CGenerator* m_pGenerator = nullptr;
        CStitchParent* m_pParent = nullptr;
        CStitchNode* m_pStitch = nullptr;
        CStitchParent* m_pChild = nullptr;
        std::vector<SStitchLodGeometry> m_vecLevels;
};
} // namespace

TEST_F(StitchBandBuildTest, BandRunsFromTheParentLoopToTheChildLoop)
{
    SetInt(c_nBuildTestSegments, 4);
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    const SStitchLodGeometry& r = m_pStitch->m_lod0;
    // Closed loops (the first vertex repeated last): the cut crosses two edges of every quad round each tube.
    ASSERT_EQ(r.m_vecParentLoop.size(), 33u);
    ASSERT_EQ(r.m_vecChildLoop.size(), 25u);
    ASSERT_EQ(m_pStitch->m_vecSpine.size(), 5u);
    for (int j = 0; j < 33; ++j)
        EXPECT_EQ(RingVertex(0, j).in_vPosition.GetXYZ(),
                  r.m_vecParentLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ());
    for (int j = 0; j < 25; ++j)
        EXPECT_EQ(RingVertex(4, j).in_vPosition.GetXYZ(),
                  r.m_vecChildLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ());
    for (const SSkinVertex& v : r.m_vecParentLoop)
    {
        EXPECT_NEAR(v.in_vPosition.z, 0.0f, 1e-6f);
        EXPECT_GT(Radial(v.in_vPosition), 0.98f);
    }
    for (const SSkinVertex& v : r.m_vecChildLoop)
    {
        EXPECT_NEAR(v.in_vPosition.z, 0.5f, 1e-6f);
        EXPECT_NEAR(Radial(v.in_vPosition), 0.5f, 0.02f);
    }
    // With the Overlap curve at 0 the inner rings lie on the parent's surface, rising along the band.
    for (size_t i = 1; i < 4; ++i)
        for (int j = 0; j < Ring(i).m_nVertexCount; ++j)
        {
            const SSkinVertex& v = RingVertex(i, j);
            EXPECT_GT(Radial(v.in_vPosition), 0.98f) << i << " " << j;
            EXPECT_LE(Radial(v.in_vPosition), 1.0f + 1e-5f);
            EXPECT_NEAR(v.in_vPosition.z, Ring(i).m_vecPosition.z, 0.02f);
        }
    EXPECT_FLOAT_EQ(m_pStitch->m_fTextureAspect, 0.5f / (3.14159265f * 2.0f));

    CMeshChecker band(Band());
    EXPECT_TRUE(band.IndicesInRange());
    EXPECT_TRUE(band.AllFinite());
    EXPECT_TRUE(band.NormalsUnit());
    EXPECT_GT(band.GetTriangleCount(), 0u);
    EXPECT_TRUE(band.FaceNormalsAgree());
    EXPECT_TRUE(IsManifoldBetweenLoops(
        Band(), [](const OxaVec3& p) { return std::fabs(p.z) < 1e-6f || std::fabs(p.z - 0.5f) < 1e-6f; }));
    for (const CSkin* pSkin : {&r.m_skinBand, &r.m_skinStolen, &r.m_skinChild})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            ASSERT_EQ(pSkin->m_pVertices[i].in_vLodData.w, 1.0f);

    // The child's 48 triangles below the clip plane went into the stitch and the child was told so.
    EXPECT_EQ(m_pChild->m_vecRemovedCounts, (std::vector<int>{48}));
    const CSkin& child = m_pChild->m_vecSkins[0];
    int nCollapsed = 0;
    for (uint32_t k = 0; k < child.m_uiNumIndices; k += 3)
        nCollapsed += child.m_pIndices[k] == 0 && child.m_pIndices[k + 1] == 0 && child.m_pIndices[k + 2] == 0;
    EXPECT_EQ(nCollapsed, 48);

    // The shell sits on the cylinder of 1.17 x R about the axis.
    ASSERT_GT(m_pStitch->m_skinBlendProjection.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < m_pStitch->m_skinBlendProjection.m_uiNumVertices; ++i)
        ASSERT_NEAR(Radial(m_pStitch->m_skinBlendProjection.m_pVertices[i].in_vPosition), 1.17f, 1e-4f);
    EXPECT_GT(m_pStitch->m_skinBlendSource.m_uiNumVertices, 0u);
}

TEST_F(StitchBandBuildTest, OverlapOnePutsTheInnerRingsOnTheChild)
{
    SetInt(c_nBuildTestSegments, 3);
    SetConstantCurveEdit(*m_pStitch, c_nBuildTestOverlap, 1.0f);
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    ASSERT_EQ(m_pStitch->m_vecSpine.size(), 4u);
    for (size_t i = 1; i < 3; ++i)
        for (int j = 0; j < Ring(i).m_nVertexCount; ++j)
        {
            const float r = Radial(RingVertex(i, j).in_vPosition);
            EXPECT_GT(r, 0.5f * std::cos(c_fBuildTestTurn / 24.0f) - 1e-5f) << i << " " << j;
            EXPECT_LE(r, 0.5f + 1e-5f);
        }
}

TEST_F(StitchBandBuildTest, PinchVLowMovesTheFirstRingOnlyAndNewMapsFollowTheAxis)
{
    SetInt(c_nBuildTestSegments, 3);
    Reset();
    Build();
    const CSkin before = Band();
    SetFloat(c_nBuildTestPinchLow, 50.0f);
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    ASSERT_EQ(Band().m_uiNumVertices, before.m_uiNumVertices);
    const auto nFirst = static_cast<uint32_t>(Ring(0).m_nVertexCount);
    const auto nRingVertices = static_cast<uint32_t>(Ring(3).m_nFirstVertex + Ring(3).m_nVertexCount);
    for (uint32_t k = 0; k < nRingVertices; ++k) // the seam copies after them follow their corners
    {
        const float dv = Band().m_pVertices[k].in_vTexCoords.y - before.m_pVertices[k].in_vTexCoords.y;
        EXPECT_NEAR(dv, k < nFirst ? 0.5f : 0.0f, 1e-6f) << k;
        EXPECT_EQ(Band().m_pVertices[k].in_vTexCoords.x, before.m_pVertices[k].in_vTexCoords.x);
    }
    // The ring vertices take the child region's U about the axis and V along it from their hits.
    for (uint32_t k = 0; k < Band().m_uiNumVertices; ++k)
        EXPECT_TRUE(std::isfinite(before.m_pVertices[k].in_vTexCoords.x));

    // "Use existing maps": U about the band's own axis plus the shift, V its height over one turn of the
    // radius (no material: aspect 1) times the scale; the pinch is gone.
    SetInt(StitchProperty::eBandUvStyle, 1);
    SetFloat(c_nBuildTestUShift, 0.25f);
    SetFloat(c_nBuildTestVScale, 2.0f);
    m_pStitch->m_fMaxBandV = 0.0f;
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    float fMaxV = 0.0f;
    const uint32_t uiRings = static_cast<uint32_t>(Ring(3).m_nFirstVertex + Ring(3).m_nVertexCount);
    for (uint32_t k = 0; k < uiRings; ++k)
    {
        const SSkinVertex& v = Band().m_pVertices[k];
        const float fV = v.in_vPosition.z / c_fBuildTestTurn * 2.0f;
        EXPECT_NEAR(v.in_vTexCoords.y, fV, 1e-5f) << k;
        EXPECT_NEAR(v.in_vTexCoords.x, TurnAboutZ(v.in_vPosition.GetXYZ()) + 0.25f, 1e-4f) << k;
        fMaxV = std::max(fMaxV, fV);
    }
    EXPECT_NEAR(m_pStitch->m_fMaxBandV, fMaxV, 1e-6f);
    EXPECT_NEAR(m_pStitch->m_fMaxBandV, 0.5f / c_fBuildTestTurn * 2.0f, 1e-5f);
}

TEST_F(StitchBandBuildTest, APinchThatIsNotANumberLeavesTheStitchInvalidWithNoTriangles)
{
    // The pinch moves only V of the first ring: a NaN there must not stay in a valid band.
    SetInt(c_nBuildTestSegments, 3);
    SetFloat(c_nBuildTestPinchLow, std::numeric_limits<float>::quiet_NaN());
    Reset();
    Build();
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Band().m_uiNumIndices, 0u);
}

TEST_F(StitchBandBuildTest, RayMissesReportTheSideThatMissedAndEmptyTheBand)
{
    SetInt(c_nBuildTestSegments, 3);
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    Messages();
    const auto uiVertices = static_cast<uint32_t>(Ring(3).m_nFirstVertex + Ring(3).m_nVertexCount);
    const CSkin childRegion = m_pStitch->m_skinChildRegion;
    const CSkin parentRegion = m_pStitch->m_skinParentRegion;

    // No child region: all ten casts of the first ray miss, recorded from the origin moved by the tenth offset.
    m_pStitch->m_skinChildRegion = CSkin();
    m_pStitch->m_vecHintSegments.clear();
    m_pStitch->CastBandRings(m_pStitch->m_lod0);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{78}));
    EXPECT_EQ(Band().m_uiNumVertices, 0u);
    EXPECT_EQ(Band().m_uiNumIndices, 0u);
    EXPECT_EQ(Band().m_uiNumVerticesBuilt, uiVertices);
    ASSERT_EQ(m_pStitch->m_vecHintSegments.size(), 2u);
    const OxaVec3 vecOrigin = OxaVec3(0.0f, 0.0f, 0.0001f) +
                              OxaVec3(kBandRayJitter[9][0], kBandRayJitter[9][1], kBandRayJitter[9][2]) * 0.001f;
    const OxaVec3 vecAim = m_pStitch->m_lod0.m_vecParentLoop[0].in_vPosition.GetXYZ().Normalized();
    EXPECT_NEAR((m_pStitch->m_vecHintSegments[0] - vecOrigin).Length(), 0.0f, 1e-7f);
    EXPECT_NEAR((m_pStitch->m_vecHintSegments[1] - (vecOrigin + vecAim * 5.0f)).Length(), 0.0f, 1e-5f);

    // No parent region: the child side hits, the parent side misses.
    m_pStitch->SetStitchValid(true);
    m_pStitch->m_skinChildRegion = childRegion;
    m_pStitch->m_skinParentRegion = CSkin();
    m_pStitch->m_vecHintSegments.clear();
    m_pStitch->CastBandRings(m_pStitch->m_lod0);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{77}));
    EXPECT_EQ(Band().m_uiNumVertices, 0u);
    EXPECT_EQ(m_pStitch->m_vecHintSegments.size(), 2u);

    // Both regions back: the same band as before.
    m_pStitch->SetStitchValid(true);
    m_pStitch->m_skinParentRegion = parentRegion;
    m_pStitch->CastBandRings(m_pStitch->m_lod0);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(Band().m_uiNumVertices, uiVertices);
}

TEST_F(StitchBandBuildTest, RaysThatJustMissAreRetriedFromJitteredOrigins)
{
    // Rings of 8 (closed, 9 entries) round the parent at z = 0 and the child at z = 0.5; a two-record spine. The
    // first ring's rays start 0.0001 above P0: a region that begins 0.0002 up misses them, and the first jittered
    // origin (0.000885 higher) meets it.
    Reset();
    SStitchLodGeometry& r = m_pStitch->m_lod0;
    for (int j = 0; j <= 8; ++j)
    {
        const float a = c_fBuildTestTurn * static_cast<float>(j % 8) / 8.0f;
        SSkinVertex v;
        v.in_vPosition = OxaVec4(std::cos(a), std::sin(a), 0.0f, 1.0f);
        r.m_vecParentLoop.push_back(v);
        v.in_vPosition = OxaVec4(0.5f * std::cos(a), 0.5f * std::sin(a), 0.5f, 1.0f);
        r.m_vecChildLoop.push_back(v);
    }
    m_pStitch->m_vecSpine[0].m_nVertexCount = 9;
    m_pStitch->m_vecSpine[1].m_nVertexCount = 9;
    for (const bool bChildSide : {true, false})
    {
        SCOPED_TRACE(bChildSide ? "child side" : "parent side");
        m_pStitch->SetStitchValid(true);
        BuildStitchTestTube(m_pStitch->m_skinChildRegion, 0.5f, bChildSide ? 0.0002f : -1.0f, 1.0f, 2, 16);
        BuildStitchTestTube(m_pStitch->m_skinParentRegion, 1.0f, bChildSide ? -1.0f : 0.0002f, 1.0f, 2, 16);
        m_pStitch->CastBandRings(r);
        EXPECT_TRUE(m_pStitch->m_bStitchValid);
        EXPECT_TRUE(Messages().empty());
        ASSERT_EQ(Band().m_uiNumVertices, 18u);
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(RingVertex(0, j).in_vPosition.GetXYZ(),
                      r.m_vecParentLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ());
    }
}

TEST_F(StitchBandBuildTest, InnerRingsAimBetweenTheLoopEndsByTheirParameter)
{
    // Open loops of 8 round the parent at z = 0 and the child at z = 0.5, the child's turned 40 degrees on, so
    // the two loops' directions from the axis differ; four records: the loops' rings, a ring of one at t = 0.25
    // (aimed at both loops' last points) and a ring of two at t = 0.75 (first and last points). Each inner
    // vertex lies on the parent's region (Overlap 0) along normalise(a + (b - a) t), a from P0 towards the
    // parent loop's point and b from P1 towards the child loop's. The regions have colours of their own: the
    // first ring takes the parent's (Overlap at its t), the last the child's.
    Reset();
    SStitchLodGeometry& r = m_pStitch->m_lod0;
    const float fTurn = 40.0f / 360.0f;
    for (int j = 0; j < 8; ++j)
    {
        const float a = c_fBuildTestTurn * static_cast<float>(j) / 9.0f;
        const float b = a + c_fBuildTestTurn * fTurn;
        SSkinVertex v;
        v.in_vPosition = OxaVec4(std::cos(a), std::sin(a), 0.0f, 1.0f);
        r.m_vecParentLoop.push_back(v);
        v.in_vPosition = OxaVec4(0.5f * std::cos(b), 0.5f * std::sin(b), 0.5f, 1.0f);
        r.m_vecChildLoop.push_back(v);
    }
    std::vector<SFrameVertex>& vecSpine = m_pStitch->m_vecSpine;
    vecSpine.assign(4, SFrameVertex());
    const float afT[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    const int anCounts[4] = {8, 1, 2, 8};
    for (size_t i = 0; i < 4; ++i)
    {
        vecSpine[i].m_vecPosition = OxaVec3(0.0f, 0.0f, 0.5f * afT[i]);
        vecSpine[i].m_fT = afT[i];
        vecSpine[i].m_nVertexCount = anCounts[i];
    }
    BuildStitchTestTube(m_pStitch->m_skinChildRegion, 0.5f, -1.0f, 1.5f, 2, 16);
    BuildStitchTestTube(m_pStitch->m_skinParentRegion, 1.0f, -1.0f, 1.5f, 2, 16);
    const uint32_t uiParentColour = 0xff00ff00u;
    const uint32_t uiChildColour = 0xff0000ffu;
    for (uint32_t i = 0; i < m_pStitch->m_skinParentRegion.m_uiNumVertices; ++i)
        m_pStitch->m_skinParentRegion.m_pVertices[i].in_vColor = uiParentColour;
    for (uint32_t i = 0; i < m_pStitch->m_skinChildRegion.m_uiNumVertices; ++i)
        m_pStitch->m_skinChildRegion.m_pVertices[i].in_vColor = uiChildColour;
    m_pStitch->CastBandRings(r);
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    ASSERT_EQ(Band().m_uiNumVertices, 19u);

    // Colour bytes blended per channel may round by one.
    const auto colourNear = [](uint32_t a, uint32_t b) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(static_cast<int>((a >> (8 * k)) & 0xffu) - static_cast<int>((b >> (8 * k)) & 0xffu)) > 2)
                return false;
        return true;
    };
    const auto direction = [&](const SSkinVertex& sParent, const SSkinVertex& sChild, float t) {
        const OxaVec3 a = sParent.in_vPosition.GetXYZ().Normalized();
        const OxaVec3 b = (sChild.in_vPosition.GetXYZ() - OxaVec3(0.0f, 0.0f, 0.5f)).Normalized();
        return (a + (b - a) * t).Normalized();
    };
    struct SInner
    {
            size_t m_nRing;
            int m_nVertex;
            size_t m_nLoopPoint;
    };
    for (const SInner& sCase : {SInner{1, 0, 7}, SInner{2, 0, 0}, SInner{2, 1, 7}})
    {
        SCOPED_TRACE(std::to_string(sCase.m_nRing) + " " + std::to_string(sCase.m_nVertex));
        const OxaVec3 D = direction(r.m_vecParentLoop[sCase.m_nLoopPoint], r.m_vecChildLoop[sCase.m_nLoopPoint],
                                    afT[sCase.m_nRing]);
        const SSkinVertex& v = RingVertex(sCase.m_nRing, sCase.m_nVertex);
        const OxaVec3 p = v.in_vPosition.GetXYZ() - vecSpine[sCase.m_nRing].m_vecPosition;
        EXPECT_NEAR(std::atan2(p.y, p.x), std::atan2(D.y, D.x), 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        EXPECT_GT(Radial(v.in_vPosition), 0.98f) << "on the parent's region";
        EXPECT_TRUE(colourNear(v.in_vColor, uiParentColour)) << std::hex << v.in_vColor;
    }
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_TRUE(colourNear(RingVertex(0, j).in_vColor, uiParentColour)) << j;
        EXPECT_TRUE(colourNear(RingVertex(3, j).in_vColor, uiChildColour)) << j;
    }
}

TEST_F(StitchBandBuildTest, FailuresStopTheBuildWithTheirMessages)
{
    struct SCase
    {
            const char* szName;
            bool bChildStitchable;
            float fHeight;
            std::vector<int32_t> vecMessages;
    };
    const SCase asCases[] = {
        {"child cannot be stitched", false, 0.5f, {79, 72, 73}},
        {"negative height", true, -0.5f, {72, 73}},
    };
    for (const SCase& s : asCases)
    {
        SCOPED_TRACE(s.szName);
        m_pChild->m_bStitchable = s.bChildStitchable;
        SetFloat(StitchProperty::eBlendHeight, s.fHeight);
        Reset();
        m_pStitch->m_skinBlendProjection = CSkin();
        BuildStitchTestTube(m_pStitch->m_lod0.m_skinBand, 1.0f, 0.0f, 1.0f, 2, 8); // an earlier placement's band
        Build();
        EXPECT_FALSE(m_pStitch->m_bStitchValid);
        EXPECT_EQ(Messages(), s.vecMessages);
        // Nothing after the loops: no rings, no band, no shell.
        EXPECT_EQ(m_pStitch->m_vecSpine.size(), 2u);
        EXPECT_EQ(m_pStitch->m_vecSpine[0].m_nVertexCount, 0);
        EXPECT_EQ(Band().m_uiNumVertices, 0u);
        EXPECT_EQ(m_pStitch->m_skinBlendProjection.m_uiNumVertices, 0u);
        EXPECT_TRUE(m_pChild->m_vecRemovedCounts.empty());
    }
    m_pChild->m_bStitchable = true;
    SetFloat(StitchProperty::eBlendHeight, 0.5f);

    // No child at all: invalid, silently.
    Reset();
    m_pStitch->DropChildEntry(m_pChild);
    Build();
    m_pStitch->AddChild(m_pChild);
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());

    // A spine without two ends is an internal fault; the band is left empty, the shell the parent's region.
    Reset();
    m_pStitch->m_vecSpine.resize(1);
    Build();
    EXPECT_FALSE(m_pStitch->m_bStitchValid);
    const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
    EXPECT_NE(
        std::find(vecPrints.begin(), vecPrints.end(), "<error>[INTERNAL ERROR] Stitch spine initialized improperly.\n"),
        vecPrints.end());
    EXPECT_EQ(Band().m_uiNumVertices, 0u);
    EXPECT_EQ(m_pStitch->m_skinBlendProjection.m_uiNumVertices, m_pStitch->m_skinParentRegion.m_uiNumVertices);
}

TEST_F(StitchBandBuildTest, ClearanceRadiusIsInclusiveAndTakenTrianglesCollapse)
{
    Reset();
    // Four triangles beside the child tube: below the clip plane, one with its corners exactly on the clearance
    // radius 1.2 about P1 and one with a corner just outside it; above it, one with a corner on the plane
    // (z = 0.5, taken: not all corners are above) and one wholly above (kept).
    CSkin& child = m_pChild->m_vecSkins[0];
    std::vector<OxaVec3> vecPositions;
    for (uint32_t i = 0; i < child.m_uiNumVertices; ++i)
        vecPositions.push_back(child.m_pVertices[i].in_vPosition.GetXYZ());
    std::vector<uint32_t> vecIndices(child.m_pIndices, child.m_pIndices + child.m_uiNumIndices);
    const auto n = static_cast<uint32_t>(vecPositions.size());
    for (const OxaVec3& p : {OxaVec3(1.2f, 0.0f, 0.2f), OxaVec3(0.0f, 1.2f, 0.2f), OxaVec3(-1.2f, 0.0f, 0.3f),
                             OxaVec3(1.2001f, 0.0f, 0.2f), OxaVec3(0.0f, -1.2f, 0.2f), OxaVec3(0.0f, 1.2f, 0.3f),
                             OxaVec3(1.1f, 0.0f, 0.5f), OxaVec3(0.0f, 1.1f, 0.7f), OxaVec3(-1.1f, 0.0f, 0.8f),
                             OxaVec3(1.1f, 0.0f, 0.6f), OxaVec3(0.0f, 1.1f, 0.7f), OxaVec3(-1.1f, 0.0f, 0.8f)})
        vecPositions.push_back(p);
    for (uint32_t i = n; i < n + 12; ++i)
        vecIndices.push_back(i);
    LoadStitchTestSkin(child, vecPositions, vecIndices);
    Build();
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    const uint32_t k = child.m_uiNumIndices - 12;
    EXPECT_EQ(std::vector<uint32_t>(child.m_pIndices + k, child.m_pIndices + k + 12),
              (std::vector<uint32_t>{0, 0, 0, n + 3, n + 4, n + 5, 0, 0, 0, n + 9, n + 10, n + 11}));
    EXPECT_EQ(m_pChild->m_vecRemovedCounts, (std::vector<int>{50}));
}

TEST_F(StitchBandBuildTest, TheShellsSourceIsTakenAboutTheStitchPoint)
{
    // A clearance of 1.05: the parent's vertices at radius 1 lie within it about the stitch point on the blend
    // plane, not about P1 half a radius up the axis (1 + 0.25 > 1.05 squared).
    SetFloat(StitchProperty::eClearance, 1.05f);
    Reset();
    Build();
    ASSERT_TRUE(m_pStitch->m_bStitchValid);
    const CSkin& source = m_pStitch->m_skinBlendSource;
    ASSERT_GT(source.m_uiNumIndices, 0u);
    bool bAbove = false;
    for (uint32_t i = 0; i < source.m_uiNumVertices; ++i)
    {
        const OxaVec4& p = source.m_pVertices[i].in_vPosition;
        EXPECT_LE(Radial(p), 1.0f + 1e-5f);
        bAbove = bAbove || p.z > 1e-5f;
    }
    EXPECT_TRUE(bAbove) << "the parent's surface above the blend plane";
}

TEST_F(StitchBandBuildTest, HigherLevelsKeepTheBandMaterialAndTheShellReadsTheBackup)
{
    Reset(2);
    // The backup differs from the level skins: 20 vertices round instead of 16.
    BuildStitchTestTube(m_pParent->m_backup, 1.0f, -1.3f, 1.7f, 4, 20);
    m_pStitch->m_nBandMaterialId = 123;
    Build(1);
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_EQ(m_pStitch->m_nBandMaterialId, 123);
    const CSkin& source = m_pStitch->m_skinBlendSource;
    ASSERT_GT(source.m_uiNumVertices, 0u);
    bool bBackupVertex = false;
    for (uint32_t i = 0; i < source.m_uiNumVertices; ++i)
    {
        const OxaVec3 p = source.m_pVertices[i].in_vPosition.GetXYZ();
        bBackupVertex = bBackupVertex || std::fabs(TurnAboutZ(p) - 0.05f) < 1e-4f;
    }
    EXPECT_TRUE(bBackupVertex);
    Reset(1);
    Build(0);
    EXPECT_NE(m_pStitch->m_nBandMaterialId, 123);
}

namespace
{
// The texture-blend shell on its own: P0 at the origin, P1 at (0, 0, 1), R 1, "Blend Region:Height" 1 (H 1),
// the blend plane z = 0. Shell vertices at radius 0.5; the band is small patches at radius 1 facing outward,
// one per shell vertex, each with its own texture coordinates, so a vertex's radial ray reads them.
class StitchBlendProjectionTest : public StitchBandBuildTest
{
    protected:
        StitchBlendProjectionTest()
        {
            Reset();
            SetFloat(StitchProperty::eBlendHeight, 1.0f);
            m_pStitch->m_vAxisEnd = OxaVec3(0.0f, 0.0f, 1.0f);
        }

        // A shell vertex at the turn fTurn and height z, and the band patch its ray meets with (u, v).
        void AddVertex(float fTurn, float z, float u, float v, bool bPatch = true)
        {
            const float a = c_fBuildTestTurn * fTurn;
            m_vecShell.emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a), z);
            if (!bPatch)
                return;
            const OxaVec3 p(std::cos(a), std::sin(a), z);
            const OxaVec3 t(-std::sin(a), std::cos(a), 0.0f);
            const OxaVec3 up(0.0f, 0.0f, 1.0f);
            const auto n = static_cast<uint32_t>(m_vecBand.size());
            for (const OxaVec3& c : {p - t * 0.1f - up * 0.1f, p + t * 0.1f - up * 0.1f, p + up * 0.2f})
            {
                m_vecBand.push_back(c);
                m_vecBandUv.emplace_back(u, v);
            }
            m_vecBandIndices.insert(m_vecBandIndices.end(), {n, n + 1, n + 2});
        }

        void Project(const std::vector<uint32_t>& vecIndices)
        {
            LoadStitchTestSkin(m_pStitch->m_skinBlendProjection, m_vecShell, vecIndices);
            LoadStitchTestSkin(m_pStitch->m_lod0.m_skinBand, m_vecBand, m_vecBandIndices, m_vecBandUv);
            m_pStitch->BuildBlendProjection(m_pStitch->m_lod0);
        }

        const CSkin& Shell() const { return m_pStitch->m_skinBlendProjection; }
        float U(uint32_t i) const { return Shell().m_pVertexData[i].vecAux0.x; }
        std::vector<uint32_t> Indices() const
        {
            return std::vector<uint32_t>(Shell().m_pIndices, Shell().m_pIndices + Shell().m_uiNumIndices);
        }

        std::vector<OxaVec3> m_vecShell;
        std::vector<OxaVec3> m_vecBand;
        std::vector<OxaVec2> m_vecBandUv;
        std::vector<uint32_t> m_vecBandIndices;
};
} // namespace

TEST_F(StitchBlendProjectionTest, SeamTrianglesAreCopiedByWholeTurns)
{
    // Case B: near 1 with one past it (0.7 is still within half a turn of 1); case C: corners on both sides of
    // the seam.
    for (const auto& [fTurn, u] : {std::pair<float, float>{0.1f, 0.95f},
                                   {0.12f, 1.02f},
                                   {0.14f, 1.10f},
                                   {0.4f, 0.05f},
                                   {0.42f, 0.95f},
                                   {0.44f, 0.97f},
                                   {0.6f, 0.7f},
                                   {0.62f, 0.9f},
                                   {0.64f, 1.05f}})
        AddVertex(fTurn, 0.5f, u, 0.3f);
    Project({0, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(Shell().m_uiNumVertices, 21u);
    EXPECT_EQ(Indices(), (std::vector<uint32_t>{0, 1, 2, 0, 0, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20}));
    const float afExpected[21] = {0.95f, 1.02f, 1.10f, 0.05f,  0.95f,  0.97f,  0.7f,  0.9f,  1.05f, -0.05f, 0.02f,
                                  0.10f, 1.05f, 0.95f, 0.97f,  0.05f,  -0.05f, -0.03f, -0.3f, -0.1f, 0.05f};
    for (uint32_t i = 0; i < 21; ++i)
    {
        EXPECT_NEAR(U(i), afExpected[i], 1e-5f) << i;
        EXPECT_NEAR(Shell().m_pVertexData[i].vecAux0.y, 0.3f, 1e-6f) << i;
        // On the shell, and the texture-blend words from U and V (repeat 1, shift 0, stretch 0.5).
        EXPECT_NEAR(Radial(Shell().m_pVertices[i].in_vPosition), 1.17f, 1e-5f) << i;
        EXPECT_NEAR(Shell().m_pVertices[i].GetWind(0), afExpected[i], 1e-5f) << i;
        EXPECT_NEAR(Shell().m_pVertices[i].GetWind(1), 0.15f, 1e-6f) << i;
    }
    // The copies keep the corners' positions.
    EXPECT_EQ(Shell().m_pVertices[12].in_vPosition.GetXYZ(), Shell().m_pVertices[3].in_vPosition.GetXYZ());
    EXPECT_EQ(Shell().m_pVertices[17].in_vPosition.GetXYZ(), Shell().m_pVertices[5].in_vPosition.GetXYZ());
    EXPECT_EQ(Shell().m_pVertices[18].in_vPosition.GetXYZ(), Shell().m_pVertices[6].in_vPosition.GetXYZ());
}

TEST_F(StitchBlendProjectionTest, OpacityFollowsTheHeightAndTheSwitch)
{
    AddVertex(0.1f, 0.25f, 0.2f, 0.1f);
    AddVertex(0.2f, 0.75f, 0.2f, 0.1f);
    AddVertex(0.3f, -0.5f, 0.2f, 0.1f, false); // below the blend plane: the ray from near P0 misses the patches
    AddVertex(0.4f, 0.75f, 0.2f, 0.1f, false); // above it with no patch: retried from near P1, its nearer end
    Project({0, 1, 2, 0, 2, 3});
    // A Band stitch: 1 - s / H above the plane (no Height curve), 1 on or below it.
    EXPECT_NEAR(Shell().m_pVertices[0].in_vLodData.w, 0.75f, 1e-6f);
    EXPECT_NEAR(Shell().m_pVertices[1].in_vLodData.w, 0.25f, 1e-6f);
    EXPECT_EQ(Shell().m_pVertices[2].in_vLodData.w, 1.0f);
    // The vertex whose rays all miss keeps its cylindrical U and V, reports 75 and records its last ray.
    EXPECT_NEAR(U(2), 0.3f, 1e-5f);
    EXPECT_NEAR(Shell().m_pVertexData[2].vecAux0.y, -0.5f, 1e-6f);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{75})); // once per node as the collector merges them
    ASSERT_EQ(m_pStitch->m_vecHintSegments.size(), 4u);
    for (size_t k = 0; k < 2; ++k)
    {
        const OxaVec3 vecStart = m_pStitch->m_vecHintSegments[2 * k];
        EXPECT_NEAR(vecStart.z, k == 0 ? 0.01f : 0.99f, 0.001f) << k;
        EXPECT_NEAR((m_pStitch->m_vecHintSegments[2 * k + 1] - vecStart).Length(), 10.0f, 1e-4f) << k;
    }
    EXPECT_NEAR(Shell().m_pVertices[3].in_vLodData.w, 0.25f, 1e-6f);

    SetInt(c_nBuildTestOpacityEnable, 0);
    Reset();
    SetFloat(StitchProperty::eBlendHeight, 1.0f);
    m_pStitch->m_vAxisEnd = OxaVec3(0.0f, 0.0f, 1.0f);
    Project({0, 1, 2, 0, 2, 3});
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Shell().m_pVertices[i].in_vLodData.w, 1.0f) << i;
}

TEST_F(StitchBlendProjectionTest, SealMovesTheVertexTowardsTheBandBeforeTheNoiseIsRead)
{
    // A Wrap shell with opacity noise whose contrast rises with the noise and a fade of 0.5: the weight follows
    // the noise where the vertex is read. Sealed fully, a vertex at radius 0.5 reads it at the band it hits
    // (radius 1), as an unsealed vertex standing on the band itself does; half sealed, half way between.
    m_pStitch->m_eStyle = CStitchNode::eStyleWrap;
    SetFloat(3, 1.0f); // "Blend Region:Opacity:Noise:Amount"
    SetFloat(4, 3.0f); // "Blend Region:Opacity:Noise:Scale"
    SNodeEdit sContrast;
    sContrast.pProfile = new OxaBezierSpline();
    sContrast.pProfile->AddControlPoint(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 1.0f), 0.3f);
    sContrast.pProfile->AddControlPoint(OxaVec2(1.0f, 1.0f), OxaVec2(1.0f, 1.0f), 0.3f);
    m_pStitch->m_aEdits.push_back(sContrast);
    m_pStitch->m_pPropertyValues[5].nEditIndex = static_cast<int16_t>(m_pStitch->m_aEdits.size() - 1);
    SetConstantCurveEdit(*m_pStitch, 6, 0.5f); // "Blend Region:Opacity:Fade"
    const auto weightAt = [&](float fRadius, float fSeal) {
        m_vecShell.clear();
        m_vecBand.clear();
        m_vecBandUv.clear();
        m_vecBandIndices.clear();
        for (const float fTurn : {0.1f, 0.2f, 0.3f})
            AddVertex(fTurn, 0.5f, 0.2f, 0.1f);
        for (OxaVec3& p : m_vecShell)
            p = OxaVec3(p.x * 2.0f * fRadius, p.y * 2.0f * fRadius, p.z);
        SetFloat(10, fSeal); // "Blend Region:Geometry:Seal"
        Project({0, 1, 2});
        return Shell().m_pVertices[0].in_vLodData.w;
    };
    const float fOnBand = weightAt(1.0f, 0.0f);
    const float fInside = weightAt(0.5f, 0.0f);
    ASSERT_GT(std::fabs(fOnBand - fInside), 1e-3f) << "the noise differs between the two radii";
    EXPECT_NEAR(weightAt(0.5f, 1.0f), fOnBand, 1e-5f);
    EXPECT_NEAR(weightAt(0.75f, 0.0f), weightAt(0.5f, 0.5f), 1e-5f);
}

TEST_F(StitchBlendProjectionTest, TextureBlendWordsAndWindByTheModelsWindType)
{
    AddVertex(0.1f, 0.5f, 0.2f, 3.0f);
    AddVertex(0.2f, 0.5f, 0.3f, 0.5f);
    AddVertex(0.3f, 0.5f, 0.4f, 0.0f);
    SetInt(c_nBuildTestRepeat, 3);
    SetFloat(c_nBuildTestShift, 0.5f);
    m_model.m_sWindConfig.Type = 7;
    Project({0, 1, 2});
    const float afV[3] = {0.95f, 0.25f, 0.0f}; // min(v x (1 - 0.5), 0.95)
    const float afU[3] = {0.2f, 0.3f, 0.4f};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const SSkinVertex& v = Shell().m_pVertices[i];
        EXPECT_NEAR(v.GetWind(0), afU[i] * 3.0f + 0.5f, 1e-5f) << i;
        EXPECT_NEAR(v.GetWind(1), afV[i], 1e-6f) << i;
        // The visual-effects layout: (0.0001, the packed up vector, 0) four times.
        for (int w : {3, 6, 9})
            EXPECT_FLOAT_EQ(v.GetWind(w), 0.0001f) << i;
        for (int w : {4, 7, 10})
            EXPECT_NEAR(v.GetWind(w), 50.5099f, 1e-4f) << i;
        for (int w : {2, 5, 8, 11})
            EXPECT_EQ(v.GetWind(w), 0.0f) << i;
    }

    // The games layout: all 0 but words 8 and 9; Stretch 1 leaves no texture-blend V.
    m_model.m_sWindConfig.Type = 6;
    SetFloat(c_nBuildTestStretch, 1.0f);
    Project({0, 1, 2});
    for (uint32_t i = 0; i < 3; ++i)
    {
        const SSkinVertex& v = Shell().m_pVertices[i];
        EXPECT_EQ(v.GetWind(1), 0.0f) << i;
        for (int w : {2, 3, 4, 5, 6, 7, 10, 11})
            EXPECT_EQ(v.GetWind(w), 0.0f) << i << " " << w;
        EXPECT_NEAR(v.GetWind(8), 50.5099f, 1e-4f) << i;
        EXPECT_NEAR(v.GetWind(9), 50.5099f, 1e-4f) << i;
    }
}

TEST_F(StitchBlendProjectionTest, NothingChangesWithoutHeightAndHugeShiftsFinishAtOnce)
{
    AddVertex(0.1f, 0.5f, 0.2f, 0.1f);
    AddVertex(0.2f, 0.5f, 0.3f, 0.1f);
    AddVertex(0.3f, 0.5f, 0.4f, 0.1f);
    SetFloat(StitchProperty::eBlendHeight, 0.0f);
    Project({0, 1, 2});
    EXPECT_EQ(Shell().m_uiNumVertices, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Shell().m_pVertices[i].in_vPosition.GetXYZ(), m_vecShell[i]);
    m_vecShell.clear();
    m_vecBand.clear();
    m_vecBandUv.clear();
    m_vecBandIndices.clear();

    // A band whose U carries a shift of -1e9 next to corners near the seam (case C): whole turns in one step.
    SetFloat(StitchProperty::eBlendHeight, 1.0f);
    AddVertex(0.1f, 0.5f, -1e9f, 0.1f);
    AddVertex(0.2f, 0.5f, 0.95f, 0.1f);
    AddVertex(0.3f, 0.5f, 0.97f, 0.1f);
    Project({0, 1, 2});
    EXPECT_TRUE(m_pStitch->m_bStitchValid);
    ASSERT_EQ(Shell().m_uiNumVertices, 9u);
    EXPECT_GE(U(3), 0.97f);
    EXPECT_LE(U(3), 1.97f);
    EXPECT_LE(U(7), -1e9f + 1.0f);
}
