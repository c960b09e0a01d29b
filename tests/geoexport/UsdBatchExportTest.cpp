// The USD exporter's batch tree: a mesh or scope prim per batch with its primvars and translate, the samples of each
// pass (points, velocities, faces, normals, subsets), the branch spine curves and the leaf-reference instancers, read
// back with the tests' own reader and, when installed, with tinyusdz and three; and a computed tree through the
// export driver.
#include "GeneratorGroupSysApp.h"
#include "MeshChecker.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TreeGeometryKit.h"
#include "UsdTestKit.h"
#include "assets/MeshRecords.h"
#include "export_dialog/ExportManager.h"
#include "geoexport/TreeGeometryExportUSD.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace UsdBatchExportTestKit
{
// The export axes of most cases: Y and Z swapped, everything doubled, so that a point (x, y, z) is written as
// (2x, 2z, 2y).
const float c_afSwapDouble[3][3] = {{2, 0, 0}, {0, 0, 2}, {0, 2, 0}};
const float c_afIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

CTreeGeometryUSDExporter& Exporter()
{
    return dynamic_cast<CTreeGeometryUSDExporter&>(*CTreeGeometryExporter::FindExporter("tree.usd"));
}

// The prim's attribute; a failure and an empty attribute when the prim or the attribute is missing.
const SUsdaAttribute& AttributeOf(const SUsdaPrim* pPrim, const std::string& strName)
{
    static const SUsdaAttribute s_missing;
    const SUsdaAttribute* pAttribute = pPrim != nullptr ? pPrim->Attribute(strName) : nullptr;
    if (pAttribute == nullptr)
        ADD_FAILURE() << (pPrim != nullptr ? pPrim->strPath : std::string("no prim")) << " has no " << strName;
    return pAttribute != nullptr ? *pAttribute : s_missing;
}

// The numbers of the attribute's sample at the time code; a failure and none when there is no such sample.
std::vector<float> SampleFloats(const SUsdaAttribute& attribute, double dTime)
{
    const SUsdaValue* pValue = attribute.Sample(dTime);
    if (pValue == nullptr)
    {
        ADD_FAILURE() << attribute.strName << " has no sample at " << dTime;
        return {};
    }
    return pValue->Floats();
}

std::vector<double> SampleTimes(const SUsdaAttribute& attribute)
{
    std::vector<double> vecTimes;
    for (const auto& sample : attribute.vecSamples)
        vecTimes.push_back(sample.first);
    return vecTimes;
}

// The primvar names of a prim (without their ":indices" companions), sorted.
std::set<std::string> PrimvarNames(const SUsdaPrim* pPrim)
{
    std::set<std::string> setNames;
    if (pPrim == nullptr)
        return setNames;
    for (const SUsdaAttribute& attribute : pPrim->vecAttributes)
    {
        const std::string& strName = attribute.strName;
        if (strName.rfind("primvars:", 0) == 0 && strName.find(":indices") == std::string::npos)
            setNames.insert(strName.substr(9));
    }
    return setNames;
}

// The batches of the kit's tree: a root "Tree" and a level "LOD0" without vertices; below the level "Trunk 1" with its
// origin at (1, 2, 3): a quad and a triangle on "Bark" (0), the triangle's first corner a vertex of its own on the
// quad's fourth point; below the trunk "Branch" with its origin at (1, 2, 5), two above the trunk's: a triangle on
// "Bark" and one on the two-sided "Leaf" (1).
struct SBatchTree
{
        STreeGeometryBatch* pLevel = nullptr;
        STreeGeometryBatch* pTrunk = nullptr;
        STreeGeometryBatch* pBranch = nullptr;
};

void SetOrigin(STreeGeometryBatch& batch, const OxaVec3& vecAbs, const OxaVec3& vecRel)
{
    StoreTreeGeometryVec3(batch.AbsPosition, vecAbs);
    StoreTreeGeometryVec3(batch.RelPosition, vecRel);
}

SBatchTree FillBatchTree(CTreeGeometryKit& kit)
{
    kit.SetAxisMatrix(c_afSwapDouble);
    kit.AddMaterial(0, "Bark");
    kit.AddMaterial(1, "Leaf").TwoSided = true;
    kit.Geometry().RootBatch.Name = "Tree";
    SBatchTree sTree;
    sTree.pLevel = &kit.AddBatch("LOD0");
    STreeGeometryBatch& trunk = kit.AddBatch("Trunk 1", sTree.pLevel);
    sTree.pTrunk = &trunk;
    SetOrigin(trunk, {1, 2, 3}, {1, 2, 3});
    kit.AddVertex(trunk, {1, 2, 3}, {0, -1, 0}, {0, 0});
    kit.AddVertex(trunk, {2, 2, 3}, {0, -1, 0}, {1, 0});
    kit.AddVertex(trunk, {2, 2, 4}, {0, -1, 0}, {1, 1});
    kit.AddVertex(trunk, {1, 2, 4}, {0, -1, 0}, {0, 1});
    kit.AddVertex(trunk, {1, 2, 4}, {0, -1, 0}, {0, 0.5f}, 3);
    kit.AddVertex(trunk, {1.5f, 2, 5}, {0, -1, 0}, {0.5f, 1});
    kit.AddFace(trunk, 0, {0, 1, 2, 3});
    kit.AddFace(trunk, 0, {4, 2, 5});
    STreeGeometryBatch& branch = kit.AddBatch("Branch", &trunk);
    sTree.pBranch = &branch;
    SetOrigin(branch, {1, 2, 5}, {0, 0, 2});
    kit.AddVertex(branch, {1, 2, 5});
    kit.AddVertex(branch, {1, 3, 5});
    kit.AddVertex(branch, {1, 2, 6});
    kit.AddVertex(branch, {1, 3, 6});
    kit.AddFace(branch, 0, {0, 1, 2});
    kit.AddFace(branch, 1, {1, 3, 2});
    kit.Finish();
    return sTree;
}

// Scripted frames: the frames that exist, what changes in the geometry before each (growth), and how far each moves
// the points along model x (wind).
class CScriptedFrames : public CTreeGeometryFrameSource
{
    public:
        explicit CScriptedFrames(int32_t nFrames) : m_nFrames(nFrames) {}
        bool HasFrame(int32_t nFrame) override
        {
            if (nFrame >= m_nFrames)
                return false;
            if (m_fnBeforeFrame)
                m_fnBeforeFrame(nFrame);
            return true;
        }
        void FillPositions(int32_t nFrame, int32_t, const STreeGeometryBatch&,
                           std::vector<OxaVec3>& vecPositions) override
        {
            for (OxaVec3& vecPosition : vecPositions)
                vecPosition.x += m_fStepX * float(nFrame);
        }

        std::function<void(int32_t)> m_fnBeforeFrame;
        float m_fStepX = 0.0f;

    private:
        int32_t m_nFrames;
};

// A mesh asset of the model with one triangle per level.
void AddLeafMeshAsset(CTreeModel& model, int nId, std::string strName)
{
    CAssets& assets = model.GetAssets();
    assets.AddMesh(strName, nId);
    CAssets::SMesh* pMesh = const_cast<CAssets::SMesh*>(assets.FindMesh(nId));
    ASSERT_NE(pMesh, nullptr);
    pMesh->Embedded = true;
    for (SMeshLod& lod : pMesh->Lods)
    {
        lod.Vertices.resize(3);
        lod.Vertices[1].Position = {1, 0, 0};
        lod.Vertices[2].Position = {0, 1, 0};
        lod.Indices = {0, 1, 2};
    }
}

class CUsdBatchSysApp : public CRecordingSysApp
{
    public:
        float GetSizeIndicator() override { return 6.0f; }
};
} // namespace UsdBatchExportTestKit

