// What a leaf-mesh node answers to the children on the anchors of its mesh and to the generator that makes
// them: the placements on the anchors, the colour and wind data at an anchor, and its growth state.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/MeshAnchorPlacements.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"
#include "wind/WindConfig.h"

#include <algorithm>

// Picks the mesh level from the dynamic LOD setting. The result -1 for a missing model or mesh is
// meant for GetAnchorLevel, which answers any negative level with null, so callers can chain the
// two without a test between.
int CLeafMeshNode::ChooseAnchorLevel() const
{
    CTreeModel* pModel = GetLeafTreeModel();
    const SMeshInfo* pMesh = pModel != nullptr && m_nMeshId != -3 ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    if (pMesh == nullptr)
        return -1;
    return ChooseMeshLevel(pMesh, pMesh->DraftIsSimple, RecordCurveValue(eRecordDynamicLodMeshIndex, 0.0f));
}

bool CLeafMeshNode::IsMeshBased() const
{
    return true;
}

// Adds the anchor placements of the chosen level to the queue. With no usable level or no
// generator, the queue is left as it was.
void CLeafMeshNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                                int nAnchorChoice, float fFirst, float fLast)
{
    const SMeshLod* pLevel = GetAnchorLevel(ChooseAnchorLevel());
    if (pLevel == nullptr || pGenerator == nullptr)
        return;
    AppendMeshLevelAnchorPlacements(queue, this, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, *pLevel);
}

// Blends the vertex colours of the anchor's triangle with the weights of its first point. It reads
// the flat anchor list only. Black is the answer for a missing level and for a bad anchor, but
// only the bad anchor is reported.
OxaVec3 CLeafMeshNode::GetVertexColorAtAnchor(int nAnchorIndex, bool /*bEndPlacement*/, const OxaVec3& /*vecPos*/,
                                              float /*fPosition*/) const
{
    const SMeshLod* pLevel = GetAnchorLevel(ChooseAnchorLevel());
    if (pLevel == nullptr)
        return OxaVec3(0.0f, 0.0f, 0.0f);
    uint32_t auiCorners[3];
    // Only the mirror swaps corners here; the fixed winding is not consulted.
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= pLevel->Anchors.size() ||
        !GetAnchorCorners(pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].Triangle,
                          (m_uiLeafFlags & c_uiLeafMirrored) != 0, auiCorners))
    {
        ReportAnchorOutOfBounds();
        return OxaVec3(0.0f, 0.0f, 0.0f);
    }
    const float* w = pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].FirstWeights;
    float afColor[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t uiColor = m_sLod0.m_cFront.m_pVertices[auiCorners[k]].in_vColor;
        // Channels are packed one byte each, lowest byte first. For 0x00FF8000 they come out as 0,
        // 128/255 (about 0.5) and 1.
        for (int c = 0; c < 3; ++c)
            afColor[c] += w[k] * std::clamp(static_cast<float>((uiColor >> (8 * c)) & 0xFFu) / 255.0f, 0.0f, 1.0f);
    }
    // The sums are clamped again because the weights come from the mesh and nothing here ensures
    // that they add up to one.
    return OxaVec3(std::clamp(afColor[0], 0.0f, 1.0f), std::clamp(afColor[1], 0.0f, 1.0f),
                   std::clamp(afColor[2], 0.0f, 1.0f));
}

// There are three outcomes: the first vertex's data, data blended at the anchor, or the defaults
// of the active wind type. nLevels is written only in the blended case, so the caller must give it
// a starting value.
void CLeafMeshNode::GetWindData(float* pWindData, int nAnchorIndex, int /*nChildIndex*/, int& nLevels, bool /*bFlag*/,
                                float /*fPosition*/) const
{
    if (const SMeshLod* pLevel = GetAnchorLevel(m_sLod0.m_nMeshLevel))
    {
        const CSkin& skin = m_sLod0.m_cFront;
        const CTreeModel* pModel = GetLeafTreeModel();
        const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : eWindTypeNone;
        // Only the games wind type is blended at an anchor; other types take one value for the
        // whole leaf. Reading vertex 0 needs no count test, since GetAnchorLevel returns null for
        // an empty skin.
        if (nAnchorIndex < 0 || nWindType != eWindTypeGames)
            return skin.m_pVertices[0].GetWindData(pWindData);
        uint32_t auiCorners[3];
        if (static_cast<size_t>(nAnchorIndex) < pLevel->Anchors.size() &&
            GetAnchorCorners(pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].Triangle,
                             (m_uiLeafFlags & c_uiLeafMirrored) != 0, auiCorners))
        {
            const CNode* pParent = GetParentNode();
            const CNode* pSource = pParent != nullptr ? const_cast<CNode*>(pParent)->GetAttachmentOwner() : nullptr;
            // The level comes from the node that owns the parent's attachment. A missing owner
            // counts as -1, and the floor turns that into 0.
            nLevels = std::max(pSource != nullptr ? pSource->GetWindLevel() : -1, 0);
            const float* w = pLevel->Anchors[static_cast<size_t>(nAnchorIndex)].FirstWeights;
            InterpolateVertexWindDataBarycentric(skin.m_pVertices[auiCorners[0]], skin.m_pVertices[auiCorners[1]],
                                                 skin.m_pVertices[auiCorners[2]], OxaVec3(w[0], w[1], w[2]),
                                                 eWindTypeGames, pWindData);
            return;
        }
        ReportAnchorOutOfBounds();
    }
    // Reached both when there is no usable level and after a bad anchor has been reported, so
    // pWindData is filled in either case.
    GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, pWindData);
}

// The state is reset before anything else, so a false result leaves defaults and not values from
// an earlier query.
bool CLeafMeshNode::GetGrowthInfo(SGrowthState& sState) const
{
    sState = SGrowthState();
    if (m_pGrowth == nullptr)
        return false;
    sState.bHasGrowth = true;
    sState.fSize = m_fSize;
    sState.fFullSize = m_pGrowth->fFullSize;
    // The share of full size reached: 1.5 of 2.0 gives 0.75. A full size of zero yields 0 instead
    // of a division by zero.
    sState.fGrownFraction = sState.fFullSize != 0.0f ? sState.fSize / sState.fFullSize : 0.0f;
    sState.fSpeedScale = GetEffectiveFloat(eRecordGrowthSpeedScale);
    sState.fStartTime = m_pGrowth->fStartTime;
    // The leaf's growth duration, which a "Parent's start and end" child scales to its own length.
    sState.fSlope = m_pGrowth->fGrowthScale;
    return true;
}
