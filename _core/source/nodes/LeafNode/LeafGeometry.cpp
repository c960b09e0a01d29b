// The older leaf's geometry stage: one level-of-detail record rebuilt in place as a camera-facing card or a copy
// of a mesh level, the flip rule, the level-of-detail drop, the restored ambient occlusion, the rotation the
// exports take, the level-of-detail positions and the bounds. Runs on OpenMP workers: it writes only this node
// and its own skin and reports nothing.
#include "nodes/LeafNode/LeafNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The facing side a leaf's placement hands over when nothing decides it: turn by the roll.
constexpr int c_nLeafFacingByRoll = 2;

// The record of a mesh leaf's final frame for the exports: the frame with its first two axes reversed (a half
// turn about Z, in single precision), as axis and angle in degrees.
OxaVec4 LeafRotationRecord(const OxaMatrix3& F)
{
    constexpr float c_fEps = 8.74227766e-08f;
    const OxaVec3 r0 = F.GetColumn(0) * -1.0f + F.GetColumn(1) * -c_fEps;
    const OxaVec3 r1 = F.GetColumn(0) * c_fEps + F.GetColumn(1) * -1.0f;
    return OxaMatrix3::FromColumns(r0, r1, F.GetColumn(2)).GetAxisAngle();
}
} // namespace

bool CLeafNode::ResolveLeafFlip() const
{
    if (OxaProperty* pRow = GetRecordEditProperty(eLeafRecordLeavesFlip))
    {
        pRow->PrepareForRead();
        const int nChoice = pRow->GetClampedInt();
        if (nChoice == 1)
            return true;
        if (nChoice == 2)
            return false;
    }
    return GetEffectiveBool(eLeafRecordLeavesFlip) && (m_uiSeedId & 1u) == 0;
}

void CLeafNode::FillLeafWindData(float* afWind) const
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
    {
        GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, afWind);
        return;
    }
    std::fill(afWind, afWind + 12, 0.0f);
    int nUnusedLevels = 0;
    pParent->GetWindData(afWind, m_nAnchorIndex, static_cast<int>(m_uiSeedId), nUnusedLevels,
                         TestState(c_uiStateEndPlacement),
                         m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition));
}

float CLeafNode::GetLeafRandomValue() const
{
    const int64_t i = static_cast<int64_t>(GetEffectiveFloat(eLeafRecordCardsLeafCardOffsetB) * 2147483648.0f);
    const uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(i) & 0xFFFFFFFFu) % (RandomTableSize - 1);
    return RandomTable[u + 1];
}

const SMeshInfo* CLeafNode::FindLeafMesh(int32_t g) const
{
    CTreeModel* pModel = GetLeafTreeModel();
    if (pModel == nullptr)
        return nullptr;
    return g == c_nGeometryBuiltIn ? &pModel->m_aSimpleLeafMeshes[0] : pModel->GetAssets().GetMeshInfo(g);
}

void CLeafNode::ComputeGeometry()
{
    // 1.
    SetState(c_uiStateHasSkin, false);
    if (!TestState(c_uiStateValidPosition))
    {
        UpdateBounds();
        return;
    }
    // 2. One record; a single record keeps its skin and the skin's storage.
    if (m_vecLods.size() != 1)
    {
        DeleteLodSkins();
        m_vecLods.assign(1, SLeafLod());
    }
    SLeafLod& sLod = m_vecLods[0];

    // 3. to 7.
    const int32_t g = GetEffectiveGeometry();
    const bool bCard = g == c_nGeometryCard || g == -1;
    OxaMatrix3 matFinal;
    bool bBuilt = false;
    if (bCard)
    {
        BuildLeafCard();
        bBuilt = (sLod.m_uiFlags & SLeafLod::c_uiDropped) == 0;
    }
    else
    {
        SizeLeafMesh(g);
        const bool bFlipped = ResolveLeafFlip();
        m_uiLeafFlags =
            static_cast<uint8_t>(bFlipped ? m_uiLeafFlags | c_uiLeafFlipped : m_uiLeafFlags & ~c_uiLeafFlipped);
        bool bUnify = false;
        matFinal = OrientLeafMesh(bUnify, c_nLeafFacingByRoll);
        if (IsDroppedFromLod())
        {
            sLod.m_uiFlags |= SLeafLod::c_uiDropped;
            delete sLod.m_pSkin;
            sLod.m_pSkin = nullptr;
        }
        else
        {
            sLod.m_uiFlags &= static_cast<uint8_t>(~SLeafLod::c_uiDropped);
            if (sLod.m_pSkin == nullptr)
                sLod.m_pSkin = new CSkin();
            bBuilt = BuildLeafMeshSkin(g, matFinal, bFlipped);
        }
    }

    // 8. Occlusion read back from a model file survives while the vertex count stays.
    CSkin* pSkin = sLod.m_pSkin;
    if (bBuilt && pSkin != nullptr)
    {
        std::vector<OxaVec4>& vecStored = pSkin->m_vecStoredAmbientOcclusion;
        if (pSkin->m_pVertices != nullptr && !vecStored.empty())
        {
            const bool bMatches = vecStored.size() == pSkin->m_uiNumVertices;
            for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                pSkin->m_pVertexData[i].vecAmbientOcclusion = bMatches ? vecStored[i] : OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
            const CTreeModel* pModel = GetLeafTreeModel();
            if (pModel != nullptr && pModel->m_bComputeFinished)
                vecStored.clear();
        }
        SetState(c_uiStateHasSkin, true);
    }

    // 9.
    m_vecRotation = LeafRotationRecord(bCard ? OxaMatrix3() : matFinal);

    // 10.
    if ((sLod.m_uiFlags & SLeafLod::c_uiDropped) == 0 && pSkin != nullptr)
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            pSkin->m_pVertices[i].in_vLodData.SetXYZ(pSkin->m_pVertices[i].in_vPosition.GetXYZ());

    // 11.
    UpdateBounds();
}
