// The node-edit handles of leaf-mesh and card nodes: the records written, their frames and places, and the
// warnings when the handle list is too short.
#include "CardRig.h"
#include "LeafGeometryRig.h"
#include "nodes/BatchedLeafNode/BatchedLeafNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "oxacommon/Oxa3dCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr float c_fPi = 3.14159265358979f;

// A frame as three axis columns, turned about its own axes by the documented sense: a positive turn about X
// takes Y toward Z, about Y takes Z toward X.
struct SAxes
{
        // Starts as the identity. Each turn returns a turned copy and works about the axes of the
        // frame it is called on, so chained turns follow the frame: TurnY(90).TurnX(45) turns
        // about the x that the first turn has made, which is (0, 0, -1).
        OxaVec3 x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
        SAxes TurnX(float fDegrees) const
        {
            const float c = std::cos(fDegrees * c_fPi / 180.0f), s = std::sin(fDegrees * c_fPi / 180.0f);
            SAxes r = *this;
            // Both lines read the untouched y and z of this object; with r.y in the second line
            // the axes would no longer stay at right angles. For 45 degrees the identity gives y =
            // (0, 0.707, 0.707) and z = (0, -0.707, 0.707).
            r.y = y * c + z * s;
            r.z = z * c - y * s;
            return r;
        }
        SAxes TurnY(float fDegrees) const
        {
            const float c = std::cos(fDegrees * c_fPi / 180.0f), s = std::sin(fDegrees * c_fPi / 180.0f);
            SAxes r = *this;
            // Here z moves toward x, and x away from z: 90 degrees takes the identity's z to (1,
            // 0, 0) and its x to (0, 0, -1).
            r.z = z * c + x * s;
            r.x = x * c - z * s;
            return r;
        }
        // About Z: X toward Y.
        SAxes TurnZ(float fDegrees) const
        {
            const float c = std::cos(fDegrees * c_fPi / 180.0f), s = std::sin(fDegrees * c_fPi / 180.0f);
            SAxes r = *this;
            r.x = x * c + y * s;
            r.y = y * c - x * s;
            return r;
        }
};

void ExpectNear3(const OxaVec3& a, const OxaVec3& b, const std::string& strWhat)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << strWhat;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << strWhat;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << strWhat;
}

void ExpectFrame(const SManipulatorHandle& h, const SAxes& a)
{
    ExpectNear3(h.m_matFrame.GetColumn(0), a.x, h.m_strLabel + " x");
    ExpectNear3(h.m_matFrame.GetColumn(1), a.y, h.m_strLabel + " y");
    ExpectNear3(h.m_matFrame.GetColumn(2), a.z, h.m_strLabel + " z");
}

// One expected ring: label, record named, radii and angle before the length scale, segments, second factor,
// size-like flag.
struct SRingRow
{
        const char* szLabel;
        int nRecordIndex;
        // The radii are in units of the handle's length scale B. An fHalfAngle of 0 marks a ring
        // that is not symmetric about 0: ExpectRing then skips the angles, and the caller checks
        // start and end itself.
        float fInner, fOuter, fHalfAngle;
        int nSegments;
        float fSecond;
        bool bFixed;
};

// B scales the radii, m_fSize and the line width, but not the angles, segments or drag scales:
// with B = 2 an outer radius of 2.45 becomes 4.9 and the margin of 0.05 becomes 0.1.
void ExpectRing(const SManipulatorHandle& h, const SRingRow& r, float B, const CNode* pOwner, float fMargin = 0.05f)
{
    EXPECT_EQ(h.m_strLabel, r.szLabel);
    EXPECT_EQ(h.m_nShape, 4) << r.szLabel;
    EXPECT_EQ(h.m_pOwner, pOwner) << r.szLabel;
    EXPECT_EQ(h.m_nPropertyIndex, r.nRecordIndex) << r.szLabel;
    EXPECT_NEAR(h.m_fInnerRadius, r.fInner * B, 1e-5f) << r.szLabel;
    EXPECT_NEAR(h.m_fOuterRadius, r.fOuter * B, 1e-5f) << r.szLabel;
    if (r.fHalfAngle > 0.0f) // rings symmetric about 0
    {
        EXPECT_NEAR(h.m_fStartAngle, -r.fHalfAngle, 1e-6f) << r.szLabel;
        EXPECT_NEAR(h.m_fEndAngle, r.fHalfAngle, 1e-6f) << r.szLabel;
    }
    EXPECT_EQ(h.m_nSegments, r.nSegments) << r.szLabel;
    EXPECT_FLOAT_EQ(h.m_fSize, B) << r.szLabel;
    EXPECT_FLOAT_EQ(h.m_fWorldDragScale, r.fSecond) << r.szLabel;
    EXPECT_FLOAT_EQ(h.m_fPixelDragScale, r.fSecond) << r.szLabel;
    EXPECT_EQ(h.m_bFixedDragAxis, r.bFixed) << r.szLabel;
    EXPECT_TRUE(h.m_bUsePixelTravel) << r.szLabel;
    EXPECT_NEAR(h.m_fLineWidth, fMargin * B, 1e-6f) << r.szLabel;
}

// Entries of a list sized in advance have no owner until a node writes them, so the count is the
// number of handles written.
size_t CountOwned(const std::vector<SManipulatorHandle>& vec, const CNode* pOwner)
{
    return static_cast<size_t>(
        std::count_if(vec.begin(), vec.end(), [&](const SManipulatorHandle& h) { return h.m_pOwner == pOwner; }));
}

