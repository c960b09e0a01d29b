// Collision objects generated from a tree: capsules breadth first from the trunk and spheres merged from the
// leaves, mesh forces and zones.
#include "tree_window/CollisionGeneration.h"

#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/LeafMeshNode/LeafMeshNode.h"
#include "nodes/LeafNode/LeafNode.h"
#include "nodes/SpineNode/SpineNode.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/ZoneNode/ZoneNode.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <string>
#include <deque>
#include <limits>

namespace
{
constexpr int c_nForceTypeGeometry = 6;

// The value the merge minimises: squared centre distance minus the sum of the radii.
float MergeCost(const SSphereCandidate& a, const SSphereCandidate& b)
{
    const OxaVec3 vecDelta = a.m_vecCentre - b.m_vecCentre;
    // Centres 3 apart with radii 1 and 2 cost 9 - 3 = 6. Overlapping spheres can cost less than
    // zero, so zero is no lower bound.
    return vecDelta.x * vecDelta.x + vecDelta.y * vecDelta.y + vecDelta.z * vecDelta.z - (a.m_fRadius + b.m_fRadius);
}

// Spine nodes offer no box sphere of their own yet.
bool IsSphereCandidate(const CNode& /*node*/)
{
    return false;
}

// The sphere of a node's local box; false for an invalid box.
bool GetBoxSphere(const OxaDisplayObject& object, SSphereCandidate& candidate)
{
    const OxaBox& box = object.GetBoundingBox();
    // The candidate is left untouched when the box is invalid.
    if (!box.IsValid())
        return false;
    candidate.m_vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    // Half the diagonal, so the sphere reaches the box's corners: a box of 2 x 2 x 1 has the
    // diagonal 3 and the radius 1.5.
    candidate.m_fRadius = (box.m_vecMax - box.m_vecMin).Length() * 0.5f;
    return true;
}

// "<generator name> Capsule <k>".
std::string CapsuleName(const std::string& strGenerator, int nIndex)
{
    return strGenerator + " Capsule " + std::to_string(nIndex);
}

// Spends the capsule budget level by level from the root, so nodes near the trunk are served
// before deeper ones. The budget is tested only after a capsule is made, so the caller must ask
// for at least one.
void MakeCapsules(CTreeModel& model, const SCollisionGenerationSettings& settings, OxaDisplaySystem& displaySystem)
{
    int nRemaining = settings.m_nBranchCapsules;
    int k = 1;
    std::vector<CNode*> vecLevel;
    if (model.m_pRootNode != nullptr)
        vecLevel.push_back(model.m_pRootNode);
    while (!vecLevel.empty())
    {
        for (CNode* pNode : vecLevel)
        {
            // Other node types get no capsule, but their children still join the next level
            // because the gathering loop below runs over the whole level.
            if (dynamic_cast<CSpineNode*>(pNode) == nullptr && dynamic_cast<CBranchNode*>(pNode) == nullptr)
                continue;
            OxaVec3 vecStart;
            OxaVec3 vecEnd;
            float fRadius = 0.0f;
            bool bKeep = false;
            // A node that yields no capsule uses up neither budget nor a number.
            if (!pNode->GetCollisionCapsule(settings.m_fEncompassPercentage, vecStart, fRadius, bKeep, vecEnd))
                continue;
            CCollisionObject* pObject = CreateCollisionObject(&model);
            pObject->SetPrimitive(true, fRadius, vecStart, vecEnd);
            const CGenerator* pGenerator = pNode->GetGenerator();
            // k counts through the whole tree and not per generator, so the numbers under one
            // generator name may have gaps.
            pObject->SetName(CapsuleName(pGenerator != nullptr ? pGenerator->GetName() : std::string(), k));
            displaySystem.AddDisplayObject(pObject);
            g_pSysApp->SaveUndoState(pObject, "generate collision objects", true);
            ++k;
            if (--nRemaining <= 0)
                return;
        }
        std::vector<CNode*> vecNext;
        // The children of all parents are pooled before sorting, so priority decides across the
        // whole level and not within one branch. The sort is stable, so equal priorities keep the
        // order of their parents.
        for (CNode* pNode : vecLevel)
            for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
                if (CNode* pChild = pNode->GetChildNode(i))
                    vecNext.push_back(pChild);
        std::stable_sort(vecNext.begin(), vecNext.end(), [](const CNode* pA, const CNode* pB) {
            return pA->GetCollisionPriority() > pB->GetCollisionPriority();
        });
        vecLevel.swap(vecNext);
    }
}
} // namespace

