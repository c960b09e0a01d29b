// An image of a tree window's view rendered into a framebuffer of the caller's: the view's settings are all back
// afterwards, the shadow buffer follows a change of the depth shadows, the ground stays off when the view has it
// off, and nothing is left selected; the model file's thumbnail is that image, upright, as a 512 x 512 JPEG.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TestBitmapFont.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QImage>
#include <QOpenGLFramebufferObject>
#include <cstdlib>
#include <optional>

namespace
{
constexpr uint32_t c_uiDepthShadows = 0x800;

// The window is the active one, as when the model file asks for its thumbnail.
class CThumbnailWindowSysApp : public CShadedViewSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};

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
    window.m_bRecreateShadows = false;

    QOpenGLFramebufferObject target(64, 48, QOpenGLFramebufferObject::CombinedDepthStencil);
    const float afClear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(window.RenderImage(64, 48, true, true, std::string(), true, afClear, target.handle()));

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
} // namespace
