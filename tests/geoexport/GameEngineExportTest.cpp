// The engine-format exporters gv and gv9 end to end: file layout, the export flow (level trimming, billboard
// level, materials, wind), determinism, failures that must leave the target alone, golden bytes worked out by
// hand and a round trip through the independent reader of the container layout.
#include "DataBufferView.h"
#include "GameRecordSchemas.h"
#include "GoldenBytes.h"
#include "RecordingSysApp.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExporter.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"

#include <QDir>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <omp.h>

namespace GameEngineExportTests
{
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields an empty vector, not an exception, so a missing export shows
// up as a failed comparison in the caller. Binary mode keeps line-ending translation away from the
// bytes.
Bytes ReadBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The word is read as an integer first and its bits are then copied, so p needs no float
// alignment. Four bytes must be readable from p.
float F32(const uint8_t* p)
{
    const uint32_t n = CDataBufferView::ReadU32(p);
    float f = 0.0f;
    std::memcpy(&f, &n, 4);
    return f;
}

// The exporter is looked up from the path itself, so the extension picks the format. A missing
// exporter is recorded as a test failure as well as returned as false, which keeps tests that
// expect a failed export from passing for the wrong reason.
bool ExportTo(CTreeGeometry& geometry, const std::string& strPath)
{
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter(strPath);
    EXPECT_NE(pExporter, nullptr) << strPath;
    return pExporter != nullptr && pExporter->Export(&geometry, strPath);
}

// The file walked with its format's schema; a failure when the layout is wrong.
SDataBufferNode WalkEngineFile(const Bytes& vecFile, bool bGeneration9)
{
    // The two magics are 12 and 16 characters long, the same lengths that the tests use as nMagic.
    // The expectation does not stop the caller, so a bad layout is reported here with the reader's
    // own text and the test carries on with whatever root was read.
    CDataBufferView cView;
    EXPECT_TRUE(cView.WalkFile(vecFile, bGeneration9 ? "Grovanith9______" : "Grovanith___",
                               bGeneration9 ? GameRecordSchemas::Engine9File() : GameRecordSchemas::Engine8File()))
        << cView.ProblemText();
    return cView.Root();
}

// The raw bytes of top-level entry i (from 1): up to the next entry's offset or the end of the file.
Bytes TopEntryBytes(const Bytes& vecFile, size_t nMagic, uint32_t nEntry)
{
    // After the magic come the entry count and then one offset word per entry, with offsets
    // measured from the end of the magic. The count takes word 0, so the offset of entry i sits at
    // nMagic + 4 * i: with a magic of 12, entry 3 has its offset at byte 24. Passing 0 would take
    // the count for an offset.
    const uint32_t nCount = CDataBufferView::ReadU32(&vecFile[nMagic]);
    const uint32_t nStart = CDataBufferView::ReadU32(&vecFile[nMagic + 4 * nEntry]);
    // An entry's length is not stored, so this relies on the entries lying in the file in the
    // order of their offsets. The last entry has no successor and runs to the end of the file.
    const size_t nEnd = nEntry < nCount ? nMagic + CDataBufferView::ReadU32(&vecFile[nMagic + 4 * (nEntry + 1)])
                                        : vecFile.size();
    return Bytes(vecFile.begin() + long(nMagic + nStart), vecFile.begin() + long(nEnd));
}

// A level's decoded arrays: vertex records, indices, draw records (four words each).
struct SLevelView
{
        std::vector<Bytes> vecVertices;
        std::vector<uint32_t> vecIndices;
        std::vector<std::array<uint32_t, 4>> vecDraws;
};

// The three arrays are taken by position: child 0 vertices, child 1 indices, child 2 draw records.
// A level with fewer children makes at() throw instead of reading past the end.
SLevelView ReadLevel(const SDataBufferNode& sLevel)
{
    SLevelView s;
    const SDataBufferNode& sVertices = sLevel.Children.at(0);
    // The record size is derived from the data because the two formats have different vertex
    // records; the bone ID, for instance, sits at byte 132 in gv and at 140 in gv9. A level
    // without vertices would divide by zero, hence the zero case.
    const size_t nSize = sVertices.Count == 0 ? 0 : sVertices.Bytes.size() / sVertices.Count;
    for (uint32_t i = 0; i < sVertices.Count; ++i)
        s.vecVertices.emplace_back(sVertices.Bytes.begin() + long(i * nSize),
                                   sVertices.Bytes.begin() + long((i + 1) * nSize));
    const SDataBufferNode& sIndices = sLevel.Children.at(1);
    for (uint32_t i = 0; i < sIndices.Count; ++i)
        s.vecIndices.push_back(CDataBufferView::ReadU32(&sIndices.Bytes[4 * i]));
    const SDataBufferNode& sDraws = sLevel.Children.at(2);
    for (uint32_t i = 0; i < sDraws.Count; ++i)
    {
        // A draw record is 16 bytes. The tests below use word 0 as the position of the material in
        // the file, word 2 as the first index and word 3 as the number of indices.
        std::array<uint32_t, 4> a;
        for (size_t k = 0; k < 4; ++k)
            a[k] = CDataBufferView::ReadU32(&sDraws.Bytes[16 * i + 4 * k]);
        s.vecDraws.push_back(a);
    }
    return s;
}

// A level batch with a grid of quads under material nMaterial, its bounds grown by its vertices.
STreeGeometryBatch& AddQuadBatch(CTreeGeometryKit& kit, STreeGeometryBatch* pParent, const std::string& strName,
                                 int32_t nTypeCode, int32_t nMaterial, int nQuads, float fZ)
{
    // Each quad gets four vertices of its own, so nQuads quads give 4 * nQuads vertices. They lie
    // side by side along x at y = 0: three quads with fZ = 4 cover x from 0 to 3 and z from 4 to
    // 5. Expected vertex counts and bounds in the tests rest on this.
    STreeGeometryBatch& batch = kit.AddBatch(strName, pParent, nTypeCode);
    for (int q = 0; q < nQuads; ++q)
    {
        const float fX = float(q);
        const int32_t a = kit.AddVertex(batch, {fX, 0, fZ}, {0, -2, 0}, {0, 0});
        const int32_t b = kit.AddVertex(batch, {fX + 1, 0, fZ}, {0, -2, 0}, {1, 0});
        const int32_t c = kit.AddVertex(batch, {fX + 1, 0, fZ + 1}, {0, -2, 0}, {1, 1});
        const int32_t d = kit.AddVertex(batch, {fX, 0, fZ + 1}, {0, -2, 0}, {0, 1});
        kit.AddFace(batch, nMaterial, {a, b, c, d});
    }
    return batch;
}

// Three levels (a level's batches: branches, with a leaf child, and fronds), three materials, bones and
// collision objects; every vertex gets distinct wind words and frame vectors.
void FillLevels(CTreeGeometryKit& kit, int nQuadsPerBatch = 3)
{
    kit.AddMaterial(0, "Bark");
    kit.AddMaterial(5, "Leaves");
    // As an unsigned number -1 is the largest ID, so the file order is Bark, Leaves, Default.
    // Signed order would put Default first, and the round trip's check for Leaves at position 1
    // would fail.
    kit.AddMaterial(-1, "Default");
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        STreeGeometryBatch& level = kit.AddBatch("LOD" + std::to_string(nLevel));
        // The references to batches stay usable while more are added, because a batch holds its
        // children through pointers.
        STreeGeometryBatch& branches = AddQuadBatch(kit, &level, "branches", eTreeGeometryBranches, 0, nQuadsPerBatch, 0);
        STreeGeometryBatch& leaves = AddQuadBatch(kit, &branches, "leaves", eTreeGeometryLeaves, 5, nQuadsPerBatch, 2);
        AddQuadBatch(kit, &level, "fronds", eTreeGeometryFronds, -1, nQuadsPerBatch, 4);
        // n runs on through the three batches of a level while v restarts in each, so the values
        // built from n differ between batches too. The fronds have no reference of their own and
        // are reached as the level's last child.
        int n = 0;
        for (STreeGeometryBatch* pBatch : {&branches, &leaves, level.Children.back().get()})
            for (size_t v = 0; v < pBatch->Vertices.size(); ++v, ++n)
            {
                std::array<float, 16> afWind;
                for (size_t w = 0; w < 16; ++w)
                    afWind[w] = std::sin(float(n * 16 + int(w) + nLevel)) * 4.0f;
                // This replaces the sine value in word 1 after the loop has filled all sixteen, so
                // it has to follow the loop. The values run from 37.4275 to 43.4275 in steps of
                // one.
                afWind[1] = 37.4275f + float(n % 7); // packed legacy direction digits
                // In the leaf batch even vertices become camera-facing and odd ones keep the
                // batch's type, so both kinds occur in one batch. In the other batches every
                // vertex has the batch's own type.
                const uint8_t nType = uint8_t(pBatch->TypeCode == eTreeGeometryLeaves && v % 2 == 0
                                                  ? eTreeGeometryCameraFacingLeaves
                                                  : pBatch->TypeCode);
                kit.SetVertexWind(*pBatch, int32_t(v), afWind, nType, uint8_t(v % 2));
                // The vector {0, 0, 3} is deliberately not of unit length: the round trip expects
                // unit vectors in the file, which a plain copy would not give.
                kit.SetVertexFrame(*pBatch, int32_t(v), {0, 0, 0.1f * float(v)}, {0.01f * float(n), 0, 0},
                                   {1, 0, 0}, {0, 0, 3}, {0.5f, 0.25f});
                // The last argument cycles through 1, 2 and 3, the IDs of the three bones added
                // below.
                kit.SetVertexExtras(*pBatch, int32_t(v), {0.25f, 0.5f, 0.75f, 1}, 0.5f, 0.9f, int32_t(1 + v % 3));
            }
    }
    // The bones are added in the order 2, 1, 3, while the round trip expects 1, 2, 3 in the file,
    // so an exporter that kept the order of insertion would be caught. Bone 1 has parent 0 and is
    // the root.
    kit.AddBone(2, 1, {0, 1, 2}, {0, 1, 3}, 1, 0.2f, 4.0f);
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 2}, 1, 0.3f, 9.0f);
    kit.AddBone(3, 1, {0, 0, 1}, {1, 0, 1}, 2, 0.1f, 1.0f);
    kit.AddCollision({0, 0, 1}, {0, 0, 3}, 0.5f, "trunk");
    // The second object has two equal ends and an empty name, so a zero-length shape and an empty
    // text go through the writer as well.
    kit.AddCollision({1, 1, 1}, {1, 1, 1}, 0.25f, "");
    kit.SetLightmapResolution(256);
    kit.Finish();
}

