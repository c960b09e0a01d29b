// The OBJ exporter: the .obj text with its running numbering, the material library, export space and number
// formatting, side-file names, failures and cancellation, and a check of the files by an external reader.
#include "AssimpRunner.h"
#include "DecimalCommaLocale.h"
#include "RecordingSysApp.h"
#include "ScopedThreadCount.h"
#include "TempFolder.h"
#include "TestData.h"
#include "TreeGeometryKit.h"
#include "geoexport/ExportFileNames.h"
#include "geoexport/ExportTextWriter.h"
#include "geoexport/TreeGeometryExporter.h"
#include "oxacommon/OxaAtomicFile.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <omp.h>
#include <string>
#include <vector>

namespace
{
class ObjExporterTest : public CRecordingSysAppTest
{
    protected:
        static CTreeGeometryExporter& Exporter() { return *CTreeGeometryExporter::FindExporter("tree.obj"); }

        static std::string ReadText(const std::string& strPath)
        {
            return CTempFolder::ReadFile(QString::fromStdString(strPath)).toStdString();
        }

        CTempFolder m_folder;
};

// Below an empty level batch: "Branches" (a quad on "Bark") with the child "Leaves" (six points, one
// triangle on "Leaf").
void BuildObjKitTree(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaf");
    kit.SetMapImage(1, eChannelColor, "textures/bark.png");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    STreeGeometryBatch& branches = kit.AddBatch("Branches", &lod);
    const OxaVec2 aUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const OxaVec3 aCorner[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i)
        kit.AddVertex(branches, aCorner[i], {0, 0, 1}, aUv[i]);
    kit.AddFace(branches, 1, {0, 1, 2, 3});
    STreeGeometryBatch& leaves = kit.AddBatch("Leaves", &branches);
    for (int i = 0; i < 6; ++i)
        kit.AddVertex(leaves, {0.25f * float(i), 0.5f, 1.0f}, {0, 1, 0}, {0.5f, 0.125f * float(i)});
    kit.AddFace(leaves, 2, {0, 1, 2});
    kit.Finish();
}

TEST_F(ObjExporterTest, WritesTheBatchTreeWithOneRunningNumbering)
{
    for (const int nThreads : {1, 4})
    {
        SCOPED_TRACE(nThreads);
        CScopedThreadCount threads(nThreads);
        m_sysApp.Clear();
        CTreeGeometryKit kit;
        BuildObjKitTree(kit);
        const std::string strPath = m_folder.FilePathUtf8("tree.obj");
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), strPath));

        EXPECT_EQ(ReadText(strPath), ReadTestData("geoexport/kit_tree.obj").toStdString());
        EXPECT_TRUE(QFile::exists(m_folder.FilePath("tree.gvmat")));
        EXPECT_TRUE(QFile::exists(m_folder.FilePath("tree.mtl")));
        // The start, then one report per batch, the empty root and level batches included.
        const std::vector<std::pair<std::string, float>> vecExpected = {{"Exporting geometry", 0.0f},
                                                                        {"Exporting geometry", 0.0f},
                                                                        {"Exporting geometry", 0.25f},
                                                                        {"Exporting geometry", 0.5f},
                                                                        {"Exporting geometry", 0.75f}};
        EXPECT_EQ(m_sysApp.GetExportProgress(), vecExpected);
    }
}

