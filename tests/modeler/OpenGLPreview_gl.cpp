// The asset preview in its framebuffer, across its five modes: the checker behind everything, a displacement map's
// grey ramp keeps its dark and bright sides, a mask or mesh level whose file gave nothing shows the red
// missing-asset mark, the height follows the map, a mesh level's oriented anchors show their three axes in red,
// green and blue through the mesh in front of them, a material on the shared sample mesh (read once for every
// preview, again while it is missing), a long map zoomed to fill its button, the export window hiding every
// picture, the normal-map flag left at 0 after a map picture, and the button's drop filter.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "model/TreeModel.h"
#include "tables/CoreTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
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

// The services the previews ask: the active tree's model, the application folder (the sample mesh lies in its
// "../app_data") and whether the export progress window is shown.
class CPreviewSysApp : public CNeutralSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        bool IsExportProgressShown() override { return m_bExportShown; }

        CTreeModel* m_pModel = nullptr;
        std::string m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
        bool m_bExportShown = false;
};

int CountNear(const QImage& image, const QColor& color, int nTolerance)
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

// Pixels that are neither the background nor the checker.
int CountForeground(const QImage& image)
{
    return image.width() * image.height() - CountNear(image, QColor(56, 56, 56), 2) -
           CountNear(image, QColor(76, 76, 76), 2);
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

        // A 2 x 2 RGBA texture of one BGRA texel in the preview's context (the contexts share their names).
        GLuint MakeTexture(const uint8_t (&aBgra)[4])
        {
            m_preview.makeCurrent();
            GLuint uiTexture = 0;
            glGenTextures(1, &uiTexture);
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            uint8_t aTexels[16];
            for (int i = 0; i < 16; ++i)
                aTexels[i] = aBgra[i % 4];
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, aTexels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            m_preview.doneCurrent();
            m_vecTextures.push_back(uiTexture);
            return uiTexture;
        }

        void TearDown() override
        {
            m_preview.makeCurrent();
            if (!m_vecTextures.empty())
                glDeleteTextures(static_cast<GLsizei>(m_vecTextures.size()), m_vecTextures.data());
            COpenGLPreview::ReleaseSharedGLObjects();
            m_preview.doneCurrent();
        }

        CPreviewSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        COpenGLPreview m_preview;
        std::vector<GLuint> m_vecTextures;
};

// The checker's 7-pixel cells: filled where column + row is odd, counted as int(side / 7 + 0.5), so a side
// below 4 pixels has none. Drawn into the preview's own framebuffer at a forced size, read back from GL (rows
// from the bottom).
TEST_F(OpenGLPreviewGl, CheckerCellsAndTheirCountBySize)
{
    Picture("preview_checker");
    m_preview.makeCurrent();
    auto Read = [&](int nWidth, int nHeight, int x, int y) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_preview.defaultFramebufferObject());
        m_preview.RenderInto(nWidth, nHeight);
        uint8_t aPixel[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aPixel);
        return static_cast<int>(aPixel[0]);
    };
    EXPECT_EQ(Read(200, 200, 3, 3), 56);   // cell (0, 0)
    EXPECT_EQ(Read(200, 200, 10, 3), 76);  // cell (1, 0)
    EXPECT_EQ(Read(200, 200, 3, 10), 76);  // cell (0, 1)
    EXPECT_EQ(Read(200, 200, 10, 10), 56); // cell (1, 1)
    // Four pixels wide make one column, so cell (0, 1) is drawn; three make none.
    EXPECT_EQ(Read(4, 14, 2, 10), 76);
    EXPECT_EQ(Read(3, 14, 1, 10), 56);
    m_preview.doneCurrent();
}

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
    // Height for width: the image's proportion, never below the width; the width alone while hidden.
    struct SCase
    {
            int nWidth, nHeight;
            bool bVisible;
            int nExpected;
    };
    for (const SCase& sCase : {SCase{8, 4, true, 200}, SCase{4, 8, true, 400}, SCase{100, 300, true, 600},
                               SCase{300, 100, true, 200}, SCase{100, 300, false, 200}})
    {
        sMap.ImageWidth = sCase.nWidth;
        sMap.ImageHeight = sCase.nHeight;
        m_preview.setVisible(sCase.bVisible);
        EXPECT_EQ(m_preview.heightForWidth(200), sCase.nExpected) << sCase.nWidth << " x " << sCase.nHeight;
    }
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

