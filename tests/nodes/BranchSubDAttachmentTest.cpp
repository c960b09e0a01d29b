// A child branch claiming a patch of its subdivision parent's cage: the face on its start line, the footprint,
// rectangular growth, the boundary loop and the release of the claimed faces.
#include "BranchNodeFixture.h"
#include "nodes/BranchNode/SubDAttachment.h"

#include <algorithm>
#include <thread>

namespace
{
using namespace BranchProperty;

constexpr int c_nGrid = 6; // faces per side

int32_t VertexId(int i, int j)
{
    return j * (c_nGrid + 1) + i;
}

int32_t FaceId(int i, int j)
{
    return j * c_nGrid + i;
}

class BranchSubDAttachment : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_cageParent.m_pCage = &m_cageStandIn;
            m_cageParent.SetGenerator(&m_parentGenerator);
            m_subdParent.SetGenerator(&m_parentGenerator);
            m_subdParent.LinkTo(&m_cageParent, true);
            m_subdParent.PrepareSubDAttachment();
            // A flat grid in z = 0 facing +z: vertex (i, j) at (i, j, 0), face (i, j) between (i, j) and
            // (i + 1, j + 1), corners counter-clockwise seen from +z.
            SubDAttachment& sRecord = Record();
            for (int j = 0; j <= c_nGrid; ++j)
                for (int i = 0; i <= c_nGrid; ++i)
                {
                    SSubDCageVertex sVertex;
                    sVertex.m_vecPosition = OxaVec3(static_cast<float>(i), static_cast<float>(j), 0.0f);
                    sRecord.m_vecVertices.push_back(sVertex);
                }
            for (int j = 0; j < c_nGrid; ++j)
                for (int i = 0; i < c_nGrid; ++i)
                {
                    SSubDFace sFace;
                    SSubDFaceInfo sInfo;
                    const int32_t anIds[4] = {VertexId(i, j), VertexId(i + 1, j), VertexId(i + 1, j + 1),
                                              VertexId(i, j + 1)};
                    for (int c = 0; c < 4; ++c)
                    {
                        sInfo.m_anVertexIds[c] = anIds[c];
                        sFace.m_avecCorners[c] = sRecord.m_vecVertices[static_cast<size_t>(anIds[c])].m_vecPosition;
                    }
                    sRecord.m_vecFaces.push_back(sFace);
                    sRecord.m_vecFaceInfo.push_back(sInfo);
                }
            sRecord.m_fUTiles = 3.0f;
        }
        void TearDown() override { m_subdParent.LinkTo(nullptr, true); }

        SubDAttachment& Record() { return *m_subdParent.m_pSubDAttachment; }

        // The child's start line runs along +z through (x, y, 2).
        int Attach(SubDAttachment& sChild, float x, float y, float fRadius, bool bRectangular = false,
                   float fUpper = 0.0f, float fLower = 0.0f)
        {
            m_vecStart = OxaVec3(x, y, 2.0f);
            const OxaMatrix3 matFrame =
                OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, -1.0f, 0.0f));
            m_fParentUTiles = 0.0f;
            return m_subdParent.ComputeSubDAttachment(m_vecStart, m_fRoll, m_fParentUTiles, matFrame, sChild, fRadius,
                                                      fUpper, fLower, 1.0f, bRectangular);
        }
        static std::vector<int32_t> Sorted(std::vector<int32_t> vec)
        {
            std::sort(vec.begin(), vec.end());
            return vec;
        }
        std::vector<int32_t> TakenFaces()
        {
            std::vector<int32_t> vec;
            for (size_t k = 0; k < Record().m_vecFaces.size(); ++k)
            {
                EXPECT_EQ(Record().m_vecFaces[k].m_uFree, Record().m_vecFaceInfo[k].m_uFree) << k;
                if (Record().m_vecFaces[k].m_uFree == 0)
                    vec.push_back(static_cast<int32_t>(k));
            }
            return vec;
        }

        CScriptedNode m_cageStandIn;
        CBranchCageParent m_cageParent;
        CBranchNode m_subdParent;
        OxaVec3 m_vecStart;
        float m_fRoll = 0.0f;
        float m_fParentUTiles = 0.0f;
};

