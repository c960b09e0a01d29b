#pragma once
// CFinNode: a fin: blades standing on the parent surface (type key "Fin"). So far only its identity: the
// property template, placement, geometry and drawing of the type are still to come.
#include "nodes/core/NodeType.h"

class CFinNode : public TNodeType<CFinNode, 1, 1, 2>
{
    public:
        CFinNode() = default;
        ~CFinNode() override;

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
