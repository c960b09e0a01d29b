// The services the tree window offers its view, the model, the property bar and the main window: the tool bar
// brought in step, depth shadows, the view size with the safe frame, manipulator queries, node anchors, looking
// through a scene camera and its preview, the node-edit target and the property-bar tabs.
#include "forces/Anchor.h"
#include "forces/SceneCamera.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"
#include "tree_window/TreeWindow.h"

#include <GL/glew.h>
#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>

namespace
{
// Bit 11 of the model's draw flags, which SetShadowsEnabled sets or clears without touching the
// other bits.
constexpr uint32_t c_uiDepthShadows = 0x800;

void SetChecked(QPushButton* pButton, bool bChecked)
{
    if (pButton != nullptr)
        pButton->setChecked(bChecked);
}

void Enable(QPushButton* pButton)
{
    if (pButton != nullptr)
        pButton->setEnabled(true);
}
} // namespace

// Copies the state of the window and model into the buttons and actions. Two flags stay raised
// while their widgets are written, so handlers that test them can tell these changes from a user's
// click; both must be lowered again on the way out.
void CTreeWindow::UpdateToolBarState()
{
    if (m_pViewWidget == nullptr)
        return;
    m_bUpdatingToolbar = true;
    CTreeModel& model = GetModel();
    const QString strFolder =
        QString::fromStdString(g_pSysApp->GetApplicationDir()) + "/../app_data/Tree Window ToolBar/";
    if (m_pToolButton != nullptr)
    {
        const OxaProperty* pMode = GetWindowProperty(WP_MANIPULATOR_MODE);
        // A missing mode property counts as mode 0, and any mode other than 1, 2 or 3 shows the
        // selection-only icon.
        const int nMode = pMode != nullptr ? GetWindowProperty(WP_MANIPULATOR_MODE)->GetClampedInt() : 0;
        const char* szIcon = nMode == 1   ? "translate.png"
                             : nMode == 2 ? "rotate.png"
                             : nMode == 3 ? "scale.png"
                                          : "selection_only.png";
        m_pToolButton->setIcon(QIcon(strFolder + szIcon));
    }

    // The edit buttons' handlers ignore what their checks set off meanwhile.
    m_bUpdatingEditButtons = true;
    const int nEditMode = m_DisplaySystem.m_nodeManipulator.m_eEditMode;
    // The three buttons are compared with one mode value, so at most one ends up checked, and none
    // when the mode matches no button.
    SetChecked(m_pGeneratorButton, nEditMode == CNodeManipulator::c_nGeneratorEdit);
    SetChecked(m_pNodeButton, nEditMode == CNodeManipulator::c_nNodeEdit);
    SetChecked(m_pFreehandButton, nEditMode == CNodeManipulator::c_nFreehandEdit);
    if (m_pComputeStyleButton != nullptr)
        m_pComputeStyleButton->setText(model.m_eComputeStyle != 0 ? "Quantized" : "Standard");
    m_bUpdatingEditButtons = false;

    for (QPushButton* pButton :
         {m_pForcesButton, m_pCollisionObjectsButton, m_pWindButton, m_pLightButton, m_pCamerasButton,
          m_pCollisionButton, m_pGeneratorButton, m_pNodeButton, m_pFreehandButton})
        Enable(pButton);

    if (m_pFastEditButton != nullptr)
    {
        // The blocker silences the button's signals until the end of this block, so setting the
        // check here does not run the slots connected to it.
        const QSignalBlocker blocker(m_pFastEditButton);
        const bool bFast = model.m_bDegradationEnabled;
        m_pFastEditButton->setChecked(bFast);
        m_pFastEditButton->setIcon(QIcon(strFolder + (bFast ? "big_checked.png" : "big_unchecked.png")));
    }

    // Each action carries its mask of draw flags.
    for (QAction* pAction : m_vecDrawFlagActions)
        if (pAction != nullptr)
            pAction->setChecked(model.AnyDrawBitSet(pAction->data().toUInt()));
    m_bUpdatingToolbar = false;
}

