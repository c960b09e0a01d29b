// Requesting, streaming and taking in the packed textures of materials, without a display: what goes into the
// requests, which load at once, what a finished request changes in the material, and the per-frame texture step.
#include "RecordingSysApp.h"
#include "TextureTestKit.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "tables/CoreTables.h"

#include <gtest/gtest.h>

namespace
{
// The fixture holds an asset library whose texture streamer records load calls, so a test can read
// the requests, or queue finished ones, without any file being loaded in the background. The
// members are built in the order they are declared: the application and its scope stand before the
// model is made, and they outlive it.
class MaterialTextures : public ::testing::Test
{
    protected:
        MaterialTextures()
        {
            // There is no delete to match this: the library takes the streamer over. m_pStreamer
            // is only a view of it, which must not be used once another streamer, or none, has
            // been installed.
            m_pStreamer = new CRecordingStreamer;
            Assets().InstallTextureStreamer(m_pStreamer);
        }
        // A binding writes the shared shader constants: the tests after this one find them as they started.
        ~MaterialTextures() override { g_aShaderConstantBlock = InitialShaderConstantBlock(); }

        CAssets& Assets() { return m_model.GetAssets(); }
        CAssets::SMaterial& AddTexturesMaterial(const char* szName)
        {
            // AddMaterial's result is used as an index into m_asMaterials. The tests address the
            // material by the ID stored in it, not by this index.
            std::string strName = szName;
            return Assets().m_asMaterials[static_cast<size_t>(Assets().AddMaterial(strName, -1))];
        }
        // A material as the model reader leaves it: every map loads in the background.
        CAssets::SMaterial& AddReadMaterial(const char* szName)
        {
            // A newly added material has LoadAtOnce set on its maps, which is why the flag is
            // cleared here map by map.
            CAssets::SMaterial& sMaterial = AddTexturesMaterial(szName);
            for (SMaterialMap& sMap : sMaterial.Maps)
                sMap.LoadAtOnce = false;
            return sMaterial;
        }
        // Returns the first recorded call for a packed texture, or null when there is none. The
        // pointer leads into m_vecLoads, so it is good only until that list changes. Callers
        // dereference it unchecked and therefore assert the number of loads first.
        const CRecordingStreamer::SLoadCall* FindLoad(int nTexture) const
        {
            for (const CRecordingStreamer::SLoadCall& call : m_pStreamer->m_vecLoads)
                if (call.m_request.TextureIndex == nTexture)
                    return &call;
            return nullptr;
        }

        CTextureSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CRecordingStreamer* m_pStreamer; // owned by the library
};
} // namespace

// Resolutions 2 to 6 halve the limit at each step from 4096, so 5 gives 4096 / 2 / 2 / 2 = 512.
// The values 0 and 7 fall back to the application's own limit, set to 1536 here because no step
// yields that number. Resolution 1 depends on OpenGL and has its test in the OpenGL tests.
TEST_F(MaterialTextures, SizeLimitFollowsTheMaterialResolution)
{
    m_sysApp.m_nMaxTextureResolution = 1536;
    const std::pair<int, int> aCases[] = {{0, 1536}, {2, 4096}, {3, 2048}, {4, 1024}, {5, 512}, {6, 256}, {7, 1536}};
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    for (const auto& [nResolution, nLimit] : aCases)
    {
        // The list is emptied for each case, so entry 0 below is the call made for this
        // resolution.
        m_pStreamer->m_vecLoads.clear();
        sMaterial.Resolution = nResolution;
        Assets().RequestPackedTexture(sMaterial, 2, eChannelSpecular, eChannelMetallic);
        ASSERT_EQ(m_pStreamer->m_vecLoads.size(), 1u);
        EXPECT_EQ(m_pStreamer->m_vecLoads[0].m_request.MaxResolution, nLimit) << nResolution;
    }
}

