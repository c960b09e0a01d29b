#pragma once
// CSurfaceMeshNode: what the node types that lay a mesh asset on their parent's surface (decals, mesh details)
// answer alike: their children's frames at the mesh's anchors and the placements there, growth along the
// model's timeline, the season position, the collision and shade-pruning records and their collapse, the
// vertex buffers, skin lists, overlay and export items, the level-of-detail records and the small type
// queries. A type names its records (SSurfaceMeshRecords) and keeps one or two skins per level; its own
// placement and geometry stay in the type.
#include "nodes/core/Node.h"
#include "nodes/core/Skin.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CTreeModel;

struct SMeshInfo;
struct SMeshLod;

// The growth of one node while the model computes growth.
struct SSurfaceGrowthState
{
        float m_fParentPosition = 0.0f;  // along the parent, 0 at its base and 1 at its tip
        float m_fAngleFraction = 1.0f;   // the placement angle fraction
        float m_fStartFrame = 0.0f;      // the growth frame at which the node starts to grow
        float m_fSize = 0.0f;            // the node's size, kept by the geometry stage outside a growth rebuild
        OxaVec3 m_vecGrownPosition;      // the attachment point on the grown parent
        OxaMatrix3 m_matGrownFrame;      // the attachment frame on the grown parent
        float m_fGrowthFraction = 0.0f;  // 0 to 1 while growing; -1 before the start frame
        float m_fSpare = 0.0f;           // not used
        float m_fGrownParentPosition = 0.0f;
        uint8_t m_uiValid = 0;           // the node was displayable after its last geometry stage
        OxaVec3 m_vecGrownDirection;     // the third answer of the parent's grown-attachment query
        float m_fHeightTransition = 1.0f; // "Growth:Transitions:Height" at the growth fraction
};

// The record numbers, in the type's template, of the properties the shared behaviours read.
struct SSurfaceMeshRecords
{
        int nMaterial;
        int nLodOffset;
        int nResolution;
        int nLodWeight;
        int nLodMeshIndex;
        int nGrowthSpeed;
        int nGrowthStart;
        int nGrowthStyle;
        int nGrowthOffset;
        int nGrowthSize;
        int nGrowthHeight;
        int nCollisionStyle;
        int nCollisionWeight;
        int nCollisionPivot;
        int nCollisionSphere;
        int nShadeStyle;
        int nShadeThreshold;
        int nSeasonStart;
        int nSeasonScale;
        int nSeasonDrop;
};

// The skins of one level of detail: the main skin first, then the type's second skin (mesh details).
struct SSurfaceMeshLod
{
        static constexpr int c_nMaxSkins = 2;

        CSkin m_acSkins[c_nMaxSkins];
        int32_t m_nMeshLevel = -1; // the mesh level the main skin was built from; -1 none
        bool m_bEmpty = false;     // the level shows nothing of the node
};

class CSurfaceMeshNode : public CNode
{
    public:
        // The message ids the surface mesh types report.
        static constexpr int32_t c_nMessageAnchorOutOfBounds = 62;
        static constexpr int32_t c_nMessageVertexEditsLost = 104;
        // The vertex-buffer geometry kind of the main skins (decals); mesh details use their own.
        static constexpr int32_t c_nDecalBufferKind = 9;
        // The level choice's answer when the generator asks for no level at all.
        static constexpr int c_nNoLevel = -2;

        CSurfaceMeshNode();
        ~CSurfaceMeshNode() override;

        // The type's records and the skins it keeps per level (1 or 2).
        virtual const SSurfaceMeshRecords& GetSurfaceRecords() const = 0;
        virtual int GetSkinsPerLevel() const = 0;
        // The vertex-buffer kind of the type's skins.
        virtual int32_t GetBufferKind() const = 0;
        // Builds the node's geometry again on its grown attachment (growth pass, with the rebuild flag set).
        virtual void RebuildGrownGeometry() = 0;
        // The node to which a child without an anchor is handed: the parent node here.
        virtual CNode* GetUnanchoredFrameSource() const;
        // Whether the growth pass keeps the grown attachment point (before its snap onto the surface) as the
        // node's attachment point, instead of the node's current position.
        virtual bool KeepsGrownAttachmentPoint() const { return false; }

        // Children at the mesh's anchors.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool IsMeshBased() const override;
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        bool HasOwnSurface() const override;