namespace ubk = UsdBatchExportTestKit;

class UsdBatchExportTest : public CUsdLayerTest
{
    protected:
        std::string Path(const char* szName) const { return m_folder.FilePathUtf8(szName); }
        // Exports the kit's geometry to the file and reads it back.
        bool ExportAndRead(CTreeGeometryKit& kit, const char* szName, CUsdaFileView& view)
        {
            if (!ubk::Exporter().Export(&kit.Geometry(), Path(szName)))
            {
                ADD_FAILURE() << "the export of " << szName << " failed";
                return false;
            }
            EXPECT_TRUE(ubk::Exporter().IsIdle());
            return ReadBack(view, Path(szName));
        }

        ubk::CUsdBatchSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};

TEST_F(UsdBatchExportTest, BatchesBecomeMeshesAndScopesWithTheirPrimvarsAndTranslates)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    struct SCase
    {
            const char* szName;
            bool bExtra;
            bool bColors;
            std::set<std::string> setPrimvars;
    };
    for (const SCase& c :
         {SCase{"plain", false, false, {"st", "blend_ao"}}, SCase{"colours", false, true, {"st", "blend_ao", "color"}},
          SCase{"extra", true, true,
                {"st", "blend_ao", "color", "geom_type", "hierarchy", "hierarchy_level", "anchor", "spine"}}})
    {
        SCOPED_TRACE(c.szName);
        sample.Model().m_bComputeVertexColors = c.bColors;
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.CacheExtraAttributes = c.bExtra;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit, "prims.usd", view));
        EXPECT_EQ(sTree.pTrunk->Name, "Trunk_1");

        // The root and the level carry no vertices: scopes, with the batches below them.
        EXPECT_EQ(view.FindPrim("/Tree")->strTypeName, "Scope");
        EXPECT_EQ(view.FindPrim("/Tree/LOD0")->strTypeName, "Scope");
        const SUsdaPrim* pTrunk = view.FindPrim("/Tree/LOD0/Trunk_1");
        const SUsdaPrim* pBranch = view.FindPrim("/Tree/LOD0/Trunk_1/Branch");
        ASSERT_NE(pTrunk, nullptr);
        ASSERT_NE(pBranch, nullptr);
        for (const SUsdaPrim* pMesh : {pTrunk, pBranch})
        {
            SCOPED_TRACE(pMesh->strPath);
            EXPECT_EQ(pMesh->strTypeName, "Mesh");
            EXPECT_EQ(ubk::PrimvarNames(pMesh), c.setPrimvars);
            EXPECT_EQ(ubk::AttributeOf(pMesh, "normals").mapMetadata.at("interpolation").strText, "vertex");
            EXPECT_EQ(ubk::AttributeOf(pMesh, "primvars:st").mapMetadata.at("interpolation").strText, "faceVarying");
            EXPECT_EQ(ubk::AttributeOf(pMesh, "primvars:blend_ao").mapMetadata.at("interpolation").strText, "vertex");
            for (const char* szName : {"geom_type", "hierarchy", "hierarchy_level", "anchor", "spine"})
            {
                if (!c.bExtra)
                    break;
                const std::string strName = std::string("primvars:") + szName;
                EXPECT_EQ(ubk::AttributeOf(pMesh, strName).mapMetadata.at("interpolation").strText, "uniform")
                    << szName;
            }
            EXPECT_EQ(ubk::AttributeOf(pMesh, "xformOpOrder").defaultValue.Strings(),
                      std::vector<std::string>{"xformOp:translate"});
        }
        // "doubleSided" is always authored: true when one of the mesh's materials is two-sided.
        EXPECT_EQ(ubk::AttributeOf(pTrunk, "doubleSided").defaultValue.Ints(), std::vector<int>{0});
        EXPECT_EQ(ubk::AttributeOf(pBranch, "doubleSided").defaultValue.Ints(), std::vector<int>{1});
        // The translate is the offset from the parent batch, the points relative to the batch's own origin, both in
        // export space.
        EXPECT_EQ(ubk::AttributeOf(pTrunk, "xformOp:translate").defaultValue.Floats(), (std::vector<float>{2, 6, 4}));
        EXPECT_EQ(ubk::AttributeOf(pBranch, "xformOp:translate").defaultValue.Floats(), (std::vector<float>{0, 4, 0}));
        EXPECT_EQ(ubk::AttributeOf(pTrunk, "points").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 4, 0}));
        if (c.bExtra)
        {
            EXPECT_EQ(ubk::AttributeOf(pTrunk, "primvars:geom_type").defaultValue.Strings(),
                      (std::vector<std::string>{"Branch", "SubDBranch", "Cap", "Frond", "Leaf", "FacingLeaf", "Mesh"}));
            EXPECT_TRUE(ubk::AttributeOf(pTrunk, "primvars:hierarchy").bHasDefault);
            EXPECT_TRUE(ubk::AttributeOf(pTrunk, "primvars:anchor").bHasDefault);
            EXPECT_TRUE(ubk::AttributeOf(pTrunk, "primvars:spine").bHasDefault);
        }
    }

    // Without 3D geometry every batch is a scope, and still carries its spine curve and its instancer.
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.Include3dGeometry = false;
    sSettings.IncludeBranchSpines = true;
    sSettings.IncludeLeafReferences = true;
    CTreeGeometryKit kit(sSettings);
    const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
    kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 3});
    kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 5});
    kit.AddLeafReference(*sTree.pTrunk, 1, {1, 2, 4});
    CUsdaFileView view;
    ASSERT_TRUE(ExportAndRead(kit, "scopes.usd", view));
    for (const char* szPath : {"/Tree", "/Tree/LOD0", "/Tree/LOD0/Trunk_1", "/Tree/LOD0/Trunk_1/Branch"})
        EXPECT_EQ(view.FindPrim(szPath)->strTypeName, "Scope") << szPath;
    EXPECT_EQ(view.FindPrim("/Tree/LOD0/Trunk_1")->ChildNames(),
              (std::vector<std::string>{"Spine", "LeafReferences", "Branch"}));
    EXPECT_EQ(view.FindPrim("/Tree/LOD0/Trunk_1/Spine")->strTypeName, "BasisCurves");
    EXPECT_EQ(view.FindPrim("/Tree/LOD0/Trunk_1/LeafReferences")->strTypeName, "PointInstancer");
    ExpectReadByTinyusdz({Path("prims.usd"), Path("scopes.usd")});
}

