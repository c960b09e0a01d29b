#include "mesh_tools/UVMeshWidget.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

CUVMeshWidget::CUVMeshWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName("m_pwPreview");
    setMinimumSize(10, 10);
    setToolTip(QString());
}

QPointF CUVMeshWidget::ToWidget(const QPointF& ptTexture) const
{
    const double dSide = std::max(1, std::min(width(), height()) - 20) * static_cast<double>(m_fZoom);
    const QPointF ptOrigin((width() - dSide) / 2.0, (height() + dSide) / 2.0);
    // Texture space has v upwards; the widget has y downwards.
    return ptOrigin + m_ptPan + QPointF(ptTexture.x() * dSide, -ptTexture.y() * dSide);
}

void CUVMeshWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF map({ToWidget({0, 0}), ToWidget({1, 0}), ToWidget({1, 1}), ToWidget({0, 1})});
    painter.setPen(QPen(QColor(110, 110, 110), 1.0));
    painter.setBrush(m_bShowOpacity ? QColor(200, 200, 200) : QColor(80, 96, 72));
    painter.drawPolygon(map);

    painter.setBrush(Qt::NoBrush);
    if (m_pMaterial != nullptr && m_nHighlightArea >= 0)
    {
        painter.setPen(QPen(QColor(150, 150, 150), 1.0, Qt::DashLine));
        for (const SUVArea& sArea : m_pMaterial->UVAreas)
            painter.drawPolygon(QPolygonF({ToWidget({sArea.Corner0X, sArea.Corner0Y}),
                                           ToWidget({sArea.Corner1X, sArea.Corner1Y}),
                                           ToWidget({sArea.Corner2X, sArea.Corner2Y}),
                                           ToWidget({sArea.Corner3X, sArea.Corner3Y})}));
    }
    QPolygonF area;
    for (const QPointF& ptCorner : m_aCorners)
        area << ToWidget(ptCorner);
    painter.setPen(QPen(QColor(255, 200, 40), 2.0));
    painter.drawPolygon(area);
    painter.setBrush(QColor(255, 200, 40));
    for (size_t i = 0; i < m_aCorners.size(); ++i)
        painter.drawEllipse(area[static_cast<int>(i)], i == 0 ? 5.0 : 3.5, i == 0 ? 5.0 : 3.5);
}
