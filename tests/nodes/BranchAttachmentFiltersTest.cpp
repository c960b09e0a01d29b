// The attachment filters of placement masks on a branch: elevation bands (relative to the branch's box or
// absolute, either order) and slope, the texture-coordinate band and the image mask over the branch skin's
// coordinates, the random widening by fuzziness, and misses of the skin.
#include "BranchNodeFixture.h"
#include "SampleTreeKit.h"
#include "SkinTestMesh.h"
#include "assets/Assets.h"
#include "oxacommon/RandomTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A branch whose level-0 skin is the unit square in the plane z = 0, facing +z, with U = x and V = y, and
// whose box runs from z = 0 to z = 10.
class BranchAttachmentFilters : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            FillSkin(m_branch.m_sSkin.m_cSkin, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3},
                     {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            m_branch.m_fSpineLength = 1.0f;
            m_branch.SetBoundingBox(OxaBox(OxaVec3(0, 0, 0), OxaVec3(1, 1, 10)));
        }
        // A frame whose second axis is +z (the cast runs down onto the skin) and whose third axis leans by
        // fSlope: its z share is fSlope.
        static OxaMatrix3 Frame(float fSlope = 0.5f)
        {
            const OxaVec3 c(std::sqrt(1.0f - fSlope * fSlope), 0.0f, fSlope);
            return OxaMatrix3::FromColumns(Cross(OxaVec3(0, 0, 1), c), OxaVec3(0, 0, 1), c);
        }
        bool Elevation(const CAssets::SMask& sMask, const OxaVec3& p, float fSlope = 0.5f)
        {
            return m_branch.AcceptAttachmentByElevationAndSlope(Frame(fSlope), sMask, p);
        }
        bool Uv(const CAssets::SMask& sMask, const OxaVec3& p)
        {
            return m_branch.AcceptAttachmentByUvArea(Frame(), sMask, p);
        }
        bool Image(const CAssets::SMask& sMask, const OxaVec3& p)
        {
            return m_branch.AcceptAttachmentByMask(Frame(), sMask, p);
        }
};

// The table entry the filters draw for a spot.
float NoiseAt(const OxaVec3& p)
{
    const float fSum = p.x + p.y + p.z;
    const auto k =
        static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(fSum) * 2147483648.0)));
    return RandomTable[(k % 9999u) + 1u];
}
} // namespace

TEST_F(BranchAttachmentFilters, ElevationBandsInEitherOrderAndTheSlope)
{
    struct SCase
    {
            const char* m_szName;
            bool m_bRelative;
            float m_fMin, m_fMax; // the band as stored
            float z;
            float m_fSlope;
            bool m_bPass;
    };
    const SCase asCases[] = {
        {"relative inside", true, 0.2f, 0.8f, 5.0f, 0.5f, true},
        {"relative reversed inside", true, 0.8f, 0.2f, 5.0f, 0.5f, true},
        {"relative reversed below", true, 0.8f, 0.2f, 1.0f, 0.5f, false},
        {"relative lower bound inclusive", true, 0.2f, 0.8f, 2.0f, 0.5f, true},
        {"relative upper bound inclusive", true, 0.2f, 0.8f, 8.0f, 0.5f, true},
        {"relative above", true, 0.2f, 0.8f, 8.01f, 0.5f, false},
        {"absolute inside", false, 3.0f, 4.0f, 3.5f, 0.5f, true},
        {"absolute reversed inside", false, 4.0f, 3.0f, 3.5f, 0.5f, true},
        {"absolute outside", false, 3.0f, 4.0f, 5.0f, 0.5f, false},
        {"slope below the band", true, 0.2f, 0.8f, 5.0f, 0.1f, false},
        {"slope at the band's top", true, 0.2f, 0.8f, 5.0f, 0.75f, true},
        {"slope above the band", true, 0.2f, 0.8f, 5.0f, 0.9f, false},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CAssets::SMask sMask;
        sMask.UseRelative = sCase.m_bRelative;
        sMask.MinElevation = sMask.AbsMinElevation = sCase.m_fMin;
        sMask.MaxElevation = sMask.AbsMaxElevation = sCase.m_fMax;
        sMask.MinSlope = 0.25f;
        sMask.MaxSlope = 0.75f;
        EXPECT_EQ(Elevation(sMask, OxaVec3(0.0f, 0.0f, sCase.z), sCase.m_fSlope), sCase.m_bPass);
    }
}

