// Packing of the engine formats' levels: packed directions, the wind branch grid, the legacy wind values and
// the draw records of a batch tree. Records are read back through their file layout (explicit offsets), not
// through the core's structs.
#include "DataBufferView.h"
#include "TreeGeometryKit.h"
#include "geoexport/GameEngineBatchPacking.h"
#include "oxacommon/OxaBox.h"

#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace GrovanithDataBuffer;

namespace GameEnginePackingTests
{
const float c_afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Swap Y and Z: the model's z becomes the export y.
const float c_afSwapYZ[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

template <class TRecord>
float FloatAt(const TRecord& sRecord, size_t nOffset)
{
    float f = 0.0f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(&sRecord) + nOffset, 4);
    return f;
}

template <class TRecord>
uint32_t WordAt(const TRecord& sRecord, size_t nOffset)
{
    return CDataBufferView::ReadU32(reinterpret_cast<const uint8_t*>(&sRecord) + nOffset);
}

TEST(GameEnginePackingTest, PackedDirectionsAndTheWindBranchGrid)
{
    struct SDirection
    {
            std::array<float, 3> afDirection;
            float fPacked;
    };
    for (const SDirection& sCase : {SDirection{{0, 0, 0}, 8.46484375f}, SDirection{{1, 0, 0}, 16.46484375f},
                                    SDirection{{-1, -1, -1}, 0.0f}, SDirection{{0, 1, 0}, 8.96484375f},
                                    SDirection{{0, 0, 1}, 8.49609375f}})
    {
        const float afDirection[3] = {sCase.afDirection[0], sCase.afDirection[1], sCase.afDirection[2]};
        EXPECT_EQ(PackDirection(afDirection), sCase.fPacked) << afDirection[0] << afDirection[1] << afDirection[2];
    }

    const OxaBox box({-1, 2, 0}, {3, 8, 10}); // model space
    const float afMin[3] = {-1, 2, 0}, afMax[3] = {3, 8, 10};
    const SGameWindGrid sGrid = MakeGameWindGrid(box, c_afIdentity);
    EXPECT_EQ(std::vector<float>(sGrid.m_afCells, sGrid.m_afCells + 3), (std::vector<float>{6, 6, 7}));
    EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afMin), 0.0f);
    EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afMax), 0.98046875f); // 251 / 256
    // Cell (1, 0, 0) is index 1, (0, 1, 0) index 6, (0, 0, 1) index 36.
    const float afX1[3] = {-1 + 4.0f / 5, 2, 0}, afY1[3] = {-1, 2 + 6.0f / 5, 0}, afZ1[3] = {-1, 2, 10.0f / 6};
    EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afX1) * 256, 1.0f);
    EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afY1) * 256, 6.0f);
    EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afZ1) * 256, 36.0f);
    // A position beyond the box takes the border cell on each axis it lies past, never an index past 251.
    struct SOutside
    {
            std::array<float, 3> afPosition;
            float fCell;
    };
    for (const SOutside& sCase : {SOutside{{-50, 2, 0}, 0}, SOutside{{40, 2, 0}, 5}, SOutside{{-1, -9, 0}, 0},
                                  SOutside{{-1, 60, 0}, 30}, SOutside{{-1, 2, -7}, 0}, SOutside{{-1, 2, 73}, 216},
                                  SOutside{{0.0001f, 50.5099f, 73}, 247}, SOutside{{40, -9, 73}, 221}})
    {
        const float afPosition[3] = {sCase.afPosition[0], sCase.afPosition[1], sCase.afPosition[2]};
        EXPECT_EQ(QuantizePosition(sGrid, c_afIdentity, afPosition) * 256, sCase.fCell)
            << afPosition[0] << " " << afPosition[1] << " " << afPosition[2];
    }

    // Swapping Y and Z moves the seven cells to the export y, which receives the model's z.
    float afSwapped[3][3];
    std::memcpy(afSwapped, c_afSwapYZ, sizeof(afSwapped));
    for (auto& afRow : afSwapped)
        for (float& f : afRow)
            f *= 2.5f; // a uniform scale changes nothing
    const SGameWindGrid sSwapped = MakeGameWindGrid(OxaBox({-1, 0, 2}, {3, 10, 8}), afSwapped);
    EXPECT_EQ(std::vector<float>(sSwapped.m_afCells, sSwapped.m_afCells + 3), (std::vector<float>{6, 7, 6}));

    // A flat axis counts as its first cell instead of 0/0; a position that is not finite stays not finite.
    const SGameWindGrid sFlat = MakeGameWindGrid(OxaBox({0, 0, 5}, {4, 4, 5}), c_afIdentity);
    const float afOnPlane[3] = {4, 4, 5};
    EXPECT_EQ(QuantizePosition(sFlat, c_afIdentity, afOnPlane) * 256, 35.0f);
    const float afNaN[3] = {std::nanf(""), 0, 5}, afInf[3] = {INFINITY, 0, 5};
    EXPECT_TRUE(std::isnan(QuantizePosition(sFlat, c_afIdentity, afNaN)));
    EXPECT_FALSE(std::isfinite(QuantizePosition(sFlat, c_afIdentity, afInf)));
    // An empty box (no vertices) has no extent: every position is cell 0.
    EXPECT_EQ(QuantizePosition(MakeGameWindGrid(OxaBox(), c_afIdentity), c_afIdentity, afMax), 0.0f);
}

