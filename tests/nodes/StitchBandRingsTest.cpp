// The ring layout of a Band stitch: the rings the Segments distribution inserts along the band spine and their
// sizes, the zipper that triangulates consecutive rings in texture U, and the running arc length of a loop.
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchBandRings.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr int c_nRingsTestSegments = 33; // "Band Region:Geometry:Segments"

std::vector<SSkinVertex> RingsTestLoop(size_t nCount)
{
    std::vector<SSkinVertex> vecLoop(nCount);
    for (size_t i = 0; i < nCount; ++i)
        vecLoop[i].in_vPosition = OxaVec4(static_cast<float>(i), 0.0f, 0.0f, 1.0f);
    return vecLoop;
}

class StitchBandRingsTest : public ::testing::Test
{
    public: // the cases of a table set the fixture up
        StitchBandRingsTest()
        {
            InitMessageCollector(&m_generator.m_sMessageCollector);
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_stitch.SetStitchValid(true);
        }

        // A spine of nRecords records from (0, 0, 0), distance 0, t 0 to (0, 0, 2), distance 4, t 1.
        void SetSpine(size_t nRecords)
        {
            m_stitch.m_vecSpine.assign(nRecords, SFrameVertex());
            for (size_t i = 0; i < nRecords; ++i)
                m_stitch.m_vecSpine[i].m_vecPosition = OxaVec3(0.0f, 0.0f, 7.0f); // an inner record to drop
            m_stitch.m_vecSpine.front().m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
            m_stitch.m_vecSpine.back().m_vecPosition = OxaVec3(0.0f, 0.0f, 2.0f);
            m_stitch.m_vecSpine.back().m_fDistance = 4.0f;
            m_stitch.m_vecSpine.back().m_fT = 1.0f;
        }

        void SetSegments(int n) { m_stitch.m_pPropertyValues[c_nRingsTestSegments].nValue = n; }

        // The node's edit of Segments with its own profile curve (preset 1, flat).
        OxaBezierSpline& EditSegmentsCurve(int32_t nOffset)
        {
            m_stitch.m_aEdits.resize(1);
            m_stitch.m_aEdits[0].nOffset = nOffset;
            m_stitch.m_aEdits[0].pProfile = new OxaBezierSpline();
            m_stitch.m_aEdits[0].pProfile->SetPreset(1);
            m_stitch.m_pPropertyValues[c_nRingsTestSegments].nEditIndex = 0;
            return *m_stitch.m_aEdits[0].pProfile;
        }

        void Distribute(size_t nParent, size_t nChild)
        {
            m_record.m_vecParentLoop = RingsTestLoop(nParent);
            m_record.m_vecChildLoop = RingsTestLoop(nChild);
            m_stitch.DistributeBandRings(m_record);
        }

        // Band rings of the given U values, laid out ring after ring, one spine record per ring.
        void SetBandRings(const std::vector<std::vector<float>>& vecRings)
        {
            std::vector<OxaVec3> vecPositions;
            std::vector<OxaVec2> vecTexCoords;
            m_stitch.m_vecSpine.clear();
            for (size_t r = 0; r < vecRings.size(); ++r)
            {
                SFrameVertex s;
                s.m_nFirstVertex = static_cast<int32_t>(vecPositions.size());
                s.m_nVertexCount = static_cast<int32_t>(vecRings[r].size());
                m_stitch.m_vecSpine.push_back(s);
                for (float u : vecRings[r])
                {
                    vecPositions.emplace_back(std::cos(6.2831855f * u), std::sin(6.2831855f * u), static_cast<float>(r));
                    vecTexCoords.emplace_back(u, static_cast<float>(r));
                }
            }
            LoadStitchTestSkin(m_record.m_skinBand, vecPositions, {}, vecTexCoords);
        }

        std::vector<uint32_t> BandIndices() const
        {
            const CSkin& band = m_record.m_skinBand;
            return std::vector<uint32_t>(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices);
        }

        std::vector<int32_t> Messages() { return TakeStitchMessageIds(m_generator.m_sMessageCollector); }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator;
        CStitchNode m_stitch;
        SStitchLodGeometry m_record;
};
} // namespace

