#pragma once
// CSceneCamera: a camera placed in the tree's scene, from which renders and captures are taken. Its kind
// ("Settings:Type": 0 "Perspective", 1 "Orthographic", 2 "FBX camera") and the perspective lens ("Settings:FOV" in
// degrees, the full vertical angle, "Settings:Near", "Settings:Far") are properties; it is placed by its translation
// and rotation (no scale) and looks along its local +Y with +Z up.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaDisplayObject.h"

class CTreeModel;

class CSceneCamera : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // Named "Capture Object", a perspective camera of 45 degrees from 0.01 to 100; the creating commands give it a
        // unique name.
        explicit CSceneCamera(CTreeModel* pModel);
        ~CSceneCamera() override = default;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "SceneCamera"; }
        // The tree window's view lists it with the model's other scene objects.
        bool IsSceneObject() override { return true; }

        CTreeModel* m_pModel; // the owner
        OxaProperty* m_pType;
        OxaProperty* m_pFieldOfView;
        OxaProperty* m_pNear;
        OxaProperty* m_pFar;
};
