#pragma once
// CColorButton: a push button painted as a swatch of the colour it holds. Owners read and set the colour (setting
// repaints). Colour data dropped on it or pasted with the paste key emits pasteColor; other data is refused.
#include <QColor>
#include <QPushButton>

class QMimeData;

class CColorButton : public QPushButton
{
        Q_OBJECT

    public:
        CColorButton(const QColor& color, QWidget* pParent = nullptr);

        const QColor& GetColor() const { return m_color; }
        void SetColor(const QColor& color);

    signals:
        void pasteColor(QColor color);

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        void dragMoveEvent(QDragMoveEvent* pEvent) override;
        void dropEvent(QDropEvent* pEvent) override;

    private:
        // Emits pasteColor with the data's colour; false when the data holds no valid colour.
        bool TakeColor(const QMimeData* pData);

        QColor m_color;
};
