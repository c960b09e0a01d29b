// Decals on a computed trunk: the mesh laid onto the trunk's skin (every vertex on its ray's hit, lifted along
// the placement frame), the substitute cube and its messages, the season's drop, "Keep" and "Discard" over the
// trunk's edge, the height offset, the orientation, the built-in grid read once, and the same skins on one and
// four threads.
#include "nodes/DecalNode/DecalNode.h"
#include "DecalTrunk.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "TrunkRayCast.h"
#include "VertexEditLoss.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/DecalNode/DecalGrid.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "tables/MessageTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Adds an application directory to the leaf mesh rig's application object, because the built-in
// decal grid is a file that is looked up below that directory.
class CDecalModelSysApp : public CLeafMeshSysApp
{
    public:
        // Points to the parent of the test data directory. TheBuiltInGridIsReadOncePerProcess
        // expects the grid's path to end in /app_data/grid.obj, so that folder has to lie there.
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }
};

// A standing trunk carrying a decal generator of nCount decals.
struct SDecalTrunk
{
        explicit SDecalTrunk(int nCount = 1)
        {
            // The trunk and the decal generator are set up here, but nothing is computed yet.
            // Tests change materials and rows first and then call Compute().
            m_kit.SpreadForViewing();
            m_pDecals = m_kit.AddChildGenerator("Decal", m_kit.Trunk(), 2, nCount);
            // The kit's trunk is about one unit thick where the decals sit: they stay on its face.
            Set("Mesh:Scale:Absolute", c_fSize);
            // Below the trunk's thin tip.
            Set("Generation:First", 0.2f);
            Set("Generation:Last", 0.5f);
        }
        // The absolute size that the constructor sets. The expected lifts below are multiples of
        // it, so changing it moves rows and expectations together.
        static constexpr float c_fSize = 0.3f;
        // A library material whose cut-out mesh is nCutout (-1 none) as the decals' one material.
        int32_t UseMaterial(int32_t nCutout)
        {
            std::string strName = "decal material";
            CAssets& assets = m_kit.Model().GetAssets();
            // AddMaterial returns an index into the material list, which is not the material's ID.
            // The reference points into that list, so it must not be used after another material
            // has been added; the ID is copied out for the later steps.
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            sMaterial.CutoutMeshID = nCutout;
            const int32_t nId = sMaterial.ID;
            auto* pList = dynamic_cast<OxaMultiProperty*>(m_pDecals->FindProperty("Mesh:Material"));
            // Appends an entry just when the list is empty, so a second call puts its material
            // into the same first entry and the decals keep a single material. If the row is
            // missing or cannot grow, the result is 0 and no material is assigned.
            if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
                return 0;
            // The refresh stands between adding the material and writing its ID, so the clamped
            // set below works with references that already take the new material into account.
            m_kit.Model().RefreshMaterialReferences(true, true);
            pList->GetChildProperty(0, 0)->SetClampedInt(nId);
            return nId;
        }
        bool Set(const std::string& strName, float fValue) { return m_kit.Set(m_pDecals, strName, fValue); }
        // Computes the tree and returns the generator's nodes that are decals, in generator order.
        // It can be called again after rows have changed; m_pTrunk and the returned list belong to
        // the latest call, so callers take the new list each time.
        std::vector<CDecalNode*> Compute()
        {
            m_pTrunk = m_kit.ComputeTrunk();
            std::vector<CDecalNode*> vecDecals;
            for (CNode* pNode : m_pDecals->m_vecNodes)
                if (auto* p = dynamic_cast<CDecalNode*>(pNode))
                    vecDecals.push_back(p);
            return vecDecals;
        }
        // Gathers message IDs from the reports still held per thread and from the merged messages,
        // so a test need not know whether the merge has already happened. Duplicates are kept,
        // which CountReported relies on. A merged message counts once and only while it still has
        // a reporter.
        std::vector<int32_t> Reported() const
        {
            std::vector<int32_t> vecIds;
            for (const std::vector<SMessageReport>& vecThread : m_pDecals->m_sMessageCollector.m_vecThreadReports)
                for (const SMessageReport& s : vecThread)
                    vecIds.push_back(s.m_nId);
            for (const SMergedMessage& s : m_pDecals->m_sMessageCollector.m_vecMergedMessages)
                if (!s.m_setReporters.empty())
                    vecIds.push_back(s.m_nId);
            return vecIds;
        }
        bool Reported(int32_t nId) const
        {
            const std::vector<int32_t> vecIds = Reported();
            return std::find(vecIds.begin(), vecIds.end(), nId) != vecIds.end();
        }

