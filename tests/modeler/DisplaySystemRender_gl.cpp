// The scene render passes of the 3D view in a real GL context: the fixed render states, the order of a viewport's
// scene (pass 0, the ground, the ambient colours, pass 1), which objects each render leaves out, the matrices the
// objects are drawn under, the world-matrix walk, the ground disc and the per-object GL error checks.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "TestDisplayObject.h"
#include "forces/Axis.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tables/CoreTables.h"
#include "wind/Fan.h"

#include <array>
#include <memory>

namespace
{
// One Draw call: the object's name, the pass, the centre pixel's red at that moment and the model-view
// translation it was drawn under.
struct SDrawRecord
{
        std::string m_strName;
        int m_nPass;
        unsigned char m_ucCenterRed;
        OxaVec3 m_vecTranslation;
};
using DrawLog = std::vector<SDrawRecord>;

void RecordDraw(DrawLog* pLog, const std::string& strName, int nPass)
{
    if (pLog == nullptr)
        return;
    GLfloat afModelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, afModelView);
    pLog->push_back({strName, nPass, ReadPixel(32, 32)[0], OxaVec3(afModelView[12], afModelView[13], afModelView[14])});
}

class CRecordingObject : public CTestDisplayObject
{
    public:
        CRecordingObject(const std::string& strName, DrawLog* pLog) : CTestDisplayObject(strName), m_pLog(pLog) {}
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override
        {
            EXPECT_EQ(nFlags, 10000000);
            EXPECT_FALSE(bFlag);
            RecordDraw(m_pLog, GetName(), nPass);
            if (m_bLeaveError)
                glEnable(0x1234);
        }
        DrawLog* m_pLog;
        bool m_bLeaveError = false;
};

// The scene's special objects, recording their draws.
class CRecordingLight : public OxaLight
{
    public:
        explicit CRecordingLight(DrawLog* pLog) : m_pLog(pLog) { SetName("light"); }
        void Draw(int, int nPass, SViewState*, bool) override { RecordDraw(m_pLog, GetName(), nPass); }
        DrawLog* m_pLog;
};
class CRecordingFan : public CFan
{
    public:
        CRecordingFan(CTreeModel* pModel, DrawLog* pLog) : CFan(pModel), m_pLog(pLog) { SetName("fan"); }
        void Draw(int, int nPass, SViewState*, bool) override { RecordDraw(m_pLog, GetName(), nPass); }
        DrawLog* m_pLog;
};
class CRecordingAxis : public CAxis
{
    public:
        CRecordingAxis(CTreeModel* pModel, DrawLog* pLog) : CAxis(pModel), m_pLog(pLog) { SetName("axis"); }
        void Draw(int, int nPass, SViewState*, bool) override { RecordDraw(m_pLog, GetName(), nPass); }
        DrawLog* m_pLog;
};

class CRenderOwner : public CViewTestOwner
{
    public:
        void UploadAmbientColors() override
        {
            if (m_pLog != nullptr)
                m_pLog->push_back({"ambient", -1, ReadPixel(32, 32)[0], {}});
        }
        DrawLog* m_pLog = nullptr;
};

class CRenderSysApp : public CViewTestSysApp
{
    public:
        int GetFanVisibility() override { return m_nFanVisibility; }
        int m_nFanVisibility = 0;
};

std::vector<std::string> Names(const DrawLog& log)
{
    std::vector<std::string> vecNames;
    for (const SDrawRecord& r : log)
        vecNames.push_back(r.m_strName + (r.m_nPass >= 0 ? std::to_string(r.m_nPass) : ""));
    return vecNames;
}

