// Whole frames of the 3D view through its perspective camera, 256 x 256, each kept with SaveTestArtifact: a solid
// 4 x 1 x 10 box seen from the front, after a rotate drag, a wheel step, a framing and a pan drag, with the box's
// silhouette measured against the pinhole projection of its nearest face; and the navigation's pivot cross.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "NavigationTestKit.h"
#include "TestDisplayObject.h"
#include "WhiteBoxObject.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Perspective.h"
#include "widgets/DisplaySystemWidget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
constexpr int c_nViewSize = 256;
const OxaVec3 c_vecSolidBoxHalf(2.0f, 0.5f, 5.0f);


// The lit pixels' extent, in pixels, with its centre.
struct SSilhouette
{
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
        float m_fCenterX = 0.0f;
        float m_fCenterY = 0.0f;
};

class PerspectivePicturesGl : public CGlSizedFramebufferFixture
{
    protected:
        PerspectivePicturesGl() : CGlSizedFramebufferFixture(c_nViewSize, c_nViewSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            CDisplaySystemWidget::ms_nDrawableWidth = c_nViewSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nViewSize;
            m_view.Resize(c_nViewSize, c_nViewSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2; // no viewport label over the picture
            m_view.m_bShowGround = false;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_view.ChangeProjection(m_view.m_nSingleViewport, 0);
            m_pPerspective = dynamic_cast<CPerspective*>(m_view.m_apProjections[m_view.m_nSingleViewport]);
            ASSERT_NE(m_pPerspective, nullptr);
            m_view.AddObject(&m_box);
            Camera().m_pFieldOfView->SetAsFloat(45.0);
            // In front of the box, level, looking along +y at the origin.
            Camera().SetTranslation(OxaVec3(0, -30, 0));
            Navigation().SetPivotAndApply(OxaVec3());
            m_sysApp.Clear();
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_view.RemoveObject(&m_box);
            m_view.ReleaseGraphics();
            CGlSizedFramebufferFixture::TearDown();
        }
        C3dCamera& Camera() { return *m_pPerspective->m_pCamera; }
        CNavigation& Navigation() { return *Camera().GetNavigation(); }
        SSilhouette DrawAndMeasure(const char* szSuffix)
        {
            m_view.Draw();
            SaveFrame(szSuffix);
            std::vector<std::array<unsigned char, 4>> vecPixels(size_t(c_nViewSize) * c_nViewSize);
            glReadPixels(0, 0, c_nViewSize, c_nViewSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            int nLeft = c_nViewSize, nRight = -1, nBottom = c_nViewSize, nTop = -1;
            for (int y = 0; y < c_nViewSize; ++y)
                for (int x = 0; x < c_nViewSize; ++x)
                {
                    const auto& aucPixel = vecPixels[size_t(y) * c_nViewSize + x];
                    if (aucPixel[0] > 250 && aucPixel[1] > 250 && aucPixel[2] > 250)
                    {
                        nLeft = std::min(nLeft, x);
                        nRight = std::max(nRight, x);
                        nBottom = std::min(nBottom, y);
                        nTop = std::max(nTop, y);
                    }
                }
            if (nRight < 0)
                return {};
            return {float(nRight + 1 - nLeft), float(nTop + 1 - nBottom), 0.5f * float(nLeft + nRight + 1),
                    0.5f * float(nBottom + nTop + 1)};
        }
        void Drag(bool bLeft, int dx)
        {
            m_sysApp.Hold(bLeft, !bLeft, false);
            OxaMouseState state;
            const int x = 100;
            const int y = 128;
            bool bRebase = false;
            if (bLeft)
            {
                m_pPerspective->LeftButtonDown(x, y, &state, true);
                m_pPerspective->MouseMove(x + dx, y, dx, 0, &state, true, &bRebase);
                m_pPerspective->LeftButtonUp(x + dx, y, &state, true);
            }
            else
            {
                m_pPerspective->MiddleButtonDown(x, y, &state, true);
                m_pPerspective->MouseMove(x + dx, y, dx, 0, &state, true, &bRebase);
                m_pPerspective->MiddleButtonUp(x + dx, y, &state, true);
            }
            m_sysApp.Hold(false, false, false);
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        CWhiteBoxObject m_box{-c_vecSolidBoxHalf, c_vecSolidBoxHalf};
        CPerspective* m_pPerspective = nullptr;
};

#define EXPECT_SILHOUETTE(actual, fWidth, fHeight)                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        const SSilhouette sDrawn = (actual);                                                                           \
        EXPECT_NEAR(sDrawn.m_fWidth, fWidth, 1.0f);                                                                    \
        EXPECT_NEAR(sDrawn.m_fHeight, fHeight, 1.0f);                                                                  \
    } while (false)
} // namespace

TEST_F(PerspectivePicturesGl, TheBoxProjectsThroughTheCameraAndFollowsRotateAndWheel)
{
    // The front face, 29.5 away, fills 4 / 29.5 and 10 / 29.5 of the view's 2 tan 22.5 degrees.
    const SSilhouette sFront = DrawAndMeasure(".Front");
    EXPECT_SILHOUETTE(sFront, 41.9f, 104.75f);
    EXPECT_NEAR(sFront.m_fCenterX, 128.0f, 1.0f);
    EXPECT_NEAR(sFront.m_fCenterY, 128.0f, 1.0f);

    // Half a degree a pixel: a quarter turn about the vertical, now facing the 1-wide side from 28 away.
    Drag(true, 180);
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(-30, 0, 0), 1e-3f);
    const SSilhouette sSide = DrawAndMeasure(".Side");
    EXPECT_SILHOUETTE(sSide, 11.0f, 110.4f);
    EXPECT_NEAR(sSide.m_fCenterX, 128.0f, 1.0f);

