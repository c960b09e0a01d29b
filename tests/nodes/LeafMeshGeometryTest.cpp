// The leaf-mesh node's geometry phase: the cut-out mesh choice, size, fallen leaves landing on the ground or
// on geometry forces, and the kills by geometry forces.
#include "ForceBoxFixture.h"
#include "LeafMeshRig.h"
#include "SharedHelpers.h"
#include "XmlText.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A leaf on a scripted parent of length 2 whose frame stands at (0, 0, 2), with box forces at hand.
class LeafMeshGeometry : public CForceBoxFixture
{
    protected:
        LeafMeshGeometry()
        {
            m_rig.m_pParent->m_fnLength = [](const CScriptedNode&) { return 2.0f; };
            m_rig.m_pParent->m_fnEvaluateFrame = [](CScriptedNode&, int, float, float, OxaVec3& vecPos,
                                                    OxaMatrix3& matFrame) {
                vecPos = OxaVec3(0.0f, 0.0f, 2.0f);
                matFrame = OxaMatrix3();
                return true;
            };
            SetLeafFloat(m_leaf, CLeafMeshNode::eRecordFallenSpread, 0.0f);
            // One "None" row in the material list: the leaf has no material and takes the built-in card.
            auto* pList = static_cast<OxaMultiProperty*>(
                m_rig.m_pGenerator->GetDerivedProperties()[CLeafMeshNode::eRecordLeavesType]);
            if (pList->GetEntryCount() == 0)
                pList->AppendEntry();
        }

        // Places the leaf and runs its geometry phase.
        void Compute()
        {
            m_leaf.ComputePlacement();
            m_leaf.ComputeGeometry();
        }
        // Fallen leaves are kept on show while they lie on the ground.
        void MakeFallen()
        {
            m_model.m_sTimelineData.m_fSeason = 0.8f;
            m_model.m_sTimelineData.m_bSeasonShowDroppedLeaves = true;
        }
        void ExpectRemoved(const char* szWhat)
        {
            EXPECT_FALSE(m_leaf.TestState(CNode::c_uiStateValidPosition)) << szWhat;
            EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumVertices, 0u) << szWhat;
            EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumIndices, 0u) << szWhat;
            EXPECT_EQ(m_leaf.m_sLod0.m_cBack.m_uiNumVertices, 0u) << szWhat;
        }

        CLeafMeshSysApp m_leafSysApp;
        CSysAppScope m_leafSysAppScope{m_leafSysApp};
        SLeafMeshRig m_rig{m_model};
        CLeafMeshNode& m_leaf = *m_rig.m_pLeaf;
};
} // namespace

TEST(LeafMeshCutoutChoice, SelectorsPickAmongTheCutoutMeshes)
{
    const std::vector<int32_t> vecTwo = {21, 22};
    const std::vector<int32_t> vecNone;
    struct SCase
    {
            const std::vector<int32_t>* pSupplemental;
            int32_t nPrimary, nSelector;
            uint32_t u;
            int32_t nExpected;
    };
    for (const SCase& s :
         {SCase{&vecTwo, 20, -10, 3, 20}, SCase{&vecTwo, 20, -10, 5, 22}, SCase{&vecTwo, 20, -10, 4, 21},
          SCase{&vecTwo, 20, -9, 7, 20}, SCase{&vecTwo, 20, -8, 7, 22}, SCase{&vecNone, -1, -8, 7, -3},
          SCase{&vecNone, -1, -9, 0, -3}, SCase{&vecNone, -1, -10, 0, -3}, SCase{nullptr, 20, -10, 0, -3},
          SCase{nullptr, 0, 17, 0, 17}, SCase{nullptr, 0, 0, 0, -3}})
        EXPECT_EQ(CLeafMeshNode::ChooseCutoutMesh(s.pSupplemental, s.nPrimary, s.nSelector, s.u), s.nExpected)
            << "selector " << s.nSelector << ", u " << s.u;
}

TEST_F(LeafMeshGeometry, PlacedLeafGetsItsSkinAndPercentOfParentAddsToTheSize)
{
    Compute();
    ASSERT_TRUE(m_leaf.TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(m_leaf.TestState(CNode::c_uiStateHasSkin));
    EXPECT_EQ(m_leaf.m_nMeshId, -3);
    EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumVertices, 4u);
    EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumIndices, 6u);
    ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.0f, 0.0f, 2.0f));
    const float fSize = m_leaf.m_fSize;

    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordLeavesPercentOfParent, 0.5f);
    Compute();
    EXPECT_NEAR(m_leaf.m_fSize, fSize + 1.0f, 1e-5f);
}

