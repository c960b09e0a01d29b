// A viewport that looks through a 16:9 scene camera, drawn into a square 400 x 400 frame and kept with
// SaveTestArtifact: the picture fills the 400 x 225 rectangle from row 87 and grey bars the rows 0 to 86 and 313
// to 399.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "TestDisplayObject.h"
#include "WhiteBoxObject.h"
#include "forces/SceneCamera.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"
#include "widgets/DisplaySystemWidget.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int c_nLetterboxViewSize = 400;


class SceneCameraLetterboxGl : public CGlSizedFramebufferFixture
{
    protected:
        SceneCameraLetterboxGl() : CGlSizedFramebufferFixture(c_nLetterboxViewSize, c_nLetterboxViewSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            CDisplaySystemWidget::ms_nDrawableWidth = c_nLetterboxViewSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nLetterboxViewSize;
            m_view.Resize(c_nLetterboxViewSize, c_nLetterboxViewSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_bShowGround = false;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_view.AddObject(&m_wall);
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_view.RemoveObject(&m_wall);
            m_view.ReleaseGraphics();
            CGlSizedFramebufferFixture::TearDown();
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        // A white wall across the whole view, 5 ahead of a camera at the origin looking along +Y.
        CWhiteBoxObject m_wall{OxaVec3(-100.0f, 5.0f, -100.0f), OxaVec3(100.0f, 5.0f, 100.0f)};
};
} // namespace

TEST_F(SceneCameraLetterboxGl, ASixteenByNineCameraInASquareViewportLeavesGreyBarsAboveAndBelow)
{
    CSceneCamera& camera = *CreateSceneCamera(&m_owner.GetModel());
    camera.m_pType->SetInt(CSceneCamera::eKindPerspective);
    camera.m_pRenderResolution->SetInt(2); // 1920 x 1080
    camera.GetKind();
    ASSERT_NEAR(camera.GetAspectRatio(), 16.0f / 9.0f, 1e-5f);
    const int nPosition = m_view.m_nSingleViewport;
    delete m_view.m_apProjections[nPosition];
    m_view.m_apProjections[nPosition] =
        new CSceneCameraProjection(m_view.m_apGrids[nPosition], m_view.m_apCameras[nPosition], &camera, -1);

    m_view.Draw();
    SaveFrame();
    const SViewportCamera& record = *m_view.m_apCameras[nPosition];
    EXPECT_EQ(record.m_nViewportX, 0);
    EXPECT_EQ(record.m_nViewportY, 87);
    EXPECT_EQ(record.m_nViewportWidth, 400);
    EXPECT_EQ(record.m_nViewportHeight, 225);

    std::vector<std::array<unsigned char, 4>> vecPixels(size_t(c_nLetterboxViewSize) * c_nLetterboxViewSize);
    glReadPixels(0, 0, c_nLetterboxViewSize, c_nLetterboxViewSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    auto kind = [&](int x, int y) {
        const auto& p = vecPixels[size_t(y) * c_nLetterboxViewSize + size_t(x)];
        if (p[0] > 250 && p[1] > 250 && p[2] > 250)
            return 'w';
        if (std::abs(p[0] - 128) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 128) <= 2)
            return 'g';
        return '?';
    };
    // The right half of each row, away from the label in the upper left corner.
    // Rows 87 to 311 hold the picture; row 312 is the pixel the integer halving leaves to neither.
    for (int y = 0; y < c_nLetterboxViewSize; ++y)
    {
        if (y == 312)
            continue;
        const char cExpected = y <= 86 || y >= 313 ? 'g' : 'w';
        int nWrong = 0;
        for (int x = c_nLetterboxViewSize / 2; x < c_nLetterboxViewSize; x += 8)
            nWrong += kind(x, y) != cExpected ? 1 : 0;
        EXPECT_EQ(nWrong, 0) << "row " << y << " expected " << cExpected;
    }
}
