// Speed of the Bake stitch's steal of its parent's triangles on a tube of 100,000 triangles: every triangle
// classified against the stitch's spine rings and clip plane, the stolen patch copied out and cut at the
// plane, on one thread and on all cores. Meaningful in an optimised build.
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "oxacommon/ProcessDefaults.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    CNeutralSysApp sysApp;
    CSysAppScope sysAppScope(sysApp);
    // 501 rings of 100 vertices from z = -10 to 10: 500 x 100 quads, 100,000 triangles. The spine rings run
    // one unit down the tube from the clip plane at z = 0, so that a small share of them is stolen and the
    // rest is measured against the rings and the plane.
    constexpr int c_nRings = 501, c_nAround = 100;
    CSkin tube;
    BuildStitchTestTube(tube, 1.0f, -10.0f, 10.0f, c_nRings, c_nAround);
    const uint32_t uiTriangles = tube.m_uiNumIndices / 3;

    CGenerator generator;
    CStitchParent parent;
    CStitchNode stitch;
    SetDefaultStitchValues(stitch, &generator);
    stitch.m_fMaxRadius = 1.0f;
    stitch.m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);
    stitch.m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), 1.0f, 3);

    constexpr int c_nRuns = 5;
    const int nCores = omp_get_max_threads();
    bool bValid = true;
    for (const int nThreads : {1, nCores})
    {
        omp_set_num_threads(nThreads);
        double dBest = 1e30;
        for (int n = 0; n < c_nRuns; ++n)
        {
            parent.m_vecSkins[0] = tube; // the steal collapses the triangles it takes
            stitch.SetStitchValid(true);
            const auto start = std::chrono::steady_clock::now();
            StealToBlend(stitch, stitch.m_lod0, 0, parent);
            dBest = std::min(dBest, SecondsSince(start));
            bValid = bValid && stitch.m_bStitchValid;
        }
        std::printf("steal to blend, %d thread(s): %u triangles, %u stolen indices, %zu cut points in %.3f ms "
                    "(%.1f M triangles/s, best of %d)\n",
                    nThreads, uiTriangles, stitch.m_lod0.m_skinStolen.m_uiNumIndices,
                    stitch.m_lod0.m_vecChildCutPoints.size(), 1000.0 * dBest,
                    static_cast<double>(uiTriangles) / std::max(dBest, 1e-9) / 1e6, c_nRuns);
    }
    return bValid ? 0 : 1;
}
