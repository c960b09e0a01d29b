// A welded trunk and welded branches on a material with a cut-out mesh, computed through the tree model: the
// featured trunk skin stays closed where the ring skin was, every featured welded branch carries a blend skin,
// and the export takes more vertices than without features.
#include "GeneratorGroupSysApp.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/Skin.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
// A cut-out mesh of a 4 x 4 grid of texture coordinates inside the tile, as the material of the generator.
void UseFeatureMaterial(CSampleTreeKit& tree, CGenerator* pGenerator)
{
    const int32_t nMaterial = tree.AddBranchMaterial(pGenerator, "bark", {});
    CAssets& assets = tree.Model().GetAssets();
    std::string strMesh = "plates";
    SMeshInfo& sMesh = assets.m_asMeshes[static_cast<size_t>(assets.AddMesh(strMesh, -1))];
    sMesh.Lods.resize(1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            SMeshVertex sVertex;
            sVertex.TexCoord = OxaVec2(0.15f + 0.23f * static_cast<float>(i), 0.12f + 0.25f * static_cast<float>(j));
            sMesh.Lods[0].Vertices.push_back(sVertex);
        }
    const int32_t nMesh = assets.m_asMeshes.back().ID;
    for (CAssets::SMaterial& sMaterial : assets.m_asMaterials)
        if (sMaterial.ID == nMaterial)
            sMaterial.CutoutMeshID = nMesh;
    assets.RebuildIdMaps();
    tree.Model().RefreshMaterialReferences(true, true);
}

void FeatureModelSetup(CSampleTreeKit& tree, bool bFeatures)
{
    tree.Model().m_fResolution = 0.5f;
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches()})
    {
        ASSERT_TRUE(tree.Set(pGenerator, "Skin:Welding:Enabled", 1.0f));
        UseFeatureMaterial(tree, pGenerator);
        ASSERT_TRUE(tree.Set(pGenerator, "Segments:Features:Mesh:Enabled", bFeatures ? 1.0f : 0.0f));
    }
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    // An open end: the trunk keeps its radius to the tip, so that no ring collapses onto one point.
    auto* pRadius = dynamic_cast<CSplineProperty*>(tree.Trunk()->FindProperty("Skin:Radius:Absolute"));
    ASSERT_NE(pRadius, nullptr);
    pRadius->AllocateProfileSpline();
    pRadius->GetProfileSpline()->SetPreset(1);
}

CBranchNode* FeatureModelTrunk(const CSampleTreeKit& tree)
{
    return CSampleTreeKit::OnlyNode<CBranchNode>(tree.Trunk());
}
} // namespace

