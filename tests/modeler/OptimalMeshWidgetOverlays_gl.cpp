// What the cut-out view draws over the texture while a tool works: the colour tools' overlay with the stroke in the
// brush colour and the brush's two rings, the section overlay from its very first cell, the select tool's yellow
// rectangle, the straighten tool's 2-pixel centre line and larger first handle, anchors highlighted only by the
// tools that pick them, no edge to a vertex past the list, a stroke without a colour image that paints nothing, and
// the mask overlay.
#include <GL/glew.h>

#include "OptimalMeshViewHost.h"
#include "TestArtifacts.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaTextureText.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace
{
class COverlaysSysApp : public COptimalMeshViewSysApp
{
    public:
        float GetDevicePixelRatio(bool) override { return m_fApplicationRatio; }

        float m_fApplicationRatio = 1.0f;
};

class OptimalMeshWidgetOverlaysGl : public COptimalMeshViewTest<COverlaysSysApp>
{
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE(COptimalMeshViewTest::SetUp());
            State().m_nUVWarnings = 0;
        }

        // The logical widget position of a view-space point, through its device pixel.
        QPoint Logical(float fU, float fV) const
        {
            const QPoint pt = Pixel(fU, fV);
            const double dRatio = m_view.devicePixelRatioF();
            return QPoint(int(std::lround(pt.x() / dRatio)), int(std::lround(pt.y() / dRatio)));
        }
};
} // namespace

TEST_F(OptimalMeshWidgetOverlaysGl, ColourToolShowsTheStrokeInTheBrushColourAndTheBrushRings)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 8;
    constexpr size_t nSide = 16;
    s.m_vecColors.assign(nSide * nSide, 0xffffffffu);
    // The stroke so far covers the left half of the image fully.
    s.m_vecStrokeWeights.assign(nSide * nSide, 0.0f);
    for (size_t r = 0; r < nSide; ++r)
        for (size_t c = 0; c < nSide / 2; ++c)
            s.m_vecStrokeWeights[r * nSide + c] = 1.0f;
    // The paint mask permits every row but the top four (a weight of exactly 0 forbids).
    s.m_vecPaintMask.assign(nSide * nSide, 1.0f);
    std::fill(s.m_vecPaintMask.begin() + (nSide - 4) * nSide, s.m_vecPaintMask.end(), 0.0f);
    s.m_uiPaintColor = 0xff0000ffu; // red
    s.m_bColorChanged = true;
    s.m_fBrushSize = 20.0f;
    s.m_fBrushScreenSize = 1.0f;
    s.m_fBrushFalloff = 0.2f;
    Move(Logical(0.75f, 0.5f));
    const QImage image = m_view.grabFramebuffer();
    SaveTestArtifact(image, "cutout-view-colour-stroke");
    // The paint uploaded the image with the stroke: the next one needs no upload until something changes.
    EXPECT_FALSE(s.m_bColorChanged);

    // The stroked half shows the brush colour through the overlay, the other half the image's white.
    const QRgb rgbStroked = image.pixel(Pixel(0.25f, 0.7f));
    const QRgb rgbUnstroked = image.pixel(Pixel(0.75f, 0.85f));
    EXPECT_GT(qRed(rgbStroked), 150) << std::hex << rgbStroked;
    EXPECT_LT(qGreen(rgbStroked), 100) << std::hex << rgbStroked;
    EXPECT_GT(qGreen(rgbUnstroked), 150) << std::hex << rgbUnstroked;
    EXPECT_GT(qBlue(rgbUnstroked), 150) << std::hex << rgbUnstroked;
    const QRgb rgbForbidden = image.pixel(Pixel(0.25f, 0.9f));
    EXPECT_GT(qGreen(rgbForbidden), 150) << std::hex << rgbForbidden;

    // The outer ring (1 + falloff / 2 of the radius, a quarter opaque) tints what lies between the rings; outside
    // it nothing is tinted.
    const float r = m_view.BrushRadius();
    const QPoint ptMouse = Pixel(0.75f, 0.5f);
    const QRgb rgbRing = image.pixel(ptMouse + QPoint(int(std::lround(0.95f * r)), 0));
    const QRgb rgbOutside = image.pixel(ptMouse + QPoint(int(std::lround(1.5f * r)), 0));
    EXPECT_GT(qGreen(rgbOutside) - qGreen(rgbRing), 20) << std::hex << rgbRing << " " << rgbOutside;
    // Within 1 - falloff of the radius the brush colour shows at its own (full) opacity.
    const QRgb rgbInner = image.pixel(ptMouse + QPoint(int(std::lround(0.5f * r)), 0));
    EXPECT_GT(qRed(rgbInner), 200) << std::hex << rgbInner;
    EXPECT_LT(qGreen(rgbInner), 60) << std::hex << rgbInner;
}