// Holds a card, a leaf mesh and an older leaf, each under a scripted parent whose answers to
// EvaluateFrame the tests steer through m_vecParentPoint and m_bParentAnswers.
class LeafHandlesTest : public ::testing::Test
{
    protected:
        LeafHandlesTest()
        {
            // The parent answers with a place of its own and records what it was asked.
            for (CScriptedNode* pParent : {m_cards.m_pParent, m_leaves.m_pParent, m_oldLeaves.m_pParent})
                pParent->m_fnEvaluateFrame = [this](CScriptedNode&, int nAnchor, float fStart, float fAngle,
                                                    OxaVec3& vecPos, OxaMatrix3& matFrame) {
                    // m_vecAsked grows with each question, from whichever parent, in the order
                    // anchor, start, angle. The lambda captures this, so a changed
                    // m_vecParentPoint or m_bParentAnswers takes effect at the next question.
                    m_vecAsked.push_back({static_cast<float>(nAnchor), fStart, fAngle});
                    // The point is filled in even when the answer is false, so a node that used it
                    // regardless would show by its position. The identity frame lets the expected
                    // ring frames start from a plain SAxes.
                    vecPos = m_vecParentPoint;
                    matFrame = OxaMatrix3();
                    return m_bParentAnswers;
                };
        }
        std::string PrintedSince(size_t nFrom) const
        {
            std::string str;
            const std::vector<std::string> vec = m_sysApp.GetPrints();
            for (size_t i = nFrom; i < vec.size(); ++i)
                str += vec[i];
            return str;
        }

        CCardSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        // The order of these members matters: the rigs take the model, and the references after
        // them are bound to nodes reached through the rigs, so neither may move ahead of what it
        // uses.
        SCardRig m_cards{m_model};
        SLeafMeshRig m_leaves{m_model};
        SLeafGeometryRig m_oldLeaves{m_model};
        CCardNode& m_card = *m_cards.m_pCard;
        CLeafMeshNode& m_leaf = *m_leaves.m_pLeaf;
        CLeafNode& m_oldLeaf = *m_oldLeaves.m_pLeaf;
        OxaVec3 m_vecParentPoint = OxaVec3(1.0f, 2.0f, 3.0f);
        bool m_bParentAnswers = true;
        std::vector<std::vector<float>> m_vecAsked;
};

// 25, 12, 6 and 35 degrees in radians. The symmetric rings in the tables pair a half angle of d
// degrees with 2d - 1 segments: 25 with 49, 12 with 23, 6 with 11, 35 with 69.
const float c_f25 = 0.43633232f, c_f12 = 0.20943952f, c_f6 = 0.10471976f, c_f35 = 0.61086524f;
} // namespace

