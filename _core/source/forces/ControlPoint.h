#pragma once
// CControlPoint: one on-screen control point of a hand-drawn spine. Its owner nodes create and destroy it; the
// tree model lists it while it is shown, and the active view may hold it (hovered, picked) until the model
// tells the view to forget it. A point where two spines meet has two owners.
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

class CNode;

class CControlPoint : public OxaDisplayObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // Roles along the spine curve, which the owner assigns in runs of three.
        enum ERole
        {
            eRoleHandleBefore = 0, // the handle before the next anchor
            eRoleAnchor = 1,       // a point on the curve
            eRoleHandleAfter = 2,  // the handle after an anchor
        };

        CControlPoint() = default;
        CControlPoint(const CControlPoint&) = delete;
        CControlPoint& operator=(const CControlPoint&) = delete;

        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "ControlPoint"; }

        // nSlot 0 or 1.
        CNode* GetOwner(int nSlot) const { return m_apOwners[nSlot]; }
        void SetOwner(int nSlot, CNode* pNode) { m_apOwners[nSlot] = pNode; }
        bool IsOwnedBy(const CNode* pNode) const { return pNode && (m_apOwners[0] == pNode || m_apOwners[1] == pNode); }

        int GetRole() const { return m_nRole; }
        void SetRole(int nRole) { m_nRole = nRole; }

        // The main points before and after along the spine: those of a main point are the main points next to
        // it, those of a handle the ones next to its own main point. The owner links them after building.
        CControlPoint* GetPrevMain() const { return m_pPrevMain; }
        CControlPoint* GetNextMain() const { return m_pNextMain; }
        void SetMainNeighbours(CControlPoint* pPrev, CControlPoint* pNext)
        {
            m_pPrevMain = pPrev;
            m_pNextMain = pNext;
        }

        // The point's place in its owner's list, where it stands, its curve style (0 corner, 1 linear, 2 smooth),
        // the owner's start frame with the start orientation and its inverse, the offset of the spine's start
        // and whether it takes part in editing.
        int GetIndex() const { return m_nIndex; }
        void SetIndex(int nIndex) { m_nIndex = nIndex; }
        const OxaVec3& GetPosition() const { return m_vecPosition; }
        void SetPosition(const OxaVec3& vecPosition) { m_vecPosition = vecPosition; }
        int GetStyle() const { return m_nStyle; }
        void SetStyle(int nStyle) { m_nStyle = nStyle < 0 ? 0 : (nStyle > 2 ? 2 : nStyle); }
        void SetStartFrames(const OxaMatrix3& matStart, const OxaMatrix3& matOrientation,
                            const OxaMatrix3& matOrientationInverse)
        {
            m_matStart = matStart;
            m_matOrientation = matOrientation;
            m_matOrientationInverse = matOrientationInverse;
        }
        const OxaMatrix3& GetStartFrame() const { return m_matStart; }
        const OxaMatrix3& GetOrientation() const { return m_matOrientation; }
        const OxaMatrix3& GetOrientationInverse() const { return m_matOrientationInverse; }
        const OxaVec3& GetOffset() const { return m_vecOffset; }
        void SetOffset(const OxaVec3& vecOffset) { m_vecOffset = vecOffset; }
        bool IsActive() const { return m_bActive; }
        void SetActive(bool bActive) { m_bActive = bActive; }
        // The points just before and after along the list: an anchor's are its two handles, a handle's only its
        // own anchor (on the side of that anchor).
        CControlPoint* GetPrevPoint() const { return m_pPrevPoint; }
        CControlPoint* GetNextPoint() const { return m_pNextPoint; }
        void SetPointNeighbours(CControlPoint* pPrev, CControlPoint* pNext)
        {
            m_pPrevPoint = pPrev;
            m_pNextPoint = pNext;
        }

        // Set when the tree model lists the point and has handed it to the active view.
        bool m_bRegistered = false;

    private:
        CNode* m_apOwners[2] = {nullptr, nullptr};
        int m_nRole = eRoleAnchor;
        CControlPoint* m_pPrevMain = nullptr;
        CControlPoint* m_pNextMain = nullptr;
        CControlPoint* m_pPrevPoint = nullptr;
        CControlPoint* m_pNextPoint = nullptr;
        int m_nIndex = 0;
        int m_nStyle = 0;
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecOffset;
        OxaMatrix3 m_matStart;
        OxaMatrix3 m_matOrientation;
        OxaMatrix3 m_matOrientationInverse;
        bool m_bActive = false;
};
