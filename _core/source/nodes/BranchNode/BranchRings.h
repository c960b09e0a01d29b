#pragma once
// The ring builder of a branch skin: rings, vertices and triangles of one skin record around its spine.
class CBranchNode;
struct SBranchSkinRecord;
struct SWeldRing;

// Simplified: eight vertices per ring on the ring's radius (the last on the first, the texture seam) and a
// strip of triangles between consecutive rings.
void ComputeBranchRings(CBranchNode& node, SBranchSkinRecord& sRecord, int nLevel, const SWeldRing* pWeldRing,
                        float fAmount);
