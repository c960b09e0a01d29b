#include "tree_window/3d_display_system/StandardNavigation.h"

#include "oxacommon/OxaTransform.h"

void CStandardNavigation::FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB)
{
    const float fLongest = ApplyFramingScales(box);
    SPose pose = ReadPose(false);
    const OxaVec4 vecRotation = m_pCamera->GetRotation();
    if (vecRotation.w == 0.0f)
    {
        // No rotation would look straight down: a level view from the -X -Y diagonal towards +X +Y instead.
        pose.m_matAxes = OxaMatrix3::FromColumns(OxaVec3(0.70710677f, -0.70710677f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                                 OxaVec3(-0.70710677f, -0.70710677f, 0.0f));
    }
    else
    {
        // A zero axis stands for the X axis, as in the camera's own matrix.
        const OxaVec3 vecAxis = vecRotation.GetXYZ();
        pose.m_matAxes.SetIdentity();
        pose.m_matAxes.RotateAboutAxis(vecAxis == OxaVec3() ? OxaVec3(1.0f, 0.0f, 0.0f) : vecAxis.Normalized(),
                                       vecRotation.w);
    }
    pose.m_vecPosition = m_vecPivot + pose.Back() * (2.0f * fLongest);
    CommitOrbit(pose);
}

void CStandardNavigation::Apply()
{
    SPose pose = ReadPose(false);
    pose.m_matAxes = LevelAxesAlong(pose.m_vecPosition - m_vecPivot);
    CommitOrbit(pose);
}
