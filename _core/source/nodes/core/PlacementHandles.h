#pragma once
// The six handles of node edit mode that turn and shift a node placed by three rotation settings: three arc
// bands about the placement frame's axes (the first turning about X, the second about -Y, the third about Z),
// then three arrows along those axes bound to the position offsets "Common:X", "Common:Y" and "Common:Z".
#include <vector>

class CNode;
struct OxaMatrix3;
struct OxaVec3;
struct SManipulatorHandle;

struct SPlacementHandleStyle
{
        const char* aszRotationLabels[3]; // the arcs about X, -Y and Z
        int anRotationRecords[3];         // the node-type records the arcs change
        float fScale = 1.0f;              // of every size and distance (1: the arc band 0.5 to 0.725, the arrow 0.25)
        float fLineWidth = 0.015f;
        float fOffsetWorldDragScale = 1.0f; // world distance that makes one unit of offset change
};

// Writes the six handles from the node's first handle index: the arcs at vecPosition with the axes of matAxes,
// the arrows from vecPosition + fScale x axis to vecPosition + 2 fScale x axis with matArrowFrame as their frame.
// The arcs are bound to the node's rows of their records and the arrows to the offset rows while the node has its
// node-edit rows, else to nothing. Writing stops at the first handle the list cannot hold, with a warning naming
// the first index and the list's length when the first handle is missing, else the node and the index; answers
// whether all six were written.
bool FillPlacementHandles(CNode& node, std::vector<SManipulatorHandle>& vecHandles, const SPlacementHandleStyle& sStyle,
                          const OxaVec3& vecPosition, const OxaMatrix3& matAxes, const OxaMatrix3& matArrowFrame);