        // The order of these members matters. The application object is built first, the scope
        // takes it second and the tree kit comes third; destruction runs the other way round, so
        // the kit is gone before the scope ends and the application object goes last.
        CDecalModelSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{SSampleTreeRecipe::Trunk()};
        CGenerator* m_pDecals = nullptr;
        CBranchNode* m_pTrunk = nullptr;
};

// The second column of the placement frame points out of the trunk, so its negative is the
// direction in which the decal's rays run. It is normalised so that ray distances are lengths in
// world units.
OxaVec3 PlacementDown(const CDecalNode& decal)
{
    return -decal.m_matPlacementFrame.GetColumn(1).Normalized();
}

// Lays the vertices of all skins end to end as 4-byte words, in decal order, for a comparison bit
// by bit. An empty skin adds nothing, so callers check the result's size too.
std::vector<float> DecalSkinWords(const std::vector<CDecalNode*>& vecDecals)
{
    std::vector<float> vecWords;
    for (const CDecalNode* p : vecDecals)
    {
        const CSkin& skin = p->MainSkin();
        const float* pWords = reinterpret_cast<const float*>(skin.m_pVertices);
        vecWords.insert(vecWords.end(), pWords, pWords + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
    }
    return vecWords;
}
} // namespace

TEST(DecalModel, TheMeshLiesOnTheTrunkLiftedAlongThePlacementFrame)
{
    SDecalTrunk tree(3);
    tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
    const std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_NE(tree.m_pTrunk, nullptr);
    ASSERT_EQ(vecDecals.size(), 3u);
    EXPECT_TRUE(tree.m_kit.GetErrors().empty());
    for (CDecalNode* pDecal : vecDecals)
    {
        ASSERT_TRUE(pDecal->TestState(CNode::c_uiStateValidPosition));
        const CSkin& skin = pDecal->MainSkin();
        // A square grid of 4 cells a side has 5 x 5 vertices.
        ASSERT_EQ(skin.m_uiNumVertices, 25u);
        EXPECT_TRUE(CMeshChecker(skin).IsSound());
        const OxaVec3 K = PlacementDown(*pDecal);
        for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            SCOPED_TRACE(i);
            const OxaVec3 p = skin.m_pVertices[i].in_vPosition.GetXYZ();
            float t = 0.0f;
            OxaVec3 n;
            // Fatal, since t and n mean nothing after a miss. The printed position, direction and
            // level data identify the vertex that missed.
            ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, p, K, t, n))
                << FormatVec3(p) << " K " << FormatVec3(K) << " pos " << FormatVec3(pDecal->m_vecPos) << " lod "
                << FormatVec3(skin.m_pVertices[i].in_vLodData.GetXYZ());
            // A ray from the finished vertex back along K has to meet the trunk after exactly the
            // lift: 0.1 x 0.3 x 0.1 = 0.003 units.
            EXPECT_NEAR(t, 0.1f * SDecalTrunk::c_fSize * 0.1f, 1e-5f) << "H - lift K, lift = offset x size x 0.1";
            const OxaVec3 vecNormal = skin.m_pVertices[i].in_vNormal.GetXYZ();
            // The vertex takes the normal of the trunk where its ray hit, not the normal of the
            // flat grid. The next check adds the side: the normal looks against the ray.
            EXPECT_NEAR(Dot(vecNormal, n), 1.0f, 1e-4f);
            EXPECT_GT(Dot(vecNormal, -K), 0.0f) << "out of the trunk";
        }
        // The grid's centre (vertex 12) lands on the snapped placement point.
        const OxaVec3 c = skin.m_pVertices[12].in_vPosition.GetXYZ();
        const OxaVec3 vecExpected = pDecal->m_vecPos - K * (0.1f * SDecalTrunk::c_fSize * 0.1f);
        EXPECT_NEAR((c - vecExpected).Length(), 0.0f, 1e-4f);
        float t = 0.0f;
        OxaVec3 n;
        // The ray starts one unit outside the placement point, so a distance of 1 means that the
        // point itself lies on the surface.
        ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, pDecal->m_vecPos - K, K, t, n));
        EXPECT_NEAR(t, 1.0f, 1e-4f) << "the placement point snapped onto the trunk's surface";
    }
    // 67 is the message for a material without a cut-out mesh, as SubstituteCubeAndTheSeasonDrop
    // shows; here the material has one.
    EXPECT_FALSE(tree.Reported(67));
}

