// The pick pass of the 3D view on a computed sample tree seen from the front, 256 x 256, with flat test quads in
// front of and behind it: what a click selects in each edit mode and with each modifier, the node under edit, the
// depth that keeps objects behind the tree unpicked, the light and the fan that are only turned, the vertex
// click's probes and their order, the plane drag a press opens (which scene objects it takes, and a dragged force
// deleted while the button is down), a force made where a deleted one stood, the "T" placement, the gizmo's
// targets with selected vertices, the drop highlight, the vertex tool's wheel, and the shared pick framebuffer
// (reused, remade, or impossible to make).
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TestDisplayObject.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/EditHelper.h"
#include "forces/ForceObject.h"
#include "forces/RayCast.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"
#include "widgets/DisplaySystemWidget.h"
#include "wind/Fan.h"

#include <GL/glu.h>
#include <QOpenGLFramebufferObject>
#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

namespace
{
constexpr int c_nPickViewSize = 256;

void DrawPickSquare(float fHalf)
{
    glBegin(GL_QUADS);
    glVertex3f(-fHalf, 0.0f, -fHalf);
    glVertex3f(fHalf, 0.0f, -fHalf);
    glVertex3f(fHalf, 0.0f, fHalf);
    glVertex3f(-fHalf, 0.0f, fHalf);
    glEnd();
}

// A scene object of the application's own kind that draws as a small square about a point of its own frame,
// so that the pick sees it at a known pixel whatever the kind's own drawing needs.
template <class TBase> class CDrawnAsSquare : public TBase
{
    public:
        template <class... TArgs> explicit CDrawnAsSquare(TArgs&&... args) : TBase(std::forward<TArgs>(args)...) {}
        void Draw(int /*nFlags*/, int nPass, SViewState* /*pViewState*/, bool /*bFlag*/) override
        {
            if (nPass != 0)
                return;
            glPushMatrix();
            glTranslatef(m_vecDrawAt.x, m_vecDrawAt.y, m_vecDrawAt.z);
            DrawPickSquare(0.3f);
            glPopMatrix();
        }

        OxaVec3 m_vecDrawAt;
};

// The active view as the tree window is: what the model forgets leaves the display system too.
class CForgettingView : public OxaDisplaySystem
{
    public:
        explicit CForgettingView(C3dDisplaySystem& view) : m_view(view) {}
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "ForgettingView"; }
        void ForgetObject(OxaDisplayObject* pObject) override { m_view.RemoveObject(pObject); }

    private:
        C3dDisplaySystem& m_view;
};

// A square of side 2 h in its local x-z plane, facing the viewer who looks along +y.
class CPickQuad : public CTestDisplayObject
{
    public:
        CPickQuad(const std::string& strName, const OxaVec3& vecAt, float fHalf)
            : CTestDisplayObject(strName), m_fHalf(fHalf)
        {
            SetTranslation(vecAt);
            SetBoundingBox(OxaBox(OxaVec3(-fHalf, 0.0f, -fHalf), OxaVec3(fHalf, 0.0f, fHalf)));
        }
        bool IsSceneObject() override { return true; }
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override
        {
            if (nPass != 0)
                return;
            // What the pick pass tells the objects it draws.
            if (pViewState != nullptr && pViewState->m_bPicking)
                m_bSawDragPicking = m_bSawDragPicking || pViewState->m_bDragPicking;
            DrawPickSquare(m_fHalf);
        }

        float m_fHalf;
        bool m_bSawDragPicking = false;
};

// The host deselects as the main window does (the model, then what the view lists beside it) and gives the
// vertex tool's ray caster a ray-tracing device.
class CPickingSysApp : public CShadedViewSysApp
{
    public:
        CPickingSysApp() : m_pDevice(rtcNewDevice(nullptr)) {}
        ~CPickingSysApp() override { rtcReleaseDevice(m_pDevice); }
        CPickingSysApp(const CPickingSysApp&) = delete;
        CPickingSysApp& operator=(const CPickingSysApp&) = delete;
        // The vertex tool's ray caster builds its scenes on it.
        RTCDeviceTy* GetEmbreeDevice() override { return m_pDevice; }
        int GetFanVisibility() override { return m_nFanVisibility; }
        bool KeyState(int nCharacter) override { return nCharacter == m_nKeyHeld; }
        void SelectAll(bool bSelected) override
        {
            CShadedViewSysApp::SelectAll(bSelected);
            if (m_pModel != nullptr)
                m_pModel->SelectAll(bSelected);
            if (!bSelected && m_pView != nullptr)
                m_pView->ClearSelection();
        }
        CTreeModel* m_pModel = nullptr;
        C3dDisplaySystem* m_pView = nullptr;
        int m_nFanVisibility = 0; // 0 always, 1 while the wind blows, 2 never
        int m_nKeyHeld = 0;       // the character key held, 0 for none

    private:
        RTCDeviceTy* m_pDevice;
};