TEST_F(UsdBatchExportTest, WindWritesPointsPerFrameAndGrowthEverythingPerFrame)
{
    // Wind: the topology once, at the default time; the points at every time code, moved by the scripted wind.
    {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = true;
        CTreeGeometryKit kit(sSettings);
        ubk::FillBatchTree(kit);
        ubk::CScriptedFrames frames(3);
        frames.m_fStepX = 0.5f;
        kit.Geometry().SetFrameSource(&frames);
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit, "wind.usd", view));
        const SUsdaPrim* pTrunk = view.FindPrim("/Tree/LOD0/Trunk_1");
        for (const char* szName : {"faceVertexIndices", "faceVertexCounts", "normals", "primvars:st",
                                   "primvars:st:indices",
                                   "primvars:blend_ao", "xformOp:translate"})
        {
            EXPECT_TRUE(ubk::AttributeOf(pTrunk, szName).bHasDefault) << szName;
            EXPECT_FALSE(ubk::AttributeOf(pTrunk, szName).bHasSamples) << szName;
        }
        const SUsdaAttribute& points = ubk::AttributeOf(pTrunk, "points");
        EXPECT_FALSE(points.bHasDefault);
        EXPECT_EQ(ubk::SampleTimes(points), (std::vector<double>{0, 1, 2}));
        const std::vector<float> vecRest = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 1, 4, 0};
        for (int t = 0; t < 3; ++t)
        {
            std::vector<float> vecMoved = vecRest;
            for (size_t i = 0; i < vecMoved.size(); i += 3)
                vecMoved[i] += 2.0f * 0.5f * float(t);
            EXPECT_EQ(ubk::SampleFloats(points, t), vecMoved) << t;
        }
    }

    // Growth: a batch that appears before frame 3 and a material that appears before frame 4.
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.AnimationGrowth = true;
    CTreeGeometryKit kit(sSettings);
    const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
    kit.AddMaterial(2, "Resin");
    ubk::CScriptedFrames frames(6);
    frames.m_fnBeforeFrame = [&](int32_t nFrame) {
        if (nFrame == 3)
        {
            STreeGeometryBatch& late = kit.AddBatch("Late", sTree.pTrunk);
            ubk::SetOrigin(late, {1, 2, 4}, {0, 0, 1});
            kit.AddVertex(late, {1, 2, 4});
            kit.AddVertex(late, {2, 2, 4});
            kit.AddVertex(late, {1, 2, 5});
            kit.AddFace(late, 0, {0, 1, 2});
        }
        if (nFrame == 4)
            kit.AddFace(*sTree.pTrunk, 2, {0, 2, 3});
    };
    kit.Geometry().SetFrameSource(&frames);
    CUsdaFileView view;
    ASSERT_TRUE(ExportAndRead(kit, "growth.usd", view));
    const SUsdaPrim* pTrunk = view.FindPrim("/Tree/LOD0/Trunk_1");
    const std::vector<double> vecAll = {0, 1, 2, 3, 4, 5};
    for (const char* szName : {"points", "faceVertexIndices", "faceVertexCounts", "normals", "primvars:st",
                               "primvars:st:indices", "primvars:blend_ao"})
    {
        EXPECT_FALSE(ubk::AttributeOf(pTrunk, szName).bHasDefault) << szName;
        EXPECT_EQ(ubk::SampleTimes(ubk::AttributeOf(pTrunk, szName)), vecAll) << szName;
    }
    // No translate value: the points stay in model space (through the export axes).
    const SUsdaAttribute& translate = ubk::AttributeOf(pTrunk, "xformOp:translate");
    EXPECT_FALSE(translate.bHasDefault);
    EXPECT_FALSE(translate.bHasSamples);
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pTrunk, "points"), 0),
              (std::vector<float>{2, 6, 4, 4, 6, 4, 4, 8, 4, 2, 8, 4, 3, 10, 4}));
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pTrunk, "faceVertexCounts"), 3), (std::vector<float>{4, 3}));
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pTrunk, "faceVertexCounts"), 4), (std::vector<float>{4, 3, 3}));

    // The late batch is an empty mesh at the origin before it exists.
    const SUsdaPrim* pLate = view.FindPrim("/Tree/LOD0/Trunk_1/Late");
    ASSERT_NE(pLate, nullptr);
    EXPECT_EQ(pLate->strTypeName, "Mesh");
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pLate, "xformOp:translate"), t), (std::vector<float>{0, 0, 0}));
        for (const char* szName : {"points", "faceVertexCounts", "faceVertexIndices"})
            EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pLate, szName), t), std::vector<float>{}) << szName;
    }
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pLate, "faceVertexCounts"), 3), std::vector<float>{3});
    EXPECT_EQ(ubk::SampleTimes(ubk::AttributeOf(pLate, "xformOp:translate")), (std::vector<double>{0, 1, 2}));

    // The subset first met in pass 4 holds no face before it.
    const SUsdaPrim* pResin = view.FindPrim("/Tree/LOD0/Trunk_1/ResinSG");
    ASSERT_NE(pResin, nullptr);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pResin, "indices"), t), std::vector<float>{}) << t;
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(pResin, "indices"), 4), std::vector<float>{2});
    EXPECT_EQ(ubk::SampleFloats(ubk::AttributeOf(view.FindPrim("/Tree/LOD0/Trunk_1/BarkSG"), "indices"), 5),
              (std::vector<float>{0, 1}));
    ExpectReadByTinyusdz({Path("wind.usd"), Path("growth.usd")});
}

