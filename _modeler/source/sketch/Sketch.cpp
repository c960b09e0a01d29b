/*
 * Feeds Qt mouse and wheel events to m_cStrokes and repaints the sketch with fixed-function
 * OpenGL. A paint lays down the paper, the grid, the reference image, the strokes and the snap
 * ring in that order; with the depth test off, the order alone decides what lies on top. The mouse
 * handlers change the stroke tree under m_cGround, DrawStroke walks it, and MakeGenerators hands
 * it to CSketchBuilder. Textures need a GL context, so a reference image chosen before there is
 * one is only measured, and its path waits for initializeGL.
 */
#include <GL/glew.h>

#include "sketch/Sketch.h"

#include "oxacommon/OxaImage.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "sketch/SketchBuilder.h"
#include "tree_window/TreeViewStatics.h"

#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <cmath>

namespace
{
// The size a DDS header gives, without a GL context (the image reader does not read DDS).
bool ReadDdsSize(const std::string& strPath, int& nWidth, int& nHeight)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The magic and the header take 128 bytes together. A shorter file gives a shorter array,
    // which the size test refuses before word() indexes into it.
    const QByteArray header = file.read(128);
    if (header.size() < 128 || !header.startsWith("DDS "))
        return false;
    // Joins four bytes, lowest first: 80 02 00 00 (hex) gives 640. The uint8_t casts keep bytes
    // from 0x80 up from being sign-extended into the higher ones.
    const auto word = [&](int nOffset) {
        return static_cast<int>(static_cast<uint8_t>(header[nOffset]) | static_cast<uint8_t>(header[nOffset + 1]) << 8 |
                                static_cast<uint8_t>(header[nOffset + 2]) << 16 |
                                static_cast<uint8_t>(header[nOffset + 3]) << 24);
    };
    // The DDS header stores the height before the width.
    nHeight = word(12);
    nWidth = word(16);
    return true;
}

bool IsDdsPath(const std::string& strPath)
{
    return QString::fromStdString(strPath).endsWith(".dds", Qt::CaseInsensitive);
}
} // namespace

CSketch::CSketch(QWidget* pParent) : QOpenGLWidget(pParent)
{
    // The format has to be set before the widget creates its context. The cast also gives null
    // when there is no application object, and the default format then stays.
    if (const auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp); pMainWindow != nullptr)
        setFormat(pMainWindow->GetSurfaceFormat());
    // Without tracking, Qt sends moves only while a button is held, and Move would not run while
    // the pointer just hovers.
    setMouseTracking(true);
    if (g_pSysApp != nullptr)
        m_strDataFolder = g_pSysApp->GetApplicationDir() + "/../app_data/sketch";
}

CSketch::~CSketch()
{
    // Deleting a texture needs the context that owns it to be current; a widget that was never
    // initialized has none to make current.
    if (isValid())
        makeCurrent();
    OxaTextureDef::ReleaseTextureId(m_cPaper.GetTextureId());
}

void CSketch::MakeGenerators()
{
    // The builder works on the live strokes, not on a copy, and writes its measurements into them.
    CSketchBuilder(m_cStrokes.m_cGround, m_pModel, m_pTreeWindow, m_strDataFolder).MakeGenerators();
}

bool CSketch::LoadBackground(const std::string& strPath)
{
    bool bLoaded = false;
    int nWidth = 0;
    int nHeight = 0;
    if (isValid())
    {
        // Qt makes the context current by itself only around initializeGL, resizeGL and paintGL,
        // so a load from outside them has to do it.
        makeCurrent();
        bLoaded = m_cBackground.LoadFromFile(strPath);
        nWidth = m_cBackground.GetWidth();
        nHeight = m_cBackground.GetHeight();
        doneCurrent();
        m_strPendingBackground.clear();
    }
    else
    {
        // No context yet (the dialog is being built): the file is read now, its texture made with the context.
        if (IsDdsPath(strPath))
            bLoaded = ReadDdsSize(strPath, nWidth, nHeight);
        // Reached by every other format, and by a .dds file whose header could not be read.
        if (!bLoaded)
        {
            OxaImage image;
            bLoaded = image.LoadFromFile(strPath);
            nWidth = image.GetWidth();
            nHeight = image.GetHeight();
        }
        if (bLoaded)
            m_strPendingBackground = strPath;
    }
    if (bLoaded)
    {
        // Set on success only, so that after a failed load the size still belongs to the image
        // that stays.
        m_nBackgroundImageWidth = nWidth;
        m_nBackgroundImageHeight = nHeight;
    }
    return bLoaded;
}

