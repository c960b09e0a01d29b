#pragma once
// CTravelerNavigation (type 2): first person. A left drag turns the camera about the vertical and walks it on the
// horizontal plane, a drag with left and middle actions looks around, a middle drag slides it sideways and up or
// down (along its up axis with Shift), the wheel tilts the view. The pivot rides along the view axis at the look
// distance (the length of the camera-to-pivot offset, which the traveler never changes), so that it is the centre
// of the orbit after a switch to another type. The reverse preferences and the gesture tests play no part.
#include "tree_window/3d_display_system/Navigation.h"

class CTravelerNavigation : public CNavigation
{
    public:
        using CNavigation::CNavigation;

        CNavigation* Clone() const override { return new CTravelerNavigation(*this); }
        int GetType() const override { return 2; }
        void MouseWheel(OxaMouseState* pState, int16_t nDelta) override;
        void MouseMove(OxaMouseState* pState, bool* pMoved, float fDx, float fDy) override;
        // Looks at the pivot from two longest sides along a x b (never exactly vertical), then Apply.
        void FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB) override;
        // The traveler's speeds (translation 0.0075 of the longest extent, rotation 0.25) and a level camera that
        // keeps its view direction and position.
        void Apply() override;
        void DrawPivot(float fSize) override {}

    private:
        // The pose written, then the pivot at the look distance ahead of the read-back pose.
        void CommitAhead(SPose& pose);
        void PlacePivotAhead(const OxaMatrix4& matPose);
};
