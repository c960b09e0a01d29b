// The scene objects as the 3D view draws them: the axis indicator in its corner viewport (its place at a device
// pixel ratio of 2, its modes and the renders that show no indicator), and no object of a sample's scene, a new
// tree's or one with a force, a collision object, a projector, a scene camera and a geometry capture falling back
// to the display object's placeholder cube.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "document/TreeDocument.h"
#include "forces/Axis.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "forces/GeoCapture.h"
#include "forces/Projector.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "render/Light.h"
#include "wind/Fan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace
{
constexpr int c_nWidth = 400;
constexpr int c_nHeight = 300;

class CRatioSysApp : public CViewTestSysApp
{
    public:
        float GetDevicePixelRatio(bool) override { return m_fRatio; }
        float m_fRatio = 1.0f;
};

// The pixels of the bound framebuffer that are not the black it was cleared to, and their bounding rectangle.
struct SDrawn
{
        int m_nCount = 0;
        int m_nRed = 0, m_nGreen = 0, m_nBlue = 0; // pixels where that channel clearly dominates
        int m_nLeft = c_nWidth, m_nRight = -1, m_nBottom = c_nHeight, m_nTop = -1;
};

SDrawn ReadDrawn(int nWidth, int nHeight)
{
    std::vector<unsigned char> vecPixels(size_t(nWidth) * size_t(nHeight) * 4);
    glReadPixels(0, 0, nWidth, nHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    SDrawn drawn;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const unsigned char* p = &vecPixels[(size_t(y) * size_t(nWidth) + size_t(x)) * 4];
            if (p[0] + p[1] + p[2] == 0)
                continue;
            ++drawn.m_nCount;
            drawn.m_nRed += p[0] > 60 && p[0] > 2 * std::max(p[1], p[2]);
            drawn.m_nGreen += p[1] > 60 && p[1] > 2 * std::max(p[0], p[2]);
            drawn.m_nBlue += p[2] > 60 && p[2] > 2 * std::max(p[0], p[1]);
            drawn.m_nLeft = std::min(drawn.m_nLeft, x);
            drawn.m_nRight = std::max(drawn.m_nRight, x);
            drawn.m_nBottom = std::min(drawn.m_nBottom, y);
            drawn.m_nTop = std::max(drawn.m_nTop, y);
        }
    return drawn;
}

class SceneObjectDrawingGl : public CGlSizedFramebufferFixture
{
    protected:
        SceneObjectDrawingGl() : CGlSizedFramebufferFixture(c_nWidth, c_nHeight) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_view.m_nViewportWidth = c_nWidth;
            m_view.m_nViewportHeight = c_nHeight;
            m_view.m_fClipNear = 0.1f;
            m_view.m_fClipFar = 100.0f;
            // Looking down at the tree from the side, so that no axis points straight at the viewer.
            const OxaVec3 vecLook = OxaVec3(-1.0f, 0.6f, -0.5f).Normalized();
            const OxaVec3 vecRight = Cross(vecLook, OxaVec3(0.0f, 0.0f, 1.0f)).Normalized();
            m_view.m_vecViewDirection = vecLook;
            m_view.m_vecCameraRight = vecRight;
            m_view.m_vecCameraUp = Cross(vecRight, vecLook);
        }
        SDrawn DrawAxis(CAxis& axis, int nPass = 0)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            axis.Draw(10000000, nPass, &m_view, false);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            return ReadDrawn(c_nWidth, c_nHeight);
        }

        CRatioSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SViewportCamera m_view;
};
} // namespace

TEST_F(SceneObjectDrawingGl, TheAxisIndicatorSitsInItsCornerAtTwiceThePixelRatio)
{
    m_sysApp.m_fRatio = 2.0f;
    CTreeDocument document;
    CAxis& axis = *document.GetModel().m_pAxis;
    axis.InitGraphics();
    const SDrawn drawn = DrawAxis(axis);
    SaveFrame();
    // 130 pixels square: its right edge 104 pixels left of the viewport's, its top edge 32 pixels below its top.
    const CAxis::SCornerViewport corner = CAxis::GetCornerViewport(0, 0, c_nWidth, c_nHeight, 2.0f);
    EXPECT_EQ(corner.m_nSize, 130);
    EXPECT_EQ(c_nWidth - (corner.m_nX + corner.m_nSize), 104);
    EXPECT_EQ(c_nHeight - (corner.m_nY + corner.m_nSize), 32);
    ASSERT_GT(drawn.m_nCount, 0);
    EXPECT_GE(drawn.m_nLeft, corner.m_nX);
    EXPECT_LT(drawn.m_nRight, corner.m_nX + corner.m_nSize);
    EXPECT_GE(drawn.m_nBottom, corner.m_nY);
    EXPECT_LT(drawn.m_nTop, corner.m_nY + corner.m_nSize);
    // The three lines in their colours, each well inside the square around its centre.
    EXPECT_GT(drawn.m_nRed, 10);
    EXPECT_GT(drawn.m_nGreen, 10);
    EXPECT_GT(drawn.m_nBlue, 10);
    // The viewport is handed back as the view had it.
    GLint anViewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, anViewport);
    EXPECT_EQ(anViewport[2], c_nWidth);
    EXPECT_EQ(anViewport[3], c_nHeight);
}

