// The CGF exporter: the chunk writer's layout, the node tree of levels and physics proxies, the meshes in
// centimetres with their colours and split quads, the material chunks and the material file, and the
// failures: cancel, an unwritable target, a missing billboard. Chunk files are read back by the tests' own
// decoder (CgfFileView).
#include "CgfFileView.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExportCGF.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "wind/Fan.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace
{
// The fixture gives each test a fresh temporary folder and a recording application object that
// collects progress and printed text. The exporter is looked up by file name and used by
// reference, so its chunk writer can carry state from one call to the next within a test.
class CgfExporterTest : public CRecordingSysAppTest
{
    protected:
        static CTreeGeometryCGFExporter& Exporter()
        {
            return *dynamic_cast<CTreeGeometryCGFExporter*>(CTreeGeometryExporter::FindGameExporter("tree.cgf"));
        }
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        // Reads a chunk file that must decode without problems.
        CCgfFileView Read(const std::string& strPath)
        {
            // The check is an EXPECT because a function that returns a value cannot use ASSERT.
            // The view therefore comes back even when decoding failed, and callers assert the
            // chunk count or a body's size before they index into raw chunks.
            CCgfFileView view;
            EXPECT_TRUE(view.ReadFile(strPath)) << view.ProblemText();
            return view;
        }

        CTempFolder m_folder;
};

// The grouping value decides which levels and materials reach the file. As the tests below show, 0
// and 1 keep the ordinary materials, 2 adds the billboard materials to them, and 3 leaves only the
// billboard.
SExportSettings CgfSettings(int32_t nGroupingLod)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.GameExport = true;
    sSettings.GroupingLod = nGroupingLod;
    return sSettings;
}

// A level batch of one triangle under the material.
STreeGeometryBatch& AddTriangleLevel(CTreeGeometryKit& kit, const std::string& strName, int32_t nMaterial)
{
    // The returned reference lets a test change the level afterwards, for example to add a second
    // face or to clear the faces. The material ID does not have to belong to a material of the
    // kit; one test passes 5 without adding any.
    STreeGeometryBatch& level = kit.AddBatch(strName);
    kit.AddVertex(level, {0, 0, 0});
    kit.AddVertex(level, {1, 0, 0});
    kit.AddVertex(level, {0, 1, 0});
    kit.AddFace(level, nMaterial, {0, 1, 2});
    return level;
}

