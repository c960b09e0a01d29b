// One frame of the display system in a real GL context, drawn into a framebuffer: the GL error checks around the
// frame, the viewports drawn and the clipping pairs handed to them, the separator bars and the viewport label as
// pixels (each frame is kept with SaveTestArtifact), and the click pick served by the next frame.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "ScriptedNode.h"
#include "TestArtifacts.h"
#include "TestDisplayObject.h"
#include "model/TreeModel.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaTextureText.h"
#include "widgets/DisplaySystemWidget.h"

#include <GL/glu.h>
#include <QCoreApplication>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <array>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int c_nFrameWidth = 200;
constexpr int c_nFrameHeight = 160;
// The background colour (0.2, 0.3, 0.4) as bytes.
const std::array<unsigned char, 3> c_aucBackground = {51, 76, 102};
// The current viewport's label over a dark background in a plane view (0.8, 0.8, 0.5).
const std::array<unsigned char, 3> c_aucActiveLabelOverDark = {204, 204, 128};

// A display object that leaves a GL error behind each time the frame shows it in a viewport.
class CErrorLeavingObject : public CTestDisplayObject
{
    public:
        using CTestDisplayObject::CTestDisplayObject;
        bool IsSceneObject() override { return true; }
        void DrawInViewport(SViewportCamera* pViewport) override
        {
            if (m_bLeaveError)
                glEnable(0x1234);
        }
        bool m_bLeaveError = false;
};

// An object waiting for the next click pick.
class CPlacingObject : public CGrovanithBaseObject
{
    public:
        void OnNodePicked(OxaDisplayObject* pObject) override { m_vecNodes.push_back(pObject); }
        void OnPointPicked(const OxaVec3& vecHit, CNode* pNode) override { m_vecPoints.push_back(vecHit); }

        std::vector<OxaDisplayObject*> m_vecNodes;
        std::vector<OxaVec3> m_vecPoints;
};

class DisplaySystemFrameGl : public CGlContextFixture
{
    protected:
        void SetUp() override
        {
            CGlContextFixture::SetUp();
            if (!HasContext())
                return;
            m_pFbo = std::make_unique<QOpenGLFramebufferObject>(c_nFrameWidth, c_nFrameHeight,
                                                                QOpenGLFramebufferObject::CombinedDepthStencil);
            ASSERT_TRUE(m_pFbo->bind());
            CDisplaySystemWidget::ms_nDrawableWidth = c_nFrameWidth;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nFrameHeight;
            m_view.Resize(c_nFrameWidth, c_nFrameHeight);
            // The grids' axis lines would cross the probed pixels.
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_sysApp.Clear(); // what building the owner's model printed and requested
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            if (m_pFbo)
                m_pFbo->release();
            m_pFbo.reset();
            CGlContextFixture::TearDown();
        }
        // Draws a frame and keeps the picture, named after the test and the suffix.
        void DrawFrame(const char* szSuffix = "")
        {
            m_view.Draw();
            const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
            const QString strCase = QString("%1.%2%3").arg(pInfo->test_suite_name(), pInfo->name(), szSuffix);
            EXPECT_FALSE(SaveTestArtifact(m_pFbo->toImage(), strCase).isEmpty());
        }
        // The "OpenGL error" texts printed since the last call.
        std::vector<std::string> TakeGlErrorPrints()
        {
            std::vector<std::string> vecErrors;
            for (const std::string& strText : m_sysApp.GetPrints())
                if (strText.find("OpenGL error") != std::string::npos)
                    vecErrors.push_back(strText);
            m_sysApp.Clear();
            return vecErrors;
        }
        // The pixel has the colour, each channel within one step (half values round either way).
        static ::testing::AssertionResult PixelIs(int x, int y, const std::array<unsigned char, 3>& aucExpected)
        {
            const std::array<unsigned char, 4> aucPixel = ReadPixel(x, y);
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(aucPixel[i]) - int(aucExpected[i])) > 1)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") is (" << int(aucPixel[0]) << ", " << int(aucPixel[1])
                           << ", " << int(aucPixel[2]) << "), expected (" << int(aucExpected[0]) << ", "
                           << int(aucExpected[1]) << ", " << int(aucExpected[2]) << ")";
            return ::testing::AssertionSuccess();
        }
        static std::array<unsigned char, 3> Grey(unsigned char ucValue) { return {ucValue, ucValue, ucValue}; }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        std::unique_ptr<QOpenGLFramebufferObject> m_pFbo;
};

