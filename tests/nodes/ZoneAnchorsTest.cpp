// Where the children of a zone stand: the disc answer, and the mesh answer with its seeds, the mask tests and the
// mask pre-filter, area-weighted draws, surface adhesion and sinking, on one and on several threads.
#include "nodes/ZoneNode/ZoneNode.h"
#include "PlacementNodeRig.h"
#include "assets/MeshRecords.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/RandomTable.h"

#include <omp.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <tuple>

namespace
{
class ZoneAnchorsTest : public TPlacementNodeFixture<CZoneNode>
{
    protected:
        ZoneAnchorsTest() : TPlacementNodeFixture<CZoneNode>("Zone")
        {
            m_pZone = AddNode();
            // The children's generator, whose masks the mesh answer reads.
            m_pChildren = CreateGenerator(&m_model, m_model.GetNodeTemplate("Branch"));
            LinkGenerators(&m_model, m_pGenerator, m_pChildren);
        }
        void SetValue(int nRecord, float fValue) { m_pZone->m_pPropertyValues[nRecord].fValue = fValue; }
        void SetFlag(int nRecord, bool bOn) { m_pZone->m_pPropertyValues[nRecord].nValue = bOn ? 1 : 0; }
        // A level of triangles, each three positions with one normal for all three corners and texture
        // coordinates (0, 0), (1, 0), (0, 1); the zone shows it untransformed at the origin.
        void UseTriangles(const std::vector<std::array<OxaVec3, 3>>& vecTriangles, const OxaVec3& vecNormal)
        {
            std::string strName = "anchors";
            CAssets& assets = m_model.GetAssets();
            SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strName, -1))];
            SMeshLod& sLevel = sMesh.Lods[0];
            const OxaVec2 avecUv[3] = {OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f), OxaVec2(0.0f, 1.0f)};
            for (const std::array<OxaVec3, 3>& aCorners : vecTriangles)
                for (int i = 0; i < 3; ++i)
                {
                    SMeshVertex sVertex;
                    sVertex.Position = aCorners[static_cast<size_t>(i)];
                    sVertex.Normal = vecNormal;
                    sVertex.TexCoord = avecUv[i];
                    sLevel.Indices.push_back(static_cast<int32_t>(sLevel.Vertices.size()));
                    sLevel.Vertices.push_back(sVertex);
                }
            SetFlag(CZoneNode::eRecordMeshesEnable, true);
            SetFlag(CZoneNode::eRecordPlaceAtOrigin, true);
            SetFlag(CZoneNode::eRecordUseActualSize, false);
            SetValue(CZoneNode::eRecordMeshSize, 1.0f);
            m_pZone->SetAuxPrimary(0, assets.m_asMeshes.back().ID);
            ASSERT_TRUE(m_pZone->ComputePlacement());
        }
        // Translated copies of one right triangle of legs 1 along X and Y, 10 apart along X.
        void UseTriangleRow(int nCount)
        {
            std::vector<std::array<OxaVec3, 3>> vecTriangles;
            for (int i = 0; i < nCount; ++i)
            {
                const OxaVec3 o(10.0f * static_cast<float>(i), 0.0f, 0.0f);
                vecTriangles.push_back({o, o + OxaVec3(1, 0, 0), o + OxaVec3(0, 1, 0)});
            }
            UseTriangles(vecTriangles, OxaVec3(0.0f, 0.0f, 1.0f));
        }
        CAssets::SMask& AddMask(int nType, bool bExclusive)
        {
            std::string strName = "mask";
            CAssets& assets = m_model.GetAssets();
            CAssets::SMask& sMask = assets.m_asMasks[static_cast<size_t>(assets.AddMask(strName, -1))];
            sMask.Type = nType;
            sMask.Exclusive = bExclusive;
            auto* pMasks = static_cast<OxaMultiProperty*>(m_pChildren->FindProperty("Generation:Masks"));
            pMasks->AppendEntry();
            m_model.RefreshMaskReferences();
            pMasks->GetChildProperty(pMasks->GetEntryCount() - 1, 0)->SetClampedInt(sMask.ID);
            return sMask;
        }
        bool Anchor(float t, float fRoll, uint32_t uiSeed, OxaVec3& vecPos, OxaMatrix3& matFrame)
        {
            OxaMatrix3 matAttach;
            float fDistance = 0.0f;
            float fRadius = 0.0f;
            return m_pZone->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, t, fRoll, fRadius, nullptr, uiSeed,
                                          m_pChildren, 1);
        }

        CZoneNode* m_pZone = nullptr;
        CGenerator* m_pChildren = nullptr;
};
} // namespace

