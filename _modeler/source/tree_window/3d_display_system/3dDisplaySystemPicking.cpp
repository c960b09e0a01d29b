// Picking at draw time: the pick framebuffer shared by every display system, the pending request of the mouse
// input (click pick with selection and the node under edit, vertex selection, the start of a screen-space drag,
// hover and drop highlights, the focus point), the object pick by depth, the point under the mouse, the mouse
// ray, the manipulators' refresh from the selection, rectangle selection and deselection, and the forgetting of
// an object that goes away.
#include <GL/glew.h>

#include "forces/Anchor.h"
#include "forces/Axis.h"
#include "forces/CollisionObject.h"
#include "forces/ControlPoint.h"
#include "forces/EditHelper.h"
#include "forces/ForceObject.h"
#include "forces/RayCast.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"
#include "tree_window/3d_display_system/Projection.h"
#include "wind/Fan.h"

#include <GL/glu.h>

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cfloat>
#include <cmath>

// A single framebuffer for all display systems, tagged with the one that made it last.
// BindPickFramebuffer compares the tag with itself before using it again.
SPickFramebuffer g_sPickFramebuffer;

namespace
{
// With GLEW, glUseProgram is a function pointer that stays null until the entry point has been
// loaded.
void UseNoProgram()
{
    if (glUseProgram != nullptr)
        glUseProgram(0);
}

// Turns a window pixel and a depth into a world point: depth 0 lies on the near plane and 1 on the
// far plane, so two calls give the ends of a ray. On failure vecOut keeps its earlier value.
bool UnprojectWindowPoint(const SViewportCamera& view, double dX, double dY, double dDepth, OxaVec3& vecOut)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adPoint[3] = {};
    if (gluUnProject(dX, dY, dDepth, view.m_adModelView, view.m_adProjection, anViewport, &adPoint[0], &adPoint[1],
                     &adPoint[2]) != GL_TRUE)
        return false;
    vecOut = OxaVec3(float(adPoint[0]), float(adPoint[1]), float(adPoint[2]));
    return true;
}

// The reverse of UnprojectWindowPoint, with the depth from 0 to 1 in z. On failure vecWindow keeps
// its earlier value.
bool ProjectPoint(const SViewportCamera& view, const OxaVec3& vecPoint, OxaVec3& vecWindow)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adWindow[3] = {};
    if (gluProject(vecPoint.x, vecPoint.y, vecPoint.z, view.m_adModelView, view.m_adProjection, anViewport,
                   &adWindow[0], &adWindow[1], &adWindow[2]) != GL_TRUE)
        return false;
    vecWindow = OxaVec3(float(adWindow[0]), float(adWindow[1]), float(adWindow[2]));
    return true;
}

// The view plane through a point: normal right x up of the camera record, normalised (kept when of length 0).
void ViewPlaneThrough(const SViewportCamera& view, const OxaVec3& vecPoint, float afPlane[4])
{
    OxaVec3 vecNormal = Cross(view.m_vecCameraRight, view.m_vecCameraUp);
    const float fLength = vecNormal.Length();
    if (fLength != 0.0f)
        vecNormal = vecNormal * (1.0f / fLength);
    afPlane[0] = vecNormal.x;
    afPlane[1] = vecNormal.y;
    afPlane[2] = vecNormal.z;
    // With this constant the plane equation gives 0 at the point. For a normal of (0, 0, 1) and a
    // point at z = 5 it is -5, and every point at z = 5 solves it.
    afPlane[3] = -Dot(vecNormal, vecPoint);
}

bool IsLightOrFan(const OxaDisplayObject* pObject)
{
    return dynamic_cast<const OxaLight*>(pObject) != nullptr || dynamic_cast<const CFan*>(pObject) != nullptr;
}

// The mouse of the state as the window pixel the pick reads.
void MousePixel(const OxaMouseState& mouseState, int& nX, int& nY)
{
    // The fraction is cut off, so 12.7 reads pixel 12. The y value goes to glReadPixels and
    // gluUnProject unflipped, so the mouse record has to count from the bottom of the window, as
    // GL does.
    nX = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    nY = static_cast<int>(mouseState.GetRecord().vecPosition.y);
}

constexpr uint32_t c_uiRotateHandles = 56;

// While the objects draw for the pick: opaque white and no texture unless an object sets its own. The render pass
// leaves its last colour (often translucent) and texture current: alpha tested against them, an object that draws
// in the current colour would write no depth and could never be picked.
class CObjectPickState
{
    public:
        // The attributes are pushed before anything is changed; the destructor can then restore
        // the colour, the switches and the texture binding on every way out of the scope.
        CObjectPickState()
        {
            glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
            glDisable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        ~CObjectPickState() { glPopAttrib(); }
        // A copy would pop the attribute stack a second time, so copying is ruled out.
        CObjectPickState(const CObjectPickState&) = delete;
        CObjectPickState& operator=(const CObjectPickState&) = delete;
};

// The model pick writes identifiers as colours whose alpha is the identifier's top byte, mostly 0: the view's
// alpha test and blending would drop or mix every one of them, so they are off while the model draws its
// identifiers, and every nearer surface wins the depth test.
void PickModelAtPixel(CTreeModel& model, CGenerator*& pGenerator, CNode*& pNode, float& fDepth,
                      const SViewportCamera& view, int nX, int nY, bool bPickNode, bool bPlacing)
{
    // The depth and colour buffer groups are pushed with the switches because the depth function
    // and mask set below belong to the depth group. Depth writes have to be on: the object pick
    // that follows tests against the depth the model leaves here.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    model.PickAtPixel(pGenerator, pNode, fDepth, view, nX, nY, bPickNode, bPlacing);
    glPopAttrib();
    // The objects picked next draw with their own programs or none, never with the model's pick program.
    UseNoProgram();
}

// What the model shows at the mouse's pixel: its generator, its node and their depth.
struct SModelHit
{
        CGenerator* m_pGenerator = nullptr;
        CNode* m_pNode = nullptr;
        // The depth of an empty pixel after the clear, so a miss compares as farther than any
        // surface.
        float m_fDepth = 1.0f;
        // Either pointer alone makes a hit: a generator may come back without a node and a node
        // without a generator.
        bool Any() const { return m_pGenerator != nullptr || m_pNode != nullptr; }
};

// The pick set-up every request shares: the view told that it picks, and the model picked at the mouse.
SModelHit PickModelUnderMouse(CTreeModel& model, SViewportCamera& view, const OxaMouseState& mouseState, bool bPickNode,
                              bool bPlacing)
{
    // The picking flag stays set after this returns. ProcessPendingPick clears it when the request
    // is finished.
    view.m_bPicking = true;
    int nX = 0;
    int nY = 0;
    MousePixel(mouseState, nX, nY);
    SModelHit hit;
    PickModelAtPixel(model, hit.m_pGenerator, hit.m_pNode, hit.m_fDepth, view, nX, nY, bPickNode, bPlacing);
    return hit;
}
} // namespace

