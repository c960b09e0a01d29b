#pragma once
// CBaseNode: a base placed where a projector's ray hit the model (type key "Base"). It has no geometry of its
// own: it carries a frame, built from the hit's directions and four orientation choices, that its children
// grow from, and it refers to the node that was hit.
#include "generators/BaseReference.h"
#include "nodes/core/NodeType.h"

class CBaseNode : public TNodeType<CBaseNode, 5, 1, 2>
{
    public:
        // The template's records, by index.
        enum ERecord : int
        {
            eRecordPointAxis = 0,
            eRecordPointTowards = 1,
            eRecordAlignAxis = 2,
            eRecordAlignWith = 3,
            eRecordReferences = 4
        };

        CBaseNode() = default;
        ~CBaseNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        // Hides the node-edit row "Common:Number of children".
        bool IsPropertyVisible(OxaProperty* pProperty) override;

        OxaVec4 GetTypeColor() const override;
        bool IsBaseType() const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // With a valid position, the node that the ray hit (when there is one); otherwise the node itself.
        CNode* GetReferencedNode() const override;
        CNode* AsNode() override;
        CNode* GetSurfaceNode() override;
        CNode* GetReferenceTarget() override;
        CNode* GetAttachmentOwner() override;
        void GetPlacementParameters(CNode* pParent, float& fAbsoluteStart, float& fRelativeStart,
                                    float& fAngleStart) override;
        float GetLength() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        void ResetReference() override;
        // Places the node on its hit and turns its frame as the orientation choices ask.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool AffectsProxyCulling() const override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool HasOwnAttachment() const override;
        bool OffersInheritChoice() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        bool SkipsGeneration() const override;
        bool HasNoChildren() const override;
        bool SupportsClickPlacement() const override;
        int GetManipulatorMode() const override;
        void ResetBase() override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // The node's copy of its generator's record of the hit (the ray direction survives a reset).
        SBaseReference m_sBaseReference = ResetBaseReference(SBaseReference());

    private:
        static SBaseReference ResetBaseReference(SBaseReference sReference);
        // A combo record as the generator set it plus the node's edit offset.
        int32_t GetEditedInt(int nRecord) const;
        // The world direction of an axis choice of the current frame ("X" ... "-Z"; (0, 0, 1) otherwise).
        OxaVec3 GetFrameAxis(int32_t nChoice) const;
        // The direction a "Towards" or "With" choice names.
        OxaVec3 GetTargetDirection(int32_t nChoice) const;
        // The node that the hit named, while the generator's list still names it; null otherwise.
        CNode* GetHitNode() const;
        bool HasReference() const;
};