TEST_F(ObjExporterTest, MaterialLibraryListsTheMapsOfEachMaterialByExportName)
{
    CTreeGeometryKit kit;
    kit.AddMaterial(2, "Leaf").Maps[eChannelGloss].ColorX = 0.0f;
    kit.AddMaterial(1, "Bark").Maps[eChannelGloss].ColorX = 0.0f;
    kit.SetMapImage(1, eChannelColor, "textures/bark.png");
    kit.SetMapImage(2, eChannelColor, "leaf.png");
    kit.SetMapImage(2, eChannelOpacity, "leaf_mask.png");
    kit.SetMapImage(2, eChannelNormal, "maps/leaf_n.png");
    kit.Geometry().Materials[2].Maps[eChannelNormal].Generate.Type = 1; // a generated map has no file
    kit.SetMapImage(2, eChannelGloss, "gloss.png");                       // not a channel of the library
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    EXPECT_EQ(ReadText(m_folder.FilePathUtf8("tree.mtl")),
              "# Wavefront Object Material File\n# Generated using Grovanith tools\n\n"
              "newmtl Bark\nmap_Kd bark.png\nNs 1\nillum 2\n\n\n"
              "newmtl Leaf\nmap_Kd leaf.png\nmap_d leaf_mask.png\nNs 1\nillum 2\n\n\n");

    kit.Geometry().Materials[2].Maps[eChannelNormal].Generate.Type = 0;
    kit.SetMapImage(2, eChannelNormal, "maps/leaf_n.png"); // the side file switched the generated map off
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    EXPECT_NE(ReadText(m_folder.FilePathUtf8("tree.mtl")).find("map_bump leaf_n.png\nbump leaf_n.png -bm 1\nNs 1\n"),
              std::string::npos);
}

TEST_F(ObjExporterTest, ShininessFollowsTheGlossWithinOneTo128)
{
    CTreeGeometryKit kit;
    const std::pair<float, const char*> aCases[] = {{0.0f, "Ns 1\n"}, {0.1f, "Ns 60.1111\n"},
                                                    {0.5f, "Ns 128\n"}, {1.0f, "Ns 128\n"}};
    std::string strExpected;
    for (int i = 0; i < 4; ++i)
    {
        const std::string strName = "gloss" + std::to_string(i);
        kit.AddMaterial(i, strName).Maps[eChannelGloss].ColorX = aCases[i].first;
        strExpected += "newmtl " + strName + "\n" + aCases[i].second + "illum 2\n\n\n";
    }
    kit.Finish();
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    EXPECT_NE(ReadText(m_folder.FilePathUtf8("tree.mtl")).find(strExpected), std::string::npos);
}

