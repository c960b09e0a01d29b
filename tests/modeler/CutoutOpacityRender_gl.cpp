// The cut-out editor's opacity image rendered off screen: a 4 x 4 Opacity map through the preview shader and the
// straightening, thresholded into bits, optionally through the painted mask's overlay; and what gives no image.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "mesh_tools/CutoutOpacityRender.h"
#include "mesh_tools/CutoutStraighten.h"
#include "model/TreeModel.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
const std::string c_strRoot = std::string(GROVANITH_TEST_DATA_DIR) + "/../../";

// Lets the code under test run without the real application: it answers the calls for the tree,
// the GPU permission and the shader folders, and logs how the tree was asked for.
class COpacitySysApp : public CRecordingSysApp
{
    public:
        bool IsGpuWorkAllowed() override { return true; }
        CTreeModel* GetActiveTreeModel(bool bPreferCurrent) override
        {
            m_vecPreferCurrent.push_back(bPreferCurrent);
            return m_pModel;
        }
        std::string GetStandardShadersDir() override { return c_strRoot + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return c_strRoot + "render_modes/"; }

        // Not owned: SetUp points it at the fixture's model, and the last image test sets it to
        // null to play the case of no tree window.
        CTreeModel* m_pModel = nullptr;
        std::vector<bool> m_vecPreferCurrent;
};

// Opaque texels of the 4 x 4 map: its bottom row (v = 0) and its right column.
bool MapOpaque(int x, int y)
{
    // Seven of the 16 texels are opaque, and the pattern has no mirror symmetry in x or y, so an
    // image flipped either way fails the comparison instead of passing by chance.
    return y == 0 || x == 3;
}

// The bytes must hold nSide x nSide RGBA texels, with the row for v = 0 first. The caller owns the
// returned name and deletes it while the context still exists.
GLuint MakeNearestTexture(int nSide, const std::vector<uint8_t>& vecRgba)
{
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, nSide, nSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, vecRgba.data());
    // The default minifying filter needs mipmaps, and just level 0 is uploaded, so without this
    // line the texture would be incomplete. Nearest filtering also keeps texels from blending,
    // which the exact bit comparisons rely on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return uiTexture;
}

class CutoutOpacityRenderGl : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                GTEST_SKIP() << "no OpenGL context";
            // Programs are deleted before the load here and again in TearDown, so that a test does
            // not draw with those an earlier one left behind.
            DeleteShaderPrograms();
            m_sysApp.m_pModel = m_pModel.get();
            ASSERT_TRUE(m_pModel->LoadShaders()) << m_sysApp.GetPrintedText();
            ASSERT_NE(m_pModel->m_aMeshPrograms[3].m_uiProgram, 0u);

            CAssets& assets = m_pModel->GetAssets();
            assets.m_asMaterials.clear();
            std::string strName = "Leaf";
            // AddMaterial gives an index into the library, while the render functions take the
            // material's ID, so the ID is kept for the tests and for Leaf().
            CAssets::SMaterial& leaf = assets.m_asMaterials[size_t(assets.AddMaterial(strName, -1))];
            m_nMaterialId = leaf.ID;
            // The texture is put in place by hand below, so the maps must not look as if they
            // still wait for loading.
            for (SMaterialMap& map : leaf.Maps)
                map.TextureDirty = false;
            SMaterialMap& opacity = leaf.Maps[eChannelOpacity];
            opacity.TexEnabled = true;
            opacity.LoadFailed = false;
            // The name just has to be non-empty here: a file map without one gives the empty
            // image, as a later test checks.
            opacity.TexFilename = "leaf.png";

            std::vector<uint8_t> vecRgba;
            // The colour is the same in all 16 texels, so the pattern lives in the alpha byte
            // alone.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    vecRgba.insert(vecRgba.end(), {40, 200, 40, uint8_t(MapOpaque(x, y) ? 255 : 0)});
            m_uiTexture = MakeNearestTexture(4, vecRgba);
            leaf.PackedTextures[0] = m_uiTexture;
        }
        // Also runs after a skipped SetUp, hence the context check. GL objects have to go before
        // the base class ends the context, and the program is unbound first because GL puts off
        // deleting one that is in use. If SetUp stopped early the texture name is still 0, which
        // glDeleteTextures ignores.
        void TearDown() override
        {
            if (HasContext())
            {
                glDeleteTextures(1, &m_uiTexture);
                glUseProgram(0);
                m_pModel.reset();
                DeleteShaderPrograms();
            }
            CGlContextFixture::TearDown();
        }
        // Looks the material up anew on each call and dereferences the result unchecked, so the ID
        // must be in the library.
        CAssets::SMaterial& Leaf() { return *m_pModel->GetAssets().FindMaterial(m_nMaterialId); }

        COpacitySysApp m_sysApp;
        // Members are built in declaration order and destroyed in reverse, so the scope is in
        // place before the model is constructed and outlasts it.
        CSysAppScope m_scope{m_sysApp};
        std::unique_ptr<CTreeModel> m_pModel = std::make_unique<CTreeModel>();
        int m_nMaterialId = -1;
        GLuint m_uiTexture = 0;
};

