// The mesh pane's settings as values and its file work without a window: the orientation rows against what the
// reader does with them, the wind and ripple rows, the scale from texture space, the cut-out pivot, the search
// for level files beside a High file, and the level export with its round trip through the reader.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "asset_panes/AssetMeshExport.h"
#include "asset_panes/AssetMeshLevelFiles.h"
#include "asset_panes/AssetMeshSettings.h"
#include "oxacommon/OxaAtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// A vertex of a fixture level.
SMeshVertex Vertex(const OxaVec3& p, const OxaVec3& n, const OxaVec2& t)
{
    SMeshVertex v;
    v.Position = p;
    v.Normal = n;
    v.TexCoord = t;
    return v;
}

// One triangle with the file corners (1, 2, 3), (4, 2, 3), (1, 4, 3) as a gvh file (normals +Z): the second
// corner lies 3 from the first, the third 2.
std::string TriangleGvh()
{
    return "1\n"
           "1 2 3 0 0 1 0 0 0 0 1 1 1\n"
           "4 2 3 0 0 1 1 0 0 0 1 1 1\n"
           "1 4 3 0 0 1 0 1 0 0 1 1 1\n";
}

// Two triangles of a bent card with differing normals, as an OBJ file.
std::string BentCardObj()
{
    return "v 0 0 0\nv 1 0 0.2\nv 1 1 0.5\nv 0 1.5 0.1\n"
           "vn 0 -0.2 1\nvn 0.1 0 1\nvn 0.3 0.2 0.9\nvn -0.2 0.1 1\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 4/4/4 1/1/1\n";
}