// Drives the writer by hand, without a tree: six chunks are collected, written in one go and
// decoded again. EndChunk and AddNodeChunk return the new chunk's ID, which is simply its place in
// the order of writing, so the IDs expected here run from 0.
TEST_F(CgfExporterTest, ChunkWriterLaysOutHeaderTableAndPaddedBodies)
{
    CTreeGeometryCGFExporter& writer = Exporter();
    // The IDs start at 0 only on an empty writer, so chunks collected earlier have to be dropped
    // first.
    writer.ResetWriter();
    using Exp = CTreeGeometryCGFExporter;
    Exp::SMaterialNameChunkDesc sMaterial;
    Exp::InitMaterialNameChunk(sMaterial, "Single");
    writer.BeginMaterialNameChunk(sMaterial);
    // A material without sub-materials still carries one physics type and has no name list. Its
    // body is the 128-byte name, the 4-byte count and this one value: 128 + 4 + 4 = 136 bytes, the
    // size checked below.
    writer.AppendArray(std::vector<int32_t>{4352});
    EXPECT_EQ(writer.EndChunk(), 0);

    Exp::InitMaterialNameChunk(sMaterial, "Multi");
    sMaterial.SubMaterialCount = 2;
    writer.BeginMaterialNameChunk(sMaterial);
    writer.AppendArray(std::vector<int32_t>{-1, -1});
    // The explicit length 4 keeps the zeros inside the string; built from the bare literal it
    // would end after "A". AppendString adds one more zero to close the list, so the body is 128 +
    // 4 + 2 * 4 + 4 + 1 = 145 bytes.
    writer.AppendString(std::string("A\0B\0", 4));
    EXPECT_EQ(writer.EndChunk(), 1);

    // A chunk with no body at all still gets an ID and a table entry, and it still moves the next
    // chunk on by 4 bytes, as the offsets below show.
    writer.BeginChunk(0x1234, 1);
    EXPECT_EQ(writer.EndChunk(), 2);

    Exp::SNodeChunkDesc sNode;
    Exp::InitNodeChunk(sNode, "plain");
    sNode.MaterialChunkId = 7;
    EXPECT_EQ(writer.AddNodeChunk(sNode, ""), 3);
    // Seventy characters do not fit the 64-byte field. The name is cut to 63 so that the last byte
    // stays zero and a reader always finds the end of the string.
    Exp::InitNodeChunk(sNode, std::string(70, 'n'));
    EXPECT_EQ(sNode.Name, std::string(63, 'n')); // the descriptor holds what the field can keep
    EXPECT_EQ(writer.AddNodeChunk(sNode, "capsule"), 4);
    // The same rule for the 128-byte material name: 200 characters are cut to 127, and byte 127
    // stays zero.
    Exp::InitMaterialNameChunk(sMaterial, std::string(200, 'm'));
    writer.BeginMaterialNameChunk(sMaterial);
    writer.AppendArray(std::vector<int32_t>{0});
    writer.EndChunk();
    ASSERT_TRUE(writer.WriteFile(Path("layout.cgf")));
    // The descriptors and bodies stay in the exporter after WriteFile, so they are cleared here
    // instead of being left for whoever uses the exporter next.
    writer.ResetWriter();

    const QByteArray aBytes = CTempFolder::ReadFile(m_folder.FilePath("layout.cgf"));
    ASSERT_GE(aBytes.size(), 16);
    EXPECT_EQ(aBytes.left(4), QByteArray("GVCh"));
    CCgfFileView view = Read(Path("layout.cgf"));
    EXPECT_EQ(view.Version, 0x746u);
    EXPECT_EQ(view.TableOffset, 16u);
    ASSERT_EQ(view.Chunks.size(), 6u);
    // Bodies start right after the 16-byte header and the table of 16 bytes per chunk: 16 + 16 * 6
    // = 112. The table comes before the bodies, so its length has to be known before any body
    // offset can be set.
    EXPECT_EQ(view.Chunks[0].Offset, 16u + 16u * 6u);
    for (size_t i = 0; i < view.Chunks.size(); ++i)
    {
        EXPECT_EQ(view.Chunks[i].Id, i);
        EXPECT_EQ(view.Chunks[i].Offset % 4, 0u);
    }
    EXPECT_EQ(view.Chunks[0].Size, 136u);
    EXPECT_EQ(view.Chunks[0].Type, 0x1014);
    EXPECT_EQ(view.Chunks[0].Version, 0x0802);
    EXPECT_EQ(view.Chunks[1].Size, 145u);
    // The table gives the true size, 145, while the next body starts at the next multiple of 4,
    // 148. The padding is not part of the chunk's size.
    EXPECT_EQ(view.Chunks[2].Offset - view.Chunks[1].Offset, 148u);
    EXPECT_EQ(view.Chunks[2].Size, 0u);
    EXPECT_EQ(view.Chunks[3].Offset - view.Chunks[2].Offset, 4u);
    // A node's fixed part is 200 bytes, followed by the 4-byte length of its property string. An
    // empty property has length 0 and not even a closing zero, whereas "capsule" counts its zero:
    // 7 + 1 = 8.
    EXPECT_EQ(view.Chunks[3].Size, 204u);
    EXPECT_EQ(view.Chunks[3].Type, 0x100B);
    EXPECT_EQ(view.Chunks[3].Version, 0x0824);

    const SCgfMaterialName sMulti = view.MaterialName(1);
    EXPECT_EQ(sMulti.SubMaterials, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(sMulti.PhysicsTypes, (std::vector<int32_t>{-1, -1}));
    const SCgfNode sPlain = view.Node(3);
    EXPECT_EQ(sPlain.PropertyLength, 0);
    // Fixed fields: the name, then zeros to the field's end; the reserved word, the reserved floats and the three
    // controller IDs are 0.
    std::vector<uint8_t> vecPlainName(64, 0);
    std::copy_n("plain", 5, vecPlainName.begin());
    EXPECT_EQ(sPlain.NameField, vecPlainName);
    const std::vector<uint8_t>& vecPlainBody = view.Chunks[3].Body;
    ASSERT_EQ(vecPlainBody.size(), 204u);
    // Bytes 64 to 79 hold four IDs or counts, 80 to 83 the reserved word, and 84 to 147 the
    // sixteen floats of the transform. The second range, 148 to 199, is 13 words of 4 bytes, which
    // makes 52.
    EXPECT_EQ(std::vector<uint8_t>(vecPlainBody.begin() + 80, vecPlainBody.begin() + 84), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(std::vector<uint8_t>(vecPlainBody.begin() + 148, vecPlainBody.begin() + 200),
              std::vector<uint8_t>(52, 0));
    std::vector<uint8_t> vecMultiName(128, 0);
    std::copy_n("Multi", 5, vecMultiName.begin());
    ASSERT_GE(view.Chunks[1].Body.size(), 128u);
    EXPECT_EQ(std::vector<uint8_t>(view.Chunks[1].Body.begin(), view.Chunks[1].Body.begin() + 128), vecMultiName);
    EXPECT_EQ(sPlain.MaterialChunkId, 7);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so a freshly initialised node
    // carries the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sPlain.Transform[size_t(i)], i % 5 == 0 ? 1.0f : 0.0f);
    const SCgfNode sLong = view.Node(4);
    EXPECT_EQ(sLong.Name, std::string(63, 'n'));
    ASSERT_EQ(sLong.NameField.size(), 64u);
    EXPECT_EQ(sLong.NameField[63], 0);
    EXPECT_EQ(sLong.Property, "capsule");
    EXPECT_EQ(sLong.PropertyLength, 8);
    EXPECT_EQ(view.MaterialName(5).Name, std::string(127, 'm'));
    ASSERT_GE(view.Chunks[5].Body.size(), 128u);
    EXPECT_EQ(view.Chunks[5].Body[127], 0);
    EXPECT_TRUE(view.Problems().empty()) << view.ProblemText();
}

// Checks the order of chunks and the links between them. The links are chunk IDs, so they depend
// on that order: adding or moving one chunk in the exporter shifts every ID expected here.
TEST_F(CgfExporterTest, NodesFollowTheLevelsUnderTheRoot)
{
    CTreeGeometryKit kit(CgfSettings(1));
    kit.AddMaterial(0, "Bark");
    for (const char* szLevel : {"LOD0", "LOD1", "LOD2"})
        AddTriangleLevel(kit, szLevel, 0);
    // Both end points are the same, so this is a sphere proxy. It adds a mesh and a node, chunks 4
    // and 5, ahead of level 0's chunks.
    kit.AddCollision({0, 0, 0}, {0, 0, 0}, 0.5f, "");
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("oak.cgf")));

    CCgfFileView view = Read(Path("oak.cgf"));
    const std::vector<uint16_t> vecTypes = [&] {
        std::vector<uint16_t> vec;
        for (const SCgfChunk& sChunk : view.Chunks)
            vec.push_back(sChunk.Type);
        return vec;
    }();
    // Three material chunks, the root, the proxy's mesh and node, level 0's mesh and node, then per further
    // level its group, mesh and node.
    EXPECT_EQ(vecTypes, (std::vector<uint16_t>{0x1014, 0x1014, 0x1014, 0x100B, 0x1000, 0x100B, 0x1000, 0x100B,
                                               0x100B, 0x1000, 0x100B, 0x100B, 0x1000, 0x100B}));
    EXPECT_EQ(view.NodeNames(), (std::vector<std::string>{"oak_group", "$physics_proxy_1", "oak", "$lod1_oak_group",
                                                          "$lod1_oak", "$lod2_oak_group", "$lod2_oak"}));
    // The root has neither parent nor mesh and stores 0 for both, although 0 is also the ID of the
    // first material chunk. A level's node without a mesh stores -1 instead, as the test after
    // this one shows.
    const SCgfNode sRoot = view.Node(3);
    EXPECT_EQ(sRoot.ParentChunkId, 0);
    EXPECT_EQ(sRoot.ObjectChunkId, 0);
    EXPECT_EQ(sRoot.MaterialChunkId, 0);
    // Level 0 hangs directly under the root, chunk 3. Later levels go through a group node of
    // their own: node 10 is under group 8, node 13 under group 11, and both groups are under the
    // root.
    EXPECT_EQ(view.Node(7).ParentChunkId, 3);
    EXPECT_EQ(view.Node(7).ObjectChunkId, 6);
    EXPECT_EQ(view.Node(8).ParentChunkId, 3);
    EXPECT_EQ(view.Node(10).ParentChunkId, 8);
    EXPECT_EQ(view.Node(10).ObjectChunkId, 9);
    EXPECT_EQ(view.Node(11).ParentChunkId, 3);
    EXPECT_EQ(view.Node(13).ParentChunkId, 11);

    // A folder written the other way: the base name keeps its inner dot.
    CTreeGeometryKit windows(CgfSettings(1));
    windows.AddMaterial(0, "Bark");
    AddTriangleLevel(windows, "LOD0", 0);
    windows.Finish();
    // Where a backslash is an ordinary character in file names, this whole text is one file name
    // inside the temporary folder. The exporter still has to cut it at the last backslash to get
    // "oak.v2", and it removes only the last extension, for the node names as well as for the
    // ".mtl" file beside it.
    const std::string strWindows = Path("C:\\work\\oak.v2.cgf");
    ASSERT_TRUE(Exporter().Export(&windows.Geometry(), strWindows));
    EXPECT_EQ(Read(strWindows).NodeNames(), (std::vector<std::string>{"oak.v2_group", "oak.v2"}));
    EXPECT_TRUE(QFile::exists(m_folder.FilePath("C:\\work\\oak.v2.mtl")));
}

