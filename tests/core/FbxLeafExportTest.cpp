// An FBX mesh file as the leaf mesh of a computed tree, end to end: the skinned Blender strip loads through the
// asset library as a leaf material's cut-out mesh, the tree computes with it (clock pinned by the kit) and its
// OBJ export, read by assimp, holds the strip's triangles for every leaf, the same bytes on one and four threads.
#include "AssimpRunner.h"
#include "GeneratorGroupSysApp.h"
#include "RayTracingSysApp.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestData.h"
#include "assets/Assets.h"
#include "generators/Generator.h"

#include <gtest/gtest.h>
#include <omp.h>

namespace
{
// A ray-tracing host that makes the rows of multi-property lists (the leaf types) as the application does.
class CFbxLeafSysApp : public CRayTracingSysApp
{
    public:
        OxaProperty* CreateProperty(int nType, OxaPropertyContainer* pOwner, const std::string& strName,
                                    bool bSaved) override
        {
            return m_rows.CreateProperty(nType, pOwner, strName, bSaved);
        }
        CGeneratorGroupSysApp m_rows;
};

struct SFbxLeafTree
{
        SFbxLeafTree() : m_kit(SSampleTreeRecipe{"fbx-leaves", 3, 0, 10})
        {
            std::string strName = "fbx strip";
            CAssets& assets = m_kit.Model().GetAssets();
            CAssets::SMesh& sMesh = assets.m_asMeshes[size_t(assets.AddMesh(strName, -1))];
            sMesh.Lods[0].Filename = TestDataPath("fbx/skinned.fbx");
            LoadMeshFile(sMesh, 0);
            m_nStripTriangles = sMesh.Lods[0].Indices.size() / 3;
            m_kit.UseLeafMaterial(m_kit.Leaves(), "fbx leaf", sMesh.ID);
            m_kit.ComputeSynchronously();
        }
        size_t LeafCount() const
        {
            size_t nLeaves = 0;
            for (const CNode* pNode : m_kit.Leaves()->m_vecNodes)
                nLeaves += pNode != nullptr;
            return nLeaves;
        }
        CSampleTreeKit m_kit;
        size_t m_nStripTriangles = 0;
};
} // namespace

TEST(FbxLeafExport, AnFbxLeafMeshExportsOncePerLeafTheSameOnAnyThreadCount)
{
    CFbxLeafSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::vector<uint64_t> vecDigests; // of the OBJ files
    std::vector<size_t> vecTriangles;
    std::vector<int> vecFaces;
    const int nPrevious = omp_get_max_threads();
    for (int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SFbxLeafTree tree;
        ASSERT_TRUE(tree.m_kit.GetErrors().empty()) << tree.m_kit.GetErrors().front();
        ASSERT_EQ(tree.m_nStripTriangles, 4u); // two quads
        ASSERT_GT(tree.LeafCount(), 0u);
        CTempFolder folder; // the same file name each time: the file names its material library after it
        const std::string strPath = folder.FilePathUtf8("tree.obj");
        ASSERT_TRUE(tree.m_kit.Export(strPath));
        vecDigests.push_back(HashFileBytes(strPath));
        vecTriangles.push_back(tree.m_kit.GetOutputTriangleCount());
        const QString strAssimp = FindAssimp();
        if (strAssimp.isEmpty())
            continue;
        const SAssimpReport sReport = ReadWithAssimp(strAssimp, QString::fromStdString(strPath));
        ASSERT_TRUE(sReport.bRan) << sReport.strText;
        // Every leaf's four triangles at least, each with its three corners (assimp counts corners of OBJ).
        EXPECT_GE(size_t(sReport.nFaces), 4 * tree.LeafCount()) << sReport.strText;
        EXPECT_EQ(sReport.nVertices, 3 * sReport.nFaces) << sReport.strText;
        vecFaces.push_back(sReport.nFaces);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(vecDigests[0], vecDigests[1]) << "one against four threads";
    EXPECT_EQ(vecTriangles[0], vecTriangles[1]);
    if (vecFaces.size() == 2)
    {
        EXPECT_EQ(vecFaces[0], vecFaces[1]);
    }
    EXPECT_TRUE(sysApp.GetPrintedText().find("Mesh [") == std::string::npos) << sysApp.GetPrintedText();
}
