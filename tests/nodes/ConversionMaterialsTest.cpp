// Materials and displacement assets built from a set of map files beside each other.
#include "PlacementNodeRig.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "assets/Assets.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"

#include <QColor>

#include <string>
#include <vector>

namespace
{
// Writes small pictures into a temporary folder and checks which of them end up in a material or a
// displacement asset. The code under test gets the path of the colour map and derives the
// neighbouring file names from it by suffix, so the set of files written decides the result.
// Materials come from a free function that is handed the asset store, while displacement assets
// are made through the fixture's node; both results are read back from the model's assets. The
// splitting of file names is tested on its own, without files.
class ConversionMaterialsTest : public TPlacementNodeFixture<CConversionToolsNode>
{
    protected:
        ConversionMaterialsTest() : TPlacementNodeFixture<CConversionToolsNode>("Conversion-Tools")
        {
            m_pNode = AddNode();
        }
        // Writes small maps with these names into the folder and answers the path of the first.
        std::string WriteMaps(const std::vector<QString>& vecNames) const
        {
            for (const QString& strName : vecNames)
                m_folder.WriteFile(strName, PngBytes(4, 4, QColor(128, 128, 128)));
            // The list must not be empty. Where the path is used, the name without a suffix comes
            // first, because the other names are derived from it.
            return m_folder.FilePathUtf8(vecNames.front());
        }
        // The id must belong to an existing material, since the lookup result is dereferenced
        // directly.
        const CAssets::SMaterial& Material(int nId) { return *m_model.GetAssets().FindMaterial(nId); }

        CConversionToolsNode* m_pNode = nullptr;
        CTempFolder m_folder;
};
} // namespace

TEST(MapFileNameTest, SplitsTheExtensionFromTheLastPathElementOnly)
{
    // In "/maps.v2/bark" the last dot belongs to the folder; splitting there would give the base
    // "/maps" and the extension "v2/bark". In "/a/bark.old.png" only the last dot counts, so
    // "bark.old" stays whole. The base keeps the folder and the name drops it, for both kinds of
    // slash.
    struct SCase
    {
            const char* m_szFile;
            const char* m_szBase;
            const char* m_szExtension;
            const char* m_szName;
    } const asCases[] = {
        {"/maps/bark.png", "/maps/bark", "png", "bark"},
        {"C:\\maps\\bark.tga", "C:\\maps\\bark", "tga", "bark"},
        {"/maps.v2/bark", "/maps.v2/bark", "", "bark"},
        {"/a/bark.old.png", "/a/bark.old", "png", "bark.old"},
        {"bark.png", "bark", "png", "bark"},
    };
    for (const SCase& c : asCases)
    {
        const SMapFileName name(c.m_szFile);
        EXPECT_EQ(name.m_strBase, c.m_szBase) << c.m_szFile;
        EXPECT_EQ(name.m_strExtension, c.m_szExtension) << c.m_szFile;
        EXPECT_EQ(name.m_strName, c.m_szName) << c.m_szFile;
    }
    // The suffix goes between base and extension. Without an extension no dot is added, as the
    // next line shows.
    EXPECT_EQ(SMapFileName("/maps/bark.png").WithSuffix("_AO"), "/maps/bark_AO.png");
    EXPECT_EQ(SMapFileName("/maps.v2/bark").WithSuffix("_AO"), "/maps.v2/bark_AO");
}

TEST_F(ConversionMaterialsTest, FillsTheChannelsFromTheMapsBesideTheColorMap)
{
    // Two files compete for the normal channel and two for the height, roughness comes without a
    // gloss map, and there is no subsurface colour map. The checks below depend on exactly this
    // choice.
    const std::string strFile = WriteMaps({"bark.png", "bark_Opacity.png", "bark_NRM.png", "bark_Normal.png",
                                           "bark_AmbientOcclusion.png", "bark_SubsurfaceAmount.png",
                                           "bark_Height.png", "bark_VertexDisplacement.png", "bark_Roughness.png"});
    const int nId = CreateMaterialFromMaps(strFile, &m_model.GetAssets(), false);
    ASSERT_GT(nId, 0);
    const CAssets::SMaterial& sMaterial = Material(nId);
    EXPECT_EQ(sMaterial.Name, "bark");
    const auto MapFile = [&](EMaterialChannel eChannel) { return sMaterial.Maps[eChannel].TexFilename; };
    EXPECT_EQ(MapFile(eChannelColor), strFile);
    EXPECT_EQ(MapFile(eChannelOpacity), m_folder.FilePathUtf8("bark_Opacity.png"));
    // A later suffix of the same channel replaces an earlier one.
    EXPECT_EQ(MapFile(eChannelNormal), m_folder.FilePathUtf8("bark_Normal.png"));
    EXPECT_EQ(MapFile(eChannelAO), m_folder.FilePathUtf8("bark_AmbientOcclusion.png"));
    // The "_SubsurfaceAmount" file must not be taken for the colour channel with the similar name.
    EXPECT_EQ(MapFile(eChannelSubsurfaceColor), "");
    EXPECT_EQ(MapFile(eChannelSubsurfaceAmount), m_folder.FilePathUtf8("bark_SubsurfaceAmount.png"));
    // With the height in a displacement asset the material's height channel reads "_Height".
    EXPECT_EQ(MapFile(eChannelHeight), m_folder.FilePathUtf8("bark_Height.png"));
    EXPECT_EQ(MapFile(eChannelGloss), m_folder.FilePathUtf8("bark_Roughness.png"));
    // Roughness is the opposite of gloss, so a roughness map can serve the gloss channel only when
    // it is inverted.
    EXPECT_TRUE(sMaterial.Maps[eChannelGloss].TexInvert);
    // Assigning a map to one of these channels also enables it and sets ColorX to 1 and ColorY to
    // 0. A channel without a map is left alone, which the next test checks.
    for (const EMaterialChannel eChannel : {eChannelHeight, eChannelGloss, eChannelSubsurfaceAmount})
    {
        EXPECT_TRUE(sMaterial.Maps[eChannel].TexEnabled) << eChannel;
        EXPECT_EQ(sMaterial.Maps[eChannel].ColorX, 1.0f) << eChannel;
        EXPECT_EQ(sMaterial.Maps[eChannel].ColorY, 0.0f) << eChannel;
    }
    EXPECT_TRUE(m_model.GetAssets().HasChanged());
    EXPECT_EQ(m_model.GetAssets().FindMaterial(nId), &sMaterial);
}

