#include "mesh_tools/TexturePackingSources.h"

#include <gtest/gtest.h>

TEST(TexturePackingSources, TableAndPreamble)
{
    EXPECT_EQ(std::size(TexturePackingSources), 20u);
    EXPECT_EQ(TexturePackingShaderPreamble.size(), 364u);
    EXPECT_EQ(TexturePackingSources[0].m_strLabel, "Empty / Black");
    EXPECT_EQ(TexturePackingSources[19].m_strExpression, "sInput.m_vCustom2");
    // Every constant the table names is defined by the preamble.
    for (const char* szConstant : {"vBlack", "vWhite", "vFlippedGreenNormal", "vCombinedSubsurface", "fNoisyOpacity"})
        EXPECT_NE(TexturePackingShaderPreamble.find(std::string(" ") + szConstant + " = "), std::string::npos);
    // Colour sources are vector sources.
    for (const STexturePackingSource& source : TexturePackingSources)
        EXPECT_TRUE(!source.m_bColor || source.m_bVector) << source.m_strLabel;
}

TEST(TexturePackingSources, ChannelExpressions)
{
    const struct
    {
            int nSource;
            int nComponent;
            const char* szExpression;
    } aCases[] = {
        {6, 1, "vFlippedGreenNormal.g"},
        {2, 3, "Luminance(sInput.m_vColor)"},
        {5, 0, "sInput.m_vNormal.r"},
        {13, 2, "sInput.m_vSubsurfaceColor.b"},
        {8, 0, "sInput.m_fGloss * sInput.m_fGloss"}, // scalar: no suffix whatever the chooser shows
        {8, 3, "sInput.m_fGloss * sInput.m_fGloss"},
        {4, 2, "fNoisyOpacity"},
        {20, 0, ""},
        {-1, 0, ""},
    };
    std::string strExpression = "stale";
    for (const auto& c : aCases)
    {
        TexturePackingChannelExpression(strExpression, c.nSource, c.nComponent);
        EXPECT_EQ(strExpression, c.szExpression) << c.nSource << "/" << c.nComponent;
    }
}

TEST(TexturePackingSources, MipGenerationFlag)
{
    EXPECT_EQ(TexturePackingMipGenerationFlag(2, 4), "AlphaIsOpacity"); // "Opacity (noisy)" for alpha
    EXPECT_EQ(TexturePackingMipGenerationFlag(5, 1), "RgbIsNormal");    // "Normal" red, "White" alpha
    EXPECT_EQ(TexturePackingMipGenerationFlag(6, 3), "AlphaIsOpacity"); // alpha is tested first
    EXPECT_EQ(TexturePackingMipGenerationFlag(2, 1), "");
}

TEST(TexturePackingSources, SuffixNumberingRestartsWithEachDialog)
{
    ResetTexturePackingWidgetCount();
    EXPECT_EQ(NextTexturePackingSuffix(), "");
    EXPECT_EQ(NextTexturePackingSuffix(), "_tex2");
    EXPECT_EQ(NextTexturePackingSuffix(), "_tex3");
    ResetTexturePackingWidgetCount();
    EXPECT_EQ(NextTexturePackingSuffix(), "");
    ResetTexturePackingWidgetCount();
}

TEST(TexturePackingSources, ShaderTextOfTwoTextures)
{
    STexturePackingTextureSetup first; // defaults: Color RGB, Opacity alpha, sRGB on
    STexturePackingTextureSetup second;
    second.m_bSrgb = false;
    second.m_anSource[0] = 6;
    second.m_anComponent[0] = 1;
    second.m_anSource[3] = 8;
    const std::string strText = TexturePackingShaderText({first, second});
    const std::string strExpected =
        "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)\n{\n" +
        TexturePackingShaderPreamble +
        "\n"
        "\tsOutput.m_vTexture0.r = sInput.m_vColor.r;\n"
        "\tsOutput.m_vTexture0.g = sInput.m_vColor.g;\n"
        "\tsOutput.m_vTexture0.b = sInput.m_vColor.b;\n"
        "\tsOutput.m_vTexture0.a = sInput.m_fOpacity;\n"
        "\tsOutput.m_vTexture0 = saturate(sOutput.m_vTexture0);\n"
        "\tsOutput.m_vTexture0.rgb = LinearTosRgb(sOutput.m_vTexture0.rgb);\n"
        "\n"
        "\tsOutput.m_vTexture1.r = vFlippedGreenNormal.g;\n"
        "\tsOutput.m_vTexture1.g = sInput.m_vColor.g;\n"
        "\tsOutput.m_vTexture1.b = sInput.m_vColor.b;\n"
        "\tsOutput.m_vTexture1.a = sInput.m_fGloss * sInput.m_fGloss;\n"
        "\tsOutput.m_vTexture1 = saturate(sOutput.m_vTexture1);\n"
        "\n"
        "}\n";
    EXPECT_EQ(strText, strExpected);
}
