// Whole frames of a tree window in a 320 x 240 framebuffer: the transparency switches, the frame skipped during
// an interactive export, ambient occlusion once after the graphics became ready, the grid bits, the gizmo mode,
// the shadow framebuffer with its sizes and failures, and pictures of the sample tree with and without depth
// shadows, each kept with SaveTestArtifact.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "TestBitmapFont.h"
#include "TestPropertyContainer.h"
#include "forces/Anchor.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"
#include "wind/Fan.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>

namespace
{
constexpr int c_nWindowFrameWidth = 320;
constexpr int c_nWindowFrameHeight = 240;
constexpr uint32_t c_uiWindowDepthShadows = 0x800;

class CFrameSysApp : public CShadedViewSysApp
{
    public:
        bool IsExportProgressShown() override { return m_bExportShown; }
        bool IsBatchMode() override { return m_bBatch; }
        bool MouseAction(int nKind) override { return nKind == 0 && m_bPrimaryHeld; }
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        bool IsSpaceDown() override { return m_bSpaceHeld; }
        bool m_bPrimaryHeld = false;
        bool m_bSpaceHeld = false;
        std::string m_strApplicationDir;
        bool m_bExportShown = false;
        bool m_bBatch = false;
};

// A window whose overlay texts are recorded as well as drawn.
class CRecordingTextWindow : public CTreeWindow
{
    public:
        void DrawOverlayString(const SOverlayText& text) override
        {
            m_vecDrawn.push_back(text);
            CTreeWindow::DrawOverlayString(text);
        }
        bool WasDrawn(const std::string& strText) const
        {
            return std::any_of(m_vecDrawn.begin(), m_vecDrawn.end(),
                               [&](const SOverlayText& text) { return text.m_strText == strText; });
        }
        bool HasGenerationEditor() const override { return m_bGenerationEditor; }
        int CountDrawn(const std::string& strText) const
        {
            return static_cast<int>(std::count_if(m_vecDrawn.begin(), m_vecDrawn.end(),
                                                  [&](const SOverlayText& text) { return text.m_strText == strText; }));
        }
        const SOverlayText* Find(const std::string& strText) const
        {
            for (const SOverlayText& text : m_vecDrawn)
                if (text.m_strText == strText)
                    return &text;
            return nullptr;
        }
        std::vector<SOverlayText> m_vecDrawn;
        bool m_bGenerationEditor = false;
};

// A 16 x 16 RGBA picture saved as PNG, the left half in one colour and the right half in another.
std::string WriteHalvesPicture(const QString& strFolder, const char* szName, QRgb left, QRgb right)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? left : right);
    const QString strPath = strFolder + "/" + szName;
    return image.save(strPath, "PNG") ? strPath.toStdString() : std::string();
}

// A scene object that reports messages and asks for picks.
class CReportingObject : public CTestPropertyContainer, public CGrovanithBaseObject
{
    public:
        SMessageCollector* GetMessageCollector() override { return &m_collector; }
        std::string GetPickPrompt(int ePickKind) override { return m_strPrompt; }
        SMessageCollector m_collector;
        std::string m_strPrompt = "Please pick the parent node";
};

bool IsAmber(const std::array<unsigned char, 4>& aucPixel)
{
    return aucPixel[0] > 220 && aucPixel[1] > 150 && aucPixel[1] < 220 && aucPixel[2] < 60;
}

// The alpha channel of a texture's first level, row by row from the bottom.
std::vector<unsigned char> TextureAlpha(unsigned int uiTexture, int nSize)
{
    std::vector<unsigned char> vecRgba(static_cast<size_t>(nSize * nSize * 4));
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, vecRgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<unsigned char> vecAlpha;
    for (size_t i = 3; i < vecRgba.size(); i += 4)
        vecAlpha.push_back(vecRgba[i]);
    return vecAlpha;
}

unsigned int FailingShadowFramebuffer()
{
    return 0;
}

class TreeWindowFrameGl : public CGlSizedFramebufferFixture
{
    protected:
        TreeWindowFrameGl() : CGlSizedFramebufferFixture(c_nWindowFrameWidth, c_nWindowFrameHeight) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_pWindow.emplace();
            m_pWindow->AddDisplayObject(&Model());
            CDisplaySystemWidget::ms_nDrawableWidth = c_nWindowFrameWidth;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nWindowFrameHeight;
            m_pWindow->Resize(c_nWindowFrameWidth, c_nWindowFrameHeight);
            m_pWindow->m_DisplaySystem.m_eShowLabels = 2;
            // The pictures here are of the view as the fixture places it: no framing of an unplaced view.
            m_pWindow->m_bViewFramed = true;
            Model().InitGraphics();
            ASSERT_TRUE(InstallTestBitmapFont());
            Property("Viewport:Show overlay").SetInt(0);
            // The light's corner icon, the height ruler and the axis indicator are not what these frames look at.
            Property("Viewport:Show light").SetInt(0);
            Property("Viewport:Show height").SetInt(0);
            Property("Viewport:Show axis indicator").SetInt(0);
            // The pictures compare pixels of the view with each other: its background stays the clear colour.
            for (CProjection* pProjection : m_pWindow->m_DisplaySystem.m_apProjections)
                pProjection->m_bShowBackground = false;
        }
        void TearDown() override
        {
            CTreeWindow::ms_pfnCreateShadowFramebuffer = m_pfnCreateFramebuffer;
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            if (m_pWindow)
            {
                m_pWindow->m_DisplaySystem.ReleaseGraphics();
                Model().ReleaseGraphics();
            }
            m_pKit.reset();
            m_pWindow.reset();
            RemoveTestBitmapFont();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }
        CTreeModel& Model() { return m_pWindow->GetModel(); }
        OxaProperty& Property(const char* szName) { return *m_pWindow->FindProperty(szName); }
        OxaProperty& LightProperty(OxaLight::ELightProperty e) { return *Model().m_pLight->GetLightProperty(e); }
        // The small sample tree computed in the window's model and framed in the single perspective view.
        void ComputeSampleTree()
        {
            m_pKit.emplace(SSampleTreeRecipe::Small(), Model());
            m_pKit->SpreadForViewing();
            ASSERT_TRUE(m_pKit->GetErrors().empty());
            m_pKit->ComputeSynchronously();
            ASSERT_TRUE(Model().GetBoundingBox().IsValid());
            for (OxaGrid* pGrid : m_pWindow->m_DisplaySystem.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            Property("Viewport:Show grid").SetInt(0);
            // The front view of the box, orthographic, as a person would check the picture against it.
            C3dDisplaySystem& view = m_pWindow->m_DisplaySystem;
            const OxaBox box = Model().GetBoundingBox();
            const OxaVec3 vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
            const float fSize = 1.1f * std::max(box.m_vecMax.x - box.m_vecMin.x, box.m_vecMax.z - box.m_vecMin.z);
            InstallRecordingProjection(view, view.m_nCurrentViewport)
                ->SetOrthographicView(vecCenter, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), fSize,
                                      4.0f * (box.m_vecMax - box.m_vecMin).Length() + 1.0f);
        }
        void SetDepthShadows(bool bOn, int nQuality)
        {
            Model().m_uiDrawFlags = bOn ? Model().m_uiDrawFlags | c_uiWindowDepthShadows : Model().m_uiDrawFlags & ~c_uiWindowDepthShadows;
            LightProperty(OxaLight::eShadowsQuality).SetInt(nQuality);
            m_pWindow->m_bRecreateShadows = true;
        }
        static int TextureSize(unsigned int uiTexture)
        {
            GLint nWidth = 0;
            glBindTexture(GL_TEXTURE_2D, uiTexture);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nWidth);
            glBindTexture(GL_TEXTURE_2D, 0);
            return nWidth;
        }

        CFrameSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        std::optional<CRecordingTextWindow> m_pWindow;
        std::optional<CSampleTreeKit> m_pKit;
        unsigned int (*m_pfnCreateFramebuffer)() = CTreeWindow::ms_pfnCreateShadowFramebuffer;
};
} // namespace

