// Obstruction crawling and collision during growth of a procedural branch, on box forces: the obstruction set-up,
// the crawl's rules along the spine, the outcome codes, the nip test, the keep actions, the debug marks, and
// droop over obstructing geometry.
#include "ForceBoxFixture.h"
#include "oxacommon/OxaProperty.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/ObstructionSceneOwner.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/MessageCollector.h"

#include <cmath>

namespace
{
using namespace BranchProperty;

// A branch on a scripted parent, growing from the origin along +Z: 11 points, 2 apart, radius 0.1; the
// obstruction settings at the defaults of a new generator but a look ahead of 0.
class BranchGrowthCollision : public CForceBoxFixture
{
    protected:
        void SetUp() override
        {
            m_parent.SetGenerator(&m_parentGenerator);
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_parent.m_fnLength = [](const CScriptedNode&) { return 100.0f; };
            m_branch.SetGenerator(&m_generator);
            m_branch.LinkTo(&m_parent, true);
            m_branch.m_fStartRadius = 0.1f;
            SetFloat(eSpineLengthAbsolute, 20.0f);
            SetInt(eSegmentsAccuracy, 11);
            SetFloat(eSegmentsInfluence, 1.0f);
            SetInt(eObstructionMaxIterations, 30);
            SetFloat(eObstructionDeflectionLimit, 0.5f);
            SetFloat(eObstructionTolerance, 0.1f);
            SetInt(eObstructionGiveUpAction, 4);
            SetInt(eObstructionHitBackfaces, 1);
        }

        void SetFloat(int nRecord, float fValue) { m_branch.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_branch.m_pPropertyValues[nRecord].nValue = nValue; }
        // A box force (centre, scale) acting on the branch with the given collide action.
        CForceObject* AddBox(const OxaVec3& vecCentre, float fScale, int nAction)
        {
            CForceObject* pForce = AddBoxForce(vecCentre, fScale);
            AddEntry(pForce, nAction);
            return pForce;
        }
        void AddEntry(CForceObject* pForce, int nAction)
        {
            m_branch.AddForceEntry(pForce, true);
            if (!pForce->m_vecBehaviors.empty())
                pForce->m_vecBehaviors[0].m_eCollideAction = nAction;
        }
        void Grow()
        {
            m_branch.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.ComputeSpine();
        }
        bool Valid() const { return m_branch.TestState(CNode::c_uiStateValidPosition); }
        std::vector<int32_t> ReportedMessages()
        {
            MergeMessages(&m_generator.m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const SMergedMessage& sMessage : m_generator.m_sMessageCollector.m_vecMergedMessages)
                if (!sMessage.m_setReporters.empty())
                    vecIds.push_back(sMessage.m_nId);
            m_generator.m_sMessageCollector.m_vecMergedMessages.clear();
            return vecIds;
        }
        // The spine debug display on, for this node (selected) at the given point.
        void DebugThisNode(int nPoint)
        {
            m_model.m_uSpineDebug = 1;
            m_model.m_pSpineDebugNode = &m_branch;
            m_model.m_nSpineDebugPoint = nPoint;
            m_branch.OxaPropertyContainer::SetSelected(true);
        }

        CGenerator m_parentGenerator{&m_model};
        CGenerator m_generator{&m_model};
        CScriptedNode m_parent{"parent"};
        CBranchNode m_branch;
};

std::vector<CForceObject*> ListedForces(CBranchNode& branch, bool& bNotReady, int* pGiveUp = nullptr)
{
    SObstructionContext sContext;
    SObstructionSceneOwner owner(sContext);
    CForceObject* pFirst = branch.SetupObstructionScene(sContext, false, bNotReady);
    EXPECT_EQ(pFirst, sContext.m_vecForces.empty() ? nullptr : sContext.m_vecForces.front());
    EXPECT_EQ(sContext.m_pSuperscene != nullptr, !sContext.m_vecForces.empty());
    if (pGiveUp != nullptr)
        *pGiveUp = sContext.m_nGiveUpAction;
    return sContext.m_vecForces;
}
} // namespace

