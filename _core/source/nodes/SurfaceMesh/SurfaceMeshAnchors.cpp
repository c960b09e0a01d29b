// Children on a surface mesh: their frames at the anchors of the mesh level the main skin was built from, and
// their placements there. Anchors come from mesh files and anchor indices from model files: both are checked
// against the lists and the skin they index.
#include "nodes/SurfaceMesh/SurfaceMeshNode.h"

#include "assets/MeshRecords.h"
#include "generators/Generator.h"
#include "nodes/LeafRoutines/MeshAnchorFrames.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/MeshAnchorPlacements.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>

namespace
{
// The skin vertices of the anchor triangle whose first index entry is nTriangle; false when the triangle lies
// outside the level's or the skin's index list or a corner outside the skin.
bool SurfaceAnchorCorners(const CSkin& skin, const SMeshLod& sLevel, int32_t nTriangle, uint32_t (&auiCorners)[3])
{
    if (nTriangle < 0 || static_cast<uint64_t>(nTriangle) + 2 >= sLevel.Indices.size() ||
        static_cast<uint64_t>(nTriangle) + 2 >= skin.m_uiNumIndices)
        return false;
    const uint32_t t = static_cast<uint32_t>(nTriangle);
    for (uint32_t k = 0; k < 3; ++k)
        auiCorners[k] = skin.m_pIndices[t + k];
    return std::all_of(std::begin(auiCorners), std::end(auiCorners),
                       [&skin](uint32_t i) { return i < skin.m_uiNumVertices; });
}
} // namespace

bool CSurfaceMeshNode::EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                     OxaMatrix3& matAttachFrame, float& fDistance, float fStartPercent, float fAngle,
                                     float& fAttachRadius, SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex,
                                     CGenerator* pGenerator, int nMode)
{
    // 1, 2.
    if (!IsDisplayable(false))
        return false;
    if (nAnchorIndex == -1)
    {
        CNode* pSource = GetUnanchoredFrameSource();
        return pSource != nullptr && pSource->EvaluateFrame(-1, vecPos, matFrame, matAttachFrame, fDistance,
                                                            fStartPercent, fAngle, fAttachRadius, pWeldPoint,
                                                            uiSiblingIndex, pGenerator, nMode);
    }
    // 3.
    const SMeshLod* pLevel = GetAnchorLevel();
    if (pLevel == nullptr)
        return false;
    // 4.
    const bool bOriented = !pLevel->LeafReferences.empty();
    const size_t nCount = bOriented ? pLevel->LeafReferences.size() : pLevel->Anchors.size();
    const size_t nAnchor = static_cast<size_t>(nAnchorIndex);
    uint32_t auiCorners[3];
    if (nAnchorIndex < 0 || nAnchor >= nCount ||
        !SurfaceAnchorCorners(MainSkin(), *pLevel,
                              bOriented ? pLevel->LeafReferences[nAnchor].Triangle : pLevel->Anchors[nAnchor].Triangle,
                              auiCorners))
    {
        ReportNodeMessage(c_nMessageAnchorOutOfBounds);
        return false;
    }
    const CSkin& skin = MainSkin();
    const OxaVec3 A = skin.m_pVertices[auiCorners[0]].in_vPosition.GetXYZ();
    const OxaVec3 B = skin.m_pVertices[auiCorners[1]].in_vPosition.GetXYZ();
    const OxaVec3 C = skin.m_pVertices[auiCorners[2]].in_vPosition.GetXYZ();
    const OxaVec3 N = Cross(B - A, C - A).Normalized();

    if (bOriented)
    {
        // 6. Distance and weight as for a plain anchor, so that a placement that stores them reads set values.
        OrientedAnchorFrame(A, B, C, N, pLevel->LeafReferences[nAnchor], m_matFrame, false, vecPos, matFrame);
        matAttachFrame = matFrame;
        fDistance = (vecPos - m_vecPos).Length() + m_fDistanceFromParentBase;
        fAttachRadius = 1.0f;
        return true;
    }

    // 5.
    const SMeshAnchor& sAnchor = pLevel->Anchors[nAnchor];
    const float* w = sAnchor.FirstWeights;
    const float* q = sAnchor.SecondWeights;
    const OxaVec3 P = A * w[0] + B * w[1] + C * w[2];
    const OxaVec3 Q = A * q[0] + B * q[1] + C * q[2];
    matFrame = PlainAnchorFrame(P, Q, N, fAngle);
    matAttachFrame = matFrame;
    fDistance = (P - m_vecPos).Length() + m_fDistanceFromParentBase;
    fAttachRadius = 1.0f;
    vecPos = P;
    if (pGenerator != nullptr && pGenerator->m_pMeshAlignment != nullptr &&
        pGenerator->m_pMeshAlignment->GetClampedInt() != 0)
    {
        const auto interpolate = [&](auto fnAttribute) {
            return fnAttribute(skin.m_pVertices[auiCorners[0]]) * w[0] +
                   fnAttribute(skin.m_pVertices[auiCorners[1]]) * w[1] +
                   fnAttribute(skin.m_pVertices[auiCorners[2]]) * w[2];
        };
        const OxaVec3 vecNormal = interpolate([](const SSkinVertex& s) { return s.in_vNormal.GetXYZ(); });
        const OxaVec3 vecBinormal = interpolate([](const SSkinVertex& s) { return s.in_vBinormal.GetXYZ(); });
        const OxaVec3 vecTangent = interpolate([](const SSkinVertex& s) { return s.in_vTangent; });
        OxaVec3 vecAlign;
        // The frame turns about its Y direction so that its Z direction comes towards the chosen direction.
        if (GetMeshAlignmentDirection(pGenerator->m_pMeshAlignment, vecAlign, vecNormal, vecBinormal, vecTangent,
                                      m_matFrame))
            AlignFrameAroundAxis(vecAlign, TransformByMatrix3x3(OxaVec3::AxisZ, matFrame),
                                 TransformByMatrix3x3(OxaVec3::AxisY, matFrame), matFrame);
    }
    return true;
}

void CSurfaceMeshNode::PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                                   int nAnchorChoice, float fFirst, float fLast)
{
    const SMeshLod* pLevel = GetAnchorLevel();
    if (pLevel == nullptr || pGenerator == nullptr)
        return;
    AppendMeshLevelAnchorPlacements(queue, this, pGenerator, uiSeedOffset, nAnchorChoice, fFirst, fLast, *pLevel);
}
