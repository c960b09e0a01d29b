// The asset preview in its framebuffer: a displacement map's grey ramp keeps its dark and bright sides, a mask
// whose file gave no pixels shows the red missing-asset mark, the height follows the map, and a mesh level's
// oriented anchors show their three axes in red, green and blue through the mesh in front of them.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "mesh_tools/OpenGLPreview.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// An 8 x 4 horizontal ramp, dark on the left.
void FillRamp(float* pValues)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pValues[y * 8 + x] = static_cast<float>(x) / 7.0f;
}

SMeshVertex Corner(float x, float y, float z)
{
    SMeshVertex v;
    v.Position = OxaVec3(x, y, z);
    v.Normal = OxaVec3(0, -1, 0);
    return v;
}

double MeanGrey(const QImage& image, const QRect& rect)
{
    double dSum = 0.0;
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
        {
            dSum += qGray(image.pixel(x, y));
            ++n;
        }
    return n > 0 ? dSum / n : 0.0;
}

class OpenGLPreviewGl : public ::testing::Test
{
    protected:
        QImage Picture(const char* szName, int nSize = 200)
        {
            m_preview.resize(nSize, nSize);
            m_preview.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_preview, 30000));
            const QImage image = m_preview.grabFramebuffer();
            SaveTestArtifact(image, szName);
            return image;
        }

        CNeutralSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        COpenGLPreview m_preview;
};

TEST_F(OpenGLPreviewGl, DisplacementRampIsDarkLeftAndBrightRight)
{
    CAssets::SRoughness sMap;
    sMap.ImageData = new float[32];
    sMap.ImageWidth = 8;
    sMap.ImageHeight = 4;
    FillRamp(sMap.ImageData.Get());
    m_preview.SetRoughness(&sMap);
    const QImage image = Picture("preview_displacement_ramp");
    ASSERT_FALSE(image.isNull());
    // The 8 x 4 map fills the width and half the height about the middle.
    const int w = image.width();
    const int h = image.height();
    const double dLeft = MeanGrey(image, QRect(w / 16, h / 2 - h / 16, w / 4, h / 8));
    const double dRight = MeanGrey(image, QRect(w - w / 16 - w / 4, h / 2 - h / 16, w / 4, h / 8));
    EXPECT_LT(dLeft + 80.0, dRight) << dLeft << " " << dRight;
    // Height for width: never below the width (the map is wider than high).
    EXPECT_EQ(m_preview.heightForWidth(200), 200);
    sMap.ImageWidth = 4;
    sMap.ImageHeight = 8;
    EXPECT_EQ(m_preview.heightForWidth(200), 400);
    sMap.ImageData.Reset();
}

TEST_F(OpenGLPreviewGl, MaskWithoutPixelsShowsTheMissingMark)
{
    CAssets::SMask sMask;
    sMask.Type = 2;
    sMask.Filename = "/nowhere/gone.png";
    m_preview.SetMask(&sMask);
    const QImage image = Picture("preview_mask_missing");
    ASSERT_FALSE(image.isNull());
    const QColor mark = QColor::fromRgbF(0.8f, 0.2f, 0.2f);
    int nRed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            nRed += std::abs(c.red() - mark.red()) <= 3 && std::abs(c.green() - mark.green()) <= 3 &&
                    std::abs(c.blue() - mark.blue()) <= 3;
        }
    EXPECT_GT(nRed, 1000);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), mark);

    // Without a file name the mask shows only the background.
    sMask.Filename.clear();
    m_preview.SetMask(&sMask);
    const QImage empty = m_preview.grabFramebuffer();
    EXPECT_NE(empty.pixelColor(empty.width() / 2, empty.height() / 2), mark);
}

// Columns and rows of the pixels of one pure colour (each channel within 60 of 0 or 255).
struct SColorPixels
{
        int nCount = 0;
        int nMinX = 1 << 20, nMaxX = -1, nMinY = 1 << 20, nMaxY = -1;
        double dMeanY = 0.0;
};

