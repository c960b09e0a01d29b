// Speed of the stitch builders' tolerance weld on 100,000 vertices: a tube mesh cut into separate triangles
// (every vertex repeated by each triangle that uses it, within a small jitter), welded back, and the loop
// detection run over the cut of that tube. Meaningful in an optimised build.
#include "RecordingSysApp.h"
#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchWeld.h"
#include "nodes/core/Skin.h"
#include "oxacommon/ProcessDefaults.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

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
    // A tube of 64 rings of 88 positions: 5,544 quads, 11,088 triangles, each with its own three vertices
    // (33,264), the list repeated three times with fresh jitter: about 100,000 vertices.
    constexpr int c_nRings = 64, c_nAround = 88, c_nCopies = 3;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-1e-5f, 1e-5f);
    const auto ringPoint = [](int r, int a) {
        const float f = 6.2831855f * static_cast<float>(a % c_nAround) / static_cast<float>(c_nAround);
        return OxaVec3(std::cos(f), std::sin(f), 0.1f * static_cast<float>(r));
    };
    std::vector<SSkinVertex> vecVertices;
    std::vector<uint32_t> vecIndices;
    for (int c = 0; c < c_nCopies; ++c)
        for (int r = 0; r + 1 < c_nRings; ++r)
            for (int a = 0; a < c_nAround; ++a)
                for (const auto& [dr, da] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 0},
                                            std::pair{1, 1}, std::pair{1, 0}})
                {
                    SSkinVertex v;
                    v.in_vPosition = OxaVec4(ringPoint(r + dr, a + da) + OxaVec3(jitter(random), jitter(random), 0.0f), 1.0f);
                    v.in_vTexCoords.x = static_cast<float>(a + da) / static_cast<float>(c_nAround);
                    v.in_vTexCoords.y = static_cast<float>(r + dr);
                    v.in_vLodData.w = 1.0f;
                    vecIndices.push_back(static_cast<uint32_t>(vecVertices.size()));
                    vecVertices.push_back(v);
                }
    const size_t nVertices = vecVertices.size();

    constexpr int c_nRuns = 5;
    double dBest = 1e30;
    size_t nWelded = 0;
    for (int n = 0; n < c_nRuns; ++n)
    {
        std::vector<SSkinVertex> vecWork = vecVertices;
        std::vector<uint32_t> vecWorkIndices = vecIndices;
        const auto start = std::chrono::steady_clock::now();
        WeldSkinVertices(vecWork, vecWorkIndices, nullptr, 1e-4f, 1e-4f);
        dBest = std::min(dBest, SecondsSince(start));
        nWelded = vecWork.size();
    }
    std::printf("weld: %zu vertices to %zu in %.3f ms (best of %d)\n", nVertices, nWelded, 1000.0 * dBest, c_nRuns);

    // The welded tube cut across its middle, and the loop of the cut.
    std::vector<SSkinVertex> vecTube = vecVertices;
    std::vector<uint32_t> vecTubeIndices = vecIndices;
    WeldSkinVertices(vecTube, vecTubeIndices, nullptr, 1e-4f, 1e-4f);
    std::vector<OxaVec3> vecCutPoints;
    const size_t nTriangles = vecTubeIndices.size() / 3;
    const OxaVec4 vecPlane(0.0f, 0.0f, 1.0f, -0.1f * static_cast<float>(c_nRings / 2) - 0.05f);
    for (size_t t = 0; t < nTriangles; ++t)
        ClipTriangleByPlane(vecPlane, vecTube, vecTubeIndices, 3 * t, 3 * t + 1, 3 * t + 2, 0, true, true,
                            &vecCutPoints, nullptr);
    RemoveDeletedIndices(vecTubeIndices);
    CSkin skin;
    SetGeometryVertices(skin, vecTube, vecTubeIndices, nullptr);
    CStitchNode stitch;
    stitch.SetStitchValid(true);
    stitch.m_vecPlacementFrames.resize(1);
    std::vector<SSkinVertex> vecLoop;
    dBest = 1e30;
    bool bClosed = false;
    for (int n = 0; n < c_nRuns; ++n)
    {
        const auto start = std::chrono::steady_clock::now();
        bClosed = stitch.DetectStitchLoop(vecCutPoints, skin, vecLoop);
        dBest = std::min(dBest, SecondsSince(start));
    }
    std::printf("loop detection: %u vertices, %zu cut points, loop of %zu%s in %.3f ms (best of %d)\n",
                skin.m_uiNumVertices, vecCutPoints.size(), vecLoop.size(), bClosed ? "" : " (not closed)",
                1000.0 * dBest, c_nRuns);
    return bClosed ? 0 : 1;
}
