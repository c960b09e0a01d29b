// The FBX camera's software matrices against GL's and GLU's own: loaded through the one loader and read back,
// they equal what glOrtho, glTranslated, gluPerspective and gluLookAt build.
#include <GL/glew.h>

#include <GL/glu.h>

#include "fbx/FbxCameraMatrices.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "FbxImportKit.h"
#include "GlContextFixture.h"

#include <cmath>

class FbxCameraMatricesGl : public CGlContextFixture
{
    protected:
        static std::array<double, 16> Read(GLenum eWhich)
        {
            std::array<double, 16> a{};
            glGetDoublev(eWhich, a.data());
            return a;
        }
        static void ExpectEqual(const std::array<double, 16>& a, const std::array<double, 16>& b, const char* szWhat)
        {
            for (size_t i = 0; i < 16; ++i)
                EXPECT_NEAR(a[i], b[i], 1e-9 * (1.0 + std::fabs(b[i]))) << szWhat << " " << i;
        }
};

TEST_F(FbxCameraMatricesGl, TheLoadedMatricesAreTheGluOnes)
{
    // The static camera: 40 degrees vertical at 640 x 480, near 1, far 1000, from (100, -200, 50) along +Y with up
    // -X, the film shifted by a quarter of its width.
    std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(FbxFixture("camera_static.fbx"));
    pContext->LoadFile();
    pContext->GetScene()->GetGlobalSettings().SetDefaultCamera("Static");
    FbxCamera* pCamera = pContext->GetCameraNodes()[0]->GetCamera();
    pCamera->FilmOffsetX.Set(0.204);
    SFbxCameraEvaluation s;
    ASSERT_TRUE(pContext->EvaluateCamera(s, 1.0f));
    ASSERT_TRUE(LoadFbxCameraMatrices(s.m_sMatrices));
    const std::array<double, 16> aProjection = Read(GL_PROJECTION_MATRIX);
    const std::array<double, 16> aModelView = Read(GL_MODELVIEW_MATRIX);
    GLint nMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &nMode);
    EXPECT_EQ(nMode, GL_MODELVIEW);

    const double d = std::sqrt(100.0 * 100.0 + 200.0 * 200.0 + 50.0 * 50.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(-2.0 * 0.204 / 0.816, 0.0, 0.0);
    gluPerspective(40.0, 640.0 / 480.0, 1.0, 1000.0);
    ExpectEqual(aProjection, Read(GL_PROJECTION_MATRIX), "perspective");
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(100.0, -200.0, 50.0, 100.0, -200.0 + d, 50.0, -1.0, 0.0, 0.0);
    ExpectEqual(aModelView, Read(GL_MODELVIEW_MATRIX), "look-at");

    // Orthographic: glOrtho of the 720 x 486 frame.
    pCamera->SetProjectionType(FbxCamera::eOrthogonal);
    ASSERT_TRUE(pContext->EvaluateCamera(s, 1.0f));
    ASSERT_TRUE(LoadFbxCameraMatrices(s.m_sMatrices));
    const std::array<double, 16> aOrtho = Read(GL_PROJECTION_MATRIX);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-178.0 * 720.0 / 486.0, 178.0 * 720.0 / 486.0, -178.0, 178.0, 1.0, 1000.0);
    ExpectEqual(aOrtho, Read(GL_PROJECTION_MATRIX), "orthographic");
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
