#pragma once
// CSketch: the drawing surface of the new-from-sketch dialog. The user draws a tree as pencil strokes over a
// paper texture and an optional half-transparent reference image; every stroke starts on one that exists (the
// ground line, a trunk, a branch). The stroke logic lives in CSketchStrokes; this widget feeds it the mouse
// and draws it.
// GLEW before any header that may bring gl.h in (QOpenGLWidget): the files that include this one share unity
// batches with GL code.
#include <GL/glew.h>
#include "oxacommon/OxaTexture.h"
#include "sketch/SketchStrokes.h"

#include <QOpenGLWidget>
#include <string>

class CTreeModel;
class CTreeWindow;

class CSketch : public QOpenGLWidget
{
        Q_OBJECT

    public:
        explicit CSketch(QWidget* pParent = nullptr);
        ~CSketch() override;

        // Builds the drawn tree into the model (forces, one generator per level).
        void MakeGenerators();
        // Loads the reference image; true on success (the texture then shows the file). A failure leaves the
        // image that was there.
        bool LoadBackground(const std::string& strPath);
        bool HasBackground() const { return m_cBackground.GetTextureId() != 0 || !m_strPendingBackground.empty(); }
        int GetBackgroundImageWidth() const { return m_nBackgroundImageWidth; }
        int GetBackgroundImageHeight() const { return m_nBackgroundImageHeight; }

        CSketchStrokes m_cStrokes;
        OxaTexture m_cPaper;
        CTreeModel* m_pModel = nullptr;
        CTreeWindow* m_pTreeWindow = nullptr;
        OxaTexture m_cBackground;
        float m_fBackgroundWidth = 0.0f;
        float m_fBackgroundHeight = 0.0f;
        float m_fBackgroundX = 0.0f;
        float m_fBackgroundY = 0.0f;
        float m_fBackgroundScale = 1.0f;
        std::string m_strBackgroundPath;
        // The folder of the paper and the two generator templates.
        std::string m_strDataFolder;

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;
        void initializeGL() override;
        void resizeGL(int w, int h) override;
        void paintGL() override;

    private:
        void DrawStroke(const SSketchStroke& stroke);

        // An image chosen before the canvas had a GL context: its texture is made at initializeGL.
        std::string m_strPendingBackground;
        int m_nBackgroundImageWidth = 0;
        int m_nBackgroundImageHeight = 0;
};