TEST_F(LeafMeshGeometry, SavedAltOffsetChoosesTheLeafsMesh)
{
    // The node's own choice (read from "AltOffset") replaces the mesh the material list gives; -1 stands for
    // 0, which is no mesh and falls back to the built-in card.
    const int nMesh = m_rig.AddGridMesh({2});
    std::unique_ptr<OxaMasterXMLInterface> pXml =
        ParseXmlText("<Extra><AltOffset>" + std::to_string(nMesh) + "</AltOffset></Extra>");
    m_leaf.LoadXml(*pXml);
    Compute();
    EXPECT_EQ(m_leaf.m_nMeshId, nMesh);
    EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumVertices, 6u); // the grid of two columns
    m_leaf.SetAuxSecondary(0, -1);
    Compute();
    EXPECT_EQ(m_leaf.m_nMeshId, -3);
    m_leaf.SetAuxSecondary(0, 0);
    Compute();
    EXPECT_EQ(m_leaf.m_nMeshId, -3);
}

TEST_F(LeafMeshGeometry, EmbeddedCutoutWithoutVerticesKeepsTheCard)
{
    // A cut-out the editor has not saved into yet (or that an undo emptied again) draws the built-in card, not
    // nothing; a level with vertices anywhere, or a file mesh that failed to load, stays the leaf's mesh.
    const int nMesh = m_rig.AddGridMesh({0, 0, 0});
    CAssets::SMesh& sMesh = m_model.GetAssets().m_asMeshes.back();
    m_leaf.SetAuxSecondary(0, nMesh);
    struct SCase
    {
            const char* szWhat;
            bool bEmbedded;
            int nLevelWithGrid; // -1 none
            int nExpectedMesh;
            uint32_t uiExpectedVertices;
    };
    for (const SCase& s : {SCase{"embedded, empty", true, -1, -3, 4u}, SCase{"file mesh, empty", false, -1, nMesh, 0u},
                           SCase{"embedded, Low only", true, 2, nMesh, 0u},
                           SCase{"embedded, High", true, 0, nMesh, 6u}})
    {
        sMesh.Embedded = s.bEmbedded;
        for (SMeshLod& sLod : sMesh.Lods)
            sLod = SMeshLod();
        if (s.nLevelWithGrid >= 0)
            FillLeafMeshGridLevel(sMesh.Lods[static_cast<size_t>(s.nLevelWithGrid)], 2);
        Compute();
        EXPECT_EQ(m_leaf.m_nMeshId, s.nExpectedMesh) << s.szWhat;
        EXPECT_EQ(m_leaf.m_sLod0.m_cFront.m_uiNumVertices, s.uiExpectedVertices) << s.szWhat;
    }

    // A mesh combined from another one draws that geometry: its emptiness decides.
    sMesh.Embedded = true;
    for (SMeshLod& sLod : sMesh.Lods)
        sLod = SMeshLod();
    auto* pCombined = new SMeshInfo;
    pCombined->Lods.assign(1, SMeshLod());
    FillLeafMeshGridLevel(pCombined->Lods[0], 2);
    sMesh.CombinedInfo = pCombined;
    Compute();
    EXPECT_EQ(m_leaf.m_nMeshId, nMesh);
}

TEST_F(LeafMeshGeometry, WeldsThatFailAreRemovedUnlessKeptAndWeldsThatHitMoveTheLeaf)
{
    struct SCase
    {
            const char* szName;
            bool bParentHit;
            bool bKeepFailed;
            bool bPlaced;
            bool bWelded;
    };
    const SCase aCases[] = {
        {"weld hits the parent", true, false, true, true},
        {"weld misses", false, false, false, false},
        {"weld misses, kept", false, true, true, false},
    };
    SetLeafInt(m_leaf, CLeafMeshNode::eRecordLeavesWeld, 1);
    for (const SCase& c : aCases)
    {
        m_rig.m_pParent->m_fnRayCast = [&c](const CScriptedNode&, const OxaVec3&, const OxaVec3&, OxaVec3& vecHit) {
            vecHit = OxaVec3(0.5f, 0.0f, 2.0f);
            return c.bParentHit;
        };
        SetLeafInt(m_leaf, CLeafMeshNode::eRecordKeepFailedWelds, c.bKeepFailed ? 1 : 0);
        Compute();
        EXPECT_EQ(m_leaf.TestState(CNode::c_uiStateValidPosition), c.bPlaced) << c.szName;
        EXPECT_EQ((m_leaf.m_uiLeafFlags & CLeafMeshNode::c_uiLeafWelded) != 0, c.bWelded) << c.szName;
        if (c.bWelded)
            ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.5f, 0.0f, 2.0f));
        else if (c.bPlaced)
            ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.0f, 0.0f, 2.0f));
    }
}

