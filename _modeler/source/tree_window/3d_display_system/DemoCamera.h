#pragma once
// CDemoCamera: the self-animating camera of a tree window. A viewport that looks through it keeps redrawing while the
// window calls Animate once per frame: the camera flies slow random shots of 4 seconds each around the scene box, an
// eye and a target that drift and sway, drawn from the random table; a mouse press in the view starts the next shot.
// The window starts it at a random place of the table so that two windows fly different shots. Draws nothing.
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
        bool IsSceneObject() override { return true; }
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}
        // The camera matrix, its inverse and a field of view of 45 degrees.
        void ApplyView(SViewportCamera* pViewport) override { FillViewRecord(pViewport, 45.0f); }
        // The next Animate starts a new shot.
        void OnMouseDown(OxaMouseState* pState) override { m_fNextShotTime = 0.0f; }

        // One frame at the time (seconds) of the scene box, whose bottom is raised to the ground (z = 0) first: past
        // the shot's end a new shot is drawn (21 values of the random table), then the eye and the target of the
        // time become the camera's transform and world matrix. A box that is empty or lies below the ground draws no
        // shot and leaves the camera where it is, as does a shot whose eye would look straight along the vertical
        // or sit on the target. Always true.
        bool Animate(float fTime, OxaBox box);

        float m_fLastTime = 0.0f;
        OxaVec3 m_vecEye;
        OxaVec3 m_vecEyeBase;
        float m_fEyeAmplitude = 0.0f;
        OxaVec3 m_vecEyeDrift;     // per second
        OxaVec3 m_vecEyeFrequency; // radians per second, per axis
        OxaVec3 m_vecTarget;
        OxaVec3 m_vecTargetBase;
        float m_fTargetAmplitude = 0.0f;
        OxaVec3 m_vecTargetDrift;
        OxaVec3 m_vecTargetFrequency;
        float m_fNextShotTime = 0.0f;
        // Position in the random table, 0 to 9999.
        uint32_t m_nRandomIndex = 0;

    private:
        void DrawShot(float fTime, const OxaBox& box);
};
