#pragma once
// SPlaneDrag: a screen-space drag of picked objects along a plane, opened by the pick pass and closed at the
// release; MoveAlongDragPlane moves the objects to where the mouse ray meets the plane.
#include "oxacommon/OxaVector.h"

#include <vector>

class OxaDisplayObject;
struct SViewportCamera;

struct SPlaneDragEntry
{
        OxaDisplayObject* m_pObject = nullptr;
        OxaVec3 m_vecOffset; // the object's translation when the drag opened
};

struct SPlaneDrag
{
        std::vector<SPlaneDragEntry> m_vecEntries;
        bool m_bActive = false;
        bool m_bMoved = false; // some object moved since the drag opened
        OxaVec3 m_vecGrabPoint;
        // The plane a·x + b·y + c·z + d = 0; the drag follows rays that meet its front (against the normal).
        float m_afPlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
};

// Unprojects the window position (mouse[0], mouse[1]) through the view's matrices into a ray and, where the ray
// meets the front of the plane ahead of the viewer, sets every object's translation to its offset plus the point
// reached (relative to the grab point) and marks the drag moved. Nothing moves when the unprojection fails, the
// ray runs parallel to or away from the plane, the plane lies behind the viewer or the objects would not move.
void MoveAlongDragPlane(SPlaneDrag& drag, const SViewportCamera& view, const int anMouse[2]);
