#include "alembic/MurmurHash3.h"

#include <cstring>

namespace MurmurHash3Detail
{
constexpr uint64_t C1 = 0x87c37b91114253d5ull;
constexpr uint64_t C2 = 0x4cf5ad432745937full;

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

inline void Block(uint64_t& h1, uint64_t& h2, const uint8_t* p)
{
    uint64_t k1 = Load(p);
    uint64_t k2 = Load(p + 8);
    k1 *= C1;
    k1 = Rotl(k1, 31);
    k1 *= C2;
    h1 ^= k1;
    h1 = Rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= C2;
    k2 = Rotl(k2, 33);
    k2 *= C1;
    h2 ^= k2;
    h2 = Rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
}

// The tail of fewer than 16 bytes and the finalisation over the whole length.
void Final(uint64_t h1, uint64_t h2, const uint8_t* pTail, size_t nTail, uint64_t uiTotal, uint8_t aDigest[16])
{
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    for (size_t i = nTail; i > 8; --i)
        k2 = (k2 << 8) | pTail[i - 1];
    for (size_t i = nTail < 8 ? nTail : 8; i > 0; --i)
        k1 = (k1 << 8) | pTail[i - 1];
    if (nTail > 8)
    {
        k2 *= C2;
        k2 = Rotl(k2, 33);
        k2 *= C1;
        h2 ^= k2;
    }
    if (nTail > 0)
    {
        k1 *= C1;
        k1 = Rotl(k1, 31);
        k1 *= C2;
        h1 ^= k1;
    }
    h1 ^= uiTotal;
    h2 ^= uiTotal;
    h1 += h2;
    h2 += h1;
    h1 = Mix(h1);
    h2 = Mix(h2);
    h1 += h2;
    h2 += h1;
    Store(h1, aDigest);
    Store(h2, aDigest + 8);
}
} // namespace MurmurHash3Detail

void Alembic::Util::MurmurHash3_x64_128(const void* pData, size_t nBytes, uint32_t uiSeed, uint8_t aDigest[16])
{
    using namespace MurmurHash3Detail;
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    uint64_t h1 = uiSeed;
    uint64_t h2 = uiSeed;
    const size_t nBlocks = nBytes / 16;
    for (size_t i = 0; i < nBlocks; ++i)
        Block(h1, h2, p + 16 * i);
    Final(h1, h2, p + nBlocks * 16, nBytes & 15, uint64_t(nBytes), aDigest);
}

void Alembic::Util::CMurmurHash3_x64_128::Add(const void* pData, size_t nBytes)
{
    using namespace MurmurHash3Detail;
    if (nBytes == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    m_uiTotal += nBytes;
    if (m_nPending > 0)
    {
        const size_t nTake = nBytes < 16 - m_nPending ? nBytes : 16 - m_nPending;
        std::memcpy(m_aPending + m_nPending, p, nTake);
        m_nPending += nTake;
        p += nTake;
        nBytes -= nTake;
        if (m_nPending < 16)
            return;
        Block(m_uiH1, m_uiH2, m_aPending);
        m_nPending = 0;
    }
    for (; nBytes >= 16; p += 16, nBytes -= 16)
        Block(m_uiH1, m_uiH2, p);
    if (nBytes > 0)
        std::memcpy(m_aPending, p, nBytes);
    m_nPending = nBytes;
}

void Alembic::Util::CMurmurHash3_x64_128::Finish(uint8_t aDigest[16]) const
{
    MurmurHash3Detail::Final(m_uiH1, m_uiH2, m_aPending, m_nPending, m_uiTotal, aDigest);
}
