// The tiles of a branch textured in patches: the tile chooser (weighted draws, replay by the other levels,
// drops, the single material of the one-material style), the tiles laid along the spine with their rings,
// and the V of the rings without tiling (one tile, the relative style, pinch, rings at whole V units).
#include "BranchNodeFixture.h"
#include "BranchSkinKit.h"
#include "assets/Assets.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/core/TexCoordSettings.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using namespace BranchProperty;

constexpr float c_fPatchTilesTestTwoPi = 6.2831855f;

class BranchPatchTiles : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_pTiling = new SBranchTiling();
            m_sSettings.m_fURepeat = 1.0f;
            m_sSettings.m_fVScaleSigned = 1.0f;
            m_sSettings.m_bVAnchorStart = true;
        }
        SBranchTiling& Tiling() { return *m_branch.m_pTiling; }
        // A library material whose UV areas have the given width-over-height ratios (its pictures are not
        // loaded, so an area alone decides the aspect).
        int32_t AddMaterial(const std::vector<float>& vecAreaAspects)
        {
            std::string strName = "Bark" + std::to_string(m_nMaterials++);
            CAssets& assets = m_model.GetAssets();
            CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
            for (const float fAspect : vecAreaAspects)
            {
                SUVArea sArea;
                sArea.Corner1X = fAspect;
                sArea.Corner2X = fAspect;
                sMaterial.UVAreas.push_back(sArea);
            }
            return sMaterial.ID;
        }
        // Three tiles of aspects 1, 2 and 4 at equal weights.
        void UseThreeTiles()
        {
            const int32_t nId = AddMaterial({1.0f, 2.0f, 4.0f});
            Tiling().m_vecTiles = {SBranchPatch{nId, 1.0f, 0}, SBranchPatch{nId, 1.0f, 1}, SBranchPatch{nId, 1.0f, 2}};
            Tiling().m_fTileWeightSum = 3.0f;
        }
        std::vector<float> RingV() const
        {
            std::vector<float> vecV;
            for (const SFrameVertex& sRing : m_branch.m_sSkin.m_vecRings)
                vecV.push_back(sRing.m_fV);
            return vecV;
        }
        // Straight rings 1 apart over the length, then the tiles along them at the level.
        std::vector<float> TilesAlong(int nRings, float fStartRadius, int nLod)
        {
            m_branch.m_fStartRadius = fStartRadius;
            BuildStraightSkinRecord(m_branch.m_sSkin, std::vector<float>(static_cast<size_t>(nRings), fStartRadius),
                                    1.0f, 3);
            m_branch.ComputeTilingTexCoords(m_branch.m_sSkin, nLod, m_sSettings);
            return RingV();
        }

        STexCoordSettings m_sSettings;
        int m_nMaterials = 0;
};

bool SamePatch(const SBranchPatch& a, const SBranchPatch& b)
{
    return a.m_nMaterialId == b.m_nMaterialId && a.m_fWeight == b.m_fWeight && a.m_nUvArea == b.m_nUvArea;
}
} // namespace