// Both maps get a file and a generator, but only the opacity half of the pair is switched off. A
// disabled map must still name its channel in the request, while its file name and generator type
// arrive blank, so that nothing is loaded or generated for it.
TEST_F(MaterialTextures, RequestCarriesOnlyEnabledMaps)
{
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    SMaterialMap& sColor = sMaterial.Maps[eChannelCustom];
    SMaterialMap& sAlpha = sMaterial.Maps[eChannelAO];
    sColor.TexFilename = "custom.png";
    sColor.Generate.Type = 3;
    sAlpha.TexFilename = "ao.png";
    sAlpha.Generate.Type = 1;
    sAlpha.TexSource = 4;
    // This is what blanks the alpha part; the Custom map keeps its default and counts as enabled.
    sAlpha.TexEnabled = false;
    Assets().RequestPackedTexture(sMaterial, 4, eChannelCustom, eChannelAO);
    ASSERT_EQ(m_pStreamer->m_vecLoads.size(), 1u);
    const STextureRequest& request = m_pStreamer->m_vecLoads[0].m_request;
    EXPECT_EQ(request.MaterialID, sMaterial.ID);
    EXPECT_EQ(request.TextureIndex, 4);
    EXPECT_EQ(request.ColorPart.MapIndex, eChannelCustom);
    EXPECT_EQ(request.ColorPart.TexFilename, "custom.png");
    EXPECT_EQ(request.ColorPart.Generate.Type, 3);
    EXPECT_EQ(request.AlphaPart.MapIndex, eChannelAO);
    EXPECT_EQ(request.AlphaPart.TexFilename, "");
    EXPECT_EQ(request.AlphaPart.Generate.Type, 0);
    EXPECT_EQ(request.AlphaPart.TexSource, 4) << "the alpha source travels even for a disabled map";
}

// A new material starts with dirty maps that load at once, so a single binding must fetch the six
// packed textures and clear the dirty flags.
TEST_F(MaterialTextures, NewMaterialLoadsAllSixAtOnceOnItsFirstBinding)
{
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Leaf");
    // Cleared after the material was added, so the count checked below comes from the binding
    // alone.
    m_model.m_asAssetRefreshes[CAssets::eAssetRoughness] = {};
    Assets().BindMaterial(sMaterial.ID);
    // An assertion rather than an expectation, because the loop below indexes six entries.
    ASSERT_EQ(m_pStreamer->m_vecLoads.size(), 6u);
    // The calls are recorded in texture order, so entry t must be texture t, with its two channels
    // taken from row t of the pairing table.
    for (int t = 0; t < 6; ++t)
    {
        const CRecordingStreamer::SLoadCall& call = m_pStreamer->m_vecLoads[static_cast<size_t>(t)];
        EXPECT_EQ(call.m_request.TextureIndex, t);
        EXPECT_TRUE(call.m_bImmediate) << t;
        EXPECT_EQ(call.m_request.ColorPart.MapIndex, c_aanPackedTextureChannels[t][0]);
        EXPECT_EQ(call.m_request.AlphaPart.MapIndex, c_aanPackedTextureChannels[t][1]);
        // No map names a file here. The result is then 16 wide, whether or not a streamer is
        // installed, as the test without one shows.
        EXPECT_EQ(sMaterial.PackedTextureSizes[t].x, 16.0f) << "the loaded texture was taken in";
    }
    for (const SMaterialMap& sMap : sMaterial.Maps)
        EXPECT_FALSE(sMap.TextureDirty);
    // One refresh covers the whole binding, not one for each of the six textures.
    EXPECT_EQ(m_sysApp.m_nMaterialPaneRefreshes, 1);
    // Texture 5 carries the height, and taking it in marks the displacement as out of date and
    // refreshes the roughness choices once.
    EXPECT_TRUE(sMaterial.HeightChanged);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, 1);
    EXPECT_TRUE(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_bRoot);

    // Nothing is dirty any more: the next binding requests nothing and refreshes no pane.
    Assets().BindMaterial(sMaterial.ID);
    EXPECT_EQ(m_pStreamer->m_vecLoads.size(), 6u);
    EXPECT_EQ(m_sysApp.m_nMaterialPaneRefreshes, 1);
}

