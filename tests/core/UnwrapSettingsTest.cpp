// The unwrap settings the export geometry reads: the form's values, the layout conversion, the atlas preset, the
// rows by control mode and what an item reads from them, and the texture names.
#include "geometry/UnwrapSettings.h"
#include "RecordingSysApp.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"

#include <gtest/gtest.h>

namespace
{
class UnwrapSettingsTest : public CRecordingSysAppTest
{
    protected:
        void SetUp() override { ResetUnwrapSettings(); }
        void TearDown() override { ResetUnwrapSettings(); }
};

TEST_F(UnwrapSettingsTest, FreshThenFirstModel)
{
    SUnwrapSettings& settings = GetUnwrapSettings();
    EXPECT_TRUE(settings.IsAtlas());
    EXPECT_EQ(settings.GetSize(), 512);
    EXPECT_FLOAT_EQ(settings.GetFavorFraction(false), 0.25f);
    EXPECT_EQ(settings.m_eControlMode, SUnwrapSettings::eControlGeometryType);
    EXPECT_TRUE(settings.m_vecRows.empty());
    // Without rows every item stays stacked at its own scale.
    const SUnwrapSettings::SEntry none = settings.GetEntry(3, 0, nullptr, false);
    EXPECT_FALSE(none.m_bUnwrapped);
    EXPECT_EQ(none.m_fScale, 1.0f);

    CTreeModel model;
    settings.SetTreeModel(&model, 0);
    EXPECT_EQ(settings.GetSize(), 2048);
    EXPECT_EQ(settings.m_nMaximumSize, 8192);
    std::vector<std::string> vecNames;
    for (const SUnwrapSettings::SRow& row : settings.m_vecRows)
    {
        vecNames.push_back(row.m_strName);
        EXPECT_FALSE(row.m_bUnwrapped);
        EXPECT_EQ(row.m_nScale, 1000);
    }
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Branches", "SubD branches", "Caps", "Fronds", "Leaves",
                                                  "Facing leaves", "Meshes"}));
    // A later model converts nothing.
    settings.SetTreeModel(&model, 0);
    EXPECT_EQ(settings.GetSize(), 2048);

    // Rows by geometry kind; a kind beyond the rows is stacked.
    settings.m_vecRows[3].m_bUnwrapped = true;
    settings.m_vecRows[3].m_nScale = 250;
    const SUnwrapSettings::SEntry fronds = settings.GetEntry(3, 0, nullptr, false);
    EXPECT_TRUE(fronds.m_bUnwrapped);
    EXPECT_FLOAT_EQ(fronds.m_fScale, 0.25f);
    EXPECT_FALSE(settings.GetEntry(2, 0, nullptr, false).m_bUnwrapped);
    EXPECT_FALSE(settings.GetEntry(9, 0, nullptr, false).m_bUnwrapped);
    // A game export reads the rows only at favour 100.
    EXPECT_FALSE(settings.GetEntry(3, 0, nullptr, true).m_bUnwrapped);
    settings.m_nFavorSlider = 100;
    EXPECT_TRUE(settings.GetEntry(3, 0, nullptr, true).m_bUnwrapped);
    EXPECT_EQ(settings.GetFavorFraction(true), 1.0f);
    settings.m_nFavorSlider = 99;
    EXPECT_FLOAT_EQ(settings.GetFavorFraction(true), 0.1f);
    EXPECT_FLOAT_EQ(settings.GetFavorFraction(false), 0.99f);

    // Switching the control mode rebuilds every row at "Stacked" and 1000.
    settings.SetControlMode(SUnwrapSettings::eControlGeometryType);
    EXPECT_FALSE(settings.m_vecRows[3].m_bUnwrapped);
    EXPECT_EQ(settings.m_vecRows[3].m_nScale, 1000);
}

TEST_F(UnwrapSettingsTest, LayoutConversionAndLimits)
{
    SUnwrapSettings& settings = GetUnwrapSettings();
    const struct
    {
            bool bFromAtlas;
            int nSize;
            int nConverted;
    } aCases[] = {{true, 2048, 512}, {false, 256, 1024}, {true, 256, 128}, {false, 8192, 8192}, {false, 200, 800}};
    for (const auto& test : aCases)
    {
        settings.m_bAtlas = test.bFromAtlas;
        settings.SetSize(test.nSize);
        settings.SetLayout(!test.bFromAtlas);
        EXPECT_EQ(settings.GetSize(), test.nConverted) << test.nSize;
        // A second click on the checked layout changes nothing.
        settings.SetLayout(!test.bFromAtlas);
        EXPECT_EQ(settings.GetSize(), test.nConverted) << test.nSize;
    }
    settings.SetSize(20000);
    EXPECT_EQ(settings.GetSize(), 8192);
    settings.SetSize(5);
    EXPECT_EQ(settings.GetSize(), 128);
    settings.SetSize(1000.9);
    EXPECT_EQ(settings.GetSize(), 1000);
}

