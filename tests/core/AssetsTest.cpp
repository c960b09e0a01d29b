#include "Assets.h"

#include <gtest/gtest.h>

namespace
{
CAssets::SMaterial Material(const std::string& strName, int nId)
{
    CAssets::SMaterial sMaterial;
    sMaterial.Name = strName;
    sMaterial.ID = nId;
    return sMaterial;
}

class AssetsTest : public ::testing::Test
{
    protected:
        CAssets m_cAssets{nullptr};
};
} // namespace

TEST_F(AssetsTest, NameListsFollowLibraryOrderAndReplaceTheList)
{
    m_cAssets.m_asMaterials = {Material("Bark", 7), Material("Leaf", 3)};
    m_cAssets.m_asMeshes.push_back({});
    m_cAssets.m_asMeshes.back().Name = "Twig";
    m_cAssets.m_asMeshes.back().ID = 12;
    m_cAssets.RebuildIdMaps();

    std::vector<SAssetEntry> vecNames(5, SAssetEntry{"stale", 99});
    m_cAssets.GetMaterialNames(vecNames);
    ASSERT_EQ(vecNames.size(), 2u);
    EXPECT_EQ(vecNames[0].Name, "Bark");
    EXPECT_EQ(vecNames[0].ID, 7);
    EXPECT_EQ(vecNames[1].Name, "Leaf");
    EXPECT_EQ(vecNames[1].ID, 3);

    m_cAssets.GetMeshNames(vecNames);
    ASSERT_EQ(vecNames.size(), 1u);
    EXPECT_EQ(vecNames[0].Name, "Twig");
    EXPECT_EQ(vecNames[0].ID, 12);

    m_cAssets.GetRoughnessNames(vecNames);
    EXPECT_TRUE(vecNames.empty());
    EXPECT_EQ(m_cAssets.m_mapMeshIds.at(12), 0);
}

TEST_F(AssetsTest, ExpandMaterialGroupGivesWeightedCandidatesWithTheirSeasonCurves)
{
    CAssets::SMaterial sBark = Material("Bark", 1);
    CAssets::SMaterial sGroup = Material("Mix", 2);
    sGroup.IsGroup = true;
    sGroup.Members = {{1, 0.25f}, {9, 0.75f}}; // 9 names no material
    CAssets::SMaterial sOverride = sGroup;
    sOverride.Name = "Mix override";
    sOverride.ID = 3;
    sOverride.OverrideSeason = true;
    CAssets::SMaterial sEmptyGroup = Material("Empty", 4);
    sEmptyGroup.IsGroup = true;
    m_cAssets.m_asMaterials = {sBark, sGroup, sOverride, sEmptyGroup};
    m_cAssets.RebuildIdMaps();
    const OxaBezierSpline* pBarkCurve = &m_cAssets.m_asMaterials[0].SeasonCurve;

    std::vector<SWeightedMaterial> vecOut;
    m_cAssets.ExpandMaterialGroup(1, vecOut);
    ASSERT_EQ(vecOut.size(), 1u);
    EXPECT_EQ(vecOut[0].ID, 1);
    EXPECT_EQ(vecOut[0].Weight, 1.0f);
    EXPECT_EQ(vecOut[0].SeasonCurve, pBarkCurve);

    vecOut.clear();
    m_cAssets.ExpandMaterialGroup(2, vecOut);
    ASSERT_EQ(vecOut.size(), 2u);
    EXPECT_EQ(vecOut[0].SeasonCurve, pBarkCurve);
    EXPECT_EQ(vecOut[0].Weight, 0.25f);
    EXPECT_EQ(vecOut[1].ID, 9);
    EXPECT_EQ(vecOut[1].Weight, 0.75f);
    EXPECT_EQ(vecOut[1].SeasonCurve, nullptr);

    vecOut.clear();
    m_cAssets.ExpandMaterialGroup(3, vecOut);
    ASSERT_EQ(vecOut.size(), 2u);
    EXPECT_EQ(vecOut[0].SeasonCurve, &m_cAssets.m_asMaterials[2].SeasonCurve);
    EXPECT_EQ(vecOut[1].SeasonCurve, &m_cAssets.m_asMaterials[2].SeasonCurve);

    // An empty group adds nothing; an unknown ID appends {0, 1, none} after what is there.
    m_cAssets.ExpandMaterialGroup(4, vecOut);
    EXPECT_EQ(vecOut.size(), 2u);
    m_cAssets.ExpandMaterialGroup(77, vecOut);
    ASSERT_EQ(vecOut.size(), 3u);
    EXPECT_EQ(vecOut[2].ID, 0);
    EXPECT_EQ(vecOut[2].Weight, 1.0f);
    EXPECT_EQ(vecOut[2].SeasonCurve, nullptr);
}

TEST_F(AssetsTest, LaterRecordWithTheSameIdWinsInTheMap)
{
    m_cAssets.m_asMaterials = {Material("First", 5), Material("Second", 5)};
    m_cAssets.RebuildIdMaps();
    ASSERT_NE(m_cAssets.FindMaterial(5), nullptr);
    EXPECT_EQ(m_cAssets.FindMaterial(5)->Name, "Second");
    EXPECT_EQ(m_cAssets.FindMaterial(6), nullptr);
}