TEST_F(TreeWindowFrameGl, TransparencyModesSetTheAlphaSwitches)
{
    struct SCase
    {
            int m_nMode;
            bool m_bCoverage, m_bAlphaTest, m_bBlending;
    };
    const SCase aCases[] = {{0, true, true, false}, {1, false, true, false}, {2, false, false, true},
                            {3, false, true, true}, {4, false, false, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        Property("General Rendering:Transparency").SetInt(c.m_nMode);
        glDisable(GL_MULTISAMPLE);
        m_pWindow->Draw();
        EXPECT_EQ(Model().m_eTransparencyStyle, c.m_nMode);
        EXPECT_EQ(m_pWindow->m_DisplaySystem.m_bAlphaTest, c.m_bAlphaTest);
        EXPECT_EQ(m_pWindow->m_DisplaySystem.m_bBlending, c.m_bBlending);
        // The model's own draws switch coverage per material afterwards; the best mode leaves it and
        // multisampling on.
        if (c.m_bCoverage)
        {
            EXPECT_TRUE(glIsEnabled(GL_SAMPLE_ALPHA_TO_COVERAGE));
            EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE)) << "coverage needs multisampling";
        }
    }
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

TEST_F(TreeWindowFrameGl, AnInteractiveExportSkipsTheFrameAndLeavesItsRequests)
{
    m_pWindow->OnGraphicsReady();
    m_sysApp.m_bExportShown = true;
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_pWindow->Draw();
    EXPECT_TRUE(m_pWindow->m_bGraphicsReadyRequest);
    EXPECT_EQ(ReadPixel(5, 5)[1], 0) << "nothing drawn";

    m_sysApp.m_bBatch = true; // batch work draws whatever the export shows
    Model().m_bCollisionPending = false;
    m_pWindow->Draw();
    EXPECT_FALSE(m_pWindow->m_bGraphicsReadyRequest);
    EXPECT_NE(ReadPixel(5, 5)[1], 0);
}

TEST_F(TreeWindowFrameGl, AmbientOcclusionRunsOnceAfterTheGraphicsBecameReady)
{
    m_pWindow->OnGraphicsReady();
    Model().m_bCollisionPending = true; // a pending collision pass goes first
    m_pWindow->Draw();
    EXPECT_TRUE(m_pWindow->m_bGraphicsReadyRequest);
    Model().m_bCollisionPending = false;
    const int nRedraws = m_sysApp.GetRedrawAllCount();
    m_pWindow->Draw();
    EXPECT_FALSE(m_pWindow->m_bGraphicsReadyRequest);
    EXPECT_GT(m_sysApp.GetRedrawAllCount(), nRedraws);
    const int nAfterFirst = m_sysApp.GetRedrawAllCount();
    m_pWindow->Draw();
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nAfterFirst) << "later frames compute nothing";
}

TEST_F(TreeWindowFrameGl, ShowGridWritesTheCurrentGridOrAllFourByTheApplyToAllSwitch)
{
    C3dDisplaySystem& view = m_pWindow->m_DisplaySystem;
    const int nActive = view.m_nCurrentViewport;
    const int nOther = nActive == 0 ? 1 : 0;
    Property("Viewport:Grid:Apply changes to all projections").SetInt(0);
    m_pWindow->Draw();
    EXPECT_FALSE(view.m_bGridChangesToAll);
    view.m_apGrids[nOther]->GetDef()->m_bEnableRendering = true;
    view.m_apGrids[nActive]->GetDef()->m_bEnableRendering = true;
    // Switched off with apply-to-all off: the current grid only, and it stays so for the frames after.
    Property("Viewport:Show grid").SetInt(0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_pWindow->Draw();
    m_pWindow->Draw();
    EXPECT_FALSE(view.m_apGrids[nActive]->GetDef()->m_bEnableRendering);
    EXPECT_TRUE(view.m_apGrids[nOther]->GetDef()->m_bEnableRendering);

    // With apply-to-all on, every grid follows.
    Property("Viewport:Grid:Apply changes to all projections").SetInt(1);
    Property("Viewport:Show grid").SetInt(1);
    m_pWindow->Draw();
    Property("Viewport:Show grid").SetInt(0);
    m_pWindow->Draw();
    for (OxaGrid* pGrid : view.m_apGrids)
        EXPECT_FALSE(pGrid->GetDef()->m_bEnableRendering);
}

TEST_F(TreeWindowFrameGl, AGizmoChangeSetsTheManipulatorModeOnTheNextFrame)
{
    Property("Manipulator:Mode").SetInt(1);
    m_pWindow->Draw(); // the property reaches the gizmo first
    m_pWindow->m_DisplaySystem.m_transformManipulator.m_uiGizmoMode = 1u << 3;
    m_pWindow->m_DisplaySystem.m_transformManipulator.m_bModeChanged = true;
    m_pWindow->Draw();
    EXPECT_EQ(Property("Manipulator:Mode").GetInt(), 2);
}

TEST_F(TreeWindowFrameGl, ShadowBuffersTakeTheirSizeFromTheQualityAndFailOnce)
{
    SetDepthShadows(true, 0);
    m_pWindow->RecreateShadowBuffer();
    EXPECT_TRUE(m_pWindow->m_bShadowsValid);
    EXPECT_FALSE(m_pWindow->m_bRecreateShadows);
    EXPECT_EQ(TextureSize(m_pWindow->m_nShadowTexture), 32);
    SetDepthShadows(true, 1);
    m_pWindow->RecreateShadowBuffer();
    EXPECT_EQ(m_pWindow->m_nShadowSize, 1024);
    EXPECT_EQ(TextureSize(m_pWindow->m_nShadowTexture), 1024);
    EXPECT_TRUE(m_pWindow->m_bShadowsValid);

    // A framebuffer the driver refuses: printed once, shadows off, no retry on later frames.
    m_pWindow->Draw(); // the first frame builds the shaders, and a shader reload renews the shadow buffer
    CTreeWindow::ms_pfnCreateShadowFramebuffer = &FailingShadowFramebuffer;
    SetDepthShadows(true, 0);
    m_sysApp.Clear();
    m_pWindow->Draw();
    m_pWindow->Draw();
    EXPECT_EQ(m_sysApp.GetPrintedText(), "<error>Failed to create depth shadow framebuffer -- depth shadows disabled.\n");
    EXPECT_FALSE(m_pWindow->m_bShadowsValid);
    EXPECT_EQ(ShaderBlockFloat(377), 0.0f);
    EXPECT_EQ(m_pWindow->m_nShadowFramebuffer, 0u);
}

TEST_F(TreeWindowFrameGl, TheDepthPassRunsOnlyWithTheShadowBitAndFramesAnEmptyModelAtTheOrigin)
{
    LightProperty(OxaLight::eShadowsBias).SetAsFloat(0.25);
    SetDepthShadows(false, 0);
    m_pWindow->Draw();
    EXPECT_EQ(Model().m_uiShadowTexture, 0u) << "no depth pass";
    EXPECT_EQ(ShaderBlockFloat(377), 0.0f);
    EXPECT_EQ(ShaderBlockFloat(376), 0.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(374), 0.25f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(375), 1.0f / 32.0f);

    SetDepthShadows(true, 0);
    m_pWindow->Draw();
    EXPECT_EQ(Model().m_uiShadowTexture, m_pWindow->m_nShadowTexture);
    EXPECT_NE(Model().m_uiShadowTexture, 0u);
    EXPECT_EQ(ShaderBlockFloat(377), 1.0f);
    EXPECT_EQ(ShaderBlockFloat(376), 0.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(397), static_cast<float>(LightProperty(OxaLight::eShadowsGroundWeight).GetFloat()));
    // The empty model: an orthographic box of half-width 0.00001.
    EXPECT_NEAR(Model().m_matLightProjection.m[0], 1.0f / 0.00001f, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ShaderBlockFloat(48 + i), Model().m_matLightViewProjection.m[i]) << i;
    GLint nUnit6 = 0;
    glActiveTexture(GL_TEXTURE6);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nUnit6);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<unsigned int>(nUnit6), m_pWindow->m_nShadowTexture);
}