TEST(DecalModel, SameSkinsOnOneAndFourThreads)
{
    std::vector<float> vecOne, vecFour;
    for (int nThreads : {1, 4})
    {
        // Declared before the tree, so the thread count covers the tree's whole life and ends
        // after the tree has been destroyed.
        CScopedThreadCount threads(nThreads);
        SDecalTrunk tree(20);
        tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
        (nThreads == 1 ? vecOne : vecFour) = DecalSkinWords(tree.Compute());
    }
    // Two empty results would compare as equal, so the test first makes sure that there is
    // something to compare.
    ASSERT_FALSE(vecOne.empty());
    ASSERT_EQ(vecOne.size(), vecFour.size());
    // memcmp leaves no tolerance: a sum formed in another order by the threads, and so rounded
    // differently, would already fail.
    EXPECT_EQ(std::memcmp(vecOne.data(), vecFour.data(), vecOne.size() * sizeof(float)), 0);
}

TEST(DecalModel, TheBuiltInGridIsReadOncePerProcess)
{
    // Four threads and twenty decals give the shared grid many chances of being requested at the
    // same time, while the read count must still be 1.
    CScopedThreadCount threads(4);
    SDecalTrunk tree(20);
    tree.UseMaterial(999999); // a cut-out mesh the library does not hold: the built-in grid
    const std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 20u);
    // 81 vertices tell the built-in grid from the 25 of the test grid and the 24 of the substitute
    // cube.
    for (CDecalNode* pDecal : vecDecals)
        EXPECT_EQ(pDecal->MainSkin().m_uiNumVertices, 81u);
    // The counter covers the whole process, so it stays at 1 even when another test has already
    // caused the read.
    EXPECT_EQ(GetDecalGridReadCount(), 1u);
    const SMeshInfo* pGrid = GetDecalGridMesh();
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->Name, "grid");
    ASSERT_FALSE(pGrid->Lods.empty());
    const std::string strSuffix = "/app_data/grid.obj";
    const std::string& strFile = pGrid->Lods[0].Filename;
    // Keeps the subtraction in the next line from wrapping around when the path is shorter than
    // the suffix.
    ASSERT_GE(strFile.size(), strSuffix.size());
    EXPECT_EQ(strFile.substr(strFile.size() - strSuffix.size()), strSuffix);
}