TEST_F(OptimalMeshWidgetOverlaysGl, SectionOverlayStartsAtTheFirstCell)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 9;
    s.m_vecLayers = {std::vector<uint8_t>(SMeshLod::c_nCutoutCells, 255)};
    s.m_nLayer = 0;
    s.m_bColorChanged = true;
    // Zoomed in on the square's corner, where the first cell lies.
    s.m_fZoom = 8.0f;
    s.m_vecPan[0] = 0.5f;
    s.m_vecPan[1] = 0.5f;
    m_view.grabFramebuffer();
    const QImage image = m_view.grabFramebuffer();
    SaveTestArtifact(image, "cutout-view-section-corner");
    const float fHalfCell = 0.5f / 256.0f;
    for (const auto& [fU, fV] : {std::pair{fHalfCell, fHalfCell}, std::pair{3.0f * fHalfCell, fHalfCell}})
    {
        const QRgb rgb = image.pixel(Pixel(fU, fV));
        EXPECT_GT(qRed(rgb) - qGreen(rgb), 50) << fU << std::hex << " " << rgb;
    }
}

TEST_F(OptimalMeshWidgetOverlaysGl, SelectionRectangleIsYellowWhileDragging)
{
    State().m_eMode = 1;
    const QPoint ptFrom = Logical(0.3f, 0.3f);
    const QPoint ptTo = Logical(0.7f, 0.6f);
    Move(ptFrom);
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, ptFrom);
    Move(ptTo, Qt::LeftButton);
    const QImage image = m_view.grabFramebuffer();
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, ptTo);
    auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; };
    EXPECT_TRUE(AnyPixelNear(image, Pixel(0.5f, 0.6f), 1, yellow));
    EXPECT_TRUE(AnyPixelNear(image, Pixel(0.3f, 0.45f), 1, yellow));
    // The release ends the drag and with it the rectangle.
    const QImage released = m_view.grabFramebuffer();
    EXPECT_FALSE(AnyPixelNear(released, Pixel(0.5f, 0.6f), 1, yellow));
    EXPECT_FALSE(AnyPixelNear(released, Pixel(0.3f, 0.45f), 1, yellow));
}

TEST_F(OptimalMeshWidgetOverlaysGl, StraightenCentreLineIsTwoPixelsWide)
{
    State().m_eMode = 0;
    const QImage image = m_view.grabFramebuffer();
    const QPoint ptLine = Pixel(0.5f, 0.5f);
    int nCyan = 0;
    for (int x = ptLine.x() - 6; x <= ptLine.x() + 6; ++x)
    {
        const QRgb c = image.pixel(x, ptLine.y());
        nCyan += qRed(c) < 40 && qGreen(c) > 230 && qBlue(c) > 230;
    }
    EXPECT_EQ(nCyan, int(std::lround(2.0 * m_view.devicePixelRatioF())));
}

