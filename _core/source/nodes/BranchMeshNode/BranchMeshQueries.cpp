// What a branch mesh node answers the nodes placed on it and the tools that work on it: rays cast at its mesh,
// the nearest point of the mesh (the node core's query on the main mesh skin), the vertex colour and wind record
// at an anchor, the ray caster its stitches read, and the node's placement applied to a handle's matrix.
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include "assets/MeshRecords.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>

namespace
{
void NeutralBranchMeshWind(float* pWindData)
{
    GetDefaultWindDataForType(g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9, pWindData);
}

OxaVec3 BranchMeshColorBytes(uint32_t uiColor)
{
    return OxaVec3(static_cast<float>(uiColor & 0xFFu), static_cast<float>((uiColor >> 8) & 0xFFu),
                   static_cast<float>((uiColor >> 16) & 0xFFu)) *
           (1.0f / 255.0f);
}

// The barycentric weights of P (a point in the triangle's plane) over the corners a, b, c; the first corner
// alone for a triangle without area.
OxaVec3 BranchMeshBarycentric(const OxaVec3& P, const OxaVec3& a, const OxaVec3& b, const OxaVec3& c)
{
    const OxaVec3 e0 = b - a, e1 = c - a, e2 = P - a;
    const float d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1);
    const float d20 = Dot(e2, e0), d21 = Dot(e2, e1);
    const float fDen = d00 * d11 - d01 * d01;
    if (fDen == 0.0f)
        return OxaVec3(1.0f, 0.0f, 0.0f);
    const float v = (d11 * d20 - d01 * d21) / fDen;
    const float w = (d00 * d21 - d01 * d20) / fDen;
    return OxaVec3(1.0f - v - w, v, w);
}

// The rotation of the frame rebuilt from its axis and angle: exact turns about the unit axes, the general
// axis-angle turn otherwise; the identity for an angle of 0.
OxaMatrix3 BranchMeshFrameRotation(const OxaMatrix3& matFrame)
{
    const OxaVec4 vecAxisAngle = matFrame.GetAxisAngle();
    OxaMatrix3 mat;
    const OxaVec3 a = vecAxisAngle.GetXYZ();
    if (vecAxisAngle.w == 0.0f)
        return mat;
    if (a.x == 1.0f && a.y == 0.0f && a.z == 0.0f)
        mat.RotateX(vecAxisAngle.w);
    else if (a.x == 0.0f && a.y == 1.0f && a.z == 0.0f)
        mat.RotateY(vecAxisAngle.w);
    else if (a.x == 0.0f && a.y == 0.0f && a.z == 1.0f)
        mat.RotateZ(vecAxisAngle.w);
    else
        mat.RotateAxisAngle(vecAxisAngle);
    return mat;
}
} // namespace

bool CBranchMeshNode::CastAtMesh(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 SSkinVertexData* pData)
{
    // Start serialises itself and leaves a running caster alone, so children asking at once build it once.
    StartRayCast();
    if (!m_cRayCast.IsReady())
        return false;
    SRayCastHit sHit{};
    return m_cRayCast.CastRay(vecOrigin, vecDirection, sHit, sVertex, pData);
}

bool CBranchMeshNode::RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                    SSkinVertexData& sData, uint32_t /*uiSeedId*/, int* /*pHintTriangle*/,
                                    float /*fLodFraction*/, float /*fMaxDistance*/)
{
    return CastAtMesh(vecOrigin, vecDirection, sVertex, &sData);
}

bool CBranchMeshNode::RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                          OxaMatrix3& /*matFrame*/)
{
    return CastAtMesh(vecOrigin, vecDirection, sVertex, nullptr);
}

void CBranchMeshNode::BeginParentRayCast()
{
    // The same point-query mode as the node's own casts, so that neither rebuilds the other's scene.
    if (!m_cRayCast.IsStarted())
        m_cRayCast.Start(&m_cCopySkin, 1);
}

void CBranchMeshNode::EndParentRayCast()
{
    m_cRayCast.End();
}

