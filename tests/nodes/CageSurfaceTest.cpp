// The cage build: assembly and relax, break-up into the contributors' skins, refinement and topology tests.
#include "CageTestKit.h"
#include "MeshChecker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <omp.h>
#include <stdexcept>

namespace
{
std::vector<OxaVec3> CageSkinPositions(const CSkin& skin)
{
    std::vector<OxaVec3> vecPositions;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        const OxaVec4& v = skin.m_pVertices[i].in_vPosition;
        vecPositions.emplace_back(v.x, v.y, v.z);
    }
    return vecPositions;
}

bool CageHasPoint(const std::vector<OxaVec3>& vecPoints, const OxaVec3& vecPoint)
{
    return std::any_of(vecPoints.begin(), vecPoints.end(), [&](const OxaVec3& v) {
        return std::abs(v.x - vecPoint.x) < 1e-5f && std::abs(v.y - vecPoint.y) < 1e-5f &&
               std::abs(v.z - vecPoint.z) < 1e-5f;
    });
}
} // namespace

TEST_F(CageTest, CornersWeldWithinTheTolerance)
{
    struct SCase
    {
            OxaVec3 vecOther;
            size_t nVertices;
    };
    const SCase aCases[] = {{OxaVec3(0.00001f, 0.00001f, 0.00001f), 7}, {OxaVec3(0.00002f, 0, 0), 8}};
    SCageContributorRig& sRig = AddContributor();
    for (const SCase& s : aCases)
    {
        sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode),
                              Quad(sRig.m_pNode, s.vecOther, OxaVec3(-1, 0, 0), OxaVec3(-1, -1, 0), OxaVec3(0, -1, 0))};
        Build();
        EXPECT_EQ(m_pCage->m_vecVertices.size(), s.nVertices);
        EXPECT_EQ(m_pCage->m_vecVertices[0], OxaVec3(0, 0, 0)) << "the first corner keeps its position";
        EXPECT_EQ(m_pCage->m_vecFaceIndices.size(), 8u);
    }
}

TEST_F(CageTest, OffsetsBeforeAndAfterRelax)
{
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode),
                          Quad(sRig.m_pNode, OxaVec3(0, 0, 0), OxaVec3(-1, 0, 0), OxaVec3(-1, -1, 0), OxaVec3(0, -1, 0))};
    sRig.m_vecPolygons[0].m_aCorners[0].m_vecSmoothOffset = OxaVec3(0, 0, 0.3f);
    Build();
    EXPECT_EQ(m_pCage->m_vecVertices[0], OxaVec3(0, 0, 0.3f)) << "zero pre-relax offsets do not count";

    sRig.m_vecPolygons[0].m_aCorners[0].m_vecSmoothOffset = OxaVec3();
    sRig.m_vecPolygons[0].m_aCorners[0].m_vecDisplacement = OxaVec3(0, 0, 0.3f);
    Build();
    EXPECT_EQ(m_pCage->m_vecVertices[0], OxaVec3(0, 0, 0.15f)) << "offsets are the mean over every corner";
    EXPECT_EQ(m_pCage->m_vecVertices[1], OxaVec3(1, 0, 0)) << "relax 0 smooths nothing";

    // With relax on, a corner moves towards its neighbours.
    for (SCagePolygon& sPolygon : sRig.m_vecPolygons)
        for (SCageCorner& sCorner : sPolygon.m_aCorners)
            sCorner.m_fRelaxWeight = 1.0f;
    m_pCage->m_pPropertyValues[1].fValue = 0.5f;
    Build();
    EXPECT_LT(m_pCage->m_vecVertices[1].x, 1.0f);
}

TEST_F(CageTest, BuildWithoutContributionsKeepsTheLastSurface)
{
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    Build();
    const std::vector<OxaVec3> vecVertices = m_pCage->m_vecVertices;
    m_pCage->m_vecContributions.clear();
    m_pCage->m_bNeedsBuild = true;
    m_pCage->m_bShowMarker = true;
    m_pCage->ComputeSubD();
    EXPECT_FALSE(m_pCage->m_bShowMarker);
    EXPECT_TRUE(m_pCage->m_bNeedsBuild);
    EXPECT_EQ(m_pCage->m_vecVertices, vecVertices);
}

