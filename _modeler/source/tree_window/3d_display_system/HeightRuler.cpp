// The height ruler's layout.
#include "tree_window/3d_display_system/HeightRuler.h"

#include <cstdio>

SHeightRuler LayOutHeightRuler(float fMaxX, float fMaxZ, int nUnit, float fSizeIndicator)
{
    SHeightRuler ruler;
    ruler.m_bSmall = 0.85f * fSizeIndicator > fMaxZ;
    const float fUnit = static_cast<float>(nUnit);
    ruler.m_fTick = 0.075f * fUnit;
    ruler.m_fRulerX = fMaxX + (ruler.m_bSmall ? 0.5f : 2.0f) * ruler.m_fTick;
    // A spacing of 0 or below would never reach the top; a grid far finer than the tree gives no readable ticks
    // and is not walked to its end.
    constexpr int c_nMostTicks = 10000;
    if (nUnit > 0)
        for (int i = 1; fUnit * static_cast<float>(i) < fMaxZ && i <= c_nMostTicks; ++i)
            ruler.m_vecTicks.push_back(fUnit * static_cast<float>(i));
    char szLabel[64];
    std::snprintf(szLabel, sizeof(szLabel), "%4.2f", fMaxZ);
    ruler.m_strLabel = szLabel;
    return ruler;
}