TEST_F(LeafHandlesTest, CardSixHandlesScaledByHalfItsSize)
{
    m_card.m_fSize = 4.0f; // B = 2
    const float B = 2.0f;
    m_card.m_vecPos = OxaVec3(5.0f, 0.0f, 0.0f);
    // Past the end of the parent, so that the clamped place 1 and the unclamped 1.25 can be told
    // apart in the questions.
    m_card.m_fAbsoluteStartPercent = 1.25f;
    m_card.m_fAngleStartPercent = 0.3f;
    m_card.SetState(CNode::c_uiStateComputed, true);
    // One entry is there already, so the card's six handles take 1 to 6 and m_nFirstManipulator
    // must be 1.
    std::vector<SManipulatorHandle> vecHandles(1);
    m_card.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 7u);
    EXPECT_EQ(m_card.m_nFirstManipulator, 1);
    EXPECT_EQ(vecHandles[0].m_pOwner, nullptr) << "the entry before the card's stays";
    EXPECT_FALSE(m_card.TestState(CNode::c_uiStateComputed)) << "the handles are up to date";

    // The rings ask for the clamped place with the roll; the last two for the unclamped place at angle 0.
    ASSERT_EQ(m_vecAsked.size(), 2u);
    EXPECT_EQ(m_vecAsked[0], (std::vector<float>{-1.0f, 1.0f, 0.3f}));
    EXPECT_EQ(m_vecAsked[1], (std::vector<float>{-1.0f, 1.25f, 0.0f}));

    const SRingRow asRings[] = {
        {"Up rotation", -1, 2.0f, 2.45f, c_f25, 49, 500.0f, false},
        {"Right rotation", -1, 2.0f, 2.45f, c_f25, 49, -500.0f, false},
        {"Out rotation", -1, 2.0f, 2.45f, c_f25, 49, 500.0f, false},
        {"Size", 0, 2.6f, 3.05f, c_f12, 23, 100.0f, true},
    };
    const SAxes p;
    // The parent answers with the identity, so these turns are the whole frame: Up is a quarter
    // turn about Y and a tilt of 45 degrees, Right has one more quarter turn about X in front, and
    // Out and Size have the tilt alone.
    const SAxes asFrames[] = {p.TurnY(90.0f).TurnX(45.0f), p.TurnX(90.0f).TurnY(90.0f).TurnX(45.0f), p.TurnX(45.0f),
                              p.TurnX(45.0f)};
    for (size_t i = 0; i < 4; ++i)
    {
        const SManipulatorHandle& h = vecHandles[1 + i];
        ExpectRing(h, asRings[i], B, &m_card);
        ExpectFrame(h, asFrames[i]);
        ExpectNear3(h.m_vecPosition, m_vecParentPoint, h.m_strLabel + " centre");
        EXPECT_EQ(h.m_pEditProperty, nullptr) << "no node-edit properties";
    }

    const SManipulatorHandle& sPosition = vecHandles[5];
    EXPECT_EQ(sPosition.m_strLabel, "Position");
    EXPECT_EQ(sPosition.m_nShape, 5);
    EXPECT_EQ(sPosition.m_nPropertyIndex, -1);
    EXPECT_FLOAT_EQ(sPosition.m_fSize, 0.25f * B);
    EXPECT_FLOAT_EQ(sPosition.m_fWorldDragScale, 300.0f) << "30 x the parent's length";
    EXPECT_FLOAT_EQ(sPosition.m_fPixelDragScale, 500.0f);
    ExpectFrame(sPosition, p);
    ExpectNear3(sPosition.m_vecPosition, m_vecParentPoint, "position centre");
    ExpectNear3(sPosition.m_vecSecondPosition, m_vecParentPoint + OxaVec3(0.0f, 0.0f, B), "position tip");

    const SManipulatorHandle& sRotation = vecHandles[6];
    ExpectRing(sRotation, {"Rotation", -1, 0.75f, 1.0f, 0.0f, 90, -500.0f, false}, B, &m_card);
    // 135 and 225 degrees: a quarter circle about 180 degrees, which is why the row above passes a
    // half angle of 0.
    EXPECT_NEAR(sRotation.m_fStartAngle, 2.3561945f, 1e-6f);
    EXPECT_NEAR(sRotation.m_fEndAngle, 3.926991f, 1e-6f);
    ExpectFrame(sRotation, p.TurnY(90.0f));
    ExpectNear3(sRotation.m_vecPosition, m_vecParentPoint, "rotation centre");
    // Unlike the position handle's, this tip starts from the card's own m_vecPos and not from the
    // parent's point: (5, 0, 0) gives (5, 0, 2).
    ExpectNear3(sRotation.m_vecSecondPosition, m_card.m_vecPos + OxaVec3(0.0f, 0.0f, B), "rotation tip");

    // With node-edit rows the rings change the rows of their records, the last two the placement rows.
    m_card.CreateNodeEditProperties(m_card.GetPropertyRecords());
    ASSERT_NE(m_card.m_pNodeEditProperties, nullptr);
    // UpdateManipulators rewrites the card's entries in place from m_nFirstManipulator on, so the
    // list still has seven entries afterwards.
    m_card.UpdateManipulators(vecHandles, nullptr);
    const int anRecords[] = {eCardRecordFinalAdjustmentsUp, eCardRecordFinalAdjustmentsRight,
                             eCardRecordFinalAdjustmentsOut, eCardRecordLeavesSize};
    for (size_t i = 0; i < 4; ++i)
    {
        // Checked first, because two null pointers would also satisfy the comparison that follows.
        EXPECT_NE(vecHandles[1 + i].m_pEditProperty, nullptr) << i;
        EXPECT_EQ(vecHandles[1 + i].m_pEditProperty, m_card.GetRecordEditProperty(anRecords[i])) << i;
    }
    EXPECT_EQ(vecHandles[5].m_pEditProperty, m_card.m_pNodeEditProperties->m_apPlacement[0]);
    EXPECT_EQ(vecHandles[6].m_pEditProperty, m_card.m_pNodeEditProperties->m_apPlacement[1]);
    EXPECT_EQ(vecHandles.size(), 7u);
}

TEST_F(LeafHandlesTest, CardPlacesItsHandlesByWhatTheParentAnswers)
{
    m_card.m_fSize = 2.0f; // B = 1
    // The card's position, its pivot, the parent's point and the origin are all different, so each
    // expected place names its source.
    m_card.m_vecPos = OxaVec3(5.0f, 6.0f, 7.0f);
    m_card.m_vecPivot = OxaVec3(-1.0f, -2.0f, -3.0f);
    const OxaVec3 vecOrigin(0.0f, 0.0f, 0.0f);
    struct SCase
    {
            const char* szWhat;
            float fLength;
            bool bAnswers;
            OxaVec3 vecRings, vecAttach;
            float fSecondFactor;
    };
    // A length of 0 moves only the rings, to the origin, while the position handle still takes the
    // parent's answer, with a factor of 30 x 0 = 0. Without an answer the rings fall back to
    // m_vecPivot and the position handle to m_vecPos, and the length still gives 30 x 10 = 300.
    const SCase asCases[] = {
        {"parent answers", 10.0f, true, m_vecParentPoint, m_vecParentPoint, 300.0f},
        {"parent of length 0", 0.0f, true, vecOrigin, m_vecParentPoint, 0.0f},
        {"parent cannot tell", 10.0f, false, m_card.m_vecPivot, m_card.m_vecPos, 300.0f},
    };
    for (const SCase& s : asCases)
    {
        m_cards.m_pParent->m_fnLength = [f = s.fLength](const CScriptedNode&) { return f; };
        m_bParentAnswers = s.bAnswers;
        std::vector<SManipulatorHandle> vecHandles;
        m_card.CreateManipulators(vecHandles);
        ASSERT_EQ(vecHandles.size(), 6u);
        for (size_t i = 0; i < 4; ++i)
            ExpectNear3(vecHandles[i].m_vecPosition, s.vecRings, std::string(s.szWhat) + " ring");
        ExpectNear3(vecHandles[4].m_vecPosition, s.vecAttach, std::string(s.szWhat) + " position");
        EXPECT_FLOAT_EQ(vecHandles[4].m_fWorldDragScale, s.fSecondFactor) << s.szWhat;
        EXPECT_FLOAT_EQ(vecHandles[0].m_fSize, 1.0f) << s.szWhat;
        EXPECT_NEAR(vecHandles[0].m_fLineWidth, 0.05f, 1e-6f) << s.szWhat;
    }

    // A card whose parent is not a node: rings at the origin, the position handle's length factor 1, the
    // rotation ring from 0.75 B to B at the card's own position.
    CCardNode orphan;
    orphan.SetGenerator(m_cards.m_pGenerator.get());
    orphan.m_fSize = 4.0f;
    orphan.m_vecPos = OxaVec3(1.0f, 1.0f, 1.0f);
    std::vector<SManipulatorHandle> vecHandles;
    orphan.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 6u);
    ExpectNear3(vecHandles[0].m_vecPosition, vecOrigin, "orphan ring");
    EXPECT_FLOAT_EQ(vecHandles[4].m_fWorldDragScale, 1.0f);
    ExpectNear3(vecHandles[4].m_vecPosition, orphan.m_vecPos, "orphan position");
    EXPECT_NEAR(vecHandles[5].m_fInnerRadius, 1.5f, 1e-5f);
    EXPECT_NEAR(vecHandles[5].m_fOuterRadius, 2.0f, 1e-5f);
}

