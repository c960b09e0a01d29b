#include <GL/glew.h>

#include "tree_window/3d_display_system/Navigation.h"

#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTransform.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/TreeViewStatics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The state elements in the order they are written, with the default each takes when it is missing.
struct SNavigationElement
{
        const char* szName;
        float fDefault;
};
constexpr SNavigationElement c_aNavigationElements[15] = {
    {"m_vecPivot_0", 0.0f},         {"m_vecPivot_1", 0.0f},         {"m_vecPivot_2", 0.0f},
    {"m_boxExtents_min_0", -1.0f},  {"m_boxExtents_min_1", -1.0f},  {"m_boxExtents_min_2", -1.0f},
    {"m_boxExtents_max_0", 1.0f},   {"m_boxExtents_max_1", 1.0f},   {"m_boxExtents_max_2", 1.0f},
    {"m_fTranslationScale", 1.0f},  {"m_fRotationScale", 0.5f},     {"m_fLongestExtent", 1.0f},
    {"m_vecCameraToPivot_0", 0.0f}, {"m_vecCameraToPivot_1", 0.0f}, {"m_vecCameraToPivot_2", 0.0f},
};

bool IsFiniteVector(const OxaVec3& vec)
{
    return std::isfinite(vec.x) && std::isfinite(vec.y) && std::isfinite(vec.z);
}

float NavigationSign(bool bReversed)
{
    return bReversed ? -1.0f : 1.0f;
}
} // namespace

CNavigation::CNavigation(OxaTransform* pCamera) : m_pCamera(pCamera) {}

CNavigation::~CNavigation() = default;

void CNavigation::SetPivotAndApply(const OxaVec3& vecPivot)
{
    SetPivot(vecPivot);
    Apply();
}

void CNavigation::SetMatrix(const OxaMatrix4& matParent)
{
    if (&matParent != &m_matParent)
        m_matParent = matParent;
}

CNavigation::SPose CNavigation::ReadPose(bool bPureRotation) const
{
    OxaMatrix4 mat;
    m_pCamera->GetMatrix(mat);
    SPose pose;
    pose.m_vecPosition = OxaVec3(mat[12], mat[13], mat[14]);
    pose.m_vecPivotBefore = m_vecPivot;
    if (bPureRotation)
    {
        pose.m_matAxes.RotateAxisAngle(mat.GetAxisAngle());
    }
    else
    {
        pose.m_matAxes = OxaMatrix3::FromColumns(OxaVec3(mat[0], mat[1], mat[2]), OxaVec3(mat[4], mat[5], mat[6]),
                                                 OxaVec3(mat[8], mat[9], mat[10]));
        pose.m_matAxes.Orthonormalize();
    }
    return pose;
}

bool CNavigation::WritePose(SPose& pose, OxaMatrix4& matReadBack)
{
    pose.m_matAxes.Orthonormalize();
    bool bFinite = IsFiniteVector(pose.m_vecPosition) && IsFiniteVector(m_vecPivot);
    for (float fElement : pose.m_matAxes.m)
        bFinite = bFinite && std::isfinite(fElement);
    if (!bFinite)
    {
        m_vecPivot = pose.m_vecPivotBefore;
        m_pCamera->GetMatrix(matReadBack);
        return false;
    }
    OxaMatrix4 mat;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            mat[r + 4 * c] = pose.m_matAxes[r + 3 * c];
    mat[12] = pose.m_vecPosition.x;
    mat[13] = pose.m_vecPosition.y;
    mat[14] = pose.m_vecPosition.z;
    m_pCamera->SetMatrix(mat);
    m_pCamera->GetMatrix(matReadBack);
    return true;
}

void CNavigation::CommitOrbit(SPose& pose)
{
    OxaMatrix4 mat;
    if (WritePose(pose, mat))
        m_vecCameraToPivot = OxaVec3(mat[12], mat[13], mat[14]) - m_vecPivot;
}

float CNavigation::ApplyFramingScales(const OxaBox& box)
{
    const float fLongest = GetBoxLongestExtent(box);
    m_fLongestExtent = fLongest != 0.0f ? fLongest : 1.0f;
    m_fTranslationScale = 0.01f * m_fLongestExtent;
    m_fRotationScale = 0.5f;
    return fLongest;
}

