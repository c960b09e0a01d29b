// A collision object in the view: its wire in purple (yellow while selected) with the capsule's caps closing both
// ends, white for the cursor depth probe, the translucent skin of the second pass, and nothing in the final picture.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "forces/CollisionObject.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace
{
class CCollisionDrawingSysApp : public CRecordingSysApp
{
    public:
        bool IsBeautyRender() override { return m_bBeautyRender; }
        bool m_bBeautyRender = false;
};

constexpr int c_nSize = 160;
constexpr float c_fUnitsPerPixel = 0.25f; // 40 world units over the picture

// The world-space extent of the pixels of one colour class, with their count.
struct SExtent
{
        int m_nCount = 0;
        float m_fMinX = FLT_MAX, m_fMaxX = -FLT_MAX, m_fMinY = FLT_MAX, m_fMaxY = -FLT_MAX;
};

class CollisionObjectDrawing : public CGlSizedFramebufferFixture
{
    protected:
        CollisionObjectDrawing() : CGlSizedFramebufferFixture(c_nSize, c_nSize, true) {}

        // The object drawn over black in pass nPass (both passes with -1) under an orthographic view down the Z
        // axis whose lower left corner is (fLeft, fBottom); answers the extent of the pixels the test accepts.
        template <typename TTest>
        SExtent Draw(CCollisionObject& object, int nPass, float fLeft, float fBottom, const char* szStep, TTest test)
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
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            const float fSpan = c_nSize * c_fUnitsPerPixel;
            glOrtho(fLeft, fLeft + fSpan, fBottom, fBottom + fSpan, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            OxaMatrix4 matLocal;
            object.GetMatrix(matLocal);
            glMultMatrixf(matLocal.m); // as the view places every object
            for (int nDrawn : {0, 1})
                if (nPass < 0 || nPass == nDrawn)
                    object.Draw(0, nDrawn, &m_sView, false);
            glPopMatrix();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
            glMatrixMode(GL_MODELVIEW);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            // Every state the draw touched is back.
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << szStep;
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << szStep;
            GLint anPolygonMode[2] = {0, 0};
            glGetIntegerv(GL_POLYGON_MODE, anPolygonMode);
            EXPECT_EQ(anPolygonMode[0], GL_FILL) << szStep;
            SaveFrame(szStep);
            std::vector<unsigned char> vecPixels(static_cast<size_t>(c_nSize) * c_nSize * 4);
            glReadPixels(0, 0, c_nSize, c_nSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SExtent sExtent;
            for (int y = 0; y < c_nSize; ++y)
                for (int x = 0; x < c_nSize; ++x)
                {
                    const unsigned char* p = &vecPixels[(static_cast<size_t>(y) * c_nSize + x) * 4];
                    if (!test(p[0], p[1], p[2]))
                        continue;
                    ++sExtent.m_nCount;
                    const float fX = fLeft + (x + 0.5f) * c_fUnitsPerPixel;
                    const float fY = fBottom + (y + 0.5f) * c_fUnitsPerPixel;
                    sExtent.m_fMinX = std::min(sExtent.m_fMinX, fX);
                    sExtent.m_fMaxX = std::max(sExtent.m_fMaxX, fX);
                    sExtent.m_fMinY = std::min(sExtent.m_fMinY, fY);
                    sExtent.m_fMaxY = std::max(sExtent.m_fMaxY, fY);
                }
            return sExtent;
        }

        static bool IsPurple(int r, int g, int b) { return r > 180 && b > 180 && g > 90 && g < 160; }
        static bool IsYellow(int r, int g, int b) { return r > 200 && g > 200 && b < 60; }
        static bool IsWhite(int r, int g, int b) { return r > 240 && g > 240 && b > 240; }
        static bool IsLit(int r, int g, int b) { return r > 8 || g > 8 || b > 8; }

        CCollisionDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SViewportCamera m_sView;
};
} // namespace

TEST_F(CollisionObjectDrawing, CapsuleWireReachesBothCapsInsideItsOutline)
{
    CCollisionObject& object = *CreateCollisionObject(&m_model);
    object.SetPrimitive(true, 2.0f, OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 10.0f, 0.0f));
    const SExtent s = Draw(object, 0, -20.0f, -15.0f, "capsule", IsPurple);
    ASSERT_GT(s.m_nCount, 0);
    const float fPixel = c_fUnitsPerPixel;
    EXPECT_GE(s.m_fMinX, -2.0f - fPixel);
    EXPECT_LE(s.m_fMaxX, 2.0f + fPixel);
    EXPECT_NEAR(s.m_fMinY, -2.0f, fPixel);
    EXPECT_NEAR(s.m_fMaxY, 12.0f, fPixel);

    object.SetSelected(true);
    const SExtent sSelected = Draw(object, 0, -20.0f, -15.0f, "selected", IsYellow);
    EXPECT_GT(sSelected.m_nCount, 0);
    EXPECT_EQ(Draw(object, 0, -20.0f, -15.0f, "selected-purple", IsPurple).m_nCount, 0);
}