void CTreeWindow::SetShadowsEnabled(bool bEnabled)
{
    CTreeModel& model = GetModel();
    // With flags 0x801, switching off leaves 0x001, and switching on again gives 0x801.
    model.m_uiDrawFlags = bEnabled ? model.m_uiDrawFlags | c_uiDepthShadows : model.m_uiDrawFlags & ~c_uiDepthShadows;
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->DockingBarsChanged();
    m_bRecreateShadows = true;
}

void CTreeWindow::ResetBackgroundStyle()
{
    // The style is written only when it is not already 0, which spares a needless property change.
    if (OxaProperty* pStyle = GetWindowProperty(WP_BACKGROUND_STYLE); pStyle != nullptr && pStyle->GetClampedInt() != 0)
        pStyle->SetClampedInt(0);
}

// A handle being dragged counts as active whatever the keyboard does. A handle merely under the
// mouse counts only while the space key is up, and with neither the answer is false.
bool CTreeWindow::IsManipulatorActive()
{
    const CTransformManipulator& gizmo = m_DisplaySystem.m_transformManipulator;
    if (gizmo.m_nActiveHandle != 0)
    {
        // Besides answering, the query sets the fade values to full strength while a handle is
        // active, so calling it is not free of side effects.
        m_fFadeTarget = 1.0f;
        m_fFadeStart = 1.0f;
        m_fFadeValue = 1.0f;
        m_fFadeEnd = -1.0f;
        return true;
    }
    if (gizmo.m_nHoverHandle == 0)
        return false;
    return !g_pSysApp->IsSpaceDown();
}

void CTreeWindow::GetSize(int& nWidth, int& nHeight)
{
    GetSize(nWidth, nHeight, false);
}

// Both outputs receive the view's own size first, so every early return leaves usable values. Only
// the height is ever adapted to the safe frame; the width stays that of the view.
void CTreeWindow::GetSize(int& nWidth, int& nHeight, bool bSafeFrame)
{
    nWidth = m_nWidth;
    nHeight = m_nHeight;
    OxaProperty* pShow = FindProperty("Screenshot Safe Frame:Show");
    OxaProperty* pSafeWidth = FindProperty("Screenshot Safe Frame:Width");
    OxaProperty* pSafeHeight = FindProperty("Screenshot Safe Frame:Height");
    if (!bSafeFrame || pShow == nullptr || pSafeWidth == nullptr || pSafeHeight == nullptr || !pShow->GetClampedBool())
        return;
    // A height below one pixel keeps the view's height, before the clamp lifts it into the range.
    const int nSafeWidth = pSafeWidth->GetClampedInt();
    const int nSafeHeight = pSafeHeight->GetClampedInt();
    // The height follows the frame's aspect ratio: a view 800 wide with a 1000 by 500 frame gets
    // 800 / 2 = 400. The test on the width also keeps the divisor above zero, and the cast drops
    // any fraction.
    if (pSafeHeight->GetInt() >= 1 && nSafeWidth >= 1)
        nHeight = static_cast<int>(static_cast<float>(nWidth) /
                                   (static_cast<float>(nSafeWidth) / static_cast<float>(nSafeHeight)));
}

int CTreeWindow::GetEditTool()
{
    const CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    // Generator editing is reported as tool 6; in the other modes the manipulator's freehand tool
    // is passed on.
    return manipulator.m_eEditMode == CNodeManipulator::c_nGeneratorEdit ? 6 : manipulator.m_eFreehandTool;
}

void CTreeWindow::RequestPropertyBarRebuild()
{
    g_pSysApp->RefreshPropertyBar(true, false);
}

// Puts a projection that looks through the scene camera into the current viewport's slot, and
// reduces a layout of several viewports to that one. EndSceneCameraView is the counterpart that
// puts the former projection back.
void CTreeWindow::BeginSceneCameraView(CSceneCamera* pCamera)
{
    C3dDisplaySystem& view = m_DisplaySystem;
    const int nActive = view.m_nCurrentViewport;
    m_bViewSaved = view.m_eLayout != C3dDisplaySystem::LO_SINGLE;
    if (m_bViewSaved)
    {
        // The layout and viewport are recorded before they are overwritten, as EndSceneCameraView
        // reads them from here.
        m_nSavedLayout = view.m_eLayout;
        m_nSavedViewport = nActive;
        view.m_ePreviousLayout = view.m_eLayout;
        view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
        view.m_nSingleViewport = nActive;
        view.m_bViewChanged = true;
    }
    // A second look through a camera keeps the projection saved first.
    if (m_pSavedProjection == nullptr)
        m_pSavedProjection = view.m_apProjections[nActive];
    else
        delete view.m_apProjections[nActive];
    // The new projection belongs to the slot and is deleted by the next call here or by
    // EndSceneCameraView. The one it displaced is kept alive through m_pSavedProjection meanwhile.
    view.m_apProjections[nActive] =
        new CSceneCameraProjection(view.m_apGrids[nActive], view.m_apCameras[nActive], pCamera, -1);
}

