// The lighting normals of a mesh leaf: turned toward the direction from the node's point to the leaf (local
// smoothing), away from the global lighting anchor (global smoothing) and out from the leaf's centre
// (puffiness), each turn followed by the range remap. Binormal and tangent turn with the normal. A normal
// opposite its reference direction turns about a perpendicular (LeafTurnAxis), never a mirror.
#include "nodes/LeafNode/LeafNode.h"

#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/Skin.h"

namespace
{
OxaVec3 NormalsNormalizedIfLong(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength != 0.0f ? v / fLength : v;
}
} // namespace

void CLeafNode::SmoothLeafMeshNormals(CSkin& skin, const OxaVec3& vecCentroid) const
{
    const uint32_t uiCount = skin.m_uiNumVertices;
    if (uiCount == 0)
        return;
    const float L = GetEffectiveFloat(eLeafRecordLightingLocalSmoothing);
    const float G = GetEffectiveFloat(eLeafRecordLightingGlobalSmoothing);
    const float P = GetEffectiveFloat(eLeafRecordLightingPuffiness);
    const bool bPerVertex = GetEffectiveBool(eLeafRecordLightingPerVertexSmoothing);
    const float fEpsilon = 0.001f * m_fWidth;

    const auto turn = [this](SSkinVertex& s, const OxaVec3& d, float k) {
        const OxaVec3 n = s.in_vNormal.GetXYZ();
        const OxaVec3 a = LeafTurnAxis(n, d);
        const float fBeta = k * AngleBetweenDegrees(n, d);
        s.in_vNormal.SetXYZ(ApplyLightingRange(TurnLeafVector(n, a, fBeta)));
        s.in_vBinormal.SetXYZ(TurnLeafVector(s.in_vBinormal.GetXYZ(), a, fBeta));
        s.in_vTangent = TurnLeafVector(s.in_vTangent, a, fBeta);
    };
    // Local and global passes share their shape: a per-leaf direction from a reference point, or per vertex.
    const auto passFrom = [&](const OxaVec3& vecReference, float k) {
        const OxaVec3 vecLeaf = m_vecPosition - vecReference;
        if (!bPerVertex && !(Dot(vecLeaf, vecLeaf) > fEpsilon))
            return;
        const OxaVec3 dLeaf = NormalsNormalizedIfLong(vecLeaf);
        for (uint32_t i = 0; i < uiCount; ++i)
        {
            SSkinVertex& s = skin.m_pVertices[i];
            OxaVec3 d = dLeaf;
            if (bPerVertex)
            {
                const OxaVec3 e = s.in_vPosition.GetXYZ() - vecReference;
                if (Dot(e, e) < fEpsilon)
                    continue;
                d = NormalsNormalizedIfLong(e);
            }
            turn(s, d, k);
        }
    };

    // 1.
    if (L > 0.0f)
        passFrom(m_vecPos, L);
    // 2.
    OxaVec3 vecAnchor;
    if (G > 0.0f && FindGlobalLightingAnchor(vecAnchor))
        passFrom(vecAnchor, G);
    // 3.
    if (P > 0.0f)
        for (uint32_t i = 0; i < uiCount; ++i)
        {
            SSkinVertex& s = skin.m_pVertices[i];
            const OxaVec3 p = s.in_vPosition.GetXYZ();
            if (p.x == vecCentroid.x && p.y == vecCentroid.y && p.z == vecCentroid.z)
                continue;
            turn(s, NormalsNormalizedIfLong(p - vecCentroid), P);
        }
}