TEST_F(ObjExporterTest, PointsAndNormalsGoIntoExportSpace)
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.TransformScale = 2.0f;
    sSettings.TransformSwapYZ = true;
    CTreeGeometryKit kit(sSettings);
    STreeGeometryBatch& batch = kit.AddBatch("Meshes");
    kit.AddVertex(batch, {1, 2, 3}, {0, 0, 1}, {0.25f, 0.75f});
    kit.AddVertex(batch, {0, 0, 0}, {0, 0, 0});
    kit.AddVertex(batch, {1, 0, 0});
    kit.AddFace(batch, 7, {0, 1, 2}); // no material under 7
    kit.Finish();
    // The written point is the anchor plus the offset: (1, 2, 3) again.
    STreeGeometryVertex& sFirst = batch.Vertices[0];
    for (int i = 0; i < 3; ++i)
    {
        sFirst.Anchor[i] = 0.5f;
        sFirst.Offset[i] = float(i) + 0.5f;
    }
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    const std::string strText = ReadText(m_folder.FilePathUtf8("tree.obj"));
    EXPECT_NE(strText.find("v 2 6 4\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("vn 0 1 0\nvt 0.25 0.75\nvn 0 0 0\n"), std::string::npos) << strText;
    EXPECT_NE(strText.find("usemtl \ns 1\n\nf 1/1/1 2/2/2 3/3/3 \n"), std::string::npos) << strText;
}

const float c_afExportNumberCases[] = {0.1f,  1e-05f, 123456.0f, 1234567.0f, -0.0f, 3.4e38f,
                                       1e-45f, 1.17549e-38f, -2.5f, 60.11111f, 0.0f, 1.0f / 3.0f};

std::string FormatExportNumber(float f)
{
    char aText[32];
    return std::string(aText, FormatExportFloat(aText, aText + sizeof(aText), f));
}

std::string PrintfExportNumber(float f)
{
    char aText[64];
    std::snprintf(aText, sizeof(aText), "%g", double(f));
    return aText;
}

TEST(ExportTextNumbers, FloatsReadAsPrintfGeneral)
{
    for (float f : c_afExportNumberCases)
        EXPECT_EQ(FormatExportNumber(f), PrintfExportNumber(f));
    EXPECT_EQ(FormatExportNumber(1234567.0f), "1.23457e+06");
}

TEST(ExportTextNumbers, FloatsIgnoreADecimalCommaLocale)
{
    std::vector<std::string> vecPrintf;
    for (float f : c_afExportNumberCases)
        vecPrintf.push_back(PrintfExportNumber(f)); // in the C locale the tests run in
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        GTEST_SKIP() << "no locale with a decimal comma is installed or could be generated";
    ASSERT_EQ(PrintfExportNumber(0.5f), "0,5"); // the locale is in force
    for (size_t i = 0; i < std::size(c_afExportNumberCases); ++i)
        EXPECT_EQ(FormatExportNumber(c_afExportNumberCases[i]), vecPrintf[i]);
}

TEST(ExportFileNames, StemBaseNameAndFolder)
{
    struct SCase
    {
            const char* szName;
            const char* szStem;
            const char* szBase;
            const char* szFolder;
    };
    const SCase aCases[] = {{"tree", "tree", "tree", ""},
                            {"out/tree.obj", "out/tree", "tree.obj", "out/"},
                            {"C:\\out dir\\my tree.obj", "C:\\out dir\\my tree", "my tree.obj", "C:\\out dir\\"},
                            {"/a.b/tree", "/a", "tree", "/a.b/"},
                            {"tree.", "tree", "tree.", ""}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(GetExportFileStem(c.szName), c.szStem);
        EXPECT_EQ(GetExportBaseName(c.szName), c.szBase);
        EXPECT_EQ(GetExportFolder(c.szName), c.szFolder);
    }
}

TEST_F(ObjExporterTest, SideFilesAreNamedAfterTheFileAndWrittenWithoutItsFolder)
{
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("out"));
    struct SCase
    {
            const char* szFile;
            const char* szSideFile;
            const char* szLibrary;
    };
    const SCase aCases[] = {{"tree", "tree.gvmat", "tree.mtl"}, {"out/tree.obj", "out/tree.gvmat", "out/tree.mtl"}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szFile);
        CTreeGeometryKit kit;
        BuildObjKitTree(kit);
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8(c.szFile)));
        EXPECT_TRUE(QFile::exists(m_folder.FilePath(c.szSideFile)));
        EXPECT_TRUE(QFile::exists(m_folder.FilePath(c.szLibrary)));
        EXPECT_NE(ReadText(m_folder.FilePathUtf8(c.szFile)).find("\nmtllib tree.mtl\n\n"), std::string::npos);
    }
}