// With a bitmap font whose glyphs are solid cells 10 units wide and 20 high, so that a label is a filled box.
class DisplaySystemLabelGl : public DisplaySystemFrameGl
{
    protected:
        void SetUp() override
        {
            DisplaySystemFrameGl::SetUp();
            if (!HasContext())
                return;
            g_sTextureTextFont = STextureTextFont();
            g_sTextureTextFont.m_fLineHeight = 20.0f;
            for (float& fAdvance : g_sTextureTextFont.m_afAdvance)
                fAdvance = 10.0f;
            const unsigned char aucWhite[4] = {255, 255, 255, 255};
            glGenTextures(1, &g_sTextureTextFont.m_uiTexture);
            glBindTexture(GL_TEXTURE_2D, g_sTextureTextFont.m_uiTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, aucWhite);
            glBindTexture(GL_TEXTURE_2D, 0);
            g_sTextureTextFont.m_uiListBase = glGenLists(256);
            for (unsigned int c = 0; c < 256; ++c)
            {
                glNewList(g_sTextureTextFont.m_uiListBase + c, GL_COMPILE);
                glRectf(0.0f, 0.0f, 10.0f, 20.0f);
                glTranslatef(10.0f, 0.0f, 0.0f);
                glEndList();
            }
            g_sTextureTextFont.m_bInitialized = true;
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_nCurrentViewport = 0;
        }
        void TearDown() override
        {
            if (HasContext())
            {
                glListBase(0);
                glDeleteLists(g_sTextureTextFont.m_uiListBase, 256);
                glDeleteTextures(1, &g_sTextureTextFont.m_uiTexture);
            }
            g_sTextureTextFont = STextureTextFont();
            DisplaySystemFrameGl::TearDown();
        }
};
} // namespace

TEST_F(DisplaySystemFrameGl, TheFirstFrameDrainsErrorsSilentlyTheNextReportsThem)
{
    CErrorLeavingObject object("object");
    m_view.AddObject(&object);
    C3dDisplaySystem::ResetFirstGlErrorChecks();
    glEnable(0x1234); // GL_INVALID_ENUM pending before the frame
    object.m_bLeaveError = true;
    m_view.Draw();
    EXPECT_TRUE(TakeGlErrorPrints().empty());

    glEnable(0x1234);
    m_view.Draw();
    EXPECT_EQ(
        TakeGlErrorPrints(),
        (std::vector<std::string>{
            "<error>Test Tree - OpenGL error 0x500 [invalid enumerant] detected entering C3dDisplaySystem::Draw( )"
            "\n<flush>",
            "<error>Test Tree - OpenGL error 0x500 [invalid enumerant] detected exiting C3dDisplaySystem::Draw( )"
            "\n<flush>"}));

    // A clean frame reports nothing.
    object.m_bLeaveError = false;
    m_view.Draw();
    EXPECT_TRUE(TakeGlErrorPrints().empty());
    EXPECT_TRUE(m_view.m_bCheckGLErrors);
}

TEST_F(DisplaySystemFrameGl, TheLastViewportDrawnDependsOnTheLayout)
{
    struct SCase
    {
            int m_nLayout;
            int m_nLastDrawn;
    };
    for (const SCase& c : {SCase{C3dDisplaySystem::LO_FOUR, 3}, SCase{C3dDisplaySystem::LO_TWO_HORIZONTAL, 3},
                           SCase{C3dDisplaySystem::LO_TWO_VERTICAL, 0}})
    {
        m_view.m_eLayout = c.m_nLayout;
        m_view.Draw();
        EXPECT_EQ(m_view.m_nDrawnViewport, c.m_nLastDrawn) << c.m_nLayout;
        // The upper right viewport is drawn first; it reaches the top of the window.
        EXPECT_EQ(m_view.m_fDrawnViewportTop, float(c_nFrameHeight)) << c.m_nLayout;
        const SViewportCamera& view = *m_view.m_apCameras[2];
        EXPECT_EQ(view.m_nDrawingIndex, 0);
        EXPECT_EQ(view.m_nViewportsInLayout, c.m_nLayout == C3dDisplaySystem::LO_FOUR ? 4 : 2);
        EXPECT_EQ(view.m_nViewportX + view.m_nViewportWidth, c_nFrameWidth);
    }
    // The four-viewport layout draws the lower right last, as its fourth viewport.
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    m_view.m_nCurrentViewport = 1;
    m_view.Draw();
    EXPECT_EQ(m_view.m_apCameras[3]->m_nDrawingIndex, 3);
    EXPECT_TRUE(m_view.m_apCameras[1]->m_bIsCurrent);
    EXPECT_FALSE(m_view.m_apCameras[2]->m_bIsCurrent);
    EXPECT_EQ(m_view.m_apCameras[1]->m_nViewportWidth, 97); // splitX - g - 1
}

