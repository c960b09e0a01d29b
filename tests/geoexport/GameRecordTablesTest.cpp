// The record tables the three game and runtime formats share: tree information and its units, collision
// objects, materials with their maps and listing, wind set-up and billboard information. Every table is walked
// by the independent view of the container layout, and values read back through it bit for bit.
#include "DataBufferView.h"
#include "GameRecordSchemas.h"
#include "TreeGeometryKit.h"
#include "geoexport/GameMaterialWriters.h"
#include "geoexport/GameTreeInfoWriters.h"
#include "geoexport/GameWindWriters.h"
#include "wind/WindConfig.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <type_traits>

using namespace GrovanithDataBuffer;

namespace
{
using Bytes = std::vector<uint8_t>;

// The record's table as its owner would embed it: Reset, WriteTable, Finish, words then data.
Bytes WrittenTable(CTableWriter& cWriter)
{
    // The Reset before and after lets one writer be written more than once; the tests here call
    // this function and then Walk on the same writer. Reset must leave the record's own fields
    // alone: the Leaves material still reads back its name on its second write.
    cWriter.Reset();
    cWriter.WriteTable();
    cWriter.Finish();
    // The offset words count four bytes each, so the data starts at byte 4 * m_vecOffsets.size().
    // Joining the two parts before the writer is reset matters, since both live in the writer.
    Bytes vec(cWriter.m_vecOffsets.size() * 4);
    std::memcpy(vec.data(), cWriter.m_vecOffsets.data(), vec.size());
    vec.insert(vec.end(), cWriter.m_vecData.begin(), cWriter.m_vecData.end());
    cWriter.Reset();
    return vec;
}

// Walks the record's table with the schema; the decoded tree, with a failure when the layout is wrong.
SDataBufferNode Walk(CTableWriter& cWriter, const DataBufferSchemaPtr& pSchema)
{
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions cannot be used in a
    // function that returns a value. After a wrong layout the caller still gets a root node, so
    // tests check sizes with ASSERT_EQ before they index lists of variable length.
    CDataBufferView cView;
    EXPECT_TRUE(cView.WalkTable(WrittenTable(cWriter), pSchema)) << cView.ProblemText();
    return cView.Root();
}

// Reads the first nCount words of a written table: the entry count followed by the entry offsets.
// There is no bounds check, so vec must hold at least 4 * nCount bytes; the tests assert the
// table's full size first.
std::vector<uint32_t> Words(const Bytes& vec, size_t nCount)
{
    std::vector<uint32_t> vecWords;
    for (size_t i = 0; i < nCount; ++i)
        vecWords.push_back(CDataBufferView::ReadU32(&vec[4 * i]));
    return vecWords;
}

// Comparing patterns instead of values tells -0 from 0, which compare equal as floats, and lets a
// NaN match itself, which it never does under ==.
uint32_t Bits(float f)
{
    uint32_t n = 0;
    std::memcpy(&n, &f, 4);
    return n;
}

// Bit-for-bit float lists (so that -0 and NaN payloads count).
std::vector<uint32_t> Bits(const std::vector<float>& vec)
{
    std::vector<uint32_t> vecBits;
    for (float f : vec)
        vecBits.push_back(Bits(f));
    return vecBits;
}

// Offsets count from the table's start. Six entries need 7 header words, 28 bytes, so the first
// value lies at 28. Six values of four bytes follow, the last being the item count at 48, which
// gives 28 + 24 = 52 bytes.
TEST(GameTreeInfoTableTest, EmptyTreeInfoAndASphereHaveTheirExactBytes)
{
    GameEngine9::CTreeInfoWriter cInfo;
    const Bytes vecInfo = WrittenTable(cInfo);
    ASSERT_EQ(vecInfo.size(), 52u);
    EXPECT_EQ(Words(vecInfo, 7), (std::vector<uint32_t>{6, 28, 32, 36, 40, 44, 48}));
    EXPECT_EQ(CDataBufferView::ReadU32(&vecInfo[48]), 0u); // the empty item array
    Walk(cInfo, GameRecordSchemas::TreeInfo());

    GameEngine9::CCollisionObjectWriter cSphere;
    cSphere.m_vecPosition = {1, 2, 3};
    cSphere.m_vecPosition2 = {1, 2, 3};
    cSphere.m_fRadius = 0.5f;
    const Bytes vecSphere = WrittenTable(cSphere);
    // Four entries take 5 header words, 20 bytes. The positions are 12 bytes each without a count
    // of their own (20 and 32), the radius is at 44 and the string at 48. An empty string still
    // takes 8 bytes: the length 1, which includes the terminator, then the terminator padded to
    // four bytes. 48 + 8 = 56.
    ASSERT_EQ(vecSphere.size(), 56u);
    EXPECT_EQ(Words(vecSphere, 5), (std::vector<uint32_t>{4, 20, 32, 44, 48}));
    std::vector<float> vecFloats(7);
    // The two positions and the radius lie without gaps from byte 20 to 48, so one copy of seven
    // floats reads all three entries.
    std::memcpy(vecFloats.data(), &vecSphere[20], 28);
    EXPECT_EQ(vecFloats, (std::vector<float>{1, 2, 3, 1, 2, 3, 0.5f}));
    EXPECT_EQ(Bytes(vecSphere.begin() + 48, vecSphere.end()), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    Walk(cSphere, GameRecordSchemas::CollisionObject());

    // One definition serves the three formats, so their tables cannot differ.
    static_assert(std::is_same_v<GrovanithSDK::CTreeInfoWriter, GameEngine8::CTreeInfoWriter> &&
                  std::is_same_v<GameEngine8::CTreeInfoWriter, GameEngine9::CTreeInfoWriter>);
    // Because the types are the same, this file can use the writer of one namespace with the
    // shared fill functions and let it stand for the others.
    static_assert(std::is_same_v<GrovanithSDK::CCollisionObjectWriter, GameEngine9::CCollisionObjectWriter> &&
                  std::is_same_v<GameEngine8::CTreeInfoItemWriter, GameEngine9::CTreeInfoItemWriter>);
}

// The user data is passed out of order, with one lower-case key. Keys compare by character code,
// where capitals come before small letters, so "names" ends up behind "Tags" rather than between
// "Biome" and "Tags".
TEST(GameTreeInfoTableTest, FillingListsItemsInKeyOrderAndReadsBackEveryValue)
{
    CTreeGeometryKit kit;
    kit.Geometry().ExportSettings.TransformSwapYZ = true;
    GrovanithSDK::CTreeInfoWriter cInfo;
    cInfo.m_vecItems.resize(3); // an earlier export's items are dropped
    SharedRecords::FillTreeInfo(cInfo, kit.Geometry(), 6.0f,
                                {{"Tags", "tall"}, {"Author", "me"}, {"Biome", "wet"}, {"names", "oak"}});
    const SDataBufferNode sRoot = Walk(cInfo, GameRecordSchemas::TreeInfo());
    // Entry 0 is the Y/Z swap set above; entry 1 is the metres per unit, where the size indicator
    // 6 with no conversion unit set gives a foot, 0.3048.
    EXPECT_EQ(sRoot.Children[0].U32(), 1u);
    EXPECT_EQ(sRoot.Children[1].F32(), 0.3048f);
    const std::vector<SDataBufferNode>& vecItems = sRoot.Children[5].Children;
    ASSERT_EQ(vecItems.size(), 4u);
    const std::pair<const char*, const char*> asExpected[] = {
        {"Author", "me"}, {"Biome", "wet"}, {"Tags", "tall"}, {"names", "oak"}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vecItems[i].Children[0].Text(), asExpected[i].first);
        EXPECT_EQ(vecItems[i].Children[1].Text(), asExpected[i].second);
    }

    // Collision records become writers in their order, every value kept.
    STreeGeometryCollision sCapsule;
    // The values are picked to reveal a lossy path: 1e-20 would vanish in fixed-point or short
    // decimal text, and -0 would lose its sign in a plain comparison. The six coordinates all
    // differ, so swapped axes or end points show too.
    sCapsule.Pos1[0] = -1.25f;
    sCapsule.Pos1[1] = 2.5f;
    sCapsule.Pos1[2] = 1e-20f;
    sCapsule.Pos2[0] = 7.0f;
    sCapsule.Pos2[1] = -0.0f;
    sCapsule.Pos2[2] = 3.75f;
    sCapsule.Radius = 0.125f;
    sCapsule.UserData = "trunk base";
    kit.Geometry().CollisionObjects = {STreeGeometryCollision(), sCapsule};
    // Starts with five writers for two collision objects, so the fill has to shrink the list
    // instead of appending or overwriting just the front. The capsule is second in the source and
    // must be found at index 1.
    std::vector<GameEngine8::CCollisionObjectWriter> vecObjects(5);
    SharedRecords::FillCollisionObjects(vecObjects, kit.Geometry());
    ASSERT_EQ(vecObjects.size(), 2u);
    const SDataBufferNode sCapsuleNode = Walk(vecObjects[1], GameRecordSchemas::CollisionObject());
    EXPECT_EQ(Bits(sCapsuleNode.Children[0].Floats()), Bits({-1.25f, 2.5f, 1e-20f}));
    EXPECT_EQ(Bits(sCapsuleNode.Children[1].Floats()), Bits({7.0f, -0.0f, 3.75f}));
    EXPECT_EQ(Bits(sCapsuleNode.Children[2].F32()), Bits(0.125f));
    EXPECT_EQ(sCapsuleNode.Children[3].Text(), "trunk base");
}

TEST(GameTreeInfoTableTest, MetresPerUnitFollowTheConversionOrTheSizeIndicator)
{
    const float fInf = std::numeric_limits<float>::infinity();
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
            int32_t nConvertUnit;
            float fSizeIndicator;
            float fMetres;
    };
    // Conversion unit 0 lets the size indicator choose: 1.8 gives a metre, 6 a foot. Other values
    // choose by code and ignore the indicator: 2 gives 1.0 even with NaN. Codes 8 and -1 name no
    // unit and fall back to a foot, although 1.8 alone would have given a metre. A size that is
    // not finite also falls back to a foot.
    const SCase asCases[] = {
        {0, 6.0f, 0.3048f},    {0, 1.8f, 1.0f},        {0, 4.0f, 0.9144f}, // a tie keeps "Yard"
        {0, 0.0f, 1609.344f},  {0, 180.0f, 0.01f},     {0, 70.0f, 0.0254f}, {0, fInf, 0.3048f},
        {0, -fInf, 0.3048f},   {0, fNaN, 0.3048f},     {2, 6.0f, 1.0f},     {2, fNaN, 1.0f},
        {1, 6.0f, 1000.0f},    {7, 6.0f, 0.0254f},     {8, 1.8f, 0.3048f},  {-1, 1.8f, 0.3048f},
        {std::numeric_limits<int32_t>::min(), 1.8f, 0.3048f}, // no overflow under the sanitizer
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.nConvertUnit << " " << sCase.fSizeIndicator);
        // Each case builds its settings and kit afresh, so no unit carries over from the case
        // before. The settings leave the Y/Z swap off, which the last check of the loop relies on.
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.TransformConvertUnit = sCase.nConvertUnit;
        CTreeGeometryKit kit(sSettings);
        GameEngine9::CTreeInfoWriter cInfo;
        SharedRecords::FillTreeInfo(cInfo, kit.Geometry(), sCase.fSizeIndicator, {});
        // Exact equality is intended: the factor has to be the float constant itself, not a
        // product that comes close to it.
        EXPECT_EQ(cInfo.m_fMetersPerUnit, sCase.fMetres);
        EXPECT_EQ(cInfo.m_nSwapYZ, 0);
    }
}