class AssetMeshPaneTables : public ::testing::Test
{
    protected:
        std::string Write(const QString& strName, const std::string& strText)
        {
            return m_folder.WriteFile(strName, QByteArray::fromStdString(strText)).toStdString();
        }
        CAssets::SMesh Load(const std::string& strFile, int nOrient, int nFlip, bool bFlipNormals)
        {
            CAssets::SMesh sMesh;
            sMesh.Orient = nOrient;
            sMesh.Flip = nFlip;
            sMesh.FlipNormals = bFlipNormals;
            sMesh.Lods[0].Filename = strFile;
            LoadMeshFile(sMesh, 0);
            return sMesh;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(AssetMeshPaneTables, OrientRowsCarryTheStoredValueAndTheReaderTurnsByThem)
{
    EXPECT_EQ(MeshOrientRow(0), 4);
    EXPECT_STREQ(c_asMeshOrientRows[4].m_szText, "XYZ");
    EXPECT_EQ(MeshOrientRow(7), 1);
    EXPECT_STREQ(c_asMeshOrientRows[1].m_szText, "Y-Up RH");
    for (int nRow = 0; nRow < c_nMeshOrientRows; ++nRow)
        EXPECT_EQ(MeshOrientRow(c_asMeshOrientRows[nRow].m_nOrient), nRow);

    // The file corner (1, 2, 3) after reading, and whether the corner order was reversed.
    struct SCase
    {
            int m_nOrient;
            int m_nFlip;
            bool m_bFlipNormals;
            OxaVec3 m_vecFirst;
            bool m_bReversed;
    };
    const SCase asCases[] = {
        {7, 0, false, {1, -3, 2}, false}, // "Y-Up RH"
        {2, 1, false, {-2, 1, 3}, false}, // "YXZ" with "-X Y Z": two mirrors
        {8, 0, false, {1, 2, -3}, true},  // "Z-Up LH": one mirror
        {8, 0, true, {1, 2, -3}, false},  // with the normals flipped: two
        {6, 0, false, {1, 2, 3}, false},
    };
    const std::string strFile = Write("tri.gvh", TriangleGvh());
    for (const SCase& c : asCases)
    {
        const CAssets::SMesh sMesh = Load(strFile, c.m_nOrient, c.m_nFlip, c.m_bFlipNormals);
        const SMeshLod& lod = sMesh.Lods[0];
        ASSERT_EQ(lod.Indices.size(), 3u) << c.m_nOrient;
        const OxaVec3 p = lod.Vertices[static_cast<size_t>(lod.Indices[0])].Position * lod.OrigScale;
        EXPECT_NEAR(p.x, c.m_vecFirst.x, 1e-5) << c.m_nOrient << " " << c.m_nFlip;
        EXPECT_NEAR(p.y, c.m_vecFirst.y, 1e-5) << c.m_nOrient << " " << c.m_nFlip;
        EXPECT_NEAR(p.z, c.m_vecFirst.z, 1e-5) << c.m_nOrient << " " << c.m_nFlip;
        // A reversal brings the file's third corner second.
        const OxaVec3 q = lod.Vertices[static_cast<size_t>(lod.Indices[1])].Position * lod.OrigScale;
        EXPECT_NEAR((q - p).Length(), c.m_bReversed ? 2.0f : 3.0f, 1e-4) << c.m_nOrient << " " << c.m_bFlipNormals;
    }
}

TEST_F(AssetMeshPaneTables, WindAndRippleRows)
{
    EXPECT_EQ(MeshWindVector(4), OxaVec3(0, -1, 0));
    EXPECT_EQ(MeshWindVector(0), OxaVec3(1, 0, 0));
    EXPECT_EQ(MeshWindVector(2), OxaVec3(0, 0, 1));
    EXPECT_STREQ(c_aszMeshWindItems[MeshWindRow(0.5f, 0.5f, 0.0f)], "+X");
    EXPECT_STREQ(c_aszMeshWindItems[MeshWindRow(0.0f, 0.0f, -0.2f)], "-Z");
    EXPECT_STREQ(c_aszMeshWindItems[MeshWindRow(0.0f, 1.0f, 0.0f)], "+Y");
    EXPECT_STREQ(c_aszMeshWindItems[MeshWindRow(0.0f, -1.0f, 0.0f)], "-Y");
    EXPECT_STREQ(c_aszMeshWindItems[MeshWindRow(-1.0f, 0.0f, 0.0f)], "-X");
    for (int nRow = 0; nRow < 6; ++nRow)
    {
        const OxaVec3 v = MeshWindVector(nRow);
        EXPECT_EQ(MeshWindRow(v.x, v.y, v.z), nRow);
    }

    SMeshInfo sMesh;
    sMesh.RippleDirectionIsNormal = true;
    SetMeshRipple(sMesh, 1);
    EXPECT_FALSE(sMesh.RippleDirectionIsNormal);
    EXPECT_EQ(OxaVec3(sMesh.RippleDirX, sMesh.RippleDirY, sMesh.RippleDirZ), OxaVec3(1, 0, 0));
    EXPECT_EQ(MeshRippleRow(sMesh), 1);
    SetMeshRipple(sMesh, 0);
    EXPECT_TRUE(sMesh.RippleDirectionIsNormal);
    EXPECT_EQ(OxaVec3(sMesh.RippleDirX, sMesh.RippleDirY, sMesh.RippleDirZ), OxaVec3(0, 0, 1));
    EXPECT_EQ(MeshRippleRow(sMesh), 0);
    for (int nRow = 1; nRow < 4; ++nRow)
    {
        SetMeshRipple(sMesh, nRow);
        EXPECT_EQ(MeshRippleRow(sMesh), nRow);
    }
}

TEST_F(AssetMeshPaneTables, ScaleIsTheRootOfTheTextureArea)
{
    for (const float fSide : {1.0f, 0.5f})
    {
        SMeshInfo sMesh;
        SMeshLod& lod = sMesh.Lods[1]; // High is empty: the first level with triangles counts
        const OxaVec3 n(0, 0, 1);
        lod.Vertices = {Vertex({0, 0, 0}, n, {0, 0}), Vertex({1, 0, 0}, n, {fSide, 0}),
                        Vertex({1, 1, 0}, n, {fSide, fSide}), Vertex({0, 1, 0}, n, {0, fSide})};
        lod.Indices = {0, 1, 2, 2, 3, 0};
        float fScale = 7.0f;
        ASSERT_TRUE(ComputeMeshScale(sMesh, fScale));
        EXPECT_NEAR(fScale, fSide, 1e-6);
    }
    SMeshInfo sEmpty;
    float fScale = 7.0f;
    EXPECT_FALSE(ComputeMeshScale(sEmpty, fScale));
    EXPECT_EQ(fScale, 7.0f);
}

TEST_F(AssetMeshPaneTables, CutoutPivotIsThePlanePointNearestTheOrigin)
{
    // In the plane z = 1 the origin projects to (0, 0, 1): the first corner, in the second triangle a point
    // outside it (barycentric 3, -1, -1), in the third, with edges 3 long, the point (0, 1/3, 2/3) of its far
    // edge. The texture coordinates follow the positions' x and y, moved by (0.5, 0.25).
    const OxaVec3 n(0, 0, 1);
    struct SCase
    {
            OxaVec3 m_vecCorner;
            float m_fEdge;
            double m_dAngle;
    };
    for (const SCase& sCase : {SCase{OxaVec3(0, 0, 1), 1.0f, -M_PI / 4.0}, SCase{OxaVec3(1, 1, 1), 1.0f, -M_PI / 4.0},
                               SCase{OxaVec3(-1, -2, 1), 3.0f, -M_PI}})
    {
        SMeshLod lod;
        const OxaVec3& vecCorner = sCase.m_vecCorner;
        const OxaVec3 b = vecCorner + OxaVec3(sCase.m_fEdge, 0, 0);
        const OxaVec3 c = vecCorner + OxaVec3(0, sCase.m_fEdge, 0);
        const OxaVec2 t(0.5f, 0.25f); // the texture square's offset from the positions
        lod.Vertices = {Vertex(vecCorner, n, {vecCorner.x + t.x, vecCorner.y + t.y}),
                        Vertex(b, n, {b.x + t.x, b.y + t.y}), Vertex(c, n, {c.x + t.x, c.y + t.y})};
        lod.Indices = {0, 1, 2};
        OxaVec2 vecPivot;
        float fAngle = 0.0f;
        ASSERT_TRUE(ComputeCutoutPivot(lod, vecPivot, fAngle));
        EXPECT_NEAR(vecPivot.x, 0.5f, 1e-5);
        EXPECT_NEAR(vecPivot.y, 0.25f, 1e-5);
        // The summed vectors to the corners point along (1, 1) (45 degrees) in the unit triangles, along -Y in
        // the large one; less a quarter turn.
        EXPECT_NEAR(fAngle, sCase.m_dAngle, 1e-5);
    }
    SMeshLod lodEmpty;
    OxaVec2 vecPivot;
    float fAngle = 0.0f;
    EXPECT_FALSE(ComputeCutoutPivot(lodEmpty, vecPivot, fAngle));
    // A first triangle naming a vertex the level does not have gives no pivot, whichever corner it is.
    for (const std::vector<int32_t>& vecIndices :
         {std::vector<int32_t>{5, 1, 2}, std::vector<int32_t>{0, 5, 2}, std::vector<int32_t>{0, 1, 5}})
    {
        SMeshLod lodBad;
        lodBad.Vertices = {Vertex({0, 0, 1}, n, {}), Vertex({1, 0, 1}, n, {}), Vertex({0, 1, 1}, n, {})};
        lodBad.Indices = vecIndices;
        EXPECT_FALSE(ComputeCutoutPivot(lodBad, vecPivot, fAngle)) << vecIndices[0] << vecIndices[1];
    }

    // A level of 250 vertices starts with an outline of its first 100 texture coordinates; the other levels take
    // the mean pivot and angle of the levels with triangles.
    CAssets::SMesh sMesh;
    SMeshLod& lod = sMesh.Lods[0];
    for (int i = 0; i < 250; ++i)
        lod.Vertices.push_back(Vertex({float(i), 0, 1}, n, {float(i) * 0.01f, 0.5f}));
    lod.Vertices[1].Position = OxaVec3(0, 1, 1);
    lod.Vertices[0].TexCoord = OxaVec2(0.3f, 0.2f); // the first corner is the plane point nearest the origin
    lod.Indices = {0, 1, 2};
    OxaVec2 vecLevelPivot;
    float fLevelAngle = 0.0f;
    ASSERT_TRUE(ComputeCutoutPivot(lod, vecLevelPivot, fLevelAngle));
    EXPECT_EQ(vecLevelPivot, OxaVec2(0.3f, 0.2f));
    InitCutoutFromMesh(sMesh);
    ASSERT_EQ(lod.Points.size(), 100u);
    EXPECT_EQ(lod.Points[0], OxaVec2(0.3f, 0.2f));
    EXPECT_EQ(lod.Points[99], lod.Vertices[99].TexCoord);
    EXPECT_TRUE(sMesh.Lods[1].Points.empty());
    for (const SMeshLod& level : sMesh.Lods)
    {
        EXPECT_FLOAT_EQ(level.PivotX, 0.3f);
        EXPECT_FLOAT_EQ(level.PivotY, 0.2f);
        EXPECT_FLOAT_EQ(level.Angle, fLevelAngle);
    }
}

TEST_F(AssetMeshPaneTables, LevelFilesBesideTheHighFile)
{
    const QByteArray aEmpty("x");
    for (const char* szName : {"tree_LOD0.obj",   "tree_LOD1.obj",   "tree_LOD1.png", "tree_LOD2.obj", "tree_LOD3.obj",
                               "tree_bark.png",   "leaf.obj",        "leafy_LOD.xml", "leaf_LOD1.fbx", "ab.obj",
                               "abc_lod1.obj",    "xab_lod1.obj",    "rock.obj",      "rocky.obj",     "rock_bark.png",
                               "tr[ee]_LOD0.obj", "tr[ee]_LOD1.obj", "tre_LOD1.obj",  "alodlod1.obj",  "alod.obj"})
        m_folder.WriteFile(szName, aEmpty);
    const QString strFolder = m_folder.Path() + "/";
    struct SCase
    {
            const char* m_szHigh;
            QStringList m_listFound;
    };
    const SCase asCases[] = {
        {"tree_LOD0.obj", {"tree_LOD1.obj", "tree_LOD2.obj"}},
        {"leaf.obj", {"leaf_LOD1.fbx", "leafy_LOD.xml"}},
        {"ab.obj", {"abc_lod1.obj"}},
        {"rock.obj", {}},
        {"tr[ee]_LOD0.obj", {"tr[ee]_LOD1.obj"}},
        // The stem "alod" itself ends in "lod": the file of the stem and the extension alone is a level file.
        {"alodlod1.obj", {"alod.obj"}},
    };
    for (const SCase& c : asCases)
    {
        QStringList listExpected;
        for (const QString& strName : c.m_listFound)
            listExpected.push_back(strFolder + strName);
        EXPECT_EQ(FindMeshLevelFiles(strFolder + c.m_szHigh, 2), listExpected) << c.m_szHigh;
    }
    EXPECT_EQ(MeshLevelFileStem("/m/tree_LOD0.obj"), "tree_");
    EXPECT_EQ(MeshLevelFileStem("C:\\m\\ab.obj"), "ab");
    EXPECT_EQ(MeshLevelFileStem("Fern_lod12.gvh"), "Fern_");
    // Any decimal digit counts, not only '0' to '9'.
    EXPECT_TRUE(IsMeshLevelFile(QString::fromUtf8("leaf_LOD\u0663.obj")));
    EXPECT_TRUE(IsMeshLevelFile("leafy_LOD.xml"));
    EXPECT_FALSE(IsMeshLevelFile("rocky.obj"));
    EXPECT_FALSE(IsMeshLevelFile(".lod")); // the text before the dot is empty
}

TEST_F(AssetMeshPaneTables, ExportTextOfQuadsTrianglesAndGvh)
{
    CAssets::SMesh sMesh;
    sMesh.Name = "card";
    SMeshLod& lod = sMesh.Lods[0];
    const OxaVec3 n(0, 0, 1);
    lod.Vertices = {Vertex({0, 0, 0}, n, {0, 0}), Vertex({0.5f, 0, 0}, n, {1, 0}), Vertex({0.5f, 0.5f, 0}, n, {1, 1}),
                    Vertex({0, 0.5f, 0}, n, {0, 1})};
    lod.OrigScale = 2.0f;
    lod.QuadIndices = {0, 1, 2, 3};
    lod.Indices = {0, 1, 2, 2, 3, 0};
    const std::string strVertices = "v 0 0 0\nvn 0 0 1\nvt 0 0\nv 1 0 0\nvn 0 0 1\nvt 1 0\n"
                                    "v 1 1 0\nvn 0 0 1\nvt 1 1\nv 0 1 0\nvn 0 0 1\nvt 0 1\n";
    EXPECT_EQ(MeshLevelExportText(sMesh, 0, true, false), strVertices + "f 1/1/1 2/2/2 3/3/3 4/4/4\n");
    lod.QuadIndices = {0, 1, 2, 2};
    EXPECT_EQ(MeshLevelExportText(sMesh, 0, true, false), strVertices + "f 1/1/1 2/2/2 3/3/3\n");
    EXPECT_EQ(MeshLevelExportText(sMesh, 0, false, false), strVertices + "f 1/1/1 2/2/2 3/3/3\nf 3/3/3 4/4/4 1/1/1\n");

    EXPECT_TRUE(IsGvhExportTarget("/x/tri.GVH"));
    EXPECT_TRUE(IsGvhExportTarget("tri.gvh"));
    EXPECT_FALSE(IsGvhExportTarget("tri.gvh.obj"));
    EXPECT_FALSE(IsGvhExportTarget("gvh"));
    std::istringstream gvh(MeshLevelExportText(sMesh, 0, false, true));
    std::string strLine;
    std::getline(gvh, strLine);
    EXPECT_EQ(strLine, "2");
    int nLines = 0;
    while (std::getline(gvh, strLine))
    {
        std::istringstream numbers(strLine);
        std::vector<double> vecNumbers;
        for (double d = 0.0; numbers >> d;)
            vecNumbers.push_back(d);
        EXPECT_EQ(vecNumbers.size(), 13u) << strLine;
        ++nLines;
    }
    EXPECT_EQ(nLines, 6);
    EXPECT_EQ(MeshLevelExportText(sMesh, 0, false, true).substr(0, 28), "2\n0 0 0 0 0 1 0 0 0 0 1 1 1\n");

    EXPECT_EQ(MeshExportDefaultName(sMesh, 0), "card.obj");
    sMesh.Lods[1].Filename = "/x/bush_lod1.obj";
    EXPECT_EQ(MeshExportDefaultName(sMesh, 1), "/x/bush_lod1.obj");
}

TEST_F(AssetMeshPaneTables, ExportScaleFollowsTheUnitizedFlag)
{
    CAssets::SMesh sMesh;
    sMesh.Lods[0].OrigScale = 4.0f;
    SMeshLod& lod = sMesh.Lods[2];
    lod.OrigScale = 2.5f;
    const OxaVec3 n(0, 0, 1);
    lod.Vertices = {Vertex({1, 0, 0}, n, {0, 0}), Vertex({0, 1, 0}, n, {1, 0}), Vertex({0, 0, 1}, n, {1, 1})};
    lod.Indices = {0, 1, 2};
    sMesh.Unitized = true;
    EXPECT_EQ(MeshLevelExportText(sMesh, 2, false, false).substr(0, 10), "v 2.5 0 0\n");
    sMesh.Unitized = false;
    EXPECT_EQ(MeshLevelExportText(sMesh, 2, false, false).substr(0, 8), "v 4 0 0\n");
}

TEST_F(AssetMeshPaneTables, UnwritableTargetChangesNothing)
{
    CAssets::SMesh sMesh;
    const OxaVec3 n(0, 0, 1);
    sMesh.Lods[0].Vertices = {Vertex({1, 0, 0}, n, {0, 0}), Vertex({0, 1, 0}, n, {1, 0}), Vertex({0, 0, 1}, n, {})};
    sMesh.Lods[0].Indices = {0, 1, 2};
    const std::string strMissing = m_folder.FilePathUtf8("no/such/folder/x.obj");
    EXPECT_FALSE(WriteMeshLevelFile(sMesh, 0, false, strMissing));
    // A level the mesh does not have writes nothing.
    for (const int nLod : {-1, 3})
    {
        const std::string strTarget = m_folder.FilePathUtf8("level.obj");
        EXPECT_FALSE(WriteMeshLevelFile(sMesh, nLod, false, strTarget)) << nLod;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strTarget))) << nLod;
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strMissing)));
    // A write that fails part-way leaves an existing file with its bytes (no truncated file).
    const QString strKept = m_folder.WriteFile("kept.obj", "old");
    const OxaWriteBlockHook pfnPrevious = OxaSetWriteBlockHook([](size_t) { return false; });
    EXPECT_FALSE(WriteMeshLevelFile(sMesh, 0, false, strKept.toStdString()));
    OxaSetWriteBlockHook(pfnPrevious);
    EXPECT_EQ(CTempFolder::ReadFile(strKept), "old");
    EXPECT_EQ(CTempFolder::FilesBelow(m_folder.Path()), QStringList{"kept.obj"});
}

