/*
 * Turns the anchors of a mesh level into queued child placements. The level function picks one of
 * the level's two anchor lists and wraps it in a callback; the general function walks that
 * callback, filters by id and range, evaluates size and sink, and marks pruned placements. Three
 * table cursors live for one call, and a filtered-out anchor reaches none of the code that uses
 * them.
 */
#include "nodes/core/MeshAnchorPlacements.h"

#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>

// Adds to what the queue already holds and calls fnAnchor once per index; a null generator adds
// nothing.
void AppendMeshAnchorPlacements(ChildPlacementQueue& queue, CNode* pParent, CGenerator* pGenerator,
                                uint32_t uiSeedOffset, int nAnchorChoice, float fFirst, float fLast, size_t nCount,
                                const std::function<SMeshAnchorSlot(size_t)>& fnAnchor, float fAngle)
{
    if (pGenerator == nullptr)
        return;
    const uint32_t g = pGenerator->m_pGenerationSeed != nullptr
                           ? static_cast<uint32_t>(pGenerator->m_pGenerationSeed->GetClampedInt())
                           : 0u;
    const uint32_t t = uiSeedOffset;
    // Unsigned arithmetic lets g - t wrap instead of going negative: g = 5 and t = 7 start the
    // streams at 12, 6833 and 19. With t = 0 all three start at the same index.
    unsigned uiSizeCursor = (g + t) % (RandomTableSize - 1);
    unsigned uiSinkCursor = (g - t) % (RandomTableSize - 1);
    unsigned uiCullCursor = (g + 2u * t) % (RandomTableSize - 1);
    for (size_t i = 0; i < nCount; ++i)
    {
        const SMeshAnchorSlot sAnchor = fnAnchor(i);
        if (nAnchorChoice != 0 && sAnchor.nId != nAnchorChoice)
            continue;
        const float p = sAnchor.fParameter;
        // Written as a negated test so that a NaN parameter is rejected too; both bounds are
        // inclusive.
        if (!(p >= fFirst && p <= fLast))
            continue;
        SChildPlacement sChild;
        sChild.m_pGenerator = pGenerator;
        sChild.m_fPosition = p;
        // Equal bounds would divide zero by zero, so p is used directly. Otherwise first 0.2, last
        // 0.6 and p 0.3 give 0.25.
        sChild.m_fRangePosition = fLast == fFirst ? p : std::clamp((p - fFirst) / (fLast - fFirst), 0.0f, 1.0f);
        sChild.m_fSizeScalar = pGenerator->EvaluatePropertyAtParentPosition(
            pParent, pGenerator->m_pSizeScalar, &uiSizeCursor, sChild.m_fRangePosition, 0.0f, 22.0f);
        sChild.m_fSink = pGenerator->EvaluatePropertyAtParentPosition(pParent, pGenerator->m_pSink, &uiSinkCursor,
                                                                      sChild.m_fRangePosition, 0.0f, 25.0f);
        // The index counts all anchors, including skipped ones, so it still addresses the source
        // list.
        sChild.m_nAnchorIndex = static_cast<int32_t>(i);
        sChild.m_nKind = sAnchor.nKind;
        sChild.m_fAngle = fAngle;
        const float fKeep = pGenerator->m_pPruning != nullptr
                                ? EvaluatePropertyParentCurves(pParent, pGenerator->m_pPruning, sChild.m_fRangePosition)
                                : 1.0f;
        // Drawn even without a pruning property, which keeps the stream independent of it. A
        // culled placement is still queued, only flagged.
        if (RandomTableDraw(uiCullCursor) > fKeep)
            sChild.m_ucFlags |= SChildPlacement::c_ucCulled;
        queue.push_back(sChild);
    }
}

void AppendMeshLevelAnchorPlacements(ChildPlacementQueue& queue, CNode* pParent, CGenerator* pGenerator,
                                     uint32_t uiSeedOffset, int nAnchorChoice, float fFirst, float fLast,
                                     const SMeshLod& sLevel)
{
    // One leaf reference is enough for the plain anchors to be ignored.
    if (!sLevel.LeafReferences.empty())
    {
        const std::vector<SMeshLeafReference>& vecAnchors = sLevel.LeafReferences;
        AppendMeshAnchorPlacements(
            queue, pParent, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, vecAnchors.size(),
            [&vecAnchors](size_t i) { return SMeshAnchorSlot{vecAnchors[i].Size, vecAnchors[i].MaterialSlot, 2}; },
            0.5f);
        return;
    }
    const std::vector<SMeshAnchor>& vecAnchors = sLevel.Anchors;
    AppendMeshAnchorPlacements(
        queue, pParent, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, vecAnchors.size(),
        [&vecAnchors](size_t i) {
            return SMeshAnchorSlot{vecAnchors[i].PivotDistance, vecAnchors[i].AnchorId, vecAnchors[i].Side ? 1 : 0};
        },
        0.5f);
}
