// Picking at draw time: the pick framebuffer shared by every display system, the pending request of the mouse
// input (the focus point under the mouse; the other requests are only consumed so far), the point under the
// mouse, the mouse ray and the manipulator refresh.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/PickFramebuffer.h"

#include <GL/glu.h>

#include <QOpenGLFramebufferObject>

SPickFramebuffer g_sPickFramebuffer;

void C3dDisplaySystem::ProcessPendingPick()
{
    m_pPendingMenuObject = nullptr;
    if (glUseProgram != nullptr)
        glUseProgram(0);
    // One framebuffer serves every view; it is made again for another view or another size.
    if (!g_sPickFramebuffer.m_bValid || g_sPickFramebuffer.m_pOwner != this ||
        g_sPickFramebuffer.m_pFramebuffer == nullptr || g_sPickFramebuffer.m_pFramebuffer->width() != m_nWidth ||
        g_sPickFramebuffer.m_pFramebuffer->height() != m_nHeight)
    {
        delete g_sPickFramebuffer.m_pFramebuffer;
        QOpenGLFramebufferObjectFormat format;
        format.setMipmap(false);
        format.setSamples(0);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setInternalTextureFormat(GL_RGBA);
        g_sPickFramebuffer.m_pFramebuffer = new QOpenGLFramebufferObject(m_nWidth, m_nHeight, format);
        g_sPickFramebuffer.m_bValid = true;
        g_sPickFramebuffer.m_pOwner = this;
    }
    QOpenGLFramebufferObject* pFramebuffer = g_sPickFramebuffer.m_pFramebuffer;
    pFramebuffer->bind();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SViewportCamera& view = *m_apCameras[m_nDrawnViewport];
    const SMouseState& mouse = m_mouseState.GetRecord();
    const int nX = static_cast<int>(mouse.vecPosition.x);
    const int nY = static_cast<int>(mouse.vecPosition.y);
    if (m_nPendingPick == 6 && m_pTreeModel != nullptr)
    {
        // The focus point: the model's surface under the mouse, however it is selected.
        view.m_bPicking = true;
        CGenerator* pGenerator = nullptr;
        CNode* pNode = nullptr;
        float fDepth = 1.0f;
        m_pTreeModel->PickAtPixel(pGenerator, pNode, fDepth, view, nX, nY, false, m_nPlacingMode != 0);
        if (pGenerator != nullptr || pNode != nullptr)
        {
            m_bShowFocusLines = true;
            m_fPickDepth = fDepth;
            UpdatePointUnderMouse();
        }
        else
            m_bPointUnderMouseValid = false;
    }

    view.m_bPicking = false;
    if (glUseProgram != nullptr)
        glUseProgram(0);
    pFramebuffer->release();
    m_nPendingPick = 0;
}

void C3dDisplaySystem::UpdatePointUnderMouse()
{
    const CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const SViewportCamera& view = *m_apCameras[m_nCurrentViewport];
    if (pProjection == nullptr)
        return;
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adPoint[3] = {};
    if (gluUnProject(pProjection->m_nMouseX, pProjection->m_nMouseY, m_fPickDepth, view.m_adModelView,
                     view.m_adProjection, anViewport, &adPoint[0], &adPoint[1], &adPoint[2]) != GL_TRUE)
        return;
    m_bPointUnderMouseValid = true;
    m_vecPointUnderMouse = OxaVec3(float(adPoint[0]), float(adPoint[1]), float(adPoint[2]));
    for (SViewportCamera* pCamera : m_apCameras)
        pCamera->m_vecPointUnderMouse = m_vecPointUnderMouse;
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
