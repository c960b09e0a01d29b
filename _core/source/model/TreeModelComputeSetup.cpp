// The set-up of one recomputation of the model: the generators' states, the forces, pending control-point
// inserts, interaction degradation, the start of the pass scheduler and the subdivision step.
#include "forces/ForceObject.h"
#include "generators/GenerationAlgorithm.h"
#include "generators/Generator.h"
#include "model/CollisionThread.h"
#include "model/GrowthFrame.h"
#include "model/TreeModel.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

// The counter is shared by all callers and atomic, so two threads creating generators at once
// still get different serials. The first call returns 0, since fetch_add gives the value before
// the addition.
uint64_t CGenerator::TakeCreationSerial()
{
    static std::atomic<uint64_t> s_uiNextSerial{0};
    return s_uiNextSerial.fetch_add(1);
}

// Orders by creation, not by address, so a set using it is walked in the same order from run to
// run. Both pointers are dereferenced and must not be null.
bool CTreeModel::SGeneratorCreationLess::operator()(const CGenerator* pLeft, const CGenerator* pRight) const
{
    return pLeft->m_uiCreationSerial < pRight->m_uiCreationSerial;
}

namespace
{
// A Geometry force whose geometry is the generators it names.
bool ComputeSetupIsSelectionForce(CForceObject* pForce)
{
    return pForce != nullptr && pForce->GetKind() == CForceObject::eForceGeometry &&
           pForce->m_nSource == CForceObject::eMeshSourceGenerators;
}

// The generators a force's stored GUIDs name; GUIDs of generators that no longer exist leave the force.
std::vector<CGenerator*> ComputeSetupResolveForceGenerators(CTreeModel& model, CForceObject& force)
{
    std::vector<SGuid> vecGuids(force.m_setSourceGeneratorGuids.begin(), force.m_setSourceGeneratorGuids.end());
    std::vector<CGenerator*> vecGenerators;
    ResolveGeneratorGuids(model, vecGuids, vecGenerators);
    // ResolveGeneratorGuids edits the list in place, so a changed size is the sign that GUIDs were
    // dropped; the force's set is rebuilt only then.
    if (vecGuids.size() != force.m_setSourceGeneratorGuids.size())
        force.m_setSourceGeneratorGuids = std::set<SGuid, SGuidByteLess>(vecGuids.begin(), vecGuids.end());
    return vecGenerators;
}

// Scales a vector to length 1: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A zero vector
// comes back unchanged, which avoids a division by zero.
OxaVec3 ComputeSetupUnitOrAsIs(const OxaVec3& vec)
{
    const float fLength = std::sqrt(vec.x * vec.x + vec.y * vec.y + vec.z * vec.z);
    return fLength > 0.0f ? OxaVec3(vec.x / fLength, vec.y / fLength, vec.z / fLength) : vec;
}

// The position of entry i of a hand-drawn spine: its base point plus its offset (none until dragged).
OxaVec3 ComputeSetupSpinePosition(const SHandDrawnData& sSpine, size_t i)
{
    OxaVec3 vec = sSpine.TransformedControlPoints[i];
    // The offset array may be shorter than the point array; an entry beyond its end counts as not
    // dragged.
    if (i < sSpine.ControlPointOffsets.size())
        vec = vec + sSpine.ControlPointOffsets[i];
    return vec;
}

// Inserts three zero entries at nAt into every array of the spine that runs parallel to its points.
void ComputeSetupInsertSpineEntries(SHandDrawnData& sSpine, size_t nAt)
{
    // The count is taken before anything is inserted, because it tells which arrays really run
    // parallel. An offset or style array of another size is left alone: nAt might lie beyond its
    // end.
    const size_t nCount = sSpine.TransformedControlPoints.size();
    const OxaVec3 vecZero(0.0f, 0.0f, 0.0f);
    if (sSpine.ControlPointOffsets.size() == nCount)
        sSpine.ControlPointOffsets.insert(sSpine.ControlPointOffsets.begin() + static_cast<std::ptrdiff_t>(nAt), 3,
                                          vecZero);
    if (sSpine.ControlPointStyles.size() == nCount)
        sSpine.ControlPointStyles.insert(sSpine.ControlPointStyles.begin() + static_cast<std::ptrdiff_t>(nAt), 3, 0);
    sSpine.TransformedControlPoints.insert(sSpine.TransformedControlPoints.begin() + static_cast<std::ptrdiff_t>(nAt),
                                           3, vecZero);
}

// A new control point after control point nAfter: three entries inside the following segment, or three
// beyond the last point continuing the last segment. False when the spine is too short for either.
bool ComputeSetupInsertControlPoint(SHandDrawnData& sSpine, int32_t nAfter)
{
    const int32_t nCount = static_cast<int32_t>(sSpine.TransformedControlPoints.size());
    const size_t q = static_cast<size_t>(nAfter);
    // There is a following segment. For seven entries and nAfter 3, the segment runs from entry 4
    // to entry 5; the new entries become 5, 6 and 7, and the old entry 5 moves to 8. If entry 4
    // lies at x = 0 and the old entry 5 at x = 10, the new ones lie at 2, 5 and 8.
    if (nAfter + 2 < nCount)
    {
        const OxaVec3 a = ComputeSetupSpinePosition(sSpine, q + 1);
        const OxaVec3 d = ComputeSetupSpinePosition(sSpine, q + 2) - a;
        // Both ends are read before this call, which shifts the entries from q + 2 on. The new
        // entries get zero offsets, so the positions written below, worked out with the offsets of
        // the old points, can be stored as plain base points.
        ComputeSetupInsertSpineEntries(sSpine, q + 2);
        sSpine.TransformedControlPoints[q + 2] = a + d * 0.2f;
        sSpine.TransformedControlPoints[q + 3] = a + d * 0.5f;
        sSpine.TransformedControlPoints[q + 4] = a + d * 0.8f;
        return true;
    }
    // The last segment runs from entry Q - 3 to Q: it must exist.
    if (nCount < 4 || nAfter < 3)
        return false;
    // Continues the last segment beyond the last point. With four entries and nAfter 3, entry 0 at
    // x = 0 and entry 3 at x = 10 give d = 10, and the new entries 4, 5 and 6 lie at 14, 20 and
    // 26.
    const OxaVec3 p = ComputeSetupSpinePosition(sSpine, q);
    const OxaVec3 d = p - ComputeSetupSpinePosition(sSpine, q - 3);
    ComputeSetupInsertSpineEntries(sSpine, static_cast<size_t>(nCount));
    sSpine.TransformedControlPoints[q + 1] = p + d * 0.4f;
    sSpine.TransformedControlPoints[q + 2] = p + d * 1.0f;
    sSpine.TransformedControlPoints[q + 3] = p + d * 1.6f;
    return true;
}

void ComputeSetupFindForces(CTreeModel* pModel, OxaProperty* pNames, std::vector<CForceObject*>& vecForces,
                            const CForceObject* pSelf)
{
    // Emptied even when there is no name property, so that forces found in an earlier computation
    // do not linger.
    vecForces.clear();
    if (pNames != nullptr)
        FindGeometryForcesByName(pModel, pNames->GetString(), vecForces, pSelf);
}
} // namespace

