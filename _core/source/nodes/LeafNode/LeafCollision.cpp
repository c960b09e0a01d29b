// The older leaf's side of the model's leaf-collision tools: its collision sphere, its culled state, the move of
// a leaf to the point the spreading found (with the offset kept for the model file), the restore of the placed
// point, and the two per-node scalars of the culling and spreading.
#include "nodes/LeafNode/LeafNode.h"

#include "nodes/core/Skin.h"

#include <algorithm>

namespace
{
OxaVec3 LeafSkinVertexPoint(const CSkin& skin, uint32_t uiVertex)
{
    const OxaVec3 vecPoint = skin.m_pVertices[uiVertex].in_vPosition.GetXYZ();
    return (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? vecPoint + skin.m_vecAnchor : vecPoint;
}
} // namespace

float CLeafNode::GetLeafSize(bool bUsePlacedPosition, bool bFromGeometry, OxaVec3& vecCentre) const
{
    if (!bFromGeometry)
    {
        vecCentre = bUsePlacedPosition ? m_vecOriginalPosition : m_vecPosition;
        return m_fWidth / 3.0f;
    }
    vecCentre = OxaVec3(0.0f, 0.0f, 0.0f);
    const CSkin* pSkin = m_vecLods.empty() ? nullptr : m_vecLods.front().m_pSkin;
    if (pSkin == nullptr || pSkin->m_uiNumVertices == 0 || pSkin->m_pVertices == nullptr)
        return 0.0f;
    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        vecSum = vecSum + LeafSkinVertexPoint(*pSkin, i);
    vecCentre = vecSum / static_cast<float>(pSkin->m_uiNumVertices);
    float fRadius = 0.0f;
    for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        fRadius = std::max(fRadius, (LeafSkinVertexPoint(*pSkin, i) - vecCentre).Length());
    return fRadius;
}

void CLeafNode::SetCulled(bool bCulled)
{
    SetState(c_uiStateCulled, bCulled);
}

void CLeafNode::AnchorLodSkins()
{
    for (SLeafLod& sLod : m_vecLods)
        if (sLod.m_pSkin != nullptr)
        {
            sLod.m_pSkin->m_vecAnchor = m_vecPosition;
            sLod.m_pSkin->m_uiFlags &= static_cast<uint8_t>(~SKIN_FLAG_RELATIVE_TO_ANCHOR);
        }
}

OxaVec3 CLeafNode::ApplyLeafCulling(const OxaVec3& vecPoint)
{
    // A leaf on the parent's surface, an edited one and a trimmed one stay where they are.
    if ((m_uiLeafFlags & c_uiLeafAttached) != 0 || HasNodeEdits() || IsTrimmed())
        return vecPoint;
    m_vecCollisionOffset = vecPoint - m_vecPosition;
    m_vecPosition = vecPoint;
    // The origin stands for "no point" in the collision records: keep a leaf off it.
    if (vecPoint.x == 0.0f && vecPoint.y == 0.0f && vecPoint.z == 0.0f)
        m_vecPosition.z += 0.0001f;
    AnchorLodSkins();
    UpdateBounds();
    return m_vecPosition;
}

void CLeafNode::ResetCollisionSpread()
{
    if (GetEffectiveBool(eLeafRecordPlacementIgnoreSpread) || HasNodeEdits() || IsTrimmed())
        return;
    m_vecPosition = m_vecOriginalPosition;
    m_vecCollisionOffset = OxaVec3(0.0f, 0.0f, 0.0f);
    AnchorLodSkins();
}

float CLeafNode::GetCollisionCullScalar() const
{
    return GetEffectiveFloat(eLeafRecordPlacementCullScalar);
}

float CLeafNode::GetCollisionSpreadScalar() const
{
    return GetEffectiveFloat(eLeafRecordPlacementSpreadScalar);
}
