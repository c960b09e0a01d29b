// The asset preview's image modes in its framebuffer: a displacement map's grey ramp keeps its dark and bright
// sides, a mask whose file gave no pixels shows the red missing-asset mark, and the height follows the map.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "mesh_tools/OpenGLPreview.h"

#include <QImage>
#include <QTest>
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
        QImage Picture(const char* szName)
        {
            m_preview.resize(200, 200);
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
} // namespace
