#pragma once
// CCageNode: the collecting point of one subdivision surface (type key "Cage"). So far only its identity: the
// property template, placement, geometry and drawing of the type are still to come.
#include "NodeType.h"

#include <vector>

class CCageNode : public TNodeType<CCageNode, 1, 1, 2>
{
    public:
        CCageNode() = default;
        // A cage owned by another node: the owner's template records that hold the subdivision level and the
        // relax value.
        CCageNode(int nLevelRecord, int nRelaxRecord);
        ~CCageNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           OxaVec3& vecDirection, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // What an owning node calls before the cage computes its surface: placement and overlay do nothing
        // yet, and the cage has no faces.
        bool ComputePlacement() override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        int GetSubDFaceCount() const override;
        int GetLevelRecord() const { return m_nLevelRecord; }
        int GetRelaxRecord() const { return m_nRelaxRecord; }

        // The subdivision level the surface is refined to. Simplified: the stored level.
        int GetSubdivisionLevel() const;
        // Adds a node that offers cage faces; safe from the workers of the node computation.
        void AppendContributingNode(CNode* pNode);
        const std::vector<CNode*>& GetContributingNodes() const { return m_vecContributingNodes; }
        int m_nSubdivisionLevel = 0;

    private:
        int m_nLevelRecord = -1; // -1: the cage has no owner
        int m_nRelaxRecord = -1;
        std::vector<CNode*> m_vecContributingNodes; // borrowed
};
