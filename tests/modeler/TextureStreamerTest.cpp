// The background texture loader: queued requests come back through the result queue after its signal, requests
// get the placeholder of their texture meanwhile, and the thread is stopped with the streamer.
#include "shell/TextureStreamer.h"
#include "assets/Assets.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
STextureRequest StreamerGeneratedRequest(int32_t nMaterialId, int32_t nTexture)
{
    STextureRequest request;
    request.MaterialID = nMaterialId;
    request.TextureIndex = nTexture;
    request.MaxResolution = 64;
    request.ColorPart.Generate.Type = 2; // a radial gradient, 1024 x 1024 before the limit
    return request;
}

// Counts the streamer's signals as the event loop delivers them.
class CStreamerSignalCounter
{
    public:
        explicit CStreamerSignalCounter(CTextureStreamer& streamer)
        {
            QObject::connect(&streamer, &CTextureStreamer::TexturesFinishedStreaming, &m_loop, [this] {
                ++m_nSignals;
                m_loop.quit();
            });
        }
        // Runs the event loop until a signal beyond the first nSeen arrived or a few seconds passed.
        bool WaitBeyond(int nSeen)
        {
            if (m_nSignals <= nSeen)
            {
                QTimer::singleShot(20000, &m_loop, &QEventLoop::quit);
                m_loop.exec();
            }
            return m_nSignals > nSeen;
        }
        int m_nSignals = 0;

    private:
        QEventLoop m_loop;
};

uint32_t StreamerFirstPixel(const STextureRequest& request)
{
    const std::vector<uint8_t>& p = request.Pixels;
    return p.size() < 4 ? 0 : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

TEST(TextureStreamer, QueuedRequestComesBackAfterTheSignal)
{
    CTextureStreamer streamer;
    CStreamerSignalCounter counter(streamer);
    STextureRequest first = StreamerGeneratedRequest(7, 1);
    STextureRequest second = StreamerGeneratedRequest(8, 5);
    streamer.Load(first, false);
    streamer.Load(second, false);
    // Meanwhile each request holds the streamer's placeholder of its texture.
    EXPECT_EQ(first.PixelsSize.x, 16.0f);
    EXPECT_EQ(first.Pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ(StreamerFirstPixel(first), 0xff8080ffu);
    EXPECT_EQ(StreamerFirstPixel(second), 0x80ffffffu);
    EXPECT_FALSE(first.Loaded);

    STextureRequest result;
    std::vector<int32_t> vecIds;
    for (int nSeen = 0; vecIds.size() < 2; ++nSeen)
    {
        ASSERT_TRUE(counter.WaitBeyond(nSeen));
        while (streamer.FetchResult(result))
        {
            vecIds.push_back(result.MaterialID);
            EXPECT_TRUE(result.Loaded);
            EXPECT_EQ(result.PixelsSize.x, 64.0f) << "loaded within the limit";
            EXPECT_GT(result.Pixels.size(), 64u * 64u * 4u) << "with its levels";
        }
    }
    EXPECT_EQ(vecIds, (std::vector<int32_t>{7, 8}));
    EXPECT_FALSE(streamer.FetchResult(result));

    // An idle streamer starts again for the next request.
    STextureRequest third = StreamerGeneratedRequest(9, 0);
    streamer.Load(third, false);
    streamer.wait();
    ASSERT_TRUE(streamer.FetchResult(result));
    EXPECT_EQ(result.MaterialID, 9);
}

TEST(TextureStreamer, PlaceholdersAndImmediateLoads)
{
    CTextureStreamer streamer;
    // A request with something to load keeps the pixels it was given.
    STextureRequest withPixels = StreamerGeneratedRequest(1, 0);
    CTextureStreamerAPI::FillSolidPixels(withPixels, 0xff123456);
    streamer.Load(withPixels, false);
    EXPECT_EQ(StreamerFirstPixel(withPixels), 0xff123456u);

    // Nothing to load: the given pixels go and the texture's placeholder takes their place; nothing is queued.
    STextureRequest empty;
    empty.TextureIndex = 3;
    CTextureStreamerAPI::FillSolidPixels(empty, 0xff123456);
    streamer.Load(empty, false);
    EXPECT_EQ(StreamerFirstPixel(empty), 0xffffffffu);

    // Immediate: loaded on this thread before Load returns.
    STextureRequest immediate = StreamerGeneratedRequest(2, 2);
    streamer.Load(immediate, true);
    EXPECT_TRUE(immediate.Loaded);
    EXPECT_EQ(immediate.PixelsSize.x, 64.0f);

    streamer.wait();
    STextureRequest result;
    ASSERT_TRUE(streamer.FetchResult(result));
    EXPECT_EQ(result.MaterialID, 1);
    EXPECT_FALSE(streamer.FetchResult(result));
}

TEST(TextureStreamer, DestroyedWhileLoadingJoinsItsThread)
{
    auto* pStreamer = new CTextureStreamer;
    for (int i = 0; i < 8; ++i)
    {
        STextureRequest request = StreamerGeneratedRequest(i, 0);
        request.MaxResolution = 1024;
        pStreamer->Load(request, false);
    }
    CTextureStreamerAPI* pApi = pStreamer;
    delete pApi; // through the interface, as the asset library deletes it
    SUCCEED();
}

TEST(TextureStreamer, LibraryTakesTheStreamedTextureInItsTextureStep)
{
    CAssets assets(nullptr);
    auto* pStreamer = new CTextureStreamer;
    assets.InstallTextureStreamer(pStreamer);
    CStreamerSignalCounter counter(*pStreamer);
    std::string strName = "Bark";
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sMaterial.Resolution = 6;
    sMaterial.Maps[eChannelNormal].LoadAtOnce = false;
    sMaterial.Maps[eChannelGloss].LoadAtOnce = false;
    sMaterial.Maps[eChannelNormal].Generate.Type = 2;
    assets.RequestPackedTexture(sMaterial, 1, eChannelNormal, eChannelGloss);
    EXPECT_EQ(sMaterial.PackedTextureSizes[1].x, 0.0f) << "the placeholder is no loaded texture";
    ASSERT_TRUE(counter.WaitBeyond(0));
    assets.UploadStreamedTextures();
    EXPECT_EQ(sMaterial.PackedTextureSizes[1].x, 256.0f);
    EXPECT_EQ(sMaterial.Maps[eChannelNormal].TexSizeX, 1024.0f);
}

TEST(TextureStreamer, ProgressFallsWithTheQueueAndAnIdleStreamerIsNotRunning)
{
    struct SCase
    {
            size_t m_nQueued;
            float m_fProgress;
    };
    for (const SCase& c : {SCase{0, 1.0f}, SCase{1, 1.0f - 2.0f / 101.0f}, SCase{50, 1.0f / 3.0f}, SCase{100, 0.0f},
                           SCase{300, 0.0f}})
        EXPECT_FLOAT_EQ(StreamingProgress(c.m_nQueued), c.m_fProgress) << c.m_nQueued;
    CTextureStreamer streamer;
    float fProgress = -1.0f;
    EXPECT_FALSE(streamer.GetProgress(&fProgress));
    EXPECT_EQ(fProgress, 1.0f);
}