TEST_F(ObjExporterTest, MissingFolderFailsAtTheSideFileAndWritesNothing)
{
    CTreeGeometryKit kit;
    BuildObjKitTree(kit);
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("missing/tree.obj")));
    EXPECT_TRUE(QDir(m_folder.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>Could not write [" + m_folder.FilePathUtf8("missing/tree.gvmat")),
              std::string::npos);

    // No geometry at all fails the same way, naming the file.
    m_sysApp.Clear();
    EXPECT_FALSE(Exporter().Export(nullptr, m_folder.FilePathUtf8("tree.obj")));
    EXPECT_TRUE(QDir(m_folder.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error>Could not write [" + m_folder.FilePathUtf8("tree.obj")),
              std::string::npos);
}

TEST_F(ObjExporterTest, CancellingStopsTheExportAndLeavesNoObjFile)
{
    // Polls: one per material (two) and one after the library, then one per batch and one per face.
    for (int nPoll : {1, 3, 4, 7, 9})
    {
        SCOPED_TRACE(nPoll);
        CTreeGeometryKit kit;
        BuildObjKitTree(kit);
        m_sysApp.CancelExportFromPoll(nPoll);
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
        EXPECT_FALSE(QFile::exists(m_folder.FilePath("tree.obj")));
        // The side files written before the cancel stay; a library cancelled while it is written never appears.
        EXPECT_TRUE(QFile::exists(m_folder.FilePath("tree.gvmat")));
        EXPECT_EQ(QFile::exists(m_folder.FilePath("tree.mtl")), nPoll > 1);
        EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), nPoll > 1 ? 2 : 1);
        QFile::remove(m_folder.FilePath("tree.mtl"));
    }
}

// A batch of many lines goes through the parallel formatting in groups: the file is the same on one and on four
// threads, and a cancel in the middle of its faces stops the export.
TEST_F(ObjExporterTest, ManyLinesAreTheSameOnOneAndFourThreadsAndACancelAmongThemStops)
{
    // Its points and its normals 17 runs of lines each: on two threads groups of 8, 8 and 1 run, on four of 16
    // and 1 (a last group of one run is written too).
    constexpr int c_nVertices = 34000;
    auto build = [](CTreeGeometryKit& kit) {
        kit.AddMaterial(1, "Bark");
        STreeGeometryBatch& lod = kit.AddBatch("LOD0");
        STreeGeometryBatch& branches = kit.AddBatch("Branches", &lod);
        for (int i = 0; i < c_nVertices; ++i)
            kit.AddVertex(branches, {float(i % 173), float(i / 173), 0.5f * float(i % 7)}, {0, 0, 1},
                          {float(i % 11) / 11.0f, float(i % 13) / 13.0f});
        for (int i = 0; i + 2 < c_nVertices; i += 3)
            kit.AddFace(branches, 1, {i, i + 1, i + 2});
        kit.Finish();
    };
    const int nPrevious = omp_get_max_threads();
    std::vector<std::string> vecTexts;
    std::vector<int> vecPolls;
    for (const int nThreads : {1, 2, 4})
    {
        omp_set_num_threads(nThreads);
        CTreeGeometryKit kit;
        build(kit);
        m_sysApp.Clear();
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
        vecTexts.push_back(ReadText(m_folder.FilePathUtf8("tree.obj")));
        vecPolls.push_back(m_sysApp.GetExportCancelPolls());
    }
    // Compared as a whole: a failure message listing the differences of two texts this long would not fit in memory.
    for (size_t n = 1; n < vecTexts.size(); ++n)
        EXPECT_TRUE(vecTexts[0] == vecTexts[n]) << vecTexts[0].size() << " and " << vecTexts[n].size() << " bytes";
    // One poll per face, besides the material's, the library's and one per batch (the root, the level, the part).
    for (const int nPolls : vecPolls)
        EXPECT_EQ(nPolls, c_nVertices / 3 + 5);
    size_t nVertexLines = 0;
    size_t nFaceLines = 0;
    for (size_t nAt = 0; nAt < vecTexts[0].size();)
    {
        const size_t nEnd = std::min(vecTexts[0].find('\n', nAt), vecTexts[0].size());
        nVertexLines += vecTexts[0].compare(nAt, 2, "v ") == 0 ? 1 : 0;
        nFaceLines += vecTexts[0].compare(nAt, 2, "f ") == 0 ? 1 : 0;
        nAt = nEnd + 1;
    }
    EXPECT_EQ(nVertexLines, size_t(c_nVertices));
    EXPECT_EQ(nFaceLines, size_t(c_nVertices / 3));

    omp_set_num_threads(4);
    std::filesystem::remove(m_folder.FilePathUtf8("tree.obj"));
    CTreeGeometryKit kit;
    build(kit);
    m_sysApp.CancelExportFromPoll(5000); // among the faces
    EXPECT_FALSE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    EXPECT_FALSE(QFile::exists(m_folder.FilePath("tree.obj")));
    omp_set_num_threads(nPrevious);
}

// Many batches of a few lines each, under two materials, some nested, some empty and some without faces, around
// one batch of many lines: the small ones are formatted whole, many at once, the large one in runs.
void BuildManyBatchTree(CTreeGeometryKit& kit)
{
    kit.AddMaterial(1, "Bark");
    kit.AddMaterial(2, "Leaf");
    STreeGeometryBatch& lod = kit.AddBatch("LOD0");
    STreeGeometryBatch* pParent = &lod;
    for (int b = 0; b < 900; ++b)
    {
        // Every seventh batch is a group without vertices; every fifth nests in the batch before.
        STreeGeometryBatch& batch = kit.AddBatch("Part" + std::to_string(b), b % 5 == 4 ? pParent : &lod);
        pParent = &batch;
        if (b % 7 == 6)
            continue;
        const int nVertices = b == 450 ? 6000 : 3 + b % 6;
        for (int i = 0; i < nVertices; ++i)
            kit.AddVertex(batch, {float(b) + 0.5f * float(i), float(i % 4), 0.25f * float(b % 3)}, {0, 0, 1},
                          {float(i % 5) / 5.0f, float(b % 9) / 9.0f});
        // Every eleventh keeps its points but has no faces: it is written all the same.
        if (b % 11 == 3)
            continue;
        for (int i = 1; i + 1 < nVertices; ++i)
            kit.AddFace(batch, (b + i) % 3 == 0 ? 2 : 1, {0, i, i + 1});
    }
    kit.Finish();
}

// Side by side or not, the batches come out in their order with one running numbering: each group's faces name
// its own points and normals only. Polls and progress reports are the same on one and four threads, and a
// cancel among the small batches stops the export.
TEST_F(ObjExporterTest, ManyBatchesAreTheSameOnOneAndFourThreadsInTheirOrder)
{
    std::vector<std::string> vecTexts;
    std::vector<std::vector<std::pair<std::string, float>>> vecProgress;
    std::vector<int> vecPolls;
    for (const int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        CTreeGeometryKit kit;
        BuildManyBatchTree(kit);
        m_sysApp.Clear();
        ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
        vecTexts.push_back(ReadText(m_folder.FilePathUtf8("tree.obj")));
        vecProgress.push_back(m_sysApp.GetExportProgress());
        vecPolls.push_back(m_sysApp.GetExportCancelPolls());
    }
    EXPECT_TRUE(vecTexts[0] == vecTexts[1]) << vecTexts[0].size() << " and " << vecTexts[1].size() << " bytes";
    EXPECT_EQ(vecProgress[0], vecProgress[1]);
    EXPECT_EQ(vecPolls[0], vecPolls[1]);
    // The start and one report per batch: the root, the level and the 900 parts.
    EXPECT_EQ(vecProgress[0].size(), size_t(1 + 902));

    // The groups in the order the batches were made (parents before children), each face within its group.
    const std::string& strText = vecTexts[0];
    std::vector<std::string> vecGroups;
    int64_t nPoints = 0;
    int64_t nNormals = 0;
    int64_t nGroupPoints = 0; // the points before the current group's
    int64_t nGroupNormals = 0;
    int64_t nLastPoints = 0; // the points when the group before began
    int64_t nLastNormals = 0;
    size_t nBadFaces = 0;
    size_t nFaces = 0;
    for (size_t nAt = 0; nAt < strText.size();)
    {
        const size_t nEnd = std::min(strText.find('\n', nAt), strText.size());
        const std::string strLine = strText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        if (strLine.rfind("v ", 0) == 0)
            ++nPoints;
        else if (strLine.rfind("vn ", 0) == 0)
            ++nNormals;
        else if (strLine.rfind("g ", 0) == 0)
        {
            vecGroups.push_back(strLine.substr(2, strLine.size() - 4));
            nGroupPoints = nLastPoints;
            nGroupNormals = nLastNormals;
            nLastPoints = nPoints;
            nLastNormals = nNormals;
        }
        else if (strLine.rfind("f ", 0) == 0)
        {
            ++nFaces;
            long long nPoint = 0;
            long long nNormal = 0;
            long long nTexcoord = 0;
            for (size_t nCorner = 2; nCorner < strLine.size(); nCorner = strLine.find(' ', nCorner) + 1)
            {
                if (std::sscanf(strLine.c_str() + nCorner, "%lld/%lld/%lld", &nPoint, &nTexcoord, &nNormal) != 3)
                    break;
                nBadFaces += (nPoint <= nGroupPoints || nPoint > nLastPoints || nNormal <= nGroupNormals ||
                              nNormal > nLastNormals || nTexcoord != nNormal)
                                 ? 1
                                 : 0;
            }
        }
    }
    std::vector<std::string> vecExpected;
    for (int b = 0; b < 900; ++b)
        if (b % 7 != 6)
            vecExpected.push_back("Part" + std::to_string(b));
    // Children follow their parent: batch b nests in b - 1 when b % 5 == 4, which is where it was made anyway.
    EXPECT_EQ(vecGroups, vecExpected);
    EXPECT_EQ(nBadFaces, 0u);
    EXPECT_GT(nFaces, 6000u);

    for (const int nPoll : {600, 4000})
    {
        SCOPED_TRACE(nPoll);
        CScopedThreadCount threads(4);
        std::filesystem::remove(m_folder.FilePathUtf8("tree.obj"));
        CTreeGeometryKit kit;
        BuildManyBatchTree(kit);
        m_sysApp.Clear();
        m_sysApp.CancelExportFromPoll(nPoll);
        EXPECT_FALSE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
        EXPECT_FALSE(QFile::exists(m_folder.FilePath("tree.obj")));
        // No poll after the one that cancelled.
        EXPECT_EQ(m_sysApp.GetExportCancelPolls(), nPoll);
    }
}

namespace
{
int g_nObjBlocksAllowed = 0;
// Fails every write after the first g_nObjBlocksAllowed blocks.
bool AllowObjBlocks(size_t /*nBytesWritten*/)
{
    return g_nObjBlocksAllowed-- > 0;
}
} // namespace

TEST_F(ObjExporterTest, AFailedWriteIsReportedAndLeavesTheFilesBefore)
{
    // The side file, the material library and the OBJ text are one block each here, written in that order.
    for (const auto& [szFailed, nAllowed] : {std::pair{"tree.mtl", 1}, std::pair{"tree.obj", 2}})
    {
        SCOPED_TRACE(szFailed);
        CTempFolder folder;
        folder.WriteFile("tree.obj", "old obj\n");
        folder.WriteFile("tree.mtl", "old mtl\n");
        CTreeGeometryKit kit;
        BuildObjKitTree(kit);
        m_sysApp.Clear();
        g_nObjBlocksAllowed = nAllowed;
        const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook(&AllowObjBlocks);
        const bool bExported = Exporter().Export(&kit.Geometry(), folder.FilePathUtf8("tree.obj"));
        OxaSetWriteBlockHook(pfnPrevious);
        EXPECT_FALSE(bExported);
        EXPECT_NE(m_sysApp.GetPrintedText().find("<error>Could not write [" + folder.FilePathUtf8(szFailed) + "]."),
                  std::string::npos)
            << m_sysApp.GetPrintedText();
        // The file that failed keeps its old bytes; what was written before it is whole; no temporary is left.
        EXPECT_EQ(CTempFolder::ReadFile(folder.FilePath("tree.obj")), "old obj\n");
        const QByteArray aLibrary = CTempFolder::ReadFile(folder.FilePath("tree.mtl"));
        if (std::string(szFailed) == "tree.mtl")
        {
            EXPECT_EQ(aLibrary, "old mtl\n");
        }
        else
        {
            EXPECT_TRUE(aLibrary.startsWith("# Wavefront Object Material File\n")) << aLibrary.toStdString();
        }
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"tree.gvmat", "tree.mtl", "tree.obj"}));
    }
}