// Marks the generators this force takes, then follows the generator-built Geometry forces acting
// on those generators and marks what they take in turn. pForce is dereferenced without a test, so
// callers pass only forces that ComputeSetupIsSelectionForce accepted.
void CTreeModel::MarkForceSelectedGenerators(CForceObject* pForce, std::set<CGenerator*>& setVisited)
{
    for (CGenerator* pGenerator : ComputeSetupResolveForceGenerators(*this, *pForce))
    {
        // Stops the recursion when forces and generators refer to each other in a circle: a
        // generator already visited is neither marked nor followed again.
        if (!setVisited.insert(pGenerator).second)
            continue;
        pGenerator->m_bForceSelected = true;
        for (const SForceRecord& sRecord : pGenerator->m_vecForceRecords)
            if (ComputeSetupIsSelectionForce(sRecord.m_pForce))
                MarkForceSelectedGenerators(sRecord.m_pForce, setVisited);
    }
}

// Works in three passes over the compute order. The first resets m_bForceSelected everywhere, the
// second marks the generators that forces take, the third derives what depends on the generators
// below. Joining the first two would let a later reset wipe out a mark already made.
void CTreeModel::RefreshGeneratorStates()
{
    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        if (pGenerator->m_pActive != nullptr)
        {
            pGenerator->m_pActive->AllocateProfileSpline();
            // The activity curve is read at the model's resolution, limited to 0 to 1, and split
            // at one half: a value of 0.5 is active, 0.49 is not.
            const bool bActive = pGenerator->m_pActive->EvaluateProfile(std::clamp(m_fResolution, 0.0f, 1.0f)) >= 0.5f;
            // Only a flip of the state makes the nodes stale; an unchanged result costs no
            // recomputation.
            if (bActive != pGenerator->m_bActive)
            {
                // What the generator placed and built is stale: its nodes compute again.
                pGenerator->m_bNeedsCompute = true;
                pGenerator->m_bGeometryChanged = true;
                for (CNode* pNode : pGenerator->m_vecNodes)
                    if (pNode != nullptr)
                        pNode->InvalidateGeometry();
                pGenerator->m_bActive = bActive;
            }
        }
        std::vector<CGenerator*> vecChildren;
        GetChildGenerators(pGenerator, vecChildren);
        // all_of is true for an empty list, so a generator without children counts as having all
        // of them hidden.
        pGenerator->m_bAllChildrenHidden = std::all_of(vecChildren.begin(), vecChildren.end(),
                                                       [](CGenerator* p) { return p->IsHiddenOrConcealed(); });
        pGenerator->m_bForceSelected = false;
    }

    // The generators the selection-mode Geometry forces of shown generators take, through chains of such forces.
    std::vector<CForceObject*> vecSelectionForces;
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (!pGenerator->IsHiddenOrConcealed())
            for (const SForceRecord& sRecord : pGenerator->m_vecForceRecords)
                if (ComputeSetupIsSelectionForce(sRecord.m_pForce) &&
                    std::find(vecSelectionForces.begin(), vecSelectionForces.end(), sRecord.m_pForce) ==
                        vecSelectionForces.end())
                    vecSelectionForces.push_back(sRecord.m_pForce);
    for (CForceObject* pForce : vecSelectionForces)
    {
        // A new set for each force: what one chain visited does not cut short the walk of the
        // next.
        std::set<CGenerator*> setVisited;
        MarkForceSelectedGenerators(pForce, setVisited);
    }

    for (CGenerator* pGenerator : m_vecComputeOrder)
    {
        pGenerator->m_nLevelsBelow = pGenerator->CountSubDLevels(true, false) - 1;
        std::vector<CGenerator*> vecBelow;
        GetDescendantGenerators(pGenerator, vecBelow);
        // A hidden generator with a shown descendant is not skipped, since that descendant still
        // grows on its nodes. A hidden one without descendants is skipped, because all_of holds
        // for an empty list. ComputeNodes and ComputeSubD both rely on this flag.
        pGenerator->m_bSkipped =
            pGenerator->IsHiddenOrConcealed() &&
            std::all_of(vecBelow.begin(), vecBelow.end(), [](CGenerator* p) { return p->IsHiddenOrConcealed(); });
        std::vector<CGenerator*> vecChildren;
        GetChildGenerators(pGenerator, vecChildren);
        pGenerator->m_bHasTreeStructuredChild = std::any_of(vecChildren.begin(), vecChildren.end(), [](CGenerator* p) {
            return p->GetCurrentMode() != nullptr && p->GetCurrentMode()->IsTreeStructured();
        });
    }
}

