// What a branch mesh node hands to the view's vertex buffers and to the export geometry: its mesh skin and weld
// band skin, with the buffer kind "Wind:Apply" chooses and the node's material.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"

namespace
{
// Of these bits a drawable node has exactly the valid hierarchy: not dirty, not culled by generation, not deleted.
constexpr uint32_t c_uiBranchMeshBufferMask = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                    CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted |
                                    CNode::c_uiStateHierarchyValid;
constexpr uint32_t c_uiBranchMeshRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// The buffer kinds of a branch mesh: rigid (no wind of its own) and swaying with the branch wind.
constexpr int32_t c_nBufferKindBranch = 0;
constexpr int32_t c_nBufferKindRigid = 15;

bool IsBranchMeshHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}
} // namespace

int32_t CBranchMeshNode::GetBufferKind() const
{
    const bool bBranchLike = GetGeometryType() == 0;
    switch (GetNodeEffectiveOption(*this, eBranchMeshRecordWindApply))
    {
        case 1: // "Yes"
            return c_nBufferKindBranch;
        case 2: // "No"
            return bBranchLike ? c_nBufferKindBranch : c_nBufferKindRigid;
        default: // "Auto"
            return m_pBranchNode == nullptr && m_nRemovedTriangles == 0 &&
                           GetNodeEffectiveOption(*this, eBranchMeshRecordWindComputeWeightsFromSpines) == 0 &&
                           !bBranchLike
                       ? c_nBufferKindRigid
                       : c_nBufferKindBranch;
    }
}

int32_t CBranchMeshNode::GetDrawnMaterial() const
{
    return m_nRenderMaterialId > 0 ? m_nRenderMaterialId : m_nMaterialId;
}

void CBranchMeshNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    // 1, 2.
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiBranchMeshBufferMask) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SMeshNodeRecord* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || pRecord->m_bEmpty || IsBranchMeshHidden(*this, m_pGenerator))
        return;
    // 3 to 5.
    const int32_t nKind = GetBufferKind();
    const uint32_t uiMaterial = static_cast<uint32_t>(GetDrawnMaterial());
    // The buffer's tag is the row the material came from, so a pick in the view finds the row to show.
    const int32_t nMaterialRow =
        m_nRenderMaterialId > 0 ? eBranchMeshRecordMeshRenderMaterial : eBranchMeshRecordMeshMaterial;
    const OxaBox& box = GetBoundingBox();
    for (int i : {SMeshNodeRecord::c_nMeshSkin, SMeshNodeRecord::c_nWeldSkin})
    {
        CSkin& skin = pRecord->m_acSkins[i];
        skin.m_cBounds = box;
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, nMaterialRow, nLod, nSlot, uiMaterial, &skin,
                                            i == SMeshNodeRecord::c_nMeshSkin ? m_nRemovedTriangles : 0, 0, 0);
    }
    SetState(c_uiStateInVertexBuffer, true);
}

void CBranchMeshNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & c_uiBranchMeshRemovedMask) != 0 || (!bForce && IsBranchMeshHidden(*this, m_pGenerator)))
        return;
    SMeshNodeRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->m_bEmpty)
        return;
    vecSkins.push_back(&pRecord->m_acSkins[SMeshNodeRecord::c_nMeshSkin]);
    vecSkins.push_back(&pRecord->m_acSkins[SMeshNodeRecord::c_nWeldSkin]);
}

void CBranchMeshNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr)
        return;
    const float fLightmapWeight = EffectiveFloat(eBranchMeshRecordLightmapWeight);
    const auto addItem = [&](CSkin& skin, int nGroup, int32_t nMaterial) {
        if (skin.m_uiNumIndices == 0)
            return;
        STreeGeometryItem sItem;
        sItem.Owner = this;
        sItem.Generator = m_pGenerator;
        sItem.Kind = eTreeGeometryBranches;
        sItem.GroupIndex = nGroup;
        sItem.MaterialID = nMaterial;
        sItem.MeshID = m_nMeshId;
        sItem.Skin = &skin;
        sItem.LightmapWeight = fLightmapWeight;
        pGeometry->AddSkinItem(sItem);
    };
    // 1. While baking the stitches below, only the mesh itself, in its own material.
    if ((m_uiMeshFlags & c_uiFlagBaking) != 0)
    {
        addItem(m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin], 0, m_nMaterialId);
        return;
    }
    // 2, 3.
    if (!pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SMeshNodeRecord* pRecord = GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr || pRecord->m_bEmpty)
        return;
    // 4. Bent along a branch, each vertex takes the branch's bone where its spine sample lies (the weight of its
    // extra record); otherwise the whole mesh hangs on the parent's bone where the node sits.
    if (GetParentNode() != nullptr)
    {
        const float fEdit = GetPlacementOffset(ePlacementEditPosition);
        const int32_t nBone = GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit);
        for (int i : {SMeshNodeRecord::c_nMeshSkin, SMeshNodeRecord::c_nWeldSkin})
        {
            CSkin& skin = pRecord->m_acSkins[i];
            if (m_pBranchNode == nullptr)
            {
                skin.SetAllBoneIds(nBone);
                continue;
            }
            for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
            {
                SSkinVertexData& sData = skin.m_pVertexData[v];
                sData.nBoneId = m_pBranchNode->GetBoneAt(m_uiSeedId, sData.afNodeValues1[0], 0.0f);
            }
        }
    }
    // 5.
    addItem(pRecord->m_acSkins[SMeshNodeRecord::c_nMeshSkin], SMeshNodeRecord::c_nMeshSkin, GetDrawnMaterial());
    addItem(pRecord->m_acSkins[SMeshNodeRecord::c_nWeldSkin], SMeshNodeRecord::c_nWeldSkin, GetDrawnMaterial());
}

int CBranchMeshNode::GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr ? pParent->GetBoneAt(uiChildSeedId, fPosition, fEditOffset) : 0;
}
