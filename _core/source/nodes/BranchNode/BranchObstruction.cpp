// Obstruction crawling of a procedural branch: the obstruction settings and the superscene of the Geometry
// Forces that obstruct the branch, the inside test of "Reject mesh escapees", the crawl's rules that depend on
// the point's place along the spine, and the debug display of the spine.
#include "nodes/BranchNode/BranchNode.h"

#include "forces/ForceObject.h"
#include "forces/ObstructionContext.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/OctaveOffsets.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/RandomTable.h"

#include <embree3/rtcore.h>

#include <algorithm>

namespace
{
constexpr int32_t c_nObstructionMessageNoBehaviors = 101;
constexpr int32_t c_nObstructionMessageNotReady = 102;
constexpr int32_t c_nObstructionSeedModulus = 9999;
constexpr int32_t c_nObstructionBounceSeedOffset = 44;

int32_t ObstructionSeedIndex(int32_t nSeed)
{
    const int32_t nIndex = nSeed % c_nObstructionSeedModulus;
    return nIndex < 0 ? nIndex + c_nObstructionSeedModulus : nIndex;
}

// The collide action of the behaviour that the generator's force record j names; 0 without one.
int ObstructionCollideAction(const CGenerator* pGenerator, size_t j, const CForceObject* pForce)
{
    const int nBehavior = FindForceBehavior(pGenerator, j, pForce);
    if (nBehavior < 0 || static_cast<size_t>(nBehavior) >= pForce->m_vecBehaviors.size())
        return CForceObject::eCollideNone;
    return pForce->m_vecBehaviors[static_cast<size_t>(nBehavior)].m_eCollideAction;
}

// A Geometry Force made of generators is ready for a node once its geometry cannot change any more during the
// node's computation: all its generators have been computed before the node's own, or the node's generator is
// one of them (its geometry is what the force is made of).
bool IsGeometryForceReady(const CForceObject& force, const CGenerator* pGenerator)
{
    if (force.m_nSource != CForceObject::eMeshSourceGenerators || force.m_setSourceGenerators.empty())
        return true;
    if (pGenerator != nullptr && force.m_setSourceGenerators.count(const_cast<CGenerator*>(pGenerator)) != 0)
        return true;
    return force.m_bAllSourcesPresent && pGenerator != nullptr &&
           std::all_of(force.m_setSourceGenerators.begin(), force.m_setSourceGenerators.end(),
                       [pGenerator](const CGenerator* pSource) {
                           return pSource != nullptr && pSource->m_nComputedPass < pGenerator->m_nComputedPass;
                       });
}
} // namespace

int LowerObstructionLookAhead(int nLookAhead, int i, int n)
{
    const int nLeft = n - (i + 5);
    return nLeft < nLookAhead ? std::max(nLeft, 0) : nLookAhead;
}

float ObstructionCurveParameter(int i, int n, int nFirstHit, float t)
{
    if (nFirstHit < 0 || nFirstHit == n - 1)
        return t;
    return std::clamp(static_cast<float>(i - nFirstHit) / static_cast<float>(n - nFirstHit), 0.0f, 1.0f);
}

bool IsRejectedByKeepAction(int nKeepAction, bool bObstructionMet, bool bAnyHit, bool bEscaped)
{
    if (!bObstructionMet)
        return false;
    switch (nKeepAction)
    {
    case eKeepHits:
        return !bAnyHit;
    case eKeepMisses:
        return bAnyHit;
    case eKeepRejectEscapees:
        return bEscaped;
    default:
        return false;
    }
}

void FillGrowthDebugMark(SForceDebugMark& sMark, EGrowthDebugMark eKind, const OxaVec3& vecPosition,
                         const OxaVec3& vecVector, const std::string& strText)
{
    struct SKind
    {
            float m_afColor[4];
            float m_afLabelColor[4];
            float m_fPointSize;
            bool m_bFollows;
    };
    static constexpr SKind c_asKinds[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f, true},
        {{1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 10.0f, false},
        {{1.0f, 0.5f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.0f, 1.0f}, 10.0f, false},
        {{1.0f, 0.5f, 0.0f, 0.8f}, {1.0f, 1.0f, 1.0f, 1.0f}, 4.0f, false},
    };
    const SKind& sKind = c_asKinds[static_cast<int>(eKind)];
    sMark.m_afPosition[0] = vecPosition.x;
    sMark.m_afPosition[1] = vecPosition.y;
    sMark.m_afPosition[2] = vecPosition.z;
    sMark.m_afDirection[0] = vecVector.x;
    sMark.m_afDirection[1] = vecVector.y;
    sMark.m_afDirection[2] = vecVector.z;
    sMark.m_strLabel = strText;
    std::copy(sKind.m_afColor, sKind.m_afColor + 4, sMark.m_afColor);
    std::copy(sKind.m_afLabelColor, sKind.m_afLabelColor + 4, sMark.m_afLabelColor);
    sMark.m_fPointSize = sKind.m_fPointSize;
    sMark.m_fLineWidth = 1.0f;
    sMark.m_bFollowsDebugPoint = sKind.m_bFollows;
}

std::string FormatForceDebugText(const std::string& strName, float fStrength)
{
    return FormatString(" %s [%g] ", strName.c_str(), static_cast<double>(fStrength));
}

