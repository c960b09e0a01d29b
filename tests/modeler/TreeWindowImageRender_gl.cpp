// An image of a tree window's view rendered into a framebuffer of the caller's: the view's settings are all back
// afterwards, the shadow buffer follows a change of the depth shadows, the ground stays off when the view has it
// off, and nothing is left selected; the model file's thumbnail is that image, upright, as a 512 x 512 JPEG.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TestBitmapFont.h"
#include "TestDisplayObject.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
constexpr uint32_t c_uiDepthShadows = 0x800;

// The window is the active one, as when the model file asks for its thumbnail.
class CThumbnailWindowSysApp : public CShadedViewSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        // The model calls it once for every set of shaders it has built.
        void RefreshMaterialPanes() override { ++m_nShaderLoads; }
        CTreeWindow* m_pWindow = nullptr;
        int m_nShaderLoads = 0;
};

// What the scene's objects meet while a frame draws: the frame's state and the window's settings then.
struct SSeenFrame
{
        bool m_bImageRender = false;
        uint32_t m_uiDrawFlags = 0;
        bool m_bShowGround = false;
        std::string m_strRenderMode;
        int m_nWidth = 0;
        int m_nHeight = 0;
};

class CFrameRecorder : public CTestDisplayObject
{
    public:
        explicit CFrameRecorder(CTreeWindow& window) : CTestDisplayObject("recorder"), m_window(window) {}
        void Draw(int, int nPass, SViewState* pViewState, bool) override
        {
            if (nPass != 0 || pViewState == nullptr || pViewState->m_bShadowRender)
                return;
            m_vecSeen.push_back({pViewState->m_bImageRender, m_window.GetModel().m_uiDrawFlags,
                                 m_window.m_DisplaySystem.m_bShowGround, m_window.GetModel().m_strRenderMode,
                                 m_window.m_nWidth, m_window.m_nHeight});
            if (m_fnOnDraw)
                m_fnOnDraw();
        }
        CTreeWindow& m_window;
        std::function<void()> m_fnOnDraw;
        std::vector<SSeenFrame> m_vecSeen;
};

int g_nShadowFramebuffers = 0;
unsigned int (*g_pfnMakeShadowFramebuffer)() = nullptr;
unsigned int CountedShadowFramebuffer()
{
    ++g_nShadowFramebuffers;
    return g_pfnMakeShadowFramebuffer();
}

// The mean difference of the colour channels of two pictures of one size.
double ThumbnailMeanDifference(const QImage& a, const QImage& b)
{
    double dSum = 0.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            dSum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return dSum / (3.0 * a.width() * a.height());
}

class TreeWindowImageRenderGl : public CGlSizedFramebufferFixture
{
    protected:
        TreeWindowImageRenderGl() : CGlSizedFramebufferFixture(160, 120) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_pWindow.emplace();
            m_pWindow->AddDisplayObject(&m_pWindow->GetModel());
            CDisplaySystemWidget::ms_nDrawableWidth = 160;
            CDisplaySystemWidget::ms_nDrawableHeight = 120;
            m_pWindow->Resize(160, 120);
            m_pWindow->m_bViewFramed = true;
            m_pWindow->GetModel().InitGraphics();
            ASSERT_TRUE(InstallTestBitmapFont());
            m_pKit.emplace(SSampleTreeRecipe::Twigs(), m_pWindow->GetModel());
            m_pKit->SpreadForViewing();
            m_pKit->ComputeSynchronously();
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            if (m_pWindow)
            {
                m_pWindow->m_DisplaySystem.ReleaseGraphics();
                m_pWindow->GetModel().ReleaseGraphics();
            }
            m_pKit.reset();
            m_pWindow.reset();
            RemoveTestBitmapFont();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }

        CThumbnailWindowSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        std::optional<CTreeWindow> m_pWindow;
        std::optional<CSampleTreeKit> m_pKit;
};

