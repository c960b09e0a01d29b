#pragma once
// CDecalNode: a decal (type key "Decal"): a small mesh (the cut-out mesh of its material, or the built-in grid)
// laid onto the surface of its parent node, each vertex cast onto the parent along the placement frame and
// lifted slightly off it, with children of its own at the mesh's anchors. What it shares with the mesh detail
// lives in CSurfaceMeshNode; its template, placement and geometry are its own.
#include "nodes/DecalNode/DecalNodeTemplate.h"
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"
#include "nodes/core/NodeType.h"

struct SMeshInfo;

class CDecalNode : public TNodeType<CDecalNode, eDecalRecordCount, 2, 2, CSurfaceMeshNode>
{
    public:
        // The auxiliary pair of "Mesh:Material": the generator's area choice and the node value.
        static constexpr int c_nMaterialSlot = 0;
        // Messages of the decal's geometry.
        static constexpr int32_t c_nMessageNoMesh = 67;
        static constexpr int32_t c_nMessageNoSeasonMaterial = 68;

        CDecalNode() = default;
        ~CDecalNode() override;

        // Identity and template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        static const char* GetGeneratorIconPath();
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        float GetGeometrySize() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        OxaMatrix3 GetFrame(int nVertex) const override;
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int nLevel) override;

        // The shared behaviours' view of the decal.
        const SSurfaceMeshRecords& GetSurfaceRecords() const override;
        int GetSkinsPerLevel() const override { return 1; }
        int32_t GetBufferKind() const override { return c_nDecalBufferKind; }
        void RebuildGrownGeometry() override;

        // Compute stages.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;

        // Lays the mesh of level index j (LOD fraction x) onto the parent into the skin. Leaves the skin as it was
        // when there is no mesh; builds nothing (skin empty) when the level choice wants no level.
        void BuildDecalSkin(SSurfaceMeshLod& sRecord, int nLodIndex, float x);
        // The mesh the decal lays down: its mesh asset, else the built-in grid; null when neither is there.
        const SMeshInfo* GetDecalMesh() const;

    private:
        // The skin of level k (level 0: the main skin) marked empty, its counts to 0.
        void MarkLevelEmpty(int nLevel);
        // The material's height at texture coordinates (u, v); 0.5 without a height map.
        float SampleHeight(float u, float v) const;

        // The size the geometry stage computed, before the mesh's scale factor: every level scales it once.
        float m_fUnscaledSize = 0.0f;
};
