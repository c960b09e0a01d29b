// The cylindrical mapping of a Band stitch's child blend region: the wrapped angle about the stitch axis, the
// height along it, the copies of triangles across the seam of U and the range of the region's own texture
// coordinates.
#include "nodes/StitchNode/StitchBandTexCoords.h"
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float c_fTexTestTurn = 6.2831855f;

// A vertex at the fraction fTurn of a turn about +Z, radius 1, height z, with base texture coordinates (u, v).
SSkinVertex TexTestVertex(float fTurn, float z, float u = 0.0f, float v = 0.0f)
{
    SSkinVertex s;
    s.in_vPosition = OxaVec4(std::cos(c_fTexTestTurn * fTurn), std::sin(c_fTexTestTurn * fTurn), z, 1.0f);
    s.in_vTexCoords = OxaVec4(u, v, 0.0f, 0.0f);
    return s;
}

class StitchBandTexCoordsTest : public ::testing::Test
{
    protected:
        StitchBandTexCoordsTest()
        {
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_stitch.m_matFrame.SetIdentity();
            m_stitch.m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
            m_stitch.m_vAxisEnd = OxaVec3(0.0f, 0.0f, 2.0f);
        }

        void Map() { m_stitch.MapBlendRegionTexCoords(m_vecVertices, m_vecIndices, m_vecExtras); }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator;
        CStitchNode m_stitch;
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<uint32_t> m_vecIndices;
        std::vector<SSkinVertexData> m_vecExtras;
};
} // namespace

TEST(StitchWrappedAngle, TurnsFromXAboutZWithTheSeamAtX)
{
    const OxaVec3 X(1.0f, 0.0f, 0.0f);
    const OxaVec3 Z(0.0f, 0.0f, 1.0f);
    const OxaVec3 Q(0.0f, 0.0f, 3.0f);
    struct SCase
    {
            OxaVec3 p;
            float fExpected;
    };
    const SCase asCases[] = {
        {OxaVec3(2.0f, 0.0f, 3.0f), 1.0f},    // along X: the second formula
        {OxaVec3(-2.0f, 0.0f, 3.0f), 0.5f},   // along -X
        {OxaVec3(0.0f, 2.0f, 3.0f), 0.25f},   // a quarter turn by the right-hand rule
        {OxaVec3(0.0f, -2.0f, 3.0f), 0.75f},  // three quarters
        {OxaVec3(1.0f, 1.0f, 3.0f), 0.125f},  // an eighth
        {OxaVec3(1.0f, -1.0f, 3.0f), 0.875f}, // just before the seam
        {OxaVec3(0.0f, 0.0f, 3.0f), 1.0f},    // a zero radial
    };
    for (const SCase& s : asCases)
        EXPECT_NEAR(ComputeWrappedAngle(s.p, Q, X, Z), s.fExpected, 1e-6f) << s.p.x << ", " << s.p.y;
    // The turn follows Z: about -Z a quarter turn towards +Y is three quarters.
    EXPECT_NEAR(ComputeWrappedAngle(OxaVec3(0.0f, 2.0f, 3.0f), Q, X, OxaVec3(0.0f, 0.0f, -1.0f)), 0.75f, 1e-6f);
}

TEST(StitchWrappedAngle, WholeTurnsInClosedForm)
{
    EXPECT_FLOAT_EQ(RaiseUToAtLeast(0.1f, 0.667f), 1.1f);
    EXPECT_FLOAT_EQ(RaiseUToAtLeast(0.9f, 0.667f), 0.9f);
    EXPECT_FLOAT_EQ(RaiseUToAtLeast(-2.5f, 0.667f), 1.5f);
    EXPECT_FLOAT_EQ(RaiseUToAtLeast(0.667f, 0.667f), 0.667f);
    EXPECT_FLOAT_EQ(LowerUToAtMost(0.9f, 0.333f), -0.1f);
    EXPECT_FLOAT_EQ(LowerUToAtMost(3.25f, 0.333f), 0.25f);
    EXPECT_FLOAT_EQ(LowerUToAtMost(0.333f, 0.333f), 0.333f);
    // Far from the range: at once, and at or past the bound.
    EXPECT_GE(RaiseUToAtLeast(-1e9f, 0.667f), 0.667f);
    EXPECT_LE(LowerUToAtMost(1e30f, 0.333f), 0.333f);
    EXPECT_TRUE(std::isnan(RaiseUToAtLeast(std::numeric_limits<float>::quiet_NaN(), 0.667f)));
    EXPECT_EQ(LowerUToAtMost(std::numeric_limits<float>::infinity(), 0.333f), std::numeric_limits<float>::infinity());
}

