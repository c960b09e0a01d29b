// The leaf-mesh node's answers about points on itself: the frames of the anchors of its mesh at which children
// attach, the wind data a locked child takes over, and the leaf's season.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/LeafRoutines/MeshAnchorFrames.h"
#include "nodes/LeafRoutines/SeasonLight.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// Message number for an anchor index outside the mesh's list, and for an anchor whose triangle
// does not fit the skin.
constexpr int32_t c_nLeafMeshAnchorOutOfBounds = 62;

OxaVec3 LeafAnchorCorner(const CSkin& skin, uint32_t uiVertex)
{
    return skin.m_pVertices[uiVertex].in_vPosition.GetXYZ();
}

// The anchor lists of a level count in the 3D list when it has entries, else in the flat list.
size_t LeafAnchorCount(const SMeshLod& sLevel)
{
    return !sLevel.LeafReferences.empty() ? sLevel.LeafReferences.size() : sLevel.Anchors.size();
}
} // namespace

// Gatekeeper for anchor access. A non-null result also guarantees that the front skin of level 0
// has at least one vertex, which callers rely on when they read vertex 0. The record belongs to
// the model's assets, so the pointer is for immediate use and must not be freed.
const SMeshLod* CLeafMeshNode::GetAnchorLevel(int nLevel) const
{
    if (m_nMeshId == -3 || !TestState(c_uiStateValidPosition) || m_sLod0.m_cFront.m_uiNumVertices == 0)
        return nullptr;
    CTreeModel* pModel = GetLeafTreeModel();
    const SMeshInfo* pMesh = pModel != nullptr ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    // A level of -2 (the built-in card) or one the mesh no longer has carries no anchors.
    if (pMesh == nullptr || nLevel < 0 || static_cast<size_t>(nLevel) >= pMesh->Lods.size())
        return nullptr;
    return &pMesh->Lods[static_cast<size_t>(nLevel)];
}

// nTriangle is the position of the triangle's first entry in the index buffer, not a triangle
// number. bSwap exchanges the second and third corners, so that an anchor's weights meet the right
// vertices when the skin's winding is reversed.
bool CLeafMeshNode::GetAnchorCorners(int32_t nTriangle, bool bSwap, uint32_t (&auiCorners)[3]) const
{
    const CSkin& skin = m_sLod0.m_cFront;
    // Anchors come from mesh files: their triangles are checked against the skin they index.
    if (nTriangle < 0 || static_cast<uint64_t>(nTriangle) + 2 >= skin.m_uiNumIndices)
        return false;
    const uint32_t t = static_cast<uint32_t>(nTriangle);
    auiCorners[0] = skin.m_pIndices[t];
    auiCorners[1] = skin.m_pIndices[bSwap ? t + 2 : t + 1];
    auiCorners[2] = skin.m_pIndices[bSwap ? t + 1 : t + 2];
    // The indices themselves are checked against the vertex count too. On false the corners may
    // already be filled in, but they must not be used to read vertices.
    return std::all_of(std::begin(auiCorners), std::end(auiCorners),
                       [&skin](uint32_t i) { return i < skin.m_uiNumVertices; });
}

void CLeafMeshNode::ReportAnchorOutOfBounds() const
{
    // Without a generator there is no collector to write to, and the problem goes unreported. The
    // const_cast is needed because the message takes a non-const object while the callers include
    // const methods.
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nLeafMeshAnchorOutOfBounds,
                      static_cast<CGrovanithBaseObject*>(const_cast<CLeafMeshNode*>(this)));
}

// Turns the stored axes of an oriented anchor by the leaf's frame. It serves only levels with
// entries in the 3D list. On every early return matFrame keeps what the caller put there, so the
// caller must initialise it.
void CLeafMeshNode::GetLeafMeshAnchor(OxaMatrix3& matFrame, int nAnchorIndex)
{
    if (!IsDisplayable(false))
        return;
    const SMeshLod* pLevel = GetAnchorLevel(m_sLod0.m_nMeshLevel);
    if (pLevel == nullptr || pLevel->LeafReferences.empty())
        return;
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= pLevel->LeafReferences.size())
    {
        ReportAnchorOutOfBounds();
        return;
    }
    const SMeshLeafReference& sAnchor = pLevel->LeafReferences[static_cast<size_t>(nAnchorIndex)];
    FinishAnchorFrame(TransformByMatrix3x3(sAnchor.AxisX, m_matFrame), TransformByMatrix3x3(sAnchor.AxisY, m_matFrame),
                      TransformByMatrix3x3(sAnchor.AxisZ, m_matFrame), matFrame);
}