class DisplaySystemPickingGl : public CGlSizedFramebufferFixture
{
    protected:
        DisplaySystemPickingGl() : CGlSizedFramebufferFixture(c_nPickViewSize, c_nPickViewSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CTreeModel& model = m_owner.GetModel();
            m_pKit.emplace(SSampleTreeRecipe::Small(), model);
            m_pKit->SpreadForViewing();
            ASSERT_TRUE(m_pKit->GetErrors().empty());
            model.InitGraphics();
            m_pKit->ComputeSynchronously();
            m_box = m_pKit->GetBox();
            ASSERT_TRUE(m_box.IsValid());
            ASSERT_FALSE(m_pKit->Trunk()->m_vecNodes.empty());
            m_pTrunkNode = m_pKit->Trunk()->m_vecNodes.front();

            CDisplaySystemWidget::ms_nDrawableWidth = c_nPickViewSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nPickViewSize;
            m_view.Resize(c_nPickViewSize, c_nPickViewSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_pProjection = InstallRecordingProjection(m_view, m_view.m_nSingleViewport);
            // The trunk low down, where no branch covers it, in the middle of a view ten units wide.
            std::vector<OxaVec3> vecSpine;
            m_pTrunkNode->GetSpinePoints(vecSpine);
            ASSERT_GE(vecSpine.size(), 4u);
            m_vecTrunkPoint = vecSpine[vecSpine.size() / 8];
            m_fDistance = 4.0f * (m_box.m_vecMax - m_box.m_vecMin).Length() + 1.0f;
            m_pProjection->SetOrthographicView(m_vecTrunkPoint, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), 10.0f, m_fDistance);
            m_view.AddObject(&model);
            m_view.m_boxGround = m_box;
            m_sysApp.m_pModel = &model;
            m_sysApp.m_pView = &m_view;
            m_view.Draw(); // the camera record gets the view's matrices
            m_sysApp.Clear();

            ASSERT_TRUE(Project(m_vecTrunkPoint, m_nTrunkX, m_nTrunkY));
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_owner.GetModel().SetEditNode(nullptr);
            for (CPickQuad* pQuad : m_vecQuads)
                m_view.RemoveObject(pQuad);
            m_vecQuads.clear();
            m_quads.clear();
            m_view.ReleaseGraphics();
            m_pKit.reset();
            DeleteShaderPrograms();
            g_aShaderConstantBlock = InitialShaderConstantBlock();
            CGlSizedFramebufferFixture::TearDown();
        }
        bool Project(const OxaVec3& vecPoint, int& nX, int& nY) const
        {
            const SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];
            const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth,
                                         view.m_nViewportHeight};
            GLdouble adWindow[3] = {};
            if (gluProject(vecPoint.x, vecPoint.y, vecPoint.z, view.m_adModelView, view.m_adProjection, anViewport,
                           &adWindow[0], &adWindow[1], &adWindow[2]) != GL_TRUE)
                return false;
            nX = static_cast<int>(std::lround(adWindow[0]));
            nY = static_cast<int>(std::lround(adWindow[1]));
            return true;
        }
        // A quad at the trunk point moved along the view direction (negative: towards the viewer).
        CPickQuad* AddQuad(const std::string& strName, float fAlongView, float fHalf = 0.5f,
                           const OxaVec3& vecAside = OxaVec3())
        {
            m_quads.push_back(
                std::make_unique<CPickQuad>(strName, m_vecTrunkPoint + OxaVec3(0, fAlongView, 0) + vecAside, fHalf));
            m_vecQuads.push_back(m_quads.back().get());
            m_view.AddObject(m_quads.back().get());
            return m_quads.back().get();
        }
        // The frame that serves a request at a window pixel.
        void PickAt(int nRequest, int nX, int nY)
        {
            m_view.m_mouseState.GetRecord().vecPosition = OxaVec2(static_cast<float>(nX), static_cast<float>(nY));
            m_pProjection->SetMousePosition(nX, nY);
            m_view.m_nPendingPick = nRequest;
            m_view.Draw();
        }
        // A scene object of a kind, drawn as a square well in front of the tree at the trunk's pixel and listed
        // by the view; the fixture owns it. A kind that is never moved (the light, the fan) draws its square
        // there in its own frame.
        template <class TKind, class... TArgs> TKind* PlaceInFront(TArgs&&... args)
        {
            auto pObject = std::make_unique<CDrawnAsSquare<TKind>>(std::forward<TArgs>(args)...);
            // As the scene factory makes it.
            if constexpr (std::is_same_v<TKind, CCollisionObject>)
                pObject->CreateTransformProperties(true, false);
            const OxaVec3 vecAt = m_vecTrunkPoint + OxaVec3(0.0f, -0.5f * m_fDistance, 0.0f);
            if (pObject->GetTransformProperty(OxaTransform::eTranslationX) != nullptr)
                pObject->SetTranslation(vecAt);
            else
            {
                OxaMatrix4 matLocal;
                if (pObject->GetMatrix(matLocal) != nullptr)
                {
                    matLocal.Invert();
                    pObject->m_vecDrawAt = TransformPointByMatrix4(vecAt, matLocal);
                }
                else
                    pObject->m_vecDrawAt = vecAt;
            }
            TKind* pKind = pObject.get();
            m_view.AddObject(pKind);
            m_vecPlaced.push_back(pKind);
            m_vecOwned.push_back(std::move(pObject));
            return pKind;
        }
        // The drag a press on the trunk's pixel opens; then the mouse goes ten pixels right and five up, and back.
        void PressTrunk() { PickAt(2, m_nTrunkX, m_nTrunkY); }
        void DragBy(int nDx, int nDy)
        {
            m_sysApp.Hold(true, false, false);
            OxaMouseState state;
            state.GetRecord().vecPosition = OxaVec2(float(m_nTrunkX + nDx), float(m_nTrunkY + nDy));
            state.GetRecord().nButton = SMouseState::eButtonLeft;
            bool bRebase = false;
            m_view.MouseMove(state, bRebase, float(nDx), float(nDy), 1.0f);
            m_sysApp.Hold(false, false, false);
            m_view.MouseUp(state);
        }
        // Whether the ray through a window pixel of the view meets the mesh the caster was started on.
        bool RayHits(CRayCast& caster, int nX, int nY) const
        {
            const SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];
            const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth,
                                         view.m_nViewportHeight};
            GLdouble adNear[3] = {};
            GLdouble adFar[3] = {};
            gluUnProject(nX, nY, 0.0, view.m_adModelView, view.m_adProjection, anViewport, &adNear[0], &adNear[1],
                         &adNear[2]);
            gluUnProject(nX, nY, 1.0, view.m_adModelView, view.m_adProjection, anViewport, &adFar[0], &adFar[1],
                         &adFar[2]);
            const OxaVec3 vecNear{float(adNear[0]), float(adNear[1]), float(adNear[2])};
            OxaVec3 vecDirection = OxaVec3(float(adFar[0]), float(adFar[1]), float(adFar[2])) - vecNear;
            vecDirection = vecDirection * (1.0f / vecDirection.Length());
            SRayCastHit hit;
            SSkinVertex vertex;
            return caster.CastRay(vecNear, vecDirection, hit, vertex, nullptr);
        }
        void ClickAt(int nX, int nY) { PickAt(1, nX, nY); }
        void ClickTrunk() { ClickAt(m_nTrunkX, m_nTrunkY); }
        void SetEditMode(int nMode)
        {
            m_view.m_nodeManipulator.m_eEditMode = nMode;
            m_sysApp.SetEditMode(nMode, 0.0f);
        }

        CPickingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        std::optional<CSampleTreeKit> m_pKit;
        CRecordingProjection* m_pProjection = nullptr;
        CNode* m_pTrunkNode = nullptr;
        OxaBox m_box;
        float m_fDistance = 1.0f;
        OxaVec3 m_vecTrunkPoint;
        int m_nTrunkX = 0;
        int m_nTrunkY = 0;
        std::vector<std::unique_ptr<CPickQuad>> m_quads;
        std::vector<CPickQuad*> m_vecQuads;
        std::vector<OxaDisplayObject*> m_vecPlaced;
        std::vector<std::unique_ptr<OxaDisplayObject>> m_vecOwned;
};
} // namespace

TEST_F(DisplaySystemPickingGl, AClickOnEmptySpaceDeselectsEverythingAndLeavesNoPoint)
{
    CPickQuad* pQuad = AddQuad("aside", -1.0f, 0.2f, OxaVec3(0.0f, 0.0f, -100.0f));
    pQuad->SetSelected(true);
    m_pKit->Trunk()->SetSelected(true);
    m_view.m_pPickedObject = pQuad;
    m_view.m_pEditNode = m_pTrunkNode;
    m_view.m_bPointUnderMouseValid = true;
    ClickAt(2, c_nPickViewSize - 3);
    EXPECT_FALSE(pQuad->IsSelected());
    EXPECT_FALSE(m_pKit->Trunk()->IsSelected());
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    EXPECT_EQ(m_view.m_pEditNode, nullptr);
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);
    EXPECT_FALSE(m_view.m_bPointUnderMouseValid);
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    const SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];
    EXPECT_FALSE(view.m_bPicking || view.m_bDragPicking || view.m_bPlacementPicking);
}