// Thins the list before the merge, whose first partner search compares every pair. It keeps half
// of fPercentage of the candidates, rounded, but no fewer than nSpheres and no more than there
// are: 200 candidates at 0.8 leave 80, or 100 if 100 spheres are wanted.
void ReduceSphereCandidates(std::vector<SSphereCandidate>& vecCandidates, int nSpheres, float fPercentage)
{
    const int n = static_cast<int>(vecCandidates.size());
    int nKeep = static_cast<int>(static_cast<float>(n) * fPercentage * 0.5f + 0.5f);
    nKeep = std::min(std::max(nKeep, nSpheres), n);
    // Nothing to drop, so the candidates also keep their original order; only a real reduction
    // sorts them.
    if (nKeep == n)
        return;
    // Largest first, so that the cut takes the smallest spheres.
    std::stable_sort(vecCandidates.begin(), vecCandidates.end(),
                     [](const SSphereCandidate& a, const SSphereCandidate& b) { return a.m_fRadius > b.m_fRadius; });
    vecCandidates.resize(static_cast<size_t>(std::max(nKeep, 0)));
}

// Repeatedly replaces the cheapest pair by one sphere until nSpheres are left. Each candidate
// remembers its best later partner, so a round rescans only the candidates whose partner was
// touched. The two arrays must stay parallel to the candidates, and each entry must again name the
// first cheapest later partner when a round ends.
void MergeSphereCandidates(std::vector<SSphereCandidate>& vecCandidates, int nSpheres)
{
    const size_t nTarget = static_cast<size_t>(std::max(nSpheres, 0));
    if (vecCandidates.size() <= nTarget)
        return;
    std::vector<SSphereCandidate>& c = vecCandidates;
    // For each i, the first j > i with the smallest cost, and that cost (none for the last candidate).
    std::vector<size_t> vecPartner(c.size());
    std::vector<float> vecCost(c.size());
    const auto findPartner = [&](size_t i) {
        // The list size serves as the mark for no partner, with an infinite cost.
        vecPartner[i] = c.size();
        vecCost[i] = std::numeric_limits<float>::infinity();
        for (size_t j = i + 1; j < c.size(); ++j)
        {
            const float fCost = MergeCost(c[i], c[j]);
            // The first later candidate is taken whatever its cost, so only the last candidate can
            // end up without a partner.
            if (vecPartner[i] == c.size() || fCost < vecCost[i])
            {
                vecPartner[i] = j;
                vecCost[i] = fCost;
            }
        }
    };
    for (size_t i = 0; i < c.size(); ++i)
        findPartner(i);

    // The second test matters for a target of zero: the merge then stops at a single sphere, which
    // has no partner left.
    while (c.size() > nTarget && c.size() >= 2)
    {
        // The scan in i, then j order keeps the first pair of the smallest cost; so does the first i here.
        size_t i = c.size();
        // The last candidate is left out because it has no partner. The chosen i therefore has a
        // real one, and j is greater than i.
        for (size_t k = 0; k + 1 < c.size(); ++k)
            if (i == c.size() || vecCost[k] < vecCost[i])
                i = k;
        const size_t j = vecPartner[i];

        const OxaVec3 vecDelta = c[j].m_vecCentre - c[i].m_vecCentre;
        const float d = vecDelta.Length();
        // Coinciding centres have no direction; the zero vector avoids a division by zero and
        // leaves the centre where it is.
        const OxaVec3 u = d > 0.0f ? vecDelta / d : OxaVec3(0.0f, 0.0f, 0.0f);
        SSphereCandidate merged;
        // For spheres of which neither holds the other this is the smallest one around both. Radii
        // 1 and 2 with centres at 0 and 5 on a line give the radius (1 + 2 + 5) / 2 = 4 and the
        // centre (0 + 5 + 1) / 2 = 3, which spans -1 to 7.
        merged.m_fRadius = (c[i].m_fRadius + c[j].m_fRadius + d) * 0.5f;
        merged.m_vecCentre = (c[i].m_vecCentre + c[j].m_vecCentre + u * (c[j].m_fRadius - c[i].m_fRadius)) * 0.5f;
        c[i] = merged;
        // Since j is greater than i, the merged sphere keeps its index. All three arrays lose the
        // same position.
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(j));
        vecPartner.erase(vecPartner.begin() + static_cast<std::ptrdiff_t>(j));
        vecCost.erase(vecCost.begin() + static_cast<std::ptrdiff_t>(j));

        for (size_t k = 0; k < c.size(); ++k)
        {
            if (k == i)
                continue;
            size_t& nPartner = vecPartner[k];
            // Stored partners still use the numbering from before the erase, so this comparison
            // must come before the shift below.
            if (nPartner == j || nPartner == i)
            {
                // Its partner went away or changed: look again.
                findPartner(k);
                continue;
            }
            // Closes the gap left by j: with j = 4, partner 7 becomes 6. The last candidate's mark
            // for no partner moves down to the new size in the same way.
            if (nPartner > j)
                --nPartner;
            // Only earlier candidates can have i as a partner, since partners lie later in the
            // list.
            if (k < i)
            {
                // The changed candidate may now be nearer than the kept partner.
                const float fCost = MergeCost(c[k], c[i]);
                // On equal cost the lower index wins, as it would in a full scan.
                if (fCost < vecCost[k] || (fCost == vecCost[k] && i < nPartner))
                {
                    nPartner = i;
                    vecCost[k] = fCost;
                }
            }
        }
        // The merged sphere has a new centre and radius, so its own partner is searched afresh.
        findPartner(i);
    }
}