TEST(DecalModel, SubstituteCubeAndTheSeasonDrop)
{
    {
        SDecalTrunk tree;
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        // 24 vertices are six faces with four corners each, and the 36 indices are two triangles
        // per face.
        EXPECT_EQ(vecDecals[0]->MainSkin().m_uiNumVertices, 24u) << "no material: the cube";
        EXPECT_EQ(vecDecals[0]->MainSkin().m_uiNumIndices, 36u);
        // Without any material the cube comes silently. In the next block a material is assigned
        // but has no mesh: the cube is the same, yet message 67 is reported.
        EXPECT_TRUE(tree.Reported().empty());
    }
    {
        SDecalTrunk tree;
        tree.UseMaterial(-1); // a material without a cut-out mesh
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        EXPECT_EQ(vecDecals[0]->MainSkin().m_uiNumVertices, 24u);
        EXPECT_TRUE(tree.Reported(67));
    }
    {
        SDecalTrunk tree;
        tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
        // The drop time 0.1 lies before the season 0.5, so the decal has already dropped when the
        // tree is computed.
        tree.Set("Season:Drop time", 0.1f);
        tree.m_kit.Model().m_sTimelineData.m_fSeason = 0.5f;
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        EXPECT_TRUE(tree.Reported(97));
        EXPECT_TRUE(tree.Reported(68));
        const SMessageDefinition* pMessage = GetMessageDefinition(68);
        ASSERT_NE(pMessage, nullptr);
        // rfind with position 0 tests whether the text starts with these words; the rest of the
        // message is free to change.
        EXPECT_EQ(pMessage->m_strText.rfind("Materials are chosen from the set of all assigned materials", 0), 0u);
        // A dropped decal keeps its node in the generator's list. It is marked by an invalid
        // position and an empty skin, so code that walks the nodes has to test for that.
        EXPECT_FALSE(vecDecals[0]->TestState(CNode::c_uiStateValidPosition));
        EXPECT_EQ(vecDecals[0]->MainSkin().m_uiNumVertices, 0u);
    }
}

TEST(DecalModel, KeepOrDiscardOverTheTrunksEdge)
{
    // The value is the stored item of "Decal:Failures": 0 keeps a decal whose rays partly miss, 1
    // discards it.
    for (int nStyle : {0, 1})
    {
        SCOPED_TRACE(nStyle == 0 ? "Keep" : "Discard");
        SDecalTrunk tree;
        tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
        tree.Set("Mesh:Scale:Absolute", 6.0f); // much wider than the trunk: the outer rays miss
        tree.Set("Decal:Failures", static_cast<float>(nStyle));
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        const CDecalNode& decal = *vecDecals[0];
        if (nStyle == 1)
        {
            // Discarding concerns the whole decal: the vertices in the middle, which would hit the
            // trunk, are not built either.
            EXPECT_FALSE(decal.TestState(CNode::c_uiStateValidPosition));
            EXPECT_EQ(decal.MainSkin().m_uiNumVertices, 0u);
            continue;
        }
        ASSERT_EQ(decal.MainSkin().m_uiNumVertices, 25u);
        // The corner vertices missed: they stay in the mesh's plane through the placement point.
        const OxaVec3 K = PlacementDown(decal);
        const OxaVec3 corner = decal.MainSkin().m_pVertices[0].in_vPosition.GetXYZ();
        // Vertex 0 is a corner of the grid. A missed vertex gets no lift: at size 6 the lift would
        // be 0.1 x 6 x 0.1 = 0.06, far outside this tolerance.
        EXPECT_NEAR(Dot(corner - decal.m_vecPos, K), 0.0f, 1e-4f);
    }
}

