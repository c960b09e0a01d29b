#pragma once
// CLeafMeshNode: one leaf made from a mesh asset (type key "Leaf Mesh"). So far only its identity: the
// property template, placement, geometry and drawing of the type are still to come.
#include "NodeType.h"

class CLeafMeshNode : public TNodeType<CLeafMeshNode, 1, 1, 2>
{
    public:
        CLeafMeshNode() = default;
        ~CLeafMeshNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Older files kept one wind setting set: it becomes the settings of every current wind type.
        void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties) override;
        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           OxaVec3& vecDirection, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
};
