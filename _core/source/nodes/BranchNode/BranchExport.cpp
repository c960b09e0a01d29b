// What a finished branch hands to the passes that consume its geometry: the export items of one level of
// detail with their bone IDs, the skins and bone records of a level, the skins a stitch takes over, the
// materials and cut-out meshes it uses, its season position and its spine for the exporters.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchTiling.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/SplineProperty.h"
#include "oxacommon/StrokeConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
// The parameter along the spine that the ring builder keeps in a branch vertex's data record (the second
// value of the pair the surface ray queries interpolate).
float BranchExportVertexSpineParameter(const SSkinVertexData& sData)
{
    return sData.vecAux0.y;
}

// The bone at spine parameter t: the parent's before the first record starts (and at the very base), else the
// last record that has started by t.
int32_t BranchExportBoneAt(const std::vector<SBone>& vecBones, float t, int32_t nParentBone)
{
    if (t <= 0.0f || t < vecBones.front().m_fStartParameter)
        return nParentBone;
    // The last record in order that has started: searched from the back, whatever order the starts have.
    for (auto it = vecBones.rbegin(); it != vecBones.rend(); ++it)
        if (it->m_fStartParameter <= t)
            return it->m_nID;
    return nParentBone;
}

// The bone words of a branch's skin vertices (and of its blend skin's, vertex by vertex) from the record's
// bones, or the parent's bone where the record has none.
void BranchExportStampVertices(const std::vector<SBone>& vecBones, int32_t nParentBone, CSkin* pSkin,
                               CSkin* pBlendSkin)
{
    const uint32_t uiSkinVertices = pSkin != nullptr ? pSkin->m_uiNumVertices : 0;
    if (pSkin != nullptr)
        for (uint32_t i = 0; i < uiSkinVertices; ++i)
        {
            SSkinVertexData& sData = pSkin->m_pVertexData[i];
            sData.nBoneId = vecBones.empty()
                                ? nParentBone
                                : BranchExportBoneAt(vecBones, BranchExportVertexSpineParameter(sData), nParentBone);
        }
    if (pBlendSkin == nullptr)
        return;
    // A blend vertex follows the skin vertex of its index; one beyond the skin's vertices stays on the parent.
    for (uint32_t i = 0; i < pBlendSkin->m_uiNumVertices; ++i)
        pBlendSkin->m_pVertexData[i].nBoneId =
            !vecBones.empty() && i < uiSkinVertices ? pSkin->m_pVertexData[i].nBoneId : nParentBone;
}

void BranchExportAppendFrame(std::vector<float>& vecFrames, const SFrameVertex& sPoint)
{
    for (const OxaVec3* pAxis : {&sPoint.m_vecAxisA, &sPoint.m_vecAxisB, &sPoint.m_vecAxisC})
        vecFrames.insert(vecFrames.end(), {pAxis->x, pAxis->y, pAxis->z});
}
} // namespace

SBranchSkinRecord* CBranchNode::GetLodRecord(int nLod)
{
    return const_cast<SBranchSkinRecord*>(static_cast<const CBranchNode*>(this)->GetLodRecord(nLod));
}

const SBranchSkinRecord* CBranchNode::GetLodRecord(int nLod) const
{
    if (nLod == 0)
        return &m_sSkin;
    // The records were made for the level count of their time: a level past them has none.
    if (nLod < 0 || m_pLodSkins == nullptr || nLod > m_nLodSkinCount)
        return nullptr;
    return &m_pLodSkins[nLod - 1];
}

CSkin* CBranchNode::GetLodGeometry(int nGroup, int nLod)
{
    SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return nullptr;
    if (nGroup == 0)
        return &pRecord->m_cSkin;
    return nGroup == 1 ? &pRecord->m_cSkin2 : nullptr;
}

bool CBranchNode::CanBeStitched() const
{
    return true;
}

void CBranchNode::GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin)
{
    pBackup = &m_cSavedSkin;
    pSkin = GetLodGeometry(0, nLod);
}

