/*
 * Points a viewport at a scene camera and keeps that link across saving and loading. The camera is
 * held either as a pointer or as a pending list index, which ResolveSceneCamera turns into the
 * pointer. Apply resolves first, reads the camera into a lens, fits the lens to the current GL
 * viewport, loads the fitted matrices and then updates the shared view record. ReadLens writes to
 * that record too, so it is more than a getter.
 */
#include <GL/glew.h>

#include "tree_window/3d_display_system/SceneCameraProjection.h"

#include "fbx/FbxCameraMatrices.h"
#include "forces/SceneCamera.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/CameraViewMatrices.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include <algorithm>

namespace
{
// A property the camera lacks yields dDefault, so RotationOnly falls back to the X axis with angle
// 0, which is no turn.
double RealProperty(CSceneCamera& camera, const char* szName, double dDefault)
{
    OxaProperty* pProperty = camera.FindProperty(szName);
    return pProperty != nullptr ? pProperty->GetFloat() : dDefault;
}

// The camera's turn alone, from its rotation properties (the axis normalised unless it is zero).
OxaMatrix4 RotationOnly(CSceneCamera& camera)
{
    OxaVec3 vecAxis(static_cast<float>(RealProperty(camera, "Transform:Rotation:Axis X", 1.0)),
                    static_cast<float>(RealProperty(camera, "Transform:Rotation:Axis Y", 0.0)),
                    static_cast<float>(RealProperty(camera, "Transform:Rotation:Axis Z", 0.0)));
    if (vecAxis != OxaVec3())
        vecAxis.Normalize();
    const float fAngle = static_cast<float>(RealProperty(camera, "Transform:Rotation:Angle", 0.0));
    OxaMatrix3 matTurn;
    // A zero axis has no direction to turn about, so matTurn is then left as constructed.
    if (vecAxis != OxaVec3())
        matTurn.RotateAboutAxis(vecAxis, fAngle);
    OxaMatrix4 mat;
    // Both matrices are column-major, with a stride of 3 in the source and 4 in the target. Only
    // the upper left 3x3 block is written, so no translation comes in.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            mat.m[r + 4 * c] = matTurn.m[r + 3 * c];
    return mat;
}
} // namespace

CSceneCameraProjection::CSceneCameraProjection(OxaGrid* pGrid, SViewportCamera* pViewportCamera,
                                               CSceneCamera* pSceneCamera, int nSceneCameraIndex)
    : CProjection(pGrid, pViewportCamera), m_pSceneCamera(pSceneCamera), m_nSceneCameraIndex(nSceneCameraIndex)
{
}

void CSceneCameraProjection::ResolveSceneCamera()
{
    // A camera already held wins over any index, and -1 means nothing is pending.
    if (m_pSceneCamera != nullptr || m_nSceneCameraIndex == -1)
        return;
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    if (pModel == nullptr)
        return;
    const std::vector<CSceneCamera*>& vecCameras = pModel->m_vecSceneCameras;
    if (m_nSceneCameraIndex >= 0 && static_cast<size_t>(m_nSceneCameraIndex) < vecCameras.size())
    {
        // The index is given up only once a real camera is found. A place outside the list or a
        // null entry keeps it, so the next call tries again.
        m_pSceneCamera = vecCameras[static_cast<size_t>(m_nSceneCameraIndex)];
        if (m_pSceneCamera != nullptr)
            m_nSceneCameraIndex = -1;
    }
    else
        m_pSceneCamera = nullptr;
}

std::string CSceneCameraProjection::GetLabel()
{
    ResolveSceneCamera();
    return m_pSceneCamera != nullptr ? m_pSceneCamera->GetName() : "Camera Projection (ERROR: no camera)";
}

