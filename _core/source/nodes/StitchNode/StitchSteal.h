#pragma once
// The steal of the Bake style: the parent's triangles around the child's base taken into the stitch's own
// blend region. The band builders' steal is CStitchNode::StealBandRegion (StitchNode.h).
class CNode;
class CStitchNode;
struct SStitchLodGeometry;

// Takes the triangles of the parent's skin of level nLod around the base of the child out of the parent
// (collapsing them to (0, 0, 0), its index count unchanged; triangles collapsed already are left alone):
// - a triangle with a corner inside node.m_vecSpineRings widened by W = "Blend Region:Clearance" is stolen;
// - otherwise, measured from the stitch axis through m_vAxisEnd along m_planeClip's normal, with the allowed
//   radius S + h S V at height h above m_planeClip (S = W x m_fMaxRadius, V = "Blend Region:Clearance
//   spread" / 10): a triangle wholly above the plane is removed when every corner is within its radius, one
//   that crosses the plane is stolen when every corner is; one wholly on or below the plane stays.
// The stolen triangles, their shared vertices copied once (weight 1), are cut at m_planeClip with the part
// above dropped and the cut marked (weights -1 and -2), and become sRecord.m_skinStolen with the parent's
// material in m_nStolenMaterialId and the node's hand edits of skin 0 applied (message 104 when their vertex
// count changed); the vertices of the cut, each once per run, become sRecord.m_vecChildCutPoints.
// Only while the stitch is valid; a parent that cannot be stitched makes it invalid with message 79, a
// missing skin of the level or no spine rings silently. Classifying the triangles is one parallel loop; the
// parent's skin is then edited in place, so stitch generators compute one node at a time.
void StealToBlend(CStitchNode& node, SStitchLodGeometry& sRecord, int nLod, CNode& parentMesh);
