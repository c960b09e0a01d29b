// What a frond answers the tree model and the export: its instance record, its items in the export geometry
// with bone IDs from its parent branch, its length and area, the growth queries it hands on to its parent,
// the materials in use, and the node core's small type queries.
#include "nodes/FrondNode/FrondNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/Bone.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>

namespace
{
// The bone of a vertex whose parameter along the parent is g: e before the first bone's start, else the bone
// j whose successor is the first to start after g, else the last one. The search never leaves the list.
int32_t FrondBoneAt(const std::vector<SBone>& vecBones, float g, int32_t e)
{
    if (vecBones.empty() || vecBones.front().m_fStartParameter > g)
        return e;
    const size_t n = vecBones.size();
    for (size_t j = 0; j + 1 < n; ++j)
        if (vecBones[j + 1].m_fStartParameter > g)
            return vecBones[j].m_nID;
    return vecBones[n - 1].m_nID;
}

void StampFrondBones(CSkin& skin, const std::vector<SBone>* pBones, int32_t e)
{
    for (uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
    {
        SSkinVertexData& sData = skin.m_pVertexData[i];
        sData.nBoneId = pBones != nullptr ? FrondBoneAt(*pBones, sData.afNodeValues1[0], e) : e;
    }
}
} // namespace

void CFrondNode::ApplyCollisionResult(InstanceListMap& mapInstances)
{
    // The instance point of a frond is the node core's: all zero.
    SInstanceRecord sRecord;
    std::copy(std::begin(m_matFrame.m), std::end(m_matFrame.m), sRecord.m_afFrame);
    std::string strKey = m_pGenerator != nullptr ? m_pGenerator->GetName() : std::string();
    if (m_nFrontMaterialId != 0)
    {
        CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
        const CAssets::SMaterial* pMaterial =
            pModel != nullptr ? pModel->GetAssets().FindMaterial(m_nFrontMaterialId) : nullptr;
        strKey = pMaterial != nullptr ? pMaterial->Name : std::string();
    }
    mapInstances[strKey].push_back(sRecord);
}

void CFrondNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    // 1. and 2.
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    SFrondLod* pLod = GetLodRecord(pGeometry->CurrentLod);
    if (pLod == nullptr || (pLod->m_uiFlags & SFrondLod::c_uiInvalid) != 0)
        return;

    // 3. Bone IDs from the parent branch's bones, by each vertex's parameter along the parent.
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    const int32_t e = GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit);
    const std::vector<SBone>* pBones = nullptr;
    if (auto* pBranch = dynamic_cast<CBranchNode*>(GetParentNode()))
        if (const SBranchSkinRecord* pRecord = pBranch->GetLodRecord(0); pRecord != nullptr && !pRecord->m_vecBones.empty())
            pBones = &pRecord->m_vecBones;
    StampFrondBones(pLod->m_cFront, pBones, e);
    StampFrondBones(pLod->m_cBack, pBones, e);

    // 4.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.Kind = eTreeGeometryFronds;
    sItem.LightmapWeight = GetEffectiveFloat(eFrondRecordLightmapWeight);
    sItem.LightmapWeightSlot = &m_pPropertyValues[eFrondRecordLightmapWeight];
    if (m_pGenerator != nullptr)
    {
        const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
        OxaProperty* pProperty = static_cast<size_t>(eFrondRecordLightmapWeight) < vecProperties.size()
                                     ? vecProperties[eFrondRecordLightmapWeight]
                                     : nullptr;
        if (pProperty != nullptr && pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            pCurve->AllocateProfileSpline();
            sItem.LightmapWeightCurve = pCurve;
        }
    }

    // 5. and 6.
    if (pLod->m_cFront.m_uiNumIndices > 0)
    {
        sItem.MaterialID = m_nFrontMaterialId;
        sItem.Skin = &pLod->m_cFront;
        sItem.GroupIndex = 0;
        sItem.MeshID = m_nMeshId;
        pGeometry->AddSkinItem(sItem);
    }
    if (pLod->m_cBack.m_uiNumIndices > 0)
    {
        sItem.MaterialID = m_nBackMaterialId;
        sItem.Skin = &pLod->m_cBack;
        sItem.GroupIndex = 1;
        pGeometry->AddSkinItem(sItem);
    }
}

float CFrondNode::GetLength() const
{
    if (m_vecSections.empty())
        return 0.0f;
    return m_vecSections.back().m_sSpine.m_fDistance * m_fMaxWidth;
}

float CFrondNode::GetGeometrySize() const
{
    const CSkin& skin = m_sLod0.m_cFront;
    double dArea = 0.0;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t a = skin.m_pIndices[i], b = skin.m_pIndices[i + 1], c = skin.m_pIndices[i + 2];
        if (a >= skin.m_uiNumVertices || b >= skin.m_uiNumVertices || c >= skin.m_uiNumVertices)
            continue;
        const OxaVec3 p = skin.m_pVertices[a].in_vPosition.GetXYZ();
        const OxaVec3 q = skin.m_pVertices[b].in_vPosition.GetXYZ();
        const OxaVec3 r = skin.m_pVertices[c].in_vPosition.GetXYZ();
        dArea += 0.5 * static_cast<double>(Cross(q - p, r - p).Length());
    }
    return static_cast<float>(dArea);
}

bool CFrondNode::GetGrowthInfo(SGrowthState& sState) const
{
    const CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->GetGrowthInfo(sState);
}

bool CFrondNode::EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                     float fPosition, float fRoll)
{
    CNode* pParent = GetParentNode();
    return pParent != nullptr && pParent->EvaluateGrowthFrame(nAnchorIndex, vecPoint, matFrame, vecExtra, fPosition, fRoll);
}

void CFrondNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (m_pGenerator != nullptr)
    {
        std::vector<int> vecIndices;
        m_pGenerator->GetCollectionIndices(vecIndices);
        setMaterials.insert(vecIndices.begin(), vecIndices.end());
    }
    CNode::CollectMaterials(setMaterials);
}

OxaMatrix3 CFrondNode::GetFrame(int /*nVertex*/) const
{
    return m_matFrame;
}

bool CFrondNode::AffectsProxyCulling() const
{
    return true;
}

float CFrondNode::GetFrondWidth() const
{
    return 0.0f;
}

bool CFrondNode::DependsOnLightSettings() const
{
    return true;
}

bool CFrondNode::UsesSeasonMaterials() const
{
    return true;
}

bool CFrondNode::IsFrondType() const
{
    return true;
}

bool CFrondNode::OffersInheritChoice() const
{
    return true;
}

bool CFrondNode::UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const
{
    return false;
}

bool CFrondNode::SkipsGeneration() const
{
    return true;
}

bool CFrondNode::SupportsClickPlacement() const
{
    return false;
}

int CFrondNode::GetManipulatorMode() const
{
    return 0;
}

bool CFrondNode::HasEditableGeometry() const
{
    return true;
}
