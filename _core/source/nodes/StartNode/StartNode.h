#pragma once
// CStartNode: the root node type (type key "Tree"): the one node of the root generator, top of the node tree
// and holder of the model-wide settings (levels of detail, collision, file options, lightmaps, geometry styles,
// vertex colours). Its geometry is a ground disc of the tree's radius, lowered by the sink and turned by the
// roll, on which trunks stand; it owns the subdivision cage of the root.
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <map>
#include <string>

class CCageNode;

class CStartNode : public TNodeType<CStartNode, 63, 1, 2>
{
    public:
        // Records read by name in code.
        enum ERecord
        {
            eRecordShapeRadius = 0,
            eRecordShapeSink = 1,
            eRecordShapeRoll = 2,
            eRecordLodNear = 4,
            eRecordLodFar = 5,
            eRecordLodBillboardStart = 6,
            eRecordLodBillboardEnd = 7,
            eRecordLodCount = 3,
            eRecordLodPreviewStyle = 8,
            eRecordLodTransitionRange = 9,
            eRecordLodEnabled = 10,
            eRecordLeafCullTolerance = 11,
            eRecordLeafCull = 12,
            eRecordLeafSpreadOut = 13,
            eRecordLeafRestoreCulled = 14,
            eRecordLeafSpreadFactor = 15,
            eRecordLeafAutomatic = 16,
            eRecordLeafRestoreSpread = 17,
            eRecordLeafCollisionEnabled = 18,
            eRecordDegradationEnabled = 19,
            eRecordLowDetailNavigation = 20,
            eRecordFileEmbedGeometry = 22,
            eRecordFileComputeAoOnLoad = 23,
            eRecordProxyAutomatic = 26,
            eRecordProxyCull = 27,
            eRecordProxyRestoreCulled = 28,
            eRecordProxyScale = 29,
            eRecordGeometryBranches = 30,
            eRecordGeometryLeaves = 31,
            eRecordGeometrySubdivision = 32,
            eRecordLeafCollisionStyle = 33,
            eRecordMakeBillboards = 34,
            eRecordHorizontalBillboard = 35,
            eRecordBillboardAtlasSize = 36,
            eRecordLeafViewBased = 37,
            eRecordLeafCollisionTest = 38,
            eRecordLodScreenAreaScale = 39,
            eRecordLightmapTargetResolution = 40,
            eRecordLightmapDisplayMultiplier = 41,
            eRecordRandomizeWithSeed = 43,
            eRecordLeafCullSiblings = 44,
            eRecordSubDRelax = 45,
            eRecordSubDLevel = 46,
            eRecordDynamicLodNumber = 47,
            eRecordDynamicLodDecorations = 53,
            eRecordVertexColorsCompute = 54,
            eRecordVertexColorRed = 55,
            eRecordVertexColorGreen = 56,
            eRecordVertexColorBlue = 57,
            eRecordDynamicLodJumble = 58,
            eRecordDynamicLodSeed = 59,
            eRecordRulesEditScript = 61,
            eRecordUnifyChildOrientations = 62,
            eRecordCount = 63
        };
        // The segment count of the ground circle is the integer part of 10 x radius, at least this, and at most
        // c_nMaxGroundSegments so that a radius from a damaged file cannot ask for a huge allocation.
        static constexpr int c_nMinGroundSegments = 992;
        static constexpr int c_nMaxGroundSegments = 16384;

        CStartNode();
        ~CStartNode() override;

