// The projector in the view: its outline in the selection's colour, the rays of its latest cast, its bounds,
// and nothing while an image renders.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "SceneObjectDrawingSysApp.h"
#include "forces/Projector.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"

#include <cmath>
#include <vector>

namespace
{
struct SProjectorPixels
{
        int m_nYellow = 0;
        int m_nWhite = 0;
        int m_nLitBelow = 0; // lit pixels in the lower quarter, where the rays reach
};

class ProjectorDrawing : public CGlFramebufferFixture
{
    protected:
        // The projector drawn over black, turned so that its local -Z points down the picture.
        SProjectorPixels DrawPicture(CProjector& projector, const char* szStep)
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glPushMatrix();
            glRotatef(-70.0f, 1.0f, 0.0f, 0.0f);
            projector.Draw(0, 0, &m_sView, false);
            glPopMatrix();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(64 * 64 * 4);
            glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SProjectorPixels sPixels;
            for (int i = 0; i < 64 * 64; ++i)
            {
                const unsigned char* p = &vecPixels[static_cast<size_t>(i) * 4];
                if (p[0] > 150 && p[1] > 150 && p[2] < 60)
                    ++sPixels.m_nYellow;
                if (p[0] > 150 && p[1] > 150 && p[2] > 150)
                    ++sPixels.m_nWhite;
                if (i / 64 < 16 && (p[0] > 10 || p[1] > 10 || p[2] > 10))
                    ++sPixels.m_nLitBelow;
            }
            return sPixels;
        }

        CSceneObjectDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        SViewportCamera m_sView;
};
} // namespace

TEST_F(ProjectorDrawing, OutlineColourRaysBoundsAndSuppression)
{
    CTreeModel model;
    CProjector& projector = *CreateProjector(&model, 0);
    projector.m_pRadius->SetAsFloat(0.4f);
    projector.m_pDistance->SetAsFloat(0.9f);
    projector.m_pCountAbsolute->SetInt(50000);
    projector.m_pIconScale->SetAsFloat(0.0f);
    ASSERT_TRUE(projector.IsSelected());

    // Without the icon files the outline still draws, and nothing is reported.
    m_sysApp.m_strApplicationDir = "/nonexistent/bin";
    SProjectorPixels sPixels = DrawPicture(projector, ".missing-icon");
    EXPECT_GT(sPixels.m_nYellow, 10);
    EXPECT_EQ(sPixels.m_nLitBelow, 0); // never cast: no rays
    DrawPicture(projector, ".missing-icon-again");
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
    // Icon scale 0: the bounds are the point box at the origin.
    EXPECT_EQ(projector.GetBoundingBox().m_vecMin, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(projector.GetBoundingBox().m_vecMax, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(projector.GetBoundingRadius(), 0.0f);

    // After a cast the latest rays show below the disk; at most about a hundred of 50,000.
    m_sysApp.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/..";
    projector.m_nLastCastSeed = 5;
    sPixels = DrawPicture(projector, ".selected-with-rays");
    EXPECT_GT(sPixels.m_nYellow, 10);
    EXPECT_GT(sPixels.m_nLitBelow, 10);
    std::vector<SProjectorRay> vecPreview;
    projector.BuildPreviewRays(vecPreview, 5);
    EXPECT_EQ(vecPreview.size(), 100u);

    // Unselected: only the icon, which scale 0 hides; no outline and no rays.
    projector.SetSelected(false);
    sPixels = DrawPicture(projector, ".unselected");
    EXPECT_EQ(sPixels.m_nYellow + sPixels.m_nWhite + sPixels.m_nLitBelow, 0);

    // The icon at scale 0.5 sets the bounds to its cube.
    projector.m_pIconScale->SetAsFloat(0.5f);
    sPixels = DrawPicture(projector, ".icon");
    EXPECT_EQ(projector.GetBoundingBox().m_vecMax, OxaVec3(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(projector.GetBoundingRadius(), 0.5f * std::sqrt(3.0f), 1e-5f);

    // Nothing while an image renders or in beauty render, nor in the view's icon-free renders.
    projector.SetSelected(true);
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        m_sysApp.m_bRenderingImage = nCase == 0;
        m_sysApp.m_bBeautyRender = nCase == 1;
        m_sView.m_bSuppressIcons = nCase == 2;
        sPixels = DrawPicture(projector, ".suppressed");
        EXPECT_EQ(sPixels.m_nYellow + sPixels.m_nWhite + sPixels.m_nLitBelow, 0) << nCase;
    }
}
