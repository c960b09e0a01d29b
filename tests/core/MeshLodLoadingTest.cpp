// Loading mesh levels from their files: the dispatch and its failures, orientation and winding, face repair,
// scaling between the levels, quads, the UV check on reloads, embedded levels and the faults of bad input.
#include "RayTracingSysApp.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "assets/MeshFacePasses.h"
#include "assets/MeshRecords.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// A gvh text file of the triangles: one line of position, normal and texture coordinate per corner.
struct SLoadingCorner
{
        OxaVec3 p;
        OxaVec3 n{0.0f, 0.0f, 1.0f};
        OxaVec2 t;
};
std::string LoadingGvh(const std::vector<SLoadingCorner>& vecCorners)
{
    std::string strText = std::to_string(vecCorners.size() / 3) + "\n";
    for (const SLoadingCorner& c : vecCorners)
    {
        for (float f : {c.p.x, c.p.y, c.p.z, c.n.x, c.n.y, c.n.z, c.t.x, c.t.y})
            strText += std::to_string(f) + " ";
        strText += "\n";
    }
    return strText;
}

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) moved by the offset, facing +z, with its texture coordinates.
std::vector<SLoadingCorner> LoadingTriangle(const OxaVec3& vecOffset = {}, const OxaVec2& vecUvOffset = {})
{
    return {{vecOffset, {0.0f, 0.0f, 1.0f}, vecUvOffset},
            {vecOffset + OxaVec3(1.0f, 0.0f, 0.0f), {0.0f, 0.0f, 1.0f}, vecUvOffset + OxaVec2(1.0f, 0.0f)},
            {vecOffset + OxaVec3(0.0f, 1.0f, 0.0f), {0.0f, 0.0f, 1.0f}, vecUvOffset + OxaVec2(0.0f, 1.0f)}};
}

float LoadingLargestDistance(const SMeshLod& lod)
{
    float fLargest = 0.0f;
    for (const SMeshVertex& v : lod.Vertices)
        fLargest = std::max(fLargest, v.Position.Length());
    return fLargest;
}

bool IsZeroBox(const OxaBox& box)
{
    return box.m_vecMin == OxaVec3() && box.m_vecMax == OxaVec3();
}

class MeshLodLoading : public ::testing::Test
{
    protected:
        std::string Write(const char* szName, const std::string& strText)
        {
            return m_folder.WriteFile(szName, QByteArray::fromStdString(strText)).toStdString();
        }
        // Loads level 0 of a fresh mesh from the file; the mesh is set up by the callback first.
        template <typename TSetup> CAssets::SMesh LoadOne(const std::string& strFile, TSetup setup)
        {
            CAssets::SMesh sMesh;
            sMesh.Lods[0].Filename = strFile;
            setup(sMesh);
            LoadMeshFile(sMesh, 0);
            return sMesh;
        }
        CAssets::SMesh LoadOne(const std::string& strFile)
        {
            return LoadOne(strFile, [](CAssets::SMesh&) {});
        }

        CRayTracingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};
} // namespace