TEST_F(OpenGLPreviewGl, MeshLevelWithAFileAndNoTrianglesShowsTheMissingMark)
{
    CAssets::SMesh sMesh;
    sMesh.Lods[0].Filename = "/nowhere/leaf.obj";
    m_preview.SetMesh(&sMesh, false);
    const QImage image = Picture("preview_mesh_missing");
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor::fromRgbF(0.8f, 0.2f, 0.2f));
    // A collection reads no files: nothing is missing.
    sMesh.Collection = true;
    m_preview.SetMesh(&sMesh, false);
    const QImage collection = m_preview.grabFramebuffer();
    EXPECT_NE(collection.pixelColor(collection.width() / 2, collection.height() / 2),
              QColor::fromRgbF(0.8f, 0.2f, 0.2f));
}

// The material on the sample mesh: its colour fills a good part of the view, read from disk once for two
// previews; without an active tree or a material only the background shows; a sample mesh that is missing is
// looked for again at each paint.
TEST_F(OpenGLPreviewGl, MaterialOnTheSharedSampleMesh)
{
    CTreeModel model;
    m_sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Leaf";
    CAssets::SMaterial& sLeaf = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sLeaf.Maps[0].TexEnabled = false;
    sLeaf.Maps[0].ColorX = 0.2f;
    sLeaf.Maps[0].ColorY = 0.9f;
    sLeaf.Maps[0].ColorZ = 0.1f;
    m_preview.m_eMode = COpenGLPreview::eMaterial;
    m_preview.m_pData = &sLeaf;
    COpenGLPreview::SetDefaultMaterialView(m_preview.m_afView);

    // Start without the shared buffer.
    Picture("preview_material_warmup");
    m_preview.makeCurrent();
    COpenGLPreview::ReleaseSharedGLObjects();
    m_preview.doneCurrent();
    const int nReads = COpenGLPreview::GetSampleMeshReadCount();
    const QImage image = Picture("preview_material_sample_mesh");
    COpenGLPreview second;
    second.m_eMode = COpenGLPreview::eMaterial;
    second.m_pData = &sLeaf;
    COpenGLPreview::SetDefaultMaterialView(second.m_afView);
    second.resize(120, 120);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second, 30000));
    const QImage other = second.grabFramebuffer();
    EXPECT_EQ(COpenGLPreview::GetSampleMeshReadCount(), nReads + 1);
    EXPECT_TRUE(COpenGLPreview::HasSampleMesh());

    auto Green = [](const QImage& picture) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
            {
                const QColor c = picture.pixelColor(x, y);
                n += c.green() > 100 && c.green() > 2 * c.red() && c.green() > 4 * c.blue();
            }
        return n;
    };
    EXPECT_GT(Green(image), image.width() * image.height() / 8);
    EXPECT_GT(Green(other), other.width() * other.height() / 8);
    // Lit, not flat: the bent card's shading varies across it.
    int nLowest = 255;
    int nHighest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.green() > 100 && c.green() > 2 * c.red())
                nLowest = std::min(nLowest, c.green()), nHighest = std::max(nHighest, c.green());
    EXPECT_GT(nHighest - nLowest, 10);

    // No active tree, then no material: the background alone.
    m_sysApp.m_pModel = nullptr;
    m_preview.update();
    EXPECT_EQ(CountForeground(m_preview.grabFramebuffer()), 0);
    m_sysApp.m_pModel = &model;
    m_preview.m_pData = nullptr;
    m_preview.update();
    EXPECT_EQ(CountForeground(m_preview.grabFramebuffer()), 0);

    // A missing file leaves the buffer empty, and every paint reads again.
    m_preview.m_pData = &sLeaf;
    m_preview.makeCurrent();
    COpenGLPreview::ReleaseSharedGLObjects();
    m_preview.doneCurrent();
    m_sysApp.m_strApplicationDir = "/nowhere/bin";
    const int nBefore = COpenGLPreview::GetSampleMeshReadCount();
    EXPECT_EQ(CountForeground(m_preview.grabFramebuffer()), 0);
    m_preview.update();
    EXPECT_EQ(CountForeground(m_preview.grabFramebuffer()), 0);
    EXPECT_EQ(COpenGLPreview::GetSampleMeshReadCount(), nBefore + 2);
    EXPECT_FALSE(COpenGLPreview::HasSampleMesh());
    m_sysApp.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
    EXPECT_GT(Green(m_preview.grabFramebuffer()), image.width() * image.height() / 8);
}

