// How a knot's skins reach the views and the export: the generator's vertex buffers (split pieces in their own
// materials), the views' skin lists, the overlay of a selected knot, and the export items with the bone of the
// parent at the knot.
#include "nodes/KnotNode/KnotNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <GL/glew.h>

namespace
{
// The state bits of which a buffered knot has exactly the valid hierarchy: not dirty, not culled by generation,
// not deleted.
constexpr uint32_t c_uiBufferStateMask = CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty |
                                         CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted |
                                         CNode::c_uiStateHierarchyValid;
// Culled, culled by generation or deleted: a knot shows nothing.
constexpr uint32_t c_uiRemovedMask =
    CNode::c_uiStateCulled | CNode::c_uiStateCulledByGeneration | CNode::c_uiStateDeleted;
// The model's draw flag that asks for the vertex frames of selected geometry.
constexpr uint32_t c_uiOverlayVertexFrames = 0x100u;

bool IsKnotHidden(CNode& node, CGenerator* pGenerator)
{
    return node.IsHiddenOrConcealed() || node.TestState(CNode::c_uiStateCulled) ||
           (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

CSplineProperty* KnotGeneratorCurve(CGenerator* pGenerator, int nRecord)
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

bool HasKnotPieces(const SKnotSkinList* pList)
{
    return pList != nullptr && !pList->m_vecSkins.empty();
}
} // namespace

void CKnotNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if ((m_uiState & c_uiBufferStateMask) != c_uiStateHierarchyValid)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    SKnotLod* pRecord = GetLodRecord(nLod);
    if (m_pGenerator == nullptr || pRecord == nullptr || IsKnotHidden(*this, m_pGenerator) || pRecord->IsCollapsed())
        return;
    const OxaBox& box = GetBoundingBox();
    const auto add = [&](int32_t nKind, int32_t nFlag, int32_t nMaterial, CSkin& skin) {
        skin.m_cBounds = box;
        m_pGenerator->AddSkinToVertexBuffer(nKind, nNodeIndex, nFlag, nLod, nSlot, static_cast<uint32_t>(nMaterial),
                                            &skin, 0, 0, 0);
    };
    // Outer: the pieces in the parent's materials of their areas, else the single skin.
    if (HasKnotPieces(pRecord->m_pSplitOuter.get()))
    {
        const std::vector<CSkin*>& vecPieces = pRecord->m_pSplitOuter->m_vecSkins;
        for (size_t i = 0; i < vecPieces.size(); ++i)
        {
            const bool bListed = pRecord->m_pSplitOuterMaterials != nullptr && i < pRecord->m_pSplitOuterMaterials->size();
            add(0, 0, bListed ? (*pRecord->m_pSplitOuterMaterials)[i].m_nMaterialId : m_nOuterMaterialId,
                *vecPieces[i]);
        }
    }
    else if (pRecord->m_cOuter.m_uiNumVertices > 0)
        add(0, 0, m_nOuterMaterialId, pRecord->m_cOuter);
    // Inner.
    if (HasKnotPieces(pRecord->m_pSplitInner.get()))
        for (CSkin* pPiece : pRecord->m_pSplitInner->m_vecSkins)
            add(0, 0, m_nInnerMaterialId, *pPiece);
    else if (pRecord->m_cInner.m_uiNumVertices > 0)
        add(0, 0, m_nInnerMaterialId, pRecord->m_cInner);
    // Core: the single skin goes to the buffers of kind 4, pieces to kind 0.
    if (HasKnotPieces(pRecord->m_pSplitCore.get()))
        for (CSkin* pPiece : pRecord->m_pSplitCore->m_vecSkins)
            add(0, 1, m_nCoreMaterialId, *pPiece);
    else if (pRecord->m_cCore.m_uiNumVertices > 0)
        add(4, 1, m_nCoreMaterialId, pRecord->m_cCore);
    SetState(c_uiStateInVertexBuffer, true);
}

void CKnotNode::CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    if (!bForce && IsKnotHidden(*this, m_pGenerator))
        return;
    SKnotLod* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->IsCollapsed())
        return;
    vecSkins.push_back(&pRecord->m_cOuter);
    vecSkins.push_back(&pRecord->m_cInner);
    vecSkins.push_back(&pRecord->m_cCore);
}