CRayCast* CBranchMeshNode::GetParentRayCaster()
{
    return &m_cRayCast;
}

OxaVec3 CBranchMeshNode::GetVertexColorAtAnchor(int nAnchorIndex, bool /*bEndPlacement*/, const OxaVec3& vecPos,
                                                float /*fPosition*/) const
{
    const CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    uint32_t auiCorners[3];
    OxaVec3 w;
    if (nAnchorIndex >= 0)
    {
        const SMeshLeafReference* pAnchor = FindAnchor(nAnchorIndex, auiCorners);
        if (pAnchor == nullptr)
            return OxaVec3(0.0f, 0.0f, 0.0f);
        w = pAnchor->Position;
    }
    else
    {
        // Off the anchors: the colour where the mesh comes nearest to the asking point.
        if (!TestState(c_uiStateValidPosition) || skin.m_uiNumVertices == 0)
            return OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 vecClosest;
        float fDistance = 0.0f;
        const uint32_t uiFirst = skin.FindClosestSurfacePoint(vecPos, vecClosest, fDistance, true);
        if (uiFirst == 0xFFFFFFFFu)
            return OxaVec3(0.0f, 0.0f, 0.0f);
        for (uint32_t k = 0; k < 3; ++k)
        {
            auiCorners[k] = skin.m_pIndices[uiFirst + k];
            if (auiCorners[k] >= skin.m_uiNumVertices)
                return OxaVec3(0.0f, 0.0f, 0.0f);
        }
        w = BranchMeshBarycentric(vecClosest, skin.m_pVertices[auiCorners[0]].in_vPosition.GetXYZ(),
                                  skin.m_pVertices[auiCorners[1]].in_vPosition.GetXYZ(),
                                  skin.m_pVertices[auiCorners[2]].in_vPosition.GetXYZ());
    }
    const float afWeights[3] = {w.x, w.y, w.z};
    OxaVec3 vecColor(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k)
        vecColor += BranchMeshColorBytes(skin.m_pVertices[auiCorners[k]].in_vColor) * afWeights[k];
    return OxaVec3(std::clamp(vecColor.x, 0.0f, 1.0f), std::clamp(vecColor.y, 0.0f, 1.0f),
                   std::clamp(vecColor.z, 0.0f, 1.0f));
}

void CBranchMeshNode::GetWindData(float* pWindData, int nAnchorIndex, int /*nChildIndex*/, int& /*nLevels*/,
                                  bool /*bFlag*/, float /*fPosition*/) const
{
    if (pWindData == nullptr)
        return;
    const CSkin& skin = m_sLod0.m_acSkins[SMeshNodeRecord::c_nMeshSkin];
    if (!TestState(c_uiStateValidPosition) || m_nMeshId == -3 || skin.m_uiNumVertices == 0)
        return NeutralBranchMeshWind(pWindData);
    if (nAnchorIndex < 0)
        return skin.m_pVertices[0].GetWindData(pWindData);
    uint32_t auiCorners[3];
    if (FindAnchor(nAnchorIndex, auiCorners) == nullptr)
        return NeutralBranchMeshWind(pWindData);
    skin.m_pVertices[auiCorners[0]].GetWindData(pWindData);
}

void CBranchMeshNode::ApplyPlacementToMatrix(OxaMatrix4& matHandle) const
{
    // The handle's coordinates are taken in the node frame at the node position: M <- M * [F | P].
    const OxaVec3 P = m_vecPos;
    for (int r = 0; r < 3; ++r)
        matHandle.m[12 + r] += P.x * matHandle.m[r] + P.y * matHandle.m[4 + r] + P.z * matHandle.m[8 + r];
    const OxaMatrix3 F = BranchMeshFrameRotation(m_matFrame);
    float afRotated[9];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            afRotated[3 * c + r] = matHandle.m[r] * F.m[3 * c] + matHandle.m[4 + r] * F.m[3 * c + 1] +
                                   matHandle.m[8 + r] * F.m[3 * c + 2];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matHandle.m[4 * c + r] = afRotated[3 * c + r];
}