TEST_F(BranchGrowthCollision, SetupListsObstructingForcesAndReportsTheOthers)
{
    CForceObject* pObstruct = AddBox(OxaVec3(10.0f, 0.0f, 0.0f), 1.0f, CForceObject::eCollideObstruct);
    AddBox(OxaVec3(-10.0f, 0.0f, 0.0f), 1.0f, CForceObject::eCollidePrune);
    bool bNotReady = true;
    EXPECT_EQ(ListedForces(m_branch, bNotReady), std::vector<CForceObject*>{pObstruct});
    EXPECT_FALSE(bNotReady);
    EXPECT_TRUE(ReportedMessages().empty());

    // A force without behaviours has no effect and says so.
    CForceObject* pBare = AddBoxForce(OxaVec3(0.0f, 10.0f, 0.0f));
    pBare->m_vecBehaviors.clear();
    m_branch.AddForceEntry(pBare, true);
    EXPECT_EQ(ListedForces(m_branch, bNotReady), std::vector<CForceObject*>{pObstruct});
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{101});
}

TEST_F(BranchGrowthCollision, ForceOfGeneratorsComputedLaterIsNotReadyAndRemovesTheBranch)
{
    CGenerator other(&m_model);
    CForceObject* pForce = AddGeneratorsForce();
    AddEntry(pForce, CForceObject::eCollideObstruct);
    pForce->m_setSourceGenerators = {&other};
    pForce->m_bAllSourcesPresent = true;
    m_generator.m_nComputedPass = 2;
    struct SCase
    {
            int m_nOtherPass;
            bool m_bReady;
    };
    for (const SCase& sCase : {SCase{1, true}, SCase{2, false}, SCase{3, false}})
    {
        other.m_nComputedPass = sCase.m_nOtherPass;
        bool bNotReady = false;
        ListedForces(m_branch, bNotReady);
        EXPECT_EQ(bNotReady, !sCase.m_bReady) << sCase.m_nOtherPass;
        EXPECT_EQ(ReportedMessages(), sCase.m_bReady ? std::vector<int32_t>{} : std::vector<int32_t>{102});
    }
    // Its own generator in the selection makes it ready whatever the order.
    pForce->m_setSourceGenerators.insert(&m_generator);
    bool bNotReady = true;
    ListedForces(m_branch, bNotReady);
    EXPECT_FALSE(bNotReady);
    pForce->m_setSourceGenerators.erase(&m_generator);

    Grow();
    EXPECT_FALSE(Valid());
    EXPECT_TRUE(m_branch.m_vecSpine.empty());
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{102});
}

TEST_F(BranchGrowthCollision, GiveUpEditOverridesUnlessMinusOne)
{
    SetInt(eObstructionGiveUpAction, 4);
    m_branch.m_aEdits.emplace_back();
    m_branch.m_pPropertyValues[eObstructionGiveUpAction].nEditIndex = 0;
    for (const auto& [nEdit, nExpected] : {std::pair{2, 2}, std::pair{-1, 4}, std::pair{0, 0}})
    {
        m_branch.m_aEdits[0].nOffset = nEdit;
        bool bNotReady = false;
        int nGiveUp = -5;
        ListedForces(m_branch, bNotReady, &nGiveUp);
        EXPECT_EQ(nGiveUp, nExpected) << nEdit;
    }
}

TEST(BranchObstructionRules, LookAheadShrinksNearTheTipAndCurvesRestartAtTheFirstHit)
{
    // Look ahead 4 on a 10-point spine.
    const int anExpected[10] = {4, 4, 3, 2, 1, 0, 0, 0, 0, 0};
    int nLookAhead = 4;
    for (int i = 0; i < 10; ++i)
    {
        nLookAhead = LowerObstructionLookAhead(nLookAhead, i, 10);
        EXPECT_EQ(nLookAhead, anExpected[i]) << i;
    }
    EXPECT_EQ(LowerObstructionLookAhead(1, 0, 10), 1); // it never grows back

    // First contact at point 4 of 11.
    for (int i = 0; i < 11; ++i)
    {
        const float t = static_cast<float>(i) / 10.0f;
        EXPECT_FLOAT_EQ(ObstructionCurveParameter(i, 11, -1, t), t) << i;
        EXPECT_FLOAT_EQ(ObstructionCurveParameter(i, 11, 10, t), t) << i;
        if (i >= 4)
        {
            EXPECT_FLOAT_EQ(ObstructionCurveParameter(i, 11, 4, t), static_cast<float>(i - 4) / 7.0f) << i;
        }
    }
}

