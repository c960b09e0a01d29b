// The tree model's collision pass: leaf-like geometry (leaves, cards, fronds, fins, decals, mesh details) that
// touches other leaf-like geometry or branches, or sits in too much or too little shade, is collapsed. The
// pass normally runs on the collision thread; it stops at its next poll once the GUI thread asks it to.
#include "generators/Generator.h"
#include "model/MeshContact.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace
{
bool CollisionBoxIsValid(const OxaVec3& vecMin, const OxaVec3& vecMax)
{
    return vecMin.x != FLT_MAX && vecMin.y != FLT_MAX && vecMin.z != FLT_MAX && vecMax.x != -FLT_MAX &&
           vecMax.y != -FLT_MAX && vecMax.z != -FLT_MAX && vecMin.x <= vecMax.x && vecMin.y <= vecMax.y &&
           vecMin.z <= vecMax.z;
}

// The box centre; an invalid box counts as centred at the origin.
OxaVec3 CollisionRecordCentre(const SCollisionRecord& sRecord)
{
    if (!CollisionBoxIsValid(sRecord.m_vecBoxMin, sRecord.m_vecBoxMax))
        return {};
    return (sRecord.m_vecBoxMin + sRecord.m_vecBoxMax) * 0.5f;
}

// Overlap with strict comparisons: boxes that only touch do not meet, and an empty box meets nothing.
bool CollisionBoxesMeet(const OxaVec3& vecMinA, const OxaVec3& vecMaxA, const OxaVec3& vecMinB, const OxaVec3& vecMaxB)
{
    return vecMinA.x < vecMaxB.x && vecMinB.x < vecMaxA.x && vecMinA.y < vecMaxB.y && vecMinB.y < vecMaxA.y &&
           vecMinA.z < vecMaxB.z && vecMinB.z < vecMaxA.z;
}

bool CollisionRecordsMeet(const SCollisionRecord& a, const SCollisionRecord& b)
{
    return CollisionBoxesMeet(a.m_vecBoxMin, a.m_vecBoxMax, b.m_vecBoxMin, b.m_vecBoxMax);
}

bool CollisionGroupsMeet(const SCollisionGroup& a, const SCollisionGroup& b)
{
    return CollisionBoxesMeet(
        OxaVec3(a.m_afBox[0], a.m_afBox[1], a.m_afBox[2]), OxaVec3(a.m_afBox[3], a.m_afBox[4], a.m_afBox[5]),
        OxaVec3(b.m_afBox[0], b.m_afBox[1], b.m_afBox[2]), OxaVec3(b.m_afBox[3], b.m_afBox[4], b.m_afBox[5]));
}

// The anchor height of the record's first indexed vertex: among equal weights the higher records come first.
float CollisionSortHeight(const SCollisionRecord& sRecord)
{
    if (sRecord.m_uiIndexCount == 0 || sRecord.m_pVertices == nullptr || sRecord.m_pIndices == nullptr)
        return 0.0f;
    return sRecord.m_pVertices[sRecord.m_pIndices[sRecord.m_uiFirstIndex]].in_vAnchor.z;
}

// A record that ignores its parent is not tested against what its owner node is. A record without owner has
// no parent to ignore.
bool CollisionIgnoresParent(const SCollisionRecord& k, const SCollisionRecord& j)
{
    return (k.m_bIgnoreParent && k.m_pOwner != nullptr && j.m_pNode == k.m_pOwner) ||
           (j.m_bIgnoreParent && j.m_pOwner != nullptr && k.m_pNode == j.m_pOwner);
}

// The skips every leaf-against-leaf test shares, beyond the record flags and boxes.
bool CollisionPairNeverTested(const SCollisionRecord& k, const SCollisionRecord& j)
{
    return (k.m_bKnockOutOnly && j.m_bKnockOutOnly) || CollisionIgnoresParent(k, j) ||
           (k.m_fWeight == 0.0f && j.m_fWeight == 0.0f);
}

bool CollisionRecordsTouch(const SCollisionRecord& k, const SCollisionRecord& j, bool bSpherical)
{
    return TestMeshContact(k.m_pVertices, k.m_pIndices, k.m_uiFirstIndex, k.m_uiIndexCount, j.m_pVertices, j.m_pIndices,
                           k.m_fPivotDistance, k.m_fSphereScale, j.m_uiFirstIndex, j.m_uiIndexCount, false,
                           k.m_bSphereTest || bSpherical, j.m_bSphereTest || bSpherical, k.m_bNoAnchor, j.m_bNoAnchor,
                           k.m_bQuads, j.m_bQuads);
}

// The partner that loses a weighted contact: a knock-out-only record never loses against one that is not,
// otherwise the lighter, and k on equal weights.
SCollisionRecord& CollisionWeightedLoser(SCollisionRecord& k, SCollisionRecord& j)
{
    if (k.m_bKnockOutOnly != j.m_bKnockOutOnly)
        return k.m_bKnockOutOnly ? j : k;
    return j.m_fWeight < k.m_fWeight ? j : k;
}

// Collapses the vertices of a record that has no node: the position and everything that could move it in the
// shaders (normal, wind values, LOD position); the anchor itself stays.
void CollapseCollisionRecordVertices(const SCollisionRecord& sRecord)
{
    if (sRecord.m_pVertices == nullptr || sRecord.m_pIndices == nullptr)
        return;
    for (uint32_t i = 0; i < sRecord.m_uiIndexCount; ++i)
    {
        SSkinVertex& sVertex = sRecord.m_pVertices[sRecord.m_pIndices[sRecord.m_uiFirstIndex + i]];
        sVertex.in_vPosition.x = sVertex.in_vPosition.y = sVertex.in_vPosition.z = 0.0f;
        sVertex.in_vNormal.x = sVertex.in_vNormal.y = sVertex.in_vNormal.z = 0.0f;
        sVertex.in_vTexCoords.z = sVertex.in_vTexCoords.w = 0.0f;
        sVertex.in_vLodData.x = sVertex.in_vLodData.y = sVertex.in_vLodData.z = 0.0f;
        sVertex.in_vBranchWindAlpha = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vBranchWindBeta = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vBranchWindGamma = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        sVertex.in_vAnchor.w = 0.0f;
    }
}

// One run of the pass. The stop flag is shared by the OpenMP workers of the parallel steps: any of them may set
// it, none clears it.
class CCollisionPassRun
{
    public:
        explicit CCollisionPassRun(CTreeModel& model) : m_model(model) {}

        void Run();

    private:
        // Copies a set abort request of the GUI thread into the stop flag; no polls while the application's
        // state flag is set. True once the pass is to stop.
        bool Poll();
        bool Stopped() const { return m_bStop.load(std::memory_order_relaxed); }

        void Gather();
        void CollectAndShadePrune();
        void ShadePrune(std::vector<SCollisionRecord>& vecRecords);
        void PrepareGroup(SCollisionGroup& group);
        void TestGroup(SCollisionGroup& group);
        void TestGroupAgainstBranches(const SCollisionGroup& group, SCollisionRecord& k) const;
        // Calls fn(k, records of b) for every ordered pair (a, b) of different groups whose boxes meet and every
        // record k of a that is neither culled nor collided, until fn answers true.
        template <class TFunction> void ForEachCrossGroupRecord(TFunction fn);
        void UnweightedPairPass();
        void WeightedPairPass();
        void ClusterPass(float fScale);
        void Apply();
        void ApplyRecord(const SCollisionRecord& sRecord);

        CTreeModel& m_model;
        std::atomic<bool> m_bStop{false};
        std::vector<SCollisionGroup*> m_vecGroups; // in key order
        std::vector<SBranchCollisionRecord> m_vecBranchRecords;
};

bool CCollisionPassRun::Poll()
{
    if (!Stopped() && !g_pSysApp->IsStateFlagSet())
    {
        std::lock_guard<std::mutex> lock(m_model.m_mutexCollision);
        if (m_model.m_bAbortCollision)
            m_bStop = true;
    }
    return Stopped();
}

void CCollisionPassRun::Run()
{
    m_model.m_nCulledPolygons = 0;
    m_model.m_nCulledNoAnchorPolygons = 0;
    m_model.m_mapCollision.clear();
    Gather();
    CollectAndShadePrune();
    const int32_t eQuality = m_model.m_eCollisionQuality;
    if (eQuality > 0)
    {
        if (eQuality != 1)
        {
            m_vecBranchRecords.reserve(100000);
            if (CNode* pRoot = m_model.FindRootNode())
                pRoot->CollectCollisionObjects(m_vecBranchRecords);
        }
        const int nGroups = static_cast<int>(m_vecGroups.size());
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nGroups; ++i)
            if (!Stopped())
                PrepareGroup(*m_vecGroups[static_cast<size_t>(i)]);
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nGroups; ++i)
            if (!Stopped() && !m_vecGroups[static_cast<size_t>(i)]->m_vecRecords.empty())
                TestGroup(*m_vecGroups[static_cast<size_t>(i)]);
        if (eQuality == 1 || eQuality == 2)
            UnweightedPairPass();
        else if (eQuality == 3)
            WeightedPairPass();
        if (m_model.m_fClusterPlaneScale > 0.0f)
            ClusterPass(m_model.m_fClusterPlaneScale);
        m_vecBranchRecords.clear();
        m_vecBranchRecords.shrink_to_fit();
    }
    Apply();
}

