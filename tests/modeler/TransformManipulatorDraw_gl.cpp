// The transform manipulator as it is drawn: the translate and scale handles' colours, highlights, widths and the
// faint pass's alpha, the rotate gizmo's disc and front ring halves, the boxed labels and the readouts, read back
// from a framebuffer with line smoothing off.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "oxacommon/OxaTextureText.h"
#include "tree_window/3d_display_system/TransformManipulator.h"

#include <GL/glu.h>
#include <array>
#include <string>
#include <vector>

namespace
{
using M = CTransformManipulator;
constexpr int c_nSize = 256;

bool IsHighlightYellow(const std::array<unsigned char, 4>& p)
{
    return p[0] > 200 && p[1] > 200 && p[2] < 60;
}
bool IsAxisColour(const std::array<unsigned char, 4>& p, int nChannel)
{
    for (int i = 0; i < 3; ++i)
        if ((i == nChannel) != (p[i] > 200) || (i != nChannel && p[i] > 60))
            return false;
    return true;
}

class TransformManipulatorDrawGl : public CGlSizedFramebufferFixture
{
    protected:
        TransformManipulatorDrawGl() : CGlSizedFramebufferFixture(c_nSize, c_nSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            m_object.SetWorldMatrix(OxaMatrix4());
            m_view.m_transformManipulator.m_bSmoothManipulatorLines = false;
            // The labels are looked at on their own.
            m_view.m_transformManipulator.m_bShowText = false;
        }
        // A view of 2 units square around (c, c, c) from the direction, Z up (Y up when looking along Z).
        void Look(const OxaVec3& vecDirection, float fCentre = 0.5f)
        {
            const float afCenter[3] = {fCentre, fCentre, fCentre};
            const float afDirection[3] = {vecDirection.x, vecDirection.y, vecDirection.z};
            const float afUp[3] = {
                0.0f, vecDirection.z != 0.0f && vecDirection.x == 0.0f && vecDirection.y == 0.0f ? 1.0f : 0.0f,
                vecDirection.z != 0.0f && vecDirection.x == 0.0f && vecDirection.y == 0.0f ? 0.0f : 1.0f};
            LoadOrthographicView(afCenter, afDirection, afUp, 2.0f, 20.0f);
            glGetDoublev(GL_MODELVIEW_MATRIX, m_record.m_adModelView);
            glGetDoublev(GL_PROJECTION_MATRIX, m_record.m_adProjection);
            for (int i = 0; i < 16; ++i)
            {
                m_record.m_matCamera.m[i] = static_cast<float>(m_record.m_adModelView[i]);
                m_record.m_afProjection[i] = static_cast<float>(m_record.m_adProjection[i]);
            }
            OxaMatrix4 matInverse = m_record.m_matCamera;
            matInverse.Invert();
            m_record.m_matView = matInverse;
            m_record.m_vecCameraRight = OxaVec3(matInverse.m[0], matInverse.m[1], matInverse.m[2]);
            m_record.m_vecCameraUp = OxaVec3(matInverse.m[4], matInverse.m[5], matInverse.m[6]);
            m_record.m_vecViewDirection = OxaVec3(-matInverse.m[8], -matInverse.m[9], -matInverse.m[10]);
            m_record.m_vecCameraPosition = OxaVec3(matInverse.m[12], matInverse.m[13], matInverse.m[14]);
            m_record.m_nViewportWidth = m_record.m_nViewportSizeWidth = c_nSize;
            m_record.m_nViewportHeight = m_record.m_nViewportSizeHeight = c_nSize;
            m_record.m_fClipNear = 0.0f;
            m_record.m_fClipFar = 40.0f;
        }
        // The window pixel of a point of the gizmo's frame (the identity here).
        std::array<int, 2> Pixel(const OxaVec3& p) const
        {
            const GLint anViewport[4] = {0, 0, c_nSize, c_nSize};
            double x = 0.0;
            double y = 0.0;
            double z = 0.0;
            gluProject(p.x, p.y, p.z, m_record.m_adModelView, m_record.m_adProjection, anViewport, &x, &y, &z);
            return {static_cast<int>(x), static_cast<int>(y)};
        }
        std::array<unsigned char, 4> At(const OxaVec3& p) const
        {
            const auto xy = Pixel(p);
            return ReadPixel(xy[0], xy[1]);
        }
        // The gizmo in the mode over the object with a size of 1 (placing sets it from the view; this view's
        // pixels per unit differ, so it is set after).
        void Place(uint32_t uiMode)
        {
            M& gizmo = m_view.m_transformManipulator;
            gizmo.m_uiGizmoMode = uiMode;
            gizmo.Place(m_record, {&m_object});
            SetSize();
        }
        void SetSize()
        {
            M& gizmo = m_view.m_transformManipulator;
            gizmo.m_fSizeScale = 1.28f * (uiRotate() ? 1.0f / 0.7f : 1.0f); // 128 pixels per unit: size 1
            gizmo.UpdateSize(m_record);
        }
        bool uiRotate() const { return (m_view.m_transformManipulator.m_uiGizmoMode & M::c_uiRotate) != 0; }
        void Redraw()
        {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m_view.DrawTransformManipulator(m_record);
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        CRecordingCamera m_object{"object"};
        SViewportCamera m_record;
};
} // namespace

TEST_F(TransformManipulatorDrawGl, HoveringAScaleHandleHighlightsItsAxesAndWidensTheirShafts)
{
    Look(OxaVec3(0, 1, 0)); // from the front: X right, Z up
    Place(M::c_uiScale);
    M& gizmo = m_view.m_transformManipulator;
    ASSERT_NEAR(gizmo.m_fSize, 1.0f, 0.02f);
    gizmo.m_nHoverHandle = M::eScaleX;
    Redraw();
    SaveFrame("_hover11");
    EXPECT_TRUE(IsHighlightYellow(At({0.82f, 0, 0.0f}))) << "the X box";
    EXPECT_TRUE(IsHighlightYellow(At({0.4f, 0, 0}))) << "the X shaft";
    EXPECT_TRUE(IsAxisColour(At({0, 0, 0.4f}), 2)) << "the Z shaft stays blue";
    // The shaft's width across: 4 pixels highlighted, 2 plain.
    const auto run = [&](const OxaVec3& p, bool bVertical) {
        const auto xy = Pixel(p);
        int nCount = 0;
        for (int d = -6; d <= 6; ++d)
        {
            const auto px = ReadPixel(xy[0] + (bVertical ? 0 : d), xy[1] + (bVertical ? d : 0));
            nCount += px[0] + px[1] + px[2] > 100;
        }
        return nCount;
    };
    EXPECT_EQ(run({0.4f, 0, 0}, true), 4);
    EXPECT_EQ(run({0, 0, 0.4f}, false), 2);

    gizmo.m_nHoverHandle = M::eScaleXYZ;
    Redraw();
    SaveFrame("_hover17");
    EXPECT_TRUE(IsHighlightYellow(At({0.4f, 0, 0})));
    EXPECT_TRUE(IsHighlightYellow(At({0, 0, 0.4f})));
    // From above the Y shaft shows too; the corner brackets keep their axis colours.
    Look(OxaVec3(0, 0, -1));
    SetSize();
    Redraw();
    SaveFrame("_hover17_above");
    EXPECT_TRUE(IsHighlightYellow(At({0, 0.4f, 0}))) << "the Y shaft";
    EXPECT_TRUE(IsAxisColour(At({0.8f, 1.0f, 0}), 0)) << "the XY bracket's X line stays red";
    EXPECT_TRUE(IsAxisColour(At({1.0f, 0.8f, 0}), 1)) << "its Y line stays green";
}

TEST_F(TransformManipulatorDrawGl, TheDraggedHandleKeepsTheHighlightAndAHoveredOneGetsNone)
{
    Look(OxaVec3(0, 1, 0));
    Place(M::c_uiTranslate);
    M& gizmo = m_view.m_transformManipulator;
    gizmo.m_nActiveHandle = M::eTranslateZ;
    gizmo.m_nHoverHandle = M::eTranslateX;
    Redraw();
    SaveFrame();
    EXPECT_TRUE(IsHighlightYellow(At({0, 0, 0.4f}))) << "the dragged Z shaft";
    EXPECT_TRUE(IsAxisColour(At({0.4f, 0, 0}), 0)) << "the hovered X shaft stays red";
    gizmo.m_nActiveHandle = 0;
}

TEST_F(TransformManipulatorDrawGl, TheFaintPassDrawsMantlesShaftsAndBracketsAtThirtyPercent)
{
    M& gizmo = m_view.m_transformManipulator;
    Look(OxaVec3(0, 1, 0));
    Place(M::c_uiScale);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    gizmo.m_fManipulatorAlpha = 1.0f;
    const auto faint = [&]() {
        glClear(GL_COLOR_BUFFER_BIT);
        gizmo.DrawHandles(0.3f);
    };
    faint();
    SaveFrame("_scale");
    EXPECT_NEAR(At({0.4f, 0, 0})[0], 77, 4) << "the shaft at 30 %";
    EXPECT_GT(At({0.82f, 0, 0.0f})[0], 240) << "the box at full alpha";

    Place(M::c_uiTranslate);
    faint();
    SaveFrame("_translate");
    EXPECT_NEAR(At({0.4f, 0, 0})[0], 77, 4) << "the shaft at 30 %";
    EXPECT_NEAR(At({0.85f, 0, 0.01f})[0], 77, 4) << "the mantle at 30 %";
    // From behind the X tip its base faces the viewer: the darker colour at alpha 0.6, whatever the factor.
    Look(OxaVec3(1, 0, 0));
    SetSize();
    faint();
    SaveFrame("_base");
    EXPECT_NEAR(At({0.65f, 0.05f, 0.05f})[0], 92, 4) << "the base";
    glDisable(GL_BLEND);
}

TEST_F(TransformManipulatorDrawGl, TheRotateGizmoShowsTheDiscAndTheFrontHalfOfItsRing)
{
    M& gizmo = m_view.m_transformManipulator;
    // From the front and above, so that the Z ring's front half lies below the centre.
    Look(OxaVec3(0, 1, -1).Normalized(), 0.0f);
    Place(0x20);
    ASSERT_FALSE(gizmo.m_vecTargets.empty());
    Redraw();
    SaveFrame("_plain");
    const float r = gizmo.m_fSize;
    EXPECT_GT(At({0, -r, 0})[2], 200) << "the blue ring's front";
    const auto back = At({0, r, 0});
    EXPECT_LT(back[2], 100) << "the back half is clipped away";
    gizmo.m_nHoverHandle = M::eRotateZ;
    Redraw();
    SaveFrame("_hover");
    EXPECT_TRUE(IsHighlightYellow(At({0, -r, 0})));
}

TEST_F(TransformManipulatorDrawGl, ALabelBoxIsSixPixelsLargerThanItsTextAndCentred)
{
    OxaTextureText text;
    text.SetHeight(8.0f);
    text.SetAlignment(9);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, c_nSize, 0, c_nSize, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const float w = ManipulatorLabelWidth(text, "r[1.00]");
    DrawManipulatorLabel(text, 128.0f, 128.0f, "r[1.00]");
    SaveFrame();
    // The box (white at alpha 0.5, unblended here) is w + 6 wide and 2 × 8 + 6 high.
    int nLeft = c_nSize;
    int nRight = -1;
    int nBottom = c_nSize;
    int nTop = -1;
    std::vector<unsigned char> vecPixels(size_t(c_nSize) * c_nSize * 4);
    glReadPixels(0, 0, c_nSize, c_nSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
    for (int y = 0; y < c_nSize; ++y)
        for (int x = 0; x < c_nSize; ++x)
            if (vecPixels[(size_t(y) * c_nSize + x) * 4] > 200)
            {
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
                nBottom = std::min(nBottom, y);
                nTop = std::max(nTop, y);
            }
    ASSERT_GE(nRight, 0);
    EXPECT_NEAR(nRight - nLeft + 1, w + 6.0f, 2.0f);
    EXPECT_NEAR(nTop - nBottom + 1, 22.0f, 2.0f);
    EXPECT_NEAR((nLeft + nRight) * 0.5f, 128.0f, 1.0f);
    EXPECT_NEAR((nBottom + nTop) * 0.5f, 128.0f, 1.0f);
}

TEST_F(TransformManipulatorDrawGl, TwoTargetsReadMultipleSelectionsWhileDragging)
{
    CRecordingCamera second("second");
    second.SetWorldMatrix(OxaMatrix4());
    Look(OxaVec3(0, 1, 0));
    M& gizmo = m_view.m_transformManipulator;
    gizmo.m_bShowText = true;
    gizmo.Place(m_record, {&m_object, &second});
    gizmo.m_nActiveHandle = M::eTranslateX;
    gizmo.m_strAbsoluteReadout = "a[1.00, 0.00, 0.00]";
    m_view.m_nDrawnViewport = m_view.m_nCurrentViewport;
    Redraw();
    EXPECT_EQ(gizmo.m_strAbsoluteReadout, "a[multiple selections]");
    gizmo.m_nActiveHandle = 0;
    gizmo.Forget(&second);
}