TEST_F(BranchPatchTiles, ChooserDrawsReplaysAndOverrides)
{
    // An empty list: the empty tile, aspect 1, appended once per column.
    EXPECT_FLOAT_EQ(m_branch.ChooseTile(0, 2), 1.0f);
    ASSERT_EQ(Tiling().m_vecPatches.size(), 2u);
    EXPECT_TRUE(SamePatch(Tiling().m_vecPatches[1], SBranchPatch{0, 1.0f, -10}));
    EXPECT_EQ(Tiling().m_nFirstKey, 0);
    EXPECT_EQ(Tiling().m_nLastKey, 1);

    // The same cursor draws the same tiles; the draws are not all alike.
    UseThreeTiles();
    std::vector<std::vector<float>> vecRuns;
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        Tiling().m_vecPatches.clear();
        Tiling().m_vecAspects.clear();
        Tiling().m_nRandomCursor = 17;
        for (int i = 0; i < 8; ++i)
            m_branch.ChooseTile(0, 1);
        vecRuns.push_back(Tiling().m_vecAspects);
    }
    EXPECT_EQ(vecRuns[0], vecRuns[1]);
    EXPECT_NE(std::count(vecRuns[0].begin(), vecRuns[0].end(), vecRuns[0].front()), 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(vecRuns[0][i], std::pow(2.0f, static_cast<float>(Tiling().m_vecPatches[i].m_nUvArea)));

    // Level 2 replays level 0's aspects in order (the third call the third aspect), repeating the last one
    // past the end.
    Tiling().m_nReplayCursor = 0;
    const size_t nPatches = Tiling().m_vecPatches.size();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(m_branch.ChooseTile(2, 1), vecRuns[0][i]) << i;
    Tiling().m_nReplayCursor = 100;
    EXPECT_FLOAT_EQ(m_branch.ChooseTile(2, 1), vecRuns[0].back());
    EXPECT_EQ(Tiling().m_vecPatches.size(), nPatches);

    // A drop at index 1 replaces tile 1 and only it.
    Tiling().m_vecPatches.clear();
    Tiling().m_vecDropIndices = {1, 40};
    Tiling().m_vecDrops = {SBranchPatch{77, 1.0f, 3}, SBranchPatch{78, 1.0f, 3}};
    m_branch.ChooseTile(0, 2);
    EXPECT_NE(Tiling().m_vecPatches[0].m_nMaterialId, 77);
    EXPECT_TRUE(SamePatch(Tiling().m_vecPatches[1], SBranchPatch{77, 1.0f, 3}));
}

TEST_F(BranchPatchTiles, ChooserWithoutTilingChoosesOneMaterial)
{
    Tiling().m_bPerSegment = false;
    // No UV area: the widest map's shape.
    const int32_t nId = AddMaterial({});
    CAssets::SMaterial* pMaterial = m_model.GetAssets().FindMaterial(nId);
    pMaterial->Maps[0].TexSizeX = 100.0f;
    pMaterial->Maps[0].TexSizeY = 50.0f;
    pMaterial->Maps[3].TexSizeX = 400.0f;
    pMaterial->Maps[3].TexSizeY = 100.0f;
    Tiling().m_vecTiles = {SBranchPatch{nId, 1.0f, -10}};
    Tiling().m_fTileWeightSum = 1.0f;
    EXPECT_FLOAT_EQ(m_branch.ChooseTile(0, 5), 4.0f);
    EXPECT_TRUE(Tiling().m_bChosen);
    EXPECT_EQ(Tiling().m_sChosen.m_nMaterialId, nId);
    EXPECT_EQ(Tiling().m_nLastKey, 0);

    // Once chosen the stored aspect answers; a drop becomes the chosen tile when the choice is made again.
    Tiling().m_fChosenAspect = 2.5f;
    EXPECT_FLOAT_EQ(m_branch.ChooseTile(0, 1), 2.5f);
    EXPECT_FLOAT_EQ(Tiling().m_vecAspects.back(), 2.5f);
    Tiling().m_bChosen = false;
    Tiling().m_vecDrops = {SBranchPatch{9, 1.0f, 2}};
    Tiling().m_vecDropIndices = {0};
    m_branch.ChooseTile(0, 1);
    EXPECT_TRUE(SamePatch(Tiling().m_sChosen, SBranchPatch{9, 1.0f, 2}));
    // With a UV area the aspect is 1.
    Tiling().m_bChosen = false;
    Tiling().m_vecDrops.clear();
    Tiling().m_vecDropIndices.clear();
    Tiling().m_vecTiles = {SBranchPatch{nId, 1.0f, 0}};
    EXPECT_FLOAT_EQ(m_branch.ChooseTile(0, 1), 1.0f);
}

