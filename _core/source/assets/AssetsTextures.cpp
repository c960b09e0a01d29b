// The packed textures of materials: the library's default textures, requesting a material's textures from the
// texture loader (at once or streamed with a placeholder meanwhile), and taking finished requests into GL
// textures with their levels.
#include <GL/glew.h>

#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"
#include "render/SolidTexture.h"
#include "render/TextureRelease.h"
#include "render/TextureRequest.h"
#include "render/TextureStreamerAPI.h"

#include <algorithm>

namespace
{
// The default textures in index order, 0xRRGGBBAA: white, the flat normal with full gloss, transparent white,
// transparent black, black, dark grey and white at half alpha (height 0.5).
constexpr uint32_t c_auiDefaultTextureColors[7] = {0xffffffff, 0x8080ffff, 0xffffff00, 0x00000000,
                                                   0x000000ff, 0x303030ff, 0xffffff80};

// No level of a packed texture is smaller than this on a side; levels follow one another while both sides of
// the previous one are at least twice that.
constexpr int c_nPackedLevelMinimumEdge = 9;
constexpr int c_nPackedLevelHalvingEdge = 18;
// The stream placeholder and the flat colours are captured only from textures larger than the placeholders.
constexpr int c_nPackedPlaceholderEdge = 16;

// One mip level inside a request's pixels.
struct SPackedTextureLevel
{
        int nWidth;
        int nHeight;
        size_t nOffset;
};

// The levels of a w x h texture that lie wholly inside a buffer of nBytes: a placeholder copied from a model file
// holds only its first level, and a short buffer must never be read past its end.
std::vector<SPackedTextureLevel> PackedTextureLevels(int nWidth, int nHeight, size_t nBytes)
{
    std::vector<SPackedTextureLevel> vecLevels;
    if (nWidth < c_nPackedLevelMinimumEdge || nHeight < c_nPackedLevelMinimumEdge)
        return vecLevels;
    size_t nOffset = 0;
    for (;;)
    {
        const size_t nLevelBytes = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4;
        if (nOffset + nLevelBytes > nBytes)
            break;
        vecLevels.push_back({nWidth, nHeight, nOffset});
        if (nWidth < c_nPackedLevelHalvingEdge || nHeight < c_nPackedLevelHalvingEdge)
            break;
        nOffset += nLevelBytes;
        nWidth /= 2;
        nHeight /= 2;
    }
    return vecLevels;
}

// The size limit of a material's packed textures by its Resolution setting.
int32_t PackedTextureSizeLimit(int32_t nResolution)
{
    switch (nResolution)
    {
    case 1: {
        GLint nLargest = 999999;
        if (IsGlContextCurrent())
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nLargest);
        return nLargest;
    }
    case 2:
        return 4096;
    case 3:
        return 2048;
    case 4:
        return 1024;
    case 5:
        return 512;
    case 6:
        return 256;
    default:
        return g_pSysApp != nullptr ? g_pSysApp->GetMaxTextureResolution() : 2048;
    }
}

// What a streamed texture shows until its pictures have loaded: the material's own small picture of texture 0,
// the captured flat colours of textures 1 to 3, half-alpha white for the height; nothing of its own for 4.
void SetPackedTexturePlaceholder(const CAssets::SMaterial& sMaterial, STextureRequest& request)
{
    switch (request.TextureIndex)
    {
    case 0: {
        if (sMaterial.StreamPlaceholder.empty())
            break;
        const size_t nBytes = static_cast<size_t>(std::max(sMaterial.SizeX, 0.0f)) *
                              static_cast<size_t>(std::max(sMaterial.SizeY, 0.0f)) * 4;
        const size_t nCopied = std::min(nBytes, sMaterial.StreamPlaceholder.size());
        request.Pixels.assign(sMaterial.StreamPlaceholder.begin(),
                              sMaterial.StreamPlaceholder.begin() + static_cast<std::ptrdiff_t>(nCopied));
        request.PixelsSize = OxaVec2(sMaterial.SizeX, sMaterial.SizeY);
        break;
    }
    case 1:
        CTextureStreamerAPI::FillSolidPixels(request, sMaterial.NormalGloss);
        break;
    case 2:
        CTextureStreamerAPI::FillSolidPixels(request, sMaterial.SpecularMetal);
        break;
    case 3:
        CTextureStreamerAPI::FillSolidPixels(request, sMaterial.Subsurface);
        break;
    case 5:
        CTextureStreamerAPI::FillSolidPixels(request, CTextureStreamerAPI::GetPlaceholderColor(5));
        break;
    default:
        break;
    }
}

