// One frame of the display system: the GL error checks around it, the pick pass of a pending request, every
// viewport of the layout with its grid and label, the separator bars; the square thumbnail render; and the
// animation query.
#include <GL/glew.h>

#include "document/TreeDocument.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/DisplaySystemWidget.h"

#include <GL/glu.h>

namespace
{
// The first check of the process drains what start-up left pending without reporting it; shared by every
// display system.
bool s_bFirstEntryCheckDone = false;
// Kept apart from the entry flag, so that the first check at the end of a frame is silent too,
// although the entry check of the same frame has already run. With one shared flag that frame's
// exit check would already report.
bool s_bFirstExitCheckDone = false;
} // namespace

// Makes the next check at either end of a frame drain silently again. The flags are static, so a
// call on one display system silences the next checks of whichever system draws first. The object
// check keeps a flag of its own elsewhere and has to be reset along with these two.
void C3dDisplaySystem::ResetFirstGlErrorChecks()
{
    s_bFirstEntryCheckDone = false;
    s_bFirstExitCheckDone = false;
    ResetFirstObjectGlErrorCheck();
}

// Empties the GL error queue, since glGetError hands out one error per call. The caller's flag
// decides whether they are printed: with two errors pending, a first check clears both without a
// word, and a later one prints two lines. Needs a current GL context.
void C3dDisplaySystem::CheckGlErrors(const char* szWhen, bool& bFirstCheckDone)
{
    for (GLenum eError = glGetError(); eError != GL_NO_ERROR; eError = glGetError())
        if (bFirstCheckDone)
            m_pOwner->PrintError("OpenGL error 0x%x [%s] detected %s C3dDisplaySystem::Draw( )\n", eError,
                                 reinterpret_cast<const char*>(gluErrorString(eError)), szWhen);
    bFirstCheckDone = true;
}

// The one source of the near and far distances, used by the frame and by ViewportMaySee, so that a
// visibility test agrees with what is drawn. The scale factors apply to the automatic distances
// only; manual ones are taken as they are.
void C3dDisplaySystem::GetClippingPair(float& fNear, float& fFar) const
{
    fNear = m_bAutomaticClipping ? m_fNearClip * m_fNearClipScale : m_fManualNearClip;
    fFar = m_bAutomaticClipping ? m_fFarClip * m_fFarClipScale : m_fManualFarClip;
}

// Writes the pair into every camera, including those the layout does not show. Draw calls this
// before the pick pass and the viewports, so both work with the same distances.
void C3dDisplaySystem::ApplyClippingPairs()
{
    for (SViewportCamera* pView : m_apCameras)
    {
        pView->m_bAutomaticClipping = m_bAutomaticClipping;
        GetClippingPair(pView->m_fClipNear, pView->m_fClipFar);
    }
}

// Measures once and hands the same box to all projections, so that they cannot disagree about the
// size of the scene.
void C3dDisplaySystem::RefreshSceneExtents()
{
    m_boxSceneExtents = ComputeSceneExtents();
    for (CProjection* pProjection : m_apProjections)
        pProjection->SetExtents(m_boxSceneExtents);
}

void C3dDisplaySystem::Draw()
{
    // Turned on again at the start of each frame, so a switch-off during a frame lasts no longer
    // than that frame.
    m_bCheckGLErrors = true;
    // The owner's pending view settings reach the members first; the frame reads only those copies.
    if (m_pOwner->IsDirty())
        m_pOwner->RunChangePass();
    // The manipulator follows its targets only while none of its handles is active; during a drag
    // it is left alone here.
    if (!m_transformManipulator.m_vecTargets.empty() && m_transformManipulator.m_nActiveHandle == 0)
        RefreshManipulator();
    if (m_bCheckGLErrors)
        CheckGlErrors("entering", s_bFirstEntryCheckDone);

    glClearColor(m_colBackground.x, m_colBackground.y, m_colBackground.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);

    m_nSelectedObjects = 0;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        if (pObject != m_pTreeModel)
            UpdateWorldMatrices(pObject, OxaMatrix4());
    ApplyClippingPairs();
    if (m_bExtentsDirty)
        RefreshSceneExtents(); // the flag stays set: the end of the frame measures again
    // The pick pass uses the same buffers as the picture and clears them when it is done, so it
    // has to run before the viewports are drawn.
    if (m_nPendingPick != 0)
        RunPendingPick();

    DrawViewports();

    if (m_bExtentsDirty)
    {
        // Cleared before the measurement, not after it: a change marked while measuring then stays
        // marked and is served by the next frame.
        m_bExtentsDirty = false;
        RefreshSceneExtents();
    }
    // Dropped once the viewports are drawn, so a request for the lines lasts one frame.
    m_bShowFocusLines = false;
    if (m_bCheckGLErrors)
        CheckGlErrors("exiting", s_bFirstExitCheckDone);
}

