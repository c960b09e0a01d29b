#pragma once
// CConversionToolsNode: the mesh converter (type key "Conversion-Tools"). Its one node sits under a mesh node
// and marks a tube-like stretch of that mesh between a bottom dot and a top dot; it captures a spine through
// the stretch, unwraps the surface around it and offers actions that bake the stretch into maps and replace it
// by branch generators. It makes no mesh of its own: the parent's geometry stands for it, and children cannot
// attach to it. Three dot handles (CTopoHelper) move its dots in the view.
#include "nodes/ConversionToolsNode/ConversionToolsNodeTemplate.h"
#include "nodes/ConversionToolsNode/TilingBlend.h"
#include "nodes/RegionSpine.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaVector.h"

#include <string>
#include <vector>

class CTopoHelper;
class OxaDisplaySystem;

class CConversionToolsNode : public TNodeType<CConversionToolsNode, eConversionToolsRecordCount, 1, 2>
{
    public:
        // The dots, as the helper kinds name them.
        enum EHelperKind
        {
            eHelperAny = -1,
            eHelperTop = 0,
            eHelperBottom = 1,
            eHelperCustomPoint = 2
        };
        // "Region:Tiling:Blend source".
        enum EBlendSource
        {
            eBlendFromBelow = 0,
            eBlendFromAbove = 1,
            eBlendCustomPoint = 2,
            eBlendDisabled = 3
        };

        CConversionToolsNode() = default;
        // Detaches each helper before taking it out of the view, so that a helper never reaches a freed node.
        ~CConversionToolsNode() override;

        // Identity and template (ConversionToolsNode.cpp; the records in ConversionToolsNodeTemplate.cpp).
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // The type has no seeds: its two seed-slot integers are the pattern's auxiliary pair.
        int32_t* GetSeedCursor(int /*nSeed*/) override { return nullptr; }
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override { vecGroups.clear(); }

        // The node state, then the three dots as nine floats; reading keeps a dot component whose element is
        // missing and marks the node dirty.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // Node edits recompute the node and its parent; a changed mode row rebuilds the pane of a selected node.
        void PropertiesChanged() override;
        // The node-edit reset, except while the document reads objects or restores an undo step.
        void OnPropertyAction(OxaProperty* pProperty) override;
        // Node edit mode shows no row of this type.
        bool IsPropertyVisible(OxaProperty* /*pProperty*/) override { return false; }
        // Hides the seed, force and fixed-region rows and three unused records; greys what the region mode,
        // the blend source and a stored fixed region rule out.
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;

        // Node kinds and answers of the node core.
        bool IsHelperType() const override { return true; }
        bool SkipsAnchorPlacement() const override { return true; }
        bool IsConversionToolsType() const override { return true; }
        bool PicksNodesAsObjects() const override { return true; }
        bool CanHaveChildren() const override { return false; }
        bool RequiresSerialGeneration() const override { return true; }
        bool CountsAsEdited() const override { return true; }
        bool IsBakeable() const override { return true; }
        bool SupportsClickPlacement() const override { return false; }
        bool FollowsTimeline() const override { return false; }
        bool SkipsGeneration() const override { return true; }
        int GetManipulatorMode() const override { return 3; }
        // The generator's visibility: when it is hidden the helpers go back onto their dots.
        bool HasToolActions() const override { return true; }
        void RunToolAction(int nHidden) override;
        // The parent's geometry and length stand for this node's.
        CNode* GetSurfaceNode() override;
        float GetLength() const override;

        // Compute phases (ConversionToolsPlacement.cpp). The placement takes the three dots into world space;
        // the region capture builds on them.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Only while the maps are baked: the unwrapped region (and the tile's blends) as one skin item.
        void AddToGeometry(CTreeGeometry* pGeometry) override;

        // The dot helper interface (ConversionToolsHelpers.cpp), called by the CTopoHelper handles.
        bool IsHelperVisible(int nKind);
        // Stores the world point, in the node's frame, as the dot of the kind; a changed dot marks the node dirty.
        void SetHelperPosition(int nKind, const OxaVec3& vecWorld);
        // The top helper takes the last spine point's frame, the bottom helper the first's.
        void AlignHelperToRegion(int nKind);
        // Forgets the helper of the kind (the helper is going away).
        void ReleaseHelper(int nKind);
        CTopoHelper* GetHelper(int nKind) const;

        // The action buttons (ConversionActions.cpp): records 27 to 31, nothing while a document reads objects or
        // restores an undo step.
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        // Bakes the region into maps at the "Actions:Settings:Resolution" size shaped by the region's aspect
        // (written to fMapAspect), asking the user for the file; the chosen file, empty when nothing was saved
        // (cancelled, several nodes and none selected, or the state flag set).
        std::string ExportRegionMaps(float& fMapAspect);
        // The map size for a resolution item (0 to 4: 512 to 8192, else 2048) and a region of the radius and
        // length: the aspect 2 pi r / L (1 for a region without length or an aspect that is not a positive
        // finite number); the height R / aspect rounded, and when that exceeds R, the height R and the width
        // R * R / rounded height. Both stay between 1 and R.
        static void ComputeRegionMapSize(int nResolutionItem, float fRegionRadius, float fLength, float& fMapAspect,
                                         int& nWidth, int& nHeight);
        // Replaces the region by a stitch generator in place under the parent's generator, with a branch
        // generator below it, and hides this generator. Needs the blend source "From below".
        void ConvertInPlace();

