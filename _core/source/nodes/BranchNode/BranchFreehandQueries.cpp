// What the freehand tools ask of a branch: its two geometry groups, whether it can be painted, vertex-edited and
// clicked on, its paint coordinates (around and along the branch) and the surface scale under the brush.
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/core/NodeEditData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fBranchPaintTurn = 6.2831853f;

// A channel byte of a packed colour as a value in [0, 1], and back (rounded).
float BranchPaintChannel(uint32_t uiColor, int nChannel)
{
    return static_cast<float>((uiColor >> (8 * nChannel)) & 0xFFu) / 255.0f;
}

uint32_t BranchPaintPack(const float* pColor)
{
    uint32_t uiColor = 0;
    for (int c = 0; c < 4; ++c)
        uiColor |= static_cast<uint32_t>(std::clamp(pColor[c], 0.0f, 1.0f) * 255.0f + 0.5f) << (8 * c);
    return uiColor;
}
} // namespace

int CBranchNode::GetGeometryGroupCount() const
{
    return 2;
}

std::string CBranchNode::GetGeometryGroupName(int nGroup) const
{
    switch (nGroup)
    {
    case 0:
        return "Branch";
    case 1:
        return "Blend";
    default:
        return "Error";
    }
}

bool CBranchNode::HasEditableGeometry() const
{
    return !GetEffectiveBool(BranchProperty::eDecoratorEnabled);
}

bool CBranchNode::IsFreehandTarget() const
{
    return HasEditableGeometry();
}

bool CBranchNode::SupportsDisplacementPaint() const
{
    return HasEditableGeometry();
}

bool CBranchNode::SupportsFeaturePaint() const
{
    return HasEditableGeometry();
}

bool CBranchNode::SupportsVertexColorPaint() const
{
    return HasEditableGeometry();
}

CSkin* CBranchNode::GetPaintSkin(int nLevel)
{
    return nLevel == 0 ? &m_sSkin.m_cSkin : nullptr;
}

bool CBranchNode::PaintsInParameterSpace() const
{
    return true;
}

void CBranchNode::GetPaintWrap(bool& bWrapU, bool& bWrapV) const
{
    bWrapU = true;
    bWrapV = false;
}

bool CBranchNode::GetPaintCoordinates(int nFirstIndex, OxaVec2& vecUv, float& fVScale, OxaVec3& vecNormal,
                                      float fWeight1, float fWeight2) const
{
    const CSkin& skin = m_sSkin.m_cSkin;
    if (nFirstIndex < 0 || skin.m_pIndices == nullptr || skin.m_pVertexData == nullptr ||
        static_cast<uint64_t>(nFirstIndex) + 2 >= skin.m_uiNumIndices)
        return false;
    const float afWeight[3] = {1.0f - fWeight1 - fWeight2, fWeight1, fWeight2};
    OxaVec2 vecSumUv;
    OxaVec3 vecSum;
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t v = skin.m_pIndices[nFirstIndex + k];
        if (v >= skin.m_uiNumVertices)
            return false;
        OxaVec2 vecVertexUv;
        if (!GetVertexPaintCoordinates(skin.m_pVertices[v], skin.m_pVertexData[v], vecVertexUv))
            return false;
        vecSumUv = vecSumUv + vecVertexUv * afWeight[k];
        vecSum += skin.m_pVertices[v].in_vNormal.GetXYZ() * afWeight[k];
    }
    const float fAlong = vecSumUv.y;
    vecUv = vecSumUv;
    vecNormal = vecSum.Length() > 0.0f ? vecSum / vecSum.Length() : vecSum;
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty())
        return false;
    int p = static_cast<int>(fAlong * static_cast<float>(vecSpine.size() - 1));
    if (p < 0 || static_cast<size_t>(p) >= vecSpine.size())
        p = 0;
    fVScale = m_fLength / (vecSpine[static_cast<size_t>(p)].m_fRadius * c_fBranchPaintTurn);
    return fVScale > 0.0f;
}

bool CBranchNode::GetVertexPaintCoordinates(const SSkinVertex& sVertex, const SSkinVertexData& sData,
                                            OxaVec2& vecUv) const
{
    const float fRange = sData.vecAux1.y - sData.vecAux1.x;
    if (fRange == 0.0f)
        return false;
    float fAround = (sVertex.in_vTexCoords.x - sData.vecAux1.x) / fRange;
    if (TestState(c_uiStateEndContinuation))
        fAround = 1.0f - fAround;
    float fAlong = sData.vecAux0.y;
    if ((m_bBroken || m_bTrimmed) && m_fSpineLength > 0.0f)
        fAlong *= m_fLength / m_fSpineLength;
    vecUv = OxaVec2(fAround, fAlong);
    return true;
}

void CBranchNode::ApplyVertexColorPaint(CSkin& skin) const
{
    if (m_pEditData == nullptr || skin.m_pVertices == nullptr || skin.m_pVertexData == nullptr)
        return;
    using EMap = SNodeEditData::EPaintMap;
    bool bPainted = false;
    for (int nMap = EMap::ePaintRed; nMap <= EMap::ePaintWeight; ++nMap)
        bPainted = bPainted || !m_pEditData->m_aPaintMaps[nMap].m_vecData.empty();
    if (!bPainted)
        return;
    for (uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        SSkinVertex& sVertex = skin.m_pVertices[v];
        OxaVec2 vecUv;
        if (!GetVertexPaintCoordinates(sVertex, skin.m_pVertexData[v], vecUv))
            continue;
        float afColor[4];
        for (int c = 0; c < 4; ++c)
            afColor[c] = BranchPaintChannel(sVertex.in_vColor, c);
        ApplyVertexPaint(*m_pEditData, afColor, vecUv.x, vecUv.y);
        sVertex.in_vColor = BranchPaintPack(afColor);
    }
}

float CBranchNode::GetBrushScale(const OxaVec3& vecPoint, float fParameter, OxaVec3& vecNormal) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty())
        return 0.0f;
    size_t i = 0;
    while (i < vecSpine.size() && vecSpine[i].m_fT < fParameter - 1e-7f)
        ++i;
    if (i == vecSpine.size())
        return 0.0f;
    OxaVec3 vecCentre = vecSpine[i].m_vecPosition;
    float fRadius = vecSpine[i].m_fRadius;
    if (i > 0)
    {
        const SFrameVertex& a = vecSpine[i - 1];
        const SFrameVertex& b = vecSpine[i];
        const float fSpan = b.m_fT - a.m_fT;
        const float w = fSpan > 0.0f ? (fParameter - a.m_fT) / fSpan : 0.0f;
        vecCentre = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * w;
        fRadius = a.m_fRadius + (b.m_fRadius - a.m_fRadius) * w;
    }
    const OxaVec3 d = vecPoint - vecCentre;
    vecNormal = d.Length() > 0.0f ? d / d.Length() : d;
    return fRadius;
}

bool CBranchNode::CarriesClickPlacements() const
{
    return true;
}

void CBranchNode::ClearClickedChildren()
{
    if (m_pEditData != nullptr)
        m_pEditData->m_vecClicks.clear();
}

void CBranchNode::RefreshPaintData()
{
    CNode::RefreshPaintData();
    const CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (!(pModel && pModel->m_bKeepStitchParents))
        if (CNode* pParent = GetParentNode(); pParent && pParent->IsStitchType())
            pParent->RefreshPaintData();
}