TEST_F(DisplaySystemPickingGl, GeneratorEditClicksSelectTheGeneratorByModifier)
{
    SetEditMode(CNodeManipulator::c_nGeneratorEdit);
    CGenerator* pTrunk = m_pKit->Trunk();
    ClickTrunk();
    EXPECT_EQ(m_view.m_pPickedObject, pTrunk);
    EXPECT_TRUE(pTrunk->IsSelected());
    EXPECT_EQ(m_view.m_pPendingMenuObject, pTrunk) << "a plain click offers the generator's menu";
    EXPECT_EQ(m_view.m_pEditNode, m_pTrunkNode);
    ASSERT_TRUE(m_view.m_bPointUnderMouseValid);
    // The point under the mouse lies on the trunk's near side, the trunk's radius or so in front of its spine.
    EXPECT_NEAR(m_view.m_vecPointUnderMouse.x, m_vecTrunkPoint.x, 0.5f);
    EXPECT_NEAR(m_view.m_vecPointUnderMouse.z, m_vecTrunkPoint.z, 0.5f);
    EXPECT_LT(m_view.m_vecPointUnderMouse.y, m_vecTrunkPoint.y);

    // Shift selects without offering the menu.
    m_view.m_pPendingMenuObject = nullptr;
    pTrunk->SetSelected(false);
    m_sysApp.m_bShift = true;
    ClickTrunk();
    EXPECT_TRUE(pTrunk->IsSelected());
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);
    m_sysApp.m_bShift = false;

    // Alt toggles: off (nothing picked, no node), then on again.
    m_sysApp.m_bAlt = true;
    ClickTrunk();
    EXPECT_FALSE(pTrunk->IsSelected());
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    EXPECT_EQ(m_view.m_pEditNode, nullptr);
    ClickTrunk();
    EXPECT_TRUE(pTrunk->IsSelected());
    EXPECT_EQ(m_view.m_pPickedObject, pTrunk);
    m_sysApp.m_bAlt = false;
}

TEST_F(DisplaySystemPickingGl, ANodeEditClickMakesTheTrunkNodeTheNodeUnderEdit)
{
    SetEditMode(CNodeManipulator::c_nNodeEdit);
    ClickTrunk();
    EXPECT_EQ(m_view.m_pEditNode, m_pTrunkNode);
    EXPECT_EQ(m_view.m_pPickedObject, m_pTrunkNode);
    EXPECT_TRUE(m_pTrunkNode->IsSelected());
    EXPECT_EQ(m_owner.GetModel().m_pEditNode, m_pTrunkNode) << "the frame did not hand the node to the model";
    // A click on the sky ends the node editing.
    ClickAt(2, c_nPickViewSize - 3);
    EXPECT_EQ(m_view.m_pEditNode, nullptr);
    EXPECT_FALSE(m_pTrunkNode->IsSelected());
    EXPECT_EQ(m_owner.GetModel().m_pEditNode, nullptr);
}

TEST_F(DisplaySystemPickingGl, APlacementPickSelectsNothingAndLooksOnlyAtBranchMeshes)
{
    struct SWaiting : CGrovanithBaseObject
    {
            void OnNodePicked(OxaDisplayObject* pObject) override { m_vecNodes.push_back(pObject); }
            std::vector<OxaDisplayObject*> m_vecNodes;
    } waiting;
    SetEditMode(CNodeManipulator::c_nGeneratorEdit);
    m_view.m_nPlacingMode = 1;
    m_view.m_pPlacingObject = &waiting;
    // The trunk is a branch, not a branch mesh: the waiting object is told that nothing was hit.
    ClickTrunk();
    EXPECT_EQ(waiting.m_vecNodes, (std::vector<OxaDisplayObject*>{nullptr}));
    EXPECT_FALSE(m_pKit->Trunk()->IsSelected()) << "a placement pick also selected";
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);
    EXPECT_EQ(m_view.m_nPlacingMode, 0);
}

TEST_F(DisplaySystemPickingGl, AQuadBehindTheTreeIsNeverPickedAndOneInFrontWins)
{
    SetEditMode(CNodeManipulator::c_nNodeEdit);
    CPickQuad* pBehind = AddQuad("behind", 0.5f * m_fDistance, 2.0f);
    ClickTrunk();
    EXPECT_EQ(m_view.m_pPickedObject, m_pTrunkNode);
    EXPECT_FALSE(pBehind->IsSelected());

    CPickQuad* pFront = AddQuad("front", -0.5f * m_fDistance, 0.3f);
    ClickTrunk();
    EXPECT_EQ(m_view.m_pPickedObject, pFront);
    EXPECT_TRUE(pFront->IsSelected());
    EXPECT_FALSE(pBehind->IsSelected());
    EXPECT_EQ(m_view.m_pEditNode, nullptr) << "an object in front of the tree still edited its node";
    EXPECT_EQ(m_view.m_pPendingMenuObject, pFront);
}

TEST_F(DisplaySystemPickingGl, AForceMadeWhereADeletedOneStoodIsClickedAndDraggedThere)
{
    // As a user does it: click a force, delete it, make another at the same place, click and drag that one.
    CTreeModel& model = m_owner.GetModel();
    CForgettingView window(m_view);
    m_sysApp.SetActiveDisplaySystem(&window);
    // The window stops being active when the test ends, however it ends.
    struct SActiveWindow
    {
            CPickingSysApp& m_app;
            ~SActiveWindow() { m_app.SetActiveDisplaySystem(nullptr); }
    } active{m_sysApp};
    const OxaVec3 vecAt = m_vecTrunkPoint + OxaVec3(0.0f, -0.5f * m_fDistance, 0.0f);
    const auto makeForce = [&] {
        auto* pForce = new CDrawnAsSquare<CForceObject>(&model);
        model.m_vecForces.push_back(pForce);
        pForce->SetTranslation(vecAt);
        m_view.AddObject(pForce);
        return pForce;
    };
    const auto mouse = [&](bool bPress) {
        OxaMouseState state;
        state.GetRecord().vecPosition = OxaVec2(float(m_nTrunkX), float(m_nTrunkY));
        state.GetRecord().nButton = SMouseState::eButtonLeft;
        m_pProjection->SetMousePosition(m_nTrunkX, m_nTrunkY);
        m_sysApp.Hold(bPress, false, false);
        if (bPress)
            m_view.MouseDown(state);
        else
            m_view.MouseUp(state);
        m_view.Draw();
    };
    CForceObject* pFirst = makeForce();
    mouse(true);
    mouse(false);
    ASSERT_EQ(m_view.m_pPickedObject, pFirst) << (m_view.m_pPickedObject ? m_view.m_pPickedObject->GetClassName() : "");
    ASSERT_TRUE(pFirst->IsSelected());
    ASSERT_TRUE(model.DeleteObjects({pFirst}, true));

    CForceObject* pSecond = makeForce();
    m_view.Draw();
    mouse(true);
    mouse(false);
    EXPECT_EQ(m_view.m_pPickedObject, pSecond);
    EXPECT_TRUE(pSecond->IsSelected());
    mouse(true);
    EXPECT_EQ(m_view.m_pPickedObject, pSecond);
    ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
    EXPECT_EQ(m_view.m_planeDrag.m_vecEntries.front().m_pObject, pSecond);
    mouse(false);
    ASSERT_TRUE(model.DeleteObjects({pSecond}, true));
}

TEST_F(DisplaySystemPickingGl, BelowAHiddenObjectChildrenArePickedUnlessItIsAlsoExcluded)
{
    // A hidden parent at the trunk point (nothing of it drawn) with a child square in front of the tree.
    CPickQuad* pParent = AddQuad("parent", 0.0f, 0.3f);
    pParent->SetHidden(true);
    CPickQuad child("child", OxaVec3(0.0f, -0.5f * m_fDistance, 0.0f), 0.3f);
    pParent->AddChild(&child);
    for (const bool bExcluded : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "excluded " << bExcluded);
        pParent->m_bExcluded = bExcluded;
        ClickTrunk();
        EXPECT_EQ(m_view.m_pPickedObject == &child, !bExcluded);
        EXPECT_NE(m_view.m_pPickedObject, pParent);
    }
    pParent->DropChildEntry(&child);
}