TEST_F(TreeWindowFrameGl, PicturesOfTheSampleTreeWithAndWithoutDepthShadows)
{
    ComputeSampleTree();
    if (HasFatalFailure())
        return;
    const OxaVec4& colClear = m_pWindow->m_DisplaySystem.m_colBackground;
    auto isClear = [&](const std::array<unsigned char, 4>& aucPixel) {
        const float afClear[3] = {colClear.x, colClear.y, colClear.z};
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(aucPixel[i]) - int(afClear[i] * 255.0f + 0.5f)) > 1)
                return false;
        return true;
    };
    SetDepthShadows(false, 1);
    m_pWindow->Draw();
    SaveFrame(".NoShadows");
    EXPECT_TRUE(isClear(ReadPixel(0, c_nWindowFrameHeight - 1)));
    EXPECT_TRUE(isClear(ReadPixel(c_nWindowFrameWidth - 1, c_nWindowFrameHeight - 1)));
    int nTreePixels = 0; // the middle third of the frame
    for (int y = c_nWindowFrameHeight / 3; y < 2 * c_nWindowFrameHeight / 3; ++y)
        for (int x = c_nWindowFrameWidth / 3; x < 2 * c_nWindowFrameWidth / 3; ++x)
            nTreePixels += isClear(ReadPixel(x, y)) ? 0 : 1;
    EXPECT_GT(nTreePixels, 200) << "the tree covers the centre";
    std::vector<std::array<unsigned char, 4>> vecPlain(size_t(c_nWindowFrameWidth) * c_nWindowFrameHeight);
    glReadPixels(0, 0, c_nWindowFrameWidth, c_nWindowFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecPlain.data());

    SetDepthShadows(true, 1);
    m_pWindow->Draw();
    SaveFrame(".DepthShadows");
    ASSERT_TRUE(m_pWindow->m_bShadowsValid);
    EXPECT_EQ(TextureSize(m_pWindow->m_nShadowTexture), 1024);
    std::vector<float> vecDepth(size_t(1024) * 1024);
    glBindTexture(GL_TEXTURE_2D, m_pWindow->m_nShadowTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, vecDepth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_LT(*std::min_element(vecDepth.begin(), vecDepth.end()), 1.0f) << "the tree in the map";
    for (const size_t nCorner : {size_t(0), size_t(1023), size_t(1023) * 1024, vecDepth.size() - 1})
        EXPECT_EQ(vecDepth[nCorner], 1.0f) << "nothing outside the tree's footprint";

    // Somewhere the tree's shadow falls the picture is darker than without shadows, and nowhere brighter.
    std::vector<std::array<unsigned char, 4>> vecShadowed(vecPlain.size());
    glReadPixels(0, 0, c_nWindowFrameWidth, c_nWindowFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecShadowed.data());
    int nDarker = 0;
    int nBrighter = 0;
    for (size_t i = 0; i < vecPlain.size(); ++i)
    {
        const int nPlain = vecPlain[i][0] + vecPlain[i][1] + vecPlain[i][2];
        const int nShadow = vecShadowed[i][0] + vecShadowed[i][1] + vecShadowed[i][2];
        nDarker += nShadow < nPlain - 6 ? 1 : 0;
        nBrighter += nShadow > nPlain + 6 ? 1 : 0;
    }
    EXPECT_GT(nDarker, 50);
    EXPECT_EQ(nBrighter, 0);

    // From above: the ground disc under the crown takes the tree's shadow.
    const OxaBox box = Model().GetBoundingBox();
    const OxaVec3 vecCenter = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const float fRadius = C3dDisplaySystem::ComputeGroundDisc(box).m_fRadius;
    C3dDisplaySystem& view = m_pWindow->m_DisplaySystem;
    InstallRecordingProjection(view, view.m_nCurrentViewport)
        ->SetOrthographicView(vecCenter, OxaVec3(0, 0, -1), OxaVec3(0, 1, 0), 2.4f * fRadius,
                              4.0f * (box.m_vecMax - box.m_vecMin).Length() + fRadius + 1.0f);
    auto readFrame = [&]() {
        std::vector<std::array<unsigned char, 4>> vecPixels(vecPlain.size());
        glReadPixels(0, 0, c_nWindowFrameWidth, c_nWindowFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
        return vecPixels;
    };
    SetDepthShadows(false, 1);
    m_pWindow->Draw();
    SaveFrame(".GroundNoShadows");
    const auto vecGroundPlain = readFrame();
    SetDepthShadows(true, 1);
    m_pWindow->Draw();
    SaveFrame(".GroundShadows");
    const auto vecGroundShadowed = readFrame();
    int nDarkerGround = 0;
    for (size_t i = 0; i < vecGroundPlain.size(); ++i)
    {
        // The ground shows the blue background through the dark disc; the bark is grey to white.
        const bool bGround = int(vecGroundPlain[i][2]) > int(vecGroundPlain[i][0]) + 15;
        nDarkerGround += bGround && vecGroundShadowed[i][2] + 4 < vecGroundPlain[i][2] ? 1 : 0;
    }
    EXPECT_GT(nDarkerGround, 10) << "the ground under the crown is darker with depth shadows";
    EXPECT_EQ(m_sysApp.GetPrintedText().find("rror"), std::string::npos) << m_sysApp.GetPrintedText();
}

TEST_F(TreeWindowFrameGl, TheTextQueueMeasuresItsGroupAndEmptiesOnlyTheBoxedList)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, c_nWindowFrameWidth, 0.0, c_nWindowFrameHeight, -1.0, 1.0);
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 0.65f};
    EXPECT_EQ(m_pWindow->FlushOverlayText(afBlack, true, 4.0f), 0.0f) << "both lists empty";

    SOverlayText label;
    label.m_strText = "force";
    label.m_fX = 50.0f;
    label.m_fY = 50.0f;
    label.m_nAnchor = 3;
    label.m_fSize = 18.0f;
    m_pWindow->m_vecOverlayBoxes.push_back(label);
    EXPECT_EQ(m_pWindow->FlushOverlayText(afBlack, true, 4.0f), -FLT_MAX);
    EXPECT_TRUE(m_pWindow->m_vecOverlayBoxes.empty());
    ASSERT_EQ(m_pWindow->m_vecDrawn.size(), 1u);
    EXPECT_EQ(m_pWindow->m_vecDrawn[0].m_strText, "force");

    // A group: the box grows by the margin around the union, its top is the answer, tracking stores it.
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_pWindow->AddOverlayText(9, afWhite, "low", 100.0f, 20.0f, 12.0f);
    m_pWindow->AddOverlayText(11, afWhite, "", 200.0f, 40.0f, 12.0f);
    const float fTop = m_pWindow->FlushOverlayText(afBlack, true, 4.0f);
    EXPECT_FLOAT_EQ(fTop, 40.0f + 12.0f + 4.0f);
    EXPECT_FLOAT_EQ(m_pWindow->m_boxOverlay.m_fMinX, 96.0f);
    EXPECT_FLOAT_EQ(m_pWindow->m_boxOverlay.m_fMaxX, 204.0f) << "an empty text widens the box to its anchor";
    EXPECT_FLOAT_EQ(m_pWindow->m_boxOverlay.m_fMinY, 16.0f);
    EXPECT_EQ(m_pWindow->m_vecOverlayText.size(), 2u) << "the group survives its flush";
    // The group's box is panel black over the cleared frame, the texts white.
    const auto aucInside = ReadPixel(99, 30);
    EXPECT_LT(aucInside[0], 5);

    // Without tracking the stored box stays; flushed again the group draws again.
    const SOverlayBox boxBefore = m_pWindow->m_boxOverlay;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->ClearOverlayText();
    m_pWindow->AddOverlayText(9, afWhite, "elsewhere", 10.0f, 200.0f, 12.0f);
    m_pWindow->FlushOverlayText(afBlack, false, 4.0f);
    EXPECT_EQ(m_pWindow->m_boxOverlay.m_fMinX, boxBefore.m_fMinX);
    EXPECT_EQ(m_pWindow->m_boxOverlay.m_fMaxY, boxBefore.m_fMaxY);
    m_pWindow->FlushOverlayText(afBlack, false, 4.0f);
    EXPECT_EQ(m_pWindow->m_vecDrawn.size(), 2u);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(TreeWindowFrameGl, PicturesOfTheOverlayStatusStatisticsLodButtonAndSafeFrame)
{
    ComputeSampleTree();
    if (HasFatalFailure())
        return;
    SetDepthShadows(false, 1);
    // Labels queued in a frame that flushes nothing, and a bar of an earlier frame, do not outlive the frame.
    m_pWindow->m_vecOverlayBoxes.push_back(SOverlayText());
    m_pWindow->m_boxMessageBar = {10.0f, 10.0f, 100.0f, 30.0f};
    m_pWindow->Draw();
    SaveFrame(".OverlayOff");
    EXPECT_TRUE(m_pWindow->m_vecOverlayBoxes.empty());
    EXPECT_GT(m_pWindow->m_boxMessageBar.m_fMinX, m_pWindow->m_boxMessageBar.m_fMaxX) << "no bar, no rectangle";
    const auto aucOff = ReadPixel(314, 6);

    Property("Viewport:Show overlay").SetInt(1);
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    SaveFrame(".OverlayOn");
    const auto aucOn = ReadPixel(314, 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(aucOn[i], 0.35f * aucOff[i], 3.0f) << "inside the status box, channel " << i;
    EXPECT_TRUE(m_pWindow->WasDrawn("POLYGONS - MODEL"));
    EXPECT_TRUE(m_pWindow->WasDrawn("TOTAL:"));
    const SModelStatistics& record = Model().m_sStatistics[0];
    int nTotal = record.m_nForceVertices;
    for (const int nKind : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 15, 18})
        nTotal += record.m_anKindCounts[nKind];
    EXPECT_GT(nTotal, 0);
    EXPECT_TRUE(m_pWindow->WasDrawn(FormatThousands(nTotal)));
    for (const SOverlayText& text : m_pWindow->m_vecDrawn)
        if (text.m_strText == "POLYGONS - MODEL")
        {
            EXPECT_LT(text.m_fX, 40.0f);
            EXPECT_GT(text.m_fY, c_nWindowFrameHeight - 40.0f);
        }

    // Three levels of detail: the menu button's middle dot is white.
    Model().m_nLodCount = 3;
    Model().m_bLodEnabled = true;
    m_pWindow->Draw();
    SaveFrame(".Lod");
    Model().m_nLodCount = 1;
    const auto aucDot = ReadPixel(17, 17);
    EXPECT_GT(aucDot[0], 240);
    EXPECT_GT(aucDot[1], 240);
    EXPECT_GT(aucDot[2], 240);

    // The safe frame of a 1920 x 1080 shot in 320 x 240: 320 x 180 from y = 30.
    Property("Screenshot Safe Frame:Show").SetInt(1);
    Property("Screenshot Safe Frame:Width").SetInt(1920);
    Property("Screenshot Safe Frame:Height").SetInt(1080);
    m_pWindow->Draw();
    SaveFrame(".SafeFrame");
    int nRedRow = -1;
    for (int y = 26; y <= 34 && nRedRow < 0; ++y)
    {
        const auto aucPixel = ReadPixel(100, y);
        if (aucPixel[0] > 200 && aucPixel[1] < 60 && aucPixel[2] < 60)
            nRedRow = y;
    }
    EXPECT_NEAR(nRedRow, 30, 1);
}