SSceneCameraLens CSceneCameraProjection::ReadLens()
{
    SSceneCameraLens sLens;
    // Without a camera the lens keeps its default values, and Apply still passes it to the fit.
    if (m_pSceneCamera == nullptr)
        return sLens;
    CSceneCamera& camera = *m_pSceneCamera;
    sLens.m_nType = camera.GetKind();
    sLens.m_dAspect = camera.GetAspectRatio();
    sLens.m_dWidth = camera.m_fWidth;
    sLens.m_dHeight = camera.m_fHeight;
    sLens.m_dDepth = camera.m_fDepth;
    sLens.m_dFieldOfView = camera.m_pFieldOfView->GetFloat();
    sLens.m_dNear = camera.m_pNear->GetFloat();
    sLens.m_dFar = camera.m_pFar->GetFloat();
    // The camera's own place (a scene camera stands in the model's frame).
    camera.GetMatrix(sLens.m_matWorld);
    SViewportCamera& view = *m_pViewportCamera;
    if (sLens.m_nType == CSceneCamera::eKindPerspective)
    {
        view.m_fClipNear = static_cast<float>(sLens.m_dNear);
        view.m_fClipFar = static_cast<float>(sLens.m_dFar);
    }
    else if (sLens.m_nType == CSceneCamera::eKindFbx)
    {
        // The record's present clip distances go in as the starting values, and they are written
        // back only if the evaluation succeeds; on failure the record stays as it was.
        float fNear = view.m_fClipNear;
        float fFar = view.m_fClipFar;
        float fAspect = static_cast<float>(sLens.m_dAspect);
        SFbxCameraMatrices sMatrices;
        if (camera.EvaluateFbxProjection(fNear, fFar, fAspect, sMatrices))
        {
            // The FBX model-view is folded into the projection and acts first, which fits the
            // identity model-view that Apply loads.
            MultiplyMatrices(sMatrices.m_adProjection, sMatrices.m_adModelView, sLens.m_adFbxProjection);
            view.m_fClipNear = fNear;
            view.m_fClipFar = fFar;
        }
    }
    else if (sLens.m_nType != CSceneCamera::eKindOrthographic)
        sLens.m_nType = 3; // a kind without a projection: the identity
    return sLens;
}

void CSceneCameraProjection::Apply(bool bPicking)
{
    ResolveSceneCamera();
    m_rectBarA = SViewportBar();
    m_rectBarB = SViewportBar();
    static_assert(sizeof(GLint) == sizeof(int));
    // The viewport must be read before the fit, which takes it as input and may then ask for
    // another one.
    glGetIntegerv(GL_VIEWPORT, reinterpret_cast<GLint*>(m_viewport));
    SViewportCamera& view = *m_pViewportCamera;
    const SSceneCameraLens sLens = ReadLens();
    const SSceneCameraFit sFit =
        FitSceneCamera(sLens, m_viewport, m_uiWidth, m_uiHeight, m_fAspectRatio, view.m_bKeepViewport);
    if (sFit.m_bSetViewport)
        glViewport(sFit.m_anViewport[0], sFit.m_anViewport[1], sFit.m_anViewport[2], sFit.m_anViewport[3]);
    m_rectBarA = sFit.m_rectBarA;
    m_rectBarB = sFit.m_rectBarB;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(sFit.m_adProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // No pick region: while picking, the record's pick projection keeps what it held.
    CaptureViewMatrices(bPicking);
    // The record learns of the scene camera even when the pointer is null, so its readers must
    // allow for that. In that case m_matView is not touched and keeps its earlier value.
    view.m_bSceneCameraView = true;
    view.m_pSceneCamera = m_pSceneCamera;
    if (m_pSceneCamera == nullptr)
    {
        view.m_bOrthographic = false;
        return;
    }
    view.m_bOrthographic = sLens.m_nType == CSceneCamera::eKindOrthographic;
    OxaMatrix4 matRotation = RotationOnly(*m_pSceneCamera);
    // The quarter turn is the right-hand factor, so it acts before the camera's own rotation.
    if (sLens.m_nType == CSceneCamera::eKindPerspective)
        matRotation = MultiplyMatrix4x4(matRotation, QuarterTurnAboutX());
    view.m_matView = matRotation;
}

void CSceneCameraProjection::SaveXml(OxaXMLInterface& xml)
{
    CProjection::SaveXml(xml);
    if (g_pSysApp->IsRestoringSnapshot())
        return;
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    if (pModel == nullptr)
        return;
    const std::vector<CSceneCamera*>& vecCameras = pModel->m_vecSceneCameras;
    const auto it = std::find(vecCameras.begin(), vecCameras.end(), m_pSceneCamera);
    // The separate null test matters because the search would also match a null entry in the list;
    // a missing camera must be written as -1.
    xml.WriteChildInt("index", it != vecCameras.end() && m_pSceneCamera != nullptr
                                   ? static_cast<int>(it - vecCameras.begin())
                                   : -1);
}

bool CSceneCameraProjection::LoadXml(OxaXMLInterface& xml)
{
    CProjection::LoadXml(xml);
    if (!g_pSysApp->IsRestoringSnapshot())
    {
        // Without an "index" element the present index stays. ResolveSceneCamera then binds it at
        // once if the active model is there, otherwise a later Apply or GetLabel does.
        m_nSceneCameraIndex = xml.ReadChildInt("index", m_nSceneCameraIndex);
        ResolveSceneCamera();
    }
    return true;
}
