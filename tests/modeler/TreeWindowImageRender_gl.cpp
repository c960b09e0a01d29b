// An image of a tree window's view rendered into a framebuffer of the caller's: the view's settings are all back
// afterwards, the shadow buffer follows a change of the depth shadows, the ground stays off when the view has it
// off, and nothing is left selected.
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

#include <QOpenGLFramebufferObject>
#include <optional>

namespace
{
constexpr uint32_t c_uiDepthShadows = 0x800;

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

        CShadedViewSysApp m_sysApp;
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
} // namespace
