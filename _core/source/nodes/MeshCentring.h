#pragma once
// Centring in a tube-shaped mesh: queries that find the middle of a mesh's cross-section, the way the tube runs
// and its nearest wall, by casting rays at the ray-tracing scene of a node's geometry. The mesh converter's
// region capture, the stitch's spine trace, the anchor handle and the dot helpers share them. Each only reads
// the caster's committed scene, so any number of threads may call them; a caster that is not ready (not
// started, or started without geometry) counts every ray as a miss.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

class CNode;
class CRayCast;

// The frame built from a direction: the identity turned along the shortest arc from (0, 0, 1) onto vecDirection
// (no turn for a zero direction or below 0.001 degrees, a half turn about the zero axis for the exact opposite,
// which gives (-X, -Y, -Z)); then, with pReferenceX, twisted about the direction so that its first axis turns
// towards *pReferenceX by the smaller of the two turns.
OxaMatrix3 AlignFrameToDirection(const OxaVec3& vecDirection, const OxaVec3* pReferenceX);

// Moves vecPoint (inside the mesh) to the middle of the mesh's cross-section perpendicular to the line from
// vecReference: 5 x 5 passes of ten ray pairs across that line, each pass moving the centre to the mean of its
// chord midpoints. Writes the mean half-width of the last pass into fHalfWidth and, when given, the smallest and
// largest half-widths of every fifth pass. When no pair hits in any pass: bFailed becomes true (it is never
// cleared), fHalfWidth 0, the extents stay untouched and the point comes back unchanged. pCaster replaces the
// node's own caster when given.
OxaVec3 CenterPointInMesh(const OxaVec3& vecPoint, const OxaVec3& vecReference, const CNode& meshNode, bool& bFailed,
                          float& fHalfWidth, const CRayCast* pCaster = nullptr, float* pMinHalfWidth = nullptr,
                          float* pMaxHalfWidth = nullptr);

// The tube's running direction at vecPoint (unit, sign arbitrary): the cross product of the directions to the
// nearest wall and to the nearest wall on the other side; the zero vector when they are parallel.
OxaVec3 EstimateMeshAxis(const CNode& meshNode, const OxaVec3& vecPoint);

// The nearest wall around vecOrigin by random rays: nRounds rounds of eight rays, two per quadrant of azimuth
// (one into each half of the elevation range), drawn from the shared random table at uiCursor (advanced). A hit
// nearer than the best so far replaces vecBest; with bFarSideOnly only hits whose offset from the origin points
// against vecDirection count. vecBest keeps the caller's value when nothing qualifies.
void FindNearestWallPoint(const CNode& meshNode, OxaVec3& vecBest, const OxaVec3& vecOrigin, unsigned& uiCursor,
                          int nRounds, bool bFarSideOnly, const OxaVec3& vecDirection);

// The middle of the mesh around a point of a spine by a fan of 100 rays perpendicular to the spine's tangent
// (the identity frame turned from (0, 0, 1) onto the tangent gives the fan's plane), cast at the node's own
// caster: the centre of the box of the hits nearer than fReach. False (vecCentre untouched) unless every quarter
// of the fan found a wall within the reach; a reach of 0 or below casts nothing.
bool CentreInRayFan(const CNode& meshNode, const OxaVec3& vecPoint, const OxaVec3& vecTangent, float fReach,
                    OxaVec3& vecCentre);