        // Growth and season.
        void ComputeGrowth() override;
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override;

        // Collision and shade pruning.
        bool TakesPartInCollision() const override;
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        void CollisionUpdate() override;
        bool HasCollisionGeometry() const override;

        // Buffers, skin lists, overlay and export.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;

        // Levels of detail: level 0 in the node, the higher ones in an array from AllocateLodRecords.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        bool IsLodEmpty(int nLod) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        SSurfaceMeshLod* GetLodRecord(int nLevel);
        const SSurfaceMeshLod* GetLodRecord(int nLevel) const;
        int GetLodRecordCount() const { return m_nLodRecordCount; }

        // Small queries.
        bool AffectsProxyCulling() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        bool CanCarrySubD() const override;
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        int GetManipulatorMode() const override;
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        float GetLength() const override;
        bool OffersInheritChoice() const override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;

        // The mesh asset the node lays down (none for 0, -1, -3 or an ID the library lacks).
        SMeshInfo* FindNodeMesh() const;
        // The anchors of the main skin's mesh level, or null without mesh, placement or skin.
        const SMeshLod* GetAnchorLevel() const;
        // The artist's vertex edits on the level's skin, moves then rotations; only an editor that held edits
        // before this build can have lost them (reported).
        void ApplyVertexEdits(CSkin& skin, int nLevel);
        // Whether the main skin gives no levels: no vertices, or a collision collapse (its first normal zero).
        bool IsMainSkinCollapsed() const;
        CTreeModel* GetSurfaceTreeModel() const;

        // The mesh level for the LOD fraction x (the mesh may be null: three levels, as the decal's grid has);
        // c_nNoLevel when the generator asks for none.
        int ChooseMeshLevel(const SMeshInfo* pMesh, float x) const;
        // Resolves a cut-out mesh selector in m_nMeshId against the node's material (m_nMaterialId) with the node's
        // own draw: -8 one of the material's further cut-out meshes (0 without any), -9 its own cut-out mesh, -10
        // one of both; any other value is a mesh ID already and stays.
        void ResolveMeshSelector();

        // A record's curve at x: the generator's profile curve with the node's edit curve over it.
        float ProfileValue(int nRecord, float x) const;
        float EffectiveFloat(int nRecord) const;
        int EffectiveOption(int nRecord) const;
        int EffectiveInt(int nRecord) const;

        // Empties a skin (vertex, index and quad counts to 0).
        static void EmptySkin(CSkin& skin);
        CSkin& MainSkin() { return m_sLod0.m_acSkins[0]; }
        const CSkin& MainSkin() const { return m_sLod0.m_acSkins[0]; }
        SSurfaceGrowthState* GetGrowth() const { return m_pGrowth.get(); }
        bool IsGrowthRebuild() const { return m_bGrowthRebuild; }

        // Per-node state of the surface mesh types.
        int32_t m_nMaterialId = -1; // chosen in placement (0 none; -9 no material passed the season test)
        int32_t m_nMeshId = -1;     // the cut-out mesh (0 or -1 none); a selector -8, -9, -10 before resolution
        float m_fSize = 0.0f;
        OxaMatrix3 m_matPlacementFrame;  // the node's frame as placement left it before orientation
        OxaVec3 m_vecPlacementPoint;     // the attachment point as placement left it

        // Creates the growth state while the model computes growth, drops it otherwise, and clears the rebuild
        // flag.
        void PrepareGrowthState();

    protected:
        void FreeLodRecords();
        // Casts one ray from vecOrigin along vecDirection (a unit vector) at the parent's surface node; false when
        // it has no caster that is ready or the ray misses.
        bool CastAtParentSurface(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, float& fDistance,
                                 OxaVec3& vecNormal, uint32_t& uiTriangle, float& fU, float& fV) const;
        void ReportNodeMessage(int32_t nMessage) const;

        SSurfaceMeshLod m_sLod0;
        SSurfaceMeshLod* m_pLods = nullptr; // levels 1 .. n - 1 (level k is element k - 1)
        int32_t m_nLodRecordCount = 0;
        std::unique_ptr<SSurfaceGrowthState> m_pGrowth;
        bool m_bGrowthRebuild = false;
        std::map<int32_t, int32_t> m_mapSpare; // created and destroyed with the node; nothing fills it
};