TEST_F(BranchSubDAttachment, SingleFaceSnapsRollsAndWalksItsCorners)
{
    SubDAttachment sChild;
    ASSERT_EQ(Attach(sChild, 2.5f, 2.4f, 0.35f), 0);
    // The start lands on the face; the footprint missed every edge, so the hit face alone is claimed.
    EXPECT_NEAR(m_vecStart.x, 2.5f, 1e-5f);
    EXPECT_NEAR(m_vecStart.y, 2.4f, 1e-5f);
    EXPECT_NEAR(m_vecStart.z, 0.0f, 1e-5f);
    EXPECT_EQ(m_fParentUTiles, 3.0f);
    EXPECT_EQ(sChild.m_vecClaimed, (std::vector<int32_t>{FaceId(2, 2)}));
    EXPECT_EQ(TakenFaces(), (std::vector<int32_t>{FaceId(2, 2)}));
    // (3, 2) leans most toward D1 = +x: it starts, atan(0.4 / 0.5) clockwise about D.
    EXPECT_NEAR(m_fRoll, -38.6598f, 1e-3f);
    const std::vector<OxaVec3> vecExpected = {OxaVec3(3, 2, 0), OxaVec3(3, 3, 0), OxaVec3(2, 3, 0), OxaVec3(2, 2, 0)};
    ASSERT_EQ(sChild.m_vecBoundary.size(), vecExpected.size());
    for (size_t i = 0; i < vecExpected.size(); ++i)
        EXPECT_EQ(sChild.m_vecBoundary[i].m_vecPosition, vecExpected[i]) << i;
}

TEST_F(BranchSubDAttachment, FootprintAndRectangularGrowth)
{
    // A radius of 0.6 reaches the four edge neighbours, not the diagonal ones: a plus.
    SubDAttachment sPlus;
    ASSERT_EQ(Attach(sPlus, 2.5f, 2.5f, 0.6f), 0);
    const std::vector<int32_t> vecPlus = {FaceId(2, 1), FaceId(1, 2), FaceId(2, 2), FaceId(3, 2), FaceId(2, 3)};
    EXPECT_EQ(Sorted(sPlus.m_vecClaimed), vecPlus);
    // The outline of a plus: one closed loop of 12 corners, the inner corner (2, 2) not on it.
    EXPECT_EQ(sPlus.m_vecBoundary.size(), 12u);
    m_subdParent.ReleaseSubDFaces(sPlus.m_vecClaimed);
    EXPECT_TRUE(TakenFaces().empty());

    // Rectangular: each diagonal face has three corners in the plus, so the patch fills the 3 x 3 square
    // and stops (the next ring of faces has at most two).
    SubDAttachment sSquare;
    ASSERT_EQ(Attach(sSquare, 2.5f, 2.5f, 0.6f, true), 0);
    std::vector<int32_t> vecSquare;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
            vecSquare.push_back(FaceId(i, j));
    EXPECT_EQ(Sorted(sSquare.m_vecClaimed), vecSquare);
    EXPECT_EQ(sSquare.m_vecBoundary.size(), 12u);
    for (const SSubDCageVertex& sVertex : sSquare.m_vecBoundary)
        EXPECT_TRUE(sVertex.m_vecPosition.x == 1.0f || sVertex.m_vecPosition.x == 4.0f ||
                    sVertex.m_vecPosition.y == 1.0f || sVertex.m_vecPosition.y == 4.0f);
    m_subdParent.ReleaseSubDFaces(sSquare.m_vecClaimed);

    // A taken face the growth would add is a conflict, and nothing new is taken.
    Record().m_vecFaces[FaceId(1, 1)].m_uFree = 0;
    Record().m_vecFaceInfo[FaceId(1, 1)].m_uFree = 0;
    SubDAttachment sBlocked;
    EXPECT_EQ(Attach(sBlocked, 2.5f, 2.5f, 0.6f, true), 1);
    EXPECT_EQ(TakenFaces(), (std::vector<int32_t>{FaceId(1, 1)}));
    EXPECT_TRUE(sBlocked.m_vecClaimed.empty());

    // The upper spread widens the footprint toward D2 = +y only on its side: the face below joins.
    Record().m_vecFaces[FaceId(1, 1)].m_uFree = 1;
    Record().m_vecFaceInfo[FaceId(1, 1)].m_uFree = 1;
    SubDAttachment sUpper;
    ASSERT_EQ(Attach(sUpper, 2.5f, 2.5f, 0.4f, false, 0.5f, 0.0f), 0);
    EXPECT_EQ(Sorted(sUpper.m_vecClaimed), (std::vector<int32_t>{FaceId(2, 1), FaceId(2, 2)}));
    m_subdParent.ReleaseSubDFaces(sUpper.m_vecClaimed);
    SubDAttachment sLower;
    ASSERT_EQ(Attach(sLower, 2.5f, 2.5f, 0.4f, false, 0.0f, 0.5f), 0);
    EXPECT_EQ(Sorted(sLower.m_vecClaimed), (std::vector<int32_t>{FaceId(2, 2), FaceId(2, 3)}));
}