// Serves one pick request: sets up the current viewport the way DrawViewports does, so that the
// mouse position meets the same picture the user sees, lets ProcessPendingPick do the pick, wipes
// the buffers and then hands the result on according to the placing mode.
void C3dDisplaySystem::RunPendingPick()
{
    // Kept in a local because the member is zeroed before the result is handed on. That order also
    // lets a callback ask for another pick, which the next frame then serves.
    const int nRequest = m_nPendingPick;
    const std::vector<int> vecOrder = GetDrawingOrder();
    const bool bTooSmall =
        m_eLayout != LO_SINGLE && (m_nWidth < c_nMinimumSplitSize || m_nHeight < c_nMinimumSplitSize);
    // Stays -1 when the layout does not show the current viewport, and then no pick pass runs.
    // With a drawing order of 0, 2, 1 and viewport 2 current, the index is 1.
    int nDrawingIndex = -1;
    for (size_t i = 0; i < vecOrder.size(); ++i)
        if (vecOrder[i] == m_nCurrentViewport)
            nDrawingIndex = static_cast<int>(i);

    m_nDrawnViewport = m_nCurrentViewport;
    SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    if (!bTooSmall && nDrawingIndex >= 0)
    {
        const SViewportRect rect = GetViewportRect(m_nCurrentViewport);
        ApplyRenderStates();
        view.m_nViewportsInLayout = static_cast<int>(vecOrder.size());
        view.m_nDrawingIndex = nDrawingIndex;
        SetViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
        pProjection->SetViewportSize(static_cast<uint32_t>(rect.m_nWidth), static_cast<uint32_t>(rect.m_nHeight));
        view.m_bSquareRender = false;
        pProjection->Apply(false);
        ProcessPendingPick();
    }
    m_nPendingPick = 0; // a request is served by one frame, also when its viewport is not shown

    // Wipes what the pick pass left in the colour, depth and stencil buffers, so that none of it
    // shows through in the picture.
    glClearColor(m_colBackground.x, m_colBackground.y, m_colBackground.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (nRequest == 1)
    {
        // Mode 0 makes the picked node the edit node. Mode 1 gives the node to the waiting object
        // and then ends the placing. Mode 2 gives a point and stays on, so that further picks go
        // to the same object.
        switch (m_nPlacingMode)
        {
        case 0:
            if (m_pTreeModel != nullptr)
                m_pTreeModel->SetEditNode(m_pEditNode);
            break;
        case 1:
            if (m_pPlacingObject != nullptr)
            {
                // The members are reset after the callback returns, so a new placing object or
                // mode set inside OnNodePicked would be lost.
                m_pPlacingObject->OnNodePicked(m_pEditNode);
                m_pPlacingObject = nullptr;
                m_nPlacingMode = 0;
                g_pSysApp->RequestRedrawAll();
            }
            break;
        case 2:
            if (m_pPlacingObject != nullptr)
            {
                const SMouseState& mouse = m_mouseState.GetRecord();
                const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth,
                                             view.m_nViewportHeight};
                GLdouble adPoint[3] = {};
                // Turns the mouse pixel and the picked depth back into a scene point, using the
                // matrices held by the view. gluUnProject counts y from the lower edge, so the
                // mouse record has to do the same. It fails when the matrices cannot be inverted,
                // and the point and its valid flag are then not touched.
                if (gluUnProject(mouse.vecPosition.x, mouse.vecPosition.y, m_fPickDepth, view.m_adModelView,
                                 view.m_adProjection, anViewport, &adPoint[0], &adPoint[1], &adPoint[2]) == GL_TRUE)
                {
                    m_bPointUnderMouseValid = true;
                    m_vecPointUnderMouse = OxaVec3(float(adPoint[0]), float(adPoint[1]), float(adPoint[2]));
                    for (SViewportCamera* pView : m_apCameras)
                        pView->m_vecPointUnderMouse = m_vecPointUnderMouse;
                }
                // The mix-in's placement takes the point and the node; a ray that cannot be formed is still
                // reported.
                OxaVec3 vecRayStart;
                OxaVec3 vecRayEnd;
                GetMouseRay(vecRayStart, vecRayEnd);
                m_pPlacingObject->OnPointPicked(m_vecPointUnderMouse, m_pEditNode);
            }
            break;
        default:
            break;
        }
    }
    // Both manipulators are updated after the result has been handed on, so that they see the edit
    // node as the pick has left it.
    RefreshManipulator();
    m_nodeManipulator.UpdateAtMouse(static_cast<int>(m_mouseState.GetRecord().vecPosition.x),
                                    static_cast<int>(m_mouseState.GetRecord().vecPosition.y), &view);
}

