// Children on a card: the placements on its mesh row's anchors, the frame at an anchor (normal and direction,
// roll, flipped cards), the colour there, and anchors that name nothing.
#include "CardRig.h"
#include "SharedHelpers.h"
#include "generators/ChildPlacement.h"
#include "oxacommon/MessageCollector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sets up one card on a grid mesh and computes it in the constructor, so a test only has to write
// anchors into the mesh's row and evaluate them. The row is read at call time: tests replace its
// anchors after the compute and do not compute again. Expected positions and colours refer to the
// card's own level 0 skin, so a test that flips the card has to read its vertices anew.
class CardAnchorsTest : public ::testing::Test
{
    protected:
        CardAnchorsTest()
        {
            // The material is given the mesh's id, so the mesh has to exist first, and both have
            // to exist before Flip computes the card.
            m_nMesh = m_rig.AddGridMesh({2});
            m_rig.AddMaterial(m_nMesh);
            Flip(false);
            InitMessageCollector(&m_rig.m_pGenerator->m_sMessageCollector);
        }

        // Computes the card flipped or not (the flip edit forces it).
        void Flip(bool bFlipped)
        {
            // Old edits go first, so that a second call does not leave two flip edits on the card.
            // Value 1 forces the flip, value 2 forces the unflipped card.
            m_card.m_aEdits.clear();
            EditCardRecord(m_card, eCardRecordLeavesFlip, bFlipped ? 1 : 2);
            m_rig.Compute(m_card);
            // A failed ASSERT leaves only this function. After the constructor's call GoogleTest
            // then skips the test body, but a test that calls Flip itself runs on.
            ASSERT_EQ((m_card.m_uiLeafFlags & CCardNode::c_uiCardFlipped) != 0, bFlipped);
            ASSERT_GT(m_card.m_sLod0.m_cFront.m_uiNumVertices, 0u);
        }
        SMeshLod& Row() { return m_rig.Mesh(m_nMesh).Lods[0]; }
        // On success this also checks the results that do not depend on the test. On failure it
        // checks nothing, and the caller's position and frame stay as EvaluateFrame left them,
        // which lets a test see whether they were touched.
        bool Evaluate(int nAnchor, OxaVec3& vecPos, OxaMatrix3& matFrame, float fRoll = 0.0f)
        {
            OxaMatrix3 matAttach;
            float fDistance = 0.0f, fWeight = 0.0f;
            const bool bDone = m_card.EvaluateFrame(nAnchor, vecPos, matFrame, matAttach, fDistance, 0.5f, fRoll,
                                                    fWeight, nullptr, 0, nullptr, 0);
            if (bDone)
            {
                EXPECT_TRUE(LeafFramesEqual(matFrame, matAttach));
                // The weight goes in as 0, so a 1 here must have been written by EvaluateFrame.
                EXPECT_EQ(fWeight, 1.0f);
                EXPECT_NEAR(fDistance, (vecPos - m_card.m_vecPos).Length() + m_card.m_fDistanceFromParentBase, 1e-5f);
            }
            return bDone;
        }
        // The skin position of the mesh's vertex v (the skin keeps the mesh's vertex order).
        OxaVec3 Vertex(uint32_t v) const { return m_card.m_sLod0.m_cFront.m_pVertices[v].in_vPosition.GetXYZ(); }

        static SMeshAnchor Anchor(float fParameter, int32_t nTriangle = 0)
        {
            SMeshAnchor sAnchor;
            sAnchor.Triangle = nTriangle;
            // This becomes the placement's position and, scaled to the range asked for, its range
            // position.
            sAnchor.PivotDistance = fParameter;
            sAnchor.FirstWeights[0] = 1.0f;  // the point on corner 0
            sAnchor.SecondWeights[1] = 1.0f; // the direction point on corner 1, in the triangle's plane
            return sAnchor;
        }

        // Members are built in this order and destroyed in reverse: the scope refers to the app,
        // the rig to the model, and m_card is a reference into the rig.
        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        SCardRig m_rig{m_model};
        CCardNode& m_card = *m_rig.m_pCard;
        int m_nMesh = 0;
};
} // namespace