// Makes the shared framebuffer fit this view and binds it. It returns false when the window has no
// pixels or the framebuffer cannot be made or bound; the caller must then neither draw nor read.
// The GL context has to be current, because Qt creates and deletes GL objects here.
bool C3dDisplaySystem::BindPickFramebuffer()
{
    QOpenGLFramebufferObject*& pFramebuffer = g_sPickFramebuffer.m_pFramebuffer;
    // One framebuffer serves every view; it is made again for another view or another size.
    const bool bReusable = g_sPickFramebuffer.m_bValid && g_sPickFramebuffer.m_pOwner == this &&
                           pFramebuffer != nullptr && pFramebuffer->width() == m_nWidth &&
                           pFramebuffer->height() == m_nHeight && pFramebuffer->isValid();
    if (!bReusable)
    {
        delete pFramebuffer;
        pFramebuffer = nullptr;
        // The record is cleared before any early return, so a failed attempt cannot pass for a
        // reusable framebuffer next time.
        g_sPickFramebuffer.m_bValid = false;
        g_sPickFramebuffer.m_pOwner = nullptr;
        // A window without pixels has nothing under the mouse.
        if (m_nWidth <= 0 || m_nHeight <= 0)
            return false;
        QOpenGLFramebufferObjectFormat format;
        format.setMipmap(false);
        // No multisampling: resolving samples would mix neighbouring identifier colours into ones
        // that belong to nothing, and glReadPixels cannot read a multisampled framebuffer
        // directly.
        format.setSamples(0);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setInternalTextureFormat(GL_RGBA);
        pFramebuffer = new QOpenGLFramebufferObject(m_nWidth, m_nHeight, format);
        if (!pFramebuffer->isValid())
        {
            delete pFramebuffer;
            pFramebuffer = nullptr;
            return false;
        }
        g_sPickFramebuffer.m_bValid = true;
        g_sPickFramebuffer.m_pOwner = this;
    }
    return pFramebuffer->bind();
}

// Serves the one pending request during a draw. It binds the pick framebuffer, lets the vertex
// tool try first, otherwise clears the buffers and calls the matching Serve method, then restores
// the framebuffer and the view's flags. The Serve methods rely on this set-up and must not be
// called on their own.
void C3dDisplaySystem::ProcessPendingPick()
{
    // Cleared for every request, so a menu object lives only until the next one; a plain click
    // sets it again.
    m_pPendingMenuObject = nullptr;
    UseNoProgram();
    const int nRequest = m_nPendingPick;
    SViewportCamera& view = *m_apCameras[m_nDrawnViewport];
    // The frame goes on in the framebuffer it was drawing into.
    GLint nPreviousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nPreviousFramebuffer);
    const bool bBound = BindPickFramebuffer();
    if (bBound)
    {
        bool bServed = false;
        // A click of the vertex tool selects a vertex of the node under edit before anything else is picked.
        if (nRequest == 1 && m_nPlacingMode == 0 && FreehandTool() == CNodeManipulator::c_nVertexEditTool)
        {
            // The helper lets go of its old editor before the new attempt. SelectVertexAtMouse
            // attaches it again if it finds an editor.
            if (m_nodeManipulator.m_pEditHelper != nullptr)
                m_nodeManipulator.m_pEditHelper->SetVertexEditor(nullptr);
            // This casts rays against the mesh and reads no pixels, which is why it can run before
            // the framebuffer is cleared. When it selects nothing, the click goes on as an
            // ordinary pick.
            if (SelectVertexAtMouse(view))
            {
                m_pEditNode = m_pTreeModel->m_pEditNode;
                bServed = true;
            }
        }
        if (!bServed)
        {
            glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
            // Depth 1 is the far end, so any surface drawn for the pick replaces it and an
            // untouched pixel can be told from a hit.
            glClearDepth(1.0);
            // The clear also removes what the previous request drew, since the framebuffer is
            // reused between requests.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The model pick reads which generators were selected before this click.
            if (m_pTreeModel != nullptr)
                for (CGenerator* pGenerator : m_pTreeModel->m_vecGenerators)
                    if (pGenerator != nullptr)
                        pGenerator->m_bOverlayPick = pGenerator->IsSelected();
            // Only a plain click drops the selection. Control, Alt and Shift work on the existing
            // one, and T moves the objects that are selected. This must stay below the loop above,
            // which would otherwise record every generator as unselected.
            if (nRequest == 1 && m_nPlacingMode == 0 && !g_pSysApp->IsControlDown() && !g_pSysApp->IsAltDown() &&
                !g_pSysApp->IsShiftDown() && !g_pSysApp->KeyState('T'))
                g_pSysApp->SelectAll(false);
            switch (nRequest)
            {
            case 1:
                ServeClickPick(view);
                break;
            case 2:
                ServeDragPick(view);
                break;
            case 3:
                ServeStrokePick();
                break;
            case 4:
            case 7:
                ServeHoverPick(view, nRequest);
                break;
            case 5:
                ServeDropPick(view);
                break;
            case 6:
                ServeFocusPick(view);
                break;
            default:
                break;
            }
        }
    }
    // The flags are cleared on the failed path too, or the next ordinary drawing of the view would
    // still count as a pick.
    view.m_bPicking = false;
    view.m_bDragPicking = false;
    view.m_bPlacementPicking = false;
    UseNoProgram();
    if (bBound)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nPreviousFramebuffer));
    // The request is dropped even when the framebuffer could not be bound, so it is not tried
    // again on every frame.
    m_nPendingPick = 0;
}

