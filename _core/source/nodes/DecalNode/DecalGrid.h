#pragma once
// The decal's built-in mesh, "/../app_data/grid.obj" under the application folder: a flat square of 8 x 8 cells
// in the x-y plane, one unit wide, centred on the origin. It is read once per process, at its first use, under a
// lock (decals build on many workers at once), and shared read-only afterwards; all three levels are that grid.
#include <cstdint>

struct SMeshInfo;

// The grid; null while the file cannot be read (a later call looks for it again).
const SMeshInfo* GetDecalGridMesh();
// How many times the file has been read since the process started (0 or 1).
uint32_t GetDecalGridReadCount();
