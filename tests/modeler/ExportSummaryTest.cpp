// The export summary's text without a display: the batches with their counts, the texture records per material,
// the bones and collision objects, as indented lines.
#include "export_dialog/ExportSummary.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "geometry/TreeGeometry.h"

#include <gtest/gtest.h>

namespace
{
class ExportSummaryTest : public CRecordingSysAppTest
{
    protected:
        ExportSummaryTest() : m_geometry(nullptr, SExportSettings()) {}

        CTreeGeometry m_geometry;
        CTempFolder m_folder;
};

TEST_F(ExportSummaryTest, ListsBatchesTexturesAndCountsAsIndentedLines)
{
    STreeGeometryBatch& lod = m_geometry.RootBatch.AddChild("LOD0", 0);
    STreeGeometryBatch& branches = lod.AddChild("Branches", eTreeGeometryBranches);
    branches.Vertices.resize(1234);
    branches.PolygonCount = 1500;
    branches.DrawCallCount = 2;
    branches.FacesByMaterial[3].resize(1000);
    branches.FacesByMaterial[1].resize(500);
    m_geometry.RootBatch.AddChild("LOD1", 0); // no vertices, no children
    m_geometry.Materials[3].Name = "Bark";
    m_geometry.Materials[3].ID = 3;
    m_geometry.Spines[1].ID = 1;
    m_geometry.Spines[2].ID = 2;
    m_geometry.CollisionObjects.resize(1001);
    const QString strWide = m_folder.WriteFile("bark_wide.png", "x");
    const QString strTall = m_folder.WriteFile("bark_tall.png", "x");
    m_geometry.TextureRecords = {{3, strWide.toStdString(), "wide", 512, 512},
                                 {1, m_folder.FilePathUtf8("gone.png"), "missing", 64, 64},
                                 {3, strTall.toStdString(), "tall", 256, 1024}};

    const QString strFolder = m_folder.Path() + "/100% done";
    const std::string strText = ComposeExportSummary({&m_geometry}, {"tree"}, strFolder, ".obj");
    // Material 1 comes first; its file is gone, so its path line is empty. Material 1 has no table entry.
    const auto Expected = [&](const QString& strFirst, const char* szFirst, const char* szFirstSize,
                              const QString& strSecond, const char* szSecond, const char* szSecondSize) {
        return (strFolder + "/tree.obj\n").toStdString() +
               "{\n"
               "\tGeometry\n"
               "\t{\n"
               "\t\tLOD0\n"
               "\t\t{\n"
               "\t\t\t\n"
               "\t\t\tBranches\n"
               "\t\t\t{\n"
               "\t\t\t\tVertices: 1,234\n"
               "\t\t\t\tPolygons: 1,500\n"
               "\t\t\t\tDraw calls: 2\n"
               "\t\t\t\t\tMaterialID 1 - 500 polygons\n"
               "\t\t\t\t\tMaterialID 3 - 1,000 polygons\n"
               "\t\t\t}\n\n"
               "\t\t}\n\n"
               "\t\tLOD1\n"
               "\t\t{\n"
               "\t\t}\n\n"
               "\t}\n\n"
               "\tMaterials\n"
               "\t{\n"
               "\t\tID 1 - \n"
               "\t\t{\n"
               "\t\t\t\n"
               "\t\t\t\t64x64\n"
               "\t\t\t\tmissing\n"
               "\t\t}\n\n"
               "\t\tID 3 - Bark\n"
               "\t\t{\n"
               "\t\t\t" +
               strFirst.toStdString() + "\n\t\t\t\t" + szFirstSize + "\n\t\t\t\t" + szFirst + "\n\t\t\t" +
               strSecond.toStdString() + "\n\t\t\t\t" + szSecondSize + "\n\t\t\t\t" + szSecond +
               "\n"
               "\t\t}\n\n"
               "\t}\n\n"
               "\tOther\n"
               "\t{\n"
               "\t\tBones: 2\n"
               "\t\tCollision objects: 1,001\n"
               "\t}\n\n"
               "}\n\n";
    };
    // The two records of material 3 cover the same area: either may come first.
    const std::string strWideFirst = Expected(strWide, "wide", "512x512", strTall, "tall", "256x1024");
    const std::string strTallFirst = Expected(strTall, "tall", "256x1024", strWide, "wide", "512x512");
    EXPECT_TRUE(strText == strWideFirst || strText == strTallFirst) << strText;
    EXPECT_EQ(m_geometry.TextureRecords.front().MaterialID, 1); // sorted in place

    // A smaller area of the same material goes first; a batch's depth is left as it was.
    m_geometry.TextureRecords = {{3, strWide.toStdString(), "wide", 512, 512}, {3, strTall.toStdString(), "t", 8, 8}};
    ComposeExportSummary({&m_geometry}, {"tree"}, strFolder, ".obj");
    EXPECT_EQ(m_geometry.TextureRecords.front().Text, "t");
    std::string strBatch;
    int nDepth = 2;
    AppendBatchSummary(lod, strBatch, nDepth);
    EXPECT_EQ(nDepth, 2);
    EXPECT_EQ(strBatch.rfind("\t\tLOD0\n\t\t{\n\t\t\t\n\t\t\tBranches\n", 0), 0u) << strBatch;

    // Two trees: one block each, geometry i under name i.
    CTreeGeometry second(nullptr, SExportSettings());
    second.RootBatch.AddChild("LOD0", 0);
    const std::string strTwo = ComposeExportSummary({&m_geometry, &second}, {"a", "b"}, "/out", ".fbx");
    EXPECT_NE(strTwo.find("\n/out/b.fbx\n{\n\tGeometry\n\t{\n\t\tLOD0\n\t\t{\n\t\t}\n\n\t}\n\n"), std::string::npos)
        << strTwo;
    EXPECT_EQ(strTwo.rfind("/out/a.fbx\n", 0), 0u);
}

TEST_F(ExportSummaryTest, LargeCountsKeepEveryDigit)
{
    m_geometry.CollisionObjects.resize(1000);
    STreeGeometryBatch& lod = m_geometry.RootBatch.AddChild("LOD0", 0);
    lod.Vertices.resize(3);
    lod.PolygonCount = 1000000000;
    lod.DrawCallCount = 1234567890;
    const std::string strText = ComposeExportSummary({&m_geometry}, {"tree"}, "/out", ".obj");
    EXPECT_NE(strText.find("\t\t\tPolygons: 1,000,000,000\n\t\t\tDraw calls: 1,234,567,890\n"), std::string::npos)
        << strText;
    EXPECT_NE(strText.find("\t\tCollision objects: 1,000\n"), std::string::npos);
}
} // namespace