// Bit (x, y) as a texel of the map that the straight band shows there (u across, v along).
void ExpectMapBits(const SCutoutOpacityImage& image, int nWidth, int nHeight, bool bInverted = false,
                   bool bMirrored = false)
{
    // A failed ASSERT leaves just this helper, which is enough to keep the loop from indexing a
    // wrongly sized bit vector; the calling test goes on.
    ASSERT_EQ(image.m_nWidth, nWidth);
    ASSERT_EQ(image.m_nHeight, nHeight);
    ASSERT_EQ(image.m_vecBits.size(), size_t(nWidth * nHeight));
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            // Takes the pixel's centre to a texel column. At width 12, x = 2 gives 2.5 / 12 x 4 =
            // 0.83, column 0, and x = 3 gives 1.17, column 1: three pixels per texel.
            const int nStraightX = int((float(x) + 0.5f) / float(nWidth) * 4.0f);
            const int nMapX = bMirrored ? 3 - nStraightX : nStraightX;
            const int nMapY = int((float(y) + 0.5f) / float(nHeight) * 4.0f);
            // The != works as an exclusive or: with bInverted set, the expected bit is the
            // opposite of the map's.
            EXPECT_EQ(image.m_vecBits[size_t(y * nWidth + x)], MapOpaque(nMapX, nMapY) != bInverted)
                << x << "," << y;
        }
}

TEST_F(CutoutOpacityRenderGl, TheOpacityMapBecomesOneBitPerTexelFromVZeroUp)
{
    SCutoutEditorState state;
    UpdateStraighten(state, 1.0f);
    // Drops whatever the set-up logged, so that the list below holds the render's calls alone.
    // Comparing with a one-element list also requires that the tree was asked for just once.
    m_sysApp.m_vecPreferCurrent.clear();
    ExpectMapBits(RenderCutoutOpacity(state, m_nMaterialId, 8, false, 0), 8, 8);
    // The tree is the remembered active window's, else the current sub-window's.
    EXPECT_EQ(m_sysApp.m_vecPreferCurrent, std::vector<bool>{true});

    // A band wider than long: width trunc(8 x 1.5), the same texture across it.
    UpdateStraighten(state, 1.5f);
    ExpectMapBits(RenderCutoutOpacity(state, m_nMaterialId, 8, false, 0), 12, 8);
    EXPECT_TRUE(Leaf().Maps[eChannelOpacity].LoadAtOnce);

    // The map's adjustment applies: an inverted Opacity map flips every bit.
    UpdateStraighten(state, 1.0f);
    Leaf().Maps[eChannelOpacity].TexInvert = true;
    ExpectMapBits(RenderCutoutOpacity(state, m_nMaterialId, 8, false, 0), 8, 8, true);
    Leaf().Maps[eChannelOpacity].TexInvert = false;

    // The band is drawn through the tables, also in the straighten-edit tool: with the minus and plus sides
    // swapped the texture comes out mirrored across u.
    state.m_eMode = 0;
    std::swap(state.m_vecStraightenMinus, state.m_vecStraightenPlus);
    ExpectMapBits(RenderCutoutOpacity(state, m_nMaterialId, 8, false, 0), 8, 8, false, true);
}