TEST_F(DisplaySystemFrameGl, EveryRecordGetsTheAutomaticPairScaledOrTheManualPairAsItIs)
{
    m_view.m_fNearClip = 0.5f;
    m_view.m_fFarClip = 200.0f;
    m_view.m_fNearClipScale = 2.0f;
    m_view.m_fFarClipScale = 0.25f;
    m_view.m_fManualNearClip = 3.0f;
    m_view.m_fManualFarClip = 30.0f;
    m_view.Draw();
    for (const SViewportCamera* pView : m_view.m_apCameras)
    {
        EXPECT_TRUE(pView->m_bAutomaticClipping);
        EXPECT_EQ(pView->m_fClipNear, 1.0f);
        EXPECT_EQ(pView->m_fClipFar, 50.0f);
    }
    m_view.m_bAutomaticClipping = false;
    m_view.Draw();
    for (const SViewportCamera* pView : m_view.m_apCameras)
    {
        EXPECT_FALSE(pView->m_bAutomaticClipping);
        EXPECT_EQ(pView->m_fClipNear, 3.0f);
        EXPECT_EQ(pView->m_fClipFar, 30.0f);
    }
}

TEST_F(DisplaySystemFrameGl, SeparatorBarsAreGreyWithLightAndDarkEdgesAndAPlainCrossing)
{
    // 200 x 160: vertical bar over columns 97 ... 102, horizontal bar over rows 77 ... 82.
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    DrawFrame();
    const auto grey = Grey(128);
    const auto white = Grey(255);
    const auto black = Grey(0);
    // Horizontal bar, away from the crossing: white top row, grey inside, black bottom row.
    EXPECT_TRUE(PixelIs(40, 82, white));
    EXPECT_TRUE(PixelIs(40, 80, grey));
    EXPECT_TRUE(PixelIs(150, 78, grey));
    EXPECT_TRUE(PixelIs(150, 77, black));
    // Vertical bar: white left column, black right column.
    EXPECT_TRUE(PixelIs(97, 30, white));
    EXPECT_TRUE(PixelIs(99, 30, grey));
    EXPECT_TRUE(PixelIs(102, 130, black));
    // The crossing has no edge lines.
    for (const auto& anPixel : {std::array<int, 2>{99, 82}, {100, 77}, {97, 80}, {102, 79}, {100, 80}})
        EXPECT_TRUE(PixelIs(anPixel[0], anPixel[1], grey));
    // The viewports show the background up to the bars.
    for (const auto& anPixel : {std::array<int, 2>{96, 30}, {103, 30}, {40, 76}, {40, 83}, {199, 159}, {0, 0}})
        EXPECT_TRUE(PixelIs(anPixel[0], anPixel[1], c_aucBackground));
}

TEST_F(DisplaySystemFrameGl, TwoViewportLayoutsDrawOnlyTheirOwnBar)
{
    m_view.m_eLayout = C3dDisplaySystem::LO_TWO_VERTICAL;
    DrawFrame();
    EXPECT_TRUE(PixelIs(97, 80, Grey(255)));
    EXPECT_TRUE(PixelIs(100, 80, Grey(128)));
    EXPECT_TRUE(PixelIs(40, 80, c_aucBackground));
    m_view.m_eLayout = C3dDisplaySystem::LO_TWO_HORIZONTAL;
    DrawFrame("_horizontal");
    EXPECT_TRUE(PixelIs(100, 82, Grey(255)));
    EXPECT_TRUE(PixelIs(100, 77, Grey(0)));
    EXPECT_TRUE(PixelIs(100, 40, c_aucBackground));
}

TEST_F(DisplaySystemFrameGl, ASplitLayoutSmallerThanElevenPixelsShowsOnlyTheBackground)
{
    CDisplaySystemWidget::ms_nDrawableWidth = CDisplaySystemWidget::ms_nDrawableHeight = 10;
    m_view.Resize(10, 10);
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    m_view.m_nPendingPick = 2;
    m_view.m_nDrawnViewport = 1;
    DrawFrame();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_TRUE(PixelIs(x, y, c_aucBackground));
    EXPECT_EQ(m_view.m_nPendingPick, 0); // the request is consumed all the same
    EXPECT_EQ(m_view.m_nDrawnViewport, 2);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()); // no label was drawn
}