TEST_F(BranchGrowthCollision, OutcomesOfTheCollisionTests)
{
    struct SBox
    {
            float m_fBottom; // the box spans [bottom, bottom + 2 x scale] along the spine
            float m_fScale;
    };
    struct SCase
    {
            const char* m_szName;
            int m_nAction;
            std::vector<SBox> m_vecBoxes;
            bool m_bValid;
            std::vector<int32_t> m_vecMessages;
            float m_fStopFraction;
            float m_fLength;
            bool m_bBroken;
            float m_fBreakSpot;
    };
    const SCase asCases[] = {
        {"remove at point 0", CForceObject::eCollideDestroy, {{1.0f, 0.5f}}, false, {38}, -1.0f, 0.0f, false, -1.0f},
        // The step from z = 6 and the one from z = 12 meet a box: only the first stop shortens the branch.
        {"two stops", CForceObject::eCollideStop, {{7.0f, 0.25f}, {13.0f, 0.25f}}, true, {42}, 0.3f, 6.0f, false, -1.0f},
        // The step from z = 4 ends 1 from the box: the prune cuts at the next point.
        {"prune", CForceObject::eCollidePrune, {{7.0f, 0.25f}}, true, {44}, -1.0f, 20.0f, true, 0.3f},
        {"prune at the last point", CForceObject::eCollidePrune, {{22.5f, 0.25f}}, true, {44}, -1.0f, 20.0f, false, -1.0f},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        m_branch.m_aForces.clear();
        for (const SBox& sBox : sCase.m_vecBoxes)
            AddBox(OxaVec3(0.0f, 0.0f, sBox.m_fBottom + sBox.m_fScale), sBox.m_fScale, sCase.m_nAction);
        m_branch.m_uBranchFlags = CBranchNode::c_uBranchMayGrow;
        Grow();
        EXPECT_EQ(Valid(), sCase.m_bValid);
        EXPECT_EQ(ReportedMessages(), sCase.m_vecMessages);
        EXPECT_FLOAT_EQ(m_branch.m_fSpineLength, sCase.m_fLength);
        if (!sCase.m_bValid)
        {
            EXPECT_TRUE(m_branch.m_vecSpine.empty());
            continue;
        }
        ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
        EXPECT_FLOAT_EQ(m_branch.m_fStopFraction, sCase.m_fStopFraction);
        EXPECT_FLOAT_EQ(m_branch.m_fReportedLength, sCase.m_fLength);
        EXPECT_EQ(m_branch.m_bBroken, sCase.m_bBroken);
        EXPECT_FLOAT_EQ(m_branch.m_fBreakSpot, sCase.m_fBreakSpot);
        // A stop or prune ends further growth and marks the touched points.
        EXPECT_EQ(m_branch.m_uBranchFlags & CBranchNode::c_uBranchMayGrow, 0);
        EXPECT_NE(m_branch.m_uBranchFlags & CBranchNode::c_uBranchGrowthCollision, 0);
    }
    EXPECT_NE(m_branch.m_vecSpine[10].m_uFlags & 2u, 0); // the prune at the last point touched there
}

TEST_F(BranchGrowthCollision, InvalidOutcomeIsReportedAndGrowthGoesOn)
{
    SGrowthCollisionState sState;
    OxaMatrix3 F;
    m_branch.m_vecSpine.resize(3);
    EXPECT_TRUE(m_branch.HandleGrowthOutcome(7, sState, 1, 2, F, OxaVec3(1.0f, 0.0f, 0.0f)));
    ASSERT_FALSE(m_sysApp.GetPrints().empty());
    EXPECT_EQ(m_sysApp.GetPrints().back(),
              "<error>[INTERNAL ERROR - '" + m_branch.GetName() + "']Invalid collision type [7].\n");
    EXPECT_FALSE(sState.m_bPruned || sState.m_bStopped || sState.m_bDeflected || sState.m_bAnyHit);
    EXPECT_EQ(F.GetColumn(2).z, 1.0f);
    EXPECT_TRUE(ReportedMessages().empty());
}