OxaMatrix3 CNavigation::LevelAxesAlong(const OxaVec3& vecBack)
{
    if (vecBack.x == 0.0f && vecBack.y == 0.0f)
        return OxaMatrix3::FromColumns(OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f));
    const OxaVec3 vecUnitBack = vecBack.Normalized();
    const OxaVec3 vecRight = Cross(OxaVec3(0.0f, 0.0f, 1.0f), vecUnitBack).Normalized();
    return OxaMatrix3::FromColumns(vecRight, Cross(vecUnitBack, vecRight), vecUnitBack);
}

OxaMatrix3 CNavigation::TurnedAbout(const OxaMatrix3& matAxes, const OxaVec3& vecAxis, float fDegrees)
{
    if (fDegrees == 0.0f)
        return matAxes;
    OxaMatrix3 matTurn;
    matTurn.RotateAboutAxis(vecAxis, fDegrees);
    return MultiplyMatrix3x3(matTurn, matAxes);
}

void CNavigation::OrbitWheel(int16_t nDelta)
{
    SPose pose = ReadPose(true);
    const float fDistance = (pose.m_vecPosition - m_vecPivot).Length();
    // Scheme 0 moves away on positive counts, the other schemes towards the pivot; the preference swaps both.
    const float fSign = g_bReverseZooming == g_pSysApp->IsAlternateControlScheme() ? 1.0f : -1.0f;
    const float fNewDistance = std::max(fDistance * (1.0f + float(nDelta) * m_fCameraTranslationScale * 0.001f * fSign),
                                        0.001f * m_fLongestExtent);
    pose.m_vecPosition = m_vecPivot + pose.Back() * fNewDistance;
    CommitOrbit(pose);
}

void CNavigation::OrbitDrag(OxaMouseState* pState, bool* pMoved, float fDx, float fDy, bool bTrackball)
{
    SPose pose = ReadPose(false);
    const bool bPivotAtOrigin = m_bPivotAtOrigin && !bTrackball;
    if (bPivotAtOrigin)
        m_vecPivot = OxaVec3();
    float fDistance = (pose.m_vecPosition - m_vecPivot).Length();
    const OxaVec3 vecRight = pose.Right();
    const OxaVec3 vecUp = pose.Up();
    const OxaVec3 vecBack = pose.Back();
    const float fLongest = m_fLongestExtent;
    const bool bRotateRequest = !bTrackball && pState != nullptr && pState->m_bRequestRotate;
    const bool bPanRequest = !bTrackball && pState != nullptr && pState->m_bRequestPan;
    bool bMoved = true;

    if (g_pSysApp->IsRotateGesture() || bRotateRequest)
    {
        const float fRotation = NavigationSign(g_bReverseRotating) * m_fRotationScale * m_fCameraRotationScale;
        const float fYaw = -fDx * fRotation;
        pose.m_matAxes = TurnedAbout(pose.m_matAxes, bTrackball ? vecUp : OxaVec3(0.0f, 0.0f, 1.0f), fYaw);
        pose.m_matAxes = TurnedAbout(pose.m_matAxes, pose.Right(), fDy * fRotation);
    }
    else if (g_pSysApp->IsZoomGesture(false))
    {
        const float fZoom = fDy - (g_pSysApp->GetControlScheme() == 1 ? fDx : 0.0f);
        const float fSign = NavigationSign(g_bReverseZooming) * (g_pSysApp->IsControlSchemeTwo() ? -1.0f : 1.0f);
        if (g_pSysApp->IsShiftDown() && (bTrackball || !g_pSysApp->IsAltDown()))
        {
            // Pivot and camera travel together along the view axis.
            if (fLongest != 0.0f)
                m_vecPivot = m_vecPivot + vecBack * (fZoom * fSign * m_fTranslationScale *
                                                     (fDistance / fLongest + 0.1f) * 0.25f * m_fCameraTranslationScale);
        }
        else
        {
            fDistance =
                std::max(fDistance * (1.0f + fZoom * fSign * 0.01f * m_fCameraTranslationScale), 0.001f * fLongest);
        }
    }
    else if (g_pSysApp->IsPanGesture(false) || bPanRequest)
    {
        if (fLongest != 0.0f)
            m_vecPivot = m_vecPivot - (vecRight * fDx + vecUp * fDy) *
                                          (NavigationSign(g_bReversePanning) * m_fTranslationScale *
                                           (fDistance / fLongest + 0.1f) * 0.25f * m_fCameraTranslationScale);
    }
    else
    {
        bMoved = false;
    }
    if (bMoved && pMoved != nullptr)
        *pMoved = true;

    if (bPivotAtOrigin)
        m_vecPivot = OxaVec3();
    pose.m_vecPosition = m_vecPivot + pose.Back() * fDistance;
    CommitOrbit(pose);
}

