#pragma once
// COpenGLPushButton: the texture button of a material pane's map row. It names the material and the map it stands
// for, takes image files dropped on it (and on the widgets inside it) and reports them with FileDropped; the
// owner decides what a dropped file does. While disabled it shows no picture of the map.
#include <QPushButton>
#include <QString>

class COpenGLPushButton : public QPushButton
{
        Q_OBJECT

    public:
        explicit COpenGLPushButton(QWidget* pParent = nullptr);

        // The material (a CAssets::SMaterial, not owned; null for none) and the index of its map that the button
        // shows; the picture is hidden while the button is disabled.
        void SetMaterial(const void* pMaterial, int nMapIndex);
        const void* GetMaterial() const { return m_pMaterial; }
        int GetMapIndex() const { return m_nMapIndex; }
        // Whether the picture of the map is shown (a material and an enabled button).
        bool IsPreviewShown() const { return m_pMaterial != nullptr && isEnabled(); }
        // Whether a dragged local file may be dropped here: a file with one of the image extensions.
        static bool IsImageFile(const QString& strLocalPath);

    signals:
        void FileDropped(QString strFile);

    protected:
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        void dropEvent(QDropEvent* pEvent) override;
        void changeEvent(QEvent* pEvent) override;

    private:
        const void* m_pMaterial = nullptr;
        int m_nMapIndex = 0;
};
