// Batch drawing on several threads: each thread has a context of its own, current there, that sees the objects of
// the batch context; without a current batch context nothing runs.
#include <GL/glew.h>

#include "shell/BatchGlContext.h"
#include "shell/SharedGlWorkers.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#undef EGL_NO_X11

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(SharedGlWorkers, EveryWorkRunsOnceOnItsOwnContextThatSeesTheBatchObjects)
{
    CBatchGlContext batch;
    // The workers' contexts share with the batch context, so it must be current first; a machine
    // without EGL skips the test.
    if (!batch.MakeCurrent())
        GTEST_SKIP() << "no EGL context on this machine";
    GLuint uiBuffer = 0;
    glGenBuffers(1, &uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
    const float afData[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(afData), afData, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The upload has to be complete before another context reads the buffer.
    glFinish();
    const void* pBatch = eglGetCurrentContext();

    std::mutex mutex;
    std::vector<int> vecRuns;
    std::set<const void*> setContexts;
    std::set<std::thread::id> setThreads;
    std::vector<float> vecSeen;
    const bool bRan = RunOnSharedEglContexts(3, [&](int k) {
        // Buffer bindings belong to a context, so each worker binds the shared buffer itself.
        glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
        float afRead[4] = {};
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(afRead), afRead);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Taken after the GL calls, the lock guards the four containers and keeps each worker's
        // four values together in vecSeen.
        std::lock_guard<std::mutex> lock(mutex);
        vecRuns.push_back(k);
        setContexts.insert(eglGetCurrentContext());
        setThreads.insert(std::this_thread::get_id());
        vecSeen.insert(vecSeen.end(), afRead, afRead + 4);
    });
    EXPECT_TRUE(bRan);
    // The workers may finish in any order.
    std::sort(vecRuns.begin(), vecRuns.end());
    EXPECT_EQ(vecRuns, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(setContexts.size(), 3u);
    EXPECT_EQ(setContexts.count(pBatch), 0u);
    EXPECT_EQ(setContexts.count(nullptr), 0u);
    EXPECT_EQ(setThreads.size(), 3u);
    // The calling thread runs no work itself.
    EXPECT_EQ(setThreads.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(vecSeen, (std::vector<float>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    // The calling thread keeps its context.
    EXPECT_EQ(eglGetCurrentContext(), pBatch);
    EXPECT_TRUE(batch.IsCurrent());
    glDeleteBuffers(1, &uiBuffer);

    // With no batch context current the call must return false and start nothing.
    batch.DoneCurrent();
    int nCalls = 0;
    EXPECT_FALSE(RunOnSharedEglContexts(2, [&](int) { ++nCalls; }));
    EXPECT_TRUE(batch.MakeCurrent());
    // The context is current again, so here the refusal comes from the count of 0.
    EXPECT_FALSE(RunOnSharedEglContexts(0, [&](int) { ++nCalls; }));
    EXPECT_EQ(nCalls, 0);
}