TEST_F(ZoneAnchorsTest, TheDiscAnswer)
{
    SetValue(CZoneNode::eRecordRadius, 2.0f);
    ASSERT_TRUE(m_pZone->ComputePlacement());
    // The distance from the tree base the zone's parent reported for it.
    m_pZone->m_fDistanceFromParentBase = 7.5f;
    const OxaVec3 r0 = m_pZone->m_matFrame.GetColumn(0);
    const OxaVec3 r1 = m_pZone->m_matFrame.GetColumn(1);
    const OxaVec3 r2 = m_pZone->m_matFrame.GetColumn(2);
    for (const auto& [bFan, vecFirst] : {std::pair{false, r1}, std::pair{true, r0 * -1.0f}})
    {
        SetFlag(CZoneNode::eRecordFanOutChildren, bFan);
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadius = 0.0f;
        ASSERT_TRUE(m_pZone->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.5f, 0.25f, fRadius, nullptr, 3,
                                           nullptr, 1));
        ExpectVectorNear(vecPos, m_pZone->m_vecCenter + r1 * 1.0f, 1e-5f, "position");
        ExpectVectorNear(matFrame.GetColumn(0), vecFirst, 1e-5f, "turned first axis");
        ExpectVectorNear(matFrame.GetColumn(2), r2, 0.0f, "up");
        EXPECT_TRUE(IsRotationFrame(matFrame));
        EXPECT_EQ(std::memcmp(matFrame.m, matAttach.m, sizeof(matFrame.m)), 0);
        EXPECT_FLOAT_EQ(fRadius, -1.0f);
        EXPECT_FLOAT_EQ(fDistance, 7.5f);
    }
    // Straight along the first axis at roll 0, the rim at t = 1.
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    ASSERT_TRUE(Anchor(1.0f, 0.0f, 0, vecPos, matFrame));
    ExpectVectorNear(vecPos, m_pZone->m_vecCenter + r0 * 2.0f, 0.0f, "rim");
    // A zone that was not placed answers nothing.
    m_pParent->SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_FALSE(m_pZone->ComputePlacement());
    EXPECT_FALSE(Anchor(0.5f, 0.25f, 0, vecPos, matFrame));
}

