// The photo render over a tree window whose view pass draws a coloured quad over the left half at a known depth and
// records the constants of each pass: the depth-only first render, distances from the clip pair, the crop of a
// fixed aspect, the per-sample constants and their idle values, a refused framebuffer, a cancel and the wind.
#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/Sliders.h"
#include "tables/CoreTables.h"
#include "tool_dialogs/RenderPhotoDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"
#include "wind/Fan.h"

#include <GL/glew.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace RenderPhotoRenderCases
{
// One RenderImage call as the dialog made it: the size it asked for and the shader constants in
// force at that moment. Index 0 holds 415, 1 holds 416, and 2 to 7 hold 420 to 425; the tests rely
// on these positions.
struct SPass
{
        int m_nWidth, m_nHeight;
        float m_afFloats[11]; // 415, 416, 420 to 425, and 426-428 unused
};

constexpr float c_afQuadColour[3] = {0.5f, 0.25f, 0.125f};

class CQuadWindow : public CTreeWindow
{
    public:
        bool RenderImage(int nWidth, int nHeight, bool, bool, const std::string&, bool, const float (&)[4],
                         unsigned int uiFramebuffer) override
        {
            // The empty braces zero the whole array, so the three slots the loop doesn't reach
            // read as 0.
            SPass sPass{nWidth, nHeight, {}};
            const int anFloats[8] = {415, 416, 420, 421, 422, 423, 424, 425};
            // The constants are copied here, during the pass, because a finished render sets most
            // of them back to 0 and the tests could no longer see them.
            for (int i = 0; i < 8; ++i)
                sPass.m_afFloats[i] = ShaderBlockFloat(anFloats[i]);
            m_vecPasses.push_back(sPass);
            glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
            glViewport(0, 0, nWidth, nHeight);
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            // The cleared depth of 1 stays wherever the quad doesn't draw, which is what makes the
            // empty right half come out at the far clip distance.
            glClearDepth(1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // With both matrices at identity the vertices are already in clip space: x from -1 to
            // 0 is the left half at any size, and z = 0 lands on window depth 0.5.
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glColor4f(c_afQuadColour[0], c_afQuadColour[1], c_afQuadColour[2], 1.0f);
            glBegin(GL_QUADS); // the left half at window depth 0.5
            glVertex3f(-1.0f, -1.0f, 0.0f);
            glVertex3f(0.0f, -1.0f, 0.0f);
            glVertex3f(0.0f, 1.0f, 0.0f);
            glVertex3f(-1.0f, 1.0f, 0.0f);
            glEnd();
            // Only colour is cleared through the scissor, so the white rows keep the depth beneath
            // them. Rows count from the bottom; the start row must not exceed nHeight, since a
            // negative scissor height is a GL error.
            if (m_nWhiteFromRow >= 0)
            {
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, m_nWhiteFromRow, nWidth, nHeight - m_nWhiteFromRow);
                glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            glDisable(GL_DEPTH_TEST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return true;
        }
        // One entry per call in call order; it grows over several renders until a test clears it.
        std::vector<SPass> m_vecPasses;
        int m_nWhiteFromRow = -1;
};

class CBatchSysApp : public CRecordingSysApp
{
    public:
        bool IsBatchMode() override { return true; }
};

// Member order matters: the recording app and its scope are built before the window and the dialog
// and destroyed after them, and the dialog, which points at the window, goes first.
class RenderPhotoRenderTest : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            ASSERT_TRUE(HasContext());
            m_window.m_nWidth = 300;
            m_window.m_nHeight = 200;
            C3dDisplaySystem& view = m_window.m_DisplaySystem;
            SViewportCamera* pCamera = view.m_apCameras[view.m_nCurrentViewport];
            ASSERT_NE(pCamera, nullptr);
            // A render turns window depth into distance with this pair, so both values must be set
            // before the first one.
            pCamera->m_fClipNear = c_fNear;
            pCamera->m_fClipFar = c_fFar;
            m_dialog.m_pWindow = &m_window;
        }
        // Needs a render that has left a depth bitmap. Row 0 is the bottom row, as FreeImage
        // stores it.
        float Depth(int x, int y) const
        {
            return reinterpret_cast<const float*>(FreeImage_GetScanLine(m_dialog.m_pDepth, y))[x];
        }
        const FIRGBF& Photo(int x, int y) const
        {
            return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(m_dialog.m_pPhoto, y))[x];
        }
        bool Printed(const std::string& strText) const
        {
            for (const std::string& str : m_sysApp.GetPrints())
                if (str.find(strText) != std::string::npos)
                    return true;
            return false;
        }
        // Leaves out 425, which keeps its shadow value after a render instead of going back to 0.
        static bool ConstantsIdle()
        {
            for (int n : {415, 416, 420, 421, 422, 423, 424})
                if (ShaderBlockFloat(n) != 0.0f)
                    return false;
            return true;
        }
        // The first render measures the depth; the second makes a photo focused on the quad.
        void RenderTwice(int w, int h)
        {
            // A failed ASSERT here leaves only this helper, and the calling test runs on. On
            // success the window has recorded one depth pass from the first render, then one depth
            // pass and the samples from the second.
            ASSERT_FALSE(m_dialog.Render(w, h, true));
            m_dialog.m_pForm->m_pFocusDistance->setValue(Depth(0, 0));
            ASSERT_TRUE(m_dialog.Render(w, h, true));
        }

        static constexpr float c_fNear = 0.5f;
        static constexpr float c_fFar = 50.0f;
        CBatchSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CQuadWindow m_window;
        CRenderPhotoDialog m_dialog;
};