// Maps that may load in the background go out with a small picture to draw meanwhile: texture 0
// with the pixels saved in the material, texture 1 with a flat colour. The height texture ignores
// the cleared flag, since its pixels are needed for the displacement.
TEST_F(MaterialTextures, ReadMaterialStreamsWithPlaceholdersButLoadsItsHeightAtOnce)
{
    CAssets::SMaterial& sMaterial = AddReadMaterial("Bark");
    sMaterial.Maps[eChannelColor].TexFilename = "bark.png";
    sMaterial.Maps[eChannelNormal].TexFilename = "bark_n.png";
    sMaterial.Maps[eChannelSpecular].TexFilename = "bark_s.png";
    sMaterial.Maps[eChannelSubsurfaceColor].TexFilename = "bark_t.png";
    // The size has to fit the placeholder below: 2 x 1 pixels of 4 bytes make its 8 bytes.
    sMaterial.SizeX = 2.0f;
    sMaterial.SizeY = 1.0f;
    sMaterial.StreamPlaceholder = {1, 2, 3, 4, 5, 6, 7, 8};
    // One packed colour fills a 16 x 16 picture. Its lowest byte comes first, so 0x11223344 must
    // appear as 44 33 22 11 in the request.
    sMaterial.NormalGloss = 0x11223344;
    Assets().RefreshMaterialTextures(sMaterial);
    ASSERT_EQ(m_pStreamer->m_vecLoads.size(), 6u);

    const STextureRequest& sFirst = FindLoad(0)->m_request;
    EXPECT_FALSE(FindLoad(0)->m_bImmediate);
    EXPECT_EQ(sFirst.Pixels, sMaterial.StreamPlaceholder);
    EXPECT_EQ(sFirst.PixelsSize.x, 2.0f);
    const STextureRequest& sNormal = FindLoad(1)->m_request;
    ASSERT_EQ(sNormal.Pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ((std::vector<uint8_t>(sNormal.Pixels.begin(), sNormal.Pixels.begin() + 4)),
              (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_TRUE(FindLoad(4)->m_request.Pixels.empty()) << "texture 4 has no placeholder of its own";
    for (int t = 0; t < 5; ++t)
        EXPECT_FALSE(FindLoad(t)->m_bImmediate) << t;
    EXPECT_TRUE(FindLoad(5)->m_bImmediate);
    EXPECT_TRUE(sMaterial.Maps[eChannelHeight].LoadAtOnce) << "stays set: the height is always read back";
    EXPECT_FALSE(sMaterial.Maps[eChannelColor].LoadAtOnce);
    // The placeholders were taken in as the first content; only the height texture was loaded.
    EXPECT_EQ(sMaterial.PackedTextureSizes[0].x, 0.0f);
    // A placeholder leaves the recorded size at 0, so a size above 0 tells a loaded texture from
    // one still waiting.
    EXPECT_EQ(sMaterial.PackedTextureSizes[5].x, 16.0f);
}

// Without permission for GPU work the binding must leave the dirty flags set. If it cleared them,
// the textures would not be requested by a later binding.
TEST_F(MaterialTextures, NothingHappensWithoutGpuWork)
{
    m_sysApp.m_bGpuWorkAllowed = false;
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Leaf");
    Assets().BindMaterial(sMaterial.ID);
    EXPECT_TRUE(m_pStreamer->m_vecLoads.empty());
    for (const SMaterialMap& sMap : sMaterial.Maps)
        EXPECT_TRUE(sMap.TextureDirty);
    EXPECT_EQ(m_sysApp.m_nMaterialPaneRefreshes, 0);
}

// The maps are set to load in the background, so it is the lack of a streamer alone that forces
// the immediate load.
TEST_F(MaterialTextures, WithoutAStreamerEveryTextureLoadsAtOnce)
{
    Assets().InstallTextureStreamer(nullptr);
    CAssets::SMaterial& sMaterial = AddReadMaterial("Bark");
    Assets().RefreshMaterialTextures(sMaterial);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(sMaterial.PackedTextureSizes[t].x, 16.0f) << t;
}

// Follows one finished request into the material: measured sizes and alpha figures go to the two
// maps, the pixel size to the packed texture, and the last level to the placeholder of that
// texture.
TEST_F(MaterialTextures, FinishedRequestUpdatesTheMapsAndCapturesThePlaceholders)
{
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    STextureRequest request = MakeFinishedTextureRequest(sMaterial.ID, 0, 64, 32, 0xff102030);
    // The loaded sizes differ on purpose from the 64 x 32 pixels: the maps must keep the size of
    // their own picture, and PackedTextureSizes that of the packed result.
    request.ColorPart.LoadedSize = OxaVec2(100.0f, 50.0f);
    request.AlphaPart.LoadedSize = OxaVec2(10.0f, 5.0f);
    request.AlphaPart.AlphaMin = 0.25f;
    request.AlphaPart.AlphaMax = 0.75f;
    request.AlphaPart.AlphaMean = 0.5f;
    CAssets::UploadPackedTexture(sMaterial, request);
    EXPECT_EQ(sMaterial.Maps[eChannelColor].TexSizeX, 100.0f);
    EXPECT_EQ(sMaterial.Maps[eChannelOpacity].TexSizeY, 5.0f);
    EXPECT_EQ(sMaterial.Maps[eChannelOpacity].AlphaMin, 0.25f);
    EXPECT_EQ(sMaterial.Maps[eChannelOpacity].AlphaMax, 0.75f);
    EXPECT_EQ(sMaterial.Maps[eChannelOpacity].AlphaMean, 0.5f);
    EXPECT_EQ(sMaterial.PackedTextureSizes[0].x, 64.0f);
    // Levels 64 x 32 and 32 x 16: the last one becomes the stream placeholder.
    EXPECT_EQ(sMaterial.SizeX, 32.0f);
    EXPECT_EQ(sMaterial.SizeY, 16.0f);
    ASSERT_EQ(sMaterial.StreamPlaceholder.size(), 32u * 16u * 4u);
    // Pixels lie as blue, green, red, alpha, so 0xff102030 is stored as 30 20 10 ff and byte 2 is
    // the red 0x10.
    EXPECT_EQ(sMaterial.StreamPlaceholder[2], 0x10);

    // Textures 1 to 3 capture the centre pixel (W * H) / 2 + W / 2 of their last level.
    STextureRequest normal = MakeFinishedTextureRequest(sMaterial.ID, 1, 32, 32, 0xff000000);
    // For the 16 x 16 level this is pixel 128 + 8 = 136, that is row 8, column 8, at byte 544.
    const size_t nCentre = 4 * ((16 * 16) / 2 + 16 / 2);
    // The first level takes 32 x 32 x 4 = 4096 bytes, and the second one starts right behind it.
    const size_t nLast = 4 * 32 * 32;
    normal.Pixels[nLast + nCentre] = 0x40;
    normal.Pixels[nLast + nCentre + 2] = 0x80;
    CAssets::UploadPackedTexture(sMaterial, normal);
    // The centre bytes 40 00 80 ff, lowest first, make 0xff800040. Only the second level was
    // changed, so a capture from the first would give 0xff000000.
    EXPECT_EQ(sMaterial.NormalGloss, 0xff800040u);

    // A 16 x 16 upload is not larger than a placeholder: nothing is captured.
    CAssets::UploadPackedTexture(sMaterial, MakeFinishedTextureRequest(sMaterial.ID, 2, 16, 16, 0xff0000ff));
    // This is the value the material started with, and it differs from the uploaded 0xff0000ff.
    EXPECT_EQ(sMaterial.SpecularMetal, 0xffffffffu);
}

// The buffer ends after 64 x 64 x 4 = 16384 bytes. A loaded 64 x 64 texture would have a 32 x 32
// level behind that, so treating this request as loaded would read past the end.
TEST_F(MaterialTextures, PlaceholderFromAModelFileIsOneLevel)
{
    // A 64 x 64 placeholder holds its first level only; no further level may be read from it.
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    STextureRequest request;
    request.MaterialID = sMaterial.ID;
    request.ColorPart.MapIndex = eChannelColor;
    request.AlphaPart.MapIndex = eChannelOpacity;
    request.PixelsSize = OxaVec2(64.0f, 64.0f);
    request.Pixels.assign(64 * 64 * 4, 0x7f);
    CAssets::UploadPackedTexture(sMaterial, request);
    // With one level the first is also the last, so the capture has the full 64 and not 32.
    EXPECT_EQ(sMaterial.SizeX, 64.0f);
    EXPECT_EQ(sMaterial.StreamPlaceholder.size(), 64u * 64u * 4u);
    EXPECT_EQ(sMaterial.PackedTextureSizes[0].x, 0.0f) << "not loaded: the sizes stay";
}

// One failed half is enough to reject the whole packed texture, yet only the map that failed is
// marked.
TEST_F(MaterialTextures, FailedPartKeepsTheTexture)
{
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    // A marker value: capturing from this 64 x 64 request would replace it with 32.
    sMaterial.SizeX = 4.0f;
    STextureRequest request = MakeFinishedTextureRequest(sMaterial.ID, 0, 64, 64, 0xffffffff);
    request.AlphaPart.Failed = true;
    CAssets::UploadPackedTexture(sMaterial, request);
    EXPECT_TRUE(sMaterial.Maps[eChannelOpacity].LoadFailed);
    EXPECT_FALSE(sMaterial.Maps[eChannelColor].LoadFailed);
    EXPECT_EQ(sMaterial.SizeX, 4.0f) << "nothing captured";

    request.AlphaPart.Failed = false;
    CAssets::UploadPackedTexture(sMaterial, request);
    EXPECT_FALSE(sMaterial.Maps[eChannelOpacity].LoadFailed) << "a later load that succeeds clears it";
}

// The report hangs on the change from loading to failing. Repeated failures stay silent, and a
// success in between makes the next failure count as new.
TEST_F(MaterialTextures, UnreadableFileIsToldOnceUntilItLoads)
{
    CRecordingSysApp sysApp;
    // From here to the end of the test this application takes the place of the fixture's, so the
    // printed text can be read back.
    CSysAppScope scope(sysApp);
    CAssets::SMaterial& sMaterial = AddTexturesMaterial("Bark");
    STextureRequest request = MakeFinishedTextureRequest(sMaterial.ID, 0, 64, 64, 0xffffffff);
    request.ColorPart.TexFilename = "textures/gone.png";
    request.ColorPart.Failed = true;
    CAssets::UploadPackedTexture(sMaterial, request);
    CAssets::UploadPackedTexture(sMaterial, request);
    EXPECT_EQ(sysApp.GetPrintedText(), "<warning> Texture [textures/gone.png] failed to load\n")
        << "one report, not one per request";

    request.ColorPart.Failed = false;
    CAssets::UploadPackedTexture(sMaterial, request);
    request.ColorPart.Failed = true;
    CAssets::UploadPackedTexture(sMaterial, request);
    EXPECT_EQ(sysApp.GetPrintedText(), "<warning> Texture [textures/gone.png] failed to load\n"
                                       "<warning> Texture [textures/gone.png] failed to load\n")
        << "failing again after a good load is told again";

    STextureRequest unnamed = MakeFinishedTextureRequest(sMaterial.ID, 0, 64, 64, 0xffffffff);
    unnamed.AlphaPart.Failed = true;
    const std::string strBefore = sysApp.GetPrintedText();
    CAssets::UploadPackedTexture(sMaterial, unnamed);
    EXPECT_EQ(sysApp.GetPrintedText(), strBefore) << "a part without a file has nothing to tell";

    // A second material has no earlier failure recorded, so silence here could not be blamed on
    // the Bark uploads.
    CAssets::SMaterial& sLeaf = AddTexturesMaterial("Leaf");
    STextureRequest both = MakeFinishedTextureRequest(sLeaf.ID, 0, 64, 64, 0xffffffff);
    both.ColorPart.TexFilename = both.AlphaPart.TexFilename = "textures/leaf.png";
    both.ColorPart.Failed = both.AlphaPart.Failed = true;
    CAssets::UploadPackedTexture(sLeaf, both);
    EXPECT_EQ(sysApp.GetPrintedText(), strBefore + "<warning> Texture [textures/leaf.png] failed to load\n")
        << "one picture giving colour and opacity is told once";
    EXPECT_TRUE(sLeaf.Maps[eChannelColor].LoadFailed && sLeaf.Maps[eChannelOpacity].LoadFailed);
}

// The per-frame step must empty the queue even when results are no longer wanted: here one is
// taken in, one is dropped because its map now loads at once, and one belongs to a removed
// material.
TEST_F(MaterialTextures, TextureStepTakesStreamedResults)
{
    CAssets::SMaterial& sBark = AddReadMaterial("Bark");
    CAssets::SMaterial& sLeaf = AddReadMaterial("Leaf");
    CAssets::SMaterial& sGone = AddReadMaterial("Gone");
    // Copied before the removal, because the queued result must name a material that is no longer
    // there.
    const int32_t nGoneId = sGone.ID;
    sLeaf.Maps[eChannelNormal].LoadAtOnce = true; // asked to load at once after the request went out
    m_pStreamer->QueueResult(MakeFinishedTextureRequest(sBark.ID, 0, 32, 32, 0xff000000));
    m_pStreamer->QueueResult(MakeFinishedTextureRequest(sLeaf.ID, 1, 32, 32, 0xff000000));
    m_pStreamer->QueueResult(MakeFinishedTextureRequest(nGoneId, 0, 32, 32, 0xff000000));
    Assets().RemoveMaterial(2);
    CAssets::SMaterial& sBarkNow = *Assets().FindMaterial(sBark.ID);
    // Both height signals are reset so that the step alone can raise them. Texture 0 has no height
    // and must leave them alone.
    sBarkNow.HeightChanged = false;
    m_model.m_asAssetRefreshes[CAssets::eAssetRoughness] = {};

    Assets().UploadStreamedTextures();
    EXPECT_TRUE(m_pStreamer->m_dequeResults.empty());
    EXPECT_EQ(sBarkNow.PackedTextureSizes[0].x, 32.0f);
    EXPECT_EQ(Assets().FindMaterial(sLeaf.ID)->PackedTextureSizes[1].x, 0.0f) << "dropped";
    EXPECT_FALSE(sBarkNow.HeightChanged);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, 0);

    // A streamed height texture rebuilds the displacement and refreshes the roughness choices.
    m_pStreamer->QueueResult(MakeFinishedTextureRequest(sBark.ID, 5, 32, 32, 0x80000000));
    // The same material and the same step, but texture 5: now the displacement flag and the
    // roughness refresh must both follow.
    Assets().UploadStreamedTextures();
    EXPECT_TRUE(sBarkNow.HeightChanged);
    EXPECT_EQ(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_nCount, 1);
    EXPECT_TRUE(m_model.m_asAssetRefreshes[CAssets::eAssetRoughness].m_bRoot);
}