TEST_F(ZoneAnchorsTest, SeedsPickTheTriangleAndTheRollTheWeights)
{
    UseTriangleRow(8);
    // With the mesh flag off the mesh zone answers as a disc.
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    ASSERT_TRUE(m_pZone->EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 1.0f, 0.0f, fRadius, nullptr, 0,
                                       m_pChildren, 0));
    ExpectVectorNear(vecPos, m_pZone->m_vecCenter + m_pZone->m_matFrame.GetColumn(0) * m_pZone->m_fRadius, 0.0f,
                     "disc answer");

    // The same values give the same point; other seeds move it to another triangle at the same place in it.
    OxaVec3 vecFirst;
    ASSERT_TRUE(Anchor(0.3f, 0.7f, 5, vecFirst, matFrame));
    ASSERT_TRUE(Anchor(0.3f, 0.7f, 5, vecPos, matFrame));
    EXPECT_EQ(std::memcmp(&vecFirst, &vecPos, sizeof(OxaVec3)), 0);
    const auto inTriangle = [](const OxaVec3& p) {
        const float fOrigin = 10.0f * std::floor(p.x / 10.0f + 0.05f);
        return OxaVec3(p.x - fOrigin, p.y, p.z);
    };
    int nOtherTriangles = 0;
    for (uint32_t uiSeed = 0; uiSeed < 40; ++uiSeed)
    {
        ASSERT_TRUE(Anchor(0.3f, 0.7f, uiSeed, vecPos, matFrame));
        ExpectVectorNear(inTriangle(vecPos), inTriangle(vecFirst), 1e-5f, "same weights");
        nOtherTriangles += std::fabs(vecPos.x - vecFirst.x) > 1.0f ? 1 : 0;
        EXPECT_GE(inTriangle(vecPos).x, -1e-5f);
        EXPECT_LE(inTriangle(vecPos).x + inTriangle(vecPos).y, 1.0f + 1e-5f);
    }
    EXPECT_GT(nOtherTriangles, 0);
    // Another roll fraction changes the weights.
    ASSERT_TRUE(Anchor(0.3f, 0.2f, 5, vecPos, matFrame));
    EXPECT_GT((inTriangle(vecPos) - inTriangle(vecFirst)).Length(), 1e-4f);

    // The one draw of an unmasked zone, worked out from the random table: a negative roll fraction and one beyond
    // a full turn wrap as unsigned 32-bit numbers, and so does a large seed ID.
    const auto bits = [](float f) { return static_cast<uint32_t>(static_cast<int64_t>(f * 2147483648.0f)); };
    for (const auto& [t, fRoll, uiSeed] : {std::tuple{0.3f, 0.7f, 5u}, std::tuple{0.999f, -0.3f, 4000000000u},
                                           std::tuple{0.05f, 1.7f, 12u}, std::tuple{0.6f, 0.45f, 77u}})
    {
        const uint32_t s1 = bits(t), s2 = bits(fRoll);
        const uint32_t ca = s2 % 9999u + 1u, cb = ca == 9999u ? 0u : ca + 1u;
        float a = RandomTable[ca], b = RandomTable[cb];
        if (a + b > 1.0f)
        {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        const float c = 1.0f - a - b;
        const float r = std::fmod(
            (RandomTable[s1 % 9999u + 1u] + RandomTable[s2 % 9999u + 1u]) + RandomTable[uiSeed % 9999u + 1u], 1.0f);
        const int j = static_cast<int>(r * 7.0f + 0.5f);
        ASSERT_TRUE(Anchor(t, fRoll, uiSeed, vecPos, matFrame));
        // Triangle j has its corners at (10 j, 0), (10 j + 1, 0) and (10 j, 1).
        ExpectVectorNear(vecPos, OxaVec3(10.0f * static_cast<float>(j) + b, c, 0.0f), 1e-4f, "the drawn point");
    }
}

TEST_F(ZoneAnchorsTest, AttemptsAndTheMaskPreFilter)
{
    UseTriangleRow(4);
    CAssets::SMask& sTerrain = AddMask(0, false);
    sTerrain.UseRelative = false;
    sTerrain.AbsMinElevation = -1.0f;
    sTerrain.AbsMaxElevation = 1.0f;
    SetFlag(CZoneNode::eRecordAdaptToMasks, true);
    OxaVec3 vecPos(9.0f, 9.0f, 9.0f);
    OxaMatrix3 matFrame;

    // No attempts: nothing placed, the position cleared.
    SetValue(CZoneNode::eRecordIterationScale, 0.0f);
    EXPECT_FALSE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
    ExpectVectorNear(vecPos, OxaVec3(), 0.0f, "no attempts");
    SetValue(CZoneNode::eRecordIterationScale, 1.0f);
    EXPECT_TRUE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
    ASSERT_EQ(m_pZone->m_mapMaskCache.size(), 1u);
    EXPECT_EQ(m_pZone->m_mapMaskCache.begin()->second.m_vecTriangles.size(), 4u);

    // An exclusive mask over the whole mesh keeps every triangle in the pre-filter but rejects every sample; the
    // largest scale is held to a count that ends promptly.
    sTerrain.Exclusive = true;
    m_pZone->ClearMaskCache();
    SetValue(CZoneNode::eRecordIterationScale, 3.4e38f);
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count(), 30.0);
    EXPECT_EQ(m_pZone->m_mapMaskCache.begin()->second.m_vecTriangles.size(), 4u);

    // A band the mesh lies above drops every triangle: nothing to draw from.
    sTerrain.Exclusive = false;
    sTerrain.AbsMinElevation = 5.0f;
    sTerrain.AbsMaxElevation = 6.0f;
    m_pZone->ClearMaskCache();
    SetValue(CZoneNode::eRecordIterationScale, 1.0f);
    EXPECT_FALSE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
    EXPECT_TRUE(m_pZone->m_mapMaskCache.begin()->second.m_vecTriangles.empty());
    // Without adapting, one sample only and no pre-filter: the mask still rejects it.
    SetFlag(CZoneNode::eRecordAdaptToMasks, false);
    EXPECT_FALSE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
    // A mask the library does not have is left out.
    const int32_t nTerrain = sTerrain.ID;
    while (!m_model.GetAssets().m_asMasks.empty())
        m_model.GetAssets().RemoveMask(0);
    ASSERT_EQ(m_model.GetAssets().FindMask(nTerrain), nullptr);
    EXPECT_TRUE(Anchor(0.5f, 0.5f, 1, vecPos, matFrame));
}