// Computes where and how a child sits on one anchor, working from the finished skin's vertices
// rather than the mesh file's. A flat-list anchor fills all outputs. A 3D anchor sets the position
// and both frames but leaves fDistance and fAttachRadius at the caller's values. Apart from the
// request passed to the parent, a false result means that no output was written.
bool CLeafMeshNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                  float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                                  SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (!IsDisplayable(false))
        return false;
    if (nAnchorIndex == -1)
    {
        // A child without an anchor attaches as if to the leaf's own parent.
        CNode* pParent = GetParentNode();
        return pParent != nullptr && pParent->EvaluateFrame(-1, vecPos, matFrame, matAttachFrame, fDistance,
                                                            fStartPercent, fAngle, fAttachRadius, pWeldPoint,
                                                            uiSiblingIndex, pGenerator, nMode);
    }
    const SMeshLod* pLevel = GetAnchorLevel(m_sLod0.m_nMeshLevel);
    if (pLevel == nullptr)
        return false;
    if (nAnchorIndex < 0 || static_cast<size_t>(nAnchorIndex) >= LeafAnchorCount(*pLevel))
    {
        ReportAnchorOutOfBounds();
        return false;
    }

    const CSkin& skin = m_sLod0.m_cFront;
    const bool bMirrored = (m_uiLeafFlags & c_uiLeafMirrored) != 0;
    const bool b3D = !pLevel->LeafReferences.empty();
    const size_t nAnchor = static_cast<size_t>(nAnchorIndex);
    // For flat anchors the corners swap when exactly one of the two flags is set: mirrored alone
    // or fixed winding alone swaps, both together cancel out. For 3D anchors the mirror flag alone
    // decides.
    const bool bSwap = b3D ? bMirrored : bMirrored != ((m_uiLeafFlags & c_uiLeafWindingFixed) != 0);
    const int32_t nTriangle = b3D ? pLevel->LeafReferences[nAnchor].Triangle : pLevel->Anchors[nAnchor].Triangle;
    uint32_t auiCorners[3];
    if (!GetAnchorCorners(nTriangle, bSwap, auiCorners))
    {
        ReportAnchorOutOfBounds();
        return false;
    }
    const OxaVec3 V0 = LeafAnchorCorner(skin, auiCorners[0]);
    const OxaVec3 V1 = LeafAnchorCorner(skin, auiCorners[1]);
    const OxaVec3 V2 = LeafAnchorCorner(skin, auiCorners[2]);
    // The mirrored edges start from V1 and turn the normal round. With V0 = (0,0,0), V1 = (1,0,0)
    // and V2 = (0,1,0), the plain edges give (0,0,1), while the mirrored ones, (-1,0,0) and
    // (-1,1,0), give (0,0,-1).
    const OxaVec3 e1 = bMirrored ? V0 - V1 : V1 - V0;
    const OxaVec3 e2 = bMirrored ? V2 - V1 : V2 - V0;
    const OxaVec3 n = Cross(e1, e2).Normalized();

    if (!b3D)
    {
        const SMeshAnchor& sAnchor = pLevel->Anchors[nAnchor];
        const float* w = sAnchor.FirstWeights;
        const float* q = sAnchor.SecondWeights;
        // A flat anchor is stored as two weighted points on the same triangle. The first becomes
        // the child's position; the second is used with it to build the frame. Weights instead of
        // coordinates let the anchor follow whatever shape the skin has taken.
        const OxaVec3 P = V0 * w[0] + V1 * w[1] + V2 * w[2];
        const OxaVec3 Q = V0 * q[0] + V1 * q[1] + V2 * q[2];
        const OxaMatrix3 F = PlainAnchorFrame(P, Q, n, fAngle);
        matFrame = F;
        matAttachFrame = F;
        // Straight-line distance from the leaf's own position, added to the leaf's distance along
        // its parent. A leaf at 2.0 with the anchor 0.5 away yields 2.5.
        fDistance = (P - m_vecPos).Length() + m_fDistanceFromParentBase;
        fAttachRadius = 1.0f;
        vecPos = P;

        if (pGenerator != nullptr && pGenerator->m_pMeshAlignment != nullptr &&
            pGenerator->m_pMeshAlignment->GetClampedBool())
        {
            // Vertex attributes are blended with the second point's weights, not with those of the
            // attachment position.
            const auto interpolate = [&](auto fnAttribute) {
                return fnAttribute(skin.m_pVertices[auiCorners[0]]) * q[0] +
                       fnAttribute(skin.m_pVertices[auiCorners[1]]) * q[1] +
                       fnAttribute(skin.m_pVertices[auiCorners[2]]) * q[2];
            };
            const OxaVec3 vecNormal = interpolate([](const SSkinVertex& s) { return s.in_vNormal.GetXYZ(); });
            const OxaVec3 vecBinormal = interpolate([](const SSkinVertex& s) { return s.in_vBinormal.GetXYZ(); });
            const OxaVec3 vecTangent = interpolate([](const SSkinVertex& s) { return s.in_vTangent; });
            OxaVec3 vecAlign;
            // Alignment replaces only matFrame, and only when a direction is found. matAttachFrame
            // was assigned before this step and so keeps the unaligned frame.
            if (GetMeshAlignmentDirection(pGenerator->m_pMeshAlignment, vecAlign, vecNormal, vecBinormal, vecTangent,
                                          m_matFrame))
                AlignFrameAroundAxis(vecAlign, TransformByMatrix3x3(OxaVec3::AxisY, matFrame),
                                     TransformByMatrix3x3(OxaVec3::AxisZ, matFrame), matFrame);
        }
        return true;
    }

    // This path works with m_matBaseFrame, whereas the mesh alignment above uses m_matFrame. The
    // two frames are not interchangeable here.
    OrientedAnchorFrame(V0, V1, V2, n, pLevel->LeafReferences[nAnchor], m_matBaseFrame, bMirrored, vecPos,
                        matFrame);
    matAttachFrame = matFrame;
    return true;
}

