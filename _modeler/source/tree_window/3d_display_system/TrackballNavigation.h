#pragma once
// CTrackballNavigation (type 1): orbits the pivot in the camera's own axes with no preferred up direction, so the
// horizon can tilt. Wheel, zoom and pan are the standard navigation's; framing takes its orientation from the two
// directions it is given, and Apply keeps the orientation and restores the offset from the pivot.
#include "tree_window/3d_display_system/Navigation.h"

class CTrackballNavigation : public CNavigation
{
    public:
        using CNavigation::CNavigation;

        CNavigation* Clone() const override { return new CTrackballNavigation(*this); }
        int GetType() const override { return 1; }
        void MouseWheel(OxaMouseState* pState, int16_t nDelta) override { OrbitWheel(nDelta); }
        void MouseMove(OxaMouseState* pState, bool* pMoved, float fDx, float fDy) override
        {
            OrbitDrag(pState, pMoved, fDx, fDy, true);
        }
        // Right axis a, up b, back a x b; the camera two longest sides from the pivot along a x b.
        void FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB) override;
        void Apply() override;
};
