#pragma once
// CSVGIconEngine: the icon engine behind every tinted icon of the interface. An icon is the base name of an
// SVG file in the application's icon folder, drawn in one tint (grey when disabled), so one monochrome
// drawing serves in any colour.
#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QString>

// The tint of icons made without one: "#f2f2f2" when the application's buttons are dark, otherwise the buttons'
// text colour.
QColor DefaultIconTint();

class CSVGIconEngine : public QIconEngine
{
    public:
        // A transparent colour stands for the default tint (DefaultIconTint), taken when the icon is drawn, so
        // that it follows the application's palette. The icon is read from the folder of that name under
        // app_data ("svg" unless named).
        explicit CSVGIconEngine(const QString& strIconName, const QColor& color = Qt::transparent,
                                const QString& strFolder = QStringLiteral("svg"));
        ~CSVGIconEngine() override;

        void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode eMode, QIcon::State eState) override;
        QPixmap pixmap(const QSize& size, QIcon::Mode eMode, QIcon::State eState) override;
        QIconEngine* clone() const override;
        // The icon name, so that QIcon::name tells which icon a button shows.
        QString iconName() override { return m_strIconName; }

        const QString& GetIconName() const { return m_strIconName; }
        // The tint of the enabled icon.
        QColor GetColor() const { return m_color == QColor(Qt::transparent) ? DefaultIconTint() : m_color; }

    private:
        QString m_strIconName;
        QColor m_color;
        QString m_strFolder;
};

// A QIcon owning a new engine for the named icon and tint, read from the named folder under app_data.
QIcon MakeSvgIcon(const QString& strIconName, const QColor& color = Qt::transparent,
                  const QString& strFolder = QStringLiteral("svg"));