TEST_F(CgfExporterTest, BillboardOnlyAndLevelsWithoutFaces)
{
    // With grouping 3 the two real levels are left out and the billboard takes their place as the
    // only level. That leaves three material chunks, the root, one mesh and one node: six chunks,
    // with the mesh at ID 4.
    CTreeGeometryKit kit(CgfSettings(3));
    kit.AddMaterial(0, "Bark");
    AddTriangleLevel(kit, "LOD0", 0);
    AddTriangleLevel(kit, "LOD1", 0);
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("oak.cgf")));
    CCgfFileView view = Read(Path("oak.cgf"));
    EXPECT_EQ(view.NodeNames(), (std::vector<std::string>{"oak_group", "oak"}));
    ASSERT_EQ(view.Chunks.size(), 6u);
    // The billboard's one triangle on the billboard material, sub-material 0.
    const SCgfMesh sMesh = view.Mesh(4);
    ASSERT_EQ(sMesh.Faces.size(), 1u);
    EXPECT_EQ(sMesh.Faces[0][3], 0);
    ASSERT_GE(sMesh.Positions.size(), 3u);
    // Mesh positions are multiplied by 100, so the top of the kit's billboard at height 2 arrives
    // as 200.
    EXPECT_EQ(sMesh.Positions[2][2], 200.0f);
    EXPECT_EQ(view.Node(5).ObjectChunkId, 4);

    // A level without faces has no mesh chunk, and its node shows -1.
    CTreeGeometryKit bare(CgfSettings(1));
    bare.AddMaterial(0, "Bark");
    // One vertex but no face: the mesh is skipped, so the node itself takes ID 4, where the mesh
    // would otherwise be, and the file has only five chunks.
    STreeGeometryBatch& level = bare.AddBatch("LOD0");
    bare.AddVertex(level, {0, 0, 0});
    bare.Finish();
    ASSERT_TRUE(Exporter().Export(&bare.Geometry(), Path("bare.cgf")));
    CCgfFileView bareView = Read(Path("bare.cgf"));
    ASSERT_EQ(bareView.Chunks.size(), 5u);
    EXPECT_EQ(bareView.Node(4).Name, "bare");
    EXPECT_EQ(bareView.Node(4).ObjectChunkId, -1);

    // A level whose geometry sits in the batches of its kinds below it: one mesh of all of them.
    CTreeGeometryKit nested(CgfSettings(1));
    nested.AddMaterial(0, "Bark");
    nested.AddMaterial(1, "Leaf");
    STreeGeometryBatch& lod = nested.AddBatch("LOD0");
    STreeGeometryBatch& branches = nested.AddBatch("Branches", &lod);
    for (const OxaVec3& vecCorner : {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(0, 1, 0)})
        nested.AddVertex(branches, vecCorner);
    nested.AddFace(branches, 0, {0, 1, 2});
    STreeGeometryBatch& leaves = nested.AddBatch("Leaves", &branches);
    for (const OxaVec3& vecCorner : {OxaVec3(0, 0, 1), OxaVec3(1, 0, 1), OxaVec3(0, 1, 1), OxaVec3(1, 1, 1)})
        nested.AddVertex(leaves, vecCorner);
    // The leaves come after the three branch vertices in the joined mesh, so their indices move up
    // by 3. The quad 0, 1, 3, 2 becomes 3, 4, 6, 5 and is split from its first corner into (3, 4,
    // 6) and (3, 6, 5).
    nested.AddFace(leaves, 1, {0, 1, 3, 2});
    nested.Finish();
    ASSERT_TRUE(Exporter().Export(&nested.Geometry(), Path("nested.cgf")));
    CCgfFileView nestedView = Read(Path("nested.cgf"));
    const SCgfMesh sNested = nestedView.Mesh(4);
    ASSERT_EQ(sNested.Positions.size(), 7u);
    EXPECT_EQ(sNested.Positions[6], (std::array<float, 3>{100, 100, 100}));
    EXPECT_EQ(sNested.Faces, (std::vector<std::array<int32_t, 4>>{{0, 1, 2, 0}, {3, 4, 6, 1}, {3, 6, 5, 1}}));
}

