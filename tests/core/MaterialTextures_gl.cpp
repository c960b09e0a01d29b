// Material textures in OpenGL: the library's default textures and lightmap grid, packed-texture uploads with
// their levels, binding a material's textures and culling, and the height grid read back from texture 5.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "TextureTestKit.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cfloat>
#include <memory>
#include <vector>

namespace
{
// Gives the tests a current OpenGL context and a model without a recording streamer, so binding a
// material really loads and uploads its textures. The model is held by pointer because it can't be
// built before the constructor body runs.
class MaterialTexturesGl : public CGlContextFixture
{
    protected:
        // The model is made once the application folder is set: its error material's picture lies there.
        MaterialTexturesGl()
        {
            m_sysApp.m_strApplicationDir = GROVANITH_TEST_DATA_DIR "/..";
            m_pModel = std::make_unique<CTreeModel>();
        }

        CAssets& Assets() { return m_pModel->GetAssets(); }
        CAssets::SMaterial& AddGlMaterial(const char* szName)
        {
            std::string strName = szName;
            return Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, -1))];
        }
        // The value starts at -1 so that a query that fails, and so writes nothing, can't pass for
        // a level of size 0. A level that was not defined reports width 0, which the tests use to
        // find where a chain ends. The helper leaves no texture bound on the active unit.
        static GLint TextureLevelValue(GLuint uiTexture, GLint nLevel, GLenum eWhat)
        {
            GLint nValue = -1;
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, nLevel, eWhat, &nValue);
            glBindTexture(GL_TEXTURE_2D, 0);
            return nValue;
        }
        static GLint TextureValue(GLuint uiTexture, GLenum eWhat)
        {
            GLint nValue = -1;
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glGetTexParameteriv(GL_TEXTURE_2D, eWhat, &nValue);
            glBindTexture(GL_TEXTURE_2D, 0);
            return nValue;
        }
        // Level 0 as bytes red, green, blue, alpha.
        static std::vector<uint8_t> TexturePixels(GLuint uiTexture)
        {
            const GLint nWidth = TextureLevelValue(uiTexture, 0, GL_TEXTURE_WIDTH);
            const GLint nHeight = TextureLevelValue(uiTexture, 0, GL_TEXTURE_HEIGHT);
            // A texture without a first level gives an empty vector. Rows of four-byte pixels need
            // no padding under the default pack alignment, so the size is simply width x height x
            // 4.
            std::vector<uint8_t> vecPixels(static_cast<size_t>(std::max(nWidth * nHeight, 0)) * 4);
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            return vecPixels;
        }
        // The binding query answers for the active unit only. Unit 0 is made active again because
        // the other helpers bind to whichever unit is active.
        static GLint BoundTexture(int nUnit)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
            GLint nTexture = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
            glActiveTexture(GL_TEXTURE0);
            return nTexture;
        }
        // Tests that bind a material call this at their end to take the textures off the six units
        // and turn culling off.
        static void UnbindTextureUnits()
        {
            for (int nUnit = 0; nUnit < 6; ++nUnit)
            {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            glActiveTexture(GL_TEXTURE0);
            glDisable(GL_CULL_FACE);
        }

        // The application and its scope are declared before the model, so they are still there
        // while the model is destroyed.
        CTextureSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CTreeModel> m_pModel;
};

// The processor form of the Height map's adjustment of one alpha value (lo and hi measured over the texture).
float HeightReference(uint8_t nAlpha, const SMaterialMap& sMap, float fLow, float fHigh)
{
    // The order of the steps matters, as the clamps lose information. With the settings of the
    // height test, alpha 40 is the lowest and becomes 0, then 1 by inversion, 1.58 after
    // brightness and contrast, clamped to 1, then 0.8 by the range and 0.72 by ColorX, and ends as
    // 183 / 255.
    float a = static_cast<float>(nAlpha) / 255.0f;
    // The second condition prevents a division by zero for a uniform texture. Passing 1 and 0 as
    // low and high therefore switches normalising off.
    if (sMap.Normalize && fHigh > fLow)
        a = (a - fLow) / (fHigh - fLow);
    if (sMap.TexInvert)
        a = 1.0f - a;
    // Contrast becomes a slope around the middle value 0.5: -1 gives 0, 0 gives 1, 0.2 gives 1.8
    // and 1 gives 5.
    const float f = sMap.TexContrast < 0.0f ? sMap.TexContrast + 1.0f : 4.0f * sMap.TexContrast + 1.0f;
    a = std::clamp(((a + sMap.TexBrightness) - 0.5f) * f + 0.5f, 0.0f, 1.0f);
    float b = std::clamp((sMap.TexMax - sMap.TexMin) * a + sMap.TexMin, 0.0f, 1.0f);
    b = std::clamp(b * sMap.ColorX, 0.0f, 1.0f);
    // The result goes through eight bits and is cut, not rounded: 0.72 x 255 = 183.6 becomes 183.
    return static_cast<float>(static_cast<int>(b * 255.0f)) / 255.0f;
}
} // namespace

