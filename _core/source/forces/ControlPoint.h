#pragma once
// CControlPoint: one on-screen control point of a hand-drawn spine. Its owner nodes create and destroy it; the
// tree model lists it while it is shown, and the active view may hold it (hovered, picked) until the model
// tells the view to forget it. A point where two spines meet has two owners.
#include "oxacommon/OxaDisplayObject.h"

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

        // Set when the tree model lists the point and has handed it to the active view.
        bool m_bRegistered = false;

    private:
        CNode* m_apOwners[2] = {nullptr, nullptr};
        int m_nRole = eRoleAnchor;
        CControlPoint* m_pPrevMain = nullptr;
        CControlPoint* m_pNextMain = nullptr;
};