// The straighten tool's first handle is larger than the others: a pixel 7.5 pixels beside a handle centre lies in
// the white disc of handle 0 (radius 10) but off the disc of handle 1 (radius 7), on its dark rim or the band.
TEST_F(OptimalMeshWidgetOverlaysGl, StraightenHandleZeroIsTheLargest)
{
    State().m_eMode = 0;
    State().m_nActivePoint = -1;
    const QImage image = m_view.grabFramebuffer();
    SaveTestArtifact(image, "cutout-view-straighten-handle-sizes");
    const double dRatio = m_view.devicePixelRatioF();
    const int nBeside = int(std::lround(7.0 * dRatio));
    // Handle 0 sits on the bottom edge; its pixel is taken just inside the view.
    const QPoint ptZero = Pixel(State().m_avStraighten[0].x, State().m_avStraighten[0].y);
    const QRgb rgbZero = image.pixel(QPoint(ptZero.x() + nBeside, image.height() - 2));
    const QPoint ptOne = Pixel(State().m_avStraighten[1].x, State().m_avStraighten[1].y);
    const QRgb rgbOne = image.pixel(ptOne + QPoint(nBeside, 0));
    EXPECT_GT(qRed(rgbZero), 170) << std::hex << rgbZero;
    EXPECT_LT(qRed(rgbOne), 130) << std::hex << rgbOne;
    // Both halves of the band are drawn once: mirrored pixels over cells of the same grey look alike.
    const QRgb rgbMinus = image.pixel(Pixel(1.0f / 3.0f, 0.5f));
    const QRgb rgbPlus = image.pixel(Pixel(2.0f / 3.0f, 0.5f));
    EXPECT_NEAR(qGreen(rgbMinus), qGreen(rgbPlus), 2) << std::hex << rgbMinus << " " << rgbPlus;
    EXPECT_GT(qGreen(rgbMinus) - qRed(rgbMinus), 80) << std::hex << rgbMinus;
}

// The markers keep their size on the view whatever the application's ratio: at ratio 2 a point's marker (radius
// 7) still ends within 10 view pixels of its centre.
TEST_F(OptimalMeshWidgetOverlaysGl, MarkerSizeFollowsTheViewNotTheApplicationRatio)
{
    m_sysApp.m_fApplicationRatio = 2.0f;
    State().m_eMode = 2;
    State().m_vecPoints = {OxaVec3(0.5f, 0.5f, 0.0f), OxaVec3(0.3f, 0.3f, 0.0f)};
    State().m_vecSelectedPoints.assign(2, false);
    const QImage image = m_view.grabFramebuffer();
    const double dRatio = m_view.devicePixelRatioF();
    const QPoint ptPoint = Pixel(0.3f, 0.3f);
    const QRgb rgbInside = image.pixel(ptPoint + QPoint(int(std::lround(3.0 * dRatio)), 0));
    const QRgb rgbBeyond = image.pixel(ptPoint + QPoint(int(std::lround(10.5 * dRatio)), 0));
    EXPECT_GT(qRed(rgbInside) - qGreen(rgbInside), 100) << std::hex << rgbInside;
    EXPECT_LT(std::abs(qRed(rgbBeyond) - qGreen(rgbBeyond)), 10) << std::hex << rgbBeyond;
}

TEST_F(OptimalMeshWidgetOverlaysGl, AnchorsAreHighlightedOnlyByTheSelectTool)
{
    SCutoutEditorState& s = State();
    s.m_vecAnchors = {OxaVec3(0.3f, 0.6f, 0.0f), OxaVec3(0.3f, 0.7f, 0.0f)};
    s.m_vecAnchorIds = {1};
    s.m_vecAnchorSides = {0};
    s.m_vecSelectedAnchors = {true, true};
    auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; };
    auto green = [](QRgb c) { return qRed(c) < 80 && qGreen(c) > 180 && qBlue(c) < 80; };
    for (const int nMode : {2, 1})
    {
        SCOPED_TRACE(nMode);
        s.m_eMode = nMode;
        const QImage image = m_view.grabFramebuffer();
        const int nRadius = int(std::lround(8.0 * m_view.devicePixelRatioF()));
        EXPECT_EQ(AnyPixelNear(image, Pixel(0.3f, 0.6f), nRadius, yellow), nMode == 1);
        EXPECT_EQ(AnyPixelNear(image, Pixel(0.3f, 0.6f), nRadius, green), nMode != 1);
    }
}