TEST_F(CageTest, BreakUpEmptiesOrRefusesAsTheInputSays)
{
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    Build();
    ASSERT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 4u);
    ASSERT_EQ(sRig.m_aSkins[0].m_uiNumIndices, 6u);

    // A face naming no polygon leaves every skin as it is.
    std::vector<float> vecRecords(36, 0.0f);
    vecRecords[1] = -1.0f;
    const float afPositions[12] = {};
    m_pCage->BreakUpMesh(afPositions, 4, vecRecords, {0, 1, 2, 3});
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error> Invalid subdivsion surface detected.\n"), std::string::npos);
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 4u);

    // No faces: both groups of every contributor become empty.
    sRig.m_aSkins[1].SetVertexCount(3);
    m_pCage->BreakUpMesh(nullptr, 0, {}, {});
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 0u);
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumIndices, 0u);
    EXPECT_EQ(sRig.m_aSkins[1].m_uiNumVertices, 0u);
}

TEST_F(CageTest, BreakUpWeldsEqualCornersOnly)
{
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode), UnitQuad(sRig.m_pNode, 1.0f)};
    Build();
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 6u) << "the shared edge's vertices are shared";

    sRig.m_vecPolygons[1].m_aCorners[0].m_fU = 0.0f;
    sRig.m_vecPolygons[1].m_aCorners[3].m_fU = 0.0f;
    Build();
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 8u) << "a u seam duplicates them";
}

TEST_F(CageTest, BreakUpGivesEachGroupItsOwnNormals)
{
    SCageContributorRig& sRig = AddContributor();
    // The branch skin in the xy plane, the cap skin folded up along the x axis.
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode),
                          Quad(sRig.m_pNode, OxaVec3(0, 0, 0), OxaVec3(0, 0, 1), OxaVec3(1, 0, 1), OxaVec3(1, 0, 0), 1)};
    Build();
    ASSERT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 4u);
    ASSERT_EQ(sRig.m_aSkins[1].m_uiNumVertices, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(std::abs(sRig.m_aSkins[0].m_pVertices[i].in_vNormal.z), 1.0f, 1e-6f);
        EXPECT_NEAR(std::abs(sRig.m_aSkins[1].m_pVertices[i].in_vNormal.y), 1.0f, 1e-6f);
    }
}

TEST_F(CageTest, PackedWindKeepsTheWeightsOfTheNodesLevels)
{
    m_model.m_sWindConfig.Type = 6;
    SCageContributorRig& sRig = AddContributor();
    sRig.m_pNode->m_fnWindLevel = [](const CScriptedNode&) { return 2; };
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    for (SCageCorner& sCorner : sRig.m_vecPolygons[0].m_aCorners)
    {
        const float afWeights[4] = {0.05f, 0.5f, 0.7f, 0.8f};
        std::copy_n(afWeights, 4, sCorner.m_afWindWeights);
    }
    Build();
    ASSERT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 4u);
    const SSkinVertex& v = sRig.m_aSkins[0].m_pVertices[0];
    EXPECT_EQ(v.GetWind(2), 0.0f) << "below 0.1";
    EXPECT_EQ(v.GetWind(5), 0.5f);
    EXPECT_EQ(v.GetWind(8), 0.0f) << "above the node's level";
    EXPECT_EQ(v.GetWind(11), 0.0f);
}

