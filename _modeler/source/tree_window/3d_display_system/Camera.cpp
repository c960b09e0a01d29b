#include <GL/glew.h>

#include "tree_window/3d_display_system/Camera.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/CameraViewMatrices.h"
#include "tree_window/3d_display_system/Perspective.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include <algorithm>

CCamera::CCamera(OxaGrid* pGrid, SViewportCamera* pViewportCamera, Oxa3dCamera* pCamera, int nCameraIndex)
    : CProjection(pGrid, pViewportCamera), m_pCamera(pCamera), m_nCameraIndex(nCameraIndex)
{
}

void CCamera::ResolveCameraIndex(const std::vector<Oxa3dCamera*>& vecCameras)
{
    if (m_nCameraIndex < 0 || static_cast<size_t>(m_nCameraIndex) >= vecCameras.size())
        return;
    m_pCamera = vecCameras[static_cast<size_t>(m_nCameraIndex)];
    m_nCameraIndex = -1;
}

void CCamera::Apply(bool bPicking)
{
    if (m_nCameraIndex != -1)
        ResolveCameraIndex(g_pSysApp->GetCameraList());
    SViewportCamera& view = *m_pViewportCamera;
    if (m_pCamera == nullptr)
    {
        ApplyPlainPerspective(bPicking);
        m_pGrid->GetDef()->m_cView = SGridRect{-1.0f, -1.0f, 1.0f, 1.0f};
        return;
    }
    m_pCamera->ApplyView(&view);
    const int nKind = m_pCamera->GetProjectionMode();
    double adProjection[16];
    CameraObjectProjection(nKind, view.m_fFieldOfView, m_fAspectRatio, view.m_fClipNear, view.m_fClipFar,
                           adProjection);
    glMatrixMode(GL_PROJECTION);
    if (bPicking)
    {
        // The record's viewport as the camera left it: the pick region lies in the viewport being drawn.
        const int anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth,
                                   view.m_nViewportHeight};
        double adPick[16];
        PickMatrix(m_nMouseX + anViewport[0], m_nMouseY + anViewport[1], 6.0, 6.0, anViewport, adPick);
        MultiplyMatrices(adPick, adProjection, view.m_adPickProjection);
    }
    glLoadMatrixd(adProjection);
    view.m_bOrthographic = nKind == Oxa3dCamera::eProjectionOrthographic;
    glMatrixMode(GL_MODELVIEW);
    const OxaMatrix4 matModelView = CameraObjectModelView(view.m_matCamera);
    glLoadMatrixf(matModelView.m);
    const float fExtent = m_pCamera->GetGridExtent();
    m_pGrid->GetDef()->m_cView = SGridRect{-fExtent, -fExtent, fExtent, fExtent};
    CaptureViewMatrices(bPicking);
}

void CCamera::DrawGrid()
{
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    OxaGridDef* pGrid = m_pGrid->GetDef();
    const float fHalf = PerspectiveGridHalfSize(m_boxExtents, pGrid->m_nSpacing, pGrid->m_fDensity);
    pGrid->m_cView = SGridRect{-fHalf, -fHalf, fHalf, fHalf};
    pGrid->Draw();
    glPopAttrib();
}

std::string CCamera::GetLabel()
{
    return m_pCamera != nullptr ? m_pCamera->GetName() : "No camera specified";
}

bool CCamera::CameraMayMove() const
{
    return m_pCamera != nullptr && m_pCamera->GetMovementMode() == 0;
}

void CCamera::ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    if (CameraMayMove())
        m_pCamera->FrameBox(m_boxExtents, vecDirection, vecUp, fMargin);
}

void CCamera::ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    if (CameraMayMove())
        m_pCamera->FrameBox(box, vecDirection, vecUp, fMargin);
}

void CCamera::OnObjectRemoved(OxaDisplayObject* pObject)
{
    if (pObject == m_pCamera)
        m_pCamera = nullptr;
}

bool CCamera::Animate()
{
    return m_pCamera != nullptr && m_pCamera->IsAnimating();
}

void CCamera::LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonDown(x, y, pState, bNavigate);
    if (CameraMayMove())
        m_pCamera->OnMouseDown(pState);
}

void CCamera::LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonUp(x, y, pState, bNavigate);
    if (CameraMayMove())
        m_pCamera->OnMouseUp(pState);
}

void CCamera::MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonDown(x, y, pState, bNavigate);
    if (CameraMayMove())
        m_pCamera->OnMouseDown(pState);
}

void CCamera::MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonUp(x, y, pState, bNavigate);
    if (CameraMayMove())
        m_pCamera->OnMouseUp(pState);
}

void CCamera::MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase)
{
    CProjection::MouseMove(x, y, dx, dy, pState, bNavigate, pRebase);
    if (CameraMayMove())
        m_pCamera->OnMouseMove(pState, pRebase, float(dx), float(dy));
}

void CCamera::MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MouseWheel(x, y, nDelta, pState, bNavigate);
    if (CameraMayMove())
        m_pCamera->OnMouseWheel(pState, nDelta);
}

void CCamera::SaveXml(OxaXMLInterface& xml)
{
    CProjection::SaveXml(xml);
    if (m_pCamera == nullptr)
        return;
    const std::vector<Oxa3dCamera*> vecCameras = g_pSysApp->GetCameraList();
    const auto it = std::find(vecCameras.begin(), vecCameras.end(), m_pCamera);
    xml.WriteChildInt("Camera_Index", it != vecCameras.end() ? static_cast<int>(it - vecCameras.begin()) : -1);
}

bool CCamera::LoadXml(OxaXMLInterface& xml)
{
    CProjection::LoadXml(xml);
    m_nCameraIndex = xml.ReadChildInt("Camera_Index", -1);
    return m_nCameraIndex != -1;
}
