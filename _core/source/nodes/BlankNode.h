#pragma once
// CBlankNode: the example node type (type key "Blank"): one curve property "Example:Placeholder", one
// property-pane tab, placement on its parent and no geometry. The smallest complete node type.
#include "nodes/core/NodeType.h"

class CBlankNode : public TNodeType<CBlankNode, 1, 1, 2>
{
    public:
        CBlankNode() = default;
        ~CBlankNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool CanHaveChildren() const override { return false; }
        void PropertiesChanged() override;
        // Hides the node-edit row "Common:Number of children" and every property about forces.
        bool IsPropertyVisible(OxaProperty* pProperty) override;

        OxaVec4 GetTypeColor() const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        float GetLength() const override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;

        // The type's own operation: its one property-pane tab, "Example".
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
};
