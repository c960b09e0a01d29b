#pragma once
// The steal of the Bake style: the parent's triangles around the child's base taken into the stitch's own
// blend region. The band builders' steal is CStitchNode::StealBandRegion (StitchNode.h).
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class CNode;
class CSkin;
class CStitchNode;
struct SSkinVertex;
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

// One parent triangle a stitch collapsed: where it stood in the parent's index list and the corners it had.
struct SStitchTakenTriangle
{
        uint32_t m_uiPosition;
        uint32_t m_auiCorners[3];
};

// Whether the skin holds again a triangle of vecTaken (or no longer reaches its place): it was built afresh
// since the stitch collapsed them.
bool IsStitchTakenBack(const CSkin& skin, const std::vector<SStitchTakenTriangle>& vecTaken);
// Puts back the triangles of vecTaken into a skin that was not built afresh since they were collapsed, and
// empties the list: a stitch built again on that skin then takes its surface once, neither lost nor doubled.
void GiveBackTakenTriangles(CSkin& skin, std::vector<SStitchTakenTriangle>& vecTaken);
// Writes the taken triangles' corners back into the skin (a copy of the one they came from), keeping the list;
// positions beyond the skin's indices are skipped.
void PutBackTakenTriangles(CSkin& skin, const std::vector<SStitchTakenTriangle>& vecTaken);

// The selection of the parent's triangles about the stitch axis that the band steal and the Wrap and Cut
// patches share (the cylinder, the flaring cone and the clip plane of CStitchNode::StealBandRegion): collapses
// the removed ones in the parent, copies the taken ones into the lists (each parent vertex once, in order of
// first use, weight and position w 1) and returns the removed count. pTaken, when given, receives every
// triangle collapsed here with its former corners.
int SelectAxisPatch(CStitchNode& node, CSkin& parent, std::vector<SSkinVertex>& vecVertices,
                    std::vector<uint32_t>& vecIndices, std::vector<SStitchTakenTriangle>* pTaken);
// Clips every triangle the list holds now (not the ones the clipping appends) and removes the deleted ones.
void ClipStolenTriangles(const OxaVec4& vecPlane, std::vector<SSkinVertex>& vecVertices,
                         std::vector<uint32_t>& vecIndices, int nWindType, bool bDropPositive, bool bMark,
                         std::vector<OxaVec3>* pCutPoints, std::vector<uint32_t>* pCutIndices);
// The weld tolerances of a steal: half the smallest vertex spacing above 0.00001 times "Settings:Weld
// Scale:Position" (unbounded when no two vertices are that far apart), and "Settings:Weld Scale:UV" x 0.000001.
void ComputeStealWeldTolerances(const CStitchNode& node, const std::vector<SSkinVertex>& vecVertices,
                                float& fPositionTolerance, float& fUvTolerance);
// The node's hand edits of one of its skins (group 0 the parent patch, 1 the band) at a level, re-applied
// after a build; message 104 when the edits had to start over.
void ApplyStitchVertexEdits(CStitchNode& node, CSkin& skin, int nGroup, int nLod);
// The stolen skin's share of what the parent's surface carries: the parent's material into
// m_nStolenMaterialId and the node's hand edits of skin 0 at this level, with their loss reported (104).
void FinishStolenSkin(CStitchNode& node, CNode& parentMesh, CSkin& skin, int nLod);
// The skin of level nLod of a neighbour the stitch takes triangles from (the backup skin with bBackup), or null
// after making the stitch invalid: with message 79 when the neighbour cannot be stitched, silently when either
// of its skins of the level is missing.
CSkin* FindStitchSkin(CStitchNode& node, CNode& neighbour, int nLod, bool bBackup);
// The wind type of the stitch's model (no wind without one).
int StealWindType(const CStitchNode& node);
