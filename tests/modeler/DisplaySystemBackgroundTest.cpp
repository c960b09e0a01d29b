// The background's constants without OpenGL: the picture's scale per style, the linear clear colour in the
// ambient slots, the solid style of orthographic views and the label colours over a dark background.
#include "DisplaySystemTestKit.h"
#include "render/LightHdri.h"
#include "tables/CoreTables.h"

#include <cmath>

namespace
{
class DisplaySystemBackgroundTest : public CDisplaySystemTest
{
    protected:
        DisplaySystemBackgroundTest() { g_aShaderConstantBlock = InitialShaderConstantBlock(); }
        ~DisplaySystemBackgroundTest() override { g_aShaderConstantBlock = InitialShaderConstantBlock(); }
        static std::vector<float> Floats(int nFirst, int nCount)
        {
            std::vector<float> vec;
            for (int i = 0; i < nCount; ++i)
                vec.push_back(ShaderBlockFloat(nFirst + i));
            return vec;
        }
};
} // namespace

TEST_F(DisplaySystemBackgroundTest, PictureScalePerStyle)
{
    struct SCase
    {
            int nStyle;
            int nViewWidth, nViewHeight, nImageWidth, nImageHeight;
            float fX, fY;
    };
    const SCase aCases[] = {
        {5, 300, 300, 400, 200, -1.0f, 0.5f}, // spherical panorama of a 2:1 picture
        {4, 640, 200, 30, 90, 1.0f, 1.0f},    // stretched, whatever the sizes
        {3, 400, 100, 200, 100, 2.0f, 1.0f},  // letterboxed: the view twice as wide as the picture
        {3, 100, 400, 100, 100, 1.0f, 4.0f},
        {3, 400, 200, 100, 100, 2.0f, 1.0f}, // neither ratio 1: the wider view's ratio of ratios
        {2, 400, 100, 200, 100, 1.0f, 0.5f}, // full frame: o divided by its larger component
        {2, 100, 400, 100, 100, 0.25f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        const OxaVec2 v = C3dDisplaySystem::GetBackgroundImageScale(c.nStyle, c.nViewWidth, c.nViewHeight,
                                                                    c.nImageWidth, c.nImageHeight);
        EXPECT_FLOAT_EQ(v.x, c.fX) << c.nStyle << " " << c.nViewWidth;
        EXPECT_FLOAT_EQ(v.y, c.fY) << c.nStyle << " " << c.nViewWidth;
    }
    EXPECT_FLOAT_EQ(C3dDisplaySystem::GetBackgroundCubeHalfSize(0.1f, 100.0f), 25.025f);
}

TEST_F(DisplaySystemBackgroundTest, StylesWriteTheAmbientSlotsAndLabelColours)
{
    SViewportCamera view;
    view.m_nViewportSizeWidth = 200;
    view.m_nViewportSizeHeight = 100;
    m_view.m_colBackground = OxaVec4(0.5f, 0.2f, 1.0f, 0.75f);
    const float fRed = 0.21404114f; // 0.5 from sRGB
    const float fGreen = 0.033104762f;
    m_view.m_fPanoramaRotation = 3.14159275f;
    m_view.m_fPanoramaContrast = 0.5f;
    m_view.m_fPanoramaBrightness = -0.25f;

    // "Ambient light" keeps the ambient colours; the clear colour goes to its own slot. The solid switch is
    // cleared even when a photo sample left its output flag (the same float) at 1.
    for (int i = 110; i < 122; ++i)
        ShaderBlockFloat(i) = 7.0f;
    ShaderBlockFloat(416) = 1.0f;
    m_view.m_nBackgroundStyle = 0;
    m_view.WriteBackgroundConstants(view, false);
    EXPECT_EQ(ShaderBlockFloat(416), 0.0f);
    EXPECT_EQ(Floats(110, 12), std::vector<float>(12, 7.0f));
    EXPECT_NEAR(ShaderBlockFloat(426), fRed, 1e-6f);
    EXPECT_NEAR(ShaderBlockFloat(427), fGreen, 1e-6f);
    EXPECT_EQ(ShaderBlockFloat(428), 1.0f);
    EXPECT_EQ(ShaderBlockFloat(429), 0.75f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(174), 0.5f);
    EXPECT_EQ(ShaderBlockFloat(183), 1.0f); // the identity, no picture bound
    EXPECT_EQ(ShaderBlockFloat(178), 1.0f);
    EXPECT_EQ(ShaderBlockFloat(194), 1.0f);

    // A picture style puts the clear colour in all three slots and adjusts a bound picture.
    m_view.m_nBackgroundStyle = 4;
    m_view.WriteBackgroundConstants(view, true);
    for (int nSlot : {110, 114, 118})
        EXPECT_NEAR(ShaderBlockFloat(nSlot), fRed, 1e-6f) << nSlot;
    EXPECT_EQ(ShaderBlockFloat(121), 0.75f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(183), 3.0f); // 4 c + 1
    EXPECT_FLOAT_EQ(ShaderBlockFloat(187), -0.25f);
    EXPECT_EQ(Floats(175, 2), (std::vector<float>{1.0f, 1.0f}));
    m_view.m_fPanoramaContrast = -0.5f;
    m_view.WriteBackgroundConstants(view, true);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(183), 0.5f); // c + 1 below 0

    // An orthographic view is drawn as "Solid color" whatever the style: the ground slot is marked unused.
    view.m_bOrthographic = true;
    m_view.m_nBackgroundStyle = 5;
    ShaderBlockFloat(416) = 0.0f;
    float fBlue = m_view.WriteBackgroundConstants(view, false);
    EXPECT_EQ(Floats(118, 4), (std::vector<float>{-1.0f, -1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(ShaderBlockFloat(416), 1.0f);
    EXPECT_FLOAT_EQ(fBlue, 0.15f);
    EXPECT_EQ(m_view.m_apProjections[0]->m_acolLabel[0].x, 0.25f);

    // Light labels over a dark solid background (linear red below 0.13) in every projection.
    m_view.m_colBackground = OxaVec4(0.3f, 0.3f, 0.3f, 1.0f);
    fBlue = m_view.WriteBackgroundConstants(view, false);
    EXPECT_FLOAT_EQ(fBlue, 0.5f);
    for (CProjection* pProjection : m_view.m_apProjections)
    {
        EXPECT_EQ(pProjection->m_acolLabel[0].x, 0.75f);
        EXPECT_EQ(pProjection->m_acolLabel[1].y, 0.8f);
    }
    // Dark means below 0.13: a red of exactly 0.13 in linear terms keeps the labels for a light background.
    const float fAtBoundary = 0x1.9561e4p-2f;
    float afBoundary[3] = {fAtBoundary, fAtBoundary, fAtBoundary};
    ClampAndLineariseRows(afBoundary, 1, 1, 3, true);
    ASSERT_EQ(afBoundary[0], 0.13f);
    m_view.m_colBackground = OxaVec4(fAtBoundary, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(m_view.WriteBackgroundConstants(view, false), 0.15f);
    m_view.m_colBackground = OxaVec4(std::nextafter(fAtBoundary, 0.0f), 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(m_view.WriteBackgroundConstants(view, false), 0.5f);
    // A perspective view in a picture style keeps the dark labels away.
    view.m_bOrthographic = false;
    m_view.WriteBackgroundConstants(view, false);
    EXPECT_EQ(m_view.m_apProjections[3]->m_acolLabel[0].x, 0.25f);
}
