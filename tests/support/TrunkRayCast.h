#pragma once
// A ray cast onto a computed trunk's surface, for tests that check where geometry laid onto the trunk lies.
class CBranchNode;
struct OxaVec3;

// The distance t along the unit direction K from p to the trunk's surface and the surface's unit face normal n;
// false on a miss (t and n are then left as they were).
bool CastOntoTrunk(CBranchNode& trunk, const OxaVec3& p, const OxaVec3& K, float& t, OxaVec3& n);
// The same without the normal.
bool CastOntoTrunk(CBranchNode& trunk, const OxaVec3& p, const OxaVec3& K, float& t);
