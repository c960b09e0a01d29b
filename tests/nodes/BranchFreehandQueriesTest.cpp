// What the freehand tools read off a branch: which groups and skin it paints, how its paint map wraps, the
// surface scale under the brush between two rings, and when a brush hit gives no paint coordinate.
#include "BranchNodeFixture.h"
#include "nodes/core/NodeEditData.h"

#include <cmath>
#include <vector>

namespace
{
using namespace BranchProperty;

class BranchFreehandQueries : public BranchNodeFixture
{
    protected:
        // Rings at parameters 0, 0.5 and 1, one unit apart up the z axis, with the given radii.
        void SetSpine(float fRadius0, float fRadius1, float fRadius2)
        {
            const float afRadius[3] = {fRadius0, fRadius1, fRadius2};
            m_branch.m_sSkin.m_vecRings.clear();
            for (int i = 0; i < 3; ++i)
            {
                SFrameVertex sRing;
                sRing.m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(i));
                sRing.m_fDistance = static_cast<float>(i);
                sRing.m_fT = static_cast<float>(i) / 2.0f;
                sRing.m_fRadius = afRadius[i];
                m_branch.m_sSkin.m_vecRings.push_back(sRing);
            }
        }
        // The branch skinned over its rings: 6 vertices a ring, u = k / 5 around, v = i / 2 along.
        void Skin()
        {
            m_branch.m_fStartRadius = 1.0f;
            SetFloat(eSegmentsScalar, 1.0f);
            SetInt(eRadialAbsolute, 5);
            m_branch.ComputeBranchRings(m_branch.m_sSkin, 0, nullptr, 0.0f);
            ASSERT_EQ(m_branch.m_sSkin.m_cSkin.m_uiNumVertices, 18u);
        }
        // The paint coordinate at the first corner of the last triangle (a vertex of the top ring).
        bool TopCorner(OxaVec2& vecUv, float& fVScale)
        {
            const CSkin& skin = m_branch.m_sSkin.m_cSkin;
            OxaVec3 vecNormal;
            for (uint32_t nFirst = 0; nFirst + 2 < skin.m_uiNumIndices; nFirst += 3)
                if (skin.m_pIndices[nFirst] / 6 == 2)
                    return m_branch.GetPaintCoordinates(static_cast<int>(nFirst), vecUv, fVScale, vecNormal, 0.0f, 0.0f);
            ADD_FAILURE() << "no triangle starts on the top ring";
            return false;
        }
};
} // namespace

// A branch paints and edits its first skin, over two geometry groups; its paint map wraps around the branch and
// not along it. A decorator branch has no editable geometry, so no freehand tool takes it.
TEST_F(BranchFreehandQueries, PaintsItsOwnSkinWrappingAroundOnly)
{
    EXPECT_EQ(m_branch.GetGeometryGroupCount(), 2);
    EXPECT_EQ(m_branch.GetGeometryGroupName(1), "Blend");
    EXPECT_EQ(m_branch.GetPaintSkin(0), &m_branch.m_sSkin.m_cSkin);
    EXPECT_EQ(m_branch.GetPaintSkin(1), nullptr);
    bool bWrapU = false;
    bool bWrapV = true;
    m_branch.GetPaintWrap(bWrapU, bWrapV);
    EXPECT_TRUE(bWrapU);
    EXPECT_FALSE(bWrapV);
    EXPECT_TRUE(m_branch.PaintsInParameterSpace());
    EXPECT_TRUE(m_branch.IsFreehandTarget());
    EXPECT_TRUE(m_branch.SupportsFeaturePaint());
    SetInt(eDecoratorEnabled, 1);
    EXPECT_FALSE(m_branch.HasEditableGeometry());
    EXPECT_FALSE(m_branch.IsFreehandTarget());
    EXPECT_FALSE(m_branch.SupportsDisplacementPaint());
    EXPECT_FALSE(m_branch.SupportsFeaturePaint());
    EXPECT_FALSE(m_branch.SupportsVertexColorPaint());
}

