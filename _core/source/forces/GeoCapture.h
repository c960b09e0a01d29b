#pragma once
// CGeoCapture: one dot of the "Mesh helper" capture tool, with which a hand-drawn spine is drawn onto existing
// geometry. A pair of dots (a start dot and an end dot, each the other's buddy by pointer and by identifier)
// marks where the spine starts and ends; dragged, a dot snaps into the node under the cursor. The start dot owns
// a sequence of points picked on the geometry between the two; "Send spine..." turns the sequence into an
// evenly resampled polyline and, on the picked parent node, either creates a spine generator from the internal
// spine template or adds a hand-drawn node to an existing hand-drawn spine generator of that parent. The tree
// model owns its captures; GUI thread only.
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>
#include <vector>

class CGenerator;
class CNode;
class CTreeModel;

class CGeoCapture : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // The message that tells how to place the dot quickly ("Hold 'T' and click on the mesh ...").
        static constexpr int32_t c_nMessagePlacementHint = 3;

        explicit CGeoCapture(CTreeModel* pModel);
        // A buddy left behind no longer points here.
        ~CGeoCapture() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "GeoCapture"; }
        // The tree window's view lists it with the model's other scene objects; it is no part of the tree.
        bool IsSceneObject() override { return true; }
        bool IsModelObject() override { return false; }
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }
        // The "Extra" content of the model file: type, both identifiers, the suggested radius and, for a start
        // dot, its point sequence.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        // The four buttons (GeoCaptureActions.cpp); the transform's reset buttons go to the transform.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* /*pProperty*/) override { return true; }
        // Keeps the ends of the owner's sequence on the two dots when a dot moves.
        void UpdateChildren(bool bFromParent) override;
        // Snaps the dot into the node under the cursor: onto a branch's spine, else midway through the surface
        // along the pick ray; the radius there (0.6 of it) becomes the suggested radius.
        void Drag(const OxaVec3& vecPosition, const OxaVec3& vecLook, bool bFlag, OxaDisplayObject* pTarget,
                  const OxaVec3& vecRayOrigin, const OxaVec3& vecRayEnd) override;
        // The picks the capture asks the tree window for: the parent node of the new spine (mode 1) and the
        // points of the sequence (mode 2).
        void OnNodePicked(OxaDisplayObject* pObject) override;
        void OnPointPicked(const OxaVec3& vecHit, CNode* pNode) override;
        std::string GetPickPrompt(int ePickKind) override;
        // The sprite (30 pixels across at size 1), and from a start dot the line or sequence to its buddy
        // (GeoCaptureDrawing.cpp). Nothing in the final picture.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;

        // The capture whose sequence this dot's actions work on: itself for a start dot, else its buddy.
        CGeoCapture* GetSequenceOwner();
        // The sequence becomes the two dot positions (an error without a buddy).
        void ResetSequence();
        // The sequence resampled to ten points per sequence point, evenly by arc length; with fewer than two
        // sequence points the two dot positions.
        std::vector<OxaVec3> GetSpinePoints();
        // A generator "Spine" from the internal spine template, linked one level below the parent node's
        // generator, with one hand-drawn node along the points; null when nothing was made.
        CGenerator* CreateSpineGenerator(CNode* pParent, const std::vector<OxaVec3>& vecPoints);
        // A new hand-drawn node of the generator along the points, a child of the parent; null when the link
        // would make a cycle.
        CNode* AddSpineNode(CNode* pParent, CGenerator* pGenerator, const std::vector<OxaVec3>& vecPoints);

        CTreeModel* m_pModel; // the owner
        int32_t m_eType = 0;  // 0 start dot (the owner of the sequence), 1 end dot; any other value a plain point
        CGeoCapture* m_pBuddy = nullptr;    // the other dot of the pair, not owned; null without one
        SGuid m_guidID;                     // this dot's identifier, kept in the file
        SGuid m_guidBuddyID;                // the buddy's identifier
        float m_fSuggestedRadius = -1.0f;   // the radius proposed for the new spine; -1 until a snap or pick
        std::vector<OxaVec3> m_vecSequence; // the points from start to end (start dot only)
        OxaVec4 m_vecColor = OxaVec4(0.188f, 0.835f, 0.784f, 1.0f);
        float m_fSize = 1.0f;             // the sprite's size factor
        bool m_bDrawnThisFrame = false;   // drawn in the main pass; the overlay pass draws only then
        int32_t m_nSelectedPoint = -1; // none
        SMessageCollector m_sMessageCollector;
        // The action buttons (owned by the property container).
        OxaProperty* m_pSetSequence = nullptr;
        OxaProperty* m_pClearSequence = nullptr;
        OxaProperty* m_pSendSpine = nullptr;
        OxaProperty* m_pSelectBuddy = nullptr;
};

// Pairs the captures again after they were read (a file opened, an undo step applied): every capture whose
// buddy identifier names another capture's identifier becomes that capture's buddy, and both keep each other's
// identifier. Pointers to captures that are gone are dropped first.
void PairGeoCaptures(const std::vector<CGeoCapture*>& vecCaptures);
