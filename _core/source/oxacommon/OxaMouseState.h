#pragma once
// OxaMouseState: the current mouse position and buttons, filled by the view widget and handed to its
// display system with every mouse event.
#include "oxacommon/OxaVector.h"

#include <cstdint>

class OxaMouseStateDef;

// The mouse-state record. Positions are in pixels, x from the left edge and y from the bottom edge of the
// view (view height minus the widget's y).
struct SMouseState
{
        // The button of the current event.
        enum EButton : int32_t
        {
            eButtonLeft = 0,
            eButtonMiddle = 1,
            eButtonRight = 2,
            eButtonNone = 4
        };

        bool bLeftDown = false;
        bool bMiddleDown = false;
        bool bRightDown = false;
        OxaVec2 vecPosition;
        OxaVec2 vecSecondPosition; // a further point kept with the state
        int32_t nButton = eButtonNone;
};

class OxaMouseState
{
    public:
        OxaMouseState();
        ~OxaMouseState();
        OxaMouseState(const OxaMouseState&) = delete;
        OxaMouseState& operator=(const OxaMouseState&) = delete;

        SMouseState& GetRecord();
        const SMouseState& GetRecord() const;

        // Set by a caller on a synthetic state to ask for a rotate drag or a pan drag whatever buttons are held;
        // the standard navigation honours them. A fresh state has both clear.
        bool m_bRequestRotate = false;
        bool m_bRequestPan = false;

    private:
        OxaMouseStateDef* m_pDef;
};
