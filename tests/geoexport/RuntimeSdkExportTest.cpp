// The runtime-SDK exporter end to end: the file layout, the level passes (regrouping, compaction, 16-bit
// indices), the grouping modes with the billboard packer, the texture-packer check, the packer program's
// failures, cancels and failed writes that must leave the target alone, golden bytes worked out by hand, the
// shipped packers, and a round trip through the independent reader that decodes vertices through the file's
// own attribute tables.
#include "DataBufferView.h"
#include "GameRecordSchemas.h"
#include "GoldenBytes.h"
#include "RecordingSysApp.h"
#include "ScopedThreadCount.h"
#include "SdkFileView.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TreeGeometryKit.h"
#include "VertexPackingFolderTest.h"
#include "generators/Generator.h"
#include "geoexport/RuntimeSdkLevelPacking.h"
#include "geoexport/TreeGeometryExportCustomGame.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaProperty.h"

#include <QDir>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace RuntimeSdkExportTests
{
using Bytes = std::vector<uint8_t>;
using namespace GrovanithDataBuffer::GrovanithSDK;

// A file that cannot be opened gives an empty vector instead of an error, so a missing export
// shows up later as a failed walk or a size mismatch.
Bytes ReadBytes(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The word is read at any byte offset, aligned or not. at() throws when nAt itself is past the
// end, but the caller must know that the three bytes after it exist too.
uint32_t Word(const Bytes& vec, size_t nAt)
{
    return CDataBufferView::ReadU32(&vec.at(nAt));
}

// The raw bytes of top-level entry i (from 1), up to the next entry or the end of the file.
Bytes TopEntryBytes(const Bytes& vecFile, uint32_t nEntry)
{
    // Offsets in the directory count from byte 16, behind the 16-character signature. The entry
    // count stands there and the offset of entry i at 16 + 4 * i. Entry 1 in the layout test has
    // offset 168, so its bytes start at 184. Entry 41 has no successor and therefore runs to the
    // end of the file.
    const size_t nEnd = nEntry < 41 ? 16 + Word(vecFile, 16 + 4 * (nEntry + 1)) : vecFile.size();
    return Bytes(vecFile.begin() + long(16 + Word(vecFile, 16 + 4 * nEntry)), vecFile.begin() + long(nEnd));
}

// Packers of one stream: "pos" (the position, float × 3) and "bb" for billboards ("card": position float × 3,
// texcoord half × 2).
const char* const c_szPosDescriptor = R"(<GrovanithVertexPacker Program="pos.lua"><Stream Name="pos">)"
                                      R"(<Attribute Type="float" Count="3"/></Stream></GrovanithVertexPacker>)";
// Attribute and component numbers count from 1, as do the Lua arrays. The program writes anchor
// plus offset, which is the vertex position the tests expect in the stream.
const char* const c_szPosProgram = "for i = 1, 3 do set_attribute(1, i, in_anchor[i] + in_offset[i]) end";

// Gives each test its own temporary packer folders and output folder, and a stand-alone
// application object that records prints, progress and cancel polls. A test writes extra packers,
// picks them by file name in the settings, exports a kit and then reads the file back through
// Walk.
class RuntimeSdkExportTest : public ::testing::Test
{
    protected:
        CVertexPackingSysApp m_sysApp;
        // Takes m_sysApp by reference, so it must be declared after it: members are built in this
        // order and destroyed in reverse, which ends the scope while the application object still
        // lives.
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;

        void SetUp() override
        {
            for (const char* szFolder : {"vertex_packing", "texture_packing", "out"})
                ASSERT_TRUE(QDir(m_folder.Path()).mkpath(szFolder));
            m_sysApp.m_strVertexPacking = m_folder.FilePathUtf8("vertex_packing") + "/";
            m_sysApp.m_strTexturePacking = m_folder.FilePathUtf8("texture_packing") + "/";
            WriteVertexFile("pos.xml", c_szPosDescriptor);
            WriteVertexFile("pos.lua", c_szPosProgram);
            WriteVertexFile("bb.xml", R"(<GrovanithVertexPacker Program="bb.lua"><Stream Name="card">)"
                                      R"(<Attribute Type="float" Count="3"/><Attribute Type="half" Count="2"/>)"
                                      R"(</Stream></GrovanithVertexPacker>)");
            // The position lines are shared with "pos", and the second attribute adds the texture
            // coordinates. A vertex therefore takes 3 * 4 + 2 * 2 = 16 bytes, against 12 for
            // "pos", which lets the grouping test tell the two packers apart by stride.
            WriteVertexFile("bb.lua", std::string(c_szPosProgram) + "\nfor i = 1, 2 do set_attribute(2, i, in_texcoord[i]) end");
            WriteTextureFile("tp.xml", "<GrovanithTexturePacker/>");
        }
        void WriteVertexFile(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("vertex_packing/" + strName), QByteArray::fromStdString(strText));
        }
        void WriteTextureFile(const std::string& strName, const std::string& strText)
        {
            m_folder.WriteFile(QString::fromStdString("texture_packing/" + strName), QByteArray::fromStdString(strText));
        }
        // Writes a one-stream packer of floats whose program is the text.
        void WriteProgramPacker(const std::string& strName, const std::string& strProgram, int nFloats = 3,
                                const char* szRootAttributes = "")
        {
            // The packer has one attribute of nFloats floats in a stream called "s", so its stride
            // is 4 * nFloats. The root attributes are pasted in as they are and have to be
            // complete XML attributes, such as Force32bitIndices="true".
            WriteVertexFile(strName + ".xml", "<GrovanithVertexPacker Program=\"" + strName + ".lua\" " +
                                                  szRootAttributes + "><Stream Name=\"s\"><Attribute Type=\"float\" Count=\"" +
                                                  std::to_string(nFloats) + "\"/></Stream></GrovanithVertexPacker>");
            WriteVertexFile(strName + ".lua", strProgram);
        }
        // The baseline that the tests vary. The names are the packer files' names without the
        // extension. The billboard packer is named here too, but it is only used when GroupingLod
        // asks for a billboard level (2 or 3).
        static SExportSettings Settings()
        {
            SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
            sSettings.TexturePacking = "tp";
            sSettings.SDKVertexPacking = "pos";
            sSettings.SDKBillboardVertexPacking = "bb";
            return sSettings;
        }
        std::string OutPath(const std::string& strName) const { return m_folder.FilePathUtf8("out/" + QString::fromStdString(strName)); }
        // Hidden files are listed as well, so a temporary file left beside the target by a failed
        // export makes the comparison fail. The entries come sorted by name, which is the order
        // the expected lists are written in.
        QStringList OutEntries() const
        {
            return QDir(m_folder.FilePath("out")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        }
        // The exporter is looked up through the file name, so the registration of the .gvsdk
        // extension is tested along the way. A wrong exporter type is reported but does not stop
        // the export; without any exporter the result is false.
        bool Export(CTreeGeometryKit& kit, const std::string& strName)
        {
            CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindGameExporter(strName);
            EXPECT_NE(dynamic_cast<CTreeGeometryCustomGameExporter*>(pExporter), nullptr);
            return pExporter != nullptr && pExporter->Export(&kit.Geometry(), OutPath(strName));
        }
        // The file walked with the gvsdk schema, every level checked by the reader's rules.
        SDataBufferNode Walk(const Bytes& vecFile, bool bForce32bitIndices = false)
        {
            // The view is local, so the tree is returned by value. A failed walk is reported
            // without ending the test, and callers that index into the tree rely on their own
            // assertions or on the schema's shape.
            CDataBufferView cView;
            EXPECT_TRUE(cView.WalkFile(vecFile, "GrovanithSDK____", GameRecordSchemas::SdkFile())) << cView.ProblemText();
            const SDataBufferNode& sRoot = cView.Root();
            // Children count from 0 while the file's entries count from 1: Children[31] is entry
            // 32, the level descriptions, and Children[40] is entry 41, the level data. The two
            // run in parallel, one element per level. The size check keeps these indices in range
            // when the walk went wrong.
            if (sRoot.Children.size() == 41)
            {
                EXPECT_EQ(sRoot.Children[31].Children.size(), sRoot.Children[40].Children.size());
                for (size_t i = 0; i < sRoot.Children[31].Children.size(); ++i)
                    for (const std::string& strProblem : CheckSdkLevel(ReadSdkLevel(sRoot, i), bForce32bitIndices))
                        ADD_FAILURE() << "level " << i << ": " << strProblem;
            }
            return sRoot;
        }
        // The path for exports that must succeed; on failure it adds the recorded prints, which is
        // where the exporter tells the reason. Tests that also need the raw bytes read the file
        // again themselves.
        SDataBufferNode ExportAndWalk(CTreeGeometryKit& kit, const std::string& strName, bool bForce32bitIndices = false)
        {
            EXPECT_TRUE(Export(kit, strName)) << m_sysApp.GetPrintedText();
            return Walk(ReadBytes(OutPath(strName)), bForce32bitIndices);
        }
};

// One level batch of a triangle per given material, each over three new vertices at x = 0, 1, 2 and height z.
STreeGeometryBatch& AddTriangles(CTreeGeometryKit& kit, STreeGeometryBatch* pParent, const std::vector<int32_t>& vecMaterials,
                                 float fZ = 0.0f, int32_t nTypeCode = 0)
{
    // Without a parent the batch is a top-level one, which the exporter treats as a level; with a
    // parent it belongs to its parent's level. No vertex is shared between triangles, so n
    // materials always give 3 * n vertices, a count the tests build on.
    STreeGeometryBatch& batch = kit.AddBatch("batch", pParent, nTypeCode);
    for (int32_t nMaterial : vecMaterials)
    {
        const int32_t a = kit.AddVertex(batch, {0, 0, fZ}, {0, 0, 1}, {0, 0});
        const int32_t b = kit.AddVertex(batch, {1, 0, fZ}, {0, 0, 1}, {1, 0});
        const int32_t c = kit.AddVertex(batch, {0, 1, fZ}, {0, 0, 1}, {0, 1});
        kit.AddFace(batch, nMaterial, {a, b, c});
    }
    return batch;
}

// One file is compared with the golden bytes, then exported again with four threads to the same
// path. The result must not depend on how the work is divided, and the second export has to
// replace an existing file.
TEST_F(RuntimeSdkExportTest, TinyKitGivesTheHandWorkedBytesEveryTime)
{
    CTreeGeometryKit kit(Settings());
    kit.FillTiny();
    {
        // The thread count holds only until the end of this block, so the two exports cannot
        // influence each other's setting.
        CScopedThreadCount threads(1);
        ASSERT_TRUE(Export(kit, "tiny.gvsdk")) << m_sysApp.GetPrintedText();
    }
    const Bytes vecFile = ReadBytes(OutPath("tiny.gvsdk"));
    // The structural check runs besides the golden comparison: when both fail, its message names
    // the broken rule, where the byte comparison only shows that something differs.
    Walk(vecFile);
    EXPECT_EQ(vecFile, ReadGoldenBytes("geoexport/tiny.gvsdk.txt"));
    {
        // Again, on four threads.
        CScopedThreadCount threads(4);
        ASSERT_TRUE(Export(kit, "tiny.gvsdk"));
    }
    EXPECT_TRUE(ReadBytes(OutPath("tiny.gvsdk")) == vecFile);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

// The same tree is exported twice, with empty and with five-character user data. Fixed offsets are
// checked in each file, and the two directories are compared afterwards to see that only the later
// entries move.
TEST_F(RuntimeSdkExportTest, LayoutUserDataEmptyEntriesBonesAndCollisions)
{
    CTreeModel model;
    OxaProperty* pUserData = model.m_pRootNode->GetGenerator()->FindProperty("Grovanith SDK:User data");
    ASSERT_NE(pUserData, nullptr);
    std::vector<Bytes> vecFiles;
    for (const char* szUserData : {"", "abcde"})
    {
        // Changed on the model before the kit is attached, so that each export reads the current
        // text through the model.
        pUserData->SetString(szUserData);
        CTreeGeometryKit kit(Settings());
        kit.AttachModel(&model);
        kit.AddMaterial(0, "Bark");
        AddTriangles(kit, nullptr, {0});
        // The bones are added in the order 3, 1, 2 to make the exporter's sorting visible.
        kit.AddBone(3, 1, {0, 0, 1}, {1, 0, 1}, 2, 0.1f, 1.5f);
        kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 2}, 1, 0.3f, 9.0f);
        kit.AddBone(2, 1, {0, 1, 2}, {0, 1, 3}, 1, 0.2f, 4.0f);
        kit.Geometry().Spines[2].ParentID = 7; // a parent the table lacks
        kit.AddCollision({0, 0, 1}, {0, 0, 3}, 0.5f, "trunk");
        // Both end points are equal and the name is empty: a collision object without length or
        // name must still be written, not skipped.
        kit.AddCollision({1, 1, 1}, {1, 1, 1}, 0.25f, "");
        kit.Finish();
        const SDataBufferNode sRoot = ExportAndWalk(kit, "layout.gvsdk");
        vecFiles.push_back(ReadBytes(OutPath("layout.gvsdk")));
        const Bytes& vecFile = vecFiles.back();
        // The comparisons below build iterators up to byte 192, so a shorter file has to end the
        // test here.
        ASSERT_GE(vecFile.size(), 192u);
        // The literal has 16 characters and a terminating zero; the - 1 leaves out the zero, which
        // the file does not contain.
        EXPECT_EQ(Bytes(vecFile.begin(), vecFile.begin() + 16), Bytes(std::begin("GrovanithSDK____"), std::end("GrovanithSDK____") - 1));
        // 0x29 is the entry count, 41. 0xA8 is 168 = 4 + 41 * 4, the size of the count and the
        // offset table, so the first entry follows directly at 16 + 168 = 184.
        EXPECT_EQ(Bytes(vecFile.begin() + 16, vecFile.begin() + 24), (Bytes{0x29, 0, 0, 0, 0xA8, 0, 0, 0}));
        // Entry 3 starts at 16 + 176 = 192, so these eight bytes are all of entries 1 and 2.
        EXPECT_EQ(Bytes(vecFile.begin() + 184, vecFile.begin() + 192), (Bytes{0x0A, 0, 0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(sRoot.Children[2].Text(), szUserData);
        // These are entry numbers counted from 1, not Children indices. Each of the entries
        // consists of a single zero word, so even an empty entry takes up four bytes and keeps the
        // offsets increasing.
        for (uint32_t nEmpty : {8u, 9u, 10u, 12u, 13u, 14u, 15u, 18u, 19u, 20u, 26u, 29u, 30u, 33u, 34u, 35u, 36u,
                                37u, 38u, 39u, 40u})
            EXPECT_EQ(TopEntryBytes(vecFile, nEmpty), (Bytes{0, 0, 0, 0})) << nEmpty;
        // An empty text is not an empty entry: its length counts the terminating zero and is 1,
        // followed by that zero and three bytes of padding up to the next multiple of four.
        for (uint32_t nEmptyText : {24u, 25u}) // no billboard packer
            EXPECT_EQ(TopEntryBytes(vecFile, nEmptyText), (Bytes{1, 0, 0, 0, 0, 0, 0, 0})) << nEmptyText;

        // Bones by ascending ID, 40 bytes each with the mass; the missing parent becomes 0.
        const SDataBufferNode& sBones = sRoot.Children[16];
        // The loop below reads Bytes at fixed positions, so the count must be right first. In each
        // 40-byte record the ID is at 0, the parent at 4, the end point at 20, the radius at 32
        // and the mass at 36.
        ASSERT_EQ(sBones.Count, 3u);
        const uint32_t auiIdAndParent[3][2] = {{1, 0}, {2, 0}, {3, 1}};
        const float afRadiusAndMass[3][2] = {{0.3f, 9.0f}, {0.2f, 4.0f}, {0.1f, 1.5f}};
        for (size_t b = 0; b < 3; ++b)
        {
            EXPECT_EQ(Word(sBones.Bytes, 40 * b), auiIdAndParent[b][0]);
            EXPECT_EQ(Word(sBones.Bytes, 40 * b + 4), auiIdAndParent[b][1]);
            float afTail[2];
            std::memcpy(afTail, &sBones.Bytes[40 * b + 32], 8);
            EXPECT_EQ(afTail[0], afRadiusAndMass[b][0]);
            EXPECT_EQ(afTail[1], afRadiusAndMass[b][1]);
        }
        // The third record, which is bone 3, begins at 80. Its end point is read at 100, proving
        // that positions were sorted along with the IDs.
        float afEnd[3];
        std::memcpy(afEnd, &sBones.Bytes[40 * 2 + 20], 12);
        EXPECT_EQ(std::vector<float>(afEnd, afEnd + 3), (std::vector<float>{1, 0, 1}));
        // Unlike the bones, the collision objects stay in the order in which they were added.
        const SDataBufferNode& sCollisions = sRoot.Children[15];
        ASSERT_EQ(sCollisions.Children.size(), 2u);
        EXPECT_EQ(sCollisions.Children[0].Children[3].Text(), "trunk");
        EXPECT_EQ(sCollisions.Children[1].Children[2].F32(), 0.25f);
    }
    // With empty user data entries 3, 4 and 5 start at 176, 184 and 208; five characters move every later one by 4.
    for (uint32_t nEntry = 1; nEntry <= 41; ++nEntry)
    {
        // Entry 3 is the user data itself. It still starts at the same place and only grows, from
        // 8 to 12 bytes, which is why the shift begins with entry 4.
        const uint32_t uiEmpty = Word(vecFiles[0], 16 + 4 * nEntry);
        EXPECT_EQ(Word(vecFiles[1], 16 + 4 * nEntry), nEntry <= 3 ? uiEmpty : uiEmpty + 4) << nEntry;
    }
    // 28, 32 and 36 are the table slots 16 + 4 * n of entries 3, 4 and 5. The distance from 184 to
    // 208 is the six floats of the bounds.
    EXPECT_EQ((std::vector<uint32_t>{Word(vecFiles[0], 28), Word(vecFiles[0], 32), Word(vecFiles[0], 36)}),
              (std::vector<uint32_t>{176, 184, 208}));
    // The length is 6 with the terminating zero. Four bytes of length and six of text make 10, and
    // two zeros pad the entry to 12.
    EXPECT_EQ(TopEntryBytes(vecFiles[1], 3), (Bytes{6, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}));
}

// A level of nVertices vertices in one stream of 4 bytes (vertex n holds n), with the records' triangles.
struct SLevelFixture
{
        // The three parts the level passes work on. The stride appears in both the info and the
        // data, and vecChoices needs one element for each vertex, because the regrouping looks up
        // a triangle's corners there.
        CLodInfoWriter cInfo;
        CLodDataWriter cData;
        std::vector<SVertexBatchChoice> vecChoices;

        // Each record is a material index with the corner numbers of its triangles. Vertex n
        // stores its own number as its data, so after the passes the stream itself tells which old
        // vertices were kept and in what order.
        SLevelFixture(uint32_t nVertices, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& vecRecords)
        {
            CVertexStreamDataWriter& cStream = cData.m_vecStreamData.emplace_back();
            cStream.m_uiStride = 4;
            cInfo.m_vecStreamInfos.emplace_back().m_uiStride = 4;
            for (uint32_t n = 0; n < nVertices; ++n)
                AppendWord(cStream.m_vecVertexData, n);
            // The elements get their default values, which stand for a vertex whose program chose
            // nothing; the tests overwrite only what they need.
            vecChoices.resize(nVertices);
            cData.m_uiIndexSize = 4;
            for (const auto& [uiMaterial, vecIndices] : vecRecords)
            {
                // 99 is a batch type that no expected result contains, so a record that passes
                // through without being regrouped is noticed. The first index is counted in
                // indices, hence the division of the byte size by 4.
                cInfo.m_vecDrawRecords.push_back({uiMaterial, 99, uint32_t(cData.m_vecIndexData.size() / 4),
                                                  uint32_t(vecIndices.size())});
                for (uint32_t uiIndex : vecIndices)
                    AppendWord(cData.m_vecIndexData, uiIndex);
            }
        }
        static void AppendWord(std::vector<uint8_t>& vec, uint32_t n)
        {
            // Lowest byte first, matching the byte order in which Word reads the value back.
            for (int i = 0; i < 4; ++i)
                vec.push_back(uint8_t(n >> (8 * i)));
        }
        // The order matters. Regrouping drops triangles and settles the final index order,
        // compaction numbers the vertices by first use in that order, and only then is it known
        // how many vertices are left, which decides the index width.
        void Finish(bool bForce32bitIndices = false)
        {
            RegroupDrawRecords(cInfo, cData, vecChoices);
            CompactVertexStreams(cInfo, cData);
            NarrowIndices(cData, bForce32bitIndices);
        }
        std::vector<uint32_t> Indices() const
        {
            std::vector<uint32_t> vec;
            // The test for size 0 comes first because a level with nothing packed keeps that size,
            // and the division after it would then be by zero. Two-byte indices are put together
            // low byte first.
            for (size_t i = 0; cData.m_uiIndexSize != 0 && i < cData.m_vecIndexData.size() / cData.m_uiIndexSize; ++i)
                vec.push_back(cData.m_uiIndexSize == 2 ? uint32_t(cData.m_vecIndexData[2 * i] | cData.m_vecIndexData[2 * i + 1] << 8)
                                                       : Word(cData.m_vecIndexData, 4 * i));
            return vec;
        }
        std::vector<uint32_t> Vertices() const // the old numbers the kept vertices carry
        {
            std::vector<uint32_t> vec;
            for (size_t i = 0; i < cData.m_vecStreamData[0].m_vecVertexData.size() / 4; ++i)
                vec.push_back(Word(cData.m_vecStreamData[0].m_vecVertexData, 4 * i));
            return vec;
        }
        std::vector<std::array<uint32_t, 4>> Draws() const
        {
            std::vector<std::array<uint32_t, 4>> vec;
            for (const SDrawRecord& s : cInfo.m_vecDrawRecords)
                vec.push_back({s.m_uiMaterialIndex, s.m_uiBatchType, s.m_uiFirstIndex, s.m_uiIndexCount});
            return vec;
        }
};

// Runs the passes on small hand-made levels. Draws are listed as material, batch type, first index
// and index count.
TEST(RuntimeSdkLevelPassesTest, RegroupingKeysDecidingCornerKillsAndCompaction)
{
    // No batch type chosen: one record per material in ascending index, whatever the batches' types and order.
    {
        // Material 0 moves to the front with corners 3, 4, 5, and the two records of material 5
        // merge behind it as 0, 1, 2, 6, 7, 8. Numbering by first use turns these into 0 to 8,
        // while the stream holds the old numbers in the new order. Material 7 has no triangles and
        // gets no record.
        SLevelFixture s(9, {{5, {0, 1, 2}}, {0, {3, 4, 5}}, {7, {}}, {5, {6, 7, 8}}});
        s.Finish();
        EXPECT_EQ(s.Draws(), (std::vector<std::array<uint32_t, 4>>{{0, 0, 0, 3}, {5, 0, 3, 6}}));
        EXPECT_EQ(s.Indices(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(s.Vertices(), (std::vector<uint32_t>{3, 4, 5, 0, 1, 2, 6, 7, 8})); // by first use
        EXPECT_EQ(s.cInfo.m_vecStreamInfos[0].m_uiVertexCount, 9u);
        EXPECT_EQ(s.cData.m_uiIndexSize, 2u);
    }
    // Priorities 1, 3, 3 take the second corner's type, 2, 2, 2 the first's; a negative type sorts last.
    {
        // The corner with the highest priority decides, and the first one wins a tie. The third
        // triangle's first corner gives -1, which sorts as 0xFFFFFFFF, behind 20 and 40. Material
        // comes before type in the sorting, so {1, 8} is still last. The priorities of -1 show
        // that a corner need not reach zero to be chosen.
        SLevelFixture s(12, {{0, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {1, {9, 10, 11}}});
        const float afPriority[12] = {1, 3, 3, 2, 2, 2, 0, 0, 0, -1, -1, -1};
        const int32_t anType[12] = {10, 20, 30, 40, 50, 60, -1, 7, 7, 8, 8, 8};
        for (size_t v = 0; v < 12; ++v)
            s.vecChoices[v] = {anType[v], afPriority[v], false};
        s.Finish();
        EXPECT_EQ(s.Draws(), (std::vector<std::array<uint32_t, 4>>{
                                 {0, 20, 0, 3}, {0, 40, 3, 3}, {0, 0xFFFFFFFFu, 6, 3}, {1, 8, 9, 3}}));
    }
    // A killed vertex takes every triangle that uses it; vertices only those used leave the stream.
    {
        // Killing vertex 1 removes (0, 1, 2) and (2, 1, 3). What remains is (4, 5, 6) and (6, 2,
        // 0), renumbered to 0, 1, 2 and 2, 3, 4. Vertex 3 was used by a removed triangle only and
        // goes too, although it was not killed itself; 0 and 2 stay because the last triangle
        // needs them.
        SLevelFixture s(7, {{0, {0, 1, 2, 2, 1, 3}}, {0, {4, 5, 6, 6, 2, 0}}});
        s.vecChoices[1].m_bKilled = true;
        s.Finish();
        EXPECT_EQ(s.Draws(), (std::vector<std::array<uint32_t, 4>>{{0, 0, 0, 6}}));
        EXPECT_EQ(s.Indices(), (std::vector<uint32_t>{0, 1, 2, 2, 3, 4}));
        EXPECT_EQ(s.Vertices(), (std::vector<uint32_t>{4, 5, 6, 2, 0}));
        EXPECT_EQ(s.cInfo.m_vecStreamInfos[0].m_uiVertexCount, 5u);
    }
    // Corners outside the level's vertices cannot be drawn: their triangle is dropped.
    {
        // Three vertices allow the numbers 0 to 2, so corner 3 makes the second triangle invalid
        // while the first one stays.
        SLevelFixture s(3, {{0, {0, 1, 2, 0, 1, 3}}});
        s.Finish();
        EXPECT_EQ(s.Draws(), (std::vector<std::array<uint32_t, 4>>{{0, 0, 0, 3}}));
    }
}

TEST(RuntimeSdkLevelPassesTest, IndexWidthFollowsTheVertexCount)
{
    struct SCase
    {
            uint32_t nVertices;
            bool bForce;
            uint32_t uiSize;
    };
    // The width changes between 65534 and 65535 vertices. At 65535 the highest index would be
    // 65534 and still fit into two bytes, but the exporter already uses four. Forcing 32 bits
    // overrides the count in both directions of size.
    for (const SCase& sCase : {SCase{65534, false, 2}, SCase{65535, false, 4}, SCase{3, true, 4}, SCase{65534, true, 4}})
    {
        SCOPED_TRACE(testing::Message() << sCase.nVertices << " " << sCase.bForce);
        // One strip of triangles that uses every vertex once at least.
        std::vector<uint32_t> vecIndices;
        // Written as v + 2 < count since count - 2 would wrap around for fewer than two vertices.
        // Vertices are first used in ascending order, so compaction leaves the numbers as they are
        // and the result can be compared with the input.
        for (uint32_t v = 0; v + 2 < sCase.nVertices; ++v)
            vecIndices.insert(vecIndices.end(), {v, v + 1, v + 2});
        SLevelFixture s(sCase.nVertices, {{0, vecIndices}});
        s.Finish(sCase.bForce);
        EXPECT_EQ(s.cData.m_uiIndexSize, sCase.uiSize);
        EXPECT_EQ(s.cData.m_vecIndexData.size(), size_t(sCase.uiSize) * vecIndices.size());
        const std::vector<uint32_t> vecAfter = s.Indices();
        // The largest index is the first to suffer if the width is too small, so it is checked by
        // value along with one from the middle.
        EXPECT_EQ(vecAfter.back(), sCase.nVertices - 1);
        EXPECT_EQ(vecAfter[vecAfter.size() / 2], vecIndices[vecIndices.size() / 2]);
    }
    // Every triangle dropped: no records, no vertices, 16 bits (32 when forced).
    for (const bool bForce : {false, true})
    {
        // One killed corner is enough to empty the level. The stream description remains with a
        // count of zero, and the index size is still set, unlike in a level that was never packed.
        SLevelFixture s(3, {{0, {0, 1, 2}}});
        s.vecChoices[2].m_bKilled = true;
        s.Finish(bForce);
        EXPECT_TRUE(s.cInfo.m_vecDrawRecords.empty());
        EXPECT_TRUE(s.cData.m_vecIndexData.empty());
        EXPECT_EQ(s.cInfo.m_vecStreamInfos[0].m_uiVertexCount, 0u);
        EXPECT_EQ(s.cData.m_uiIndexSize, bForce ? 4u : 2u);
    }
    // Nothing packed: index size 0 stays.
    CLodInfoWriter cInfo;
    CLodDataWriter cData;
    // The passes must also accept a level with no streams, records or choices. A size of 0 marks
    // it, so the narrowing must not turn it into 2.
    RegroupDrawRecords(cInfo, cData, {});
    CompactVertexStreams(cInfo, cData);
    NarrowIndices(cData, false);
    EXPECT_EQ(cData.m_uiIndexSize, 0u);
}

// The same rules as in the pass tests, now driven by a Lua program through the whole exporter,
// with batches of different geometry types inside one level.
TEST_F(RuntimeSdkExportTest, ProgramChoicesRegroupKillAndCompactTheFile)
{
    // The bone is the batch type, the ambient occlusion the priority, bone 9 kills; position x into the stream.
    WriteProgramPacker("choose", "set_attribute(1, 1, in_anchor[1]) set_attribute(1, 2, in_bone_id)\n"
                                 "set_batch_type(in_bone_id) set_batch_priority(in_ambient_occlusion)\n"
                                 "if in_bone_id == 9 then kill() end",
                       2);
    // The stream holds x and the bone ID, so each decoded vertex identifies where it came from.
    SExportSettings sSettings = Settings();
    sSettings.SDKVertexPacking = "choose";
    CTreeGeometryKit kit(sSettings);
    // The indices 0 and 5 become the positions 0 and 1 in the material table, and the draw records
    // in the file carry these positions.
    kit.AddMaterial(0, "A");
    kit.AddMaterial(5, "B");
    STreeGeometryBatch& level = kit.AddBatch("LOD0");
    STreeGeometryBatch& first = AddTriangles(kit, &level, {5, 0, 5}, 0, eTreeGeometryLeaves);
    STreeGeometryBatch& second = AddTriangles(kit, &level, {0}, 0, eTreeGeometryFronds);
    // first: triangle 0 (B) bones 1, 2, 2 with priorities 1, 3, 3 -> type 2; triangle 1 (A) bones 4, 4, 4; triangle
    // 2 (B) uses a killed vertex. second (A): bones 4 -> shares its record with triangle 1.
    const int32_t anBones[9] = {1, 2, 2, 4, 4, 4, 4, 9, 4};
    // Priorities above 1 must reach the program unclamped: with everything limited to 1, the first
    // triangle would tie and take type 1 from its first corner.
    const float afPriority[9] = {1, 3, 3, 2, 2, 2, 0, 0, 0};
    for (int32_t v = 0; v < 9; ++v)
        kit.SetVertexExtras(first, v, {0, 0, 0, 1}, 0.0f, afPriority[v], anBones[v]);
    for (int32_t v = 0; v < 3; ++v)
        kit.SetVertexExtras(second, v, {0, 0, 0, 1}, 0.0f, 0.5f, 4);
    kit.Finish();
    const SDataBufferNode sRoot = ExportAndWalk(kit, "choose.gvsdk");
    const SSdkLevel sLevel = ReadSdkLevel(sRoot, 0);
    // Material A with type 4 gets three indices from each batch, six in all; the leaves and fronds
    // share a record because the program's choice replaces their geometry types. Material B
    // follows at index 6 with its one surviving triangle of type 2.
    EXPECT_EQ(sLevel.Draws, (std::vector<std::array<uint32_t, 4>>{{0, 4, 0, 6}, {1, 2, 6, 3}}));
    ASSERT_EQ(sLevel.Streams.size(), 1u);
    // Four triangles bring 12 vertices, and the killed one takes its three along.
    EXPECT_EQ(sLevel.Streams[0].VertexCount, 9u); // three vertices of the killed triangle are gone
    EXPECT_EQ(sLevel.IndexSize, 2u);
    EXPECT_EQ(sLevel.Indices.front(), 0u);
    // The first record's first vertex is the first batch's fourth (bone 4, x 0).
    EXPECT_EQ(sLevel.Decode(0, 0), (std::vector<double>{0, 4}));
    // Vertex 6 is the first corner of the first batch's first triangle, with bone 1: the type came
    // from the second corner, but the corners were not turned around.
    EXPECT_EQ(sLevel.Decode(6, 0), (std::vector<double>{0, 1})); // the B triangle comes last
}

TEST_F(RuntimeSdkExportTest, LevelsWithoutDrawableGeometry)
{
    struct SCase
    {
            const char* szPacker;
            const char* szProgram;
            const char* szRootAttributes;
            uint32_t uiIndexSize;
    };
    // Both programs kill every vertex and never set an attribute. The only difference is the
    // forced index width, which must be kept even when there are no indices.
    const SCase asCases[] = {{"killall", "kill()", "", 2},
                             {"killall32", "kill()", R"(Force32bitIndices="true")", 4}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.szPacker);
        WriteProgramPacker(sCase.szPacker, sCase.szProgram, 3, sCase.szRootAttributes);
        SExportSettings sSettings = Settings();
        sSettings.SDKVertexPacking = sCase.szPacker;
        CTreeGeometryKit kit(sSettings);
        AddTriangles(kit, nullptr, {0, 0});
        kit.Finish();
        // The reader's own check has to know about the forced width as well, or it would complain
        // about four-byte indices in such a small level.
        const SSdkLevel sLevel = ReadSdkLevel(ExportAndWalk(kit, "dropped.gvsdk", sCase.uiIndexSize == 4), 0);
        EXPECT_TRUE(sLevel.Draws.empty());
        EXPECT_TRUE(sLevel.Indices.empty());
        EXPECT_EQ(sLevel.Streams.at(0).VertexCount, 0u);
        EXPECT_EQ(sLevel.IndexSize, sCase.uiIndexSize);
    }
    // A packer without streams packs nothing: an index array of two zero words, no records.
    WriteVertexFile("nostreams.xml", R"(<GrovanithVertexPacker Program="pos.lua"/>)");
    SExportSettings sSettings = Settings();
    sSettings.SDKVertexPacking = "nostreams";
    CTreeGeometryKit kit(sSettings);
    AddTriangles(kit, nullptr, {0});
    kit.Finish();
    // Exported and walked in two steps because the raw size of entry 41 is needed below.
    ASSERT_TRUE(Export(kit, "nothing.gvsdk"));
    const Bytes vecFile = ReadBytes(OutPath("nothing.gvsdk"));
    const SDataBufferNode sRoot = Walk(vecFile);
    const SDataBufferNode& sIndices = sRoot.Children[40].Children.at(0).Children[1];
    EXPECT_EQ(sIndices.Count, 0u);
    EXPECT_EQ(sIndices.ElementSize, 0u);
    EXPECT_EQ(sRoot.Children[31].Children.at(0).Children[1].Count, 0u);
    // The sum is 32: 8 for a count with one offset, 12 for a count with two offsets, 4 for the
    // empty stream array and 8 for the index array.
    EXPECT_EQ(TopEntryBytes(vecFile, 41).size(), 8u + 12u + 4u + 8u); // array of one: streams empty, two zero words

    // No levels, or levels without vertices: the bounds are six zeros.
    for (const bool bEmptyLevel : {false, true})
    {
        CTreeGeometryKit empty(Settings());
        if (bEmptyLevel)
            empty.AddBatch("LOD0");
        empty.Finish();
        const SDataBufferNode sEmpty = ExportAndWalk(empty, "empty.gvsdk");
        EXPECT_EQ(sEmpty.Children[3].Floats(), std::vector<float>(6, 0.0f));
        // A batch without vertices still counts as a level, whereas a tree without batches gives
        // an empty level array.
        EXPECT_EQ(sEmpty.Children[31].Children.size(), bEmptyLevel ? 1u : 0u);
    }
    // A missing geometry has to be refused before anything is created; the listing on the next
    // line would show "none.gvsdk" otherwise.
    EXPECT_FALSE(CTreeGeometryExporter::FindGameExporter("x.gvsdk")->Export(nullptr, OutPath("none.gvsdk")));
    EXPECT_EQ(OutEntries(), (QStringList{"dropped.gvsdk", "empty.gvsdk", "nothing.gvsdk"}));
}

TEST_F(RuntimeSdkExportTest, GroupingChoosesLevelsMaterialsAndTheBillboardPacker)
{
    struct SCase
    {
            int32_t nGrouping;
            size_t nLevels;
            std::vector<std::string> vecMaterials;
    };
    // All cases have the same four top-level batches. Mode 0 exports only the first, mode 1 all
    // four, mode 2 all four and the billboard level, and mode 3 the billboard level alone, where
    // "Bark" is dropped because nothing draws it.
    const SCase asCases[] = {{0, 1, {"Bark"}},
                             {1, 4, {"Bark"}},
                             {2, 5, {"Bark", "grouped_Billboard_Mat"}},
                             {3, 1, {"grouped_Billboard_Mat"}}};
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.nGrouping);
        // Removes the progress and prints of the previous case, since the last progress step is
        // checked at the end of each pass.
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.GroupingLod = sCase.nGrouping;
        // Set in every mode, though the file may show the 6 only where a billboard level exists
        // and must show 0 elsewhere.
        sSettings.BillboardCount = 6;
        CTreeGeometryKit kit(sSettings);
        kit.AddMaterial(0, "Bark");
        if (sCase.nGrouping < 2)
            kit.AddMaterial(4, "old_Billboard_Mat_v2"); // dropped without a billboard level
        for (int nLevel = 0; nLevel < 4; ++nLevel)
            AddTriangles(kit, nullptr, std::vector<int32_t>(size_t(nLevel + 1), 0));
        kit.Finish();
        const SDataBufferNode sRoot = ExportAndWalk(kit, "grouped.gvsdk");
        ASSERT_EQ(sRoot.Children[31].Children.size(), sCase.nLevels);
        ASSERT_EQ(sRoot.Children[40].Children.size(), sCase.nLevels);
        std::vector<std::string> vecNames;
        for (const SDataBufferNode& sMaterial : sRoot.Children[6].Children)
        {
            vecNames.push_back(sMaterial.Children[0].Text());
            // Each material carries a flag byte that marks the billboard material.
            EXPECT_EQ(sMaterial.Children[1].Bytes.at(0), vecNames.back() == "grouped_Billboard_Mat" ? 1u : 0u);
        }
        EXPECT_EQ(vecNames, sCase.vecMaterials);
        const bool bBillboard = sCase.nGrouping >= 2;
        const SDataBufferNode& sBillboardInfo = sRoot.Children[30];
        EXPECT_EQ(sBillboardInfo.Children[0].Bytes.at(0), bBillboard ? 1u : 0u);
        EXPECT_EQ(sBillboardInfo.Children[2].U32(), bBillboard ? 6u : 0u);
        EXPECT_EQ(sRoot.Children[23].Text(), bBillboard ? "bb" : "");
        EXPECT_EQ(sRoot.Children[25].Children.size(), bBillboard ? 2u : 0u);
        // Every level but the billboard level has the packer's stream; the billboard level the billboard packer's.
        for (size_t i = 0; i < sCase.nLevels; ++i)
        {
            const SSdkLevel sLevel = ReadSdkLevel(sRoot, i);
            // The billboard level is always the last one. In mode 3 it is therefore also the
            // first.
            const bool bBillboardLevel = bBillboard && i + 1 == sCase.nLevels;
            ASSERT_EQ(sLevel.Streams.size(), 1u);
            EXPECT_EQ(sLevel.Streams[0].Name, bBillboardLevel ? "card" : "pos");
            EXPECT_EQ(sLevel.Streams[0].Stride, bBillboardLevel ? 16u : 12u);
            EXPECT_EQ(sLevel.Streams[0].VertexCount, bBillboardLevel ? 3u : 3u * (sCase.nGrouping == 3 ? 0u : i + 1));
            // The billboard level draws the billboard material by its position.
            if (bBillboardLevel)
            {
                // The billboard material is last in the table: position 1 beside "Bark" in mode 2,
                // position 0 on its own in mode 3.
                EXPECT_EQ(sLevel.Draws.at(0)[0], uint32_t(sCase.vecMaterials.size() - 1));
            }
        }
        const auto vecProgress = m_sysApp.GetExportProgress();
        ASSERT_FALSE(vecProgress.empty());
        EXPECT_EQ(vecProgress.back(), (std::pair<std::string, float>{"Exporting geometry", 1.0f}));
    }
}

// First the names that must be refused with a message, then the two names with leading underscores
// that must be accepted.
TEST_F(RuntimeSdkExportTest, TexturePackerIsCheckedAndCarried)
{
    WriteTextureFile("lower.xml", "<grovanithTexturePacker/>");
    WriteTextureFile("__tp.xml", "<GrovanithTexturePacker Shader=\"tp.fx\">\n  <Texture0 Suffix=\"_c\"/>\n</GrovanithTexturePacker>");
    WriteTextureFile("___.xml", "<GrovanithTexturePacker/>");
    WriteTextureFile("broken.xml", "<GrovanithTexturePacker");
    // A valid packer just outside the packer folder. It makes "../x" a real test: the file could
    // be loaded, so the failure shows that the name itself is refused.
    m_folder.WriteFile("x.xml", "<GrovanithTexturePacker/>");
    for (const char* szName : {"lower", "missing", "broken", "../x", ""})
    {
        SCOPED_TRACE(szName);
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.TexturePacking = szName;
        CTreeGeometryKit kit(sSettings);
        AddTriangles(kit, nullptr, {0});
        kit.Finish();
        EXPECT_FALSE(Export(kit, "tp.gvsdk"));
        // The complete list is compared, so a second message would fail the test as well. "lower"
        // differs from a good packer only in the case of the root element's first letter.
        EXPECT_EQ(m_sysApp.GetPrints(), std::vector<std::string>{"Could not load texture packer " + std::string(szName) + "\n"});
        EXPECT_TRUE(OutEntries().isEmpty());
    }
    m_sysApp.Clear();
    // With this flag set the export still fails, but nothing may be printed.
    m_sysApp.m_bStateFlag = true;
    {
        SExportSettings sSettings = Settings();
        sSettings.TexturePacking = "lower";
        CTreeGeometryKit kit(sSettings);
        kit.Finish();
        EXPECT_FALSE(Export(kit, "tp.gvsdk"));
        EXPECT_TRUE(m_sysApp.GetPrints().empty());
    }
    m_sysApp.m_bStateFlag = false;

    // Leading underscores name the file and leave the stored name; the text comes back as the XML layer writes it.
    for (const auto& [strOption, strStored] : std::vector<std::pair<std::string, std::string>>{{"__tp", "tp"}, {"___", ""}})
    {
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.TexturePacking = strOption;
        CTreeGeometryKit kit(sSettings); // no materials
        kit.Finish();
        const SDataBufferNode sRoot = ExportAndWalk(kit, "tp.gvsdk");
        EXPECT_EQ(sRoot.Children[26].Text(), strStored);
        if (strOption == "__tp")
        {
            // The text is not copied from the file: it gains an XML declaration, a tab for
            // indentation and a space before the closing slash.
            EXPECT_EQ(sRoot.Children[27].Text(), "<?xml version=\"1.0\"?>\n<GrovanithTexturePacker Shader=\"tp.fx\">\n"
                                                 "\t<Texture0 Suffix=\"_c\" />\n</GrovanithTexturePacker>\n");
        }
        EXPECT_TRUE(sRoot.Children[6].Children.empty());
        std::vector<float> vecPacking;
        for (const auto& [strText, fFraction] : m_sysApp.GetExportProgress())
            if (strText == "Packing textures")
                vecPacking.push_back(fFraction);
        // Without materials there is nothing to step through, yet the progress still has to report
        // its start and its end.
        EXPECT_EQ(vecPacking, (std::vector<float>{0.0f, 1.0f}));
    }
}

TEST_F(RuntimeSdkExportTest, PackerFailuresEndTheExportWithoutAFile)
{
    WriteProgramPacker("swizzle", std::string(11, '\n') + "set_attribute(0, 9)");
    WriteProgramPacker("syntax", "\nlocal x = = 1");
    WriteProgramPacker("fatal", "error('<fatal> gone')");
    struct SCase
    {
            const char* szPacker;
            const char* szBillboardPacker;
            std::string strPrint; // the one print, or its start when it ends in "*"
    };
    // The last three cases have a good main packer, so the export fails only over the billboard
    // packer. In the "fatal" case the message's own "<" comes out as U+2039, so it cannot be taken
    // for a tag like "<error>". The literal is split there because the f would otherwise be read
    // as another hex digit of \xB9.
    const SCase asCases[] = {
        {"swizzle", "bb", "<error> LUA: line 12: Swizzle index out of bounds\n"},
        {"syntax", "bb", "<error> LUA: syntax.lua:2:*"},
        {"fatal", "bb", "<error> LUA: fatal.lua:1: \xE2\x80\xB9" "fatal> gone\n"},
        {"missing", "bb", "Could not load vertex packer \"missing\"\n"},
        {"pos", "missing", "Could not load vertex packer \"missing\"\n"},
        {"pos", "swizzle", "<error> LUA: line 12: Swizzle index out of bounds\n"},
        {"pos", "syntax", "<error> LUA: syntax.lua:2:*"},
    };
    // An earlier export at the target path; each failing run has to leave its contents untouched
    // and no other file beside it.
    m_folder.WriteFile("out/kept.gvsdk", "previous export");
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(testing::Message() << sCase.szPacker << " " << sCase.szBillboardPacker);
        m_sysApp.Clear();
        SExportSettings sSettings = Settings();
        sSettings.SDKVertexPacking = sCase.szPacker;
        sSettings.SDKBillboardVertexPacking = sCase.szBillboardPacker;
        // Requests a billboard level, without which the second packer's failures would never come
        // up.
        sSettings.GroupingLod = 2;
        CTreeGeometryKit kit(sSettings);
        AddTriangles(kit, nullptr, {0});
        kit.Finish();
        EXPECT_FALSE(Export(kit, "kept.gvsdk"));
        EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("out/kept.gvsdk")), QByteArray("previous export"));
        EXPECT_EQ(OutEntries(), QStringList{"kept.gvsdk"});
        const std::vector<std::string> vecPrints = m_sysApp.GetPrints();
        ASSERT_EQ(vecPrints.size(), 1u) << m_sysApp.GetPrintedText();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. The rest of a syntax message is Lua's own wording and is left open.
        if (sCase.strPrint.back() == '*')
            EXPECT_EQ(vecPrints[0].rfind(sCase.strPrint.substr(0, sCase.strPrint.size() - 1), 0), 0u) << vecPrints[0];
        else
            EXPECT_EQ(vecPrints[0], sCase.strPrint);
        // Export has already checked the type for this extension, so a static cast is enough here.
        auto* pExporter = static_cast<CTreeGeometryCustomGameExporter*>(CTreeGeometryExporter::FindGameExporter("x.gvsdk"));
        EXPECT_EQ(pExporter->m_pLuaState, nullptr); // closed on every path
        // The exporter is used again for later files, so a failed run may leave no level behind
        // that the next one would write.
        EXPECT_TRUE(pExporter->m_treeWriter.m_vecLodInfos.empty());
    }
}

// Four levels of two batches with several materials, bones and collisions.
void FillLevels(CTreeGeometryKit& kit)
{
    kit.AddMaterial(0, "Bark");
    kit.AddMaterial(5, "Leaves");
    // Each of the three levels has 3 + 2 + 1 triangles, that is 18 vertices. The leaves hang below
    // the branches, so the exporter must descend two steps to find them, and the heights 0, 2 and
    // 4 tell the batches apart. With grouping 2 the billboard level is added as the fourth.
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        STreeGeometryBatch& level = kit.AddBatch("LOD" + std::to_string(nLevel));
        STreeGeometryBatch& branches = AddTriangles(kit, &level, {0, 0, 5}, 0.0f, eTreeGeometryBranches);
        AddTriangles(kit, &branches, {5, 5}, 2.0f, eTreeGeometryLeaves);
        AddTriangles(kit, &level, {0}, 4.0f, eTreeGeometryFronds);
    }
    kit.AddBone(1, 0, {0, 0, 0}, {0, 0, 2}, 1, 0.3f, 9.0f);
    kit.AddCollision({0, 0, 1}, {0, 0, 3}, 0.5f, "trunk");
    kit.Finish();
}