TEST_F(BranchGrowthCollision, NipTestOnlyAtTheSecondPointOfAWeldedBranch)
{
    struct SCase
    {
            const char* m_szName;
            bool m_bWelded;
            float m_fBoxCentre; // the box of half size 0.5 around the spine at this height
            bool m_bNipped;
    };
    for (const SCase& sCase : {SCase{"welded, point 1 inside", true, 2.0f, true},
                               SCase{"not welded", false, 2.0f, false},
                               SCase{"welded, only point 2 inside", true, 4.0f, false}})
    {
        SCOPED_TRACE(sCase.m_szName);
        m_branch.m_aForces.clear();
        AddBox(OxaVec3(0.0f, 0.0f, sCase.m_fBoxCentre), 0.5f, CForceObject::eCollideNone);
        delete m_branch.m_pWeldRing;
        m_branch.m_pWeldRing = new SWeldRing;
        m_branch.m_pWeldRing->m_vecCentre = OxaVec3(0.0f, 0.0f, -3.0f);
        m_branch.m_uBranchFlags = CBranchNode::c_uBranchMayGrow | (sCase.m_bWelded ? CBranchNode::c_uBranchWeldRing : 0);
        Grow();
        EXPECT_EQ(Valid(), !sCase.m_bNipped);
        EXPECT_EQ(ReportedMessages(), sCase.m_bNipped ? std::vector<int32_t>{40} : std::vector<int32_t>{});
    }
}

TEST_F(BranchGrowthCollision, KeepActions)
{
    struct SCase
    {
            const char* m_szName;
            int m_nKeepAction;
            bool m_bTouch; // an obstructing box in the way, else far off
            bool m_bKept;
    };
    for (const SCase& sCase : {SCase{"keep all, no touch", eKeepAll, false, true},
                               SCase{"keep hits, no touch", eKeepHits, false, false},
                               SCase{"keep hits, touched", eKeepHits, true, true},
                               SCase{"keep misses, touched", eKeepMisses, true, false},
                               SCase{"keep misses, no touch", eKeepMisses, false, true},
                               SCase{"keep all, touched", eKeepAll, true, true}})
    {
        SCOPED_TRACE(sCase.m_szName);
        m_branch.m_aForces.clear();
        SetInt(eObstructionKeepAction, sCase.m_nKeepAction);
        SetFloat(eObstructionDeflectionLimit, 90.0f);
        // A small box half in the way, turned so that its face meets the growth at a slant: the crawl slides
        // past it and goes on. (Met head on, a face leaves no direction to slide in and the branch gives up.)
        CForceObject* pBox = AddBox(sCase.m_bTouch ? OxaVec3(0.3f, 0.0f, 11.0f) : OxaVec3(10.0f, 0.0f, 0.0f), 0.5f,
                                    CForceObject::eCollideObstruct);
        pBox->GetTransformProperty(OxaTransform::eAxisX)->SetAsFloat(0.0);
        pBox->GetTransformProperty(OxaTransform::eAxisY)->SetAsFloat(1.0);
        pBox->GetTransformProperty(OxaTransform::eAxisZ)->SetAsFloat(0.0);
        pBox->GetTransformProperty(OxaTransform::eAngle)->SetAsFloat(30.0);
        RefreshBoxForce(*pBox);
        m_branch.m_uBranchFlags = CBranchNode::c_uBranchMayGrow;
        Grow();
        EXPECT_EQ(Valid(), sCase.m_bKept);
        EXPECT_EQ(m_branch.m_vecSpine.empty(), !sCase.m_bKept);
        if (sCase.m_bKept)
        {
            EXPECT_EQ((m_branch.m_uBranchFlags & CBranchNode::c_uBranchGrowthCollision) != 0, sCase.m_bTouch);
        }
        ReportedMessages();
    }
}