// Refreshes what the forces derive from their matrix, names and stored GUIDs. It has to run before
// PrepareGeneratorsForCompute, which reads the source generators and behaviors collected here.
void CTreeModel::RefreshForces()
{
    bool bAnySelectionForce = false;
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr)
            continue;
        OxaMatrix4 mat;
        pForce->GetMatrix(mat);
        // The position comes from the last four matrix entries, direction and axis from the
        // negated third and first groups. An identity matrix gives position (0, 0, 0), direction
        // (0, 0, -1) and axis (-1, 0, 0); scaling in the matrix drops out through the unit length.
        pForce->m_vecPosition = OxaVec3(mat[12], mat[13], mat[14]);
        pForce->m_vecDirection = ComputeSetupUnitOrAsIs(OxaVec3(-mat[8], -mat[9], -mat[10]));
        pForce->m_vecAxis = ComputeSetupUnitOrAsIs(OxaVec3(-mat[0], -mat[1], -mat[2]));

        ComputeSetupFindForces(this, pForce->m_pIncludeContainers, pForce->m_vecIncludeContainers, pForce);
        ComputeSetupFindForces(this, pForce->m_pExcludeContainers, pForce->m_vecExcludeContainers, pForce);
        pForce->m_bHasIncludeContainers = !pForce->m_vecIncludeContainers.empty();
        pForce->m_bHasExcludeContainers = !pForce->m_vecExcludeContainers.empty();

        if (pForce->GetKind() != CForceObject::eForceGeometry)
            continue;
        if (pForce->m_bMeshBindingDirty)
        {
            pForce->BindMeshAsset();
            pForce->BuildRayTracingScene();
        }
        pForce->ReleaseGeneratorGeometries();
        // The set is refilled from the stored GUIDs in each computation, so it holds no pointer to
        // a generator deleted since the last one.
        pForce->m_setSourceGenerators.clear();
        if (pForce->m_nSource == CForceObject::eMeshSourceGenerators)
        {
            bAnySelectionForce = true;
            for (CGenerator* pGenerator : ComputeSetupResolveForceGenerators(*this, *pForce))
                pForce->m_setSourceGenerators.insert(pGenerator);
            // True at once only for a force without sources. Otherwise it stays false until
            // RegisterForceGeometry has delivered the last of them.
            pForce->m_bAllSourcesPresent = pForce->m_setSourceGenerators.empty();
            if (OxaProperty* pRow = pForce->m_pSelectGenerators)
            {
                char szName[64];
                std::snprintf(szName, sizeof(szName), "Geometry:Select generators (%d)",
                              static_cast<int>(pForce->m_setSourceGeneratorGuids.size()));
                // The property bar is refreshed only when the count in the label differs, not in
                // each computation.
                if (pRow->GetDisplayName() != szName)
                {
                    pRow->SetDisplayName(szName);
                    g_pSysApp->RefreshPropertyBar(false, false);
                }
            }
        }
        pForce->GetBehaviors(pForce->m_vecBehaviors);
    }
    // The growth pass does not run on models with such forces.
    m_bGrowthDisabled = bAnySelectionForce;
}