TEST_F(LeafMeshGeometry, FlipMirrorsByTheDrawOrTheNodesEdit)
{
    // The node's edit decides alone (1 always, 2 never); without one the switch lets the seeded draw decide.
    const bool bDrawMirrors = RandomTable[(m_leaf.m_uiSeedId * 11u) % (RandomTableSize - 1) + 1] < 0.5f;
    struct SCase
    {
            int nSwitch;
            int32_t nEdit; // 0: no edit
            bool bMirrored;
    };
    const SCase aCases[] = {{0, 0, false}, {1, 0, bDrawMirrors}, {0, 1, true}, {1, 2, false}};
    for (const SCase& c : aCases)
    {
        m_leaf.m_aEdits.clear();
        m_leaf.m_pPropertyValues[CLeafMeshNode::eRecordLeavesFlip].nEditIndex = -1;
        SetLeafInt(m_leaf, CLeafMeshNode::eRecordLeavesFlip, c.nSwitch);
        if (c.nEdit != 0)
            EditLeafRecord(m_leaf, CLeafMeshNode::eRecordLeavesFlip, c.nEdit);
        Compute();
        EXPECT_EQ((m_leaf.m_uiLeafFlags & CLeafMeshNode::c_uiLeafMirrored) != 0, c.bMirrored)
            << c.nSwitch << " " << c.nEdit;
    }
}

TEST_F(LeafMeshGeometry, FallenLeafWithoutGeometryForcesLandsOnTheGroundPlane)
{
    MakeFallen();
    Compute();
    ASSERT_TRUE(m_leaf.m_uiLeafFlags & CLeafMeshNode::c_uiLeafFallen);
    ASSERT_TRUE(m_leaf.TestState(CNode::c_uiStateValidPosition));
    ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.0f, 0.0f, 0.0f));

    // A spread that tilts the fall to D.z = -0.4 finds no ground.
    const uint32_t Q = (NodeLineageId(&m_leaf) * 44u) % (RandomTableSize - 1);
    const float fTable = RandomTable[Q >= RandomTableSize - 2 ? 0 : Q + 2];
    ASSERT_GT(fTable, 0.0f);
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordFallenSpread, std::sqrt(1.0f / 0.16f - 1.0f) / fTable);
    Compute();
    ExpectRemoved("tilted fall");
    EXPECT_TRUE(m_leaf.TestState(CNode::c_uiStateHasSkin)) << "a removed leaf still counts as computed";
}

TEST_F(LeafMeshGeometry, FallenLeafLandsOnTheNearestGeometryForceHit)
{
    CForceObject* pBelow = AddBoxForce(OxaVec3(0.0f, 0.0f, -5.0f));
    CForceObject* pAside = AddBoxForce(OxaVec3(10.0f, 0.0f, -5.0f));
    MakeFallen();

    m_leaf.AddForceEntry(pAside, true);
    Compute();
    ExpectRemoved("the only force is missed");

    // The leaf lands on the nearer of two boxes below, whatever their order (the touch test of a leaf lying
    // on a force's surface may remove it afterwards, which keeps the landing point).
    CForceObject* pDeeper = AddBoxForce(OxaVec3(0.0f, 0.0f, -10.0f));
    m_leaf.AddForceEntry(pDeeper, true);
    m_leaf.AddForceEntry(pBelow, true);
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordFallenSlopeLimit, 0.0f);
    m_leaf.m_vecCentre = OxaVec3(9.0f, 9.0f, 9.0f);
    Compute();
    ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.0f, 0.0f, -4.0f));
}