TEST_F(BranchGrowthCollision, EscapingTheMeshIsFinal)
{
    // The spine turns a full circle of radius about 5.7 in the XZ plane and comes back to its start; the
    // obstruction runs through a force of generators (no geometry: it neither steers nor counts as a mesh).
    SetFloat(eSpineLengthAbsolute, 36.0f);
    SetInt(eSegmentsAccuracy, 37);
    SetFloat(eSpineCurlOut, 1.0f);
    SetInt(eObstructionKeepAction, eKeepRejectEscapees);
    CForceObject* pGenerators = AddGeneratorsForce();
    for (const float fScale : {2.0f, 20.0f})
    {
        SCOPED_TRACE(fScale);
        m_branch.m_aForces.clear();
        AddEntry(pGenerators, CForceObject::eCollideObstruct);
        AddBox(OxaVec3(0.0f, 0.0f, 0.0f), fScale, CForceObject::eCollideNone);
        Grow();
        EXPECT_EQ(Valid(), fScale > 10.0f);
    }
    // The circle leaves the small box and ends inside it again.
    ASSERT_EQ(m_branch.m_vecSpine.size(), 37u);
    EXPECT_LT(m_branch.m_vecSpine.back().m_vecPosition.Length(), 1.0f);
    EXPECT_GT(m_branch.m_vecSpine[18].m_vecPosition.Length(), 8.0f);
}