TEST_F(OptimalMeshWidgetOverlaysGl, NoEdgeIsDrawnToAVertexPastTheList)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 2;
    s.m_vecPoints.assign(1, OxaVec3(0.5f, 0.05f, 0.0f));
    s.m_vecSelectedPoints.assign(1, false);
    // The fourth vertex is gone from the list, though its place still holds a far corner.
    s.m_vecMeshVertices = {OxaVec3(0.2f, 0.2f, 0.0f), OxaVec3(0.4f, 0.2f, 0.0f), OxaVec3(0.3f, 0.4f, 0.0f),
                           OxaVec3(0.9f, 0.9f, 0.0f)};
    s.m_vecMeshVertices.pop_back();
    s.m_vecMeshIndices = {0, 1, 2, 0, 1, 3};
    const QImage image = m_view.grabFramebuffer();
    auto cyan = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 200 && qBlue(c) > 200; };
    EXPECT_TRUE(AnyPixelNear(image, Pixel(0.3f, 0.2f), 1, cyan));
    for (const float t : {0.3f, 0.5f, 0.7f})
        EXPECT_FALSE(AnyPixelNear(image, Pixel(0.4f + t * 0.5f, 0.2f + t * 0.7f), 2, cyan)) << t;
}

TEST_F(OptimalMeshWidgetOverlaysGl, StrokeWithoutAColourImagePaintsNothing)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 8;
    s.m_vecColors.clear();
    s.m_vecStrokeWeights.clear();
    const QPoint ptFrom = Logical(0.4f, 0.5f);
    const QPoint ptTo = Logical(0.6f, 0.5f);
    Move(ptFrom);
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, ptFrom);
    Move(ptTo, Qt::LeftButton);
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, ptTo);
    const QImage image = m_view.grabFramebuffer();
    EXPECT_TRUE(s.m_vecColors.empty());
    EXPECT_TRUE(s.m_vecStrokeWeights.empty());
    // Without a colour texture there is no overlay: away from the brush and the points the checkerboard shows.
    const QRgb rgbAway = image.pixel(Pixel(0.2f, 0.8f));
    EXPECT_LT(qRed(rgbAway), 120) << std::hex << rgbAway;
}

TEST_F(OptimalMeshWidgetOverlaysGl, ClearedMaskCellsShowOrangeAndKeptOnesNothing)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 4;
    constexpr size_t nSide = 16;
    // The left half of the mask cleared, the right half kept.
    s.m_vecMask.assign(nSide * nSide, true);
    for (size_t r = 0; r < nSide; ++r)
        for (size_t c = 0; c < nSide / 2; ++c)
            s.m_vecMask[r * nSide + c] = false;
    s.m_bMaskChanged = true;
    Move(Logical(0.9f, 0.05f));
    const QImage image = m_view.grabFramebuffer();
    const QRgb rgbCleared = image.pixel(Pixel(0.3f, 0.6f));
    const QRgb rgbKept = image.pixel(Pixel(0.7f, 0.6f));
    EXPECT_GT(qRed(rgbCleared) - qBlue(rgbCleared), 60) << std::hex << rgbCleared;
    EXPECT_LT(std::abs(qRed(rgbKept) - qBlue(rgbKept)), 10) << std::hex << rgbKept;
}

// An anchor's marker is a disc with a dark ring at its rim: left of the first anchor (away from its line, which
// runs up, and from its number, drawn to the right) the rim is darker than both the disc inside and the view
// outside.
TEST_F(OptimalMeshWidgetOverlaysGl, AnchorMarkersHaveADarkRim)
{
    SCutoutEditorState& s = State();
    s.m_eMode = 2;
    s.m_vecAnchors = {OxaVec3(0.3f, 0.5f, 0.0f), OxaVec3(0.3f, 0.7f, 0.0f)};
    s.m_vecAnchorIds = {1};
    s.m_vecAnchorSides = {0};
    // The font's state is process-wide and another test may have set one up: this paint runs without it.
    struct SFontAway
    {
            bool m_bWas = std::exchange(g_sTextureTextFont.m_bInitialized, false);
            ~SFontAway() { g_sTextureTextFont.m_bInitialized = m_bWas; }
    } sFontAway;
    const size_t nPrintsBefore = m_sysApp.GetPrints().size();
    const QImage image = m_view.grabFramebuffer();
    SaveTestArtifact(image, "cutout-view-anchor-rim");
    // Without the bitmap font the paint reports it once and each of the anchor's two label draws once more.
    EXPECT_EQ(m_sysApp.GetPrints().size() - nPrintsBefore, 3u) << m_sysApp.GetPrintedText();
    const double dRatio = m_view.devicePixelRatioF();
    const QPoint ptCentre = Pixel(0.3f, 0.5f);
    auto GreenAt = [&](double dLeft) { return qGreen(image.pixel(ptCentre - QPoint(int(std::lround(dLeft * dRatio)), 0))); };
    int nRim = 255;
    for (double dLeft = 5.5; dLeft <= 8.5; dLeft += 0.5)
        nRim = std::min(nRim, GreenAt(dLeft));
    EXPECT_GT(GreenAt(3.0) - nRim, 60) << nRim;
    EXPECT_GT(GreenAt(12.0) - nRim, 15) << nRim << " " << GreenAt(12.0);
}

