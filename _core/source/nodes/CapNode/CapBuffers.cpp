// How a cap's skins reach the views and the export: the generator's vertex buffers, the views' skin lists,
// the overlay of a selected cap, and the export items with the bone of the branch at the cap.
#include "nodes/CapNode/CapNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <GL/glew.h>

namespace
{
// The state bits of which a buffered cap has exactly the valid hierarchy: not dirty, not culled by generation,
// not deleted.
constexpr uint32_t c_uiBufferStateMask = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                         CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted |
                                         CNode::c_uiStateHierarchyValid;
// Culled, culled by generation or deleted: a cap shows nothing.
constexpr uint32_t c_uiRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// The model's draw flag that asks for the vertex frames of selected geometry.
constexpr uint32_t c_uiOverlayVertexFrames = 0x100u;

bool IsCapHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

CSplineProperty* GeneratorCurve(CGenerator* pGenerator, int nRecord)
{
    if (pGenerator == nullptr)
        return nullptr;
    const std::vector<OxaProperty*>& vecProperties = pGenerator->GetDerivedProperties();
    OxaProperty* pProperty =
        static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return nullptr;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    pCurve->AllocateProfileSpline();
    return pCurve;
}
} // namespace

void CCapNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiBufferStateMask) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SCapLod* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || IsCapHidden(*this, m_pGenerator) || pRecord->IsEmpty())
        return;
    const OxaBox& box = GetBoundingBox();
    const auto add = [&](int32_t nKind, int32_t nMaterial, CSkin& skin) {
        skin.m_cBounds = box;
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, 0, nLod, nSlot, static_cast<uint32_t>(nMaterial), &skin,
                                            0, 0, 0);
    };
    // The cap skin takes its place in the buffers even while it has no triangles.
    add(4, m_nCapMaterialId, pRecord->m_cCap);
    if (pRecord->m_pSplitLips != nullptr && !pRecord->m_pSplitLips->m_vecSkins.empty())
    {
        const SCapSplitLips& sSplit = *pRecord->m_pSplitLips;
        for (size_t i = 0; i < sSplit.m_vecSkins.size(); ++i)
            add(0, i < sSplit.m_vecMaterials.size() ? sSplit.m_vecMaterials[i] : m_nLipMaterialId,
                *sSplit.m_vecSkins[i]);
    }
    else if (pRecord->m_cLip.m_uiNumIndices > 0)
        add(0, m_nLipMaterialId, pRecord->m_cLip);
    SetState(c_uiStateInVertexBuffer, true);
}

void CCapNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    if (!bForce && IsCapHidden(*this, m_pGenerator))
        return;
    SCapLod* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->IsEmpty())
        return;
    vecSkins.push_back(&pRecord->m_cCap);
    vecSkins.push_back(&pRecord->m_cLip);
}

void CCapNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (!IsCapHidden(*this, m_pGenerator))
    {
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
        if (IsSelected())
            DrawNodePositionPoint(m_vecPos, OxaVec4(1.0f, 0.5f, 0.0f, 1.0f), false);
        const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
        SCapLod* pRecord = GetLodRecord(nLod);
        if (bSelected && pRecord != nullptr && pModel != nullptr &&
            (pModel->m_uiDrawFlags & c_uiOverlayVertexFrames) != 0)
        {
            pRecord->m_cCap.DrawVertexFrames(false, nullptr, false, 1.0f);
            pRecord->m_cLip.DrawVertexFrames(false, nullptr, false, 1.0f);
        }
        glPopAttrib();
    }
    if (bFlag)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CCapNode::StampBones(CSkin& skin) const
{
    const CNode* pParent = GetParentNode();
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const int32_t nBone = pParent != nullptr ? pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit) : 0;
    skin.SetAllBoneIds(nBone);
}

void CCapNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SCapLod* pRecord = GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr || pRecord->IsEmpty())
        return;
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    // The lip, in the branch's bark.
    const bool bSplitListFilled = pRecord->m_pSplitLips == nullptr || !pRecord->m_pSplitLips->m_vecSkins.empty();
    if (pRecord->m_cLip.m_uiNumIndices > 0 && bSplitListFilled)
    {
        StampBones(pRecord->m_cLip);
        sItem.Kind = eTreeGeometryBranches;
        sItem.GroupIndex = 0;
        sItem.MaterialID = m_nLipMaterialId;
        sItem.Skin = &pRecord->m_cLip;
        sItem.LightmapWeight = GetEffectiveFloat(eCapRecordLightmapBranchWeight);
        sItem.LightmapWeightSlot = &m_pPropertyValues[eCapRecordLightmapBranchWeight];
        sItem.LightmapWeightCurve = GeneratorCurve(m_pGenerator, eCapRecordLightmapBranchWeight);
        pGeometry->AddSkinItem(sItem);
    }
    // The dome, in the cap's own material.
    if (pRecord->m_cCap.m_uiNumIndices > 0)
    {
        StampBones(pRecord->m_cCap);
        sItem.Kind = eTreeGeometryCaps;
        sItem.GroupIndex = 1;
        sItem.MaterialID = m_nCapMaterialId;
        sItem.Skin = &pRecord->m_cCap;
        sItem.LightmapWeight = GetEffectiveFloat(eCapRecordLightmapCapWeight);
        sItem.LightmapWeightSlot = &m_pPropertyValues[eCapRecordLightmapCapWeight];
        sItem.LightmapWeightCurve = GeneratorCurve(m_pGenerator, eCapRecordLightmapCapWeight);
        pGeometry->AddSkinItem(sItem);
    }
}
