/*
 * Carries a material from its decoded pictures to the state a shader samples, and provides the
 * programs and the offscreen target for such draws. LinkProgram completes a fragment source with
 * the shared sampling text, whose uniforms SetMaterialUniforms then fills. Upload creates and
 * fills the textures that Bind attaches to the units those samplers name. The calls work on the
 * current OpenGL context and change its bindings, so their order matters: upload, then bind, with
 * the program in use before its uniforms are set.
 */
#include <GL/glew.h>

#include "geometry/TexturePackingGl.h"

#include "render/MapAdjustmentGlsl.h"
#include "render/ShaderProgram.h"
#include "render/TextureRequest.h"
#include "render/TextureStreamerAPI.h"

#include <algorithm>
#include <array>
#include <future>
#include <string>
#include <utility>

namespace TexturePackingGl
{
const char* const c_szMaterialSamplingMarker = "[[MATERIAL_SAMPLING]]";
// The textured flag blends between the two cases: at 0 the texel is replaced by white and the
// colour alone remains, at 1 the adjusted texel is multiplied by it, so colour 0.5 and an adjusted
// texel of 0.8 give 0.4. MapNormal ignores the colour and falls back to the flat normal (0.5, 0.5,
// 1). The array length 12 is written out here and has to agree with c_nMaterialChannelCount.
const char* const c_szMaterialSampling = R"(
uniform sampler2D g_samPacked0;
uniform sampler2D g_samPacked1;
uniform sampler2D g_samPacked2;
uniform sampler2D g_samPacked3;
uniform sampler2D g_samPacked4;
uniform sampler2D g_samPacked5;
uniform vec4 g_avMapColor[12];
uniform float g_afMapTextured[12];
uniform mat4 g_amMapAdjust[12];
uniform float g_fKeepSrgb;

[[MAP_ADJUSTMENT]]
vec3 AdjustMap(int nMap, vec3 v)
{
    return AdjustMapMatrix(g_amMapAdjust[nMap], v, g_fKeepSrgb < 0.5);
}

vec3 MapColor(int nMap, vec3 vTexel)
{
    return g_avMapColor[nMap].rgb * mix(vec3(1.0), AdjustMap(nMap, vTexel), g_afMapTextured[nMap]);
}

float MapValue(int nMap, float fTexel)
{
    return g_avMapColor[nMap].r * mix(1.0, AdjustMap(nMap, vec3(fTexel)).r, g_afMapTextured[nMap]);
}

vec3 MapNormal(vec3 vTexel)
{
    return mix(vec3(0.5, 0.5, 1.0), AdjustMap(2, vTexel), g_afMapTextured[2]);
}
)";

// All names come from one glGenTextures call, so the first one tells whether the set exists. The
// context must be current when an uploaded record is destroyed.
SMaterialInputs::~SMaterialInputs()
{
    if (Textures[0] != 0)
        glDeleteTextures(c_nPackedTextureCount, Textures.data());
}

