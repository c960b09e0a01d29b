#include "alembic/MurmurHash3.h"

#include <cstring>

namespace MurmurHash3Detail
{
inline uint64_t Rotl(uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

inline uint64_t Mix(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

inline uint64_t Load(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline void Store(uint64_t v, uint8_t* p)
{
    for (int i = 0; i < 8; ++i, v >>= 8)
        p[i] = uint8_t(v);
}
} // namespace MurmurHash3Detail

void Alembic::Util::MurmurHash3_x64_128(const void* pData, size_t nBytes, uint32_t uiSeed, uint8_t aDigest[16])
{
    using namespace MurmurHash3Detail;
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    const uint64_t c1 = 0x87c37b91114253d5ull;
    const uint64_t c2 = 0x4cf5ad432745937full;
    uint64_t h1 = uiSeed;
    uint64_t h2 = uiSeed;
    const size_t nBlocks = nBytes / 16;
    for (size_t i = 0; i < nBlocks; ++i)
    {
        uint64_t k1 = Load(p + 16 * i);
        uint64_t k2 = Load(p + 16 * i + 8);
        k1 *= c1;
        k1 = Rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
        h1 = Rotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52dce729;
        k2 *= c2;
        k2 = Rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
        h2 = Rotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495ab5;
    }
    const uint8_t* pTail = p + nBlocks * 16;
    const size_t nTail = nBytes & 15;
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    for (size_t i = nTail; i > 8; --i)
        k2 = (k2 << 8) | pTail[i - 1];
    for (size_t i = nTail < 8 ? nTail : 8; i > 0; --i)
        k1 = (k1 << 8) | pTail[i - 1];
    if (nTail > 8)
    {
        k2 *= c2;
        k2 = Rotl(k2, 33);
        k2 *= c1;
        h2 ^= k2;
    }
    if (nTail > 0)
    {
        k1 *= c1;
        k1 = Rotl(k1, 31);
        k1 *= c2;
        h1 ^= k1;
    }
    h1 ^= uint64_t(nBytes);
    h2 ^= uint64_t(nBytes);
    h1 += h2;
    h2 += h1;
    h1 = Mix(h1);
    h2 = Mix(h2);
    h1 += h2;
    h2 += h1;
    Store(h1, aDigest);
    Store(h2, aDigest + 8);
}
