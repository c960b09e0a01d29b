#include "widgets/DriveScanner.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace
{
// Entries are handed over in batches, so the owner's lock is taken rarely even for large folders.
constexpr size_t c_nScanBatchSize = 64;

SDirectoryEntry MakeScannedEntry(const QFileInfo& info)
{
    SDirectoryEntry entry;
    entry.m_strPath = info.absoluteFilePath();
    entry.m_strName = info.fileName();
    entry.m_bFolder = info.isDir();
    entry.m_nSize = entry.m_bFolder ? 0 : info.size();
    entry.m_dateModified = info.lastModified();
    return entry;
}
} // namespace

CDriveScanner::CDriveScanner(QObject* pParent) : QThread(pParent)
{
}

CDriveScanner::~CDriveScanner()
{
    Stop();
}

void CDriveScanner::Scan(const QString& strFolder, const QString& strNameFilter, bool bRecursive)
{
    Stop();
    {
        QMutexLocker lock(&m_mutex);
        m_strFolder = strFolder;
        m_vecFilter = CompileNameFilter(strNameFilter);
        m_bRecursive = bRecursive;
        m_vecResults.clear();
    }
    m_bStop = false;
    start();
}

void CDriveScanner::Stop()
{
    m_bStop = true;
    while (!wait(10))
    {
    }
    QMutexLocker lock(&m_mutex);
    m_vecResults.clear();
}

std::vector<SDirectoryEntry> CDriveScanner::TakeResults()
{
    QMutexLocker lock(&m_mutex);
    std::vector<SDirectoryEntry> vecResults;
    vecResults.swap(m_vecResults);
    return vecResults;
}

bool CDriveScanner::IsBusy()
{
    QMutexLocker lock(&m_mutex);
    return isRunning() || !m_vecResults.empty();
}

void CDriveScanner::Publish(std::vector<SDirectoryEntry>& vecBatch)
{
    QMutexLocker lock(&m_mutex);
    if (!m_bStop)
        for (SDirectoryEntry& entry : vecBatch)
            m_vecResults.push_back(std::move(entry));
    vecBatch.clear();
}

void CDriveScanner::run()
{
    QString strFolder;
    std::vector<QRegularExpression> vecFilter;
    bool bRecursive = false;
    {
        QMutexLocker lock(&m_mutex);
        strFolder = m_strFolder;
        vecFilter = m_vecFilter;
        bRecursive = m_bRecursive;
    }

    // Hidden entries are not asked for; "." and ".." never.
    const QDir::Filters filters = QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot;
    std::vector<QString> vecFolders{strFolder};
    std::vector<SDirectoryEntry> vecBatch;
    while (!vecFolders.empty() && !m_bStop)
    {
        const QString strCurrent = vecFolders.back();
        vecFolders.pop_back();
        const QFileInfoList aInfos = QDir(strCurrent).entryInfoList(filters, QDir::Name);
        for (const QFileInfo& info : aInfos)
        {
            if (m_bStop)
                break;
            if (info.isHidden())
                continue;
            if (info.isDir())
            {
                if (!bRecursive)
                    vecBatch.push_back(MakeScannedEntry(info));
                else if (!info.isSymLink())
                    vecFolders.push_back(info.absoluteFilePath());
            }
            else if (!info.fileName().startsWith(QStringLiteral("Thumb_")) &&
                     NameFilterAccepts(vecFilter, info.fileName()))
            {
                vecBatch.push_back(MakeScannedEntry(info));
            }
            if (vecBatch.size() >= c_nScanBatchSize)
                Publish(vecBatch);
        }
    }
    Publish(vecBatch);
}
