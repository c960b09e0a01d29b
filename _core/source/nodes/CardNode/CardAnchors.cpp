// Children on a card: placements on the anchors of the card's mesh row, the point and frame at an anchor and
// the vertex colour there. Anchors come from mesh files and are checked against the skin they index.
#include "nodes/CardNode/CardNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/MeshAnchorPlacements.h"
#include "oxacommon/MessageCollector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nCardAnchorOutOfBounds = 69;
// The single-precision cosine of a quarter turn (not 0), as anchor frames have always been turned with it.
constexpr float c_fCardQuarterCosine = -4.371139e-8f;

OxaVec3 CardCorner(const CSkin& skin, uint32_t uiVertex)
{
    return skin.m_pVertices[uiVertex].in_vPosition.GetXYZ();
}
} // namespace

bool CCardNode::IsMeshBased() const
{
    return true;
}

const SMeshLod* CCardNode::GetAnchorRow() const
{
    if (m_nMeshId == c_nMeshBuiltInCard || !TestState(c_uiStateValidPosition) || m_sLod0.m_cFront.m_uiNumVertices == 0)
        return nullptr;
    const SMeshInfo* pMesh = m_nMeshId >= 0 ? FindCardMesh(m_nMeshId) : nullptr;
    if (pMesh == nullptr)
        return nullptr;
    const int nRow = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, RecordCurveValue(eCardRecordDynamicLODMeshIndex, 0.0f));
    // A culled row (-2) or one the mesh does not have carries no anchors.
    if (nRow < 0 || static_cast<size_t>(nRow) >= pMesh->Lods.size())
        return nullptr;
    return &pMesh->Lods[static_cast<size_t>(nRow)];
}

bool CCardNode::GetAnchorCorners(const SMeshAnchor& sAnchor, uint32_t (&auiCorners)[3]) const
{
    const CSkin& skin = m_sLod0.m_cFront;
    const int32_t nTriangle = sAnchor.Triangle;
    if (nTriangle < 0 || static_cast<uint64_t>(nTriangle) + 2 >= skin.m_uiNumIndices)
        return false;
    const uint32_t t = static_cast<uint32_t>(nTriangle);
    // A flipped card's triangles were turned over when it was built: reading them swapped restores the mesh's
    // own corner order.
    const bool bSwap = (m_uiLeafFlags & c_uiCardFlipped) != 0;
    const uint32_t auiRead[3] = {skin.m_pIndices[t], skin.m_pIndices[bSwap ? t + 2 : t + 1],
                                 skin.m_pIndices[bSwap ? t + 1 : t + 2]};
    if (!std::all_of(std::begin(auiRead), std::end(auiRead), [&skin](uint32_t i) { return i < skin.m_uiNumVertices; }))
        return false;
    std::copy(std::begin(auiRead), std::end(auiRead), auiCorners);
    return true;
}

void CCardNode::ReportAnchorOutOfBounds() const
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nCardAnchorOutOfBounds,
                      static_cast<CGrovanithBaseObject*>(const_cast<CCardNode*>(this)));
}

void CCardNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                            int nAnchorChoice, float fFirst, float fLast)
{
    const SMeshLod* pRow = GetAnchorRow();
    if (pRow == nullptr || pGenerator == nullptr)
        return;
    const std::vector<SMeshAnchor>& vecAnchors = pRow->Anchors;
    AppendMeshAnchorPlacements(
        queue, this, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, vecAnchors.size(),
        [&vecAnchors](size_t i) {
            return SMeshAnchorSlot{vecAnchors[i].PivotDistance, vecAnchors[i].AnchorId, vecAnchors[i].Side ? 1 : 0};
        },
        0.5f);
}

