// Speed of a branch's bend-point search on a 1,000-point spine: a wavy spine with bends everywhere, where every
// interior point runs its straight stretches out both ways until they turn. Meaningful in an optimised build.
#include "RecordingSysApp.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/ProcessDefaults.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    CNeutralSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    constexpr int c_nPoints = 1000;
    struct SCase
    {
            const char* m_pszName;
            float m_fWave; // sideways amplitude; 0 gives a straight spine whose runs never stop early
    };
    for (const SCase& sCase : {SCase{"straight", 0.0f}, SCase{"wavy", 0.3f}})
    {
        CBranchNode node;
        std::vector<SFrameVertex>& vecSpine = node.m_sSkin.m_vecRings;
        vecSpine.resize(c_nPoints);
        float fDistance = 0.0f;
        for (int i = 0; i < c_nPoints; ++i)
        {
            const float z = 0.05f * static_cast<float>(i);
            vecSpine[static_cast<size_t>(i)].m_vecPosition = OxaVec3(sCase.m_fWave * std::sin(z * 3.0f), 0.0f, z);
            if (i > 0)
                fDistance += (vecSpine[static_cast<size_t>(i)].m_vecPosition -
                              vecSpine[static_cast<size_t>(i - 1)].m_vecPosition)
                                 .Length();
            vecSpine[static_cast<size_t>(i)].m_fDistance = fDistance;
        }
        for (SFrameVertex& sPoint : vecSpine)
            sPoint.m_fT = sPoint.m_fDistance / fDistance;
        constexpr int c_nRuns = 5;
        size_t nFound = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < c_nRuns; ++r)
        {
            std::vector<std::pair<float, float>> vecPoints;
            node.FindBifurcationPoints(vecPoints, false, 0.5f, 0.25f, 0.1f, 0.5f);
            nFound = vecPoints.size();
        }
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-8s %d points: %.3f ms per search, %zu bend points\n", sCase.m_pszName, c_nPoints,
                    1000.0 * dSeconds / c_nRuns, nFound);
    }
    return 0;
}