SMaterialMap* PackedTextureMap(CAssets::SMaterial& sMaterial, int32_t nMapIndex)
{
    if (nMapIndex < 0 || nMapIndex >= static_cast<int32_t>(c_nMaterialChannelCount))
        return nullptr;
    return &sMaterial.Maps[nMapIndex];
}

// After a height texture of a library material was uploaded its displacement grid is rebuilt, and the
// generators' roughness choices follow.
// Records a map's load result. A file that cannot be read is told once, when the map first fails, so that the
// artist learns why the material shows the error colour; a map that loads again clears the flag for a later report.
void MarkPackedMapFailure(SMaterialMap* pMap, bool bFailed, const std::string& strFile)
{
    if (pMap == nullptr)
        return;
    if (bFailed && !pMap->LoadFailed && !strFile.empty() && g_pSysApp != nullptr)
        g_pSysApp->Print("<warning> Texture [%s] failed to load\n", strFile.c_str());
    pMap->LoadFailed = bFailed;
}

void PackedTextureUploaded(CAssets& cAssets, CAssets::SMaterial& sMaterial, const STextureRequest& request)
{
    if (request.MaterialID == cAssets.m_sDefaultMaterial.ID || request.AlphaPart.MapIndex != eChannelHeight)
        return;
    sMaterial.HeightChanged = true;
    if (cAssets.m_pTreeModel != nullptr)
        cAssets.m_pTreeModel->RefreshRoughnessReferences(true);
}

uint32_t PackedTexturePixelColor(const uint8_t* pBgra)
{
    return static_cast<uint32_t>(pBgra[0]) | static_cast<uint32_t>(pBgra[1]) << 8 |
           static_cast<uint32_t>(pBgra[2]) << 16 | static_cast<uint32_t>(pBgra[3]) << 24;
}

// The largest anisotropy the driver allows. While the state flag is set the query is checked first and the
// setting made only when it raised no error. A software rasteriser gets none: Mesa's llvmpipe loops without end
// over the anisotropic samples of a fragment whose texture-coordinate derivatives are no number, which the
// sliver triangles of a tree swaying in the wind give, and the view then never finishes its frame.
void SetPackedTextureAnisotropy()
{
    if (IsSoftwareRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
        return;
    GLfloat fLargest = 1.0f;
    if (g_pSysApp != nullptr && g_pSysApp->IsStateFlagSet())
    {
        for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i)
        {
        }
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fLargest);
        if (glGetError() == GL_NO_ERROR)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fLargest);
        return;
    }
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fLargest);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fLargest);
}
} // namespace

void CAssets::InitGraphics()
{
    if (!IsGlContextCurrent())
        return;
    for (size_t i = 0; i < std::size(m_auiDefaultTextures); ++i)
    {
        ReleaseGLTexture(m_auiDefaultTextures[i]);
        m_auiDefaultTextures[i] = MakeSolidTexture(c_auiDefaultTextureColors[i]);
    }
    if (g_pSysApp == nullptr || g_pSysApp->IsStateFlagSet())
        return;
    if (m_cLightmapGrid.LoadFromFile(g_pSysApp->GetApplicationDir() + "/../app_data/lightmap_grid.tga"))
    {
        glBindTexture(GL_TEXTURE_2D, m_cLightmapGrid.GetTextureId());
        GLint nBound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &nBound);
        m_uiLightmapGridTexture = static_cast<uint32_t>(nBound);
    }
}

void CAssets::RefreshMaterialTextures(SMaterial& sMaterial)
{
    if (g_pSysApp == nullptr || !g_pSysApp->IsGpuWorkAllowed())
        return;
    bool bRequested = false;
    for (int t = 0; t < c_nPackedTextureCount; ++t)
    {
        const int nColorChannel = c_aanPackedTextureChannels[t][0];
        const int nAlphaChannel = c_aanPackedTextureChannels[t][1];
        SMaterialMap& sColor = sMaterial.Maps[nColorChannel];
        SMaterialMap& sAlpha = sMaterial.Maps[nAlphaChannel];
        if (!sColor.TextureDirty && !sAlpha.TextureDirty)
            continue;
        // The height texture always loads at once: the displacement grid is read back from it.
        if (nAlphaChannel == eChannelHeight)
            sAlpha.LoadAtOnce = true;
        RequestPackedTexture(sMaterial, t, nColorChannel, nAlphaChannel);
        sColor.TextureDirty = false;
        sAlpha.TextureDirty = false;
        bRequested = true;
    }
    if (bRequested)
        g_pSysApp->RefreshMaterialPanes();
}

