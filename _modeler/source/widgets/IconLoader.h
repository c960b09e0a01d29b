#pragma once
// CIconLoader: the file browser's thumbnails on a thread of its own. Per requested file it makes a QImage (never
// a QPixmap: pixmaps belong to the GUI thread): an image file scaled to fit the icon size, nothing for other
// files (the browser draws its generic icon); for model files it also reads the tree information. Requests and
// results wait in queues under a mutex; the owner takes results on its own thread. The thread runs while
// requests wait and ends when the queue is empty, so no thread idles.
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct SIconResult
{
        QString m_strPath;
        QImage m_image; // null: the file gets the generic icon
        bool m_bModelFile = false;
        std::map<std::string, std::string> m_mapInfo; // model files only; empty when unreadable
};

class CIconLoader : public QThread
{
    public:
        explicit CIconLoader(QObject* pParent = nullptr);
        // Stops and waits for the thread.
        ~CIconLoader() override;

        // Queues a file; images are scaled to fit a square of nIconSize pixels.
        void Request(const QString& strPath, int nIconSize);
        // Ends the thread after the file it is at and waits for it (10 ms steps); drops every request and result.
        void Stop();
        std::vector<SIconResult> TakeResults();
        bool IsBusy();

        // The result for one file, on the calling thread: what the thread does per request.
        static SIconResult LoadIcon(const QString& strPath, int nIconSize);
        static bool IsModelFile(const QString& strPath);

    protected:
        void run() override;

    private:
        struct SRequest
        {
                QString m_strPath;
                int m_nIconSize = 32;
        };

        QMutex m_mutex; // guards the queues and the running mark
        std::deque<SRequest> m_queRequests;
        std::vector<SIconResult> m_vecResults;
        bool m_bRunning = false; // set while run() takes requests; cleared by run() under the mutex before it ends
        std::atomic<bool> m_bStop{false};
};