class DisplaySystemRenderGl : public CGlSizedFramebufferFixture
{
    protected:
        DisplaySystemRenderGl() : CGlSizedFramebufferFixture(64, 64) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            m_owner.m_pLog = &m_log;
            m_view.m_bCheckGLErrors = true;
            m_sysApp.Clear();
        }
        void TearDown() override
        {
            m_view.ReleaseGraphics();
            glDisable(GL_STENCIL_TEST);
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }
        // A viewport's scene, drawn in normalised device coordinates over the clear background.
        void RenderViewport()
        {
            glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            m_view.RenderViewport(m_camera);
        }
        static bool Enabled(GLenum eCapability) { return glIsEnabled(eCapability) == GL_TRUE; }
        static GLint Integer(GLenum eName)
        {
            GLint n = 0;
            glGetIntegerv(eName, &n);
            return n;
        }
        static GLfloat Float(GLenum eName)
        {
            GLfloat f = 0.0f;
            glGetFloatv(eName, &f);
            return f;
        }

        DrawLog m_log;
        CRenderSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CRenderOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        SViewportCamera m_camera;
};
} // namespace

TEST_F(DisplaySystemRenderGl, TheViewsSwitchesReachTheGlStates)
{
    EXPECT_TRUE(m_view.m_bShowGround && m_view.m_bShowAxisIndicator && m_view.m_bTextureMapping); // the defaults
    m_view.m_bWireframe = true;
    m_view.m_bBackfaceCulling = true;
    m_view.m_bLighting = true;
    m_view.m_bBlending = false;
    m_view.m_bTextureMapping = false;
    m_view.m_fLineWidth = 0.5f;
    m_view.m_fPointSize = 3.0f;
    m_view.m_fAlphaTestValue = 0.7f;
    m_view.m_bStencilMark = true;
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_CLIP_PLANE3);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(5.0f, 0.0f, 0.0f);
    m_view.ApplyRenderStates();

    GLint anPolygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, anPolygonMode);
    EXPECT_EQ(anPolygonMode[0], GL_LINE);
    EXPECT_TRUE(Enabled(GL_CULL_FACE) && Enabled(GL_LIGHTING) && Enabled(GL_ALPHA_TEST) && Enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(Enabled(GL_BLEND) || Enabled(GL_TEXTURE_2D) || Enabled(GL_CLIP_PLANE3) || Enabled(GL_FOG));
    EXPECT_FLOAT_EQ(Float(GL_LINE_WIDTH), 1.0f);
    EXPECT_FLOAT_EQ(Float(GL_POINT_SIZE), 3.0f);
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_FLOAT_EQ(Float(GL_ALPHA_TEST_REF), 0.1f);
    // The state list: scissor and stencil test off (the stencil marking comes after it), blending by alpha.
    EXPECT_NE(m_view.m_uiDisplayList, 0u);
    EXPECT_FALSE(Enabled(GL_SCISSOR_TEST));
    EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Integer(GL_BLEND_DST_ALPHA), GL_ONE);
    EXPECT_TRUE(Enabled(GL_STENCIL_TEST));
    EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(Integer(GL_STENCIL_REF), 1);
    EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    // The head light shines from the viewer, set up with the identity model-view.
    EXPECT_TRUE(Enabled(GL_LIGHT0));
    GLfloat afPosition[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, afPosition);
    EXPECT_EQ(OxaVec4(afPosition[0], afPosition[1], afPosition[2], afPosition[3]), OxaVec4(0, 0, 1, 0));
    GLfloat afModelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, afModelView);
    EXPECT_EQ(afModelView[12], 0.0f);

    m_view.m_fLineWidth = 2.5f;
    m_view.m_bHeadlight = false;
    m_view.m_bStencilMark = false;
    glDisable(GL_STENCIL_TEST);
    m_view.ApplyRenderStates();
    EXPECT_FLOAT_EQ(Float(GL_LINE_WIDTH), 2.5f);
    EXPECT_FALSE(Enabled(GL_LIGHT0));
    EXPECT_FALSE(Enabled(GL_STENCIL_TEST));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(DisplaySystemRenderGl, NoRenderStatesTurnsOffOnlyLightsAndClipPlanes)
{
    m_view.m_nInitialize = 1;
    m_view.m_bLighting = false;
    m_view.m_bStencilMark = true;
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT5);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(4.0f);
    m_view.ApplyRenderStates();
    EXPECT_FALSE(Enabled(GL_LIGHT0) || Enabled(GL_LIGHT5) || Enabled(GL_CLIP_PLANE0));
    EXPECT_TRUE(Enabled(GL_LIGHTING) && Enabled(GL_SCISSOR_TEST));
    EXPECT_FLOAT_EQ(Float(GL_LINE_WIDTH), 4.0f);
    EXPECT_EQ(m_view.m_uiDisplayList, 0u);
    EXPECT_TRUE(Enabled(GL_STENCIL_TEST)); // the marking still applies
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(DisplaySystemRenderGl, AViewportDrawsPassZeroThenTheGroundAndTheAmbientThenPassOne)
{
    CRecordingObject first("first", &m_log);
    CRecordingObject second("second", &m_log);
    m_view.m_vecDisplayObjects = {&first, &second};
    // A ground box small enough for identity matrices: the disc (radius 0.6) covers the centre pixel.
    m_view.m_boxGround = OxaBox(OxaVec3(-0.1f, -0.1f, 0.0f), OxaVec3(0.1f, 0.1f, 0.2f));
    m_camera.m_fClipFar = 101.0f;
    m_view.m_fFogStart = 0.5f;
    m_view.m_fFogExponent = 2.0f;
    RenderViewport();
    EXPECT_EQ(Names(m_log), (std::vector<std::string>{"first0", "second0", "ambient", "first1", "second1"}));
    EXPECT_EQ(m_log[1].m_ucCenterRed, 51);  // before the ground
    EXPECT_LT(m_log[2].m_ucCenterRed, 45);  // the disc is drawn before the ambient colours go up
    EXPECT_FLOAT_EQ(ShaderBlockFloat(446), 50.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(447), 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(ShaderBlockFloat(448), 2.0f);
    EXPECT_EQ(ShaderBlockFloat(449), 0.0f);

    // A square render leaves the ground out; a fog that starts at the far plane has no scale.
    m_log.clear();
    m_view.m_bRenderingSquare = true;
    m_view.m_fFogStart = 1.0f;
    RenderViewport();
    EXPECT_EQ(m_log[2].m_ucCenterRed, 51);
    EXPECT_EQ(ShaderBlockFloat(447), 0.0f);
    m_view.m_bRenderingSquare = false;

    // The ground is left out when the view does not show it, or this render may not draw it.
    for (const auto& [bShow, bRender] : {std::pair{false, true}, std::pair{true, false}})
    {
        m_log.clear();
        m_view.m_bShowGround = bShow;
        m_view.m_bRenderGround = bRender;
        RenderViewport();
        EXPECT_EQ(m_log[2].m_ucCenterRed, 51) << bShow << bRender;
    }
    SaveFrame();
}

TEST_F(DisplaySystemRenderGl, SpecialObjectsFollowTheirSwitchesAndRenderObjectsLeavesThemOut)
{
    CRecordingLight light(&m_log);
    CRecordingFan fan(&m_owner.GetModel(), &m_log);
    CRecordingAxis axis(&m_owner.GetModel(), &m_log);
    CRecordingObject plain("plain", &m_log);
    CRecordingObject axisChild("axis child", &m_log);
    axis.AddChild(&axisChild);
    m_view.m_vecDisplayObjects = {&light, &fan, &axis, &plain};
    m_view.m_bShowGround = false;
    auto passZero = [&]() {
        std::vector<std::string> vecNames;
        for (const SDrawRecord& r : m_log)
            if (r.m_nPass == 0)
                vecNames.push_back(r.m_strName);
        m_log.clear();
        return vecNames;
    };

    m_view.m_bShowLight = true;
    RenderViewport();
    EXPECT_EQ(passZero(), (std::vector<std::string>{"light", "fan", "axis", "axis child", "plain"}));
    m_view.RenderObjects(m_camera);
    EXPECT_EQ(passZero(), (std::vector<std::string>{"plain"}));

    // Switched off, the light and the axis go with their children.
    m_view.m_bShowLight = false;
    m_view.m_bShowAxisIndicator = false;
    RenderViewport();
    EXPECT_EQ(passZero(), (std::vector<std::string>{"fan", "plain"}));

    // The fan: always, only while the wind is on, never.
    OxaProperty* pEnabled = m_owner.GetModel().m_pFan->m_pEnabled;
    const struct
    {
            int nVisibility;
            bool bWindEnabled;
            bool bWindOff;
            bool bDrawn;
    } aCases[] = {{0, false, false, true}, {1, true, false, true}, {1, false, false, false},
                  {1, true, true, false},  {2, true, false, false}};
    for (const auto& c : aCases)
    {
        m_sysApp.m_nFanVisibility = c.nVisibility;
        pEnabled->SetClampedInt(c.bWindEnabled ? 1 : 0);
        m_owner.GetModel().m_bWindOff = c.bWindOff;
        RenderViewport();
        const std::vector<std::string> vecNames = passZero();
        EXPECT_EQ(std::find(vecNames.begin(), vecNames.end(), "fan") != vecNames.end(), c.bDrawn)
            << c.nVisibility << c.bWindEnabled << c.bWindOff;
    }
}

TEST_F(DisplaySystemRenderGl, ChildrenAreDrawnUnderTheirParentsMatrixAlsoBelowAHiddenParent)
{
    CRecordingObject parent("parent", &m_log);
    CRecordingObject child("child", &m_log);
    parent.AddChild(&child);
    parent.SetTranslation(OxaVec3(1, 0, 0));
    child.SetTranslation(OxaVec3(0, 2, 0));
    m_view.m_vecDisplayObjects = {&parent};
    m_view.m_bShowGround = false;
    m_view.RenderObjects(m_camera);
    ASSERT_EQ(Names(m_log), (std::vector<std::string>{"parent0", "child0", "ambient", "parent1", "child1"}));
    EXPECT_EQ(m_log[0].m_vecTranslation, OxaVec3(1, 0, 0));
    EXPECT_EQ(m_log[1].m_vecTranslation, OxaVec3(1, 2, 0));

    m_log.clear();
    parent.SetHidden(true);
    m_view.RenderObjects(m_camera);
    EXPECT_EQ(Names(m_log), (std::vector<std::string>{"child0", "ambient", "child1"}));
    EXPECT_EQ(m_log[0].m_vecTranslation, OxaVec3(1, 2, 0));
    m_log.clear();
    parent.m_bExcluded = true; // a hidden object that takes its subtree with it
    m_view.RenderObjects(m_camera);
    EXPECT_EQ(Names(m_log), (std::vector<std::string>{"ambient"}));
}

TEST_F(DisplaySystemRenderGl, TheWorldMatrixWalkStopsAtTheModel)
{
    CTreeModel& model = m_owner.GetModel();
    CTestDisplayObject parent("parent");
    CTestDisplayObject child("child");
    CTestDisplayObject underModel("under the model");
    parent.AddChild(&child);
    model.AddChild(&underModel);
    parent.SetTranslation(OxaVec3(1, 0, 0));
    child.SetTranslation(OxaVec3(0, 2, 0));
    for (OxaDisplayObject* pObject : {static_cast<OxaDisplayObject*>(&parent), static_cast<OxaDisplayObject*>(&child),
                                      static_cast<OxaDisplayObject*>(&underModel)})
        pObject->SetSelected(true);
    m_view.m_nSelectedObjects = 0;
    m_view.UpdateWorldMatrices(&parent, OxaMatrix4());
    m_view.UpdateWorldMatrices(&model, OxaMatrix4());
    EXPECT_EQ(child.GetWorldMatrix().m[12], 1.0f);
    EXPECT_EQ(child.GetWorldMatrix().m[13], 2.0f);
    EXPECT_FALSE(underModel.HasStoredWorldMatrix());
    EXPECT_EQ(m_view.m_nSelectedObjects, 2 + (model.IsSelected() ? 1 : 0));
}

TEST_F(DisplaySystemRenderGl, TheGroundDiscCoversTheBoxFootprint)
{
    const struct
    {
            OxaBox box;
            float fCenterX, fCenterY, fRadius;
            int nSegments;
    } aCases[] = {
        {OxaBox(OxaVec3(0, 0, 0), OxaVec3(10, 4, 20)), 5, 2, 60, 100},
        {OxaBox(OxaVec3(-150, -150, 0), OxaVec3(150, 150, 300)), 0, 0, 900, 1000},
        {OxaBox(OxaVec3(2, 2, 0), OxaVec3(3, 3, 1)), 2.5f, 2.5f, 3, 20},
        {OxaBox(), 0, 0, 0, 20},                                          // empty
        {OxaBox(OxaVec3(1, 1, 1), OxaVec3(0, 2, 2)), 0, 0, 0, 20},       // a minimum above its maximum
        {OxaBox(OxaVec3(0, 0, 0), OxaVec3(1e30f, 1, 1)), 5e29f, 0.5f, 3e30f, 1000}, // no integer overflow
    };
    for (const auto& c : aCases)
    {
        const C3dDisplaySystem::SGroundDisc sDisc = C3dDisplaySystem::ComputeGroundDisc(c.box);
        EXPECT_FLOAT_EQ(sDisc.m_fCenterX, c.fCenterX);
        EXPECT_FLOAT_EQ(sDisc.m_fCenterY, c.fCenterY);
        EXPECT_FLOAT_EQ(sDisc.m_fRadius, c.fRadius);
        EXPECT_EQ(sDisc.m_nSegments, c.nSegments);
    }
    // Drawn as one fan: the ring's last vertex closes it.
    m_view.m_boxGround = aCases[0].box;
    GLuint uiQuery = 0;
    glGenQueries(1, &uiQuery);
    glBeginQuery(GL_PRIMITIVES_GENERATED, uiQuery);
    m_view.DrawGroundShadow(m_camera);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint uiPrimitives = 0;
    glGetQueryObjectuiv(uiQuery, GL_QUERY_RESULT, &uiPrimitives);
    glDeleteQueries(1, &uiQuery);
    EXPECT_EQ(uiPrimitives, 99u);
    EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
}

TEST_F(DisplaySystemRenderGl, ErrorsOfTheFirstObjectOfTheRunAreSilentLaterOnesAreReported)
{
    C3dDisplaySystem::ResetFirstGlErrorChecks();
    CRecordingObject careless("careless", nullptr);
    careless.m_bLeaveError = true;
    m_view.m_vecDisplayObjects = {&careless};
    m_view.m_bShowGround = false;
    RenderViewport();
    const std::string strText = "OpenGL error 0x500 [invalid enumerant] detected after rendering [careless]\n";
    // Pass 1 of the same frame is a later check already.
    EXPECT_EQ(m_sysApp.GetPrints().size(), 1u);
    m_sysApp.Clear();
    RenderViewport();
    ASSERT_EQ(m_sysApp.GetPrints().size(), 2u);
    EXPECT_NE(m_sysApp.GetPrints().front().find(strText), std::string::npos) << m_sysApp.GetPrints().front();

    // Without the check the errors stay for the frame's own checks.
    m_sysApp.Clear();
    m_view.m_bCheckGLErrors = false;
    m_view.RenderObjects(m_camera);
    EXPECT_TRUE(m_sysApp.GetPrints().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

TEST_F(DisplaySystemRenderGl, TheSceneGraphIsPrintedForTheCurrentViewport)
{
    CRecordingObject first("first", nullptr);
    m_view.m_vecDisplayObjects = {&first};
    m_view.m_bShowGround = false;
    m_view.m_bPrintSceneGraph = true;
    m_view.m_nDrawnViewport = m_view.m_nCurrentViewport;
    RenderViewport();
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>{"----Scene graph begin----\n", "[first]\n", "[first]\n"}));
    m_sysApp.Clear();
    m_view.m_nDrawnViewport = (m_view.m_nCurrentViewport + 1) % 4;
    RenderViewport();
    EXPECT_EQ(m_sysApp.GetPrints(), (std::vector<std::string>{"[first]\n", "[first]\n"}));
}

namespace
{
// What an object read of its view at each draw.
class CViewStateRecorder : public CTestDisplayObject
{
    public:
        CViewStateRecorder() : CTestDisplayObject("recorder") {}
        void Draw(int, int, SViewState* pViewState, bool) override
        {
            ASSERT_NE(pViewState, nullptr);
            m_vecSeen.push_back(*pViewState);
        }
        std::vector<SViewportCamera> m_vecSeen;
};
} // namespace

TEST_F(DisplaySystemRenderGl, TheScenePassesHandTheirObjectsTheFramesState)
{
    CViewStateRecorder recorder;
    m_view.m_vecDisplayObjects = {&recorder};
    m_view.m_bShowGround = false;
    CTreeModel& model = m_owner.GetModel();
    m_camera.m_fIconScale = 2.0f;
    RenderViewport();
    ASSERT_EQ(recorder.m_vecSeen.size(), 2u);
    for (const SViewportCamera& seen : recorder.m_vecSeen)
    {
        EXPECT_FLOAT_EQ(seen.m_fHandleSize, 150.0f);
        EXPECT_FALSE(seen.m_bShadowRender || seen.m_bSuppressIcons || seen.m_bLightmapLayout || seen.m_bImageRender ||
                     seen.m_bVisibilityRender);
    }

    // Each state of the model and the host reaches the objects of both passes.
    struct SCase
    {
            const char* m_szCase;
            bool* m_pSource;
            bool SViewportCamera::*m_pField;
    };
    for (const SCase& c : {SCase{"offscreen picture", &model.m_bOffscreenRender, &SViewportCamera::m_bSuppressIcons},
                           SCase{"lightmap layout", &model.m_bLightmapMode, &SViewportCamera::m_bLightmapLayout},
                           SCase{"image render", &m_sysApp.m_bOverlayHidden, &SViewportCamera::m_bImageRender},
                           SCase{"visibility render", &model.m_bVisibilityRender,
                                 &SViewportCamera::m_bVisibilityRender}})
    {
        SCOPED_TRACE(c.m_szCase);
        recorder.m_vecSeen.clear();
        *c.m_pSource = true;
        RenderViewport();
        *c.m_pSource = false;
        ASSERT_EQ(recorder.m_vecSeen.size(), 2u);
        EXPECT_TRUE(recorder.m_vecSeen[0].*c.m_pField);
        EXPECT_TRUE(recorder.m_vecSeen[1].*c.m_pField);
    }

    // The light's depth pass is a shadow render for its objects, and the view forgets it afterwards.
    recorder.m_vecSeen.clear();
    model.m_bShadowPass = true;
    m_view.RenderSquare(64);
    model.m_bShadowPass = false;
    ASSERT_EQ(recorder.m_vecSeen.size(), 1u);
    EXPECT_TRUE(recorder.m_vecSeen[0].m_bShadowRender);
    EXPECT_FALSE(m_view.m_apCameras[2]->m_bShadowRender);
    recorder.m_vecSeen.clear();
    RenderViewport();
    EXPECT_FALSE(recorder.m_vecSeen.at(0).m_bShadowRender);
}
