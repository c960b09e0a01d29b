#pragma once
// CTextureStreamer: the background texture loader of one tree window. Requests that are not needed at once are
// copied into a request queue and loaded one at a time on the streamer's own thread; finished requests wait in a
// result queue until the model's per-frame update takes them. Each queue has its own mutex, so loading never
// holds up the GUI thread's hand-overs.
#include "render/TextureRequest.h"
#include "render/TextureStreamerAPI.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <deque>

// The progress shown while nQueued requests wait: 1 - 2n / (n + 100), limited to [0, 1].
float StreamingProgress(size_t nQueued);

class CTextureStreamer : public QThread, public CTextureStreamerAPI
{
        Q_OBJECT

    public:
        CTextureStreamer();
        // Stops the thread after the request it is loading and waits for it; queued requests are dropped.
        ~CTextureStreamer() override;
        CTextureStreamer(const CTextureStreamer&) = delete;
        CTextureStreamer& operator=(const CTextureStreamer&) = delete;

        // Immediate: loads on the calling thread. Otherwise queues a copy when either part has a file or a
        // generated picture to load and starts the thread when it is idle; a request with nothing to load loses
        // the pixels it was given. A request left without pixels gets the 16 x 16 placeholder of its texture.
        void Load(STextureRequest& request, bool bImmediate) override;
        bool FetchResult(STextureRequest& request) override;
        // The streaming progress of the requests queued now (StreamingProgress) into *pfProgress; answers whether
        // the thread is running.
        bool GetProgress(float* pfProgress);

    signals:
        // The request queue ran empty; the finished requests wait for FetchResult.
        void TexturesFinishedStreaming();

    protected:
        void run() override;

    private:
        QMutex m_mutexRequests;
        std::deque<STextureRequest> m_dequeRequests;
        bool m_bWorking = false; // the thread is taking requests; guarded by m_mutexRequests
        QMutex m_mutexResults;
        std::deque<STextureRequest> m_dequeResults;
        std::atomic<bool> m_bStop{false};
};