TEST_F(StitchBandRingsTest, SegmentsInsertRingsBetweenTheTwoEnds)
{
    // (spine records before, segments, records after): n segments give n + 1 records, fewer than 2 only the ends.
    const std::vector<std::pair<size_t, int>> vecCases = {{2, 1}, {5, 1}, {5, 0}, {2, 2}, {7, 4}, {3, 15}};
    for (const auto& [nBefore, n] : vecCases)
    {
        SetSpine(nBefore);
        SetSegments(n);
        m_stitch.SetStitchValid(true);
        Distribute(8, 12);
        const std::vector<SFrameVertex>& vecSpine = m_stitch.m_vecSpine;
        ASSERT_EQ(vecSpine.size(), n >= 2 ? 2u + static_cast<size_t>(n - 1) : 2u) << nBefore << " " << n;
        EXPECT_TRUE(m_stitch.m_bStitchValid);
        EXPECT_EQ(vecSpine.front().m_nVertexCount, 8);
        EXPECT_EQ(vecSpine.back().m_nVertexCount, 12);
        EXPECT_EQ(vecSpine.back().m_vecPosition.z, 2.0f);
        // Without a curve of their own the rings share the band evenly, in increasing order.
        for (size_t i = 1; i + 1 < vecSpine.size(); ++i)
        {
            const float e = static_cast<float>(i) / static_cast<float>(n);
            EXPECT_NEAR(vecSpine[i].m_vecPosition.z, 2.0f * e, 1e-5f);
            EXPECT_NEAR(vecSpine[i].m_fDistance, 4.0f * e, 1e-5f);
            EXPECT_NEAR(vecSpine[i].m_fT, e, 1e-5f);
            EXPECT_GT(vecSpine[i].m_vecPosition.z, vecSpine[i - 1].m_vecPosition.z);
        }
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StitchBandRingsTest, RingSizesTruncateBetweenTheLoops)
{
    // Two segments put the one inner ring at e = 0.5: 8 + 4 x 0.5 = 10. An edit curve that gives e = 0.49
    // gives 8 + 4 x 0.49 = 9.96, truncated to 9.
    SetSpine(2);
    SetSegments(2);
    Distribute(8, 12);
    ASSERT_EQ(m_stitch.m_vecSpine.size(), 3u);
    EXPECT_EQ(m_stitch.m_vecSpine[1].m_nVertexCount, 10);

    // A curve rising from x = 0: half its area lies beyond x = 1/sqrt(2) when it rises linearly, so pick the
    // split from what the distribution itself answers and check the truncation at that e.
    OxaBezierSpline& curve = EditSegmentsCurve(0);
    curve.SetPreset(4);
    std::vector<float> vecPositions;
    curve.ComputeDistribution(2u, vecPositions, nullptr);
    ASSERT_EQ(vecPositions.size(), 3u);
    SetSpine(2);
    Distribute(8, 12);
    ASSERT_EQ(m_stitch.m_vecSpine.size(), 3u);
    EXPECT_EQ(m_stitch.m_vecSpine[1].m_nVertexCount, static_cast<int32_t>(8.0f + 4.0f * vecPositions[1]));
    EXPECT_NEAR(m_stitch.m_vecSpine[1].m_vecPosition.z, 2.0f * vecPositions[1], 1e-6f);

    // The counts may fall from the parent to the child: 12 to 8 at e = 0.5 is 10.
    m_stitch.m_aEdits.clear();
    m_stitch.m_pPropertyValues[c_nRingsTestSegments].nEditIndex = -1;
    SetSpine(2);
    Distribute(12, 8);
    EXPECT_EQ(m_stitch.m_vecSpine[1].m_nVertexCount, 10);
}

TEST_F(StitchBandRingsTest, TooFewLoopVerticesReportMessage76)
{
    // (parent, child, passes)
    const std::vector<std::tuple<size_t, size_t, bool>> vecCases = {
        {3, 3, true}, {3, 2, false}, {2, 3, false}, {0, 0, false}};
    for (const auto& [nParent, nChild, bPasses] : vecCases)
    {
        SetSpine(4);
        SetSegments(3);
        m_stitch.SetStitchValid(true);
        Distribute(nParent, nChild);
        EXPECT_EQ(m_stitch.m_bStitchValid, bPasses) << nParent << " " << nChild;
        EXPECT_EQ(Messages(), bPasses ? std::vector<int32_t>{} : std::vector<int32_t>{76});
        EXPECT_EQ(m_stitch.m_vecSpine.size(), bPasses ? 4u : 2u) << "a failure keeps the two ends";
    }
    // An invalid stitch is left alone.
    SetSpine(4);
    m_stitch.SetStitchValid(false);
    Distribute(8, 8);
    EXPECT_EQ(m_stitch.m_vecSpine.size(), 4u);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StitchBandRingsTest, InsertionStopsWhenTheDistributionRunsOut)
{
    // A flat curve of 1000 samples cannot split into 5000 parts: the distribution answers fewer positions and
    // the rings stop with them, before its final 1. A count from a huge edit offset stays bounded too.
    OxaBezierSpline& curve = EditSegmentsCurve(0);
    SetSegments(5000);
    std::vector<float> vecPositions;
    curve.ComputeDistribution(5000u, vecPositions, nullptr);
    ASSERT_LT(vecPositions.size(), 5001u);
    ASSERT_GE(vecPositions.size(), 3u);
    SetSpine(2);
    Distribute(8, 8);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_EQ(m_stitch.m_vecSpine.size(), vecPositions.size());
    EXPECT_EQ(m_stitch.m_vecSpine.back().m_vecPosition.z, 2.0f);
    for (size_t i = 1; i + 1 < m_stitch.m_vecSpine.size(); ++i)
        EXPECT_NEAR(m_stitch.m_vecSpine[i].m_vecPosition.z, 2.0f * vecPositions[i], 1e-5f);

    m_stitch.m_aEdits[0].nOffset = INT_MAX - 5000;
    SetSpine(2);
    Distribute(8, 8);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_LE(m_stitch.m_vecSpine.size(), 1002u);
}

TEST_F(StitchBandRingsTest, ZipperCountsAndTies)
{
    // Two equal rings with equal U: ring B advances first on every tie, so the triangles alternate.
    SetBandRings({{0.0f, 0.25f, 0.5f, 0.75f}, {0.0f, 0.25f, 0.5f, 0.75f}});
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_EQ(BandIndices(), (std::vector<uint32_t>{4, 0, 5, 5, 0, 1, 5, 1, 6, 6, 1, 2, 6, 2, 7, 7, 2, 3}));
    EXPECT_EQ(m_stitch.m_vecSpine[0].m_nFirstIndex, 0);

    // Three rings of 3, 5 and 4: 3 (3 + 5 - 2) + 3 (5 + 4 - 2) indices, the second strip where the first ends;
    // every triangle joins the two rings and uses each ring's vertices in order.
    SetBandRings({{0.0f, 0.33f, 0.66f}, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}, {0.1f, 0.3f, 0.5f, 0.7f}});
    m_stitch.BuildBandTriangles(m_record);
    const std::vector<uint32_t> vecIndices = BandIndices();
    ASSERT_EQ(vecIndices.size(), 3u * (6u + 7u));
    EXPECT_EQ(m_stitch.m_vecSpine[0].m_nFirstIndex, 0);
    EXPECT_EQ(m_stitch.m_vecSpine[1].m_nFirstIndex, 18);
    std::set<std::pair<uint32_t, uint32_t>> setEdges;
    for (size_t t = 0; t < vecIndices.size(); t += 3)
    {
        const bool bFirst = t < 18;
        const uint32_t b = vecIndices[t];
        const uint32_t a = vecIndices[t + 1];
        EXPECT_TRUE(bFirst ? (b >= 3 && b < 8 && a < 3) : (b >= 8 && b < 12 && a >= 3 && a < 8)) << t;
        setEdges.insert({std::min(a, vecIndices[t + 2]), std::max(a, vecIndices[t + 2])});
    }
    EXPECT_EQ(setEdges.size(), 13u) << "each triangle advances one ring by one vertex";

    // A single record has no strip.
    SetBandRings({{0.0f, 0.5f, 0.7f}});
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_TRUE(BandIndices().empty());
}

