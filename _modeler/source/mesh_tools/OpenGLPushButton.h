#pragma once
// COpenGLPushButton: the texture button of a material pane's map row. Its face is a COpenGLPreview of the map it
// stands for; it takes image files dropped on it (and on its face) and reports them with FileDropped, and the owner
// decides what a dropped file does. While disabled it shows no picture of the map.
#include <QPushButton>
#include <QString>

class COpenGLPreview;

class COpenGLPushButton : public QPushButton
{
        Q_OBJECT

    public:
        explicit COpenGLPushButton(QWidget* pParent = nullptr);

        // The material (a CAssets::SMaterial, not owned; null for none) and the index of its map that the button
        // shows. A disabled button hides its face and changes nothing else; an enabled one shows the map, tinted
        // by the map's own colour and zoomed to fill the face.
        void SetMaterial(const void* pMaterial, int nMapIndex);
        const void* GetMaterial() const { return m_pMaterial; }
        int GetMapIndex() const { return m_nMapIndex; }
        // Whether the face shows a map (the preview is shown and names a material).
        bool IsPreviewShown() const;
        COpenGLPreview* GetPreview() const { return m_pPreview; }
        // Whether a dragged local file may be dropped here: its extension (after the last '.', any case) names one
        // of the image formats the maps load from.
        static bool IsImageFile(const QString& strLocalPath);

        COpenGLPreview* m_pPreview = nullptr; // the face, owned as a child
        bool m_bAcceptFiles = false;          // the owner takes dropped image files

    signals:
        void FileDropped(QString strFilename);

    protected:
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        void dropEvent(QDropEvent* pEvent) override;

    private:
        const void* m_pMaterial = nullptr;
        int m_nMapIndex = 0;
};