TEST_F(CgfExporterTest, MeshesInCentimetresWithColoursAndSplitQuads)
{
    CTreeGeometryKit kit(CgfSettings(1));
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaves");
    STreeGeometryBatch& level = kit.AddBatch("LOD0");
    // The normal has length 2 on purpose: the file must hold it at unit length, (0, 0, 1). The
    // position is scaled by 100 and the texture coordinates are written unchanged.
    kit.AddVertex(level, {1, 2, 3}, {0, 0, 2}, {0.25f, 0.75f});
    kit.AddVertex(level, {2, 2, 3});
    kit.AddVertex(level, {2, 3, 3});
    kit.AddVertex(level, {1, 3, 3});
    // Colours are clamped to 0 to 1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and
    // is stored as 127, -0.2 as 0, 1.7 as 255, and 0.999 gives 254.7 and is stored as 254.
    kit.SetVertexExtras(level, 0, {0.5f, 1.0f, -0.2f, 1.0f}, 1.0f, 1.0f, 0);
    kit.SetVertexExtras(level, 1, {1.7f, 0.0f, 0.999f, 1.0f}, 1.0f, 1.5f, 0);
    // The exported alpha follows the second number after the colour and not the colour's own
    // fourth component, which is 1 here while the result is 0. It is clamped as well: 1.5 gives
    // 255 and -1 gives 0.
    kit.SetVertexExtras(level, 2, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, -1.0f, 0);
    kit.AddFace(level, 2, {0, 1, 2, 3});
    // This face is added last but belongs to the lower material ID, so it must come first in the
    // file: faces are written material by material, not in the order they were added.
    kit.AddFace(level, 1, {0, 2, 3});
    kit.Finish();
    const float afBefore[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    kit.SetAxisMatrix(afBefore);

    std::vector<QByteArray> vecFiles;
    // The same geometry is exported with one thread and with four, and the mesh bytes have to be
    // identical, so the result cannot depend on how the work is shared out. It also shows that an
    // export leaves the geometry fit for another one.
    for (const int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        const std::string strPath = Path(nThreads == 1 ? "one.cgf" : "four.cgf");
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), strPath));
        vecFiles.push_back(CTempFolder::ReadFile(QString::fromStdString(strPath)));
    }
    // The file's base name is in its chunks: compare the mesh chunk's bytes.
    CCgfFileView one;
    CCgfFileView four;
    ASSERT_TRUE(one.Read(std::vector<uint8_t>(vecFiles[0].begin(), vecFiles[0].end())));
    ASSERT_TRUE(four.Read(std::vector<uint8_t>(vecFiles[1].begin(), vecFiles[1].end())));
    ASSERT_EQ(one.Chunks.size(), 6u);
    ASSERT_EQ(four.Chunks.size(), 6u);
    EXPECT_EQ(one.Chunks[4].Body, four.Chunks[4].Body);

    // The caller's axis matrix has to be the same after both exports. Exact comparison is right
    // here because the values should come back untouched, not recomputed.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(kit.Geometry().AxisMatrix[r][c], afBefore[r][c]);
    const SCgfMesh sMesh = one.Mesh(4);
    EXPECT_TRUE(one.Problems().empty()) << one.ProblemText();
    EXPECT_EQ(sMesh.Flags1, 0);
    EXPECT_EQ(sMesh.Flags2, 7);
    EXPECT_EQ(sMesh.VertexCount, 4);
    EXPECT_EQ(sMesh.TexVertexCount, 4);
    EXPECT_EQ(sMesh.VertexAnimationChunkId, 0);
    ASSERT_EQ(sMesh.Positions.size(), 4u);
    ASSERT_EQ(sMesh.Normals.size(), 4u);
    ASSERT_EQ(sMesh.Texcoords.size(), 4u);
    ASSERT_EQ(sMesh.Colors.size(), 4u);
    EXPECT_EQ(sMesh.Positions[0], (std::array<float, 3>{100, 200, 300}));
    EXPECT_EQ(sMesh.Normals[0], (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(sMesh.Texcoords[0], (std::array<float, 2>{0.25f, 0.75f}));
    EXPECT_EQ(sMesh.Colors[0], (std::array<uint8_t, 3>{127, 255, 0}));
    EXPECT_EQ(sMesh.Colors[1], (std::array<uint8_t, 3>{255, 0, 254}));
    EXPECT_EQ(sMesh.Alpha, (std::vector<uint8_t>{255, 255, 0, 255}));
    EXPECT_EQ(sMesh.Topology, (std::vector<int32_t>(4, 0)));
    // Material 1 (Bark, sub-material 0) first, then the quad of material 2 (Leaves, 1) as two triangles.
    EXPECT_EQ(sMesh.Faces, (std::vector<std::array<int32_t, 4>>{{0, 2, 3, 0}, {0, 1, 2, 1}, {0, 2, 3, 1}}));
    EXPECT_EQ(sMesh.FaceCount, 3);
}

// A level of many vertices (its records outgrow the chunks written before it): every vertex and face arrives.
TEST_F(CgfExporterTest, ALargeLevelKeepsEveryVertexAndFace)
{
    // The grid has 20 x 20 = 400 vertices and one triangle per cell, 19 x 19 = 361 faces. The
    // first cell gives 0, 1, 20.
    CTreeGeometryKit kit(CgfSettings(1));
    kit.AddMaterial(0, "Bark");
    STreeGeometryBatch& level = kit.AddBatch("LOD0");
    constexpr int nSide = 20;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            kit.AddVertex(level, {float(x), float(y), 0});
    for (int y = 0; y + 1 < nSide; ++y)
        for (int x = 0; x + 1 < nSide; ++x)
            kit.AddFace(level, 0, {y * nSide + x, y * nSide + x + 1, (y + 1) * nSide + x});
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("large.cgf")));
    CCgfFileView view = Read(Path("large.cgf"));
    const SCgfMesh sMesh = view.Mesh(4);
    ASSERT_EQ(sMesh.Positions.size(), size_t(nSide * nSide));
    EXPECT_EQ(sMesh.Faces.size(), size_t((nSide - 1) * (nSide - 1)));
    // The last vertex, number 399 at (19, 19), belongs to no triangle, since each cell uses only
    // three of its corners. Its arrival at (1900, 1900, 0) shows that vertices are kept even when
    // no face refers to them.
    EXPECT_EQ(sMesh.Positions.back(), (std::array<float, 3>{100.0f * (nSide - 1), 100.0f * (nSide - 1), 0}));
    EXPECT_TRUE(view.Problems().empty()) << view.ProblemText();
}

