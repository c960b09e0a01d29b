#pragma once
// CDriveScanner: the file browser's folder scan on a thread of its own. One scan per request: the folder's
// subfolders and files, or (recursive) every file of the folder and of all folders below it. Hidden entries and
// files whose name begins with "Thumb_" are left out, files must pass the name filter, and no symbolic link to a
// folder is followed (a link to a folder above would never let a recursive scan end). Found entries wait in a
// result queue under a mutex until the owner takes them on its own thread; the thread ends when the scan is done.
#include "widgets/DirectoryListing.h"

#include <QMutex>
#include <QThread>
#include <atomic>

class CDriveScanner : public QThread
{
    public:
        explicit CDriveScanner(QObject* pParent = nullptr);
        // Stops and waits for a running scan.
        ~CDriveScanner() override;

        // Stops a running scan and waits for it (10 ms steps), drops every result not yet taken, then scans the
        // folder.
        void Scan(const QString& strFolder, const QString& strNameFilter, bool bRecursive);
        // Asks a running scan to end after the entry it is at and waits for it; results not taken are dropped.
        void Stop();
        // The entries found since the last call, in the order they were found.
        std::vector<SDirectoryEntry> TakeResults();
        // Whether a scan is under way or has results waiting.
        bool IsBusy();

    protected:
        void run() override;

    private:
        void Publish(std::vector<SDirectoryEntry>& vecBatch);

        QMutex m_mutex; // guards the request and the results
        QString m_strFolder;
        std::vector<QRegularExpression> m_vecFilter;
        bool m_bRecursive = false;
        std::vector<SDirectoryEntry> m_vecResults;
        std::atomic<bool> m_bStop{false};
};
