#pragma once
// SManipulatorHandle: one on-screen handle of the node manipulator. Nodes append theirs to the handle list; the
// manipulator's fixed handles (bend gizmo, move handle, paint brush) use the same record.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>
#include <vector>

class CNode;
class OxaProperty;

struct SManipulatorHandle
{
        int32_t m_nShape = 0;                   // outline kind: 4 arc band, 5 arrow, 6 disk
        CNode* m_pOwner = nullptr;              // the node the handle belongs to
        OxaProperty* m_pEditProperty = nullptr; // the node-edit property a drag changes in node edit mode; null none
        OxaMatrix3 m_matFrame;
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecSecondPosition;    // the world point an arrow points to (a linear handle's other end)
        float m_fSize = 0.0f;           // disk radius or arrow width
        float m_fWorldDragScale = 1.0f; // world distance that makes one unit of change
        float m_fPixelDragScale = 1.0f; // mouse travel in pixels that makes one unit of change
        bool m_bUsePixelTravel = false; // the change follows the pixel travel instead of the world distance
        int32_t m_nPropertyIndex = -1;  // the changed property's index in the generator's property list
        int32_t m_nForceEntryIndex = -1; // index into the generator's force entries: the entry's strength changes
        std::string m_strLabel;         // shown while hovering and dragging, and in undo labels
        float m_fInnerRadius = 0.0f;    // arc band radii
        float m_fOuterRadius = 0.0f;
        int32_t m_nSegments = 2;    // segments of an arc band or disk
        float m_fStartAngle = 0.0f; // arc band angles in radians
        float m_fEndAngle = 0.0f;
        bool m_bFixedDragAxis = false; // hit tests report the designated drag points instead of the hit edge
        float m_fLineWidth = 0.0f;     // width of the drawn outline
        bool m_bDimmed = false;        // drawn with its colour scaled by 0.4
        bool m_bNoDrag = false;        // hovered but never dragged
        bool m_bEnabled = true;        // takes part at all
        bool m_bPickable = true;       // the hover test considers it
        int32_t m_nFixedBit = 0;       // 0 for a node handle, else the fixed handle's bit
        OxaProperty* m_pDirectProperty = nullptr; // the property changed in generator edit mode, when set
        std::vector<OxaVec3> m_vecOutline;      // window points (x, y, 0) of the drawn shape, for hit tests
        std::vector<OxaVec3> m_vecWorldOutline; // world points of the drawn shape
        OxaVec2 m_vecDragPointA;                // window points defining drag axis 1
        OxaVec2 m_vecDragPointB;
        OxaVec2 m_vecSecondAxisA; // window points defining drag axis 2
        OxaVec2 m_vecSecondAxisB;
        bool m_bHasSecondAxis = false;
        bool m_bCulled = false; // the last draw could not place the handle on screen
        bool m_bShown = false;  // a fixed handle is placed and visible
};