// A collision whose two ends coincide becomes a sphere, otherwise a capsule. Both use the same 18
// points, an end point and a ring of eight on each side, and only the capsule has faces between
// the rings. The ten chunks are three materials, the root, a mesh and a node for each proxy, and
// level 0's mesh and node.
TEST_F(CgfExporterTest, PhysicsProxiesAreSpheresOrCapsules)
{
    CTreeGeometryKit kit(CgfSettings(1));
    kit.AddMaterial(0, "Bark");
    AddTriangleLevel(kit, "LOD0", 0);
    kit.AddCollision({1, 2, 3}, {1, 2, 3}, 0.5f, "");
    kit.AddCollision({0, 0, 0}, {0, 0, 1}, 0.25f, "");
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("proxy.cgf")));
    CCgfFileView view = Read(Path("proxy.cgf"));
    ASSERT_EQ(view.Chunks.size(), 10u);

    const SCgfMesh sSphere = view.Mesh(4);
    // Proxy meshes carry 4 here where a level's mesh carries 7, and they have no colours.
    EXPECT_EQ(sSphere.Flags2, 4);
    ASSERT_EQ(sSphere.Positions.size(), 18u);
    ASSERT_EQ(sSphere.Faces.size(), 16u);
    EXPECT_EQ(sSphere.Topology.size(), 18u);
    EXPECT_TRUE(sSphere.Colors.empty());
    // Below and above the centre along (0, 0, 1).
    EXPECT_EQ(sSphere.Positions[0], (std::array<float, 3>{1, 2, 2.5f}));
    EXPECT_EQ(sSphere.Positions[9], (std::array<float, 3>{1, 2, 3.5f}));
    for (const auto& aFace : sSphere.Faces)
        EXPECT_EQ(aFace[3], 1); // the proxy material chunk
    EXPECT_EQ(sSphere.Faces[0], (std::array<int32_t, 4>{0, 2, 1, 1}));
    EXPECT_EQ(sSphere.Faces[15], (std::array<int32_t, 4>{9, 17, 10, 1}));
    // Both rings go round all eight points: a cone from each end to its ring, then (capsule) the side between the
    // rings; ring point i (1 to 8) is followed by i % 8 + 1, the second ring's points are 9 further on.
    std::vector<std::array<int32_t, 4>> vecFan;
    for (int32_t i = 1; i <= 8; ++i)
    {
        // The two fans run in opposite directions so that both cones face outwards. For i = 8 the
        // ring closes: the faces are (0, 1, 8) and (9, 17, 10).
        vecFan.push_back({0, i % 8 + 1, i, 1});
        vecFan.push_back({9, i + 9, i % 8 + 10, 1});
    }
    std::vector<std::array<int32_t, 4>> vecSides = vecFan;
    for (int32_t i = 1; i <= 8; ++i)
    {
        // Each step round the ring adds two triangles that together form one side panel. For i = 8
        // they are (8, 1, 17) and (8, 17, 10). Sixteen of them follow the sixteen fan faces, which
        // gives the capsule's 32.
        vecSides.push_back({i, i % 8 + 1, i + 9, 1});
        vecSides.push_back({i, i + 9, i % 8 + 10, 1});
    }
    EXPECT_EQ(sSphere.Faces, vecFan);

    const SCgfNode sSphereNode = view.Node(5);
    EXPECT_EQ(sSphereNode.Name, "$physics_proxy_1");
    EXPECT_EQ(sSphereNode.Property, "sphere");
    EXPECT_EQ(sSphereNode.ObjectChunkId, 4);
    EXPECT_EQ(sSphereNode.ParentChunkId, 3);
    EXPECT_EQ(sSphereNode.MaterialChunkId, 1);

    const SCgfMesh sCapsule = view.Mesh(6);
    ASSERT_EQ(sCapsule.Positions.size(), 18u);
    ASSERT_EQ(sCapsule.Faces.size(), 32u);
    EXPECT_EQ(view.Node(7).Name, "$physics_proxy_2");
    EXPECT_EQ(view.Node(7).Property, "capsule");
    EXPECT_EQ(view.Node(7).ObjectChunkId, 6);
    // Along z: B = (1, 0, 0), C = B x A = (0, -1, 0); ring point 0 is r C, ring point 2 is r B.
    EXPECT_NEAR(sCapsule.Positions[1][1], -0.25f, 1e-6f);
    EXPECT_NEAR(sCapsule.Positions[3][0], 0.25f, 1e-6f);
    EXPECT_NEAR(sCapsule.Positions[3][1], 0.0f, 1e-6f);
    EXPECT_EQ(sCapsule.Positions[9], (std::array<float, 3>{0, 0, 1.25f}));
    EXPECT_EQ(sCapsule.Faces[16], (std::array<int32_t, 4>{1, 2, 10, 1}));
    EXPECT_EQ(sCapsule.Faces[31], (std::array<int32_t, 4>{8, 17, 10, 1}));
    EXPECT_EQ(sCapsule.Faces, vecSides);
}

