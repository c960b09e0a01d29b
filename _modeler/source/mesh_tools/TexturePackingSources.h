#pragma once
// The material sources a packed texture's channels can take, the shader preamble that defines the
// derived sources, and the pure helpers that turn a texture-packing set-up into shader text.
#include <string>
#include <vector>

// One source of the channel choosers; a chooser's index is the row index of TexturePackingSources.
struct STexturePackingSource
{
        bool m_bVector;              // three components: a channel taking it also picks a component
        bool m_bColor;               // colour data, stored in sRGB by default
        std::string m_strLabel;      // text of the choosers, also matched for the mip-generation flag
        std::string m_strExpression; // shader expression over sInput and the preamble's constants
};

constexpr int c_nNumTexturePackingSources = 20;
extern const STexturePackingSource TexturePackingSources[c_nNumTexturePackingSources];
// Five tab-indented, line-feed-terminated lines defining vBlack, vWhite and the derived sources.
extern const std::string TexturePackingShaderPreamble;
// Entries of the component choosers: "Red", "Green", "Blue", "Gray".
extern const std::string TexturePackingComponentNames[4];
// Entries of the type chooser and their names in a packer description.
extern const std::string TexturePackingTypeLabels[4];
extern const std::string TexturePackingTypeNames[4];

// Packing-texture widgets made since the last set-up dialog was constructed.
extern int g_nTexturePackingWidgetCount;
// The set-up dialog's constructor starts the numbering again.
void ResetTexturePackingWidgetCount();
// Suffix of a new packing-texture widget: empty for the first after a reset, then "_tex2",
// "_tex3", ...; advances the count.
std::string NextTexturePackingSuffix();

// Shader text of one channel: the source's expression, with ".r", ".g", ".b" for components 0-2 of
// a vector source or wrapped in "Luminance(...)" for component 3. An unknown source gives nothing.
void TexturePackingChannelExpression(std::string& strOut, int nSource, int nComponent);

// "AlphaIsOpacity" when the alpha source's label holds "Opacity", else "RgbIsNormal" when the red
// source's label holds "Normal", else empty.
std::string TexturePackingMipGenerationFlag(int nRedSource, int nAlphaSource);

// One output texture of a texture-packing set-up, channels in the order R, G, B, A.
struct STexturePackingTextureSetup
{
        std::string m_strSuffix;
        int m_nType = 0;
        bool m_bSrgb = true;
        int m_anSource[4] = {2, 2, 2, 3};
        int m_anComponent[4] = {0, 1, 2, 3};
};

// The shader function "TexturePacking" assembling every texture of the set-up.
std::string TexturePackingShaderText(const std::vector<STexturePackingTextureSetup>& vecTextures);
