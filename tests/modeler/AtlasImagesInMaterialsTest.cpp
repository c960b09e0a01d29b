// A game export packs each material's textures from its maps while its coordinates point into the atlas: the
// materials laid out in a written atlas take the atlas images as their maps, the maps the atlas does not hold are
// switched off, and a material without a written atlas (or outside the layout, or an export that lays nothing out
// in an atlas) keeps its own maps.
#include "TempFolder.h"
#include "assets/MaterialRecords.h"
#include "geometry/ExportSettings.h"
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapEntry.h"
#include "geometry/UnwrapSettings.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t c_nBark = 3;
constexpr int32_t c_nLeaf = 7;

void Touch(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath;
    file.write("x");
}

// Every map of a material an image of its own, switched on except the normal map, each read from its red part.
CAssets::SMaterial OwnMaterial(const std::string& strName)
{
    CAssets::SMaterial material;
    material.Name = strName;
    for (size_t nChannel = 0; nChannel < c_nMaterialChannelCount; ++nChannel)
    {
        material.Maps[nChannel].TexFilename = strName + std::to_string(nChannel) + ".png";
        material.Maps[nChannel].TexSource = 1;
        material.Maps[nChannel].TexEnabled = nChannel != eChannelNormal;
    }
    return material;
}

void ExpectOwnMaps(const CAssets::SMaterial& material)
{
    for (size_t nChannel = 0; nChannel < c_nMaterialChannelCount; ++nChannel)
    {
        EXPECT_EQ(material.Maps[nChannel].TexFilename, material.Name + std::to_string(nChannel) + ".png")
            << material.Name << " " << nChannel;
        EXPECT_EQ(material.Maps[nChannel].TexSource, 1) << material.Name << " " << nChannel;
        EXPECT_EQ(material.Maps[nChannel].TexEnabled, nChannel != eChannelNormal) << material.Name << " " << nChannel;
    }
}

class AtlasImagesInMaterials : public ::testing::Test
{
    protected:
        AtlasImagesInMaterials()
        {
            ResetUnwrapSettings();
            m_sSettings.GameExport = true;
            m_sSettings.AtlasInclude = 2;
        }
        ~AtlasImagesInMaterials() override { ResetUnwrapSettings(); }

        // Bark in the default atlas, the leaf laid out in no cell (an entry without a placement).
        void LayOut(CTreeGeometry& geometry, bool bLeafPlaced = false, const std::string& strBarkAtlas = "")
        {
            geometry.AtlasImageFile = m_folder.FilePathUtf8(QStringLiteral("tree.png"));
            geometry.Materials[c_nBark] = OwnMaterial("Bark");
            geometry.Materials[c_nLeaf] = OwnMaterial("Leaf");
            SUnwrapKey sBark;
            sBark.MaterialID = c_nBark;
            geometry.UnwrapEntries[sBark].AtlasName = strBarkAtlas;
            geometry.UnwrapPlacements[sBark] = SUnwrapPlacement();
            SUnwrapKey sLeaf;
            sLeaf.MaterialID = c_nLeaf;
            geometry.UnwrapEntries[sLeaf];
            if (bLeafPlaced)
                geometry.UnwrapPlacements[sLeaf] = SUnwrapPlacement();
        }

        std::string Image(const char* szName) const { return m_folder.FilePathUtf8(QString::fromUtf8(szName)); }

        CTempFolder m_folder;
        SExportSettings m_sSettings;
};
} // namespace

TEST_F(AtlasImagesInMaterials, LaidOutMaterialTakesTheWrittenAtlasMapsAndDropsTheOthers)
{
    // The render wrote the colour, normal and gloss atlases (no specular or subsurface picture).
    for (const char* szName : {"tree_Atlas.png", "tree_Atlas_Normal.png", "tree_Atlas_Gloss.png"})
        Touch(Image(szName));
    CTreeGeometry geometry(nullptr, m_sSettings);
    LayOut(geometry);
    geometry.UseAtlasImagesInMaterials();

    const CAssets::SMaterial& bark = geometry.Materials.at(c_nBark);
    const struct
    {
            size_t Channel;
            const char* Image;
            int32_t Source;
    } asTaken[] = {
        {eChannelColor, "tree_Atlas.png", 0},
        {eChannelOpacity, "tree_Atlas.png", 4},
        {eChannelNormal, "tree_Atlas_Normal.png", 0},
        {eChannelGloss, "tree_Atlas_Gloss.png", 1},
    };
    std::vector<bool> vecTaken(c_nMaterialChannelCount, false);
    for (const auto& sTaken : asTaken)
    {
        const SMaterialMap& sMap = bark.Maps[sTaken.Channel];
        EXPECT_EQ(sMap.TexFilename, Image(sTaken.Image)) << sTaken.Channel;
        EXPECT_EQ(sMap.TexSource, sTaken.Source) << sTaken.Channel;
        EXPECT_TRUE(sMap.TexEnabled) << sTaken.Channel;
        vecTaken[sTaken.Channel] = true;
    }
    // The maps the atlas does not hold keep their pictures' names but are no longer read.
    for (size_t nChannel = 0; nChannel < c_nMaterialChannelCount; ++nChannel)
        if (!vecTaken[nChannel])
        {
            EXPECT_EQ(bark.Maps[nChannel].TexFilename, "Bark" + std::to_string(nChannel) + ".png") << nChannel;
            EXPECT_FALSE(bark.Maps[nChannel].TexEnabled) << nChannel;
        }
    // Laid out in no cell: untouched.
    ExpectOwnMaps(geometry.Materials.at(c_nLeaf));
}