void CCollisionPassRun::Gather()
{
    for (CGenerator* pGenerator : m_model.m_vecComputeOrder)
    {
        CNode* pTemplate = pGenerator != nullptr ? pGenerator->m_pTemplateNode : nullptr;
        if (pTemplate != nullptr && !pGenerator->IsHiddenOrConcealed())
        {
            const bool bLinked = m_model.IsLinkTarget(pGenerator);
            if (pTemplate->IsBatched() && bLinked)
            {
                if (pGenerator->m_pBatchedTemplate != nullptr)
                    pGenerator->m_pBatchedTemplate->RestoreCollisionPositions(m_model.m_mapCollision, true);
            }
            else if (pTemplate->TakesPartInCollision())
            {
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr)
                        pNode->RestoreCollisionPositions(m_model.m_mapCollision, true);
            }
        }
        if (Poll())
            return;
    }
}

void CCollisionPassRun::CollectAndShadePrune()
{
    m_vecGroups.reserve(m_model.m_mapCollision.size());
    for (auto& [vecKey, group] : m_model.m_mapCollision)
    {
        if (Stopped())
            return;
        m_vecGroups.push_back(&group);
        if (m_model.m_bShadePruning)
        {
            ShadePrune(group.m_vecRecords);
            ShadePrune(group.m_vecShadeRecords);
        }
    }
}

