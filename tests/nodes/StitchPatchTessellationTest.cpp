// Refinement of the stitch patch skin: the target count, edge splits with their neighbours (across a texture
// seam too), centroid splits, the tie of two long edges, the write-back order, zero-area and non-numeric
// triangles, and the triangle budget of a huge amount.
#include "RecordingSysApp.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchPatchTessellation.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{
SSkinVertex TessPatchVertex(float x, float y, float z, float fWeight = 1.0f, float u = 0.0f)
{
    SSkinVertex s;
    s.in_vPosition = OxaVec4(x, y, z, 1.0f);
    s.in_vTexCoords = OxaVec4(u, 0.0f, 0.0f, 0.0f);
    s.in_vLodData = OxaVec4(x, y, z, fWeight);
    return s;
}

CSkin MakeTessPatch(const std::vector<SSkinVertex>& vecVertices, const std::vector<uint32_t>& vecIndices)
{
    CSkin skin;
    SetGeometryVertices(skin, vecVertices, vecIndices, nullptr);
    return skin;
}

OxaVec3 TessPos(const CSkin& skin, uint32_t i)
{
    return skin.m_pVertices[i].in_vPosition.GetXYZ();
}

OxaVec3 TessNormal(const CSkin& skin, uint32_t t)
{
    const uint32_t* c = skin.m_pIndices + 3 * t;
    return Cross(TessPos(skin, c[1]) - TessPos(skin, c[0]), TessPos(skin, c[2]) - TessPos(skin, c[0]));
}

bool NearTess(const OxaVec3& a, const OxaVec3& b)
{
    return (a - b).Length() < 1e-5f;
}

// Edges by position (exact, the test meshes have exact midpoints) with the number of triangles on each.
std::map<std::pair<std::vector<float>, std::vector<float>>, int> TessEdgeUses(const CSkin& skin)
{
    std::map<std::pair<std::vector<float>, std::vector<float>>, int> mapUses;
    for (uint32_t t = 0; t < skin.m_uiNumIndices / 3; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const OxaVec3 a = TessPos(skin, skin.m_pIndices[3 * t + k]);
            const OxaVec3 b = TessPos(skin, skin.m_pIndices[3 * t + (k + 1) % 3]);
            std::vector<float> vecA{a.x, a.y, a.z}, vecB{b.x, b.y, b.z};
            if (vecB < vecA)
                std::swap(vecA, vecB);
            ++mapUses[{vecA, vecB}];
        }
    return mapUses;
}

class StitchPatchTessellationTest : public CRecordingSysAppTest
{
};
} // namespace

TEST(StitchPatchTessellation, TargetGrowsByTheAmountInSixtyFourBits)
{
    struct SCase
    {
            float m_fAmount;
            uint64_t m_uiRefinable;
            uint64_t m_uiTarget;
    };
    const SCase aCases[] = {
        {0.0f, 5, 5},          {0.5f, 2, 3},     {1.0f, 3, 6}, {0.3f, 1, 1}, {0.35f, 2, 3}, {-3.0f, 4, 4},
        {1e9f, 4, 4000000004}, {2.0f, 0, 0},
        {0.5f, 1, 1},          {0.25f, 2, 2}, // 1.9 and 2.9: the 0.4 rounds neither up
        {std::numeric_limits<float>::quiet_NaN(), 4, 4},
        {std::numeric_limits<float>::infinity(), 4, std::numeric_limits<uint64_t>::max()},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(ComputePatchTessellationTarget(c.m_fAmount, c.m_uiRefinable), c.m_uiTarget)
            << c.m_fAmount << " x " << c.m_uiRefinable;
}

TEST_F(StitchPatchTessellationTest, NoAmountSplitsNothingButWritesTheKeptTrianglesFirst)
{
    // Triangle 0 rises above the blend-start plane, triangle 1 lies below it (weights -1 and -2).
    CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 1), TessPatchVertex(1, 0, 1), TessPatchVertex(0, 1, 1),
                            TessPatchVertex(0, 0, -1, -1.0f), TessPatchVertex(1, 0, -1, -2.0f), TessPatchVertex(0, 1, -1, -1.0f)},
                           {0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(TessellatePatchSkin(skin, 0.0f, 0));
    ASSERT_EQ(skin.m_uiNumVertices, 6u);
    EXPECT_EQ(std::vector<uint32_t>(skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices),
              (std::vector<uint32_t>{3, 4, 5, 0, 1, 2}));
    // A patch wholly below the plane (Cut) has nothing to refine, however large the amount.
    CSkin cut = MakeTessPatch({TessPatchVertex(0, 0, -1, -1.0f), TessPatchVertex(4, 0, -1, -2.0f), TessPatchVertex(0, 1, -1, -1.0f)},
                          {0, 1, 2});
    EXPECT_TRUE(TessellatePatchSkin(cut, 50.0f, 0));
    EXPECT_EQ(cut.m_uiNumIndices, 3u);
    EXPECT_EQ(cut.m_uiNumVertices, 3u);
}