// Gathers leaf and zone spheres in breadth-first order and then appends those of the forces. The
// order matters later, because ties in the reduction and the merge go to the earlier candidate.
std::vector<SSphereCandidate> CollectSphereCandidates(CTreeModel& model, const SCollisionGenerationSettings& settings)
{
    std::vector<SSphereCandidate> vecCandidates;
    if ((settings.m_bSphereLeaves || settings.m_bSphereZones) && model.m_pRootNode != nullptr)
    {
        std::deque<CNode*> queue{model.m_pRootNode};
        while (!queue.empty())
        {
            CNode* pNode = queue.front();
            queue.pop_front();
            // Children are queued before the visibility test, so a node that is skipped does not
            // cut off the walk below it.
            for (size_t i = 0; i < pNode->GetChildObjectCount(); ++i)
                if (CNode* pChild = pNode->GetChildNode(i))
                    queue.push_back(pChild);
            if (!pNode->IsShownWithAncestors(false))
                continue;
            SSphereCandidate candidate;
            const bool bLeaf = dynamic_cast<CLeafNode*>(pNode) != nullptr || dynamic_cast<CLeafMeshNode*>(pNode) != nullptr;
            const bool bSpine = dynamic_cast<CSpineNode*>(pNode) != nullptr;
            if (settings.m_bSphereLeaves && bLeaf)
            {
                // The centre comes back through the last argument. The size is enlarged by half,
                // so 2 becomes 3, and a leaf without a positive size is dropped.
                candidate.m_fRadius = pNode->GetLeafSize(false, false, candidate.m_vecCentre) * 1.5f;
                if (candidate.m_fRadius > 0.0f)
                    vecCandidates.push_back(candidate);
            }
            else if (settings.m_bSphereLeaves && bSpine)
            {
                if (IsSphereCandidate(*pNode) && GetBoxSphere(*pNode, candidate))
                    vecCandidates.push_back(candidate);
            }
            else if (settings.m_bSphereZones && dynamic_cast<CZoneNode*>(pNode) != nullptr)
            {
                if (GetBoxSphere(*pNode, candidate))
                    vecCandidates.push_back(candidate);
            }
        }
    }
    if (settings.m_bSphereForces)
        for (CForceObject* pForce : model.m_vecForces)
        {
            // Only geometry forces that are included in the model count; a force lacking either
            // property is passed over.
            if (pForce->m_pType == nullptr || pForce->m_pType->GetClampedInt() != c_nForceTypeGeometry ||
                pForce->m_pIncludeInModel == nullptr || !pForce->m_pIncludeInModel->GetClampedBool())
                continue;
            OxaBox box = pForce->GetBoundingBox();
            SSphereCandidate candidate;
            if (box.IsValid())
            {
                OxaMatrix4 matForce;
                // The matrix is applied to the box first, so that the centre and radius describe
                // the force where it stands.
                if (pForce->GetMatrix(matForce) != nullptr)
                    box.TransformByMatrix4(matForce);
                candidate.m_vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
                candidate.m_fRadius = (box.m_vecMax - box.m_vecMin).Length() * 0.5f;
            }
            vecCandidates.push_back(candidate);
        }
    return vecCandidates;
}