TEST_F(DisplaySystemPickingGl, ADropOverTheSkyHighlightsNothingAndLeavesNoPoint)
{
    CTreeModel& model = m_owner.GetModel();
    model.SetHoverObject(m_pTrunkNode);
    m_view.m_bPointUnderMouseValid = false;
    PickAt(5, 2, c_nPickViewSize - 3);
    EXPECT_EQ(model.m_pHoverObject, nullptr);
    EXPECT_FALSE(m_view.m_bPointUnderMouseValid) << "the sky gave a point to drop at";
    // Over the trunk the node under it is highlighted at its surface.
    SetEditMode(CNodeManipulator::c_nNodeEdit);
    PickAt(5, m_nTrunkX, m_nTrunkY);
    EXPECT_EQ(model.m_pHoverObject, m_pTrunkNode);
    ASSERT_TRUE(m_view.m_bPointUnderMouseValid);
    EXPECT_LT(m_view.m_vecPointUnderMouse.y, m_vecTrunkPoint.y);
    model.SetHoverObject(nullptr);
}

TEST_F(DisplaySystemPickingGl, HoverAndFocusPicksGiveThePointOnTheTrunkAndNoneOnTheSky)
{
    // The focus pick (6) asks the model for no node: its generator alone is a hit. The hovers (4, 7) highlight
    // the node under the mouse.
    CTreeModel& model = m_owner.GetModel();
    for (const int nRequest : {4, 6, 7})
    {
        SCOPED_TRACE(testing::Message() << "request " << nRequest);
        model.SetHoverObject(nullptr);
        m_view.m_bPointUnderMouseValid = false;
        PickAt(nRequest, m_nTrunkX, m_nTrunkY);
        ASSERT_TRUE(m_view.m_bPointUnderMouseValid);
        EXPECT_NEAR(m_view.m_vecPointUnderMouse.x, m_vecTrunkPoint.x, 0.5f);
        EXPECT_LT(m_view.m_vecPointUnderMouse.y, m_vecTrunkPoint.y);
        EXPECT_EQ(model.m_pHoverObject, nRequest == 6 ? nullptr : m_pTrunkNode);
        PickAt(nRequest, 2, c_nPickViewSize - 3);
        EXPECT_FALSE(m_view.m_bPointUnderMouseValid);
    }
    model.SetHoverObject(nullptr);
}

TEST_F(DisplaySystemPickingGl, AClickOnTheLightOrTheFanShowsTheRotationRingsAndNoPoint)
{
    m_view.m_bShowLight = true;
    OxaLight* pLight = PlaceInFront<OxaLight>();
    auto* pFan = static_cast<CDrawnAsSquare<CFan>*>(PlaceInFront<CFan>(&m_owner.GetModel()));
    pFan->m_vecDrawAt = pFan->m_vecDrawAt + OxaVec3(2.0f, 0.0f, 0.0f);
    int nFanX = 0;
    int nFanY = 0;
    ASSERT_TRUE(Project(m_vecTrunkPoint + OxaVec3(2.0f, 0.0f, 0.0f), nFanX, nFanY));
    const std::pair<OxaDisplayObject*, std::pair<int, int>> aCases[] = {{pLight, {m_nTrunkX, m_nTrunkY}},
                                                                        {pFan, {nFanX, nFanY}}};
    for (const auto& [pObject, pixel] : aCases)
    {
        SCOPED_TRACE(pObject->GetClassName());
        m_view.m_transformManipulator.m_uiGizmoMode = 7;
        m_view.m_transformManipulator.m_bModeChanged = false;
        m_view.m_bPointUnderMouseValid = true;
        ClickAt(pixel.first, pixel.second);
        EXPECT_EQ(m_view.m_pPickedObject, pObject);
        EXPECT_TRUE(pObject->IsSelected());
        EXPECT_EQ(m_view.m_transformManipulator.m_uiGizmoMode, 56u);
        EXPECT_TRUE(m_view.m_transformManipulator.m_bModeChanged);
        EXPECT_FALSE(m_view.m_bPointUnderMouseValid) << "a turned-only object offered a point to move to";
    }
    // A fan shown only while the wind blows (here it does not), or never, cannot be picked.
    for (int nVisibility : {1, 2})
    {
        m_sysApp.m_nFanVisibility = nVisibility;
        ClickAt(nFanX, nFanY);
        EXPECT_NE(m_view.m_pPickedObject, pFan) << "fan visibility " << nVisibility;
    }
    m_sysApp.m_nFanVisibility = 0;
    // A light the view does not show cannot be picked.
    m_view.m_bShowLight = false;
    ClickTrunk();
    EXPECT_NE(m_view.m_pPickedObject, pLight);
}

TEST_F(DisplaySystemPickingGl, WithTHeldAClickPutsTheGizmosTargetsOnTheSurfaceAndSelectsNothing)
{
    SetEditMode(CNodeManipulator::c_nNodeEdit);
    m_view.m_transformManipulator.m_uiGizmoMode = 7;
    CPickQuad* pQuad = AddQuad("placed", -1.0f, 0.2f, OxaVec3(0.0f, 0.0f, -100.0f));
    const OxaVec3 vecAside = pQuad->GetTranslation();
    pQuad->SetSelected(true);
    m_view.RefreshManipulator();
    ASSERT_EQ(m_view.m_transformManipulator.m_vecTargets.size(), 1u);
    m_sysApp.m_nKeyHeld = 'T';
    m_sysApp.Clear();

    // On the trunk: the quad goes to the point under the mouse, on the trunk's near side; nothing is deselected
    // or selected.
    ClickTrunk();
    ASSERT_TRUE(m_view.m_bPointUnderMouseValid);
    const OxaVec3 vecPlaced = pQuad->GetTranslation();
    EXPECT_LT((vecPlaced - m_view.m_vecPointUnderMouse).Length(), 1e-4f);
    EXPECT_NEAR(vecPlaced.x, m_vecTrunkPoint.x, 0.5f);
    EXPECT_NEAR(vecPlaced.z, m_vecTrunkPoint.z, 0.5f);
    EXPECT_LT(vecPlaced.y, m_vecTrunkPoint.y);
    EXPECT_TRUE(pQuad->IsSelected());
    EXPECT_FALSE(m_pTrunkNode->IsSelected());
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 0);
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);

    // On the sky there is no surface: nothing moves.
    pQuad->SetTranslation(vecAside);
    ClickAt(2, c_nPickViewSize - 3);
    EXPECT_EQ(pQuad->GetTranslation(), vecAside);
    // Onto a selected node nothing is placed either.
    m_pTrunkNode->SetSelected(true);
    ClickTrunk();
    EXPECT_EQ(pQuad->GetTranslation(), vecAside);
    m_pTrunkNode->SetSelected(false);
    m_sysApp.m_nKeyHeld = 0;
}