void CBranchNode::BackupSkinPositions()
{
    m_cSavedSkin = m_sSkin.m_cSkin;
}

void CBranchNode::RestoreSkinPositions()
{
    // Without a backup there is nothing to put back; an empty copy would wipe the skin.
    if (m_cSavedSkin.m_uiNumVertices > 0)
        m_sSkin.m_cSkin = m_cSavedSkin;
}

void CBranchNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    using namespace BranchProperty;
    if (pGeometry == nullptr)
        return;
    const int32_t nSkinType = GetEffectiveChoice(eSkinType);
    if (!IsShownWithAncestors(false))
        return;
    const int nLod = pGeometry->CurrentLod;
    SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr)
        return;

    if (pGeometry->IncludesNode(this))
    {
        if (m_pTiling != nullptr)
        {
            // One item per texture patch; patches keep the generator's weight and carry no blend skin.
            STreeGeometryItem sItem;
            sItem.Owner = this;
            sItem.Generator = m_pGenerator;
            sItem.Kind = eTreeGeometryBranches;
            sItem.LodRecord = pRecord;
            sItem.SpinePoints = &pRecord->m_vecRings;
            sItem.LightmapWeight = m_pPropertyValues[eLightmapWeight].fValue;
            if (nLod < static_cast<int>(m_pTiling->m_vecLevels.size()))
            {
                const SBranchTiling::SLevel& sLevel = m_pTiling->m_vecLevels[static_cast<size_t>(nLod)];
                const auto addPatches = [&](const std::vector<CSkin*>& vecSkins,
                                            const std::vector<SBranchPatch>& vecPatches) {
                    for (size_t j = 0; j < vecSkins.size(); ++j)
                    {
                        CSkin* pSkin = vecSkins[j];
                        if (pSkin == nullptr || pSkin->m_uiNumIndices == 0)
                            continue;
                        sItem.MaterialID = j < vecPatches.size() ? vecPatches[j].m_nMaterialId : 0;
                        sItem.Skin = pSkin;
                        DeferStampBoneIds(*pGeometry, *pRecord, pSkin, nullptr);
                        pGeometry->AddSkinItem(sItem);
                    }
                };
                addPatches(sLevel.m_vecSkins, m_pTiling->m_vecPatches);
                addPatches(sLevel.m_vecBlendSkins, sLevel.m_vecBlendPatches);
            }
        }
        else
        {
            STreeGeometryItem sItem;
            sItem.Owner = this;
            sItem.Generator = m_pGenerator;
            sItem.LightmapWeight = GetEffectiveFloat(eLightmapWeight);
            sItem.LightmapWeightSlot = &m_pPropertyValues[eLightmapWeight];
            if (m_pGenerator != nullptr)
            {
                const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
                OxaProperty* pProperty = eLightmapWeight < static_cast<int>(vecProperties.size())
                                             ? vecProperties[static_cast<size_t>(eLightmapWeight)]
                                             : nullptr;
                if (pProperty != nullptr && pProperty->IsSplineProperty())
                    sItem.LightmapWeightCurve = static_cast<CSplineProperty*>(pProperty);
            }
            // A dynamic level of a branch binds to the bones of level 0; a shell has bones of its own.
            if (!GetEffectiveBool(eDecoratorEnabled) && nLod > 0 && pRecord != &m_sSkin)
                pRecord->m_vecBones = m_sSkin.m_vecBones;
            // The spine phase marks a subdivision skin for the computation it ran.
            // A subdivision skin is exported from its attachment's cage; without the record there is none.
            const bool bSubD = (m_uBranchFlags & c_uBranchSubD) != 0;
            const bool bHidden = (pRecord->m_uFlags & SBranchSkinRecord::c_uFlagNoSkin) != 0;
            if (!bHidden && pRecord->m_cSkin.m_uiNumIndices > 0 && nSkinType != 3 && (!bSubD || UsesSubDAttachment()))
            {
                sItem.Kind = bSubD ? eTreeGeometrySubDivBranches : eTreeGeometryBranches;
                sItem.MaterialID = m_nMaterialId;
                sItem.Skin = bSubD ? &m_pSubDAttachment->m_cSkin : &pRecord->m_cSkin;
                sItem.LodRecord = pRecord;
                // The level's spine, base to tip, for the exporters' spine curves and node frames.
                sItem.SpinePoints = &pRecord->m_vecRings;
                CNode* pParent = GetParentNode();
                if (pRecord->m_cSkin2.m_uiNumVertices > 0 && pParent != nullptr)
                {
                    sItem.BlendSkin = &pRecord->m_cSkin2;
                    int nUvArea = -10;
                    sItem.BlendMaterialID =
                        pParent->GetMaterialForProperty(pParent->GetSegmentPropertyIndex(), nUvArea);
                }
                DeferStampBoneIds(*pGeometry, *pRecord, sItem.Skin, sItem.BlendSkin);
                pGeometry->AddSkinItem(sItem);
            }
        }
    }

    // The exporters need every bone of the branch, whether or not a skin was added.
    for (const SBone& sBone : pRecord->m_vecBones)
        pGeometry->RegisterSpine(sBone, this);
}