// Without a view begun before, both conditions fail and the call changes nothing.
void CTreeWindow::EndSceneCameraView()
{
    C3dDisplaySystem& view = m_DisplaySystem;
    if (m_bViewSaved)
    {
        view.m_ePreviousLayout = view.m_eLayout;
        view.m_eLayout = m_nSavedLayout;
        // The previous layout must differ from the one being restored. If the layout was already
        // changed back to the saved one during the camera view, the single layout is recorded as
        // the previous one instead.
        if (view.m_ePreviousLayout == m_nSavedLayout)
        {
            if (m_nSavedLayout != C3dDisplaySystem::LO_SINGLE)
                view.m_ePreviousLayout = C3dDisplaySystem::LO_SINGLE;
            else
            {
                view.m_ePreviousLayout = C3dDisplaySystem::LO_FOUR;
                view.m_nSingleViewport = view.m_nCurrentViewport;
            }
        }
        else if (m_nSavedLayout == C3dDisplaySystem::LO_SINGLE)
            view.m_nSingleViewport = view.m_nCurrentViewport;
        view.m_bViewChanged = true;
        view.m_nCurrentViewport = m_nSavedViewport;
    }
    if (m_pSavedProjection != nullptr)
    {
        // When a layout was saved, the current viewport has just been set back, so this index
        // names the slot that BeginSceneCameraView filled. The camera projection has to be deleted
        // before its pointer is overwritten.
        delete view.m_apProjections[view.m_nCurrentViewport];
        view.m_apProjections[view.m_nCurrentViewport] = m_pSavedProjection;
    }
    // Clearing the pointer hands ownership back to the slot and lets the next camera view save its
    // projection anew.
    m_pSavedProjection = nullptr;
    m_bViewSaved = false;
}

// Draws the scene once more through the given projection, inside the rectangle that is current in
// OpenGL on entry. That rectangle is read first and put back after each step that may disturb it,
// including the last.
void CTreeWindow::RenderViewport(CSceneCamera* /*pCamera*/, CProjection* pProjection, int nWidth, int nHeight)
{
    if (pProjection == nullptr || pProjection->m_pViewportCamera == nullptr)
        return;
    C3dDisplaySystem& view = m_DisplaySystem;
    // The caller set the inset's viewport and scissor; the render states reset both, so they are put back.
    GLint aiViewport[4] = {0, 0, nWidth, nHeight};
    GLint aiScissor[4] = {0, 0, nWidth, nHeight};
    glGetIntegerv(GL_VIEWPORT, aiViewport);
    glGetIntegerv(GL_SCISSOR_BOX, aiScissor);
    auto restore = [&]() {
        glViewport(aiViewport[0], aiViewport[1], aiViewport[2], aiViewport[3]);
        glScissor(aiScissor[0], aiScissor[1], aiScissor[2], aiScissor[3]);
        glEnable(GL_SCISSOR_TEST);
    };
    // A size below 1 is raised to 1, so the projection never gets an empty viewport to derive its
    // aspect ratio from.
    pProjection->SetViewportSize(static_cast<uint32_t>(std::max(nWidth, 1)),
                                 static_cast<uint32_t>(std::max(nHeight, 1)));
    view.ApplyRenderStates();
    restore();
    pProjection->Apply(false);
    view.HandleBackgroundImage(pProjection);
    restore();
    // The projection is applied a second time after the background step, so the objects are drawn
    // with its settings whatever that step left behind.
    pProjection->Apply(false);
    // This is a reference to the projection's own record, not a copy: the values written here stay
    // in it after the call. They describe a lone viewport with index 0 that is not the current
    // one.
    SViewportCamera& record = *pProjection->m_pViewportCamera;
    record.m_bIsCurrent = false;
    record.m_pCamera = pProjection->GetCamera();
    record.m_bSquareRender = false;
    record.m_nViewportsInLayout = 1;
    record.m_nDrawingIndex = 0;
    view.RenderObjects(record);
    restore();
}