CForceObject* CBranchNode::SetupObstructionScene(SObstructionContext& sContext, bool bActiveWithStrength,
                                                 bool& bNotReady)
{
    using namespace BranchProperty;
    bNotReady = false;
    sContext.m_nMaxIterations = GetEffectiveInt(eObstructionMaxIterations);
    sContext.m_fTolerance = 1.0f - GetEffectiveFloat(eObstructionTolerance);
    sContext.m_fDeflectionLimit = GetEffectiveFloat(eObstructionDeflectionLimit) * 180.0f;
    sContext.m_fFollowStrength = GetEffectiveFloat(eObstructionFollowStrength);
    sContext.m_fFollowAngle = GetEffectiveFloat(eObstructionFollowAngle) * 180.0f;
    // The node's edit holds the action itself; -1 leaves the generator's.
    const SNodePropertyValue& sGiveUp = m_pPropertyValues[eObstructionGiveUpAction];
    const SNodeEdit* pGiveUpEdit = FindNodeEdit(m_aEdits, sGiveUp.nEditIndex);
    sContext.m_nGiveUpAction = pGiveUpEdit != nullptr && pGiveUpEdit->nOffset != -1 ? pGiveUpEdit->nOffset : sGiveUp.nValue;
    sContext.m_nLookAhead = GetEffectiveInt(eObstructionLookAhead);
    sContext.m_bSkipBackfaces = !GetEffectiveBool(eObstructionHitBackfaces);
    sContext.m_fNoiseAmount = GetEffectiveFloat(eObstructionNoiseAmount) * 180.0f;
    sContext.m_fNoiseTurbulence = GetEffectiveFloat(eObstructionNoiseTurbulence);
    sContext.m_fBounceChance = GetEffectiveFloat(eObstructionBounceChance);
    sContext.m_fBounceStrength = GetEffectiveFloat(eObstructionBounceStrength);
    sContext.m_fBounceRecovery = GetEffectiveFloat(eObstructionBounceRecovery);
    sContext.m_fBounceVariation = GetEffectiveFloat(eObstructionBounceVariation);
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    sContext.m_bRecordFirstHit = IsSelected() || (pModel != nullptr && pModel->m_pSpineDebugNode == this);

    CForceObject* pFirst = nullptr;
    bool bNoBehaviors = false;
    for (size_t j = 0; j < m_aForces.size(); ++j)
    {
        const SNodeForce& sEntry = m_aForces[j];
        CForceObject* pForce = sEntry.pForce;
        if (pForce == nullptr)
            continue;
        if (bActiveWithStrength)
        {
            if (!IsForceActiveWithStrengthOnNode(sEntry, *this) || pForce->GetKind() != CForceObject::eForceGeometry ||
                ObstructionCollideAction(m_pGenerator, j, pForce) != CForceObject::eCollideObstruct)
                continue;
        }
        else
        {
            if (!IsForceActiveOnNode(sEntry, *this) || pForce->GetKind() != CForceObject::eForceGeometry)
                continue;
            if (!IsGeometryForceReady(*pForce, m_pGenerator))
                bNotReady = true;
            if (pForce->m_vecBehaviors.empty())
            {
                bNoBehaviors = true;
                continue;
            }
            if (ObstructionCollideAction(m_pGenerator, j, pForce) != CForceObject::eCollideObstruct)
                continue;
        }
        AddForceToSuperscene(sContext, pForce);
        if (pFirst == nullptr)
            pFirst = pForce;
    }
    if (bNotReady)
        ReportBranchMessage(c_nObstructionMessageNotReady);
    if (bNoBehaviors)
        ReportBranchMessage(c_nObstructionMessageNoBehaviors);
    if (sContext.m_pSuperscene != nullptr)
        rtcCommitScene(sContext.m_pSuperscene);

    const int32_t nSeed = GetEffectiveInt(eObstructionNoiseSeed);
    sContext.m_nNoiseIndex = ObstructionSeedIndex(nSeed);
    unsigned uiCursor = static_cast<unsigned>(sContext.m_nNoiseIndex);
    FillOctaveOffsets(sContext.m_afNoiseTable, uiCursor);
    sContext.m_nRandomCursor = ObstructionSeedIndex(ObstructionSeedIndex(nSeed) + c_nObstructionBounceSeedOffset);
    return pFirst;
}

bool CBranchNode::IsInsideForceMeshes(const OxaVec3& vecPoint) const
{
    for (const SNodeForce& sEntry : m_aForces)
    {
        CForceObject* pForce = sEntry.pForce;
        if (pForce == nullptr || !IsForceActiveOnNode(sEntry, *this) ||
            pForce->GetKind() != CForceObject::eForceGeometry || pForce->m_nSource != CForceObject::eMeshSourceAsset)
            continue;
        if (!pForce->IsInside(vecPoint))
            return false;
    }
    return true;
}

void CBranchNode::AddSpineDebugMarks(int nLastPoint)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    const int n = static_cast<int>(m_vecSpine.size());
    for (int k = 0; k + 1 < n && (nLastPoint < 0 || k + 2 <= nLastPoint); ++k)
    {
        SForceDebugMark sMark;
        const OxaVec3& a = m_vecSpine[static_cast<size_t>(k)].m_vecPosition;
        FillGrowthDebugMark(sMark, eGrowthMarkSpine, a, m_vecSpine[static_cast<size_t>(k + 1)].m_vecPosition - a, "");
        pModel->AddForceDebugMark(sMark);
    }
}
