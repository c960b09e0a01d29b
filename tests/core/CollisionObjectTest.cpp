// A collision object's rows, its box, its primitive in world space, scene scaling and the capsule's stacks.
#include "RecordingSysApp.h"
#include "forces/CollisionObject.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each case gets its own model and one new object in it. The member order matters: m_sysAppScope
// takes m_sysApp and m_pObject is created from the address of m_model, so both must be constructed
// first.
class CollisionObjectTest : public ::testing::Test
{
    protected:
        // Compares within 1e-5 per component, because axes and end points come out of a rotation
        // and carry rounding.
        void ExpectNear(const OxaVec3& a, const OxaVec3& b)
        {
            EXPECT_NEAR(a.x, b.x, 1e-5f);
            EXPECT_NEAR(a.y, b.y, 1e-5f);
            EXPECT_NEAR(a.z, b.z, 1e-5f);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CCollisionObject* m_pObject = CreateCollisionObject(&m_model);
};

TEST_F(CollisionObjectTest, NewSphereBecomesCapsuleWithHeightRowAndTallerBox)
{
    EXPECT_EQ(m_pObject->m_pType->GetClampedInt(), 0);
    EXPECT_FLOAT_EQ(m_pObject->m_pRadius->GetFloat(), 5.0f);
    EXPECT_FALSE(m_pObject->m_pHeight->IsEnabled());
    EXPECT_EQ(m_pObject->GetBoundingBox().m_vecMin, OxaVec3(-5.0f, -5.0f, -5.0f));
    EXPECT_EQ(m_pObject->GetBoundingBox().m_vecMax, OxaVec3(5.0f, 5.0f, 5.0f));

    m_pObject->m_pType->SetClampedInt(1);
    // The test runs the change pass after each type switch, before it reads the row state and the
    // box.
    m_pObject->RunChangePass();
    EXPECT_TRUE(m_pObject->m_pHeight->IsEnabled());
    EXPECT_FLOAT_EQ(m_pObject->m_pHeight->GetFloat(), 10.0f);
    EXPECT_EQ(m_pObject->GetBoundingBox().m_vecMin, OxaVec3(-5.0f, -5.0f, -5.0f));
    // The segment starts at the local origin and runs up +Z, so only the top moves: height 10 plus
    // radius 5 gives 15, while the bottom stays at -5.
    EXPECT_EQ(m_pObject->GetBoundingBox().m_vecMax, OxaVec3(5.0f, 5.0f, 15.0f));

    // Back to a sphere: the row greys again and the box shrinks.
    m_pObject->m_pType->SetClampedInt(0);
    m_pObject->RunChangePass();
    EXPECT_FALSE(m_pObject->m_pHeight->IsEnabled());
    EXPECT_EQ(m_pObject->GetBoundingBox().m_vecMax, OxaVec3(5.0f, 5.0f, 5.0f));
}

TEST_F(CollisionObjectTest, CapsuleFromTwoPointsRunsItsLocalZAlongThem)
{
    m_pObject->SetPrimitive(true, 2.0f, OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 10.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_pObject->m_pHeight->GetFloat(), 10.0f);
    EXPECT_FLOAT_EQ(m_pObject->m_pRadius->GetFloat(), 2.0f);
    OxaMatrix4 mat;
    m_pObject->GetMatrix(mat);
    // Elements 8 to 10 are the third column of the matrix, the world direction of local Z. For
    // points along world Y that must be (0, 1, 0).
    ExpectNear(OxaVec3(mat.m[8], mat.m[9], mat.m[10]), OxaVec3(0.0f, 1.0f, 0.0f));

    OxaVec3 vecCentre, vecEnd;
    float fRadius = 0.0f;
    bool bCapsule = false;
    // Starts non-empty so that the later comparison with "" proves GetPrimitive wrote the string.
    std::string strUserData = "unset";
    m_pObject->GetPrimitive(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_TRUE(bCapsule);
    EXPECT_FLOAT_EQ(fRadius, 2.0f);
    EXPECT_EQ(strUserData, "");
    ExpectNear(vecCentre, OxaVec3(0.0f, 0.0f, 0.0f));
    ExpectNear(vecEnd, OxaVec3(0.0f, 10.0f, 0.0f));

    // A sphere sits at its first point and writes no second point.
    m_pObject->SetPrimitive(false, 3.0f, OxaVec3(4.0f, 5.0f, 6.0f), OxaVec3(0.0f, 0.0f, 0.0f));
    // No input holds -7, so finding it unchanged proves that the call left the end point alone.
    vecEnd = OxaVec3(-7.0f, -7.0f, -7.0f);
    m_pObject->GetPrimitive(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    EXPECT_FALSE(bCapsule);
    ExpectNear(vecCentre, OxaVec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(vecEnd, OxaVec3(-7.0f, -7.0f, -7.0f));
}

TEST_F(CollisionObjectTest, CapsuleFramesHoldForEveryAxisAndForCoincidingPoints)
{
    struct SCase
    {
            OxaVec3 m_vecP0, m_vecP1;
            float m_fHeight;
            OxaVec3 m_vecZ;
    };
    // Each row gives two points, the height expected from their distance and the direction
    // expected for local Z. The last row spans (3, 4, 0): length 5, direction (0.6, 0.8, 0). The
    // first has length 0, which the height's lower bound raises to 0.1.
    const SCase aCases[] = {
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 0.1f, {0.0f, 0.0f, 1.0f}},  // no axis: local +Z stays up
        {{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, 5.0f, {1.0f, 0.0f, 0.0f}},  // along the world X axis
        {{0.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, 5.0f, {-1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, -6.0f}, 8.0f, {0.0f, 0.0f, -1.0f}},
        {{1.0f, 1.0f, 1.0f}, {4.0f, 5.0f, 1.0f}, 5.0f, {0.6f, 0.8f, 0.0f}},
    };
    // One object runs through all rows, so a frame must not depend on the one set before it.
    for (const SCase& sCase : aCases)
    {
        m_pObject->SetPrimitive(true, 1.0f, sCase.m_vecP0, sCase.m_vecP1);
        EXPECT_FLOAT_EQ(m_pObject->m_pHeight->GetFloat(), sCase.m_fHeight);
        OxaMatrix4 mat;
        m_pObject->GetMatrix(mat);
        // Normalising an axis of length 0, or crossing two parallel vectors, would leave NaN in
        // the matrix.
        for (float f : mat.m)
            EXPECT_TRUE(std::isfinite(f));
        ExpectNear(OxaVec3(mat.m[8], mat.m[9], mat.m[10]), sCase.m_vecZ);
        // The frame stays orthonormal.
        const OxaVec3 x(mat.m[0], mat.m[1], mat.m[2]), y(mat.m[4], mat.m[5], mat.m[6]);
        EXPECT_NEAR(x.x * x.x + x.y * x.y + x.z * x.z, 1.0f, 1e-4f);
        EXPECT_NEAR(x.x * y.x + x.y * y.y + x.z * y.z, 0.0f, 1e-4f);
        OxaVec3 vecCentre, vecEnd;
        float fRadius = 0.0f;
        bool bCapsule = false;
        std::string strUserData;
        m_pObject->GetPrimitive(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
        ExpectNear(vecCentre, sCase.m_vecP0);
        // Skips the coinciding points: with the height raised to 0.1, the end lies near (1, 2,
        // 3.1) and not at the second point.
        if (sCase.m_fHeight > 0.1f)
            ExpectNear(vecEnd, sCase.m_vecP1);
    }
}

TEST_F(CollisionObjectTest, ScaleShrinksRadiusHeightAndPlace)
{
    m_pObject->m_pType->SetClampedInt(1);
    m_pObject->SetTranslation(OxaVec3(100.0f, 0.0f, 0.0f));
    m_pObject->Scale(0.01f);
    // Radius 5 becomes 0.05, height 10 becomes 0.1, which is just its lower bound, and the place
    // moves from 100 to 1.
    EXPECT_FLOAT_EQ(m_pObject->m_pRadius->GetFloat(), 0.05f);
    EXPECT_FLOAT_EQ(m_pObject->m_pHeight->GetFloat(), 0.1f);
    ExpectNear(m_pObject->GetTranslation(), OxaVec3(1.0f, 0.0f, 0.0f));
    // The height keeps its lower bound.
    m_pObject->Scale(0.01f);
    // Scaling again would give 0.001, below the bound.
    EXPECT_FLOAT_EQ(m_pObject->m_pHeight->GetFloat(), 0.1f);
}

TEST(CollisionObjectStacks, FollowHeightOverRadiusWithinTheirBounds)
{
    struct SCase
    {
            float m_fHeight, m_fRadius;
            int m_nStacks;
    };
    // The counts match three times height over radius, cut to a whole number and held within 1 to
    // 1000: 3.4 / 5 * 3 = 2.04 gives 2, 2.5 / 5 * 3 = 1.5 gives 1, and 1 / 5 * 3 = 0.6 is raised
    // to 1. A radius of 0 or below gives 1.
    const SCase aCases[] = {
        {20.0f, 5.0f, 12}, {1.0f, 5.0f, 1}, {10.0f, 5.0f, 6}, {2.5f, 5.0f, 1}, {3.4f, 5.0f, 2},
        {10.0f, 0.0f, 1},  {10.0f, -2.0f, 1}, {1e6f, 0.001f, 1000},
    };
    for (const SCase& sCase : aCases)
        EXPECT_EQ(CCollisionObject::GetCapsuleStacks(sCase.m_fHeight, sCase.m_fRadius), sCase.m_nStacks)
            << sCase.m_fHeight << " / " << sCase.m_fRadius;
}
} // namespace