class GameEngineExportTest : public CRecordingSysAppTest
{
    protected:
        // GoogleTest builds a new fixture object for each test, so the files of one test are not
        // seen by the next.
        CTempFolder m_folder;

        std::string PathOf(const std::string& strName) const { return m_folder.FilePathUtf8(QString::fromStdString(strName)); }
        // Hidden files are listed too, so a temporary file left beside the target is noticed even
        // when its name starts with a dot.
        QStringList FolderEntries() const
        {
            return QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        }
};

TEST_F(GameEngineExportTest, TinyKitGivesTheHandWorkedBytes)
{
    for (const char* szExtension : {"gv", "gv9"})
        for (const int nThreads : {1, 4})
        {
            SCOPED_TRACE(std::string(szExtension) + " on " + std::to_string(nThreads) + " threads");
            // Both thread counts are held against the same golden file, so a result that depended
            // on how the work is split would fail on at least one of them.
            CScopedThreadCount threads(nThreads);
            CTreeGeometryKit kit;
            kit.FillTiny();
            kit.Geometry().ExportSettings.TexturePacking = ""; // the hand-worked file names no texture packing
            const std::string strPath = PathOf(std::string("tiny.") + szExtension);
            ASSERT_TRUE(ExportTo(kit.Geometry(), strPath));
            const Bytes vecFile = ReadBytes(strPath);
            // The returned tree is not needed. The walk is done for its own expectation, which
            // names a layout problem that the byte comparison below would only show as differing
            // vectors.
            WalkEngineFile(vecFile, std::string(szExtension) == "gv9");
            EXPECT_EQ(vecFile, ReadGoldenBytes(std::string("geoexport/tiny.") + szExtension + ".txt"));
        }
}