TEST_F(MeshLodLoading, ExtensionsPickTheReader)
{
    const std::string strGvh = LoadingGvh(LoadingTriangle());
    for (const char* szName : {"tree.Gvh", "tree.GVH", "tree.gvh"})
    {
        const CAssets::SMesh sMesh = LoadOne(Write(szName, strGvh));
        EXPECT_EQ(sMesh.Lods[0].Vertices.size(), 3u) << szName;
        EXPECT_EQ(sMesh.Lods[0].Indices.size(), 3u) << szName;
    }
    // The part after '#' picks the group of an OBJ file and the object of a raw XML file.
    const std::string strObj = Write("rock.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\ng Other\nf 1 2 4\n"
                                                 "g Stone\nf 1 2 3\n");
    const CAssets::SMesh sRock = LoadOne(strObj + "#Stone");
    ASSERT_EQ(sRock.Lods[0].Vertices.size(), 3u);
    EXPECT_FLOAT_EQ(sRock.Lods[0].OrigScale, 1.0f);
    const std::string strObject = "<Points Count=\"3\"><X>0 1 0</X><Y>0 0 SIZE</Y></Points><Vertices Count=\"3\"/>"
                                  "<Triangles Count=\"1\"><PointIndices>0 1 2</PointIndices>"
                                  "<VertexIndices>0 1 2</VertexIndices></Triangles>";
    std::string strCap = strObject, strStem = strObject;
    strCap.replace(strCap.find("SIZE"), 4, "2");
    strStem.replace(strStem.find("SIZE"), 4, "8");
    const std::string strXml = Write("model.xml", "<GrovanithRaw><Objects><Object ID=\"1\" Name=\"Stem\">" + strStem +
                                                      "</Object><Object ID=\"2\" Name=\"Cap\">" + strCap +
                                                      "</Object></Objects></GrovanithRaw>");
    const CAssets::SMesh sCap = LoadOne(strXml + "#Cap");
    EXPECT_EQ(sCap.Lods[0].Vertices.size(), 3u);
    EXPECT_FLOAT_EQ(sCap.Lods[0].OrigScale, 2.0f);
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(MeshLodLoading, FailedLevelsAreEmptyAndKeepTheirScale)
{
    const std::string strGvh = LoadingGvh(LoadingTriangle());
    // Files the FBX layer gets that are no FBX files, and a missing file.
    for (const char* szName : {"leaf", "leaf.fbx", "mesh.objx", "missing.gvh"})
    {
        const std::string strPath = m_folder.FilePathUtf8(szName);
        if (std::string(szName) != "missing.gvh")
            Write(szName, strGvh);
        m_sysApp.Clear();
        CAssets::SMesh sMesh;
        sMesh.Lods[0].Filename = strPath + "#Part";
        sMesh.Lods[0].OrigScale = 3.0f;
        sMesh.Lods[0].Loaded = false;
        sMesh.Lods[0].Vertices.resize(2);
        sMesh.Lods[0].LeafReferences.resize(1);
        sMesh.Lods[1].Filename = Write("good.gvh", strGvh);
        LoadMeshFile(sMesh, -1);
        const SMeshLod& lod = sMesh.Lods[0];
        EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>Mesh [" + strPath + "] failed to load.\n") << szName;
        EXPECT_TRUE(lod.Vertices.empty() && lod.Indices.empty() && lod.QuadIndices.empty()) << szName;
        EXPECT_TRUE(lod.LeafReferences.empty()) << szName;
        EXPECT_TRUE(IsZeroBox(lod.Extents) && IsZeroBox(lod.OrigExtents)) << szName;
        EXPECT_EQ(lod.OrigScale, 3.0f) << szName;
        EXPECT_FALSE(lod.Loaded) << szName;
        EXPECT_EQ(sMesh.Lods[1].Indices.size(), 3u) << szName; // the other levels load
        EXPECT_TRUE(sMesh.Lods[1].Loaded) << szName;
    }
    m_sysApp.Clear();
    const CAssets::SMesh sEmpty = LoadOne("");
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty());
    EXPECT_TRUE(sEmpty.Lods[0].Vertices.empty());
}

TEST_F(MeshLodLoading, OrientationTables)
{
    struct SCase
    {
            int nOrient, nFlip;
            OxaVec3 vecExpected;
            int nParity;
    };
    const SCase aCases[] = {
        {6, 0, {1, 2, 3}, 0},   {0, 0, {1, 2, 3}, 0},   {42, 0, {1, 2, 3}, 0},  {1, 0, {1, 3, 2}, 1},
        {9, 0, {1, 3, 2}, 1},   {2, 0, {2, 1, 3}, 1},   {3, 0, {2, -3, -1}, 0}, {4, 0, {-3, 1, -2}, 0},
        {5, 0, {3, 2, 1}, 1},   {7, 0, {1, -3, 2}, 0},  {8, 0, {1, 2, -3}, 1},  {6, 1, {-1, 2, 3}, 1},
        {6, 2, {1, -2, 3}, 1},  {6, 3, {1, 2, -3}, 1},  {6, 4, {-1, -2, 3}, 2}, {6, 5, {-1, 2, -3}, 2},
        {6, 6, {1, -2, -3}, 2}, {6, 7, {-1, -2, -3}, 3}, {6, 8, {1, 2, 3}, 0},  {6, -1, {1, 2, 3}, 0},
        {1, 1, {-1, 3, 2}, 2},
    };
    for (const SCase& c : aCases)
    {
        const SMeshOrientation s = MakeMeshOrientation(c.nOrient, c.nFlip, false);
        EXPECT_EQ(TransformByMatrix3x3(OxaVec3(1, 2, 3), s.m_matOrient), c.vecExpected)
            << c.nOrient << " " << c.nFlip;
        EXPECT_EQ(s.m_nParity, c.nParity) << c.nOrient << " " << c.nFlip;
        EXPECT_EQ(MakeMeshOrientation(c.nOrient, c.nFlip, true).m_nParity, c.nParity + 1);
    }
}

