// What a SubDiv node hands on once its cage has filled its two skins: the skins to the generator's vertex buffers
// and to the ambient-occlusion pass, the export items with their bone IDs and bones, the model's bounds, the wind
// data its children and the model's wind set-up ask for, and the collections of its cage.
#include "nodes/SubDivNode/SubDivNode.h"

#include "generators/Generator.h"
#include "geometry/TreeGeometry.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <iterator>

namespace
{
// Buffer kinds and keys of the two skins.
constexpr int32_t c_nSubDivBranchBufferKind = 3;
constexpr int32_t c_nSubDivCapBufferKind = 5;
constexpr int32_t c_nSubDivBranchKey = 64;
constexpr int32_t c_nSubDivCapKey = 65;
constexpr uint32_t c_uiSubDivDrawCages = 0x100000;
constexpr uint32_t c_uiSubDivBufferMask = CNode::c_uiStateHierarchyValid | CNode::c_uiStatePlacementDirty |
                                          CNode::c_uiStateGeometryDirty | CNode::c_uiStateCulledByGeneration |
                                          CNode::c_uiStateDeleted;
constexpr int c_nSubDivWindValues = 12;
constexpr float c_fSubDivOutputFrameSlack = 0.0000001f;

bool IsSubDivHidden(CNode& node)
{
    CGenerator* pGenerator = node.GetGenerator();
    return node.IsHiddenOrConcealed() || node.TestState(CNode::c_uiStateCulled) ||
           (pGenerator != nullptr && pGenerator->IsHiddenOrConcealed());
}

// The bone of a branch-skin vertex at spine parameter e: the parent's at the base and before the first bone,
// else the last bone that has started by e.
int32_t SubDivBoneAt(const std::vector<SBone>& vecBones, float e, int32_t nParentBone)
{
    if (e <= 0.0f || e < vecBones.front().m_fStartParameter)
        return nParentBone;
    int32_t nBone = nParentBone;
    for (const SBone& sBone : vecBones)
        if (sBone.m_fStartParameter <= e)
            nBone = sBone.m_nID;
    return nBone;
}
} // namespace

void CSubDivNode::FillDefaultWindData(int nWindType, float* pWindData)
{
    std::fill(pWindData, pWindData + c_nSubDivWindValues, 0.0f);
    // The nearest single-precision floats to 50.5099 and 0.0001.
    constexpr float fFrequency = 50.5099f;
    constexpr float fWeight = 0.0001f;
    if (nWindType == 6)
    {
        pWindData[8] = fFrequency;
        pWindData[9] = fFrequency;
    }
    else if (nWindType == 7)
        for (int i = 0; i < 4; ++i)
        {
            pWindData[3 * i] = fWeight;
            pWindData[3 * i + 1] = fFrequency;
        }
}

int CSubDivNode::GetWindTypeForQueries() const
{
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr)
        return pModel->m_sWindConfig.Type;
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
}

bool CSubDivNode::FindFramePair(float t, size_t& nA, size_t& nB, float& f) const
{
    for (size_t i = 0; i < m_vecFrames.size(); ++i)
        if (m_vecFrames[i].m_fT >= t - c_fSubDivOutputFrameSlack)
        {
            nB = i;
            nA = i > 0 ? i - 1 : i;
            const float fSpan = m_vecFrames[nB].m_fT - m_vecFrames[nA].m_fT;
            f = nA != nB && fSpan != 0.0f ? (t - m_vecFrames[nA].m_fT) / fSpan : 1.0f;
            return true;
        }
    return false;
}

void CSubDivNode::AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill)
{
    // 1 to 3.
    if ((m_uiState & c_uiSubDivBufferMask) != c_uiStateHierarchyValid || m_pGenerator == nullptr)
        return;
    if (TestState(c_uiStateInVertexBuffer) && !bFullRefill)
        return;
    if (nSlotCount > 0 && nNodeIndex % nSlotCount != nSlot)
        return;
    if (IsSubDivHidden(*this))
        return;
    // 4, 5.
    const OxaBox& box = GetBoundingBox();
    m_skinBranch.m_cBounds = box;
    m_skinCap.m_cBounds = box;
    m_pGenerator->AddSkinToVertexBuffer(c_nSubDivBranchBufferKind, nNodeIndex, c_nSubDivBranchKey, nLod, nSlot,
                                        static_cast<uint32_t>(m_nBranchMaterial), &m_skinBranch, 0, 0, 0);
    m_pGenerator->AddSkinToVertexBuffer(c_nSubDivCapBufferKind, nNodeIndex, c_nSubDivCapKey, nLod, nSlot,
                                        static_cast<uint32_t>(m_nCapMaterial), &m_skinCap, 0, 0, 0);
    // 6.
    SetState(c_uiStateInVertexBuffer, true);
}

void CSubDivNode::CollectVertexBufferSkins(int /*nLod*/, std::vector<CSkin*>& vecSkins, bool bForce)
{
    if (TestState(c_uiStateCulled | c_uiStateCulledByGeneration | c_uiStateDeleted))
        return;
    if (!bForce && (IsHiddenOrConcealed() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrConcealed())))
        return;
    m_skinBranch.m_cBounds = GetBoundingBox();
    // While the cages are shown the surface is not the one the occlusion pass would see.
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel != nullptr && (pModel->m_uiDrawFlags & c_uiSubDivDrawCages) != 0)
        return;
    vecSkins.push_back(&m_skinBranch);
    vecSkins.push_back(&m_skinCap);
}

