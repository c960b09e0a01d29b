#pragma once
// CTransformManipulator: the move, rotate and scale gizmo of the 3D view over the selected scene objects. So far
// the objects it acts on and the handle being dragged; placing, picking, dragging and drawing come later.
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class OxaDisplayObject;

// One object the manipulator acts on, with its transform values when the manipulator was placed.
struct SManipulatorTarget
{
        OxaDisplayObject* m_pObject = nullptr; // not owned
        OxaVec3 m_vecTranslation;
        OxaVec3 m_vecScale{1.0f, 1.0f, 1.0f};
        OxaVec3 m_vecRotationAxis{1.0f, 0.0f, 0.0f};
        float m_fRotationAngle = 0.0f; // degrees
};

class CTransformManipulator
{
    public:
        std::vector<SManipulatorTarget> m_vecTargets;
        int m_nActiveHandle = 0; // the handle being dragged, 0 none
        // The gizmo's mode bits (0-2 translate, 3-5 rotate, 6, 7 and 9 scale) and whether they changed since the
        // window last took them over.
        uint32_t m_uiGizmoMode = 0;
        bool m_bModeChanged = false;
};
