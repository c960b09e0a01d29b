/*
 * Rebuilds the camera pose around the pivot and hands it to CommitOrbit, with the axes taken from
 * two given directions when framing and from the present pose in Apply.
 */
#include "tree_window/3d_display_system/TrackballNavigation.h"

void CTrackballNavigation::FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB)
{
    const float fLongest = ApplyFramingScales(box);
    const OxaVec3 vecRight = vecA.Normalized();
    const OxaVec3 vecUp = vecB.Normalized();
    const OxaVec3 vecBack = Cross(vecRight, vecUp);
    SPose pose = ReadPose(false);
    pose.m_matAxes = OxaMatrix3::FromColumns(vecRight, vecUp, vecBack);
    pose.m_vecPosition = m_vecPivot + vecBack * (2.0f * fLongest);
    CommitOrbit(pose);
}

void CTrackballNavigation::Apply()
{
    SPose pose = ReadPose(true);
    // The offset is added to the pivot, so it runs from the pivot to the camera.
    pose.m_vecPosition = m_vecPivot + m_vecCameraToPivot;
    CommitOrbit(pose);
}