TEST_F(SceneObjectDrawingGl, TheAxisIndicatorShowsByItsModeAndNeverInTheSecondPassOrARender)
{
    CTreeDocument document;
    CAxis& axis = *document.GetModel().m_pAxis;
    axis.InitGraphics();
    struct SCase
    {
            const char* m_szCase;
            int m_nMode;
            bool m_bSelected;
            int m_nPass;
            bool m_bShadow;
            bool m_bImage;
            bool m_bBeauty;
            bool m_bDrawn;
    };
    for (const SCase& c : {SCase{"always", 2, false, 0, false, false, false, true},
                           SCase{"while selected, selected", 1, true, 0, false, false, false, true},
                           SCase{"while selected, not selected", 1, false, 0, false, false, false, false},
                           SCase{"never", 0, true, 0, false, false, false, false},
                           SCase{"second pass", 2, false, 1, false, false, false, false},
                           SCase{"shadow render", 2, false, 0, true, false, false, false},
                           SCase{"image render", 2, false, 0, false, true, false, false},
                           SCase{"beauty render", 2, false, 0, false, false, true, false}})
    {
        SCOPED_TRACE(c.m_szCase);
        m_view.m_nAxisIndicatorMode = c.m_nMode;
        m_view.m_bShadowRender = c.m_bShadow;
        m_sysApp.m_bOverlayHidden = c.m_bImage;
        m_sysApp.m_bBeautyRender = c.m_bBeauty;
        axis.SetSelected(c.m_bSelected);
        EXPECT_EQ(DrawAxis(axis, c.m_nPass).m_nCount > 0, c.m_bDrawn);
    }
}

TEST_F(SceneObjectDrawingGl, NoSceneObjectDrawsThePlaceholderCube)
{
    const QString strSample =
        QFileInfo(QCoreApplication::applicationDirPath() + "/../samples/sample_tree_force.gvm").absoluteFilePath();
    CTreeDocument sample;
    ASSERT_TRUE(sample.OpenModelFile(strSample.toStdString(), false)) << strSample.toStdString();
    ASSERT_FALSE(sample.GetModel().m_vecForces.empty()) << "the sample brings its force";
    CTreeDocument newTree;
    CTreeDocument sceneTree;
    CTreeModel& scene = sceneTree.GetModel();
    CreateForceObject(&scene, 0);
    CreateCollisionObject(&scene);
    CreateProjector(&scene, 0);
    CreateSceneCamera(&scene);
    CreateGeoCapture(&scene);

    m_view.m_nViewportWidth = 64;
    m_view.m_nViewportHeight = 64;
    for (CTreeDocument* pDocument : {&sample, &newTree, &sceneTree})
    {
        CTreeModel& model = pDocument->GetModel();
        std::vector<OxaDisplayObject*> vecObjects = {model.m_pLight, model.m_pFan, model.m_pAxis};
        vecObjects.insert(vecObjects.end(), model.m_vecForces.begin(), model.m_vecForces.end());
        vecObjects.insert(vecObjects.end(), model.m_vecCollisionObjects.begin(), model.m_vecCollisionObjects.end());
        vecObjects.insert(vecObjects.end(), model.m_vecProjectors.begin(), model.m_vecProjectors.end());
        vecObjects.insert(vecObjects.end(), model.m_vecSceneCameras.begin(), model.m_vecSceneCameras.end());
        vecObjects.insert(vecObjects.end(), model.m_vecGeoCaptures.begin(), model.m_vecGeoCaptures.end());
        vecObjects.insert(vecObjects.end(), model.m_vecControlPoints.begin(), model.m_vecControlPoints.end());
        model.CollectObjects(vecObjects, false);
        size_t nDrawn = 0;
        for (OxaDisplayObject* pObject : vecObjects)
        {
            // The tree and its nodes draw their geometry with the model's programs.
            if (pObject == nullptr || pObject == &model || dynamic_cast<CNode*>(pObject) != nullptr)
                continue;
            SCOPED_TRACE(pObject->GetName());
            glViewport(0, 0, 64, 64);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glPushAttrib(GL_ALL_ATTRIB_BITS);
            for (int nPass = 0; nPass < 2; ++nPass)
                pObject->Draw(10000000, nPass, &m_view, false);
            glPopAttrib();
            while (glGetError() != GL_NO_ERROR)
            {
            }
            // The placeholder's colour (0.2, 1.0, 0.5) covers the whole square when the cube is drawn.
            int nPlaceholder = 0;
            for (int y = 0; y < 64; y += 4)
                for (int x = 0; x < 64; x += 4)
                {
                    const auto rgba = ReadPixel(x, y);
                    nPlaceholder += std::abs(rgba[0] - 51) <= 2 && rgba[1] >= 253 && std::abs(rgba[2] - 128) <= 2;
                }
            EXPECT_EQ(nPlaceholder, 0);
            ++nDrawn;
        }
        EXPECT_GE(nDrawn, pDocument == &sceneTree ? 8u : 3u);
    }
}