// Clears, then makes capsules, then spheres. Clearing must come first, or it would delete the
// objects just generated.
void GenerateCollisionObjects(CTreeModel& model, const SCollisionGenerationSettings& settings,
                              OxaDisplaySystem& displaySystem)
{
    if (settings.m_bClearExisting)
    {
        for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        {
            // The undo state is taken while the object still exists, and the display system lets
            // go of it before it is deleted.
            g_pSysApp->SaveUndoState(pObject, "generate collision primitives", false);
            // Forgotten as well, so that the view keeps no record of the deleted object to look at later.
            displaySystem.ForgetObject(pObject);
            displaySystem.RemoveDisplayObject(pObject);
            pObject->Release();
            delete pObject;
        }
        // The loop leaves deleted pointers in the list, so it is emptied before anything new is
        // created.
        model.m_vecCollisionObjects.clear();
    }
    if (settings.m_bCapsules && settings.m_nBranchCapsules > 0)
        MakeCapsules(model, settings, displaySystem);
    if (settings.m_bSpheres && settings.m_nLeafSpheres > 0 &&
        (settings.m_bSphereLeaves || settings.m_bSphereForces || settings.m_bSphereZones))
    {
        std::vector<SSphereCandidate> vecCandidates = CollectSphereCandidates(model, settings);
        // The reduction has to run before the merge: it picks by the radii of single candidates,
        // and the merge then brings the rest down to the wanted number.
        ReduceSphereCandidates(vecCandidates, settings.m_nLeafSpheres, settings.m_fLeafEncompassPercentage);
        MergeSphereCandidates(vecCandidates, settings.m_nLeafSpheres);
        int k = 1;
        for (const SSphereCandidate& candidate : vecCandidates)
        {
            CCollisionObject* pObject = CreateCollisionObject(&model);
            // The percentage also shrinks the final sphere: a merged radius of 4 at 0.8 becomes
            // 3.2. A sphere passes its centre as both end points.
            pObject->SetPrimitive(false, candidate.m_fRadius * settings.m_fLeafEncompassPercentage,
                                  candidate.m_vecCentre, candidate.m_vecCentre);
            pObject->SetName("Leaf Sphere " + std::to_string(k));
            displaySystem.AddDisplayObject(pObject);
            g_pSysApp->SaveUndoState(pObject, "generate collision objects", true);
            ++k;
        }
    }
}
