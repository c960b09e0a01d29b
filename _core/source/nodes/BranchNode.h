#pragma once
// CBranchNode: the branch: a spine with its skin (type key "Branch"), for trunks, branches and twigs.
#include "NodeType.h"

class CBranchNode : public TNodeType<CBranchNode, 280, 5, 2>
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

        // Type services: template, identity of the generator box, change handling, buttons, legacy settings
        // and the wind rows.
        void BuildPropertyTemplate() override;
        // "Branch" followed by "_Polygons", "_SubD" or "_Spine" after the generator's "Skin:Type".
        std::string GetSkinTypedClassName(CGenerator* pGenerator) const override;
        int GetSeedingVersion() const override;
        int GetSeedBlockPosition() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        OxaVec4 GetTypeColor() const override;
        // False for "Skin:Type" 3 ("Spine only").
        bool HasMeshSkin(CGenerator* pGenerator) const override;
        bool IsBranchType() const override;
        bool HasSpine() const override;
        bool HasSpineGeometry() const override;
        bool SupportsHandDrawing() const override;
        void PropertiesChanged() override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        // Also marks a stitch parent, unless the model keeps stitch parents out of it.
        void InvalidateGeometry() override;
        // Copies the older spine layout's material lists and texture-coordinate settings.
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        // Resets the generator's weight curves of the wind type to their defaults.
        void ApplyWindType(int nWindType) override;
        // Drops the node's edits of the model's wind type's weight values, then the children's.
        void ClearWindEdits() override;
        // Refreshes the node-edit rows that depend on others (run after changes of records with 0x10000).
        void SyncHandDrawnProperties() override;

        // The generator-box icon and colour for a generator's "Decorator:Enabled", "Spine:Droop:Enabled" and
        // "Skin:Type" (first match: decorator, droop, SubD surfaces, spine only, polygons).
        static const char* ChooseGeneratorIcon(bool bDecorator, bool bDroop, int nSkinType);
        static OxaVec4 ChooseGeneratorColor(bool bDecorator, bool bDroop, int nSkinType);
        // "_Polygons", "_SubD", "_SubD" or "_Spine" for "Skin:Type" 0 to 3, else empty.
        static const char* GetSkinTypeSuffix(int nSkinType);
        // The node-level fit of a hand-drawn spine to the parent's mesh.
        void FitToMesh();
};
