#pragma once
// CTopoHelper: a dot handle of the mesh converter in the 3D view. Each marks one of its owner's dots (kind 0
// top, 1 bottom, 2 custom blend point) and is moved and turned through its transform rows. Dragged over the
// owner's mesh, the dot drops into the middle of the mesh's cross-section under the mouse; "Actions:Center"
// centres it where it stands; the placement can be copied to a clipboard shared by every open tree and pasted
// onto another dot. The owner forgets it when it goes away (ReleaseHelper) and detaches it when the owner goes
// first, so neither calls the other once freed. GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CConversionToolsNode;
class OxaProperty;

class CTopoHelper : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // The tip shown with a new dot ("Hold 'T' and click on the mesh for fast placement").
        static constexpr int32_t c_nMessagePlacementHint = 3;
        // The dot's width and height on screen in pixels at icon scale 1.
        static constexpr float c_fIconPixels = 40.0f;

        // The one placement record that every dot of every open tree copies into and pastes from.
        struct SPlacementClipboard
        {
                bool m_bValid = false;
                OxaVec3 m_vecTranslation;
                OxaMatrix3 m_matRotation;
        };

        CTopoHelper(CConversionToolsNode* pOwner, int nKind, const OxaVec3& vecColor);
        // Tells a still attached owner to forget this helper.
        ~CTopoHelper() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;

        // Becoming selected lets the owner turn the dot to its region's end again.
        void SetSelected(bool bSelected) override;
        // "Actions:Center", "Actions:Copy placement" and "Actions:Paste placement"; the reset buttons go to the
        // transform.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* /*pProperty*/) override { return true; }
        // A changed transform moves the owner's dot, then the owner may turn the dot; nothing while busy.
        void UpdateChildren(bool bFromParent) override;
        bool IsModelObject() override { return false; }
        bool IsSceneObject() override { return true; }
        bool IsCollectedWhenSelected() override { return true; }
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }
        // Drops the dot into the middle of the owner's mesh where the mouse ray crosses it; only over the owner or
        // its mesh. The owner hears of the move at the next rebuild of the matrix.
        void Drag(const OxaVec3& vecPosition, const OxaVec3& vecLook, bool bFlag, OxaDisplayObject* pTarget,
                  const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd) override;
        // The icon of the kind, 40 pixels across whatever the distance (TopoHelperDrawing.cpp).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;

        // The owner puts the dot where its own dot lies: the helper takes that as the dot it holds and does not
        // hand it back, which would move the owner's stored dot by the rounding of its frame and compute it again.
        void PlaceAtOwnerDot(const OxaVec3& vecWorld);
        // The owner is going away: the helper stops calling it.
        void DetachOwner() { m_pOwner = nullptr; }
        CConversionToolsNode* GetOwner() const { return m_pOwner; }
        int GetKind() const { return m_nKind; }
        const OxaVec3& GetColor() const { return m_vecColor; }
        // Whether the owner showed the helper at its last normal draw.
        bool WasShownInLastDraw() const { return m_bShownInLastDraw; }
        void SetShownInLastDraw(bool bShown) { m_bShownInLastDraw = bShown; }

        // The process-wide placement record.
        static SPlacementClipboard& PlacementClipboard();

    private:
        // Moves the dot to the middle of the owner's mesh around its dot along the region's end.
        void CenterOnMesh();
        void CopyPlacement();
        void PastePlacement();
        // The owner's world dot of this kind.
        OxaVec3 OwnerDot() const;

        CConversionToolsNode* m_pOwner; // borrowed; null once detached
        OxaVec3 m_vecColor;
        float m_fIconScale = 1.0f;
        int m_nKind;
        bool m_bShownInLastDraw = false;
        bool m_bBusy = false; // the helper moves itself or the owner turns it: the owner is not told
        // The world dot last handed to the owner or received from it: a rebuild of the matrix at that dot is no
        // move of the user's and the owner is not told.
        OxaVec3 m_vecOwnersDot;
        bool m_bOwnerHasDot = false;
        OxaProperty* m_pCenterAction = nullptr;
        OxaProperty* m_pCopyAction = nullptr;
        OxaProperty* m_pPasteAction = nullptr;
        SMessageCollector m_sMessageCollector;
};