        // Adds a displacement asset named after the map file (without folders and extension) that reads its
        // "_VertexDisplacement" map (MaterialFromMaps.cpp). Returns its ID: -2 when that file does not exist,
        // -1 when the asset got no ID, 0 (nothing made) while the application's state flag is set.
        int CreateDisplacementAsset(const std::string& strMapFile);
        // The region capture (ConversionToolsPlacement.cpp) runs the tiling stage on the mesh M it found: the
        // region's triangles unwrapped into U, V and height about the spine (RegionUnwrap.cpp), the blend bands
        // captured beyond the region's ends (TilingBlendCapture.cpp) and unwrapped into shared lists.
        void UnwrapRegion(CNode& meshNode);
        void CaptureBlendSources(CNode& meshNode);
        void UnwrapBlendSource(CNode& meshNode, const STilingBlend& sBlend, std::vector<SSkinVertex>& vecVertices,
                               std::vector<SSkinVertexData>& vecExtras, std::vector<uint32_t>& vecIndices);
        // On the GUI thread after a computation: a handle for each dot that has none yet, at its world dot, in
        // the view, for a node whose last capture found its mesh. Nothing while the state flag is set.
        void CreateMissingHelpers();
        // Reports the message into the generator's collector, this node the reporter; nothing without one.
        void ReportRegionMessage(int32_t nId);

        // Drawing (ConversionToolsDrawing.cpp).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        // The region spine, the tile's wire and the blend spines, while the region is valid.
        void DrawRegionOverlay();

        // Effective values: the value slot with the node's edit of it.
        float GetEffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        int GetEffectiveInt(int nRecord) const { return GetNodeEffectiveInt(*this, nRecord); }
        int GetEffectiveOption(int nRecord) const { return GetNodeEffectiveOption(*this, nRecord); }
        bool GetEffectiveBool(int nRecord) const { return GetNodeEffectiveBool(*this, nRecord); }

        int32_t m_eBlendSource = eBlendFromBelow; // the blend source the last placement found
        OxaVec3 m_vecRegionTop = OxaVec3(0.0f, 0.0f, 10.0f);   // in the node's frame
        OxaVec3 m_vecRegionBottom = OxaVec3(0.0f, 0.0f, 1.0f); // in the node's frame
        OxaVec3 m_vecCustomPoint = OxaVec3(0.0f, 0.0f, 2.0f);  // in the node's frame
        OxaVec3 m_vecRegionTopWorld;
        OxaVec3 m_vecRegionBottomWorld;
        OxaVec3 m_vecCustomPointWorld;
        CTopoHelper* m_pTopHelper = nullptr;         // owned by the view's object list once shown
        CTopoHelper* m_pBottomHelper = nullptr;
        CTopoHelper* m_pCustomPointHelper = nullptr;
        bool m_bHelpersAligned = false;
        OxaVec3 m_vecRegionStart;
        float m_fRegionRadius = 0.0f;
        CSkin m_cRegionSkin;
        OxaVec2 m_vRegionHeightRange;
        OxaVec2 m_vRegionRadialRange;
        float m_fMapAspect = 1.0f;
        std::vector<float> m_vRegionWeights;
        OxaVec2 m_vBlendHeightRange;
        std::vector<SRegionSpinePoint> m_vRegionSpine;
        bool m_bRegionCaptureFailed = false;
        bool m_bBakingMaps = false;
        bool m_bHeightInMaterial = true;
        float m_fRegionRadialSpread = 0.0f;
        float m_fRegionMidRadius = 0.0f;
        STilingBlend m_sTopBlend;
        STilingBlend m_sBottomBlend;
        CSkin m_cTilingSkin;
        bool m_bHelpersWanted = false; // the last capture found its mesh: the dots get their handles
        // The view the node's own handles were put into (they are the node's to delete); null until then.
        OxaDisplaySystem* m_pHelperView = nullptr;

    private:
        // The steps of the action buttons (ConversionActions.cpp).
        void MakeNewMaterial();
        void ConvertToTrunk();
        void ConvertToBranch();
        // The material and, unless the height goes into the material, the displacement asset (-1 otherwise)
        // made from the saved maps; answers the material's ID.
        int CreateRegionAssets(const std::string& strMapFile, int& nDisplacementId);
        // Gives a branch generator the region's material, displacement source and amount and, with bShape, its
        // length, the radius and (with "Height based" segments) the two profile curves of the region's weights.
        void ApplyRegionToBranch(CGenerator* pBranch, int nMaterialId, int nDisplacementId, bool bShape,
                                 double dRadius);
        // Refreshes the material pane and selects the new material in it unless it is -1.
        static void ShowNewMaterial(int nMaterialId);
        // The member that holds the helper of the kind; null for another kind.
        CTopoHelper* const* HelperSlot(int nKind) const;
        // The preview panel of the unwrapped region in the view's lower left corner.
        void DrawPreviewPanel(const SViewState* pView);
};

// Draws a region spine: its inner points and the dashed line through it (red when failed, else black) and,
// unless the capture failed, with bShowTube a tube of the points' radii × fClearance in the colour; a selected
// tube gets a yellow wire. Restores the GL state it changes. Needs a current GL context.
void DrawRegionSpine(const std::vector<SRegionSpinePoint>& vecSpine, const OxaVec4& vecColor, bool bFailed,
                     bool bSelected, bool bShowTube, bool bIncludeLastPoint, float fClearance);
// How strongly the relief varies from bin to bin: the population spread of each bin's values (the values are
// overwritten), cubed over the range of spreads, smoothed with the neighbours and mapped onto [0.1, 1.0]. Equal
// spreads (a single bin too) give 0.5 everywhere; no bins an empty list.
void ComputeVariabilityWeights(std::vector<std::vector<float>>& vecBins, std::vector<float>& vecWeights);
// A marker triangle pointing at (x, y) from the right, filled and outlined.
void DrawPreviewMarker(float x, float y);