// Packs scripted slot records per material ID; an ID without a script fails.
class CScriptedPacker : public CTreeGeometryTexturePacker
{
    public:
        // Keyed by the signed material ID, so the default material is scripted under -1, although
        // the index map of the listing knows it as 0xFFFFFFFF.
        std::map<int32_t, std::vector<SPackedTexture>> m_mapSlots;
        std::vector<std::string> m_vecPackedNames;
        bool PackTextures(CTreeGeometry&, const CAssets::SMaterial& material, const std::string& strExportFile,
                          std::vector<SPackedTexture>& vecResult, int32_t nFlags,
                          std::vector<std::string>* pSuffixes) override
        {
            // These checks pin down how the listing calls a packer: the export path unchanged, no
            // flags, no suffix list and an empty result list for every material, so that slots of
            // the previous material cannot leak into the next. A test that uses this packer has to
            // export to this very path.
            EXPECT_EQ(strExportFile, "/out/tree.gv9");
            EXPECT_EQ(nFlags, 0);
            EXPECT_EQ(pSuffixes, nullptr);
            EXPECT_TRUE(vecResult.empty());
            // Recorded before the lookup, so a material whose packing fails still shows up in the
            // order of calls.
            m_vecPackedNames.push_back(material.Name);
            const auto it = m_mapSlots.find(material.ID);
            // A failure leaves vecResult untouched and therefore empty, which is what the Leaves
            // material in the listing test depends on.
            if (it == m_mapSlots.end())
                return false;
            vecResult = it->second;
            return true;
        }
};