STextureRequest CAssets::MakePackedTextureRequest(const SMaterial& sMaterial, int nTexture, int nColorChannel,
                                                  int nAlphaChannel)
{
    STextureRequest request;
    request.MaterialID = sMaterial.ID;
    request.TextureIndex = nTexture;
    request.MaxResolution = PackedTextureSizeLimit(sMaterial.Resolution);
    const bool bChannels = nColorChannel >= 0 && nColorChannel < static_cast<int>(c_nMaterialChannelCount) &&
                           nAlphaChannel >= 0 && nAlphaChannel < static_cast<int>(c_nMaterialChannelCount);
    if (!bChannels)
        return request;
    const SMaterialMap& sColor = sMaterial.Maps[nColorChannel];
    const SMaterialMap& sAlpha = sMaterial.Maps[nAlphaChannel];
    request.ColorPart.MapIndex = nColorChannel;
    if (sColor.TexEnabled)
    {
        request.ColorPart.TexFilename = sColor.TexFilename;
        request.ColorPart.Generate = sColor.Generate;
    }
    request.AlphaPart.MapIndex = nAlphaChannel;
    request.AlphaPart.TexSource = sAlpha.TexSource;
    if (sAlpha.TexEnabled)
    {
        request.AlphaPart.TexFilename = sAlpha.TexFilename;
        request.AlphaPart.Generate = sAlpha.Generate;
    }
    return request;
}

void CAssets::RequestPackedTexture(SMaterial& sMaterial, int nTexture, int nColorChannel, int nAlphaChannel)
{
    SMaterialMap* pColor = PackedTextureMap(sMaterial, nColorChannel);
    SMaterialMap* pAlpha = PackedTextureMap(sMaterial, nAlphaChannel);
    if (nTexture < 0 || nTexture >= c_nPackedTextureCount || pColor == nullptr || pAlpha == nullptr)
        return;
    STextureRequest request = MakePackedTextureRequest(sMaterial, nTexture, nColorChannel, nAlphaChannel);

    // Without a streamer (batch export, libraries outside a tree window) every texture loads at once.
    const bool bImmediate = pColor->LoadAtOnce || pAlpha->LoadAtOnce || m_pTextureStreamer == nullptr;
    if (!bImmediate)
        SetPackedTexturePlaceholder(sMaterial, request);
    if (m_pTextureStreamer != nullptr)
        m_pTextureStreamer->Load(request, bImmediate);
    else
        CTextureStreamerAPI::ActualLoad(request);

    // A placeholder replaces nothing the material already shows.
    if (request.Pixels.empty() || (!bImmediate && sMaterial.PackedTextures[nTexture] != 0))
        return;
    UploadPackedTexture(sMaterial, request);
    PackedTextureUploaded(*this, sMaterial, request);
}