TEST_F(TreeWindowImageRenderGl, TheViewIsAsBeforeAfterAnImage)
{
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetModel();
    model.m_uiDrawFlags = (model.m_uiDrawFlags & ~c_uiDepthShadows) | 0x20u;
    const uint32_t uiFlags = model.m_uiDrawFlags;
    OxaProperty* pStyle = window.FindProperty("Viewport:Background:Style");
    ASSERT_NE(pStyle, nullptr);
    pStyle->SetClampedInt(0);
    window.FindProperty("Viewport:Show ground")->SetInt(0);
    // The view holds what its properties say before the image is made.
    window.PropertiesChanged();
    const OxaVec4 colBackground = window.m_DisplaySystem.m_colBackground;
    ASSERT_FALSE(window.m_DisplaySystem.m_bShowGround);
    window.m_bBeautyRender = true;
    const std::string strMode = model.m_strRenderMode;
    model.SelectAll(true);
    model.m_pLight->SetSelected(true);
    window.m_bRecreateShadows = false;

    // The override colour is drawn plain: the window's background style is plain while the image draws.
    int nStyleDrawn = -1;
    CFrameRecorder recorder(window);
    recorder.m_fnOnDraw = [&]() { nStyleDrawn = pStyle->GetClampedInt(); };
    window.AddDisplayObject(&recorder);
    QOpenGLFramebufferObject target(64, 48, QOpenGLFramebufferObject::CombinedDepthStencil);
    const float afClear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(window.RenderImage(64, 48, true, true, std::string(), true, afClear, target.handle()));
    window.RemoveDisplayObject(&recorder);
    EXPECT_EQ(nStyleDrawn, 1);

    EXPECT_EQ(model.m_uiDrawFlags, uiFlags);
    EXPECT_EQ(pStyle->GetClampedInt(), 0);
    EXPECT_EQ(window.m_DisplaySystem.m_colBackground.x, colBackground.x);
    EXPECT_EQ(window.m_DisplaySystem.m_colBackground.z, colBackground.z);
    EXPECT_FALSE(window.m_DisplaySystem.m_bShowGround);
    EXPECT_TRUE(window.m_bBeautyRender);
    EXPECT_FALSE(window.m_bRenderingImage);
    EXPECT_EQ(window.m_nWidth, 160);
    EXPECT_EQ(window.m_nHeight, 120);
    EXPECT_EQ(model.m_strRenderMode, strMode);
    // The view's shadows differ from the image's: the buffer is made again for the view.
    EXPECT_TRUE(window.m_bRecreateShadows);
    // Nothing stays selected.
    std::vector<CNode*> vecSelected;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        EXPECT_FALSE(pGenerator->IsSelected()) << pGenerator->GetName();
    EXPECT_FALSE(model.m_pLight->IsSelected());

    // The image is of the override colour where the tree is not.
    const QImage image = target.toImage();
    EXPECT_EQ(qRed(image.pixel(0, 0)), 255);
    EXPECT_EQ(qGreen(image.pixel(0, 0)), 0);
}
TEST_F(TreeWindowImageRenderGl, TheThumbnailIsAnUprightSquareJpegOfTheView)
{
    CTreeWindow& window = *m_pWindow;
    // The tree fills the view: a trunk below its crown.
    window.m_DisplaySystem.ZoomAll(true);
    // No window is active: no picture.
    EXPECT_TRUE(window.RenderThumbnailJpeg().empty());
    m_sysApp.m_pWindow = &window;
    const std::vector<unsigned char> vecJpeg = window.RenderThumbnailJpeg();
    ASSERT_GT(vecJpeg.size(), 2u);
    EXPECT_EQ(vecJpeg[0], 0xFF);
    EXPECT_EQ(vecJpeg[1], 0xD8);
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(vecJpeg.data(), static_cast<int>(vecJpeg.size()), "JPG"));
    ASSERT_EQ(thumbnail.size(), QSize(512, 512));

    // The same image as the framebuffer holds it, read upright: the trunk stands at the bottom of both.
    QOpenGLFramebufferObject target(512, 512, QOpenGLFramebufferObject::CombinedDepthStencil);
    const OxaVec4& colBackground = window.m_DisplaySystem.m_colBackground;
    const float afClear[4] = {colBackground.x, colBackground.y, colBackground.z, 1.0f};
    ASSERT_TRUE(window.RenderImage(512, 512, true, false, std::string(), false, afClear, target.handle()));
    const QImage reference = target.toImage().convertToFormat(QImage::Format_RGB32);
    const QImage flipped = reference.mirrored(false, true);
    const QImage decoded = thumbnail.convertToFormat(QImage::Format_RGB32);
    // The tree is no mirror of itself, or the test would not tell up from down.
    ASSERT_GT(ThumbnailMeanDifference(reference, flipped), 1.0);
    EXPECT_LT(ThumbnailMeanDifference(decoded, reference), ThumbnailMeanDifference(decoded, flipped) / 2.0);
}