// Finds the nearest listed object at the mouse's pixel. Unless bKeepDepth is set, the search
// starts from the depth already in the framebuffer. If the model was drawn at 0.6 there, an object
// at 0.4 is taken, while one at 0.8 fails the depth test and leaves no trace.
void C3dDisplaySystem::PickObjects(const std::vector<OxaDisplayObject*>& vecObjects, SViewportCamera& view,
                                   bool bKeepDepth)
{
    if (!bKeepDepth)
    {
        int nX = 0;
        int nY = 0;
        MousePixel(m_mouseState, nX, nY);
        g_sOverlayPick.m_pObject = nullptr;
        g_sOverlayPick.m_nX = nX;
        g_sOverlayPick.m_nY = nY;
        float fDepth = 1.0f;
        glReadPixels(nX, nY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
        g_sOverlayPick.m_fDepth = fDepth;
    }
    const CObjectPickState state;
    // The tree model stands in the same list but is skipped, as it has its own pick by identifier
    // colours.
    for (OxaDisplayObject* pObject : vecObjects)
        if (pObject != nullptr && pObject != static_cast<OxaDisplayObject*>(m_pTreeModel))
            PickRenderObject(pObject);
    m_pPickedObject = g_sOverlayPick.m_pObject;
    m_fPickDepth = g_sOverlayPick.m_fDepth;
}

// Draws one object and then its children, and watches whether the depth at the mouse's pixel
// changes. The result gathers in g_sOverlayPick, so the pixel and starting depth must have been
// set by PickObjects. During a placement nothing but the model can be picked, hence the first
// return.
void C3dDisplaySystem::PickRenderObject(OxaDisplayObject* pObject)
{
    if (m_nPlacingMode != 0 || pObject == nullptr)
        return;
    SViewportCamera& view = *m_apCameras[m_nDrawnViewport];
    // The render pass's exclusions: what the view does not show cannot be picked.
    const bool bSwitchedOff = IsSwitchedOutOfView(pObject);
    const bool bShown = !pObject->IsHiddenOrConcealed();
    // A hidden object still offers its children unless it is excluded as well; one switched out of
    // the view takes its whole subtree with it. A node's children are not visited.
    const bool bChildren = !bSwitchedOff && (bShown || !pObject->IsExcluded()) && !pObject->IsNode();
    if (!bShown && !bChildren)
        return;
    // A null result means the object has no matrix of its own and draws under its parent's.
    OxaMatrix4 matLocal;
    const bool bLocalMatrix = pObject->GetMatrix(matLocal) != nullptr;
    // The children are picked under the object's matrix, where the render pass draws them.
    glPushMatrix();
    if (bLocalMatrix)
        glMultMatrixf(matLocal.m);
    if (bShown && !bSwitchedOff)
    {
        // Both draws come before the depth is read, so a hit in either one counts.
        pObject->Draw(10000000, 0, &view, false);
        pObject->Draw(10000000, 1, &view, false);
        // The depth test keeps the nearest surface: an object changes the depth only when it is nearer than
        // everything drawn before it.
        float fDepth = 1.0f;
        glReadPixels(g_sOverlayPick.m_nX, g_sOverlayPick.m_nY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fDepth);
        // At equal depth nothing changes and the object drawn first keeps the hit. With a depth of
        // 0.5 so far, an object at 0.3 takes over, and a later one at 0.3 does not replace it.
        if (fDepth != g_sOverlayPick.m_fDepth)
        {
            g_sOverlayPick.m_pObject = pObject;
            g_sOverlayPick.m_fDepth = fDepth;
        }
    }
    if (bChildren)
        for (OxaDisplayObject* pChild : pObject->GetChildren())
            PickRenderObject(pChild);
    glPopMatrix();
}

// Picks the model first, then the listed objects, then the nodes offered as objects, all against
// one depth buffer, and settles which hit is nearest. After that the click places targets (T
// held), is left to the pending placement, or changes the selection and refreshes the
// manipulators.
void C3dDisplaySystem::ServeClickPick(SViewportCamera& view)
{
    const bool bPlacing = m_nPlacingMode != 0;
    if (bPlacing)
        view.m_bPlacementPicking = true;
    m_pEditNode = nullptr;
    // Generators whose nodes draw pickable handles offer their nodes as objects.
    std::vector<OxaDisplayObject*> vecNodeObjects;
    if (m_pTreeModel != nullptr)
        for (CGenerator* pGenerator : m_pTreeModel->m_vecGenerators)
            if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
                pGenerator->m_pTemplateNode->PicksNodesAsObjects())
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr)
                        vecNodeObjects.push_back(pNode);

    view.m_bPicking = true;
    // Without a model the hit stays empty with depth 1, and only the other objects compete.
    SModelHit hit;
    if (m_pTreeModel != nullptr)
        hit = PickModelUnderMouse(*m_pTreeModel, view, m_mouseState, true, bPlacing);
    CGenerator* pGeneratorHit = hit.m_pGenerator;
    CNode* pNodeHit = hit.m_pNode;
    const float fModelDepth = hit.m_fDepth;
    PickObjects(m_vecDisplayObjects, view, false);
    {
        const CObjectPickState state;
        // These go straight to PickRenderObject, not through PickObjects, so they continue from
        // the depth and object found so far instead of starting again.
        for (OxaDisplayObject* pNode : vecNodeObjects)
            PickRenderObject(pNode);
    }
    // Taken over once more because the node pass may have found something nearer than PickObjects
    // did.
    m_pPickedObject = g_sOverlayPick.m_pObject;
    m_fPickDepth = g_sOverlayPick.m_fDepth;

    if (g_pSysApp->KeyState('T'))
    {
        // A depth of exactly 1 is the cleared background and gives no surface to place on. The T
        // click returns without changing the selection, since the selected objects are the ones
        // being placed.
        if (fModelDepth > 0.0f && fModelDepth < 1.0f)
            PlaceTargetsAtPoint(pNodeHit, fModelDepth, view);
        RefreshManipulator();
        g_pSysApp->ActivateTreeWindow(nullptr);
        return;
    }

    // The model wins only when it is nearer. With an object at 0.4 and the model at 0.6 the object
    // stays picked, and at equal depth the object stays as well.
    if (hit.Any() && (m_pPickedObject == nullptr || m_fPickDepth > fModelDepth))
    {
        // Outside generator editing a click picks the node. In generator editing it picks the
        // generator, except for a node that came without one: the edit mode is then changed and
        // the node is taken.
        if (m_nodeManipulator.m_eEditMode != CNodeManipulator::c_nGeneratorEdit)
        {
            if (pNodeHit != nullptr)
                m_pPickedObject = pNodeHit;
        }
        else if (pNodeHit != nullptr && pGeneratorHit == nullptr)
        {
            m_nodeManipulator.SetNodeEditMode(false);
            m_pPickedObject = pNodeHit;
        }
        else
            m_pPickedObject = pGeneratorHit;
        // The depth has to follow the object chosen, because UpdatePointUnderMouse turns it into
        // the world point.
        m_fPickDepth = fModelDepth;
        m_pEditNode = pNodeHit;
    }
    else
        m_pEditNode = nullptr;

    // The draw operation completes a pending placement with the node picked.
    if (bPlacing)
        return;

    if (m_pPickedObject != nullptr)
    {
        if (auto* pNode = dynamic_cast<CNode*>(m_pPickedObject))
            m_pEditNode = pNode;
        // Alt toggles the object. If that deselects it, both pointers are cleared, so nothing
        // below treats it as picked. Shift selects without raising a menu, and a plain click also
        // marks the object for the menu.
        if (g_pSysApp->IsAltDown())
        {
            m_pPickedObject->SetSelected(!m_pPickedObject->IsSelected());
            if (!m_pPickedObject->IsSelected())
            {
                m_pEditNode = nullptr;
                m_pPickedObject = nullptr;
            }
        }
        else
        {
            m_pPickedObject->SetSelected(true);
            if (!g_pSysApp->IsShiftDown())
                m_pPendingMenuObject = m_pPickedObject;
        }
        UpdatePointUnderMouse();
        // The light and the fan are turned, never moved: their handles are the rotation rings.
        if (IsLightOrFan(m_pPickedObject))
        {
            // The change is flagged only when the mode really differs, so clicking a second light
            // does not count as a change of mode.
            if (m_transformManipulator.m_uiGizmoMode != c_uiRotateHandles)
                m_transformManipulator.m_bModeChanged = true;
            m_transformManipulator.m_uiGizmoMode = c_uiRotateHandles;
            // This undoes the validity that UpdatePointUnderMouse has just set; for a light or a
            // fan the point is not to be used.
            m_bPointUnderMouseValid = false;
        }
    }
    else
        m_bPointUnderMouseValid = false;
    // Runs after the selection is final, since the handles are built from it.
    RefreshManipulator();
    g_pSysApp->ActivateTreeWindow(nullptr);
}