void CAssets::UploadPackedTexture(SMaterial& sMaterial, const STextureRequest& request)
{
    const int t = request.TextureIndex;
    if (t < 0 || t >= c_nPackedTextureCount)
        return;
    SMaterialMap* pColor = PackedTextureMap(sMaterial, request.ColorPart.MapIndex);
    SMaterialMap* pAlpha = PackedTextureMap(sMaterial, request.AlphaPart.MapIndex);
    // One picture often gives both parts (a leaf's colour and its opacity): it is told once.
    const bool bToldWithColor =
        request.ColorPart.Failed && request.AlphaPart.TexFilename == request.ColorPart.TexFilename;
    MarkPackedMapFailure(pColor, request.ColorPart.Failed, request.ColorPart.TexFilename);
    MarkPackedMapFailure(pAlpha, request.AlphaPart.Failed,
                         bToldWithColor ? std::string() : request.AlphaPart.TexFilename);
    if (request.Loaded)
    {
        if (pColor != nullptr)
        {
            pColor->TexSizeX = request.ColorPart.LoadedSize.x;
            pColor->TexSizeY = request.ColorPart.LoadedSize.y;
        }
        if (pAlpha != nullptr)
        {
            pAlpha->TexSizeX = request.AlphaPart.LoadedSize.x;
            pAlpha->TexSizeY = request.AlphaPart.LoadedSize.y;
            pAlpha->AlphaMin = request.AlphaPart.AlphaMin;
            pAlpha->AlphaMax = request.AlphaPart.AlphaMax;
            pAlpha->AlphaMean = request.AlphaPart.AlphaMean;
        }
        sMaterial.PackedTextureSizes[t] = request.PixelsSize;
    }
    // A failed load keeps what the texture showed before; drawing switches to the error material.
    if (request.ColorPart.Failed || request.AlphaPart.Failed)
        return;

    const int nWidth = static_cast<int>(request.PixelsSize.x);
    const int nHeight = static_cast<int>(request.PixelsSize.y);
    const std::vector<SPackedTextureLevel> vecLevels = PackedTextureLevels(nWidth, nHeight, request.Pixels.size());
    const bool bGl = IsGlContextCurrent();
    if (bGl)
    {
        if (sMaterial.PackedTextures[t] == 0)
            glGenTextures(1, &sMaterial.PackedTextures[t]);
        glBindTexture(GL_TEXTURE_2D, sMaterial.PackedTextures[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        for (size_t nLevel = 0; nLevel < vecLevels.size(); ++nLevel)
        {
            const SPackedTextureLevel& sLevel = vecLevels[nLevel];
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(nLevel), GL_RGBA8, sLevel.nWidth, sLevel.nHeight, 0,
                         GL_BGRA, GL_UNSIGNED_BYTE, request.Pixels.data() + sLevel.nOffset);
        }
    }

    // The smallest level becomes what the texture shows while it streams in next time.
    if (!vecLevels.empty() && nWidth > c_nPackedPlaceholderEdge && nHeight > c_nPackedPlaceholderEdge)
    {
        const SPackedTextureLevel& sLast = vecLevels.back();
        const uint8_t* pLast = request.Pixels.data() + sLast.nOffset;
        const size_t nPixels = static_cast<size_t>(sLast.nWidth) * static_cast<size_t>(sLast.nHeight);
        const uint8_t* pCentre = pLast + 4 * (nPixels / 2 + static_cast<size_t>(sLast.nWidth / 2));
        switch (t)
        {
        case 0:
            sMaterial.SizeX = static_cast<float>(sLast.nWidth);
            sMaterial.SizeY = static_cast<float>(sLast.nHeight);
            sMaterial.StreamPlaceholder.assign(pLast, pLast + 4 * nPixels);
            break;
        case 1:
            sMaterial.NormalGloss = PackedTexturePixelColor(pCentre);
            break;
        case 2:
            sMaterial.SpecularMetal = PackedTexturePixelColor(pCentre);
            break;
        case 3:
            sMaterial.Subsurface = PackedTexturePixelColor(pCentre);
            break;
        default:
            break;
        }
    }

    if (bGl)
    {
        if (!vecLevels.empty())
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(vecLevels.size() - 1));
        SetPackedTextureAnisotropy();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
}

void CAssets::UploadStreamedTextures()
{
    if (m_pTextureStreamer == nullptr)
        return;
    STextureRequest request;
    while (m_pTextureStreamer->FetchResult(request))
    {
        SMaterial* pMaterial = FindMaterial(request.MaterialID);
        const SMaterialMap* pColor = pMaterial != nullptr ? PackedTextureMap(*pMaterial, request.ColorPart.MapIndex)
                                                          : nullptr;
        const SMaterialMap* pAlpha = pMaterial != nullptr ? PackedTextureMap(*pMaterial, request.AlphaPart.MapIndex)
                                                          : nullptr;
        // A map asked to load at once meanwhile has been loaded already, newer than this result.
        if (pColor != nullptr && pAlpha != nullptr && !pColor->LoadAtOnce && !pAlpha->LoadAtOnce)
        {
            UploadPackedTexture(*pMaterial, request);
            PackedTextureUploaded(*this, *pMaterial, request);
        }
        std::vector<uint8_t>().swap(request.Pixels);
    }
}
