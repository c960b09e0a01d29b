// A trunk textured in patches and a split trunk, computed through the tree model: one piece per tile, each
// inside its tile's UV area, equal normals on both sides of every cut, the same vertices on 1 and 8 threads,
// and the two side spines of a split.
#include "GeneratorGroupSysApp.h"
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "assets/Assets.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <omp.h>
#include <set>

namespace
{
SUVArea PatchesModelArea(float fX0, float fY0, float fX1, float fY1)
{
    SUVArea s;
    s.Corner0X = fX0, s.Corner0Y = fY0;
    s.Corner1X = fX1, s.Corner1Y = fY0;
    s.Corner2X = fX1, s.Corner2Y = fY1;
    s.Corner3X = fX0, s.Corner3Y = fY1;
    return s;
}

std::vector<unsigned char> PatchesModelBytes(const std::vector<CSkin*>& vecPieces)
{
    std::vector<unsigned char> vecBytes;
    for (const CSkin* pPiece : vecPieces)
    {
        const size_t nStart = vecBytes.size();
        vecBytes.resize(nStart + pPiece->m_uiNumVertices * sizeof(SSkinVertex));
        if (pPiece->m_uiNumVertices > 0)
            std::memcpy(vecBytes.data() + nStart, pPiece->m_pVertices, pPiece->m_uiNumVertices * sizeof(SSkinVertex));
    }
    return vecBytes;
}
} // namespace

TEST(BranchPatchesModel, TrunkOfTwoMaterialsInPatches)
{
    CGeneratorGroupSysApp sysApp; // makes the weight curves and UV patches of material entries
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree; // pins the generators' clock
    // Four disjoint quarters of texture space, two per material.
    const int32_t nFirst = tree.AddBranchMaterial(
        tree.Trunk(), "Bark A", {PatchesModelArea(0.0f, 0.0f, 0.5f, 0.5f), PatchesModelArea(0.5f, 0.0f, 1.0f, 0.5f)});
    const int32_t nSecond = tree.AddBranchMaterial(
        tree.Trunk(), "Bark B", {PatchesModelArea(0.0f, 0.5f, 0.5f, 1.0f), PatchesModelArea(0.5f, 0.5f, 1.0f, 1.0f)});
    tree.SetTrunk("UV Mapping:Tiling:Style", 2.0f);
    tree.SetTrunk("UV Mapping:U:Absolute", 2.0f);
    tree.SetTrunk("UV Mapping:U:+ Relative", 0.0f);
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();

    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pTiling, nullptr);
    const SBranchTiling& sTiling = *pTrunk->m_pTiling;
    const std::vector<CSkin*>& vecPieces = sTiling.m_vecLevels.front().m_vecSkins;
    ASSERT_GE(vecPieces.size(), 4u);
    ASSERT_GE(sTiling.m_vecPatches.size(), vecPieces.size());

    std::vector<SUVArea> vecAreas[2];
    tree.Model().GetAssets().GetUVAreas(nFirst, vecAreas[0]);
    tree.Model().GetAssets().GetUVAreas(nSecond, vecAreas[1]);
    std::set<std::pair<int32_t, int32_t>> setTiles;
    for (size_t j = 0; j < vecPieces.size(); ++j)
    {
        SCOPED_TRACE(j);
        const SBranchPatch& sTile = sTiling.m_vecPatches[j];
        ASSERT_TRUE(sTile.m_nMaterialId == nFirst || sTile.m_nMaterialId == nSecond);
        ASSERT_TRUE(sTile.m_nUvArea == 0 || sTile.m_nUvArea == 1);
        setTiles.emplace(sTile.m_nMaterialId, sTile.m_nUvArea);
        const SUVArea& sArea = vecAreas[sTile.m_nMaterialId == nFirst ? 0 : 1][static_cast<size_t>(sTile.m_nUvArea)];
        const CSkin& piece = *vecPieces[j];
        ASSERT_GT(piece.m_uiNumVertices, 0u);
        for (uint32_t i = 0; i < piece.m_uiNumVertices; ++i)
        {
            const OxaVec4& t = piece.m_pVertices[i].in_vTexCoords;
            EXPECT_TRUE(t.x >= sArea.Corner0X - 1e-5f && t.x <= sArea.Corner1X + 1e-5f &&
                        t.y >= sArea.Corner0Y - 1e-5f && t.y <= sArea.Corner2Y + 1e-5f)
                << t.x << " " << t.y;
        }
    }
    EXPECT_GT(setTiles.size(), 1u);

    // Every pair of coincident vertices in different pieces has one normal.
    size_t nPairs = 0;
    for (size_t a = 0; a < vecPieces.size(); ++a)
        for (size_t b = a + 1; b < vecPieces.size(); ++b)
            for (uint32_t i = 0; i < vecPieces[a]->m_uiNumVertices; ++i)
                for (uint32_t k = 0; k < vecPieces[b]->m_uiNumVertices; ++k)
                {
                    const SSkinVertex& va = vecPieces[a]->m_pVertices[i];
                    const SSkinVertex& vb = vecPieces[b]->m_pVertices[k];
                    const OxaVec3 d = va.in_vPosition.GetXYZ() - vb.in_vPosition.GetXYZ();
                    if (std::fabs(d.x) > 1e-5f || std::fabs(d.y) > 1e-5f || std::fabs(d.z) > 1e-5f)
                        continue;
                    ++nPairs;
                    EXPECT_NEAR((va.in_vNormal.GetXYZ() - vb.in_vNormal.GetXYZ()).Length(), 0.0f, 1e-6f);
                }
    EXPECT_GT(nPairs, vecPieces.size());

    // The same pieces on eight threads.
    const std::vector<unsigned char> vecOneThread = PatchesModelBytes(vecPieces);
    omp_set_num_threads(8);
    pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_pTiling, nullptr);
    EXPECT_EQ(PatchesModelBytes(pTrunk->m_pTiling->m_vecLevels.front().m_vecSkins), vecOneThread);
    omp_set_num_threads(nThreads);
}

TEST(BranchPatchesModel, SplitTrunkHasTwoSideSpines)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree;
    tree.SetTrunk("Skin:Splits:Chance", 1.0f);
    tree.SetTrunk("UV Mapping:U:Absolute", 4.0f);
    tree.SetTrunk("UV Mapping:U:+ Relative", 0.0f);
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    CBranchNode* pTrunk = tree.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_EQ(pTrunk->m_nSplitState, 2);
    const SBranchSkinRecord& sRecord = pTrunk->m_sSkin;
    ASSERT_NE(sRecord.m_pSplitRings, nullptr);
    for (const std::vector<SFrameVertex>& vecSide : *sRecord.m_pSplitRings)
    {
        ASSERT_EQ(vecSide.size(), sRecord.m_vecRings.size());
        for (size_t i = 0; i < vecSide.size(); ++i)
        {
            // Whole tiles on every ring: the two sides share their end vertices.
            const SFrameVertex& sRing = sRecord.m_vecRings[i];
            EXPECT_EQ((sRing.m_nVertexCount - 1) % 4, 0);
            EXPECT_GE(vecSide[i].m_nFirstVertex, sRing.m_nFirstVertex);
            EXPECT_LE(vecSide[i].m_nFirstVertex + vecSide[i].m_nVertexCount, sRing.m_nFirstVertex + sRing.m_nVertexCount);
        }
    }
    EXPECT_EQ((*sRecord.m_pSplitRings)[0][0].m_nVertexCount + (*sRecord.m_pSplitRings)[1][0].m_nVertexCount,
              sRecord.m_vecRings[0].m_nVertexCount + 1);
}