TEST_F(CutoutOpacityRenderGl, TheMaskOverlayClearsMaskedCells)
{
    SCutoutEditorState state;
    UpdateStraighten(state, 1.0f);
    // A 2 x 2 overlay, opaque white over the one cleared cell: the upper-right quarter.
    std::vector<uint8_t> vecOverlay;
    // Each overlay texel covers 4 x 4 pixels of the 8 x 8 image, so the opaque one at (1, 1) lies
    // over x and y from 4 to 7.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            vecOverlay.insert(vecOverlay.end(), {255, 255, 255, uint8_t(x == 1 && y == 1 ? 255 : 0)});
    const GLuint uiMask = MakeNearestTexture(2, vecOverlay);
    const SCutoutOpacityImage masked = RenderCutoutOpacity(state, m_nMaterialId, 8, true, uiMask);
    // Passes the same mask texture with the flag off: the flag decides whether the overlay counts,
    // not the texture name.
    const SCutoutOpacityImage plain = RenderCutoutOpacity(state, m_nMaterialId, 8, false, uiMask);
    // The images hold their bits in memory, so the texture can go now, before an ASSERT could
    // return and leak it.
    glDeleteTextures(1, &uiMask);
    ASSERT_EQ(masked.m_vecBits.size(), 64u);
    ASSERT_EQ(plain.m_vecBits.size(), 64u);
    int nPlainOpaqueInMaskedQuarter = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const size_t i = size_t(y * 8 + x);
            if (x >= 4 && y >= 4)
            {
                EXPECT_FALSE(masked.m_vecBits[i]) << x << "," << y;
                nPlainOpaqueInMaskedQuarter += plain.m_vecBits[i] ? 1 : 0;
            }
            else
                EXPECT_EQ(masked.m_vecBits[i], plain.m_vecBits[i]) << x << "," << y;
        }
    // Guards against an empty proof: had the quarter been transparent anyway, the checks above
    // would pass without a mask. Map column 3 covers x = 6 and 7 over four rows, so eight bits are
    // expected.
    EXPECT_GT(nPlainOpaqueInMaskedQuarter, 0); // the right column runs through it
}

