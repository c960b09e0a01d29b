#pragma once
// The frames a mesh-carrying node gives a child at one of its mesh's anchors (leaf meshes, decals, mesh
// details): a plain anchor is a point and a second point on a triangle of the node's skin, an oriented anchor a
// point on a triangle with its own local rotation, stored direction and offset. The corners are the current
// positions of the triangle's skin vertices; frames are OxaMatrix3 with the axes as columns.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

struct SMeshLeafReference;

// The plain anchor's frame from its point P, its second point Q and the face normal n (unit, or zero): axes
// X = normalize(D x n), Y = normalize(D), Z = normalize(X x D) with D = Q - P, orthonormalised, turned a quarter
// back about Y and by fAngle quarter turns about Z.
OxaMatrix3 PlainAnchorFrame(const OxaVec3& P, const OxaVec3& Q, const OxaVec3& n, float fAngle);

// The oriented anchor's point (its weights over the corners V0, V1, V2) and frame: the stored direction, taken
// through matBase and reversed, is carried onto the face normal n (opposite directions turn half over about an
// axis perpendicular to it, never about their vanishing cross product), the stored offset then turns about n
// towards the triangle's edge tangent, and the local rotation is applied in the carried axes; a quarter turn
// back about Y and Gram-Schmidt finish it. A mirrored leaf keeps the offset's sense.
void OrientedAnchorFrame(const OxaVec3& V0, const OxaVec3& V1, const OxaVec3& V2, const OxaVec3& n,
                         const SMeshLeafReference& sAnchor, const OxaMatrix3& matBase, bool bMirrored,
                         OxaVec3& vecPos, OxaMatrix3& matFrame);

// The quarter turn back about the frame's Y and Gram-Schmidt of rows given in order (a zero row stays zero).
void FinishAnchorFrame(OxaVec3 vecRow0, OxaVec3 vecRow1, OxaVec3 vecRow2, OxaMatrix3& matFrame);