TEST_F(RuntimeSdkExportTest, CancelsAndFailedWritesLeaveTheTargetAsItWas)
{
    // A program that runs long enough on the fronds to be polled from inside.
    WriteProgramPacker("slow", "if in_geometry_type == 3 then local s = 0 for i = 1, 1500 do s = s + i end end\n" +
                                   std::string(c_szPosProgram));
    const QByteArray aOld("previous export");
    const std::string strPath = OutPath("kept.gvsdk");
    SExportSettings sSettings = Settings();
    sSettings.SDKVertexPacking = "slow";
    // Every poll of an export whose last level has child batches, and of one whose last level is the billboard
    // level (its packer loaded for it).
    for (const int32_t nGrouping : {1, 2})
    {
        SCOPED_TRACE(nGrouping);
        sSettings.GroupingLod = nGrouping;
        // 0 means that no poll cancels. This run has to succeed, and it counts how often the
        // exporter polls.
        m_sysApp.CancelExportFromPoll(0);
        {
            CTreeGeometryKit kit(sSettings);
            FillLevels(kit);
            ASSERT_TRUE(Export(kit, "kept.gvsdk"));
        }
        const int nPolls = m_sysApp.GetExportCancelPolls();
        // A lower bound, so that the loop below cannot pass by having almost nothing to cancel.
        EXPECT_GE(nPolls, 20);
        for (int nPoll = 1; nPoll <= nPolls; ++nPoll)
        {
            SCOPED_TRACE(nPoll);
            m_sysApp.Clear();
            // Written anew for each run: the counting run replaced the file with a real export,
            // and no run should depend on the previous one having left the target alone.
            m_folder.WriteFile("out/kept.gvsdk", aOld);
            CTreeGeometryKit kit(sSettings);
            FillLevels(kit);
            m_sysApp.CancelExportFromPoll(nPoll);
            EXPECT_FALSE(Export(kit, "kept.gvsdk"));
            EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strPath)), aOld);
            EXPECT_EQ(OutEntries(), QStringList{"kept.gvsdk"});
            // A cancel from inside the Lua program also ends it, but must not be printed like a
            // script error.
            EXPECT_EQ(m_sysApp.GetPrintedText().find("<error>"), std::string::npos); // a cancel is no error
            // The first poll comes after the batches were counted: no texture is packed after it.
            if (nPoll == 1)
            {
                EXPECT_TRUE(m_sysApp.GetExportProgress().empty());
            }
        }
    }
    // Turns the cancel off again. Otherwise the exports below would fail for that reason and the
    // write errors would go untested.
    m_sysApp.CancelExportFromPoll(0);

    // The first hook refuses every block, the second lets writing begin and then fails, which
    // leaves a partly written file to clean up. The plus signs turn the lambdas into plain
    // function pointers, so that the list has a single element type.
    for (const OxaWriteBlockHook pfnHook : {+[](size_t) { return false; }, +[](size_t nWritten) { return nWritten == 0; }})
    {
        CTreeGeometryKit kit(sSettings);
        FillLevels(kit);
        // The hook is global, so the previous one is put back right after the export. Nothing
        // between the two calls can leave the test early.
        const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook(pfnHook);
        EXPECT_FALSE(Export(kit, "kept.gvsdk"));
        OxaSetWriteBlockHook(pfnPrevious);
        EXPECT_EQ(CTempFolder::ReadFile(QString::fromStdString(strPath)), aOld);
        EXPECT_EQ(OutEntries(), QStringList{"kept.gvsdk"});
    }
    CTreeGeometryKit kit(sSettings);
    FillLevels(kit);
    EXPECT_FALSE(Export(kit, "missing-folder/kept.gvsdk"));
}