TEST(DecalModel, HeightOffsetAndOrientation)
{
    SDecalTrunk tree;
    tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
    tree.Set("Decal:Height:Amount", 0.5f);
    tree.Set("Decal:Height:Zero", 0.1f);
    std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 1u);
    const CDecalNode& decal = *vecDecals[0];
    const OxaVec3 K = PlacementDown(decal);
    for (uint32_t i = 0; i < decal.MainSkin().m_uiNumVertices; ++i)
    {
        float t = 0.0f;
        OxaVec3 n;
        ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, decal.MainSkin().m_pVertices[i].in_vPosition.GetXYZ(), K, t, n));
        const float s = SDecalTrunk::c_fSize;
        // With size 0.3 the lift is 0.003, and the height adds (0.5 - 0.1) x 0.5 x 0.3 = 0.06, so
        // the expected distance is 0.063. A material without a height map counts as height 0.5
        // everywhere.
        EXPECT_NEAR(t, 0.01f * s + (0.5f - 0.1f) * 0.5f * s, 1e-4f) << "no height map: the middle height, outwards";
    }

    // Copied by value, because the second Compute() below may change or replace the node that the
    // reference stands for.
    const OxaMatrix3 matStraight = decal.m_matFrame;
    // An amount of 0 takes the height out again, whatever the zero level is, and leaves the
    // orientation as the one difference between the two runs.
    tree.Set("Decal:Height:Amount", 0.0f);
    tree.Set("Decal:Orientation", 0.25f);
    vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 1u);
    const OxaMatrix3& matTurned = vecDecals[0]->m_matFrame;
    const OxaVec3 vecNormal = -PlacementDown(*vecDecals[0]);
    // The dot product alone would accept a quarter turn either way. The cross product with the
    // normal then fixes the direction: straight, turned and normal form a right-handed set.
    EXPECT_NEAR(Dot(matTurned.GetColumn(0), matStraight.GetColumn(0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(Cross(matStraight.GetColumn(0), matTurned.GetColumn(0)), vecNormal), 1.0f, 1e-4f)
        << "a quarter turn about the surface normal";
    // The oriented frame carries the surface normal in its third column, while the placement frame
    // has it in the second.
    EXPECT_NEAR(Dot(matTurned.GetColumn(2), vecNormal), 1.0f, 1e-5f);
}

namespace
{
// Where vertex i of the decal's mesh (whose levels are alike) stood before it was cast onto the trunk: the
// attachment point plus the mesh position scaled by the decal's size and turned by the oriented frame.
OxaVec3 UnprojectedPosition(const CDecalNode& decal, const SMeshInfo& sMesh, uint32_t i)
{
    // Uses the first level, which will do because the test grid's levels are alike. The result has
    // neither the lift nor a height in it.
    const SMeshVertex& m = sMesh.Lods[0].Vertices[i];
    const OxaVec3 p = m.Position * decal.m_fSize;
    return decal.m_vecPos + decal.m_matFrame.GetColumn(0) * p.x + decal.m_matFrame.GetColumn(1) * p.y +
           decal.m_matFrame.GetColumn(2) * p.z;
}

int CountReported(const SDecalTrunk& tree, int32_t nId)
{
    // The count keeps duplicates, so a caller can see a second report of the same message, which
    // Reported(nId) would hide.
    const std::vector<int32_t> vecIds = tree.Reported();
    return static_cast<int>(std::count(vecIds.begin(), vecIds.end(), nId));
}
} // namespace

TEST(DecalModel, TheStretchLimitIsInUnitsOfTheDecalsSize)
{
    // The trunk curves and leans under the grid: its vertices travel different distances to it.
    SDecalTrunk tree;
    const int32_t nGrid = AddSquareGridMesh(tree.m_kit.Model(), 4);
    tree.UseMaterial(nGrid);
    std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 1u);
    const SMeshInfo* pGrid = tree.m_kit.Model().GetAssets().GetMeshInfo(nGrid);
    ASSERT_NE(pGrid, nullptr);
    const CDecalNode& decal = *vecDecals[0];
    const float s = decal.m_fSize;
    ASSERT_LT(s, 0.5f) << "a size well below 1 tells the limit x size from the limit alone";
    const OxaVec3 K = PlacementDown(decal);
    float fLongest = 0.0f, fShortest = 1e9f;
    for (uint32_t i = 0; i < decal.MainSkin().m_uiNumVertices; ++i)
    {
        // From a size above the vertex: the centre vertex starts on the surface.
        float t = 0.0f;
        OxaVec3 n;
        // The ray starts one size above the vertex, so t - s is the way from the vertex to the
        // surface, with a sign. With s = 0.3 and t = 0.28 the surface lies 0.02 above the vertex,
        // which thus started inside the trunk.
        ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, UnprojectedPosition(decal, *pGrid, i) - K * s, K, t, n));
        // The travel, whichever way: the trunk leans under the decal, so some vertices start inside it.
        fLongest = std::max(fLongest, std::fabs(t - s));
        fShortest = std::min(fShortest, std::fabs(t - s));
    }
    const float fStretch = fLongest - fShortest;
    // Without a measurable difference between the rays, the two limits below would not lie on
    // either side of anything.
    ASSERT_GT(fStretch, 1e-3f);

    // "Discard" makes a broken limit visible as an invalid decal with an empty skin.
    ASSERT_TRUE(tree.Set("Decal:Failures", 1.0f));
    for (const auto& [fFactor, bKept] : {std::pair{0.8f, false}, std::pair{1.25f, true}})
    {
        SCOPED_TRACE(fFactor);
        // The limit row is in units of the decal's size, hence the division. With a stretch of
        // 0.03 and size 0.3, the factor 0.8 gives a limit of 0.08, which is 0.024 units and too
        // little; 1.25 gives 0.125, which is 0.0375 units and enough. A limit compared without the
        // size would keep the first decal as well, since 0.08 is above 0.03.
        ASSERT_TRUE(tree.Set("Decal:Failures:Stretch limit", fFactor * fStretch / s));
        vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        EXPECT_EQ(vecDecals[0]->TestState(CNode::c_uiStateValidPosition), bKept);
        EXPECT_EQ(vecDecals[0]->MainSkin().m_uiNumVertices, bKept ? 25u : 0u);
    }
}

