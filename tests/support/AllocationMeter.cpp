#include "AllocationMeter.h"

#include <atomic>
#include <cstdint>

extern "C"
{
    // The sanitizer runtime's allocator interface; weak, so that a build without it still links.
    __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                                        void (*)(const volatile void*));
    __attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace
{
std::atomic<bool> g_bMetering{false};
std::atomic<int64_t> g_nHeld{0}; // bytes allocated minus bytes freed while metering
std::atomic<int64_t> g_nPeak{0};
std::atomic<size_t> g_nLargestBlock{0};
std::atomic<uint64_t> g_nTotal{0}; // every byte allocated while metering

void OnMalloc(const volatile void*, size_t nBytes)
{
    if (!g_bMetering.load(std::memory_order_relaxed))
        return;
    g_nTotal.fetch_add(nBytes, std::memory_order_relaxed);
    const int64_t nHeld =
        g_nHeld.fetch_add(static_cast<int64_t>(nBytes), std::memory_order_relaxed) + static_cast<int64_t>(nBytes);
    int64_t nPeak = g_nPeak.load(std::memory_order_relaxed);
    while (nHeld > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nHeld, std::memory_order_relaxed))
    {
    }
    size_t nLargest = g_nLargestBlock.load(std::memory_order_relaxed);
    while (nBytes > nLargest && !g_nLargestBlock.compare_exchange_weak(nLargest, nBytes, std::memory_order_relaxed))
    {
    }
}

void OnFree(const volatile void* pBlock)
{
    // Blocks made before the meter started count too when freed: the peak is measured against the start.
    if (g_bMetering.load(std::memory_order_relaxed) && pBlock != nullptr)
        g_nHeld.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(pBlock)), std::memory_order_relaxed);
}

bool InstallHooks()
{
    return __sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_get_allocated_size != nullptr &&
           __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
}
} // namespace

CAllocationMeter::CAllocationMeter()
{
    if (!IsMeasuring())
        return;
    g_nHeld = 0;
    g_nPeak = 0;
    g_nLargestBlock = 0;
    g_nTotal = 0;
    g_bMetering = true;
}

CAllocationMeter::~CAllocationMeter()
{
    g_bMetering = false;
}

bool CAllocationMeter::IsMeasuring()
{
    static const bool s_bInstalled = InstallHooks();
    return s_bInstalled;
}

size_t CAllocationMeter::GetPeakBytes() const
{
    return static_cast<size_t>(g_nPeak.load());
}

size_t CAllocationMeter::GetLargestBlockBytes() const
{
    return g_nLargestBlock.load();
}

size_t CAllocationMeter::GetTotalBytes() const
{
    return static_cast<size_t>(g_nTotal.load());
}
