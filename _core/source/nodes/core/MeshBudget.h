#pragma once
// The most vertices one node's mesh may hold when its counts come from a model or options file (a count can
// reach the largest float there): a build that would need more makes nothing and warns once.
#include <cstdint>

constexpr int64_t c_nMaxNodeMeshVertices = 4000000;
