#pragma once
// CAnchor: the anchor handle of the 3D view, the scene object through which the view's transform gizmo edits a
// selected node's placement on its parent. It stands at the node's position, turned as the node is; every change
// of its translation and rotation becomes the node's anchor offset ("Common:Anchor:X", "Y", "Z") and anchor
// rotation ("Common:Anchor:Axis X", "Axis Y", "Axis Z", "Angle"), both in the node's placement frame, and a
// recompute of the node. For a stitch node a drag instead slides the stitch point inside the parent's mesh,
// centred, and turns the stitch along the drag. The tree window makes one for every selected node and places
// its handles again (PlaceOnTarget) when asked to, once the model has no recompute pending. The handle never
// draws itself: the user grabs the view's gizmo. GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaTextureText.h"
#include "oxacommon/OxaVector.h"

class CNode;
class CTreeModel;
class OxaProperty;

class CAnchor : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Named "Anchor": the row "Tools:Align with look vector", translation and rotation rows (no scale), a
        // box of (-1, -1, -1) to (1, 1, 1) and a fresh identifier. No node yet.
        CAnchor();

        // The label takes its view size once graphics are up.
        void InitGraphics() override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Anchor"; }
        // The identifier as the child "guidID" in base64; a text too short for 128 bits keeps the identifier.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override { return true; }
        // The handle moved or turned: its displacement since the last placement (plus the offset of that time)
        // and its rotation in the placement frame become the node's anchor rows.
        void UpdateChildren(bool bFromParent) override;
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        bool IsHandleObject() override { return true; }
        bool IsCollectedWhenSelected() override { return true; }
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // The identity, or what the node's parent node puts into it (a branch mesh parent's placement).
        OxaMatrix4 GetOwnerMatrix() override;
        bool HasOwnerMatrix() override { return true; }
        // The gizmo dragged the handle to vecPosition: a translate drag adds the displacement (in the placement
        // frame) to the node's anchor offset; a stitch drag centres the stitch in the parent's mesh.
        void Drag(const OxaVec3& vecPosition, const OxaVec3& vecLook, bool bFlag, OxaDisplayObject* pTarget,
                  const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd) override;

        // Takes the node's position, placement frame and anchor offset (0 for a row it lacks) and turns the handle
        // as the node's orientation; busy meanwhile, so no anchor row is written. Nothing without a node.
        void PlaceOnTarget();
        // Makes the handle of a newly selected node and places it; the window lists it and adds it to its view.
        static CAnchor* CreateFor(CNode* pNode, CTreeModel* pModel);
        // Turns the handle's third axis towards the viewer by the shortest rotation.
        void AlignWithLookVector();

        OxaProperty* m_pAlignWithLook = nullptr;
        CTreeModel* m_pModel = nullptr; // the model of the window that made the handle
        OxaTextureText m_cLabel;        // the handle's label text
        SGuid m_guidID;
        CNode* m_pTarget = nullptr;  // the node whose anchor the handle drives; not owned
        OxaVec3 m_vecPosition;       // the node's position at the last placement
        OxaMatrix3 m_matOrientation; // the node's placement frame at the last placement
        float m_afOffsets[3] = {};   // the node's anchor offset at the last placement
        bool m_bBusy = false;        // being placed: updates only reach the display children
        bool m_bShow = false;

    private:
        // Adds vecDisplacement, expressed in the frame, to the node's three anchor offset rows.
        void AddToAnchorOffset(const OxaVec3& vecDisplacement, const OxaMatrix3& matFrame);
        void DragStitch(const OxaVec3& vecPosition);
};