    // Back at the front, one wheel step dollies 12 % further away.
    Camera().SetTranslation(OxaVec3(0, -30, 0));
    Navigation().SetPivotAndApply(OxaVec3());
    OxaMouseState state;
    m_pPerspective->MouseWheel(128, 128, 120, &state, true);
    EXPECT_NEAR((PoseOf(Camera()).m_vecPosition - OxaVec3()).Length(), 33.6f, 1e-3f);
    EXPECT_SILHOUETTE(DrawAndMeasure(".Wheel"), 37.3f, 93.4f);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(PerspectivePicturesGl, FramingFillsTheViewWithTheBoxAndAPanDragMovesItAside)
{
    Camera().SetMatrix(OxaMatrix4());
    m_pPerspective->ZoomToBox(OxaBox(-c_vecSolidBoxHalf, c_vecSolidBoxHalf), OxaVec3(1, 0, 0), OxaVec3(0, 0, 1), 1.0f);
    EXPECT_VEC_NEAR(PoseOf(Camera()).m_vecPosition, OxaVec3(-14.1421f, -14.1421f, 0), c_fPoseTolerance);
    // Twice the longest side away along the diagonal; the nearest vertical edge is 2.5 / sqrt 2 nearer.
    const SSilhouette sFramed = DrawAndMeasure(".Framed");
    EXPECT_NEAR(sFramed.m_fHeight, 169.5f, 1.0f);
    EXPECT_NEAR(sFramed.m_fCenterY, 128.0f, 1.0f);

    // The middle drag slides the pivot and the camera against the view's right axis: the box moves right.
    Drag(false, 10);
    EXPECT_NEAR(Navigation().GetPivot().Length(), 0.525f, 1e-4f);
    EXPECT_NEAR(Navigation().GetPivot().z, 0.0f, 1e-5f);
    const SSilhouette sPanned = DrawAndMeasure(".Panned");
    EXPECT_NEAR(sPanned.m_fCenterX - sFramed.m_fCenterX, 8.1f, 1.0f);
    EXPECT_NEAR(sPanned.m_fHeight, sFramed.m_fHeight, 1.0f);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(PerspectivePicturesGl, ThePivotCrossIsFaintBehindSurfacesAndFollowsTheLinkedObject)
{
    const int nReach = static_cast<int>(5.0f / 30.0f / std::tan(22.5f * 3.14159265f / 180.0f) * 128.0f); // 51 px
    // The view set-up hands the navigation the linked object's matrix (the identity here); the parent given replaces
    // it before the cross is drawn.
    auto drawCross = [&](CNavigation& navigation, const OxaMatrix4& matParent, const char* szSuffix) {
        glViewport(0, 0, c_nViewSize, c_nViewSize);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_pPerspective->Apply(false);
        // A black wall 10 in front of the pivot hides the cross's left half.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glColor3f(0.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3f(-20.0f, -10.0f, -20.0f);
        glVertex3f(0.0f, -10.0f, -20.0f);
        glVertex3f(0.0f, -10.0f, 20.0f);
        glVertex3f(-20.0f, -10.0f, 20.0f);
        glEnd();
        navigation.SetMatrix(matParent);
        navigation.DrawPivot(5.0f);
        SaveFrame(szSuffix);
    };
    drawCross(Navigation(), OxaMatrix4(), ".Cross");
    // White where it is seen, a tenth of white over the wall, nothing beyond its arms. The one-pixel lines lie on
    // the pixel boundaries through the centre, so the multisampled frame spreads each over two rows at about half
    // strength: the brightest red across the line, two pixels either side.
    auto across = [](int x, int y, bool bVertical) {
        int nRed = 0;
        for (int i = -2; i <= 2; ++i)
            nRed = std::max(nRed, int(ReadPixel(bVertical ? x + i : x, bVertical ? y : y + i)[0]));
        return nRed;
    };
    EXPECT_GT(across(128 + nReach - 10, 128, false), 140);
    EXPECT_GT(across(128, 128 + nReach - 10, true), 140);
    EXPECT_GT(across(128, 128 - nReach + 10, true), 140);
    const int nBehind = across(128 - nReach + 10, 128, false);
    EXPECT_GE(nBehind, 10);
    EXPECT_LE(nBehind, 30);
    EXPECT_EQ(across(128 - nReach - 10, 128, false), 0);
    EXPECT_EQ(across(128 + nReach + 10, 128, false), 51); // the background

    // Drawn in the linked object's space: that object 3 to the right moves the cross with it.
    OxaMatrix4 matParent;
    matParent[12] = 3.0f;
    drawCross(Navigation(), matParent, ".Linked");
    const int nShift = static_cast<int>(std::lround(3.0f / 30.0f / std::tan(22.5f * 3.14159265f / 180.0f) * 128.0f));
    EXPECT_GT(across(128 + nShift, 128 + nReach - 10, true), 140);
    EXPECT_EQ(across(128, 128 + nReach - 10, true), 51);
    EXPECT_EQ(across(128 + nShift, 128 + nReach + 10, true), 51);

    // The traveler has no orbit centre to show.
    Camera().m_pNavigationType->SetInt(2);
    Camera().RunChangePass();
    ASSERT_EQ(Navigation().GetType(), 2);
    drawCross(Navigation(), OxaMatrix4(), ".Traveler");
    EXPECT_EQ(across(128 + nReach - 10, 128, false), 51);
}
