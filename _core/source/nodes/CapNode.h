#pragma once
// CCapNode: a cap: a displaced dome with a lip that closes a branch end (type key "Cap"). So far only its identity: the
// property template, placement, geometry and drawing of the type are still to come.
#include "nodes/core/NodeType.h"

class CCapNode : public TNodeType<CCapNode, 1, 1, 2>
{
    public:
        CCapNode() = default;
        ~CCapNode() override;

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
