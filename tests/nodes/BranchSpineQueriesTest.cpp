// What a computed branch answers about its spine: frames, radii, colours, lengths, the placement masks and the
// octave offsets of its spine noise.
#include "BranchNodeFixture.h"
#include "assets/Assets.h"
#include "nodes/BranchNode/OctaveOffsets.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/CageNode/CageNode.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <cmath>

namespace
{
using namespace BranchProperty;

// A point of a straight spine along z.
SFrameVertex SpineQueryPoint(float z, float t, float fRadius, uint32_t uColor)
{
    SFrameVertex sPoint;
    sPoint.m_vecPosition = OxaVec3(0.0f, 0.0f, z);
    sPoint.m_fDistance = z;
    sPoint.m_fT = t;
    sPoint.m_fRadius = fRadius;
    sPoint.m_fRadius2 = fRadius * 0.5f;
    sPoint.m_uColor = uColor;
    return sPoint;
}

class BranchSpineQueries : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            // Base at t 0, radius 1, red; then two points of equal t; tip at t 1, white.
            m_branch.m_sSkin.m_vecRings = {
                SpineQueryPoint(0.0f, 0.0f, 1.0f, 0xFF0000FFu), SpineQueryPoint(1.0f, 0.5f, 0.8f, 0xFF00FF00u),
                SpineQueryPoint(1.5f, 0.5f, 0.6f, 0xFF00FF00u), SpineQueryPoint(2.0f, 1.0f, 0.4f, 0xFFFFFFFFu)};
        }
        bool Frame(float t, float fRoll, OxaVec3& vecPos, OxaMatrix3& matFrame, float& fRadius)
        {
            float fDistance = 0.0f;
            return m_branch.EvaluateSpineFrame(t, fRoll, vecPos, matFrame, fDistance, fRadius, nullptr, nullptr);
        }
};
} // namespace

