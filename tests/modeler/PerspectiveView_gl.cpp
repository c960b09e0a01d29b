// The perspective view's GL matrices: the projection that Apply leaves in GL, the camera's inverse world matrix as
// the model-view, and the pick projection that goes only into the viewport record.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "NavigationTestKit.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Perspective.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include <GL/glu.h>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
class PerspectiveViewGl : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            glViewport(3, 5, 50, 25);
            m_perspective.SetViewportSize(50, 25);
            m_view.m_fClipNear = 0.25f;
            m_view.m_fClipFar = 300.0f;
            C3dCamera& camera = *m_perspective.m_pCamera;
            camera.m_pFieldOfView->SetAsFloat(38.0);
            // Neither on a principal axis nor level.
            OxaMatrix3 matTurn;
            matTurn.RotateAboutAxis(OxaVec3(1, -2, 3).Normalized(), 63.0f);
            SetPose(camera, matTurn.GetColumn(0), matTurn.GetColumn(1), matTurn.GetColumn(2), OxaVec3(4, -7, 2));
        }
        // The current GL matrix of the kind, as doubles.
        static std::array<double, 16> ReadMatrix(GLenum eWhich)
        {
            std::array<double, 16> adMatrix{};
            glGetDoublev(eWhich, adMatrix.data());
            return adMatrix;
        }
        // What gluPerspective (after gluPickMatrix when picking) leaves in GL for the record's values.
        std::array<double, 16> GluProjection(bool bPick)
        {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            if (bPick)
            {
                GLint anViewport[4] = {3, 5, 50, 25};
                gluPickMatrix(m_perspective.m_nMouseX + 3, m_perspective.m_nMouseY + 5, 6, 6, anViewport);
            }
            gluPerspective(38.0, 2.0, 0.25, 300.0);
            const std::array<double, 16> adMatrix = ReadMatrix(GL_PROJECTION_MATRIX);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            return adMatrix;
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        OxaGrid m_grid;
        SViewportCamera m_view;
        CPerspective m_perspective{&m_grid, &m_view};
};
} // namespace

TEST_F(PerspectiveViewGl, ApplyLoadsThePerspectiveOfTheCameraAndItsInverseWorldMatrix)
{
    m_perspective.Apply(false);
    EXPECT_EQ(m_view.m_fFieldOfView, 38.0f);
    EXPECT_FALSE(m_view.m_bOrthographic);
    double adHelper[16];
    PerspectiveMatrix(38.0, 2.0, 0.25, 300.0, adHelper);
    const std::array<double, 16> adProjection = ReadMatrix(GL_PROJECTION_MATRIX);
    const std::array<double, 16> adGlu = GluProjection(false);
    for (int i = 0; i < 16; ++i)
    {
        // GL keeps single precision: the helper's matrix as GL stores it, and gluPerspective's own.
        EXPECT_NEAR(adProjection[i], double(float(adHelper[i])), 1e-12) << i;
        EXPECT_NEAR(adProjection[i], adGlu[i], 1e-6 * std::max(1.0, std::fabs(adGlu[i]))) << i;
        EXPECT_EQ(m_view.m_adPickProjection[i], adProjection[i]) << i;
    }
    // The model-view undoes the camera's world matrix, which Apply stored.
    OxaMatrix4 matCamera;
    m_perspective.m_pCamera->GetMatrix(matCamera);
    EXPECT_EQ(m_perspective.m_pCamera->GetWorldMatrix()[12], matCamera[12]);
    const std::array<double, 16> adModelView = ReadMatrix(GL_MODELVIEW_MATRIX);
    OxaMatrix4 matModelView;
    for (int i = 0; i < 16; ++i)
        matModelView[i] = float(adModelView[i]);
    const OxaMatrix4 matProduct = MultiplyMatrix4x4(matModelView, matCamera);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matProduct[i], OxaMatrix4()[i], 1e-5f) << i;
    // The record's eye and view direction are the camera's.
    EXPECT_VEC_NEAR(m_view.m_vecCameraPosition, OxaVec3(4, -7, 2), 1e-4f);
    EXPECT_VEC_NEAR(m_view.m_vecViewDirection, -PoseOf(*m_perspective.m_pCamera).m_vecBack, 1e-5f);
}

TEST_F(PerspectiveViewGl, PickingPutsThePickMatrixOnlyIntoTheRecord)
{
    m_perspective.SetMousePosition(20, 9);
    m_perspective.Apply(true);
    double adPerspective[16];
    PerspectiveMatrix(38.0, 2.0, 0.25, 300.0, adPerspective);
    double adPick[16];
    const int anViewport[4] = {3, 5, 50, 25};
    PickMatrix(23.0, 14.0, 6.0, 6.0, anViewport, adPick);
    double adExpected[16];
    MultiplyMatrices(adPick, adPerspective, adExpected);
    const std::array<double, 16> adGluPick = GluProjection(true);
    const std::array<double, 16> adProjection = ReadMatrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(m_view.m_adPickProjection[i], adExpected[i], 1e-12) << i;
        EXPECT_NEAR(m_view.m_adPickProjection[i], adGluPick[i], 1e-5 * std::max(1.0, std::fabs(adGluPick[i]))) << i;
        EXPECT_NEAR(adProjection[i], double(float(adPerspective[i])), 1e-12) << i;
    }
    EXPECT_EQ(m_view.m_nViewportX, 3);
    EXPECT_EQ(m_view.m_nViewportWidth, 50);
}
