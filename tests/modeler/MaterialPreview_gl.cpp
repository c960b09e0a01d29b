// The material pane's pictures from the GL preview: the preview's framebuffer holds the current material's colour
// on the sample mesh, the thumbnail it renders is a PNG of 50 x the display scale whose pixels are not all
// background, a material without GL textures keeps the thumbnail it had, and the set pane's member button shows
// the thumbnail. The map editor's preview shows a map through its adjustments: inverting a map inverts its picture.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMaterialSetPane.h"
#include "mesh_tools/OpenGLPreview.h"
#include "model/TreeModel.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// Twice the display scale; the material preview draws on the sample mesh of the application data only inside
// the active tree.
class CTwiceScaledSysApp : public CRecordingSysApp
{
    public:
        float GetDevicePixelRatio(bool bScreen) override { return bScreen ? 2.0f : 1.0f; }
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        std::string GetApplicationDir() override { return std::string(GROVANITH_TEST_DATA_DIR) + "/.."; }

        CTreeModel* m_pModel = nullptr;
};

// Pixels of the orange material as the lit sample mesh shows it: red strong, green about half of it, no blue.
int CountOrange(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 120 && std::abs(2 * c.green() - c.red()) < 24 && c.blue() < 16;
        }
    return n;
}

// A sys app whose active tree is the test's model (the map preview draws only inside a tree window).
class CActiveModelSysApp : public CRecordingSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }

        CTreeModel* m_pModel = nullptr;
};

int CountNearColour(const QImage& image, const QColor& color, int nTolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) <= nTolerance && std::abs(c.green() - color.green()) <= nTolerance &&
                 std::abs(c.blue() - color.blue()) <= nTolerance;
        }
    return n;
}

TEST(MaterialPreviewGl, PreviewThumbnailAndMemberButton)
{
    CTwiceScaledSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeModel model;
    sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Bark";
    const int nBark = assets.AddMaterial(strName, -1);
    assets.m_asMaterials[static_cast<size_t>(nBark)].Maps[0].ColorX = 1.0f; // orange, untextured
    assets.m_asMaterials[static_cast<size_t>(nBark)].Maps[0].ColorY = 0.5f;
    assets.m_asMaterials[static_cast<size_t>(nBark)].Maps[0].ColorZ = 0.0f;
    assets.m_asMaterials[static_cast<size_t>(nBark)].Maps[0].TexEnabled = false;

    CAssetMaterialPane pane(nullptr);
    pane.resize(300, 700);
    pane.SetAssets(&assets);
    pane.UpdateGUI();
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_pwPreview->isValid(); }, 10000));
    const QImage picture = pane.m_pwPreview->grabFramebuffer();
    SaveTestArtifact(picture, "material-preview");
    EXPECT_GT(CountOrange(picture), picture.width() * picture.height() / 10);

    // Without GL textures there is nothing to render: the old thumbnail stays.
    CAssets::SMaterial& sBark = assets.m_asMaterials[static_cast<size_t>(nBark)];
    sBark.Preview = {1, 2, 3};
    pane.RenderPreviewImage();
    EXPECT_EQ(sBark.Preview, (std::vector<uint8_t>{1, 2, 3}));

    // With a texture (a name of the preview's context) the thumbnail is rendered.
    pane.m_pwPreview->makeCurrent();
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    pane.m_pwPreview->doneCurrent();
    sBark.PackedTextures[0] = uiTexture;
    pane.RenderPreviewImage();
    sBark.PackedTextures[0] = 0;
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(sBark.Preview.data(), static_cast<int>(sBark.Preview.size()), "PNG"));
    SaveTestArtifact(thumbnail, "material-thumbnail");
    EXPECT_EQ(thumbnail.size(), QSize(100, 100));
    const int nBackground =
        CountNearColour(thumbnail, QColor(56, 56, 56), 2) + CountNearColour(thumbnail, QColor(76, 76, 76), 2);
    EXPECT_LT(nBackground, thumbnail.width() * thumbnail.height());
    EXPECT_GT(CountOrange(thumbnail), 0);

    // The set pane's member row shows it.
    std::string strSet = "Bark Set";
    const int nSet = assets.AddMaterial(strSet, -1);
    assets.m_asMaterials[static_cast<size_t>(nSet)].IsGroup = true;
    assets.m_asMaterials[static_cast<size_t>(nSet)].Members = {{assets.m_asMaterials[0].ID, 1.0f}};
    CAssetMaterialSetPane setPane(nullptr);
    setPane.SetTreeModel(&model);
    ASSERT_EQ(setPane.GetRows().size(), 1u);
    EXPECT_FALSE(setPane.GetRows()[0]->m_pPreview->icon().isNull());

    pane.m_pwPreview->makeCurrent();
    glDeleteTextures(1, &uiTexture);
    pane.m_pwPreview->doneCurrent();
}

TEST(MaterialPreviewGl, MapPreviewShowsTheMapThroughItsAdjustments)
{
    CActiveModelSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTreeModel model;
    sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Bark";
    CAssets::SMaterial& sBark = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];

    COpenGLPreview preview;
    preview.resize(64, 64);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.isValid(); }, 10000));
    // Packed texture 0 holds the Color map in its colour and the Opacity map in its alpha.
    preview.makeCurrent();
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    const uint8_t aTexel[16] = {100, 60, 200, 64, 100, 60, 200, 64, 100, 60, 200, 64, 100, 60, 200, 64}; // BGRA
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, aTexel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    preview.doneCurrent();
    sBark.PackedTextures[0] = uiTexture;
    for (int nMap : {0, 1})
    {
        SMaterialMap& sMap = sBark.Maps[static_cast<size_t>(nMap)];
        sMap.TexFilename = "bark.png";
        sMap.TexEnabled = true;
        sMap.TextureDirty = false;
        sMap.TexSizeX = 2.0f;
        sMap.TexSizeY = 2.0f;
    }

    struct SCase
    {
            int nMap;
            bool bInvert;
            QColor cExpected;
    };
    const SCase asCases[] = {{0, false, QColor(200, 60, 100)},
                             {0, true, QColor(55, 195, 155)},
                             {1, false, QColor(64, 64, 64)},
                             {1, true, QColor(191, 191, 191)}};
    for (const SCase& sCase : asCases)
    {
        sBark.Maps[static_cast<size_t>(sCase.nMap)].TexInvert = sCase.bInvert;
        preview.SetMaterialMap(&sBark, sCase.nMap, false, false);
        const QImage picture = preview.grabFramebuffer();
        SaveTestArtifact(picture, QString("map-preview-%1%2").arg(sCase.nMap).arg(sCase.bInvert ? "-inverted" : ""));
        EXPECT_GT(CountNearColour(picture, sCase.cExpected, 3), picture.width() * picture.height() * 9 / 10)
            << "map " << sCase.nMap << (sCase.bInvert ? " inverted" : "") << ": "
            << picture.pixelColor(picture.width() / 2, picture.height() / 2).name().toStdString();
    }

    sBark.PackedTextures[0] = 0;
    preview.makeCurrent();
    glDeleteTextures(1, &uiTexture);
    preview.doneCurrent();
}
} // namespace
