// Collision during growth of a procedural branch: the collision tests of every point against the forces that
// act on it, the obstruction step, what their outcome codes do to the growth, the nip test at the start of a
// welded branch, and the ground and keep decision once the growth is over.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ForceObject.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/WeldRing.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
constexpr int32_t c_nCollisionMessageRemovedTooBent = 37;
constexpr int32_t c_nCollisionMessageRemoved = 38;
constexpr int32_t c_nCollisionMessageNipped = 40;
constexpr int32_t c_nCollisionMessageStopped = 42;
constexpr int32_t c_nCollisionMessageStoppedTooBent = 43;
constexpr int32_t c_nCollisionMessagePruned = 44;
constexpr int32_t c_nCollisionMessagePrunedTooBent = 45;
constexpr uint8_t c_uPointTouchedForce = 1u << 1;
// A crawl that pulls along surfaces this strongly counts as a strong force.
constexpr float c_fStrongFollowStrength = 3.0f;

CTreeModel* GrowthModel(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
}

void AddGrowthMark(CTreeModel* pModel, EGrowthDebugMark eKind, const OxaVec3& vecPosition, const OxaVec3& vecVector,
                   const char* szText)
{
    if (pModel == nullptr)
        return;
    SForceDebugMark sMark;
    FillGrowthDebugMark(sMark, eKind, vecPosition, vecVector, szText);
    pModel->AddForceDebugMark(sMark);
}

void CountGrowthEvaluation(SGrowthCollisionState& sState, const SObstructionContext& sContext)
{
    ++sState.m_nEvaluations;
    if (sContext.m_fFollowStrength > c_fStrongFollowStrength)
        ++sState.m_nStrongForces;
}
} // namespace

bool CBranchNode::HandleGrowthOutcome(int nOutcome, SGrowthCollisionState& sState, int i, int nNext, OxaMatrix3& F,
                                      const OxaVec3& vecDeflected)
{
    const auto fnRecordHit = [&]() {
        if (!sState.m_bHit)
            return;
        if (sState.m_nFirstHit < 0)
            sState.m_nFirstHit = i;
        if (i >= 0 && static_cast<size_t>(i) < m_vecSpine.size())
            m_vecSpine[static_cast<size_t>(i)].m_uFlags |= c_uPointTouchedForce;
        m_uBranchFlags |= c_uBranchGrowthCollision;
        sState.m_bAnyHit = true;
    };
    switch (nOutcome)
    {
    case eGrowthOutcomePrune:
        ReportBranchMessage(sState.m_bTooBent ? c_nCollisionMessagePrunedTooBent : c_nCollisionMessagePruned);
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchMayGrow);
        sState.m_bPruned = true;
        fnRecordHit();
        break;
    case eGrowthOutcomeStop:
        ReportBranchMessage(sState.m_bTooBent ? c_nCollisionMessageStoppedTooBent : c_nCollisionMessageStopped);
        m_uBranchFlags &= static_cast<uint16_t>(~c_uBranchMayGrow);
        sState.m_bStopped = true;
        fnRecordHit();
        break;
    case eGrowthOutcomeRemove:
        ReportBranchMessage(sState.m_bTooBent ? c_nCollisionMessageRemovedTooBent : c_nCollisionMessageRemoved);
        sState.m_bHit = true;
        if (sState.m_bUnderDebug)
        {
            AddGrowthMark(GrowthModel(m_pGenerator), eGrowthMarkRemoval, m_vecPos, OxaVec3(-5.0f, 0.0f, 0.0f),
                          sState.m_bTooBent ? " Destroyed (too bent) " : " Destroyed (no solution) ");
            AddSpineDebugMarks(i);
        }
        ResetGeometry();
        return false;
    case eGrowthOutcomeDeflected:
        fnRecordHit();
        TurnFrameToward(F, vecDeflected);
        sState.m_bDeflected = true;
        break;
    case eGrowthOutcomeNone:
        fnRecordHit();
        break;
    default:
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid collision type [%d].\n", GetName().c_str(), nOutcome);
        fnRecordHit();
        break;
    }
    if (sState.m_bPruned)
        sState.m_nPrunePoint = nNext;
    return true;
}

