#include "mesh_tools/OpenGLPushButton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

COpenGLPushButton::COpenGLPushButton(QWidget* pParent) : QPushButton(pParent)
{
    setAcceptDrops(true);
}

void COpenGLPushButton::SetMaterial(const void* pMaterial, int nMapIndex)
{
    m_pMaterial = pMaterial;
    m_nMapIndex = nMapIndex;
    update();
}

bool COpenGLPushButton::IsImageFile(const QString& strLocalPath)
{
    static const char* const s_aszExtensions[] = {"bmp",  "dds", "exr", "gif", "hdr", "jpg",
                                                  "jpeg", "png", "tga", "tif", "tiff"};
    const QString strSuffix = QFileInfo(strLocalPath).suffix().toLower();
    for (const char* szExtension : s_aszExtensions)
        if (strSuffix == QLatin1String(szExtension))
            return true;
    return false;
}

namespace
{
// The first local image file the data carries; empty when it carries none.
QString FirstImageFile(const QMimeData* pData)
{
    if (pData == nullptr || !pData->hasUrls())
        return {};
    for (const QUrl& url : pData->urls())
    {
        const QString strFile = url.toLocalFile();
        if (!strFile.isEmpty() && COpenGLPushButton::IsImageFile(strFile))
            return strFile;
    }
    return {};
}
} // namespace

bool COpenGLPushButton::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The widgets inside the button (its picture) pass their drops on, so that the whole button is one target.
    if (pEvent->type() == QEvent::DragEnter)
    {
        dragEnterEvent(static_cast<QDragEnterEvent*>(pEvent));
        return true;
    }
    if (pEvent->type() == QEvent::Drop)
    {
        dropEvent(static_cast<QDropEvent*>(pEvent));
        return true;
    }
    return QPushButton::eventFilter(pWatched, pEvent);
}

void COpenGLPushButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (isEnabled() && !FirstImageFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void COpenGLPushButton::dropEvent(QDropEvent* pEvent)
{
    const QString strFile = FirstImageFile(pEvent->mimeData());
    if (strFile.isEmpty())
    {
        pEvent->ignore();
        return;
    }
    pEvent->acceptProposedAction();
    emit FileDropped(strFile);
}

void COpenGLPushButton::changeEvent(QEvent* pEvent)
{
    QPushButton::changeEvent(pEvent);
    if (pEvent->type() == QEvent::EnabledChange)
        update();
}
