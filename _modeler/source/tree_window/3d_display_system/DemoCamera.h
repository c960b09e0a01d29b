#pragma once
// CDemoCamera: the self-animating camera of a tree window. A viewport that looks through it keeps redrawing; the
// window starts it at a random place of the random table so that two windows fly different shots.
#include "oxacommon/Oxa3dCamera.h"

#include <cstdint>

class CDemoCamera : public Oxa3dCamera
{
    public:
        // Named "Demo camera", with translation, rotation and scale properties; every member zero.
        CDemoCamera();

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Demo camera"; }
        bool IsAnimating() override { return true; }
        void ApplyView(SViewportCamera* pViewport) override {}

        // Position in the random table, 0 to 9999.
        uint32_t m_nRandomIndex = 0;
};