// Moves the manipulator's targets to the surface point under the mouse and hands each the picked
// object and the mouse ray through Drag. The depth parameter is unused: the point comes from
// m_fPickDepth, which the caller has already set.
void C3dDisplaySystem::PlaceTargetsAtPoint(CNode* pNodeHit, float /*fModelDepth*/, SViewportCamera& view)
{
    UpdatePointUnderMouse();
    int nX = 0;
    int nY = 0;
    MousePixel(m_mouseState, nX, nY);
    OxaVec3 vecNear;
    OxaVec3 vecFar;
    const SViewportCamera& current = *m_apCameras[m_nCurrentViewport];
    if (!UnprojectWindowPoint(current, nX, nY, 0.0, vecNear) || !UnprojectWindowPoint(current, nX, nY, 1.0, vecFar))
    {
        // If the view cannot be unprojected, a fixed ray along y through the origin stands in, so
        // Drag still receives two distinct points.
        g_pSysApp->Print("%s", "<warning> Failed to compute automatic force location\n");
        vecNear = OxaVec3(0.0f, -10.0f, 0.0f);
        vecFar = OxaVec3(0.0f, 10.0f, 0.0f);
    }
    OxaDisplayObject* pTarget = m_pPickedObject != nullptr ? m_pPickedObject : pNodeHit;
    // Something must lie under the mouse, and it must not be selected itself: a selected object
    // may be among those being placed and would be put onto itself.
    if (pTarget == nullptr || pTarget->IsSelected())
        return;
    // A copy, so every target is placed at the same point even if the member changes during the
    // loop.
    const OxaVec3 vecPoint = m_vecPointUnderMouse;
    for (const SManipulatorTarget& target : m_transformManipulator.m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        if (pObject == nullptr)
            continue;
        // An anchor that already has a target is only dragged; its translation is not set here.
        if (auto* pAnchor = dynamic_cast<CAnchor*>(pObject); pAnchor != nullptr && pAnchor->m_pTarget != nullptr)
        {
            pObject->Drag(vecPoint, view.m_vecViewDirection, false, pTarget, vecNear, vecFar);
            continue;
        }
        if (!pObject->CanPlaceAtPoint())
            continue;
        pObject->PreparePlaceAtPoint();
        // The translation is relative to the owner, so the world point is taken through the
        // inverse of the owner's matrix. For an owner shifted by (5, 0, 0), the world point (7, 0,
        // 0) becomes (2, 0, 0).
        OxaMatrix4 matToOwner = pObject->GetOwnerMatrix();
        matToOwner.Invert();
        pObject->SetTranslation(TransformPointByMatrix4(vecPoint, matToOwner));
        pObject->Drag(vecPoint, view.m_vecViewDirection, false, pTarget, vecNear, vecFar);
    }
}

