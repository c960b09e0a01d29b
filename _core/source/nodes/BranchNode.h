#pragma once
// CBranchNode: the branch: a spine with its skin (type key "Branch"). So far only its identity: the
// property template, placement, geometry and drawing of the type are still to come.
#include "NodeType.h"

class CBranchNode : public TNodeType<CBranchNode, 1, 1, 2>
{
    public:
        CBranchNode() = default;
        ~CBranchNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           OxaVec3& vecDirection, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Material choices offer "Inherited": the parent's material.
        bool CanInheritMaterial() const override { return true; }
};