TEST_F(CageTest, SavedPerVertexValuesSurviveOnlyAtTheSameCount)
{
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    sRig.m_aSkins[0].m_vecStoredAmbientOcclusion.assign(4, OxaVec4(0.1f, 0.2f, 0.3f, 0.4f));
    Build();
    EXPECT_EQ(sRig.m_aSkins[0].m_pVertexData[2].vecAmbientOcclusion, OxaVec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(sRig.m_aSkins[0].m_vecStoredAmbientOcclusion.empty());

    sRig.m_aSkins[0].m_vecStoredAmbientOcclusion.assign(3, OxaVec4(0.1f, 0.2f, 0.3f, 0.4f));
    Build();
    EXPECT_EQ(sRig.m_aSkins[0].m_pVertexData[2].vecAmbientOcclusion, OxaVec4(0, 0, 0, 1));
}

TEST_F(CageTest, UnitQuadAtLevelOne)
{
    m_model.m_bQuadSubdivision = true;
    m_pCage->m_pPropertyValues[0].nValue = 1;
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    Build();
    const CSkin& skin = sRig.m_aSkins[0];
    ASSERT_EQ(skin.m_uiNumVertices, 9u);
    EXPECT_EQ(skin.m_uiNumQuadIndices, 16u);
    EXPECT_EQ(skin.m_uiNumIndices, 24u);
    const std::vector<OxaVec3> vecPositions = CageSkinPositions(skin);
    for (const OxaVec3& v : {OxaVec3(0.125f, 0.125f, 0), OxaVec3(0.875f, 0.125f, 0), OxaVec3(0.875f, 0.875f, 0),
                             OxaVec3(0.125f, 0.875f, 0), OxaVec3(0.5f, 0, 0), OxaVec3(1, 0.5f, 0), OxaVec3(0.5f, 1, 0),
                             OxaVec3(0, 0.5f, 0), OxaVec3(0.5f, 0.5f, 0)})
        EXPECT_TRUE(CageHasPoint(vecPositions, v)) << FormatVec3(v);
    // Texture coordinates are bilinear over the cage face: the corners keep theirs.
    std::vector<OxaVec3> vecUv;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        vecUv.emplace_back(skin.m_pVertices[i].in_vTexCoords.x, skin.m_pVertices[i].in_vTexCoords.y, 0.0f);
    for (float u : {0.0f, 0.5f, 1.0f})
        for (float v : {0.0f, 0.5f, 1.0f})
            EXPECT_TRUE(CageHasPoint(vecUv, OxaVec3(u, v, 0)));
    EXPECT_TRUE(MessageIds().empty());
}

TEST_F(CageTest, RefinedFacesAreLimitedByTheBudget)
{
    CCageNode::SetRefinedFaceBudget(4);
    m_pCage->m_pPropertyValues[0].nValue = 3;
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    Build();
    CCageNode::SetRefinedFaceBudget(CCageNode::c_nDefaultRefinedFaceBudget);
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 9u) << "refined once";
    EXPECT_NE(m_sysApp.GetPrintedText().find("<warning>"), std::string::npos);
}

TEST_F(CageTest, ExceptionInTheRefinedHandOverFallsBackToTheCage)
{
    m_pCage->m_pPropertyValues[0].nValue = 1;
    SCageContributorRig& sRig = AddContributor();
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode)};
    int nCalls = 0;
    sRig.m_pNode->m_fnOwnWindData = [&nCalls](const CScriptedNode&, float* pWind) {
        if (nCalls++ == 0)
            throw std::runtime_error("wind data unavailable");
        std::fill_n(pWind, 12, 0.0f);
    };
    Build();
    EXPECT_EQ(MessageIds(), std::set<int32_t>{93});
    EXPECT_EQ(sRig.m_aSkins[0].m_uiNumVertices, 4u) << "the unrefined cage";
}