int32_t CBranchNode::GetStampParentBone() const
{
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr)
        return 0;
    const float fEdit = GetPlacementOffset(ePlacementEditPosition);
    return pParent->GetBoneAt(m_uiSeedId, m_fAbsoluteStartPercent + fEdit, fEdit);
}

void CBranchNode::StampBoneIds(const SBranchSkinRecord& sRecord, CSkin* pSkin, CSkin* pBlendSkin) const
{
    BranchExportStampVertices(sRecord.m_vecBones, GetStampParentBone(), pSkin, pBlendSkin);
}

void CBranchNode::DeferStampBoneIds(CTreeGeometry& geometry, const SBranchSkinRecord& sRecord, CSkin* pSkin,
                                    CSkin* pBlendSkin) const
{
    // The parent's bone is asked now, in the pass's order; only the per-vertex loops wait.
    const int32_t nParentBone = GetStampParentBone();
    const std::vector<SBone>* pBones = &sRecord.m_vecBones;
    geometry.DeferVertexWork([pBones, nParentBone, pSkin, pBlendSkin] {
        BranchExportStampVertices(*pBones, nParentBone, pSkin, pBlendSkin);
    });
}

void CBranchNode::CollectBoneRecords(int nLod, std::vector<SBone>& vecBones)
{
    if (IsHiddenOrConcealed() || TestState(c_uiStateCulled))
        return;
    if (const SBranchSkinRecord* pRecord = GetLodRecord(nLod))
        vecBones.insert(vecBones.end(), pRecord->m_vecBones.begin(), pRecord->m_vecBones.end());
}

float CBranchNode::GetSeasonPosition(bool& bFallen, bool& bDropped) const
{
    bFallen = false;
    bDropped = false;
    return ComputeSeasonPosition(1);
}

void CBranchNode::CollectUsedAssets(std::set<uint32_t>& setMaterials, std::set<uint32_t>& /*setMeshes*/,
                                    std::set<uint32_t>& /*setRoughness*/, std::set<uint32_t>& /*setMasks*/) const
{
    if (m_pTiling == nullptr)
        return;
    for (const SBranchPatch& sTile : m_pTiling->m_vecPatches)
        if (sTile.m_nMaterialId >= 0)
            setMaterials.insert(static_cast<uint32_t>(sTile.m_nMaterialId));
}

void CBranchNode::GetCutoutMeshIds(std::vector<int>& vecIds) const
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
    {
        vecIds.push_back(-3);
        return;
    }
    const CAssets& assets = pModel->GetAssets();
    if (m_pTiling == nullptr || m_pTiling->m_vecPatches.empty())
    {
        assets.GetCutoutMeshIds(m_nMaterialId, -10, vecIds);
        return;
    }
    for (const std::vector<SBranchPatch>* pList : {&m_pTiling->m_vecFirstTiles, &m_pTiling->m_vecTiles})
        for (const SBranchPatch& sTile : *pList)
            assets.GetCutoutMeshIds(sTile.m_nMaterialId, -10, vecIds);
}