TEST_F(StitchPatchTessellationTest, LongEdgeSplitsWithItsNeighbourAcrossATextureSeam)
{
    // Two mirrored slivers on the edge (0,0,0)-(4,0,0): equal priorities, so triangle 0 goes first (lower index)
    // and its longest edge 0 is split together with the neighbour's. With bSeam the neighbour's copies of the
    // edge carry other texture coordinates and need a midpoint of their own.
    for (const bool bSeam : {false, true})
    {
        const float u = bSeam ? 0.5f : 0.0f;
        CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(4, 0, 0), TessPatchVertex(2, 1, 0),
                                TessPatchVertex(4, 0, 0, 1.0f, u), TessPatchVertex(0, 0, 0, 1.0f, u), TessPatchVertex(2, -1, 0)},
                               {0, 1, 2, 3, 4, 5});
        EXPECT_TRUE(TessellatePatchSkin(skin, 0.5f, 0)) << bSeam; // target 3: one split, which makes 4
        ASSERT_EQ(skin.m_uiNumIndices, 12u) << bSeam;
        const uint32_t uiNew = bSeam ? 2u : 1u;
        ASSERT_EQ(skin.m_uiNumVertices, 6u + uiNew) << bSeam;
        for (uint32_t i = 6; i < skin.m_uiNumVertices; ++i)
        {
            EXPECT_TRUE(NearTess(TessPos(skin, i), OxaVec3(2, 0, 0))) << bSeam;
            EXPECT_FLOAT_EQ(skin.m_pVertices[i].in_vTexCoords.x, i == 6 ? 0.0f : u) << bSeam;
        }
        // Every piece keeps the winding of its source and none is empty; the halves of the two slivers.
        float fArea = 0.0f;
        for (uint32_t t = 0; t < 4; ++t)
        {
            const OxaVec3 n = TessNormal(skin, t);
            EXPECT_GT(std::fabs(n.z), 0.0f) << bSeam;
            fArea += std::fabs(n.z) * 0.5f;
        }
        EXPECT_FLOAT_EQ(fArea, 4.0f) << bSeam;
        // (0, m, apex) in place, (m, 4, apex) appended; the neighbour's pieces likewise.
        EXPECT_TRUE(NearTess(TessPos(skin, skin.m_pIndices[0]), OxaVec3(0, 0, 0)) && NearTess(TessPos(skin, skin.m_pIndices[1]), OxaVec3(2, 0, 0)) &&
                    NearTess(TessPos(skin, skin.m_pIndices[2]), OxaVec3(2, 1, 0)));
        EXPECT_TRUE(NearTess(TessPos(skin, skin.m_pIndices[6]), OxaVec3(2, 0, 0)) && NearTess(TessPos(skin, skin.m_pIndices[7]), OxaVec3(4, 0, 0)));
        for (uint32_t t = 0; t < 4; ++t)
            EXPECT_GT(TessNormal(skin, t).z, 0.0f) << bSeam << " " << t;
    }
}

