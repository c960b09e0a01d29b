// The branch's skins in the generator's vertex buffers: which skins of a level go in, with which kind, code,
// material and feature count, and which skins the buffers collect.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SubDAttachment.h"

namespace
{
// Placed-and-valid state with none of the excluding bits: culled, waiting for placement or geometry, culled
// by generation or deleted.
constexpr uint32_t c_uiBufferStateMask = CNode::c_uiStateCulled | CNode::c_uiStatePlacementDirty |
                                         CNode::c_uiStateGeometryDirty | CNode::c_uiStateCulledByGeneration |
                                         CNode::c_uiStateDeleted | CNode::c_uiStateHierarchyValid;
constexpr int32_t c_nBranchCode = 18;
constexpr int32_t c_nExtensionCode = 159;
constexpr int32_t c_nBufferKindSkin = 0;
constexpr int32_t c_nBufferKindBlend = 1;
constexpr int32_t c_nBufferKindSpine = 2;

bool HasBranchBufferState(const CNode& node)
{
    return (node.m_uiState & c_uiBufferStateMask) == CNode::c_uiStateHierarchyValid;
}

bool IsBranchBufferHidden(CNode& node)
{
    CGenerator* pGenerator = node.GetGenerator();
    return node.IsHiddenOrConcealed() || node.TestState(CNode::c_uiStateCulled) ||
           (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// The code of the buffer a node's skin goes to: an extension's skin has its own.
int32_t BranchBufferGeometryCode(const CNode& node)
{
    return node.IsBranchType() && node.TestState(CNode::c_uiStateEndPlacement) ? c_nExtensionCode : c_nBranchCode;
}
} // namespace

int CBranchNode::GetFeatureCount() const
{
    if (!HasBranchBufferState(*this) || IsBranchBufferHidden(*const_cast<CBranchNode*>(this)) ||
        GetEffectiveBool(BranchProperty::eDecoratorEnabled))
        return 0;
    return static_cast<int>(m_sSkin.m_vecFeatures.size());
}

void CBranchNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if (!HasBranchBufferState(*this) || m_pGenerator == nullptr)
        return;
    if (nSlotCount > 0 && m_nBufferBucket % nSlotCount != nSlot)
        return;
    if (IsBranchBufferHidden(*this))
        return;
    SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    const bool bEmpty = (pRecord->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;
    const auto uiMaterial = static_cast<uint32_t>(m_nMaterialId);
    const auto add = [&](int32_t nKind, int32_t nCode, uint32_t uiSkinMaterial, CSkin* pSkin, int nCount) {
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, nCode, nLod, nSlot, uiSkinMaterial, pSkin, nCount, 0,
                                            0);
    };

    if (m_pTiling != nullptr)
    {
        if (!bEmpty && nLod >= 0 && static_cast<size_t>(nLod) < m_pTiling->m_vecLevels.size())
        {
            const SBranchTiling::SLevel& sLevel = m_pTiling->m_vecLevels[static_cast<size_t>(nLod)];
            for (size_t i = 0; i < sLevel.m_vecSkins.size(); ++i)
                if (sLevel.m_vecSkins[i] != nullptr)
                {
                    const int32_t nPatchMaterial =
                        i < m_pTiling->m_vecPatches.size() ? m_pTiling->m_vecPatches[i].m_nMaterialId : m_nMaterialId;
                    add(c_nBufferKindSkin, c_nBranchCode, static_cast<uint32_t>(nPatchMaterial), sLevel.m_vecSkins[i], 0);
                }
            for (size_t i = 0; i < sLevel.m_vecBlendSkins.size(); ++i)
                if (sLevel.m_vecBlendSkins[i] != nullptr)
                {
                    const int32_t nPatchMaterial = i < sLevel.m_vecBlendPatches.size()
                                                       ? sLevel.m_vecBlendPatches[i].m_nMaterialId
                                                       : m_nMaterialId;
                    add(c_nBufferKindBlend, c_nBranchCode, static_cast<uint32_t>(nPatchMaterial), sLevel.m_vecBlendSkins[i],
                        0);
                }
        }
        SetState(c_uiStateInVertexBuffer, true);
        return;
    }

    // An empty level without patches stays out of the buffers, so the next pass tries again.
    if (bEmpty)
        return;
    const int nFeatures =
        GetEffectiveBool(BranchProperty::eDecoratorEnabled) ? 0 : static_cast<int>(pRecord->m_vecFeatures.size());
    if (UsesSubDAttachment())
    {
        CSkin& skin = m_pSubDAttachment->m_cSkin;
        if (nFeatures > 0 || skin.m_uiNumVertices > 0)
            add(c_nBufferKindSkin, c_nBranchCode, uiMaterial, &skin, nFeatures);
        else
            add(c_nBufferKindSkin, c_nBranchCode, uiMaterial, nullptr, 0);
        SetState(c_uiStateInVertexBuffer, true);
        return;
    }

    bool bAddedMain = false;
    if (nFeatures > 0 || pRecord->m_cSkin.m_uiNumVertices > 0)
    {
        const bool bSpineOnly = GetEffectiveChoice(BranchProperty::eSkinType) == 3;
        add(bSpineOnly ? c_nBufferKindSpine : c_nBufferKindSkin, IsExtension() ? c_nExtensionCode : c_nBranchCode, uiMaterial,
            &pRecord->m_cSkin, nFeatures);
        bAddedMain = true;
    }
    if ((pRecord->m_uFlags & SBranchSkinRecord::c_uFlagBlendSkin) != 0)
    {
        CNode* pParent = GetParentNode();
        // A shell's blend skin meets the branch its own parent sits on.
        if (pParent != nullptr && GetEffectiveBool(BranchProperty::eDecoratorEnabled) &&
            pParent->GetParentNode() != nullptr)
            pParent = pParent->GetParentNode();
        if (pParent != nullptr)
        {
            CNode* pSurface = pParent->GetSurfaceNode();
            if (pSurface == nullptr)
                pSurface = pParent;
            int nUvArea = -10;
            const int nBlendMaterial = pSurface->GetMaterialForProperty(BranchBufferGeometryCode(*pSurface), nUvArea);
            add(c_nBufferKindBlend, c_nBranchCode, static_cast<uint32_t>(nBlendMaterial), &pRecord->m_cSkin2, 0);
        }
    }
    // A null skin keeps the material's buffer registered for the node.
    if (!bAddedMain)
        add(c_nBufferKindSkin, c_nBranchCode, uiMaterial, nullptr, 0);
    SetState(c_uiStateInVertexBuffer, true);
}

void CBranchNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & (c_uiBufferStateMask & ~c_uiStateHierarchyValid & ~c_uiStateCulled)) != 0)
        return;
    if (!bForce && IsBranchBufferHidden(*this))
        return;
    SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (m_pTiling != nullptr)
    {
        if (nLod >= 0 && static_cast<size_t>(nLod) < m_pTiling->m_vecLevels.size())
            for (CSkin* pSkin : m_pTiling->m_vecLevels[static_cast<size_t>(nLod)].m_vecSkins)
                if (pSkin != nullptr && pSkin->m_uiNumIndices > 0)
                    vecSkins.push_back(pSkin);
        return;
    }
    if (UsesSubDAttachment())
    {
        if (m_pSubDAttachment->m_cSkin.m_uiNumVertices > 0)
            vecSkins.push_back(&m_pSubDAttachment->m_cSkin);
        return;
    }
    if (pRecord != nullptr && pRecord->m_cSkin.m_uiNumVertices > 0)
        vecSkins.push_back(&pRecord->m_cSkin);
}
