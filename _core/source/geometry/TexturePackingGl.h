#pragma once
// The OpenGL steps the export's texture packing and its billboard renders share: a material's six packed
// pictures as textures with the uniforms that say which maps use them, and linking a program from two
// sources. Callers have the application's context current.
#include "assets/Assets.h"
#include "render/TextureMapPictures.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace TexturePackingGl
{
// The six input textures of one material, deleted with the record.
struct SMaterialInputs
{
        std::array<uint32_t, c_nPackedTextureCount> Textures = {};
        int32_t LargestEdge = 0; // the largest picture edge of a textured map; 0 without one
        std::array<int32_t, c_nPackedTextureCount> Widths = {}; // each texture's picture as loaded; 0 for none
        std::array<int32_t, c_nPackedTextureCount> Heights = {};

        SMaterialInputs() = default;
        ~SMaterialInputs();
        SMaterialInputs(const SMaterialInputs&) = delete;
        SMaterialInputs& operator=(const SMaterialInputs&) = delete;

        // Loads the material's pictures (not the library's GL textures, which a copied material does not own);
        // files whose pictures pHeld holds are not read. With a program, a texture whose sampler it never reads
        // is loaded for its size alone: it is bound as a texel of white.
        void Upload(const CAssets::SMaterial& material, const HeldPictureLookup* pHeld = nullptr,
                    uint32_t uiProgram = 0);
        // Binds the six textures to units 0 to 5.
        void Bind() const;
};

// The GLSL 1.20 text every material render shares: the samplers g_samPacked0 ... 5 of the six packed pictures,
// the per-map uniforms and MapColor(map, texel), MapValue(map, texel) and MapNormal(texel), which give a map's
// value as the views show it: its picture with the map's adjustments (normalisation, contrast, brightness,
// saturation, tint, inversion, sRGB to linear unless g_fKeepSrgb is 1, output range) times its colour, or the
// colour alone without a picture.
extern const char* const c_szMaterialSampling;
// The marker of the packing source that c_szMaterialSampling replaces.
extern const char* const c_szMaterialSamplingMarker;

// Whether the map's picture (a file or a generated one) is used rather than its colour alone.
bool IsTexturedMap(const SMaterialMap& sMap);
// Sets g_samPacked0 ... 5 to units 0 to 5 and the map colours, picture flags and adjustments of the material;
// bKeepSrgb leaves colour pictures in sRGB (images that are looked at), else they become linear.
void SetMaterialUniforms(uint32_t uiProgram, const CAssets::SMaterial& material, bool bKeepSrgb);
// Compiles and links; 0 when either source fails.
uint32_t LinkProgram(const std::string& strVertex, const std::string& strFragment);

// An offscreen RGBA8 colour target of the size, with a 24-bit depth buffer when asked, bound as the framebuffer
// from construction to Finish (or destruction), which binds the framebuffer and sets the viewport that were
// there before and deletes the target.
class CRenderTarget
{
    public:
        CRenderTarget(int32_t nWidth, int32_t nHeight, bool bDepth);
        ~CRenderTarget() { Finish(); }
        CRenderTarget(const CRenderTarget&) = delete;
        CRenderTarget& operator=(const CRenderTarget&) = delete;

        // Whether the framebuffer can be drawn into.
        bool IsComplete() const { return m_bComplete; }
        void Finish();

    private:
        int32_t m_nPreviousFramebuffer = 0;
        int32_t m_aPreviousViewport[4] = {};
        uint32_t m_uiColor = 0;
        uint32_t m_uiDepth = 0;
        uint32_t m_uiFramebuffer = 0;
        bool m_bComplete = false;
        bool m_bFinished = false;
};

// The programs of one pair of sources whose fragment source picks a material channel by "uniform float
// g_fChannel;": one program per channel, linked on first use, with the channel made a constant. The compiler
// then drops the other channels' branches, which a software rasterizer would otherwise run for every fragment
// (several times the time of a render). Deleted with the set; the context must be current then.
class CChannelPrograms
{
    public:
        CChannelPrograms(std::string strVertex, std::string strFragment);
        ~CChannelPrograms();
        CChannelPrograms(const CChannelPrograms&) = delete;
        CChannelPrograms& operator=(const CChannelPrograms&) = delete;

        // The channel's program; 0 when the sources do not compile.
        uint32_t Get(int32_t nChannel);

    private:
        std::string m_strVertex;
        std::string m_strFragment;
        std::map<int32_t, uint32_t> m_mapPrograms;
};
} // namespace TexturePackingGl
