#pragma once
// A loop over the indices [0, nCount) on all threads when it is long enough, else on the calling thread without
// entering a parallel region at all. An OpenMP region costs a team's set-up even when its if clause keeps it on
// one thread; loops run once per frame on each of thousands of small batches pay that more than their work.
#include <cstdint>

// The length from which a short loop (one pass over a batch's vertices) is shared among the threads: below it
// the work takes less than waking a team of sleeping threads.
constexpr int64_t c_nParallelLoopMinimum = 4096;

template <class Fn>
void ForEachIndex(int64_t nCount, int64_t nMinParallel, const Fn& fn)
{
    if (nCount <= nMinParallel)
    {
        for (int64_t i = 0; i < nCount; ++i)
            fn(i);
        return;
    }
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < nCount; ++i)
        fn(i);
}