// The brush scale is the radius interpolated between the two rings around the parameter (the first ring's at or
// before it, none past the last), and the normal points from the interpolated centre to the point.
TEST_F(BranchFreehandQueries, BrushScaleIsTheRadiusBetweenTheRings)
{
    OxaVec3 vecNormal;
    EXPECT_EQ(m_branch.GetBrushScale(OxaVec3(1.0f, 0.0f, 0.0f), 0.0f, vecNormal), 0.0f) << "no rings";
    SetSpine(1.0f, 2.0f, 0.5f);
    struct SCase
    {
            float m_fParameter;
            OxaVec3 m_vecPoint;
            float m_fRadius;
            OxaVec3 m_vecNormal;
    };
    const std::vector<SCase> vecCases = {
        {-0.5f, OxaVec3(3.0f, 0.0f, 0.0f), 1.0f, OxaVec3(1.0f, 0.0f, 0.0f)},
        {0.0f, OxaVec3(0.0f, -2.0f, 0.0f), 1.0f, OxaVec3(0.0f, -1.0f, 0.0f)},
        {0.25f, OxaVec3(0.0f, 2.0f, 0.5f), 1.5f, OxaVec3(0.0f, 1.0f, 0.0f)},
        {0.75f, OxaVec3(2.0f, 0.0f, 1.5f), 1.25f, OxaVec3(1.0f, 0.0f, 0.0f)},
        {1.0f, OxaVec3(0.0f, 0.0f, 3.0f), 0.5f, OxaVec3(0.0f, 0.0f, 1.0f)},
        // Within the parameter tolerance past the last ring: still the last ring.
        {std::nextafter(1.0f, 2.0f), OxaVec3(0.0f, 0.0f, 3.0f), 0.5f, OxaVec3(0.0f, 0.0f, 1.0f)},
    };
    for (const SCase& c : vecCases)
    {
        vecNormal = OxaVec3();
        EXPECT_NEAR(m_branch.GetBrushScale(c.m_vecPoint, c.m_fParameter, vecNormal), c.m_fRadius, 1e-5f)
            << c.m_fParameter;
        EXPECT_NEAR(vecNormal.x, c.m_vecNormal.x, 1e-5f) << c.m_fParameter;
        EXPECT_NEAR(vecNormal.y, c.m_vecNormal.y, 1e-5f) << c.m_fParameter;
        EXPECT_NEAR(vecNormal.z, c.m_vecNormal.z, 1e-5f) << c.m_fParameter;
    }
    EXPECT_EQ(m_branch.GetBrushScale(OxaVec3(), 1.5f, vecNormal), 0.0f) << "past the last ring";
    // A point on the spine has no direction: the normal stays the zero vector rather than a division by zero.
    EXPECT_NEAR(m_branch.GetBrushScale(OxaVec3(0.0f, 0.0f, 1.5f), 0.75f, vecNormal), 1.25f, 1e-5f);
    EXPECT_EQ(vecNormal.x, 0.0f);
    EXPECT_EQ(vecNormal.y, 0.0f);
    EXPECT_EQ(vecNormal.z, 0.0f);
}

// A broken or trimmed branch stretches its along coordinate by its length over its spine length; the v scale is
// read at the first ring when the coordinate points past the rings, and a branch without rings or length gives
// no coordinate at all.
TEST_F(BranchFreehandQueries, BrushHitsOnBrokenShortOrBareBranches)
{
    SetSpine(1.0f, 2.0f, 4.0f);
    Skin();
    m_branch.m_fLength = 3.0f;
    OxaVec2 vecUv;
    float fVScale = 0.0f;
    ASSERT_TRUE(TopCorner(vecUv, fVScale));
    EXPECT_NEAR(vecUv.y, 1.0f, 1e-5f);
    EXPECT_NEAR(fVScale, 3.0f / (4.0f * 6.2831853f), 1e-5f) << "the top ring";

    // The ring vector keeps a fourth ring's memory past its end, so that a read past the rings shows.
    SFrameVertex sBeyond = m_branch.m_sSkin.m_vecRings.back();
    sBeyond.m_fRadius = 8.0f;
    m_branch.m_sSkin.m_vecRings.push_back(sBeyond);
    m_branch.m_sSkin.m_vecRings.pop_back();
    m_branch.m_fSpineLength = 2.0f; // a whole branch ignores its spine length
    ASSERT_TRUE(TopCorner(vecUv, fVScale));
    EXPECT_NEAR(vecUv.y, 1.0f, 1e-5f);
    for (const bool bBroken : {true, false})
    {
        m_branch.m_bBroken = bBroken;
        m_branch.m_bTrimmed = !bBroken;
        ASSERT_TRUE(TopCorner(vecUv, fVScale)) << bBroken;
        EXPECT_NEAR(vecUv.y, 1.5f, 1e-5f) << bBroken;
        EXPECT_NEAR(fVScale, 3.0f / (1.0f * 6.2831853f), 1e-5f) << "past the rings: the first ring, " << bBroken;
    }
    m_branch.m_fSpineLength = 0.0f; // no spine length: the coordinate stays as skinned
    ASSERT_TRUE(TopCorner(vecUv, fVScale));
    EXPECT_NEAR(vecUv.y, 1.0f, 1e-5f);

    m_branch.m_fLength = 0.0f;
    EXPECT_FALSE(TopCorner(vecUv, fVScale)) << "no length";
    m_branch.m_fLength = 3.0f;
    m_branch.m_sSkin.m_vecRings.clear();
    EXPECT_FALSE(TopCorner(vecUv, fVScale)) << "no rings";
}

// Repainting a branch on a stitch forgets the stitch's found triangles too (it paints through the stitch's skin),
// unless the model keeps stitch parents as they are; a plain parent keeps its own.
TEST_F(BranchFreehandQueries, RefreshReachesAStitchParent)
{
    m_parent.m_pEditData = new SNodeEditData;
    m_branch.m_pEditData = new SNodeEditData;
    struct SCase
    {
            bool m_bStitch;
            bool m_bKeepStitchParents;
            bool m_bParentCleared;
    };
    for (const SCase& c : {SCase{true, false, true}, SCase{true, true, false}, SCase{false, false, false}})
    {
        m_parent.m_bIsStitchType = c.m_bStitch;
        m_model.m_bKeepStitchParents = c.m_bKeepStitchParents;
        m_parent.m_pEditData->m_vecFoundTriangles = {0, 3};
        m_branch.m_pEditData->m_vecFoundTriangles = {6};
        m_branch.RefreshPaintData();
        EXPECT_TRUE(m_branch.m_pEditData->m_vecFoundTriangles.empty());
        EXPECT_EQ(m_parent.m_pEditData->m_vecFoundTriangles.empty(), c.m_bParentCleared)
            << c.m_bStitch << " " << c.m_bKeepStitchParents;
    }
}
