#include "CoreTables.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(CoreTables, MaterialChannelNames)
{
    const char* aszNames[] = {"Color",           "Opacity",          "Normal", "Gloss",  "Specular", "Metallic",
                              "SubsurfaceColor", "SubsurfaceAmount", "AO",     "Height", "Custom",   "Custom2"};
    ASSERT_EQ(std::size(g_astrMaterialChannelNames), std::size(aszNames));
    for (size_t i = 0; i < std::size(aszNames); ++i)
        EXPECT_EQ(g_astrMaterialChannelNames[i], aszNames[i]) << i;
}

TEST(CoreTables, ObjectCollectionsPairGroupAndElement)
{
    const char* aszPairs[][2] = {{"Forces", "Force"},
                                 {"Generators", "Generator"},
                                 {"Links", "Link"},
                                 {"Nodes", "Node"},
                                 {"CollisionObjects", "CollisionObject"},
                                 {"SceneCameras", "SceneCamera"},
                                 {"Projectors", "Projector"},
                                 {"GeoCaptures", "GeoCapture"}};
    ASSERT_EQ(std::size(g_astrObjectGroupNames), std::size(aszPairs));
    for (size_t i = 0; i < std::size(aszPairs); ++i)
    {
        EXPECT_EQ(g_astrObjectGroupNames[i], aszPairs[i][0]) << i;
        EXPECT_EQ(g_astrObjectElementNames[i], aszPairs[i][1]) << i;
    }
}

TEST(CoreTables, UnknownMarkerAndLabels)
{
    EXPECT_STREQ(g_szUnknownValueMarker, "&$UNKNOWN&$");
    EXPECT_TRUE(IsUnknownValue("&$UNKNOWN&$"));
    EXPECT_FALSE(IsUnknownValue(""));
    EXPECT_FALSE(IsUnknownValue("&$UNKNOWN&$ "));
    EXPECT_EQ(g_strUpgradeUndoLabel, "Upgrade generator");
    EXPECT_EQ(g_strForcesGroupPrefix, "Forces:");
    EXPECT_EQ(g_strOffsetSuffix, " (offset)");
    EXPECT_EQ(g_strGeneratedOption, "Generated");
}

// The blend-mask lists are program-wide: every test starts and ends with them empty.
class BlendMaskLists : public ::testing::Test
{
    protected:
        void SetUp() override { Clear(); }
        void TearDown() override { Clear(); }
        static void Clear()
        {
            g_vecBlendMaskNames.clear();
            g_vecBlendMaskPaths.clear();
        }
};

TEST_F(BlendMaskLists, FilledFromStandardThenCustomFolders)
{
    CTempFolder root;
    ASSERT_TRUE(QDir(root.Path()).mkpath("bin"));
    ASSERT_TRUE(QDir(root.Path()).mkpath("blend_masks/standard/sub"));
    ASSERT_TRUE(QDir(root.Path()).mkpath("blend_masks/custom"));
    root.WriteFile("blend_masks/standard/b_noise.png", "x");
    root.WriteFile("blend_masks/standard/a.moss.tga", "x");
    root.WriteFile("blend_masks/standard/plain", "x");
    root.WriteFile("blend_masks/custom/0_mine.png", "x");

    FillBlendMaskLists(root.FilePathUtf8("bin"));
    const std::vector<std::string> vecExpected = {"a.moss", "b_noise", "plain", "0_mine"};
    EXPECT_EQ(g_vecBlendMaskNames, vecExpected); // folders are not masks; standard comes before custom
    ASSERT_EQ(g_vecBlendMaskPaths.size(), vecExpected.size());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(g_vecBlendMaskPaths[3])));
    EXPECT_TRUE(QString::fromStdString(g_vecBlendMaskPaths[3]).endsWith("/custom/0_mine.png"));

    // A second model finds the lists filled and leaves them alone.
    root.WriteFile("blend_masks/custom/1_later.png", "x");
    FillBlendMaskLists(root.FilePathUtf8("bin"));
    EXPECT_EQ(g_vecBlendMaskNames, vecExpected);
}

TEST_F(BlendMaskLists, MissingFoldersGiveEmptyLists)
{
    CTempFolder root;
    FillBlendMaskLists(root.FilePathUtf8("bin"));
    EXPECT_TRUE(g_vecBlendMaskNames.empty());
    EXPECT_TRUE(g_vecBlendMaskPaths.empty());
}