TEST_F(LeafMeshGeometry, FallenLeafSteeperThanTheSlopeLimitIsRemoved)
{
    // The slope is the direction of the ground's normal where the leaf lands: straight up in the middle of the
    // box's top face, 60 degrees off for a box turned by 60 degrees about X. The interpolated normal there is
    // only 1/sqrt 3 long and a force's scale lengthens it: the test takes its direction alone.
    // A leaf of size 0 lies on the force's surface but cannot be touched (the touch test reaches 0.1 x size),
    // so the slope alone decides whether it stays.
    MakeFallen();
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordLeavesSize, 0.0f);
    CForceObject* pFlat = AddBoxForce(OxaVec3(0.0f, 0.0f, -5.0f));
    const auto AddTiltedBox = [this](float fScale)
    {
        CForceObject* pTilted = AddBoxForce(OxaVec3::Zero, fScale);
        pTilted->SetRotation(OxaVec4(1.0f, 0.0f, 0.0f, 60.0f));
        RefreshBoxForce(*pTilted);
        const OxaVec3 vecTopMiddle = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, 1.0f), pTilted->m_matMesh);
        pTilted->SetTranslation(OxaVec3(0.0f, 0.0f, -4.0f) - vecTopMiddle);
        RefreshBoxForce(*pTilted);
        return pTilted;
    };
    CForceObject* pTilted = AddTiltedBox(1.0f);
    CForceObject* pLargeTilted = AddTiltedBox(4.0f);
    struct SCase
    {
            const char* szName;
            CForceObject* pGround;
            float fLimit;
            float fNormalZ;
            bool bRemoved;
    };
    const SCase aCases[] = {
        {"flat, limit 1", pFlat, 1.0f, 1.0f, false},
        {"tilted, limit 0.45", pTilted, 0.45f, 0.5f, false},
        {"tilted, limit 0.6", pTilted, 0.6f, 0.5f, true},
        {"tilted and scaled by 4, limit 0.6", pLargeTilted, 0.6f, 0.5f, true},
        {"tilted and scaled by 4, limit 0.25", pLargeTilted, 0.25f, 0.5f, false},
    };
    for (const SCase& c : aCases)
    {
        m_leaf.m_aForces.clear();
        m_leaf.AddForceEntry(c.pGround, true);
        SetLeafFloat(m_leaf, CLeafMeshNode::eRecordFallenSlopeLimit, c.fLimit);
        Compute();
        ExpectNear(m_leaf.m_vecCentre, OxaVec3(0.0f, 0.0f, -4.0f), c.szName, 1e-4f);
        EXPECT_NEAR(m_leaf.m_vecGroundNormal.z, c.fNormalZ, 1e-4f) << c.szName;
        EXPECT_NEAR(m_leaf.m_vecGroundNormal.Length(), 1.0f, 1e-4f) << c.szName;
        ASSERT_EQ(m_leaf.m_fSize, 0.0f);
        EXPECT_EQ(m_leaf.TestState(CNode::c_uiStateValidPosition), !c.bRemoved) << c.szName;
    }
}

TEST_F(LeafMeshGeometry, TouchTestRunsWhateverTheKillAction)
{
    // A small box around the leaf's centre: the leaf lies inside the force's mesh.
    CForceObject* pBox = AddBoxForce(OxaVec3(0.0f, 0.0f, 2.0f), 0.04f);
    m_leaf.AddForceEntry(pBox, true);
    SetLeafInt(m_leaf, CLeafMeshNode::eRecordGeometryKillAction, 0);
    Compute();
    ExpectRemoved("touching with kill action None");

    m_leaf.m_aForces.clear();
    Compute();
    EXPECT_TRUE(m_leaf.TestState(CNode::c_uiStateValidPosition));
}

