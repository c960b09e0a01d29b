// The texture-packing description reader: the root it insists on, the slots with their skip, suffix, type and
// mip flags, what it ignores, the size limit, and where a packing's description is looked for (the built-in
// folder first, the user's folder only with the right root, never outside either).
#include "TempFolder.h"
#include "geometry/TexturePackingDescription.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <string>

namespace TexturePackingDescriptionTest
{
void WriteText(const std::string& strPath, const std::string& strText)
{
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(strText.data(), static_cast<qint64>(strText.size()));
}
} // namespace TexturePackingDescriptionTest

using namespace TexturePackingDescriptionTest;

TEST(TexturePackingDescription, ReadsTheSlotsOfTheRoot)
{
    STexturePackingDescription sDescription;
    ASSERT_TRUE(ReadTexturePackingDescription(
        R"(<?xml version="1.0"?>
<!--Grovanith Texture Packer-->
<GrovanithTexturePacker Shader="Mine.fx" ForceTextures="TRUE" Unknown="1">
	<Texture0 Suffix="_Color" Type="auto" MipGenerationFlag="alphaisopacity" />
	<Texture1 Suffix="_Normal" Type="TEXTURE" MipGenerationFlag="RgbIsNormal" Extra="x" />
	<Texture2 Suffix="_Skipped" Skip="True" />
	<Texture3 Type="color" />
	<Texture5 Type="FullTexture" />
	<Texture16 Suffix="_BeyondTheSlots" />
	<Other />
</GrovanithTexturePacker>)",
        sDescription));
    EXPECT_EQ(sDescription.Shader, "Mine.fx");
    EXPECT_TRUE(sDescription.ForceTextures);
    const auto& s = sDescription.Slots;
    EXPECT_TRUE(s[0].Present && s[0].Type == STexturePackingSlot::eAuto && s[0].AlphaIsOpacity && !s[0].RgbIsNormal);
    EXPECT_EQ(s[0].Suffix, "_Color");
    EXPECT_TRUE(s[1].Present && s[1].Type == STexturePackingSlot::eTexture && s[1].RgbIsNormal);
    EXPECT_FALSE(s[2].Present) << "a skipped slot stays default";
    EXPECT_TRUE(s[3].Present && s[3].Type == STexturePackingSlot::eColor && s[3].Suffix.empty());
    EXPECT_FALSE(s[4].Present);
    EXPECT_TRUE(s[5].Present && s[5].Type == STexturePackingSlot::eFullTexture);
    EXPECT_EQ(sDescription.SlotCount(), 6) << "records up to the highest present slot";
}

TEST(TexturePackingDescription, RefusesWhatIsNoDescription)
{
    const struct
    {
            const char* szName;
            std::string strText;
    } aCases[] = {
        {"root in another case", "<grovanithTexturePacker Shader=\"a.fx\"/>"},
        {"another root", "<TexturePacker Shader=\"a.fx\"/>"},
        {"not XML", "GrovanithTexturePacker"},
        {"empty", ""},
        {"too large", "<GrovanithTexturePacker Shader=\"a.fx\"><!--" + std::string(c_nTexturePackingFileLimit, 'x') +
                          "--></GrovanithTexturePacker>"},
    };
    for (const auto& sCase : aCases)
    {
        STexturePackingDescription sDescription;
        sDescription.Shader = "left over";
        EXPECT_FALSE(ReadTexturePackingDescription(sCase.strText, sDescription)) << sCase.szName;
        EXPECT_TRUE(sDescription.Shader.empty()) << sCase.szName;
    }
}

TEST(TexturePackingDescription, LooksInTheBuiltInFolderThenTheUsersWithTheRightRoot)
{
    CTempFolder builtIn;
    CTempFolder user;
    ASSERT_TRUE(QDir(user.Path()).mkpath(QStringLiteral("texture_packing")));
    const std::string strBuiltIn = builtIn.Path().toStdString();
    const std::string strUser = user.Path().toStdString();
    WriteText(strBuiltIn + "/Both.xml", "<GrovanithTexturePacker Shader=\"builtin.fx\"/>");
    WriteText(strUser + "/texture_packing/Both.xml", "<GrovanithTexturePacker Shader=\"user.fx\"/>");
    WriteText(strUser + "/texture_packing/Mine.xml", "<GrovanithTexturePacker Shader=\"mine.fx\"/>");
    WriteText(strUser + "/texture_packing/Wrong.xml", "<TexturePacker Shader=\"wrong.fx\"/>");

    STexturePackingDescription sDescription;
    std::string strFolder;
    ASSERT_TRUE(FindTexturePackingDescription("Both", strBuiltIn, strUser, sDescription, strFolder));
    EXPECT_EQ(sDescription.Shader, "builtin.fx");
    EXPECT_EQ(strFolder, strBuiltIn);
    ASSERT_TRUE(FindTexturePackingDescription("Mine", strBuiltIn, strUser, sDescription, strFolder));
    EXPECT_EQ(sDescription.Shader, "mine.fx");
    EXPECT_EQ(strFolder, strUser + "/texture_packing");
    EXPECT_FALSE(FindTexturePackingDescription("Wrong", strBuiltIn, strUser, sDescription, strFolder))
        << "a user file without the packer root is not used";
    EXPECT_TRUE(strFolder.empty());
    // A name that climbs out of the built-in folder would reach the user's description through the file system.
    const std::string strClimbing = "../" + QFileInfo(user.Path()).fileName().toStdString() + "/texture_packing/Mine";
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(strBuiltIn + "/" + strClimbing + ".xml")));
    for (const std::string& strName : {std::string("Missing"), strClimbing, std::string("texture_packing/Mine"),
                                       std::string("..\\Mine"), std::string()})
        EXPECT_FALSE(FindTexturePackingDescription(strName, strBuiltIn, strUser, sDescription, strFolder)) << strName;
}
