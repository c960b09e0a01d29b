/*
 * Runs the perspective viewport around a camera object that it owns: input passes through the base
 * class and then to that camera, which holds the actual placement. Apply has the camera fill the
 * shared SViewportCamera, builds the projection from it and loads both matrices; DropCamera later
 * reads the same structure. A placement is a matrix together with a navigation pivot, and the
 * pasted, saved and loaded ones all return through PlaceCamera. FlyTo only records a flight, which
 * Animate then carries out call by call.
 */
#include <GL/glew.h>

#include "tree_window/3d_display_system/Perspective.h"

#include "forces/SceneCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"
#include "tree_window/TreeViewStatics.h"

#include <cmath>

namespace
{
// The rotation (as a matrix) that turns a onto b by the shortest arc; none when either is zero, they point the same
// way or the angle is not above 0.001 degrees. Opposite vectors have no shortest arc: they turn half about the
// fallback axis, which the caller picks perpendicular to both.
OxaMatrix3 ShortestArc(const OxaVec3& vecA, const OxaVec3& vecB, const OxaVec3& vecFallbackAxis)
{
    OxaMatrix3 mat;
    const float fLengths = vecA.Length() * vecB.Length();
    // Also keeps the division below from dividing by zero.
    if (fLengths == 0.0f)
        return mat;
    // Rounding can push the cosine slightly outside -1 to 1, where acos returns NaN, so both ends
    // are handled without calling it.
    const float c = Dot(vecA, vecB) / fLengths;
    if (c >= 1.0f)
        return mat;
    // The factor converts radians to degrees. Turning +Y onto +X gives c = 0, so 90 degrees, about
    // the axis -Z.
    const float fAngle = c <= -1.0f ? 180.0f : std::acos(c) * 57.295776f;
    if (fAngle <= 0.001f)
        return mat;
    OxaVec3 vecAxis = Cross(vecA, vecB);
    // Opposite vectors have a zero cross product, which has no direction to normalise.
    if (vecAxis == OxaVec3())
        vecAxis = vecFallbackAxis;
    mat.RotateAboutAxis(vecAxis.Normalized(), fAngle);
    return mat;
}
} // namespace

float PerspectiveGridHalfSize(const OxaBox& boxExtents, int nSpacing, float fDensity)
{
    float fHalf = 0.5f * GetBoxLongestExtent(boxExtents);
    const float fStep = float(nSpacing) * fDensity;
    // Rounds up to whole cells and always past the box: with a step of 10, a half extent of 45
    // becomes 50 and one of exactly 50 becomes 60. A zero step would divide by zero, so the half
    // extent then stays unrounded.
    if (fStep != 0.0f)
        fHalf = std::trunc(fHalf / fStep + 1.0f) * fStep;
    return fHalf;
}

OxaVec4 DroppedCameraRotation(const OxaVec3& vecDirection, const OxaVec3& vecUp)
{
    // First the camera's +Y onto the view direction (about +Z when the view looks exactly along -Y), then the turned
    // +Z onto the view's up axis (about the view direction when they are exactly opposite).
    const OxaMatrix3 matFirst = ShortestArc(OxaVec3(0.0f, 1.0f, 0.0f), vecDirection, OxaVec3(0.0f, 0.0f, 1.0f));
    // The first turn carries the up axis along, so the second must start from where it landed. As
    // long as vecUp is perpendicular to the view direction, the second turn runs about that
    // direction and does not disturb it.
    const OxaVec3 vecTurnedUp = TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, 1.0f), matFirst);
    const OxaMatrix3 matSecond = ShortestArc(vecTurnedUp, vecUp, vecDirection);
    // Looking along +X with +Z up, the first turn is 90 degrees about -Z and the second is none,
    // so the result is the first turn alone.
    return MultiplyMatrix3x3(matSecond, matFirst).GetAxisAngle();
}

CPerspective::CPerspective(OxaGrid* pGrid, SViewportCamera* pViewportCamera)
    : CProjection(pGrid, pViewportCamera), m_pCamera(new C3dCamera)
{
    m_pCamera->SetName("Perspective Camera");
}

