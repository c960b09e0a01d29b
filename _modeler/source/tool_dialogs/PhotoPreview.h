#pragma once
// CPhotoPreview: the photo dialog's preview, one 8-bit picture (24-bit RGB, rows from the top) drawn at its natural
// size centred on black. A press on it reports where it hit the picture as fractions, rows counted from the
// bottom as in the depth image, so that the dialog can focus there.
#include <FreeImage.h>
#include <QWidget>

class CPhotoPreview : public QWidget
{
        Q_OBJECT

    public:
        explicit CPhotoPreview(QWidget* pParent = nullptr);
        ~CPhotoPreview() override;

        // Takes the picture (null frees the one held) and repaints.
        void SetImage(FIBITMAP* pImage);
        FIBITMAP* GetImage() const { return m_pImage; }
        // The picture's top-left corner in the widget.
        QPoint ImageCorner() const;

    signals:
        void Clicked(float fX, float fY);

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;

    private:
        FIBITMAP* m_pImage = nullptr;
};
