#include "widgets/IconLoader.h"

#include "document/ModelFileInfo.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

CIconLoader::CIconLoader(QObject* pParent) : QThread(pParent)
{
}

CIconLoader::~CIconLoader()
{
    Stop();
}

bool CIconLoader::IsModelFile(const QString& strPath)
{
    return QFileInfo(strPath).suffix().compare(QStringLiteral("gvm"), Qt::CaseInsensitive) == 0;
}

SIconResult CIconLoader::LoadIcon(const QString& strPath, int nIconSize)
{
    SIconResult result;
    result.m_strPath = strPath;
    if (IsModelFile(strPath))
    {
        result.m_bModelFile = true;
        result.m_mapInfo = ReadModelFileInfo(strPath.toStdString());
        return result;
    }
    QImageReader reader(strPath);
    if (!reader.canRead())
        return result;
    const QSize size = reader.size();
    const int nSide = std::max(1, nIconSize);
    // Scaled while decoding where the format allows it, so a large photograph never sits in memory whole.
    if (size.isValid() && (size.width() > nSide || size.height() > nSide))
        reader.setScaledSize(size.scaled(nSide, nSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return result;
    if (image.width() > nSide || image.height() > nSide)
        image = image.scaled(nSide, nSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.m_image = std::move(image);
    return result;
}

void CIconLoader::Request(const QString& strPath, int nIconSize)
{
    QMutexLocker lock(&m_mutex);
    m_queRequests.push_back({strPath, nIconSize});
    if (m_bRunning)
        return;
    // A thread that has cleared its mark is about to return: let it, then start afresh.
    lock.unlock();
    wait();
    lock.relock();
    m_bRunning = true;
    m_bStop = false;
    start(QThread::LowPriority);
}

void CIconLoader::Stop()
{
    m_bStop = true;
    while (!wait(10))
    {
    }
    QMutexLocker lock(&m_mutex);
    m_queRequests.clear();
    m_vecResults.clear();
    m_bRunning = false;
}

std::vector<SIconResult> CIconLoader::TakeResults()
{
    QMutexLocker lock(&m_mutex);
    std::vector<SIconResult> vecResults;
    vecResults.swap(m_vecResults);
    return vecResults;
}

bool CIconLoader::IsBusy()
{
    QMutexLocker lock(&m_mutex);
    return m_bRunning || !m_vecResults.empty();
}

void CIconLoader::run()
{
    for (;;)
    {
        SRequest request;
        {
            QMutexLocker lock(&m_mutex);
            if (m_bStop || m_queRequests.empty())
            {
                m_bRunning = false;
                return;
            }
            request = m_queRequests.front();
            m_queRequests.pop_front();
        }
        SIconResult result = LoadIcon(request.m_strPath, request.m_nIconSize);
        QMutexLocker lock(&m_mutex);
        if (!m_bStop)
            m_vecResults.push_back(std::move(result));
    }
}