TEST_F(BranchSpineQueries, SegmentSearchFramesRadiiAndColours)
{
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    float fRadius = 0.0f;
    // Within 1e-7 below the first point: the first point.
    ASSERT_TRUE(Frame(-0.00000005f, 0.0f, vecPos, matFrame, fRadius));
    EXPECT_EQ(vecPos, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(fRadius, 0.85f); // base radius 1 reads 0.85
    // Equal t gives the second of the two points.
    ASSERT_TRUE(Frame(0.5f, 0.0f, vecPos, matFrame, fRadius));
    EXPECT_EQ(vecPos, OxaVec3(0.0f, 0.0f, 1.0f));
    // Beyond the tip: no frame, radius 0 with its output untouched, black.
    EXPECT_FALSE(Frame(1.01f, 0.0f, vecPos, matFrame, fRadius));
    float fSecond = -3.0f;
    EXPECT_EQ(m_branch.GetAttachmentWidth(0, fSecond, 1.01f), 0.0f);
    EXPECT_EQ(fSecond, -3.0f);
    EXPECT_EQ(m_branch.GetVertexColorAtAnchor(-1, false, OxaVec3(), 1.01f), OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(m_branch.GetAttachmentWidth(0, fSecond, 0.25f), 0.9f * 0.85f, 1e-6f);
    EXPECT_NEAR(fSecond, 0.45f * 0.85f, 1e-6f);
    EXPECT_EQ(m_branch.GetVertexColorAtAnchor(-1, false, OxaVec3(), 0.0f), OxaVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_branch.GetVertexColorAtAnchor(-1, true, OxaVec3(), 0.0f), OxaVec3(1.0f, 1.0f, 1.0f));
    // An empty skin has no width.
    m_branch.m_sSkin.m_uFlags |= SBranchSkinRecord::c_uFlagNoSkin;
    EXPECT_EQ(m_branch.GetAttachmentWidth(0, fSecond, 0.25f), 0.0f);
    EXPECT_EQ(fSecond, 0.0f);
    // Before placement no child attaches.
    m_branch.SetState(CNode::c_uiStateValidPosition, false);
    EXPECT_FALSE(Frame(0.0f, 0.0f, vecPos, matFrame, fRadius));
}

TEST_F(BranchSpineQueries, RollTurnsTheFirstAxisIntoTheSecond)
{
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    float fRadius = 0.0f;
    SWeldPoint sLocator;
    float fDistance = 0.0f;
    m_branch.m_fDistanceFromParentBase = 10.0f;
    ASSERT_TRUE(m_branch.EvaluateSpineFrame(0.25f, 0.25f, vecPos, matFrame, fDistance, fRadius, &sLocator, nullptr));
    const OxaVec3 vecFirst = matFrame.GetColumn(0);
    EXPECT_NEAR(vecFirst.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vecFirst.y, 1.0f, 1e-6f);
    EXPECT_NEAR(matFrame.GetColumn(1).x, -1.0f, 1e-6f);
    EXPECT_EQ(matFrame.GetColumn(2), OxaVec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(fDistance, 10.5f);
    EXPECT_EQ(sLocator.m_nParentRing, 0);
    EXPECT_FLOAT_EQ(sLocator.m_fRingDistance, 0.5f);

    // The node-table frame query locates a child's weld point the same way.
    SWeldPoint sWeld;
    sWeld.m_nParentRing = 7;
    OxaMatrix3 matAttach;
    ASSERT_TRUE(m_branch.EvaluateFrame(0, vecPos, matFrame, matAttach, fDistance, 0.25f, 0.25f, fRadius, &sWeld, 0,
                                       nullptr, 1));
    EXPECT_EQ(sWeld.m_nParentRing, 0);
    EXPECT_FLOAT_EQ(sWeld.m_fRingDistance, 0.5f);
}

TEST_F(BranchSpineQueries, LengthsAreaAndTheSkinOfASpineOnlyBranch)
{
    m_branch.m_sSkin.m_vecRings = {SpineQueryPoint(0.0f, 0.0f, 1.0f, 0u), SpineQueryPoint(2.0f, 1.0f, 1.0f, 0u)};
    EXPECT_NEAR(m_branch.GetGeometrySize(), 12.566371f, 1e-5f);
    EXPECT_FLOAT_EQ(m_branch.GetSpineLength(), 2.0f);
    EXPECT_FLOAT_EQ(m_branch.GetSkinLength(), 2.0f);
    m_branch.m_fStartRadius = 0.7f;
    EXPECT_EQ(m_branch.GetSurfaceNode(), &m_branch);
    EXPECT_FLOAT_EQ(m_branch.GetBaseRadius(), 0.7f);
    EXPECT_EQ(m_branch.GetOwningBranch(), &m_branch);

    CBranchNode parent;
    parent.SetGenerator(&m_parentGenerator);
    parent.m_fStartRadius = 0.3f;
    m_branch.LinkTo(&parent, true);
    SetInt(eSkinType, 3);
    EXPECT_EQ(m_branch.GetSurfaceNode(), &parent);
    EXPECT_FLOAT_EQ(m_branch.GetBaseRadius(), 0.3f);
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchSpineQueries, SubDSurfaceFrameBlendsTowardTheCageSpine)
{
    CCageNode cage;
    CBranchCageParent parent;
    parent.m_pCage = &cage;
    parent.SetGenerator(&m_parentGenerator);
    m_branch.LinkTo(&parent, true);
    m_branch.PrepareSubDAttachment();
    SFrameVertex a = SpineQueryPoint(0.0f, 0.0f, 1.0f, 0u);
    SFrameVertex b = SpineQueryPoint(2.0f, 1.0f, 1.0f, 0u);
    a.m_vecPosition.x = b.m_vecPosition.x = 4.0f;
    m_branch.m_pSubDAttachment->m_vecSpine = {a, b};
    // The limit surface lies J = 1 - 1 / ((3 + w) w) of the way from the branch spine to the cage spine.
    for (const auto& [nLevel, fJ] : {std::pair{1, 0.75f}, std::pair{2, 0.9f}})
    {
        cage.m_pPropertyValues[cage.m_nLevelProperty].nValue = nLevel;
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        float fDistance = 0.0f;
        ASSERT_TRUE(m_branch.FindAttachment(vecPos, matFrame, fDistance, 0, nullptr, 0.25f, 0.0f));
        EXPECT_NEAR(vecPos.x, 4.0f * fJ, 1e-5f) << nLevel;
        EXPECT_NEAR(vecPos.z, 0.5f, 1e-5f) << nLevel;
    }
    // Level 0 answers the branch's own frame; a branch whose attachment failed answers nothing.
    cage.m_pPropertyValues[cage.m_nLevelProperty].nValue = 0;
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    float fDistance = 0.0f;
    ASSERT_TRUE(m_branch.FindAttachment(vecPos, matFrame, fDistance, 0, nullptr, 0.25f, 0.0f));
    EXPECT_EQ(vecPos.x, 0.0f);
    m_branch.m_pSubDAttachment->m_bFailed = 1;
    EXPECT_FALSE(m_branch.FindAttachment(vecPos, matFrame, fDistance, 0, nullptr, 0.25f, 0.0f));
    m_branch.LinkTo(&m_parent, true);
}

TEST_F(BranchSpineQueries, PlacementMasksAcceptXorExclusive)
{
    CAssets& assets = m_model.GetAssets();
    std::string strName = "Ground";
    assets.AddMask(strName, 40);
    ASSERT_NE(assets.FindMask(40), nullptr);
    ASSERT_NE(m_generator.m_pMasks, nullptr);
    m_generator.m_pMasks->AppendEntry()->SetInt(40);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    float fRadius = 0.0f;
    float fDistance = 0.0f;
    struct SCase
    {
            int nType;
            bool bExclusive;
            bool bAccepted;
    };
    for (const SCase& sCase :
         {SCase{0, false, true}, SCase{0, true, false}, SCase{3, false, false}, SCase{3, true, true}})
    {
        auto* pMask = const_cast<CAssets::SMask*>(assets.FindMask(40));
        pMask->Type = sCase.nType;
        pMask->Exclusive = sCase.bExclusive;
        // An elevation band around every spot and every slope: the test of type 0 accepts.
        pMask->UseRelative = false;
        pMask->AbsMinElevation = -1e6f;
        pMask->AbsMaxElevation = 1e6f;
        EXPECT_EQ(m_branch.EvaluateSpineFrame(0.25f, 0.0f, vecPos, matFrame, fDistance, fRadius, nullptr, &m_generator),
                  sCase.bAccepted)
            << sCase.nType << " " << sCase.bExclusive;
    }
}

TEST(BranchOctaveOffsets, FourOctavesInterleavedFromTheCursor)
{
    float afTable[c_nOctaveOffsetCount] = {};
    unsigned uiCursor = 9998;
    FillOctaveOffsets(afTable, uiCursor);
    // Draws 9999, 0, 1, ...: entry 0 first, entry 5 second, entry 15 third, entry 35 fourth.
    EXPECT_FLOAT_EQ(afTable[0], 2.0f * RandomTable[9999] - 1.0f);
    EXPECT_FLOAT_EQ(afTable[5], (2.0f * RandomTable[0] - 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(afTable[15], (2.0f * RandomTable[1] - 1.0f) * 0.25f);
    EXPECT_FLOAT_EQ(afTable[35], (2.0f * RandomTable[2] - 1.0f) * 0.125f);
    EXPECT_EQ(uiCursor, 74u - 1u); // 75 draws from 9999: the last is index 73
    const struct
    {
            int nFirst;
            int nEnd;
            float fAmplitude;
    } aOctaves[] = {{0, 5, 1.0f}, {5, 15, 0.5f}, {15, 35, 0.25f}, {35, 75, 0.125f}};
    for (const auto& sOctave : aOctaves)
        for (int i = sOctave.nFirst; i < sOctave.nEnd; ++i)
        {
            EXPECT_GE(afTable[i], -sOctave.fAmplitude) << i;
            EXPECT_LT(afTable[i], sOctave.fAmplitude) << i;
        }
}