void CCollisionPassRun::ShadePrune(std::vector<SCollisionRecord>& vecRecords)
{
    for (SCollisionRecord& sRecord : vecRecords)
    {
        // Positive thresholds prune the interior (where visibility is low), negative ones the exterior.
        const float fThreshold = sRecord.m_fShadeThreshold;
        const float fVisibility = m_model.SampleVisibility(CollisionRecordCentre(sRecord));
        if (fThreshold > (fThreshold < 0.0f ? -fVisibility : fVisibility))
            sRecord.m_bCulled = true;
    }
}

void CCollisionPassRun::PrepareGroup(SCollisionGroup& group)
{
    for (const SCollisionRecord& sRecord : group.m_vecRecords)
    {
        if (!CollisionBoxIsValid(sRecord.m_vecBoxMin, sRecord.m_vecBoxMax))
            continue;
        const float afMin[3] = {sRecord.m_vecBoxMin.x, sRecord.m_vecBoxMin.y, sRecord.m_vecBoxMin.z};
        const float afMax[3] = {sRecord.m_vecBoxMax.x, sRecord.m_vecBoxMax.y, sRecord.m_vecBoxMax.z};
        for (int a = 0; a < 3; ++a)
        {
            group.m_afBox[a] = std::min(group.m_afBox[a], afMin[a]);
            group.m_afBox[a + 3] = std::max(group.m_afBox[a + 3], afMax[a]);
        }
    }
    std::stable_sort(group.m_vecRecords.begin(), group.m_vecRecords.end(),
                     [](const SCollisionRecord& a, const SCollisionRecord& b) {
                         if (a.m_fWeight != b.m_fWeight)
                             return a.m_fWeight > b.m_fWeight;
                         return CollisionSortHeight(a) > CollisionSortHeight(b);
                     });
    if (m_model.m_eCollisionQuality >= 2)
    {
        const OxaVec3 vecMin(group.m_afBox[0], group.m_afBox[1], group.m_afBox[2]);
        const OxaVec3 vecMax(group.m_afBox[3], group.m_afBox[4], group.m_afBox[5]);
        for (const SBranchCollisionRecord& sBranch : m_vecBranchRecords)
        {
            if (!CollisionBoxesMeet(sBranch.m_vecBoxMin, sBranch.m_vecBoxMax, vecMin, vecMax))
                continue;
            if (group.m_vecBranchRecords.capacity() == 0)
                group.m_vecBranchRecords.reserve(128);
            group.m_vecBranchRecords.push_back(sBranch);
        }
    }
    Poll();
}