TEST_F(BranchSubDAttachment, LShapedFootprintGrowsIntoTheSquareItSpans)
{
    // Near the corner (3, 3) a radius of 0.2 reaches the faces (3, 2), (2, 3) and (3, 3) across their edges
    // and corner; (3, 3) is tilted away from the start line, so the footprint is the L of the other three.
    for (OxaVec3& vecCorner : Record().m_vecFaces[FaceId(3, 3)].m_avecCorners)
        vecCorner.z = -5.0f - 10.0f * vecCorner.x;
    const std::vector<int32_t> vecL = {FaceId(2, 2), FaceId(3, 2), FaceId(2, 3)};
    SubDAttachment sL;
    ASSERT_EQ(Attach(sL, 2.9f, 2.9f, 0.2f), 0);
    EXPECT_EQ(Sorted(sL.m_vecClaimed), vecL);
    EXPECT_EQ(sL.m_vecBoundary.size(), 8u);
    m_subdParent.ReleaseSubDFaces(sL.m_vecClaimed);

    // Rectangular: (3, 3) has three of its corners in the L and joins it; no other face then has three, so
    // the patch stops at the 2 x 2 square, whose outline has 8 corners with (3, 3) inside.
    SubDAttachment sSquare;
    ASSERT_EQ(Attach(sSquare, 2.9f, 2.9f, 0.2f, true), 0);
    EXPECT_EQ(Sorted(sSquare.m_vecClaimed),
              (std::vector<int32_t>{FaceId(2, 2), FaceId(3, 2), FaceId(2, 3), FaceId(3, 3)}));
    ASSERT_EQ(sSquare.m_vecBoundary.size(), 8u);
    for (const SSubDCageVertex& sVertex : sSquare.m_vecBoundary)
        EXPECT_FALSE(sVertex.m_vecPosition == OxaVec3(3.0f, 3.0f, 0.0f));
    EXPECT_EQ(TakenFaces(), Sorted(sSquare.m_vecClaimed));
}

TEST_F(BranchSubDAttachment, SiblingsMissesAndFailedParents)
{
    SubDAttachment sFirst;
    ASSERT_EQ(Attach(sFirst, 2.5f, 2.5f, 0.6f), 0);
    const std::vector<int32_t> vecTaken = TakenFaces();
    // Its line hits the free face (4, 2), but the footprint reaches the first sibling's (3, 2).
    SubDAttachment sSecond;
    EXPECT_EQ(Attach(sSecond, 4.5f, 2.5f, 0.6f), 1);
    EXPECT_TRUE(sSecond.m_vecClaimed.empty());
    EXPECT_EQ(TakenFaces(), vecTaken);
    // The only face on its line is taken.
    EXPECT_EQ(Attach(sSecond, 2.5f, 2.5f, 0.1f), 3);
    // A line that misses the cage.
    EXPECT_EQ(Attach(sSecond, 10.0f, 10.0f, 0.1f), 3);
    // A line along the faces' back never hits them.
    m_vecStart = OxaVec3(0.5f, 0.5f, 2.0f);
    const OxaMatrix3 matBack =
        OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, -1.0f), OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_subdParent.ComputeSubDAttachment(m_vecStart, m_fRoll, m_fParentUTiles, matBack, sSecond, 0.1f, 0.0f,
                                                 0.0f, 1.0f, false),
              3);
    EXPECT_EQ(TakenFaces(), vecTaken);

    // A failed parent, and a parent without an active subdivision ancestor, answer 4 and empty the lists.
    sSecond.m_vecClaimed = {1, 2};
    Record().m_bFailed = 1;
    EXPECT_TRUE(m_subdParent.HasFailedAttachment());
    EXPECT_EQ(Attach(sSecond, 0.5f, 0.5f, 0.1f), 4);
    EXPECT_TRUE(sSecond.m_vecClaimed.empty());
    Record().m_bFailed = 0;
    m_cageParent.m_pCage = nullptr;
    EXPECT_EQ(Attach(sSecond, 0.5f, 0.5f, 0.1f), 4);
    m_cageParent.m_pCage = &m_cageStandIn;

    // Releasing ignores indices out of range and always empties the list; the first sibling can then claim again.
    std::vector<int32_t> vecRelease = sFirst.m_vecClaimed;
    vecRelease.push_back(-1);
    vecRelease.push_back(static_cast<int32_t>(Record().m_vecFaces.size()));
    m_subdParent.ReleaseSubDFaces(vecRelease);
    EXPECT_TRUE(vecRelease.empty());
    EXPECT_TRUE(TakenFaces().empty());
    EXPECT_EQ(Attach(sSecond, 4.5f, 2.5f, 0.6f), 0);
    EXPECT_EQ(m_subdParent.GetAttachmentFaces(), &Record().m_vecFaces);
    EXPECT_EQ(m_subdParent.GetSubDAttachment(false), &Record());
    EXPECT_EQ(m_subdParent.GetSubDAttachment(true), nullptr);
}