TEST_F(CollisionObjectDrawing, SphereSpansItsDiameterAtItsPlace)
{
    CCollisionObject& object = *CreateCollisionObject(&m_model);
    object.SetTranslation(OxaVec3(20.0f, 0.0f, 0.0f));
    const SExtent s = Draw(object, 0, 0.0f, -20.0f, "sphere", IsPurple);
    ASSERT_GT(s.m_nCount, 0);
    EXPECT_NEAR(s.m_fMaxX - s.m_fMinX, 10.0f, 2.0f * c_fUnitsPerPixel);
    EXPECT_NEAR(0.5f * (s.m_fMaxX + s.m_fMinX), 20.0f, c_fUnitsPerPixel);
    EXPECT_NEAR(0.5f * (s.m_fMaxY + s.m_fMinY), 0.0f, c_fUnitsPerPixel);
}

TEST_F(CollisionObjectDrawing, DepthProbeSkinAndFinalPicture)
{
    CCollisionObject& object = *CreateCollisionObject(&m_model);
    // The depth probe fills the shape in white.
    m_sView.m_bCursorDepthProbe = true;
    const SExtent sProbe = Draw(object, 0, -20.0f, -20.0f, "probe", IsWhite);
    EXPECT_GT(sProbe.m_nCount, 1100); // a filled disc of radius 5: 78.5 square units at 16 pixels each
    m_sView.m_bCursorDepthProbe = false;

    // The second pass's translucent skin shows once the first pass made the quadric.
    EXPECT_GT(Draw(object, -1, -20.0f, -20.0f, "both passes", IsLit).m_nCount, 1100);

    // Radius 0 and below draws nothing, without a fault.
    object.m_pRadius->SetAsFloat(0.0f);
    EXPECT_EQ(Draw(object, -1, -20.0f, -20.0f, "radius 0", IsLit).m_nCount, 0);
    object.m_pRadius->SetAsFloat(-3.0f);
    EXPECT_EQ(Draw(object, -1, -20.0f, -20.0f, "radius -3", IsLit).m_nCount, 0);
    object.m_pRadius->SetAsFloat(5.0f);

    // Nothing of it in the final picture, nor while hidden.
    m_sysApp.m_bBeautyRender = true;
    EXPECT_EQ(Draw(object, -1, -20.0f, -20.0f, "beauty", IsLit).m_nCount, 0);
    m_sysApp.m_bBeautyRender = false;
    m_sView.m_bImageRender = true;
    EXPECT_EQ(Draw(object, -1, -20.0f, -20.0f, "image", IsLit).m_nCount, 0);
    m_sView.m_bImageRender = false;
    object.SetHidden(true);
    EXPECT_EQ(Draw(object, -1, -20.0f, -20.0f, "hidden", IsLit).m_nCount, 0);
    // Selecting shows it again.
    object.SetSelected(true);
    EXPECT_FALSE(object.IsHidden());
    EXPECT_GT(Draw(object, 0, -20.0f, -20.0f, "shown by selection", IsYellow).m_nCount, 0);

    object.ReleaseGraphics();
    EXPECT_EQ(object.m_pQuadric, nullptr);
}