TEST_F(CgfExporterTest, MaterialChunksListTheIncludedMaterials)
{
    // Each case gives the grouping, the name of the third material and the names expected in the
    // file. "oak_Billboard_Mat" is never added by the test, yet it must be listed wherever the
    // billboard is exported.
    struct SCase
    {
            int32_t nGroupingLod;
            const char* szBillboard;
            std::vector<std::string> vecExpected;
    };
    const std::vector<SCase> vecCases = {
        {0, "Oak_Billboard_Mat", {"Bark", "Leaves"}},
        {1, "_Billboard_Mat", {"Bark", "Leaves"}},
        {2, "_Billboard_Mat", {"Bark", "Leaves", "_Billboard_Mat", "oak_Billboard_Mat"}},
        {3, "_Billboard_Mat", {"_Billboard_Mat", "oak_Billboard_Mat"}},
    };
    for (const SCase& c : vecCases)
    {
        SCOPED_TRACE(c.nGroupingLod);
        CTreeGeometryKit kit(CgfSettings(c.nGroupingLod));
        kit.AddMaterial(1, "Bark");
        kit.AddMaterial(2, "Leaves");
        kit.AddMaterial(3, c.szBillboard);
        STreeGeometryBatch& level = AddTriangleLevel(kit, "LOD0", 2);
        // Added after the face on Leaves, but material 1 sorts before 2, so it is face 0 in the
        // file. The face stores the material's place in the list of included ones, not its ID: ID
        // 1 becomes 0 and ID 2 becomes 1.
        kit.AddFace(level, 1, {0, 2, 1});
        kit.Finish();
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("oak.cgf")));
        CCgfFileView view = Read(Path("oak.cgf"));
        const SCgfMaterialName sTree = view.MaterialName(0);
        EXPECT_EQ(sTree.Name, "oak");
        EXPECT_EQ(sTree.SubMaterials, c.vecExpected);
        EXPECT_EQ(sTree.SubMaterialCount, int32_t(c.vecExpected.size()));
        EXPECT_EQ(sTree.PhysicsTypes, std::vector<int32_t>(c.vecExpected.size(), -1));
        const SCgfMaterialName sProxy = view.MaterialName(1);
        EXPECT_EQ(sProxy.Name, "oakProxy");
        EXPECT_EQ(sProxy.PhysicsTypes, std::vector<int32_t>{4352});
        EXPECT_EQ(sProxy.NameListBytes, 0u);
        const SCgfMaterialName sCollide = view.MaterialName(2);
        EXPECT_EQ(sCollide.Name, "oakCollide");
        EXPECT_EQ(sCollide.PhysicsTypes, std::vector<int32_t>{4097});
        // With grouping 2 or 3 the billboard changes what is exported, so the two faces are looked
        // up in mesh 4 only in the first two cases.
        if (c.nGroupingLod < 2)
        {
            // Bark is sub-material 0, Leaves 1.
            const SCgfMesh sMesh = view.Mesh(4);
            ASSERT_EQ(sMesh.Faces.size(), 2u);
            EXPECT_EQ(sMesh.Faces[0][3], 0);
            EXPECT_EQ(sMesh.Faces[1][3], 1);
        }
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(Path("oak.mtl").c_str()));
        std::vector<std::string> vecNames;
        for (const pugi::xml_node& material : document.child("Material").child("SubMaterials").children("Material"))
            vecNames.push_back(material.attribute("Name").value());
        // The names have to match in order too, because a face's material number is a position in
        // this list.
        EXPECT_EQ(vecNames, c.vecExpected);
    }

    // No materials: an empty multi-material and an empty "SubMaterials".
    CTreeGeometryKit bare(CgfSettings(1));
    // Material 5 was never added, so clearing the faces leaves a level of three loose vertices and
    // no reference to a material. The first chunk is then the name, a count of 0 and the list's
    // closing zero: 128 + 4 + 1 = 133 bytes.
    AddTriangleLevel(bare, "LOD0", 5).FacesByMaterial.clear();
    bare.Finish();
    ASSERT_TRUE(Exporter().Export(&bare.Geometry(), Path("bare.cgf")));
    CCgfFileView view = Read(Path("bare.cgf"));
    const SCgfMaterialName sTree = view.MaterialName(0);
    EXPECT_EQ(sTree.SubMaterialCount, 0);
    ASSERT_GE(view.Chunks.size(), 1u);
    ASSERT_EQ(view.Chunks[0].Size, 133u);
    ASSERT_EQ(view.Chunks[0].Body.size(), 133u);
    EXPECT_EQ(view.Chunks[0].Body[132], 0);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(Path("bare.mtl").c_str()));
    EXPECT_TRUE(document.child("Material").child("SubMaterials"));
    EXPECT_FALSE(document.child("Material").child("SubMaterials").first_child());
}