TEST_F(BranchAttachmentFilters, FuzzinessWidensByTheSpotsOwnDraw)
{
    // Absolute band [3, 4], fuzziness 1: the spot moves by (2 r - 1) x the band's height, r drawn from the
    // spot's x + y + z; the same spot always draws the same r.
    CAssets::SMask sMask;
    sMask.UseRelative = false;
    sMask.AbsMinElevation = 3.0f;
    sMask.AbsMaxElevation = 4.0f;
    sMask.Fuzziness = 1.0f;
    int nChecked = 0;
    for (float z = 2.05f; z < 5.0f; z += 0.1f)
    {
        const OxaVec3 p(0.25f, 0.5f, z);
        const float zMoved = z + (2.0f * NoiseAt(p) - 1.0f);
        if (std::fabs(zMoved - 3.0f) < 1e-3f || std::fabs(zMoved - 4.0f) < 1e-3f)
            continue;
        SCOPED_TRACE(z);
        const bool bPass = zMoved >= 3.0f && zMoved <= 4.0f;
        EXPECT_EQ(Elevation(sMask, p), bPass);
        EXPECT_EQ(Elevation(sMask, p), Elevation(sMask, p));
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20);
    // A spot whose sum is not finite or too large draws entry 1, as a sum of 0 does: placed so that only
    // that draw lifts it just into the band.
    const float fFirst = RandomTable[1];
    const float z = 3.01f - (2.0f * fFirst - 1.0f);
    EXPECT_TRUE(Elevation(sMask, OxaVec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, z)));
    EXPECT_TRUE(Elevation(sMask, OxaVec3(0.0f, 1e20f, z)));
    EXPECT_TRUE(Elevation(sMask, OxaVec3(-z, 0.0f, z)));
}

