// The ray patterns of a projector's emitter shapes: counts, where the rays start and go, the random walk, the
// fuzziness, and the preview's rays against a full build.
#include "RecordingSysApp.h"
#include "forces/Projector.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
class ProjectorRays : public ::testing::Test
{
    protected:
        // A projector of the shape with the given count and distance settings.
        CProjector& MakeProjector(int nShape, int nAbsolute, float fRelative, float fDistance)
        {
            CProjector& projector = *CreateProjector(&m_model, nShape);
            projector.m_pCountAbsolute->SetInt(nAbsolute);
            projector.m_pCountRelative->SetAsFloat(fRelative);
            projector.m_pDistance->SetAsFloat(fDistance);
            return projector;
        }
        static std::vector<SProjectorRay> Build(CProjector& projector, unsigned uiStart, bool bWorldSpace = false)
        {
            std::vector<SProjectorRay> vecRays;
            unsigned uiCursor = uiStart;
            projector.BuildRays(vecRays, uiCursor, bWorldSpace);
            return vecRays;
        }
        static bool SameBits(const OxaVec3& a, const OxaVec3& b) { return std::memcmp(&a, &b, sizeof(OxaVec3)) == 0; }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
};

float AngleDegrees(const OxaVec3& a, const OxaVec3& b)
{
    const float fCos = Dot(a, b) / (a.Length() * b.Length());
    return std::acos(std::clamp(fCos, -1.0f, 1.0f)) * c_fRadToDeg;
}
} // namespace