SColorPixels FindColor(const QImage& image, int nRed, int nGreen, int nBlue)
{
    SColorPixels s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - nRed) > 60 || std::abs(c.green() - nGreen) > 60 || std::abs(c.blue() - nBlue) > 60)
                continue;
            ++s.nCount;
            s.nMinX = std::min(s.nMinX, x), s.nMaxX = std::max(s.nMaxX, x);
            s.nMinY = std::min(s.nMinY, y), s.nMaxY = std::max(s.nMaxY, y);
            s.dMeanY += y;
        }
    if (s.nCount > 0)
        s.dMeanY /= s.nCount;
    return s;
}

TEST_F(OpenGLPreviewGl, OrientedAnchorsShowTheirAxesThroughTheMesh)
{
    // Seen along +Y (the identity view): X to the right, Z up. A wide triangle at y = -0.5 hides a small one at
    // y = 0.5 that carries an oriented anchor at its centre with the axes X, Z and -X. The mesh lies far from the
    // origin, so that its own axes are out of the view.
    CAssets::SMesh sMesh;
    SMeshLod& lod = sMesh.Lods[0];
    lod.Vertices = {Corner(8.5f, -0.5f, -0.5f), Corner(11.5f, -0.5f, -0.5f), Corner(10.0f, -0.5f, 0.5f),
                    Corner(9.5f, 0.5f, -0.1f),  Corner(10.5f, 0.5f, -0.1f),  Corner(10.0f, 0.5f, 0.1f)};
    lod.Indices = {0, 1, 2, 3, 4, 5};
    SMeshLeafReference sAnchor;
    sAnchor.Triangle = 3;
    sAnchor.Position = OxaVec3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    sAnchor.AxisX = OxaVec3(1, 0, 0);
    sAnchor.AxisY = OxaVec3(0, 0, 1);
    sAnchor.AxisZ = OxaVec3(-1, 0, 0);
    lod.LeafReferences = {sAnchor};
    m_preview.SetMesh(&sMesh, false);
    m_preview.ResetView();
    const QImage image = Picture("preview_mesh_oriented_anchor", 400);
    ASSERT_FALSE(image.isNull());

    const SColorPixels red = FindColor(image, 255, 0, 0);
    const SColorPixels blue = FindColor(image, 0, 0, 255);
    ASSERT_GT(red.nCount, 10);
    ASSERT_GT(blue.nCount, 10);
    // Red runs right and blue left of the point on one row; the point (12 pixels) covers where they start.
    EXPECT_NEAR(red.dMeanY, blue.dMeanY, 1.5);
    EXPECT_LE(red.nMaxY - red.nMinY, 3);
    const int x0 = (red.nMinX + blue.nMaxX) / 2;
    const int y0 = static_cast<int>(red.dMeanY + 0.5);
    EXPECT_NEAR(x0, image.width() / 2, 3);
    EXPECT_EQ(red.nMinX - x0, x0 - blue.nMaxX + (red.nMinX + blue.nMaxX) % 2);
    EXPECT_GE(red.nMinX - x0, 4);
    // Each axis is 0.05 of the largest box edge (3): 0.15 of the fitted radius sqrt(2.75), about 16 pixels here.
    EXPECT_NEAR(red.nMaxX - x0, 16, 3);
    EXPECT_NEAR(x0 - blue.nMinX, 16, 3);
    // The point is green, and the second axis runs up from it in green beyond the point.
    const QColor point = image.pixelColor(x0, y0);
    EXPECT_GT(point.green(), 200);
    EXPECT_LT(point.red() + point.blue(), 80);
    const QColor above = image.pixelColor(x0, y0 - 11);
    EXPECT_GT(above.green(), 200) << above.name().toStdString();
    EXPECT_LT(above.red() + above.blue(), 80);
    const QColor beyond = image.pixelColor(x0, y0 - 24);
    EXPECT_GT(beyond.red(), 150) << beyond.name().toStdString();
    // The lit mesh is grey to white around it.
    const QColor mesh = image.pixelColor(x0, y0 + 30);
    EXPECT_NEAR(mesh.red(), mesh.green(), 3);
    EXPECT_GT(mesh.red(), 40);
}
} // namespace
