#include "tree_window/TreeViewStatics.h"
#include "oxacommon/OxaTexture.h"

#include <gtest/gtest.h>

TEST(TreeViewStatics, CameraIconIndexClampsIntoTheRange)
{
    EXPECT_EQ(CameraIconIndex(1, 0, 2), 1);
    EXPECT_EQ(CameraIconIndex(7, 0, 2), 2); // above the maximum: clamped first
    EXPECT_EQ(CameraIconIndex(-3, 0, 2), 0);
    EXPECT_EQ(CameraIconIndex(5, 0, 5), -1); // a range wider than the icons: no icon
    EXPECT_EQ(CameraIconIndex(-1, -1, 2), -1);
    EXPECT_EQ(GetCameraIcon(1, 0, 2), &g_atexCameraIcons[1]); // the Trackball icon object
    EXPECT_EQ(GetCameraIcon(9, 0, 2), &g_atexCameraIcons[2]);
    EXPECT_EQ(GetCameraIcon(5, 0, 5), nullptr);
}

TEST(TreeViewStatics, ActiveHandleIsHighlighted)
{
    EXPECT_EQ(ManipulatorHandleColor(0, 1), OxaVec3(1, 0, 0));
    EXPECT_EQ(ManipulatorHandleColor(1, 1), OxaVec3(1, 1, 0));
    EXPECT_EQ(ManipulatorHandleColor(2, 1), OxaVec3(0, 0, 1));
    EXPECT_EQ(ManipulatorHandleColor(1, -1), OxaVec3(0, 1, 0));
}

TEST(TreeViewStatics, PasteCameraNeedsACopyAndAPerspectiveView)
{
    const SCopiedCameraView saved = g_sCopiedCameraView;
    g_sCopiedCameraView = SCopiedCameraView();
    EXPECT_FALSE(IsPasteCameraEnabled(true));
    OxaMatrix4 mat;
    mat.m[12] = 3.0f;
    CopyCameraView(mat, OxaVec3(1, 2, 3));
    EXPECT_TRUE(IsPasteCameraEnabled(true));
    EXPECT_FALSE(IsPasteCameraEnabled(false));
    EXPECT_EQ(g_sCopiedCameraView.m_matCamera.m[12], 3.0f);
    EXPECT_EQ(g_sCopiedCameraView.m_vecPivot, OxaVec3(1, 2, 3));
    g_sCopiedCameraView = saved;
}