TEST_F(TreeWindowImageRenderGl, TheShadowBufferIsMadeAgainOnlyForShadowsOtherThanTheViews)
{
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetModel();
    g_pfnMakeShadowFramebuffer = CTreeWindow::ms_pfnCreateShadowFramebuffer;
    CTreeWindow::ms_pfnCreateShadowFramebuffer = &CountedShadowFramebuffer;
    struct SCase
    {
            bool m_bViewShadows;
            bool m_bImageShadows;
            int m_nMadeForImage; // while the image draws
            int m_nMadeForView;  // in the view's next frame
    };
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    QOpenGLFramebufferObject target(64, 48, QOpenGLFramebufferObject::CombinedDepthStencil);
    for (const SCase& c :
         {SCase{false, true, 1, 1}, SCase{true, false, 1, 1}, SCase{true, true, 0, 0}, SCase{false, false, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "view " << c.m_bViewShadows << ", image " << c.m_bImageShadows);
        model.m_uiDrawFlags = (model.m_uiDrawFlags & ~c_uiDepthShadows) | (c.m_bViewShadows ? c_uiDepthShadows : 0u);
        // The view's own buffer is made, as after any change of its shadows.
        window.m_bRecreateShadows = true;
        window.Draw();
        ASSERT_FALSE(window.m_bRecreateShadows);
        g_nShadowFramebuffers = 0;
        ASSERT_TRUE(window.RenderImage(64, 48, true, c.m_bImageShadows, std::string(), true, afClear, target.handle()));
        EXPECT_EQ(g_nShadowFramebuffers, c.m_nMadeForImage);
        g_nShadowFramebuffers = 0;
        window.Draw();
        EXPECT_EQ(g_nShadowFramebuffers, c.m_nMadeForView);
        EXPECT_EQ((model.m_uiDrawFlags & c_uiDepthShadows) != 0, c.m_bViewShadows);
    }
    CTreeWindow::ms_pfnCreateShadowFramebuffer = g_pfnMakeShadowFramebuffer;
}

TEST_F(TreeWindowImageRenderGl, OnlyAnotherRenderModeLoadsShadersForTheImageAndBackForTheView)
{
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetModel();
    const std::string strViewMode = model.m_strRenderMode;
    ASSERT_NE(strViewMode.find("Lit.fx"), std::string::npos);
    // Render modes are named from the render-mode folder.
    const std::string strOther = "AO.fx";
    CFrameRecorder recorder(window);
    window.AddDisplayObject(&recorder);
    // The view's first frame builds the shaders it was left to build.
    window.Draw();
    struct SCase
    {
            std::string m_strMode;
            std::string m_strDrawn;
            int m_nLoads;
    };
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    QOpenGLFramebufferObject target(64, 48, QOpenGLFramebufferObject::CombinedDepthStencil);
    for (const SCase& c :
         {SCase{std::string(), strViewMode, 0}, SCase{strViewMode, strViewMode, 0}, SCase{strOther, strOther, 2}})
    {
        SCOPED_TRACE(c.m_strMode);
        recorder.m_vecSeen.clear();
        m_sysApp.m_nShaderLoads = 0;
        ASSERT_TRUE(window.RenderImage(64, 48, true, false, c.m_strMode, false, afClear, target.handle()));
        EXPECT_EQ(m_sysApp.m_nShaderLoads, c.m_nLoads);
        ASSERT_FALSE(recorder.m_vecSeen.empty());
        EXPECT_EQ(recorder.m_vecSeen.back().m_strRenderMode, c.m_strDrawn);
        EXPECT_EQ(model.m_strRenderMode, strViewMode);
    }
    window.RemoveDisplayObject(&recorder);
}

TEST_F(TreeWindowImageRenderGl, TheImageIsDrawnAtItsSizeWithoutTheViewsHelpersAndWithItsGroundAndShadows)
{
    CTreeWindow& window = *m_pWindow;
    CTreeModel& model = window.GetModel();
    CFrameRecorder recorder(window);
    window.AddDisplayObject(&recorder);
    constexpr uint32_t uiExtras = 0x20 | 0x40 | 0x80 | 0x100;
    struct SCase
    {
            bool m_bViewGround;
            bool m_bImageGround;
            bool m_bImageShadows;
            bool m_bGroundDrawn;
    };
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    QOpenGLFramebufferObject target(96, 40, QOpenGLFramebufferObject::CombinedDepthStencil);
    for (const SCase& c : {SCase{true, true, true, true}, SCase{true, false, false, false},
                           SCase{false, true, true, false}, SCase{false, false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "view ground " << c.m_bViewGround << ", image ground " << c.m_bImageGround);
        model.m_uiDrawFlags |= uiExtras;
        const uint32_t uiViewFlags = model.m_uiDrawFlags;
        window.m_DisplaySystem.m_bShowGround = c.m_bViewGround;
        recorder.m_vecSeen.clear();
        ASSERT_TRUE(window.RenderImage(96, 40, c.m_bImageGround, c.m_bImageShadows, std::string(), false, afClear,
                                       target.handle()));
        ASSERT_FALSE(recorder.m_vecSeen.empty());
        for (const SSeenFrame& seen : recorder.m_vecSeen)
        {
            // The objects hide their icons and draw a Geometry force grey with black edges.
            EXPECT_TRUE(seen.m_bImageRender);
            EXPECT_EQ(seen.m_uiDrawFlags & uiExtras, 0u);
            EXPECT_EQ((seen.m_uiDrawFlags & c_uiDepthShadows) != 0, c.m_bImageShadows);
            EXPECT_EQ(seen.m_bShowGround, c.m_bGroundDrawn);
            EXPECT_EQ(seen.m_nWidth, 96);
            EXPECT_EQ(seen.m_nHeight, 40);
        }
        EXPECT_FALSE(window.m_bRenderingImage);
        EXPECT_EQ(model.m_uiDrawFlags, uiViewFlags);
        EXPECT_EQ(window.m_DisplaySystem.m_bShowGround, c.m_bViewGround);

        // The view's own frame afterwards is no image.
        recorder.m_vecSeen.clear();
        window.Draw();
        ASSERT_FALSE(recorder.m_vecSeen.empty());
        EXPECT_FALSE(recorder.m_vecSeen.back().m_bImageRender);
        EXPECT_EQ(recorder.m_vecSeen.back().m_nWidth, 160);
    }
    window.RemoveDisplayObject(&recorder);
}
} // namespace