TEST_F(CageTest, TopologyFaultsRevertToTheCage)
{
    struct SCase
    {
            const char* szName;
            std::vector<std::vector<OxaVec3>> vecQuads;
            std::set<int32_t> setExpected;
    };
    const std::vector<SCase> vecCases = {
        {"corners 1 and 2 welded", {{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {89, 92}},
        {"opposite winding", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}}},
         {91, 92}},
        {"three quads on one edge",
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
          {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
          {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
         {90, 91, 92}},
        {"diagonal repeat", {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}}, {89, 92}},
        {"corner not finite", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, std::nanf(""), 0}}}, {92}},
        {"corner infinite", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, INFINITY, 0}}}, {92}},
    };
    m_pCage->m_pPropertyValues[0].nValue = 1;
    SCageContributorRig& sRig = AddContributor();
    for (const SCase& s : vecCases)
    {
        sRig.m_vecPolygons.clear();
        for (const std::vector<OxaVec3>& q : s.vecQuads)
            sRig.m_vecPolygons.push_back(Quad(sRig.m_pNode, q[0], q[1], q[2], q[3]));
        m_pGenerator->m_sMessageCollector.m_vecMergedMessages.clear();
        sRig.m_pNode->m_bSubDDirty = false;
        Build();
        EXPECT_EQ(MessageIds(), s.setExpected) << s.szName;
        EXPECT_TRUE(m_pCage->m_bShowMarker) << s.szName;
        EXPECT_TRUE(sRig.m_pNode->m_bSubDDirty) << s.szName;
        EXPECT_LE(sRig.m_aSkins[0].m_uiNumVertices, 4u * s.vecQuads.size()) << "unrefined: " << s.szName;
    }
    sRig.m_vecPolygons = {Quad(sRig.m_pNode, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    Build();
    EXPECT_EQ(m_pCage->m_vecMarker, OxaVec3(1, 0, 0));
}

TEST_F(CageTest, VertexOfTooManyFacesIsRefusedByTheLibraryAndTheCageIsShown)
{
    // A fan of 65,536 quads around one vertex: a valence the subdivision library cannot hold.
    constexpr int c_nFaces = 65536;
    m_pCage->m_pPropertyValues[0].nValue = 1;
    SCageContributorRig& sRig = AddContributor();
    const auto ring = [](int j) {
        const float a = 6.2831853f * static_cast<float>(j % (2 * c_nFaces)) / static_cast<float>(2 * c_nFaces);
        return OxaVec3(10.0f * std::cos(a), 10.0f * std::sin(a), 0.0f);
    };
    sRig.m_vecPolygons.reserve(c_nFaces);
    for (int i = 0; i < c_nFaces; ++i)
        sRig.m_vecPolygons.push_back(
            Quad(sRig.m_pNode, OxaVec3(0, 0, 0), ring(2 * i), ring(2 * i + 1), ring(2 * i + 2)));
    Build();
    ASSERT_EQ(m_pCage->m_vecVertices.size(), static_cast<size_t>(2 * c_nFaces + 1));
    EXPECT_EQ(MessageIds(), std::set<int32_t>{93});
    EXPECT_GT(sRig.m_aSkins[0].m_uiNumVertices, 0u);
    EXPECT_LE(sRig.m_aSkins[0].m_uiNumVertices, 4u * c_nFaces) << "the unrefined cage";
}

TEST_F(CageTest, FirstFaultyFaceFailsEveryLaterFace)
{
    m_pCage->m_pPropertyValues[0].nValue = 1;
    for (int i = 0; i < 10; ++i)
    {
        SCageContributorRig& sRig = AddContributor();
        sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode, static_cast<float>(2 * i))};
    }
    m_deqContributors[0].m_vecPolygons[0].m_aCorners[2].m_vecPosition = OxaVec3(1, 0, 0);
    Build();
    EXPECT_EQ(m_pCage->m_nFaultyFace, 36);
    for (const SCageContributorRig& sRig : m_deqContributors)
        EXPECT_TRUE(sRig.m_pNode->m_bSubDDirty);
}