void CSketch::mousePressEvent(QMouseEvent* pEvent)
{
    const QPointF pos = pEvent->position();
    // Position and height() are both in logical pixels; the device pixel ratio matters only for
    // the viewport in paintGL.
    m_cStrokes.Press(static_cast<float>(pos.x()), static_cast<float>(pos.y()), height(),
                     (pEvent->buttons() & Qt::LeftButton) != 0);
}

void CSketch::mouseReleaseEvent(QMouseEvent*)
{
    m_cStrokes.Release();
    setCursor(Qt::ArrowCursor);
    update();
}

void CSketch::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt's default handler would pass the double click on to mousePressEvent, so this override
    // also keeps a second Press from happening.
    update();
}

void CSketch::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPointF pos = pEvent->position();
    // With tracking on, every hover lands here, so a repaint is asked for only when Move returns
    // true.
    if (m_cStrokes.Move(static_cast<float>(pos.x()), static_cast<float>(pos.y()), height(),
                        (pEvent->buttons() & Qt::LeftButton) != 0, (pEvent->buttons() & Qt::MiddleButton) != 0,
                        g_bReversePanning))
        update();
}

void CSketch::wheelEvent(QWheelEvent* pEvent)
{
    m_cStrokes.Wheel(pEvent->angleDelta().y(), g_bReverseZooming);
    update();
}

void CSketch::initializeGL()
{
    // GLEW looks up the GL entry points and needs a current context for it, which Qt provides
    // here.
    glewInit();
    m_cStrokes.ConfigureGrid();
    if (m_cPaper.GetTextureId() == 0)
        m_cPaper.LoadFromFile(m_strDataFolder + "/paper.dds");
    if (!m_strPendingBackground.empty())
    {
        m_cBackground.LoadFromFile(m_strPendingBackground);
        m_strPendingBackground.clear();
    }
}

void CSketch::resizeGL(int w, int h)
{
    m_cStrokes.Resize(w, h);
}

// A single point is drawn as a dot, two or more as a ribbon with its smoothed courses on top. A
// stroke without points draws nothing itself, but its children are still visited.
void CSketch::DrawStroke(const SSketchStroke& stroke)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    const std::vector<SSketchPoint>& p = stroke.m_vecPoints;
    if (p.size() == 1)
    {
        const OxaVec2 c = p[0].m_vecPosition;
        constexpr int c_nSegments = 32;
        // A point on the circle round c: k = 8 of 32 is a quarter turn and gives (c.x, c.y + r).
        // The loops include k = 32, which repeats the start and closes the outline.
        const auto at = [&](int k, float r) {
            const float a = static_cast<float>(k) * 6.2831855f / c_nSegments;
            return OxaVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
        };
        glBegin(GL_TRIANGLE_FAN);
        glVertex2f(c.x, c.y);
        for (int k = 0; k <= c_nSegments; ++k)
            glVertex2f(at(k, 0.8f).x, at(k, 0.8f).y);
        glEnd();
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= c_nSegments; ++k)
        {
            glVertex2f(at(k, 0.8f).x, at(k, 0.8f).y);
            glVertex2f(at(k, 1.0f).x, at(k, 1.0f).y);
        }
        glEnd();
    }
    else if (p.size() >= 2)
    {
        // Two vertices per point, 0.3 to each side along its normal: a ribbon 0.6 wide where the
        // normals have length one.
        glBegin(GL_QUAD_STRIP);
        for (const SSketchPoint& point : p)
        {
            const OxaVec2 a = point.m_vecPosition - point.m_vecNormal * 0.3f;
            const OxaVec2 b = point.m_vecPosition + point.m_vecNormal * 0.3f;
            glVertex2f(a.x, a.y);
            glVertex2f(b.x, b.y);
        }
        glEnd();
        const auto line = [](const std::vector<OxaVec2>& vecPoints) {
            glBegin(GL_LINE_STRIP);
            for (const OxaVec2& point : vecPoints)
                glVertex2f(point.x, point.y);
            glEnd();
        };
        // The blue and red courses appear only when they have as many points as the stroke itself.
        if (stroke.m_vecHalfSmooth.size() == p.size())
        {
            glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
            line(stroke.m_vecHalfSmooth);
        }
        if (stroke.m_vecSmooth.size() == p.size())
        {
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            line(stroke.m_vecSmooth);
        }
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_vecChildren)
        DrawStroke(*pChild);
}

