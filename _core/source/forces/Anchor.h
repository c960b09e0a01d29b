#pragma once
// CAnchor: a scene anchor of the 3D view, an object that follows a target node: it stands at the node's anchor
// point, turned as the node is, with the node's own anchor offsets. The tree window places its anchors again
// when asked to, once the model has no recompute pending.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

class CNode;

class CAnchor : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // Translation and rotation properties, no scale; no target.
        CAnchor();

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Anchor"; }
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }

        // Takes the target's position, orientation and "Common:Anchor:X", "Common:Anchor:Y" and
        // "Common:Anchor:Z" (0 where the target has no such property); busy meanwhile. Nothing without a target.
        void PlaceOnTarget();

        CNode* m_pTarget = nullptr; // not owned
        bool m_bBusy = false;
        OxaVec3 m_vecPosition;
        OxaMatrix3 m_matOrientation;
        float m_afOffsets[3] = {};
};