// Starts a drag in the plane of the screen. It picks an object without drawing the model, gathers
// what moves along with it, and records the grab point, the plane through it and every start
// position. Each early return leaves an inactive drag behind, since m_planeDrag is reset right
// after the pick.
void C3dDisplaySystem::ServeDragPick(SViewportCamera& view)
{
    view.m_bPicking = true;
    view.m_bDragPicking = true;
    PickObjects(m_vecDisplayObjects, view, false);
    m_planeDrag = SPlaneDrag();
    OxaDisplayObject* pPicked = m_pPickedObject;
    if (pPicked == nullptr || IsLightOrFan(pPicked))
        return;
    // A force or a collision object must have been selected before it can be dragged. A control
    // point passes these tests unselected.
    if (auto* pForce = dynamic_cast<CForceObject*>(pPicked))
        if (!pForce->IsSelected() || (pForce->m_pType != nullptr && pForce->m_pType->GetClampedInt() == 6))
            return;
    if (auto* pCollision = dynamic_cast<CCollisionObject*>(pPicked); pCollision != nullptr && !pCollision->IsSelected())
        return;

    // The picked object comes first whether it is selected or not. The search in the lambda keeps
    // it from entering a second time when the loops below meet it again.
    std::vector<OxaDisplayObject*> vecDragged{pPicked};
    const auto addSelected = [&vecDragged](OxaDisplayObject* pObject) {
        if (pObject != nullptr && pObject->IsSelected() &&
            std::find(vecDragged.begin(), vecDragged.end(), pObject) == vecDragged.end())
            vecDragged.push_back(pObject);
    };
    if (m_pTreeModel != nullptr)
    {
        for (CForceObject* pForce : m_pTreeModel->m_vecForces)
            addSelected(pForce);
        for (CControlPoint* pPoint : m_pTreeModel->m_vecControlPoints)
            addSelected(pPoint);
    }

    OxaVec3 vecGrab;
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const SViewportCamera& current = *m_apCameras[m_nCurrentViewport];
    if (pProjection == nullptr ||
        !UnprojectWindowPoint(current, pProjection->m_nMouseX, pProjection->m_nMouseY, m_fPickDepth, vecGrab))
        return;
    // The plane is parallel to the screen and passes through the grabbed point, so the drag keeps
    // to the depth at which it began.
    ViewPlaneThrough(current, vecGrab, m_planeDrag.m_afPlane);
    m_planeDrag.m_vecGrabPoint = vecGrab;
    m_planeDrag.m_bActive = true;

    const auto addEntry = [this](OxaDisplayObject* pObject) {
        // The start position is stored with each object, so a movement can be measured from where
        // the drag began.
        m_planeDrag.m_vecEntries.push_back({pObject, pObject->GetTranslation()});
    };
    for (OxaDisplayObject* pObject : vecDragged)
    {
        if (auto* pPoint = dynamic_cast<CControlPoint*>(pObject))
        {
            if (!pPoint->CanTranslate())
                continue;
            if (CNode* pNode = pPoint->GetOwner(0))
            {
                if (pNode->m_pHandDrawn != nullptr)
                    pNode->m_pHandDrawn->bControlPointsEdited = 1;
                // The undo state is saved while the objects still stand at their old positions;
                // saving it after the first movement would lose them.
                g_pSysApp->SaveUndoState(pNode, "screen space translation", false);
            }
            if (pPoint->GetRole() == CControlPoint::eRoleAnchor)
            {
                // A point on the curve carries its two tangent handles with it.
                for (CControlPoint* pHandle : {pPoint->GetPrevPoint(), pPoint->GetNextPoint()})
                    if (pHandle != nullptr)
                        addEntry(pHandle);
            }
            else
                g_pSysApp->SaveUndoState(pPoint, "screen space translation", false);
            addEntry(pPoint);
            continue;
        }
        g_pSysApp->SaveUndoState(pObject, "screen space translation", false);
        addEntry(pObject);
    }
}

// Request 4 gives way to an active stroke, while 7 is served during one. They also differ in what
// keeps the point under the mouse valid: any hit on the model for 4, a hit on a node for 7.
void C3dDisplaySystem::ServeHoverPick(SViewportCamera& view, int nRequest)
{
    if (nRequest == 4 && m_bStrokeActive)
        return;
    if (m_pTreeModel == nullptr)
        return;
    const SModelHit hit = PickModelUnderMouse(*m_pTreeModel, view, m_mouseState, true, m_nPlacingMode != 0);
    m_pTreeModel->SetHoverObject(hit.m_pNode);
    TakeModelPointUnderMouse(nRequest == 4 ? hit.Any() : hit.m_pNode != nullptr, hit.m_fDepth);
}

// Chooses what a drop would land on and shows it as the hover object. The model and the listed
// objects compete by depth as in ServeClickPick, but no selection changes.
void C3dDisplaySystem::ServeDropPick(SViewportCamera& view)
{
    if (m_bStrokeActive || m_pTreeModel == nullptr)
        return;
    const SModelHit hit = PickModelUnderMouse(*m_pTreeModel, view, m_mouseState, true, m_nPlacingMode != 0);
    PickObjects(m_vecDisplayObjects, view, false);
    if (hit.Any() && (m_pPickedObject == nullptr || m_fPickDepth > hit.m_fDepth))
    {
        CGenerator* pGenerator = hit.m_pGenerator;
        CNode* pNode = hit.m_pNode;
        // For a batched template the generator is highlighted, not the single node, in either edit
        // mode.
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr && pGenerator->m_pTemplateNode->IsBatched())
        {
            m_pTreeModel->SetHoverObject(pGenerator);
            m_pTreeModel->m_pNodeUnderMouse = nullptr;
        }
        else if (m_nodeManipulator.m_eEditMode != CNodeManipulator::c_nGeneratorEdit)
            m_pTreeModel->SetHoverObject(pNode);
        else
        {
            m_pTreeModel->m_pNodeUnderMouse = pNode;
            m_pTreeModel->SetHoverObject(pNode != nullptr ? pNode->GetGenerator() : nullptr);
        }
        TakeModelPointUnderMouse(true, hit.m_fDepth);
    }
    else
    {
        // With nothing under the mouse this passes null and so clears the hover, while the last
        // point under the mouse is kept.
        m_pTreeModel->SetHoverObject(m_pPickedObject);
        if (m_pPickedObject != nullptr)
            UpdatePointUnderMouse();
    }
}

