#include "SharedHelpers.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaGeometry.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

} // namespace

TEST(Vector, ConstantsFormRightHandedFrame)
{
    EXPECT_EQ(Cross(OxaVec3::AxisX, OxaVec3::AxisY), OxaVec3::AxisZ);
    EXPECT_EQ(Cross(OxaVec3::AxisY, OxaVec3::AxisZ), OxaVec3::AxisX);
    EXPECT_EQ(OxaVec2::One, OxaVec2(1, 1));
    EXPECT_EQ(OxaVec4::AxisW, OxaVec4(0, 0, 0, 1));
    EXPECT_EQ(OxaVec4::AxisZ, OxaVec4(0, 0, 1, 0));
}

TEST(Vector, NormalizeLeavesZeroVectorZero)
{
    OxaVec3 vec;
    vec.Normalize();
    EXPECT_EQ(vec, OxaVec3::Zero);
    EXPECT_EQ(OxaVec2(3, 4).Normalized(), OxaVec2(0.6f, 0.8f));
}

TEST(Matrix3, RotationsTurnCounterClockwiseAndMultiplyOnTheRight)
{
    OxaMatrix3 mat;
    mat.RotateZ(90.0f);
    const float afExpected[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(mat.m[i], afExpected[i], 1e-7f) << i;

    OxaMatrix3 matAxis;
    matAxis.RotateAboutAxis(OxaVec3::AxisZ, 90.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(matAxis.m[i], afExpected[i], 1e-7f) << i;

    // M <- M * Rx: the new rotation acts first, so X stays X under Rx and then turns to Y under Rz.
    mat.RotateX(90.0f);
    ExpectNear(TransformByMatrix3x3(OxaVec3::AxisX, mat), OxaVec3::AxisY, 1e-6f);
    ExpectNear(TransformByMatrix3x3(OxaVec3::AxisY, mat), OxaVec3::AxisZ, 1e-6f);

    OxaMatrix3 matY;
    matY.RotateY(90.0f);
    ExpectNear(TransformByMatrix3x3(OxaVec3::AxisZ, matY), OxaVec3::AxisX, 1e-6f);
}

TEST(Matrix3, AxisIsNotNormalised)
{
    OxaMatrix3 mat;
    mat.RotateAboutAxis(OxaVec3(0, 0, 2), 90.0f);
    EXPECT_NEAR(mat.m[8], 4.0f, 1e-6f); // t * z * z + c with t = 1, c = 0
    EXPECT_NEAR(mat.m[1], 2.0f, 1e-6f); // t * x * y + s * z
}

TEST(Matrix3, ZeroAnglesLeaveTheMatrixBitForBit)
{
    OxaMatrix3 mat;
    mat.RotateAboutAxis(OxaVec3(0.3f, 0.5f, 0.8f), 33.0f);
    const OxaMatrix3 matBefore = mat;
    mat.RotateAxisAngle(OxaVec4(0, 0, 0, 0));
    mat.RotateAxisAngle(OxaVec4(1, 2, 3, 0));
    mat.RotateX(0.0f);
    mat.RotateY(0.0f);
    mat.RotateZ(0.0f);
    EXPECT_EQ(std::memcmp(mat.m, matBefore.m, sizeof(mat.m)), 0);
}

TEST(Matrix3, OrthonormalizeKeepsZeroFirstColumn)
{
    OxaMatrix3 mat;
    const float afValues[9] = {0, 0, 0, 0, 2, 0, 0, 1, 3};
    std::memcpy(mat.m, afValues, sizeof(afValues));
    mat.Orthonormalize();
    ExpectNear(mat.GetColumn(0), OxaVec3::Zero, 1e-6f);
    ExpectNear(mat.GetColumn(1), OxaVec3::AxisY, 1e-6f);
    ExpectNear(mat.GetColumn(2), OxaVec3::AxisZ, 1e-6f);
}

TEST(Matrix3, AxisAngleKeepsAngleWithinHalfTurn)
{
    const OxaVec3 vecAxis = OxaVec3(1, 2, 2) * (1.0f / 3.0f);
    OxaMatrix3 mat;
    mat.RotateAboutAxis(vecAxis, 190.0f);
    const OxaVec4 vecAxisAngle = mat.GetAxisAngle();
    ExpectNear(vecAxisAngle.GetXYZ(), -vecAxis, 1e-5f);
    EXPECT_NEAR(vecAxisAngle.w, 170.0f, 1e-3f);

    EXPECT_EQ(OxaMatrix3().GetAxisAngle(), OxaVec4(0, 0, 0, 0));

    // Half turns and near half turns, where rounding leaves the antisymmetric part as noise: the matrix rebuilt from
    // the answer is the matrix.
    const OxaVec3 avecAxes[] = {OxaVec3(0.0f, 0.38268343f, 0.9238795f), OxaVec3(1, 2, 2) * (1.0f / 3.0f),
                                OxaVec3(0.6f, 0.0f, -0.8f)};
    for (const OxaVec3& vecTurnAxis : avecAxes)
        for (float fDegrees : {180.0f, 179.99f, 175.0f, 120.0f, 200.0f})
        {
            OxaMatrix3 matTurn;
            matTurn.RotateAboutAxis(vecTurnAxis, fDegrees);
            OxaMatrix3 matBack;
            matBack.RotateAxisAngle(matTurn.GetAxisAngle());
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(matBack.m[i], matTurn.m[i], 1e-4f) << fDegrees << " degrees, element " << i;
        }

    OxaMatrix4 mat4;
    mat4.m[0] = mat.m[0], mat4.m[1] = mat.m[1], mat4.m[2] = mat.m[2];
    mat4.m[4] = mat.m[3], mat4.m[5] = mat.m[4], mat4.m[6] = mat.m[5];
    mat4.m[8] = mat.m[6], mat4.m[9] = mat.m[7], mat4.m[10] = mat.m[8];
    mat4.m[12] = 7.0f;
    EXPECT_EQ(mat4.GetAxisAngle(), vecAxisAngle);
}

TEST(Matrix4, LookAtBuildsViewingMatrix)
{
    OxaMatrix4 mat;
    mat.LookAt(OxaVec3(0, 0, 5), OxaVec3::Zero, OxaVec3::AxisY);
    ExpectNear(TransformPointByMatrix4(OxaVec3::Zero, mat), OxaVec3(0, 0, -5), 1e-6f);
    ExpectNear(TransformPointByMatrix4(OxaVec3(1, 0, 5), mat), OxaVec3(1, 0, 0), 1e-6f);

    OxaMatrix4 matDegenerate;
    matDegenerate.LookAt(OxaVec3(1, 2, 3), OxaVec3(1, 2, 3), OxaVec3::AxisY);
    for (int nCol = 0; nCol < 3; ++nCol)
        for (int nRow = 0; nRow < 3; ++nRow)
            EXPECT_EQ(matDegenerate.m[nRow + 4 * nCol], 0.0f);
    EXPECT_EQ(matDegenerate.m[12], 0.0f);
    EXPECT_EQ(matDegenerate.m[13], 0.0f);
    EXPECT_EQ(matDegenerate.m[14], 0.0f);
}

TEST(Matrix, InvertGivesInverseOrLeavesZeroRowMatrix)
{
    OxaMatrix4 mat;
    const float afValues[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 3, 1};
    std::memcpy(mat.m, afValues, sizeof(afValues));
    OxaMatrix4 matInverse = mat;
    matInverse.Invert();
    const OxaMatrix4 matProduct = MultiplyMatrix4x4(mat, matInverse);
    const OxaMatrix4 matIdentity;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matProduct.m[i], matIdentity.m[i], 1e-5f) << i;

    OxaMatrix3 mat3;
    mat3.RotateAboutAxis(OxaVec3(0, 0.6f, 0.8f), 40.0f);
    OxaMatrix3 mat3Inverse = mat3;
    mat3Inverse.Invert();
    const OxaMatrix3 mat3Product = MultiplyMatrix3x3(mat3Inverse, mat3);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(mat3Product.m[i], OxaMatrix3().m[i], 1e-6f) << i;

    OxaMatrix3 matZeroGroup;
    const float afZeroGroup[9] = {0, 0, 0, 1, 2, 3, 4, 5, 6};
    std::memcpy(matZeroGroup.m, afZeroGroup, sizeof(afZeroGroup));
    matZeroGroup.Invert();
    EXPECT_EQ(std::memcmp(matZeroGroup.m, afZeroGroup, sizeof(afZeroGroup)), 0);

    // Singular without a zero group: the tiny pivot gives huge entries rather than a failure.
    OxaMatrix3 matSingular;
    const float afSingular[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1};
    std::memcpy(matSingular.m, afSingular, sizeof(afSingular));
    matSingular.Invert();
    float fLargest = 0.0f;
    for (float f : matSingular.m)
        fLargest = std::max(fLargest, std::fabs(f));
    EXPECT_GT(fLargest, 1e6f);
}

TEST(Matrix, ProductAppliesRightFactorFirst)
{
    OxaMatrix3 matZ, matX;
    matZ.RotateZ(90.0f);
    matX.RotateX(90.0f);
    ExpectNear(TransformByMatrix3x3(OxaVec3::AxisY, MultiplyMatrix3x3(matZ, matX)), OxaVec3::AxisZ, 1e-6f);
    ExpectNear(TransformByMatrix3x3(OxaVec3::AxisY, MultiplyMatrix3x3(matX, matZ)), -OxaVec3::AxisX, 1e-6f);
}

TEST(Box, EmptyAndInvalidBoxes)
{
    OxaBox box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_EQ(box.m_vecMin.x, FLT_MAX);
    EXPECT_EQ(box.m_vecMax.z, -FLT_MAX);
    EXPECT_EQ(GetBoxLongestExtent(box), 0.0f);

    const OxaBox boxOther(OxaVec3(-3, -1, 0), OxaVec3(1, 2, 1.5f));
    EXPECT_EQ(GetBoxLongestExtent(boxOther), 4.0f);
    box.ExpandToInclude(boxOther);
    EXPECT_EQ(box.m_vecMin, boxOther.m_vecMin);
    EXPECT_EQ(box.m_vecMax, boxOther.m_vecMax);

    box.ExpandToInclude(OxaBox());
    box.ExpandToInclude(OxaBox(OxaVec3(5, 5, 5), OxaVec3(6, 6, 4))); // inverted in z
    EXPECT_EQ(box.m_vecMin, boxOther.m_vecMin);
    EXPECT_EQ(box.m_vecMax, boxOther.m_vecMax);

    box.ExpandToInclude(OxaBox(OxaVec3(0, 0, 0), OxaVec3(2, 0.5f, 3)));
    EXPECT_EQ(box.m_vecMin, OxaVec3(-3, -1, 0));
    EXPECT_EQ(box.m_vecMax, OxaVec3(2, 2, 3));
}

TEST(Box, TransformBoundsTheCorners)
{
    OxaMatrix4 mat;
    mat.m[0] = 0, mat.m[1] = 1, mat.m[4] = -1, mat.m[5] = 0; // 90 degrees about Z
    mat.m[12] = 10.0f;
    OxaBox box(OxaVec3(0, 0, 0), OxaVec3(2, 1, 1));
    box.TransformByMatrix4(mat);
    ExpectNear(box.m_vecMin, OxaVec3(9, 0, 0), 1e-6f);
    ExpectNear(box.m_vecMax, OxaVec3(10, 2, 1), 1e-6f);

    OxaMatrix3 mat3;
    mat3.RotateZ(90.0f);
    OxaBox box3(OxaVec3(0, 0, 0), OxaVec3(2, 1, 1));
    box3.TransformByMatrix3(mat3);
    ExpectNear(box3.m_vecMin, OxaVec3(-1, 0, 0), 1e-6f);
    ExpectNear(box3.m_vecMax, OxaVec3(0, 2, 1), 1e-6f);
}

TEST(Geometry, ClosestPointOnTriangleByRegion)
{
    const OxaVec3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    const struct
    {
            OxaVec3 vecPoint;
            OxaVec3 vecExpected;
    } aCases[] = {
        {{1, 1, 5}, {1, 1, 0}},  // above the face: its projection
        {{-1, -1, 0}, a},        // corner regions
        {{6, -1, 2}, b},         //
        {{-1, 7, 0}, c},         //
        {{2, -3, 0}, {2, 0, 0}}, // edge ab
        {{-2, 1, 1}, {0, 1, 0}}, // edge ac
        {{3, 3, 0}, {2, 2, 0}},  // edge bc
    };
    for (const auto& tc : aCases)
        ExpectNear(ClosestPointOnTriangle(a, b, c, tc.vecPoint), tc.vecExpected, 1e-6f);

    const OxaVec3 d(1, 2, 3);
    EXPECT_EQ(ClosestPointOnTriangle(d, d, d, OxaVec3(5, 5, 5)), d);
}