// Applies the inserts requested since the last computation. Entries that were applied stay in the
// map on purpose: FinishCompute selects their nodes and only then clears it.
void CTreeModel::ApplyControlPointInserts()
{
    if (m_mapControlPointInserts.empty())
        return;
    g_pSysApp->RefreshPropertyBar(true, false);
    for (auto it = m_mapControlPointInserts.begin(); it != m_mapControlPointInserts.end();)
    {
        CNode* pNode = it->first;
        const int32_t nAfter = it->second;
        if (pNode == nullptr || pNode->m_pHandDrawn == nullptr)
        {
            ++it;
            continue;
        }
        // A request made before the spine changed may name a point it no longer has: it is dropped.
        if (nAfter < 0 || nAfter >= static_cast<int32_t>(pNode->m_pHandDrawn->TransformedControlPoints.size()))
        {
            // Erasing the request also keeps FinishCompute from selecting the node; erase returns
            // the next entry, so the iterator is not advanced again.
            it = m_mapControlPointInserts.erase(it);
            continue;
        }
        RemoveControlPoints(pNode, true);
        ComputeSetupInsertControlPoint(*pNode->m_pHandDrawn, nAfter);
        g_pSysApp->ActivateTreeWindow(nullptr);
        pNode->InvalidateGeometry();
        ++it;
    }
}

