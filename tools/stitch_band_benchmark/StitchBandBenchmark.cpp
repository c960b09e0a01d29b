// Speed of one Band build of a stitch (BuildBandGeometry at level 0) between a 64-segment trunk tube and a
// 32-segment child tube: the child's blend region mapped, the parent's steal and loop, the child's cut, weld
// and loop, 8 band segments of rays cast into both regions, the triangles and the texture-blend shell. The
// neighbours get fresh skins before every run (the build takes triangles out of them). Meaningful in an
// optimised build.
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/ProcessDefaults.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
constexpr int c_nBenchSegmentsRecord = 33; // "Band Region:Geometry:Segments"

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
    CGenerator generator;
    auto* pParent = new CStitchParent;
    pParent->SetGenerator(&generator);
    CStitchNode* pStitch = AddDefaultStitch(&generator, pParent);
    auto* pChild = new CStitchParent;
    pChild->SetGenerator(&generator);
    pStitch->AddChild(pChild);
    pStitch->m_pPropertyValues[StitchProperty::eBlendHeight].fValue = 0.5f;
    pStitch->m_pPropertyValues[c_nBenchSegmentsRecord].nValue = 8;

    constexpr int c_nRuns = 20;
    constexpr int c_nRings = 28; // no ring on either plane
    double dBest = 1e30;
    bool bValid = true;
    for (int n = 0; n < c_nRuns; ++n)
    {
        PlaceBandOnTestTubes(*pStitch, *pParent, *pChild, 1, 64, 32, c_nRings);
        const auto start = std::chrono::steady_clock::now();
        pStitch->BuildBandGeometry(pStitch->m_lod0, 0);
        dBest = std::min(dBest, SecondsSince(start));
        bValid = bValid && pStitch->m_bStitchValid;
    }
    const CSkin& band = pStitch->m_lod0.m_skinBand;
    std::printf("band build: %u band vertices, %u band triangles, %u shell vertices in %.3f ms (best of %d)%s\n",
                band.m_uiNumVertices, band.m_uiNumIndices / 3, pStitch->m_skinBlendProjection.m_uiNumVertices,
                1000.0 * dBest, c_nRuns, bValid ? "" : " - the build failed");
    CNode::DeleteNodeTree(pParent, true, true);
    return bValid ? 0 : 1;
}
