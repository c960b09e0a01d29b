// The legacy stitch style's seam loop from the parent's triangles around the stitch (selection, weld, boundary
// walk) and the turn of the spine frames towards the first seam vertex.
#include "NodeTreeFixture.h"
#include "StitchTestNode.h"
#include "nodes/StitchNode/StitchNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A tube about the axis through (x0, 0) along Z: nRings rings from z0 to z1 of nAround vertices, with a
// duplicated texture seam (a last column at the first column's position moved by fSeamGap in x) when bSeam.
void AddTube(std::vector<OxaVec3>& vecPositions, std::vector<uint32_t>& vecIndices, float x0, float fRadius, float z0,
             float z1, int nRings, int nAround, bool bSeam, float fSeamGap = 0.0f)
{
    const uint32_t uiBase = static_cast<uint32_t>(vecPositions.size());
    const int nColumns = bSeam ? nAround + 1 : nAround;
    for (int r = 0; r < nRings; ++r)
        for (int a = 0; a < nColumns; ++a)
        {
            const float f = 6.2831855f * static_cast<float>(a) / static_cast<float>(nAround);
            const float z = z0 + (z1 - z0) * static_cast<float>(r) / static_cast<float>(nRings - 1);
            vecPositions.emplace_back(x0 + fRadius * std::cos(f) + (a == nAround ? fSeamGap : 0.0f),
                                      fRadius * std::sin(f), z);
        }
    const auto at = [&](int r, int a) {
        return uiBase + static_cast<uint32_t>(r * nColumns + (bSeam ? a : a % nAround));
    };
    for (int r = 0; r + 1 < nRings; ++r)
        for (int a = 0; a < nAround; ++a)
            vecIndices.insert(vecIndices.end(),
                              {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1), at(r + 1, a)});
}

class StitchLegacyStyleTest : public NodeTreeTest
{
    protected:
        StitchLegacyStyleTest()
        {
            m_pGenerator = AddChildGenerator("Stitches").m_pGenerator;
            InitMessageCollector(&m_pGenerator->m_sMessageCollector);
            m_pStitch = AddDefaultStitch(m_pGenerator, m_pRoot);
            // The stitch at the origin looking up +Z, blend plane z = 0.25, clip plane z = 0.75, radius 1.
            m_pStitch->SetStitchValid(true);
            m_pStitch->m_vStitchPoint = OxaVec3(0.0f, 0.0f, 0.0f);
            m_pStitch->m_fMaxRadius = 1.0f;
            m_pStitch->m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, -0.75f);
        }

        // The seam loop built from the mesh, starting from a loop of one marker vertex at (9, 9, 9).
        std::vector<SSkinVertex>& Build(const std::vector<OxaVec3>& vecPositions, const std::vector<uint32_t>& vecIndices)
        {
            LoadStitchTestSkin(m_skin, vecPositions, vecIndices);
            m_backup = m_skin;
            SStitchLodGeometry& sRecord = m_pStitch->m_lod0;
            sRecord.m_vecSeamVertices.assign(1, SSkinVertex());
            sRecord.m_vecSeamVertices[0].in_vPosition = OxaVec4(9.0f, 9.0f, 9.0f, 1.0f);
            m_pStitch->BuildLegacyStyleGeometry(sRecord, &m_backup, m_skin, OxaVec4(0.0f, 0.0f, 1.0f, -0.25f));
            return sRecord.m_vecSeamVertices;
        }

        static bool IsMarker(const std::vector<SSkinVertex>& vecSeam)
        {
            return vecSeam.size() == 1 && vecSeam[0].in_vPosition.x == 9.0f;
        }

        CGenerator* m_pGenerator = nullptr;
        CStitchNode* m_pStitch = nullptr;
        CSkin m_skin;
        CSkin m_backup;
};
} // namespace