TEST_F(LeafHandlesTest, ShortListsKeepWhatWasWrittenAndWarn)
{
    // Card (six handles) and leaf mesh (eight): the records that fit are written, then one warning names the
    // first that did not; without room for the first nothing is written or printed.
    struct SCase
    {
            CNode* pNode;
            int nFirst;
            size_t nSize;
            std::string strWarning; // empty: nothing printed
            size_t nWritten;
            bool bDone;
    };
    const std::string strCard = m_card.GetName(), strLeaf = m_leaf.GetName(), strOld = m_oldLeaf.GetName();
    CBatchedLeafNode batch;
    // The index in a warning is the first one past the list. A leaf ring that does not fit is
    // reported as [index of size], the last two handles of a card, leaf mesh or older leaf as
    // [name, index]. With first index 1 and size 3 a card writes 1 and 2 and stops at 3: [3 of 3].
    // A first index equal to the size writes and prints nothing.
    const SCase asCases[] = {
        {&m_card, 0, 6, "", 6, true},
        {&m_card, 1, 3, "[3 of 3]", 2, false},
        {&m_card, 0, 5, "[" + strCard + ", 5]", 5, false},
        {&m_card, 0, 4, "[" + strCard + ", 4]", 4, false},
        {&m_card, 6, 6, "", 0, false},
        {&m_leaf, 0, 8, "", 8, true},
        {&m_leaf, 2, 5, "[5 of 5]", 3, false},
        {&m_leaf, 0, 7, "[" + strLeaf + ", 7]", 7, false},
        {&m_leaf, 5, 5, "", 0, false},
        {&m_oldLeaf, 0, 3, "", 3, true},
        {&m_oldLeaf, 0, 2, "[" + strOld + ", 2]", 2, false},
        {&m_oldLeaf, 1, 2, "[" + strOld + ", 2]", 1, false},
        {&m_oldLeaf, 3, 3, "", 0, false},
        {&batch, 0, 11, "", 11, true},
        {&batch, 1, 4, "[4 of 4]", 3, false},
        {&batch, 2, 2, "", 0, false},
    };
    for (const SCase& s : asCases)
    {
        std::vector<SManipulatorHandle> vecHandles(s.nSize);
        // Set directly instead of through CreateManipulators, which would lengthen the list or,
        // for a leaf without levels, offer nothing. UpdateManipulators does not ask for levels:
        // the older leaf has none here, and its three handles are still written.
        s.pNode->m_nFirstManipulator = s.nFirst;
        // Set before each case, since a complete update clears it and a cut one leaves it set; the
        // last check of the loop reads it as done or not done.
        s.pNode->SetState(CNode::c_uiStateComputed, true);
        const size_t nPrints = m_sysApp.GetPrints().size();
        s.pNode->UpdateManipulators(vecHandles, nullptr);
        const std::string strPrinted = PrintedSince(nPrints);
        if (s.strWarning.empty())
            EXPECT_EQ(strPrinted, "") << s.nFirst << "/" << s.nSize;
        else
            EXPECT_NE(strPrinted.find("[INTERNAL WARNING]Node manipulator out of bounds " + s.strWarning),
                      std::string::npos)
                << s.nFirst << "/" << s.nSize << ": " << strPrinted;
        EXPECT_EQ(CountOwned(vecHandles, s.pNode), s.nWritten) << s.nFirst << "/" << s.nSize;
        EXPECT_EQ(s.pNode->TestState(CNode::c_uiStateComputed), !s.bDone) << s.nFirst << "/" << s.nSize;
    }
}