TEST_F(ConversionMaterialsTest, HeightInTheMaterialReadsTheDisplacementMapAndAGlossMapClearsTheInversion)
{
    // Both height candidates and both gloss candidates exist, so the flag and the order of
    // assignment decide, not a missing file.
    const std::string strFile = WriteMaps({"moss.tga", "moss_Height.tga", "moss_VertexDisplacement.tga",
                                           "moss_Roughness.tga", "moss_Gloss.tga"});
    const CAssets::SMaterial& sMaterial = Material(CreateMaterialFromMaps(strFile, &m_model.GetAssets(), true));
    EXPECT_EQ(sMaterial.Name, "moss");
    EXPECT_EQ(sMaterial.Maps[eChannelHeight].TexFilename, m_folder.FilePathUtf8("moss_VertexDisplacement.tga"));
    EXPECT_EQ(sMaterial.Maps[eChannelGloss].TexFilename, m_folder.FilePathUtf8("moss_Gloss.tga"));
    // The roughness map is present too and would set the inversion; if that survived, the gloss
    // map would be read the wrong way round.
    EXPECT_FALSE(sMaterial.Maps[eChannelGloss].TexInvert);
    // Channels without a map keep the new material's own values.
    EXPECT_EQ(sMaterial.Maps[eChannelSubsurfaceAmount].TexFilename, "");
    // Compares with a freshly constructed material instead of a fixed number, so the test follows
    // a change of the default.
    EXPECT_EQ(sMaterial.Maps[eChannelSubsurfaceAmount].ColorX, CAssets::SMaterial().Maps[eChannelSubsurfaceAmount].ColorX);
}

TEST_F(ConversionMaterialsTest, DisplacementAssetIsNamedAfterTheMapFile)
{
    const std::string strFile = WriteMaps({"bark.png", "bark_VertexDisplacement.png"});
    // Takes the colour map's path, not that of the displacement map; the asset's name therefore
    // has no suffix.
    const int nId = m_pNode->CreateDisplacementAsset(strFile);
    ASSERT_GE(nId, 0);
    const CAssets& assets = m_model.GetAssets();
    // An id of 0 passes the check above but is also what a call returns while the state flag is
    // set, so the count is needed to prove that an asset was made.
    ASSERT_EQ(assets.m_asRoughness.size(), 1u);
    EXPECT_EQ(assets.m_asRoughness[0].ID, nId);
    EXPECT_EQ(assets.m_asRoughness[0].Name, "bark");
    EXPECT_EQ(assets.m_asRoughness[0].Filename, m_folder.FilePathUtf8("bark_VertexDisplacement.png"));
    EXPECT_EQ(assets.m_asRoughness[0].ImageWidth, 4); // loaded
    EXPECT_TRUE(assets.HasChanged());
}

TEST_F(ConversionMaterialsTest, MissingFilesAndTheStateFlag)
{
    const std::string strFile = WriteMaps({"bark.png"});
    // Only the colour map exists here, so the displacement file is missing: the result is -2 and
    // no asset is added. A null asset store gives -1 for a material.
    EXPECT_EQ(m_pNode->CreateDisplacementAsset(strFile), -2);
    EXPECT_TRUE(m_model.GetAssets().m_asRoughness.empty());
    EXPECT_EQ(CreateMaterialFromMaps(strFile, nullptr, true), -1);

    // A material is made even when the colour map itself is missing: only its channels stay empty.
    const int nId = CreateMaterialFromMaps(m_folder.FilePathUtf8("gone.png"), &m_model.GetAssets(), true);
    ASSERT_GT(nId, 0);
    EXPECT_EQ(Material(nId).Maps[eChannelColor].TexFilename, "");

    // Counted before the flag is set, because the material made for "gone.png" is already in the
    // store.
    const size_t nMaterials = m_model.GetAssets().m_asMaterials.size();
    m_sysApp.m_bStateFlag = true;
    SMaterialMap sMap;
    // The file exists and the suffix is empty, so the path is that of the colour map itself and
    // the refusal can only come from the flag.
    EXPECT_FALSE(AssignMapIfPresent(strFile, "", sMap));
    EXPECT_EQ(sMap.TexFilename, "");
    EXPECT_EQ(CreateMaterialFromMaps(strFile, &m_model.GetAssets(), true), 0);
    EXPECT_EQ(m_model.GetAssets().m_asMaterials.size(), nMaterials);
    // With the displacement map now on disk, a missing file no longer explains the failure. The
    // result changes from -2 to 0, and still no asset is added.
    WriteMaps({"bark_VertexDisplacement.png"});
    EXPECT_EQ(m_pNode->CreateDisplacementAsset(strFile), 0);
    EXPECT_TRUE(m_model.GetAssets().m_asRoughness.empty());
}