TEST_F(DisplaySystemFrameGl, AClickPickHandsWhatItFoundToTheWaitingObject)
{
    // Nothing lies under the mouse: the waiting object receives no node, never one an earlier pick left.
    CScriptedNode node("earlier");
    CPlacingObject placing;
    m_view.m_nPendingPick = 1;
    m_view.m_nPlacingMode = 1;
    m_view.m_pPlacingObject = &placing;
    m_view.m_pEditNode = &node;
    m_view.Draw();
    EXPECT_EQ(placing.m_vecNodes, (std::vector<OxaDisplayObject*>{nullptr}));
    EXPECT_EQ(m_view.m_pPlacingObject, nullptr);
    EXPECT_EQ(m_view.m_nPlacingMode, 0);
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 1);

    // Placing mode 0: the click's node becomes the model's node under edit; other requests leave it.
    CTreeModel& model = m_owner.GetModel();
    model.SetEditNode(&node);
    m_view.m_nPendingPick = 2;
    m_view.Draw();
    EXPECT_EQ(model.m_pEditNode, &node);
    m_view.m_nPendingPick = 1;
    m_view.Draw();
    EXPECT_EQ(model.m_pEditNode, nullptr);
}

TEST_F(DisplaySystemFrameGl, APointPlacementWithoutAUsableViewWarnsAndStillPlaces)
{
    CPlacingObject placing;
    m_view.m_eLayout = C3dDisplaySystem::LO_TWO_HORIZONTAL;
    m_view.m_nCurrentViewport = 0; // not shown: no pick pass sets its matrices
    std::fill(std::begin(m_view.m_apCameras[0]->m_adProjection), std::end(m_view.m_apCameras[0]->m_adProjection), 0.0);
    m_view.m_nPendingPick = 1;
    m_view.m_nPlacingMode = 2;
    m_view.m_pPlacingObject = &placing;
    m_view.Draw();
    EXPECT_EQ(placing.m_vecPoints.size(), 1u);
    EXPECT_FALSE(m_view.m_bPointUnderMouseValid);
    EXPECT_EQ(m_sysApp.GetPrints().front(), "<warning> Failed to compute automatic force location\n");
}

TEST_F(DisplaySystemFrameGl, GraphicsSetUpLoadsTheSizeFiguresAndABlankTexture)
{
    // The figures are found beside the executables' folder, as "<application folder>/../app_data/".
    struct SFolderSysApp : CViewTestSysApp
    {
            std::string GetApplicationDir() override { return QCoreApplication::applicationDirPath().toStdString(); }
    } sysApp;
    CSysAppScope scope(sysApp);
    m_view.InitGraphics();
    EXPECT_EQ(m_view.m_texMan.GetWidth(), 128);
    EXPECT_EQ(m_view.m_texMan.GetHeight(), 256);
    EXPECT_TRUE(m_view.m_texMan.HasAlpha());
    EXPECT_EQ(m_view.m_texSquirrel.GetWidth(), 128);
    EXPECT_NE(m_view.m_texSquirrel.GetTextureId(), 0u);
    EXPECT_EQ(m_view.m_text.GetHeight(), 8.0f);
    EXPECT_EQ(m_view.m_text.GetAlignment(), 10);
    EXPECT_EQ(m_view.m_bSeparateSpecular, glewIsSupported("GL_EXT_separate_specular_color") == GL_TRUE);
    EXPECT_TRUE(sysApp.GetPrints().empty());

    ASSERT_NE(m_view.m_uiBlankTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, m_view.m_uiBlankTexture);
    GLint nValue = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &nValue);
    EXPECT_EQ(nValue, 4);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &nValue);
    EXPECT_EQ(nValue, GL_NEAREST);
    std::array<unsigned char, 64> aucTexels{};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, aucTexels.data());
    for (size_t i = 0; i < aucTexels.size(); i += 4)
        EXPECT_EQ((std::array<int, 4>{aucTexels[i], aucTexels[i + 1], aucTexels[i + 2], aucTexels[i + 3]}),
                  (std::array<int, 4>{255, 255, 255, 0}));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &m_view.m_uiBlankTexture);

    // Releasing the graphics deletes the render-state list.
    m_view.m_uiDisplayList = glGenLists(1);
    glNewList(m_view.m_uiDisplayList, GL_COMPILE);
    glEndList();
    const unsigned int uiList = m_view.m_uiDisplayList;
    m_view.ReleaseGraphics();
    EXPECT_EQ(m_view.m_uiDisplayList, 0u);
    EXPECT_FALSE(glIsList(uiList));
}