TEST_F(UnwrapSettingsTest, AtlasPresetControlsByMaterial)
{
    CTreeModel model;
    CAssets& assets = model.GetAssets();
    std::string strBark = "Bark";
    std::string strLeaf = "Leaf";
    // Bark is not the first material: an unknown ID reads the first row.
    assets.AddMaterial(strLeaf, 7);
    assets.AddMaterial(strBark, 5);
    SUnwrapSettings& settings = GetUnwrapSettings();
    settings.SetTreeModel(&model, 16384);
    EXPECT_EQ(settings.m_nMaximumSize, 16384);
    settings.ResetForAtlas(20000, false);
    EXPECT_EQ(settings.GetSize(), 16384);
    EXPECT_EQ(settings.m_nFavorSlider, 50);
    EXPECT_TRUE(settings.IsAtlas());
    EXPECT_EQ(settings.m_eControlMode, SUnwrapSettings::eControlMaterial);
    ASSERT_EQ(settings.m_vecRows.size(), assets.m_asMaterials.size());
    // A game export reads every item stacked at 1.0, with the fraction 0.1.
    for (size_t i = 0; i < settings.m_vecRows.size(); ++i)
        settings.m_vecRows[i].m_bUnwrapped = true;
    for (int nId : {5, 7, 1005, 42})
    {
        const SUnwrapSettings::SEntry entry = settings.GetEntry(0, nId, nullptr, true);
        EXPECT_FALSE(entry.m_bUnwrapped) << nId;
        EXPECT_EQ(entry.m_fScale, 1.0f) << nId;
    }
    EXPECT_FLOAT_EQ(settings.GetFavorFraction(true), 0.1f);

    // Material ID 1005 reads the row of material 5; an unknown ID the first row.
    settings.ResetForAtlas(2048, true);
    EXPECT_EQ(settings.m_nFavorSlider, 100);
    int nBarkRow = -1;
    for (size_t i = 0; i < assets.m_asMaterials.size(); ++i)
        if (assets.m_asMaterials[i].ID == 5)
            nBarkRow = static_cast<int>(i);
    ASSERT_GT(nBarkRow, 0);
    settings.m_vecRows[nBarkRow].m_bUnwrapped = true;
    settings.m_vecRows[nBarkRow].m_nScale = 500;
    for (int nId : {5, 1005})
    {
        const SUnwrapSettings::SEntry entry = settings.GetEntry(0, nId, nullptr, false);
        EXPECT_TRUE(entry.m_bUnwrapped) << nId;
        EXPECT_FLOAT_EQ(entry.m_fScale, 0.5f) << nId;
    }
    EXPECT_FALSE(settings.GetEntry(0, 42, nullptr, false).m_bUnwrapped);
    settings.m_vecRows[0].m_nScale = 100;
    EXPECT_FLOAT_EQ(settings.GetEntry(0, 42, nullptr, false).m_fScale, 0.1f);
    EXPECT_EQ(settings.GetEntry(0, 7, nullptr, false).m_bUnwrapped, false);

    // By generator: a generator without a row is entered with row 0.
    settings.SetControlMode(SUnwrapSettings::eControlGenerator);
    CGenerator* pStranger = reinterpret_cast<CGenerator*>(&settings); // only its address is used
    EXPECT_EQ(settings.m_mapGeneratorRows.count(pStranger), 0u);
    settings.GetEntry(0, 0, pStranger, false);
    ASSERT_EQ(settings.m_mapGeneratorRows.count(pStranger), 1u);
    EXPECT_EQ(settings.m_mapGeneratorRows[pStranger], 0);
}

TEST_F(UnwrapSettingsTest, TextureNamesFollowTheLayout)
{
    SUnwrapSettings& settings = GetUnwrapSettings();
    EXPECT_EQ(settings.UnwrappedTextureName("bark", -1), "bark.tif");
    EXPECT_EQ(settings.UnwrappedTextureName("bark", 0), "bark.tif");
    settings.SetLayout(false);
    EXPECT_EQ(settings.UnwrappedTextureName("bark", -1), "bark.<UDIM>.tif");
    EXPECT_EQ(settings.UnwrappedTextureName("bark", 0), "bark.1001.tif");
    EXPECT_EQ(settings.UnwrappedTextureName("bark", 3), "bark.1004.tif");
}
} // namespace