bool CLeafMeshNode::EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame,
                                        OxaVec3& /*vecExtra*/, float fPosition, float fRoll)
{
    // The attach frame, distance and radius are scratch outputs that a growth query has no use
    // for. Passing no generator also switches mesh alignment off, and no weld point is requested.
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fWeight = 0.0f;
    return EvaluateFrame(nAnchorIndex, vecPoint, matFrame, matAttach, fDistance, fPosition, fRoll, fWeight, nullptr,
                         m_uiSeedId, nullptr, 0);
}

// Works in two stages. The first reads weight and random value from this leaf's skin at the
// anchor; the second climbs to the topmost leaf mesh for pivot and packed direction. Any output
// for which no data is found keeps the caller's value.
void CLeafMeshNode::GetWindLockData(int nAnchorIndex, int nRequest, OxaVec3& vecPivot, float& fWeight,
                                    float& fPackedDirection, float& fLeafRandom)
{
    const CSkin& skin = m_sLod0.m_cFront;
    CTreeModel* pModel = GetLeafTreeModel();
    SMeshInfo* pMesh = pModel != nullptr && m_nMeshId != -3 ? pModel->GetAssets().GetMeshInfo(m_nMeshId) : nullptr;
    if (nAnchorIndex != -1 && nRequest != 0 && TestState(c_uiStateValidPosition) && pMesh != nullptr &&
        skin.m_uiNumVertices > 0)
    {
        // The level is chosen afresh from the dynamic LOD setting instead of being taken from
        // m_sLod0.
        const int nLevel =
            ChooseMeshLevel(pMesh, pMesh->DraftIsSimple, RecordCurveValue(eRecordDynamicLodMeshIndex, 0.0f));
        if (nLevel >= 0 && static_cast<size_t>(nLevel) < pMesh->Lods.size() && nAnchorIndex >= 0)
        {
            const SMeshLod& sLevel = pMesh->Lods[static_cast<size_t>(nLevel)];
            const size_t nAnchor = static_cast<size_t>(nAnchorIndex);
            // The count of the list in use, its triangle and its point weights.
            const bool b3D = !sLevel.LeafReferences.empty();
            if (nAnchor < LeafAnchorCount(sLevel))
            {
                const int32_t nTriangle = b3D ? sLevel.LeafReferences[nAnchor].Triangle : sLevel.Anchors[nAnchor].Triangle;
                const OxaVec3 w = b3D ? sLevel.LeafReferences[nAnchor].Position
                                      : OxaVec3(sLevel.Anchors[nAnchor].FirstWeights[0],
                                                sLevel.Anchors[nAnchor].FirstWeights[1],
                                                sLevel.Anchors[nAnchor].FirstWeights[2]);
                // Exactly one of the two flags set means swapped corners, and here that holds for
                // both kinds of anchor list.
                const bool bSwap =
                    ((m_uiLeafFlags & c_uiLeafMirrored) != 0) != ((m_uiLeafFlags & c_uiLeafWindingFixed) != 0);
                uint32_t auiCorners[3];
                if (GetAnchorCorners(nTriangle, bSwap, auiCorners))
                {
                    fWeight = skin.m_pVertices[auiCorners[0]].in_vTexCoords.z * w.x +
                              skin.m_pVertices[auiCorners[1]].in_vTexCoords.z * w.y +
                              skin.m_pVertices[auiCorners[2]].in_vTexCoords.z * w.z;
                    // The weight is blended over the three corners, but the random value is copied
                    // from the first corner alone, since blending would produce a value that
                    // belongs to no vertex.
                    fLeafRandom = skin.m_pVertices[auiCorners[0]].in_vBinormal.w;
                }
            }
        }
    }

    // A chain of leaf meshes hands the pivot to its topmost leaf mesh.
    if (auto* pParent = dynamic_cast<CLeafMeshNode*>(GetParentNode()))
    {
        // Request 0 keeps the ancestors from entering the block above, so the weight and random
        // value found on the first leaf survive the climb.
        pParent->GetWindLockData(nAnchorIndex, 0, vecPivot, fWeight, fPackedDirection, fLeafRandom);
        return;
    }
    vecPivot = m_vecCentre;
    if (skin.m_uiNumVertices > 0)
        fPackedDirection = skin.m_pVertices[0].in_vTexCoords.w;
}