TEST(BranchFeatureModel, FeaturedSkinsStayClosedAndCarryBlendSkins)
{
    CGeneratorGroupSysApp sysApp; // makes the weight curves and UV patches of material entries
    CSysAppScope scope{sysApp};
    CSampleTreeKit plain({"plain", 4, 0, 0});
    FeatureModelSetup(plain, false);
    plain.ComputeSynchronously();
    CSampleTreeKit tree({"featured", 4, 0, 0}); // pins the generators' clock
    FeatureModelSetup(tree, true);
    tree.ComputeSynchronously();

    CBranchNode* pTrunk = FeatureModelTrunk(tree);
    CBranchNode* pPlainTrunk = FeatureModelTrunk(plain);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pPlainTrunk, nullptr);
    const SBranchSkinRecord& sRecord = pTrunk->m_sSkin;
    ASSERT_NE(sRecord.m_uFlags & SBranchSkinRecord::c_uFlagMeshFeatures, 0);
    const CSkin& skin = sRecord.m_cSkin;
    ASSERT_GT(skin.m_uiNumVertices, sRecord.m_uiRingVertexCount);
    EXPECT_GT(tree.GetOutputVertexCount(), plain.GetOutputVertexCount());
    EXPECT_GT(skin.m_uiNumVertices, pPlainTrunk->m_sSkin.m_cSkin.m_uiNumVertices);

    // Positions welded within 1e-5; every edge of a triangle is shared by exactly two triangles, but the edges
    // around the first and the last ring.
    CMeshChecker checker(skin);
    EXPECT_TRUE(checker.AllFinite());
    EXPECT_TRUE(checker.IndicesInRange());
    std::vector<int32_t> vecWelded(skin.m_uiNumVertices);
    std::vector<OxaVec3> vecSeen;
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        const OxaVec3 p = skin.m_pVertices[v].in_vPosition.GetXYZ();
        int32_t nFound = -1;
        for (size_t w = 0; w < vecSeen.size() && nFound < 0; ++w)
            if (std::fabs(vecSeen[w].x - p.x) <= 1e-5f && std::fabs(vecSeen[w].y - p.y) <= 1e-5f &&
                std::fabs(vecSeen[w].z - p.z) <= 1e-5f)
                nFound = static_cast<int32_t>(w);
        if (nFound < 0)
        {
            nFound = static_cast<int32_t>(vecSeen.size());
            vecSeen.push_back(p);
        }
        vecWelded[v] = nFound;
    }
    const float tFirst = sRecord.m_vecRings.front().m_fT;
    const float tLast = sRecord.m_vecRings.back().m_fT;
    const auto OnEndRing = [&](uint32_t v) {
        const float t = skin.m_pVertexData[v].vecAux0.y;
        return t == tFirst || t == tLast;
    };
    std::map<std::pair<int32_t, int32_t>, int> mapEdges;
    std::set<uint32_t> setUsed;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t* pTriangle = skin.m_pIndices + i;
        const OxaVec3 a = skin.m_pVertices[pTriangle[0]].in_vPosition.GetXYZ();
        const OxaVec3 b = skin.m_pVertices[pTriangle[1]].in_vPosition.GetXYZ();
        const OxaVec3 c = skin.m_pVertices[pTriangle[2]].in_vPosition.GetXYZ();
        EXPECT_GT(Cross(b - a, c - a).Length(), 0.0f) << "zero-area triangle " << i / 3;
        for (int e = 0; e < 3; ++e)
        {
            setUsed.insert(pTriangle[e]);
            const uint32_t v0 = pTriangle[e];
            const uint32_t v1 = pTriangle[(e + 1) % 3];
            if (OnEndRing(v0) && OnEndRing(v1) && skin.m_pVertexData[v0].vecAux0.y == skin.m_pVertexData[v1].vecAux0.y)
                continue;
            const int32_t w0 = vecWelded[v0];
            const int32_t w1 = vecWelded[v1];
            ++mapEdges[{std::min(w0, w1), std::max(w0, w1)}];
        }
    }
    for (const auto& [edge, nCount] : mapEdges)
        EXPECT_EQ(nCount, 2) << "edge " << edge.first << "-" << edge.second;
    // Every point that is not a placeholder (a copy of point 0) is used.
    const OxaVec2 vecFirst = skin.m_pVertexData[0].vecAux0;
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        if (skin.m_pVertexData[v].vecAux0.x != vecFirst.x || skin.m_pVertexData[v].vecAux0.y != vecFirst.y || v == 0)
        {
            EXPECT_TRUE(setUsed.count(v)) << "unused point " << v << " ut " << skin.m_pVertexData[v].vecAux0.x << " "
                                          << skin.m_pVertexData[v].vecAux0.y;
        }
    }

    // Every featured welded branch carries a blend skin.
    size_t nFeatured = 0;
    for (CNode* pNode : tree.Branches()->m_vecNodes)
    {
        const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
        if (pBranch == nullptr || (pBranch->m_uBranchFlags & CBranchNode::c_uBranchWeldRing) == 0 ||
            (pBranch->m_sSkin.m_uFlags & SBranchSkinRecord::c_uFlagMeshFeatures) == 0)
            continue;
        ++nFeatured;
        EXPECT_GT(pBranch->m_sSkin.m_cSkin2.m_uiNumIndices, 0u);
        EXPECT_GT(pBranch->m_sSkin.m_cSkin2.m_uiNumVertices, 0u);
    }
    EXPECT_GT(nFeatured, 0u);
}