CPerspective::~CPerspective()
{
    // The camera lives exactly as long as this projection, so a pointer obtained from GetCamera
    // must not be kept beyond it.
    delete m_pCamera;
}

Oxa3dCamera* CPerspective::GetCamera()
{
    return m_pCamera;
}

OxaMatrix4 CPerspective::GetCameraMatrix()
{
    OxaMatrix4 mat;
    m_pCamera->GetMatrix(mat);
    return mat;
}

const OxaVec3& CPerspective::GetPivot() const
{
    return m_pCamera->GetNavigation()->GetPivot();
}

void CPerspective::PlaceCamera(const OxaMatrix4& matCamera, const OxaVec3& vecPivot)
{
    // Matrix and pivot belong together: with the matrix alone, navigation would go on around the
    // pivot of the previous placement.
    m_pCamera->SetMatrix(matCamera);
    m_pCamera->GetNavigation()->SetPivot(vecPivot);
}

void CPerspective::Apply(bool bPicking)
{
    if (m_pCamera == nullptr)
    {
        ApplyPlainPerspective(bPicking);
        return;
    }
    SViewportCamera& view = *m_pViewportCamera;
    m_pCamera->SetWorldMatrix(GetCameraMatrix());
    // Must come before the projection is built: the field of view, the clip distances and the view
    // matrix used below are all read from this structure.
    m_pCamera->ApplyView(&view);

    double adPerspective[16];
    PerspectiveMatrix(view.m_fFieldOfView, m_fAspectRatio, view.m_fClipNear, view.m_fClipFar, adPerspective);
    glMatrixMode(GL_PROJECTION);
    if (bPicking)
    {
        int anViewport[4] = {};
        ReadGlViewport(anViewport);
        double adPick[16];
        PickMatrix(m_nMouseX + anViewport[0], m_nMouseY + anViewport[1], 6.0, 6.0, anViewport, adPick);
        // The pick matrix is the left factor, so it narrows the finished perspective to 6 by 6
        // pixels around the mouse. The product goes only into the viewport camera; the projection
        // loaded for drawing is the plain one, even while picking.
        MultiplyMatrices(adPick, adPerspective, view.m_adPickProjection);
    }
    glLoadMatrixd(adPerspective);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m_matView.m);
    // The plane views set this flag to true in their own Apply, so it has to be written here as
    // well. The capture follows once both matrices are loaded.
    view.m_bOrthographic = false;
    CaptureViewMatrices(bPicking);
}

void CPerspective::DrawGrid()
{
    if (g_pSysApp->IsBeautyRender())
        return;
    // Restores every enable switch changed below, including blending and alpha to coverage, at the
    // matching pop.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    OxaGridDef* pGrid = m_pGrid->GetDef();
    const float fHalf = PerspectiveGridHalfSize(m_boxExtents, pGrid->m_nSpacing, pGrid->m_fDensity);
    // The square about the origin is computed anew on each draw, so a change of extents, spacing
    // or density shows the next time.
    pGrid->m_cView = SGridRect{-fHalf, -fHalf, fHalf, fHalf};
    pGrid->Draw();
    glPopAttrib();
}

void CPerspective::CopyCamera()
{
    if (m_pCamera != nullptr)
        CopyCameraView(GetCameraMatrix(), GetPivot());
}

bool CPerspective::CanPasteCamera()
{
    return IsPasteCameraEnabled(true);
}

void CPerspective::PasteCamera()
{
    if (m_pCamera == nullptr)
        return;
    // The copied view is global rather than a member, so it can come from a different perspective
    // viewport.
    PlaceCamera(g_sCopiedCameraView.m_matCamera, g_sCopiedCameraView.m_vecPivot);
    g_pSysApp->RequestRedrawAll();
}

void CPerspective::ResetCamera()
{
    if (m_pCamera == nullptr)
        return;
    // Goes back to the placement LoadXml recorded, which is separate from the one SaveCamera
    // keeps.
    PlaceCamera(m_matLoadedCamera, m_vecLoadedPivot);
    g_pSysApp->RequestRedrawAll();
}