TEST_F(CutoutOpacityRenderGl, NoMaterialNoTreeOrAnUnusableOpacityMapGiveTheEmptyImage)
{
    SCutoutEditorState state;
    UpdateStraighten(state, 1.0f);
    auto expectEmpty = [&](int nMaterialId, int nSize, const char* szWhy) {
        const SCutoutOpacityImage image = RenderCutoutOpacity(state, nMaterialId, nSize, false, 0);
        EXPECT_EQ(image.m_nWidth, 0) << szWhy;
        EXPECT_EQ(image.m_nHeight, 0) << szWhy;
        EXPECT_TRUE(image.m_vecBits.empty()) << szWhy;
    };
    expectEmpty(-1, 8, "no material");
    expectEmpty(m_nMaterialId + 100, 8, "an ID the library does not hold");
    expectEmpty(m_nMaterialId, 0, "no rows");
    // From here each case spoils one condition and restores it before the next, so an empty image
    // has a single cause.
    Leaf().Maps[eChannelOpacity].TexEnabled = false;
    expectEmpty(m_nMaterialId, 8, "disabled");
    Leaf().Maps[eChannelOpacity].TexEnabled = true;
    Leaf().Maps[eChannelOpacity].LoadFailed = true;
    expectEmpty(m_nMaterialId, 8, "failed to load");
    Leaf().Maps[eChannelOpacity].LoadFailed = false;
    Leaf().Maps[eChannelOpacity].TexFilename.clear();
    expectEmpty(m_nMaterialId, 8, "a file map without a file");
    Leaf().Maps[eChannelOpacity].TexFilename = "leaf.png";
    m_sysApp.m_pModel = nullptr;
    expectEmpty(m_nMaterialId, 8, "no tree window");

    // The width never falls below one texel, however narrow the band.
    m_sysApp.m_pModel = m_pModel.get();
    // trunc(8 x 0.01) is 0, which the render has to raise to 1.
    UpdateStraighten(state, 0.01f);
    const SCutoutOpacityImage narrow = RenderCutoutOpacity(state, m_nMaterialId, 8, false, 0);
    EXPECT_EQ(narrow.m_nWidth, 1);
    EXPECT_EQ(narrow.m_nHeight, 8);
}
// Draws with the preview program into a 4 x 4 framebuffer over the unit square; the pixels as RGBA bytes.
std::vector<uint8_t> DrawWithPreviewProgram(CTreeModel& model, GLuint uiTexture, const std::function<void()>& fnDraw)
{
    QOpenGLFramebufferObject framebuffer(4, 4);
    EXPECT_TRUE(framebuffer.bind());
    glViewport(0, 0, 4, 4);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Maps the unit square onto the 4 x 4 pixels, so a 4 x 4 texture drawn plainly across it lands
    // one texel per pixel.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Pixels that are not drawn stay at four zero bytes, which the test of a too short table
    // relies on.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    model.UsePreviewShader();
    fnDraw();
    glUseProgram(0);
    // A uniform location belongs to its program, and that program is no longer bound; GL ignores
    // uniform writes to location -1.
    g_nConstantBlockLocation = -1;
    std::vector<uint8_t> vecPixels(4 * 4 * 4);
    // Must come before the release, while the framebuffer is still bound. Row 0 is the bottom one,
    // so pixel (x, 0) starts at byte 4x.
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    framebuffer.release();
    return vecPixels;
}