// Decides whether this computation may leave out detail because the user is typing or manipulating
// a node. While that lasts, m_bDegradedLastTime is remembered; the first computation afterwards
// sets m_bFullComputePending, which makes ComputeSubD place all nodes again.
void CTreeModel::ApplyInteractionDegradation()
{
    m_bDegradedNow = false;
    m_nMaxDrawLevel = INT_MAX;
    if (!m_bDegradationEnabled || g_pSysApp->IsDocumentWriteFlagSet())
        m_bFullComputePending = false;
    else if (g_pSysApp->IsTextEntryFocused() || m_pManipulatedNode != nullptr)
    {
        m_bDegradedNow = true;
        m_bFullComputePending = false;
        m_bDegradedLastTime = true;
        if (m_pEditNode != nullptr && m_pEditNode->GetGenerator() != nullptr)
            m_nMaxDrawLevel = m_pEditNode->GetGenerator()->GetLevel();
        else
        {
            // The deepest selected generator sets the limit: selected levels 1 and 3 give 3.
            // INT_MIN surviving the loop means that nothing is selected, and then no level is cut
            // off.
            int32_t nLevel = INT_MIN;
            for (CGenerator* pGenerator : m_vecGenerators)
                if (pGenerator != nullptr && pGenerator->IsSelected())
                    nLevel = std::max(nLevel, pGenerator->GetLevel());
            m_nMaxDrawLevel = nLevel == INT_MIN ? INT_MAX : nLevel;
        }
    }
    else if (m_bDegradedLastTime)
    {
        m_bFullComputePending = true;
        m_bDegradedLastTime = false;
    }
    // A manipulated node has the last word and replaces the level found from the edit node or the
    // selection.
    if (m_pManipulatedNode != nullptr && m_bDegradationEnabled && m_pManipulatedNode->GetGenerator() != nullptr)
        m_nMaxDrawLevel = m_pManipulatedNode->GetGenerator()->GetLevel();
    m_pComputeManipulatedNode = m_pManipulatedNode;
}

// Resets the generators' per-computation state and resolves their references to forces. It runs
// after RefreshForces, whose source sets and behavior lists it searches.
void CTreeModel::PrepareGeneratorsForCompute()
{
    for (CGenerator* pGenerator : m_vecGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        // The pass property starts at 1; a value below (0 right after construction) counts as 1.
        const int32_t nPass = pGenerator->m_pPass != nullptr ? pGenerator->m_pPass->GetClampedInt() : 1;
        // The scheduler counts passes from 0, the property from 1: a property value of 3 becomes
        // pass 2, and both 1 and 0 become pass 0.
        pGenerator->m_nPass = std::max(nPass, 1) - 1;
        pGenerator->m_nComputedPass = 0;
        pGenerator->m_bKeepComputedPass = false;
        pGenerator->m_nMaPass = 0;
        // The forces' generator sets are current now.
        pGenerator->m_bUsedByForce = std::any_of(m_vecForces.begin(), m_vecForces.end(), [pGenerator](CForceObject* p) {
            return ComputeSetupIsSelectionForce(p) && p->m_setSourceGenerators.count(pGenerator) != 0;
        });
        // Cleared so that RegisterForceGeometry delivers the generator once more in this
        // computation.
        pGenerator->m_bForceRegistered = false;

        if (pGenerator->m_pTemplateNode != nullptr)
        {
            std::vector<CSplineProperty*> vecCurves;
            // Curve rows keep the type of their value; IsSplineProperty is what tells them.
            for (OxaProperty* pProperty : pGenerator->GetDerivedProperties())
                if (pProperty != nullptr && pProperty->IsSplineProperty())
                    vecCurves.push_back(static_cast<CSplineProperty*>(pProperty));
            pGenerator->m_pTemplateNode->BuildLodBasis(pGenerator, vecCurves);
        }

        ComputeSetupFindForces(this, pGenerator->m_pForceMeshInclude, pGenerator->m_vecIncludeContainers, nullptr);
        ComputeSetupFindForces(this, pGenerator->m_pForceMeshExclude, pGenerator->m_vecExcludeContainers, nullptr);
        // These flags follow the text, not the forces found: a name that matches no force still
        // switches the container test on, with an empty list.
        pGenerator->m_bUseIncludeContainers =
            pGenerator->m_pForceMeshInclude != nullptr && !pGenerator->m_pForceMeshInclude->GetString().empty();
        pGenerator->m_bUseExcludeContainers =
            pGenerator->m_pForceMeshExclude != nullptr && !pGenerator->m_pForceMeshExclude->GetString().empty();

        for (SForceRecord& sRecord : pGenerator->m_vecForceRecords)
        {
            if (sRecord.m_pStrength == nullptr || sRecord.m_pForce == nullptr)
                continue;
            const int32_t nId = sRecord.m_pStrength->m_nForceBehaviorID;
            // Index 0 is the fallback. It stands when the strength names no behavior (-1) and also
            // when the ID is not among the force's behaviors, which is reported below. With hidden
            // IDs 4, 7 and 9 in the list, ID 7 gives index 1.
            sRecord.m_nBehaviorIndex = 0;
            if (nId == -1)
                continue;
            const std::vector<SForceBehavior>& vecBehaviors = sRecord.m_pForce->m_vecBehaviors;
            const auto itFound = std::find_if(vecBehaviors.begin(), vecBehaviors.end(),
                                              [nId](const SForceBehavior& s) { return s.m_nHiddenId == nId; });
            if (itFound != vecBehaviors.end())
                sRecord.m_nBehaviorIndex = static_cast<int32_t>(itFound - vecBehaviors.begin());
            else
                g_pSysApp->Print("<error>[INTERNAL] behavior ID not found. Please save your work and exit.\n");
        }
    }
}

