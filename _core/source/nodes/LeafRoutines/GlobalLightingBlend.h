#pragma once
// The "Global" lighting style's blend, shared by the leaf-mesh and frond nodes: the model's global lighting
// weights with a node's own adjustments, the puff centre and the anchor points up the node's ancestry, and the
// blended direction that each vertex normal turns toward.
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CNode;
class CSkin;
class CTreeModel;
struct SGlobalLighting;

// A node's own adjustments ("Lighting:Global Adjustments:" rows, values plus edits).
struct SGlobalLightingAdjustments
{
        float fTiny = 0.0f;
        float afAnchors[4] = {}; // Small, Medium, Large, Huge
        float fProjectors = 0.0f;
        float fWorldUp = 0.0f;
};

class CGlobalLightingBlend
{
    public:
        // The weights: each clamped ([0, 1], up [-1, 1]); with a non-zero sum h the own-normal weight is
        // (1 - the largest weight) / h and every other weight is divided by h.
        CGlobalLightingBlend(const SGlobalLighting& sGlobal, const SGlobalLightingAdjustments& sAdjust);
        // The centre of the first uiCount positions' box (used only when the tiny weight is above 0) and the
        // anchors of the Small, Medium, Large and Huge puffs above the node.
        void Prepare(CNode& node, const CSkin& skin, uint32_t uiCount);
        // The same for the positions uiFirst to uiFirst + uiCount, with the anchors counted from the node itself
        // (bFromSelf) or from its parent.
        void Prepare(CNode& node, bool bFromSelf, const CSkin& skin, uint32_t uiFirst, uint32_t uiCount);
        // The blended direction at position p with normal n, not normalised; zero when everything cancels.
        OxaVec3 Target(const OxaVec3& p, const OxaVec3& n, const CTreeModel& model) const;

        float m_fOwn = 1.0f;
        float m_fTiny = 0.0f;
        float m_afAnchors[4] = {};
        float m_fProjectors = 0.0f;
        float m_fUp = 0.0f;
        OxaVec3 m_vecCentre;
        OxaVec3 m_avecAnchors[4];
        bool m_abAnchorFound[4] = {};
        float m_afAnchorShifts[3] = {};
};

// Bends the normals (with binormals and tangents) of the vertices uiFirst to uiFirst + uiCount toward the
// blend's target; a vertex whose directions cancel out keeps its normal.
void ApplyGlobalLightingBlend(const CGlobalLightingBlend& blend, const CTreeModel& model, CSkin& skin, uint32_t uiFirst,
                              uint32_t uiCount);
