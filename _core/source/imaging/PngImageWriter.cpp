#include "imaging/PngImageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
constexpr uint8_t c_aSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The saver's compressed-data buffer: every IDAT chunk but the last holds exactly this much.
constexpr size_t c_nIdatPart = 8192;
// Filtered data up to this size the saver compresses with a smaller window.
constexpr size_t c_nSmallestAlike = 16384;
// The saver's default resolution, 72 dots per inch, in dots per metre.
constexpr uint32_t c_uiDotsPerMetre = 2835;

void PutU32(std::vector<uint8_t>& vecOut, uint32_t uiValue)
{
    const uint8_t aBytes[4] = {uint8_t(uiValue >> 24), uint8_t(uiValue >> 16), uint8_t(uiValue >> 8), uint8_t(uiValue)};
    vecOut.insert(vecOut.end(), aBytes, aBytes + 4);
}

void PutChunk(std::vector<uint8_t>& vecOut, const char* szType, const uint8_t* pData, size_t nSize)
{
    PutU32(vecOut, uint32_t(nSize));
    const size_t nTypeAt = vecOut.size();
    vecOut.insert(vecOut.end(), szType, szType + 4);
    if (nSize > 0)
        vecOut.insert(vecOut.end(), pData, pData + nSize);
    const uLong uiCrc = crc32(0L, vecOut.data() + nTypeAt, uInt(nSize + 4));
    PutU32(vecOut, uint32_t(uiCrc));
}

// The saver's measure of a filtered row: each byte as a signed distance from zero.
inline size_t ByteCost(uint8_t v)
{
    return v < 128 ? v : 256 - v;
}

inline uint8_t Paeth(int a, int b, int c)
{
    const int p = b - c;
    const int q = a - c;
    const int pa = std::abs(p);
    const int pb = std::abs(q);
    const int pc = std::abs(p + q);
    return uint8_t((pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c);
}

// Filters one row (pPrevious: the row above's bytes, zeros for the first row) into pOut (filter byte first)
// with the filter of the smallest cost; the earlier filter wins a tie.
void FilterRow(const uint8_t* pRow, const uint8_t* pPrevious, size_t nBytes, size_t nBpp, uint8_t* pOut,
               uint8_t* pTry)
{
    size_t nBest = 0;
    for (size_t i = 0; i < nBytes; ++i)
        nBest += ByteCost(pRow[i]);
    uint8_t uiBest = 0;
    std::memcpy(pOut + 1, pRow, nBytes);
    // The saver tries none, sub and Paeth.
    for (const uint8_t uiFilter : {uint8_t(1), uint8_t(4)})
    {
        size_t nCost = 0;
        for (size_t i = 0; i < nBytes; ++i)
        {
            const int a = i >= nBpp ? pRow[i - nBpp] : 0;
            const int b = pPrevious[i];
            const int c = i >= nBpp ? pPrevious[i - nBpp] : 0;
            const uint8_t uiPredicted = uiFilter == 1 ? uint8_t(a) : Paeth(a, b, c);
            const uint8_t v = uint8_t(pRow[i] - uiPredicted);
            pTry[i] = v;
            nCost += ByteCost(v);
        }
        if (nCost < nBest)
        {
            nBest = nCost;
            uiBest = uiFilter;
            std::memcpy(pOut + 1, pTry, nBytes);
        }
    }
    pOut[0] = uiBest;
}
} // namespace