TEST_F(RenderPhotoRenderTest, FirstRenderMeasuresDistancesOnlyAndProcessHasNothing)
{
    EXPECT_FALSE(m_dialog.Render(40, 20, true));
    // Render returns false because no photo was made, yet the measured depth is kept for the
    // caller to pick a focus distance from.
    ASSERT_NE(m_dialog.m_pDepth, nullptr);
    EXPECT_EQ(m_dialog.m_pPhoto, nullptr);
    EXPECT_EQ(m_dialog.Process(true), nullptr);
    ASSERT_EQ(m_window.m_vecPasses.size(), 1u);
    EXPECT_EQ(FreeImage_GetWidth(m_dialog.m_pDepth), 40u);
    EXPECT_EQ(FreeImage_GetHeight(m_dialog.m_pDepth), 20u);
    // Window depth 0.5 as a distance with the view's clip pair; the empty background is the far distance.
    EXPECT_NEAR(Depth(5, 10), 2.0f * c_fNear * c_fFar / (c_fFar + c_fNear), 1e-3f);
    // At window depth 1 the conversion gives the far distance itself, 50; the quad at 0.5 gives 2
    // x 0.5 x 50 / 50.5, about 0.99.
    EXPECT_NEAR(Depth(35, 10), c_fFar, 1e-3f);
    EXPECT_TRUE(ConstantsIdle());
    EXPECT_FALSE(m_dialog.m_bBusy);
}

