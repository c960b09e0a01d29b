// Speed of the sweep-hull triangulation (points per second for uniform random points and a jittered grid),
// of one branch skin rebuilt around about 50,000 painted feature points, and of the image blurs on a 2048 x 2048 three-float image (megapixels per second). Meaningful in an
// optimised build only; the triangulation itself runs on one core.
#include "imaging/ImageBlur.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchVertexData.h"
#include "nodes/core/NodeEditData.h"
#include "oxacommon/ProcessDefaults.h"
#include "triangulation/SweepHullTriangulation.h"

#include <omp.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Wall time, and the processor time of this thread (the fairer figure on a busy machine).
void TimeTriangulation(const char* szName, const std::vector<double>& coordinates)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    const CSweepHullTriangulation triangulation(coordinates);
    const double cpuSeconds = ThreadSeconds() - cpuStart;
    const double seconds = SecondsSince(start);
    const double points = double(coordinates.size() / 2);
    std::printf("%-26s %8.0f points  wall %6.3f s %9.0f points/s  cpu %6.3f s %9.0f points/s  %zu triangles\n",
                szName, points, seconds, points / seconds, cpuSeconds, points / cpuSeconds,
                triangulation.m_vecTriangles.size() / 3);
}

// A straight branch of 20 rings of 33 vertices, W = 1, fully painted with feature density 2.25 (a point every
// 0.44 % each way): its skin points, triangulation and vertex rebuild together.
void TimeFeatureBranch()
{
    CBranchNode branch;
    branch.m_fStartRadius = 1.0f;
    branch.m_fLength = 6.2831855f;
    branch.m_pPropertyValues[eBranchRecordSegmentsFeaturesFreehandDensity].fValue = 2.25f;
    branch.m_pEditData = new SNodeEditData;
    SPaintBuffer& sMap = branch.m_pEditData->m_aPaintMaps[SNodeEditData::ePaintVertices];
    sMap.m_nWidth = 64;
    sMap.m_nHeight = 64;
    sMap.m_vecData.assign(64 * 64, 1.0f);
    SBranchSkinRecord& sRecord = branch.m_sSkin;
    const int nRings = 20;
    const int nVertices = 33;
    sRecord.m_cSkin.SetVertexCount(uint32_t(nRings * nVertices));
    for (int i = 0; i < nRings; ++i)
    {
        SFrameVertex sRing;
        const float t = float(i) / float(nRings - 1);
        sRing.m_vecPosition = OxaVec3(0.0f, 0.0f, t * branch.m_fLength);
        sRing.m_fT = t;
        sRing.m_fDistance = t * branch.m_fLength;
        sRing.m_fRadius = 1.0f;
        sRing.m_fV = t;
        sRing.m_nFirstVertex = i * nVertices;
        sRing.m_nVertexCount = nVertices;
        for (int k = 0; k < nVertices; ++k)
        {
            const float u = float(k) / float(nVertices - 1);
            SSkinVertex& sVertex = sRecord.m_cSkin.m_pVertices[i * nVertices + k];
            sVertex = SSkinVertex();
            sVertex.in_vPosition = OxaVec4(std::cos(6.2831855f * u), std::sin(6.2831855f * u), sRing.m_vecPosition.z, 1.0f);
            sVertex.in_vTexCoords = OxaVec4(u, t, 0.0f, 0.0f);
            SSkinVertexData& sData = sRecord.m_cSkin.m_pVertexData[i * nVertices + k];
            sData = SSkinVertexData();
            sData.vecAux0 = OxaVec2(u, t);
            SetBranchVertexCentre(sData, sRing.m_vecPosition);
        }
        sRecord.m_vecRings.push_back(sRing);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool bBuilt = branch.ComputeFeatureTriangles(sRecord, 0, 0.0f);
    const double seconds = SecondsSince(start);
    std::printf("featured branch            %8u points  wall %6.3f s %9.0f points/s  %u triangles%s\n",
                sRecord.m_cSkin.m_uiNumVertices, seconds, double(sRecord.m_cSkin.m_uiNumVertices) / seconds,
                sRecord.m_cSkin.m_uiNumIndices / 3, bBuilt ? "" : " (failed)");
}
} // namespace

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    std::mt19937 random(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n : {100000, 1000000})
    {
        std::vector<double> coordinates(size_t(2 * n));
        for (double& c : coordinates)
            c = unit(random);
        TimeTriangulation(n == 100000 ? "uniform 100,000" : "uniform 1,000,000", coordinates);
    }
    {
        std::vector<double> coordinates;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
            {
                coordinates.push_back(x + 1e-3 * (unit(random) - 0.5));
                coordinates.push_back(y + 1e-3 * (unit(random) - 0.5));
            }
        TimeTriangulation("jittered grid 1000 x 1000", coordinates);
    }
    TimeFeatureBranch();

    const int nSide = 2048;
    std::vector<SBlurPixel<3>> image(size_t(nSide) * nSide);
    std::uniform_real_distribution<float> unitFloat(0.0f, 1.0f);
    for (SBlurPixel<3>& p : image)
        p = {{unitFloat(random), unitFloat(random), unitFloat(random)}};
    const int nPitch = nSide * int(sizeof(SBlurPixel<3>));
    const double megapixels = double(nSide) * nSide / 1e6;
    auto start = std::chrono::steady_clock::now();
    GaussianBlur<SBlurPixel<3>, double>(image.data(), nSide, nSide, nPitch, false, false, 20.0f);
    double seconds = SecondsSince(start);
    std::printf("GaussianBlur size 20, %d threads: %8.3f s  %8.2f megapixels/s\n", omp_get_max_threads(), seconds,
                megapixels / seconds);
    start = std::chrono::steady_clock::now();
    ApproximateGaussianBlur<SBlurPixel<3>, double>(image.data(), nSide, nSide, nPitch, 40.0f);
    seconds = SecondsSince(start);
    std::printf("ApproximateGaussianBlur size 40, %d threads: %8.3f s  %8.2f megapixels/s\n", omp_get_max_threads(),
                seconds, megapixels / seconds);
    return 0;
}