std::vector<uint8_t> EncodeBgraPng(const uint8_t* pPixels, size_t nBytes, int32_t nWidth, int32_t nHeight,
                                   bool bFastest)
{
    if (pPixels == nullptr || nWidth <= 0 || nHeight <= 0 || nBytes < size_t(nWidth) * size_t(nHeight) * 4)
        return {};
    const size_t w = size_t(nWidth);
    const size_t h = size_t(nHeight);
    // Fully opaque pictures are written without their alpha, as the saver does.
    bool bOpaque = true;
    for (size_t i = 3; i < w * h * 4 && bOpaque; i += 4)
        bOpaque = pPixels[i] == 0xff;
    const size_t nChannels = bOpaque ? 3 : 4;
    const size_t nRowBytes = w * nChannels;
    // The saver narrows the compression window (and says so in the stream's header) for small pictures.
    if ((nRowBytes + 1) * h <= c_nSmallestAlike)
        return {};

    // The file's rows run top-down, in RGB(A) order.
    std::vector<uint8_t> vecRaw(nRowBytes * h);
    std::vector<uint8_t> vecFiltered((nRowBytes + 1) * h);
    const int64_t nRows = int64_t(h);
#pragma omp parallel
    {
        std::vector<uint8_t> vecTry(nRowBytes);
#pragma omp for schedule(static)
        for (int64_t k = 0; k < nRows; ++k)
        {
            const uint8_t* pSource = pPixels + (h - 1 - size_t(k)) * w * 4;
            uint8_t* pRaw = vecRaw.data() + size_t(k) * nRowBytes;
            for (size_t x = 0; x < w; ++x)
            {
                pRaw[x * nChannels] = pSource[x * 4 + 2];
                pRaw[x * nChannels + 1] = pSource[x * 4 + 1];
                pRaw[x * nChannels + 2] = pSource[x * 4];
                if (nChannels == 4)
                    pRaw[x * nChannels + 3] = pSource[x * 4 + 3];
            }
        }
        const std::vector<uint8_t> vecZeros(nRowBytes, 0);
#pragma omp for schedule(static)
        for (int64_t k = 0; k < nRows; ++k)
        {
            const uint8_t* pRow = vecRaw.data() + size_t(k) * nRowBytes;
            const uint8_t* pPrevious = k > 0 ? pRow - nRowBytes : vecZeros.data();
            FilterRow(pRow, pPrevious, nRowBytes, nChannels, vecFiltered.data() + size_t(k) * (nRowBytes + 1),
                      vecTry.data());
        }
    }
    std::vector<uint8_t>().swap(vecRaw);

    z_stream stream{};
    if (deflateInit2(&stream, bFastest ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) != Z_OK)
        return {};
    std::vector<uint8_t> vecCompressed(deflateBound(&stream, uLong(vecFiltered.size())));
    stream.next_in = vecFiltered.data();
    stream.avail_in = uInt(vecFiltered.size());
    stream.next_out = vecCompressed.data();
    stream.avail_out = uInt(vecCompressed.size());
    const int nResult = deflate(&stream, Z_FINISH);
    const size_t nCompressed = vecCompressed.size() - stream.avail_out;
    deflateEnd(&stream);
    if (nResult != Z_STREAM_END)
        return {};
    std::vector<uint8_t>().swap(vecFiltered);

    std::vector<uint8_t> vecFile(c_aSignature, c_aSignature + sizeof(c_aSignature));
    vecFile.reserve(nCompressed + nCompressed / c_nIdatPart * 12 + 128);
    std::vector<uint8_t> vecHeader;
    PutU32(vecHeader, uint32_t(w));
    PutU32(vecHeader, uint32_t(h));
    const uint8_t aRest[5] = {8, uint8_t(bOpaque ? 2 : 6), 0, 0, 0}; // depth, colour type, methods, no interlace
    vecHeader.insert(vecHeader.end(), aRest, aRest + 5);
    PutChunk(vecFile, "IHDR", vecHeader.data(), vecHeader.size());
    std::vector<uint8_t> vecResolution;
    PutU32(vecResolution, c_uiDotsPerMetre);
    PutU32(vecResolution, c_uiDotsPerMetre);
    vecResolution.push_back(1); // the unit: the metre
    PutChunk(vecFile, "pHYs", vecResolution.data(), vecResolution.size());
    for (size_t nAt = 0; nAt < nCompressed; nAt += c_nIdatPart)
        PutChunk(vecFile, "IDAT", vecCompressed.data() + nAt, std::min(c_nIdatPart, nCompressed - nAt));
    PutChunk(vecFile, "IEND", nullptr, 0);
    return vecFile;
}

bool WriteFileBytes(const std::string& strPath, const std::vector<uint8_t>& vecBytes)
{
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (pFile == nullptr)
        return false;
    const bool bWritten = std::fwrite(vecBytes.data(), 1, vecBytes.size(), pFile) == vecBytes.size();
    return std::fclose(pFile) == 0 && bWritten;
}