TEST_F(CardAnchorsTest, PlacementsOnTheRowsAnchors)
{
    ASSERT_TRUE(m_card.IsMeshBased());
    Row().Anchors = {Anchor(0.1f), Anchor(0.4f), Anchor(0.9f)};
    Row().Anchors[1].Side = true;
    ChildPlacementQueue queue;
    // The range ends lie exactly on the first and last anchors, and both are still placed, so the
    // range includes its ends.
    m_card.PlaceOnMesh(queue, m_rig.m_pGenerator.get(), 5, 0, 0.1f, 0.9f);
    ASSERT_EQ(queue.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(queue[i].m_nAnchorIndex, int32_t(i));
        EXPECT_EQ(queue[i].m_fPosition, Row().Anchors[i].PivotDistance);
        EXPECT_EQ(queue[i].m_fAngle, 0.5f);
        EXPECT_EQ(queue[i].m_nKind, i == 1 ? 1 : 0);
    }
    // The middle anchor's place within the range: (0.4 - 0.1) / (0.9 - 0.1) = 0.375.
    EXPECT_NEAR(queue[1].m_fRangePosition, 0.375f, 1e-6f);

    // On the built-in card: no placements, no frames.
    m_rig.AddMaterial(-1);
    m_rig.Compute(m_card);
    ASSERT_EQ(m_card.m_nMeshId, CCardNode::c_nMeshBuiltInCard);
    queue.clear();
    // The mesh's row still holds its three anchors, so the empty queue comes from the card having
    // left the mesh, not from a lack of anchors.
    m_card.PlaceOnMesh(queue, m_rig.m_pGenerator.get(), 5, 0, 0.0f, 1.0f);
    EXPECT_TRUE(queue.empty());
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    EXPECT_FALSE(Evaluate(0, vecPos, matFrame));
}

TEST_F(CardAnchorsTest, FrameAtAnAnchorIsTheNormalThenTheDirection)
{
    Row().Anchors = {Anchor(0.5f)};
    const CSkin& skin = m_card.m_sLod0.m_cFront;
    const OxaVec3 V0 = Vertex(skin.m_pIndices[0]), V1 = Vertex(skin.m_pIndices[1]), V2 = Vertex(skin.m_pIndices[2]);
    // The normal follows the winding of the mesh's first triangle. It is kept by value, because
    // the flipped card is compared with it after the skin has been rebuilt.
    const OxaVec3 n = Cross(V1 - V0, V2 - V0).Normalized();
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    ASSERT_TRUE(Evaluate(0, vecPos, matFrame));
    ExpectNear(vecPos, V0, 1e-5f);
    ExpectNear(matFrame.GetColumn(0), n, 1e-5f);
    ExpectNear(matFrame.GetColumn(1), (V1 - V0).Normalized(), 1e-5f);
    ExpectNear(matFrame.GetColumn(2), Cross(matFrame.GetColumn(0), matFrame.GetColumn(1)), 1e-5f);

    // A roll of 1 turns the first two axes by 90 degrees about the third.
    OxaMatrix3 matRolled;
    ASSERT_TRUE(Evaluate(0, vecPos, matRolled, 1.0f));
    // With axes x, y, z the rolled frame is y, -x, z. It stays right-handed, since y cross -x is z
    // again.
    ExpectNear(matRolled.GetColumn(0), matFrame.GetColumn(1), 1e-5f);
    ExpectNear(matRolled.GetColumn(1), -matFrame.GetColumn(0), 1e-5f);
    ExpectNear(matRolled.GetColumn(2), matFrame.GetColumn(2), 1e-5f);

    // A flipped card reads its turned-over triangles back in the mesh's order: its normal still faces the
    // unflipped card's side (the mirror image of the mesh, not its back), the direction is the mirrored one.
    Flip(true);
    // The flipped skin stores each triangle with its second and third index swapped, so reading
    // entries 0, 2, 1 gives back the mesh's corner order.
    const OxaVec3 W0 = Vertex(skin.m_pIndices[0]), W1 = Vertex(skin.m_pIndices[2]), W2 = Vertex(skin.m_pIndices[1]);
    OxaMatrix3 matFlipped;
    ASSERT_TRUE(Evaluate(0, vecPos, matFlipped));
    ExpectNear(vecPos, W0, 1e-5f);
    EXPECT_GT(Dot(matFlipped.GetColumn(0), n), 0.99f);
    // Being perpendicular to two edges fixes the normal's line but not its sign; the comparison
    // with n above settles the side.
    EXPECT_NEAR(Dot(matFlipped.GetColumn(0), (W1 - W0).Normalized()), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot(matFlipped.GetColumn(0), (W2 - W0).Normalized()), 0.0f, 1e-5f);
    ExpectNear(matFlipped.GetColumn(1), (W1 - W0).Normalized(), 1e-5f);
}

