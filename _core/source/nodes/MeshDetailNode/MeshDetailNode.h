#pragma once
// CMeshDetailNode: a mesh detail (type key "MeshDetail"): a mesh asset set onto the surface of its parent node,
// turned and scaled at the attachment point and then either sunk into the parent until its open edges are hidden
// (its normals, blend weights, colour and wind taken over from the parent near the surface, with an optional
// second skin of interior strips) or bent around the parent. What it shares with the decal lives in
// CSurfaceMeshNode; its template, placement, geometry and blending are its own.
#include "nodes/MeshDetailNode/MeshDetailNodeTemplate.h"
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"
#include "nodes/core/NodeType.h"

#include <vector>

struct SMeshInfo;
struct SMeshLod;

class CMeshDetailNode : public TNodeType<CMeshDetailNode, eMeshDetailRecordCount, 2, 2, CSurfaceMeshNode>
{
    public:
        // The auxiliary pair of "Mesh:Material": the generator's area choice and the node value.
        static constexpr int c_nMaterialSlot = 0;
        // Messages of the mesh detail's geometry.
        static constexpr int32_t c_nMessageNoMesh = 67;
        static constexpr int32_t c_nMessageNoSeasonMaterial = 68;
        // The vertex-buffer geometry kind of both skins.
        static constexpr int32_t c_nMeshDetailBufferKind = 11;

        // "Placement:Attach:Style".
        enum EAttachStyle : int
        {
            eAttachNone = 0,
            eAttachSinkDiscard = 1,
            eAttachSinkKeep = 2,
            eAttachWrap = 3,
        };
        // "Blend:Vertex:Style".
        enum EBlendStyle : int
        {
            eBlendNone = 0,
            eBlendVertexAlpha = 1,
            eBlendInteriorStrips = 2,
        };

        CMeshDetailNode() = default;
        ~CMeshDetailNode() override;

        // Identity and template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        static const char* GetGeneratorIconPath();
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        float GetGeometrySize() const override;
        OxaMatrix3 GetFrame(int nVertex) const override;

        // The shared behaviours' view of the mesh detail: a child without an anchor takes its frame from the
        // parent's surface node.
        const SSurfaceMeshRecords& GetSurfaceRecords() const override;
        int GetSkinsPerLevel() const override { return 2; }
        int32_t GetBufferKind() const override { return c_nMeshDetailBufferKind; }
        CNode* GetUnanchoredFrameSource() const override;
        bool KeepsGrownAttachmentPoint() const override { return true; }
        void RebuildGrownGeometry() override;

        // Compute stages.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;

        // Copies level nLevel's mesh (chosen for the LOD fraction x) into the record, scaled, turned and placed on the
        // node, then meets the parent's surface as the attach style says and applies the artist's vertex edits.
        void BuildMeshDetailGeometry(SSurfaceMeshLod& sRecord, int nLevel, float x);
        // The node size: "Mesh:Scale:+ % of parent" of the parent's size plus the absolute size.
        float ComputeNodeSize() const;

        // The oriented frame (the placement frame after the node's own rotations) and the second skin.
        const OxaMatrix3& GetOrientedFrame() const { return m_matFrame; }
        CSkin& SecondSkin() { return m_sLod0.m_acSkins[1]; }
        // 1 when the last build wrote blend weights into the main skin; the second skin's is always 0.
        int32_t GetMainWeightMarker() const { return m_nMainWeightMarker; }
        int32_t GetSecondWeightMarker() const { return m_nSecondWeightMarker; }

        // Per-vertex surface data in a skin vertex's extra record.
        static float& TargetFlag(SSkinVertexData& sData) { return sData.afNodeValues2[3]; }
        static float& DistanceRatio(SSkinVertexData& sData) { return sData.afNodeValues2[4]; }
        static float* SavedNormal(SSkinVertexData& sData) { return sData.afNodeValues2; }

    private:
        // The open edges' end points of the level (sorted), or the vertices whose asset colour channel is 0.5 or
        // more; empty with one warning when the mesh is above the per-node vertex budget.
        std::vector<uint32_t> FindEdgeVertices(const SMeshLod& sLevel, int nSource);
        // Sinks the main skin until its edge vertices are hidden and blends it toward the parent's surface.
        void SinkAndBlend(CSkin& skin, const SMeshLod& sLevel, float s);
        // Copies the triangles near the surface into the second skin, shifted away from the node.
        void BuildInteriorStrips(const CSkin& main, CSkin& second, float s);
        // Bends the main skin around the parent, each vertex laid onto the surface in its own direction.
        void WrapAroundParent(CSkin& skin, const SMeshLod& sLevel, float s);
        void WarnVertexBudget(int64_t nVertices);

        int32_t m_nMainWeightMarker = 0;
        int32_t m_nSecondWeightMarker = 0;
        bool m_bBudgetWarned = false;
};
