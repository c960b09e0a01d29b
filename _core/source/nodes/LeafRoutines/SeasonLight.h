#pragma once
// How far the "Season light" forces move a leaf-like node on in the season.
class CNode;
struct OxaVec3;

// The largest contribution of the node's enabled "Season light" forces: each force's vector v at the node's
// position counts |v| × ((v / |v|) · D + 1) / 2, with D the direction from a reference point on an ancestor
// (half the generator's level up the parent chain, evaluated at the node's anchor) to the node; a force with
// a zero vector counts 0. fPositionOnParent is the node's position along its parent, the evaluation point when
// the walk stays on the parent.
float GetSeasonLightShift(const CNode& node, float fPositionOnParent);
// The same with D a direction of the caller's (the node's own Y axis for surface meshes).
float GetSeasonLightShiftAlong(const CNode& node, const OxaVec3& vecDirection);