TEST_F(StitchLegacyStyleTest, TubeRingsWeldAndTheFirstLoop)
{
    // Rings at z = -0.5, 0, 0.5, 1, 1.5: the triangles from z = 0 to 1 are taken (above the blend plane, reaching
    // below the clip plane); the inner ring at 0.5 cancels and the boundary above the plane is the ring at z = 1.
    struct SCase
    {
            const char* szCase;
            bool bSeam;
            float fGap;
            bool bTwoTubes;
    };
    for (const SCase& sCase : {SCase{"tube", false, 0.0f, false}, SCase{"duplicated seam", true, 0.0f, false},
                               SCase{"seam 0.004 apart", true, 0.004f, false}, SCase{"two tubes", false, 0.0f, true}})
    {
        SCOPED_TRACE(sCase.szCase);
        std::vector<OxaVec3> vecPositions;
        std::vector<uint32_t> vecIndices;
        const float x0 = sCase.bTwoTubes ? -0.4f : 0.0f;
        const float fRadius = sCase.bTwoTubes ? 0.3f : 1.0f;
        AddTube(vecPositions, vecIndices, x0, fRadius, -0.5f, 1.5f, 5, 12, sCase.bSeam, sCase.fGap);
        if (sCase.bTwoTubes)
            AddTube(vecPositions, vecIndices, 0.4f, fRadius, -0.5f, 1.5f, 5, 12, false);
        const std::vector<SSkinVertex>& vecSeam = Build(vecPositions, vecIndices);
        ASSERT_EQ(vecSeam.size(), 12u);
        // Each vertex of the first tube's ring at z = 1 once, and nothing of the second tube.
        std::vector<int> vecSeen(12, 0);
        for (const SSkinVertex& v : vecSeam)
        {
            EXPECT_FLOAT_EQ(v.in_vPosition.z, 1.0f);
            EXPECT_EQ(v.in_vLodData.w, 1.0f);
            const float f = std::atan2(v.in_vPosition.y, v.in_vPosition.x - x0);
            const int a = static_cast<int>(std::lround(f / 6.2831855f * 12.0f + 12.0f)) % 12;
            EXPECT_NEAR((OxaVec3(v.in_vPosition.x, v.in_vPosition.y, 0.0f) - OxaVec3(x0, 0.0f, 0.0f)).Length(),
                        fRadius, 0.01f);
            ++vecSeen[static_cast<size_t>(a)];
        }
        EXPECT_EQ(vecSeen, std::vector<int>(12, 1));
        // The ordered loop has its angle table, the full turn closing it.
        ASSERT_EQ(m_pStitch->m_lod0.m_vecSeamAngles.size(), 13u);
        EXPECT_NEAR(m_pStitch->m_lod0.m_vecSeamAngles.back(), 6.2831855f, 1e-5f);
    }
}

TEST_F(StitchLegacyStyleTest, SmallRegionsAndFailures)
{
    struct SCase
    {
            const char* szCase;
            std::vector<OxaVec3> vecPositions;
            std::vector<uint32_t> vecIndices;
            size_t nSeam; // 1: the marker stays
    };
    const OxaVec3 a(0.0f, 0.0f, 0.5f), b(0.5f, 0.0f, 0.5f), c(0.5f, 0.5f, 0.5f), d(0.0f, 0.5f, 0.5f);
    const OxaVec3 e(-0.3f, 0.3f, 0.0f); // below the blend plane
    for (const SCase& sCase : {
             SCase{"one triangle round the stitch: three edges, three vertices",
                   {OxaVec3(0.5f, 0.0f, 0.5f), OxaVec3(-0.25f, 0.433f, 0.5f), OxaVec3(-0.25f, -0.433f, 0.5f)},
                   {0, 1, 2},
                   3},
             SCase{"nothing above the plane", {a - OxaVec3(0, 0, 1), b - OxaVec3(0, 0, 1), c - OxaVec3(0, 0, 1)},
                   {0, 1, 2}, 1},
             SCase{"all above the clip plane", {a + OxaVec3(0, 0, 1), b + OxaVec3(0, 0, 1), c + OxaVec3(0, 0, 1)},
                   {0, 1, 2}, 1},
             SCase{"out of the clearance", {a + OxaVec3(2, 0, 0), b + OxaVec3(2, 0, 0), c + OxaVec3(2, 0, 0)},
                   {0, 1, 2}, 1},
             SCase{"a triangle another stitch took", {a, b, c}, {0, 0, 0}, 1},
             SCase{"two edges above the plane", {a, b, c, e}, {0, 1, 2, 0, 2, 3}, 1},
             SCase{"an open boundary", {a, b, c, d, e}, {0, 1, 2, 0, 2, 3, 0, 3, 4}, 0},
         })
    {
        SCOPED_TRACE(sCase.szCase);
        const std::vector<SSkinVertex>& vecSeam = Build(sCase.vecPositions, sCase.vecIndices);
        if (sCase.nSeam == 1)
            EXPECT_TRUE(IsMarker(vecSeam));
        else
            EXPECT_EQ(vecSeam.size(), sCase.nSeam);
        EXPECT_TRUE(TakeStitchMessageIds(m_pGenerator->m_sMessageCollector).empty());
    }
    // An invalid stitch changes nothing.
    m_pStitch->SetStitchValid(false);
    EXPECT_TRUE(IsMarker(Build({a, b, c}, {0, 1, 2})));
}