void CPerspective::SaveCamera()
{
    m_bHasSavedCamera = true;
    m_matSavedCamera = GetCameraMatrix();
    m_vecSavedPivot = GetPivot();
}

void CPerspective::RestoreSavedCamera()
{
    if (m_bHasSavedCamera)
        PlaceCamera(m_matSavedCamera, m_vecSavedPivot);
}

void CPerspective::ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    m_pCamera->FrameBox(m_boxExtents, vecDirection, vecUp, fMargin);
}

void CPerspective::ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    m_pCamera->FrameBox(box, vecDirection, vecUp, fMargin);
}

bool CPerspective::Animate()
{
    // The base class animates first on every call, flight or not; its answer is returned only when
    // no flight is under way, marked by a negative start time.
    const bool bTurning = CProjection::Animate();
    if (m_fFlyStart < 0.0f || m_pCamera == nullptr)
        return bTurning;
    const float fNow = g_pSysApp->GetElapsedSeconds();
    const float fSpan = m_fFlyEnd - m_fFlyStart;
    // An empty time span counts as arrived, which avoids dividing by zero; the clamp then holds w
    // at 1 when a call comes after the end.
    float w = fSpan > 0.0f ? (fNow - m_fFlyStart) / fSpan : 1.0f;
    w = std::fmin(std::fmax(w, 0.0f), 1.0f);
    // A logistic ease: slow start, slow arrival.
    const float s = 1.0f / (1.0f + std::exp(-(12.0f * w - 6.0f)));
    // At w = 0, 0.5 and 1 the ease gives about 0.0025, 0.5 and 0.9975 of the way.
    m_pCamera->GetNavigation()->SetPivotAndApply(m_vecFlyFrom + (m_vecFlyTo - m_vecFlyFrom) * s);
    // Tested after the pivot is applied, so a call past the end still performs the step for w = 1
    // before the flight is cleared, and it still returns true.
    if (fNow > m_fFlyEnd)
        m_fFlyStart = m_fFlyEnd = -1.0f;
    return true;
}

void CPerspective::FlyTo(const OxaVec3& vecPivot)
{
    if (m_pCamera == nullptr)
        return;
    m_fFlyStart = g_pSysApp->GetElapsedSeconds();
    m_fFlyEnd = m_fFlyStart + 0.5f;
    // Starting from the current pivot lets a new target interrupt a running flight without a jump.
    m_vecFlyFrom = GetPivot();
    m_vecFlyTo = vecPivot;
}

void CPerspective::NavigateBy(float fLeftDx, float fLeftDy, float fMiddleDx, float fMiddleDy)
{
    // Imitates mouse input with a separate state for each request, so that one movement is purely
    // a rotation and the other purely a pan, applied to the already rotated camera.
    OxaMouseState rotate;
    rotate.m_bRequestRotate = true;
    m_pCamera->OnMouseMove(&rotate, nullptr, fLeftDx, fLeftDy);
    OxaMouseState pan;
    pan.m_bRequestPan = true;
    m_pCamera->OnMouseMove(&pan, nullptr, fMiddleDx, fMiddleDy);
}

void CPerspective::LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonDown(x, y, pState, bNavigate);
    m_pCamera->OnMouseDown(pState);
}

void CPerspective::LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonUp(x, y, pState, bNavigate);
    m_pCamera->OnMouseUp(pState);
}

void CPerspective::MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonDown(x, y, pState, bNavigate);
    m_pCamera->OnMouseDown(pState);
}

void CPerspective::MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonUp(x, y, pState, bNavigate);
    m_pCamera->OnMouseUp(pState);
}

void CPerspective::MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase)
{
    CProjection::MouseMove(x, y, dx, dy, pState, bNavigate, pRebase);
    // The scale affects only what the camera receives; the base class gets the raw pixel deltas.
    m_pCamera->OnMouseMove(pState, pRebase, m_fMoveScale * float(dx), m_fMoveScale * float(dy));
}