        void SetSelected(bool bSelected) override;
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // The root shows no per-node property rows.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsExcluded() override;
        bool IsRootType() const override;
        bool IsAreaType() const override;
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void SetGenerator(CGenerator* pGenerator) override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        float GetLength() const override;
        float GetBaseRadius() const override;
        // The root generator's "Shape:Radius" as set on the generator.
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        bool ComputePlacement() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool UnifiesChildOrientations() const override;
        // The ground plane hit along the ray, forward only.
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        // The ground plane hit against the ray's direction first, then along it.
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        bool ShowsCollectionProperties() const override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        bool FollowsTimeline() const override;
        bool IsDisplayable(bool bCheckAncestors) override;
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        bool OffersInheritChoice() const override;
        bool IsFreehandTarget() const override;
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        bool IsSubDCageSource() const override;
        CNode* GetSubDCage() const override;
        int GetSubDFaceCount() const override;
        int GetManipulatorMode() const override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // The model-wide settings (StartNodeSettings.cpp). The generator hands every changed record, and every
        // record on a full refresh of the node's values, to the setters; each effect on the model is safe to
        // repeat, except "Global:Randomize with seed", which acts only on a change.
        void SetPropertyInt(int nIndex, int32_t nValue) override;
        void SetPropertyFloat(int nIndex, float fValue) override;
        // The pane hides the settings the tree window's commands and dialogs change.
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        // The buttons: "Leaf Collision:" Cull, Spread out, Restore culled, Restore spread, "Proxy Collision:"
        // Cull, Restore culled, and "Rules:Edit script...".
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        // The level-of-detail, billboard, leaf-collision and file rows are enabled only while their switch is on.
        void ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties) override;
        // Scene scaling: the size scalar, the sink and the four level-of-detail distances, then the node's and
        // its descendants' offset edits. The ground radius follows from the size scalar.
        void ScaleOffsetEdits(const std::string& strDescription, float fFactor) override;
        // Growth starts without leaf collision.
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int nLevel) override;
        // The tree window's switches, applied at once: "Interactive Degradation:Enabled", "Interactive
        // Degradation:Low detail navigation" and "Dynamic LOD:Enabled". Nothing without the property.
        void ToggleInteractiveDegradation();
        void SetInteractiveDegradation(bool bEnabled);
        void SetLowDetailNavigation(bool bEnabled);
        void ToggleLodEnabled();

        // The type's own operations.
        // The ground point under a world point: with the model's surface-mapping draw flag and the point closer
        // than the radius to the ground centre, its distance fraction (0 at the centre, 1 on the rim) and its
        // angle fraction (a full turn is 1) in the rolled node frame; else -1 and 0 and false. fThird is 0.
        bool MapToSurface(const OxaVec3& vecPoint, float& fDistanceFraction, float& fAngleFraction,
                          float& fThird) const;
        // The ground plane: its normal (the world up axis) and its offset, the sink.
        void GetGroundPlane(OxaVec3& vecNormal, float& fOffset) const override;
        // Soft green rings on the ground: twenty bands from radius fromA to fromB (fractions of the radius),
        // faded around fCenter with half width fWidth and sharpened as fSharpness falls below 1. Nothing unless
        // nEnabled is set and bSuppressed is false, or while the node or its generator is hidden.
        void DrawFadeOverlay(float fFromA, float fFromB, float fCenter, float fWidth, float fSharpness, int nEnabled,
                             bool bSuppressed);
        // The packed ground colour and the ground wind values of the active tree window's wind type.
        uint32_t GetGroundColor() const;
        static void GetGroundWindValues(float* pWind);
        // The segment count N of the ground circle for a radius (the circle has N + 32 segments).
        static int GetGroundSegmentCount(float fRadius);
        float GetRadius() const { return m_fRadius; }
        const CSkin& GetOutlineSkin() const { return m_sOutlineSkin; }
        const CSkin& GetDiscSkin() const { return m_sDiscSkin; }

        // Key/value pairs saved with the node under "TreeInfo".
        std::map<std::string, std::string> m_mapTreeInfo;

    private:
        // Both ground skins for the current radius, sink and roll.
        void BuildGroundSkins();
        // The node frame turned by roll x 180 degrees about its own third axis.
        OxaMatrix3 GetRolledFrame() const;

        float m_fRadius = 0.0f;
        CSkin m_sOutlineSkin;         // circle and roll marker, line pairs
        CSkin m_sDiscSkin;            // filled disc, triangles
        CCageNode* m_pCage = nullptr; // owned
};