TEST(GameEnginePackingTest, Generation9VertexTakesTheExportSpaceAndTheWindBranches)
{
    STreeGeometryVertex sVertex;
    const float afAnchor[3] = {1, 2, 3}, afOffset[3] = {0.5f, 0, -1}, afLod[3] = {0, 0.25f, 0};
    std::memcpy(sVertex.Anchor, afAnchor, 12);
    std::memcpy(sVertex.Offset, afOffset, 12);
    std::memcpy(sVertex.LodOffset, afLod, 12);
    sVertex.Normal[1] = 3.0f; // not unit
    sVertex.Tangent[2] = -2.0f;
    const float afWind[16] = {-1, 2, 0, 0, 0, 1, 0.25f, 3, 8, 10, 1, 0, 0, 0.75f, 0.125f, 99};
    std::memcpy(sVertex.WindWords(), afWind, sizeof(afWind));
    sVertex.GeometryType = eTreeGeometryCameraFacingLeaves;
    sVertex.BoneID = 7;
    float afMatrix[3][3];
    std::memcpy(afMatrix, c_afSwapYZ, sizeof(afMatrix));
    for (auto& afRow : afMatrix)
        for (float& f : afRow)
            f *= 2.0f;
    const SGameWindGrid sGrid = MakeGameWindGrid(OxaBox({-2, 0, 4}, {6, 20, 16}), afMatrix);
    GameEngine9::SVertex sOut;
    PackGameVertex(sVertex, afMatrix, sGrid, sOut);
    const std::vector<float> vecExpected = {2, 6, 4, 1, -2, 0, 0, 0, 0.5f, 0, 0, 1, 0, -1, 0, 0, 0, 0};
    for (size_t i = 0; i < vecExpected.size(); ++i)
        EXPECT_EQ(FloatAt(sOut, 4 * i), vecExpected[i]) << "float " << i;
    EXPECT_EQ(FloatAt(sOut, 108), 0.0f);         // the box's minimum corner
    EXPECT_EQ(FloatAt(sOut, 112), 8.96484375f);  // (0, 0, 1) becomes (0, 1, 0) in export space
    EXPECT_EQ(FloatAt(sOut, 116), 0.25f);
    EXPECT_EQ(FloatAt(sOut, 120), 0.98046875f); // (3, 8, 10) is the maximum corner
    EXPECT_EQ(FloatAt(sOut, 124), 16.46484375f);
    EXPECT_EQ(FloatAt(sOut, 128), 0.75f);
    EXPECT_EQ(FloatAt(sOut, 132), 0.125f);
    EXPECT_EQ(WordAt(sOut, 136), 1u); // facing leaf, three zero bytes
    EXPECT_EQ(WordAt(sOut, 140), 7u);
}

