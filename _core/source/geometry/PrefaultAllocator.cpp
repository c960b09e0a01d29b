#include "geometry/PrefaultAllocator.h"

#include <cstdint>
#include <omp.h>

namespace
{
// From this size on a block is touched in parallel; below, the faults are too few to share.
constexpr std::size_t c_nPrefaultBytes = std::size_t(4) << 20;
// A step no larger than any page size in use, so that every page is written.
constexpr std::size_t c_nPrefaultStep = 4096;
} // namespace

void* AllocatePrefaulted(std::size_t nBytes)
{
    void* p = ::operator new(nBytes);
    if (nBytes >= c_nPrefaultBytes)
    {
        // Raw storage, no object in it yet: the vector constructs its elements over these bytes afterwards.
        volatile unsigned char* pBytes = static_cast<unsigned char*>(p);
        const int64_t nPages = int64_t((nBytes + c_nPrefaultStep - 1) / c_nPrefaultStep);
#pragma omp parallel for schedule(static)
        for (int64_t i = 0; i < nPages; ++i)
            pBytes[std::size_t(i) * c_nPrefaultStep] = 0;
    }
    return p;
}

void FreePrefaulted(void* p) noexcept
{
    ::operator delete(p);
}