TEST_F(UsdBatchExportTest, FacesCornersSubsetsBindingsAndNormals)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    sample.Model().m_bComputeVertexColors = true;
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.CacheExtraAttributes = true;
    CTreeGeometryKit kit(sSettings);
    kit.AttachModel(&sample.Model());
    kit.SetAxisMatrix(ubk::c_afSwapDouble);
    kit.Geometry().RootBatch.Name = "Tree";
    kit.AddMaterial(2, "Moss");
    kit.AddMaterial(5, "Leaf");
    kit.AddMaterial(9, "Resin");
    STreeGeometryBatch& batch = kit.AddBatch("Mesh");
    // Six vertices on five points (vertex 5 shares point 1); vertex 2's normal is zero.
    kit.AddVertex(batch, {0, 0, 0}, {0, 0, 1}, {0.1f, 0.2f});
    kit.AddVertex(batch, {1, 0, 0}, {1, 1, 0}, {0.3f, 0.4f});
    kit.AddVertex(batch, {1, 1, 0}, {0, 0, 0}, {0.5f, 0.6f});
    kit.AddVertex(batch, {0, 1, 0}, {0, 3, 4}, {0.7f, 0.8f});
    kit.AddVertex(batch, {0, 0, 1}, {1, 0, 0}, {0.9f, 1.0f});
    kit.AddVertex(batch, {1, 0, 0}, {0, 1, 0}, {0.0f, 0.5f}, 1);
    kit.SetVertexExtras(batch, 3, {0.25f, 0.5f, 0.75f, 1.0f}, 0.125f, 0.375f, 0);
    // Faces met in descending material order; a face with a fourth point but no fourth vertex is a triangle.
    kit.AddFace(batch, 9, {5, 2, 4});
    kit.AddFace(batch, 5, {0, 1, 2, 3});
    SFace sOdd;
    sOdd.Points[0] = 0, sOdd.Points[1] = 4, sOdd.Points[2] = 3, sOdd.Points[3] = 2;
    sOdd.Vertices[0] = 0, sOdd.Vertices[1] = 4, sOdd.Vertices[2] = 3, sOdd.Vertices[3] = -1;
    batch.FacesByMaterial[2].push_back(sOdd);
    ++batch.TriangleCount;
    ++batch.FaceCount;
    // A material ID the table lacks: a subset "SG" without a binding, and the table left as it was.
    kit.AddFace(batch, 7, {1, 2, 4});
    batch.Vertices[5].GeometryType = 9;
    kit.Finish();
    CUsdaFileView view;
    ASSERT_TRUE(ExportAndRead(kit, "faces.usd", view));
    EXPECT_EQ(kit.Geometry().Materials.count(7), 0u);

    const SUsdaPrim* pMesh = view.FindPrim("/Tree/Mesh");
    ASSERT_NE(pMesh, nullptr);
    // Ascending material ID: 2 (the odd face), 5 (the quad), 7, 9.
    EXPECT_EQ(ubk::AttributeOf(pMesh, "faceVertexCounts").defaultValue.Ints(), (std::vector<int>{3, 4, 3, 3}));
    EXPECT_EQ(ubk::AttributeOf(pMesh, "faceVertexIndices").defaultValue.Ints(),
              (std::vector<int>{0, 4, 3, 0, 1, 2, 3, 1, 2, 4, 1, 2, 4}));
    EXPECT_EQ(ubk::AttributeOf(pMesh, "primvars:st:indices").defaultValue.Ints(),
              (std::vector<int>{0, 4, 3, 0, 1, 2, 3, 1, 2, 4, 5, 2, 4}));
    EXPECT_EQ(ubk::AttributeOf(pMesh, "primvars:st").defaultValue.Floats(),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.5f}));
    // Per point: blend and occlusion, and the colour, of the point's vertex.
    const std::vector<float> vecBlendAo = ubk::AttributeOf(pMesh, "primvars:blend_ao").defaultValue.Floats();
    ASSERT_EQ(vecBlendAo.size(), 15u);
    EXPECT_EQ(std::vector<float>(vecBlendAo.begin() + 9, vecBlendAo.begin() + 12),
              (std::vector<float>{0.125f, 0.375f, 0.0f}));
    const std::vector<float> vecColors = ubk::AttributeOf(pMesh, "primvars:color").defaultValue.Floats();
    ASSERT_EQ(vecColors.size(), 15u);
    EXPECT_EQ(std::vector<float>(vecColors.begin() + 9, vecColors.begin() + 12),
              (std::vector<float>{0.25f, 0.5f, 0.75f}));
    // The face's first vertex gives its type, written as it is when above the named ones; owners the table lacks
    // give index and level -1.
    EXPECT_EQ(ubk::AttributeOf(pMesh, "primvars:geom_type:indices").defaultValue.Ints(),
              (std::vector<int>{0, 0, 0, 9}));
    for (const char* szName : {"primvars:hierarchy:indices", "primvars:hierarchy_level", "primvars:anchor:indices",
                               "primvars:spine:indices"})
        EXPECT_EQ(ubk::AttributeOf(pMesh, szName).defaultValue.Ints(), (std::vector<int>{-1, -1, -1, -1})) << szName;

    // Normals through the doubling axes: unit length, the zero one still zero.
    const std::vector<float> vecNormals = ubk::AttributeOf(pMesh, "normals").defaultValue.Floats();
    ASSERT_EQ(vecNormals.size(), 15u);
    const float fHalf = std::sqrt(0.5f);
    const std::vector<std::array<float, 3>> vecExpected = {{0, 1, 0}, {fHalf, 0, fHalf}, {0, 0, 0}, {0, 0.8f, 0.6f},
                                                           {1, 0, 0}};
    for (size_t p = 0; p < 5; ++p)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(vecNormals[3 * p + c], vecExpected[p][c], 1e-6f) << p << " " << c;
    EXPECT_EQ(std::vector<float>(vecNormals.begin() + 6, vecNormals.begin() + 9), (std::vector<float>{0, 0, 0}));

    // One subset per material in ascending ID, its faces contiguous; the mesh bound to the lowest.
    struct SSubset
    {
            const char* szName;
            std::vector<int> vecIndices;
            const char* szMaterial; // null: no binding
    };
    for (const SSubset& s : {SSubset{"MossSG", {0}, "/Tree/Materials/Moss"},
                             SSubset{"LeafSG", {1}, "/Tree/Materials/Leaf"},
                             SSubset{"SG", {2}, nullptr}, SSubset{"ResinSG", {3}, "/Tree/Materials/Resin"}})
    {
        SCOPED_TRACE(s.szName);
        const SUsdaPrim* pSubset = view.FindPrim(std::string("/Tree/Mesh/") + s.szName);
        ASSERT_NE(pSubset, nullptr);
        EXPECT_EQ(pSubset->strTypeName, "GeomSubset");
        EXPECT_EQ(ubk::AttributeOf(pSubset, "familyName").defaultValue.strText, "materialBind");
        EXPECT_EQ(ubk::AttributeOf(pSubset, "indices").defaultValue.Ints(), s.vecIndices);
        EXPECT_EQ(pSubset->Attribute("elementType"), nullptr);
        const SUsdaRelationship* pBinding = pSubset->Relationship("material:binding");
        if (s.szMaterial == nullptr)
            EXPECT_EQ(pBinding, nullptr);
        else
        {
            ASSERT_NE(pBinding, nullptr);
            EXPECT_EQ(pBinding->vecTargets, std::vector<std::string>{s.szMaterial});
        }
    }
    ASSERT_NE(pMesh->Relationship("material:binding"), nullptr);
    EXPECT_EQ(pMesh->Relationship("material:binding")->vecTargets, std::vector<std::string>{"/Tree/Materials/Moss"});

    // A batch without faces writes empty arrays.
    CTreeGeometryKit empty;
    empty.Geometry().RootBatch.Name = "Tree";
    STreeGeometryBatch& lone = empty.AddBatch("Lone");
    empty.AddVertex(lone, {0, 0, 0});
    empty.Finish();
    CUsdaFileView emptyView;
    ASSERT_TRUE(ExportAndRead(empty, "faceless.usd", emptyView));
    const SUsdaPrim* pLone = emptyView.FindPrim("/Tree/Lone");
    EXPECT_EQ(ubk::AttributeOf(pLone, "faceVertexCounts").defaultValue.Ints(), std::vector<int>{});
    EXPECT_EQ(ubk::AttributeOf(pLone, "faceVertexIndices").defaultValue.Ints(), std::vector<int>{});
    EXPECT_EQ(ubk::AttributeOf(pLone, "points").defaultValue.Floats(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(pLone->Relationship("material:binding"), nullptr);
    ExpectReadByTinyusdz({Path("faces.usd"), Path("faceless.usd")});
}

TEST_F(UsdBatchExportTest, VelocitiesFollowTheWindFramesAndTheGrowth)
{
    struct SCase
    {
            const char* szName;
            bool bVelocities;
            bool bWind;
            bool bGrowth;
    };
    for (const SCase& c : {SCase{"none", false, false, false}, SCase{"static", true, false, false},
                           SCase{"wind", true, true, false}, SCase{"growth", true, false, true}})
    {
        SCOPED_TRACE(c.szName);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.CacheVelocities = c.bVelocities;
        sSettings.AnimationWind = c.bWind;
        sSettings.AnimationGrowth = c.bGrowth;
        sSettings.AnimationFPS = 24.0f;
        CTreeGeometryKit kit(sSettings);
        const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
        for (size_t v = 0; v < sTree.pTrunk->Vertices.size(); ++v)
            StoreTreeGeometryVec3(sTree.pTrunk->Vertices[v].GrowthVelocity, {0.0f, 0.25f, float(v)});
        ubk::CScriptedFrames frames(3);
        frames.m_fStepX = 0.5f;
        kit.Geometry().SetFrameSource(&frames);
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit, "velocities.usd", view));
        const SUsdaPrim* pTrunk = view.FindPrim("/Tree/LOD0/Trunk_1");
        ASSERT_NE(pTrunk, nullptr);
        if (!c.bVelocities)
        {
            EXPECT_EQ(pTrunk->Attribute("velocities"), nullptr);
            continue;
        }
        const SUsdaAttribute& velocities = ubk::AttributeOf(pTrunk, "velocities");
        EXPECT_EQ(velocities.strTypeName, "vector3f[]");
        const std::vector<int> vecVertexOfPoint = {0, 1, 2, 3, 5};
        for (const double t : c.bWind || c.bGrowth ? std::vector<double>{0, 1, 2} : std::vector<double>{-1})
        {
            SCOPED_TRACE(t);
            const std::vector<float> vecValues =
                t < 0 ? velocities.defaultValue.Floats() : ubk::SampleFloats(velocities, t);
            ASSERT_EQ(vecValues.size(), 15u);
            for (size_t p = 0; p < 5; ++p)
            {
                // Wind: the frame's move from the frame before (along x, doubled), per second; growth: the vertex's
                // growth per frame (model (0, 0.25, v) is written (0, 2v, 0.5)), per second.
                std::array<float, 3> afExpected = {0, 0, 0};
                if (c.bWind && t > 0)
                    afExpected = {2.0f * 0.5f * 24.0f, 0, 0};
                if (c.bGrowth)
                    afExpected = {0, 2.0f * float(vecVertexOfPoint[p]) * 24.0f, 0.5f * 24.0f};
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(vecValues[3 * p + k], afExpected[k]) << p << " " << k;
            }
        }
    }
}