TEST_F(GameEngineExportTest, LayoutOfBothFormats)
{
    for (const bool bGeneration9 : {false, true})
    {
        SCOPED_TRACE(bGeneration9);
        CTreeGeometryKit kit;
        // With this setting the file holds the two levels added here plus the billboard level,
        // which makes the three that are checked below.
        kit.Geometry().ExportSettings.GroupingLod = 2; // the levels, then the billboard level
        kit.Geometry().ExportSettings.TexturePacking = "";
        kit.AddMaterial(0, "Bark");
        STreeGeometryBatch& level = AddQuadBatch(kit, nullptr, "LOD0", 0, 0, 1, 0);
        kit.AddBatch("LOD1"); // a level without geometry
        (void)level;
        kit.Finish();
        const std::string strPath = PathOf(bGeneration9 ? "layout.gv9" : "layout.gv");
        ASSERT_TRUE(ExportTo(kit.Geometry(), strPath));
        // The base name handed to the packer is the file name without folder and extension, the
        // same for layout.gv and layout.gv9.
        EXPECT_EQ(kit.Packer().m_vecBillboardBaseNames, std::vector<std::string>{"layout"});
        EXPECT_EQ(kit.Packer().m_vecBillboardChannels.at(0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        const Bytes vecFile = ReadBytes(strPath);
        const SDataBufferNode sRoot = WalkEngineFile(vecFile, bGeneration9);
        // This is the length of the magic, from whose end the entry offsets count.
        const size_t nMagic = bGeneration9 ? 16 : 12;
        // Children counts from 0 while TopEntryBytes counts from 1, so the bones of gv9 are
        // Children[20] here and entry 21 there.
        ASSERT_EQ(sRoot.Children.size(), bGeneration9 ? 21u : 10u);
        EXPECT_EQ(sRoot.Children[0].U32(), 10u);
        EXPECT_EQ(sRoot.Children[1].U32(), 1u);
        const SDataBufferNode& sLevels = sRoot.Children[bGeneration9 ? 5 : 3];
        ASSERT_EQ(sLevels.Children.size(), 3u);
        for (const SDataBufferNode& sCount : sLevels.Children[1].Children) // the empty level: three zero counts
            EXPECT_EQ(sCount.Count, 0u);
        EXPECT_EQ(ReadLevel(sLevels.Children[2]).vecVertices.size(), 3u); // the billboard level is last
        const SDataBufferNode& sBones = sRoot.Children[bGeneration9 ? 20 : 8];
        // An empty array is a lone zero count with nothing after it, four bytes in all.
        EXPECT_EQ(TopEntryBytes(vecFile, nMagic, bGeneration9 ? 21 : 9), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(sBones.Count, 0u);
        if (bGeneration9)
        {
            for (uint32_t nEmpty : {5u, 9u, 10u, 14u, 15u, 17u, 18u, 19u, 20u})
                EXPECT_EQ(TopEntryBytes(vecFile, nMagic, nEmpty), (Bytes{0, 0, 0, 0})) << nEmpty;
            // Entry 13 is the texture packing name, read further down as Children[12]. An empty
            // text is not stored like an empty array: it takes eight bytes, a word of one followed
            // by four zero bytes.
            EXPECT_EQ(TopEntryBytes(vecFile, nMagic, 13), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
            const SDataBufferNode& sBillboard = sRoot.Children[6];
            EXPECT_EQ(sBillboard.Children[0].U32(), 1u);
            EXPECT_EQ(sBillboard.Children[2].U32(), 8u);
        }
        else
        {
            EXPECT_EQ(TopEntryBytes(vecFile, nMagic, 3), (Bytes{1, 0, 0, 0}));
            // This is the wind block, Children[7] in the model test. It has the same fixed size
            // even though no model is attached here.
            EXPECT_EQ(TopEntryBytes(vecFile, nMagic, 8).size(), 1308u); // raw, without a count
        }
    }
    // gv9 keeps the packing name without its leading underscores.
    for (const auto& [strPacking, strStored] : std::vector<std::pair<std::string, std::string>>{
             {"__Foo", "Foo"}, {"___", ""}, {"Bar_", "Bar_"}})
    {
        CTreeGeometryKit kit;
        kit.Geometry().ExportSettings.TexturePacking = strPacking;
        AddQuadBatch(kit, nullptr, "LOD0", 0, 0, 1, 0);
        kit.Finish();
        ASSERT_TRUE(ExportTo(kit.Geometry(), PathOf("packing.gv9")));
        // Only the leading run of underscores goes: "__Foo" becomes "Foo", "___" becomes empty and
        // "Bar_" keeps its last character. Each pass overwrites the same file before reading it
        // back.
        EXPECT_EQ(WalkEngineFile(ReadBytes(PathOf("packing.gv9")), true).Children[12].Text(), strStored);
    }
}

TEST_F(GameEngineExportTest, GroupingTrimsLevelsAndChoosesTheMaterials)
{
    // One row per value of GroupingLod: 0 keeps the first level alone, 1 keeps all three, 2 adds
    // the billboard level after them and 3 leaves the billboard level alone. The vertex count
    // tells which level comes first: 4 is the single quad of LOD0, 3 the billboard.
    struct SCase
    {
            int32_t nGrouping;
            size_t nLevels;      // in the file
            size_t nFirstLevelVertices;
            // Names in file order. The billboard material takes its name from the exported file,
            // so "grouped.gv" and "grouped.gv9" both give "grouped_Billboard_Mat".
            std::vector<std::string> vecMaterials;
    };
    // Each level batch holds 1, 2 and 3 quads; the billboard level 3 vertices.
    const SCase asCases[] = {
        {0, 1, 4, {"Bark", "Leaves"}},
        {1, 3, 4, {"Bark", "Leaves"}},
        {2, 4, 4, {"Bark", "Leaves", "grouped_Billboard_Mat"}},
        {3, 1, 3, {"grouped_Billboard_Mat"}},
    };
    for (const bool bGeneration9 : {false, true})
        for (const SCase& sCase : asCases)
        {
            SCOPED_TRACE(testing::Message() << bGeneration9 << " " << sCase.nGrouping);
            CTreeGeometryKit kit;
            kit.Geometry().ExportSettings.GroupingLod = sCase.nGrouping;
            kit.AddMaterial(0, "Bark");
            kit.AddMaterial(3, "Leaves");
            if (sCase.nGrouping < 2)
                kit.AddMaterial(4, "old_Billboard_Mat"); // a billboard material is dropped without billboards
            // The packer is told to fail for one material and to supply a single map for the
            // other. The export must still succeed; only the maps of the failing material are
            // absent.
            kit.Packer().m_setFailing = {"Leaves"};
            kit.Packer().m_mapSlots["Bark"] = {SPackedTexture{true, "grouped_bark.png", {1, 1, 1, 1}}};
            // Only LOD0 uses material 0, the other levels use 3. With grouping 0 those levels are
            // trimmed away, yet Leaves is still expected in the file, so materials are not dropped
            // for being unused.
            for (int nLevel = 0; nLevel < 3; ++nLevel)
                AddQuadBatch(kit, nullptr, "LOD" + std::to_string(nLevel), 0, nLevel == 0 ? 0 : 3, nLevel + 1, 0);
            kit.Finish();
            const std::string strPath = PathOf(bGeneration9 ? "grouped.gv9" : "grouped.gv");
            ASSERT_TRUE(ExportTo(kit.Geometry(), strPath));
            const SDataBufferNode sRoot = WalkEngineFile(ReadBytes(strPath), bGeneration9);
            const SDataBufferNode& sLevels = sRoot.Children[bGeneration9 ? 5 : 3];
            ASSERT_EQ(sLevels.Children.size(), sCase.nLevels);
            // The export trims and extends the geometry it is given, not a copy, so the geometry
            // afterwards has the same number of levels as the file. That is why each case builds a
            // new kit.
            EXPECT_EQ(kit.Geometry().RootBatch.Children.size(), sCase.nLevels);
            const SLevelView sFirst = ReadLevel(sLevels.Children[0]);
            EXPECT_EQ(sFirst.vecVertices.size(), sCase.nFirstLevelVertices);
            std::vector<std::string> vecNames;
            const SDataBufferNode& sMaterials = sRoot.Children[bGeneration9 ? 10 : 5];
            for (const SDataBufferNode& sMaterial : sMaterials.Children)
            {
                vecNames.push_back(sMaterial.Children[0].Text());
                const bool bBillboard = vecNames.back() == "grouped_Billboard_Mat";
                // The billboard flag sits one place later in gv9, where child 2 holds the flag for
                // flipped backside normals.
                EXPECT_EQ(sMaterial.Children[bGeneration9 ? 3 : 2].U32(), bBillboard ? 1u : 0u);
                // Packing failed for the leaves: no maps, the index kept.
                EXPECT_EQ(sMaterial.Children.back().Children.size(), vecNames.back() == "Bark" ? 1u : 0u);
            }
            EXPECT_EQ(vecNames, sCase.vecMaterials);
            // The billboard level's draw record names the billboard material by its position.
            if (sCase.nGrouping >= 2)
            {
                const SLevelView sBillboard = ReadLevel(sLevels.Children.back());
                ASSERT_EQ(sBillboard.vecDraws.size(), 1u);
                // The billboard material comes last in the list: position 2 behind Bark and Leaves
                // with grouping 2, position 0 with grouping 3, where it is the only one.
                EXPECT_EQ(sBillboard.vecDraws[0][0], uint32_t(sCase.vecMaterials.size() - 1));
            }
        }
    // Progress: the texture packing per material, then the levels.
    const auto vecProgress = m_sysApp.GetExportProgress();
    ASSERT_FALSE(vecProgress.empty());
    EXPECT_EQ(vecProgress.front(), (std::pair<std::string, float>{"Packing textures", 0.0f}));
    EXPECT_EQ(vecProgress.back(), (std::pair<std::string, float>{"Exporting geometry", 1.0f}));
}

TEST_F(GameEngineExportTest, AMissingBillboardLevelWritesNothing)
{
    for (const char* szName : {"nobillboard.gv", "nobillboard.gv9"})
        for (const int32_t nGrouping : {2, 3})
        {
            SCOPED_TRACE(testing::Message() << szName << " " << nGrouping);
            // Without this, messages from the earlier passes would count towards the single print
            // expected below.
            m_sysApp.Clear();
            CTreeGeometryKit kit;
            kit.Geometry().ExportSettings.GroupingLod = nGrouping;
            kit.Packer().m_bRendersBillboards = false;
            AddQuadBatch(kit, nullptr, "LOD0", 0, 0, 1, 0);
            kit.Finish();
            EXPECT_FALSE(ExportTo(kit.Geometry(), PathOf(szName)));
            // Neither the target nor a temporary file may appear. The listing can be compared with
            // empty on every pass because no pass is allowed to write anything.
            EXPECT_TRUE(FolderEntries().isEmpty());
            const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
            ASSERT_EQ(vecPrints.size(), 1u);
            // Searching backwards from position 0 can only match at the very start, so this tests
            // that the message begins with the error tag. The next line requires the full target
            // path in it.
            EXPECT_EQ(vecPrints[0].rfind("<error>", 0), 0u);
            EXPECT_NE(vecPrints[0].find(PathOf(szName)), std::string::npos);
        }
}

TEST_F(GameEngineExportTest, ModelSuppliesTreeInformationWindAndTheLightFlag)
{
    CTreeModel model;
    model.m_pRootNode->m_mapTreeInfo = {{"species", "oak"}, {"Age", "40"}};
    model.m_sWindConfig.State.Strength = 0.375f;
    model.m_sWindConfig.Games.Common.StrengthResponse = 7.5f;
    model.m_pLight->FindProperty("Rendering:Flip backside normals")->SetClampedInt(1);
    // This is a reference into the model, so the values set here reach every export below. They
    // differ from one another and from the defaults checked later, which lets a value at a wrong
    // offset be noticed.
    SWindLegacyParams& sLegacy = model.m_sWindConfig.Legacy;
    sLegacy.AnchorOffset = 0.625f;
    sLegacy.GlobalHeight = 12.0f;
    sLegacy.MaxBranchLength = 3.0f;
    sLegacy.GlobalDistance[9] = 1.5f;
    sLegacy.FrondRippleDistance[0] = 0.25f;
    sLegacy.Osc_Frond_Ripple[9] = 6.0f;
    sLegacy.FrondStyleBranchAnchor[1] = 1.0f;
    sLegacy.Options[SWindLegacyParams::ROLLING] = true;
    sLegacy.Options[SWindLegacyParams::VFX] = true;

    auto exportWith = [&](float fScale, bool bGeneration9, int32_t nType)
    {
        // The model is shared by all calls and only its wind type changes, whereas the kit is
        // built anew each time. The file is overwritten by each call, but the decoded tree is
        // returned by value, so earlier results stay usable.
        model.m_sWindConfig.Type = nType;
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.TransformScale = fScale;
        sSettings.TransformSwapYZ = true;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&model);
        kit.AddMaterial(0, "Bark");
        AddQuadBatch(kit, nullptr, "LOD0", 0, 0, 1, 0);
        kit.Finish();
        const std::string strPath = PathOf(bGeneration9 ? "model.gv9" : "model.gv");
        EXPECT_TRUE(ExportTo(kit.Geometry(), strPath));
        return WalkEngineFile(ReadBytes(strPath), bGeneration9);
    };

    const SDataBufferNode sFile9 = exportWith(1.0f, true, eWindTypeGames);
    const SDataBufferNode& sInfo = sFile9.Children[3];
    EXPECT_EQ(sInfo.Children[0].U32(), 1u); // swapped
    ASSERT_EQ(sInfo.Children[5].Children.size(), 2u);
    EXPECT_EQ(sInfo.Children[5].Children[0].Children[0].Text(), "Age"); // byte order of keys
    EXPECT_EQ(sInfo.Children[5].Children[1].Children[1].Text(), "oak");
    EXPECT_EQ(sFile9.Children[10].Children[0].Children[2].U32(), 1u); // flip backside normals
    const SDataBufferNode& sCommon = sFile9.Children[15].Children[0];
    EXPECT_EQ(sCommon.Children[0].F32(), 7.5f);
    EXPECT_EQ(sCommon.Children[15].F32(), 0.375f); // the simulation's current strength

    // The legacy block: its own order, lengths times S, the anchor through the matrix, 28 flags.
    const Bytes vecBlock1 = exportWith(1.0f, false, eWindTypeLegacyBest).Children[7].Bytes;
    // The two blocks come from exports that differ only in scale, 1 and 2. A field that doubles is
    // treated as a length; one that stays the same is not.
    const Bytes vecBlock2 = exportWith(2.0f, false, eWindTypeLegacyBest).Children[7].Bytes;
    ASSERT_EQ(vecBlock1.size(), 1308u);
    EXPECT_EQ(CDataBufferView::ReadU32(&vecBlock1[0]), 4u);
    EXPECT_EQ(F32(&vecBlock1[12]), 0.625f);
    EXPECT_EQ(F32(&vecBlock1[16]), 1.0f); // the anchor distance scale's default
    EXPECT_EQ(F32(&vecBlock1[44]), 1.0f); // the gust fall scalar ends the gust values
    // Tables of ten floats, 40 bytes each, start at byte 48. This is the last value of the tenth
    // table: 48 + 360 + 36 = 444, directly before the global height at 448.
    EXPECT_EQ(F32(&vecBlock1[48 + 9 * 40 + 36]), 6.0f);
    struct SScaled
    {
            size_t nOffset;
            float fValue;
    };
    // The offsets stand for the global height, the tenth global distance (456 + 36 = 492), the
    // maximum branch length and the first frond ripple distance. Each must hold its plain value at
    // scale 1 and twice that at scale 2, so 12 becomes 24.
    for (const SScaled& s : {SScaled{448, 12.0f}, SScaled{456 + 36, 1.5f}, SScaled{812, 3.0f}, SScaled{1232, 0.25f}})
    {
        EXPECT_EQ(F32(&vecBlock1[s.nOffset]), s.fValue) << s.nOffset;
        EXPECT_EQ(F32(&vecBlock2[s.nOffset]), 2.0f * s.fValue) << s.nOffset;
    }
    EXPECT_EQ(F32(&vecBlock2[452]), 2.0f); // the height exponent is no length
    // The anchor (0, 1, 0) with Y and Z swapped and scale 2 is (0, 0, 2).
    EXPECT_EQ(F32(&vecBlock2[800]), 0.0f);
    EXPECT_EQ(F32(&vecBlock2[804]), 0.0f);
    EXPECT_EQ(F32(&vecBlock2[808]), 2.0f);
    // The flags are single bytes from 1280 on. Rolling is the last of the 28, at byte 1307, and
    // with it the block reaches its 1308 bytes.
    EXPECT_EQ(vecBlock1[1280 + 27], 1u); // rolling; the visual-effects flag has no byte

    // The preset codes.
    const std::pair<int32_t, uint32_t> aPresets[] = {{eWindTypeLegacyNone, 0}, {eWindTypeLegacyBest, 4},
                                                     {eWindTypeLegacyBetter, 3}, {eWindTypeLegacyFast, 2},
                                                     {eWindTypeLegacyFastest, 1}, {eWindTypeLegacyPalm, 5},
                                                     {eWindTypeGames, 0}, {eWindTypeNone, 0}, {-3, 0}};
    // The block is written for every wind type, and its first word carries the preset. Types that
    // are not legacy presets, and a value outside the enumeration such as -3, give 0 instead of a
    // failed export.
    for (const auto& [nType, uiCode] : aPresets)
        EXPECT_EQ(CDataBufferView::ReadU32(exportWith(1.0f, false, nType).Children[7].Bytes.data()), uiCode) << nType;
}

TEST_F(GameEngineExportTest, RoundTripOfALargerKit)
{
    for (const bool bGeneration9 : {false, true})
    {
        SCOPED_TRACE(bGeneration9);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.TransformSwapYZ = true;
        sSettings.TransformFlipX = true;
        sSettings.TransformScale = 0.5f;
        CTreeGeometryKit kit(sSettings);
        // One slot has a texture and the other has none, so the file must show two map records for
        // Leaves, the second one marked as unused.
        kit.Packer().m_mapSlots["Leaves"] = {SPackedTexture{true, "tree_leaves.png", {1, 1, 1, 1}},
                                             SPackedTexture{false, "", {}}};
        FillLevels(kit);
        CTreeGeometry& geometry = kit.Geometry();
        const std::string strPath = PathOf(bGeneration9 ? "tree.gv9" : "tree.gv");
        ASSERT_TRUE(ExportTo(geometry, strPath));
        const SDataBufferNode sRoot = WalkEngineFile(ReadBytes(strPath), bGeneration9);
        const SDataBufferNode& sLevels = sRoot.Children[bGeneration9 ? 5 : 3];
        ASSERT_EQ(sLevels.Children.size(), 3u);
        for (size_t nLevel = 0; nLevel < 3; ++nLevel)
        {
            const SLevelView sLevel = ReadLevel(sLevels.Children[nLevel]);
            // Pre-order: branches, leaves (the branches' child), fronds.
            std::vector<const STreeGeometryVertex*> vecSource;
            // The source vertices are gathered after the export, in the order in which the file is
            // expected to join the batches. The pointers stay valid because the kit outlives this
            // loop and nothing is added to it any more.
            const STreeGeometryBatch& level = *geometry.RootBatch.Children[nLevel];
            for (const STreeGeometryBatch* pBatch :
                 {level.Children[0].get(), level.Children[0]->Children[0].get(), level.Children[1].get()})
                for (const STreeGeometryVertex& sVertex : pBatch->Vertices)
                    vecSource.push_back(&sVertex);
            ASSERT_EQ(sLevel.vecVertices.size(), vecSource.size());
            for (size_t v = 0; v < vecSource.size(); ++v)
            {
                // Byte offsets in a vertex record common to both formats: anchor at 0, offset at
                // 12, normal, tangent and binormal at 36, 48 and 60, first texture coordinate at
                // 72. The bone ID follows at a place that depends on the format.
                const uint8_t* p = sLevel.vecVertices[v].data();
                for (int i = 0; i < 3; ++i)
                {
                    const auto& M = geometry.AxisMatrix;
                    const float* a = vecSource[v]->Anchor;
                    const float* o = vecSource[v]->Offset;
                    // A vector is multiplied as a row from the left, so component i uses column i
                    // of the matrix. Exact comparison works because this transform only swaps
                    // axes, flips a sign and halves, which adds no rounding: x = 3 becomes -1.5.
                    EXPECT_EQ(F32(p + 4 * i), a[0] * M[0][i] + a[1] * M[1][i] + a[2] * M[2][i]);
                    EXPECT_EQ(F32(p + 12 + 4 * i), o[0] * M[0][i] + o[1] * M[1][i] + o[2] * M[2][i]);
                }
                for (size_t nVector : {36u, 48u, 60u}) // normal, tangent, binormal: unit
                {
                    // With a scale of 0.5, and a source vector of length 3, unit length in the
                    // file means that the vectors are normalised and do not carry the transform's
                    // scale.
                    const float fLength = std::hypot(F32(p + nVector), F32(p + nVector + 4), F32(p + nVector + 8));
                    EXPECT_NEAR(fLength, 1.0f, 1e-6f) << nVector;
                }
                EXPECT_EQ(F32(p + 72), vecSource[v]->Texcoord[0]);
                EXPECT_EQ(CDataBufferView::ReadU32(p + (bGeneration9 ? 140 : 132)), uint32_t(vecSource[v]->BoneID));
            }
            // Every index inside the level, the draw records covering the indices without gaps.
            uint32_t uiNext = 0;
            for (const auto& aDraw : sLevel.vecDraws)
            {
                // Each draw must start where the previous one ended, beginning at 0. Together with
                // the total after the loop this rules out gaps, overlaps and indices that no draw
                // covers.
                EXPECT_EQ(aDraw[2], uiNext);
                EXPECT_LT(aDraw[0], 3u);
                uiNext += aDraw[3];
            }
            EXPECT_EQ(uiNext, sLevel.vecIndices.size());
            for (uint32_t uiIndex : sLevel.vecIndices)
                EXPECT_LT(uiIndex, sLevel.vecVertices.size());
        }
        // Materials in unsigned ID order, with their maps.
        const SDataBufferNode& sMaterials = sRoot.Children[bGeneration9 ? 10 : 5];
        ASSERT_EQ(sMaterials.Children.size(), 3u);
        EXPECT_EQ(sMaterials.Children[1].Children[0].Text(), std::string("Leaves"));
        const SDataBufferNode& sMaps = sMaterials.Children[1].Children.back();
        ASSERT_EQ(sMaps.Children.size(), 2u);
        EXPECT_EQ(sMaps.Children[0].Children[1].Text(), std::string("tree_leaves.png"));
        EXPECT_EQ(sMaps.Children[1].Children[0].U32(), 0u); // an unused slot is written all the same
        // Collision records in their order; bones by ascending ID, parent 0 for the root.
        const SDataBufferNode& sCollision = sRoot.Children[bGeneration9 ? 7 : 4];
        ASSERT_EQ(sCollision.Children.size(), 2u);
        EXPECT_EQ(sCollision.Children[0].Children[1].Floats(), (std::vector<float>{0, 0, 3}));
        EXPECT_EQ(sCollision.Children[0].Children[2].F32(), 0.5f);
        EXPECT_EQ(sCollision.Children[0].Children[3].Text(), std::string("trunk"));
        const SDataBufferNode& sBones = sRoot.Children[bGeneration9 ? 20 : 8];
        ASSERT_EQ(sBones.Count, 3u);
        // Pairs of bone ID and parent ID, flattened: bone 1 under 0, bone 2 under 1, bone 3 under
        // 1. The records are 36 bytes apart, with the ID in the first word and the parent in the
        // second.
        const std::vector<uint32_t> vecBoneWords = {1, 0, 2, 1, 3, 1};
        for (size_t b = 0; b < 3; ++b)
        {
            EXPECT_EQ(CDataBufferView::ReadU32(&sBones.Bytes[36 * b]), vecBoneWords[2 * b]);
            EXPECT_EQ(CDataBufferView::ReadU32(&sBones.Bytes[36 * b + 4]), vecBoneWords[2 * b + 1]);
        }
        // Byte 32 is the last word of the first record, which is bone 1 after sorting although it
        // was added second. The scale of 0.5 does not touch the radius; otherwise 0.15 would stand
        // here.
        EXPECT_EQ(F32(&sBones.Bytes[32]), 0.3f); // radius as the geometry holds it; no mass
        EXPECT_EQ(sRoot.Children[bGeneration9 ? 11 : 6].U32(), 256u);
        if (bGeneration9)
        {
            // The bounds: the export-space box of every vertex (x flipped, y and z swapped, scale 0.5).
            const std::vector<float> vecBounds = sRoot.Children[2].Floats();
            // Minimum first, then maximum. The quads cover x 0 to 3, y 0 and z 0 to 5, so flipped
            // and halved x runs from -1.5 to 0, z lands in y as 0 to 2.5, and y lands in z as 0.
            // The vectors set per vertex in FillLevels do not widen the box.
            EXPECT_EQ(vecBounds, (std::vector<float>{-1.5f, 0, 0, 0, 2.5f, 0}));
        }
    }
}

TEST_F(GameEngineExportTest, FilesDoNotDependOnThreadsOrOnTheExportBefore)
{
    CTreeGeometryKit kitLarge;
    // 3 levels × 3 batches × 4,400 vertices: each batch long enough to be packed on all threads.
    FillLevels(kitLarge, 1100);
    CTreeGeometryKit kitSmall;
    kitSmall.AddMaterial(9, "Other");
    AddQuadBatch(kitSmall, nullptr, "LOD0", 0, 9, 1, 0);
    kitSmall.Finish();
    const int nThreadsBefore = omp_get_max_threads();
    for (const char* szExtension : {"gv", "gv9"})
    {
        SCOPED_TRACE(szExtension);
        const std::string strPath = PathOf(std::string("det.") + szExtension);
        omp_set_num_threads(1);
        ASSERT_TRUE(ExportTo(kitLarge.Geometry(), strPath));
        const Bytes vecOne = ReadBytes(strPath);
        omp_set_num_threads(8);
        // The same kit is exported again, so the comparison also shows that a first export leaves
        // nothing in the geometry that would alter a second one.
        ASSERT_TRUE(ExportTo(kitLarge.Geometry(), strPath));
        // Comparing inside EXPECT_TRUE keeps a failure from trying to print the contents of two
        // very large vectors.
        EXPECT_TRUE(ReadBytes(strPath) == vecOne);
        // This guards against a trivially equal pair: the levels hold 39,600 vertices, so a file
        // that had lost most of them would fall below the limit.
        EXPECT_GT(vecOne.size(), 10000u * 140u);

        // The small export after the large one equals the small export on its own.
        const std::string strSmall = PathOf(std::string("small.") + szExtension);
        ASSERT_TRUE(ExportTo(kitSmall.Geometry(), strSmall));
        const Bytes vecAfterLarge = ReadBytes(strSmall);
        ASSERT_TRUE(ExportTo(kitSmall.Geometry(), strSmall));
        EXPECT_TRUE(ReadBytes(strSmall) == vecAfterLarge);
        const SDataBufferNode sSmall = WalkEngineFile(vecAfterLarge, std::string(szExtension) == "gv9");
        const bool b9 = std::string(szExtension) == "gv9";
        // The counts must be those of the small kit alone: one level, one material, no collision
        // objects and no bones. Anything kept from the large export would raise them.
        EXPECT_EQ(sSmall.Children[b9 ? 5 : 3].Children.size(), 1u);
        EXPECT_EQ(sSmall.Children[b9 ? 10 : 5].Children.size(), 1u);
        EXPECT_EQ(sSmall.Children[b9 ? 7 : 4].Children.size(), 0u);
        EXPECT_EQ(sSmall.Children[b9 ? 20 : 8].Count, 0u);
    }
    omp_set_num_threads(nThreadsBefore);
}

TEST_F(GameEngineExportTest, FailuresLeaveTheTargetAsItWas)
{
    const QByteArray aOld("previous export");
    for (const char* szName : {"kept.gv", "kept.gv9"})
    {
        SCOPED_TRACE(szName);
        const std::string strPath = PathOf(szName);
        m_folder.WriteFile(szName, aOld);
        // Count the cancel polls of a whole export, then cancel at each one in turn.
        m_sysApp.CancelExportFromPoll(0);
        {
            CTreeGeometryKit kit;
            FillLevels(kit, 1);
            ASSERT_TRUE(ExportTo(kit.Geometry(), strPath));
        }
        const int nPolls = m_sysApp.GetExportCancelPolls();
        // With no polls the loop below would run zero times and prove nothing, so a minimum is
        // required.
        EXPECT_GE(nPolls, 10);
        for (int nPoll = 1; nPoll <= nPolls; ++nPoll)
        {
            SCOPED_TRACE(nPoll);
            // The counting run replaced the old content with a real export, so the target has to
            // be restored before it can be shown to survive.
            m_folder.WriteFile(szName, aOld);
            CTreeGeometryKit kit;
            // The kit is the same as in the counting run, so that poll number nPoll falls at the
            // same place in the export. The last poll counts too: even a cancel there must come
            // before the target is replaced.
            FillLevels(kit, 1);
            m_sysApp.CancelExportFromPoll(nPoll);
            EXPECT_FALSE(ExportTo(kit.Geometry(), strPath));
            EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strPath)), aOld);
            EXPECT_EQ(FolderEntries(), QStringList{szName});
        }
        // Cancelling is switched off again so that the failures below come from the write hook and
        // not from a leftover cancel.
        m_sysApp.CancelExportFromPoll(0);

        // A write that fails on its first block, or after the magic.
        for (const OxaWriteBlockHook pfnHook :
             {+[](size_t) { return false; }, +[](size_t nWritten) { return nWritten == 0; }})
        {
            CTreeGeometryKit kit;
            FillLevels(kit, 1);
            // The first hook refuses every block. The second allows one only while nothing has
            // been written, so the first block passes and the next fails. The previous hook is put
            // back straight after the export, so later writes are not refused.
            const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook(pfnHook);
            EXPECT_FALSE(ExportTo(kit.Geometry(), strPath));
            OxaSetWriteBlockHook(pfnPrevious);
            EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strPath)), aOld);
            EXPECT_EQ(FolderEntries(), QStringList{szName});
        }

        // A folder that cannot be written into.
        CTreeGeometryKit kit;
        FillLevels(kit, 1);
        // Here the target of the earlier passes, an ordinary file, stands where a folder would be
        // needed. The next line names a folder that does not exist.
        EXPECT_FALSE(ExportTo(kit.Geometry(), PathOf(szName) + "/inside/" + szName));
        EXPECT_FALSE(ExportTo(kit.Geometry(), PathOf("missing-folder/") + szName));
        // Without the removal, kept.gv would still be listed during the kept.gv9 pass, where
        // exactly one file name is expected.
        QFile::remove(QString::fromStdString(strPath));
    }
}

