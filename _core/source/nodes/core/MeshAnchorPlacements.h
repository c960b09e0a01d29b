#pragma once
// The child placements on the anchors of a mesh level, shared by the node types that carry children on their
// mesh's anchors (leaf meshes, cards and fronds). Each type says which anchors its level offers; the streams,
// the range filter, the two placement curves and the pruning cull are the same for all.
#include "generators/ChildPlacement.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class CGenerator;
class CNode;
struct SMeshLod;

// One anchor as the placement sees it.
struct SMeshAnchorSlot
{
        float fParameter = 0.0f; // the anchor's position value, filtered by [first, last]
        int32_t nId = 0;         // matched against the anchor id filter
        int32_t nKind = 2;       // written as the placement's kind
};

// Appends one placement for each of the nCount anchors (fnAnchor(i) describes anchor i), in order, whose id equals
// nAnchorChoice (any id when it is 0) and whose parameter p lies in [fFirst, fLast]: sample s = (p - first) /
// (last - first) clamped to [0, 1] (p itself when first equals last), the size scalar and the sink of the child
// generator at s from streams A = (seed + t) and B = (seed - t), culled when the next table value of stream
// C = (seed + 2t) is above the product of the pruning curve's parent curves at s. The streams start from the
// generator's "Random Seeds:Generation" value and t = uiSeedOffset, modulo 9999.
void AppendMeshAnchorPlacements(ChildPlacementQueue& queue, CNode* pParent, CGenerator* pGenerator,
                                uint32_t uiSeedOffset, int nAnchorChoice, float fFirst, float fLast, size_t nCount,
                                const std::function<SMeshAnchorSlot(size_t)>& fnAnchor, float fAngle);

// The placements at the anchors of one mesh level: its oriented anchors when it has any (kind 2, the anchor's size
// as its parameter and its material slot as its id), else its plain anchors with their own kind; the placements'
// angle is 0.5.
void AppendMeshLevelAnchorPlacements(ChildPlacementQueue& queue, CNode* pParent, CGenerator* pGenerator,
                                     uint32_t uiSeedOffset, int nAnchorChoice, float fFirst, float fLast,
                                     const SMeshLod& sLevel);