// Export then read back, for every orientation, flip and normal flip: the level's positions and normals come back
// per corner (the file is written in its own frame, so the settings applied on reading do not turn it twice).
TEST_F(AssetMeshPaneTables, ExportedLevelReadsBackAsItWasForEverySetting)
{
    const std::string strSource = Write("card.obj", BentCardObj());
    int nChecked = 0;
    for (int nOrient = 0; nOrient < 10; ++nOrient)
        for (int nFlip = 0; nFlip < 8; ++nFlip)
            for (const bool bFlipNormals : {false, true})
            {
                const CAssets::SMesh sMesh = Load(strSource, nOrient, nFlip, bFlipNormals);
                const SMeshLod& lod = sMesh.Lods[0];
                ASSERT_EQ(lod.Indices.size(), 6u);
                for (const char* szName : {"back.obj", "back.gvh"})
                {
                    const std::string strTarget = m_folder.FilePathUtf8(szName);
                    ASSERT_TRUE(WriteMeshLevelFile(sMesh, 0, false, strTarget));
                    // The corner at the origin and the normals' zero parts, turned by a negative axis, are
                    // written "0", never "-0".
                    QFile file(QString::fromStdString(strTarget));
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    const QString strText = QString::fromUtf8(file.readAll());
                    EXPECT_FALSE(strText.contains(QRegularExpression("(^|\\s)-0(\\s|$)")))
                        << nOrient << " " << nFlip << " " << bFlipNormals << " " << szName;
                    const CAssets::SMesh sBack = Load(strTarget, nOrient, nFlip, bFlipNormals);
                    const SMeshLod& back = sBack.Lods[0];
                    ASSERT_EQ(back.Indices.size(), lod.Indices.size()) << nOrient << " " << nFlip << szName;
                    EXPECT_NEAR(back.OrigScale, lod.OrigScale, 1e-4);
                    for (size_t i = 0; i < lod.Indices.size(); ++i)
                    {
                        const SMeshVertex& a = lod.Vertices[static_cast<size_t>(lod.Indices[i])];
                        const SMeshVertex& b = back.Vertices[static_cast<size_t>(back.Indices[i])];
                        EXPECT_LT((a.Position - b.Position).Length(), 1e-4f)
                            << nOrient << " " << nFlip << " " << bFlipNormals << " " << szName << " corner " << i;
                        EXPECT_LT((a.Normal - b.Normal).Length(), 1e-4f)
                            << nOrient << " " << nFlip << " " << bFlipNormals << " " << szName << " corner " << i;
                    }
                    ++nChecked;
                }
            }
    EXPECT_EQ(nChecked, 320);
}