TEST_F(MeshLodLoading, OrientationTurnsTheMeshAndItsWinding)
{
    std::vector<SLoadingCorner> vecTriangle = LoadingTriangle();
    vecTriangle[0].p = OxaVec3(1.0f, 2.0f, 3.0f);
    const std::string strFile = Write("turn.gvh", LoadingGvh(vecTriangle));
    struct SCase
    {
            int nOrient, nFlip;
            bool bFlipNormals;
            OxaVec3 vecFirst;
            bool bReversed;
            OxaVec3 vecNormal;
    };
    const SCase aCases[] = {{6, 0, false, {1, 2, 3}, false, {0, 0, 1}},
                            {1, 0, false, {1, 3, 2}, true, {0, 1, 0}},
                            {1, 1, false, {-1, 3, 2}, false, {0, 1, 0}},
                            {6, 0, true, {1, 2, 3}, true, {0, 0, -1}}};
    for (const SCase& c : aCases)
    {
        const CAssets::SMesh sMesh = LoadOne(strFile, [&c](CAssets::SMesh& s) {
            s.Orient = c.nOrient;
            s.Flip = c.nFlip;
            s.FlipNormals = c.bFlipNormals;
        });
        const SMeshLod& lod = sMesh.Lods[0];
        ASSERT_EQ(lod.Indices.size(), 3u);
        const OxaVec3 vecFirst = lod.Vertices[0].Position * lod.OrigScale;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&vecFirst.x)[k], (&c.vecFirst.x)[k], 1e-5f) << c.nOrient << " " << c.nFlip;
        const std::vector<int32_t> vecExpected = c.bReversed ? std::vector<int32_t>{0, 2, 1}
                                                             : std::vector<int32_t>{0, 1, 2};
        EXPECT_EQ(lod.Indices, vecExpected) << c.nOrient << " " << c.nFlip << " " << c.bFlipNormals;
        for (const SMeshVertex& v : lod.Vertices)
            EXPECT_EQ(v.Normal, c.vecNormal);
    }
}

