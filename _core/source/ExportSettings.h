#pragma once
// SExportSettings: the export option record. The export dialog fills it from its option rows, the export
// geometry keeps a copy of it and the exporters read that copy. Members are named by their option keys and
// start at the options' defaults.
#include <cstdint>

struct SExportSettings
{
        bool GroupingOnlySelected = false; // "GroupingOnlySelected": only selected nodes and generators
        int32_t GroupingLod = 1;           // "GroupingLod": 0 highest only, 1 all LODs, 2 LODs + billboard,
                                           // 3 billboard only
        bool IncludeLightmapUVs = true;    // "IncludeLightmapUVs"
        bool GameExport = false;           // set by the dialog in Games mode
};
