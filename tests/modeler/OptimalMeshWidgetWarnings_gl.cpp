// The cut-out view's UV-warning fill over a material: the flagged triangles are first filled through the preview
// program with the Opacity map shown as grey under the multiplier (0.8 m, 0.7 m, 0) at alpha 0.3, then once more
// in plain (0.8, 0.7, 0, 0.2); each pixel inside is the background blended twice. The view resets the preview
// program's texture rectangle itself, whatever another preview left in the shader block, so each quarter of the
// fill shows the opacity of its own texel.
#include <GL/glew.h>

#include "OptimalMeshViewHost.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class CWarningsSysApp : public COptimalMeshViewSysApp
{
    public:
        // The view asks with the flag clear; a view asking for the other model would find none here.
        CTreeModel* GetActiveTreeModel(bool bPreferCurrent) override { return bPreferCurrent ? nullptr : m_pModel; }
};

using OptimalMeshWidgetWarningsGl = COptimalMeshViewTest<CWarningsSysApp>;

// One channel after the two fills over the background value fBackground (all in [0, 1]).
float WarningsBlended(float fBackground, float fMaterialFill, float fPlainFill)
{
    const float fFirst = 0.7f * fBackground + 0.3f * std::min(fMaterialFill, 1.0f);
    return 0.8f * fFirst + 0.2f * fPlainFill;
}
} // namespace

TEST_F(OptimalMeshWidgetWarningsGl, FlaggedTrianglesAreFilledThroughTheMaterialThenInPlainYellow)
{
    CAssets::SMaterial& sLeaf = AddWhiteLeaf();
    // m, the Opacity map's first colour component, scales the material fill's multiplier.
    sLeaf.Maps[eChannelOpacity].ColorX = 0.5f;
    // 2 x 2 texels, bottom row first: opaque green and half-transparent red, then a quarter-opaque blue and an
    // opaque red.
    const uint8_t auTexels[16] = {40, 200, 40, 255, 200, 40, 40, 128, 40, 40, 200, 64, 200, 40, 40, 255};
    GLuint uiTexture = 0;
    ASSERT_NO_FATAL_FAILURE(LoadShadersAndTexels(sLeaf, auTexels, uiTexture));

    SCutoutEditorState& s = m_view.m_sState;
    s.m_pMaterial = &sLeaf;
    s.m_eMode = 2;
    s.m_bShowColor = true;
    s.m_bShowOpacity = true;
    s.m_vecMask.clear();
    s.m_vecPoints.assign(1, OxaVec3(0.5f, 0.05f, 0.0f));
    s.m_vecSelectedPoints.assign(1, false);
    // Two triangles over most of the square, split along the diagonal from (0.1, 0.1) to (0.9, 0.9).
    s.m_vecMeshVertices = {OxaVec3(0.1f, 0.1f, 0.0f), OxaVec3(0.9f, 0.1f, 0.0f), OxaVec3(0.9f, 0.9f, 0.0f),
                           OxaVec3(0.1f, 0.9f, 0.0f)};
    s.m_vecMeshIndices = {0, 1, 2, 0, 2, 3};

    // Another preview left a texture rectangle of its own in the shader block.
    auto LeaveForeignRectangle = [] {
        ShaderBlockFloat(407) = 0.0f;
        ShaderBlockFloat(408) = 0.0f;
        ShaderBlockFloat(409) = 0.5f;
        ShaderBlockFloat(410) = 0.5f;
    };
    s.m_nUVWarnings = 0;
    LeaveForeignRectangle();
    const QImage plain = m_view.grabFramebuffer();
    s.m_nUVWarnings = 3;
    LeaveForeignRectangle();
    const QImage warned = m_view.grabFramebuffer();
    SaveTestArtifact(warned, "cutout-view-uv-warning-material");

    struct SCase
    {
            const char* m_szWhere;
            float m_fU, m_fV;
            QRgb m_rgbTexel;
            float m_fOpacity;
    };
    for (const SCase& c : {SCase{"lower left texel", 0.35f, 0.2f, qRgb(40, 200, 40), 1.0f},
                           SCase{"lower right texel", 0.8f, 0.3f, qRgb(200, 40, 40), 128.0f / 255.0f},
                           SCase{"upper left texel", 0.2f, 0.65f, qRgb(40, 40, 200), 64.0f / 255.0f},
                           SCase{"upper right texel", 0.65f, 0.85f, qRgb(200, 40, 40), 1.0f}})
    {
        const QPoint pt = Pixel(c.m_fU, c.m_fV);
        const QRgb rgbBackground = plain.pixel(pt);
        const QRgb rgbSeen = warned.pixel(pt);
        // The background shows the texel of its own quarter: the rectangle was put back to the whole texture.
        const int anTexel[3] = {qRed(c.m_rgbTexel), qGreen(c.m_rgbTexel), qBlue(c.m_rgbTexel)};
        const int anShown[3] = {qRed(rgbBackground), qGreen(rgbBackground), qBlue(rgbBackground)};
        EXPECT_EQ(std::max_element(anShown, anShown + 3) - anShown, std::max_element(anTexel, anTexel + 3) - anTexel)
            << c.m_szWhere << std::hex << " " << rgbBackground;
        // The texel's opacity shows as grey under the multiplier (0.4, 0.35, 0).
        const float afMaterial[3] = {0.4f * c.m_fOpacity, 0.35f * c.m_fOpacity, 0.0f};
        const float afPlain[3] = {0.8f, 0.7f, 0.0f};
        const int anBackground[3] = {qRed(rgbBackground), qGreen(rgbBackground), qBlue(rgbBackground)};
        const int anSeen[3] = {qRed(rgbSeen), qGreen(rgbSeen), qBlue(rgbSeen)};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(anSeen[k], 255.0f * WarningsBlended(anBackground[k] / 255.0f, afMaterial[k], afPlain[k]), 3.0f)
                << c.m_szWhere << " channel " << k << std::hex << " " << rgbSeen;
    }
    // Outside the triangle nothing changes.
    EXPECT_EQ(warned.pixel(Pixel(0.05f, 0.95f)), plain.pixel(Pixel(0.05f, 0.95f)));

    ReleaseMaterial(uiTexture);
}