TEST_F(MeshLodLoading, WindingRepairAndDegenerateFaces)
{
    // Normals against the face, and at exactly 90 degrees to it.
    std::vector<SLoadingCorner> vecAgainst = LoadingTriangle(), vecSideways = LoadingTriangle();
    for (SLoadingCorner& c : vecAgainst)
        c.n = OxaVec3(0.0f, 0.0f, -1.0f);
    for (SLoadingCorner& c : vecSideways)
        c.n = OxaVec3(1.0f, 0.0f, 0.0f);
    const std::string strAgainst = Write("against.gvh", LoadingGvh(vecAgainst));
    const std::string strSideways = Write("sideways.gvh", LoadingGvh(vecSideways));
    for (const bool bFix : {false, true})
    {
        const auto Setup = [bFix](CAssets::SMesh& s) { s.FixWinding = bFix; };
        EXPECT_EQ(LoadOne(strAgainst, Setup).Lods[0].Indices,
                  (bFix ? std::vector<int32_t>{0, 2, 1} : std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(LoadOne(strSideways, Setup).Lods[0].Indices, (std::vector<int32_t>{0, 1, 2}));
    }

    // A triangle with two equal positions and a quad whose halves face opposite ways disappear.
    const std::string strObj = Write("folded.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 1 0 0\n"
                                                   "f 1 2 3 4\nf 1 2 3 5\nf 1 2 6\n");
    const SMeshLod lod = LoadOne(strObj).Lods[0];
    ASSERT_EQ(lod.QuadIndices.size(), 4u); // the square only
    for (size_t i = 0; i < lod.Indices.size(); i += 3)
    {
        const OxaVec3& a = lod.Vertices[lod.Indices[i]].Position;
        const OxaVec3 vecFace = Cross(lod.Vertices[lod.Indices[i + 1]].Position - a,
                                      lod.Vertices[lod.Indices[i + 2]].Position - a);
        EXPECT_GE(Dot(vecFace, vecFace), 1e-12f) << i;
    }
}

TEST_F(MeshLodLoading, ScaleBoundsAndDistances)
{
    // Vertices at distances 1, 2 and 4 along x.
    const std::string strFar = Write("far.gvh", LoadingGvh({{{1, 0, 0}, {0, 0, 1}, {}}, {{4, 0, 0}, {0, 0, 1}, {}},
                                                            {{2, 0.001f, 0}, {0, 0, 1}, {}}}));
    const SMeshLod lod = LoadOne(strFar).Lods[0];
    EXPECT_FLOAT_EQ(lod.OrigScale, 4.0f);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(lod), 1.0f);
    ASSERT_EQ(lod.VertexDistances.size(), 3u);
    EXPECT_FLOAT_EQ(lod.VertexDistances[0], 0.25f);
    EXPECT_NEAR(lod.VertexDistances[2], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(lod.VertexDistances[1], 1.0f);
    EXPECT_EQ(lod.NearestVertex, 0);
    // The box holds the origin: a mesh within x in [1, 4] starts at x 0.
    EXPECT_EQ(lod.OrigExtents.m_vecMin, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(lod.OrigExtents.m_vecMax.x, 4.0f);
    EXPECT_FLOAT_EQ(lod.Extents.m_vecMax.x, 1.0f);
    EXPECT_TRUE(lod.Loaded);
    for (const SMeshVertex& v : lod.Vertices)
    {
        EXPECT_NEAR(v.Tangent.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(v.Binormal.Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(v.Tangent, v.Normal), 0.0f, 1e-5f);
    }
}

TEST_F(MeshLodLoading, UpperLevelsLiveInTheUnitSpaceOfLevelZero)
{
    const std::string strLod0 = Write("lod0.gvh", LoadingGvh(LoadingTriangle({1, 0, 0})));   // farthest 2
    const std::string strLod1 = Write("lod1.gvh", LoadingGvh(LoadingTriangle({0, 3, 0})));   // farthest 4
    const std::string strLarger = Write("larger.gvh", LoadingGvh(LoadingTriangle({3, 0, 0}))); // farthest 4
    CAssets::SMesh sMesh;
    sMesh.Lods[0].Filename = strLod0;
    sMesh.Lods[1].Filename = strLod1;
    sMesh.Lods[2].Filename = strLod1;
    LoadMeshFile(sMesh, -1);
    EXPECT_FLOAT_EQ(sMesh.Lods[0].OrigScale, 2.0f);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[0]), 1.0f);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[1]), 2.0f); // level 0's 0.5, not its own 0.25
    EXPECT_FLOAT_EQ(sMesh.Lods[1].Extents.m_vecMax.y, 2.0f);

    // A new level 0 of size 4 halves the others; a failed one leaves them where they are.
    sMesh.Lods[0].Filename = strLarger;
    LoadMeshFile(sMesh, 0);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[1]), 1.0f);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[2]), 1.0f);
    EXPECT_FLOAT_EQ(sMesh.Lods[2].Extents.m_vecMax.y, 1.0f);
    sMesh.Lods[0].Filename = m_folder.FilePathUtf8("gone.gvh");
    LoadMeshFile(sMesh, 0);
    EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[1]), 1.0f);

    // A level 0 whose stored size is 0 (a model file) never multiplies the others by 0.
    for (const std::string& strFile : {m_folder.FilePathUtf8("gone.gvh"), strLarger})
    {
        sMesh.Lods[0].OrigScale = 0.0f;
        sMesh.Lods[0].Filename = strFile;
        LoadMeshFile(sMesh, 0);
        EXPECT_FLOAT_EQ(LoadingLargestDistance(sMesh.Lods[1]), 1.0f) << strFile;
    }

    // Unitized levels each take their own size.
    sMesh.Unitized = true;
    sMesh.Lods[0].Filename = strLod0;
    LoadMeshFile(sMesh, -1);
    for (const SMeshLod& lod : sMesh.Lods)
        EXPECT_FLOAT_EQ(LoadingLargestDistance(lod), 1.0f);
}