TEST_F(AtlasImagesInMaterials, WithoutTheAtlasImageTheMaterialKeepsItsMaps)
{
    // Only a normal atlas lies there: no atlas image under the atlas's name, so nothing stands in.
    Touch(Image("tree_Atlas_Normal.png"));
    CTreeGeometry geometry(nullptr, m_sSettings);
    LayOut(geometry);
    geometry.UseAtlasImagesInMaterials();
    ExpectOwnMaps(geometry.Materials.at(c_nBark));
}

TEST_F(AtlasImagesInMaterials, NamedAtlasIsLookedUpUnderItsName)
{
    // The bark lies in atlas "Trunk": only "tree_Atlas_Trunk.png" stands in for it, not the default atlas.
    Touch(Image("tree_Atlas.png"));
    Touch(Image("tree_Atlas_Normal.png"));
    Touch(Image("tree_Atlas_Trunk.png"));
    CTreeGeometry geometry(nullptr, m_sSettings);
    LayOut(geometry, true, "Trunk");
    geometry.UseAtlasImagesInMaterials();
    const CAssets::SMaterial& bark = geometry.Materials.at(c_nBark);
    EXPECT_EQ(bark.Maps[eChannelColor].TexFilename, Image("tree_Atlas_Trunk.png"));
    EXPECT_EQ(bark.Maps[eChannelOpacity].TexFilename, Image("tree_Atlas_Trunk.png"));
    EXPECT_FALSE(bark.Maps[eChannelNormal].TexEnabled);
    EXPECT_EQ(bark.Maps[eChannelNormal].TexFilename, "Bark2.png");
    // The leaf, placed in the default atlas, takes it and its normal atlas.
    const CAssets::SMaterial& leaf = geometry.Materials.at(c_nLeaf);
    EXPECT_EQ(leaf.Maps[eChannelColor].TexFilename, Image("tree_Atlas.png"));
    EXPECT_EQ(leaf.Maps[eChannelNormal].TexFilename, Image("tree_Atlas_Normal.png"));
    EXPECT_TRUE(leaf.Maps[eChannelNormal].TexEnabled);
}

TEST_F(AtlasImagesInMaterials, ExportsThatLayNothingOutInAnAtlasKeepTheirMaps)
{
    // Every picture either layout would look up is there, so only the export's settings decide.
    for (const char* szName : {"tree_Atlas.png", "tree_Atlas_Normal.png", "tree_Atlas.1001.tif",
                               "tree_Atlas.1001_Normal.tif"})
        Touch(Image(szName));
    const struct
    {
            const char* Case;
            bool Game;
            int32_t Include;
            bool Unwrap;
            bool Udim;
    } asCases[] = {
        {"game export including nothing", true, 0, true, false},
        {"other export without unwrapped coordinates", false, 2, false, false},
        {"UDIM layout", true, 2, true, true},
    };
    for (const auto& sCase : asCases)
    {
        SCOPED_TRACE(sCase.Case);
        ResetUnwrapSettings();
        GetUnwrapSettings().SetLayout(!sCase.Udim);
        SExportSettings sSettings;
        sSettings.GameExport = sCase.Game;
        sSettings.AtlasInclude = sCase.Include;
        sSettings.TextureUnwrapUVs = sCase.Unwrap;
        CTreeGeometry geometry(nullptr, sSettings);
        LayOut(geometry, true);
        geometry.UseAtlasImagesInMaterials();
        ExpectOwnMaps(geometry.Materials.at(c_nBark));
        ExpectOwnMaps(geometry.Materials.at(c_nLeaf));
    }
    // The same layout in an export that does lay its atlas out takes it (the cases above differ only there).
    ResetUnwrapSettings();
    CTreeGeometry geometry(nullptr, m_sSettings);
    LayOut(geometry, true);
    geometry.UseAtlasImagesInMaterials();
    EXPECT_EQ(geometry.Materials.at(c_nBark).Maps[eChannelColor].TexFilename, Image("tree_Atlas.png"));
}