void CCollisionPassRun::TestGroupAgainstBranches(const SCollisionGroup& group, SCollisionRecord& k) const
{
    for (const SBranchCollisionRecord& g : group.m_vecBranchRecords)
    {
        if ((k.m_bIgnoreParent && k.m_pOwner != nullptr && g.m_pNode == k.m_pOwner) ||
            !CollisionBoxesMeet(k.m_vecBoxMin, k.m_vecBoxMax, g.m_vecBoxMin, g.m_vecBoxMax))
            continue;
        const uint32_t uiCount = g.m_uiEndIndex > g.m_uiFirstIndex ? g.m_uiEndIndex - g.m_uiFirstIndex : 0;
        if (TestMeshContact(k.m_pVertices, k.m_pIndices, k.m_uiFirstIndex, k.m_uiIndexCount, g.m_pVertices,
                            g.m_pIndices, k.m_fPivotDistance, k.m_fSphereScale, g.m_uiFirstIndex, uiCount, true,
                            k.m_bSphereTest, false, false, false, k.m_bQuads, g.m_bQuads))
        {
            k.m_bCulled = true;
            return;
        }
    }
}

void CCollisionPassRun::TestGroup(SCollisionGroup& group)
{
    std::vector<SCollisionRecord>& vecRecords = group.m_vecRecords;
    for (size_t nK = 0; nK < vecRecords.size(); ++nK)
    {
        SCollisionRecord& k = vecRecords[nK];
        if (m_model.m_eCollisionQuality >= 2 && !k.m_bNoAnchor && !k.m_bKnockOutOnly && !k.m_bCulled)
            TestGroupAgainstBranches(group, k);
        for (size_t nJ = 0; nJ < vecRecords.size() && !k.m_bCulled && !Stopped(); ++nJ)
        {
            SCollisionRecord& j = vecRecords[nJ];
            if (nJ == nK || j.m_bCulled || CollisionPairNeverTested(k, j) ||
                (k.m_bIgnoreSiblings && k.m_pOwner != nullptr && k.m_pOwner == j.m_pOwner) ||
                !CollisionRecordsMeet(k, j))
                continue;
            if (CollisionRecordsTouch(k, j, m_model.m_bSphericalTests))
                CollisionWeightedLoser(k, j).m_bCulled = true;
        }
        if (Poll())
            return;
    }
}

template <class TFunction> void CCollisionPassRun::ForEachCrossGroupRecord(TFunction fn)
{
    for (SCollisionGroup* pA : m_vecGroups)
        for (SCollisionGroup* pB : m_vecGroups)
        {
            if (pA == pB || !CollisionGroupsMeet(*pA, *pB))
                continue;
            for (SCollisionRecord& k : pA->m_vecRecords)
                if (!k.m_bCulled && !k.m_bCollided && fn(k, pB->m_vecRecords))
                    return;
        }
}

void CCollisionPassRun::UnweightedPairPass()
{
    ForEachCrossGroupRecord([this](SCollisionRecord& k, std::vector<SCollisionRecord>& vecOthers) {
        for (SCollisionRecord& j : vecOthers)
        {
            if (j.m_bCulled || j.m_bCollided || CollisionPairNeverTested(k, j) || !CollisionRecordsMeet(k, j) ||
                !CollisionRecordsTouch(k, j, m_model.m_bSphericalTests))
                continue;
            if (!j.m_bKnockOutOnly)
                j.m_bCollided = true;
            if (!k.m_bKnockOutOnly)
            {
                k.m_bCollided = true;
                break;
            }
        }
        return Poll();
    });
}

void CCollisionPassRun::WeightedPairPass()
{
    ForEachCrossGroupRecord([this](SCollisionRecord& k, std::vector<SCollisionRecord>& vecOthers) {
        for (auto it = vecOthers.begin(); it != vecOthers.end() && !k.m_bCollided; ++it)
        {
            SCollisionRecord& j = *it;
            if (j.m_bCulled || j.m_bCollided)
                continue;
            if (!CollisionPairNeverTested(k, j) && CollisionRecordsMeet(k, j) &&
                CollisionRecordsTouch(k, j, m_model.m_bSphericalTests))
                CollisionWeightedLoser(k, j).m_bCollided = true;
            if (Poll())
                return true;
        }
        return false;
    });
}