// Prepares one recomputation and starts the walk over the generators. It returns false only when
// the progress display refuses to start; a suspended model returns true without computing.
// bInterrupted tells the caller that the walk stopped at the end of a slice and has generators
// left.
bool CTreeModel::ComputeModel(bool& bInterrupted)
{
    bInterrupted = false;
    // Start of the clock for the whole computation: the single-slice limit and the compute time
    // stored by FinishCompute are both measured from here.
    m_dComputeReferenceMs = CGenerator::GetWallClockMs();
    m_nPublishedCulledPolygons = 0;
    m_nPublishedCulledNoAnchorPolygons = 0;
    // In every mode: the tree must not change under a running collision pass.
    StopCollisionThread();
    ++m_nComputeCounter;
    if (m_bSuspendCompute)
        return true;
    m_cComputeBudget.Begin();

    m_vecComputeOrder.clear();
    CGenerator* pRootGenerator = FindRootGenerator();
    if (pRootGenerator != nullptr)
    {
        // The root goes in first and its descendants follow. Generators not reachable from the
        // root are not in this list and take no part in the walk.
        m_vecComputeOrder.push_back(pRootGenerator);
        GetDescendantGenerators(pRootGenerator, m_vecComputeOrder);
        pRootGenerator->PropagateSubDFlag(false);
    }
    RefreshGeneratorStates();
    m_bWindScalesNeeded = true;

    // Low-detail navigation lasts only while it is enabled and a mouse action is running.
    if (!(m_bLowDetailNavigationEnabled && (g_pSysApp->MouseAction(0) || g_pSysApp->MouseAction(1))))
        m_bLowDetailNavigation = false;
    if (!g_pSysApp->IsStateFlagSet() && m_sTimelineData.m_bGrowth)
        UpdateGrowthFrame(m_sTimelineData);
    // Forces come before the inserts and the generators' preparation, because the latter looks up
    // source generators and behaviors in them.
    RefreshForces();
    ApplyControlPointInserts();

    m_bBuffersDirty = true;
    m_bStatisticsDirty = true;
    if (!g_pSysApp->IsLoadingDocument())
        m_bLightmapPackPending = true;
    ApplyInteractionDegradation();
    PrepareGeneratorsForCompute();

    // A refused start leaves the generators reset and the model marked for recompute.
    if (!m_bSynchronousCompute && !g_pSysApp->BeginProgress("Compute", 0, true))
        return false;
    // The first computation, a growth timeline and switched-off background computing lift the
    // limit on a step, so a sliced computation then goes on without stopping at its budget.
    m_bUnlimitedSlice = !m_bHasFirstCompute || m_sTimelineData.m_bGrowth || !g_pSysApp->GetUseBackgroundComputing();

    m_nGeneratorsTaken = 0;
    m_nCurrentPass = 0;
    m_nGeneratorCount = static_cast<int32_t>(m_vecComputeOrder.size());
    // When a generator answers true, the pass is begun for all generators below it as well, with
    // the flag set to true.
    for (CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator->BeginComputePass(false))
        {
            std::vector<CGenerator*> vecBelow;
            GetDescendantGenerators(pGenerator, vecBelow);
            for (CGenerator* pBelow : vecBelow)
                pBelow->BeginComputePass(true);
        }

    // Only the root is entered. The other generators join as ComputeNodes finishes their parents,
    // which keeps parents ahead of children.
    m_setPendingGenerators.clear();
    if (pRootGenerator != nullptr)
        m_setPendingGenerators.insert(pRootGenerator);
    // The generators whose nodes stay as they are this pass (nothing of theirs changed) still stand in the
    // model's box; the computed ones add theirs as they go.
    OxaBox boxKept;
    for (const CGenerator* pGenerator : m_vecComputeOrder)
        if (pGenerator->m_bComputeDone)
            for (const CNode* pNode : pGenerator->m_vecVisibleNodes)
                if (pNode != nullptr && pNode->GetBoundingBox().IsValid())
                    boxKept.ExpandToInclude(pNode->GetBoundingBox());
    SetBoundingBox(boxKept);
    m_vecReadyGenerators.clear();
    m_vecPreviousBatch.clear();
    m_vecActingForces.clear();
    m_nBatchIndex = 0;
    m_nBatchSize = 0;
    // Armed by hand for the start: without it the first ScheduleNextPass would return at once and
    // the root would never become ready.
    m_bSchedulerArmed = true;
    m_bAnyChange = false;
    // Stays true until FinishNodeComputation clears it, so after ComputeNodes it shows whether the
    // walk was cut off.
    m_bDeferredRedraw = true;
    m_dComputeStartMs = CGenerator::GetWallClockMs();

    // The subdivision step comes before the walk, which then finds these nodes placed and only
    // their geometry and children marked dirty.
    ComputeSubD();

    if (m_setPendingGenerators.empty())
    {
        // Nothing to compute: the recomputation ends at once.
        bool bChanged = false;
        FinishNodeComputation(bChanged);
        return true;
    }
    bool bChanged = false;
    ComputeNodes(bChanged);
    bInterrupted = m_bDeferredRedraw;
    return true;
}