TEST_F(StitchPatchTessellationTest, NeighboursShareAnEdgeOnlyWithinThePositionTolerance)
{
    // The slivers of the seam case lifted to a box of extents 4, 2 and 1: the tolerance is 1 x 0.001 / 0.5 =
    // 0.002. The neighbour's copies of the long edge raised by 0.001 are the same edge and split with it;
    // raised by 0.01 they are an edge of their own, and only the first sliver splits.
    struct SCase
    {
            float m_fLift;
            uint32_t m_uiIndices;
    };
    for (const SCase& c : {SCase{0.001f, 12u}, SCase{0.01f, 9u}})
    {
        CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(4, 0, 0), TessPatchVertex(2, 1, 1),
                                    TessPatchVertex(4, 0, c.m_fLift), TessPatchVertex(0, 0, c.m_fLift),
                                    TessPatchVertex(2, -1, 1)},
                                   {0, 1, 2, 3, 4, 5});
        EXPECT_TRUE(TessellatePatchSkin(skin, 0.5f, 0)) << c.m_fLift; // target 3
        EXPECT_EQ(skin.m_uiNumIndices, c.m_uiIndices) << c.m_fLift;
    }
}

TEST_F(StitchPatchTessellationTest, EveryTriangleOnTheSplitEdgeIsSplit)
{
    // Three fins on one edge share its two vertices: one midpoint serves all three.
    CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(4, 0, 0), TessPatchVertex(2, 1, 0), TessPatchVertex(2, -1, 0),
                            TessPatchVertex(2, 0, 1)},
                           {0, 1, 2, 1, 0, 3, 0, 1, 4});
    EXPECT_TRUE(TessellatePatchSkin(skin, 0.3f, 0)); // target 4
    EXPECT_EQ(skin.m_uiNumIndices, 18u);
    ASSERT_EQ(skin.m_uiNumVertices, 6u);
    EXPECT_TRUE(NearTess(TessPos(skin, 5), OxaVec3(2, 0, 0)));
    for (const auto& [edge, nUses] : TessEdgeUses(skin))
        EXPECT_NE(edge, std::make_pair(std::vector<float>{0, 0, 0}, std::vector<float>{4, 0, 0}));
}

TEST_F(StitchPatchTessellationTest, TiedLongEdgesSplitTheLowerNumberedOne)
{
    struct SCase
    {
            OxaVec3 m_a[3];
            OxaVec3 m_vMidpoint;
    };
    const SCase aCases[] = {
        {{OxaVec3(0, 0, 0), OxaVec3(2, 0, 0), OxaVec3(1, 3, 0)}, OxaVec3(1.5f, 1.5f, 0)},   // l1 = l2: edge 1
        {{OxaVec3(0, 3, 0), OxaVec3(-1, 0, 0), OxaVec3(1, 0, 0)}, OxaVec3(-0.5f, 1.5f, 0)}, // l0 = l2: edge 0
        {{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(3, 0.5f, 0)}, OxaVec3(1.5f, 0.25f, 0)}, // l2 longest
        {{OxaVec3(0, 0, 0), OxaVec3(1, 3, 0), OxaVec3(2, 0, 0)}, OxaVec3(0.5f, 1.5f, 0)},   // l0 = l1: edge 0
    };
    for (const SCase& c : aCases)
    {
        CSkin skin = MakeTessPatch({TessPatchVertex(c.m_a[0].x, c.m_a[0].y, 0), TessPatchVertex(c.m_a[1].x, c.m_a[1].y, 0),
                                TessPatchVertex(c.m_a[2].x, c.m_a[2].y, 0)},
                               {0, 1, 2});
        EXPECT_TRUE(TessellatePatchSkin(skin, 1.0f, 0));
        ASSERT_EQ(skin.m_uiNumVertices, 4u);
        EXPECT_TRUE(NearTess(TessPos(skin, 3), c.m_vMidpoint)) << TessPos(skin, 3).x << " " << TessPos(skin, 3).y;
        EXPECT_EQ(skin.m_uiNumIndices, 6u);
    }
}

