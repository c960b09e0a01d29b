#pragma once
// The short-loop rule of the node passes: a loop over fewer nodes than this runs on the calling thread, since
// waking the workers of a parallel region costs more than so few nodes' work (and grows with the thread count).
// The compute's walk of a node's children and the generators' change passes over their nodes share it.
#include <cstddef>

inline constexpr size_t c_nParallelNodeCount = 21;