TEST(DecalModel, TheHeightMapWrapsAcrossItsColumnsAndRows)
{
    // A height map of two columns, 0 on the left and 1 on the right: a vertex past the last column's centre blends
    // the last column with the first one (the map repeats), u = 1 samples the first column again. A map of one
    // texel holds its height everywhere.
    struct SMap
    {
            int w, h;
            std::vector<float> vecTexels;
            float afHeightByU[5]; // at u = 0, 0.25, 0.5, 0.75, 1
    };
    // With two columns, u x width gives 0, 0.5, 1, 1.5 and 2. At 1.5 the sample lies halfway
    // between column 1 and column 0 beyond the edge, hence 0.5, and at 2 it is back on column 0.
    // Both rows are alike, so v does not affect the expected height.
    const SMap asMaps[] = {{2, 2, {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
                           {1, 1, {0.9f}, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f}}};
    for (const SMap& sMap : asMaps)
    {
        SCOPED_TRACE(testing::Message() << sMap.w << " x " << sMap.h);
        SDecalTrunk tree;
        const int32_t nMaterial = tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
        CAssets::SMaterial* pMaterial = tree.m_kit.Model().GetAssets().FindMaterial(nMaterial);
        ASSERT_NE(pMaterial, nullptr);
        // The material receives a plain pointer to a heap copy of the texels, and the test does
        // not free it. Buffer, width and height are set before Compute(), which samples them.
        float* pTexels = new float[sMap.vecTexels.size()];
        std::copy(sMap.vecTexels.begin(), sMap.vecTexels.end(), pTexels);
        pMaterial->HeightDisplacement.ImageData = pTexels;
        pMaterial->HeightDisplacement.ImageWidth = sMap.w;
        pMaterial->HeightDisplacement.ImageHeight = sMap.h;
        tree.Set("Decal:Height:Amount", 0.5f);
        tree.Set("Decal:Height:Zero", 0.25f);
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        const CDecalNode& decal = *vecDecals[0];
        ASSERT_EQ(decal.MainSkin().m_uiNumVertices, 25u);
        const float s = decal.m_fSize;
        const OxaVec3 K = PlacementDown(decal);
        for (uint32_t i = 0; i < decal.MainSkin().m_uiNumVertices; ++i)
        {
            const SSkinVertex& v = decal.MainSkin().m_pVertices[i];
            const float u = v.in_vTexCoords.x;
            // u falls on multiples of a quarter because the grid has four cells a side; 0.75
            // becomes index 3 of afHeightByU. The check below makes sure that u really sits on
            // such a step.
            const int nColumn = static_cast<int>(std::lround(u * 4.0f));
            ASSERT_NEAR(u, 0.25f * static_cast<float>(nColumn), 1e-6f);
            SCOPED_TRACE(testing::Message() << "vertex " << i << " u " << u);
            // From one unit above the vertex: those below the middle height sank into the trunk.
            float t = 0.0f;
            OxaVec3 n;
            ASSERT_TRUE(CastOntoTrunk(*tree.m_pTrunk, v.in_vPosition.GetXYZ() - K, K, t, n));
            // Subtracting 1 removes the raised start. At size 0.3, height 0 gives 0.003 - 0.0375 =
            // -0.0345, a vertex below the surface, and height 1 gives 0.003 + 0.1125 = 0.1155.
            EXPECT_NEAR(t - 1.0f, 0.1f * s * 0.1f + (sMap.afHeightByU[nColumn] - 0.25f) * 0.5f * s, 1e-4f);
        }
    }
}

TEST(DecalModel, PercentOfABranchParentScalesTheAttachmentRadius)
{
    // The size: the mesh's scale x ("+ % of parent" x the radius where the decal sits + absolute x size scalar).
    SDecalTrunk tree;
    const int32_t nGrid = AddSquareGridMesh(tree.m_kit.Model(), 4);
    tree.UseMaterial(nGrid);
    // A mesh scale other than 1, so a size formula that leaves the factor out cannot pass.
    tree.m_kit.Model().GetAssets().GetMeshInfo(nGrid)->Scale = 1.5f;
    tree.Set("Mesh:Scale:+ % of parent", 0.5f);
    const std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 1u);
    const CDecalNode& decal = *vecDecals[0];
    ASSERT_GT(decal.m_fAttachRadius, 0.0f);
    // The trunk's length and the radius at the decal have to differ clearly; otherwise a
    // percentage taken from the length could give the same size.
    ASSERT_GT(std::fabs(tree.m_pTrunk->GetLength() - decal.m_fAttachRadius), 0.1f);
    // For example, a radius of 0.5 and a size scalar of 1 would give 1.5 x (0.5 x 0.5 + 0.3 x 1) =
    // 0.825.
    const float s =
        1.5f * (0.5f * decal.m_fAttachRadius + SDecalTrunk::c_fSize * decal.GetEffectiveSizeScalar());
    EXPECT_NEAR(decal.m_fSize, s, 1e-5f);
}

