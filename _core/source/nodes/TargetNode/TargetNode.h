#pragma once
// CTargetNode: a placement aid (type key "Target") that finds a point on its parent's surface and a frame there:
// along a ray on its own Z axis ("Laser"), at the closest surface point ("Closest point"), at its own place
// ("Manual"), at the point it found before ("Target locked"), or not at all ("Disabled"). The frame turns one
// chosen axis towards one chosen direction, then about that axis so that a second axis lines up with a second
// direction. The children of a target generator attach at that point with that frame. The node sits on its
// parent's position offset by its gizmo offset and shows a small marker mesh there; its overlay is a sphere and a
// line to the target.
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

class CTargetNode : public TNodeType<CTargetNode, 6, 1, 2>
{
    public:
        enum ERecord
        {
            eRecordSize = 0,
            eRecordStyle = 1,
            eRecordPointAxis = 2,
            eRecordPointTowards = 3,
            eRecordAlignAxis = 4,
            eRecordAlignWith = 5,
            eRecordCount = 6
        };
        enum EStyle
        {
            eStyleLaser = 0,
            eStyleClosestPoint = 1,
            eStyleManual = 2,
            eStyleLocked = 3,
            eStyleDisabled = 4
        };
        // The directions "Settings:Point:Towards" and "Settings:Align:With" choose from.
        enum EDirection
        {
            eDirectionNormal = 0,
            eDirectionTangent = 1,
            eDirectionBinormal = 2,
            eDirectionObjectX = 3,
            eDirectionObjectY = 4,
            eDirectionObjectZ = 5,
            eDirectionWorldX = 6,
            eDirectionWorldY = 7,
            eDirectionWorldZ = 8,
            eDirectionTarget = 9
        };

        CTargetNode() = default;
        ~CTargetNode() override;

        // Identity and template (TargetNode.cpp).
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;

        // The gizmo offset and the target point ("m_fGizmoOffset_x" ... "m_fTarget_z") before the node state;
        // reading takes each element that is there, so "Target locked" keeps its point across saving.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // A changed style, axis or direction recomputes the node and its parent.
        void PropertiesChanged() override;
        // "Common:Clear node edits", except while the document reads or writes objects.
        void OnPropertyAction(OxaProperty* pProperty) override;
        // Every row but the node-edit "Common:Number of children".
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        // Linked interactively, the gizmo steps aside from the parent: half the parent's width plus 1.1 along its
        // X axis, and one unit along its Z axis per sibling before it.
        void LinkTo(OxaDisplayObject* pNewParent, bool bRelink) override;

        // Node kinds: a helper placed once on its parent's own position, shown with its type in the header.
        bool ShowsTypeInHeader() const override;
        bool IsHelperType() const override;
        bool SkipsAnchorPlacement() const override;
        bool IsPlacementHelper() const override;
        bool SkipsGeneration() const override;
        bool HasNoChildren() const override;
        // The gizmo offset, in the parent's frame.
        OxaVec3 GetPlacementTarget() const override;
        // The generator's force rows stay hidden.
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;

        // The parent stands for the target's surface: these are the parent's answers (the node base's without a
        // parent node).
        CNode* GetSurfaceNode() override;
        float GetLength() const override;
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;

        // Placement, frame and gizmo (TargetPlacement.cpp).
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // The target point and frame (distance 0, no attachment radius); false without a target or "Disabled".
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // A click-added target: selected, its gizmo offset cleared, its anchor edits put it a tenth of the parent's
        // length before the clicked point along the view direction, its Z axis along that direction.
        void OnPlacedByClick(const OxaVec3& vecPoint, const OxaVec3& vecNormal, CNode* pParent) override;

        // Buffers and overlay (TargetOverlay.cpp): the gizmo (geometry kind 20) and, while highlighted, the
        // sphere and the line to the target or to the end of a laser that missed.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;

        // The effective values: the size and the axis and direction choices with their edits added, the style
        // with its edit's override.
        float GetEffectiveSize() const;
        int GetEffectiveStyle() const;
        int GetEffectiveChoice(int nRecord) const;

        int32_t m_nEffectiveStyle = eStyleClosestPoint; // the style of the last placement
        CSkin m_sGizmoSkin;
        OxaVec3 m_vecGizmoOffset;
        OxaVec3 m_vecTarget;
        OxaVec3 m_vecMissPoint; // where a laser that hit nothing ends
        OxaMatrix3 m_matTarget;
        bool m_bTargetFound = false;

    private:
        // Turns the target frame: the point axis towards its direction, then about it the align axis towards the
        // align direction. pHit: the surface attributes at the target, null without a hit.
        void OrientTargetFrame(const SSkinVertex* pHit);
        // A placement row of the node-edit set set to fValue (clamped, notified only when it changes), or the
        // node's edit itself while the node shows no rows.
        void SetPlacementEditValue(EPlacementEdit eEdit, float fValue);
};