TEST_F(DisplaySystemFrameGl, ResizeSetsTheFixedStatesAndTheSquareRenderDrawsTheUpperRightAlone)
{
    glDisable(GL_NORMALIZE);
    glDisable(GL_LINE_SMOOTH);
    glShadeModel(GL_FLAT);
    m_view.Resize(120, 90);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    GLint nValue = 0;
    glGetIntegerv(GL_SHADE_MODEL, &nValue);
    EXPECT_EQ(nValue, GL_SMOOTH);
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &nValue);
    EXPECT_EQ(nValue, GL_TRUE);

    CTestDisplayObject object("object");
    object.SetSelected(true);
    m_view.m_vecDisplayObjects.push_back(&object);
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    m_view.RenderSquare(64);
    const SViewportCamera& view = *m_view.m_apCameras[2];
    EXPECT_EQ(m_view.m_nDrawnViewport, 2);
    EXPECT_EQ(view.m_nViewportsInLayout, 1);
    EXPECT_EQ(view.m_nDrawingIndex, 0);
    EXPECT_TRUE(view.m_bSquareRender);
    EXPECT_EQ((std::array<int, 4>{view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight}),
              (std::array<int, 4>{0, 0, 64, 64}));
    EXPECT_EQ(m_view.m_apProjections[2]->m_fAspectRatio, 1.0f);
    EXPECT_EQ(m_view.m_nSelectedObjects, 1);
    EXPECT_FALSE(m_view.m_bRenderingSquare);
}

TEST_F(DisplaySystemFrameGl, CapturingTheViewReadsTheEyeItsAxesAndThePixelSize)
{
    SViewportCamera view;
    view.m_fClipFar = 50.0f;
    CRecordingProjection projection(m_view.m_apGrids[0], &view, 1);
    projection.SetViewportSize(100, 80);
    glViewport(10, 20, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5.0, 5.0, -5.0, 5.0, -100.0, 100.0); // ten units across a hundred pixels
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-1.0f, -2.0f, -3.0f);
    view.m_bSceneCameraView = true;
    projection.CaptureViewMatrices(false);

    EXPECT_FALSE(view.m_bSceneCameraView);
    auto expectVector = [](const OxaVec3& vecActual, const OxaVec3& vecExpected) {
        EXPECT_NEAR(vecActual.x, vecExpected.x, 1e-5f);
        EXPECT_NEAR(vecActual.y, vecExpected.y, 1e-5f);
        EXPECT_NEAR(vecActual.z, vecExpected.z, 1e-5f);
    };
    // The camera sits at (1, 2, 3) turned a quarter about z: its right axis is the world's y.
    expectVector(view.m_vecCameraPosition, OxaVec3(1, 2, 3));
    expectVector(view.m_vecCameraRight, OxaVec3(0, -1, 0));
    expectVector(view.m_vecCameraUp, OxaVec3(1, 0, 0));
    expectVector(view.m_vecViewDirection, OxaVec3(0, 0, -1));
    EXPECT_NEAR(view.m_fWorldPerPixel, 0.1f, 1e-5f);
    EXPECT_EQ((std::array<int, 4>{view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight}),
              (std::array<int, 4>{10, 20, 100, 100}));
    EXPECT_EQ(view.m_nViewportSizeWidth, 100);
    EXPECT_EQ(view.m_nViewportSizeHeight, 80);
    EXPECT_NEAR(view.m_adProjection[0], 0.2, 1e-7);
    EXPECT_EQ(view.m_adPickProjection[0], view.m_adProjection[0]);
    EXPECT_NEAR(view.m_matView.m[12], 1.0f, 1e-5f);

    // A pick keeps its own pick projection; a kept viewport is not read back.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    view.m_bKeepViewport = true;
    glViewport(0, 0, 50, 50);
    projection.CaptureViewMatrices(true);
    EXPECT_EQ(view.m_adProjection[0], 1.0);
    EXPECT_NEAR(view.m_adPickProjection[0], 0.2, 1e-7);
    EXPECT_EQ(view.m_nViewportWidth, 100);
    EXPECT_NEAR(view.m_fWorldPerPixel, 0.02f, 1e-6f); // the identity projection spans 2 units over 100 pixels

    // In a perspective the pixel is measured a tenth of the far distance ahead: 5 units, where a right angle of
    // view spans 10 units over the 100 pixels.
    glMatrixMode(GL_PROJECTION);
    gluPerspective(90.0, 1.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    projection.CaptureViewMatrices(false);
    EXPECT_NEAR(view.m_fWorldPerPixel, 0.1f, 1e-5f);
}

