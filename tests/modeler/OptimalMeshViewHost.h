#pragma once
// Test kit of the cut-out view's GL tests (header only).
//   COptimalMeshViewSysApp    the system of an active tree window: GPU work allowed, the repository's shader and
//                             render mode folders.
//   COptimalMeshViewTest<T>   a shown, painted 300 x 300 view over an empty tree model under the system T, with the
//                             view-space to device pixel and logical widget point mappings, a mouse move, a search
//                             for a pixel near a point, and a white material over a 2 x 2 texture drawn through the
//                             model's shaders.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "render/ShaderProgram.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

// The view draws its overlays only for an active tree window.
class COptimalMeshViewSysApp : public CRecordingSysApp
{
    public:
        CTreeModel* GetActiveTreeModel(bool) override { return m_pModel; }
        bool IsGpuWorkAllowed() override { return true; }
        std::string GetStandardShadersDir() override { return DataRoot() + "standard_shaders/"; }
        std::string GetRenderModesDir() override { return DataRoot() + "render_modes/"; }

        CTreeModel* m_pModel = nullptr;

    private:
        static std::string DataRoot() { return std::string(GROVANITH_TEST_DATA_DIR) + "/../../"; }
};

template <class TSysApp = COptimalMeshViewSysApp> class COptimalMeshViewTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pModel = &m_model;
            m_view.resize(300, 300);
            m_view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view, 30000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.isValid(); }, 10000));
            // A paint builds the view transform, as the view does before it takes input.
            m_view.grabFramebuffer();
        }

        // The device position of a view-space point, y up.
        OxaVec3 ViewToScreen(float fU, float fV) const
        {
            return TransformPointByMatrix4(OxaVec3(fU, fV, 0.0f), m_view.m_mViewToScreen);
        }

        // The device pixel of a view-space point, y down as in a grabbed image.
        QPoint Pixel(float fU, float fV) const
        {
            const OxaVec3 p = ViewToScreen(fU, fV);
            return QPoint(int(std::lround(p.x)), int(std::lround(m_view.height() * m_view.devicePixelRatioF() - p.y)));
        }

        // The logical widget position of a view-space point.
        QPoint At(float fU, float fV) const
        {
            const OxaVec3 p = ViewToScreen(fU, fV);
            const double dRatio = m_view.devicePixelRatioF();
            return QPoint(int(std::lround(p.x / dRatio)), int(std::lround(m_view.height() - p.y / dRatio)));
        }

        void Move(const QPoint& pt, Qt::MouseButtons buttons = Qt::NoButton)
        {
            QMouseEvent event(QEvent::MouseMove, QPointF(pt), m_view.mapToGlobal(QPointF(pt)), Qt::NoButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(&m_view, &event);
        }

        SCutoutEditorState& State() { return m_view.m_sState; }

        // Whether a pixel of the image within nRadius of pt (a square) passes fnIs.
        static bool AnyPixelNear(const QImage& image, const QPoint& pt, int nRadius,
                                 const std::function<bool(QRgb)>& fnIs)
        {
            for (int y = pt.y() - nRadius; y <= pt.y() + nRadius; ++y)
                for (int x = pt.x() - nRadius; x <= pt.x() + nRadius; ++x)
                    if (image.valid(x, y) && fnIs(image.pixel(x, y)))
                        return true;
            return false;
        }

        // The library's only material, "Leaf", with every map's colour white.
        CAssets::SMaterial& AddWhiteLeaf()
        {
            CAssets& assets = m_model.GetAssets();
            assets.m_asMaterials.clear();
            std::string strName = "Leaf";
            CAssets::SMaterial& sLeaf = assets.m_asMaterials[size_t(assets.AddMaterial(strName, -1))];
            for (SMaterialMap& map : sLeaf.Maps)
            {
                map.ColorX = 1.0f;
                map.ColorY = 1.0f;
                map.ColorZ = 1.0f;
            }
            return sLeaf;
        }

        // Loads the model's shaders afresh in the view's context and gives the material 2 x 2 RGBA texels (bottom
        // row first, nearest filtering) as its first packed texture, named in uiTexture.
        void LoadShadersAndTexels(CAssets::SMaterial& sMaterial, const uint8_t (&auTexels)[16], GLuint& uiTexture)
        {
            m_view.makeCurrent();
            DeleteShaderPrograms();
            ASSERT_TRUE(m_model.LoadShaders()) << m_sysApp.GetPrintedText();
            glGenTextures(1, &uiTexture);
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, auTexels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, 0);
            m_view.doneCurrent();
            sMaterial.PackedTextures[0] = uiTexture;
        }

        // Gives back the texture and the shader programs the test made, and takes the material off the view.
        void ReleaseMaterial(GLuint uiTexture)
        {
            m_view.makeCurrent();
            glDeleteTextures(1, &uiTexture);
            glUseProgram(0);
            DeleteShaderPrograms();
            m_view.doneCurrent();
            State().m_pMaterial = nullptr;
        }

        TSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        COptimalMeshWidget m_view;
};
