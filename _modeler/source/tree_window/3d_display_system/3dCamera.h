#pragma once
// C3dCamera: the interactive camera of a perspective view. The projection that owns it hands it every mouse event,
// frame set-up and framing of its viewport; the camera turns them into navigation through the navigation object it
// owns (the class chosen by "Navigation type"), or, with "Handle zooming by" set to the field of view, changes its
// field of view on the wheel and the zoom drag. Its twelve view properties are not saved with the object: the
// projection writes the navigation state and the camera's own element (SaveCameraXml). Draws nothing.
#include "oxacommon/Oxa3dCamera.h"

#include <cstdint>

class CNavigation;

class C3dCamera : public Oxa3dCamera
{
    public:
        // Named "Camera", with a standard navigation, the twelve properties at their defaults and translation,
        // rotation and scale; its bounding box is the zero box.
        C3dCamera();
        ~C3dCamera() override;
        C3dCamera(const C3dCamera&) = delete;
        C3dCamera& operator=(const C3dCamera&) = delete;

        // One of three icons by the navigation type; none for another value.
        OxaTexture* GetIcon() override;
        const OxaVec4* GetDisplayColor() override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Camera"; }
        bool IsAnimating() override;
        // Only the navigation's state.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override { Calculate(); }
        // "Look at focal point" turns the camera to its linked object; other buttons do nothing.
        void OnPropertyAction(OxaProperty* pProperty) override;
        std::string GetPropertyTooltip(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}

        // The camera matrix (the stored world matrix), the view matrix (its inverse), the field of view and the
        // set-up flag; hands the linked object's world matrix (or the identity) to the navigation.
        void ApplyView(SViewportCamera* pViewport) override;
        // "Frozen": 0 Normal, 1 Frozen, 2 Locked.
        int GetMovementMode() override;
        // From another C3dCamera: a clone of its navigation, its navigation type and scale pair, movement Normal.
        // Any other object changes nothing.
        void CopyFrom(const OxaDisplayObject* pOther) override;
        void OnMouseUp(OxaMouseState* pState) override;
        void OnMouseWheel(OxaMouseState* pState, int16_t nDelta) override;
        void OnMouseMove(OxaMouseState* pState, bool* pRebase, float fDx, float fDy) override;
        // Frames the box widened by the factor (for a linked camera, a cube about the linked object's origin that
        // holds it), with the pivot at its centre (at the linked object's box centre).
        void FrameBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        // "Navigation type", "Translation scale", "Rotation scale", "Grid size", "Field of view".
        void GetViewProperties(std::vector<OxaProperty*>& vecProperties) override;
        void SelectFocalPoint() override;
        void LookAtTarget() override;
        OxaProperty* GetNavigationTypeProperty() override { return m_pNavigationType; }
        // Half the "Grid size".
        float GetGridExtent() override;

        // The camera's own element "Special_Camera_Attributes" under the cursor's element: the navigation type, the
        // scale pair and the 16 elements of the transform matrix. Loading switches the navigation first; missing
        // values take 0, 1 and the identity, non-finite ones their defaults. Saving answers whether it wrote.
        bool SaveCameraXml(OxaXMLInterface& xml);
        bool LoadCameraXml(OxaXMLInterface& xml);
        // Scales the pivot and the camera position (CNavigation::Scale).
        void ScaleNavigation(float fFactor);
        CNavigation* GetNavigation() const { return m_pNavigation; }

        // Applies the changed properties: the projection type, a new navigation type (SwitchNavigation), else the
        // scale pair into the navigation.
        void Calculate();
        // Installs a navigation of the type (0 standard, 1 trackball, 2 traveler) that takes over the whole state of
        // the current one and applies it; the same type does nothing; another value prints an error once and keeps
        // the navigation. Through the property the type never leaves 0 to 2 (its items bound it).
        void SwitchNavigation(int nType);

        OxaProperty* m_pProjectionType;
        OxaProperty* m_pNavigationType;
        OxaProperty* m_pTranslationScale;
        OxaProperty* m_pRotationScale;
        OxaProperty* m_pGridSize;
        OxaProperty* m_pMovementLock;
        OxaProperty* m_pColor;
        OxaProperty* m_pFieldOfView;
        OxaProperty* m_pIconScale;
        OxaProperty* m_pTarget;
        OxaProperty* m_pLookAtButton;
        OxaProperty* m_pZoomHandling;
        int32_t m_nCurrentNavigationType = 0;
        CNavigation* m_pNavigation;

    private:
        // Copies "Translation scale" and "Rotation scale" into the navigation's camera scale pair.
        void RefreshNavigationScales();
        // The wheel and drag step of the field-of-view zoom: Alt alone 4, Control alone 0.25, else 1.
        static float FieldOfViewStep();
        void ChangeFieldOfView(float fNewValue);
        // The centre of the linked object's own box, the origin when it has none.
        OxaVec3 GetLinkedPivot() const;
};
