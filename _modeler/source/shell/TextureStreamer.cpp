#include "shell/TextureStreamer.h"

#include <algorithm>
#include <utility>

namespace
{
bool TextureStreamerHasWork(const STextureRequest& request)
{
    return !request.ColorPart.TexFilename.empty() || request.ColorPart.Generate.Type != 0 ||
           !request.AlphaPart.TexFilename.empty() || request.AlphaPart.Generate.Type != 0;
}
} // namespace

CTextureStreamer::CTextureStreamer() = default;

CTextureStreamer::~CTextureStreamer()
{
    m_bStop = true;
    wait();
}

void CTextureStreamer::Load(STextureRequest& request, bool bImmediate)
{
    if (bImmediate)
        ActualLoad(request);
    else if (TextureStreamerHasWork(request))
    {
        // The queued copy gets pixels of its own; the caller keeps its placeholder.
        STextureRequest copy = request;
        copy.Pixels.clear();
        bool bStart = false;
        {
            QMutexLocker lock(&m_mutexRequests);
            m_dequeRequests.push_back(std::move(copy));
            bStart = !m_bWorking;
            m_bWorking = true;
        }
        if (bStart)
        {
            // A run that has just found its queue empty may still be returning.
            wait();
            start();
        }
    }
    else
        request.Pixels.clear();
    if (request.Pixels.empty())
        FillSolidPixels(request, GetPlaceholderColor(request.TextureIndex));
}

float StreamingProgress(size_t nQueued)
{
    const float n = static_cast<float>(nQueued);
    return std::clamp(1.0f - 2.0f * n / (n + 100.0f), 0.0f, 1.0f);
}

bool CTextureStreamer::GetProgress(float* pfProgress)
{
    QMutexLocker lock(&m_mutexRequests);
    if (pfProgress != nullptr)
        *pfProgress = StreamingProgress(m_dequeRequests.size());
    return isRunning();
}

bool CTextureStreamer::FetchResult(STextureRequest& request)
{
    QMutexLocker lock(&m_mutexResults);
    if (m_dequeResults.empty())
        return false;
    request = std::move(m_dequeResults.front());
    m_dequeResults.pop_front();
    return true;
}

void CTextureStreamer::run()
{
    while (!m_bStop)
    {
        STextureRequest request;
        {
            QMutexLocker lock(&m_mutexRequests);
            if (m_dequeRequests.empty())
            {
                m_bWorking = false;
                break;
            }
            request = std::move(m_dequeRequests.front());
            m_dequeRequests.pop_front();
        }
        ActualLoad(request);
        {
            QMutexLocker lock(&m_mutexResults);
            m_dequeResults.push_back(std::move(request));
        }
        QThread::usleep(10);
    }
    if (!m_bStop)
        emit TexturesFinishedStreaming();
}