TEST_F(LeafHandlesTest, LeafMeshEightHandlesPlainAndFlipped)
{
    // These lengths hold for B = 1. The first four rows equal the card's, and Fold and Curl each
    // start further out.
    const SRingRow asRings[] = {
        {"Up rotation", -1, 2.0f, 2.45f, c_f25, 49, 500.0f, false},
        {"Right rotation", -1, 2.0f, 2.45f, c_f25, 49, -500.0f, false},
        {"Out rotation", -1, 2.0f, 2.45f, c_f25, 49, 500.0f, false},
        {"Size", 0, 2.6f, 3.05f, c_f12, 23, 100.0f, true},
        {"Fold", 14, 3.275f, 3.725f, c_f6, 11, 500.0f, true},
        {"Curl", 15, 3.5f, 3.95f, c_f6, 11, 500.0f, true},
    };
    const float afTilts[] = {45.0f, 45.0f, 45.0f, 45.0f, 30.0f, 45.0f};
    m_leaf.m_fSize = 7.0f; // the leaf mesh's lengths are fixed
    for (bool bFlipped : {false, true})
    {
        // Changes the one bit and keeps the other flags, so the two passes of the loop differ in
        // nothing else.
        m_leaf.m_uiLeafFlags = bFlipped ? (m_leaf.m_uiLeafFlags | CLeafMeshNode::c_uiLeafTurned)
                                        : (m_leaf.m_uiLeafFlags & ~CLeafMeshNode::c_uiLeafTurned);
        std::vector<SManipulatorHandle> vecHandles;
        m_leaf.CreateManipulators(vecHandles);
        ASSERT_EQ(vecHandles.size(), 8u);
        // A flipped leaf's placement frame is turned half a turn about Y and its quarter turn is -90 degrees.
        const SAxes p = bFlipped ? SAxes().TurnY(180.0f) : SAxes();
        const float q = bFlipped ? -90.0f : 90.0f;
        const float fSign = bFlipped ? -1.0f : 1.0f;
        for (size_t i = 0; i < 6; ++i)
        {
            SRingRow r = asRings[i];
            // A turned leaf mirrors the drag of Right and Out: -500 becomes 500 and 500 becomes
            // -500. r is a copy, so the table stays as it is for the next pass.
            if (bFlipped && (i == 1 || i == 2))
                r.fSecond = -r.fSecond;
            const SManipulatorHandle& h = vecHandles[i];
            ExpectRing(h, r, 1.0f, &m_leaf);
            ExpectNear3(h.m_vecPosition, m_vecParentPoint, h.m_strLabel + " centre");
            // Up keeps its quarter turn and tilt and differs only through p. Right turns by q both
            // times, and the rings from index 1 on tilt by the sign: a turned leaf's Size ring is
            // p.TurnX(-45).
            const SAxes a = i == 0   ? p.TurnY(90.0f).TurnX(afTilts[i])
                            : i == 1 ? p.TurnX(q).TurnY(q).TurnX(fSign * afTilts[i])
                                     : p.TurnX(fSign * afTilts[i]);
            ExpectFrame(h, a);
        }
        EXPECT_EQ(vecHandles[6].m_strLabel, "Position");
        EXPECT_EQ(vecHandles[6].m_nShape, 5);
        EXPECT_FLOAT_EQ(vecHandles[6].m_fSize, 0.25f);
        EXPECT_FLOAT_EQ(vecHandles[6].m_fWorldDragScale, 300.0f);
        // 0.75 to 1 are the radii while the test gives the scripted parent no m_fnAttachRadius;
        // with one they follow the parent's radius instead.
        ExpectRing(vecHandles[7], {"Rotation", -1, 0.75f, 1.0f, 0.0f, 90, -500.0f, false}, 1.0f, &m_leaf);
        EXPECT_NEAR(vecHandles[7].m_fStartAngle, 2.3561945f, 1e-6f);
    }

    // A leaf without a parent: rings at the origin, the position handle's length factor 1.
    CLeafMeshNode orphan;
    orphan.SetGenerator(m_leaves.m_pGenerator.get());
    std::vector<SManipulatorHandle> vecHandles;
    orphan.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 8u);
    ExpectNear3(vecHandles[3].m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0f), "orphan ring");
    EXPECT_FLOAT_EQ(vecHandles[6].m_fWorldDragScale, 1.0f);
    EXPECT_NEAR(vecHandles[7].m_fInnerRadius, 0.75f, 1e-5f);
    EXPECT_NEAR(vecHandles[7].m_fOuterRadius, 1.0f, 1e-5f);
}

TEST_F(LeafHandlesTest, RotationRingRadiusFollowsTheParentWhereEachTypeAsks)
{
    // The parent's radius grows along it: the leaf mesh takes it at its clamped place (the rings' evaluation),
    // the card at its unclamped attachment point.
    for (CScriptedNode* pParent : {m_cards.m_pParent, m_leaves.m_pParent})
        pParent->m_fnAttachRadius = [](float t) { return 0.2f + 0.1f * t; };
    // Both nodes lie past the parent's end. Clamped to 1 the radius is 0.2 + 0.1 = 0.3, at 1.4 it
    // is 0.2 + 0.14 = 0.34, so the two rings show which place each node asked for.
    m_leaf.m_fAbsoluteStartPercent = 1.4f;
    m_card.m_fAbsoluteStartPercent = 1.4f;
    m_card.m_fSize = 2.0f; // B = 1
    std::vector<SManipulatorHandle> vecLeaf, vecCard;
    m_leaf.CreateManipulators(vecLeaf);
    m_card.CreateManipulators(vecCard);
    ASSERT_EQ(vecLeaf.size(), 8u);
    ASSERT_EQ(vecCard.size(), 6u);
    EXPECT_NEAR(vecLeaf[7].m_fInnerRadius, 1.5f * 0.3f, 1e-5f);
    EXPECT_NEAR(vecLeaf[7].m_fOuterRadius, 1.5f * 0.3f + 0.25f, 1e-5f);
    EXPECT_NEAR(vecCard[5].m_fInnerRadius, 1.5f * 0.34f, 1e-5f);
    EXPECT_NEAR(vecCard[5].m_fOuterRadius, 1.5f * 0.34f + 0.25f, 1e-5f);

    // A parent that cannot place the leaf mesh leaves the ring as without a parent.
    m_bParentAnswers = false;
    // The entry still holds an inner radius of 0.45 from the first call and has to be rewritten to
    // 0.75.
    m_leaf.UpdateManipulators(vecLeaf, nullptr);
    EXPECT_NEAR(vecLeaf[7].m_fInnerRadius, 0.75f, 1e-5f);
}

