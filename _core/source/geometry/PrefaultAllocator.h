#pragma once
// SPrefaultAllocator: an allocator for the export geometry's large arrays whose blocks come with their pages
// already in memory. A std::vector value-initialises its elements on one thread; on a fresh block of tens of
// megabytes that thread takes every page fault (the kernel clearing each page) one after the other, which
// costs more than the fill itself. AllocatePrefaulted writes one byte of every page of a large block on all
// threads before the vector constructs anything in it; small blocks are plain allocations.
#include <cstddef>
#include <limits>
#include <new>

void* AllocatePrefaulted(std::size_t nBytes);
void FreePrefaulted(void* p) noexcept;

template <typename T> struct SPrefaultAllocator
{
        using value_type = T;
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks have the default alignment");

        SPrefaultAllocator() noexcept = default;
        template <typename U> SPrefaultAllocator(const SPrefaultAllocator<U>&) noexcept {}

        T* allocate(std::size_t nCount)
        {
            if (nCount > std::numeric_limits<std::size_t>::max() / sizeof(T))
                throw std::bad_array_new_length();
            return static_cast<T*>(AllocatePrefaulted(nCount * sizeof(T)));
        }
        void deallocate(T* p, std::size_t) noexcept { FreePrefaulted(p); }

        template <typename U> bool operator==(const SPrefaultAllocator<U>&) const noexcept { return true; }
};