// A small tree is exported, then a large one, then the small one again. Anything the exporter
// keeps from the large tree would change the second small file.
TEST_F(RuntimeSdkExportTest, ExportsAreIndependentAndRepeatable)
{
    WriteProgramPacker("two", "set_attribute(1, 1, in_anchor[1]) set_attribute(1, 2, in_anchor[2])", 2);
    SExportSettings sSmallSettings = Settings();
    sSmallSettings.SDKVertexPacking = "two";
    sSmallSettings.TexturePacking = "__tp";
    WriteTextureFile("__tp.xml", "<GrovanithTexturePacker><Texture0/></GrovanithTexturePacker>");
    // Builds a new kit for each call, so equal bytes can only come from equal input and not from a
    // shared geometry.
    auto exportSmall = [&]
    {
        CTreeGeometryKit kit(sSmallSettings);
        kit.AddMaterial(9, "Other");
        AddTriangles(kit, nullptr, {9});
        kit.Finish();
        EXPECT_TRUE(Export(kit, "small.gvsdk"));
        return ReadBytes(OutPath("small.gvsdk"));
    };
    // Taken before the large export, as the reference for the file that follows it.
    const Bytes vecAlone = exportSmall();

    CTreeModel model;
    // One item of tree information, which has to appear in the large file and must be gone from
    // the small one.
    model.m_pRootNode->m_mapTreeInfo = {{"species", "oak"}};
    SExportSettings sLargeSettings = Settings();
    sLargeSettings.GroupingLod = 2;
    CTreeGeometryKit large(sLargeSettings);
    large.AttachModel(&model);
    FillLevels(large);
    ASSERT_TRUE(Export(large, "large.gvsdk"));
    const Bytes vecLarge = ReadBytes(OutPath("large.gvsdk"));
    const SDataBufferNode sLarge = Walk(vecLarge);
    EXPECT_EQ(sLarge.Children[31].Children.size(), 4u);
    EXPECT_EQ(sLarge.Children[4].Children[5].Children.size(), 1u);

    const Bytes vecAfter = exportSmall();
    // The checks below repeat this by table, so that a failure shows which of them kept its
    // contents.
    EXPECT_TRUE(vecAfter == vecAlone);
    const SDataBufferNode sSmall = Walk(vecAfter);
    EXPECT_EQ(sSmall.Children[4].Children[5].Children.size(), 0u); // no item
    EXPECT_EQ(sSmall.Children[6].Children.size(), 1u);              // one material
    EXPECT_EQ(sSmall.Children[15].Children.size(), 0u);
    EXPECT_EQ(sSmall.Children[16].Count, 0u);
    EXPECT_EQ(sSmall.Children[22].Children.size(), 1u); // one attribute
    EXPECT_EQ(sSmall.Children[23].Text(), "");          // no billboard packer
    EXPECT_EQ(sSmall.Children[31].Children.size(), 1u);
    EXPECT_EQ(ReadSdkLevel(sSmall, 0).Streams.at(0).Name, "s");

    // The same export again: the same bytes.
    CTreeGeometryKit again(sLargeSettings);
    again.AttachModel(&model);
    FillLevels(again);
    ASSERT_TRUE(Export(again, "large.gvsdk"));
    EXPECT_TRUE(ReadBytes(OutPath("large.gvsdk")) == vecLarge);
}