bool CCardNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                              float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                              SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (nAnchorIndex == -1)
    {
        CNode* pParent = GetParentNode();
        return pParent != nullptr && pParent->EvaluateFrame(-1, vecPos, matFrame, matAttachFrame, fDistance,
                                                            fStartPercent, fAngle, fAttachRadius, pWeldPoint,
                                                            uiSiblingIndex, pGenerator, nMode);
    }
    const SMeshLod* pRow = GetAnchorRow();
    if (pRow == nullptr)
        return false;
    uint32_t auiCorners[3];
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= pRow->Anchors.size() ||
        !GetAnchorCorners(pRow->Anchors[static_cast<size_t>(nAnchorIndex)], auiCorners))
    {
        ReportAnchorOutOfBounds();
        return false;
    }
    const SMeshAnchor& sAnchor = pRow->Anchors[static_cast<size_t>(nAnchorIndex)];
    const CSkin& skin = m_sLod0.m_cFront;
    const OxaVec3 V0 = CardCorner(skin, auiCorners[0]);
    const OxaVec3 V1 = CardCorner(skin, auiCorners[1]);
    const OxaVec3 V2 = CardCorner(skin, auiCorners[2]);
    const float* w = sAnchor.FirstWeights;
    const float* u = sAnchor.SecondWeights;
    const OxaVec3 P = V0 * w[0] + V1 * w[1] + V2 * w[2];
    const OxaVec3 Q = V0 * u[0] + V1 * u[1] + V2 * u[2];

    // Normalized leaves a zero vector at zero.
    const bool bFlipped = (m_uiLeafFlags & c_uiCardFlipped) != 0;
    const OxaVec3 e1 = (bFlipped ? V0 - V1 : V1 - V0).Normalized();
    const OxaVec3 e2 = (bFlipped ? V2 - V1 : V2 - V0).Normalized();
    const OxaVec3 n = Cross(e1, e2).Normalized();
    const OxaVec3 d = (Q - P).Normalized();

    const OxaVec3 a0 = Cross(d, n).Normalized();
    const OxaVec3 a1 = (d - a0 * Dot(d, a0)).Normalized();
    OxaVec3 a2 = Cross(a0, d).Normalized();
    a2 = (a2 - a0 * Dot(a2, a0) - a1 * Dot(a2, a1)).Normalized();

    // A quarter turn about the second axis: (a2, a1, -a0), with the float cosine of 90 degrees.
    const float c = c_fCardQuarterCosine;
    OxaVec3 vecFirst = a2 + a0 * c;
    OxaVec3 vecSecond = a1;
    const OxaVec3 vecThird = a2 * c - a0;

    // The roll turns the first two axes about the third.
    const float fRoll = fAngle * 90.0f;
    if (fRoll != 0.0f)
    {
        const float fRadians = fRoll * 0.017453292f;
        const float fCos = std::cos(fRadians);
        const float fSin = std::sin(fRadians);
        const OxaVec3 vecTurnedFirst = vecFirst * fCos + vecSecond * fSin;
        vecSecond = vecSecond * fCos - vecFirst * fSin;
        vecFirst = vecTurnedFirst;
    }
    matFrame = OxaMatrix3::FromColumns(vecFirst, vecSecond, vecThird);
    matAttachFrame = matFrame;
    fDistance = (P - m_vecPos).Length() + m_fDistanceFromParentBase;
    fAttachRadius = 1.0f;
    // Skin positions are world positions unless the skin keeps them relative to its anchor.
    vecPos = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? P + skin.m_vecAnchor : P;
    return true;
}

OxaVec3 CCardNode::GetVertexColorAtAnchor(int nAnchorIndex, bool /*bEndPlacement*/, const OxaVec3& /*vecPos*/,
                                          float /*fPosition*/) const
{
    const SMeshLod* pRow = GetAnchorRow();
    if (pRow == nullptr)
        return OxaVec3(0.0f, 0.0f, 0.0f);
    uint32_t auiCorners[3];
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= pRow->Anchors.size() ||
        !GetAnchorCorners(pRow->Anchors[static_cast<size_t>(nAnchorIndex)], auiCorners))
    {
        ReportAnchorOutOfBounds();
        return OxaVec3(0.0f, 0.0f, 0.0f);
    }
    const float* w = pRow->Anchors[static_cast<size_t>(nAnchorIndex)].FirstWeights;
    OxaVec3 vecColor(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t uiColor = m_sLod0.m_cFront.m_pVertices[auiCorners[k]].in_vColor;
        vecColor += OxaVec3(static_cast<float>(uiColor & 0xFFu), static_cast<float>((uiColor >> 8) & 0xFFu),
                            static_cast<float>((uiColor >> 16) & 0xFFu)) *
                    (w[k] / 255.0f);
    }
    return vecColor;
}
