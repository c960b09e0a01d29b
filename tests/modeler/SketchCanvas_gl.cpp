// The sketch canvas's picture from its framebuffer: the clear colour beside the paper, the orange ring at the
// snap point, and a finished stroke's smoothed lines over its grey band.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "sketch/Sketch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
int CountSketchPixels(const QImage& image, const QColor& color, int nTolerance, const QRect& rect = QRect())
{
    const QRect area = rect.isNull() ? image.rect() : rect & image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) <= nTolerance && std::abs(c.green() - color.green()) <= nTolerance &&
                 std::abs(c.blue() - color.blue()) <= nTolerance;
        }
    return n;
}

class CSketchGlSysApp : public CRecordingSysApp
{
    public:
        // The test program's folder, beside the build's app_data, as for the program itself.
        std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
};

class SketchCanvas : public ::testing::Test
{
    protected:
        QImage Show(const QSize& size, const QString& strName)
        {
            m_canvas.resize(size);
            m_canvas.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_canvas, 30000));
            const QImage image = m_canvas.grabFramebuffer();
            SaveTestArtifact(image, strName);
            return image;
        }
        void Move(const QPoint& pt, Qt::MouseButtons buttons)
        {
            QMouseEvent move(QEvent::MouseMove, pt, m_canvas.mapToGlobal(pt), Qt::NoButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&m_canvas, &move);
        }
        // The pixel of a sketch-space point in the canvas's current view.
        QPoint Pixel(float x, float y) const
        {
            const SGridRect& v = m_canvas.m_cStrokes.m_cGrid.GetDef()->m_cView;
            return QPoint(static_cast<int>((x - v.x0) / (v.x1 - v.x0) * m_canvas.width()),
                          static_cast<int>(m_canvas.height() - (y - v.y0) / (v.y1 - v.y0) * m_canvas.height()));
        }

        CSketchGlSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSketch m_canvas;
};
} // namespace

TEST_F(SketchCanvas, AWideViewShowsTheClearColourBesideThePaper)
{
    const QImage image = Show(QSize(500, 200), "sketch-wide");
    ASSERT_FALSE(image.isNull());
    // The paper is two view heights wide and centred: the outer 50 pixels on either side show the clear colour.
    const QColor clear(212, 208, 190);
    EXPECT_GT(CountSketchPixels(image, clear, 2, QRect(0, 0, 40, 200)), 40 * 200 * 3 / 4);
    EXPECT_GT(CountSketchPixels(image, clear, 2, QRect(460, 0, 40, 200)), 40 * 200 * 3 / 4);
    // Inside, the paper, its cream grain loaded from the program's sketch folder: brighter than the clear colour.
    EXPECT_NE(m_canvas.m_cPaper.GetTextureId(), 0u) << m_canvas.m_strDataFolder;
    EXPECT_LT(CountSketchPixels(image, clear, 2, QRect(150, 20, 200, 160)), 200);
    const QColor centre = image.pixelColor(250, 30);
    EXPECT_GT(centre.red() + centre.green() + centre.blue(), 3 * 205);
    EXPECT_LT(centre.red() + centre.green() + centre.blue(), 3 * 245) << "the cream grain, not plain white";
}