// Draws the layout's viewports one after the other, each confined to its rectangle by the scissor
// test. A split layout in a window below the minimum size draws nothing, so only the cleared
// background remains; a single viewport has no such limit.
void C3dDisplaySystem::DrawViewports()
{
    const std::vector<int> vecOrder = GetDrawingOrder();
    const bool bSplit = m_eLayout != LO_SINGLE;
    if (bSplit && (m_nWidth < c_nMinimumSplitSize || m_nHeight < c_nMinimumSplitSize))
        return;
    for (size_t i = 0; i < vecOrder.size(); ++i)
    {
        const int nPosition = vecOrder[i];
        SViewportCamera& view = *m_apCameras[nPosition];
        CProjection* pProjection = m_apProjections[nPosition];
        const SViewportRect rect = GetViewportRect(nPosition);

        glEnable(GL_SCISSOR_TEST);
        // Keeps its value after the loop: the last viewport drawn supplies the camera for the
        // objects' DrawInViewport in a split layout.
        m_nDrawnViewport = nPosition;
        view.m_nViewportsInLayout = static_cast<int>(vecOrder.size());
        view.m_nDrawingIndex = static_cast<int>(i);
        SetViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
        pProjection->SetViewportSize(static_cast<uint32_t>(rect.m_nWidth), static_cast<uint32_t>(rect.m_nHeight));
        view.m_bSquareRender = false;
        ApplyRenderStates();
        pProjection->Apply(false);
        HandleBackgroundImage(pProjection);
        // The render states turn the scissor test off: the viewport is set again after them.
        SetViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
        // Applied a second time so that the scene gets this viewport's matrices, whatever the
        // background image left loaded.
        pProjection->Apply(false);

        // Drawing code is handed the view, so the frame-wide state it needs, such as the hover
        // object, is copied in before RenderViewport. A new state of this kind has to be copied
        // here as well.
        view.m_bIsCurrent = nPosition == m_nCurrentViewport;
        view.m_pCamera = pProjection->GetCamera();
        view.m_bMouseActionActive = m_bMouseActionActive;
        view.m_pHoverObject = m_pHoverObject;
        view.m_bSquareRender = false;
        view.m_bStrokeActive = m_bStrokeActive;
        RenderViewport(view);
        pProjection->m_pGrid->GetDef()->Draw();
        if (CDisplaySystemWidget::HasDrawableSize())
        {
            // Set back to this rectangle after the scene and the grid, so that the objects' own
            // drawing and the label land inside it.
            glViewport(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
            glScissor(rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
        }
        // With a single viewport the objects draw here; in a split layout they wait until the
        // separator bars are done, so that the bars cannot cover them.
        if (!bSplit)
            for (OxaDisplayObject* pObject : m_vecDisplayObjects)
                pObject->DrawInViewport(&view);
        glEnable(GL_SCISSOR_TEST);
        pProjection->DrawOverlayLabel(view.m_bIsCurrent, m_bShowOverlay && m_eShowLabels != 2);
        // The upper edge of the first viewport in drawing order, in window pixels from below: a
        // rectangle at y 300 with height 280 gives 580.
        if (i == 0)
            m_fDrawnViewportTop = static_cast<float>(view.m_nViewportY + view.m_nViewportHeight);
    }
    if (!bSplit)
        return;
    DrawSeparatorBars();
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        pObject->DrawInViewport(m_apCameras[m_nDrawnViewport]);
}

// Draws the bars over the gaps of a split layout, in window pixels. The projection, the viewport
// and the disabled depth test are not restored on return, so the DrawInViewport calls that follow
// in DrawViewports start from them.
void C3dDisplaySystem::DrawSeparatorBars()
{
    glDisable(GL_DEPTH_TEST);
    if (CDisplaySystemWidget::HasDrawableSize())
    {
        glViewport(0, 0, m_nWidth, m_nHeight);
        glScissor(0, 0, m_nWidth, m_nHeight);
    }
    glEnable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left, the same coordinates as the
    // viewport rectangles.
    gluOrtho2D(0.0, m_nWidth, 0.0, m_nHeight);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Clip planes left on by the scene would cut the bars. The GL numbers these constants
    // consecutively, which is why the loop can count through them.
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        glDisable(ePlane);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);

    const float fWidth = static_cast<float>(m_nWidth);
    const float fHeight = static_cast<float>(m_nHeight);
    const float fSplitX = static_cast<float>(GetSplitX());
    const float fSplitY = static_cast<float>(GetSplitY());
    const float g = m_usSeparatorHalfWidth;
    const bool bHorizontal = m_eLayout == LO_FOUR || m_eLayout == LO_TWO_HORIZONTAL;
    const bool bVertical = m_eLayout == LO_FOUR || m_eLayout == LO_TWO_VERTICAL;
    // The quads fill the inner 2g rows or columns of a bar; its one-pixel edge lines run along the pixel centres
    // of the outer ones, so that the bar covers exactly the gap between the viewport rectangles.
    glColor3f(m_colSeparator.x, m_colSeparator.y, m_colSeparator.z);
    if (bHorizontal)
        glRectf(0.0f, fSplitY - g, fWidth, fSplitY + g);
    if (bVertical)
        glRectf(fSplitX - g, 0.0f, fSplitX + g, fHeight);

    // White along the upper and left edges, black along the lower and right ones. In the four-viewport layout each
    // bar's edges stop at the other bar, so the crossing has none.
    struct SBarEdge
    {
            float m_fPosition;
            float m_fShade;
    };
    // With the split at 300 and g = 2 the quad fills rows 298 to 301, and the edges at 302.5 and
    // 297.5 colour rows 302 and 297: six rows in all, 2g + 2.
    const SBarEdge aHorizontalEdges[2] = {{fSplitY + g + 0.5f, 1.0f}, {fSplitY - g - 0.5f, 0.0f}};
    const SBarEdge aVerticalEdges[2] = {{fSplitX - g - 0.5f, 1.0f}, {fSplitX + g + 0.5f, 0.0f}};
    glBegin(GL_LINES);
    for (const SBarEdge& edge : aHorizontalEdges)
    {
        if (!bHorizontal)
            break;
        glColor3f(edge.m_fShade, edge.m_fShade, edge.m_fShade);
        const float fY = edge.m_fPosition;
        glVertex2f(0.0f, fY);
        // Where a vertical bar crosses, the edge is drawn as two pieces: with a width of 800, the
        // split at 400 and g = 2, from 0 to 398 and from 402 to 800.
        glVertex2f(bVertical ? fSplitX - g : fWidth, fY);
        if (bVertical)
        {
            glVertex2f(fSplitX + g, fY);
            glVertex2f(fWidth, fY);
        }
    }
    for (const SBarEdge& edge : aVerticalEdges)
    {
        if (!bVertical)
            break;
        glColor3f(edge.m_fShade, edge.m_fShade, edge.m_fShade);
        const float fX = edge.m_fPosition;
        glVertex2f(fX, 0.0f);
        glVertex2f(fX, bHorizontal ? fSplitY - g : fHeight);
        if (bHorizontal)
        {
            glVertex2f(fX, fSplitY + g);
            glVertex2f(fX, fHeight);
        }
    }
    glEnd();
    // Brings back only what was changed after the push, such as lighting, blending, polygon mode
    // and line width. The current colour is not among the saved groups and stays that of the last
    // edge.
    glPopAttrib();
}

// Renders the objects once into a square at the window's lower left corner, borrowing camera and
// projection 2. It clears no buffer itself. The projection keeps the square size until
// DrawViewports or RunPendingPick gives it a rectangle again.
void C3dDisplaySystem::RenderSquare(unsigned int uiSize)
{
    // Holds for the whole pass and is cleared on the last line; an early return added in between
    // would leave it set.
    m_bRenderingSquare = true;
    m_nSelectedObjects = 0;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        UpdateWorldMatrices(pObject, OxaMatrix4());
    m_nDrawnViewport = 2;
    SViewportCamera& view = *m_apCameras[2];
    view.m_nViewportsInLayout = 1;
    view.m_nDrawingIndex = 0;
    // Stays set on return; DrawViewports and RunPendingPick switch it off before they apply the
    // projection.
    view.m_bSquareRender = true;
    const int nSize = static_cast<int>(uiSize);
    if (CDisplaySystemWidget::HasDrawableSize())
    {
        glViewport(0, 0, nSize, nSize);
        glScissor(0, 0, nSize, nSize);
    }
    glEnable(GL_SCISSOR_TEST);
    m_apProjections[2]->SetViewportSize(uiSize, uiSize);
    m_apProjections[2]->Apply(false);
    // The square render is the light's depth pass: the scene objects draw only what casts a shadow.
    FillSceneObjectState(view, m_pTreeModel != nullptr && m_pTreeModel->m_bShadowPass);
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        RenderObject(pObject, view, false, 0);
    // The same camera serves viewport 2 on the screen, so the shadow state must not outlast this
    // pass.
    view.m_bShadowRender = false;
    m_bRenderingSquare = false;
}

// Asking also advances: each call moves every projection on by one step, so a second call for the
// same tick would take a second step.
bool C3dDisplaySystem::IsAnimating()
{
    bool bAnimating = false;
    for (CProjection* pProjection : m_apProjections)
        bAnimating = pProjection->Animate() || bAnimating; // every projection takes its step
    return bAnimating;
}
