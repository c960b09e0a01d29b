#pragma once
// CStandardNavigation (type 0): the turntable orbit every camera starts with. A rotate drag swings the camera about
// the world vertical through the pivot and tilts it about its right axis, a pan drag slides pivot and camera in the
// view plane, a zoom drag or the wheel dollies towards or away from the pivot, Shift with the zoom drag carries
// pivot and camera along the view axis. Apply turns the camera where it stands to look at the pivot, level.
#include "tree_window/3d_display_system/Navigation.h"

class CStandardNavigation : public CNavigation
{
    public:
        using CNavigation::CNavigation;

        CNavigation* Clone() const override { return new CStandardNavigation(*this); }
        int GetType() const override { return 0; }
        void MouseWheel(OxaMouseState* pState, int16_t nDelta) override { OrbitWheel(nDelta); }
        void MouseMove(OxaMouseState* pState, bool* pMoved, float fDx, float fDy) override
        {
            OrbitDrag(pState, pMoved, fDx, fDy, false);
        }
        // Looks level from the camera's own orientation (the default diagonal view for a camera without rotation)
        // at the pivot from two longest sides away.
        void FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB) override;
        void Apply() override;
};