TEST_F(StitchBandTexCoordsTest, UAboutTheAxisAndVAlongIt)
{
    // One triangle inside a quarter turn, and a vertex no triangle uses.
    m_vecVertices = {TexTestVertex(0.1f, 0.5f), TexTestVertex(0.2f, 1.0f), TexTestVertex(0.15f, 1.5f),
                     TexTestVertex(0.5f, 1.0f)};
    m_vecIndices = {0, 1, 2};
    Map();
    ASSERT_EQ(m_vecVertices.size(), 4u);
    ASSERT_EQ(m_vecExtras.size(), 4u);
    ASSERT_EQ(m_vecIndices, (std::vector<uint32_t>{0, 1, 2}));
    const float afU[] = {0.1f, 0.2f, 0.15f, 0.0f};
    const float afV[] = {0.25f, 0.5f, 0.75f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(m_vecExtras[i].vecAux0.x, afU[i], 1e-5f) << i;
        EXPECT_NEAR(m_vecExtras[i].vecAux0.y, afV[i], 1e-6f) << i;
        // Occlusion words x and w are 1, every other word 0 (not the vertex's own record).
        EXPECT_EQ(m_vecExtras[i].vecAmbientOcclusion.x, 1.0f);
        EXPECT_EQ(m_vecExtras[i].vecAmbientOcclusion.y, 0.0f);
        EXPECT_EQ(m_vecExtras[i].vecAmbientOcclusion.z, 0.0f);
        EXPECT_EQ(m_vecExtras[i].vecAmbientOcclusion.w, 1.0f);
        EXPECT_EQ(m_vecExtras[i].vecAux1.x, 0.0f);
        EXPECT_EQ(m_vecExtras[i].nBoneId, 0);
    }
    // Below the axis start V is the distance to it all the same.
    m_vecVertices = {TexTestVertex(0.1f, -1.0f), TexTestVertex(0.2f, -1.0f), TexTestVertex(0.15f, 4.0f)};
    Map();
    EXPECT_NEAR(m_vecExtras[0].vecAux0.y, 0.5f, 1e-6f);
    EXPECT_NEAR(m_vecExtras[2].vecAux0.y, 2.0f, 1e-6f);
}

