#pragma once
// MurmurHash3, the x64 128-bit variant (Austin Appleby's public-domain algorithm): the 16-byte key of every
// stored sample of an archive, by which equal samples share one data block. Written here from the algorithm.
#include <cstddef>
#include <cstdint>

namespace Alembic
{
namespace Util
{
// The digest as it is stored: the two 64-bit halves, each little-endian, the first half first.
void MurmurHash3_x64_128(const void* pData, size_t nBytes, uint32_t uiSeed, uint8_t aDigest[16]);
} // namespace Util
} // namespace Alembic
