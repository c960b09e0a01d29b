#include "MeshFileLoading.h"
#include "MeshRecords.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Two quads, a triangle and a quad folded onto a triangle, around the square (0..2, 0..1).
const char* const c_szObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                            "f 1 2 3 4\nf 2 5 6 3\nf 1 3 4\nf 1 2 3 3\n";
} // namespace

TEST(LoadMeshFromFile, QuadsBecomeTrianglesAndExtentsGrow)
{
    CTempFolder folder;
    SMeshLod lod;
    lod.Filename = folder.WriteFile("rock.Obj", c_szObj).toStdString(); // the extension in any case
    lod.Extents.ExpandToInclude(OxaVec3(0.0f, 0.0f, -3.0f));            // not reset by the load
    ASSERT_TRUE(LoadMeshFromFile(lod));
    EXPECT_TRUE(lod.QuadIndices.empty());
    // Each quad splits along its diagonal 1-3; the folded quad gives back its one triangle.
    const std::vector<int32_t> vecExpected = {0, 2, 3, 0, 1, 3, 1, 2, 3, 1, 4, 2, 4, 5, 2, 0, 1, 2};
    EXPECT_EQ(lod.Indices, vecExpected);
    EXPECT_EQ(lod.Extents.m_vecMin, OxaVec3(0.0f, 0.0f, -3.0f));
    EXPECT_EQ(lod.Extents.m_vecMax, OxaVec3(2.0f, 1.0f, 0.0f));
}

TEST(LoadMeshFromFile, NamesWithoutAnOBJReaderOrFileLeaveTheRecordEmpty)
{
    CTempFolder folder;
    for (const char* szName : {"mesh.objx", "mesh", "mesh.gvh", "mesh.fbx"})
        folder.WriteFile(szName, c_szObj);
    const std::string aCases[] = {"",
                                  folder.FilePathUtf8("missing.obj"),
                                  folder.FilePathUtf8("mesh.objx"),
                                  folder.FilePathUtf8("mesh"),
                                  folder.FilePathUtf8("mesh.gvh"),
                                  folder.FilePathUtf8("mesh.fbx"),
                                  folder.FilePathUtf8("mesh.obj#Stone")};
    for (const std::string& strName : aCases)
    {
        SMeshLod lod;
        lod.Filename = strName;
        EXPECT_FALSE(LoadMeshFromFile(lod)) << strName;
        EXPECT_TRUE(lod.Vertices.empty()) << strName;
        EXPECT_FALSE(lod.Extents.IsValid()) << strName;
    }
}
