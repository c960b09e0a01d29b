#pragma once
// CProxyNode: a collision proxy (type key "Proxy"), a deprecated node type that still loads, computes, draws and
// exports. Each instance is placed on its parent, turned by its three rotations and lowered by the sink, and
// carries a three-sided spike or a mesh asset picked per node, with a collision sphere by which the root
// node's proxy culling keeps or culls it. The world-building export collects the placed proxies by name.
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

class CProxyNode : public TNodeType<CProxyNode, 10, 1, 2>
{
    public:
        enum ERecord
        {
            eRecordSpikeHeight = 0,
            eRecordSpikeRadius = 1,
            eRecordMesh = 2,
            eRecordRotationUp = 3,
            eRecordRotationOut = 4,
            eRecordRotationRight = 5,
            eRecordCollisionGlobalScale = 6,
            eRecordCollisionSelfScale = 7,
            eRecordCollisionWeightScale = 8,
            eRecordCollisionAllow = 9,
            eRecordCount = 10
        };
        // Every placement reports "No longer supported".
        static constexpr int32_t c_nMessageDeprecated = 105;
        static constexpr int c_nHandleCount = 6;

        CProxyNode() = default;
        ~CProxyNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool CanHaveChildren() const override { return false; }
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // The mesh override: "AltOffset" (written only when set).
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // A changed node edit of a "Rotation:" or "Collision:" record recomputes the node, one of a "Geometry:"
        // record its geometry.
        void PropertiesChanged() override;
        // Every row but the node-edit "Common:Number of children".
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;

        // Geometry and placement (ProxyNodeGeometry.cpp).
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // Nothing can attach to a proxy.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        float GetLength() const override;
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        int GetBufferExtraCount() const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        bool IsDisplayable(bool bCheckAncestors) override;
        bool ShowsCollectionProperties() const override;
        bool AffectsProxyCulling() const override;
        int GetMeshPropertyIndex() const override;
        // A proxy that "Collision:Allow" forbids to collide is never culled.
        void SetCulled(bool bCulled) override;
        bool CanCollide() const override;
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                  const std::string& strFolder) override;
        bool IsProxy() const override;
        float GetProxyRadius() const override;
        float GetProxyHeight() const override;
        int GetManipulatorMode() const override;

        // The mesh asset the node shows: the override when set (-1: the spike), else the generator's pick; 0 for
        // the spike.
        int32_t GetShownMeshId() const;
        // The material of the node's buffer: the effective "Geometry:Mesh" value (a node edit of -1 means none).
        int32_t GetBufferMaterial() const;

        float m_fSpikeHeight = 0.0f;
        float m_fSpikeRadius = 0.0f;
        CSkin m_sSkin;
        float m_fCollisionRadius = 0.0f;
        float m_fCollisionWeight = 0.0f;

    private:
        // The spike at the node's position and frame; bUseSpikeRadius tells the collision sphere to take the
        // spike radius rather than the geometry's extent.
        void BuildSpike();
        // False when the mesh cannot be shown (missing, or its first level has no triangles).
        bool CopyMesh(int32_t nMeshId);
        // The node's bounding box from its skin.
        OxaBox StoreSkinBounds();
};