// Stores the object and index that node editing is aimed at. Generator editing is left first, with
// the handles rebuilt at the last known mouse position and the property bar refreshed for the new
// mode.
void CTreeWindow::SetNodeEditTarget(OxaDisplayObject* pObject, int nIndex)
{
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (manipulator.m_eEditMode == CNodeManipulator::c_nGeneratorEdit)
    {
        GetModel().m_bEditNodeChanged = true;
        manipulator.m_eEditMode = CNodeManipulator::c_nNodeEdit;
        manipulator.RebuildHandles(nullptr, manipulator.m_nMouseX, manipulator.m_nMouseY, nullptr);
        g_pSysApp->RefreshPropertyBar(true, false);
        g_pSysApp->RequestRedrawAll();
    }
    m_pEditTarget = pObject;
    m_nEditTargetIndex = nIndex;
    g_pSysApp->RequestRedrawAll();
}

// Keeps the anchors in line with the selection: a selected node gets one, and a deselected object
// loses the one that targets it. A non-zero flag or a null object is ignored.
void CTreeWindow::NotifySelectionChange(OxaDisplayObject* pObject, int nFlag)
{
    if (nFlag != 0 || pObject == nullptr)
        return;
    if (pObject->IsSelected())
    {
        if (auto* pNode = dynamic_cast<CNode*>(pObject))
            CreateNodeAnchor(pNode);
    }
    else
        RemoveHandleObject(pObject);
}

void CTreeWindow::CreateNodeAnchor(CNode* pNode)
{
    if (pNode == nullptr || pNode->SkipsAnchorPlacement())
        return;
    CAnchor* pAnchor = CAnchor::CreateFor(pNode, &GetModel());
    if (pAnchor == nullptr)
        return;
    m_DisplaySystem.AddObject(pAnchor);
    // The anchor is listed here as well as in the display system, because RemoveHandleObject
    // searches this list to find the anchor of a given target.
    m_vecAnchors.push_back(pAnchor);
}

void CTreeWindow::RemoveHandleObject(OxaDisplayObject* pObject)
{
    const auto it = std::find_if(m_vecAnchors.begin(), m_vecAnchors.end(),
                                 [pObject](const CAnchor* pAnchor) { return pAnchor->m_pTarget == pObject; });
    if (it == m_vecAnchors.end())
        return;
    CAnchor* pAnchor = *it;
    // The anchor leaves both the list and the display before it is deleted, so neither keeps a
    // pointer to freed memory.
    m_vecAnchors.erase(it);
    RemoveDisplayObject(pAnchor);
    delete pAnchor;
}

void CTreeWindow::FocusIn(QFocusEvent* /*pEvent*/)
{
    if (m_pViewWidget == nullptr)
        return;
    const QPoint ptCursor = m_pViewWidget->mapFromGlobal(QCursor::pos());
    SMouseState& mouse = m_DisplaySystem.m_mouseState.GetRecord();
    // Qt counts y from the top, the mouse record from the bottom: in a view 600 high, a cursor at
    // y = 100 is stored as 500. The manipulator is then updated with this position, since the
    // mouse may have moved while the window lacked focus.
    mouse.vecPosition = OxaVec2(static_cast<float>(ptCursor.x()), static_cast<float>(m_nHeight - ptCursor.y()));
    m_DisplaySystem.UpdateManipulatorAtMouse();
}

void CTreeWindow::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    // Earlier contents are dropped, so repeated calls do not pile up tabs. The second field of an
    // entry joins several names with a vertical bar.
    vecGroups.clear();
    vecGroups.push_back({"Rendering", "General Rendering:|Shadow Mapping:|Frustum:|Misc", "", ""});
    vecGroups.push_back({"Viewport", "Viewport:|Screenshot", "", ""});
    vecGroups.push_back({"Interaction", "Manipulator:|Hand Draw", "", ""});
}