// Packs four materials with prepared results and reads the material file as raw bytes and as XML.
// The packer's outputs are taken by position: the first feeds the diffuse colour and map, the
// second the bump map, the third opacity and transmittance.
TEST_F(CgfExporterTest, MaterialFileDescribesEachSubMaterial)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    CFan& fan = *sample.Model().m_pFan;
    // The three wind values are taken from the attached model and repeated in the materials'
    // parameters. They are exact binary fractions, so their text is short and certain, and the
    // negative one must not be clamped.
    fan.m_pLumberyardDetailFrequency->SetAsFloat(7.5);
    fan.m_pLumberyardBranchAmplitude->SetAsFloat(-0.25);
    fan.m_pLumberyardEdgesAmplitude->SetAsFloat(0.375);

    CTreeGeometryKit kit(CgfSettings(1));
    kit.AttachModel(&sample.Model());
    kit.AddMaterial(1, "Bark");
    // The two-sided flag adds 2 to the material's flags: 524416 becomes 524418.
    kit.AddMaterial(2, "Leaf").TwoSided = true;
    kit.Geometry().Materials[2].Maps[eChannelSubsurfaceAmount].ColorX = 0.625f;
    kit.AddMaterial(3, "Broken");
    kit.AddMaterial(4, "Moss");
    SPackedTexture sColor;
    sColor.Used = true;
    sColor.File = "bark_Color.png";
    SPackedTexture sNormal;
    sNormal.Used = true;
    // The inner dot checks that only the last extension is replaced: the file refers to
    // "bark_Normal.v1.dds".
    sNormal.File = "bark_Normal.v1.png";
    SPackedTexture sFourth = sColor;
    sFourth.File = "bark_Fourth.png"; // outputs past the third feed no texture
    kit.Packer().m_mapSlots["Bark"] = {sColor, sNormal, SPackedTexture(), sFourth, sFourth};
    SPackedTexture sLeafColor;
    // An output that is used but names no file is a plain colour: its first three numbers become
    // the diffuse colour, no texture is listed, and the fourth, 42.75, is cut to a shininess of
    // 42.
    sLeafColor.Used = true;
    sLeafColor.Color[0] = 0.5f;
    sLeafColor.Color[1] = 0.25f;
    sLeafColor.Color[2] = 1.0f;
    sLeafColor.Color[3] = 42.75f;
    SPackedTexture sTransmission;
    sTransmission.Color[0] = 0.125f;
    sTransmission.Color[1] = 0.5f;
    sTransmission.Color[2] = 0.75f;
    kit.Packer().m_mapSlots["Leaf"] = {sLeafColor, SPackedTexture(), sTransmission};
    kit.Packer().m_setFailing = {"Broken"};
    SPackedTexture sOpacity = sColor;
    sOpacity.File = "moss_Opacity.tga";
    kit.Packer().m_mapSlots["Moss"] = {SPackedTexture(), SPackedTexture(), sOpacity};
    // The level uses the last material so that its number depends on all those before it. If the
    // failing one were dropped from the list, Moss would become 2 instead of 3.
    AddTriangleLevel(kit, "LOD0", 4);
    kit.Finish();

    // Inside Objects/Trees below a project folder: textures are named from the project folder.
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("project/Objects/Trees"));
    // The project folder is recognised by this file, two folders above the export. Texture names
    // are then relative to it, which gives the prefix "Objects/Trees/".
    m_folder.WriteFile("project/project.json", "{}");
    const std::string strPath = Path("project/Objects/Trees/tree.cgf");
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), strPath));
    const QByteArray aText = CTempFolder::ReadFile(m_folder.FilePath("project/Objects/Trees/tree.mtl"));
    // Checked on the raw bytes because a parser would hide both facts: the file starts with the
    // UTF-8 byte order mark, and the root element follows at once without an XML declaration.
    ASSERT_TRUE(aText.startsWith("\xEF\xBB\xBF<Material MtlFlags=\"524544\" vertModifType=\"0\">")) << aText.toStdString();

    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(aText.constData(), size_t(aText.size())));
    const pugi::xml_node list = document.child("Material").child("SubMaterials");
    const pugi::xml_node bark = list.find_child_by_attribute("Material", "Name", "Bark");
    EXPECT_STREQ(bark.attribute("MtlFlags").value(), "524416");
    EXPECT_STREQ(bark.attribute("GenMask").value(), "2410801000");
    EXPECT_STREQ(bark.attribute("Diffuse").value(), "1,1,1");
    EXPECT_STREQ(bark.attribute("Shininess").value(), "255");
    EXPECT_STREQ(bark.attribute("Shader").value(), "Vegetation");
    EXPECT_STREQ(bark.attribute("StringGenMask").value(), "%LEAVES%DETAIL_BENDING%NORMAL_MAP%TEMP_VEGETATION%VERTCOLORS");
    EXPECT_FALSE(bark.attribute("AlphaTest"));
    const pugi::xml_node barkTextures = bark.child("Textures");
    EXPECT_EQ(std::distance(barkTextures.children().begin(), barkTextures.children().end()), 2);
    EXPECT_STREQ(barkTextures.first_child().attribute("Map").value(), "Diffuse");
    EXPECT_STREQ(barkTextures.first_child().attribute("File").value(), "Objects/Trees/bark_Color.dds");
    EXPECT_STREQ(barkTextures.last_child().attribute("Map").value(), "Bumpmap");
    EXPECT_STREQ(barkTextures.last_child().attribute("File").value(), "Objects/Trees/bark_Normal.v1.dds");
    const pugi::xml_node barkParams = bark.child("PublicParams");
    EXPECT_STREQ(barkParams.attribute("IndirectColor").value(), "0.25,0.25,0.25");
    // Bark's third output is left at its defaults, so the attribute is missing altogether and the
    // multiplier is 0. Leaf's third output has a colour but no texture and gives both values, the
    // multiplier coming from the material's subsurface amount.
    EXPECT_FALSE(barkParams.attribute("TransmittanceColor"));
    EXPECT_STREQ(barkParams.attribute("BackDiffuseMultiplier").value(), "0");
    EXPECT_STREQ(barkParams.attribute("bendDetailFrequency").value(), "7.5");
    EXPECT_STREQ(barkParams.attribute("bendDetailBranchAmplitude").value(), "-0.25");
    EXPECT_STREQ(barkParams.attribute("bendDetailLeafAmplitude").value(), "0.375");

    const pugi::xml_node leaf = list.find_child_by_attribute("Material", "Name", "Leaf");
    EXPECT_STREQ(leaf.attribute("MtlFlags").value(), "524418");
    EXPECT_STREQ(leaf.attribute("AlphaTest").value(), "0.3");
    EXPECT_STREQ(leaf.attribute("Diffuse").value(), "0.5,0.25,1");
    EXPECT_STREQ(leaf.attribute("Shininess").value(), "42");
    EXPECT_FALSE(leaf.child("Textures").first_child());
    EXPECT_STREQ(leaf.child("PublicParams").attribute("TransmittanceColor").value(), "0.125,0.5,0.75");
    EXPECT_STREQ(leaf.child("PublicParams").attribute("BackDiffuseMultiplier").value(), "0.625");

    // A material whose packing failed keeps its place, as with every output disabled.
    const pugi::xml_node broken = list.find_child_by_attribute("Material", "Name", "Broken");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken.child("Textures").first_child());
    EXPECT_STREQ(broken.attribute("Diffuse").value(), "0,0,0");
    EXPECT_STREQ(broken.attribute("Shininess").value(), "0");
    std::vector<std::string> vecOrder;
    for (const pugi::xml_node& material : list.children("Material"))
        vecOrder.push_back(material.attribute("Name").value());
    EXPECT_EQ(vecOrder, (std::vector<std::string>{"Bark", "Leaf", "Broken", "Moss"}));

    const pugi::xml_node moss = list.find_child_by_attribute("Material", "Name", "Moss");
    EXPECT_STREQ(moss.child("Textures").first_child().attribute("Map").value(), "Opacity");
    // Here the third output is a texture, so the colour and the multiplier are neutral ones and
    // the map supplies the detail.
    EXPECT_STREQ(moss.child("PublicParams").attribute("TransmittanceColor").value(), "1,1,1");
    EXPECT_STREQ(moss.child("PublicParams").attribute("BackDiffuseMultiplier").value(), "1");
    EXPECT_STREQ(moss.child("PublicParams").attribute("bendDetailFrequency").value(), "7.5");
    // Moss is sub-material 3 in the chunk, as in the file.
    CCgfFileView view = Read(strPath);
    const std::vector<std::array<int32_t, 4>> vecMossFaces = view.Mesh(4).Faces;
    ASSERT_EQ(vecMossFaces.size(), 1u);
    EXPECT_EQ(vecMossFaces[0][3], 3);

    // Outside any project: no prefix.
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree.cgf")));
    pugi::xml_document plain;
    ASSERT_TRUE(plain.load_file(Path("tree.mtl").c_str()));
    EXPECT_STREQ(plain.child("Material")
                     .child("SubMaterials")
                     .first_child()
                     .child("Textures")
                     .first_child()
                     .attribute("File")
                     .value(),
                 "bark_Color.dds");
}