TEST_F(UsdBatchExportTest, SpineCurvesFollowTheBranchSpines)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    for (const bool bExtra : {false, true})
    {
        SCOPED_TRACE(bExtra);
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.IncludeBranchSpines = true;
        sSettings.CacheExtraAttributes = bExtra;
        sSettings.TransformScale = 2.0f;
        CTreeGeometryKit kit(sSettings);
        kit.AttachModel(&sample.Model());
        const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
        ASSERT_EQ(kit.Geometry().ExportScale(), 2.0f);
        kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 3}, 0.5f);
        kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 4}, 0.25f);
        kit.AddSpinePoint(*sTree.pTrunk, {1.5f, 2, 5}, 0.125f);
        // A scope batch with a spine of one point; a batch without a spine gets no curve.
        kit.AddSpinePoint(*sTree.pLevel, {0, 0, 1}, 1.0f);
        sTree.pTrunk->Owner = &sTree; // an owner the hierarchy table does not hold
        CUsdaFileView view;
        ASSERT_TRUE(ExportAndRead(kit, "spines.usd", view));

        const SUsdaPrim* pCurve = view.FindPrim("/Tree/LOD0/Trunk_1/Spine");
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCurve->strTypeName, "BasisCurves");
        EXPECT_EQ(ubk::AttributeOf(pCurve, "type").defaultValue.strText, "linear");
        EXPECT_EQ(ubk::AttributeOf(pCurve, "basis").defaultValue.strText, "bspline");
        EXPECT_EQ(ubk::AttributeOf(pCurve, "curveVertexCounts").defaultValue.Ints(), std::vector<int>{3});
        // The radius times the export scale, not the diameter.
        EXPECT_EQ(ubk::AttributeOf(pCurve, "widths").defaultValue.Floats(), (std::vector<float>{1.0f, 0.5f, 0.25f}));
        EXPECT_EQ(ubk::AttributeOf(pCurve, "widths").mapMetadata.count("interpolation"), 0u);
        // Relative to the batch origin, under the batch's translate, like the mesh points.
        EXPECT_EQ(ubk::AttributeOf(pCurve, "points").defaultValue.Floats(),
                  (std::vector<float>{0, 0, 0, 0, 2, 0, 1, 4, 0}));
        EXPECT_FALSE(ubk::AttributeOf(pCurve, "points").bHasSamples);
        if (bExtra)
        {
            EXPECT_EQ(ubk::AttributeOf(pCurve, "primvars:hierarchy:indices").defaultValue.Ints(), std::vector<int>{-1});
            EXPECT_EQ(ubk::AttributeOf(pCurve, "primvars:hierarchy_level").defaultValue.Ints(), std::vector<int>{-1});
            EXPECT_EQ(ubk::AttributeOf(pCurve, "primvars:hierarchy").mapMetadata.at("interpolation").strText,
                      "constant");
            EXPECT_EQ(ubk::AttributeOf(pCurve, "primvars:hierarchy_level").mapMetadata.at("interpolation").strText,
                      "constant");
        }
        else
            EXPECT_TRUE(ubk::PrimvarNames(pCurve).empty());

        const SUsdaPrim* pLevelCurve = view.FindPrim("/Tree/LOD0/Spine");
        ASSERT_NE(pLevelCurve, nullptr);
        EXPECT_EQ(view.FindPrim("/Tree/LOD0")->strTypeName, "Scope");
        EXPECT_EQ(ubk::AttributeOf(pLevelCurve, "curveVertexCounts").defaultValue.Ints(), std::vector<int>{1});
        EXPECT_EQ(ubk::AttributeOf(pLevelCurve, "widths").defaultValue.Floats(), std::vector<float>{2.0f});
        EXPECT_EQ(ubk::AttributeOf(pLevelCurve, "points").defaultValue.Floats(), (std::vector<float>{0, 2, 0}));
        EXPECT_EQ(view.FindPrim("/Tree/LOD0/Trunk_1/Branch/Spine"), nullptr);
    }

    // Growth: a spine that grows from three points to five; each frame's counts and widths match its points, and
    // the points stay in model space.
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.IncludeBranchSpines = true;
    sSettings.AnimationGrowth = true;
    CTreeGeometryKit kit(sSettings);
    const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
    ubk::CScriptedFrames frames(3);
    frames.m_fnBeforeFrame = [&](int32_t nFrame) {
        STreeGeometryBatch& trunk = *sTree.pTrunk;
        trunk.Spine.clear();
        for (int32_t i = 0; i < 3 + nFrame; ++i)
            kit.AddSpinePoint(trunk, {1, 2, 3 + float(i)}, 0.5f);
    };
    kit.Geometry().SetFrameSource(&frames);
    CUsdaFileView view;
    ASSERT_TRUE(ExportAndRead(kit, "growing.usd", view));
    const SUsdaPrim* pCurve = view.FindPrim("/Tree/LOD0/Trunk_1/Spine");
    ASSERT_NE(pCurve, nullptr);
    for (int t = 0; t < 3; ++t)
    {
        SCOPED_TRACE(t);
        const std::vector<float> vecCounts = ubk::SampleFloats(ubk::AttributeOf(pCurve, "curveVertexCounts"), t);
        const std::vector<float> vecPoints = ubk::SampleFloats(ubk::AttributeOf(pCurve, "points"), t);
        const std::vector<float> vecWidths = ubk::SampleFloats(ubk::AttributeOf(pCurve, "widths"), t);
        EXPECT_EQ(vecCounts, std::vector<float>{float(3 + t)});
        EXPECT_EQ(vecPoints.size(), size_t(3 * (3 + t)));
        EXPECT_EQ(vecWidths, std::vector<float>(size_t(3 + t), 0.5f));
        ASSERT_GE(vecPoints.size(), 3u);
        EXPECT_EQ(std::vector<float>(vecPoints.begin(), vecPoints.begin() + 3), (std::vector<float>{2, 6, 4}));
    }
    ExpectReadByTinyusdz({Path("spines.usd"), Path("growing.usd")});
}