TEST_F(RenderPhotoRenderTest, SamplesCarryTheConstantsAndAverageToTheSharpColour)
{
    SRenderPhotoDialogForm& f = *m_dialog.m_pForm;
    f.m_pFocusRange->m_pNumber->setValue(0.2);
    f.m_pFocusMaxBlur->m_pNumber->setValue(0.25);
    f.m_pShadowSharpness->m_pNumber->setValue(0.64);
    RenderTwice(40, 20);
    // Read back from the field, since the widget may have rounded the measured depth it was given.
    const float d = static_cast<float>(f.m_pFocusDistance->value());
    const size_t nSamples = PhotoApertureSamples(0, PhotoGridHalfSize(40, 20, 0.025f, true), 40, 20).size();
    // The 2 stands for the depth pass of each render; the sample passes start at index 2.
    ASSERT_EQ(m_window.m_vecPasses.size(), 2u + nSamples);
    std::vector<SApertureOffset> vecSeen;
    for (size_t i = 2; i < m_window.m_vecPasses.size(); ++i)
    {
        const float* a = m_window.m_vecPasses[i].m_afFloats;
        EXPECT_FLOAT_EQ(a[0], 1.0f);
        EXPECT_FLOAT_EQ(a[1], 1.0f);
        EXPECT_FLOAT_EQ(a[2], d);
        // The range 0.2 arrives as 3, and the maximum blur 0.25 as a tenth of itself, 0.025.
        EXPECT_FLOAT_EQ(a[3], 0.2f * 10.0f + 1.0f);
        EXPECT_FLOAT_EQ(a[4], 0.025f);
        // 0.8 is the square root of the sharpness 0.64, so the expected constant is 5 - 3.992 =
        // 1.008.
        EXPECT_NEAR(a[7], 5.0f - 4.99f * 0.8f, 1e-5f);
        vecSeen.push_back({a[5], a[6]});
    }
    const auto vecExpected = PhotoApertureSamples(0, PhotoGridHalfSize(40, 20, 0.025f, true), 40, 20);
    // Compared index by index, so the samples must be drawn in the order PhotoApertureSamples
    // lists them.
    for (size_t i = 0; i < vecExpected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(vecSeen[i].m_fX, vecExpected[i].m_fX);
        EXPECT_FLOAT_EQ(vecSeen[i].m_fY, vecExpected[i].m_fY);
    }
    // The depth pass draws with the switches off.
    EXPECT_FLOAT_EQ(m_window.m_vecPasses[1].m_afFloats[2], 0.0f);
    EXPECT_TRUE(ConstantsIdle());
    EXPECT_NEAR(ShaderBlockFloat(425), 5.0f - 4.99f * 0.8f, 1e-5f);

    ASSERT_NE(m_dialog.m_pPhoto, nullptr);
    // The window ignores the aperture offsets, so every sample adds the same colour and dividing
    // by their number must give it back. Indexing from red relies on FIRGBF holding three floats
    // in a row.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((&Photo(5, 10).red)[k], c_afQuadColour[k], 1e-3f);
    EXPECT_NEAR(Photo(35, 10).red, 0.0f, 1e-6f);
    FIBITMAP* pImage = m_dialog.Process(true);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(pImage), 40u);
    // Process hands over a new bitmap that the caller has to unload.
    FreeImage_Unload(pImage);
}

TEST_F(RenderPhotoRenderTest, FixedAspectRendersTallerAndKeepsTheMiddleRows)
{
    for (int nId : {80, 81, 82})
        m_window.GetWindowProperty(nId)->SetInt(1); // the safe frame shown at 1 : 1
    // The render is 200 rows high and the photo keeps 100, so (200 - 100) / 2 = 50 rows drop off
    // at the bottom and render row 140 becomes photo row 90. Column 150 lies right of the quad, so
    // below the white it is plain black.
    m_window.m_nWhiteFromRow = 140;
    RenderTwice(200, 100);
    EXPECT_EQ(m_window.m_vecPasses.back().m_nWidth, 200);
    EXPECT_EQ(m_window.m_vecPasses.back().m_nHeight, 200);
    EXPECT_EQ(FreeImage_GetHeight(m_dialog.m_pPhoto), 100u);
    // Render rows 50 to 149: the white from render row 140 shows in photo rows 90 to 99 only (rows near the edge
    // take some of the out-of-focus blur).
    EXPECT_NEAR(Photo(150, 85).red, 0.0f, 1e-3f);
    EXPECT_NEAR(Photo(150, 95).red, 1.0f, 1e-3f);
    EXPECT_NEAR(Photo(150, 99).red, 1.0f, 1e-3f);
}

TEST_F(RenderPhotoRenderTest, RefusedFramebuffersReportAndKeepDepthAndPhoto)
{
    RenderTwice(40, 20);
    FIBITMAP* pDepth = m_dialog.m_pDepth;
    FIBITMAP* pPhoto = m_dialog.m_pPhoto;
    m_dialog.m_bFailFramebuffers = true;
    EXPECT_FALSE(m_dialog.Render(60, 30, true));
    EXPECT_TRUE(Printed("<error>Initialization of rendering framebuffers failed."));
    // Equal pointers show that the old bitmaps were neither freed nor replaced; the width of 40
    // rather than 60 confirms it for the photo.
    EXPECT_EQ(m_dialog.m_pDepth, pDepth);
    EXPECT_EQ(m_dialog.m_pPhoto, pPhoto);
    EXPECT_EQ(FreeImage_GetWidth(m_dialog.m_pPhoto), 40u);
    EXPECT_TRUE(ConstantsIdle());
    EXPECT_FALSE(m_dialog.m_bBusy);
}