TEST_F(BranchSubDAttachment, OutlineThatBranchesAtACornerFails)
{
    // Two faces touching only at the corner (3, 3): four outline edges meet there, so no single loop.
    Record().m_vecFaces[FaceId(3, 3)].m_uFree = 0;
    for (int j = 0; j < c_nGrid; ++j)
        for (int i = 0; i < c_nGrid; ++i)
            if (!((i == 2 && j == 2) || (i == 3 && j == 3)))
                Record().m_vecFaces[FaceId(i, j)].m_uUsable = 0;
    Record().m_vecFaces[FaceId(3, 3)].m_uFree = 1;
    // A radius reaching (3, 3) across the shared corner but no edge neighbour: those are unusable anyway.
    for (int j = 0; j < c_nGrid; ++j)
        for (int i = 0; i < c_nGrid; ++i)
            if (!((i == 2 && j == 2) || (i == 3 && j == 3)))
                for (OxaVec3& vecCorner : Record().m_vecFaces[FaceId(i, j)].m_avecCorners)
                    vecCorner.z = -5.0f - 10.0f * vecCorner.x; // tilted away from the line, out of the footprint
    SubDAttachment sChild;
    EXPECT_EQ(Attach(sChild, 2.9f, 2.9f, 0.2f), 1);
    EXPECT_EQ(Sorted(sChild.m_vecClaimed), (std::vector<int32_t>{FaceId(2, 2), FaceId(3, 3)}));
}

TEST_F(BranchSubDAttachment, ConcurrentSiblingsNeverShareAFace)
{
    // Eight siblings at once on one spot: exactly one gets the patch, the rest conflict or miss.
    std::vector<SubDAttachment> vecChildren(8);
    std::vector<int> vecCodes(8, -1);
    std::vector<std::thread> vecThreads;
    for (size_t t = 0; t < vecChildren.size(); ++t)
        vecThreads.emplace_back([&, t] {
            OxaVec3 vecStart(2.5f, 2.5f, 2.0f);
            float fRoll = 0.0f;
            float fTiles = 0.0f;
            const OxaMatrix3 matFrame = OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                                                OxaVec3(0.0f, -1.0f, 0.0f));
            vecCodes[t] = m_subdParent.ComputeSubDAttachment(vecStart, fRoll, fTiles, matFrame, vecChildren[t], 0.6f,
                                                             0.0f, 0.0f, 1.0f, false);
        });
    for (std::thread& thread : vecThreads)
        thread.join();
    EXPECT_EQ(std::count(vecCodes.begin(), vecCodes.end(), 0), 1);
    EXPECT_EQ(TakenFaces().size(), 5u);
}

TEST_F(BranchSubDAttachment, SubDSkinReadsTheTypeThroughItsEdit)
{
    SetInt(eSkinType, 0);
    EXPECT_FALSE(m_branch.IsSubDSkin());
    const size_t nEdit = AddEdit(eSkinType);
    for (const auto& [nOffset, bSubD] : {std::pair{1, false}, std::pair{2, true}, std::pair{3, true}})
    {
        m_branch.m_aEdits[nEdit].nOffset = nOffset;
        EXPECT_EQ(m_branch.IsSubDSkin(), bSubD) << nOffset;
    }
    EXPECT_TRUE(m_subdParent.RequiresSerialChildGeneration() == m_subdParent.IsSubDSkin());
}
} // namespace
