// The batch node in the export geometry: the skins are rebuilt with one instance record per built leaf, and
// every leaf becomes an item of its own (a front and, with a back material, a back item) that names its index
// ranges in the slot's shared skin; and the per-material instance records.
#include "nodes/BatchedLeafNode/BatchedLeafBuild.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafWindWeight.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr int c_nBatchedExportRecordWindGroup = 25;
constexpr int c_nBatchedExportRecordLightmapWeight = 52;

void SetBatchedExportWindWeight(CSkin& skin, uint32_t uiFirst, uint32_t uiCount, float fWeight)
{
    const uint32_t uiEnd = std::min<uint64_t>(uint64_t(uiFirst) + uiCount, skin.m_uiNumVertices);
    for (uint32_t i = uiFirst; i < uiEnd; ++i)
        SetLeafExtraWindWeight(skin.m_pVertexData[i], fWeight);
}
} // namespace

void CBatchedLeafNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    // The instances are all of level 0: another level has nothing to receive.
    if (pGeometry == nullptr || m_pGenerator == nullptr || pGeometry->CurrentLod != 0 ||
        (pGeometry->SelectedOnly && !m_pGenerator->IsSelected()))
        return;
    std::vector<SLeafInstance> vecInstances;
    BuildSkins(&vecInstances);

    STreeGeometryItem sCommon;
    sCommon.Owner = this;
    sCommon.Generator = m_pGenerator;
    sCommon.Kind = 4;
    OxaProperty* pGroup = m_pGenerator->GetPropertyByIndex(c_nBatchedExportRecordWindGroup);
    sCommon.WindGroup = pGroup != nullptr && pGroup->GetClampedInt() == 1;
    // The batch node's value block is never filled (it is no instance): the generator's value stands for it.
    const SNodePropertyValue& sWeightSlot = m_pPropertyValues[c_nBatchedExportRecordLightmapWeight];
    const SNodeEdit* pWeightEdit = FindNodeEdit(m_aEdits, sWeightSlot.nEditIndex);
    sCommon.LightmapWeight = BatchedPlainValue(*m_pGenerator, c_nBatchedExportRecordLightmapWeight) +
                             (pWeightEdit != nullptr ? pWeightEdit->fOffset : 0.0f);

    for (size_t i = 0; i < vecInstances.size(); ++i)
    {
        const SLeafInstance& r = vecInstances[i];
        if (r.m_nLod != pGeometry->CurrentLod || r.m_pSlot == nullptr || r.m_pKind == nullptr ||
            r.m_pPlacement == nullptr)
            continue;
        auto& slot = const_cast<SLeafBatchSlot&>(*r.m_pSlot);
        CSkin& front = slot.m_cFrontSkin;
        STreeGeometryItem sItem = sCommon;
        sItem.InstanceIndex = static_cast<int32_t>(std::min<size_t>(i, INT32_MAX));
        sItem.ParentObject = r.m_pPlacement->m_pParentNode;
        sItem.MaterialID = r.m_pKind->m_nMaterialId;
        sItem.MeshID = r.m_nMeshId;
        sItem.MeshLOD = r.m_nMeshRow;
        sItem.Skin = &front;
        sItem.IndexStart = static_cast<int32_t>(r.m_uiFirstIndex);
        sItem.IndexEnd = static_cast<int32_t>(r.m_uiFirstIndex + r.m_uiIndexCount);
        sItem.QuadIndexStart = static_cast<int32_t>(r.m_uiFirstQuadIndex);
        sItem.QuadIndexEnd = static_cast<int32_t>(r.m_uiFirstQuadIndex + r.m_uiQuadIndexCount);
        sItem.Position[0] = r.m_vecPosition.x;
        sItem.Position[1] = r.m_vecPosition.y;
        sItem.Position[2] = r.m_vecPosition.z;
        const OxaVec4 vecAxisAngle = r.m_matFrame.GetAxisAngle();
        sItem.RotAxis[0] = vecAxisAngle.x;
        sItem.RotAxis[1] = vecAxisAngle.y;
        sItem.RotAxis[2] = vecAxisAngle.z;
        sItem.RotAngle = vecAxisAngle.w;
        sItem.Size = r.m_fSize;

        const CNode* pParent = r.m_pPlacement->m_pParentNode;
        const float fWind = pParent != nullptr ? pParent->GetParentWindWeight(m_uiSeedId, r.m_pPlacement->m_fPosition)
                                               : 1.0f;
        sItem.BoneID = pParent != nullptr ? pParent->GetBoneAt(m_uiSeedId, r.m_pPlacement->m_fPosition, 0.0f) : 0;
        SetBatchedExportWindWeight(front, r.m_uiFirstVertex, r.m_uiVertexCount, fWind);
        // A removed leaf keeps its place in the skin with zero normals.
        if (r.m_uiIndexCount == 0 || r.m_uiFirstIndex >= front.m_uiNumIndices ||
            front.m_pIndices[r.m_uiFirstIndex] >= front.m_uiNumVertices ||
            front.m_pVertices[front.m_pIndices[r.m_uiFirstIndex]].in_vNormal.GetXYZ() == OxaVec3(0.0f, 0.0f, 0.0f))
            continue;
        pGeometry->AddSkinItem(sItem);

        CSkin& back = slot.m_cBackSkin;
        if (r.m_pKind->m_nBackMaterialId > 0 && back.m_uiNumIndices > 0)
        {
            SetBatchedExportWindWeight(back, r.m_uiFirstVertex, r.m_uiVertexCount, fWind);
            sItem.MaterialID = r.m_pKind->m_nBackMaterialId;
            sItem.Skin = &back;
            sItem.GroupIndex = 1;
            pGeometry->AddSkinItem(sItem);
        }
    }
}

void CBatchedLeafNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    CTreeModel* pModel = GetBatchTreeModel();
    if (pModel == nullptr)
        return;
    std::vector<SLeafInstance> vecInstances;
    BuildSkins(&vecInstances);
    CAssets& assets = pModel->GetAssets();
    int nMeshId = INT_MIN;
    float fReference = 0.0f;
    for (const SLeafInstance& r : vecInstances)
    {
        if (r.m_pKind == nullptr)
            continue;
        const CAssets::SMaterial* pMaterial = assets.FindMaterial(r.m_pKind->m_nMaterialId);
        std::vector<SInstanceRecord>& vecList = mapInstances[pMaterial != nullptr ? pMaterial->Name : std::string()];
        if (r.m_nMeshId != nMeshId)
        {
            nMeshId = r.m_nMeshId;
            const SMeshInfo* pMesh = nMeshId == -3 ? &pModel->m_aSimpleLeafMeshes[0] : assets.GetMeshInfo(nMeshId);
            fReference = pMesh != nullptr && !pMesh->Lods.empty() ? pMesh->Lods[0].OrigScale : 0.0f;
        }
        SInstanceRecord& sRecord = vecList.emplace_back();
        sRecord.m_afCentre[0] = r.m_vecPosition.x;
        sRecord.m_afCentre[1] = r.m_vecPosition.y;
        sRecord.m_afCentre[2] = r.m_vecPosition.z;
        std::copy(std::begin(r.m_matFrame.m), std::end(r.m_matFrame.m), sRecord.m_afFrame);
        // A mesh the library does not hold (or one of no size) has no reference size: the record's size is 0.
        sRecord.m_fRadius = fReference > 0.0f ? r.m_fSize / fReference : 0.0f;
    }
}