SPackedTexture Slot(bool bUsed, const std::string& strFile, std::array<float, 4> afColor)
{
    SPackedTexture s;
    s.Used = bUsed;
    s.File = strFile;
    std::copy(afColor.begin(), afColor.end(), s.Color);
    return s;
}

TEST(GameMaterialTableTest, AMapTableHasItsExactBytes)
{
    GameEngine8::CMaterialMapWriter cMap;
    cMap.m_bUsed = true;
    cMap.m_strFile = "bark_0.png"; // ten characters
    cMap.m_vecColor = {1, 1, 1, 1};
    const Bytes vecMap = WrittenTable(cMap);
    // Three entries make a 16-byte header. The used flag is at 16 and the string at 20: its length
    // 11 is ten characters plus the terminator. Those 11 bytes are padded to 12, so the colour
    // starts at 20 + 4 + 12 = 36.
    Bytes vecExpected = {3, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0, 36, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0};
    for (char c : std::string("bark_0.png"))
        vecExpected.push_back(uint8_t(c));
    // One zero is the terminator, the other the padding to a multiple of four.
    vecExpected.insert(vecExpected.end(), {0, 0});
    for (int i = 0; i < 4; ++i)
        vecExpected.insert(vecExpected.end(), {0, 0, 0x80, 0x3F});
    EXPECT_EQ(vecMap, vecExpected);
}

