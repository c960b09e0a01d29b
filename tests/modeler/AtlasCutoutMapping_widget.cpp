// How the atlas maker maps a material's cut-out into its atlas cell: the texture coordinate placed by the cell's
// position, size, scale, rotation and the user's move; the OBJ text of one level (scaled positions, mapped
// coordinates, one face per full triangle); and the copy into a library, per level in the model or as one OBJ
// file per level beside the atlas; and the corners of a UV area, the cell's own or where a hand edit moved the
// texture.
#include "SampleTreeShellFixture.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace
{
// A cell at (0.25, 0.5) of size (0.5, 0.25), scaled (2, 0.5), moved by (0.125, 0.0625): the values are binary
// fractions, so an unturned cell maps exactly.
SUnwrapEntry MappingCell(float fRotation)
{
    SUnwrapEntry entry;
    entry.Position[0] = 0.25f;
    entry.Position[1] = 0.5f;
    entry.Size[0] = 0.5f;
    entry.Size[1] = 0.25f;
    entry.Scale[0] = 2.0f;
    entry.Scale[1] = 0.5f;
    entry.Translation[0] = 0.125f;
    entry.Translation[1] = 0.0625f;
    entry.Rotation = fRotation;
    return entry;
}

// The right half of the atlas's lower half: u from 0.5 to 1, v from 0 to 0.5.
SUnwrapEntry HalfCell()
{
    SUnwrapEntry entry;
    entry.Position[0] = 0.5f;
    entry.Size[0] = entry.Size[1] = 0.5f;
    return entry;
}

// One level of three corners with the coordinates (0, 0), (1, 0), (0, 1) and the given indices.
SMeshLod TriangleLod(const std::vector<int32_t>& vecIndices)
{
    SMeshLod lod;
    lod.Vertices.resize(3);
    const float afUv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int v = 0; v < 3; ++v)
    {
        lod.Vertices[v].Position = OxaVec3(float(v + 1), float(v + 2), float(v + 3));
        lod.Vertices[v].Normal = OxaVec3(0.0f, 0.0f, 1.0f);
        lod.Vertices[v].TexCoord = OxaVec2(afUv[v][0], afUv[v][1]);
    }
    lod.Indices = vecIndices;
    return lod;
}

QByteArray ReadCutoutFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AtlasCutoutMappingTest : public CSampleTreeShellTest
{
    protected:
        // A mesh of the tree: level 0 and level 2 hold a triangle, level 1 has no faces.
        int AddMesh(bool bUnitized)
        {
            std::string strName = "card";
            CAssets::SMesh& mesh = TreeAssets().m_asMeshes[static_cast<size_t>(TreeAssets().AddMesh(strName, -1))];
            mesh.Embedded = true;
            mesh.Unitized = bUnitized;
            mesh.Lods[0] = TriangleLod({0, 1, 2});
            mesh.Lods[0].OrigScale = 2.0f;
            mesh.Lods[0].Straighten.Points[0] = OxaVec2(1.0f, 1.0f);
            mesh.Lods[1] = TriangleLod({});
            mesh.Lods[2] = TriangleLod({0, 1, 2});
            mesh.Lods[2].OrigScale = 4.0f;
            const int nId = mesh.ID;
            TreeAssets().RebuildIdMaps();
            return nId;
        }
};
} // namespace

TEST(AtlasCutoutCoordTest, TheCellsPlacementMovesTheTextureCoordinate)
{
    const struct
    {
            float fRotation;
            float u, v;
            float x, y;
    } asCases[] = {
        {0.0f, 1.0f, 0.0f, 1.125f, 0.625f},
        {0.0f, 0.0f, 1.0f, 0.125f, 0.75f},
        {static_cast<float>(M_PI / 2.0), 1.0f, 0.0f, 0.6875f, 1.1875f},
        {static_cast<float>(M_PI / 2.0), 0.0f, 1.0f, 0.5625f, 0.1875f},
    };
    for (const auto& sCase : asCases)
    {
        const OxaVec2 p = CAtlasMakerDialog::CutoutCoord(MappingCell(sCase.fRotation), OxaVec2(sCase.u, sCase.v));
        EXPECT_NEAR(p.x, sCase.x, 1e-6) << sCase.fRotation << " " << sCase.u << " " << sCase.v;
        EXPECT_NEAR(p.y, sCase.y, 1e-6) << sCase.fRotation << " " << sCase.u << " " << sCase.v;
    }
}

TEST(AtlasUvAreaCornersTest, TheCellsCornersOrWhereTheHandEditMovedThem)
{
    SUnwrapEntry entry;
    entry.Position[0] = 0.25f;
    entry.Position[1] = 0.5f;
    entry.Size[0] = 0.5f;
    entry.Size[1] = 0.25f;
    entry.BoxMax[0] = entry.BoxMax[1] = 1.0f;
    const float afCell[8] = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 0.75f, 0.25f, 0.75f};
    float afCorners[8] = {};
    CAtlasMakerDialog::UvAreaCorners(entry, afCorners);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(afCorners[k], afCell[k]) << k;

    entry.Translation[0] = 0.125f;
    entry.Translation[1] = 0.0625f;
    CAtlasMakerDialog::UvAreaCorners(entry, afCorners);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(afCorners[k], afCell[k] + (k % 2 == 0 ? 0.125f : 0.0625f), 1e-6) << k;
}