bool CBranchNode::RunGrowthCollisionStage(SGrowthCollisionState& sState, SObstructionContext& sContext,
                                          CForceObject* pFirstObstruction, int i, int n, float t, float s,
                                          const OxaVec3& p, const OxaVec3& vecCurrent, OxaMatrix3& F)
{
    using namespace BranchProperty;
    const float r = m_fStartRadius;
    const float fRadiusHere =
        (m_uBranchFlags & c_uBranchNoRadiusProfile) != 0 ? r : r * std::max(0.0f, EvaluateProfileCurve(t));
    const float tNext = i < n - 1 ? static_cast<float>(i + 1) / static_cast<float>(n - 1) : t;
    const float fRadiusNext = std::max(0.0f, r * EvaluateProfileCurve(tNext));
    const int nNext = i < n - 1 ? i + 1 : -1;
    const OxaVec3 d = F.GetColumn(2);
    sState.m_bDeflected = false;

    for (size_t j = 0; j < m_aForces.size(); ++j)
    {
        const SNodeForce& sEntry = m_aForces[j];
        CForceObject* pForce = sEntry.pForce;
        if (pForce == nullptr || !IsForceActiveOnNode(sEntry, *this))
            continue;
        const int nBehavior = FindForceBehavior(m_pGenerator, j, pForce);
        const bool bObstructs = pForce->GetKind() == CForceObject::eForceGeometry && nBehavior >= 0 &&
                                static_cast<size_t>(nBehavior) < pForce->m_vecBehaviors.size() &&
                                pForce->m_vecBehaviors[static_cast<size_t>(nBehavior)].m_eCollideAction ==
                                    CForceObject::eCollideObstruct;
        if (!bObstructs)
        {
            sState.m_bHit = false;
            sState.m_bTooBent = false;
            bool bMet = false;
            const int nOutcome = TestCollision(pForce, p, d, nBehavior, sState.m_bHit, bMet, s, fRadiusNext);
            sState.m_bObstructionMet = sState.m_bObstructionMet || bMet;
            CountGrowthEvaluation(sState, sContext);
            if (!HandleGrowthOutcome(nOutcome, sState, i, nNext, F, d))
                return false;
        }
        // A welded branch whose first segment reaches back through a force's mesh to the weld is nipped.
        if (i == 1 && (m_uBranchFlags & c_uBranchWeldRing) != 0 && m_pWeldRing != nullptr)
        {
            const OxaVec3 v = m_pWeldRing->m_vecCentre - p;
            const float fDistance = v.Length();
            if (fDistance > 0.0f)
            {
                const OxaVec3 vecUnit = v * (1.0f / fDistance);
                OxaVec3 vecHit;
                if (pForce->QueryMeshDistance(p, vecUnit, false, &vecHit, fDistance,
                                              sContext.m_fTolerance * fRadiusNext))
                {
                    if (sState.m_bUnderDebug && m_pGenerator != nullptr && m_pGenerator->IsSelected())
                        AddGrowthMark(GrowthModel(m_pGenerator), eGrowthMarkRemoval, p, vecUnit * -4.0f, " Nipped ");
                    ReportBranchMessage(c_nCollisionMessageNipped);
                    ResetGeometry();
                    return false;
                }
            }
        }
    }

    if (sContext.m_pSuperscene != nullptr)
    {
        sState.m_bHit = false;
        sState.m_bTooBent = false;
        sState.m_bObstructionMet = true;
        sContext.m_nLookAhead = LowerObstructionLookAhead(sContext.m_nLookAhead, i, n);
        const float x = ObstructionCurveParameter(i, n, sState.m_nFirstHit, t);
        sContext.m_fNoiseCurveValue = EvaluatePropertyCurve(eObstructionNoiseAmount, x);
        sContext.m_fTurbulenceCurveValue = EvaluatePropertyCurve(eObstructionNoiseTurbulence, x);
        sContext.m_fChanceScale = EvaluatePropertyCurve(eObstructionBounceChance, x);
        sContext.m_fStrengthScale = EvaluatePropertyCurve(eObstructionBounceStrength, x);
        sContext.m_fRecoveryScale = EvaluatePropertyCurve(eObstructionBounceRecovery, x);
        sContext.m_fPointParameter = t;
        sContext.m_bDebugPoint = i == sState.m_nDebugPoint;
        OxaVec3 vecNext = d;
        OxaVec3 vecHit = p;
        const int nOutcome = FindObstruction(pFirstObstruction, vecCurrent, p, vecNext, &sContext, sState.m_bHit, s,
                                             fRadiusHere, fRadiusNext, sState.m_bTooBent, &vecHit);
        if (sState.m_nKeepAction == eKeepRejectEscapees && !sState.m_bEscaped)
            sState.m_bEscaped = !IsInsideForceMeshes(p);
        ++sState.m_nObstructionSteps;
        CountGrowthEvaluation(sState, sContext);
        if (i == sState.m_nDebugPoint && nOutcome != eGrowthOutcomeNone && sState.m_bHit)
            AddGrowthMark(GrowthModel(m_pGenerator), eGrowthMarkHit, p, vecHit - p, " Hit! ");
        if (!HandleGrowthOutcome(nOutcome, sState, i, nNext, F, vecNext))
            return false;
    }

    if (sState.m_bStopped && m_fStopFraction < 0.0f)
    {
        m_fStopFraction = t;
        m_fSpineLength *= t;
        m_fReportedLength = m_fSpineLength;
    }
    return true;
}

bool CBranchNode::KeepGrownBranch(const SGrowthCollisionState& sState, bool bGround)
{
    const bool bRejected =
        IsRejectedByKeepAction(sState.m_nKeepAction, sState.m_bObstructionMet, sState.m_bAnyHit, sState.m_bEscaped);
    const bool bStays = !bRejected && (!bGround || IsExtension());
    CTreeModel* pModel = GrowthModel(m_pGenerator);
    if (!bStays)
    {
        if (sState.m_bUnderDebug)
        {
            AddGrowthMark(pModel, eGrowthMarkRemoval, m_vecPos, OxaVec3(-5.0f, 0.0f, 0.0f),
                          bGround ? " Destroyed (hit ground) " : " Destroyed (keep action) ");
            AddSpineDebugMarks(-1);
        }
        ResetGeometry();
        return false;
    }
    if (sState.m_nKeepAction == eKeepRejectEscapees && sState.m_bEscaped)
    {
        if (sState.m_bUnderDebug)
        {
            OxaVec3 vecMark(2.0f, 0.0f, 0.0f);
            if (m_vecSpine.size() >= 2)
                vecMark = (m_vecSpine[1].m_vecPosition - m_vecSpine[0].m_vecPosition).Normalized() *
                          (5.0f * m_fStartRadius);
            AddGrowthMark(pModel, eGrowthMarkRemoval, m_vecPos, vecMark, " Rejected escapee ");
            AddSpineDebugMarks(-1);
        }
        ResetGeometry();
        return false;
    }
    return true;
}