TEST_F(TreeWindowFrameGl, TheWindPanelShowsForBlowingWindAndHidesForWindTypeEight)
{
    Property("Viewport:Show overlay").SetInt(1);
    CFan& fan = *Model().m_pFan;
    fan.m_pEnabled->SetInt(1);
    fan.m_pStrength->SetAsFloat(0.5);
    Model().m_bWindOff = false;
    m_pWindow->Draw();
    const int nType = Model().m_sWindConfig.Type;
    ASSERT_NE(nType, 8) << "the default wind has gusts";
    const SOverlayBox& panel = m_pWindow->m_boxWindPanel;
    // d = 1, one viewport: from half the view height + 8 up to the top - 128.5, at the right edge.
    EXPECT_FLOAT_EQ(panel.m_fMinY, c_nWindowFrameHeight * 0.5f + 8.0f);
    EXPECT_FLOAT_EQ(panel.m_fMaxY, c_nWindowFrameHeight - 128.5f);
    EXPECT_FLOAT_EQ(panel.m_fMaxX, static_cast<float>(c_nWindowFrameWidth));
    SaveFrame(".Wind");

    m_pWindow->m_boxWindPanel = SOverlayBox();
    Model().m_sWindConfig.Type = 8;
    m_pWindow->DrawWindPanel();
    EXPECT_GT(m_pWindow->m_boxWindPanel.m_fMinY, m_pWindow->m_boxWindPanel.m_fMaxY) << "wind type 8";
    Model().m_sWindConfig.Type = nType;
    fan.m_pEnabled->SetInt(0);
    m_pWindow->Draw();
    EXPECT_GT(m_pWindow->m_boxWindPanel.m_fMinY, m_pWindow->m_boxWindPanel.m_fMaxY) << "wind switched off";
}