TEST_F(LeafHandlesTest, CardOfSizeTwoHasTheLeafMeshLengths)
{
    // Half of 2 gives B = 1, the scale at which the leaf mesh's fixed lengths apply unchanged.
    m_card.m_fSize = 2.0f;
    std::vector<SManipulatorHandle> vecHandles;
    m_card.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 6u);
    const char* aszOrder[] = {"Up rotation", "Right rotation", "Out rotation", "Size", "Position", "Rotation"};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(vecHandles[i].m_strLabel, aszOrder[i]);
        EXPECT_NEAR(vecHandles[i].m_fLineWidth, 0.05f, 1e-6f) << i;
    }
    EXPECT_NEAR(vecHandles[0].m_fInnerRadius, 2.0f, 1e-6f);
    EXPECT_NEAR(vecHandles[0].m_fOuterRadius, 2.45f, 1e-6f);
    EXPECT_NEAR(vecHandles[3].m_fInnerRadius, 2.6f, 1e-6f);
    EXPECT_NEAR(vecHandles[3].m_fOuterRadius, 3.05f, 1e-6f);
    EXPECT_FLOAT_EQ(vecHandles[0].m_fSize, 1.0f);
    EXPECT_FLOAT_EQ(vecHandles[4].m_fSize, 0.25f);
}

TEST_F(LeafHandlesTest, OlderLeafThreeHandles)
{
    // One level is enough for CreateManipulators to offer handles; without it the leaf offers
    // none.
    m_oldLeaf.m_vecLods.resize(1);
    m_oldLeaf.m_vecPos = OxaVec3(4.0f, 5.0f, 6.0f);
    // m_vecPos carries the position and rotation handles, while m_vecPosition is the Size ring's
    // place when the parent gives no answer. Different values keep the two apart.
    m_oldLeaf.m_vecPosition = OxaVec3(-7.0f, -8.0f, -9.0f);
    m_oldLeaf.m_fAbsoluteStartPercent = 1.4f;
    m_oldLeaf.m_fAngleStartPercent = 0.25f;
    // The node's own turn about the parent adds to the stored angle.
    SNodeEdit sTurn;
    sTurn.fOffset = 0.05f;
    m_oldLeaf.m_anEditIndex[CNode::ePlacementEditRotation] = static_cast<int16_t>(m_oldLeaf.m_aEdits.size());
    m_oldLeaf.m_aEdits.push_back(sTurn);
    // A turned frame F, so that the turns of E and F show.
    const SAxes F = SAxes().TurnZ(30.0f).TurnX(20.0f);
    m_oldLeaf.m_matFrame = OxaMatrix3::FromColumns(F.x, F.y, F.z);
    m_oldLeaf.SetState(CNode::c_uiStateComputed, true);
    std::vector<SManipulatorHandle> vecHandles;
    m_oldLeaf.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 3u);
    EXPECT_EQ(m_oldLeaf.m_nFirstManipulator, 0);
    EXPECT_FALSE(m_oldLeaf.TestState(CNode::c_uiStateComputed));
    // One evaluation, at the clamped place with the roll.
    ASSERT_EQ(m_vecAsked.size(), 1u);
    ASSERT_EQ(m_vecAsked[0].size(), 3u);
    // Anchor -1, then 1.4 clamped to 1, then 0.25 + 0.05 = 0.3. The card asks twice and this leaf
    // once, as its other two handles take the leaf's own m_vecPos and m_matFrame.
    EXPECT_EQ(m_vecAsked[0][0], -1.0f);
    EXPECT_EQ(m_vecAsked[0][1], 1.0f);
    EXPECT_FLOAT_EQ(m_vecAsked[0][2], 0.3f);

    // "Size" at the parent's point, E (the parent's identity frame) stood up about local X.
    const SManipulatorHandle& sSize = vecHandles[0];
    ExpectRing(sSize, {"Size", 0, 1.5f, 1.95f, c_f35, 69, 500.0f, true}, 1.0f, &m_oldLeaf, 0.015f);
    ExpectFrame(sSize, SAxes().TurnX(90.0f));
    ExpectNear3(sSize.m_vecPosition, m_vecParentPoint, "size centre");

    const SManipulatorHandle& sPosition = vecHandles[1];
    EXPECT_EQ(sPosition.m_strLabel, "Position");
    EXPECT_EQ(sPosition.m_nShape, 5);
    EXPECT_EQ(sPosition.m_nPropertyIndex, -1);
    // Unlike the two rings, this handle works without pixel travel, and its two drag scales
    // differ: 300 from the parent's length, 1000 for pixels.
    EXPECT_FALSE(sPosition.m_bUsePixelTravel);
    EXPECT_FLOAT_EQ(sPosition.m_fSize, 0.25f);
    EXPECT_FLOAT_EQ(sPosition.m_fWorldDragScale, 300.0f);
    EXPECT_FLOAT_EQ(sPosition.m_fPixelDragScale, 1000.0f);
    EXPECT_NEAR(sPosition.m_fLineWidth, 0.015f, 1e-6f);
    ExpectFrame(sPosition, F);
    ExpectNear3(sPosition.m_vecPosition, m_oldLeaf.m_vecPos, "position centre");
    ExpectNear3(sPosition.m_vecSecondPosition, m_oldLeaf.m_vecPos + F.z, "position tip");

    const SManipulatorHandle& sRotation = vecHandles[2];
    EXPECT_EQ(sRotation.m_strLabel, "Rotation");
    EXPECT_EQ(sRotation.m_nShape, 4);
    EXPECT_NEAR(sRotation.m_fInnerRadius, 0.4f, 1e-6f);
    EXPECT_NEAR(sRotation.m_fOuterRadius, 0.8f, 1e-6f);
    // 1.0995574 is 63 degrees in radians: this ring lies about angle 0 and not about 180 degrees
    // as the card's does.
    EXPECT_NEAR(sRotation.m_fStartAngle, -1.0995574f, 1e-6f);
    EXPECT_NEAR(sRotation.m_fEndAngle, 1.0995574f, 1e-6f);
    EXPECT_EQ(sRotation.m_nSegments, 90);
    EXPECT_FLOAT_EQ(sRotation.m_fSize, 1.0f);
    EXPECT_FLOAT_EQ(sRotation.m_fWorldDragScale, -500.0f);
    EXPECT_TRUE(sRotation.m_bUsePixelTravel);
    EXPECT_FALSE(sRotation.m_bFixedDragAxis);
    ExpectFrame(sRotation, F.TurnY(90.0f));
    ExpectNear3(sRotation.m_vecPosition, m_oldLeaf.m_vecPos, "rotation centre");
    ExpectNear3(sRotation.m_vecSecondPosition, m_oldLeaf.m_vecPos + F.z, "rotation tip");

    // With node-edit rows: "Size" changes the leaf's own "Leaves:Size", the other two its placement rows.
    m_oldLeaf.CreateNodeEditProperties(m_oldLeaf.GetPropertyRecords());
    m_oldLeaf.UpdateManipulators(vecHandles, nullptr);
    ASSERT_NE(vecHandles[0].m_pEditProperty, nullptr);
    EXPECT_EQ(vecHandles[0].m_pEditProperty, m_oldLeaf.GetRecordEditProperty(eLeafRecordLeavesSize));
    EXPECT_EQ(vecHandles[0].m_pEditProperty->GetName(), "Leaves:Size");
    EXPECT_EQ(vecHandles[1].m_pEditProperty, m_oldLeaf.m_pNodeEditProperties->m_apPlacement[0]);
    EXPECT_EQ(vecHandles[2].m_pEditProperty, m_oldLeaf.m_pNodeEditProperties->m_apPlacement[1]);

    // A parent that cannot place the leaf: the ring at the leaf's own point with F stood up.
    m_bParentAnswers = false;
    // The earlier updates wrote the parent's point and frame into the Size entry; now both have to
    // change, the point to m_vecPosition and the frame to one made from the leaf's own F.
    m_oldLeaf.UpdateManipulators(vecHandles, nullptr);
    ExpectNear3(vecHandles[0].m_vecPosition, m_oldLeaf.m_vecPosition, "fallback centre");
    ExpectFrame(vecHandles[0], F.TurnX(90.0f));
    // A parent of length 0: the ring at the origin and a position factor of 0.
    m_bParentAnswers = true;
    // The parent answers again, so the length of 0 alone puts the ring at the origin; the position
    // factor is 30 x 0 = 0.
    m_oldLeaves.m_pParent->m_fnLength = [](const CScriptedNode&) { return 0.0f; };
    m_oldLeaf.UpdateManipulators(vecHandles, nullptr);
    ExpectNear3(vecHandles[0].m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0f), "length 0 centre");
    EXPECT_FLOAT_EQ(vecHandles[1].m_fWorldDragScale, 0.0f);
}