TEST_F(CageTest, TwoContributorsShareOneSmoothSurface)
{
    m_pCage->m_pPropertyValues[0].nValue = 2;
    SCageContributorRig& sA = AddContributor();
    SCageContributorRig& sB = AddContributor();
    sA.m_vecPolygons = {UnitQuad(sA.m_pNode)};
    sB.m_vecPolygons = {UnitQuad(sB.m_pNode, 1.0f)};
    std::vector<SSkinVertex> aRuns[2];
    const int anThreads[2] = {1, 8};
    for (int r = 0; r < 2; ++r)
    {
        omp_set_num_threads(anThreads[r]);
        Build();
        for (const SCageContributorRig* pRig : {&sA, &sB})
        {
            ASSERT_EQ(pRig->m_aSkins[0].m_uiNumVertices, 25u);
            EXPECT_EQ(pRig->m_aSkins[0].m_uiNumIndices, 96u);
            aRuns[r].insert(aRuns[r].end(), pRig->m_aSkins[0].m_pVertices, pRig->m_aSkins[0].m_pVertices + 25);
        }
    }
    omp_set_num_threads(omp_get_num_procs());
    EXPECT_EQ(std::memcmp(aRuns[0].data(), aRuns[1].data(), aRuns[0].size() * sizeof(SSkinVertex)), 0);
    EXPECT_TRUE(MessageIds().empty());
    // Each refined skin is a sound mesh inside the two cage quads, its texture coordinates over their faces.
    OxaBox boxCage;
    boxCage.ExpandToInclude(OxaVec3(0.0f, 0.0f, 0.0f));
    boxCage.ExpandToInclude(OxaVec3(2.0f, 1.0f, 0.0f));
    for (const SCageContributorRig* pRig : {&sA, &sB})
    {
        const CMeshChecker checker(pRig->m_aSkins[0]);
        EXPECT_TRUE(checker.IsSound());
        EXPECT_TRUE(checker.InsideBox(boxCage));
        EXPECT_TRUE(checker.TexCoordsWithin(OxaVec2(0.0f, 0.0f), OxaVec2(2.0f, 1.0f)));
    }

    // The shared edge x = 1 has the same points in both skins.
    std::vector<OxaVec3> vecEdgeA, vecEdgeB;
    for (const OxaVec3& v : CageSkinPositions(sA.m_aSkins[0]))
        if (std::abs(v.x - 1.0f) < 1e-6f)
            vecEdgeA.push_back(v);
    for (const OxaVec3& v : CageSkinPositions(sB.m_aSkins[0]))
        if (std::abs(v.x - 1.0f) < 1e-6f)
            vecEdgeB.push_back(v);
    EXPECT_EQ(vecEdgeA.size(), 5u);
    ASSERT_EQ(vecEdgeA.size(), vecEdgeB.size());
    for (const OxaVec3& v : vecEdgeA)
        EXPECT_TRUE(CageHasPoint(vecEdgeB, v));
}

TEST_F(CageTest, ATriangleBesideAQuadRefinesIntoThreeQuadsAndHandsOverOneTriangleUnrefined)
{
    m_model.m_bQuadSubdivision = true;
    SCageContributorRig& sRig = AddContributor();
    SCagePolygon sTriangle = Quad(sRig.m_pNode, OxaVec3(1, 0, 0), OxaVec3(2, 0.5f, 0), OxaVec3(1, 1, 0), OxaVec3());
    sTriangle.m_nCornerCount = 3;
    sRig.m_vecPolygons = {UnitQuad(sRig.m_pNode), sTriangle};
    // Level 0: the welded cage of 5 vertices, the triangle's face with its empty fourth place, one real triangle.
    Build();
    ASSERT_EQ(m_pCage->m_vecVertices.size(), 5u);
    ASSERT_EQ(m_pCage->m_vecFaceIndices.size(), 8u);
    EXPECT_EQ(m_pCage->m_vecFaceIndices[7], -1);
    const CSkin& skin = sRig.m_aSkins[0];
    EXPECT_EQ(skin.m_uiNumVertices, 5u);
    EXPECT_EQ(CountExportedTriangles(skin, 0, skin.m_uiNumIndices), 3u);
    // Level 1: four quads of the quad and three of the triangle, sharing the edge, without a message.
    m_pCage->m_pPropertyValues[0].nValue = 1;
    Build();
    EXPECT_EQ(skin.m_uiNumQuadIndices, 4u * 7u);
    EXPECT_EQ(skin.m_uiNumVertices, 9u + 7u - 3u);
    EXPECT_TRUE(MessageIds().empty());
}
