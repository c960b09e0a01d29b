// The material preview shares its context with whatever else draws there: it unbinds the packed maps it bound (and
// leaves unit 0 active), a texture another drawing left on a later unit stays where it was, and releasing the
// shared objects deletes its program. Its card is lit as its colour times the light factor.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The active tree's model and the application folder the sample mesh is read from.
class CMaterialUnitsSysApp : public CNeutralSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }

        CTreeModel* m_pModel = nullptr;
};

class OpenGLPreviewMaterialUnits : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pModel = &m_model;
            m_model.GetAssets().m_asMaterials.clear();
        }

        // A new material of the library, with its maps as a new material has them.
        CAssets::SMaterial& AddMaterial(std::string strName)
        {
            CAssets& assets = m_model.GetAssets();
            return assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
        }

        // Shows the material's preview from the default view and waits until it is up.
        static void ShowPreview(COpenGLPreview& preview, CAssets::SMaterial& sMaterial)
        {
            preview.m_eMode = COpenGLPreview::eMaterial;
            preview.m_pData = &sMaterial;
            COpenGLPreview::SetDefaultMaterialView(preview.m_afView);
            preview.resize(120, 120);
            preview.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 30000));
        }

        CMaterialUnitsSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

GLint BoundTexture(int nUnit)
{
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
    GLint nTexture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    return nTexture;
}
} // namespace

TEST_F(OpenGLPreviewMaterialUnits, PackedUnitsAreUnboundAndLaterUnitsKept)
{
    CAssets::SMaterial& sLeaf = AddMaterial("Leaf");
    sLeaf.Maps[0].TexEnabled = false;
    sLeaf.Maps[0].ColorY = 0.9f;

    COpenGLPreview preview;
    ASSERT_NO_FATAL_FAILURE(ShowPreview(preview, sLeaf));
    preview.grabFramebuffer();

    // Two textures left on the two units after the packed ones, and each packed unit holding one as well.
    preview.makeCurrent();
    GLuint auiTextures[c_nPackedTextureCount + 2] = {};
    glGenTextures(c_nPackedTextureCount + 2, auiTextures);
    for (int nUnit = 0; nUnit < c_nPackedTextureCount + 2; ++nUnit)
    {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(nUnit));
        glBindTexture(GL_TEXTURE_2D, auiTextures[nUnit]);
    }
    glActiveTexture(GL_TEXTURE0 + c_nPackedTextureCount + 1);
    preview.doneCurrent();

    preview.update();
    const QImage image = preview.grabFramebuffer();
    SaveTestArtifact(image, "preview_material_units");
    ASSERT_TRUE(COpenGLPreview::HasSampleMesh());

    preview.makeCurrent();
    GLint nActive = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    EXPECT_EQ(nActive, GL_TEXTURE0);
    for (int nUnit = 0; nUnit < c_nPackedTextureCount; ++nUnit)
        EXPECT_EQ(BoundTexture(nUnit), 0) << "unit " << nUnit;
    EXPECT_EQ(BoundTexture(c_nPackedTextureCount), GLint(auiTextures[c_nPackedTextureCount]));
    EXPECT_EQ(BoundTexture(c_nPackedTextureCount + 1), GLint(auiTextures[c_nPackedTextureCount + 1]));
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(c_nPackedTextureCount + 2, auiTextures);
    // Releasing the shared objects gives the material program back.
    auto CountPrograms = [] {
        int n = 0;
        for (GLuint i = 1; i < 512; ++i)
            n += glIsProgram(i) == GL_TRUE;
        return n;
    };
    const int nPrograms = CountPrograms();
    COpenGLPreview::ReleaseSharedGLObjects();
    EXPECT_EQ(CountPrograms(), nPrograms - 1);
    preview.doneCurrent();
}

