#pragma once
// CVertexEditor: the hand edits of one skin of one node at one level of detail. Moves and rotations are
// kept per vertex in the vertex's own tangent frame, so they follow the surface every time the node
// regenerates its skin and re-applies them. The editor also holds the vertex selection, the soft-selection
// strengths that spread an edit to the neighbours of the selection, and the texts of the vertex panel.
// The node owns its editors; everything runs on the GUI thread except the loops of the soft selection.
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CEditHelper;
class CNode;
class CSkin;

// Soft-selection falloff curves, in the order the vertex panel lists them (see GetFalloffName).
enum EVertexFalloff
{
    VERTEX_FALLOFF_S_CURVE = 0,
    VERTEX_FALLOFF_LINEAR = 1,
    VERTEX_FALLOFF_SHARP = 2,
    VERTEX_FALLOFF_ROUND = 3,
    VERTEX_FALLOFF_CONSTANT = 4,
    VERTEX_FALLOFF_COUNT = 5
};

// Selection state of one vertex; the position is a copy of the generated position.
struct SVertexState
{
        OxaVec3 vecPosition;
        float fStrength = 0.0f; // 0..1, 1 for selected vertices
        bool bSelected = false;
};

// Wind-rigging assignment of one vertex.
struct SVertexRigRecord
{
        SGuid guidGenerator;
        SGuid guidNode;
        float fStrength = 0.0f;
        float fAction = 0.0f;
};

class CVertexEditor
{
    public:
        CVertexEditor(int nSkinIndex = 0, int nLodIndex = 0);

        // Brings the records in line with the node's freshly built skin. Returns true when a change of the
        // vertex count forced the edits to be discarded (the node then reports it so the user can undo).
        bool Update(CNode* pNode, CSkin* pSkin, int nSkinIndex, int nLodIndex);
        // Re-reads the skin from the node and recomputes the orthonormal frame of every vertex.
        void RefreshFrames();
        // The frame of a vertex (tangent, binormal, normal as columns); indices outside the frame array get
        // the node's own frame, the identity without a node.
        OxaMatrix3 GetFrame(int nVertex) const;
        // Adds every vertex's stored move (in its frame) and its share of the live move to the skin positions.
        void ApplyMoveEdits();
        // Rewrites normal, binormal and tangent of every vertex from the stored and live rotations.
        void ApplyRotationEdits();
        // Ends a drag of the edit helper: folds each vertex's share of the live edit into its stored move and
        // rotation, expressed in its frame, clears the live edit and refreshes the soft selection.
        void FoldLiveEdit();

        // Recomputes strengths, colours, centroid, selected count and texts from the selection; with
        // bSkipFalloff (or soft selection off) only the selected vertices get a strength.
        void UpdateSoftSelection(bool bSkipFalloff);
        // Recomputes colours, centroid, selected count and texts from the stored selection and strengths.
        void UpdateInfoText();
        // Rebuilds the detail text of the vertex panel from the first selected vertex.
        void UpdateDetailText();
        // Selects (or deselects) the vertices within fRadius of the centre; with m_bIgnoreBackfaces the
        // vertices facing away from the view direction keep their state.
        void SelectWithinRadius(const OxaVec3& vecCentre, const OxaVec3& vecViewDirection, bool bDeselect,
                                float fRadius);
        // Draws the edited skin as a wireframe and dots in the selection colours (needs a current GL context).
        void DrawSelection() const;
        // Moves and turns the edit helper onto the selection and links it to this editor.
        void PlaceEditHelper(CEditHelper* pHelper);

        // The falloff weight of a vertex at distance fDistance from a selected vertex, for the radius fRadius.
        static float GetFalloffWeight(int eFalloff, float fDistance, float fRadius);
        // The name the vertex panel shows for a falloff curve; null for an unknown one.
        static const char* GetFalloffName(int eFalloff);

        CNode* m_pNode = nullptr;
        CSkin* m_pSkin = nullptr;
        std::vector<SVertexState> m_vecStates;
        std::vector<OxaVec3> m_vecColors;      // RGB of the wireframe and of the large dots
        std::vector<OxaVec3> m_vecInnerColors; // RGB of the small inner dots
        std::vector<OxaVec3> m_vecMoves;       // tangent, binormal and normal components
        std::vector<OxaMatrix3> m_vecRotations;
        std::vector<SVertexRigRecord> m_vecRigRecords;
        // The branch nodes the assignments name, by node GUID, as the spine wind last found them among its
        // candidates (borrowed; checked against the candidates before each use). Not saved.
        std::map<SGuid, CNode*, SGuidByteLess> m_mapRigBranches;
        std::vector<uint64_t> m_vecCustomRecords; // kept for the editing tools; not one per vertex
        std::vector<uint8_t> m_vecDeleted;        // 1: removed by hand, the node leaves the vertex out
        // Feature points placed by hand on a branch skin, (u, t) each; the deleted mask of the first is at
        // m_nFirstFeaturePointMask, the others follow.
        std::vector<OxaVec2> m_vecFeaturePoints;
        int m_nFirstFeaturePointMask = 0;
        OxaVec3 m_vecLiveMove;                    // displacement of the edit helper since it was placed
        OxaVec4 m_vecLiveRotation;                // its rotation since then: axis, angle in degrees
        int m_nSelectedCount = 0;
        unsigned int m_uiLastCount = 0; // allocated vertex count at the last change of the vertex count
        bool m_bPlacing = false;        // raised while the editor itself moves the edit helper
        OxaVec3 m_vecCentroid;
        float m_fMeshScale = 1.0f; // typical edge length of the skin
        bool m_bHelperPlaced = false;
        bool m_bSoftSelection = true;
        bool m_bIgnoreBackfaces = false;
        bool m_bFlow = true;
        bool m_bSpacing = false; // brush selection: a brush two radii or more from the last applies nothing; not saved
        std::string m_strInfoText;
        std::string m_strDetailText;
        std::vector<OxaMatrix3> m_vecFrames; // columns: tangent, binormal, normal of each generated vertex
        int m_nSkinIndex = 0;
        int m_nLodIndex = 0;
        bool m_bEdited = false;          // the node saves only edited editors
        float m_fFalloffDistance = 1.0f; // soft-selection radius in units of the mesh scale
        int m_eFalloff = VERTEX_FALLOFF_LINEAR;

    private:
        // The frame with the three axes as columns, orthonormalised in that order.
        static OxaMatrix3 FrameFromAxes(const OxaVec3& vecTangent, const OxaVec3& vecBinormal,
                                        const OxaVec3& vecNormal);
        void Clear();
        void ComputeMeshScale();
        void CopyGeneratedPositions();
        int GetVertexCount() const; // vertices of the edited skin, 0 without one
        void SetTexts(int nFirstSelected);
};