TEST_F(StitchBandTexCoordsTest, TriangleAcrossTheSeamGetsTwoCopies)
{
    m_vecVertices = {TexTestVertex(0.1f, 0.5f), TexTestVertex(0.9f, 1.0f), TexTestVertex(0.95f, 1.5f),
                     TexTestVertex(0.2f, 0.5f), TexTestVertex(0.3f, 1.0f), TexTestVertex(0.25f, 1.5f)};
    m_vecIndices = {0, 1, 2, 3, 4, 5};
    Map();
    ASSERT_EQ(m_vecVertices.size(), 12u);
    ASSERT_EQ(m_vecExtras.size(), 12u);
    EXPECT_EQ(m_vecIndices, (std::vector<uint32_t>{0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const float afRaised[] = {1.1f, 0.9f, 0.95f};
    const float afLowered[] = {0.1f, -0.1f, -0.05f};
    const float afV[] = {0.25f, 0.5f, 0.75f};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(m_vecExtras[6 + c].vecAux0.x, afRaised[c], 1e-5f) << c;
        EXPECT_NEAR(m_vecExtras[9 + c].vecAux0.x, afLowered[c], 1e-5f) << c;
        EXPECT_NEAR(m_vecExtras[6 + c].vecAux0.y, afV[c], 1e-6f) << c;
        EXPECT_NEAR(m_vecExtras[9 + c].vecAux0.y, afV[c], 1e-6f) << c;
        EXPECT_EQ(m_vecVertices[6 + c].in_vPosition.x, m_vecVertices[c].in_vPosition.x);
        EXPECT_EQ(m_vecVertices[9 + c].in_vPosition.y, m_vecVertices[c].in_vPosition.y);
        // The originals keep their coordinates.
        EXPECT_NEAR(m_vecExtras[c].vecAux0.x, afLowered[c] < 0.0f ? afLowered[c] + 1.0f : afLowered[c], 1e-5f);
    }
}

TEST_F(StitchBandTexCoordsTest, CornerOnTheAxisCountsAsPastTheSeam)
{
    SSkinVertex sOnAxis;
    sOnAxis.in_vPosition = OxaVec4(0.0f, 0.0f, 1.0f, 1.0f);
    m_vecVertices = {TexTestVertex(0.1f, 0.5f), TexTestVertex(0.2f, 1.0f), sOnAxis};
    m_vecIndices = {0, 1, 2};
    Map();
    EXPECT_EQ(m_vecExtras[2].vecAux0.x, 1.0f);
    ASSERT_EQ(m_vecIndices.size(), 9u);
    EXPECT_EQ(m_vecIndices[0] + m_vecIndices[1] + m_vecIndices[2], 0u);
    EXPECT_NEAR(m_vecExtras[3].vecAux0.x, 1.1f, 1e-5f);
    EXPECT_EQ(m_vecExtras[5].vecAux0.x, 1.0f);
    EXPECT_NEAR(m_vecExtras[8].vecAux0.x, 0.0f, 1e-6f);
    // Just inside the thresholds, or all on one side of the seam, nothing straddles.
    m_vecVertices = {TexTestVertex(0.331f, 0.5f), TexTestVertex(0.5f, 1.0f), TexTestVertex(0.666f, 1.5f),
                     TexTestVertex(0.5f, 0.5f),   TexTestVertex(0.8f, 1.0f), TexTestVertex(0.9f, 1.5f),
                     TexTestVertex(0.1f, 0.5f),   TexTestVertex(0.2f, 1.0f), TexTestVertex(0.3f, 1.5f)};
    m_vecIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    Map();
    EXPECT_EQ(m_vecIndices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_vecVertices.size(), 9u);
}

TEST_F(StitchBandTexCoordsTest, BoundsOfTheRegionsOwnTexCoords)
{
    m_vecVertices = {TexTestVertex(0.1f, 0.5f, 0.2f, 3.0f), TexTestVertex(0.2f, 1.0f, 0.7f, -1.0f),
                     TexTestVertex(0.15f, 1.5f, 0.4f, 2.0f), TexTestVertex(0.15f, 1.5f, 9.0f, 9.0f)};
    m_vecIndices = {0, 1, 2};
    Map();
    EXPECT_FLOAT_EQ(m_stitch.m_fUvMinU, 0.2f);
    EXPECT_FLOAT_EQ(m_stitch.m_fUvMaxU, 0.7f);
    EXPECT_FLOAT_EQ(m_stitch.m_fUvRangeU, 0.5f);
    EXPECT_FLOAT_EQ(m_stitch.m_fUvMinV, -1.0f);
    EXPECT_FLOAT_EQ(m_stitch.m_fUvMaxV, 3.0f);
    EXPECT_FLOAT_EQ(m_stitch.m_fUvRangeV, 4.0f);

    // Without triangles: nothing widens the bounds and the ranges are -infinity.
    m_vecIndices.clear();
    Map();
    EXPECT_EQ(m_stitch.m_fUvMinU, FLT_MAX);
    EXPECT_EQ(m_stitch.m_fUvMaxV, -FLT_MAX);
    EXPECT_EQ(m_stitch.m_fUvRangeU, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_stitch.m_fUvRangeV, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_vecExtras.size(), 4u);
}

TEST_F(StitchBandTexCoordsTest, AxisOfNoLengthAndForeignEntriesStayFinite)
{
    m_stitch.m_vAxisEnd = m_stitch.m_vAxisStart;
    m_vecVertices = {TexTestVertex(0.1f, 0.5f), TexTestVertex(0.2f, 1.0f), TexTestVertex(0.15f, 1.5f)};
    m_vecIndices = {0, 1, 2, 0, 1, 7, c_uiDeletedIndex, c_uiDeletedIndex, c_uiDeletedIndex};
    Map();
    EXPECT_EQ(m_vecVertices.size(), 3u);
    EXPECT_EQ(m_vecIndices,
              (std::vector<uint32_t>{0, 1, 2, 0, 1, 7, c_uiDeletedIndex, c_uiDeletedIndex, c_uiDeletedIndex}));
    for (const SSkinVertexData& s : m_vecExtras)
    {
        EXPECT_EQ(s.vecAux0.y, 0.0f);
        EXPECT_TRUE(std::isfinite(s.vecAux0.x));
    }
}

namespace
{
// A band skin of vertices with the given texture u (v the vertex index), one data record each marked by
// its index, and the given triangles; the vertex block has room for nCapacity vertices, the records past
// the band's vertices marked stale.
void SetSeamTestBand(CSkin& band, const std::vector<float>& vecU, const std::vector<uint32_t>& vecIndices,
                     uint32_t nCapacity)
{
    band.SetVertexCount(nCapacity);
    for (uint32_t i = 0; i < nCapacity; ++i)
        band.m_pVertexData[i].nBoneId = 77; // stale records behind the band's vertices
    band.SetVertexCount(static_cast<uint32_t>(vecU.size()));
    for (size_t i = 0; i < vecU.size(); ++i)
    {
        band.m_pVertices[i] = SSkinVertex();
        band.m_pVertices[i].in_vPosition = OxaVec4(static_cast<float>(i), 1.0f, 2.0f, 1.0f);
        band.m_pVertices[i].in_vTexCoords = OxaVec4(vecU[i], static_cast<float>(i), 0.0f, 0.0f);
        band.m_pVertexData[i] = SSkinVertexData();
        band.m_pVertexData[i].nBoneId = static_cast<int32_t>(100 + i);
    }
    band.SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
    std::copy(vecIndices.begin(), vecIndices.end(), band.m_pIndices);
}
} // namespace

TEST_F(StitchBandTexCoordsTest, BandSeamTrianglesGetRaisedCopies)
{
    for (uint32_t nCapacity : {5u, 64u}) // the vertex block grown, and one with room already
    {
        SStitchLodGeometry sRecord;
        CSkin& band = sRecord.m_skinBand;
        SetSeamTestBand(band, {0.9f, 0.1f, 0.95f, 0.2f, 0.5f}, {0, 1, 2, 1, 3, 4, 2, 0, 1}, nCapacity);
        m_stitch.CopyBandSeamTriangles(sRecord);
        ASSERT_EQ(band.m_uiNumVertices, 11u) << nCapacity;
        EXPECT_EQ(band.m_uiNumVerticesBuilt, 11u);
        ASSERT_EQ(band.m_uiNumIndices, 15u);
        const std::vector<uint32_t> vecIndices(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices);
        EXPECT_EQ(vecIndices, (std::vector<uint32_t>{0, 0, 0, 1, 3, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10}));
        const float afU[] = {0.9f, 0.1f, 0.95f, 0.2f, 0.5f, 0.9f, 1.1f, 0.95f, 0.95f, 0.9f, 1.1f};
        const uint32_t auiSource[] = {0, 1, 2, 3, 4, 0, 1, 2, 2, 0, 1};
        for (uint32_t i = 0; i < 11; ++i)
        {
            EXPECT_FLOAT_EQ(band.m_pVertices[i].in_vTexCoords.x, afU[i]) << i;
            EXPECT_EQ(band.m_pVertices[i].in_vTexCoords.y, static_cast<float>(auiSource[i])) << i;
            EXPECT_EQ(band.m_pVertices[i].in_vPosition.x, static_cast<float>(auiSource[i])) << i;
            EXPECT_EQ(band.m_pVertexData[i].nBoneId, i < 5 ? static_cast<int32_t>(100 + i) : 0) << i;
        }
    }
}

TEST_F(StitchBandTexCoordsTest, BandSeamCopiesOfShiftedU)
{
    // Nothing across the seam: the band stays as it is.
    SStitchLodGeometry sRecord;
    CSkin& band = sRecord.m_skinBand;
    SetSeamTestBand(band, {0.4f, 0.5f, 0.6f}, {0, 1, 2}, 3);
    m_stitch.CopyBandSeamTriangles(sRecord);
    EXPECT_EQ(band.m_uiNumVertices, 3u);
    EXPECT_EQ(band.m_uiNumIndices, 3u);
    EXPECT_EQ(band.m_pIndices[2], 2u);

    // A huge U shift below the seam comes up in closed form; a U that is not a number straddles nothing.
    SetSeamTestBand(band, {-1e9f, 0.9f, 0.95f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f}, {0, 1, 2, 3, 4, 5},
                    6);
    m_stitch.CopyBandSeamTriangles(sRecord);
    ASSERT_EQ(band.m_uiNumVertices, 9u);
    EXPECT_GE(band.m_pVertices[6].in_vTexCoords.x, 0.667f);
    EXPECT_EQ(band.m_pIndices[3], 3u);
}