TEST_F(MeshLodLoading, QuadsAndTrianglesDescribeTheSameFaces)
{
    const std::string strObj = Write("quads.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                                  "v 0 2 0\nf 1 2 3 4\nf 2 5 6 3\nf 4 3 7\n");
    const SMeshLod lod = LoadOne(strObj).Lods[0];
    ASSERT_EQ(lod.QuadIndices.size(), 12u);
    EXPECT_EQ(lod.QuadIndices[2], lod.QuadIndices[3]); // the file's triangle first, as (a, b, c, c)
    EXPECT_EQ(lod.Indices.size(), 15u);
}

TEST_F(MeshLodLoading, EmbeddedLevelsRebuildOnlyDerivedData)
{
    CAssets::SMesh sMesh;
    sMesh.Embedded = true;
    sMesh.MaterialID = 4;
    SMeshLod& lod = sMesh.Lods[0];
    lod.Filename = "not read";
    for (const OxaVec3& p : {OxaVec3(0, 0, 0), OxaVec3(2, 0, 0), OxaVec3(2, 1, 0), OxaVec3(0, 1, 0)})
    {
        SMeshVertex v;
        v.Position = p;
        v.TexCoord = OxaVec2(p.x, p.y);
        lod.Vertices.push_back(v);
    }
    lod.Vertices[3].TexCoord.x = std::numeric_limits<float>::quiet_NaN();
    lod.Indices = {0, 1, 2, 0, 2, 3};
    lod.QuadIndices = {0, 1, 2, 2}; // covers one of the two triangles
    lod.OrigScale = 7.0f;
    LoadMeshFile(sMesh, 0);
    EXPECT_EQ(lod.Indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(lod.QuadIndices.size(), 4u); // paired again from the triangles: one quad
    EXPECT_EQ(lod.OrigScale, 7.0f);
    EXPECT_EQ(lod.Vertices[1].Position, OxaVec3(2, 0, 0));
    EXPECT_EQ(lod.Vertices[3].TexCoord, OxaVec2(0.0f, 0.0f));
    EXPECT_EQ(lod.Vertices[3].UnwrapTexCoord, OxaVec2(0.0f, 0.0f));
    ASSERT_EQ(lod.VertexDistances.size(), 4u);
    EXPECT_EQ(lod.NearestVertex, 0);
    EXPECT_TRUE(m_sysApp.GetPrintedText().empty());
}

TEST_F(MeshLodLoading, UvCheckFollowsTheReloadedLevels)
{
    std::vector<SLoadingCorner> vecOverlap = LoadingTriangle();
    std::vector<SLoadingCorner> vecSecond = LoadingTriangle({2, 0, 0}, {0.2f, 0.2f});
    for (SLoadingCorner& c : vecSecond) // shrunk into the first one's UV triangle
        c.t = OxaVec2(0.2f, 0.2f) + (c.t - OxaVec2(0.2f, 0.2f)) * 0.5f;
    vecOverlap.insert(vecOverlap.end(), vecSecond.begin(), vecSecond.end());
    std::vector<SLoadingCorner> vecClean = LoadingTriangle();
    const std::vector<SLoadingCorner> vecApart = LoadingTriangle({2, 0, 0}, {2, 0});
    vecClean.insert(vecClean.end(), vecApart.begin(), vecApart.end());
    const std::string strClean = Write("clean.gvh", LoadingGvh(vecClean));
    const std::string strLevel0 = Write("level0.gvh", LoadingGvh(vecOverlap));

    CAssets::SMesh sMesh;
    sMesh.Lods[0].Filename = strLevel0;
    sMesh.Lods[1].Filename = strClean;
    LoadMeshFile(sMesh, -1);
    EXPECT_FALSE(sMesh.UnwrappedUVs);
    for (const SMeshVertex& v : sMesh.Lods[0].Vertices)
        EXPECT_EQ(v.UnwrapTexCoord, v.TexCoord);
    LoadMeshFile(sMesh, 1); // one clean level, while level 0 still overlaps
    EXPECT_TRUE(sMesh.UnwrappedUVs);
    Write("level0.gvh", LoadingGvh(vecClean));
    LoadMeshFile(sMesh, -1);
    EXPECT_TRUE(sMesh.UnwrappedUVs);
    sMesh.UnwrappedUVs = false;
    LoadMeshFile(sMesh, 3); // no level, but the flag is set
    EXPECT_TRUE(sMesh.UnwrappedUVs);
}

TEST_F(MeshLodLoading, LeafReferencesAttachOnLoadAndTheCasterEnds)
{
    const std::string strSquare = "<Points Count=\"4\"><X>0 2 2 0</X><Y>0 0 2 2</Y></Points><Vertices Count=\"4\"/>"
                                  "<Triangles Count=\"2\"><PointIndices>0 1 2 0 2 3</PointIndices>"
                                  "<VertexIndices>0 1 2 0 2 3</VertexIndices></Triangles>";
    const std::string strReferences = "<LeafReferences Count=\"1\"><X>0.5</X><Y>1.5</Y><Z>1</Z></LeafReferences>";
    const std::string strFile = Write("leaves.xml", "<GrovanithRaw><Objects><Object ID=\"1\">" + strSquare +
                                                        strReferences + "</Object></Objects></GrovanithRaw>");
    CAssets::SMesh sMesh;
    sMesh.Lods[0].Filename = strFile;
    LoadMeshFile(sMesh, 0);
    const SMeshLod& lod = sMesh.Lods[0];
    ASSERT_EQ(lod.LeafReferences.size(), 1u);
    const SMeshLeafReference& sReference = lod.LeafReferences[0];
    EXPECT_EQ(sReference.Triangle, 3); // the triangle under (0.5, 1.5)
    EXPECT_NEAR(sReference.Position.x + sReference.Position.y + sReference.Position.z, 1.0f, 1e-5f);
    const CSkin* pFirstSkin = lod.RayCastSkin.Get();
    ASSERT_NE(pFirstSkin, nullptr);
    EXPECT_FALSE(lod.RayCast.IsStarted());
    const uint32_t uiBuilds = CRayCast::GetBuildCount();
    LoadMeshFile(sMesh, 0);
    EXPECT_EQ(CRayCast::GetBuildCount(), uiBuilds + 1); // a new skin and scene
    EXPECT_NE(lod.RayCastSkin.Get(), nullptr);
    EXPECT_FALSE(lod.RayCast.IsStarted());
    EXPECT_EQ(lod.LeafReferences[0].Triangle, 3);

    // A level whose faces are all degenerate fails and attaches nothing.
    std::string strFlat = strSquare;
    strFlat.replace(strFlat.find("0 0 2 2"), 7, "0 0 0 0");
    Write("leaves.xml", "<GrovanithRaw><Objects><Object ID=\"1\">" + strFlat + strReferences +
                            "</Object></Objects></GrovanithRaw>");
    m_sysApp.Clear();
    LoadMeshFile(sMesh, 0);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<warning>Mesh [" + strFile + "] failed to load.\n");
    EXPECT_TRUE(lod.Vertices.empty() && lod.Indices.empty() && lod.LeafReferences.empty());
    EXPECT_EQ(lod.RayCastSkin.Get(), nullptr);
    EXPECT_FALSE(lod.RayCast.IsStarted());
    ReleaseRayCastState(sMesh);
}