void C3dDisplaySystem::ServeFocusPick(SViewportCamera& view)
{
    if (m_pTreeModel == nullptr)
        return;
    // The focus point: the model's surface under the mouse, however it is selected.
    const SModelHit hit = PickModelUnderMouse(*m_pTreeModel, view, m_mouseState, false, m_nPlacingMode != 0);
    // A miss does not switch the lines off; it only makes the point under the mouse invalid.
    if (hit.Any())
        m_bShowFocusLines = true;
    TakeModelPointUnderMouse(hit.Any(), hit.m_fDepth);
}

// Puts the model's depth in place of the one left by an object pick. It has to be stored before
// UpdatePointUnderMouse runs, because that method takes its depth from m_fPickDepth.
void C3dDisplaySystem::TakeModelPointUnderMouse(bool bHit, float fDepth)
{
    if (!bHit)
    {
        m_bPointUnderMouseValid = false;
        return;
    }
    m_fPickDepth = fDepth;
    UpdatePointUnderMouse();
}

// Casts rays through the mouse's pixel and eight pixels around it, and stops at the first that
// yields a vertex or, with Space held, a surface point. It returns true in just those two cases.
// The view passed in supplies both the rays and the pick radius.
bool C3dDisplaySystem::SelectVertexAtMouse(SViewportCamera& view)
{
    CNode* pNode = m_pTreeModel != nullptr ? m_pTreeModel->m_pEditNode : nullptr;
    if (pNode == nullptr)
        return false;
    pNode->EnsureEditData();
    CVertexEditor* pEditor =
        pNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin, m_nodeManipulator.m_nVertexEditLod, true);
    if (pEditor == nullptr || pEditor->m_pSkin == nullptr)
        return false;
    g_pSysApp->SaveUndoState(pNode, "Vertex select", false);
    CEditHelper* pHelper = m_nodeManipulator.m_pEditHelper;
    if (pHelper != nullptr)
        pHelper->SetVertexEditor(pEditor);

    int nX = 0;
    int nY = 0;
    MousePixel(m_mouseState, nX, nY);
    // The pixel itself, then four pixels and then eight pixels away on either axis.
    static const int c_aanProbes[9][2] = {{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4}, {8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    CRayCast caster;
    // Start is paired with End below the loop. The loop therefore leaves by break or continue and
    // not by return.
    caster.Start(pEditor->m_pSkin, 0);
    bool bSelected = false;
    for (const auto& anProbe : c_aanProbes)
    {
        OxaVec3 vecNear;
        OxaVec3 vecFar;
        if (!UnprojectWindowPoint(view, nX + anProbe[0], nY + anProbe[1], 0.0, vecNear) ||
            !UnprojectWindowPoint(view, nX + anProbe[0], nY + anProbe[1], 1.0, vecFar))
            continue;
        OxaVec3 vecDirection = vecFar - vecNear;
        const float fLength = vecDirection.Length();
        // A ray of length 0 has no direction and could not be normalised.
        if (fLength == 0.0f)
            continue;
        vecDirection = vecDirection * (1.0f / fLength);
        SRayCastHit hit;
        SSkinVertex vertex;
        SSkinVertexData data;
        if (!caster.CastRay(vecNear, vecDirection, hit, vertex, &data))
            continue;
        // Without Control the old selection goes as soon as a ray meets the mesh, even if no
        // vertex then lies close enough. A click beside the mesh keeps it.
        if (!g_pSysApp->IsControlDown())
        {
            for (SVertexState& state : pEditor->m_vecStates)
            {
                state.bSelected = false;
                state.fStrength = 0.0f;
            }
            pEditor->m_nSelectedCount = 0;
            pEditor->UpdateInfoText();
        }
        if (g_pSysApp->IsSpaceDown())
        {
            // Space places a surface point where the ray met the mesh.
            pEditor->m_vecFeaturePoints.push_back(data.vecAux1);
            pEditor->m_bEdited = true;
            pNode->InvalidateGeometry();
            if (pHelper != nullptr)
                pEditor->PlaceEditHelper(pHelper);
            bSelected = true;
            break;
        }
        // The pick radius is the world length of ten pixels at the hit.
        const OxaVec3 vecHit = hit.m_vecPoint;
        // Projecting the hit and a point one camera-right vector away gives the pixels per world
        // unit. At 50 pixels the radius is 10 / 50 = 0.2. If a projection fails the radius stays
        // 0, and no distance is below 0, so no vertex is taken.
        OxaVec3 vecA;
        OxaVec3 vecB;
        float fRadius = 0.0f;
        if (ProjectPoint(view, vecHit, vecA) && ProjectPoint(view, vecHit + view.m_vecCameraRight, vecB))
        {
            const float fPixels = std::hypot(vecB.x - vecA.x, vecB.y - vecA.y);
            fRadius = fPixels != 0.0f ? 10.0f / fPixels : 0.0f;
        }
        bool bCorner = false;
        // Only the corners of the triangle that was hit are tried, and the first one within the
        // radius is taken, not the nearest of the three.
        for (uint32_t k = 0; k < 3 && !bCorner; ++k)
        {
            const uint32_t uiVertex = pEditor->m_pSkin->m_pIndices[hit.m_uiFirstIndex + k];
            // The states may be fewer than the mesh's vertices, so the index is checked before
            // use.
            if (uiVertex >= pEditor->m_vecStates.size())
                continue;
            SVertexState& state = pEditor->m_vecStates[uiVertex];
            if ((state.vecPosition - vecHit).Length() < fRadius)
            {
                state.bSelected = true;
                state.fStrength = 1.0f;
                bCorner = true;
            }
        }
        // Runs after the corner has been marked, because the soft selection spreads from the
        // vertices selected.
        pEditor->UpdateSoftSelection(false);
        if (bCorner && pHelper != nullptr)
            pEditor->PlaceEditHelper(pHelper);
        bSelected = bCorner;
        if (bSelected)
            break;
    }
    caster.End();
    return bSelected;
}

// Turns the mouse position and m_fPickDepth into the world point under the mouse, so the depth
// must be set first. It reads the current viewport, not the one being drawn. If there is no
// projection or the unprojection fails, the previous point and its validity are kept.
void C3dDisplaySystem::UpdatePointUnderMouse()
{
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    if (pProjection == nullptr)
        return;
    OxaVec3 vecPoint;
    if (!UnprojectWindowPoint(*m_apCameras[m_nCurrentViewport], pProjection->m_nMouseX, pProjection->m_nMouseY,
                              m_fPickDepth, vecPoint))
        return;
    m_bPointUnderMouseValid = true;
    m_vecPointUnderMouse = vecPoint;
    // Every camera gets the same point, also those of the viewports the mouse is not in.
    for (SViewportCamera* pCamera : m_apCameras)
        pCamera->m_vecPointUnderMouse = m_vecPointUnderMouse;
}

// Builds the selection list anew and hands it to both manipulators. Call it after every change of
// the selection. The transform manipulator is placed first and is updated even during a node
// handle drag; only the node handles are then left alone.
int C3dDisplaySystem::RefreshManipulator()
{
    // The selection: every listed object's selected subtree, with the anchors of selected nodes or generators.
    // The anchors come after everything else: a selection led by a node gets the node's handles, also when the
    // node's anchor stands before the model in the view's list.
    std::vector<OxaDisplayObject*> vecSelected;
    std::vector<OxaDisplayObject*> vecAnchors;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
    {
        if (pObject == nullptr)
            continue;
        if (auto* pAnchor = dynamic_cast<CAnchor*>(pObject); pAnchor != nullptr)
        {
            pObject->CollectSelected(vecAnchors);
            // An anchor also counts when its target node or that node's generator is selected,
            // even if the anchor itself is not. The search prevents a second entry when
            // CollectSelected has already added it.
            const CGenerator* pGenerator = pAnchor->m_pTarget != nullptr ? pAnchor->m_pTarget->GetGenerator() : nullptr;
            if (pAnchor->m_pTarget != nullptr &&
                (pAnchor->m_pTarget->IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected())) &&
                std::find(vecAnchors.begin(), vecAnchors.end(), pObject) == vecAnchors.end())
                vecAnchors.push_back(pObject);
            continue;
        }
        pObject->CollectSelected(vecSelected);
    }
    for (OxaDisplayObject* pAnchor : vecAnchors)
        if (std::find(vecSelected.begin(), vecSelected.end(), pAnchor) == vecSelected.end())
            vecSelected.push_back(pAnchor);

    CNode* pEditNode = m_pTreeModel != nullptr ? m_pTreeModel->m_pEditNode : nullptr;
    CEditHelper* pHelper = m_nodeManipulator.m_pEditHelper;
    const bool bVertexTool = FreehandTool() == CNodeManipulator::c_nVertexEditTool;
    CVertexEditor* pEditor = nullptr;
    if (bVertexTool && m_pTreeModel != nullptr)
    {
        // The vertex editor follows the level of detail the model shows, so the vertices edited
        // are those on screen.
        if (m_pTreeModel->m_nCurrentLod != m_nodeManipulator.m_nVertexEditLod)
            m_nodeManipulator.m_nVertexEditLod = m_pTreeModel->m_nCurrentLod;
        if (pEditNode != nullptr && pEditNode->HasEditableGeometry())
            pEditNode->EnsureEditData();
        if (pEditNode != nullptr)
            pEditor = pEditNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin,
                                                 m_nodeManipulator.m_nVertexEditLod, false);
        // The helper is placed only when it belongs to another editor, which keeps its position
        // over repeated refreshes.
        if (pEditor != nullptr && pHelper != nullptr && pHelper->GetVertexEditor() != pEditor)
            pEditor->PlaceEditHelper(pHelper);
    }

    SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    if (bVertexTool && pEditor != nullptr && pEditor->m_nSelectedCount > 0)
    {
        // The gizmo moves the selected vertices through the vertex mover alone.
        if (pHelper != nullptr && pHelper->GetVertexEditor() != nullptr)
            m_transformManipulator.Place(view, {pHelper});
    }
    else
        m_transformManipulator.Place(view, vecSelected);

    // A handle being dragged stays where it is: rebuilding the handles would pull it out from under the drag.
    if (m_nodeManipulator.m_bDragging)
        return 0;
    const SMouseState& mouse = m_mouseState.GetRecord();
    const int nMouseX = static_cast<int>(mouse.vecPosition.x);
    const int nMouseY = static_cast<int>(mouse.vecPosition.y);
    if (m_pTreeModel != nullptr && m_pTreeModel->m_sTimelineData.m_bGrowth)
    {
        // Growth on the timeline shows the tree as it grows; nothing of it can be edited meanwhile.
        m_pTreeModel->SetEditNode(nullptr);
        // Growth passes an empty list, whereas an empty selection further down passes null. The
        // two calls are not the same for RebuildHandles, so keep them apart.
        const std::vector<OxaDisplayObject*> vecNone;
        m_nodeManipulator.RebuildHandles(&vecNone, nMouseX, nMouseY, &view);
        return 0;
    }
    m_nodeManipulator.RebuildHandles(vecSelected.empty() ? nullptr : &vecSelected, nMouseX, nMouseY, &view);
    return 0;
}