TEST_F(ZoneAnchorsTest, ARelativeTerrainBandAndItsSlopes)
{
    // Three flat triangles at heights 0, 1 and 2: the band from 0.4 to 0.6 of the height range holds the middle.
    std::vector<std::array<OxaVec3, 3>> vecTriangles;
    for (int i = 0; i < 3; ++i)
    {
        const OxaVec3 o(10.0f * static_cast<float>(i), 0.0f, static_cast<float>(i));
        vecTriangles.push_back({o, o + OxaVec3(1, 0, 0), o + OxaVec3(0, 1, 0)});
    }
    UseTriangles(vecTriangles, OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(m_pZone->m_fMinHeight, 0.0f);
    EXPECT_FLOAT_EQ(m_pZone->m_fMaxHeight, 2.0f);
    CAssets::SMask& sTerrain = AddMask(0, false);
    sTerrain.UseRelative = true;
    sTerrain.MinElevation = 0.6f; // the band's ends in either order
    sTerrain.MaxElevation = 0.4f;
    SetFlag(CZoneNode::eRecordAdaptToMasks, true);
    for (uint32_t uiSeed = 0; uiSeed < 20; ++uiSeed)
    {
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        ASSERT_TRUE(Anchor(0.5f, 0.3f, uiSeed, vecPos, matFrame));
        EXPECT_NEAR(vecPos.z, 1.0f, 1e-5f) << uiSeed;
    }
    ASSERT_EQ(m_pZone->m_mapMaskCache.begin()->second.m_vecTriangles.size(), 1u);
    // Level faces have slope 0: a least slope above it rejects them, a greatest slope above it accepts them. A wall
    // (its normal level) has slope (1 - N . up) / 2 = 0.5, in the pre-filter and in the sample test.
    const auto expectSlopes = [&](const char* szSurface, std::initializer_list<std::tuple<float, float, bool>> cases) {
        for (const auto& [fMinSlope, fMaxSlope, bPlaced] : cases)
        {
            sTerrain.MinSlope = fMinSlope;
            sTerrain.MaxSlope = fMaxSlope;
            m_pZone->ClearMaskCache();
            OxaVec3 vecPos;
            OxaMatrix3 matFrame;
            EXPECT_EQ(Anchor(0.5f, 0.3f, 4, vecPos, matFrame), bPlaced)
                << szSurface << " " << fMinSlope << " " << fMaxSlope;
        }
    };
    expectSlopes("level", {{0.0f, 0.2f, true}, {0.5f, 1.0f, false}, {0.0f, 0.0f, true}});
    UseTriangles({{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)}}, OxaVec3(0.0f, 1.0f, 0.0f));
    sTerrain.MinElevation = 0.0f;
    sTerrain.MaxElevation = 1.0f;
    expectSlopes("wall", {{0.4f, 0.6f, true}, {0.6f, 1.0f, false}, {0.0f, 0.4f, false}});
}