TEST_F(GameEngineExportTest, ExportWithoutGeometryOrVerticesStaysSound)
{
    for (const char* szName : {"empty.gv", "empty.gv9"})
    {
        // No levels, no vertices: the bounds are six zeros and the file still reads.
        CTreeGeometryKit kit;
        kit.Finish();
        ASSERT_TRUE(ExportTo(kit.Geometry(), PathOf(szName)));
        const bool b9 = std::string(szName) == "empty.gv9";
        const SDataBufferNode sRoot = WalkEngineFile(ReadBytes(PathOf(szName)), b9);
        EXPECT_EQ(sRoot.Children[b9 ? 5 : 3].Children.size(), 0u);
        if (b9)
        {
            // A box grown from no vertices has no natural extent, so the file must hold plain
            // zeros and not the starting values of a minimum and maximum search.
            EXPECT_EQ(sRoot.Children[2].Floats(), std::vector<float>(6, 0.0f));
        }
        // The lookup works on a bare file name as well, without any folder.
        CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter(szName);
        ASSERT_NE(pExporter, nullptr);
        // A null geometry is refused with false and must not crash, even though the target path
        // itself is writable.
        EXPECT_FALSE(pExporter->Export(nullptr, PathOf(szName)));
    }
}
} // namespace GameEngineExportTests