bool C3dDisplaySystem::UpdateManipulatorAtMouse()
{
    const SMouseState& mouse = m_mouseState.GetRecord();
    return m_nodeManipulator.UpdateAtMouse(static_cast<int>(mouse.vecPosition.x),
                                           static_cast<int>(mouse.vecPosition.y), m_apCameras[m_nCurrentViewport]);
}

namespace
{
// Selects an object when its whole box, taken to world space, lies strictly inside the given box.
// With the given box from 0 to 10 in x, an object from 1 to 5 passes and one from 0 to 5 does not,
// because touching the edge is not inside.
void SelectInsideBox(OxaDisplayObject* pObject, const OxaMatrix4& matParent, const OxaBox& box)
{
    OxaMatrix4 matLocal;
    // The local matrix is multiplied onto the parent's, so a child's box is placed through all the
    // objects above it.
    const OxaMatrix4 matWorld =
        pObject->GetMatrix(matLocal) != nullptr ? MultiplyMatrix4x4(matParent, matLocal) : matParent;
    const OxaBox& boxOwn = pObject->GetBoundingBox();
    if (!pObject->IsHiddenOrConcealed() && boxOwn.IsValid())
    {
        OxaBox boxWorld = boxOwn;
        boxWorld.TransformByMatrix4(matWorld);
        const bool bInside = boxWorld.m_vecMin.x > box.m_vecMin.x && boxWorld.m_vecMin.y > box.m_vecMin.y &&
                             boxWorld.m_vecMin.z > box.m_vecMin.z && boxWorld.m_vecMax.x < box.m_vecMax.x &&
                             boxWorld.m_vecMax.y < box.m_vecMax.y && boxWorld.m_vecMax.z < box.m_vecMax.z;
        if (bInside)
            pObject->SetSelected(true);
    }
    // The children are visited even when the parent is hidden or lies outside, since each object
    // is judged by its own box.
    for (OxaDisplayObject* pChild : pObject->GetChildren())
        if (pChild != nullptr)
            SelectInsideBox(pChild, matWorld, box);
}
} // namespace