TEST_F(CgfExporterTest, ProgressRunsThroughPackingThenGeometry)
{
    CTreeGeometryKit kit(CgfSettings(1));
    kit.AddMaterial(0, "Bark");
    kit.AddMaterial(1, "Leaf");
    AddTriangleLevel(kit, "LOD0", 0);
    AddTriangleLevel(kit, "LOD1", 0);
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), Path("tree.cgf")));
    // Each phase reports 0 twice, then its share done. There are two materials and two levels, so
    // both phases pass through 0.5; a different number of either changes the fractions and the
    // length of this list.
    const std::vector<std::pair<std::string, float>> vecExpected = {
        {"Packing textures", 0.0f},   {"Packing textures", 0.0f},   {"Packing textures", 0.5f},
        {"Packing textures", 1.0f},   {"Exporting geometry", 0.0f}, {"Exporting geometry", 0.0f},
        {"Exporting geometry", 0.5f}, {"Exporting geometry", 1.0f}};
    EXPECT_EQ(m_sysApp.GetExportProgress(), vecExpected);
}

// A failed export must leave the folder as it found it. That covers files of an earlier export
// under the same name, so the new ones may only replace them once everything has succeeded.
TEST_F(CgfExporterTest, FailuresLeaveNoFilesOfTheExport)
{
    const auto build = [](CTreeGeometryKit& kit) {
        kit.AddMaterial(0, "Bark");
        AddTriangleLevel(kit, "LOD0", 0);
        AddTriangleLevel(kit, "LOD1", 0);
        kit.Finish();
    };
    // Older files keep their bytes whichever poll notices the cancel.
    m_folder.WriteFile("tree.cgf", "old chunks");
    m_folder.WriteFile("tree.mtl", "old materials");
    // The export has to poll at least four times for this loop to pass, since each round expects a
    // failure. The early and late polls together cover a cancel during both packing and geometry.
    for (int nPoll = 1; nPoll <= 4; ++nPoll)
    {
        SCOPED_TRACE(nPoll);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nPoll);
        CTreeGeometryKit kit(CgfSettings(1));
        build(kit);
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("tree.cgf")));
        EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("tree.cgf")), QByteArray("old chunks"));
        EXPECT_EQ(CTempFolder::ReadFile(m_folder.FilePath("tree.mtl")), QByteArray("old materials"));
        // The exporter object outlives the failed call, so it also has to give up the chunks
        // collected up to the cancel.
        EXPECT_TRUE(Exporter().GetChunkHeaders().empty());
    }
    // Turns the cancel off again. Otherwise the two failures below would return false for the
    // wrong reason.
    m_sysApp.CancelExportFromPoll(0);
    // Only the two old files may remain, so a temporary file left behind by any of the four rounds
    // would be noticed here.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files).size(), 2);

    // An unwritable target: false.
    CTreeGeometryKit kit(CgfSettings(1));
    build(kit);
    // The folder "missing" is never created, so the output cannot be opened there.
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), Path("missing/tree.cgf")));

    // No billboard level could be made: one error line, nothing written.
    CTreeGeometryKit billboard(CgfSettings(2));
    build(billboard);
    // Grouping 2 needs a billboard besides the ordinary levels. The levels themselves are fine,
    // yet the export must fail as a whole rather than write a file without it.
    billboard.Packer().m_bRendersBillboards = false;
    m_sysApp.Clear();
    EXPECT_FALSE(Exporter().Export(&billboard.Geometry(), Path("nobillboard.cgf")));
    EXPECT_NE(m_sysApp.GetPrintedText().find("No billboard level"), std::string::npos);
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("nobillboard.cgf")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("nobillboard.mtl")));
}
} // namespace
