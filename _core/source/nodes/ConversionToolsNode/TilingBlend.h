#pragma once
// STilingBlend: one band of the mesh converter's tile, captured above or below the region so that the tile's
// ends blend into each other.
#include "nodes/RegionSpine.h"

#include <vector>

struct STilingBlend
{
        bool m_bCaptured = false; // a capture was made for this band in the last run
        float m_fShift = 0.0f;    // added to the blend attribute U after the repeat
        float m_fStretch = 0.5f;  // slope of the blend weight (0 to 1)
        float m_fVExtent = 0.0f;  // the blend length over the region's length
        float m_fRepeat = 1.0f;   // multiplies the blend attribute U (a whole count)
        bool m_bFlipV = false;
        bool m_bMirrorU = false;
        bool m_bOwnHeightRange = false;
        std::vector<SRegionSpinePoint> m_vecSpine; // the blend-source spine
        bool m_bFailed = false;                    // its capture failed
};