void C3dDisplaySystem::SelectInBox(const OxaBox& box)
{
    // Holding Control adds to the selection; otherwise the box starts a new one.
    if (!g_pSysApp->IsControlDown())
        g_pSysApp->SelectAll(false);
    const OxaMatrix4 matIdentity;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        if (pObject != nullptr)
            SelectInsideBox(pObject, matIdentity, box);
    g_pSysApp->ActivateTreeWindow(nullptr);
}

void C3dDisplaySystem::ClearSelection()
{
    // All objects are gathered before the first one is deselected, so nothing SetSelected does can
    // disturb the walk through the children.
    std::vector<OxaDisplayObject*> vecAll;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        if (pObject != nullptr)
            pObject->CollectObjects(vecAll, false);
    for (OxaDisplayObject* pObject : vecAll)
        pObject->SetSelected(false);
}

// Removes every reference this display system holds to an object that is going away. Call it while
// the object still exists, because the dynamic_cast below reads its type. The comparisons
// themselves look at addresses only.
void C3dDisplaySystem::ForgetObject(OxaDisplayObject* pObject)
{
    if (pObject == nullptr)
        return;
    // The members have different pointer types, so each is converted to the common base before
    // comparing. With several base classes the plain addresses of one object could differ.
    const auto forget = [pObject](auto*& pPointer) {
        if (pPointer != nullptr && static_cast<const OxaDisplayObject*>(pPointer) == pObject)
            pPointer = nullptr;
    };
    forget(m_pPickedObject);
    forget(m_pPendingMenuObject);
    forget(m_pEditNode);
    forget(m_pMouseUpReceiver);
    if (m_pHoverObject == pObject)
    {
        m_pHoverObject = nullptr;
        m_strHoverText.clear();
    }
    for (SViewportCamera* pCamera : m_apCameras)
        if (pCamera != nullptr)
            forget(pCamera->m_pCursorObject);
    // This record is shared by all display systems, so it may hold an object that another view
    // picked.
    if (g_sOverlayPick.m_pObject == pObject)
        g_sOverlayPick.m_pObject = nullptr;
    // The drag goes on with the objects that remain. When none are left, the whole drag is reset
    // and so becomes inactive.
    std::erase_if(m_planeDrag.m_vecEntries, [pObject](const SPlaneDragEntry& entry) { return entry.m_pObject == pObject; });
    if (m_planeDrag.m_vecEntries.empty())
        m_planeDrag = SPlaneDrag();
    m_transformManipulator.Forget(pObject);
    // A placement ends with the object that asked for it, or its mode would stay on with nobody to
    // receive the result.
    if (auto* pRequester = dynamic_cast<CGrovanithBaseObject*>(pObject);
        pRequester != nullptr && m_pPlacingObject == pRequester)
    {
        m_pPlacingObject = nullptr;
        m_nPlacingMode = 0;
    }
    // When the model itself is the object going away, its own members are left alone.
    if (m_pTreeModel != nullptr && pObject != static_cast<OxaDisplayObject*>(m_pTreeModel))
    {
        if (m_pTreeModel->m_pHoverObject == pObject)
            m_pTreeModel->m_pHoverObject = nullptr;
        if (static_cast<OxaDisplayObject*>(m_pTreeModel->m_pNodeUnderMouse) == pObject)
            m_pTreeModel->m_pNodeUnderMouse = nullptr;
    }
}

// Gives the ends of the mouse's ray on the near and far planes of the current viewport. If only
// the second unprojection fails, vecStart has already been written, so the fallback sets both ends
// and the caller gets a matching pair.
void C3dDisplaySystem::GetMouseRay(OxaVec3& vecStart, OxaVec3& vecEnd)
{
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    const SMouseState& mouse = m_mouseState.GetRecord();
    const double dX = static_cast<int>(mouse.vecPosition.x);
    const double dY = static_cast<int>(mouse.vecPosition.y);
    if (UnprojectWindowPoint(view, dX, dY, 0.0, vecStart) && UnprojectWindowPoint(view, dX, dY, 1.0, vecEnd))
        return;
    g_pSysApp->Print("%s", "<warning> Failed to compute automatic force location\n");
    vecStart = OxaVec3(0.0f, -10.0f, 0.0f);
    vecEnd = OxaVec3(0.0f, 10.0f, 0.0f);
}
