#pragma once
// Writes 8-bit BGRA pictures (rows bottom-up, as the framebuffer is read) as PNG files byte for byte as the
// image library's PNG saver at its default settings writes them: the same chunks (IHDR, a 72 dpi pHYs, IDAT
// parts of 8192 bytes, IEND), RGB when every pixel is opaque and RGBA otherwise, each row's filter chosen by the
// smallest sum of its filtered bytes (none, sub or Paeth; the first of equal sums), one zlib stream
// at the default level with the filtered strategy. The rows' filters are found side by side; only the
// compression itself runs on one thread, so a large texture is written in two thirds of the library's time.
#include <cstdint>
#include <string>
#include <vector>

// The whole file's bytes (bFastest: the saver's fastest compression level instead of its default); empty when
// the picture is empty or its buffer too small, and for small pictures (filtered data of at most 16 KB), which
// the saver compresses with a narrower window: the caller saves those through the library itself.
std::vector<uint8_t> EncodeBgraPng(const uint8_t* pPixels, size_t nBytes, int32_t nWidth, int32_t nHeight,
                                   bool bFastest = false);

// Writes the bytes as the file at the path (replacing it, as the saver does); false when that fails.
bool WriteFileBytes(const std::string& strPath, const std::vector<uint8_t>& vecBytes);
