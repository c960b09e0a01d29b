// The mesh primitives of the stitch builders: cutting a triangle with a plane (kept, deleted, split, with the
// marks, cut points and cut indices), loading vertex lists into a skin, and the tolerance weld.
#include "RecordingSysApp.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t D = c_uiDeletedIndex;
constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();

// Copied vertices carry the weight 1.0, as the builders set it before they clip.
SSkinVertex ClipVertex(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    SSkinVertex s;
    s.in_vPosition = OxaVec4(x, y, z, 1.0f);
    s.in_vTexCoords = OxaVec4(u, v, 0.0f, 0.0f);
    s.in_vLodData.w = 1.0f;
    return s;
}

OxaVec3 Position(const SSkinVertex& s)
{
    return s.in_vPosition.GetXYZ();
}

// The winding normal of triangle k of the list.
OxaVec3 FaceNormal(const std::vector<SSkinVertex>& vecVertices, const std::vector<uint32_t>& vecIndices, size_t k)
{
    const OxaVec3 a = Position(vecVertices[vecIndices[k]]);
    return Cross(Position(vecVertices[vecIndices[k + 1]]) - a, Position(vecVertices[vecIndices[k + 2]]) - a);
}

class StitchMeshPrimitivesTest : public CRecordingSysAppTest
{
};
} // namespace

TEST_F(StitchMeshPrimitivesTest, ClipTriangleByPlane)
{
    // The plane z = 0; the corners' z values decide, x and y make a triangle facing +Z in list order.
    struct SCase
    {
            const char* szCase;
            float az[3];
            bool bDrop;
            bool bMark;
            std::vector<uint32_t> vecIndices; // the whole list afterwards (vertices 3 and 4 are P and Q)
            std::vector<float> vecWeights;    // of every vertex afterwards
    };
    const std::vector<SCase> vecCases = {
        {"on the plane, marked", {0, 0, 0}, true, true, {0, 1, 2}, {-1, -1, -1}},
        {"below, unmarked", {-1, -1, -1}, true, false, {0, 1, 2}, {1, 1, 1}},
        {"above, kept", {1, 1, 1}, false, true, {0, 1, 2}, {1, 1, 1}},
        {"above, dropped", {1, 1, 1}, true, true, {D, D, D}, {1, 1, 1}},
        {"two above, dropped", {1, 1, -1}, true, true, {D, D, D, 3, 4, 2}, {1, 1, -1, -2, -2}},
        {"one above, dropped", {-1, -1, 1}, true, true, {D, D, D, 0, 1, 4, 0, 4, 3}, {-1, -1, 1, -2, -2}},
        {"one above, kept", {-1, -1, 1}, false, false, {D, D, D, 0, 1, 4, 0, 4, 3, 3, 4, 2}, {1, 1, 1, 1, 1}},
        // The lone corner first or second: the corners turn, keeping the winding, so that it comes last.
        {"lone corner first", {-1, 1, 1}, true, true, {D, D, D, 3, 4, 0}, {-1, 1, 1, -2, -2}},
        {"lone corner second", {1, -1, 1}, true, true, {D, D, D, 3, 4, 1}, {1, -1, 1, -2, -2}},
        // A corner on the plane beside two above is the lone non-positive one: P and Q land on it.
        {"corner on the plane", {1, 1, 0}, true, true, {D, D, D, 3, 4, 2}, {1, 1, -1, -2, -2}},
        // A corner that is not a number is not positive, and the split it would need has no fraction.
        {"corner not a number", {1, 1, c_fNaN}, true, true, {0, 1, 2}, {1, 1, -1}},
    };
    const float ax[3] = {0.0f, 2.0f, 0.0f}, ay[3] = {0.0f, 0.0f, 2.0f};
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.szCase);
        std::vector<SSkinVertex> vecVertices;
        for (int c = 0; c < 3; ++c)
            vecVertices.push_back(ClipVertex(ax[c], ay[c], sCase.az[c], ax[c] * 0.25f, 0.5f));
        std::vector<uint32_t> vecIndices = {0, 1, 2};
        std::vector<OxaVec3> vecCutPoints;
        std::vector<uint32_t> vecCutIndices;
        ClipTriangleByPlane(OxaVec4(0, 0, 1, 0), vecVertices, vecIndices, 0, 1, 2, 0, sCase.bDrop, sCase.bMark,
                            &vecCutPoints, &vecCutIndices);
        EXPECT_EQ(vecIndices, sCase.vecIndices);
        std::vector<float> vecWeights;
        for (const SSkinVertex& s : vecVertices)
            vecWeights.push_back(s.in_vLodData.w);
        EXPECT_EQ(vecWeights, sCase.vecWeights);
        const bool bSplit = vecVertices.size() == 5;
        EXPECT_EQ(vecCutPoints.size(), bSplit ? 1u : 0u);
        EXPECT_EQ(vecCutIndices, bSplit ? std::vector<uint32_t>({3, 4}) : std::vector<uint32_t>());
        if (!bSplit)
            continue;
        // P and Q lie on the plane, on the edges to the lone corner, with their texture coordinates between.
        for (int n : {3, 4})
        {
            EXPECT_NEAR(vecVertices[n].in_vPosition.z, 0.0f, 1e-6f);
            EXPECT_NEAR(vecVertices[n].in_vTexCoords.x, vecVertices[n].in_vPosition.x * 0.25f, 1e-6f);
        }
        EXPECT_EQ(vecCutPoints[0], Position(vecVertices[3]));
        for (size_t k = 3; k < vecIndices.size(); k += 3)
        {
            const OxaVec3 n = FaceNormal(vecVertices, vecIndices, k);
            if (n.Length() > 1e-5f) // the cut through a corner leaves a triangle without area
            {
                EXPECT_GT(n.z, 0.0f) << "the winding of triangle " << k / 3;
            }
        }
    }

    // Splits add one cut point and two cut indices each; the plane's scale does not move the cut.
    std::vector<SSkinVertex> vecVertices = {ClipVertex(0, 0, 1), ClipVertex(1, 0, 1), ClipVertex(0, 1, -3),
                                            ClipVertex(5, 5, 5)};
    std::vector<uint32_t> vecIndices = {0, 1, 2, 1, 3, 2, 0, 1, 3};
    std::vector<OxaVec3> vecCutPoints;
    std::vector<uint32_t> vecCutIndices;
    for (size_t k = 0; k < 9; k += 3)
        ClipTriangleByPlane(OxaVec4(0, 0, 4, 0), vecVertices, vecIndices, k, k + 1, k + 2, 0, true, false,
                            &vecCutPoints, &vecCutIndices);
    EXPECT_EQ(vecCutPoints.size(), 2u);
    EXPECT_EQ(vecCutIndices, (std::vector<uint32_t>{4, 5, 6, 7}));
    EXPECT_NEAR(vecCutPoints[0].y, 0.25f, 1e-6f);
    RemoveDeletedIndices(vecIndices);
    EXPECT_EQ(vecIndices, (std::vector<uint32_t>{4, 5, 2, 6, 7, 2}));

    // One index position named three times is no triangle: nothing happens, not even marking.
    std::vector<SSkinVertex> vecSame = {ClipVertex(0, 0, -1)};
    std::vector<uint32_t> vecOne = {0};
    ClipTriangleByPlane(OxaVec4(0, 0, 1, 0), vecSame, vecOne, 0, 0, 0, 0, true, true, nullptr, nullptr);
    EXPECT_EQ(vecSame[0].in_vLodData.w, 1.0f);
}