TEST_F(RuntimeSdkExportTest, ShippedPackersRoundTripThroughTheAttributeTables)
{
    // The shipped packers lie two folders above the test data; cleanPath resolves the dots to a
    // plain path.
    const std::string strRoot = QDir::cleanPath(QString::fromStdString(TestDataPath("../.."))).toStdString();
    m_sysApp.m_strVertexPacking = strRoot + "/vertex_packing/";
    m_sysApp.m_strTexturePacking = strRoot + "/texture_packing/";
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.TexturePacking = "Default";
    sSettings.SDKVertexPacking = "Default";
    sSettings.SDKBillboardVertexPacking = "Billboard";
    sSettings.GroupingLod = 2;
    // Swapped axes and a scale of 2 make sure that the expected values differ from the input, so
    // an export that skipped the transform cannot pass.
    sSettings.TransformSwapYZ = true;
    sSettings.TransformScale = 2.0f;
    CTreeGeometryKit kit(sSettings);
    kit.AddMaterial(0, "Bark");
    STreeGeometryBatch& level = kit.AddBatch("LOD0");
    // The coordinates are sums of a few powers of two and are stored without rounding, which
    // allows exact comparison of the decoded values.
    const OxaVec3 avecPositions[4] = {{0, 0, 0}, {1, 0, 0.5f}, {0, 2, 0}, {1, 1, 1}};
    const OxaVec2 avecTexcoords[4] = {{0, 0}, {0.5f, 0.25f}, {1, 0.75f}, {2, 3}};
    for (int v = 0; v < 4; ++v)
    {
        // The normal has length 3 on purpose: it must arrive with length 1, turned by the axis
        // swap but not scaled.
        kit.AddVertex(level, avecPositions[v], {0, 0, 3}, avecTexcoords[v]);
        kit.SetVertexExtras(level, v, {0.2f * float(v), 1, 0.5f, 1}, 0.25f * float(v), 1.0f, 0);
    }
    kit.AddFace(level, 0, {0, 1, 2, 3});
    kit.Finish();
    const SDataBufferNode sRoot = ExportAndWalk(kit, "shipped.gvsdk");
    EXPECT_EQ(sRoot.Children[20].Text(), "Default");
    EXPECT_EQ(sRoot.Children[23].Text(), "Billboard");
    EXPECT_EQ(sRoot.Children[26].Text(), "Default");
    EXPECT_NE(sRoot.Children[27].Text().find("<GrovanithTexturePacker Shader=\"Default.fx\">"), std::string::npos);
    // The one batch and the billboard level.
    ASSERT_EQ(sRoot.Children[31].Children.size(), 2u);

    const SSdkLevel sLevel = ReadSdkLevel(sRoot, 0);
    ASSERT_EQ(sLevel.Attributes.size(), 4u);
    EXPECT_EQ(sLevel.Streams.at(0).Stride, 32u);
    // The flag tells the reader of the file to scale the bytes to the range 0 to 1. Decode returns
    // them unscaled, so colours are compared as 0 to 255.
    EXPECT_TRUE(sLevel.Attributes[3].Normalize);
    EXPECT_EQ(sLevel.Attributes[2].Description, "texcoord");
    ASSERT_EQ(sLevel.Streams[0].VertexCount, 4u);
    const auto& M = kit.Geometry().AxisMatrix;
    for (uint32_t n = 0; n < 4; ++n)
    {
        // The quad's corners in first use: the triangles (0, 1, 2) and (0, 2, 3) keep the order.
        const OxaVec3& p = avecPositions[n];
        std::vector<double> vecExpected(3);
        // The position is a row vector multiplied by the kit's matrix, so component i is taken
        // from column i.
        for (int i = 0; i < 3; ++i)
            vecExpected[size_t(i)] = double(p.x * M[0][i] + p.y * M[1][i] + p.z * M[2][i]);
        EXPECT_EQ(sLevel.Decode(n, 0), vecExpected) << n;
        EXPECT_EQ(sLevel.Decode(n, 1), (std::vector<double>{0, 1, 0})) << n; // (0, 0, 1) with Y and Z swapped
        EXPECT_EQ(sLevel.Decode(n, 2), (std::vector<double>{avecTexcoords[n].x, avecTexcoords[n].y})) << n;
        // The packer cuts off instead of rounding: 0.5 * 255 = 127.5 gives 127, and for vertex 1
        // the last component is 0.25 * 255 = 63.75, giving 63. That component comes from the
        // separate value passed to SetVertexExtras, not from the colour's own fourth value, which
        // is 1 throughout.
        const std::vector<double> vecColor = {std::trunc(0.2f * float(n) * 255.0), 255, 127, std::trunc(0.25 * n * 255.0)};
        EXPECT_EQ(sLevel.Decode(n, 3), vecColor) << n;
    }
    const SSdkLevel sBillboard = ReadSdkLevel(sRoot, 1);
    ASSERT_EQ(sBillboard.Attributes.size(), 3u);
    EXPECT_EQ(sBillboard.Streams.at(0).Name, "billboard");
    EXPECT_EQ(sBillboard.Streams[0].Stride, 28u);
    // Swapping Y and Z turns the corner into (0, 2, 0), and the scale of 2 makes it (0, 4, 0), so
    // the billboard level goes through the same transform as the others.
    EXPECT_EQ(sBillboard.Decode(2, 0), (std::vector<double>{0, 4, 0})); // the kit's card corner (0, 0, 2)
    EXPECT_EQ(sBillboard.Decode(0, 1), (std::vector<double>{0, 0, -1}));
}
} // namespace RuntimeSdkExportTests
