/*
 * Splits triangles in a shared vertex and index list at a plane, and moves a finished list into a
 * skin. ClipTriangleByPlane evaluates the plane at the three corners, finds the two crossings with
 * ClipEdgeFraction and appends the pieces, overwriting the old entries with c_uiDeletedIndex so
 * that other index positions stay put. RemoveDeletedIndices therefore has to run after the cuts
 * and before SetGeometryVertices, which copies indices unchecked.
 */
#include "nodes/StitchNode/StitchClip.h"

#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A true distance only when the plane's normal has unit length; ClipEdgeFraction divides by the
// same normal, so the scale cancels out.
float ClipPlaneValue(const OxaVec4& vecPlane, const SSkinVertex& sVertex)
{
    const OxaVec4& p = sVertex.in_vPosition;
    return vecPlane.x * p.x + vecPlane.y * p.y + vecPlane.z * p.z + vecPlane.w;
}

// The fraction along from -> to at which the edge meets the plane, through the distance along the edge's unit
// direction (the direction stays as it is when the edge has no length).
float ClipEdgeFraction(const OxaVec4& vecPlane, const SSkinVertex& from, const SSkinVertex& to, float fFromValue)
{
    const OxaVec3 vecEdge = to.in_vPosition.GetXYZ() - from.in_vPosition.GetXYZ();
    const float fLength = vecEdge.Length();
    const OxaVec3 u = fLength > 0.0f ? vecEdge * (1.0f / fLength) : vecEdge;
    // For the plane z = 0 and an edge from z = 3 to z = -1, the value is 3 and u.z is -1, so
    // fAlong is 3 and the fraction 3 / 4 = 0.75. A zero length gives a result that is not finite,
    // which the caller rejects.
    const float fAlong = -fFromValue / (vecPlane.x * u.x + vecPlane.y * u.y + vecPlane.z * u.z);
    return fAlong / fLength;
}
} // namespace

void ClipTriangleByPlane(const OxaVec4& vecPlane, std::vector<SSkinVertex>& vecVertices,
                         std::vector<uint32_t>& vecIndices, size_t k0, size_t k1, size_t k2, int nWindType,
                         bool bDropPositive, bool bMark, std::vector<OxaVec3>* pCutPoints,
                         std::vector<uint32_t>* pCutIndices)
{
    if (k0 == k1 && k1 == k2)
        return;
    // Copies of the indices, because the three entries are overwritten before A, B and C are
    // appended again.
    const uint32_t ai[3] = {vecIndices[k0], vecIndices[k1], vecIndices[k2]};
    float ah[3];
    bool ab[3];
    for (int c = 0; c < 3; ++c)
    {
        ah[c] = ClipPlaneValue(vecPlane, vecVertices[ai[c]]);
        ab[c] = ah[c] > 0.0f;
        // Marking comes before the early returns, so corners of triangles that are not cut are
        // marked too.
        if (bMark && !ab[c])
            vecVertices[ai[c]].in_vLodData.w = c_fClipKeptCornerWeight;
    }
    const int nPositive = int(ab[0]) + int(ab[1]) + int(ab[2]);
    if (nPositive == 0)
        return;
    if (nPositive == 3)
    {
        if (bDropPositive)
            vecIndices[k0] = vecIndices[k1] = vecIndices[k2] = c_uiDeletedIndex;
        return;
    }

    // The corner alone on its side goes last; the cyclic turn keeps the winding.
    int nLone = 2;
    if (ab[0] != ab[1] && ab[0] != ab[2])
        nLone = 0;
    else if (ab[1] != ab[0] && ab[1] != ab[2])
        nLone = 1;
    // With nLone = 1 the order becomes 2, 0, 1, a rotation of 0, 1, 2.
    const int iA = (nLone + 1) % 3, iB = (nLone + 2) % 3, iC = nLone;
    const uint32_t A = ai[iA], B = ai[iB], C = ai[iC];
    const bool bTwoPositive = !ab[iC];

    const float tP = ClipEdgeFraction(vecPlane, vecVertices[A], vecVertices[C], ah[iA]);
    const float tQ = ClipEdgeFraction(vecPlane, vecVertices[B], vecVertices[C], ah[iB]);
    // Leaves before anything is appended or deleted, so only the corner weights may have changed.
    if (!std::isfinite(tP) || !std::isfinite(tQ))
        return;
    SSkinVertex sP, sQ;
    InterpolateSkinVertex(vecVertices[A], vecVertices[C], nWindType, tP, sP);
    InterpolateSkinVertex(vecVertices[B], vecVertices[C], nWindType, tQ, sQ);
    // Replaces the weight interpolated from the corners, which could land on either side of
    // c_fClipCutVertexThreshold.
    if (bMark)
        sP.in_vLodData.w = sQ.in_vLodData.w = c_fClipCutVertexWeight;
    // Taken before the two appends, so it is the index P is about to get.
    const auto nP = static_cast<uint32_t>(vecVertices.size());
    const uint32_t nQ = nP + 1;
    vecVertices.push_back(sP);
    vecVertices.push_back(sQ);

    vecIndices[k0] = vecIndices[k1] = vecIndices[k2] = c_uiDeletedIndex;
    // With two positive corners the part beside A and B is the positive one, with one it is P, Q, C.
    if (!(bDropPositive && bTwoPositive))
        vecIndices.insert(vecIndices.end(), {A, B, nQ, A, nQ, nP});
    if (!(bDropPositive && !bTwoPositive))
        vecIndices.insert(vecIndices.end(), {nP, nQ, C});
    if (pCutPoints != nullptr)
        pCutPoints->push_back(sP.in_vPosition.GetXYZ());
    if (pCutIndices != nullptr)
        pCutIndices->insert(pCutIndices->end(), {nP, nQ});
}

void RemoveDeletedIndices(std::vector<uint32_t>& vecIndices)
{
    // Deletion marks whole triangles, so the remaining entries still group in threes.
    vecIndices.erase(std::remove(vecIndices.begin(), vecIndices.end(), c_uiDeletedIndex), vecIndices.end());
}

void SetGeometryVertices(CSkin& skin, const std::vector<SSkinVertex>& vecVertices,
                         const std::vector<uint32_t>& vecIndices, const std::vector<SSkinVertexData>* pExtras)
{
    skin.SetVertexCount(0);
    skin.SetTriangleIndexCount(0);
    skin.m_uiNumQuadIndices = 0;
    // Planes of the triangles that were there before would answer for a mesh that is gone.
    delete skin.m_pFacePlanes;
    // Cleared so that the next load does not delete the same planes again.
    skin.m_pFacePlanes = nullptr;
    skin.m_nScratch = 0;
    if (vecVertices.empty())
        return;
    const auto n = static_cast<uint32_t>(vecVertices.size());
    skin.SetVertexCount(n);
    const SSkinVertexData sDefault;
    for (uint32_t i = 0; i < n; ++i)
    {
        skin.m_pVertexData[i] = pExtras != nullptr ? (*pExtras)[i] : sDefault;
        skin.m_pVertices[i] = vecVertices[i];
        skin.m_pVertices[i].in_vPosition.w = 1.0f;
    }
    const auto m = static_cast<uint32_t>(vecIndices.size());
    skin.SetTriangleIndexCount(m);
    if (m > 0)
        std::memcpy(skin.m_pIndices, vecIndices.data(), sizeof(uint32_t) * m);
}
