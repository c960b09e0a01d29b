#pragma once
// Oxa3dCamera: the base of the 3D view's cameras. A display object, so a camera sits in the scene graph and
// is selected and drawn like any other object; it adds the operations through which a projection of the
// view applies the camera and asks for its projection mode. Abstract: applying the view has no default.
#include "OxaDisplayObject.h"

class Oxa3dCameraDef;

class Oxa3dCamera : public OxaDisplayObject
{
    public:
        // Projection modes.
        enum EProjectionMode : int
        {
            eProjectionPerspective = 0,
            eProjectionOrthographic = 1
        };

        Oxa3dCamera();
        ~Oxa3dCamera() override;

        // Sets the current OpenGL colour to GetDrawColor.
        void ApplyDrawColor() override;
        // Yellow (1, 1, 0, 1) while the camera is selected, (0.9, 0.8, 1, 1) otherwise.
        OxaVec4 GetDrawColor() const;

        // Loads the camera's viewing transform; the projection sets up its matrix afterwards.
        virtual void ApplyView(SViewportCamera* pViewport) = 0;
        // Takes over another camera's settings; the base copies nothing.
        virtual void CopyFrom(const Oxa3dCamera* pOther) {}
        virtual int GetProjectionMode();
        virtual void SetProjectionMode(int nMode);

    private:
        Oxa3dCameraDef* m_pCameraDef;
};
