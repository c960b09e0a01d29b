#include "tool_dialogs/PhotoPreview.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

CPhotoPreview::CPhotoPreview(QWidget* pParent) : QWidget(pParent) {}

CPhotoPreview::~CPhotoPreview()
{
    if (m_pImage != nullptr)
        FreeImage_Unload(m_pImage);
}

void CPhotoPreview::SetImage(FIBITMAP* pImage)
{
    if (m_pImage != nullptr && m_pImage != pImage)
        FreeImage_Unload(m_pImage);
    m_pImage = pImage;
    update();
}

QPoint CPhotoPreview::ImageCorner() const
{
    if (m_pImage == nullptr)
        return {};
    const int w = static_cast<int>(FreeImage_GetWidth(m_pImage));
    const int h = static_cast<int>(FreeImage_GetHeight(m_pImage));
    return {std::max(0, width() - w) / 2, std::max(0, height() - h) / 2};
}

void CPhotoPreview::paintEvent(QPaintEvent* /*pEvent*/)
{
    if (m_pImage == nullptr)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image(FreeImage_GetBits(m_pImage), static_cast<int>(FreeImage_GetWidth(m_pImage)),
                       static_cast<int>(FreeImage_GetHeight(m_pImage)), static_cast<int>(FreeImage_GetPitch(m_pImage)),
                       QImage::Format_RGB888);
    painter.drawImage(ImageCorner(), image);
}

void CPhotoPreview::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_pImage == nullptr)
        return;
    const QPoint ptCorner = ImageCorner();
    const float fW = static_cast<float>(FreeImage_GetWidth(m_pImage));
    const float fH = static_cast<float>(FreeImage_GetHeight(m_pImage));
    const float fX = std::clamp((std::round(float(pEvent->position().x())) - float(ptCorner.x())) / fW, 0.0f, 1.0f);
    const float fY = std::clamp((std::round(float(pEvent->position().y())) - float(ptCorner.y())) / fH, 0.0f, 1.0f);
    emit Clicked(fX, 1.0f - fY);
}