float CLeafMeshNode::GetSeasonPosition(bool& bFallen, bool& bGone) const
{
    return ComputeSeason(bFallen, bGone);
}

// bFallen is only ever raised here and never cleared, so the caller must pass it in as false.
// bGone is always overwritten, and it also depends on the incoming bFallen.
float CLeafMeshNode::ComputeSeason(bool& bFallen, bool& bGone) const
{
    const float s = GetEffectiveFloat(eRecordSeasonStartOffset) + GetLineageOffset();

    const float L = GetSeasonLightShift(*this, m_fAbsoluteStartPercent + GetPlacementOffset(ePlacementEditPosition));

    const CTreeModel* pModel = GetLeafTreeModel();
    const float fModelSeason = pModel != nullptr ? pModel->m_sTimelineData.m_fSeason : 0.0f;
    // Model season times the leaf's time scale, shifted by its own offset and the light, then held
    // to 0..1. Scale 1, season 0.5, offset 0.1 and light shift 0.05 give 0.65. Because of the
    // clamp, a drop time of 1 or more is never exceeded.
    const float fSeason = std::clamp(GetEffectiveFloat(eRecordSeasonTimeScale) * fModelSeason + s + L, 0.0f, 1.0f);
    const float fDrop = GetEffectiveFloat(eRecordSeasonDropTime);
    if (fSeason > fDrop)
        bFallen = true;
    const bool bShowDropped = pModel == nullptr || pModel->m_sTimelineData.m_bSeasonShowDroppedLeaves;
    // With drop time 0.6 and ground duration 0.2, a leaf at 0.65 has fallen and stays until it
    // passes 0.8. If dropped leaves are not shown, it is gone as soon as it falls. Without a model
    // they count as shown.
    bGone = fSeason > fDrop + GetEffectiveFloat(eRecordFallenGroundDuration) || (bFallen && !bShowDropped);
    return fSeason;
}