void CNavigation::SaveXml(OxaXMLInterface& xml)
{
    const float afValues[15] = {m_vecPivot.x,
                                m_vecPivot.y,
                                m_vecPivot.z,
                                m_boxExtents.m_vecMin.x,
                                m_boxExtents.m_vecMin.y,
                                m_boxExtents.m_vecMin.z,
                                m_boxExtents.m_vecMax.x,
                                m_boxExtents.m_vecMax.y,
                                m_boxExtents.m_vecMax.z,
                                m_fTranslationScale,
                                m_fRotationScale,
                                m_fLongestExtent,
                                m_vecCameraToPivot.x,
                                m_vecCameraToPivot.y,
                                m_vecCameraToPivot.z};
    for (int i = 0; i < 15; ++i)
        xml.WriteChildFloat(c_aNavigationElements[i].szName, afValues[i]);
}

void CNavigation::LoadXml(OxaXMLInterface& xml)
{
    float afValues[15];
    for (int i = 0; i < 15; ++i)
    {
        const SNavigationElement& element = c_aNavigationElements[i];
        // An empty text counts as missing; a value that is not finite (a hand-edited or damaged file) would make
        // every later step non-finite.
        const float fValue = xml.ReadChildString(element.szName, std::string()).empty()
                                 ? element.fDefault
                                 : xml.ReadChildFloat(element.szName, element.fDefault);
        afValues[i] = std::isfinite(fValue) ? fValue : element.fDefault;
    }
    m_vecPivot = OxaVec3(afValues[0], afValues[1], afValues[2]);
    m_boxExtents =
        OxaBox(OxaVec3(afValues[3], afValues[4], afValues[5]), OxaVec3(afValues[6], afValues[7], afValues[8]));
    m_fTranslationScale = afValues[9];
    m_fRotationScale = afValues[10];
    m_fLongestExtent = afValues[11];
    m_vecCameraToPivot = OxaVec3(afValues[12], afValues[13], afValues[14]);
}

void CNavigation::DrawPivot(float fSize)
{
    glPushMatrix();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_DEPTH_BUFFER_BIT);
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glMultMatrixf(m_matParent.m);
    glTranslatef(m_vecPivot.x, m_vecPivot.y, m_vecPivot.z);
    // Faint where something hides the cross, full where it is seen.
    for (const bool bDepth : {false, true})
    {
        glDepthMask(bDepth ? GL_TRUE : GL_FALSE);
        if (bDepth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glColor4f(1.0f, 1.0f, 1.0f, bDepth ? 1.0f : 0.1f);
        glBegin(GL_LINES);
        glVertex3f(-fSize, 0.0f, 0.0f);
        glVertex3f(fSize, 0.0f, 0.0f);
        glVertex3f(0.0f, -fSize, 0.0f);
        glVertex3f(0.0f, fSize, 0.0f);
        glVertex3f(0.0f, 0.0f, -fSize);
        glVertex3f(0.0f, 0.0f, fSize);
        glEnd();
    }
    glPopAttrib();
    glPopMatrix();
}

void CNavigation::Scale(float fFactor)
{
    m_vecPivot = m_vecPivot * fFactor;
    m_pCamera->SetTranslation(m_pCamera->GetTranslation() * fFactor);
    Apply();
}
