// What a stitch hands on: its skins of a level to its generator's vertex buffers and to the skin collections,
// by style, its items of an export geometry, and the geometry groups the hand-editing pane shows.
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"

namespace
{
// A drawable stitch has been computed and is not taken out of the tree. Its dirty bits are not asked: the
// model's computation leaves a stitch marked for placement once its bone pass has cut the parent, and the
// buffers are refilled only after a computation.
constexpr uint32_t c_uiStitchBufferMask = CNode::c_uiStateComputed | CNode::c_uiStateCulled |
                                          CNode::c_uiStateHiddenByGrowth | CNode::c_uiStateDeleted;
constexpr uint32_t c_uiStitchRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// Buffer kinds: the Wrap patch blends over its parent, every other skin is opaque like a branch.
constexpr int32_t c_nStitchKindOpaque = 0;
constexpr int32_t c_nStitchKindWrap = 1;
// The tag of the band's buffer: the property its material comes from.
constexpr int32_t c_nStitchBandTag = StitchProperty::eBandMaterial;
constexpr int32_t c_nStitchNoTag = -1;
constexpr int c_nStitchLightmapWeightRecord = 14;

bool IsStitchOrGeneratorHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

bool HasTriangles(const CSkin& skin)
{
    return skin.m_uiNumIndices >= 3 && skin.m_pIndices != nullptr && skin.m_pVertices != nullptr;
}

uint32_t BufferMaterial(int32_t nMaterial)
{
    return static_cast<uint32_t>(nMaterial);
}
} // namespace

void CStitchNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiStitchBufferMask) != c_uiStateComputed)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SStitchLodGeometry* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || IsStitchOrGeneratorHidden(*this, m_pGenerator))
        return;
    const auto add = [&](CSkin& skin, int32_t nKind, int32_t nMaterial, int32_t nTag) {
        skin.m_vecAnchor = m_vecPos;
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, nTag, nLod, nSlot, BufferMaterial(nMaterial), &skin,
                                            0, 0, 0);
    };
    switch (m_eStyle)
    {
    case eStyleWrap:
        add(pRecord->m_skinStolen, c_nStitchKindWrap, m_nStolenMaterialId, c_nStitchNoTag);
        break;
    case eStyleCut:
    case eStyleBake:
        add(pRecord->m_skinStolen, c_nStitchKindOpaque, m_nStolenMaterialId, c_nStitchNoTag);
        break;
    default: // Band, Disabled and the value without a combo item
        add(pRecord->m_skinStolen, c_nStitchKindOpaque, m_nStolenMaterialId, c_nStitchNoTag);
        add(pRecord->m_skinChild, c_nStitchKindOpaque, m_nChildMaterialId, c_nStitchNoTag);
        add(pRecord->m_skinBand, c_nStitchKindOpaque, m_nBandMaterialId < 1 ? 0 : m_nBandMaterialId,
            c_nStitchBandTag);
        break;
    }
    SetState(c_uiStateInVertexBuffer, true);
}

void CStitchNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStitchRemovedMask) || (!bForce && IsStitchOrGeneratorHidden(*this, m_pGenerator)))
        return;
    SStitchLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;
    vecSkins.push_back(&pRecord->m_skinStolen);
    if (m_eStyle == eStyleWrap || m_eStyle == eStyleCut || m_eStyle == eStyleBake)
        return;
    vecSkins.push_back(&pRecord->m_skinChild);
    vecSkins.push_back(&pRecord->m_skinBand);
}

void CStitchNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    const bool bBakeItem = m_eStyle == eStyleBake && m_bBaking;
    SStitchLodGeometry* pRecord = bBakeItem ? &m_lod0 : GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr || m_eStyle == eStyleDisabled)
        return;

    STreeGeometryItem sPrototype;
    sPrototype.Owner = this;
    sPrototype.Generator = m_pGenerator;
    sPrototype.Kind = eTreeGeometryBranches;
    sPrototype.LightmapWeight = GetFloat(c_nStitchLightmapWeightRecord);
    // Every exported vertex moves with the stitch's own bone (the parent's at the stitch).
    const int32_t nBone = GetBoneAt(m_uiSeedId, 1.0f, 0.0f);
    const auto item = [&](CSkin& skin, int32_t nMaterial, CSkin* pSecond, int32_t nSecondMaterial, bool bBoned) {
        STreeGeometryItem sItem = sPrototype;
        if (bBoned)
            skin.SetAllBoneIds(nBone);
        sItem.Skin = &skin;
        sItem.MaterialID = nMaterial;
        if (pSecond != nullptr)
        {
            pSecond->SetAllBoneIds(nBone);
            sItem.BlendSkin = pSecond;
            sItem.BlendMaterialID = nSecondMaterial;
        }
        else
            sItem.BlendMaterialID = -1;
        return sItem;
    };

    switch (m_eStyle)
    {
    case eStyleBand:
        if (m_nBandMaterialId <= 0 || m_bTexturesPending)
        {
            // Until the band has a material of its own the child region and the texture-blend shell stand in.
            if (!HasTriangles(pRecord->m_skinBand))
                return;
            const bool bSecond = HasTriangles(m_skinBlendProjection);
            STreeGeometryItem sItem = item(m_skinChildRegion, m_nChildMaterialId,
                                           bSecond ? &m_skinBlendProjection : nullptr, m_nParentMaterialId, true);
            if (bSecond && m_bTexturesPending)
                sItem.MaskEntry = GetOption(StitchProperty::eBandMask);
            pGeometry->AddSkinItem(sItem);
            return;
        }
        if (HasTriangles(pRecord->m_skinBand))
            pGeometry->AddSkinItem(item(pRecord->m_skinBand, m_nBandMaterialId, nullptr, -1, true));
        if (HasTriangles(pRecord->m_skinStolen))
            pGeometry->AddSkinItem(item(pRecord->m_skinStolen, m_nStolenMaterialId, nullptr, -1, true));
        if (HasTriangles(pRecord->m_skinChild))
            pGeometry->AddSkinItem(item(pRecord->m_skinChild, m_nChildMaterialId, nullptr, -1, true));
        return;
    case eStyleBake:
        if (bBakeItem)
        {
            // While the parent mesh bakes its stitches: the patch as it lies, blended into the child's texture.
            if (!HasTriangles(m_skinBaked))
                return;
            STreeGeometryItem sItem =
                item(m_lod0.m_skinStolen, m_nStolenMaterialId, &m_skinBaked, m_nChildMaterialId, false);
            sItem.MaskEntry = GetOption(StitchProperty::eSnapBlendMask);
            pGeometry->AddSkinItem(sItem);
            return;
        }
        if (HasTriangles(pRecord->m_skinStolen))
            pGeometry->AddSkinItem(item(pRecord->m_skinStolen, m_nStolenMaterialId, nullptr, -1, true));
        return;
    default: // Wrap, Cut and the value without a combo item
        if (!HasTriangles(pRecord->m_skinStolen))
            return;
        pGeometry->AddSkinItem(item(pRecord->m_skinStolen, m_nStolenMaterialId,
                                    HasTriangles(pRecord->m_skinBand) ? &pRecord->m_skinBand : nullptr,
                                    m_nStolenMaterialId, true));
        return;
    }
}

bool CStitchNode::HasEditableGeometry() const
{
    return m_eStyle == eStyleWrap || m_eStyle == eStyleBand || m_eStyle == eStyleBake;
}

int CStitchNode::GetGeometryGroupCount() const
{
    return 3;
}

std::string CStitchNode::GetGeometryGroupName(int nGroup) const
{
    switch (nGroup)
    {
    case 0:
        return "Parent";
    case 1:
        return "Band";
    case 2:
        return "Child";
    default:
        return "Error";
    }
}

CSkin* CStitchNode::GetLodGeometry(int nGroup, int nLod)
{
    if (nGroup == 1)
        return &m_skinBakeMapped;
    SStitchLodGeometry* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return nullptr;
    if (nGroup == 0)
        return &pRecord->m_skinStolen;
    if (nGroup == 2)
        return &pRecord->m_skinChild;
    return nullptr;
}