TEST_F(ObjExporterTest, AnExternalReaderReadsTheFiles)
{
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: the external check is skipped";

    CTreeGeometryKit kit;
    BuildObjKitTree(kit);
    ASSERT_TRUE(Exporter().Export(&kit.Geometry(), m_folder.FilePathUtf8("tree.obj")));
    SAssimpReport sReport = ReadWithAssimp(strAssimp, m_folder.FilePath("tree.obj"));
    EXPECT_EQ(sReport.nMeshes, 2) << sReport.strText;
    EXPECT_EQ(sReport.nVertices, 7);
    EXPECT_EQ(sReport.nFaces, 2);
    EXPECT_NE(sReport.strText.find("Texture Refs:\n    'bark.png'"), std::string::npos) << sReport.strText;

    // A larger tree: a ring of quads on two materials and a batch of triangles, with shared points.
    CTreeGeometryKit large;
    large.AddMaterial(1, "Bark");
    large.AddMaterial(-1, "Default");
    large.AddMaterial(42, "Moss");
    STreeGeometryBatch& lod = large.AddBatch("LOD0");
    STreeGeometryBatch& branches = large.AddBatch("Branches", &lod);
    const int nSides = 10;
    const int nRings = 6;
    for (int nRing = 0; nRing < nRings; ++nRing)
        for (int nSide = 0; nSide < nSides; ++nSide)
        {
            const float fAngle = 6.2831853f * float(nSide) / float(nSides);
            large.AddVertex(branches, {std::cos(fAngle), std::sin(fAngle), float(nRing)},
                            {std::cos(fAngle), std::sin(fAngle), 0}, {float(nSide) / nSides, float(nRing)});
        }
    int nCorners = 0;
    for (int nRing = 0; nRing + 1 < nRings; ++nRing)
        for (int nSide = 0; nSide < nSides; ++nSide)
        {
            const int a = nRing * nSides + nSide;
            const int b = nRing * nSides + (nSide + 1) % nSides;
            large.AddFace(branches, nRing < 3 ? 1 : 42, {a, b, b + nSides, a + nSides});
            nCorners += 4;
        }
    STreeGeometryBatch& leaves = large.AddBatch("Leaves", &lod);
    for (int nLeaf = 0; nLeaf < 20; ++nLeaf)
    {
        const float z = float(nLeaf) * 0.3f;
        const int32_t nFirstPoint = int32_t(leaves.PointIndices.size());
        const int v0 = large.AddVertex(leaves, {0, 0, z});
        large.AddVertex(leaves, {1, 0, z});
        large.AddVertex(leaves, {1, 1, z});
        large.AddVertex(leaves, {0, 0, z}, {0, 0, -1}, {0, 0}, nFirstPoint); // the back of the first corner
        large.AddFace(leaves, -1, {v0, v0 + 1, v0 + 2});
        large.AddFace(leaves, -1, {v0 + 3, v0 + 2, v0 + 1});
        nCorners += 6;
    }
    large.Finish();
    ASSERT_TRUE(Exporter().Export(&large.Geometry(), m_folder.FilePathUtf8("large.obj")));
    sReport = ReadWithAssimp(strAssimp, m_folder.FilePath("large.obj"));
    // One mesh per group and material with faces: Bark and the unnamed 42 in Branches, Default in Leaves.
    EXPECT_EQ(sReport.nMeshes, 3) << sReport.strText;
    EXPECT_EQ(sReport.nVertices, nCorners);
    EXPECT_EQ(sReport.nFaces, (nRings - 1) * nSides + 40);
}
} // namespace
