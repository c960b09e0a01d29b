#pragma once
// SManipulatorHandle: one on-screen handle of the node manipulator; nodes append theirs to the handle list.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>

class CNode;
class OxaProperty;

struct SManipulatorHandle
{
        int32_t m_nShape = 0;                   // outline kind: 4 arc band, 5 arrow, 6 disk
        CNode* m_pOwner = nullptr;              // the node the handle belongs to
        OxaProperty* m_pEditProperty = nullptr; // the node-edit property a drag changes; null none
        OxaMatrix3 m_matFrame;
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecSecondPosition;    // a linear handle's other end (m_vecPosition is the first)
        float m_fSize = 0.0f;           // disk radius or arrow width
        float m_fWorldDragScale = 1.0f; // world distance that makes one unit of change
        float m_fPixelDragScale = 1.0f; // mouse travel in pixels that makes one unit of change
        bool m_bUsePixelTravel = false; // the change follows the pixel travel instead of the world distance
        int32_t m_nPropertyIndex = -1;  // the changed property's index in the generator's property list
        std::string m_strLabel;         // shown while hovering and dragging, and in undo labels
        float m_fInnerRadius = 0.0f;    // arc band radii
        float m_fOuterRadius = 0.0f;
        int32_t m_nSegments = 2;    // segments of an arc band or disk
        float m_fStartAngle = 0.0f; // arc band angles in radians
        float m_fEndAngle = 0.0f;
        bool m_bFixedDragAxis = false; // hit tests report the designated drag points instead of the hit edge
        float m_fLineWidth = 0.0f;     // width of the drawn outline
};
