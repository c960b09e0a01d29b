#pragma once
// CScopedThreadCount: the OpenMP thread count set for one scope (a computation on one thread, then on several, to
// compare), the earlier count restored at its end.
#include <omp.h>

class CScopedThreadCount
{
    public:
        explicit CScopedThreadCount(int nThreads) : m_nPrevious(omp_get_max_threads())
        {
            omp_set_num_threads(nThreads);
        }
        ~CScopedThreadCount() { omp_set_num_threads(m_nPrevious); }
        CScopedThreadCount(const CScopedThreadCount&) = delete;
        CScopedThreadCount& operator=(const CScopedThreadCount&) = delete;

    private:
        int m_nPrevious;
};
