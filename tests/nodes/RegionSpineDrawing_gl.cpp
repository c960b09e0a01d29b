// A region spine drawn into a framebuffer: a failed spine as a red dashed line without its tube, the tube in the
// given colour, and the selected tube's yellow wire; the GL state it touches is put back.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "GlStateProbe.h"
#include "StitchTestNode.h"
#include "TestArtifacts.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <array>
#include <vector>

namespace
{
// A top view of 100 x 100 pixels over x and y in [-4, 4]: the spine runs along X from -3 to 3 with radius 1,
// so its tube covers the rows whose y lies within 1 of the axis.
constexpr int c_nSpineSide = 100;

class RegionSpineDrawing : public CGlContextFixture
{
    protected:
        QImage Draw(bool bFailed, bool bSelected, bool bShowTube, const char* szArtifact)
        {
            QOpenGLFramebufferObject fbo(c_nSpineSide, c_nSpineSide, QOpenGLFramebufferObject::Depth);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            glMatrixMode(GL_PROJECTION);
            glOrtho(-4.0, 4.0, -4.0, 4.0, -10.0, 10.0);
            glMatrixMode(GL_MODELVIEW);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
            const SGlStateProbe sBefore = SGlStateProbe::Take();
            const std::vector<SRegionSpinePoint> vecSpine =
                MakeStraightRegionSpine(OxaVec3(-3.0f, 0.0f, 0.0f), OxaVec3(3.0f, 0.0f, 0.0f), 1.0f, 4);
            DrawRegionSpine(vecSpine, OxaVec4(0.0f, 0.0f, 1.0f, 1.0f), bFailed, bSelected, bShowTube, false, 1.0f);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_TRUE(SGlStateProbe::Take() == sBefore) << szArtifact;
            glDisable(GL_DEPTH_TEST);
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, QString("region-spine-") + szArtifact);
            return image;
        }
        static int Count(const QImage& image, const QColor& color, int y0, int y1)
        {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < c_nSpineSide; ++x)
                    n += image.pixelColor(x, y) == color ? 1 : 0;
            return n;
        }
};
} // namespace

TEST_F(RegionSpineDrawing, FailedSpineTubeAndSelectedWire)
{
    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0), black(0, 0, 0);
    // Rows 38 to 61 lie within the tube (|y| < 1); the axis runs through rows 49 and 50.
    const QImage failed = Draw(true, true, true, "failed");
    EXPECT_GT(Count(failed, red, 45, 55), 20);
    EXPECT_EQ(Count(failed, blue, 0, c_nSpineSide), 0);
    EXPECT_EQ(Count(failed, yellow, 0, c_nSpineSide), 0);
    EXPECT_EQ(Count(failed, black, 40, 45), 5 * c_nSpineSide);

    const QImage tube = Draw(false, false, true, "tube");
    EXPECT_GT(Count(tube, blue, 40, 60), 18 * 70);
    EXPECT_EQ(Count(tube, red, 0, c_nSpineSide), 0);
    EXPECT_EQ(Count(tube, yellow, 0, c_nSpineSide), 0);
    EXPECT_EQ(Count(tube, black, 0, 36), 36 * c_nSpineSide);

    const QImage selected = Draw(false, true, true, "selected");
    EXPECT_GT(Count(selected, yellow, 38, 62), 40);
    EXPECT_GT(Count(selected, blue, 38, 62), 10 * 70);

    // Without the tube only the dashed black line and the points show.
    const QImage line = Draw(false, true, false, "line only");
    EXPECT_EQ(Count(line, blue, 0, c_nSpineSide), 0);
    EXPECT_EQ(Count(line, yellow, 0, c_nSpineSide), 0);
    EXPECT_GT(Count(line, QColor(255, 255, 255), 40, 60), 20);
}