TEST(DecalModel, TheOrientationTurnsAMeshWithDepthByItsExtents)
{
    // Extents (x, y, z) of the mesh's level; the turn each gets: about Y for most, about Z then X for a
    // mesh standing in its y-z plane, and the flat mesh's turn about the surface normal when z has no extent or the
    // box is not valid.
    enum ETurn
    {
        eAboutY,
        eAboutZThenX,
        eFlat
    };
    struct SCase
    {
            OxaVec3 vecExtent;
            ETurn eTurn;
    };
    // A box without depth, or one that is not valid (maximum below minimum, or infinite), gets the
    // flat turn. Of the others, a box with no width but some height turns about Z and then X. (0,
    // 0, 1) has neither width nor height and still turns about Y, so a zero width alone does not
    // decide.
    const SCase asCases[] = {{OxaVec3(1.0f, 1.0f, 1.0f), eAboutY},      {OxaVec3(0.0f, 1.0f, 1.0f), eAboutZThenX},
                             {OxaVec3(1.0f, 0.0f, 1.0f), eAboutY},      {OxaVec3(0.0f, 0.0f, 1.0f), eAboutY},
                             {OxaVec3(1.0f, 1.0f, 0.0f), eFlat},        {OxaVec3(-1.0f, 1.0f, 1.0f), eFlat},
                             {OxaVec3(INFINITY, 1.0f, 1.0f), eFlat}};
    constexpr float c_fTurn = 0.1f; // 36 degrees
    for (const SCase& c : asCases)
    {
        SCOPED_TRACE(FormatVec3(c.vecExtent));
        SDecalTrunk tree;
        const int32_t nGrid = AddSquareGridMesh(tree.m_kit.Model(), 4);
        tree.UseMaterial(nGrid);
        // The boxes of all levels are replaced while the vertices stay those of the flat grid, so
        // the test shows that the choice of turn follows the stored extents.
        for (SMeshLod& sLevel : tree.m_kit.Model().GetAssets().GetMeshInfo(nGrid)->Lods)
        {
            sLevel.Extents.m_vecMin = OxaVec3(-0.5f, -0.5f, -0.5f);
            sLevel.Extents.m_vecMax = sLevel.Extents.m_vecMin + c.vecExtent;
        }
        tree.Set("Decal:Orientation", c_fTurn);
        const std::vector<CDecalNode*> vecDecals = tree.Compute();
        ASSERT_EQ(vecDecals.size(), 1u);
        const CDecalNode& decal = *vecDecals[0];
        // The expected frame starts from the decal's own placement frame, so what is tested is the
        // turn and not where the decal sits.
        OxaMatrix3 matExpected = decal.m_matPlacementFrame;
        if (c.eTurn == eAboutY)
            matExpected.RotateY(c_fTurn * 360.0f);
        else if (c.eTurn == eAboutZThenX)
        {
            // The quarter turn about Z has to come first: the two rotations do not commute, and
            // swapping them gives a different frame.
            matExpected.RotateZ(90.0f);
            matExpected.RotateX(c_fTurn * 360.0f);
        }
        else
        {
            // In the flat case the in-plane axes are the first column and the negated third, and
            // the surface normal moves from the second column to the third. At 36 degrees the new
            // first column is about 0.81 R0 + 0.59 R1.
            const OxaVec3 R0 = matExpected.GetColumn(0), R1 = -matExpected.GetColumn(2);
            const float fc = std::cos(c_fTurn * 2.0f * 3.14159265f), fs = std::sin(c_fTurn * 2.0f * 3.14159265f);
            matExpected = OxaMatrix3::FromColumns(R0 * fc + R1 * fs, R1 * fc - R0 * fs, matExpected.GetColumn(1));
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((decal.m_matFrame.GetColumn(k) - matExpected.GetColumn(k)).Length(), 0.0f, 1e-5f) << "row " << k;
    }
}

TEST(DecalModel, VertexEditsLostOnlyWhenTheVertexCountChangesUnderThem)
{
    SDecalTrunk tree;
    tree.UseMaterial(AddSquareGridMesh(tree.m_kit.Model(), 4));
    const std::vector<CDecalNode*> vecDecals = tree.Compute();
    ASSERT_EQ(vecDecals.size(), 1u);
    CDecalNode& decal = *vecDecals[0];
    // The shared check edits the decal and uses the lambda to count the reports of the lost-edits
    // message. A fatal failure inside a called function returns from that function alone, so this
    // wrapper is needed to end the test here as well.
    ASSERT_NO_FATAL_FAILURE(ExpectVertexEditsLostOnlyWhenTheCountChanges(
        decal, [&] { return CountReported(tree, CDecalNode::c_nMessageVertexEditsLost); }));
    EXPECT_EQ(decal.MainSkin().m_uiNumVertices, 25u) << "the build goes on";
}