TEST_F(TreeWindowFrameGl, TheLodSliderLabelsItsEndsDrawsItsMirroredKnobAndWaitsForItsData)
{
    Model().m_nLodCount = 3;
    Model().m_bLodEnabled = true;
    m_pWindow->Draw(); // the first frame computes the empty model and starts the slider at the top
    Model().m_fManualLod = 0.5f;
    Model().m_bLodComputedOnce = false;
    // The indicator opaque white on its left half only, the outline clear: mirrored, the knob's right half lights.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(m_pWindow->m_texStrengthIndicator.LoadFromFile(
        WriteHalvesPicture(folder.path(), "Indicator.png", qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 0))));
    ASSERT_TRUE(m_pWindow->m_texStrengthIndicatorOutline.LoadFromFile(
        WriteHalvesPicture(folder.path(), "Outline.png", qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0))));

    // Overlay off: the slider without its labels.
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->Find("Low"), nullptr);
    EXPECT_EQ(m_pWindow->Find("High"), nullptr);
    // d = 1 in one 240 pixel view: the slider from 35.5 to 80, the knob half way at 57.75 from x 23 to 35.
    EXPECT_FLOAT_EQ(m_pWindow->m_boxLodKnob.m_fMinY, 57.75f - 6.0f);
    const auto aucLeft = ReadPixel(26, 60);
    const auto aucRight = ReadPixel(33, 60);
    SaveFrame(".LodKnob");
    EXPECT_GT(aucRight[0], aucLeft[0] + 40) << "the knob's texture mirrored left to right";

    Property("Viewport:Show overlay").SetInt(1);
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    const SOverlayText* pLow = m_pWindow->Find("Low");
    const SOverlayText* pHigh = m_pWindow->Find("High");
    ASSERT_NE(pLow, nullptr);
    ASSERT_NE(pHigh, nullptr);
    EXPECT_FLOAT_EQ(pLow->m_fX, 23.0f);
    EXPECT_FLOAT_EQ(pLow->m_fY, 35.5f);
    EXPECT_EQ(pLow->m_nAnchor, 0);
    EXPECT_FLOAT_EQ(pHigh->m_fY, 80.0f);
    EXPECT_EQ(pHigh->m_nAnchor, 2);
    for (const SOverlayText* pText : {pLow, pHigh})
    {
        EXPECT_FLOAT_EQ(pText->m_fRotation, 90.0f) << pText->m_strText;
        EXPECT_FLOAT_EQ(pText->m_afColor[3], 0.5f) << pText->m_strText;
    }
    EXPECT_EQ(m_pWindow->Find("Computing LOD data..."), nullptr) << "not while the knob is only looked at";

    // Dragging the knob before the LOD build has its visibility lookup: the wait text above the slider.
    m_pWindow->m_bLodKnobHovered = true;
    m_sysApp.m_bPrimaryHeld = true;
    m_pWindow->m_vecDrawn.clear();
    Model().m_bLodComputedOnce = false; // a whole frame would build the lookup before its overlay
    m_pWindow->DrawLodSlider();
    const SOverlayText* pWait = m_pWindow->Find("Computing LOD data...");
    ASSERT_NE(pWait, nullptr);
    EXPECT_FLOAT_EQ(pWait->m_fX, 8.0f);
    EXPECT_FLOAT_EQ(pWait->m_fY, 80.0f + 8.0f + 8.0f);
    EXPECT_EQ(pWait->m_nAnchor, 9);
    EXPECT_FLOAT_EQ(pWait->m_fSize, 12.0f);
    EXPECT_FLOAT_EQ(pWait->m_afColor[1], 1.0f);
    // Once the lookup exists, and with LOD off, no wait text.
    for (const bool bComputed : {true, false})
    {
        Model().m_bLodComputedOnce = bComputed;
        Model().m_bLodEnabled = bComputed;
        m_pWindow->m_vecDrawn.clear();
        m_pWindow->DrawLodSlider();
        EXPECT_EQ(m_pWindow->Find("Computing LOD data..."), nullptr) << bComputed;
    }
    m_sysApp.m_bPrimaryHeld = false;
    Model().m_nLodCount = 1;
}

TEST_F(TreeWindowFrameGl, TheWindPanelLabelsItsEndsAndCaptionsTheHoveredBar)
{
    // A view tall enough for the panel: 480 pixels, the panel from 248 to 351.5 at x 298.
    CDisplaySystemWidget::ms_nDrawableHeight = 480;
    m_pWindow->Resize(c_nWindowFrameWidth, 480);
    Property("Viewport:Show overlay").SetInt(1);
    CFan& fan = *Model().m_pFan;
    fan.m_pEnabled->SetInt(1);
    fan.m_pStrength->SetAsFloat(0.5);
    Model().m_bWindOff = false;
    ASSERT_NE(fan.m_pGustEnabled, nullptr);
    fan.m_pGustEnabled->SetInt(1);
    ASSERT_TRUE(fan.IsGustingEnabled());
    m_pWindow->m_abWindBarHovered[2] = true;
    m_pWindow->DrawWindPanel();
    const SOverlayText* pMin = m_pWindow->Find("Min");
    const SOverlayText* pMax = m_pWindow->Find("Max");
    ASSERT_NE(pMin, nullptr);
    ASSERT_NE(pMax, nullptr);
    EXPECT_FLOAT_EQ(pMin->m_fX, 298.0f - 15.0f);
    EXPECT_FLOAT_EQ(pMin->m_fY, 248.0f);
    EXPECT_EQ(pMin->m_nAnchor, 9);
    EXPECT_FLOAT_EQ(pMax->m_fY, 351.5f);
    EXPECT_EQ(pMax->m_nAnchor, 11);
    EXPECT_FLOAT_EQ(pMax->m_fRotation, 90.0f);
    const SOverlayText* pCaption = m_pWindow->Find("Gust frequency");
    ASSERT_NE(pCaption, nullptr);
    EXPECT_FLOAT_EQ(pCaption->m_fX, 299.0f);
    EXPECT_FLOAT_EQ(pCaption->m_fY, 248.0f);
    EXPECT_EQ(pCaption->m_nAnchor, 0);
    EXPECT_EQ(m_pWindow->Find("Wind strength"), nullptr) << "only the hovered bar is captioned";

    // Without gusts only the strength bar has a caption.
    fan.m_pGustEnabled->SetInt(0);
    m_pWindow->m_abWindBarHovered[0] = true;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->DrawWindPanel();
    EXPECT_NE(m_pWindow->Find("Wind strength"), nullptr);
    EXPECT_EQ(m_pWindow->Find("Gust frequency"), nullptr);
    CDisplaySystemWidget::ms_nDrawableHeight = c_nWindowFrameHeight;
}

