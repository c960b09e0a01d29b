#pragma once
// CBlankNode: the example node type (type key "Blank"): one curve property "Example:Placeholder", one
// property-pane tab, placement on its parent and no geometry. The smallest complete node type.
#include "Node.h"
#include "NodePropertyValue.h"

class CBlankNode : public CNode
{
    public:
        CBlankNode();
        ~CBlankNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        void PropertiesChanged() override;
        // Hides the node-edit row "Common:Number of children" and every property about forces.
        bool IsPropertyVisible(OxaProperty* pProperty) override;

        OxaVec4 GetTypeColor() const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        CNode* CreateNew() const override;
        CNode* CreateArray(uint32_t nCount) const override;
        uint32_t GetObjectSize() const override;
        std::vector<std::string>& GetSeedNames() const override;
        std::vector<SPropertyRecord>& GetPropertyRecords() const override;
        std::vector<int>& GetPropertyOrder() const override;
        std::map<std::string, int>& GetPropertyIndexMap() const override;
        int32_t* GetSeedCursor(int nSeed) override;
        void BuildPropertyTemplate() override;
        void SetAuxPrimary(int nSlot, int32_t nValue) override;
        void SetAuxSecondary(int nSlot, int32_t nValue) override;
        bool IsAuxSecondaryUnset(int nSlot) const override;
        int32_t GetAuxPrimary(int nSlot) const override;
        int32_t GetAuxSecondary(int nSlot) const override;
        float GetLength() const override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           OxaVec3& vecDirection, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;

        // The type's own operation: its one property-pane tab, "Example".
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

    private:
        static constexpr int c_nRecordCount = 1;
        static constexpr int c_nSeedCount = 1;
        static constexpr int c_nAuxCount = 2;

        SNodePropertyValue m_aValues[c_nRecordCount];
        int32_t m_anAux[c_nAuxCount] = {0, 0};
        int32_t m_anSeedCursors[c_nSeedCount] = {0};
};