TEST_F(StitchMeshPrimitivesTest, SetGeometryVerticesReusesAndOnlyGrows)
{
    CSkin skin;
    // Without vertices the skin stays empty, whatever indices come.
    SetGeometryVertices(skin, {}, {0, 1, 2}, nullptr);
    EXPECT_EQ(skin.m_uiNumVertices, 0u);
    EXPECT_EQ(skin.m_uiNumIndices, 0u);

    std::vector<SSkinVertex> vecVertices = {ClipVertex(0, 0, 0), ClipVertex(1, 0, 0), ClipVertex(0, 1, 0),
                                            ClipVertex(1, 1, 0)};
    vecVertices[1].in_vPosition.w = 0.25f;
    vecVertices[2].in_vLodData.w = -2.0f;
    std::vector<SSkinVertexData> vecExtras(4);
    vecExtras[3].nBoneId = 7;
    skin.SetQuadIndexCount(4);
    skin.BuildFacePlanes();
    SetGeometryVertices(skin, vecVertices, {0, 1, 2, 2, 1, 3}, &vecExtras);
    ASSERT_EQ(skin.m_uiNumVertices, 4u);
    EXPECT_EQ(skin.m_uiNumVerticesBuilt, 4u);
    EXPECT_EQ(skin.m_uiNumIndices, 6u);
    EXPECT_EQ(skin.m_uiNumQuadIndices, 0u);
    EXPECT_EQ(skin.m_pFacePlanes, nullptr) << "planes of the old triangles";
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(skin.m_pVertices[i].in_vPosition.w, 1.0f);
    EXPECT_EQ(skin.m_pVertices[2].in_vLodData.w, -2.0f) << "the clip marks stay for the loop detection";
    EXPECT_EQ(skin.m_pVertexData[3].nBoneId, 7);
    EXPECT_EQ(skin.m_pIndices[5], 3u);

    // A smaller load keeps the arrays; without extras every record is the default one.
    const SSkinVertex* pBlock = skin.m_pVertices;
    const uint32_t* pIndices = skin.m_pIndices;
    vecVertices.resize(3);
    SetGeometryVertices(skin, vecVertices, {2, 1, 0}, nullptr);
    EXPECT_EQ(skin.m_pVertices, pBlock);
    EXPECT_EQ(skin.m_pIndices, pIndices);
    EXPECT_EQ(skin.m_uiVertexCapacity, 4u);
    EXPECT_EQ(skin.m_uiIndexCapacity, 6u);
    EXPECT_EQ(skin.m_uiNumVertices, 3u);
    EXPECT_EQ(skin.m_pVertexData[0].nBoneId, 0);
    EXPECT_EQ(skin.m_pIndices[0], 2u);
    // A larger one grows vertices and records together.
    vecVertices.assign(9, ClipVertex(0, 0, 0));
    SetGeometryVertices(skin, vecVertices, {}, nullptr);
    EXPECT_EQ(skin.m_uiVertexCapacity, 9u);
    EXPECT_EQ(reinterpret_cast<const void*>(skin.m_pVertexData), reinterpret_cast<const void*>(skin.m_pVertices + 9));
    EXPECT_EQ(skin.m_uiNumIndices, 0u);
}

