#include <GL/glew.h>

#include "mesh_tools/OpenGLPushButton.h"

#include "mesh_tools/OpenGLPreview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

COpenGLPushButton::COpenGLPushButton(QWidget* pParent) : QPushButton(pParent)
{
    setObjectName("OpenGLPushButton");
    setAcceptDrops(true);
    setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pPreview = new COpenGLPreview(this);
    // The face only shows: clicks and drops belong to the button around it.
    m_pPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pPreview->setFocusPolicy(Qt::NoFocus);
    m_pPreview->hide();
    m_pPreview->installEventFilter(this);
    pLayout->addWidget(m_pPreview);
}

void COpenGLPushButton::SetMaterial(const void* pMaterial, int nMapIndex)
{
    m_pMaterial = pMaterial;
    m_nMapIndex = nMapIndex;
    if (!isEnabled())
    {
        m_pPreview->hide();
        return;
    }
    m_pPreview->show();
    m_pPreview->SetMaterialMap(pMaterial, nMapIndex, true, true);
    m_pPreview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool COpenGLPushButton::IsPreviewShown() const
{
    return m_pMaterial != nullptr && !m_pPreview->isHidden();
}

bool COpenGLPushButton::IsImageFile(const QString& strLocalPath)
{
    static const char* const s_aszExtensions[] = {"bmp", "gif", "jpg", "jpeg", "png", "tga", "tif", "tiff"};
    const int nDot = strLocalPath.lastIndexOf('.');
    if (nDot < 0)
        return false;
    const QString strSuffix = strLocalPath.mid(nDot + 1).toLower();
    for (const char* szExtension : s_aszExtensions)
        if (strSuffix == QLatin1String(szExtension))
            return true;
    return false;
}

namespace
{
// The local file of the data's first URL; empty when it carries none.
QString FirstLocalFile(const QMimeData* pData)
{
    if (pData == nullptr || pData->urls().isEmpty())
        return {};
    return pData->urls().first().toLocalFile();
}
} // namespace

bool COpenGLPushButton::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Installed on the face only.
    switch (pEvent->type())
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // The face neither turns nor zooms: the event goes on to the button.
        pEvent->ignore();
        return true;
    default:
        // Drags need nothing here: the face takes no drops, so Qt offers them to the button around it.
        break;
    }
    return QPushButton::eventFilter(pWatched, pEvent);
}

void COpenGLPushButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (m_bAcceptFiles && IsImageFile(FirstLocalFile(pEvent->mimeData())))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void COpenGLPushButton::dropEvent(QDropEvent* pEvent)
{
    const QString strFile = FirstLocalFile(pEvent->mimeData());
    if (!m_bAcceptFiles || strFile.isEmpty())
    {
        pEvent->ignore();
        return;
    }
    emit FileDropped(strFile);
    pEvent->acceptProposedAction();
}
