#pragma once
// The on-screen handles that leaf-mesh and card nodes show in node edit mode: rings that turn and size the leaf
// at its place on the parent, then a position handle and a rotation ring at the node's attachment point.
#include <vector>

class CNode;
struct SManipulatorHandle;
struct OxaVec3;

// One ring centred on the leaf's place on its parent.
struct SLeafRingHandleRow
{
        const char* szLabel;
        int nEditRecord;       // the node-type record whose node-edit row a drag changes
        int nRecordIndex;      // the record the handle names, -1 none
        float fInnerRadius;    // before the length scale
        float fOuterRadius;    // before the length scale
        float fHalfAngle;      // degrees either side of 0
        int nSegments;
        float fSecondFactor;   // the drag factors after the first (unflipped leaf)
        bool bFixedDragAxis;   // the size-like rings
        float fTilt;           // degrees about local X, negated for a flipped leaf
        int nTurn;             // 0 the tilt only; 1 a quarter turn about Y first; 2 quarter turns about X, then Y
        bool bFlipFlipsFactor; // a flipped leaf negates the second and third factors
};

// Writes the rings of vecRows, then "Position" and "Rotation", into the list from the node's first handle index.
// fScale scales every length (1 for the fixed lengths of a leaf mesh); bFlipped turns the placement frame half a
// turn and mirrors the turns; vecFallback is the point the rings sit on when the parent cannot tell the place.
// Writing stops with a warning at the first record the list cannot hold (silently at the first one).
void FillLeafHandles(CNode& node, std::vector<SManipulatorHandle>& vecHandles,
                     const std::vector<SLeafRingHandleRow>& vecRows, float fScale, bool bFlipped,
                     const OxaVec3& vecFallback);