// The seven default textures must exist whatever happens to the lightmap grid, which is loaded
// from the application folder and may be absent.
TEST_F(MaterialTexturesGl, DefaultTexturesAndTheLightmapGrid)
{
    CAssets assets(nullptr);
    assets.InitGraphics();
    // The position in this table is the index in m_auiDefaultTextures. Binding relies on it: an
    // unknown material gets entries 0, 1 and 6.
    const std::array<std::array<uint8_t, 4>, 7> aColors = {{{255, 255, 255, 255},
                                                             {128, 128, 255, 255},
                                                             {255, 255, 255, 0},
                                                             {0, 0, 0, 0},
                                                             {0, 0, 0, 255},
                                                             {48, 48, 48, 255},
                                                             {255, 255, 255, 128}}};
    for (size_t i = 0; i < aColors.size(); ++i)
    {
        const GLuint uiTexture = assets.m_auiDefaultTextures[i];
        ASSERT_NE(uiTexture, 0u) << i;
        EXPECT_EQ(TextureLevelValue(uiTexture, 0, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(TextureLevelValue(uiTexture, 0, GL_TEXTURE_HEIGHT), 4);
        EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        const std::vector<uint8_t> vecPixels = TexturePixels(uiTexture);
        // Compares all 16 pixels of the 4 x 4 texture, four bytes at a time.
        for (size_t p = 0; p < vecPixels.size(); p += 4)
            ASSERT_TRUE(std::equal(aColors[i].begin(), aColors[i].end(), vecPixels.begin() + p)) << i;
    }
    EXPECT_NE(assets.m_uiLightmapGridTexture, 0u);
    EXPECT_EQ(assets.m_uiLightmapGridTexture, assets.m_cLightmapGrid.GetTextureId());
    EXPECT_EQ(assets.m_cLightmapGrid.GetWidth(), 256);
    glDeleteTextures(7, assets.m_auiDefaultTextures);

    // Two separate reasons for having no grid: first the state flag with a good folder, then a
    // folder that does not exist with the flag clear. The defaults are made in both cases.
    for (const bool bStateFlag : {true, false})
    {
        m_sysApp.m_bStateFlag = bStateFlag;
        m_sysApp.m_strApplicationDir = bStateFlag ? std::string(GROVANITH_TEST_DATA_DIR "/..") : "/nonexistent/bin";
        CAssets other(nullptr);
        other.InitGraphics();
        EXPECT_NE(other.m_auiDefaultTextures[6], 0u);
        EXPECT_EQ(other.m_uiLightmapGridTexture, 0u) << bStateFlag;
        glDeleteTextures(7, other.m_auiDefaultTextures);
    }
    m_sysApp.m_bStateFlag = false;
}

// Covers the level chain, the sampling state, reuse of a texture name, and sizes too small for a
// chain.
TEST_F(MaterialTexturesGl, UploadMakesTheLevelsTheLoaderGave)
{
    CAssets::SMaterial& sMaterial = AddGlMaterial("Bark");
    CAssets::UploadPackedTexture(sMaterial, MakeFinishedTextureRequest(sMaterial.ID, 0, 2048, 1024, 0xff336699));
    const GLuint uiTexture = sMaterial.PackedTextures[0];
    ASSERT_NE(uiTexture, 0u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Halving 2048 x 1024 six times gives 32 x 16. The chain stops there, since the next level
    // would be only 8 high.
    EXPECT_EQ(TextureLevelValue(uiTexture, 6, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(TextureLevelValue(uiTexture, 6, GL_TEXTURE_HEIGHT), 16);
    EXPECT_EQ(TextureLevelValue(uiTexture, 7, GL_TEXTURE_WIDTH), 0);
    // The largest level has to be set to match. Under a mipmap filter OpenGL treats a texture as
    // incomplete when levels up to that limit are missing, and by default it expects the chain to
    // reach 1 x 1.
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MAX_LEVEL), 6);
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(TexturePixels(uiTexture)[0], 0x33) << "BGRA bytes: red first when read as RGBA";
    EXPECT_EQ(sMaterial.SizeX, 32.0f);
    EXPECT_EQ(sMaterial.SizeY, 16.0f);
    // This is the last level, 32 x 16 pixels of 4 bytes.
    EXPECT_EQ(sMaterial.StreamPlaceholder.size(), 2048u);
    if (glewIsSupported("GL_EXT_texture_filter_anisotropic"))
    {
        GLfloat fLargest = 0.0f;
        GLfloat fSet = 0.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fLargest);
        glBindTexture(GL_TEXTURE_2D, uiTexture);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &fSet);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A software rasteriser samples without anisotropy: llvmpipe's anisotropic loop can run without end.
        if (IsSoftwareRendererName(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
            EXPECT_EQ(fSet, 1.0f);
        else
            EXPECT_EQ(fSet, fLargest);
    }

    // A 16 x 16 texture: one level and no capture; the same name is reused.
    CAssets::UploadPackedTexture(sMaterial, MakeFinishedTextureRequest(sMaterial.ID, 0, 16, 16, 0xff000000));
    EXPECT_EQ(sMaterial.PackedTextures[0], uiTexture);
    // The limit must come down from 6 along with the size: the levels left from the larger upload
    // don't fit a 16 x 16 first level and would make the texture incomplete.
    EXPECT_EQ(TextureValue(uiTexture, GL_TEXTURE_MAX_LEVEL), 0);
    EXPECT_EQ(TextureLevelValue(uiTexture, 0, GL_TEXTURE_WIDTH), 16);
    // Still the size captured from the 2048 x 1024 upload.
    EXPECT_EQ(sMaterial.SizeX, 32.0f);

    // 8 x 8: the name, but no level.
    CAssets::UploadPackedTexture(sMaterial, MakeFinishedTextureRequest(sMaterial.ID, 2, 8, 8, 0xff000000));
    ASSERT_NE(sMaterial.PackedTextures[2], 0u);
    // A side below 16 gives no level at all, even for the first one.
    EXPECT_EQ(TextureLevelValue(sMaterial.PackedTextures[2], 0, GL_TEXTURE_WIDTH), 0);

    // A placeholder from a model file: its first level only.
    STextureRequest placeholder;
    placeholder.TextureIndex = 3;
    placeholder.ColorPart.MapIndex = eChannelSubsurfaceColor;
    placeholder.AlphaPart.MapIndex = eChannelSubsurfaceAmount;
    placeholder.PixelsSize = OxaVec2(64.0f, 64.0f);
    // These are the bytes of one 64 x 64 level, so reading a second one from them would run past
    // the end.
    placeholder.Pixels.assign(64 * 64 * 4, 0xff);
    CAssets::UploadPackedTexture(sMaterial, placeholder);
    EXPECT_EQ(TextureLevelValue(sMaterial.PackedTextures[3], 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(TextureLevelValue(sMaterial.PackedTextures[3], 1, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(TextureValue(sMaterial.PackedTextures[3], GL_TEXTURE_MAX_LEVEL), 0);
}

// A failed load must leave the old picture in the texture, while binding shows the error material
// in its place.
TEST_F(MaterialTexturesGl, FailedLoadKeepsTheTextureAndDrawsTheErrorMaterial)
{
    CAssets::SMaterial& sMaterial = AddGlMaterial("Bark");
    // With dirty maps the binding below would load the textures again and could clear the failure
    // that is under test.
    for (SMaterialMap& sMap : sMaterial.Maps)
        sMap.TextureDirty = false;
    CAssets::UploadPackedTexture(sMaterial, MakeFinishedTextureRequest(sMaterial.ID, 0, 32, 32, 0xffff0000));
    // The failed request carries blue where the texture holds red. The first byte read back is ff
    // for the old picture and would be 00 if this one had been uploaded.
    STextureRequest failed = MakeFinishedTextureRequest(sMaterial.ID, 0, 32, 32, 0xff0000ff);
    failed.ColorPart.Failed = true;
    CAssets::UploadPackedTexture(sMaterial, failed);
    EXPECT_TRUE(sMaterial.Maps[eChannelColor].LoadFailed);
    EXPECT_EQ(TexturePixels(sMaterial.PackedTextures[0])[0], 0xff) << "still red";

    // The failure flag of one map is enough to turn the whole binding over to the error material,
    // whose own textures are loaded at this point.
    Assets().BindMaterial(sMaterial.ID);
    const CAssets::SMaterial& sError = Assets().m_sErrorMaterial;
    ASSERT_NE(sError.PackedTextures[0], 0u) << "the error material was loaded for drawing";
    EXPECT_EQ(BoundTexture(0), static_cast<GLint>(sError.PackedTextures[0]));
    EXPECT_FALSE(sError.Maps[eChannelColor].LoadFailed) << "the error picture is there";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the error material is two-sided";
    UnbindTextureUnits();
}

// Goes through three bindings: an ID that no material has, a two-sided material, and the same
// material with a draw flag that overrides its two sides.
TEST_F(MaterialTexturesGl, BindingSetsTheUnitsAndCulling)
{
    Assets().InitGraphics();
    // Culling is switched on first, so that finding it off shows the binding did it.
    glEnable(GL_CULL_FACE);
    Assets().BindMaterial(424242);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    const uint32_t* d = Assets().m_auiDefaultTextures;
    // Units 0, 2, 3 and 4 share opaque white, unit 1 has its own default, and unit 5 gets white
    // with alpha 128.
    const std::array<GLint, 6> aDefaults = {GLint(d[0]), GLint(d[1]), GLint(d[0]), GLint(d[0]), GLint(d[0]), GLint(d[6])};
    for (int nUnit = 0; nUnit < 6; ++nUnit)
        EXPECT_EQ(BoundTexture(nUnit), aDefaults[static_cast<size_t>(nUnit)]) << nUnit;
    GLint nActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    EXPECT_EQ(nActive, GL_TEXTURE0);

    CAssets::SMaterial& sMaterial = AddGlMaterial("Leaf");
    sMaterial.TwoSided = true;
    Assets().BindMaterial(sMaterial.ID);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    for (int nUnit = 0; nUnit < 6; ++nUnit)
    {
        EXPECT_NE(sMaterial.PackedTextures[nUnit], 0u);
        EXPECT_EQ(BoundTexture(nUnit), static_cast<GLint>(sMaterial.PackedTextures[nUnit])) << nUnit;
    }
    // Bit 21 of the draw flags brings back-face culling back even though the material is
    // two-sided.
    m_pModel->m_uiDrawFlags |= 1u << 21;
    Assets().BindMaterial(sMaterial.ID);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint nFace = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &nFace);
    EXPECT_EQ(nFace, GL_BACK);
    m_pModel->m_uiDrawFlags = 0;
    UnbindTextureUnits();
    glDeleteTextures(7, Assets().m_auiDefaultTextures);
}

// Resolution 1 has no fixed number: the limit is the largest texture size the driver reports, so
// the test asks the driver as well.
TEST_F(MaterialTexturesGl, LargestResolutionAsksOpenGL)
{
    auto* pStreamer = new CRecordingStreamer;
    // The library owns the streamer from here on. It only records, so the limit can be read from
    // the request.
    Assets().InstallTextureStreamer(pStreamer);
    CAssets::SMaterial& sMaterial = AddGlMaterial("Bark");
    sMaterial.Resolution = 1;
    Assets().RequestPackedTexture(sMaterial, 0, eChannelColor, eChannelOpacity);
    GLint nLargest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nLargest);
    ASSERT_EQ(pStreamer->m_vecLoads.size(), 1u);
    EXPECT_EQ(pStreamer->m_vecLoads[0].m_request.MaxResolution, nLargest);
}

// Uploads known alpha values as texture 5, has the library read them back, and compares the grid
// with HeightReference pixel by pixel. Later steps cover the cases where the grid must stay as it
// is.
TEST_F(MaterialTexturesGl, HeightGridIsReadBackWithTheMapAdjustments)
{
    CAssets::SMaterial& sMaterial = AddGlMaterial("Bark");
    SMaterialMap& sHeight = sMaterial.Maps[eChannelHeight];
    sHeight.TexFilename = "bark_h.png";
    sHeight.Normalize = true;
    sHeight.TexInvert = true;
    sHeight.TexBrightness = 0.1f;
    sHeight.TexContrast = 0.2f;
    sHeight.TexMin = 0.1f;
    sHeight.TexMax = 0.8f;
    sHeight.ColorX = 0.9f;
    STextureRequest request = MakeFinishedTextureRequest(sMaterial.ID, 5, 32, 16, 0xff000000);
    // Alpha holds the height. As 7 and 150 have no common factor, 150 pixels in a row take all
    // values from 40 to 189, and the 512 pixels are sure to contain both ends.
    for (int i = 0; i < 32 * 16; ++i)
        request.Pixels[static_cast<size_t>(4 * i + 3)] = static_cast<uint8_t>(40 + (i * 7) % 150);
    CAssets::UploadPackedTexture(sMaterial, request);
    // The reading acts on this flag and clears it, so it is set again before each further call.
    sMaterial.HeightChanged = true;
    Assets().LoadRoughnessFromTexture();
    EXPECT_FALSE(sMaterial.HeightChanged);
    const CAssets::SRoughness& sGrid = sMaterial.HeightDisplacement;
    EXPECT_EQ(sGrid.Channel, 4);
    EXPECT_EQ(sGrid.Filename, "bark_h.png");
    ASSERT_EQ(sGrid.ImageWidth, 32);
    ASSERT_EQ(sGrid.ImageHeight, 16);
    ASSERT_NE(sGrid.ImageData.Get(), nullptr);
    // The lowest and highest alpha written above, 40 and 40 + 149, as the normalising must measure
    // them.
    const float fLow = 40.0f / 255.0f;
    const float fHigh = 189.0f / 255.0f;
    for (int i = 0; i < 32 * 16; ++i)
        ASSERT_FLOAT_EQ(sGrid.ImageData.Get()[i],
                        HeightReference(request.Pixels[static_cast<size_t>(4 * i + 3)], sHeight, fLow, fHigh))
            << i;

    // A uniform height is not normalised.
    std::fill(request.Pixels.begin(), request.Pixels.end(), 0x80);
    CAssets::UploadPackedTexture(sMaterial, request);
    sMaterial.HeightChanged = true;
    Assets().LoadRoughnessFromTexture();
    // Low above high makes the reference skip normalising. Alpha 128 then runs through the other
    // steps to 0.516 and ends as 131 / 255.
    EXPECT_FLOAT_EQ(sGrid.ImageData.Get()[0], HeightReference(0x80, sHeight, 1.0f, 0.0f));

    // A texture without an 8-bit alpha leaves the grid as it was.
    const float* pBefore = sGrid.ImageData.Get();
    GLuint uiRgb = 0;
    glGenTextures(1, &uiRgb);
    glBindTexture(GL_TEXTURE_2D, uiRgb);
    // Rows of 8 x 3 = 24 bytes are a multiple of four, so they fit the default unpack alignment.
    const std::vector<uint8_t> vecRgb(8 * 8 * 3, 0x40);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, vecRgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // After the swap the material has the texture without alpha, and uiRgb keeps the real name
    // until the two are swapped back. Without the second swap the delete below would remove the
    // material's own texture.
    std::swap(uiRgb, sMaterial.PackedTextures[5]);
    sMaterial.HeightChanged = true;
    Assets().LoadRoughnessFromTexture();
    // The flag is cleared although nothing was read, so the same texture is not tried again and
    // again.
    EXPECT_FALSE(sMaterial.HeightChanged);
    // The same address shows that the grid was neither freed nor replaced.
    EXPECT_EQ(sGrid.ImageData.Get(), pBefore);
    EXPECT_EQ(sGrid.ImageWidth, 32);
    std::swap(uiRgb, sMaterial.PackedTextures[5]);
    glDeleteTextures(1, &uiRgb);

    // With the state flag set nothing is read back.
    m_sysApp.m_bStateFlag = true;
    // A new file name tells the two parts of the call apart: the name is still copied to the grid,
    // while the height values stay those of the earlier reading.
    sHeight.TexFilename = "other.png";
    sMaterial.HeightChanged = true;
    Assets().LoadRoughnessFromTexture();
    EXPECT_FALSE(sMaterial.HeightChanged);
    EXPECT_EQ(sGrid.Filename, "other.png");
    EXPECT_EQ(sGrid.ImageData.Get(), pBefore);
    m_sysApp.m_bStateFlag = false;
}