// Places and computes the nodes that take part in subdivision, level by level, and then runs the
// subdivision itself over the finished placements, the root's cage last.
void CTreeModel::ComputeSubD()
{
    // Parents before children; generators of one level in creation order, so that runs repeat.
    std::vector<CGenerator*> vecByLevel = m_vecComputeOrder;
    std::stable_sort(vecByLevel.begin(), vecByLevel.end(),
                     [](const CGenerator* a, const CGenerator* b) { return a->GetLevel() < b->GetLevel(); });

    // A hidden generator still counts when it has descendants or belongs to a collection, but a
    // skipped one does not.
    const auto isConsidered = [](CGenerator& generator) {
        return IsSubDRelevantGenerator(generator) && !generator.m_bSkipped &&
               (!generator.IsHiddenOrConcealed() || generator.m_bHasDescendants || generator.BelongsToAnyCollection());
    };
    const auto isComputable = [](CNode* pNode) {
        return pNode != nullptr && !pNode->IsHiddenOrConcealed() &&
               !pNode->TestState(CNode::c_uiStateCulledByGeneration);
    };

    // Placing the root's cage empties the contributions of every node on it, so either all of them compute
    // again or the cage is left as it is: a pass where only some contributors changed must not lose the
    // others' faces.
    CNode* pRoot = FindRootNode();
    CNode* pRootCage = pRoot != nullptr ? pRoot->GetSubDCage() : nullptr;
    bool bRecomputeAll = m_bFullComputePending;
    if (pRootCage != nullptr && !bRecomputeAll)
        for (CGenerator* pGenerator : vecByLevel)
        {
            if (!isConsidered(*pGenerator))
                continue;
            // One dirty node of a considered generator is enough to place all contributors again.
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (isComputable(pNode) && pNode->TestState(CNode::c_uiStatePlacementDirty))
                    bRecomputeAll = true;
        }
    // Has to precede the loop below: it empties the cage, and the placements that follow fill it
    // again.
    if (pRootCage != nullptr && bRecomputeAll)
        pRootCage->ComputePlacement();

    for (CGenerator* pGenerator : vecByLevel)
    {
        if (!isConsidered(*pGenerator))
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
        {
            // With bRecomputeAll set, clean nodes pass too, because their contributions were just
            // removed from the cage.
            if (!isComputable(pNode) || (!pNode->TestState(CNode::c_uiStatePlacementDirty) && !bRecomputeAll))
                continue;
            // Messages from the node's previous computation are withdrawn before it is placed
            // again, so that outdated ones do not remain.
            ReportMessage(&pGenerator->m_sMessageCollector, c_nMessageWithdrawal,
                          static_cast<CGrovanithBaseObject*>(pNode));
            // As in every node's own computation: a placement made here is not the first one of a new node.
            pNode->m_nPlacementMarker = 0;
            pNode->ComputePlacement();
            // The placement is done, so its mark goes; geometry and children are marked instead
            // because both follow from the new placement.
            pNode->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateHasSkin, false);
            pNode->SetState(
                CNode::c_uiStateGeometryDirty | CNode::c_uiStateChildrenDirty | CNode::c_uiStatePlacedBySubDStep, true);
        }
        const int nNodes = static_cast<int>(pGenerator->m_vecNodes.size());
        // The flag is set for exactly the span of the parallel loop below, in which each node is
        // handled by one thread.
        pGenerator->m_bComputingSubDPass = true;
#pragma omp parallel for schedule(static)
        for (int i = 0; i < nNodes; ++i)
            if (CNode* pNode = pGenerator->m_vecNodes[static_cast<size_t>(i)])
                pNode->Compute(-1);
        pGenerator->m_bComputingSubDPass = false;
        // Nodes are deleted only after the parallel loop has ended, since its threads index
        // m_vecNodes. The children follow on this thread, before the next level, whose generators
        // need them as nodes.
        DeletePrunedNodes();
        for (size_t i = 0; i < pGenerator->m_vecNodes.size(); ++i)
            if (CNode* pNode = pGenerator->m_vecNodes[i])
                pNode->CreateChildren(-1);
    }

    const int nGenerators = static_cast<int>(vecByLevel.size());