TEST_F(SketchCanvas, TheSnapRingAndAFinishedStrokeAreDrawn)
{
    Show(QSize(300, 400), "sketch-empty");
    // Hover over the ground line's middle: the orange ring stands there.
    const QPoint ptGround = Pixel(0.0f, 0.0f) + QPoint(0, -1);
    Move(ptGround, Qt::NoButton);
    ASSERT_NE(m_canvas.m_cStrokes.m_pSnapStroke, nullptr);
    QImage image = m_canvas.grabFramebuffer();
    SaveTestArtifact(image, "sketch-snap");
    const float fRadius = 1.5f;
    const QPoint ptRing = Pixel(m_canvas.m_cStrokes.m_vecSnapPoint.x + fRadius, m_canvas.m_cStrokes.m_vecSnapPoint.y);
    EXPECT_GE(CountSketchPixels(image, QColor(255, 128, 0), 60, QRect(ptRing - QPoint(3, 3), QSize(7, 7))), 2);

    // Draw a zigzag stroke up from the ground and release: red and blue smoothed lines over the grey band.
    QTest::mousePress(&m_canvas, Qt::LeftButton, Qt::NoModifier, ptGround);
    for (int i = 1; i <= 30; ++i)
    {
        const QPoint pt = Pixel((i % 2 == 0 ? 1.5f : -1.5f), static_cast<float>(i) * 2.0f);
        Move(pt, Qt::LeftButton);
    }
    // A right release during the left drag finishes the stroke too.
    QTest::mouseRelease(&m_canvas, Qt::RightButton, Qt::NoModifier, Pixel(1.5f, 60.0f));
    EXPECT_EQ(m_canvas.m_cStrokes.m_pCurrentStroke, nullptr);
    ASSERT_EQ(m_canvas.m_cStrokes.m_cGround.m_vecChildren.size(), 1u);
    const SSketchStroke& stroke = *m_canvas.m_cStrokes.m_cGround.m_vecChildren[0];
    EXPECT_GT(stroke.m_vecPoints.size(), 10u);
    EXPECT_EQ(stroke.m_vecSmooth.size(), stroke.m_vecPoints.size());
    m_canvas.update();
    QTest::qWait(50);
    image = m_canvas.grabFramebuffer();
    SaveTestArtifact(image, "sketch-stroke");
    EXPECT_GT(CountSketchPixels(image, QColor(255, 0, 0), 40), 20) << "the twice-smoothed line";
    EXPECT_GT(CountSketchPixels(image, QColor(0, 0, 255), 40), 20) << "the once-smoothed line";
    EXPECT_GT(CountSketchPixels(image, QColor(51, 51, 51), 10), 100) << "the drawn band";
}

// Zoomed in, the snap ring is a closed circle of radius 1.5 units: its arc just above the start angle is drawn,
// and nothing orange lies off it. An earlier canvas, gone before this one opens, loaded the paper first: the
// paper this one draws is still the paper, never whatever else its context holds under that texture's name.
TEST_F(SketchCanvas, TheSnapRingIsClosed)
{
    {
        CSketch first;
        first.resize(200, 200);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first, 30000));
        ASSERT_FALSE(first.grabFramebuffer().isNull());
        ASSERT_NE(first.m_cPaper.GetTextureId(), 0u);
    }
    Show(QSize(300, 300), "sketch-ring-start");
    m_canvas.m_cStrokes.m_cGrid.GetDef()->m_cView = {-5.0f, -5.0f, 5.0f, 5.0f};
    Move(Pixel(0.0f, 0.0f) + QPoint(0, -1), Qt::NoButton);
    ASSERT_NE(m_canvas.m_cStrokes.m_pSnapStroke, nullptr);
    m_canvas.update();
    QTest::qWait(50);
    const QImage image = m_canvas.grabFramebuffer();
    SaveTestArtifact(image, "sketch-ring");
    const OxaVec2 c = m_canvas.m_cStrokes.m_vecSnapPoint;
    for (const float fDegrees : {5.6f, 95.0f, 185.0f, 275.0f})
    {
        const float fAngle = fDegrees * 3.14159265f / 180.0f;
        const QPoint pt = Pixel(c.x + 1.5f * std::cos(fAngle), c.y + 1.5f * std::sin(fAngle));
        EXPECT_GE(CountSketchPixels(image, QColor(255, 128, 0), 60, QRect(pt - QPoint(1, 1), QSize(3, 3))), 1)
            << fDegrees;
    }
    // Every orange pixel lies on the ring: within a few pixels of 1.5 units (45 pixels here) from the snap point.
    const QPoint ptCentre = Pixel(c.x, c.y);
    const float fRing = static_cast<float>(Pixel(c.x + 1.5f, c.y).x() - ptCentre.x());
    int nOff = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const float fDistance =
                std::hypot(static_cast<float>(x - ptCentre.x()), static_cast<float>(y - ptCentre.y()));
            nOff += std::fabs(fDistance - fRing) > 4.0f &&
                    CountSketchPixels(image, QColor(255, 128, 0), 60, QRect(x, y, 1, 1)) == 1;
        }
    EXPECT_EQ(nOff, 0) << "orange pixels off the ring";
    // Away from the ring the paper shows its cream grain, brighter than the clear colour.
    for (const QPoint& pt : {QPoint(20, 20), QPoint(280, 20), QPoint(280, 280)})
    {
        const QColor paper = image.pixelColor(pt);
        EXPECT_GT(paper.red() + paper.green() + paper.blue(), 3 * 220) << pt.x() << "," << pt.y();
    }
}