void CBranchNode::ExportSpineLists(std::vector<OxaVec3>& vecControlPoints, std::vector<OxaVec3>& vecPositions,
                                   std::vector<float>& vecRadii, std::vector<float>& vecFrames) const
{
    vecControlPoints.clear();
    vecPositions.clear();
    vecRadii.clear();
    vecFrames.clear();
    for (const SFrameVertex& sPoint : m_sSkin.m_vecRings)
    {
        vecPositions.push_back(sPoint.m_vecPosition);
        vecRadii.push_back(sPoint.m_fRadius);
        BranchExportAppendFrame(vecFrames, sPoint);
    }
    if (m_vecSpine.empty())
        return;
    std::vector<OxaVec3> vecStroke;
    vecStroke.reserve(m_vecSpine.size());
    for (const SFrameVertex& sPoint : m_vecSpine)
        vecStroke.push_back(sPoint.m_vecPosition);
    std::vector<int> vecIndices;
    ConvertStrokeToControlPoints(vecIndices, vecControlPoints, vecStroke, 0, false, 1.0f);
    // The exporters draw control points at a fixed size, whatever the branch's radius there.
    constexpr float c_fControlPointRadius = 5.0f;
    for (const int nIndex : vecIndices)
    {
        vecRadii.push_back(c_fControlPointRadius);
        const size_t nPoint = std::min(static_cast<size_t>(std::max(nIndex, 0)), m_vecSpine.size() - 1);
        BranchExportAppendFrame(vecFrames, m_vecSpine[nPoint]);
    }
}

bool CBranchNode::FindClosestFrameVertex(int nLod, const OxaVec3& vecPoint, SFrameVertex& sVertex,
                                         float& fDistance) const
{
    const SBranchSkinRecord* pRecord = GetLodRecord(nLod);
    if (pRecord == nullptr || pRecord->m_vecRings.size() < 2)
        return false;
    const std::vector<SFrameVertex>& vecPoints = pRecord->m_vecRings;
    size_t nBest = 0;
    float fBestSquared = 0.0f;
    float fBestFraction = 0.0f;
    for (size_t i = 0; i + 1 < vecPoints.size(); ++i)
    {
        const SFrameVertex& a = vecPoints[i];
        const SFrameVertex& b = vecPoints[i + 1];
        const OxaVec3 vecSegment = b.m_vecPosition - a.m_vecPosition;
        const float fLengthSquared = Dot(vecSegment, vecSegment);
        // Coincident points have no direction: their segment is its start.
        const float fProjection =
            fLengthSquared > 0.0f ? std::clamp(Dot(vecPoint - a.m_vecPosition, vecSegment) / fLengthSquared, 0.0f, 1.0f)
                                  : 0.0f;
        const OxaVec3 vecClosest = a.m_vecPosition + vecSegment * fProjection;
        const OxaVec3 vecOffset = vecPoint - vecClosest;
        const float fSquared = Dot(vecOffset, vecOffset);
        if (i == 0 || fSquared < fBestSquared)
        {
            nBest = i;
            fBestSquared = fSquared;
            const float fArc = b.m_fDistance - a.m_fDistance;
            const float fAlong = std::sqrt(fLengthSquared) * fProjection;
            fBestFraction = fArc != 0.0f ? fAlong / fArc : 0.0f;
        }
    }
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const int nWindType = pModel != nullptr ? pModel->m_sWindConfig.Type : 9;
    InterpolateFrameVertex(vecPoints[nBest], vecPoints[nBest + 1], nWindType, fBestFraction, sVertex);
    fDistance = (vecPoint - sVertex.m_vecPosition).Length();
    return true;
}