TEST_F(RenderPhotoRenderTest, CancelStopsBeforeTheNextSampleAndKeepsThePhoto)
{
    RenderTwice(40, 20);
    FIBITMAP* pPhoto = m_dialog.m_pPhoto;
    // Drops the passes of RenderTwice so that the count below belongs to the cancelled render
    // alone.
    m_window.m_vecPasses.clear();
    // Samples count from 0: 0 and 1 are drawn, and the render stops before 2.
    m_dialog.m_nCancelAtSample = 2;
    EXPECT_FALSE(m_dialog.Render(40, 20, true));
    EXPECT_EQ(m_window.m_vecPasses.size(), 3u); // the depth pass and two samples
    EXPECT_EQ(m_dialog.m_pPhoto, pPhoto);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(420), 0.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(415), 0.0f);
    EXPECT_FALSE(m_dialog.m_bBusy);
    // A cancelled render has to restore the cursor too, or the application would keep the
    // override.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RenderPhotoRenderTest, ToClipboardCopiesAPhotoOfTheFieldsSizeAndACancelledRenderCopiesNothing)
{
    SRenderPhotoDialogForm& f = *m_dialog.m_pForm;
    f.m_pAspectRatio->setChecked(false);
    f.m_pWidth->setValue(48);
    f.m_pHeight->setValue(32);
    RenderTwice(24, 16); // the preview's photo is smaller than the fields
    // Emptied first, so a null image afterwards proves that the cancelled render copied nothing.
    QApplication::clipboard()->clear();
    m_dialog.m_nCancelAtSample = 1;
    m_dialog.ToClipboard();
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());
    EXPECT_TRUE(Printed("<error>"));
    ASSERT_NE(m_dialog.m_pPhoto, nullptr); // the dialog keeps what it had
    EXPECT_EQ(FreeImage_GetWidth(m_dialog.m_pPhoto), 24u);

    // No sample has the index -1, so this turns the cancel off.
    m_dialog.m_nCancelAtSample = -1;
    m_dialog.ToClipboard();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(48, 32));
    // The quad covers the left half: its processed colour on the left, black on the right, red above blue.
    const QColor colLeft = copied.pixelColor(4, 16);
    // The quad's red is 0.5 and its blue 0.125; swapped channels in the copy would reverse this
    // comparison.
    EXPECT_GT(colLeft.red(), colLeft.blue());
    EXPECT_LT(copied.pixelColor(44, 16).red(), 10);
    // Unlike a cancel, a successful copy drops both bitmaps, so pointers to them taken before the
    // call must not be used after it.
    EXPECT_EQ(m_dialog.m_pPhoto, nullptr);
    EXPECT_EQ(m_dialog.m_pDepth, nullptr);
}

TEST_F(RenderPhotoRenderTest, WindOnBeforeIsOffAfter)
{
    CFan* pFan = m_window.GetTreeModel().m_pFan;
    ASSERT_NE(pFan, nullptr);
    // ToggleWind flips the state, so it is called only when the wind is off; otherwise the test
    // would start without wind.
    if (!pFan->m_pEnabled->GetClampedBool())
        CFan::ToggleWind(pFan->m_pEnabled);
    ASSERT_TRUE(pFan->m_pEnabled->GetClampedBool());
    // The result is ignored because this first render only measures depth; the wind has to be off
    // afterwards all the same. The second call checks that a render doesn't switch a stopped wind
    // back on.
    m_dialog.Render(20, 20, true);
    EXPECT_FALSE(pFan->m_pEnabled->GetClampedBool());
    m_dialog.Render(20, 20, true);
    EXPECT_FALSE(pFan->m_pEnabled->GetClampedBool());
}
} // namespace RenderPhotoRenderCases
