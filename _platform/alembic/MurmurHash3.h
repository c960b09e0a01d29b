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

// The same digest of bytes handed over piece by piece: pieces that join to the bytes of one call above give its
// digest, so that long inputs need not be gathered in memory first.
class CMurmurHash3_x64_128
{
    public:
        explicit CMurmurHash3_x64_128(uint32_t uiSeed = 0) : m_uiH1(uiSeed), m_uiH2(uiSeed) {}
        void Add(const void* pData, size_t nBytes);
        void Finish(uint8_t aDigest[16]) const;

    private:
        uint64_t m_uiH1;
        uint64_t m_uiH2;
        uint64_t m_uiTotal = 0;
        uint8_t m_aPending[16] = {};
        size_t m_nPending = 0;
};
} // namespace Util
} // namespace Alembic
