// Speed of the droop simulation of one branch spine of 200 points with self-collision: the wall and processor
// seconds of a run of 50 iterations of 10 resolve passes, on one thread and on all cores, with the number of
// self-collision samples. Meaningful in an optimised build only.
#include "nodes/BranchNode/BranchDroop.h"
#include "nodes/core/FrameVertex.h"
#include "oxacommon/ProcessDefaults.h"

#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
constexpr int c_nPoints = 200;
constexpr float c_fLength = 40.0f;
constexpr int c_nIterations = 50;

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A spine that coils back over itself, so that the self-collision sweep has work to do.
std::vector<SFrameVertex> MakeSpine()
{
    std::vector<SFrameVertex> vecSpine(c_nPoints);
    for (int i = 0; i < c_nPoints; ++i)
    {
        const float a = float(i) / float(c_nPoints - 1) * 4.0f * float(M_PI);
        vecSpine[size_t(i)].m_vecPosition = OxaVec3(3.0f * std::cos(a), 3.0f * std::sin(a), 10.0f + 0.02f * float(i));
    }
    return vecSpine;
}

void RunOnce(int nThreads)
{
    omp_set_num_threads(nThreads);
    std::vector<SFrameVertex> vecSpine = MakeSpine();
    CDroopSimulation sim;
    sim.m_bParallel = nThreads > 1;
    sim.m_bSelfCollide = true;
    sim.m_nResolveSteps = 10;
    sim.m_fStiffness = 0.3f;
    sim.m_vecParticles.resize(vecSpine.size());
    for (size_t i = 0; i < vecSpine.size(); ++i)
    {
        SDroopParticle& sParticle = sim.m_vecParticles[i];
        sParticle.m_vecPosition = sParticle.m_vecPrevious = sParticle.m_vecSmoothed = vecSpine[i].m_vecPosition;
        sParticle.m_fRadius = 0.4f * (1.0f - float(i) / float(vecSpine.size()));
        sParticle.m_fWeight = 1.0f;
        sParticle.m_fFriction = 0.5625f;
        sParticle.m_fStiffness = 0.3f;
    }
    sim.m_vecParticles.front().m_bPinned = true;
    sim.m_nPins = 1;

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    sim.BuildLinks();
    sim.BuildSpheres(c_fLength, [](float u) { return 0.4f * (1.0f - u); }, 0.0f);
    sim.ComputeGravityStep(0.2f);
    for (int k = 0; k < c_nIterations; ++k)
        sim.Iterate(vecSpine);
    CDroopSimulation::RebuildFrames(vecSpine);
    const double cpuSeconds = ThreadSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("droop %d points, %zu samples, %d iterations x %d passes, %2d threads: wall %8.4f s  cpu %8.4f s  "
                "tip z %.4f\n",
                c_nPoints, sim.m_vecSpheres.size(), c_nIterations, sim.m_nResolveSteps, nThreads, seconds, cpuSeconds,
                double(vecSpine.back().m_vecPosition.z));
}
} // namespace

int main(int argc, char** argv)
{
    ApplyProcessDefaults(argc, argv);
    RunOnce(1);
    RunOnce(omp_get_num_procs());
    return 0;
}