TEST_F(BranchAttachmentFilters, TextureBandAndImageOverTheSkin)
{
    CAssets::SMask sBand;
    sBand.Type = 1;
    sBand.MinU = 0.25f;
    sBand.MaxU = 0.5f;
    sBand.MinV = 0.0f;
    sBand.MaxV = 0.5f;
    struct SCase
    {
            OxaVec3 p;
            bool m_bPass;
    };
    for (const SCase& sCase : {SCase{{0.3f, 0.2f, 0.0f}, true}, SCase{{0.45f, 0.45f, 0.0f}, true},
                               SCase{{0.6f, 0.2f, 0.0f}, false}, SCase{{0.3f, 0.7f, 0.0f}, false}})
    {
        SCOPED_TRACE(sCase.p.x + 10.0f * sCase.p.y);
        EXPECT_EQ(Uv(sBand, sCase.p), sCase.m_bPass);
    }
    // Fuzziness widens the band by r x fuzziness.
    sBand.Fuzziness = 1.0f;
    const OxaVec3 p(0.55f, 0.2f, 0.0f);
    EXPECT_EQ(Uv(sBand, p), 0.55f <= 0.5f + NoiseAt(p));

    // The image: a 2 x 2 grey picture, black on the left column, white on the right, sampled bilinearly with
    // the right edge wrapping to column 0.
    CAssets::SMask sImage;
    sImage.Type = 2;
    EXPECT_FALSE(Image(sImage, OxaVec3(0.5f, 0.5f, 0.0f))); // no picture: b = 0
    float afPixels[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    sImage.ImageWidth = 2;
    sImage.ImageHeight = 2;
    sImage.ImageData = new float[4];
    std::copy(afPixels, afPixels + 4, static_cast<float*>(sImage.ImageData));
    struct SSample
    {
            float u;
            bool m_bPass;
    };
    // x = 2 u pixels: u 0.5 sits on column 1 (white); u 0.3 is 0.6 of the way to it; u 0.1 is 0.2; u 0.9 is
    // between column 1 and the wrapped column 0 (0.2 white).
    for (const SSample& sSample :
         {SSample{0.5f, true}, SSample{0.3f, true}, SSample{0.1f, false}, SSample{0.9f, false}})
    {
        SCOPED_TRACE(sSample.u);
        EXPECT_EQ(Image(sImage, OxaVec3(sSample.u, 0.25f, 0.0f)), sSample.m_bPass);
    }

    // A cast that misses the skin fails both.
    for (const CAssets::SMask* pMask : {&sBand, &sImage})
    {
        EXPECT_FALSE(m_branch.AcceptAttachmentByUvArea(Frame(), *pMask, OxaVec3(3.0f, 3.0f, 0.0f)));
        EXPECT_FALSE(m_branch.AcceptAttachmentByMask(Frame(), *pMask, OxaVec3(3.0f, 3.0f, 0.0f)));
    }
    sImage.ImageData.Reset(); // the asset library releases its masks' pictures itself
}

TEST_F(BranchAttachmentFilters, PlacementMasksKeepWhatEveryMaskAcceptsAndExclusiveMasksInvert)
{
    // A child generator of the fixture's model whose masks the branch evaluates for each candidate spot.
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk(), m_model);
    CGenerator* pChildren = kit.AddChildGenerator("Branch", kit.Trunk(), 2, 0);
    ASSERT_NE(pChildren, nullptr);
    const OxaVec3 vecInBand(0.3f, 0.2f, 0.0f);
    const OxaVec3 vecOutOfBand(0.6f, 0.2f, 0.0f);
    const OxaVec3 vecOffTheSkin(3.0f, 3.0f, 0.0f);
    EXPECT_TRUE(m_branch.PassesPlacementMasks(pChildren, Frame(), vecOffTheSkin)); // no masks: every spot

    const int32_t nId = kit.UseLibraryMask(pChildren, "band");
    ASSERT_TRUE(kit.GetErrors().empty());
    CAssets::SMask* pMask = nullptr;
    for (CAssets::SMask& sMask : m_model.GetAssets().m_asMasks)
        if (sMask.ID == nId)
            pMask = &sMask;
    ASSERT_NE(pMask, nullptr);
    pMask->MinU = 0.25f;
    pMask->MaxU = 0.5f;
    pMask->MinV = 0.0f;
    pMask->MaxV = 0.5f;
    struct SCase
    {
            const char* m_szName;
            int32_t m_nType;
            bool m_bExclusive;
            OxaVec3 p;
            bool m_bKept;
    };
    const SCase asCases[] = {
        {"texture band, inside", 1, false, vecInBand, true},
        {"texture band, outside", 1, false, vecOutOfBand, false},
        {"exclusive texture band, inside", 1, true, vecInBand, false},
        {"exclusive texture band, outside", 1, true, vecOutOfBand, true},
        {"texture band, off the skin", 1, false, vecOffTheSkin, false},
        {"exclusive texture band, off the skin", 1, true, vecOffTheSkin, true},
        {"image without a picture", 2, false, vecInBand, false},
        {"exclusive image without a picture", 2, true, vecInBand, true},
        {"image, off the skin", 2, false, vecOffTheSkin, false},
        {"exclusive image, off the skin", 2, true, vecOffTheSkin, true},
        {"unknown type", 3, false, vecInBand, false},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        pMask->Type = sCase.m_nType;
        pMask->Exclusive = sCase.m_bExclusive;
        EXPECT_EQ(m_branch.PassesPlacementMasks(pChildren, Frame(), sCase.p), sCase.m_bKept);
    }

    // Every listed mask must keep the spot: a second, refusing mask drops a spot the first keeps.
    pMask->Type = 1;
    pMask->Exclusive = false;
    const int32_t nSecond = kit.UseLibraryMask(pChildren, "everything but the band");
    for (CAssets::SMask& sMask : m_model.GetAssets().m_asMasks)
        if (sMask.ID == nSecond)
        {
            sMask.Type = 1;
            sMask.Exclusive = true;
            sMask.MinU = 0.25f;
            sMask.MaxU = 0.5f;
            sMask.MaxV = 0.5f;
        }
    EXPECT_FALSE(m_branch.PassesPlacementMasks(pChildren, Frame(), vecInBand));
    EXPECT_FALSE(m_branch.PassesPlacementMasks(pChildren, Frame(), vecOutOfBand));
}