void CKnotNode::DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView)
{
    if ((m_uiState & c_uiRemovedMask) != 0)
        return;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bHidden = IsKnotHidden(*this, m_pGenerator);
    const bool bSelected = IsSelected() || (m_pGenerator != nullptr && m_pGenerator->IsSelected());
    SKnotLod* pRecord = GetLodRecord(nLod);
    if (!bHidden && bSelected && pRecord != nullptr && pModel != nullptr &&
        (pModel->m_uiDrawFlags & c_uiOverlayVertexFrames) != 0)
    {
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
        pRecord->m_cInner.DrawVertexFrames(false, nullptr, false, 1.0f);
        pRecord->m_cOuter.DrawVertexFrames(false, nullptr, false, 1.0f);
        pRecord->m_cCore.DrawVertexFrames(false, nullptr, false, 1.0f);
        glPopAttrib();
    }
    if (bFlag && !bHidden)
        CNode::DrawOverlay(bFlag, nLod, nValue, pView);
}

void CKnotNode::StampBones(CSkin& skin) const
{
    const CNode* pParent = GetParentNode();
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const int32_t nBone = pParent != nullptr ? pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit) : 0;
    skin.SetAllBoneIds(nBone);
}

void CKnotNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SKnotLod* pRecord = GetLodRecord(pGeometry->CurrentLod);
    if (pRecord == nullptr || pRecord->IsCollapsed())
        return;
    struct SFamily
    {
            int nGroup;
            int32_t nKind;
            int nWeightRecord;
            int32_t nMaterial;
            CSkin* pSkin;
            SKnotSkinList* pPieces;
    };
    const SFamily asFamilies[] = {
        {0, eTreeGeometryBranches, eKnotRecordLightmapOuterWeight, m_nOuterMaterialId, &pRecord->m_cOuter,
         pRecord->m_pSplitOuter.get()},
        {1, eTreeGeometryBranches, eKnotRecordLightmapInnerWeight, m_nInnerMaterialId, &pRecord->m_cInner,
         pRecord->m_pSplitInner.get()},
        {2, eTreeGeometryCaps, eKnotRecordLightmapCoreWeight, m_nCoreMaterialId, &pRecord->m_cCore,
         pRecord->m_pSplitCore.get()},
    };
    for (const SFamily& sFamily : asFamilies)
    {
        STreeGeometryItem sItem;
        sItem.Owner = this;
        sItem.Generator = m_pGenerator;
        sItem.Kind = sFamily.nKind;
        sItem.LightmapWeight = GetEffectiveFloat(sFamily.nWeightRecord);
        sItem.LightmapWeightSlot = &m_pPropertyValues[sFamily.nWeightRecord];
        sItem.LightmapWeightCurve = KnotGeneratorCurve(m_pGenerator, sFamily.nWeightRecord);
        const auto addSkin = [&](CSkin& skin, int32_t nMaterial, int32_t nGroup) {
            StampBones(skin);
            sItem.GroupIndex = nGroup;
            sItem.MaterialID = nMaterial;
            sItem.Skin = &skin;
            pGeometry->AddSkinItem(sItem);
        };
        if (HasKnotPieces(sFamily.pPieces))
        {
            const std::vector<CSkin*>& vecPieces = sFamily.pPieces->m_vecSkins;
            for (size_t i = 0; i < vecPieces.size(); ++i)
            {
                if (vecPieces[i]->m_uiNumVertices == 0)
                    continue;
                int32_t nMaterial = sFamily.nMaterial;
                if (sFamily.nGroup == 0 && pRecord->m_pSplitOuterMaterials != nullptr &&
                    i < pRecord->m_pSplitOuterMaterials->size())
                    nMaterial = (*pRecord->m_pSplitOuterMaterials)[i].m_nMaterialId;
                addSkin(*vecPieces[i], nMaterial, 0);
            }
        }
        else if (sFamily.pSkin->m_uiNumIndices > 0)
            addSkin(*sFamily.pSkin, sFamily.nMaterial, sFamily.nGroup);
    }
}