void CPerspective::MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MouseWheel(x, y, nDelta, pState, bNavigate);
    m_pCamera->OnMouseWheel(pState, nDelta);
}

void CPerspective::ApplySceneScale(float fFactor)
{
    if (m_pCamera != nullptr)
        m_pCamera->ScaleNavigation(fFactor);
}

void CPerspective::SaveXml(OxaXMLInterface& xml)
{
    CProjection::SaveXml(xml);
    if (g_pSysApp->IsRestoringSnapshot())
        return; // undo and redo leave the view where it is
    xml.AppendChild("Camera");
    // Both parts share one element, and LoadXml reads them back in the same order.
    m_pCamera->SaveXml(xml);
    m_pCamera->SaveCameraXml(xml);
    xml.GoToParent();
    if (m_bHasSavedCamera)
    {
        xml.AppendChild("SavedCamera");
        xml.WriteChildBinary("m_matSavedCamera", m_matSavedCamera.m, sizeof(m_matSavedCamera.m));
        // A plain array of three floats fixes the stored bytes whatever the layout of OxaVec3;
        // LoadXml reads the same size.
        const float afPivot[3] = {m_vecSavedPivot.x, m_vecSavedPivot.y, m_vecSavedPivot.z};
        xml.WriteChildBinary("m_vecSavedPivot", afPivot, sizeof(afPivot));
        xml.GoToParent();
    }
}

bool CPerspective::LoadXml(OxaXMLInterface& xml)
{
    CProjection::LoadXml(xml);
    if (g_pSysApp->IsRestoringSnapshot())
        return true;
    if (xml.GoToChild("Camera"))
    {
        m_pCamera->LoadXml(xml);
        m_pCamera->LoadCameraXml(xml);
        m_bHasLoadedCamera = true;
        // Recorded only after both parts have been read, so ResetCamera returns to the complete
        // placement from the model.
        m_matLoadedCamera = GetCameraMatrix();
        m_vecLoadedPivot = GetPivot();
        xml.GoToParent();
    }
    else
    {
        // A missing camera is reported but does not fail the load: the current placement stays and
        // the saved camera is still looked for.
        g_pSysApp->Print("<error>3D view: Failed to find child node 'Camera'\n");
    }
    if (xml.GoToChild("SavedCamera"))
    {
        m_bHasSavedCamera = true;
        // A missing, short or damaged value leaves the member as it was.
        OxaMatrix4 mat = m_matSavedCamera;
        // Matrix and pivot are accepted independently, so one can be taken over while the other
        // keeps its earlier value.
        if (xml.ReadChildBinary("m_matSavedCamera", mat.m, sizeof(mat.m)))
            m_matSavedCamera = mat;
        float afPivot[3] = {m_vecSavedPivot.x, m_vecSavedPivot.y, m_vecSavedPivot.z};
        if (xml.ReadChildBinary("m_vecSavedPivot", afPivot, sizeof(afPivot)))
            m_vecSavedPivot = OxaVec3(afPivot[0], afPivot[1], afPivot[2]);
        xml.GoToParent();
    }
    return true;
}

void CPerspective::DropCamera(CSceneCamera* pCamera, const OxaBox& boxScene)
{
    // The values come from the viewport camera as last filled, so the dropped camera matches the
    // view most recently applied.
    const SViewportCamera& view = *m_pViewportCamera;
    pCamera->SetName("Dropped perspective camera");
    pCamera->m_pType->SetClampedInt(0);
    pCamera->m_pFieldOfView->SetAsFloat(view.m_fFieldOfView);
    pCamera->m_pNear->SetAsFloat(view.m_fClipNear);
    pCamera->m_pFar->SetAsFloat(view.m_fClipFar);
    pCamera->SetTranslation(view.m_vecCameraPosition);
    pCamera->SetRotation(DroppedCameraRotation(view.m_vecViewDirection, view.m_vecCameraUp));
    pCamera->SetSelected(true);
    g_pSysApp->RequestRedrawAll();
}