TEST_F(TreeWindowFrameGl, GraphicsSetUpLoadsTheKnobPicturesAndTheKnobsShowThem)
{
    // The slider of three levels, its knob half way: from x 23 to 35 round y 57.75.
    Model().m_nLodCount = 3;
    Model().m_bLodEnabled = true;
    m_pWindow->Draw();
    Model().m_fManualLod = 0.5f;
    m_pWindow->Draw();
    SaveFrame(".KnobUntextured");
    const auto aucPlainCorner = ReadPixel(23, 52);
    const auto aucPlainMiddle = ReadPixel(29, 57);
    EXPECT_EQ(aucPlainCorner, aucPlainMiddle) << "without its pictures the knob is a flat square";

    // The application folder beside app_data/, with a layout property out of step with the view and the old
    // gradient named as the background of the ambient style.
    m_sysApp.m_strApplicationDir = std::string(GROVANITH_TEST_DATA_DIR) + "/../../tools";
    // Out of step without a change notice (as a file read leaves it), so that no change pass applies it.
    Property("Viewport:Layout").SetValueWord(1);
    Property("Viewport:Background:Style").SetInt(0);
    Property("Viewport:Background:Image").SetString("C:/Program Files/app_data/background_gradient.png");
    m_pWindow->InitGraphics();
    EXPECT_EQ(m_pWindow->m_DisplaySystem.m_eLayout, 0);
    EXPECT_EQ(Property("Viewport:Layout").GetClampedInt(), 0) << "the property follows the view";
    EXPECT_EQ(Property("Viewport:Background:Image").GetString(), "");
    EXPECT_FLOAT_EQ(m_pWindow->m_TextFont.GetHeight(), 12.0f);
    for (const OxaTexture* pTexture : {&m_pWindow->m_texStrengthIndicator, &m_pWindow->m_texStrengthIndicatorOutline})
    {
        ASSERT_NE(pTexture->GetTextureId(), 0u);
        EXPECT_EQ(pTexture->GetWidth(), 32);
        EXPECT_EQ(pTexture->GetHeight(), 32);
        EXPECT_TRUE(pTexture->HasAlpha());
    }
    // A disc, and a ring round the same centre: opaque and clear at the middle, clear and opaque near the rim.
    const std::vector<unsigned char> vecDisc = TextureAlpha(m_pWindow->m_texStrengthIndicator.GetTextureId(), 32);
    const std::vector<unsigned char> vecRing =
        TextureAlpha(m_pWindow->m_texStrengthIndicatorOutline.GetTextureId(), 32);
    const auto at = [](const std::vector<unsigned char>& vec, int x, int y) { return vec[y * 32 + x]; };
    EXPECT_EQ(at(vecDisc, 16, 16), 255);
    EXPECT_EQ(at(vecDisc, 0, 0), 0);
    EXPECT_EQ(at(vecRing, 16, 16), 0);
    EXPECT_GT(at(vecRing, 16 + 13, 16), 200);
    EXPECT_EQ(at(vecRing, 0, 0), 0);

    m_pWindow->Draw();
    SaveFrame(".KnobTextured");
    const auto aucCorner = ReadPixel(23, 52);
    const auto aucMiddle = ReadPixel(29, 57);
    EXPECT_NE(aucCorner, aucMiddle) << "the disc leaves the knob's corners clear";
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(aucCorner[i], ReadPixel(60, 52)[i], 2) << "the corner shows the view behind, channel " << i;

    // Other styles keep their picture.
    Property("Viewport:Background:Style").SetInt(2);
    Property("Viewport:Background:Image").SetString("/art/app_data/background_gradient.png");
    m_pWindow->InitGraphics();
    EXPECT_EQ(Property("Viewport:Background:Image").GetString(), "/art/app_data/background_gradient.png");
    Model().m_nLodCount = 1;
}

TEST_F(TreeWindowFrameGl, TheMessageBarShowsTheFirstMessageWithTheIconOfItsKind)
{
    // The error icon in red beside an application folder; no warning or note icon.
    CTempFolder folder;
    ASSERT_TRUE(QDir(folder.Path()).mkpath("bin"));
    ASSERT_TRUE(QDir(folder.Path()).mkpath("app_data/Property Bar"));
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(folder.FilePath("app_data/Property Bar/error.png")));
    m_sysApp.m_strApplicationDir = folder.FilePathUtf8("bin");
    m_pWindow->InitGraphics();
    ASSERT_NE(m_pWindow->m_atexMessageIcons[1].GetTextureId(), 0u);
    EXPECT_EQ(m_pWindow->m_atexMessageIcons[3].GetTextureId(), 0u) << "a missing picture gives no texture";

    CReportingObject first;
    CReportingObject second;
    first.m_collector.m_vecMergedMessages = {{12, {&first}}};
    second.m_collector.m_vecMergedMessages = {{12, {&second}}, {3, {&second}}};
    CErrorDialog dialog(nullptr, nullptr);
    dialog.SetObjects({&first, &second});
    dialog.UpdateMessages();
    ASSERT_EQ(dialog.GetFirstMessage(), 12);
    m_pWindow->m_pMessagesDialog = &dialog;
    m_pWindow->m_bGenerationEditor = true;

    // Overlay off: the bar rests on y = 16 at the right edge, its title with the reporters of all messages.
    m_pWindow->Draw();
    SaveFrame(".MessageBar");
    const std::string strTitle = "Parent generator must have exactly one node [2/2]";
    EXPECT_EQ(m_pWindow->CountDrawn(strTitle), 2);
    const SOverlayText* pTitle = m_pWindow->Find(strTitle);
    ASSERT_NE(pTitle, nullptr);
    EXPECT_FLOAT_EQ(pTitle->m_fX, c_nWindowFrameWidth - 8.0f);
    EXPECT_FLOAT_EQ(pTitle->m_fY, 16.0f);
    EXPECT_EQ(pTitle->m_nAnchor, 11);
    const SOverlayBox bar = m_pWindow->m_boxMessageBar;
    ASSERT_LT(bar.m_fMinX, bar.m_fMaxX);
    EXPECT_FLOAT_EQ(bar.m_fMinY, 16.0f - 5.0f);
    const int nIconX = static_cast<int>(bar.m_fMinX) + 3;
    const int nIconY = static_cast<int>(bar.m_fMinY) + 3;
    const auto aucIcon = ReadPixel(nIconX, nIconY);
    EXPECT_GT(aucIcon[0], 220);
    EXPECT_LT(aucIcon[1], 40) << "the error icon at the bar's lower left corner";
    // The bar's own grey to the right of the icon's side, 1.2 bar heights.
    const int nBarX = static_cast<int>(bar.m_fMinX + 1.2f * (bar.m_fMaxY - bar.m_fMinY)) + 3;
    const auto aucBar = ReadPixel(nBarX, static_cast<int>(bar.m_fMinY) + 2);
    EXPECT_NEAR(aucBar[0], 69, 3);
    EXPECT_NEAR(aucBar[2], 73, 3);

    // Without a generation editor the bar has no icon; icon only shows an empty title.
    m_pWindow->m_bGenerationEditor = false;
    g_bWindowMessageFull = false;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    g_bWindowMessageFull = true;
    EXPECT_EQ(m_pWindow->CountDrawn(""), 2);
    EXPECT_LT(ReadPixel(static_cast<int>(m_pWindow->m_boxMessageBar.m_fMinX) + 3, nIconY)[0], 120);

    // A style that hides errors draws no bar and leaves no rectangle.
    const int eStyle = g_eWindowMessageStyle;
    g_eWindowMessageStyle = 3;
    m_pWindow->Draw();
    g_eWindowMessageStyle = eStyle;
    EXPECT_GT(m_pWindow->m_boxMessageBar.m_fMinX, m_pWindow->m_boxMessageBar.m_fMaxX);
    m_pWindow->m_pMessagesDialog = nullptr;
}