// May be called again for another material: the texture names are kept and their images, sizes and
// LargestEdge replaced. It leaves the active unit without a 2D texture, so Bind has to come
// afterwards.
void SMaterialInputs::Upload(const CAssets::SMaterial& material, const HeldPictureLookup* pHeld, uint32_t uiProgram)
{
    if (Textures[0] == 0)
        glGenTextures(c_nPackedTextureCount, Textures.data());
    LargestEdge = 0;
    // Decoding the pictures is most of an upload and each texture's is its own: they load side by side, the
    // uploads (on the context's thread) follow in texture order.
    std::array<std::future<STextureRequest>, c_nPackedTextureCount> aLoads;
    // The async policy forces real threads; a deferred task would run only at its get, one after
    // another. The tasks refer to the caller's material and share pHeld, so neither may change
    // meanwhile. The futures wait for their tasks when destroyed, so none outlives this call.
    for (int t = 0; t < c_nPackedTextureCount; ++t)
        aLoads[static_cast<size_t>(t)] = std::async(std::launch::async, [&material, t, pHeld] {
            STextureRequest request = CAssets::MakePackedTextureRequest(material, t, c_aanPackedTextureChannels[t][0],
                                                                        c_aanPackedTextureChannels[t][1]);
            // Only the base level is uploaded: the renders sample it without mip levels.
            request.Levels = false;
            CTextureStreamerAPI::ActualLoad(request, pHeld);
            return request;
        });
    for (int t = 0; t < c_nPackedTextureCount; ++t)
    {
        const int nColor = c_aanPackedTextureChannels[t][0];
        const int nAlpha = c_aanPackedTextureChannels[t][1];
        const STextureRequest request = aLoads[static_cast<size_t>(t)].get();
        const int32_t nWidth = static_cast<int32_t>(request.PixelsSize.x);
        const int32_t nHeight = static_cast<int32_t>(request.PixelsSize.y);
        // Guards the upload below from reading past the buffer: a 4 by 4 picture needs at least 64
        // bytes. A picture that fails the test counts as none.
        const bool bPixels = nWidth > 0 && nHeight > 0 &&
                             request.Pixels.size() >= static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4;
        // The linker drops a sampler whose texture no output depends on; its pixels would never be read.
        const std::string strSampler = "g_samPacked" + std::to_string(t);
        const bool bRead = uiProgram == 0 || glGetUniformLocation(uiProgram, strSampler.c_str()) >= 0;
        glBindTexture(GL_TEXTURE_2D, Textures[static_cast<size_t>(t)]);
        // Unpack settings are context state that other code may have changed; the rows here are
        // tightly packed, and a leftover row length would skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The default minifying filter needs mip levels; with only level 0 present the texture
        // would be incomplete and not sample its picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        const uint8_t aWhite[4] = {255, 255, 255, 255};
        if (bPixels && bRead)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, nWidth, nHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         request.Pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, aWhite);
        // The sizes follow the loaded picture even where only the white texel was uploaded, so the
        // result does not depend on which samplers the program keeps.
        Widths[static_cast<size_t>(t)] = bPixels ? nWidth : 0;
        Heights[static_cast<size_t>(t)] = bPixels ? nHeight : 0;
        // One textured map of the pair is enough. Pictures of 1024 by 512 and 256 by 2048 give
        // 2048; a picture that neither map uses does not count.
        if (bPixels && (IsTexturedMap(material.Maps[nColor]) || IsTexturedMap(material.Maps[nAlpha])))
            LargestEdge = std::max({LargestEdge, nWidth, nHeight});
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SMaterialInputs::Bind() const
{
    for (int t = 0; t < c_nPackedTextureCount; ++t)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(t));
        glBindTexture(GL_TEXTURE_2D, Textures[static_cast<size_t>(t)]);
    }
    // Back to unit 0, so that later texture calls do not alter the last unit's binding.
    glActiveTexture(GL_TEXTURE0);
}

bool IsTexturedMap(const SMaterialMap& sMap)
{
    return sMap.TexEnabled && (!sMap.TexFilename.empty() || sMap.Generate.Type != 0);
}

// The glUniform calls write to the program in use, so uiProgram must be that one already. Uniforms
// the linker dropped have location -1 and are skipped.
void SetMaterialUniforms(uint32_t uiProgram, const CAssets::SMaterial& material, bool bKeepSrgb)
{
    for (int t = 0; t < c_nPackedTextureCount; ++t)
    {
        const std::string strName = "g_samPacked" + std::to_string(t);
        const GLint nLocation = glGetUniformLocation(uiProgram, strName.c_str());
        if (nLocation >= 0)
            glUniform1i(nLocation, t);
    }
    std::array<float, c_nMaterialChannelCount * 4> afColors = {};
    std::array<float, c_nMaterialChannelCount> afTextured = {};
    // One matrix of 16 floats per map, laid end to end: map 2 starts at element 32. They are
    // passed on untransposed.
    std::array<float, c_nMaterialChannelCount * 16> afAdjust = {};
    for (size_t m = 0; m < c_nMaterialChannelCount; ++m)
    {
        const SMaterialMap& sMap = material.Maps[m];
        // A scalar map is packed into its texture's alpha: its adjustment is that of an alpha part.
        sMap.GetAdjustmentMatrix(&afAdjust[m * 16], !IsColorChannel(m), false);
        // The views take a colour map's colour as sRGB; the packing shader works in linear colour.
        const bool bLinear = !bKeepSrgb && IsColorChannel(m) && m != eChannelNormal;
        afColors[m * 4 + 0] = bLinear ? SrgbToLinear(sMap.ColorX) : sMap.ColorX;
        afColors[m * 4 + 1] = bLinear ? SrgbToLinear(sMap.ColorY) : sMap.ColorY;
        afColors[m * 4 + 2] = bLinear ? SrgbToLinear(sMap.ColorZ) : sMap.ColorZ;
        afColors[m * 4 + 3] = 1.0f;
        afTextured[m] = IsTexturedMap(sMap) ? 1.0f : 0.0f;
    }
    const GLint nColors = glGetUniformLocation(uiProgram, "g_avMapColor");
    if (nColors >= 0)
        glUniform4fv(nColors, static_cast<GLsizei>(c_nMaterialChannelCount), afColors.data());
    const GLint nTextured = glGetUniformLocation(uiProgram, "g_afMapTextured");
    if (nTextured >= 0)
        glUniform1fv(nTextured, static_cast<GLsizei>(c_nMaterialChannelCount), afTextured.data());
    const GLint nAdjust = glGetUniformLocation(uiProgram, "g_amMapAdjust");
    if (nAdjust >= 0)
        glUniformMatrix4fv(nAdjust, static_cast<GLsizei>(c_nMaterialChannelCount), GL_FALSE, afAdjust.data());
    const GLint nKeepSrgb = glGetUniformLocation(uiProgram, "g_fKeepSrgb");
    if (nKeepSrgb >= 0)
        glUniform1f(nKeepSrgb, bKeepSrgb ? 1.0f : 0.0f);
}

