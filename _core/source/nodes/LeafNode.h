#pragma once
// CLeafNode: the older leaf: a camera-facing card or a mesh copy on its parent (type key "Leaf"). So far only its
// identity: the property template, placement, geometry and drawing of the type are still to come.
#include "nodes/core/NodeType.h"

class CLeafNode : public TNodeType<CLeafNode, 1, 1, 2>
{
    public:
        CLeafNode() = default;
        ~CLeafNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool CanHaveChildren() const override { return false; }
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
};
