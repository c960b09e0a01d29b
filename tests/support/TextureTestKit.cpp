#include "TextureTestKit.h"

void CRecordingStreamer::Load(STextureRequest& request, bool bImmediate)
{
    m_vecLoads.push_back({request, bImmediate});
    if (bImmediate)
        ActualLoad(request);
    else if (request.Pixels.empty())
        FillSolidPixels(request, GetPlaceholderColor(request.TextureIndex));
}

bool CRecordingStreamer::FetchResult(STextureRequest& request)
{
    if (m_dequeResults.empty())
        return false;
    request = std::move(m_dequeResults.front());
    m_dequeResults.pop_front();
    return true;
}

int CountTextureLevels(int nWidth, int nHeight, int& nLastWidth, int& nLastHeight)
{
    int nLevels = 1;
    nLastWidth = nWidth;
    nLastHeight = nHeight;
    while (nLastWidth >= 18 && nLastHeight >= 18)
    {
        nLastWidth /= 2;
        nLastHeight /= 2;
        ++nLevels;
    }
    return nLevels;
}

STextureRequest MakeFinishedTextureRequest(int32_t nMaterialId, int32_t nTexture, int nWidth, int nHeight,
                                           uint32_t uiColor)
{
    STextureRequest request;
    request.MaterialID = nMaterialId;
    request.TextureIndex = nTexture;
    request.ColorPart.MapIndex = c_aanPackedTextureChannels[nTexture][0];
    request.AlphaPart.MapIndex = c_aanPackedTextureChannels[nTexture][1];
    request.Loaded = true;
    request.PixelsSize = OxaVec2(static_cast<float>(nWidth), static_cast<float>(nHeight));
    size_t nBytes = 0;
    for (int w = nWidth, h = nHeight;; w /= 2, h /= 2)
    {
        nBytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (w < 18 || h < 18)
            break;
    }
    request.Pixels.resize(nBytes);
    for (size_t i = 0; i < nBytes; i += 4)
    {
        request.Pixels[i] = static_cast<uint8_t>(uiColor);
        request.Pixels[i + 1] = static_cast<uint8_t>(uiColor >> 8);
        request.Pixels[i + 2] = static_cast<uint8_t>(uiColor >> 16);
        request.Pixels[i + 3] = static_cast<uint8_t>(uiColor >> 24);
    }
    return request;
}