TEST_F(ZoneAnchorsTest, MasksByTextureCoordinatesAndPicture)
{
    UseTriangleRow(3);
    struct SCase
    {
            const char* szName;
            int nType;
            float fMinU, fMaxU;
            float fPicture; // every picture value; below 0: no picture
            bool bPlaced;
    };
    const SCase asCases[] = {
        {"inside the rectangle", 1, 0.0f, 1.0f, 0.0f, true},
        {"outside the rectangle", 1, 2.0f, 3.0f, 0.0f, false},
        {"bright picture", 2, 0.0f, 0.0f, 1.0f, true},
        {"dark picture", 2, 0.0f, 0.0f, 0.25f, false},
        {"no picture", 2, 0.0f, 0.0f, -1.0f, false},
        {"unknown type", 7, 0.0f, 0.0f, 0.0f, false},
    };
    for (const SCase& sCase : asCases)
    {
        while (!m_model.GetAssets().m_asMasks.empty())
            m_model.GetAssets().RemoveMask(0);
        auto* pMasks = static_cast<OxaMultiProperty*>(m_pChildren->FindProperty("Generation:Masks"));
        if (pMasks->GetEntryCount() > 0)
            pMasks->RemoveEntry(-1);
        CAssets::SMask& sMask = AddMask(sCase.nType, false);
        sMask.MinU = sCase.fMinU;
        sMask.MaxU = sCase.fMaxU;
        if (sCase.fPicture >= 0.0f)
        {
            sMask.ImageWidth = 2;
            sMask.ImageHeight = 2;
            sMask.ImageData = new float[4]{sCase.fPicture, sCase.fPicture, sCase.fPicture, sCase.fPicture};
        }
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        EXPECT_EQ(Anchor(0.5f, 0.5f, 2, vecPos, matFrame), sCase.bPlaced) << sCase.szName;
    }
}

TEST_F(ZoneAnchorsTest, AreaInfluenceDrawsLargerTrianglesMoreOften)
{
    UseTriangles({{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)},
                  {OxaVec3(10, 0, 0), OxaVec3(12, 0, 0), OxaVec3(10, 1, 0)}},
                 OxaVec3(0.0f, 0.0f, 1.0f));
    SetFlag(CZoneNode::eRecordAreaInfluence, true);
    ASSERT_TRUE(m_pZone->ComputePlacement());
    int nLarge = 0;
    int nSmall = 0;
    for (uint32_t uiSeed = 0; uiSeed < 10000; ++uiSeed)
    {
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        ASSERT_TRUE(Anchor(0.4f, 0.6f, uiSeed, vecPos, matFrame));
        (vecPos.x > 5.0f ? nLarge : nSmall) += 1;
    }
    EXPECT_NEAR(static_cast<double>(nLarge) / nSmall, 2.0, 0.2);
}