TEST_F(LeafMeshGeometry, QuickKillCastsAlongTheAxisAndAccurateKillAlongEveryEdge)
{
    // The quick kill casts along the leaf's axis from its tip, size ahead of the centre, back to the centre;
    // the accurate kill along the edges of the built skin, which for the hanging card lies on the other side
    // of the centre. Small boxes are laid: one on the axis ahead of the centre, one in the card's middle (on
    // both diagonals), one on the middle of an outer edge. Boxes of strength 0 neither turn the placement
    // frame nor bend the blade, so the card lies where it lies without them and stays where they were laid.
    const auto addStill = [this](const OxaVec3& vecPosition, float fScale) {
        CForceObject* pBox = AddBoxForce(vecPosition, fScale);
        pBox->m_pForceStrength->SetAsFloat(0.0);
        return pBox;
    };
    SetLeafFloat(m_leaf, CLeafMeshNode::eRecordGeometryTolerance, 0.1f);
    Compute();
    ASSERT_TRUE(m_leaf.TestState(CNode::c_uiStateValidPosition));
    const OxaVec3 vecAxis = m_leaf.m_matLeafFrame.GetColumn(1);
    const OxaVec3 vecSide = m_leaf.m_matLeafFrame.GetColumn(0);
    const float fSize = m_leaf.m_fSize;
    const CSkin& skin = m_leaf.m_sLod0.m_cFront;
    ASSERT_EQ(skin.m_uiNumVertices, 4u);
    OxaVec3 vecMiddle = OxaVec3::Zero;
    std::vector<OxaVec3> vecCorners;
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        vecCorners.push_back(skin.m_pVertices[i].in_vPosition.GetXYZ());
        vecMiddle += vecCorners.back() * 0.25f;
    }
    // The middle lies on the axis through the leaf's centre.
    const OxaVec3 vecAlong = vecMiddle - m_leaf.m_vecCentre;
    ASSERT_LT((vecAlong - vecAxis * Dot(vecAlong, vecAxis)).Length(), 1e-4f * fSize);
    ASSERT_LT(Dot(vecAlong, vecAxis), -0.2f * fSize) << "the card hangs behind the centre";
    // The outer edge on the +X side: the two corners farthest that way.
    std::sort(vecCorners.begin(), vecCorners.end(),
              [&](const OxaVec3& a, const OxaVec3& b) { return Dot(a, vecSide) > Dot(b, vecSide); });
    const OxaVec3 vecEdge = (vecCorners[0] + vecCorners[1]) * 0.5f;
    ASSERT_GT(Dot(vecEdge - vecMiddle, vecSide), 0.2f * fSize);
    CForceObject* pOnAxis = addStill(m_leaf.m_vecCentre + vecAxis * (0.5f * fSize), 0.05f * fSize);
    CForceObject* pOnCard = addStill(vecMiddle, 0.05f * fSize);
    CForceObject* pOnEdge = addStill(vecEdge, 0.05f * fSize);

    struct SCase
    {
            int nKillAction;
            CForceObject* pBox;
            float fTolerance;
            bool bRemoved;
    };
    const SCase aCases[] = {
        {0, pOnAxis, 0.1f, false}, {0, pOnCard, 0.1f, false}, {0, pOnEdge, 0.1f, false},
        {1, pOnAxis, 0.1f, true},  {1, pOnCard, 0.1f, false}, {1, pOnEdge, 0.1f, false},
        {1, pOnAxis, 1.0f, false}, // within the tolerance
        {2, pOnAxis, 0.1f, false}, {2, pOnCard, 0.1f, true},  {2, pOnEdge, 0.1f, true},
        {2, pOnEdge, 1.0f, false}, // within the tolerance
    };
    for (const SCase& c : aCases)
    {
        const std::string strWhat = "kill action " + std::to_string(c.nKillAction) +
                                    (c.pBox == pOnAxis   ? ", box on the axis"
                                     : c.pBox == pOnCard ? ", box on the card"
                                                         : ", box on the edge") +
                                    ", tolerance " + std::to_string(c.fTolerance);
        m_leaf.m_aForces.clear();
        m_leaf.AddForceEntry(c.pBox, true);
        SetLeafInt(m_leaf, CLeafMeshNode::eRecordGeometryKillAction, c.nKillAction);
        SetLeafFloat(m_leaf, CLeafMeshNode::eRecordGeometryTolerance, c.fTolerance);
        Compute();
        ExpectNear(m_leaf.m_matLeafFrame.GetColumn(1), vecAxis, strWhat.c_str(), 1e-5f);
        EXPECT_EQ(m_leaf.TestState(CNode::c_uiStateValidPosition), !c.bRemoved) << strWhat;
        if (c.bRemoved)
            ExpectRemoved(strWhat.c_str());
        // Only the accurate kill, which runs on the built skin, leaves the leaf without its computed flag.
        EXPECT_EQ(m_leaf.TestState(CNode::c_uiStateHasSkin), !(c.bRemoved && c.nKillAction == 2)) << strWhat;
    }
}
