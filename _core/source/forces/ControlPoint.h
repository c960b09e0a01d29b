#pragma once
// CControlPoint: one on-screen control point of a hand-drawn spine. The spine is the control polygon of a
// piecewise cubic Bezier curve: every third record point lies on the curve (a main point), the two between are
// the tangent handles of the main points on either side. Its owner node creates, places and destroys it; the
// tree model lists it while it is shown, and the active view may hold it (hovered, picked) until the model
// tells the view to forget it. A point where two spines meet has two owners; slot 0 is the one it edits.
// Moving a point (gizmo, drag onto a mesh, its rows, or its partner handle's style) becomes an edit of the
// owner's hand-drawn record and a recompute of the owner. Control points are never saved: the owner rebuilds
// them from its record. GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

class CNode;
class CTreeModel;
class OxaProperty;

class CControlPoint : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Roles along the spine curve, which the owner assigns in runs of three.
        enum ERole
        {
            eRoleHandleBefore = 0, // the incoming handle of the main point after it
            eRoleAnchor = 1,       // a main point: one point on the curve
            eRoleHandleAfter = 2,  // the outgoing handle of the main point before it
        };
        // The values of "Settings:Style": how a main point keeps its two handles in line.
        enum EStyle
        {
            eStyleCorner = 0, // the handles move freely
            eStyleLinear = 1, // on one line through the main point, each keeping its own distance
            eStyleSmooth = 2, // mirrored through the main point
        };

        // The style row, the twelve action rows and the transform rows (translation, rotation, scale).
        CControlPoint();
        CControlPoint(const CControlPoint&) = delete;
        CControlPoint& operator=(const CControlPoint&) = delete;
        ~CControlPoint() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Control Point"; }

        // Main points carry their handles with them and give them their style; deselecting marks the owner's
        // record edited; selecting switches the window to node edit mode (Alt: selects to the end of the spine).
        void SetSelected(bool bSelected) override;
        // A changed style of a main point goes into the owner's record and re-aims its handles.
        void PropertiesChanged() override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // Overrides both bases' question: the style, selection and tool rows show only while the point's main
        // point is selected, the translation rows only while the point may move, the scale rows never.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        // Any point after the first; the first only when the owner lets the spine start move.
        bool CanTranslate() override;
        // The translation changed: writes the point's edit into the owner's record (index 0: moves the start).
        void UpdateChildren(bool bFromParent) override;
        bool IsSceneObject() override { return true; }
        bool IsModelObject() override { return false; }
        // A screen-facing sprite, drawn over the scene; the handles joined to their main point by a white line.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}
        // Settles the point halfway between the mouse position and the far side of the target's surface behind
        // it; a main point carries its handles by the same amount.
        void Drag(const OxaVec3& vecPosition, const OxaVec3& vecLook, bool bFlag, OxaDisplayObject* pTarget,
                  const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd) override;
        // Main points always; a handle only while its main point is not selected.
        bool CanDrag() override;
        void BeginDragStep() override;

        // Called by the owner after every compute: the spine position, the translation and the rest position
        // (where the point sits without its edit). The translation change does not come back as an edit; the
        // point's world matrix is stored for drawing.
        void SetPosition(const OxaVec3& vecSpinePos, const OxaVec3& vecTranslation, const OxaVec3& vecRestPos);

        // Rewrites the model's count of selected main points and enables the one-point commands exactly when it
        // is 1 (always on a handle).
        void UpdateCommandStates();
        // Handle constraints, run on a handle that has just moved: its partner on the other side of its main point
        // goes onto the opposite ray, keeping its own distance (linear) or taking this handle's (smooth).
        void ApplyLinearStyle();
        void ApplySmoothStyle();

        // The commands of the action rows.
        void SelectToEnd();
        void SelectToStart();
        void SelectAllInSequence();
        void SmoothHandles();
        void AlignHandles();
        void FitToMesh();

        // The main point of this point's group: itself, the main point before an outgoing handle or after an
        // incoming one. Null for an invalid role, which prints the internal error.
        CControlPoint* GetMainPoint() const;
        // The style of the style row (0 without it).
        int GetStyle() const;
        // The tree model of the owner's generator; null without one.
        CTreeModel* GetModel() const;

        // nSlot 0 or 1.
        CNode* GetOwner(int nSlot) const { return m_apOwners[nSlot]; }
        void SetOwner(int nSlot, CNode* pNode) { m_apOwners[nSlot] = pNode; }
        bool IsOwnedBy(const CNode* pNode) const { return pNode && (m_apOwners[0] == pNode || m_apOwners[1] == pNode); }

        int GetRole() const { return m_eRole; }
        void SetRole(int nRole) { m_eRole = nRole; }

        // The main points before and after along the spine: those of a main point are the main points next to
        // it, those of a handle the ones next to its own main point. The owner links them after building.
        CControlPoint* GetPrevMain() const { return m_pPrevMain; }
        CControlPoint* GetNextMain() const { return m_pNextMain; }
        void SetMainNeighbours(CControlPoint* pPrev, CControlPoint* pNext)
        {
            m_pPrevMain = pPrev;
            m_pNextMain = pNext;
        }

        // What an owner sets while it builds its points: the place in its list, the style row (clamped), the
        // frames of its record (the spine's start frame, the frame the edit offset is read in and its inverse),
        // the offset added to every drawn position, and whether the point takes part in editing.
        int GetIndex() const { return m_nIndex; }
        void SetIndex(int nIndex) { m_nIndex = nIndex; }
        void SetStyle(int nStyle) { CopyStyle(nStyle); }
        void SetStartFrames(const OxaMatrix3& matStart, const OxaMatrix3& matOrientation,
                            const OxaMatrix3& matOrientationInverse)
        {
            m_matSpineFrame = matStart;
            m_matFrame = matOrientation;
            m_matFrameInv = matOrientationInverse;
        }
        void SetOffset(const OxaVec3& vecOffset) { m_vecDrawOffset = vecOffset; }
        bool IsActive() const { return m_bActive; }
        void SetActive(bool bActive) { m_bActive = bActive; }
        // The points just before and after along the list: a main point's are its two handles, a handle's only
        // its own main point (on the side of that main point).
        CControlPoint* GetPrevPoint() const { return m_pBefore; }
        CControlPoint* GetNextPoint() const { return m_pAfter; }
        void SetPointNeighbours(CControlPoint* pPrev, CControlPoint* pNext)
        {
            m_pBefore = pPrev;
            m_pAfter = pNext;
        }

        // Set when the tree model lists the point and has handed it to the active view.
        bool m_bRegistered = false;

        OxaProperty* m_pStyle = nullptr;
        OxaProperty* m_pSelectNext = nullptr;
        OxaProperty* m_pSelectPrevious = nullptr;
        OxaProperty* m_pSelectToEnd = nullptr;
        OxaProperty* m_pAddAfter = nullptr;
        OxaProperty* m_pAddBefore = nullptr;
        OxaProperty* m_pSelectGrow = nullptr;
        OxaProperty* m_pSelectShrink = nullptr;
        OxaProperty* m_pEditGlobalProperties = nullptr;
        OxaProperty* m_pFitToMesh = nullptr;
        OxaProperty* m_pToolSmooth = nullptr;
        OxaProperty* m_pToolAlign = nullptr;
        OxaProperty* m_pSelectAll = nullptr;

        int m_nIndex = -1;                   // position in the owner's sequence: 3k main point k
        CControlPoint* m_pBefore = nullptr;  // a main point's incoming handle; an outgoing handle's main point
        CControlPoint* m_pAfter = nullptr;   // a main point's outgoing handle; an incoming handle's main point
        OxaMatrix3 m_matSpineFrame;          // the frame the owner copied from its record
        OxaVec3 m_vecSpinePos;
        OxaMatrix3 m_matFrame;               // the frame in which the owner reads the point's edit offset
        OxaMatrix3 m_matFrameInv;            // its inverse
        OxaVec3 m_vecTranslation;            // as SetPosition gave it
        OxaVec3 m_vecLastPos;                // the translation of the last accepted update
        OxaVec3 m_vecRestPos;                // target of "Reset translation"
        OxaVec3 m_vecDrawOffset;             // added to every position the point draws
        bool m_bSetByPartner = false;        // this handle was just moved by its partner's style
        bool m_bSkipUpdate = false;          // the next update came from SetPosition
        bool m_bJustAdded = false;           // set by the model: the first update writes no recompute
        OxaVec3 m_vecDragOrigin;             // the translation before the current drag step

    private:
        // The handle on the other side of this handle's main point; null without one.
        CControlPoint* GetPartner() const;
        // Puts the partner on the ray from the main point away from this handle at the distance.
        void PlacePartnerOpposite(bool bOwnDistance);
        // Copies the style into the point's own style row (clamped, only when it differs).
        void CopyStyle(int nStyle);
        // Re-attaches the owner to its parent at the point and moves the spine start there (index 0).
        void MoveSpineStart(const OxaVec3& vecPoint);
        // "Select:Next" and "Select:Previous".
        void SelectNeighbour(bool bNext);

        CNode* m_apOwners[2] = {nullptr, nullptr};
        int m_eRole = eRoleAnchor;
        CControlPoint* m_pPrevMain = nullptr;
        CControlPoint* m_pNextMain = nullptr;
        bool m_bActive = false;
};
