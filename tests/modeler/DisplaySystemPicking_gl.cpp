// The pick pass of the 3D view on a computed sample tree seen from the front, 256 x 256, with flat test quads in
// front of and behind it: what a click selects in each edit mode and with each modifier, the node under edit, the
// depth that keeps objects behind the tree unpicked, the plane drag a press opens, the vertex tool's wheel, and
// the shared pick framebuffer (reused, remade, or impossible to make).
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "SampleTreeKit.h"
#include "TestDisplayObject.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaGrid.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"
#include "widgets/DisplaySystemWidget.h"

#include <GL/glu.h>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr int c_nPickViewSize = 256;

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
            glBegin(GL_QUADS);
            glVertex3f(-m_fHalf, 0.0f, -m_fHalf);
            glVertex3f(m_fHalf, 0.0f, -m_fHalf);
            glVertex3f(m_fHalf, 0.0f, m_fHalf);
            glVertex3f(-m_fHalf, 0.0f, m_fHalf);
            glEnd();
        }

        float m_fHalf;
        bool m_bSawDragPicking = false;
};

// The host deselects as the main window does: the model, then what the view lists beside it.
class CPickingSysApp : public CShadedViewSysApp
{
    public:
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
            m_quads.push_back(std::make_unique<CPickQuad>(strName, m_vecTrunkPoint + OxaVec3(0, fAlongView, 0) + vecAside,
                                                          fHalf));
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
