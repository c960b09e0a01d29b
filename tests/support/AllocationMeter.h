#pragma once
// The most heap memory the process held beyond what it held when a meter started, and the largest single block
// allocated meanwhile: every allocation of every thread counts, whoever makes it (the core, Qt, FreeImage, zlib). Measured through the address sanitizer's
// allocator hooks, so only in sanitized builds; elsewhere IsMeasuring is false and the peak stays 0.
#include <cstddef>

class CAllocationMeter
{
    public:
        CAllocationMeter();
        ~CAllocationMeter();
        CAllocationMeter(const CAllocationMeter&) = delete;
        CAllocationMeter& operator=(const CAllocationMeter&) = delete;

        static bool IsMeasuring();
        // The highest number of bytes held beyond the start (0 when the process never held more).
        size_t GetPeakBytes() const;
        // The largest single block allocated since the start (0 when none).
        size_t GetLargestBlockBytes() const;
        // Every byte allocated since the start, freed or not: work that copies a growing list again and again
        // shows here as the square of the list's size.
        size_t GetTotalBytes() const;
};