TEST_F(TreeWindowFrameGl, APendingPickShowsItsPromptInAFrameOpenAroundIt)
{
    CReportingObject requester;
    m_pWindow->m_DisplaySystem.m_pPlacingObject = &requester;
    m_pWindow->m_DisplaySystem.m_nPlacingMode = 1;
    m_pWindow->Draw();
    SaveFrame(".PickBanner");
    const SOverlayText* pPrompt = m_pWindow->Find(requester.m_strPrompt);
    ASSERT_NE(pPrompt, nullptr) << "shown with the overlay off too";
    EXPECT_FLOAT_EQ(pPrompt->m_fX, c_nWindowFrameWidth * 0.5f);
    EXPECT_FLOAT_EQ(pPrompt->m_fY, c_nWindowFrameHeight - 20.0f);
    EXPECT_EQ(pPrompt->m_nAnchor, 4);
    EXPECT_FLOAT_EQ(pPrompt->m_fSize, 15.0f);
    EXPECT_FLOAT_EQ(pPrompt->m_afColor[1], 0.75f);
    // The frame's sides 20 pixels in, its top open over the prompt's box and 20 pixels either side of it.
    EXPECT_TRUE(IsAmber(ReadPixel(20, 120)));
    EXPECT_TRUE(IsAmber(ReadPixel(c_nWindowFrameWidth - 20, 120)));
    EXPECT_TRUE(IsAmber(ReadPixel(160, 20)));
    const SOverlayBox& box = m_pWindow->m_boxOverlay;
    const int nGapLeft = static_cast<int>(std::floor(box.m_fMinX - 20.0f));
    EXPECT_TRUE(IsAmber(ReadPixel(nGapLeft - 3, c_nWindowFrameHeight - 20)));
    EXPECT_FALSE(IsAmber(ReadPixel(nGapLeft + 6, c_nWindowFrameHeight - 20)));
    EXPECT_FALSE(IsAmber(ReadPixel(static_cast<int>(box.m_fMaxX) + 14, c_nWindowFrameHeight - 20)));

    // A longer prompt widens the gap by its box.
    const float fWidth = box.m_fMaxX - box.m_fMinX;
    requester.m_strPrompt = "Please pick a sequence from start ('S') to end ('E')";
    m_pWindow->Draw();
    EXPECT_GT(m_pWindow->m_boxOverlay.m_fMaxX - m_pWindow->m_boxOverlay.m_fMinX, fWidth + 50.0f);
    EXPECT_FALSE(IsAmber(ReadPixel(nGapLeft - 3, c_nWindowFrameHeight - 20)));

    // The pick served, no banner.
    m_pWindow->m_DisplaySystem.m_nPlacingMode = 0;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    EXPECT_FALSE(IsAmber(ReadPixel(20, 120)));
    EXPECT_EQ(m_pWindow->Find(requester.m_strPrompt), nullptr);
    m_pWindow->m_DisplaySystem.m_pPlacingObject = nullptr;
}

TEST_F(TreeWindowFrameGl, TheHoverTipShowsAfterItsTimerAndNeverWhileSpaceIsHeld)
{
    C3dDisplaySystem& view = m_pWindow->m_DisplaySystem;
    view.m_pHoverObject = &Model();
    view.m_strHoverText = "Trunk";
    view.m_mouseState.GetRecord().vecPosition = OxaVec2(100.4f, 150.7f);
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->Find("Trunk"), nullptr) << "nothing before the timer ran out";
    ASSERT_NE(m_pWindow->m_pHoverTimer, nullptr);
    EXPECT_TRUE(m_pWindow->m_pHoverTimer->isActive());
    EXPECT_TRUE(m_pWindow->m_pHoverTimer->isSingleShot());
    EXPECT_EQ(m_pWindow->m_pHoverTimer->interval(), 500);
    QTimer* pTimer = m_pWindow->m_pHoverTimer;
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->m_pHoverTimer, pTimer) << "one timer, restarted";

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWindow->m_bHoverTipShown; }, 2000));
    m_pWindow->Draw();
    SaveFrame(".HoverTip");
    EXPECT_EQ(m_pWindow->CountDrawn("Trunk"), 2);
    const SOverlayText* pTip = m_pWindow->Find("Trunk");
    ASSERT_NE(pTip, nullptr);
    EXPECT_EQ(pTip->m_nAnchor, 0);
    EXPECT_FLOAT_EQ(pTip->m_fSize, 15.0f);
    // The bubble hangs from (110, 140), the mouse truncated and moved 10 right and down: panel black over the
    // view, its left bevel reaching 8 pixels further left.
    const auto aucBubble = ReadPixel(105, 135);
    const auto aucBeside = ReadPixel(98, 135);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(aucBubble[i], 0.35f * aucBeside[i], 3.0f) << "channel " << i;
    EXPECT_EQ(aucBeside, ReadPixel(20, 200)) << "nothing left of the bevel";

    // Space held hides the tip and forgets that it was shown; so does an empty text.
    m_sysApp.m_bSpaceHeld = true;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->Find("Trunk"), nullptr);
    EXPECT_FALSE(m_pWindow->m_bHoverTipShown);
    m_sysApp.m_bSpaceHeld = false;
    m_pWindow->m_bHoverTipShown = true;
    view.m_strHoverText.clear();
    m_pWindow->Draw();
    EXPECT_FALSE(m_pWindow->m_bHoverTipShown);
    // Typing into the view hides it as well.
    view.m_strHoverText = "Trunk";
    view.m_bTextEntry = true;
    m_pWindow->m_bHoverTipShown = true;
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->Find("Trunk"), nullptr);
    EXPECT_FALSE(m_pWindow->m_bHoverTipShown);
    view.m_pHoverObject = nullptr;
}

