#include "widgets/SvgIconEngine.h"

#include "oxacommon/OxaSysApp.h"
#include "widgets/InterfaceCaches.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace
{
const QColor c_colorDefaultTint(0xf2, 0xf2, 0xf2);
const QColor c_colorDisabledTint(0x7b, 0x7b, 0x7b);
} // namespace

QColor DefaultIconTint()
{
    // The light grey is drawn for a dark look; on light buttons it would all but vanish, so there the icons take
    // the buttons' own text colour.
    const QPalette palette = QGuiApplication::palette();
    if (palette.color(QPalette::Button).lightness() < 128)
        return c_colorDefaultTint;
    return palette.color(QPalette::ButtonText);
}

CSVGIconEngine::CSVGIconEngine(const QString& strIconName, const QColor& color, const QString& strFolder)
    : m_strIconName(strIconName), m_color(color), m_strFolder(strFolder)
{
}

CSVGIconEngine::~CSVGIconEngine() = default;

void CSVGIconEngine::paint(QPainter* pPainter, const QRect& rect, QIcon::Mode eMode, QIcon::State)
{
    const QColor tint = eMode == QIcon::Disabled ? c_colorDisabledTint : GetColor();
    QSvgRenderer* pRenderer =
        GetSvgIconRenderer(QString::fromStdString(g_pSysApp->GetApplicationDir()), m_strIconName, m_strFolder);
    pRenderer->render(pPainter, QRectF(rect));
    // Every drawn pixel takes the tint and keeps its coverage; the mode stays set on this painter.
    pPainter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    pPainter->fillRect(rect, tint);
}

QPixmap CSVGIconEngine::pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(0, 0, size.width(), size.height()), eMode, eState);
    painter.end();
    return pixmap;
}

QIconEngine* CSVGIconEngine::clone() const
{
    return new CSVGIconEngine(m_strIconName, m_color, m_strFolder);
}

QIcon MakeSvgIcon(const QString& strIconName, const QColor& color, const QString& strFolder)
{
    return QIcon(new CSVGIconEngine(strIconName, color, strFolder));
}