TEST_F(UsdBatchExportTest, LeafReferencesBecomePointInstancers)
{
    CSampleTreeKit sample(SSampleTreeRecipe::Trunk());
    ubk::AddLeafMeshAsset(sample.Model(), 7, "Fern");
    ubk::AddLeafMeshAsset(sample.Model(), 3, "Moss");
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.IncludeLeafReferences = true;
    sSettings.TransformScale = 2.0f;
    sSettings.AnimationWind = true;
    CTreeGeometryKit kit(sSettings);
    kit.AttachModel(&sample.Model());
    const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
    kit.SetAxisMatrix(ubk::c_afIdentity);
    STreeGeometryBatch& trunk = *sTree.pTrunk;
    // Keys (1, 7, 0) and (1, 3, 0) have prototypes, numbered in key order: (1, 3, 0) is 0, (1, 7, 0) is 1.
    kit.AddLeafReference(trunk, 1, {1, 2, 3}, {0, 0, 1}, 90.0f, 1.5f).MeshID = 7;
    kit.AddLeafReference(trunk, 1, {2, 2, 3}, {1, 0, 0}, 0.0f, 1.0f).MeshID = 3;
    kit.AddLeafReference(trunk, 0, {1, 3, 4}, {0, 0, 1}, 0.0f, 1.0f).MeshID = 9; // no such prototype
    // A vector that holds no reference gives no instancer.
    sTree.pBranch->LeafReferencesByMaterial[1];
    ubk::CScriptedFrames frames(2);
    kit.Geometry().SetFrameSource(&frames);
    CUsdaFileView view;
    ASSERT_TRUE(ExportAndRead(kit, "instancers.usd", view));

    const SUsdaPrim* pInstancer = view.FindPrim("/Tree/LOD0/Trunk_1/LeafReferences");
    ASSERT_NE(pInstancer, nullptr);
    EXPECT_EQ(pInstancer->strTypeName, "PointInstancer");
    // Ascending material ID, then in order: the reference on material 0 first.
    EXPECT_EQ(ubk::AttributeOf(pInstancer, "positions").defaultValue.Floats(),
              (std::vector<float>{0, 1, 1, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(ubk::AttributeOf(pInstancer, "scales").defaultValue.Floats(),
              (std::vector<float>{2, 2, 2, 3, 3, 3, 2, 2, 2}));
    EXPECT_EQ(ubk::AttributeOf(pInstancer, "orientations").strTypeName, "quath[]");
    EXPECT_EQ(ubk::AttributeOf(pInstancer, "orientations").defaultValue.Floats(),
              (std::vector<float>{1, 0, 0, 0, 0.70703125f, 0, 0, 0.70703125f, 1, 0, 0, 0}));
    EXPECT_EQ(ubk::AttributeOf(pInstancer, "protoIndices").defaultValue.Ints(), (std::vector<int>{0, 1, 0}));
    ASSERT_NE(pInstancer->Relationship("prototypes"), nullptr);
    EXPECT_EQ(pInstancer->Relationship("prototypes")->vecTargets,
              (std::vector<std::string>{"/Tree/LeafMeshes/Leaf_Moss_lod0", "/Tree/LeafMeshes/Leaf_Fern_lod0"}));
    for (const char* szName : {"positions", "scales", "orientations", "protoIndices"})
        EXPECT_FALSE(ubk::AttributeOf(pInstancer, szName).bHasSamples) << szName;
    EXPECT_EQ(view.FindPrim("/Tree/LOD0/Trunk_1/Branch/LeafReferences"), nullptr);

    // The orientation carries the export axes: a swap of Y and Z with angle 0 is the swap's own rotation (a mirror,
    // taken as the rotation of its negation: a half turn about (0, 1, -1)).
    {
        SExportSettings sSwap = CTreeGeometryKit::MakeSettings();
        sSwap.IncludeLeafReferences = true;
        CTreeGeometryKit swapKit(sSwap);
        const ubk::SBatchTree sSwapTree = ubk::FillBatchTree(swapKit);
        swapKit.AddLeafReference(*sSwapTree.pTrunk, 0, {1, 2, 3}, {0, 0, 1}, 0.0f, 1.0f);
        CUsdaFileView swapView;
        ASSERT_TRUE(ExportAndRead(swapKit, "swapped.usd", swapView));
        const SUsdaPrim* pSwapped = swapView.FindPrim("/Tree/LOD0/Trunk_1/LeafReferences");
        ASSERT_NE(pSwapped, nullptr);
        const std::vector<float> vecSwap = ubk::AttributeOf(pSwapped, "orientations").defaultValue.Floats();
        ASSERT_EQ(vecSwap.size(), 4u);
        EXPECT_EQ(vecSwap[0], 0.0f);
        EXPECT_EQ(vecSwap[1], 0.0f);
        EXPECT_EQ(std::fabs(vecSwap[2]), 0.70703125f);
        EXPECT_EQ(vecSwap[3], -vecSwap[2]);
        // No prototypes at all: neither indices nor targets.
        EXPECT_EQ(pSwapped->Attribute("protoIndices"), nullptr);
        EXPECT_EQ(pSwapped->Relationship("prototypes"), nullptr);
        EXPECT_EQ(ubk::AttributeOf(pSwapped, "scales").defaultValue.Floats(), (std::vector<float>{1, 1, 1}));
    }
    ExpectReadByTinyusdz({Path("instancers.usd"), Path("swapped.usd")});
}

TEST_F(UsdBatchExportTest, OutsideReadersTakeTheKitsStaticAndAnimatedExports)
{
    const auto exportKit = [&](const char* szName, bool bWind, bool bGrowth) {
        SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
        sSettings.AnimationWind = bWind;
        sSettings.AnimationGrowth = bGrowth;
        sSettings.IncludeBranchSpines = true;
        sSettings.CacheExtraAttributes = true;
        sSettings.CacheVelocities = true;
        CTreeGeometryKit kit(sSettings);
        const ubk::SBatchTree sTree = ubk::FillBatchTree(kit);
        kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 3});
        kit.AddSpinePoint(*sTree.pTrunk, {1, 2, 5});
        ubk::CScriptedFrames frames(3);
        frames.m_fStepX = 0.25f;
        kit.Geometry().SetFrameSource(&frames);
        EXPECT_TRUE(ubk::Exporter().Export(&kit.Geometry(), Path(szName)));
    };
    exportKit("static.usd", false, false);
    exportKit("windy.usd", true, false);
    exportKit("grown.usd", false, true);
    std::string strSkip;
    const std::vector<SNodeUsdReport> vecReports =
        ReadWithNodeOracles({Path("static.usd"), Path("windy.usd"), Path("grown.usd")}, strSkip);
    if (vecReports.empty())
        GTEST_SKIP() << strSkip;
    ASSERT_EQ(vecReports.size(), 3u);
    for (const SNodeUsdReport& sReport : vecReports)
        EXPECT_TRUE(sReport.bTinyusdzRead) << sReport.strFile << ": " << sReport.strTinyusdzError;

    // three: the two meshes (the quad as two triangles), the branch's two materials as two groups, and the world box
    // of the points: the translates applied, a foot per unit (the size reference of six units), Z up turned to Y up.
    const SNodeUsdReport& sStatic = vecReports[0];
    ASSERT_TRUE(sStatic.bThreeRead) << sStatic.strThreeError;
    EXPECT_EQ(sStatic.dThreeTriangles, 3.0 + 2.0);
    std::map<std::string, std::vector<double>> mapGroups(sStatic.vecThreeMeshes.begin(), sStatic.vecThreeMeshes.end());
    EXPECT_EQ(mapGroups.size(), 2u);
    EXPECT_EQ(mapGroups["Trunk_1"], std::vector<double>{3});
    EXPECT_EQ(mapGroups["Branch"], (std::vector<double>{1, 1}));
    ASSERT_TRUE(sStatic.bThreeHasBox);
    // In the file (2x, 2z, 2y) of model points x in [1, 2], y in [2, 3], z in [3, 6]: x in [2, 4], y in [6, 12],
    // z in [4, 6]; Z up read as Y up: (x, z, -y).
    const double dFoot = double(0.3048f);
    const std::array<double, 6> adExpected = {2 * dFoot, 4 * dFoot, -12 * dFoot, 4 * dFoot, 6 * dFoot, -6 * dFoot};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(sStatic.adThreeBox[i], adExpected[i], 1e-5) << i;
}

namespace UsdBatchExportTestKit
{
// Every batch of the tree, parents first, with its path text below the root.
void ForEachBatch(const STreeGeometryBatch& batch, const std::string& strPath,
                  const std::function<void(const STreeGeometryBatch&, const std::string&)>& fnVisit)
{
    const std::string strOwn = strPath + "/" + batch.Name;
    fnVisit(batch, strOwn);
    for (const auto& pChild : batch.Children)
        ForEachBatch(*pChild, strOwn, fnVisit);
}

// A mesh prim's points, normals and triangles (its faces fanned) for the mesh checker.
CMeshChecker CheckerOf(const SUsdaPrim& mesh)
{
    const auto vec3 = [](const std::vector<float>& vecValues) {
        std::vector<OxaVec3> vecOut;
        for (size_t i = 0; i + 2 < vecValues.size(); i += 3)
            vecOut.emplace_back(vecValues[i], vecValues[i + 1], vecValues[i + 2]);
        return vecOut;
    };
    const SUsdaAttribute* pPoints = mesh.Attribute("points");
    const SUsdaAttribute* pNormals = mesh.Attribute("normals");
    const SUsdaAttribute* pCounts = mesh.Attribute("faceVertexCounts");
    const SUsdaAttribute* pIndices = mesh.Attribute("faceVertexIndices");
    if (!pPoints || !pNormals || !pCounts || !pIndices)
    {
        ADD_FAILURE() << mesh.strPath << " lacks its geometry";
        return CMeshChecker({}, {}, {}, {});
    }
    const std::vector<int> vecCounts = pCounts->defaultValue.Ints();
    const std::vector<int> vecCorners = pIndices->defaultValue.Ints();
    std::vector<uint32_t> vecTriangles;
    size_t nFirst = 0;
    for (const int nCount : vecCounts)
    {
        for (int k = 1; k + 1 < nCount && nFirst + size_t(k) + 1 < vecCorners.size() + 1; ++k)
            for (const size_t n : {nFirst, nFirst + size_t(k), nFirst + size_t(k) + 1})
                vecTriangles.push_back(n < vecCorners.size() ? uint32_t(vecCorners[n]) : UINT32_MAX);
        nFirst += size_t(nCount);
    }
    return CMeshChecker(vec3(pPoints->defaultValue.Floats()), vec3(pNormals->defaultValue.Floats()), {},
                        vecTriangles);
}
} // namespace UsdBatchExportTestKit

TEST_F(UsdBatchExportTest, ComputedTreeThroughTheExportDriver)
{
    // A host that makes the material lists' rows: the leaves get their material and the built-in card mesh.
    CGeneratorGroupSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    CSampleTreeKit sample(SSampleTreeRecipe{"usd", 3, 0, 4});
    sample.ShapeAsTree();
    ASSERT_TRUE(sample.GetErrors().empty());
    sample.ComputeSynchronously();
    SExportSettings sSettings;
    sSettings.IncludeBranchSpines = true;
    sSettings.IncludeLeafReferences = true;
    sSettings.TextureSkipWriting = true;

    // What the prepared batches hold, by path; then the file, on one and on four threads.
    struct SBatchFacts
    {
            size_t nPoints = 0;
            size_t nReferences = 0;
            size_t nDepth = 0; // the root 1, the level 2, the trunk 3
            bool bSpine = false;
    };
    const auto exportTree = [&](const char* szName, int nThreads, std::map<std::string, SBatchFacts>& mapFacts) {
        CScopedThreadCount threads(nThreads);
        auto pGeometry = std::make_unique<CTreeGeometry>(&sample.Model(), sSettings);
        sample.Model().BuildGeometry(*pGeometry);
        pGeometry->BuildMaterialTable();
        CExportManager manager;
        manager.SetCurrentExport(&sample.Model(), std::move(pGeometry), QString::fromStdString(Path(szName)));
        ASSERT_TRUE(manager.PrepareExport());
        ubk::ForEachBatch(manager.GetGeometry()->RootBatch, "",
                          [&](const STreeGeometryBatch& batch, const std::string& strPath) {
                              SBatchFacts& sFacts = mapFacts[strPath];
                              sFacts.nPoints = batch.PointIndices.size();
                              for (const auto& entry : batch.LeafReferencesByMaterial)
                                  sFacts.nReferences += entry.second.size();
                              sFacts.nDepth = size_t(std::count(strPath.begin(), strPath.end(), '/'));
                              sFacts.bSpine = !batch.Spine.empty();
                          });
        ASSERT_TRUE(manager.WriteExport());
    };
    std::map<std::string, SBatchFacts> mapFacts, mapFacts4;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("one"))));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("four"))));
    exportTree("one/computed.usd", 1, mapFacts);
    exportTree("four/computed.usd", 4, mapFacts4);
    EXPECT_NE(HashFileBytes(Path("one/computed.usd")), 0u);
    EXPECT_EQ(HashFileBytes(Path("one/computed.usd")), HashFileBytes(Path("four/computed.usd")));

    CUsdaFileView view;
    ASSERT_TRUE(ReadBack(view, Path("one/computed.usd")));
    size_t nMeshes = 0;
    for (const SUsdaPrim* pPrim : view.AllPrims())
    {
        if (pPrim->strTypeName != "Mesh" || pPrim->strPath.find("/LeafMeshes") != std::string::npos)
            continue;
        SCOPED_TRACE(pPrim->strPath);
        ++nMeshes;
        const CMeshChecker checker = ubk::CheckerOf(*pPrim);
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(checker.NormalsUnit());
        ASSERT_EQ(mapFacts.count(pPrim->strPath), 1u);
        EXPECT_EQ(checker.GetPositions().size(), mapFacts[pPrim->strPath].nPoints);
    }
    // The trunk, its three branches and their leaves.
    EXPECT_GE(nMeshes, 4u);
    std::string strTrunk;
    size_t nBranches = 0;
    size_t nReferences = 0;
    for (const auto& [strPath, sFacts] : mapFacts)
    {
        SCOPED_TRACE(strPath);
        if (sFacts.nDepth == 3 && sFacts.nPoints > 0)
        {
            EXPECT_TRUE(strTrunk.empty()) << strTrunk;
            strTrunk = strPath;
        }
        if (sFacts.nDepth == 4 && sFacts.bSpine)
            ++nBranches;
        // Every batch with leaf references has its instancer, one instance per reference.
        nReferences += sFacts.nReferences;
        const SUsdaPrim* pInstancer = view.FindPrim(strPath + "/LeafReferences");
        EXPECT_EQ(pInstancer != nullptr, sFacts.nReferences > 0);
        if (pInstancer != nullptr)
        {
            EXPECT_EQ(ubk::AttributeOf(pInstancer, "positions").defaultValue.Count(), sFacts.nReferences);
        }
        // Every batch with a spine has its curve.
        EXPECT_EQ(view.FindPrim(strPath + "/Spine") != nullptr, sFacts.bSpine);
    }
    EXPECT_EQ(nBranches, 3u);
    EXPECT_EQ(nReferences, sample.Leaves()->m_vecNodes.size());
    EXPECT_GT(nReferences, 0u);
    // The trunk's spine starts at the trunk's foot, its batch origin, and rises along the up axis Z.
    ASSERT_FALSE(strTrunk.empty());
    ASSERT_TRUE(mapFacts[strTrunk].bSpine);
    const std::vector<float> vecSpine =
        ubk::AttributeOf(view.FindPrim(strTrunk + "/Spine"), "points").defaultValue.Floats();
    ASSERT_GE(vecSpine.size(), 6u);
    EXPECT_NEAR(vecSpine[0], 0.0f, 1e-4f);
    EXPECT_NEAR(vecSpine[1], 0.0f, 1e-4f);
    EXPECT_NEAR(vecSpine[2], 0.0f, 1e-4f);
    EXPECT_GT(vecSpine[vecSpine.size() - 1], 1.0f);
}