TEST_F(TreeWindowFrameGl, TheLightmapViewShowsTheLayoutWithItsSizesAndTheSelectedTriangles)
{
    Property("Viewport:Show overlay").SetInt(1);
    Property("Viewport:Lightmap view %").SetAsFloat(1.0);
    CTreeModel& model = Model();
    model.m_bLightmapMode = true;
    m_pWindow->Draw();
    model.m_nLightmapTargetSize = 512;
    model.m_nLightmapPackedSize = 1024;
    // Two triangles of the unit square.
    model.m_vecLightmapCorners = {OxaVec2(0.1f, 0.1f), OxaVec2(0.9f, 0.1f), OxaVec2(0.5f, 0.9f),
                                  OxaVec2(0.1f, 0.5f), OxaVec2(0.1f, 0.95f), OxaVec2(0.3f, 0.95f)};
    model.m_vecLightmapOwners = {nullptr};
    m_pWindow->m_vecDrawn.clear();
    m_pWindow->Draw();
    SaveFrame(".Lightmap");
    // In 320 x 240 at 100 %: the square from 7.2 to 232.8, captions below its corners.
    const SOverlayText* pLayout = m_pWindow->Find("Layout: 1024 ");
    ASSERT_NE(pLayout, nullptr);
    EXPECT_FLOAT_EQ(pLayout->m_fX, 7.2f);
    EXPECT_FLOAT_EQ(pLayout->m_fY, 7.2f - 8.0f);
    const SOverlayText* pRatio = m_pWindow->Find("(x2 requested)");
    ASSERT_NE(pRatio, nullptr);
    EXPECT_GT(pRatio->m_fX, pLayout->m_fX + 30.0f) << "after the measured caption";
    EXPECT_FLOAT_EQ(pRatio->m_afColor[1], 0.6f);
    EXPECT_EQ(m_pWindow->Find("Display: 1024"), nullptr) << "shown only when it differs";
    EXPECT_EQ(model.m_nLightmapDisplaySize, 1024);
    const auto aucInside = ReadPixel(200, 150);
    const auto aucOutside = ReadPixel(280, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(aucInside[i], 0.65f * aucOutside[i], 3.0f) << "the square darkened, channel " << i;
    // The first triangle's bottom edge at 7.2 + 0.1 x 225.6: the brightest pixel of the rows about it.
    const auto edge = [] {
        std::array<unsigned char, 4> aucBest = {};
        for (int y = 26; y <= 33; ++y)
            if (const auto aucPixel = ReadPixel(120, y); aucPixel[1] > aucBest[1])
                aucBest = aucPixel;
        return aucBest;
    };
    const auto aucEdge = edge();
    EXPECT_GT(aucEdge[0], 170) << "white without an owner";
    EXPECT_GT(aucEdge[1], 170);

    // Owned by a selected object: cyan.
    model.m_pLight->SetSelected(true);
    model.m_vecLightmapOwners = {model.m_pLight, nullptr};
    m_pWindow->Draw();
    SaveFrame(".LightmapSelected");
    model.m_pLight->SetSelected(false);
    const auto aucSelected = edge();
    EXPECT_LT(aucSelected[0], 60) << "cyan for a selected owner";
    EXPECT_GT(aucSelected[1], 170);
    EXPECT_GT(aucSelected[2], 170);
    model.m_bLightmapMode = false;
    model.m_vecLightmapOwners.clear();
}

TEST_F(TreeWindowFrameGl, AnImageSequenceKeepsGrowingTheShadowRegion)
{
    SetDepthShadows(true, 0);
    const OxaBox boxWide(OxaVec3(-5.0f, -5.0f, 0.0f), OxaVec3(5.0f, 5.0f, 3.0f));
    m_pWindow->m_boxShadowRegion = boxWide;
    Model().m_bRenderingSequence = true;
    m_pWindow->Draw();
    EXPECT_EQ(m_pWindow->m_boxShadowRegion.m_vecMin.x, -5.0f);
    EXPECT_EQ(m_pWindow->m_boxShadowRegion.m_vecMax.z, 3.0f);
    Model().m_bRenderingSequence = false;
    m_pWindow->Draw();
    EXPECT_FALSE(m_pWindow->m_boxShadowRegion.m_vecMax.z == 3.0f) << "outside a sequence the model's box";
}

TEST_F(TreeWindowFrameGl, ARequestedAnchorUpdatePlacesEveryAnchorOnItsTarget)
{
    ComputeSampleTree();
    if (HasFatalFailure())
        return;
    const std::vector<CBranchNode*> vecTrunk = CSampleTreeKit::BranchNodes(*m_pKit->Trunk());
    ASSERT_FALSE(vecTrunk.empty());
    CBranchNode* pTarget = vecTrunk.front();
    CAnchor anchor;
    anchor.m_pTarget = pTarget;
    std::fill(std::begin(anchor.m_afOffsets), std::end(anchor.m_afOffsets), 7.0f);
    CAnchor loose;
    loose.SetTranslation(OxaVec3(4.0f, 5.0f, 6.0f));
    m_pWindow->m_vecAnchors = {&loose, &anchor};

    m_pWindow->Draw();
    EXPECT_EQ(anchor.GetTranslation().x, 0.0f) << "placed only when asked";
    m_pWindow->m_bReplaceAnchors = true;
    m_pWindow->Draw();
    EXPECT_FALSE(m_pWindow->m_bReplaceAnchors);
    const OxaVec3 vecAt = anchor.GetTranslation();
    EXPECT_FLOAT_EQ(vecAt.x, pTarget->m_vecPos.x);
    EXPECT_FLOAT_EQ(vecAt.y, pTarget->m_vecPos.y);
    EXPECT_FLOAT_EQ(vecAt.z, pTarget->m_vecPos.z);
    EXPECT_GT(vecAt.Length(), 0.0f) << "a trunk node away from the origin";
    const OxaVec4 vecTurn = pTarget->m_matFrame.GetAxisAngle();
    EXPECT_NEAR(anchor.GetRotation().w, vecTurn.w, 1e-3f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(anchor.m_matOrientation.m[i], pTarget->m_matFrame.m[i]) << i;
    OxaProperty* pOffsetX = pTarget->FindProperty("Common:Anchor:X");
    EXPECT_EQ(anchor.m_afOffsets[0], pOffsetX != nullptr ? static_cast<float>(pOffsetX->GetFloat()) : 0.0f);
    EXPECT_FALSE(anchor.m_bBusy);
    EXPECT_EQ(loose.GetTranslation().x, 4.0f) << "an anchor without a target stays";
    m_pWindow->m_vecAnchors.clear();
}