TEST_F(ProjectorRays, CountsAndPlacesOfTheShapes)
{
    // Disk: 10 + (int)(25 pi x 0.05) = 13 parallel rays down the local -Z axis from the disk.
    CProjector& disk = MakeProjector(0, 10, 1.0f, 20.0f);
    const std::vector<SProjectorRay> vecDisk = Build(disk, 17);
    ASSERT_EQ(vecDisk.size(), 13u);
    for (const SProjectorRay& sRay : vecDisk)
    {
        EXPECT_EQ(sRay.m_vecDirection, OxaVec3(0.0f, 0.0f, -20.0f));
        EXPECT_EQ(sRay.m_vecOrigin.z, 0.0f);
        EXPECT_LE(std::hypot(sRay.m_vecOrigin.x, sRay.m_vecOrigin.y), 5.0f + 1e-5f);
        EXPECT_FALSE(sRay.m_bHit);
        EXPECT_EQ(sRay.m_nGeneratorIndex, -1);
    }
    // Ray 0 from start 9998 reads entries 9999 and 0: its radius and angle come from them.
    const std::vector<SProjectorRay> vecWrapped = Build(disk, 9998);
    const float fRho = 5.0f * std::sqrt(RandomTable[9999]);
    EXPECT_NEAR(vecWrapped[0].m_vecOrigin.x, fRho * std::cos(c_fTwoPi * RandomTable[0]), 1e-5f);
    EXPECT_NEAR(vecWrapped[0].m_vecOrigin.y, fRho * std::sin(c_fTwoPi * RandomTable[0]), 1e-5f);
    // Towards: from d in front back onto the face.
    disk.m_pDirection->SetInt(1);
    for (const SProjectorRay& sRay : Build(disk, 17))
    {
        EXPECT_EQ(sRay.m_vecOrigin.z, -20.0f);
        EXPECT_EQ(sRay.m_vecDirection, OxaVec3(0.0f, 0.0f, 20.0f));
    }

    // Rectangle 10 x 4: the measure is 5 x 2, half a ray more, truncated; the rays start on the face.
    CProjector& rectangle = MakeProjector(1, 10, 1.0f, 20.0f);
    const std::vector<SProjectorRay> vecRectangle = Build(rectangle, 5);
    ASSERT_EQ(vecRectangle.size(), 10u);
    for (const SProjectorRay& sRay : vecRectangle)
        EXPECT_TRUE(std::abs(sRay.m_vecOrigin.x) <= 5.0f && std::abs(sRay.m_vecOrigin.y) <= 2.0f);

    // Sphere: from the centre out to the distance; of distance 0 the list keeps what it held.
    CProjector& sphere = MakeProjector(2, 7, 0.0f, 3.0f);
    for (const SProjectorRay& sRay : Build(sphere, 40))
    {
        EXPECT_EQ(sRay.m_vecOrigin, OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(sRay.m_vecDirection.Length(), 3.0f, 1e-5f);
    }
    sphere.m_pDistance->SetAsFloat(0.0f);
    std::vector<SProjectorRay> vecKept(2);
    vecKept[1].m_vecOrigin = OxaVec3(1.0f, 2.0f, 3.0f);
    unsigned uiCursor = 40;
    sphere.BuildRays(vecKept, uiCursor, false);
    ASSERT_EQ(vecKept.size(), 2u);
    EXPECT_EQ(vecKept[1].m_vecOrigin, OxaVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(uiCursor, 40u);

    // Cylinder: radially out from the axis segment, perpendicular to it.
    CProjector& cylinder = MakeProjector(3, 9, 0.0f, 2.0f);
    for (const SProjectorRay& sRay : Build(cylinder, 3))
    {
        EXPECT_TRUE(sRay.m_vecOrigin.x == 0.0f && sRay.m_vecOrigin.y == 0.0f && std::abs(sRay.m_vecOrigin.z) <= 2.5f);
        EXPECT_NEAR(sRay.m_vecDirection.z, 0.0f, 1e-5f); // the fuzziness pass keeps it up to float error
        EXPECT_NEAR(sRay.m_vecDirection.Length(), 2.0f, 1e-5f);
    }

    // Capsule: the body's rays, then k per cap bulging outward (lower, then upper); of length 0 all start at 0.
    CProjector& capsule = MakeProjector(4, 13, 0.0f, 2.0f);
    const std::vector<SProjectorRay> vecCapsule = Build(capsule, 3);
    ASSERT_EQ(vecCapsule.size(), 13u);
    const float fArea = 2.0f * c_fPi * 2.0f * 5.0f + 2.0f * (2.0f * c_fPi * 4.0f);
    const int k = static_cast<int>(13.0f * (2.0f * c_fPi * 4.0f / fArea));
    ASSERT_GT(k, 0);
    for (int i = 0; i < 13; ++i)
    {
        const SProjectorRay& sRay = vecCapsule[static_cast<size_t>(i)];
        if (i < 13 - 2 * k)
            EXPECT_NEAR(sRay.m_vecDirection.z, 0.0f, 1e-5f) << i;
        else if (i < 13 - k)
            EXPECT_TRUE(sRay.m_vecOrigin.z == -2.5f && sRay.m_vecDirection.z <= 0.0f) << i;
        else
            EXPECT_TRUE(sRay.m_vecOrigin.z == 2.5f && sRay.m_vecDirection.z >= 0.0f) << i;
    }
    capsule.m_pLength->SetAsFloat(0.0f);
    const std::vector<SProjectorRay> vecFlat = Build(capsule, 3);
    ASSERT_EQ(vecFlat.size(), 13u); // 6 rays per cap, one body ray
    EXPECT_NEAR(vecFlat[0].m_vecDirection.z, 0.0f, 1e-5f);
    for (const SProjectorRay& sRay : vecFlat)
        EXPECT_EQ(sRay.m_vecOrigin.z, 0.0f);

    // Spot: a cone of half-angle 0.25 x 90 degrees around -Z from the apex.
    CProjector& spot = MakeProjector(5, 20, 0.0f, 4.0f);
    for (const SProjectorRay& sRay : Build(spot, 3))
    {
        EXPECT_EQ(sRay.m_vecOrigin, OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_LE(AngleDegrees(sRay.m_vecDirection, OxaVec3(0.0f, 0.0f, -1.0f)), 22.5f + 1e-3f);
        EXPECT_NEAR(sRay.m_vecDirection.Length(), 4.0f, 1e-5f);
    }

    // A count of 0 builds an empty list.
    disk.m_pCountAbsolute->SetInt(0);
    disk.m_pCountRelative->SetAsFloat(0.0f);
    EXPECT_TRUE(Build(disk, 3).empty());
}

TEST_F(ProjectorRays, WorldSpaceFollowsTheTransform)
{
    CProjector& disk = MakeProjector(0, 4, 0.0f, 6.0f);
    disk.SetTranslation(OxaVec3(5.0f, 0.0f, 3.0f));
    disk.SetRotation(OxaVec4(0.0f, 1.0f, 0.0f, 90.0f)); // local -Z onto world -X
    for (const SProjectorRay& sRay : Build(disk, 11, true))
    {
        EXPECT_NEAR(sRay.m_vecOrigin.x, 5.0f, 1e-5f);
        EXPECT_LE(std::hypot(sRay.m_vecOrigin.y, sRay.m_vecOrigin.z - 3.0f), 5.0f + 1e-4f);
        EXPECT_NEAR(sRay.m_vecDirection.x, -6.0f, 1e-5f);
        EXPECT_NEAR(sRay.m_vecDirection.y, 0.0f, 1e-5f);
        EXPECT_NEAR(sRay.m_vecDirection.z, 0.0f, 1e-5f);
    }
}

TEST_F(ProjectorRays, TheWalkRepeatsAndTheFuzzinessTiltsWithinItsAngle)
{
    CProjector& sphere = MakeProjector(2, 200, 0.0f, 3.0f);
    const std::vector<SProjectorRay> vecPlain = Build(sphere, 123);
    const std::vector<SProjectorRay> vecAgain = Build(sphere, 123);
    ASSERT_EQ(vecPlain.size(), vecAgain.size());
    for (size_t i = 0; i < vecPlain.size(); ++i)
        EXPECT_TRUE(SameBits(vecPlain[i].m_vecOrigin, vecAgain[i].m_vecOrigin) &&
                    SameBits(vecPlain[i].m_vecDirection, vecAgain[i].m_vecDirection));
    EXPECT_NE(Build(sphere, 124)[0].m_vecDirection, vecPlain[0].m_vecDirection);

    // The sphere's pattern without fuzziness, then the same directions scattered: fuzziness 0 keeps every
    // one, fuzziness 1 tilts by up to 90 degrees and keeps the length. The fuzziness walk starts at 444.
    std::vector<SProjectorRay> vecScattered = vecPlain;
    unsigned uiCursor = 9000;
    CProjector::ApplyFuzziness(sphere.m_pFuzziness, vecScattered, uiCursor);
    EXPECT_EQ(uiCursor, 444u + 2u * 200u);
    for (size_t i = 0; i < vecPlain.size(); ++i)
        EXPECT_LT((vecScattered[i].m_vecDirection - vecPlain[i].m_vecDirection).Length(), 3.0f * 1e-5f) << i;
    sphere.m_pFuzziness->SetAsFloat(1.0f);
    const std::vector<SProjectorRay> vecFuzzy = Build(sphere, 123);
    float fLargest = 0.0f;
    for (size_t i = 0; i < vecPlain.size(); ++i)
    {
        const float fTilt = AngleDegrees(vecFuzzy[i].m_vecDirection, vecPlain[i].m_vecDirection);
        EXPECT_LE(fTilt, 90.0f + 1e-3f) << i;
        EXPECT_NEAR(vecFuzzy[i].m_vecDirection.Length(), 3.0f, 1e-5f);
        EXPECT_EQ(vecFuzzy[i].m_vecOrigin, vecPlain[i].m_vecOrigin);
        fLargest = std::max(fLargest, fTilt);
    }
    EXPECT_GT(fLargest, 45.0f);
    // A disk's rays point straight down -Z: their tilt of ray i is fuzziness x 90 x entry 446 + 2i.
    CProjector& disk = MakeProjector(0, 3, 0.0f, 2.0f);
    disk.m_pFuzziness->SetAsFloat(0.5f);
    const std::vector<SProjectorRay> vecDisk = Build(disk, 0);
    for (size_t i = 0; i < vecDisk.size(); ++i)
        EXPECT_NEAR(AngleDegrees(vecDisk[i].m_vecDirection, OxaVec3(0.0f, 0.0f, -1.0f)),
                    0.5f * 90.0f * RandomTable[446 + 2 * i], 1e-2f);
    // Rays of zero length draw nothing and stay.
    std::vector<SProjectorRay> vecZero(3);
    vecZero[1].m_vecDirection = OxaVec3(0.0f, 0.0f, -1.0f);
    uiCursor = 0;
    CProjector::ApplyFuzziness(disk.m_pFuzziness, vecZero, uiCursor);
    EXPECT_EQ(uiCursor, 446u);
    EXPECT_EQ(vecZero[0].m_vecDirection, OxaVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(ProjectorRays, CountsFromModelFilesAreLimited)
{
    CProjector& disk = MakeProjector(0, 1073741823, 0.0f, 20.0f);
    bool bClamped = false;
    EXPECT_EQ(disk.GetRayCount(bClamped), CProjector::c_nMaxRays);
    EXPECT_TRUE(bClamped);
    // A relative count whose product overflows the float range.
    disk.m_pCountAbsolute->SetInt(10);
    disk.m_pCountRelative->SetAsFloat(3e38f);
    EXPECT_EQ(disk.GetRayCount(bClamped), CProjector::c_nMaxRays);
    EXPECT_TRUE(bClamped);
    disk.m_pCountRelative->SetAsFloat(1.0f);
    EXPECT_EQ(disk.GetRayCount(bClamped), 13);
    EXPECT_FALSE(bClamped);
}

TEST_F(ProjectorRays, ThePreviewBuildsTheShownRaysAsAFullBuildDoes)
{
    for (int nShape = 0; nShape < 6; ++nShape)
        for (int nCount : {5, 50000})
        {
            CProjector& projector = MakeProjector(nShape, nCount, 0.0f, 3.0f);
            projector.m_pFuzziness->SetAsFloat(0.4f);
            projector.m_pDirection->SetInt(nShape % 2);
            const std::vector<SProjectorRay> vecFull = Build(projector, 9990);
            std::vector<SProjectorRay> vecPreview;
            projector.BuildPreviewRays(vecPreview, 9990);
            const size_t nStep = static_cast<size_t>(CProjector::GetPreviewStep(vecFull.size()));
            ASSERT_EQ(vecPreview.size(), (vecFull.size() + nStep - 1) / nStep) << nShape;
            EXPECT_LE(vecPreview.size(), 100u);
            for (size_t i = 0; i < vecPreview.size(); ++i)
            {
                const SProjectorRay& sFull = vecFull[i * nStep];
                EXPECT_TRUE(SameBits(vecPreview[i].m_vecOrigin, sFull.m_vecOrigin) &&
                            SameBits(vecPreview[i].m_vecDirection, sFull.m_vecDirection))
                    << "shape " << nShape << " count " << nCount << " ray " << i * nStep;
            }
        }
}
