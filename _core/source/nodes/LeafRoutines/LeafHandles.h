#pragma once
// The on-screen handles that leaf-mesh, card and leaf nodes show in node edit mode: rings that turn and size the
// leaf at its place on the parent, then a position handle and a rotation ring at the node's attachment point.
#include "oxacommon/OxaVector.h"

#include <vector>

class CNode;
struct SManipulatorHandle;

// One ring centred on the leaf's place on its parent.
struct SLeafRingHandleRow
{
        const char* szLabel;
        int nEditRecord;    // the node-type record whose node-edit row a drag changes
        int nRecordIndex;   // the record the handle names, -1 none
        float fInnerRadius; // before the length scale
        float fOuterRadius; // before the length scale
        float fHalfAngle;   // degrees either side of 0
        int nSegments;
        float fSecondFactor;   // the drag factors after the first (unflipped leaf)
        bool bFixedDragAxis;   // the size-like rings
        float fTilt;           // degrees about local X, negated for a flipped leaf
        int nTurn;             // 0 the tilt only; 1 a quarter turn about Y first; 2 quarter turns about X, then Y
        bool bFlipFlipsFactor; // a flipped leaf negates the second and third factors
};

// Where the rotation ring's inner radius comes from.
enum class ELeafTurnRadius
{
    Placement,  // 1.5 x the parent's radius at the leaf's place (the rings' evaluation), 0.75 without one
    Attachment, // 1.5 x the parent's radius at the attachment point, which starts at half the length scale
    Fixed,      // the set's own two radii
};

// What tells the node types' handle sets apart beyond their rings.
struct SLeafHandleSet
{
        std::vector<SLeafRingHandleRow> vecRings;
        float fScale = 1.0f;   // scales every length (1 for the fixed lengths of a leaf mesh)
        float fMargin = 0.05f; // the outline width, before the length scale
        bool bFlipped = false; // the placement frame turned half a turn and the turns mirrored
        OxaVec3 vecFallback;   // the rings' centre when the parent cannot tell the place
        // The position and rotation handles sit on the parent's point at the unclamped place and angle 0; else on
        // the node's own attachment point.
        bool bAttachOnParent = true;
        float fPositionThirdFactor = 500.0f;
        bool bPositionPixelTravel = true;
        ELeafTurnRadius eTurnRadius = ELeafTurnRadius::Attachment;
        float fTurnInner = 0.0f;        // Fixed: the inner radius
        float fTurnWidth = 0.25f;       // the outer radius past the inner one, before the length scale
        float fTurnStartAngle = 135.0f; // degrees
        float fTurnEndAngle = 225.0f;
        int nTurnSegments = 90;
};

// Writes the rings of the set, then "Position" and "Rotation", into the list from the node's first handle index.
// Writing stops with a warning at the first record the list cannot hold (silently at the first one); the
// request to rebuild the handles is cleared only after the last.
void FillLeafHandles(CNode& node, std::vector<SManipulatorHandle>& vecHandles, const SLeafHandleSet& sSet);
