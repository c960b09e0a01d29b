#pragma once
// The layout of the height ruler the 3D view draws beside the tree: where the ruler stands, its ticks, which size
// figure stands at it and the label of the tree's height. Plain arithmetic, so that it is checked without GL.
#include <string>
#include <vector>

struct SHeightRuler
{
        bool m_bSmall = false;         // the tree is shorter than 85 % of the figure: the squirrel, not the man
        float m_fTick = 0.0f;          // the tick length (world units)
        float m_fRulerX = 0.0f;        // x of the ruler line
        std::vector<float> m_vecTicks; // heights of the ticks, below the top
        std::string m_strLabel;        // the height as "%4.2f"
};

// The ruler for a tree whose box reaches fMaxX and fMaxZ, with the grid spacing (world units per tick) and the
// figure's height (the size indicator).
SHeightRuler LayOutHeightRuler(float fMaxX, float fMaxZ, int nUnit, float fSizeIndicator);