TEST_F(StitchPatchTessellationTest, WellShapedTriangleSplitsAtItsCentroid)
{
    const float h = std::sqrt(3.0f);
    std::vector<SSkinVertex> vecVertices{TessPatchVertex(0, 0, 0, 1.0f), TessPatchVertex(2, 0, 0, 1.0f),
                                         TessPatchVertex(1, h, 0, -1.0f)};
    vecVertices[0].in_vPickIndex = 7;
    vecVertices[1].in_vPickIndex = 9;
    vecVertices[0].in_vColor = 0x00000010u;
    vecVertices[1].in_vColor = 0x00000020u;
    vecVertices[2].in_vColor = 0xFF000021u;
    CSkin skin = MakeTessPatch(vecVertices, {0, 1, 2});
    EXPECT_TRUE(TessellatePatchSkin(skin, 2.0f, 0)); // target 3
    ASSERT_EQ(skin.m_uiNumVertices, 4u);
    ASSERT_EQ(skin.m_uiNumIndices, 9u);
    const SSkinVertex& g = skin.m_pVertices[3];
    EXPECT_TRUE(NearTess(g.in_vPosition.GetXYZ(), OxaVec3(1, h / 3, 0)));
    EXPECT_TRUE(NearTess(g.in_vLodData.GetXYZ(), g.in_vPosition.GetXYZ()));
    EXPECT_NEAR(g.in_vLodData.w, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(g.in_vPickIndex, 7u);
    EXPECT_EQ(g.in_vColor, 0x5500001Bu); // byte means truncated: 0x1B, 0, 0, 0x55
    EXPECT_NEAR(g.in_vNormal.GetXYZ().Length(), 1.0f, 1e-6f);
    EXPECT_EQ(std::vector<uint32_t>(skin.m_pIndices, skin.m_pIndices + 9),
              (std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 2, 0, 3}));
    EXPECT_FLOAT_EQ(skin.m_pVertexData[3].vecAmbientOcclusion.w, 1.0f);
}

TEST_F(StitchPatchTessellationTest, RefinedSquareStaysClosedWithoutEmptyTriangles)
{
    // Splits across shared edges leave no crack: the edges on one triangle only are the square's outline.
    CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(3, 0, 0), TessPatchVertex(3, 1, 0), TessPatchVertex(0, 1, 0)},
                           {0, 1, 2, 0, 2, 3});
    EXPECT_TRUE(TessellatePatchSkin(skin, 20.0f, 0));
    EXPECT_GE(skin.m_uiNumIndices / 3, 42u);
    float fOutline = 0.0f;
    for (const auto& [edge, nUses] : TessEdgeUses(skin))
    {
        EXPECT_LE(nUses, 2);
        if (nUses == 1)
        {
            const OxaVec3 a(edge.first[0], edge.first[1], edge.first[2]);
            const OxaVec3 b(edge.second[0], edge.second[1], edge.second[2]);
            EXPECT_TRUE(a.x == 0 || a.x == 3 || a.y == 0 || a.y == 1);
            fOutline += (b - a).Length();
        }
    }
    EXPECT_NEAR(fOutline, 8.0f, 1e-4f);
    for (uint32_t t = 0; t < skin.m_uiNumIndices / 3; ++t)
        EXPECT_GT(TessNormal(skin, t).z, 0.0f);
}

TEST_F(StitchPatchTessellationTest, ZeroAreaAndNonNumericTrianglesAreNeverSplit)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(1, 0, 0), TessPatchVertex(3, 0, 0), TessPatchVertex(fNaN, 0, 0),
                            TessPatchVertex(1, 1, 0), TessPatchVertex(1, 1, 0)},
                           {0, 1, 2, 3, 4, 0, 4, 5, 1});
    EXPECT_TRUE(TessellatePatchSkin(skin, 5.0f, 0));
    EXPECT_EQ(skin.m_uiNumIndices, 9u);
    EXPECT_EQ(skin.m_uiNumVertices, 6u);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(StitchPatchTessellationTest, HugeAmountStopsAtTheBudgetWithAWarning)
{
    CSkin skin = MakeTessPatch({TessPatchVertex(0, 0, 0), TessPatchVertex(3, 0, 0), TessPatchVertex(3, 1, 0), TessPatchVertex(0, 1, 0),
                            TessPatchVertex(0, 0, -1, -1.0f), TessPatchVertex(1, 0, -1, -1.0f), TessPatchVertex(0, 1, -1, -1.0f)},
                           {0, 1, 2, 0, 2, 3, 4, 5, 6});
    EXPECT_FALSE(TessellatePatchSkin(skin, 1e9f, 0));
    const uint32_t uiTriangles = skin.m_uiNumIndices / 3;
    EXPECT_LE(uiTriangles, c_uiPatchTriangleBudget);
    EXPECT_GE(uiTriangles, c_uiPatchTriangleBudget - 2);
    EXPECT_EQ(std::vector<uint32_t>(skin.m_pIndices, skin.m_pIndices + 3), (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>Stitch patch tessellation stopped at"), std::string::npos);
}