// A damaged sample mesh is not taken (nothing is read past its counts, no index at or past the vertex count): the
// buffer stays empty and the preview shows its background; the whole file gives the mesh.
TEST_F(OpenGLPreviewGl, DamagedSampleMeshIsNotTaken)
{
    QFile source(QString::fromStdString(m_sysApp.m_strApplicationDir) + "/../app_data/Asset Bars/material_tex.skd");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    ASSERT_GT(whole.size(), 8);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath(folder.filePath("bin")) && QDir().mkpath(folder.filePath("app_data/Asset Bars")));
    m_sysApp.m_strApplicationDir = folder.filePath("bin").toStdString();

    CTreeModel model;
    m_sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Leaf";
    CAssets::SMaterial& sLeaf = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sLeaf.Maps[0].TexEnabled = false;
    sLeaf.Maps[0].ColorX = 0.2f;
    sLeaf.Maps[0].ColorY = 0.9f;
    sLeaf.Maps[0].ColorZ = 0.1f;
    m_preview.m_eMode = COpenGLPreview::eMaterial;
    m_preview.m_pData = &sLeaf;
    COpenGLPreview::SetDefaultMaterialView(m_preview.m_afView);
    Picture("preview_material_damaged_warmup");

    QByteArray badIndex = whole;
    uint32_t uiVertices = 0;
    std::memcpy(&uiVertices, whole.constData(), 4);
    std::memcpy(badIndex.data() + badIndex.size() - 4, &uiVertices, 4);
    struct SCase
    {
            const char* szName;
            QByteArray bytes;
            bool bTaken;
    };
    for (const SCase& sCase : {SCase{"one byte short", whole.left(whole.size() - 1), false},
                               SCase{"no index count", whole.left(4 + 164 * static_cast<int>(uiVertices) + 2), false},
                               SCase{"index past the vertices", badIndex, false}, SCase{"whole", whole, true}})
    {
        QFile file(folder.filePath("app_data/Asset Bars/material_tex.skd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sCase.bytes);
        file.close();
        m_preview.makeCurrent();
        COpenGLPreview::ReleaseSharedGLObjects();
        m_preview.doneCurrent();
        m_preview.update();
        const QImage image = m_preview.grabFramebuffer();
        EXPECT_EQ(COpenGLPreview::HasSampleMesh(), sCase.bTaken) << sCase.szName;
        EXPECT_EQ(CountForeground(image) > 1000, sCase.bTaken) << sCase.szName;
    }
}

// Dragging in Material mode turns the camera: the azimuth by -0.01 per pixel across, the polar angle by 0.01
// per pixel down, held within [-3 pi / 4, -pi / 10]; a double click gives the default view back.
TEST_F(OpenGLPreviewGl, MaterialDragClampsThePolarAngle)
{
    m_preview.m_eMode = COpenGLPreview::eMaterial;
    COpenGLPreview::SetDefaultMaterialView(m_preview.m_afView);
    Picture("preview_material_drag");
    auto Send = [&](QEvent::Type eType, QPointF pt, Qt::MouseButton eButton, Qt::MouseButtons eButtons) {
        QMouseEvent event(eType, pt, m_preview.mapToGlobal(pt), eButton, eButtons, Qt::NoModifier);
        QApplication::sendEvent(&m_preview, &event);
    };
    Send(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, {60, 70}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(m_preview.m_afView[0], -1.5707964f - 0.1f, 1e-5f);
    EXPECT_NEAR(m_preview.m_afView[1], -1.7278761f + 0.2f, 1e-5f);
    Send(QEvent::MouseMove, {60, 1000}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_preview.m_afView[1], -0.31415927f);
    Send(QEvent::MouseMove, {60, -1000}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_preview.m_afView[1], -2.3561945f);
    Send(QEvent::MouseButtonRelease, {60, -1000}, Qt::LeftButton, Qt::NoButton);
    Send(QEvent::MouseButtonDblClick, {60, 60}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_preview.m_afView[0], -1.5707964f);
    EXPECT_FLOAT_EQ(m_preview.m_afView[1], -1.7278761f);
}

// A map button's picture: a map four times as long as high fills a square view at zoom 4, one twice as long
// stays at zoom 1; a Normal map's picture leaves the shader block's normal-map and map-preview floats at 0.
TEST_F(OpenGLPreviewGl, MapFitZoomAndTheNormalMapFlag)
{
    CTreeModel model;
    m_sysApp.m_pModel = &model;
    CAssets& assets = model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Bark";
    CAssets::SMaterial& sBark = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    Picture("preview_map_warmup");
    sBark.PackedTextures[0] = MakeTexture({40, 160, 80, 255});
    sBark.PackedTextures[1] = MakeTexture({255, 128, 128, 255});
    for (int nMap : {0, 2})
    {
        SMaterialMap& sMap = sBark.Maps[static_cast<size_t>(nMap)];
        sMap.TexFilename = "bark.png";
        sMap.TexEnabled = true;
        sMap.TextureDirty = false;
    }
    struct SCase
    {
            float fSizeX, fSizeY, fZoom;
    };
    for (const SCase& sCase : {SCase{1024, 256, 4}, SCase{512, 256, 1}, SCase{256, 1024, 4}})
    {
        sBark.Maps[0].TexSizeX = sCase.fSizeX;
        sBark.Maps[0].TexSizeY = sCase.fSizeY;
        m_preview.SetMaterialMap(&sBark, 0, true, true);
        const QImage image = m_preview.grabFramebuffer();
        EXPECT_FLOAT_EQ(m_preview.m_afView[0], sCase.fZoom) << sCase.fSizeX << " x " << sCase.fSizeY;
        // Zoomed to fill, the map covers the whole square view.
        EXPECT_EQ(CountForeground(image), sCase.fZoom > 1 ? image.width() * image.height() : CountForeground(image));
    }

    sBark.Maps[2].TexSizeX = 2;
    sBark.Maps[2].TexSizeY = 2;
    ShaderBlockFloat(394) = 1.0f;
    ShaderBlockFloat(163) = 1.0f;
    m_preview.SetMaterialMap(&sBark, 2, false, false);
    const QImage normal = m_preview.grabFramebuffer();
    SaveTestArtifact(normal, "preview_map_normal");
    EXPECT_GT(CountForeground(normal), normal.width() * normal.height() / 2);
    EXPECT_EQ(ShaderBlockFloat(394), 0.0f);
    EXPECT_EQ(ShaderBlockFloat(163), 0.0f);
    for (GLuint& uiTexture : sBark.PackedTextures)
        uiTexture = 0;
}

// While the export progress window is shown every preview draws only its background.
TEST_F(OpenGLPreviewGl, ExportProgressLeavesOnlyTheBackground)
{
    CAssets::SMask sMask;
    sMask.Type = 2;
    sMask.Filename = "/nowhere/gone.png";
    m_preview.SetMask(&sMask);
    EXPECT_GT(CountForeground(Picture("preview_export_before")), 1000);
    m_sysApp.m_bExportShown = true;
    m_preview.update();
    const QImage during = m_preview.grabFramebuffer();
    SaveTestArtifact(during, "preview_export_during");
    EXPECT_EQ(CountForeground(during), 0);
}

// The map button's drop filter: the first URL's extension, compared lower-cased, must name one of the image
// formats the maps load; the button takes drops only when its owner accepts files, on its face as well, and
// reports the local file.
TEST_F(OpenGLPreviewGl, ButtonDropFilter)
{
    struct SCase
    {
            const char* szFile;
            bool bAccepted;
    };
    for (const SCase& sCase :
         {SCase{"/maps/LEAF.PNG", true}, SCase{"/maps/bark.tif", true}, SCase{"/maps/a.b/bark.jpeg", true},
          SCase{"/maps/leaf.dds", false}, SCase{"/maps/leaf.exr", false}, SCase{"/maps/leaf.hdr", false},
          SCase{"/maps/leaf", false}, SCase{"/maps.png/leaf", false}, SCase{".tga", true}})
        EXPECT_EQ(COpenGLPushButton::IsImageFile(sCase.szFile), sCase.bAccepted) << sCase.szFile;

    COpenGLPushButton button;
    button.resize(80, 80);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button, 30000));
    EXPECT_EQ(button.objectName(), "OpenGLPushButton");
    EXPECT_TRUE(button.m_pPreview->isHidden());
    QSignalSpy dropped(&button, &COpenGLPushButton::FileDropped);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/maps/LEAF.PNG"), QUrl::fromLocalFile("/maps/other.dds")});
    auto Enter = [&](QWidget* pTarget) {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
        return event.isAccepted();
    };
    auto Drop = [&](QWidget* pTarget) {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &event);
    };
    EXPECT_FALSE(Enter(&button));
    Drop(&button);
    EXPECT_EQ(dropped.count(), 0);
    button.m_bAcceptFiles = true;
    EXPECT_TRUE(Enter(&button));
    EXPECT_TRUE(Enter(button.m_pPreview));
    Drop(button.m_pPreview);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toString(), "/maps/LEAF.PNG");
    data.setUrls({QUrl::fromLocalFile("/maps/other.dds"), QUrl::fromLocalFile("/maps/LEAF.PNG")});
    EXPECT_FALSE(Enter(&button));

    // Its face is shown with a material while the button is enabled, hidden on a disabled button.
    CAssets::SMaterial sMaterial;
    button.SetMaterial(&sMaterial, 3);
    EXPECT_TRUE(button.IsPreviewShown());
    EXPECT_EQ(button.m_pPreview->m_eMode, COpenGLPreview::eMaterialMap);
    EXPECT_EQ(button.m_pPreview->m_nMapIndex, 3);
    EXPECT_TRUE(button.m_pPreview->m_bUseMapColor);
    EXPECT_TRUE(button.m_pPreview->m_bFitZoom);
    // The face covers the whole button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.m_pPreview->geometry() == button.rect(); }, 5000))
        << button.m_pPreview->geometry().width() << " x " << button.m_pPreview->geometry().height();
    // Mouse events on the face are refused there, so they reach the button: it is pressed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button.m_pPreview->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    button.m_pPreview->m_nLastX = -1;
    QApplication::sendEvent(button.m_pPreview, &press);
    EXPECT_TRUE(button.isDown());
    EXPECT_EQ(button.m_pPreview->m_nLastX, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button.m_pPreview->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button.m_pPreview, &release);
    EXPECT_FALSE(button.isDown());
    button.setEnabled(false);
    button.SetMaterial(&sMaterial, 3);
    EXPECT_TRUE(button.m_pPreview->isHidden());
}
} // namespace