TEST(GameEnginePackingTest, Generation8LegacyWindValuesByOriginalType)
{
    STreeGeometryVertex sVertex;
    float* pWind = sVertex.WindWords();
    pWind[0] = 1234.9f;
    pWind[1] = 0.0f; // decodes to (-1, -1, -1)
    const float afRest[14] = {0, 0, 1, 0, 0, 0.5f, 0.25f, 0.125f, 1, 0, 0, 0, 0, -1};
    std::memcpy(pWind + 2, afRest, sizeof(afRest));
    sVertex.WindLeaf2 = 1;
    GameEngine8::SVertex sOut;

    struct SCase
    {
            uint8_t nType;
            std::array<float, 3> afNonBranch;
    };
    for (const SCase& sCase : {SCase{eTreeGeometryLeaves, {0.125f, 16.46484375f, 8.4375f}},
                               SCase{eTreeGeometryCameraFacingLeaves, {0.125f, 16.46484375f, 8.4375f}},
                               SCase{eTreeGeometryFronds, {16.46484375f, 0.5f, 0.25f}},
                               SCase{eTreeGeometryBranches, {0, 0, 0}}, SCase{eTreeGeometryMeshes, {0, 0, 0}},
                               SCase{eTreeGeometryCaps, {0, 0, 0}}})
    {
        SCOPED_TRACE(int(sCase.nType));
        sVertex.GeometryType = sCase.nType;
        PackGameVertex(sVertex, c_afIdentity, sOut);
        EXPECT_FLOAT_EQ(FloatAt(sOut, 100), 1.234f);
        EXPECT_EQ(FloatAt(sOut, 104), 3.19921875f); // unit (-1, -1, -1): levels 3, 3, 3
        EXPECT_EQ(FloatAt(sOut, 108), sCase.afNonBranch[0]);
        EXPECT_EQ(FloatAt(sOut, 112), sCase.afNonBranch[1]);
        EXPECT_EQ(FloatAt(sOut, 116), sCase.afNonBranch[2]);
        EXPECT_EQ(WordAt(sOut, 120), 0u);
        EXPECT_EQ(WordAt(sOut, 136), 1u); // second leaf group, three zero bytes
    }
    pWind[0] = -0.5f;
    PackGameVertex(sVertex, c_afIdentity, sOut);
    EXPECT_FLOAT_EQ(FloatAt(sOut, 100), -0.001f);
    // Pairs of decimal digits: 75.25 reads 0.7525, 0.25 and 0, so (0.505, -0.5, -1), unit (0.412, -0.408,
    // -0.815): levels 11, 4 and 1.
    pWind[1] = 75.25f;
    PackGameVertex(sVertex, c_afIdentity, sOut);
    EXPECT_EQ(FloatAt(sOut, 104), 11.25390625f);
}

// A batch tree of one level for the draw-record cases.
struct SLevel
{
        CTreeGeometryKit kit;
        STreeGeometryBatch& root = kit.AddBatch("LOD0");

        void AddTriangleBatchVertices(STreeGeometryBatch& batch, int nVertices, uint8_t nType)
        {
            for (int i = 0; i < nVertices; ++i)
            {
                const int32_t n = kit.AddVertex(batch, {float(i), 0, 0});
                batch.Vertices[size_t(n)].GeometryType = nType;
            }
        }
};