#pragma omp parallel for schedule(static)
    // All placements are finished by now, so the generators can run side by side. The root's cage
    // waits until this loop is over because it gathers what the other nodes contribute.
    for (int g = 0; g < nGenerators; ++g)
    {
        CGenerator* pGenerator = vecByLevel[static_cast<size_t>(g)];
        if (pGenerator->m_pTemplateNode == nullptr || !pGenerator->m_pTemplateNode->IsSubDCageSource() ||
            pGenerator->m_bSkipped)
            continue;
        for (CNode* pNode : pGenerator->m_vecNodes)
            if (pNode != nullptr)
                pNode->ComputeSubD();
    }
    if (pRootCage != nullptr)
        pRootCage->ComputeSubD();
    // Like the per-frame update, the subdivision pass ends the view's drag; the next move sets it again.
    m_bNavigating = false;
}

// Maps the current frame through the growth curve. With end frame 100, current frame 50 and a
// curve value of 0.25 at 0.5, the growth frame is 25. Frames past the end are read at 1.0.
void UpdateGrowthFrame(STimelineData& sTimeline)
{
    const uint32_t uiEnd = sTimeline.m_uiEndFrame;
    // This value stands when the end frame is 0 or there is no curve, which also keeps the
    // division below from meeting a zero.
    sTimeline.m_fGrowthFrame = 0.0f;
    if (uiEnd != 0 && sTimeline.m_pGrowthCurveRef != nullptr)
    {
        CSplineProperty* pCurve = sTimeline.m_pGrowthCurveRef;
        pCurve->AllocateProfileSpline();
        const float x = static_cast<float>(sTimeline.m_uiCurrentFrame) / static_cast<float>(uiEnd);
        sTimeline.m_fGrowthFrame = static_cast<float>(uiEnd) * pCurve->EvaluateProfile(std::clamp(x, 0.0f, 1.0f));
    }
}