TEST_F(LeafHandlesTest, OlderLeafWithoutLevelsOffersNoHandles)
{
    ASSERT_TRUE(m_oldLeaf.m_vecLods.empty());
    // A leftover start index that the call has to replace with -1, the mark for a node that has no
    // handles in the list.
    m_oldLeaf.m_nFirstManipulator = 2;
    std::vector<SManipulatorHandle> vecHandles(4);
    m_oldLeaf.CreateManipulators(vecHandles);
    EXPECT_EQ(m_oldLeaf.m_nFirstManipulator, -1);
    EXPECT_EQ(vecHandles.size(), 4u);
    const size_t nPrints = m_sysApp.GetPrints().size();
    // With a start of -1 the update touches none of the four entries and prints no warning,
    // although four would be room for three.
    m_oldLeaf.UpdateManipulators(vecHandles, nullptr);
    EXPECT_EQ(CountOwned(vecHandles, &m_oldLeaf), 0u);
    EXPECT_EQ(PrintedSince(nPrints), "");

    // A leaf without a parent node: the ring at the origin and a position factor of 1.
    CLeafNode orphan;
    orphan.SetGenerator(m_oldLeaves.m_pGenerator.get());
    orphan.m_vecLods.resize(1);
    vecHandles.clear();
    orphan.CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 3u);
    ExpectNear3(vecHandles[0].m_vecPosition, OxaVec3(0.0f, 0.0f, 0.0f), "orphan ring");
    EXPECT_FLOAT_EQ(vecHandles[1].m_fWorldDragScale, 1.0f);
}