// The viewport is only saved, not set: the caller sets one of the target's size before drawing.
// The new colour and depth contents are undefined until cleared. Pixels have to be read back
// before Finish, which deletes the texture.
CRenderTarget::CRenderTarget(int32_t nWidth, int32_t nHeight, bool bDepth)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nPreviousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, m_aPreviousViewport);
    glGenTextures(1, &m_uiColor);
    glBindTexture(GL_TEXTURE_2D, m_uiColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, nWidth, nHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (bDepth)
    {
        glGenRenderbuffers(1, &m_uiDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uiDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, nWidth, nHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    glGenFramebuffers(1, &m_uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uiColor, 0);
    if (bDepth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uiDepth);
    m_bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void CRenderTarget::Finish()
{
    // The destructor calls this again after an explicit Finish; a second run would rebind the old
    // framebuffer over whatever has been bound since.
    if (m_bFinished)
        return;
    m_bFinished = true;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nPreviousFramebuffer));
    glViewport(m_aPreviousViewport[0], m_aPreviousViewport[1], m_aPreviousViewport[2], m_aPreviousViewport[3]);
    glDeleteFramebuffers(1, &m_uiFramebuffer);
    if (m_uiDepth != 0)
        glDeleteRenderbuffers(1, &m_uiDepth);
    glDeleteTextures(1, &m_uiColor);
}

CChannelPrograms::CChannelPrograms(std::string strVertex, std::string strFragment)
    : m_strVertex(std::move(strVertex)), m_strFragment(std::move(strFragment))
{
}

CChannelPrograms::~CChannelPrograms()
{
    for (const auto& [nChannel, uiProgram] : m_mapPrograms)
        if (uiProgram != 0)
            glDeleteProgram(uiProgram);
}

// A failed link is stored as 0 too, so broken sources are compiled once per channel and not at
// each call.
uint32_t CChannelPrograms::Get(int32_t nChannel)
{
    const auto it = m_mapPrograms.find(nChannel);
    if (it != m_mapPrograms.end())
        return it->second;
    // The declaration must appear in the source in exactly this spelling; otherwise the source is
    // compiled unchanged. For channel 3 it becomes "const float g_fChannel = 3.0;", after which
    // there is no such uniform left to set.
    static const std::string c_strUniform = "uniform float g_fChannel;";
    std::string strFragment = m_strFragment;
    const size_t nUniform = strFragment.find(c_strUniform);
    if (nUniform != std::string::npos)
        strFragment.replace(nUniform, c_strUniform.size(),
                            "const float g_fChannel = " + std::to_string(nChannel) + ".0;");
    const uint32_t uiProgram = LinkProgram(m_strVertex, strFragment);
    m_mapPrograms[nChannel] = uiProgram;
    return uiProgram;
}

uint32_t LinkProgram(const std::string& strVertex, const std::string& strFragmentIn)
{
    std::string strFragment = strFragmentIn;
    const size_t nMarker = strFragment.find(c_szMaterialSamplingMarker);
    if (nMarker != std::string::npos)
        strFragment.replace(nMarker, std::string(c_szMaterialSamplingMarker).size(), c_szMaterialSampling);
    // Has to follow the replacement above, because the sampling text brings in the
    // [[MAP_ADJUSTMENT]] marker itself.
    InsertMapAdjustment(strFragment);
    uint32_t uiVertex = 0;
    uint32_t uiFragment = 0;
    CompileShader(uiVertex, true, strVertex, false);
    CompileShader(uiFragment, false, strFragment, false);
    // When just one stage compiled, its shader is deleted here, since no program holds it yet.
    if (uiVertex == 0 || uiFragment == 0)
    {
        if (uiVertex != 0)
            glDeleteShader(uiVertex);
        if (uiFragment != 0)
            glDeleteShader(uiFragment);
        return 0;
    }
    const GLuint uiProgram = glCreateProgram();
    glAttachShader(uiProgram, uiVertex);
    glAttachShader(uiProgram, uiFragment);
    glLinkProgram(uiProgram);
    // Deleting an attached shader only marks it; it goes away with the program, so callers have
    // just the program to delete.
    glDeleteShader(uiVertex);
    glDeleteShader(uiFragment);
    GLint nLinked = 0;
    glGetProgramiv(uiProgram, GL_LINK_STATUS, &nLinked);
    if (nLinked == 0)
    {
        glDeleteProgram(uiProgram);
        return 0;
    }
    return uiProgram;
}
} // namespace TexturePackingGl
