// The UV area view's picture: the checkerboard of 7-pixel squares (grey 0.4 on 0.35), the material's map on the
// unit square, the darkened strips outside it, the edited area's quad and its four handles at its corners; without
// a material a square fit and no map; without a tree window nothing.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "mesh_tools/UVMeshWidget.h"
#include "model/TreeModel.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
constexpr int c_nViewSide = 140;

class CUVViewSysApp : public CRecordingSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        CTreeModel* m_pModel = nullptr;
};

class UVMeshWidgetGl : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pModel = &m_model;
            m_view.resize(c_nViewSide, c_nViewSide);
            m_view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view, 30000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.isValid(); }, 10000));
        }
        void TearDown() override
        {
            if (m_uiTexture != 0)
            {
                m_view.makeCurrent();
                glDeleteTextures(1, &m_uiTexture);
                m_view.doneCurrent();
            }
        }

        // A 2 x 1 map of one green: at zoom 1 it fills the width and the middle half of the square view.
        void GiveGreenMap()
        {
            m_view.makeCurrent();
            glGenTextures(1, &m_uiTexture);
            glBindTexture(GL_TEXTURE_2D, m_uiTexture);
            const uint8_t aTexels[8] = {0, 200, 0, 255, 0, 200, 0, 255}; // BGRA
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, aTexels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            m_view.doneCurrent();
            m_sMaterial.PackedTextures[0] = m_uiTexture;
            m_sMaterial.PackedTextureSizes[0] = OxaVec2(256.0f, 128.0f);
            m_view.SetMaterial(&m_sMaterial);
        }
        QImage Picture(const char* szStep)
        {
            const QImage image = m_view.grabFramebuffer();
            SaveTestArtifact(image, QString("UVMeshWidgetGl_%1_%2")
                                        .arg(::testing::UnitTest::GetInstance()->current_test_info()->name(), szStep));
            return image;
        }
        // The pixel at (x, y) counted from the bottom left, as the view draws.
        static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, image.height() - 1 - y); }

        CUVViewSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CAssets::SMaterial m_sMaterial;
        CUVMeshWidget m_view;
        GLuint m_uiTexture = 0;
};

bool IsGrey(const QColor& c, int nLevel)
{
    return std::abs(c.red() - nLevel) <= 2 && std::abs(c.green() - nLevel) <= 2 && std::abs(c.blue() - nLevel) <= 2;
}
} // namespace

TEST_F(UVMeshWidgetGl, TheMapInsideTheUnitSquareTheDarkStripsTheAreaAndItsHandles)
{
    GiveGreenMap();
    m_view.m_aCorners = {OxaVec3(0.25f, 0.25f, 0), OxaVec3(0.75f, 0.25f, 0), OxaVec3(0.75f, 0.75f, 0),
                         OxaVec3(0.25f, 0.75f, 0)};
    const QImage image = Picture("map");
    ASSERT_EQ(image.width(), c_nViewSide);
    // The unit square covers y 35 to 105: the strips below and above it are the checkerboard at half strength.
    EXPECT_TRUE(IsGrey(At(image, 3, 3), 45)) << At(image, 3, 3).name().toStdString();   // square (0, 0): 0.35
    EXPECT_TRUE(IsGrey(At(image, 10, 3), 51)) << At(image, 10, 3).name().toStdString(); // square (1, 0): 0.4
    EXPECT_TRUE(IsGrey(At(image, 10, 136), IsGrey(At(image, 3, 136), 45) ? 51 : 45));
    // The map: green where the area is not.
    const QColor map = At(image, 10, 40);
    EXPECT_LT(map.red(), 10);
    EXPECT_GT(map.green(), 190);
    EXPECT_LT(map.blue(), 10);
    // The area (x 35 to 105, y 52.5 to 87.5) is cyan at 0.3 over the map.
    const QColor area = At(image, 70, 70);
    EXPECT_NEAR(area.blue(), 77, 4);
    EXPECT_NEAR(area.green(), 216, 4);
    EXPECT_LT(area.red(), 10);
    // The four handles: red discs at the corners, not on the map or the area.
    for (const auto& [x, y] : {std::pair{35, 53}, std::pair{104, 53}, std::pair{104, 87}, std::pair{35, 87}})
    {
        const QColor handle = At(image, x, y);
        EXPECT_GT(handle.red(), 150) << x << ", " << y;
        EXPECT_LT(handle.green(), 110) << x << ", " << y;
    }
    EXPECT_LT(At(image, 35 + 12, 53).red(), 20);
    // Without the bitmap font the labels say so.
    EXPECT_NE(m_sysApp.GetPrintedText().find("<error> OxaTextureText is not initialized.\n"), std::string::npos);

    // The hovered whole area turns yellow.
    m_view.m_nActiveElement = c_nUVActiveArea;
    const QColor hovered = At(Picture("hovered"), 70, 70);
    EXPECT_GT(hovered.red(), 60);
    EXPECT_GT(hovered.green(), 200);
}

TEST_F(UVMeshWidgetGl, WithoutAMaterialTheFitIsSquareAndWithoutATreeNothingIsDrawn)
{
    m_view.m_aCorners = {OxaVec3(0.4f, 0.4f, 0), OxaVec3(0.6f, 0.4f, 0), OxaVec3(0.6f, 0.6f, 0),
                         OxaVec3(0.4f, 0.6f, 0)};
    const QImage image = Picture("no-material");
    // No map and no dark strips: the checkerboard runs undarkened to the edges.
    EXPECT_TRUE(IsGrey(At(image, 3, 3), 89)) << At(image, 3, 3).name().toStdString();
    EXPECT_TRUE(IsGrey(At(image, 10, 3), 102)) << At(image, 10, 3).name().toStdString();
    EXPECT_TRUE(IsGrey(At(image, 10, 136), 89) || IsGrey(At(image, 10, 136), 102));
    // The handles sit at the corners of a square fit: (56, 56) and (84, 84).
    EXPECT_GT(At(image, 56, 56).red(), 150);
    EXPECT_GT(At(image, 84, 84).red(), 150);

    // Without a tree window the paint draws nothing: no handle appears where the corners moved.
    m_sysApp.m_pModel = nullptr;
    m_view.m_aCorners = {OxaVec3(0.1f, 0.1f, 0), OxaVec3(0.2f, 0.1f, 0), OxaVec3(0.2f, 0.2f, 0),
                         OxaVec3(0.1f, 0.2f, 0)};
    const QImage after = Picture("no-tree");
    EXPECT_LT(At(after, 14, 14).red(), 120);
}