TEST_F(StitchMeshPrimitivesTest, WeldLeavesEverythingWhenItCannotWeld)
{
    struct SCase
    {
            const char* szCase;
            float fPosition;
            float fUv;
            float fBadCoordinate; // written into the x of vertex 1 unless 0
            bool bBadU;
    };
    for (const SCase& sCase : {SCase{"zero tolerance", 0.0f, 1.0f, 0.0f, false},
                               SCase{"negative tolerance", -1.0f, 1.0f, 0.0f, false},
                               SCase{"tolerance not a number", c_fNaN, 1.0f, 0.0f, false},
                               SCase{"UV tolerance not a number", 1.0f, c_fNaN, 0.0f, false},
                               SCase{"position not a number", 1.0f, 1.0f, c_fNaN, false},
                               SCase{"position infinite", 1.0f, 1.0f, INFINITY, false},
                               SCase{"u not a number", 1.0f, 1.0f, 0.0f, true}})
    {
        SCOPED_TRACE(sCase.szCase);
        std::vector<SSkinVertex> vecVertices = {ClipVertex(0, 0, 0), ClipVertex(0, 0, 0), ClipVertex(0, 0, 0)};
        if (sCase.fBadCoordinate != 0.0f)
            vecVertices[1].in_vPosition.x = sCase.fBadCoordinate;
        if (sCase.bBadU)
            vecVertices[2].in_vTexCoords.x = c_fNaN;
        std::vector<uint32_t> vecIndices = {0, 1, 2};
        std::vector<uint32_t> vecCut = {1, 1};
        WeldSkinVertices(vecVertices, vecIndices, &vecCut, sCase.fPosition, sCase.fUv);
        EXPECT_EQ(vecVertices.size(), 3u);
        EXPECT_EQ(vecIndices, (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(vecCut, (std::vector<uint32_t>{1, 1}));
    }
}

TEST_F(StitchMeshPrimitivesTest, WeldGroupsByBothTolerances)
{
    // 0 and 2 share a position but not their texture coordinates (a seam); 1 repeats 0 within both
    // tolerances; 3 repeats 2; 4 stands apart.
    std::vector<SSkinVertex> vecVertices = {ClipVertex(0, 0, 0, 0.0f, 0.0f), ClipVertex(0.05f, 0, -0.05f, 0.005f, 0.0f),
                                            ClipVertex(0, 0, 0, 0.5f, 0.0f), ClipVertex(0, 0.1f, 0, 0.5f, 0.01f),
                                            ClipVertex(1, 0, 0, 0.0f, 0.0f)};
    vecVertices[0].in_vNormal = OxaVec4(1, 0, 0, 0);
    vecVertices[1].in_vNormal = OxaVec4(0, 1, 0, 0);
    std::vector<uint32_t> vecIndices = {0, 1, 4, 2, 3, 4, 1, 9, 4};
    std::vector<uint32_t> vecCut = {0, 1, 2, 3, 3, 4, 9, 0};
    WeldSkinVertices(vecVertices, vecIndices, &vecCut, 0.1f, 0.01f);
    ASSERT_EQ(vecVertices.size(), 3u);
    EXPECT_EQ(vecVertices[0].in_vNormal.x, 1.0f) << "the first of a group keeps its attributes";
    EXPECT_EQ(vecVertices[0].in_vPosition.x, 0.0f);
    EXPECT_EQ(vecVertices[1].in_vTexCoords.x, 0.5f);
    EXPECT_EQ(vecVertices[2].in_vPosition.x, 1.0f);
    // A corner that names no vertex collapses its triangle.
    EXPECT_EQ(vecIndices, (std::vector<uint32_t>{0, 0, 2, 1, 1, 2, 0, 0, 0}));
    EXPECT_EQ(vecCut, (std::vector<uint32_t>{0, 1, 2, 0}));

    // Welding again changes nothing.
    const std::vector<uint32_t> vecIndicesOnce = vecIndices;
    WeldSkinVertices(vecVertices, vecIndices, &vecCut, 0.1f, 0.01f);
    EXPECT_EQ(vecVertices.size(), 3u);
    EXPECT_EQ(vecIndices, vecIndicesOnce);
    EXPECT_EQ(vecCut, (std::vector<uint32_t>{0, 1, 2, 0}));

    // No vertices: every triangle collapses.
    std::vector<SSkinVertex> vecNone;
    std::vector<uint32_t> vecTriangles = {0, 1, 2, 3, 4, 5};
    WeldSkinVertices(vecNone, vecTriangles, nullptr, 0.1f, 0.01f);
    EXPECT_TRUE(vecNone.empty());
    EXPECT_EQ(vecTriangles, (std::vector<uint32_t>(6, 0)));
}

TEST_F(StitchMeshPrimitivesTest, WeldChainsJoinTheFirstRepresentative)
{
    // a ~ b ~ c with a and c apart: which groups come out depends only on the list order.
    const SSkinVertex a = ClipVertex(0, 0, 0), b = ClipVertex(0.6f, 0, 0), c = ClipVertex(1.2f, 0, 0);
    struct SCase
    {
            std::vector<SSkinVertex> vecVertices;
            std::vector<uint32_t> vecGroups; // of the vertices, in list order
    };
    for (const SCase& sCase : {SCase{{a, b, c}, {0, 0, 1}}, SCase{{b, a, c}, {0, 0, 0}}, SCase{{a, c, b}, {0, 1, 0}},
                               SCase{{c, a, b}, {0, 1, 0}}})
        for (int nRun = 0; nRun < 2; ++nRun)
        {
            std::vector<SSkinVertex> vecVertices = sCase.vecVertices;
            std::vector<uint32_t> vecIndices = {0, 1, 2};
            WeldSkinVertices(vecVertices, vecIndices, nullptr, 1.0f, 1.0f);
            EXPECT_EQ(vecIndices, sCase.vecGroups);
        }
}

TEST_F(StitchMeshPrimitivesTest, WeldAgreesWithTheSearchOfEveryRepresentative)
{
    // Clusters of near copies across cell borders, on a coarse lattice so that neighbours chain: the grid must
    // give what a search of all representatives in insertion order gives.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lattice(-6, 6);
    std::uniform_real_distribution<float> jitter(-0.03f, 0.03f);
    std::vector<SSkinVertex> vecVertices;
    for (int i = 0; i < 3000; ++i)
        vecVertices.push_back(ClipVertex(0.05f * float(lattice(random)) + jitter(random),
                                         0.05f * float(lattice(random)) + jitter(random), 0.05f * float(lattice(random)),
                                         0.01f * float(lattice(random) % 2), 0.0f));
    const float fPosition = 0.04f, fUv = 0.005f;
    std::vector<uint32_t> vecExpected;
    std::vector<size_t> vecRepresentatives;
    for (const SSkinVertex& v : vecVertices)
    {
        uint32_t g = 0;
        for (; g < vecRepresentatives.size(); ++g)
        {
            const SSkinVertex& r = vecVertices[vecRepresentatives[g]];
            if (std::fabs(r.in_vPosition.x - v.in_vPosition.x) <= fPosition &&
                std::fabs(r.in_vPosition.y - v.in_vPosition.y) <= fPosition &&
                std::fabs(r.in_vPosition.z - v.in_vPosition.z) <= fPosition &&
                std::fabs(r.in_vTexCoords.x - v.in_vTexCoords.x) <= fUv &&
                std::fabs(r.in_vTexCoords.y - v.in_vTexCoords.y) <= fUv)
                break;
        }
        if (g == vecRepresentatives.size())
            vecRepresentatives.push_back(static_cast<size_t>(&v - vecVertices.data()));
        vecExpected.push_back(g);
    }
    std::vector<uint32_t> vecIndices(vecVertices.size());
    for (uint32_t i = 0; i < vecIndices.size(); ++i)
        vecIndices[i] = i;
    vecIndices.resize(vecIndices.size() / 3 * 3);
    vecExpected.resize(vecIndices.size());
    WeldSkinVertices(vecVertices, vecIndices, nullptr, fPosition, fUv);
    EXPECT_EQ(vecVertices.size(), vecRepresentatives.size());
    EXPECT_EQ(vecIndices, vecExpected);
    EXPECT_LT(vecVertices.size(), 2000u) << "the lattice makes copies";
}