// The point, mask and anchor brushes show as discs in their tool's colour, three quarters opaque over the view.
TEST_F(OptimalMeshWidgetOverlaysGl, EachBrushToolShowsItsDiscColour)
{
    SCutoutEditorState& s = State();
    s.m_fBrushSize = 20.0f;
    s.m_fBrushScreenSize = 1.0f;
    s.m_eMode = 2;
    Move(Logical(0.7f, 0.6f));
    const QPoint pt = Pixel(0.7f, 0.6f);
    const QRgb rgbPlain = m_view.grabFramebuffer().pixel(pt);
    struct SBrush
    {
            int m_nTool;
            float m_afColour[3];
    };
    for (const SBrush& b : {SBrush{3, {1.0f, 0.0f, 0.0f}}, SBrush{4, {1.0f, 0.5f, 0.0f}},
                            SBrush{5, {1.0f, 0.25f, 0.0f}}, SBrush{7, {0.0f, 1.0f, 0.0f}}})
    {
        s.m_eMode = b.m_nTool;
        const QRgb rgbSeen = m_view.grabFramebuffer().pixel(pt);
        const int anPlain[3] = {qRed(rgbPlain), qGreen(rgbPlain), qBlue(rgbPlain)};
        const int anSeen[3] = {qRed(rgbSeen), qGreen(rgbSeen), qBlue(rgbSeen)};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(anSeen[k], 0.75f * 255.0f * b.m_afColour[k] + 0.25f * float(anPlain[k]), 3.0f)
                << "tool " << b.m_nTool << " channel " << k << std::hex << " " << rgbSeen;
    }
}

// A select-tool drag that starts on the pivot (point 0) or on an anchor's first entry (entry 0) moves the selection
// and draws no rectangle.
TEST_F(OptimalMeshWidgetOverlaysGl, NoSelectionRectangleWhileDraggingFromThePivotOrTheFirstAnchor)
{
    State().m_eMode = 1;
    State().m_vecPoints = {OxaVec3(0.3f, 0.3f, 0.0f)};
    State().m_vecAnchors = {OxaVec3(0.3f, 0.8f, 0.0f), OxaVec3(0.2f, 0.9f, 0.0f)};
    State().m_vecAnchorIds = {1};
    State().m_vecAnchorSides = {0};
    auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; };
    for (const float fFromV : {0.3f, 0.8f})
    {
        SCOPED_TRACE(fFromV);
        const QPoint ptFrom = Logical(0.3f, fFromV);
        const QPoint ptTo = Logical(0.7f, 0.55f);
        Move(ptFrom);
        ASSERT_TRUE(State().m_nActivePoint == 0 || State().m_nActiveAnchor == 0);
        QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, ptFrom);
        Move(ptTo, Qt::LeftButton);
        const QImage image = m_view.grabFramebuffer();
        QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, ptTo);
        // Where the rectangle's sides would run: its far corner's two sides.
        EXPECT_FALSE(AnyPixelNear(image, Pixel(0.7f, 0.5f * (fFromV + 0.55f)), 1, yellow));
        EXPECT_FALSE(AnyPixelNear(image, Pixel(0.5f, 0.55f), 1, yellow));
    }
}
