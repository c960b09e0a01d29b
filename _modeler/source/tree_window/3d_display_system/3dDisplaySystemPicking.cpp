// Picking at draw time: the pick framebuffer shared by every display system, the pending request of the mouse
// input (so far only consumed), the mouse ray and the manipulator refresh.
#include <GL/glew.h>

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"

#include <GL/glu.h>

SPickFramebuffer g_sPickFramebuffer;

void C3dDisplaySystem::ProcessPendingPick()
{
    m_nPendingPick = 0;
}

int C3dDisplaySystem::RefreshManipulator()
{
    // The transform manipulator's targets come with the pick pass; the node manipulator rebuilds its handles
    // from the selected display objects (none: the node under edit) at the mouse in the current view.
    std::vector<OxaDisplayObject*> vecSelected;
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        if (pObject != nullptr && pObject->IsSelected())
            vecSelected.push_back(pObject);
    const SMouseState& mouse = m_mouseState.GetRecord();
    m_nodeManipulator.RebuildHandles(vecSelected.empty() ? nullptr : &vecSelected,
                                     static_cast<int>(mouse.vecPosition.x), static_cast<int>(mouse.vecPosition.y),
                                     m_apCameras[m_nCurrentViewport]);
    return 0;
}

void C3dDisplaySystem::GetMouseRay(OxaVec3& vecStart, OxaVec3& vecEnd)
{
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    const SMouseState& mouse = m_mouseState.GetRecord();
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adStart[3] = {};
    GLdouble adEnd[3] = {};
    if (gluUnProject(mouse.vecPosition.x, mouse.vecPosition.y, 0.0, view.m_adModelView, view.m_adProjection, anViewport,
                     &adStart[0], &adStart[1], &adStart[2]) == GL_TRUE &&
        gluUnProject(mouse.vecPosition.x, mouse.vecPosition.y, 1.0, view.m_adModelView, view.m_adProjection, anViewport,
                     &adEnd[0], &adEnd[1], &adEnd[2]) == GL_TRUE)
    {
        vecStart = OxaVec3(float(adStart[0]), float(adStart[1]), float(adStart[2]));
        vecEnd = OxaVec3(float(adEnd[0]), float(adEnd[1]), float(adEnd[2]));
        return;
    }
    g_pSysApp->Print("%s", "<warning> Failed to compute automatic force location\n");
    vecStart = OxaVec3(0.0f, -10.0f, 0.0f);
    vecEnd = OxaVec3(0.0f, 10.0f, 0.0f);
}