TEST(GameEnginePackingTest, DrawRecordsFollowTheBatchTreeInPreOrderAndAscendingMaterialIds)
{
    SLevel sLevel;
    CTreeGeometryKit& kit = sLevel.kit;
    // The root holds no vertices but lists a group: it adds nothing, its children still count.
    sLevel.root.TrianglesByMaterial[3].push_back({0, 1, 2});
    STreeGeometryBatch& leaves = kit.AddBatch("leaves", &sLevel.root, eTreeGeometryLeaves);
    sLevel.AddTriangleBatchVertices(leaves, 4, eTreeGeometryLeaves);
    leaves.Vertices[2].GeometryType = eTreeGeometryCameraFacingLeaves;
    kit.AddFace(leaves, 5, {0, 1, 2});
    kit.AddFace(leaves, -1, {1, 2, 3});
    kit.AddFace(leaves, 0, {0, 2, 3});
    kit.AddFace(leaves, 0, {0, 1, 3});
    leaves.TrianglesByMaterial[7]; // an empty group
    STreeGeometryBatch& child = kit.AddBatch("fronds", &leaves, eTreeGeometryFronds);
    sLevel.AddTriangleBatchVertices(child, 3, eTreeGeometryFronds);
    kit.AddFace(child, 9, {2, 1, 0});
    STreeGeometryBatch& sibling = kit.AddBatch("branches", &sLevel.root, eTreeGeometryBranches);
    sLevel.AddTriangleBatchVertices(sibling, 3, eTreeGeometryBranches);
    kit.AddFace(sibling, 0, {0, 1, 2});
    const std::map<uint32_t, uint32_t> mapIndex = {{0, 0}, {5, 1}, {0xFFFFFFFFu, 2}, {7, 3}}; // 9 is missing

    struct SRecord
    {
            uint32_t uiMaterial, uiSecond, uiFirst, uiCount;
            bool operator==(const SRecord&) const = default;
    };
    const std::vector<uint32_t> vecIndices = {1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2, 6, 5, 4, 7, 8, 9};
    auto records = [](const auto& vecDraw)
    {
        std::vector<SRecord> vec;
        for (const auto& s : vecDraw)
            vec.push_back({WordAt(s, 0), WordAt(s, 4), WordAt(s, 8), WordAt(s, 12)});
        return vec;
    };

    GameEngine9::CLodWriter cLod9;
    AddGameBatchGeometry(sLevel.root, cLod9, c_afIdentity, OxaBox(), mapIndex, nullptr);
    EXPECT_EQ(cLod9.m_vecVertices.size(), 10u);
    EXPECT_EQ(cLod9.m_vecIndices, vecIndices);
    // Every record of the batch with one facing vertex carries the flag; IDs -1, 0, 5, then 7.
    EXPECT_EQ(records(cLod9.m_vecDrawRecords),
              (std::vector<SRecord>{{2, 1, 0, 3}, {0, 1, 3, 6}, {1, 1, 9, 3}, {3, 1, 12, 0}, {0, 0, 12, 3}, {0, 0, 15, 3}}));

    GameEngine8::CLodWriter cLod8;
    AddGameBatchGeometry(sLevel.root, cLod8, c_afIdentity, mapIndex, nullptr);
    EXPECT_EQ(cLod8.m_vecIndices, vecIndices);
    EXPECT_EQ(records(cLod8.m_vecDrawRecords),
              (std::vector<SRecord>{{2, 4, 0, 3}, {0, 4, 3, 6}, {1, 4, 9, 3}, {3, 4, 12, 0}, {0, 3, 12, 3}, {0, 0, 15, 3}}));

    // A cancel before the second child keeps the batches packed so far whole.
    int nPolls = 0;
    GameEngine9::CLodWriter cCancelled;
    AddGameBatchGeometry(sLevel.root, cCancelled, c_afIdentity, OxaBox(), mapIndex, [&] { return ++nPolls >= 3; });
    EXPECT_EQ(cCancelled.m_vecVertices.size(), 7u);
    EXPECT_EQ(cCancelled.m_vecIndices.size(), 15u);
    EXPECT_EQ(cCancelled.m_vecDrawRecords.size(), 5u);
}
} // namespace GameEnginePackingTests
