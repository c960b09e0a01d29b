#pragma once
// Test kit of the camera and navigation tests (header only: shared by test_modeler and test_modeler_gl).
//   SCameraPose, PoseOf, SetPose  a camera pose (right, up, back, position) read from or written into a transform.
//   EXPECT_VEC_NEAR               three EXPECT_NEARs.
//   c_fPoseTolerance              the tolerance of the pose figures (four decimals).
#include "DisplaySystemTestKit.h"
#include "oxacommon/OxaTransform.h"

constexpr float c_fPoseTolerance = 1e-4f;

struct SCameraPose
{
        OxaVec3 m_vecRight;
        OxaVec3 m_vecUp;
        OxaVec3 m_vecBack;
        OxaVec3 m_vecPosition;
};

inline SCameraPose PoseOf(OxaTransform& camera)
{
    OxaMatrix4 mat;
    camera.GetMatrix(mat);
    return {OxaVec3(mat[0], mat[1], mat[2]), OxaVec3(mat[4], mat[5], mat[6]), OxaVec3(mat[8], mat[9], mat[10]),
            OxaVec3(mat[12], mat[13], mat[14])};
}

inline void SetPose(OxaTransform& camera, const OxaVec3& vecRight, const OxaVec3& vecUp, const OxaVec3& vecBack,
                    const OxaVec3& vecPosition)
{
    OxaMatrix4 mat;
    const OxaVec3 aColumns[4] = {vecRight, vecUp, vecBack, vecPosition};
    for (int c = 0; c < 4; ++c)
    {
        mat[4 * c] = aColumns[c].x;
        mat[4 * c + 1] = aColumns[c].y;
        mat[4 * c + 2] = aColumns[c].z;
    }
    camera.SetMatrix(mat);
}

#define EXPECT_VEC_NEAR(actual, expected, tolerance)                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        const OxaVec3 vecActualValue = (actual);                                                                       \
        const OxaVec3 vecExpectedValue = (expected);                                                                   \
        EXPECT_NEAR(vecActualValue.x, vecExpectedValue.x, tolerance);                                                  \
        EXPECT_NEAR(vecActualValue.y, vecExpectedValue.y, tolerance);                                                  \
        EXPECT_NEAR(vecActualValue.z, vecExpectedValue.z, tolerance);                                                  \
    } while (false)