TEST_F(AtlasCutoutMappingTest, TheObjTextHoldsEveryFullTriangleOfTheLevel)
{
    const struct
    {
            std::vector<int32_t> vecIndices;
            const char* szFaces;
    } asCases[] = {
        {{0, 1, 2}, "f 1/1/1 2/2/2 3/3/3\n"},
        // A ninth index would begin a triangle the level does not hold.
        {{0, 1, 2, 2, 1, 0, 1, 2}, "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 2/2/2 1/1/1\n"},
        {{0, 1}, ""},
    };
    const QByteArray vertices("v 2 4 6\nvn 0 0 1\nvt 0.5 0\n"
                              "v 4 6 8\nvn 0 0 1\nvt 1 0\n"
                              "v 6 8 10\nvn 0 0 1\nvt 0.5 0.5\n");
    const QString strPath = m_folder.FilePath("trees/level.obj");
    for (const auto& sCase : asCases)
    {
        ASSERT_TRUE(
            CAtlasMakerDialog::WriteCutoutObj(strPath.toStdString(), TriangleLod(sCase.vecIndices), 2.0f, HalfCell()));
        EXPECT_EQ(ReadCutoutFile(strPath), vertices + sCase.szFaces) << sCase.vecIndices.size();
    }
}

// In the model: a copy under the name's last component, owned by the atlas material, its faced levels mapped
// into the cell (outline points too) and a level without faces left as it was. Nothing for -1 or an unknown mesh.
TEST_F(AtlasCutoutMappingTest, TheModelsCopyMapsEachFacedLevelIntoTheCell)
{
    const int nMesh = AddMesh(false);
    CAtlasMakerDialog dialog;
    CTreeModel targetModel;
    CAssets& target = targetModel.GetAssets();
    const size_t nBefore = target.m_asMeshes.size();
    EXPECT_EQ(dialog.ExportCutoutMesh(0, -1, HalfCell(), "/x/cut", target, 77), 0);
    EXPECT_EQ(dialog.ExportCutoutMesh(0, nMesh + 5000, HalfCell(), "/x/cut", target, 77), 0);
    EXPECT_EQ(target.m_asMeshes.size(), nBefore);

    const int nCopy =
        dialog.ExportCutoutMesh(0, nMesh, HalfCell(), m_folder.FilePathUtf8("trees/leaf_Cutout1"), target, 77);
    ASSERT_EQ(target.m_asMeshes.size(), nBefore + 1);
    const CAssets::SMesh& copy = target.m_asMeshes.back();
    EXPECT_EQ(nCopy, copy.ID);
    EXPECT_NE(nCopy, 0);
    EXPECT_EQ(copy.Name, "leaf_Cutout1");
    EXPECT_TRUE(copy.Embedded);
    EXPECT_EQ(copy.MaterialID, 77);
    for (const size_t k : {size_t(0), size_t(2)})
    {
        ASSERT_EQ(copy.Lods[k].Vertices.size(), 3u);
        EXPECT_EQ(copy.Lods[k].Vertices[1].TexCoord.x, 1.0f) << k;
        EXPECT_EQ(copy.Lods[k].Vertices[1].TexCoord.y, 0.0f) << k;
        EXPECT_EQ(copy.Lods[k].Vertices[2].TexCoord.x, 0.5f) << k;
        EXPECT_EQ(copy.Lods[k].Vertices[2].TexCoord.y, 0.5f) << k;
    }
    EXPECT_EQ(copy.Lods[0].Straighten.Points[0].x, 1.0f);
    EXPECT_EQ(copy.Lods[0].Straighten.Points[0].y, 0.5f);
    EXPECT_EQ(copy.Lods[1].Straighten.Points[0].x, TreeAssets().FindMesh(nMesh)->Lods[1].Straighten.Points[0].x);
    EXPECT_EQ(copy.Lods[1].Vertices[1].TexCoord.x, 1.0f);
    EXPECT_EQ(copy.Lods[1].Vertices[2].TexCoord.x, 0.0f);
    EXPECT_EQ(copy.Lods[1].Vertices[2].TexCoord.y, 1.0f);
    // The tree's own mesh keeps its coordinates.
    EXPECT_EQ(TreeAssets().FindMesh(nMesh)->Lods[0].Vertices[2].TexCoord.x, 0.0f);
}

// As files: one OBJ per faced level ("_lod<n>" from the second on), scaled by level 0's size, or by each level's
// own when the mesh is unitized.
TEST_F(AtlasCutoutMappingTest, SeparateMeshesWriteOneObjPerFacedLevel)
{
    for (const bool bUnitized : {false, true})
    {
        SCOPED_TRACE(bUnitized ? "unitized" : "level 0's size");
        const int nMesh = AddMesh(bUnitized);
        CAtlasMakerDialog dialog;
        CTreeModel targetModel;
        CAssets& target = targetModel.GetAssets();
        const QString strName = m_folder.FilePath(bUnitized ? "trees/u_Cutout1" : "trees/s_Cutout1");
        EXPECT_NE(dialog.ExportCutoutMesh(1, nMesh, HalfCell(), strName.toStdString(), target, 77), 0);
        EXPECT_TRUE(ReadCutoutFile(strName + ".obj").startsWith("v 2 4 6\n"));
        EXPECT_FALSE(QFileInfo::exists(strName + "_lod2.obj"));
        EXPECT_TRUE(ReadCutoutFile(strName + "_lod3.obj").startsWith(bUnitized ? "v 4 8 12\n" : "v 2 4 6\n"));
        EXPECT_TRUE(ReadCutoutFile(strName + "_lod3.obj").endsWith("f 1/1/1 2/2/2 3/3/3\n"));
    }
}