TEST_F(BranchGrowthCollision, RemovalLeavesDebugMarksOfTheSpine)
{
    DebugThisNode(-1);
    // The step from point 5 (z = 10) meets the box.
    AddBox(OxaVec3(0.0f, 0.0f, 11.25f), 0.25f, CForceObject::eCollideDestroy);
    Grow();
    EXPECT_FALSE(Valid());
    const std::vector<SForceDebugMark>& vecMarks = m_model.m_vecForceDebugMarks;
    ASSERT_EQ(vecMarks.size(), 5u);
    EXPECT_EQ(vecMarks[0].m_strLabel, " Destroyed (no solution) ");
    ExpectNearVector(OxaVec3(vecMarks[0].m_afPosition[0], vecMarks[0].m_afPosition[1], vecMarks[0].m_afPosition[2]),
                     m_branch.m_vecPos);
    ExpectNearVector(OxaVec3(vecMarks[0].m_afDirection[0], vecMarks[0].m_afDirection[1], vecMarks[0].m_afDirection[2]),
                     OxaVec3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(vecMarks[0].m_afColor[1], 0.5f);
    EXPECT_EQ(vecMarks[0].m_fPointSize, 10.0f);
    for (size_t k = 1; k < vecMarks.size(); ++k)
    {
        SCOPED_TRACE(k);
        const SForceDebugMark& sMark = vecMarks[k];
        ExpectNearVector(OxaVec3(sMark.m_afPosition[0], sMark.m_afPosition[1], sMark.m_afPosition[2]),
                         OxaVec3(0.0f, 0.0f, 2.0f * static_cast<float>(k - 1)));
        ExpectNearVector(OxaVec3(sMark.m_afDirection[0], sMark.m_afDirection[1], sMark.m_afDirection[2]),
                         OxaVec3(0.0f, 0.0f, 2.0f));
        EXPECT_EQ(sMark.m_afColor[3], 0.8f);
        EXPECT_EQ(sMark.m_fPointSize, 4.0f);
        EXPECT_FALSE(sMark.m_bFollowsDebugPoint);
    }

    // Not under debug: no marks.
    m_model.m_vecForceDebugMarks.clear();
    m_model.m_uSpineDebug = 0;
    Grow();
    EXPECT_TRUE(m_model.m_vecForceDebugMarks.empty());
}

TEST_F(BranchGrowthCollision, ForceMarkAtTheDebugPointTakesTheNameAsText)
{
    DebugThisNode(2);
    CForceObject* pForce = AddForce(CForceObject::eForceDirection);
    pForce->SetName("a%sb");
    m_branch.AddForceEntry(pForce, true);
    m_branch.m_aForces.back().fStrength = 1.0f;
    Grow();
    ASSERT_TRUE(Valid());
    const std::vector<SForceDebugMark>& vecMarks = m_model.m_vecForceDebugMarks;
    ASSERT_EQ(vecMarks.size(), 1u);
    EXPECT_EQ(vecMarks[0].m_strLabel, " a%sb [1] ");
    EXPECT_TRUE(vecMarks[0].m_bFollowsDebugPoint);
    ExpectNearVector(OxaVec3(vecMarks[0].m_afPosition[0], vecMarks[0].m_afPosition[1], vecMarks[0].m_afPosition[2]),
                     m_branch.m_vecSpine[2].m_vecPosition);
    const OxaVec3 vecDirection(vecMarks[0].m_afDirection[0], vecMarks[0].m_afDirection[1], vecMarks[0].m_afDirection[2]);
    EXPECT_GT(vecDirection.Length(), 0.0f);
}

TEST_F(BranchGrowthCollision, DroopRestsOnObstructingGeometry)
{
    // A horizontal chain over a box, pinned at its start only: it falls onto the box and around it.
    const int n = 21;
    m_branch.m_vecSpine.assign(n, SFrameVertex());
    for (int i = 0; i < n; ++i)
        m_branch.m_vecSpine[static_cast<size_t>(i)].m_vecPosition = OxaVec3(0.5f * static_cast<float>(i), 0.0f, 8.0f);
    m_branch.m_fSpineLength = 10.0f;
    m_branch.m_fStartRadius = 0.3f;
    SetInt(eDroopEnabled, 1);
    SetInt(eDroopStyle, 1);
    SetFloat(eDroopAmount, 0.05f);
    SetFloat(eDroopFriction, 0.75f);
    SetInt(eDroopIterations, 80);
    SetInt(eDroopResolveSteps, 10);
    SetInt(eDroopPinStart, 1);
    CForceObject* pBox = AddBox(OxaVec3(5.0f, 0.0f, 5.0f), 2.0f, CForceObject::eCollideObstruct);
    m_branch.Droop();
    float fLowest = 8.0f;
    for (const SFrameVertex& sPoint : m_branch.m_vecSpine)
    {
        EXPECT_FALSE(pBox->IsInside(sPoint.m_vecPosition)) << sPoint.m_vecPosition.x;
        EXPECT_GE(sPoint.m_vecPosition.z, 0.3f - 1e-4f);
        fLowest = std::min(fLowest, sPoint.m_vecPosition.z);
    }
    EXPECT_LT(fLowest, 7.5f); // it came down onto the box
}

TEST_F(BranchGrowthCollision, CrawlBentPastItsLimitGivesUpAsTooBent)
{
    // The branch leaves at 45 degrees toward a wall of a large box; the crawl along the wall must turn more
    // than the limit allows.
    SetFloat(eSpineStartAngle, 0.25f);
    SetFloat(eObstructionDeflectionLimit, 0.05f);
    struct SCase
    {
            int m_nGiveUp;
            bool m_bValid;
            int32_t m_nMessage;
    };
    for (const SCase& sCase : {SCase{4, false, 37}, SCase{2, true, 45}, SCase{3, true, 43}})
    {
        SCOPED_TRACE(sCase.m_nGiveUp);
        m_branch.m_aForces.clear();
        SetInt(eObstructionGiveUpAction, sCase.m_nGiveUp);
        AddBox(OxaVec3(0.0f, 10.0f, 12.0f), 5.0f, CForceObject::eCollideObstruct); // its bottom face at z = 7
        m_branch.m_uBranchFlags = CBranchNode::c_uBranchMayGrow;
        Grow();
        EXPECT_EQ(Valid(), sCase.m_bValid);
        EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{sCase.m_nMessage});
        if (sCase.m_bValid)
        {
            EXPECT_EQ(m_branch.m_vecSpine[4].m_uFlags & 2u, 2u); // the crawl touched the wall from point 4
        }
    }
    EXPECT_FLOAT_EQ(m_branch.m_fStopFraction, 0.5f);
}