TEST_F(CardAnchorsTest, AnchorMinusOneAsksTheParent)
{
    m_rig.m_pParent->m_fnEvaluateFrame = [](CScriptedNode&, int, float fStart, float, OxaVec3& vecPos,
                                            OxaMatrix3& matFrame) {
        vecPos = OxaVec3(fStart, 2.0f, 3.0f);
        matFrame = OxaMatrix3();
        return true;
    };
    OxaVec3 vecPos;
    OxaMatrix3 matFrame, matAttach;
    float fDistance = 0.0f, fWeight = 0.0f;
    // Called directly because Evaluate passes a fixed 0.5 and checks results of mesh anchors. The
    // parent's callback puts its start value into x, so 0.25 there shows that the position reached
    // the parent.
    ASSERT_TRUE(m_card.EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, 0.25f, 0.0f, fWeight, nullptr, 0,
                                     nullptr, 0));
    EXPECT_EQ(vecPos, OxaVec3(0.25f, 2.0f, 3.0f));
}

TEST_F(CardAnchorsTest, ColourAtAnAnchor)
{
    SMeshAnchor sAnchor = Anchor(0.5f);
    sAnchor.FirstWeights[0] = 0.5f;
    sAnchor.FirstWeights[1] = 0.3f;
    sAnchor.FirstWeights[2] = 0.2f;
    Row().Anchors = {sAnchor};
    CSkin& skin = m_card.m_sLod0.m_cFront;
    // The lowest byte is red, so these are pure red, green and blue. Each component of the blend
    // then equals one corner's weight, and the three different weights would reveal swapped
    // corners.
    const uint32_t auiColors[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    for (int k = 0; k < 3; ++k)
        skin.m_pVertices[skin.m_pIndices[k]].in_vColor = auiColors[k];
    ExpectNear(m_card.GetVertexColorAtAnchor(0, false, OxaVec3(), 0.0f), OxaVec3(0.5f, 0.3f, 0.2f), 1e-6f);
}

TEST_F(CardAnchorsTest, AnchorsThatNameNothingReportOnce)
{
    const CSkin& skin = m_card.m_sLod0.m_cFront;
    // Anchor 0 is valid. Anchor 1 starts at the last but one index, which leaves two corners where
    // a triangle needs three; anchor 2 has a negative triangle.
    Row().Anchors = {Anchor(0.5f), Anchor(0.5f, int32_t(skin.m_uiNumIndices) - 2), Anchor(0.5f, -3)};
    OxaVec3 vecPos(1.0f, 2.0f, 3.0f);
    OxaMatrix3 matFrame;
    // A frame other than the identity shows the difference between one left alone and one reset.
    matFrame.RotateX(30.0f);
    const OxaMatrix3 matBefore = matFrame;
    // Index 3 is one past the last anchor. Index -5 is not passed on to the parent as -1 is.
    for (const int nAnchor : {3, -5, 1, 2})
    {
        SCOPED_TRACE(nAnchor);
        size_t nBefore = m_rig.CountReports(69);
        EXPECT_FALSE(Evaluate(nAnchor, vecPos, matFrame));
        EXPECT_EQ(m_rig.CountReports(69), nBefore + 1);
        EXPECT_TRUE(LeafFramesEqual(matFrame, matBefore));
        EXPECT_EQ(vecPos, OxaVec3(1.0f, 2.0f, 3.0f));
        nBefore = m_rig.CountReports(69);
        // The colour query reports for itself, once per call, and falls back to black.
        EXPECT_EQ(m_card.GetVertexColorAtAnchor(nAnchor, false, OxaVec3(), 0.0f), OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_rig.CountReports(69), nBefore + 1);
    }
}