TEST_F(BranchPatchTiles, TilesAlongTheSpine)
{
    // Radius 1, one U tile: tiles 2 pi long. A branch of length 2 gets one step pair and no new ring.
    std::vector<float> vecV = TilesAlong(3, 1.0f, 0);
    ASSERT_EQ(vecV.size(), 3u);
    EXPECT_NEAR(vecV[2], 2.0f / c_fPatchTilesTestTwoPi, 1e-6f);
    EXPECT_EQ(Tiling().m_vecPatches.size(), 2u); // the tile and the one drawn after the last step
    EXPECT_FALSE(Tiling().m_bAnchoredAtTip);

    // Radius 0.25: tiles pi / 2 long; on a branch of length 4 rings come in at V 1 and 2.
    vecV = TilesAlong(5, 0.25f, 0);
    ASSERT_EQ(vecV.size(), 7u);
    EXPECT_FLOAT_EQ(vecV[2], 1.0f);
    EXPECT_NEAR(m_branch.m_sSkin.m_vecRings[2].m_fDistance, c_fPatchTilesTestTwoPi / 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(vecV[5], 2.0f);
    EXPECT_NEAR(vecV.back(), 4.0f / (c_fPatchTilesTestTwoPi / 4.0f), 1e-5f);

    // Start radius 0: one tile over the whole branch.
    Tiling().m_vecPatches.clear();
    vecV = TilesAlong(4, 0.0f, 0);
    ASSERT_EQ(vecV.size(), 4u);
    EXPECT_FLOAT_EQ(vecV.front(), 0.0f);
    EXPECT_FLOAT_EQ(vecV.back(), 1.0f);
    EXPECT_EQ(Tiling().m_vecPatches.size(), 1u);
}

TEST_F(BranchPatchTiles, OtherLevelsShowTheTilesOfLevelZero)
{
    UseThreeTiles();
    Tiling().m_nRandomCursor = 5;
    const std::vector<float> vecLevel0 = TilesAlong(9, 0.2f, 0);
    const std::vector<SBranchPatch> vecPatches = Tiling().m_vecPatches;
    ASSERT_GT(vecLevel0.size(), 9u);
    Tiling().m_nRandomCursor = 900; // a level 1 run that drew would show other tiles
    const std::vector<float> vecLevel1 = TilesAlong(9, 0.2f, 1);
    EXPECT_EQ(vecLevel1, vecLevel0);
    ASSERT_EQ(Tiling().m_vecPatches.size(), vecPatches.size());
    for (size_t i = 0; i < vecPatches.size(); ++i)
        EXPECT_TRUE(SamePatch(Tiling().m_vecPatches[i], vecPatches[i])) << i;
}

TEST_F(BranchPatchTiles, AnchoredAtTheEnd)
{
    m_sSettings.m_bVAnchorStart = false;
    UseThreeTiles();
    Tiling().m_nRandomCursor = 5;
    const std::vector<float> vecV = TilesAlong(5, 0.25f, 0);
    EXPECT_TRUE(Tiling().m_bAnchoredAtTip);
    EXPECT_FLOAT_EQ(vecV.back(), 1.0f); // the last step is {length, 1}
    for (size_t i = 1; i < vecV.size(); ++i)
        EXPECT_GT(vecV[i], vecV[i - 1]);
    // The tile list runs from the base: the last tile drawn comes first.
    const std::vector<float>& vecAspects = Tiling().m_vecAspects;
    EXPECT_FLOAT_EQ(std::pow(2.0f, static_cast<float>(Tiling().m_vecPatches.front().m_nUvArea)), vecAspects.back());
}

TEST_F(BranchPatchTiles, VWithoutTiling)
{
    Tiling().m_bPerSegment = false;
    m_branch.m_fStartRadius = 0.5f;
    m_branch.m_fMaxRadius = 0.5f;
    struct SCase
    {
            const char* m_szName;
            std::function<void()> m_fnSet;
            std::vector<float> m_vecSpacing; // ring positions
            std::vector<float> m_vecExpected;
    };
    const float fRelative = 1.0f / 0.075f;
    const std::vector<SCase> vecCases = {
        {"match one tile, pinch 100",
         [&] {
             SetInt(eSpineLengthMatchOneVTile, 1);
             SetFloat(eVPinch, 100.0f);
         },
         {0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
         {0.0f, 0.225f, 0.45f, 0.675f, 0.9f}},
        {"relative, V scale 1", [&] {}, {0.0f, fRelative, 2.0f * fRelative, 2.5f * fRelative}, {0.0f, 1.0f, 2.0f, 2.5f}},
        {"pinch 1000", [&] { SetFloat(eVPinch, 1000.0f); }, {0.0f, 1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"whole V inserted",
         [&] {
             m_sSettings.m_bVAbsolute = true;
             m_sSettings.m_fVStart = 0.7f;
             m_sSettings.m_fVScaleSigned = 0.6f;
             SetInt(eTilingOptimizeSegments, 1);
         },
         {0.0f, 1.0f},
         {0.7f, 1.0f, 1.3f}},
        {"no whole V between",
         [&] {
             m_sSettings.m_bVAbsolute = true;
             m_sSettings.m_fVStart = 0.2f;
             m_sSettings.m_fVScaleSigned = 1.1f;
             SetInt(eTilingOptimizeSegments, 1);
         },
         {0.0f, 1.0f},
         {0.2f, 1.3f}},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        m_sSettings = STexCoordSettings();
        m_sSettings.m_fURepeat = 1.0f;
        m_sSettings.m_fVScaleSigned = 1.0f;
        m_sSettings.m_bVAnchorStart = true;
        SetInt(eSpineLengthMatchOneVTile, 0);
        SetFloat(eVPinch, 0.0f);
        SetInt(eTilingOptimizeSegments, 0);
        sCase.m_fnSet();
        BuildStraightSkinRecord(m_branch.m_sSkin, std::vector<float>(sCase.m_vecSpacing.size(), 0.5f), 1.0f, 3);
        for (size_t i = 0; i < sCase.m_vecSpacing.size(); ++i)
        {
            SFrameVertex& sRing = m_branch.m_sSkin.m_vecRings[i];
            sRing.m_fDistance = sCase.m_vecSpacing[i];
            sRing.m_fT = sCase.m_vecSpacing[i] / sCase.m_vecSpacing.back();
        }
        Tiling().m_bChosen = false;
        m_branch.ComputeTilingTexCoords(m_branch.m_sSkin, 0, m_sSettings);
        const std::vector<float> vecV = RingV();
        ASSERT_EQ(vecV.size(), sCase.m_vecExpected.size());
        for (size_t i = 0; i < vecV.size(); ++i)
            EXPECT_NEAR(vecV[i], sCase.m_vecExpected[i], 1e-5f) << i;
        // The single material is drawn once at level 0.
        EXPECT_TRUE(Tiling().m_bChosen);
    }
}

// An extension of a stitch that shapes its extensions becomes a branch of its own for the rest of the compute
// and starts its own V; an extension of any other parent stays one and continues the parent's V.
TEST_F(BranchPatchTiles, AnExtensionOfAShapedStitchStopsBeingOne)
{
    Tiling().m_bPerSegment = false;
    m_sSettings.m_bVKeepAspect = false;
    std::vector<SFrameVertex> vecParent(3);
    for (size_t i = 0; i < vecParent.size(); ++i)
        vecParent[i].m_fV = 0.5f * static_cast<float>(i);
    m_parent.m_mapRingLists[m_branch.m_nPlacementGroup] = vecParent;
    for (const bool bShaped : {false, true})
    {
        SCOPED_TRACE(bShaped);
        m_parent.m_bIsStitchType = true;
        m_parent.m_bExtensionShapeStyle = bShaped;
        m_branch.SetState(CNode::c_uiStateEndPlacement, true);
        const std::vector<float> vecV = TilesAlong(4, 0.5f, 0);
        EXPECT_EQ(m_branch.IsExtension(), !bShaped);
        ASSERT_FALSE(vecV.empty());
        EXPECT_FLOAT_EQ(vecV.front(), bShaped ? 0.0f : 1.0f);
    }
}

TEST_F(BranchPatchTiles, KeepAspectWithoutARadiusStaysFinite)
{
    Tiling().m_bPerSegment = false;
    m_sSettings.m_bVKeepAspect = true;
    m_branch.m_fMaxRadius = 0.0f;
    const std::vector<float> vecV = TilesAlong(4, 0.0f, 0);
    for (const float V : vecV)
        EXPECT_TRUE(std::isfinite(V));
    EXPECT_NEAR(vecV.back(), 1.0f, 1e-6f); // density 1 over the length
}