TEST_F(ZoneAnchorsTest, AdhesionAndSink)
{
    // A face tilted 30 degrees from up about X, its vertex normals horizontal.
    const float c = std::cos(30.0f * 0.017453292f), s = std::sin(30.0f * 0.017453292f);
    UseTriangles({{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, c, s)}}, OxaVec3(0.0f, 1.0f, 0.0f));
    const OxaVec3 vecFace = Cross(OxaVec3(1, 0, 0), OxaVec3(0, c, s));
    OxaVec3 vecRest;
    OxaMatrix3 matFrame;
    ASSERT_TRUE(Anchor(0.5f, 0.5f, 0, vecRest, matFrame));
    EXPECT_EQ(std::memcmp(matFrame.m, m_pZone->m_matFrame.m, sizeof(matFrame.m)), 0);
    for (const auto& [fAdhesion, fTurn] : {std::pair{1.0f, 30.0f}, std::pair{0.5f, 15.0f}})
    {
        SetValue(CZoneNode::eRecordSurfaceAdhesion, fAdhesion);
        OxaVec3 vecPos;
        ASSERT_TRUE(Anchor(0.5f, 0.5f, 0, vecPos, matFrame));
        EXPECT_TRUE(IsRotationFrame(matFrame)) << fAdhesion;
        EXPECT_NEAR(AngleBetweenDegrees(matFrame.GetColumn(2), m_pZone->m_matFrame.GetColumn(2)), fTurn, 1e-3f);
        EXPECT_NEAR(AngleBetweenDegrees(matFrame.GetColumn(2), vecFace), 30.0f - fTurn, 1e-3f);
        ExpectVectorNear(vecPos, vecRest, 0.0f, "adhesion moves nothing");
    }
    // A face whose normal points against up turns half round and stays a rotation.
    UseTriangles({{OxaVec3(0, 0, 0), OxaVec3(0, 1, 0), OxaVec3(1, 0, 0)}}, OxaVec3(0.0f, 0.0f, -1.0f));
    SetValue(CZoneNode::eRecordSurfaceAdhesion, 1.0f);
    ASSERT_TRUE(Anchor(0.5f, 0.5f, 0, vecRest, matFrame));
    EXPECT_TRUE(IsRotationFrame(matFrame));
    ExpectVectorNear(matFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, -1.0f), 1e-5f, "flipped up");

    // Sinking along the zone's own up axis: the constant part, and the slope part by (1 - N . up) / 2.
    SetValue(CZoneNode::eRecordSurfaceAdhesion, 0.0f);
    UseTriangles({{OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1)}}, OxaVec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(Anchor(0.5f, 0.5f, 0, vecRest, matFrame));
    const OxaVec3 vecUp = m_pZone->m_matFrame.GetColumn(2);
    for (const auto& [fConstant, fSlope, fSunk] : {std::tuple{0.0f, 2.0f, 1.0f}, std::tuple{0.5f, 2.0f, 1.5f},
                                                  std::tuple{0.5f, 0.0f, 0.5f}})
    {
        SetValue(CZoneNode::eRecordConstantSink, fConstant);
        SetValue(CZoneNode::eRecordSlopeBasedSink, fSlope);
        OxaVec3 vecPos;
        ASSERT_TRUE(Anchor(0.5f, 0.5f, 0, vecPos, matFrame));
        ExpectVectorNear(vecPos, vecRest - vecUp * fSunk, 1e-5f, "sunk");
    }
}

TEST_F(ZoneAnchorsTest, ThreadsShareOneCacheEntryAndGiveTheSameAnchors)
{
    UseTriangleRow(64);
    CAssets::SMask& sUv = AddMask(1, false);
    sUv.MinU = 0.0f;
    sUv.MaxU = 0.6f;
    sUv.MinV = 0.0f;
    sUv.MaxV = 0.6f;
    sUv.Fuzziness = 0.2f;
    SetFlag(CZoneNode::eRecordAdaptToMasks, true);
    SetValue(CZoneNode::eRecordIterationScale, 0.25f);
    constexpr int c_nChildren = 2000;
    const auto place = [&](int nThreads) {
        m_pZone->ClearMaskCache();
        std::vector<OxaVec3> vecPositions(c_nChildren);
        std::vector<int> vecPlaced(c_nChildren, 0);
        const int nBefore = omp_get_max_threads();
        omp_set_num_threads(nThreads);
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < c_nChildren; ++i)
        {
            OxaMatrix3 matFrame;
            vecPlaced[static_cast<size_t>(i)] =
                Anchor(static_cast<float>(i) / c_nChildren, static_cast<float>(i % 97) / 97.0f,
                       static_cast<uint32_t>(i), vecPositions[static_cast<size_t>(i)], matFrame)
                    ? 1
                    : 0;
        }
        omp_set_num_threads(nBefore);
        EXPECT_EQ(m_pZone->m_mapMaskCache.size(), 1u) << nThreads;
        return std::pair{vecPositions, vecPlaced};
    };
    const auto [vecOne, vecPlacedOne] = place(1);
    const auto [vecEight, vecPlacedEight] = place(8);
    EXPECT_EQ(vecPlacedOne, vecPlacedEight);
    EXPECT_EQ(std::memcmp(vecOne.data(), vecEight.data(), sizeof(OxaVec3) * vecOne.size()), 0);
    int nPlaced = 0;
    for (int n : vecPlacedOne)
        nPlaced += n;
    EXPECT_GT(nPlaced, 0);
    EXPECT_LT(nPlaced, c_nChildren);
}
