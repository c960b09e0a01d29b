/*
 * Moves a first-person camera by reading its pose, turning or shifting that copy and writing it
 * back. Gestures and Apply end in CommitAhead, which sets the pivot from the matrix WritePose
 * returns, so the pivot follows the pose that was really taken. FrameBox goes the other way: it
 * places the camera from the pivot, then lets Apply set the speeds and level the view.
 */
#include "tree_window/3d_display_system/TravelerNavigation.h"

#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTransform.h"

namespace
{
// The vector on the horizontal plane, of unit length; zero for a vertical or zero vector.
OxaVec3 TravelerLevelled(const OxaVec3& vec)
{
    return OxaVec3(vec.x, vec.y, 0.0f).Normalized();
}
} // namespace

void CTravelerNavigation::PlacePivotAhead(const OxaMatrix4& matPose)
{
    // The third matrix column is the camera's back axis, hence the signs. A camera at (0, 0, 10)
    // looking down with a look distance of 5 gets its pivot at (0, 0, 5).
    const OxaVec3 vecForward(-matPose[8], -matPose[9], -matPose[10]);
    m_vecPivot = OxaVec3(matPose[12], matPose[13], matPose[14]) + vecForward * m_vecCameraToPivot.Length();
}

void CTravelerNavigation::CommitAhead(SPose& pose)
{
    OxaMatrix4 mat;
    // If the write fails, the pivot keeps its old place.
    if (WritePose(pose, mat))
        PlacePivotAhead(mat);
}

void CTravelerNavigation::Apply()
{
    // A longest extent of 100 gives 0.75 units of travel per unit of drag, before the camera's own
    // scale.
    m_fTranslationScale = 0.0075f * m_fLongestExtent;
    m_fRotationScale = 0.25f;
    SPose pose = ReadPose(false);
    pose.m_matAxes = LevelAxesAlong(pose.Back());
    CommitAhead(pose);
}

void CTravelerNavigation::MouseWheel(OxaMouseState* pState, int16_t nDelta)
{
    SPose pose = ReadPose(true);
    pose.m_matAxes =
        TurnedAbout(pose.m_matAxes, pose.Right(), float(nDelta) * m_fRotationScale * m_fCameraRotationScale * 0.1f);
    CommitAhead(pose);
}

void CTravelerNavigation::MouseMove(OxaMouseState* pState, bool* pMoved, float fDx, float fDy)
{
    SPose pose = ReadPose(true);
    const bool bLeft = g_pSysApp->MouseAction(0);
    const bool bMiddle = g_pSysApp->MouseAction(1);
    const float fRotation = m_fRotationScale * m_fCameraRotationScale;
    const float fTranslation = m_fTranslationScale * m_fCameraTranslationScale;
    if (bLeft)
    {
        // Turning about the world vertical keeps the horizon level. It comes first because the
        // tilt below reads the right axis of the turned pose.
        pose.m_matAxes = TurnedAbout(pose.m_matAxes, OxaVec3(0.0f, 0.0f, 1.0f), -fDx * fRotation);
        if (bMiddle)
            // Look around: the position stays.
            pose.m_matAxes = TurnedAbout(pose.m_matAxes, pose.Right(), fDy * fRotation);
        else
            // Walk on the horizontal plane; a camera looking straight up or down does not walk.
            pose.m_vecPosition = pose.m_vecPosition + TravelerLevelled(-pose.Back()) * (fDy * fTranslation);
    }
    else if (bMiddle)
    {
        const OxaVec3 vecVertical = g_pSysApp->IsShiftDown() ? pose.Up() : OxaVec3(0.0f, 0.0f, 1.0f);
        pose.m_vecPosition = pose.m_vecPosition + TravelerLevelled(pose.Right()) * (fDx * fTranslation * 0.5f) +
                             vecVertical * (fDy * fTranslation * 0.5f);
    }
    if ((bLeft || bMiddle) && pMoved != nullptr)
        *pMoved = true;
    CommitAhead(pose);
}

void CTravelerNavigation::FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB)
{
    const float fLongest = ApplyFramingScales(box);
    const OxaVec3 vecUnitA = vecA.Normalized();
    OxaVec3 vecUnitB = vecB.Normalized();
    OxaVec3 vecNormal = Cross(vecUnitA, vecUnitB);
    // Unit sides (1, 0, 0) and (0, 1, 0) give the normal (0, 0, 1); tilting the second by 0.1
    // changes it to about (0, -0.1, 0.995).
    if (vecNormal.z == 1.0f || vecNormal.z == -1.0f)
    {
        // Never exactly vertical: the level look-at frame has no horizontal direction to turn to.
        vecUnitB.z += 0.1f;
        vecUnitB.Normalize();
        vecNormal = Cross(vecUnitA, vecUnitB).Normalized();
    }
    SPose pose = ReadPose(false);
    pose.m_vecPosition = m_vecPivot + vecNormal * (2.0f * fLongest);
    pose.m_matAxes = LevelAxesAlong(pose.m_vecPosition - m_vecPivot);
    OxaMatrix4 mat;
    if (!WritePose(pose, mat))
        return;
    Apply();
    m_pCamera->GetMatrix(mat);
    PlacePivotAhead(mat);
}
