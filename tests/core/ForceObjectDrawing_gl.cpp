// A force in the view: its attenuation circles by band type and indicator mode, the align band's orange circles,
// the selection point, an out-of-range indicator mode and the renders that show no force.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "forces/ForceObject.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"

#include <vector>

namespace
{
class CForceDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsOverlayHidden() override { return m_bRenderingImage; }
        bool IsBeautyRender() override { return m_bBeautyRender; }
        bool m_bRenderingImage = false;
        bool m_bBeautyRender = false;
};

constexpr int c_nSize = 128;

// What row 64 of the picture shows right of the centre: the columns of grey (white at half alpha) and orange
// pixels, and whether the centre is yellow.
struct SRow
{
        std::vector<int> m_vecGrey;
        std::vector<int> m_vecOrange;
        bool m_bYellowCentre = false;
};

class ForceObjectDrawing : public CGlSizedFramebufferFixture
{
    protected:
        ForceObjectDrawing() : CGlSizedFramebufferFixture(c_nSize, c_nSize, false)
        {
            m_sView.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_sView.m_vecCameraUp = OxaVec3(0.0f, 1.0f, 0.0f);
            m_pForce = new CForceObject(&m_model);
            m_model.m_vecForces.push_back(m_pForce);
            // Far circle at 0.75 of the half picture, near circle at 0.375.
            m_pForce->m_pAttenuationDistance->SetAsFloat(0.75);
            m_pForce->m_pAttenuationFalloff->SetAsFloat(0.375);
            m_pForce->m_pAttenuationType->SetClampedInt(1);
            m_pForce->m_pAttenuationIndicator->SetClampedInt(1);
            m_pForce->SetSelected(false);
        }

        SRow Draw(const char* szStep)
        {
            // An earlier case may have left a larger viewport or its own pixel packing.
            glViewport(0, 0, c_nSize, c_nSize);
            if (glBindBuffer != nullptr)
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_SKIP_ROWS, 0);
            glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            m_pForce->Draw(0, 0, &m_sView, false);
            m_pForce->Draw(0, 1, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nSize) * c_nSize * 4);
            glReadPixels(0, 0, c_nSize, c_nSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SRow sRow;
            const auto at = [&](int x, int y) { return &vecPixels[(static_cast<size_t>(y) * c_nSize + x) * 4]; };
            for (int x = c_nSize / 2 + 2; x < c_nSize; ++x)
            {
                const unsigned char* p = at(x, c_nSize / 2);
                if (p[0] > 90 && p[1] > 90 && p[2] > 90)
                    sRow.m_vecGrey.push_back(x);
                if (p[0] > 90 && p[1] > 30 && p[1] < 100 && p[2] < 30)
                    sRow.m_vecOrange.push_back(x);
            }
            for (int y = c_nSize / 2 - 1; y <= c_nSize / 2; ++y)
                for (int x = c_nSize / 2 - 1; x <= c_nSize / 2; ++x)
                {
                    const unsigned char* p = at(x, y);
                    sRow.m_bYellowCentre = sRow.m_bYellowCentre || (p[0] > 200 && p[1] > 200 && p[2] < 60);
                }
            return sRow;
        }

        // Whether a column within one pixel of x was found.
        static bool Near(const std::vector<int>& vecColumns, int x)
        {
            for (int n : vecColumns)
                if (n >= x - 1 && n <= x + 1)
                    return true;
            return false;
        }

        CForceDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CForceObject* m_pForce = nullptr;
        SViewportCamera m_sView;
};
} // namespace

TEST(ForceCircleSegments, TwentyPerUnitBetweenTheirBounds)
{
    EXPECT_EQ(CForceObject::GetCircleSegments(0.5f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(1.2f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(1.25f), 25);
    EXPECT_EQ(CForceObject::GetCircleSegments(10.0f), 200);
    EXPECT_EQ(CForceObject::GetCircleSegments(50.0f), 400);
    EXPECT_EQ(CForceObject::GetCircleSegments(0.0f), 24);
    EXPECT_EQ(CForceObject::GetCircleSegments(-3.0f), 24);
}

TEST_F(ForceObjectDrawing, CirclesFollowBandTypesAndIndicatorModes)
{
    const int xFar = c_nSize / 2 + 48, xNear = c_nSize / 2 + 24;
    SRow s = Draw("linear-always");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_TRUE(Near(s.m_vecGrey, xNear));
    EXPECT_TRUE(s.m_vecOrange.empty());
    EXPECT_FALSE(s.m_bYellowCentre);

    // Hard: only the far circle.
    m_pForce->m_pAttenuationType->SetClampedInt(3);
    s = Draw("hard");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_FALSE(Near(s.m_vecGrey, xNear));

    // An align band adds its orange circles (near 0.25, far 0.5 of the half picture).
    m_pForce->m_pAlignDistance->SetAsFloat(0.5);
    m_pForce->m_pAlignFalloff->SetAsFloat(0.25);
    m_pForce->m_pAlignType->SetClampedInt(1);
    s = Draw("align");
    EXPECT_TRUE(Near(s.m_vecOrange, c_nSize / 2 + 32));
    EXPECT_TRUE(Near(s.m_vecOrange, c_nSize / 2 + 16));

    // "Selected" draws them only for a selected force, which gets its yellow point too; "Never" keeps the point.
    m_pForce->m_pAttenuationIndicator->SetClampedInt(0);
    s = Draw("selected-mode");
    EXPECT_TRUE(s.m_vecGrey.empty());
    m_pForce->SetSelected(true);
    s = Draw("selected-mode selected");
    EXPECT_TRUE(Near(s.m_vecGrey, xFar));
    EXPECT_TRUE(s.m_bYellowCentre);
    m_pForce->m_pAttenuationIndicator->SetClampedInt(2);
    s = Draw("never");
    EXPECT_TRUE(s.m_vecGrey.empty());
    EXPECT_TRUE(s.m_vecOrange.empty());
    EXPECT_TRUE(s.m_bYellowCentre);
}

TEST_F(ForceObjectDrawing, OutOfRangeIndicatorDrawsNoCircleAndFinalPicturesShowNoForce)
{
    // A value beyond the row's items reads as its last item, "Never": no circle and no message at any draw.
    m_pForce->m_pAttenuationIndicator->SetInt(3);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Draw("out of range").m_vecGrey.empty());
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");

    m_pForce->m_pAttenuationIndicator->SetClampedInt(1);
    m_pForce->SetSelected(true);
    ASSERT_FALSE(Draw("shown").m_vecGrey.empty());
    m_sysApp.m_bBeautyRender = true;
    SRow s = Draw("beauty");
    EXPECT_TRUE(s.m_vecGrey.empty());
    EXPECT_FALSE(s.m_bYellowCentre);
    m_sysApp.m_bBeautyRender = false;
    m_sysApp.m_bRenderingImage = true;
    EXPECT_TRUE(Draw("image").m_vecGrey.empty());
    m_sysApp.m_bRenderingImage = false;
    m_sView.m_bShadowRender = true;
    EXPECT_TRUE(Draw("shadow").m_vecGrey.empty());
    m_sView.m_bShadowRender = false;
    m_pForce->SetHidden(true);
    EXPECT_TRUE(Draw("hidden").m_vecGrey.empty());
}