TEST(GameMaterialTableTest, MaterialsAreListedInUnsignedIdOrderWithTheirMapsAndFlags)
{
    CTreeGeometryKit kit;
    // Added in the order 5, -1, 0 so that insertion order cannot pass for ID order. Read as
    // unsigned, -1 is the largest ID, which puts the default material last; a signed sort would
    // put it first.
    kit.AddMaterial(5, "Leaves");
    kit.AddMaterial(-1, "Default");
    kit.AddMaterial(0, "Bark");
    kit.Geometry().ExportSettings.GroupingLod = 1;
    CScriptedPacker cPacker;
    kit.Geometry().SetTexturePacker(&cPacker);
    // Bark: the slots 0, 1 and 3 of a description; slot 2 missing stays default. Leaves: packing fails.
    cPacker.m_mapSlots[0] = {Slot(true, "tree_bark_0.png", {1, 1, 1, 1}), Slot(true, "", {0.5f, 0.25f, 0, 1}),
                             SPackedTexture(), Slot(true, "tree_bark_3.png", {1, 1, 1, 1})};
    cPacker.m_mapSlots[-1] = {Slot(true, "", {0.2f, 0.4f, 0.6f, 0.8f})};

    std::vector<GameEngine9::CMaterialWriter> vecMaterials(2); // an earlier export's writers stay before
    vecMaterials.clear();
    std::map<uint32_t, uint32_t> mapIndex;
    // The callback sets the flags that belong to one format, which the shared template leaves to
    // its caller. It receives the ID as a signed value, next to the writer that was just made for
    // that material.
    ListGameMaterials<GameEngine9::CMaterialWriter>(
        kit.Geometry(), "/out/tree.gv9", vecMaterials, mapIndex,
        [&](GameEngine9::CMaterialWriter& cWriter, int32_t nId) {
            cWriter.m_bTwoSided = nId == 5;
            cWriter.m_bFlipNormalsOnBackside = true;
        });
    ASSERT_EQ(vecMaterials.size(), 3u);
    // Maps the unsigned material ID to the writer's position in vecMaterials. Leaves keeps
    // position 1 although its packing failed; dropping it would shift Default to 1 and leave ID 5
    // without an entry.
    EXPECT_EQ(mapIndex, (std::map<uint32_t, uint32_t>{{0u, 0u}, {5u, 1u}, {0xFFFFFFFFu, 2u}}));
    EXPECT_EQ(cPacker.m_vecPackedNames, (std::vector<std::string>{"Bark", "Leaves", "Default"}));

    const SDataBufferNode sBark = Walk(vecMaterials[0], GameRecordSchemas::Material9());
    EXPECT_EQ(sBark.Children[0].Text(), "Bark");
    EXPECT_EQ(sBark.Children[1].U32(), 0u);
    EXPECT_EQ(sBark.Children[2].U32(), 1u);
    EXPECT_EQ(sBark.Children[3].U32(), 0u);
    const std::vector<SDataBufferNode>& vecMaps = sBark.Children[4].Children;
    ASSERT_EQ(vecMaps.size(), 4u);
    EXPECT_EQ(vecMaps[0].Children[1].Text(), "tree_bark_0.png");
    // A slot can be in use without a file: then its colour is the content and the name is written
    // as an empty string.
    EXPECT_EQ(vecMaps[1].Children[0].U32(), 1u);
    EXPECT_EQ(vecMaps[1].Children[1].Text(), "");
    EXPECT_EQ(Bits(vecMaps[1].Children[2].Floats()), Bits({0.5f, 0.25f, 0, 1}));
    // The unused slot is written with its default values instead of being left out, because a map
    // is known by its position: without it the slot 3 texture would move to 2.
    EXPECT_EQ(vecMaps[2].Children[0].U32(), 0u);
    EXPECT_EQ(vecMaps[2].Children[1].Text(), "");
    EXPECT_EQ(vecMaps[2].Children[2].Floats(), (std::vector<float>{0, 0, 0, 0}));

    // The failed packing keeps its index and writes a map list of the single word 0.
    const Bytes vecLeaves = WrittenTable(vecMaterials[1]);
    const SDataBufferNode sLeaves = Walk(vecMaterials[1], GameRecordSchemas::Material9());
    EXPECT_EQ(sLeaves.Children[0].Text(), "Leaves");
    EXPECT_EQ(sLeaves.Children[1].U32(), 1u);
    EXPECT_EQ(sLeaves.Children[4].Count, 0u);
    // The map list is the last entry of the table, so its count of zero is also the table's last
    // four bytes.
    EXPECT_EQ(Bytes(vecLeaves.end() - 4, vecLeaves.end()), (Bytes{0, 0, 0, 0}));

    const SDataBufferNode sDefault = Walk(vecMaterials[2], GameRecordSchemas::Material9());
    EXPECT_EQ(sDefault.Children[0].Text(), "Default");
    EXPECT_EQ(Bits(sDefault.Children[4].Children[0].Children[2].Floats()), Bits({0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST(GameMaterialTableTest, GroupingDecidesWhetherTheBillboardMaterialIsListed)
{
    struct SCase
    {
            int32_t nGrouping;
            std::vector<std::string> vecListed;
    };
    // The billboard material sits between the two others by ID, so leaving it out has to close the
    // gap in the indices. Groupings 0 and 1 drop it, 2 keeps everything and 3 keeps it alone. -1
    // behaves like 2: as unsigned it is neither below 2 nor equal to 3.
    const SCase asCases[] = {
        {0, {"Bark", "Leaves"}},
        {1, {"Bark", "Leaves"}},
        {2, {"Bark", "tree_Billboard_Mat_v2", "Leaves"}},
        {3, {"tree_Billboard_Mat_v2"}},
        {-1, {"Bark", "tree_Billboard_Mat_v2", "Leaves"}}, // compared unsigned: far above 3
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.nGrouping);
        CTreeGeometryKit kit;
        kit.AddMaterial(1, "Bark");
        kit.AddMaterial(4, "tree_Billboard_Mat_v2");
        kit.AddMaterial(9, "Leaves");
        kit.Geometry().ExportSettings.GroupingLod = sCase.nGrouping;
        std::vector<GrovanithSDK::CMaterialWriter> vecMaterials;
        std::map<uint32_t, uint32_t> mapIndex;
        // No callback is passed, so the billboard flag checked below must come from the listing
        // itself, which derives it from the material's name.
        ListGameMaterials<GrovanithSDK::CMaterialWriter>(kit.Geometry(), "/out/tree.gv9", vecMaterials, mapIndex,
                                                         nullptr);
        std::vector<std::string> vecNames;
        for (GrovanithSDK::CMaterialWriter& cWriter : vecMaterials)
        {
            const SDataBufferNode sNode = Walk(cWriter, GameRecordSchemas::MaterialSdk());
            vecNames.push_back(sNode.Children[0].Text());
            EXPECT_EQ(sNode.Children[1].U32(), vecNames.back() == "tree_Billboard_Mat_v2" ? 1u : 0u);
        }
        EXPECT_EQ(vecNames, sCase.vecListed);
        EXPECT_EQ(mapIndex.size(), sCase.vecListed.size());
        if (sCase.nGrouping == 3)
        {
            // Bark has the lower ID but is not listed here, so the billboard material gets the
            // first index.
            EXPECT_EQ(mapIndex.at(4), 0u);
        }
        if (sCase.nGrouping == 1)
        {
            EXPECT_EQ(mapIndex.at(9), 1u); // the skipped billboard material takes no index
        }
    }
    // The marker may stand anywhere in the name, with nothing before it or a version suffix behind
    // it, and its case counts. It is 14 characters long, so a shorter name can never match.
    EXPECT_TRUE(IsGameBillboardMaterialName("_Billboard_Mat"));
    EXPECT_TRUE(IsGameBillboardMaterialName("oak_Billboard_Mat_v3"));
    EXPECT_FALSE(IsGameBillboardMaterialName("_Billboard_Ma")); // 13 characters
    EXPECT_FALSE(IsGameBillboardMaterialName("oak_billboard_mat"));
}

// The formats differ in how many flags they write between name and maps: one for the SDK, two for
// 8 and three for 9. Each writer sets a single flag and leaves the others at 0, so a flag written
// at a neighbour's place is caught.
TEST(GameMaterialTableTest, EachFormatWritesItsFlagsInOrder)
{
    GrovanithSDK::CMaterialWriter cSdk;
    cSdk.m_strName = "a";
    cSdk.m_bBillboard = true;
    EXPECT_EQ(Walk(cSdk, GameRecordSchemas::MaterialSdk()).Children[1].U32(), 1u);

    GameEngine8::CMaterialWriter c8;
    c8.m_strName = "b";
    c8.m_bTwoSided = true;
    c8.m_vecMaps.resize(1);
    const SDataBufferNode s8 = Walk(c8, GameRecordSchemas::Material8());
    EXPECT_EQ(s8.Children[1].U32(), 1u);
    EXPECT_EQ(s8.Children[2].U32(), 0u);
    EXPECT_EQ(s8.Children[3].Count, 1u);

    GameEngine9::CMaterialWriter c9;
    c9.m_strName = "c";
    c9.m_bFlipNormalsOnBackside = true;
    const SDataBufferNode s9 = Walk(c9, GameRecordSchemas::Material9());
    EXPECT_EQ(s9.Children[1].U32(), 0u);
    EXPECT_EQ(s9.Children[2].U32(), 1u);
    EXPECT_EQ(s9.Children[3].U32(), 0u);
}

// A wind set-up with a distinct value in every field the tables read.
SWindConfig DistinctWind()
{
    // The counter goes up by 0.25 before each use, so the first field is 1.25 and the last of the
    // 397 values 100.25. Such quarters are exact in a float, and since no two are equal, a field
    // read from the wrong place cannot match by chance.
    SWindConfig sWind;
    SWindGamesParams& s = sWind.Games;
    float fNext = 1.0f;
    const auto Next = [&fNext]() { return fNext += 0.25f; };
    for (float* pf : {&s.Common.StrengthResponse, &s.Common.DirectionResponse, &s.Common.GustFrequency,
                      &s.Common.GustStrengthMin, &s.Common.GustStrengthMax, &s.Common.GustDurationMin,
                      &s.Common.GustDurationMax, &s.Common.GustRiseScalar, &s.Common.GustFallScalar,
                      &s.StretchLimit[0], &s.StretchLimit[1], &s.SharedIndependence, &s.Branch1Independence,
                      &s.Branch2Independence, &s.RippleIndependence, &s.Shimmer, &s.HeightStart})
        *pf = Next();
    for (SWindGamesBranch* pBranch : {&s.Shared, &s.Branch1, &s.Branch2})
        for (float* pCurve : {pBranch->Bend, pBranch->Oscillation, pBranch->Speed, pBranch->Turbulence,
                              pBranch->Flexibility})
            for (int i = 0; i < 20; ++i)
                pCurve[i] = Next();
    for (float* pCurve : {s.Ripple.Planar, s.Ripple.Directional, s.Ripple.Speed, s.Ripple.Flexibility})
        for (int i = 0; i < 20; ++i)
            pCurve[i] = Next();
    // The switches alternate, so exchanging two neighbours changes the flags that are read back.
    s.SharedEnabled = true;
    s.Branch1Enabled = false;
    s.Branch2Enabled = true;
    s.RippleEnabled = false;
    s.ShimmerEnabled = true;
    // Strength and target differ, so the test can tell which of the two is written as the current
    // strength.
    sWind.State.Strength = 0.375f;
    sWind.State.StrengthTarget = 0.875f;
    return sWind;
}

// Takes a reference to an array of exactly 20 floats, so a curve of another length does not
// compile. The expected values are single float products and are compared bit for bit.
std::vector<float> Curve(const float (&af)[20], float fFactor)
{
    std::vector<float> vec;
    for (float f : af)
        vec.push_back(f * fFactor);
    return vec;
}

// Checks a branch table against the level's curves and the factors of its format.
void ExpectBranch(const SDataBufferNode& sNode, const SWindGamesBranch& sBranch, float fLength, float fSpeed,
                  float fIndependence)
{
    // A fatal failure leaves just this helper and not the test that called it; it is here to keep
    // the indexing below within the list. Turbulence and flexibility take the factor 1 in both
    // formats, so they have no parameter.
    ASSERT_EQ(sNode.Children.size(), 6u);
    EXPECT_EQ(Bits(sNode.Children[0].Floats()), Bits(Curve(sBranch.Bend, fLength)));
    EXPECT_EQ(Bits(sNode.Children[1].Floats()), Bits(Curve(sBranch.Oscillation, fLength)));
    EXPECT_EQ(Bits(sNode.Children[2].Floats()), Bits(Curve(sBranch.Speed, fSpeed)));
    EXPECT_EQ(Bits(sNode.Children[3].Floats()), Bits(Curve(sBranch.Turbulence, 1.0f)));
    EXPECT_EQ(Bits(sNode.Children[4].Floats()), Bits(Curve(sBranch.Flexibility, 1.0f)));
    EXPECT_EQ(Bits(sNode.Children[5].F32()), Bits(fIndependence));
}

TEST(GameWindTableTest, TheTwoFormatsScaleTheWindAsTheirRuntimesExpect)
{
    const SWindConfig sWind = DistinctWind();
    const SWindGamesParams& s = sWind.Games;
    // A scale of 2 multiplies and divides without rounding, and as it is not 1, a factor that is
    // left out or applied twice shows.
    const float fScale = 2.0f;

    GrovanithSDK::CWindConfigSDKWriter cSdk;
    GrovanithSDK::FillWindConfig(cSdk, sWind, fScale);
    // Six entries need a 28-byte header. Five curves of a count and 20 floats take 84 bytes each,
    // 420 together, and the independence adds 4: 28 + 420 + 4 = 452.
    EXPECT_EQ(WrittenTable(cSdk.m_sShared).size(), 452u);
    CDataBufferView cSdkView;
    ASSERT_TRUE(cSdkView.WalkTable(WrittenTable(cSdk), GameRecordSchemas::WindConfigSdk())) << cSdkView.ProblemText();
    const SDataBufferNode& sSdk = cSdkView.Root();
    ASSERT_EQ(sSdk.Children.size(), 20u);
    // Entry numbers start at 1 while Children starts at 0, hence the subtraction here and in the
    // loops below. These entries must stay in the table as empty places, otherwise the later ones
    // would move up.
    for (int nZero : {6, 7, 8, 9, 10, 14, 15})
        EXPECT_EQ(sSdk.Children[nZero - 1].Kind, EDataBufferKind::Empty) << nZero;
    // The SDK format scales lengths, speeds and independence alike: the shared independence 4 is
    // written as 8.
    ExpectBranch(sSdk.Children[1], s.Shared, fScale, fScale, s.SharedIndependence * fScale);
    ExpectBranch(sSdk.Children[2], s.Branch1, fScale, fScale, s.Branch1Independence * fScale);
    ExpectBranch(sSdk.Children[3], s.Branch2, fScale, fScale, s.Branch2Independence * fScale);
    const SDataBufferNode& sRipple = sSdk.Children[4];
    EXPECT_EQ(Bits(sRipple.Children[0].Floats()), Bits(Curve(s.Ripple.Planar, fScale)));
    EXPECT_EQ(Bits(sRipple.Children[1].Floats()), Bits(Curve(s.Ripple.Directional, fScale)));
    EXPECT_EQ(Bits(sRipple.Children[2].Floats()), Bits(Curve(s.Ripple.Speed, fScale)));
    EXPECT_EQ(Bits(sRipple.Children[3].Floats()), Bits(Curve(s.Ripple.Flexibility, 1.0f)));
    // Shimmer is the one value divided by the scale: 5 becomes 2.5, while the ripple independence
    // 4.75 is multiplied to 9.5.
    EXPECT_EQ(Bits(sRipple.Children[4].F32()), Bits(s.Shimmer / fScale));
    EXPECT_EQ(Bits(sRipple.Children[5].F32()), Bits(s.RippleIndependence * fScale));
    // The common table: responses, three zeros, the gusts as stored.
    const SDataBufferNode& sCommon = sSdk.Children[0];
    ASSERT_EQ(sCommon.Children.size(), 12u);
    const std::vector<float> vecCommon = {s.Common.StrengthResponse, s.Common.DirectionResponse, s.Common.GustFrequency,
                                          s.Common.GustStrengthMin,  s.Common.GustStrengthMax,   s.Common.GustDurationMin,
                                          s.Common.GustDurationMax,  s.Common.GustRiseScalar,    s.Common.GustFallScalar};
    // The nine values skip entries 3 to 5, so the gust frequency, third in the list above, is read
    // from entry 6.
    const int anCommonEntries[] = {1, 2, 6, 7, 8, 9, 10, 11, 12};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(Bits(sCommon.Children[anCommonEntries[i] - 1].F32()), Bits(vecCommon[i])) << i;
    // The start height and the two stretch limits are written as stored, without the scale.
    EXPECT_EQ(Bits(sSdk.Children[10].F32()), Bits(s.HeightStart));
    EXPECT_EQ(Bits(sSdk.Children[11].F32()), Bits(s.StretchLimit[0]));
    EXPECT_EQ(Bits(sSdk.Children[12].F32()), Bits(s.StretchLimit[1]));
    std::vector<uint32_t> vecFlags;
    for (int i = 16; i <= 20; ++i)
        vecFlags.push_back(sSdk.Children[i - 1].U32());
    EXPECT_EQ(vecFlags, (std::vector<uint32_t>{1, 0, 1, 0, 1}));

    GameEngine9::CWindConfigSDKWriter c9;
    GameEngine9::FillWindConfig(c9, sWind, fScale);
    CDataBufferView c9View;
    ASSERT_TRUE(c9View.WalkTable(WrittenTable(c9), GameRecordSchemas::WindConfig9())) << c9View.ProblemText();
    const SDataBufferNode& s9 = c9View.Root();
    // Format 9 scales bend and oscillation like the SDK, but multiplies speeds by a fixed 0.1
    // whatever the scale is, and keeps independence, and shimmer below, as stored.
    ExpectBranch(s9.Children[1], s.Shared, fScale, 0.1f, s.SharedIndependence);
    ExpectBranch(s9.Children[2], s.Branch1, fScale, 0.1f, s.Branch1Independence);
    ExpectBranch(s9.Children[3], s.Branch2, fScale, 0.1f, s.Branch2Independence);
    const SDataBufferNode& sRipple9 = s9.Children[4];
    EXPECT_EQ(Bits(sRipple9.Children[0].Floats()), Bits(Curve(s.Ripple.Planar, fScale)));
    EXPECT_EQ(Bits(sRipple9.Children[2].Floats()), Bits(Curve(s.Ripple.Speed, 0.1f)));
    EXPECT_EQ(Bits(sRipple9.Children[4].F32()), Bits(s.Shimmer));
    EXPECT_EQ(Bits(sRipple9.Children[5].F32()), Bits(s.RippleIndependence));
    const SDataBufferNode& sCommon9 = s9.Children[0];
    // Four entries more than the SDK's common table: three empty ones and the current wind
    // strength. They come after the gust values, so the fall scalar is still entry 12.
    ASSERT_EQ(sCommon9.Children.size(), 16u);
    for (int nZero : {13, 14, 15})
        EXPECT_EQ(sCommon9.Children[nZero - 1].Kind, EDataBufferKind::Empty);
    EXPECT_EQ(Bits(sCommon9.Children[15].F32()), Bits(sWind.State.Strength));
    EXPECT_EQ(Bits(sCommon9.Children[11].F32()), Bits(s.Common.GustFallScalar));
}

TEST(GameWindTableTest, ScaledCurvesHaveExactlyTwentySamples)
{
    float afSource[20];
    for (int i = 0; i < 20; ++i)
        afSource[i] = float(i) * 0.5f;
    // Longer than a curve and filled with another value, so the function must replace the contents
    // rather than append or keep the tail. The last sample is 19 * 0.5 * 3 = 28.5.
    std::vector<float> vecCurve(31, 9.0f);
    SharedRecords::SetScaledCurve(vecCurve, afSource, 3.0f);
    ASSERT_EQ(vecCurve.size(), 20u);
    EXPECT_EQ(vecCurve[19], 28.5f);
    GameEngine9::CWindConfigSDKWriter::CBranchWriter cBranch;
    cBranch.m_vecBend = vecCurve;
    cBranch.m_vecOscillation = cBranch.m_vecSpeed = cBranch.m_vecTurbulence = cBranch.m_vecFlexibility = vecCurve;
    const Bytes vecTable = WrittenTable(cBranch);
    // Each curve entry is its count and 20 floats: 84 bytes.
    EXPECT_EQ(CDataBufferView::ReadU32(&vecTable[8]) - CDataBufferView::ReadU32(&vecTable[4]), 84u);
    // Word 0 is the entry count, so the first curve's offset is at byte 4 and the second's at byte
    // 8. The first curve starts right behind the 28-byte header, the second 84 bytes later, at
    // 112.
    EXPECT_EQ(CDataBufferView::ReadU32(&vecTable[4 + 4]), 28u + 84u);
}

TEST(GameWindTableTest, BillboardInformationFollowsTheGroupingOfEachExport)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.GroupingLod = 2;
    sSettings.BillboardCount = 8;
    sSettings.BillboardTopDown = true;
    GameEngine9::CBillboardInfoWriter cInfo;
    SharedRecords::FillBillboardInfo(cInfo, sSettings);
    SDataBufferNode sNode = Walk(cInfo, GameRecordSchemas::BillboardInfo());
    EXPECT_EQ(sNode.Children[0].U32(), 1u);
    EXPECT_EQ(sNode.Children[1].U32(), 1u);
    EXPECT_EQ(sNode.Children[2].U32(), 8u);

    // The same writer is filled again on purpose: the top-down flag has to be set back to 0 and
    // the count replaced, not kept from the export before.
    sSettings.GroupingLod = 3;
    sSettings.BillboardCount = 5;
    sSettings.BillboardTopDown = false;
    SharedRecords::FillBillboardInfo(cInfo, sSettings);
    sNode = Walk(cInfo, GameRecordSchemas::BillboardInfo());
    EXPECT_EQ(sNode.Children[1].U32(), 0u);
    EXPECT_EQ(sNode.Children[2].U32(), 5u);

    // Without billboards in the grouping, the count of 5 and the top-down flag still present in
    // the settings must not reach the table.
    sSettings.GroupingLod = 0;
    sSettings.BillboardTopDown = true;
    SharedRecords::FillBillboardInfo(cInfo, sSettings);
    const Bytes vecTable = WrittenTable(cInfo);
    // The header is the entry count and three offsets, 16 bytes; the 12 bytes behind it are the
    // three values, all zero.
    EXPECT_EQ(Bytes(vecTable.begin() + 16, vecTable.end()), Bytes(12, 0));
}
} // namespace