TEST_F(LeafHandlesTest, BatchRingsOnThePointUnderTheMouse)
{
    CBatchedLeafNode batchTemplate;
    CTreeModel::PrepareNodeTemplate(&batchTemplate);
    CGenerator generator(&m_model, &batchTemplate);
    CBatchedLeafNode batch;
    batch.SetGenerator(&generator);
    batch.m_fLeafSize = 2.0f;
    const float s = 2.0f;
    SViewState view;
    view.m_vecPointUnderMouse = OxaVec3(3.0f, -2.0f, 7.0f);
    std::vector<SManipulatorHandle> vecHandles(12);
    batch.CreateManipulators(vecHandles);
    EXPECT_EQ(vecHandles.size(), 12u) << "the batch node adds no handles of its own";
    EXPECT_EQ(batch.m_nFirstManipulator, -1);
    // CreateManipulators has left -1 here; the start is set by hand to place the eleven rings at 1
    // to 11, behind an entry that must stay untouched.
    batch.m_nFirstManipulator = 1;
    batch.SetState(CNode::c_uiStateComputed, true);
    batch.UpdateManipulators(vecHandles, &view);
    EXPECT_FALSE(batch.TestState(CNode::c_uiStateComputed));
    EXPECT_EQ(vecHandles[0].m_pOwner, nullptr);

    struct SBatchRow
    {
            const char* szLabel;
            int nRecord;
            // In units of the whole leaf size, unlike the radii of SRingRow, which ExpectRing
            // multiplies by half of it.
            float fInner, fOuter, fHalfAngle;
            int nSegments;
            float f;
            bool bFixed;
            SAxes axes;
    };
    const SAxes I;
    // Three base directions cover the rows: no turn, 90 degrees about Z, and -90 degrees about Y,
    // each followed by a tilt about the new x. The tilt is 45 degrees except for Sky sensitivity
    // with 75, Parent sensitivity with 55 and the deformation fold with 30.
    const SBatchRow asRows[] = {
        {"Fold", 6, 1.0f, 1.375f, c_f35, 69, 500.0f, false, I.TurnX(45.0f)},
        {"Face", 8, 1.0f, 1.375f, c_f35, 69, -500.0f, false, I.TurnZ(90.0f).TurnX(45.0f)},
        {"Align", 7, 1.0f, 1.375f, c_f35, 69, 500.0f, false, I.TurnY(-90.0f).TurnX(45.0f)},
        {"Up rotation", 11, 1.45f, 1.5625f, c_f25, 49, 500.0f, false, I.TurnX(45.0f)},
        {"Right rotation", 12, 1.45f, 1.5625f, c_f25, 49, -500.0f, false, I.TurnZ(90.0f).TurnX(45.0f)},
        {"Out rotation", 13, 1.45f, 1.5625f, c_f25, 49, 500.0f, false, I.TurnY(-90.0f).TurnX(45.0f)},
        {"Sky sensitivity", 10, 1.6375f, 1.8625f, c_f12, 23, 500.0f, true, I.TurnZ(90.0f).TurnX(75.0f)},
        {"Parent sensitivity", 9, 1.6375f, 1.8625f, c_f6, 11, -500.0f, true, I.TurnZ(90.0f).TurnX(55.0f)},
        {"Fold (deformation)", 14, 1.6375f, 1.8625f, c_f6, 11, 500.0f, true, I.TurnX(30.0f)},
        {"Size", 1, 1.6375f, 1.8625f, c_f6, 11, 100.0f, true, I.TurnY(-90.0f).TurnX(45.0f)},
        {"Curl", 15, 1.75f, 1.975f, c_f6, 11, 500.0f, true, I.TurnX(45.0f)},
    };
    for (size_t i = 0; i < 11; ++i)
    {
        // The row's radii are doubled below because ExpectRing multiplies them by 0.5 s: 1.375
        // becomes 2.75, and times 1 that is 2.75, the same as 1.375 x 2.
        const SBatchRow& r = asRows[i];
        const SManipulatorHandle& h = vecHandles[1 + i];
        // The first factor and the margin go by half the leaf size, the radii by the whole.
        ExpectRing(h,
                   {r.szLabel, r.nRecord, 2.0f * r.fInner, 2.0f * r.fOuter, r.fHalfAngle, r.nSegments, r.f, r.bFixed},
                   0.5f * s, &batch);
        ExpectFrame(h, r.axes);
        ExpectNear3(h.m_vecPosition, view.m_vecPointUnderMouse, h.m_strLabel + " centre");
        // The batch's rings point at the generator's own properties, looked up by the record's
        // number, where the nodes tested above point at their node-edit rows.
        EXPECT_EQ(h.m_pEditProperty, generator.GetPropertyByIndex(static_cast<uint32_t>(r.nRecord))) << r.szLabel;
    }
    // What the edge cases name outright: the scale halves into the first factor, the margin is 0.025 s.
    EXPECT_FLOAT_EQ(vecHandles[1].m_fSize, 1.0f);
    EXPECT_NEAR(vecHandles[1].m_fLineWidth, 0.05f, 1e-6f);
    EXPECT_NEAR(vecHandles[1].m_fInnerRadius, 2.0f, 1e-6f);
    EXPECT_NEAR(vecHandles[1].m_fOuterRadius, 2.75f, 1e-6f);
    EXPECT_NEAR(vecHandles[11].m_fInnerRadius, 3.5f, 1e-5f);
    EXPECT_NEAR(vecHandles[11].m_fOuterRadius, 3.95f, 1e-5f);
    ExpectNear3(vecHandles[1].m_matFrame.GetColumn(1), OxaVec3(0.0f, 0.70710677f, 0.70710677f), "fold y");
    ExpectNear3(vecHandles[1].m_matFrame.GetColumn(2), OxaVec3(0.0f, -0.70710677f, 0.70710677f), "fold z");

    // Outside generator editing the rings change nothing of the generator.
    m_sysApp.SetEditMode(1, 0.0f);
    // The entries still hold the generator's properties from the earlier update, so this one has
    // to clear the pointer and not just leave it unset.
    batch.UpdateManipulators(vecHandles, &view);
    EXPECT_EQ(vecHandles[1].m_pEditProperty, nullptr);
}