TEST_F(StitchLegacyStyleTest, SpineFramesFaceTheFirstSeamVertex)
{
    // A spine up +Z and two rings, all with the identity frame; the seam's first vertex lies towards +Y.
    m_pStitch->m_vecSpine.assign(2, SFrameVertex());
    m_pStitch->m_vecSpine[1].m_vecPosition = OxaVec3(0.0f, 0.0f, 1.0f);
    m_pStitch->m_vecSpineRings = MakeStraightRegionSpine(OxaVec3(0, 0, 0), OxaVec3(0, 0, -1), 1.0f, 2);
    for (SRegionSpinePoint& sRing : m_pStitch->m_vecSpineRings)
        sRing.m_matFrame.SetIdentity();
    std::vector<SSkinVertex> vecSeam(2);
    vecSeam[0].in_vPosition = OxaVec4(0.0f, 2.0f, 0.5f, 1.0f);
    vecSeam[1].in_vPosition = OxaVec4(2.0f, 0.0f, 0.5f, 1.0f);

    // An empty seam range changes nothing.
    m_pStitch->AlignSpineFrames(vecSeam.data(), vecSeam.data());
    EXPECT_EQ(m_pStitch->m_vecSpine[0].m_vecAxisA, OxaVec3(1.0f, 0.0f, 0.0f));

    m_pStitch->AlignSpineFrames(vecSeam.data(), vecSeam.data() + vecSeam.size());
    for (const SFrameVertex& sPoint : m_pStitch->m_vecSpine)
    {
        EXPECT_NEAR(sPoint.m_vecAxisA.x, 0.0f, 1e-5f);
        EXPECT_NEAR(sPoint.m_vecAxisA.y, 1.0f, 1e-5f);
        EXPECT_NEAR(sPoint.m_vecAxisC.z, 1.0f, 1e-5f); // turned about the spine
    }
    EXPECT_EQ(m_pStitch->m_vecSpine[1].m_vecPosition, OxaVec3(0.0f, 0.0f, 1.0f));
    for (const SRegionSpinePoint& sRing : m_pStitch->m_vecSpineRings)
    {
        EXPECT_NEAR(sRing.m_matFrame.GetColumn(0).y, 1.0f, 1e-5f);
        EXPECT_NEAR(sRing.m_matFrame.GetColumn(2).z, 1.0f, 1e-5f);
    }
    EXPECT_EQ(m_pStitch->m_vecSpineRings[1].m_vecPosition, OxaVec3(0.0f, 0.0f, -1.0f));

    // Without a spine nothing turns.
    m_pStitch->m_vecSpine.clear();
    for (SRegionSpinePoint& sRing : m_pStitch->m_vecSpineRings)
        sRing.m_matFrame.SetIdentity();
    m_pStitch->AlignSpineFrames(vecSeam.data(), vecSeam.data() + vecSeam.size());
    EXPECT_EQ(m_pStitch->m_vecSpineRings[0].m_matFrame.GetColumn(0), OxaVec3(1.0f, 0.0f, 0.0f));
}