void CSketch::paintGL()
{
    // The aspect ratio below divides by the height. Leaving before the pushes also keeps the GL
    // stacks balanced.
    if (height() == 0)
        return;
    makeCurrent();
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    // The viewport counts physical pixels: 800 logical ones at a ratio of 1.5 make 1200.
    const qreal dScale = devicePixelRatioF();
    const int nWidth = static_cast<int>(std::lround(width() * dScale));
    const int nHeight = static_cast<int>(std::lround(height() * dScale));
    glViewport(0, 0, nWidth, nHeight);
    glClearColor(212.0f / 255.0f, 208.0f / 255.0f, 190.0f / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The paper fills the view's height, two heights wide, fixed under panning and zooming; plain white
    // without its file.
    const float a = static_cast<float>(width()) / static_cast<float>(height());
    // One unit high and a units wide: a view of 800 by 400 spans x from -1 to 1, just the paper's
    // width. In a wider one the clear colour shows at the sides.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-a / 2.0f, a / 2.0f, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_cPaper.GetTextureId() != 0)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_cPaper.GetTextureId());
    }
    else
        glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    // No projection is loaded after this call, so the image, strokes and snap ring use the
    // matrices in force when it returns.
    m_cStrokes.m_cGrid.GetDef()->Draw2D();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // The alpha factors only add up, so the half-transparent image leaves an opaque target at 1;
    // the colour factors would bring it down to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    if (m_cBackground.GetTextureId() != 0)
    {
        glBindTexture(GL_TEXTURE_2D, m_cBackground.GetTextureId());
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        // GL applies the scale first, about the middle of the image's bottom edge, and then the
        // shift: width 4, scale 2 and X 10 put the right edge at 14.
        glPushMatrix();
        glTranslatef(m_fBackgroundX, m_fBackgroundY, 0.0f);
        glScalef(m_fBackgroundScale, m_fBackgroundScale, m_fBackgroundScale);
        const float W = m_fBackgroundWidth / 2.0f;
        const float H = m_fBackgroundHeight;
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-W, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(W, 0.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(W, H);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-W, H);
        glEnd();
        glPopMatrix();
    }
    DrawStroke(m_cStrokes.m_cGround);
    if (m_cStrokes.m_pSnapStroke != nullptr)
    {
        glLineWidth(2.0f);
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glEnable(GL_LINE_SMOOTH);
        glDisable(GL_TEXTURE_2D);
        const OxaVec2 c = m_cStrokes.m_vecSnapPoint;
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k <= 32; ++k)
        {
            const float fAngle = static_cast<float>(k) * 6.2831855f / 32.0f;
            glVertex2f(c.x + 1.5f * std::cos(fAngle), c.y + 1.5f * std::sin(fAngle));
        }
        glEnd();
    }
    // Each stack is popped under its own matrix mode; a push left over would pile up with every
    // paint until the stack overflows.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