// The card is lit by 0.55 + 0.6 x the diffuse term of the fixed light, which at the default view lies between
// about 0.4 and 0.75 across the card: a grey of 0.8 shows between 0.75 and 1.0 of its own brightness, never above. Z is up in the picture.
TEST_F(OpenGLPreviewMaterialUnits, CardIsLitAsItsColourTimesTheLightFactor)
{
    CAssets::SMaterial& sGrey = AddMaterial("Grey");
    sGrey.Maps[0].TexEnabled = false;
    sGrey.Maps[0].ColorX = sGrey.Maps[0].ColorY = sGrey.Maps[0].ColorZ = 0.8f;

    COpenGLPreview preview;
    ASSERT_NO_FATAL_FAILURE(ShowPreview(preview, sGrey));
    const QImage image = preview.grabFramebuffer();
    SaveTestArtifact(image, "preview_material_lit_grey");
    int nCard = 0;
    int nLowest = 255;
    int nHighest = 0;
    std::vector<int> vecLeftmost(size_t(image.height()), image.width());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const int nGrey = qGreen(image.pixel(x, y)); nGrey > 90)
            {
                ++nCard;
                nLowest = std::min(nLowest, nGrey);
                nHighest = std::max(nHighest, nGrey);
                vecLeftmost[size_t(y)] = std::min(vecLeftmost[size_t(y)], x);
            }
    EXPECT_GT(nCard, image.width() * image.height() / 8);
    // Seen with Z up, the card stands upright: its left edge runs straight down the picture.
    const int nTopLeft = vecLeftmost[size_t(image.height() / 10)];
    const int nBottomLeft = vecLeftmost[size_t(image.height() * 8 / 10)];
    EXPECT_LT(nTopLeft, image.width() / 2);
    EXPECT_LE(std::abs(nTopLeft - nBottomLeft), image.width() / 20) << nTopLeft << " " << nBottomLeft;
    EXPECT_GE(nLowest, int(0.75 * 0.8 * 255));
    EXPECT_LE(nHighest, int(std::lround(0.8 * 255)) + 1);
    preview.makeCurrent();
    COpenGLPreview::ReleaseSharedGLObjects();
    preview.doneCurrent();
}

// The card's opacity is the Opacity map's value, not the Color map's: a card of opacity 0 leaves only the background
// whatever its colour, and a fully opaque one shows even with no red in its colour.
// The camera circles the origin at one distance: turned a quarter round and up to the polar limit, it looks down
// at the card from close by, which still fills a good part of the view.
TEST_F(OpenGLPreviewMaterialUnits, OpacityMapAndTurnedCamera)
{
    CAssets::SMaterial& sCard = AddMaterial("Card");
    sCard.Maps[0].TexEnabled = false;
    sCard.Maps[1].TexEnabled = false;

    COpenGLPreview preview;
    ASSERT_NO_FATAL_FAILURE(ShowPreview(preview, sCard));
    // Pixels well above the dark background in any channel.
    auto CardPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += std::max({qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))}) > 110;
        return n;
    };

    struct SCase
    {
            const char* szName;
            float fRed;
            float fOpacity;
            bool bShown;
    };
    for (const SCase& sCase : {SCase{"transparent grey", 0.8f, 0.0f, false}, SCase{"opaque green", 0.0f, 1.0f, true}})
    {
        sCard.Maps[0].ColorX = sCase.fRed;
        sCard.Maps[0].ColorY = sCard.Maps[0].ColorZ = 0.8f;
        sCard.Maps[1].ColorX = sCard.Maps[1].ColorY = sCard.Maps[1].ColorZ = sCase.fOpacity;
        preview.update();
        const QImage image = preview.grabFramebuffer();
        SaveTestArtifact(image, QString("preview_material_opacity_%1").arg(sCase.bShown ? "shown" : "hidden"));
        EXPECT_EQ(CardPixels(image) > image.width() * image.height() / 8, sCase.bShown) << sCase.szName;
        EXPECT_EQ(CardPixels(image) > 0, sCase.bShown) << sCase.szName;
    }

    // A quarter turn about the vertical and up to the limit; the card keeps most of its face towards the camera.
    const int nDefault = CardPixels(preview.grabFramebuffer());
    preview.m_afView[0] = 0.0f;
    preview.m_afView[1] = -0.31415927f;
    preview.update();
    const QImage turned = preview.grabFramebuffer();
    SaveTestArtifact(turned, "preview_material_turned_to_the_limit");
    EXPECT_GT(CardPixels(turned), nDefault / 3) << nDefault;

    preview.makeCurrent();
    COpenGLPreview::ReleaseSharedGLObjects();
    preview.doneCurrent();
}
