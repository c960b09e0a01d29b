#pragma once
// CCageNode: the collecting point of one subdivision surface (type key "Cage"). It is placed like any node but
// makes no mesh of its own. In every compute its placement and geometry phases empty its lists; the nodes below
// it whose skin is a subdivision skin then build their control polygons and register with it; the model's
// subdivision step finally runs its build: the contributed polygons are welded into one quad control mesh,
// relaxed, refined as one Catmull-Clark surface to the cage's level and broken up again into the skins of the
// contributing nodes. The view draws the control mesh as a wireframe coloured by the state of each face's owner.
#include "nodes/core/NodeType.h"

#include <cstdint>
#include <set>
#include <vector>

struct SCageContribution;
struct SCagePolygon;
struct SCageRefinement;

class CCageNode : public TNodeType<CCageNode, 2, 1, 2>
{
    public:
        CCageNode();
        ~CCageNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        void PropertiesChanged() override;
        // Hides every property about forces and the node-edit row "Common:Number of children".
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        // A loaded cage is built again at the next compute.
        void LoadXml(OxaXMLInterface& xml) override;
        // The control-mesh wireframe, then the children's overlays.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // Children that scale by their parent's length see 1.
        float GetLength() const override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // Runs the build while one is owed. A build that fails with an exception reports the internal
        // subdivision error and leaves the contributors' skins empty.
        void ComputeSubD() override;
        // The parent's frame for the same arguments; without a parent the cage's own position and frame.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // The generator's geometry collections, then the children's.
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        // Placed and shown; unlike other nodes a cage never has a skin of its own.
        bool IsDisplayable(bool bCheckAncestors) override;
        bool IsSubDCageSource() const override;
        CNode* GetSubDCage() const override;
        int GetCageFaceCount() const override;
        bool AffectsSubdivision() const override;
        bool OffersInheritChoice() const override;
        // No filter tabs.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // "Subdivision:Level" with its edit, clamped to 0 to 12; 0 during a reduced computation while an
        // interactive edit is in progress.
        int GetSubdivisionLevel() const;
        // Registers a node whose skin is a subdivision skin; any other node, and a node already listed, adds
        // nothing. A node that another cage lists leaves that cage first. Either way a subdivision-skin node asks
        // for a build: it calls after building its polygons. Safe from many threads at once (one lock shared by
        // every cage).
        void AppendContributingNode(CNode* pNode);
        // A listed node that is destroyed leaves the cage at once with the faces that came from it, and the cage
        // is built again at the next subdivision step; an unlisted node changes nothing.
        void ForgetSubDContributor(CNode* pNode) override;
        // The whole build: assembly and relax, topology tests, refinement and hand-over to the contributors.
        void OpenSubDivBuild();
        // Hands a quad surface to the contributors' skins. pPositions: three floats per vertex; the corner
        // values: nine per face corner {contribution, cage face, u, v, four wind weights, one more value};
        // the face indices: four per quad into the positions.
        void BreakUpMesh(const float* pPositions, int32_t nVertexCount, const std::vector<float>& vecCornerValues,
                         const std::vector<int32_t>& vecFaceIndices);
        // Hands the welded, relaxed cage itself over, unrefined.
        void BreakUpUnrefinedCage();
        // Reads the level and relax values from another node's value block, edits and generator (the root
        // node's own cage) at its record indices.
        void BindToOwner(CNode* pOwner, int nLevelProperty, int nRelaxProperty);

        // The refined surface's face count above which the level is lowered.
        static int64_t GetRefinedFaceBudget();
        static void SetRefinedFaceBudget(int64_t nFaces);
        static constexpr int c_nMaxSubdivisionLevel = 12;
        static constexpr int64_t c_nDefaultRefinedFaceBudget = 1 << 20;

        bool m_bNeedsBuild = false;  // the surface is built again at the next subdivision step
        int32_t m_nFaultyFace = -1;  // first index of the face the last build marked faulty; -1 none
        int32_t m_nLevelProperty = 0; // record index of "Subdivision:Level" in the bound value block
        int32_t m_nRelaxProperty = 1; // record index of "Subdivision:Relax"
        std::vector<OxaVec3> m_vecVertices;           // welded cage vertices
        // Four per face; a triangle (a polygon of three corners) has -1 in its fourth place.
        std::vector<int32_t> m_vecFaceIndices;
        std::vector<uint32_t> m_vecFaceContribution;  // per face: its contribution's index
        std::vector<SCageContribution> m_vecContributions;
        // Per face: the polygon it came from (borrowed), during a build only: the owners rebuild their lists later.
        std::vector<const SCagePolygon*> m_vecFacePolygons;
        bool m_bShowMarker = false;                   // draw m_vecMarker (the build stopped on bad topology)
        OxaVec3 m_vecMarker;                          // the vertex of the last edge that joined a vertex to itself

    private:
        // The node whose value block, edits and generator hold the level and relax.
        const CNode& GetValueOwner() const;
        // Empties the surface lists and the contributions and asks for a build.
        void ResetSurface();
        // Forgets every contributor: their notes of this cage are cleared and the list emptied. Inside the
        // contribution lock.
        void ForgetContributors();
        // Drops one contributor with its faces. Inside the contribution lock.
        void DropContributor(CNode* pNode);
        // Sorts the contributions into the depth-first order of their nodes below the cage.
        void SortContributions();
        // Welds the free polygons of every contribution into the cage and relaxes it.
        void AssembleSurface();
        // The topology tests, the refinement and the hand-over, for level nLevel.
        void RefineAndHandOver(int nLevel);
        // False after reporting what is wrong when the cage cannot be refined.
        bool TestTopology();
        void RefineSurface(int nLevel);
        // Sets every contributor's skins empty.
        void EmptyContributorSkins();
        // Reports a generator message about this cage (nothing without a generator).
        void Report(int32_t nMessage);
        // Releases the refiner of the last build.
        void ReleaseRefinement();

        CNode* m_pValueOwner = nullptr;          // borrowed; null: the cage itself
        SCageRefinement* m_pRefinement = nullptr; // owned: the library state of the last build
        std::set<CNode*> m_setContributors; // the nodes listed in m_vecContributions; each notes this cage
};

// The corner count of the cage face that starts at pFace (four entries of m_vecFaceIndices): 3 for a triangle,
// whose fourth entry is -1, else 4.
inline int CageFaceCornerCount(const int32_t* pFace)
{
    return pFace[3] < 0 ? 3 : 4;
}