TEST_F(DisplaySystemPickingGl, AVertexClickTriesTheNineProbesInOrder)
{
    CTreeModel& model = m_owner.GetModel();
    model.m_pEditNode = m_pTrunkNode;
    m_pTrunkNode->EnsureEditData();
    CVertexEditor* pEditor = m_pTrunkNode->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_NE(pEditor->m_pSkin, nullptr);
    ASSERT_FALSE(pEditor->m_vecStates.empty());
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    const auto selectedCount = [pEditor] {
        return std::count_if(pEditor->m_vecStates.begin(), pEditor->m_vecStates.end(),
                             [](const SVertexState& state) { return state.bSelected; });
    };
    const auto clearSelection = [pEditor] {
        for (SVertexState& state : pEditor->m_vecStates)
            state.bSelected = false;
    };

    // Space places one surface point where the first probe meets the trunk, even though all nine meet it.
    m_sysApp.m_bSpace = true;
    const size_t nPoints = pEditor->m_vecFeaturePoints.size();
    pEditor->m_bEdited = false;
    ClickTrunk();
    EXPECT_EQ(pEditor->m_vecFeaturePoints.size(), nPoints + 1);
    EXPECT_TRUE(pEditor->m_bEdited) << "the placed surface point would not be kept";
    m_sysApp.m_bSpace = false;

    // Seen steeply from above and far away the trunk is a blob under four pixels across: only one probe meets it.
    OxaBox boxMesh;
    for (const SVertexState& state : pEditor->m_vecStates)
        boxMesh.ExpandToInclude(state.vecPosition);
    const OxaVec3 vecCentre = (boxMesh.m_vecMin + boxMesh.m_vecMax) * 0.5f;
    const OxaVec3 vecDown = OxaVec3(0.0f, 0.3f, -1.0f) * (1.0f / std::sqrt(1.09f));
    const OxaVec3 vecUp = OxaVec3(0.0f, 1.0f, 0.3f) * (1.0f / std::sqrt(1.09f));
    const float fSize = 4.0f * (boxMesh.m_vecMax - boxMesh.m_vecMin).Length();
    m_pProjection->SetOrthographicView(vecCentre, vecDown, vecUp, fSize, m_fDistance);
    m_view.Draw();
    float fPixels = 0.0f;
    int nFirstX = 0;
    int nFirstY = 0;
    ASSERT_TRUE(Project(pEditor->m_vecStates.front().vecPosition, nFirstX, nFirstY));
    for (const SVertexState& state : pEditor->m_vecStates)
    {
        int nX = 0;
        int nY = 0;
        ASSERT_TRUE(Project(state.vecPosition, nX, nY));
        fPixels = std::max({fPixels, float(std::abs(nX - nFirstX)), float(std::abs(nY - nFirstY))});
    }
    m_pProjection->SetOrthographicView(vecCentre, vecDown, vecUp, fSize * std::max(fPixels, 1.0f) / 2.5f, m_fDistance);
    m_view.Draw();
    int nCentreX = 0;
    int nCentreY = 0;
    ASSERT_TRUE(Project(vecCentre, nCentreX, nCentreY));
    CRayCast caster;
    caster.Start(pEditor->m_pSkin, 0);
    std::optional<std::pair<int, int>> target;
    for (int dy = -1; dy <= 1 && !target; ++dy)
        for (int dx = -1; dx <= 1 && !target; ++dx)
            if (RayHits(caster, nCentreX + dx, nCentreY + dy))
                target = std::make_pair(nCentreX + dx, nCentreY + dy);
    const int aanProbes[9][2] = {{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}, {8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    bool bOneProbeAtATime = target.has_value();
    for (const auto& anMissed : aanProbes)
        for (const auto& anOther : aanProbes)
            if (&anOther != &anMissed && target &&
                RayHits(caster, target->first - anMissed[0] + anOther[0], target->second - anMissed[1] + anOther[1]))
                bOneProbeAtATime = false;
    caster.End();
    ASSERT_TRUE(bOneProbeAtATime) << "the fixture's trunk is not the small blob the probes need";

    for (const auto& anProbe : aanProbes)
    {
        SCOPED_TRACE(testing::Message() << "probe " << anProbe[0] << ", " << anProbe[1]);
        clearSelection();
        ClickAt(target->first - anProbe[0], target->second - anProbe[1]);
        EXPECT_EQ(selectedCount(), 1);
        EXPECT_EQ(m_view.m_pEditNode, m_pTrunkNode);
    }
    // Ctrl adds the vertex to those selected; without it the click starts a new selection.
    clearSelection();
    ClickAt(target->first, target->second);
    const auto itHit = std::find_if(pEditor->m_vecStates.begin(), pEditor->m_vecStates.end(),
                                    [](const SVertexState& state) { return state.bSelected; });
    ASSERT_NE(itHit, pEditor->m_vecStates.end());
    const size_t nOther = itHit == pEditor->m_vecStates.begin() ? 1 : 0;
    for (const bool bControl : {true, false})
    {
        clearSelection();
        pEditor->m_vecStates[nOther].bSelected = true;
        m_sysApp.m_bControl = bControl;
        ClickAt(target->first, target->second);
        EXPECT_EQ(selectedCount(), bControl ? 2 : 1) << "Ctrl " << bControl;
    }
    m_sysApp.m_bControl = false;
    // Twelve pixels away no probe meets it, and the click selects no vertex.
    clearSelection();
    ClickAt(target->first + 12, target->second);
    EXPECT_EQ(selectedCount(), 0);
    model.m_pEditNode = nullptr;
}

TEST_F(DisplaySystemPickingGl, WhereTwoProbesMeetTheMeshTheEarlierProbeSelects)
{
    CTreeModel& model = m_owner.GetModel();
    model.m_pEditNode = m_pTrunkNode;
    m_pTrunkNode->EnsureEditData();
    CVertexEditor* pEditor = m_pTrunkNode->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_NE(pEditor->m_pSkin, nullptr);
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    const auto selectionAt = [&](int nX, int nY) {
        for (SVertexState& state : pEditor->m_vecStates)
            state.bSelected = false;
        ClickAt(nX, nY);
        std::vector<size_t> vecSelected;
        for (size_t i = 0; i < pEditor->m_vecStates.size(); ++i)
            if (pEditor->m_vecStates[i].bSelected)
                vecSelected.push_back(i);
        return vecSelected;
    };
    const int aanProbes[9][2] = {{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}, {8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    // Seen from three times as far, the trunk's triangles are smaller than the probes' spacing.
    m_pProjection->SetOrthographicView(m_vecTrunkPoint, OxaVec3(0, 1, 0), OxaVec3(0, 0, 1), 30.0f, m_fDistance);
    m_view.Draw();
    ASSERT_TRUE(Project(m_vecTrunkPoint, m_nTrunkX, m_nTrunkY));

    // Pixels beside the trunk's outline that the mouse's own ray misses and at least two probes meet, with the
    // probes that meet it in their order.
    std::vector<std::pair<std::pair<int, int>, std::vector<int>>> vecCandidates;
    CRayCast caster;
    caster.Start(pEditor->m_pSkin, 0);
    for (int dy = -12; dy <= 12 && vecCandidates.size() < 16; dy += 3)
        for (int dx = -20; dx <= 20 && vecCandidates.size() < 16; ++dx)
        {
            const int nX = m_nTrunkX + dx;
            const int nY = m_nTrunkY + dy;
            if (RayHits(caster, nX, nY))
                continue;
            std::vector<int> vecHits;
            for (int k = 1; k < 9; ++k)
                if (RayHits(caster, nX + aanProbes[k][0], nY + aanProbes[k][1]))
                    vecHits.push_back(k);
            if (vecHits.size() >= 2)
                vecCandidates.push_back({{nX, nY}, vecHits});
        }
    caster.End();
    ASSERT_FALSE(vecCandidates.empty()) << "no pixel beside the trunk is met by two probes";

    // What each probe alone selects is what a click on its own pixel selects; where the two first probes that
    // meet the mesh select different vertices, the click between them takes the earlier probe's.
    bool bShown = false;
    for (const auto& [pixel, vecHits] : vecCandidates)
    {
        const auto [nX, nY] = pixel;
        const std::vector<size_t> vecFirst = selectionAt(nX + aanProbes[vecHits[0]][0], nY + aanProbes[vecHits[0]][1]);
        const std::vector<size_t> vecSecond = selectionAt(nX + aanProbes[vecHits[1]][0], nY + aanProbes[vecHits[1]][1]);
        if (vecFirst.empty() || vecSecond.empty() || vecFirst == vecSecond)
            continue;
        SCOPED_TRACE(testing::Message() << "pixel " << nX << ", " << nY << ": probes " << vecHits[0] << " and "
                                        << vecHits[1]);
        EXPECT_EQ(selectionAt(nX, nY), vecFirst);
        bShown = true;
        break;
    }
    EXPECT_TRUE(bShown) << "no two probes beside the trunk select different vertices";
    model.m_pEditNode = nullptr;
}

struct SScreenDragCase
{
        const char* m_szName;
        bool m_bForce;
        int m_nType;
        bool m_bSelected;
        bool m_bDragged;
};

class DisplaySystemScreenDragGl : public DisplaySystemPickingGl, public testing::WithParamInterface<SScreenDragCase>
{
};

TEST_P(DisplaySystemScreenDragGl, OnlySelectedForcesOfAMovingKindAndSelectedCollisionObjectsAreDragged)
{
    const SScreenDragCase& test = GetParam();
    CTreeModel& model = m_owner.GetModel();
    OxaDisplayObject* pObject = nullptr;
    if (test.m_bForce)
    {
        CForceObject* pForce = PlaceInFront<CForceObject>(&model);
        pForce->m_pType->SetInt(test.m_nType);
        pObject = pForce;
    }
    else
        pObject = PlaceInFront<CCollisionObject>(&model);
    pObject->SetSelected(test.m_bSelected);
    const OxaVec3 vecStart = pObject->GetTranslation();
    m_sysApp.Clear();
    PressTrunk();
    EXPECT_EQ(m_view.m_pPickedObject, pObject);
    EXPECT_EQ(m_view.m_planeDrag.m_bActive, test.m_bDragged);
    const auto vecSteps = m_sysApp.GetUndoSteps();
    if (test.m_bDragged)
    {
        ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
        EXPECT_EQ(m_view.m_planeDrag.m_vecEntries.front().m_pObject, pObject);
        ASSERT_EQ(vecSteps.size(), 1u);
        EXPECT_EQ(vecSteps.front().m_pObject, dynamic_cast<OxaSandboxIcon*>(pObject));
        EXPECT_EQ(vecSteps.front().m_strDescription, "screen space translation");
    }
    else
    {
        EXPECT_TRUE(m_view.m_planeDrag.m_vecEntries.empty());
        EXPECT_TRUE(vecSteps.empty());
    }
    DragBy(10, 5);
    const OxaVec3 vecMoved = pObject->GetTranslation();
    if (test.m_bDragged)
    {
        // Along the view plane: right and up, never towards the viewer.
        EXPECT_GT(vecMoved.x, vecStart.x);
        EXPECT_GT(vecMoved.z, vecStart.z);
        EXPECT_NEAR(vecMoved.y, vecStart.y, 1e-3f);
    }
    else
        EXPECT_EQ(vecMoved, vecStart);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DisplaySystemScreenDragGl,
    testing::Values(SScreenDragCase{"SelectedMagnet", true, CForceObject::eForceMagnet, true, true},
                    SScreenDragCase{"SelectedGeometryForce", true, CForceObject::eForceGeometry, true, false},
                    SScreenDragCase{"UnselectedMagnet", true, CForceObject::eForceMagnet, false, false},
                    SScreenDragCase{"SelectedCollisionObject", false, 0, true, true},
                    SScreenDragCase{"UnselectedCollisionObject", false, 0, false, false}),
    [](const testing::TestParamInfo<SScreenDragCase>& info) { return info.param.m_szName; });

TEST_F(DisplaySystemPickingGl, APressDragsTheModelsOtherSelectedForcesWithThePickedOne)
{
    CTreeModel& model = m_owner.GetModel();
    CForceObject* pPicked = PlaceInFront<CForceObject>(&model);
    CForceObject other(&model);
    CForceObject unselected(&model);
    model.m_vecForces = {&unselected, pPicked, &other};
    pPicked->SetSelected(true);
    other.SetSelected(true);
    m_sysApp.Clear();
    PressTrunk();
    std::vector<OxaDisplayObject*> vecDragged;
    for (const SPlaneDragEntry& entry : m_view.m_planeDrag.m_vecEntries)
        vecDragged.push_back(entry.m_pObject);
    EXPECT_EQ(vecDragged, (std::vector<OxaDisplayObject*>{pPicked, &other}));
    EXPECT_EQ(m_sysApp.GetUndoSteps().size(), 2u);
    model.m_vecForces.clear();
}

TEST_F(DisplaySystemPickingGl, TheVertexToolFollowsTheLevelOfDetailOnShow)
{
    CTreeModel& model = m_owner.GetModel();
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    m_view.m_nodeManipulator.m_nVertexEditLod = 0;
    model.m_nCurrentLod = 2;
    m_view.RefreshManipulator();
    EXPECT_EQ(m_view.m_nodeManipulator.m_nVertexEditLod, 2);
    // Another tool leaves the index alone.
    m_view.m_nodeManipulator.m_eFreehandTool = 0;
    model.m_nCurrentLod = 1;
    m_view.RefreshManipulator();
    EXPECT_EQ(m_view.m_nodeManipulator.m_nVertexEditLod, 2);
    model.m_nCurrentLod = 0;
}

TEST_F(DisplaySystemPickingGl, WithSelectedVerticesTheGizmoMovesTheVertexMoverAlone)
{
    CTreeModel& model = m_owner.GetModel();
    model.m_pEditNode = m_pTrunkNode;
    m_pTrunkNode->EnsureEditData();
    CVertexEditor* pEditor = m_pTrunkNode->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_FALSE(pEditor->m_vecStates.empty());
    CEditHelper helper;
    m_view.m_nodeManipulator.m_pEditHelper = &helper;
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    m_view.m_transformManipulator.m_uiGizmoMode = 7; // the three move handles
    CPickQuad* pQuad = AddQuad("selected", -1.0f, 0.2f, OxaVec3(0.0f, 0.0f, -100.0f));
    pQuad->SetSelected(true);
    const auto targets = [this] {
        std::vector<OxaDisplayObject*> vecTargets;
        for (const SManipulatorTarget& target : m_view.m_transformManipulator.m_vecTargets)
            vecTargets.push_back(target.m_pObject);
        return vecTargets;
    };

    // No vertex selected: the gizmo takes the selected objects.
    pEditor->m_nSelectedCount = 0;
    m_view.RefreshManipulator();
    EXPECT_EQ(targets(), (std::vector<OxaDisplayObject*>{pQuad}));

    // Selected vertices: the mover, placed at them, alone, whatever else is selected.
    pEditor->m_vecStates.front().bSelected = true;
    pEditor->m_nSelectedCount = 1;
    m_view.RefreshManipulator();
    EXPECT_EQ(helper.GetVertexEditor(), pEditor);
    EXPECT_EQ(targets(), (std::vector<OxaDisplayObject*>{&helper}));

    // Without a mover the targets stay as they were, though the objects' selection changed.
    m_view.m_nodeManipulator.m_pEditHelper = nullptr;
    pQuad->SetSelected(false);
    m_view.RefreshManipulator();
    EXPECT_EQ(targets(), (std::vector<OxaDisplayObject*>{&helper}));

    pEditor->m_vecStates.front().bSelected = false;
    pEditor->m_nSelectedCount = 0;
    m_view.m_transformManipulator.m_vecTargets.clear();
    model.m_pEditNode = nullptr;
}

TEST_F(DisplaySystemPickingGl, TheVertexToolWithoutANodeUnderEditLeavesTheMoverAlone)
{
    // The mover still refers to the editor of a node no longer edited: the refresh neither uses nor moves it.
    m_pTrunkNode->EnsureEditData();
    CVertexEditor* pEditor = m_pTrunkNode->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    pEditor->m_vecStates.front().bSelected = true;
    pEditor->m_nSelectedCount = 1;
    CEditHelper helper;
    helper.SetVertexEditor(pEditor);
    const OxaVec3 vecHelper = helper.GetTranslation();
    m_view.m_nodeManipulator.m_pEditHelper = &helper;
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    m_owner.GetModel().m_pEditNode = nullptr;
    m_view.RefreshManipulator();
    EXPECT_EQ(helper.GetVertexEditor(), pEditor);
    EXPECT_EQ(helper.GetTranslation(), vecHelper);
    for (const SManipulatorTarget& target : m_view.m_transformManipulator.m_vecTargets)
        EXPECT_NE(target.m_pObject, &helper);
    m_view.m_nodeManipulator.m_pEditHelper = nullptr;
    helper.SetVertexEditor(nullptr);
}

TEST_F(DisplaySystemPickingGl, AScreenDraggedPointOnTheCurveTakesItsTangentHandlesAlong)
{
    auto* pBefore = new CControlPoint();
    auto* pAfter = new CControlPoint();
    m_vecOwned.emplace_back(pBefore);
    m_vecOwned.emplace_back(pAfter);
    CControlPoint* pAnchor = PlaceInFront<CControlPoint>();
    pBefore->SetRole(CControlPoint::eRoleHandleBefore);
    pBefore->SetIndex(2);
    pAnchor->SetIndex(3);
    pAfter->SetRole(CControlPoint::eRoleHandleAfter);
    pAfter->SetIndex(4);
    pAnchor->SetPointNeighbours(pBefore, pAfter);
    pBefore->SetTranslation(pAnchor->GetTranslation() + OxaVec3(-1.0f, 0.0f, 0.0f));
    pAfter->SetTranslation(pAnchor->GetTranslation() + OxaVec3(1.0f, 0.0f, 0.0f));
    pAnchor->SetSelected(true);
    const OxaVec3 avecStart[3] = {pBefore->GetTranslation(), pAnchor->GetTranslation(), pAfter->GetTranslation()};

    PressTrunk();
    ASSERT_TRUE(m_view.m_planeDrag.m_bActive);
    std::vector<OxaDisplayObject*> vecDragged;
    for (const SPlaneDragEntry& entry : m_view.m_planeDrag.m_vecEntries)
        vecDragged.push_back(entry.m_pObject);
    EXPECT_EQ(vecDragged, (std::vector<OxaDisplayObject*>{pBefore, pAfter, pAnchor}));
    DragBy(10, 5);
    const OxaVec3 vecShift = pAnchor->GetTranslation() - avecStart[1];
    EXPECT_GT(vecShift.Length(), 0.01f);
    EXPECT_LT((pBefore->GetTranslation() - avecStart[0] - vecShift).Length(), 1e-4f);
    EXPECT_LT((pAfter->GetTranslation() - avecStart[2] - vecShift).Length(), 1e-4f);

    // The first point of a spine whose start may not move is left where it is.
    pAnchor->SetTranslation(avecStart[1]);
    pAnchor->SetIndex(0);
    PressTrunk();
    EXPECT_EQ(m_view.m_pPickedObject, pAnchor);
    EXPECT_TRUE(m_view.m_planeDrag.m_vecEntries.empty());
    pAnchor->SetSelected(false);
}

TEST_F(DisplaySystemPickingGl, AScreenDraggedControlPointMarksItsNodesDrawnPointsEditedWithUndoForBoth)
{
    if (m_pTrunkNode->m_pHandDrawn == nullptr)
        m_pTrunkNode->m_pHandDrawn = new SHandDrawnData();
    m_pTrunkNode->m_pHandDrawn->bControlPointsEdited = 0;
    CControlPoint* pPoint = PlaceInFront<CControlPoint>();
    pPoint->SetRole(CControlPoint::eRoleHandleAfter);
    pPoint->SetIndex(2);
    pPoint->SetOwner(0, m_pTrunkNode);
    pPoint->SetSelected(true);
    m_sysApp.Clear();
    PressTrunk();
    ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
    EXPECT_EQ(m_view.m_planeDrag.m_vecEntries.front().m_pObject, pPoint);
    EXPECT_EQ(m_pTrunkNode->m_pHandDrawn->bControlPointsEdited, 1) << "the node would redraw its points over the drag";
    // A tangent handle's step is saved for its node and for the point itself, in that order.
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 2u);
    EXPECT_EQ(vecSteps[0].m_pObject, dynamic_cast<OxaSandboxIcon*>(m_pTrunkNode));
    EXPECT_EQ(vecSteps[1].m_pObject, dynamic_cast<OxaSandboxIcon*>(pPoint));
    for (const auto& step : vecSteps)
        EXPECT_EQ(step.m_strDescription, "screen space translation");
    OxaMouseState released;
    m_view.MouseUp(released);
    pPoint->SetOwner(0, nullptr);
    pPoint->SetSelected(false);
}

TEST_F(DisplaySystemPickingGl, AForceDeletedWhileItIsDraggedLeavesTheViewNoPointerToIt)
{
    CTreeModel& model = m_owner.GetModel();
    CForgettingView window(m_view);
    m_sysApp.SetActiveDisplaySystem(&window);
    auto* pForce = new CDrawnAsSquare<CForceObject>(&model);
    model.m_vecForces.push_back(pForce);
    pForce->SetTranslation(m_vecTrunkPoint + OxaVec3(0.0f, -0.5f * m_fDistance, 0.0f));
    m_view.AddObject(pForce);
    pForce->SetSelected(true);
    m_view.RefreshManipulator();
    PressTrunk();
    ASSERT_EQ(m_view.m_pPickedObject, pForce);
    ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
    m_view.m_pPendingMenuObject = pForce;
    m_view.m_pHoverObject = pForce;
    for (SViewportCamera* pCamera : m_view.m_apCameras)
        pCamera->m_pCursorObject = pForce;
    model.m_pHoverObject = pForce;

    ASSERT_TRUE(model.DeleteObjects({pForce}, true));
    const OxaDisplayObject* pGone = pForce;
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);
    EXPECT_EQ(m_view.m_pHoverObject, nullptr);
    EXPECT_EQ(g_sOverlayPick.m_pObject, nullptr);
    EXPECT_EQ(model.m_pHoverObject, nullptr);
    for (SViewportCamera* pCamera : m_view.m_apCameras)
        EXPECT_EQ(pCamera->m_pCursorObject, nullptr);
    EXPECT_FALSE(m_view.m_planeDrag.m_bActive);
    EXPECT_TRUE(m_view.m_planeDrag.m_vecEntries.empty());
    for (const SManipulatorTarget& target : m_view.m_transformManipulator.m_vecTargets)
        EXPECT_NE(target.m_pObject, pGone);
    EXPECT_TRUE(std::find(m_view.m_vecDisplayObjects.begin(), m_view.m_vecDisplayObjects.end(), pGone) ==
                m_view.m_vecDisplayObjects.end());
    // The rest of the drag and the release touch nothing of it.
    DragBy(10, 5);
    m_sysApp.SetActiveDisplaySystem(nullptr);
}

TEST_F(DisplaySystemPickingGl, APressOnAQuadOpensAPlaneDragThatMovesItAlongTheViewPlane)
{
    CPickQuad* pQuad = AddQuad("dragged", -0.5f * m_fDistance, 0.3f);
    const OxaVec3 vecStart = pQuad->GetTranslation();
    PickAt(2, m_nTrunkX, m_nTrunkY);
    EXPECT_TRUE(pQuad->m_bSawDragPicking) << "the drag pick did not say so to the objects it drew";
    EXPECT_FALSE(m_view.m_apCameras[m_view.m_nSingleViewport]->m_bDragPicking) << "the flag outlived the pass";
    ASSERT_TRUE(m_view.m_planeDrag.m_bActive);
    ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
    EXPECT_EQ(m_view.m_planeDrag.m_vecEntries.front().m_pObject, pQuad);
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps.front().m_strDescription, "screen space translation");
    // The plane faces the view: its normal runs along the view direction (right x up of the record).
    EXPECT_NEAR(std::fabs(m_view.m_planeDrag.m_afPlane[1]), 1.0f, 1e-5f);

    // Ten pixels to the right and five up move the quad in x and z only.
    m_sysApp.Hold(true, false, false);
    OxaMouseState state;
    state.GetRecord().vecPosition = OxaVec2(float(m_nTrunkX + 10), float(m_nTrunkY + 5));
    state.GetRecord().nButton = SMouseState::eButtonLeft;
    bool bRebase = false;
    m_view.MouseMove(state, bRebase, 10.0f, 5.0f, 1.0f);
    const OxaVec3 vecMoved = pQuad->GetTranslation();
    EXPECT_GT(vecMoved.x, vecStart.x);
    EXPECT_GT(vecMoved.z, vecStart.z);
    EXPECT_NEAR(vecMoved.y, vecStart.y, 1e-3f);
    EXPECT_NEAR((vecMoved.x - vecStart.x) / (vecMoved.z - vecStart.z), 2.0f, 0.05f);
    m_sysApp.Hold(false, false, false);
    m_view.MouseUp(state);
    EXPECT_FALSE(m_view.m_planeDrag.m_bActive);

    // A press on the sky drags nothing.
    PickAt(2, 2, c_nPickViewSize - 3);
    EXPECT_FALSE(m_view.m_planeDrag.m_bActive);
    EXPECT_TRUE(m_view.m_planeDrag.m_vecEntries.empty());
}

TEST_F(DisplaySystemPickingGl, ShiftWheelScalesTheSoftSelectionFalloffNeverBelowZero)
{
    CTreeModel& model = m_owner.GetModel();
    model.m_pEditNode = m_pTrunkNode;
    m_pTrunkNode->EnsureEditData();
    CVertexEditor* pEditor = m_pTrunkNode->GetVertexEditor(0, 0, true);
    ASSERT_NE(pEditor, nullptr);
    pEditor->m_fFalloffDistance = 1.0f;
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
    m_view.m_nodeManipulator.m_eFreehandTool = CNodeManipulator::c_nVertexEditTool;
    m_sysApp.m_bSpace = true;
    m_sysApp.m_bShift = true;
    OxaMouseState state;
    const auto wheel = [&](int nDelta) { return m_view.MouseWheel(state, static_cast<int16_t>(nDelta)); };
    EXPECT_TRUE(wheel(120));
    EXPECT_NEAR(pEditor->m_fFalloffDistance, 1.12f, 1e-6f);
    wheel(-1200);
    EXPECT_EQ(pEditor->m_fFalloffDistance, 0.0f);
    wheel(120);
    EXPECT_EQ(pEditor->m_fFalloffDistance, 0.0f);
    EXPECT_FALSE(m_view.m_bViewChanged) << "the falloff wheel also zoomed";
    model.m_pEditNode = nullptr;
}

TEST_F(DisplaySystemPickingGl, ThePickFramebufferIsReusedUntilTheSizeOrTheViewChanges)
{
    ClickAt(2, 2);
    QOpenGLFramebufferObject* pFirst = g_sPickFramebuffer.m_pFramebuffer;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(g_sPickFramebuffer.m_bValid);
    EXPECT_EQ(g_sPickFramebuffer.m_pOwner, &m_view);
    ClickAt(3, 3);
    EXPECT_EQ(g_sPickFramebuffer.m_pFramebuffer, pFirst) << "a second pick made a new framebuffer";

    // Another size: a framebuffer of the new size.
    m_view.Resize(c_nPickViewSize, c_nPickViewSize / 2);
    ClickAt(2, 2);
    ASSERT_NE(g_sPickFramebuffer.m_pFramebuffer, nullptr);
    EXPECT_EQ(g_sPickFramebuffer.m_pFramebuffer->height(), c_nPickViewSize / 2);
    m_view.Resize(c_nPickViewSize, c_nPickViewSize);

    // Any display system going away marks it stale; the next pick makes it again.
    {
        CViewTestOwner otherOwner;
        C3dDisplaySystem other(&otherOwner, &otherOwner.GetModel());
    }
    EXPECT_FALSE(g_sPickFramebuffer.m_bValid);
    ClickAt(2, 2);
    EXPECT_TRUE(g_sPickFramebuffer.m_bValid);
    EXPECT_EQ(g_sPickFramebuffer.m_pOwner, &m_view);

    // A window without pixels cannot have one: the request ends with no pick.
    SetEditMode(CNodeManipulator::c_nGeneratorEdit);
    CGenerator* pTrunk = m_pKit->Trunk();
    m_view.m_nWidth = 0;
    m_view.m_mouseState.GetRecord().vecPosition = OxaVec2(float(m_nTrunkX), float(m_nTrunkY));
    m_view.m_nPendingPick = 1;
    m_view.ProcessPendingPick();
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    EXPECT_FALSE(g_sPickFramebuffer.m_bValid);
    EXPECT_EQ(g_sPickFramebuffer.m_pFramebuffer, nullptr);
    EXPECT_FALSE(pTrunk->IsSelected());
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    m_view.m_nWidth = c_nPickViewSize;
}