TEST_F(DisplaySystemLabelGl, ALockedViewLabelsItselfInDarkRed)
{
    m_view.m_apProjections[0]->m_bLocked = true;
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabel() + "-LOCKED!", "xy plane-LOCKED!");
    DrawFrame();
    // 16 glyphs of 10 x 20 units drawn 14 pixels high: 112 pixels from x = 4, top at y = 158.
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabelWidth(), 116);
    const std::array<unsigned char, 3> aucDarkRed = {191, 0, 0};
    EXPECT_TRUE(PixelIs(5, 157, aucDarkRed));
    EXPECT_TRUE(PixelIs(115, 145, aucDarkRed));
    EXPECT_TRUE(PixelIs(117, 150, c_aucBackground));
    EXPECT_TRUE(PixelIs(60, 143, c_aucBackground));
    EXPECT_TRUE(PixelIs(60, 159, c_aucBackground));
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
}

TEST_F(DisplaySystemLabelGl, TheCurrentViewportsLabelIsLightOverADarkBackgroundAndHiddenLabelsDrawNothing)
{
    DrawFrame();
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabelWidth(), 4 + 8 * 7); // "xy plane"
    EXPECT_TRUE(PixelIs(10, 150, c_aucActiveLabelOverDark));

    m_view.m_eShowLabels = 2;
    m_view.m_apProjections[0]->m_nLabelWidth = 99;
    DrawFrame("_hidden");
    EXPECT_TRUE(PixelIs(10, 150, c_aucBackground));
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabelWidth(), 99);
    // The label's viewport copy is refreshed all the same.
    EXPECT_EQ(m_view.m_apCameras[0]->m_anLabelViewport[2], c_nFrameWidth);
}

TEST_F(DisplaySystemLabelGl, LetterboxBarsArePaintedOnlyWhenBothAreSet)
{
    CProjection* pProjection = m_view.m_apProjections[0];
    pProjection->m_rectBarA.m_vecMin = OxaVec2(0, 0);
    pProjection->m_rectBarA.m_vecMax = OxaVec2(200, 20);
    DrawFrame("_one_bar");
    EXPECT_TRUE(PixelIs(100, 10, c_aucBackground));
    pProjection->m_rectBarB.m_vecMin = OxaVec2(0, 140);
    pProjection->m_rectBarB.m_vecMax = OxaVec2(200, 160);
    DrawFrame("_two_bars");
    EXPECT_TRUE(PixelIs(100, 10, Grey(128)));
    EXPECT_TRUE(PixelIs(150, 150, Grey(128)));
    EXPECT_TRUE(PixelIs(100, 80, c_aucBackground));
    EXPECT_TRUE(PixelIs(10, 150, c_aucActiveLabelOverDark)); // the label over the bar
}

TEST_F(DisplaySystemLabelGl, ImageRendersAndTheBeautyRenderShowNoLabel)
{
    m_sysApp.m_bOverlayHidden = true;
    DrawFrame("_image_render");
    EXPECT_TRUE(PixelIs(10, 150, c_aucBackground));
    m_sysApp.m_bOverlayHidden = false;
    m_sysApp.m_bBeautyRender = true;
    DrawFrame("_beauty_render");
    EXPECT_TRUE(PixelIs(10, 150, c_aucBackground));
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabelWidth(), 0);
}

TEST_F(DisplaySystemFrameGl, WithoutTheFontEveryLabelReportsItAndHasNoWidth)
{
    // The font is process-wide: a test before this one in the same run may have loaded it.
    struct SFontHidden
    {
            STextureTextFont m_sSaved = g_sTextureTextFont;
            SFontHidden() { g_sTextureTextFont.m_bInitialized = false; }
            ~SFontHidden() { g_sTextureTextFont = m_sSaved; }
    } fontHidden;
    m_view.m_eLayout = C3dDisplaySystem::LO_TWO_VERTICAL;
    m_view.Draw();
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>(2, "<error> OxaTextureText is not initialized.\n")));
    EXPECT_EQ(m_view.m_apProjections[0]->GetLabelWidth(), 4);
}