void CCollisionPassRun::ClusterPass(float fScale)
{
    // In the x-y plane: a record's circle reaches from its box centre to its box's maximum corner.
    const auto radius = [](const SCollisionRecord& r, const OxaVec3& vecCentre) {
        return std::hypot(r.m_vecBoxMax.x - vecCentre.x, r.m_vecBoxMax.y - vecCentre.y);
    };
    for (SCollisionGroup* pA : m_vecGroups)
        for (SCollisionGroup* pB : m_vecGroups)
            for (SCollisionRecord& k : pA->m_vecRecords)
            {
                if (k.m_bCulled || k.m_bCollided)
                    continue;
                const OxaVec3 vecCentreK = CollisionRecordCentre(k);
                const float fRadiusK = radius(k, vecCentreK);
                for (auto it = pB->m_vecRecords.begin(); it != pB->m_vecRecords.end() && !k.m_bCollided; ++it)
                {
                    SCollisionRecord& j = *it;
                    if (&j == &k || j.m_bCulled || j.m_bCollided)
                        continue;
                    if (!CollisionPairNeverTested(k, j))
                    {
                        const OxaVec3 vecCentreJ = CollisionRecordCentre(j);
                        const float fDistance = std::hypot(vecCentreK.x - vecCentreJ.x, vecCentreK.y - vecCentreJ.y);
                        if (radius(j, vecCentreJ) * fScale + fRadiusK > fDistance)
                        {
                            SCollisionRecord* pLoser = &CollisionWeightedLoser(k, j);
                            if (k.m_bKnockOutOnly == j.m_bKnockOutOnly && k.m_fWeight == j.m_fWeight)
                                pLoser = vecCentreJ.z < vecCentreK.z ? &j : &k;
                            pLoser->m_bCollided = true;
                        }
                    }
                    if (Poll())
                        return;
                }
            }
}

void CCollisionPassRun::Apply()
{
    for (SCollisionGroup* pGroup : m_vecGroups)
        for (const std::vector<SCollisionRecord>* pList : {&pGroup->m_vecRecords, &pGroup->m_vecShadeRecords})
            for (const SCollisionRecord& sRecord : *pList)
            {
                if (Stopped())
                    return;
                if (sRecord.m_bCulled || sRecord.m_bCollided)
                    ApplyRecord(sRecord);
                Poll();
            }
}

void CCollisionPassRun::ApplyRecord(const SCollisionRecord& sRecord)
{
    if (sRecord.m_pNode != nullptr)
    {
        sRecord.m_pNode->MarkCollided();
        sRecord.m_pNode->CollisionUpdate();
    }
    else
        CollapseCollisionRecordVertices(sRecord);
    const int32_t nPolygons = static_cast<int32_t>(sRecord.m_uiIndexCount / (sRecord.m_bQuads ? 4u : 3u));
    if (sRecord.m_bNoAnchor)
    {
        // A frond's owner is the branch it grows on: only take-parent collapses it (with its other children).
        m_model.m_nCulledNoAnchorPolygons += nPolygons;
        if (sRecord.m_bTakeParent && sRecord.m_pOwner != nullptr)
            sRecord.m_pOwner->CollisionUpdate();
    }
    else
    {
        m_model.m_nCulledPolygons += nPolygons;
        if (sRecord.m_bTakeParent && sRecord.m_pOwner != nullptr)
            sRecord.m_pOwner->CollisionUpdate();
    }
}
} // namespace

void CTreeModel::NewCollision()
{
    CCollisionPassRun run(*this);
    run.Run();
}

void CTreeModel::FinishCollision()
{
    m_bCollisionPending = false;
    // The lightmap layout and, with growth, the grown tree are derived from the collapsed geometry.
    m_bLightmapPackPending = true;
    if (m_sTimelineData.m_bGrowth)
        m_bRecomputePending = true;
    m_nPublishedCulledPolygons = m_nCulledPolygons;
    m_nPublishedCulledNoAnchorPolygons = m_nCulledNoAnchorPolygons;
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator != nullptr)
            pGenerator->MarkNodeGeometryAsUnreported();
    m_bResetBuffers = true;
    m_bBuffersDirty = true;
    m_bLodDirty = true;
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}