TEST_F(StitchBandRingsTest, UWrappingPastTheSeamCountsOn)
{
    // Ring A runs 0.85, 0.95 and wraps to 0.05 (counting 1.05); ring B runs 0.85, 0.9, 1.0. Not counted on, A's
    // progress would stay at its running maximum 0.95 and A would advance before B's last step.
    SetBandRings({{0.85f, 0.95f, 0.05f}, {0.85f, 0.9f, 1.0f}});
    m_stitch.BuildBandTriangles(m_record);
    // Progress A: 0.1, then 0.2 (0.05 + 1). Progress B: 0.05, 0.15. B (0.05) <= A (0.1): B; B (0.15) > A (0.1):
    // A; B (0.15) <= A (0.2): B; then A at its end (9999): B at its end, A advances.
    EXPECT_EQ(BandIndices(), (std::vector<uint32_t>{3, 0, 4, 4, 0, 1, 4, 1, 5, 5, 1, 2}));

    // A U that steps back by more than the slack of 0.25 behind the running maximum counts one turn on: ring A
    // runs 0.5, 0.2 (1.2) and 0.3 (1.3), so its progress (0.7) leads ring B's (0.1, 0.2) until B ends.
    SetBandRings({{0.5f, 0.2f, 0.3f}, {0.5f, 0.6f, 0.7f}});
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_EQ(BandIndices(), (std::vector<uint32_t>{3, 0, 4, 4, 0, 5, 5, 0, 1, 5, 1, 2}));

    // A U far below the ring's maximum (a huge shift) or at magnitudes where adding 1 changes nothing ends at
    // once; a U that is not a number makes the stitch invalid with no triangles.
    SetBandRings({{0.5f, -1e9f, 3e7f}, {0.0f, 0.5f, 0.7f}});
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_TRUE(m_stitch.m_bStitchValid);
    EXPECT_EQ(BandIndices().size(), 12u);
    SetBandRings({{0.0f, std::numeric_limits<float>::quiet_NaN(), 0.7f}, {0.0f, 0.5f, 0.7f}});
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_FALSE(m_stitch.m_bStitchValid);
    EXPECT_TRUE(BandIndices().empty());

    // A ring reaching past the band's vertices is refused the same way.
    m_stitch.SetStitchValid(true);
    SetBandRings({{0.0f, 0.5f, 0.7f}, {0.0f, 0.5f, 0.7f}});
    m_stitch.m_vecSpine[1].m_nVertexCount = 4;
    m_stitch.BuildBandTriangles(m_record);
    EXPECT_FALSE(m_stitch.m_bStitchValid);
    EXPECT_TRUE(BandIndices().empty());
}

TEST(StitchLoopArcLengths, OpenRunningLengths)
{
    std::vector<float> vecLengths{42.0f};
    float fTotal = -1.0f;
    ComputeLoopArcLengths(std::vector<SSkinVertex>(1), vecLengths, fTotal);
    EXPECT_EQ(vecLengths, (std::vector<float>{42.0f, 0.0f})) << "appended, not cleared";
    EXPECT_EQ(fTotal, 0.0f);

    // A square of side 1: three sides, no closing side back to the first corner.
    std::vector<SSkinVertex> vecSquare(4);
    const OxaVec3 aCorners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (size_t i = 0; i < 4; ++i)
        vecSquare[i].in_vPosition = OxaVec4(aCorners[i], 1.0f);
    vecLengths.clear();
    ComputeLoopArcLengths(std::vector<SSkinVertex>(vecSquare.begin(), vecSquare.begin() + 2), vecLengths, fTotal);
    EXPECT_EQ(vecLengths, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(fTotal, 1.0f);
    vecLengths.clear();
    ComputeLoopArcLengths(vecSquare, vecLengths, fTotal);
    EXPECT_EQ(vecLengths, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(fTotal, 3.0f);
}