void CSubDivNode::StampBoneIds()
{
    const int32_t nParentBone = GetParentNode() != nullptr ? CNode::GetBoneAt(m_uiSeedId, 0.0f, 0.0f) : 0;
    if (m_vecBones.empty())
    {
        m_skinBranch.SetAllBoneIds(nParentBone);
        m_skinCap.SetAllBoneIds(nParentBone);
        return;
    }
    for (uint32_t i = 0; i < m_skinBranch.m_uiNumVertices; ++i)
    {
        SSkinVertexData& sData = m_skinBranch.m_pVertexData[i];
        // The cage's break-up keeps every vertex's spine parameter in the first of these values.
        sData.nBoneId = SubDivBoneAt(m_vecBones, sData.afNodeValues1[0], nParentBone);
    }
    m_skinCap.SetAllBoneIds(m_vecBones.back().m_nID);
}

void CSubDivNode::AddToGeometry(CTreeGeometry* pGeometry)
{
    // 1, 2.
    if (pGeometry == nullptr || !pGeometry->IncludesNode(this) || !IsShownWithAncestors(false))
        return;
    // 3.
    STreeGeometryItem sItem;
    sItem.Owner = this;
    sItem.Generator = m_pGenerator;
    sItem.LightmapWeight = GetNodeEffectiveFloat(*this, eSubDivRecordLightmapWeight);
    sItem.LightmapWeightSlot = m_pPropertyValues != nullptr ? &m_pPropertyValues[eSubDivRecordLightmapWeight] : nullptr;
    // 4.
    StampBoneIds();
    // 5, 6.
    if (m_skinBranch.m_uiNumIndices > 0)
    {
        sItem.Kind = eTreeGeometrySubDivBranches;
        sItem.GroupIndex = 0;
        sItem.MaterialID = m_nBranchMaterial;
        sItem.Skin = &m_skinBranch;
        sItem.SpinePoints = &m_vecFrames;
        pGeometry->AddSkinItem(sItem);
    }
    if (m_skinCap.m_uiNumIndices > 0)
    {
        sItem.Kind = eTreeGeometryCaps;
        sItem.GroupIndex = 1;
        sItem.MaterialID = m_nCapMaterial;
        sItem.Skin = &m_skinCap;
        pGeometry->AddSkinItem(sItem);
    }
    // 7.
    for (const SBone& sBone : m_vecBones)
        pGeometry->RegisterSpine(sBone, this);
}

void CSubDivNode::GetWindData(float* pWindData, int /*nAnchorIndex*/, int /*nChildIndex*/, int& nLevels, bool /*bFlag*/,
                              float fPosition) const
{
    // 1, 5.
    const int nWindType = GetWindTypeForQueries();
    FillDefaultWindData(nWindType, pWindData);
    nLevels = m_nWindLevel;
    // 2.
    size_t nA = 0;
    size_t nB = 0;
    float f = 1.0f;
    const bool bFound = FindFramePair(fPosition, nA, nB, f);
    // 4. The packed per-vertex types interpolate the whole record.
    if (nWindType == 6 || nWindType == 7)
    {
        if (bFound)
            InterpolateVertexWindData(m_vecFrames[nA].m_aWindData, m_vecFrames[nB].m_aWindData, nWindType, f,
                                      pWindData);
        else if (!m_vecFrames.empty() && fPosition >= 1.0f)
            std::copy(std::begin(m_vecFrames.back().m_aWindData), std::end(m_vecFrames.back().m_aWindData), pWindData);
        else if (!m_vecFrames.empty() && fPosition <= 0.0f)
            std::copy(std::begin(m_vecFrames.front().m_aWindData), std::end(m_vecFrames.front().m_aWindData),
                      pWindData);
        return;
    }
    // 3.
    if (!bFound)
    {
        std::fill(pWindData, pWindData + 4, 0.0f);
        return;
    }
    const float* a = m_vecFrames[nA].m_aWindData;
    const float* b = m_vecFrames[nB].m_aWindData;
    for (int nPair = 0; nPair < 4; nPair += 2)
    {
        pWindData[nPair] = a[nPair];
        InterpolatePackedLegacyWeight(a[nPair], b[nPair], f, pWindData[nPair]);
        pWindData[nPair + 1] = a[nPair + 1] + (b[nPair + 1] - a[nPair + 1]) * f;
    }
}

int CSubDivNode::GetWindLevel() const
{
    return m_nWindLevel;
}

bool CSubDivNode::AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                    float& /*fLeafScale*/)
{
    if (TestState(c_uiStateValidPosition) && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) &&
        m_nWindLevel == 1)
    {
        vecPositionSum += GetPosition();
        ++nTrunkCount;
        pLevelScales[0] = std::max(pLevelScales[0], m_fLength);
    }
    return true;
}

void CSubDivNode::AccumulateBounds(OxaBox& box) const
{
    CNode::AccumulateBounds(box);
    if (const_cast<CSubDivNode*>(this)->IsShownWithAncestors(false))
    {
        m_skinBranch.ExpandBounds(box);
        m_skinCap.ExpandBounds(box);
    }
}

void CSubDivNode::CollectMaterials(std::set<int32_t>& setMaterials)
{
    if (CNode* pCage = FindSubDCage())
        if (CGenerator* pCageGenerator = pCage->GetGenerator())
        {
            std::vector<int> vecIndices;
            pCageGenerator->GetCollectionIndices(vecIndices);
            setMaterials.insert(vecIndices.begin(), vecIndices.end());
        }
    CNode::CollectMaterials(setMaterials);
}