void SetNeutralPreviewConstants()
{
    // Writes two 4 x 4 identity matrices, at 178 to 193 and 194 to 209: i % 5 == 0 picks the
    // diagonal entries 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(178 + i) = ShaderBlockFloat(194 + i) = i % 5 == 0 ? 1.0f : 0.0f;
    const float afRectangle[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(407 + i) = afRectangle[i];
    for (int i = 0; i < 3; ++i)
        ShaderBlockFloat(140 + i) = 1.0f;
}

// Left half red, right half blue, opaque.
GLuint MakeRedBlueTexture()
{
    std::vector<uint8_t> vecRgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            vecRgba.insert(vecRgba.end(), {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255});
    return MakeNearestTexture(4, vecRgba);
}

TEST_F(CutoutOpacityRenderGl, ThePreviewProgramTakesItsRectangleMultiplierAndVertexColour)
{
    // The rectangle shows only the texture's right half, its blue halved by the multiplier.
    const GLuint uiTexture = MakeRedBlueTexture();
    SetNeutralPreviewConstants();
    // Moves the rectangle's start in u from 0 to 0.5, so the quad samples texel columns 2 and 3,
    // the blue ones.
    ShaderBlockFloat(407) = 0.5f;
    ShaderBlockFloat(142) = 0.5f;
    const std::vector<uint8_t> vecPixels = DrawWithPreviewProgram(*m_pModel, uiTexture, [] {
        glBegin(GL_QUADS);
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        {
            // The attributes must be set before glVertex2f, which emits the vertex with the values
            // current at that moment.
            glVertexAttrib4f(4, x, y, 0.0f, 1.0f);
            glVertexAttrib4f(5, 0.0f, 0.2f, 0.0f, 0.5f);
            glVertex2f(x, y);
        }
        glEnd();
    });
    glDeleteTextures(1, &uiTexture);
    for (int i = 0; i < 16; ++i)
    {
        // Green added by the vertex colour, alpha scaled by it.
        EXPECT_LE(vecPixels[size_t(i) * 4], 2) << i;
        // 0.2 x 255 = 51 for green; blue and alpha are 255 x 0.5 = 127.5. The tolerance of 2
        // covers rounding.
        EXPECT_NEAR(vecPixels[size_t(i) * 4 + 1], 51, 2) << i;
        EXPECT_NEAR(vecPixels[size_t(i) * 4 + 2], 128, 2) << i;
        EXPECT_NEAR(vecPixels[size_t(i) * 4 + 3], 128, 2) << i;
    }
}

TEST_F(CutoutOpacityRenderGl, TheStraightenToolShowsThePlainTextureUnlessTheBandIsForced)
{
    // Swapped sides mirror the band; the plain quad of the straighten-edit tool ignores the tables.
    SCutoutEditorState state;
    UpdateStraighten(state, 1.0f);
    std::swap(state.m_vecStraightenMinus, state.m_vecStraightenPlus);
    state.m_eMode = 0;
    const GLuint uiTexture = MakeRedBlueTexture();
    SetNeutralPreviewConstants();
    // Reads the red byte of a bottom-row pixel; x = 0 and x = 3 tell the two halves apart.
    auto redAt = [](const std::vector<uint8_t>& vecPixels, int x) { return vecPixels[size_t(x) * 4] > 128; };
    const std::vector<uint8_t> vecPlain =
        DrawWithPreviewProgram(*m_pModel, uiTexture, [&] { DrawCutoutTextureQuad(state, false); });
    const std::vector<uint8_t> vecForced =
        DrawWithPreviewProgram(*m_pModel, uiTexture, [&] { DrawCutoutTextureQuad(state, true); });
    // Outside the straighten-edit tool the band is drawn without being forced, so this image must
    // equal the forced one.
    state.m_eMode = 2;
    const std::vector<uint8_t> vecOtherTool =
        DrawWithPreviewProgram(*m_pModel, uiTexture, [&] { DrawCutoutTextureQuad(state, false); });
    EXPECT_TRUE(redAt(vecPlain, 0));
    EXPECT_FALSE(redAt(vecPlain, 3));
    EXPECT_FALSE(redAt(vecForced, 0));
    EXPECT_TRUE(redAt(vecForced, 3));
    EXPECT_EQ(vecOtherTool, vecForced);
    // Attribute 5 is (0, 0, 0, 1): nothing added, alpha kept.
    EXPECT_EQ(vecPlain[3], 255);

    // Two entries are a band already; fewer draw nothing.
    for (std::vector<OxaVec3>* pTable :
         {&state.m_vecStraightenCentre, &state.m_vecStraightenPlus, &state.m_vecStraightenMinus})
        *pTable = {(*pTable)[0], pTable->back()};
    // The band is straight, so its two end entries span the same quad as the full tables and the
    // pixels do not change.
    const std::vector<uint8_t> vecTwo =
        DrawWithPreviewProgram(*m_pModel, uiTexture, [&] { DrawCutoutTextureQuad(state, true); });
    EXPECT_EQ(vecTwo, vecForced);
    // Shortens the centre table alone; the other two keep two entries, and still nothing may be
    // drawn.
    state.m_vecStraightenCentre.resize(1);
    const std::vector<uint8_t> vecNothing =
        DrawWithPreviewProgram(*m_pModel, uiTexture, [&] { DrawCutoutTextureQuad(state, true); });
    EXPECT_EQ(vecNothing, std::vector<uint8_t>(64, 0));
    glDeleteTextures(1, &uiTexture);
}
} // namespace
